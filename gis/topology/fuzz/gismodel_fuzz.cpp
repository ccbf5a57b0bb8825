// libFuzzer target: any bytes as a model file of the GIS engine's classes
// (shapes, areas and their holes, multi-geometries, collections, pages and
// coordinate systems, quadtrees and line-end cells, nodes and branches), in
// either format. Loading must end in a root or a failed load, never in a
// crash, a hang or a leak; what a loaded map is then used for must hold as
// well: the vertices, lengths and areas of every shape, its rectangle
// recomputed, the queries of every loaded quadtree, the nodes' branches, and
// the tree saved again in both formats and read back. Everything loaded is
// freed the way its users free it: the root with its tree, then each loaded
// element nobody holds; a leak report is a fault.
#include "cmake/fuzz/fuzzinput.h"
#include "core/model/entity.h"
#include "core/registration.h"
#include "core/stream/fuzz/modelinput.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geometry.h"
#include "gis/index/qtree.h"
#include "gis/topology/nodes.h"
#include "gis/topology/registration.h"
#include "platform/ui/headlessui.h"

#include <cstdint>

namespace {
QString g_folder;

// Inputs beyond this are passed over: a map's worth of shapes is not
// needed to reach any reader path, and long inputs only slow the search.
constexpr size_t kMaxInput = 64 * 1024;

volatile double g_sink = 0;

void UseShape(TPolyElement* poly)
{
    double sum = 0;
    for (const TDoubleCoord& c : poly->CoordsView()) sum += c.X + c.Y;
    sum += poly->CoordsCount();
    sum += poly->Length();
    sum += poly->Area();
    if (auto* area = dynamic_cast<TAreaElement*>(poly)) {
        sum += area->RealArea();
        sum += area->WholeArea();
        sum += area->XYIsInside(0, 0);
    }
    poly->RecalculateRect();
    const TDoubleRect r = poly->DoubleRect();
    g_sink = sum + r.MinX + r.MaxY;
}

void UseQuadtree(TQTree* tree)
{
    const TDoubleRect square = tree->Square();
    std::vector<TElement*> found;
    tree->QueryWindow(square, found);
    tree->QueryPoint((square.MinX + square.MaxX) / 2, (square.MinY + square.MaxY) / 2, 1, found);
    tree->QueryPoint(square.MinX, square.MinY, 0, found);
    g_sink = double(found.size()) + tree->HasElementOverRectangle(square) + tree->ElementsCount()
        + tree->LeavesCount();
    TQTreeWalker walker;
    int steps = 0;
    for (TElement* e
         = walker.GetFirstElementForRectangle(tree, square.MinX, square.MinY, square.MaxX, square.MaxY, 0);
         e && steps < 100000; e = walker.GetNextElement())
        ++steps;
    g_sink = steps;
}

void UseNode(TNode* node)
{
    const int n = node->BranchCount();
    double sum = node->NodeX() + node->NodeY();
    for (int k = 0; k < n; ++k) {
        TNodeBranch* b = node->Branch(k);
        if (!b) continue;
        sum += b->Angle() + b->MAngle() + b->X2() + b->Y2();
        sum += node->GetNextBranchLeft(b) != nullptr;
        sum += node->GetNextBranchRight(b) != nullptr;
    }
    g_sink = sum;
}

void Use(const std::vector<quint32>& loaded)
{
    for (quint32 h : loaded) {
        TElement* e = ElementFromHandle(h);
        try {
            if (auto* poly = dynamic_cast<TPolyElement*>(e)) UseShape(poly);
            if (auto* tree = dynamic_cast<TQTree*>(e); tree && tree->Top() == tree) UseQuadtree(tree);
            if (auto* node = dynamic_cast<TNode*>(e)) UseNode(node);
        } catch (const Exception&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static dx::ui::HeadlessUi ui;
    static dx::ui::ScopedUi scoped(ui);
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterTopologyClasses();
    g_folder = dx::fuzz::InputFolder(QStringLiteral("gismodel_fuzz"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) return 0;
    const QString path = g_folder + QStringLiteral("/input.kvr");
    dx::fuzz::WriteInput(path, data, size);
    dx::fuzz::RunModelInput(path, g_folder, Use);
    return 0;
}
