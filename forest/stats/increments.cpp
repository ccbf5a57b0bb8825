// Increments by category and management set.
#include "forest/stats/increments.h"

#include "core/model/registry.h"
#include "forest/codes/text.h"
#include "forest/records/fellings.h"
#include "forest/unit/lesnicelek.h"

namespace {

const char* const kUnit = "Statistics";

using dx::tables::TFieldType;

constexpr TFieldType S = TFieldType::ftString;
constexpr TFieldType F = TFieldType::ftFloat;

// The category, status and management set are published in this order and
// written the other way round.
using T = TPrirustyPoHS_ZvlSt_Ktg;
// One list serves both the published properties and the table. An entry without a second name is
// only published, one without a first name is only written. Status and management set stand twice,
// because their places differ: the later entries, marked true, give the written column and are not
// published again.
const TSloupecPrvku<T> kSloupce[] = {
    {"NHS", nullptr, S, 0, &T::NHS},
    {"NZvlSt", nullptr, S, 0, &T::NZvlSt},
    {"NKtg", "KATEGORIE", S, 4, &T::NKtg},
    {"NZvlSt", "ZVL_STAT", S, 3, &T::NZvlSt, nullptr, true},
    {"NHS", "HS", S, 6, &T::NHS, nullptr, true},
    {"NCPP", "CPP", F, 0, &T::NCPP},
    {"NPMP", "PMP", F, 0, &T::NPMP},
    {"NCBP", "CBP", F, 0, &T::NCBP},
    {"NPrPlo", "PrPlo", F, 0, &T::NPrPlo},
    {"NSumVek", "SumVek", F, 0, &T::NSumVek},
    {"NPrumVek", "PrumVek", F, 0, +[](const T& t) { return t.NPrumVek(); }},
    {"KtgZvlStHs", nullptr, S, 0, +[](const T& t) { return t.KtgZvlStHs(); }},
    // The under-bark switch as it is when the table is made.
    {nullptr, "Bez_Kury", S, 3,
        +[](const T&) { return StockUnderBark() ? QStringLiteral("ANO") : QStringLiteral("NE"); }},
};

}  // namespace

KAVRA_IMPLEMENT(TPrirustyPoHS_ZvlSt_Ktg, kUnit)

std::span<const TSloupecPrvku<TPrirustyPoHS_ZvlSt_Ktg>> TPrirustyPoHS_ZvlSt_Ktg::Sloupce()
{
    return kSloupce;
}

void TPrirustyPoHS_ZvlSt_Ktg::DescribeClass(TClassBuilder<TPrirustyPoHS_ZvlSt_Ktg>& b)
{
    PublikujSloupce(b, Sloupce());
}

double TPrirustyPoHS_ZvlSt_Ktg::NPrumVek() const
{
    // The limit also keeps an area of 0 from being divided by.
    return NPrPlo >= kMinPlochaPrumVeku ? NSumVek / NPrPlo : 0.0;
}

QString TPrirustyPoHS_ZvlSt_Ktg::KtgZvlStHs() const
{
    const QChar nula(QLatin1Char('0'));
    // The fixed widths, 38 characters together, let a plain text comparison order by category
    // first, then status, then management set. An empty status becomes fifteen zeros.
    return PadLeft(NKtg, 15, nula) + PadLeft(NZvlSt, 15, nula) + PadLeft(NHS, 8, nula);
}

KAVRA_IMPLEMENT(TPrirustyPoHS_ZvlSt_KtgMN, kUnit)

TPrirustyPoHS_ZvlSt_KtgMN::TPrirustyPoHS_ZvlSt_KtgMN()
{
    FClass = &TPrirustyPoHS_ZvlSt_Ktg::StaticClass();
    // The prefix stands before the key in an item's name, as in "Prirusty 32a------45".
    SetPredponaName(QStringLiteral("Prirusty"));
}

// Walks the storeys of the compartment and adds each species to the item of its stand's main
// category and its storey's management set. Sums are only added to, so compartments can follow one
// another in the same set.
void TPrirustyPoHS_ZvlSt_KtgMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    const QChar pomlcka(QLatin1Char('-'));
    TPorost* porost = nullptr;
    QString ktg;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        TEtaz* e = at.etaz;
        TDrevinaMN* druhy = e->DrevinaMN();
        // A storey without species leaves before the key is made, so it creates no empty item.
        if (druhy->Count() == 0) return;
        // The main category belongs to the stand, so it is fetched again only when the walk comes
        // to another stand.
        if (at.por != porost) {
            porost = at.por;
            ktg = porost->HlavniKATEGORIE();
        }
        const QString hs = e->Texts().Get(TEtaz_FHS);
        // Category "32a" and set "45" give "32a------45". Without a category the first three
        // characters are dashes, so such stands are grouped by the management set alone.
        const QString key = PadRight(ktg, 3, pomlcka) + PadLeft(hs, 8, pomlcka);
        const double vek = e->m_c.FVEK;
        for (int i = 0; i < druhy->Count(); ++i) {
            TDrevina* d = druhy->At(i);
            if (!d) continue;
            auto* item = dynamic_cast<TPrirustyPoHS_ZvlSt_Ktg*>(PrvekKlice(key));
            if (!item) continue;
            item->NHS = hs;
            // The status is not part of the key, so one item may gather storeys of several
            // statuses and the column stays empty.
            item->NZvlSt.clear();
            item->NKtg = ktg;
            const double redukovana = RedukovanaPlocha(d);
            item->NCBP += BeznyPrirSkut(d);
            item->NPMP += PMPSkut(d);
            item->NCPP += CPPSkut(d);
            item->NPrPlo += redukovana;
            // Weighted by area: 2 ha at age 50 and 1 ha at age 100 give 200, and over 3 ha a mean
            // age of 66.7.
            item->NSumVek += redukovana * vek;
        }
    });
}

TStatTabulka TPrirustyPoHS_ZvlSt_KtgMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("Prirust");
    RadkySloupcu<TPrirustyPoHS_ZvlSt_Ktg>(t, *this, TPrirustyPoHS_ZvlSt_Ktg::Sloupce());
    // A Paradox primary key must consist of the leading fields, so this order has to match the
    // first three written columns.
    t.primaryIndex = QStringLiteral("KATEGORIE;ZVL_STAT;HS");
    return t;
}

// The stands' categories, the storeys and their species (the increments
// come from the growth tables by the species' values).
TPlanReadPlan TPrirustyPoHS_ZvlSt_KtgMN::PlanCteni() const
{
    // The plan starts empty, so a value that Pripocti begins to use from another level needs that
    // level added here.
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    for (TPlanLevel level :
        {TPlanLevel::Porost, TPlanLevel::Prekryv, TPlanLevel::Skupina, TPlanLevel::Etaz, TPlanLevel::Drevina})
        plan.WholeLevel(level);
    return plan;
}

void RegisterIncrementStatistics()
{
    RegisterKavraClass<TPrirustyPoHS_ZvlSt_Ktg>();
    RegisterKavraClass<TPrirustyPoHS_ZvlSt_KtgMN>();
    RegisterStatisticSetFactory(
        QStringLiteral("PrirustyPoHS_ZvlSt_KtgMN"), [] { return new TPrirustyPoHS_ZvlSt_KtgMN(); });
}
