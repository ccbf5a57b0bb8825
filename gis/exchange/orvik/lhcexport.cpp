/*
 * Writes lines, areas, points and texts into an Orvik block, each through its own export tool
 * whose DoIt first checks that there is a block and something to write. The line tool can copy,
 * join, thin out and index its lines before a writer gets them; these steps pass their result on
 * through LinesEntity, so their order matters. The area tool reuses them, may first take the lines
 * from the areas, and rebuilds the areas from the finished lines unless the originals are wanted.
 * The line, area and point tools hand the writing to a writer object and then free the world's
 * register if asked; the text tool writes its records and INFO.TXT itself.
 */
#include "gis/exchange/orvik/lhcexport.h"

#include "core/model/registry.h"
#include "core/tools/world.h"
#include "gis/exchange/orvik/blockexport.h"
#include "gis/exchange/orvik/blockwriter.h"
#include "gis/exchange/orvik/lhcexportdialog.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/shapelines.h"
#include "gis/index/walkers.h"
#include "gis/topology/areabuild.h"
#include "gis/topology/topobuild.h"
#include "platform/errors/exception.h"
#include "platform/paths/rootpaths.h"
#include "platform/paths/savefile.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QSet>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

const char* const kUnit = "t_ExportLHC";

QString U(const char* text) { return QString::fromUtf8(text); }

// A null element gives null, as does one without geometry or with another shape, so callers may
// pass the result of a failed cast and test only what comes back.
TPolyLineElement* PolyOf(TElement* e)
{
    auto* g = dynamic_cast<TGeometryElement*>(e);
    return g ? dynamic_cast<TPolyLineElement*>(g->GetGeometry()) : nullptr;
}

bool HasElements(TEntity* e) { return e && e->Count() > 0; }

// Runs a walker of the line index over it.
void RunOver(TTool* tool, TElement* index)
{
    // The tool is owned from here on and freed when DoIt returns or throws, so callers pass a new
    // one and keep no pointer to it. The index stays with the caller.
    std::unique_ptr<TTool> owned(tool);
    tool->SetInput(index);
    tool->DoIt();
}

// The perpendicular distance of p from the infinite line through a and b
// (the distance from a when they coincide).
double DistanceFromLine(TDoubleCoord p, TDoubleCoord a, TDoubleCoord b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double len = std::hypot(dx, dy);
    if (len == 0) return std::hypot(p.X - a.X, p.Y - a.Y);
    // The cross product divided by the length of a to b. For p = (3, 4), a = (0, 0) and b = (10,
    // 0) that is |10 * 4 - 0 * 3| / 10 = 4.
    return std::abs(dx * (p.Y - a.Y) - dy * (p.X - a.X)) / len;
}

}  // namespace

// ---- TExportLHCBasic

KAVRA_IMPLEMENT(TExportLHCBasic, kUnit)

void TExportLHCBasic::DescribeClass(TClassBuilder<TExportLHCBasic>& b)
{
    using E = TExportLHCBasic;
    b.prop(
        "BlockName", [](E* e) { return e->BlockName; }, [](E* e, const QString& v) { e->BlockName = v; });
    // The path is expanded when it is set, so reading the property gives the expanded path and not
    // the text that was assigned.
    b.prop(
        "ControlDIR", [](E* e) { return e->ControlDIR; },
        [](E* e, const QString& v) { e->ControlDIR = ExpandRootPath(v); });
    b.prop(
        "Comment", [](E* e) { return e->Comment; }, [](E* e, const QString& v) { e->Comment = v; });
    b.prop(
        "FreeRegisterIfPossible", [](E* e) { return e->FreeRegisterIfPossible; },
        [](E* e, bool v) { e->FreeRegisterIfPossible = v; });
    b.prop(
        "DBFromSource", [](E* e) { return e->DBFromSource; }, [](E* e, bool v) { e->DBFromSource = v; });
    b.prop(
        "AllInOriginal", [](E* e) { return e->AllInOriginal; }, [](E* e, bool v) { e->AllInOriginal = v; });
}

// The register is found by name in the world's object model. The exports call this last, after
// their writer is gone; without a world or a register nothing happens.
void TExportLHCBasic::FreeWorldRegister()
{
    if (!FreeRegisterIfPossible) return;
    if (TWorld* world = World())
        if (TElement* reg = world->ObjectModel()->FindElementName(QStringLiteral("TRegister")))
            world->ObjectModel()->FreeElement(reg);
}

// ---- TExportLHCLines

KAVRA_IMPLEMENT(TExportLHCLines, kUnit)

void TExportLHCLines::DescribeClass(TClassBuilder<TExportLHCLines>& b)
{
    using E = TExportLHCLines;
    b.prop(
         "LinesEntity", [](E* e) -> TElement* { return e->LinesEntity(); },
         [](E* e, TElement* v) { e->SetLinesEntity(dynamic_cast<TEntity*>(v)); })
        .never();
    b.prop(
        "CreateTopology", [](E* e) { return e->CreateTopology; },
        [](E* e, bool v) { e->CreateTopology = v; });
    b.prop(
        "CreateLinesCopy", [](E* e) { return e->CreateLinesCopy; },
        [](E* e, bool v) { e->CreateLinesCopy = v; });
    // This flag and the three LineCopy values are read in CopyLines, so they have no effect on a
    // run without CreateLinesCopy.
    b.prop(
        "ChangeLinesCopy", [](E* e) { return e->ChangeLinesCopy; },
        [](E* e, bool v) { e->ChangeLinesCopy = v; });
    b.prop(
        "LineCopyGroup", [](E* e) { return e->LineCopyGroup; }, [](E* e, qint32 v) { e->LineCopyGroup = v; });
    b.prop(
        "LineCopyColor", [](E* e) { return e->LineCopyColor; }, [](E* e, qint32 v) { e->LineCopyColor = v; });
    b.prop(
        "LineCopySymbol", [](E* e) { return e->LineCopySymbol; },
        [](E* e, qint32 v) { e->LineCopySymbol = v; });
    b.prop(
        "JoinLines", [](E* e) { return e->JoinLines; }, [](E* e, bool v) { e->JoinLines = v; });
    b.prop(
        "Join_IgnorePresnost", [](E* e) { return e->Join_IgnorePresnost; },
        [](E* e, bool v) { e->Join_IgnorePresnost = v; });
    b.prop(
        "Join_SameDirection", [](E* e) { return e->Join_SameDirection; },
        [](E* e, bool v) { e->Join_SameDirection = v; });
    b.prop(
        "GeneralizeLines", [](E* e) { return e->GeneralizeLines; },
        [](E* e, bool v) { e->GeneralizeLines = v; });
    // Zero, a negative number or NaN is stored as 0.001, because each fails the test v > 0.
    b.prop(
        "GenerTolerance", [](E* e) { return e->GenerTolerance; },
        [](E* e, double v) { e->GenerTolerance = v > 0 ? v : 0.001; });
}

TExportLHCLines::~TExportLHCLines() = default;

// The lines are held by handle and looked up at each call. The result is null when the element
// found is no entity, so the steps below test it before use.
TEntity* TExportLHCLines::LinesEntity() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_lines)); }
void TExportLHCLines::SetLinesEntity(TEntity* lines) { m_lines = ElementHandle(lines); }

// Builds a collection of cloned lines, each with a polyline of its own, and makes it the current
// LinesEntity. Elements that are no Orvik line or have no polyline are left out of the copy.
void TExportLHCLines::CopyLines()
{
    TEntity* source = LinesEntity();
    if (!source) return;
    auto* copy = new TPolyLineCollection();
    copy->SetName(QStringLiteral("Lines copy"));
    if (m_ownLines) FreeElement(m_ownLines);
    m_ownLines = copy;
    AddElement(copy);
    SetProgressText(U("Kopírování linií"));
    for (int i = 0; i < source->Count(); ++i) {
        auto* line = dynamic_cast<TOrvikLineElement*>(source->Get(i));
        TPolyLineElement* poly = PolyOf(line);
        if (!line || !poly) continue;
        auto* twin = dynamic_cast<TOrvikLineElement*>(CloneElement(line));
        if (!twin) continue;
        // The clone's own shape: every vertex in order.
        auto* shape = new TPolyLineElement();
        const auto v = poly->CoordsView();
        shape->SetCoords(std::vector<TDoubleCoord>(v.begin(), v.end()));
        shape->RecalculateRect();
        twin->SetGeometry(shape);
        line->AfterCopy(twin);
        // The clone starts with the values of its source; these three replace them and have to fit
        // into 16 bits.
        if (ChangeLinesCopy) {
            twin->Druh = qint16(LineCopyGroup);
            twin->Barva = qint16(LineCopyColor);
            twin->Znacka = qint16(LineCopySymbol);
        }
        copy->AddElement(twin);
    }
    copy->ResetAndUpdate();
    // From here on the other steps and the writer see the copy, so joining and generalizing leave
    // the input lines as they were.
    SetLinesEntity(copy);
}

// Joins two lines where exactly two line ends meet, by moving the vertices of one into the other
// and freeing the emptied line. A node with one end, or a fork of three or more, is left alone.
// The first loop collects the ends by node; the second walks the nodes and keeps their lists up to
// date, so a chain of lines can grow into one in a single pass.
void TExportLHCLines::JoinLines_()
{
    TEntity* lines = LinesEntity();
    if (!lines) return;
    SetProgressText(U("Spojení linií..."));
    // The nodes where line ends meet, by the end's coordinates.
    struct TEnd {
        TOrvikLineElement* line;
        bool begin;
    };
    // Ends meet only when both coordinates are exactly equal; there is no tolerance, so a gap of
    // any size keeps two lines apart.
    std::map<std::pair<double, double>, int> at;
    std::vector<std::vector<TEnd>> nodes;
    // The way back from a line end to its node. It is needed to find the far node of an absorbed
    // line without searching them all.
    std::map<std::pair<TOrvikLineElement*, bool>, int> nodeOf;
    for (int i = 0; i < lines->Count(); ++i) {
        auto* line = dynamic_cast<TOrvikLineElement*>(lines->Get(i));
        TPolyLineElement* poly = PolyOf(line);
        if (!poly || poly->CoordsCount() < 2) continue;
        for (bool begin : {true, false}) {
            const TDoubleCoord c = poly->Coord(begin ? 0 : poly->CoordsCount() - 1);
            auto [it, added] = at.try_emplace({c.X, c.Y}, int(nodes.size()));
            if (added) nodes.emplace_back();
            nodes[size_t(it->second)].push_back({line, begin});
            nodeOf[{line, begin}] = it->second;
        }
    }
    QSet<TOrvikLineElement*> freed;
    for (size_t n = 0; n < nodes.size(); ++n) {
        if (nodes[n].size() != 2) continue;
        TEnd a = nodes[n][0], b = nodes[n][1];
        // This test has to come before the lines are used: PolyOf below would otherwise read an
        // element that an earlier join has freed.
        if (freed.contains(a.line) || freed.contains(b.line)) continue;
        TPolyLineElement* pa = PolyOf(a.line);
        TPolyLineElement* pb = PolyOf(b.line);
        // The two ends at a node can be the begin and end of one closed line, which must not be
        // joined to itself.
        if (!pa || !pb || pa == pb) continue;
        if (a.line->Druh != b.line->Druh) continue;
        if (!Join_IgnorePresnost && a.line->Presnost != b.line->Presnost) continue;
        // Equal flags mean that both lines start or both end here, so they run against each other
        // and joining would reverse one of them. With begin and end meeting, the direction is
        // kept.
        if (Join_SameDirection && a.begin == b.begin) continue;
        // Only one line survives a join, so of two lines with a symbol one symbol would be lost.
        if (a.line->Symbol > 0 && b.line->Symbol > 0) continue;
        // A line that carries a symbol is the one kept.
        if (a.line->Symbol <= 0 && b.line->Symbol > 0) {
            std::swap(a, b);
            std::swap(pa, pb);
        }
        // Read before the vertices change and set again after the join, so that the kept line's
        // reference stays where it was although its shape has grown.
        const double refX = a.line->X(), refY = a.line->Y();
        const int count = pb->CoordsCount();
        // Starts at 1 because the shared vertex is already in pa. The vertices are taken outward
        // from the node: if pb has 4 and meets it with its end, the indexes are 2, 1, 0. When pa
        // meets the node with its begin, each one goes in front of the last, which keeps them in
        // sequence.
        for (int k = 1; k < count; ++k) {
            const TDoubleCoord c = pb->Coord(b.begin ? k : count - 1 - k);
            if (a.begin)
                pa->InsertXY(0, c.X, c.Y);
            else
                pa->AddXY(c.X, c.Y);
        }
        pa->RecalculateRect();
        a.line->SetAbsRefX(refX);
        a.line->SetAbsRefY(refY);
        nodes[n].clear();
        // The absorbed line's other end now belongs to the kept line.
        const auto other = nodeOf.find({b.line, !b.begin});
        if (other != nodeOf.end()) {
            // With A ending where B begins, A now ends at B's far node. That node's entry for B
            // becomes A's end, so a line C starting there can be joined to A when the loop comes
            // to it.
            for (TEnd& e : nodes[size_t(other->second)])
                if (e.line == b.line && e.begin == !b.begin) e = {a.line, a.begin};
            nodeOf[{a.line, a.begin}] = other->second;
        }
        freed.insert(b.line);
        lines->FreeElement(b.line);
    }
}

// Drops vertices that lie within the tolerance of a straight chord between two kept ones. It works
// from the last vertex back to the first, and both of these are kept. Lines with two vertices or
// fewer have nothing to drop. The polylines are changed in place.
void TExportLHCLines::GeneralizeLines_()
{
    TEntity* lines = LinesEntity();
    if (!lines) return;
    SetProgressText(U("Generalizace..."));
    // Checked again because the field can also be set without going through the property, which is
    // where other values are replaced.
    const double tolerance = GenerTolerance > 0 ? GenerTolerance : 0.001;
    for (int i = 0; i < lines->Count(); ++i) {
        TPolyLineElement* poly = PolyOf(dynamic_cast<TOrvikLineElement*>(lines->Get(i)));
        if (!poly || poly->CoordsCount() <= 2) continue;
        const auto view = poly->CoordsView();
        std::vector<TDoubleCoord> v(view.begin(), view.end());
        std::vector<bool> keep(v.size(), true);
        int a = int(v.size()) - 1;
        int c = a - 1;
        // Measures all the original vertices between the two ends, not just the newest one, so the
        // deviation cannot add up as a chord grows. In a closed line both ends may coincide, and
        // the distance is then taken from that point.
        const auto chordFits = [&](int from, int to) {
            for (int k = from + 1; k < to; ++k)
                if (DistanceFromLine(v[size_t(k)], v[size_t(from)], v[size_t(to)]) > tolerance) return false;
            return true;
        };
        // a is the last kept vertex and c the farthest one its chord reaches so far. For (0,0),
        // (1,0), (2,0), (2,5) and tolerance 0.001, the chord from 3 to 1 misses vertex 2 by about
        // 0.98, so 2 is kept; the chord from 2 to 0 fits, so 1 is dropped and 0, 2, 3 remain.
        while (c >= 0) {
            if (c - 1 >= 0 && chordFits(c - 1, a)) {
                --c;
                continue;
            }
            for (int k = c + 1; k < a; ++k) keep[size_t(k)] = false;
            a = c;
            --c;
        }
        std::vector<TDoubleCoord> kept;
        for (size_t k = 0; k < v.size(); ++k)
            if (keep[k]) kept.push_back(v[k]);
        if (kept.size() != v.size()) {
            poly->SetCoords(std::move(kept));
            poly->RecalculateRect();
        }
    }
}

// Builds the index over the current lines, and does nothing unless CreateTopology is set. It has
// to run after the steps that change the lines, since it reads them as they are now. The index of
// an earlier run is freed first.
void TExportLHCLines::PrepareLines()
{
    TEntity* lines = LinesEntity();
    if (!lines || !CreateTopology) return;
    if (m_topology) {
        FreeElement(m_topology);
        m_topology = nullptr;
    }
    SetProgressText(U("Načítání linií do QTREE"));
    auto read = std::make_unique<TReadLinesIntoQTree>();
    read->SetInput(lines);
    read->DoIt();
    // The index is fetched before the reading tool is freed. It then becomes a child of this
    // export, and the walkers below work on it one after another: nodes put in, nodes connected,
    // relations to the lines deleted.
    TElement* index = read->Output();
    read.reset();
    if (!index) return;
    m_topology = index;
    AddElement(index);
    SetProgressText(U("Vytváření uzlů v QTREE"));
    RunOver(new TPutNodesIntoQTree(), index);
    SetProgressText(U("Zapojování uzlů v QTree"));
    auto* connect = new TNodesConector();
    connect->DeletePseudoNodes = false;
    connect->JoinDifferentLines = false;
    connect->MaxCoordsCount = 200;
    RunOver(connect, index);
    SetProgressText(U("Rušení QTree vazeb na linie"));
    RunOver(new TDeleteDirectRelationsToLinesInQTree(), index);
}

// The copy must come first: joining frees lines and both later steps edit vertices in place, so
// without CreateLinesCopy they change the input itself. Joining before generalizing lets a chord
// run across a former joint.
void TExportLHCLines::PrepareLineWork()
{
    if (CreateLinesCopy) CopyLines();
    if (JoinLines) JoinLines_();
    if (GeneralizeLines) GeneralizeLines_();
}

// Without a block or any line it returns before progress starts, and the register is not freed
// either.
void TExportLHCLines::DoIt()
{
    if (!HasBlock() || !HasElements(LinesEntity())) return;
    StartProgress(Comment, 0, 4);
    // With AllInOriginal the lines are written as given; copying, joining and generalizing are
    // skipped whatever their flags say.
    if (!AllInOriginal) PrepareLineWork();
    SetProgressText(U("Tvorba Topologie"));
    PrepareLines();
    SetProgressText(U("... a vlastní export"));
    {
        // The writer lives in a scope of its own, so it is destroyed before the register is freed
        // below. It takes LinesEntity now, after the preparation may have replaced it.
        TExportLinesToOrvik writer;
        writer.SetName(U("Export linií do bloku ") + BlockName);
        writer.SetStatusBit(TTool::stNoProgress, NoProgress());
        writer.SetInput(LinesEntity());
        writer.BlockName = BlockName;
        writer.ControlDir = ControlDIR;
        writer.RegisterObject = true;
        writer.ExportDBF = true;
        writer.CreateFromSource = DBFromSource;
        writer.NoTopology = !CreateTopology;
        writer.DoIt();
    }
    EndProgress();
    FreeWorldRegister();
}

// ---- TExportLHCLinesAndAreas

KAVRA_IMPLEMENT(TExportLHCLinesAndAreas, kUnit)

void TExportLHCLinesAndAreas::DescribeClass(TClassBuilder<TExportLHCLinesAndAreas>& b)
{
    using E = TExportLHCLinesAndAreas;
    b.prop(
         "AreasEntity", [](E* e) -> TElement* { return e->AreasEntity(); },
         [](E* e, TElement* v) { e->SetAreasEntity(dynamic_cast<TEntity*>(v)); })
        .never();
    b.prop(
        "FindLinesInAreas", [](E* e) { return e->FindLinesInAreas; },
        [](E* e, bool v) { e->FindLinesInAreas = v; });
    b.prop(
        "MaxLineLevel", [](E* e) { return e->MaxLineLevel; }, [](E* e, qint32 v) { e->MaxLineLevel = v; });
    // LineGroup, LineColor and LineSymbol are given to the lines that FindLinesOfAreas makes;
    // lines supplied from outside do not get them.
    b.prop(
        "LineGroup", [](E* e) { return e->LineGroup; }, [](E* e, qint32 v) { e->LineGroup = v; });
    b.prop(
        "LineColor", [](E* e) { return e->LineColor; }, [](E* e, qint32 v) { e->LineColor = v; });
    b.prop(
        "LineSymbol", [](E* e) { return e->LineSymbol; }, [](E* e, qint32 v) { e->LineSymbol = v; });
    b.prop(
        "AreaGroup", [](E* e) { return e->AreaGroup; }, [](E* e, qint32 v) { e->AreaGroup = v; });
    b.prop(
        "ChangeAreaColorAndSymbol", [](E* e) { return e->ChangeAreaColorAndSymbol; },
        [](E* e, bool v) { e->ChangeAreaColorAndSymbol = v; });
    b.prop(
        "AreaColor", [](E* e) { return e->AreaColor; }, [](E* e, qint32 v) { e->AreaColor = v; });
    b.prop(
        "AreaSymbol", [](E* e) { return e->AreaSymbol; }, [](E* e, qint32 v) { e->AreaSymbol = v; });
    b.prop(
        "AreaColorPropertyName", [](E* e) { return e->AreaColorPropertyName; },
        [](E* e, const QString& v) { e->AreaColorPropertyName = v; });
    b.prop(
        "AreaSymbolPropertyName", [](E* e) { return e->AreaSymbolPropertyName; },
        [](E* e, const QString& v) { e->AreaSymbolPropertyName = v; });
    b.prop(
        "HolesGroup", [](E* e) { return e->HolesGroup; }, [](E* e, qint32 v) { e->HolesGroup = v; });
    b.prop(
        "HolesColor", [](E* e) { return e->HolesColor; }, [](E* e, qint32 v) { e->HolesColor = v; });
    b.prop(
        "HolesSymbol", [](E* e) { return e->HolesSymbol; }, [](E* e, qint32 v) { e->HolesSymbol = v; });
    b.prop(
        "AreaInHa", [](E* e) { return e->AreaInHa; }, [](E* e, bool v) { e->AreaInHa = v; });
    b.prop(
        "RoundArea", [](E* e) { return e->RoundArea; }, [](E* e, qint32 v) { e->RoundArea = v; });
    // A name for which no class is found reads as empty, though the field keeps the text that was
    // set.
    b.prop(
        "AreaElementClassName",
        [](E* e) {
            TElementClass cls = GetKavraClass(e->AreaElementClassName);
            return cls ? e->AreaElementClassName : QString();
        },
        [](E* e, const QString& v) { e->AreaElementClassName = v; });
}

TExportLHCLinesAndAreas::~TExportLHCLinesAndAreas() = default;

// Sets one of the entity fields and makes the value a child of this export. The old value is freed
// only if it is still a child here, and a value that is already one is not added twice. Setting
// the same value again does nothing; setting null just lets go of the old one.
void TExportLHCLinesAndAreas::Hold(TEntity*& field, TEntity* value)
{
    if (field == value) return;
    if (field && IndexOf(field) >= 0) FreeElement(field);
    field = value;
    if (value && IndexOf(value) < 0) AddElement(value);
}

void TExportLHCLinesAndAreas::SetAreasEntity(TEntity* v) { Hold(m_areas, v); }
void TExportLHCLinesAndAreas::SetExportLines(TEntity* v) { Hold(m_exportLines, v); }
void TExportLHCLinesAndAreas::SetNewAreasString(TEntity* v) { Hold(m_newAreas, v); }
void TExportLHCLinesAndAreas::SetExportAreas(TEntity* v) { Hold(m_exportAreas, v); }

// Makes one Orvik line for each polyline collected from the shapes of the areas. The new
// collection is held as ExportLines and also becomes LinesEntity, so it takes the place of lines
// given before.
void TExportLHCLinesAndAreas::FindLinesOfAreas()
{
    TEntity* areas = AreasEntity();
    if (!areas) return;
    // One list and one set serve all the areas, so the collector can recognise a polyline that it
    // has already met in a neighbouring area.
    std::vector<TPolyLineElement*> polys;
    QSet<TPolyLineElement*> seen;
    for (int i = 0; i < areas->Count(); ++i)
        if (auto* g = dynamic_cast<TGeometryElement*>(areas->Get(i)))
            CollectShapePolyLines(g->GetGeometry(), polys, seen, MaxLineLevel);
    auto* lines = new TPolyLineCollection();
    for (TPolyLineElement* poly : polys) {
        auto* line = new TOrvikLineElement();
        line->SetGeometry(poly);
        line->Druh = qint16(LineGroup);
        line->Barva = qint16(LineColor);
        line->Znacka = qint16(LineSymbol);
        lines->AddElement(line);
    }
    lines->ResetAndUpdate();
    SetExportLines(lines);
    SetLinesEntity(lines);
}

// Makes areas from the current lines alone. They carry no data of the source areas yet;
// PrepareExportAreas matches them up by position.
void TExportLHCLinesAndAreas::RebuildAreas()
{
    TEntity* lines = LinesEntity();
    if (!lines) return;
    TAreasFromClearLines build;
    build.SetInput(lines);
    build.DoIt();
    SetNewAreasString(dynamic_cast<TEntity*>(build.Output()));
}

// Wraps each rebuilt area in an export element and gives it the data of the source area it lies
// in. A rebuilt area that lies in no source is a gap between them and gets the Holes values. The
// input for the writer is the collection filled here.
void TExportLHCLinesAndAreas::PrepareExportAreas()
{
    TEntity* rebuilt = NewAreasString();
    if (!rebuilt) return;
    auto* out = new TAreaCollection();
    SetExportAreas(out);
    TEntity* sources = AreasEntity();
    const int count = rebuilt->Count();
    if (count > 51) StartProgress(U("Příprava ploch na export"), 0, count - 1);
    for (int i = 0; i < count; ++i) {
        if (count > 51 && i % 50 == 0) SetProgress(i);
        auto* area = dynamic_cast<TAreaElement*>(rebuilt->Get(i));
        if (!area) continue;
        auto* element = new TOrvikExportAreaElement();
        element->SetGeometry(area);
        const double x = area->X(), y = area->Y();
        TGeometryElement* source = nullptr;
        // The first source whose shape contains the point wins, also where sources overlap;
        // sources without a plain area shape are passed over. Every rebuilt area scans the list
        // from its start, so the time grows with the product of both counts.
        for (int k = 0; sources && k < sources->Count() && !source; ++k) {
            auto* s = dynamic_cast<TGeometryElement*>(sources->Get(k));
            auto* shape = s ? dynamic_cast<TAreaElement*>(s->GetGeometry()) : nullptr;
            if (shape && shape->PointIsInside(x, y) && shape->XYIsInside(x, y)) source = s;
        }
        if (source) {
            // The rebuilt shape comes from lines only and cannot know the fixed area, so the value
            // and its index are carried over from the source part at this point.
            if (auto* simple = dynamic_cast<TAreaElement*>(source->GetSimpleGeometryByXY(x, y, 0))) {
                area->SetFixedArea(simple->GetFixedArea());
                area->SetFixedAreaIndex(simple->GetFixedAreaIndex());
            }
            element->SetExportProperties(source);
            // An AreaGroup of 0 means the source decides: with a Group of 5 the element gets 5,
            // while an AreaGroup of 12 gives 12 to each matched area.
            element->Druh = qint16(
                AreaGroup != 0 ? AreaGroup : source->GetPropertyLongIntByName(QStringLiteral("Group")));
            if (ChangeAreaColorAndSymbol) {
                element->Barva = qint16(AreaColor);
                element->Znacka = qint16(AreaSymbol);
            } else {
                // Colour and symbol are read from the source properties that the two name fields
                // choose, so they can differ from area to area.
                element->Barva = qint16(source->GetPropertyLongIntByName(AreaColorPropertyName));
                element->Znacka = qint16(source->GetPropertyLongIntByName(AreaSymbolPropertyName));
            }
        } else {
            element->Druh = qint16(HolesGroup);
            element->Barva = qint16(HolesColor);
            element->Znacka = qint16(HolesSymbol);
        }
        out->AddElement(element);
    }
    out->ResetAndUpdate();
}

// Needs areas, and lines as well unless they are to be taken from the areas. Then either the
// original areas are written with an index over the lines, or the lines are prepared and new areas
// are built from them.
void TExportLHCLinesAndAreas::DoIt()
{
    if (!HasBlock() || !HasElements(AreasEntity()) || (!LinesEntity() && !FindLinesInAreas)) return;
    StartProgress(U("Export do bloku: ") + BlockName, 0, 4);
    if (FindLinesInAreas) {
        SetProgressText(U("Extrakce linií"));
        FindLinesOfAreas();
    }
    if (AllInOriginal) {
        // PrepareLines returns at once without this flag, so the branch turns it on; it stays on
        // after the run.
        CreateTopology = true;
        PrepareLines();
    } else {
        // The lines have to be finished before the areas are rebuilt, so that the areas follow the
        // same joined and generalized vertices as the lines written with them.
        PrepareLineWork();
        SetProgressText(U("Tvorba neploch"));
        RebuildAreas();
        SetProgressText(U("Příprava ploch na export"));
        PrepareExportAreas();
    }
    SetProgressText(U("Vlastní export..."));
    {
        TExportAreasToOrvik writer;
        writer.SetName(U("Export ploch a tak do bloku ") + BlockName);
        writer.SetStatusBit(TTool::stNoProgress, NoProgress());
        writer.SetInput(AllInOriginal ? AreasEntity() : ExportAreas());
        // Read after the steps above, because extracting or copying lines replaces LinesEntity.
        writer.Lines = LinesEntity();
        writer.BlockName = BlockName;
        writer.ControlDir = ControlDIR;
        writer.RegisterObject = true;
        writer.ExportDBF = true;
        writer.DBFLinii = true;
        writer.CreateFromSource = DBFromSource;
        writer.PlochyVHa = AreaInHa;
        writer.RoundArea = RoundArea;
        writer.DoIt();
    }
    SetProgressText(U("Hotovo!"));
    EndProgress();
    FreeWorldRegister();
}

// ---- TExportLHCPoints

KAVRA_IMPLEMENT(TExportLHCPoints, kUnit)

void TExportLHCPoints::DescribeClass(TClassBuilder<TExportLHCPoints>& b)
{
    using E = TExportLHCPoints;
    b.prop(
         "PointsEntity", [](E* e) -> TElement* { return e->PointsEntity(); },
         [](E* e, TElement* v) { e->SetPointsEntity(dynamic_cast<TEntity*>(v)); })
        .never();
}

TEntity* TExportLHCPoints::PointsEntity() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_points));
}
void TExportLHCPoints::SetPointsEntity(TEntity* v) { m_points = ElementHandle(v); }

// Points need no preparation and go to the writer as they are. An empty or unset entity ends the
// export before progress starts.
void TExportLHCPoints::DoIt()
{
    if (!HasBlock() || !HasElements(PointsEntity())) return;
    StartProgress(Comment, 0, 1);
    {
        TExportPointsToOrvik writer;
        writer.SetName(U("Export bodů do bloku ") + BlockName);
        writer.SetStatusBit(TTool::stNoProgress, NoProgress());
        writer.SetInput(PointsEntity());
        writer.BlockName = BlockName;
        writer.ControlDir = ControlDIR;
        writer.ExportDBF = true;
        writer.CreateFromSource = DBFromSource;
        writer.DoIt();
    }
    EndProgress();
    FreeWorldRegister();
}

// ---- TExportLHCTexts

KAVRA_IMPLEMENT(TExportLHCTexts, kUnit)

void TExportLHCTexts::DescribeClass(TClassBuilder<TExportLHCTexts>& b)
{
    using E = TExportLHCTexts;
    b.prop(
        "CodePageStr", [](E* e) { return e->CodePageStr; },
        [](E* e, const QString& v) { e->CodePageStr = v; });
}

// Writes the texts straight into the block and then an INFO.TXT beside them. The input has to hold
// text elements only: the first other element ends the loop, Commit still follows, and INFO.TXT is
// not written.
void TExportLHCTexts::DoIt()
{
    auto* input = dynamic_cast<TEntity*>(Input());
    if (!HasBlock() || !HasElements(input)) return;
    bool whole = true;
    {
        TOrvikBlockWriter writer(BlockName, true, false);
        // The block's leading text record.
        writer.WriteText(nullptr);
        StartProgress(Comment, 0, input->Count() - 1);
        SetProgressText(BlockName);
        for (int i = 0; i < input->Count(); ++i) {
            if (i % 50 == 0) SetProgress(i);
            auto* text = dynamic_cast<TOrvikTextElement*>(input->Get(i));
            if (!text) {
                whole = false;
                break;
            }
            // The number is stored in the input element itself. It counts from 1 and has no gaps,
            // since the loop stops at an element that is no text.
            text->Cislo = i + 1;
            writer.WriteText(text);
        }
        writer.Commit();
        EndProgress();
    }
    if (!whole) return;
    QString codePage = CodePageStr;
    if (codePage.isEmpty()) codePage = QStringLiteral("1250");
    const QString info = QDir(BlockName).filePath(QStringLiteral("INFO.TXT"));
    // With CodePageStr empty the second line reads CODEPAGE=1250. Both lines end in CR LF.
    const QByteArray text = "SOURADNYSYSTEM=JTSK\r\nCODEPAGE=" + codePage.toLatin1() + "\r\n";
    dx::paths::TSaveFile file(info);
    // The conditions run in order and stop at the first failure, so a file that could not be
    // opened or was written short is not committed; each case leads to the same message.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        dx::ui::ui().message(
            U("Soubor ") + info + U(" nelze zapsat: ") + file.errorString(), dx::ui::MessageKind::Error);
}

void RegisterLHCExportClasses()
{
    // Only the first call registers the classes; later ones return at once, so several callers may
    // ask for it.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TExportLHCBasic>();
    RegisterKavraClass<TExportLHCLines>();
    RegisterKavraClass<TExportLHCLinesAndAreas>();
    RegisterKavraClass<TExportLHCPoints>();
    RegisterKavraClass<TExportLHCTexts>();
    RegisterKavraClass<TExportLHCDialog>();
}
