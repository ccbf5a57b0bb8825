/*
 * Cancels planned interventions and clears leftover fields by walking a compartment's storeys,
 * stands, stand groups or species and changing them in place. The thinning-volume functions share
 * one path: ClearThinningVolumesWhere visits each storey together with its stand, lets only
 * deductive ones through, and then asks the test that the function passes in. The others apply a
 * cancel or a field reset directly inside a walk. AddCancelOperations enters them all in the
 * operation table under one family.
 */
#include "forest/operations/cancelling.h"

#include "forest/codes/text.h"
#include "forest/measures/standops.h"
#include "forest/operations/plainop.h"
#include "forest/operations/removal.h"
#include "forest/records/proposals.h"
#include "forest/records/regeneration.h"
#include "forest/records/totals.h"

#include <cmath>

namespace {

// f(storey, its stand) for every storey of the compartment.
template <class F> void EachStoreyOfStand(TOddeleni& o, F&& f)
{
    // The callback also gets the stand, because the special statuses are kept there. Both counts
    // are read once before their loops, so the callback must not add or remove groups or storeys.
    ForEachStand(o, [&](TPorost& p) {
        TPorostniSkupinaMN* gs = p.PorostniSkupinaMN();
        for (int i = 0, ng = gs->Count(); i < ng; ++i) {
            TPorostniSkupina* g = gs->At(i);
            if (!g) continue;
            TEtazMN* es = g->EtazMN();
            for (int j = 0, ne = es->Count(); j < ne; ++j)
                if (TEtaz* e = es->At(j)) f(*e, p);
        }
    });
}

bool Deductive(TEtaz& e) { return ODVOZ_TEZ(&e) == QLatin1String("D"); }

// Neither "55" nor "56" occurs in the stand's joined special statuses.
bool OutsideBirdAndHabitatAreas(TPorost& p)
{
    // Either number alone is enough to exclude the stand; a stand with an empty status text counts
    // as outside.
    const QString statuses = p.ZvlStMn()->ZvlStVcetnePrekryvu();
    return !statuses.contains(QLatin1String("55")) && !statuses.contains(QLatin1String("56"));
}

// Thinning volumes cleared in deductive storeys that pass the test.
template <class Pred> void ClearThinningVolumesWhere(TOddeleni& o, Pred&& pass)
{
    EachStoreyOfStand(o, [&](TEtaz& e, TPorost& p) {
        // The deductive check comes first, so the passed test, which may compute a felling
        // percentage, runs only for storeys that could be cleared at all.
        if (Deductive(e) && pass(e, p)) SmazKubikyVProbirce(&e);
    });
}

}  // namespace

void SmazVsechnyZasahy(TOddeleni& o)
{
    ForEachStorey(o, [](TEtaz& e) {
        ZrusProrezavku(&e);
        ZrusProbirku(&e);
        ZrusTezbu(&e);
        ZrusZalesneni(&e);
    });
}

void ZrusZalesneniATezby(TOddeleni& o)
{
    ForEachStorey(o, [](TEtaz& e) {
        ZrusTezbu(&e);
        ZrusZalesneni(&e);
    });
}

void SmazTezbyObnovniKomplet(TOddeleni& o)
{
    // Cancels the felling itself, whereas SmazKubikyVTezbeObnovni goes only for its volumes.
    ForEachStorey(o, [](TEtaz& e) { ZrusTezbu(&e); });
}

void SmazKubikyVTezbeObnovni(TOddeleni& o)
{
    ForEachStorey(o, [](TEtaz& e) { SmazKubikyVTezbe(&e); });
}

void SmazKubikyVProbirkachVcetnePtObl(TOddeleni& o)
{
    // The test lets everything through, so the deductive check alone decides.
    ClearThinningVolumesWhere(o, [](TEtaz&, TPorost&) { return true; });
}

void SmazKubikyVProbirkachMimoPtObl(TOddeleni& o)
{
    ClearThinningVolumesWhere(o, [](TEtaz&, TPorost& p) { return OutsideBirdAndHabitatAreas(p); });
}

void SmazKubikyVProbirkachMimoZvlST7azaroven56(TOddeleni& o)
{
    ClearThinningVolumesWhere(o, [](TEtaz&, TPorost& p) {
        TZvlStMN* s = p.ZvlStMn();
        // Only both statuses together protect a stand: one with just "7" or just "56" still has
        // its volumes cleared.
        return !(s->ObsahujeZvlSt(QStringLiteral("7")) && s->ObsahujeZvlSt(QStringLiteral("56")));
    });
}

void SmazKubProbKdyzProcTO(TOddeleni& o)
{
    // A percentage of exactly 0 keeps the volumes.
    ClearThinningVolumesWhere(
        o, [](TEtaz& e, TPorost& p) { return OutsideBirdAndHabitatAreas(p) && PROC_HS(&e) > 0; });
}

void SmazKubikyVProbirkachNad40(TOddeleni& o)
{
    // Strictly above: a storey aged 40 keeps its volumes, one aged 41 loses them.
    ClearThinningVolumesWhere(
        o, [](TEtaz& e, TPorost& p) { return OutsideBirdAndHabitatAreas(p) && e.m_c.FVEK > 40; });
}

void SmazTezbyDedukNad80(TOddeleni& o)
{
    ForEachStorey(o, [](TEtaz& e) {
        // Unlike the limit of 40 above, this one is inclusive: age 80 is cancelled, 79 is left
        // alone.
        if (e.m_c.FVEK < 80 || !Deductive(e)) return;
        // Blanks are dropped first, so " 5" counts as "5" and a reason of blanks only counts as
        // empty. Another reason, such as "3", leaves the storey untouched.
        const QString reason = RemoveSpaces(e.Texts().Get(TEtaz_FTO_DUVOD));
        if (!reason.isEmpty() && reason != QLatin1String("0") && reason != QLatin1String("5")
            && reason != QLatin1String("6"))
            return;
        const double toP = e.m_c.FTO_P;
        // A NaN area compares false with 0.005, so without its own test the afforestation would
        // stay. The area is read before ZrusTezbu runs, so the decision rests on the value from
        // before the cancel.
        if (std::isnan(toP) || toP > 0.005) ZrusZalesneni(&e);
        ZrusTezbu(&e);
    });
}

void Smaz0TO_NALi(TOddeleni& o)
{
    ForEachStorey(o, [](TEtaz& e) {
        if (RemoveSpaces(e.Texts().Get(TEtaz_FTO_NAL)) == QLatin1String("0"))
            e.Texts().Set(TEtaz_FTO_NAL, QString());
    });
}

void SmazTO_NALiTV_NALKdeNeniPlocha(TOddeleni& o)
{
    ForEachStorey(o, [](TEtaz& e) {
        // Both must be missing: a storey with a volume but no area keeps its texts. A NaN area
        // fails the comparison and keeps them too.
        if (e.m_c.FTO_P < 0.001 && Etaz_TO(&e) == 0) {
            e.Texts().Set(TEtaz_FTO_NAL, QString());
            e.Texts().Set(TEtaz_FTO_DUVOD, QString());
        }
        // Not an else branch: one storey can lose its felling and its thinning texts in the same
        // pass.
        if (e.m_c.FTV_P < 0.001 && Etaz_TV(&e) == 0) e.Texts().Set(TEtaz_FTV_NAL, QString());
    });
}

void SmazPrazdneTV(TOddeleni& o)
{
    ForEachStorey(o, [](TEtaz& e) {
        // Run this before SmazTO_NALiTV_NALKdeNeniPlocha if both are wanted. That one empties
        // TV_NAL for the same storeys, after which the test for "1" fails here and TV_POC stays 1.
        // Blanks are not removed, so " 1" does not match.
        if (e.Texts().Get(TEtaz_FTV_NAL) == QLatin1String("1") && e.m_c.FTV_POC == 1 && e.m_c.FTV_P < 0.001
            && Etaz_TV(&e) == 0) {
            e.Texts().Set(TEtaz_FTV_NAL, QString());
            e.m_c.FTV_POC = 0;
        }
    });
}

void SmazID_TOaID_TV(TOddeleni& o)
{
    ForEachSpecies(o, [](TDrevina& d) {
        // Only the two ids are reset, whatever the species holds otherwise.
        d.m_c.FId_TV = 0;
        d.m_c.FId_TO = 0;
    });
}

void SmazMZD(TOddeleni& o)
{
    ForEachStorey(o, [](TEtaz& e) {
        if (!MusiBytMZD(&e)) SetMZDs(&e, QString());
    });
}

void Nuluj_P0135(TOddeleni& o)
{
    ForEachStandGroup(o, [](TPorostniSkupina& g) {
        // A reference, so the zeros land in the group itself and not in a copy.
        TPorostniSkupinaCols& c = g.m_c;
        c.FTO_P_P0135 = 0;
        c.FTV_P_P0135 = 0;
        c.FPRO_P_P0135 = 0;
        c.FTV_PRO_P_P0135 = 0;
        c.FPomRek_DomVyst_P0135 = 0;
    });
}

void smazCisloTel(TOddeleni& o)
{
    // Calls TPorost's own method of the same name; this function adds only the walk over the
    // stands.
    ForEachStand(o, [](TPorost& p) { p.smazCisloTel(); });
}

void SmazNulyVNasOchrPrir(TOddeleni& o)
{
    ForEachStand(o, [](TPorost& p) { p.SmazNulyVNasOchrPrir(); });
}

void VynulujOchrprir(TOddeleni& o)
{
    ForEachStand(o, [](TPorost& p) { p.VynulujOchrprir(); });
}

void SmazZruseneStatutyOchPrir(TOddeleni& o)
{
    ForEachStand(o, [](TPorost& p) {
        TZvlStMN* set = p.ZvlStMn();
        // Last first, as the list is ordered.
        for (int i = set->Count() - 1; i >= 0; --i) {
            // Taking a record out moves the later ones down by one. Going backwards, those have
            // already been checked: with records 1 and 2 of 0 to 2 cancelled, 2 goes first and 1
            // keeps its index. An empty set starts at -1 and skips the loop.
            TZvlSt* s = set->At(i);
            if (s && JeZrusenyStatutOchPrir(s->Texts().Get(TZvlSt_FZVL_STATUT), false)) OdeberZaznam(s);
        }
    });
}

void AddCancelOperations(TOperationTable& t)
{
    const QString family = QString::fromUtf8("Rušení zásahů a mazání polí");
    // The name is the key by which FindOperation looks an entry up, so it must stay stable; the
    // caption is the Czech text beside it.
    auto add = [&](const char* name, const char* caption, void (*f)(TOddeleni&)) {
        AddPlainOperation(t, family, name, caption, f);
    };
    add("SmazVsechnyZasahy", "Smaž všechny zásahy", SmazVsechnyZasahy);
    add("ZrusZalesneniATezby", "Zruš těžby a zalesnění", ZrusZalesneniATezby);
    add("SmazTezbyObnovniKomplet", "Zruš obnovní těžby", SmazTezbyObnovniKomplet);
    add("SmazKubikyVTezbeObnovni", "Smaž kubíky v obnovní těžbě", SmazKubikyVTezbeObnovni);
    add("SmazKubikyVProbirkachVcetnePtObl", "Smaž kubíky v probírkách deduktivních etáží",
        SmazKubikyVProbirkachVcetnePtObl);
    add("SmazKubikyVProbirkachMimoPtObl", "Smaž kubíky v probírkách mimo ptačí oblasti a EVL",
        SmazKubikyVProbirkachMimoPtObl);
    add("SmazKubikyVProbirkachMimoZvlST7azaroven56",
        "Smaž kubíky v probírkách mimo zvl. statut 7 zároveň s 56",
        SmazKubikyVProbirkachMimoZvlST7azaroven56);
    add("SmazKubProbKdyzProcTO", "Smaž kubíky v probírkách, kde je procento obnovní těžby",
        SmazKubProbKdyzProcTO);
    add("SmazKubikyVProbirkachNad40", "Smaž kubíky v probírkách nad 40 let", SmazKubikyVProbirkachNad40);
    add("SmazTezbyDedukNad80", "Zruš deduktivní obnovní těžby nad 80 let", SmazTezbyDedukNad80);
    add("Smaz0TO_NALi", "Smaž naléhavost těžby 0", Smaz0TO_NALi);
    add("SmazTO_NALiTV_NALKdeNeniPlocha", "Smaž naléhavosti zásahů bez plochy a objemu",
        SmazTO_NALiTV_NALKdeNeniPlocha);
    add("SmazPrazdneTV", "Smaž prázdné probírky", SmazPrazdneTV);
    // Must stay the last entry added before the kind is changed below: t.back() means the newest
    // entry, so an operation inserted in between would become the Filter instead.
    add("SmazID_TOaID_TV", "Smaž identifikátory zásahů dřevin", SmazID_TOaID_TV);
    // Detached identities are for a copy or an export of the compartment:
    // written back into the same 1998 set, the writer would add a second
    // proposal row beside the one still stored. Saved only when asked.
    t.back().kind = TOperationKind::Filter;
    add("SmazMZD", "Smaž MZD, kde není povinné", SmazMZD);
    add("Nuluj_P0135", "Vynuluj plochy zásahů P0135", Nuluj_P0135);
    add("smazCisloTel", "Smaž násobné vlastníky", smazCisloTel);
    add("SmazNulyVNasOchrPrir", "Smaž nuly v násobné ochraně přírody", SmazNulyVNasOchrPrir);
    add("VynulujOchrprir", "Vynuluj ochranu přírody", VynulujOchrprir);
    add("SmazZruseneStatutyOchPrir", "Smaž zrušené statuty ochrany přírody", SmazZruseneStatutyOchPrir);
}
