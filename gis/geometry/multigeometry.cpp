/*
 * Reads and edits shapes built from other shapes. The two chain shapes pass themselves to their
 * TPolyLineChain, which walks the children and pairs child i with flag i, so every insertion,
 * removal or reordering of polyline parts has to move the flags in step. Vertices are not stored
 * in the shape: they are gathered from the parts on each request. In the old format the flags are
 * written after the base class's data and must be read back in that order. A multi-area has no
 * flags and answers by asking its parts, and CollectShapePolyLines descends through such nested
 * shapes to list the border lines.
 */
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/shapelines.h"

#include "core/model/valueio.h"

// ---------------------------------------------------------------- TPolyLineChain

TPolyLineElement* TPolyLineChain::Part(TEntity* shape, int index)
{
    // Gives null both for an index out of range and for a child of another type, so callers need
    // only one test.
    return index >= 0 && index < shape->Count() ? dynamic_cast<TPolyLineElement*>(shape->Get(index))
                                                : nullptr;
}

// Two parts of three vertices each give 2 + 2 = 4: the end of a part is left to the start of the
// next one.
int TPolyLineChain::VertexCount(TEntity* shape)
{
    int n = 0;
    for (int i = 0; i < shape->Count(); ++i)
        if (TPolyLineElement* part = Part(shape, i)) n += part->CoordsCount() - 1;
    return n;
}

// Walks the parts and takes the vertices of each passed part off the index. With two parts of
// three vertices, index 3 becomes 3 - 2 = 1 in the second part, and that part's flag decides from
// which end the 1 is counted.
T2DCoordinate* TPolyLineChain::VertexElement(TEntity* shape, int index) const
{
    if (index < 0) return nullptr;
    for (int i = 0; i < shape->Count(); ++i) {
        TPolyLineElement* part = Part(shape, i);
        if (!part) continue;
        const int n = part->CoordsCount() - 1;
        if (index < n)
            return dynamic_cast<T2DCoordinate*>(part->GetOrientedCoordElement(index, m_origins.Get(i)));
        // A part without vertices has n = -1; the lower bound of 0 keeps it from raising the
        // index.
        index -= std::max(n, 0);
    }
    return nullptr;
}

// Rebuilds the shared buffer m_view on each call, so a span got earlier from the same chain must
// not be used afterwards. Callers who need the vertices longer have to copy them.
std::span<const TDoubleCoord> TPolyLineChain::View(TEntity* shape) const
{
    m_view.clear();
    for (int i = 0; i < shape->Count(); ++i) {
        TPolyLineElement* part = Part(shape, i);
        if (!part) continue;
        const std::span<const TDoubleCoord> v = part->CoordsView();
        // A part with fewer than two vertices has nothing left once its last one is dropped, so it
        // adds nothing.
        if (v.size() < 2) continue;
        if (m_origins.Get(i))
            m_view.insert(m_view.end(), v.begin(), v.end() - 1);
        else
            m_view.insert(m_view.end(), v.rbegin(), v.rend() - 1);
    }
    return m_view;
}

// A null line or one that is not a child gives index -1 and therefore false, whichever direction
// is asked for.
bool TPolyLineChain::HasLine(TEntity* shape, TPolyLineElement* poly, bool fromBegin) const
{
    const int i = poly ? shape->IndexOf(poly) : -1;
    return i >= 0 && m_origins.Get(i) == fromBegin;
}

// The message's sender is the part that was cut and its data is the new piece; if either is
// missing or no polyline, or the sender is not a child, nothing changes.
void TPolyLineChain::InsertPiece(TPolyElement* shape, TKavraMessage* message)
{
    if (!message) return;
    auto* part = dynamic_cast<TPolyLineElement*>(message->Sender());
    auto* piece = dynamic_cast<TPolyLineElement*>(message->Data());
    if (!part || !piece) return;
    const int k = shape->IndexOf(part);
    if (k < 0) return;
    // Read before the flags are shifted, because afterwards index k may belong to the new piece.
    const bool origin = m_origins.Get(k);
    // For a part at k = 1, a set flag puts the piece at 1 and moves the part to 2; a clear flag
    // puts the piece at 2 and leaves the part at 1.
    const int at = origin ? k : k + 1;
    m_origins.Insert(at);
    shape->InsertElement(at, piece);
    shape->UpdateRect(piece);
    // Has to follow the shift, which leaves the flag at this index clear.
    m_origins.Set(at, part->Angle() != 0 ? !origin : origin);
}

void TPolyLineChain::Reverse(TPolyElement* shape)
{
    const int n = shape->Count();
    // The old flags are copied first: writing them in place would overwrite values that the second
    // half of the loop still needs.
    std::vector<bool> flags(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) flags[size_t(i)] = m_origins.Get(i);
    for (int i = 0, j = n - 1; i < j; ++i, --j) shape->ExchangeElementsIndex(i, j);
    // The part now at i came from n - 1 - i. Flags (set, clear) become (set, clear) again, but the
    // first now belongs to the former last part.
    for (int i = 0; i < n; ++i) m_origins.Set(i, !flags[size_t(n - 1 - i)]);
}

namespace {

// The old format has no published properties: the flags follow the
// shape's own data as a list of one text.
void SaveOrigins(TValueWriter& writer, const TLineOrigins& origins)
{
    // The list is written even when there are no flags; its text is then empty, and reading it
    // back clears the flags.
    writer.WriteListBegin();
    writer.WriteString(origins.Hex());
    writer.WriteListEnd();
}

void LoadOrigins(TValueReader& reader, TLineOrigins& origins)
{
    // When no list follows, nothing is consumed and the flags stay as they are.
    if (reader.NextValue() != vaList) return;
    reader.ReadListBegin();
    // Only the first text counts. Further ones are read and dropped, so that the reader stands at
    // the end of the list before it is closed.
    if (!reader.EndOfList()) origins.SetHex(reader.ReadString());
    while (!reader.EndOfList()) reader.ReadString();
    reader.ReadListEnd();
}

}  // namespace

// ---------------------------------------------------------------- TMultiPolyLineElement

KAVRA_IMPLEMENT(TMultiPolyLineElement, "Geometry")

void TMultiPolyLineElement::DescribeClass(TClassBuilder<TMultiPolyLineElement>& b)
{
    b.prop("LinesOriginesHex", &TMultiPolyLineElement::LinesOriginesHex,
        &TMultiPolyLineElement::SetLinesOriginesHex);
}

int TMultiPolyLineElement::CoordsCount() { return TPolyLineChain::VertexCount(this); }

T2DCoordinate* TMultiPolyLineElement::GetCoordElement(int i) { return m_chain.VertexElement(this, i); }

std::span<const TDoubleCoord> TMultiPolyLineElement::CoordsView() { return m_chain.View(this); }

// Adds the parts' own lengths instead of measuring the vertex view, which would miss the segment
// to the end of the last part.
double TMultiPolyLineElement::Length()
{
    double length = 0;
    for (int i = 0; i < Count(); ++i)
        if (auto* part = dynamic_cast<TPolyElement*>(Get(i))) length += part->Length();
    return length;
}

void TMultiPolyLineElement::RecalculateRect() { ResetAndUpdate(); }

void TMultiPolyLineElement::AddPolyLine(TPolyElement* aPoly, bool aBegin)
{
    if (!aPoly) return;
    AddAndUpdateRect(aPoly);
    // The flag can be set only after the part is added, since its index is looked up among the
    // children.
    m_chain.SetOrigin(IndexOf(aPoly), aBegin);
}

bool TMultiPolyLineElement::IsHitByXY(double x, double y, double tolerance)
{
    for (int i = 0; i < Count(); ++i)
        if (auto* part = dynamic_cast<TGeometry*>(Get(i)); part && part->IsHitByXY(x, y, tolerance))
            return true;
    return false;
}

bool TMultiPolyLineElement::IsOverRegionEx(double minX, double minY, double maxX, double maxY)
{
    for (int i = 0; i < Count(); ++i)
        if (auto* part = dynamic_cast<TGeometry*>(Get(i));
            part && part->IsOverRegionEx(minX, minY, maxX, maxY))
            return true;
    return false;
}

// Returns what the first hit part reports, in child order, so the result is a part's geometry and
// not the multi-line itself.
TGeometry* TMultiPolyLineElement::GetSimpleGeometryByXY(double x, double y, double tolerance)
{
    for (int i = 0; i < Count(); ++i)
        if (auto* part = dynamic_cast<TGeometry*>(Get(i)))
            if (TGeometry* hit = part->GetSimpleGeometryByXY(x, y, tolerance)) return hit;
    return nullptr;
}

void TMultiPolyLineElement::on_tm_DivideGeometry(TKavraMessage* message)
{
    m_chain.InsertPiece(this, message);
}

void TMultiPolyLineElement::RemoveElement(TElement* element)
{
    if (dynamic_cast<TPolyLineElement*>(element) && !m_chain.Origins().Empty()) {
        // The index has to be found while the element is still a child; after the base class has
        // removed it, the flag to take out could no longer be told.
        const int i = IndexOf(element);
        if (i >= 0) m_chain.Origins().Remove(i);
    }
    TPolyLineElement::RemoveElement(element);
}

void TMultiPolyLineElement::Save(TValueWriter& writer)
{
    TPolyLineElement::Save(writer);
    SaveOrigins(writer, m_chain.Origins());
}

void TMultiPolyLineElement::Load(TValueReader& reader, TEntity* index)
{
    // The base class's data comes first, as in Save; the reader must stand right behind it when
    // the flags are read.
    TPolyLineElement::Load(reader, index);
    LoadOrigins(reader, m_chain.Origins());
}

// ---------------------------------------------------------------- TPolyLineAreaElement

KAVRA_IMPLEMENT(TPolyLineAreaElement, "Geometry")

void TPolyLineAreaElement::DescribeClass(TClassBuilder<TPolyLineAreaElement>& b)
{
    b.prop("LinesOriginesHex", &TPolyLineAreaElement::LinesOriginesHex,
        &TPolyLineAreaElement::SetLinesOriginesHex);
}

// Joins the parts into one closed ring. Parts (1,1) (5,1) (5,5) with a set flag and (1,1) (1,5)
// (5,5) with a clear one give (1,1) (5,1) (5,5) (1,5) (1,1): the second is read backwards and its
// leading (5,5) is skipped.
TAreaElement* TPolyLineAreaElement::CreateAreaElementNoHole()
{
    auto* area = new TAreaElement();
    std::vector<TDoubleCoord> ring;
    for (int i = 0; i < Count(); ++i) {
        TPolyLineElement* part = TPolyLineChain::Part(this, i);
        if (!part) continue;
        const std::span<const TDoubleCoord> v = part->CoordsView();
        if (v.empty()) continue;
        // Every part after the first starts where the one before it ended.
        const size_t skip = ring.empty() ? 0 : 1;
        if (m_chain.GetOrigin(i))
            ring.insert(ring.end(), v.begin() + std::min(skip, v.size()), v.end());
        else
            ring.insert(ring.end(), v.rbegin() + std::min(skip, v.size()), v.rend());
    }
    area->SetCoords(std::move(ring));
    area->SetRect(GetRect()->CreateDuplicate());
    // The same fractions: the copy's box stays where this one is.
    area->SetRefCoordinate(GetRefCoordinate()->CreateDuplicate());
    return area;
}

TAreaElement* TPolyLineAreaElement::CreateAreaElement()
{
    TAreaElement* area = CreateAreaElementNoHole();
    area->SetFixedArea(GetFixedArea());
    area->SetFixedAreaIndex(GetFixedAreaIndex());
    if (THolesEntity* holes = Holes())
        for (int i = 0; i < holes->Count(); ++i)
            if (auto* hole = dynamic_cast<TPolyLineAreaElement*>(holes->Get(i)))
                area->AddHole(hole->CreateAreaElementNoHole());
    return area;
}

int TPolyLineAreaElement::CoordsCount() { return TPolyLineChain::VertexCount(this); }

T2DCoordinate* TPolyLineAreaElement::GetCoordElement(int i) { return m_chain.VertexElement(this, i); }

std::span<const TDoubleCoord> TPolyLineAreaElement::CoordsView() { return m_chain.View(this); }

void TPolyLineAreaElement::AddPolyLine(TPolyElement* aPoly, bool aBegin)
{
    if (!aPoly) return;
    AddAndUpdateRect(aPoly);
    m_chain.SetOrigin(IndexOf(aPoly), aBegin);
}

// The argument is not used: each call reverses the chain, and a second call restores the order and
// the flags.
void TPolyLineAreaElement::SetSwapBorder(bool) { m_chain.Reverse(this); }

void TPolyLineAreaElement::on_tm_DivideGeometry(TKavraMessage* message)
{
    m_chain.InsertPiece(this, message);
}

void TPolyLineAreaElement::RemoveElement(TElement* element)
{
    if (dynamic_cast<TPolyLineElement*>(element) && !m_chain.Origins().Empty()) {
        // As in the multi-line, the index is taken before the base class removes the child.
        const int i = IndexOf(element);
        if (i >= 0) m_chain.Origins().Remove(i);
    }
    TAreaElement::RemoveElement(element);
}

void TPolyLineAreaElement::Save(TValueWriter& writer)
{
    TAreaElement::Save(writer);
    SaveOrigins(writer, m_chain.Origins());
}

void TPolyLineAreaElement::Load(TValueReader& reader, TEntity* index)
{
    TAreaElement::Load(reader, index);
    LoadOrigins(reader, m_chain.Origins());
}

// ---------------------------------------------------------------- TMultiAreaElement

KAVRA_IMPLEMENT(TMultiAreaElement, "Geometry")

TAreaElement* TMultiAreaElement::GetAreaElement(int index)
{
    return index >= 0 && index < Count() ? dynamic_cast<TAreaElement*>(Get(index)) : nullptr;
}

void TMultiAreaElement::RecalculateRect() { ResetAndUpdate(); }

double TMultiAreaElement::Area()
{
    double area = 0;
    for (int i = 0; i < Count(); ++i)
        if (TAreaElement* part = GetAreaElement(i)) area += part->Area();
    return area;
}

double TMultiAreaElement::GetFixedArea()
{
    double area = 0;
    for (int i = 0; i < Count(); ++i)
        if (TAreaElement* part = GetAreaElement(i)) area += part->GetFixedArea();
    return area;
}

quint8 TMultiAreaElement::GetFixedAreaIndex()
{
    TAreaElement* first = GetAreaElement(0);
    return first ? first->GetFixedAreaIndex() : 0;
}

// The first part's index is compared with each later one; without a first part the answer is true.
bool TMultiAreaElement::GetSameFAI()
{
    TAreaElement* first = GetAreaElement(0);
    if (!first) return true;
    const quint8 index = first->GetFixedAreaIndex();
    for (int i = 1; i < Count(); ++i)
        if (TAreaElement* part = GetAreaElement(i); part && part->GetFixedAreaIndex() != index) return false;
    return true;
}

bool TMultiAreaElement::XYIsInsideNoHoles(double x, double y)
{
    for (int i = 0; i < Count(); ++i)
        if (TAreaElement* part = GetAreaElement(i); part && part->XYIsInsideNoHoles(x, y)) return true;
    return false;
}

// Holes count per part: a point in the hole of one part is still inside when another part covers
// it.
bool TMultiAreaElement::XYIsInside(double x, double y)
{
    for (int i = 0; i < Count(); ++i)
        if (TAreaElement* part = GetAreaElement(i); part && part->XYIsInside(x, y)) return true;
    return false;
}

bool TMultiAreaElement::IsHitByXY(double x, double y, double tolerance)
{
    // The square around the point is tested first, so the parts are asked only if it passes. For
    // (22,2) with tolerance 1 it spans 21 to 23 and 1 to 3.
    if (!RegionIsInside(x - tolerance, y - tolerance, x + tolerance, y + tolerance)) return false;
    for (int i = 0; i < Count(); ++i)
        if (TAreaElement* part = GetAreaElement(i); part && part->IsHitByXY(x, y, tolerance)) return true;
    return false;
}

TGeometry* TMultiAreaElement::GetSimpleGeometryByXY(double x, double y, double tolerance)
{
    for (int i = 0; i < Count(); ++i)
        if (TAreaElement* part = GetAreaElement(i))
            if (TGeometry* hit = part->GetSimpleGeometryByXY(x, y, tolerance)) return hit;
    return nullptr;
}

namespace {
// Recursive walk where the starting shape is level 1 and each step into a multi-area's parts or an
// area's holes adds one. With maxLevel 1 a polyline-area gives its border without its holes; a
// multi-area gives nothing, as its parts are level 2. A maxLevel of 0 or less sets no limit.
void CollectShapePolyLinesFrom(
    TGeometry* g, std::vector<TPolyLineElement*>& out, QSet<TPolyLineElement*>& seen, int level, int maxLevel)
{
    if (maxLevel > 0 && level > maxLevel) return;
    // Tested before the plain area, because a multi-area is a TAreaElement too and would otherwise
    // pass as one without looking at its parts.
    if (auto* multi = dynamic_cast<TMultiAreaElement*>(g)) {
        for (int i = 0; i < multi->Count(); ++i)
            CollectShapePolyLinesFrom(
                dynamic_cast<TGeometry*>(multi->Get(i)), out, seen, level + 1, maxLevel);
        return;
    }
    auto* area = dynamic_cast<TAreaElement*>(g);
    if (!area) return;
    if (dynamic_cast<TPolyLineAreaElement*>(area))
        for (int i = 0;; ++i) {
            // Ends at the first child that is no polyline or past the last one, since Part gives
            // null for both.
            TPolyLineElement* poly = TPolyLineChain::Part(area, i);
            if (!poly) break;
            // A border shared by neighbouring areas is met once for each of them but listed only
            // once.
            if (!seen.contains(poly)) {
                seen.insert(poly);
                out.push_back(poly);
            }
        }
    if (THolesEntity* holes = area->Holes())
        for (int i = 0; i < holes->Count(); ++i)
            CollectShapePolyLinesFrom(
                dynamic_cast<TGeometry*>(holes->Get(i)), out, seen, level + 1, maxLevel);
}
}  // namespace

// Neither out nor seen is cleared, so a caller can pass the same pair for several shapes and still
// get each line once.
void CollectShapePolyLines(
    TGeometry* shape, std::vector<TPolyLineElement*>& out, QSet<TPolyLineElement*>& seen, int maxLevel)
{
    CollectShapePolyLinesFrom(shape, out, seen, 1, maxLevel);
}
