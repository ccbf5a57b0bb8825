/*
 * Answers questions about species codes and forest sites from constant tables. For the type
 * lookups a species code runs through TypeKey, which cuts it, maps synonyms and pads it, and then
 * through a linear search of the type rows; the group lookup skips the cut and the synonyms.
 * Management-set names and forest-type categories come from two lists that are expanded from
 * compact tables on first use and then stay unchanged. Unknown input yields a reserved number, 0
 * or an empty string rather than an error.
 */
#include "forest/mensuration/species.h"

#include <array>
#include <vector>

namespace {

// The type column serves the growth lookup and, where no override matches, the volume lookup; the
// group column serves GetSpeciesGroup. A new code also needs a row in kSynonymRows, because
// TypeKey turns a code that is missing there into an empty string, which matches no type row.
struct TypeRow {
    const char* code;  // padded to three characters
    int type;
    int group;
};

// Growth types and groups. Searched from the first row; no code occurs twice.
constexpr std::array<TypeRow, 84> kTypeRows{{
    {"SM ", 0, 0}, {"SMP", 0, 0}, {"SMC", 0, 0}, {"SMS", 0, 0}, {"SMO", 0, 0}, {"SME", 0, 0},
    {"SMX", 0, 0}, {"JX ", 0, 0},
    {"SOU", 0, 4}, {"SOJ", 0, 4},
    {"BO ", 1, 1}, {"BOC", 1, 1}, {"BKS", 1, 1}, {"VJ ", 1, 1}, {"LMB", 1, 1}, {"BOP", 1, 1},
    {"BOX", 1, 1}, {"BL ", 1, 1},
    {"MD ", 2, 1}, {"MDX", 2, 1},
    {"JD ", 3, 0}, {"JDO", 3, 0}, {"JDJ", 3, 0}, {"JDK", 3, 0}, {"JDV", 3, 0}, {"JDX", 3, 0},
    {"DB ", 4, 3}, {"DBS", 4, 3}, {"DBZ", 4, 3}, {"DBC", 4, 3}, {"DBP", 4, 3}, {"DBB", 4, 3},
    {"DBX", 4, 3}, {"CER", 4, 3}, {"JL ", 4, 3}, {"JLH", 4, 3}, {"JLV", 4, 3}, {"OR ", 4, 3},
    {"ORC", 4, 3},
    {"SOL", 4, 4},
    {"BK ", 5, 2}, {"JV ", 5, 2}, {"KL ", 5, 2}, {"BB ", 5, 2}, {"JVJ", 5, 2}, {"JVX", 5, 2},
    {"PL ", 5, 2}, {"TR ", 5, 2}, {"STR", 5, 2}, {"HR ", 5, 2}, {"JB ", 5, 2}, {"LTX", 5, 2},
    {"LP ", 5, 2}, {"LPV", 5, 2}, {"LPS", 5, 2}, {"KS ", 5, 2}, {"KJ ", 5, 2},
    {"JS ", 6, 2}, {"JSA", 6, 2}, {"JSU", 6, 2},
    {"BR ", 7, 2}, {"BRP", 7, 2}, {"JR ", 7, 2}, {"BRK", 7, 2}, {"MK ", 7, 2},
    {"OL ", 8, 2}, {"OLS", 8, 2}, {"OLZ", 8, 2},
    {"OS ", 9, 2}, {"TP ", 9, 2}, {"TPC", 9, 2}, {"TPX", 9, 2}, {"TPS", 9, 2}, {"JIV", 9, 2},
    {"VR ", 9, 2}, {"PJ ", 9, 2}, {"LMX", 9, 2},
    {"HB ", 10, 2},
    {"AK ", 11, 2},
    {"DG ", 12, 0},
    {"KOS", 13, 4}, {"TS ", 13, 4}, {"JAL", 13, 4}, {"KR ", 13, 4},
}};

// The stem-volume equation a species uses where it differs from its growth
// type: some species without a growth model still have a usable volume
// equation, and a few broadleaves are measured with another broadleaf's
// equation. SOU has no row at all, so it gets no volume.
struct VolumeOverride {
    // Compared with the padded key of TypeKey, so a two-letter code must carry its trailing blank
    // here too.
    const char* code;
    int type;  // -1: no row
};
// Consulted before kTypeRows. KR, for example, has growth type 13 but volume type 5, and PL grows
// as type 5 but takes volume type 4.
constexpr std::array<VolumeOverride, 6> kVolumeOverrides{{
    {"JAL", 0}, {"KOS", 1}, {"TS ", 1}, {"KR ", 5}, {"PL ", 4}, {"SOU", -1},
}};

// Both strings are upper case and unpadded. A species measured as itself still needs a row that
// maps it to itself, because a code without a row comes back empty.
struct SynonymRow {
    const char* code;
    const char* normalized;
};

// Searched to the end; the last matching row wins (DBM occurs twice).
constexpr std::array<SynonymRow, 129> kSynonymRows{{
    {"BKS", "BKS"}, {"BL", "BL"},   {"BOC", "BOC"}, {"KOS", "KOS"}, {"BO", "BO"},   {"LMB", "LMB"},
    {"BOX", "BOX"}, {"BOP", "BOP"}, {"VJ", "VJ"},   {"BR", "BR"},   {"BRP", "BRP"}, {"BK", "BK"},
    {"DG", "DG"},   {"DBB", "DBB"}, {"CER", "CER"}, {"DBC", "DBC"}, {"DB", "DB"},   {"DBS", "DBS"},
    {"DBP", "DBP"}, {"DBZ", "DBZ"}, {"DBX", "DBX"}, {"HB", "HB"},   {"HR", "HR"},   {"JB", "JB"},
    {"JAL", "JAL"}, {"JSA", "JSA"}, {"JSU", "JSU"}, {"JS", "JS"},   {"BB", "BB"},   {"JVJ", "JVJ"},
    {"KL", "KL"},   {"JV", "JV"},   {"JVX", "JVX"}, {"JD", "JD"},   {"JDK", "JDK"}, {"JDO", "JDO"},
    {"JDJ", "JDJ"}, {"JDX", "JDX"}, {"JDV", "JDV"}, {"BRK", "BRK"}, {"MK", "MK"},   {"JR", "JR"},
    {"JL", "JL"},   {"JLH", "JLH"}, {"JLV", "JLV"}, {"KS", "KS"},   {"KJ", "KJ"},   {"KR", "KR"},
    {"LP", "LP"},   {"LPS", "LPS"}, {"LPV", "LPV"}, {"MD", "MD"},   {"MDX", "MDX"}, {"OLZ", "OLZ"},
    {"OL", "OL"},   {"OLS", "OLS"}, {"ORC", "ORC"}, {"OR", "OR"},   {"JX", "JX"},   {"LMX", "LMX"},
    {"LTX", "LTX"}, {"TPX", "TPX"}, {"PJ", "PJ"},   {"PL", "PL"},   {"SMC", "SMC"}, {"SME", "SME"},
    {"SMO", "SMO"}, {"SMP", "SMP"}, {"SMS", "SMS"}, {"SM", "SM"},   {"SMX", "SMX"}, {"SOJ", "SOJ"},
    {"SOL", "SOL"}, {"STR", "STR"}, {"TS", "TS"},   {"TP", "TP"},   {"TPC", "TPC"}, {"OS", "OS"},
    {"TPS", "TPS"}, {"AK", "AK"},   {"TR", "TR"},   {"VR", "VR"},   {"JIV", "JIV"},
    // Rarer codes measured as a related species.
    {"BOB", "BOX"}, {"BOH", "BOX"}, {"BOK", "BOX"}, {"BON", "BOX"}, {"BOM", "BOX"}, {"BOS", "BOX"},
    {"PIN", "BOX"},
    {"BRC", "LTX"}, {"JRD", "LTX"}, {"OSK", "LTX"}, {"PAV", "LTX"}, {"LO", "LTX"},   {"LTU", "LTX"},
    {"CDA", "JX"},  {"CDL", "JX"},
    {"CES", "DBX"}, {"DBJ", "DBX"}, {"DBK", "DBX"}, {"DBT", "DBX"}, {"DBM", "DBX"},
    {"DBM", "DB"},
    {"JDR", "JDX"}, {"JDS", "JDX"},
    {"MDJ", "MDX"}, {"MDE", "MDX"}, {"MDS", "MDX"},
    {"SMI", "SMX"},
    {"STO", "STR"}, {"STP", "STR"},
    {"TPK", "TPX"}, {"TPE", "TPX"},
    {"VRC", "LMX"}, {"VRD", "LMX"}, {"VRK", "LMX"}, {"VRH", "LMX"}, {"VRL", "LMX"}, {"VRN", "LMX"},
    {"VRP", "LMX"}, {"VRO", "LMX"}, {"VRS", "LMX"}, {"VRE", "LMX"}, {"VRT", "LMX"}, {"VRU", "LMX"},
    {"JRX", "JR"},
    {"JSP", "JS"},
    {"VRX", "VR"},
}};

// For the codes, which are plain ASCII. The Czech names hold other letters and go through
// QString::fromUtf8 instead.
QString L1(const char* s) { return QString::fromLatin1(s); }

// Pads a length of exactly two. An empty code stays empty and a single letter stays single, so
// neither can match a three-character row.
QString PadTwoToThree(const QString& code)
{
    return code.size() == 2 ? code + QLatin1Char(' ') : code;
}

// The comparison is exact, so the caller must upper-case and pad first. The pointer leads into the
// constant table and stays valid; null means no row, and the callers turn that into their own "not
// found" number.
const TypeRow* FindTypeRow(const QString& code3)
{
    for (const TypeRow& row : kTypeRows)
        if (code3 == QLatin1String(row.code)) return &row;
    return nullptr;
}

// The key under which the type tables are searched: cut, synonym, padded.
QString TypeKey(const QString& code)
{
    // The cut comes before the blanks are removed: "S M" keeps both letters and becomes "SM ",
    // while " S M" is cut to " S " and is lost. The padding comes last because the synonym table
    // returns two-letter codes without a blank.
    return PadTwoToThree(NormalizeSpeciesSynonym(code.left(3)).toUpper());
}

// ---- Target management sets ----------------------------------------------------

struct NameRow {
    int code;
    const char* name;  // UTF-8
};

constexpr std::array<NameRow, 28> kBasicSets{{
    {0, "cilový HS nevyplněn"},
    {1, "mimořádně nepříznivá stanoviště"},
    {2, "Vysokohorské lesy pod hranicí stromové vegetace"},
    {3, "Lesy v klečovém vegetačním stupni"},
    {13, "Přirozená borová stanoviště"},
    {19, "Lužní stanoviště"},
    {21, "Exponovaná stanoviště nižších poloh"},
    {23, "Kyselá stanoviště nižších poloh"},
    {25, "Živná stanoviště nižších poloh"},
    {27, "Oglejená chudá stanoviště nižších a středních poloh"},
    {29, "Olšová stanoviště na podmáčených půdách"},
    {31, "Vysychavá a sušší acerozní a bazická stanoviště středních poloh"},
    {35, "Živná bazická stanoviště středních poloh"},
    {39, "Podmáčená chudá stanoviště"},
    {41, "Exponovaná stanoviště středních poloh"},
    {43, "Kyselá stanoviště středních poloh"},
    {45, "Živná stanoviště středních poloh"},
    {47, "Oglejená stanoviště středních poloh"},
    {51, "Exponovaná stanoviště vyšších poloh"},
    {53, "Kyselá stanoviště vyšších poloh"},
    {55, "Živná stanoviště vyšších poloh"},
    {57, "Oglejená stanoviště vyšších poloh"},
    {59, "Podmáčená stanoviště vyšších a středních poloh"},
    {71, "Exponovaná stanoviště horských poloh"},
    {73, "Kyselá stanoviště horských poloh"},
    {75, "Živná stanoviště horských poloh"},
    {77, "Oglejená stanoviště horských poloh"},
    {79, "Podmáčená stanoviště horských poloh"},
}};

// Special-purpose forests: named after the basic set one above.
constexpr std::array<int, 24> kSpecialSets{12, 18, 20, 22, 24, 26, 28, 30, 34, 38, 40, 42,
                                           44, 46, 50, 52, 54, 56, 58, 70, 72, 74, 76, 78};

// Returns an empty string when the code has no row. CilHSRows relies on a row existing one above
// each special set that it names this way; otherwise the name would consist of the suffix alone.
QString BasicSetName(int code)
{
    for (const NameRow& row : kBasicSets)
        if (row.code == code) return QString::fromUtf8(row.name);
    return QString();
}

struct CilHSRow {
    int code;
    QString name;
};

// Holds the 28 basic sets followed by the 24 special ones, 52 rows in all. CilHSTabulka hands the
// rows out in this order, so reordering here changes what its callers see.
const std::vector<CilHSRow>& CilHSRows()
{
    // A function-local static: the lambda runs once, on the first call, and the language makes
    // that initialisation thread-safe. The returned reference stays valid afterwards.
    static const std::vector<CilHSRow> rows = [] {
        std::vector<CilHSRow> r;
        for (const NameRow& row : kBasicSets) r.push_back({row.code, QString::fromUtf8(row.name)});
        for (int code : kSpecialSets) {
            QString name;
            // Sets 26 and 30 have abbreviated names of their own. The others are derived: 24 takes
            // the name of 25 and adds the suffix for special-purpose forests.
            if (code == 26)
                name = QString::fromUtf8("Oglejená chudá stanoviště nižších a středních poloh, les zvl. urč.");
            else if (code == 30)
                name = QString::fromUtf8("Vysychavá a sušší acerozní a bazická stan. středních p., les zvl.urč.");
            else
                name = BasicSetName(code + 1) + QString::fromUtf8(", les zvláštního určení");
            r.push_back({code, name});
        }
        return r;
    }();
    return rows;
}

// ---- Forest-type sets ----------------------------------------------------------------

// A run of set codes: digits first..last, then the letter, then an optional
// suffix ("0K9-9K9" is {'0', '9', 'K', "9"}).
struct SetRun {
    char first;
    char last;
    char letter;
    const char* suffix;
    // Index into kCategories.
    int category;
};

// The position is the category number used in kSetRuns, so inserting or reordering a name here
// means renumbering the runs.
const char* const kCategories[] = {
    "EXTRÉMNÍ", "EXPONOVANÁ", "KYSELÁ", "ŽIVNÁ", "OGLEJENÁ", "PODMÁČENÁ", "RAŠELINNÁ", "LUŽNÍ",
};

// Runs of forest-type codes by ecological category; a code belongs to the
// first run that holds it.
constexpr SetRun kSetRuns[] = {
    // EXTRÉMNÍ
    {'0', '4', 'X', "", 0}, {'0', '9', 'Z', "", 0}, {'0', '0', 'Y', "", 0}, {'2', '8', 'Y', "", 0},
    {'1', '1', 'J', "", 0}, {'3', '3', 'J', "", 0}, {'5', '6', 'J', "", 0},
    // EXPONOVANÁ
    {'0', '8', 'N', "", 1}, {'3', '8', 'F', "", 1}, {'1', '6', 'A', "", 1}, {'8', '8', 'A', "", 1},
    {'0', '5', 'C', "", 1}, {'0', '9', 'K', "9", 1}, {'2', '8', 'S', "9", 1}, {'0', '8', 'M', "9", 1},
    {'1', '7', 'B', "9", 1}, {'1', '6', 'D', "9", 1}, {'5', '5', 'U', "", 1},
    // KYSELÁ
    {'0', '8', 'M', "", 2}, {'0', '9', 'K', "", 2}, {'1', '6', 'I', "", 2},
    // ŽIVNÁ
    {'1', '8', 'S', "", 3}, {'1', '7', 'B', "", 3}, {'1', '6', 'H', "", 3}, {'1', '6', 'D', "", 3},
    {'1', '5', 'W', "", 3},
    // OGLEJENÁ
    {'1', '8', 'V', "", 4}, {'0', '8', 'O', "", 4}, {'0', '8', 'P', "", 4}, {'0', '8', 'Q', "", 4},
    // PODMÁČENÁ
    {'0', '3', 'T', "", 5}, {'5', '8', 'T', "", 5}, {'0', '8', 'G', "", 5}, {'1', '8', 'V', "9", 5},
    // RAŠELINNÁ
    {'0', '0', 'R', "", 6}, {'3', '9', 'R', "", 6},
    // LUŽNÍ
    {'1', '3', 'L', "", 7}, {'5', '6', 'L', "", 7}, {'1', '1', 'U', "", 7}, {'3', '3', 'U', "", 7},
};

struct SetRow {
    QString code;
    QString category;
};

// Expands the runs into one row per digit, in table order. The run from '2' to '8' with letter S
// and suffix "9" becomes the seven rows "2S9" to "8S9". The order matters because
// GetSLTCategoryForLT lets a later row replace an earlier one.
const std::vector<SetRow>& ForestTypeSets()
{
    static const std::vector<SetRow> rows = [] {
        std::vector<SetRow> r;
        for (const SetRun& run : kSetRuns)
            for (char digit = run.first; digit <= run.last; ++digit)
                r.push_back({QString(QLatin1Char(digit)) + QLatin1Char(run.letter) + L1(run.suffix),
                             QString::fromUtf8(kCategories[run.category])});
        return r;
    }();
    return rows;
}

} // namespace

// Works on the whole code without cutting it, so "SMXQ" finds nothing here although TypeKey would
// reduce it to SMX first. Blanks inside the code go as well as those around it.
QString NormalizeSpeciesSynonym(const QString& code)
{
    QString key = code.toUpper();
    key.remove(QLatin1Char(' '));
    QString result;
    // There is no early exit, which is what lets a later row override an earlier one: DBM is first
    // set to DBX and then to DB.
    for (const SynonymRow& row : kSynonymRows)
        if (key == QLatin1String(row.code)) result = L1(row.normalized);
    return result;
}

// For "bok" the key becomes BOK, then BOX through the synonyms, and the BOX row gives type 1.
int GetGrowthSpeciesType(const QString& code)
{
    const TypeRow* row = FindTypeRow(TypeKey(code));
    return row ? row->type : kSpeciesTypeNotFound;
}

// Shares the key with the growth lookup, so synonyms apply before the overrides. An override with
// a negative type ends the search as "not found" and does not fall through to the type rows.
int GetVolumeSpeciesType(const QString& code)
{
    const QString key = TypeKey(code);
    for (const VolumeOverride& o : kVolumeOverrides)
        if (key == QLatin1String(o.code)) return o.type < 0 ? kSpeciesTypeNotFound : o.type;
    const TypeRow* row = FindTypeRow(key);
    return row ? row->type : kSpeciesTypeNotFound;
}

// Does not use TypeKey: a longer code is not cut and a synonym is not followed, so "BOK" is group
// 4 although its type is that of BOX. Upper-casing goes through UpCaseAsciiChar, which leaves
// accented letters alone.
int GetSpeciesGroup(const QString& code)
{
    QString key = code;
    for (QChar& c : key) c = UpCaseAsciiChar(c);
    const TypeRow* row = FindTypeRow(PadTwoToThree(key));
    return row ? row->group : kSpeciesGroupOther;
}

// Groups 0 to 3 stand for several species each, so the result is a representative type and not the
// type of the code the group came from. LMX, for instance, has type 9 but its group 2 leads to
// type 5.
int GroupToGrowthKind(int group)
{
    switch (group) {
    case 0: return kSpeciesTypeSpruce;
    case 1: return kSpeciesTypePine;
    case 2: return kSpeciesTypeBeech;
    case 3: return kSpeciesTypeOak;
    default: return kSpeciesTypeNotFound;
    }
}

QString GrowthKindToSpeciesCode(int type)
{
    static const char* const codes[] = {"SM ", "BO ", "MD ", "JD ", "DB ", "BK ", "JS ", "BR ",
                                        "OL ", "TP ", "HB ", "AK ", "DG ", "KR ", "XXX"};
    // Keeps the index inside the 15 entries. Type 13 is represented by KR, although KOS, TS and
    // JAL share that type.
    if (type < 0 || type > 14) return QString();
    return L1(codes[type]);
}

QChar UpCaseAsciiChar(QChar c)
{
    // The range test is on the UTF-16 unit, so the result does not depend on a locale or on
    // Unicode case rules.
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - u'a' + u'A')) : c;
}

// The codes are distinct across both kinds of set, so running to the end gives the same name as
// stopping at the first match.
QString GetCilHSName(int code)
{
    QString result;
    for (const CilHSRow& row : CilHSRows())
        if (row.code == code) result = row.name;
    return result;
}

// Returns copies of the rows, so the caller may change or sort them without touching the shared
// list.
std::vector<std::pair<int, QString>> CilHSTabulka()
{
    std::vector<std::pair<int, QString>> rows;
    for (const CilHSRow& row : CilHSRows()) rows.emplace_back(row.code, row.name);
    return rows;
}

int HSCodeToCilHS(const QString& code)
{
    const QString t = code.trimmed();
    if (t.isEmpty()) return 0;
    // Rejects signs and inner blanks, which toInt would otherwise have to judge: "-251" gives 0
    // and not a negative set.
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
    bool ok = false;
    const int value = t.toInt(&ok);
    // Digits alone can still overflow an int, as "99999999999" does; that also gives 0.
    if (!ok) return 0;
    // The operators run left to right: 1251 % 1000 is 251, and 251 / 10 is 25. The last digit is
    // dropped, so "79" gives 7 and "09" gives 0.
    return value % 1000 / 10;
}

// The digit in front of the letter plays no part. Rows with a suffix are three characters long and
// are passed over, so M reads as KYSELÁ from its plain run. Where a letter has plain runs in two
// categories the last row wins: U gives LUŽNÍ.
QString GetSLTCategoryForLT(const QString& code)
{
    if (code.size() < 2) return QString();
    QString result;
    for (const SetRow& row : ForestTypeSets())
        if (row.code.size() == 2 && row.code[1] == code[1]) result = row.category;
    return result;
}

// Test access to the raw tables.
int SpeciesTypeTableSizeForTest() { return int(kTypeRows.size()); }
// The header does not declare these size functions; the test file repeats their declarations, so a
// changed signature has to be changed there too.
int SynonymTableSizeForTest() { return int(kSynonymRows.size()); }
int CilHSTableSizeForTest() { return int(CilHSRows().size()); }
int ForestTypeSetTableSizeForTest() { return int(ForestTypeSets().size()); }
