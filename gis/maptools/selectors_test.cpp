// The position monitor and the stand-group and parcel selectors find what
// lies under the pointer through the quadtree of the units' rectangles: the
// monitor reports the place of every move, a selector click picks the unit
// and reports it to the link tool, and a load of data makes them look again.
#include "gis/geometry/area.h"
#include "gis/geometry/page.h"
#include "gis/maptools/maptools_test.h"
#include "gis/maptools/positionmonitor.h"
#include "gis/maptools/selectors.h"
#include "gis/units/forestmodel.h"
#include "gis/units/parcels.h"

namespace {

TAreaElement* Square(double side, double x, double y)
{
    auto* a = new TAreaElement();
    a->SetCoords({{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}, {x, y}});
    a->RecalculateRect();
    return a;
}

// A map of 400 by 300 metres drawn 1:1 onto the 400 by 300 pixels of the
// frame: two forest units' stand groups and one parcel with two parts.
class MapUnitsTest : public LinkToolTest {
protected:
    void SetUp() override
    {
        LinkToolTest::SetUp();
        auto* data = new TOwnerEntity();
        data->SetName("Data");
        world->ObjectModel()->AddElement(data);
        forest = new Tgis_ForestModel();
        data->AddElement(forest);
        g1 = forest->CreateSkupina(12, 1, 3, "a", "b", "1");
        g1->SetGeometry(Square(50, 1000, 2000));
        g2 = forest->CreateSkupina(12, 1, 3, "a", "b", "2a");
        g2->SetGeometry(Square(50, 1050, 2000));
        g3 = forest->CreateSkupina(7, 1, 41, "C", "d", "5");
        g3->SetGeometry(Square(100, 1200, 2100));
        forest->UpdateAll();
        parcels = new Tgis_ParcelModel();
        data->AddElement(parcels);
        auto* area = new Tgis_Katastr();
        area->Cislo = 654321;
        parcels->AddElement(area);
        Tgis_Parcela* parcel = area->CreateParcelaCislo(123, 4, -1, nullptr);
        part1 = parcel->CreateParCast();
        part1->SetGeometry(Square(30, 1000, 2200));
        part2 = parcel->CreateParCast();
        part2->SetGeometry(Square(30, 1300, 2200));
    }
    // The pixel of a model point.
    QPoint Pixel(double x, double y) { return QPoint(P()->GetPageX(x), P()->GetPageY(y)); }
    void Move(double x, double y)
    {
        const QPoint p = Pixel(x, y);
        link->PostMouse(tm_MouseMove, link, mbLeft, 0, p.x(), p.y(), true);
        DrainEngineMessages();
    }
    void Click(double x, double y, TMouseButton button = mbLeft)
    {
        const QPoint p = Pixel(x, y);
        link->PostMouse(tm_MouseUp, link, button, 0, p.x(), p.y(), true);
        DrainEngineMessages();
    }
    // A selector as the active map tool of the link tool.
    template <class S> S* Select()
    {
        auto* s = new S();
        s->SetName("selector");
        link->LinkTools()->AddTool(s);
        link->SetActiveToolName("selector");
        return s;
    }

    Tgis_ForestModel* forest = nullptr;
    Tgis_ParcelModel* parcels = nullptr;
    Tgis_PorostniSkupina *g1 = nullptr, *g2 = nullptr, *g3 = nullptr;
    Tgis_ParcelaCast *part1 = nullptr, *part2 = nullptr;
};

TEST_F(MapUnitsTest, TheMonitorReportsThePlaceUnderThePointer)
{
    auto* monitor = new TLHCPositionMonitor();
    monitor->SetDevice(link->Device());
    link->Monitors()->AddTool(monitor);
    monitor->MonitorCoords = monitor->MonitorLHC = monitor->MonitorParcely = true;
    QStringList lhc, parcel;
    int coords = 0;
    double cx = 0, cy = 0;
    monitor->OnCoordsChange = [&](double x, double y) {
        ++coords;
        cx = x;
        cy = y;
    };
    monitor->OnLHCChange = [&](qint32 l, qint32 o, const QString& d, const QString& p, const QString& s) {
        lhc << QString("%1 %2 %3 %4 %5").arg(l).arg(o).arg(d, p, s);
    };
    monitor->OnParcelyChange
        = [&](qint32 k, qint32 c, qint32 p) { parcel << QString("%1 %2/%3").arg(k).arg(c).arg(p); };

    // Nothing while the monitor is off.
    Move(1010, 2010);
    EXPECT_TRUE(lhc.isEmpty());
    monitor->SetActive(true);

    const struct {
        double x, y;
        const char* lhc;     // reported on every move
        const char* parcel;  // reported when the part changes; empty: nothing
    } cases[] = {
        {1010.5, 2010.5, "12 3 a b 1", ""},
        {1060.5, 2040.5, "12 3 a b 2a", ""},
        {1250.5, 2150.5, "7 41 C d 5", ""},
        {1010.5, 2210.5, "0 0   ", "654321 123/4"},
        {1011.5, 2211.5, "0 0   ", ""},
        {1310.5, 2210.5, "0 0   ", "654321 123/4"},
        {1390.5, 2290.5, "0 0   ", "0 0/0"},
        {1391.5, 2291.5, "0 0   ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.x).arg(c.y).toStdString());
        lhc.clear();
        parcel.clear();
        Move(c.x, c.y);
        EXPECT_EQ(lhc, QStringList {c.lhc});
        EXPECT_EQ(parcel, *c.parcel ? QStringList {c.parcel} : QStringList());
        EXPECT_NEAR(cx, c.x, 1);
        EXPECT_NEAR(cy, c.y, 1);
    }
    EXPECT_EQ(coords, int(std::size(cases)));
    // A move that changes either coordinate reports both; one that stays
    // on the same pixel reports nothing.
    const struct {
        int dx, dy;
        bool reported;
    } steps[] = {
        {1, 0, true}, {1, 0, true}, {0, 1, true}, {0, -1, true}, {0, 0, false}, {-3, 2, true}, {0, 0, false}};
    QPoint p = Pixel(1391.5, 2291.5);
    for (const auto& s : steps) {
        SCOPED_TRACE(QString("%1 %2").arg(s.dx).arg(s.dy).toStdString());
        const int before = coords;
        p += QPoint(s.dx, s.dy);
        link->PostMouse(tm_MouseMove, link, mbLeft, 0, p.x(), p.y(), true);
        DrainEngineMessages();
        EXPECT_EQ(coords, before + (s.reported ? 1 : 0));
        EXPECT_DOUBLE_EQ(cx, P()->GetModelX(p.x()));
        EXPECT_DOUBLE_EQ(cy, P()->GetModelY(p.y()));
    }

    // After a reactivation the same part is reported again.
    Move(1010.5, 2210.5);
    parcel.clear();
    monitor->Reactivate();
    Move(1011.5, 2211.5);
    EXPECT_EQ(parcel, QStringList {"654321 123/4"});
    // A script switching the monitor off and on reactivates it too.
    parcel.clear();
    monitor->SetPropertyStringByName("Active", "False");
    Move(1012.5, 2212.5);
    EXPECT_TRUE(parcel.isEmpty());
    EXPECT_EQ(monitor->GetPropertyStringByName("Active"), "False");
    monitor->SetPropertyStringByName("Active", "True");
    Move(1013.5, 2213.5);
    EXPECT_EQ(parcel, QStringList {"654321 123/4"});
}

TEST_F(MapUnitsTest, TheMonitorSeesDataLoadedAfterItsFirstLook)
{
    auto* monitor = new TLHCPositionMonitor();
    monitor->SetDevice(link->Device());
    link->Monitors()->AddTool(monitor);
    monitor->MonitorLHC = true;
    monitor->SetActive(true);
    QString last;
    monitor->OnLHCChange
        = [&](qint32, qint32, const QString&, const QString&, const QString& s) { last = s; };
    Move(1330.5, 2030.5);
    EXPECT_EQ(last, "");
    // A stand group loaded into the same model, then the reactivation the
    // component calls after every load.
    Tgis_PorostniSkupina* g = forest->CreateSkupina(7, 1, 42, "A", "a", "9");
    g->SetGeometry(Square(20, 1320, 2020));
    monitor->Reactivate();
    Move(1330.5, 2030.5);
    EXPECT_EQ(last, "9");
    // A stand group taken out of the model is not reported, though a
    // selection still holds it, nor once it is freed.
    Tgis_Porost* stand = g->GetPorost();
    auto* selection = new TOwnerEntity();
    world->WorkPlace()->AddElement(selection);
    selection->AddElement(g);
    stand->Items()->RemoveElement(g);
    Move(1331.5, 2031.5);
    EXPECT_EQ(last, "");
    selection->FreeElement(g);
    Move(1332.5, 2032.5);
    EXPECT_EQ(last, "");
}

TEST_F(MapUnitsTest, AStandGroupSelectorPicksTheGroupUnderTheClick)
{
    std::vector<TElement*> selected;
    link->OnSelect = [&](TElement* e) { selected.push_back(e); };
    auto* selector = Select<Tgis_PorostniSkupinaSelector>();
    ASSERT_EQ(link->GetActiveTool(), selector);
    const struct {
        double x, y;
        Tgis_PorostniSkupina* group;
    } cases[] = {
        {1020.5, 2020.5, g1}, {1070.5, 2045.5, g2}, {1290.5, 2190.5, g3},
        {1150.5, 2150.5, nullptr},  // between the units
        {1500.5, 2500.5, nullptr},  // off the map
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.x).arg(c.y).toStdString());
        selected.clear();
        const int refreshes = frame->refreshes;
        Click(c.x, c.y);
        EXPECT_NEAR(selector->SelX, c.x, 1);
        EXPECT_NEAR(selector->SelY, c.y, 1);
        EXPECT_EQ(selector->Output(), c.group);
        EXPECT_EQ(selected, c.group ? std::vector<TElement*> {c.group} : std::vector<TElement*> {});
        // The found group is outlined on the map and the frame shows it.
        EXPECT_EQ(frame->refreshes > refreshes, c.group != nullptr);
    }
    // Another button asks for the dialog and selects nothing.
    int dialogs = 0;
    selector->OnDialog = [&dialogs] { ++dialogs; };
    selected.clear();
    Click(1020.5, 2020.5, mbRight);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(selected.empty());
    // A client selector reports itself with the point.
    selector->Client = true;
    Click(1150.5, 2150.5);
    EXPECT_EQ(selected, std::vector<TElement*> {selector});
    EXPECT_NEAR(selector->SelX, 1150.5, 1);
}

TEST_F(MapUnitsTest, AParcelSelectorPicksThePartUnderTheClick)
{
    std::vector<TElement*> selected;
    link->OnSelect = [&](TElement* e) { selected.push_back(e); };
    auto* selector = Select<Tgis_ParcelaCastSelector>();
    Click(1320.5, 2220.5);
    EXPECT_EQ(selected, std::vector<TElement*> {part2});
    selected.clear();
    Click(1020.5, 2020.5);  // a stand group, no parcel
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(selector->Output(), nullptr);
}

TEST_F(MapUnitsTest, TheIndexIsBuiltOncePerModelAndDataChange)
{
    const int owners = g1->GetOwnersCount();
    TStandGroupIndex index;
    EXPECT_EQ(index.FindAt(forest, 1020, 2020), g1);
    EXPECT_EQ(index.FindAt(forest, 1280, 2180), g3);
    EXPECT_EQ(index.FindAt(nullptr, 1280, 2180), nullptr);
    EXPECT_EQ(index.Builds(), 1);
    NoteMapDataChanged();
    EXPECT_EQ(index.FindAt(forest, 1020, 2020), g1);
    EXPECT_EQ(index.Builds(), 2);
    auto* other = new Tgis_ForestModel();
    world->WorkPlace()->AddElement(other);
    EXPECT_EQ(index.FindAt(other, 1020, 2020), nullptr);
    EXPECT_EQ(index.Builds(), 3);
    // The units gain no owner from the index.
    EXPECT_EQ(g1->GetOwnersCount(), owners);
}

}  // namespace
