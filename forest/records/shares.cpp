/*
 * Keeps the percentage shares of a storey's species and afforestation rows: sums them, recomputes
 * them from stock or planted area, brings them to 100, sorts them and finds rows by code or
 * largest share. Shares are whole numbers, so after rounding one chosen row takes the difference
 * to 100. Colour marks steer the recomputation: a blue share was entered by hand and is kept if
 * possible. Routines that change rows flag the edited ones where they alter a share, and end with
 * NoteForestChange. The Read functions at the end offer the results as columns.
 */
#include "forest/records/shares.h"

#include "forest/codes/numbers.h"
#include "forest/codes/userfeedback.h"
#include "forest/element/changeclock.h"
#include "forest/records/colourmarks.h"
#include "forest/records/stock.h"
#include "platform/ui/userinteraction.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// One setting for the whole program, off at the start; pridejDrevinuProKolDotAMaly reads it.
bool g_nabizetZast100 = false;

// A blue mark of the property becomes yellow (the value may be recomputed
// again).
void BlueToYellow(TObecnyLesniPrvek* e, const char* property)
{
    // Marks of other colours stay as they are. Once yellow, the share is no longer held fixed by
    // VypoctiZastoupeni.
    if (IsBlueMark(e, property)) SetBarva(e, QString::fromLatin1(property), clYellow);
}

QString CodeKey(const QString& code)
{
    // Removes every space, inner ones too, and ignores case: " s m" and "SM" give the same key. A
    // code of blanks gives an empty key.
    QString k = code;
    k.remove(QLatin1Char(' '));
    return k.toUpper();
}

template <class Set, class F> void EachOf(Set* set, F&& f)
{
    // Empty places in the set are skipped, so the callbacks never get a null row.
    for (int i = 0; i < set->Count(); ++i)
        if (auto* r = set->At(i)) f(r);
}

// The question dialog with a title, a first line, the question and an
// empty third line; "Ne" is the safe answer.
bool AskQuestion(const QString& title, const QString& firstLine, const QString& question)
{
    return dx::ui::ui().askYesNo(firstLine + QLatin1Char('\n') + question, title);
}

// The two overloads let one template serve both kinds of rows.
qint32& ShareOf(TDrevina* d) { return d->m_c.FZAST; }
qint32& ShareOf(TZalesneni* z) { return z->m_c.FZAL_DR_P; }

template <class Set> void FillEmptyShares(Set* set)
{
    if (set->Count() == 0) return;
    decltype(set->At(0)) donor = nullptr;
    int empty = 0;
    EachOf(set, [&](auto* r) {
        // With >= the last of several equally large rows becomes the donor.
        if (!donor || ShareOf(r) >= ShareOf(donor)) donor = r;
        if (ShareOf(r) == 0) ++empty;
    });
    // The donor gives one per cent to each empty row: it must have them
    // (a set of zeros only has nothing to give).
    if (!donor || empty == 0 || ShareOf(donor) < empty + 1) return;
    // Shares 98, 0, 0 become 96, 1, 1, so the sum does not change. As the donor had at least one
    // more than the number of empty rows, it ends at 1 or above and is never taken for an empty
    // row itself.
    EachOf(set, [&](auto* r) {
        if (ShareOf(r) != 0) return;
        ShareOf(r) = 1;
        r->SetBylEditovan(true);
        ShareOf(donor) -= 1;
        donor->SetBylEditovan(true);
    });
    NoteForestChange();
}

}  // namespace

bool NabizetZast100() { return g_nabizetZast100; }
void SetNabizetZast100(bool on) { g_nabizetZast100 = on; }

qint32 ZastoupeniDrevin(TEtaz* e)
{
    // Added up in 64 bits and then limited, so extreme stored shares cannot overflow the sum.
    qint64 sum = 0;
    EachOf(e->DrevinaMN(), [&](TDrevina* d) { sum += d->m_c.FZAST; });
    return qint32(
        std::clamp<qint64>(sum, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

qint32 ZastoupeniDrevinZal(TEtaz* e)
{
    qint64 sum = 0;
    EachOf(e->ZalesneniMN(), [&](TZalesneni* z) { sum += z->m_c.FZAL_DR_P; });
    return qint32(
        std::clamp<qint64>(sum, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// Tries three groups in turn: rows with dleZastVolne, then dleZast, then all. Within a group the
// largest share wins, the first one on a tie. Null is returned only when there is no row.
TDrevina* drevinaVeKtereSeMuzeOpravovatZastoupeni(TEtaz* e)
{
    TDrevinaMN* ds = e->DrevinaMN();
    const auto largestOf = [ds](auto accept) {
        TDrevina* best = nullptr;
        EachOf(ds, [&](TDrevina* d) {
            if (accept(d) && (!best || d->m_c.FZAST > best->m_c.FZAST)) best = d;
        });
        return best;
    };
    if (TDrevina* d = largestOf([](TDrevina* s) { return s->ZpZadZasT() == dleZastVolne; })) return d;
    if (TDrevina* d = largestOf([](TDrevina* s) { return s->ZpZadZasT() == dleZast; })) return d;
    return largestOf([](TDrevina*) { return true; });
}

void VypoctiZastoupeni(TEtaz* e)
{
    TDrevinaMN* ds = e->DrevinaMN();
    if (ds->Count() == 0) return;
    // A single row without a code is left alone, so it is not pushed up to 100.
    if (ds->Count() == 1 && ds->At(0) && CodeKey(ds->At(0)->DR_ZKR()).isEmpty()) return;

    const double reduced = RedukovanaPlochaEtDleZasoby(e);
    // Without a usable reduced area the division is skipped and the shares stay, but their sum is
    // still brought to 100 below.
    const bool hasStock = std::isfinite(reduced) && reduced > 0.00001;
    EachOf(ds, [&](TDrevina* d) {
        // FVolny holds the old share during the run, for blue rows as well: a refused change is
        // undone from it, and the last loop compares with it to find the changed rows.
        d->m_c.FVolny = d->m_c.FZAST;
        if (hasStock && !IsBlueMark(d, "ZAST"))
            d->m_c.FZAST = RoundHalfEven(RedukovanaPlochaDrDleZasoby(d) / reduced * 100);
    });

    const qint32 sum = ZastoupeniDrevin(e);
    // Shares rounded to 33, 33, 33 give 99, and the chosen row becomes 34.
    if (sum != 100) {
        if (TDrevina* fix = drevinaVeKtereSeMuzeOpravovatZastoupeni(e)) {
            const bool blue = IsBlueMark(fix, "ZAST");
            const bool farOff = std::abs(qint64(sum) - 100) > 50;
            // The value the row would get: a share of 10 with a sum of 115 would become -5. Worked
            // out in 64 bits so that it cannot overflow.
            const bool negative = qint64(fix->m_c.FZAST) - sum + 100 < 0;
            if (blue || farOff || negative) {
                QString line;
                // If several reasons hold, the later text replaces the earlier one, so a negative
                // result is the reason shown first of all.
                if (blue)
                    line = QStringLiteral("U dřeviny ") + fix->DR_ZKR()
                        + QStringLiteral(" se bude měnit zastoupení, přestože byla zadána ručně.");
                if (farOff)
                    line = QStringLiteral("Součet zastoupení jednotlivých dřevin je roven ")
                        + QString::number(sum) + QStringLiteral(", a měl by být 100");
                if (negative)
                    line = QStringLiteral("Po přepočtu bude zastoupení dřeviny ") + fix->DR_ZKR()
                        + QStringLiteral(" záporné.");
                if (!AskQuestion(QStringLiteral("Dotaz na změnu zastoupení."), line,
                        QStringLiteral("Má se zastoupení přesto změnit?"))) {
                    // On "no" all shares go back, the recomputed ones included. Marks and edited
                    // flags have not been touched by then.
                    EachOf(ds, [](TDrevina* d) { d->m_c.FZAST = d->m_c.FVolny; });
                    NoteForestChange();
                    return;
                }
            }
            fix->m_c.FZAST += 100 - sum;
            fix->SetBylEditovan(true);
            BlueToYellow(fix, "ZAST");
        }
    }
    EachOf(ds, [](TDrevina* d) {
        // Must come after the correction to 100, so that a row is judged by its final share.
        if (d->m_c.FZAST == d->m_c.FVolny) return;
        d->SetBylEditovan(true);
        BlueToYellow(d, "ZAST");
    });
    NoteForestChange();
}

void SrovnejDrevinyPodleZastoupeni(TEtaz* e)
{
    TDrevinaMN* ds = e->DrevinaMN();
    if (ds->Count() == 0) return;
    // Sorting comes first, because the flags below move to whichever row then stands at the top.
    ds->setridPodlePropertyLongInt(QStringLiteral("ZAST"), false);
    bool to = false;
    bool tv = false;
    // Noted from all rows before any is cleared. A flag that no row had is not introduced; one
    // that was set ends on the first row alone.
    EachOf(ds, [&](TDrevina* d) {
        to = to || d->m_c.FJedinaProTO_P;
        tv = tv || d->m_c.FJedinaProTV_P;
    });
    if (to) {
        EachOf(ds, [](TDrevina* d) { d->m_c.FJedinaProTO_P = false; });
        if (TDrevina* first = ds->At(0)) first->m_c.FJedinaProTO_P = true;
    }
    if (tv) {
        EachOf(ds, [](TDrevina* d) { d->m_c.FJedinaProTV_P = false; });
        if (TDrevina* first = ds->At(0)) first->m_c.FJedinaProTV_P = true;
    }
    NoteForestChange();
}

void SrovnejZalesneniPodleZastoupeni(TEtaz* e)
{
    TZalesneniMN* zs = e->ZalesneniMN();
    if (zs->Count() == 0) return;
    zs->setridPodlePropertyLongInt(QStringLiteral("ZAL_DR_P"), false);
    NoteForestChange();
}

// Sorts the afforestation rows; the species rows are not touched.
void SrovnejDrevinyZalesneniPodleZastoupeni(TEtaz* e) { SrovnejZalesneniPodleZastoupeni(e); }

TDrevina* DrevinaDleDR_ZKR(TEtaz* e, const QString& code)
{
    const QString key = CodeKey(code);
    TDrevina* found = nullptr;
    // The search does not stop at a hit, so the last row with the code is returned, or null when
    // there is none. A blank code finds a row without a code.
    EachOf(e->DrevinaMN(), [&](TDrevina* d) {
        if (CodeKey(d->DR_ZKR()) == key) found = d;
    });
    return found;
}

TZalesneni* ZalesneniDleDR_ZKR(TEtaz* e, const QString& code)
{
    const QString key = CodeKey(code);
    TZalesneni* found = nullptr;
    EachOf(e->ZalesneniMN(), [&](TZalesneni* z) {
        if (CodeKey(z->Texts().Get(TZalesneni_FZAL_DR)) == key) found = z;
    });
    return found;
}

// The species rows come first and the afforestation rows serve only when there are no species;
// "xxx" stands for neither. On a tie the first row wins.
QString DrevinaSMaxZast(TEtaz* e)
{
    TDrevina* best = nullptr;
    EachOf(e->DrevinaMN(), [&](TDrevina* d) {
        if (!best || d->m_c.FZAST > best->m_c.FZAST) best = d;
    });
    if (best) return best->DR_ZKR();
    TZalesneni* row = nullptr;
    EachOf(e->ZalesneniMN(), [&](TZalesneni* z) {
        if (!row || z->m_c.FZAL_DR_P > row->m_c.FZAL_DR_P) row = z;
    });
    if (row) return row->Texts().Get(TZalesneni_FZAL_DR);
    return QStringLiteral("xxx");
}

bool MaNejvyssiZastZEtaze(TDrevina* d)
{
    TEtaz* e = d->OwnerEtaz();
    if (!e) return true;
    const QString key = CodeKey(d->DR_ZKR());
    bool highest = true;
    // Rows with the same code are not rivals. A tie with another code counts against the row: SM
    // 50 and BK 50 are both not the highest.
    EachOf(e->DrevinaMN(), [&](TDrevina* other) {
        if (CodeKey(other->DR_ZKR()) != key && other->m_c.FZAST >= d->m_c.FZAST) highest = false;
    });
    return highest;
}

QString PopisBonVekZakmZast(TEtaz* e)
{
    TDrevina* current = e->Drevina();
    QString text
        = current ? QString::number(current->GetPropertyLongIntByName(QStringLiteral("BON_A"))) : QString();
    // Gives for example "28 60 7 SM70, BK30": BON_A of the current species, age, FZAKM, then the
    // rows. Without a current species the text begins with a blank.
    text += QLatin1Char(' ') + QString::number(e->m_c.FVEK) + QLatin1Char(' ') + QString::number(e->m_c.FZAKM)
        + QLatin1Char(' ');
    EachOf(e->DrevinaMN(),
        [&](TDrevina* d) { text += d->DR_ZKR() + QString::number(d->m_c.FZAST) + QStringLiteral(", "); });
    if (text.endsWith(QStringLiteral(", "))) text.chop(2);
    return text;
}

void Dopln1procentoDoRadkuBezZastoupeni(TDrevinaMN* set) { FillEmptyShares(set); }
void Dopln1procentoDoRadkuBezZastoupeni(TZalesneniMN* set) { FillEmptyShares(set); }

void ProcentaZalesneniDlePlochyZalesneni(TZalesneniMN* set)
{
    double total = 0;
    EachOf(set, [&](TZalesneni* z) { total += z->m_c.FZAL_P; });
    // Leaves before any row is changed, and keeps the division below away from a zero total.
    if (!std::isfinite(total) || total <= 0.001 || std::nearbyint(total * 1000) == 0) return;
    qint64 shares = 0;
    TZalesneni* largest = nullptr;
    EachOf(set, [&](TZalesneni* z) {
        const qint32 share = RoundHalfEven(z->m_c.FZAL_P / total * 100);
        // Compared before the new share is stored, as the old one is lost after that.
        if (share != z->m_c.FZAL_DR_P) z->SetBylEditovan(true);
        z->m_c.FZAL_DR_P = share;
        shares += share;
    });
    // A second pass, because the largest row must be picked from the new shares. Three equal areas
    // give 33 each, 99 in all, and the first row becomes 34.
    EachOf(set, [&](TZalesneni* z) {
        if (!largest || z->m_c.FZAL_DR_P > largest->m_c.FZAL_DR_P) largest = z;
    });
    if (largest && shares != 100) {
        largest->m_c.FZAL_DR_P = qint32(largest->m_c.FZAL_DR_P - shares + 100);
        largest->SetBylEditovan(true);
    }
    NoteForestChange();
}

void pridejDrevinuProKolDotAMaly(TEtaz* e)
{
    TDrevinaMN* ds = e->DrevinaMN();
    // The call below either adds a row or makes the existing blank one current; the count tells
    // which happened.
    const int before = ds->Count();
    ds->SetNovyNeboAktualniPrvek(QStringLiteral("   "));
    if (ds->Count() <= before) {
        ShowMessageAfterBeeps(
            QStringLiteral("Prázdný dřevinný řádek existuje. Zobrazuji existujicí dřevinný řádek."));
        return;
    }
    TDrevina* d = ds->Current();
    if (!d) return;
    d->Texts().Set(TDrevina_FDR_ZKR, QStringLiteral("   "));
    d->SetVazba(e->RId());
    if (NabizetZast100()) {
        // The new row is offered what is missing to 100: after rows of 60 and 30 it gets 10.
        d->m_c.FZAST = 100 - ZastoupeniDrevin(e);
        VlastnostiMNCreateKdyzNejsou(d);
        SetBarva(d, QStringLiteral("ZAST"), clAqua);
    }
    NoteForestChange();
}

// The readers from here on cast without a check, so each must be used as a column of the class it
// casts to.
TPropValue ReadZastoupeniDrevin(TElement* r, const TColumnDef&)
{
    return TPropValue(qint64(ZastoupeniDrevin(static_cast<TEtaz*>(r))));
}
TPropValue ReadZastoupeniDrevinZal(TElement* r, const TColumnDef&)
{
    return TPropValue(qint64(ZastoupeniDrevinZal(static_cast<TEtaz*>(r))));
}
TPropValue ReadDrevinaSMaxZast(TElement* r, const TColumnDef&)
{
    return TPropValue(DrevinaSMaxZast(static_cast<TEtaz*>(r)));
}
TPropValue ReadPopisBonVekZakmZast(TElement* r, const TColumnDef&)
{
    return TPropValue(PopisBonVekZakmZast(static_cast<TEtaz*>(r)));
}
TPropValue ReadMaNejvyssiZastZEtaze(TElement* r, const TColumnDef&)
{
    return TPropValue(qint64(MaNejvyssiZastZEtaze(static_cast<TDrevina*>(r)) ? 1 : 0));
}
