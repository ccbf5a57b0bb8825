/*
 * Connects the script scanner to a Qt plain-text editor and draws line numbers beside the text. Qt
 * calls highlightBlock for each text block that needs painting; it resumes the scanner from the
 * state stored on the previous block and stores the resulting state for the next. Options are bits
 * in one mask: some act at once when set, AutoIndent is read at each key press, and others are
 * only remembered. The gutter is a child widget that hands its painting back to the editor and
 * lies in the margin updateMargins reserves.
 */
#include "gui/scripteditor/syntaxedit.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>

// The scanner is borrowed and must outlive this object, whose destructor still calls it. The
// listener captures this object, so it has to be removed there, or a later attribute change would
// call into a destroyed highlighter.
TOilSyntaxHighlighter::TOilSyntaxHighlighter(TOILHighlighter* scanner, QTextDocument* document)
    : QSyntaxHighlighter(document), m_scanner(scanner)
{
    m_listener = m_scanner->AddChangeListener([this] { rehighlight(); });
}

TOilSyntaxHighlighter::~TOilSyntaxHighlighter() { m_scanner->RemoveChangeListener(m_listener); }

void TOilSyntaxHighlighter::SetEnabled(bool on)
{
    // Avoids recolouring the whole document when nothing changes.
    if (on == m_enabled) return;
    m_enabled = on;
    rehighlight();
}

void TOilSyntaxHighlighter::highlightBlock(const QString& text)
{
    const int previous = previousBlockState();
    // Qt reports -1 when there is no previous block or it has no state yet; that counts as normal
    // text. The state must be set before SetLine, which scans the first token at once.
    m_scanner->SetRange(previous < 0 ? rsUnknown : previous);
    m_scanner->SetLine(text);
    while (!m_scanner->EOL()) {
        // With colouring off the line is still walked to its end, so the state stored below stays
        // right.
        if (m_enabled) {
            QTextCharFormat f;
            // An invalid colour is left out of the format, so the editor's own shows through.
            if (m_scanner->TokenForeground().isValid()) f.setForeground(m_scanner->TokenForeground());
            if (m_scanner->TokenBackground().isValid()) f.setBackground(m_scanner->TokenBackground());
            f.setFontWeight(m_scanner->TokenBold() ? QFont::Bold : QFont::Normal);
            f.setFontItalic(m_scanner->TokenItalic());
            setFormat(m_scanner->GetTokenPos(), m_scanner->GetTokenLength(), f);
        }
        m_scanner->Next();
    }
    // When this value differs from the one stored before, Qt goes on to highlight the next block
    // too. Typing "(*" thus recolours the lines below until the state settles.
    setCurrentBlockState(m_scanner->GetRange());
}

class TSyntaxGutter : public QWidget {
public:
    explicit TSyntaxGutter(TSyntaxEdit* edit) : QWidget(edit), m_edit(edit) { }

protected:
    void paintEvent(QPaintEvent* event) override { m_edit->paintGutter(event); }

private:
    TSyntaxEdit* m_edit;
};

namespace {
// One bit per option by its position in the enumeration: AutoUnindent is 1 and gives 2. The mask
// has 32 bits, so positions must stay below 32.
quint32 Bit(TSynEditorOption o) { return 1u << unsigned(o); }
}  // namespace

TSyntaxEdit::TSyntaxEdit(TOILHighlighter* scanner, QWidget* parent)
    : QPlainTextEdit(parent), m_gutter(new TSyntaxGutter(this))
{
    setObjectName(QStringLiteral("SyntaxEdit"));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(10);
    setFont(font);
    m_charWidth = fontMetrics().horizontalAdvance(QLatin1Char('M'));
    m_highlighter = new TOilSyntaxHighlighter(scanner, document());
    // The bits are set directly, without SetOption's side effects. That works because the
    // highlighter starts enabled and the editor starts in insert mode; the line numbers take
    // effect through updateMargins at the end.
    for (TSynEditorOption o :
        {TSynEditorOption::AutoIndent, TSynEditorOption::AutoUnindent, TSynEditorOption::CursorThroughTabs,
            TSynEditorOption::GroupUndo, TSynEditorOption::Inserting, TSynEditorOption::LineNumbers,
            TSynEditorOption::ScrollPastEol, TSynEditorOption::ShowCursorReadOnly,
            TSynEditorOption::ShowScrollHint, TSynEditorOption::SmartTabs, TSynEditorOption::TripleClicks,
            TSynEditorOption::UseSyntaxHighlighting, TSynEditorOption::WantTabs})
        m_options |= Bit(o);
    // On scrolling, dy is the distance and the gutter's pixels move along; otherwise only the rows
    // that changed are repainted.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy)
            m_gutter->scroll(0, dy);
        else
            m_gutter->update(0, rect.y(), m_gutter->width(), rect.height());
    });
    updateMargins();
}

QStringList TSyntaxEdit::Lines() const
{
    const QString text = toPlainText();
    // Splitting an empty text would give one empty line, so an empty document answers an empty
    // list instead. A final line break does count: "a\n" gives "a" and "".
    if (text.isEmpty()) return {};
    return text.split(QLatin1Char('\n'));
}

void TSyntaxEdit::SetLines(const QStringList& lines) { setPlainText(lines.join(QLatin1Char('\n'))); }

bool TSyntaxEdit::Option(TSynEditorOption option) const { return m_options & Bit(option); }

void TSyntaxEdit::SetOption(TSynEditorOption option, bool on)
{
    // The mask is updated first because updateMargins reads the LineNumbers bit from it.
    if (on)
        m_options |= Bit(option);
    else
        m_options &= ~Bit(option);
    switch (option) {
    case TSynEditorOption::LineNumbers:
        updateMargins();
        break;
    case TSynEditorOption::UseSyntaxHighlighting:
        m_highlighter->SetEnabled(on);
        break;
    case TSynEditorOption::Inserting:
        setOverwriteMode(!on);
        break;
    case TSynEditorOption::ShowControlChars: {
        // The option is read, altered and written back so that its other flags survive.
        QTextOption opt = document()->defaultTextOption();
        QTextOption::Flags flags = opt.flags();
        flags.setFlag(QTextOption::ShowTabsAndSpaces, on);
        opt.setFlags(flags);
        document()->setDefaultTextOption(opt);
        break;
    }
    case TSynEditorOption::HideSelection:
        break;
    default:
        break;
    }
}

void TSyntaxEdit::SetCharWidth(int width)
{
    // Widths outside 4 to 32 are clamped, so 2 becomes 4.
    m_charWidth = qBound(4, width, 32);
    QFont f = font();
    const int natural = QFontMetrics(f).horizontalAdvance(QLatin1Char('M'));
    if (natural > 0) f.setLetterSpacing(QFont::AbsoluteSpacing, m_charWidth - natural);
    setFont(f);
}

QString TSyntaxEdit::WordAtCaret() const
{
    const QTextCursor c = textCursor();
    const QString line = c.block().text();
    int pos = c.positionInBlock();
    auto ident = [&](int i) { return i >= 0 && i < line.size() && TOILHighlighter::IsIdentChar(line[i]); };
    // The caret stands between two characters, and a word on either side counts. In "foo bar" at
    // position 3 the blank follows but "o" precedes, so start moves back to 0, end stays at 3 and
    // "foo" is returned. The bounds check in ident lets both loops run off the line's ends.
    if (!ident(pos) && !ident(pos - 1)) return {};
    int start = pos;
    while (ident(start - 1)) --start;
    int end = pos;
    while (ident(end)) ++end;
    return line.mid(start, end - start);
}

void TSyntaxEdit::updateMargins()
{
    // The same width sets the text margin and the gutter's geometry, so they cannot overlap; 0
    // hides the gutter.
    const int w = Option(TSynEditorOption::LineNumbers) ? m_gutterWidth : 0;
    setViewportMargins(w, 0, 0, 0);
    m_gutter->setVisible(w > 0);
    const QRect cr = contentsRect();
    m_gutter->setGeometry(QRect(cr.left(), cr.top(), w, cr.height()));
}

void TSyntaxEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    updateMargins();
}

void TSyntaxEdit::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && Option(TSynEditorOption::AutoIndent)) {
        // The new line starts under the first character of the one before.
        const QString line = textCursor().block().text();
        // Line and indentation are taken before the key is handled, since afterwards the caret is
        // in the new line. For a tab, two blanks and "x", i is 3 and those three characters are
        // copied.
        int i = 0;
        while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
        QPlainTextEdit::keyPressEvent(event);
        if (i > 0) insertPlainText(line.left(i));
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TSyntaxEdit::paintGutter(QPaintEvent* event)
{
    QPainter p(m_gutter);
    p.fillRect(event->rect(), palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::ButtonText));
    QTextBlock block = firstVisibleBlock();
    // The offset turns document coordinates into viewport ones, which serve as the gutter's rows.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    while (block.isValid() && top <= event->rect().bottom()) {
        // Blocks above the repainted area are passed over, but their heights still add to top; the
        // loop ends below the area. Block numbers start at 0, hence the added 1.
        if (block.isVisible() && bottom >= event->rect().top())
            p.drawText(0, top, m_gutter->width() - 4, fontMetrics().height(), Qt::AlignRight,
                QString::number(block.blockNumber() + 1));
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
    }
}
