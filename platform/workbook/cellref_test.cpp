/*
 * Checks the address helpers declared in cellref.h by comparing their results with fixed expected
 * texts and numbers. The formula tests are tables: each row gives a formula, the place it lives or
 * is written to, and the text it must become, and a loop runs the whole table and prints the
 * failing formula. Row moves, copies and R1C1 conversion are tested apart, since they treat "$"
 * marks differently: a row move shifts absolute references too, a copy leaves them in place.
 */
#include "platform/workbook/cellref.h"

#include <gtest/gtest.h>

using namespace dx::workbook;

TEST(CellRef, ColumnNamesAndCells)
{
    // Column names have no zero digit, so Z (26) is followed by AA (1*26 + 1 = 27). The last
    // column is XFD: 24*676 + 6*26 + 4 = 16384.
    EXPECT_EQ(ColumnName(1), QStringLiteral("A"));
    EXPECT_EQ(ColumnName(26), QStringLiteral("Z"));
    EXPECT_EQ(ColumnName(27), QStringLiteral("AA"));
    EXPECT_EQ(ColumnName(16384), QStringLiteral("XFD"));
    EXPECT_EQ(ColumnName(16385), QString());
    EXPECT_EQ(ColumnNumber(u"xfd"), 16384);
    EXPECT_EQ(ColumnNumber(u"XFE"), 0);
    int row = 0, column = 0;
    // AB is 1*26 + 2 = 28; the "$" marks do not affect the numbers.
    EXPECT_TRUE(ParseCell(u"$AB$12", row, column));
    EXPECT_EQ(row, 12);
    EXPECT_EQ(column, 28);
    // Row 0, a row one past kMaxRow, digits before letters, a missing row, a column of four
    // letters and a letter after the row must all be refused.
    for (const char16_t* bad : {u"A0", u"A1048577", u"1A", u"A", u"AAAA1", u"A1B"})
        EXPECT_FALSE(ParseCell(bad, row, column)) << QString::fromUtf16(bad).toStdString();
}

// Formulas after rows are inserted or deleted on sheet "List1", the formula
// living on the sheet named.
TEST(CellRef, FormulasFollowMovedRows)
{
    // own is the sheet holding the formula, which decides whether a reference without a sheet is
    // affected; at, count and insert go into the TRowMove.
    struct TCase {
        const char* formula;
        const char* own;
        int at, count;
        bool insert;
        const char* expected;
    } cases[] = {
        {"SUM(C5:C6)", "List1", 6, 1, true, "SUM(C5:C7)"},  // inside the range: it grows
        {"SUM(C5:C6)", "List1", 5, 2, true, "SUM(C7:C8)"},  // at its top: it moves
        {"SUM(C5:C6)", "List1", 7, 1, true, "SUM(C5:C6)"},  // below it: unchanged
        {"$C$7*2+C7", "List1", 3, 1, true, "$C$8*2+C8"},    // absolute and relative alike
        {"C7", "Souhrn", 3, 1, true, "C7"},                 // another sheet's own cells
        {"List1!C7+'List1'!C8", "Souhrn", 3, 1, true, "List1!C8+'List1'!C9"},
        {"list1!C7", "Souhrn", 3, 1, true, "list1!C8"},  // sheet names in any letter case
        {"Other!C7", "List1", 3, 1, true, "Other!C7"},
        {"\"C7 stays\"&C7", "List1", 1, 1, true, "\"C7 stays\"&C8"},  // texts are left alone
        {"LOG10(C7)+ROUND(A1,2)", "List1", 1, 1, true,
            "LOG10(C8)+ROUND(A2,2)"},                             // functions that look like cells
        {"konec+Zacatek", "List1", 1, 1, true, "konec+Zacatek"},  // names
        {"SUM(5:7)", "List1", 6, 2, true, "SUM(5:9)"},            // whole rows
        {"SUM(A:A)", "List1", 6, 2, true, "SUM(A:A)"},            // whole columns
        {"SUM(C5:C9)", "List1", 6, 2, false, "SUM(C5:C7)"},       // deleted inside: it shrinks
        {"SUM(C5:C9)", "List1", 4, 3, false, "SUM(C4:C6)"},       // deleted across its top
        {"SUM(C5:C6)", "List1", 5, 2, false, "SUM(#REF!)"},       // deleted whole
        {"C7+C3", "List1", 6, 2, false, "#REF!+C3"},              // a deleted cell
        {"List1!C9", "Souhrn", 6, 2, false, "List1!C7"},
        {"1.5E3+C1048576", "List1", 2, 1, true, "1.5E3+#REF!"},  // pushed off the sheet
        {"[1]List1!C7", "List1", 3, 1, true, "[1]List1!C7"},     // another workbook
    };
    for (const TCase& c : cases) {
        // The rows always move on List1, so a case with another own sheet changes only where the
        // formula names List1 itself.
        const TRowMove move {QStringLiteral("List1"), c.at, c.count, c.insert};
        bool changed = false;
        const QString result
            = MoveFormulaRows(QString::fromUtf8(c.formula), QString::fromUtf8(c.own), move, &changed);
        EXPECT_EQ(result, QString::fromUtf8(c.expected)) << c.formula << " at " << c.at;
        // The flag must agree with a real comparison of the texts, so the cases that stay as they
        // are also prove that it is false.
        EXPECT_EQ(changed, QString::fromUtf8(c.formula) != result) << c.formula;
    }
}

TEST(CellRef, NamesAndRangeListsFollowMovedRows)
{
    const TRowMove insert {QStringLiteral("List1"), 6, 3, true};
    // A name's text has its sheet; without one nothing is moved.
    EXPECT_EQ(MoveFormulaRows(QStringLiteral("List1!$A$6"), QString(), insert), QStringLiteral("List1!$A$9"));
    EXPECT_EQ(MoveFormulaRows(QStringLiteral("$A$6"), QString(), insert), QStringLiteral("$A$6"));
    // Only the lower corner is at or below row 6, so the range grows: row 7 becomes 7 + 3 = 10
    // while row 1 stays.
    EXPECT_EQ(MoveFormulaRows(QStringLiteral("'List1'!$A$1:$D$7"), QString(), insert),
        QStringLiteral("'List1'!$A$1:$D$10"));
    EXPECT_EQ(MoveRangeList(QStringLiteral("A1:B2 C6 D7:D9"), insert), QStringLiteral("A1:B2 C9 D10:D12"));
    const TRowMove remove {QStringLiteral("List1"), 6, 2, false};
    // C6:C7 loses both its rows and drops out of the list. D5:D9 keeps rows 5, 8 and 9, which
    // close up to D5:D7.
    EXPECT_EQ(MoveRangeList(QStringLiteral("A1:B2 C6:C7 D5:D9"), remove), QStringLiteral("A1:B2 D5:D7"));
}

TEST(CellRef, CopiedFormulasMoveTheirRelativeReferences)
{
    // Three rows down and one column right: each part without a "$" moves, so B$5 changes only its
    // column and $C5 only its row.
    EXPECT_EQ(TranslateFormula(QStringLiteral("A5*$B$5+B$5+$C5"), 3, 1), QStringLiteral("B8*$B$5+C$5+$C8"));
    // A1 moved up would be row 0. One lost corner turns the whole range into a single #REF!,
    // although A4 alone could have become A3.
    EXPECT_EQ(TranslateFormula(QStringLiteral("SUM(A1:A4)"), -1, 0), QStringLiteral("SUM(#REF!)"));
    EXPECT_EQ(TranslateFormula(QStringLiteral("Souhrn!A1+\"A1\""), 2, 0), QStringLiteral("Souhrn!A3+\"A1\""));
}

TEST(CellRef, R1C1Formulas)
{
    // row and column are the cell the formula is written into, from which the bracketed offsets
    // count.
    struct TCase {
        const char* r1c1;
        int row, column;
        const char* a1;
    } cases[] = {
        {"R[-1]C", 5, 2, "B4"},
        {"R2C3", 5, 2, "$C$2"},
        {"SUM(R[-3]C:R[-1]C)", 7, 3, "SUM(C4:C6)"},
        {"RC[-1]*2", 5, 2, "A5*2"},
        {"ROUND(RC[1],2)", 1, 1, "ROUND(B1,2)"},
        {"R[-5]C", 2, 1, "#REF!"},
        {"\"RC\"&RC2", 3, 1, "\"RC\"&$B3"},
    };
    // In C7, R[-3]C:R[-1]C gives rows 7 - 3 = 4 and 7 - 1 = 6. In A2, R[-5]C would be row -3 and
    // becomes #REF!. An offset yields a relative reference and a plain number an absolute one, so
    // RC2 in row 3 is $B3.
    for (const TCase& c : cases)
        EXPECT_EQ(R1C1ToA1(QString::fromUtf8(c.r1c1), c.row, c.column), QString::fromUtf8(c.a1)) << c.r1c1;
}
