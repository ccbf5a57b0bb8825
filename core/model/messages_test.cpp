// Engine messages: posting through the GUI event queue to a message hook
// installed the way the world installs it, delivery to the receiver or the
// main tool, owners, KillData and the PostIt command.
#include "core/model/entity.h"
#include "core/model/messages.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <ctime>

namespace {

using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

struct Delivery {
    TElement* handler = nullptr;
    int number = -1;
    TElement* sender = nullptr;
    TElement* receiver = nullptr;  // the message's Receiver inside the handler
    TElement* data = nullptr;
    bool killData = false;
    QString text;
};

std::vector<Delivery> g_log;

// Records every message handed to it; can fail or leave it unhandled.
class TMsRecorder : public TOwnerEntity {
    KAVRA_CLASS(TMsRecorder, TOwnerEntity)
public:
    void HandleMessage(TKavraMessage*& m, bool& handled) override
    {
        Delivery d;
        d.handler = this;
        d.number = m->Message;
        d.sender = m->Sender();
        d.receiver = m->Receiver();
        d.data = m->Data();
        d.killData = m->KillData;
        if (auto* t = dynamic_cast<TKavraTextMessage*>(m)) d.text = t->Text;
        g_log.push_back(d);
        if (fails) throw Exception(QStringLiteral("handler failed"));
        handled = handles;
    }
    bool fails = false;
    bool handles = true;
};
KAVRA_IMPLEMENT(TMsRecorder, "MessagesTest")

bool Alive(quint32 handle) { return ElementFromHandle(handle) != nullptr; }

class Messages : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        mainTool.SetName("MainTool");
        // Like the world: the receiver's handler, else the main tool's; then
        // the message is freed.
        SetApplicationMessageHook([this](TWinMsg& w, bool& handled) {
            if (w.message != WM_KAVRAMESSAGE || w.wParam != KAVRAMESSAGE_WPARAM) return;
            TKavraMessage* m = w.lParam;
            if (TElement* r = m->Receiver()) {
                r->HandleMessage(m, handled);
            } else if (haveMainTool) {
                m->SetReceiver(&mainTool);
                mainTool.HandleMessage(m, handled);
            }
            ++freedByHook;
            delete m;
        });
    }
    void TearDown() override
    {
        Pump();
        SetApplicationMessageHook(nullptr);
        g_log.clear();
    }
    static void Pump()
    {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

    TMsRecorder mainTool;
    bool haveMainTool = true;
    int freedByHook = 0;
};

TEST_F(Messages, WithoutReceiverTheMainToolGetsItAsReceiver)
{
    TElement sender;
    TElement data;
    sender.PostMsg(42, nullptr, &data, false);
    EXPECT_TRUE(g_log.empty());  // posted, not yet run
    Pump();
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0].handler, &mainTool);
    EXPECT_EQ(g_log[0].number, 42);
    EXPECT_EQ(g_log[0].receiver, &mainTool);
    EXPECT_EQ(g_log[0].sender, &sender);
    EXPECT_EQ(g_log[0].data, &data);
    EXPECT_EQ(freedByHook, 1);

    // Without a main tool the message is freed unhandled.
    haveMainTool = false;
    sender.PostMsg(43, nullptr, nullptr, false);
    Pump();
    EXPECT_EQ(g_log.size(), 1u);
    EXPECT_EQ(freedByHook, 2);
}

// The pending count that lets the script interpreter skip the event queue
// between lines: a posted message counts until it has been delivered (or
// freed undelivered); a sent one never counts.
TEST_F(Messages, PendingWhileQueuedOnly)
{
    Pump();
    EXPECT_FALSE(EngineMessagesPending());
    TElement sender;
    sender.PostMsg(42, nullptr, nullptr, false);
    sender.PostTextMsg(14, "text", nullptr);
    EXPECT_TRUE(EngineMessagesPending());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(g_log.size(), 2u);
    EXPECT_FALSE(EngineMessagesPending());
    sender.SendMsg(15, nullptr, nullptr, false);
    EXPECT_FALSE(EngineMessagesPending());
    SetApplicationMessageHook(nullptr);
    sender.PostMsg(43, nullptr, nullptr, false);
    EXPECT_TRUE(EngineMessagesPending());
    Pump();
    EXPECT_FALSE(EngineMessagesPending());
}

TEST_F(Messages, MessagesRunInPostingOrderToTheirReceivers)
{
    TMsRecorder a, b;
    TElement sender;
    sender.PostMsg(1, &a, nullptr, false);
    sender.PostMsg(2, &b, nullptr, false);
    sender.PostTextMsg(tm_AddToProtocol, QString::fromUtf8("záznam"));
    sender.PostTextMsg(14, "to a", &a);
    Pump();
    ASSERT_EQ(g_log.size(), 4u);
    EXPECT_EQ(g_log[0].handler, &a);
    EXPECT_EQ(g_log[1].handler, &b);
    EXPECT_EQ(g_log[2].handler, &mainTool);
    EXPECT_EQ(g_log[2].number, tm_AddToProtocol);
    EXPECT_EQ(g_log[2].text, QString::fromUtf8("záznam"));
    EXPECT_EQ(g_log[3].handler, &a);
    EXPECT_EQ(g_log[3].text, "to a");
}

TEST_F(Messages, PostMsgToOwnersMakesOneMessagePerOwnerInOwnerOrder)
{
    TMsRecorder o1, o2, o3;
    auto* child = new TOwnerElement();
    o2.AddElement(child);
    o3.AddElement(child);
    o1.AddElement(child);
    TElement data;
    child->PostMsgToOwners(5, &data, true);
    child->PostTextMsgToOwners(6, "log");
    Pump();
    ASSERT_EQ(g_log.size(), 6u);
    const TElement* expected[] = {&o2, &o3, &o1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g_log[size_t(i)].handler, expected[i]) << i;
        EXPECT_EQ(g_log[size_t(i)].receiver, expected[i]) << i;
        EXPECT_EQ(g_log[size_t(i)].sender, child);
        EXPECT_EQ(g_log[size_t(i)].number, 5);
        EXPECT_EQ(g_log[size_t(i)].data, &data);
        EXPECT_FALSE(g_log[size_t(i)].killData);  // the argument is not carried
        EXPECT_EQ(g_log[size_t(i) + 3].handler, expected[i]);
        EXPECT_EQ(g_log[size_t(i) + 3].text, "log");
    }

    // No owners, no messages.
    TElement lonely;
    lonely.PostMsgToOwners(5, nullptr, false);
    lonely.PostTextMsgToOwners(6, "x");
    Pump();
    EXPECT_EQ(g_log.size(), 6u);
}

TEST_F(Messages, KillDataArgumentDoesNotFreeTheData)
{
    TElement sender;
    auto* data = new TElement();
    const quint32 h = ElementHandle(data);
    sender.PostMsg(7, nullptr, data, true);
    Pump();
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_FALSE(g_log[0].killData);
    EXPECT_TRUE(Alive(h));
    delete data;
}

TEST_F(Messages, KillDataPropertyFreesTheDataWithTheMessage)
{
    TElement sender;
    auto* data = new TOwnerElement();
    TOwnerEntity holder;
    holder.AddElement(data);
    const quint32 h = ElementHandle(data);
    auto* m = new TKavraMessage();
    m->CreateAll(9, &sender, nullptr, data, true);
    EXPECT_FALSE(m->KillData);
    m->SetPropertyBooleanByName("KillData", true);
    m->Post();
    Pump();
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_TRUE(g_log[0].killData);
    EXPECT_FALSE(Alive(h));
    EXPECT_EQ(holder.Count(), 0);  // the freed data left its owner

    // Data freed before the message goes reads as none and is not freed twice.
    auto* early = new TElement();
    auto* m2 = new TKavraMessage();
    m2->CreateAll(10, &sender, nullptr, early, false);
    m2->KillData = true;
    m2->Post();
    delete early;
    Pump();
    ASSERT_EQ(g_log.size(), 2u);
    EXPECT_EQ(g_log[1].data, nullptr);
}

TEST_F(Messages, PostItZeroKeepsTheNumberOtherValuesReplaceIt)
{
    TElement sender;
    auto* keep = new TKavraMessage();
    keep->CreateAll(4, &sender, nullptr, nullptr, false);
    keep->SetPropertyIntByName("PostIt", 0);
    auto* replace = new TKavraMessage();
    replace->CreateAll(4, &sender, nullptr, nullptr, false);
    replace->SetPropertyIntByName("PostIt", 7);
    Pump();
    ASSERT_EQ(g_log.size(), 2u);
    EXPECT_EQ(g_log[0].number, 4);
    EXPECT_EQ(g_log[1].number, 7);
}

TEST_F(Messages, AReceiverFreedBeforeThePumpReadsAsNone)
{
    auto* receiver = new TMsRecorder();
    auto* sender = new TElement();
    sender->PostMsg(3, receiver, nullptr, false);
    delete receiver;
    delete sender;
    Pump();
    // The receiver is gone: the message goes the way of one without receiver.
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0].handler, &mainTool);
    EXPECT_EQ(g_log[0].sender, nullptr);
    EXPECT_EQ(freedByHook, 1);
}

TEST_F(Messages, CreateAllSetsEverythingButKillData)
{
    TElement s, r, d;
    TKavraMessage m;
    const double before = NowAsDateTime();
    m.CreateAll(11, &s, &r, &d, true);
    const double after = NowAsDateTime();
    EXPECT_EQ(m.Message, 11);
    EXPECT_EQ(m.Sender(), &s);
    EXPECT_EQ(m.Receiver(), &r);
    EXPECT_EQ(m.Data(), &d);
    EXPECT_FALSE(m.KillData);
    EXPECT_GE(m.Time, before);
    EXPECT_LE(m.Time, after);
    // Days since 30 December 1899, local time.
    const QDateTime now = QDateTime::currentDateTime();
    const double expectedDays
        = QDate(1899, 12, 30).daysTo(now.date()) + now.time().msecsSinceStartOfDay() / 86400000.0;
    EXPECT_NEAR(m.Time, expectedDays, 1.0 / 24 / 60);

    // The references are published properties (as reference numbers).
    EXPECT_EQ(m.GetPropertyStringByName("Receiver"), ElementHandleText(&r));
    m.SetPropertyStringByName("Receiver", "0");
    EXPECT_EQ(m.Receiver(), nullptr);
    EXPECT_EQ(m.GetPropertyStringByName("KillData"), "False");
}

TEST_F(Messages, OwnersHandleMessageStopsAtTheFirstHandlerAndEndsHandled)
{
    HeadlessUi ui;
    ScopedUi scope(ui);
    TMsRecorder failing, declining, accepting, never;
    failing.fails = true;
    declining.handles = false;
    auto* child = new TOwnerElement();
    failing.AddElement(child);
    declining.AddElement(child);
    accepting.AddElement(child);
    never.AddElement(child);

    auto* m = new TKavraMessage();
    m->CreateAll(21, child, nullptr, nullptr, false);
    bool handled = false;
    child->OwnersHandleMessage(m, handled);
    EXPECT_TRUE(handled);
    ASSERT_EQ(g_log.size(), 3u);
    EXPECT_EQ(g_log[0].handler, &failing);
    EXPECT_EQ(g_log[1].handler, &declining);
    EXPECT_EQ(g_log[2].handler, &accepting);
    const auto shown = ui.interactions(Interaction::Kind::Message);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "21");  // the failure shows the number alone

    // Without owners the flag is set all the same.
    TElement lonely;
    handled = false;
    lonely.OwnersHandleMessage(m, handled);
    EXPECT_TRUE(handled);
    delete m;
}

TEST_F(Messages, AFailingHandlerDoesNotEscapeTheDispatch)
{
    TMsRecorder bad;
    bad.fails = true;
    TElement sender;
    std::vector<QString> reported;
    SetApplicationExceptionHandler(
        [&](TElement*, const std::exception& e) { reported.push_back(ExceptionText(e)); });
    // The world's hook swallows the failure and keeps the message; this
    // hook lets it through to show that the dispatch catches it.
    SetApplicationMessageHook([](TWinMsg& w, bool& handled) {
        TKavraMessage* m = w.lParam;
        std::unique_ptr<TKavraMessage> owned(m);
        if (TElement* r = m->Receiver()) r->HandleMessage(m, handled);
    });
    sender.PostMsg(13, &bad, nullptr, false);
    sender.PostMsg(14, &mainTool, nullptr, false);
    Pump();
    SetApplicationExceptionHandler(nullptr);
    ASSERT_EQ(g_log.size(), 2u);
    EXPECT_EQ(g_log[1].number, 14);  // the next message still runs
    EXPECT_EQ(reported, std::vector<QString> {"handler failed"});
}

TEST_F(Messages, WithoutHookAMessageIsFreedUndelivered)
{
    SetApplicationMessageHook(nullptr);
    EXPECT_FALSE(HasApplicationMessageHook());
    auto* data = new TElement();
    const quint32 h = ElementHandle(data);
    auto* m = new TKavraMessage();
    m->CreateAll(1, nullptr, &mainTool, data, false);
    m->KillData = true;
    m->Post();
    Pump();
    EXPECT_TRUE(g_log.empty());
    EXPECT_FALSE(Alive(h));
}

TEST_F(Messages, SendDeliversAtOnceThroughTheHook)
{
    TMsRecorder r;
    TElement sender;
    sender.SendMsg(15, &r, nullptr, true);
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0].handler, &r);
    EXPECT_FALSE(g_log[0].killData);
    auto* child = new TOwnerElement();
    r.AddElement(child);
    child->SendMsgToOwners(16, nullptr, false);
    ASSERT_EQ(g_log.size(), 2u);
    EXPECT_EQ(g_log[1].number, 16);
    EXPECT_EQ(freedByHook, 2);
}

}  // namespace

// Forwards every message it gets to the next recorder of a chain, by post.
class TMsRelay : public TOwnerEntity {
    KAVRA_CLASS(TMsRelay, TOwnerEntity)
public:
    void HandleMessage(TKavraMessage*& m, bool& handled) override
    {
        ++got;
        if (next) PostMsg(m->Message + 1, next, nullptr, false);
        handled = true;
    }
    TElement* next = nullptr;
    int got = 0;
};
KAVRA_IMPLEMENT(TMsRelay, "MessagesTest")

// Draining delivers what waits and what handlers post meanwhile, in one
// call, and leaves the queue's other events where they are.
TEST_F(Messages, DrainDeliversChainsOfPostedMessagesOnly)
{
    Pump();
    TMsRelay a, b, c;
    a.next = &b;
    b.next = &c;
    bool otherEventRan = false;
    QObject other;
    QMetaObject::invokeMethod(
        &other, [&] { otherEventRan = true; }, Qt::QueuedConnection);
    a.PostMsg(64, &a, nullptr, false);
    EXPECT_GE(DrainEngineMessages(), 1);
    EXPECT_FALSE(EngineMessagesPending());
    EXPECT_EQ(a.got, 1);
    EXPECT_EQ(b.got, 1);
    EXPECT_EQ(c.got, 1);
    EXPECT_FALSE(otherEventRan);
    Pump();
    EXPECT_TRUE(otherEventRan);
    EXPECT_EQ(DrainEngineMessages(), 0);  // nothing waits: no round

    // A relay posting to itself without end is cut off after the rounds asked.
    TMsRelay loop;
    loop.next = &loop;
    loop.PostMsg(1, &loop, nullptr, false);
    EXPECT_EQ(DrainEngineMessages(5), 5);
    EXPECT_EQ(loop.got, 5);
    loop.next = nullptr;
    Pump();
}

// A handler that posts and then drains, to have its post arrive before it
// returns (a cut line's element handing its clone to the owners).
class TMsWaitingRelay : public TOwnerEntity {
    KAVRA_CLASS(TMsWaitingRelay, TOwnerEntity)
public:
    void HandleMessage(TKavraMessage*& m, bool& handled) override
    {
        if (next) PostMsg(m->Message + 1, next, nullptr, false);
        rounds = DrainEngineMessages();
        nextGotBeforeReturn = next ? next->got : -1;
        pendingAfterDrain = EngineMessagesPending();
        handled = true;
    }
    TMsRelay* next = nullptr;
    int rounds = -1;
    int nextGotBeforeReturn = -1;
    bool pendingAfterDrain = true;
};
KAVRA_IMPLEMENT(TMsWaitingRelay, "MessagesTest")

// The message being delivered no longer waits: a drain from its handler
// delivers what the handler posted and returns, without spinning on the
// message in hand.
TEST_F(Messages, DrainFromAHandlerDeliversItsPostsAndDoesNotWaitForItself)
{
    Pump();
    TMsWaitingRelay waiting;
    TMsRelay b, c;
    waiting.next = &b;
    b.next = &c;
    waiting.PostMsg(1, &waiting, nullptr, false);
    DrainEngineMessages();
    EXPECT_EQ(waiting.nextGotBeforeReturn, 1);
    EXPECT_EQ(c.got, 1);
    EXPECT_FALSE(waiting.pendingAfterDrain);
    EXPECT_LE(waiting.rounds, 2);

    waiting.next = nullptr;  // nothing posted: nothing to deliver
    waiting.PostMsg(1, &waiting, nullptr, false);
    DrainEngineMessages();
    EXPECT_EQ(waiting.rounds, 0);
}

namespace {

// Days since 30 December 1899 of a local date and time.
double LocalDays(const QDateTime& local)
{
    return double(QDate(1899, 12, 30).daysTo(local.date()))
        + local.time().msecsSinceStartOfDay() / 86400000.0;
}

// Waits until the system clock's second changes (the stamp looks the local
// offset up again then).
void WaitForNextSecond()
{
    const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
    while (QDateTime::currentMSecsSinceEpoch() / 1000 == second) QThread::msleep(5);
}

}  // namespace

// The time stamp is local time in the process's time zone, whole hours and
// half hours east and west of UTC alike, and follows a change of the zone
// from the next second on.
TEST(NowAsDateTime, IsLocalTimeOfTheZone)
{
    const QByteArray saved = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    for (const char* zone : {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "<-0330>3:30"}) {
        qputenv("TZ", zone);
        tzset();
        WaitForNextSecond();
        const QDateTime before = QDateTime::currentDateTime();
        const double stamp = NowAsDateTime();
        const QDateTime after = QDateTime::currentDateTime();
        EXPECT_GE(stamp, LocalDays(before) - 1e-9) << zone;
        EXPECT_LE(stamp, LocalDays(after) + 1e-9) << zone;
    }
    if (hadZone)
        qputenv("TZ", saved);
    else
        qunsetenv("TZ");
    tzset();
    WaitForNextSecond();
    const double stamp = NowAsDateTime();
    EXPECT_NEAR(stamp, LocalDays(QDateTime::currentDateTime()), 1.0 / 86400);
}

// Every test of a program starts from an empty queue, whether it runs alone
// or after the others: a message that one test posts and leaves waiting
// does not reach the next one, which would take it for its own.
TEST(EngineMessageQueue, AMessageLeftWaitingByOneTest)
{
    TElement sender;
    sender.PostTextMsg(47, "left waiting", nullptr);
    EXPECT_TRUE(EngineMessagesPending());
}

TEST(EngineMessageQueue, IsGoneWhenTheNextTestStarts) { EXPECT_FALSE(EngineMessagesPending()); }
