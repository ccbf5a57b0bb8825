/*
 * Checks the exception classes and the two text tables behind them: that a message is the table
 * text plus its detail, that number, line and position come back unchanged, and that the
 * exceptions can be caught through their bases. The expected texts are written out in full, so
 * changing a table entry used here means changing the test as well.
 */
#include "script/block/errors.h"

#include <gtest/gtest.h>

TEST(BlockErrors, CompilerErrorAppendsDetailDirectly)
{
    struct Case {
        int number;
        QString detail;
        QString message;
    };
    const Case cases[] = {
        {1, "BEGIN", QStringLiteral("Očekávám BEGIN")},
        {1, Expect::Assign, QStringLiteral("Očekávám :=")},
        {20, "#", QStringLiteral("Tento znak není povolen: #")},
        {16, "", QStringLiteral("Neuzavřený řetězec")},
        {19, "", QStringLiteral("Kolize mezi NameDivider a OwnerDivider")},
    };
    for (const Case& c : cases) {
        const TCompilerError e = TCompilerError::CreatePos(c.number, 4, 17, c.detail);
        EXPECT_EQ(e.Message(), c.message);
        EXPECT_EQ(e.ErrorNumber(), c.number);
        EXPECT_EQ(e.Line(), 4);
        EXPECT_EQ(e.Position(), 17);
        // what() has to give the message as UTF-8, since the texts hold accented letters.
        EXPECT_STREQ(e.what(), c.message.toUtf8().constData());
    }
}

TEST(BlockErrors, RunTimeErrorsCarryTheRunTimeTextAndNoLine)
{
    const TRunTimeError e = TRunTimeError::CreateError(13);
    EXPECT_EQ(e.Message(), QStringLiteral("Špatný typ pro case"));
    EXPECT_EQ(e.ErrorNumber(), 13);
    EXPECT_EQ(e.Line(), -1);

    // The operators raise the base kind, with the same table of texts (not
    // the compiler's, whose number 3 is another text).
    const TLangError op = TLangError::CreateError(3);
    EXPECT_EQ(op.Message(), QStringLiteral("Typová neshoda"));
    EXPECT_EQ(TLangError(10).Message(), QStringLiteral("Není boolean"));
    EXPECT_EQ(TLangError(14).Message(), QStringLiteral("Objekt není TEntity"));

    // A line recorded on the way out is kept by a copy.
    TLangError recorded(2);
    recorded.SetLine(7);
    const TLangError copy = recorded;
    EXPECT_EQ(copy.Line(), 7);
}

TEST(BlockErrors, ExceptionFamilyIsCaughtThroughItsBases)
{
    try {
        // Compiler text 8 reads the same as run-time text 3, so this message alone does not tell
        // which table was used.
        throw TCompilerError(8, 0, 1);
    } catch (const TLangError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Typová neshoda"));
    }
    try {
        throw TRunTimeError(1);
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nevyčíslitelný výraz"));
    }
}

TEST(BlockErrors, TablesFitTheirFixedLengthAndUnknownNumbersAreEmpty)
{
    // The range goes one below the first index and past the end of both tables, which hold 25 and
    // 26 entries.
    for (int n = -1; n <= 26; ++n) {
        EXPECT_LE(CompilerErrorText(n).size(), 75) << n;
        EXPECT_LE(RunTimeErrorText(n).size(), 75) << n;
    }
    EXPECT_TRUE(CompilerErrorText(-1).isEmpty());
    EXPECT_TRUE(CompilerErrorText(25).isEmpty());
    // Number 22 lies inside the table but is an unused slot, whereas 25 is the first number beyond
    // it.
    EXPECT_TRUE(CompilerErrorText(22).isEmpty());
    EXPECT_TRUE(RunTimeErrorText(18).isEmpty());
    EXPECT_TRUE(RunTimeErrorText(26).isEmpty());
    EXPECT_EQ(CompilerErrorText(21), QStringLiteral("Identifikátor byl již použit"));
    EXPECT_EQ(RunTimeErrorText(15), QStringLiteral("Nepoužitelný typ property"));
}
