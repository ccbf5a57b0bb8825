/*
 * Turns the records of an Orvik block into named map layers, and separately measures a block's or
 * raster's extent without building map elements. Opening a block also ties the reader to that
 * block's register in the world, where areas read earlier are found again by number. The layer
 * methods then walk record indices, let the record reader build and filter elements, and collect
 * what passes. Areas are the involved case: each one pulls in its parent by recursion and cuts its
 * own hole there. The extent passes load the record files by path and widen one shared info
 * element, which has to be reset before the first of them.
 */
#include "gis/exchange/orvik/blockimport.h"

#include "core/model/messages.h"
#include "core/tools/world.h"
#include "gis/exchange/orvik/blockformat.h"
#include "gis/exchange/orvik/blockwrite.h"
#include "gis/exchange/orvikelements.h"
#include "gis/exchange/registers.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/rectentity.h"
#include "gis/raster/raster.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

using namespace dx::orvik;

KAVRA_IMPLEMENT(TOrvikBlokReader, "C_OrvikReader")

void TOrvikBlokReader::DescribeClass(TClassBuilder<TOrvikBlokReader>& b)
{
    using E = TOrvikBlokReader;
    b.readOnly("CodePage", [](E* e) { return e->CodePage(); });
    b.prop(
        "ReadAreaAsBoundary", [](E* e) { return e->ReadAreaAsBoundary; },
        [](E* e, bool v) { e->ReadAreaAsBoundary = v; });
}

// A newly made register is added to the object model, so the next call finds that one instead of
// making another.
TBlockRegister* WorldBlockRegister(const QString& blockDir)
{
    TWorld* world = World();
    TObjectModel* model = world ? world->ObjectModel() : nullptr;
    if (!model) return nullptr;
    auto* reg = dynamic_cast<TRegister*>(model->FindElementClass(&TRegister::StaticClass()));
    if (!reg) {
        reg = new TRegister();
        model->AddElement(reg);
    }
    return reg->GetAndCreateBlockRegister(blockDir, QStringLiteral("TOrvikBlockRegister"));
}

TOrvikBlokReader::TOrvikBlokReader(const QString& blockDir) { CreateBlock(blockDir); }

void TOrvikBlokReader::CreateBlock(const QString& blockDir)
{
    Open(blockDir);
    SetRegister(WorldBlockRegister(blockDir));
}

void TOrvikBlokReader::NameCollection(TEntity* collection, const QString& type) const
{
    collection->SetName(BlockName() + QLatin1Char(' ') + type);
    // The layer tells the block and the kind it came from by its own
    // properties, which model scripts and the layer lists read.
    if (auto* layer = dynamic_cast<TGeometryElementCollection*>(collection)) {
        layer->BlockName = BlockName();
        layer->TYPE = type;
    }
}

// Shapes of lines and areas pass when they reach over the rectangle, points only when they lie
// inside it. An element without a shape, or a reader without limits, passes.
bool TOrvikBlokReader::IsInRectLimits(TElement* element) const
{
    auto* g = dynamic_cast<TGeometryElement*>(element);
    TGeometry* shape = g ? g->GetGeometry() : nullptr;
    if (!HasRectLimits() || !shape) return true;
    const TDoubleRect& r = RectLimits();
    if (dynamic_cast<TPolyElement*>(shape)) return shape->IsOverRegion(r.MinX, r.MinY, r.MaxX, r.MaxY);
    if (dynamic_cast<TPointElement*>(shape)) return shape->IsInsideRegion(r.MinX, r.MinY, r.MaxX, r.MaxY);
    return true;
}

TPolyLineCollection* TOrvikBlokReader::ReadLines()
{
    auto* lines = new TPolyLineCollection();
    NameCollection(lines, QStringLiteral("LIN"));
    for (qint64 i = 0; i < LineCount(); ++i)
        if (TOrvikLineElement* line = ReadLin(i); line && lines->IndexOf(line) < 0)
            lines->AddAndUpdateRect(line);
    return lines;
}

TPointCollection* TOrvikBlokReader::ReadPoints()
{
    auto* points = new TPointCollection();
    NameCollection(points, QStringLiteral("PNT"));
    // The record reader tests the condition; the collection keeps what
    // lies in the limits (a point held elsewhere stays there).
    for (qint64 i = 0; i < PointCount(); ++i) {
        TOrvikPointElement* point = ReadPoint(i);
        if (!point) continue;
        if (!IsInRectLimits(point)) {
            if (point->GetOwnersCount() < 2) delete point;
            continue;
        }
        if (points->IndexOf(point) < 0) points->AddAndUpdateRect(point);
    }
    return points;
}

// Symbols come from the line records, so the loop runs to LineCount(). A rejected symbol is
// deleted without the owner check that ReadPoints makes.
TPointCollection* TOrvikBlokReader::ReadLineSymbols()
{
    auto* symbols = new TPointCollection();
    NameCollection(symbols, QStringLiteral("LINSYM"));
    for (qint64 i = 0; i < LineCount(); ++i) {
        TOrvikPointElement* symbol = ReadLineSymbol(i);
        if (!symbol) continue;
        if (!IsInRectLimits(symbol)) {
            delete symbol;
            continue;
        }
        symbols->AddAndUpdateRect(symbol);
    }
    return symbols;
}

TTextCollection* TOrvikBlokReader::ReadTexts()
{
    auto* texts = new TTextCollection();
    NameCollection(texts, QStringLiteral("TXT"));
    for (qint64 i = 0; i < TextCount(); ++i) {
        TOrvikTextElement* text = ReadText(i);
        if (!text) continue;
        text->CodePage = CodePage();
        if (texts->IndexOf(text) < 0) texts->AddAndUpdateRect(text);
    }
    return texts;
}

TAreaCollection* TOrvikBlokReader::ReadAreas()
{
    auto* areas = new TAreaCollection();
    NameCollection(areas, QStringLiteral("ARE"));
    m_inProgress.clear();
    for (qint64 i = 1; i < AreaCount(); ++i) ReadAreaRecord(areas, i);
    return areas;
}

// The order is: read the record, find or build the area, read the parent, cut the hole, and only
// then filter the area itself. A record outside the rectangle limits ends before its parent is
// touched, so it cuts no hole in this call.
TOrvikAreaElement* TOrvikBlokReader::ReadAreaRecord(TAreaCollection* collection, qint64 index)
{
    TPlocha a;
    if (!AreaRecord(index, a) || !OKRectLimits(a.OpsanyObdelnik)) return nullptr;
    // A parent that is being read further down names this area again: the
    // circle is cut here, as is a chain of parents deeper than any block's.
    if (m_inProgress.contains(index) || m_inProgress.size() >= kMaxParents) {
        Report(QStringLiteral("Import: plocha č.") + QString::number(a.Cislo)
            + QStringLiteral(" má chybně číslo otce !"));
        return nullptr;
    }
    m_inProgress.insert(index);
    // Takes the index out again on every return below. Without it, a parent shared by two enclaves
    // would look like a circle when the second one asks for it. With areas 3 and 4 naming each
    // other, reading 3 enters 4, which asks for 3 again; that inner call reports 3 and returns
    // null, and 4 is then finished without cutting a hole.
    struct Done {
        QSet<qint64>& set;
        qint64 i;
        ~Done() { set.remove(i); }
    } done {m_inProgress, index};

    TOrvikAreaElement* known = Register()
        ? dynamic_cast<TOrvikAreaElement*>(Register()->GetObject(QLatin1Char('P'), a.Cislo))
        : nullptr;
    // Owns a new area until AcceptArea takes it over; it stays empty when the register already had
    // the area.
    std::unique_ptr<TOrvikAreaElement> built;
    if (!known) {
        built = ReadAreaAsBoundary ? BuildBoundary(a) : BuildAreaLines(a);
        if (!built) return nullptr;
    }
    // The enclave's hole goes into its parent, whatever becomes of the
    // enclave itself.
    if (a.CisloOtce == a.Cislo)
        Report(QStringLiteral("Jako otce má plocha č.") + QString::number(a.Cislo)
            + QStringLiteral(" sama sebe !"));
    else if (a.CisloOtce > 0) {
        // The parent's number serves directly as its record index. A parent that is filtered out
        // comes back null, and the enclave then cuts nothing.
        TOrvikAreaElement* parent = ReadAreaRecord(collection, a.CisloOtce);
        auto* parentShape = parent ? dynamic_cast<TAreaElement*>(parent->GetGeometry()) : nullptr;
        if (parentShape) {
            const TDoubleCoord at = SourToModel(a.Sour);
            // The enclave's reference point tells whether its hole is already there, which matters
            // because a registered parent keeps its holes between imports. For an enclave 10..20
            // with its point at 15,15 in a square 0..30, the first import cuts 100 out of 900; the
            // second finds a hole at 15,15 and leaves the area at 800.
            if (!parentShape->GetHoleByXY(at.X, at.Y))
                if (TPolyLineAreaElement* hole = ReadHole(index)) parentShape->AddHole(hole);
        }
    }
    // A registered area does not go through AcceptArea, so the kind filter and the condition of
    // the present reader are applied here. It may also be in the collection already, put there as
    // the parent of an earlier record.
    if (known) {
        if (!OKFiltrDruhu(QLatin1Char('P'), known) || !OKCondition(known)) return nullptr;
        if (collection->IndexOf(known) < 0) collection->AddAndUpdateRect(known);
        return known;
    }
    TOrvikAreaElement* kept = AcceptArea(std::move(built));
    if (kept) collection->AddAndUpdateRect(kept);
    return kept;
}

// The layers stand in the order areas, lines, points, texts. Line symbols are not among them and
// have to be read on their own.
TRectEntity* TOrvikBlokReader::ReadBlock()
{
    auto* block = new TRectEntity();
    block->SetName(QStringLiteral("BLOK: ") + BlockName());
    block->AddAndUpdateRect(ReadAreas());
    block->AddAndUpdateRect(ReadLines());
    block->AddAndUpdateRect(ReadPoints());
    block->AddAndUpdateRect(ReadTexts());
    return block;
}

TDoubleRect ReadBlockRectangle(const QString& blockDir)
{
    QFile file(BlockFilePath(blockDir, dx::orvik::format::kInfoFile));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const TBlockInfo info = ParseBlockInfo(file.read(1 << 20));
    if (!info.HasExtent) return {};
    // The corners in either order.
    const TDoubleRect r = info.ModelExtent();
    // The overlap test needs ordered corners. A declared 690000,1090000,700000,1100000 gives MinX
    // -700000 and MaxX -690000.
    return {std::min(r.MinX, r.MaxX), std::min(r.MinY, r.MaxY), std::max(r.MinX, r.MaxX),
        std::max(r.MinY, r.MaxY)};
}

bool BlockOverlapsRect(const QString& blockDir, const TDoubleRect& rect)
{
    const TDoubleRect b = ReadBlockRectangle(blockDir);
    // Zero in both X bounds stands for "no extent declared", and such a block counts as
    // overlapping so that it is not passed over.
    if (b.MinX == 0 && b.MaxX == 0) return true;
    return b.MinX <= rect.MaxX && b.MaxX >= rect.MinX && b.MinY <= rect.MaxY && b.MaxY >= rect.MinY;
}

// ---- extents without elements

namespace {

// The axes are swapped as well as negated: X 1100000, Y 700000 becomes the model point -700000,
// -1100000.
void IncludeSour(TPathRectInfoElement* info, const dx::orvik::TSour& s)
{
    // Always by negation, whatever the block's coordinate system.
    Include(info->RectValues(), TDoubleCoord {-s.Y, -s.X});
}

// A failed load gives a fresh, empty file, so the callers' loops simply find no records.
dx::orvik::TRecordFile LoadRecords(const QString& blockDir, const char* name, int size)
{
    dx::orvik::TRecordFile file;
    if (!file.Load(BlockFilePath(blockDir, name), size)) return {};
    return file;
}

}  // namespace

bool TOrvikBlokReader::ReadLinesExtInfo(TPathRectInfoElement* info)
{
    namespace f = dx::orvik::format;
    const dx::orvik::TRecordFile file = LoadRecords(info->Path, f::kLinFile, f::lin::kSize);
    bool counted = false;
    // Record 0 is a placeholder and is skipped, as in the other passes; five records give indices
    // 1 to 4.
    for (int i = 1; i < file.Count(); ++i) {
        const dx::orvik::TLin r = dx::orvik::DecodeLin(file.Record(i));
        // Deleted lines, and those flagged lnKrivka or lnKruznice, neither widen the rectangle nor
        // set L.
        if (r.Atributy & (f::lin::ZrusenaL | f::lin::lnKrivka | f::lin::lnKruznice)) continue;
        if (!OKRectLimits(r.OpsanyObdelnik)) continue;
        IncludeSour(info, r.OpsanyObdelnik.PH);
        IncludeSour(info, r.OpsanyObdelnik.LD);
        info->L = counted = true;
    }
    return counted;
}

bool TOrvikBlokReader::ReadAreasExtInfo(TPathRectInfoElement* info)
{
    namespace f = dx::orvik::format;
    const dx::orvik::TRecordFile file = LoadRecords(info->Path, f::kAreFile, f::are::kSize);
    bool counted = false;
    for (int i = 1; i < file.Count(); ++i) {
        const dx::orvik::TPlocha r = dx::orvik::DecodePlocha(file.Record(i));
        if (!IsUsableAreaRecord(r.Atributy, r.Vymera) || !OKRectLimits(r.OpsanyObdelnik)) continue;
        IncludeSour(info, r.OpsanyObdelnik.PH);
        IncludeSour(info, r.OpsanyObdelnik.LD);
        info->A = counted = true;
    }
    return counted;
}

bool TOrvikBlokReader::ReadPointsExtInfo(TPathRectInfoElement* info)
{
    namespace f = dx::orvik::format;
    const dx::orvik::TRecordFile file = LoadRecords(info->Path, f::kPntFile, f::pnt::kSize);
    bool counted = false;
    // Both bounds are inclusive, and a NaN fails the comparison too. One stray coordinate would
    // otherwise stretch the extent of the whole block.
    const auto inRange = [](double v) { return v >= f::pnt::kMinCoordinate && v <= f::pnt::kMaxCoordinate; };
    for (int i = 1; i < file.Count(); ++i) {
        const dx::orvik::TBod r = dx::orvik::DecodeBod(file.Record(i));
        if ((r.Atributy & f::pnt::Zruseny) || !inRange(r.Sour.X) || !inRange(r.Sour.Y)) continue;
        IncludeSour(info, r.Sour);
        info->P = counted = true;
    }
    return counted;
}

bool TOrvikBlokReader::ReadTextsExtInfo(TPathRectInfoElement* info)
{
    namespace f = dx::orvik::format;
    const dx::orvik::TRecordFile file = LoadRecords(info->Path, f::kTbxFile, f::tbx::kSize);
    bool counted = false;
    for (int i = 1; i < file.Count(); ++i) {
        const dx::orvik::TTextBox r = dx::orvik::DecodeTextBox(file.Record(i));
        if (r.TextAtrib & f::tbx::ZrusenT) continue;
        // Only the start point counts, so the extent does not cover the full width of the text.
        IncludeSour(info, r.StartPoint);
        info->T = counted = true;
    }
    return counted;
}

// The records come from info->Path, not from the block this reader has open, while the rectangle
// limits for lines and areas are the reader's own. Results are left in the info element's flags
// and rectangle.
bool TOrvikBlokReader::ReadBlockExts(TPathRectInfoElement* info)
{
    if (!info) return false;
    info->Reset();
    ReadLinesExtInfo(info);
    ReadAreasExtInfo(info);
    ReadPointsExtInfo(info);
    ReadTextsExtInfo(info);
    return false;
}

// A folder is refused like a missing file. The raster returned belongs to the caller.
TRaster* OpenRasterFile(const QString& path)
{
    if (!QFileInfo(path).isFile()) return nullptr;
    auto* raster = new TRaster();
    raster->SetFileName(path);
    raster->SetActive(true);
    return raster;
}

KAVRA_IMPLEMENT(TGetOrvikPathExts, "C_OrvikReader")

void TGetOrvikPathExts::DoIt()
{
    auto* info = dynamic_cast<TPathRectInfoElement*>(Input());
    if (!info) return;
    info->Reset();
    if (QFileInfo(info->Path).suffix().toUpper() == QStringLiteral("BLK")) {
        TOrvikBlokReader reader;
        reader.CreateBlock(info->Path);
        reader.ReadBlockExts(info);
        return;
    }
    // R follows from the path alone. When the raster cannot be opened, the flag stays set and the
    // rectangle remains as Reset left it.
    info->R = true;
    std::unique_ptr<TRaster> raster(OpenRasterFile(info->Path));
    if (raster && raster->Active() && raster->IsValid()) {
        Include(info->RectValues(), TDoubleCoord {raster->MinX(), raster->MinY()});
        Include(info->RectValues(), TDoubleCoord {raster->MaxX(), raster->MaxY()});
    }
}
