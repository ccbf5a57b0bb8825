/*
 * Carries written text to a window of the running program or to a text file. A memo device asks
 * the installed factory for its window and builds the current line in the window's S, which
 * WriteText extends and WriteLnText finishes. The window knows its device by handle, the device
 * its window by plain pointer, so that pointer must be cleared before the window is freed. A file
 * device needs a name through SetFileName before it can write; Close lets the file go but keeps
 * the name, from which Reset opens it again. File failures come out as EInOutError.
 */
#include "gis/render/devices/textdevices.h"

#include "core/model/messages.h"
#include "core/model/registry.h"
#include "gis/render/devices/registration.h"
#include "platform/encoding/codepage.h"
#include "platform/paths/paths.h"

#include <QCoreApplication>

namespace {
const char* const kUnit = "Devices";

// A function-local static, made at first use, so start-up order between files does not matter.
TTextWindowFactory& Factory()
{
    static TTextWindowFactory factory;
    return factory;
}

void ProcessMessages()
{
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}
}  // namespace

// ---------------------------------------------------------------- TTextWindow

TTextWindow::~TTextWindow() = default;

TMemoFormDevice* TTextWindow::Device() const
{
    return dynamic_cast<TMemoFormDevice*>(ElementFromHandle(m_device));
}

void TTextWindow::SetDevice(TMemoFormDevice* device) { m_device = ElementHandle(device); }

void TTextWindow::FinishClose()
{
    try {
        SetStayOnTop(false);
    } catch (const std::exception&) {
    }
    // Events run before the device is looked up, as one of them may free it.
    ProcessMessages();
    Closed = true;
    TMemoFormDevice* device = Device();
    // Detached before it is freed, so the device's destructor finds no window to touch. The local
    // pointer is needed because Device() finds nothing after this.
    DetachDevice();
    if (device) TSuperList::FreeItem(device);
}

// A window freed without FinishClose needs this first, or the device would go on writing through a
// dangling m_form.
void TTextWindow::DetachDevice()
{
    if (TMemoFormDevice* device = Device(); device && device->m_form == this) device->m_form = nullptr;
    m_device = 0;
}

void RegisterTextDeviceClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterDeviceClasses();
    RegisterKavraClass<TMemoFormDevice>();
    RegisterKavraClass<TTextFileDevice>();
}

TTextWindowFactory SetTextWindowFactory(TTextWindowFactory factory)
{
    TTextWindowFactory previous = std::move(Factory());
    Factory() = std::move(factory);
    return previous;
}

// ---------------------------------------------------------------- TMemoFormDevice

KAVRA_IMPLEMENT(TMemoFormDevice, kUnit)

void TMemoFormDevice::DescribeClass(TClassBuilder<TMemoFormDevice>& b)
{
    b.prop("Left", &TMemoFormDevice::Left, &TMemoFormDevice::SetLeft).never();
    b.prop("Top", &TMemoFormDevice::Top, &TMemoFormDevice::SetTop).never();
    b.prop("Width", &TMemoFormDevice::Width, &TMemoFormDevice::SetWidth).never();
    b.prop("Height", &TMemoFormDevice::Height, &TMemoFormDevice::SetHeight).never();
    b.prop("Caption", &TMemoFormDevice::Caption, [](TMemoFormDevice* d, const QString& v) {
         d->SetCaption(v);
     }).never();
}

// Without a factory, or when it throws or answers null, m_form stays null and the window calls do
// nothing. If a call after the factory throws, the window made is kept.
TMemoFormDevice::TMemoFormDevice()
{
    if (!Factory()) return;
    try {
        m_form = Factory()(this);
        if (!m_form) return;
        m_form->SetDevice(this);
        m_form->SetStayOnTop(true);
    } catch (const std::exception&) {
    }
}

TMemoFormDevice::~TMemoFormDevice()
{
    // An open window only loses its device and keeps its lines; a closed one is not touched.
    if (m_form && !m_form->Closed) m_form->SetDevice(nullptr);
    m_form = nullptr;
    // An exception leaving a destructor would end the program, so a failed post is dropped.
    try {
        PostMsgToOwners(tm_Done, nullptr, false);
    } catch (const std::exception&) {
    }
    ProcessMessages();
}

// Window calls swallow their failures.
template <class Fn> void TMemoFormDevice::WithForm(Fn&& fn)
{
    if (!m_form) return;
    try {
        fn(*m_form);
    } catch (const std::exception&) {
    }
}

int TMemoFormDevice::Left() const { return m_form ? m_form->WindowGeometry().left() : -1; }
int TMemoFormDevice::Top() const { return m_form ? m_form->WindowGeometry().top() : -1; }
int TMemoFormDevice::Width() const { return m_form ? m_form->WindowGeometry().width() : -1; }
int TMemoFormDevice::Height() const { return m_form ? m_form->WindowGeometry().height() : -1; }

void TMemoFormDevice::SetLeft(int v)
{
    WithForm([&](TTextWindow& w) {
        // Moves by the difference and so keeps the size: from left 10 to 50 is a shift of 40.
        // QRect::setLeft would hold the right edge and change the width.
        w.SetWindowGeometry(w.WindowGeometry().translated(v - w.WindowGeometry().left(), 0));
    });
}

void TMemoFormDevice::SetTop(int v)
{
    WithForm([&](TTextWindow& w) {
        w.SetWindowGeometry(w.WindowGeometry().translated(0, v - w.WindowGeometry().top()));
    });
}

void TMemoFormDevice::SetWidth(int v)
{
    WithForm([&](TTextWindow& w) {
        QRect r = w.WindowGeometry();
        r.setWidth(v);
        w.SetWindowGeometry(r);
    });
}

void TMemoFormDevice::SetHeight(int v)
{
    WithForm([&](TTextWindow& w) {
        QRect r = w.WindowGeometry();
        r.setHeight(v);
        w.SetWindowGeometry(r);
    });
}

QString TMemoFormDevice::Caption() const { return m_form ? m_form->Caption() : QString(); }

void TMemoFormDevice::SetCaption(const QString& caption)
{
    WithForm([&](TTextWindow& w) { w.SetCaption(caption); });
}

void TMemoFormDevice::WriteText(const QString& text)
{
    WithForm([&](TTextWindow& w) {
        w.S += text;
        // S holds the whole line so far, so each call replaces the last line by a longer one:
        // after "a" and "b" it reads "ab".
        w.SetLastLine(w.S);
        w.Modified = true;
    });
}

void TMemoFormDevice::WriteLnText(const QString& text)
{
    WriteText(text);
    WithForm([&](TTextWindow& w) {
        w.S.clear();
        // The blank line is a placeholder that the next WriteText replaces; without it the
        // finished line would be overwritten.
        w.AddLine(QStringLiteral(" "), w.TextColor);
        w.ScrollToEnd();
    });
}

qint32 TMemoFormDevice::TextColor() { return m_form ? m_form->TextColor : 0; }

void TMemoFormDevice::SetTextColor(qint32 color)
{
    WithForm([&](TTextWindow& w) {
        if (w.TextColor == color) return;
        w.TextColor = color;
        if (w.LineCount() == 0) return;
        // The whole line changes colour, with the text written before the change. S is left alone,
        // so the line goes on growing.
        const QString last = w.TakeLastLine();
        w.AddLine(last, color);
    });
}

void TMemoFormDevice::Clear()
{
    WithForm([](TTextWindow& w) {
        w.ClearLines();
        // Otherwise the next WriteText would bring the cleared text back.
        w.S.clear();
    });
}

void TMemoFormDevice::Reset()
{
    // Set before the events run, so a close request among them already finds the window busy.
    WithForm([](TTextWindow& w) { w.Busy = true; });
    ProcessMessages();
}

void TMemoFormDevice::Close()
{
    WithForm([](TTextWindow& w) { w.Busy = false; });
}

// ---------------------------------------------------------------- TTextFileDevice

KAVRA_IMPLEMENT(TTextFileDevice, kUnit)

void TTextFileDevice::DescribeClass(TClassBuilder<TTextFileDevice>& b)
{
    b.prop("FileName", &TTextFileDevice::FileName, &TTextFileDevice::SetFileName).never();
    b.writeOnly("DoReset", [](TTextFileDevice* d, bool v) {
         if (v) d->Reset();
     }).never();
    b.writeOnly("Tx", [](TTextFileDevice* d, const QString& v) { d->WriteText(v); }).never();
    b.writeOnly("LnTx", [](TTextFileDevice* d, const QString& v) { d->WriteLnText(v); }).never();
}

TTextFileDevice::TTextFileDevice()
{
    // The device base makes a page and a projection; a text file has none.
    while (TEntity::Count() > 0) FreeElementIndex(TEntity::Count() - 1);
}

TTextFileDevice::~TTextFileDevice() { Close(); }

QString TTextFileDevice::FileName() const { return m_file ? m_name : QString(); }

void TTextFileDevice::SetFileName(const QString& name)
{
    Close();
    m_name = name;
    if (name.isEmpty()) throw EInOutError(QStringLiteral("Není zadán název textového souboru"));
    // Tested before opening, since Truncate would empty the file the link points to.
    if (dx::paths::isLink(name))
        throw EInOutError(
            QStringLiteral("Soubor %1 je symbolický odkaz, do souboru nelze zapisovat").arg(name));
    auto file = std::make_unique<QFile>(name);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(QStringLiteral("Soubor %1 nelze vytvořit: %2").arg(name, file->errorString()));
    // Stored only once it is open, so a non-null m_file means a file open for writing.
    m_file = std::move(file);
}

void TTextFileDevice::Write(const QByteArray& bytes)
{
    if (!m_file) throw EInOutError(QStringLiteral("Textový soubor není otevřen pro zápis"));
    // QFile buffers its output, so a full disk may show only in the flush; flushing here makes the
    // call that failed report it.
    if (m_file->write(bytes) != bytes.size() || !m_file->flush())
        throw EInOutError(
            QStringLiteral("Do souboru %1 nelze zapisovat: %2").arg(m_name, m_file->errorString()));
}

void TTextFileDevice::WriteText(const QString& text) { Write(dx::encoding::toCodePage(text, "CP1250")); }

void TTextFileDevice::WriteLnText(const QString& text)
{
    // The file is opened without QIODevice::Text, so Qt passes CR LF through unchanged.
    Write(dx::encoding::toCodePage(text, "CP1250") + QByteArrayLiteral("\r\n"));
}

void TTextFileDevice::Reset()
{
    if (m_name.isEmpty()) return;
    Close();
    if (dx::paths::isLink(m_name))
        throw EInOutError(
            QStringLiteral("Soubor %1 je symbolický odkaz, do souboru nelze zapisovat").arg(m_name));
    auto file = std::make_unique<QFile>(m_name);
    // Append keeps what is in the file, where SetFileName's Truncate empties it.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
        throw EInOutError(QStringLiteral("Soubor %1 nelze otevřít: %2").arg(m_name, file->errorString()));
    m_file = std::move(file);
}

void TTextFileDevice::Close()
{
    if (!m_file) return;
    m_file->close();
    m_file.reset();
}
