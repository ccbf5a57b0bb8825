#pragma once
// Growing stock of a species and of its storey: the yield-table stock per
// hectare, the stock per hectare and in total, the number of stems and the
// basal area, derived from one another by the species' input method
// (ZpZadZasT); the control values that checks and reports read; the
// stocking and reduced areas that follow from the stock.
//
// Units. Volumes are stored over bark. While the program-wide switch
// StockUnderBark is on, thirteen volume columns of a species read under bark
// and take their writes under bark (converted over bark before storing).
// The recomputations, POCET_KMENUVypocteny and RedukovanaPlochaDrDleZasoby
// turn the switch off while they work and put back the state they found.
// The values computed from the tables (Vypoctena...) are always over bark.
//
// Numbers. Volumes and counts are integers rounded to the nearest, halves
// to even, from one extended-precision product. Bad or missing input
// (a zero or negative diameter, height, area, share or stocking, a species
// without yield tables) gives 0 or the stated fallback: no value computed
// here is negative, infinite or NaN.
//
// Every value below is published as a column of TDrevina or TEtaz (by the
// name in its comment), so scripts and grids read it by name.
#include "forest/element/columns.h"
#include "forest/records/computedcolumn.h"
#include "forest/records/records.h"

// Switches StockUnderBark off for its lifetime and then puts back the state
// it found; nested scopes each restore their own.
class TStockOverBarkScope {
public:
    TStockOverBarkScope();
    ~TStockOverBarkScope();
    TStockOverBarkScope(const TStockOverBarkScope&) = delete;
    TStockOverBarkScope& operator=(const TStockOverBarkScope&) = delete;

private:
    bool m_saved;
};

// A stored (over-bark) volume of the species as the switch presents it, and
// a presented volume as it is stored.
qint32 StockVolumeOut(TDrevina* d, qint32 stored);
qint32 StockVolumeIn(TDrevina* d, qint32 presented);

// ---- values of one species (d must not be null) ---------------------------------

// VypoctenaTabulkovaZasoba: the yield-table stock per hectare at full
// stocking (old tables) of the species' code, TLOUSTKA and VYSKA.
qint32 VypoctenaTabulkovaZasoba(TDrevina* d);
// VypoctenaTabulkovaZasobaPoNovu: the power-law stock for the growth types
// that have one (spruce, pine, oak, beech), else the old table stock.
qint32 VypoctenaTabulkovaZasobaPoNovu(TDrevina* d);
// HMOT: volume of the mean stem by the species' volume equation, m³.
double HMOT(TDrevina* d);
// HMOT_vratTab1: volume of the mean stem by the yield tables, m³.
double HMOT_vratTab1(TDrevina* d);
// HMOT_XML: HMOT with two decimals and a decimal point.
QString HMOT_XML(TDrevina* d);
// VypoctenaDR_ZAS_HAzTabulek(PoNovu): ZAKM/10 × ZAST/100 × table stock.
qint32 VypoctenaDR_ZAS_HAzTabulek(TDrevina* d);
qint32 VypoctenaDR_ZAS_HAzTabulekPoNovu(TDrevina* d);
// VypoctenaDR_ZAS_CELzTabulekDleETAZ_PS(ponovu): the same times ETAZ_PS.
qint32 VypoctenaDR_ZAS_CELzTabulekDleETAZ_PS(TDrevina* d);
qint32 VypoctenaDR_ZAS_CELzTabulekDleETAZ_PSponovu(TDrevina* d);
// DR_ZAS_CELzeZASTaZAKM: ZAS_TAB_HA × ZAST/100 × ZAKM/10 × ETAZ_PS.
qint32 DR_ZAS_CELzeZASTaZAKM(TDrevina* d);
// POCET_KMENUVypocteny: stored DR_ZAS_CEL over the table mean-stem volume;
// 0 when that volume is 0.0001 or less.
qint32 POCET_KMENUVypocteny(TDrevina* d);
// VYCETNI_ZAKLADNATabul(PoNovu): basal area per hectare at full stocking.
double VYCETNI_ZAKLADNATabul(TDrevina* d);
double VYCETNI_ZAKLADNATabulPoNovu(TDrevina* d);
// KontrolniDR_ZAS_HADleETAZ_PS / KontrolniDR_ZAS_CEL: the stock the input
// code ZPZADZAS stands for. An unknown code, or a division by a storey area
// that is not positive, is reported through the user-interaction service
// (the species' label and "Chybný zp.zad.zas.-Počítám ... z tabulek.") and
// gives the table value.
qint32 KontrolniDR_ZAS_HADleETAZ_PS(TDrevina* d);
qint32 KontrolniDR_ZAS_CEL(TDrevina* d);
// ZAKM_DRV: stocking of the species in tenths. Refreshes the held value of
// every species of the storey: ZAKM × ZAST / 100 for all of them when one
// has no positive DR_ZAS_HA or ZAS_TAB_HA, else DR_ZAS_HA / ZAS_TAB_HA × 10.
qint32 ZAKM_DRV(TDrevina* d);
// RedukovanaPlochaDrDleZasoby: the area (ha) the species' stock would cover
// at full stocking; ZAST × ETAZ_PP / 100 when the table stock is 0.1 or less.
double RedukovanaPlochaDrDleZasoby(TDrevina* d);
// ZastoupenizRedukPl: the reduced area as a share of ZAKM × ETAZ_PS / 10.
qint32 ZastoupenizRedukPl(TDrevina* d);
// OBJ_SOUS: volume of dry standing trees, DR_ZAS_CEL × PROC_SOUS / 100;
// writing it sets PROC_SOUS (0 when DR_ZAS_CEL is not positive).
qint32 OBJ_SOUS(TDrevina* d);
void SetOBJ_SOUS(TDrevina* d, qint32 volume);

// ---- values of a storey (e must not be null) ------------------------------------

// RedukovanaPlochaEtDleZasoby: the sum of the species' reduced areas.
double RedukovanaPlochaEtDleZasoby(TEtaz* e);
// PocitaneZakmeneniFlo / Int: reduced area over ETAZ_PS × 10; 0 when
// ETAZ_PS is below 0.005.
double PocitaneZakmeneniFlo(TEtaz* e);
qint32 PocitaneZakmeneniInt(TEtaz* e);
// NejmensiTabulkovaZasoba: the smallest ZAS_TAB_HA below 9999; 0 when none.
qint32 NejmensiTabulkovaZasoba(TEtaz* e);
// EtazZAS_CELzeZASTaZAKM: the sum of the species' DR_ZAS_CELzeZASTaZAKM.
qint32 EtazZAS_CELzeZASTaZAKM(TEtaz* e);

// ---- recomputations -------------------------------------------------------------

// Recomputes the stock values of the species from the one its input method
// names, with the old (vypoctiZasoby) or new (vypoctiZasobyPonovu) tables.
// Values are written through the edited setters: only a change marks the
// species edited. A species code the species tables do not know is
// reported (its table values are then 0).
void VypoctiZasoby(TDrevina* d);
void VypoctiZasobyPonovu(TDrevina* d);
// VypoctiZasoby of every species of the storey, in order.
void VypoctiZasobyEtaze(TEtaz* e);
// DR_ZAS_CEL := the sum of the six diameter-class volumes (TVyb excluded),
// in the unit the switch presents.
void Zasoba_z_TL_ST(TDrevina* d);

// ---- column routines (the column tables of TDrevina and TEtaz use them) ---------

TPropValue ReadStockVolume(TElement* record, const TColumnDef& col);
void WriteStockVolume(TElement* record, const TColumnDef& col, const TPropValue& value);
// The write routine of the computed columns: they have no field of their
// own, so a write (from a builder that writes columns by name) changes
// nothing.
void WriteNothing(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadOBJ_SOUS(TElement* record, const TColumnDef& col);
void WriteOBJ_SOUS(TElement* record, const TColumnDef& col, const TPropValue& value);
