// The readers of ".CRT" definitions, ".DBF" template headers and name-pair
// files, from bytes.
#include "gis/exchange/tables/deffiles.h"

#include <gtest/gtest.h>

using namespace dx::exchange;

namespace deffiles_test {

// Puts a whole field list into one string, "name type width decimals" with bars between fields, so
// one comparison covers order, count and values. An empty list gives an empty string.
QString Describe(const std::vector<TFieldDefLine>& fields)
{
    QStringList out;
    for (const TFieldDefLine& f : fields)
        out << QStringLiteral("%1 %2 %3 %4").arg(f.name, QString(f.type)).arg(f.width).arg(f.decimals);
    return out.join(QLatin1Char('|'));
}

struct CrtCase {
    const char* text;
    const char* fields;  // with the key field of width 8 where it is added
    // The messages joined with bars, in line order; empty when no line is refused.
    const char* errors;
};

TEST(CrtDefinition, FieldLinesAreReadAsTheFileWritesThem)
{
    const CrtCase cases[] = {
        {"; comment\nNAZEV C 30\nPLOCHA N 12 2\nDATUM D\nPLATNY L\n",
            "NAZEV C 30 0|PLOCHA N 12 2|DATUM D 0 0|PLATNY L 0 0|CISLO N 8 0", ""},
        {"nazev c 20", "nazev C 20 0|CISLO N 8 0", ""},
        {"PLOCHA N 10", "PLOCHA N 10 0|CISLO N 8 0", ""},
        {"PLOCHA N", "PLOCHA N 0 0|CISLO N 8 0", ""},
        {"JMENO CHAR 20", "JMENO C 20 0|CISLO N 8 0", ""},
        {"JMENO C(20)", "JMENO C 20 0|CISLO N 8 0", ""},
        {"   X N +-12 -+3 rest", "X N 65524 65533|CISLO N 8 0", ""},
        {"X N 5 - 2", "X N 5 0|CISLO N 8 0", ""},
        {"X N 99999999999 4", "X N 0 0|CISLO N 8 0", ""},
        // A blank before a comment mark makes a field line.
        {" ; comment", "; C 0 0|CISLO N 8 0", ""},
        {"(x\n{y\n\n", "", ""},
        {"Cislo N 10 0\nA C 5", "Cislo N 10 0|A C 5 0", ""},
        {"CISLO X 5\nA C 5", "A C 5 0", "F.CRT: Spatny typ polozky, radek c.1"},
        {"A\tC 5\n", "", "F.CRT: Spatny typ polozky, radek c.1"},
        {"; c\nA C 5\n\nB Q 4\n   \nC", "A C 5 0|CISLO N 8 0",
            "F.CRT: Spatny typ polozky, radek c.4|F.CRT: Spatne jmeno polozky, radek c.5|F.CRT: Spatny typ "
            "polozky, radek c.6"},
        {"A C 5\r\nB N 3 1\rC L", "A C 5 0|B N 3 1|C L 0 0|CISLO N 8 0", ""},
    };
    for (const CrtCase& c : cases) {
        const TCrtDefinition def = ParseCrtDefinition(QByteArray(c.text), QStringLiteral("F.CRT"), 8);
        // The text goes with each check because a failed EXPECT does not stop the loop.
        EXPECT_EQ(Describe(def.fields), QString::fromUtf8(c.fields)) << c.text;
        EXPECT_EQ(def.errors.join(QLatin1Char('|')), QString::fromUtf8(c.errors)) << c.text;
    }
}

TEST(CrtDefinition, TheKeyFieldWidthFollowsTheUseAndNamesAreAnsi)
{
    const QByteArray text("N\xc1ZEV C 10\n");  // Á in Windows-1250
    EXPECT_EQ(Describe(ParseCrtDefinition(text, QStringLiteral("F.CRT"), 6).fields),
        QStringLiteral("NÁZEV C 10 0|CISLO N 6 0"));
    // The text has its own key of width 6, so the 8 passed in must not add a second one.
    const TCrtDefinition onlyKey = ParseCrtDefinition("CISLO N 6", QStringLiteral("F.CRT"), 8);
    EXPECT_TRUE(onlyKey.fieldsRead);
    EXPECT_EQ(onlyKey.fields.size(), 1u);
    EXPECT_FALSE(ParseCrtDefinition("; nothing", QStringLiteral("F.CRT"), 8).fieldsRead);
}

// The claimed length is set apart from the descriptors appended, so a header can promise fewer
// than it holds. It is stored low byte first: 129 becomes 0x81, 0x00.
QByteArray DbfHeader(quint16 headerLength, const std::vector<std::tuple<const char*, char, int, int>>& fields)
{
    QByteArray b(32, '\0');
    b[0] = 0x03;
    b[8] = char(headerLength & 0xFF);
    b[9] = char(headerLength >> 8);
    for (const auto& [name, type, width, decimals] : fields) {
        QByteArray d(32, '\0');
        const QByteArray n(name);
        // A name of 11 characters fills its bytes with no NUL after it.
        for (int i = 0; i < n.size() && i < 11; ++i) d[i] = n[i];
        d[11] = type;
        d[16] = char(width);
        d[17] = char(decimals);
        b += d;
    }
    return b;
}

TEST(DbfTemplate, DescriptorsFollowTheHeaderLength)
{
    // Header length 65: one descriptor (the terminator byte is not read).
    const QByteArray one = DbfHeader(65, {{"NAZEV", 'C', 30, 0}, {"IGNORED", 'N', 5, 0}});
    EXPECT_EQ(Describe(ParseDbfHeaderFields(one).fields), QStringLiteral("NAZEV C 30 0"));
    // 32 is below the 64 that one descriptor needs, so the descriptor present is ignored.
    EXPECT_TRUE(ParseDbfHeaderFields(DbfHeader(32, {{"A", 'C', 1, 0}})).fields.empty());
    const QByteArray three
        = DbfHeader(129, {{"A", 'C', 10, 0}, {"ELEVENCHARS", 'N', 12, 3}, {"D", 'M', 10, 0}});
    EXPECT_EQ(
        Describe(ParseDbfHeaderFields(three).fields), QStringLiteral("A C 10 0|ELEVENCHARS N 12 3|D M 10 0"));
    // 129 / 32 - 1 = 3 descriptors and the 32-byte record make 128; the terminator byte is not
    // asked for.
    EXPECT_EQ(DbfHeaderBytesNeeded(three), 128);
    // Shorter than its header claims.
    const TDbfHeaderFields cut = ParseDbfHeaderFields(three.left(100));
    EXPECT_FALSE(cut.complete);
    EXPECT_FALSE(ParseDbfHeaderFields(QByteArray(10, '\0')).complete);
}

TEST(NamePairs, SourceIsTheFirstWordAndTargetTheRest)
{
    // The literal is split after \xe8 because the "a" that follows would be read as another hex
    // digit.
    QByteArray text("NAZEV_LES NAZEV\n*Druh DRUH\n; old PLOCHA\na b c\nNAZEV\n\n    \n\xe8"
                    "a b\n");
    // The length is given because a plain literal would end at its first NUL.
    text += QByteArray("  x\0  y \0\n", 11);
    QStringList got;
    for (const TNamePair& p : ParseNamePairs(text)) got << p.source + QLatin1Char('>') + p.target;
    EXPECT_EQ(got.join(QLatin1Char('|')),
        QStringLiteral("NAZEV_LES>NAZEV|*DRUH>DRUH|;>OLD PLOCHA|A>B C|\u010dA>B|X>Y"));
    const auto longTarget = ParseNamePairs("A " + QByteArray(300, 'b'));
    ASSERT_EQ(longTarget.size(), 1u);
    EXPECT_EQ(longTarget[0].target.size(), 254);  // 255 characters after the first word, its blank among them
}

}  // namespace deffiles_test
