/*
 * Measures lengths and areas by letting the user draw a line that is never stored in a map. Both
 * tools share the base class, which starts with an empty line, computes the figures from it and
 * throws it away when the measurement ends. The subclasses differ in their first cursor, in how
 * they draw and in the text they send to their owners from SendInfo.
 */
#include "gis/tools/edit/measuretools.h"

#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "gis/geometry/geometry.h"
#include "gis/maptools/linktool.h"
#include "gis/render/devices/device.h"

#include <cmath>

namespace {
const char* const kUnitMeasure = "t_MeasureTools";

void RegisterMeasureCursors(TInterfaceTool* tool, const char* first)
{
    // The varying cursor comes first and so takes index 0; the others keep the same places for
    // both tools.
    tool->NewCursorname(QString::fromLatin1(first));
    for (const char* name : {"MOVE_POINT", "INSERT_POINT", "SNAP_LPOINT", "SNAP_LBODY", "NOSELECT"})
        tool->NewCursorname(QString::fromLatin1(name));
}
}  // namespace

// ---------------------------------------------------------------- TMeasureTool

KAVRA_IMPLEMENT(TMeasureTool, kUnitMeasure)

void TMeasureTool::DescribeClass(TClassBuilder<TMeasureTool>& b)
{
    using E = TMeasureTool;
    b.readOnly("Length", &E::Length).never();
    b.readOnly("LastLength", &E::LastLength).never();
    b.readOnly("Area", &E::Area).never();
    b.prop(
        "UserScript", [](E* e) { return e->UserScript; }, [](E* e, const QString& v) { e->UserScript = v; });
}

TMeasureTool::TMeasureTool()
{
    // CreateNewObject would also call SendInfo, and a virtual call made in a constructor does not
    // reach the subclass's version.
    NewEmptyLine();
    CanCreateNewObject = true;
}

double TMeasureTool::Length() const
{
    TPolyElement* p = PolyElement();
    return p ? p->Length() : 0;
}

double TMeasureTool::LastLength() const
{
    TPolyElement* p = PolyElement();
    return p ? p->LastLength() : 0;
}

double TMeasureTool::Area() const
{
    TPolyElement* p = PolyElement();
    // Fewer than three vertices enclose nothing. The absolute value makes the drawing direction
    // irrelevant, and results under 1e-7 count as 0.
    const double a = p && p->CoordsCount() >= 3 ? std::abs(p->Area()) : 0;
    return a < 1e-7 ? 0 : a;
}

void TMeasureTool::CreateNewObject()
{
    NewEmptyLine();
    SendInfo();
}

void TMeasureTool::EndMeasurement(bool runScript)
{
    // The script runs to its end before the line is replaced, so it can still read Length,
    // LastLength and Area of the finished measurement.
    if (runScript && !UserScript.isEmpty()) {
        PostTextMsg(tm_RunScript, UserScript);
        ProcessPendingMessages();
    }
    CreateNewObject();
    Modified = false;
    if (CanBeFlash && FlashTool()) {
        ProcessPendingMessages();
        PostMsgToOwners(tm_ToolSelected, FlashTool(), false);
    }
}

void TMeasureTool::ExecuteDialog() { EndMeasurement(true); }

bool TMeasureTool::ConfirmAndStore()
{
    // Ends without the user script, and the false result goes with the fact that nothing was
    // stored.
    EndMeasurement(false);
    return false;
}

void TMeasureTool::On_DeActivate()
{
    NewEmptyLine();
    TPolyElementEditor::On_DeActivate();
}

// ---------------------------------------------------------------- length

KAVRA_IMPLEMENT(TMeasureLengthTool, kUnitMeasure)

void TMeasureLengthTool::RegisterCursors() { RegisterMeasureCursors(this, "LINESELECT"); }

void TMeasureLengthTool::SendInfo()
{
    // Owners get length, last length and area in this order, parted by colons: "30:10:0" is a
    // length of 30, a last length of 10 and no area.
    PostTextMsgToOwners(tm_LengthChanged,
        FormatGeneralFloat(Length()) + QLatin1Char(':') + FormatGeneralFloat(LastLength()) + QLatin1Char(':')
            + FormatGeneralFloat(Area()));
}

void TMeasureLengthTool::XORDraw() { DrawOutlineAndHandles(false, false); }

// ---------------------------------------------------------------- area

KAVRA_IMPLEMENT(TMeasureAreaTool, kUnitMeasure)

void TMeasureAreaTool::DescribeClass(TClassBuilder<TMeasureAreaTool>& b)
{
    b.prop("UsePattern", &TMeasureAreaTool::UsePattern, &TMeasureAreaTool::SetUsePattern);
}

void TMeasureAreaTool::RegisterCursors() { RegisterMeasureCursors(this, "SELECTAREA"); }

void TMeasureAreaTool::SendInfo()
{
    // Here the area comes first and the total length is left out.
    PostTextMsgToOwners(
        tm_AreaChanged, FormatGeneralFloat(Area()) + QLatin1Char(':') + FormatGeneralFloat(LastLength()));
}

void TMeasureAreaTool::XORDraw()
{
    TPolyElement* p = PolyElement();
    if (!p || p->CoordsCount() == 0) return;
    DrawOutlineAndHandles(true, true, m_usePattern);
}

void TMeasureAreaTool::SetUsePattern(bool v)
{
    if (v == m_usePattern) return;
    const bool shown = Active();
    // The first call takes the old drawing off with the old flag, the second draws with the new
    // one. Changing the flag before the first call would leave traces of the old pattern on the
    // screen.
    if (shown) XORDraw();
    m_usePattern = v;
    if (shown) XORDraw();
}
