/*
 * Adds up the volumes, stem counts and basal areas of species records into storey sums, and the
 * storey sums into totals for any branch of the forest tree. A reading goes down through
 * SubtreeTotals and AddChildren to StoreyTotals, which walks the live species once and fills one
 * array; both the storey and the composites on the way keep that array until the change clock
 * moves or the bark switch turns. In the other direction, Spread divides a storey stock over the
 * species by their shares. It writes through SetVolume, which moves the clock, so the sums it
 * reads back straight afterwards are fresh.
 */
#include "forest/records/totals.h"

#include "forest/codes/numbers.h"
#include "forest/element/changeclock.h"
#include "forest/records/colourmarks.h"
#include "forest/records/stock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// Reads a stored volume as it is presented, so whatever is summed through here follows the bark
// switch, one species at a time.
qint32 Volume(TDrevina* d, qint32 TDrevinaCols::*f) { return StockVolumeOut(d, d->m_c.*f); }

// The storey sums the subtree totals add, in this order.
enum TTotal : int {
    kZasCelk,
    kZasHa,
    kObjSous,
    kPocetKmenu,
    kVycetniZakladna,
    kTVyb,
    kTL8_16,
    kTL16_24,
    kTL24_36,
    kTL36_52,
    kTL52_72,
    kTL72_plus,
    kTV,
    kTO,
    kTotals
};
using TTotals = std::array<double, kTotals>;

// Parallel to TTotal: entry k is the column summed into total k, so a new total needs its place in
// both. The three null entries are not plain volumes; StoreyTotals adds them by hand.
constexpr qint32 TDrevinaCols::*kVolumeOf[kTotals] = {&TDrevinaCols::FDR_ZAS_CEL2, &TDrevinaCols::FDR_ZAS_HA2,
    nullptr, nullptr, nullptr, &TDrevinaCols::FTVyb, &TDrevinaCols::FTL8_16, &TDrevinaCols::FTL16_24,
    &TDrevinaCols::FTL24_36, &TDrevinaCols::FTL36_52, &TDrevinaCols::FTL52_72, &TDrevinaCols::FTL72_plus,
    &TDrevinaCols::FDR_TV2, &TDrevinaCols::FDR_TO2};

// The variant a kept total is valid for: the volumes depend on the switch.
quint32 Variant() { return StockUnderBark() ? 1 : 0; }

// Every storey sum of one storey, each rounded: one walk of the species
// gives them all, kept with the change clock's reading for the next one
// asked.
TTotals StoreyTotals(TEtaz* e)
{
    TSubtreeSums& kept = e->KeptSums();
    // The length is checked because the copy below goes into a fixed array; a kept vector of
    // another length is passed over and the species are walked again.
    if (const std::vector<double>* k = kept.Get(TSubtreeSums::kTotals, Variant());
        k && k->size() == size_t(kTotals)) {
        TTotals t {};
        std::copy(k->begin(), k->end(), t.begin());
        return t;
    }
    // Adding in double lets fractions such as basal areas 12.25 + 8.25 = 20.5 last until the
    // rounding at the end.
    TTotals sum {};
    ForEachSpecies(e, [&](TDrevina* d) {
        for (int k = 0; k < kTotals; ++k)
            if (kVolumeOf[k]) sum[size_t(k)] += Volume(d, kVolumeOf[k]);
        sum[kObjSous] += OBJ_SOUS(d);
        sum[kPocetKmenu] += d->m_c.FPOCET_KMENU;
        sum[kVycetniZakladna] += d->m_c.FVYCETNI_ZAKLADNA;
    });
    // Rounded before keeping, so that a subtree adds the same integers the storeys show: two
    // storeys of basal area 1.5 make 2 + 2 = 4, not 3.
    for (double& v : sum) v = RoundHalfEven(v);
    kept.Keep(TSubtreeSums::kTotals, Variant(), {sum.begin(), sum.end()});
    return sum;
}

// The cast drops nothing, since StoreyTotals has already rounded the value.
qint32 StoreySum(TEtaz* e, TTotal k) { return qint32(StoreyTotals(e)[size_t(k)]); }

void AddTotals(TTotals& into, const TTotals& v)
{
    for (size_t k = 0; k < into.size(); ++k) into[k] += v[k];
}

// Declared ahead because AddChildren and SubtreeTotals call each other down the tree.
TTotals SubtreeTotals(TElement* e);

// The element as a T, answered from the class it is registered as (every
// record and set class is), without dynamic_cast's cost on every node of
// every subtree summed.
template <class T> T* As(TElement* e)
{
    return e && e->InheritsFrom(&T::StaticClass()) ? static_cast<T*>(e) : nullptr;
}

// The children of a record that are summed: every child but the record's
// deleted-children sets.
void AddChildren(TElement* e, TTotals& sum)
{
    auto* ent = dynamic_cast<TEntity*>(e);
    if (!ent) return;
    // Null when e is a set rather than a record; the deleted-set test then does not apply and the
    // set's elements go on to the class test below.
    auto* rec = As<TLesniPrvek>(e);
    for (int i = 0, n = ent->Count(); i < n; ++i) {
        TElement* c = ent->Get(i);
        if (!c || (rec && rec->IsDeletedChildrenSet(c))) continue;
        // Only forest records and their sets hold storeys.
        if (!As<TObecnyLesniPrvek>(c)) continue;
        AddTotals(sum, SubtreeTotals(c));
    }
}

// Totals of the branch under e, with storeys as the leaves of the recursion. Only a
// TLesniSlozenyPrvek has a place to keep them; for other elements the children are walked again,
// though composites below may still answer from what they kept.
TTotals SubtreeTotals(TElement* e)
{
    if (auto* storey = As<TEtaz>(e)) return StoreyTotals(storey);
    // Below a storey there are no storeys; a species subtree adds nothing.
    if (As<TDrevina>(e) || As<TDrevinaMN>(e)) return TTotals {};
    auto* composite = As<TLesniSlozenyPrvek>(e);
    if (composite)
        if (const std::vector<double>* kept = composite->SubtreeSums().Get(TSubtreeSums::kTotals, Variant());
            kept && kept->size() == size_t(kTotals)) {
            TTotals t {};
            std::copy(kept->begin(), kept->end(), t.begin());
            return t;
        }
    TTotals sum {};
    AddChildren(e, sum);
    if (composite) composite->SubtreeSums().Keep(TSubtreeSums::kTotals, Variant(), {sum.begin(), sum.end()});
    return sum;
}

// The rounding also brings the double sum back into the integer range, which many large storeys
// together could leave.
qint32 SubtreeSum(TLesniPrvek* r, TTotal k) { return RoundHalfEven(SubtreeTotals(r)[size_t(k)]); }

// Writes a presented volume of the species (the switch converts it) and
// counts the change.
void SetVolume(TDrevina* d, qint32 TDrevinaCols::*f, qint32 presented)
{
    // The clock has to move after the write: otherwise the storey and its parents would go on
    // answering sums kept from before it.
    d->m_c.*f = StockVolumeIn(d, presented);
    NoteForestChange();
}

qint32 RoundQuotient(double num, double den)
{
    // A zero, negative, infinite or NaN divisor gives 0, so a storey without a usable area gets no
    // stock per hectare.
    if (!(std::isfinite(den) && den > 0)) return 0;
    return RoundHalfEven(num / den);
}

// The spreading of a storey stock: given is the field spread by shares,
// other the one that follows (per hectare or total).
void Spread(TEtaz* e, qint32 v, bool total)
{
    TDrevinaMN* ds = DrevinyKdyzJsou(e);
    if (!ds || ds->Count() == 0) return;
    const double ps = e->m_c.FETAZ_PS;
    const auto given = total ? &TDrevinaCols::FDR_ZAS_CEL2 : &TDrevinaCols::FDR_ZAS_HA2;
    const auto other = total ? &TDrevinaCols::FDR_ZAS_HA2 : &TDrevinaCols::FDR_ZAS_CEL2;
    const QString givenName = total ? QStringLiteral("DR_ZAS_CEL") : QStringLiteral("DR_ZAS_HA");
    const QString otherName = total ? QStringLiteral("DR_ZAS_HA") : QStringLiteral("DR_ZAS_CEL");
    const auto follow = [&](TDrevina* d) {
        // The given volume is read back instead of reusing the computed one, so the following
        // field is derived from what the species will present after the conversion for bark.
        const qint32 g = Volume(d, given);
        SetVolume(
            d, other, total ? RoundQuotient(g, ps) : RoundHalfEven(double(g) * (std::isfinite(ps) ? ps : 0)));
    };
    TDrevina* largest = nullptr;
    for (int i = 0, n = ds->Count(); i < n; ++i) {
        TDrevina* d = ds->At(i);
        if (!d) continue;
        SetVolume(d, given, RoundHalfEven(double(v) * d->m_c.FZAST / 100));
        SetBarva(d, givenName, clAqua);
        SetBarva(d, otherName, clInfoBk);
        follow(d);
        // The strict comparison keeps the first of equal shares, so with 50 and 50 the remainder
        // goes to the first species.
        if (!largest || d->m_c.FZAST > largest->m_c.FZAST) largest = d;
    }
    if (!largest) return;
    // Recomputed from the species just written, because each SetVolume moved the clock past any
    // sum kept earlier.
    const qint32 sum = total ? Etaz_ZAS_CELK(e) : Etaz_ZAS_HA(e);
    // For 1001 over shares 34, 33 and 33 the parts are 340, 330 and 330, in sum 1000, and the
    // largest becomes 340 + 1001 - 1000 = 341. If the shares do not add up to 100, the whole
    // difference lands here: 100 over 50 and 30 gives 70 and 30.
    SetVolume(largest, given, RoundHalfEven(double(Volume(largest, given)) + v - sum));
    follow(largest);
    if (Volume(largest, given) < 0) SetVolume(largest, given, 0);
}

qint32 SplitSum(TDrevinaMN* set, qint32 TDrevinaCols::*f, bool needle)
{
    if (!set) return 0;
    qint64 sum = 0;
    for (int i = 0, n = set->Count(); i < n; ++i)
        if (TDrevina* d = set->At(i))
            if (d->GetPropertyBooleanByName(QStringLiteral("Jehlicnaty")) == needle) sum += Volume(d, f);
    // The sum runs in 64 bits and is clamped, so an oversized result stops at the integer limit
    // instead of wrapping round.
    return qint32(
        std::clamp<qint64>(sum, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

}  // namespace

TDrevinaMN* DrevinyKdyzJsou(TEtaz* e)
{
    for (int i = 0, n = e->Count(); i < n; ++i) {
        TElement* c = e->Get(i);
        // The class alone does not single out the live set, so a set that the storey names as one
        // for deleted children is passed over.
        if (auto* s = dynamic_cast<TDrevinaMN*>(c); s && !e->IsDeletedChildrenSet(s)) return s;
    }
    return nullptr;
}

// ---- tree levels

QString NazevUrovne(TUrovenPlneni level, const QString& zvlStText)
{
    // Indexed by the numeric level, 0 for poOddeleni to 13 for poKategorii1, so the order must
    // stay that of the enum.
    static const char* const kNames[] = {"Oddeleni", "Dilec", "Porost", "PorostniSkupina", "Etaz", "Navrh",
        "Drevina", "Evidence", "Poskozeni", "Zalesneni", "JinyPozemek", "Ostatni", "Bezlesi", "Kategorie"};
    if (level == PoZvlSt) return zvlStText;
    if (level == PoNeplnit) return QStringLiteral("Neni");
    // The two levels without an entry, 14 and 15, have returned above; a number beyond the enum
    // falls through to a null string.
    if (level < std::size(kNames)) return QString::fromLatin1(kNames[level]);
    return QString();
}

bool UrovenObsahuje(TUrovenPlneni level, TUrovenPlneni other)
{
    switch (level) {
    case poOddeleni:
    case poDilec:
    case poPorost:
        // A plain comparison of numbers: everything later in the enum counts as contained, even
        // PoZvlSt and PoNeplnit.
        return other > level;
    case poSkupinu:
        return other >= PoEtaz && other <= PoZalesneni;
    case PoEtaz:
    case PoNavrh:
        // Starts at PoDrevinu for both, so PoEtaz does not contain PoNavrh although that is the
        // next number.
        return other >= PoDrevinu && other <= PoZalesneni;
    case PoDrevinu:
        return other == PoPoskoz;
    default:
        return false;
    }
}

bool UrovenPokryva(TUrovenPlneni level, TUrovenPlneni other)
{
    return level == other || UrovenObsahuje(level, other);
}

// ---- storey sums

qint32 Etaz_TO(TEtaz* e) { return StoreySum(e, kTO); }
qint32 Etaz_TV(TEtaz* e) { return StoreySum(e, kTV); }
qint32 Etaz_ZAS_CELK(TEtaz* e) { return StoreySum(e, kZasCelk); }
qint32 Etaz_ZAS_HA(TEtaz* e) { return StoreySum(e, kZasHa); }
qint32 Etaz_POCET_KMENU(TEtaz* e) { return StoreySum(e, kPocetKmenu); }
qint32 Etaz_VYCETNI_ZAKLADNA(TEtaz* e) { return StoreySum(e, kVycetniZakladna); }
qint32 Etaz_TVyb(TEtaz* e) { return StoreySum(e, kTVyb); }
qint32 Etaz_TL8_16(TEtaz* e) { return StoreySum(e, kTL8_16); }
qint32 Etaz_TL16_24(TEtaz* e) { return StoreySum(e, kTL16_24); }
qint32 Etaz_TL24_36(TEtaz* e) { return StoreySum(e, kTL24_36); }
qint32 Etaz_TL36_52(TEtaz* e) { return StoreySum(e, kTL36_52); }
qint32 Etaz_TL52_72(TEtaz* e) { return StoreySum(e, kTL52_72); }
qint32 Etaz_TL72_plus(TEtaz* e) { return StoreySum(e, kTL72_plus); }
qint32 Etaz_OBJ_SOUS(TEtaz* e) { return StoreySum(e, kObjSous); }

qint32 EtazN_ObjemHaTV(TEtaz* e)
{
    // This volume has no place in TTotal, so it is summed anew on each call and nothing is kept.
    double sum = 0;
    ForEachSpecies(e, [&](TDrevina* d) { sum += Volume(d, &TDrevinaCols::FN_ObjemHaTV2); });
    return RoundHalfEven(sum);
}

qint32 ZAST_SOUSI_VETAZI(TEtaz* e)
{
    double sum = 0;
    ForEachSpecies(e, [&](TDrevina* d) { sum += double(d->m_c.FZAST) / 100 * d->m_c.FPROC_SOUS / 100; });
    return RoundHalfEven(100 * sum);
}

void Etaz_ZAS_CELKRozpocit(TEtaz* e, qint32 v) { Spread(e, v, true); }
void Etaz_ZAS_HARozpocit(TEtaz* e, qint32 v) { Spread(e, v, false); }

// ---- needle-leaved and broadleaved sums

qint32 TV_jehlicnata(TDrevinaMN* set) { return SplitSum(set, &TDrevinaCols::FDR_TV2, true); }
qint32 TO_jehlicnata(TDrevinaMN* set) { return SplitSum(set, &TDrevinaCols::FDR_TO2, true); }
qint32 TV_listnata(TDrevinaMN* set) { return SplitSum(set, &TDrevinaCols::FDR_TV2, false); }
qint32 TO_listnata(TDrevinaMN* set) { return SplitSum(set, &TDrevinaCols::FDR_TO2, false); }

void DescribeSpeciesSetTotals(TClassBuilder<TDrevinaMN>& b)
{
    b.readOnly("TV_jehlicnata", [](TDrevinaMN* s) { return TV_jehlicnata(s); }).never();
    b.readOnly("TO_jehlicnata", [](TDrevinaMN* s) { return TO_jehlicnata(s); }).never();
    b.readOnly("TV_listnata", [](TDrevinaMN* s) { return TV_listnata(s); }).never();
    b.readOnly("TO_listnata", [](TDrevinaMN* s) { return TO_listnata(s); }).never();
}

// ---- subtree totals

qint32 ZasobaCelkem(TLesniPrvek* r) { return SubtreeSum(r, kZasCelk); }
qint32 HektarovaZasobaCelkem(TLesniPrvek* r) { return SubtreeSum(r, kZasHa); }
qint32 SouseCelkem(TLesniPrvek* r) { return SubtreeSum(r, kObjSous); }
qint32 POCET_KMENUCelkem(TLesniPrvek* r) { return SubtreeSum(r, kPocetKmenu); }
qint32 VYCETNI_ZAKLADNACelkem(TLesniPrvek* r) { return SubtreeSum(r, kVycetniZakladna); }
qint32 TVybCelkem(TLesniPrvek* r) { return SubtreeSum(r, kTVyb); }
qint32 TL8_16Celkem(TLesniPrvek* r) { return SubtreeSum(r, kTL8_16); }
qint32 TL16_24Celkem(TLesniPrvek* r) { return SubtreeSum(r, kTL16_24); }
qint32 TL24_36Celkem(TLesniPrvek* r) { return SubtreeSum(r, kTL24_36); }
qint32 TL36_52Celkem(TLesniPrvek* r) { return SubtreeSum(r, kTL36_52); }
qint32 TL52_72Celkem(TLesniPrvek* r) { return SubtreeSum(r, kTL52_72); }
qint32 TL72_plusCelkem(TLesniPrvek* r) { return SubtreeSum(r, kTL72_plus); }

qint32 TezbyCelkem(TLesniPrvek* r)
{
    // One fetch serves both terms; they are added as doubles and rounded once, so the addition
    // cannot overflow an integer.
    const TTotals t = SubtreeTotals(r);
    return RoundHalfEven(t[kTO] + t[kTV]);
}
qint32 TezbyVychovne(TLesniPrvek* r) { return SubtreeSum(r, kTV); }

// ---- column routines

void WriteEtaz_ZAS_CELKRozpocit(TElement* record, const TColumnDef&, const TPropValue& value)
{
    // The cast is unchecked: the column must belong to storeys only. The value is narrowed to 32
    // bits before it is spread.
    Etaz_ZAS_CELKRozpocit(static_cast<TEtaz*>(record), qint32(PropValueOrdinal(value)));
}
void WriteEtaz_ZAS_HARozpocit(TElement* record, const TColumnDef&, const TPropValue& value)
{
    Etaz_ZAS_HARozpocit(static_cast<TEtaz*>(record), qint32(PropValueOrdinal(value)));
}
