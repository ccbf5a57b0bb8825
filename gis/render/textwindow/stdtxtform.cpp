/*
 * Runs the protocol window: a text editor that receives lines one by one, loads and saves them as
 * plain or rich text, searches them and converts selected Czech text. Lines added by callers and
 * lines from a file both go through AddLine, which records the last colour for SetLastLine to
 * reuse. Edits set Modified through the editor's change signal, except while m_loading is on, and
 * Modified decides whether Open and closing ask to save. The code page tools work on the text as
 * CP1250 bytes, and only the translating one writes back.
 */
#include "gis/render/textwindow/stdtxtform.h"

#include "gis/render/interpret.h"
#include "gis/render/textwindow/rtf.h"
#include "gis/render/universal.h"
#include "platform/encoding/codepage.h"
#include "platform/encoding/czechletters.h"
#include "platform/ui/userinteraction.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kSaveTitle = QStringLiteral("Uložení protokolu do souboru");
const QString kTxtFilter = QStringLiteral("textový soubor (*.TXT) (*.txt)");
const QString kRtfFilter = QStringLiteral("RTF soubor (RTF) (*.rtf)");

QString DefaultChooser(QWidget* parent, bool save, const QString& folder)
{
    QFileDialog dialog(parent);
    dialog.setDirectory(folder);
    if (save) {
        dialog.setWindowTitle(kSaveTitle);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters({kTxtFilter, kRtfFilter});
        dialog.setDefaultSuffix(QStringLiteral("TXT"));
        // The file type chosen decides the extension added to a bare name.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
            dialog.setDefaultSuffix(filter == kRtfFilter ? QStringLiteral("RTF") : QStringLiteral("TXT"));
        });
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters({QStringLiteral("Text, RTF (*.txt *.rtf)")});
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

QTextCharFormat ColorFormat(qint32 color)
{
    QTextCharFormat f;
    f.setForeground(ColorToQColor(color));
    return f;
}

// Gives one colour for a whole line: that of its last character, or for an empty line the block's
// own format, which AddLine sets. Block length includes the separator, so 1 means empty. Without a
// foreground brush the answer is 0.
qint32 BlockColor(const QTextBlock& block)
{
    QTextCursor c(block);
    c.movePosition(QTextCursor::EndOfBlock);
    const QBrush b = block.length() > 1 ? c.charFormat().foreground() : block.charFormat().foreground();
    return b.style() == Qt::NoBrush ? 0 : QColorToColor(b.color());
}

}  // namespace

void InstallTextWindows()
{
    // The factory hands out a plain pointer, yet the window deletes itself once closed, so the
    // pointer must not be used after that.
    SetTextWindowFactory([](TMemoFormDevice*) -> TTextWindow* {
        auto* form = new TStdtxtForm();
        form->show();
        return form;
    });
}

TStdtxtForm::TStdtxtForm()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Protokol"));
    resize(600, 400);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto action = [this](const char* name, const QString& caption, const QString& hint) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        a->setStatusTip(hint);
        m_actions.append(a);
        return a;
    };
    QAction* open = action("Open", QStringLiteral("Otevřít"), QStringLiteral("Otevření souboru"));
    QAction* save = action("Save", QStringLiteral("Uložit"), QStringLiteral("Uložení do souboru"));
    QAction* find = action("FindText", QStringLiteral("Najít text"), QStringLiteral("Vyhledání textu"));
    QAction* font = action("SetFont", QStringLiteral("Změna písma"), QStringLiteral("Nastavení písma"));
    QAction* abort = action("Abort", QStringLiteral("Přerušit"), QStringLiteral("Přerušení výpisu"));
    QAction* close = action("CloseForm", QStringLiteral("Zavřít"), QStringLiteral("Zavření formuláře"));
    connect(open, &QAction::triggered, this, [this] { Open(); });
    connect(save, &QAction::triggered, this, [this] { Save(); });
    connect(find, &QAction::triggered, this, [this] {
        if (const auto text = dx::ui::ui().inputText(QStringLiteral("Najít text"), QStringLiteral("Text:")))
            FindText(*text);
    });
    connect(font, &QAction::triggered, this, [this] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, m_edit->font(), this);
        if (ok) m_edit->setFont(f);
    });
    connect(abort, &QAction::triggered, this, [this] { Abort(); });
    // The local action named close hides the method, hence this->.
    connect(close, &QAction::triggered, this, [this] { this->close(); });

    auto* tools = new QToolBar(this);
    tools->addAction(open);
    tools->addAction(save);
    tools->addAction(find);
    tools->addAction(font);
    tools->addAction(abort);
    if (QWidget* b = tools->widgetForAction(abort)) b->setToolTip(QStringLiteral("Přerušit výpis"));
    tools->addAction(close);
    auto* tools2 = new QToolBar(this);
    m_wrap = new QCheckBox(QStringLiteral("Zalamovat řádky"), tools2);
    tools2->addWidget(m_wrap);
    m_cpEdit = new QLineEdit(tools2);
    m_cpEdit->setObjectName(QStringLiteral("ed_cp"));
    m_cpButton = new QPushButton(QStringLiteral("CP"), tools2);
    m_cpSelection = new QCheckBox(QStringLiteral("výběr"), tools2);
    m_translate = new QPushButton(QStringLiteral("česky"), tools2);
    // A toolbar shows and hides its widgets through the actions addWidget returns, so these are
    // kept. The toggle button is left out of the list and stays reachable.
    m_cpActions = {tools2->addWidget(m_cpEdit), tools2->addWidget(m_cpButton),
        tools2->addWidget(m_cpSelection), tools2->addWidget(m_translate)};
    m_cpToggle = new QToolButton(tools2);
    m_cpToggle->setText(QStringLiteral("CP"));
    tools2->addWidget(m_cpToggle);
    auto* bars = new QHBoxLayout();
    bars->addWidget(tools);
    bars->addWidget(tools2, 1);
    layout->addLayout(bars);

    m_edit = new QTextEdit(this);
    m_edit->setLineWrapMode(QTextEdit::NoWrap);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(m_edit, 1);
    m_status = new QStatusBar(this);
    layout->addWidget(m_status);

    connect(m_edit, &QTextEdit::textChanged, this, [this] {
        if (!m_loading) Modified = true;
    });
    connect(m_wrap, &QCheckBox::toggled, this, [this](bool on) {
        m_edit->setLineWrapMode(on ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
        Modified = true;
    });
    connect(m_edit, &QTextEdit::cursorPositionChanged, this, [this] { m_status->showMessage(StatusText()); });
    connect(m_edit, &QTextEdit::selectionChanged, this, [this] { m_status->showMessage(StatusText()); });
    connect(m_cpToggle, &QToolButton::clicked, this,
        [this] { SetCodePageToolsVisible(!m_cpActions.first()->isVisible()); });
    connect(m_cpButton, &QPushButton::clicked, this, [this] { DetectSelectionCodePage(); });
    connect(m_translate, &QPushButton::clicked, this, [this] { TranslateSelection(); });
    SetCodePageToolsVisible(false);
    // Open and Save ask for paths only through this member, so replacing it bypasses the dialog.
    m_chooser = [this](bool save, const QString& folder) { return DefaultChooser(this, save, folder); };
}

TStdtxtForm::~TStdtxtForm()
{
    // A window freed without closing lets go of its device, which stays.
    DetachDevice();
}

QAction* TStdtxtForm::Action(const QString& name) const
{
    for (QAction* a : m_actions)
        if (a->objectName() == name) return a;
    return nullptr;
}

void TStdtxtForm::SetCodePageToolsVisible(bool on)
{
    for (QAction* a : m_cpActions) a->setVisible(on);
}

// ---------------------------------------------------------------- the lines

int TStdtxtForm::LineCount() const
{
    const QTextDocument* doc = m_edit->document();
    // An empty document still has one block, which counts as no line.
    return doc->isEmpty() && doc->blockCount() == 1 ? 0 : doc->blockCount();
}

// Replaces the text of the last line and keeps its colour; with no lines it adds one instead.
void TStdtxtForm::SetLastLine(const QString& text)
{
    if (LineCount() == 0) {
        AddLine(text, TextColor);
        return;
    }
    QTextCursor c(m_edit->document()->lastBlock());
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.insertText(text, ColorFormat(m_lastColor));
}

void TStdtxtForm::AddLine(const QString& text, qint32 color)
{
    QTextCursor c(m_edit->document());
    c.movePosition(QTextCursor::End);
    // The first line goes into the block the empty document already has; a new block here would
    // leave an empty line above it.
    if (LineCount() > 0) c.insertBlock(QTextBlockFormat(), ColorFormat(color));
    // An empty line has no characters to carry the colour, so the block keeps it for BlockColor.
    c.setBlockCharFormat(ColorFormat(color));
    c.insertText(text, ColorFormat(color));
    m_lastColor = color;
}

// Removes the last line and returns it; with no lines the result is an empty string, the same as
// for an empty line.
QString TStdtxtForm::TakeLastLine()
{
    if (LineCount() == 0) return {};
    QTextDocument* doc = m_edit->document();
    const QTextBlock last = doc->lastBlock();
    const QString text = last.text();
    QTextCursor c(doc);
    if (doc->blockCount() > 1) {
        // Starts at the separator of the line before, so the break goes together with the text:
        // with the lines "ab" and "cd" the range is 2 to 5. Otherwise an empty line would remain.
        c.setPosition(last.previous().position() + last.previous().length() - 1);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        // SetLastLine must now use the colour of the line that became last.
        m_lastColor = BlockColor(doc->lastBlock());
    } else {
        m_edit->clear();
        m_lastColor = TextColor;
    }
    return text;
}

void TStdtxtForm::ClearLines()
{
    m_edit->clear();
    m_lastColor = TextColor;
}

void TStdtxtForm::ScrollToEnd()
{
    m_edit->moveCursor(QTextCursor::End);
    m_edit->ensureCursorVisible();
}

void TStdtxtForm::SetStayOnTop(bool on)
{
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == on) return;
    // Changing a window flag hides the window in Qt, so visibility is read first and restored
    // after; the early return avoids this when nothing changes.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown) show();
}

// ---------------------------------------------------------------- closing

bool TStdtxtForm::AskToSave()
{
    if (!Modified) return true;
    if (dx::ui::ui().askYesNo(QStringLiteral("Obsah souboru byl změněn ... uložit?"))) Save();
    return true;
}

void TStdtxtForm::closeEvent(QCloseEvent* event)
{
    SetStayOnTop(false);
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    if (!CanClose()) {
        event->ignore();
        return;
    }
    // The text must be offered for saving before FinishClose; accepting the event then lets Qt
    // delete the window.
    AskToSave();
    FinishClose();
    event->accept();
}

// ---------------------------------------------------------------- files

bool TStdtxtForm::Open()
{
    // Asked before a path is chosen, because loading clears the text.
    AskToSave();
    const QString path = m_chooser ? m_chooser(false, m_folder) : QString();
    if (path.isEmpty()) return false;
    return LoadFromFile(path);
}

bool TStdtxtForm::Save()
{
    const QString path = m_chooser ? m_chooser(true, m_folder) : QString();
    if (path.isEmpty()) return false;
    return SaveToFile(path);
}

bool TStdtxtForm::SaveToFile(const QString& path)
{
    QByteArray bytes;
    // Only the suffix decides: txt in either case gives plain text, everything else rich text.
    if (QFileInfo(path).suffix().toUpper() == QLatin1String("TXT")) {
        bytes = dx::encoding::toCodePage(
            m_edit->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")), "CP1250");
    } else {
        std::vector<TRtfLine> lines;
        for (QTextBlock b = m_edit->document()->begin(); b.isValid(); b = b.next())
            lines.push_back({b.text(), BlockColor(b)});
        bytes = WriteProtocolRtf(lines);
    }
    QFile f(path);
    // A short write counts as a failure like a failed open; Modified then stays as it was, so
    // unsaved text is still asked about.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        dx::ui::ui().message(QStringLiteral("Soubor %1 nelze uložit: %2").arg(path, f.errorString()),
            dx::ui::MessageKind::Error);
        return false;
    }
    f.close();
    m_folder = QFileInfo(path).absolutePath();
    Modified = false;
    return true;
}

bool TStdtxtForm::LoadFromFile(const QString& path)
{
    QFile f(path);
    // The file is opened before the editor is cleared, so a failure keeps the text on screen.
    if (!f.open(QIODevice::ReadOnly)) {
        dx::ui::ui().message(QStringLiteral("Soubor %1 nelze otevřít: %2").arg(path, f.errorString()),
            dx::ui::MessageKind::Error);
        return false;
    }
    const QByteArray bytes = f.readAll();
    m_loading = true;
    m_edit->clear();
    // Here the content decides, not the suffix.
    if (bytes.startsWith("{\\rtf")) {
        for (const TRtfLine& l : ReadProtocolRtf(bytes)) AddLine(l.text, l.color);
    } else {
        QString text = dx::encoding::fromCodePage(bytes, "CP1250");
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // The final line end closes a line and opens none: "a\r\nb\r\n" gives two lines, not
        // three.
        if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
        for (const QString& line : text.split(QLatin1Char('\n'))) AddLine(line, TextColor);
    }
    m_loading = false;
    m_folder = QFileInfo(path).absolutePath();
    Modified = false;
    return true;
}

// ---------------------------------------------------------------- finding, status

bool TStdtxtForm::FindText(const QString& text)
{
    QTextDocument* doc = m_edit->document();
    QTextCursor from = m_edit->textCursor();
    // One past the start of the selection, so repeating the search moves on from the match: with
    // one at 5 the next begins at 6. The search does not wrap round to the beginning.
    const int start = std::min(from.selectionStart() + 1, doc->characterCount() - 1);
    QTextCursor found = doc->find(text, std::max(0, start));
    if (found.isNull() || text.isEmpty()) {
        dx::ui::ui().message(QStringLiteral("Text ") + text + QStringLiteral(" Nenalezen !"));
        return false;
    }
    m_edit->setTextCursor(found);
    m_edit->ensureCursorVisible();
    m_edit->setFocus();
    return true;
}

// Gives line/column - position/length, counted from 0. With the lines "ab" and "cd" and the cursor
// before d it reads "1/1 - 4/5"; characterCount includes the final separator, hence the 1 taken
// off.
QString TStdtxtForm::StatusText() const
{
    const QTextCursor c = m_edit->textCursor();
    const int start = c.selectionStart();
    const QTextBlock block = m_edit->document()->findBlock(start);
    const int length = m_edit->document()->characterCount() - 1;
    return QStringLiteral("%1/%2 - %3/%4")
        .arg(block.blockNumber())
        .arg(start - block.position())
        .arg(start)
        .arg(length);
}

// ---------------------------------------------------------------- stopping

void TStdtxtForm::Abort()
{
    TMemoFormDevice* device = Device();
    if (!device) return;
    // Sets the break flag on the universal interpreter and on the plain one when the device's
    // owners have them; the notice is added only for the second. A std::exception from either
    // lookup ends the request quietly.
    try {
        if (auto* u
            = dynamic_cast<TInterpret*>(device->FindClassInOwners(&TUniversalInterpret::StaticClass())))
            u->SetBreakWork(true);
        if (auto* r = dynamic_cast<TInterpret*>(device->FindClassInOwners(&TInterpret::StaticClass()))) {
            r->SetBreakWork(true);
            AddLine(QStringLiteral("***** Přerušeno uživatelem !!!!!! *****"), TextColor);
            AddLine(QStringLiteral("  "), TextColor);
        }
    } catch (const std::exception&) {
    }
}

// ---------------------------------------------------------------- code pages

QByteArray TStdtxtForm::SelectionBytes(bool& selection) const
{
    const QTextCursor c = m_edit->textCursor();
    // Tells the caller which text was used: the selection only when the box is ticked and
    // something is selected, otherwise the whole text.
    selection = m_cpSelection->isChecked() && c.hasSelection();
    const QString text = selection ? c.selectedText() : m_edit->toPlainText();
    return dx::encoding::toCodePage(text, "CP1250");
}

void TStdtxtForm::DetectSelectionCodePage()
{
    bool selection = false;
    m_cpEdit->setText(dx::encoding::CodePageCaption(dx::encoding::DetectCodePage(SelectionBytes(selection))));
}

// Repairs CP852 text that was read as CP1250: characters go back to their bytes, the bytes are
// converted and the changed ones decoded again. For example a CP852 ř is byte 0xFD, shown as ý; it
// becomes 0xF8, which is ř in CP1250.
void TStdtxtForm::TranslateSelection()
{
    QTextCursor c = m_edit->textCursor();
    if (!c.hasSelection()) return;
    const QString text = c.selectedText();
    // Characters of code page 1250 as its bytes; the others stay as they are.
    const auto* table = dx::encoding::singleByteTable("CP1250");
    if (!table) return;
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        // Exactly one byte per character, 0x7F for those outside the page, keeps indexes in text
        // and bytes equal.
        bytes.append(u < 0x80 ? char(u) : table->fromUnicode.value(u, char(0x7F)));
    }
    const int page = dx::encoding::DetectCodePage(bytes);
    // Text found to be on another page is left alone; a mixed answer goes on only if IsCP852Text
    // accepts it.
    if (page != dx::encoding::kCodePageCP852
        && !(page == dx::encoding::kCodePageSeveral && dx::encoding::IsCP852Text(bytes)))
        return;
    const QByteArray converted = dx::encoding::CP852ToWin(bytes);
    QString out = text;
    // The same index fits all three because the conversion keeps the length. Unchanged bytes leave
    // the original character in place.
    for (qsizetype i = 0; i < out.size(); ++i)
        if (converted[i] != bytes[i])
            out[i] = QChar(table->toUnicode[static_cast<unsigned char>(converted[i])]);
    c.insertText(out);
}
