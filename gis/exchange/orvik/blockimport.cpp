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

#include <QFile>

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

namespace {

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

}  // namespace

TOrvikBlokReader::TOrvikBlokReader(const QString& blockDir) { CreateBlock(blockDir); }

void TOrvikBlokReader::CreateBlock(const QString& blockDir)
{
    Open(blockDir);
    SetRegister(WorldBlockRegister(blockDir));
}

void TOrvikBlokReader::NameCollection(TEntity* collection, const QString& type) const
{
    collection->SetName(BlockName() + QLatin1Char(' ') + type);
}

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
    struct Done {
        QSet<qint64>& set;
        qint64 i;
        ~Done() { set.remove(i); }
    } done {m_inProgress, index};

    TOrvikAreaElement* known = Register()
        ? dynamic_cast<TOrvikAreaElement*>(Register()->GetObject(QLatin1Char('P'), a.Cislo))
        : nullptr;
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
        TOrvikAreaElement* parent = ReadAreaRecord(collection, a.CisloOtce);
        auto* parentShape = parent ? dynamic_cast<TAreaElement*>(parent->GetGeometry()) : nullptr;
        if (parentShape) {
            const TDoubleCoord at = SourToModel(a.Sour);
            if (!parentShape->GetHoleByXY(at.X, at.Y))
                if (TPolyLineAreaElement* hole = ReadHole(index)) parentShape->AddHole(hole);
        }
    }
    if (known) {
        if (!OKFiltrDruhu(QLatin1Char('P'), known) || !OKCondition(known)) return nullptr;
        if (collection->IndexOf(known) < 0) collection->AddAndUpdateRect(known);
        return known;
    }
    TOrvikAreaElement* kept = AcceptArea(std::move(built));
    if (kept) collection->AddAndUpdateRect(kept);
    return kept;
}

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
    return {std::min(r.MinX, r.MaxX), std::min(r.MinY, r.MaxY), std::max(r.MinX, r.MaxX),
        std::max(r.MinY, r.MaxY)};
}

bool BlockOverlapsRect(const QString& blockDir, const TDoubleRect& rect)
{
    const TDoubleRect b = ReadBlockRectangle(blockDir);
    if (b.MinX == 0 && b.MaxX == 0) return true;
    return b.MinX <= rect.MaxX && b.MaxX >= rect.MinX && b.MinY <= rect.MaxY && b.MaxY >= rect.MinY;
}
