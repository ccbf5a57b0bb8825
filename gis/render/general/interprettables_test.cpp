// The interpret tables as scripts use them: items and rows written as texts
// through their published properties, the answer read from Result after
// DoIt with the element as Input.
#include "gis/render/general/interprettables.h"

#include "core/model/properties.h"
#include "core/values/values.h"
#include "gis/geometry/rectentity.h"
#include "gis/render/general/registration.h"
#include "platform/encoding/codepage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

class InterpretTables : public ::testing::Test {
protected:
    // Runs before each test, but registration does its work only once per process. The tests need
    // it because they write through published property names.
    void SetUp() override { RegisterGeneralRendererClasses(); }

    // An element whose integer property Color is x.
    static std::unique_ptr<TText> Point(int x)
    {
        auto p = std::make_unique<TText>();
        p->Color = x;
        return p;
    }
    // The table keeps its Result between calls, so several calls on one table also show whether an
    // old answer leaks into the next.
    static QString Answer(TResultTool& table, TElement* input)
    {
        table.SetInput(input);
        table.DoIt();
        return table.Result;
    }
};

TEST_F(InterpretTables, ASimpleTableLooksThePropertyValueUp)
{
    TSimpleInterpretTable table;
    SetPublishedPropText(&table, QStringLiteral("NextItem"), QStringLiteral("1, smrk"));
    // The blanks lie on both sides of both parts: the key must come out as "2" and the value as
    // "borovice", or the lookup below fails.
    SetPublishedPropText(&table, QStringLiteral("NextItem"), QStringLiteral(" 2 ,borovice "));
    SetPublishedPropText(&table, QStringLiteral("NextItem"), QStringLiteral("bez carky"));  // nothing
    EXPECT_EQ(table.Count(), 2);
    SetPublishedPropText(&table, QStringLiteral("ElseValue"), QStringLiteral("jine"));

    // Without a property name nothing is looked up: Result stays.
    table.Result = QStringLiteral("puvodni");
    auto two = Point(2);
    // An item with key "2" exists, so only the missing PropertyName can explain the unchanged
    // Result.
    EXPECT_EQ(Answer(table, two.get()), QStringLiteral("puvodni"));

    SetPublishedPropText(&table, QStringLiteral("PropertyName"), QStringLiteral("Color"));
    struct Case {
        int x;
        // The miss comes last: 3 has no item, and "jine" shows that the "smrk" of the run before
        // was replaced.
        const char* result;
    } cases[] = {{2, "borovice"}, {1, "smrk"}, {3, "jine"}};
    for (const Case& c : cases) {
        auto p = Point(c.x);
        EXPECT_EQ(Answer(table, p.get()), QString::fromLatin1(c.result)) << c.x;
    }
    // No input: the else value.
    EXPECT_EQ(Answer(table, nullptr), QStringLiteral("jine"));
}

TEST_F(InterpretTables, TheFirstRowWhoseConditionHoldsGivesAConstantOrAnExpression)
{
    TInterpretTable table;
    table.ElseValue = QStringLiteral("nic");
    // The conditions overlap on purpose: 7 satisfies every row that has a condition, so only the
    // order of the rows decides the answer.
    SetPublishedPropText(&table, QStringLiteral("NextItem"), QStringLiteral("Color > 5, 100"));
    SetPublishedPropText(&table, QStringLiteral("NextItem"), QStringLiteral("Color > 2, Color * 2"));
    SetPublishedPropText(&table, QStringLiteral("NextItem"), QStringLiteral("Color > 1, 7"));
    SetPublishedPropText(&table, QStringLiteral("NextItem"), QStringLiteral("Color > 0"));  // never matches
    ASSERT_EQ(table.Count(), 4);
    EXPECT_NE(dynamic_cast<TITItem*>(table.Get(0))->Condition(), nullptr);
    // "100" begins with a digit, so the row keeps it as a constant and compiles nothing for it.
    EXPECT_EQ(dynamic_cast<TITItem*>(table.Get(0))->Expression(), nullptr);
    EXPECT_NE(dynamic_cast<TITItem*>(table.Get(1))->Expression(), nullptr);
    EXPECT_EQ(dynamic_cast<TITItem*>(table.Get(3))->Condition(), nullptr);
    // The row's text is its name; Text reads empty.
    EXPECT_EQ(table.Get(1)->Name(), QStringLiteral("Color > 2, Color * 2"));
    // SetText compiles the text and stores it as the name without filling the member that Text
    // returns.
    EXPECT_EQ(GetPublishedPropText(table.Get(1), QStringLiteral("Text")), QString());

    struct Case {
        int x;
        const char* result;
    } cases[] = {{7, "100"}, {6, "100"}, {3, "6"}, {5, "10"}, {2, "7"}, {0, "nic"}};
    for (const Case& c : cases) {
        auto p = Point(c.x);
        EXPECT_EQ(Answer(table, p.get()), QString::fromLatin1(c.result)) << c.x;
    }
}

TEST_F(InterpretTables, ARowWrittenAgainDropsItsFormerParts)
{
    TITItem row;
    // Starts with an expression, so that the second text has something to drop; for 3 it would
    // answer 6, not 5.
    row.SetText(QStringLiteral("Color > 2, Color * 2"));
    ASSERT_NE(row.Expression(), nullptr);
    // Now a constant: the former expression no longer answers.
    row.SetText(QStringLiteral("Color > 2, 5"));
    EXPECT_EQ(row.Expression(), nullptr);
    auto p = Point(3);
    ASSERT_TRUE(row.Matches(p.get()));
    QString result;
    row.Answer(p.get(), result);
    EXPECT_EQ(result, QStringLiteral("5"));
    // A condition the compiler refuses gives a row that never matches.
    row.SetText(QStringLiteral("Color > (2, 5"));
    EXPECT_EQ(row.Condition(), nullptr);
    EXPECT_FALSE(row.Matches(p.get()));
}

TEST_F(InterpretTables, RowsAreReadFromAFileInItsOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tabulka.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The bytes are written in code page 1250, so the name and the answer checked below come
        // out right only if the reader decodes that page. The line end after the second row must
        // not give a third one.
        f.write(
            dx::encoding::toCodePage(QStringLiteral("Color > 10, 'velký'\r\nColor > 3, 2\r\n"), "CP1250"));
    }
    TInterpretTable table;
    table.ElseValue = QStringLiteral("0");
    // A missing file leaves the table empty and usable; the next name written then fills it.
    SetPublishedPropText(&table, QStringLiteral("FileName"), dir.filePath(QStringLiteral("chybi.txt")));
    EXPECT_EQ(table.Count(), 0);
    SetPublishedPropText(&table, QStringLiteral("FileName"), path);
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table.Get(0)->Name(), QStringLiteral("Color > 10, 'velký'"));
    EXPECT_EQ(GetPublishedPropText(&table, QStringLiteral("FileName")), path);
    // The quoted result does not begin with a digit, so it is compiled as an expression, whose
    // value is the text without its quotes.
    auto big = Point(12);
    EXPECT_EQ(Answer(table, big.get()), QStringLiteral("velký"));
    // 4 fails "> 10" and passes "> 3", so the second line of the file answers.
    auto mid = Point(4);
    EXPECT_EQ(Answer(table, mid.get()), QStringLiteral("2"));
    // 1 fails both rows and gets the else value.
    auto small = Point(1);
    EXPECT_EQ(Answer(table, small.get()), QStringLiteral("0"));
}

}  // namespace
