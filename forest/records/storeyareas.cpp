/*
 * Carries a change of a group's area down to its storeys: their areas or shares, the cleaning,
 * thinning and felling areas, the afforestation, then the stocks and last the stand areas.
 * Everything is scaled against the previous area, so FStaraPlocha has to be set before the new
 * area is stored, and the change flags of the storeys have to be set before they are scaled. Blue
 * marks fix a value against scaling. Answers to the dialogs are shared by all calls until they are
 * reset. Further routines split afforestation and species areas, take areas from the felling map,
 * and serve the columns that read and write these values.
 */
#include "forest/records/storeyareas.h"

#include "forest/codes/numbers.h"
#include "forest/element/changeclock.h"
#include "forest/records/areas.h"
#include "forest/records/colourmarks.h"
#include "forest/records/fellings.h"
#include "forest/records/measuretexts.h"
#include "forest/records/regeneration.h"
#include "forest/records/shares.h"
#include "forest/records/storeyadjust.h"
#include "platform/ui/userinteraction.h"

#include <cmath>
#include <cstring>

namespace {

// Shared by all groups, so an answer given "to all" in one group also settles the later ones until
// ResetStoreyAreaAnswers. StoreyAreaAnswers hands out a reference, so a caller can also set
// answers beforehand.
TStoreyAreaAnswers g_answers;

// A finite value, else 0.
double Finite(double x) { return std::isfinite(x) ? x : 0; }

// Round(x) / 100 for a value already scaled by 100: hundredths of a hectare,
// halves to even; NaN and infinities give 0.
double Hundredths(double scaled) { return std::isfinite(scaled) ? std::nearbyint(scaled) / 100 : 0; }

template <class Set, class F> void EachOf(Set* set, F&& f)
{
    // Count is read again on each step and empty places are skipped, so the callbacks get no null
    // record.
    for (int i = 0; i < set->Count(); ++i)
        if (auto* r = set->At(i)) f(r);
}

template <class F> void EachGroup(TOddeleni* o, F&& f)
{
    EachOf(o->DilecMN(),
        [&](TDilec* d) { EachOf(d->PorostMN(), [&](TPorost* p) { EachOf(p->PorostniSkupinaMN(), f); }); });
}

QString Trimmed(TDrevina* d) { return d->Texts().Get(TDrevina_FZpZadTO).trimmed(); }

// The question dialog: title, first line, the question and an empty third line.
QString QuestionText(const QString& firstLine, const QString& question)
{
    return firstLine + QLatin1Char('\n') + question;
}

void SetStoredArea(TPorostniSkupina* g, double x)
{
    g->m_cPlosny.FPlocha = x;
    NoteForestChange();
}

void SetQuality(TPorostniSkupina* g, qint32 k, bool withStock)
{
    // The area in force must be read before the quality and the stored area change, because the
    // storeys are scaled from FStaraPlocha to the new area.
    const double before = Plocha(g);
    g->m_cPlosny.FKVAL_P = k;
    g->m_cPlosny.FStaraPlocha = before;
    // 0 and 1 take FVymera, larger values FPlocha0. The unsigned comparison puts negative values
    // with the larger ones: −1 becomes 4294967295.
    g->m_cPlosny.FPlocha
        = RoundToPowerOf10(-2, quint32(k) > 1 ? g->m_cPlosny.FPlocha0 : g->m_cPlosny.FVymera);
    NoteForestChange();
    // With no usable area for the new quality the previous area is put back and the storeys are
    // left as they are.
    if (Plocha(g) < 0.001)
        SetPSK_P(g, before);
    else if (withStock)
        upravPodlePSK_P(g);
    else
        upravPodlePSK_PBezZasob(g);
}

void Report(const QString& text) { dx::ui::ui().message(text); }

}  // namespace

TStoreyAreaAnswers& StoreyAreaAnswers() { return g_answers; }
void ResetStoreyAreaAnswers() { g_answers = TStoreyAreaAnswers(); }

// ---------------------------------------------------------------- species areas

void VypocitejPlochyDrevin(TEtaz* e)
{
    TDrevinaMN* ds = e->DrevinaMN();
    if (ds->Count() == 0) return;
    const double pp = Finite(e->m_c.FETAZ_PP);
    double sum = 0;
    TDrevina* largest = nullptr;
    EachOf(ds, [&](TDrevina* d) {
        // A share in percent times hectares is already in hundredths of a hectare, which is the
        // scale Hundredths expects.
        d->m_c.FPLOCHA_DREVINY = Hundredths(double(d->m_c.FZAST) * pp);
        sum += d->m_c.FPLOCHA_DREVINY;
    });
    EachOf(ds, [&](TDrevina* d) {
        if (!largest || d->m_c.FPLOCHA_DREVINY > largest->m_c.FPLOCHA_DREVINY) largest = d;
    });
    // The largest area takes the rounding difference, so the areas add up to the stand area.
    // Shares 33, 33 and 34 of 1.25 ha give 0.41, 0.41 and 0.42, together 1.24; the last becomes
    // 0.43. If the shares do not make 100, the whole gap lands here too.
    if (largest) largest->m_c.FPLOCHA_DREVINY += pp - sum;
    NoteForestChange();
}

// ---------------------------------------------------------------- afforestation area

double PlochaZalesneni(TEtaz* e)
{
    double sum = 0;
    EachOf(e->ZalesneniMN(), [&](TZalesneni* z) { sum += z->m_c.FZAL_P; });
    return sum;
}

void SetPlochaZalesneni(TEtaz* e, double x)
{
    TZalesneniMN* zs = e->ZalesneniMN();
    if (zs->Count() == 0) return;
    const double c = Hundredths(x * 100);
    double sum = 0;
    TZalesneni* largest = nullptr;
    EachOf(zs, [&](TZalesneni* z) {
        const double area = Hundredths(c * z->m_c.FZAL_DR_P);
        // Flagged only when the area differs at three decimals, so writing the same area again
        // does not mark the record as edited.
        if (!SameValueToDecimals(3, area, z->m_c.FZAL_P)) z->SetBylEditovan(true);
        z->m_c.FZAL_P = area;
        sum += area;
        if (!largest || z->m_c.FZAL_DR_P > largest->m_c.FZAL_DR_P) largest = z;
    });
    // The first record with the largest share takes what rounding left over: 1.00 ha at 33, 33 and
    // 33 gives 0.33 each, and the first becomes 0.34.
    if (largest) largest->m_c.FZAL_P = c + largest->m_c.FZAL_P - sum;
    NoteForestChange();
}

// A stored value of 0.001 or less counts as not entered, and the sum of the afforestation records
// stands in for it.
double ZAL_P_TAX(TEtaz* e) { return e->m_c.FZAL_P_TAX > 0.001 ? e->m_c.FZAL_P_TAX : PlochaZalesneni(e); }

void SetZAL_P_TAX(TEtaz* e, double x)
{
    // Stored even when the shares cannot be used below. A share total of 0 or above 100 leaves the
    // records alone, and 100 goes through the routine that also places the rounding difference.
    e->m_c.FZAL_P_TAX = x;
    NoteForestChange();
    const qint32 total = ZastoupeniDrevinZal(e);
    if (total <= 0 || total > 100) return;
    if (total == 100) {
        SetPlochaZalesneni(e, x);
        return;
    }
    // Shares below 100 cover only part of the area, so no difference is placed: with 80 in total,
    // 2.00 ha distributes 1.60.
    EachOf(e->ZalesneniMN(), [&](TZalesneni* z) {
        const double area = Hundredths(x * z->m_c.FZAL_DR_P);
        if (!SameValueToDecimals(3, area, z->m_c.FZAL_P)) z->SetBylEditovan(true);
        z->m_c.FZAL_P = area;
    });
}

void upravPlochuZalesneni(TEtaz* e)
{
    TZalesneniMN* zs = e->ZalesneniMN();
    // Only complete shares are corrected; with a smaller total the records are meant to cover less
    // than the whole area.
    if (zs->Count() == 0 || ZastoupeniDrevinZal(e) != 100) return;
    double sum = 0;
    TZalesneni* largest = nullptr;
    EachOf(zs, [&](TZalesneni* z) {
        sum += z->m_c.FZAL_P;
        if (!largest || z->m_c.FZAL_P > largest->m_c.FZAL_P) largest = z;
    });
    if (!largest) return;
    // The largest record becomes the wanted total less the others: 2.00 wanted with 1.20 and 0.70
    // present gives 1.30. Without a stored ZAL_P_TAX the wanted total is the sum itself, so
    // nothing changes.
    const double wanted = ZAL_P_TAX(e) - sum + largest->m_c.FZAL_P;
    if (SameValueToDecimals(4, wanted, largest->m_c.FZAL_P)) return;
    largest->m_c.FZAL_P = wanted;
    largest->SetBylEditovan(true);
    NoteForestChange();
}

// ---------------------------------------------------------------- the group's area

void SetPSK_P(TPorostniSkupina* g, double x)
{
    if (x > 0.001) SetStoredArea(g, x);
}

void SetPSK_P_TAX(TPorostniSkupina* g, double x)
{
    // Written as a negation so that NaN is turned away too, before the previous area is
    // overwritten.
    if (!(x > 0.001)) return;
    // The order matters: keep the area in force, store the new one, set the change flags from the
    // blue marks, then scale the storeys by those flags.
    g->m_cPlosny.FStaraPlocha = Plocha(g);
    SetPSK_P(g, x);
    NastavZdaMenitPodleBarev(g);
    upravPodlePSK_P(g);
}

void SetPSK_KVAL_Vypocet(TPorostniSkupina* g, qint32 k) { SetQuality(g, k, true); }
void SetPSK_KVAL_BezVypoctu(TPorostniSkupina* g, qint32 k) { SetQuality(g, k, false); }

void upravPodlePSK_P(TPorostniSkupina* g)
{
    if (!PlochyEtazizPSK_P(g)) return;
    // Stocks need the new storey areas, and the stand areas are weighted by the stocking, which
    // this step may change. It therefore stands between the other two.
    EachOf(g->EtazMN(), [](TEtaz* e) { upravZasobyZakmZastDleetaz_PS(e); });
    ETAZ_PPzPSK_PdleQVT(g);
}

// Leaves stocks, stocking and shares of the species as they are, so the stand areas are weighted
// with the existing stocking.
void upravPodlePSK_PBezZasob(TPorostniSkupina* g)
{
    if (!PlochyEtazizPSK_P(g)) return;
    ETAZ_PPzPSK_PdleQVT(g);
}

bool PlochyEtazizPSK_P(TPorostniSkupina* g)
{
    const double p = Plocha(g);
    const double p0 = Finite(g->m_cPlosny.FStaraPlocha);
    // Without a previous area there is no proportion to scale by, so no storey is touched and the
    // caller stops. A No turns the notice off for later groups; the result is false with or
    // without the notice.
    if (p0 < 0.001) {
        if (g_answers.zeroAreaNotice)
            g_answers.zeroAreaNotice = dx::ui::ui().askYesNo(
                QuestionText(QStringLiteral("U skupiny ") + g->CeleOznaceni()
                        + QStringLiteral(" je plocha skupiny rovna 0. Pravděpodobně chyba v P0110."),
                    QStringLiteral("Má se tento fakt oznamovat i u dalších porostních skupin ?")),
                QStringLiteral("Oznámení nulové plochy."));
        return false;
    }
    TEtazMN* storeys = g->EtazMN();
    const int count = storeys->Count();
    EachOf(storeys, [&](TEtaz* e) {
        TEtazCols& c = e->m_c;
        // Kept before step 1 replaces it; steps 2 and 6 scale by new area over old.
        const double old = Finite(c.FETAZ_PS);
        // 1. The storey's area or its share.
        if (count == 1) {
            // A single storey takes the whole area of the group, whatever its share says.
            if (!IsBlueMark(e, "ETAZ_PS")) c.FETAZ_PS = p;
        } else if (IsBlueMark(e, "ETAZ_PS")) {
            // A fixed area turns the relation round and the share follows: 1.50 of 2.00 ha gives
            // 75. If the share is blue as well, the area wins and the share's mark becomes yellow.
            if (p > 0) c.FPODIL_ET = RoundHalfEven(c.FETAZ_PS / p * 100);
            if (IsBlueMark(e, "PODIL_ET")) SetBarva(e, QStringLiteral("PODIL_ET"), clYellow);
        } else {
            c.FETAZ_PS = Hundredths(p * c.FPODIL_ET);
        }
        // 2. Cleaning and thinning in proportion to the storey's area.
        if (old > 0) {
            // A cleaning of 0.80 in a storey that grows from 2.00 to 2.50 ha becomes 1.00. The
            // factor 100 only brings the value to the scale of Hundredths.
            if (c.FPRO_PMenit) c.FPRO_P = Hundredths(c.FPRO_P / old * c.FETAZ_PS * 100);
            if (c.FTV_PMenit) c.FTV_P = Hundredths(c.FTV_P / old * c.FETAZ_PS * 100);
        }
        // 3. Fixed regeneration-felling volumes keep their volume.
        TDrevinaMN* ds = e->DrevinaMN();
        // Must come before the search for "3" below, since a fixed volume turns its species from
        // "3" to "2" and can settle the question without a dialog.
        EachOf(ds, [](TDrevina* d) {
            if (IsBlueMark(d, "DR_TO")) d->Texts().Set(TDrevina_FZpZadTO, QStringLiteral("2"));
        });
        bool byArea = false;
        EachOf(ds, [&](TDrevina* d) { byArea = byArea || Trimmed(d) == QLatin1String("3"); });
        if (IsBlueMark(e, "TO_P_TAX") && byArea) {
            // Asked only while no answer "to all" is held. An answer other than Yes or YesToAll
            // counts as No.
            if (!g_answers.regenerationAreaForAll) {
                const dx::ui::Answer a = dx::ui::ui().askFourButton(
                    QuestionText(QStringLiteral("V etáži ") + e->CeleOznaceni()
                            + QStringLiteral(" je plocha TO modrá, ale zpZadTO je 3."),
                        QStringLiteral("Má se plocha to změnit?")),
                    false, QStringLiteral("Dotaz na změnu těž.plochy."));
                g_answers.regenerationAreaYes = a == dx::ui::Answer::Yes || a == dx::ui::Answer::YesToAll;
                g_answers.regenerationAreaForAll
                    = a == dx::ui::Answer::YesToAll || a == dx::ui::Answer::NoToAll;
            }
            // Either answer removes the contradiction for the whole storey. With Yes the area is
            // released and the species get "3"; with No they get "2" and an aqua mark on DR_TO.
            // The flag is set to match, because step 4 reads it next.
            if (g_answers.regenerationAreaYes) {
                SetBarva(e, QStringLiteral("TO_P_TAX"), clYellow);
                EachOf(ds, [](TDrevina* d) { d->Texts().Set(TDrevina_FZpZadTO, QStringLiteral("3")); });
                c.FTO_PMenit = true;
            } else {
                EachOf(ds, [](TDrevina* d) {
                    d->Texts().Set(TDrevina_FZpZadTO, QStringLiteral("2"));
                    VlastnostiMNCreateKdyzNejsou(d);
                    SetBarva(d, QStringLiteral("DR_TO"), clAqua);
                });
                c.FTO_PMenit = false;
            }
        }
        // 4. The regeneration felling keeps its share of the group.
        const double oldTO = c.FTO_P;
        if (c.FTO_PMenit) {
            // A missing share is taken from the previous areas: 0.50 of 2.00 ha gives 0.25, so a
            // group of 2.40 ha gets 0.60. The share stays stored, and later changes start from it
            // instead of from a rounded area.
            if (c.FPodil_TO_P < 0.0001) c.FPodil_TO_P = c.FTO_P / p0;
            SetTO_P_TAX(e, Hundredths(p * c.FPodil_TO_P * 100));
        }
        // 5. The afforestation follows the group's area or the felling area.
        if (c.FPlochaZalesneniMenit) {
            // Areas are compared to four decimals. An afforestation equal to the previous felling
            // area follows the new felling area; otherwise one equal to the group's previous area
            // takes the new group area. With no match it is not scaled.
            const double z = PlochaZalesneni(e);
            if (!SameValueToDecimals(4, z, oldTO) || z <= 0.004) {
                if (SameValueToDecimals(4, z, p0)) SetPlochaZalesneni(e, p);
            } else if (oldTO > 0.004) {
                SetPlochaZalesneni(e, Hundredths(z / oldTO * c.FTO_P * 100));
            }
            // Writes the sum back as the storey's value, which also spreads it over the records by
            // their shares once more.
            SetZAL_P_TAX(e, PlochaZalesneni(e));
        }
        // 6. The partial felling in proportion to the storey's area.
        if (!IsBlueMark(e, "TBH_P_TAX") && old > 0) c.FTBH_P = Hundredths(c.FTBH_P / old * c.FETAZ_PS * 100);
    });
    NoteForestChange();
    return true;
}

// Sets only storey areas and shares; fellings, afforestation and stocks are not scaled here. With
// both values marked blue neither may give way, so the user is told and the storey is skipped,
// unlike in PlochyEtazizPSK_P, where the area wins.
void ETAZ_PSzPSK_P(TPorostniSkupina* g)
{
    const double p = Plocha(g);
    EachOf(g->EtazMN(), [&](TEtaz* e) {
        const bool areaFixed = IsBlueMark(e, "ETAZ_PS");
        if (areaFixed && IsBlueMark(e, "PODIL_ET")) {
            Report(QStringLiteral("U etáže ") + e->CeleOznaceni()
                + QStringLiteral(" je modrá jak ETAZ_PS tak PODIL_ET. Nebude nic měměno."));
        } else if (areaFixed) {
            if (p > 0) e->m_c.FPODIL_ET = RoundHalfEven(e->m_c.FETAZ_PS / p * 100);
        } else {
            e->m_c.FETAZ_PS = Hundredths(e->m_c.FPODIL_ET * p);
        }
    });
    NoteForestChange();
}

void ETAZ_PPzPSK_PdleQVT(TPorostniSkupina* g)
{
    const double p = Plocha(g);
    TEtazMN* storeys = g->EtazMN();
    const auto apart = [](TEtaz* e) {
        return JeHolina(e) || e->GetPropertyStringByName(QStringLiteral("EtVedle")) == QLatin1String("A");
    };
    // Storeys standing apart take their own area out of the group first; the others divide the
    // rest by stocking times area.
    double free = 0;
    double weight = 0;
    EachOf(storeys, [&](TEtaz* e) {
        if (apart(e))
            free += Finite(e->m_c.FETAZ_PS);
        else
            weight += double(e->m_c.FZAKM) * Finite(e->m_c.FETAZ_PS);
    });
    double sum = 0;
    TEtaz* largest = nullptr;
    EachOf(storeys, [&](TEtaz* e) {
        // Example: a group of 3.00 ha with 1.00 apart leaves 2.00. Two storeys of 2.00 ha with
        // stocking 6 and 2 weigh 12 and 4, so they get 1.50 and 0.50. A weight near 0 cannot be
        // divided by, and the storeys then keep their own areas.
        if (!apart(e) && weight >= 0.001)
            e->m_c.FETAZ_PP = Hundredths(e->m_c.FETAZ_PS * (p - free) * e->m_c.FZAKM / weight * 100);
        else
            e->m_c.FETAZ_PP = e->m_c.FETAZ_PS;
        sum += e->m_c.FETAZ_PP;
    });
    EachOf(storeys, [&](TEtaz* e) {
        if (!largest || e->m_c.FETAZ_PP > largest->m_c.FETAZ_PP) largest = e;
    });
    // The first storey with the largest stand area takes the difference, so the stand areas add up
    // to the group's area.
    if (largest) largest->m_c.FETAZ_PP += p - sum;
    // The flag goes to the group and to its storeys, species, damage and afforestation records,
    // whether or not their own values changed.
    g->SetBylEditovan(true);
    EachOf(storeys, [](TEtaz* e) {
        e->SetBylEditovan(true);
        EachOf(e->DrevinaMN(), [](TDrevina* d) {
            d->SetBylEditovan(true);
            EachOf(d->PoskozeniMN(), [](TPoskozeni* x) { x->SetBylEditovan(true); });
        });
        EachOf(e->ZalesneniMN(), [](TZalesneni* z) { z->SetBylEditovan(true); });
    });
    NoteForestChange();
}

// A value marked blue is fixed and gets a false flag. PlochyEtazizPSK_P then leaves cleaning,
// thinning, felling or afforestation unscaled where the flag is false.
void NastavZdaMenitPodleBarev(TPorostniSkupina* g)
{
    EachOf(g->EtazMN(), [](TEtaz* e) {
        e->m_c.FETAZ_PSMenit = !IsBlueMark(e, "ETAZ_PS");
        e->m_c.FPRO_PMenit = !IsBlueMark(e, "PRO_P");
        e->m_c.FTV_PMenit = !IsBlueMark(e, "TV_P_TAX");
        e->m_c.FTO_PMenit = !IsBlueMark(e, "TO_P_TAX");
        e->m_c.FPlochaZalesneniMenit = !IsBlueMark(e, "ZAL_P_TAX");
    });
    NoteForestChange();
}

// White replaces the blue that fixes a value, but the flags themselves are not touched; they
// follow when NastavZdaMenitPodleBarev runs after this.
void NastavBarvynaMenitVse(TPorostniSkupina* g)
{
    EachOf(g->EtazMN(), [](TEtaz* e) {
        VlastnostiMNCreateKdyzNejsou(e);
        for (const char* n : {"ETAZ_PS", "PRO_P", "TV_P_TAX", "TO_P_TAX", "ZAL_P_TAX"})
            SetBarva(e, QString::fromLatin1(n), clWhite);
    });
    NoteForestChange();
}

void NastavZdaMenitPodleBarev(TOddeleni* o)
{
    EachGroup(o, [](TPorostniSkupina* g) { NastavZdaMenitPodleBarev(g); });
}

void NastavBarvynaMenitVse(TOddeleni* o)
{
    EachGroup(o, [](TPorostniSkupina* g) { NastavBarvynaMenitVse(g); });
}

// Sets the same flags from the areas instead of the colours: an area that equals the group's is
// taken to follow it. It overwrites flags set from the colours, so the later of the two calls
// counts.
void nastavZdaMenitPlochy(TOddeleni* o)
{
    EachGroup(o, [](TPorostniSkupina* g) {
        const double p = Plocha(g);
        EachOf(g->EtazMN(), [p](TEtaz* e) {
            TEtazCols& c = e->m_c;
            c.FETAZ_PSMenit = SameValueToDecimals(2, c.FETAZ_PS, p);
            c.FPRO_PMenit = SameValueToDecimals(2, c.FPRO_P, p);
            c.FTV_PMenit = SameValueToDecimals(2, c.FTV_P, p);
            TDrevina* first = e->DrevinaMN()->Count() > 0 ? e->DrevinaMN()->At(0) : nullptr;
            // The felling goes by the first species alone, which must have "1" or "3"; a storey
            // without species gets false.
            c.FTO_PMenit
                = first && (Trimmed(first) == QLatin1String("1") || Trimmed(first) == QLatin1String("3"));
            c.FPlochaZalesneniMenit = SameValueToDecimals(4, PlochaZalesneni(e), p);
        });
    });
    NoteForestChange();
}

void doplnPodil_TO_P(TOddeleni* o)
{
    EachGroup(o, [](TPorostniSkupina* g) {
        // The share refers to the area in force now, so this has to run before the group's area
        // changes. A group without area gets 0, which PlochyEtazizPSK_P treats as a missing share.
        const double p = Plocha(g);
        EachOf(g->EtazMN(), [p](TEtaz* e) { e->m_c.FPodil_TO_P = p > 0.0001 ? e->m_c.FTO_P / p : 0; });
    });
    NoteForestChange();
}

// ---------------------------------------------------------------- felling map

namespace {

double SumOf(TPorostniSkupina* g, double TEtazCols::*f)
{
    // The column is passed as a pointer to member, so one loop serves the three kinds of felling.
    double sum = 0;
    EachOf(g->EtazMN(), [&](TEtaz* e) { sum += e->m_c.*f; });
    return sum;
}

QString InGroup(TPorostniSkupina* g, const char* rest)
{
    return QStringLiteral(" Ve skupině ") + g->CeleOznaceni() + QString::fromUtf8(rest);
}

// The one storey holding the felling f, or none after the group's message.
TEtaz* OnlyStoreyWith(TPorostniSkupina* g, double TEtazCols::*f, const char* none, const char* several)
{
    if (SumOf(g, f) <= 0.001) {
        Report(InGroup(g, none));
        return nullptr;
    }
    TEtaz* target = nullptr;
    int holders = 0;
    EachOf(g->EtazMN(), [&](TEtaz* e) {
        if (e->m_c.*f > 0.001) {
            ++holders;
            if (!target) target = e;
        }
    });
    if (holders > 1) {
        Report(InGroup(g, several));
        return nullptr;
    }
    return target;
}

}  // namespace

double Skup_TO_P(TPorostniSkupina* g) { return SumOf(g, &TEtazCols::FTO_P); }
double Skup_TV_P(TPorostniSkupina* g) { return SumOf(g, &TEtazCols::FTV_P); }
double Skup_PRO_P(TPorostniSkupina* g) { return SumOf(g, &TEtazCols::FPRO_P); }
double Skup_TV_PRO_P(TPorostniSkupina* g) { return Skup_TV_P(g) + Skup_PRO_P(g); }

void SetSkup_TO_P(TPorostniSkupina* g, double x)
{
    TEtazMN* storeys = g->EtazMN();
    // Storeys that already hold a felling keep the role, and each of them gets the whole x, not a
    // part: writing 0.50 with two holders makes Skup_TO_P read 1.00. The user gets a message for
    // each holder after the first.
    if (Skup_TO_P(g) > 0.001) {
        TEtaz* target = nullptr;
        EachOf(storeys, [&](TEtaz* e) {
            if (!(e->m_c.FTO_P > 0.001)) return;
            if (!target) {
                target = e;
                return;
            }
            Report(InGroup(g,
                " je mytní těžba ve více etážích. Bude načtena do všech etáží, kde je nenulová plocha TO."));
            e->m_c.FTO_P = x;
            DR_TOPodlePlochy(e);
        });
        if (!target) return;
        SetTO_P_ZAL(target, x);
        target->m_c.FTO_P = x;
        DR_TOPodlePlochy(target);
    } else {
        // With no felling in the group it goes to the oldest storey, the first one if ages are
        // equal.
        TEtaz* oldest = nullptr;
        EachOf(storeys, [&](TEtaz* e) {
            if (!oldest || e->m_c.FVEK > oldest->m_c.FVEK) oldest = e;
        });
        if (!oldest) return;
        oldest->m_c.FTO_P = x;
        SetTO_P_ZAL(oldest, x);
        DR_TOPodlePlochy(oldest);
    }
    NoteForestChange();
}

void SetSkup_TV_P(TPorostniSkupina* g, double x)
{
    TEtaz* e = OnlyStoreyWith(g, &TEtazCols::FTV_P, " neni v Vyru předmýtní těžba. Ale v těžební mapě je.",
        " je předmýtní těžba ve více etážích. To neumím načíst.");
    // Null means the group had no thinning or several; the user has been told, and the value from
    // the map is dropped.
    if (!e) return;
    e->m_c.FTV_P = x;
    DR_TVPodlePlochy(e);
    NoteForestChange();
}

void SetSkup_PRO_P(TPorostniSkupina* g, double x)
{
    TEtaz* e = OnlyStoreyWith(g, &TEtazCols::FPRO_P, " neni v Vyru prořezávka. Ale v těžební mapě je.",
        " je prořezávka ve více etážích. To neumím načíst.");
    if (!e) return;
    e->m_c.FPRO_P = x;
    NoteForestChange();
}

// The combined area can be read as a sum but not split again, so x is ignored and only the message
// appears.
void SetSkup_TV_PRO_P(TPorostniSkupina* g, double)
{
    Report(InGroup(g, " je kombinovaný zásah prořezávka - probírka. To neumím načíst."));
}

void SetSkup_PomRek_DomVyst(TPorostniSkupina* g, double)
{
    Report(InGroup(g, " je pomístná rekonstrukce nebo domýcení výstavků. To neumím načíst."));
}

// ---------------------------------------------------------------- column routines

TPropValue ReadPSK_P(TElement* r, const TColumnDef&)
{
    return TPropValue(Plocha(static_cast<TPorostniSkupina*>(r)));
}
void WritePSK_P(TElement* r, const TColumnDef&, const TPropValue& v)
{
    // Stores the area only; WritePSK_P_TAX also scales the storeys and recomputes their stocks.
    // The casts here are unchecked, so these routines fit only columns of a group.
    SetPSK_P(static_cast<TPorostniSkupina*>(r), PropValueFloat(v));
}
void WritePSK_P_TAX(TElement* r, const TColumnDef&, const TPropValue& v)
{
    SetPSK_P_TAX(static_cast<TPorostniSkupina*>(r), PropValueFloat(v));
}
TPropValue ReadAreaNothing(TElement*, const TColumnDef&) { return TPropValue(0.0); }
void WritePSK_KVAL_Vypocet(TElement* r, const TColumnDef&, const TPropValue& v)
{
    SetPSK_KVAL_Vypocet(static_cast<TPorostniSkupina*>(r), qint32(PropValueOrdinal(v)));
}
void WritePSK_KVAL_BezVypoctu(TElement* r, const TColumnDef&, const TPropValue& v)
{
    SetPSK_KVAL_BezVypoctu(static_cast<TPorostniSkupina*>(r), qint32(PropValueOrdinal(v)));
}

TPropValue ReadSkup(TElement* r, const TColumnDef& col)
{
    auto* g = static_cast<TPorostniSkupina*>(r);
    if (!std::strcmp(col.name, "Skup_TO_P")) return TPropValue(Skup_TO_P(g));
    if (!std::strcmp(col.name, "Skup_TV_P")) return TPropValue(Skup_TV_P(g));
    if (!std::strcmp(col.name, "Skup_PRO_P")) return TPropValue(Skup_PRO_P(g));
    if (!std::strcmp(col.name, "Skup_TV_PRO_P")) return TPropValue(Skup_TV_PRO_P(g));
    // An unknown name reads as 0, while WriteSkup sends any other name to SetSkup_PomRek_DomVyst,
    // which only reports.
    return TPropValue(0.0);
}
void WriteSkup(TElement* r, const TColumnDef& col, const TPropValue& v)
{
    auto* g = static_cast<TPorostniSkupina*>(r);
    const double x = PropValueFloat(v);
    if (!std::strcmp(col.name, "Skup_TO_P"))
        SetSkup_TO_P(g, x);
    else if (!std::strcmp(col.name, "Skup_TV_P"))
        SetSkup_TV_P(g, x);
    else if (!std::strcmp(col.name, "Skup_PRO_P"))
        SetSkup_PRO_P(g, x);
    else if (!std::strcmp(col.name, "Skup_TV_PRO_P"))
        SetSkup_TV_PRO_P(g, x);
    else
        SetSkup_PomRek_DomVyst(g, x);
}

TPropValue ReadZAL_P(TElement* r, const TColumnDef&)
{
    return TPropValue(PlochaZalesneni(static_cast<TEtaz*>(r)));
}
void WriteZAL_P(TElement* r, const TColumnDef&, const TPropValue& v)
{
    SetPlochaZalesneni(static_cast<TEtaz*>(r), PropValueFloat(v));
}
TPropValue ReadZAL_P_TAX(TElement* r, const TColumnDef&)
{
    return TPropValue(ZAL_P_TAX(static_cast<TEtaz*>(r)));
}
void WriteZAL_P_TAX(TElement* r, const TColumnDef&, const TPropValue& v)
{
    SetZAL_P_TAX(static_cast<TEtaz*>(r), PropValueFloat(v));
}

TPropValue ReadEtazAreaXml(TElement* r, const TColumnDef& col)
{
    auto* e = static_cast<TEtaz*>(r);
    const double v = !std::strcmp(col.name, "ETAZ_PP_XML") ? e->m_c.FETAZ_PP : e->m_c.FETAZ_PS;
    // Two decimals with a point, so 2.5 reads "2.50"; NaN and infinities read "0.00".
    return TPropValue(QString::number(Finite(v), 'f', 2));
}
void WriteEtazAreaXml(TElement* r, const TColumnDef& col, const TPropValue& v)
{
    // Only the named area is replaced; shares, stocks and fellings are not recomputed from it. Any
    // column other than ETAZ_PP_XML means ETAZ_PS.
    auto* e = static_cast<TEtaz*>(r);
    const double x = StrToFloatNoSpaces(PropValueString(v));
    (!std::strcmp(col.name, "ETAZ_PP_XML") ? e->m_c.FETAZ_PP : e->m_c.FETAZ_PS) = x;
    NoteForestChange();
}

TPropValue ReadPLOCHA_DREVINY(TElement* r, const TColumnDef&)
{
    auto* d = static_cast<TDrevina*>(r);
    // Reading recomputes the areas of all species in the storey, because the rounding difference
    // depends on all of them. So a read writes to the records and notes a change. A species
    // without a storey returns its stored value.
    if (TEtaz* e = d->OwnerEtaz()) VypocitejPlochyDrevin(e);
    return TPropValue(d->m_c.FPLOCHA_DREVINY);
}
TPropValue ReadPLOCHA_DREVINY_XML(TElement* r, const TColumnDef& col)
{
    const double area = PropValueFloat(ReadPLOCHA_DREVINY(r, col));
    return TPropValue(QString::number(Hundredths(area * 100), 'f', 2));
}
void WritePLOCHA_DREVINY_XML(TElement* r, const TColumnDef&, const TPropValue& v)
{
    // Within a storey this value lasts only until the next read, which computes the area again
    // from share and stand area.
    static_cast<TDrevina*>(r)->m_c.FPLOCHA_DREVINY = StrToFloatNoSpaces(PropValueString(v));
    NoteForestChange();
}
