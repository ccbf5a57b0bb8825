#pragma once
// Cell addresses in A1 notation and what moving rows does to references:
// the formulas, ranges and names of a workbook follow the rows they point
// at when rows are inserted or deleted, and a copied formula's relative
// references follow the copy.
#include <QString>
#include <QStringView>

namespace dx::workbook {

constexpr int kMaxRow = 1048576;
constexpr int kMaxColumn = 16384;

// "A" for 1, "AB" for 28; empty outside 1..kMaxColumn.
QString ColumnName(int column);
// The column of letters ("AB" -> 28, any letter case); 0 when they are no
// column.
int ColumnNumber(QStringView letters);
// "B5", or "$B$5" with both marks.
QString CellName(int row, int column, bool absoluteRow = false, bool absoluteColumn = false);
// A cell address ("B5", "$B$5") into row and column; false when it is none.
bool ParseCell(QStringView text, int& row, int& column);

// A rectangle of cells, corners included.
struct TRange {
    int row1 = 0, column1 = 0, row2 = 0, column2 = 0;
    bool operator==(const TRange&) const = default;
    bool contains(int row, int column) const
    {
        return row >= row1 && row <= row2 && column >= column1 && column <= column2;
    }
};
// "A1:B3" or a single cell "A1" ("$" marks allowed); false when it is none.
bool ParseRange(QStringView text, TRange& range);
QString RangeName(const TRange& range);

// Rows inserted or deleted on one sheet: an insert puts count empty rows
// above row at (rows from at down move by count); a delete takes away the
// rows at .. at + count - 1 and moves the rows below up.
struct TRowMove {
    QString sheet;
    int at = 0;
    int count = 0;
    bool insert = true;
};

// Where row goes; 0 when it is deleted.
int MoveRow(int row, const TRowMove& move);
// The rows row1 .. row2 of a range after the move: a range grows by the
// rows inserted inside it and shrinks by those deleted from it. False when
// every row of it is deleted.
bool MoveRowSpan(int& row1, int& row2, const TRowMove& move);
// A formula (without its "=") after the move. References without a sheet
// stand for ownSheet (empty: they are left alone, as in the text of a
// workbook-defined name); a sheet is matched without regard to letter
// case. A reference to a deleted cell becomes "#REF!". changed tells
// whether the text changed.
QString MoveFormulaRows(
    const QString& formula, const QString& ownSheet, const TRowMove& move, bool* changed = nullptr);
// A list of ranges separated by blanks ("A1:B2 D5") after the move; the
// ranges deleted whole are left out.
QString MoveRangeList(const QString& ranges, const TRowMove& move);
// A formula copied by rowOffset rows and columnOffset columns: its relative
// references move by as much, its absolute ones stay; one that would leave
// the sheet becomes "#REF!".
QString TranslateFormula(const QString& formula, int rowOffset, int columnOffset);
// A formula in R1C1 notation (without its "=") written into the cell at
// row and column, in A1 notation: "R[-1]C" in B5 is "B4", "R2C3" is "$C$2".
QString R1C1ToA1(const QString& formula, int row, int column);

}  // namespace dx::workbook
