#pragma once
// The sheets of the old cadastral sheet systems as plain data: square
// sheets of 4000 fathoms named by quadrant, Roman column and row (and a
// map section 1..20 of 4 columns by 5 rows), their extent in sheet
// coordinates, the sheet of a point in sheet coordinates, and the sections
// of a sheet whose four corners are known in model coordinates.
//
// The sheet a point is given by its coordinates is the sheet whose extent
// holds that point, south of the row base as well as north of it.
#include <QString>

#include <optional>

namespace dx::sheets {

// One fathom is 1.896484 m; a sheet side 4000 fathoms.
inline constexpr double kSheetSide = 7585.936;

struct TSheetCorner {
    double x = 0, y = 0;
};

struct TSheetSK {
    int Quadrant = 0;  // 1 VS, 2 ZS, 3 ZJ, 4 VJ; 0 none
    int Column = 0;
    int Row = 0;
    int Section = 0;   // 1..20, 0 the whole sheet
    int KladCode = 0;  // row base: 1 and 2 their own, others the default
    // Corners in model coordinates: 1 north-west, 2 north-east, 3
    // south-east, 4 south-west.
    TSheetCorner c1, c2, c3, c4;
};

struct TSheetExtent {
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
};

// "VS", "ZS", "ZJ", "VJ"; "?" for any other value.
QString QuadrantText(int quadrant);
// Case-insensitive; 0 for anything else.
int QuadrantFromText(const QString& text);

// Quadrant-Column-Row, plus "-Section" in the full name when it is above 0.
QString SheetName(const TSheetSK& sheet);
QString SheetFullName(const TSheetSK& sheet);
// Parses "Q-C-R[-S]" (tokens trimmed, the column Roman) into sheet after
// clearing quadrant, column, row and section; parsing stops at the first
// missing token. True when quadrant, column and row are all there.
bool ParseSheetName(const QString& name, TSheetSK& sheet);

// The row number of the row base of a sheet system.
int RowBase(int kladCode);
TSheetExtent SheetExtentSK(const TSheetSK& sheet);
bool XY_SK_IsInside(const TSheetSK& sheet, double x, double y);

// Quadrant, column and row of the sheet holding the point of sheet
// coordinates.
void QCRByXY_SK(double x, double y, int kladCode, int& quadrant, int& column, int& row);

// Section n (1..20) of a sheet as a sheet of its own with the section's
// corners; none for other n.
std::optional<TSheetSK> CreateSection(const TSheetSK& sheet, int n);
// The section holding the point of model coordinates, 0 when none.
int SectionByXY(const TSheetSK& sheet, double x, double y);

}  // namespace dx::sheets
