#pragma once
// Text devices: the devices that take the text operations of the device
// contract (WriteText, WriteLnText) and ignore the drawing ones. Protocols
// of long operations, listings of scripts and element reports go to them.
//
// TMemoFormDevice writes into the protocol window, a window that stays on
// top of the application. The window itself is a widget of the windowed
// program, above the renderers; it implements TTextWindow, and the program
// installs the factory that makes one for each memo device. Without a
// factory (a headless run) a memo device has no window and writes nowhere.
//
// TTextFileDevice writes into a text file in code page 1250, lines ended by
// CR LF.
#include "gis/render/devices/device.h"
#include "platform/errors/exception.h"

#include <QFile>
#include <QRect>

#include <functional>
#include <memory>

class TMemoFormDevice;

// Registers the text devices (after the devices).
void RegisterTextDeviceClasses();

// Input and output errors of the text file device.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// What the memo device needs of its window: the lines of its editor and
// the state the window and the device share. The window belongs to the
// application: it stays when its device goes, and frees its device when it
// is closed (FinishClose).
class TTextWindow {
public:
    virtual ~TTextWindow();

    // ---- the editor
    virtual int LineCount() const = 0;
    // Replaces the last line (adds it when there is none).
    virtual void SetLastLine(const QString& text) = 0;
    // Adds a line in the colour (an engine colour, 0x00BBGGRR).
    virtual void AddLine(const QString& text, qint32 color) = 0;
    // Takes out the last line and answers it (empty when there is none).
    virtual QString TakeLastLine() = 0;
    virtual void ClearLines() = 0;
    // The caret to the end and the end into view.
    virtual void ScrollToEnd() = 0;

    // ---- the window
    virtual void SetStayOnTop(bool on) = 0;
    // Left, top, width and height.
    virtual QRect WindowGeometry() const = 0;
    virtual void SetWindowGeometry(const QRect& r) = 0;
    virtual QString Caption() const = 0;
    virtual void SetCaption(const QString& caption) = 0;

    // ---- shared state
    // The text of the line being built.
    QString S;
    // The colour of the lines that follow.
    qint32 TextColor = 0;
    // A writer is active: the window refuses to close.
    bool Busy = false;
    bool Modified = false;
    bool Closed = false;

    // The device writing into the window; none once either is gone.
    TMemoFormDevice* Device() const;
    void SetDevice(TMemoFormDevice* device);
    // Whether the window may close now (not while a writer is busy).
    bool CanClose() const { return !Busy; }
    // The window is closing: it becomes a normal window, is marked closed
    // and frees its device (as far as the device's owners let it).
    void FinishClose();
    // The window and its device let go of each other (a window freed
    // without closing); the device stays.
    void DetachDevice();

private:
    quint32 m_device = 0;  // reference number: a device freed elsewhere is none
};

// Makes the window of a new memo device; none when it cannot.
using TTextWindowFactory = std::function<TTextWindow*(TMemoFormDevice* device)>;
// Installs the factory (none: memo devices get no window) and answers the
// one it replaces.
TTextWindowFactory SetTextWindowFactory(TTextWindowFactory factory);

class TMemoFormDevice : public TDevice {
    KAVRA_CLASS(TMemoFormDevice, TDevice)
public:
    // Makes the window through the installed factory and sets it on top.
    TMemoFormDevice();
    // Leaves an open window without a device, posts tm_Done to the
    // device's owners and processes pending messages.
    ~TMemoFormDevice() override;
    static void DescribeClass(TClassBuilder<TMemoFormDevice>& b);

    TTextWindow* Form() const { return m_form; }

    // The window's place and size, -1 without a window; its caption, empty
    // without one.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int v);
    void SetTop(int v);
    void SetWidth(int v);
    void SetHeight(int v);
    QString Caption() const;
    void SetCaption(const QString& caption) override;

    // Appends the text to the line being built.
    void WriteText(const QString& text) override;
    // WriteText, then a new line holding one blank in TextColor.
    void WriteLnText(const QString& text) override;
    // The window's colour (0 without a window).
    qint32 TextColor() override;
    // A new colour takes the last line out and adds it again in that
    // colour.
    void SetTextColor(qint32 color) override;
    // Every line and the line being built.
    void Clear() override;
    // The window is busy (cannot be closed); pending messages are processed.
    void Reset() override;
    // The window is no longer busy.
    void Close() override;

private:
    friend class TTextWindow;
    template <class Fn> void WithForm(Fn&& fn);

    TTextWindow* m_form = nullptr;
};

class TTextFileDevice : public TDevice {
    KAVRA_CLASS(TTextFileDevice, TDevice)
public:
    // A text file device has no page and no projection.
    TTextFileDevice();
    ~TTextFileDevice() override;
    static void DescribeClass(TClassBuilder<TTextFileDevice>& b);

    T_Page* Page() const override { return nullptr; }
    TPageProjection* Projection() const override { return nullptr; }

    // The file's name while it is open for writing, else empty.
    QString FileName() const;
    // Closes an open file and creates the named one anew (emptied), open
    // for writing. EInOutError when no name is given, the name is a
    // symbolic link or the file cannot be created.
    void SetFileName(const QString& name);

    // The text in code page 1250, flushed at once; EInOutError without an
    // open file or when writing fails.
    void WriteText(const QString& text) override;
    // The text and a line end.
    void WriteLnText(const QString& text) override;
    // Opens the file again for appending, so that what is written next
    // follows what was written before.
    void Reset() override;
    void Close() override;

private:
    void Write(const QByteArray& bytes);

    QString m_name;  // the name last given, kept over Close for Reset
    std::unique_ptr<QFile> m_file;
};
