/*
 * Converts cell references between text and numbers and rewrites the references inside formulas
 * when rows are inserted or deleted, when a formula is copied elsewhere, or when it is written in
 * R1C1 style. RewriteReferences scans a formula once, copies strings, sheet names, bracketed parts
 * and error values as they are, and hands each reference it recognises to a callback;
 * MoveFormulaRows and TranslateFormula differ only in that callback. Row shifts go through MoveRow
 * and MoveRowSpan, which MoveRangeList also uses for plain range lists. R1C1ToA1 has a scanner of
 * its own. Rows and columns count from 1, so 0 stands for "no such row or column", and a reference
 * that loses its cells becomes kRefError.
 */
#include "platform/workbook/cellref.h"

#include <functional>
#include <optional>

namespace dx::workbook {

// Gives the letters of a column, or an empty string when the number is out of range.
QString ColumnName(int column)
{
    if (column < 1 || column > kMaxColumn) return QString();
    QString name;
    while (column > 0) {
        // The letters form a base-26 number without a zero digit, hence the "- 1" before both the
        // remainder and the division. For 28, 27 % 26 = 1 gives "B" and 27 / 26 = 1 leaves 1,
        // which gives "A": "AB". For 26 the result is "Z" and the loop ends.
        const int rest = (column - 1) % 26;
        name.prepend(QChar(u'A' + rest));
        column = (column - 1) / 26;
    }
    return name;
}

// The reverse of ColumnName, in either letter case; 0 means the text is not a column.
int ColumnNumber(QStringView letters)
{
    // Three letters reach at most 18278 ("ZZZ"), so this limit also keeps the sum below from
    // overflowing on long words.
    if (letters.isEmpty() || letters.size() > 3) return 0;
    int column = 0;
    for (QChar ch : letters) {
        const char16_t c = ch.toUpper().unicode();
        if (c < u'A' || c > u'Z') return 0;
        // "AB" runs 1, then 1 * 26 + 2 = 28.
        column = column * 26 + (c - u'A' + 1);
    }
    return column <= kMaxColumn ? column : 0;
}

// Writes the numbers as given and does not check them. A column out of range would leave the
// letters out, so callers test the limits first.
QString CellName(int row, int column, bool absoluteRow, bool absoluteColumn)
{
    QString name;
    if (absoluteColumn) name += QLatin1Char('$');
    name += ColumnName(column);
    if (absoluteRow) name += QLatin1Char('$');
    name += QString::number(row);
    return name;
}

namespace {

// One cell of a reference with its "$" marks.
struct TCorner {
    // Zero means not set, since valid rows and columns start at 1. Whole-row references leave
    // column at 0 and whole-column references leave row at 0.
    int row = 0, column = 0;
    bool absRow = false, absColumn = false;
};

// Reads one cell such as "$B$7" and accepts it only if the whole text is used up. On failure the
// corner may be partly filled, so it must not be used then.
bool ParseCorner(QStringView text, TCorner& corner)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    corner = {};
    if (i < n && text[i] == u'$') corner.absColumn = true, ++i;
    const qsizetype letters = i;
    while (i < n && text[i].isLetter() && text[i].unicode() < 128) ++i;
    if (i == letters) return false;
    corner.column = ColumnNumber(text.mid(letters, i - letters));
    if (corner.column == 0) return false;
    if (i < n && text[i] == u'$') corner.absRow = true, ++i;
    const qsizetype digits = i;
    qint64 row = 0;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        row = row * 10 + (text[i].unicode() - u'0');
        // Checked at each digit, so that a long run of digits is refused before the number can
        // overflow.
        if (row > kMaxRow) return false;
        ++i;
    }
    // Refuses a missing row number ("AB"), anything after it ("A1x") and row 0.
    if (i == digits || i != n || row < 1) return false;
    corner.row = int(row);
    return true;
}

QString CornerName(const TCorner& c) { return CellName(c.row, c.column, c.absRow, c.absColumn); }

// "$5" or "5" as a whole row; "$B" or "B" as a whole column.
bool ParseLine(QStringView text, bool digits, int& value, bool& absolute)
{
    qsizetype i = 0;
    absolute = false;
    if (i < text.size() && text[i] == u'$') absolute = true, ++i;
    const QStringView rest = text.mid(i);
    if (rest.isEmpty()) return false;
    if (digits) {
        qint64 v = 0;
        for (QChar ch : rest) {
            if (!ch.isDigit() || ch.unicode() >= 128) return false;
            v = v * 10 + (ch.unicode() - u'0');
            if (v > kMaxRow) return false;
        }
        value = int(v);
        return v >= 1;
    }
    value = ColumnNumber(rest);
    return value > 0;
}

// Decides where a word starts and ends. "$" belongs to words so that "$B$7" is read in one piece,
// and "." so that names such as "A1.x" are not mistaken for the cell A1.
bool IsWordChar(QChar ch)
{
    return ch.isLetterOrNumber() || ch == u'_' || ch == u'.' || ch == u'$' || ch == u'\\' || ch == u'?';
}

// A reference found in a formula.
struct TReference {
    enum Kind { Cell, Area, Rows, Columns } kind = Cell;
    QString sheet;  // as named before "!", unquoted; empty for none
    // The reference points into another workbook; both callbacks leave such references untouched.
    bool external = false;
    TCorner a, b;  // Rows/Columns use row/column of a and b
};

// Copies formula, handing every reference to edit: its answer replaces the
// reference's text (the sheet before it stays), no answer keeps it.
QString RewriteReferences(const QString& formula,
    const std::function<std::optional<QString>(const TReference&)>& edit, bool* changed)
{
    QString out;
    out.reserve(formula.size() + 8);
    const qsizetype n = formula.size();
    qsizetype i = 0;
    QString sheet;
    // These carry what was read before a reference: the sheet name up to "!", whether it belongs
    // to another workbook, and whether a closing "]" came just before. They are cleared as soon as
    // something else intervenes, so that a sheet does not stick to a later reference.
    bool haveSheet = false, external = false, afterBracket = false;
    bool any = false;
    while (i < n) {
        const QChar ch = formula[i];
        if (ch == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                if (formula[j] == u'"') {
                    // A doubled quote is a quote inside the string and does not end it. Stopping
                    // there would expose the rest of the string to the search for references.
                    if (j + 1 < n && formula[j + 1] == u'"') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = std::min(j + 1, n);
            out += QStringView(formula).mid(i, j - i);
            i = j;
            haveSheet = false;
            afterBracket = false;
            continue;
        }
        if (ch == u'\'') {
            qsizetype j = i + 1;
            QString name;
            while (j < n) {
                if (formula[j] == u'\'') {
                    if (j + 1 < n && formula[j + 1] == u'\'') {
                        name += u'\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                name += formula[j];
                ++j;
            }
            // A quoted name counts as a sheet only if "!" follows. The text is copied as written,
            // while the name kept for comparison has its doubled quotes undone: 'It''s'!A1 is
            // handed on with the sheet It's.
            if (j < n && j + 1 < n && formula[j + 1] == u'!') {
                out += QStringView(formula).mid(i, j + 2 - i);
                external = name.startsWith(u'[') || afterBracket;
                sheet = name;
                haveSheet = true;
                afterBracket = false;
                i = j + 2;
                continue;
            }
            j = std::min(j + 1, n);
            out += QStringView(formula).mid(i, j - i);
            i = j;
            continue;
        }
        if (ch == u'[') {
            int depth = 0;
            qsizetype j = i;
            while (j < n) {
                // Brackets may be nested, as in Table1[[A1],[B2]], so the depth is counted and the
                // whole block is copied. A table column named like a cell is thus left alone.
                if (formula[j] == u'[') ++depth;
                if (formula[j] == u']' && --depth == 0) break;
                ++j;
            }
            j = std::min(j + 1, n);
            out += QStringView(formula).mid(i, j - i);
            i = j;
            afterBracket = true;
            continue;
        }
        if (ch == u'#') {
            qsizetype j = i + 1;
            while (j < n && (formula[j].isLetterOrNumber() || formula[j] == u'/')) ++j;
            // Takes in the mark that ends "#REF!" or "#NAME?". Otherwise the word "REF" followed
            // by "!" would be read as a sheet name.
            if (j < n && (formula[j] == u'!' || formula[j] == u'?')) ++j;
            out += QStringView(formula).mid(i, j - i);
            i = j;
            haveSheet = false;
            continue;
        }
        const bool wordStart = IsWordChar(ch) && (i == 0 || !IsWordChar(formula[i - 1]));
        if (!wordStart) {
            out += ch;
            ++i;
            // Blanks between the "!" and the reference keep the sheet; another character drops it.
            if (!ch.isSpace()) haveSheet = false;
            afterBracket = false;
            continue;
        }
        qsizetype j = i;
        while (j < n && IsWordChar(formula[j])) ++j;
        const QStringView word = QStringView(formula).mid(i, j - i);
        if (j < n && formula[j] == u'!') {
            out += QStringView(formula).mid(i, j + 1 - i);
            sheet = word.toString();
            // In [Book]Sheet!A1 the bracket was copied just before this word, which marks the
            // sheet as belonging to another workbook.
            external = afterBracket;
            haveSheet = true;
            afterBracket = false;
            i = j + 1;
            continue;
        }
        afterBracket = false;
        TReference ref;
        bool found = false;
        qsizetype end = j;
        // A word before "(" is a function, even when it looks like a cell, as LOG10 does.
        const bool isCall = j < n && formula[j] == u'(';
        if (!isCall && ParseCorner(word, ref.a)) {
            found = true;
            ref.kind = TReference::Cell;
            if (j < n && formula[j] == u':') {
                qsizetype k = j + 1;
                while (k < n && IsWordChar(formula[k])) ++k;
                // The second half must be a cell of its own. If it is a function call or a sheet
                // name, only the first cell is taken as a reference and the scan goes on at the
                // colon.
                if (ParseCorner(QStringView(formula).mid(j + 1, k - j - 1), ref.b)
                    && !(k < n && (formula[k] == u'(' || formula[k] == u'!'))) {
                    ref.kind = TReference::Area;
                    end = k;
                }
            }
        } else if (!isCall && j < n && formula[j] == u':') {
            qsizetype k = j + 1;
            while (k < n && IsWordChar(formula[k])) ++k;
            const QStringView second = QStringView(formula).mid(j + 1, k - j - 1);
            const bool next = k < n && (formula[k] == u'(' || formula[k] == u'!');
            // Neither half needs to be a cell here: "5:7" is tried as whole rows first, then "B:D"
            // as whole columns. Both halves must be of the same sort, and a word without a colon
            // is not a reference.
            if (!next && ParseLine(word, true, ref.a.row, ref.a.absRow)
                && ParseLine(second, true, ref.b.row, ref.b.absRow)) {
                found = true;
                ref.kind = TReference::Rows;
                end = k;
            } else if (!next && ParseLine(word, false, ref.a.column, ref.a.absColumn)
                && ParseLine(second, false, ref.b.column, ref.b.absColumn)) {
                found = true;
                ref.kind = TReference::Columns;
                end = k;
            }
        }
        if (found) {
            // The sheet is read before the colon and so holds for both corners of an area.
            ref.sheet = haveSheet ? sheet : QString();
            ref.external = haveSheet && external;
            const std::optional<QString> text = edit(ref);
            const QStringView original = QStringView(formula).mid(i, end - i);
            // An answer equal to the original text does not count as a change, so the caller's
            // changed flag stays false for it.
            if (text && *text != original) {
                out += *text;
                any = true;
            } else {
                out += original;
            }
            i = end;
        } else {
            out += word;
            i = j;
        }
        haveSheet = false;
    }
    if (changed) *changed = any;
    return any ? out : formula;
}

// Takes the place of a reference whose cells were deleted or would lie outside the sheet. A sheet
// name before the reference stays, so Data!A5 becomes Data!#REF!.
const QString kRefError = QStringLiteral("#REF!");

}  // namespace

// Accepts "$" marks but does not report them. On failure row and column keep their former values.
bool ParseCell(QStringView text, int& row, int& column)
{
    TCorner c;
    if (!ParseCorner(text, c)) return false;
    row = c.row;
    column = c.column;
    return true;
}

bool ParseRange(QStringView text, TRange& range)
{
    const qsizetype colon = text.indexOf(u':');
    TCorner a, b;
    if (colon < 0) {
        if (!ParseCorner(text, a)) return false;
        b = a;
    } else if (!ParseCorner(text.left(colon), a) || !ParseCorner(text.mid(colon + 1), b)) {
        return false;
    }
    // The corners may be written in any order: "B7:A2" gives rows 2 to 7 and columns 1 to 2. The
    // functions that take a TRange rely on this order.
    range = {std::min(a.row, b.row), std::min(a.column, b.column), std::max(a.row, b.row),
        std::max(a.column, b.column)};
    return true;
}

QString RangeName(const TRange& range)
{
    const QString first = CellName(range.row1, range.column1);
    if (range.row1 == range.row2 && range.column1 == range.column2) return first;
    return first + QLatin1Char(':') + CellName(range.row2, range.column2);
}

// Gives the new number of a row, or 0 if it was deleted or pushed past the last row. Inserting 2
// rows at 5 turns row 5 into 7 and leaves 4; deleting 2 rows at 5 turns 7 into 5 and gives 0 for 5
// and 6.
int MoveRow(int row, const TRowMove& move)
{
    if (move.insert) {
        if (row < move.at) return row;
        const qint64 moved = qint64(row) + move.count;
        return moved > kMaxRow ? 0 : int(moved);
    }
    const int last = move.at + move.count - 1;
    if (row < move.at) return row;
    if (row <= last) return 0;
    return row - move.count;
}

// Moves a span of rows as one block and returns false when nothing of it is left. Inserting inside
// the span widens it: 2 rows at 5 turn 3..6 into 3..8. The two numbers are put in ascending order
// first, even when the result is false.
bool MoveRowSpan(int& row1, int& row2, const TRowMove& move)
{
    if (row1 > row2) std::swap(row1, row2);
    if (move.insert) {
        const int r1 = row1 >= move.at ? MoveRow(row1, move) : row1;
        int r2 = row2 >= move.at ? MoveRow(row2, move) : row2;
        if (r1 == 0) return false;
        // Only the end was pushed off the sheet, so the span is cut at the last row. If its start
        // is gone, the whole span is.
        if (r2 == 0) r2 = kMaxRow;
        row1 = r1;
        row2 = r2;
        return true;
    }
    const int last = move.at + move.count - 1;
    if (row2 < move.at) return true;
    if (row1 > last) {
        row1 -= move.count;
        row2 -= move.count;
        return true;
    }
    // The deletion touches the span, so each end is pulled to the edge of what remains. Deleting
    // rows 5 and 6 turns 3..8 into 3..6, 6..9 into 5..7, and 5..6 into 5..4, which is empty.
    const int r1 = row1 < move.at ? row1 : move.at;
    const int r2 = row2 > last ? row2 - move.count : move.at - 1;
    if (r2 < r1) return false;
    row1 = r1;
    row2 = r2;
    return true;
}

// Adjusts a formula of ownSheet to rows inserted or deleted in move.sheet. "$" marks do not hold a
// row in place here, because the cell itself has moved; they are only written back.
QString MoveFormulaRows(const QString& formula, const QString& ownSheet, const TRowMove& move, bool* changed)
{
    return RewriteReferences(
        formula,
        [&](const TReference& ref) -> std::optional<QString> {
            // A whole column contains the same rows before and after, so it needs no change.
            if (ref.external || ref.kind == TReference::Columns) return std::nullopt;
            // A reference without a sheet means the formula's own sheet. If that is unknown too,
            // the reference is left as it is.
            const QString& sheet = ref.sheet.isEmpty() ? ownSheet : ref.sheet;
            if (sheet.isEmpty() || sheet.compare(move.sheet, Qt::CaseInsensitive) != 0) return std::nullopt;
            if (ref.kind == TReference::Cell) {
                TCorner c = ref.a;
                c.row = MoveRow(c.row, move);
                return c.row == 0 ? kRefError : CornerName(c);
            }
            TCorner a = ref.a, b = ref.b;
            // MoveRowSpan works on ascending rows, so the order as written is remembered and
            // restored. With 2 rows inserted at 5, "A9:A3" becomes "A11:A3", and each "$" stays
            // with its own corner.
            const bool swapped = a.row > b.row;
            int r1 = std::min(a.row, b.row), r2 = std::max(a.row, b.row);
            if (!MoveRowSpan(r1, r2, move)) return kRefError;
            (swapped ? b : a).row = r1;
            (swapped ? a : b).row = r2;
            if (ref.kind == TReference::Rows)
                return (a.absRow ? QStringLiteral("$") : QString()) + QString::number(a.row)
                    + QLatin1Char(':') + (b.absRow ? QStringLiteral("$") : QString())
                    + QString::number(b.row);
            return CornerName(a) + QLatin1Char(':') + CornerName(b);
        },
        changed);
}

// Moves a list of ranges separated by blanks, without looking at move.sheet, so the caller must
// pass ranges of that sheet. Parts that are not ranges are kept; ranges deleted completely drop
// out, and the result may be empty. Deleting rows 5 and 6 turns "A1:B4 D6" into "A1:B4".
QString MoveRangeList(const QString& ranges, const TRowMove& move)
{
    QStringList kept;
    for (const QString& part : ranges.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        TRange r;
        if (!ParseRange(part, r)) {
            kept.append(part);
            continue;
        }
        if (!MoveRowSpan(r.row1, r.row2, move)) continue;
        kept.append(RangeName(r));
    }
    return kept.join(QLatin1Char(' '));
}

// Shifts a formula as copying it to another cell would: parts without "$" follow the offset, parts
// with it stay. Two rows down and one column right, "A1" becomes "B3" and "$A1" becomes "$A3".
// References to other sheets of the workbook shift as well.
QString TranslateFormula(const QString& formula, int rowOffset, int columnOffset)
{
    if (rowOffset == 0 && columnOffset == 0) return formula;
    const auto shift = [&](TCorner& c, bool rows, bool columns) {
        if (rows && !c.absRow) c.row += rowOffset;
        if (columns && !c.absColumn) c.column += columnOffset;
        // Only the directions in use are checked. The column of a whole-row reference is 0 and
        // would otherwise fail the test.
        return (!rows || (c.row >= 1 && c.row <= kMaxRow))
            && (!columns || (c.column >= 1 && c.column <= kMaxColumn));
    };
    return RewriteReferences(
        formula,
        [&](const TReference& ref) -> std::optional<QString> {
            if (ref.external) return std::nullopt;
            TCorner a = ref.a, b = ref.b;
            switch (ref.kind) {
            case TReference::Cell:
                return shift(a, true, true) ? CornerName(a) : kRefError;
            case TReference::Area:
                if (!shift(a, true, true) || !shift(b, true, true)) return kRefError;
                return CornerName(a) + QLatin1Char(':') + CornerName(b);
            case TReference::Rows:
                if (!shift(a, true, false) || !shift(b, true, false)) return kRefError;
                return (a.absRow ? QStringLiteral("$") : QString()) + QString::number(a.row)
                    + QLatin1Char(':') + (b.absRow ? QStringLiteral("$") : QString())
                    + QString::number(b.row);
            case TReference::Columns:
                if (!shift(a, false, true) || !shift(b, false, true)) return kRefError;
                return (a.absColumn ? QStringLiteral("$") : QString()) + ColumnName(a.column)
                    + QLatin1Char(':') + (b.absColumn ? QStringLiteral("$") : QString())
                    + ColumnName(b.column);
            }
            return std::nullopt;
        },
        nullptr);
}

namespace {

// "R", "R5" or "R[-2]" (and the same for "C") at i; moves i past it.
bool ParseR1C1Part(const QString& f, qsizetype& i, QChar letter, int& value, bool& absolute)
{
    if (i >= f.size() || f[i].toUpper() != letter) return false;
    // From here on i may have moved even if the result is false, so the caller passes a copy of
    // its position.
    ++i;
    absolute = false;
    value = 0;
    if (i < f.size() && f[i] == u'[') {
        qsizetype j = i + 1;
        bool negative = false;
        if (j < f.size() && (f[j] == u'-' || f[j] == u'+')) negative = f[j++] == u'-';
        const qsizetype digits = j;
        qint64 v = 0;
        while (j < f.size() && f[j].isDigit() && f[j].unicode() < 128 && v <= kMaxRow)
            v = v * 10 + (f[j++].unicode() - u'0');
        // The brackets must hold at least one digit; "R[]" or "R[-]" is refused.
        if (j == digits || j >= f.size() || f[j] != u']') return false;
        value = int(negative ? -v : v);
        i = j + 1;
        return true;
    }
    const qsizetype digits = i;
    qint64 v = 0;
    while (i < f.size() && f[i].isDigit() && f[i].unicode() < 128 && v <= kMaxRow)
        v = v * 10 + (f[i++].unicode() - u'0');
    // A number without brackets is an absolute position. With no number at all the value stays 0
    // and relative, which means the row or column of the formula itself.
    if (i > digits) {
        absolute = true;
        value = int(v);
    }
    return true;
}

}  // namespace

// Rewrites R1C1 references as seen from the cell at row and column. For row 5, column 3, "R[-2]C"
// becomes "C3" and "R1C2" becomes "$B$1".
QString R1C1ToA1(const QString& formula, int row, int column)
{
    QString out;
    const qsizetype n = formula.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = formula[i];
        if (ch == u'"' || ch == u'\'') {
            // A doubled quote needs no special case: it ends one quoted piece and starts the next,
            // and both are copied unchanged.
            qsizetype j = i + 1;
            while (j < n && formula[j] != ch) ++j;
            j = std::min(j + 1, n);
            out += QStringView(formula).mid(i, j - i);
            i = j;
            continue;
        }
        if (!IsWordChar(ch) || (i > 0 && IsWordChar(formula[i - 1]))) {
            out += ch;
            ++i;
            continue;
        }
        qsizetype j = i;
        int r = 0, c = 0;
        bool ar = false, ac = false;
        // Both parts must follow each other directly, and no word character or "(" may come after
        // them, so that names and functions that merely begin like a reference are left alone.
        if (ParseR1C1Part(formula, j, u'R', r, ar) && ParseR1C1Part(formula, j, u'C', c, ac)
            && (j >= n || (!IsWordChar(formula[j]) && formula[j] != u'('))) {
            const int rr = ar ? r : row + r;
            const int cc = ac ? c : column + c;
            // An offset can lead off the sheet: "R[-5]C" in row 5 would be row 0.
            if (rr < 1 || rr > kMaxRow || cc < 1 || cc > kMaxColumn)
                out += kRefError;
            else
                out += CellName(rr, cc, ar, ac);
            i = j;
            continue;
        }
        // The attempt above may have advanced j, so the word is measured again from its start and
        // copied as it is.
        j = i;
        while (j < n && IsWordChar(formula[j])) ++j;
        out += QStringView(formula).mid(i, j - i);
        i = j;
    }
    return out;
}

}  // namespace dx::workbook
