#pragma once
// A round trip over the plan's column tables for the storages' tests: a
// compartment with one record of every level, every column that a format
// stores given a value of its own (and every colour twin a mark), and the
// comparison of that compartment with the one a storage reads back.
//
// Values go in through the properties' write routines and the expected
// value is what the record then gives (so normalising routines do not
// count as differences). Designations (kPlanKey) are set by the tree
// itself; columns written only (kPlanNoRead) and edition columns of
// editions that are off are left alone.
#include "forest/element/columns.h"
#include "forest/records/colourmarks.h"
#include "forest/records/records.h"
#include "forest/storage/plan/columns.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace plantest {

template <class T> T* Add(TLesniMnozina* set)
{
    auto* r = new T;
    set->AddElement(r);
    return r;
}

inline void SetProp(TElement* r, const char* name, const TPropValue& v)
{
    if (const TColumnDef* c = FindColumn(&r->ClassType(), name)) WriteColumnValue(r, c, v);
}

// The records of the round trip, one of every level, and the plan tables
// each is stored by.
struct TTree {
    std::unique_ptr<TOddeleni> odd;
    std::vector<std::pair<TObecnyLesniPrvek*, std::vector<TPlanTable>>> records;
};

// The i-th record of each level of a compartment, found the same way in the
// compartment made and in the one read back.
inline std::vector<TObecnyLesniPrvek*> Walk(TOddeleni& odd)
{
    std::vector<TObecnyLesniPrvek*> out {&odd};
    TDilec* dil = odd.DilecMN()->Count() ? odd.DilecMN()->At(0) : nullptr;
    out.push_back(dil);
    TPorost* por = dil && dil->PorostMN()->Count() ? dil->PorostMN()->At(0) : nullptr;
    out.push_back(por);
    auto first = [](auto* set) -> TObecnyLesniPrvek* { return set && set->Count() ? set->At(0) : nullptr; };
    out.push_back(por ? first(por->Kategorie1Mn()) : nullptr);
    out.push_back(por ? first(por->ZvlStMn()) : nullptr);
    out.push_back(por ? first(por->BezlesiMN()) : nullptr);
    out.push_back(por ? first(por->JinyPozemekMN()) : nullptr);
    out.push_back(por ? first(por->OstatniMN()) : nullptr);
    auto* psk = por && por->PorostniSkupinaMN()->Count() ? por->PorostniSkupinaMN()->At(0) : nullptr;
    out.push_back(psk);
    auto* etaz = psk && psk->EtazMN()->Count() ? psk->EtazMN()->At(0) : nullptr;
    out.push_back(etaz);
    out.push_back(etaz ? first(etaz->ZalesneniMN()) : nullptr);
    auto* dr = etaz && etaz->DrevinaMN()->Count() ? etaz->DrevinaMN()->At(0) : nullptr;
    out.push_back(dr);
    out.push_back(dr ? first(dr->PoskozeniMN()) : nullptr);
    return out;
}

// The plan tables of the records Walk gives, in its order.
inline std::vector<std::vector<TPlanTable>> WalkTables()
{
    using P = TPlanTable;
    return {{P::Oddeleni}, {P::Dilec}, {P::Porost}, {P::Prekryv}, {P::ZvlSt}, {P::Bezlesi, P::ArealBZL},
        {P::JinyPozemek, P::ArealJP}, {P::Ostatni, P::ArealOST}, {P::Skupina, P::ArealPS}, {P::Etaz},
        {P::Zalesneni}, {P::Drevina}, {P::Poskozeni}};
}

// A compartment with one record of every level, designations only.
inline std::unique_ptr<TOddeleni> MakeCompartment()
{
    auto odd = std::make_unique<TOddeleni>();
    odd->SetODD(7);
    auto* dil = Add<TDilec>(odd->DilecMN());
    dil->SetDIL(QStringLiteral("a"));
    auto* por = Add<TPorost>(dil->PorostMN());
    por->SetPOR(QStringLiteral("1"));
    SetProp(Add<TKategorie1>(por->Kategorie1Mn()), "KATEGORIE", TPropValue(QStringLiteral("10")));
    SetProp(Add<TZvlSt>(por->ZvlStMn()), "ZVL_STATUT", TPropValue(QStringLiteral("6")));
    SetProp(Add<TBezlesi>(por->BezlesiMN()), "BZL", TPropValue(qint64(3)));
    SetProp(Add<TJinyPozemek>(por->JinyPozemekMN()), "JP", TPropValue(qint64(4)));
    SetProp(Add<TOstatni>(por->OstatniMN()), "OST", TPropValue(qint64(5)));
    auto* psk = Add<TPorostniSkupina>(por->PorostniSkupinaMN());
    psk->SetPSK(QStringLiteral("1"));
    auto* etaz = Add<TEtaz>(psk->EtazMN());
    etaz->SetETAZ(QStringLiteral("1"));
    SetProp(Add<TZalesneni>(etaz->ZalesneniMN()), "ZAL_DR", TPropValue(QStringLiteral("BK")));
    auto* dr = Add<TDrevina>(etaz->DrevinaMN());
    dr->SetDR_ZKR(QStringLiteral("SM"));
    SetProp(Add<TPoskozeni>(dr->PoskozeniMN()), "POSKOZ_D", TPropValue(qint64(2)));
    return odd;
}

// Whether the round trip gives the entry's property a value and expects it
// back: the format stores and reads it under the editions that are on.
inline bool RoundTrips(const TPlanColumn& c, TPlanFormat format, quint32 editions)
{
    if (!c.column || !c.property || c.flags & (kPlanNoRead | kPlanKey)) return false;
    // The under-bark corrections of the stocks are written empty: the
    // stocks are stored as the records hold them.
    if (QByteArray(c.column).toUpper().endsWith("STAV_ZPRAC")) return false;
    return PlanEditionApplies(c, format, editions, false) && PlanEditionApplies(c, format, editions, true);
}

inline TPropValue ValueOf(TElement* r, const TColumnDef* c)
{
    return dx::detail::ReadColumn(r, TableOfColumn(c), c);
}
inline QString Show(const TPropValue& v)
{
    if (std::holds_alternative<double>(v)) return QString::number(std::get<double>(v), 'g', 12);
    if (std::holds_alternative<qint64>(v)) return QString::number(std::get<qint64>(v));
    if (std::holds_alternative<QString>(v)) return QLatin1Char('"') + std::get<QString>(v) + QLatin1Char('"');
    return QStringLiteral("<none>");
}

// The stored code of a mark; -1 for none.
inline int Code(TColor c) { return c == cl3DLight ? -1 : ColorToBarvaCode(c); }

// The marks the round trip gives: every colour a twin can hold, by turns.
inline TColor MarkNo(int i)
{
    static const TColor marks[] = {clWhite, clYellow, clAqua, clFuchsia, clInfoBk};
    return marks[i % 5];
}

// Gives every entry that round-trips a value of its own and every twin key
// a mark. skip: entries the caller leaves alone (with the reason they
// cannot go round).
inline void Fill(TOddeleni& odd, TPlanFormat format, quint32 editions,
    const std::function<bool(TPlanTable, const TPlanColumn&)>& skip = {})
{
    const auto records = Walk(odd);
    const auto tables = WalkTables();
    int n = 11;
    for (size_t i = 0; i < records.size(); ++i) {
        TObecnyLesniPrvek* r = records[i];
        if (!r) continue;
        VlastnostiMNCreateKdyzNejsou(r);
        for (TPlanTable t : tables[i]) {
            const TPlanTableInfo& info = PlanColumns(t);
            for (int k = 0; k < info.count; ++k) {
                const TPlanColumn& c = info.cols[k];
                if (!PlanFormatHas(c, format) || (skip && skip(t, c))) continue;
                if (c.twinKey) SetBarva(r, QLatin1String(c.twinKey), MarkNo(n + k));
                if (c.twinWriteKey) SetBarva(r, QLatin1String(c.twinWriteKey), MarkNo(n + k + 2));
                if (!RoundTrips(c, format, editions)) continue;
                const TColumnDef* def = ResolvePlanProperty(&r->ClassType(), c.property);
                if (!def || def->flags & kColReadOnly) continue;
                ++n;
                TPropValue v;
                switch (def->typ) {
                case TColTyp::Int:
                    v = qint64(c.flags & kPlanOffice ? 200000 + n : n);
                    break;
                case TColTyp::Bool:
                    v = qint64(1);
                    break;
                case TColTyp::Dbl:
                    v = double(n) + 0.25;
                    break;
                case TColTyp::Text:
                    v = QString::number(n % 9 + 1);
                    break;
                }
                if (c.flags & kPlanStockYear) v = qint64(1987);
                WriteColumnValue(r, def, v);
            }
        }
    }
}

// The differences between the compartment filled and the one read back:
// every entry that round-trips and every colour twin the format reads, as
// "Table.COLUMN: expected -> read".
inline QStringList Compare(TOddeleni& made, TOddeleni& read, TPlanFormat format, quint32 editions,
    const std::function<bool(TPlanTable, const TPlanColumn&)>& skip = {})
{
    QStringList out;
    const auto a = Walk(made), b = Walk(read);
    const auto tables = WalkTables();
    for (size_t i = 0; i < a.size(); ++i) {
        if (!a[i]) continue;
        const QString level = QLatin1String(PlanColumns(tables[i][0]).name);
        bool stored = false;  // the format stores the level in these tables
        for (TPlanTable t : tables[i])
            for (int k = 0; k < PlanColumns(t).count; ++k)
                stored |= PlanFormatHas(PlanColumns(t).cols[k], format);
        if (!stored) continue;
        if (!b[i]) {
            out << level + QStringLiteral(": no record read");
            continue;
        }
        // The key a twin column is written from.
        QHash<QString, QString> writeKey;
        for (TPlanTable t : tables[i]) {
            const TPlanTableInfo& info = PlanColumns(t);
            for (int k = 0; k < info.count; ++k) {
                const TPlanColumn& c = info.cols[k];
                if (!PlanFormatHas(c, format) || !c.twin || c.flags & kPlanNoTwinWrite) continue;
                if (!PlanEditionApplies(c, format, editions, true)) continue;
                writeKey.insert(QString::fromLatin1(c.twin).toUpper(),
                    QLatin1String(c.twinWriteKey ? c.twinWriteKey : c.twinKey));
            }
        }
        for (TPlanTable t : tables[i]) {
            const TPlanTableInfo& info = PlanColumns(t);
            for (int k = 0; k < info.count; ++k) {
                const TPlanColumn& c = info.cols[k];
                if (!PlanFormatHas(c, format) || (skip && skip(t, c))) continue;
                const QString name = QLatin1String(info.name) + QLatin1Char('.')
                    + QLatin1String(c.column ? c.column : c.twin);
                if (RoundTrips(c, format, editions)) {
                    const TColumnDef* def = ResolvePlanProperty(&a[i]->ClassType(), c.property);
                    if (def && !(def->flags & kColReadOnly)) {
                        const QString want = Show(ValueOf(a[i], def)), got = Show(ValueOf(b[i], def));
                        if (want != got)
                            out << name + QStringLiteral(": ") + want + QStringLiteral(" -> ") + got;
                    }
                }
                if (c.twin && c.twinKey && !(c.flags & kPlanNoTwinRead)
                    && PlanEditionApplies(c, format, editions, false)) {
                    const QString from = writeKey.value(QString::fromLatin1(c.twin).toUpper());
                    if (from.isEmpty()) continue;
                    // Fill marked every key; a key without a mark is none the
                    // record's class keeps marks under.
                    if (GetBarva(a[i], QLatin1String(c.twinKey)) == cl3DLight) continue;
                    const int want = Code(GetBarva(a[i], from));
                    const int got = Code(GetBarva(b[i], QLatin1String(c.twinKey)));
                    if (want != got)
                        out << name + QStringLiteral(" twin ") + QLatin1String(c.twin) + QStringLiteral(" (")
                                + QLatin1String(c.twinKey) + QStringLiteral("): ") + QString::number(want)
                                + QStringLiteral(" -> ") + QString::number(got);
                }
            }
        }
    }
    return out;
}

}  // namespace plantest
