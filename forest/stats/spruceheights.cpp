// Spruce heights and site indexes by age.
#include "forest/stats/spruceheights.h"

#include "core/model/registry.h"
#include "forest/codes/text.h"
#include "forest/mensuration/growthcurves.h"
#include "forest/records/storeyareas.h"
#include "forest/unit/lesnicelek.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {
const char* const kUnit = "Statistics";
}

KAVRA_IMPLEMENT(TPlochyVEK_Vyska, kUnit)

void TPlochyVEK_Vyska::DescribeClass(TClassBuilder<TPlochyVEK_Vyska>& b)
{
    using T = TPlochyVEK_Vyska;
    b.prop(
         "nVEK", [](T* t) { return t->nVEK; }, [](T* t, qint32 v) { t->nVEK = v; })
        .never();
    b.prop(
         "nVyska", [](T* t) { return t->nVyska; }, [](T* t, qint32 v) { t->nVyska = v; })
        .never();
    b.prop(
         "nRedPlocha", [](T* t) { return t->nRedPlocha; }, [](T* t, double v) { t->nRedPlocha = v; })
        .never();
    b.prop(
         "nProcRedPlochy", [](T* t) { return t->nProcRedPlochy; },
         [](T* t, double v) { t->nProcRedPlochy = v; })
        .never();
    b.prop(
         "StRedPlochy", [](T* t) { return t->StRedPlochy; }, [](T* t, qint32 v) { t->StRedPlochy = v; })
        .never();
}

KAVRA_IMPLEMENT(TPlochyVEK_VyskaMN, kUnit)

TPlochyVEK_VyskaMN::TPlochyVEK_VyskaMN()
{
    FClass = &TPlochyVEK_Vyska::StaticClass();
    // An item's name is this prefix, a space and the key, for example "PlochyVEK_Vyska 085_027".
    SetPredponaName(QStringLiteral("PlochyVEK_Vyska"));
}

void TPlochyVEK_VyskaMN::DescribeClass(TClassBuilder<TPlochyVEK_VyskaMN>& b) { (void)b; }

int TPlochyVEK_VyskaMN::RadekVeku(int age)
{
    // nearbyint rounds halves to even in the default rounding mode: age 30 gives 2.5 and row 2,
    // age 40 gives 3.5 and row 4. Age 180 gives 17.5, rounded to 18 and clamped to 17.
    return std::clamp(int(std::nearbyint((age - 5) / 10.0)), 1, kRadkyBonit);
}

int TPlochyVEK_VyskaMN::SloupecBonity(int siteIndex)
{
    // The integer division puts an odd index with the even one below it: 16 and 17 both give
    // column 1. Indexes beyond the ends go to the nearest column, so 60 lands in column 15.
    return std::clamp((siteIndex - 14) / 2, 1, kSloupceBonit);
}

qint32 TPlochyVEK_VyskaMN::StupenPlochy(double p)
{
    // The bounds must stay in descending order, as the first one exceeded gives the class. The
    // comparison is strict: 0.5 itself is class 2, and 0.06 first exceeds 0.05, the seventh bound,
    // so it is class 7.
    const double bounds[] = {0.5, 0.4, 0.3, 0.2, 0.1, 0.075, 0.05, 0.025, 0.01, 0.005};
    for (int i = 0; i < 10; ++i)
        if (p > bounds[i]) return i + 1;
    return 11;
}

// Adds the spruce area of each storey to the item of its age and height. Percentages and the
// matrix are left to doplnProcRedPlochy, which needs the areas of all compartments.
void TPlochyVEK_VyskaMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        TEtaz* e = at.etaz;
        ShowStatus(infoEdit, e->CeleOznaceni());
        const int age = e->m_c.FVEK;
        // Leaves only this storey; the walk goes on with the next. Age 20 is the youngest counted.
        if (age <= 19) return;
        TDrevinaMN* druhy = e->DrevinaMN();
        if (druhy->Count() == 0) return;
        // Must come before the loop, which reads the species areas this call works out. A species
        // with a 50 % share in a storey of 1.0 ha gets 0.5 ha.
        VypocitejPlochyDrevin(e);
        for (int i = 0; i < druhy->Count(); ++i) {
            TDrevina* d = druhy->At(i);
            // Spaces are dropped before comparing, so a code stored as " SM" counts as spruce too.
            if (!d || RemoveSpaces(d->DR_ZKR()) != QLatin1String("SM")) continue;
            const int height = d->m_c.FVYSKA;
            if (height <= 1) continue;
            // Age 85 and height 27 give "085_027". Equal pairs from any storey or compartment
            // therefore meet in one item.
            const QString key = PadLeft(QString::number(age), 3, QLatin1Char('0')) + QLatin1Char('_')
                + PadLeft(QString::number(height), 3, QLatin1Char('0'));
            auto* item = dynamic_cast<TPlochyVEK_Vyska*>(PrvekKlice(key));
            if (!item) continue;
            item->nVEK = age;
            item->nVyska = height;
            // Age and height are fixed by the key, so setting them again changes nothing; only the
            // area accumulates.
            item->nRedPlocha += d->m_c.FPLOCHA_DREVINY;
        }
    });
}

// The storey's age and area, the species' share and height.
TPlanReadPlan TPlochyVEK_VyskaMN::PlanCteni() const
{
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    plan.Stored(TPlanLevel::Etaz, QStringLiteral("VEK"));
    plan.Stored(TPlanLevel::Etaz, QStringLiteral("ETAZ_PP"));
    plan.Stored(TPlanLevel::Drevina, QStringLiteral("ZAST"));
    plan.Stored(TPlanLevel::Drevina, QStringLiteral("VYSKA"));
    return plan;
}

void TPlochyVEK_VyskaMN::doplnProcRedPlochy()
{
    // Cleared first, so a repeated call does not count the areas twice.
    for (auto& row : m_bonity) row.fill(0.0);
    // The total needs a pass of its own, because every percentage is divided by the complete sum.
    double total = 0;
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TPlochyVEK_Vyska*>(Get(i))) total += item->nRedPlocha;
    for (int i = 0; i < Count(); ++i) {
        auto* item = dynamic_cast<TPlochyVEK_Vyska*>(Get(i));
        if (!item) continue;
        const int s = FindSiteIndexKorf(item->nVEK, item->nVyska);
        // Both indexes are clamped to at least 1 and at most the last row or column, so they fit
        // the array, and row 0 and column 0 stay unused.
        m_bonity[size_t(RadekVeku(item->nVEK))][size_t(SloupecBonity(s))] += item->nRedPlocha;
        // Items without area leave nothing to divide by.
        item->nProcRedPlochy = total > 0 ? 100.0 * item->nRedPlocha / total : 0.0;
        // With no area at all the percentage is 0, which gives class 11, not 0.
        item->StRedPlochy = StupenPlochy(item->nProcRedPlochy);
    }
}

double TPlochyVEK_VyskaMN::zastoupBonit(int row, int column) const
{
    // Keeps callers out of the unused row and column 0 as well as beyond the ends. Items added
    // since the last doplnProcRedPlochy are not in the result.
    if (row < 1 || row > kRadkyBonit || column < 1 || column > kSloupceBonit) return 0.0;
    return m_bonity[size_t(row)][size_t(column)];
}

qint32 TPlochyVEK_VyskaMN::VyskaMedianu(int HlVek)
{
    // Every height the items have, in ascending order (no upper bound).
    std::map<qint32, double> byHeight;
    double total = 0;
    for (int i = 0; i < Count(); ++i) {
        auto* item = dynamic_cast<TPlochyVEK_Vyska*>(Get(i));
        // The limit is inclusive: an item of age 60 counts for the ages 55 to 65.
        if (!item || std::abs(item->nVEK - HlVek) > 5) continue;
        // Items of different ages but equal height are merged here. With 1.0 ha at 25 m, 3.0 at 30
        // m and 1.0 at 35 m, half is 2.5; the running sums are 1.0 and 4.0, so the median is 30.
        byHeight[item->nVyska] += item->nRedPlocha;
        total += item->nRedPlocha;
    }
    // Covers both no item near the age and items that hold no area. Past this point the map has at
    // least one height.
    if (total <= 0) return -1;
    double sum = 0;
    for (const auto& [height, area] : byHeight) {
        sum += area;
        if (sum >= total / 2) return height;
    }
    return byHeight.rbegin()->first;
}

void RegisterSpruceHeightStatistics()
{
    RegisterKavraClass<TPlochyVEK_Vyska>();
    RegisterKavraClass<TPlochyVEK_VyskaMN>();
    RegisterStatisticSetFactory(QStringLiteral("PlochyVEK_VyskaMN"), [] { return new TPlochyVEK_VyskaMN(); });
}
