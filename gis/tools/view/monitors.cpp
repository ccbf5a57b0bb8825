/*
 * Follows the pointer and the drawings of a map and turns them into the texts of two small frames.
 * Mouse events go through Process, which asks the device's projection for the model point and
 * formats it by the frame's two mode flags. After a drawing the scale boxes are filled from the
 * projection; a confirmed box goes the other way, into the projection first and then as messages
 * to the map. Both directions do nothing without a projection, and the frames' callbacks tell a
 * showing window to refresh.
 */
#include "gis/tools/view/monitors.h"

#include "core/model/registry.h"
#include "gis/geometry/page.h"
#include "gis/render/devices/device.h"
#include "gis/tools/graphicform.h"

#include <cmath>

namespace {
const char* const kUnit = "t_MapMonitors";

TPageProjection* ProjectionOf(TDeviceTool* tool)
{
    // Null without a device, so callers test only the projection.
    TDevice* device = tool->Device();
    return device ? device->Projection() : nullptr;
}
}  // namespace

// ---------------------------------------------------------------- TCoordMonitor_Frame

void TCoordMonitor_Frame::SetWGS84(bool v)
{
    // Only the captions change here. The two values keep their old text until the next mouse event
    // runs Process.
    m_wgs84 = v;
    SetLabels();
}

void TCoordMonitor_Frame::SetMod2(bool v)
{
    m_mod2 = v;
    SetLabels();
}

void TCoordMonitor_Frame::SetLabels()
{
    // WGS84 is tested first: with it on, Mod2 leaves the captions alone and selects only minutes
    // or seconds for the values.
    if (m_wgs84) {
        Label1 = QStringLiteral("N:");
        Label2 = QStringLiteral("E:");
    } else if (m_mod2) {
        Label1 = QStringLiteral("Y:");
        Label2 = QStringLiteral("X:");
    } else {
        Label1 = QStringLiteral("X:");
        Label2 = QStringLiteral("Y:");
    }
    Changed();
}

// ---------------------------------------------------------------- TCoordMonitorFrame

KAVRA_IMPLEMENT(TCoordMonitorFrame, kUnit)

void TCoordMonitorFrame::DescribeClass(TClassBuilder<TCoordMonitorFrame>& b)
{
    // A script's write to these four fields changes neither the frame's texts nor the view, and
    // the next mouse event overwrites it.
    b.prop(
        "iX", [](TCoordMonitorFrame* t) { return t->iX; },
        [](TCoordMonitorFrame* t, qint32 v) { t->iX = v; });
    b.prop(
        "iY", [](TCoordMonitorFrame* t) { return t->iY; },
        [](TCoordMonitorFrame* t, qint32 v) { t->iY = v; });
    b.prop(
        "rX", [](TCoordMonitorFrame* t) { return t->rX; },
        [](TCoordMonitorFrame* t, double v) { t->rX = v; });
    b.prop(
        "rY", [](TCoordMonitorFrame* t) { return t->rY; },
        [](TCoordMonitorFrame* t, double v) { t->rY = v; });
    // Written through the frame's setters, so that the captions follow the mode and OnChanged is
    // called.
    b.prop(
         "WGS84", [](TCoordMonitorFrame* t) { return t->m_frame.WGS84(); },
         [](TCoordMonitorFrame* t, bool v) { t->m_frame.SetWGS84(v); })
        .never();
    b.prop(
         "Mod2", [](TCoordMonitorFrame* t) { return t->m_frame.Mod2(); },
         [](TCoordMonitorFrame* t, bool v) { t->m_frame.SetMod2(v); })
        .never();
    // What the frame shows, for scripts.
    b.readOnly("LabelX", [](TCoordMonitorFrame* t) { return t->m_frame.Label1; }).never();
    b.readOnly("TextX", [](TCoordMonitorFrame* t) { return t->m_frame.l_X; }).never();
    b.readOnly("LabelY", [](TCoordMonitorFrame* t) { return t->m_frame.Label2; }).never();
    b.readOnly("TextY", [](TCoordMonitorFrame* t) { return t->m_frame.l_Y; }).never();
}

void TCoordMonitorFrame::On_tm_MouseMove(TKavraMessage*& message, bool&)
{
    // Messages of another type are ignored. The handled flag stays untouched, so the event goes on
    // to the map's tools.
    if (auto* mouse = dynamic_cast<TKavraMouseEvent*>(message)) Process(mouse->FX, mouse->FY);
}

void TCoordMonitorFrame::On_tm_DragOver(TKavraMessage*& message, bool&)
{
    if (auto* mouse = dynamic_cast<TKavraMouseEvent*>(message)) Process(mouse->FX, mouse->FY);
}

void TCoordMonitorFrame::Process(qint32 x, qint32 y)
{
    TPageProjection* projection = ProjectionOf(this);
    // Without a projection the last pixel, point and texts all stay as they were.
    if (!projection) return;
    iX = x;
    iY = y;
    rX = projection->GetModelX(x);
    rY = projection->GetModelY(y);
    if (m_frame.WGS84()) {
        // The grid's pair is the map's point with both signs inverted.
        double latitude = 0, longitude = 0;
        // The map's (-738542.948, -1053416.643) goes in as (738542.948, 1053416.643) and gives
        // latitude 50 and longitude 14.5. The fields rX and rY keep the map's signs in this mode.
        SjtskToWgs84({-rX, -rY}, latitude, longitude);
        if (m_frame.Mod2()) {
            m_frame.l_X = AngleSecondText(latitude);
            m_frame.l_Y = AngleSecondText(longitude);
        } else {
            m_frame.l_X = AngleMinuteText(latitude);
            m_frame.l_Y = AngleMinuteText(longitude);
        }
    } else {
        if (m_frame.Mod2()) {
            // The fields themselves are inverted, not just the texts: in this mode a script reads
            // rX as 738542.948 where the map has -738542.948. They are computed afresh on each
            // event, so the sign does not flip back and forth.
            rX = -rX;
            rY = -rY;
        }
        m_frame.l_X = FormatUpToDecimals(rX, 2);
        m_frame.l_Y = FormatUpToDecimals(rY, 2);
    }
    m_frame.Changed();
}

// ---------------------------------------------------------------- TScaleMonitorFrame

QStringList TScaleMonitor_Frame::Items()
{
    return {QStringLiteral("100"), QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("2500"),
        QStringLiteral("5000"), QStringLiteral("10000"), QStringLiteral("25000"), QStringLiteral("50000"),
        QStringLiteral("100000"), QStringLiteral("1000000")};
}

KAVRA_IMPLEMENT(TScaleMonitorFrame, kUnit)

void TScaleMonitorFrame::DescribeClass(TClassBuilder<TScaleMonitorFrame>& b)
{
    // The two boxes' texts and their buttons, for scripts.
    b.prop(
         "ScaleText", [](TScaleMonitorFrame* t) { return t->m_frame.ed_Scale; },
         [](TScaleMonitorFrame* t, const QString& v) { t->m_frame.ed_Scale = v; })
        .never();
    b.prop(
         "VirtualScaleText", [](TScaleMonitorFrame* t) { return t->m_frame.ed_VirtualScale; },
         [](TScaleMonitorFrame* t, const QString& v) { t->m_frame.ed_VirtualScale = v; })
        .never();
    // The written value is ignored: writing False confirms the box just as True does.
    b.writeOnly("ConfirmScale", [](TScaleMonitorFrame* t, bool) { t->BitBtn1Click(); }).never();
    b.writeOnly("ConfirmVirtualScale", [](TScaleMonitorFrame* t, bool) { t->BitBtn2Click(); }).never();
}

void TScaleMonitorFrame::On_tm_Review(TKavraMessage*&, bool&)
{
    TPageProjection* projection = ProjectionOf(this);
    if (!projection) return;
    const double scale = projection->Scale();
    // Two decimals matter only for small scales: 99.5 stays "99.5", while 1234.56 becomes "1235".
    // Each drawing overwrites the box, including a text typed but not yet confirmed.
    m_frame.ed_Scale = scale < 100 ? FormatUpToDecimals(scale, 2) : FormatUpToDecimals(scale, 0);
    m_frame.ed_VirtualScale = FormatUpToDecimals(projection->VirtualScale(), 0);
    if (m_frame.OnChanged) m_frame.OnChanged();
}

void TScaleMonitorFrame::BitBtn1Click() { Confirm(QStringLiteral("Scale"), m_frame.ed_Scale); }

void TScaleMonitorFrame::BitBtn2Click() { Confirm(QStringLiteral("VirtualScale"), m_frame.ed_VirtualScale); }

void TScaleMonitorFrame::Confirm(const QString& property, const QString& text)
{
    TPageProjection* projection = ProjectionOf(this);
    if (!projection) return;
    // The scale must be set before the messages are posted, so that the map draws and reports with
    // the new value.
    projection->SetPropertyStringByName(property, text);
    // The monitor's group does not pass messages on: the map it watches
    // gets them itself.
    if (TElement* view = FindClassInOwners(&TGraphicForm::StaticClass())) {
        // The redraw is posted before the report of the new projection. Returning afterwards keeps
        // the owners from getting the same pair again.
        PostMsg(tm_BreakAndReView, view, nullptr, false);
        PostMsg(tm_ProjectionChanged, view, projection, false);
        return;
    }
    // No graphic form among the owners: the same two messages go up the owner chain instead.
    PostMsgToOwners(tm_BreakAndReView, nullptr, false);
    PostMsgToOwners(tm_ProjectionChanged, projection, false);
}
