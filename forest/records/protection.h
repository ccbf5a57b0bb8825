#pragma once
// Nature protection of an areal record: in which protected areas it lies
// (bird area, protected landscape area and its zone, national park and its
// zones, natural monument and reserve, contractually protected area, and
// the lists of European sites and national monuments and reserves), the
// one-line summary that shows and edits them together, their code texts,
// the report of codes missing from their code lists and the national-park
// zoning shared with the stand.
//
// The fields live in the areal record's column table (recordtables.inc);
// the routines below compute the published values that are not stored.
// The predicates and clearing operations are members of the record classes
// (records.h) and are defined in protection.cpp.
#include "forest/element/columns.h"

#include <QString>

class TElement;
class TLesniPlosnyPrvek;

namespace dx::protect {

// The national-park zone since 2020 as the element reads it: the stored
// zone without blanks; when that is empty or "0", the old zone number
// 1 to 4 as "A" to "D", else "0".
QString DerivedNpZone(TLesniPlosnyPrvek* record);

// The summary text: "KEY:value; " for each protection present, in the
// fixed order EVL, PO, CHKO, CHKO-Z, NP, NP-Z, NP-Z2020, NPP, NPR, PP, PR,
// SCHU; the empty text for a record without protection.
QString Summary(TLesniPlosnyPrvek* record);
// Sets every field from a summary text; a key missing from the text clears
// its field. Numbers are the digits of their value (0 when none).
void SetSummary(TLesniPlosnyPrvek* record, const QString& text);

// ---- column routines -------------------------------------------------------------------

TPropValue ReadNpZoneCode(TElement* record, const TColumnDef& col);
// The element's zoning reconciled with its stand's (a conflict shows a
// message and reads empty); a write sets the stand's zoning too.
TPropValue ReadNpZoning(TElement* record, const TColumnDef& col);
void WriteNpZoning(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadNpZoningXml(TElement* record, const TColumnDef& col);
TPropValue ReadSchuXml(TElement* record, const TColumnDef& col);
void WriteSchuXml(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadChkoWithZone(TElement* record, const TColumnDef& col);
TPropValue ReadNpWithZone(TElement* record, const TColumnDef& col);
TPropValue ReadSummary(TElement* record, const TColumnDef& col);
void WriteSummary(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadKindsPresent(TElement* record, const TColumnDef& col);
TPropValue ReadCodeErrors(TElement* record, const TColumnDef& col);
// Every code text and print form (PO_Nazev, CHKO_Z_KOD_QFV, EVL_NazevMN_QFV
// ...), chosen by the column's name.
TPropValue ReadProtectionText(TElement* record, const TColumnDef& col);
// TPorost: the protected-landscape zone of the whole stand: -1 without
// areal records, the zone when all agree, 9 when they differ; a write
// gives every areal record that zone.
TPropValue ReadStandChkoZone(TElement* record, const TColumnDef& col);
void WriteStandChkoZone(TElement* record, const TColumnDef& col, const TPropValue& value);

}  // namespace dx::protect
