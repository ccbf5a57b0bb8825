/*
 * Fills in and recalculates the areas and volumes of work planned on storeys and their species,
 * and registers these calculations as named operations. A compartment-wide function walks down to
 * stand groups or storeys, tests a condition there and writes the new values in place; species
 * volumes follow from the storey's area, a coefficient, a percentage or a table row. Volumes
 * computed here are rounded by Volume. Functions that depend on stock over bark create a
 * TStockOverBarkScope before their walk and keep it until they return. Functions that write
 * columns directly also call NoteForestChange.
 */
#include "forest/operations/interventions.h"

#include "forest/codes/numbers.h"
#include "forest/codes/text.h"
#include "forest/element/changeclock.h"
#include "forest/operations/optable.h"
#include "forest/operations/plainop.h"
#include "forest/operations/sidetable.h"
#include "forest/operations/walk.h"
#include "forest/records/areas.h"
#include "forest/records/colourmarks.h"
#include "forest/records/proposals.h"
#include "forest/records/regeneration.h"
#include "forest/records/stock.h"
#include "forest/records/storeyareas.h"
#include "forest/records/totals.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <algorithm>
#include <cmath>

namespace {

// A half goes to the even neighbour and a negative result becomes 0: 50.5 gives 50, -3 gives 0.
qint32 Volume(double x) { return std::max(RoundHalfEven(x), 0); }
// NaN and infinity count as no area, as does a negative difference: 2.0 - 3.0 gives 0.
double NonNegativeArea(double x) { return std::isfinite(x) && x > 0 ? x : 0.0; }

// The count is taken once before the loop, so f may change a species but must not add or remove
// one. Empty slots are skipped.
template <class F> void ForEachSpeciesOf(TEtaz& e, F&& f)
{
    TDrevinaMN* s = e.DrevinaMN();
    const int n = s->Count();
    for (int i = 0; i < n; ++i)
        if (TDrevina* d = s->At(i)) f(*d);
}

// Same contract as ForEachSpeciesOf: f must not add or remove storeys of the group.
template <class F> void ForEachStoreyOf(TPorostniSkupina& g, F&& f)
{
    TEtazMN* s = g.EtazMN();
    const int n = s->Count();
    for (int i = 0; i < n; ++i)
        if (TEtaz* e = s->At(i)) f(*e);
}

// Sets the colour marks of the named fields to clInfoBk. A storey without a VlastnostiMN
// collection is left as it is; none is created for it here.
void MarkNeutral(TEtaz& e, std::initializer_list<const char*> names)
{
    if (!e.VlastnostiMN()) return;
    for (const char* n : names) SetBarva(&e, QString::fromLatin1(n), clInfoBk);
}

// The group's percentage of its P0135 areas: Round(area × percent) / 100.
double PercentOf(double area, double percent) { return RoundHalfEven(area * percent) / 100.0; }

}  // namespace

// Only an area still equal to the full ETAZ_PS is reduced. Any other area is kept, so a second run
// does not reduce the same area again.
void PlVychEtaz(TOddeleni& o)
{
    ForEachStandGroup(o, [](TPorostniSkupina& g) {
        if (g.EtazMN()->Count() < 2) return;
        ForEachStoreyOf(g, [](TEtaz& e) {
            if (e.Texts().Get(TEtaz_FEtVedle) == QLatin1String("A")) return;
            const double ps = e.m_c.FETAZ_PS;
            // ZAKM counts in tenths and a negative value is taken as 0: ZAKM 7 on 2.0 ha gives 7 /
            // 10 × 2.0 = 1.4 ha.
            const double reduced = std::max(e.m_c.FZAKM, 0) / 10.0 * ps;
            if (SameValueToDecimals(5, e.m_c.FPRO_P, ps)) e.m_c.FPRO_P = reduced;
            if (SameValueToDecimals(5, e.m_c.FTV_P, ps)) e.m_c.FTV_P = reduced;
            NoteForestChange();
        });
    });
}

void doplnPlochyProbirek(TOddeleni& o)
{
    TStockOverBarkScope overBark;
    ForEachStandGroup(o, [](TPorostniSkupina& g) {
        const double area = Plocha(&g);
        ForEachStoreyOf(g, [&](TEtaz& e) {
            if (e.m_c.FETAZ_PS < 0.0001) e.m_c.FETAZ_PS = area;
            if (EtazN_ObjemHaTV(&e) > 0) {
                // The base is the area of the whole group, less this storey's own TO_P: 2.0 ha
                // with TO_P 0.5 leaves 1.5 ha. TV_P must be set before the species loop, which
                // multiplies by it: 50 m³/ha × 1.5 ha = 75 m³. With TV_P at 0 the old species
                // volumes are overwritten by 0.
                e.m_c.FTV_P = NonNegativeArea(area - e.m_c.FTO_P);
                ForEachSpeciesOf(
                    e, [&](TDrevina& d) { d.m_c.FDR_TV2 = Volume(d.m_c.FN_ObjemHaTV2 * e.m_c.FTV_P); });
            }
            // Independent of the thinning above: a storey with both gets the same area for both.
            if (e.m_c.FPRO_POC > 0) e.m_c.FPRO_P = NonNegativeArea(area - e.m_c.FTO_P);
            NoteForestChange();
        });
    });
}

void DopTVvsude(TOddeleni& o)
{
    ForEachStorey(o, [](TEtaz& e) {
        // The volume only selects the storey; navrhniProbirku1 sets the area and the passes.
        if (Etaz_TV(&e) > 0) navrhniProbirku1(&e);
    });
}

void PlHolinyDoZalesneni(TOddeleni& o)
{
    ForEachStorey(o, [](TEtaz& e) {
        if (e.m_c.FVEK == 0 && e.DrevinaMN()->Count() == 0)
            e.SetPropertyFloatByName(QStringLiteral("ZAL_P"), e.m_c.FETAZ_PP);
    });
}

void PlTezbyDoZalesneni(TOddeleni& o)
{
    ForEachStorey(o, [](TEtaz& e) {
        const QString kind = e.Texts().Get(TEtaz_FZAL_DRUH);
        if (kind == QLatin1String("3") || kind == QLatin1String("4"))
            e.SetPropertyFloatByName(QStringLiteral("ZAL_P"), e.m_c.FTO_P);
    });
}

void EtatDleKoefDoTezbyObnovni(TOddeleni& o, double koef)
{
    // NaN and infinity become 0 too. There is no upper limit here: the range 0 to 1 is declared
    // only with the operation's parameter, so a direct caller can pass more.
    if (!std::isfinite(koef) || koef < 0) koef = 0;
    TStockOverBarkScope overBark;
    ForEachStand(o, [&](TPorost& p) {
        if (RemoveSpaces(p.GetPropertyStringByName(QStringLiteral("ZONACE"))).toUpper()
            != QLatin1String("ZPB"))
            return;
        TPorostniSkupinaMN* groups = p.PorostniSkupinaMN();
        const int ng = groups->Count();
        for (int i = 0; i < ng; ++i) {
            TPorostniSkupina* g = groups->At(i);
            if (!g) continue;
            ForEachStoreyOf(*g, [&](TEtaz& e) {
                // The cancellations come before the stock test, so a storey without stock loses
                // its interventions and gets no new one. They must also precede the writes below,
                // which would otherwise be cancelled again.
                ZrusProrezavku(&e);
                ZrusProbirku(&e);
                ZrusTezbu(&e);
                ZrusZalesneni(&e);
                if (Etaz_ZAS_CELK(&e) <= 0) return;
                // Age 80 itself still falls to the thinning branch; 81 is the first age with a
                // final felling.
                if (e.m_c.FVEK > 80) {
                    e.Texts().Set(TEtaz_FTO_NAL, QStringLiteral("0"));
                    e.m_c.FTO_P = e.m_c.FETAZ_PS;
                    e.Texts().Set(TEtaz_FTO_DUVOD, QStringLiteral("0"));
                    e.Texts().Set(TEtaz_FTO_ZPUSOB, QStringLiteral("6"));
                    MarkNeutral(e, {"TO_P_TAX", "TO_ZPUSOB", "TO_NAL"});
                    // The operation is registered as marking its own edits, so storey and species
                    // have to be flagged here.
                    e.SetBylEditovan(true);
                    ForEachSpeciesOf(e, [&](TDrevina& d) {
                        d.SetBylEditovan(true);
                        // With koef 0.3 and a stock of 500 m³ this gives 150 m³.
                        d.m_c.FDR_TO2 = Volume(koef * d.m_c.FDR_ZAS_CEL2);
                    });
                } else {
                    e.Texts().Set(TEtaz_FTV_NAL, QStringLiteral("0"));
                    e.m_c.FTV_P = e.m_c.FETAZ_PS;
                    e.m_c.FTV_POC = 1;
                    MarkNeutral(e, {"TV_P_TAX", "TV_POC"});
                    e.SetBylEditovan(true);
                    ForEachSpeciesOf(e, [&](TDrevina& d) {
                        d.SetBylEditovan(true);
                        d.m_c.FDR_TV2 = Volume(koef * d.m_c.FDR_ZAS_CEL2);
                        // Volume serves here only to round the percentage to a whole number: koef
                        // 0.3 gives 30.
                        d.m_c.FN_ProcentoTV = Volume(koef * 100);
                        d.m_c.FN_ObjemHaTV2 = Volume(koef * d.m_c.FDR_ZAS_HA2);
                    });
                }
                NoteForestChange();
            });
        }
    });
}

void DoplnTVzTabulky(TOddeleni& o, dx::tables::TTable* table)
{
    if (!table) return;
    const QStringList rowFields = {QStringLiteral("ODD"), QStringLiteral("DIL"), QStringLiteral("PSK"),
        QStringLiteral("ETAZ"), QStringLiteral("DR_ZKR")};
    ForEachStorey(o, [&](TEtaz& e) {
        if (ODVOZ_TEZ(&e) != QLatin1String("I")) return;
        TPorostniSkupina* g = e.OwnerPorostniSkupina();
        TPorost* p = g ? g->OwnerPorost() : nullptr;
        TDilec* dil = p ? p->OwnerDilec() : nullptr;
        // A break anywhere in the chain of owners ends here, so g can be used without a test
        // below.
        if (!dil) return;
        const QString dilText = dil->DIL();
        ForEachSpeciesOf(e, [&](TDrevina& d) {
            const TSideKey key = {{rowFields[0], QString::number(o.ODD())}, {rowFields[1], dilText},
                {rowFields[2], g->PSK()}, {rowFields[3], e.ETAZ()}, {rowFields[4], d.DR_ZKR()}};
            auto same = [&](const QString& field, const QString& value) {
                return RemoveSpaces(SideRowText(*table, field)) == RemoveSpaces(value);
            };
            // The nearest search may stop on a row with another key, so each key field is compared
            // again. The search stands first because the comparisons read the row it has reached.
            const bool found = GoToNearestRow(*table, key)
                && SideRowHoldsNumber(*table, rowFields[0], o.ODD())
                && SideRowText(*table, rowFields[1]) == dilText && same(rowFields[2], g->PSK())
                && same(rowFields[3], e.ETAZ()) && same(rowFields[4], d.DR_ZKR());
            if (!found) {
                // The row quoted is the one the search stopped at, not one belonging to the
                // species.
                dx::ui::ui().message(QStringLiteral("nenašel jsem drevinu ") + d.CeleOznaceni()
                    + QuotedSideRow(*table, rowFields));
                // Leaves only this species, with its old values; the walk goes on to the next one.
                return;
            }
            d.m_c.FN_ProcentoTV = SideRowInt(*table, QStringLiteral("N_ProcentoTV"));
            d.SetPropertyLongIntByName(
                QStringLiteral("N_ObjemHaTV"), SideRowInt(*table, QStringLiteral("N_ObjemHaTV")));
            d.SetPropertyLongIntByName(QStringLiteral("DR_TV"), SideRowInt(*table, QStringLiteral("DR_TV")));
            NoteForestChange();
        });
    });
}

void VlozPlochyZasahu_P0135(TPorostniSkupina& g)
{
    TPorostniSkupinaCols& c = g.m_c;
    // The default is written back to the record, not just used for this calculation.
    if (c.FProc_P0135 < 0.001) c.FProc_P0135 = 100;
    const double proc = c.FProc_P0135;
    if (c.FTO_P_P0135 > 0.001) SetSkup_TO_P(&g, PercentOf(c.FTO_P_P0135, proc));
    // The total is compared with the record's full area, before the percentage is applied. An
    // equal total is left alone even when Proc_P0135 is below 100.
    if (c.FTV_P_P0135 > 0.001 && !SameValueToDecimals(3, Skup_TV_P(&g), c.FTV_P_P0135))
        SetSkup_TV_P(&g, PercentOf(c.FTV_P_P0135, proc));
    if (c.FPRO_P_P0135 > 0.001 && !SameValueToDecimals(3, Skup_PRO_P(&g), c.FPRO_P_P0135))
        SetSkup_PRO_P(&g, PercentOf(c.FPRO_P_P0135, proc));
    // Compared after TV and PRO may have been set above, so the total read here already includes
    // their effect.
    if (c.FTV_PRO_P_P0135 > 0.001 && !SameValueToDecimals(3, Skup_TV_PRO_P(&g), c.FTV_PRO_P_P0135))
        SetSkup_TV_PRO_P(&g, PercentOf(c.FTV_PRO_P_P0135, proc));
    if (c.FPomRek_DomVyst_P0135 > 0.001) SetSkup_PomRek_DomVyst(&g, PercentOf(c.FPomRek_DomVyst_P0135, proc));
    NoteForestChange();
}

void vlozKubikyTO_P0135(TPorostniSkupina& g)
{
    TStockOverBarkScope overBark;
    if (g.m_c.FProcTO_P0135 < 0.001) g.m_c.FProcTO_P0135 = 100;
    const double proc = g.m_c.FProcTO_P0135;
    ForEachStoreyOf(g, [&](TEtaz& e) {
        // Scales the stored volume in place, so a second run scales the result again: 101 at 50 %
        // gives 50, then 25.
        ForEachSpeciesOf(e, [&](TDrevina& d) { d.m_c.FDR_TO2 = Volume(d.m_c.FDR_TO2 * proc / 100.0); });
    });
    NoteForestChange();
}

void VlozPlochyZasahu_P0135(TOddeleni& o)
{
    ForEachStandGroup(o, [](TPorostniSkupina& g) {
        VlozPlochyZasahu_P0135(g);
        vlozKubikyTO_P0135(g);
    });
}

void AddInterventionOperations(TOperationTable& t)
{
    const QString family = QStringLiteral("Plochy a objemy zásahů");
    auto plain = [&](const char* name, const char* caption, void (*f)(TOddeleni&)) {
        t.push_back(PlainEditOperation(name, caption, family, f));
    };
    plain("PlVychEtaz", "Plochy výchovy vícečetných etáží dle zakmenění", PlVychEtaz);
    plain("doplnPlochyProbirek", "Doplň plochy probírek", doplnPlochyProbirek);
    plain("DopTVvsude", "Doplň probírky všude", DopTVvsude);
    plain("PlHolinyDoZalesneni", "Plochy holin do zalesnění", PlHolinyDoZalesneni);
    plain("PlTezbyDoZalesneni", "Plochy těžby do zalesnění", PlTezbyDoZalesneni);
    // The `true` is the marksOwnEdits flag, which must agree with the SetBylEditovan calls in the
    // function. The 0 in a.Double(0) is the position in the parameter list.
    t.push_back({QStringLiteral("EtatDleKoefDoTezbyObnovni"),
        QStringLiteral("Etát dle koeficientu do obnovní těžby"), family,
        // A share of the stock: from nothing to all of it.
        {{QStringLiteral("koef"), TParamKind::Double, QStringLiteral("Podíl zásoby k vytěžení"), QString(),
            TParamRange {0, 1}}},
        TOperationKind::Edit, true,
        [](TOddeleni& o, TOperationArgs& a) { EtatDleKoefDoTezbyObnovni(o, a.Double(0)); }});
    t.push_back({QStringLiteral("DoplnTVzTabulky"), QStringLiteral("Doplň probírky z tabulky"), family,
        {{QStringLiteral("tabulka"), TParamKind::Table,
            QStringLiteral("Tabulka probírek (ODD, DIL, PSK, ETAZ, DR_ZKR)"), QString()}},
        TOperationKind::Edit, false,
        [](TOddeleni& o, TOperationArgs& a) { DoplnTVzTabulky(o, a.Table(0)); }});
    // The function pointer type of plain selects the overload for a compartment, not the one for a
    // single group.
    plain("VlozPlochyZasahu_P0135", "Vlož plochy a objemy zásahů z P0135", VlozPlochyZasahu_P0135);
}
