/*
 * Derives a species' stock per hectare, total stock, stem count and basal area from one another
 * and from yield tables, and sums some of these over a storey. A recalculation refreshes the held
 * table stock first, then lets the input kind decide which held value leads and which ones follow
 * from it. The fields hold volumes over bark; StockVolumeOut and StockVolumeIn convert them while
 * the global under-bark switch is on, and Recompute holds that switch off for its whole run. The
 * two check routines go by the input code's text instead and return a figure without storing it.
 * Column routines at the end apply the same conversions to property reads and writes.
 */
#include "forest/records/stock.h"

#include "forest/codes/derivations.h"
#include "forest/mensuration/species.h"
#include "forest/mensuration/stemvolume.h"
#include "platform/ui/userinteraction.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using Ext = long double;

// The single final rounding of a stock formula: halves to even; NaN, an
// infinity and a negative result (from bad input) give 0, a result beyond
// the integer range saturates.
qint32 StockRound(Ext x)
{
    if (!(x > 0)) return 0;  // also NaN
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const Ext r = std::nearbyint(x);
    // The bound is tested before the cast, because converting an out-of-range floating value to an
    // integer is undefined.
    if (!(r < Ext(std::numeric_limits<qint32>::max()))) return std::numeric_limits<qint32>::max();
    return qint32(r);
}

// A non-negative finite double, else 0.
double NonNegative(double x) { return std::isfinite(x) && x > 0 ? x : 0; }

// The storey values the species formulas use; 0 without a storey.
struct StoreyValues {
    // 10 stands for full stocking, which is why the formulas divide it by 10.
    Ext zakm = 0;    // ZAKM, tenths
    Ext etazPS = 0;  // ETAZ_PS, ha
    Ext etazPP = 0;  // ETAZ_PP, ha
};
// An area that is not finite becomes 0 here, but a negative one passes through; callers that
// divide by an area test it first.
StoreyValues StoreyOf(TDrevina* d)
{
    StoreyValues s;
    if (TEtaz* e = d->OwnerEtaz()) {
        s.zakm = e->m_c.FZAKM;
        s.etazPS = std::isfinite(e->m_c.FETAZ_PS) ? e->m_c.FETAZ_PS : 0;
        s.etazPP = std::isfinite(e->m_c.FETAZ_PP) ? e->m_c.FETAZ_PP : 0;
    }
    return s;
}

struct TableValues {
    double v = 0;  // mean-stem volume
    double v1 = 0;
    double s = 0;  // stock per hectare at full stocking, unrounded
};
// The table routine fills the three volumes by reference from species code, diameter and height.
// The stock per hectare stays unrounded, so that callers can multiply it further and round once.
TableValues TableOf(TDrevina* d)
{
    TableValues t;
    ComputeTableStockValues(d->DR_ZKR(), t.v, t.v1, d->m_c.FTLOUSTKA, d->m_c.FVYSKA, t.s);
    t.v = NonNegative(t.v);
    t.s = NonNegative(t.s);
    return t;
}

// Species types for which ComputeTableStockNew is used; the others fall back on the older tables.
bool HasPowerLawTables(int type)
{
    return type == kSpeciesTypeSpruce || type == kSpeciesTypePine || type == kSpeciesTypeOak
        || type == kSpeciesTypeBeech;
}

// Stored values through the switch, as the properties give them.
qint32 Presented(TDrevina* d, qint32 TDrevinaCols::*f) { return StockVolumeOut(d, d->m_c.*f); }

// The edited setters: a value is stored only when it changes, and a change
// marks the species edited. Callers hold the switch off, so the stored and
// the presented values are the same.
void SetEdited(TDrevina* d, qint32 TDrevinaCols::*f, qint32 v)
{
    if (d->m_c.*f == v) return;
    d->m_c.*f = v;
    d->SetBylEditovan(true);
}
void SetEdited(TDrevina* d, double TDrevinaCols::*f, double v)
{
    if (d->m_c.*f == v) return;
    d->m_c.*f = v;
    d->SetBylEditovan(true);
}

// Reports a species code that the species tables do not know: its yield
// tables are missing, so every table value of it is 0.
void ReportUnknownSpecies(TDrevina* d)
{
    // A blank code is passed over silently; the warning is for a code that was entered but is not
    // found.
    const QString code = d->DR_ZKR().trimmed();
    if (code.isEmpty() || GetGrowthSpeciesType(code) != kSpeciesTypeNotFound) return;
    dx::ui::ui().message(d->CeleOznaceni() + QStringLiteral(" Dřevina \"") + code
            + QStringLiteral("\" není v číselníku dřevin, zásoby z tabulek jsou 0."),
        dx::ui::MessageKind::Warning);
}

// The order matters: the table stock is stored before the switch because the basal-area rule and
// the DleKrZak case read it back from the record. Within a case, a value is likewise stored before
// those derived from it.
void Recompute(TDrevina* d, bool newTables)
{
    // Keeps the switch off until return, so stored and presented volumes agree in the helpers
    // called below; the earlier setting comes back on exit.
    TStockOverBarkScope overBark;
    ReportUnknownSpecies(d);
    TDrevinaCols& c = d->m_c;
    const StoreyValues st = StoreyOf(d);
    SetEdited(d, &TDrevinaCols::FZAS_TAB_HA2,
        newTables ? VypoctenaTabulkovaZasobaPoNovu(d) : VypoctenaTabulkovaZasoba(d));
    const double basalTab = newTables ? VYCETNI_ZAKLADNATabulPoNovu(d) : VYCETNI_ZAKLADNATabul(d);
    // Rule B: the basal area in the proportion of the stock to the table stock.
    const auto basalByStock = [&] {
        // With a stock of 300 against a table stock of 400 and a table basal area of 40, the
        // result is 300 / 400 * 40 = 30. A table stock of 0 gives 0 instead of a division by zero.
        const double v = c.FZAS_TAB_HA2 <= 0.001
            ? 0.0
            : double(StockRound(Ext(c.FDR_ZAS_HA2) / c.FZAS_TAB_HA2 * basalTab));
        SetEdited(d, &TDrevinaCols::FVYCETNI_ZAKLADNA, v);
    };
    // Guards the divisions by storey area; without an area the stock per hectare and the basal
    // area keep their held values.
    const bool hasArea = st.etazPS > 0.00001;
    switch (d->ZpZadZasT()) {
    case dleZast:
    case dleZastVolne:
        // Everything comes from the tables, scaled by stocking and share: stocking 8, share 50 and
        // table stock 400 give 0.8 * 0.5 * 400 = 160 per hectare.
        SetEdited(d, &TDrevinaCols::FDR_ZAS_HA2,
            newTables ? VypoctenaDR_ZAS_HAzTabulekPoNovu(d) : VypoctenaDR_ZAS_HAzTabulek(d));
        SetEdited(d, &TDrevinaCols::FDR_ZAS_CEL2,
            newTables ? VypoctenaDR_ZAS_CELzTabulekDleETAZ_PSponovu(d)
                      : VypoctenaDR_ZAS_CELzTabulekDleETAZ_PS(d));
        // Must follow the total stock, which the stem count divides by the mean-stem volume.
        SetEdited(d, &TDrevinaCols::FPOCET_KMENU, POCET_KMENUVypocteny(d));
        SetEdited(d, &TDrevinaCols::FVYCETNI_ZAKLADNA,
            double(StockRound(st.zakm / 10 * Ext(basalTab) * c.FZAST / 100)));
        break;
    case dleVsHA:
        // The entered stock per hectare leads; the total is stored first because the stem count
        // reads it.
        SetEdited(d, &TDrevinaCols::FDR_ZAS_CEL2, StockRound(Ext(c.FDR_ZAS_HA2) * st.etazPS));
        SetEdited(d, &TDrevinaCols::FPOCET_KMENU, POCET_KMENUVypocteny(d));
        basalByStock();
        break;
    case dleVsCel:
        if (hasArea) {
            SetEdited(d, &TDrevinaCols::FDR_ZAS_HA2, StockRound(Ext(c.FDR_ZAS_CEL2) / st.etazPS));
            basalByStock();
        }
        // Stands outside the area test because the stem count needs the total alone.
        SetEdited(d, &TDrevinaCols::FPOCET_KMENU, POCET_KMENUVypocteny(d));
        break;
    case DleKmenu:
        // The entered stem count leads and is left untouched. The volume of one stem comes from
        // HMOT, whereas a derived stem count uses the table's mean-stem volume, so the two
        // directions need not mirror each other exactly.
        SetEdited(d, &TDrevinaCols::FDR_ZAS_CEL2, StockRound(Ext(HMOT(d)) * c.FPOCET_KMENU));
        if (hasArea) {
            SetEdited(d, &TDrevinaCols::FDR_ZAS_HA2, StockRound(Ext(c.FDR_ZAS_CEL2) / st.etazPS));
            basalByStock();
        }
        break;
    case DleKrZak:
        // The entered basal area leads: 20 against a table value of 40, with a table stock of 400,
        // gives 200 per hectare. With no usable table basal area, nothing beyond the table stock
        // changes.
        if (basalTab > 0.0001) {
            SetEdited(d, &TDrevinaCols::FDR_ZAS_HA2,
                StockRound(Ext(c.FVYCETNI_ZAKLADNA) / basalTab * c.FZAS_TAB_HA2));
            SetEdited(d, &TDrevinaCols::FDR_ZAS_CEL2, StockRound(Ext(c.FDR_ZAS_HA2) * st.etazPS));
            SetEdited(d, &TDrevinaCols::FPOCET_KMENU, POCET_KMENUVypocteny(d));
        }
        break;
    case dleVyb_LesDolvin:
        // Without a storey area the total itself is taken as the stock per hectare, with a
        // negative one cut to 0. Stem count and basal area are not touched.
        SetEdited(d, &TDrevinaCols::FDR_ZAS_HA2,
            hasArea ? StockRound(Ext(c.FDR_ZAS_CEL2) / st.etazPS) : qint32(std::max(c.FDR_ZAS_CEL2, 0)));
        break;
    // Only the table stock, refreshed above, changes for this kind.
    case dleNevim:
        break;
    }
}

// The input code with its blanks removed.
QString InputCode(TDrevina* d)
{
    QString t = d->Texts().Get(TDrevina_FZPZADZAS);
    t.remove(QLatin1Char(' '));
    return t;
}

// Stock over the storey area, or nothing when the area is not positive or
// the quotient is no number.
bool PerHectare(qint32 total, Ext area, qint32& result)
{
    if (!(area > 0)) return false;
    const Ext q = Ext(total) / area;
    // A quotient too large for the integer range counts as a failure here, so the caller falls
    // back on the tables instead of getting a saturated figure.
    if (!std::isfinite(double(q)) || q >= Ext(std::numeric_limits<qint32>::max())) return false;
    result = StockRound(q);
    return true;
}

void ReportBadInputCode(TDrevina* d, const char* column)
{
    dx::ui::ui().message(d->CeleOznaceni() + QStringLiteral("Chybný zp.zad.zas.-Počítám ")
            + QString::fromLatin1(column) + QStringLiteral(" z tabulek."),
        dx::ui::MessageKind::Warning);
}

// Refreshes the held stocking of every species of the storey (or of the
// species alone when it has no storey).
void RefreshStocking(TDrevina* d)
{
    // Gathers the storey's species first, because the rule chosen below depends on all of them
    // together.
    std::vector<TDrevina*> all;
    if (TEtaz* e = d->OwnerEtaz()) {
        TDrevinaMN* ds = e->DrevinaMN();
        for (int i = 0; i < ds->Count(); ++i)
            if (TDrevina* x = ds->At(i)) all.push_back(x);
    }
    if (all.empty()) all.push_back(d);
    // One species without a positive stock or table stock switches the whole storey to the share
    // rule, so its species are never measured by different rules. By share, stocking 8 and share
    // 60 give 4.8; by stock, 300 against 400 gives 7.5.
    bool byShare = false;
    for (TDrevina* x : all)
        if (Presented(x, &TDrevinaCols::FDR_ZAS_HA2) <= 0 || Presented(x, &TDrevinaCols::FZAS_TAB_HA2) <= 0)
            byShare = true;
    for (TDrevina* x : all) {
        const Ext zakm = StoreyOf(x).zakm;
        const Ext v = byShare
            ? zakm * x->m_c.FZAST / 100
            : Ext(Presented(x, &TDrevinaCols::FDR_ZAS_HA2)) / Presented(x, &TDrevinaCols::FZAS_TAB_HA2) * 10;
        // Written straight to the field, so refreshing the stocking does not mark the species as
        // edited.
        x->m_c.fZAKM_DRV = NonNegative(double(v));
    }
}

}  // namespace

// Saving the earlier setting lets scopes nest: an inner one puts back "off" and the outermost one
// the original value.
TStockOverBarkScope::TStockOverBarkScope() : m_saved(StockUnderBark()) { SetStockUnderBark(false); }
TStockOverBarkScope::~TStockOverBarkScope() { SetStockUnderBark(m_saved); }

qint32 StockVolumeOut(TDrevina* d, qint32 stored)
{
    return StockUnderBark() ? ConvertToUnderBark(stored, d->DR_ZKR()) : stored;
}
qint32 StockVolumeIn(TDrevina* d, qint32 presented)
{
    return StockUnderBark() ? ConvertToOverBark(presented, d->DR_ZKR()) : presented;
}

qint32 VypoctenaTabulkovaZasoba(TDrevina* d) { return StockRound(TableOf(d).s); }

// The result is already a whole number, so the "PoNovu" formulas built on it start from a rounded
// table stock, unlike the older ones.
qint32 VypoctenaTabulkovaZasobaPoNovu(TDrevina* d)
{
    const int type = GetGrowthSpeciesType(d->DR_ZKR());
    if (!HasPowerLawTables(type)) return VypoctenaTabulkovaZasoba(d);
    return StockRound(ComputeTableStockNew(type, d->m_c.FVYSKA, d->m_c.FTLOUSTKA));
}

double HMOT(TDrevina* d)
{
    double v = 0;
    ComputeStemVolume(d->DR_ZKR(), v, d->m_c.FTLOUSTKA, d->m_c.FVYSKA);
    return NonNegative(v);
}

double HMOT_vratTab1(TDrevina* d) { return TableOf(d).v; }

// Two decimals with a point as separator, whatever the user's locale.
QString HMOT_XML(TDrevina* d) { return QString::number(HMOT(d), 'f', 2); }

qint32 VypoctenaDR_ZAS_HAzTabulek(TDrevina* d)
{
    return StockRound(StoreyOf(d).zakm / 10 * (Ext(d->m_c.FZAST) / 100 * TableOf(d).s));
}

qint32 VypoctenaDR_ZAS_HAzTabulekPoNovu(TDrevina* d)
{
    return StockRound(StoreyOf(d).zakm / 10 * (Ext(d->m_c.FZAST) / 100 * VypoctenaTabulkovaZasobaPoNovu(d)));
}

// Multiplies the unrounded product by the area instead of the rounded stock per hectare. Stocking
// 7, share 25, table stock 333 and 10 ha give 582.75, so 583, where the rounded 58 per hectare
// would give 580.
qint32 VypoctenaDR_ZAS_CELzTabulekDleETAZ_PS(TDrevina* d)
{
    const StoreyValues st = StoreyOf(d);
    return StockRound(st.zakm / 10 * (Ext(d->m_c.FZAST) / 100 * TableOf(d).s) * st.etazPS);
}

qint32 VypoctenaDR_ZAS_CELzTabulekDleETAZ_PSponovu(TDrevina* d)
{
    const StoreyValues st = StoreyOf(d);
    return StockRound(
        st.zakm / 10 * (Ext(d->m_c.FZAST) / 100 * VypoctenaTabulkovaZasobaPoNovu(d)) * st.etazPS);
}

// Works from the held table stock, not a fresh table lookup, so it relies on that field being up
// to date, and it follows the under-bark switch.
qint32 DR_ZAS_CELzeZASTaZAKM(TDrevina* d)
{
    const StoreyValues st = StoreyOf(d);
    return StockRound(
        Ext(Presented(d, &TDrevinaCols::FZAS_TAB_HA2)) * d->m_c.FZAST / 100 * st.zakm / 10 * st.etazPS);
}

qint32 POCET_KMENUVypocteny(TDrevina* d)
{
    TStockOverBarkScope overBark;
    const double v = HMOT_vratTab1(d);
    // Below this volume there is no meaningful mean stem to divide by. Otherwise a total of 120
    // with stems of 0.48 gives 250.
    if (v <= 0.0001) return 0;
    return StockRound(Ext(d->m_c.FDR_ZAS_CEL2) / v);
}

double VYCETNI_ZAKLADNATabul(TDrevina* d)
{
    return NonNegative(ComputeTableBasalArea(d->DR_ZKR(), d->m_c.FTLOUSTKA, d->m_c.FVYSKA));
}

double VYCETNI_ZAKLADNATabulPoNovu(TDrevina* d)
{
    return NonNegative(ComputeTableBasalAreaNew(d->DR_ZKR(), d->m_c.FTLOUSTKA, d->m_c.FVYSKA));
}

// Codes 1, 4 and 6 return the held stock per hectare, while 2 and 3 divide the total by the storey
// area. An empty code or 0 takes the tables silently; the remaining cases, including a division
// that fails, warn and then take the tables.
qint32 KontrolniDR_ZAS_HADleETAZ_PS(TDrevina* d)
{
    const QString code = InputCode(d);
    if (code == QLatin1String("1") || code == QLatin1String("4") || code == QLatin1String("6"))
        return std::max(Presented(d, &TDrevinaCols::FDR_ZAS_HA2), 0);
    if (code == QLatin1String("2") || code == QLatin1String("3")) {
        qint32 v = 0;
        if (PerHectare(Presented(d, &TDrevinaCols::FDR_ZAS_CEL2), StoreyOf(d).etazPS, v)) return v;
    } else if (code.isEmpty() || code == QLatin1String("0")) {
        return VypoctenaDR_ZAS_HAzTabulek(d);
    }
    ReportBadInputCode(d, "DR_ZAS_HA");
    return VypoctenaDR_ZAS_HAzTabulek(d);
}

// The counterpart for the total: codes 1 and 4 multiply the stock per hectare by the storey area,
// 2 and 3 return the held total.
qint32 KontrolniDR_ZAS_CEL(TDrevina* d)
{
    const QString code = InputCode(d);
    if (code == QLatin1String("1") || code == QLatin1String("4"))
        return StockRound(Ext(Presented(d, &TDrevinaCols::FDR_ZAS_HA2)) * StoreyOf(d).etazPS);
    if (code == QLatin1String("2") || code == QLatin1String("3"))
        return std::max(Presented(d, &TDrevinaCols::FDR_ZAS_CEL2), 0);
    if (code.isEmpty() || code == QLatin1String("0")) return VypoctenaDR_ZAS_CELzTabulekDleETAZ_PS(d);
    ReportBadInputCode(d, "DR_ZAS_CEL");
    return VypoctenaDR_ZAS_CELzTabulekDleETAZ_PS(d);
}

// Reading this recalculates the held stocking of the whole storey; the unrounded value stays in
// the field and the rounded one is returned.
qint32 ZAKM_DRV(TDrevina* d)
{
    RefreshStocking(d);
    return StockRound(d->m_c.fZAKM_DRV);
}

// The area that would carry the species' stock at full table stocking: a total of 300 against 400
// per hectare is 0.75 ha. Without a table stock, the share of ETAZ_PP is used.
double RedukovanaPlochaDrDleZasoby(TDrevina* d)
{
    TStockOverBarkScope overBark;
    const TDrevinaCols& c = d->m_c;
    if (c.FZAS_TAB_HA2 <= 0.1) return NonNegative(double(Ext(c.FZAST) * StoreyOf(d).etazPP / 100));
    return NonNegative(double(Ext(c.FDR_ZAS_CEL2) / c.FZAS_TAB_HA2));
}

qint32 ZastoupenizRedukPl(TDrevina* d)
{
    const StoreyValues st = StoreyOf(d);
    // The storey's own reduced area: stocking 8 on 2.5 ha is 2 ha. A species with 0.75 ha of it
    // has 37.5 percent, rounded to 38.
    const Ext a = st.zakm * st.etazPS / 10;
    if (a <= 0.0001) return 0;
    return StockRound(Ext(RedukovanaPlochaDrDleZasoby(d)) * 100 / a);
}

qint32 OBJ_SOUS(TDrevina* d)
{
    return StockRound(Ext(Presented(d, &TDrevinaCols::FDR_ZAS_CEL2)) * d->m_c.FPROC_SOUS / 100);
}

// Keeps a whole percentage, not the volume, so the volume read back can differ: 100 out of 300 is
// stored as 33 and reads as 99. A total that is not positive stores 0.
void SetOBJ_SOUS(TDrevina* d, qint32 volume)
{
    const qint32 total = Presented(d, &TDrevinaCols::FDR_ZAS_CEL2);
    d->m_c.FPROC_SOUS = total > 0 ? StockRound(Ext(volume) / total * 100) : 0;
    NoteForestChange();
}

double RedukovanaPlochaEtDleZasoby(TEtaz* e)
{
    double sum = 0;
    TDrevinaMN* ds = e->DrevinaMN();
    for (int i = 0; i < ds->Count(); ++i)
        if (TDrevina* d = ds->At(i)) sum += RedukovanaPlochaDrDleZasoby(d);
    return NonNegative(sum);
}

double PocitaneZakmeneniFlo(TEtaz* e)
{
    const double ps = e->m_c.FETAZ_PS;
    // Also turns away NaN and areas too small to give a sensible quotient. Above the limit, a
    // reduced area of 1.5 ha on 2.5 ha gives a stocking of 6.
    if (!(std::isfinite(ps) && ps >= 0.005)) return 0;
    return NonNegative(RedukovanaPlochaEtDleZasoby(e) / ps * 10);
}

qint32 PocitaneZakmeneniInt(TEtaz* e) { return StockRound(PocitaneZakmeneniFlo(e)); }

qint32 NejmensiTabulkovaZasoba(TEtaz* e)
{
    // The start value doubles as the mark for "nothing found": a storey without species gives 0,
    // and so does one where no table stock is under 9999.
    qint32 least = 9999;
    TDrevinaMN* ds = e->DrevinaMN();
    for (int i = 0; i < ds->Count(); ++i)
        if (TDrevina* d = ds->At(i)) least = std::min(least, Presented(d, &TDrevinaCols::FZAS_TAB_HA2));
    return least < 9999 ? std::max(least, 0) : 0;
}

qint32 EtazZAS_CELzeZASTaZAKM(TEtaz* e)
{
    // Adds the species' rounded totals in floating point, so a large sum saturates in StockRound
    // instead of overflowing an integer.
    Ext sum = 0;
    TDrevinaMN* ds = e->DrevinaMN();
    for (int i = 0; i < ds->Count(); ++i)
        if (TDrevina* d = ds->At(i)) sum += DR_ZAS_CELzeZASTaZAKM(d);
    return StockRound(sum);
}

void VypoctiZasoby(TDrevina* d) { Recompute(d, false); }
void VypoctiZasobyPonovu(TDrevina* d) { Recompute(d, true); }

// Uses the older tables for each species; the storey's own fields are only read.
void VypoctiZasobyEtaze(TEtaz* e)
{
    TDrevinaMN* ds = e->DrevinaMN();
    for (int i = 0; i < ds->Count(); ++i)
        if (TDrevina* d = ds->At(i)) VypoctiZasoby(d);
}

void Zasoba_z_TL_ST(TDrevina* d)
{
    const TDrevinaCols& c = d->m_c;
    // Each class is converted before adding, so the sum is that of the volumes as presented. The
    // 64-bit sum cannot overflow with six 32-bit terms and is clamped before it is narrowed.
    qint64 sum = 0;
    for (qint32 v : {c.FTL8_16, c.FTL16_24, c.FTL24_36, c.FTL36_52, c.FTL52_72, c.FTL72_plus})
        sum += StockVolumeOut(d, v);
    const qint32 total = qint32(
        std::clamp<qint64>(sum, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
    // Converted back because the field holds over-bark volumes. The stock per hectare and the stem
    // count are not recalculated here.
    d->m_c.FDR_ZAS_CEL2 = StockVolumeIn(d, total);
    NoteForestChange();
}

// ---- column routines --------------------------------------------------------------

TPropValue ReadStockVolume(TElement* record, const TColumnDef& col)
{
    // The cast is unchecked, so a column may use this routine only if its records are species.
    auto* d = static_cast<TDrevina*>(record);
    return TPropValue(qint64(StockVolumeOut(d, ColumnInt(record, *TableOfColumn(&col), col))));
}

void WriteStockVolume(TElement* record, const TColumnDef& col, const TPropValue& value)
{
    auto* d = static_cast<TDrevina*>(record);
    // The inverse of the conversion on reading: the value arrives as presented and is stored over
    // bark.
    const qint32 v = StockVolumeIn(d, qint32(PropValueOrdinal(value)));
    SetColumnRaw(record, *TableOfColumn(&col), col, TPropValue(qint64(v)));
}

// Discards the value, so writing to a column with this routine leaves the record as it was.
void WriteNothing(TElement*, const TColumnDef&, const TPropValue&) { }

TPropValue ReadOBJ_SOUS(TElement* record, const TColumnDef&)
{
    return TPropValue(qint64(OBJ_SOUS(static_cast<TDrevina*>(record))));
}

void WriteOBJ_SOUS(TElement* record, const TColumnDef&, const TPropValue& value)
{
    // Goes through the setter, so a written volume ends up as a percentage of the current total.
    SetOBJ_SOUS(static_cast<TDrevina*>(record), qint32(PropValueOrdinal(value)));
}

// Refreshes the table stock alone, from the older tables, without marking the species edited or
// recalculating the values that depend on it.
void TDrevina::ObnovTabulkovouZasobu() { m_c.FZAS_TAB_HA2 = VypoctenaTabulkovaZasoba(this); }
