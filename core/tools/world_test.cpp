// The world: its lazily created children, replacing them, dispatching engine
// messages and showing exceptions.
#include "core/registration.h"
#include "core/tools/models.h"
#include "core/model/registry.h"
#include "core/tools/world.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QThread>

namespace {

// Main tool or receiver that logs the receiver of each message it gets and throws on message 99,
// which lets the tests follow a dispatch from outside.
class TCountingTool : public TTechnology {
    KAVRA_CLASS(TCountingTool, TTechnology)
public:
    void HandleMessage(TKavraMessage*& m, bool& handled) override
    {
        // Logged before the throw below, so a failing message is counted too.
        receivers.push_back(m->Receiver());
        if (m->Message == 99) throw Exception("handler failed");
        TTechnology::HandleMessage(m, handled);
    }
    std::vector<TElement*> receivers;
};
KAVRA_IMPLEMENT(TCountingTool, "WorldTest")

class Worlds : public ::testing::Test {
protected:
    void SetUp() override { RegisterCoreClasses(); }
    dx::ui::HeadlessUi ui;
    // Declared after ui because it refers to it; members are destroyed in reverse order, so ui
    // outlives the scope.
    dx::ui::ScopedUi scoped{ui};
};

TEST_F(Worlds, LazyChildren)
{
    TWorld w;
    // The constructor attaches the registry and nothing else.
    ASSERT_EQ(w.Count(), 1);
    EXPECT_EQ(w.Get(0)->GetName(), "ObjectClasses");
    EXPECT_EQ(w.Get(0), KavraClasses());
    TObjectModel* m = w.ObjectModel();
    EXPECT_EQ(w.ObjectModel(), m);
    EXPECT_EQ(m->GetName(), "Object model");
    EXPECT_EQ(w.SystemRegister()->GetName(), "System register");
    EXPECT_EQ(w.WorkPlace()->GetName(), "Work place");
    // The registry plus the three children made by the reads above; the repeated ObjectModel()
    // read added nothing.
    EXPECT_EQ(w.Count(), 4);
    EXPECT_EQ(w.MainTool(), nullptr);
    EXPECT_TRUE(w.GetPropertyStringByName("ApplicDir").endsWith('/'));
}

TEST_F(Worlds, ReplacingObjectModelFreesThePreviousOne)
{
    TWorld w;
    // The number is kept instead of the pointer, since the object is about to be freed and a
    // number can still be looked up afterwards.
    const quint32 old = ElementHandle(w.ObjectModel());
    auto* fresh = new TObjectModel();
    w.SetPropertyStringByName("ObjectModel", ElementHandleText(fresh));
    EXPECT_EQ(ElementFromHandle(old), nullptr);
    EXPECT_EQ(w.ObjectModel(), fresh);
    EXPECT_EQ(w.IndexOf(fresh), w.Count() - 1);
}

TEST_F(Worlds, RegistrySurvivesTheWorld)
{
    TKavraClasses* reg = KavraClasses();
    const int n = reg->Count();
    delete new TWorld();
    EXPECT_EQ(KavraClasses(), reg);
    // The world detaches the registry before freeing its children, so the registered classes are
    // all still there.
    EXPECT_EQ(reg->Count(), n);
    EXPECT_EQ(GetKavraClass("tentity"), &TEntity::StaticClass());
}

TEST_F(Worlds, DispatchToReceiverOrMainTool)
{
    auto* w = new TWorld();
    w->Install();
    auto* main = new TCountingTool();
    w->SetMainTool(main);
    auto* other = new TCountingTool();
    // As a child of the object model, this tool is freed together with the world.
    w->ObjectModel()->AddElement(other);

    TOwnerEntity sender;
    sender.PostMsg(5, nullptr, nullptr, false);
    sender.PostMsg(6, other, nullptr, false);
    ProcessPendingMessages();
    // Message 5 names no receiver and falls to the main tool; message 6 goes to its own receiver,
    // so each tool has logged one.
    ASSERT_EQ(main->receivers.size(), 1u);
    EXPECT_EQ(main->receivers[0], main);  // Receiver set to the main tool inside the handler
    ASSERT_EQ(other->receivers.size(), 1u);

    // A receiver freed while its message waits gets nothing, and nobody else does.
    auto* gone = new TCountingTool();
    sender.PostMsg(7, gone, nullptr, false);
    delete gone;
    ProcessPendingMessages();
    EXPECT_EQ(main->receivers.size(), 1u);

    // A failing handler does not escape the dispatch, and its message is
    // freed all the same.
    auto* failing = new TKavraMessage();
    failing->CreateAll(99, &sender, nullptr, nullptr, false);
    // Taken before the dispatch deletes the message; afterwards the pointer could not be used to
    // check anything.
    const quint32 failingNumber = ElementHandle(failing);
    failing->Post();
    ProcessPendingMessages();
    // One entry from message 5 and one from message 99, logged just before the handler threw.
    EXPECT_EQ(main->receivers.size(), 2u);
    EXPECT_EQ(ElementFromHandle(failingNumber), nullptr);
    delete w;
    EXPECT_EQ(World(), nullptr);
    EXPECT_FALSE(HasApplicationMessageHook());
}

TEST_F(Worlds, SpecialChildFreedByCommandIsMadeAgainAndAFreedMainToolIsNone)
{
    auto* w = new TWorld();
    w->Install();
    TObjectModel* first = w->ObjectModel();
    w->SetPropertyStringByName("ElementToFree", ElementHandleText(first));
    TObjectModel* second = w->ObjectModel();  // no dangling child: a new one
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(w->IndexOf(second), w->Count() - 1);
    // Exactly one object model remains, so the freed one left no entry among the children.
    EXPECT_EQ(w->GetClassCount(&TObjectModel::StaticClass()), 1);

    auto* main = new TCountingTool();
    w->SetMainTool(main);
    w->SetPropertyStringByName("ElementToFree", ElementHandleText(main));
    EXPECT_EQ(w->MainTool(), nullptr);
    // The property text of an absent element is "0".
    EXPECT_EQ(w->GetPropertyStringByName("MainTool"), "0");
    TOwnerEntity sender;
    sender.PostMsg(5, nullptr, nullptr, false);  // nobody to hand it to: freed unhandled
    ProcessPendingMessages();
    delete w;
}

TEST_F(Worlds, HandleExceptionShowsWorldLevelError)
{
    TWorld w;
    w.HandleException(nullptr, Exception("x"));
    ASSERT_EQ(ui.interactions().size(), 1u);
    EXPECT_EQ(ui.interactions()[0].text, "World Level Error :x");
}

TEST_F(Worlds, StartProgramPassesParametersAsOneArgument)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("args.txt");
    const QString script = dir.filePath("echo.sh");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script ends each argument with a bar, so one argument gives "a b|" while two would give
    // "a|b|".
    f.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > '%1'\n").arg(out).toUtf8());
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    EXPECT_NE(StartProgram(script, "a b"), 0);
    // The script runs detached, so the test polls for its output, for about two seconds at most
    // (100 times 20 ms).
    for (int i = 0; i < 100 && !QFile::exists(out); ++i) QThread::msleep(20);
    // The shell creates the file before printf writes to it, so finding the file does not yet mean
    // that the text is there.
    QThread::msleep(50);
    QFile r(out);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    EXPECT_EQ(r.readAll(), "a b|");
    EXPECT_EQ(StartProgram(dir.filePath("missing"), ""), 0);
}

} // namespace
