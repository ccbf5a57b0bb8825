// The sample unit's map as the build writes it (its stand groups' boundary
// lines and the stand groups they are drawn for): every stand group gets
// the area its lines enclose, the stands their shapes from the lines that
// border them, and after balancing the fixed areas of each stand's stand
// groups add up to the stand's area in the plan, as sqlite3 reads it; no
// stand's drawn area lies outside the balancing's tolerance of the plan's.
#include "gis/cadastre/forest/forestfixture_test.h"

#include "gis/cadastre/forest/balancing.h"
#include "gis/cadastre/forest/lhcgeometry.h"
#include "gis/geometry/multigeometry.h"
#include "gis/mapcsv/wktcsv.h"

#include <QHash>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <map>

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

QStringList Sqlite3(const QString& database, const QString& sql)
{
    const QString tool = QStandardPaths::findExecutable(S("sqlite3"));
    if (tool.isEmpty()) return {S("<no sqlite3 program>")};
    QProcess p;
    p.start(tool, {S("-readonly"), database, sql});
    p.waitForFinished(60000);
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

using SampleMap = ForestToolsTest;

TEST_F(SampleMap, TheSampleStandsAreBuiltFromTheirLinesAndBalancedToThePlan)
{
    TWktTable lines;
    TWktTable polygons;
    QString error;
    ASSERT_TRUE(ReadWktCsvFile(S(DX_SAMPLE_MAP "/linie.csv"), lines, &error)) << error.toStdString();
    ASSERT_TRUE(ReadWktCsvFile(S(DX_SAMPLE_MAP "/porosty.csv"), polygons, &error)) << error.toStdString();
    for (const TWktRecord& r : lines.Records)
        for (const TWktPart& part : r.Shape.Parts) {
            auto* shape = new TPolyLineElement();
            shape->SetCoords(part.Coords);
            shape->RecalculateRect();
            auto* line = new TOrvikLineElement();
            line->SetGeometry(shape);
            detail.AddElement(line);
        }

    // The stand groups of the drawing, each with its outer ring.
    const int odd = polygons.Columns.indexOf(S("odd")), dil = polygons.Columns.indexOf(S("dil"));
    const int por = polygons.Columns.indexOf(S("por")), psk = polygons.Columns.indexOf(S("psk"));
    ASSERT_TRUE(odd >= 0 && dil >= 0 && por >= 0 && psk >= 0);
    struct Drawn {
        Tgis_PorostniSkupina* group;
        const std::vector<TDoubleCoord>* ring;
        TDoubleRect rect;
    };
    std::vector<Drawn> drawn;
    for (const TWktRecord& r : polygons.Records) {
        ASSERT_FALSE(r.Shape.Parts.empty());
        Drawn d {
            model.CreateSkupina(1, 1, r.Values[odd].toInt(), r.Values[dil], r.Values[por], r.Values[psk]),
            &r.Shape.Parts.front().Coords, {}};
        d.rect = TDoubleRect {d.ring->front().X, d.ring->front().Y, d.ring->front().X, d.ring->front().Y};
        for (const TDoubleCoord& c : *d.ring) {
            d.rect.MinX = std::min(d.rect.MinX, c.X);
            d.rect.MinY = std::min(d.rect.MinY, c.Y);
            d.rect.MaxX = std::max(d.rect.MaxX, c.X);
            d.rect.MaxY = std::max(d.rect.MaxY, c.Y);
        }
        drawn.push_back(d);
    }

    // Every area the lines enclose goes to the stand group drawn around its
    // label point.
    TAreasFromClearLines build;
    build.SetInput(&detail);
    build.DoIt();
    std::unique_ptr<TElement> built(build.Output());
    build.SetOutput(nullptr);
    build.SetInput(nullptr);
    auto* areas = dynamic_cast<TEntity*>(built.get());
    ASSERT_NE(areas, nullptr);
    int placed = 0;
    for (int i = 0; i < areas->Count(); ++i) {
        auto* area = dynamic_cast<TAreaElement*>(areas->Get(i));
        const TDoubleCoord at {area->AbsRefX(), area->AbsRefY()};
        for (const Drawn& d : drawn) {
            if (at.X < d.rect.MinX || at.X > d.rect.MaxX || at.Y < d.rect.MinY || at.Y > d.rect.MaxY)
                continue;
            if (PointInRing(*d.ring, at, 1e-9) <= 0) continue;
            d.group->AddGeometry(area);
            ++placed;
            break;
        }
    }
    built.reset();
    EXPECT_EQ(placed, int(drawn.size()));
    for (const Drawn& d : drawn) EXPECT_FALSE(d.group->NoGeometry()) << d.group->GetName().toStdString();

    // The stands from the lines that border them.
    TAreaCollection stands;
    TCreateLHCGeometry geometry;
    geometry.SetLIN_DET(&detail);
    geometry.SetARE_Unit(&stands);
    geometry.SetForestModel(&model);
    geometry.UnitClassName = S("Tgis_Porost");
    geometry.WithoutFinishPrompt = true;
    geometry.DoIt();
    EXPECT_EQ(geometry.Error, 0);

    // Each stand's area in the plan as its shape's fixed area; every stand
    // has a shape, and it covers its stand groups' drawn area.
    std::map<QString, double> plan;
    for (const QString& row : Sqlite3(S(DX_SAMPLE_PLAN),
             S("select o.ODD||'|'||trim(d.DIL)||'|'||trim(p.POR)||'|'||sum(s.PSK_P) from ps s join porost p "
               "on s.VAZBA = p.ID join dilec d on p.VAZBA = d.ID join Oddeleni o on d.VAZBA = o.ID "
               "group by o.ODD, d.DIL, p.POR"))) {
        const int bar = int(row.lastIndexOf(QLatin1Char('|')));
        plan[row.left(bar)] = row.mid(bar + 1).toDouble();
    }
    ASSERT_FALSE(plan.empty());
    int standCount = 0;
    for (int i = 0; i < stands.Count(); ++i) {
        auto* stand = static_cast<Tgis_Porost*>(stands.Get(i));
        const QString key
            = QStringList {stand->GetOddeleni()->GetName(), stand->GetDilec()->GetName(), stand->GetName()}
                  .join(QLatin1Char('|'));
        ASSERT_EQ(plan.count(key), 1u) << key.toStdString();
        ASSERT_FALSE(stand->NoGeometry()) << key.toStdString();
        double groups = 0;
        for (int j = 0; j < stand->Items()->Count(); ++j) groups += stand->ItemAt(j)->GetPlocha();
        EXPECT_NEAR(stand->GetPlocha(), groups, 1e-6) << key.toStdString();
        auto* multi = dynamic_cast<TMultiAreaElement*>(stand->GetGeometry());
        auto* first = multi ? multi->GetAreaElement(0) : dynamic_cast<TAreaElement*>(stand->GetGeometry());
        ASSERT_NE(first, nullptr);
        first->SetFixedArea(plan[key]);
        ++standCount;
    }
    EXPECT_EQ(standCount, int(plan.size()));

    TVyrovnani_ZAK_DET balance;
    balance.SetInput(&model);
    balance.DoIt();
    balance.SetInput(nullptr);
    // The map is drawn to the plan: every stand's drawn area lies within
    // the balancing's tolerance of its area in the plan.
    ASSERT_NE(balance.OE(), nullptr);
    EXPECT_EQ(balance.OE()->Count(), 0);
    for (int i = 0; i < stands.Count(); ++i) {
        auto* stand = static_cast<Tgis_Porost*>(stands.Get(i));
        const QString key
            = QStringList {stand->GetOddeleni()->GetName(), stand->GetDilec()->GetName(), stand->GetName()}
                  .join(QLatin1Char('|'));
        double fixed = 0;
        for (int j = 0; j < stand->Items()->Count(); ++j) fixed += stand->ItemAt(j)->GetVymera();
        EXPECT_NEAR(fixed, plan[key], 1e-6) << key.toStdString();
    }
    stands.FreeAll();
}

}  // namespace
