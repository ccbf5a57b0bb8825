/*
 * Deletes records from a compartment, mostly by passing a condition to OdeberKdyz for one list at
 * a time. Where emptied parents are to go too, the children are removed first and the parents
 * tested afterwards. AddRemovalOperations registers the operations under their function names.
 */
#include "forest/operations/removal.h"

#include "forest/codes/text.h"
#include "forest/operations/plainop.h"
#include "forest/records/totals.h"

#include <cmath>

namespace {

// The sub-compartments of the compartment, by index (a sub-compartment
// taken out does not come back into the walk).
template <class F> void EachDilec(TOddeleni& o, F&& f)
{
    TDilecMN* ds = o.DilecMN();
    for (int i = 0; i < ds->Count(); ++i)
        if (TDilec* d = ds->At(i)) f(*d);
}

int AreaRecordCount(TPorost& p)
{
    return p.PorostniSkupinaMN()->Count() + p.BezlesiMN()->Count() + p.JinyPozemekMN()->Count()
        + p.OstatniMN()->Count();
}

// The non-forest, other-land and other-area records of every stand for
// which remove holds, in that order.
template <class Pred> void RemoveLand(TOddeleni& o, Pred&& remove)
{
    // The condition is passed to three lists in turn and not forwarded, since it has to stay
    // usable for the next list and the next stand. It must accept the record types of all three
    // lists.
    ForEachStand(o, [&](TPorost& p) {
        OdeberKdyz(p.BezlesiMN(), remove);
        OdeberKdyz(p.JinyPozemekMN(), remove);
        OdeberKdyz(p.OstatniMN(), remove);
    });
}

// The limit itself is kept: 0.00001 stays and 0.000009 goes, as does a negative area. Written as v
// < 0.00001, the test would treat NaN as a record with area.
bool WithoutArea(TLesniPlosnyPrvek& r)
{
    const double v = r.m_cPlosny.FVymera;
    return !(v >= 0.00001);  // no number counts as below the limit
}

}  // namespace

void smazPrazdnePorostyaDilce(TOddeleni& o)
{
    // Stands go first: a sub-compartment that loses its last stand here has a count of 0 by the
    // next statement and is removed in the same run.
    EachDilec(
        o, [](TDilec& d) { OdeberKdyz(d.PorostMN(), [](TPorost& p) { return AreaRecordCount(p) == 0; }); });
    OdeberKdyz(o.DilecMN(), [](TDilec& d) { return d.PorostMN()->Count() == 0; });
}

void smazDilceaPorostzKdeJsouJenOstatni(TOddeleni& o)
{
    TDilecMN* ds = o.DilecMN();
    int i = 0;
    while (i < ds->Count()) {
        TDilec* d = ds->At(i);
        if (!d) {
            ++i;
            continue;
        }
        // A stand of other areas only goes with them: its deletion takes
        // their rows along.
        OdeberKdyz(d->PorostMN(), [](TPorost& p) {
            return p.PorostniSkupinaMN()->Count() == 0 && p.BezlesiMN()->Count() == 0
                && p.JinyPozemekMN()->Count() == 0;
        });
        // After a successful removal the next sub-compartment has moved to index i, so i stays. If
        // OdeberZaznam returns false the loop steps on, as it would otherwise meet the same one
        // forever.
        if (d->PorostMN()->Count() == 0 && OdeberZaznam(d)) continue;
        ++i;
    }
}

void SmazEtazeKdeNejsouKubikyTezby(TOddeleni& o)
{
    ForEachStand(o, [](TPorost& p) {
        TPorostniSkupinaMN* gs = p.PorostniSkupinaMN();
        for (int i = 0, n = gs->Count(); i < n; ++i)
            if (TPorostniSkupina* g = gs->At(i))
                OdeberKdyz(g->EtazMN(), [](TEtaz& e) { return Etaz_TV(&e) == 0 && Etaz_TO(&e) == 0; });
        // Also takes groups that had no storeys to begin with, not just those emptied above.
        OdeberKdyz(gs, [](TPorostniSkupina& g) { return g.EtazMN()->Count() == 0; });
    });
}

// The record's own FVymera decides alone: a group below the limit goes even when it still holds
// storeys.
void SmazPskBzlJpOstSNulovouVymerou(TOddeleni& o)
{
    ForEachStand(o, [](TPorost& p) {
        OdeberKdyz(p.PorostniSkupinaMN(), WithoutArea);
        OdeberKdyz(p.BezlesiMN(), WithoutArea);
        OdeberKdyz(p.JinyPozemekMN(), WithoutArea);
        OdeberKdyz(p.OstatniMN(), WithoutArea);
    });
}

void SmazBezlesiJPaOst(TOddeleni& o)
{
    RemoveLand(o, [](TLesniPlosnyPrvek&) { return true; });
}

void SmazSedaBezlesiJPaOst(TOddeleni& o)
{
    RemoveLand(o, [](TLesniPlosnyPrvek& r) {
        // Both conditions must hold, so a record of exactly 0.001, or one with MAJ_DRUH 0, is
        // kept.
        return r.m_cPlosny.FVymera > 0.001 && r.GetPropertyIntByName(QStringLiteral("MAJ_DRUH")) != 0;
    });
}

void smazprazdneZalesneni(TOddeleni& o)
{
    ForEachStorey(o, [](TEtaz& e) {
        OdeberKdyz(e.ZalesneniMN(), [](TZalesneni& z) {
            return RemoveSpaces(z.GetPropertyStringByName(QStringLiteral("ZAL_DR"))).isEmpty();
        });
    });
}

void SmazXXXvv(TOddeleni& o)
{
    ForEachStand(o, [](TPorost& p) {
        OdeberKdyz(p.PorostniSkupinaMN(), [](TPorostniSkupina& g) {
            const QString psk = g.PSK().toUpper();
            // Upper case was applied above, so vv and Vv match too. Spaces are dropped for VV
            // alone, while XXX has to be the whole text.
            return psk == QLatin1String("XXX") || RemoveSpaces(psk) == QLatin1String("VV");
        });
        TPorostniSkupinaMN* gs = p.PorostniSkupinaMN();
        for (int i = 0, n = gs->Count(); i < n; ++i)
            if (TPorostniSkupina* g = gs->At(i))
                OdeberKdyz(g->EtazMN(), [](TEtaz& e) {
                    const QString etaz = e.ETAZ().toUpper();
                    return etaz == QLatin1String("XXX") || etaz == QLatin1String("XX");
                });
    });
}

void AddRemovalOperations(TOperationTable& t)
{
    const QString family = QString::fromUtf8("Mazání prázdných a označených záznamů");
    auto add = [&](const char* name, const char* caption, void (*f)(TOddeleni&)) {
        AddPlainOperation(t, family, name, caption, f);
    };
    add("smazPrazdnePorostyaDilce", "Smaž prázdné porosty a dílce", smazPrazdnePorostyaDilce);
    add("smazDilceaPorostzKdeJsouJenOstatni", "Smaž porosty a dílce, kde jsou jen ostatní plochy",
        smazDilceaPorostzKdeJsouJenOstatni);
    add("SmazEtazeKdeNejsouKubikyTezby", "Smaž etáže bez kubíků těžby", SmazEtazeKdeNejsouKubikyTezby);
    add("SmazPskBzlJpOstSNulovouVymerou", "Smaž skupiny, bezlesí, jiné a ostatní s nulovou výměrou",
        SmazPskBzlJpOstSNulovouVymerou);
    add("SmazBezlesiJPaOst", "Smaž bezlesí, jiné pozemky a ostatní plochy", SmazBezlesiJPaOst);
    add("SmazSedaBezlesiJPaOst", "Smaž bezlesí, jiné a ostatní s výměrou a druhem vlastníka",
        SmazSedaBezlesiJPaOst);
    add("smazprazdneZalesneni", "Smaž zalesnění bez dřeviny", smazprazdneZalesneni);
    add("SmazXXXvv", "Smaž skupiny XXX a vv a etáže XXX a xx", SmazXXXvv);
}
