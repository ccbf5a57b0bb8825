#pragma once
// The text document model: texts that scripts build and renderers write
// onto the map. A plain text block holds the lines of a text file; a
// formatted text block is a column of paragraphs (its children), each
// paragraph a line made of its own text and then the formatted and
// variable texts it holds. The block's paragraph style gives font, colour,
// text height and line step for the whole block; a variable text is named
// after an element property and gets that property's value as its text
// when the block is drawn for an element.
//
// The classes live in the namespace textdoc: the stroke fonts' text style
// of Styly.txt (gis/render/symbols) is a TTextStyle too. Their script names
// are the plain class names.
//
// Sizes: TextHeight and LineHeight are lengths on paper in metres; 0 in
// TextHeight means that TextSize and LineSize give them in device pixels.
#include "core/values/fileentities.h"

#include <QStringList>

namespace textdoc {

// Font styles as a set of bits (bold 1, italic 2, underline 4, strike-out 8).
enum : qint32 { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
const TEnumInfo& FontStyleInfo();

class TTextStyle : public TOwnerElement {
    KAVRA_CLASS(TTextStyle, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<TTextStyle>& b);

    qint32 TextColor = 0;
    double TextHeight = 0;
    qint32 TextSize = 0;
    QString FontName;
    qint32 FontStyle = 0;
};

class TParagraphStyle : public TTextStyle {
    KAVRA_CLASS(TParagraphStyle, TTextStyle)
public:
    static void DescribeClass(TClassBuilder<TParagraphStyle>& b);

    double LineHeight = 0;
    qint32 LineSize = 0;
};

// The lines of a text file: naming the file (FileName) loads them.
class TPlainTextBlock : public TFileBasedEntity {
    KAVRA_CLASS(TPlainTextBlock, TFileBasedEntity)
public:
    static void DescribeClass(TClassBuilder<TPlainTextBlock>& b);

    const QStringList& Lines() const { return m_lines; }
    void SetLines(const QStringList& lines) { m_lines = lines; }
    // The lines are emptied and read from the file; a file that cannot be
    // read raises (and leaves the lines empty).
    void LoadFromFile(const QString& fileName) override;

private:
    QStringList m_lines;
};

class TPlainText : public TOwnerEntity {
    KAVRA_CLASS(TPlainText, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPlainText>& b);

    // A plain text has no style: none is read and writing does nothing.
    virtual TTextStyle* TextStyle() const { return nullptr; }
    virtual void SetTextStyle(TTextStyle*) { }
    virtual void SetNewStyle(bool) { }

    QString Text;
};

// A text with a style of its own: its first child that is a text style.
class TFormatedText : public TPlainText {
    KAVRA_CLASS(TFormatedText, TPlainText)
public:
    TTextStyle* TextStyle() const override;
    // The previous style is freed; the new one becomes a child (none: the
    // text has no style).
    void SetTextStyle(TTextStyle* style) override;
    // True: the previous style is freed and a fresh one made (false:
    // nothing).
    void SetNewStyle(bool v) override;

protected:
    virtual TTextStyle* MakeStyle() const;
};

// A text whose Name names an element property: the renderer puts that
// property's value into Text before it writes it.
class TVariableText : public TFormatedText {
    KAVRA_CLASS(TVariableText, TFormatedText)
};

// One line: its own Text first, then the formatted texts it holds.
class TParagraph : public TFormatedText {
    KAVRA_CLASS(TParagraph, TFormatedText)
public:
    static void DescribeClass(TClassBuilder<TParagraph>& b);

    // The style as a paragraph style (none when it is of another kind).
    TParagraphStyle* ParagraphStyle() const;
    void SetParagraphStyle(TParagraphStyle* style) { SetTextStyle(style); }
    // Appends a formatted text (none, or another kind of element: nothing).
    void SetNextText(TFormatedText* text);
    // Appends a new formatted text of that name.
    TFormatedText* SetNextTextName(const QString& name);

protected:
    TTextStyle* MakeStyle() const override;
};

// A block of paragraphs (its children) with the paragraph style of the
// whole block.
class TFormatedTextBlock : public TParagraph {
    KAVRA_CLASS(TFormatedTextBlock, TParagraph)
public:
    static void DescribeClass(TClassBuilder<TFormatedTextBlock>& b);

    // The paragraph being built; none once it was freed elsewhere.
    TParagraph* ActualParagraph() const;
    // A new paragraph of that name is appended and becomes the actual one.
    TParagraph* SetNextParagraphName(const QString& name);
    // The paragraph is appended and becomes the actual one (none: nothing).
    void SetNextParagraph(TParagraph* paragraph);
    // The child of that name becomes the actual paragraph; none when there
    // is no such child or it is no paragraph.
    void SetFindParagraphName(const QString& name);

private:
    quint32 m_actual = 0;
};

}  // namespace textdoc

void RegisterTextDocumentClasses();
