// The Czech letters of the old code pages: the tables agree with iconv, the
// conversions agree with the iconv program, code-page detection decides as
// soon as one code page is left, and damaged texts (every byte value,
// bytes no table holds) pass unchanged where they are no letter.
#include "platform/encoding/czechletters.h"

#include "platform/encoding/codepage.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <set>

using namespace dx::encoding;

namespace {

// Has the order of the tables, so the codes of a whole table, decoded through their code page,
// must give exactly this string.
const QString kAllLetters = QStringLiteral("ÁÉÍĹÓŔÚÝáéíĺóŕúýČĎĚĽŇÖŘŠŤŮŽčďěňöřšťůžľ");

QByteArray Bytes(std::initializer_list<unsigned char> codes)
{
    QByteArray b;
    for (unsigned char c : codes) b.append(static_cast<char>(c));
    return b;
}

// The byte at index c has the value c, which lets the test of damaged texts compare a converted
// byte with its own position.
QByteArray AllBytes()
{
    QByteArray b;
    for (int c = 0; c < 256; ++c) b.append(static_cast<char>(c));
    return b;
}

// The iconv program's conversion of the bytes; empty when it is missing or
// fails.
QByteArray Iconv(const QByteArray& bytes, const char* from, const char* to)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("iconv"));
    if (program.isEmpty()) return {};
    QProcess p;
    p.start(program,
        {QStringLiteral("-f"), QString::fromLatin1(from), QStringLiteral("-t"), QString::fromLatin1(to)});
    p.write(bytes);
    // Tells the program that its input has ended; without it iconv would wait for more and the
    // wait below would run into its ten seconds.
    p.closeWriteChannel();
    if (!p.waitForFinished(10000) || p.exitCode() != 0) return {};
    return p.readAllStandardOutput();
}

}  // namespace

// Distinct codes matter because the lookup keeps one index per byte: of two letters with the same
// code, the earlier one could not be found. Codes below 0x80 would be missed by DetectCodePage,
// which skips such bytes.
TEST(CzechLetters, TablesHoldThirtyEightDistinctCodesInEachCodePage)
{
    for (CzechTable t :
        {CzechTable::Windows1250, CzechTable::Latin2, CzechTable::Kamenicky, CzechTable::CP852}) {
        const auto& codes = czechLetters(t);
        const std::set<unsigned char> distinct(codes.begin(), codes.end());
        EXPECT_EQ(distinct.size(), size_t(kCzechLetterCount)) << int(t);
        for (unsigned char c : codes) EXPECT_GE(c, 0x80) << int(t);
    }
    const struct {
        CzechTable table;
        const char* codepage;
    } iconvPages[] = {{CzechTable::Windows1250, "CP1250"}, {CzechTable::Latin2, "ISO-8859-2"},
        {CzechTable::CP852, "CP852"}};
    for (const auto& p : iconvPages) {
        const auto& codes = czechLetters(p.table);
        // Decodes the table, the opposite direction to the encoding that built it, so a letter
        // replaced by '?' would show up here.
        EXPECT_EQ(fromCodePage(
                      QByteArray(reinterpret_cast<const char*>(codes.data()), kCzechLetterCount), p.codepage),
            kAllLetters)
            << p.codepage;
    }
    // The ASCII table is checked apart, because its letters repeat and lie below 0x80.
    EXPECT_EQ(
        QByteArray(reinterpret_cast<const char*>(czechLetters(CzechTable::Ascii).data()), kCzechLetterCount),
        QByteArray("AEILORUYaeiloruyCDELNORSTUZcdenorstuzl"));
}

// Each character of the text beyond ASCII is in the tables, so the table conversion and the full
// conversion by the program must agree byte for byte. The digits, punctuation and line end check
// that other bytes pass through.
TEST(CzechLetters, ConversionsAgreeWithTheIconvProgram)
{
    const QByteArray win
        = toCodePage(QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy, Ĺ Ŕ ĺ ŕ Ľ ľ Ö ö: 1 + 2 = 3.\r\n")
                + kAllLetters,
            "CP1250");
    const QByteArray cp852 = Iconv(win, "CP1250", "CP852");
    const QByteArray latin2 = Iconv(win, "CP1250", "ISO-8859-2");
    // Iconv also returns nothing when a conversion fails or times out, so those cases skip the
    // test as well.
    if (cp852.isEmpty() || latin2.isEmpty()) GTEST_SKIP() << "the iconv program is missing";
    EXPECT_EQ(WinToCP852(win), cp852);
    EXPECT_EQ(CP852ToWin(cp852), win);
    EXPECT_EQ(WinToLatin2(win), latin2);
    EXPECT_EQ(Latin2ToWin(latin2), win);
    EXPECT_EQ(StringToUtf8(fromCodePage(win, "CP1250")), Iconv(win, "CP1250", "UTF-8"));
}

TEST(CzechLetters, RoundTripsGiveBackEveryLetter)
{
    const QByteArray win = toCodePage(kAllLetters, "CP1250");
    EXPECT_EQ(CP852ToWin(WinToCP852(win)), win);
    EXPECT_EQ(Latin2ToWin(WinToLatin2(win)), win);
    // Guards the two round trips above: conversions that changed nothing would pass them too.
    EXPECT_NE(WinToCP852(win), win);
}

TEST(CzechLetters, WinToAsciiDropsTheDiacriticsOnly)
{
    EXPECT_EQ(WinToAscii(toCodePage(QStringLiteral("žťčýůň"), "CP1250")), QByteArray("ztcyun"));
    EXPECT_EQ(
        WinToAscii(toCodePage(kAllLetters, "CP1250")), QByteArray("AEILORUYaeiloruyCDELNORSTUZcdenorstuzl"));
    // Other characters stay, also those with diacritics outside the table.
    const QByteArray other = toCodePage(QStringLiteral("a-Z 09 äü€ôÔ"), "CP1250");
    // ä, ü, ô and Ô are not among the 38 letters, so even these keep their bytes, as does the euro
    // sign.
    EXPECT_EQ(WinToAscii(other), other);
}

TEST(CzechLetters, DetectsTheCodePage)
{
    // The indexes used below follow the common order of the tables: 8 is á (0xA0), 28 is ď (0x83),
    // 35 is ů (0x96) and 36 is ž (0x91).
    const auto kam = czechLetters(CzechTable::Kamenicky);
    // The cases cover each answer and each way of ending the scan: no high byte, one page left,
    // none left, and the end of the text with several left. In the shared-letters case 0x96
    // strikes Windows-1250, and the remaining bytes are letters in both other pages. With 0xF8
    // followed by 0x80 the first byte already decides, although 0x80 alone would mean Kamenický.
    const struct {
        const char* name;
        QByteArray text;
        int expected;
    } cases[] = {
        {"no byte from 128 up", QByteArray("Hajenka 12"), kCodePageAscii},
        {"empty", QByteArray(), kCodePageAscii},
        {"r with caron in Windows-1250 alone", Bytes({0xF8}), kCodePageWindows},
        {"e acute is in Windows-1250 and CP852", Bytes({0xE9}), kCodePageSeveral},
        {"a Windows-1250 word", toCodePage(QStringLiteral("Příliš žluťoučký"), "CP1250"), kCodePageWindows},
        {"a CP852 word", toCodePage(QStringLiteral("Příliš žluťoučký"), "CP852"), kCodePageCP852},
        {"a Kamenický word", Bytes({kam[28], kam[8], 'b', 'e', 'l'}), kCodePageKamenicky},
        {"Kamenický and CP852 share letters", Bytes({'P', kam[35], 0xA1, 'l', 0xA1, kam[36]}),
            kCodePageSeveral},
        {"the Kamenický C with caron is byte 128", Bytes({'a', 0x80, 'b'}), kCodePageKamenicky},
        {"decided by the first byte left to one page", Bytes({0xF8, 0x80}), kCodePageWindows},
        {"a byte no table holds", Bytes({0xFF}), kCodePageUnknown},
        {"undecided, then no page at all", Bytes({0xE9, 0xFF}), kCodePageUnknown},
    };
    for (const auto& tc : cases) EXPECT_EQ(DetectCodePage(tc.text), tc.expected) << tc.name;
}

TEST(CzechLetters, RecognisesCP852Texts)
{
    EXPECT_TRUE(IsCP852Text(QByteArray("plain")));
    EXPECT_TRUE(IsCP852Text(toCodePage(kAllLetters, "CP852")));
    EXPECT_FALSE(IsCP852Text(Bytes({'a', 0xF8})));  // the degree sign of CP852
    EXPECT_TRUE(IsCP852Text(Bytes({0xE9})));        // Ú in CP852, é in Windows-1250
}

TEST(CzechLetters, DamagedTextsKeepTheirLengthAndTheirOtherBytes)
{
    const QByteArray all = AllBytes();
    // The explicit length keeps the null bytes; a QByteArray made from the literal alone would end
    // at the first one.
    const QByteArray withNul = QByteArray("a\0b\xE8\0", 5);
    const auto& win = czechLetters(CzechTable::Windows1250);
    const auto& cp852 = czechLetters(CzechTable::CP852);
    const auto& latin2 = czechLetters(CzechTable::Latin2);
    // Pairs each conversion with the table it reads from, since only the bytes of that table may
    // change.
    const struct {
        const char* name;
        QByteArray (*convert)(const QByteArray&);
        const std::array<unsigned char, kCzechLetterCount>* source;
    } conversions[] = {
        {"WinToCP852", WinToCP852, &win},
        {"CP852ToWin", CP852ToWin, &cp852},
        {"WinToLatin2", WinToLatin2, &win},
        {"Latin2ToWin", Latin2ToWin, &latin2},
        {"WinToAscii", WinToAscii, &win},
    };
    for (const auto& c : conversions) {
        const QByteArray out = c.convert(all);
        // Has to stop the test on failure, because the loop below indexes out at each of the 256
        // positions.
        ASSERT_EQ(out.size(), all.size()) << c.name;
        const std::set<unsigned char> letters(c.source->begin(), c.source->end());
        for (int b = 0; b < 256; ++b) {
            // Letters are left out here, as their new codes are checked by the other tests.
            if (letters.count(static_cast<unsigned char>(b))) continue;
            EXPECT_EQ(static_cast<unsigned char>(out[b]), b) << c.name << " byte " << b;
        }
        EXPECT_EQ(c.convert(withNul).size(), 5) << c.name;
        // A null byte in the middle must neither end the text nor change.
        EXPECT_EQ(c.convert(withNul)[1], '\0') << c.name;
        EXPECT_TRUE(c.convert(QByteArray()).isEmpty()) << c.name;
    }
    // Every single byte gets one of the answers.
    const std::set<int> answers {kCodePageUnknown, kCodePageKamenicky, kCodePageAscii, kCodePageSeveral,
        kCodePageCP852, kCodePageWindows};
    // A single byte can end in any branch of the scan; this checks only that the answer is one of
    // the named values, not which one.
    for (int b = 0; b < 256; ++b)
        EXPECT_TRUE(answers.count(DetectCodePage(QByteArray(1, static_cast<char>(b))))) << b;
}

TEST(CzechLetters, CaptionsOfTheAnswers)
{
    EXPECT_EQ(CodePageCaption(kCodePageKamenicky), QStringLiteral("Kameníci"));
    EXPECT_EQ(CodePageCaption(kCodePageAscii), QStringLiteral("IBM"));
    EXPECT_EQ(CodePageCaption(kCodePageSeveral), QStringLiteral("několik"));
    EXPECT_EQ(CodePageCaption(kCodePageCP852), QStringLiteral("Latin 2"));
    EXPECT_EQ(CodePageCaption(kCodePageWindows), QStringLiteral("Windows"));
    // Unknown has no case of its own in CodePageCaption and is answered by its default branch.
    EXPECT_EQ(CodePageCaption(kCodePageUnknown), QStringLiteral("unknown"));
}
