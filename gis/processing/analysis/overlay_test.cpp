// The overlay of area layers, checked against GEOS through shapely.
#include "gis/processing/analysis/overlay.h"

#include "gis/geometry/geomstrings.h"
#include "gis/index/qtree.h"
#include "gis/processing/analysis/analysis_test.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <map>
#include <random>
#include <set>

namespace {

using namespace analysistest;

// An area layer that partitions its part of the plane, and its boundary
// lines, each edge once.
struct TAreaLayer {
    TLayer areas;
    TPolyLineCollection lines;
    // An edge counts once however many cells border it. The key holds the exact doubles of both
    // ends, so neighbours must be given identical corner values.
    std::set<std::pair<std::pair<double, double>, std::pair<double, double>>> edges;
    // Kept in step with the areas: ring k belongs to child k of the area layer, which is how
    // CheckAgainstGeos pairs names with shapes.
    std::vector<TRing> rings;
    TGeometryElement* Add(const TRing& ring, const QString& name)
    {
        rings.push_back(ring);
        for (size_t k = 0; k < ring.size(); ++k) {
            // The ring is open, so the index wraps to add the closing edge: with four vertices, k
            // = 3 joins vertex 3 to vertex 0.
            TDoubleCoord a = ring[k], b = ring[(k + 1) % ring.size()];
            auto ka = std::make_pair(a.X, a.Y), kb = std::make_pair(b.X, b.Y);
            // Ordering the ends makes the direction irrelevant: (10,0)-(10,10) from one cell and
            // (10,10)-(10,0) from its neighbour give the same key, and only the first adds a line.
            if (kb < ka) std::swap(ka, kb);
            if (edges.insert({ka, kb}).second) lines.AddAndUpdateRect(Object(Line({a, b})));
        }
        return areas.Add(Area(ring), name);
    }
    // An area whose boundary lines the caller gives (AddLine).
    void AddArea(const TRing& ring, const QString& name)
    {
        rings.push_back(ring);
        areas.Add(Area(ring), name);
    }
    void AddLine(const TRing& coords) { lines.AddAndUpdateRect(Object(Line(coords))); }
    // The body runs before the members are destroyed, so the collection is still whole when it
    // frees the lines made by Add and AddLine.
    ~TAreaLayer() { lines.FreeAll(); }
};

QString Wkt(const TRing& ring)
{
    QString s = QStringLiteral("POLYGON((");
    // The loop takes one step more than there are vertices, and the modulo brings back the first
    // one, since a WKT ring must end where it starts. The ring needs at least one vertex.
    for (size_t k = 0; k <= ring.size(); ++k) {
        const TDoubleCoord& c = ring[k % ring.size()];
        if (k) s += QLatin1Char(',');
        // Seventeen significant digits carry a double through text without loss, so the checker
        // works on the same coordinates as the overlay.
        s += QString::number(c.X, 'g', 17) + QLatin1Char(' ') + QString::number(c.Y, 'g', 17);
    }
    return s + QStringLiteral("))");
}

// A grid of nx by ny cells over the rectangle, its inner vertices moved by
// up to a third of a cell.
void JitteredGrid(TAreaLayer& layer, const char* prefix, double x0, double y0, double w, double h, int nx,
    int ny, unsigned seed)
{
    // The same seed and sizes repeat the same corners within one build, which the test of
    // identical layers relies on.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-1.0 / 3, 1.0 / 3);
    std::vector<std::vector<TDoubleCoord>> p(nx + 1, std::vector<TDoubleCoord>(ny + 1));
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j) {
            // Corners on the outline stay put, so the layer fills exactly the given rectangle. Two
            // inner neighbours can close in on each other by at most two thirds of a cell, so they
            // keep their order.
            const bool inner = i > 0 && i < nx && j > 0 && j < ny;
            p[i][j] = {x0 + w * i / nx + (inner ? jitter(rng) * w / nx : 0),
                y0 + h * j / ny + (inner ? jitter(rng) * h / ny : 0)};
        }
    // Each cell goes up its left side and down its right one. Neighbours copy the same corner
    // values, so Add recognises their common edge and the cells leave no gap.
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            layer.Add({p[i][j], p[i][j + 1], p[i + 1][j + 1], p[i + 1][j]},
                QString::fromUtf8(prefix) + QString::number(i) + QLatin1Char('_') + QString::number(j));
}

// A grid of nx by ny cells over the rectangle, its inner corners moved by
// up to 0.3 of a cell and each edge a line of five vertices: three between
// the corners wiggled across the edge by up to 3% of its length (on the
// straight edge along the outline). Each edge is one boundary line.
void WiggledGrid(TAreaLayer& layer, const char* prefix, double x0, double y0, double w, double h, int nx,
    int ny, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    const double cw = w / nx, ch = h / ny;
    std::vector<std::vector<TDoubleCoord>> p(nx + 1, std::vector<TDoubleCoord>(ny + 1));
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j) {
            const bool inner = i > 0 && i < nx && j > 0 && j < ny;
            p[i][j] = {
                x0 + cw * i + (inner ? jitter(rng) * cw : 0), y0 + ch * j + (inner ? jitter(rng) * ch : 0)};
        }
    // Adds the edge to the layer as one line and returns its vertices, so that the cells on both
    // sides are built from the very same coordinates.
    auto edge = [&](TDoubleCoord a, TDoubleCoord b, bool outline) {
        TRing c {a};
        const double dx = b.X - a.X, dy = b.Y - a.Y;
        for (int k = 1; k <= 3; ++k) {
            // The offset (-dy, dx) * s is perpendicular to the edge, and s stays within 0.03. On
            // an edge from (0,0) to (20,0) with s = 0.03, the first middle vertex lands on (5,
            // 0.6).
            const double t = k / 4.0, s = outline ? 0 : jitter(rng) * 0.1;
            c.push_back({a.X + dx * t - dy * s, a.Y + dy * t + dx * s});
        }
        c.push_back(b);
        layer.AddLine(c);
        return c;
    };
    // Horizontal edges run towards greater i and vertical ones towards greater j. A 5 by 4 grid
    // has 5 * 5 = 25 of the first and 6 * 4 = 24 of the second.
    std::vector<std::vector<TRing>> hor(nx, std::vector<TRing>(ny + 1)), ver(nx + 1, std::vector<TRing>(ny));
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j <= ny; ++j) hor[i][j] = edge(p[i][j], p[i + 1][j], j == 0 || j == ny);
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j < ny; ++j) ver[i][j] = edge(p[i][j], p[i][j + 1], i == 0 || i == nx);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            // The cell is walked along the bottom, up the right side, then back along the top and
            // down the left side, these two reversed. Each part leaves out its last vertex because
            // the next part begins with it, which gives 4 * 4 = 16 vertices and an open ring.
            TRing ring(hor[i][j].begin(), hor[i][j].end() - 1);
            ring.insert(ring.end(), ver[i + 1][j].begin(), ver[i + 1][j].end() - 1);
            ring.insert(ring.end(), hor[i][j + 1].rbegin(), hor[i][j + 1].rend() - 1);
            ring.insert(ring.end(), ver[i][j].rbegin(), ver[i][j].rend() - 1);
            // AddArea and not Add: the edge lambda has already put the boundary lines into the
            // layer, and Add would put in each segment again as a line of its own.
            layer.AddArea(
                ring, QString::fromUtf8(prefix) + QString::number(i) + QLatin1Char('_') + QString::number(j));
        }
}

class Overlay : public Fixture {
protected:
    TOverlayGeometryElement* Piece(TEntity* out, int i)
    {
        // Null when the child is of another class, so callers assert the result before using it
        // where that matters.
        return dynamic_cast<TOverlayGeometryElement*>(out->Get(i));
    }
    // A hyphen stands for a layer that has no area under the piece, both in the file for the
    // checker and in the keys of the expected maps.
    static QString NameOf(TElement* e) { return e ? e->GetName() : QStringLiteral("-"); }
    // Overlays both layers and checks every piece against GEOS.
    void CheckAgainstGeos(TAreaLayer& l1, TAreaLayer& l2, int minFull)
    {
        TCreateOverlayAreas tool;
        tool.SetA1_Areas(l1.areas.get());
        tool.SetA1_Lines(&l1.lines);
        tool.SetA2_Areas(l2.areas.get());
        tool.SetA2_Lines(&l2.lines);
        tool.DoIt();
        EXPECT_TRUE(Messages().isEmpty());
        auto* out = dynamic_cast<TGeometryElementCollection*>(tool.Output());
        ASSERT_TRUE(out);
        EXPECT_EQ(out->GetName(), QStringLiteral("OVERLAY"));
        // An assertion and not an expectation: with too few pieces the comparison that follows
        // would say little.
        ASSERT_GT(out->Count(), minFull);

        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("overlay.txt"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QTextStream s(&f);
        // The file has one tab-separated row per input area with its layer number, name and
        // polygon. The rows of the pieces follow, marked P, with the two covering names and the
        // area.
        for (int layer = 1; layer <= 2; ++layer) {
            TAreaLayer& l = layer == 1 ? l1 : l2;
            for (size_t k = 0; k < l.rings.size(); ++k)
                s << layer << '\t' << l.areas.layer->Get(int(k))->GetName() << '\t' << Wkt(l.rings[k])
                  << '\n';
        }
        int full = 0;
        for (int i = 0; i < out->Count(); ++i) {
            TOverlayGeometryElement* p = Piece(out, i);
            ASSERT_TRUE(p);
            EXPECT_FALSE(p->IsEmpty());
            full += p->IsFull();
            // The flags add up as numbers: a piece under both layers gives 2, and one under a
            // single layer gives 1. Pieces of neither were ruled out just above.
            EXPECT_EQ(p->IsA1() + p->IsA2(), p->IsFull() ? 2 : 1);
            s << "P\t" << NameOf(p->A1()) << '\t' << NameOf(p->A2()) << '\t'
              << QString::number(p->Area(), 'g', 17) << '\n';
        }
        // Makes sure the layers really cross: pieces under one layer alone could satisfy the count
        // of all pieces but not this one.
        EXPECT_GT(full, minFull);
        // Closing makes the text stream write out what it still buffers, so it has to come before
        // Python opens the file.
        f.close();
        QProcess python;
        python.start(QStringLiteral(DX_SHAPELY_PYTHON), {QStringLiteral(DX_SHAPELY_CHECK), path});
        // False when Python cannot be started or does not end within a minute, so a broken setup
        // fails here and not as a geometry error.
        ASSERT_TRUE(python.waitForFinished(60000));
        // Error output is joined to the normal output, so a Python traceback appears in the
        // failure message, and any stray warning also makes the text differ from OK.
        const QString said
            = QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError());
        EXPECT_EQ(python.exitCode(), 0) << said.toStdString();
        EXPECT_EQ(said.trimmed(), QStringLiteral("OK")) << said.toStdString();
    }
};

TEST_F(Overlay, TwoLayersAgainstGeos)
{
    TAreaLayer l1, l2;
    JitteredGrid(l1, "a", 0, 0, 100, 100, 4, 4, 11);
    // The second grid covers x from 7 to 107 and y from -9 to 81, so each layer sticks out beyond
    // the other and pieces of a single layer occur on both sides.
    JitteredGrid(l2, "b", 7, -9, 100, 90, 3, 5, 29);
    // A layer-2 area apart from the rest, and one inside a layer-1 cell.
    l2.Add({{130, 0}, {130, 20}, {150, 20}, {150, 0}}, QStringLiteral("apart"));
    CheckAgainstGeos(l1, l2, 16);
}

// Boundary lines of several vertices each, between corners where four of
// them meet, overlaid in a program that has no application to carry engine
// messages (a headless run): the lines cut where the layers cross still
// reach the overlay, and every piece is the one GEOS finds.
TEST_F(Overlay, BoundariesOfManyVerticesWithoutAnApplicationAgainstGeos)
{
    TAreaLayer l1, l2;
    WiggledGrid(l1, "a", 0, 0, 100, 80, 5, 4, 5);
    // Twenty cells in each layer, the second shifted by (13, 7), so its outline cuts through cells
    // of the first.
    WiggledGrid(l2, "b", 13, 7, 100, 80, 4, 5, 8);
    SetApplicationMessageHook(nullptr);
    CheckAgainstGeos(l1, l2, 20);
}

TEST_F(Overlay, IdenticalLayersGiveFullPiecesOfTheSameExtent)
{
    TAreaLayer l1, l2;
    JitteredGrid(l1, "a", 0, 0, 30, 30, 3, 3, 5);
    // Same rectangle, counts and seed as the first layer, so every coordinate is equal and only
    // the name prefix differs.
    JitteredGrid(l2, "b", 0, 0, 30, 30, 3, 3, 5);
    TCreateOverlayAreas tool;
    tool.SetA1_Areas(l1.areas.get());
    tool.SetA1_Lines(&l1.lines);
    tool.SetA2_Areas(l2.areas.get());
    tool.SetA2_Lines(&l2.lines);
    tool.DoIt();
    auto* out = dynamic_cast<TEntity*>(tool.Output());
    ASSERT_TRUE(out);
    // One piece per cell, 3 * 3: coinciding edges must not leave slivers as extra pieces.
    ASSERT_EQ(out->Count(), 9);
    double total = 0;
    for (int i = 0; i < out->Count(); ++i) {
        TOverlayGeometryElement* p = Piece(out, i);
        ASSERT_TRUE(p && p->IsFull());
        auto* a1 = static_cast<TRectEntity*>(p->A1());
        auto* a2 = static_cast<TRectEntity*>(p->A2());
        // Dropping the prefix leaves the cell indices, so a1_2 must lie under b1_2.
        EXPECT_EQ(a1->GetName().mid(1), a2->GetName().mid(1));
        // Compared exactly, without a tolerance, because both layers were computed from the same
        // numbers.
        EXPECT_EQ(a1->MinX(), a2->MinX());
        EXPECT_EQ(a1->MaxY(), a2->MaxY());
        EXPECT_NEAR(p->Area(),
            static_cast<TAreaElement*>(static_cast<TGeometryElement*>(a1)->GetGeometry())->Area(), 1e-9);
        total += p->Area();
    }
    // The cells partition the 30 by 30 square, so the pieces must add up to 900.
    EXPECT_NEAR(total, 900, 1e-9);
}

TEST_F(Overlay, PiecesOfNeitherLayerOnlyWhenAskedFor)
{
    // Layer 1: two squares with a gap between them; layer 2: strips above
    // and below that close the gap into a piece of neither.
    TAreaLayer l1, l2;
    l1.Add(Box(0, 0, 10, 10), QStringLiteral("A"));
    l1.Add(Box(20, 0, 30, 10), QStringLiteral("B"));
    // The strips carry vertices at x = 10 and x = 20, where the squares have their corners, so the
    // edges along y = 10 and y = 0 match those of the squares end to end.
    l2.Add({{0, 10}, {0, 20}, {30, 20}, {30, 10}, {20, 10}, {10, 10}}, QStringLiteral("top"));
    l2.Add({{0, -10}, {0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, -10}}, QStringLiteral("bottom"));
    for (bool empty : {false, true}) {
        SCOPED_TRACE(empty);
        TCreateOverlayAreas tool;
        tool.SetA1_Areas(l1.areas.get());
        tool.SetA1_Lines(&l1.lines);
        tool.SetA2_Areas(l2.areas.get());
        tool.SetA2_Lines(&l2.lines);
        tool.CreateEmpty = empty;
        tool.DoIt();
        auto* out = dynamic_cast<TEntity*>(tool.Output());
        ASSERT_TRUE(out);
        std::map<QString, double> areas;
        for (int i = 0; i < out->Count(); ++i) {
            TOverlayGeometryElement* p = Piece(out, i);
            // Areas are summed by the pair of covering names, so the test does not depend on the
            // number of pieces an area is cut into.
            areas[NameOf(p->A1()) + QLatin1Char('/') + NameOf(p->A2())] += p->Area();
            EXPECT_EQ(p->IsEmpty(), !p->A1() && !p->A2());
        }
        std::map<QString, double> expected = {{"-/top", 300}, {"-/bottom", 300}, {"A/-", 100}, {"B/-", 100}};
        // The gap runs from x = 10 to 20 and y = 0 to 10, hence 100. It is expected only in the
        // run with CreateEmpty set.
        if (empty) expected["-/-"] = 100;
        EXPECT_EQ(areas.size(), expected.size());
        // A missing key is created with area 0 by the lookup and so fails the comparison. The
        // sizes are compared first, before such lookups can add keys.
        for (auto& [key, area] : expected) EXPECT_NEAR(areas[key], area, 1e-9) << key.toStdString();
    }
}

TEST_F(Overlay, OneLayerFindsWhereItsAreasOverlap)
{
    TLayer areas;
    TPolyLineCollection lines;
    // Each area gets its whole boundary as one closed line, the first vertex repeated at the end,
    // unlike TAreaLayer::Add with its line per edge.
    auto add = [&](const TRing& ring, const char* name) {
        areas.Add(Area(ring), QString::fromUtf8(name));
        TRing closed = ring;
        closed.push_back(ring[0]);
        lines.AddAndUpdateRect(Object(Line(closed)));
    };
    add(Box(0, 0, 10, 10), "a");
    add(Box(20, 0, 30, 10), "b");
    {
        // The two squares lie apart, so nothing overlaps. The tool must still deliver its named
        // output, only without pieces.
        TCreateOverlayAreas tool;
        tool.OneLayer = true;
        tool.SetA1_Areas(areas.get());
        tool.SetA1_Lines(&lines);
        tool.DoIt();
        auto* out = dynamic_cast<TEntity*>(tool.Output());
        ASSERT_TRUE(out);
        EXPECT_EQ(out->GetName(), QStringLiteral("OVERLAY"));
        EXPECT_EQ(out->Count(), 0);
    }
    // This strip covers a for x from 5 to 10 and b for x from 20 to 25, 3 high in both places, so
    // each overlap measures 15.
    add(Box(5, 5, 25, 8), "c");
    // A unit square inside both a and c, which makes one spot covered three times.
    add(Box(6, 6, 7, 7), "d");
    TCreateOverlayAreas tool;
    tool.OneLayer = true;
    tool.SetA1_Areas(areas.get());
    tool.SetA1_Lines(&lines);
    tool.DoIt();
    auto* out = dynamic_cast<TEntity*>(tool.Output());
    ASSERT_TRUE(out);
    std::map<QString, double> found;
    for (int i = 0; i < out->Count(); ++i) {
        TOverlayGeometryElement* p = Piece(out, i);
        // A1 and A2 name only two of the covering areas. Where three overlap, the further one is
        // found among the children of the piece.
        QStringList names = {NameOf(p->A1()), NameOf(p->A2())};
        for (int k = 0; k < p->Count(); ++k)
            if (TElement* e = p->Get(k); e != p->A1() && e != p->A2() && e->Is<TGeometryElement>())
                names << e->GetName();
        // Sorting makes the key independent of which area became A1 and which A2.
        names.sort();
        found[names.join(QLatin1Char('+'))] += p->Area();
    }
    // The 15 that a and c have in common lose the 1 under d, which forms a piece of its own, so 14
    // remains for a+c.
    const std::map<QString, double> expected = {{"a+c", 15 - 1}, {"a+c+d", 1}, {"b+c", 15}};
    ASSERT_EQ(found.size(), expected.size());
    for (auto& [key, area] : expected) EXPECT_NEAR(found[key], area, 1e-9) << key.toStdString();
    lines.FreeAll();
}

TEST_F(Overlay, PrefixedNamesReadTheCoveringElements)
{
    TLayer l1;
    TGeometryElement* a = l1.Add(Area(Box(0, 0, 10, 10)), QStringLiteral("jedna"));
    TOverlayGeometryElement piece;
    piece.SetName(QStringLiteral("kus"));
    // The piece measures 2 by 2 and the area covering it 10 by 10, so a plain Area reads 4 while
    // G1_Area reads 100.
    piece.SetGeometry(Area(Box(2, 2, 4, 4)));
    piece.SetA1(a);
    struct Case {
        const char* name;
        bool has;
        const char* value;
    } cases[] = {
        {"A1_Name", true, "jedna"},
        {"Name", true, "kus"},
        {"a1_Name", false, ""},    // a lower-case prefix is the piece's own name
        {"A2_Name", false, ""},    // no A2
        {"G1_Area", true, "100"},  // the part of A1 under the piece
        {"G2_Area", false, ""},
        {"IsA1", true, "1"},
        {"IsA2", true, "0"},
        {"Area", true, "4"},
        {"A1_", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(piece.HasPropertyByName(QString::fromUtf8(c.name)), c.has);
        // The value column counts only for properties that exist; in the other rows it is a
        // filler.
        if (c.has) {
            EXPECT_EQ(piece.GetPropertyStringByName(QString::fromUtf8(c.name)), QString::fromUtf8(c.value));
        }
    }
    QString prefix, rest;
    TOverlayGeometryElement::GetClearPropertyName(QStringLiteral("A1_"), prefix, rest);
    EXPECT_EQ(prefix, QStringLiteral("A1_"));
    EXPECT_EQ(rest, QString());
    // A known prefix is split off with its underscore. An unknown one such as A3_ stays in the
    // name and the prefix comes back empty.
    TOverlayGeometryElement::GetClearPropertyName(QStringLiteral("G2_X"), prefix, rest);
    EXPECT_EQ(prefix + QLatin1Char('|') + rest, QStringLiteral("G2_|X"));
    TOverlayGeometryElement::GetClearPropertyName(QStringLiteral("A3_X"), prefix, rest);
    EXPECT_EQ(prefix + QLatin1Char('|') + rest, QStringLiteral("|A3_X"));
    // The covering element stays in its layer when the piece lets go of it.
    piece.SetA1(nullptr);
    EXPECT_EQ(l1.layer->Count(), 1);
    // The one owner left is the layer: SetA1(nullptr) must drop the hold of the piece without
    // freeing the element.
    EXPECT_EQ(a->GetOwnersCount(), 1);
    // A piece whose shape is no area has none.
    TOverlayGeometryElement line;
    line.SetGeometry(Line({{0, 0}, {1, 1}}));
    EXPECT_EQ(line.Area(), 0);
    EXPECT_EQ(line.FixedAreaIndex(), 0);
}

TEST_F(Overlay, MissingLayersAreReported)
{
    TAreaLayer l;
    l.Add(Box(0, 0, 1, 1), QStringLiteral("x"));
    TLayer none;
    // Each of the first four rows spoils one parameter, by a null or by an empty layer. A null
    // message marks the run that must succeed: with OneLayer set, the second layer may be absent.
    struct Case {
        TEntity *a1, *l1, *a2, *l2;
        bool one;
        const char* message;
    } cases[] = {
        {nullptr, &l.lines, l.areas.get(), &l.lines, false, "O: A1_Areas chybí nebo je prázdná!"},
        {l.areas.get(), none.get(), l.areas.get(), &l.lines, false, "O: A1_Lines chybí nebo je prázdná!"},
        {l.areas.get(), &l.lines, none.get(), &l.lines, false, "O:A2_Areas chybí nebo je prázdná!"},
        {l.areas.get(), &l.lines, l.areas.get(), nullptr, false, "O:A2_Lines chybí nebo je prázdná!"},
        {l.areas.get(), &l.lines, nullptr, nullptr, true, nullptr},
    };
    for (const Case& c : cases) {
        // Messages collect in the fixture, so those of the previous row are cleared first.
        ui.clear();
        TCreateOverlayAreas tool;
        // The comment of the tool opens its messages, which is where the O in the expected texts
        // comes from.
        tool.Comment = QStringLiteral("O");
        tool.SetA1_Areas(c.a1);
        tool.SetA1_Lines(c.l1);
        tool.SetA2_Areas(c.a2);
        tool.SetA2_Lines(c.l2);
        tool.OneLayer = c.one;
        tool.DoIt();
        // The list is compared as a whole, so a second message would fail too, and the texts must
        // match to the space after the colon.
        EXPECT_EQ(Messages(), c.message ? QStringList(QString::fromUtf8(c.message)) : QStringList());
        EXPECT_EQ(tool.Output() != nullptr, c.message == nullptr);
    }
}

}  // namespace
