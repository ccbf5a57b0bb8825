/*
 * Keeps line ends in a tree of cells that splits as it fills. AddLine takes the point of the
 * chosen end and Place walks it down from the cell to a leaf, where the line joins the begin or
 * end list. A full leaf goes through Divide, which makes four children and sends its lines down
 * through Place again. Lists and children are ordinary child elements as well as member pointers,
 * so adding, removing and freeing elements keep both views in step.
 */
#include "gis/index/spacecell.h"

#include "core/model/registry.h"
#include "gis/geometry/geomstrings.h"
#include "platform/ui/userinteraction.h"

namespace {

const char* const kUnit = "QTree";

// These names also serve as keys: AddElement matches them to put loaded lists and cells back in
// their members, so changing one breaks the reading of saved models.
const QString kBegins = QStringLiteral("BEGINS");
const QString kEnds = QStringLiteral("ENDS");
const QString kLeftBottom = QStringLiteral("LEVY DOLNI");
const QString kLeftUpper = QStringLiteral("LEVY HORNI");
const QString kRightBottom = QStringLiteral("PRAVY DOLNI");
const QString kRightUpper = QStringLiteral("PRAVY HORNI");

}  // namespace

// ---------------------------------------------------------------- TSpaceRect

KAVRA_IMPLEMENT(TSpaceRect, kUnit)

void TSpaceRect::DescribeClass(TClassBuilder<TSpaceRect>& b)
{
    b.readOnly("Last", &TSpaceRect::Last).never();
}

// ---------------------------------------------------------------- TSpaceLineBegEndCell

KAVRA_IMPLEMENT(TSpaceLineBegEndCell, kUnit)

void TSpaceLineBegEndCell::DescribeClass(TClassBuilder<TSpaceLineBegEndCell>& b)
{
    b.readOnly("Count", &TSpaceLineBegEndCell::GetCount).never();
}

TSpaceLineBegEndCell::~TSpaceLineBegEndCell() { FreeAll(); }

int TSpaceLineBegEndCell::GetCount()
{
    // Counts ends, not lines: a line filed here by both its ends adds 2.
    if (m_isLast) return (m_begins ? m_begins->Count() : 0) + (m_ends ? m_ends->Count() : 0);
    int n = 0;
    for (TSpaceRect* kid : {m_lb, m_lu, m_rb, m_ru})
        if (kid) n += kid->GetCount();
    return n;
}

bool TSpaceLineBegEndCell::AddLine(TPolyLineElement* line, bool aBegin)
{
    if (!line) return false;
    try {
        const TDoubleCoord p = line->GetOrientedCoord(0, aBegin);
        Place(line, p.X, p.Y, aBegin);
        return true;
    } catch (const std::exception&) {
        // Place throws when a quarter has no child cell; the failure is counted here on the cell
        // AddLine was called on, not on the leaf.
        ++m_missing;
        dx::ui::ui().message(
            QStringLiteral("Error: TSpaceLineBegEndCell.AddLine"), dx::ui::MessageKind::Error);
        return false;
    }
}

TSpaceLineBegEndCell* TSpaceLineBegEndCell::ChildFor(double x, double y) const
{
    // Only the centre is compared, so a point on it goes right and up, and a point outside the
    // rectangle still gets a child: with the centre at 50, 50, the point -5000, 7000 goes left
    // upper.
    const bool left = x < HX, bottom = y < HY;
    return static_cast<TSpaceLineBegEndCell*>(left ? (bottom ? m_lb : m_lu) : (bottom ? m_rb : m_ru));
}

void TSpaceLineBegEndCell::Place(TPolyLineElement* line, double x, double y, bool aBegin)
{
    TSpaceLineBegEndCell* cell = this;
    for (;;) {
        if (!cell->m_isLast) {
            TSpaceLineBegEndCell* kid = cell->ChildFor(x, y);
            if (!kid) throw Exception(QStringLiteral("Error: TSpaceLineBegEndCell.AddLine"));
            cell = kid;
            continue;
        }
        // The 257th end divides the leaf before it is filed. If all 256 older ends fell into the
        // same child, that child is divided on the next pass, until the ends part or the depth
        // reaches kMaxDepth, where a leaf grows past its capacity.
        if (cell->GetCount() >= kCellCapacity && cell->m_depth < kMaxDepth) {
            cell->Divide();
            continue;  // the point goes on from the divided cell
        }
        // A reference to the member itself, so the assignment below stores the new list in the
        // cell.
        TPolyLineString*& list = cell->List(aBegin);
        if (!list) {
            auto* made = new TPolyLineString();
            made->SetName(aBegin ? kBegins : kEnds);
            cell->AddElement(made);
            list = made;
        }
        list->AddAndUpdateRect(line);
        return;
    }
}

void TSpaceLineBegEndCell::Divide()
{
    // A cell from 0, 0 to 100, 100 gets its centre at 50, 50, and its right upper child spans 50,
    // 50 to 100, 100.
    const TDoubleRect r = DoubleRect();
    HX = (r.MinX + r.MaxX) / 2;
    HY = (r.MinY + r.MaxY) / 2;
    auto make = [&](const QString& name, double x0, double y0, double x1, double y1) {
        auto* cell = static_cast<TSpaceLineBegEndCell*>(ClassType().create());
        cell->SetName(name);
        cell->SetByDoubleRect({x0, y0, x1, y1});
        cell->m_depth = m_depth + 1;
        return cell;
    };
    TSpaceRect* lb = make(kLeftBottom, r.MinX, r.MinY, HX, HY);
    TSpaceRect* lu = make(kLeftUpper, r.MinX, HY, HX, r.MaxY);
    TSpaceRect* rb = make(kRightBottom, HX, r.MinY, r.MaxX, HY);
    TSpaceRect* ru = make(kRightUpper, HX, HY, r.MaxX, r.MaxY);
    for (TSpaceRect* kid : {lb, lu, rb, ru}) TSpaceRect::AddElement(kid);
    m_lb = lb;
    m_lu = lu;
    m_rb = rb;
    m_ru = ru;
    // Must come before the lines are placed again: Place would otherwise still see a full leaf
    // here and divide it over and over.
    m_isLast = false;
    // The lines go down by their end in this cell; then the lists go (each
    // line is held by a child's list by now).
    TPolyLineString* begins = m_begins;
    TPolyLineString* ends = m_ends;
    for (bool aBegin : {true, false}) {
        TPolyLineString* list = aBegin ? begins : ends;
        if (!list) continue;
        for (int i = 0; i < list->Count(); ++i)
            if (auto* line = dynamic_cast<TPolyLineElement*>(list->Get(i))) {
                const TDoubleCoord p = line->GetOrientedCoord(0, aBegin);
                Place(line, p.X, p.Y, aBegin);
            }
    }
    // FreeElement also clears the member through Forget, so an inner cell keeps no lists of its
    // own.
    if (begins) FreeElement(begins);
    if (ends) FreeElement(ends);
}

void TSpaceLineBegEndCell::AddElement(TElement* element)
{
    TSpaceRect::AddElement(element);
    // A model file gives the lists and the child cells back by their names.
    if (auto* list = dynamic_cast<TPolyLineString*>(element)) {
        if (list->GetName() == kBegins && !m_begins) m_begins = list;
        if (list->GetName() == kEnds && !m_ends) m_ends = list;
    } else if (auto* cell = dynamic_cast<TSpaceLineBegEndCell*>(element)) {
        const QString name = cell->GetName();
        TSpaceRect** slot = name == kLeftBottom ? &m_lb
            : name == kLeftUpper                ? &m_lu
            : name == kRightBottom              ? &m_rb
            : name == kRightUpper               ? &m_ru
                                                : nullptr;
        // The first cell of a name takes the slot; a later one stays a plain child element. One
        // named child is enough to make this an inner cell, and the centre is worked out again
        // from the rectangle, which must be set by then.
        if (slot && !*slot) {
            *slot = cell;
            m_isLast = false;
            const TDoubleRect r = DoubleRect();
            HX = (r.MinX + r.MaxX) / 2;
            HY = (r.MinY + r.MaxY) / 2;
        }
    }
}

// Clears whichever member points at the element; the base class does the actual removing or
// freeing afterwards, so no member is left pointing at a freed element.
void TSpaceLineBegEndCell::Forget(TElement* element)
{
    if (element == m_begins) m_begins = nullptr;
    if (element == m_ends) m_ends = nullptr;
    for (TSpaceRect** kid : {&m_lb, &m_lu, &m_rb, &m_ru})
        if (*kid == element) *kid = nullptr;
}

void TSpaceLineBegEndCell::RemoveElement(TElement* element)
{
    Forget(element);
    TSpaceRect::RemoveElement(element);
}

void TSpaceLineBegEndCell::FreeElement(TElement* element)
{
    Forget(element);
    TSpaceRect::FreeElement(element);
}

void TSpaceLineBegEndCell::FreeAll()
{
    // Cleared first, since the base call releases the elements these point to.
    m_begins = m_ends = nullptr;
    m_lb = m_lu = m_rb = m_ru = nullptr;
    TSpaceRect::FreeAll();
}
