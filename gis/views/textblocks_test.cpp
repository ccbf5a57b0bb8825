// Text blocks: lines read from a text file (code page 1250 or marked
// UTF-8, every kind of line end; a missing file, a folder or a link keep
// the lines), a column appended, lines kept sorted, a list taken over or
// copied; the lines edited by the user and the variable texts of a sheet
// filled in through the user-interaction service, with "Storno" writing
// nothing.
#include "gis/views/textblocks.h"
#include "gis/views/viewsfixture_test.h"

#include "core/model/properties.h"
#include "platform/encoding/codepage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using Kind = dx::ui::Interaction::Kind;

class TextBlocks : public ViewsTest {
protected:
    // A failed ASSERT_TRUE returns from this helper only, so the calling test goes on, with the
    // failure recorded. The file is closed when f goes out of scope, so the bytes are on disk
    // before the caller reads them.
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The caller owns the list: the tests below either keep it in a unique_ptr or hand it to an
    // entity.
    static TStringListElement* List(const QStringList& lines)
    {
        auto* list = new TStringListElement();
        for (const QString& line : lines) list->AddString(line);
        return list;
    }
};

TEST_F(TextBlocks, ANewBlockHasItsHeightsAndNoLines)
{
    TTextBlock block;
    EXPECT_EQ(block.LineHeight, 0.015);
    EXPECT_EQ(block.TextHeight, 0.01);
    EXPECT_EQ(block.LinesCount(), 0);
    EXPECT_TRUE(block.LineTexts().isEmpty());
    EXPECT_FALSE(block.Sorted());
}

TEST_F(TextBlocks, TheLinesOfATextFileReplaceTheBlocks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The cases differ in how the last line ends: the code page file closes with CR LF and gives
    // two lines, not three, while the UTF-8 file has no final break and still keeps its last line.
    // In "a\rb\r\rc" the two CRs in a row enclose an empty line, so four lines come out.
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"cp1250.txt", dx::encoding::toCodePage(QStringLiteral("Lesní úsek\r\nŽďár\r\n"), "CP1250"),
            {QStringLiteral("Lesní úsek"), QStringLiteral("Žďár")}},
        {"utf8.txt", QByteArray("\xEF\xBB\xBF") + QStringLiteral("Měřítko 1:5000\nřádek").toUtf8(),
            {QStringLiteral("Měřítko 1:5000"), QStringLiteral("řádek")}},
        {"cr.txt", QByteArray("a\rb\r\rc"),
            {QStringLiteral("a"), QStringLiteral("b"), QString(), QStringLiteral("c")}},
        {"empty.txt", QByteArray(), {}},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name));
        Write(path, c.bytes);
        TTextBlock block;
        // The old line makes a replacement visible even for the empty file: it exists, so the
        // block must end with no lines instead of keeping "stary".
        block.SetLineTexts({QStringLiteral("stary")});
        // Setting the name through the published property checks that the property is bound to
        // SetFileName and so reads the file too.
        EXPECT_TRUE(SetPublishedPropText(&block, QStringLiteral("FileName"), path));
        EXPECT_EQ(block.LineTexts(), c.lines) << c.name;
        EXPECT_EQ(block.FileName(), path);
    }

    // What cannot be read as a file keeps the lines: a missing file, a
    // folder, a link.
    Write(dir.filePath(QStringLiteral("target.txt")), "cil\r\n");
    // The link points to a readable file holding "cil", so a block that followed it would show
    // that line instead of keeping its own two.
    ASSERT_TRUE(
        QFile::link(dir.filePath(QStringLiteral("target.txt")), dir.filePath(QStringLiteral("link.txt"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    for (const char* name : {"missing.txt", "folder", "link.txt"}) {
        TTextBlock block;
        block.SetLineTexts({QStringLiteral("a"), QStringLiteral("b")});
        block.SetFileName(dir.filePath(QLatin1String(name)));
        EXPECT_EQ(block.LineTexts(), (QStringList {QStringLiteral("a"), QStringLiteral("b")})) << name;
        // The name is stored even when the lines are kept.
        EXPECT_EQ(block.FileName(), dir.filePath(QLatin1String(name)));
    }
}

// With ";" as Delimiter, a and b joined with 1 and 2 become "a;1" and "b;2". One given line is too
// few for the block's two and three are too many, and both leave a and b untouched.
TEST_F(TextBlocks, LinesPlusAppendsAColumnOnlyOfTheSameLength)
{
    struct Case {
        QStringList given;
        QStringList expected;
    } cases[] = {
        {{QStringLiteral("1"), QStringLiteral("2")}, {QStringLiteral("a;1"), QStringLiteral("b;2")}},
        {{QStringLiteral("1")}, {QStringLiteral("a"), QStringLiteral("b")}},
        {{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
            {QStringLiteral("a"), QStringLiteral("b")}},
    };
    for (const Case& c : cases) {
        TTextBlock block;
        block.Delimiter = QStringLiteral(";");
        block.SetLineTexts({QStringLiteral("a"), QStringLiteral("b")});
        // The test frees the list itself, so LinesPlus may only read the texts and must neither
        // keep nor free the list.
        std::unique_ptr<TStringListElement> given(List(c.given));
        EXPECT_TRUE(SetPublishedObjectProp(&block, QStringLiteral("LinesPlus"), given.get()));
        EXPECT_EQ(block.LineTexts(), c.expected) << c.given.join(QLatin1Char(',')).toStdString();
    }
    // A block without lines takes no column.
    TTextBlock empty;
    // Here the lengths do agree, zero on both sides, and the result must still be no lines.
    std::unique_ptr<TStringListElement> none(List({}));
    empty.SetLinesPlus(none.get());
    EXPECT_EQ(empty.LinesCount(), 0);
}

TEST_F(TextBlocks, SortedLinesStayInOrder)
{
    TTextBlock block;
    block.SetLineTexts({QStringLiteral("pila"), QStringLiteral("Buk"), QStringLiteral("dub")});
    block.SetSorted(true);
    EXPECT_EQ(block.LineTexts(),
        (QStringList {QStringLiteral("Buk"), QStringLiteral("dub"), QStringLiteral("pila")}));
    // These two lines tell a comparison without letter case from one by character code: by code
    // "Jedle" would come before "dub", and "a" after "Buk".
    block.Lines()->AddString(QStringLiteral("Jedle"));
    block.Lines()->AddString(QStringLiteral("a"));
    EXPECT_EQ(block.LineTexts(),
        (QStringList {QStringLiteral("a"), QStringLiteral("Buk"), QStringLiteral("dub"),
            QStringLiteral("Jedle"), QStringLiteral("pila")}));
    // The block reads the flag of its list.
    block.Lines()->SetSorted(false);
    EXPECT_FALSE(block.Sorted());
    // With sorting off the new line goes to the end. Were the list still sorted, "Borovice" would
    // stand before "Buk" and the last line would be "pila".
    block.Lines()->AddString(QStringLiteral("Borovice"));
    EXPECT_EQ(block.LineTexts().last(), QStringLiteral("Borovice"));
}

TEST_F(TextBlocks, AListNobodyHoldsIsTakenOverAnotherCopied)
{
    TTextBlock block;
    // The flag is set before any list is given, so the block has to remember it and pass it on to
    // the lists that arrive later.
    block.SetSorted(true);
    // Nobody holds it: taken over, sorted as the block is.
    auto* free = new TTextBlockLines();
    free->AddString(QStringLiteral("z"));
    free->AddString(QStringLiteral("y"));
    block.SetLines(free);
    // The same pointer proves that the list was taken over, not copied; from here on the block
    // owns it and the test must not delete it.
    EXPECT_EQ(block.Lines(), free);
    EXPECT_EQ(block.LineTexts(), (QStringList {QStringLiteral("y"), QStringLiteral("z")}));
    // Held by an entity: the block gets a copy and the entity keeps its own.
    TOwnerEntity holder;
    TStringListElement* held = List({QStringLiteral("2"), QStringLiteral("1")});
    // Being a child of the holder is what makes SetLines copy this list.
    holder.AddElement(held);
    // The reference number is taken while the list is alive, because the next step frees it and
    // the pointer can't be used afterwards. Looking the number up then answers null.
    const quint32 freeHandle = ElementHandle(free);
    EXPECT_TRUE(SetPublishedObjectProp(&block, QStringLiteral("Lines"), held));
    EXPECT_EQ(ElementFromHandle(freeHandle), nullptr);  // the former list is freed
    EXPECT_NE(block.Lines(), held);
    EXPECT_EQ(block.LineTexts(), (QStringList {QStringLiteral("1"), QStringLiteral("2")}));
    // The block's copy is sorted to 1, 2, while the holder's list still starts with "2", so the
    // sorting touched the copy alone.
    EXPECT_EQ(held->GetString(0), QStringLiteral("2"));
    EXPECT_EQ(block.GetPropertyStringByName(QStringLiteral("LinesCount")), QStringLiteral("2"));
}

TEST_F(TextBlocks, TheUserEditsABlocksLines)
{
    TTextBlock block;
    block.SetName(QStringLiteral("Legenda"));
    block.SetLineTexts({QStringLiteral("b"), QStringLiteral("a")});
    block.SetSorted(true);
    TD_TxtBlkTool tool;
    tool.SetInput(&block);

    // Queued answers are used up in order, one for each question; nullopt stands for a cancel.
    ui.queueInput(std::nullopt);  // cancel
    tool.DoIt();
    EXPECT_EQ(block.LineTexts(), (QStringList {QStringLiteral("a"), QStringLiteral("b")}));

    ui.queueInput(QStringLiteral("zadruhé\nzaprvé"));
    tool.DoIt();
    EXPECT_EQ(block.LineTexts(), (QStringList {QStringLiteral("zadruhé"), QStringLiteral("zaprvé")}));
    // The edited lines happen to be in alphabetical order already, so only the flag shows that
    // sorting was switched off.
    EXPECT_FALSE(block.Sorted());
    ASSERT_EQ(ui.interactions().size(), 2u);
    EXPECT_EQ(ui.interactions()[0].kind, Kind::InputText);
    EXPECT_EQ(ui.interactions()[0].caption, QStringLiteral("Legenda"));
    // The cancelled question counts as the first interaction. It offered the lines in their sorted
    // order, joined by a line feed.
    EXPECT_EQ(ui.interactions()[0].defaultValue, QStringLiteral("a\nb"));

    // Anything but a block is not edited.
    TText text;
    tool.SetInput(&text);
    tool.DoIt();
    EXPECT_EQ(ui.interactions().size(), 2u);
}

TEST_F(TextBlocks, TheVariableTextsOfASheetAreFilledIn)
{
    TOwnerEntity sheet;
    for (const char* name : {"NAZEV", "DATUM", "MERITKO", "AUTOR"}) {
        auto* text = new TText();
        text->SetName(QLatin1String(name));
        text->Text = QStringLiteral("?");
        sheet.AddElement(text);
    }
    TVarTextDialog dialog;
    EXPECT_EQ(dialog.TextCount(), 0);
    dialog.DoIt();  // no texts: nothing asked
    EXPECT_TRUE(ui.interactions().empty());

    dialog.SetInput(&sheet);
    EXPECT_EQ(dialog.TextCount(), 4);
    EXPECT_EQ(dialog.GetTextName(2), QStringLiteral("MERITKO"));

    // "Storno" on the third text writes nothing.
    ui.queueInput(QStringLiteral("Mapa porostů"));
    ui.queueInput(QStringLiteral("1. 2. 2025"));
    // Two answers have been given by the time the third is cancelled. All four texts must still
    // read "?", so nothing may be written before the last question is answered.
    ui.queueInput(std::nullopt);
    dialog.DoIt();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dialog.GetTextString(i), QStringLiteral("?")) << i;

    ui.queueInput(QStringLiteral("Mapa porostů"));
    ui.queueInput(QStringLiteral("1. 2. 2025"));
    ui.queueInput(QStringLiteral("1:5000"));
    ui.queueInput(QStringLiteral("Ing. Novák"));
    dialog.DoIt();
    EXPECT_EQ(dialog.GetTextString(0), QStringLiteral("Mapa porostů"));
    EXPECT_EQ(dialog.GetTextString(3), QStringLiteral("Ing. Novák"));
    const auto& asked = ui.interactions();
    // The first run stopped at its third question and the second asked all four, which makes 3 + 4
    // = 7. Index 3 is therefore the first question of the second run and index 6 its last.
    ASSERT_EQ(asked.size(), 7u);
    EXPECT_EQ(asked[3].caption, QStringLiteral("Nastavení proměnných textů"));
    EXPECT_EQ(asked[3].text, QStringLiteral("NAZEV"));
    EXPECT_EQ(asked[3].defaultValue, QStringLiteral("?"));
    EXPECT_EQ(asked[6].text, QStringLiteral("AUTOR"));
}

// Installed windows answer instead of the service.
TEST_F(TextBlocks, InstalledWindowsAnswerTheDialogs)
{
    // Each answer leaves a mark of its own, upper case for the variable texts and an added "+" for
    // the block, so the checks can tell that the results came from these windows.
    class Windows : public TTextDialogWindows {
    public:
        bool EditVariableTexts(const QStringList& names, QStringList& texts) override
        {
            seen = names;
            for (QString& t : texts) t = t.toUpper();
            return true;
        }
        bool EditTextBlockLines(const QString&, QStringList& lines) override
        {
            lines << QStringLiteral("+");
            return true;
        }
        QStringList seen;
    } windows;
    TTextDialogWindows* before = InstallTextDialogWindows(&windows);
    TOwnerEntity sheet;
    auto* text = new TText();
    text->SetName(QStringLiteral("NAZEV"));
    text->Text = QStringLiteral("mapa");
    sheet.AddElement(text);
    TVarTextDialog dialog;
    dialog.SetInput(&sheet);
    dialog.DoIt();
    TTextBlock block;
    block.SetLineTexts({QStringLiteral("a")});
    TD_TxtBlkTool tool;
    tool.SetInput(&block);
    tool.DoIt();
    // The former windows go back before the checks: the installed pointer is not owned, and it
    // would dangle for later tests once this local object is gone.
    InstallTextDialogWindows(before);
    EXPECT_EQ(windows.seen, QStringList {QStringLiteral("NAZEV")});
    EXPECT_EQ(text->Text, QStringLiteral("MAPA"));
    EXPECT_EQ(block.LineTexts(), (QStringList {QStringLiteral("a"), QStringLiteral("+")}));
    EXPECT_TRUE(ui.interactions().empty());
}

}  // namespace
