/*
 * Lets the user pick an existing area, or build a new one inside a frame, with the mouse and hands
 * it to a dialog whose result decides what becomes of it. Activation resolves the named levels and
 * indexes their elements in quadtrees, and mouse moves then set the found flags that a left button
 * release acts on. A release over an existing area takes that area; one over a frame gathers lines
 * from the trees, cleans them, builds areas and picks the one under the point. With Shift held a
 * newly built area stays open, and later releases join neighbouring pieces to it. Afterwards the
 * area is let go before the lines it was built of, and the editor returns to selecting.
 */
#include "gis/cadastre/forest/srfeditor.h"

#include "core/model/entity.h"
#include "core/model/registry.h"
#include "core/tools/world.h"
#include "gis/controls/kavradialog.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/page.h"
#include "gis/index/qtree.h"
#include "gis/render/interpret.h"
#include "gis/tools/edit/areaeditors.h"
#include "gis/tools/edit/polyeditor.h"
#include "gis/tools/edit/snapping.h"
#include "gis/tools/interaction.h"
#include "gis/tools/lineextractor.h"
#include "gis/topology/areabuild.h"
#include "gis/topology/cleaning.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {
const char* const kUnit = "E_SRFEditor";

// Splits at commas, trims each name and drops blank ones: "A, ,B " gives "A" and "B".
QStringList LevelNames(const QString& list)
{
    QStringList names;
    for (const QString& name : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty()) names << name.trimmed();
    return names;
}

// The area itself and its holes.
std::vector<TAreaElement*> Rings(TAreaElement* area)
{
    // The outer ring comes first and the holes follow; a null area gives an empty list.
    std::vector<TAreaElement*> rings;
    if (!area) return rings;
    rings.push_back(area);
    if (THolesEntity* holes = area->Holes())
        for (int i = 0; i < holes->Count(); ++i)
            if (auto* hole = dynamic_cast<TAreaElement*>(holes->Get(i))) rings.push_back(hole);
    return rings;
}

// The border lines of an area assembled from lines, with those of its
// holes; none for a plain area.
std::vector<TPolyLineElement*> BorderLines(TAreaElement* area)
{
    // These are the area's own line objects, not copies, each listed once. ExtendArea and
    // ReturnLines compare them by address to find borders that two areas share.
    std::vector<TPolyLineElement*> lines;
    for (TAreaElement* ring : Rings(area))
        for (int i = 0; i < ring->Count(); ++i)
            if (auto* line = dynamic_cast<TPolyLineElement*>(ring->Get(i));
                line && std::find(lines.begin(), lines.end(), line) == lines.end())
                lines.push_back(line);
    return lines;
}

// The new line has no owner yet, so the caller must put it into an entity or an element.
TPolyLineElement* NewLine(std::vector<TDoubleCoord> coords)
{
    auto* line = new TPolyLineElement();
    line->SetCoords(std::move(coords));
    line->RecalculateRect();
    return line;
}

// Copies of the lines an area is made of; for a plain area, its rings as
// lines.
void CopyAreaLines(TAreaElement* area, TEntity* into)
{
    if (!area || !into) return;
    const std::vector<TPolyLineElement*> border = BorderLines(area);
    // A single line found is enough to take this branch; the rings' coordinates are read only when
    // the area holds no lines at all.
    if (!border.empty()) {
        for (TPolyLineElement* line : border)
            into->AddElement(NewLine({line->CoordsView().begin(), line->CoordsView().end()}));
        return;
    }
    for (TAreaElement* ring : Rings(area)) {
        std::vector<TDoubleCoord> c(ring->CoordsView().begin(), ring->CoordsView().end());
        // A ring of fewer than three points encloses nothing and gives no line.
        if (c.size() < 3) continue;
        // An open ring is closed by repeating its first point, so a square stored as four corners
        // becomes a line of five points. Without it the last side would be missing from the
        // border.
        if (c.front().X != c.back().X || c.front().Y != c.back().Y) c.push_back(c.front());
        into->AddElement(NewLine(std::move(c)));
    }
}

// The elements a quadtree holds over the rectangle, each once, in the
// order of the tree.
std::vector<TElement*> InWindow(TRectEntityQTree* tree, const TDoubleRect& r)
{
    std::vector<TElement*> found;
    if (!tree) return found;
    tree->QueryWindow(r, found);
    std::vector<TElement*> unique;
    // The set only remembers what was seen; the vector keeps the first occurrence of each element,
    // so the order does not depend on addresses.
    std::set<TElement*> seen;
    for (TElement* e : found)
        if (e && seen.insert(e).second) unique.push_back(e);
    return unique;
}

// Puts the lines found in the given elements into the target entity, as copies or as the very
// lines of the layers. With copies off, whatever later cuts or moves the lines changes the layers
// too.
void ExtractLines(const std::vector<TElement*>& from, TEntity* into, bool copies)
{
    if (from.empty()) return;
    // The extractor takes one input entity, so the loose elements are gathered in a temporary one.
    auto holder = std::make_unique<TQuickEntity>();
    for (TElement* e : from) holder->AddElement(e);
    auto extractor = std::make_unique<TLineExtractor>();
    extractor->CopyLines = copies;
    extractor->NoDuplicates = true;
    extractor->SetOutput(into);
    extractor->SetInput(holder.get());
    extractor->DoIt();
    extractor->SetInput(nullptr);
    extractor->SetOutput(nullptr);
    // The holder only lent the elements to the extractor, so it is emptied before it is destroyed.
    holder->Clear();
}

// Projects the point on the segment and clamps the foot to its ends. For a segment from (0,0) to
// (10,0) and the point (13,4), t is 1.3, clamped to 1, and the distance is 5. A segment of no
// length keeps t at 0, which gives the distance to its one point.
double PointSegmentDistance(double px, double py, const TDoubleCoord& a, const TDoubleCoord& b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - a.X) * dx + (py - a.Y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (a.X + t * dx), py - (a.Y + t * dy));
}

// Tests the segments in turn and stops at the first one near enough. A line of fewer than two
// points has no segment and is never hit.
bool PointOnLine(TPolyLineElement* line, double x, double y, double tolerance)
{
    const auto c = line->CoordsView();
    for (size_t i = 1; i < c.size(); ++i)
        if (PointSegmentDistance(x, y, c[i - 1], c[i]) <= tolerance) return true;
    return false;
}

// The point halfway along the line.
TDoubleCoord MiddleOfLine(TPolyLineElement* line)
{
    // Walks the segments until half the length is used up. For (0,0), (4,0), (4,6) the total is 10
    // and the half 5; the first segment takes 4, and the remaining 1 of 6 gives (4,1). An empty
    // line gives a default coordinate.
    const auto c = line->CoordsView();
    if (c.empty()) return {};
    double total = 0;
    for (size_t i = 1; i < c.size(); ++i) total += std::hypot(c[i].X - c[i - 1].X, c[i].Y - c[i - 1].Y);
    double left = total / 2;
    for (size_t i = 1; i < c.size(); ++i) {
        const double d = std::hypot(c[i].X - c[i - 1].X, c[i].Y - c[i - 1].Y);
        // Segments of no length are passed over, which also avoids dividing by zero.
        if (d > 0 && left <= d) {
            const double t = left / d;
            return {c[i - 1].X + t * (c[i].X - c[i - 1].X), c[i - 1].Y + t * (c[i].Y - c[i - 1].Y)};
        }
        left -= d;
    }
    // Reached when all the points coincide, or when rounding leaves a trace of the half after the
    // last segment.
    return c.back();
}

// Line ends closer than 0.0001 in map units count as one point, so ends that differ by rounding
// still join.
bool SamePoint(const TDoubleCoord& a, const TDoubleCoord& b)
{
    return std::hypot(a.X - b.X, a.Y - b.Y) < 1e-4;
}

// Joins lines that meet end to end where no third line meets, into as
// few lines as possible.
std::vector<std::vector<TDoubleCoord>> JoinSimple(std::vector<std::vector<TDoubleCoord>> lines)
{
    // Counts line ends at the point, not lines, so a closed line counts twice there. Two open
    // lines meeting give 2 and may be joined; a third line, or a closed one, raises the count and
    // keeps the junction.
    auto degree = [&](const TDoubleCoord& p) {
        int n = 0;
        for (const auto& l : lines) {
            if (l.size() < 2) continue;
            if (SamePoint(l.front(), p)) ++n;
            if (SamePoint(l.back(), p)) ++n;
        }
        return n;
    };
    // Each pass makes at most one join and then starts afresh, because a join changes the ends and
    // empties one of the lines. The loop ends with the first pass that joins nothing.
    bool joined = true;
    while (joined) {
        joined = false;
        for (size_t i = 0; i < lines.size() && !joined; ++i) {
            auto& a = lines[i];
            // A line that is already closed is complete and is not extended.
            if (a.size() < 2 || SamePoint(a.front(), a.back())) continue;
            for (size_t k = 0; k < lines.size() && !joined; ++k) {
                if (k == i) continue;
                auto& b = lines[k];
                if (b.size() < 2) continue;
                // Both parts are taken by value, since the result overwrites a and b is emptied.
                // The four cases below turn b round where needed: from A-B and C-B the second
                // becomes B-C, and the result is A-B-C.
                auto glue = [&](std::vector<TDoubleCoord> first, std::vector<TDoubleCoord> second) {
                    // The first point of the second part repeats the last of the first part, so it
                    // is skipped.
                    first.insert(first.end(), second.begin() + 1, second.end());
                    a = std::move(first);
                    b.clear();
                    joined = true;
                };
                if (SamePoint(a.back(), b.front()) && degree(a.back()) == 2)
                    glue(a, b);
                else if (SamePoint(a.back(), b.back()) && degree(a.back()) == 2)
                    glue(a, {b.rbegin(), b.rend()});
                else if (SamePoint(a.front(), b.back()) && degree(a.front()) == 2)
                    glue(b, a);
                else if (SamePoint(a.front(), b.front()) && degree(a.front()) == 2)
                    glue({b.rbegin(), b.rend()}, a);
            }
        }
        // Removes the line emptied by a join. It runs after the last pass too, so the result holds
        // no line of fewer than two points.
        lines.erase(std::remove_if(lines.begin(), lines.end(), [](const auto& l) { return l.size() < 2; }),
            lines.end());
    }
    return lines;
}

double LineLength(const std::vector<TDoubleCoord>& c)
{
    double total = 0;
    for (size_t i = 1; i < c.size(); ++i) total += std::hypot(c[i].X - c[i - 1].X, c[i].Y - c[i - 1].Y);
    return total;
}
}  // namespace

KAVRA_IMPLEMENT(TEditorSRFPloch, kUnit)

void TEditorSRFPloch::DescribeClass(TClassBuilder<TEditorSRFPloch>& b)
{
    using E = TEditorSRFPloch;
    // These two names go through setters that look the level up at once. The other level names are
    // plain fields that take effect at the next activation.
    b.prop("FrameLevelName", &E::FrameLevelName, &E::SetFrameLevelName);
    b.prop("TargetLevelName", &E::TargetLevelName, &E::SetTargetLevelName);
    b.prop(
        "ConstructLevelName", [](E* e) { return e->ConstructLevelName; },
        [](E* e, const QString& v) { e->ConstructLevelName = v; });
    // Read when lines are gathered for a new area: true works on copies of the construction lines,
    // false on the layers' own lines, which the cleaning may then cut.
    b.prop(
        "ConstructLevelCopy", [](E* e) { return e->ConstructLevelCopy; },
        [](E* e, bool v) { e->ConstructLevelCopy = v; });
    b.prop(
        "SluLevelName", [](E* e) { return e->SluLevelName; },
        [](E* e, const QString& v) { e->SluLevelName = v; });
    // The four default values are copied into each line BorderToSlu makes. They are narrowed to 16
    // bits there, so they have to fit that range.
    b.prop(
        "DefSluGroup", [](E* e) { return e->DefSluGroup; }, [](E* e, qint32 v) { e->DefSluGroup = v; });
    b.prop(
        "DefSluColor", [](E* e) { return e->DefSluColor; }, [](E* e, qint32 v) { e->DefSluColor = v; });
    b.prop(
        "DefSluSymbol", [](E* e) { return e->DefSluSymbol; }, [](E* e, qint32 v) { e->DefSluSymbol = v; });
    b.prop(
        "DefSluSymbolExtra", [](E* e) { return e->DefSluSymbolExtra; },
        [](E* e, qint32 v) { e->DefSluSymbolExtra = v; });
    // Any dialog tool, not only the editors' own dialog class.
    b.prop("Dialog", &E::DialogTool, &E::SetDialogTool).never();
}

TEditorSRFPloch::~TEditorSRFPloch() = default;

// The name is kept beside the handle even when no level is found, so On_Activate can look it up
// again once the level exists.
void TEditorSRFPloch::SetFrameLevelName(const QString& v)
{
    m_frameLevelName = v;
    m_frameLevel = ElementHandle(FindLevel(v));
}

void TEditorSRFPloch::SetTargetLevelName(const QString& v)
{
    m_targetLevelName = v;
    m_targetLevel = ElementHandle(FindLevel(v));
}

TTool* TEditorSRFPloch::DialogTool() const { return dynamic_cast<TTool*>(ElementFromHandle(m_dialog)); }

void TEditorSRFPloch::SetDialogTool(TTool* tool)
{
    TTool* old = DialogTool();
    if (old == tool) return;
    // A dialog of another kind is the editor's own sub-tool; a dialog tool
    // is the base's.
    if (old && !dynamic_cast<TKavraDialog*>(old)) ExchangeSubTool(m_dialog, nullptr);
    // Cleared before the new tool is set, so that ExchangeSubTool below does not take a former
    // TKavraDialog, which SetDialog looks after, for an old sub-tool.
    m_dialog = 0;
    if (auto* dialog = dynamic_cast<TKavraDialog*>(tool)) {
        SetDialog(dialog);
        m_dialog = ElementHandle(dialog);
        return;
    }
    // A tool of another kind takes the dialog's place, so the base must not keep its former one.
    SetDialog(nullptr);
    ExchangeSubTool(m_dialog, tool);
}

// Like the accessors after it, this resolves the stored handle at each call. An element of another
// type comes back as null, so callers test the result before using it.
TEntity* TEditorSRFPloch::FrameLevel() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_frameLevel));
}
TEntity* TEditorSRFPloch::TargetLevel() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_targetLevel));
}
TEntity* TEditorSRFPloch::ConstructGroup() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_constr));
}
TEntity* TEditorSRFPloch::SluGroup() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_slu)); }
TRectEntityQTree* TEditorSRFPloch::FrameQT() const
{
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_frameQT));
}
TRectEntityQTree* TEditorSRFPloch::TargetQT() const
{
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_targetQT));
}
TRectEntityQTree* TEditorSRFPloch::ConstructQT() const
{
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_constructQT));
}
TRectEntityQTree* TEditorSRFPloch::SluQT() const
{
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_sluQT));
}
TAreaElement* TEditorSRFPloch::Area() const { return dynamic_cast<TAreaElement*>(ElementFromHandle(m_area)); }
TGeometryElement* TEditorSRFPloch::GArea() const
{
    return dynamic_cast<TGeometryElement*>(ElementFromHandle(m_garea));
}
TEntity* TEditorSRFPloch::Areas() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_areas)); }
TEntity* TEditorSRFPloch::Lines() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_lines)); }
TAreaElement* TEditorSRFPloch::Frame() const
{
    return dynamic_cast<TAreaElement*>(ElementFromHandle(m_frame));
}

// The new area is held before the old one is released, so something reachable only through the old
// one is not lost in between. Setting the same area again returns early, which keeps one hold for
// one stored handle.
void TEditorSRFPloch::SetArea(TAreaElement* area)
{
    TElement* old = Area();
    if (old == area) return;
    m_area = ElementHandle(area);
    Hold(area);
    if (old) Release(old);
}

void TEditorSRFPloch::SetGArea(TGeometryElement* g)
{
    TElement* old = GArea();
    if (old == g) return;
    m_garea = ElementHandle(g);
    Hold(g);
    if (old) Release(old);
}

// The built areas are kept as a whole set, not just the chosen one, because ExtendArea looks for
// neighbouring pieces in it.
void TEditorSRFPloch::SetAreas(TEntity* areas)
{
    TElement* old = Areas();
    if (old == areas) return;
    m_areas = ElementHandle(areas);
    Hold(areas);
    if (old) Release(old);
}

void TEditorSRFPloch::SetLines(TEntity* lines)
{
    TElement* old = Lines();
    if (old == lines) return;
    m_lines = ElementHandle(lines);
    Hold(lines);
    if (old) Release(old);
}

// One exchange for all four trees: the caller passes the handle member to change, and null drops
// the tree.
void TEditorSRFPloch::SetQT(quint32& ref, TRectEntityQTree* tree)
{
    TElement* old = ElementFromHandle(ref);
    if (old == tree) return;
    ref = ElementHandle(tree);
    Hold(tree);
    if (old) Release(old);
}

// The group is made once and found again through its handle, so repeated activations reuse it
// instead of adding another.
TEntity* TEditorSRFPloch::MakeGroup(quint32& ref, const char* name)
{
    if (auto* group = dynamic_cast<TEntity*>(ElementFromHandle(ref))) return group;
    auto* group = new TOwnerEntity();
    group->SetName(QLatin1String(name));
    AddElement(group);
    ref = ElementHandle(group);
    return group;
}

void TEditorSRFPloch::EmptyGroup(TEntity* group)
{
    // The layers stay their map's; lines the editor gave back go unless
    // something else holds them.
    while (group && group->Count() > 0) {
        // The element is fetched before its removal, as the group no longer leads to it
        // afterwards. Only one left without owners is freed.
        TElement* e = group->Get(group->Count() - 1);
        group->RemoveElementIndex(group->Count() - 1);
        if (e && e->NoOwners()) TSuperList::FreeItem(e);
    }
}

// Names with no level are passed over, and the owner test keeps a level listed twice from entering
// the group twice.
void TEditorSRFPloch::FillGroup(TEntity* group, const QString& names)
{
    for (const QString& name : LevelNames(names))
        if (TEntity* level = FindLevel(name); level && !level->IsMyOwner(group)) group->AddElement(level);
}

// The order has to match the indexes On_tm_MouseMove sets: 0 over an existing area, 1 over a frame
// with room for a new one, 2 where nothing can be picked.
void TEditorSRFPloch::RegisterCursors()
{
    for (const char* name : {"SELECTAREA", "SELECTAREANEW", "NOSELECT"}) NewCursorname(QLatin1String(name));
}

void TEditorSRFPloch::PrepareQTrees()
{
    // The old trees go first, so when the frame or target level is missing no tree of an earlier
    // activation stays in use.
    SetQT(m_frameQT, nullptr);
    SetQT(m_targetQT, nullptr);
    SetQT(m_constructQT, nullptr);
    SetQT(m_sluQT, nullptr);
    TEntity* frames = FrameLevel();
    TEntity* target = TargetLevel();
    if (!frames || !target) return;
    StartProgress(QStringLiteral("Příprava vrstev..."), 0, 1);
    // Only valid elements with a rectangle are indexed; the others could not be found by place.
    auto build = [&](quint32& ref, const char* name, const std::vector<TEntity*>& levels) {
        auto* tree = new TRectEntityQTree();
        tree->SetName(QLatin1String(name));
        for (TEntity* level : levels)
            for (int i = 0; level && i < level->Count(); ++i)
                if (auto* r = dynamic_cast<TRectEntity*>(level->Get(i)); r && r->IsValid()) tree->Extend(r);
        SetQT(ref, tree);
    };
    build(m_frameQT, "Frame QT", {frames});
    build(m_targetQT, "Target QT", {target});
    auto members = [](TEntity* group) {
        std::vector<TEntity*> levels;
        for (int i = 0; group && i < group->Count(); ++i) {
            TElement* e = group->Get(i);
            // The lines the editor gave back are no levels.
            if (dynamic_cast<TGeometry*>(e) || dynamic_cast<TGeometryElement*>(e)) continue;
            if (auto* level = dynamic_cast<TEntity*>(e)) levels.push_back(level);
        }
        return levels;
    };
    // Without levels no tree is made. InWindow treats a missing tree as empty, and BorderToSlu and
    // ReturnLines make one when they add the first line.
    if (const auto levels = members(ConstructGroup()); !levels.empty())
        build(m_constructQT, "Construct QT", levels);
    if (const auto levels = members(SluGroup()); !levels.empty()) build(m_sluQT, "SLU QT", levels);
    EndProgress();
}

void TEditorSRFPloch::On_Activate()
{
    // While this status lasts, both mouse handlers return early, so no event meets half-built
    // trees. Selecting is allowed again only by the last line of the method.
    EditorStatus = gesPrepare;
    TGraphicEditor::On_Activate();
    // Nothing of an edit left unfinished stays on.
    SetAreas(nullptr);
    SetOutput(nullptr);
    SetGArea(nullptr);
    SetArea(nullptr);
    SetLines(nullptr);
    // Setting the names to themselves looks the levels up again, since levels may have been added
    // or replaced since the last activation.
    SetFrameLevelName(m_frameLevelName);
    SetTargetLevelName(m_targetLevelName);
    TEntity* constr = MakeGroup(m_constr, "CONSTR");
    TEntity* slu = MakeGroup(m_slu, "SLU");
    // Emptying, filling and indexing must follow in this order, because PrepareQTrees takes its
    // levels from the filled groups.
    EmptyGroup(constr);
    EmptyGroup(slu);
    FillGroup(constr, ConstructLevelName);
    FillGroup(slu, SluLevelName);
    PrepareQTrees();
    // With both flags off, a button release that comes before the first mouse move does nothing.
    TargetFound = false;
    FrameFound = false;
    EditorStatus = gesSelect;
}

// Returns the frame element under the point, or null. It has a finder of its own, made at the
// first call and kept, so it does not disturb the one used for the target tree.
TElement* TEditorSRFPloch::FrameAt(double x, double y)
{
    TRectEntityQTree* tree = FrameQT();
    if (!tree) return nullptr;
    auto* finder = dynamic_cast<TFindRectEntityInQTreeByXY*>(ElementFromHandle(m_frameFinder));
    if (!finder) {
        finder = new TFindRectEntityInQTreeByXY();
        AddElement(finder);
        m_frameFinder = ElementHandle(finder);
    }
    finder->SetInput(tree);
    finder->SetOutput(nullptr);
    finder->X = x;
    finder->Y = y;
    finder->Tolerance = 0;
    finder->DoIt();
    TElement* found = finder->Output();
    // The finder is reused, so it must not go on pointing at an element of the layer between
    // searches.
    finder->SetOutput(nullptr);
    return found;
}

// Runs only while selecting, so the flags and the stored point stay as they were during an open
// edit. An existing area wins over the frame beneath it, which means at most one of the flags is
// set.
void TEditorSRFPloch::On_tm_MouseMove(TKavraMessage*& message, bool&)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    TPageProjection* p = Projection();
    if (!m || !p || EditorStatus != gesSelect) return;
    X = p->GetModelX(m->FX);
    Y = p->GetModelY(m->FY);
    TargetFound = false;
    FrameFound = false;
    // Starts from the cursor for nothing found; the searches below replace it when they succeed.
    SetCursorIndex(2);
    if (TRectEntityQTree* target = TargetQT()) {
        TFindRectEntityInQTreeByXY* finder = QTFinder();
        finder->SetInput(target);
        finder->SetOutput(nullptr);
        finder->X = X;
        finder->Y = Y;
        finder->Tolerance = 0;
        finder->DoIt();
        TargetFound = finder->Output() != nullptr;
        finder->SetOutput(nullptr);
    }
    if (TargetFound) {
        SetCursorIndex(0);
        return;
    }
    FrameFound = FrameAt(X, Y) != nullptr;
    if (FrameFound) SetCursorIndex(1);
}

// Callers pair the calls: one before the dialog and one after it, or one before ExtendArea changes
// the area and one after. The area and colour must therefore not change between the two calls
// around the dialog.
void TEditorSRFPloch::XORDraw()
{
    TAreaElement* area = Area();
    if (!area) return;
    // A colour of 0 counts as not set and is replaced by the default, which then stays.
    if (Color == 0) Color = 11184810;
    DrawAreaFeedback(Device(), area, Color, Qt::BDiagPattern);
    ShowDrawing();
    ProcessPendingMessages();
}

// Gathers the lines around the frame, cleans them, builds all areas they enclose and picks the one
// containing X, Y. Returns true only when such an area was found; the collected lines and built
// areas stay held for ExtendArea and are let go by On_tm_MouseUp.
bool TEditorSRFPloch::CollectLinesAndBuildArea()
{
    SetAreas(nullptr);
    // A collection: a line the cleaning cuts leaves its pieces in it.
    auto* lines = new TPolyLineCollection();
    lines->SetName(QStringLiteral("Founded lines"));
    SetLines(lines);
    TAreaElement* frame = Frame();
    if (!frame) return false;
    // The window is the frame's bounding rectangle, so lines outside the frame itself but within
    // the rectangle are gathered too.
    const TDoubleRect window = frame->DoubleRect();
    CopyAreaLines(frame, lines);
    // Always copies, so the cleaning cannot cut the link lines of the layers.
    ExtractLines(InWindow(SluQT(), window), lines, true);
    // The borders of the areas drawn already take part as copies: the
    // cleaning cuts the lines it joins, and a line another area of the
    // layer is made of must stay as it is. An area kept as plain rings
    // (not made of lines) takes part by copies of its rings.
    for (TElement* e : InWindow(TargetQT(), window)) {
        auto* g = dynamic_cast<TGeometryElement*>(e);
        TGeometry* shape = g ? g->GetGeometry() : nullptr;
        std::vector<TAreaElement*> parts;
        if (auto* multi = dynamic_cast<TMultiAreaElement*>(shape)) {
            // The parts of a multiple area are taken one by one, so the borders of each of them
            // take part.
            for (int i = 0; i < multi->Count(); ++i)
                if (auto* part = dynamic_cast<TAreaElement*>(multi->Get(i))) parts.push_back(part);
        } else if (auto* area = dynamic_cast<TAreaElement*>(shape)) {
            parts.push_back(area);
        }
        for (TAreaElement* part : parts) CopyAreaLines(part, lines);
    }
    ExtractLines(InWindow(ConstructQT(), window), lines, ConstructLevelCopy);
    // Rectangles are brought up to date line by line before the collection is reset as a whole.
    for (int i = 0; i < lines->Count(); ++i)
        if (auto* line = dynamic_cast<TPolyLineElement*>(lines->Get(i))) line->RecalculateRect();
    lines->ResetAndUpdate();
    if (lines->Count() == 0) {
        PostTextMsg(tm_AddToProtocol, GetName() + QStringLiteral(": No lines for Area Found! "));
        return false;
    }
    // The map objects of the layers' lines taken as they are: the cleaning
    // cuts such a line into pieces, each piece a copy of the object in the
    // layer, and the object of the cut line keeps no line.
    std::vector<quint32> carriers;
    // Lists the map objects before the cleaning runs, because a cut line may no longer lead to its
    // object afterwards. Copied lines have no such owner and add nothing.
    for (int i = 0; i < lines->Count(); ++i)
        if (TElement* line = lines->Get(i))
            for (int k = 0; k < line->GetOwnersCount(); ++k)
                if (auto* g = dynamic_cast<TGeometryElement*>(line->GetOwnerEntity(k)))
                    carriers.push_back(ElementHandle(g));
    auto clear = std::make_unique<TClearLines>();
    clear->SetStatusBit(stNoProgress, true);
    clear->SetInput(lines);
    clear->DoIt();
    clear->SetInput(nullptr);
    clear->SetOutput(nullptr);
    ProcessPendingMessages();
    FreeEmptyObjects(carriers);
    lines->ResetAndUpdate();
    auto builder = std::make_unique<TAreasFromClearLines>();
    builder->SetStatusBit(stNoProgress, true);
    builder->SetInput(lines);
    builder->DoIt();
    // An output that is the input itself means that no areas were made, and it must not be taken
    // for a result or freed here.
    TElement* built = builder->Output() != lines ? builder->Output() : nullptr;
    builder->SetOutput(nullptr);
    builder->SetInput(nullptr);
    auto* areas = dynamic_cast<TEntity*>(built);
    if (!areas) {
        if (built && built->NoOwners()) TSuperList::FreeItem(built);
        return false;
    }
    SetAreas(areas);
    TAreaElement* found = nullptr;
    // Holes are passed over: a point inside a hole belongs to the area that fills it, not to the
    // hole's ring.
    for (int i = 0; i < areas->Count() && !found; ++i)
        if (auto* a = dynamic_cast<TAreaElement*>(areas->Get(i)); a && !a->IsHole() && a->XYIsInside(X, Y))
            found = a;
    SetArea(found);
    // The output is set only when an area was found, while SetArea above also clears an earlier
    // choice.
    if (found) SetOutput(found);
    return found != nullptr;
}

// Joins the built piece under the point to the chosen area. The area stays unchanged when the
// point lies outside the frame, on an area already in the target level, within the chosen area, or
// on no built piece.
void TEditorSRFPloch::ExtendArea(double x, double y)
{
    X = x;
    Y = y;
    TAreaElement* area = Area();
    TAreaElement* frame = Frame();
    TEntity* areas = Areas();
    if (!area || !frame || !areas || !frame->XYIsInside(x, y)) return;
    if (TRectEntityQTree* target = TargetQT()) {
        TFindRectEntityInQTreeByXY* finder = QTFinder();
        finder->SetInput(target);
        finder->SetOutput(nullptr);
        finder->X = x;
        finder->Y = y;
        finder->Tolerance = 0;
        finder->DoIt();
        const bool taken = finder->Output() != nullptr;
        finder->SetOutput(nullptr);
        if (taken) return;
    }
    if (area->XYIsInside(x, y)) return;
    TAreaElement* piece = nullptr;
    for (int i = 0; i < areas->Count() && !piece; ++i)
        if (auto* a = dynamic_cast<TAreaElement*>(areas->Get(i));
            a && a != area && !a->IsHole() && a->XYIsInside(x, y))
            piece = a;
    if (!piece) return;
    // The union: the border lines of both but those they share.
    std::vector<TPolyLineElement*> a = BorderLines(area);
    // Comparing addresses works because both areas come from the same cleaned lines, so a shared
    // border is one object. Two squares of four lines with one in common leave six lines. A piece
    // filling a hole made of the same lines makes that hole vanish.
    std::vector<TPolyLineElement*> b = BorderLines(piece);
    auto border = std::make_unique<TRectEntity>();
    for (TPolyLineElement* l : a)
        if (std::find(b.begin(), b.end(), l) == b.end()) border->AddAndUpdateRect(l);
    for (TPolyLineElement* l : b)
        if (std::find(a.begin(), a.end(), l) == a.end()) border->AddAndUpdateRect(l);
    if (border->Count() == 0) return;
    auto builder = std::make_unique<TAreasFromClearLines>();
    builder->SetStatusBit(stNoProgress, true);
    builder->SetInput(border.get());
    builder->DoIt();
    // Owns everything the builder made, so the pieces not used are freed on return.
    std::unique_ptr<TElement> built(builder->Output() != border.get() ? builder->Output() : nullptr);
    builder->SetOutput(nullptr);
    builder->SetInput(nullptr);
    auto* made = dynamic_cast<TEntity*>(built.get());
    TAreaElement* joined = nullptr;
    for (int i = 0; made && i < made->Count(); ++i)
        if (auto* u = dynamic_cast<TAreaElement*>(made->Get(i));
            u && !u->IsHole() && (!joined || u->WholeArea() > joined->WholeArea()))
            joined = u;
    while (border->Count() > 0) border->RemoveElementIndex(border->Count() - 1);
    if (!joined) return;
    // Taken out of the builder's result first, or the joined area would be freed together with it.
    made->RemoveElement(joined);
    areas->AddElement(joined);
    // Output and chosen area move to the joined one before the two old areas are freed, so neither
    // is left pointing at a freed element.
    SetOutput(joined);
    SetArea(joined);
    areas->FreeElement(area);
    areas->FreeElement(piece);
}

void TEditorSRFPloch::FreeEmptyObjects(const std::vector<quint32>& objects)
{
    // Objects are listed by handle and looked up again here. Those that still have a shape are
    // kept, so a caller may list candidates without checking them.
    for (quint32 handle : objects)
        if (auto* g = dynamic_cast<TGeometryElement*>(ElementFromHandle(handle)); g && g->NoGeometry()) {
            // The object is taken out of its layers before it is freed, so none of them keeps a
            // pointer to it.
            RemoveElementOwners(g);
            TSuperList::FreeItem(g);
        }
}

// Makes the chosen area the holder of its border lines: they are taken out of every owner that is
// not an area, such as layers, map objects and the collected list. With no area chosen it only
// lets go of the collected lines, as at the end of On_tm_MouseUp.
void TEditorSRFPloch::ReleaseCollectedLines()
{
    std::vector<quint32> emptied;
    if (TAreaElement* area = Area())
        for (TPolyLineElement* line : BorderLines(area))
            for (int k = line->GetOwnersCount() - 1; k >= 0; --k) {
                TEntity* owner = line->GetOwnerEntity(k);
                if (!owner || dynamic_cast<TAreaElement*>(owner)) continue;
                owner->RemoveElement(line);
                if (auto* g = dynamic_cast<TGeometryElement*>(owner); g && g->NoGeometry())
                    emptied.push_back(ElementHandle(g));
            }
    // A map object of a layer whose line the area took is left without a
    // shape: it goes, so that no layer keeps an object of nothing.
    FreeEmptyObjects(emptied);
    SetLines(nullptr);
}

// Turns the border of the chosen area into link lines, leaving out the parts that run along the
// frame or along existing link lines. It works on copies, so the area keeps its own border.
void TEditorSRFPloch::BorderToSlu()
{
    TAreaElement* area = Area();
    TEntity* slu = SluGroup();
    if (!area || !slu) return;
    auto border = std::make_unique<TPolyLineCollection>();
    CopyAreaLines(area, border.get());
    border->ResetAndUpdate();
    auto* fl = new TPolyLineCollection();
    fl->SetName(QStringLiteral("FL"));
    // From here to the end of the method the line slot holds the fixed lines instead of the
    // collected ones.
    SetLines(fl);
    CopyAreaLines(Frame(), fl);
    ExtractLines(InWindow(SluQT(), area->DoubleRect()), fl, true);
    for (int i = 0; i < fl->Count(); ++i)
        if (auto* line = dynamic_cast<TPolyLineElement*>(fl->Get(i))) line->RecalculateRect();
    fl->ResetAndUpdate();
    auto clear = std::make_unique<TClearLines>();
    clear->SetStatusBit(stNoProgress, true);
    // The snap distance equals the tolerance of the test for parts lying along a fixed line below;
    // change the two together.
    clear->SetSnapDistance(0.01);
    clear->SetFixedLines(fl);
    clear->SetInput(border.get());
    clear->DoIt();
    clear->SetFixedLines(nullptr);
    clear->SetInput(nullptr);
    clear->SetOutput(nullptr);
    ProcessPendingMessages();
    // The parts along the stand group's border or along link-loop lines
    // are dropped.
    for (int i = border->Count() - 1; i >= 0; --i) {
        auto* line = dynamic_cast<TPolyLineElement*>(border->Get(i));
        if (!line) continue;
        // One point is tested for the whole piece. That relies on the cleaning having cut the
        // border where it meets the fixed lines, so a piece runs along one of them or apart from
        // it. An end point would not do, since it may touch a fixed line that the piece only
        // meets.
        const TDoubleCoord middle = MiddleOfLine(line);
        bool along = false;
        for (int k = 0; k < fl->Count() && !along; ++k)
            if (auto* f = dynamic_cast<TPolyLineElement*>(fl->Get(k)))
                along = PointOnLine(f, middle.X, middle.Y, 0.01);
        if (along) border->FreeElementIndex(i);
    }
    std::vector<std::vector<TDoubleCoord>> rest;
    for (int i = 0; i < border->Count(); ++i)
        if (auto* line = dynamic_cast<TPolyLineElement*>(border->Get(i)))
            rest.emplace_back(line->CoordsView().begin(), line->CoordsView().end());
    for (auto& coords : JoinSimple(std::move(rest))) {
        // Remnants shorter than 0.001 are dropped, so no link line is made of a rounding leftover.
        if (coords.size() < 2 || LineLength(coords) < 0.001) continue;
        auto* element = new TOrvikLineElement();
        element->Druh = qint16(DefSluGroup);
        element->Barva = qint16(DefSluColor);
        element->Znacka = qint16(DefSluSymbol);
        element->Symbol = qint16(DefSluSymbolExtra);
        TPolyLineElement* line = NewLine(std::move(coords));
        line->CalculateLabelProps();
        element->SetGeometry(line);
        element->Update();
        // The line goes into the editor's own group and not into a named layer, and the next
        // activation empties that group.
        slu->AddElement(element);
        // The tree is extended at once, so the next area built in this session already takes the
        // new line into account.
        if (TRectEntityQTree* tree = SluQT())
            tree->Extend(element);
        else {
            auto* made = new TRectEntityQTree();
            made->SetName(QStringLiteral("SLU QT"));
            made->Extend(element);
            SetQT(m_sluQT, made);
        }
    }
    SetLines(nullptr);
}

// Gives the border lines of an area about to be deleted back to the construction group, except
// those another area still uses. The map object itself is left out of the comparison, otherwise
// all its lines would count as shared.
void TEditorSRFPloch::ReturnLines(TAreaElement* area, TGeometryElement* object)
{
    TEntity* constr = ConstructGroup();
    if (!constr || !area) return;
    // The border lines of the other areas of the layer around this one.
    std::vector<TPolyLineElement*> others;
    for (TElement* e : InWindow(TargetQT(), area->DoubleRect())) {
        auto* g = dynamic_cast<TGeometryElement*>(e);
        if (!g || g == object) continue;
        TGeometry* shape = g->GetGeometry();
        std::vector<TAreaElement*> parts;
        if (auto* multi = dynamic_cast<TMultiAreaElement*>(shape)) {
            for (int i = 0; i < multi->Count(); ++i)
                if (auto* part = dynamic_cast<TAreaElement*>(multi->Get(i))) parts.push_back(part);
        } else if (auto* a = dynamic_cast<TAreaElement*>(shape)) {
            parts.push_back(a);
        }
        for (TAreaElement* part : parts)
            for (TPolyLineElement* line : BorderLines(part)) others.push_back(line);
    }
    for (TPolyLineElement* line : BorderLines(area)) {
        // A line that is already in the group is not added a second time.
        if (line->IsMyOwner(constr)) continue;
        // A line along another area stays that area's border only.
        const TDoubleCoord middle = MiddleOfLine(line);
        bool shared = false;
        // Two areas may have the same border as one object or as separate lines in the same place,
        // so both the address and the middle point are compared.
        for (TPolyLineElement* other : others)
            if (other == line || PointOnLine(other, middle.X, middle.Y, 1e-6)) shared = true;
        for (int k = 0; k < line->GetOwnersCount() && !shared; ++k) {
            auto* owner = dynamic_cast<TAreaElement*>(line->GetOwnerEntity(k));
            if (!owner) continue;
            // A hole's ring stands for the area it lies in. A line bordering a hole of this very
            // area is therefore not shared, while a line held by any other area is.
            TAreaElement* ring = owner->IsHole() && owner->HoleOwnerArea() ? owner->HoleOwnerArea() : owner;
            shared = ring != area;
        }
        if (shared) continue;
        // From now on the group owns the line too, so it outlasts the area that RunDialog frees
        // next.
        constr->AddElement(line);
        if (TRectEntityQTree* tree = ConstructQT())
            tree->Extend(line);
        else {
            auto* made = new TRectEntityQTree();
            made->SetName(QStringLiteral("Construct QT"));
            made->Extend(line);
            SetQT(m_constructQT, made);
        }
    }
}

// Shows the area in the dialog and acts on its result: 1 files a new area or marks an existing one
// as changed, 3 deletes an existing one, 4 turns the border into link lines. With any other
// result, or with 3 for an area not yet filed, nothing is changed here.
void TEditorSRFPloch::RunDialog()
{
    TTool* dialog = DialogTool();
    TAreaElement* area = Area();
    if (!dialog || !area) return;
    TGeometryElement* existing = GArea();
    auto* kavraDialog = dynamic_cast<TKavraDialog*>(dialog);
    XORDraw();
    if (kavraDialog)
        kavraDialog->SetCaption(existing ? QStringLiteral("Stará plocha") : QStringLiteral("Nová plocha"));
    // An existing area goes in as its map object, a new one as the bare shape, for which the
    // dialog is to make the object.
    dialog->SetInput(existing ? static_cast<TElement*>(existing) : area);
    // Cleared so that an output found after the run comes from this run.
    dialog->SetOutput(nullptr);
    // A dialog tool need not know the frames; each is passed, as a handle in text form, only if it
    // has the property.
    if (dialog->HasPropertyByName(QStringLiteral("BigFrame")))
        dialog->SetPropertyStringByName(QStringLiteral("BigFrame"), ElementHandleText(BigFrame()));
    if (dialog->HasPropertyByName(QStringLiteral("Frame")))
        dialog->SetPropertyStringByName(QStringLiteral("Frame"), ElementHandleText(Frame()));
    dialog->DoIt();
    XORDraw();
    // A tool that is not a TKavraDialog must report its result through a property named Result.
    const int result
        = kavraDialog ? kavraDialog->Result : dialog->GetPropertyIntByName(QStringLiteral("Result"));
    TEntity* target = TargetLevel();
    if (result == 1) {
        auto* made = dynamic_cast<TGeometryElement*>(dialog->Output());
        if (!existing && made) {
            // Done while Area still leads to the shape, and before the new object enters the
            // layer: the border lines leave their old layers and the emptied objects go.
            ReleaseCollectedLines();
            SetGArea(made);
            // A dialog that hung the area under a stand group leaves it
            // there too.
            if (target && !made->IsMyOwner(target)) {
                target->AddElement(made);
                if (auto* r = dynamic_cast<TRectEntity*>(target)) r->UpdateRect(made);
            }
            // Without this the new area could not be found by the mouse until the next activation.
            if (TRectEntityQTree* tree = TargetQT()) tree->Extend(made);
        }
        // Applies to new and existing objects alike: a missing UUID is created and an existing one
        // kept, while the user's ID and the time are written anew.
        if (TGeometryElement* g = GArea()) {
            if (g->UUID().isEmpty()) g->CreateUUID();
            if (TWorld* world = World()) g->SetUID(world->UID);
            g->SetTimeStamp(NowAsDateTime());
            PostMsgToOwners(tm_ReViewByElement, g, false);
        }
        PostMsg(tm_ModelChanged, nullptr, nullptr, false);
        ProcessPendingMessages();
    } else if (result == 3 && existing) {
        // Has to come before the object is freed, because the lines are read from its shape.
        if (dialog->HasPropertyByName(QStringLiteral("ReturnLines"))
            && dialog->GetPropertyBooleanByName(QStringLiteral("ReturnLines")))
            ReturnLines(area, existing);
        // The UUID is noted in the layer while the object still exists to be asked for it.
        if (auto* collection = dynamic_cast<TGeometryElementCollection*>(target))
            collection->AddDeletedUUID(existing->UUID());
        // Stands in for the deleted element in the redraw message, so its rectangle is copied
        // before the element is freed.
        auto* gone = new TRectEntity();
        gone->SetByDoubleRect(existing->DoubleRect());
        // The editor lets go first; the element still has its layer.
        SetInput(nullptr);
        SetOutput(nullptr);
        SetArea(nullptr);
        SetGArea(nullptr);
        RemoveElementOwners(existing);
        TSuperList::FreeItem(existing);
        // The layer's extent may shrink with the deleted area, so it is computed again.
        if (auto* r = dynamic_cast<TRectEntity*>(target)) r->ResetAndUpdate();
        PostMsgToOwners(tm_ReViewByElement, gone, true);
        PostMsg(tm_ModelChanged, nullptr, nullptr, false);
        ProcessPendingMessages();
    } else if (result == 4) {
        auto* gone = new TRectEntity();
        gone->SetByDoubleRect(area->DoubleRect());
        BorderToSlu();
        PostMsgToOwners(tm_ReViewByElement, gone, true);
        PostMsg(tm_ModelChanged, nullptr, nullptr, false);
        ProcessPendingMessages();
    }
    dialog->SetInput(nullptr);
    dialog->SetOutput(nullptr);
}

void TEditorSRFPloch::On_tm_MouseUp(TKavraMessage*& message, bool& handled)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    TPageProjection* p = Projection();
    if (!m || !p || EditorStatus == gesPrepare || m->FButton != mbLeft) return;
    // The flags come from the last mouse move while selecting; when neither is set, the event is
    // left to others.
    if (!TargetFound && !FrameFound) return;
    handled = true;
    const bool shift = (m->FShift & ssShift) != 0;
    // An edit kept open by Shift goes on here. The new point may extend the area; with Shift still
    // down the edit stays open, without it the dialog follows.
    if (EditorStatus == gesEdit && Area()) {
        XORDraw();
        ExtendArea(p->GetModelX(m->FX), p->GetModelY(m->FY));
        if (shift) {
            XORDraw();
            return;
        }
    } else {
        X = p->GetModelX(m->FX);
        Y = p->GetModelY(m->FY);
        // Both frames are cleared first, so a search that finds nothing does not leave those of an
        // earlier area.
        m_bigFrame = 0;
        m_frame = 0;
        if (TargetFound) {
            TFindRectEntityInQTreeByXY* finder = QTFinder();
            finder->SetInput(TargetQT());
            finder->SetOutput(nullptr);
            finder->X = X;
            finder->Y = Y;
            finder->Tolerance = 0;
            finder->DoIt();
            auto* g = dynamic_cast<TGeometryElement*>(finder->Output());
            finder->SetOutput(nullptr);
            if (g) {
                SetGArea(g);
                // For an object of several areas this picks the one under the mouse; the whole
                // shape is used when that gives no area.
                auto* shape = dynamic_cast<TAreaElement*>(g->GetSimpleGeometryByXY(X, Y, 0));
                if (!shape) shape = dynamic_cast<TAreaElement*>(g->GetGeometry());
                SetArea(shape);
                SetOutput(g);
                SetInput(g);
                // The frame is looked up at the object's reference point and not at the mouse, so
                // it does not depend on where within the area the user clicked.
                TElement* big = FrameAt(g->AbsRefX(), g->AbsRefY());
                m_bigFrame = ElementHandle(big);
                if (auto* bg = dynamic_cast<TGeometryElement*>(big))
                    m_frame = ElementHandle(dynamic_cast<TAreaElement*>(
                        bg->GetSimpleGeometryByXY(g->AbsRefX(), g->AbsRefY(), 0)));
            }
        } else {
            TElement* big = FrameAt(X, Y);
            m_bigFrame = ElementHandle(big);
            if (auto* bg = dynamic_cast<TGeometryElement*>(big))
                m_frame = ElementHandle(dynamic_cast<TAreaElement*>(bg->GetSimpleGeometryByXY(X, Y, 0)));
            else if (auto* a = dynamic_cast<TAreaElement*>(big))
                m_frame = ElementHandle(a);
            // Only a built area together with Shift keeps the edit open. Without Shift control
            // falls through to the dialog, and without an area straight to the cleanup below.
            if (CollectLinesAndBuildArea() && shift) {
                EditorStatus = gesEdit;
                XORDraw();
                return;
            }
        }
    }
    // Mouse moves are ignored in this status, so those handled while the dialog is up change
    // neither the flags nor the stored point.
    EditorStatus = gesEdit;
    if (Area()) RunDialog();
    // The area goes before its lines are let go of: lines of a layer that
    // an area nobody filed was built of stay their layer's.
    SetAreas(nullptr);
    SetInput(nullptr);
    SetOutput(nullptr);
    SetGArea(nullptr);
    SetArea(nullptr);
    // The chosen area is already cleared, so this call moves no lines between owners and only
    // drops the collected ones.
    ReleaseCollectedLines();
    EditorStatus = gesSelect;
}
