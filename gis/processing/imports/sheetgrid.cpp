/*
 * Converts between sheet names, sheet numbers and square extents, and divides a sheet with known
 * corners into 20 sections. Extents and point lookup work in sheet coordinates from quadrant,
 * column, row and row base, while the sections are found from the four corners in model
 * coordinates alone. A lookup and an extent agree only when both use the same KladCode, since
 * RowBase shifts the rows of both. The caller has to set the corners of a sheet before asking for
 * its sections.
 */
#include "gis/processing/imports/sheetgrid.h"

#include "core/text/textutils.h"

#include <QStringList>

#include <cmath>

namespace dx::sheets {

namespace {

TSheetCorner Along(const TSheetCorner& a, const TSheetCorner& b, double t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// True when p lies strictly to the left of the line from a to b.
bool LeftOf(const TSheetCorner& a, const TSheetCorner& b, double x, double y)
{
    // Sign of the cross product; a point exactly on the line gives 0 and so does not count as
    // left, which SectionByXY relies on.
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) > 0;
}

}  // namespace

QString QuadrantText(int quadrant)
{
    switch (quadrant) {
    case 1:
        return QStringLiteral("VS");
    case 2:
        return QStringLiteral("ZS");
    case 3:
        return QStringLiteral("ZJ");
    case 4:
        return QStringLiteral("VJ");
    default:
        return QStringLiteral("?");
    }
}

int QuadrantFromText(const QString& text)
{
    const QString t = text.trimmed().toUpper();
    if (t == u"VS") return 1;
    if (t == u"ZS") return 2;
    if (t == u"ZJ") return 3;
    if (t == u"VJ") return 4;
    return 0;
}

QString SheetName(const TSheetSK& sheet)
{
    const QString column = sheet.Column > 0 ? IntToRoman(sheet.Column) : QStringLiteral("?");
    return QuadrantText(sheet.Quadrant) + u'-' + column + u'-' + QString::number(sheet.Row);
}

QString SheetFullName(const TSheetSK& sheet)
{
    QString name = SheetName(sheet);
    if (sheet.Section > 0) name += u'-' + QString::number(sheet.Section);
    return name;
}

bool ParseSheetName(const QString& name, TSheetSK& sheet)
{
    // KladCode and the corners keep whatever the caller had in them.
    sheet.Quadrant = sheet.Column = sheet.Row = sheet.Section = 0;
    const QStringList tokens = name.split(u'-');
    bool ok[3] = {false, false, false};
    for (qsizetype i = 0; i < tokens.size() && i < 4; ++i) {
        const QString t = tokens[i].trimmed();
        if (t.isEmpty()) break;
        if (i == 0) {
            sheet.Quadrant = QuadrantFromText(t);
            ok[0] = sheet.Quadrant != 0;
        } else if (i == 1) {
            sheet.Column = RomanToInt(t);
            ok[1] = sheet.Column > 0;
        } else if (i == 2) {
            sheet.Row = t.toInt(&ok[2]);
        } else {
            sheet.Section = t.toInt();
        }
    }
    return ok[0] && ok[1] && ok[2];
}

int RowBase(int kladCode) { return kladCode == 1 ? 33 : kladCode == 2 ? 32 : 45; }

TSheetExtent SheetExtentSK(const TSheetSK& s)
{
    TSheetExtent e;
    // Columns count away from x = 0 on both sides: column 3 spans 2 to 3 sides in quadrant 1 and
    // -3 to -2 sides in quadrant 3.
    if (s.Quadrant == 1 || s.Quadrant == 4) {
        e.MinX = (s.Column - 1) * kSheetSide;
        e.MaxX = s.Column * kSheetSide;
    } else if (s.Quadrant == 2 || s.Quadrant == 3) {
        e.MinX = -s.Column * kSheetSide;
        e.MaxX = (1 - s.Column) * kSheetSide;
    }
    e.MinY = (RowBase(s.KladCode) - s.Row) * kSheetSide;
    e.MaxY = e.MinY + kSheetSide;
    return e;
}

bool XY_SK_IsInside(const TSheetSK& sheet, double x, double y)
{
    const TSheetExtent e = SheetExtentSK(sheet);
    // Both edges count as inside, so a point on a shared edge lies in two sheets, of which
    // QCRByXY_SK names one.
    return e.MinX <= x && x <= e.MaxX && e.MinY <= y && y <= e.MaxY;
}

// The row needs floor rather than truncation: y = -5 gives -1 and so row 46 of base 45, while
// truncation would give row 45, whose extent starts at y = 0.
void QCRByXY_SK(double x, double y, int kladCode, int& quadrant, int& column, int& row)
{
    if (x >= 0)
        quadrant = y >= 0 ? 1 : 4;
    else
        quadrant = y >= 0 ? 2 : 3;
    column = int(std::trunc(std::fabs(x) / kSheetSide)) + 1;
    // Rows run on southwards across the row base's origin line: the sheet
    // whose extent (base - row) x side .. + side holds y.
    row = RowBase(kladCode) - int(std::floor(y / kSheetSide));
}

std::optional<TSheetSK> CreateSection(const TSheetSK& sheet, int n)
{
    if (n < 1 || n > 20) return std::nullopt;
    // Sections run west to east, then south, four to a row: n = 6 gives c = 1, r = 1.
    const int c = (n - 1) % 4, r = (n - 1) / 4;
    TSheetSK s = sheet;
    s.Section = n;
    const TSheetCorner n1 = Along(sheet.c1, sheet.c2, c / 4.0), n2 = Along(sheet.c1, sheet.c2, (c + 1) / 4.0);
    const TSheetCorner s4 = Along(sheet.c4, sheet.c3, c / 4.0), s3 = Along(sheet.c4, sheet.c3, (c + 1) / 4.0);
    s.c1 = Along(n1, s4, r / 5.0);
    s.c4 = Along(n1, s4, (r + 1) / 5.0);
    s.c2 = Along(n2, s3, r / 5.0);
    s.c3 = Along(n2, s3, (r + 1) / 5.0);
    return s;
}

int SectionByXY(const TSheetSK& s, double x, double y)
{
    // Column lines run south to north and row lines west to east, so left means west and north.
    // The first line with the point on its left gives the number, and a point on a division line
    // passes to the next one. This depends on the corner order of TSheetSK.
    int column = 0, row = 0;
    for (int i = 1; i <= 4 && !column; ++i)
        if (LeftOf(Along(s.c4, s.c3, i / 4.0), Along(s.c1, s.c2, i / 4.0), x, y)) column = i;
    for (int j = 1; j <= 5 && !row; ++j)
        if (LeftOf(Along(s.c1, s.c4, j / 5.0), Along(s.c2, s.c3, j / 5.0), x, y)) row = j;
    return column && row ? column + 4 * (row - 1) : 0;
}

}  // namespace dx::sheets
