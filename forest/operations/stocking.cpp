/*
 * Walks the storeys, species or stand groups of a compartment and writes computed stocks, stocking
 * and increments into their fields. Stocks that start from a table value share one formula,
 * StocksFromTable, whereas fellings are taken off the stored total and the value per hectare
 * follows from the remainder. Direct writes are followed by NoteForestChange, because totals are
 * kept with the change clock's reading and would otherwise be read stale. AddStockOperations
 * enters the functions in the operation table, where they are found by name.
 */
#include "forest/operations/stocking.h"

#include "forest/codes/derivations.h"
#include "forest/codes/numbers.h"
#include "forest/codes/sqltable.h"
#include "forest/codes/text.h"
#include "forest/element/changeclock.h"
#include "forest/mensuration/stemvolume.h"
#include "forest/operations/optable.h"
#include "forest/operations/plainop.h"
#include "forest/operations/walk.h"
#include "forest/records/areas.h"
#include "forest/records/colourmarks.h"
#include "forest/records/fellings.h"
#include "forest/records/siteindex.h"
#include "forest/records/stock.h"
#include "forest/records/totals.h"
#include "platform/tables/tables.h"

#include <algorithm>
#include <cmath>

namespace {

// A stock in whole m³: rounded half to even, never negative (NaN gives 0).
qint32 Stock(double x) { return std::max(RoundHalfEven(x), 0); }

// The stock per hectare and in total of a species from its table stock,
// share and the storey's stocking, over an area.
void StocksFromTable(TDrevina& d, qint32 zakm, double area)
{
    // ZAST is a percentage and ZAKM counts tenths: a table stock of 400 with share 50 and stocking
    // 9 gives 400 × 0.5 × 0.9 = 180.
    const double perHa = double(d.m_c.FZAS_TAB_HA2) * d.m_c.FZAST / 100.0 * zakm / 10.0;
    d.m_c.FDR_ZAS_HA2 = Stock(perHa);
    // Taken from the unrounded value, not from the field just stored. A table stock of 333 with
    // share 50 and stocking 7 is 116.55 per hectare, stored as 117, but 2 ha hold 233.1 and so
    // 233, not 234. A negative area counts as 0.
    d.m_c.FDR_ZAS_CEL2 = Stock(perHa * std::max(area, 0.0));
    NoteForestChange();
}

// The count is read once before the loop, so f may change a species but must not add or remove
// one. Empty places are skipped.
template <class F> void ForEachSpeciesOf(TEtaz& e, F&& f)
{
    TDrevinaMN* s = e.DrevinaMN();
    const int n = s->Count();
    for (int i = 0; i < n; ++i)
        if (TDrevina* d = s->At(i)) f(*d);
}

}  // namespace

void ZasobyZeZastAZakm(TOddeleni& o)
{
    // Works by its lifetime: it has to be a named variable that stands before the walk, since a
    // temporary would end before the first storey.
    TStockOverBarkScope overBark;
    ForEachStorey(o, [](TEtaz& e) {
        if (e.m_c.FM_Z_ZASOBY != 4) return;
        const double area = Plocha(e.OwnerPorostniSkupina());
        ForEachSpeciesOf(e, [&](TDrevina& d) {
            // The blue mark protects only the table stock; the stocks derived from it are
            // recomputed either way. A negative result of the table computation is stored as 0.
            if (!IsBlueMark(&d, "ZAS_TAB_HA")) d.m_c.FZAS_TAB_HA2 = std::max(VypoctenaTabulkovaZasoba(&d), 0);
            StocksFromTable(d, e.m_c.FZAKM, area);
        });
    });
}

void DoplnVymlDub(TOddeleni& o)
{
    TStockOverBarkScope overBark;
    ForEachStorey(o, [](TEtaz& e) {
        if (e.Texts().Get(TEtaz_FHOSP_TV).trimmed() != QLatin1String("N")) return;
        ForEachSpeciesOf(e, [&](TDrevina& d) {
            const QString code = RemoveSpaces(d.DR_ZKR());
            if (code != QLatin1String("DB") && code != QLatin1String("DBZ")) return;
            d.m_c.FZAS_TAB_HA2 = InterpolateVymlDubTable(e.m_c.FVEK, d.m_c.FVYSKA);
            StocksFromTable(d, e.m_c.FZAKM, e.m_c.FETAZ_PS);
        });
    });
}

void OdectiTezby(TOddeleni& o)
{
    TStockOverBarkScope overBark;
    ForEachStorey(o, [](TEtaz& e) {
        if (Etaz_TO(&e) <= 0) return;
        const double area = e.m_c.FETAZ_PS;
        ForEachSpeciesOf(e, [&](TDrevina& d) {
            // A negative felling counts as 0 and cannot raise the stock. The total goes first
            // because the value per hectare is derived from what remains: 500 less 150 leaves 350,
            // which over 2 ha is 175.
            d.m_c.FDR_ZAS_CEL2 = std::max(d.m_c.FDR_ZAS_CEL2 - std::max(d.m_c.FDR_TO2, 0), 0);
            d.m_c.FDR_ZAS_HA2 = area > 0.001 ? Stock(d.m_c.FDR_ZAS_CEL2 / area) : 0;
            NoteForestChange();
        });
        // Comes after the species loop so that the stocking is computed from the species as
        // already reduced.
        e.m_c.FZAKM = std::max(PocitaneZakmeneniInt(&e), 0);
        NoteForestChange();
    });
}

void DoplnPocitaneZakmeneniIntVsude(TOddeleni& o)
{
    TStockOverBarkScope overBark;
    ForEachStorey(o, [](TEtaz& e) {
        e.m_c.FZAKM = std::max(PocitaneZakmeneniInt(&e), 0);
        NoteForestChange();
    });
}

void DoplnNoveTabulky(TOddeleni& o)
{
    ForEachSpecies(o, [](TDrevina& d) { VypoctiZasobyPonovu(&d); });
}

void DoplnCBPdoFDR_CBP(TOddeleni& o)
{
    ForEachSpecies(o, [](TDrevina& d) {
        d.m_c.FDR_CBP = DR_CBP(&d);
        NoteForestChange();
    });
}

void VypZasobaDleTVL(TOddeleni& o, dx::tables::TTable* VTB_ZasTVL)
{
    if (!VTB_ZasTVL) return;
    ForEachStandGroup(o, [&](TPorostniSkupina& g) {
        if (g.EtazMN()->Count() == 0) return;
        const qint32 stock = ZasobaTypuLesa(
            TMujTFDQueryTTable(VTB_ZasTVL), g.GetPropertyStringByName(QStringLiteral("TVL")));
        // A forest type the table lacks leaves the value as it was rather
        // than storing the lookup's failure mark.
        if (stock < 0) return;
        // A stock of 0 passes the check above as a found value. With the SM factor a table stock
        // of 300 is stored as 330.
        g.m_c.FPRIB_VZD = ConvertToOverBark(stock, QStringLiteral("SM"));
        NoteForestChange();
    });
}

void AddStockOperations(TOperationTable& t)
{
    const QString family = QStringLiteral("Zásoby a zakmenění");
    // Serves the operations that take nothing but the compartment; VypZasobaDleTVL also needs a
    // table and is therefore entered separately.
    auto plain = [&](const char* name, const char* caption, void (*f)(TOddeleni&)) {
        t.push_back(PlainEditOperation(name, caption, family, f));
    };
    plain("ZasobyZeZastAZakm", "Zásoby ze zastoupení a zakmenění", ZasobyZeZastAZakm);
    plain("DoplnVymlDub", "Doplň zásoby výmladkového dubu", DoplnVymlDub);
    plain("OdectiTezby", "Odečti těžby od zásob", OdectiTezby);
    plain("DoplnPocitaneZakmeneniIntVsude", "Doplň počítané zakmenění všude", DoplnPocitaneZakmeneniIntVsude);
    plain("DoplnNoveTabulky", "Přepočti zásoby podle nových tabulek", DoplnNoveTabulky);
    plain("DoplnCBPdoFDR_CBP", "Ulož běžný přírůst (DR_CBP)", DoplnCBPdoFDR_CBP);
    // The call fetches its table by position, so the index given to Table must follow the order of
    // this parameter list.
    t.push_back({QStringLiteral("VypZasobaDleTVL"), QStringLiteral("Zásoba dle typu lesa (PRIB_VZD)"), family,
        {{QStringLiteral("VTB_ZasTVL"), TParamKind::Table, QStringLiteral("Tabulka zásob podle TVL"),
            QString()}},
        TOperationKind::Edit, false,
        [](TOddeleni& o, TOperationArgs& a) { VypZasobaDleTVL(o, a.Table(0)); }});
}
