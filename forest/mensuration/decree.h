#pragma once
// The decree table: per target management set and group of forest types,
// the minimum share (percent) of soil-improving and stabilising species and
// the species that count as such, optionally narrowed to a forest
// vegetation zone or to particular main species of the stand.
//
// Two copies of 116 rows exist: the built-in rows and a run-time table that
// the data storage fills from the unit's decree table when it has one. The
// run-time table counts as empty while the forest types of its first row
// read "PRAZDNY" (so at start-up, and after a failed or missing load); the
// built-in rows serve in the meantime.
//
// Forest types in a row are separated and terminated by ","; species lists
// have every code enclosed in "," (",BK,BR,").
#include <QString>

struct strlt_MZD {
    int oHS = 0;     // target management set
    QString LT;      // forest types, each followed by ","
    QString hdr;     // main species the row is limited to; empty: any
    int p = 0;       // minimum share in percent
    QString Dr;      // admissible species, each enclosed in ","
    int LVS = 0;     // forest vegetation zone; 0: any zone
};

constexpr int kMZDRowCount = 116;
// The forest types of the first run-time row while that table is empty.
inline constexpr char kMZDEmptyMarker[] = "PRAZDNY";

// A copy of row 1-116 of the run-time table, or of the built-in table
// while the run-time table counts as empty. An empty row for any other
// number.
strlt_MZD GetMZDRow(int row);
// Built-in row 1-116 (an empty row for any other number).
strlt_MZD GetBuiltInMZDRow(int row);

// ---- The run-time table ----------------------------------------------------------

bool IsRuntimeMZDTableEmpty();
// Stores row 1-116; other numbers are ignored.
void SetRuntimeMZDRow(int row, const strlt_MZD& value);
// Marks the run-time table empty: its first row's forest types become
// "PRAZDNY"; the other rows stay.
void MarkRuntimeMZDTableEmpty();
// Empties every row and marks the table empty (the start-up state).
void ResetRuntimeMZDTable();

// ---- The search ---------------------------------------------------------------------

// The row for a forest type (blanks removed, upper-cased). Three keys are
// tried: the full type + ","; the subtype (the type itself for three
// characters, characters 1, 2 and 4 for four: "1K1e" gives "1KE,"); the
// series (the first two characters, for types of three or four). A row
// matches a key when the key occurs in its forest types (upper-cased); it
// is one of four classes: the main species (as given) occurs in its hdr
// and its zone is the given zone, or 0; its hdr is blank and its zone is
// the given zone, or 0. For each key and class the last matching row
// counts; the first present of full key, subtype key, series key, each in
// the class order above, is taken.
// Outputs: species list = Dr, minimumShare = p, targetSet = oHS. Without a
// row the species list is empty, the minimum share -1 and targetSet is left
// as it was. A forest type shorter than two characters finds no row.
void FindMZDRowsForLT(const QString& forestType, const QString& mainSpecies, int zone, int& targetSet,
                      int& minimumShare, QString& species);
// Whether "," + the species (blanks removed, upper-cased) + "," occurs in
// the species list FindMZDRowsForLT gives.
bool IsMZDSpeciesForLT(const QString& species, const QString& forestType, const QString& mainSpecies,
                       int zone);
