#pragma once
// Engine messages: small element objects posted into the GUI thread's event
// queue (first in, first out with every other posted event) and handed to
// their receiver by the application's message hook, which the world installs.
#include "core/model/element.h"

#include <functional>

class TKavraMessage : public TElement {
    KAVRA_CLASS(TKavraMessage, TElement)
public:
    ~TKavraMessage() override;
    static void DescribeClass(TClassBuilder<TKavraMessage>& b);

    // The constructor every sender uses; KillData is accepted and not
    // carried: such a message never frees its data.
    void CreateAll(int message, TElement* sender, TElement* receiver, TElement* data, bool killData);
    void Post();
    void Send();

    int Message = 0;
    bool KillData = false;
    double Time = 0;  // days since 30 December 1899, local time

    // Sender, receiver and data are kept by reference number: an element
    // freed while the message waits in the queue reads as none.
    TElement* Sender() const { return ElementFromHandle(m_sender); }
    TElement* Receiver() const { return ElementFromHandle(m_receiver); }
    TElement* Data() const { return ElementFromHandle(m_data); }
    void SetSender(TElement* e) { m_sender = ElementHandle(e); }
    void SetReceiver(TElement* e) { m_receiver = ElementHandle(e); }
    void SetData(TElement* e) { m_data = ElementHandle(e); }
    // The message named a receiver that has been freed since.
    bool ReceiverGone() const { return m_receiver != 0 && !Receiver(); }

private:
    int GetMessage() const { return Message; }
    void SetMessage(int v) { Message = v; }
    bool GetKillData() const { return KillData; }
    void SetKillData(bool v) { KillData = v; }
    double GetTime() const { return Time; }
    void SetTime(double v) { Time = v; }
    void SetPostIt(int v);
    void SetSendIt(int v);

    quint32 m_sender = 0;
    quint32 m_receiver = 0;
    quint32 m_data = 0;
};

class TKavraTextMessage : public TKavraMessage {
    KAVRA_CLASS(TKavraTextMessage, TKavraMessage)
public:
    static void DescribeClass(TClassBuilder<TKavraTextMessage>& b);
    QString Text;

private:
    QString GetText() const { return Text; }
    void SetText(const QString& v) { Text = v; }
};

// Message numbers used by the element model itself.
enum : int {
    tm_StartTask = 0,
    tm_EndTask = 1,
    tm_QuitTask = 2,
    tm_Done = 3,
    tm_AddToProtocol = 8,
    tm_StartProgress = 10,
    tm_Progress = 11,
    tm_MaxProgress = 12,
    tm_EndProgress = 13,
    tm_ProgressText = 14,
    tm_DivideGeometry = 64,  // a line was cut in two: the sender kept the second part, the data is the first
    tm_ZeroActivity = 30,    // a tool left high activity while zero activity was wished for
    tm_LoadingFile = 83,     // a model file is about to be read; the text is its name
    tm_FileSaved = 84,       // a model file was written; the text is its name
};

// The window-message form in which an engine message travels.
struct TWinMsg {
    quint32 message = 0;
    quintptr wParam = 0;
    TKavraMessage* lParam = nullptr;
};
constexpr quint32 WM_KAVRAMESSAGE = 32768 + 100;
constexpr quintptr KAVRAMESSAGE_WPARAM = 123;

// The application's message hook: sees every engine message taken from the
// queue. Without a hook a message is freed undelivered.
using TMessageHook = std::function<void(TWinMsg& msg, bool& handled)>;
void SetApplicationMessageHook(TMessageHook hook);
bool HasApplicationMessageHook();

// The application's exception handler: every exception that reaches the
// loop ends here (the world shows it). Without one, it goes to stderr.
using TExceptionHandler = std::function<void(TElement* sender, const std::exception& e)>;
void SetApplicationExceptionHandler(TExceptionHandler handler);
void HandleApplicationException(TElement* sender, const std::exception& e);

// Whether an engine message has been posted and is still waiting in the
// queue (a cheap test: callers may skip delivering posted events when not).
bool EngineMessagesPending();

// Delivers every engine message waiting in the queue, and those that their
// handlers post in turn, until none waits; nothing else of the queue (window
// input, timers) is handled. Batch tools call it between the elements they
// work on, so that what a message brings about (the owners of a divided
// line taking the new piece) has happened before the next element, in a
// headless run as on the desktop. A message whose receiver was freed while
// it waited is dropped by the hook. Returns the number of rounds it took;
// stops after maxRounds rounds even while messages keep coming.
int DrainEngineMessages(int maxRounds = 10000);

// Current local time as days since 30 December 1899.
double NowAsDateTime();
