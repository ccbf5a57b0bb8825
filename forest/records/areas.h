#pragma once
// Areas of areal records and the area sums of composite records.
//
// An areal record (stand group, non-forest land, other land, other part,
// parcel part) keeps its area, its cadastral acreage and a second area (from
// the map). Each class publishes them under its own names as well (PSK_V,
// BZL_P0, JP_P_XML, ...); all of them read and write the same fields.
//
// Sums of a composite record (unit, compartment, sub-compartment, stand)
// walk its live records once: the deleted-children sets are never entered,
// so a deleted record is never counted. The sums of one composite are kept
// in the record with the change clock's reading (forest/element/
// changeclock.h) and used again while the clock shows the same number; any
// change of a record or of a set's members moves the clock, so a kept sum
// is never stale.
#include "forest/element/columns.h"
#include "forest/records/computedcolumn.h"
#include "forest/records/records.h"

// The area as read: Vymera when PouzivatPlochuJakoVymeru is set, else the
// stored area, rounded to hundredths of a hectare (halves away from zero).
double Plocha(TLesniPlosnyPrvek* p);

// ---- text forms of an areal record (p must not be null) ---------------------------

// The area (Vymera when PouzivatPlochuJakoVymeru) with two decimals and a
// decimal point; empty below 0.00005.
QString PlochaXml(TLesniPlosnyPrvek* p);
// Vymera / Plocha0 rounded to hundredths and shown with four decimals;
// empty below 0.00005.
QString VymeraXml(TLesniPlosnyPrvek* p);
QString Plocha0Xml(TLesniPlosnyPrvek* p);
// Plocha and Vymera in a field of width 6 with two decimals.
QString PlochaSt(TLesniPlosnyPrvek* p);
QString VymeraSt(TLesniPlosnyPrvek* p);
// The text forms written: blanks removed, read as a number ("," or "."),
// stored in the area, the acreage or the second area.
void SetPlochaXml(TLesniPlosnyPrvek* p, const QString& text);
void SetVymeraXml(TLesniPlosnyPrvek* p, const QString& text);
void SetPlocha0Xml(TLesniPlosnyPrvek* p, const QString& text);
// The area quality with a new area: KVAL_P := k, StaraPlocha := Plocha, the
// stored area := Plocha0 (k above 1, taken unsigned) or Vymera, rounded to
// hundredths.
void SetKvalVypocet(TLesniPlosnyPrvek* p, qint32 k);
// The cadastral area's name from TB_KU6a; "xx" when the record reaches no
// code lists.
QString NazevKatastru(TLesniPlosnyPrvek* p);

// ---- sums of a composite record (s must not be null) -------------------------------

// Stand land: Plocha of every stand group below, the running sum rounded
// to hundredths before each addition.
double PorostniPuda(TLesniSlozenyPrvek* s);
// The same with the stand groups' Vymera.
double PorostniPuda_V(TLesniSlozenyPrvek* s);
double PlochaBEZLESI(TLesniSlozenyPrvek* s);
double PlochaOSTATNI(TLesniSlozenyPrvek* s);
// Stand groups, non-forest land and other land (TJinyPozemek).
double PlochaPUPFL(TLesniSlozenyPrvek* s);
double VymeraPUPFL(TLesniSlozenyPrvek* s);
double PlochaLesnichPozemku(TLesniSlozenyPrvek* s);
double PlochaJinychPozemku(TLesniSlozenyPrvek* s);
// Sets PouzivatPlochuJakoVymeru on every areal record of the subtree.
void PouzivatPlochuJakoVymeruUVsech(TLesniSlozenyPrvek* s, bool on);

// The land-use codes of the land-use table, rows 1 to 18.
const QStringList& LandUseCodes();
// Rebuilds the land-use table of s (rows 1 to 18, FPocetVPoli := 18): the
// areas of the non-forest and other-land records by their use code. A code
// that is not one of the 18 is left out and reported through the
// user-interaction service while the land-use messages are on.
void PrepocitejTabulkuVyuziti(TLesniSlozenyPrvek* s);
// The area of row FAktualniVPoli after rebuilding the table; 0 for a row
// outside 1 ... 40.
double PlochaVyuziti(TLesniSlozenyPrvek* s);
// The land-use messages switch of the records (on until turned off).
bool LandUseMessagesEnabled();
void SetLandUseMessagesEnabled(bool on);
// The row of that classifier among rows 1 ... FPocetVPoli; 0 when none.
int RadekKlasifikatoru(TLesniSlozenyPrvek* s, const QString& klasifikator);

// ---- stand and stand group ---------------------------------------------------------

// Rebuilds the stand's cadastral-area table: one row per KU_KOD of its
// stand groups, in order of first appearance, with the summed Plocha.
void PrepocitejTabulkuKatastru(TPorost* p);
qint32 PocetKatastruZeSkupin(TPorost* p);
QString CisloAktualnihoKatastruZeSkupin(TPorost* p);
QString NazevAktualnihoKatastruZeSkupin(TPorost* p);
double PlochaAktualnihoKatastruZeSkupin(TPorost* p);

double PSK_PzEtaz_PP(TPorostniSkupina* g);
qint32 CelZakmZEtazi(TPorostniSkupina* g);
// Σ ZAKM × ETAZ_PS / Plocha rounded half away from zero; 0 for a group of
// no area.
qint32 Zakm_PSK(TPorostniSkupina* g);
// The distinct storey marks, greatest first, joined by "/".
QString PSKzEtazi3(TPorostniSkupina* g);
// The storey marks (a trailing blank cut) joined by "/", the last storey first.
QString PSKzEtaziProKont1(TPorostniSkupina* g);
// ETAZ_PS of a storey under 40 years that is its group's only storey; else 0.
double PL_VYCH_DO_40(TEtaz* e);

// ---- column routines -------------------------------------------------------------

TPropValue ReadPlocha(TElement* record, const TColumnDef& col);
void WritePlochaStored(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadVymera(TElement* record, const TColumnDef& col);
void WriteVymera(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadPlocha0(TElement* record, const TColumnDef& col);
void WritePlocha0(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadPlochaXml(TElement* record, const TColumnDef& col);
void WritePlochaXml(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadVymeraXml(TElement* record, const TColumnDef& col);
void WriteVymeraXml(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadPlocha0Xml(TElement* record, const TColumnDef& col);
void WritePlocha0Xml(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadPlochaSt(TElement* record, const TColumnDef& col);
TPropValue ReadVymeraSt(TElement* record, const TColumnDef& col);
TPropValue ReadNothingDbl(TElement* record, const TColumnDef& col);
void WriteKvalVypocet(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadNazevKatastru(TElement* record, const TColumnDef& col);
TPropValue ReadKVAL_P_nazev(TElement* record, const TColumnDef& col);
TPropValue ReadParcelSquareMetres(TElement* record, const TColumnDef& col);
void WritePouzivatPlochuJakoVymeruUVsech(TElement* record, const TColumnDef& col, const TPropValue& value);
