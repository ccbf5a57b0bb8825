// The value, text and date procedures: the computations behind them, and
// the procedures as scripts call them.
#include "gis/procedures/valueprocs.h"

#include "core/text/textutils.h"
#include "gis/engine/palette.h"
#include "gis/geometry/coordinate.h"
#include "gis/procedures/procedures_test.h"
#include "platform/encoding/codepage.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

struct LineCase {
    const char* line;
    const char* result;
};

class ValueProcedures : public ProcedureTest {
protected:
    // Each script's result lines joined by line breaks.
    void expectLines(const char* what, std::initializer_list<LineCase> cases)
    {
        for (const LineCase& c : cases)
            EXPECT_EQ(run(QString::fromUtf8(c.line)).join(u'\n'), QString::fromUtf8(c.result))
                << what << ": " << c.line;
    }
    void SetUp() override
    {
        ProcedureTest::SetUp();
        m_separator = DecimalSeparator();
        SetDecimalSeparator(QLatin1Char('.'));
    }
    void TearDown() override
    {
        SetDecimalSeparator(m_separator);
        ProcedureTest::TearDown();
    }
    // An entity in the object model named name holding coordinates whose X
    // and Y are the pairs given.
    TOwnerEntity* points(const QString& name, std::initializer_list<std::pair<double, double>> xy)
    {
        auto* e = new TOwnerEntity();
        e->SetName(name);
        world->ObjectModel()->AddElement(e);
        for (const auto& [x, y] : xy) e->AddElement(new T2DCoordinate(x, y));
        return e;
    }
    QChar m_separator;
};

}  // namespace

// The engine's rounding: half away from zero with a small bias, to a power
// of ten given as a signed byte.
TEST(ValueComputations, RoundToDigit)
{
    const struct {
        int digit;
        double value;
        double expected;
    } cases[] = {
        {-2, 2.345, 2.35},  // 2.345 is held as 2.34499...: the bias lifts it
        {0, -2.5, -3},
        {0, 2.5, 3},
        {0, 2.4999, 2},
        {0, -0.4, 0},
        {2, 1250, 1300},
        {2, 1249, 1200},
        {1, 5, 10},
        {-1, -0.05, -0.1},
        {254, 2.345, 2.35},  // 254 as a signed byte is -2
        {-3, 1.0005, 1.001},
        {3, -123456, -123000},
        {-10, 1e300, 1e300},  // nothing left to round, and no overflow on the way
        {-128, 3.5, 3.5},
        {127, 3.5, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RoundToDigit(c.digit, c.value), c.expected) << c.digit << " " << c.value;
    EXPECT_TRUE(std::isnan(RoundToDigit(0, std::nan(""))));
}

TEST(ValueComputations, AngleTo2Pi)
{
    const struct {
        double value;
        double expected;
    } cases[] = {
        {-kPi / 2, 3 * kPi / 2},
        {7, 7 - 2 * kPi},
        {2 * kPi, 2 * kPi},
        {-2 * kPi, 0},
        {0, 0},
        {-7, 4 * kPi - 7},
        {13, 13 - 4 * kPi},
    };
    for (const auto& c : cases) EXPECT_NEAR(AngleTo2Pi(c.value), c.expected, 1e-12) << c.value;
}

// The first run of digits as a number; a minus sign written right before
// the digits belongs to it.
TEST(ValueComputations, LeadingIntegerKeepsItsMinus)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"ab0012x34", "12"},
        {"-7", "-7"},
        {"x-0012", "-12"},
        {"-0", "0"},
        {"a - 5", "5"},  // the minus is not next to the digits
        {"1-2", "1"},
        {"--3", "-3"},
        {"abc", "0"},
        {"", "0"},
        {"-", "0"},
        {"007", "7"},
        {"2147483647", "2147483647"},
        {"2147483648", "0"},
        {"-2147483648", "-2147483648"},
        {"-2147483649", "0"},
        {"99999999999999999999999", "0"},
        {"č12.5", "12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeadingIntegerText(QString::fromUtf8(c.text)), QString::fromLatin1(c.expected)) << c.text;
}

TEST(ValueComputations, DateTimePatterns)
{
    const QDateTime morning(QDate(2024, 3, 5), QTime(7, 8, 9, 45));
    const QDateTime evening(QDate(1999, 12, 31), QTime(19, 0, 0));
    const struct {
        const QDateTime* when;
        const char* pattern;
        const char* expected;
    } cases[] = {
        {&morning, "d.m.yyyy", "5.3.2024"},
        {&morning, "dd.mm.yy", "05.03.24"},
        {&morning, "yyyy-mm-dd", "2024-03-05"},
        {&morning, "YYYY-MM-DD", "2024-03-05"},  // letters in either case
        {&morning, "hh:mm:ss", "07:08:09"},      // minutes after an hour
        {&morning, "h:n:s", "7:8:9"},
        {&morning, "hh:nn:ss.zzz", "07:08:09.045"},
        {&morning, "yyyymmddhhnn", "202403050708"},
        {&morning, "mm/dd", "03/05"},
        {&morning, "'den' d, \"m\" m", "den 5, m 3"},  // quoted text stands as it is
        {&evening, "h:nn am/pm", "7:00 pm"},
        {&evening, "hh a/p", "07 p"},
        {&evening, "d.m.yyyy hh:nn", "31.12.1999 19:00"},
        {&evening, "x", "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTimePattern(QString::fromUtf8(c.pattern), *c.when), QString::fromUtf8(c.expected))
            << c.pattern;
}

TEST(ValueComputations, DateTimeNumbers)
{
    EXPECT_DOUBLE_EQ(DateTimeToNumber(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0);
    EXPECT_DOUBLE_EQ(DateTimeToNumber(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
    EXPECT_DOUBLE_EQ(DateTimeToNumber(QDateTime(QDate(2024, 3, 5), QTime(6, 0))), 45356.25);
}

// Conversions between code pages; the results hold the target's bytes as
// characters of Windows-1250, a byte that page leaves undefined as the
// control character of its number.
TEST(ValueComputations, CodePages)
{
    const QString czech = QStringLiteral("Žluťoučký kůň");
    const QString letters = QStringLiteral("ÁÉÍĹÓŔÚÝáéíĺóŕúýČĎĚĽŇÖŘŠŤŮŽčďěňöřšťůžľ");
    const struct {
        QString text;
        const char* cp1;
        const char* cp2;
        QString expected;
    } cases[] = {
        {czech, "win1250", "win", czech},  // the same group: nothing to do
        {czech, "kam", "win", czech},      // Kamenický is not converted
        {czech, "win", "kam", czech}, {czech, "ansi", "win", czech}, {czech, "8859-2", "852", czech},
        {czech, "xyz", "win", czech}, {czech, "wi", "ansi", czech},  // too short a name
        {czech, "win", "ansi", QStringLiteral("Zlutoucky kun")},
        {czech, "win", "ascii", czech},                             // "asc" names no code page
        {QStringLiteral("č"), "1250", "852", QStringLiteral("ź")},  // CP852 č is 0x9F
        {QStringLiteral("ź"), "852", "win", QStringLiteral("č")},
        {QStringLiteral("ź"), "lat", "ibm", QStringLiteral("c")},
        {QStringLiteral("š"), "win", "8859-2", QStringLiteral("ą")},  // ISO š is 0xB9
        {QStringLiteral("ź"), "852", "8859", QStringLiteral("č")},    // ISO č is 0xE8 as CP1250 č
        {QStringLiteral("č"), "win", "utf-8", QStringLiteral("ÄŤ")},  // C4 8D
        {QStringLiteral("ź"), "852", "utf8", QStringLiteral("ÄŤ")},
        {QStringLiteral("ÄŤ"), "utf8", "win", QStringLiteral("č")},
        {QStringLiteral("ÄŤ"), "utf8", "852", QStringLiteral("ź")},
        {QStringLiteral("ÄŤ"), "utf8", "ansi", QStringLiteral("c")},
        {QStringLiteral("Ĺ"), "utf8", "win", QString(QChar(0xFFFD))},  // a broken sequence
        {QStringLiteral("Ĺ"), "utf8", "88592", QStringLiteral("?")},
        {QStringLiteral("É"), "win", "852", QString(QChar(0x90))},  // undefined in Windows-1250
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            ConvertCodePageText(c.text, QString::fromLatin1(c.cp1), QString::fromLatin1(c.cp2)), c.expected)
            << c.text.toStdString() << " " << c.cp1 << " " << c.cp2;
    // Every letter there and back again, through the bytes Windows-1250
    // leaves undefined too (nothing is converted from ISO 8859-2).
    for (const char* cp : {"852", "utf8"})
        EXPECT_EQ(
            ConvertCodePageText(ConvertCodePageText(letters, QStringLiteral("win"), QString::fromLatin1(cp)),
                QString::fromLatin1(cp), QStringLiteral("win")),
            letters)
            << cp;
    // The UTF-8 form is what an independent encoder gives, read as Windows-1250.
    const QString asUtf8
        = ConvertCodePageText(QStringLiteral("Žluť"), QStringLiteral("win"), QStringLiteral("utf8"));
    EXPECT_EQ(dx::encoding::toCodePage(asUtf8, "CP1250"), QStringLiteral("Žluť").toUtf8());
}

TEST_F(ValueProcedures, Comparisons)
{
    expectLines("numbers",
        {
            {"COMPAREVALUE(\"1.0\", \"1.0000000000001\", \"0\")", "0"},
            {"COMPAREVALUE(\"1.0\", \"1.001\", \"0\")", "-1"},
            {"COMPAREVALUE(\"2\", \"1\")", "1"},
            {"COMPAREVALUE(\"1\", \"1.05\", \"0.1\")", "0"},
            {"COMPAREVALUE(\"1\", \"1.05\", \"0.01\")", "-1"},
            {"COMPAREVALUE(\"1e20\", \"1.000000000000001e20\")", "0"},
            {"COMPAREVALUE(\"0\", \"1e-13\")", "0"},  // at least 1e-12
            {"COMPAREVALUE(\"0\", \"1e-11\")", "-1"},
            {"COMPAREVALUE(\"1,5\", \"1.5\")", "0"},  // either decimal separator
            {"COMPAREVALUE(\"-3\")", "-1"},
        });
    expectLines("date-times",
        {
            {"COMPAREDATETIME(\"45000\", \"45000.000000005\")", "0"},  // 0.4 ms
            {"COMPAREDATETIME(\"45000\", \"45000.00002\")", "-1"},     // 1.7 s
            {"COMPAREDATETIME(\"45000.5\", \"45000\")", "1"},
            {"COMPAREDATETIME(\"45000\", \"45000.1\", \"45000\")", "0"},  // further arguments are T2
        });
}

TEST_F(ValueProcedures, NowInAPattern)
{
    const QDate before = QDate::currentDate();
    const QString iso = last(QStringLiteral("NOW(\"yyyy-mm-dd\")"));
    const QString plain = last(QStringLiteral("NOW()"));
    const double number = TextToFloat(last(QStringLiteral("NOW(\"i\")")));
    const QDate after = QDate::currentDate();
    EXPECT_TRUE(iso == before.toString(Qt::ISODate) || iso == after.toString(Qt::ISODate))
        << iso.toStdString();
    EXPECT_TRUE(plain == before.toString(QStringLiteral("d.M.yyyy"))
        || plain == after.toString(QStringLiteral("d.M.yyyy")))
        << plain.toStdString();
    EXPECT_NEAR(number, DateTimeToNumber(QDateTime::currentDateTime()), 10.0 / 86400);
}

TEST_F(ValueProcedures, NumbersAndAngles)
{
    expectLines("values",
        {
            {"ROUNDTO(\"2.345\", \"-2\")", "2.35"},
            {"ROUNDTO(\"-2.5\", \"0\")", "-3"},
            {"ROUNDTO(\"-2.5\")", "-3"},
            {"ROUNDTO(\"1234.5\", \"2\")", "1200"},
            {"ROUNDTO(\"0,125\", \"-2\")", "0.13"},
            {"ANGLE22PI(\"7\")", "0.716814692820414"},
            {"ANGLE22PI(\"-1.5707963267949\")", "4.71238898038469"},
            {"ANGLE22PI()", "0"},
        });
    // A float element as input gives the value and takes the result; the
    // one argument is the digit then.
    expectLines("elements",
        {
            {"F:FLOAT = {2.345}\nF.ROUNDTO(\"-2\")", "2.35"},
            {"F:FLOAT = {2.345}\nF.ROUNDTO(\"-1\", \"-2\")\nF.Value", "2.3"},
            {"F:FLOAT = {0 - 7}\nF.ANGLE22PI()\nF.Value", "5.56637061435917"},
        });
    // The Czech decimal comma in what the procedures write.
    SetDecimalSeparator(QLatin1Char(','));
    expectLines("comma",
        {
            {"ROUNDTO(\"2.345\", \"-2\")", "2,35"},
            {"ROUNDTO(\"2,345\", \"-2\")", "2,35"},
        });
}

TEST_F(ValueProcedures, Texts)
{
    expectLines("texts",
        {
            {"CAT(\"a\", \"b\", \"c\")", "abc"},
            {"CAT()", ""},
            {"S:STRING = \"x\"\nS.CAT(\"y\", \"z\")\nS", "xyz"},
            {"STRINGTOINTEGER(\"ab0012x34\")", "12"},
            {"STRINGTOINTEGER(\"-7\")", "-7"},
            {"STRINGTOINTEGER(\"bez čísel\")", "0"},
            {"S:STRING = \"č. -15\"\nS.STRINGTOINTEGER(\"99\")", "-15"},  // the element's text wins
            {"STRINGTODELIMITER(\" key = value \", \"\", \"1\")", "value"},
            {"STRINGTODELIMITER(\" key = value \", \"\", \"0\")", "key"},
            {"STRINGTODELIMITER(\" a b \", \";\", \"0\")", "a b"},
            {"STRINGTODELIMITER(\" a b \", \";\", \"1\")", ""},
            {"STRINGTODELIMITER(\"a;b;c\", \";x\", \"1\")", "b;c"},
            {"STRINGTODELIMITER(\"a=b\", \"\", \"2\")", ""},
            {"STRINGCOPY(\"abcdef\", \"5\", \"10\")", "ef"},
            {"STRINGCOPY(\"abcdef\", \"0\", \"3\")", ""},
            {"STRINGCOPY(\"abcdef\", \"2\", \"3\")", "bcd"},
            {"STRINGCOPY(\"abc\", \"4\", \"1\")", ""},
            {"STRINGCOPY(\"abc\", \"1\", \"-1\")", ""},
            {"UPPERCASE(\"žluťoučký kůň\")", "ŽLUŤOUČKÝ KŮŇ"},
            {"UPPERCASE(\"a\", \"b\")", "B"},
            {"STRINGREPLACE(\"Abc abc\", \"ABC\", \"x\")", "x x"},
            {"STRINGREPLACE(\"abc\", \"\", \"x\")", "abc"},
            {"STRINGREPLACE(\"aaa\", \"a\", \"aa\")", "aaaaaa"},
            {"CONVERTCODEPAGE(\"Žluť\", \"WIN1250\", \"ANSI\")", "Zlut"},
            {"CONVERTCODEPAGE(\"Žluť\", \"WIN1250\", \"win\")", "Žluť"},
            {"HASHSTRING(\"abc\", \"md5\")", "900150983cd24fb0d6963f7d28e17f72"},
            {"HASHSTRING(\"abc\", \"Md5\")", "900150983cd24fb0d6963f7d28e17f72"},
            {"HASHSTRING(\"abc\")", "a9993e364706816aba3e25717850c26c9cd0d89d"},
            {"HASHSTRING(\"abc\", \"sha1\")", "a9993e364706816aba3e25717850c26c9cd0d89d"},
            {"HASHSTRING(\"abc\", \"SHA256\")", "0"},
            // the bytes of Windows-1250 (from Python's hashlib)
            {"HASHSTRING(\"č\", \"MD5\")", "785d512be4316d578e6650613b45e934"},
            {"HASHSTRING(\"Žluťoučký kůň\")", "54b8007ce7905a28006b65ae7300314bb5e76541"},
        });
}

TEST_F(ValueProcedures, TranslateTable)
{
    auto* table = new TStringListElement();
    table->SetName(QStringLiteral("Tab"));
    table->AddNameString(QStringLiteral("a"), QStringLiteral("b"));
    table->AddNameString(QStringLiteral("B"), QStringLiteral("c"));
    world->ObjectModel()->AddElement(table);
    auto* empty = new TStringListElement();
    empty->SetName(QStringLiteral("Empty"));
    world->ObjectModel()->AddElement(empty);
    expectLines("translate",
        {
            {"STRINGTRANSLATE(\"a\", WORLD.ObjectModel.Tab)",
                "c"},  // each step works on the last one's output
            {"STRINGTRANSLATE(\"xAyb\", WORLD.ObjectModel.Tab)", "xcyc"},
            {"STRINGTRANSLATE(\"a\", WORLD.ObjectModel.Empty)", "a"},
            {"STRINGTRANSLATE(\"a\")", "a"},
        });
    // The list stays whole with its owner.
    EXPECT_EQ(table->Count(), 2);
    EXPECT_EQ(table->GetOwnersCount(), 1);

    // Reading the table makes an empty one, kept as the tool's child.
    TStringTranslate t;
    TStringListElement* own = t.TranslateTable();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(t.TranslateTable(), own);
    EXPECT_EQ(t.Count(), 1);
    t.aString = QStringLiteral("ab");
    t.SetTranslateTable(table);
    t.DoIt();
    EXPECT_EQ(t.Result, QStringLiteral("cc"));
    EXPECT_EQ(t.Count(), 1);
}

TEST_F(ValueProcedures, SumsOverChildren)
{
    points(QStringLiteral("P"), {{1, 0}, {2, 1}, {3, 2}});
    points(QStringLiteral("None"), {});
    // Children whose texts use either decimal separator.
    auto* texts = new TOwnerEntity();
    texts->SetName(QStringLiteral("T"));
    world->ObjectModel()->AddElement(texts);
    texts->AddElement(TStringElement::CreateAll(QStringLiteral("t1"), QStringLiteral("1,5")));
    texts->AddElement(TStringElement::CreateAll(QStringLiteral("t2"), QStringLiteral("2.25")));
    texts->AddElement(TStringElement::CreateAll(QStringLiteral("t3"), QStringLiteral("not a number")));
    expectLines("sums",
        {
            {"WORLD.ObjectModel.Box.SUMPROPERTY(\"Value\")", "15"},
            {"WORLD.ObjectModel.Box.SUMPROPERTY(\"Value\", \"1\")", "20"},
            {"WORLD.ObjectModel.Box.SUMPROPERTY(\"NoSuchProperty\")", "0"},
            {"WORLD.ObjectModel.Box.SUMPROPERTY()", "0"},
            {"WORLD.ObjectModel.None.SUMPROPERTY(\"X\")", "0"},
            {"WORLD.ObjectModel.Box.a.SUMPROPERTY(\"Value\")", "0"},
            {"WORLD.ObjectModel.T.SUMPROPERTY(\"Value\")", "3.75"},
            {"WORLD.ObjectModel.T.SUMPROPERTY(\"Value\", \"-1\")", "3.8"},
            {"WORLD.ObjectModel.P.AVERAGEPROPERTY(\"X\")", "2"},
            {"WORLD.ObjectModel.P.AVERAGEPROPERTY(\"X\", \"0\", \"Y\")", "2.25"},  // weight 0 counts 1
            {"WORLD.ObjectModel.P.AVERAGEPROPERTY(\"X\", \"-1\", \"Y\")", "2.3"},
            {"WORLD.ObjectModel.P.AVERAGEPROPERTY(\"Y\", \"0\", \"X\")", "1.33333333333333"},
            {"WORLD.ObjectModel.None.AVERAGEPROPERTY(\"X\")", "0"},
            {"WORLD.ObjectModel.P.AVERAGEPROPERTY()", "0"},
        });
}

TEST_F(ValueProcedures, DirectionOfSummedVectors)
{
    // X is the angle, Y the length.
    points(QStringLiteral("Diagonal"), {{0, 1}, {kPi / 2, 1}});
    points(QStringLiteral("Down"), {{-kPi / 2, 2}, {0, 0}});
    points(QStringLiteral("Across"), {{0, 1}, {kPi, 1}});
    // Sines and cosines that leave a remainder of rounding errors in X.
    points(QStringLiteral("Upright"), {{kPi / 2, 1}, {3 * kPi / 2, 1}});
    points(QStringLiteral("Star"), {{0, 1}, {2 * kPi / 3, 1}, {4 * kPi / 3, 1}});
    points(QStringLiteral("Nothing"), {{1, 0}});
    expectLines("vectors",
        {
            // the angles are read as the texts of their property
            {"WORLD.ObjectModel.Diagonal.SUMVECTORS(\"X\", \"Y\")", "0.78539816339745"},
            {"WORLD.ObjectModel.Diagonal.SUMVECTORS(\"X\", \"Y\", \"-2\")", "0.79"},
            {"WORLD.ObjectModel.Down.SUMVECTORS(\"X\", \"Y\")", "4.71238898038469"},
            {"WORLD.ObjectModel.Across.SUMVECTORS(\"X\", \"Y\")", "1.5707963267949"},
            {"WORLD.ObjectModel.Upright.SUMVECTORS(\"X\", \"Y\")", "1.5707963267949"},
            {"WORLD.ObjectModel.Star.SUMVECTORS(\"X\", \"Y\")", "1.5707963267949"},
            {"WORLD.ObjectModel.Nothing.SUMVECTORS(\"X\", \"Y\")", "1.5707963267949"},
            {"WORLD.ObjectModel.Diagonal.SUMVECTORS(\"X\")", "0"},
            {"WORLD.ObjectModel.Box.a.SUMVECTORS(\"X\", \"Y\")", "0"},
        });
}

TEST_F(ValueProcedures, PaletteColours)
{
    // The default colours: entry 13 is black, 0 white.
    InitDefaultPalette();
    EXPECT_EQ(last(QStringLiteral("PALETTECOLORTORGB(\"13\")")), QStringLiteral("0"));
    EXPECT_EQ(last(QStringLiteral("PALETTECOLORTORGB(\"0\")")), QStringLiteral("16777215"));
    // The direct form: bit 15 and the negated 5-bit components.
    EXPECT_EQ(last(QStringLiteral("PALETTECOLORTORGB(\"13\", \"True\")")), QStringLiteral("32768"));
    EXPECT_EQ(last(QStringLiteral("PALETTECOLORTORGB(\"0\", \"True\")")), QStringLiteral("32769"));
    // A direct colour is its own colour; an index without an entry is no colour.
    EXPECT_EQ(last(QStringLiteral("PALETTECOLORTORGB(\"32769\")")), QStringLiteral("16777215"));
    EXPECT_EQ(last(QStringLiteral("PALETTECOLORTORGB(\"999\")")), QString::number(clNone));
    EXPECT_EQ(last(QStringLiteral("PALETTECOLORTORGB(\"999\", \"True\")")), QStringLiteral("999"));
}
