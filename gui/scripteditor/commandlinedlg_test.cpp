// The script editor as a person uses it: a script opened from a file shows
// its keywords coloured, runs as a line script or as a program, and a
// program runs in the debugger up to a breakpoint, where its variable can
// be read. Settings, history, the closing question and message 88.
#include "gui/scripteditor/commandlinedlg.h"

#include "core/registration.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/app/maintool.h"
#include "gis/engine/options.h"
#include "gis/geometry/wcsworld.h"
#include "gui/blockdebug/debugform.h"
#include "gui/scripteditor/syntaxfinddialog.h"
#include "platform/ini/inifile.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"
#include "script/block/registration.h"
#include "script/line/commandline.h"
#include "script/line/registration.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Gives UTF-8, so that gtest compares Czech texts with plain literals and prints both sides
// legibly when they differ.
std::string S(const QString& s) { return s.toStdString(); }

const char* const kProgram = "PROGRAM count;\n"
                             "BEGIN\n"
                             "  x : INTEGER := 0;\n"
                             "  WHILE x < 3 DO\n"
                             "    x := x + 1;\n"
                             "END.\n";

// Gives each test a world holding the element Box and a root directory in a temporary folder.
// Nobody answers dialogs here: replies to questions wait in ui and save names in saveNames, so a
// test has to queue them before it triggers the command that asks.
class ScriptEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterScriptLineClasses();
        RegisterScriptBlockClasses();
        ASSERT_TRUE(dir.isValid());
        savedRoot = GetRootDirectory();
        SetRootDirectory(dir.path() + QLatin1Char('/'));
        world = new TWorld();
        world->Install();
        box = new TOwnerEntity();
        box->SetName(QStringLiteral("Box"));
        world->ObjectModel()->AddElement(box);
        // The order and the repeated B are deliberate: an unsorted listing gives B, A, B, while a
        // sorted one without duplicates gives A, B, so the two ways of output can be told apart.
        for (const char* n : {"B", "A", "B"}) {
            auto* c = new TOwnerEntity();
            c->SetName(QString::fromLatin1(n));
            box->AddElement(c);
        }
        // Hands out the queued names in order; an empty list gives no name, as a cancelled save
        // dialog would. The chooser is static and captures this fixture, so it has to be taken
        // back in TearDown.
        TCommandLineDlg::SetSaveChooser([this](const QString&, const QString&, const QString&) {
            std::optional<QString> next;
            if (!saveNames.isEmpty()) next = saveNames.takeFirst();
            return next;
        });
    }
    void TearDown() override
    {
        // The chooser would otherwise keep pointing to a fixture that is gone when the next test
        // saves.
        TCommandLineDlg::SetSaveChooser(nullptr);
        // Events still pending are delivered while the world exists, before it is uninstalled and
        // deleted below.
        QCoreApplication::processEvents();
        SetWorld(nullptr);
        delete world;
        SetRootDirectory(savedRoot);
    }
    // Writes the bytes as they are, without text mode, so "\r\n" and 8-bit characters reach the
    // editor unchanged. The file is closed when f goes out of scope, before the caller uses the
    // path.
    QString write(const QString& name, const QByteArray& text)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    }
    // The format the highlighter gave the first occurrence of the word.
    static QTextCharFormat FormatOf(TSyntaxEdit* edit, const QString& word)
    {
        // Looks at the formats laid over the block's layout, not at the character formats of the
        // document's text. Only the first block with the word counts; a word no format range
        // covers gives a default format.
        for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next()) {
            const int at = int(b.text().indexOf(word));
            if (at < 0) continue;
            for (const QTextLayout::FormatRange& r : b.layout()->formats())
                if (r.start <= at && at < r.start + r.length) return r.format;
            return {};
        }
        return {};
    }
    static QString VariableValue(QTableWidget* t, const QString& name)
    {
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, 0) && t->item(r, 0)->text() == name) return t->item(r, 1)->text();
        return QStringLiteral("<none>");
    }

    QTemporaryDir dir;
    QString savedRoot;
    dx::ui::HeadlessUi ui;
    // Has to stand after ui: it refers to it, and members are destroyed in reverse order, so the
    // scope ends before the service it installed goes away.
    dx::ui::ScopedUi scoped {ui};
    TWorld* world = nullptr;
    TOwnerEntity* box = nullptr;
    QStringList saveNames;
};

// Takes one window through a whole session, each step building on the one before: the loaded file
// is coloured, run, debugged and finally closed. The window is made on the world, where the
// compiled PROGRAM element is then looked for.
TEST_F(ScriptEditor, OpenedProgramIsColouredRunsAndStopsAtABreakpointInTheDebugger)
{
    const QString file = write(QStringLiteral("count.oil"), kProgram);
    auto dlg = std::make_unique<TCommandLineDlg>(world);
    dlg->resize(900, 500);
    dlg->show();
    EXPECT_EQ(S(dlg->windowTitle()), "New OIL - Editor");

    // The file name has to be queued first, as trigger() runs the command to its end before it
    // returns.
    ui.queueInput(file);
    dlg->Action(QStringLiteral("&Otevřít"))->trigger();
    EXPECT_EQ(S(dlg->windowTitle()), S(QStringLiteral("OIL: ") + file));
    // The text ends with a line break, yet it counts as six lines: no empty seventh one is
    // expected.
    EXPECT_EQ(dlg->SyntaxEdit()->Lines().size(), 6);
    EXPECT_FALSE(dlg->SyntaxEdit()->Modified());

    // Keywords bold, identifiers plain, symbols navy.
    EXPECT_EQ(FormatOf(dlg->SyntaxEdit(), QStringLiteral("PROGRAM")).fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatOf(dlg->SyntaxEdit(), QStringLiteral("WHILE")).fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatOf(dlg->SyntaxEdit(), QStringLiteral("count")).fontWeight(), QFont::Normal);
    EXPECT_EQ(FormatOf(dlg->SyntaxEdit(), QStringLiteral(":=")).foreground().color(), QColor(0, 0, 128));

    // Run as a program: compiled, added as PROGRAM and run.
    QTest::mouseClick(dlg->RunButton(), Qt::LeftButton);
    // Nothing waits between the click and this check, so compiling and running have to be over
    // when the click returns.
    EXPECT_EQ(S(dlg->RMemo()->toPlainText()), "Compiling...\n    [OK]...\nRunning...\n    [OK]...Done");
    EXPECT_NE(world->ObjectModel()->FindElementName(QStringLiteral("PROGRAM")), nullptr);
    EXPECT_EQ(S(dlg->RunButton()->text()), "Spustit OIL [F9]");

    // In the debugger: a breakpoint on "x := x + 1", run, read x at the stop.
    dlg->Action(QStringLiteral("Ladit program"))->trigger();
    TOilDebugForm* debug = dlg->DebugForm();
    ASSERT_NE(debug, nullptr);
    // Counted from 0: PROGRAM is 0, BEGIN 1, the declaration 2, WHILE 3 and the assignment 4.
    ASSERT_TRUE(debug->ToggleBreakPoint(4));
    QTest::mouseClick(debug->RunButton(), Qt::LeftButton);
    // The debugged program goes on while events are processed, so the stop is waited for, at most
    // 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return debug->StopLine() == 4; }, 20000));
    // The stop comes before the line is carried out, so x still has its initial value.
    EXPECT_EQ(S(VariableValue(debug->VariablesView(), QStringLiteral("X"))), "0");
    QTest::mouseClick(debug->StepButton(), Qt::LeftButton);
    // StopLine was 4 before the step too, so the line alone would not show that anything ran. Only
    // x going from 0 to 1 proves that the assignment was carried out and the loop came round to it
    // again.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return debug->StopLine() == 4 && VariableValue(debug->VariablesView(), "X") == "1"; }, 20000));

    // Pictures for a person to look at; they decide nothing. They are skipped when the folder
    // cannot be made, and a failed save is not reported.
    const QString shots = QStringLiteral("/work/shots/hK");
    if (QDir().mkpath(shots)) {
        dlg->grab().save(shots + QStringLiteral("/scripteditor.png"));
        debug->grab().save(shots + QStringLiteral("/scripteditor_debug.png"));
    }

    // Closing the editor ends the run and frees the program.
    dlg->close();
    // The window object is still there after close(), as the unique_ptr owns it, so it can be
    // asked whether the debugger is gone.
    EXPECT_EQ(dlg->DebugForm(), nullptr);
    EXPECT_EQ(world->ObjectModel()->FindElementName(QStringLiteral("PROGRAM")), nullptr);
    // The text was loaded and never edited, so closing has nothing to ask about.
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::AskYesNo).isEmpty());
}

TEST_F(ScriptEditor, LineScriptsProgramErrorsAndTheEmptyEditor)
{
    TCommandLineDlg dlg(world);
    // Replaces the script, sets the box, runs it by the menu command and returns what the output
    // pane then shows. As the output is read at once, the run has to end within trigger().
    auto run = [&](const QString& text, bool vycet) {
        dlg.SyntaxEdit()->setPlainText(text);
        dlg.Vycet()->setChecked(vycet);
        dlg.Action(QStringLiteral("Spustit OIL"))->trigger();
        return dlg.RMemo()->toPlainText();
    };
    // Result lines in their order, or sorted without duplicates.
    EXPECT_EQ(S(run(QStringLiteral("WORLD.ObjectModel.Box.ELEMENT.Name"), false)), "B\nA\nB");
    EXPECT_EQ(S(run(QStringLiteral("WORLD.ObjectModel.Box.ELEMENT.Name"), true)), "A\nB");
    // The script works on the window's element.
    dlg.SetE(box);
    EXPECT_EQ(dlg.C()->ActiveElement(), box);
    // A comment naming PROGRAM on the first line makes it a program.
    EXPECT_TRUE(
        run(QStringLiteral("// no PROGRAM here\nx"), false).startsWith("Compiling...\n    [Error]..."));
    // A program that fails to compile must leave no element behind in the object model.
    EXPECT_EQ(world->ObjectModel()->FindElementName(QStringLiteral("PROGRAM")), nullptr);
    // An empty editor clears the output and does nothing else.
    dlg.RMemo()->setPlainText(QStringLiteral("old"));
    // The old text was put in the pane first, so an empty result shows that it was cleared and not
    // merely never filled.
    EXPECT_EQ(S(run(QString(), false)), "");
}

TEST_F(ScriptEditor, SavingKeepsTenNamesAndSettingsOutliveTheWindow)
{
    {
        // The inner block destroys this window before the file is read and the second window made,
        // so whatever is found later can only have come through the INI file.
        TCommandLineDlg dlg(world);
        dlg.show();
        dlg.SyntaxEdit()->insertPlainText(QStringLiteral("x:STRING = 'žluťoučký'"));
        EXPECT_TRUE(dlg.SyntaxEdit()->Modified());
        EXPECT_EQ(S(dlg.StatusPanel(1)), "Modified");
        dlg.SyntaxEdit()->moveCursor(QTextCursor::End);
        // Eleven saves, s0.oil to s10.oil, one more than the history holds, so s0.oil drops out
        // and s1.oil becomes the oldest. The space typed before each save marks the text as
        // modified again; Save is disabled for an unmodified text, and triggering a disabled
        // action does nothing.
        for (int i = 0; i < 11; ++i) {
            saveNames << dir.filePath(QStringLiteral("s%1.oil").arg(i));
            dlg.SyntaxEdit()->insertPlainText(QStringLiteral(" "));
            dlg.Action(QStringLiteral("&Uložit"))->trigger();
        }
        EXPECT_EQ(dlg.History().size(), 10);
        EXPECT_EQ(S(dlg.History().first()), S(dir.filePath("s1.oil")));
        EXPECT_FALSE(dlg.Action(QStringLiteral("&Uložit"))->isEnabled());
        dlg.close();
    }
    // Saved as 8-bit text of the engine's code page.
    QFile saved(dir.filePath(QStringLiteral("s10.oil")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // In code page 1250 each accented letter is one byte: ž 9E, ť 9D, č E8, ý FD; in UTF-8 each
    // would take two. Only the start is compared, because eleven typed spaces follow.
    EXPECT_TRUE(saved.readAll().startsWith(QByteArray("x:STRING = '\x9elu\x9dou\xe8k\xfd'")));

    dx::ini::TIniFile ini(ProgramIniFileName());
    // The history lies under the keys "0" to "9", the oldest name first.
    EXPECT_EQ(S(ini.ReadString("OILFForm", "0", "")), S(dir.filePath("s1.oil")));
    EXPECT_EQ(S(ini.ReadString("OILFForm", "9", "")), S(dir.filePath("s10.oil")));
    EXPECT_EQ(S(ini.ReadString("OILFForm", "OpenDir", "")), S(dir.path()));

    TCommandLineDlg again(world);
    EXPECT_EQ(again.History().size(), 10);
    EXPECT_EQ(S(again.OpenDir()), S(dir.path()));
}

// Whatever width the settings keep (the default 200, a narrow one saved
// before), the window opens wide enough to show every command of its tool
// bar, "Ladit program" the last of them, none behind the extension arrow.
TEST_F(ScriptEditor, OpensWideEnoughForItsWholeToolBar)
{
    // The empty string stands for no stored width at all, which makes the window fall back on its
    // default.
    for (const char* width : {"", "200", "240"}) {
        SCOPED_TRACE(width);
        {
            dx::ini::TIniFile ini(ProgramIniFileName());
            // Removes the whole section, so that nothing an earlier round's window stored can
            // decide the width of this one.
            ini.EraseSection(QStringLiteral("OILFForm"));
            if (*width)
                ini.WriteInteger(
                    QStringLiteral("OILFForm"), QStringLiteral("Width"), QString::fromLatin1(width).toInt());
            // The width has to be in the file before the window below is made and reads its
            // settings.
            ini.UpdateFile();
        }
        TCommandLineDlg dlg(world);
        dlg.show();
        // Lets the show and layout events through; before that the buttons have no final geometry
        // to check.
        QCoreApplication::processEvents();
        auto* bar = dlg.findChild<QToolBar*>();
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->actions().size(), 5);
        for (QAction* a : bar->actions()) {
            QWidget* button = bar->widgetForAction(a);
            ASSERT_NE(button, nullptr) << S(a->text());
            // A tool bar hides the buttons it has no room for and offers them behind its extension
            // arrow, so a visible button is one that fitted.
            EXPECT_TRUE(button->isVisible()) << S(a->text()) << " hidden at width " << dlg.width();
            EXPECT_LE(button->geometry().right(), bar->width()) << S(a->text());
        }
        EXPECT_EQ(S(bar->actions().last()->text()), "Ladit program");
        EXPECT_TRUE(dlg.findChild<QPushButton*>(QStringLiteral("RunButton"))->isVisible());
        dlg.close();
    }
}

TEST_F(ScriptEditor, ClosingAsksAboutChangesAndClosesWhateverTheAnswer)
{
    // The refusal comes first, while asked.oil does not exist yet; after the other round the file
    // would be there whatever the answer.
    for (bool yes : {false, true}) {
        TCommandLineDlg dlg(world);
        dlg.show();
        dlg.SyntaxEdit()->insertPlainText(QStringLiteral("x"));
        ui.queueYesNo(yes);
        // A save name is queued only for the round that is to save. In the other round the list is
        // empty, so an unexpected save would get no name.
        if (yes) saveNames << dir.filePath(QStringLiteral("asked.oil"));
        EXPECT_TRUE(dlg.close());
        EXPECT_EQ(QFile::exists(dir.filePath(QStringLiteral("asked.oil"))), yes);
    }
    // One question for each of the two windows, not repeated and not left out.
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::AskYesNo).size(), 2);
    EXPECT_EQ(S(ui.texts(dx::ui::Interaction::Kind::AskYesNo).first()),
        "Text scriptu byl modifikován ... chcete jej uložit do souboru ?");
}

TEST_F(ScriptEditor, NamedFilesLinksAndTheClassBrowser)
{
    TCommandLineDlg dlg(world);
    const QString pas = write(QStringLiteral("unit.pas"), "x");
    // The type is judged by the extension: this file exists and can be read, yet it is refused
    // with a message.
    EXPECT_FALSE(dlg.LoadNamedFile(pas));
    EXPECT_EQ(S(ui.texts(dx::ui::Interaction::Kind::Message).last()), "Neznámý typ souboru!");
    EXPECT_FALSE(dlg.LoadNamedFile(dir.filePath(QStringLiteral("missing.oil"))));
    const QString ini = write(QStringLiteral("a.ini"), "[S]\r\nK=1\r\n");
    ASSERT_TRUE(dlg.LoadNamedFile(ini));
    // A file loaded by name shows its bare name in the title, whereas one opened by the command
    // shows "OIL: " and the path. The full path is kept in the editor's Info.
    EXPECT_EQ(S(dlg.windowTitle()), "a.ini - Editor");
    EXPECT_EQ(S(dlg.SyntaxEdit()->Info()), S(ini));

    // A link that names no file.
    dlg.SyntaxEdit()->setPlainText(QStringLiteral("none.oil"));
    // The link is taken from the selected text, so the whole text is selected first. Its extension
    // is an accepted one, which leaves the missing file as the only reason to refuse it.
    dlg.SyntaxEdit()->selectAll();
    dlg.Action(QStringLiteral("Otevřít odkaz"))->trigger();
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).last().startsWith("Soubor "));
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).last().endsWith("none.oil neexistuje"));

    // The class browser lists the properties of a registered class.
    dlg.SyntaxEdit()->setPlainText(QStringLiteral("TCommandLine"));
    dlg.SyntaxEdit()->selectAll();
    dlg.Action(QStringLiteral("Vlastnosti třídy"))->trigger();
    const QStringList out = dlg.RMemo()->toPlainText().split(u'\n');
    EXPECT_EQ(S(out.first()), "   Class ... TCommandLine");
    // The pattern is anchored at both ends, so exactly one whole line may describe Name. It
    // accepts different string kinds, as long as something stands between "tk" and "String".
    EXPECT_TRUE(out.filter(QRegularExpression(QStringLiteral("^Name : tk\\w+String$"))).size() == 1)
        << S(out.join(u'|'));
    dlg.SyntaxEdit()->setPlainText(QStringLiteral("TNoSuchClass"));
    dlg.SyntaxEdit()->selectAll();
    dlg.Action(QStringLiteral("Vlastnosti třídy"))->trigger();
    EXPECT_EQ(S(ui.texts(dx::ui::Interaction::Kind::Message).last()), "Třída TNoSuchClass neexistuje");
}

// Sets up its own world instead of using the fixture, because the world has to come from the main
// tool that receives the message.
TEST(ScriptEditorMessage, MainToolOpensTheWindowOnItsElementOrTheWorld)
{
    RegisterCoreClasses();
    QTemporaryDir dir;
    const QString savedRoot = GetRootDirectory();
    SetRootDirectory(dir.path() + QLatin1Char('/'));
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    auto* main = new TMainTool();
    TWCSWorld* world = main->CreateWorld();
    // Lists the script editor windows now on screen. It uses dynamic_cast, as the class declares
    // no Q_OBJECT for qobject_cast to go by.
    auto windows = [] {
        QList<TCommandLineDlg*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<TCommandLineDlg*>(w); d && d->isVisible()) found << d;
        return found;
    };
    // Nothing happens before the windowed program installs the window.
    TMainToolWindows* previous = SetMainToolWindows(nullptr);
    // PostMsg only queues the message; it is delivered by ProcessPendingMessages, so each post is
    // followed by that call before anything is checked.
    main->PostMsg(88, nullptr, nullptr, false);
    ProcessPendingMessages();
    EXPECT_TRUE(windows().isEmpty());

    InstallScriptEditorWindow();
    auto* element = new TOwnerEntity();
    element->SetName(QStringLiteral("E"));
    world->ObjectModel()->AddElement(element);
    TTool sender;
    sender.PostMsg(88, nullptr, element, false);
    ProcessPendingMessages();
    // Without an element in the message the window is expected to work on the world.
    sender.PostMsg(88, nullptr, nullptr, false);
    ProcessPendingMessages();
    const QList<TCommandLineDlg*> open = windows();
    ASSERT_EQ(open.size(), 2);
    EXPECT_EQ(S(open[0]->windowTitle()), "New OIL - Editor");
    // Compared as a set, since topLevelWidgets() promises no order of the two windows.
    QSet<TElement*> elements {open[0]->E(), open[1]->E()};
    EXPECT_EQ(elements, (QSet<TElement*> {element, world}));
    for (TCommandLineDlg* d : open) d->close();
    // The windows free themselves by a deferred delete, which plain event processing outside an
    // event loop does not carry out, so these events are sent explicitly, while the world still
    // exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(windows().isEmpty());
    SetMainToolWindows(previous);
    ProcessPendingMessages();
    delete world;
    SetRootDirectory(savedRoot);
}

}  // namespace

namespace {

// Does what a person does in the next modal window once it shows.
void InNextModal(std::function<void(QWidget*)> steps)
{
    // The command that opens a modal dialog blocks its caller until the dialog closes, so the
    // steps have to be arranged before it. This timer keeps firing inside the dialog's own event
    // loop. The steps must end by closing the dialog, or the command never returns.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, steps] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        // Stopped before the steps run, since they may process events and the timer would start
        // them a second time. It is deleted later because its own signal is still being handled.
        poll->stop();
        poll->deleteLater();
        steps(modal);
    });
    poll->start(10);
}

// Finds the button by its object name. A disabled one is reported, as it would silently ignore the
// click. A failed assertion leaves only this function, not the calling test.
void Click(QWidget* dialog, const char* name)
{
    auto* w = dialog->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(w, nullptr) << name;
    ASSERT_TRUE(w->isEnabled()) << name;
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

void Type(QWidget* dialog, const char* name, const QString& text)
{
    auto* box = dialog->findChild<QComboBox*>(QString::fromLatin1(name));
    ASSERT_NE(box, nullptr) << name;
    // The typed text replaces the old one because everything is selected first. An empty text has
    // no keys to type, so the selection is deleted instead.
    box->lineEdit()->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
    else
        QTest::keyClicks(box->lineEdit(), text);
}

}  // namespace

TEST_F(ScriptEditor, SearchDialogFindsFromTheCaretAndF3GoesOn)
{
    auto dlg = std::make_unique<TCommandLineDlg>(world);
    dlg->show();
    TSyntaxEdit* edit = dlg->SyntaxEdit();
    edit->setPlainText(QStringLiteral("alpha beta alpha\nbeta Alpha"));
    QTextCursor c = edit->textCursor();
    // Caret inside the first "alpha" (0 to 4): the word is proposed, but a search from here passes
    // its start, so the next match is at 11.
    c.setPosition(1);
    edit->setTextCursor(c);

    // The word at the caret is the text to find; OK searches from the caret.
    QString caption, proposed;
    bool okWithoutText = true;
    // The steps write to local variables by reference; that works because trigger() below returns
    // only after the dialog has closed.
    InNextModal([&](QWidget* d) {
        caption = d->windowTitle();
        proposed = d->findChild<QComboBox*>(QStringLiteral("cbSearchText"))->currentText();
        Type(d, "cbSearchText", QString());
        okWithoutText = d->findChild<QPushButton*>(QStringLiteral("btnOK"))->isEnabled();
        Type(d, "cbSearchText", QStringLiteral("alpha"));
        Click(d, "btnOK");
    });
    dlg->Action(QStringLiteral("Hledat..."))->trigger();
    EXPECT_EQ(S(caption), "Find or replace text");
    EXPECT_EQ(S(proposed), "alpha");
    EXPECT_FALSE(okWithoutText);
    EXPECT_EQ(edit->textCursor().selectionStart(), 11);
    EXPECT_EQ(S(edit->textCursor().selectedText()), "alpha");

    // F3: the next one, the case ignored; then none is left.
    QAction* again = dlg->Action(QStringLiteral("Hledat další..."));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->shortcut(), QKeySequence(Qt::Key_F3));
    again->trigger();
    // "Alpha" of the second line: 16 characters and a line break come before it, then "beta "
    // takes 17 to 21. It differs in case, so finding it shows that case is ignored.
    EXPECT_EQ(edit->textCursor().selectionStart(), 22);
    again->trigger();
    // A search that finds nothing leaves the last match selected and gives a message.
    EXPECT_EQ(edit->textCursor().selectionStart(), 22);
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message),
        QStringList {QStringLiteral("No further occurence of 'alpha' found.")});
    ASSERT_NE(dlg->FindDialog(), nullptr);
    // The search repeated twice by F3 adds no further entries to the history.
    EXPECT_EQ(dlg->FindDialog()->SearchHistory(), QStringList {QStringLiteral("alpha")});

    // Cancel searches nothing.
    InNextModal([&](QWidget* d) { Click(d, "btnCancel"); });
    c.setPosition(0);
    edit->setTextCursor(c);
    dlg->Action(QStringLiteral("Hledat..."))->trigger();
    EXPECT_EQ(edit->textCursor().position(), 0);
    EXPECT_FALSE(edit->textCursor().hasSelection());
}

TEST_F(ScriptEditor, ARegularExpressionThatDoesNotCompileIsToldNotTakenForNotFound)
{
    auto dlg = std::make_unique<TCommandLineDlg>(world);
    dlg->show();
    TSyntaxEdit* edit = dlg->SyntaxEdit();
    edit->setPlainText(QStringLiteral("f(alpha) beta"));
    InNextModal([&](QWidget* d) {
        // The group is left open, so the expression cannot compile. The text does contain "(alpha"
        // literally, so a search that fell back to plain text would select it and fail the check
        // below.
        Type(d, "cbSearchText", QStringLiteral("(alpha"));
        d->findChild<QCheckBox*>(QStringLiteral("cbRegularExpression"))->setChecked(true);
        Click(d, "btnOK");
    });
    dlg->Action(QStringLiteral("Hledat..."))->trigger();
    const QStringList told = ui.texts(dx::ui::Interaction::Kind::Message);
    // Exactly one message: the error must not be followed by one saying that nothing was found.
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("Invalid regular expression '(alpha': "))) << S(told[0]);
    EXPECT_FALSE(edit->textCursor().hasSelection());
}

TEST_F(ScriptEditor, ReplaceAllWithPromptAsksForEachAndUndoesAsOne)
{
    auto dlg = std::make_unique<TCommandLineDlg>(world);
    dlg->show();
    TSyntaxEdit* edit = dlg->SyntaxEdit();
    const QString before = QStringLiteral("x = a1\ny = a1 + a1\nz = a10");
    edit->setPlainText(before);
    QTextCursor c = edit->textCursor();
    // With the caret at the end a search from the caret would find nothing, so the matches prove
    // that the entire scope starts from the top.
    c.movePosition(QTextCursor::End);
    edit->setTextCursor(c);

    // From the home position, whole words, with a prompt: yes, no, then all
    // the rest.
    ui.queueAnswer(dx::ui::Answer::Yes);
    ui.queueAnswer(dx::ui::Answer::No);
    ui.queueAnswer(dx::ui::Answer::YesToAll);
    bool insertBefore = true, insertAfter = false;
    InNextModal([&](QWidget* d) {
        insertBefore = d->findChild<QComboBox*>(QStringLiteral("cbReplaceText"))->isEnabled();
        Click(d, "rbSearchReplace");
        insertAfter = d->findChild<QComboBox*>(QStringLiteral("cbReplaceText"))->isEnabled();
        Type(d, "cbSearchText", QStringLiteral("a1"));
        Type(d, "cbReplaceText", QStringLiteral("b22"));
        Click(d, "cbSearchWholeWords");
        Click(d, "cbPromptOnReplace");
        Click(d, "rbEntireScope");
        Click(d, "btnReplaceAll");
    });
    dlg->Action(QStringLiteral("Hledat..."))->trigger();
    EXPECT_FALSE(insertBefore);
    EXPECT_TRUE(insertAfter);
    EXPECT_EQ(S(edit->toPlainText()), "x = b22\ny = a1 + b22\nz = a10");
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::AskFourButton).size(), 3);
    EXPECT_EQ(
        S(ui.texts(dx::ui::Interaction::Kind::AskFourButton).value(0)), "Replace this occurence of 'a1'?");
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).isEmpty());
    // Both replacements go back in a single undo step.
    edit->undo();
    EXPECT_EQ(S(edit->toPlainText()), S(before));

    // Backwards without a prompt, in the selected text only: "a1 + a1" of
    // the second line, whatever lies outside.
    edit->setPlainText(before);
    c = edit->textCursor();
    // Position 11 is the first a1 of the second line (the line starts at 7) and 18 is the end of
    // its second one.
    c.setPosition(11);
    c.setPosition(18, QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
    InNextModal([&](QWidget* d) {
        Click(d, "rbSearchReplace");
        Type(d, "cbSearchText", QStringLiteral("a1"));
        Type(d, "cbReplaceText", QStringLiteral("q"));
        // The dialog keeps its settings between uses, so this click turns the prompt off again;
        // the number of questions stays at three.
        Click(d, "cbPromptOnReplace");
        Click(d, "rbBackward");
        Click(d, "rbEntireScope");
        Click(d, "btnReplaceAll");
    });
    dlg->Action(QStringLiteral("Hledat..."))->trigger();
    EXPECT_EQ(S(edit->toPlainText()), "x = a1\ny = q + q\nz = a10");
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::AskFourButton).size(), 3);

    // A cancelled prompt stops at once; OK (not "Replace all") replaces one.
    edit->setPlainText(before);
    // The prompt is switched on again below, and the cancelled first question has to leave the
    // text untouched.
    ui.queueAnswer(dx::ui::Answer::Cancel);
    InNextModal([&](QWidget* d) {
        Click(d, "rbSearchReplace");
        Click(d, "rbGlobal");
        Click(d, "rbForward");
        Type(d, "cbSearchText", QStringLiteral("a1"));
        Click(d, "cbPromptOnReplace");
        Click(d, "btnReplaceAll");
    });
    dlg->Action(QStringLiteral("Hledat..."))->trigger();
    EXPECT_EQ(S(edit->toPlainText()), S(before));
    // Each search starts as "Search only".
    InNextModal([&](QWidget* d) {
        Click(d, "rbSearchReplace");
        Type(d, "cbSearchText", QStringLiteral("a1"));
        Click(d, "cbPromptOnReplace");
        // OK replaces a single match, the first one after position 0. No replacement is typed: the
        // "q" of the earlier search is still in the field.
        Click(d, "btnOK");
    });
    c = edit->textCursor();
    c.setPosition(0);
    edit->setTextCursor(c);
    dlg->Action(QStringLiteral("Hledat..."))->trigger();
    EXPECT_EQ(S(edit->toPlainText()), "x = q\ny = a1 + a1\nz = a10");
}
