// The coordinate and scale monitors as a script puts them into the monitors
// of a map's link tool: they follow the pointer and the drawings whatever
// map tool is active, and a scale typed into the scale monitor moves the
// map.
#include "core/text/textutils.h"
#include "gis/geometry/page.h"
#include "gis/maptools/maptools_test.h"
#include "gis/tools/view/monitors.h"
#include "gis/tools/view/registration.h"

namespace {

class MonitorsTest : public LinkToolTest {
protected:
    void SetUp() override
    {
        LinkToolTest::SetUp();
        RegisterViewToolClasses();
        link->OnProjectionChanged = [this](double, double, double, double) { ++views; };
    }
    // The view moved so that the pixel shows the model point exactly.
    void PlaceAt(QPoint pixel, double x, double y)
    {
        const TDoubleCoord at = P()->GetModelPoint(pixel.x(), pixel.y());
        TDoubleCoord c = P()->CenterPoint();
        P()->SetCenterPoint({c.X + x - at.X, c.Y + y - at.Y});
    }
    void Move(QPoint p, int message = tm_MouseMove)
    {
        link->PostMouse(message, link, mbLeft, 0, p.x(), p.y(), true);
        DrainEngineMessages();
    }
    template <class M> M* Monitor()
    {
        auto* m = new M();
        m->SetDevice(link->Device());
        link->Monitors()->AddTool(m);
        return m;
    }
    QString Dec(const char* text)
    {
        return QString::fromUtf8(text).replace(QStringLiteral("."), QString(DecimalSeparator()));
    }
    int views = 0;
};

TEST_F(MonitorsTest, TheCoordinateMonitorShowsThePointerInEachMode)
{
    auto* monitor = Monitor<TCoordMonitorFrame>();
    // The active map tool sees the same moves.
    auto* seeing = new SeeingTool();
    seeing->SetName("seeing");
    link->LinkTools()->AddTool(seeing);
    link->SetActiveToolName("seeing");
    TCoordMonitor_Frame& f = monitor->CoordFrame();
    EXPECT_EQ(f.Label1, "X:");
    EXPECT_EQ(f.l_X, "0");
    int shown = 0;
    f.OnChanged = [&] { ++shown; };
    // The map's point of latitude 50 and longitude 14.5: the grid's (Y, X)
    // with both signs inverted.
    const QPoint pixel(123, 77);
    PlaceAt(pixel, -738542.948, -1053416.643);

    const struct {
        bool wgs84, mod2;
        const char* label1;
        const char* x;
        const char* label2;
        const char* y;
    } modes[] = {
        {false, false, "X:", "-738542.95", "Y:", "-1053416.64"},
        {false, true, "Y:", "738542.95", "X:", "1053416.64"},
        {true, false, "N:", "50° 0.000'", "E:", "14° 30.000'"},
        {true, true, "N:", "50° 0' 0.0''", "E:", "14° 30' 0.0''"},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(QString("%1 %2").arg(m.wgs84).arg(m.mod2).toStdString());
        f.SetWGS84(m.wgs84);
        f.SetMod2(m.mod2);
        const int before = shown;
        const int seen = seeing->CountOf(tm_MouseMove);
        Move(pixel);
        EXPECT_EQ(f.Label1, m.label1);
        EXPECT_EQ(f.Label2, m.label2);
        EXPECT_EQ(f.l_X, Dec(m.x));
        EXPECT_EQ(f.l_Y, Dec(m.y));
        EXPECT_EQ(monitor->iX, pixel.x());
        EXPECT_EQ(monitor->iY, pixel.y());
        EXPECT_GT(shown, before);
        EXPECT_EQ(seeing->CountOf(tm_MouseMove), seen + 1);
    }
    // A drag over the map is followed too, and the clicks on the captions
    // and values switch the modes as the frame shows them.
    f.SetWGS84(false);
    f.SetMod2(false);
    Move(pixel + QPoint(10, 0), tm_DragOver);
    EXPECT_EQ(monitor->iX, pixel.x() + 10);
    EXPECT_NEAR(monitor->rX, -738542.948 + P()->GetModelLength(10), 1e-6);
    f.Label1Click();
    EXPECT_TRUE(f.WGS84());
    EXPECT_EQ(f.Label1, "N:");
    f.l_XClick();
    EXPECT_TRUE(f.Mod2());
    f.Label1Click();
    EXPECT_EQ(f.Label1, "Y:");
    EXPECT_EQ(monitor->GetPropertyStringByName("LabelY"), "X:");
}

TEST_F(MonitorsTest, TheScaleMonitorShowsEveryDrawingsScaleAndTakesATypedOne)
{
    auto* monitor = Monitor<TScaleMonitorFrame>();
    TScaleMonitor_Frame& f = monitor->ScaleFrame();
    EXPECT_EQ(TScaleMonitor_Frame::Items().size(), 10);
    const struct {
        double scale, virtualScale;
        const char* shown;
        const char* shownVirtual;
    } cases[] = {
        {99.5, 1000, "99.5", "1000"},
        {2.25, 750, "2.25", "750"},
        {100, 2500.4, "100", "2500"},
        {1234.56, 5000, "1235", "5000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        link->SetScale(c.scale);
        P()->SetVirtualScale(c.virtualScale);
        const int refreshes = frame->refreshes;
        link->DoIt();
        DrainEngineMessages();
        EXPECT_EQ(f.ed_Scale, Dec(c.shown));
        EXPECT_EQ(f.ed_VirtualScale, Dec(c.shownVirtual));
        // The monitor leaves the drawing to the map.
        EXPECT_GT(frame->refreshes, refreshes);
    }
    // A typed scale and virtual scale move the map, which draws again and
    // reports its new view.
    views = 0;
    f.ed_Scale = "5000";
    monitor->BitBtn1Click();
    DrainEngineMessages();
    EXPECT_DOUBLE_EQ(P()->Scale(), 5000);
    EXPECT_EQ(views, 1);
    EXPECT_EQ(f.ed_Scale, "5000");
    f.ed_VirtualScale = "10000";
    monitor->SetPropertyStringByName("ConfirmVirtualScale", "True");
    DrainEngineMessages();
    EXPECT_DOUBLE_EQ(P()->VirtualScale(), 10000);
    EXPECT_EQ(views, 2);
    // Without a device nothing happens.
    auto* loose = new TScaleMonitorFrame();
    world->WorkPlace()->AddElement(loose);
    loose->ScaleFrame().ed_Scale = "7";
    loose->BitBtn1Click();
    DrainEngineMessages();
    EXPECT_DOUBLE_EQ(P()->Scale(), 5000);
    EXPECT_EQ(views, 2);
}

}  // namespace
