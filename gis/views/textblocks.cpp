/*
 * Holds the lines of text blocks, which can be read from a file, sorted or edited in a dialog.
 * TextFileLinesFromBytes splits the bytes of a file or of a dialog answer; TTextBlock owns a
 * TTextBlockLines, made on demand, and passes its sort flag on to it. The DoIt methods copy texts
 * out, hand them to TextDialogWindows and write them back only when it returns true. Those windows
 * are the installed ones or, with none installed, a service that asks through the UI.
 */
#include "gis/views/textblocks.h"

#include "core/model/registry.h"
#include "platform/encoding/codepage.h"
#include "platform/paths/paths.h"
#include "platform/ui/userinteraction.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace {
const char* const kUnit = "E_txtblk";

// Text files of blocks are short: a larger one is no text block's.
constexpr qint64 kMaxTextFileBytes = 16 * 1024 * 1024;

int CompareLines(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive); }

// An item that is no TTypeElement counts as empty text and so sorts before the lines that have
// some.
QString ItemText(TElement* item)
{
    auto* value = dynamic_cast<TTypeElement*>(item);
    return value ? value->GetAsString() : QString();
}

// Without windows: each variable text asked for in turn, the lines of a
// block as one text; any cancel is "Storno".
class TServiceTextDialogs : public TTextDialogWindows {
public:
    bool EditVariableTexts(const QStringList& names, QStringList& texts) override
    {
        // Answers are gathered apart, so a cancel halfway leaves the caller's texts as they were.
        QStringList answers;
        for (int i = 0; i < names.size(); ++i) {
            const std::optional<QString> answer
                = dx::ui::ui().inputText(QStringLiteral("Nastavení proměnných textů"), names[i],
                    i < texts.size() ? texts[i] : QString());
            if (!answer) return false;
            answers << *answer;
        }
        texts = answers;
        return true;
    }
    bool EditTextBlockLines(const QString& caption, QStringList& lines) override
    {
        const std::optional<QString> answer
            = dx::ui::ui().inputText(caption, QString(), lines.join(QLatin1Char('\n')));
        if (!answer) return false;
        // The UTF-8 mark is put in front because the reader would otherwise take the answer's
        // bytes for CP1250.
        lines = TextFileLinesFromBytes(answer->toUtf8().prepend("\xEF\xBB\xBF"));
        return true;
    }
};

TTextDialogWindows* g_windows = nullptr;
}  // namespace

QStringList TextFileLinesFromBytes(const QByteArray& bytes)
{
    QString text;
    // A byte order mark chooses the decoding and is cut off before it. Bytes without a mark are
    // read as CP1250, even if they were written as UTF-8.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringConverter::Utf16LE);
        text = d.decode(bytes.mid(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringConverter::Utf16BE);
        text = d.decode(bytes.mid(2));
    } else {
        text = dx::encoding::fromCodePage(bytes, "CP1250");
    }
    // Splitting an empty text would give one empty line, where no lines are wanted.
    if (text.isEmpty()) return {};
    // Pairs must be replaced before single returns, or "\r\n" would become two breaks and add an
    // empty line. "a\r\nb\r\n" splits into "a", "b" and an empty end, which is dropped; just one
    // is dropped, so "a\n\n" keeps "a" and an empty line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // The break after the last line ends it and starts none.
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Returns the windows installed before, so that a caller can put them back. Ownership is not
// taken: the object must live until it is replaced, and null brings the service back.
TTextDialogWindows* InstallTextDialogWindows(TTextDialogWindows* windows)
{
    TTextDialogWindows* previous = g_windows;
    g_windows = windows;
    return previous;
}

TTextDialogWindows& TextDialogWindows()
{
    static TServiceTextDialogs service;
    return g_windows ? *g_windows : service;
}

// ---------------------------------------------------------------- TTextBlockLines

KAVRA_IMPLEMENT(TTextBlockLines, kUnit)

void TTextBlockLines::DescribeClass(TClassBuilder<TTextBlockLines>& b)
{
    b.prop("Sorted", &TTextBlockLines::Sorted, &TTextBlockLines::SetSorted).never();
}

// Turning sorting off leaves the present order. The flag is set even for a list too short to sort,
// since AddElement relies on it later. The sort is stable, so "b" and "B" keep their order.
void TTextBlockLines::SetSorted(bool on)
{
    m_sorted = on;
    if (!on || Count() < 2) return;
    std::vector<TElement*> items;
    for (int i = 0; i < Count(); ++i) items.push_back(Get(i));
    std::stable_sort(items.begin(), items.end(),
        [](TElement* a, TElement* b) { return CompareLines(ItemText(a), ItemText(b)) < 0; });
    for (int i = 0; i < int(items.size()); ++i) Put(i, items[size_t(i)]);
}

// In a sorted list the place is sought from the end, which needs the items to be in order already.
// Adding "B" to "a", "C" passes "C" and inserts at 1; an equal line goes after those present.
void TTextBlockLines::AddElement(TElement* element)
{
    if (!m_sorted || !element) {
        TStringListElement::AddElement(element);
        return;
    }
    const QString text = ItemText(element);
    int at = Count();
    while (at > 0 && CompareLines(ItemText(Get(at - 1)), text) > 0) --at;
    if (at == Count())
        TStringListElement::AddElement(element);
    else
        InsertElement(at, element);
}

QStringList TTextBlockLines::Texts()
{
    QStringList texts;
    for (int i = 0; i < Count(); ++i) texts << ItemText(Get(i));
    return texts;
}

// ---------------------------------------------------------------- TTextBlock

KAVRA_IMPLEMENT(TTextBlock, kUnit)

void TTextBlock::DescribeClass(TClassBuilder<TTextBlock>& b)
{
    b.prop(
        "LineHeight", [](TTextBlock* t) { return t->LineHeight; },
        [](TTextBlock* t, double v) { t->LineHeight = v; });
    b.prop(
        "TextHeight", [](TTextBlock* t) { return t->TextHeight; },
        [](TTextBlock* t, double v) { t->TextHeight = v; });
    b.prop("FileName", &TTextBlock::FileName, &TTextBlock::SetFileName);
    b.prop(
         "Lines", [](TTextBlock* t) -> TStringListElement* { return t->Lines(); }, &TTextBlock::SetLines)
        .never();
    b.writeOnly("LinesPlus", &TTextBlock::SetLinesPlus).never();
    b.readOnly("LinesCount", &TTextBlock::LinesCount).never();
    b.prop(
        "Delimiter", [](TTextBlock* t) { return t->Delimiter; },
        [](TTextBlock* t, const QString& v) { t->Delimiter = v; });
    b.prop("Sorted", &TTextBlock::Sorted, &TTextBlock::SetSorted).never();
}

TTextBlock::~TTextBlock() { delete m_lines; }

// The name is kept whatever becomes of the file. A check that fails below returns early and leaves
// the present lines alone.
void TTextBlock::SetFileName(const QString& name)
{
    m_fileName = name;
    const QString path = dx::paths::resolve(name);
    if (path.isEmpty() || dx::paths::isLink(path)) return;
    const QFileInfo info(path);
    // The size is checked before reading, so that a huge file is not drawn into memory.
    if (!info.isFile() || info.size() > kMaxTextFileBytes) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = file.readAll();
    // After a read error the bytes may be only part of the file and must not replace the lines.
    if (file.error() != QFileDevice::NoError) return;
    SetLineTexts(TextFileLinesFromBytes(bytes));
}

TTextBlockLines* TTextBlock::Lines()
{
    if (!m_lines) {
        m_lines = new TTextBlockLines();
        // Hands over a sort flag that was set while there was no list yet.
        m_lines->SetSorted(m_sorted);
    }
    return m_lines;
}

// A TTextBlockLines without owners is taken over as it is and will be deleted by the block, so the
// caller must not free it. Any other list is copied and stays the caller's; null removes the
// lines.
void TTextBlock::SetLines(TStringListElement* list)
{
    // Without this check, assigning the block's own list could delete it and then keep the dead
    // pointer.
    if (list == m_lines) return;
    TTextBlockLines* taken = nullptr;
    if (auto* own = dynamic_cast<TTextBlockLines*>(list); own && own->NoOwners()) {
        taken = own;
    } else if (list) {
        taken = new TTextBlockLines();
        for (int i = 0; i < list->Count(); ++i) taken->AddString(list->GetString(i));
    }
    delete m_lines;
    m_lines = taken;
    if (m_lines) m_lines->SetSorted(m_sorted);
}

// Joins the lists line by line: "a" and "b" with Delimiter "-" give "a-b". Lists of different
// length change nothing.
void TTextBlock::SetLinesPlus(TStringListElement* list)
{
    if (!m_lines || !list || list->Count() != m_lines->Count()) return;
    for (int i = 0; i < m_lines->Count(); ++i)
        m_lines->PutString(i, m_lines->GetString(i) + Delimiter + list->GetString(i));
}

int TTextBlock::LinesCount() const { return m_lines ? m_lines->Count() : 0; }

// The list has a published Sorted of its own, so its state is read back first and then remembered
// for a list made later.
bool TTextBlock::Sorted()
{
    if (m_lines) m_sorted = m_lines->Sorted();
    return m_sorted;
}

void TTextBlock::SetSorted(bool on)
{
    m_sorted = on;
    if (m_lines) m_lines->SetSorted(on);
}

QStringList TTextBlock::LineTexts() const { return m_lines ? m_lines->Texts() : QStringList(); }

// Replaces the items but keeps the list object, so a pointer got from Lines stays good.
void TTextBlock::SetLineTexts(const QStringList& lines)
{
    TTextBlockLines* list = Lines();
    list->HardFreeAll();
    for (const QString& line : lines) list->AddString(line);
}

// ---------------------------------------------------------------- TD_TxtBlkTool

KAVRA_IMPLEMENT(TD_TxtBlkTool, "D_txtblk")

void TD_TxtBlkTool::DoIt()
{
    auto* block = dynamic_cast<TTextBlock*>(Input());
    if (!block) return;
    QStringList lines = block->LineTexts();
    if (!TextDialogWindows().EditTextBlockLines(block->Name(), lines)) return;
    // Sorting goes off before the lines are set, so they keep the order in which they were typed.
    block->SetSorted(false);
    block->SetLineTexts(lines);
}

// ---------------------------------------------------------------- TVarTextDialog

KAVRA_IMPLEMENT(TVarTextDialog, "D_txt")

int TVarTextDialog::TextCount() const
{
    TEntity* texts = Texts();
    return texts ? texts->Count() : 0;
}

// Gives null for an index out of range and for a child that is no TText. The callers turn that
// into empty strings or no change, so the positions in DoIt still match the children.
TText* TVarTextDialog::GetText(int index) const
{
    TEntity* texts = Texts();
    if (!texts || index < 0 || index >= texts->Count()) return nullptr;
    return dynamic_cast<TText*>(texts->Get(index));
}

QString TVarTextDialog::GetTextName(int index) const
{
    TText* text = GetText(index);
    return text ? text->Name() : QString();
}

QString TVarTextDialog::GetTextString(int index) const
{
    TText* text = GetText(index);
    return text ? text->Text : QString();
}

void TVarTextDialog::SetTextString(int index, const QString& value)
{
    if (TText* text = GetText(index)) text->Text = value;
}

void TVarTextDialog::DoIt()
{
    const int n = TextCount();
    if (n == 0) return;
    QStringList names, texts;
    for (int i = 0; i < n; ++i) {
        names << GetTextName(i);
        texts << GetTextString(i);
    }
    if (!TextDialogWindows().EditVariableTexts(names, texts)) return;
    // Bounded by both counts, since the dialog may hand back a list of another length; texts
    // without an answer stay as they are.
    for (int i = 0; i < n && i < texts.size(); ++i) SetTextString(i, texts[i]);
}

void RegisterTextBlockClasses()
{
    RegisterKavraClass<TTextBlock>();
    RegisterKavraClass<TD_TxtBlkTool>();
    RegisterKavraClass<TVarTextDialog>();
}
