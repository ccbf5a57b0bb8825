/*
 * Writes line, area and point elements into an Orvik block and, when asked, their attributes into
 * DBF tables and the block register. For lines and areas a prepare step numbers the elements
 * first, because the records name one another by number: a line its neighbours and the areas
 * beside it, an area its first line. The exporters then pass the elements to a block writer and to
 * ExportObject, and commit the writer after the last one. The numbers are kept in the elements
 * themselves, so an export changes its input.
 */
#include "gis/exchange/orvik/blockexport.h"

#include "core/values/dynprops.h"
#include "gis/exchange/orvik/blockimport.h"
#include "gis/exchange/orvik/blockwriter.h"
#include "gis/exchange/orvik/boundarylines.h"
#include "gis/exchange/orvik/dbfexport.h"
#include "gis/exchange/orvikelements.h"
#include "gis/exchange/registers.h"
#include "gis/exchange/tables/namepairs.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/multigeometry.h"
#include "gis/index/qtree.h"
#include "gis/topology/nodes.h"
#include "platform/paths/paths.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <exception>

KAVRA_IMPLEMENT(TExportElements, "C_ExpOrvik")
KAVRA_IMPLEMENT(TExportOrvikElements, "C_ExpOrvik")
KAVRA_IMPLEMENT(TExpBlockName, "C_ExpOrvik")
KAVRA_IMPLEMENT(TPrepareExportLinesToOrvik, "C_ExpOrvik")
KAVRA_IMPLEMENT(TExportLinesToOrvik, "C_ExpOrvik")
KAVRA_IMPLEMENT(TPrepareExportAreasToOrvik, "C_ExpOrvik")
KAVRA_IMPLEMENT(TExportAreasToOrvik, "C_ExpOrvik")
KAVRA_IMPLEMENT(TExportPointsToOrvik, "C_ExpOrvik")

using dx::orvik::TKohoZaco;

namespace {

// The Orvik line element whose shape the polyline is.
TOrvikLineElement* LineOf(TPolyElement* poly)
{
    if (!poly) return nullptr;
    // A polyline can also be owned by other elements, such as area rings, so an owner counts only
    // if this very polyline is its geometry.
    for (int i = 0; i < poly->GetOwnersCount(); ++i)
        if (auto* line = dynamic_cast<TOrvikLineElement*>(poly->GetOwnerEntity(i));
            line && line->GetGeometry() == poly)
            return line;
    return nullptr;
}

bool IsHoleArea(TOrvikAreaElement* area)
{
    // An area without an area shape counts as no hole.
    auto* g = dynamic_cast<TAreaElement*>(area->GetGeometry());
    return g && g->IsHole();
}

}  // namespace

// ---- the common part

void TExportOrvikElements::DescribeClass(TClassBuilder<TExportOrvikElements>& b)
{
    using E = TExportOrvikElements;
    b.prop(
        "BlockName", [](E* e) { return e->BlockName; }, [](E* e, const QString& v) { e->BlockName = v; });
    b.prop(
        "ControlDir", [](E* e) { return e->ControlDir; }, [](E* e, const QString& v) { e->ControlDir = v; });
    b.prop(
        "ExportDBF", [](E* e) { return e->ExportDBF; }, [](E* e, bool v) { e->ExportDBF = v; });
    b.prop(
        "CreateFromSource", [](E* e) { return e->CreateFromSource; },
        [](E* e, bool v) { e->CreateFromSource = v; });
    // A value of 1 or more puts all the elements under that one kind; with a lower one each
    // element keeps its own.
    b.prop(
        "JedenDruh", [](E* e) { return e->JedenDruh; }, [](E* e, qint32 v) { e->JedenDruh = v; });
    b.prop(
        "RegisterObject", [](E* e) { return e->RegisterObject; },
        [](E* e, bool v) { e->RegisterObject = v; });
    b.prop(
        "PlochyVHa", [](E* e) { return e->PlochyVHa; }, [](E* e, bool v) { e->PlochyVHa = v; });
    b.prop(
        "RoundArea", [](E* e) { return e->RoundArea; }, [](E* e, qint32 v) { e->RoundArea = v; });
    b.prop(
        "BothSources", [](E* e) { return e->BothSources; }, [](E* e, bool v) { e->BothSources = v; });
}

TExportOrvikElements::~TExportOrvikElements() { delete m_dynamicProps; }

TDynamicProperties* TExportOrvikElements::DynamicProps()
{
    // The properties are made on first use and belong to the exporter. The tables get the bare
    // pointer, so they must not be used after the exporter is gone.
    if (!m_dynamicProps) m_dynamicProps = new TDynamicProperties();
    return m_dynamicProps;
}

TBlockRegister* TExportOrvikElements::Register() const { return WorldBlockRegister(BlockName); }

TEntity* TExportOrvikElements::ExportInput() const
{
    // Null stands for a missing input and for an empty block name alike, and the exporters then
    // leave without writing anything.
    auto* input = dynamic_cast<TEntity*>(Input());
    return input && !BlockName.isEmpty() ? input : nullptr;
}

void TExportOrvikElements::UseExportDBFClass(TElement* object)
{
    auto* orvik = dynamic_cast<TOrvikElement*>(object);
    if (!orvik) return;
    // The table's name is the object type followed by the kind in four digits, so kind 3 ends in
    // 0003. Objects with the same name share one table.
    const qint16 kind = JedenDruh >= 1 ? qint16(JedenDruh) : orvik->Druh;
    const QString name
        = QString(orvik->ObjectType()) + QStringLiteral("%1").arg(kind, 4, 10, QLatin1Char('0'));
    TExportDBFClass* table = nullptr;
    // Tables made earlier are children of this exporter and are found by name; the loop stops at
    // the first match.
    for (int i = 0; i < Count() && !table; ++i)
        if (auto* t = dynamic_cast<TExportDBFClass*>(Get(i)); t && t->Name() == name) table = t;
    if (!table) {
        table = new TExportDBFClass();
        table->SetName(name);
        // This is set just once, when the table is made, while the settings below are handed over
        // again for each object.
        table->CreateFromSource = CreateFromSource;
        AddElement(table);
    }
    table->Druh = kind;
    table->ObjectType = orvik->PhysicalObjectType();
    table->DynamicProps = DynamicProps();
    table->ControlDir = ControlDir;
    table->ExpBlockName = BlockName;
    table->PlochyVHa = PlochyVHa;
    table->RoundArea = RoundArea;
    table->BothSources = BothSources;
    // The table runs once for each object, with that object as its whole input.
    table->SetInput(object);
    table->DoIt();
}

void TExportOrvikElements::ExportObject(TElement* object)
{
    // A failure is shown to the user and ends here, so the run goes on with the next element. The
    // table comes first, so an error there also skips the register for this object.
    try {
        if (ExportDBF) UseExportDBFClass(object);
        if (RegisterObject)
            if (TBlockRegister* reg = Register()) reg->RegisterObject(object);
    } catch (const std::exception& e) {
        // The position helps to find the element in the map; an object without geometry is
        // reported without it.
        auto* g = dynamic_cast<TGeometryElement*>(object);
        TGeometry* geometry = g ? g->GetGeometry() : nullptr;
        dx::ui::ui().message(QStringLiteral("Chyba exportu objektu") + object->Name() + QLatin1Char(' ')
            + QString::number(object->GetID()) + QLatin1Char('\n')
            + (geometry ? QString::number(geometry->AbsRefX()) + QLatin1Char(' ')
                        + QString::number(geometry->AbsRefY())
                        : QString())
            + QLatin1Char('\n') + QString::fromUtf8(e.what()));
    }
}

void TExportOrvikElements::DoBeforeExport(TElement* object)
{
    if (!OnExportObject) return;
    // The handler can fill the dynamic properties before the record is made. Whatever it throws is
    // dropped, so it cannot stop the export.
    try {
        OnExportObject(object, DynamicProps());
    } catch (...) {
    }
}

// ---- block names

void TExpBlockName::DescribeClass(TClassBuilder<TExpBlockName>& b)
{
    using E = TExpBlockName;
    b.prop(
        "BlockDir", [](E* e) { return e->BlockDir; }, [](E* e, const QString& v) { e->BlockDir = v; });
    b.prop(
        "BlockName", [](E* e) { return e->BlockName; }, [](E* e, const QString& v) { e->BlockName = v; });
    b.readOnly("FullBlockName", [](E* e) { return e->FullBlockName(); }).never();
}

QString TExpBlockName::FullBlockName() const
{
    QString dir = BlockDir;
    if (!dir.endsWith(QLatin1Char('\\')) && !dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('\\');
    return dir + BlockName + QStringLiteral(".BLK");
}

// ---- lines

void TPrepareExportLinesToOrvik::DescribeClass(TClassBuilder<TPrepareExportLinesToOrvik>& b)
{
    using E = TPrepareExportLinesToOrvik;
    b.prop(
        "NoTopology", [](E* e) { return e->NoTopology; }, [](E* e, bool v) { e->NoTopology = v; });
}

void TPrepareExportLinesToOrvik::DoIt()
{
    auto* input = dynamic_cast<TEntity*>(Input());
    if (!input) return;
    // The links of an earlier run go first, as their keys are bare pointers to the lines of that
    // input.
    Links.clear();
    QSet<TOrvikLineElement*> lines;
    qint32 number = 0;
    // All lines are numbered before any link is made, since a link can name a line that comes
    // later in the input. Numbers run from 1 without gaps: other elements take none, and a line
    // that occurs twice keeps its first number.
    for (int i = 0; i < input->Count(); ++i)
        if (auto* line = dynamic_cast<TOrvikLineElement*>(input->Get(i)); line && !lines.contains(line)) {
            line->SetID(++number);
            line->Cislo = number;
            lines.insert(line);
            // The number -1 means no neighbour, and it stays wherever the topology gives none or
            // is switched off.
            Links.insert(line,
                {TKohoZaco {-1, false}, TKohoZaco {-1, false}, TKohoZaco {-1, false}, TKohoZaco {-1, false}});
        }
    if (!NoTopology) {
        // A link names a line of this export only; a branch of anything else
        // is no link.
        const auto link = [&](TNodeBranch* branch) {
            TOrvikLineElement* owner = branch ? LineOf(branch->Line()) : nullptr;
            if (!owner || !lines.contains(owner)) return TKohoZaco {-1, false};
            // The link holds the neighbour's new number and the flag telling which of its ends
            // meets this node.
            return TKohoZaco {owner->GetID(), branch->LineBegin()};
        };
        for (auto it = Links.begin(); it != Links.end(); ++it) {
            auto* poly = dynamic_cast<TPolyElement*>(it.key()->GetGeometry());
            // A line without a polyline shape has no nodes to ask and keeps its four empty links.
            if (!poly) continue;
            TNode* node = nullptr;
            TNodeBranch* branch = nullptr;
            GetNodeAndBranchOfLine(poly, true, node, branch);
            if (node && branch) {
                // One end of the line fills slots 2 and 0, the other fills 1 and 3, with the left
                // neighbour first in both. The slots go to the writer in this order, so swapping
                // two of them would join the wrong lines.
                it.value()[2] = link(node->GetNextBranchLeft(branch));
                it.value()[0] = link(node->GetNextBranchRight(branch));
            }
            // Both are cleared so that a failed search for the second end cannot pass off the
            // first end's node as its own.
            node = nullptr;
            branch = nullptr;
            GetNodeAndBranchOfLine(poly, false, node, branch);
            if (node && branch) {
                it.value()[1] = link(node->GetNextBranchLeft(branch));
                it.value()[3] = link(node->GetNextBranchRight(branch));
            }
        }
    }
    // The output is the input entity itself, now numbered, and not a copy.
    SetOutput(input);
}

void TExportLinesToOrvik::DescribeClass(TClassBuilder<TExportLinesToOrvik>& b)
{
    using E = TExportLinesToOrvik;
    b.prop(
        "NoTopology", [](E* e) { return e->NoTopology; }, [](E* e, bool v) { e->NoTopology = v; });
}

void TExportLinesToOrvik::DoIt()
{
    TEntity* input = ExportInput();
    if (!input) return;
    TPrepareExportLinesToOrvik prepare;
    // The inner step takes over the progress setting, so a silent export stays silent in its
    // preparation too.
    prepare.SetStatusBit(stNoProgress, NoProgress());
    prepare.NoTopology = NoTopology;
    prepare.SetInput(input);
    // Preparation runs on the same input and picks lines by the same cast, so each line met in the
    // loop below has its entry in Links.
    prepare.DoIt();
    try {
        // The writer is made inside the try block, so a block that cannot be opened is handled
        // like one that fails halfway.
        TOrvikBlockWriter writer(BlockName, true, false);
        writer.NoTopology = NoTopology;
        if (JedenDruh >= 1) writer.Druh = qint16(JedenDruh);
        StartProgress(QStringLiteral("Export linií do ") + BlockName, 0, input->Count());
        for (int i = 0; i < input->Count(); ++i) {
            SetProgress(i + 1);
            auto* line = dynamic_cast<TOrvikLineElement*>(input->Get(i));
            if (!line) continue;
            const auto links = prepare.Links.value(line);
            const TKohoZaco l[4] = {links[0], links[1], links[2], links[3]};
            writer.WriteLin2(line, l);
            ExportObject(line);
        }
        // An exception from the writer jumps past this call, so a broken run is not committed.
        writer.Commit();
        SetProgressText(QStringLiteral("Konec exportu ..."));
        EndProgress();
    } catch (const std::exception&) {
        // A block that cannot be written ends the run.
        EndProgress();
    }
}

// ---- areas

void TPrepareExportAreasToOrvik::DescribeClass(TClassBuilder<TPrepareExportAreasToOrvik>& b)
{
    using E = TPrepareExportAreasToOrvik;
    b.prop(
         "Lines", [](E* e) { return e->Lines(); }, [](E* e, TEntity* v) { e->SetLines(v); })
        .never();
    b.prop(
        "Druh", [](E* e) { return e->Druh; }, [](E* e, qint32 v) { e->Druh = v; });
}

TPrepareExportAreasToOrvik::~TPrepareExportAreasToOrvik()
{
    // Lines given by SetLines belong to the caller; just the collection made in Lines() is deleted
    // here.
    if (m_ownsLines) delete m_lines;
}

TEntity* TPrepareExportAreasToOrvik::Lines()
{
    // The lines are extracted on the first call, so the input has to be set before it. They are
    // gathered in a collection of this object's own, because the extractor ends with this block.
    if (!m_lines) {
        TExtractLinesForAreas extract;
        extract.SetInput(Input());
        extract.DoIt();
        m_lines = new TPolyLineCollection();
        for (int i = 0; i < extract.Lines()->Count(); ++i) m_lines->AddElement(extract.Lines()->Get(i));
        m_ownsLines = true;
    }
    return m_lines;
}

void TPrepareExportAreasToOrvik::SetLines(TEntity* lines)
{
    // A collection made here is dropped unless the same one is handed back. In both cases the
    // ownership passes to the caller.
    if (m_ownsLines && lines != m_lines) delete m_lines;
    m_lines = lines;
    m_ownsLines = false;
}

TEntity* TPrepareExportAreasToOrvik::TakeLines()
{
    // Calling Lines() first makes sure there is something to take. The caller must delete the
    // result, and this object still points to it, so it must not be asked for its lines after
    // that.
    TEntity* lines = Lines();
    m_ownsLines = false;
    return lines;
}

void TPrepareExportAreasToOrvik::NumberArea(TOrvikAreaElement* area, qint32& number)
{
    auto* shape = dynamic_cast<TAreaElement*>(area->GetGeometry());
    // An ID of 0 or more means the area was numbered before, which happens when it occurs twice in
    // the input. Holes and areas without an area shape keep -1, and the export later skips them by
    // it.
    if (area->GetID() >= 0 || !shape || shape->IsHole()) return;
    ++number;
    area->Cislo = number;
    area->SetID(number);
    // A kind of 1 or more replaces the area's own.
    if (Druh >= 1) area->Druh = qint16(Druh);
    THolesEntity* holes = shape->Holes();
    if (!holes || holes->Count() == 0) return;
    area->HasChildren = true;
    // Every area reached from the hole rings through shared lines lies in
    // this one.
    QSet<TOrvikAreaElement*> inner;
    // The list is a queue that grows while it is walked, so the loop below goes by index and reads
    // the size anew each time.
    QList<TPolyElement*> rings;
    for (int i = 0; i < holes->Count(); ++i)
        if (auto* ring = dynamic_cast<TPolyElement*>(holes->Get(i))) rings.append(ring);
    for (int r = 0; r < rings.size(); ++r) {
        TPolyElement* ring = rings[r];
        for (int p = 0; p < ring->Count(); ++p) {
            auto* poly = dynamic_cast<TPolyLineElement*>(ring->Get(p));
            if (!poly) continue;
            for (int o = 0; o < poly->GetOwnersCount(); ++o) {
                auto* other = dynamic_cast<TPolyLineAreaElement*>(poly->GetOwnerEntity(o));
                if (!other || other == ring) continue;
                // If a hole holds two adjoining areas and just the first touches the ring, the
                // first is found through the ring's line and the second through the line the two
                // share. Leaving out the enclosing area keeps the walk from crossing to the
                // outside, and the set of areas already met makes it end.
                for (int k = 0; k < other->GetOwnersCount(); ++k) {
                    auto* orvik = dynamic_cast<TOrvikAreaElement*>(other->GetOwnerEntity(k));
                    if (!orvik || orvik->GetGeometry() != other || orvik == area || inner.contains(orvik))
                        continue;
                    inner.insert(orvik);
                    rings.append(other);
                }
            }
        }
    }
    for (TOrvikAreaElement* child : inner) {
        // The enclosing area's number goes into the field and, as text, into the PATERNO property.
        child->PaterNo = number;
        child->SetPropertyStringByName(QStringLiteral("PATERNO"), QString::number(number));
    }
}

void TPrepareExportAreasToOrvik::DoIt()
{
    auto* input = dynamic_cast<TEntity*>(Input());
    if (!input) return;
    // The call is made for its effect: the boundary lines are extracted now, unless they were
    // given.
    Lines();
    // Clearing needs a pass of its own. If area 1 encloses the fifth area of the input, the fifth
    // gets its PaterNo while the first is numbered, and clearing it when its own turn came would
    // wipe that out. Old IDs would also pass for numbers already given.
    for (int i = 0; i < input->Count(); ++i)
        if (auto* area = dynamic_cast<TOrvikAreaElement*>(input->Get(i))) {
            area->SetID(-1);
            area->PaterNo = -1;
            area->HasChildren = false;
        }
    qint32 number = 0;
    for (int i = 0; i < input->Count(); ++i)
        if (auto* area = dynamic_cast<TOrvikAreaElement*>(input->Get(i))) NumberArea(area, number);
    SetOutput(input);
}

void TExportAreasToOrvik::DescribeClass(TClassBuilder<TExportAreasToOrvik>& b)
{
    using E = TExportAreasToOrvik;
    b.prop(
         "Lines", [](E* e) { return e->Lines; }, [](E* e, TEntity* v) { e->Lines = v; })
        .never();
    b.prop(
        "DruhLinii", [](E* e) { return e->DruhLinii; }, [](E* e, qint16 v) { e->DruhLinii = v; });
    b.prop(
        "DBFLinii", [](E* e) { return e->DBFLinii; }, [](E* e, bool v) { e->DBFLinii = v; });
    b.prop(
        "DruhPloch", [](E* e) { return e->DruhPloch; }, [](E* e, qint16 v) { e->DruhPloch = v; });
    b.prop(
        "AreaExportComment", [](E* e) { return e->AreaExportComment; },
        [](E* e, const QString& v) { e->AreaExportComment = v; });
    b.prop(
        "LinesExportComment", [](E* e) { return e->LinesExportComment; },
        [](E* e, const QString& v) { e->LinesExportComment = v; });
}

void TExportAreasToOrvik::DoIt()
{
    TEntity* input = ExportInput();
    if (!input) return;
    StartProgress(ClassName(), 0, 0);
    SetProgressText(QStringLiteral("příprava ploch..."));
    TPrepareExportAreasToOrvik prepare;
    prepare.SetInput(input);
    // Remembered now because Lines is filled in below, and the end of the method has to know whose
    // lines they were.
    const bool given = Lines != nullptr;
    if (given) prepare.SetLines(Lines);
    prepare.Druh = DruhPloch;
    prepare.DoIt();
    // Extracted lines live for this run only. The exporting methods reach them through Lines,
    // which is set back to null at the end so that it does not point to deleted lines and a second
    // run extracts its own.
    std::unique_ptr<TEntity> extracted(given ? nullptr : prepare.TakeLines());
    if (!given) Lines = extracted.get();
    if (Lines) {
        SetProgressText(QStringLiteral("příprava linií..."));
        TPrepareExportLinesToOrvik lines;
        lines.SetInput(Lines);
        lines.DoIt();
        // The links are copied because the preparing object ends with this block.
        m_links = lines.Links;
        try {
            // By now areas and lines both have their numbers, which the two steps write into each
            // other's records. An exception in the first step skips the second.
            ExportBoundaryLines();
            ExportAreaRecords();
        } catch (const std::exception&) {
            // A block that cannot be written ends the run.
        }
    }
    if (!given) Lines = nullptr;
    EndProgress();
}

qint32 TExportAreasToOrvik::AreaNumberOnSide(TOrvikLineElement* line, bool left) const
{
    auto* poly = dynamic_cast<TPolyLineElement*>(line->GetGeometry());
    auto* input = dynamic_cast<TEntity*>(Input());
    if (!poly || !input) return -1;
    for (int i = 0; i < poly->GetOwnersCount(); ++i) {
        auto* shape = dynamic_cast<TPolyLineAreaElement*>(poly->GetOwnerEntity(i));
        // A line between two areas belongs to two rings; the one that has it on the wanted side is
        // the one to follow.
        if (!shape || !shape->HasLine(poly, left)) continue;
        for (int k = 0; k < shape->GetOwnersCount(); ++k)
            if (auto* area = dynamic_cast<TOrvikAreaElement*>(shape->GetOwnerEntity(k));
                area && area->GetGeometry() == shape && input->IndexOf(area) >= 0)
                return area->GetID();
    }
    // No exported area lies on that side, as at the outer edge of the map.
    return -1;
}

void TExportAreasToOrvik::ExportBoundaryLines()
{
    TOrvikBlockWriter writer(BlockName, true, false);
    if (DruhLinii >= 1) writer.Druh = DruhLinii;
    SetProgressText(QStringLiteral("Export linií..."));
    // ExportObject reads these two settings from the fields, so they are kept here, changed for
    // the line's table and put back, or the areas would be exported with the settings of the
    // lines.
    const qint32 jedenDruh = JedenDruh;
    const bool exportDbf = ExportDBF;
    for (int i = 0; i < Lines->Count(); ++i) {
        // Progress is shown at every 50th line.
        if (i % 50 == 0) SetProgress(i);
        auto* line = dynamic_cast<TOrvikLineElement*>(Lines->Get(i));
        if (!line) continue;
        const qint32 left = AreaNumberOnSide(line, true);
        const qint32 right = AreaNumberOnSide(line, false);
        DoBeforeExport(line);
        const auto links = m_links.value(line);
        const TKohoZaco l[4] = {links[0], links[1], links[2], links[3]};
        // The line goes out with the area numbers on its left and right and its four links.
        writer.WriteLinCisla(line, left, right, l);
        // With DBFLinii off the lines skip ExportObject altogether, so they reach neither a table
        // nor the register.
        if (DBFLinii) {
            JedenDruh = DruhLinii;
            ExportDBF = DBFLinii;
            ExportObject(line);
            JedenDruh = jedenDruh;
            ExportDBF = exportDbf;
        }
    }
    writer.Commit();
    SetProgressText(QStringLiteral("OK."));
}

void TExportAreasToOrvik::ExportAreaRecords()
{
    TEntity* input = ExportInput();
    TOrvikBlockWriter writer(BlockName, true, false);
    SetProgressText(QStringLiteral("Export ploch..."));
    for (int i = 0; i < input->Count(); ++i) {
        if (i % 50 == 0) SetProgress(i);
        auto* area = dynamic_cast<TOrvikAreaElement*>(input->Get(i));
        // Hole areas have no record of their own, and a negative ID marks an area that the
        // preparation left without a number.
        if (!area || IsHoleArea(area) || area->GetID() < 0) continue;
        DoBeforeExport(area);
        // The record names the line under the first piece of the area's boundary; -1 stays if the
        // area has no pieces or that line is not among the exported ones.
        qint32 first = -1;
        if (auto* shape = dynamic_cast<TEntity*>(area->GetGeometry()); shape && shape->Count() > 0)
            if (TOrvikLineElement* line = LineOf(dynamic_cast<TPolyElement*>(shape->Get(0)));
                line && Lines->IndexOf(line) >= 0)
                first = line->GetID();
        writer.WriteArea(area, first);
        // The record is written before the attributes, so an element the block refuses ends the
        // run before it gets a table row.
        ExportObject(area);
    }
    writer.Commit();
    SetProgressText(QStringLiteral("OK"));
}

// ---- points

void TExportPointsToOrvik::DoIt()
{
    if (!ExportInput()) return;
    try {
        ExportPoints();
    } catch (const std::exception&) {
        // A block that cannot be written ends the run.
    }
}

void TExportPointsToOrvik::ExportPoints()
{
    TEntity* input = ExportInput();
    if (!input) return;
    TOrvikBlockWriter writer(BlockName, true, false);
    StartProgress(QStringLiteral("Export bodu do ") + BlockName, 0, input->Count());
    for (int i = 0; i < input->Count(); ++i) {
        SetProgress(i + 1);
        auto* point = dynamic_cast<TOrvikPointElement*>(input->Get(i));
        if (!point) continue;
        // The number is the position in the input plus one. Elements that are no points leave
        // gaps: a point in second place gets 2 even if a line stands before it.
        point->SetID(i + 1);
        point->Cislo = i + 1;
        DoBeforeExport(point);
        writer.WritePoint(point);
        ExportObject(point);
    }
    writer.Commit();
    EndProgress();
}

// ---- areas taking the attributes of the areas of a quadtree

KAVRA_IMPLEMENT(TExportAreasToOrvikPropsFromAreaQTree, "C_ExpOrvik")

void TExportAreasToOrvikPropsFromAreaQTree::DescribeClass(
    TClassBuilder<TExportAreasToOrvikPropsFromAreaQTree>& b)
{
    using E = TExportAreasToOrvikPropsFromAreaQTree;
    b.prop(
         "AreaQTree", [](E* e) -> TElement* { return e->AreaQTree(); },
         [](E* e, TElement* v) { e->SetAreaQTree(dynamic_cast<TRectEntityQTree*>(v)); })
        .never();
}

TExportAreasToOrvikPropsFromAreaQTree::~TExportAreasToOrvikPropsFromAreaQTree()
{
    // Only the transfer list is freed; the quadtree belongs to others.
    TSuperList::FreeItem(m_transfer);
}

TRectEntityQTree* TExportAreasToOrvikPropsFromAreaQTree::AreaQTree() const
{
    // The quadtree is kept as a handle and looked up at each call, so callers have to expect null.
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_qtree));
}

void TExportAreasToOrvikPropsFromAreaQTree::SetAreaQTree(TRectEntityQTree* qtree)
{
    m_qtree = ElementHandle(qtree);
}

TMovedItemContainer* TExportAreasToOrvikPropsFromAreaQTree::GetTransferScript(qint32 kind)
{
    // The list is chosen by kind: for kind 12 it is P0012.TDS in the control folder.
    const QString file = dx::paths::resolve(
        QDir(ControlDir).filePath(QStringLiteral("P%1.TDS").arg(kind, 4, 10, QLatin1Char('0'))));
    if (file.isEmpty() || !QFileInfo::exists(file)) return m_transfer;
    // The list already in memory is used again when the file is the same, which saves a read for
    // each further object of one kind.
    if (m_transfer && m_transfer->FileName() == file) return m_transfer;
    if (!m_transfer) m_transfer = new TMovedItemContainer();
    m_transfer->ReadItems(file);
    return m_transfer;
}

void TExportAreasToOrvikPropsFromAreaQTree::AddAreaProps(qint32 kind, TOrvikAreaElement* area)
{
    TMovedItemContainer* list = GetTransferScript(kind);
    if (!list) return;
    for (int i = 0; i < list->Count(); ++i) {
        // An entry pairs a source property of the found area with a target name. Entries whose
        // source is empty, starts with an asterisk or is missing on the area are passed over.
        const QString source = list->GetSourceItem(i);
        if (source.isEmpty() || source.startsWith(QLatin1Char('*')) || !area->HasPropertyByName(source))
            continue;
        DynamicProps()->SetPropertyStringByName(
            list->GetTargetItem(i), area->GetPropertyStringByName(source));
    }
}

void TExportAreasToOrvikPropsFromAreaQTree::ExportObject(TElement* object)
{
    auto* orvik = dynamic_cast<TOrvikElement*>(object);
    TRectEntityQTree* qtree = AreaQTree();
    // Without a quadtree the object goes to neither the tables nor the register, since the
    // inherited export is called further down.
    if (!qtree || !orvik) return;
    TDynamicProperties* props = DynamicProps();
    // The properties are shared by all the objects of the run, so those of the previous one have
    // to go before new ones are gathered.
    props->FreeAll();
    const double x = orvik->X(), y = orvik->Y();
    TQTreeWalker walker;
    // The rectangle is shrunk to the object's reference point. The quadtree only narrows the
    // choice, and XYIsInside then decides whether the point really lies in the area.
    for (TElement* e = walker.GetFirstElementForRectangle(qtree, x, y, x, y, 0); e;
         e = walker.GetNextElement()) {
        auto* area = dynamic_cast<TOrvikAreaElement*>(e);
        if (!area) break;
        TAreaElement* shape = area->AreaGeometry();
        // The kind is that of the exported object, not of the area found, so the object decides
        // which transfer list applies.
        if (shape && shape->XYIsInside(x, y)) AddAreaProps(orvik->Druh, area);
    }
    // The inherited export comes after the gathering because its table reads the same dynamic
    // properties.
    TExportOrvikElements::ExportObject(object);
    // When no table takes the values, they are stored on the object itself under their target
    // names; properties without a name are left out.
    if (!ExportDBF)
        for (int i = 0; i < props->Count(); ++i) {
            TElement* p = props->Get(i);
            if (p && !p->GetName().isEmpty())
                object->SetPropertyStringByName(p->GetName(), props->GetPropertyStringByName(p->GetName()));
        }
}
