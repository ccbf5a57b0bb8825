#pragma once
// A line of an LHP 160 file names the species it plants by number (fields
// D48, D51 and D54). This table maps those numbers to our species codes and
// back. Plain C++ without Qt: the file reader and mksample's writer of the
// LHP 160 copy share it.
#include <string>

namespace dx::lhp160 {

struct TSpeciesNumber {
    int number;
    const char* code;  // as the species tables key it: "SM " for SM
};

// clang-format off
inline constexpr TSpeciesNumber kSpeciesNumbers[] = {{1, "SM "}, {2, "SMP"}, {3, "SMC"}, {4, "SMS"}, {5, "SMO"},
    {6, "SME"}, {9, "SMX"}, {10, "JD "}, {11, "JDO"}, {12, "JDJ"}, {13, "JDK"}, {14, "JDV"}, {16, "JDX"},
    {18, "DG "}, {20, "BO "}, {21, "BOC"}, {22, "BKS"}, {23, "VJ "}, {24, "LMB"}, {25, "BOP"}, {27, "BOX"},
    {28, "KOS"}, {29, "BL "}, {30, "MD "}, {31, "MDX"}, {33, "TS "}, {35, "JAL"}, {39, "JX "}, {40, "DB "},
    {41, "DBS"}, {42, "DBZ"}, {43, "DBC"}, {44, "DBP"}, {45, "DBB"}, {47, "DBX"}, {48, "CER"}, {50, "BK "},
    {51, "HB "}, {52, "JV "}, {53, "KL "}, {54, "BB "}, {55, "JVJ"}, {56, "JVX"}, {57, "JS "}, {58, "JSA"},
    {59, "JSU"}, {60, "JL "}, {61, "JLH"}, {62, "JLV"}, {63, "AK "}, {64, "BR "}, {65, "BRP"}, {66, "JR "},
    {67, "BRK"}, {68, "MK "}, {70, "OR "}, {71, "ORC"}, {72, "PL "}, {74, "TR "}, {75, "STR"}, {76, "HR "},
    {77, "JB "}, {79, "LTX"}, {80, "LP "}, {81, "LPV"}, {82, "LPS"}, {83, "OL "}, {84, "OLS"}, {85, "OLZ"},
    {86, "OS "}, {87, "TP "}, {88, "TPC"}, {89, "TPX"}, {90, "TPS"}, {91, "JIV"}, {92, "VR "}, {93, "KS "},
    {94, "KJ "}, {95, "PJ "}, {97, "LMX"}, {98, "KR "}, {99, "SOU"}};
// clang-format on

// The species code for the number; "   " when the number means no species.
inline const char* SpeciesCodeOfNumber(int number)
{
    for (const TSpeciesNumber& s : kSpeciesNumbers)
        if (s.number == number) return s.code;
    return "   ";
}

// The number for a species code written without trailing blanks ("SM");
// 0 when the code has none.
inline int NumberOfSpeciesCode(const std::string& code)
{
    for (const TSpeciesNumber& s : kSpeciesNumbers) {
        std::string c(s.code);
        while (!c.empty() && c.back() == ' ') c.pop_back();
        if (c == code) return s.number;
    }
    return 0;
}

}  // namespace dx::lhp160
