/*
 * Walks element trees and hands each polyline or area it meets to a virtual step, which counts it,
 * clears its mark, collects it or files it in an index. A gauge walk runs twice over the same
 * input: a marker walker first clears the IsDone marks and counts the visits, then the real walk
 * does its work, setting a mark on what it has handled. The marks live on the elements themselves,
 * so two searches share them and cannot be interleaved on one tree. The searches and the index
 * loader settle their output before the walk starts, because their steps write straight into it.
 */
#include "gis/index/walkers.h"

#include "core/model/registry.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geomstrings.h"
#include "gis/index/qtree.h"
#include "gis/index/spacecell.h"
#include "platform/ui/userinteraction.h"

namespace {

const char* const kUnit = "Prochazec";

// The wait cursor for as long as the guard lives.
class WaitCursor {
public:
    WaitCursor() { dx::ui::ui().setWaitCursor(true); }
    ~WaitCursor() { dx::ui::ui().setWaitCursor(false); }
    // A copy would switch the cursor off a second time when it ends.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Ends the progress a walk started, also when an error leaves the walk.
class GaugeScope {
public:
    explicit GaugeScope(TProchazecObjektu* tool) : m_tool(tool) { }
    // GaugeHide does nothing while no progress runs, so the guard can be set up before it is known
    // whether the walk is long enough to show any.
    ~GaugeScope() { m_tool->GaugeHide(); }
    GaugeScope(const GaugeScope&) = delete;
    GaugeScope& operator=(const GaugeScope&) = delete;

private:
    TProchazecObjektu* m_tool;
};

// Positions a progress display shows over a whole walk at most.
constexpr int kGaugeSteps = 200;

}  // namespace

// ---------------------------------------------------------------- TProchazecObjektu

KAVRA_IMPLEMENT(TProchazecObjektu, kUnit)

void TProchazecObjektu::DescribeClass(TClassBuilder<TProchazecObjektu>& b)
{
    b.writeOnly("GaugeCaption", &TProchazecObjektu::SetGaugeCaption).never();
    b.writeOnly("Protocol", &TProchazecObjektu::SetProtocol).never();
}

void TProchazecObjektu::DoIt()
{
    WaitCursor cursor;
    TRecursor::DoIt();
}

void TProchazecObjektu::GoInside(TElement* element)
{
    auto* shape = dynamic_cast<TPolyElement*>(element);
    if (!shape) {
        TRecursor::GoInside(element);
        return;
    }
    // With NotInside set, neither the children nor the holes of a shape are visited.
    if (NotInside) return;
    // The ordinary child list: the vertices of a compact shape are not in
    // it, and hooks must not change it while it is walked.
    std::vector<TElement*> children;
    if (const TSuperList* list = shape->List()) children.assign(list->begin(), list->end());
    // The holes of an area hang on a holder of their own: they are walked
    // as the area's children.
    if (auto* area = dynamic_cast<TAreaElement*>(shape))
        if (THolesEntity* holes = area->Holes()) children.push_back(holes);
    ++Level;
    for (TElement* child : children)
        if (child) Visit(child);
    --Level;
}

void TProchazecObjektu::GaugeMaxValue(int value)
{
    m_gaugeMax = value;
    SetMaxProgress(value);
    if (InProgress()) ProcessPendingMessages();
}

// Shows the position and lets pending messages run. With a maximum of 1000 the step is 5: position
// 1 is shown because nothing was shown before, 2 to 5 are passed over, 6 is shown next. Positions
// from the maximum on are shown whatever the step, so the display reaches its end.
void TProchazecObjektu::GaugeSet(int pocetObjektu)
{
    if (!InProgress()) return;
    // A position is shown when it moved by a step of the display: a walk over
    // many objects does not post a message for each.
    const int step = m_gaugeMax > kGaugeSteps ? m_gaugeMax / kGaugeSteps : 1;
    if (m_gaugeShown >= 0 && pocetObjektu - m_gaugeShown < step && pocetObjektu < m_gaugeMax) return;
    m_gaugeShown = pocetObjektu;
    SetProgress(pocetObjektu);
    ProcessPendingMessages();
}

void TProchazecObjektu::GaugeHide()
{
    if (!InProgress()) return;
    EndProgress();
    // The next walk starts with nothing shown, so its first position appears at once.
    m_gaugeShown = -1;
}

// ---------------------------------------------------------------- lines

KAVRA_IMPLEMENT(TProchazecLinii, kUnit)

bool TProchazecLinii::QGoInside(TElement* element)
{
    return dynamic_cast<TOwnerEntity*>(element) && !dynamic_cast<TPolyLineElement*>(element);
}

bool TProchazecLinii::QProcessBefore(TElement* element) { return dynamic_cast<TPolyLineElement*>(element); }

void TProchazecLinii::Process(TElement* element)
{
    if (auto* line = dynamic_cast<TPolyLineElement*>(element)) ProcessLine(line);
}

void TProchazecLinii::ProcessLine(TPolyLineElement*) { ++m_pocetLinii; }

KAVRA_IMPLEMENT(TOznacLinie, kUnit)

void TOznacLinie::ProcessLine(TPolyLineElement* line)
{
    // A line reached along two paths counts twice here. The walk that follows counts the same way,
    // so this total fits as its progress maximum.
    ++m_pocetLinii;
    line->SetIsDone(false);
}

KAVRA_IMPLEMENT(TProchazecLiniiGauge, kUnit)

void TProchazecLiniiGauge::DoIt()
{
    m_pocetLinii = 0;
    int count = 0;
    {
        // Every line of the input starts unmarked.
        TOznacLinie marker;
        marker.SetInput(Input());
        marker.DoIt();
        count = marker.PocetLinii();
    }
    // Set up before the progress starts, so that an error anywhere in the walk still ends the
    // display.
    GaugeScope gauge(this);
    if (count > 100) {
        StartProgress(GetName(), 0, count);
        GaugeMaxValue(count);
    }
    TProchazecObjektu::DoIt();
}

KAVRA_IMPLEMENT(THledacLinii, kUnit)

void THledacLinii::DoIt()
{
    // An entity already set as the output is filled further. That includes the collection made by
    // an earlier run of the same searcher.
    m_found = dynamic_cast<TEntity*>(Output());
    if (!m_found) {
        auto* found = new TPolyLineString();
        AddElement(found);
        SetOutput(found);
        m_found = found;
    }
    TProchazecLiniiGauge::DoIt();
}

void THledacLinii::ProcessLine(TPolyLineElement* line)
{
    // Counted before the mark is looked at: the pre-walk counted repeated visits too, and the
    // position would otherwise fall behind the maximum.
    ++m_pocetLinii;
    GaugeSet(m_pocetLinii);
    if (line->IsDone()) return;
    const bool everything = m_rect.MinX == 0 && m_rect.MinY == 0 && m_rect.MaxX == 0 && m_rect.MaxY == 0;
    if (everything || line->IsOverRegion(m_rect.MinX, m_rect.MinY, m_rect.MaxX, m_rect.MaxY)) {
        // A collection with a rectangle has to grow its box with each line; another entity just
        // takes the line as a child.
        if (auto* collection = dynamic_cast<TRectEntity*>(m_found))
            collection->AddAndUpdateRect(line);
        else
            m_found->AddElement(line);
    }
    // Marked even when the line lies outside the rectangle, so that a second path to it does not
    // test its box again.
    line->SetIsDone(true);
}

KAVRA_IMPLEMENT(TReadLinesIntoQTree, kUnit)

void TReadLinesIntoQTree::DoIt()
{
    auto* extent = dynamic_cast<TRectEntity*>(NoParameters() ? Input() : GetParameter(0));
    // Without a valid extent the output and the index pointer keep what they held before.
    if (!extent || !extent->IsValid()) return;
    auto* index = new TSpaceLineBegEndCell();
    index->SetName(QStringLiteral("QTREE"));
    index->SetByDoubleRect(extent->DoubleRect());
    // ProcessLine files into this pointer, so it is set before the walk.
    m_qtree = index;
    GaugeSetModulo(10);
    // The walk's guards have ended the progress and the wait cursor by the time the message is
    // shown. The index becomes the output after an error too, with the ends filed until then.
    try {
        TProchazecLiniiGauge::DoIt();
    } catch (const std::exception&) {
        dx::ui::ui().message(QStringLiteral("Error: Načítač linií do QTree"), dx::ui::MessageKind::Error);
    }
    SetOutput(index);
    if (index->MissingCount() > 0)
        dx::ui::ui().message(IncompleteIndexText(index->MissingCount()), dx::ui::MessageKind::Warning);
}

void TReadLinesIntoQTree::ProcessLine(TPolyLineElement* line)
{
    ++m_pocetLinii;
    if (!line->IsDone()) {
        // True files the line under its beginning, false under its end, so 301 lines give 602
        // entries.
        m_qtree->AddLine(line, true);
        m_qtree->AddLine(line, false);
        line->SetIsDone(true);
    }
    GaugeSet(m_pocetLinii);
}

// ---------------------------------------------------------------- areas

KAVRA_IMPLEMENT(TProchazecPloch, kUnit)

bool TProchazecPloch::QGoInside(TElement* element)
{
    // Areas are not excluded as polylines are: GoInside must enter them to reach their holes.
    return dynamic_cast<TOwnerEntity*>(element) && !dynamic_cast<TPolyLineElement*>(element);
}

bool TProchazecPloch::QProcessBefore(TElement* element) { return dynamic_cast<TAreaElement*>(element); }

void TProchazecPloch::Process(TElement* element)
{
    if (auto* area = dynamic_cast<TAreaElement*>(element)) ProcessArea(area);
}

void TProchazecPloch::ProcessArea(TAreaElement*) { ++m_pocetPloch; }

KAVRA_IMPLEMENT(TOznacPlochy, kUnit)

void TOznacPlochy::ProcessArea(TAreaElement* area)
{
    ++m_pocetPloch;
    area->SetIsDone(false);
}

KAVRA_IMPLEMENT(TProchazecPlochGauge, kUnit)

void TProchazecPlochGauge::DoIt()
{
    int count = 0;
    {
        // Every area of the input starts unmarked.
        TOznacPlochy marker;
        marker.SetInput(Input());
        marker.DoIt();
        // This total includes holes, also when the search that follows leaves them out.
        count = marker.PocetPloch();
    }
    GaugeScope gauge(this);
    if (count > 100) {
        StartProgress(GetName(), 0, count);
        GaugeMaxValue(count);
        GaugeSetModulo(10);
    }
    TProchazecObjektu::DoIt();
}

KAVRA_IMPLEMENT(THledacPloch, kUnit)

void THledacPloch::DescribeClass(TClassBuilder<THledacPloch>& b)
{
    b.prop("IncludeHoles", &THledacPloch::IncludeHoles, &THledacPloch::SetIncludeHoles);
}

void THledacPloch::DoIt()
{
    if (!dynamic_cast<TEntity*>(Input())) return;
    m_found = dynamic_cast<TEntity*>(Output());
    if (!m_found) {
        auto* found = new TAreaString();
        AddElement(found);
        SetOutput(found);
        m_found = found;
    }
    TProchazecPlochGauge::DoIt();
}

void THledacPloch::ProcessArea(TAreaElement* area)
{
    // A hole left out is neither counted nor marked. For an area with one hole and a second area
    // elsewhere the count is 2, and 3 with IncludeHoles.
    if (area->IsHole() && !m_includeHoles) return;
    ++m_pocetPloch;
    if (area->IsDone()) return;
    const bool everything = m_rect.MinX == 0 && m_rect.MinY == 0 && m_rect.MaxX == 0 && m_rect.MaxY == 0;
    if (everything || area->IsOverRegion(m_rect.MinX, m_rect.MinY, m_rect.MaxX, m_rect.MaxY)) {
        if (auto* collection = dynamic_cast<TRectEntity*>(m_found))
            collection->AddAndUpdateRect(area);
        else
            m_found->AddElement(area);
    }
    area->SetIsDone(true);
}
