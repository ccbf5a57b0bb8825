// The symbols of our symbol directory (the symbol files of data/: Srafy.txt,
// linzn.txt, Fonty.txt, Styly.txt; the symbol font Znacky and the stroke
// font Simp as the build writes them) drawn
// through the symbol surface of a bitmap device into small images, which
// must equal the golden images kept as text beside this file
// (symbolimages_NAME.txt), pixel for
// pixel (devices draw without antialiasing). A golden is a text image of
// our own: "size W H", then one line "C RRGGBB" for each colour of its
// palette, then "pixels" and H lines of W characters. On a mismatch the
// image drawn is written into the build folder (PNG and the same text) and
// the failure says where; with DX_WRITE_GOLDENS set the goldens are written
// anew into the source folder, to be looked at before they are kept.
//
// One model metre is one pixel: model (x, y) is device (x, 80 - y), and a
// millimetre at the virtual scale 1:5000 is 5 pixels.
#include "gis/render/layers/devicesymbols.h"

#include "core/model/messages.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/palette.h"
#include "gis/render/devices/device.h"
#include "gis/render/layers/registration.h"
#include "gis/render/symbols/hatching.h"
#include "gis/render/symbols/pointsymbols.h"
#include "gis/render/symbols/symbolsink.h"
#include "platform/encoding/codepage.h"
#include "platform/encoding/czechletters.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 80;
constexpr qint32 kBlackBgr = 0x000000;
constexpr qint32 kRedBgr = 0x0000FF;
constexpr qint32 kBlueBgr = 0xFF0000;
constexpr QRgb kWhite = 0xFFFFFFFF;

const QString FontDir = QStringLiteral(DX_STROKE_FONTS);
const QString SymbolFiles = QStringLiteral(DX_SYMBOL_FILES);
const QString GoldenDir = QStringLiteral(DX_SYMBOL_GOLDENS);

// ---- the text images ----

QString ImageText(const QImage& image)
{
    const QString chars = QStringLiteral(".#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QMap<QRgb, QChar> palette;
    std::vector<QRgb> order;
    QString rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y) | 0xFF000000;
            if (!palette.contains(c)) {
                // White is always '.', black '#' when there.
                const qsizetype other
                    = 2 + palette.size() - palette.contains(kWhite) - palette.contains(0xFF000000);
                QChar ch = c == kWhite ? QChar(u'.') : c == 0xFF000000 ? QChar(u'#') : QChar(u'?');
                if (c != kWhite && c != 0xFF000000 && other < chars.size()) ch = chars[other];
                palette.insert(c, ch);
                order.push_back(c);
            }
            rows += palette.value(c);
        }
        rows += QLatin1Char('\n');
    }
    QString text = QStringLiteral("size %1 %2\n").arg(image.width()).arg(image.height());
    for (QRgb c : order)
        text += QStringLiteral("%1 %2\n")
                    .arg(palette.value(c))
                    .arg(QString::number(c & 0xFFFFFF, 16).rightJustified(6, QLatin1Char('0')).toUpper());
    return text + QStringLiteral("pixels\n") + rows;
}

// The image of a golden text; a null image when the text is no such image.
QImage TextImage(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty()) return {};
    const QStringList size = lines.takeFirst().split(QLatin1Char(' '));
    if (size.size() != 3 || size[0] != QLatin1String("size")) return {};
    const int w = size[1].toInt(), h = size[2].toInt();
    if (w <= 0 || h <= 0) return {};
    QMap<QChar, QRgb> palette;
    while (!lines.isEmpty() && lines.first() != QLatin1String("pixels")) {
        const QString line = lines.takeFirst();
        if (line.size() != 8) return {};
        palette.insert(line[0], 0xFF000000 | line.mid(2).toUInt(nullptr, 16));
    }
    if (lines.size() != h + 1) return {};
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const QString& row = lines[y + 1];
        if (row.size() != w) return {};
        for (int x = 0; x < w; ++x) {
            if (!palette.contains(row[x])) return {};
            image.setPixel(x, y, palette.value(row[x]));
        }
    }
    return image;
}

// Whether the image equals the golden; on a mismatch the image is written
// into the build folder and the message tells where and how many pixels
// differ.
::testing::AssertionResult MatchesGolden(
    const QImage& image, const QString& name, const QString& goldenDir = GoldenDir)
{
    const QString goldenPath
        = QDir(goldenDir).filePath(QStringLiteral("symbolimages_") + name + QStringLiteral(".txt"));
    if (qEnvironmentVariableIsSet("DX_WRITE_GOLDENS")) {
        QFile out(goldenPath);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return ::testing::AssertionFailure() << "cannot write " << goldenPath.toStdString();
        out.write(ImageText(image).toUtf8());
    }
    QFile in(goldenPath);
    QImage golden;
    if (in.open(QIODevice::ReadOnly)) golden = TextImage(QString::fromUtf8(in.readAll()));
    qint64 differ = -1;
    if (!golden.isNull() && golden.size() == image.size()) {
        differ = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                differ += (golden.pixel(x, y) | 0xFF000000) != (image.pixel(x, y) | 0xFF000000);
        if (differ == 0) return ::testing::AssertionSuccess();
    }
    const QString actual = QDir::current().absoluteFilePath(QStringLiteral("symbolimage_") + name);
    image.save(actual + QStringLiteral(".png"));
    QFile text(actual + QStringLiteral(".txt"));
    if (text.open(QIODevice::WriteOnly | QIODevice::Truncate)) text.write(ImageText(image).toUtf8());
    auto failure = ::testing::AssertionFailure();
    if (differ < 0)
        failure << "golden " << goldenPath.toStdString() << " is missing or no text image";
    else
        failure << differ << " pixels differ from the golden " << goldenPath.toStdString();
    return failure << "; the image drawn is " << actual.toStdString() << ".png (and .txt)";
}

// ---- drawing ----

class SymbolImages : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterLayerRendererClasses();
        InitDefaultPalette();
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"Srafy.txt", "linzn.txt", "Fonty.txt", "Styly.txt"})
            ASSERT_TRUE(QFile::copy(
                QDir(SymbolFiles).filePath(QLatin1String(name)), dir.filePath(QLatin1String(name))));
        for (const char* name : {"Simp.CHR", "Simp.LVF", "Simp.KVF", "Znacky.CHR"})
            ASSERT_TRUE(
                QFile::copy(QDir(FontDir).filePath(QLatin1String(name)), dir.filePath(QLatin1String(name))));
        SetEngineServiceDirectory(dir.path());
        SetApplicationMessageHook([this](TWinMsg& w, bool& handled) {
            if (auto* t = dynamic_cast<TKavraTextMessage*>(w.lParam)) messages << t->Text;
            handled = true;
            delete w.lParam;
        });
        NewImage();
    }
    void TearDown() override
    {
        if (device) device->SetBitmap(nullptr);
        QCoreApplication::processEvents();
        SetApplicationMessageHook(nullptr);
        ResetEngineServiceDirectory();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    }
    // A white image of w x h pixels on a fresh device, one metre a pixel,
    // the model origin at the bottom left.
    void NewImage(int w = kWidth, int h = kHeight)
    {
        if (device) device->SetBitmap(nullptr);
        image = QImage(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        device = std::make_unique<TBitmapDevice>();
        device->SetBitmap(&image);
        device->Page()->SetColor(0xFFFFFF);
        device->Projection()->ChangeProjection({w / 2.0, h / 2.0}, device->Page()->HRes(), device->Page());
    }
    // The image as drawn so far.
    const QImage& Drawn()
    {
        device->ReleaseCanvas();
        device->SetBitmap(&image);
        return image;
    }
    void Fill(TPlosneZnacky& library, qint32 code, QRect r, qint32 external = kRedBgr)
    {
        TPlosnaZnacka* symbol = library.VratZnackuDleKodu(code);
        ASSERT_NE(symbol, nullptr);
        symbol->ExternalColor = external;
        const std::vector<TPoint> points {
            {r.left(), r.top()}, {r.right(), r.top()}, {r.right(), r.bottom()}, {r.left(), r.bottom()}};
        const int count = 4;
        auto sink = DeviceSymbolSink(device.get());
        symbol->VyplnPlochu(*sink, points, std::span<const int>(&count, 1), r.left(), r.top());
    }
    TAreaSymbolLibrary AreaSymbols()
    {
        auto library = OpenAreaSymbols(device.get(), [this](const QString& m) { messages << m; });
        EXPECT_NE(library, nullptr);
        return library;
    }
    TLineSymbolLibrary LineSymbols()
    {
        auto library = OpenLineSymbols(device.get(), [this](const QString& m) { messages << m; });
        EXPECT_NE(library, nullptr);
        return library;
    }
    void Line(TLinioveZnacky& library, qint32 code, std::vector<TDoubleCoord> line, qint32 color = kBlackBgr)
    {
        DrawLineSymbol(library, device.get(), code, color, line, false, {});
    }
    bool Text(TTextFont& font, TStrokeTextValues t, qint32 color = kBlackBgr)
    {
        return DrawStrokeText(font, device.get(), t, color, true, {});
    }
    // The pixels that are not white.
    QRect InkBounds(QRect region = QRect()) const
    {
        if (region.isNull()) region = image.rect();
        QRect r;
        for (int y = region.top(); y <= region.bottom(); ++y)
            for (int x = region.left(); x <= region.right(); ++x)
                if ((image.pixel(x, y) | 0xFF000000) != kWhite) r |= QRect(x, y, 1, 1);
        return r;
    }
    bool Ink(int x, int y) const { return (image.pixel(x, y) | 0xFF000000) != kWhite; }

    QTemporaryDir dir;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    QImage image;
    std::unique_ptr<TBitmapDevice> device;
    QStringList messages;
};

// Runs of ink along a row (or a column) of the image: their starts and
// lengths.
struct Runs {
    std::vector<int> starts;
    std::vector<int> lengths;
};
Runs RunsAlong(const QImage& image, bool column, int at, int from, int to, QRgb color)
{
    Runs runs;
    bool in = false;
    for (int i = from; i <= to; ++i) {
        const QRgb c = (column ? image.pixel(at, i) : image.pixel(i, at)) | 0xFF000000;
        if (c == color && !in) {
            runs.starts.push_back(i);
            runs.lengths.push_back(0);
        }
        in = c == color;
        if (in) ++runs.lengths.back();
    }
    return runs;
}

// Windows-1250 text in the Kamenický code page (its Czech letters).
QByteArray WinToKamenicky(const QByteArray& windows)
{
    QByteArray text = windows;
    using dx::encoding::CzechTable;
    const auto& win = dx::encoding::czechLetters(CzechTable::Windows1250);
    const auto& kam = dx::encoding::czechLetters(CzechTable::Kamenicky);
    for (char& c : text)
        for (size_t i = 0; i < win.size(); ++i)
            if (quint8(c) == win[i]) {
                c = char(kam[i]);
                break;
            }
    return text;
}

}  // namespace

TEST(SymbolImageText, ImagesGoToTextAndBack)
{
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, 0xFF000000);
    image.setPixel(4, 2, 0xFF123456);
    const QString text = ImageText(image);
    EXPECT_EQ(text, QStringLiteral("size 5 3\n# 000000\n. FFFFFF\na 123456\npixels\n#....\n.....\n....a\n"));
    EXPECT_EQ(TextImage(text), image);
    for (const char* damaged : {"", "size 5 3\n", "size 5 3\n# 000000\npixels\n#....\n",
             "size 2 1\npixels\n#.\n", "size 0 0\npixels\n"})
        EXPECT_TRUE(TextImage(QString::fromLatin1(damaged)).isNull()) << damaged;
}

TEST(SymbolImageText, AMismatchLeavesTheImageDrawnInTheBuildFolder)
{
    if (qEnvironmentVariableIsSet("DX_WRITE_GOLDENS")) GTEST_SKIP() << "goldens are being written";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    QFile golden(dir.filePath(QStringLiteral("symbolimages_probe.txt")));
    ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
    golden.write(ImageText(image).toUtf8());
    golden.close();
    EXPECT_TRUE(MatchesGolden(image, QStringLiteral("probe"), dir.path()));

    image.setPixel(1, 1, 0xFF000000);
    image.setPixel(2, 1, 0xFF000000);
    const QString drawn = QDir::current().absoluteFilePath(QStringLiteral("symbolimage_probe"));
    QFile::remove(drawn + QStringLiteral(".png"));
    const ::testing::AssertionResult result = MatchesGolden(image, QStringLiteral("probe"), dir.path());
    EXPECT_FALSE(result);
    const QString message = QString::fromStdString(result.message());
    EXPECT_TRUE(message.contains(QStringLiteral("2 pixels differ"))) << result.message();
    EXPECT_TRUE(message.contains(drawn + QStringLiteral(".png"))) << result.message();
    EXPECT_EQ(QImage(drawn + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32), image);
    QFile in(drawn + QStringLiteral(".txt"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(TextImage(QString::fromUtf8(in.readAll())), image);
    QFile::remove(drawn + QStringLiteral(".png"));
    QFile::remove(drawn + QStringLiteral(".txt"));

    // A golden that is missing says so.
    EXPECT_FALSE(MatchesGolden(image, QStringLiteral("none"), dir.path()));
    QFile::remove(QDir::current().absoluteFilePath(QStringLiteral("symbolimage_none.png")));
    QFile::remove(QDir::current().absoluteFilePath(QStringLiteral("symbolimage_none.txt")));
}

TEST_F(SymbolImages, Hatches)
{
    // Four areas: diagonal stripes on a background (1001), dashed stripes in
    // the area's red (1002), a grid of two layers on a background (1003),
    // two stripes of the other diagonal (1004).
    auto library = AreaSymbols();
    ASSERT_NE(library, nullptr);
    Fill(*library, 1001, QRect(2, 2, 56, 36));
    Fill(*library, 1002, QRect(62, 2, 56, 36));
    Fill(*library, 1003, QRect(2, 42, 56, 36));
    Fill(*library, 1004, QRect(62, 42, 56, 36));
    EXPECT_TRUE(MatchesGolden(Drawn(), QStringLiteral("hatches")));
}

TEST_F(SymbolImages, HatchStripesAreSpacedAndTurnedAsTheSymbolSays)
{
    // 1001: stripes of the direction code 1 (45 degrees), 0.2 mm wide every
    // 2 mm on a background. Along a row the stripes come every
    // round(2 mm · √2) + 1 = 15 pixels, one pixel wide; the phase holds
    // along x − y in device units (y downwards), so a stripe pixel has
    // stripe pixels down right and up left of it.
    auto library = AreaSymbols();
    ASSERT_NE(library, nullptr);
    Fill(*library, 1001, QRect(0, 0, 119, 79));
    const QImage& diagonal = Drawn();
    const QRgb stripe = ColorToQColor(ColorIndexToColor(2)).rgb() | 0xFF000000;
    int rows = 0;
    for (int y = 5; y < 75; y += 7) {
        const Runs runs = RunsAlong(diagonal, false, y, 0, 119, stripe);
        ASSERT_GE(runs.starts.size(), 6u) << y;
        for (size_t i = 1; i < runs.starts.size(); ++i) {
            EXPECT_EQ(runs.starts[i] - runs.starts[i - 1], 15) << "row " << y;
            EXPECT_EQ(runs.lengths[i], 1) << "row " << y;
        }
        for (int s : runs.starts)
            if (s > 0 && s < 110) {
                EXPECT_EQ(diagonal.pixel(s + 1, y + 1) | 0xFF000000, stripe) << s << "," << y;
                EXPECT_EQ(diagonal.pixel(s - 1, y - 1) | 0xFF000000, stripe) << s << "," << y;
            }
        ++rows;
    }
    EXPECT_EQ(rows, 10);

    // 1003: horizontal stripes every 1.2 mm (6 pixels: 1 of stripe, 5 of
    // gap) crossed by vertical ones every 3.2 mm (16 pixels).
    NewImage();
    library = AreaSymbols();
    Fill(*library, 1003, QRect(0, 0, 119, 79));
    const QImage& grid = Drawn();
    const QRgb line = ColorToQColor(ColorIndexToColor(1)).rgb() | 0xFF000000;
    const Runs down = RunsAlong(grid, true, 3, 0, 79, line);
    const Runs across = RunsAlong(grid, false, 3, 0, 119, line);
    ASSERT_GE(down.starts.size(), 10u);
    ASSERT_GE(across.starts.size(), 6u);
    for (size_t i = 1; i + 1 < down.starts.size(); ++i) EXPECT_EQ(down.starts[i + 1] - down.starts[i], 6);
    for (size_t i = 1; i + 1 < across.starts.size(); ++i)
        EXPECT_EQ(across.starts[i + 1] - across.starts[i], 16);
}

TEST_F(SymbolImages, LineSymbols)
{
    // From the top: the dashes of 1001 round a corner, long and short
    // dashes of 1002, the fence of 1003 (ticks on a solid line), the stream
    // of 1004 with its dashed bank on the left, the path of 1005 with its
    // stroke-font X.
    auto library = LineSymbols();
    ASSERT_NE(library, nullptr);
    Line(*library, 1001, {{5, 75}, {60, 75}, {70, 62}, {115, 62}}, kRedBgr);
    Line(*library, 1002, {{5, 52}, {115, 52}});
    Line(*library, 1003, {{5, 38}, {115, 38}});
    Line(*library, 1004, {{5, 18}, {40, 26}, {80, 18}, {115, 26}});
    Line(*library, 1005, {{5, 5}, {115, 5}});
    EXPECT_TRUE(MatchesGolden(Drawn(), QStringLiteral("linesymbols")));
}

TEST_F(SymbolImages, LineSymbolRepeatsAlongAStraightLine)
{
    // 1001: dashes of 3 mm with gaps of 1 mm: 15 pixels of ink and 5 of
    // gap, a dash starting every 20 pixels from the line's start.
    auto library = LineSymbols();
    ASSERT_NE(library, nullptr);
    Line(*library, 1001, {{0, 40}, {120, 40}}, kBlueBgr);
    const QImage& drawn = Drawn();
    const Runs runs = RunsAlong(drawn, false, 40, 0, 119, 0xFF0000FF);
    ASSERT_EQ(runs.starts.size(), 6u);
    for (size_t i = 0; i < runs.starts.size(); ++i) {
        EXPECT_EQ(runs.starts[i], int(20 * i)) << i;
        EXPECT_GE(runs.lengths[i], 15) << i;
        EXPECT_LE(runs.lengths[i], 16) << i;
    }
}

TEST_F(SymbolImages, PointSymbols)
{
    // The six symbols A..F of our symbol font: font 1 (3 mm high at the
    // virtual scale) in the top row, the second turned by 30 degrees; font
    // 2 (10 m high) in the bottom row, in red.
    TOrvikSymbols symbols;
    symbols.CreateAll(dir.filePath(QStringLiteral("Fonty.txt")), dir.path());
    ASSERT_TRUE(symbols.HasFont());
    auto sink = DeviceSymbolSink(device.get());
    symbols.SetDevice(sink.get());
    for (int i = 0; i < 6; ++i) {
        const double turn = i == 1 ? std::numbers::pi / 6 : 0;
        symbols.PaintSymbol(5 + 19 * i, 50, turn, TSymbolColor::Rgb(kBlackBgr), 1065 + i);
        symbols.PaintSymbol(5 + 19 * i, 10, 0, TSymbolColor::Rgb(kRedBgr), 2065 + i);
    }
    EXPECT_TRUE(MatchesGolden(Drawn(), QStringLiteral("pointsymbols")));
}

TEST_F(SymbolImages, StrokeTextInEachHeightMode)
{
    // Three lines of text, each about 15 pixels high: 11 points at 1:3780
    // (mode 0), 15 metres (mode 1 with T30), 3 mm at the virtual scale
    // (mode 2 with T30, slanted by 15 degrees); below them 0.5 m a font
    // unit (mode 1 without T30, 9 pixels high), underlined.
    auto font = OpenTextFont(device.get());
    ASSERT_NE(font, nullptr);
    TStrokeTextValues t;
    t.Text = "Mode 0";
    t.Start = {3, 62};
    t.Height = 15 / (device->Projection()->Scale() * 0.000376);
    ASSERT_TRUE(Text(*font, t));
    t.Text = "Mode 1";
    t.Start = {3, 42};
    t.Mode = 1;
    t.Atributy = T30;
    t.Height = 15;
    ASSERT_TRUE(Text(*font, t, kRedBgr));
    t.Text = "Mode 2";
    t.Start = {3, 22};
    t.Mode = 2;
    t.Height = 3;
    t.Slope = 15 * std::numbers::pi / 180;
    ASSERT_TRUE(Text(*font, t, kBlueBgr));
    t.Text = "Unit 1";
    t.Start = {64, 6};
    t.Mode = 1;
    t.Atributy = Podtrzeni;
    t.Height = 0.5;
    t.Slope = 0;
    ASSERT_TRUE(Text(*font, t));
    EXPECT_TRUE(MatchesGolden(Drawn(), QStringLiteral("stroketext")));
}

TEST_F(SymbolImages, StrokeGlyphExtentsInEachHeightMode)
{
    // "H" is 12 font units wide and 18 high (the capital height), drawn 36
    // pixels high in each height mode: from the base line at device row 60
    // up, from 2 units of bearing right of x 20. A text with T30 takes its
    // pen from the style list (none for its kind: one pixel); the others a
    // pen a tenth of their height (4 pixels), which widens the ink by
    // itself. Within a pixel either way.
    struct Ink {
        int height, width, left, bottom;
    };
    const Ink thin {36, 25, 24, 59};
    const Ink thick {40, 28, 22, 61};
    struct Case {
        const char* what;
        quint8 mode;
        quint8 attributes;
        double height;
        Ink ink;
    };
    const double points = 36 / (device->Projection()->Scale() * 0.000376);
    const Case cases[] = {
        {"points at the scale", 0, 0, points, thick},
        {"points at the scale, T30", 0, T30, points, thin},
        {"metres", 1, T30, 36, thin},
        {"metres a font unit", 1, 0, 2, thick},
        {"millimetres at the virtual scale", 2, T30, 7.2, thin},
        {"mode 2 without T30 is points", 2, 0, points, thick},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewImage();
        auto font = OpenTextFont(device.get());
        TStrokeTextValues t;
        t.Text = "H";
        t.Start = {20, 20};
        t.Mode = c.mode;
        t.Atributy = c.attributes;
        t.Height = c.height;
        ASSERT_TRUE(Text(*font, t));
        Drawn();
        const QRect ink = InkBounds();
        EXPECT_NEAR(ink.height(), c.ink.height, 1);
        EXPECT_NEAR(ink.width(), c.ink.width, 1);
        EXPECT_NEAR(ink.left(), c.ink.left, 1);
        EXPECT_NEAR(ink.bottom(), c.ink.bottom, 1);
    }
}

TEST_F(SymbolImages, CzechTextInTheStrokeFont)
{
    // The pangram of the Czech letters in two lines, in small letters and
    // in capitals below, Windows text (drawn in the Latin 2 font) 2 mm high
    // at the virtual scale: every letter with its accent over it.
    const QStringList lines {QStringLiteral("Příliš žluťoučký kůň"), QStringLiteral("úpěl ďábelské ódy"),
        QStringLiteral("PŘÍLIŠ ŽLUŤOUČKÝ KŮŇ"), QStringLiteral("ÚPĚL ĎÁBELSKÉ ÓDY")};
    auto draw = [&](TCodePage page, const std::function<QByteArray(const QByteArray&)>& convert) {
        NewImage(200, 80);
        auto font = OpenTextFont(device.get());
        ASSERT_NE(font, nullptr);
        TStrokeTextValues t;
        t.Mode = 2;
        t.Atributy = T30;
        t.Height = 2;
        t.CodePage = page;
        for (int i = 0; i < lines.size(); ++i) {
            t.Start = {3, 63 - 19.0 * i};
            t.Text = convert(dx::encoding::toCodePage(lines[i], "CP1250"));
            ASSERT_TRUE(Text(*font, t));
        }
    };
    draw(cpWindows, [](const QByteArray& b) { return b; });
    const QImage windows = Drawn().copy();
    EXPECT_TRUE(MatchesGolden(windows, QStringLiteral("czechtext")));

    // The same letters in the Latin 2 and the Kamenický code page draw the
    // same picture, each from its own font file.
    draw(cpLatin2, dx::encoding::WinToCP852);
    EXPECT_EQ(Drawn(), windows);
    draw(cpKamenickych, WinToKamenicky);
    EXPECT_EQ(Drawn(), windows);
}
