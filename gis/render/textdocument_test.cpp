// The text document model as scripts build it: by class name and published
// properties, the styles owned by their texts, the actual paragraph of a
// block, plain text blocks read from files, and a block kept in a model
// file.
#include "gis/render/textdocument.h"

#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "gis/render/registration.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace textdoc;

// SetUp runs before each test, so the registration calls are repeated within one process and have
// to bear that. The tests need them for creating elements by class name and for reaching
// properties by name.
class TextDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterRenderClasses();
    }
};

// Counts the direct children that are styles, a TParagraphStyle included, as it derives from
// TTextStyle. TextStyle shows only the first one, so this count is what reveals a former style
// left behind.
int StyleChildren(TEntity* e)
{
    int n = 0;
    for (int i = 0; i < e->Count(); ++i)
        if (dynamic_cast<TTextStyle*>(e->Get(i))) ++n;
    return n;
}

TEST_F(TextDocument, ClassesAreCreatedByTheirPlainNames)
{
    for (const char* name : {"TTextStyle", "TParagraphStyle", "TPlainTextBlock", "TPlainText",
             "TFormatedText", "TVariableText", "TParagraph", "TFormatedTextBlock"}) {
        // The element belongs to the test and is freed at the end of each pass.
        std::unique_ptr<TElement> e(CreateRegisteredElement(QString::fromLatin1(name)));
        ASSERT_NE(e, nullptr) << name;
        // The class name carries no namespace, so scripts write TTextStyle without textdoc.
        EXPECT_EQ(e->ClassName(), QString::fromLatin1(name));
    }
}

TEST_F(TextDocument, ANewStyleReplacesTheOldOneAndIsOfTheTextsKind)
{
    TFormatedText text;
    // The value goes in as text by property name, the way a script writes it.
    SetPublishedPropText(&text, QStringLiteral("NewStyle"), QStringLiteral("True"));
    TTextStyle* first = text.TextStyle();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ClassName(), QStringLiteral("TTextStyle"));
    // This frees the style that first points to, so first is not used from here on.
    SetPublishedPropText(&text, QStringLiteral("NewStyle"), QStringLiteral("True"));
    EXPECT_EQ(StyleChildren(&text), 1);
    EXPECT_EQ(text.Count(), 1);
    // False does nothing.
    TTextStyle* second = text.TextStyle();
    SetPublishedPropText(&text, QStringLiteral("NewStyle"), QStringLiteral("False"));
    // The same pointer shows that the style was kept, not replaced by another fresh one.
    EXPECT_EQ(text.TextStyle(), second);

    TParagraph paragraph;
    paragraph.SetNewStyle(true);
    ASSERT_NE(paragraph.ParagraphStyle(), nullptr);
    // SetNewStyle is inherited from TFormatedText; the kind of the style comes from the
    // paragraph's own MakeStyle.
    EXPECT_EQ(paragraph.TextStyle()->ClassName(), QStringLiteral("TParagraphStyle"));

    // A style written in takes the place of the former one, which is freed.
    auto* given = new TParagraphStyle();
    paragraph.SetTextStyle(given);
    EXPECT_EQ(paragraph.ParagraphStyle(), given);
    EXPECT_EQ(StyleChildren(&paragraph), 1);
    // Null frees the given style and adds nothing, so given must not be used after this.
    paragraph.SetTextStyle(nullptr);
    EXPECT_EQ(paragraph.TextStyle(), nullptr);
    EXPECT_EQ(paragraph.Count(), 0);

    // A plain text has no style and takes none.
    TPlainText plain;
    plain.SetNewStyle(true);
    EXPECT_EQ(plain.TextStyle(), nullptr);
    EXPECT_EQ(plain.Count(), 0);
}

TEST_F(TextDocument, AScriptBuildsABlockLineByLine)
{
    TFormatedTextBlock block;
    // Checks that the write succeeded and names the property on failure, so a misspelt name does
    // not pass unnoticed.
    auto set = [](TElement* e, const char* name, const QString& v) {
        EXPECT_TRUE(SetPublishedPropText(e, QString::fromLatin1(name), v)) << name;
    };
    set(&block, "NewStyle", QStringLiteral("True"));
    TElement* style = GetPublishedObjectProp(&block, QStringLiteral("ParagraphStyle"));
    ASSERT_NE(style, nullptr);
    set(style, "FontName", QStringLiteral("Arial"));
    set(style, "TextHeight", QStringLiteral("0.004"));
    set(style, "LineHeight", QStringLiteral("0.006"));
    set(style, "TextColor", QStringLiteral("255"));
    set(style, "FontStyle", QStringLiteral("3"));
    // The text "3" is 1 + 2, bold and italic, and passes the mask of the setter unchanged.
    EXPECT_EQ(dynamic_cast<TParagraphStyle*>(style)->FontStyle, fsBold | fsItalic);

    set(&block, "NextParagraphName", QStringLiteral("hlavicka"));
    TElement* actual = GetPublishedObjectProp(&block, QStringLiteral("ActualParagraph"));
    ASSERT_NE(actual, nullptr);
    set(actual, "Text", QStringLiteral("Porost:"));
    set(actual, "NextTextName", QStringLiteral("mezera"));
    // Made with new, as the paragraph takes it over as a child; the test does not free it.
    auto* variable = new TVariableText();
    variable->SetName(QStringLiteral("NUMBER"));
    EXPECT_TRUE(SetPublishedObjectProp(actual, QStringLiteral("NextText"), variable));

    set(&block, "NextParagraphName", QStringLiteral("druhy"));
    // Naming a second paragraph moves the actual one on, so later texts would go there and no
    // longer into "hlavicka".
    EXPECT_EQ(block.ActualParagraph()->Name(), QStringLiteral("druhy"));

    ASSERT_EQ(block.Count(), 3);  // the style and two paragraphs
    // The style was added first and is child 0, so the paragraphs start at 1.
    auto* first = dynamic_cast<TParagraph*>(block.Get(1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Text, QStringLiteral("Porost:"));
    // This paragraph was given no style of its own, so its two children are the texts, in the
    // order they were added.
    ASSERT_EQ(first->Count(), 2);
    EXPECT_EQ(first->Get(0)->ClassName(), QStringLiteral("TFormatedText"));
    EXPECT_EQ(first->Get(0)->Name(), QStringLiteral("mezera"));
    EXPECT_EQ(first->Get(1), variable);

    // Finding by name moves the actual paragraph; a missing name leaves none,
    // and so does a child that is no paragraph.
    block.SetFindParagraphName(QStringLiteral("HLAVICKA"));
    // The paragraph was named in small letters and is found by capitals: the search ignores case.
    EXPECT_EQ(block.ActualParagraph(), first);
    block.SetFindParagraphName(QStringLiteral("neni"));
    EXPECT_EQ(block.ActualParagraph(), nullptr);
    EXPECT_EQ(GetPublishedObjectProp(&block, QStringLiteral("ActualParagraph")), nullptr);
    // The style gets a name so that the search has a child to find that is no paragraph.
    block.ParagraphStyle()->SetName(QStringLiteral("styl"));
    block.SetFindParagraphName(QStringLiteral("styl"));
    EXPECT_EQ(block.ActualParagraph(), nullptr);

    // A paragraph given is appended and becomes the actual one; none is
    // ignored.
    auto* third = new TParagraph();
    block.SetNextParagraph(third);
    EXPECT_EQ(block.ActualParagraph(), third);
    block.SetNextParagraph(nullptr);
    EXPECT_EQ(block.ActualParagraph(), third);
    // The style and three paragraphs; the null above added nothing.
    EXPECT_EQ(block.Count(), 4);

    // A paragraph freed elsewhere is no longer the actual one.
    block.FreeElement(third);
    EXPECT_EQ(block.ActualParagraph(), nullptr);
}

TEST_F(TextDocument, APlainTextBlockReadsItsFileAndKeepsItsLinesWhenTheFileIsMissing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("text.txt"));
    {
        // The file closes at the end of this scope, so its bytes are written before the block
        // reads them.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The bytes ED and FA are í and ú in Windows-1250. In this place they are not valid UTF-8,
        // so the expected text comes out only if the reader falls back to Windows-1250.
        f.write("Lesn\xED \xFAsek\r\nsever\r\n");
    }
    TPlainTextBlock block;
    SetPublishedPropText(&block, QStringLiteral("FileName"), path);
    EXPECT_EQ(block.Error, 0);
    EXPECT_EQ(block.Lines(), (QStringList {QStringLiteral("Lesní úsek"), QStringLiteral("sever")}));
    // Two lines are read back with a break after the last one too.
    EXPECT_EQ(
        GetPublishedPropText(&block, QStringLiteral("Lines")), QStringLiteral("Lesní úsek\r\nsever\r\n"));

    SetPublishedPropText(&block, QStringLiteral("FileName"), dir.filePath(QStringLiteral("chybi.txt")));
    EXPECT_EQ(block.Error, TFileBasedEntity::kFileMissing);
    // LoadFromFile empties the lines before it reads, so the two kept lines show that it is not
    // reached for a missing file.
    EXPECT_EQ(block.Lines().size(), 2);

    SetPublishedPropText(&block, QStringLiteral("FileName"), QString());
    // An empty name has an error code of its own, and the lines stay here as well.
    EXPECT_EQ(block.Error, TFileBasedEntity::kNoFileName);
    EXPECT_EQ(block.Lines().size(), 2);

    SetPublishedPropText(&block, QStringLiteral("Lines"), QStringLiteral("a\nb\nc"));
    // Bare line feeds part the lines too, and the last line counts without a break after it.
    EXPECT_EQ(block.Lines(), (QStringList {"a", "b", "c"}));
}

TEST_F(TextDocument, ABlockKeptInAModelFileComesBackWithItsStylesAndTexts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("blok.kvr"));
    {
        // The block is destroyed at the end of this scope, so what is checked below can come only
        // from the file.
        TFormatedTextBlock block;
        block.SetName(QStringLiteral("blok"));
        block.SetNewStyle(true);
        block.ParagraphStyle()->FontName = QStringLiteral("Arial");
        // LineSize belongs to TParagraphStyle and FontName to its base class, so the two together
        // show that inherited properties are saved along with the class's own.
        block.ParagraphStyle()->LineSize = 17;
        block.ParagraphStyle()->FontStyle = fsUnderline;
        TParagraph* p = block.SetNextParagraphName(QStringLiteral("radek"));
        p->Text = QStringLiteral("Nr.");
        auto* v = new TVariableText();
        v->SetName(QStringLiteral("NUMBER"));
        // This gives a plain TTextStyle two levels below the block, so the saving has to go down
        // through the paragraph and its text.
        v->SetNewStyle(true);
        v->TextStyle()->TextColor = 255;
        p->SetNextText(v);
        SaveElementFile(&block, path);
    }
    std::unique_ptr<TElement> loaded(LoadElementFile(path));
    auto* block = dynamic_cast<TFormatedTextBlock*>(loaded.get());
    ASSERT_NE(block, nullptr);
    ASSERT_NE(block->ParagraphStyle(), nullptr);
    EXPECT_EQ(block->ParagraphStyle()->FontName, QStringLiteral("Arial"));
    EXPECT_EQ(block->ParagraphStyle()->LineSize, 17);
    EXPECT_EQ(block->ParagraphStyle()->FontStyle, fsUnderline);
    // The style is saved as a child; a second one here would mean that it had also been written
    // through a property.
    EXPECT_EQ(StyleChildren(block), 1);
    // The paragraph is looked up by name, as ActualParagraph is published for reading only.
    block->SetFindParagraphName(QStringLiteral("radek"));
    TParagraph* p = block->ActualParagraph();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Text, QStringLiteral("Nr."));
    // The paragraph has no style, so the variable text is its only child.
    ASSERT_EQ(p->Count(), 1);
    auto* v = dynamic_cast<TVariableText*>(p->Get(0));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Name(), QStringLiteral("NUMBER"));
    ASSERT_NE(v->TextStyle(), nullptr);
    EXPECT_EQ(v->TextStyle()->TextColor, 255);
}

}  // namespace
