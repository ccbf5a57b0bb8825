// Species tables: growth and volume types, groups, synonyms, management-set
// names and forest-type categories.
#include "forest/mensuration/species.h"

#include <gtest/gtest.h>

#include <QStringList>

// Repeated here because species.h leaves them out. They must stay outside the unnamed namespace
// below, or they would name different functions and fail to link.
int SpeciesTypeTableSizeForTest();
int SynonymTableSizeForTest();
int CilHSTableSizeForTest();
int ForestTypeSetTableSizeForTest();

namespace {

// For expected texts with Czech letters, which fromLatin1 would garble.
QString U(const char* s) { return QString::fromUtf8(s); }

// Catches a row lost or added by accident. The 52 management sets are 28 basic plus 24 special
// ones, and 227 is the number of rows after the forest-type runs are expanded digit by digit.
TEST(SpeciesTables, TableSizes)
{
    EXPECT_EQ(SpeciesTypeTableSizeForTest(), 84);
    EXPECT_EQ(SynonymTableSizeForTest(), 129);
    EXPECT_EQ(CilHSTableSizeForTest(), 52);
    EXPECT_EQ(ForestTypeSetTableSizeForTest(), 227);
}

// Every row of the type table, its values written out independently here:
// the growth type, the group and the volume type of each code (read straight
// and as a lower-case code with surrounding blanks, which the growth lookup
// accepts).
TEST(SpeciesTables, EveryCodeOfTheTypeTable)
{
    // One line covers all codes that share a type and a group; the codes are separated by single
    // blanks, so they are written here without padding.
    struct Row {
        const char* codes;
        int type;
        int group;
    };
    const Row rows[] = {
        {"SM SMP SMC SMS SMO SME SMX JX", 0, 0},
        {"SOJ", 0, 4},
        {"BO BOC BKS VJ LMB BOP BOX BL", 1, 1},
        {"MD MDX", 2, 1},
        {"JD JDO JDJ JDK JDV JDX", 3, 0},
        {"DB DBS DBZ DBC DBP DBB DBX CER JL JLH JLV OR ORC", 4, 3},
        {"SOL", 4, 4},
        {"BK JV KL BB JVJ JVX PL TR STR HR JB LTX LP LPV LPS KS KJ", 5, 2},
        {"JS JSA JSU", 6, 2},
        {"BR BRP JR BRK MK", 7, 2},
        {"OL OLS OLZ", 8, 2},
        {"OS TP TPC TPX TPS JIV VR PJ LMX", 9, 2},
        {"HB", 10, 2},
        {"AK", 11, 2},
        {"DG", 12, 0},
        {"KOS TS JAL KR", 13, 4},
    };
    // Mirrors the volume overrides by hand instead of reading them from the code under test. A new
    // override must be added here as well, or the volume check of that code fails.
    const auto volumeType = [](const QString& code, int type) {
        if (code == QLatin1String("JAL")) return 0;
        if (code == QLatin1String("KOS") || code == QLatin1String("TS")) return 1;
        if (code == QLatin1String("KR")) return 5;
        if (code == QLatin1String("PL")) return 4;
        return type;
    };
    int count = 0;
    for (const Row& row : rows) {
        for (const QString& code : QString::fromLatin1(row.codes).split(QLatin1Char(' '))) {
            ++count;
            SCOPED_TRACE(code.toStdString());
            EXPECT_EQ(GetGrowthSpeciesType(code), row.type);
            EXPECT_EQ(GetGrowthSpeciesType(code.toLower()), row.type);
            EXPECT_EQ(GetVolumeSpeciesType(code), volumeType(code, row.type));
            // Adds a trailing blank to two-letter codes ("SM" becomes "SM ") and leaves
            // three-letter codes as they are. Both spellings must give the same type and group.
            const QString padded = code.leftJustified(3, QLatin1Char(' '));
            EXPECT_EQ(GetGrowthSpeciesType(padded), row.type);
            EXPECT_EQ(GetSpeciesGroup(padded), row.group);
            EXPECT_EQ(GetSpeciesGroup(code), row.group);
            // Each of these codes must map to itself; without its own synonym row it would come
            // back empty and lose its type.
            EXPECT_EQ(NormalizeSpeciesSynonym(code), code);
        }
    }
    EXPECT_EQ(count, 83);  // every row but SOU, which the synonym table lacks
}

// The columns belong together: the synonym step sees the whole code, the type lookups see its
// first three characters, and the group lookup sees the code upper-cased but otherwise as written.
// "SMXQ" therefore has no synonym, yet has type 0 and group 4.
TEST(SpeciesTables, SynonymsAndCodesOutsideTheTables)
{
    struct Case {
        const char* code;
        const char* synonym;
        int growth;
        int volume;
        int group;
    };
    const Case cases[] = {
        {"BOK", "BOX", 1, 1, 4},   // group lookup takes no synonym step
        {"PIN", "BOX", 1, 1, 4},
        {"BRC", "LTX", 5, 5, 4},
        {"VRH", "LMX", 9, 9, 4},
        {"DBM", "DB", 4, 4, 4},    // the later of its two rows wins
        {"LO", "LTX", 5, 5, 4},
        {"CDA", "JX", 0, 0, 4},
        {"JRX", "JR", 7, 7, 4},
        {"VRX", "VR", 9, 9, 4},
        {"SOU", "", 14, 14, 4},    // in the type table but not among the synonyms
        {"S", "", 14, 14, 4},
        {"", "", 14, 14, 4},
        {"XYZ", "", 14, 14, 4},
        {"KR", "KR", 13, 5, 4},
        {"KOS", "KOS", 13, 1, 4},
        {"TS", "TS", 13, 1, 4},
        {"JAL", "JAL", 13, 0, 4},
        {"sm", "SM", 0, 0, 0},
        {"S M", "SM", 0, 0, 4},    // blanks removed by the synonym step
        {" S M", "SM", 14, 14, 4}, // cut to " S " before the blanks go
        {"SMXQ", "", 0, 0, 4},     // cut to three characters for the types only
        {"b o", "BO", 1, 1, 4},
    };
    for (const Case& c : cases) {
        const QString code = QString::fromLatin1(c.code);
        // Names the failing code, since the expectations below share their lines across all cases.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(NormalizeSpeciesSynonym(code), QString::fromLatin1(c.synonym));
        EXPECT_EQ(GetGrowthSpeciesType(code), c.growth);
        EXPECT_EQ(GetVolumeSpeciesType(code), c.volume);
        EXPECT_EQ(GetSpeciesGroup(code), c.group);
    }
}

// Follows the chain from group to growth kind to code. Group 2 goes to type 5 and so to "BK ", and
// group 4 goes to type 14 and so to "XXX".
TEST(SpeciesTables, RepresentativeSpeciesOfAGroup)
{
    const char* expected[] = {"SM ", "BO ", "BK ", "DB ", "XXX"};
    for (int group = 0; group <= 4; ++group)
        EXPECT_EQ(GrowthKindToSpeciesCode(GroupToGrowthKind(group)), QString::fromLatin1(expected[group]));
    // Values on either side of the range 0 to 4 take the default branch.
    EXPECT_EQ(GroupToGrowthKind(-1), 14);
    EXPECT_EQ(GroupToGrowthKind(5), 14);
    // A code outside the table is group 4 and so "XXX".
    EXPECT_EQ(GrowthKindToSpeciesCode(GroupToGrowthKind(GetSpeciesGroup(QStringLiteral("QQ")))),
              QStringLiteral("XXX"));

    // The separator is a bar because the codes themselves end in blanks, which the split must
    // keep.
    const QStringList codes = QStringLiteral("SM |BO |MD |JD |DB |BK |JS |BR |OL |TP |HB |AK |DG |KR |XXX")
                                  .split(QLatin1Char('|'));
    for (int type = 0; type <= 14; ++type) EXPECT_EQ(GrowthKindToSpeciesCode(type), codes[type]);
    // Just outside the range 0 to 14 the answer is an empty string, which differs from the "XXX"
    // of type 14.
    EXPECT_EQ(GrowthKindToSpeciesCode(15), QString());
    EXPECT_EQ(GrowthKindToSpeciesCode(-1), QString());
    // The representative codes read back as their own types.
    for (int type = 0; type <= 13; ++type) EXPECT_EQ(GetGrowthSpeciesType(codes[type]), type);
}

// Covers both ends of the range a to z, a letter that is already upper case, a digit and a letter
// outside ASCII.
TEST(SpeciesTables, UpCaseAsciiChar)
{
    EXPECT_EQ(UpCaseAsciiChar(QLatin1Char('a')), QLatin1Char('A'));
    EXPECT_EQ(UpCaseAsciiChar(QLatin1Char('z')), QLatin1Char('Z'));
    EXPECT_EQ(UpCaseAsciiChar(QLatin1Char('Q')), QLatin1Char('Q'));
    EXPECT_EQ(UpCaseAsciiChar(QLatin1Char('1')), QLatin1Char('1'));
    EXPECT_EQ(UpCaseAsciiChar(QChar(0x010D)), QChar(0x010D));  // č stays
    // The accented letter stays lower case and the code matches no row.
    EXPECT_EQ(GetSpeciesGroup(U("čsm")), 4);
}

// Pairs such as 12 and 13 or 24 and 25 check that a special set takes the name of the basic set
// one above it. 26 and 30 check the two names that are spelled out, and 4, 32, 80 and -1 have no
// row.
TEST(SpeciesTables, TargetManagementSets)
{
    struct Case {
        int code;
        const char* name;
    };
    const Case cases[] = {
        {0, "cilový HS nevyplněn"},
        {1, "mimořádně nepříznivá stanoviště"},
        {13, "Přirozená borová stanoviště"},
        {12, "Přirozená borová stanoviště, les zvláštního určení"},
        {25, "Živná stanoviště nižších poloh"},
        {24, "Živná stanoviště nižších poloh, les zvláštního určení"},
        {26, "Oglejená chudá stanoviště nižších a středních poloh, les zvl. urč."},
        {30, "Vysychavá a sušší acerozní a bazická stan. středních p., les zvl.urč."},
        {34, "Živná bazická stanoviště středních poloh, les zvláštního určení"},
        {78, "Podmáčená stanoviště horských poloh, les zvláštního určení"},
        {79, "Podmáčená stanoviště horských poloh"},
        {4, ""},
        {32, ""},
        {80, ""},
        {-1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(GetCilHSName(c.code), U(c.name));
    }
}

// "09" and "79" show that the last digit is dropped even from a two-digit code. The second row of
// cases holds inputs rejected for a letter, a sign or an overflow.
TEST(SpeciesTables, ManagementSetCodeToTargetSet)
{
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"251", 25}, {"1251", 25}, {" 431 ", 43}, {"09", 0}, {"79", 7}, {"", 0},
        {"abc", 0},  {"25a", 0},   {"-251", 0},   {"99999999999", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HSCodeToCilHS(QString::fromLatin1(c.text)), c.expected);
    }
}

// "5U" must give LUŽNÍ although an earlier run lists 5U under another category, because the last
// row with that letter decides. "5M" must give KYSELÁ because the earlier M run carries a suffix.
// "3k" stays empty since case matters, and "99" has no letter in second place.
TEST(SpeciesTables, ForestTypeCategory)
{
    struct Case {
        const char* code;
        const char* category;
    };
    const Case cases[] = {
        {"3K1", "KYSELÁ"},    {"5U9", "LUŽNÍ"},     {"5U", "LUŽNÍ"},      {"0X", "EXTRÉMNÍ"},
        {"4Z", "EXTRÉMNÍ"},   {"6Y", "EXTRÉMNÍ"},   {"1J", "EXTRÉMNÍ"},   {"3N", "EXPONOVANÁ"},
        {"5F", "EXPONOVANÁ"}, {"2A", "EXPONOVANÁ"}, {"4C", "EXPONOVANÁ"}, {"5M", "KYSELÁ"},
        {"2I", "KYSELÁ"},     {"3S", "ŽIVNÁ"},      {"4B", "ŽIVNÁ"},      {"5H", "ŽIVNÁ"},
        {"4D", "ŽIVNÁ"},      {"3W", "ŽIVNÁ"},      {"5V", "OGLEJENÁ"},   {"4O", "OGLEJENÁ"},
        {"3P", "OGLEJENÁ"},   {"6Q", "OGLEJENÁ"},   {"5T", "PODMÁČENÁ"},  {"4G", "PODMÁČENÁ"},
        {"5R", "RAŠELINNÁ"},  {"1L", "LUŽNÍ"},      {"3k", ""},           {"K", ""},
        {"", ""},             {"3E", ""},           {"99", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(GetSLTCategoryForLT(QString::fromLatin1(c.code)), U(c.category));
    }
}

} // namespace
