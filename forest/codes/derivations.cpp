/*
 * Derives forestry values from a species or forest type code, using fixed tables and rows of
 * tables the caller passes in. For species, the code is turned into a growth type, which decides
 * the bark factor or the row of the built-in site class table. The increment lookup seeks two
 * growth table rows and applies the bark conversion last. The natural forest type lookup
 * normalises its input, scans a key range, keeps the best-ranked row and then generalises the
 * answer. No state is kept here between calls, but the lookups open the caller's table and move
 * its cursor.
 */
#include "forest/codes/derivations.h"

#include "forest/codes/numbers.h"
#include "forest/mensuration/decree.h"
#include "forest/mensuration/species.h"
#include "platform/tables/tables.h"

#include <array>
#include <cmath>
#include <exception>

namespace {

constexpr double kUnderBarkSoftwood = 0.90909;
constexpr double kUnderBarkBroadleaf = 0.86956;

// Both conversions take their factor from here, so they cannot disagree about a code. A code that
// is not a known softwood gets the broadleaf factor, the empty code included.
double UnderBarkFactor(const QString& code)
{
    return IsSoftwoodSpecies(code) ? kUnderBarkSoftwood : kUnderBarkBroadleaf;
}

QString WithoutBlanks(const QString& text)
{
    QString result = text;
    result.remove(QLatin1Char(' '));
    return result;
}

// Changes only a to z and leaves accented letters alone, so the result does not depend on a
// locale. The loop writes to a copy; the argument stays as it was.
QString AsciiUpper(const QString& text)
{
    QString result = text;
    for (QChar& c : result)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
    return result;
}

QString AsciiLower(const QString& text)
{
    QString result = text;
    for (QChar& c : result)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() - 'A' + 'a');
    return result;
}

// Whether the needle occurs in the text; an empty needle occurs nowhere.
bool Occurs(const QString& needle, const QString& text) { return !needle.isEmpty() && text.contains(needle); }

// Relative site classes by table row (1-25) and column (absolute site class
// 10-41 in steps of two).
constexpr std::array<std::array<int, 16>, 25> kRelativeClasses = {{
    {9, 9, 9, 7, 7, 6, 5, 4, 3, 3, 2, 1, 1, 1, 1, 1},  // 1
    {9, 9, 9, 8, 7, 6, 5, 5, 4, 3, 2, 1, 1, 1, 1, 1},  // 2
    {9, 9, 9, 8, 8, 7, 6, 5, 4, 3, 2, 1, 1, 1, 1, 1},  // 3
    {9, 9, 8, 7, 6, 5, 4, 3, 2, 1, 1, 1, 1, 1, 1, 1},  // 4
    {9, 9, 8, 7, 7, 6, 5, 3, 2, 1, 1, 1, 1, 1, 1, 1},  // 5
    {9, 9, 8, 8, 7, 6, 5, 4, 3, 1, 1, 1, 1, 1, 1, 1},  // 6
    {9, 9, 9, 9, 7, 5, 4, 3, 2, 1, 1, 1, 1, 1, 1, 1},  // 7
    {9, 9, 9, 9, 8, 6, 5, 4, 3, 2, 1, 1, 1, 1, 1, 1},  // 8
    {9, 9, 8, 7, 6, 6, 5, 4, 2, 1, 1, 1, 1, 1, 1, 1},  // 9
    {9, 9, 8, 7, 6, 5, 4, 3, 2, 1, 1, 1, 1, 1, 1, 1},  // 10
    {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 4, 3},  // 11
    {9, 9, 9, 8, 7, 6, 5, 4, 3, 2, 1, 1, 1, 1, 1, 1},  // 12
    {9, 9, 9, 8, 7, 6, 6, 5, 4, 3, 2, 1, 1, 1, 1, 1},  // 13
    {9, 8, 7, 7, 6, 5, 4, 3, 2, 1, 1, 1, 1, 1, 1, 1},  // 14
    {9, 9, 8, 7, 6, 5, 5, 4, 2, 1, 1, 1, 1, 1, 1, 1},  // 15
    {9, 9, 8, 7, 7, 6, 5, 4, 2, 1, 1, 1, 1, 1, 1, 1},  // 16
    {3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 1, 1, 1, 1, 1, 1},  // 17
    {5, 5, 5, 5, 5, 5, 4, 3, 2, 2, 1, 1, 1, 1, 1, 1},  // 18
    {3, 3, 3, 3, 3, 3, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // 19
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 20 (no growth type selects it)
    {9, 9, 9, 8, 7, 7, 6, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // 21
    {9, 8, 8, 7, 6, 6, 5, 4, 1, 1, 1, 1, 1, 1, 1, 1},  // 22
    {9, 9, 9, 9, 9, 9, 9, 9, 8, 7, 6, 1, 1, 1, 1, 1},  // 23
    {9, 9, 8, 7, 6, 4, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // 24
    {9, 9, 8, 6, 5, 3, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // 25
}};

// The table row for a growth type and age.
int RelativeClassRow(int type, int age)
{
    // The age limits are inclusive: spruce aged 60 reads row 1, 61 to 80 row 2, and 81 row 3. Rows
    // count from 1, so 0 is free to mean that the type has no row.
    switch (type) {
    case kSpeciesTypeSpruce:
        return age <= 60 ? 1 : age <= 80 ? 2 : 3;
    case kSpeciesTypePine:
        return age <= 60 ? 4 : age <= 80 ? 5 : 6;
    case kSpeciesTypeLarch:
        return age <= 50 ? 9 : 10;
    case kSpeciesTypeFir:
        return age <= 50 ? 7 : 8;
    case kSpeciesTypeOak:
        return age <= 60 ? 14 : age <= 80 ? 15 : 16;
    case kSpeciesTypeBeech:
        return age <= 80 ? 12 : 13;
    case kSpeciesTypeAsh:
        return 17;
    case kSpeciesTypeBirch:
        return 19;
    case kSpeciesTypeAlder:
        return 18;
    case kSpeciesTypePoplar:
        return 23;
    case kSpeciesTypeHornbeam:
        return age <= 50 ? 24 : 25;
    case kSpeciesTypeBlackLocust:
        return age <= 50 ? 21 : 22;
    case kSpeciesTypeDouglasFir:
        return 11;
    default:
        return 0;
    }
}

// Natural forest types that are not kept apart from their series.
constexpr std::array<const char*, 89> kGeneralizedPLT = {
    "0Kd",
    "0Kb",
    "0Ks",
    "0Mq",
    "0Mb",
    "0Pr",
    "0Rv",
    "0Ri",
    "0Yb",
    "0Yv",
    "0Yr",
    "0Zv",
    "0Zp",
    "0Zs",
    "1Gi",
    "1Lq",
    "1Ms",
    "1Mq",
    "1Op",
    "1Xh",
    "1Xi",
    "1Zi",
    "1Zs",
    "2Bl",
    "2DV",
    "2Dw",
    "2Hl",
    "2Kp",
    "2Kh",
    "2Lc",
    "2Lk",
    "2Sp",
    "2Sl",
    "2Zs",
    "3Bh",
    "3Bj",
    "3Dw",
    "3Dj",
    "3Hj",
    "3Jh",
    "3Kp",
    "3Ks",
    "3Kh",
    "3Kj",
    "3Lp",
    "3Sp",
    "3Sj",
    "3Su",
    "3Yi",
    "3Zs",
    "4Kp",
    "4Ks",
    "4Kh",
    "4Sp",
    "4Sh",
    "5Fx",
    "5Ks",
    "5Kd",
    "5Pd",
    "5Qr",
    "5Zs",
    "6Kd",
    "6Lr",
    "6Md",
    "6Nj",
    "6Pd",
    "6Qd",
    "6Td",
    "6Yj",
    "6Zj",
    "7Zs",
    "8Qv",
    "8Ri",
    "8Rv",
    "8Tv",
    "8Vg",
    "8Vv",
    "8Yv",
    "8Zk",
    "8Zt",
    "9Ki",
    "9Rv",
    "9Ri",
    "9Yy",
    "9Yb",
    "9Yg",
    "9Zk",
    "9Zi",
    "9Zg",
};

}  // namespace

bool IsSoftwoodSpecies(const QString& code)
{
    switch (GetGrowthSpeciesType(code.left(255))) {
    case kSpeciesTypeSpruce:
    case kSpeciesTypePine:
    case kSpeciesTypeLarch:
    case kSpeciesTypeFir:
    case kSpeciesTypeDouglasFir:
        return true;
    default:
        return false;
    }
}

int ConvertToUnderBark(int value, const QString& code)
{
    // The product is rounded once, as a double: 100 for a softwood gives 90.909 and so 91, for a
    // broadleaf 86.956 and so 87.
    return RoundHalfEven(value * UnderBarkFactor(code));
}

int ConvertToOverBark(int value, const QString& code) { return RoundHalfEven(value / UnderBarkFactor(code)); }

int GetRelSiteClassFromTable(const QString& code, int age, int absoluteSiteClass)
{
    int type = GetGrowthSpeciesType(code);
    // The fallback to spruce keeps codes without a model from ending in row 0.
    if (type == kSpeciesTypeNoModel || type == kSpeciesTypeNotFound) type = kSpeciesTypeSpruce;
    // Applied last, so "OS" counts as birch whatever type the lookup gave. Blanks around the code
    // are ignored in this comparison.
    if (code.trimmed() == QLatin1String("OS")) type = kSpeciesTypeBirch;
    // Two neighbouring classes share a column: 10 and 11 give 1, 40 and 41 give 16. Class 9 gives
    // 0 and class 42 gives 17, and both are turned away below.
    const int column = (absoluteSiteClass - 8) / 2;  // truncated toward zero
    const int row = RelativeClassRow(type, age);
    // This check also guards the array access, since both indexes are reduced by one there.
    if (column < 1 || column > 16 || row < 1) return 0;
    return kRelativeClasses[size_t(row - 1)][size_t(column - 1)];
}

void LookupGrowthTableIncrements(TMujTFDQueryTTable growthTable, const QString& code, int age,
    int absoluteSiteClass, int rotation, bool underBark, int& currentIncrement, int& meanIncrementMainStand,
    int& meanTotalIncrement)
{
    // Set before anything can return or throw, so a call without a table leaves zeros and not the
    // caller's old values.
    currentIncrement = 0;
    meanIncrementMainStand = 0;
    meanTotalIncrement = 0;
    if (!growthTable) return;
    if (!growthTable->Active()) growthTable->Open();

    const QString species = GrowthKindToSpeciesCode(GroupToGrowthKind(GetSpeciesGroup(code))).trimmed();
    // Integer division drops the remainder: age 47 gives 40, and age 135 gives 130, which is then
    // limited to 120.
    int decade = 10 * (age / 10);
    if (decade > 120) decade = 120;
    // Rotation 53 becomes 50, 140 is limited to 130, and anything from 0 to 4 becomes 0, which
    // switches the mean increments off.
    int rotationKey = 5 * (rotation / 5);
    if (rotationKey > 130) rotationKey = 130;

    growthTable.FindNearest({species, absoluteSiteClass, decade, decade + 5});
    currentIncrement = growthTable->FieldByName(QStringLiteral("BEZNPRIR")).AsInteger();

    // Raised only after the current increment has been read, because that one uses the true
    // decade. At age 25 the first search uses 20 and this one 40.
    if (decade < 40) decade = 40;
    growthTable.FindNearest({species, absoluteSiteClass, decade, rotationKey});
    // Keeps the divisions below from dividing by zero. The divisor is the limited rotation, not
    // the row's own key: 125 over 50 is 2.5 and rounds to 2, 375 over 50 is 7.5 and rounds to 8.
    if (rotationKey > 0) {
        meanIncrementMainStand = RoundHalfEven(
            double(growthTable->FieldByName(QStringLiteral("Z_HR_H")).AsInteger()) / rotationKey);
        meanTotalIncrement = RoundHalfEven(
            double(growthTable->FieldByName(QStringLiteral("CELKPROD")).AsInteger()) / rotationKey);
    }

    // Converts the already rounded values, so rounding happens twice for the means. The factor
    // follows the original code, not the representative species used for the search.
    if (underBark) {
        currentIncrement = ConvertToUnderBark(currentIncrement, code);
        meanIncrementMainStand = ConvertToUnderBark(meanIncrementMainStand, code);
        meanTotalIncrement = ConvertToUnderBark(meanTotalIncrement, code);
    }
}

void FindPLTForLT(const QString& forestType, const QString& region, const QString& subRegion, QString& plt,
    TMujTFDQueryTTable pltTable)
{
    plt.clear();
    // Blanks go before the cut, so " 5b1x " becomes "5B1".
    const QString type = AsciiUpper(WithoutBlanks(forestType)).left(3);
    const QString reg = WithoutBlanks(region);
    const QString sub = AsciiLower(WithoutBlanks(subRegion));
    if (type.isEmpty()) return;

    if (!pltTable) return;
    // A table that fails to open is treated like no table: the caller gets an empty result and no
    // exception.
    try {
        if (!pltTable->Active()) pltTable->Open();
    } catch (const std::exception&) {
        return;
    }

    // The field assignments after each of these calls set a bound of the range, not row data, so
    // the order up to ApplyRange matters. For "6K" the range takes in "6K1" and "6K2", while "19K"
    // stays outside although it contains "9K".
    pltTable.SetRangeStart();
    pltTable->FieldByName(QStringLiteral("LT")).SetAsString(type);
    pltTable->FieldByName(QStringLiteral("PLO")).SetAsString(QString());
    pltTable.SetRangeEnd();
    pltTable->FieldByName(QStringLiteral("LT")).SetAsString(type + QLatin1Char('z'));
    pltTable->FieldByName(QStringLiteral("PLO")).SetAsString(QStringLiteral("999"));
    pltTable.ApplyRange();

    // Rank of the row held in plt, from 0 for none to 6 for the best.
    int level = 0;
    for (pltTable->First(); !pltTable->Eof(); pltTable->Next()) {
        const QString storedLT = pltTable->FieldByName(QStringLiteral("LT")).AsString();
        const QString lt = WithoutBlanks(storedLT);
        const QString plo = WithoutBlanks(pltTable->FieldByName(QStringLiteral("PLO")).AsString());
        const bool sameType = lt == type;
        const bool containsType = Occurs(type, storedLT);
        const auto take = [&](int newLevel) {
            plt = pltTable->FieldByName(QStringLiteral("PLT")).AsString();
            level = newLevel;
        };
        // The tests run from best to worst, and a match raises the level so that the weaker tests
        // fail for the same row. Each limit lets an equal rank replace the earlier row, except the
        // bare containment at the end, which needs level 0 and so keeps the first.
        if (sameType && plo == sub) take(6);
        if (sameType && plo == reg && level < 6) take(5);
        if (containsType && plo == sub && level < 5) take(4);
        if (containsType && plo == reg && level < 4) take(3);
        if (sameType && Occurs(reg, plo) && level < 3) take(2);
        if (containsType && Occurs(reg, plo) && level < 2) take(1);
        if (containsType && level == 0) take(1);
    }

    // Also applies when the chosen row has an empty PLT field.
    if (plt.isEmpty()) plt = type.size() < 3 ? QStringLiteral("3K-") : type.left(2) + QLatin1Char('-');
}

void GetPLTForLT(const QString& forestType, const QString& region, const QString& subRegion, QString& plt,
    TMujTFDQueryTTable pltTable)
{
    FindPLTForLT(forestType, region, subRegion, plt, pltTable);
    // Reached only when the type was blank or the table unusable. It cuts the argument as given,
    // without normalising, so an empty type yields just "-".
    if (plt.isEmpty()) plt = forestType.left(2) + QLatin1Char('-');
    plt = GeneralizePLT(plt);
}

QString GeneralizePLT(const QString& code)
{
    const QString cut = code.left(3);
    // The comparison is made on the cut code, so "2Khx" is generalised like "2Kh", while "2KH"
    // differs in case and is kept.
    for (const char* generalized : kGeneralizedPLT)
        if (cut == QLatin1String(generalized)) return cut.left(2) + QLatin1Char('-');
    return cut;
}

int GetCilHSForLTByDecree(const QString& forestType, int zone, TMujTFDQueryTTable)
{
    int targetSet = 0;
    int minimumShare = 0;
    QString species;
    // Only the target set is used; the minimum share and the species are received because the call
    // has to deliver them somewhere.
    FindMZDRowsForLT(forestType, QString(), zone, targetSet, minimumShare, species);
    return targetSet;
}
