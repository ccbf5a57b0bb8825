// The protocol window over a memo device: lines in their colours, closing
// refused while a writer is busy and the device freed on closing, the
// question before changed text is dropped, text and rich text files saved
// and opened again, finding, stopping the renderer that writes, and the
// code-page tool.
#include "gis/render/textwindow/stdtxtform.h"

#include "gis/render/interpret.h"
#include "gis/render/registration.h"
#include "gis/render/universal.h"
#include "platform/encoding/codepage.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>

#include <memory>

namespace {

using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

// Memo devices made while it lives get protocol windows.
struct Windows {
    TTextWindowFactory previous;
    Windows()
    {
        RegisterRenderClasses();
        RegisterTextDeviceClasses();
        InstallTextWindows();
    }
    ~Windows() { SetTextWindowFactory(nullptr); }
};

// Walks the document block by block. A Qt document holds at least one block, so a form without
// text gives one empty string here, although its LineCount is expected to be 0.
QStringList Lines(const TStdtxtForm& form)
{
    QStringList lines;
    for (QTextBlock b = form.RichEdit()->document()->begin(); b.isValid(); b = b.next()) lines << b.text();
    return lines;
}

// The format read from a cursor is that of the character just before it, so the cursor goes to the
// end of the block and the answer is the colour of the line's last character.
QColor LineColor(const TStdtxtForm& form, int line)
{
    QTextCursor c(form.RichEdit()->document()->findBlockByNumber(line));
    c.movePosition(QTextCursor::EndOfBlock);
    return c.charFormat().foreground().color();
}

TEST(StdtxtForm, ShowsTheDevicesLinesInTheirColours)
{
    Windows windows;
    HeadlessUi ui;
    ScopedUi scoped(ui);
    auto* device = new TMemoFormDevice();
    auto* form = dynamic_cast<TStdtxtForm*>(device->Form());
    ASSERT_NE(form, nullptr);
    // Becomes null when the form is destroyed, which lets the end of the test see the deletion
    // without touching a dangling pointer.
    QPointer<TStdtxtForm> alive(form);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form->LineCount(), 0);
    device->WriteText(QStringLiteral("a"));
    device->WriteText(QStringLiteral("b"));
    device->WriteLnText(QStringLiteral("c"));
    // WriteText goes on with the current line, so the three writes make "abc". WriteLnText then
    // ends it and leaves a line of one space, which the next text replaces: the following write
    // gives "Červeně", with no space in front.
    EXPECT_EQ(Lines(*form), (QStringList {"abc", " "}));
    // Colours carry red in the lowest byte: 0x0000FF is red here and 0xFF0000 comes out blue in
    // the file test below.
    device->SetTextColor(0x0000FF);
    device->WriteLnText(QStringLiteral("Červeně"));
    EXPECT_EQ(Lines(*form), (QStringList {"abc", "Červeně", " "}));
    EXPECT_EQ(LineColor(*form, 0), QColor(Qt::black));
    EXPECT_EQ(LineColor(*form, 1), QColor(Qt::red));
    // The waiting line already has the colour of the write that opened it.
    EXPECT_EQ(LineColor(*form, 2), QColor(Qt::red));
    EXPECT_TRUE(form->Modified);

    // Closing while the device writes is refused; afterwards it closes,
    // asks about the changed text and frees the device.
    device->Reset();
    // Reset makes the device busy until its Close, so the form must turn down the close event and
    // keep its device for the writer.
    EXPECT_FALSE(form->close());
    EXPECT_FALSE(form->Closed);
    EXPECT_EQ(form->Device(), device);
    device->Close();
    // The handle is taken while the device still exists. After the window closes the pointer must
    // not be used, and only a lookup by handle can show that the device is gone.
    const quint32 handle = ElementHandle(device);
    // The answer has to be queued before close(), which asks its question at once. "No" drops the
    // text, so no file name is needed.
    ui.queueYesNo(false);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(ui.texts(Interaction::Kind::AskYesNo), (QStringList {"Obsah souboru byl změněn ... uložit?"}));
    EXPECT_EQ(ElementFromHandle(handle), nullptr);
    // A window with WA_DeleteOnClose is deleted through a posted event. No event loop runs in the
    // test, so that event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "the closed window frees itself";
}

TEST(StdtxtForm, AFreedDeviceLeavesTheWindowOpen)
{
    Windows windows;
    HeadlessUi ui;
    ScopedUi scoped(ui);
    auto* device = new TMemoFormDevice();
    std::unique_ptr<TStdtxtForm> form(dynamic_cast<TStdtxtForm*>(device->Form()));
    // The unique_ptr owns the form, so closing it must not delete it too.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    device->WriteLnText(QStringLiteral("zůstane"));
    delete device;
    // The form outlives its device here, so the device's end must clear the form's pointer to it.
    EXPECT_EQ(form->Device(), nullptr);
    EXPECT_EQ(Lines(*form).first(), QStringLiteral("zůstane"));
    // No answer is queued in this test, so the text must count as unchanged for the close to go
    // through without a question.
    form->Modified = false;
    EXPECT_TRUE(form->close());
}

TEST(StdtxtForm, SavesAndOpensTextAndRichText)
{
    HeadlessUi ui;
    ScopedUi scoped(ui);
    QTemporaryDir dir;
    TStdtxtForm form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.AddLine(QStringLiteral("Lesní úsek Žďár"), 0);
    // Braces and the backslash are control characters in rich text, so this line comes back whole
    // only if they are escaped on saving and read back on opening.
    form.AddLine(QStringLiteral("chyba {1} \\ v řádku"), 0x0000FF);
    // Code page 1250 has the euro sign but not the Chinese character. Plain text therefore keeps
    // the first and writes "?" for the second, while rich text keeps both.
    form.AddLine(QStringLiteral("€ 漢"), 0xFF0000);

    const struct {
        const char* name;
        bool keepsColours;
    } files[]
        = {{"protokol.txt", false}, {"protokol.TXT", false}, {"protokol.rtf", true}, {"protokol.log", true}};
    for (const auto& f : files) {
        const QString path = dir.filePath(QString::fromLatin1(f.name));
        QString asked;
        // The lambda refers to variables of this pass of the loop. The form keeps it after they
        // are gone, so it has to be replaced before the form asks for a file again, as the next
        // pass and the cancelling chooser do.
        form.SetFileChooser([&](bool save, const QString& folder) {
            asked = folder;
            return save ? path : path;
        });
        // Set by hand in each pass, because the save before has cleared it and the check below
        // would prove nothing.
        form.Modified = true;
        ASSERT_TRUE(form.Save()) << f.name;
        EXPECT_FALSE(form.Modified) << f.name;
        EXPECT_EQ(form.InitialFolder(), dir.path()) << f.name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The first bytes tell the format whatever the file is called, so protokol.log must start
        // as rich text too.
        EXPECT_EQ(bytes.startsWith("{\\rtf1"), f.keepsColours) << f.name;
        if (!f.keepsColours) {
            // Lines are parted by CR LF, with none after the last line.
            EXPECT_EQ(dx::encoding::fromCodePage(bytes, "CP1250"),
                QStringLiteral("Lesní úsek Žďár\r\nchyba {1} \\ v řádku\r\n€ ?"))
                << f.name;
        }

        // A new form has nothing in it to save, so Open goes straight to the chooser, and the
        // lines and colours seen can come only from the file.
        TStdtxtForm other;
        other.setAttribute(Qt::WA_DeleteOnClose, false);
        other.SetFileChooser([&](bool, const QString&) { return path; });
        ASSERT_TRUE(other.Open()) << f.name;
        EXPECT_FALSE(other.Modified);
        EXPECT_EQ(Lines(other),
            (QStringList {"Lesní úsek Žďár", "chyba {1} \\ v řádku", f.keepsColours ? "€ 漢" : "€ ?"}))
            << f.name;
        if (f.keepsColours) {
            EXPECT_EQ(LineColor(other, 1), QColor(Qt::red)) << f.name;
            EXPECT_EQ(LineColor(other, 2), QColor(Qt::blue)) << f.name;
        }
    }
    // Cancelled choices do nothing.
    form.SetFileChooser([](bool, const QString&) { return QString(); });
    EXPECT_FALSE(form.Save());
    EXPECT_FALSE(form.Open());
    EXPECT_EQ(form.LineCount(), 3);
}

TEST(StdtxtForm, FindsTextAfterTheSelectionStartIgnoringCase)
{
    HeadlessUi ui;
    ScopedUi scoped(ui);
    TStdtxtForm form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.AddLine(QStringLiteral("Smrk a smrk"), 0);
    form.AddLine(QStringLiteral("SMRK"), 0);
    // The search starts one place after the selection's start. From 0 it passes over the "Smrk" at
    // 0 and finds the one at 7.
    form.RichEdit()->moveCursor(QTextCursor::Start);
    ASSERT_TRUE(form.FindText(QStringLiteral("smrk")));
    EXPECT_EQ(form.RichEdit()->textCursor().selectionStart(), 7) << "from after the start of the text";
    ASSERT_TRUE(form.FindText(QStringLiteral("smrk")));
    EXPECT_EQ(form.RichEdit()->textCursor().selectionStart(), 12);
    // The first line takes places 0 to 10 and its break 11, so "SMRK" starts at 12 and the text is
    // 16 long. Line and column count from 0, hence 1/0.
    EXPECT_EQ(form.StatusText(), QStringLiteral("1/0 - 12/16"));
    // The search does not go round to the top: from place 13 on there is no match, though two
    // stand earlier.
    EXPECT_FALSE(form.FindText(QStringLiteral("smrk")));
    EXPECT_EQ(ui.texts(Interaction::Kind::Message), (QStringList {"Text smrk Nenalezen !"}));
    EXPECT_FALSE(form.FindText(QStringLiteral("buk")));
}

// A renderer that owns the device.
TEST(StdtxtForm, AbortStopsTheRendererThatWrites)
{
    Windows windows;
    HeadlessUi ui;
    ScopedUi scoped(ui);
    auto* device = new TMemoFormDevice();
    auto* form = dynamic_cast<TStdtxtForm*>(device->Form());
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    std::unique_ptr<TStdtxtForm> owned(form);
    TInterpret outer;
    auto* inner = new TRectInterpret();
    outer.AddSubInterpret(inner);
    inner->SetDevice(device);
    form->Abort();
    EXPECT_TRUE(inner->BreakWork());
    EXPECT_FALSE(outer.BreakWork()) << "only the nearest renderer";
    // Abort writes its notice and then a line of two spaces, so the last two lines are compared.
    EXPECT_EQ(Lines(*form).mid(Lines(*form).size() - 2),
        (QStringList {"***** Přerušeno uživatelem !!!!!! *****", "  "}));
    // The inner renderer is closed before the same device is given to another one below.
    inner->Close();
    inner->SetBreakWork(false);

    // Under a universal renderer both stop, the universal one first.
    TUniversalInterpret universal;
    auto* layer = new TRectInterpret();
    universal.AddSubInterpret(layer);
    layer->SetDevice(device);
    form->Abort();
    EXPECT_TRUE(universal.BreakWork());
    EXPECT_TRUE(layer->BreakWork());
    layer->Close();
    // Without a renderer nothing is added.
    const int lines = form->LineCount();
    form->Abort();
    EXPECT_EQ(form->LineCount(), lines);
    delete device;
    form->Modified = false;
}

TEST(StdtxtForm, CodePageToolDetectsAndTranslates)
{
    HeadlessUi ui;
    ScopedUi scoped(ui);
    TStdtxtForm form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.show();
    QCoreApplication::processEvents();
    // isVisibleTo asks whether the field itself is hidden within the form, so the answer does not
    // depend on the form being on the screen.
    EXPECT_FALSE(form.CodePageEdit()->isVisibleTo(&form));
    form.CodePageToggle()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.CodePageEdit()->isVisibleTo(&form));
    form.CodePageToggle()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(form.CodePageEdit()->isVisibleTo(&form));

    // CP852 bytes of a Czech word read as if they were Windows-1250.
    const QString garbled = dx::encoding::fromCodePage(
        dx::encoding::toCodePage(QStringLiteral("Žluťoučký kůň"), "CP852"), "CP1250");
    form.AddLine(QStringLiteral("Hajenka"), 0);
    form.AddLine(garbled, 0);
    // The box is not ticked, so the whole text is judged. "Hajenka" has the same bytes in both
    // code pages, which leaves the garbled line to decide.
    form.DetectSelectionCodePage();
    EXPECT_EQ(form.CodePageEdit()->text(), QStringLiteral("Latin 2"));

    QTextCursor c(form.RichEdit()->document()->findBlockByNumber(0));
    // Keeping the anchor at the start of the block selects the line's text without its break.
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    form.RichEdit()->setTextCursor(c);
    form.CodePageSelection()->setChecked(true);
    form.DetectSelectionCodePage();
    // A selection of plain ASCII letters shows no Czech code page and is reported as "IBM",
    // although the rest of the text is still Latin 2.
    EXPECT_EQ(form.CodePageEdit()->text(), QStringLiteral("IBM"));

    c = QTextCursor(form.RichEdit()->document()->findBlockByNumber(1));
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    form.RichEdit()->setTextCursor(c);
    form.TranslateSelection();
    EXPECT_EQ(Lines(form), (QStringList {"Hajenka", "Žluťoučký kůň"}));
    // Windows-1250 text stays as it is.
    c = QTextCursor(form.RichEdit()->document()->findBlockByNumber(1));
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    form.RichEdit()->setTextCursor(c);
    // Translating a second time must change nothing, or a repeated click would spoil text that is
    // already right.
    form.TranslateSelection();
    EXPECT_EQ(Lines(form).last(), QStringLiteral("Žluťoučký kůň"));
    form.Modified = false;
}

}  // namespace

namespace {

TEST(StdtxtForm, WrapLinesAndTheFindActionAreTheUsers)
{
    HeadlessUi ui;
    ScopedUi scoped(ui);
    TStdtxtForm form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.AddLine(QStringLiteral("Jedle bělokorá"), 0);
    // AddLine has marked the text as changed. The mark is cleared so that the check below sees the
    // one set by ticking the box.
    form.Modified = false;
    EXPECT_EQ(form.RichEdit()->lineWrapMode(), QTextEdit::NoWrap);
    form.WrapLines()->setChecked(true);
    EXPECT_EQ(form.RichEdit()->lineWrapMode(), QTextEdit::WidgetWidth);
    EXPECT_TRUE(form.Modified);
    form.WrapLines()->setChecked(false);
    EXPECT_EQ(form.RichEdit()->lineWrapMode(), QTextEdit::NoWrap);

    // The find action asks for the text and selects what it finds.
    form.RichEdit()->moveCursor(QTextCursor::Start);
    // The action asks for its text while trigger() runs, so the answer must be waiting by then.
    // "BĚLO" also shows that case is ignored for letters with accents.
    ui.queueInput(QStringLiteral("BĚLO"));
    form.Action(QStringLiteral("FindText"))->trigger();
    EXPECT_EQ(form.RichEdit()->textCursor().selectedText(), QStringLiteral("bělo"));
    ui.queueInput(std::nullopt);  // cancelled: nothing is searched
    form.Action(QStringLiteral("FindText"))->trigger();
    // A search from the present selection would find no second "bělo" and would say so, so the
    // lack of a message shows that none was made.
    EXPECT_TRUE(ui.texts(Interaction::Kind::Message).isEmpty());
    for (const char* name : {"Open", "Save", "FindText", "SetFont", "Abort", "CloseForm"})
        EXPECT_NE(form.Action(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(form.Action(QStringLiteral("Abort"))->text(), QStringLiteral("Přerušit"));
    form.Modified = false;
}

}  // namespace
