// Writes model files of the GIS engine's classes as seeds of gismodel_fuzz:
// gismodel_fuzz_seeds DIR makes DIR afresh and writes every seed in both
// formats (NAME.kvr, NAME.tpf): small maps of the kinds the engine keeps
// (shapes in both vertex forms, areas with holes, multi-geometries with
// their direction flags, collections with deleted-element records, a page
// with its projection and the coordinate systems, a quadtree, line-end
// cells, nodes with branches and a singularity), and one element of every
// class the GIS modules register, as it is made.
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/stream/fuzz/seedwriter.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/coordinate.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/page.h"
#include "gis/geometry/wcs.h"
#include "gis/index/qtree.h"
#include "gis/index/spacecell.h"
#include "gis/topology/nodes.h"
#include "gis/topology/registration.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>

#include <cstdio>
#include <memory>

namespace {

QString g_dir;

void Write(const QString& name, TElement* root) { dx::fuzz::WriteSeed(g_dir, name, root); }

// The rectangle is computed once, from the vertices given here. A caller that changes the vertices
// later must call RecalculateRect again, as Shapes does for its expanded line.
template <class T> T* Shape(std::vector<TDoubleCoord> coords)
{
    auto* s = new T();
    s->SetCoords(std::move(coords));
    s->RecalculateRect();
    return s;
}

// The caller owns the root and lends it to Write as a plain pointer, so each map is freed when its
// function ends.
std::unique_ptr<TOwnerEntity> Root(const QString& name)
{
    auto root = std::make_unique<TOwnerEntity>();
    root->SetName(name);
    return root;
}

void Shapes()
{
    auto root = Root(QStringLiteral("tvary"));
    root->AddElement(
        Shape<TPolyLineElement>({{-734000, -1123000}, {-733990.5, -1122980.25}, {-733970, -1122990}}));
    // A line whose vertices are elements, one of them a 3D coordinate.
    auto* expanded = Shape<TPolyLineElement>({{0, 0}, {10, 0}, {10, 10}});
    // Turns the three vertices into elements, so that the coordinate z can join them as another
    // vertex. Its Y of 12 lies above the old top of 10, which is why the rectangle is recalculated
    // after it is added.
    expanded->ExpandVertices();
    auto* z = new T3DCoordinate();
    z->SetX(5);
    z->SetY(12);
    z->SetZ(412.5);
    expanded->AddElement(z);
    expanded->RecalculateRect();
    root->AddElement(expanded);
    auto* point = new TPointElement();
    point->SetX(3);
    point->SetY(4);
    root->AddElement(point);
    auto* text = new TTextElement();
    text->SetText(QStringLiteral("Porost 12a – smrk"));
    text->SetX(7);
    text->SetY(8);
    root->AddElement(text);
    root->AddElement(new TPolyLineElement());  // no vertices
    Write(QStringLiteral("shapes"), root.get());
}

void Areas()
{
    auto root = Root(QStringLiteral("plochy"));
    auto* area = Shape<TAreaElement>({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
    area->AddHole(Shape<TAreaElement>({{10, 10}, {10, 20}, {20, 20}, {20, 10}}));
    area->AddHole(Shape<TAreaElement>({{50, 50}, {50, 60}, {60, 55}}));
    // The fixed area agrees with the geometry: the outer square has 10000, the square hole takes
    // 100 and the triangular one 50, which leaves 9850.
    area->SetFixedArea(9850);
    area->SetFixedAreaIndex(2);
    root->AddElement(area);
    root->AddElement(Shape<TAreaElement>({{200, 0}, {300, 0}, {250, 80}}));
    Write(QStringLiteral("areas"), root.get());
}

void Chains()
{
    auto root = Root(QStringLiteral("retezce"));
    auto* lines = new TOwnerEntity();
    root->AddElement(lines);
    // All three lines run from (5, 0) to (5, 10), so two of them close a ring only when one is
    // taken backwards. They are children of lines, and the multi-geometries below refer to them
    // there.
    auto* common = Shape<TPolyLineElement>({{5, 0}, {5, 10}});
    auto* west = Shape<TPolyLineElement>({{5, 0}, {0, 0}, {0, 10}, {5, 10}});
    auto* east = Shape<TPolyLineElement>({{5, 0}, {10, 0}, {10, 10}, {5, 10}});
    lines->AddElement(common);
    lines->AddElement(west);
    lines->AddElement(east);
    auto* left = new TPolyLineAreaElement();
    left->AddPolyLine(west, false);
    // West ends at (5, 10); common, taken in reverse, leads from there back to (5, 0) and closes
    // the western half.
    left->AddPolyLine(common, true);
    root->AddElement(left);
    auto* multiLine = new TMultiPolyLineElement();
    multiLine->AddPolyLine(west, false);
    // West is used a second time here, so the file must keep one line referred to from two
    // geometries. East is reversed for the same reason as common above.
    multiLine->AddPolyLine(east, true);
    root->AddElement(multiLine);
    auto* multiArea = new TMultiAreaElement();
    // The two parts lie apart, from 0 to 1 and from 3 to 5 in X, so the rectangle must grow with
    // each one added.
    multiArea->AddAndUpdateRect(Shape<TAreaElement>({{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
    multiArea->AddAndUpdateRect(Shape<TAreaElement>({{3, 0}, {3, 2}, {5, 2}, {5, 0}}));
    root->AddElement(multiArea);
    Write(QStringLiteral("chains"), root.get());
}

void Collections()
{
    auto root = Root(QStringLiteral("vrstvy"));
    auto* lines = new TPolyLineCollection();
    auto* element = new TGeometryElement();
    element->SetUUID(QStringLiteral("{6f1c2a10-0000-4000-8000-000000000001}"));
    element->SetGeometry(Shape<TPolyLineElement>({{1, 1}, {2, 3}}));
    lines->AddElement(element);
    // The deleted records carry identifiers other than that of the living element, so no object is
    // both present and deleted.
    lines->AddDeletedUUID(QStringLiteral("{6f1c2a10-0000-4000-8000-000000000002}"));
    lines->AddDeletedUUID(QStringLiteral("{6f1c2a10-0000-4000-8000-000000000003}"));
    root->AddElement(lines);
    auto* mixed = new TComplicatedGECollection();
    mixed->AddDeletedUUID(QStringLiteral("{6f1c2a10-0000-4000-8000-000000000004}"));
    root->AddElement(mixed);
    // An empty collection, with neither elements nor deleted records.
    root->AddElement(new TAreaCollection());
    Write(QStringLiteral("collections"), root.get());
}

void Pages()
{
    auto root = Root(QStringLiteral("stranky"));
    auto* page = new T_Page();
    page->SetRect(0, 0, 2100, 2970);
    page->SetResolution(300, 300);
    page->SetClipping(true);
    root->AddElement(page);
    auto* projection = new TPageProjection();
    // The projection refers to a page that is a child of the same root, so the reference stays
    // inside the saved tree.
    projection->SetPage(page);
    projection->SetScale(10000);
    projection->SetCenterPoint({-734000, -1123000});
    projection->SetAngle(0.25);
    root->AddElement(projection);
    root->AddElement(new TJTSK());
    root->AddElement(new TGauss_Kruger());
    Write(QStringLiteral("pages"), root.get());
}

void Quadtree()
{
    auto tree = std::make_unique<TRectEntityQTree>();
    // At most 4 elements per leaf against 24 lines: the tree must split, and the seed holds inner
    // nodes as well as leaves.
    tree->SetMaxLeafCount(4);
    for (int i = 0; i < 24; ++i)
        tree->Extend(Shape<TPolyLineElement>({{i * 7.0, i * 3.0}, {i * 7.0 + 5, i * 3.0 + 40}}));
    Write(QStringLiteral("qtree"), tree.get());
}

void Cells()
{
    auto cell = std::make_unique<TSpaceLineBegEndCell>();
    cell->SetByDoubleRect({0, 0, 100, 100});
    // Each line is entered twice, by its beginning and by its end, which makes 80 entries. The
    // beginnings run from (0, 10) to (78, 10) and the ends from (90, 20) to (90, 78.5), all inside
    // the cell's rectangle.
    for (int i = 0; i < 40; ++i) {
        auto* line = Shape<TPolyLineElement>({{i * 2.0, 10}, {90, 20 + i * 1.5}});
        cell->AddLine(line, true);
        cell->AddLine(line, false);
    }
    Write(QStringLiteral("cells"), cell.get());
}

void Nodes()
{
    auto root = Root(QStringLiteral("uzly"));
    auto* lines = new TOwnerEntity();
    auto* nodes = new TOwnerEntity();
    root->AddElement(lines);
    root->AddElement(nodes);
    auto* north = Shape<TPolyLineElement>({{0, 0}, {0, 10}});
    auto* east = Shape<TPolyLineElement>({{10, 0}, {0, 0}});
    auto* diagonal = Shape<TPolyLineElement>({{0, 0}, {5, 5}, {10, 0}});
    lines->AddElement(north);
    lines->AddElement(east);
    lines->AddElement(diagonal);
    // The node at (0, 0): true adds a line by its beginning, false by its end. North and diagonal
    // start here, while east is drawn towards this point and so is added with false.
    auto* origin = new TNode();
    nodes->AddElement(origin);
    origin->AddLine(north, true);
    // AddLine returns the new branch, so the flag is set on this one branch and not on the line or
    // the node.
    origin->AddLine(east, false)->SetNotRegularArea(true);
    origin->AddLine(diagonal, true);
    // The node at (10, 0), where east begins and diagonal ends. Both lines thus have a node at
    // each end, while the far end of north, at (0, 10), has none.
    auto* corner = new TNode();
    nodes->AddElement(corner);
    corner->AddLine(east, true);
    corner->AddLine(diagonal, false);
    auto* s = new TSingularity();
    nodes->AddElement(s);
    s->SetLine(diagonal);
    s->SetCoordIndex(1);
    s->SetSAngle(0.5);
    Write(QStringLiteral("nodes"), root.get());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    g_dir = dx::fuzz::SeedFolder(argc, argv, "gismodel_fuzz_seeds");
    // Exit code 2 means a wrong number of arguments, 1 that no seed folder could be had although
    // the count was right.
    if (g_dir.isEmpty()) return argc != 2 ? 2 : 1;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    RegisterCoreClasses();
    RegisterStreamClasses();
    // The snapshot must be taken after the core and stream classes are registered and before the
    // topology ones: WriteNewClassSeeds gets it to tell which classes are new. Taken earlier it
    // would let core classes in, taken later it would leave none.
    const QSet<QString> before = dx::fuzz::RegisteredClassNames();
    RegisterTopologyClasses();
    try {
        Shapes();
        Areas();
        Chains();
        Collections();
        Pages();
        Quadtree();
        Cells();
        Nodes();
        dx::fuzz::WriteNewClassSeeds(g_dir, before);
    } catch (const Exception& e) {
        // The first exception ends the run with exit code 1; the maps that come after it in the
        // list are not written.
        std::fprintf(stderr, "gismodel_fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
