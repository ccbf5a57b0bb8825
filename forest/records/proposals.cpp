/*
 * Looks species up in a built-in table, computes thinning percentages, and writes or withdraws
 * cleaning, thinning, felling and afforestation values on one storey. Lookups run through
 * Position, whose 1-based result gives the growth type and, by fixed position ranges, the
 * admixture group; ComputeThinningPercent uses both. The storey operations write fields straight
 * into the record, reset marks through MarkInfo and reach the species with ForEachSpecies. Nothing
 * is kept here between calls, so what later calls see is the record itself, its edited flags and
 * the change reported by NoteForestChange.
 */
#include "forest/records/proposals.h"

#include "forest/codes/numbers.h"
#include "forest/element/changeclock.h"
#include "forest/records/colourmarks.h"
#include "forest/records/stock.h"
#include "forest/records/totals.h"
#include "platform/ui/userinteraction.h"

#include <algorithm>
#include <cmath>

namespace {

// The built-in species table: code and growth type, in the order of their
// positions (1 to 82).
struct TSpeciesRow {
    const char* code;
    int growthType;
};
// The order of the rows carries meaning: AdmixtureGroup tests fixed positions and FindDrevinaIndex
// returns them, so a row inserted or moved shifts the groups of the rows after it. BO stands at 15
// and BR at 51.
constexpr TSpeciesRow kSpecies[] = {{"SM", 0}, {"SMP", 0}, {"SMC", 0}, {"SMS", 0}, {"SMO", 0}, {"SME", 0},
    {"SMX", 0}, {"JD", 3}, {"JDO", 3}, {"JDJ", 3}, {"JDK", 3}, {"JDV", 3}, {"JDX", 3}, {"DG", 12}, {"BO", 1},
    {"BOC", 1}, {"BKS", 1}, {"VJ", 1}, {"LMB", 1}, {"BOP", 1}, {"BOX", 1}, {"KOS", 13}, {"BL", 1}, {"MD", 2},
    {"MDX", 2}, {"TS", 13}, {"JAL", 13}, {"JX", 13}, {"DB", 4}, {"DBS", 4}, {"DBZ", 4}, {"DBC", 4},
    {"DBP", 4}, {"DBB", 4}, {"DBX", 4}, {"CER", 4}, {"BK", 5}, {"HB", 10}, {"JV", 5}, {"KL", 5}, {"BB", 5},
    {"JVJ", 5}, {"JVX", 5}, {"JS", 6}, {"JSA", 6}, {"JSU", 6}, {"JL", 4}, {"JLH", 4}, {"JLV", 4}, {"AK", 11},
    {"BR", 7}, {"BRP", 7}, {"JR", 7}, {"BRK", 7}, {"MK", 7}, {"OR", 4}, {"ORC", 4}, {"PL", 4}, {"TR", 5},
    {"STR", 5}, {"HR", 5}, {"JB", 5}, {"LTX", 5}, {"LP", 5}, {"LPV", 5}, {"LPS", 5}, {"OL", 8}, {"OLS", 8},
    {"OLZ", 8}, {"OS", 9}, {"TP", 9}, {"TPC", 9}, {"TPX", 9}, {"TPS", 9}, {"JIV", 9}, {"VR", 9}, {"KS", 5},
    {"KJ", 13}, {"PJ", 9}, {"LMX", 9}, {"KR", 13}, {"SOU", 0}};
constexpr int kSpeciesCount = int(std::size(kSpecies));
// Catches a row added or dropped, but not two rows swapped.
static_assert(kSpeciesCount == 82);

// Thinning percentages by group q (1-5), stocking z (7-10) and decade d (1-9).
constexpr int kThinning[5][4][9] = {{{0, 1, 2, 2, 2, 2, 2, 2, 2}, {0, 2, 3, 3, 2, 2, 2, 2, 2},
                                        {0, 7, 4, 3, 3, 3, 3, 2, 2}, {0, 14, 12, 11, 9, 8, 7, 6, 6}},
    {{10, 4, 4, 4, 3, 2, 2, 2, 2}, {29, 4, 4, 4, 4, 3, 3, 3, 2}, {38, 16, 7, 5, 4, 4, 3, 3, 3},
        {47, 24, 17, 12, 10, 8, 7, 6, 6}},
    {{4, 4, 5, 5, 4, 3, 3, 3, 2}, {6, 4, 6, 6, 5, 4, 3, 3, 3}, {14, 7, 7, 6, 6, 5, 4, 3, 3},
        {19, 15, 14, 12, 11, 10, 9, 8, 8}},
    {{0, 2, 1, 2, 2, 2, 1, 1, 1}, {0, 10, 4, 2, 2, 2, 2, 1, 1}, {0, 16, 13, 10, 6, 4, 2, 1, 1},
        {0, 21, 21, 18, 16, 13, 11, 10, 9}},
    {{0, 3, 3, 3, 3, 2, 2, 2, 2}, {0, 8, 3, 4, 3, 3, 2, 2, 2}, {0, 17, 9, 3, 3, 3, 2, 2, 2},
        {0, 26, 17, 12, 10, 8, 7, 6, 6}}};

enum class TAdmixture { None, Third, Half, Double };
// Groups go by position and not by growth type: OS (70), TP (71) and VR (76) share growth type 9,
// yet TP is halved and the other two doubled. Position 0, a code not found, matches no range and
// gives None.
TAdmixture AdmixtureGroup(int position)
{
    const auto in = [position](int a, int b) { return position >= a && position <= b; };
    if (in(1, 16) || in(18, 21) || in(23, 25) || position == 28 || position == 56 || position == 57)
        return TAdmixture::Third;
    if (in(29, 49) || in(63, 69) || position == 71 || position == 72) return TAdmixture::Half;
    if (in(50, 55) || in(59, 62) || position == 70 || position == 75 || position == 76)
        return TAdmixture::Double;
    return TAdmixture::None;
}

// Position 1-82, or 0 when not found.
int Position(const QString& code)
{
    QString key = code.toUpper();
    // The search still goes on after the message; no table key is that short, so the result is 0.
    if (key.size() < 2)
        dx::ui::ui().message(QStringLiteral("Chybné zadání dřeviny"), dx::ui::MessageKind::Warning);
    // Table codes are padded the same way below, so "BK" and "BK " are equal while "BKS" remains a
    // different key.
    if (key.size() == 2) key += QLatin1Char(' ');
    for (int i = 0; i < kSpeciesCount; ++i) {
        QString entry = QString::fromLatin1(kSpecies[i].code);
        if (entry.size() == 2) entry += QLatin1Char(' ');
        if (entry == key) return i + 1;
    }
    return 0;
}

// Marks of the named properties back to clInfoBk (only where the record has
// a mark list).
void MarkInfo(TObecnyLesniPrvek* r, std::initializer_list<const char*> names)
{
    for (const char* n : names) SetBarva(r, QString::fromLatin1(n), clInfoBk);
}

// The storey's live species, in order (none made).
void ClearThinningOfSpecies(TEtaz* e)
{
    ForEachSpecies(e, [](TDrevina* d) {
        d->SetBylEditovan(true);
        d->m_c.FDR_TV2 = 0;
        d->m_c.FN_ProcentoTV = 0;
        d->m_c.FN_ObjemHaTV2 = 0;
        MarkInfo(d, {"DR_TV", "N_ProcentoTV", "N_ObjemHaTV"});
    });
}

// The walk goes on after the first hit because each further flagged species has to be reported:
// three flagged species give two messages. The pointer to member lets the felling and thinning
// flags share this walk, and column only supplies the name in the message.
bool FlaggedAlone(TEtaz* e, bool TDrevinaCols::*flag, const char* column)
{
    bool found = false;
    ForEachSpecies(e, [&](TDrevina* d) {
        if (!(d->m_c.*flag)) return;
        if (found)
            dx::ui::ui().message(QStringLiteral("Pozor v etáži \"") + e->CeleOznaceni()
                + QStringLiteral("\" je ") + QString::fromLatin1(column)
                + QStringLiteral(" zapsána u dvou dřevin"));
        found = true;
    });
    return found;
}

}  // namespace

// ---- species table

int FindDrevinaIndex(const QString& code)
{
    const int p = Position(code);
    return p > 0 ? p : kSpeciesCount + 1;
}

int FindDrevinaGrowthType(const QString& code)
{
    const int p = Position(code);
    return p > 0 ? kSpecies[p - 1].growthType : 14;
}

qint32 UpravaHodnotnePrimesi(const QString& code, qint32 percent, bool thirdAndHalf, bool doubled)
{
    // Position is used directly because its 0 falls into the None group, which returns percent
    // unlimited.
    const int p = Position(code);
    switch (AdmixtureGroup(p)) {
    case TAdmixture::Third:
        return thirdAndHalf ? std::min(percent / 3, 100) : percent;
    case TAdmixture::Half:
        return thirdAndHalf ? std::min(percent / 2, 100) : percent;
    case TAdmixture::Double:
        // Doubling is done in 64 bits so that a large percent cannot overflow before the limit of
        // 100 is applied.
        return doubled ? qint32(std::min<qint64>(qint64(percent) * 2, 100)) : percent;
    case TAdmixture::None:
        break;
    }
    return percent;
}

qint32 ComputeThinningPercent(
    const QString& code, qint32 zakm, qint32 vek, bool zasetrovat, QChar ltSecond, qint32 bonA, qint32 zast)
{
    const int type = FindDrevinaGrowthType(code);
    // q is the 1-based group of the thinning table; 0 means that no group applies and the result
    // stays 99.
    int q = 0;
    switch (type) {
    case 1:
    case 2:
        q = 3;
        break;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
        q = 4;
        break;
    case 4:
    case 11:
        q = 5;
        break;
    case 0:
    case 3:
    case 12:
        // A site index, when present, decides alone; the forest type letter is read only when bonA
        // is 0.
        if (bonA != 0)
            q = bonA >= 24 ? 2 : 1;
        else
            q = QStringLiteral("BDGHLOPQRSTV").contains(ltSecond.toUpper()) && ltSecond != QLatin1Char(' ')
                ? 2
                : 1;
        break;
    default:
        q = 0;
        break;
    }
    qint32 result = 99;
    if (q != 0) {
        // Column d holds the value at age (d + 1) × 10 and r is the weight of the next column in
        // tenths. Age 56 gives d = 4 and r = 6; for beech at stocking 10 that is (18 × 4 + 16 × 6)
        // / 10 = 16.8, rounded to 17.
        int d = vek / 10 - 1;
        int r = vek % 10;
        const int z = std::min(zakm, 10);
        // Ages from 110 up read the last column. Ages 100 to 109 already have d = 9, and the next
        // column is held at 9 by the lookup.
        if (d > 9) {
            d = 9;
            r = 10;
        }
        // Ages below 20 read the first column unblended, which also discards the negative
        // remainder of a negative age.
        if (d < 1) {
            d = 1;
            r = 0;
        }
        // The test for z below 7 must come before the lookup, since z - 7 would be a negative
        // index there.
        const auto table = [&](int k) { return z < 7 ? 0 : kThinning[q - 1][z - 7][std::min(k, 9) - 1]; };
        result = RoundHalfEven((double(table(d)) * (10 - r) + double(table(d + 1)) * r) / 10);
    }
    // The 99 of an ungrouped species is adjusted too: JX has growth type 13 but lies in the
    // dividing group, so under 25 % with the setting on it gives 99 / 3 = 33.
    if (result > 0 && zast < 25) result = UpravaHodnotnePrimesi(code, result, zasetrovat, true);
    return result;
}

// ---- proposals

void navrhniProrezavku1(TEtaz* e)
{
    const double ps = e->m_c.FETAZ_PS;
    e->m_c.FPRO_P = std::isfinite(ps) && ps > 0 ? ps : 0;
    e->Texts().Set(TEtaz_FPRO_NAL, QStringLiteral("1"));
    e->m_c.FPRO_POC = 1;
    NoteForestChange();
}

void navrhniProbirku1(TEtaz* e)
{
    // A NaN or infinite operand makes the difference non-finite, so one test on the result covers
    // both areas.
    const double a = e->m_c.FETAZ_PS - e->m_c.FTO_P;
    // A felling area larger than the storey leaves nothing to thin.
    e->m_c.FTV_P = std::isfinite(a) && a > 0 ? a : 0;
    e->Texts().Set(TEtaz_FTV_NAL, QStringLiteral("1"));
    e->m_c.FTV_POC = 1;
    NoteForestChange();
}

// ---- cancelling and clearing

void ZrusProrezavku(TEtaz* e)
{
    e->SetBylEditovan(true);
    e->m_c.FPRO_P = 0;
    e->Texts().Set(TEtaz_FPRO_NAL, QString());
    e->m_c.FPRO_POC = 0;
    MarkInfo(e, {"PRO_P", "PRO_POC", "PRO_NAL"});
}

void ZrusProbirku(TEtaz* e)
{
    e->SetBylEditovan(true);
    e->m_c.FTV_P = 0;
    e->Texts().Set(TEtaz_FTV_NAL, QString());
    e->m_c.FTV_POC = 0;
    // The storey lists the area's mark under its recorded name.
    MarkInfo(e, {"TV_P", "TV_P_TAX", "TV_POC", "TV_NAL"});
    ClearThinningOfSpecies(e);
}

void SmazKubikyVProbirce(TEtaz* e)
{
    e->SetBylEditovan(true);
    ClearThinningOfSpecies(e);
}

void SmazKubikyVTezbe(TEtaz* e)
{
    e->SetBylEditovan(true);
    ForEachSpecies(e, [](TDrevina* d) {
        d->SetBylEditovan(true);
        d->m_c.FDR_TO2 = 0;
        MarkInfo(d, {"DR_TO"});
    });
}

void ZrusTezbu(TEtaz* e)
{
    e->m_c.FTO_P = 0;
    e->Texts().Set(TEtaz_FTO_NAL, QString());
    e->Texts().Set(TEtaz_FTO_DUVOD, QString());
    e->Texts().Set(TEtaz_FTO_ZPUSOB, QString());
    MarkInfo(e, {"TO_P_TAX", "TO_ZPUSOB", "TO_NAL"});
    e->SetBylEditovan(true);
    ForEachSpecies(e, [](TDrevina* d) {
        // The old volume must be tested before it is zeroed, otherwise no species would be marked
        // edited.
        if (d->m_c.FDR_TO2 != 0) d->SetBylEditovan(true);
        d->m_c.FDR_TO2 = 0;
        MarkInfo(d, {"DR_TO"});
    });
    NoteForestChange();
}

void ZrusZalesneni(TEtaz* e)
{
    TZalesneniMN* rows = e->ZalesneniMN();
    // PresunDoSmazZalesneni takes the row out of this list, so counting down keeps the indexes
    // still to be visited valid.
    for (int i = rows->Count() - 1; i >= 0; --i)
        if (TZalesneni* z = rows->At(i)) e->PresunDoSmazZalesneni(z);
    e->m_c.FZAL_P_TAX = 0;
    e->Texts().Set(TEtaz_FZAL_DRUH, QStringLiteral("-"));
    MarkInfo(e, {"ZAL_P_TAX", "ZAL_DRUH"});
    e->SetBylEditovan(true);
}

// ---- felling volumes and flags

void DoplnDR_TOPoTBH(TEtaz* e)
{
    // Has to live until the end of the function, so that the stock per hectare is read over bark
    // in the whole loop.
    TStockOverBarkScope overBark;
    const double toP = std::isfinite(e->m_c.FTO_P) && e->m_c.FTO_P > 0 ? e->m_c.FTO_P : 0;
    const double tbh = std::isfinite(e->m_c.FTBH_P) && e->m_c.FTBH_P > 0 ? e->m_c.FTBH_P : 0;
    const double part = tbh * e->m_c.FProcentoTBH / 100;
    ForEachSpecies(e, [&](TDrevina* d) {
        const TColor c = GetBarva(d, QStringLiteral("DR_TO"));
        if (c == clYellow || c == clWhite || c == clInfoBk) {
            const double ha = d->m_c.FDR_ZAS_HA2;
            // Both parts are summed before the single rounding. With 250 per ha, TO_P 0.4, TBH_P
            // 0.5 and 20 % this is 100 + 25 = 125. The lower limit of 0 also covers a negative
            // stock or percentage.
            d->m_c.FDR_TO2 = std::max(RoundHalfEven(ha * toP + ha * part), 0);
        } else if (c != clFuchsia && c != clAqua && c != cl3DLight) {
            dx::ui::ui().message(QStringLiteral("To je ale divná barva políčka."));
        }
        d->SetBylEditovan(true);
    });
}

bool ExistujeJedinaProTO_P(TEtaz* e) { return FlaggedAlone(e, &TDrevinaCols::FJedinaProTO_P, "TO_P"); }
bool ExistujeJedinaProTV_P(TEtaz* e) { return FlaggedAlone(e, &TDrevinaCols::FJedinaProTV_P, "TV_P"); }

void SmazVicenezJednuJedinouProTV_P(TEtaz* e)
{
    bool first = true;
    ForEachSpecies(e, [&](TDrevina* d) {
        // Clears by order alone: the first species keeps its flag as it stands, and the later ones
        // lose theirs.
        if (!first) d->m_c.FJedinaProTV_P = false;
        first = false;
    });
    NoteForestChange();
}

// The order of the tests decides: a felling volume above the thinning volume wins whatever the
// areas are. The margin of 0.005 ignores tiny differences, so TV_P 1.0 with PRO_P 0.996 is not 11
// but 12.
qint32 DruhVykonu(TEtaz* e)
{
    if (Etaz_TV(e) < Etaz_TO(e)) return 10;
    if (e->m_c.FTV_P - e->m_c.FPRO_P > 0.005) return 11;
    if (e->m_c.FPRO_P > 0.005) return 12;
    return 0;
}
