/*
 * Selects objects of a map layer by pointer or by dragged rectangle. Activation finds the layers
 * by name and fills a quadtree from the object layer. A mouse move queries that tree and remembers
 * one hit, and the left button release selects the remembered hit without searching again, so a
 * move has to come before a click. A rectangle takes its candidates from the same tree, tests
 * their real shapes and changes the selection layer directly. Tree, finder and hit are kept as
 * handles and looked up at use, so the lookups can return null.
 */
#include "gis/tools/select/levelselectors.h"

#include "core/model/registry.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/page.h"
#include "gis/index/qtree.h"
#include "gis/render/devices/device.h"
#include "gis/topology/cleaning.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {
const char* const kUnit = "t_LevelSelectors";
// Map data changed (no receiver: the main tool marks the project modified).
constexpr int kMapChanged = 29;

// Null when the tool has no device; the caller has to check before converting coordinates.
TPageProjection* ProjectionOf(TDeviceTool* tool)
{
    TDevice* device = tool->Device();
    return device ? device->Projection() : nullptr;
}

QString OrNoSelect(const QString& name) { return name.isEmpty() ? QStringLiteral("NOSELECT") : name; }

// The segment (x1, y1)-(x2, y2) meets the closed rectangle (Liang-Barsky).
bool SegmentMeetsRect(TDoubleCoord a, TDoubleCoord b, double minX, double minY, double maxX, double maxY)
{
    // t0 to t1 is the part of the segment still inside the sides handled so far. For (0,0)-(10,0)
    // and a rectangle 4..6 by -1..1, the left side raises t0 to 0.4, the right side lowers t1 to
    // 0.6, and the segment meets it.
    double t0 = 0, t1 = 1;
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.X - minX, maxX - a.X, a.Y - minY, maxY - a.Y};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this side, so there is nothing to divide by: it is either
        // outside (q below 0) or not limited by the side. With both ends equal all four sides come
        // here, which makes a plain point test.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the segment enters across this side, a positive one that it leaves.
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        // Strict, so contact in a single point, where t0 equals t1, still counts as meeting.
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace

bool TouchesRectangle(TElement* object, double minX, double minY, double maxX, double maxY)
{
    // A map object is judged by its geometry; without one it falls back to its own rectangle
    // entity, if it is one.
    auto* shape = dynamic_cast<TRectEntity*>(object);
    if (auto* map = dynamic_cast<TGeometryElement*>(object))
        if (TGeometry* g = map->GetGeometry()) shape = g;
    if (!shape) return false;
    const TDoubleRect box = shape->DoubleRect();
    // Cheap rejection by boxes. The comparisons are strict, so a box that only shares an edge with
    // the rectangle goes on to the exact test.
    if (box.MinX > maxX || box.MaxX < minX || box.MinY > maxY || box.MaxY < minY) return false;
    auto* poly = dynamic_cast<TPolyElement*>(shape);
    if (!poly) return shape->IsOverRegionEx(minX, minY, maxX, maxY);
    const std::span<const TDoubleCoord> v = poly->CoordsView();
    if (v.empty()) return false;
    // One vertex makes no segment, so the loop below would miss it.
    if (v.size() == 1) return v[0].X >= minX && v[0].X <= maxX && v[0].Y >= minY && v[0].Y <= maxY;
    for (size_t i = 1; i < v.size(); ++i)
        if (SegmentMeetsRect(v[i - 1], v[i], minX, minY, maxX, maxY)) return true;
    auto* area = dynamic_cast<TAreaElement*>(poly);
    // An open line has neither a closing side nor an inside.
    if (!area) return false;
    // The closing side, then the rectangle lying wholly inside the area.
    if (SegmentMeetsRect(v.back(), v.front(), minX, minY, maxX, maxY)) return true;
    // No side meets the rectangle here, so it lies wholly inside or wholly outside the area and
    // one point decides. For the rectangle 40..60 by 40..60 that point is (50, 50).
    return area->IsHitByXY((minX + maxX) / 2, (minY + maxY) / 2, 0);
}

// ---------------------------------------------------------------- TGraphicSelectorNoFrame

KAVRA_IMPLEMENT(TGraphicSelectorNoFrame, kUnit)

void TGraphicSelectorNoFrame::DescribeClass(TClassBuilder<TGraphicSelectorNoFrame>& b)
{
    using S = TGraphicSelectorNoFrame;
    b.prop(
        "Cursor0Name", [](S* s) { return s->Cursor0Name; },
        [](S* s, const QString& v) { s->Cursor0Name = v; });
    b.prop(
        "Cursor1Name", [](S* s) { return s->Cursor1Name; },
        [](S* s, const QString& v) { s->Cursor1Name = v; });
    b.prop(
        "Cursor2Name", [](S* s) { return s->Cursor2Name; },
        [](S* s, const QString& v) { s->Cursor2Name = v; });
}

void TGraphicSelectorNoFrame::RegisterCursors()
{
    // The order follows the indexes that On_tm_MouseMove sets: 0 for nothing, 1 for an unselected
    // object, 2 for a selected one.
    NewCursorname(OrNoSelect(Cursor0Name));
    NewCursorname(OrNoSelect(Cursor1Name));
    NewCursorname(OrNoSelect(Cursor2Name));
}

TRectEntityQTree* TGraphicSelectorNoFrame::LevelQT() const
{
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_levelQT));
}

// Made at first need and added to the selector's own elements, then reused. The mouse move queries
// the tree itself and uses the finder only for its busy bit.
TFindRectEntityInQTreeByXY* TGraphicSelectorNoFrame::QTFinder()
{
    if (auto* finder = dynamic_cast<TFindRectEntityInQTreeByXY*>(ElementFromHandle(m_finder))) return finder;
    auto* finder = new TFindRectEntityInQTreeByXY();
    AddElement(finder);
    m_finder = ElementHandle(finder);
    return finder;
}

TElement* TGraphicSelectorNoFrame::FoundAtMove() const { return ElementFromHandle(m_found); }

bool TGraphicSelectorNoFrame::IsSelected(TElement* object) const
{
    // Needed for the last line too: with an empty output, null would otherwise compare equal and
    // count as selected.
    if (!object) return false;
    if (TEntity* selection = SelectLevel()) return object->IsMyOwner(selection);
    return object == Output();
}

void TGraphicSelectorNoFrame::On_Activate()
{
    // Either missing layer sets Error to 1, yet activation goes on: without a selection layer this
    // class can still select through its output.
    Error = 0;
    SetHighActivity(true);
    TEntity* level = FindLevel(LevelName);
    SetLevel(level);
    if (!level) Error = 1;
    TEntity* selection = FindLevel(SelectLevelName);
    SetSelectLevel(selection);
    if (!selection) Error = 1;
    // Forgets the hit of an earlier activation, so a click before the first move finds nothing.
    m_found = 0;
    try {
        PrepareQTree();
    } catch (...) {
        // High activity is switched off on this path as well, before the exception goes on to the
        // caller.
        SetHighActivity(false);
        throw;
    }
    // A busy bit left set would make On_tm_MouseMove return early at each move.
    QTFinder()->SetStatusBit(stBusy, false);
    TGraphicSelector::On_Activate();
    SetHighActivity(false);
}

void TGraphicSelectorNoFrame::PrepareQTree()
{
    TEntity* level = Level();
    if (!level) return;
    StartProgress(QStringLiteral("Příprava vrstev..."), 0, 1);
    // The old tree is freed and its handle cleared before the new one is made, so the handle does
    // not point to a freed tree while the new one is being set up.
    if (TElement* old = ElementFromHandle(m_levelQT)) FreeElement(old);
    m_levelQT = 0;
    auto* tree = new TRectEntityQTree();
    tree->SetName(QStringLiteral("LEVEL QT"));
    AddElement(tree);
    m_levelQT = ElementHandle(tree);
    auto filler = std::make_unique<TAddEntityToQTree>();
    filler->SetInput(level);
    filler->SetOutput(tree);
    filler->DoIt();
    // The filler gives the tree back: the selector keeps it.
    filler->SetOutput(nullptr);
    filler->SetInput(nullptr);
    EndProgress();
}

void TGraphicSelectorNoFrame::On_DeActivate()
{
    TGraphicSelector::On_DeActivate();
    // Only the hit is dropped; the tree stays until the next PrepareQTree replaces it.
    m_found = 0;
}

void TGraphicSelectorNoFrame::On_tm_MouseMove(TKavraMessage*& message, bool&)
{
    auto* mouse = dynamic_cast<TKavraMouseEvent*>(message);
    TPageProjection* projection = ProjectionOf(this);
    TRectEntityQTree* tree = LevelQT();
    if (!mouse || !projection) return;
    TFindRectEntityInQTreeByXY* finder = QTFinder();
    // A move arriving during a query is dropped, leaving the earlier hit and cursor in place.
    if (finder->Busy()) return;
    TElement* found = nullptr;
    if (tree) {
        // Every leaf within the tolerance of the point is asked, also past
        // the layer's outer edge: a line on the edge is found from outside.
        const double x = projection->GetModelX(mouse->FX);
        const double y = projection->GetModelY(mouse->FY);
        // The tolerance is given in pixels but the tree and the shapes work in model units.
        const double tolerance = projection->GetModelLength(PixelTolerance);
        finder->SetStatusBit(stBusy, true);
        std::vector<TElement*> near;
        tree->QueryPoint(x, y, tolerance, near);
        for (TElement* e : near) {
            auto* object = dynamic_cast<TRectEntity*>(e);
            // The query only gives candidates; the shape decides. The first hit ends the search,
            // so the tree's order settles which of several overlapping objects wins.
            if (object && object->IsHitByXY(x, y, tolerance)) {
                found = object;
                break;
            }
        }
        finder->SetStatusBit(stBusy, false);
    }
    // Stored also when nothing was hit, so that a click on empty ground does not select the object
    // passed before.
    m_found = ElementHandle(found);
    SetCursorIndex(found ? (IsSelected(found) ? 2 : 1) : 0);
}

void TGraphicSelectorNoFrame::On_tm_MouseUp(TKavraMessage*& message, bool& handled)
{
    auto* mouse = dynamic_cast<TKavraMouseEvent*>(message);
    // Returns before handled is set, so a click the selector cannot take remains unhandled.
    if (!mouse || !CanTakeClick()) return;
    handled = true;
    if (mouse->FButton == mbLeft) {
        TElement* found = FoundAtMove();
        // Shift counts only together with MultiSelect. The call comes while Output() is still the
        // previous object.
        ProcessSelect(found, MultiSelect && (mouse->FShift & ssShift));
        SetOutput(found);
        return;
    }
    if (!DialogScript.isEmpty()) PostTextMsg(tm_RunScript, DialogScript, nullptr);
}

void TGraphicSelectorNoFrame::ProcessSelectForRect(double x1, double y1, double x2, double y2, int mode)
{
    // Looked up by name again, so a selection layer created or replaced since activation is the
    // one that gets changed.
    TEntity* selection = FindLevel(SelectLevelName);
    TRectEntityQTree* tree = LevelQT();
    if (!MultiSelect || !selection || !tree) return;
    SetSelectLevel(selection);
    // The corners come in drag order. A drag from (1095, 2195) to (1005, 2005) becomes 1005..1095
    // by 2005..2195.
    const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
    std::vector<TElement*> candidates;
    tree->QueryWindow({minX, minY, maxX, maxY}, candidates);
    std::vector<TElement*> touched;
    // Duplicates are dropped because an object listed twice would be toggled twice in mode 1 and
    // end as it began.
    for (TElement* e : candidates)
        if (std::find(touched.begin(), touched.end(), e) == touched.end()
            && TouchesRectangle(e, minX, minY, maxX, maxY))
            touched.push_back(e);
    std::vector<TElement*> changed;
    for (auto it = touched.rbegin(); it != touched.rend(); ++it) {
        TElement* e = *it;
        const bool isSelected = e->IsMyOwner(selection);
        if (mode == 0) {
            if (isSelected) continue;
            selection->AddElement(e);
        } else if (mode == 1) {
            if (isSelected)
                selection->FreeElement(e);
            else
                selection->AddElement(e);
        } else {
            if (!isSelected) continue;
            // The object is still drawn below, which relies on its own layer owning it after the
            // selection layer lets it go.
            selection->FreeElement(e);
        }
        changed.push_back(e);
    }
    // Only real changes were collected, so a rectangle that alters nothing causes no drawing and
    // no message.
    if (changed.empty()) return;
    if (TInterpret* renderer = Interpret(); renderer && Device()) {
        auto* collection = new TOwnerEntity();
        AddElement(collection);
        for (TElement* e : changed) collection->AddElement(e);
        DrawThrough(collection);
        // The objects stay where they are: only the temporary list goes.
        while (collection->Count() > 0) collection->RemoveElementIndex(collection->Count() - 1);
        FreeElement(collection);
    }
    PostMsg(kMapChanged, nullptr, nullptr, false);
    ProcessPendingMessages();
    if (auto* rect = dynamic_cast<TRectEntity*>(selection)) rect->ResetAndUpdate();
}

// ---------------------------------------------------------------- TPolyLineSelectorNoFrame

KAVRA_IMPLEMENT(TPolyLineSelectorNoFrame, kUnit)

void TPolyLineSelectorNoFrame::RegisterCursors()
{
    // Same index order as in the base class but with fixed names; the three cursor name properties
    // are not read here.
    NewCursorname(QStringLiteral("NOSELECT"));
    NewCursorname(QStringLiteral("LINESELECT"));
    NewCursorname(QStringLiteral("LINESELECTED"));
}

// ---------------------------------------------------------------- quadtree holders

KAVRA_IMPLEMENT(TQTreeSelector, kUnit)

void TQTreeSelector::DescribeClass(TClassBuilder<TQTreeSelector>& b)
{
    b.prop("QTree", &TQTreeSelector::QTree, &TQTreeSelector::SetQTree).never();
}

TRectEntityQTree* TQTreeSelector::QTree() const
{
    // Null when the handle leads to no element or to one that is not a quadtree.
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_qtree));
}

// Only the handle is stored; the tree is not added to the selector's elements, so its owner has to
// keep it alive.
void TQTreeSelector::SetQTree(TRectEntityQTree* tree) { m_qtree = ElementHandle(tree); }

KAVRA_IMPLEMENT(TDoubleQTreeSelector, kUnit)

void TDoubleQTreeSelector::DescribeClass(TClassBuilder<TDoubleQTreeSelector>& b)
{
    b.prop("QTree1", &TDoubleQTreeSelector::QTree1, &TDoubleQTreeSelector::SetQTree1).never();
}

TRectEntityQTree* TDoubleQTreeSelector::QTree1() const
{
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_qtree1));
}

// Independent of the inherited QTree: setting one leaves the other as it was.
void TDoubleQTreeSelector::SetQTree1(TRectEntityQTree* tree) { m_qtree1 = ElementHandle(tree); }
