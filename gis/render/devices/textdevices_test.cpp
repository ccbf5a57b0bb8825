// The text devices: the memo device builds its lines in a window (a window
// of the test's own here), and leaves it when either goes; the text file
// device writes code page 1250 with CR LF line ends (read back with the
// iconv program), reports what it cannot write as input-output errors and
// refuses to write through a symbolic link.
#include "gis/render/devices/textdevices.h"

#include "core/model/messages.h"
#include "core/tools/tool.h"
#include "core/tools/world.h"
#include "gis/render/devices/registration.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {

// A window that keeps its lines with their colours.
class TFakeWindow : public TTextWindow {
public:
    struct Line {
        QString text;
        qint32 color;
        bool operator==(const Line&) const = default;
    };
    std::vector<Line> lines;
    QRect geometry {10, 20, 300, 200};
    QString caption;
    bool onTop = false;
    int scrolled = 0;

    int LineCount() const override { return int(lines.size()); }
    void SetLastLine(const QString& text) override
    {
        if (lines.empty())
            lines.push_back({text, TextColor});
        else
            lines.back().text = text;
    }
    void AddLine(const QString& text, qint32 color) override { lines.push_back({text, color}); }
    QString TakeLastLine() override
    {
        if (lines.empty()) return {};
        const QString t = lines.back().text;
        lines.pop_back();
        return t;
    }
    void ClearLines() override { lines.clear(); }
    void ScrollToEnd() override { ++scrolled; }
    void SetStayOnTop(bool on) override { onTop = on; }
    QRect WindowGeometry() const override { return geometry; }
    void SetWindowGeometry(const QRect& r) override { geometry = r; }
    QString Caption() const override { return caption; }
    void SetCaption(const QString& c) override { caption = c; }
};

// Installs a factory making fake windows (kept by the test) for as long as
// it lives.
struct FakeWindows {
    std::vector<std::unique_ptr<TFakeWindow>> made;
    TTextWindowFactory previous;
    FakeWindows()
    {
        RegisterTextDeviceClasses();
        previous = SetTextWindowFactory([this](TMemoFormDevice*) {
            made.push_back(std::make_unique<TFakeWindow>());
            return made.back().get();
        });
    }
    ~FakeWindows() { SetTextWindowFactory(std::move(previous)); }
};

using Line = TFakeWindow::Line;

TEST(MemoFormDevice, BuildsLinesOfTheTextsWritten)
{
    FakeWindows windows;
    auto device = std::make_unique<TMemoFormDevice>();
    ASSERT_EQ(windows.made.size(), 1u);
    TFakeWindow& w = *windows.made[0];
    EXPECT_EQ(device->Form(), &w);
    EXPECT_EQ(w.Device(), device.get());
    EXPECT_TRUE(w.onTop);
    EXPECT_FALSE(w.Modified);

    device->WriteText(QStringLiteral("a"));
    device->WriteText(QStringLiteral("b"));
    device->WriteLnText(QStringLiteral("c"));
    EXPECT_EQ(w.lines, (std::vector<Line> {{"abc", 0}, {" ", 0}}));
    EXPECT_TRUE(w.S.isEmpty());
    EXPECT_TRUE(w.Modified);
    EXPECT_EQ(w.scrolled, 1);

    // The line being built replaces the blank line.
    device->WriteText(QStringLiteral("Porost 12a"));
    EXPECT_EQ(w.lines.back().text, QStringLiteral("Porost 12a"));
    // A new colour takes the last line into it, and the lines after.
    device->SetTextColor(0x0000FF);
    EXPECT_EQ(device->TextColor(), 0x0000FF);
    EXPECT_EQ(w.lines, (std::vector<Line> {{"abc", 0}, {"Porost 12a", 0x0000FF}}));
    device->WriteLnText(QString());
    EXPECT_EQ(w.lines.back(), (Line {" ", 0x0000FF}));
    device->SetTextColor(0x0000FF);  // the same colour: nothing moves
    EXPECT_EQ(w.lines.size(), 3u);

    device->Clear();
    EXPECT_TRUE(w.lines.empty());
    device->SetTextColor(0xFF0000);  // no lines: only the colour changes
    EXPECT_TRUE(w.lines.empty());
    EXPECT_EQ(w.TextColor, 0xFF0000);
}

TEST(MemoFormDevice, PlaceSizeAndCaptionAreTheWindows)
{
    {
        FakeWindows windows;
        TMemoFormDevice device;
        EXPECT_EQ(device.Left(), 10);
        EXPECT_EQ(device.Top(), 20);
        EXPECT_EQ(device.Width(), 300);
        EXPECT_EQ(device.Height(), 200);
        device.SetPropertyStringByName(QStringLiteral("Left"), QStringLiteral("50"));
        device.SetPropertyStringByName(QStringLiteral("Height"), QStringLiteral("120"));
        device.SetPropertyStringByName(QStringLiteral("Caption"), QStringLiteral("Protokol"));
        EXPECT_EQ(windows.made[0]->geometry, QRect(50, 20, 300, 120));
        EXPECT_EQ(device.GetPropertyStringByName(QStringLiteral("Caption")), QStringLiteral("Protokol"));
    }
    // Without a window: -1, empty, and writing goes nowhere.
    RegisterTextDeviceClasses();
    TMemoFormDevice device;
    EXPECT_EQ(device.Form(), nullptr);
    for (int v : {device.Left(), device.Top(), device.Width(), device.Height()}) EXPECT_EQ(v, -1);
    EXPECT_TRUE(device.Caption().isEmpty());
    EXPECT_EQ(device.TextColor(), 0);
    device.SetLeft(5);
    device.WriteLnText(QStringLiteral("nikam"));
    device.Reset();
    device.Close();
}

TEST(MemoFormDevice, TheWindowClosesOnlyWhenNoWriterIsBusy)
{
    FakeWindows windows;
    auto* device = new TMemoFormDevice();
    TFakeWindow& w = *windows.made[0];
    device->Reset();
    EXPECT_TRUE(w.Busy);
    EXPECT_FALSE(w.CanClose());
    device->Close();
    EXPECT_TRUE(w.CanClose());
    // Closing frees the device; the window is left without one.
    const quint32 handle = ElementHandle(device);
    w.FinishClose();
    EXPECT_TRUE(w.Closed);
    EXPECT_FALSE(w.onTop);
    EXPECT_EQ(ElementFromHandle(handle), nullptr);
    EXPECT_EQ(w.Device(), nullptr);
}

// A tool that counts the tm_Done messages it gets.
class TDoneCounter : public TTool {
public:
    int done = 0;
    void on_tm_Done(TKavraMessage*&, bool& handled) override
    {
        ++done;
        handled = true;
    }
};

TEST(MemoFormDevice, AFreedDeviceLeavesItsWindowAndTellsItsOwners)
{
    FakeWindows windows;
    auto world = std::make_unique<TWorld>();
    world->Install();
    auto* device = new TMemoFormDevice();
    TDoneCounter owner;
    owner.AddElement(device);
    TFakeWindow& w = *windows.made[0];
    device->WriteLnText(QStringLiteral("hotovo"));
    owner.FreeElementIndex(owner.IndexOf(device));
    DrainEngineMessages();
    EXPECT_EQ(owner.done, 1);
    EXPECT_EQ(w.Device(), nullptr);
    EXPECT_FALSE(w.Closed);
    EXPECT_EQ(w.lines.front().text, QStringLiteral("hotovo"));
    // Closing the window afterwards frees nothing.
    w.FinishClose();
    EXPECT_TRUE(w.Closed);
}

// ---------------------------------------------------------------- the text file device

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The file read as code page 1250 by the iconv program.
QString IconvFrom1250(const QString& path)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("iconv"));
    if (program.isEmpty()) return QStringLiteral("<no iconv>");
    QProcess p;
    p.start(program,
        {QStringLiteral("-f"), QStringLiteral("CP1250"), QStringLiteral("-t"), QStringLiteral("UTF-8"),
            path});
    if (!p.waitForFinished(10000) || p.exitCode() != 0) return QStringLiteral("<iconv failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(TextFileDevice, WritesLinesInCodePage1250)
{
    RegisterTextDeviceClasses();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("protokol.txt"));
    TTextFileDevice device;
    EXPECT_EQ(device.Page(), nullptr);
    EXPECT_EQ(device.Projection(), nullptr);
    EXPECT_EQ(device.Count(), 0) << "no page and no projection among the children";
    EXPECT_TRUE(device.FileName().isEmpty());
    device.SetPropertyStringByName(QStringLiteral("FileName"), path);
    EXPECT_EQ(device.FileName(), path);
    device.WriteText(QStringLiteral("Dílec "));
    device.WriteLnText(QStringLiteral("12a: smrk ztepilý"));
    // Flushed at once: readable while the device still writes.
    EXPECT_EQ(IconvFrom1250(path), QStringLiteral("Dílec 12a: smrk ztepilý\r\n"));
    device.SetPropertyStringByName(QStringLiteral("Tx"), QStringLiteral("Žďár"));
    device.SetPropertyStringByName(QStringLiteral("LnTx"), QStringLiteral(" nad Sázavou"));
    device.WriteLnText(QStringLiteral("€ 漢"));  // what the code page lacks becomes '?'
    device.Close();
    EXPECT_TRUE(device.FileName().isEmpty());
    EXPECT_EQ(IconvFrom1250(path), QStringLiteral("Dílec 12a: smrk ztepilý\r\nŽďár nad Sázavou\r\n€ ?\r\n"));
    EXPECT_EQ(ReadAll(path).size(), 48);

    // Reset opens the file again and writes after what is there.
    device.SetPropertyStringByName(QStringLiteral("DoReset"), QStringLiteral("True"));
    device.WriteLnText(QStringLiteral("konec"));
    device.Close();
    EXPECT_TRUE(ReadAll(path).endsWith("\r\nkonec\r\n"));
    EXPECT_TRUE(ReadAll(path).startsWith("D\xEDlec"));

    // Naming the file again empties it.
    device.SetFileName(path);
    device.WriteText(QStringLiteral("znovu"));
    EXPECT_EQ(ReadAll(path), QByteArray("znovu"));
}

TEST(TextFileDevice, ErrorsAreInputOutputErrors)
{
    RegisterTextDeviceClasses();
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("cil.txt"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("zachovat");
    }
    const QString link = dir.filePath(QStringLiteral("odkaz.txt"));
    ASSERT_TRUE(QFile::link(target, link));

    TTextFileDevice device;
    EXPECT_THROW(device.WriteText(QStringLiteral("x")), EInOutError) << "no file named";
    EXPECT_THROW(device.WriteLnText(QStringLiteral("x")), EInOutError);
    EXPECT_THROW(device.SetFileName(QString()), EInOutError);
    EXPECT_THROW(device.SetFileName(dir.filePath(QStringLiteral("chybi/soubor.txt"))), EInOutError);
    EXPECT_THROW(device.SetFileName(dir.path()), EInOutError) << "a folder";
    EXPECT_THROW(device.SetFileName(link), EInOutError) << "a symbolic link";
    EXPECT_EQ(ReadAll(target), QByteArray("zachovat")) << "the link's target is left alone";
    EXPECT_TRUE(device.FileName().isEmpty());
    // A full disk fails the writing call.
    if (QFile::exists(QStringLiteral("/dev/full"))) {
        device.SetFileName(QStringLiteral("/dev/full"));
        EXPECT_THROW(device.WriteLnText(QStringLiteral("plno")), EInOutError);
    }
    // Reset of a device that never had a file does nothing.
    TTextFileDevice fresh;
    fresh.Reset();
    EXPECT_TRUE(fresh.FileName().isEmpty());
}

}  // namespace
