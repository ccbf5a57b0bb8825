/*
 * Implements a script editor window: a text editor on the left, a read-only output pane on the
 * right, and commands to load, save, run, debug and search OIL scripts. A script whose first line
 * holds the word PROGRAM is compiled as a block program and lives in the world's object model
 * under the name PROGRAM; other text goes line by line to the command line object held in m_c.
 * Both kinds write their results to the output pane. Each run or debug session first frees the
 * previous program, and the debug window has to go before the program it shows. The last file name
 * and folder, the file history and the last search are kept in the window, and part of that is
 * carried over to the program's ini file on closing.
 */
#include "gui/scripteditor/commandlinedlg.h"

#include "core/model/registry.h"
#include "core/model/typeinfo.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/engine/options.h"
#include "gui/blockdebug/debugform.h"
#include "gui/scripteditor/syntaxfinddialog.h"
#include "platform/encoding/codepage.h"
#include "platform/errors/exception.h"
#include "platform/ini/inifile.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/userinteraction.h"
#include "script/block/compiler_program.h"
#include "script/block/debug.h"
#include "script/block/errors.h"
#include "script/line/commandline.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Held in the editor's Info until a file is loaded or saved, and offered as the save name while
// m_openName is empty.
const QString kNoname = QStringLiteral("New Document.oil");
// Kept as a constant because the constructor sets it on the button and setRunning puts it back
// after each run.
const QString kRun = QStringLiteral("Spustit OIL [F9]");

// One slot shared by all editor windows. As a function-local static it is built on first use, so
// it does not depend on the order in which static objects are initialised.
TCommandLineDlg::SaveChooser& SaveChooserSlot()
{
    static TCommandLineDlg::SaveChooser chooser;
    return chooser;
}

// Returns the path to write, or nullopt when the user cancels. An installed chooser replaces the
// file dialog completely and its answer is passed on unchanged; the dialog's empty string is
// turned into nullopt here so that SaveFile has one test for a cancelled save.
std::optional<QString> ChooseSaveName(
    QWidget* parent, const QString& caption, const QString& dir, const QString& name)
{
    if (SaveChooserSlot()) return SaveChooserSlot()(caption, dir, name);
    const QString file = QFileDialog::getSaveFileName(parent, caption, QDir(dir).filePath(name),
        QStringLiteral("KAVRA script (*OIL) (*.oil);;text (*.txt) (*.txt)"));
    if (file.isEmpty()) return std::nullopt;
    return file;
}

// Script files are 8-bit text in the engine's code page.
QStringList ReadLines(const QString& fileName, bool& ok)
{
    // The result alone does not tell a failure, since it is an empty list when the file cannot be
    // opened. Callers must test ok before they touch the editor, which is how a failed load leaves
    // the current text in place.
    QFile f(fileName);
    ok = f.open(QIODevice::ReadOnly);
    if (!ok) return {};
    return BlockProgramLines(f.readAll());
}

// The folder the program runs from.
QString ProgramDir() { return QCoreApplication::applicationDirPath(); }

}  // namespace

// One highlighter serves all editor windows and is not deleted. It is built on the first call and
// reads the application palette then, so a QApplication must already exist, and a later palette
// change does not reach these colours.
TOILHighlighter& TCommandLineDlg::Highlighter()
{
    static TOILHighlighter* scanner = [] {
        auto* h = new TOILHighlighter();
        const QColor text = QApplication::palette().color(QPalette::WindowText);
        const QColor window = QApplication::palette().color(QPalette::Base);
        // The plain colours go to all attributes first and the special ones are set afterwards; in
        // the other order this loop would overwrite the comment, string and symbol colours.
        for (int i = 0; i < h->AttrCount(); ++i) {
            h->Attribute(i)->SetForeground(text);
            h->Attribute(i)->SetBackground(window);
        }
        h->CommentAttributes().SetForeground(Qt::gray);
        h->CommentAttributes().SetItalic(true);
        h->KeyAttributes().SetBold(true);
        h->StringAttributes().SetForeground(Qt::red);
        h->SymbolAttributes().SetForeground(QColor(0, 0, 128));
        return h;
    }();
    return *scanner;
}

// Affects all editor windows, including those already open, because the slot is looked up at each
// save. Passing an empty chooser brings the file dialog back.
void TCommandLineDlg::SetSaveChooser(SaveChooser chooser) { SaveChooserSlot() = std::move(chooser); }

// The order of the steps matters. Widgets, status panels and actions must exist before NewFile,
// which writes to the panels and looks actions up by caption, and the tool bar must be there
// before readSettings, which takes the minimum width from the size hint. SetE uses m_c, which the
// initialiser list has already created.
TCommandLineDlg::TCommandLineDlg(TElement* element, QWidget* parent)
    : QMainWindow(parent), m_c(new TCommandLine())
{
    setObjectName(QStringLiteral("CommandLineDlg"));
    setWindowTitle(QStringLiteral("Z.U.D. Dialog"));
    setAcceptDrops(true);

    m_edit = new TSyntaxEdit(&Highlighter(), this);
    m_memo = new QTextEdit(this);
    m_memo->setObjectName(QStringLiteral("RMemo"));
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QTextEdit::NoWrap);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_edit);
    split->addWidget(m_memo);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);

    m_runButton = new QPushButton(kRun, this);
    m_runButton->setObjectName(QStringLiteral("RunButton"));
    m_indicator = new QLabel(this);
    m_indicator->setFixedSize(16, 16);
    m_indicator->setAutoFillBackground(true);
    m_vycet = new QCheckBox(QStringLiteral("Výčet"), this);
    m_vycet->setObjectName(QStringLiteral("cb_Vycet"));
    m_width = new QSpinBox(this);
    m_width->setRange(4, 32);
    // Set before the signal is connected, so filling in the current width does not call
    // SetCharWidth back on the editor.
    m_width->setValue(m_edit->CharWidth());
    m_width->setToolTip(QStringLiteral("Set an explicit character width for the text"));
    connect(m_width, &QSpinBox::valueChanged, this, [this](int w) { m_edit->SetCharWidth(w); });
    auto* bar = new QHBoxLayout();
    bar->addWidget(m_indicator);
    bar->addWidget(m_runButton);
    bar->addWidget(m_vycet);
    bar->addStretch();
    bar->addWidget(m_width);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(bar);
    layout->addWidget(split, 1);
    setCentralWidget(central);
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(this);
        statusBar()->addWidget(m_panels[i], i == 3 ? 1 : 0);
    }

    QMenu* file = menuBar()->addMenu(QStringLiteral("&Soubor"));
    addCommand(file, QStringLiteral("Nový soubor"), {}, &TCommandLineDlg::NewFile);
    addCommand(
        file, QStringLiteral("&Otevřít"), QKeySequence(Qt::CTRL | Qt::Key_O), &TCommandLineDlg::OpenFile);
    addCommand(
        file, QStringLiteral("&Uložit"), QKeySequence(Qt::CTRL | Qt::Key_S), &TCommandLineDlg::SaveFile);
    file->addSeparator();
    addCommand(file, QStringLiteral("Spustit OIL"), QKeySequence(Qt::Key_F9), &TCommandLineDlg::RunScript);
    addCommand(file, QStringLiteral("Ladit program"), QKeySequence(Qt::CTRL | Qt::Key_F9),
        &TCommandLineDlg::DebugProgram);
    addCommand(file, QStringLiteral("Otevřít odkaz"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L),
        &TCommandLineDlg::OpenLink);
    file->addSeparator();
    QAction* close = file->addAction(QStringLiteral("Zavřít editor"), this, [this] { this->close(); });
    close->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("Edit"));
    QAction* copy = edit->addAction(QStringLiteral("&Copy"), m_edit, &QPlainTextEdit::copy);
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    QAction* cut = edit->addAction(QStringLiteral("Cu&t"), m_edit, &QPlainTextEdit::cut);
    cut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    QAction* paste = edit->addAction(QStringLiteral("&Paste"), m_edit, &QPlainTextEdit::paste);
    paste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    QAction* undo = edit->addAction(QStringLiteral("&Undo"), m_edit, &QPlainTextEdit::undo);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* redo = edit->addAction(QStringLiteral("&Redo"), m_edit, &QPlainTextEdit::redo);
    redo->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z));
    // With a window-wide context Ctrl+C pressed in the output pane would act on the editor, since
    // these actions are bound to m_edit. The narrower context leaves the keys to the widget that
    // has the focus.
    for (QAction* a : {copy, cut, paste, undo, redo}) a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    edit->addSeparator();
    edit->addAction(QStringLiteral("&Pick font..."), this, [this] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, m_edit->font(), this);
        if (!ok) return;
        m_edit->setFont(f);
        // The explicit width in the spin box is applied again after the font change, so the chosen
        // character width also holds for the new font.
        m_edit->SetCharWidth(m_width->value());
    });
    addCommand(edit, QStringLiteral("Vlastnosti třídy"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T),
        &TCommandLineDlg::ClassBrowser);

    QMenu* search = menuBar()->addMenu(QStringLiteral("Hledání"));
    QAction* find = search->addAction(QStringLiteral("Hledat..."), this, &TCommandLineDlg::Search);
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    QAction* again
        = search->addAction(QStringLiteral("Hledat další..."), this, &TCommandLineDlg::SearchAgain);
    again->setShortcut(QKeySequence(Qt::Key_F3));
    buildOptionsMenu(menuBar()->addMenu(QStringLiteral("Options")));

    QToolBar* tools = addToolBar(QStringLiteral("ToolBar"));
    // The tool bar reuses the menu's own action objects, so enabling or disabling one in
    // updateActions shows in both places. The captions must match the menu texts exactly,
    // ampersand included, because Action compares whole strings.
    for (const char* caption : {"Nový soubor", "&Otevřít", "&Uložit", "Spustit OIL", "Ladit program"})
        tools->addAction(Action(QString::fromUtf8(caption)));

    connect(m_runButton, &QPushButton::clicked, this, &TCommandLineDlg::RunScript);
    connect(m_edit, &QPlainTextEdit::cursorPositionChanged, this, &TCommandLineDlg::updateStatus);
    // Saving and loading clear the modified flag, and this signal then refreshes both the status
    // text and the save command without a separate call.
    connect(m_edit->document(), &QTextDocument::modificationChanged, this, [this] {
        updateStatus();
        updateActions();
    });
    connect(m_edit, &QPlainTextEdit::copyAvailable, this, [this] { updateActions(); });
    connect(m_edit, &QPlainTextEdit::undoAvailable, this, [this] { updateActions(); });
    connect(m_edit, &QPlainTextEdit::redoAvailable, this, [this] { updateActions(); });

    SetE(element);
    readSettings();
    NewFile();
    setRunning(false);
}

// The debug form is a child of this window and would otherwise be destroyed by the base class
// destructor, after the members here are gone. Deleting it first lets its cleanup run while the
// window is still whole.
TCommandLineDlg::~TCommandLineDlg()
{
    closeDebugForm();
    delete m_c;
}

// The shortcut works wherever the focus is inside the window, so F9 runs the script from the
// output pane too. An empty key sequence leaves the action without a shortcut.
QAction* TCommandLineDlg::addCommand(
    QMenu* menu, const QString& caption, const QKeySequence& key, void (TCommandLineDlg::*fn)())
{
    QAction* a = menu->addAction(caption, this, fn);
    if (!key.isEmpty()) a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    return a;
}

// Searches the whole object tree, so actions owned by menus are found as well. The first exact
// match wins and an unknown caption gives nullptr; renaming a command therefore means changing the
// strings in the constructor and in updateActions together.
QAction* TCommandLineDlg::Action(const QString& caption) const
{
    for (QAction* a : findChildren<QAction*>())
        if (a->text() == caption) return a;
    return nullptr;
}

void TCommandLineDlg::buildOptionsMenu(QMenu* menu)
{
    const std::pair<const char*, TSynEditorOption> items[] = {
        {"&Auto indent mode", TSynEditorOption::AutoIndent},
        {"Backspace &unindents", TSynEditorOption::AutoUnindent},
        {"Cursor beyond &EOL", TSynEditorOption::ScrollPastEol},
        {"&Cursor through tabs", TSynEditorOption::CursorThroughTabs},
        {"Enable &triple clicks", TSynEditorOption::TripleClicks},
        {"&Group Undo", TSynEditorOption::GroupUndo},
        {"Hide selection", TSynEditorOption::HideSelection},
        {"&Insert mode", TSynEditorOption::Inserting},
        {"&Keep trailing blanks", TSynEditorOption::KeepTrailingBlanks},
        {"&Optimal fill", TSynEditorOption::OptimalFill},
        {"S&mart tab", TSynEditorOption::SmartTabs},
        {"Sho&w control characters", TSynEditorOption::ShowControlChars},
        {"Show cursor while read onl&y", TSynEditorOption::ShowCursorReadOnly},
        {"Show line nu&mbers", TSynEditorOption::LineNumbers},
        {"Show scro&ll hint", TSynEditorOption::ShowScrollHint},
        {"Undo after sa&ve", TSynEditorOption::UndoAfterSave},
        {"Use &Syntax highlighting", TSynEditorOption::UseSyntaxHighlighting},
        {"Use tab cha&racters", TSynEditorOption::UseTabs},
    };
    for (const auto& [caption, option] : items) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setCheckable(true);
        // The tick is taken from the editor before toggled is connected, so building the menu does
        // not write the options back.
        a->setChecked(m_edit->Option(option));
        // A named copy is needed because lambdas cannot capture structured bindings before C++20.
        const TSynEditorOption o = option;
        connect(a, &QAction::toggled, this, [this, o](bool on) { m_edit->SetOption(o, on); });
    }
}

TElement* TCommandLineDlg::E() const { return ElementFromHandle(m_element); }

// The window keeps a handle instead of a pointer and turns it back into an element in E() each
// time it is needed; 0 stands for no element. The command line object is told at once, and again
// before each line run.
void TCommandLineDlg::SetE(TElement* element)
{
    m_element = element ? ElementHandle(element) : 0;
    m_c->SetActiveElement(element);
}

TOilDebugForm* TCommandLineDlg::DebugForm() const { return m_debug.data(); }

QString TCommandLineDlg::StatusPanel(int index) const
{
    return index >= 0 && index < 4 ? m_panels[index]->text() : QString();
}

// Qt counts lines and columns from zero and the panel from one: a caret in the third line after
// four characters is shown as 3 : 5. Read only takes precedence over the insert and overwrite
// states.
void TCommandLineDlg::updateStatus()
{
    const QTextCursor c = m_edit->textCursor();
    m_panels[0]->setText(QStringLiteral("%1 : %2").arg(c.blockNumber() + 1).arg(c.positionInBlock() + 1));
    m_panels[1]->setText(m_edit->Modified() ? QStringLiteral("Modified") : QString());
    m_panels[2]->setText(m_edit->isReadOnly() ? QStringLiteral("Read only")
            : m_edit->overwriteMode()         ? QStringLiteral("Overwrite")
                                              : QStringLiteral("Insert"));
}

// Brings the enabled state of the commands in line with the editor. It is called from the editor's
// signals and from NewFile; each lookup is tested, so a missing caption just leaves that command
// alone.
void TCommandLineDlg::updateActions()
{
    if (QAction* save = Action(QStringLiteral("&Uložit"))) save->setEnabled(m_edit->Modified());
    const bool selection = m_edit->textCursor().hasSelection();
    if (QAction* a = Action(QStringLiteral("&Copy"))) a->setEnabled(selection);
    if (QAction* a = Action(QStringLiteral("Cu&t"))) a->setEnabled(selection);
    if (QAction* a = Action(QStringLiteral("&Undo"))) a->setEnabled(m_edit->document()->isUndoAvailable());
    if (QAction* a = Action(QStringLiteral("&Redo"))) a->setEnabled(m_edit->document()->isRedoAvailable());
}

// The indicator shows its colour through the Window role, which is painted because the constructor
// turned on autoFillBackground. Callers must pair a true call with a false one on each way out, or
// the button keeps the running text.
void TCommandLineDlg::setRunning(bool running)
{
    QPalette p = m_indicator->palette();
    p.setColor(QPalette::Window, running ? Qt::red : Qt::green);
    m_indicator->setPalette(p);
    m_runButton->setText(running ? QStringLiteral("OIL běží...") : kRun);
}

void TCommandLineDlg::output(const QString& line) { m_memo->append(line); }

void TCommandLineDlg::NewFile()
{
    m_edit->clear();
    m_edit->SetInfo(kNoname);
    // Comes after clear and SetInfo so that emptying the editor does not leave the new document
    // marked as changed.
    m_edit->SetModified(false);
    setWindowTitle(QStringLiteral("New OIL - Editor"));
    updateStatus();
    m_panels[1]->clear();
    m_panels[3]->clear();
    updateActions();
}

// With byOpen the title holds the whole path, as in "OIL: C:/x/a.oil"; without it just the file
// name, as in "a.oil - Editor". Opening through the dialog and saving use the first form,
// LoadNamedFile the second.
void TCommandLineDlg::setFileCaption(const QString& fileName, bool byOpen)
{
    setWindowTitle(byOpen ? QStringLiteral("OIL: ") + fileName
                          : QFileInfo(fileName).fileName() + QStringLiteral(" - Editor"));
}

void TCommandLineDlg::OpenFile()
{
    // The dialog starts in the folder last used for opening or saving, which also survives a
    // restart through the settings, and falls back to the program's folder.
    const QString start = m_openDir.isEmpty() ? ProgramDir() : m_openDir;
    const std::optional<QString> file
        = dx::ui::ui().chooseFile(QStringLiteral("Oteření scriptu Kavry"), start, QStringLiteral("*.oil"));
    if (!file) return;
    bool ok = false;
    const QStringList lines = ReadLines(*file, ok);
    if (!ok) {
        dx::ui::ui().message(
            QStringLiteral("Soubor ") + *file + QStringLiteral(" nelze číst"), dx::ui::MessageKind::Error);
        return;
    }
    // Folder, name and text change after the read has succeeded, so a cancelled or failed open
    // leaves the window as it was.
    m_openDir = QFileInfo(*file).absolutePath();
    m_openName = *file;
    m_edit->SetLines(lines);
    m_edit->SetInfo(*file);
    m_edit->SetModified(false);
    m_panels[1]->clear();
    setFileCaption(*file, true);
}

void TCommandLineDlg::SaveFile()
{
    const QString name = m_openName.isEmpty() ? m_edit->Info() : QFileInfo(m_openName).fileName();
    const std::optional<QString> chosen
        = ChooseSaveName(this, QStringLiteral("Uložení scriptu Kavry do souboru"),
            m_openDir.isEmpty() ? ProgramDir() : m_openDir, name);
    if (!chosen) return;
    QString file = *chosen;
    // A name typed without an extension gets .oil, so "test" becomes "test.oil" while "test.txt"
    // stays. This also applies to a name that comes from an installed chooser.
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".oil");
    // 8-bit text in the engine's code page, written whole or not at all.
    QFile out(file);
    // The lines are joined with CR LF and the last one is closed with it too: the lines a and b
    // become six bytes.
    const QByteArray bytes = dx::encoding::toCodePage(
        m_edit->Lines().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), "CP1250");
    // QFile buffers its writes, so a full disk may show up as late as the flush. It is checked
    // here, before the text is marked as saved; on failure the modified flag, the history and the
    // remembered name stay unchanged.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()
        || !out.flush()) {
        dx::ui::ui().message(
            QStringLiteral("Soubor ") + file + QStringLiteral(" nelze zapsat"), dx::ui::MessageKind::Error);
        return;
    }
    out.close();
    while (m_history.size() > 9) m_history.removeFirst();
    // The loop above leaves at most nine names, so the list holds ten at most after this, the
    // number readSettings reads back. With ten names kept, the oldest is dropped and the new one
    // goes to the end.
    m_history.append(file);
    m_edit->SetInfo(file);
    m_edit->SetModified(false);
    setFileCaption(file, true);
    m_openDir = QFileInfo(file).absolutePath();
    m_openName = file;
}

// Frees the program left by the last run or debug session. The debug form is closed even when
// there is no world; in that case its destroyed handler deletes the program, and there is no
// object model to search.
void TCommandLineDlg::freeProgram()
{
    closeDebugForm();
    TWorld* world = World();
    if (!world) return;
    if (TElement* old = world->ObjectModel()->FindElementName(QStringLiteral("PROGRAM")))
        world->ObjectModel()->FreeElement(old);
}

void TCommandLineDlg::closeDebugForm()
{
    // The debugger holds the program: it goes first.
    if (m_debug) delete m_debug.data();
}

// Runs the text in one of two ways, chosen by its first line. Errors from compiling and running
// are shown to the user and do not leave this method as long as they derive from the exception
// types caught here.
void TCommandLineDlg::RunScript()
{
    setRunning(true);
    // Lets the red indicator and the new button text be painted before the run, which blocks the
    // event loop of this thread.
    QCoreApplication::processEvents();
    m_memo->clear();
    const QStringList lines = m_edit->Lines();
    if (lines.isEmpty()) {
        setRunning(false);
        return;
    }
    // Looks for the word anywhere in the first line and in any case: "Program Test" is taken as a
    // block program, and so is a first line that merely mentions the word.
    if (lines.first().toUpper().contains(QLatin1String("PROGRAM"))) {
        output(QStringLiteral("Compiling..."));
        // The old program goes before the new one is compiled and added, so that the name PROGRAM
        // finds a single element when freeProgram looks it up later.
        freeProgram();
        TOilProgram* program = nullptr;
        try {
            program = CompileBlockProgram(lines);
        } catch (const TCompilerError& e) {
            output(QStringLiteral("    [Error]...") + e.Message() + u' ' + QString::number(e.Line()) + u' '
                + QString::number(e.Position()));
            freeProgram();
            setRunning(false);
            return;
        }
        program->SetName(QStringLiteral("PROGRAM"));
        // The object model holds the program after the run ends, until the next run, debug session
        // or closing of the window frees it by name. Without a world nobody holds it, so it is
        // deleted below as soon as it has run.
        if (TWorld* world = World()) world->ObjectModel()->AddElement(program);
        output(QStringLiteral("    [OK]..."));
        output(QStringLiteral("Running..."));
        try {
            program->DoIt();
            output(QStringLiteral("    [OK]...Done"));
        } catch (const std::exception&) {
            output(QStringLiteral("    [Error]...!"));
        }
        if (!World()) delete program;
    } else {
        m_c->SetLine(QString());
        m_c->SetLines(lines);
        m_c->SetResultLinesNoDuplicates(m_vycet->isChecked());
        // The element is looked up again from its handle for each run instead of relying on the
        // pointer given to SetE earlier.
        m_c->SetActiveElement(E());
        try {
            m_c->DoIt();
        } catch (const std::exception& e) {
            dx::ui::ui().message(ExceptionText(e), dx::ui::MessageKind::Error);
        }
        QStringList result = m_c->ResultLines();
        // The tick box turns the result into a sorted set: b, a, b is printed as a, b. Without it
        // the lines keep their order and their repeats.
        if (m_vycet->isChecked()) {
            result.removeDuplicates();
            result.sort();
        }
        for (const QString& line : result) output(line);
        m_edit->setFocus();
    }
    setRunning(false);
}

// Compiles the text with the debug flag and opens it in a debug window instead of running it. Line
// scripts are refused, since the debugger works on a compiled block program.
void TCommandLineDlg::DebugProgram()
{
    const QStringList lines = m_edit->Lines();
    m_memo->clear();
    if (lines.isEmpty() || !lines.first().toUpper().contains(QLatin1String("PROGRAM"))) {
        dx::ui::ui().message(QStringLiteral("Ladit lze jen program (PROGRAM na prvním řádku)."));
        return;
    }
    output(QStringLiteral("Compiling..."));
    // Also closes a debug window still open from an earlier session, so one editor has at most one
    // at a time.
    freeProgram();
    TOilProgram* program = nullptr;
    try {
        program = CompileBlockProgram(lines, true);
    } catch (const TCompilerError& e) {
        output(QStringLiteral("    [Error]...") + e.Message() + u' ' + QString::number(e.Line()) + u' '
            + QString::number(e.Position()));
        return;
    }
    // The debug form needs the debug variant of the program. A program of another type is deleted
    // here, before it has been named or handed to the object model.
    auto* debugged = dynamic_cast<TDBOilProgram*>(program);
    if (!debugged) {
        delete program;
        return;
    }
    program->SetName(QStringLiteral("PROGRAM"));
    TWorld* world = World();
    if (world) world->ObjectModel()->AddElement(program);
    output(QStringLiteral("    [OK]..."));
    m_debug = new TOilDebugForm(debugged, lines, this);
    m_debug->setWindowFlag(Qt::Window);
    // Closing the debug window destroys it. With a world the program stays in the object model
    // until freeProgram runs; without one the handler below deletes it, and as destroyed is
    // emitted from QObject's destructor, the form's own destructor has finished by then.
    m_debug->setAttribute(Qt::WA_DeleteOnClose);
    if (!world) {
        // Nobody else holds the program: it goes with its window.
        connect(m_debug.data(), &QObject::destroyed, this, [debugged] { delete debugged; });
    }
    m_debug->resize(600, 400);
    m_debug->show();
}

// Loads a file named by a drop or a link, without a dialog. Returns false with the editor
// unchanged when the type is unknown or the file cannot be opened; the first case is told to the
// user, the second is left to the caller.
bool TCommandLineDlg::LoadNamedFile(const QString& fileName)
{
    static const QStringList kinds = {QStringLiteral(".OIL"), QStringLiteral(".TXT"), QStringLiteral(".MSD"),
        QStringLiteral(".MSC"), QStringLiteral(".INI"), QStringLiteral(".XML")};
    // Just the last extension counts and case does not: "a.b.oil" gives .OIL. A name without an
    // extension gives a lone dot, which is not in the list and is refused.
    const QString suffix = u'.' + QFileInfo(fileName).suffix().toUpper();
    if (!kinds.contains(suffix)) {
        dx::ui::ui().message(QStringLiteral("Neznámý typ souboru!"));
        return false;
    }
    bool ok = false;
    const QStringList lines = ReadLines(fileName, ok);
    if (!ok) return false;  // the editor keeps its text
    m_edit->SetLines(lines);
    m_edit->SetInfo(fileName);
    m_openName = fileName;
    m_openDir = QFileInfo(fileName).absolutePath();
    m_edit->SetModified(false);
    m_panels[1]->clear();
    setFileCaption(fileName, false);
    return true;
}

// Treats the selected text as a file name. An absolute path is used as it stands and a relative
// one is resolved against the root folder. The file opens in a new editor window, so the text here
// is not replaced.
void TCommandLineDlg::OpenLink()
{
    const QString text = m_edit->textCursor().selectedText().trimmed();
    if (text.isEmpty()) return;
    const QString name
        = QFileInfo(text).isAbsolute() ? text : QDir(ExpandRootPath(QString())).absoluteFilePath(text);
    if (!QFileInfo::exists(name)) {
        dx::ui::ui().message(QStringLiteral("Soubor ") + name + QStringLiteral(" neexistuje"));
        return;
    }
    TCommandLineDlg* other = OpenScriptEditor(World());
    other->LoadNamedFile(name);
}

// Lists the properties of the class named by the selection or, without one, by the word at the
// caret. An empty name is not looked up and ends in the same message as an unknown class.
void TCommandLineDlg::ClassBrowser()
{
    m_memo->clear();
    const QString name = m_edit->textCursor().hasSelection() ? m_edit->textCursor().selectedText().trimmed()
                                                             : m_edit->WordAtCaret();
    TElementClass cls = name.isEmpty() ? nullptr : GetKavraClass(name);
    if (!cls) {
        dx::ui::ui().message(QStringLiteral("Třída ") + name + QStringLiteral(" neexistuje"));
        return;
    }
    output(QStringLiteral("   Class ... ") + cls->name);
    for (int i = 0; i < cls->PropCount(); ++i) {
        const TPropInfo* p = cls->PropAt(i);
        output(p->name + QStringLiteral(" : ") + TypeKindName(p->kind));
    }
}

void TCommandLineDlg::readSettings()
{
    try {
        dx::ini::TIniFile ini(ProgramIniFileName());
        const int left = ini.ReadInteger(QStringLiteral("OILForm"), QStringLiteral("Left"), 0);
        const int top = ini.ReadInteger(QStringLiteral("OILFForm"), QStringLiteral("Top"), 0);
        const int height = ini.ReadInteger(QStringLiteral("OILFForm"), QStringLiteral("Height"), 200);
        const int width = ini.ReadInteger(QStringLiteral("OILFForm"), QStringLiteral("Width"), 200);
        // Never narrower than the tool bar and the row of the run button
        // need, whatever width was kept: a narrower window hides the tool
        // bar's last commands behind its extension arrow.
        setGeometry(left, top, qMax(width, qMax(200, sizeHint().width())), qMax(height, 200));
        m_openDir = ini.ReadString(QStringLiteral("OILFForm"), QStringLiteral("OpenDir"), QString());
        m_history.clear();
        // The history was written under the keys 0 to 9 without gaps, so the first empty entry
        // marks its end.
        for (int i = 0; i < 10; ++i) {
            const QString name = ini.ReadString(QStringLiteral("OILFForm"), QString::number(i), QString());
            if (name.isEmpty()) break;
            m_history.append(name);
        }
    } catch (const std::exception&) {
        // An unreadable settings file leaves the defaults.
    }
}

void TCommandLineDlg::writeSettings()
{
    try {
        dx::ini::TIniFile ini(ProgramIniFileName());
        // The section is emptied first so that numbered history entries from a longer list do not
        // survive behind a shorter one.
        ini.EraseSection(QStringLiteral("OILFForm"));
        ini.WriteInteger(QStringLiteral("OILFForm"), QStringLiteral("Top"), y());
        ini.WriteInteger(QStringLiteral("OILFForm"), QStringLiteral("Height"), height());
        ini.WriteInteger(QStringLiteral("OILFForm"), QStringLiteral("Width"), width());
        ini.WriteString(QStringLiteral("OILFForm"), QStringLiteral("OpenDir"), m_openDir);
        for (int i = 0; i < m_history.size(); ++i)
            ini.WriteString(QStringLiteral("OILFForm"), QString::number(i), m_history[i]);
        ini.WriteInteger(QStringLiteral("OILForm"), QStringLiteral("Left"), x());
        ini.UpdateFile();
    } catch (const std::exception& e) {
        dx::ui::ui().message(ExceptionText(e), dx::ui::MessageKind::Error);
    }
}

// Asks about unsaved text, then frees the program and stores the settings. Saving comes before
// writeSettings because SaveFile changes the history and the last folder, which are written there.
void TCommandLineDlg::closeEvent(QCloseEvent* event)
{
    // A further close event, such as one arriving while the question is still open, is accepted at
    // once, so the question and the settings are not gone through twice.
    if (m_closing) {
        event->accept();
        return;
    }
    m_closing = true;
    if (m_edit->Modified()
        && dx::ui::ui().askYesNo(
            QStringLiteral("Text scriptu byl modifikován ... chcete jej uložit do souboru ?"), windowTitle()))
        SaveFile();
    freeProgram();
    writeSettings();
    event->accept();
}

void TCommandLineDlg::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TCommandLineDlg::dropEvent(QDropEvent* event)
{
    // Just the first of several dropped files is loaded. A URL that is not a local file gives an
    // empty name, which LoadNamedFile refuses as an unknown type.
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty()) return;
    LoadNamedFile(urls.first().toLocalFile());
    event->acceptProposedAction();
}

// The window owns itself and is deleted when closed. A caller may use the returned pointer right
// away, as OpenLink does, but must not keep it beyond the life of the window.
TCommandLineDlg* OpenScriptEditor(TElement* element)
{
    auto* dlg = new TCommandLineDlg(element);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->show();
    return dlg;
}

namespace {
// Lets the main tool open script windows through its own interface, without depending on this
// window class. The returned pointer is dropped because the window deletes itself.
class TScriptEditorWindows : public TMainToolWindows {
public:
    void OpenScriptWindow(TElement* element) override { OpenScriptEditor(element); }
};
}  // namespace

void InstallScriptEditorWindow()
{
    // Static because its address is handed over and must remain valid after this function returns.
    static TScriptEditorWindows windows;
    SetMainToolWindows(&windows);
}

// ---- searching ----

TSyntaxFindDialog* TCommandLineDlg::FindDialog()
{
    // Created on first use and then kept as a child of the window, so the dialog's settings carry
    // over from one search to the next.
    if (!m_findDialog) m_findDialog = new TSyntaxFindDialog(this);
    return m_findDialog;
}

// Prepares the dialog from the editor: a selection becomes both the search text and the scope,
// otherwise the word at the caret is offered. The accepted options and texts are stored before
// searching so that SearchAgain can repeat them.
void TCommandLineDlg::Search()
{
    TSyntaxFindDialog* dialog = FindDialog();
    dialog->SetSearchOnly(true);
    const QTextCursor cursor = m_edit->textCursor();
    if (cursor.hasSelection()) {
        dialog->SetSearchText(cursor.selectedText());
        dialog->SetSelectedScope(true);
    } else {
        dialog->SetSelectedScope(false);
        if (const QString word = m_edit->WordAtCaret(); !word.isEmpty()) dialog->SetSearchText(word);
    }
    if (dialog->exec() != QDialog::Accepted) return;
    m_lastSearchOptions = dialog->Options();
    m_lastSearch = dialog->SearchText();
    m_lastInsert = dialog->ReplaceText();
    searchText(m_lastSearch, m_lastInsert, m_lastSearchOptions);
}

void TCommandLineDlg::SearchAgain()
{
    if (m_lastSearch.isEmpty()) {
        Search();
        return;
    }
    TSearchOptions options = m_lastSearchOptions;
    // The previous hit is now the selection, so keeping selectedOnly would confine the search to
    // that hit, and entireScope would start again from the edge and find the first match once
    // more.
    options.entireScope = false;
    options.selectedOnly = false;
    searchText(m_lastSearch, m_lastInsert, options);
}

// Finds the next match and, when asked, replaces one or more matches in turn. The search runs on a
// plain copy of the text, and each replacement is made both in the document and in the copy so
// that positions in one remain valid in the other.
void TCommandLineDlg::searchText(const QString& what, const QString& insert, TSearchOptions options)
{
    // A regular expression that does not compile is told, not taken for
    // one that matches nothing.
    if (const QString error = PatternError(what, options); !error.isEmpty()) {
        dx::ui::ui().message(
            QStringLiteral("Invalid regular expression '") + what + QStringLiteral("': ") + error);
        return;
    }
    QTextCursor cursor = m_edit->textCursor();
    QString text = m_edit->document()->toPlainText();
    int scopeBegin = 0, scopeEnd = int(text.size());
    if (options.selectedOnly && cursor.hasSelection()) {
        scopeBegin = cursor.selectionStart();
        scopeEnd = cursor.selectionEnd();
    }
    // Starts beyond the current selection in the search direction, so that a hit selected by the
    // previous search is not found again.
    int from = options.backwards ? cursor.selectionStart() : cursor.selectionEnd();
    const auto select = [this](const TSearchMatch& m, bool backwards) {
        QTextCursor c = m_edit->textCursor();
        // The caret where the next search in that direction goes on from.
        c.setPosition(backwards ? m.start + m.length : m.start);
        c.setPosition(backwards ? m.start : m.start + m.length, QTextCursor::KeepAnchor);
        m_edit->setTextCursor(c);
    };
    const QString question = QStringLiteral("Replace this occurence of '") + what + QStringLiteral("'?");
    bool replaceRest = !options.prompt;
    int found = 0;
    QTextCursor edit(m_edit->document());
    bool editing = false;
    for (;;) {
        const TSearchMatch m = FindText(text, what, options, from, scopeBegin, scopeEnd);
        if (!m.found()) break;
        ++found;
        // Only the first search starts at the scope's edge.
        options.entireScope = false;
        select(m, options.backwards);
        if (!options.replace) break;
        bool doReplace = true;
        if (!replaceRest) {
            // Yes to all replaces this match and stops the questions for the rest of the call. No
            // skips the match. Other answers end the search but keep the replacements already
            // made, and the edit block must be closed on that way out as well.
            switch (dx::ui::ui().askFourButton(question, true)) {
            case dx::ui::Answer::Yes:
                break;
            case dx::ui::Answer::YesToAll:
                replaceRest = true;
                break;
            case dx::ui::Answer::No:
                doReplace = false;
                break;
            default:
                if (editing) edit.endEditBlock();
                return;
            }
        }
        if (doReplace) {
            if (!editing) {
                // Opened at the first actual replacement, so that all replacements of one call are
                // undone in a single step and a plain search leaves no mark in the undo list.
                edit.beginEditBlock();
                editing = true;
            }
            edit.setPosition(m.start);
            edit.setPosition(m.start + m.length, QTextCursor::KeepAnchor);
            edit.insertText(insert);
            text.replace(m.start, m.length, insert);
            // The scope's end moves with the text: with an end of 20, replacing three characters
            // by five puts it at 22. Otherwise matches near the end would be missed or text behind
            // the scope included.
            scopeEnd += int(insert.size()) - m.length;
            QTextCursor c = m_edit->textCursor();
            c.setPosition(options.backwards ? m.start : m.start + int(insert.size()));
            m_edit->setTextCursor(c);
            // Going forward the search continues after the inserted text, so a replacement that
            // contains the search text is not matched again: with a replaced by aa at position 4,
            // it goes on from 6.
            from = options.backwards ? m.start : m.start + int(insert.size());
        } else {
            from = options.backwards ? m.start : m.start + m.length;
        }
        if (!options.replaceAll) break;
    }
    if (editing) edit.endEditBlock();
    // Shown when this call found nothing at all; running out of matches after one or more hits
    // ends quietly.
    if (!found)
        dx::ui::ui().message(QStringLiteral("No further occurence of '") + what + QStringLiteral("' found."));
}
