// Areas by forest office.
#include "forest/stats/officestats.h"

#include "core/model/registry.h"
#include "forest/codes/text.h"
#include "forest/records/areas.h"
#include "forest/records/storeyareas.h"
#include "forest/unit/lesnicelek.h"

namespace {

// Sums areas per forest office into three statistic sets, each with its own item class and result
// table. A compartment passed to a set's Pripocti is walked down to its areal records or storeys;
// every hit is turned into a text key, PrvekKlice gives the item for that key, and the area is
// added to one of the item's sums. The column arrays below tie item members to property names and
// table fields, and serve both DescribeClass and Tabulka. PlanCteni has to name the levels the
// walk of the same set reaches, so a change in one calls for a look at the other.
const char* const kUnit = "Statistics";

using dx::tables::TFieldType;

// Reads a property by name as text, which also reaches named values such as LES_URAD_NazevBezCisla
// without a typed getter. The name must be Latin-1 and match the published property exactly, as
// the compiler cannot check it.
QString Text(TElement* e, const char* property)
{
    return e->GetPropertyStringByName(QLatin1String(property));
}

constexpr TFieldType I = TFieldType::ftInteger;
constexpr TFieldType S = TFieldType::ftString;
constexpr TFieldType F = TFieldType::ftFloat;

using G = TPlochyORP_FenKlas;
// The first name is the published property, the second the table field. A null field name keeps
// the column out of the written table, so office and region names are published but not stored.
// The order here is the order of the fields in the table.
const TSloupecPrvku<G> kSloupceTrid[] = {
    {"nORP", "ORP", I, 0, &G::nORP},
    {"nORP_Nazev", nullptr, S, 0, &G::nORP_Nazev},
    {"nDR_ZKR", "DR_ZKR", S, 3, &G::nDR_ZKR},
    {"nLES_OBL", "LES_OBL", S, 3, &G::nLES_OBL},
    {"nLES_OBL_Nazev", nullptr, S, 0, &G::nLES_OBL_Nazev},
    {"nPlochaA", "PLOCHAA", F, 0, &G::nPlochaA},
    {"nPlochaB", "PLOCHAB", F, 0, &G::nPlochaB},
    {"ORP_LES_OBL", nullptr, S, 0, +[](const G& g) { return g.ORP_LES_OBL(); }},
};

using P = TPlochyORP_KatParKod;
const TSloupecPrvku<P> kSloupceParcel[] = {
    {"nORP", "ORP", I, 0, &P::nORP},
    {"nORP_Nazev", nullptr, S, 0, &P::nORP_Nazev},
    {"nPlocha11", "PLOCHA11", F, 0, &P::nPlocha11},
    {"nPlocha12", "PLOCHA12", F, 0, &P::nPlocha12},
    {"nPlocha13", "PLOCHA13", F, 0, &P::nPlocha13},
    {"nPlocha14", "PLOCHA14", F, 0, &P::nPlocha14},
    {"nPlochaJC", "PLOCHAJC", F, 0, &P::nPlochaJC},
};

using D = TPlochyORP_SK_BzlJpOst;
const TSloupecPrvku<D> kSloupceDruhu[] = {
    {"nORP", "ORP", I, 0, &D::nORP},
    {"nORP_Nazev", nullptr, S, 0, &D::nORP_Nazev},
    {"nPlochaSkup", "PLOCHSKU", F, 0, &D::nPlochaSkup},
    {"nPlochaBzl", "PLOCHBZL", F, 0, &D::nPlochaBzl},
    {"nPlochaJP", "PLOCHJP", F, 0, &D::nPlochaJP},
    {"nPlochaOst", "PLOCHOST", F, 0, &D::nPlochaOst},
};

// The rows of the offices' sums are named by the office.
template <class T> QString Urad(const T& item) { return QString::number(item.nORP); }

// Calls f(TPorost*, TLesniPlosnyPrvek*) for the stand groups, then the
// non-forest land, the other land and (when withOther) the other areas of
// every stand.
template <class F> void ProKazdyPrvek(TOddeleni& c, bool withOther, F&& f)
{
    // Empty slots are skipped at each depth, so the callback never gets a null element. The three
    // or four sets hold different element types, hence the generic lambda, and the callback sees
    // them all as TLesniPlosnyPrvek.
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
    // Shared by the two statistics that use ProKazdyPrvek. It includes the other areas for both,
    // although the parcel kinds do not visit them. Storeys and species are absent because neither
    // sum looks below the areal records.
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    for (TPlanLevel level : {TPlanLevel::Porost, TPlanLevel::Skupina, TPlanLevel::Bezlesi,
             TPlanLevel::JinyPozemek, TPlanLevel::Ostatni})
        plan.WholeLevel(level);
    return plan;
}

}  // namespace

// Text that is empty or not a number converts to 0, so records without an office are gathered
// under office 0 rather than dropped. Nothing is subtracted here: the property text itself has to
// come without the marker.
qint32 UradPrvku(TLesniPlosnyPrvek* prvek) { return qint32(Text(prvek, "LES_URAD").toLongLong()); }

// ---- genetic classes ------------------------------------------------------------------------

KAVRA_IMPLEMENT(TPlochyORP_FenKlas, kUnit)

std::span<const TSloupecPrvku<TPlochyORP_FenKlas>> TPlochyORP_FenKlas::Sloupce() { return kSloupceTrid; }

void TPlochyORP_FenKlas::DescribeClass(TClassBuilder<TPlochyORP_FenKlas>& b)
{
    // Publishing from the same list that Tabulka uses keeps the properties and the table columns
    // in step; a new column needs only an entry in the array.
    PublikujSloupce(b, Sloupce());
}

QString TPlochyORP_FenKlas::ORP_LES_OBL() const
{
    // The fixed widths keep the two parts separable: office 3101 in region "10" gives "00003101"
    // and "0010", together "000031010010".
    return PadLeft(QString::number(nORP), 8, QLatin1Char('0')) + PadLeft(nLES_OBL, 4, QLatin1Char('0'));
}

KAVRA_IMPLEMENT(TPlochyORP_FenKlasMN, kUnit)

TPlochyORP_FenKlasMN::TPlochyORP_FenKlasMN()
{
    // The class set here must agree with the type Pripocti casts to, since an item of another type
    // is skipped there without a message. The prefix goes before the key in an item's name, as in
    // "ORP_FenKlas ------3101SM --10".
    FClass = &TPlochyORP_FenKlas::StaticClass();
    SetPredponaName(QStringLiteral("ORP_FenKlas"));
}

void TPlochyORP_FenKlasMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        TDrevinaMN* druhy = at.etaz->DrevinaMN();
        if (druhy->Count() == 0) return;
        // The species areas read further down from FPLOCHA_DREVINY are worked out by this call
        // from the storey, so it must come before the loop. Without it the sums would use whatever
        // the field held before.
        VypocitejPlochyDrevin(at.etaz);
        // Office and region are the same for the whole storey and are read once: the office comes
        // from the stand group, the region from the stand above it.
        const qint32 orp = UradPrvku(at.psk);
        const QString obl = Text(at.por, "LES_OBL");
        for (int i = 0; i < druhy->Count(); ++i) {
            TDrevina* d = druhy->At(i);
            if (!d) continue;
            const QString klas = Text(d, "GEN_KLAS");
            // Only the exact texts "A" and "B" count. Any other class, an empty one included, is
            // left out before a key is made, so it does not create an item with zero areas.
            const bool a = klas == QLatin1String("A");
            if (!a && klas != QLatin1String("B")) continue;
            const QString drevina = d->DR_ZKR();
            // The key has fixed-width parts: office 3101, species "SM" and region "10" give
            // "------3101", "SM " and "--10". The class is not part of it, so A and B of one
            // species meet in the same item and fill its two sums.
            const QString key = PadLeft(QString::number(orp), 10, QLatin1Char('-'))
                + PadRight(drevina, 3, QLatin1Char(' ')) + PadLeft(obl, 4, QLatin1Char('-'));
            auto* item = dynamic_cast<TPlochyORP_FenKlas*>(PrvekKlice(key));
            if (!item) continue;
            // The descriptive members are written again on each hit. Office, species and region
            // follow from the key and do not change; for the two names the last record wins.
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
    // The areas need the species, and those hang below storeys and stand groups, so each level on
    // the way down is listed. Stands are also read directly, for the region.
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
    RadkySloupcu<TPlochyORP_FenKlas>(t, *this, TPlochyORP_FenKlas::Sloupce());
    // The same three parts that make up the item key, so one item corresponds to one index entry.
    t.primaryIndex = QStringLiteral("ORP;DR_ZKR;LES_OBL");
    return t;
}

// ---- parcel kinds ----------------------------------------------------------------------------

KAVRA_IMPLEMENT(TPlochyORP_KatParKod, kUnit)

std::span<const TSloupecPrvku<TPlochyORP_KatParKod>> TPlochyORP_KatParKod::Sloupce()
{
    return kSloupceParcel;
}

void TPlochyORP_KatParKod::DescribeClass(TClassBuilder<TPlochyORP_KatParKod>& b)
{
    PublikujSloupce(b, Sloupce());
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
    // With false the other areas are not visited, so this table's total for an office covers stand
    // groups, non-forest land and other land only.
    ProKazdyPrvek(compartment, false, [&](TPorost*, TLesniPlosnyPrvek* e) {
        const qint32 orp = UradPrvku(e);
        // The key is the office alone, padded to ten characters. As "-" sorts before the digits,
        // positive offices keep their numeric order when the keys are compared as text.
        auto* item = dynamic_cast<TPlochyORP_KatParKod*>(
            PrvekKlice(PadLeft(QString::number(orp), 10, QLatin1Char('-'))));
        if (!item) return;
        item->nORP = orp;
        item->nORP_Nazev = Text(e, "LES_URAD_NazevBezCisla");
        const double plocha = Plocha(e);
        // Four kinds have sums of their own and everything else, an unset 0 included, goes to
        // nPlochaJC. No area is lost, and the five sums add up to all the land visited.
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
    RadkySloupcu<TPlochyORP_KatParKod>(
        t, *this, TPlochyORP_KatParKod::Sloupce(), &Urad<TPlochyORP_KatParKod>);
    t.primaryIndex = QStringLiteral("ORP");
    return t;
}

// ---- kinds of land ------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TPlochyORP_SK_BzlJpOst, kUnit)

std::span<const TSloupecPrvku<TPlochyORP_SK_BzlJpOst>> TPlochyORP_SK_BzlJpOst::Sloupce()
{
    return kSloupceDruhu;
}

void TPlochyORP_SK_BzlJpOst::DescribeClass(TClassBuilder<TPlochyORP_SK_BzlJpOst>& b)
{
    PublikujSloupce(b, Sloupce());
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
    // With true the other areas are visited too; without them nPlochaOst would stay 0.
    ProKazdyPrvek(compartment, true, [&](TPorost*, TLesniPlosnyPrvek* e) {
        const qint32 orp = UradPrvku(e);
        // Unlike the keys of the other two sets this one is not padded, so the item's name ends in
        // plain "3101".
        auto* item = dynamic_cast<TPlochyORP_SK_BzlJpOst*>(PrvekKlice(QString::number(orp)));
        if (!item) return;
        item->nORP = orp;
        const double plocha = Plocha(e);
        // The record's type picks the sum. The last branch takes what is none of the three named
        // types, which from this walk means the other areas; a further set added to ProKazdyPrvek
        // would also end up there.
        if (dynamic_cast<TPorostniSkupina*>(e)) {
            // Only stand groups supply the office name. An office that has no stand group keeps an
            // empty nORP_Nazev, and the tests expect that.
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
    // No primaryIndex is set, so the written table has no primary key, unlike the other two.
    TStatTabulka t;
    t.label = QStringLiteral("OrpPlo");
    t.indexText = false;
    RadkySloupcu<TPlochyORP_SK_BzlJpOst>(
        t, *this, TPlochyORP_SK_BzlJpOst::Sloupce(), &Urad<TPlochyORP_SK_BzlJpOst>);
    return t;
}

void RegisterOfficeStatistics()
{
    // Both the item class and the set class of each statistic are registered. The factories are
    // found by the set's class name without the leading "T", and each call allocates a new set, so
    // sums do not carry over between runs.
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
