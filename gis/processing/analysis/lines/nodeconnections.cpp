/*
 * Finds the places where line ends meet and the vertices where a line bends sharply. The node
 * search reads the lines into a quadtree, then runs a chain of leaf walkers over it that create
 * nodes, connect them and pass those with the wanted number of branches to the output. Such nodes
 * can be traced back to the map objects of a layer by a second tool. The search for sharp bends
 * needs no quadtree and measures the angle at the inner vertices of each line.
 */
#include "gis/processing/analysis/lines/nodeconnections.h"

#include "core/model/registry.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/page.h"
#include "gis/geometry/planegeo.h"
#include "gis/index/walkers.h"
#include "gis/topology/nodes.h"
#include "platform/ui/userinteraction.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace {
const char* const kUnit = "t_NodeConnections";

// Runs a leaf walker over the index.
void RunOver(TTool* tool, TElement* index)
{
    // The tool is freed on return, so its settings and output have to be set before the call; the
    // index stays the caller's.
    std::unique_ptr<TTool> owned(tool);
    tool->SetInput(index);
    tool->DoIt();
}

// The polyline of a map object or the polyline itself; none otherwise.
TPolyLineElement* LineOf(TElement* e)
{
    if (auto* l = dynamic_cast<TPolyLineElement*>(e)) return l;
    if (auto* g = dynamic_cast<TGeometryElement*>(e))
        return dynamic_cast<TPolyLineElement*>(g->GetGeometry());
    return nullptr;
}
}  // namespace

// ---------------------------------------------------------------- TFindBreakLineConnections

KAVRA_IMPLEMENT(TFindBreakLineConnections, kUnit)

void TFindBreakLineConnections::DescribeClass(TClassBuilder<TFindBreakLineConnections>& b)
{
    using E = TFindBreakLineConnections;
    b.prop(
        "ConnectionsNumber", [](E* e) { return e->ConnectionsNumber; },
        [](E* e, qint32 v) { e->ConnectionsNumber = v; });
    b.prop(
        "AllNodes", [](E* e) { return e->AllNodes; }, [](E* e, bool v) { e->AllNodes = v; });
    b.prop(
        "ByProjection", [](E* e) { return e->ByProjection; }, [](E* e, bool v) { e->ByProjection = v; });
    b.prop("Projection", &E::Projection, &E::SetProjection);
}

TProjection* TFindBreakLineConnections::Projection() const
{
    return dynamic_cast<TProjection*>(ElementFromHandle(m_projection));
}

void TFindBreakLineConnections::SetProjection(TProjection* p) { m_projection = ElementHandle(p); }

void TFindBreakLineConnections::DoIt()
{
    auto* input = dynamic_cast<TRectEntity*>(Input());
    if (!input) return;
    QString title;
    if (AllNodes) {
        // To the filter step 0 means any number of branches. That is why, without AllNodes, values
        // below 1 are raised to 1.
        ConnectionsNumber = 0;
        title = QStringLiteral("Uzly");
    } else {
        if (ConnectionsNumber < 1) ConnectionsNumber = 1;
        title = ConnectionsNumber == 1
            ? QStringLiteral("Volné konce")
            : QStringLiteral("Uzly s počtem ") + QString::number(ConnectionsNumber);
    }
    const bool progress = input->Count() > 100;
    if (progress) StartProgress(title, 0, 5);
    // Value 0 changes the text alone, ahead of a step; 1 to 5 also move the bar once the step is
    // done. Inputs of up to 100 elements show nothing.
    auto step = [&](const char* text, int value) {
        if (!progress) return;
        SetProgressText(QString::fromUtf8(text));
        if (value > 0) SetProgress(value);
    };

    // ByProjection without a projection acts as if it were off, and the whole input is searched.
    TProjection* projection = ByProjection ? Projection() : nullptr;
    const TDoubleRect view = projection ? projection->ModelView() : TDoubleRect {};
    std::unique_ptr<TRectEntity> working(new TRectEntity());
    for (int i = 0; i < input->Count(); ++i) {
        TElement* e = input->Get(i);
        if (projection) {
            auto* r = dynamic_cast<TRectEntity*>(e);
            if (!r || !r->IsOverRegion(view.MinX, view.MinY, view.MaxX, view.MaxY)) continue;
        }
        working->AddElement(e);
    }
    working->ResetAndUpdate();

    // An output set beforehand is kept and added to.
    auto* output = dynamic_cast<TEntity*>(Output());
    if (!output) {
        output = new TOwnerEntity();
        SetOutput(output);
    }

    step("Načítání linií do QTREE", 0);
    std::unique_ptr<TReadLinesIntoQTree> read(new TReadLinesIntoQTree());
    read->SetInput(working.get());
    read->DoIt();
    std::unique_ptr<TElement> index(read->Output());
    read.reset();
    step("Načítání linií do QTREE", 1);
    if (index) {
        step("Vytváření uzlů v QTREE", 0);
        // The order of the walkers matters: connecting needs the nodes, the filter counts the
        // connected branches, and the relations to the lines are cut only after that.
        RunOver(new TPutNodesIntoQTree(), index.get());
        step("Vytváření uzlů v QTREE", 2);
        step("Zapojování uzlů v QTree", 0);
        auto* connect = new TNodesConector();
        // Nodes of two branches have to reach the filter, as ConnectionsNumber 2 asks for them.
        connect->DeletePseudoNodes = false;
        connect->JoinDifferentLines = false;
        connect->MaxCoordsCount = 200;
        RunOver(connect, index.get());
        step("Zapojování uzlů v QTree", 3);
        step("Hledání osamělých smutných uzlů v QTree", 0);
        auto* single = new TFindSingleNodesInQTree();
        single->ConnectionsNumber = ConnectionsNumber;
        single->SetOutput(output);
        RunOver(single, index.get());
        step("Hledání osamělých smutných uzlů v QTree", 4);
        step("Rušení QTree vazeb na linie", 0);
        RunOver(new TDeleteDirectRelationsToLinesInQTree(), index.get());
        step("Rušení QTree vazeb na linie", 5);
    }
    step("OK.", 0);
    for (int i = working->Count() - 1; i >= 0; --i) working->RemoveElement(working->Get(i));
    working.reset();
    index.reset();

    if (projection) {
        // An element that reaches into the view also brings in its nodes outside it. With a view
        // from 0 to 100 both ways, a line from (50,50) to (150,50) is read, but its node at x =
        // 150 is freed here; a node exactly on the border goes too. Backwards, since freeing
        // shortens the list.
        for (int i = output->Count() - 1; i >= 0; --i) {
            auto* node = dynamic_cast<TNode*>(output->Get(i));
            if (!node) continue;
            const double x = node->NodeX(), y = node->NodeY();
            const bool inside = view.MinX < x && x < view.MaxX && view.MinY < y && y < view.MaxY;
            if (!inside) output->FreeElement(node);
        }
    }
    if (progress) EndProgress();
}

// ---------------------------------------------------------------- TFindSingleNodesInQTree

KAVRA_IMPLEMENT(TFindSingleNodesInQTree, kUnit)

void TFindSingleNodesInQTree::Process(TElement* element)
{
    CountLeaf();
    // A standard exception is reported for this leaf and does not reach the walker.
    try {
        auto* out = dynamic_cast<TEntity*>(Output());
        TOwnerEntity* nodes = CellNodes(static_cast<TEntity*>(element), false);
        if (!out || !nodes) return;
        // Backwards, so the walk holds even if adding a node to the output takes it out of the
        // cell's list.
        for (int i = nodes->Count() - 1; i >= 0; --i) {
            auto* node = dynamic_cast<TNode*>(nodes->Get(i));
            if (node && (ConnectionsNumber == 0 || ConnectionsNumber == node->BranchCount()))
                out->AddElement(node);
        }
    } catch (const std::exception&) {
        dx::ui::ui().message(QStringLiteral("Chyba v FindSingleNodesInQTree"), dx::ui::MessageKind::Error);
    }
}

// ---------------------------------------------------------------- TFindLinesInNodesForEntity

KAVRA_IMPLEMENT(TFindLinesInNodesForEntity, kUnit)

void TFindLinesInNodesForEntity::DescribeClass(TClassBuilder<TFindLinesInNodesForEntity>& b)
{
    using E = TFindLinesInNodesForEntity;
    b.prop("LinesEntity", &E::LinesEntity, &E::SetLinesEntity);
}

void TFindLinesInNodesForEntity::DoIt()
{
    auto* nodes = dynamic_cast<TEntity*>(Input());
    TEntity* lines = LinesEntity();
    if (!nodes || !lines) return;
    // Set before the check for an empty list, so no nodes give an empty result, while a missing
    // input or layer leaves the output untouched.
    auto* out = new TOwnerEntity();
    SetOutput(out);
    if (nodes->Count() == 0) return;
    StartProgress(QStringLiteral("Extrakce linií z uzlů ..."), 0, nodes->LastIndex());
    for (int i = 0; i < nodes->Count(); ++i) {
        SetProgress(i);
        ProcessPendingMessages();
        auto* node = dynamic_cast<TNode*>(nodes->Get(i));
        if (!node) continue;
        // One polyline is looked up per node, so a node yields at most one object. A line with two
        // free ends turns up in two nodes, and the IndexOf check lists its owner once.
        auto* line
            = dynamic_cast<TPolyLineElement*>(node->FindElementClass(&TPolyLineElement::StaticClass()));
        if (!line) continue;
        TElement* owner = line->FindClassWithOwnerInOwners(&TGeometryElement::StaticClass(), lines);
        if (owner && out->IndexOf(owner) < 0) out->AddElement(owner);
    }
    EndProgress();
}

// ---------------------------------------------------------------- TFindSingularities

KAVRA_IMPLEMENT(TFindSingularities, kUnit)

void TFindSingularities::DescribeClass(TClassBuilder<TFindSingularities>& b)
{
    using E = TFindSingularities;
    b.prop(
        "Angle", [](E* e) { return e->Angle; }, [](E* e, double v) { e->Angle = v; });
    b.prop(
        "NoBorderPoints", [](E* e) { return e->NoBorderPoints; },
        [](E* e, bool v) { e->NoBorderPoints = v; });
    b.prop(
        "BorderLength", [](E* e) { return e->BorderLength; }, [](E* e, double v) { e->BorderLength = v; });
}

void TFindSingularities::DoIt()
{
    Error = 0;
    // 0 stands for unset; the default of 135 degrees, in radians, is written back to the property.
    if (Angle == 0) Angle = 3 * std::numbers::pi / 4;
    auto* input = dynamic_cast<TEntity*>(Input());
    if (!input) {
        Error = 1;
        return;
    }
    if (NoBorderPoints && BorderLength == 0) BorderLength = 10;
    auto* output = dynamic_cast<TEntity*>(Output());
    if (!output) {
        output = new TRectEntity();
        SetOutput(output);
    }
    const bool progress = input->LastIndex() > 600;
    if (progress) StartProgress(QStringLiteral("Singularity"), 0, input->LastIndex());
    for (int i = 0; i < input->Count(); ++i) {
        if (progress && i % 50 == 0) SetProgress(i);
        TPolyLineElement* line = LineOf(input->Get(i));
        if (!line) continue;
        const int n = line->CoordsCount();
        if (n < 3) continue;
        const std::span<const TDoubleCoord> v = line->CoordsView();
        const std::vector<TDoubleCoord> c(v.begin(), v.end());
        auto distance = [&](int a, int b) { return std::hypot(c[b].X - c[a].X, c[b].Y - c[a].Y); };
        for (int k = 1; k <= n - 2; ++k) {
            if (NoBorderPoints) {
                // With BorderLength 10, a first segment of length 5 rules out vertex 1, while one
                // of exactly 10 does not. The last segment does the same for the last inner
                // vertex. In a line of three vertices, vertex 1 is both, and the first segment
                // decides.
                if (k == 1 && distance(0, 1) < BorderLength) continue;
                if (n > 3 && k == n - 2 && distance(n - 1, n - 2) < BorderLength) continue;
            }
            const double angle = GiveAngleAtVertex(c[k - 1], c[k], c[k + 1]);
            // Under the default limit a vertex of 90 degrees is recorded, and so is one of exactly
            // 135; one of 170 is passed over.
            if (angle > Angle) continue;
            auto* s = new TSingularity();
            s->SetLine(line);
            s->SetCoordIndex(k);
            s->SetSX(c[k].X);
            s->SetSY(c[k].Y);
            s->SetSAngle(angle);
            // A square two units wide gives the point an extent: (50,20) covers 49 to 51 by 19 to
            // 21.
            s->SetByDoubleRect({c[k].X - 1, c[k].Y - 1, c[k].X + 1, c[k].Y + 1});
            output->AddElement(s);
        }
    }
    // Done once after the loop, since plain AddElement is used for the single finds.
    if (auto* rect = dynamic_cast<TRectEntity*>(output)) rect->ResetAndUpdate();
    if (progress) EndProgress();
}
