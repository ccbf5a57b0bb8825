/*
 * Gathers the line elements behind the polylines of area shapes into one collection without
 * repeats. For one area, each polyline is traced to its line through its owners and passed to
 * AddExtractedLine. For many areas, a short-lived single-area tool runs per area and writes into
 * the outer tool's collection, so a line shared by two neighbours is stored once. SetInput must
 * come before DoIt.
 */
#include "gis/exchange/orvik/boundarylines.h"

#include "gis/exchange/orvikelements.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/multigeometry.h"

KAVRA_IMPLEMENT(TExtractAnyLines, "C_ExtrLines")
KAVRA_IMPLEMENT(TExtractAnyLinesForArea, "C_ExtrLines")
KAVRA_IMPLEMENT(TExtractBoundaryLinesForArea, "C_ExtrLines")
KAVRA_IMPLEMENT(TExtractLinesForAreas, "C_ExtrLines")

void TExtractAnyLines::DescribeClass(TClassBuilder<TExtractAnyLines>& b)
{
    using E = TExtractAnyLines;
    b.prop(
         "Lines", [](E* e) { return e->Lines(); }, [](E* e, TEntity* v) { e->SetLines(v); })
        .never();
}

TExtractAnyLines::~TExtractAnyLines()
{
    if (m_ownsLines) delete m_lines;
}

TEntity* TExtractAnyLines::Lines()
{
    if (!m_lines) {
        m_lines = new TPolyLineCollection();
        m_ownsLines = true;
    }
    return m_lines;
}

void TExtractAnyLines::SetLines(TEntity* lines)
{
    // Giving back the collection already held must not delete it; ownership still passes to the
    // caller.
    if (m_ownsLines && lines != m_lines) delete m_lines;
    m_lines = lines;
    m_ownsLines = false;
}

void TExtractAnyLines::AddExtractedLine(TElement* element)
{
    TEntity* lines = Lines();
    if (!element || lines->IndexOf(element) >= 0) return;
    if (auto* rect = dynamic_cast<TRectEntity*>(lines))
        rect->AddAndUpdateRect(element);
    else
        lines->AddElement(element);
}

TOrvikAreaElement* TExtractAnyLines::InputArea() const { return dynamic_cast<TOrvikAreaElement*>(Input()); }

namespace {

// The Orvik line element whose shape the polyline is.
TOrvikLineElement* LineOf(TPolyLineElement* poly)
{
    // A polyline may have several owners, such as the areas it bounds, so only a line whose own
    // geometry is this polyline counts.
    for (int i = 0; i < poly->GetOwnersCount(); ++i)
        if (auto* line = dynamic_cast<TOrvikLineElement*>(poly->GetOwnerEntity(i));
            line && line->GetGeometry() == poly)
            return line;
    return nullptr;
}

}  // namespace

void TExtractBoundaryLinesForArea::DoIt()
{
    TOrvikAreaElement* area = InputArea();
    auto* shape = area ? dynamic_cast<TPolyLineAreaElement*>(area->GetGeometry()) : nullptr;
    if (!shape) return;
    for (int i = 0; i < shape->Count(); ++i) {
        auto* poly = dynamic_cast<TPolyLineElement*>(shape->Get(i));
        if (!poly) continue;
        TOrvikLineElement* line = LineOf(poly);
        // Stops before SetOutput, yet lines added so far stay in the collection.
        if (!line) return;
        AddExtractedLine(line);
    }
    SetOutput(Lines());
}

void TExtractLinesForAreas::ExtractLinesForArea(TOrvikAreaElement* area)
{
    TExtractBoundaryLinesForArea one;
    one.SetInput(area);
    // The inner tool only borrows the collection, so its destructor leaves it alive.
    one.SetLines(Lines());
    one.DoIt();
}

void TExtractLinesForAreas::DoIt()
{
    auto* entity = dynamic_cast<TEntity*>(Input());
    if (!entity) return;
    // An area that stops early does not end the loop, and the output is set regardless.
    for (int i = 0; i < entity->Count(); ++i)
        if (auto* area = dynamic_cast<TOrvikAreaElement*>(entity->Get(i))) ExtractLinesForArea(area);
    SetOutput(Lines());
}
