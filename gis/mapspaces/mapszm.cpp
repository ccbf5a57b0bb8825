/*
 * Computes base-map sheets from a fixed lattice of corner points. A 1:200000 sheet takes four
 * lattice nodes, turned into internal coordinates; quartering it gives 1:100000, then 1:50000,
 * then 1:25000, while 1:10000 sheets come from cutting the 1:50000 sheet five by five. TMapsZM
 * keeps a number and corners for every level, so its selectors have to be called from coarse to
 * fine. The scale only picks which level the corners, angle and name are read from. Parsing a name
 * and searching by point both work through the same selectors and so change the selection.
 */
#include "gis/mapspaces/mapszm.h"

#include "core/model/registry.h"
#include "gis/geometry/planegeo.h"
#include "platform/ui/userinteraction.h"

#include <cmath>

namespace dx::basemap {

namespace {

// The tens of n give the row, counted southwards, and the last digit the place in the row, counted
// eastwards. S-JTSK X grows to the south and Y to the west, so Y falls along a row.
struct TNode {
    int n;
    double x;  // S-JTSK X
    double y;  // S-JTSK Y
};

// The corner lattice of the 1:200000 sheets, ten numbers to a row.
constexpr TNode kNodes[] = {
    {1, 909652.431, 898025.984},
    {2, 924005.96, 805128.319},
    {3, 936890.985, 712015.612},
    {4, 948304.295, 618711.076},
    {5, 958243.045, 525237.972},
    {11, 984669.564, 910223.928},
    {12, 999206.329, 816140.335},
    {13, 1012255.843, 721838.956},
    {14, 1023814.856, 627343.298},
    {15, 1033880.484, 532676.92},
    {16, 1042450.217, 437863.421},
    {21, 1059686.696, 922421.873},
    {22, 1074406.698, 827152.352},
    {23, 1087620.702, 731662.299},
    {24, 1099325.417, 635975.52},
    {25, 1109517.92, 540115.869},
    {26, 1118195.676, 444107.241},
    {27, 1125356.52, 347973.572},
    {31, 1134703.829, 934619.816},
    {32, 1149607.067, 838164.368},
    {33, 1162985.561, 741485.642},
    {34, 1174835.977, 644607.742},
    {35, 1185155.36, 547554.817},
    {36, 1193941.137, 450351.061},
    {37, 1201191.119, 353020.707},
    {42, 1224807.436, 849176.384},
    {43, 1238350.418, 751308.986},
    {44, 1250346.538, 653239.964},
    {45, 1260792.797, 554993.765},
    {46, 1269686.596, 456594.881},
};

const TNode* FindNode(int n)
{
    for (const TNode& node : kNodes)
        if (node.n == n) return &node;
    return nullptr;
}

// A node in S-JTSK. The lattice has no value for node 17, the north-east
// corner of sheet 16: it is carried on along its row by the second
// differences of nodes 14 to 16 (the row's sheet lines bend smoothly).
bool NodeXY(int n, double& x, double& y)
{
    if (const TNode* node = FindNode(n)) {
        x = node->x;
        y = node->y;
        return true;
    }
    if (n == 17) {
        const TNode *a = FindNode(14), *b = FindNode(15), *c = FindNode(16);
        // This keeps the second difference constant. For Y the last two steps are -94666.378 and
        // -94813.499, so the next is -94960.620 and node 17 gets Y 342902.801; X comes to
        // 1049524.055 in the same way.
        x = 3 * c->x - 3 * b->x + a->x;
        y = 3 * c->y - 3 * b->y + a->y;
        return true;
    }
    return false;
}

TDoubleCoord Mid(TDoubleCoord a, TDoubleCoord b) { return {(a.X + b.X) / 2, (a.Y + b.Y) / 2}; }

TDoubleCoord Along(TDoubleCoord a, TDoubleCoord b, double t)
{
    return {a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y)};
}

}  // namespace

bool IsValidSheet200(int n)
{
    // These are just the numbers whose four nodes NodeXY can supply. Sheet 5 would need node 6 and
    // sheet 31 node 41, which the lattice does not have; sheet 16 is possible only through the
    // computed node 17.
    return (n >= 1 && n <= 4) || (n >= 11 && n <= 16) || (n >= 21 && n <= 26) || (n >= 32 && n <= 35);
}

bool Sheet200Corners(int n, TCorns& corners)
{
    if (!IsValidSheet200(n)) return false;
    const int nodes[4] = {n, n + 1, n + 10, n + 11};
    TCorns c;
    for (int i = 0; i < 4; ++i) {
        double x = 0, y = 0;
        if (!NodeXY(nodes[i], x, y)) return false;
        // Swapping and negating the axes makes X grow to the east and Y to the north. Node 24
        // becomes (-635975.52, -1099325.417).
        c[i] = {-y, -x};
    }
    // The result is copied only once all four nodes are found, so a refused number leaves the
    // caller's corners as they were.
    corners = c;
    return true;
}

TCorns Quarter(const TCorns& p, int q)
{
    const TDoubleCoord m12 = Mid(p[0], p[1]), m24 = Mid(p[1], p[3]), m34 = Mid(p[2], p[3]),
                       m13 = Mid(p[0], p[2]);
    // The centre is the mean of the four corners, and all four quarters meet in it. Each quarter
    // lists its corners in the same order as its parent, so the result can be cut again.
    const TDoubleCoord m = Mid(m12, m34);
    switch (q) {
    case 1:
        return {p[0], m12, m13, m};
    case 2:
        return {m12, p[1], m, m24};
    case 3:
        return {m13, m, p[2], m34};
    // Quarter 4 and any other number end here; the selectors check for 1..4 before they call.
    default:
        return {m, m24, m34, p[3]};
    }
}

TCorns Part25(const TCorns& p, int n)
{
    // Parts are numbered row by row from the north-west, with j the column and i the row. Part 7
    // gives j = 2 and i = 2; part 25 has remainder 0, so j becomes 5, and i = 24 / 5 + 1 = 5.
    int j = n % 5;
    if (j == 0) j = 5;
    const int i = (n - 1) / 5 + 1;
    auto top = [&](int k) { return Along(p[0], p[1], k / 5.0); };
    auto bottom = [&](int k) { return Along(p[2], p[3], k / 5.0); };
    // The two sides of the column are found first on the north and south edges, then cut at the
    // row's upper and lower fifths. For part 7 both cuts run from 1/5 to 2/5.
    const TDoubleCoord lt = top(j - 1), lb = bottom(j - 1), rt = top(j), rb = bottom(j);
    return {Along(lt, lb, (i - 1) / 5.0), Along(rt, rb, (i - 1) / 5.0), Along(lt, lb, i / 5.0),
        Along(rt, rb, i / 5.0)};
}

}  // namespace dx::basemap

using namespace dx::basemap;

namespace {

bool Contains(const TCorns& c, double x, double y) { return XYIsInsideQuadrangle(c.data(), x, y); }

QString TwoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

KAVRA_IMPLEMENT(TMapsZM, "E_zm")

void TMapsZM::DescribeClass(TClassBuilder<TMapsZM>& b)
{
    using C = TMapsZM;
    b.prop("Color", &C::Color, &C::SetColor);
    b.prop("PenWidth", &C::PenWidth, &C::SetPenWidth);
    b.prop("PenStyle", &C::PenStyle, &C::SetPenStyle);
    b.prop("Scale", &C::Scale, &C::SetScale);
    b.prop("Map200", &C::Map200, &C::SetMap200);
    b.prop("Map100", &C::Map100, &C::SetMap100);
    b.prop("Map50", &C::Map50, &C::SetMap50);
    b.prop("Map25", &C::Map25, &C::SetMap25);
    b.prop("Map10", &C::Map10, &C::SetMap10);
    b.readOnly("ZMCenterX", &C::ZMCenterX).never();
    b.readOnly("ZMCenterY", &C::ZMCenterY).never();
    b.readOnly("Angle", &C::Angle).never();
    b.prop("MapName", &C::MapName, &C::SetMapName).never();
}

TMapsZM::TMapsZM()
{
    // The rectangle encloses every valid 1:200000 sheet.
    TDoubleRect r = kEmptyDoubleRect;
    // The loop has to start at a valid sheet: a refused number leaves m_corns[0] unchanged, so it
    // merely counts the previous sheet again. Starting at 0 would take in the zero-filled corners
    // and stretch the box to the origin.
    for (int n = 1; n <= 58; ++n) {
        SetMap200(n);
        for (const TDoubleCoord& c : m_corns[0]) {
            r.MinX = std::min(r.MinX, c.X);
            r.MinY = std::min(r.MinY, c.Y);
            r.MaxX = std::max(r.MaxX, c.X);
            r.MaxY = std::max(r.MaxY, c.Y);
        }
    }
    SetByDoubleRect(r);
    m_map[0] = 0;
}

void TMapsZM::SetMap200(qint32 n)
{
    // Clearing first means a refused number leaves the level unselected, though its old corners
    // stay. The finer levels are not touched, so their selectors have to be called again after a
    // change here.
    m_map[0] = 0;
    if (Sheet200Corners(n, m_corns[0])) m_map[0] = n;
}

void TMapsZM::SetMap100(qint32 n)
{
    m_map[1] = 0;
    if (!IsValidSheet200(m_map[0]) || n < 1 || n > 4) return;
    m_map[1] = n;
    m_corns[1] = Quarter(m_corns[0], n);
}

void TMapsZM::SetMap50(qint32 n)
{
    m_map[2] = 0;
    if (m_map[1] < 1 || m_map[1] > 4 || n < 1 || n > 4) return;
    m_map[2] = n;
    m_corns[2] = Quarter(m_corns[1], n);
}

void TMapsZM::SetMap25(qint32 n)
{
    m_map[3] = 0;
    if (m_map[2] < 1 || m_map[2] > 4 || n < 1 || n > 4) return;
    m_map[3] = n;
    m_corns[3] = Quarter(m_corns[2], n);
}

void TMapsZM::SetMap10(qint32 n)
{
    m_map[4] = 0;
    // The parent is the 1:50000 sheet, so the 1:25000 selection plays no part.
    if (m_map[2] < 1 || m_map[2] > 4 || n < 1 || n > 25) return;
    m_map[4] = n;
    m_corns[4] = Part25(m_corns[2], n);
}

const TCorns& TMapsZM::LevelCorners() const
{
    switch (m_scale) {
    case 200000:
        return m_corns[0];
    case 100000:
        return m_corns[1];
    case 25000:
        return m_corns[3];
    case 10000:
        return m_corns[4];
    default:
        return m_corns[2];
    }
}

double TMapsZM::GetXCorn(int aIndex) const
{
    if (aIndex < 1 || aIndex > 4) return 0;
    return LevelCorners()[aIndex - 1].X;
}

double TMapsZM::GetYCorn(int aIndex) const
{
    if (aIndex < 1 || aIndex > 4) return 0;
    return LevelCorners()[aIndex - 1].Y;
}

double TMapsZM::ZMCenterX() const
{
    const TCorns& c = LevelCorners();
    return (c[0].X + c[1].X + c[2].X + c[3].X) / 4;
}

double TMapsZM::ZMCenterY() const
{
    const TCorns& c = LevelCorners();
    return (c[0].Y + c[1].Y + c[2].Y + c[3].Y) / 4;
}

double TMapsZM::Angle() const
{
    const TCorns& c = LevelCorners();
    // The vector runs from the south-west to the south-east corner. For sheet 24 it is about
    // (97053, -10319), so the edge drops slightly towards the east.
    return AngleOfVector(c[3].X - c[2].X, c[3].Y - c[2].Y);
}

QString TMapsZM::MapName() const
{
    if (!IsValidSheet200(m_map[0])) return QString();
    QString name = TwoDigits(m_map[0]);
    // Each finer scale adds to the name: 24, 24-1, 24-12, then 24-123 or 24-12-07. Only the first
    // level is checked, so an unselected finer level shows as 0, as in 24-00.
    if (m_scale < 200000) name += QLatin1Char('-') + QString::number(m_map[1]);
    if (m_scale < 100000) name += QString::number(m_map[2]);
    if (m_scale == 25000)
        name += QString::number(m_map[3]);
    else if (m_scale == 10000)
        name += QLatin1Char('-') + TwoDigits(m_map[4]);
    return name;
}

void TMapsZM::SetMapName(const QString& name)
{
    m_scale = 10000;
    // The parts are cut by position: 24-12-07 gives 24, 1, 2 and 07, and the characters at the two
    // dashes are skipped unread.
    const QString parts[4] = {name.mid(0, 2), name.mid(3, 1), name.mid(4, 1), name.mid(6, 2)};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int n = parts[i].trimmed().toInt(&ok);
        // Each part is applied as soon as it is read, so a failure keeps the levels already set
        // from this name, and the scale stays 10000. A number that is no sheet shows no message;
        // its selector just sets the level to 0.
        if (!ok) {
            dx::ui::ui().message(QStringLiteral("Špatné jméno mapy ZM: ") + name, dx::ui::MessageKind::Error);
            return;
        }
        switch (i) {
        case 0:
            SetMap200(n);
            break;
        case 1:
            SetMap100(n);
            break;
        case 2:
            SetMap50(n);
            break;
        default:
            SetMap10(n);
            break;
        }
    }
}

QString TMapsZM::GetNameByCoords(double x, double y)
{
    // The search selects each candidate in turn and goes down only into sheets that hold the
    // point, until it reaches the level of the scale. The sheet found stays selected; if none
    // holds the point, sheet 35, the last one tried, stays selected at 1:200000. When two
    // neighbours both count the point as inside, the lower number wins.
    for (int n200 = 1; n200 <= 35; ++n200) {
        if (!IsValidSheet200(n200)) continue;
        SetMap200(n200);
        if (!Contains(m_corns[0], x, y)) continue;
        if (m_scale > 100000) return MapName();
        for (int n100 = 1; n100 <= 4; ++n100) {
            SetMap100(n100);
            if (!Contains(m_corns[1], x, y)) continue;
            if (m_scale > 50000) return MapName();
            for (int n50 = 1; n50 <= 4; ++n50) {
                SetMap50(n50);
                if (!Contains(m_corns[2], x, y)) continue;
                if (m_scale == 25000) {
                    for (int n25 = 1; n25 <= 4; ++n25) {
                        SetMap25(n25);
                        if (Contains(m_corns[3], x, y)) return MapName();
                    }
                } else if (m_scale == 10000) {
                    for (int n10 = 1; n10 <= 25; ++n10) {
                        SetMap10(n10);
                        if (Contains(m_corns[4], x, y)) return MapName();
                    }
                } else
                    return MapName();
            }
        }
    }
    return QString();
}

void RegisterBaseMapClasses() { RegisterKavraClass<TMapsZM>(); }
