#pragma once
// Urgency forms, planned interventions and measure texts of a storey, the
// plain accessors of its measure fields and the merging of intervention
// records of the plan's exchange data into a storey and a stand group.
// Everything is read from the stored fields on each reading.
#include "forest/element/columns.h"
#include "forest/records/records.h"

// TO_P_ZAL write: the afforestation area follows TO_P when it equalled it,
// then TO_P := x.
void SetTO_P_ZAL(TEtaz* e, double x);

// The exchange form of a stored urgency: "0" -> "0", "1" -> "1", "2" -> "0",
// "3" -> "0", "4" -> "1", "5" -> "0"; anything else (a blank included) "".
QString NalehavostXml(const QString& stored);
// The management-book form: "0" -> "3", "1" -> "1", "2" -> "2", "3" -> "3",
// "4" -> "2", "5" -> "1"; anything else "".
QString NalehavostHosp(const QString& stored);

// TO_NAL and TO_DUVOD with blanks removed; TO_ZPUSOB likewise but empty for
// a stored "0".
QString TO_NAL(TEtaz* e);
QString TO_DUVOD(TEtaz* e);
QString TO_ZPUSOB(TEtaz* e);
// The urgency as a number: 0 for an empty text.
qint32 PRO_NALi(TEtaz* e);
qint32 TV_NALi(TEtaz* e);
// ZAL_DRUH, empty for "-"; writing stores a text that is not blank.
QString ZAL_DRUH_xml(TEtaz* e);
void SetZAL_DRUH_xml(TEtaz* e, const QString& v);
// "H", "V", "HP", "P" for kinds 1, 2, 3, 5; empty otherwise.
QString ZAL_DRUH_Norva(TEtaz* e);
// The afforestation area with two decimals and a point; empty for 0.
// Writing sets ZAL_P_TAX to the number (a first "." and "," swapped when
// it is no number as written; 0 when neither reads).
QString ZAL_P_xml(TEtaz* e);
void SetZAL_P_xml(TEtaz* e, const QString& v);
// The row's ZAL_P in a field of width 6 with two decimals; writing stores
// the number as ZAL_P_xml reads it.
QString ZAL_P_st(TZalesneni* z);
void SetZAL_P_st(TZalesneni* z, const QString& v);

// Code texts of the measure fields (empty text of a blank code unless said).
QString TO_ZPUSOB_nazev(TEtaz* e);
QString ZAL_DRUH_nazev(TEtaz* e);
// The text after the first "-" of the name (the whole name without one).
QString TO_ZPUSOB_JenomNazev(TEtaz* e);
QString ZAL_DRUH_JenomNazev(TEtaz* e);
// The management set's name: from the unit's management-set list, else
// from the code list TB_HS.
QString HS_nazev(TEtaz* e);
QString TypManag_Nazev(TPorostniSkupina* g);

// "3", "2", "1" or "" for the care plan (a clearing counts as most urgent).
QString NalehavostProPlanPece(TEtaz* e);
// The planned interventions in one line ("prořezávka,probírka 12 m3,...").
QString PlanovanyZasah(TEtaz* e);
// "BK 60%, JD 40%" of the afforestation rows.
QString ZalesneniDoPece(TEtaz* e);
// Round(Σ VYSKA × ZAST / 100) over the species, halves to even.
qint32 PrumernaVyskaProPlanPece(TEtaz* e);
// Σ over the storeys of (species + 1), 2 for a storey without species.
qint32 PocetRadkuProPlanPece(TPorostniSkupina* g);
QString PocetCastiSlovne(TPorostniSkupina* g);
QString PocetCastiSlovneDleKelmarka(TPorostniSkupina* g);
QString PocetCastiTezbySlovne(TPorostniSkupina* g);

// Merging: a non-zero urgency replaces a zero one or a larger one (the
// more urgent stays); a non-zero method replaces a zero one or a smaller
// one. A value without a non-zero number changes nothing.
void SetTO_NAL_P0135(TEtaz* e, const QString& v);
void SetTO_ZPUSOB_P0135(TEtaz* e, const QString& v);
// The intervention area of the group chosen by its hatch code SRAFA (0 and
// no change when the code chooses none).
double Pl_Zasahu_P0135(TPorostniSkupina* g);
void SetPl_Zasahu_P0135(TPorostniSkupina* g, double x);
void Pripocti_Pl_P0135(TPorostniSkupina* g, double x);

// ---- column routines ----

TPropValue ReadNalXml(TElement* record, const TColumnDef& col);
TPropValue ReadNalHosp(TElement* record, const TColumnDef& col);
TPropValue ReadNalNazev(TElement* record, const TColumnDef& col);
TPropValue ReadTO_DUVOD_nazev(TElement* record, const TColumnDef& col);
TPropValue ReadTextNoBlanks(TElement* record, const TColumnDef& col);
TPropValue ReadTO_ZPUSOB(TElement* record, const TColumnDef& col);
void WriteZAL_DRUH_xml(TElement* record, const TColumnDef& col, const TPropValue& value);
void WriteZAL_P_xml(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadZAL_P_st(TElement* record, const TColumnDef& col);
void WriteZAL_P_st(TElement* record, const TColumnDef& col, const TPropValue& value);
void WriteTO_P_ZAL(TElement* record, const TColumnDef& col, const TPropValue& value);
void WriteTO_NAL_P0135(TElement* record, const TColumnDef& col, const TPropValue& value);
void WriteTO_ZPUSOB_P0135(TElement* record, const TColumnDef& col, const TPropValue& value);
void WritePl_Zasahu_P0135(TElement* record, const TColumnDef& col, const TPropValue& value);
void WritePripocti_Pl_P0135(TElement* record, const TColumnDef& col, const TPropValue& value);
