#pragma once
// The text editor of the script editor window: a plain-text editor with a
// line-number gutter and the script highlighter over its document, the
// name of its file (Info) and the editor options the window's "Options"
// menu switches.
#include "gui/scripteditor/oilhighlighter.h"

#include <QPlainTextEdit>
#include <QSyntaxHighlighter>

// Paints a document with the scanner's tokens, each line starting in the
// state the line before it left.
class TOilSyntaxHighlighter : public QSyntaxHighlighter {
public:
    TOilSyntaxHighlighter(TOILHighlighter* scanner, QTextDocument* document);
    ~TOilSyntaxHighlighter() override;
    void SetEnabled(bool on);
    bool Enabled() const { return m_enabled; }

protected:
    void highlightBlock(const QString& text) override;

private:
    TOILHighlighter* m_scanner;
    int m_listener;
    bool m_enabled = true;
};

enum class TSynEditorOption {
    AutoIndent,
    AutoUnindent,
    ScrollPastEol,
    CursorThroughTabs,
    TripleClicks,
    GroupUndo,
    HideSelection,
    Inserting,
    KeepTrailingBlanks,
    OptimalFill,
    SmartTabs,
    ShowControlChars,
    ShowCursorReadOnly,
    LineNumbers,
    ShowScrollHint,
    UndoAfterSave,
    UseSyntaxHighlighting,
    UseTabs,
    WantTabs,
};

class TSyntaxEdit : public QPlainTextEdit {
public:
    explicit TSyntaxEdit(TOILHighlighter* scanner, QWidget* parent = nullptr);

    QString Info() const { return m_info; }
    void SetInfo(const QString& info) { m_info = info; }
    QStringList Lines() const;
    void SetLines(const QStringList& lines);
    bool Modified() const { return document()->isModified(); }
    void SetModified(bool on) { document()->setModified(on); }

    bool Option(TSynEditorOption option) const;
    void SetOption(TSynEditorOption option, bool on);
    int CharWidth() const { return m_charWidth; }
    void SetCharWidth(int width);
    int GutterWidth() const { return m_gutterWidth; }
    int RightEdge() const { return 120; }
    int MaxUndo() const { return 32767; }
    TOilSyntaxHighlighter* Highlighter() const { return m_highlighter; }
    // The word the caret stands in, empty between words.
    QString WordAtCaret() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TSyntaxGutter;
    void paintGutter(QPaintEvent* event);
    void updateMargins();

    QString m_info;
    QWidget* m_gutter;
    TOilSyntaxHighlighter* m_highlighter;
    quint32 m_options = 0;
    int m_gutterWidth = 50;
    int m_charWidth = 8;
};
