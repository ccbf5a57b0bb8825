#pragma once
// Sums of the species values per storey and of the storey values over a
// subtree, computed on reading and never stored; the writes of a storey
// total that spread it over the species; the needle-leaved and broadleaved
// sums; and the vocabulary of tree levels with which queries say down to
// which level they fill values.
//
// Units. Volumes are summed as the species present them: under bark while
// the program-wide switch StockUnderBark is on (stock.h).
//
// Deleted records. Only the live sets are summed: a record moved into a
// deleted-children set (Smazany...MN) is never counted.
//
// Keeping. A composite record (unit, compartment, sub-compartment, stand,
// owner) keeps the totals of its subtree with the change clock's reading
// and the switch's state (forest/element/changeclock.h) and answers them
// again while the clock has not moved; every change of a record moves the
// clock, so a kept total is never out of date. One walk fills every total
// of the subtree at once and keeps those of the composites it passes.
//
// Numbers. Storey sums are rounded to the nearest integer, halves to even;
// a subtree total adds the storeys' integers. Results beyond the integer
// range saturate; NaN counts as 0.
#include "forest/records/computedcolumn.h"
#include "forest/records/records.h"

// ---- tree levels ------------------------------------------------------------------

// The levels of the forest tree, in this order.
enum TUrovenPlneni : quint8 {
    poOddeleni = 0,
    poDilec = 1,
    poPorost = 2,
    poSkupinu = 3,
    PoEtaz = 4,
    PoNavrh = 5,
    PoDrevinu = 6,
    PoEvidenci = 7,
    PoPoskoz = 8,
    PoZalesneni = 9,
    PoJine = 10,
    PoOstatni = 11,
    PoBezlesi = 12,
    poKategorii1 = 13,
    PoZvlSt = 14,
    PoNeplnit = 15
};
// The name of a level ("Oddeleni" ... "Kategorie", "Neni" for PoNeplnit);
// PoZvlSt gives zvlStText unchanged.
QString NazevUrovne(TUrovenPlneni level, const QString& zvlStText = QString());
// Whether the level contains the other (a strictly lower level within it).
bool UrovenObsahuje(TUrovenPlneni level, TUrovenPlneni other);
// The level is the other or contains it.
bool UrovenPokryva(TUrovenPlneni level, TUrovenPlneni other);

// The storey's live species set without making one; none for a storey
// that never had species. The deleted-species set is never answered.
TDrevinaMN* DrevinyKdyzJsou(TEtaz* e);
// f(species) for each live species of the storey, in set order.
template <class F> void ForEachSpecies(TEtaz* e, F&& f)
{
    if (TDrevinaMN* ds = DrevinyKdyzJsou(e))
        for (int i = 0; i < ds->Count(); ++i)
            if (TDrevina* d = ds->At(i)) f(d);
}

// ---- storey sums (e must not be null; a storey without species gives 0) ---------

// Rounded sums over the storey's species of DR_TO, DR_TV and DR_ZAS_CEL.
qint32 Etaz_TO(TEtaz* e);
qint32 Etaz_TV(TEtaz* e);
qint32 Etaz_ZAS_CELK(TEtaz* e);
// Sums of DR_ZAS_HA, POCET_KMENU, VYCETNI_ZAKLADNA, TVyb, the six
// diameter-class volumes, OBJ_SOUS and N_ObjemHaTV.
qint32 Etaz_ZAS_HA(TEtaz* e);
qint32 Etaz_POCET_KMENU(TEtaz* e);
qint32 Etaz_VYCETNI_ZAKLADNA(TEtaz* e);
qint32 Etaz_TVyb(TEtaz* e);
qint32 Etaz_TL8_16(TEtaz* e);
qint32 Etaz_TL16_24(TEtaz* e);
qint32 Etaz_TL24_36(TEtaz* e);
qint32 Etaz_TL36_52(TEtaz* e);
qint32 Etaz_TL52_72(TEtaz* e);
qint32 Etaz_TL72_plus(TEtaz* e);
qint32 Etaz_OBJ_SOUS(TEtaz* e);
qint32 EtazN_ObjemHaTV(TEtaz* e);
// The share of dry standing trees in the storey weighted by the species'
// shares: Round(100 × Σ ZAST/100 × PROC_SOUS/100).
qint32 ZAST_SOUSI_VETAZI(TEtaz* e);

// Spreads a total stock v (m³) over the species by their shares: each gets
// Round(v × ZAST / 100) with its DR_ZAS_CEL marked aqua and DR_ZAS_HA
// clInfoBk, DR_ZAS_HA following over ETAZ_PS (0 when ETAZ_PS is not
// positive); the species of the largest share (the first of equal ones)
// takes the remainder, and a negative total of it becomes 0. A storey
// without species is left alone. Sets no edited flag.
void Etaz_ZAS_CELKRozpocit(TEtaz* e, qint32 v);
// The same for a stock per hectare (DR_ZAS_HA given, DR_ZAS_CEL follows as
// DR_ZAS_HA × ETAZ_PS).
void Etaz_ZAS_HARozpocit(TEtaz* e, qint32 v);

// ---- needle-leaved and broadleaved sums (set may be null: 0) ---------------------

// Sums of DR_TV / DR_TO over the needle-leaved species of the set (by the
// species' Jehlicnaty) and over the others.
qint32 TV_jehlicnata(TDrevinaMN* set);
qint32 TO_jehlicnata(TDrevinaMN* set);
qint32 TV_listnata(TDrevinaMN* set);
qint32 TO_listnata(TDrevinaMN* set);
// Publishes the four sums on the species set.
void DescribeSpeciesSetTotals(TClassBuilder<TDrevinaMN>& b);

// ---- subtree totals (r must not be null) -----------------------------------------

// The sum of a storey total over every live storey of r's subtree (r itself
// when it is a storey): ZasobaCelkem (Etaz_ZAS_CELK), HektarovaZasobaCelkem
// (Etaz_ZAS_HA), SouseCelkem (Etaz_OBJ_SOUS), POCET_KMENUCelkem,
// VYCETNI_ZAKLADNACelkem, TVybCelkem, TL8_16Celkem ... TL72_plusCelkem.
qint32 ZasobaCelkem(TLesniPrvek* r);
qint32 HektarovaZasobaCelkem(TLesniPrvek* r);
qint32 SouseCelkem(TLesniPrvek* r);
qint32 POCET_KMENUCelkem(TLesniPrvek* r);
qint32 VYCETNI_ZAKLADNACelkem(TLesniPrvek* r);
qint32 TVybCelkem(TLesniPrvek* r);
qint32 TL8_16Celkem(TLesniPrvek* r);
qint32 TL16_24Celkem(TLesniPrvek* r);
qint32 TL24_36Celkem(TLesniPrvek* r);
qint32 TL36_52Celkem(TLesniPrvek* r);
qint32 TL52_72Celkem(TLesniPrvek* r);
qint32 TL72_plusCelkem(TLesniPrvek* r);
// Felling volumes of the subtree: Etaz_TO plus Etaz_TV summed, and Etaz_TV
// alone.
qint32 TezbyCelkem(TLesniPrvek* r);
qint32 TezbyVychovne(TLesniPrvek* r);

// ---- column routines --------------------------------------------------------------

void WriteEtaz_ZAS_CELKRozpocit(TElement* record, const TColumnDef& col, const TPropValue& value);
void WriteEtaz_ZAS_HARozpocit(TElement* record, const TColumnDef& col, const TPropValue& value);
