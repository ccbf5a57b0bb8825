#pragma once
// Code texts and code forms of the record fields. Most descriptive values
// of a record are codes; each coded field has read-only companions that
// give the code's text from its code list (names ending in "_nazev",
// "_Nazev" or "_NAZ") or a form derived from the code. They join the
// classes' column tables as computed columns (recordtables.inc), so that
// scripts, grids and queries read them by name like stored ones; nothing is
// cached, every read looks the code up again.
//
// Lookups go through the indexed code-list lookup (codelistlookup.h): the
// first row whose key column equals the key as a whole value, letter case
// ignored, gives the text column; "*zz2*" + key when no row holds the key,
// a step marker + "*zz3*" + key when the table fails. Every text that
// begins with "*" is therefore a failure text. A code list that is not
// available at all (no facade, no table, a table that cannot be opened)
// gives the empty text and one protocol line per code list and run, not an
// error for every record of a grid.
#include "forest/codes/codelistcatalog.h"
#include "forest/element/columns.h"

#include <QString>

class TElement;
class TObecnyLesniPrvek;

// The text of the key in the record's code list (see above). *available is
// set to false when the code list could not be reached (the result is then
// empty).
QString RecordCodeText(TElement* record, TCodeList list, const QString& keyField, const QString& key,
    const QString& textField, bool* available = nullptr);
// The same for a species abbreviation in the species list ("CKOD"). The
// list keeps abbreviations padded with blanks to three characters, the
// records read them trimmed: both forms are tried.
QString SpeciesCodeText(
    TElement* record, const QString& code, const QString& textField, bool* available = nullptr);
// Whether the code list of the record can be reached at all.
bool RecordReachesCodeList(TElement* record);

// Reports (once per code list and run) that a code list is not available.
void ReportMissingCodeList(TCodeList list);
// Forgets which code lists were reported (tests).
void ResetMissingCodeListReports();

// The genetic class of a species from its stored class, its abbreviation
// and the age of its storey (see ReadGEN_KLAS).
QString GeneticClass(const QString& storedClass, const QString& speciesCode, qint32 storeyAge);

// Three-state print option: "tisknout" 0, "netisknout" 1, anything else 2
// (letter case ignored).
int ParsePrintOption(const QString& text);
// 0 "tisknout", 1 "netisknout", 2 "podle dat"; any other option leaves the
// result as it was.
void PrintOptionToString(int option, QString& result);

// ---- column routines (used by recordtables.inc) ------------------------------
// The plain code lookups of the code-text table in codetexts.cpp, by the
// descriptor's name.
TPropValue ReadCodeText(TElement* record, const TColumnDef& col);
// Nazev_QFV companions: empty for code 0, else the plain lookup.
TPropValue ReadCodeTextUnlessZero(TElement* record, const TColumnDef& col);
// BZL_DRUHVPoradku and kin: the kind's text is empty or no failure text.
TPropValue ReadKindInOrder(TElement* record, const TColumnDef& col);

TPropValue ReadDR_ZKR(TElement* record, const TColumnDef& col);
TPropValue ReadZAL_DR(TElement* record, const TColumnDef& col);
// Jehlicnaty of a species (its stored abbreviation, trimmed) or of an
// afforestation row (ZAL_DR): IsSoftwoodSpecies, the rule the bark
// conversion and the dead-tree codes SOJ/SOL follow too.
TPropValue ReadJehlicnaty(TElement* record, const TColumnDef& col);
TPropValue ReadSpeciesName(TElement* record, const TColumnDef& col);  // DR_NAZ, DR_ZKR_nazev
TPropValue ReadSpeciesInOrder(TElement* record, const TColumnDef& col);
TPropValue ReadGermanCodeOrName(TElement* record, const TColumnDef& col);
TPropValue ReadCislo_SLHP96(TElement* record, const TColumnDef& col);
TPropValue ReadCislo_SLHP186(TElement* record, const TColumnDef& col);
TPropValue ReadDR_KOD(TElement* record, const TColumnDef& col);
// IMISE_nazev: the text of the pollution zone (IMISE, trimmed) in the
// pollution-zone list; outside a SQLite unit the zone "0/1" is looked up
// as "01", the form the Paradox list keys it by.
TPropValue ReadIMISE_nazev(TElement* record, const TColumnDef& col);
TPropValue ReadGEN_KLAS(TElement* record, const TColumnDef& col);
TPropValue ReadGEN_PUVOD_OBLAST_ZKR(TElement* record, const TColumnDef& col);
TPropValue ReadVYB_STRInt(TElement* record, const TColumnDef& col);
void WriteVYB_STRInt(TElement* record, const TColumnDef& col, const TPropValue& value);

// STAN_RADA of a stand group: the second character of SLT; empty when SLT
// is shorter.
TPropValue ReadSTAN_RADA(TElement* record, const TColumnDef& col);
TPropValue ReadPAS_OHR(TElement* record, const TColumnDef& col);
TPropValue ReadHSi(TElement* record, const TColumnDef& col);
TPropValue ReadTYP_POR(TElement* record, const TColumnDef& col);
TPropValue ReadSTP(TElement* record, const TColumnDef& col);
TPropValue ReadOwnerPOR(TElement* record, const TColumnDef& col);  // TVL of a stand group
void WriteUpperCase(TElement* record, const TColumnDef& col, const TPropValue& value);  // DAN
