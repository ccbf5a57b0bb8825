/*
 * Bulk corrections that walk one compartment and overwrite stored felling, thinning and
 * management-set values in memory. The operations do not call one another; they share the small
 * helpers at the top and are entered in the operation table at the end. Numeric fields are written
 * straight into m_c and followed by NoteForestChange, while text fields go through Texts().Set.
 * Order matters between some runs: the two operations that look up a management-set row use the HS
 * stored at that moment, so UpravHSdleZatwin has to run before them if they are to see the new
 * set.
 */
#include "forest/operations/fellingrepairs.h"

#include "forest/codes/numbers.h"
#include "forest/codes/text.h"
#include "forest/element/changeclock.h"
#include "forest/measures/mgmtset.h"
#include "forest/operations/plainop.h"
#include "forest/operations/walk.h"
#include "forest/records/colourmarks.h"
#include "forest/records/proposals.h"
#include "forest/records/storeyareas.h"
#include "forest/records/totals.h"
#include "forest/rules/codeitems.h"
#include "forest/rules/mgmtsetrules.h"
#include "platform/ui/userinteraction.h"

#include <algorithm>
#include <cmath>

namespace {

// A volume as the repairs may store it: never negative.
qint32 Volume(double x) { return std::max(RoundHalfEven(x), 0); }

// An area as the volume rules use it: no number or below 0 counts as 0.
double Area(double x) { return std::isfinite(x) && x > 0 ? x : 0; }

// The species of a storey, by index.
template <class F> void EachSpecies(TEtaz& e, F&& f)
{
    TDrevinaMN* s = e.DrevinaMN();
    const int n = s->Count();
    // The count is read once before the loop, so f must not add or remove species. Empty slots are
    // skipped.
    for (int i = 0; i < n; ++i)
        if (TDrevina* d = s->At(i)) f(*d);
}

// The storey's row of the unit's management-set list, made the list's
// current row; none when the storey reaches no list or it has no such row.
TCisHs* ManagementSetRow(TEtaz& e)
{
    TCiselKavra* k = KavraOf(&e);
    if (!k) return nullptr;
    TCisHsMN* rows = k->cisHsMN();
    // The set is matched by the HS text. A missing row stays null through dynamic_cast, and
    // callers turn that into zeros.
    auto* row = dynamic_cast<TCisHs*>(
        rows->PrvekPodleHodnotyProperty(QStringLiteral("CISLO_HS"), e.Texts().Get(TEtaz_FHS)));
    // Only a hit moves the list's current row; after a miss the previous one stays current.
    if (row) rows->SetAktualniPrvek(row);
    return row;
}

// The thinning or cleaning area: snapped to the storey area when it falls
// just short of it; an area beyond the storey area is left alone.
void SnapShortArea(double& area, double storeyArea)
{
    // Written as a negated comparison so that an area that is no number is also left alone. With a
    // storey of 2.0 ha, 1.995 is short by 0.005 and becomes 2.0, 1.985 is short by 0.015 and
    // stays, and 2.005 gives a negative difference and stays.
    if (!(area > 0.001)) return;
    const double shortBy = storeyArea - area;
    if (shortBy > 0.001 && shortBy < 0.011) area = storeyArea;
}

}  // namespace

void OpravTezbyCele(TOddeleni& o)
{
    ForEachStorey(o, [](TEtaz& e) {
        TEtazCols& c = e.m_c;
        SnapShortArea(c.FTV_P, c.FETAZ_PS);
        SnapShortArea(c.FPRO_P, c.FETAZ_PS);
        NoteForestChange();
        const double zal = PlochaZalesneni(&e);
        // Decided before the felling area is snapped. With a storey of 2.0, a felling of 1.975 and
        // an afforestation of 1.97 differ by 0.005 and belong together; compared after the snap
        // they would differ by 0.03 and the link would be lost.
        const bool afforestationFollows = c.FTO_P > 0.001 && zal > 0.001 && std::fabs(c.FTO_P - zal) < 0.011;
        if (c.FTO_P > 0.001) {
            const double shortBy = c.FETAZ_PS - c.FTO_P;
            if (c.FTO_P > c.FETAZ_PS + 0.001 || (shortBy > 0.001 && shortBy < 0.031)) {
                c.FTO_P = c.FETAZ_PS;
                // The floor at 0 keeps a negative stored stock, say -3, from becoming a negative
                // felling.
                EachSpecies(e, [](TDrevina& d) { d.m_c.FDR_TO2 = std::max(d.m_c.FDR_ZAS_CEL2, 0); });
                NoteForestChange();
            }
        }
        // Also runs when nothing was snapped: a felling of 1.965 stays, and an afforestation of
        // 1.96 is set to match it.
        if (afforestationFollows) SetPlochaZalesneni(&e, c.FTO_P);
    });
}

void OpravTezbyDrBile(TOddeleni& o)
{
    ForEachStorey(o, [](TEtaz& e) {
        const double toP = Area(e.m_c.FTO_P);
        EachSpecies(e, [&](TDrevina& d) {
            // A blue mark means the volume was entered by hand, so it is kept.
            if (IsBlueMarkColor(GetBarva(&d, QStringLiteral("DR_TO")))) return;
            const qint32 t = Volume(d.m_c.FDR_ZAS_HA2 * toP);
            // The subtraction is done in 64 bits so that extreme stored values cannot overflow it.
            // A stock of 300 per ha on 0.5 ha gives 150, so a stored 151 stays and a stored 100 is
            // replaced.
            if (std::abs(qint64(t) - d.m_c.FDR_TO2) <= 1) return;
            // The outer limit of 0 is applied last because the total stock itself may be negative.
            d.m_c.FDR_TO2 = std::max(std::min(t, d.m_c.FDR_ZAS_CEL2), 0);
            NoteForestChange();
        });
    });
}

void OpravProbirky100(TOddeleni& o)
{
    ForEachStandGroup(o, [](TPorostniSkupina& g) {
        const double plocha = g.GetPropertyFloatByName(QStringLiteral("Plocha"));
        TEtazMN* storeys = g.EtazMN();
        const int n = storeys->Count();
        for (int i = 0; i < n; ++i) {
            TEtaz* e = storeys->At(i);
            if (!e) continue;
            // Rounded comparison: 3.0004 against a group of 3.0 counts as the whole group, and the
            // percentage step is then skipped.
            const bool partial = !SameValueToDecimals(3, e->m_c.FTV_P, plocha);
            EachSpecies(*e, [&](TDrevina& d) {
                if (partial && IsBlueMarkColor(GetBarva(&d, QStringLiteral("N_ProcentoTV")))) {
                    // Converting to double first keeps the product from overflowing an integer. A
                    // stock of 301 at 50 % is 150.5, stored as 150.
                    d.m_c.FDR_TV2 = Volume(double(d.m_c.FDR_ZAS_CEL2) * d.m_c.FN_ProcentoTV / 100);
                    NoteForestChange();
                }
            });
            // A second pass that ignores both the area test and the marks, so 100 % takes the
            // whole stock even where the first pass did nothing.
            EachSpecies(*e, [](TDrevina& d) {
                if (d.m_c.FN_ProcentoTV != 100) return;
                d.m_c.FN_ObjemHaTV2 = std::max(d.m_c.FDR_ZAS_HA2, 0);
                d.m_c.FDR_TV2 = std::max(d.m_c.FDR_ZAS_CEL2, 0);
                NoteForestChange();
            });
        }
    });
}

void OpravDuvodTez0Ml80LetNa4a6(TOddeleni& o)
{
    ForEachStorey(o, [](TEtaz& e) {
        const TEtazCols& c = e.m_c;
        if (c.FVEK >= 80) return;
        if (!(c.FTO_P > 0.001 || Etaz_TO(&e) > 0)) return;
        // Spaces are removed first so that a padded " 0 " still counts as no reason.
        const QString reason = RemoveSpaces(e.Texts().Get(TEtaz_FTO_DUVOD));
        if (!reason.isEmpty() && reason != QLatin1String("0")) return;
        e.Texts().Set(TEtaz_FTO_DUVOD, c.FVEK < c.FPOC_OBNOVY ? QStringLiteral("4") : QStringLiteral("6"));
    });
}

void UpravPOC_OBNOVYna1(TOddeleni& o)
{
    ForEachStorey(o, [](TEtaz& e) {
        qint32& start = e.m_c.FPOC_OBNOVY;
        // Zero needs its own test because 0 % 10 is also 0, and an unset age would become 1. A
        // second run changes nothing, since 81 no longer ends in 0.
        if (start != 0 && start % 10 == 0) {
            ++start;
            NoteForestChange();
        }
    });
}

void Uprav_Obm_ObnD_PocObn_Zatwin(TOddeleni& o)
{
    ForEachStorey(o, [](TEtaz& e) {
        const TCisHs* row = ManagementSetRow(e);
        e.m_c.FOBMYTI = row ? row->m_c.FOBMYTI : 0;
        e.m_c.FOBN_DOBA = row ? row->m_c.FOBN_DOBA : 0;
        // The start comes from a method of the row, not from a stored field; a rotation of 110
        // with a period of 30 gives 91.
        e.m_c.FPOC_OBNOVY = row ? row->POC_OBNOVY() : 0;
        NoteForestChange();
    });
}

void UpravHosp_zp_dleHSZatwin(TOddeleni& o)
{
    ForEachStandGroup(o, [](TPorostniSkupina& g) {
        auto* oldest = dynamic_cast<TEtaz*>(g.EtazMN()->MaxPrvek(QStringLiteral("VEK")));
        if (!oldest) {
            dx::ui::ui().message(QStringLiteral("V porostní skupině ") + g.CeleOznaceni()
                + QString::fromUtf8(" neumím nalézt hosp.způsob, etáž=nil"));
            return;
        }
        // A failure in one group is reported and the walk goes on with the next. The method is
        // assigned only after the lookup, so a lookup that throws leaves the old value.
        try {
            const TCisHs* row = ManagementSetRow(*oldest);
            g.m_c.FHOSP_ZP = row ? row->m_c.FHOSP_ZP : 0;
            NoteForestChange();
        } catch (const std::exception&) {
            dx::ui::ui().message(QString::fromUtf8("V etáži ") + oldest->CeleOznaceni()
                + QString::fromUtf8(" neumím nalézt hosp.způsob"));
        }
    });
}

void UpravHSdleZatwin(TOddeleni& o)
{
    ForEachStorey(o, [](TEtaz& e) {
        const QString n = HSdleZatwinNas(&e);
        const QString old = e.Texts().Get(TEtaz_FHS);
        if (n != old)
            dx::ui::ui().message(e.CeleOznaceni() + QLatin1Char(' ') + old + QStringLiteral("  ") + n);
        // Written even when the rules give an empty set, which clears the stored HS.
        e.Texts().Set(TEtaz_FHS, n);
    });
}

void UberProbirky(TOddeleni& o)
{
    ForEachSpecies(o, [](TDrevina& d) {
        // Not repeatable without effect: each run reduces the already reduced values, so 100
        // becomes 80 and then 64.
        d.m_c.FDR_TV2 = Volume(d.m_c.FDR_TV2 * 0.8);
        d.m_c.FN_ObjemHaTV2 = Volume(d.m_c.FN_ObjemHaTV2 * 0.8);
        d.m_c.FN_ProcentoTV = Volume(d.m_c.FN_ProcentoTV * 0.8);
        NoteForestChange();
    });
}

void OpravProbirkyProHalmer(TOddeleni& o)
{
    // Each visited record becomes its set's current one, so the last ones
    // stay current afterwards.
    TDilecMN* ds = o.DilecMN();
    // The loops are written out because every level has to set its current record on the way down.
    for (int i = 0, nd = ds->Count(); i < nd; ++i) {
        TDilec* d = ds->At(i);
        if (!d) continue;
        ds->SetAktualniPrvek(d);
        TPorostMN* ps = d->PorostMN();
        for (int j = 0, np = ps->Count(); j < np; ++j) {
            TPorost* p = ps->At(j);
            if (!p) continue;
            ps->SetAktualniPrvek(p);
            TPorostniSkupinaMN* gs = p->PorostniSkupinaMN();
            for (int k = 0, ng = gs->Count(); k < ng; ++k) {
                TPorostniSkupina* g = gs->At(k);
                if (!g) continue;
                gs->SetAktualniPrvek(g);
                TEtazMN* es = g->EtazMN();
                for (int l = 0, ne = es->Count(); l < ne; ++l) {
                    TEtaz* e = es->At(l);
                    if (!e) continue;
                    // Set before the HS test, so storeys of other sets become current too.
                    es->SetAktualniPrvek(e);
                    if (e->Texts().Get(TEtaz_FHS) != QLatin1String("451p")) continue;
                    ZrusProbirku(e);
                    ZrusProrezavku(e);
                }
            }
        }
    }
}

void AddFellingRepairOperations(TOperationTable& t)
{
    const QString family = QString::fromUtf8("Opravy těžeb, probírek a HS");
    // The name is the key FindOperation looks up, so renaming an entry breaks callers that use it.
    auto add = [&](const char* name, const char* caption, void (*f)(TOddeleni&)) {
        AddPlainOperation(t, family, name, caption, f);
    };
    add("OpravTezbyCele", "Oprav plochy zásahů na celou etáž", OpravTezbyCele);
    add("OpravTezbyDrBile", "Oprav těžbu dřevin dle zásoby a plochy", OpravTezbyDrBile);
    add("OpravProbirky100", "Oprav probírky zadané procentem", OpravProbirky100);
    add("OpravDuvodTez0Ml80LetNa4a6", "Doplň důvod těžby 4 nebo 6 pod 80 let", OpravDuvodTez0Ml80LetNa4a6);
    add("UpravPOC_OBNOVYna1", "Posuň počátek obnovy na rok končící 1", UpravPOC_OBNOVYna1);
    add("Uprav_Obm_ObnD_PocObn_Zatwin", "Obmýtí, obnovní doba a počátek obnovy dle HS",
        Uprav_Obm_ObnD_PocObn_Zatwin);
    add("UpravHosp_zp_dleHSZatwin", "Hospodářský způsob skupiny dle HS", UpravHosp_zp_dleHSZatwin);
    add("UpravHSdleZatwin", "Urči HS dle pravidel", UpravHSdleZatwin);
    add("UberProbirky", "Uber probírky o 20 %", UberProbirky);
    add("OpravProbirkyProHalmer", "Zruš probírky a prořezávky v HS 451p", OpravProbirkyProHalmer);
}
