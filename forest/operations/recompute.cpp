/*
 * Overwrites dependent fields of stand groups, storeys and species in place, walking the
 * compartment with callbacks. The helpers at the top carry the shared rules: which storeys stand
 * on part of their group, how a share is rounded, and how total and per-hectare stocks turn into
 * each other. The operations combine these helpers, and AddRecomputeOperations enters them in the
 * table under their function names.
 */
#include "forest/operations/recompute.h"

#include "forest/codes/numbers.h"
#include "forest/element/changeclock.h"
#include "forest/operations/optable.h"
#include "forest/operations/walk.h"
#include "forest/records/areas.h"
#include "forest/records/colourmarks.h"
#include "forest/records/fellings.h"
#include "forest/records/shares.h"
#include "forest/records/siteindex.h"
#include "forest/records/stock.h"
#include "forest/records/storeyareas.h"
#include "platform/ui/userinteraction.h"

#include <algorithm>
#include <cmath>

// Comparing with > 0 sends NaN to the 0 branch together with negative values. Positive infinity
// does pass the test, so a caller that divides must rule out a zero divisor first.
qint32 NonNegativeStock(double volume) { return volume > 0 ? RoundHalfEven(volume) : 0; }

namespace {

double Finite(double x) { return std::isfinite(x) ? x : 0.0; }

// The storeys of every stand group with the group's area; each storey as
// (storey, group area).
template <class F> void ForEachStoreyWithArea(TOddeleni& o, F&& f)
{
    ForEachStandGroup(o, [&](TPorostniSkupina& g) {
        const double area = Finite(Plocha(&g));
        TEtazMN* storeys = g.EtazMN();
        // The count is read once before the loop, so the callback may change fields of a storey
        // but must not add or remove storeys.
        const int n = storeys->Count();
        for (int i = 0; i < n; ++i)
            if (TEtaz* e = storeys->At(i)) f(*e, area);
    });
}

template <class F> void ForEachSpeciesOf(TEtaz& e, F&& f)
{
    TDrevinaMN* species = e.DrevinaMN();
    const int n = species->Count();
    for (int i = 0; i < n; ++i)
        if (TDrevina* d = species->At(i)) f(*d);
}

// The storey stands on part of its group: its area differs from the
// group's at three decimals.
bool OnPartOfGroup(const TEtaz& e, double groupArea)
{
    // A storey larger than its group counts as well, since only the difference matters. With a
    // group of 2.0 ha, 2.0004 is the same area and 0.5 is not. A NaN storey area is compared as 0,
    // so callers that divide still test the area themselves.
    return !SameValueToDecimals(3, Finite(e.m_c.FETAZ_PS), groupArea);
}

// Whole percent: 1.5 ha of 4.0 ha is 37.5 and becomes 38. The group area must be above 0, and a
// storey larger than its group gets more than 100.
qint32 ShareOfGroup(const TEtaz& e, double groupArea)
{
    return RoundHalfEven(e.m_c.FETAZ_PS / groupArea * 100);
}

// Divides by the raw storey area, so callers must have checked that it is above 0. A total of 80
// on 0.5 ha gives 160 per hectare.
void StocksPerHectareFromTotal(TEtaz& e)
{
    const double area = e.m_c.FETAZ_PS;
    ForEachSpeciesOf(
        e, [&](TDrevina& d) { d.m_c.FDR_ZAS_HA2 = NonNegativeStock(d.m_c.FDR_ZAS_CEL2 / area); });
    NoteForestChange();
}

// Multiplying needs no check for a zero area: such a storey gets totals of 0, and a NaN area is
// treated the same way.
void TotalStocksFromPerHectare(TEtaz& e)
{
    const double area = Finite(e.m_c.FETAZ_PS);
    ForEachSpeciesOf(
        e, [&](TDrevina& d) { d.m_c.FDR_ZAS_CEL2 = NonNegativeStock(d.m_c.FDR_ZAS_HA2 * area); });
    NoteForestChange();
}

// The storey rules on part of a group, then the group's reduced areas.
template <class F> void ForEachGroupOnParts(TOddeleni& o, F&& storeyRule)
{
    ForEachStandGroup(o, [&](TPorostniSkupina& g) {
        const double area = Finite(Plocha(&g));
        TEtazMN* storeys = g.EtazMN();
        const int n = storeys->Count();
        for (int i = 0; i < n; ++i) {
            TEtaz* e = storeys->At(i);
            // No share of a group without area, no stock per hectare of a
            // storey without area.
            if (e && OnPartOfGroup(*e, area) && area > 0 && e->m_c.FETAZ_PS > 0) storeyRule(*e, area);
        }
        // Runs once the storey loop is done, and also for a group in which no storey met the
        // condition.
        ETAZ_PPzPSK_PdleQVT(&g);
    });
}

}  // namespace

void prepoctiDR_ZAS_HA(TOddeleni& o)
{
    TStockOverBarkScope overBark;
    ForEachStoreyWithArea(o, [](TEtaz& e, double area) {
        if (OnPartOfGroup(e, area) && e.m_c.FETAZ_PS > 0) StocksPerHectareFromTotal(e);
    });
}

void prepoctiDR_ZAS_CEL(TOddeleni& o)
{
    TStockOverBarkScope overBark;
    ForEachStoreyWithArea(o, [](TEtaz& e, double area) {
        if (OnPartOfGroup(e, area)) TotalStocksFromPerHectare(e);
    });
}

void prepoctiPodil_EtAEtaz_PS(TOddeleni& o)
{
    ForEachStoreyWithArea(o, [](TEtaz& e, double area) {
        if (!OnPartOfGroup(e, area)) return;
        // The group area is tested inside this branch so that a group without area ends here with
        // its share kept. As part of this condition, the test would send such a storey on to the
        // area branch, where its area could become 0.
        if (!IsBlueMark(&e, "PODIL_ET")) {
            if (area > 0) e.m_c.FPODIL_ET = ShareOfGroup(e, area);
        } else if (!IsBlueMark(&e, "ETAZ_PS")) {
            // The share is in percent and the result in hundredths, so the factor 100 cancels
            // before rounding: 3.333 × 40 = 133.32 rounds to 133, which is 1.33 ha.
            e.m_c.FETAZ_PS = RoundHalfEven(area * e.m_c.FPODIL_ET) / 100.0;
        }
        NoteForestChange();
    });
}

void UJednoEtPSKDejPodil100aPlochuEtRovnouPSK_P(TOddeleni& o)
{
    ForEachStandGroup(o, [](TPorostniSkupina& g) {
        TEtazMN* storeys = g.EtazMN();
        if (storeys->Count() != 1) return;
        if (TEtaz* e = storeys->At(0)) {
            e->m_c.FPODIL_ET = 100;
            e->m_c.FETAZ_PS = Plocha(&g);
            NoteForestChange();
        }
    });
}

void prepoctiPodil_ET_parcPl_ZakmNaPS_ET(TOddeleni& o)
{
    TStockOverBarkScope overBark;
    ForEachGroupOnParts(o, [](TEtaz& e, double area) {
        TEtazCols& c = e.m_c;
        c.FPODIL_ET = ShareOfGroup(e, area);
        // A stocking of 0 stays 0; an unknown (negative) one is left alone.
        if (c.FZAKM > 0) c.FZAKM = NonNegativeStock(area * c.FZAKM / c.FETAZ_PS);
        NoteForestChange();
        StocksPerHectareFromTotal(e);
        double total = 0;
        ForEachSpeciesOf(e, [&](TDrevina& d) { total += d.m_c.FDR_ZAS_CEL2; });
        // The cap must follow the scaling: a stocking of 8 on 0.5 ha of 2.0 ha is below 10 at
        // first but has grown to 32 by now, and without stock it is cut to 10.
        if (RoundHalfEven(total) == 0 && c.FZAKM > 10) c.FZAKM = 10;
        NoteForestChange();
    });
}

void prepoctiPodil_ET_parcPl_ZAS_CEL_NaPS_ET(TOddeleni& o)
{
    TStockOverBarkScope overBark;
    ForEachGroupOnParts(o, [](TEtaz& e, double area) {
        e.m_c.FPODIL_ET = ShareOfGroup(e, area);
        NoteForestChange();
        TotalStocksFromPerHectare(e);
    });
}

void prepoctiETAZ_PPzPSK_PdleQVT(TOddeleni& o)
{
    ForEachStandGroup(o, [](TPorostniSkupina& g) { ETAZ_PPzPSK_PdleQVT(&g); });
}

void SrovnejDR_ZAS_HAaN_ObjemHaTVDreviny(TOddeleni& o)
{
    TStockOverBarkScope overBark;
    ForEachSpecies(o, [](TDrevina& d) {
        OznacZmenu(d, [&] {
            // Each control function gets the species itself and can therefore see the values
            // stored just before, so keep the order. A negative control value is stored as 0.
            d.m_c.FDR_ZAS_HA2 = std::max(KontrolniDR_ZAS_HADleETAZ_PS(&d), 0);
            d.m_c.FN_ObjemHaTV2 = std::max(KontrolniN_ObjemHaTV(&d), 0);
            d.m_c.FDR_ZAS_CEL2 = std::max(KontrolniDR_ZAS_CEL(&d), 0);
        });
        NoteForestChange();
    });
}

void OpravBonity(TOddeleni& o)
{
    ForEachStorey(o, [](TEtaz& e) {
        if (e.m_c.FVEK <= 35) return;
        ForEachSpeciesOf(e, [](TDrevina& d) {
            const qint32 computed = BON_AVypoctena(&d);
            // Leaving here also keeps the colour mark, so a blue mark turns yellow only where the
            // number changed.
            if (d.m_c.FBON_A == computed) return;
            d.m_c.FBON_A = computed;
            NoteForestChange();
            if (IsBlueMark(&d, "BON_A")) SetBarva(&d, QStringLiteral("BON_A"), clYellow);
        });
    });
}

void OpravTVDreviny(TOddeleni& o)
{
    ForEachSpecies(o, [](TDrevina& d) { vypoctiTVDleZpZadTV(&d); });
}

void SrovnejDrevinyPodleZastoupeni(TOddeleni& o)
{
    ForEachStorey(o, [](TEtaz& e) {
        const double fellingArea = e.m_c.FTO_P;
        SrovnejDrevinyPodleZastoupeni(&e);
        if (!SameValueToDecimals(2, fellingArea, e.m_c.FTO_P))
            dx::ui::ui().message(e.CeleOznaceni() + QStringLiteral(" fakt se to mění"));
        SrovnejZalesneniPodleZastoupeni(&e);
    });
}

void SrovnejZalesneniPodleZastoupeni(TOddeleni& o)
{
    ForEachStorey(o, [](TEtaz& e) { SrovnejZalesneniPodleZastoupeni(&e); });
}

void NastavPlochyNa1Ha(TOddeleni& o)
{
    // Both calls must come before the group loop: the marks are turned first, the flags are then
    // derived from them, and the new area is spread under those flags.
    NastavBarvynaMenitVse(&o);
    NastavZdaMenitPodleBarev(&o);
    ForEachStandGroup(o, [](TPorostniSkupina& g) {
        g.m_cPlosny.FVymera = 1.0;
        g.m_cPlosny.FPlocha0 = 1.0;
        NoteForestChange();
        SetPSK_KVAL_Vypocet(&g, 1);
    });
}

void AddRecomputeOperations(TOperationTable& t)
{
    const QString family = QStringLiteral("Přepočty zásob, podílů a ploch");
    // The parameter type picks the compartment overload where a function of the same name also
    // exists for a storey.
    auto add = [&](const char* name, const char* caption, void (*f)(TOddeleni&)) {
        t.push_back({QString::fromLatin1(name), QString::fromUtf8(caption), family, {}, TOperationKind::Edit,
            false, [f](TOddeleni& o, TOperationArgs&) { f(o); }});
    };
    add("prepoctiDR_ZAS_HA", "Přepočti zásobu na ha z celkové zásoby a plochy etáže", prepoctiDR_ZAS_HA);
    add("prepoctiDR_ZAS_CEL", "Přepočti celkovou zásobu ze zásoby na ha a plochy etáže", prepoctiDR_ZAS_CEL);
    add("prepoctiPodil_EtAEtaz_PS", "Přepočti podíl etáže nebo plochu etáže podle barev",
        prepoctiPodil_EtAEtaz_PS);
    add("UJednoEtPSKDejPodil100aPlochuEtRovnouPSK_P",
        "U jednoetážové skupiny dej podíl 100 % a plochu etáže rovnou ploše skupiny",
        UJednoEtPSKDejPodil100aPlochuEtRovnouPSK_P);
    add("prepoctiPodil_ET_parcPl_ZakmNaPS_ET",
        "Etáž na části skupiny: přepočti podíl, zakmenění a zásobu na ha",
        prepoctiPodil_ET_parcPl_ZakmNaPS_ET);
    add("prepoctiPodil_ET_parcPl_ZAS_CEL_NaPS_ET", "Etáž na části skupiny: přepočti podíl a celkovou zásobu",
        prepoctiPodil_ET_parcPl_ZAS_CEL_NaPS_ET);
    add("prepoctiETAZ_PPzPSK_PdleQVT", "Přepočti redukované plochy etáží", prepoctiETAZ_PPzPSK_PdleQVT);
    add("SrovnejDR_ZAS_HAaN_ObjemHaTVDreviny", "Srovnej zásoby a objem výchovy dřevin podle způsobu zadání",
        SrovnejDR_ZAS_HAaN_ObjemHaTVDreviny);
    // Refers to the entry added last, so it must stay directly behind that call; another add in
    // between would move the flag to a different operation.
    t.back().marksOwnEdits = true;
    add("OpravBonity", "Oprav bonity dřevin v etážích starších 35 let", OpravBonity);
    add("OpravTVDreviny", "Oprav výchovu dřevin podle způsobu zadání", OpravTVDreviny);
    add("SrovnejDrevinyPodleZastoupeni", "Srovnej dřeviny a zalesnění podle zastoupení",
        SrovnejDrevinyPodleZastoupeni);
    add("SrovnejZalesneniPodleZastoupeni", "Srovnej zalesnění podle zastoupení",
        SrovnejZalesneniPodleZastoupeni);
    add("NastavPlochyNa1Ha", "Nastav plochy porostních skupin na 1 ha", NastavPlochyNa1Ha);
}
