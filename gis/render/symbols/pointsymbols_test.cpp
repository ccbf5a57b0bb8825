/*
 * Tests the symbol font list, the drawing and outlining of vector point symbols, and the reader of
 * the picture symbol list. Most drawing tests build a Fixture, call PaintSymbol and compare the
 * strokes kept by the recording sink with sizes worked out from the scales. A symbol number is the
 * font number times 1000 plus a character code, so 1066 is 'B' of font 1. Messages are checked
 * through the headless user interface, because some failures must stay silent and a missing font
 * file must be told only once.
 */
#include "gis/render/symbols/pointsymbols.h"

#include "gis/geometry/geometry.h"
#include "gis/render/symbols/symbolsink_test.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <numbers>

using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

namespace {

constexpr double Pi = std::numbers::pi;
// Both macros must expand to quoted strings, as QStringLiteral takes only a literal. The source
// directory holds the lists Fonty.txt and SymbolZ.xml, the build directory the font Znacky.CHR.
const QString SourceSymbols = QStringLiteral(DX_SYMBOLS_SOURCE);
const QString BuildSymbols = QStringLiteral(DX_SYMBOLS_BUILD);

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A fatal ASSERT cannot be used in a function that returns a value, so a file that does not
    // open is recorded as a failure and the caller goes on with empty bytes.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // ASSERT leaves only this helper, not the test that called it. The bytes reach the disk when f
    // is destroyed at the end, so the file is complete once the call returns.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// The shipped font list over the built symbol font, drawing on a recording
// sink at 1:5000, virtual scale 5000, a device unit a decimetre of model.
struct Fixture {
    // The order of the members matters: they are destroyed from the last to the first, so symbols
    // goes before the sink it points to, and scoped before the ui it was given.
    HeadlessUi ui;
    ScopedUi scoped {ui};
    TRecordingSink sink;
    TOrvikSymbols symbols;
    explicit Fixture(const QByteArray* list = nullptr, const QString& dir = BuildSymbols)
    {
        sink.Scale.Scale = 5000;
        sink.Scale.VirtualScale = 5000;
        sink.Scale.MultX = sink.Scale.MultY = 0.1;
        // With a list the fonts come from those bytes, and dir says where their files are looked
        // for; without one the shipped Fonty.txt is used.
        if (list)
            symbols.CreateFromBytes(*list, dir);
        else
            symbols.CreateAll(QDir(SourceSymbols).filePath(QStringLiteral("Fonty.txt")), dir);
        symbols.SetDevice(&sink);
    }
    QStringList Messages() const { return ui.texts(Interaction::Kind::Message); }
};

// The tolerance is needed because turned corners go through sine and cosine, and cos(Pi / 2) in
// doubles is not exactly zero.
void ExpectNear(TDoubleCoord got, TDoubleCoord want, const char* what)
{
    EXPECT_NEAR(got.X, want.X, 1e-9) << what;
    EXPECT_NEAR(got.Y, want.Y, 1e-9) << what;
}

}  // namespace

TEST(FontList, LinesReadAsTheyStand)
{
    struct Case {
        const char* line;
        bool kept;
        qint32 number;
        const char* name;
        quint8 mode;
        double height;
        double pen;
    };
    // The letter gives the mode by its first character in either case: M is 2, D is 1, anything
    // else 0. A height that is missing, not finite, below 0.0001 or written with a comma drops the
    // line, while a bad or missing pen only becomes 0. The number must be positive and fit 32
    // bits, but one stray character before it, as in "#9", is passed over.
    const Case cases[] = {
        {"1 Znacky.CHR M 3.0 0.25", true, 1, "Znacky.CHR", 2, 3.0, 0.25},
        {"2 a.chr m 1.5 0.1", true, 2, "a.chr", 2, 1.5, 0.1},
        {"3 b.chr D 10 0.35", true, 3, "b.chr", 1, 10, 0.35},
        {"4 c.chr d 2.5 0", true, 4, "c.chr", 1, 2.5, 0},
        {"5 d.chr S 8 0.2", true, 5, "d.chr", 0, 8, 0.2},
        {"6 e.chr X 8 0.2", true, 6, "e.chr", 0, 8, 0.2},
        {"  7\tf.chr\tM\t4\t0.5\r", true, 7, "f.chr", 2, 4, 0.5},
        {"\xEF\xBB\xBF"
         "8 g.chr M 4 0.5",
            true, 8, "g.chr", 2, 4, 0.5},
        {"#9 h.chr M 4 0.5", true, 9, "h.chr", 2, 4, 0.5},
        {"+10 i.chr Mm 4 0.5", true, 10, "i.chr", 2, 4, 0.5},
        {"11 j.chr M 0.0001", true, 11, "j.chr", 2, 0.0001, 0},
        {"12 k.chr M 4 1,5", true, 12, "k.chr", 2, 4, 0},
        {"1 l.chr M 0 0.2", false, 0, "", 0, 0, 0},
        {"1 l.chr M 0.00009 0.2", false, 0, "", 0, 0, 0},
        {"1 l.chr M -3 0.2", false, 0, "", 0, 0, 0},
        {"1 l.chr M 3,5 0.2", false, 0, "", 0, 0, 0},
        {"1 l.chr M nan 0.2", false, 0, "", 0, 0, 0},
        {"1 l.chr M inf 0.2", false, 0, "", 0, 0, 0},
        {"1 l.chr M", false, 0, "", 0, 0, 0},
        {"0 l.chr M 3 0.2", false, 0, "", 0, 0, 0},
        {"-4 l.chr M 3 0.2", false, 0, "", 0, 0, 0},
        {"99999999999 l.chr M 3 0.2", false, 0, "", 0, 0, 0},
        {"Znacky.CHR M 3 0.2", false, 0, "", 0, 0, 0},
        {"   ", false, 0, "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::vector<TBGIFontFile> files = ReadFontList(QByteArray(c.line));
        // Stops the test here if the count is wrong, since files[0] is read below.
        ASSERT_EQ(files.size(), c.kept ? 1u : 0u);
        if (!c.kept) continue;
        EXPECT_EQ(files[0].FNumber, c.number);
        EXPECT_EQ(files[0].Name, QString::fromUtf8(c.name));
        EXPECT_EQ(files[0].FMode, c.mode);
        EXPECT_DOUBLE_EQ(files[0].FHeigth, c.height);
        EXPECT_DOUBLE_EQ(files[0].FPenWidth, c.pen);
    }
}

TEST(FontList, ShippedListAndDamagedCopies)
{
    const QByteArray shipped = ReadAll(QDir(SourceSymbols).filePath(QStringLiteral("Fonty.txt")));
    const std::vector<TBGIFontFile> files = ReadFontList(shipped);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].FNumber, 1);
    EXPECT_EQ(files[1].FNumber, 2);
    // Both entries name one file; FontsOfOneFileShareOneLoad depends on this.
    EXPECT_EQ(files[0].Name, files[1].Name);

    // Empty lines between, Windows line ends, a line cut short, bytes that
    // are no text: the good lines stay, the rest goes.
    QByteArray damaged = shipped;
    // Each line now ends in a carriage return and is followed by an empty line, so both must be
    // ignored for the count to stay at 2.
    damaged.replace("\n", "\r\n\r\n");
    damaged.append("3 Znacky.CHR M");
    // The length is given because the bytes hold a zero, at which a plain C string would end.
    damaged.append("\n\xff\xfe\x00\x01 \x80\n", 8);
    EXPECT_EQ(ReadFontList(damaged).size(), 2u);
    // Keeps the first line, its line end and five characters of the second. Five characters cannot
    // hold a number, a name, a mode and a height with blanks between them, so only the first entry
    // is left.
    EXPECT_TRUE(ReadFontList(shipped.left(shipped.indexOf('\n') + 6)).size() == 1u);
    EXPECT_TRUE(ReadFontList(QByteArray()).empty());
}

TEST(PointSymbols, SizeInMillimetresAtTheVirtualScaleAndPen)
{
    Fixture f;
    ASSERT_TRUE(f.symbols.HasFont());
    // Font 1: 3 mm at the virtual scale 5000 = 15 m; the triangle of 'A'
    // fills the box of its capital height.
    f.symbols.PaintSymbol(1000, 2000, 0, TSymbolColor::Index(4), 1065);
    // The first stroke is read below, so an empty recording has to end the test here.
    ASSERT_FALSE(f.sink.Strokes.empty());
    TDoubleRect r = f.sink.StrokeBounds();
    EXPECT_NEAR(r.MinX, 1000, 1e-9);
    EXPECT_NEAR(r.MinY, 2000, 1e-9);
    EXPECT_NEAR(r.MaxX, 1015, 1e-9);
    EXPECT_NEAR(r.MaxY, 2015, 1e-9);
    EXPECT_EQ(f.sink.Strokes[0].Color, TSymbolColor::Index(4));
    // 0.25 mm at 1:5000 is 1.25 m, 12.5 device units, ties to even.
    EXPECT_EQ(f.sink.Strokes[0].Width, 12);

    // A virtual scale of 10000 doubles the symbol and its pen.
    f.sink.Strokes.clear();
    // Scale stays at 5000, so the doubling can come only from the virtual scale: 3 mm at 10000 is
    // 30 m, and the pen of 0.25 mm is 2.5 m or 25 device units, with no tie to round.
    f.sink.Scale.VirtualScale = 10000;
    f.symbols.PaintSymbol(0, 0, 0, TSymbolColor::Rgb(0xFF), 1066);
    r = f.sink.StrokeBounds();
    EXPECT_NEAR(r.MaxX - r.MinX, 30, 1e-9);
    EXPECT_NEAR(r.MaxY - r.MinY, 30, 1e-9);
    EXPECT_EQ(f.sink.Strokes[0].Width, 25);
    EXPECT_EQ(f.sink.Strokes[0].Color, TSymbolColor::Rgb(0xFF));

    // Font 2 is in metres: 10 m whatever the scales.
    f.sink.Strokes.clear();
    // The virtual scale is still 10000 here; a height in metres must not follow it.
    f.symbols.PaintSymbol(0, 0, 0, TSymbolColor::Index(1), 2066);
    r = f.sink.StrokeBounds();
    EXPECT_NEAR(r.MaxX - r.MinX, 10, 1e-9);
    EXPECT_NEAR(r.MaxY - r.MinY, 10, 1e-9);
    EXPECT_TRUE(f.Messages().isEmpty());
}

TEST(PointSymbols, DirectionTurnsTheSymbolAboutItsPoint)
{
    struct Case {
        double angle;
        TDoubleRect bounds;
    };
    // Angles are in radians and turn to the left. A quarter turn takes a corner (15, 15) to (-15,
    // 15), so the box from x 100 to 115 moves to 85 to 100 while y stays at 200 to 215.
    const Case cases[] = {
        {0, {100, 200, 115, 215}},
        {Pi / 2, {85, 200, 100, 215}},
        {Pi, {85, 185, 100, 200}},
        {-Pi / 2, {100, 185, 115, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        // A new fixture for each angle, as strokes left from the turn before would widen the
        // bounds.
        Fixture f;
        // The square of 'B' runs round the whole box.
        f.symbols.PaintSymbol(100, 200, c.angle, TSymbolColor::Index(1), 1066);
        const TDoubleRect r = f.sink.StrokeBounds();
        EXPECT_NEAR(r.MinX, c.bounds.MinX, 1e-9);
        EXPECT_NEAR(r.MinY, c.bounds.MinY, 1e-9);
        EXPECT_NEAR(r.MaxX, c.bounds.MaxX, 1e-9);
        EXPECT_NEAR(r.MaxY, c.bounds.MaxY, 1e-9);
    }
}

TEST(PointSymbols, NumbersThatAreNoVectorSymbolDrawNothingQuietly)
{
    Fixture f;
    // Below 1000, a font without an entry, a code beyond one byte, a
    // character the font does not hold, a negative number.
    for (const qint32 number : {0, 65, 999, 3065, 1000 * 7 + 65, 1300, 1999, 1001, -1065}) {
        SCOPED_TRACE(number);
        f.symbols.PaintSymbol(0, 0, 0, TSymbolColor::Index(1), number);
        EXPECT_TRUE(f.sink.Strokes.empty());
        // Filled with known values, so that the check of MaxY below shows that a refused outline
        // leaves the caller's rectangle as it was.
        TDoubleRect r {1, 2, 3, 4};
        TPointElement p;
        // Lets through every number in the list but 1001: its font exists and its code 1 fits a
        // byte, only the character is absent, and the test makes no demand on the outline in that
        // case.
        if (number < 1000 || number / 1000 > 2 || number % 1000 > 255) {
            EXPECT_FALSE(f.symbols.OpsanyObdelnik(p, number, r));
            EXPECT_DOUBLE_EQ(r.MaxY, 4);
        }
    }
    EXPECT_TRUE(f.Messages().isEmpty());
    EXPECT_EQ(f.symbols.GetFileCode(3), nullptr);
    ASSERT_NE(f.symbols.GetFileCode(2), nullptr);
    EXPECT_EQ(f.symbols.GetFileCode(2)->FMode, 1);
}

TEST(PointSymbols, FontsOfOneFileShareOneLoad)
{
    Fixture f;
    f.symbols.PaintSymbol(0, 0, 0, TSymbolColor::Index(1), 1065);
    f.symbols.PaintSymbol(0, 0, 0, TSymbolColor::Index(1), 2066);
    f.symbols.PaintSymbol(0, 0, 0, TSymbolColor::Index(1), 1067);
    ASSERT_NE(f.symbols.BGIS(), nullptr);
    // Three symbols of two fonts, but both fonts name the same file, so it is read once.
    EXPECT_EQ(f.symbols.BGIS()->Loads(), 1);
    // The number follows the font used last, here that of 1067, even though nothing was loaded
    // again.
    EXPECT_EQ(f.symbols.BGIS()->FNumber(), 1);
    // The recording holds one stroke for 'A', one for 'B' and two for 1067, which is 'C'.
    EXPECT_EQ(f.sink.Strokes.size(), 1u + 1u + 2u);
}

TEST(PointSymbols, SwitchesBetweenFontFilesAndToldOnceOfAMissingOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Both copies have the same content, so a second load can only be due to the different file
    // name.
    const QByteArray font = ReadAll(QDir(BuildSymbols).filePath(QStringLiteral("Znacky.CHR")));
    WriteFile(dir.filePath(QStringLiteral("a.chr")), font);
    WriteFile(dir.filePath(QStringLiteral("b.chr")), font);
    // The same bytes without the signature of a symbol font.
    WriteFile(dir.filePath(QStringLiteral("bez.chr")), QByteArray("XX") + font.mid(2));
    const QByteArray list = "1 a.chr D 1 0\n2 b.chr D 2 0\n3 chybi.chr D 1 0\n4 bez.chr D 1 0\n";
    Fixture f(&list, dir.path());

    f.symbols.PaintSymbol(0, 0, 0, TSymbolColor::Index(1), 1066);
    f.symbols.PaintSymbol(0, 0, 0, TSymbolColor::Index(1), 2066);
    f.symbols.PaintSymbol(0, 0, 0, TSymbolColor::Index(1), 1066);
    // Only one font file is held at a time: a.chr, b.chr and then a.chr again make three loads.
    EXPECT_EQ(f.symbols.BGIS()->Loads(), 3);
    ASSERT_EQ(f.sink.Strokes.size(), 3u);
    // The second stroke belongs to font 2, whose height is 2 m, so the third point of its square
    // lies at y = 2. A font left over from the first symbol would give 1.
    EXPECT_NEAR(f.sink.Strokes[1].Points[2].Y, 2, 1e-9);
    EXPECT_TRUE(f.Messages().isEmpty());

    f.sink.Strokes.clear();
    f.symbols.PaintSymbol(0, 0, 0, TSymbolColor::Index(1), 3066);
    f.symbols.PaintSymbol(0, 0, 0, TSymbolColor::Index(1), 3066);
    f.symbols.PaintSymbol(0, 0, 0, TSymbolColor::Index(1), 1066);
    // Asked for again after a good font was drawn in between; the missing file must still not be
    // told a second time.
    f.symbols.PaintSymbol(0, 0, 0, TSymbolColor::Index(1), 3066);
    EXPECT_EQ(f.sink.Strokes.size(), 1u);
    ASSERT_EQ(f.Messages().size(), 1);
    EXPECT_TRUE(f.Messages()[0].contains(QStringLiteral("chybi.chr")));

    f.sink.Strokes.clear();
    f.symbols.PaintSymbol(0, 0, 0, TSymbolColor::Index(1), 4066);
    EXPECT_TRUE(f.sink.Strokes.empty());
    // After a file without the signature no font counts as loaded, hence -1. The message count
    // below stays at 1 because this refusal is silent.
    EXPECT_EQ(f.symbols.BGIS()->FNumber(), -1);
    EXPECT_EQ(f.Messages().size(), 1);
}

TEST(PointSymbols, InterpretAndOutlineFollowTheGeometry)
{
    Fixture f;
    TPointElement p;
    p.SetX(500);
    p.SetY(600);
    p.SetAngle(Pi / 2);
    // InterpretSymbol is given no colour and draws with the pen colour the sink already has, so it
    // is set to a value that can be recognised.
    f.sink.SetPenColor(TSymbolColor::Index(9));
    f.symbols.InterpretSymbol(p, 1066);
    ASSERT_FALSE(f.sink.Strokes.empty());
    EXPECT_EQ(f.sink.Strokes[0].Color, TSymbolColor::Index(9));
    EXPECT_EQ(f.sink.Strokes[0].Width, 12);
    const TDoubleRect drawn = f.sink.StrokeBounds();

    // The corners are the lower left, lower right, upper left and upper right of the upright
    // symbol. After the quarter turn the lower right one, 15 m along x, stands 15 m above the
    // point.
    TDoubleCoord lld, ppd, llh, pph;
    ASSERT_TRUE(f.symbols.OpsanyKosodelnik(p, 1066, lld, ppd, llh, pph));
    // 15 m high, the advance of 12 units wide; turned a quarter left.
    ExpectNear(lld, {500, 600}, "LLD");
    ExpectNear(ppd, {500, 615}, "PPD");
    ExpectNear(llh, {485, 600}, "LLH");
    ExpectNear(pph, {485, 615}, "PPH");
    TDoubleRect r;
    ASSERT_TRUE(f.symbols.OpsanyObdelnik(p, 1066, r));
    EXPECT_NEAR(r.MinX, 485, 1e-9);
    EXPECT_NEAR(r.MaxX, 500, 1e-9);
    EXPECT_NEAR(r.MinY, 600, 1e-9);
    EXPECT_NEAR(r.MaxY, 615, 1e-9);
    // What is drawn lies inside the outline.
    EXPECT_GE(drawn.MinX, r.MinX - 1e-9);
    EXPECT_LE(drawn.MaxX, r.MaxX + 1e-9);
    EXPECT_GE(drawn.MinY, r.MinY - 1e-9);
    EXPECT_LE(drawn.MaxY, r.MaxY + 1e-9);
    // The outline neither draws nor loads a text font.
    EXPECT_EQ(f.sink.Strokes.size(), 1u);
    EXPECT_TRUE(f.Messages().isEmpty());
}

TEST(PointSymbols, WithoutAListOrADeviceNothingIsDrawn)
{
    HeadlessUi ui;
    ScopedUi scoped {ui};
    TOrvikSymbols none;
    // The list cannot be opened. The object stays usable but has no font, and the message check at
    // the end of the test covers it too, so this must not be told.
    none.CreateAll(QStringLiteral("/nonexistent/Fonty.txt"), BuildSymbols);
    EXPECT_FALSE(none.HasFont());
    TRecordingSink sink;
    sink.Scale.VirtualScale = 5000;
    sink.Scale.MultX = sink.Scale.MultY = 0.1;
    none.SetDevice(&sink);
    none.PaintSymbol(0, 0, 0, TSymbolColor::Index(1), 1065);
    EXPECT_TRUE(sink.Strokes.empty());

    TOrvikSymbols noDevice;
    noDevice.CreateAll(QDir(SourceSymbols).filePath(QStringLiteral("Fonty.txt")), BuildSymbols);
    noDevice.PaintSymbol(0, 0, 0, TSymbolColor::Index(1), 1065);
    TPointElement p;
    TDoubleRect r;
    // An outline needs no device, unlike the painting just before it, which had to do nothing.
    EXPECT_TRUE(noDevice.OpsanyObdelnik(p, 1065, r));
    EXPECT_TRUE(ui.texts(Interaction::Kind::Message).isEmpty());
}

TEST(SymbolZ, ShippedList)
{
    std::vector<TBMSymbolRecord> records;
    ASSERT_EQ(LoadSymbolZ(SourceSymbols, records), 0);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].code, 1);
    EXPECT_EQ(records[0].FileName, QStringLiteral("studna.png"));
    EXPECT_EQ(records[0].Width, 32);
    EXPECT_EQ(records[0].X, 16);
    EXPECT_EQ(records[0].Y, 16);
    EXPECT_EQ(records[0].Comment, QStringLiteral("Studna"));
    // The third entry shows that a size of zero is a valid result and does not drop the record.
    EXPECT_EQ(records[2].Width, 0);
    EXPECT_EQ(records[2].Height, 0);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Puts in a record that must disappear: a failed load, here 1 for a folder without the list,
    // has to empty the caller's vector and not leave old entries.
    records.push_back({});
    EXPECT_EQ(LoadSymbolZ(dir.path(), records), 1);
    EXPECT_TRUE(records.empty());
}

TEST(SymbolZ, AttributesAndDamagedDocuments)
{
    struct Case {
        const char* xml;
        int error;
        int count;
        TBMSymbolRecord first;
    };
    // A width or height that is there but no number becomes 50 and an X becomes 25, while
    // attributes left out become 0. Element names match in either case, and only direct children
    // of the root count, so the nested code 3 is not read. A wrong root or any damage to the
    // document gives 2 and no records, even if a good record came first.
    const Case cases[] = {
        {"<SymbolZ><PSYMBOL code='7' width='abc' height='x' X='?' Y='' file='a.png'/></SymbolZ>", 0, 1,
            {7, QStringLiteral("a.png"), 50, 50, 25, 0, {}}},
        {"<symbolz><psymbol code='zz' Y='3' comment='Č'/></symbolz>", 0, 1,
            {0, {}, 0, 0, 0, 3, QStringLiteral("Č")}},
        {"<symbolz><other code='1'/><psymbol code='2'><psymbol code='3'/></psymbol></symbolz>", 0, 1,
            {2, {}, 0, 0, 0, 0, {}}},
        {"<symbolz/>", 0, 0, {}},
        {"<symbols><psymbol code='1'/></symbols>", 2, 0, {}},
        {"<symbolz><psymbol code='1'/><psymbol code='2'", 2, 0, {}},
        {"<symbolz><psymbol code='1'/></symbolz><extra/>", 2, 0, {}},
        {"not xml at all", 2, 0, {}},
        {"", 2, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        std::vector<TBMSymbolRecord> records;
        EXPECT_EQ(ReadSymbolZ(QByteArray(c.xml), records), c.error);
        ASSERT_EQ(int(records.size()), c.count);
        if (c.count == 0) continue;
        const TBMSymbolRecord& r = records[0];
        EXPECT_EQ(r.code, c.first.code);
        EXPECT_EQ(r.FileName, c.first.FileName);
        EXPECT_EQ(r.Width, c.first.Width);
        EXPECT_EQ(r.Height, c.first.Height);
        EXPECT_EQ(r.X, c.first.X);
        EXPECT_EQ(r.Y, c.first.Y);
        EXPECT_EQ(r.Comment, c.first.Comment);
    }

    // The shipped list cut anywhere inside is no list.
    const QByteArray shipped = ReadAll(QDir(SourceSymbols).filePath(QStringLiteral("SymbolZ.xml")));
    // The cuts end 12 bytes before the end, as one that took away only white space after the
    // closing tag would leave a whole document.
    for (qsizetype cut = 40; cut < shipped.size() - 12; cut += 17) {
        std::vector<TBMSymbolRecord> records;
        EXPECT_EQ(ReadSymbolZ(shipped.left(cut), records), 2) << cut;
        EXPECT_TRUE(records.empty());
    }
}

TEST(PointSymbols, AFontListNamingADeviceOrAFolderIsToldNotRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("slozka")));
    // The third font is named by its absolute path and is expected to draw, so /dev/zero cannot be
    // refused merely for being an absolute name.
    const QByteArray list = "1 /dev/zero D 1 0\n2 slozka D 1 0\n3 "
        + QDir(BuildSymbols).absoluteFilePath(QStringLiteral("Znacky.CHR")).toUtf8() + " D 1 0\n";
    Fixture f(&list, dir.path());
    f.symbols.PaintSymbol(0, 0, 0, TSymbolColor::Index(1), 1066);
    f.symbols.PaintSymbol(0, 0, 0, TSymbolColor::Index(1), 2066);
    EXPECT_TRUE(f.sink.Strokes.empty());
    // A name with a zero character in it, whose part before the zero is
    // a device.
    const QByteArray zero("4 /dev/zero\0x D 1 0\n", 20);
    Fixture g(&zero, dir.path());
    g.symbols.PaintSymbol(0, 0, 0, TSymbolColor::Index(1), 4066);
    EXPECT_TRUE(g.sink.Strokes.empty());
    EXPECT_EQ(g.Messages().size(), 1);
    ASSERT_FALSE(f.Messages().isEmpty());
    EXPECT_TRUE(f.Messages()[0].contains(QStringLiteral("/dev/zero")));
    // A good font after them still draws.
    f.symbols.PaintSymbol(0, 0, 0, TSymbolColor::Index(1), 3066);
    EXPECT_EQ(f.sink.Strokes.size(), 1u);
}

TEST(PointSymbols, EachHeightModeSizesTheSymbol)
{
    // The square of 'B' at scale 1:2000 and virtual scale 5000.
    struct Case {
        const char* line;
        double side;
    };
    // The last case shows that an unknown letter is sized like S: 2000 * 8 * 0.000376 = 6.016 m.
    // The M case gives 10 m.
    const Case cases[] = {
        {"1 Znacky.CHR S 8 0", 2000 * 8 * 0.000376},  // Didot points at the scale
        {"1 Znacky.CHR D 7.5 0", 7.5},                // metres
        {"1 Znacky.CHR M 2 0", 5000 * 2 / 1000.0},    // millimetres at the virtual scale
        {"1 Znacky.CHR Q 8 0", 2000 * 8 * 0.000376},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const QByteArray list(c.line);
        Fixture f(&list);
        // Differs from the virtual scale of 5000, so a mode that took the wrong one of the two
        // would give another side.
        f.sink.Scale.Scale = 2000;
        f.symbols.PaintSymbol(0, 0, 0, TSymbolColor::Index(1), 1066);
        const TDoubleRect r = f.sink.StrokeBounds();
        EXPECT_NEAR(r.MaxX - r.MinX, c.side, 1e-9);
        EXPECT_NEAR(r.MaxY - r.MinY, c.side, 1e-9);
        // The lists give a pen of 0, which must stay 0 and not be raised to a smallest width.
        EXPECT_EQ(f.sink.Strokes.at(0).Width, 0);
        TPointElement p;
        p.SetX(0);
        p.SetY(0);
        TDoubleRect outline;
        ASSERT_TRUE(f.symbols.OpsanyObdelnik(p, 1066, outline));
        EXPECT_NEAR(outline.MaxY - outline.MinY, c.side, 1e-9);
    }
}

TEST(PointSymbols, AHeightOrPositionBeyondNumbersDrawsNothing)
{
    // 1e305 Didot points at 1:5000 overflow; so does a position of 1e308
    // once the symbol is added to it, and a position that is no number.
    struct Case {
        const char* line;
        double x;
    };
    // In the first two cases the product of 5000 and the height, 5e308 or 5e309, is already beyond
    // the largest double of about 1.8e308, before any smaller factor is applied.
    const Case cases[] = {
        {"1 Znacky.CHR S 1e305 0", 0},
        {"1 Znacky.CHR M 1e306 0", 0},
        {"1 Znacky.CHR D 1e307 0", 1.7e308},
        {"1 Znacky.CHR D 1 0", std::nan("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const QByteArray list(c.line);
        Fixture f(&list);
        f.symbols.PaintSymbol(c.x, 0, 0.5, TSymbolColor::Index(1), 1066);
        EXPECT_TRUE(f.sink.Strokes.empty());
        TDoubleCoord a, b, d, e;
        // The outline must refuse the same input as the drawing.
        EXPECT_FALSE(f.symbols.Kosodelnik(c.x, 0, 0.5, 1066, a, b, d, e));
    }
    // The same list at a sane height still draws.
    const QByteArray list("1 Znacky.CHR S 1e5 0");
    Fixture f(&list);
    f.symbols.PaintSymbol(0, 0, 0.5, TSymbolColor::Index(1), 1066);
    EXPECT_FALSE(f.sink.Strokes.empty());
}
