#include "gis/render/symbols/strokefont.h"

#include "core/model/properties.h"
#include "core/model/registry.h"
#include "gis/render/symbols/registration.h"
#include "gis/render/symbols/symbolsink_test.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <numbers>

using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

namespace {

constexpr double Pi = std::numbers::pi;
const QString FontDir = QStringLiteral(DX_SYMBOLS_BUILD);

QByteArray FontBytes(const char* name = "Simp.CHR")
{
    QFile f(QDir(FontDir).filePath(QLatin1String(name)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    return f.readAll();
}

// A font over the built font directory drawing on a recording sink at
// scale 1:5000, virtual scale 5000, one device unit a decimetre of model.
struct Fixture {
    HeadlessUi ui;
    ScopedUi scoped {ui};
    TRecordingSink sink;
    TBGIFont font {FontDir, QString()};
    Fixture()
    {
        sink.Scale.Scale = 5000;
        sink.Scale.VirtualScale = 5000;
        sink.Scale.MultX = sink.Scale.MultY = 0.1;
        font.SetSink(&sink);
        EXPECT_TRUE(font.NovyFont(8, TCodePage::cpIBM));
    }
    void Text(const char* text, quint8 mode, double height, quint8 attributes = 0)
    {
        TBGIText& t = font.TextInfo();
        t.Veta = text;
        t.RezimTextu = mode;
        t.Vyska = height;
        t.Atributy = attributes;
        t.Font = 8;
    }
};

}  // namespace

TEST(StrokeFont, BuiltFontsReadWithTheirHeaders)
{
    // The three files of Simp hold the ASCII characters and, above them, the
    // letters of their code page up to the last one the font can make.
    struct Case {
        const char* file;
        int last;
    };
    for (const Case& c : {Case {"Simp.CHR", 0xA3}, Case {"Simp.LVF", 0xFD}, Case {"Simp.KVF", 0xAB}}) {
        SCOPED_TRACE(c.file);
        TStrokeFontData data;
        QString why;
        ASSERT_TRUE(data.Read(FontBytes(c.file), true, &why)) << why.toStdString();
        EXPECT_EQ(data.PrvniZnak(), 0x20);
        EXPECT_EQ(data.PocetZnaku(), c.last - 0x20 + 1);
        EXPECT_EQ(data.VyskaZnaku(), 18);
        EXPECT_EQ(data.Width('E'), 16);
        EXPECT_FALSE(data.HasChar(0x1F));
        EXPECT_FALSE(data.HasChar(c.last + 1));
        // Each character ends with a move to its advance on the base line.
        for (int code = 0x20; code <= c.last; ++code) {
            ASSERT_FALSE(data.Strokes(code).empty()) << code;
            const auto& last = data.Strokes(code).back();
            EXPECT_EQ(last.X, data.Width(code)) << code;
            EXPECT_EQ(last.Y, 0) << code;
            EXPECT_FALSE(last.Draw) << code;
        }
    }
}

TEST(StrokeFont, CzechLettersAreTheirBaseLetterWithTheAccentAbove)
{
    // Each accented letter at its code in each code page: the strokes of
    // its base letter, as wide, then the accent's strokes wholly above the
    // base letter's top (capitals 18 font units high, small letters 12).
    struct Case {
        const char* file;
        int code;
        char base;
        int accentPoints;  // the accent: čárka 2, háček 3, kroužek 9
    };
    const Case cases[] = {
        {"Simp.LVF", 0xAC, 'C', 3},  // Č in code page 852
        {"Simp.LVF", 0x9F, 'c', 3},  // č
        {"Simp.LVF", 0xFC, 'R', 3},  // Ř
        {"Simp.LVF", 0xD4, 'd', 3},  // ď
        {"Simp.LVF", 0x9C, 't', 3},  // ť
        {"Simp.LVF", 0x85, 'u', 9},  // ů
        {"Simp.LVF", 0xDE, 'U', 9},  // Ů
        {"Simp.LVF", 0xA0, 'a', 2},  // á
        {"Simp.LVF", 0xB7, 'E', 3},  // Ě
        {"Simp.LVF", 0xEC, 'y', 2},  // ý
        {"Simp.KVF", 0x80, 'C', 3},  // Č in the Kamenický code page
        {"Simp.KVF", 0x87, 'c', 3},  // č
        {"Simp.KVF", 0x9E, 'R', 3},  // Ř
        {"Simp.KVF", 0x83, 'd', 3},  // ď
        {"Simp.KVF", 0x96, 'u', 9},  // ů
        {"Simp.KVF", 0xA6, 'U', 9},  // Ů
        {"Simp.KVF", 0x92, 'Z', 3},  // Ž
        {"Simp.KVF", 0x8F, 'A', 2},  // Á
        {"Simp.KVF", 0xA4, 'n', 3},  // ň
        {"Simp.CHR", 0x82, 'e', 2},  // é in code page 437
        {"Simp.CHR", 0xA0, 'a', 2},  // á
        {"Simp.CHR", 0x90, 'E', 2},  // É
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.code) + " " + c.base);
        TStrokeFontData data;
        ASSERT_TRUE(data.Read(FontBytes(c.file), true));
        ASSERT_TRUE(data.HasChar(c.code));
        const auto& base = data.Strokes(c.base);
        const auto& letter = data.Strokes(c.code);
        EXPECT_EQ(data.Width(c.code), data.Width(c.base));
        // The base letter without its closing move, then the accent, then
        // the same closing move.
        ASSERT_EQ(letter.size(), base.size() + size_t(c.accentPoints));
        int top = 0;
        for (size_t i = 0; i + 1 < base.size(); ++i) {
            EXPECT_EQ(letter[i].X, base[i].X) << i;
            EXPECT_EQ(letter[i].Y, base[i].Y) << i;
            EXPECT_EQ(letter[i].Draw, base[i].Draw) << i;
            top = std::max<int>(top, base[i].Y);
        }
        EXPECT_EQ(top, c.base >= 'a' ? 12 : 18);
        for (size_t i = base.size() - 1; i + 1 < letter.size(); ++i) {
            EXPECT_GT(letter[i].Y, top) << i;
            EXPECT_GT(letter[i].X, 0) << i;
            EXPECT_LT(letter[i].X, data.Width(c.code)) << i;
        }
        EXPECT_FALSE(letter[base.size() - 1].Draw) << "the accent begins with a move";
        EXPECT_EQ(letter.back().X, base.back().X);
    }
}

TEST(StrokeFont, DamagedFontFilesAreRefusedWhole)
{
    const QByteArray good = FontBytes();
    TStrokeFontData data;
    // Every truncation that cuts into the tables or strokes is refused.
    for (qsizetype n :
        {qsizetype(0), qsizetype(3), qsizetype(130), qsizetype(143), qsizetype(200), good.size() - 1}) {
        EXPECT_FALSE(data.Read(good.left(n), false)) << n;
        EXPECT_EQ(data.PocetZnaku(), 0) << n;
    }
    // A stroke offset past the end, and the strokes' offset past the end.
    QByteArray badOffset = good;
    badOffset[128 + 16] = char(0xFF);
    badOffset[128 + 17] = char(0xFF);
    EXPECT_FALSE(data.Read(badOffset, false));
    QByteArray badVectors = good;
    badVectors[128 + 5] = char(0xFF);
    badVectors[128 + 6] = char(0xFF);
    EXPECT_FALSE(data.Read(badVectors, false));
    // The signature is asked of symbol fonts only.
    QByteArray unsigned_ = good;
    unsigned_[0] = 'X';
    EXPECT_FALSE(data.Read(unsigned_, true));
    EXPECT_TRUE(data.Read(unsigned_, false));
}

TEST(StrokeFont, FileNamesOfTypesAndCodePages)
{
    struct Case {
        int type;
        TCodePage page;
        const char* file;
    };
    for (const Case& c : {Case {8, TCodePage::cpIBM, "Simp.CHR"}, Case {0, TCodePage::cpIBM, "Simp.CHR"},
             Case {11, TCodePage::cpIBM, "Simp.CHR"}, Case {8, TCodePage::cpLatin2, "Simp.LVF"},
             Case {1, TCodePage::cpKamenickych, "Bold.KVF"}, Case {10, TCodePage::cpWindows, "Tscr.KVF"}})
        EXPECT_EQ(FontBaseName(c.type) + FontExtension(c.page), QLatin1String(c.file)) << c.type;
    struct Name {
        const char* name;
        int type;
    };
    for (const Name& n : {Name {"Bold", 1}, Name {"Sans", 6}, Name {"Tscr", 10}, Name {"FONT12", 99},
             Name {"simp", 8}, Name {"Other", 8}})
        EXPECT_EQ(FontSouborNaTyp(QLatin1String(n.name)), n.type) << n.name;
}

TEST(StrokeFont, HeightModesGiveTheCapitalHeightInMetres)
{
    // "E" spans the capital height exactly: its drawn height is the text
    // height in metres.
    struct Case {
        quint8 mode;
        double height;
        quint8 attributes;
        double metres;
    };
    for (const Case& c : {Case {0, 12, 0, 22.56}, Case {0, 12, T30, 22.56}, Case {1, 0.5, 0, 0.5 * 18},
             Case {1, 7, T30, 7}, Case {2, 3, T30, 15}}) {
        Fixture f;
        f.Text("E", c.mode, c.height, c.attributes);
        EXPECT_NEAR(f.font.VyskaTextuVMetrech(), c.metres, 1e-9) << int(c.mode) << " " << c.height;
        f.font.PisTextFinal("E");
        const TDoubleRect r = f.sink.StrokeBounds();
        EXPECT_NEAR(r.MinY, 0, 1e-9);
        EXPECT_NEAR(r.MaxY - r.MinY, c.metres, 1e-9) << int(c.mode) << " " << c.height;
    }
}

TEST(StrokeFont, HeightInMetresIsSetInTheRecordsMode)
{
    for (const quint8 attributes : {quint8(0), quint8(T30)})
        for (const quint8 mode : {0, 1, 2}) {
            Fixture f;
            f.Text("E", mode, 1, attributes);
            f.font.NastavVyskuTextuVMetrech(12.5);
            EXPECT_NEAR(f.font.VyskaTextuVMetrech(), 12.5, 1e-9) << int(mode) << " " << int(attributes);
        }
    Fixture f;
    EXPECT_NEAR(f.font.BodyNaMetry(12), 22.56, 1e-9);
    EXPECT_NEAR(f.font.MetryNaBody(22.56), 12, 1e-9);
    f.font.NastavVyskuTextu(7);
    EXPECT_EQ(f.font.TextInfo().Vyska, 7);
    // A font that does not load gives the height 1.
    HeadlessUi ui;
    ScopedUi scoped(ui);
    TBGIFont none(QStringLiteral("no/such/folder"), QString());
    none.NastavVyskuTextu(7);
    EXPECT_EQ(none.TextInfo().Vyska, 1.0);
}

TEST(StrokeFont, WidthFactorSpacingAndAdvance)
{
    Fixture f;
    f.Text("EE", 1, 1.0, T30);  // a font unit is 1/18 m
    f.font.TextInfo().KoefSirky = 2;
    f.font.TextInfo().Rozestupy = 0.5;
    const double w = 2.0 / 18;
    f.font.PisTextFinal("EE");
    // Each "E" is drawn from x = 2 to 14 font units of its cell; the second
    // cell starts after the first one's advance and the spacing.
    const TDoubleRect r = f.sink.StrokeBounds();
    EXPECT_NEAR(r.MinX, 2 * w, 1e-9);
    EXPECT_NEAR(r.MaxX, 16 * w + 0.5 + 14 * w, 1e-9);
    EXPECT_NEAR(f.font.SirkaTextu("EE"), 32 * w + 0.5, 1e-9);
    // Characters the font does not hold are skipped, also in the width.
    EXPECT_NEAR(f.font.SirkaTextu("E\x01"
                                  "E"),
        32 * w + 0.5, 1e-9);
}

TEST(StrokeFont, MeasuredWidthIsTheDrawnWidthInEveryHeightMode)
{
    // The width the outline and the underline use is the width drawn, also
    // for millimetre heights without T30, which size the strokes by the
    // scale and not by the height as metres per font unit.
    struct Case {
        quint8 mode;
        double height;
        quint8 attributes;
    };
    for (const Case& c : {Case {0, 12, 0}, Case {0, 12, T30}, Case {1, 0.5, 0}, Case {1, 7, T30},
             Case {2, 3, T30}, Case {2, 3, 0}}) {
        Fixture f;
        f.Text("EE", c.mode, c.height, c.attributes);
        f.font.TextInfo().KoefSirky = 1.5;
        f.font.TextInfo().Rozestupy = 2;
        f.font.PisTextFinal("EE");
        // The second "E" ends 2 font units before its cell's advance.
        const double w = f.font.VratKoefVysky() * 1.5;
        const double drawn = f.sink.StrokeBounds().MaxX + 2 * w;
        EXPECT_NEAR(f.font.SirkaTextu("EE"), drawn, 1e-9) << int(c.mode) << " T30 " << int(c.attributes);
    }
}

TEST(StrokeFont, SlantDirectionAndUnderline)
{
    {
        Fixture f;
        f.Text("I", 1, 18, T30);  // one model metre a font unit
        f.font.NastavSklonTextu(20);
        f.font.PisTextFinal("I");
        // The top of the stem stands 18 m * tan 20 to the right of its foot.
        const auto& stem = f.sink.Strokes.front().Points;
        ASSERT_EQ(stem.size(), 2u);
        EXPECT_NEAR(stem[1].X - stem[0].X, 18 * std::tan(20 * Pi / 180), 1e-9);
        EXPECT_NEAR(stem[1].Y - stem[0].Y, 18, 1e-9);
    }
    {
        Fixture f;
        f.Text("E", 1, 18, T30);
        f.font.TextInfo().VychoziBod = {100, 200};
        f.font.NastavSmerTextu(90);
        f.font.PisTextFinal("E");
        // Upwards: the letter's height lies to the left of the start point.
        const TDoubleRect r = f.sink.StrokeBounds();
        EXPECT_NEAR(r.MinX, 100 - 18, 1e-9);
        EXPECT_NEAR(r.MaxX, 100, 1e-9);
        EXPECT_NEAR(r.MinY, 200 + 2, 1e-9);
        EXPECT_NEAR(r.MaxY, 200 + 14, 1e-9);
    }
    {
        Fixture f;
        f.Text("EE", 1, 18, T30 | Podtrzeni);
        f.font.TextInfo().VychoziBod = {10, 20};
        f.font.ZobrazText();
        const auto& line = f.sink.Strokes.back().Points;
        ASSERT_EQ(line.size(), 2u);
        EXPECT_NEAR(line[0].X, 10, 1e-9);
        EXPECT_NEAR(line[0].Y, 20 - 18.0 / 5, 1e-9);
        EXPECT_NEAR(line[1].X, 10 + f.font.SirkaTextu("EE"), 1e-9);
        EXPECT_NEAR(line[1].Y, 20 - 18.0 / 5, 1e-9);
    }
}

TEST(StrokeFont, OutlineHoldsEveryStrokeOfATurnedSlantedText)
{
    Fixture f;
    f.Text("HE", 1, 9, T30);
    f.font.TextInfo().VychoziBod = {1000, 500};
    f.font.NastavSmerTextu(30);
    f.font.NastavSklonTextu(15);
    f.font.PisTextFinal("HE");
    TDoubleCoord lld, ppd, llh, pph;
    f.font.OpsanyKosodelnik(lld, ppd, llh, pph);
    EXPECT_NEAR(std::hypot(llh.X - lld.X, llh.Y - lld.Y), 9 / std::cos(15 * Pi / 180), 1e-9);
    // Each stroke point lies inside the parallelogram (in text coordinates:
    // 0 <= y <= H and the slanted x within 0 .. W).
    const double H = f.font.VyskaTextuVMetrech(), W = f.font.SirkaTextu("HE");
    const double a = 30 * Pi / 180, sl = std::tan(15 * Pi / 180);
    for (const auto& s : f.sink.Strokes)
        for (const TDoubleCoord& p : s.Points) {
            const double dx = p.X - 1000, dy = p.Y - 500;
            const double x = dx * std::cos(a) + dy * std::sin(a), y = -dx * std::sin(a) + dy * std::cos(a);
            EXPECT_GE(y, -1e-9);
            EXPECT_LE(y, H + 1e-9);
            EXPECT_GE(x - y * sl, -1e-9);
            EXPECT_LE(x - y * sl, W + 1e-9);
        }
    f.font.CalculateOpsanyObdelnik();
    const TDoubleRect r = f.font.TextInfo().FRect;
    const TBGIText& t = f.font.TextInfo();
    EXPECT_TRUE(t.IsInRegion(r.MinX, r.MinY, r.MaxX, r.MaxY));
    EXPECT_FALSE(t.IsInRegion(r.MinX + 1, r.MinY, r.MaxX, r.MaxY));
    EXPECT_TRUE(t.IsOverRegion(r.MaxX, r.MaxY, r.MaxX + 5, r.MaxY + 5));
    EXPECT_FALSE(t.IsOverRegion(r.MaxX + 0.1, r.MinY, r.MaxX + 5, r.MaxY));
    const TDoubleRect b = f.sink.StrokeBounds();
    EXPECT_LE(r.MinX, b.MinX + 1e-9);
    EXPECT_LE(r.MinY, b.MinY + 1e-9);
    EXPECT_GE(r.MaxX, b.MaxX - 1e-9);
    EXPECT_GE(r.MaxY, b.MaxY - 1e-9);
}

TEST(StrokeFont, MissingFontIsToldOnceAndDrawsNothing)
{
    HeadlessUi ui;
    ScopedUi scoped(ui);
    QTemporaryDir empty;
    TRecordingSink sink;
    TBGIFont font(empty.path(), QString());
    font.SetSink(&sink);
    font.TextInfo().Veta = "E";
    font.ZobrazText();
    font.NovyFont(3, TCodePage::cpIBM);
    font.ZobrazText();
    EXPECT_FALSE(font.OuKej());
    EXPECT_TRUE(sink.Strokes.empty());
    const QStringList shown = ui.texts(Interaction::Kind::Message);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Nelze otevřít soubor vektorového fontu: ")));
    EXPECT_TRUE(shown[0].endsWith(QStringLiteral("Simp.CHR")));
}

TEST(StrokeFont, FontWithoutCapitalHeightIsToldAndDrawsAtZeroSize)
{
    QByteArray bytes = FontBytes();
    bytes[128 + 8] = 0;
    QTemporaryDir dir;
    QFile out(QDir(dir.path()).filePath(QStringLiteral("Simp.CHR")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    HeadlessUi ui;
    ScopedUi scoped(ui);
    TRecordingSink sink;
    sink.Scale.Scale = 5000;
    TBGIFont font(dir.path(), QString());
    font.SetSink(&sink);
    font.TextInfo().Veta = "E";
    font.TextInfo().Vyska = 12;
    ASSERT_TRUE(font.NovyFont(8, TCodePage::cpIBM));
    EXPECT_EQ(font.VratKoefVysky(), 0);
    ASSERT_FALSE(ui.texts(Interaction::Kind::Message).isEmpty());
    EXPECT_TRUE(ui.texts(Interaction::Kind::Message)[0].startsWith(
        QStringLiteral("Chyba v načtení vektorového fontu")));
}

TEST(StrokeFont, StyleOfTheTextKindSizesTheText)
{
    QTemporaryDir dir;
    QFile styles(QDir(dir.path()).filePath(QStringLiteral("Styly.txt")));
    ASSERT_TRUE(styles.open(QIODevice::WriteOnly));
    styles.write("[STYL]\nNAZEV=Popis\nDRUH=5\nREZIM=M\nFONT=8\nVYSKA=3\nSIRKA=1\nSILAPERA=0,5\n[END]\n");
    styles.close();
    HeadlessUi ui;
    ScopedUi scoped(ui);
    TRecordingSink sink;
    sink.Scale.Scale = 2000;
    sink.Scale.VirtualScale = 5000;
    sink.Scale.MultX = sink.Scale.MultY = 0.25;
    TBGIFont font(FontDir, dir.path());
    font.SetSink(&sink);
    TBGIText& t = font.TextInfo();
    t.Veta = "E";
    t.Druh = 5;
    t.Atributy = T30;
    t.RezimTextu = 0;
    t.Vyska = 99;
    font.ZobrazText();
    // 3 mm at 1:5000 is 15 m; the pen is 0.5 mm at 1:5000, 2.5 m, 10 units.
    const TDoubleRect r = sink.StrokeBounds();
    EXPECT_NEAR(r.MaxY - r.MinY, 15, 1e-9);
    EXPECT_EQ(sink.PenWidth, 10);
    // A changed text (txtZmena) keeps its own settings.
    TRecordingSink sink2 = sink;
    sink2.Strokes.clear();
    font.SetSink(&sink2);
    t.Atributy = T30 | txtZmena;
    t.RezimTextu = 1;
    t.Vyska = 4;
    font.ZobrazText();
    const TDoubleRect r2 = sink2.StrokeBounds();
    EXPECT_NEAR(r2.MaxY - r2.MinY, 4, 1e-9);
    EXPECT_TRUE(ui.texts(Interaction::Kind::Message).isEmpty());
}

TEST(StrokeFont, TextRecordAndFontAreMadeByNameAndPublishTheirValues)
{
    RegisterSymbolClasses();
    std::unique_ptr<TElement> made(CreateRegisteredElement(QStringLiteral("TBGIText")));
    auto* text = dynamic_cast<TBGIText*>(made.get());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->InheritsFrom(&TRectBGIElement::StaticClass()));
    EXPECT_TRUE(text->InheritsFrom(&T2DCoordinate::StaticClass()));
    struct Prop {
        const char* name;
        const char* value;
    };
    for (const Prop& p :
        {Prop {"Cislo", "70000"}, Prop {"Druh", "3"}, Prop {"Barva", "13"}, Prop {"Znacka", "2"},
            Prop {"Presnost", "4"}, Prop {"X", "12.5"}, Prop {"Y", "-3"}, Prop {"CS", "2"}}) {
        ASSERT_TRUE(SetPublishedPropText(text, QLatin1String(p.name), QLatin1String(p.value))) << p.name;
        EXPECT_EQ(GetPublishedPropText(text, QLatin1String(p.name)), QLatin1String(p.value)) << p.name;
    }
    EXPECT_EQ(text->Cislo, 70000);
    EXPECT_EQ(text->Druh, 3);
    EXPECT_EQ(text->Barva, 13);
    EXPECT_EQ(text->Znacka, 2);
    EXPECT_EQ(text->Presnost, 4);
    text->Veta = "Lom";
    text->RezimTextu = 2;

    std::unique_ptr<TElement> font(CreateRegisteredElement(QStringLiteral("TBGIFont")));
    auto* f = dynamic_cast<TBGIFont*>(font.get());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(GetPublishedObjectProp(f, QStringLiteral("TextInfo")), &f->TextInfo());
    // A record written there is copied: the font keeps drawing its own
    // record after the script's one is gone.
    ASSERT_TRUE(SetPublishedObjectProp(f, QStringLiteral("TextInfo"), text));
    made.reset();
    EXPECT_EQ(GetPublishedObjectProp(f, QStringLiteral("TextInfo")), &f->TextInfo());
    EXPECT_EQ(f->TextInfo().Druh, 3);
    EXPECT_EQ(f->TextInfo().Veta, QByteArray("Lom"));
    EXPECT_EQ(f->TextInfo().RezimTextu, 2);
    EXPECT_EQ(f->TextInfo().GetX(), 12.5);
    EXPECT_EQ(f->TextInfo().GetY(), -3);
    EXPECT_EQ(f->TextInfo().CS(), 2);
    // Anything else written there leaves the record as it is.
    T2DCoordinate point(1, 2);
    SetPublishedObjectProp(f, QStringLiteral("TextInfo"), &point);
    EXPECT_EQ(f->TextInfo().Druh, 3);
    EXPECT_EQ(f->TextInfo().GetX(), 12.5);
}

TEST(StrokeFont, PointsAndMillimetresAtTheScalesInMetres)
{
    HeadlessUi ui;
    ScopedUi scoped {ui};
    TRecordingSink sink;
    TBGIFont font {FontDir, QString()};
    font.SetSink(&sink);
    struct Case {
        double scale, virtualScale;
        double points, metresOfPoints;
        double mm, metresOfMm;
    };
    const Case cases[] = {
        {5000, 5000, 12, 22.56, 3, 15},
        {10000, 2000, 1, 3.76, 2.5, 5},
        // Without a scale the way back gives 0, not a division by it.
        {0, 0, 12, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        sink.Scale.Scale = c.scale;
        sink.Scale.VirtualScale = c.virtualScale;
        EXPECT_NEAR(font.BodyNaMetry(c.points), c.metresOfPoints, 1e-9);
        EXPECT_NEAR(font.MeritkoNaMetry(c.mm), c.metresOfMm, 1e-9);
        EXPECT_NEAR(font.MetryNaBody(c.metresOfPoints), c.scale == 0 ? 0 : c.points, 1e-9);
        EXPECT_NEAR(font.MetryNaMeritko(c.metresOfMm), c.virtualScale == 0 ? 0 : c.mm, 1e-9);
        // A height set in metres in mode 2 is finite at any virtual scale.
        TBGIText& t = font.TextInfo();
        t.Atributy = T30;
        t.RezimTextu = 2;
        font.NastavVyskuTextuVMetrech(15);
        EXPECT_TRUE(std::isfinite(t.Vyska));
        EXPECT_NEAR(t.Vyska, c.virtualScale == 0 ? 0 : 15000 / c.virtualScale, 1e-9);
    }
}
