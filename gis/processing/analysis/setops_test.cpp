// Set operations on two geometries.
#include "gis/processing/analysis/setops.h"

#include "gis/geometry/geomstrings.h"
#include "gis/processing/analysis/analysis_test.h"
#include "gis/topology/areabuild.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

using namespace analysistest;

// Polyline-bounded areas built from lines.
struct TBuilt {
    TPolyLineString lines;
    // The areas are bounded by the lines above, so they must be destroyed first.
    std::unique_ptr<TElement> built;
    void Add(const TRing& coords) { lines.AddAndUpdateRect(Line(coords)); }
    void Build()
    {
        TAreasFromClearLines builder;
        builder.SetInput(&lines);
        builder.DoIt();
        // The areas move into this object before the builder lets go of its output, so they stay
        // valid after Build returns.
        built.reset(builder.Output());
        builder.SetOutput(nullptr);
    }
    TPolyLineAreaElement* At(double x, double y) const
    {
        // Null before Build has run; the loop condition then ends the search at once and the
        // result is null.
        auto* e = dynamic_cast<TEntity*>(built.get());
        for (int i = 0; e && i < e->Count(); ++i)
            if (auto* a = dynamic_cast<TPolyLineAreaElement*>(e->Get(i)); a && a->IsHitByXY(x, y, 0))
                return a;
        return nullptr;
    }
    ~TBuilt() { built.reset(); }
};

QString Wkt(std::span<const TDoubleCoord> ring)
{
    QString s = QStringLiteral("POLYGON((");
    // One step past the last vertex, wrapped by the modulo, repeats the first vertex to close the
    // ring as WKT requires.
    for (size_t k = 0; k <= ring.size(); ++k) {
        const TDoubleCoord& c = ring[k % ring.size()];
        if (k) s += QLatin1Char(',');
        s += QString::number(c.X, 'g', 17) + QLatin1Char(' ') + QString::number(c.Y, 'g', 17);
    }
    return s + QStringLiteral("))");
}

class SetOperations : public Fixture { };

TEST_F(SetOperations, TheUnionOfAdjacentPolylineAreasAgainstGeos)
{
    // An L of two areas sharing the line x = 10 between y = 0 and 10.
    TBuilt t;
    t.Add({{10, 0}, {0, 0}, {0, 10}, {10, 10}});
    // One line object bounds both areas. The union recognises a shared border by the object, so
    // drawing x = 10 separately for each area would not make them adjacent.
    t.Add({{10, 10}, {10, 0}});
    t.Add({{10, 0}, {30, 0}, {30, 5}, {20, 5}, {20, 10}, {10, 10}});
    t.Build();
    TPolyLineAreaElement* left = t.At(5, 5);
    TPolyLineAreaElement* right = t.At(15, 5);
    ASSERT_TRUE(left && right);
    TGeometryUnion tool;
    tool.SetGeometry1(left);
    tool.SetGeometry2(right);
    tool.DoIt();
    EXPECT_EQ(tool.Error, 0);
    auto* result = dynamic_cast<TPolyLineAreaElement*>(tool.Output());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Count(), 2);  // the two lines not shared
    // The left square is 10 by 10. The right area is 10 by 10 plus 10 by 5, which gives 150.
    EXPECT_NEAR(result->Area(), 100 + 150, 1e-9);
    EXPECT_TRUE(result->IsHitByXY(left->X(), left->Y(), 0));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("union.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QTextStream s(&f);
    // The two inputs go in as areas of one layer and the union as a row marked U for the checker
    // to compare.
    s << "1\tleft\t" << Wkt(left->CoordsView()) << '\n';
    s << "1\tright\t" << Wkt(right->CoordsView()) << '\n';
    s << "U\t" << Wkt(result->CoordsView()) << '\n';
    // Flushes the stream to disk before Python reads the file.
    f.close();
    QProcess python;
    python.start(QStringLiteral(DX_SHAPELY_PYTHON), {QStringLiteral(DX_SHAPELY_CHECK), path});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QString said = QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError());
    EXPECT_EQ(said.trimmed(), QStringLiteral("OK")) << said.toStdString();
}

TEST_F(SetOperations, TheOutcomeCodes)
{
    TBuilt t;
    // Two squares touching at one vertex.
    t.Add({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
    // The squares meet only at (10,10) and each has its own closed line, so no line is shared and
    // the union must give 4.
    t.Add({{10, 10}, {10, 20}, {20, 20}, {20, 10}, {10, 10}});
    t.Build();
    TPolyLineAreaElement* a = t.At(5, 5);
    TPolyLineAreaElement* b = t.At(15, 15);
    ASSERT_TRUE(a && b);
    std::unique_ptr<TAreaElement> plain1(Area(Box(0, 0, 1, 1)));
    // Side by side along x = 1, yet the result is 6: plain areas pass the parameter check and fail
    // only because their union is not available.
    std::unique_ptr<TAreaElement> plain2(Area(Box(1, 0, 2, 1)));
    std::unique_ptr<TMultiAreaElement> multi(new TMultiAreaElement());
    std::unique_ptr<TPolyLineElement> line(Line({{0, 0}, {1, 1}}));
    struct Case {
        TGeometry *g1, *g2;
        int error;
    } cases[] = {
        {a, b, 4},
        {plain1.get(), plain2.get(), 6},
        {multi.get(), plain1.get(), 1},
        {a, plain1.get(), 3},
        {line.get(), a, 1},
        {a, nullptr, 2},
        {nullptr, a, 2},
    };
    // A fresh tool for each row, so the null output cannot come from an earlier run. The rows
    // cover every error code the union sets.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        TGeometryUnion tool;
        tool.SetGeometry1(c.g1);
        tool.SetGeometry2(c.g2);
        tool.DoIt();
        EXPECT_EQ(tool.Error, c.error);
        EXPECT_EQ(tool.Output(), nullptr);
    }
    for (TGeometryTool* tool :
        std::initializer_list<TGeometryTool*> {new TGeometryDifference(), new TGeometryIntersection()}) {
        // Takes over the tool made in the list above, so it is freed at the end of each round.
        std::unique_ptr<TGeometryTool> held(tool);
        tool->SetGeometry1(a);
        tool->SetGeometry2(b);
        tool->DoIt();
        EXPECT_EQ(tool->Error, 6);
        EXPECT_EQ(tool->Output(), nullptr);
        EXPECT_FALSE(tool->CHeckParameters());
    }
    TGeometryTool base;
    EXPECT_FALSE(base.CHeckParameters());
    EXPECT_EQ(base.Error, 1);
    EXPECT_EQ(base.NumberToPropertyName(0), QString());
    EXPECT_EQ(base.NumberToPropertyName(2), QStringLiteral("Geometry2"));
}

TEST_F(SetOperations, ARunFreesTheLastResultUnlessTheCallerKeptIt)
{
    TBuilt t;
    t.Add({{10, 0}, {0, 0}, {0, 10}, {10, 10}});
    t.Add({{10, 10}, {10, 0}});
    t.Add({{10, 0}, {20, 0}, {20, 10}, {10, 10}});
    t.Build();
    TGeometryUnion tool;
    tool.SetGeometry1(t.At(5, 5));
    tool.SetGeometry2(t.At(15, 5));
    tool.DoIt();
    // A handle and not the pointer is kept, because the element is about to be freed and a handle
    // can still be looked up afterwards.
    const quint32 first = ElementHandle(tool.Output());
    tool.DoIt();
    EXPECT_EQ(ElementFromHandle(first), nullptr);
    TAreaString kept;
    TElement* second = tool.Output();
    // A second owner: the next run makes the tool let go of this result, but the list keeps it
    // alive.
    kept.AddElement(second);
    tool.DoIt();
    EXPECT_EQ(kept.Count(), 1);
    EXPECT_EQ(kept.Get(0), second);
    // The kept element still exists, so its address cannot have been reused and the comparison
    // proves that a new result was built.
    EXPECT_NE(tool.Output(), second);
    // Only the list holds it now; the tool has given up its own hold.
    EXPECT_EQ(second->GetOwnersCount(), 1);
}

}  // namespace
