/*
 * Brings a storey's species values back into agreement after its area, age, stocking or heights
 * change. After an area change the input method of a species decides which value is kept as
 * entered and which follow from it; the storey's own input mode then decides whether stocking and
 * shares are derived from the reduced areas. The corrections change their input first and then
 * hand over to one common routine, which takes stocks from the tables and scales the fellings.
 * Results go straight into the records, so a step reads what the step before it stored.
 */
#include "forest/records/storeyadjust.h"

#include "forest/codes/numbers.h"
#include "forest/element/changeclock.h"
#include "forest/mensuration/growthcurves.h"
#include "forest/records/fellings.h"
#include "forest/records/proposals.h"
#include "forest/records/shares.h"
#include "forest/records/siteindex.h"
#include "forest/records/stock.h"
#include "forest/records/totals.h"
#include "platform/ui/userinteraction.h"

#include <cmath>

namespace {

// DR_ZAS_HA and DR_ZAS_CEL through their properties (the switch is off, so
// they take the value as it is stored).
void SetStock(TDrevina* d, const char* name, qint32 v)
{
    d->SetPropertyLongIntByName(QString::fromLatin1(name), v);
}
qint32 Stock(TDrevina* d, const char* name)
{
    return qint32(d->GetPropertyLongIntByName(QString::fromLatin1(name)));
}

// The values of a species entered by share: stock, stems and basal area
// from the tables.
void FromTables(TDrevina* d, qint32 zakm)
{
    // zakm enters only the basal area; the other three routines get just the species. Stocking 8,
    // share 60 and table value 46.47375 give 22.31, stored as 22.
    SetStock(d, "DR_ZAS_HA", VypoctenaDR_ZAS_HAzTabulek(d));
    SetStock(d, "DR_ZAS_CEL", VypoctenaDR_ZAS_CELzTabulekDleETAZ_PS(d));
    d->m_c.FPOCET_KMENU = POCET_KMENUVypocteny(d);
    d->m_c.FVYCETNI_ZAKLADNA = RoundHalfEven(VYCETNI_ZAKLADNATabul(d) * zakm / 10 * d->m_c.FZAST / 100);
}

// Rule B: the basal area in the proportion of the stock to the table stock.
void BasalByStock(TDrevina* d)
{
    // The table stock is a divisor, so 0 or less gives a basal area of 0. The cast keeps the
    // quotient from being cut to an integer: 200 of 400 must give 0.5, then 23.24 and 23.
    const qint32 table = Stock(d, "ZAS_TAB_HA");
    d->m_c.FVYCETNI_ZAKLADNA = table <= 0
        ? 0.0
        : double(RoundHalfEven(double(Stock(d, "DR_ZAS_HA")) / table * VYCETNI_ZAKLADNATabul(d)));
}

double ReducedSum(TEtaz* e)
{
    double s = 0;
    ForEachSpecies(e, [&](TDrevina* d) { s += RedukovanaPlochaDrDleZasoby(d); });
    return std::isfinite(s) ? s : 0;
}

// The first species with the largest share.
TDrevina* LargestShare(TEtaz* e)
{
    TDrevina* best = nullptr;
    ForEachSpecies(e, [&](TDrevina* d) {
        if (!best || d->m_c.FZAST > best->m_c.FZAST) best = d;
    });
    return best;
}

}  // namespace

void upravZpZadZasDleM_Z_ZASOBY(TEtaz* e)
{
    // −1 marks a code without a method; it must not reach the TZpZadZas cast, so the text is
    // emptied instead.
    int method = -1;
    switch (e->m_c.FM_Z_ZASOBY) {
    case 1:
        method = dleVsCel;
        break;
    case 2:
    case 6:
        method = dleVsHA;
        break;
    case 3:
        method = DleKrZak;
        break;
    case 4:
        method = dleZast;
        break;
    case 5:
        method = DleKmenu;
        break;
    default:
        break;
    }
    ForEachSpecies(e, [method](TDrevina* d) {
        if (method < 0)
            d->Texts().Set(TDrevina_FZPZADZAS, QString());
        else
            d->SetZpZadZasT(TZpZadZas(method));
    });
    NoteForestChange();
}

void upravZasobyZakmZastDleetaz_PS(TEtaz* e)
{
    TStockOverBarkScope overBark;
    const double ps = e->m_c.FETAZ_PS;
    if (!(std::isfinite(ps) && ps >= 0.001)) return;
    TZpZadZasEt m = e->ZpZadZasEt();
    // Entry both ways is kept only under code 4. Under another code the species get the storey's
    // one method before the loop below runs, so they are already computed by it, and the storey
    // goes on as JenPrimo.
    if (m == ZastIPrimo && e->m_c.FM_Z_ZASOBY != 4) {
        upravZpZadZasDleM_Z_ZASOBY(e);
        m = JenPrimo;
    }
    TPorostniSkupina* g = e->OwnerPorostniSkupina();
    TPorost* stand = g ? g->OwnerPorost() : nullptr;
    const bool selectionForest = stand && stand->Texts().Get(TPorost_FVyb_Les) == QLatin1String("A");
    const qint32 zakm = e->m_c.FZAKM;

    ForEachSpecies(e, [&](TDrevina* d) {
        d->SetBylEditovan(true);
        // Here the total leads: 1001 on 2.5 ha gives 400.4, stored as 400 before the switch reads
        // the stock per hectare.
        if (selectionForest)
            SetStock(d, "DR_ZAS_HA",
                ps > 0.00001 ? RoundHalfEven(Stock(d, "DR_ZAS_CEL") / ps) : Stock(d, "DR_ZAS_CEL"));
        switch (d->ZpZadZasT()) {
        case dleZast:
        case dleZastVolne:
            FromTables(d, zakm);
            break;
        case dleVsHA:
        case dleNevim:
            // The total is stored before the stems are derived from it: 200 per hectare on 2 ha
            // gives 400 and, at 0.795024 m³ a stem, 503 stems.
            SetStock(d, "DR_ZAS_CEL", RoundHalfEven(Stock(d, "DR_ZAS_HA") * ps));
            d->m_c.FPOCET_KMENU = POCET_KMENUVypocteny(d);
            BasalByStock(d);
            break;
        case dleVsCel:
            SetStock(d, "DR_ZAS_HA", RoundHalfEven(Stock(d, "DR_ZAS_CEL") / ps));
            d->m_c.FPOCET_KMENU = POCET_KMENUVypocteny(d);
            BasalByStock(d);
            break;
        case DleKmenu:
            SetStock(d, "DR_ZAS_CEL", RoundHalfEven(HMOT(d) * d->m_c.FPOCET_KMENU));
            SetStock(d, "DR_ZAS_HA", RoundHalfEven(Stock(d, "DR_ZAS_CEL") / ps));
            BasalByStock(d);
            break;
        case DleKrZak: {
            // The reverse of BasalByStock, with the entered basal area left as it is: 23 against
            // 46.47375 at a table stock of 400 gives 197.96, so 198.
            const double basalTable = VYCETNI_ZAKLADNATabul(d);
            SetStock(d, "DR_ZAS_HA",
                basalTable <= 0
                    ? 0
                    : RoundHalfEven(Stock(d, "ZAS_TAB_HA") * d->m_c.FVYCETNI_ZAKLADNA / basalTable));
            SetStock(d, "DR_ZAS_CEL", RoundHalfEven(Stock(d, "DR_ZAS_HA") * ps));
            d->m_c.FPOCET_KMENU = POCET_KMENUVypocteny(d);
            break;
        }
        case dleVyb_LesDolvin:
            break;
        }
    });

    if (m == JenPrimo) {
        // Taken once, before a share changes, so that the shares are parts of the same sum. A sum
        // of 1.5 on 2 ha gives stocking 7.5, rounded to the even 8.
        const double s = ReducedSum(e);
        if (s >= 0.003) {
            e->m_c.FZAKM = RoundHalfEven(s / ps * 10);
            ForEachSpecies(e,
                [s](TDrevina* d) { d->m_c.FZAST = RoundHalfEven(RedukovanaPlochaDrDleZasoby(d) / s * 100); });
        }
        // Runs even when the sum was too small for new shares: 50 and 30 become 70 and 30. After
        // rounding it takes up a total of 99 or 101.
        if (TDrevina* largest = LargestShare(e)) largest->m_c.FZAST += 100 - ZastoupeniDrevin(e);
    } else if (m == ZastIPrimo) {
        const double s = ReducedSum(e);
        ForEachSpecies(e, [&](TDrevina* d) {
            const TZpZadZas method = d->ZpZadZasT();
            if (method == dleZast || method == dleZastVolne) return;
            if (s > 0.001)
                d->m_c.FZAST = RoundHalfEven(RedukovanaPlochaDrDleZasoby(d) / s * 100);
            else
                dx::ui::ui().message(QStringLiteral("V etáži ") + d->CeleOznaceni()
                    + QStringLiteral(" je zpusob zjištění zasob různý od 0, ale SumaZasoby =0"));
        });
        const qint32 sum = ZastoupeniDrevin(e);
        if (sum != 100)
            if (TDrevina* fix = drevinaVeKtereSeMuzeOpravovatZastoupeni(e)) {
                // The table values depend on the share, so they are computed again: with shares 60
                // and 29 the first rises to 71 and its stock per hectare from 252 to 299.
                fix->m_c.FZAST += 100 - sum;
                FromTables(fix, e->m_c.FZAKM);
            }
    }
    NoteForestChange();
    DR_TVPodlePlochy(e);
    DR_TOPodlePlochy(e);
}

void vypoctiZasoby_A_UberTezbuProUpravu(TEtaz* e)
{
    TStockOverBarkScope overBark;
    ForEachSpecies(e, [e](TDrevina* d) {
        TDrevinaCols& c = d->m_c;
        const qint32 felling = c.FDR_TO2;
        const qint32 before = c.FDR_ZAS_CEL2;
        FromTables(d, e->m_c.FZAKM);
        const qint32 after = c.FDR_ZAS_CEL2;
        if (felling == before)
            c.FDR_TO2 = after;
        else
            c.FDR_TO2 = before > 0 ? RoundHalfEven(double(felling) * after / before) : 0;
        if (before <= 0) {
            c.FDR_TV2 = 0;
            c.FN_ObjemHaTV2 = 0;
        } else {
            c.FDR_TV2 = RoundHalfEven(double(c.FDR_TV2) * after / before);
            c.FN_ObjemHaTV2 = RoundHalfEven(double(c.FN_ObjemHaTV2) * after / before);
        }
        // Scaling can overshoot: a thinning of 200 × 631 / 100 = 1262 is cut to the stock of 631,
        // and a negative one becomes 0.
        c.FDR_TV2 = std::max(std::min(c.FDR_TV2, c.FDR_ZAS_CEL2), 0);
        c.FDR_TO2 = std::max(std::min(c.FDR_TO2, c.FDR_ZAS_CEL2), 0);
        d->SetBylEditovan(true);
    });
    NoteForestChange();
}

void UpravVek1(TEtaz* e)
{
    if (e->m_c.FVEK <= 50) return;
    // The age is lowered before the heights because the growth curve is read at the new age; the
    // guard above keeps the result at 21 or more.
    e->m_c.FVEK -= 30;
    e->SetBylEditovan(true);
    ForEachSpecies(e, [e](TDrevina* d) {
        const qint32 siteIndex = qint32(d->GetPropertyLongIntByName(QStringLiteral("BON_A")));
        d->m_c.FVYSKA = RoundHalfEven(ComputeHeightForSpeciesCode(d->DR_ZKR(), e->m_c.FVEK, siteIndex));
    });
    NoteForestChange();
    vypoctiZasoby_A_UberTezbuProUpravu(e);
    // Decided on the lowered age and after the fellings were scaled: 110 becomes 80 and is not
    // cancelled, 109 becomes 79 and is.
    if (e->m_c.FVEK < 80) ZrusTezbu(e);
}

void UpravZakm(TEtaz* e)
{
    if (e->m_c.FZAKM < 4) return;
    e->m_c.FZAKM -= 2;
    e->SetBylEditovan(true);
    NoteForestChange();
    vypoctiZasoby_A_UberTezbuProUpravu(e);
    if (e->m_c.FVEK < 80) ZrusTezbu(e);
}

void UpravVysky1(TEtaz* e)
{
    ForEachSpecies(e, [e](TDrevina* d) {
        qint32& h = d->m_c.FVYSKA;
        if (h > 32)
            h -= 5;
        else if (h > 28)
            h -= 4;
        else if (h > 20)
            h -= 3;
        d->SetBylEditovan(true);
        NoteForestChange();
        // Above age 50 UpravVek1 rewrites the heights of all species from the curves, this one
        // included, so the site index is taken only afterwards. Species later in the loop are then
        // lowered from their curve heights.
        if (!VyskaAVekVPoradku(d)) UpravVek1(e);
        d->m_c.FBON_A = BON_AVypoctena(d);
        NoteForestChange();
    });
    vypoctiZasoby_A_UberTezbuProUpravu(e);
}

void UpravBezZmeny1(TEtaz*) { }
