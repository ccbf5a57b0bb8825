/*
 * Keeps two tables of 116 rows and searches whichever is in force for the row that fits a forest
 * type. The constant table is converted row by row on reading; the replaceable one lives in a
 * single static array shared by the whole program, so a change affects every later lookup. The
 * forest types of its first row act as the switch between the two, for the table as a whole and
 * not row by row. The search reads through GetMZDRow and so follows that switch, and the species
 * check is a test on the list the search returns. Whoever fills the replaceable table must
 * therefore finish all rows before the next search.
 */
#include "forest/mensuration/decree.h"

#include <array>

namespace {

// Plain numbers and literals, because QString members would keep the table from being constexpr. A
// row's position is its number, and the search lets the last match win, so inserting or reordering
// rows changes results. Too many rows do not compile, but too few do: the remainder is filled with
// zeros and null pointers.
struct TBuiltInRow {
    int oHS;
    const char* LT;
    int p;
    int LVS;
    const char* Dr;
};

// No built-in row is limited to main species (hdr is empty throughout).
constexpr std::array<TBuiltInRow, kMZDRowCount> kBuiltInRows = {{
    {13, "0M,0K,0N,", 5, 0, ",BK,BR,DB,DBZ,DG,JD,JR,MD,OS,"},  // 1
    {13, "0M,0K,0N,", 5, 1, ",BK,BR,DB,DBZ,DG,JR,MD,OS,"},  // 2
    {13, "0O,0P,0Q,", 10, 0, ",BR,DB,DBZ,DG,JD,JR,OS,"},  // 3
    {13, "0O,0P,0Q,", 10, 1, ",BR,DB,DBZ,DG,JR,OS,"},  // 4
    {13, "0C,", 5, 0, ",BR,BK,DB,DBZ,DG,JD,OS,"},  // 5
    {13, "0C,", 5, 1, ",BR,BK,DB,DBZ,DG,OS,"},  // 6
    {13, "1M,", 30, 0, ",BR,BK,DB,DBZ,DG,HB,JR,LP,MD,OS,"},  // 7
    {19, "1L,", 50, 0, ",BB,DB,HB,JL,JLV,JV,JS,JSU,KL,LP,OL,TP,TPC,"},  // 8
    {19, "1L7,1L8,", 50, 0, ",DB,JL,JLV,JS,JSU,JV,KL,LP,OL,TP,TPC,VR,"},  // 9
    {19, "1L5,2L,", 50, 0, ",BB,DB,HB,JL,JLV,JS,JSU,JV,KL,LP,OL,"},  // 10
    {21, "1N,2N,1Ke,2Ke,2Me,", 50, 0, ",BK,BR,DBZ,LP,MD,OS,"},  // 11
    {21, "1C,2C,1F,2F,1Se,2Se,", 50, 0, ",BB,BK,BR,BRK,DB,DBZ,HB,JS,JV,KL,LP,MD,MK,OS,TR,"},  // 12
    {21, "1A,2A,1Be,1De,2D9,2De,2Be,2He,", 50, 0, ",BB,BK,BRK,DB,DBZ,DG,HB,JD,JL,JLH,JS,JV,KL,LP,LPV,MD,MK,OS,TR,TS,"},  // 13
    {21, "1A,2A,1Be,1De,2D9,2De,2Be,2He,", 50, 1, ",BB,BK,BRK,DB,DBZ,DG,HB,JL,JLH,JS,JV,KL,LP,LPV,MD,MK,OS,TR,TS,"},  // 14
    {21, "1C9,1C6,2C9,1A9,2A8,2A9,2We,", 50, 1, ",BB,BK,BRK,DB,DBP,DBZ,DG,HB,JL,JLH,JS,JV,KL,LP,LPV,MD,MK,OS,TR,TS,"},  // 15
    {21, "1C9,1C6,2C9,1A9,2A8,2A9,2We,", 50, 0, ",BB,BK,BRK,DB,DBP,DBZ,DG,HB,JD,JL,JLH,JS,JV,KL,LP,LPV,MD,MK,OS,TR,TS,"},  // 16
    {23, "1K,2K,1I,2I,2M,", 45, 0, ",BK,BR,DBZ,DG,HB,JD,LP,MD,OS,"},  // 17
    {23, "1K,2K,1I,2I,2M,", 45, 1, ",BK,BR,DBZ,DG,HB,LP,MD,OS,"},  // 18
    {23, "1S1,1S2,1S9,2S2,2S4,", 50, 0, ",BK,BR,DB,DBZ,DG,HB,LP,MD,OS,CER,"},  // 19
    {25, "1S,2S,", 45, 0, ",BB,BK,DBZ,HB,JV,KL,LP,OS,CER,"},  // 20
    {25, "1O,1H,1B,1D,2H,2B,2D,2W,1V,2V,2O,", 45, 1, ",BB,BK,BRK,DB,DBZ,DG,HB,JL,JLH,JLV,JS,JV,KL,LP,LPV,MD,MK,OL,OS,TR,"},  // 21
    {25, "1O,1H,1B,1D,2H,2B,2D,2W,1V,2V,2O,", 45, 0, ",BB,BK,BRK,DB,DBZ,DG,HB,JD,JL,JLH,JLV,JS,JV,KL,LP,LPV,MD,MK,OL,OS,TR,"},  // 22
    {27, "1P,1Q,2P,2Q,3Q,4Q,", 35, 0, ",BK,BR,DB,DBZ,JD,LP,OL,OS,"},  // 23
    {29, "1G,", 80, 0, ",DB,JS,OL,OLS,OS,TP,TPC,VR,"},  // 24
    {29, "1T,", 80, 0, ",BR,BRP,DB,OL,OLS,OS,"},  // 25
    {29, "1R,", 80, 0, ",BR,BRP,DB,OL,OS,VR,"},  // 26
    {29, "3L,", 80, 0, ",DB,JLH,JLV,JS,JV,KL,OL,OS,VR,"},  // 27
    {29, "4L1,", 80, 0, ",JLH,JLV,JS,JV,KL,LP,LPV,OLS,OS,"},  // 28
    {29, "5L,", 80, 0, ",JLH,JS,KL,OL,OLS,OS,"},  // 29
    {29, "3U,", 80, 0, ",BB,BK,DB,HB,JD,JL,JLH,JLV,JS,JV,KL,LP,LPV,OL,OS,"},  // 30
    {29, "5U5,", 80, 0, ",BK,JD,JLH,JS,JV,KL,LP,LPV,OL,OLS,OS,"},  // 31
    {39, "0T,0G2,0G7,", 5, 0, ",BR,BRP,DB,JD,OL,OLS,OS,"},  // 32
    {39, "2T,3T,4T,5T,", 25, 0, ",BR,BRP,DB,JD,OL,OLS,OS,"},  // 33
    {39, "3R,5R,", 5, 0, ",BR,BRP,OL,OLS,OS,"},  // 34
    {41, "3N,3Ke,3Me,4N,4Ke,4Me,", 40, 0, ",BK,BR,DB,DBZ,DG,JD,JR,KL,LP,MD,OS,"},  // 35
    {41, "3F,3Se,3He,4F,4Se,4He,", 40, 0, ",BK,BR,DB,DBZ,DG,HB,JD,JL,JLH,JLV,JR,JS,JV,KL,LP,LPV,MD,OS,TR,TS,"},  // 36
    {41, "3C,4C,5C,", 45, 0, ",BK,BRK,DB,DBZ,DG,HB,JD,JR,JV,KL,LP,LPV,MD,OS,TR,"},  // 37
    {41, "3C9,4C9,5C9,", 45, 0, ",BB,BK,BRK,DB,DBZ,DG,HB,JD,JR,JS,JV,KL,LP,LPV,MD,MK,OS,TR,"},  // 38
    {41, "3A,4A,3Be,4Be,3D9,3De,4D7,4D9,4De,", 45, 0, ",BB,BK,BRK,DB,DBZ,DG,HB,JD,JL,JLH,JLV,JR,JS,JV,KL,LP,LPV,MD,OS,TR,TS,"},  // 39
    {41, "3We,4We,3A9,4A9,5A9,", 45, 0, ",BB,BK,BRK,DB,DBZ,HB,JD,JL,JLH,JLV,JR,JS,JV,KL,LP,LPV,MD,MK,OS,TR,TS,"},  // 40
    {41, "3U7,", 60, 0, ",BB,DB,DBZ,HB,JD,JL,JLH,JLV,JR,JS,JV,KL,LP,LPV,OL,OS,"},  // 41
    {43, "3K,3I,3S2,4K,4I,4S2,", 35, 0, ",BK,BR,DB,DBZ,DG,JD,JR,KL,LP,MD,OS,"},  // 42
    {43, "3M,3K2,3I2,3I8,", 35, 0, ",BK,BR,DB,DBZ,DG,JD,JR,MD,OS,"},  // 43
    {43, "4M,4K2,4I2,", 35, 0, ",BK,BR,DB,DBZ,DG,JD,JR,OS,"},  // 44
    {45, "3S,3H,3B,3D,", 35, 0, ",BB,BK,BR,DB,DBZ,DG,HB,JD,JL,JLH,JLV,JR,JS,JV,KL,LP,LPV,MD,OS,TR,TS,"},  // 45
    {45, "4S,4H,4B,4D,", 35, 0, ",BK,BR,DB,DBZ,DG,HB,JD,JL,JLH,JLV,JR,JS,JV,KL,LP,LPV,MD,OS,TR,TS,"},  // 46
    {45, "3W,4W,", 35, 0, ",BB,BK,BRK,DB,DBZ,HB,JD,JL,JLH,JLV,JS,JV,KL,LP,LPV,MD,MK,OS,TR,"},  // 47
    {47, "3V,4V,3O,4O,", 35, 0, ",BB,BK,BR,DB,DBZ,HB,JD,JL,JLH,JLV,JR,JS,JV,KL,LP,LPV,MD,OL,OLS,OS,"},  // 48
    {47, "3P,4P,", 35, 0, ",BK,BR,DB,DBZ,JD,JR,LP,MD,OL,OLS,OS,"},  // 49
    {51, "5N,5Ke,6N,6Ke,", 35, 5, ",BK,BR,DB,DBZ,DG,JD,JR,KL,LP,MD,OS,"},  // 50
    {51, "5N,5Ke,6N,6Ke,", 35, 0, ",BK,BR,DG,JD,JR,KL,LP,MD,OS,"},  // 51
    {51, "5N,5Ke,6N,6Ke,", 35, 5, ",BK,BR,DB,DBZ,DG,JD,JR,KL,LP,MD,OS,"},  // 52
    {51, "5N,5Ke,6N,6Ke,", 35, 0, ",BK,BR,DG,JD,JR,KL,LP,MD,OS,"},  // 53
    {51, "5N2,6N2,6N9,5Me,6Me,", 35, 5, ",BK,DB,DBZ,BR,DG,JD,JR,MD,OS,"},  // 54
    {51, "5N2,6N2,6N9,5Me,6Me,", 35, 0, ",BK,BR,DG,JD,JR,MD,OS,"},  // 55
    {51, "5F,5A,5Se,5Be,5D7,5D9,5De,5We,6F,6A,6Se,6Be,6De,", 40, 5, ",BK,DB,DBZ,DG,JD,JLH,JR,JS,JV,KL,LP,LPV,MD,OS,TR,TS,"},  // 56
    {51, "5F,5A,5Se,5Be,5D7,5D9,5De,5We,6F,6A,6Se,6Be,6De,", 40, 0, ",BK,DG,JD,JLH,JR,JS,JV,KL,LP,LPV,MD,OS,TR,TS,"},  // 57
    {51, "5U7,", 60, 0, ",BK,DB,DBZ,JD,JLH,JR,JS,JV,KL,LP,LPV,OL,OLS,OS,"},  // 58
    {53, "5K,5I,5S2,6K,6I,6S2,", 30, 5, ",BK,BR,DB,DBZ,DG,JD,JR,KL,LP,MD,OS,"},  // 59
    {53, "5K,5I,5S2,6K,6I,6S2,", 30, 0, ",BK,BR,DG,JD,JR,KL,LP,MD,OS,"},  // 60
    {53, "5M,6M,5K2,6K2,5I2,", 30, 5, ",BK,BR,DB,DBZ,DG,JD,JR,MD,OS,"},  // 61
    {53, "5M,6M,5K2,6K2,5I2,", 30, 0, ",BK,BR,DG,JD,JR,MD,OS,"},  // 62
    {55, "5S,5H,5B,5D,5W,", 35, 5, ",BK,DB,DBZ,DG,JD,JLH,JR,JS,JV,KL,LP,LPV,MD,OS,TR,TS,"},  // 63
    {55, "5S,5H,5B,5D,5W,", 35, 0, ",BK,DG,JD,JLH,JR,JS,JV,KL,LP,LPV,MD,OS,TR,TS,"},  // 64
    {55, "6S,6H,6B,6D,", 30, 5, ",BK,DB,DBZ,DG,JD,JLH,JR,JS,JV,KL,LP,LPV,MD,OS,TR,TS,"},  // 65
    {55, "6S,6H,6B,6D,", 30, 0, ",BK,DG,JD,JLH,JR,JS,JV,KL,LP,LPV,MD,OS,TR,TS,"},  // 66
    {57, "5V,5O,", 35, 5, ",BK,BR,DB,JD,JLH,JR,JS,JV,KL,LP,LPV,MD,OL,OLS,OS,"},  // 67
    {57, "5V,5O,", 35, 0, ",BK,BR,JD,JLH,JR,JS,JV,KL,LP,LPV,MD,OL,OLS,OS,"},  // 68
    {57, "5U,", 45, 5, ",BK,BR,DB,JD,JLH,JR,JS,JV,KL,LP,LPV,MD,OL,OLS,OS,"},  // 69
    {57, "5U,", 45, 0, ",BK,BR,JD,JLH,JR,JS,JV,KL,LP,LPV,MD,OL,OLS,OS,"},  // 70
    {57, "6V,6O,", 35, 5, ",BK,BR,DB,JD,JLH,JR,JS,JV,KL,LP,LPV,MD,OL,OLS,OS,"},  // 71
    {57, "6V,6O,", 35, 0, ",BK,BR,JD,JLH,JR,JS,JV,KL,LP,LPV,MD,OL,OLS,OS,"},  // 72
    {57, "5P,6P,5Q,6Q,", 30, 5, ",BK,BR,DB,JD,JR,MD,OL,OLS,OS,"},  // 73
    {57, "5P,6P,5Q,6Q,", 30, 0, ",BK,BR,JD,JR,MD,OL,OLS,OS,"},  // 74
    {59, "2G,3G,4G,3V9,4V9,", 35, 0, ",BK,DB,JD,JS,JV,KL,LP,LPV,OL,OS,"},  // 75
    {59, "5G,5V9,6V9,", 25, 0, ",BK,DB,JD,JS,KL,OL,OLS,OS,"},  // 76
    {59, "0G,", 5, 0, ",BR,BRP,DB,JD,JR,OL,OLS,OS,"},  // 77
    {59, "6T,6G,", 15, 0, ",BR,BRP,JD,JR,OL,OLS,OS,"},  // 78
    {59, "4R,6R,", 10, 0, ",BR,BRP,JD,JR,OL,OLS,OS,"},  // 79
    {71, "7N,7Me,7Ke,7Se,7F,7A,", 20, 0, ",BK,BR,BRC,JD,JR,KL,MD,OS,"},  // 80
    {73, "7M,7K,", 20, 0, ",BK,BR,BRC,JD,JR,KL,MD,OS,"},  // 81
    {75, "7S,", 20, 0, ",BK,BR,BRC,JD,JR,KL,MD,OS,"},  // 82
    {77, "7V,7O,7P,7Q,", 15, 0, ",BK,BR,BRP,JD,JR,KL,OLS,OS,"},  // 83
    {77, "8V,8O,8P,8Q,7L1,", 5, 0, ",BK,BR,BRP,JD,JR,KL,OLS,OS,"},  // 84
    {79, "7T,7G,7V9,8G,8Q9,8V9,7R,", 10, 0, ",BK,BR,BRP,JD,JR,KL,OLS,OS,"},  // 85
    {1, "0X,", 10, 0, ",BB,BK,BRK,DBP,DBZ,HB,LP,MK,OS,"},  // 86
    {1, "0Z,", 5, 0, ",BK,BR,DBZ,OS,"},  // 87
    {1, "0Y,", 5, 0, ",BK,BR,BRC,DBZ,JD,OS,"},  // 88
    {1, "0M2,0M9,0N2,", 5, 0, ",BK,BR,DBZ,OS,"},  // 89
    {1, "0Q4,", 5, 0, ",BR,DB,DBZ,JD,OS,"},  // 90
    {1, "0C4,", 5, 0, ",BK,BR,DBZ,OS,"},  // 91
    {1, "1X,", 90, 0, ",BB,BRK,DBP,DBZ,HB,JL,JS,JV,LP,MK,OS,"},  // 92
    {1, "2X,", 90, 0, ",BB,BK,BRK,DB,DBP,DBZ,HB,JL,JS,JV,LP,MK,OS,"},  // 93
    {1, "3X,4X,", 80, 0, ",BB,BK,BRK,DB,DBZ,HB,JD,JL,JS,JV,KL,LP,LPV,MK,OS,TS,"},  // 94
    {1, "1Z,", 80, 0, ",BR,BRK,DBZ,HB,LP,MK,OS,"},  // 95
    {1, "2Z,2Y,", 70, 0, ",BK,BR,DBZ,HB,JV,LP,OS,"},  // 96
    {1, "3Z,4Z,3Y,4Y,", 60, 0, ",BK,BR,DB,DBZ,HB,JD,JV,KL,LP,OS,"},  // 97
    {1, "5Z,5Y,", 50, 0, ",BK,BR,JD,JR,JV,KL,LP,OS,"},  // 98
    {1, "6Z,6Y,", 50, 0, ",BK,BR,BRC,JD,JR,KL,OS,"},  // 99
    {1, "7Z,7Y,", 20, 0, ",BK,BR,BRC,JD,JR,KL,OS,"},  // 100
    {1, "1J,", 90, 0, ",BB,BRK,DB,DBZ,HB,JL,JS,JV,KL,LP,MK,TR,OS,TS,"},  // 101
    {1, "3J,", 90, 0, ",BK,BRK,DB,DBZ,HB,JD,JL,JLH,JS,JV,KL,LP,LPV,MK,OS,TS,"},  // 102
    {1, "5J,", 80, 0, ",BK,JD,JLH,JS,JV,KL,LP,LPV,OS,TS,"},  // 103
    {1, "6J,", 70, 0, ",BK,JD,JLH,JS,KL,OS,"},  // 104
    {1, "4L9,", 90, 0, ",OLS,VR,VRE,VRH,VRN,"},  // 105
    {1, "6L,", 70, 0, ",BR,BRP,JD,JIV,JR,JS,KL,OL,OLS,OS,"},  // 106
    {1, "7L9,", 5, 0, ",BR,BRP,JD,JIV,JR,KL,OL,OLS,OS,"},  // 107
    {1, "0R,", 5, 0, ",BL,BRP,JR,OS,"},  // 108
    {1, "0R4,0R5,", 1, 0, ",BRP,KOS,OS,"},  // 109
    {1, "0R9,", 1, 0, ",BRP,"},  // 110
    {1, "8T,8R,7R9,", 1, 0, ",BRP,JR,KOS,"},  // 111
    {1, "9R,", 1, 0, ",BRP,JR,"},  // 112
    {2, "8Z,8Y,8N,8F,8M,8K,8S,", 1, 0, ",BK,BRC,JD,JR,KL,"},  // 113
    {2, "8V,8O,8P,8Q,8G,8T,8R,", 1, 8, ",BK,BRP,JD,JR,KL,OLS,"},  // 114
    {3, "9K,9Z,", 1, 0, ",BRC,JR,"},  // 115
    {3, "9R,", 1, 9, ",BRC,JR,"},  // 116
}};

// Returns the array itself, so writes through the reference stay. Being a local static, it is
// built on first use and does not depend on the initialisation order of other source files.
std::array<strlt_MZD, kMZDRowCount>& RuntimeRows()
{
    // The marker must be there from the first call. Default rows without it would count as a
    // loaded table, and no forest type would find a row.
    static std::array<strlt_MZD, kMZDRowCount> rows = [] {
        std::array<strlt_MZD, kMZDRowCount> r{};
        r[0].LT = QString::fromLatin1(kMZDEmptyMarker);
        return r;
    }();
    return rows;
}

// Works on a copy and removes the space character wherever it stands, also inside the text; tabs
// and other white space stay.
QString WithoutBlanks(const QString& text)
{
    QString result = text;
    result.remove(QLatin1Char(' '));
    return result;
}

} // namespace

// Row numbers start at 1, so row 116 is element 115. The hdr of the result stays empty, which puts
// each built-in row into the blank-hdr classes of the search.
strlt_MZD GetBuiltInMZDRow(int row)
{
    if (row < 1 || row > kMZDRowCount) return {};
    const TBuiltInRow& b = kBuiltInRows[size_t(row - 1)];
    strlt_MZD r;
    r.oHS = b.oHS;
    r.LT = QString::fromLatin1(b.LT);
    r.p = b.p;
    r.Dr = QString::fromLatin1(b.Dr);
    r.LVS = b.LVS;
    return r;
}

// An exact, case-sensitive comparison of one field. Any other text in row 1, even an empty one,
// puts the run-time table in force.
bool IsRuntimeMZDTableEmpty() { return RuntimeRows()[0].LT == QLatin1String(kMZDEmptyMarker); }

// The table is chosen anew on each call and as a whole: after a reset followed by storing rows 1
// to 4, row 50 comes back empty and not from the built-in table.
strlt_MZD GetMZDRow(int row)
{
    if (row < 1 || row > kMZDRowCount) return {};
    if (IsRuntimeMZDTableEmpty()) return GetBuiltInMZDRow(row);
    return RuntimeRows()[size_t(row - 1)];
}

// Rows 2 to 116 can be stored while row 1 still holds the marker, but they stay invisible until
// row 1 is stored as well. Storing row 1 last thus switches a complete table on in one step.
void SetRuntimeMZDRow(int row, const strlt_MZD& value)
{
    if (row < 1 || row > kMZDRowCount) return;
    RuntimeRows()[size_t(row - 1)] = value;
}

// The old rows 2 to 116 remain in memory, and storing row 1 again brings them back into use.
// Before loading a shorter table, use ResetRuntimeMZDTable.
void MarkRuntimeMZDTableEmpty() { RuntimeRows()[0].LT = QString::fromLatin1(kMZDEmptyMarker); }

void ResetRuntimeMZDTable()
{
    // This also wipes the marker, and an empty text in row 1 would count as a loaded table, so the
    // marking has to come after it.
    RuntimeRows().fill(strlt_MZD{});
    MarkRuntimeMZDTableEmpty();
}

// Works in two steps: one pass over the table notes the last matching row number for each key and
// class, then the first number in order of preference supplies the outputs.
void FindMZDRowsForLT(const QString& forestType, const QString& mainSpecies, int zone, int& targetSet,
                      int& minimumShare, QString& species)
{
    // Set before any return, so a caller can tell "no row" by the share -1. The species output
    // must not be the same string object as one of the inputs, since it is emptied before they are
    // read.
    species.clear();
    minimumShare = -1;

    // The rows' forest types are upper-cased as well, so "1K1e" and the table's "1Ke," meet as
    // "1KE,". The main species is not normalised.
    const QString type = WithoutBlanks(forestType).toUpper();
    // A single character (or nothing) would occur inside the codes of
    // unrelated forest types ("5," in "1L5,"; "," everywhere).
    if (type.size() < 2) return;

    // Keys in order of preference; an empty key never matches.
    const QString comma = QStringLiteral(",");
    // "1K1e" gives "1K1E,", "1KE," and "1K,"; "5N1" gives "5N1," twice and "5N,". Types of two
    // characters or more than four get the full key only. The comma pins the end of the code, so
    // "1L," does not match "1L5,".
    std::array<QString, 3> keys;
    keys[0] = type + comma;
    if (type.size() == 3) keys[1] = type + comma;
    else if (type.size() == 4) keys[1] = type.left(2) + type.at(3) + comma;
    // Kept apart from the subtype branches because both lengths share the same series key.
    if (type.size() == 3 || type.size() == 4) keys[2] = type.left(2) + comma;

    // found[key][class]: the last matching row number, 0 for none. Classes
    // in order of preference: (species in hdr, zone), (species in hdr, 0),
    // (blank hdr, zone), (blank hdr, 0).
    int found[3][4] = {};
    // Runs upwards through the whole table without stopping early; later rows overwrite earlier
    // ones in found, which is what makes the last match count.
    for (int row = 1; row <= kMZDRowCount; ++row) {
        const strlt_MZD r = GetMZDRow(row);
        // The check for an empty main species is needed because contains() is true for an empty
        // string, which would place each row in the species classes.
        const bool speciesInHdr = !mainSpecies.isEmpty() && r.hdr.contains(mainSpecies);
        const bool hdrBlank = WithoutBlanks(r.hdr).isEmpty();
        // A row limited to a different zone, or to main species without the given one, falls into
        // no class and drops out. For zone 0 the classes coincide in pairs, and such a row is
        // noted in both with no effect on the result.
        const bool classes[4] = {speciesInHdr && r.LVS == zone, speciesInHdr && r.LVS == 0,
                                 hdrBlank && r.LVS == zone, hdrBlank && r.LVS == 0};
        const QString lt = r.LT.toUpper();
        for (size_t k = 0; k < keys.size(); ++k) {
            // An unused key has to be skipped explicitly, since an empty string is contained in
            // any text.
            if (keys[k].isEmpty() || !lt.contains(keys[k])) continue;
            for (int c = 0; c < 4; ++c)
                if (classes[c]) found[k][c] = row;
        }
    }

    // The key outweighs the class. For "5U7" in zone 5, row 58 matches the full key with zone 0
    // and beats row 69, which has zone 5 but matches only the series. For "5N1" in zone 5 the
    // series key holds row 52 for the zone and row 53 for zone 0, so row 52 is taken. If nothing
    // was noted, targetSet is not touched.
    for (const auto& byClass : found)
        for (int row : byClass)
            if (row != 0) {
                const strlt_MZD r = GetMZDRow(row);
                species = r.Dr;
                minimumShare = r.p;
                targetSet = r.oHS;
                return;
            }
}

// Only the list matters here; target set and share are received and dropped. DB for "5N1" is
// admissible in zone 5 through row 52, but not in zone 3, where row 53 lacks it.
bool IsMZDSpeciesForLT(const QString& species, const QString& forestType, const QString& mainSpecies,
                       int zone)
{
    int targetSet = 0;
    int minimumShare = 0;
    QString list;
    FindMZDRowsForLT(forestType, mainSpecies, zone, targetSet, minimumShare, list);
    const QString code = WithoutBlanks(species).toUpper();
    // The commas on both sides demand a whole code: "BR" is not found in ",BRP,". Without a row
    // the list is empty and the answer is false. The list itself is not upper-cased, so its codes
    // have to be stored in capitals.
    return list.contains(QLatin1Char(',') + code + QLatin1Char(','));
}
