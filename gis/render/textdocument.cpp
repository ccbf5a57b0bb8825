/*
 * Publishes the text document classes to scripts and keeps their tree of blocks, paragraphs, texts
 * and styles. A text has no field for its style but looks for it among its children, so replacing
 * a style means freeing one child and adding another. Paragraphs and further texts are appended as
 * children too, and their order is the order of the document. A block also remembers the paragraph
 * being built, which scripts fill after naming or finding it.
 */
#include "gis/render/textdocument.h"

#include "core/model/registry.h"

namespace textdoc {

namespace {
const char* const kUnit = "D_txt";
}  // namespace

// The names stand in the order of the bits 1, 2, 4 and 8. The object is built on the first call
// and lives until the program ends, so the reference may be kept.
const TEnumInfo& FontStyleInfo()
{
    static const TEnumInfo e {QStringLiteral("TFontStyles"),
        {QStringLiteral("fsBold"), QStringLiteral("fsItalic"), QStringLiteral("fsUnderline"),
            QStringLiteral("fsStrikeOut")},
        0};
    return e;
}

// ---------------------------------------------------------------- styles

KAVRA_IMPLEMENT(TTextStyle, kUnit)

void TTextStyle::DescribeClass(TClassBuilder<TTextStyle>& b)
{
    using E = TTextStyle;
    b.prop(
        "TextColor", [](E* e) { return e->TextColor; }, [](E* e, qint32 v) { e->TextColor = v; });
    b.prop(
        "TextHeight", [](E* e) { return e->TextHeight; }, [](E* e, double v) { e->TextHeight = v; });
    b.prop(
        "TextSize", [](E* e) { return e->TextSize; }, [](E* e, qint32 v) { e->TextSize = v; });
    b.prop(
        "FontName", [](E* e) { return e->FontName; }, [](E* e, const QString& v) { e->FontName = v; });
    // Only the four known bits are kept: 19, which is 16 + 2 + 1, is stored as 3. Code that writes
    // the field directly passes by this mask.
    b.prop(
         "FontStyle", [](E* e) { return e->FontStyle; }, [](E* e, qint32 v) { e->FontStyle = v & 15; })
        .asSet(FontStyleInfo());
}

KAVRA_IMPLEMENT(TParagraphStyle, kUnit)

void TParagraphStyle::DescribeClass(TClassBuilder<TParagraphStyle>& b)
{
    using E = TParagraphStyle;
    b.prop(
        "LineHeight", [](E* e) { return e->LineHeight; }, [](E* e, double v) { e->LineHeight = v; });
    b.prop(
        "LineSize", [](E* e) { return e->LineSize; }, [](E* e, qint32 v) { e->LineSize = v; });
}

// ---------------------------------------------------------------- plain text block

KAVRA_IMPLEMENT(TPlainTextBlock, kUnit)

void TPlainTextBlock::DescribeClass(TClassBuilder<TPlainTextBlock>& b)
{
    // The lines as one text, a line break after each line.
    b.prop(
         "Lines",
         [](TPlainTextBlock* e) {
             QString text;
             // An empty list gives an empty text, while a list with one empty line gives a lone
             // line break.
             for (const QString& line : e->Lines()) text += line + QLatin1String("\r\n");
             return text;
         },
         [](TPlainTextBlock* e, const QString& v) { e->SetLines(TextLines(v)); })
        .never();
}

void TPlainTextBlock::LoadFromFile(const QString& fileName)
{
    // When ReadTextFileLines raises, the assignment below does not happen; without this step the
    // lines of the former file would stay.
    m_lines.clear();
    m_lines = ReadTextFileLines(fileName);
}

// ---------------------------------------------------------------- texts

KAVRA_IMPLEMENT(TPlainText, kUnit)

void TPlainText::DescribeClass(TClassBuilder<TPlainText>& b)
{
    using E = TPlainText;
    b.prop(
        "Text", [](E* e) { return e->Text; }, [](E* e, const QString& v) { e->Text = v; });
    // The style is a child and travels with the children in a model file.
    b.prop(
         "TextStyle", [](E* e) { return e->TextStyle(); }, [](E* e, TTextStyle* v) { e->SetTextStyle(v); })
        .never();
    // Writing True acts as a command and stores no flag. The call is virtual, so the same property
    // does nothing on a plain text.
    b.writeOnly("NewStyle", [](E* e, bool v) { e->SetNewStyle(v); }).never();
}

KAVRA_IMPLEMENT(TFormatedText, kUnit)

TTextStyle* TFormatedText::TextStyle() const { return FindChild<TTextStyle>(); }

void TFormatedText::SetTextStyle(TTextStyle* style)
{
    TTextStyle* old = TextStyle();
    // Writing back the present style must end here, as the next step would free the very object
    // that is then added.
    if (old == style) return;
    // The old style goes first: TextStyle returns the first style among the children, so an old
    // one left in place would hide the new one.
    if (old) FreeElement(old);
    if (style) AddElement(style);
}

void TFormatedText::SetNewStyle(bool v)
{
    if (!v) return;
    // Pointers to the former style are invalid after this, even though the text has a style again.
    if (TTextStyle* old = TextStyle()) FreeElement(old);
    AddElement(MakeStyle());
}

TTextStyle* TFormatedText::MakeStyle() const { return new TTextStyle(); }

KAVRA_IMPLEMENT(TVariableText, kUnit)

// ---------------------------------------------------------------- paragraphs

KAVRA_IMPLEMENT(TParagraph, kUnit)

void TParagraph::DescribeClass(TClassBuilder<TParagraph>& b)
{
    using E = TParagraph;
    b.prop(
         "ParagraphStyle", [](E* e) { return e->ParagraphStyle(); },
         [](E* e, TParagraphStyle* v) { e->SetParagraphStyle(v); })
        .never();
    b.writeOnly("NextText", [](E* e, TFormatedText* v) { e->SetNextText(v); }).never();
    b.writeOnly("NextTextName", [](E* e, const QString& v) { e->SetNextTextName(v); }).never();
}

// SetTextStyle accepts a plain TTextStyle as well; TextStyle then returns it while this gives
// null, so callers have to check.
TParagraphStyle* TParagraph::ParagraphStyle() const { return dynamic_cast<TParagraphStyle*>(TextStyle()); }

void TParagraph::SetNextText(TFormatedText* text)
{
    if (text) AddElement(text);
}

TFormatedText* TParagraph::SetNextTextName(const QString& name)
{
    auto* text = new TFormatedText();
    text->SetName(name);
    AddElement(text);
    return text;
}

// SetNewStyle calls this for paragraphs and blocks; with a plain TTextStyle instead,
// ParagraphStyle would give null right after a new style was made.
TTextStyle* TParagraph::MakeStyle() const { return new TParagraphStyle(); }

KAVRA_IMPLEMENT(TFormatedTextBlock, kUnit)

void TFormatedTextBlock::DescribeClass(TClassBuilder<TFormatedTextBlock>& b)
{
    using E = TFormatedTextBlock;
    b.readOnly("ActualParagraph", [](E* e) { return e->ActualParagraph(); }).never();
    b.writeOnly("NextParagraphName", [](E* e, const QString& v) { e->SetNextParagraphName(v); }).never();
    b.writeOnly("NextParagraph", [](E* e, TParagraph* v) { e->SetNextParagraph(v); }).never();
    b.writeOnly("FindParagraphName", [](E* e, const QString& v) { e->SetFindParagraphName(v); }).never();
}

TParagraph* TFormatedTextBlock::ActualParagraph() const
{
    // The handle is resolved anew on each call, so a paragraph freed in the meantime gives null
    // where a stored pointer would dangle.
    return dynamic_cast<TParagraph*>(ElementFromHandle(m_actual));
}

TParagraph* TFormatedTextBlock::SetNextParagraphName(const QString& name)
{
    auto* paragraph = new TParagraph();
    paragraph->SetName(name);
    SetNextParagraph(paragraph);
    return paragraph;
}

void TFormatedTextBlock::SetNextParagraph(TParagraph* paragraph)
{
    // Null keeps the present actual paragraph, unlike a failed search in SetFindParagraphName,
    // which forgets it.
    if (!paragraph) return;
    AddElement(paragraph);
    m_actual = ElementHandle(paragraph);
}

void TFormatedTextBlock::SetFindParagraphName(const QString& name)
{
    // The block's style is a child too and may bear the name; the cast turns such a find into
    // null.
    m_actual = ElementHandle(dynamic_cast<TParagraph*>(FindElementName(name)));
}

}  // namespace textdoc

void RegisterTextDocumentClasses()
{
    // Later calls return at once, so the classes are registered a single time however often
    // start-up code asks for it.
    static bool done = false;
    if (done) return;
    done = true;
    using namespace textdoc;
    RegisterKavraClass<TTextStyle>();
    RegisterKavraClass<TParagraphStyle>();
    RegisterKavraClass<TPlainTextBlock>();
    RegisterKavraClass<TPlainText>();
    RegisterKavraClass<TFormatedText>();
    RegisterKavraClass<TVariableText>();
    RegisterKavraClass<TParagraph>();
    RegisterKavraClass<TFormatedTextBlock>();
}
