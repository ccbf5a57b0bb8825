// Areas by forest office.
#include "forest/stats/officestats.h"

#include "core/model/registry.h"
#include "forest/codes/text.h"
#include "forest/records/areas.h"
#include "forest/records/storeyareas.h"
#include "forest/unit/lesnicelek.h"

namespace {

const char* const kUnit = "Statistics";

using dx::tables::TFieldType;

QString Text(TElement* e, const char* property)
{
    return e->GetPropertyStringByName(QLatin1String(property));
}

template <class T, class Cls> void Popis(TClassBuilder<Cls>& b, const char* name, T Cls::*member)
{
    b.prop(
         QLatin1String(name), [member](Cls* t) { return t->*member; },
         [member](Cls* t, T v) { t->*member = v; })
        .never();
}

// Calls f(TPorost*, TLesniPlosnyPrvek*) for the stand groups, then the
// non-forest land, the other land and (when withOther) the other areas of
// every stand.
template <class F> void ProKazdyPrvek(TOddeleni& c, bool withOther, F&& f)
{
    TDilecMN* dilce = c.DilecMN();
    for (int i = 0; i < dilce->Count(); ++i) {
        TDilec* dil = dilce->At(i);
        if (!dil) continue;
        for (int k = 0; k < dil->PorostMN()->Count(); ++k) {
            TPorost* por = dil->PorostMN()->At(k);
            if (!por) continue;
            auto each = [&](auto* set) {
                for (int n = 0; n < set->Count(); ++n)
                    if (auto* e = set->At(n)) f(por, static_cast<TLesniPlosnyPrvek*>(e));
            };
            each(por->PorostniSkupinaMN());
            each(por->BezlesiMN());
            each(por->JinyPozemekMN());
            if (withOther) each(por->OstatniMN());
        }
    }
}

TPlanReadPlan PlanPrvku()
{
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    for (TPlanLevel level : {TPlanLevel::Porost, TPlanLevel::Skupina, TPlanLevel::Bezlesi,
             TPlanLevel::JinyPozemek, TPlanLevel::Ostatni})
        plan.WholeLevel(level);
    return plan;
}

}  // namespace

qint32 UradPrvku(TLesniPlosnyPrvek* prvek) { return qint32(Text(prvek, "LES_URAD").toLongLong()); }

// ---- genetic classes ------------------------------------------------------------------------

KAVRA_IMPLEMENT(TPlochyORP_FenKlas, kUnit)

void TPlochyORP_FenKlas::DescribeClass(TClassBuilder<TPlochyORP_FenKlas>& b)
{
    using T = TPlochyORP_FenKlas;
    Popis(b, "nORP", &T::nORP);
    Popis(b, "nORP_Nazev", &T::nORP_Nazev);
    Popis(b, "nDR_ZKR", &T::nDR_ZKR);
    Popis(b, "nLES_OBL", &T::nLES_OBL);
    Popis(b, "nLES_OBL_Nazev", &T::nLES_OBL_Nazev);
    Popis(b, "nPlochaA", &T::nPlochaA);
    Popis(b, "nPlochaB", &T::nPlochaB);
    b.readOnly("ORP_LES_OBL", &T::ORP_LES_OBL).never();
}

QString TPlochyORP_FenKlas::ORP_LES_OBL() const
{
    return PadLeft(QString::number(nORP), 8, QLatin1Char('0')) + PadLeft(nLES_OBL, 4, QLatin1Char('0'));
}

KAVRA_IMPLEMENT(TPlochyORP_FenKlasMN, kUnit)

TPlochyORP_FenKlasMN::TPlochyORP_FenKlasMN()
{
    FClass = &TPlochyORP_FenKlas::StaticClass();
    SetPredponaName(QStringLiteral("ORP_FenKlas"));
}

void TPlochyORP_FenKlasMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        TDrevinaMN* druhy = at.etaz->DrevinaMN();
        if (druhy->Count() == 0) return;
        VypocitejPlochyDrevin(at.etaz);
        const qint32 orp = UradPrvku(at.psk);
        const QString obl = Text(at.por, "LES_OBL");
        for (int i = 0; i < druhy->Count(); ++i) {
            TDrevina* d = druhy->At(i);
            if (!d) continue;
            const QString klas = Text(d, "GEN_KLAS");
            const bool a = klas == QLatin1String("A");
            if (!a && klas != QLatin1String("B")) continue;
            const QString drevina = d->DR_ZKR();
            const QString key = PadLeft(QString::number(orp), 10, QLatin1Char('-'))
                + PadRight(drevina, 3, QLatin1Char(' ')) + PadLeft(obl, 4, QLatin1Char('-'));
            auto* item = dynamic_cast<TPlochyORP_FenKlas*>(PrvekKlice(key));
            if (!item) continue;
            item->nORP = orp;
            item->nORP_Nazev = Text(at.psk, "LES_URAD_NazevBezCisla");
            item->nDR_ZKR = drevina;
            item->nLES_OBL = obl;
            item->nLES_OBL_Nazev = Text(at.por, "LES_OBL_nazev");
            (a ? item->nPlochaA : item->nPlochaB) += d->m_c.FPLOCHA_DREVINY;
        }
    });
}

TPlanReadPlan TPlochyORP_FenKlasMN::PlanCteni() const
{
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    for (TPlanLevel level : {TPlanLevel::Porost, TPlanLevel::Skupina, TPlanLevel::Etaz, TPlanLevel::Drevina})
        plan.WholeLevel(level);
    return plan;
}

TStatTabulka TPlochyORP_FenKlasMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("OrpFenKl");
    t.labelMiddle = QStringLiteral("OrpGenKl");
    t.labelEnd = QStringLiteral("OrpGenKl");
    t.fields = {{QStringLiteral("ORP"), TFieldType::ftInteger, 0},
        {QStringLiteral("DR_ZKR"), TFieldType::ftString, 3},
        {QStringLiteral("LES_OBL"), TFieldType::ftString, 3},
        {QStringLiteral("PLOCHAA"), TFieldType::ftFloat, 0},
        {QStringLiteral("PLOCHAB"), TFieldType::ftFloat, 0}};
    t.primaryIndex = QStringLiteral("ORP;DR_ZKR;LES_OBL");
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TPlochyORP_FenKlas*>(Get(i))) {
            t.rows.push_back({item->nORP, item->nDR_ZKR, item->nLES_OBL, item->nPlochaA, item->nPlochaB});
            t.rowLabels << item->GetName();
        }
    return t;
}

// ---- parcel kinds ----------------------------------------------------------------------------

KAVRA_IMPLEMENT(TPlochyORP_KatParKod, kUnit)

void TPlochyORP_KatParKod::DescribeClass(TClassBuilder<TPlochyORP_KatParKod>& b)
{
    using T = TPlochyORP_KatParKod;
    Popis(b, "nORP", &T::nORP);
    Popis(b, "nORP_Nazev", &T::nORP_Nazev);
    Popis(b, "nPlocha11", &T::nPlocha11);
    Popis(b, "nPlocha12", &T::nPlocha12);
    Popis(b, "nPlocha13", &T::nPlocha13);
    Popis(b, "nPlocha14", &T::nPlocha14);
    Popis(b, "nPlochaJC", &T::nPlochaJC);
}

KAVRA_IMPLEMENT(TPlochyORP_KatParKodMN, kUnit)

TPlochyORP_KatParKodMN::TPlochyORP_KatParKodMN()
{
    FClass = &TPlochyORP_KatParKod::StaticClass();
    SetPredponaName(QStringLiteral("ORP_KatParKod"));
}

void TPlochyORP_KatParKodMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdyPrvek(compartment, false, [&](TPorost*, TLesniPlosnyPrvek* e) {
        const qint32 orp = UradPrvku(e);
        auto* item = dynamic_cast<TPlochyORP_KatParKod*>(
            PrvekKlice(PadLeft(QString::number(orp), 10, QLatin1Char('-'))));
        if (!item) return;
        item->nORP = orp;
        item->nORP_Nazev = Text(e, "LES_URAD_NazevBezCisla");
        const double plocha = Plocha(e);
        switch (e->m_cPlosny.FPOT_VLAST) {
        case 11:
            item->nPlocha11 += plocha;
            break;
        case 12:
            item->nPlocha12 += plocha;
            break;
        case 13:
            item->nPlocha13 += plocha;
            break;
        case 14:
            item->nPlocha14 += plocha;
            break;
        default:
            item->nPlochaJC += plocha;
            break;
        }
    });
}

TPlanReadPlan TPlochyORP_KatParKodMN::PlanCteni() const { return PlanPrvku(); }

TStatTabulka TPlochyORP_KatParKodMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("ORPKatPar");
    t.fields = {{QStringLiteral("ORP"), TFieldType::ftInteger, 0}};
    for (const char* f : {"PLOCHA11", "PLOCHA12", "PLOCHA13", "PLOCHA14", "PLOCHAJC"})
        t.fields.push_back({QLatin1String(f), TFieldType::ftFloat, 0});
    t.primaryIndex = QStringLiteral("ORP");
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TPlochyORP_KatParKod*>(Get(i))) {
            t.rows.push_back({item->nORP, item->nPlocha11, item->nPlocha12, item->nPlocha13, item->nPlocha14,
                item->nPlochaJC});
            t.rowLabels << QString::number(item->nORP);
        }
    return t;
}

// ---- kinds of land ------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TPlochyORP_SK_BzlJpOst, kUnit)

void TPlochyORP_SK_BzlJpOst::DescribeClass(TClassBuilder<TPlochyORP_SK_BzlJpOst>& b)
{
    using T = TPlochyORP_SK_BzlJpOst;
    Popis(b, "nORP", &T::nORP);
    Popis(b, "nORP_Nazev", &T::nORP_Nazev);
    Popis(b, "nPlochaSkup", &T::nPlochaSkup);
    Popis(b, "nPlochaBzl", &T::nPlochaBzl);
    Popis(b, "nPlochaJP", &T::nPlochaJP);
    Popis(b, "nPlochaOst", &T::nPlochaOst);
}

KAVRA_IMPLEMENT(TPlochyORP_SK_BzlJpOstMN, kUnit)

TPlochyORP_SK_BzlJpOstMN::TPlochyORP_SK_BzlJpOstMN()
{
    FClass = &TPlochyORP_SK_BzlJpOst::StaticClass();
    SetPredponaName(QStringLiteral("ORP_SK_BzlJpOst"));
}

void TPlochyORP_SK_BzlJpOstMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdyPrvek(compartment, true, [&](TPorost*, TLesniPlosnyPrvek* e) {
        const qint32 orp = UradPrvku(e);
        auto* item = dynamic_cast<TPlochyORP_SK_BzlJpOst*>(PrvekKlice(QString::number(orp)));
        if (!item) return;
        item->nORP = orp;
        const double plocha = Plocha(e);
        if (dynamic_cast<TPorostniSkupina*>(e)) {
            item->nORP_Nazev = Text(e, "LES_URAD_NazevBezCisla");
            item->nPlochaSkup += plocha;
        } else if (dynamic_cast<TBezlesi*>(e)) {
            item->nPlochaBzl += plocha;
        } else if (dynamic_cast<TJinyPozemek*>(e)) {
            item->nPlochaJP += plocha;
        } else {
            item->nPlochaOst += plocha;
        }
    });
}

TPlanReadPlan TPlochyORP_SK_BzlJpOstMN::PlanCteni() const { return PlanPrvku(); }

TStatTabulka TPlochyORP_SK_BzlJpOstMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("OrpPlo");
    t.indexText = false;
    t.fields = {{QStringLiteral("ORP"), TFieldType::ftInteger, 0}};
    for (const char* f : {"PLOCHSKU", "PLOCHBZL", "PLOCHJP", "PLOCHOST"})
        t.fields.push_back({QLatin1String(f), TFieldType::ftFloat, 0});
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TPlochyORP_SK_BzlJpOst*>(Get(i))) {
            t.rows.push_back(
                {item->nORP, item->nPlochaSkup, item->nPlochaBzl, item->nPlochaJP, item->nPlochaOst});
            t.rowLabels << QString::number(item->nORP);
        }
    return t;
}

void RegisterOfficeStatistics()
{
    RegisterKavraClass<TPlochyORP_FenKlas>();
    RegisterKavraClass<TPlochyORP_FenKlasMN>();
    RegisterKavraClass<TPlochyORP_KatParKod>();
    RegisterKavraClass<TPlochyORP_KatParKodMN>();
    RegisterKavraClass<TPlochyORP_SK_BzlJpOst>();
    RegisterKavraClass<TPlochyORP_SK_BzlJpOstMN>();
    RegisterStatisticSetFactory(
        QStringLiteral("PlochyORP_FenKlasMN"), [] { return new TPlochyORP_FenKlasMN(); });
    RegisterStatisticSetFactory(
        QStringLiteral("PlochyORP_KatParKodMN"), [] { return new TPlochyORP_KatParKodMN(); });
    RegisterStatisticSetFactory(
        QStringLiteral("PlochyORP_SK_BzlJpOstMN"), [] { return new TPlochyORP_SK_BzlJpOstMN(); });
}
