#include "forest/storage/paradox98/reader98.h"

#include "forest/codes/ciselnik.h"
#include "forest/codes/derivations.h"
#include "forest/codes/numbers.h"
#include "forest/codes/text.h"
#include "forest/element/columns.h"
#include "forest/records/codetexts.h"
#include "forest/records/colourmarks.h"
#include "forest/records/records.h"
#include "forest/records/stock.h"
#include "forest/storage/paradox98/columns98.h"
#include "forest/storage/paradox98/rows.h"
#include "forest/storage/plan/builder.h"
#include "forest/storage/plan/paradoxrows.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QSet>

#include <array>
#include <cassert>
#include <cmath>
#include <limits>
#include <optional>

using dx::tables::TTable;

namespace {

using namespace dx::paradoxvalues;

QString U(const char* text) { return QString::fromUtf8(text); }

const char kIncompatible[] = "Data nejsou kompatibilní s vyr2011. Je třeba provést konverzi.";

void Message(const QString& text) { dx::ui::ui().message(text, dx::ui::MessageKind::Warning); }

// ---- the reading context: the bound maps of one compartment --------------------------

class TCtx {
public:
    TCtx(TOvr98& module, TVcetneBarev colours) : m(module), barvy(colours) { }

    TOvr98& m;
    TVcetneBarev barvy;

    bool Colours() const { return barvy == VcetneBarvy1; }
    // The field index of any column of a table (-1 when absent), cached.
    int Field(T98 table, const char* column)
    {
        auto& cache = m_fields[size_t(table)];
        for (const auto& [name, index] : cache)
            if (name == column) return index;
        const dx::tables::TField* f = m.Table(table).FindField(QLatin1String(column));
        const int index = f ? f->Index() : -1;
        cache.emplace_back(column, index);
        return index;
    }

private:
    std::array<std::vector<std::pair<const char*, int>>, size_t(T98::Count)> m_fields;
};

// ---- into records -------------------------------------------------------------------------

TPropValue ValueOf(TElement* r, const TColumnDef* c)
{
    return dx::detail::ReadColumn(r, TableOfColumn(c), c);
}
TPropValue Value(TElement* r, const char* property)
{
    const TColumnDef* c = Resolve98(&r->ClassType(), property);
    return c ? ValueOf(r, c) : TPropValue();
}

void StoreByName(TElement* r, const char* property, const TPropValue& v, bool throughRoutine = true)
{
    PlanStore(*r, property, v, throughRoutine);
}

// The editions switched on, as the plan's entries name them.
quint32 EditionBits(const TEditionSettings& e)
{
    return (e.VerzeProPark ? kPlanPark : 0u) | (e.VerzeProVRMDolvin ? kPlanVrm : 0u)
        | (e.VerzeProTalvo ? kPlanTalvo : 0u) | (e.VerzeProArdvel ? kPlanArdvel : 0u)
        | (e.VerzeProMorvel ? kPlanMorvel : 0u);
}

// The current row of a proposal view as the plan builder reads a level's
// row: the entries of the view's map that a record takes from the row
// (those with all the bits of need and none of skip; a storey entry read
// into the storey itself), read and converted as every row of the plan.
class TProposalRows final : public TParadoxPlanRows {
public:
    TProposalRows(TCtx& x, T98 view, T98Map map, TPlanLevel level, quint64 need, quint64 skip)
        : m_x(x), m_view(view), m_level(level)
    {
        const T98MapInfo& info = Columns98(map);
        for (int i = 0; i < info.count; ++i) {
            TPlanColumn c = info.cols[i];
            if ((c.flags & need) != need || (c.flags & skip)) continue;
            c.flags &= ~kPlanStorey;
            m_cols.push_back(c);
        }
    }

    // The record's columns, then (ReadTwins) its colour marks.
    void ReadColumns(TElement& r) { m_builder.ReadColumns(r, m_level, Table()); }
    void ReadTwins(TElement& r) { m_builder.ReadTwins(r, m_level, Table()); }

    bool Start(TPlanLevel, qint64) override { return false; }
    bool Step(TPlanLevel) override { return false; }
    int ColumnIndex(TPlanLevel, const char* column) override { return m_x.Field(m_view, column); }
    QString TableName(TPlanLevel) const override { return m_x.m.Table(m_view).TableName(); }
    QString SourceKey() const override { return m_x.m.Table(T98::ODD).DatabaseName(); }
    TPlanFormat Format() const override { return TPlanFormat::P98; }
    quint32 Editions() const override { return EditionBits(m_x.m.Edition()); }
    bool Layout2011() const override { return !m_x.m.nutnoNacitatData2010aStarsi; }
    bool Colours() const override { return m_x.Colours(); }
    bool ReadsThroughWriteRoutine() const override { return false; }
    TPlanColumnList Columns(TPlanTable) const override { return {m_cols.data(), int(m_cols.size())}; }

private:
    TPlanTable Table() const { return m_level == TPlanLevel::Etaz ? TPlanTable::Etaz : TPlanTable::Drevina; }
    TTable& LevelTable(TPlanLevel) const override { return m_x.m.Table(m_view); }

    TCtx& m_x;
    T98 m_view;
    TPlanLevel m_level;
    std::vector<TPlanColumn> m_cols;
    TPlanBuilder m_builder {*this};
};

qint64 IntOf(TCtx& x, T98 table, const char* column)
{
    const TTable& t = x.m.Table(table);
    return IntAt(t, x.Field(table, column), column);
}
QString TextOf(TCtx& x, T98 table, const char* column)
{
    return TextAt(x.m.Table(table), x.Field(table, column));
}

// The stored office code of the row, with the municipality code derived
// from KU_KOD where the stored one is of the old form.
void ReadOfficeCode(TCtx& x, TLesniPlosnyPrvek* r, T98 table)
{
    qint64 stored = IntOf(x, table, "LES_URAD");
    const qint64 ku = IntOf(x, table, "KU_KOD");
    if (OfficeCodeNeedsRepair98(stored, ku)) {
        try {
            if (RecordReachesCodeList(r)) {
                int orp = 0;
                r->Ciselnik()->VypORP(int(ku), orp);
                if (orp > 0) stored = StoredOfficeCode98(orp);
            }
        } catch (const Exception&) {
            // The stored value stays.
        }
    }
    StoreByName(r, "LLES_URAD", TPropValue(stored), false);
}

// The stand's note lines: the first line's twin marks POR_TEXT.
void PorostNotes(TCtx& x, TPorost& stand)
{
    TTable& t = x.m.Table(T98::POR_POZN);
    if (!t.Active()) return;
    t.First();
    if (x.Colours() && !t.Eof()) {
        const int twin = x.Field(T98::POR_POZN, "Poznamka_br");
        if (twin >= 0) {
            VlastnostiMNCreateKdyzNejsou(&stand);
            SetBarva(
                &stand, QStringLiteral("POR_TEXT"), BarvaCodeToColor(int(IntAt(t, twin, "Poznamka_br"))));
        }
    }
    QString text;
    const int note = x.Field(T98::POR_POZN, "Poznamka");
    for (; !t.Eof(); t.Next()) text += TextAt(t, note);
    StoreByName(&stand, "POR_TEXT", TPropValue(text), false);
}

// The stand group's note lines, in table order; the last line's twin marks
// PSK_TEXT.
void SkupinaNotes(TCtx& x, TPorostniSkupina& g)
{
    TTable& notes = x.m.Table(T98::PS_POZN);
    QString text;
    if (notes.Active()) {
        const int note = x.Field(T98::PS_POZN, "Poznamka");
        const int twin = x.Field(T98::PS_POZN, "Poznamka_br");
        for (notes.First(); !notes.Eof(); notes.Next()) {
            text += TextAt(notes, note);
            if (x.Colours() && twin >= 0) {
                VlastnostiMNCreateKdyzNejsou(&g);
                SetBarva(
                    &g, QStringLiteral("PSK_TEXT"), BarvaCodeToColor(int(IntAt(notes, twin, "Poznamka_br"))));
            }
        }
    }
    StoreByName(&g, "PSK_TEXT", TPropValue(text), false);
}

// Where a view's cursor is, as the storey's proposal columns read it.
double AreaOf(TCtx& x, T98 view) { return FloatAt(x.m.Table(view), x.Field(view, "N_Plocha"), "N_Plocha"); }

// The row of a felling view that carries the storey's area: the first with
// an area that is not 0; the last row when all are 0.
void GoToAreaRow(TCtx& x, T98 view)
{
    TTable& t = x.m.Table(view);
    t.First();
    while (AreaOf(x, view) == 0) {
        t.Next();
        if (t.Eof()) break;
    }
}

// The storey's values of a felling view (its map's storey entries, of
// thinning every entry) from the row that carries them; an empty view
// clears them.
void StoreyFelling(TCtx& x, TEtaz& e, T98 view, T98Map map, const char* area, const char* urgency,
    const char* count, bool reason)
{
    TTable& t = x.m.Table(view);
    if (!t.Active() || t.IsEmpty()) {
        StoreByName(&e, area, TPropValue(0.0));
        if (count) StoreByName(&e, count, TPropValue(qint64(0)));
        StoreByName(&e, urgency, TPropValue(QString()));
        if (reason) StoreByName(&e, "TO_DUVOD", TPropValue(QString()));
        return;
    }
    if (view == T98::Pror)
        t.First();
    else
        GoToAreaRow(x, view);
    TProposalRows rows(x, view, map, TPlanLevel::Etaz, map == T98Map::NavrhPro ? 0 : kPlanStorey, 0);
    rows.ReadColumns(e);
    rows.ReadTwins(e);
}

// n-th (from 1) row of the view with that code (trimmed) and kind; false
// when there are fewer.
bool GoToNthProposal(TCtx& x, T98 view, const QString& code, int n)
{
    TTable& t = x.m.Table(view);
    const int codeField = x.Field(view, "N_Zkratka_dreviny");
    for (t.First(); !t.Eof(); t.Next())
        if (TextAt(t, codeField).trimmed() == code.trimmed() && --n == 0) return true;
    return false;
}

// The species row's rank among the storey's rows of its code (1 when the
// code occurs once): the proposal row of the same rank belongs to it.
int RankOfSpeciesRow(TCtx& x, const QString& code, int* occurrences)
{
    TTable& dr = x.m.Table(T98::DR);
    const int codeField = x.Field(T98::DR, "DR_ZKR");
    const int current = dr.RecNo();
    int rank = 0, count = 0;
    for (int i = 0, rows = dr.RecordCount(); i < rows; ++i) {
        if (dr.RowValue(i, codeField).toString().trimmed() != code.trimmed()) continue;
        ++count;
        if (i + 1 == current) rank = count;
    }
    *occurrences = count;
    return rank;
}

// The stock values of a proposal row stored under bark (a non-zero
// processing state s) go over bark: the total less s plus 5.
void OverBark(TDrevina& d, const char* total, const char* perHa, int s)
{
    if (s == 0) return;
    const QString code = d.DR_ZKR();
    if (total)
        StoreByName(&d, total,
            TPropValue(qint64(ConvertToOverBark(int(PropValueOrdinal(Value(&d, total))), code)) - s + 5));
    if (perHa)
        StoreByName(
            &d, perHa, TPropValue(qint64(ConvertToOverBark(int(PropValueOrdinal(Value(&d, perHa))), code))));
}

bool FindSpeciesProposal(TCtx& x, T98 view, const QString& code, int kind)
{
    int occurrences = 0;
    const int rank = RankOfSpeciesRow(x, code, &occurrences);
    if (occurrences > 1) return rank > 0 && GoToNthProposal(x, view, code, rank);
    return kind == kKindTV98 ? nastavTezVychObj(x.m, code) : nastavTezObnObj(x.m, code);
}

void DrevinaTending(TCtx& x, TDrevina& d)
{
    TTable& t = x.m.Table(T98::NAVRH);
    const bool found
        = t.Active() && !t.IsEmpty() && FindSpeciesProposal(x, T98::NAVRH, d.DR_ZKR(), kKindTV98);
    if (!found) {
        StoreByName(&d, "DR_TV", TPropValue(qint64(0)));
        StoreByName(&d, "N_ProcentoTV", TPropValue(qint64(0)));
        StoreByName(&d, "N_ObjemHaTV", TPropValue(qint64(0)));
        StoreByName(&d, "ZpZadTV", TPropValue(QString()));
        StoreByName(&d, "TV_STAV_ZPRAC", TPropValue(QString()));
        return;
    }
    StoreByName(&d, "Id_TV", TPropValue(IntOf(x, T98::NAVRH, "ID")));
    TProposalRows rows(x, T98::NAVRH, T98Map::NavrhTV, TPlanLevel::Drevina, 0, kPlanStorey | kPlanSpecial);
    rows.ReadColumns(d);
    OverBark(d, "DR_TV", "N_ObjemHaTV", DigitsToIntSafe(TextOf(x, T98::NAVRH, "STAV_ZPRAC")));
    StoreByName(&d, "JedinaProTV_P", TPropValue(qint64(AreaOf(x, T98::NAVRH) > 0.001)));
    rows.ReadTwins(d);
}

void DrevinaRenewal(TCtx& x, TDrevina& d)
{
    TTable& t = x.m.Table(T98::TEZOB);
    const bool viewHasRows = t.Active() && !t.IsEmpty();
    const bool found = viewHasRows && FindSpeciesProposal(x, T98::TEZOB, d.DR_ZKR(), kKindTO98);
    if (!found) {
        if (viewHasRows) Message(d.CeleOznaceni() + U(" chybí v TO dřevina. Zruš TO a navrhni jej znovu."));
        StoreByName(&d, "DR_TO", TPropValue(qint64(0)));
        StoreByName(&d, "ZpZadTO", TPropValue(QString()));
        StoreByName(&d, "TO_STAV_ZPRAC", TPropValue(QString()));
        StoreByName(&d, "DR_TVYB", TPropValue(qint64(0)));
        StoreByName(&d, "JedinaProTO_P", TPropValue(qint64(0)));
        return;
    }
    StoreByName(&d, "Id_TO", TPropValue(IntOf(x, T98::TEZOB, "ID")));
    TProposalRows rows(x, T98::TEZOB, T98Map::NavrhTO, TPlanLevel::Drevina, 0, kPlanStorey | kPlanSpecial);
    rows.ReadColumns(d);
    const QString marker = TextOf(x, T98::TEZOB, "ZpZadTV");
    StoreByName(&d, "ZpZadTO", TPropValue(marker));
    OverBark(d, "DR_TO", nullptr, DigitsToIntSafe(TextOf(x, T98::TEZOB, "STAV_ZPRAC")));
    StoreByName(&d, "DR_TVYB", TPropValue(qint64(0)));
    StoreByName(&d, "JedinaProTO_P", TPropValue(qint64(AreaOf(x, T98::TEZOB) > 0.001)));
    if (!x.Colours()) return;
    rows.ReadTwins(d);
    // The marker of the writer: "2" both the species' volume and the
    // storey's area fixed, "3" only the area.
    TEtaz* e = d.OwnerEtaz();
    const QString m = marker.trimmed();
    if (m == QLatin1String("2")) {
        SetBarva(&d, QStringLiteral("DR_TO"), BarvaCodeToColor(5));
        if (e) {
            VlastnostiMNCreateKdyzNejsou(e);
            SetBarva(e, QStringLiteral("TO_P_TAX"), BarvaCodeToColor(5));
        }
    } else if (m == QLatin1String("3") && e) {
        VlastnostiMNCreateKdyzNejsou(e);
        SetBarva(e, QStringLiteral("TO_P_TAX"), BarvaCodeToColor(5));
    }
}

// ---- the row source of the plan builder ------------------------------------------------------

// The plan builder's row source (plan/builder.h): each level's rows are the
// rows of its table as the module's master and detail links limit them to
// the parent's current row.
class TSource98 final : public TParadoxPlanRows {
public:
    TSource98(TOvr98& m, TVcetneBarev colours) : m_x(m, colours) { }

    // The writer's table of each level, except that afforestation is read
    // through its ranged view of the proposal table.
    static T98 TableOf(TPlanLevel level)
    {
        return level == TPlanLevel::Zalesneni ? T98::ZAL : TableOfLevel(level);
    }

    bool Start(TPlanLevel level, qint64) override
    {
        if (!Tab(level).Active()) return false;
        m_started[size_t(level)] = false;
        return true;
    }
    bool Step(TPlanLevel level) override
    {
        TTable& t = Tab(level);
        if (!m_started[size_t(level)]) {
            m_started[size_t(level)] = true;
            t.First();
        } else {
            t.Next();
        }
        if (t.Eof()) return false;
        // The proposal views follow the storey.
        if (level == TPlanLevel::Etaz && m_x.m.nastavSetrange1) m_x.m.nastavSetrange1(m_x.m);
        return true;
    }
    // A table's fields stay while the source lives (one compartment).
    int ColumnIndex(TPlanLevel level, const char* column) override
    {
        return m_x.Field(TableOf(level), column);
    }
    QString TableName(TPlanLevel level) const override { return m_x.m.Table(TableOf(level)).TableName(); }
    QString SourceKey() const override { return m_x.m.Table(T98::ODD).DatabaseName(); }
    TPlanFormat Format() const override { return TPlanFormat::P98; }
    quint32 Editions() const override { return EditionBits(m_x.m.Edition()); }
    bool Layout2011() const override { return !m_x.m.nutnoNacitatData2010aStarsi; }
    bool Colours() const override { return m_x.Colours(); }
    bool ReadsThroughWriteRoutine() const override { return false; }

    // Afforestation is kept in NAVRH.DB rows under names of their own; the
    // row's kind is the storey's ZAL_DRUH and the record's stored
    // designation.
    TPlanColumnList Columns(TPlanTable table) const override
    {
        if (table != TPlanTable::Zalesneni) return TPlanRowSource::Columns(table);
        const T98MapInfo& info = Columns98(T98Map::NavrhZal);
        return {info.cols, info.count};
    }
    const char* KeyColumn(TPlanLevel level) const override
    {
        return level == TPlanLevel::Zalesneni ? "N_Zkratka_dreviny" : TPlanRowSource::KeyColumn(level);
    }
    QString StoredDesignation(TPlanLevel level, const QString& key) override
    {
        if (level == TPlanLevel::Oddeleni) return TextOf(m_x, T98::ODD, "ODD").trimmed();
        if (level == TPlanLevel::Zalesneni) return TextOf(m_x, T98::ZAL, "N_Druh_vykonu");
        return key;
    }

    void BeginRecord(TPlanLevel level, TElement& r) override
    {
        if (level == TPlanLevel::Oddeleni) r.SetName(TextOf(m_x, T98::ODD, "ODD").trimmed());
        if (level == TPlanLevel::Etaz) CheckStoreyLayout();
    }
    void ReadOfficeColumn(TElement& r, TPlanLevel level, const TPlanColumn&) override
    {
        if (auto* areal = dynamic_cast<TLesniPlosnyPrvek*>(&r)) ReadOfficeCode(m_x, areal, TableOf(level));
    }
    void EndRecord(TPlanLevel level, TElement& r) override
    {
        switch (level) {
        case TPlanLevel::Porost:
            PorostNotes(m_x, static_cast<TPorost&>(r));
            break;
        case TPlanLevel::Skupina:
            SkupinaNotes(m_x, static_cast<TPorostniSkupina&>(r));
            break;
        case TPlanLevel::Etaz: {
            // Thinning, tending and renewal felling of the storey.
            auto& e = static_cast<TEtaz&>(r);
            StoreyFelling(m_x, e, T98::Pror, T98Map::NavrhPro, "PRO_P", "PRO_NAL", "PRO_POC", false);
            StoreyFelling(m_x, e, T98::NAVRH, T98Map::NavrhTV, "TV_P", "TV_NAL", "TV_POC", false);
            StoreyFelling(m_x, e, T98::TEZOB, T98Map::NavrhTO, "TO_P", "TO_NAL", nullptr, true);
            break;
        }
        case TPlanLevel::Drevina: {
            auto& d = static_cast<TDrevina&>(r);
            try {
                DrevinaTending(m_x, d);
            } catch (const Exception& e) {
                Message(U("Chyba při načítání těžby výchovné : ") + d.CeleOznaceni() + QLatin1Char('\n')
                    + e.Message());
            }
            try {
                DrevinaRenewal(m_x, d);
            } catch (const Exception& e) {
                Message(U("Chyba při načítání těžby obnovní : ") + d.CeleOznaceni() + QLatin1Char('\n')
                    + e.Message());
            }
            break;
        }
        default:
            break;
        }
    }
    void EndCompartment(TOddeleni& odd) override
    {
        // Back on the first sub-compartment and stand rows.
        for (T98 t : {T98::DL, T98::Porost})
            if (m_x.m.Table(t).Active()) m_x.m.Table(t).First();
        odd.NastavNeboVytvorPrvniPorost();
        // Zero entries of the multi-valued protection fields of every stand go.
        for (int i = 0; i < odd.DilecMN()->Count(); ++i) {
            TPorostMN* pset = odd.DilecMN()->At(i)->PorostMN();
            for (int j = 0; j < pset->Count(); ++j) pset->At(j)->SmazNulyVNasOchrPrir();
        }
    }

private:
    TTable& Tab(TPlanLevel level) const { return m_x.m.Table(TableOf(level)); }
    TTable& LevelTable(TPlanLevel level) const override { return Tab(level); }

    // The table's generation: without PODIL_ET it is of 2010 or older, which
    // is read through ZAKM when the module may, and refused otherwise.
    void CheckStoreyLayout()
    {
        auto incompatible = [] {
            Message(U(kIncompatible));
            throw EIncompatible98(U(kIncompatible));
        };
        if (!m_x.m.nutnoNacitatData2010aStarsi) {
            if (Has(TPlanLevel::Etaz, "PODIL_ET")) {
            } else if (m_x.m.MoznoNacitatData2010aStarsi) {
                m_x.m.nutnoNacitatData2010aStarsi = true;
            } else {
                incompatible();
            }
        }
        if (!m_x.m.nutnoNacitatData2010aStarsi && !Has(TPlanLevel::Etaz, "ZAKM_ET")) incompatible();
    }

    mutable TCtx m_x;
    std::array<bool, size_t(TPlanLevel::Count)> m_started {};
};

TPlanLevel LevelOf(TLesniPlosnyPrvek& r)
{
    if (dynamic_cast<TBezlesi*>(&r)) return TPlanLevel::Bezlesi;
    if (dynamic_cast<TJinyPozemek*>(&r)) return TPlanLevel::JinyPozemek;
    if (dynamic_cast<TOstatni*>(&r)) return TPlanLevel::Ostatni;
    return TPlanLevel::Skupina;
}

void ReadRow(TPlanLevel level, TElement& r, TOvr98& m, TVcetneBarev barvy)
{
    TSource98 source(m, barvy);
    TPlanBuilder(source).ReadRecord(level, r);
}

}  // namespace

std::unique_ptr<TOddeleni> ReadOddeleniDB98(TOvr98& m, TVcetneBarev barvy)
{
    TTable& table = m.Table(T98::ODD);
    if (!table.Active() || table.IsEmpty() || table.Eof())
        throw Exception(U("Tabulka oddělení nestojí na žádném řádku."));
    TSource98 source(m, barvy);
    std::unique_ptr<TOddeleni> odd;
    try {
        odd = TPlanBuilder(source).BuildCompartment();
    } catch (...) {
        // The next call reads the next compartment: a walk over the unit
        // that reports a damaged compartment goes on with the others.
        if (table.Active()) table.Next();
        throw;
    }
    table.Next();
    return odd;
}

std::unique_ptr<TOddeleni> ReadOddeleniByNumberDB98(const QString& number, TOvr98& m, TVcetneBarev barvy)
{
    if (!nastavOddeleni_dleCisla(m, number)) return nullptr;
    return ReadOddeleniDB98(m, barvy);
}

void ReadOddeleniRowDB98(TOddeleni& odd, TOvr98& m, TVcetneBarev barvy)
{
    ReadRow(TPlanLevel::Oddeleni, odd, m, barvy);
}
void ReadDilecRowDB98(TDilec& dil, TOvr98& m, TVcetneBarev barvy)
{
    ReadRow(TPlanLevel::Dilec, dil, m, barvy);
}
void ReadPorostRowDB98(TPorost& stand, TOvr98& m, TVcetneBarev barvy)
{
    ReadRow(TPlanLevel::Porost, stand, m, barvy);
}
void ReadKategorie1RowDB98(TKategorie1& k, TOvr98& m) { ReadRow(TPlanLevel::Prekryv, k, m, BezBarvy1); }
void ReadZvlStRowDB98(TZvlSt& z, TOvr98& m, TVcetneBarev barvy) { ReadRow(TPlanLevel::ZvlSt, z, m, barvy); }
void ReadBezlesiRowDB98(TBezlesi& b, TOvr98& m, TVcetneBarev barvy)
{
    ReadRow(TPlanLevel::Bezlesi, b, m, barvy);
}
void ReadJinyPozemekRowDB98(TJinyPozemek& j, TOvr98& m, TVcetneBarev barvy)
{
    ReadRow(TPlanLevel::JinyPozemek, j, m, barvy);
}
void ReadOstatniRowDB98(TOstatni& o, TOvr98& m, TVcetneBarev barvy)
{
    ReadRow(TPlanLevel::Ostatni, o, m, barvy);
}
void ReadSkupinaRowDB98(TPorostniSkupina& g, TOvr98& m, TVcetneBarev barvy)
{
    ReadRow(TPlanLevel::Skupina, g, m, barvy);
}
void ReadPlosnyCommonDB98(TLesniPlosnyPrvek& r, TOvr98& m, TVcetneBarev barvy)
{
    TSource98 source(m, barvy);
    TPlanBuilder(source).ReadArea(r, LevelOf(r));
}
void ReadEtazRowDB98(TEtaz& e, TOvr98& m, TVcetneBarev barvy) { ReadRow(TPlanLevel::Etaz, e, m, barvy); }
void ReadZalesneniRowDB98(TZalesneni& z, TOvr98& m, TVcetneBarev barvy)
{
    ReadRow(TPlanLevel::Zalesneni, z, m, barvy);
}
void ReadDrevinaRowDB98(TDrevina& d, TOvr98& m, TVcetneBarev barvy)
{
    ReadRow(TPlanLevel::Drevina, d, m, barvy);
}
void ReadPoskozeniRowDB98(TPoskozeni& p, TOvr98& m, TVcetneBarev barvy)
{
    ReadRow(TPlanLevel::Poskozeni, p, m, barvy);
}
