// The engine palette, its text files and the colour index.
#include "gis/engine/palette.h"

#include "core/model/properties.h"
#include "gis/engine/registration.h"
#include "gis/geometry/wcsworld.h"
#include "platform/encoding/codepage.h"
#include "platform/errors/exception.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Zero is a real colour here, so tests comparing with it tell black apart from clNone.
constexpr TColor kBlack = 0;

// The engine palette and its file name are shared by the whole process, so every test starts from
// the 16 defaults and an empty name and puts them back afterwards. Without that, a test that loads
// a two-entry file would leave later tests with two entries.
class PaletteTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Runs before each test, so repeated registration has to work. It also makes the engine
        // palette the one that new worlds list, which NewWorldListsTheEnginePalette depends on.
        RegisterEngineClasses();
        InitDefaultPalette();
        SetPaletteFileName(QString());
    }
    void TearDown() override
    {
        InitDefaultPalette();
        SetPaletteFileName(QString());
    }
    // Puts the bytes into the test's own directory unchanged and returns the path. The QFile
    // closes when it goes out of scope, so the contents are on disk before the caller reads them.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.path() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

// Lets expected colours be written in the order red, green, blue although a TColor keeps red in
// its low byte.
struct Rgb {
    int r, g, b;
};

// For example {0, 0, 255} becomes 0xFF0000.
TColor Color(Rgb c) { return RGBToColor(c.r, c.g, c.b); }

}  // namespace

TEST_F(PaletteTest, DefaultPaletteHasSixteenNamedColours)
{
    TColorPalette* p = EnginePalette();
    ASSERT_EQ(p->Count(), 16);
    // The order matters as much as the colours, because stored indexes are positions: a swap of
    // two entries would recolour whatever refers to them.
    const Rgb expected[16] = {{255, 255, 255}, {0, 0, 128}, {0, 128, 0}, {0, 128, 128}, {128, 0, 0},
        {128, 0, 128}, {128, 64, 64}, {128, 128, 128}, {0, 0, 255}, {0, 255, 0}, {0, 255, 255}, {255, 0, 0},
        {255, 0, 255}, {0, 0, 0}, {255, 255, 0}, {192, 192, 192}};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(p->GetColor(i), Color(expected[i])) << i;
        EXPECT_EQ(p->Entry(i)->GetName(), QStringLiteral("Color %1").arg(i));
    }
    // Filling again does not add to what is there.
    InitDefaultPalette();
    // A count of 16 and not 32 shows that the fill empties the palette first.
    EXPECT_EQ(p->Count(), 16);
}

TEST_F(PaletteTest, ColourIndexes)
{
    struct Case {
        int index;
        TColor color;
    };
    // Worked through for 0x8400: the negation in 16 bits is 0x7C00, its red field is 31, shifted
    // to 248 and raised to 255. For 0xFFFF the negation is 1, so blue is 1 << 3 = 8. For 0x8000
    // the negation is 0x8000 again, whose three colour fields are all 0. 0x10005 has bit 15 clear
    // and so is looked up as position 65541.
    const Case cases[] = {
        {0, Color({255, 255, 255})}, {11, Color({255, 0, 0})}, {13, kBlack},
        {0xFFE1, Color({0, 0, 255})},  // -31: blue 31 -> 248 -> 255
        {0x8400, Color({255, 0, 0})},  // -(31 << 10)
        {0x8000, kBlack},              // direct black
        {0xFFFF, Color({0, 0, 8})},    // -1
        {-1, Color({0, 0, 8})},        // an Integer -1 has bit 15 too
        {0x10000 | 5, clNone},         // bit 15 clear, past the palette
    };
    for (const Case& c : cases) EXPECT_EQ(ColorIndexToColor(c.index), c.color) << std::hex << c.index;
    // Entry 11 is pure red: 255 >> 3 = 31, 31 << 10 = 0x7C00, negated to 0x8400.
    EXPECT_EQ(ColorIndexToDirectColor(11), 0x8400);
    EXPECT_EQ(ColorIndexToDirectColor(0xFFE1), 0xFFE1);
}

// Black is a colour: packed, it reads back black, not as palette position 0
// (white in the default palette).
TEST_F(PaletteTest, BlackPacksToADirectBlack)
{
    // A plain negation of 0 would stay 0, which is palette position 0; bit 15 has to be forced on.
    EXPECT_EQ(ColorToDirectIndex(kBlack), 0x8000);
    EXPECT_EQ(ColorIndexToColor(ColorToDirectIndex(kBlack)), kBlack);
    const int black = ColorIndexToDirectColor(13);
    EXPECT_NE(black, 0);
    EXPECT_EQ(ColorIndexToColor(black), kBlack);
    // Every colour of five bits a component survives the round trip.
    for (int r : {0, 8, 128, 240, 255})
        for (int g : {0, 16, 248})
            for (int b : {0, 96, 255}) {
                // The components are multiples of 8 or 255, so dropping the low three bits loses
                // nothing that the raise of 248 to 255 does not restore.
                const TColor c = RGBToColor(r, g, b);
                const int index = ColorToDirectIndex(c);
                // Without bit 15 the index would be looked up as a palette position.
                EXPECT_TRUE(index & 0x8000);
                const int back = ColorIndexToColor(index);
                // The mask compares the top five bits of each component, which are the ones an
                // index holds: 96 is packed as 12 and returns as 96.
                EXPECT_EQ(back & 0xF8F8F8, c & 0xF8F8F8) << r << ' ' << g << ' ' << b;
            }
}

// "No colour" is a value of its own, never black.
TEST_F(PaletteTest, AnIndexPastThePaletteIsNoColour)
{
    // With 16 entries, 15 is the last valid position and 16 the first beyond it.
    EXPECT_EQ(ColorIndexToColor(16), clNone);
    EXPECT_EQ(ColorIndexToColor(15), Color({192, 192, 192}));
    EXPECT_NE(clNone, kBlack);
    EXPECT_FALSE(IsColor(ColorIndexToColor(16)));
    EXPECT_TRUE(IsColor(ColorIndexToColor(13)));
    const TColor c = Color({1, 2, 3});
    // Each component lands in its own pair of decimal digits, 1*10000 + 2*100 + 3 = 10203, so
    // mixing up two accessors would change the sum.
    EXPECT_EQ(GetRValue(c) * 10000 + GetGValue(c) * 100 + GetBValue(c), 10203);
    // Packing such an index keeps it no colour.
    EXPECT_EQ(ColorIndexToColor(ColorIndexToDirectColor(16)), clNone);
    // GetColor takes a position, so -1 names no entry. ColorIndexToColor(-1) differs: there bit 15
    // makes it a direct colour.
    EXPECT_EQ(EnginePalette()->GetColor(-1), clNone);
    EnginePalette()->PutColor(99, kBlack);  // nothing to change
    EXPECT_EQ(EnginePalette()->Count(), 16);
}

TEST_F(PaletteTest, PaletteTextLines)
{
    TColorPalette p;
    // The text mixes CRLF and LF line ends and leaves the last line open, so each form has to end
    // a line.
    ReadPaletteText(p,
        "63 0 0 Red\r\n"
        " 32  32  32\r\n"
        "33 1 2   spaced name  \n"
        "63 0\n"       // two numbers: no entry
        "1 x 2 bad\n"  // no number: no entry
        "\n"
        "0 0 0 black\n"
        "64 -1 100 wraps\n"                        // only the low 8 bits count
        "777773866 -2147483648 2147483647 huge");  // no line end
    // Nine lines go in and three of them are rejected. Positions count accepted entries, not
    // lines.
    ASSERT_EQ(p.Count(), 6);
    // 64 gives 256 + 3 = 259, low byte 3; -1 gives -4, which is 252 with no 3 added; 100 gives
    // 403, low byte 147. In the last row 4 * 2147483647 must not overflow 32 bits: the full
    // product exceeds 128 and ends in 252, plus 3 is 255, while a wrapped -4 would stay 252.
    const struct {
        Rgb color;
        const char* name;
    } expected[] = {
        {{255, 0, 0}, "Red"},
        {{128, 128, 128}, "Color 1"},
        {{135, 4, 8}, "spaced name"},
        {{0, 0, 0}, "black"},
        {{3, 252, 147}, "wraps"},
        {{171, 0, 255}, "huge"},
    };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(p.GetColor(i), Color(expected[i].color)) << i;
        EXPECT_EQ(p.Entry(i)->GetName(), QString::fromLatin1(expected[i].name));
    }
}

TEST_F(PaletteTest, WrittenLinesAreAlignedAndNamed)
{
    TColorPalette p;
    p.AddColorName(Color({255, 0, 0}), QStringLiteral("červená"));
    p.AddColorName(Color({8, 16, 200}), QString());
    const QByteArray text = WritePaletteText(p);
    // Components are divided by 4: 255 becomes 63 and 200 becomes 50. The second entry has no
    // name, so its position 1 and its blue 200 stand in the name's place.
    EXPECT_EQ(text,
        dx::encoding::toCodePage(QStringLiteral(" 63   0   0 červená\r\n  2   4  50 1 200\r\n"), "CP1250"));
    TColorPalette again;
    ReadPaletteText(again, text);
    ASSERT_EQ(again.Count(), 2);
    EXPECT_EQ(again.Entry(0)->GetName(), QStringLiteral("červená"));
    EXPECT_EQ(again.GetColor(0), Color({255, 0, 0}));
    // The substitute text is an ordinary name once read back, so a nameless entry does not stay
    // nameless. Its blue does not survive either: 200 is written as 50, which reads as 4*50 + 3 =
    // 203.
    EXPECT_EQ(again.Entry(1)->GetName(), QStringLiteral("1 200"));
}

TEST_F(PaletteTest, LoadingAFileReplacesTheEnginePalette)
{
    const QString path = Write(QStringLiteral("PALETA.TXT"), "63 63 0 yellow\n0 0 0\n");
    SetPaletteFileName(path);
    EXPECT_TRUE(LoadPalette(path));
    ASSERT_EQ(EnginePalette()->Count(), 2);
    EXPECT_EQ(ColorIndexToColor(0), Color({255, 255, 0}));
    EXPECT_EQ(ColorIndexToColor(1), kBlack);
    // Index 2 was a default colour before; the load replaced all 16 entries and did not just
    // overwrite the first two.
    EXPECT_EQ(ColorIndexToColor(2), clNone);
    EXPECT_EQ(PaletteFileName(), path);

    // A file that cannot be read leaves the palette and forgets the name.
    EXPECT_FALSE(LoadPalette(m_dir.path() + QStringLiteral("/missing.txt")));
    EXPECT_EQ(EnginePalette()->Count(), 2);
    EXPECT_TRUE(PaletteFileName().isEmpty());
    // No name: nothing at all.
    SetPaletteFileName(path);
    // False is answered here too, but the file name stays. The answer alone does not tell an empty
    // name from an unreadable file.
    EXPECT_FALSE(LoadPalette(QString()));
    EXPECT_EQ(PaletteFileName(), path);
}

// The link's target is a valid palette, so the refusal comes from the link itself. The palette
// keeps its 16 defaults, as for any file that cannot be read.
TEST_F(PaletteTest, ALinkIsNotRead)
{
    const QString target = Write(QStringLiteral("real.txt"), "63 0 0 Red\n");
    const QString link = m_dir.path() + QStringLiteral("/PALETA.TXT");
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_FALSE(LoadPalette(link));
    EXPECT_EQ(EnginePalette()->Count(), 16);
}

TEST_F(PaletteTest, ShippedPaletteReadsAndWritesBackTheSameBytes)
{
    // DX_SHIPPED_DATA must be a string literal, since it is joined to the file name at compile
    // time.
    const QString path = QStringLiteral(DX_SHIPPED_DATA "/PALETA.TXT");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = f.readAll();
    QList<TColor> defaults;
    // The defaults are copied before the load because LoadPalette refills the same palette object.
    // Six bits hold 192 as 48, which reads as 4*48 + 3 = 195; that is the difference of 3 allowed
    // below.
    for (int i = 0; i < 16; ++i) defaults.append(EnginePalette()->GetColor(i));
    ASSERT_TRUE(LoadPalette(path));
    TColorPalette* p = EnginePalette();
    // Holds only if each line of the file parses and ends with a line feed.
    EXPECT_EQ(p->Count(), bytes.count('\n'));
    // The first sixteen are the default colours as near as six bits give them.
    for (int i = 0; i < 16; ++i)
        for (int shift : {0, 8, 16})
            EXPECT_NEAR((p->GetColor(i) >> shift) & 0xFF, (defaults[i] >> shift) & 0xFF, 3) << i;
    EXPECT_EQ(p->GetColor(13), kBlack);
    EXPECT_EQ(p->Entry(13)->GetName(), QStringLiteral("černá"));
    // Equal bytes are possible because dividing by 4 undoes the reading: 4*c + 3 and 4*c both give
    // c again. A line without a name would break this, since it reads as "Color " and a number and
    // is written with that name.
    EXPECT_EQ(WritePaletteText(*p), bytes);
}

// NextRGBColor and NextColor act as commands: each assignment through the published property
// appends an entry instead of replacing a value.
TEST_F(PaletteTest, ScriptsAppendColours)
{
    TColorPalette p;
    EXPECT_TRUE(
        SetPublishedPropText(&p, QStringLiteral("NextRGBColor"), QStringLiteral(" 10, 20 ,30 , Les ")));
    EXPECT_TRUE(SetPublishedPropText(&p, QStringLiteral("NextRGBColor"), QStringLiteral("1,2")));
    EXPECT_TRUE(SetPublishedPropText(&p, QStringLiteral("NextColor"), QStringLiteral("255")));
    ASSERT_EQ(p.Count(), 3);
    EXPECT_EQ(p.GetColor(0), Color({10, 20, 30}));
    EXPECT_EQ(p.Entry(0)->GetName(), QStringLiteral("Les"));
    EXPECT_EQ(p.GetColor(1), Color({1, 2, 0}));
    EXPECT_EQ(p.Entry(1)->GetName(), QStringLiteral("Color"));
    // 255 is 0x0000FF, and the low byte is red.
    EXPECT_EQ(p.GetColor(2), Color({255, 0, 0}));
    EXPECT_EQ(p.Entry(2)->GetName(), QStringLiteral("Color 2"));
    EXPECT_THROW(p.SetNextRGBColor(QStringLiteral("x,1,2")), Exception);
    // The failed call left no half-read entry behind.
    EXPECT_EQ(p.Count(), 3);
}

TEST_F(PaletteTest, ComponentsReplaceTheirByteOnly)
{
    TRGB_Color c;
    // The value is 0x030201. SetG(200) clears the middle byte and puts in 0xC8, giving 0x03C801;
    // the B and R assignments then lead to 0xFFC800.
    c.SetAsInteger(Color({1, 2, 3}));
    c.SetG(200);
    EXPECT_EQ(c.GetAsInteger(), Color({1, 200, 3}));
    EXPECT_TRUE(SetPublishedPropText(&c, QStringLiteral("B"), QStringLiteral("255")));
    EXPECT_TRUE(SetPublishedPropText(&c, QStringLiteral("R"), QStringLiteral("0")));
    EXPECT_EQ(c.GetAsInteger(), Color({0, 200, 255}));
    EXPECT_EQ(GetPublishedPropText(&c, QStringLiteral("G")), QStringLiteral("200"));
}

// Every new world lists the engine palette, refilled with the defaults.
TEST_F(PaletteTest, NewWorldListsTheEnginePalette)
{
    // Emptying the palette first means that the 16 entries found below come from making the world.
    EnginePalette()->FreeAll();
    TWCSWorld world;
    EXPECT_EQ(world.ColorPalette(), EnginePalette());
    EXPECT_EQ(EnginePalette()->Count(), 16);
}

// The editor sees the rows and the file name; OK rebuilds the palette from
// its rows, a cancel leaves everything.
TEST_F(PaletteTest, EditorRebuildsThePaletteOnOk)
{
    // Needs a process in which no earlier test left an editor installed.
    EXPECT_FALSE(EditPalette());  // no editor installed
    SetPaletteFileName(QStringLiteral("PALETA.TXT"));
    QList<TPaletteRow> seen;
    // The editor refers to the local variable seen, so it must not stay installed after this test.
    const TPaletteEditor previous = SetPaletteEditor([&](QList<TPaletteRow>& rows, QString& fileName) {
        seen = rows;
        EXPECT_EQ(fileName, QStringLiteral("PALETA.TXT"));
        // Dropping the first row and appending one keeps the count at 16 but moves the others down
        // by one: black goes from 13 to 12 and the new colour takes 15.
        rows.removeFirst();
        rows.append({RGBToColor(1, 2, 3), QStringLiteral("nová")});
        fileName = QStringLiteral("jina.txt");
        return true;
    });
    EXPECT_TRUE(EditPalette());
    ASSERT_EQ(seen.size(), 16);
    EXPECT_EQ(seen[13], (TPaletteRow {kBlack, QStringLiteral("Color 13")}));
    ASSERT_EQ(EnginePalette()->Count(), 16);
    EXPECT_EQ(ColorIndexToColor(12), kBlack);
    EXPECT_EQ(ColorIndexToColor(15), RGBToColor(1, 2, 3));
    EXPECT_EQ(EnginePalette()->Entry(15)->GetName(), QStringLiteral("nová"));
    EXPECT_EQ(PaletteFileName(), QStringLiteral("jina.txt"));

    // Spoils both arguments before it cancels, so the test fails if the editor's changes reach the
    // palette or the file name without an OK.
    SetPaletteEditor([](QList<TPaletteRow>& rows, QString& fileName) {
        rows.clear();
        fileName.clear();
        return false;  // Storno
    });
    EXPECT_FALSE(EditPalette());
    EXPECT_EQ(EnginePalette()->Count(), 16);
    EXPECT_EQ(PaletteFileName(), QStringLiteral("jina.txt"));
    // The editor is process-wide state that TearDown does not reset.
    SetPaletteEditor(previous);
}

// The editor's own reading names a nameless colour by its value; its rows
// are written as a palette is.
TEST_F(PaletteTest, EditorRowsReadAndWritten)
{
    const QList<TPaletteRow> rows = ReadPaletteRows("63 0 0 Red\n0 0 63\nbad line\n");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (TPaletteRow {RGBToColor(255, 0, 0), QStringLiteral("Red")}));
    // Blue is the top byte of the colour, so the name is the decimal number 16711680.
    EXPECT_EQ(rows[1], (TPaletteRow {RGBToColor(0, 0, 255), QString::number(0xFF0000)}));
    EXPECT_EQ(WritePaletteRows(
                  {{RGBToColor(255, 0, 0), QStringLiteral("Red")}, {RGBToColor(0, 0, 200), QString()}}),
        QByteArray(" 63   0   0 Red\r\n  0   0  50 1 200\r\n"));
    // SetUp has just filled the engine palette, so this keeps DefaultPaletteRows and
    // InitDefaultPalette in step, names included.
    const QList<TPaletteRow> defaults = DefaultPaletteRows();
    ASSERT_EQ(defaults.size(), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(defaults[i].color, EnginePalette()->GetColor(i));
        EXPECT_EQ(defaults[i].name, EnginePalette()->Entry(i)->GetName());
    }
}
