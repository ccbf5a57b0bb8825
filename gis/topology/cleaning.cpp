#include "gis/topology/cleaning.h"

#include "platform/ui/userinteraction.h"

#include <algorithm>

KAVRA_IMPLEMENT(TAddEntityToQTree, "TopoClean")
KAVRA_IMPLEMENT(TFindRectEntityInQTreeByXY, "TopoClean")
KAVRA_IMPLEMENT(TQTreeHasElementOverRectangle, "TopoClean")
KAVRA_IMPLEMENT(TGeometryCheckTool, "TopoClean")

// ---------------------------------------------------------------- TAddEntityToQTree

void TAddEntityToQTree::DoIt()
{
    auto* input = dynamic_cast<TEntity*>(Input());
    if (!input) return;
    if (!Output()) {
        auto* made = new TRectEntityQTree();
        made->SetName(QStringLiteral("REQT"));
        SetOutput(made);
    }
    auto* tree = dynamic_cast<TRectEntityQTree*>(Output());
    if (!tree || input->Count() == 0) return;
    const int last = input->LastIndex();
    StartProgress(QStringLiteral("Tvorba QTree"), 0, last);
    SetProgressText(QStringLiteral("Bude se ukládat ")
        + input->GetPropertyStringByName(QStringLiteral("Count")) + QStringLiteral(" elementů"));
    const int k = std::max(last / 30, 10);
    int missing = 0;
    for (int i = 0; i <= last && i < input->Count(); ++i) {
        auto* e = dynamic_cast<TRectEntity*>(input->Get(i));
        if (e && e->IsValid() && !tree->Extend(e)) ++missing;
        if (i % k == 0) {
            SetProgress(i);
            ProcessPendingMessages();
        }
    }
    SetProgressText(QStringLiteral("OK."));
    ProcessPendingMessages();
    // An element the tree could not hold would be missing from every query.
    if (missing > 0) dx::ui::ui().message(IncompleteIndexText(missing), dx::ui::MessageKind::Warning);
}

// ---------------------------------------------------------------- TFindRectEntityInQTreeByXY

void TFindRectEntityInQTreeByXY::DescribeClass(TClassBuilder<TFindRectEntityInQTreeByXY>& b)
{
    b.prop(
        "X", [](TFindRectEntityInQTreeByXY* t) { return t->X; },
        [](TFindRectEntityInQTreeByXY* t, double v) { t->X = v; });
    b.prop(
        "Y", [](TFindRectEntityInQTreeByXY* t) { return t->Y; },
        [](TFindRectEntityInQTreeByXY* t, double v) { t->Y = v; });
    b.prop(
        "Tolerance", [](TFindRectEntityInQTreeByXY* t) { return t->Tolerance; },
        [](TFindRectEntityInQTreeByXY* t, double v) { t->Tolerance = v; });
}

namespace {

bool ClosedSquareHolds(const TQTree* node, double x, double y)
{
    const TDoubleRect s = node->Square();
    return s.MinX <= x && x <= s.MaxX && s.MinY <= y && y <= s.MaxY;
}

// Depth first through every node whose closed square holds the point.
TElement* FindInLeaves(TQTree* node, double x, double y, double tolerance)
{
    if (!ClosedSquareHolds(node, x, y)) return nullptr;
    if (node->IsLeaf()) {
        const TQTreeEntries& entries = node->Entries();
        for (int i = 0; i < entries.size(); ++i) {
            auto* r = dynamic_cast<TRectEntity*>(entries.element(i));
            if (r && r->IsHitByXY(x, y, tolerance)) return r;
        }
        return nullptr;
    }
    for (int i = 0; i < 4; ++i)
        if (TQTree* kid = node->Kid(i))
            if (TElement* hit = FindInLeaves(kid, x, y, tolerance)) return hit;
    return nullptr;
}

}  // namespace

void TFindRectEntityInQTreeByXY::DoIt()
{
    if (Busy()) return;
    SetStatusBit(stBusy, true);
    try {
        SetOutput(nullptr);
        if (auto* tree = dynamic_cast<TRectEntityQTree*>(Input()))
            SetOutput(FindInLeaves(tree, X, Y, Tolerance));
    } catch (...) {
        SetStatusBit(stBusy, false);
        throw;
    }
    SetStatusBit(stBusy, false);
}

// ---------------------------------------------------------------- TQTreeHasElementOverRectangle

void TQTreeHasElementOverRectangle::DescribeClass(TClassBuilder<TQTreeHasElementOverRectangle>& b)
{
    b.prop("REntity", &TQTreeHasElementOverRectangle::REntity, &TQTreeHasElementOverRectangle::SetREntity);
}

TRectEntity* TQTreeHasElementOverRectangle::REntity() const
{
    return dynamic_cast<TRectEntity*>(ElementFromHandle(m_rentity));
}

void TQTreeHasElementOverRectangle::SetREntity(TElement* e)
{
    m_rentity = dynamic_cast<TRectEntity*>(e) ? ElementHandle(e) : 0;
}

void TQTreeHasElementOverRectangle::DoIt()
{
    auto* tree = dynamic_cast<TQTree*>(Input());
    TRectEntity* r = REntity();
    if (!tree || !r) return;
    Result
        = tree->HasElementOverRectangle(r->DoubleRect()) ? QStringLiteral("true") : QStringLiteral("false");
}

// ---------------------------------------------------------------- TGeometryCheckTool

void TGeometryCheckTool::DescribeClass(TClassBuilder<TGeometryCheckTool>& b)
{
    b.prop("Layer", &TGeometryCheckTool::Layer, &TGeometryCheckTool::SetLayer);
}

TEntity* TGeometryCheckTool::Layer() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_layer)); }
void TGeometryCheckTool::SetLayer(TEntity* e) { m_layer = ElementHandle(e); }
