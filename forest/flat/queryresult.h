#pragma once
// The result tables of a query evaluated over a whole unit: every match is
// one row of two tables with the same fields, a Paradox table
// "<query name>.db" and a dBase table "<query name>.dbf", in the folder
// "dotazVysl" of the unit's shared auxiliary-data folder
// (SlozkaVysledkuDotazu).
//
// Fields: one per exported query column, in query order, named as the
// column (dBase: its first ten characters, made unique with a number where
// two would meet). Integer columns give integer fields, floating-point
// columns float fields, 64-bit columns large-integer fields, Boolean
// columns logical fields, and every other column a text field as wide as
// the column's DelkaFtString, widened to the longest value of the run (at
// most kQueryTextFieldMax characters); PSK_TEXT brings three empty text
// companions PSK_TEXT1..3 of its width. No field is required, no index.
//
// All or nothing: both tables are written whole into a temporary folder
// beside the results and then renamed into place, so a run that fails
// leaves the former tables as they were. A row whose value cannot be held
// by its field (a text longer than kQueryTextFieldMax) or that either table
// refuses (a number too wide for its dBase field) is told to the user,
// naming the row, and left out of both tables; the other rows are written.
#include "platform/tables/tables.h"

#include <QString>
#include <QVariant>

#include <vector>

class TElement;
class TKolonkaDotazuMN;
class TLesniCelek;

inline constexpr int kQueryTextFieldMax = 254;

// One field of the result tables.
struct TQueryResultField {
    QString name;       // the Paradox name (the column's)
    QString dbaseName;  // at most ten characters, unique in the table
    dx::tables::TFieldType type = dx::tables::TFieldType::ftString;
    int size = 0;    // characters of a text field
    QString column;  // the accessor's column it reads; empty: stays empty
};

// The fields of the query's exported columns (text widths as the columns
// say, before widening).
std::vector<TQueryResultField> QueryResultLayout(TKolonkaDotazuMN& query);

// The values of one row: the accessor's columns read at its current
// position, one per field (null for a companion or an unknown column).
std::vector<QVariant> ReadQueryResultRow(const std::vector<TQueryResultField>& layout, TElement* accessor);

// The folder of the unit's query results ("dotazVysl"), created when
// missing: in the shared auxiliary-data folder of the unit's catalogue item
// when it has one, else in the unit's own AdresarSpolecnychPomDat, else in
// "PomData/<unit code>" of the writable root.
QString SlozkaVysledkuDotazu(TLesniCelek& unit);

// What a run of the query gives.
struct TQueryRunResult {
    QString error;        // the query's error (nothing was written then)
    int matches = 0;      // matches found
    int rowsWritten = 0;  // rows in each table (matches less the rows left out)
    QString paradoxPath;  // the tables written
    QString dbasePath;
};

// Writes the tables "<name>.db" and "<name>.dbf" in the folder from the
// rows, replacing former tables of those names only when both were written
// whole; rows that cannot be held are told to the user and left out.
// Raises Exception (dx::tables::EDatabaseError) when a table cannot be made
// or written; the former tables then stay.
void WriteQueryResultTables(const QString& folder, const QString& name, std::vector<TQueryResultField> layout,
    const std::vector<std::vector<QVariant>>& rows, TQueryRunResult& result);

// "Proveď dotaz": evaluates the query over the whole unit (WalkQuery) and
// writes its result tables into folder (empty: SlozkaVysledkuDotazu). The
// query's error leaves the tables untouched and is returned in error (the
// caller shows it). The unit's position is restored afterwards.
TQueryRunResult ProvedDotaz(TLesniCelek& unit, TKolonkaDotazuMN& query, const QString& folder = QString());
