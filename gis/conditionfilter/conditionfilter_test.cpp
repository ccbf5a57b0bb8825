// The condition filter's table: the condition it makes (checked by the
// condition compiler against elements, so that a value means exactly what
// was typed), the table kept in its model file, and the data loaded with
// the condition and put into the input.
#include "gis/conditionfilter/conditionfilter.h"

#include "core/model/registry.h"
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/values/values.h"
#include "platform/ui/headlessui.h"
#include "script/line/condcompiler.h"
#include "script/line/operators.h"
#include "script/line/registration.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

std::string S(const QString& s) { return s.toStdString(); }

// An element with two text properties for the conditions to be tried on. The properties are
// published under the names that the tests use as column headers, which is how a compiled
// condition refers to them.
class TFilterItem : public TOwnerElement {
    KAVRA_CLASS(TFilterItem, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<TFilterItem>& b)
    {
        b.prop(
            "A", [](TFilterItem* t) { return t->A; }, [](TFilterItem* t, const QString& v) { t->A = v; });
        b.prop(
            "B", [](TFilterItem* t) { return t->B; }, [](TFilterItem* t, const QString& v) { t->B = v; });
    }
    QString A, B;
};
KAVRA_IMPLEMENT(TFilterItem, "ConditionFilterTest")

// The creators of the model-script machinery, as far as the filter uses
// them: the script creator records what it was given, the builder makes
// a data element named by it.
QStringList gCalls;

// CreateData asks for both creators by class name and sets their properties by name, so the names
// here have to match the texts it uses.
class TModelScriptCreator : public TTool {
    KAVRA_CLASS(TModelScriptCreator, TTool)
public:
    static void DescribeClass(TClassBuilder<TModelScriptCreator>& b)
    {
        using T = TModelScriptCreator;
        b.prop(
            "DataDirectory", [](T* t) { return t->Dir; }, [](T* t, const QString& v) { t->Dir = v; });
        b.prop(
            "NextLayer", [](T* t) { return t->Layer; }, [](T* t, const QString& v) { t->Layer = v; });
        b.prop(
            "NextLayerProperty", [](T* t) { return t->Prop; }, [](T* t, const QString& v) { t->Prop = v; });
    }
    void DoIt() override
    {
        auto* script = new TStringListElement();
        script->SetName(QStringLiteral("SCRIPT"));
        // Layer and condition are joined into one line, so the builder's log entry shows that the
        // scripter's output really reached it as input.
        script->AddString(Layer + u'|' + Prop);
        AddElement(script);
        SetOutput(script);
        // The three texts are passed in one arg call, which fills all places at once, so a percent
        // sign inside a value is not taken for a place.
        gCalls << QStringLiteral("script %1 %2 %3").arg(Dir, Layer, Prop);
    }
    QString Dir, Layer, Prop;
};
KAVRA_IMPLEMENT(TModelScriptCreator, "ConditionFilterTest")

class TModelByScriptCreator : public TTool {
    KAVRA_CLASS(TModelByScriptCreator, TTool)
public:
    static void DescribeClass(TClassBuilder<TModelByScriptCreator>& b)
    {
        b.prop(
            "Compatibility30", [](TModelByScriptCreator* t) { return t->Compat; },
            [](TModelByScriptCreator* t, bool v) { t->Compat = v; });
    }
    void DoIt() override
    {
        auto* script = dynamic_cast<TStringListElement*>(Input());
        auto* data = new TOwnerEntity();
        data->SetName(QStringLiteral("LOADED"));
        // The data starts as a child of this creator, which CreateData destroys at its end. It
        // survives only because CreateData moves it to the tool, and the tests depend on that.
        AddElement(data);
        SetOutput(data);
        gCalls << QStringLiteral("build %1 %2").arg(Compat).arg(script ? script->GetString(0) : QString());
    }
    bool Compat = false;
};
KAVRA_IMPLEMENT(TModelByScriptCreator, "ConditionFilterTest")

class ConditionFilter : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterScriptLineClasses();
        RegisterConditionFilterClasses();
        // SetUp runs before each test, while class registration lasts for the whole process, so
        // the flag lets these three classes register once.
        static bool once = false;
        if (!once) {
            once = true;
            RegisterKavraClass<TFilterItem>();
            RegisterKavraClass<TModelScriptCreator>();
            RegisterKavraClass<TModelByScriptCreator>();
        }
        ASSERT_TRUE(dir.isValid());
        SetConditionFilterDirectory(dir.path());
        gCalls.clear();
        // The maker captures the fixture, so TearDown must put the earlier one back before the
        // fixture is destroyed.
        previous = SetConditionFilterFormMaker([this] {
            auto grid = std::make_unique<TConditionFilterGrid>();
            grid->Confirm = [this](TConditionFilterGrid& g) {
                // The copy is taken before the user function edits the grid, so the tests see what
                // the tool offered and not what was typed.
                shown = g;
                // The copied function would still refer to the fixture; without it the copy is
                // plain data that nobody can confirm.
                shown.Confirm = nullptr;
                // A test that sets no user function acts as if the window were cancelled.
                if (!user) return false;
                return user(g);
            };
            return grid;
        });
    }
    void TearDown() override
    {
        SetConditionFilterFormMaker(std::move(previous));
        // The temporary folder goes away with the fixture, so the process-wide setting must not
        // keep pointing to it.
        SetConditionFilterDirectory(QString());
    }
    // Whether the condition (without "@CONDITION=") holds for an item.
    static bool Holds(const QString& condition, const QString& a, const QString& b)
    {
        // The compiler takes the bare expression, so the 11 characters of the prefix are cut off
        // first.
        std::unique_ptr<TCondition> c(CreateCondition(condition.mid(int(strlen("@CONDITION=")))));
        TFilterItem item;
        item.A = a;
        item.B = b;
        return IsConditionTrue(&item, c.get());
    }
    static bool Typed(TConditionFilterGrid& g, const QList<QStringList>& rows)
    {
        // One row more than the typed ones leaves room for the header in row 0, which stays
        // untouched. The result is always true, so a user function can return it directly as OK.
        g.SetRowCount(int(rows.size()) + 1);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c) g.SetCell(c, r + 1, rows[r][c]);
        return true;
    }

    // Each test has its own fixture and so its own folder, which means that no stored table is
    // carried over from another test.
    QTemporaryDir dir;
    dx::ui::HeadlessUi ui;
    // It refers to ui and so must be declared after it: members are destroyed in reverse order,
    // and this one has to go first.
    dx::ui::ScopedUi scoped {ui};
    TConditionFilterFormMaker previous;
    std::function<bool(TConditionFilterGrid&)> user;
    TConditionFilterGrid shown;
};

TEST_F(ConditionFilter, ConditionTextOfTheTable)
{
    EXPECT_EQ(S(BuildFilterCondition({"A", "B"}, {{"x", "5"}, {"y", "7"}})),
        "@CONDITION=((A='x')AND(B=5))OR((A='y')AND(B=7))");
    EXPECT_EQ(S(BuildFilterCondition({"A", "B"}, {})), "@CONDITION=");
    // The pairs sit on both sides of each limit: signed 32 bits for decimal, 32 bits in full for
    // hexadecimal, prefixes with and without digits, and blanks, which may lead but not trail.
    // Leading zeros and signs are written back unchanged.
    const std::pair<const char*, const char*> cells[] = {{"007", "007"}, {"7a", "'7a'"}, {" -12", " -12"},
        {"+3", "+3"}, {"$1F", "$1F"}, {"x1f", "x1f"}, {"0X1f", "0X1f"}, {"0x", "'0x'"}, {"$", "'$'"},
        {"2147483647", "2147483647"}, {"2147483648", "'2147483648'"}, {"-2147483648", "-2147483648"},
        {"-2147483649", "'-2147483649'"}, {"$FFFFFFFF", "$FFFFFFFF"}, {"$100000000", "'$100000000'"},
        {"12 ", "'12 '"}, {"1.5", "'1.5'"}, {"-", "'-'"}, {"žluť", "'žluť'"}};
    for (const auto& [cell, written] : cells)
        EXPECT_EQ(S(ConditionFilterValue(QString::fromUtf8(cell))), written) << cell;
}

TEST_F(ConditionFilter, ValuesMeanWhatWasTypedQuotesIncluded)
{
    struct Case {
        const char* typed;  // the value of column A in the only row (B is "x")
        const char* matching;
        const char* other;
    };
    // In most cases the other value is a piece of the typed one, often what would remain if the
    // text ended at the first special character. A condition cut short there would match it and
    // fail the test.
    const Case cases[] = {
        {"plain", "plain", "plai"},
        {"O'Brien", "O'Brien", "O"},
        {"it's 'quoted'", "it's 'quoted'", "it"},
        {"'", "'", ""},
        {"''", "''", "'"},
        // Would end the text and add an alternative that holds for any B
        // of "x" if the quote were not taken as a character.
        {"a')OR(B='x", "a')OR(B='x", "q"},
        {"(x", "(x", "x"},
        {"a)b", "a)b", "a"},
        {"f(1) = 'y' AND B", "f(1) = 'y' AND B", "f"},
    };
    for (const Case& c : cases) {
        const QString condition = BuildFilterCondition({"A", "B"}, {{QString::fromUtf8(c.typed), "x"}});
        // An exception becomes a failure that names the typed text, and the loop goes on to the
        // remaining cases.
        try {
            EXPECT_TRUE(Holds(condition, QString::fromUtf8(c.matching), "x"))
                << c.typed << " " << S(condition);
            EXPECT_FALSE(Holds(condition, QString::fromUtf8(c.other), "x")) << c.typed << " " << S(condition);
            // The right A with a wrong B must fail, which shows that the second comparison still
            // counts after the typed text.
            EXPECT_FALSE(Holds(condition, QString::fromUtf8(c.matching), "y"))
                << c.typed << " " << S(condition);
        } catch (const std::exception&) {
            ADD_FAILURE() << c.typed << ": " << S(condition) << " does not compile";
        }
    }
}

TEST_F(ConditionFilter, OkKeepsCompleteRowsSavesTheTableAndInsertsTheData)
{
    // The input is declared outside the tool's block, so it can be examined after the tool is
    // destroyed.
    TOwnerEntity input;
    for (const char* n : {"L0", "L1"}) {
        auto* e = new TOwnerEntity();
        e->SetName(QString::fromLatin1(n));
        input.AddElement(e);
    }
    {
        TConditionFilterDialog tool;
        tool.FilterProperties = QStringLiteral("A,B");
        tool.LayerDescription = QStringLiteral("LAYER");
        tool.DataDirectory = QStringLiteral("/data");
        tool.DataIndex = 1;
        tool.SetInput(&input);
        user = [](TConditionFilterGrid& g) {
            g.SetColWidth(1, 90);
            g.SetBound(2, 400);
            // The middle row lacks its A value, so it has to be missing from the condition, the
            // log and the stored lists alike.
            return Typed(g, {{"x", "5"}, {"", "6"}, {"y", "7"}});
        };
        tool.DoIt();
        EXPECT_EQ(shown.ColCount(), 2);
        EXPECT_EQ(S(shown.Cell(0, 0)), "A");
        EXPECT_EQ(S(shown.Cell(1, 0)), "B");
        // No table is stored yet, so the form was offered with its header row only.
        EXPECT_EQ(shown.RowCount(), 1);
        EXPECT_EQ(S(tool.Condition), "@CONDITION=((A='x')AND(B=5))OR((A='y')AND(B=7))");
        // The order matters as well: the script is made before the build. The 1 is the
        // Compatibility30 flag, which the builder must have received as true.
        EXPECT_EQ(gCalls,
            QStringList({"script /data LAYER @CONDITION=((A='x')AND(B=5))OR((A='y')AND(B=7))",
                "build 1 LAYER|@CONDITION=((A='x')AND(B=5))OR((A='y')AND(B=7))"}));
        // The input had two elements and DataIndex is 1, so the loaded data stands between L0 and
        // L1.
        ASSERT_EQ(input.Count(), 3);
        EXPECT_EQ(S(input.Get(1)->GetName()), "LOADED");
        EXPECT_EQ(input.Get(1), tool.Data());
    }
    // The data outlives the tool in the input.
    EXPECT_EQ(S(input.Get(1)->GetName()), "LOADED");

    // The stored table, read back independently of the tool.
    std::unique_ptr<TElement> stored(LoadElementFile(ConditionFilterFileName()));
    auto* table = dynamic_cast<TOwnerEntity*>(stored.get());
    ASSERT_TRUE(table);
    EXPECT_EQ(S(table->GetName()), "A,B");
    // Two columns and the measures list, which comes last.
    ASSERT_EQ(table->Count(), 3);
    EXPECT_EQ(S(static_cast<TStringListElement*>(table->Get(0))->GetValuesString()), "x,y");
    EXPECT_EQ(S(static_cast<TStringListElement*>(table->Get(1))->GetValuesString()), "5,7");
    auto* size = static_cast<TStringListElement*>(table->Get(2));
    EXPECT_EQ(S(size->GetName()), "@_SIZE");
    // Bound 2 is stored under WIDTH, while a column's width is stored under the column's name with
    // "_Width" added.
    EXPECT_EQ(size->GetIntegerByName("WIDTH"), 400);
    EXPECT_EQ(size->GetIntegerByName("B_Width"), 90);

    // The next run offers the stored rows; the same properties in other
    // letter case count as the same table.
    TConditionFilterDialog again;
    again.FilterProperties = QStringLiteral("a,b");
    // This run is cancelled, because only what the form offers is of interest here.
    user = nullptr;
    again.DoIt();
    // The header and the two complete rows; the incomplete one was never stored.
    EXPECT_EQ(shown.RowCount(), 3);
    EXPECT_EQ(S(shown.Cell(0, 2)), "y");
    EXPECT_EQ(shown.ColWidth(1), 90);
    EXPECT_EQ(shown.Bound(2), 400);
}

TEST_F(ConditionFilter, CancelChangesNothingAndOtherPropertiesStartEmpty)
{
    TOwnerEntity input;
    TConditionFilterDialog first;
    first.FilterProperties = QStringLiteral("A,B");
    user = [](TConditionFilterGrid& g) { return Typed(g, {{"x", "1"}}); };
    // This run has no input, so its data is not inserted anywhere, but the table is saved all the
    // same. That file is what the next run must leave alone.
    first.DoIt();
    QFile file(ConditionFilterFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    // Cancelled: neither the file, nor the condition, nor the input change.
    TConditionFilterDialog cancelled;
    cancelled.FilterProperties = QStringLiteral("A,B");
    cancelled.Condition = QStringLiteral("old");
    cancelled.SetInput(&input);
    user = [](TConditionFilterGrid& g) {
        // The cells are edited before the window is cancelled, so the checks below show that edits
        // without OK have no effect.
        Typed(g, {{"z", "9"}});
        return false;
    };
    cancelled.DoIt();
    EXPECT_EQ(S(cancelled.Condition), "old");
    EXPECT_EQ(input.Count(), 0);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();

    // A table stored for other properties is not offered.
    TConditionFilterDialog other;
    // The stored table is named "A,B", which does not match "C", so the tool has to start from a
    // new table.
    other.FilterProperties = QStringLiteral("C");
    other.DataIndex = 5;
    other.SetInput(&input);
    user = [](TConditionFilterGrid& g) { return Typed(g, {{"c1"}}); };
    other.DoIt();
    EXPECT_EQ(shown.ColCount(), 1);
    EXPECT_EQ(shown.RowCount(), 1);
    EXPECT_EQ(S(shown.Cell(0, 0)), "C");
    // DataIndex beyond the input's last index appends.
    ASSERT_EQ(input.Count(), 1);
    EXPECT_EQ(S(other.Condition), "@CONDITION=((C='c1'))");
}

TEST_F(ConditionFilter, AFileThatDoesNotLoadCountsAsNone)
{
    QFile f(ConditionFilterFileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a model file");
    f.close();
    TConditionFilterDialog tool;
    tool.FilterProperties = QStringLiteral("A");
    // No user function is set, so the window is cancelled. The tool still has a model afterwards,
    // because DoIt sets one before it shows the form.
    tool.DoIt();
    EXPECT_EQ(shown.ColCount(), 1);
    EXPECT_EQ(S(shown.Cell(0, 0)), "A");
    ASSERT_NE(tool.Model(), nullptr);
    EXPECT_EQ(S(tool.Model()->GetName()), "A");
}

}  // namespace
