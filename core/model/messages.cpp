#include "core/model/messages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QObject>
#include <QTimeZone>
#include <atomic>
#include <cstdio>
#include <limits>

namespace {

TMessageHook& hook()
{
    static TMessageHook h;
    return h;
}

TExceptionHandler& exceptionHandler()
{
    static TExceptionHandler h;
    return h;
}

const QEvent::Type kKavraEventType = QEvent::Type(QEvent::registerEventType());

// Engine messages posted and not yet delivered or discarded.
std::atomic<int> g_pendingMessages {0};

// A posted engine message; a message whose event is destroyed undelivered
// (the application shut down first) is freed with it.
class KavraEvent : public QEvent {
public:
    explicit KavraEvent(TKavraMessage* m) : QEvent(kKavraEventType), message(m)
    {
        g_pendingMessages.fetch_add(1, std::memory_order_relaxed);
    }
    ~KavraEvent() override
    {
        Taken();
        delete message;
    }
    // The message has left the queue: it is being delivered (a handler that
    // drains the queue does not wait for its own message) or is gone.
    void Taken()
    {
        if (!waiting) return;
        waiting = false;
        g_pendingMessages.fetch_sub(1, std::memory_order_relaxed);
    }
    TKavraMessage* message;
    bool waiting = true;
};

void Dispatch(TKavraMessage* m)
{
    TWinMsg w {WM_KAVRAMESSAGE, KAVRAMESSAGE_WPARAM, m};
    bool handled = false;
    if (!hook()) {
        delete m;
        return;
    }
    try {
        hook()(w, handled);
    } catch (const std::exception& e) {
        HandleApplicationException(nullptr, e);
    } catch (...) {
    }
}

// The hidden application window to which engine messages are addressed.
class MessageWindow : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() != kKavraEventType) return QObject::event(e);
        auto* ke = static_cast<KavraEvent*>(e);
        TKavraMessage* m = ke->message;
        ke->message = nullptr;  // the dispatch owns it now
        ke->Taken();
        Dispatch(m);
        return true;
    }
};

MessageWindow* window()
{
    static MessageWindow* w = nullptr;
    if (!w && QCoreApplication::instance()) {
        w = new MessageWindow();
        w->moveToThread(QCoreApplication::instance()->thread());
        // Freed with the application (its undelivered events go with it).
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] {
            delete w;
            w = nullptr;
        });
    }
    return w;
}

}  // namespace

bool EngineMessagesPending() { return g_pendingMessages.load(std::memory_order_relaxed) > 0; }

int DrainEngineMessages(int maxRounds)
{
    int rounds = 0;
    while (EngineMessagesPending() && rounds < maxRounds) {
        MessageWindow* w = window();
        if (!w) break;
        QCoreApplication::sendPostedEvents(w, kKavraEventType);
        ++rounds;
    }
    return rounds;
}

void SetApplicationMessageHook(TMessageHook h) { hook() = std::move(h); }
bool HasApplicationMessageHook() { return bool(hook()); }

void SetApplicationExceptionHandler(TExceptionHandler h) { exceptionHandler() = std::move(h); }

void HandleApplicationException(TElement* sender, const std::exception& e)
{
    if (exceptionHandler()) {
        try {
            exceptionHandler()(sender, e);
            return;
        } catch (...) {
        }
    }
    std::fprintf(stderr, "%s\n", e.what());
}

double NowAsDateTime()
{
    // Every engine message takes a time stamp, so the local time is made
    // from the system clock and the local offset from UTC, which is looked
    // up (time zone rules, a tzset each time) only when the second changes:
    // offsets change only at whole seconds.
    constexpr qint64 kDaysTo1970 = 25569;  // 30 December 1899 to 1 January 1970
    thread_local qint64 second = std::numeric_limits<qint64>::min();
    thread_local qint64 offsetMs = 0;
    const qint64 utcMs = QDateTime::currentMSecsSinceEpoch();
    const qint64 utcSecond = utcMs >= 0 ? utcMs / 1000 : (utcMs - 999) / 1000;
    if (utcSecond != second) {
        offsetMs = qint64(QDateTime::fromSecsSinceEpoch(utcSecond).offsetFromUtc()) * 1000;
        second = utcSecond;
    }
    return double(kDaysTo1970 * 86400000 + utcMs + offsetMs) / 86400000.0;
}

// ---------------------------------------------------------------- TKavraMessage

KAVRA_IMPLEMENT(TKavraMessage, "Messages")

void TKavraMessage::DescribeClass(TClassBuilder<TKavraMessage>& b)
{
    b.prop("Message", &TKavraMessage::GetMessage, &TKavraMessage::SetMessage);
    b.prop("Sender", &TKavraMessage::Sender, &TKavraMessage::SetSender);
    b.prop("Receiver", &TKavraMessage::Receiver, &TKavraMessage::SetReceiver);
    b.prop("Data", &TKavraMessage::Data, &TKavraMessage::SetData);
    b.prop("KillData", &TKavraMessage::GetKillData, &TKavraMessage::SetKillData).def(0);
    b.prop("Time", &TKavraMessage::GetTime, &TKavraMessage::SetTime);
    b.writeOnly("PostIt", &TKavraMessage::SetPostIt).never();
    b.writeOnly("SendIt", &TKavraMessage::SetSendIt).never();
}

TKavraMessage::~TKavraMessage()
{
    if (KillData) {
        try {
            delete Data();
        } catch (...) {
        }
    }
}

void TKavraMessage::CreateAll(int message, TElement* sender, TElement* receiver, TElement* data, bool)
{
    Message = message;
    SetSender(sender);
    SetReceiver(receiver);
    SetData(data);
    Time = NowAsDateTime();
}

void TKavraMessage::Post()
{
    MessageWindow* w = window();
    if (!w) {
        // No event loop to carry it: nobody can ever receive it.
        delete this;
        return;
    }
    QCoreApplication::postEvent(w, new KavraEvent(this));
}

void TKavraMessage::Send()
{
    // Delivered at once through the same hook as a posted message.
    Dispatch(this);
}

void TKavraMessage::SetPostIt(int v)
{
    if (v != 0) Message = v;
    Post();
}

void TKavraMessage::SetSendIt(int v)
{
    if (v != 0) Message = v;
    Send();
}

KAVRA_IMPLEMENT(TKavraTextMessage, "Messages")

void TKavraTextMessage::DescribeClass(TClassBuilder<TKavraTextMessage>& b)
{
    b.prop("Text", &TKavraTextMessage::GetText, &TKavraTextMessage::SetText);
}
