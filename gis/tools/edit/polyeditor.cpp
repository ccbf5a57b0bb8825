/*
 * Edits the vertices of one polyline or polygon by mouse, keyboard or external device, with the
 * shape drawn in XOR mode over the map. A pointer move puts the model position in ActX and ActY,
 * and FindMovedCrd notes which vertex or segment lies there. A press then selects that vertex or
 * adds a new one, and a drag moves a vertex or first inserts one into the segment. FMovedCrdIndex
 * is what the pointer is over, while FActualCrdIndex is the vertex that edits act on. The edit
 * ends by storing, restoring or deleting the object, after which DropEdit lets go of the shape,
 * its backup and the copied properties.
 */
#include "gis/tools/edit/polyeditor.h"

#include "core/model/entity.h"
#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "core/values/dynprops.h"
#include "gis/controls/kavradialog.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/page.h"
#include "gis/geometry/planegeo.h"
#include "gis/index/qtree.h"
#include "gis/maptools/linktool.h"
#include "gis/projectdialogs/projectdialogs.h"
#include "gis/render/devices/device.h"
#include "gis/render/interpret.h"
#include "gis/tools/edit/snapping.h"
#include "gis/topology/cleaning.h"
#include "platform/ui/userinteraction.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
const char* const kUnit = "t_PolyElementEditor";

// Virtual key codes of the keys the editor answers.
enum : quint16 {
    vkBack = 8,
    vkTab = 9,
    vkReturn = 13,
    vkShift = 16,
    vkEscape = 27,
    vkSpace = 32,
    vkDelete = 46,
    vkR = 82,
    vkF3 = 114,
};

// The dialog's answers.
enum : int {
    drOK = 1,
    drDeleteObject = 3,
    drDeletePoint = 4,
    drClose = 5,
    drContinue = 6,
    drCopy = 7,
    drNextLine = 8,
    drSwap = 9,
};

// Gives null for a message that is not a mouse event, so the handlers test the result before they
// read coordinates or buttons.
TKavraMouseEvent* MouseOf(TKavraMessage* m) { return dynamic_cast<TKavraMouseEvent*>(m); }

// Inverts the direction flag of the line in every polyline-area that holds
// it.
void InvertOrigins(TPolyElement* line)
{
    auto* poly = dynamic_cast<TPolyLineElement*>(line);
    if (!poly) return;
    for (int i = 0; i < line->GetOwnersCount(); ++i) {
        auto* area = dynamic_cast<TPolyLineAreaElement*>(line->GetOwnerEntity(i));
        if (!area) continue;
        // The parts are not counted beforehand: the walk ends at the first index that has no part.
        // A line that occurs twice in one area is flipped at both places.
        for (int k = 0;; ++k) {
            TPolyLineElement* part = TPolyLineChain::Part(area, k);
            if (!part) break;
            if (part == poly) area->SetOrigin(k, !area->GetOrigin(k));
        }
    }
}
}  // namespace

KAVRA_IMPLEMENT(TPolyElementEditor, kUnit)

void TPolyElementEditor::DescribeClass(TClassBuilder<TPolyElementEditor>& b)
{
    using E = TPolyElementEditor;
    b.prop("SnapTool", &E::SnapTool, &E::SetSnapTool).never();
    b.prop("AllowDeleteTool", &E::AllowDeleteTool, &E::SetAllowDeleteTool).never();
    b.prop("AllowChangeGeometryTool", &E::AllowChangeGeometryTool, &E::SetAllowChangeGeometryTool).never();
    b.prop(
        "AllowSwapDirection", [](E* e) { return e->AllowSwapDirection; },
        [](E* e, bool v) { e->AllowSwapDirection = v; });
    // Writing True reverses the line at once and writing False does nothing; there is no value to
    // read back.
    b.writeOnly("DoSwapDirection", [](E* e, bool v) {
         if (v) e->SwapDirection();
     }).never();
    b.prop(
         "Swap", [](E* e) { return e->Swap; }, [](E* e, bool v) { e->Swap = v; })
        .never();
    b.prop(
         "ActX", [](E* e) { return e->ActX; }, [](E* e, double v) { e->ActX = v; })
        .never();
    b.prop(
         "ActY", [](E* e) { return e->ActY; }, [](E* e, double v) { e->ActY = v; })
        .never();
    b.prop(
         "edX", [](E* e) { return e->edX; }, [](E* e, qint32 v) { e->edX = v; })
        .never();
    b.prop(
         "edY", [](E* e) { return e->edY; }, [](E* e, qint32 v) { e->edY = v; })
        .never();
    b.readOnly("Snapping", &E::Snapping).never();
    b.prop(
         "FreeToDelete", [](E* e) { return e->FreeToDelete; }, [](E* e, bool v) { e->FreeToDelete = v; })
        .never();
    b.prop(
         "FreeToChangeGeometry", [](E* e) { return e->FreeToChangeGeometry; },
         [](E* e, bool v) { e->FreeToChangeGeometry = v; })
        .never();
    b.readOnly("NearLines", &E::NearLines).never();
}

TPolyElementEditor::TPolyElementEditor()
{
    CreateNewObject();
    Color = 12632256;
    EditorStatus = gesEdit;
}

TPolyElementEditor::~TPolyElementEditor()
{
    // Null unless NearLines was called at least once, since the list is made on first use.
    if (m_nearLines) {
        m_nearLines->Clear();
        delete m_nearLines;
    }
}

// ---------------------------------------------------------------- parts

TPointLineSnapTool* TPolyElementEditor::SnapTool() const
{
    // The tool is kept as a handle and looked up on each call. If the lookup gives nothing or an
    // element of another class, the result is null, so callers test it.
    return dynamic_cast<TPointLineSnapTool*>(ElementFromHandle(m_snapTool));
}

void TPolyElementEditor::SetSnapTool(TPointLineSnapTool* tool) { ExchangeSubTool(m_snapTool, tool); }

TBooleanTool* TPolyElementEditor::AllowDeleteTool() const
{
    return dynamic_cast<TBooleanTool*>(ElementFromHandle(m_allowDelete));
}

void TPolyElementEditor::SetAllowDeleteTool(TBooleanTool* tool) { ExchangeSubTool(m_allowDelete, tool); }

TBooleanTool* TPolyElementEditor::AllowChangeGeometryTool() const
{
    return dynamic_cast<TBooleanTool*>(ElementFromHandle(m_allowChange));
}

void TPolyElementEditor::SetAllowChangeGeometryTool(TBooleanTool* tool)
{
    ExchangeSubTool(m_allowChange, tool);
}

TPolyElement* TPolyElementEditor::PolyElement() const { return dynamic_cast<TPolyElement*>(Output()); }

void TPolyElementEditor::SetPolyElement(TPolyElement* e) { SetOutput(e); }

TPolyElement* TPolyElementEditor::PolyElementBackUp() const
{
    return dynamic_cast<TPolyElement*>(ElementFromHandle(m_backup));
}

void TPolyElementEditor::SetPolyElementBackUp(TPolyElement* e)
{
    TElement* old = ElementFromHandle(m_backup);
    m_backup = ElementHandle(e);
    // The new element is held before the old one is released, and the old one is released only if
    // it is a different element.
    Hold(e);
    if (old && old != e) Release(old);
    // An active vertex chosen before the backup changed no longer counts, even when the backup is
    // set to null.
    FActualCrdIndex = -1;
}

TGeometryElement* TPolyElementEditor::GElement() const
{
    return dynamic_cast<TGeometryElement*>(ElementFromHandle(m_gelement));
}

void TPolyElementEditor::SetGElement(TGeometryElement* e)
{
    TElement* old = ElementFromHandle(m_gelement);
    m_gelement = ElementHandle(e);
    Hold(e);
    // Setting an object also makes its geometry the shape under edit, or null if that geometry is
    // not a poly element. Setting null leaves the shape alone, so NewEmptyLine and DropEdit set
    // the two separately.
    if (e) SetPolyElement(dynamic_cast<TPolyElement*>(e->GetGeometry()));
    if (old && old != e) Release(old);
}

TDynamicProperties* TPolyElementEditor::PropertiesCopy() const
{
    return dynamic_cast<TDynamicProperties*>(ElementFromHandle(m_properties));
}

void TPolyElementEditor::SetPropertiesCopy(TDynamicProperties* p)
{
    TElement* old = ElementFromHandle(m_properties);
    m_properties = ElementHandle(p);
    Hold(p);
    if (old && old != p) Release(old);
}

TQuickEntity* TPolyElementEditor::NearLines()
{
    // Created on first call and owned by the editor; the destructor deletes it.
    if (!m_nearLines) m_nearLines = new TQuickEntity();
    return m_nearLines;
}

bool TPolyElementEditor::Snapping() const
{
    TPointLineSnapTool* s = SnapTool();
    // SnapToLine is the main switch, and at least one target must be on as well: with SnapToLine
    // on but both SnapToLinePoint and SnapToLineBody off, nothing snaps.
    return s && s->SnapToLine && (s->SnapToLinePoint || s->SnapToLineBody);
}

// ---------------------------------------------------------------- drawing

void TPolyElementEditor::XORDraw()
{
    TPolyElement* p = PolyElement();
    TDevice* device = Device();
    // Drawing in XOR mode a second time with the same coordinates takes the line off the screen. A
    // caller that changes the shape must therefore draw once before the change and once after it.
    // A shape with fewer than two vertices is not drawn.
    if (!p || !device || p->CoordsCount() < 2) return;
    device->SetXorMode(true);
    device->SetPen(QPen(ColorToQColor(Color), 3, Qt::SolidLine));
    device->SetBrush(QBrush(Qt::NoBrush));
    device->Polyline(p);
    device->SetXorMode(false);
    ShowDrawing();
}

void TPolyElementEditor::DrawOutlineAndHandles(bool polygon, bool bigActive, bool hatched)
{
    TPolyElement* p = PolyElement();
    TDevice* device = Device();
    if (!p || !device) return;
    // The picture is erased by drawing it again, so the vertices, the active index, FHeaderAtTale,
    // FCloseEnds and the three arguments must be the same in both calls.
    device->SetXorMode(true);
    device->SetPen(QPen(ColorToQColor(Color), 1, Qt::SolidLine));
    device->SetBrush(hatched ? QBrush(ColorToQColor(Color), Qt::DiagCrossPattern) : QBrush(Qt::NoBrush));
    const int n = p->CoordsCount();
    if (n >= 2) {
        // Two vertices enclose no area, so a polygon is drawn as a plain line until it has three.
        if (polygon && n > 2)
            device->Polygon(p);
        else
            device->Polyline(p);
    }
    const std::span<const TDoubleCoord> v = p->CoordsView();
    const double handle = ModelLength(kHandle);
    device->SetBrush(QBrush(Qt::NoBrush));
    for (const TDoubleCoord& c : v) DrawRect(c.X, c.Y, handle);
    // The index may be -1 or left over from a longer shape, so it is checked against the count
    // before the active vertex is marked.
    if (FActualCrdIndex >= 0 && FActualCrdIndex < n) {
        const TDoubleCoord a = v[size_t(FActualCrdIndex)];
        DrawRect(a.X, a.Y, ModelLength(2));
        if (bigActive) DrawRect(a.X, a.Y, ModelLength(5));
    }
    if (n > 0) {
        // The larger square marks the end at which the next vertex is added: the first vertex when
        // FHeaderAtTale is set, otherwise the last.
        const TDoubleCoord end = v[FHeaderAtTale ? 0 : size_t(n - 1)];
        DrawRect(end.X, end.Y, ModelLength(5));
        // A diagonal cross over that end shows that the dragged end has come close to the opposite
        // one.
        if (FCloseEnds) {
            const double h = ModelLength(10);
            device->MoveTo(end.X - h, end.Y - h);
            device->LineTo(end.X + h, end.Y + h);
            device->MoveTo(end.X - h, end.Y + h);
            device->LineTo(end.X + h, end.Y - h);
        }
    }
    device->SetXorMode(false);
    ShowDrawing();
}

void TPolyElementEditor::NewEmptyLine()
{
    // The old line is drawn once more to take it off the screen, which must happen while it is
    // still the edited shape.
    if (PolyElement()) XORDraw();
    SetGElement(nullptr);
    SetPolyElement(new TPolyLineElement());
    FActualCrdIndex = -1;
    FMovedCrdIndex = -1;
}

void TPolyElementEditor::DrawRect(double x, double y, double halfSize)
{
    TDevice* device = Device();
    if (!device) return;
    // The size is half a side in model units: a halfSize of 5 gives a square 10 units wide,
    // centred on the point. Pen and mode are those already set on the device.
    device->MoveTo(x - halfSize, y - halfSize);
    device->LineTo(x + halfSize, y - halfSize);
    device->LineTo(x + halfSize, y + halfSize);
    device->LineTo(x - halfSize, y + halfSize);
    device->LineTo(x - halfSize, y - halfSize);
}

bool TPolyElementEditor::NearTo(int index)
{
    TPolyElement* p = PolyElement();
    if (!p || index < 0 || index >= p->CoordsCount()) return false;
    const TDoubleCoord c = p->Coord(index);
    // Uses the same distance, twice the handle size, at which FindMovedCrd takes the pointer to be
    // on a vertex.
    return PointsAreWithinTolerance(ActX, ActY, c.X, c.Y, 2 * ModelLength(kHandle));
}

void TPolyElementEditor::SnapDraw(qint32 x, qint32 y)
{
    TDevice* device = Device();
    if (!device) return;
    // The circle is 32 straight segments in device pixels. The rounding depends only on centre and
    // radius, so a repeated call hits the same pixels and erases the first.
    auto circle = [&](qint32 cx, qint32 cy, qint32 r) {
        device->SetXorMode(true);
        device->SetPen(QPen(ColorToQColor(Color), 1, Qt::DotLine));
        device->SetBrush(QBrush(Qt::NoBrush));
        constexpr int kSteps = 32;
        device->MoveToDevice(cx + r, cy);
        for (int i = 1; i <= kSteps; ++i) {
            const double a = 2 * std::numbers::pi * i / kSteps;
            device->LineToDevice(
                cx + qint32(std::lround(r * std::cos(a))), cy + qint32(std::lround(r * std::sin(a))));
        }
        device->SetXorMode(false);
    };
    // Sx and Sy keep the centre of the circle now shown, and 0, 0 means none. Moving from (100,
    // 50) to (104, 50) first draws at (100, 50) again to erase, then at (104, 50).
    if (Sx != 0 || Sy != 0) {
        circle(Sx, Sy, Sd);
    } else if (TPointLineSnapTool* s = SnapTool(); s && device->Projection()) {
        // The radius is worked out only while no circle is shown. Changing it between drawing and
        // erasing would leave the old circle on the screen.
        Sd = device->Projection()->GetPageLength(s->SnapDistance);
    }
    Sx = x;
    Sy = y;
    // A call with 0, 0 only erases, which is how the mouse-up handler uses it.
    if (x != 0 || y != 0) circle(x, y, Sd);
    ShowDrawing();
}

void TPolyElementEditor::ShowError(const QString& prefix, const std::exception& e)
{
    dx::ui::ui().message(prefix + QString::fromUtf8(e.what()), dx::ui::MessageKind::Error);
}

// ---------------------------------------------------------------- vertices

int TPolyElementEditor::SnapPointer(int cursorWhenNone)
{
    // Moves ActX and ActY onto the snapped place and returns the tool's status, or returns 0 and
    // leaves them as they were. With snapping off it returns before it touches the cursor.
    TPointLineSnapTool* s = SnapTool();
    if (!Snapping() || !s) return 0;
    s->X = ActX;
    s->Y = ActY;
    s->DoIt();
    if (s->Snapped) {
        ActX = s->SnapX;
        ActY = s->SnapY;
        SetCursorIndex(s->SnapStatus == 1 ? 3 : 4);
        return s->SnapStatus;
    }
    // A negative argument means that the caller keeps the present cursor when nothing was snapped.
    if (cursorWhenNone >= 0) SetCursorIndex(cursorWhenNone);
    return 0;
}

void TPolyElementEditor::FindMovedCrd()
{
    // Cleared first, so if nothing is found the index stays -1, which the press handler takes as a
    // request to add a vertex.
    FMovedCrdIndex = -1;
    FMovedBetween = false;
    TPolyElement* p = PolyElement();
    if (!p) return;
    const std::span<const TDoubleCoord> v = p->CoordsView();
    const double handle = ModelLength(kHandle);
    // Vertices are tried before segments, because a pointer close to a vertex is usually close to
    // the segments that meet there too. The first match wins, so of two vertices at one place the
    // lower index is taken.
    for (size_t i = 0; i < v.size(); ++i) {
        if (PointsAreWithinTolerance(ActX, ActY, v[i].X, v[i].Y, 2 * handle)) {
            FMovedCrdIndex = int(i);
            SetCursorIndex(1);
            return;
        }
    }
    // Written as i + 1 < size because the size is unsigned: size - 1 would wrap round to a huge
    // number for an empty shape.
    for (size_t i = 0; i + 1 < v.size(); ++i) {
        bool on = false;
        double fx = 0, fy = 0, d = 0;
        GiveFootOfPerpendicular(on, fx, fy, ActX, ActY, v[i].X, v[i].Y, v[i + 1].X, v[i + 1].Y, d);
        if (on && d < handle) {
            // For a segment the index is that of its starting vertex: 2 with FMovedBetween set
            // means between vertices 2 and 3.
            FMovedCrdIndex = int(i);
            FMovedBetween = true;
            SetCursorIndex(2);
            return;
        }
    }
    // Snapping is tried only when the pointer is over no part of the shape itself. It shifts ActX
    // and ActY, so a press that follows adds its vertex at the snapped place.
    if (SnapPointer(-1) != 0) return;
    SetCursorIndex(0);
}

void TPolyElementEditor::AddCrdToActualEnd()
{
    TPolyElement* p = PolyElement();
    if (!p) return;
    try {
        Redrawn([&] {
            // Growing at the front inserts at 0 and shifts the other vertices up by one. An empty
            // shape has no front yet, so its first vertex is appended whatever the flag says.
            if (FHeaderAtTale && p->CoordsCount() > 0) {
                p->InsertXY(0, ActX, ActY);
                FActualCrdIndex = 0;
            } else {
                p->AddXY(ActX, ActY);
                FActualCrdIndex = p->CoordsCount() - 1;
            }
        });
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Zahájení snímání: "), e);
    }
}

void TPolyElementEditor::DoStartDrag()
{
    TPolyElement* p = PolyElement();
    // What the pointer was over may have gone since (a vertex deleted by a
    // key): an index beyond the element is none.
    if (!p || FMovedCrdIndex < 0 || FMovedCrdIndex >= p->CoordsCount()) return;
    // A drag that began on a segment puts a new vertex into it and drags that one: with index 2
    // the new vertex gets index 3 and becomes active.
    if (FMovedBetween) {
        // The segment's second vertex must still exist, or there is nothing to insert between.
        if (FMovedCrdIndex + 1 >= p->CoordsCount()) return;
        Redrawn([&] {
            p->InsertXY(FMovedCrdIndex + 1, ActX, ActY);
            FActualCrdIndex = FMovedCrdIndex + 1;
        });
    } else {
        FActualCrdIndex = FMovedCrdIndex;
    }
}

void TPolyElementEditor::DeletePoint()
{
    TPolyElement* p = PolyElement();
    // A shape with a single vertex is left as it is, so this method never empties it.
    if (!p || p->CoordsCount() < 2 || FActualCrdIndex < 0 || FActualCrdIndex >= p->CoordsCount()) return;
    Redrawn([&] {
        p->DeleteCoord(FActualCrdIndex);
        // The vertex that moved into the gap becomes active, or the last one if the end was
        // deleted: removing index 4 of five leaves four vertices, and min(4, 3) gives 3.
        FActualCrdIndex = std::min(FActualCrdIndex, p->CoordsCount() - 1);
        Modified = true;
    });
}

void TPolyElementEditor::CloseObject()
{
    TPolyElement* p = PolyElement();
    // Closing repeats the first vertex at the end, which makes a ring only from three vertices on.
    if (!p || p->CoordsCount() < 3) return;
    Redrawn([&] {
        const TDoubleCoord first = p->Coord(0);
        p->AddXY(first.X, first.Y);
        Modified = true;
    });
}

void TPolyElementEditor::SwapDirection()
{
    TPolyElement* p = PolyElement();
    if (!p) return;
    Redrawn([&] {
        const std::span<const TDoubleCoord> v = p->CoordsView();
        // The reversed order is built in a separate vector because the span only views the shape's
        // own vertices, which SetCoords replaces.
        std::vector<TDoubleCoord> reversed(v.rbegin(), v.rend());
        p->SetCoords(std::move(reversed));
        // Areas keep a direction flag for each line they consist of. Reversing the line without
        // flipping these flags would make the areas run through it the wrong way.
        InvertOrigins(p);
        Modified = true;
        // Swap tells whether the line now runs against its original direction, not how often it
        // was turned: two reversals bring it back to false.
        Swap = !Swap;
    });
}

TElement* TPolyElementEditor::CreateObjectCopy()
{
    TPolyElement* p = PolyElement();
    if (!p) return nullptr;
    auto* copy = dynamic_cast<TPolyElement*>(CloneElement(p));
    if (!copy) return nullptr;
    const std::span<const TDoubleCoord> v = p->CoordsView();
    // The copy gets its own vector of vertices, so later edits of the one do not move the vertices
    // of the other.
    copy->SetCoords(std::vector<TDoubleCoord>(v.begin(), v.end()));
    return copy;
}

// ---------------------------------------------------------------- ends of an edit

void TPolyElementEditor::SendInfo()
{
    TPolyElement* p = PolyElement();
    // The text holds the total length, the last length and the area, separated by colons; without
    // a shape it stays at three zeros.
    QString text = QStringLiteral("0:0:0");
    if (p)
        text = FormatGeneralFloat(p->Length()) + QLatin1Char(':') + FormatGeneralFloat(p->LastLength())
            + QLatin1Char(':') + FormatGeneralFloat(p->Area());
    PostTextMsgToOwners(tm_LengthChanged, text);
}

void TPolyElementEditor::StoreObject()
{
    if (TPolyElement* p = PolyElement()) {
        // The rectangle and the label data must match the final vertices before the object is
        // handed to the store tool.
        p->RecalculateRect();
        p->CalculateLabelProps();
        if (TGeometryElement* g = GElement()) g->Update();
        TTool* store = StoreTool();
        TElement* filed = GElement() ? static_cast<TElement*>(GElement()) : p;
        // A shape with fewer than two vertices is not passed to the store tool and reports no
        // change to the model, yet the edit still ends below.
        if (store && p->CoordsCount() >= 2) {
            store->SetInput(filed);
            store->DoIt();
            PostMsg(tm_ModelChanged, nullptr, filed, false);
        }
        // Takes the edit drawing off the screen, and so has to come before DropEdit, after which
        // there is no shape left to draw.
        XORDraw();
        PostMsgToOwners(tm_ReView, filed, false);
    }
    DropEdit();
    Modified = false;
    Swap = false;
    On_Activate();
    ProcessPendingMessages();
    ProcessPendingMessages();
}

void TPolyElementEditor::DropEdit()
{
    SetPropertiesCopy(nullptr);
    SetPolyElementBackUp(nullptr);
    // The shape goes before the object that holds it: the object then
    // frees it with itself when no layer took it.
    SetPolyElement(nullptr);
    SetGElement(nullptr);
    // The indexes and end flags belong to the shape just dropped and must not carry over to the
    // next one.
    FActualCrdIndex = -1;
    FMovedCrdIndex = -1;
    FMovedBetween = false;
    FHeaderAtTale = false;
    FCloseEnds = false;
}

void TPolyElementEditor::ConfirmClick()
{
    TPolyElement* p = PolyElement();
    if (!p) return;
    p->RecalculateRect();
    p->CalculateLabelProps();
    if (TGeometryElement* g = GElement()) g->Update();
    TElement* filed = GElement() ? static_cast<TElement*>(GElement()) : p;
    if (TTool* store = StoreTool()) {
        store->SetInput(filed);
        store->DoIt();
        // A confirmed change is a change of the project's data like any
        // other store: the project must ask to be saved.
        if (Modified) PostMsg(tm_ModelChanged, nullptr, filed, false);
    }
    XORDraw();
    PostMsgToOwners(tm_ReView, filed, false);
    // The queued messages are handled while the shape is still held; after DropEdit the editor no
    // longer refers to it.
    ProcessPendingMessages();
    DropEdit();
    On_Activate();
}

void TPolyElementEditor::CheckAndStoreObject()
{
    if (TKavraDialog* dialog = Dialog()) {
        dialog->SetInput(GElement() ? static_cast<TElement*>(GElement()) : PolyElement());
        // The dialog runs without its form, so the object passes through the dialog's processing
        // without the user being asked.
        dialog->DontShowForm = true;
        dialog->DoIt();
        dialog->DontShowForm = false;
        // The dialog may answer with a different object. It then becomes the edited one, along
        // with its geometry, and is what StoreObject files.
        if (auto* g = dynamic_cast<TGeometryElement*>(dialog->Output()); g && g != GElement()) SetGElement(g);
    }
    StoreObject();
}

void TPolyElementEditor::RestoreObject()
{
    // A new object has no earlier state to return to, so its shape is simply let go.
    if (NewObject()) {
        SetPolyElement(nullptr);
        return;
    }
    TPolyElement* p = PolyElement();
    TPolyElement* backup = PolyElementBackUp();
    if (!p || !backup) return;
    const std::span<const TDoubleCoord> v = backup->CoordsView();
    p->SetCoords(std::vector<TDoubleCoord>(v.begin(), v.end()));
    // Only an odd number of reversals leaves the areas' flags turned. After one, Swap is true and
    // they are flipped back; after two they are already right.
    if (Swap) InvertOrigins(p);
    Modified = false;
    Swap = false;
}

bool TPolyElementEditor::ConfirmAndStore()
{
    // True means that the edit has ended, false that the user wants to go on. An unchanged object
    // is stored without a question.
    if (!Modified) {
        StoreObject();
        return true;
    }
    switch (ShowConfirmDialog(GetName(), ConfirmText)) {
    case 1:
        CheckAndStoreObject();
        return true;
    case 3:
        // The changed shape is erased before the vertices are put back, then the restored one is
        // drawn so that the drawing inside StoreObject can erase it. For a new object no shape
        // remains, and StoreObject only ends the edit.
        XORDraw();
        RestoreObject();
        XORDraw();
        StoreObject();
        return true;
    default:
        return false;
    }
}

void TPolyElementEditor::DeleteObject()
{
    // Asked first: the element edited goes with the new one.
    const bool existing = !NewObject();
    CreateNewObject();
    PostMsg(tm_ModelChanged, nullptr, nullptr, false);
    ProcessPendingMessages();
    if (existing) On_Activate();
}

void TPolyElementEditor::TestForDelete()
{
    FreeToDelete = true;
    FreeToChangeGeometry = true;
    TBooleanTool* allow = AllowDeleteTool();
    // A new object, or an editor without a permission tool, leaves both flags true.
    if (NewObject() || !allow) return;
    allow->SetInput(Input());
    allow->DoIt();
    // One answer sets both flags: an object that may not be deleted may not have its geometry
    // changed either.
    FreeToDelete = FreeToChangeGeometry = allow->Result;
}

void TPolyElementEditor::TestForChangeGeometry()
{
    // Must run after TestForDelete, as it can only narrow that result. If deletion is refused both
    // flags stay false; if it is allowed and this tool refuses, the object can be deleted but not
    // reshaped.
    if (!FreeToDelete) return;
    FreeToChangeGeometry = true;
    TBooleanTool* allow = AllowChangeGeometryTool();
    if (NewObject() || !allow) return;
    allow->SetInput(Input());
    allow->DoIt();
    FreeToChangeGeometry = allow->Result;
}

void TPolyElementEditor::FindNearLines()
{
    TQuickEntity* near = NearLines();
    near->Clear();
    TFindRectEntityInQTreeByXY* finder = QTFinder();
    auto* tree = dynamic_cast<TQTree*>(finder->Input());
    // The list was cleared above, so without a tree or with a tolerance of zero or less it stays
    // empty rather than keeping lines from an earlier place.
    if (!tree || finder->Tolerance <= 0) return;
    std::vector<TElement*> found;
    tree->QueryPoint(finder->X, finder->Y, finder->Tolerance, found);
    for (TElement* e : found) {
        auto* r = dynamic_cast<TRectEntity*>(e);
        // The tree query gives candidates only. Each is tested against the point itself, and one
        // that is already listed is not added again.
        if (r && near->IndexOf(r) < 0 && r->IsHitByXY(finder->X, finder->Y, finder->Tolerance))
            near->AddElement(r);
    }
}

// ---------------------------------------------------------------- the dialog

void TPolyElementEditor::ExecuteDialog()
{
    TKavraDialog* dialog = Dialog();
    if (!dialog) return;
    dialog->SetCaption(NewObject() ? QStringLiteral("Nová linie") : QStringLiteral("Stará linie"));
    dialog->SetInput(GElement() ? static_cast<TElement*>(GElement()) : PolyElement());
    auto pass = [&](const QString& name, const QString& value) {
        // Only properties that the dialog has are set, so dialogs that lack some of these names
        // can be used as well.
        if (dialog->HasPropertyByName(name)) dialog->SetPropertyStringByName(name, value);
    };
    auto flag = [](bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); };
    pass(QStringLiteral("SnapTool"), ElementHandleText(SnapTool()));
    pass(QStringLiteral("FreeToDelete"), flag(FreeToDelete));
    pass(QStringLiteral("FreeToChangeGeometry"), flag(FreeToChangeGeometry));
    pass(QStringLiteral("AllowSwapDirection"), flag(AllowSwapDirection));
    dialog->Modified = Modified;
    dialog->NewObject = NewObject();
    dialog->DoIt();
    dialog->SendStatus();
    // The dialog can change the object itself, so its flag is taken back before the answer is
    // handled; the branches below decide by it.
    Modified = dialog->Modified;
    if (auto* g = dynamic_cast<TGeometryElement*>(dialog->Output()); g && g != GElement()) SetGElement(g);
    switch (dialog->Result) {
    case drOK:
        StoreObject();
        break;
    case drDeleteObject:
        DeleteObject();
        break;
    case drDeletePoint:
        DeletePoint();
        break;
    case drClose:
        CloseObject();
        break;
    case drContinue:
        break;
    case drCopy:
        if (auto* copy = dynamic_cast<TPolyElement*>(CreateObjectCopy())) {
            if (TGeometryElement* g = GElement()) {
                // When an object holds the shape, its geometry is exchanged too, so that the
                // object and the editor go on with the same copy.
                g->SetGeometry(copy);
                SetPolyElement(copy);
            } else {
                SetPolyElement(copy);
            }
        }
        // Both permissions are asked again for the copy, in this order because the second test
        // relies on the first.
        TestForDelete();
        TestForChangeGeometry();
        break;
    case drNextLine:
        // Moves on only from an unchanged line, so no edit is stored here without the user's
        // consent, and only when the editor may not create new objects.
        if (!Modified && !CanCreateNewObject) {
            StoreObject();
            NextNearLine();
        }
        break;
    case drSwap:
        SwapDirection();
        break;
    default:
        // An answer not listed above counts as leaving the dialog, so the user is asked what to do
        // with any changes.
        ConfirmAndStore();
        break;
    }
}

// ---------------------------------------------------------------- state

bool TPolyElementEditor::IsPossibleToDeactivate()
{
    if (EditorStatus == gesPrepare) return false;
    // Asking has an effect: on the way to true the object is stored or restored and the edit ends.
    // Only an undecided user keeps the editor active.
    return ConfirmAndStore();
}

void TPolyElementEditor::RegisterCursors()
{
    NewCursorname(QStringLiteral("SELECTLINE"));
    NewCursorname(QStringLiteral("MOVE_POINT"));
    NewCursorname(QStringLiteral("INSERT_POINT"));
    NewCursorname(QStringLiteral("SNAP_POINT"));
}

void TPolyElementEditor::On_Activate()
{
    TGraphicEditor::On_Activate();
    SetActive(true);
}

void TPolyElementEditor::On_DeActivate()
{
    SetActive(false);
    if (TPointLineSnapTool* s = SnapTool()) s->SetFrameQT(nullptr);
    ProcessPendingMessages();
    XORDraw();
}

void TPolyElementEditor::StartEditing()
{
    PostMsgToOwners(tm_ReViewByElement, Output(), false);
    ProcessPendingMessages();
    ProcessPendingMessages();
}

void TPolyElementEditor::On_tm_Review(TKavraMessage*&, bool&)
{
    ProcessPendingMessages();
    // The snap circle is forgotten without being drawn again. On a fresh picture the next SnapDraw
    // would otherwise paint the old circle instead of erasing it.
    Sx = Sy = 0;
    XORDraw();
}

// ---------------------------------------------------------------- input

void TPolyElementEditor::On_tm_MouseMove(TKavraMessage*& message, bool&)
{
    TKavraMouseEvent* m = MouseOf(message);
    TPageProjection* p = Projection();
    if (!m || !p || EditorStatus == gesPrepare) return;
    // Remembered in device pixels so that a press can tell whether a move to the same place was
    // already handled.
    m_movedTo = QPoint(m->FX, m->FY);
    ActX = p->GetModelX(m->FX);
    ActY = p->GetModelY(m->FY);
    if (Active() && PolyElement()) FindMovedCrd();
}

void TPolyElementEditor::On_tm_MouseDown(TKavraMessage*& message, bool& handled)
{
    TKavraMouseEvent* m = MouseOf(message);
    if (!m || EditorStatus == gesPrepare) return;
    if (m->FButton == mbRight && EditorStatus == gesEdit) {
        handled = true;
        ExecuteDialog();
        return;
    }
    if (m->FButton != mbLeft) return;
    handled = true;
    // A press where the editor saw no move (the pointer came while another
    // tool was active, or the move is still queued) takes the pointer's
    // place first, as a move there would.
    if (QPoint(m->FX, m->FY) != m_movedTo) {
        // The move gets its own flag, so that it cannot alter the handled state already set for
        // the press.
        bool moved = false;
        On_tm_MouseMove(message, moved);
    }
    if (Snapping()) SnapDraw(m->FX, m->FY);
    TPolyElement* p = PolyElement();
    // Nothing under the pointer, or an index that no longer fits the shape, means a new vertex at
    // the growing end.
    if (FMovedCrdIndex < 0 || !p || FMovedCrdIndex >= p->CoordsCount()) {
        AddCrdToActualEnd();
        Modified = true;
        SendInfo();
        return;
    }
    // A press on a segment changes nothing yet, since the vertex is inserted only once a drag
    // starts. The vertex that is already active needs no redraw.
    if (FMovedBetween || FMovedCrdIndex == FActualCrdIndex) return;
    Redrawn([&] {
        FActualCrdIndex = FMovedCrdIndex;
        // Picking an end vertex also chooses where the line grows. In a line of five, index 0
        // makes it grow at the front and index 4 at the end, while 1 to 3 keep the present choice.
        // A lone vertex counts as the front.
        if (FActualCrdIndex == 0)
            FHeaderAtTale = true;
        else if (FActualCrdIndex == p->CoordsCount() - 1)
            FHeaderAtTale = false;
    });
}

void TPolyElementEditor::On_tm_StartDrag(TKavraMessage*&, bool& handled)
{
    if (EditorStatus == gesPrepare) return;
    handled = true;
    // Only noted here; the first drag-over message does the work.
    FDragIsStarted = true;
}

void TPolyElementEditor::On_tm_DragOver(TKavraMessage*& message, bool& handled)
{
    TKavraMouseEvent* m = MouseOf(message);
    TPageProjection* proj = Projection();
    if (!m || !proj || EditorStatus == gesPrepare) return;
    handled = true;
    try {
        if (FDragIsStarted) {
            FDragIsStarted = false;
            // Runs before ActX and ActY take the new position, so a vertex inserted into a segment
            // starts where the pointer was before this message.
            DoStartDrag();
        }
        ActX = proj->GetModelX(m->FX);
        ActY = proj->GetModelY(m->FY);
        if (Snapping()) {
            SnapDraw(m->FX, m->FY);
            SnapPointer(1);
        }
        TPolyElement* p = PolyElement();
        if (!p || FActualCrdIndex < 0 || FActualCrdIndex >= p->CoordsCount()) return;
        Redrawn([&] {
            // Worked out afresh at each step, so the closing cross goes away once the ends part
            // again.
            FCloseEnds = false;
            const int last = p->CoordsCount() - 1;
            // Only a dragged end vertex can close the shape, and it is compared with the opposite
            // end: the last vertex when the line grows at the front, otherwise the first. A single
            // vertex has no opposite end.
            if ((FActualCrdIndex == 0 || FActualCrdIndex == last) && last > 0
                && NearTo(FHeaderAtTale ? last : 0))
                FCloseEnds = true;
            p->SetCoord(FActualCrdIndex, {ActX, ActY});
            Modified = true;
        });
        SendInfo();
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Měření: "), e);
    }
}

void TPolyElementEditor::On_tm_MouseUp(TKavraMessage*&, bool&)
{
    // Erases the snap circle, if one is shown, when the button is let go.
    if (EditorStatus == gesEdit && (Sx != 0 || Sy != 0)) SnapDraw(0, 0);
}

void TPolyElementEditor::On_tm_ExternalDeviceDown(TKavraMessage*& message, bool& handled)
{
    auto* e = dynamic_cast<TKavraExternalDeviceEvent*>(message);
    if (!e || EditorStatus == gesPrepare || !PolyElement()) return;
    handled = true;
    switch (e->FButton) {
    case 1: {
        // The device's coordinates are used as model coordinates directly, whereas mouse positions
        // go through the projection first.
        ActX = e->FX;
        ActY = e->FY;
        const int status = SnapPointer(-1);
        if (status == 1) dx::ui::ui().beep();
        if (status == 2) dx::ui::ui().beep();
        AddCrdToActualEnd();
        Modified = true;
        break;
    }
    case 2:
        DeletePoint();
        break;
    case 3:
        DeleteObject();
        break;
    case 4:
        CheckAndStoreObject();
        break;
    default:
        break;
    }
}

void TPolyElementEditor::On_tm_Keydown(TKavraMessage*& message, bool& handled)
{
    auto* k = dynamic_cast<TKavraKeyEvent*>(message);
    if (!k || EditorStatus == gesPrepare) return;
    const bool ctrl = k->FShift & ssCtrl;
    // Outside the edit state just two keys are answered: Ctrl+Enter stores and Escape drops the
    // edit without asking. Other keys are left unhandled.
    if (EditorStatus != gesEdit) {
        if (k->FKey == vkReturn && ctrl) {
            handled = true;
            CheckAndStoreObject();
        } else if (k->FKey == vkEscape) {
            handled = true;
            XORDraw();
            DropEdit();
            Modified = false;
            Swap = false;
            On_Activate();
            ProcessPendingMessages();
            ProcessPendingMessages();
        }
        return;
    }
    TPointLineSnapTool* snap = SnapTool();
    // The two snapping switches come before the test for a shape, so they can be set before the
    // first vertex is placed. Shift toggles snapping to the line body, Space toggles snapping as a
    // whole.
    if (k->FKey == vkShift) {
        if (snap) snap->SnapToLineBody = !snap->SnapToLineBody;
        handled = true;
        return;
    }
    if (k->FKey == vkSpace) {
        if (snap) snap->SnapToLine = !snap->SnapToLine;
        handled = true;
        return;
    }
    TPolyElement* p = PolyElement();
    if (!p || p->CoordsCount() == 0) return;
    handled = true;
    switch (k->FKey) {
    case vkBack:
        // Backspace takes back the vertex at the growing end, whichever vertex is active, and
        // always leaves at least one.
        if (p->CoordsCount() >= 2) {
            Redrawn([&] {
                if (FHeaderAtTale) {
                    p->DeleteCoord(0);
                    FActualCrdIndex = 0;
                } else {
                    p->DeleteCoord(p->CoordsCount() - 1);
                    FActualCrdIndex = p->CoordsCount() - 1;
                }
                Modified = true;
            });
            SendInfo();
        }
        break;
    case vkTab:
        if (!Modified && !CanCreateNewObject) {
            StoreObject();
            NextNearLine();
        }
        break;
    case vkReturn:
        if (!ctrl) break;
        // The modifiers add up: Ctrl+Shift+Enter closes the shape before storing, Ctrl+Alt+Enter
        // reverses it, and with all three it is closed first and then reversed.
        if (k->FShift & ssShift) CloseObject();
        if (k->FShift & ssAlt) SwapDirection();
        CheckAndStoreObject();
        break;
    case vkEscape:
        ConfirmAndStore();
        break;
    case vkDelete:
        if (ctrl) {
            DeleteObject();
        } else {
            DeletePoint();
            SendInfo();
        }
        break;
    case vkR:
    case vkF3:
        // In XOR mode one more drawing turns the shape's picture on or off, and the shape itself
        // is not changed.
        XORDraw();
        break;
    default:
        // Was set to true above for the known keys; taken back here so that the message is not
        // reported as handled.
        handled = false;
        break;
    }
}
