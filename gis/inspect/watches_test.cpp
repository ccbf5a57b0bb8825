// The explorer's watches: lines of script run against the selected element
// by an interpreter of their own, and the explorer opening, moving and
// closing them.
#include "gis/inspect/watches.h"

#include "core/model/entity.h"
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/tools/world.h"
#include "gis/inspect/inspect.h"
#include "platform/ui/headlessui.h"
#include "script/line/registration.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

std::string S(const QString& s) { return s.toStdString(); }

class TWatched : public TOwnerEntity {
    KAVRA_CLASS(TWatched, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TWatched>& b)
    {
        b.prop(
            "Num", [](TWatched* t) { return t->Num; }, [](TWatched* t, qint32 v) { t->Num = v; });
        b.prop(
            "Text", [](TWatched* t) { return t->Text; }, [](TWatched* t, const QString& v) { t->Text = v; });
    }
    qint32 Num = 0;
    QString Text;
};
KAVRA_IMPLEMENT(TWatched, "WatchTest")

// The window as the watches see it: how often it was shown, refreshed and
// hidden.
struct TViewCounts {
    int refreshes = 0, shows = 0, hides = 0;
};
class TCountingView : public TWatchView {
public:
    explicit TCountingView(TViewCounts& counts) : m_counts(counts) { }
    void Refresh() override { ++m_counts.refreshes; }
    void ShowView() override { ++m_counts.shows; }
    void HideView() override { ++m_counts.hides; }

private:
    TViewCounts& m_counts;
};

void SettleEvents()
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 50) QCoreApplication::processEvents();
}

class Watches : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterScriptLineClasses();
        RegisterInspectionClasses();
        static bool once = false;
        if (!once) {
            once = true;
            RegisterKavraClass<TWatched>();
        }
        world = new TWorld();
        world->Install();
        box = new TWatched();
        box->SetName(QStringLiteral("Box"));
        world->ObjectModel()->AddElement(box);
        for (int i = 0; i < 2; ++i) {
            auto* c = new TWatched();
            c->SetName(QStringLiteral("K%1").arg(i + 1));
            c->Num = 10 * (i + 1);
            c->Text = QStringLiteral("text %1").arg(i + 1);
            box->AddElement(c);
            kids[i] = c;
        }
    }
    void TearDown() override
    {
        SetWatchViewMaker(nullptr);
        SettleEvents();
        delete world;
    }

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TWorld* world = nullptr;
    TWatched* box = nullptr;
    TWatched* kids[2] = {nullptr, nullptr};
};

TEST_F(Watches, EachLineRunsAgainstTheWatchedElement)
{
    TWatchList watches;
    watches.SetElement(kids[0]);
    // Row: line, value on K1, value on K2.
    struct Case {
        int row;
        const char* line;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {0, "Text", "text 1", "text 2"},
        {1, "Num", "10", "20"},
        {2, "", "", ""},
        {3, "Name", "K1", "K2"},
        // A line that moves the interpreter's active element does not move
        // the lines after it.
        {4, "ACTIVEELEMENT = WORLD.ObjectModel.Box", "", ""},
        {5, "Name", "K1", "K2"},
        {9, "Num", "10", "20"},
    };
    for (const Case& c : cases) watches.SetLine(c.row, QString::fromUtf8(c.line));
    watches.EvaluateAll();
    for (const Case& c : cases) EXPECT_EQ(S(watches.Value(c.row)), c.first) << "row " << c.row;
    watches.SetElement(kids[1]);
    watches.EvaluateAll();
    for (const Case& c : cases) EXPECT_EQ(S(watches.Value(c.row)), c.second) << "row " << c.row;

    // A line cleared clears its value at the next evaluation; rows outside
    // the ten are ignored.
    watches.SetLine(0, QString());
    watches.SetLine(10, QStringLiteral("Num"));
    watches.SetLine(-1, QStringLiteral("Num"));
    watches.EvaluateAll();
    EXPECT_EQ(S(watches.Value(0)), "");
    EXPECT_EQ(S(watches.Line(10)), "");
    EXPECT_EQ(S(watches.Value(10)), "");
}

TEST_F(Watches, AFailingLineShowsItsErrorAndTheOthersStillRun)
{
    TWatchList watches;
    watches.SetElement(kids[0]);
    watches.SetLine(0, QStringLiteral("Num"));
    // Fails before it runs: its value is its error, not the line before's.
    watches.SetLine(1, QStringLiteral("Text = \"open"));
    watches.SetLine(2, QStringLiteral("Nic.Name"));
    watches.SetLine(3, QStringLiteral("Text"));
    watches.EvaluateAll();
    EXPECT_EQ(S(watches.Value(0)), "10");
    EXPECT_TRUE(watches.Value(1).startsWith(QStringLiteral("ERROR "))) << S(watches.Value(1));
    EXPECT_TRUE(watches.Value(1).contains(QStringLiteral("Neukončený řetězec"))) << S(watches.Value(1));
    EXPECT_TRUE(watches.Value(2).startsWith(QStringLiteral("ERROR "))) << S(watches.Value(2));
    EXPECT_TRUE(watches.Value(2).contains(QStringLiteral("Nemohu nalézt element Nic")))
        << S(watches.Value(2));
    EXPECT_EQ(S(watches.Value(3)), "text 1");
    EXPECT_EQ(S(kids[0]->Text), "text 1");
    // No message box: the errors are the values.
    EXPECT_TRUE(ui.interactions(dx::ui::Interaction::Kind::Message).empty());
}

TEST_F(Watches, AnElementFreedLeavesTheWatchesEmpty)
{
    TWatchList watches;
    watches.SetLine(0, QStringLiteral("Num"));
    watches.EvaluateAll();
    EXPECT_EQ(S(watches.Value(0)), "");
    watches.SetElement(kids[1]);
    watches.EvaluateAll();
    EXPECT_EQ(S(watches.Value(0)), "20");
    box->RemoveElement(kids[1]);
    delete kids[1];
    kids[1] = nullptr;
    EXPECT_EQ(watches.Element(), nullptr);
    watches.EvaluateAll();
    EXPECT_EQ(S(watches.Value(0)), "");
}

TEST_F(Watches, TheExplorerOpensMovesAndClosesThem)
{
    TViewCounts counts;
    const int& refreshes = counts.refreshes;
    const int& shows = counts.shows;
    SetWatchViewMaker([&](TWatchList&) { return std::make_unique<TCountingView>(counts); });
    auto* explorer = new TExplorer();
    world->ObjectModel()->AddElement(explorer);
    // Nothing to move while they are closed.
    explorer->Selected(kids[0]);
    EXPECT_EQ(explorer->Watches(), nullptr);

    explorer->ToggleWatches(kids[0]);
    TWatchList* watches = explorer->Watches();
    ASSERT_NE(watches, nullptr);
    EXPECT_EQ(watches->Element(), kids[0]);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(refreshes, 1);
    watches->SetLine(0, QStringLiteral("Text"));
    explorer->Selected(kids[1]);
    EXPECT_EQ(watches->Element(), kids[1]);
    EXPECT_EQ(S(watches->Value(0)), "text 2");
    EXPECT_EQ(refreshes, 2);

    // The button again closes them; once more opens fresh ones.
    explorer->ToggleWatches(kids[1]);
    EXPECT_EQ(explorer->Watches(), nullptr);
    explorer->ToggleWatches(box);
    ASSERT_NE(explorer->Watches(), nullptr);
    EXPECT_EQ(S(explorer->Watches()->Line(0)), "");
    EXPECT_EQ(shows, 2);

    // Their window closed by the user: the explorer lets them go once the
    // window's handlers are done, and goes on.
    explorer->Watches()->WindowClosed();
    ASSERT_NE(explorer->Watches(), nullptr);
    SettleEvents();
    EXPECT_EQ(explorer->Watches(), nullptr);
    explorer->Selected(kids[0]);

    // The explorer's window closed: the watch window is hidden at once, and
    // the watches go with the tool once the events are done.
    explorer->ToggleWatches(kids[0]);
    ASSERT_NE(explorer->Watches(), nullptr);
    EXPECT_EQ(counts.hides, 0);
    const quint32 handle = ElementHandle(explorer);
    explorer->WindowClosed();
    EXPECT_EQ(counts.hides, 1);
    SettleEvents();
    EXPECT_EQ(ElementFromHandle(handle), nullptr);
}

TEST_F(Watches, WithoutAWindowTheyStillEvaluate)
{
    TWatchList watches;
    EXPECT_EQ(watches.Form(), nullptr);
    watches.SetElement(box);
    watches.SetLine(0, QStringLiteral("Name"));
    watches.EvaluateAll();
    EXPECT_EQ(S(watches.Value(0)), "Box");
}

}  // namespace
