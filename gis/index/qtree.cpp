#include "gis/index/qtree.h"

#include "core/model/registry.h"
#include "gis/geometry/planegeo.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

const char* const kUnit = "QTree";

QString GrowthError() { return QStringLiteral("Chyba při rozšiřování QTree"); }

// The box of a rect entity; false when its rectangle is not valid.
bool EntityBox(const TRectEntity* e, TDoubleRect& box)
{
    const TDoubleRect r = e->DoubleRect();
    if (!TRectangle::IsValid(r)) return false;
    box = r;
    return true;
}

// The element as a T when its class is one: the class description's parent
// chain, cheaper than a dynamic_cast on every filing.
template <class T> T* As(TElement* e)
{
    return e && e->ClassType().InheritsFrom(&T::StaticClass()) ? static_cast<T*>(e) : nullptr;
}

// Asks the memory for the elements of a leaf ahead of a pass that visits
// each of them (their owner lists): the elements lie anywhere in memory,
// and waiting for them one by one is most of such a pass.
void PrefetchElements(const TQTreeEntries& entries)
{
    for (int i = 0; i < entries.size(); ++i) {
        const char* p = reinterpret_cast<const char*>(entries.element(i));
        __builtin_prefetch(p);
        __builtin_prefetch(p + 64);
    }
}

bool BoxesTouch(const TDoubleRect& a, const TDoubleRect& b)
{
    return a.MinX <= b.MaxX && b.MinX <= a.MaxX && a.MinY <= b.MaxY && b.MinY <= a.MaxY;
}

// The visit-mark number that elements filed by the running insertion take
// (kNoSlot outside one: the number is then looked up).
constexpr std::uint32_t kNoSlot = std::numeric_limits<std::uint32_t>::max();
std::uint32_t g_insertSlot = kNoSlot;

class SlotScope {
public:
    explicit SlotScope(std::uint32_t slot) : m_saved(g_insertSlot) { g_insertSlot = slot; }
    ~SlotScope() { g_insertSlot = m_saved; }
    SlotScope(const SlotScope&) = delete;
    SlotScope& operator=(const SlotScope&) = delete;

private:
    std::uint32_t m_saved;
};

// ---------------------------------------------------------------- the grid

// The grid routines work in 32-bit integers; the tree keeps its squares well
// inside that range, so that no side or corner it computes can wrap.
constexpr qint64 kGridLimit = qint64(1) << 29;

bool OnGrid(qint64 origin, qint64 width)
{
    return width > 0 && origin >= -kGridLimit && origin + width <= kGridLimit;
}
bool InGridRange(double v) { return std::isfinite(v) && v > -double(kGridLimit) && v < double(kGridLimit); }

}  // namespace

bool qtreegrid::SquareForRect(double x1, double y1, double x2, double y2, qint32& ox, qint32& oy, qint32& w)
{
    if (!InGridRange(x1) || !InGridRange(x2) || !InGridRange(y1) || !InGridRange(y2)) return false;
    qint32 gx = 0, gy = 0, side = 0;
    GridSquareForRect(gx, gy, side, x1, y1, x2, y2);
    if (!OnGrid(gx, side) || !OnGrid(gy, side)) return false;
    ox = gx;
    oy = gy;
    w = side;
    return true;
}

bool qtreegrid::ExtendInterval(
    qint32 origin, qint32 width, double aMin, double aMax, qint32& newOrigin, qint32& newWidth)
{
    if (!InGridRange(aMin) || !InGridRange(aMax) || !OnGrid(origin, width)) return false;
    qint32 no = 0, nw = 0;
    ExtendGridInterval(origin, width, no, aMin, aMax, nw);
    if (!OnGrid(no, nw)) return false;
    newOrigin = no;
    newWidth = nw;
    return true;
}

// ---------------------------------------------------------------- TQTree

KAVRA_IMPLEMENT(TQTree, kUnit)

void TQTree::DescribeClass(TClassBuilder<TQTree>& b)
{
    b.prop("Level", &TQTree::Level, &TQTree::SetLevel);
    b.readOnly("IsLeaf", &TQTree::IsLeaf).never();
    b.prop("QXMin", &TQTree::QXMin, &TQTree::SetQXMin).never();
    b.prop("QYMin", &TQTree::QYMin, &TQTree::SetQYMin).never();
    b.prop("QWidth", &TQTree::QWidth, &TQTree::SetQWidth);
    b.prop("QMinWidth", &TQTree::QMinWidth, &TQTree::SetQMinWidth).def(1);
    b.readOnly("Elements_Count", &TQTree::ElementsCount).never();
    b.readOnly("LeavesCount", &TQTree::LeavesCount).never();
    b.prop("MaxLeafCount", &TQTree::MaxLeafCount, &TQTree::SetMaxLeafCount);
}

struct TQTree::TInsert {
    TElement* element = nullptr;
    TDoubleRect box;
    int placed = 0;
    bool failed = false;
};

TQTree::TQTree() = default;

TQTree::~TQTree() { FreeAll(); }

void TQTree::SetSquare(double x, double y, qint32 w)
{
    m_x = x;
    m_y = y;
    m_w = w;
    SetByDoubleRect({x, y, x + w, y + w});
    RemarkShared();
    SquareChanged();
}

void TQTree::SquareChanged()
{
    // The parent keeps a copy of this square.
    for (int i = 0; i < GetOwnersCount(); ++i)
        if (auto* pater = As<TQTree>(GetOwnerEntity(i))) pater->CopyKidSquares();
}

void TQTree::CopyKidSquares()
{
    for (int i = 0; i < 4; ++i)
        m_kidSquares[i] = i < m_kidCount ? TKidSquare {m_kids[i]->m_x, m_kids[i]->m_y, double(m_kids[i]->m_w)}
                                         : TKidSquare {};
}

void TQTree::RemarkShared()
{
    for (int i = 0; i < m_entries.size(); ++i)
        m_entries.set(
            i, m_entries.element(i), m_entries.box(i), m_entries.slot(i) | SharedBit(m_entries.box(i)));
}

void TQTree::SetQXMin(double v) { SetSquare(v, m_y, m_w); }
void TQTree::SetQYMin(double v) { SetSquare(m_x, v, m_w); }

void TQTree::SetQWidth(qint32 w)
{
    // The corner is the rectangle's (a model file gives it before the side);
    // a node whose rectangle is still empty keeps its corner.
    const TDoubleRect r = DoubleRect();
    if (TRectangle::IsValid(r))
        SetSquare(r.MinX, r.MinY, w);
    else
        SetSquare(m_x, m_y, w);
}

void TQTree::SetMinX(double v)
{
    TRectEntity::SetMinX(v);
    m_x = v;
    RemarkShared();
    SquareChanged();
}

void TQTree::SetMinY(double v)
{
    TRectEntity::SetMinY(v);
    m_y = v;
    RemarkShared();
    SquareChanged();
}

void TQTree::Load(TValueReader& reader, TEntity* index)
{
    TRectEntity::Load(reader, index);
    const TDoubleRect r = DoubleRect();
    if (TRectangle::IsValid(r)) {
        m_x = r.MinX;
        m_y = r.MinY;
    }
    SquareChanged();
}

int TQTree::ElementsCount() const
{
    if (IsLeaf()) return m_entries.size();
    int n = 0;
    for (int i = 0; i < m_kidCount; ++i) n += m_kids[i]->ElementsCount();
    return n;
}

int TQTree::LeavesCount() const
{
    if (IsLeaf()) return 1;
    int n = 0;
    for (int i = 0; i < m_kidCount; ++i) n += m_kids[i]->LeavesCount();
    return n;
}

TQTree* TQTree::GetPaterAndSelfIndex(int& index) const
{
    for (int i = 0; i < GetOwnersCount(); ++i) {
        auto* pater = As<TQTree>(GetOwnerEntity(i));
        if (!pater) continue;
        for (int k = 0; k < pater->m_kidCount; ++k)
            if (pater->m_kids[k] == this) {
                index = k;
                return pater;
            }
        // A parent that lists this node among its elements, not its nodes.
        index = pater->IndexOf(this);
        return pater;
    }
    return nullptr;
}

TQTree* TQTree::Top()
{
    TQTree* node = this;
    int index = 0;
    for (int depth = 0; depth < 64; ++depth) {
        TQTree* pater = node->GetPaterAndSelfIndex(index);
        if (!pater || pater == this) break;
        node = pater;
    }
    return node;
}

int TQTree::GetLeafCapacity() { return m_maxLeafCount > 0 ? m_maxLeafCount : 64; }

bool TQTree::AddElementIfOver(TElement* element, const TDoubleRect& box)
{
    if (!IsOverRectangle(box)) return false;
    AddEntry(element, box, g_insertSlot);
    return true;
}

bool TQTree::GetElementRect(TElement*, TDoubleRect&) { return false; }

bool TQTree::ElementIsOverRectangle(TElement* element, const TDoubleRect& r)
{
    auto* e = As<TRectEntity>(element);
    return e && e->IsOverRegion(r.MinX, r.MinY, r.MaxX, r.MaxY);
}

std::uint32_t TQTree::SlotFor(TElement* element)
{
    TQTree* top = Top();
    // An element the tree already holds keeps its number.
    for (int i = 0; i < element->GetOwnersCount(); ++i) {
        auto* leaf = As<TQTree>(element->GetOwnerEntity(i));
        if (!leaf || leaf->Top() != top) continue;
        const TQTreeEntries& en = leaf->m_entries;
        for (int k = 0; k < en.size(); ++k)
            if (en.element(k) == element) return en.slot(k);
    }
    top->m_marks.push_back(0);
    assert(top->m_marks.size() <= TQTreeEntries::kSlotMask);
    return std::uint32_t(top->m_marks.size() - 1);
}

void TQTree::AddEntry(TElement* element, const TDoubleRect& box, std::uint32_t slot)
{
    if (slot == kNoSlot) slot = SlotFor(element);
    TRectEntity::AddElement(element);
    m_entries.push(element, box, slot | SharedBit(box));
}

std::uint32_t TQTree::SharedBit(const TDoubleRect& box)
{
    const bool inside = box.MinX > m_x && box.MaxX < m_x + m_w && box.MinY > m_y && box.MaxY < m_y + m_w;
    if (inside) return 0;
    if (IsOverRectangle(box)) return TQTreeEntries::kShared;
    // A leaf holds an element apart from it: other leaves can no longer
    // take a box inside their square for one they alone hold.
    Top()->m_hasApart = true;
    return TQTreeEntries::kShared | TQTreeEntries::kApart;
}

// ---- the columns of a leaf

void TQTreeEntries::push(TElement* e, const TDoubleRect& box, std::uint32_t slotBits)
{
    m_changed = true;
    m_entries.push_back({box, e, slotBits});
}

void TQTreeEntries::insert(int i, TElement* e, const TDoubleRect& box, std::uint32_t slotBits)
{
    m_changed = true;
    m_entries.insert(m_entries.begin() + i, TEntry {box, e, slotBits});
}

void TQTreeEntries::set(int i, TElement* e, const TDoubleRect& box, std::uint32_t slotBits)
{
    m_changed = true;
    m_entries[size_t(i)] = {box, e, slotBits};
}

void TQTreeEntries::erase(int i)
{
    m_changed = true;
    m_entries.erase(m_entries.begin() + i);
}

void TQTreeEntries::partition() const
{
    m_alone.clear();
    m_shared.clear();
    m_apart.clear();
    for (int i = 0; i < size(); ++i) {
        const std::uint32_t bits = m_entries[size_t(i)].bits;
        if (bits & kApart)
            m_apart.push_back(i);
        else if (bits & kShared)
            m_shared.push_back({m_entries[size_t(i)].element, bits & kSlotMask});
        else
            m_alone.push_back(m_entries[size_t(i)].element);
    }
    m_changed = false;
}

void TQTreeEntries::Prefetch(bool byGroups) const
{
    auto ask = [](const void* data, size_t bytes) {
        const char* p = static_cast<const char*>(data);
        for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(p + at);
    };
    if (m_changed || !byGroups) {
        ask(m_entries.data(), m_entries.size() * sizeof(TEntry));
        return;
    }
    ask(m_alone.data(), m_alone.size() * sizeof(TElement*));
    ask(m_shared.data(), m_shared.size() * sizeof(TShared));
}

void TQTreeEntries::clear()
{
    m_changed = true;
    m_entries.clear();
}

void TQTreeEntries::swap(TQTreeEntries& other)
{
    m_entries.swap(other.m_entries);
    // The groups go along, so that a leaf that becomes a node keeps none.
    m_alone.swap(other.m_alone);
    m_shared.swap(other.m_shared);
    m_apart.swap(other.m_apart);
    std::swap(m_changed, other.m_changed);
}

void TQTree::Insert(TInsert& ins)
{
    if (!IsOverRectangle(ins.box)) return;
    if (IsLeaf()) {
        if (AddElementIfOver(ins.element, ins.box)) ++ins.placed;
        if (m_w > 1 && m_entries.size() > GetLeafCapacity()) Split();
        return;
    }
    for (int i = 0; i < m_kidCount; ++i) {
        if (!m_kidSquares[i].Touches(ins.box)) continue;
        try {
            m_kids[i]->Insert(ins);
        } catch (const std::exception&) {
            // The other children still get the element; the index is
            // incomplete and says so.
            ins.failed = true;
        }
    }
}

TQTree* TQTree::NewNode() const
{
    auto* node = static_cast<TQTree*>(ClassType().create());
    node->m_maxLeafCount = m_maxLeafCount;
    return node;
}

void TQTree::Split()
{
    const qint32 h = m_w / 2;
    TQTree* kids[4] = {nullptr, nullptr, nullptr, nullptr};
    try {
        for (int i = 0; i < 4; ++i) {
            kids[i] = NewNode();
            kids[i]->m_level = m_level + 1;
            kids[i]->SetSquare(m_x + (i & 1 ? h : 0), m_y + (i & 2 ? h : 0), h);
        }
    } catch (...) {
        for (TQTree* k : kids) delete k;
        throw;
    }
    RefreshBoxes();
    TQTreeEntries entries;
    entries.swap(m_entries);
    PrefetchElements(entries);
    // Each child's array is made at its size at once.
    for (TQTree* kid : kids) {
        int count = 0;
        for (int i = 0; i < entries.size(); ++i) count += kid->IsOverRectangle(entries.box(i));
        kid->m_entries.reserve(count + 1);
    }
    std::vector<bool> landed(size_t(entries.size()), false);
    std::vector<bool> failed(size_t(entries.size()), false);
    for (int i = 0; i < entries.size(); ++i) {
        SlotScope scope(entries.slot(i));
        const TDoubleRect& box = entries.box(i);
        TElement* e = entries.element(i);
        // The children take this leaf's place among the element's owners:
        // it leaves first, so that the owner list does not grow on the way.
        e->RemoveOwner(this);
        for (TQTree* kid : kids) {
            try {
                if (kid->IsOverRectangle(box) && kid->AddElementIfOver(e, box)) landed[size_t(i)] = true;
            } catch (const std::exception&) {
                failed[size_t(i)] = true;
            }
        }
        // One that landed nowhere is let go below, as FreeAll would.
        if (!landed[size_t(i)]) e->AddOwner(this);
    }
    // The leaf lets go of its elements. One that landed in no child goes as
    // FreeAll would let it go: freed when this leaf was its only owner.
    Clear();
    TQTree* top = Top();
    int lost = 0;
    std::vector<TElement*> released;
    for (int i = 0; i < entries.size(); ++i) {
        TElement* e = entries.element(i);
        if (landed[size_t(i)]) {
            lost += failed[size_t(i)];
            continue;
        }
        if (std::find(released.begin(), released.end(), e) != released.end()) continue;
        released.push_back(e);
        // Not over any child (a shape that shrank away from this leaf): the
        // tree misses it unless other leaves hold it.
        bool elsewhere = false;
        for (int k = 0; k < e->GetOwnersCount() && !elsewhere; ++k) {
            auto* leaf = As<TQTree>(e->GetOwnerEntity(k));
            elsewhere = leaf && leaf != this && leaf->Top() == top;
        }
        if (failed[size_t(i)] || !elsewhere) ++lost;
        if (e->IsPossibleToFree())
            delete e;
        else
            e->RemoveOwner(this);
    }
    for (TQTree* kid : kids) AttachKid(kid);
    if (lost) top->m_missing += lost;
}

void TQTree::RefreshBoxes()
{
    // Elements given from outside (a model file, a script) may have had no
    // box yet when they came; they are filed by their box of now.
    if (!m_stale) return;
    m_stale = false;
    for (int i = 0; i < m_entries.size(); ++i) {
        TDoubleRect box {1, 1, 0, 0};
        TElement* e = m_entries.element(i);
        GetElementRect(e, box);
        m_entries.set(i, e, box, m_entries.slot(i) | SharedBit(box));
    }
}

void TQTree::AttachKid(TQTree* kid)
{
    TRectEntity::AddElement(kid);
    if (m_kidCount < 4) m_kids[m_kidCount++] = kid;
    CopyKidSquares();
}

void TQTree::DetachKid(TQTree* kid)
{
    for (int i = 0; i < m_kidCount; ++i)
        if (m_kids[i] == kid) {
            std::copy(m_kids + i + 1, m_kids + m_kidCount, m_kids + i);
            m_kids[--m_kidCount] = nullptr;
            CopyKidSquares();
            return;
        }
}

void TQTree::DropEntry(TElement* element)
{
    for (int i = m_entries.size(); i-- > 0;)
        if (m_entries.element(i) == element) {
            m_entries.erase(i);
            return;
        }
}

bool TQTree::InsertTop(TElement* element, bool grow)
{
    if (!element) return false;
    TInsert ins;
    ins.element = element;
    if (!GetElementRect(element, ins.box)) return false;
    const TDoubleRect& b = ins.box;
    if (!(b.MinX <= b.MaxX && b.MinY <= b.MaxY)) return false;
    TQTree* top = Top();
    try {
        if (grow) {
            if (m_w == 0)
                SetForRectangle(b.MinX, b.MinY, b.MaxX, b.MaxY);
            else
                ExtendQuad(b.MinX, b.MinY, b.MaxX, b.MaxY);
        }
        SlotScope scope(SlotFor(element));
        Insert(ins);
    } catch (const std::exception&) {
        ins.failed = true;
    }
    const bool whole = ins.placed > 0 && !ins.failed;
    if (!whole) ++top->m_missing;
    return whole;
}

bool TQTree::Add(TElement* element) { return InsertTop(element, false); }
bool TQTree::Extend(TElement* element) { return InsertTop(element, true); }

void TQTree::SetForRectangle(double xmin, double ymin, double xmax, double ymax)
{
    qint32 ox, oy, w;
    if (!qtreegrid::SquareForRect(xmin, ymin, xmax, ymax, ox, oy, w)) throw Exception(GrowthError());
    SetSquare(ox, oy, w);
}

void TQTree::ExtendQuad(double xmin, double ymin, double xmax, double ymax)
{
    if (m_x <= xmin && xmax <= m_x + m_w && m_y <= ymin && ymax <= m_y + m_w) return;
    const qint32 ow = m_w;
    const double rx = std::nearbyint(m_x), ry = std::nearbyint(m_y);
    if (!InGridRange(rx) || !InGridRange(ry)) throw Exception(GrowthError());
    const qint32 ox = qint32(rx), oy = qint32(ry);
    qint32 nx, wx, ny, wy;
    if (!qtreegrid::ExtendInterval(ox, ow, xmin, xmax, nx, wx)
        || !qtreegrid::ExtendInterval(oy, ow, ymin, ymax, ny, wy))
        throw Exception(GrowthError());
    const qint32 nw = std::max(wx, wy);
    if (!OnGrid(nx, nw) || !OnGrid(ny, nw)) throw Exception(GrowthError());
    if (IsLeaf()) {
        if (m_level == 0) SetSquare(nx, ny, nw);
        return;
    }
    // The path down to the old square is checked before anything moves, so
    // a failure leaves the tree as it was.
    {
        qint64 cx = nx, cy = ny, cw = nw;
        while (cw > ow) {
            const qint64 h = cw / 2;
            bool found = false;
            for (int i = 0; i < 4 && !found; ++i) {
                const qint64 kx = cx + (i & 1 ? h : 0), ky = cy + (i & 2 ? h : 0);
                if (kx <= ox && ox + ow <= kx + h && ky <= oy && oy + ow <= ky + h) {
                    cx = kx;
                    cy = ky;
                    cw = h;
                    found = true;
                }
            }
            if (!found) throw Exception(GrowthError());
        }
    }
    TQTree* old[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int i = 3; i >= 0; --i) {
        old[i] = Kid(i);
        if (old[i]) RemoveElement(old[i]);
    }
    FreeAll();
    SetSquare(nx, ny, nw);
    TQTree* cur = this;
    while (cur->m_w > ow) {
        const qint32 h = cur->m_w / 2;
        TQTree* next = nullptr;
        for (int i = 0; i < 4; ++i) {
            TQTree* kid = NewNode();
            kid->m_level = cur->m_level + 1;
            kid->SetSquare(cur->m_x + (i & 1 ? h : 0), cur->m_y + (i & 2 ? h : 0), h);
            if (!next && kid->m_x <= ox && ox + ow <= kid->m_x + h && kid->m_y <= oy
                && oy + ow <= kid->m_y + h)
                next = kid;
            cur->AttachKid(kid);
        }
        assert(next);
        cur = next;
    }
    for (TQTree* kid : old)
        if (kid) cur->AttachKid(kid);
}

void TQTree::Empty()
{
    if (IsLeaf())
        FreeAll();
    else
        for (int i = 0; i < m_kidCount; ++i) m_kids[i]->Empty();
    if (Top() == this) {
        m_marks.clear();
        m_missing = 0;
        m_hasApart = false;
    }
}

bool TQTree::HasLeafOverRectangle(const TDoubleRect& r) const
{
    if (IsLeaf()) return IsOverRectangle(r);
    for (int i = 0; i < m_kidCount; ++i)
        if (m_kids[i]->HasLeafOverRectangle(r)) return true;
    return false;
}

bool TQTree::HasElementOverRectangle(const TDoubleRect& r)
{
    if (IsLeaf()) {
        if (!IsOverRectangle(r)) return false;
        RefreshBoxes();
        for (int i = 0; i < m_entries.size(); ++i)
            if (ElementIsOverRectangle(m_entries.element(i), r)) return true;
        return false;
    }
    for (int i = 0; i < m_kidCount; ++i)
        if (m_kids[i]->HasElementOverRectangle(r)) return true;
    return false;
}

struct TQTree::TQuery {
    TDoubleRect w;
    bool ordered = false;  // each leaf's elements in their order
    bool markAll = false;  // every element by its mark
    std::uint32_t* marks = nullptr;
    std::uint32_t epoch = 0;
    std::vector<TElement*>* out = nullptr;
};

void TQTree::Collect(TQuery& q)
{
    if (!IsLeaf()) {
        // The children a window enters are asked for from memory together
        // before the first of them is read.
        bool enter[4] = {false, false, false, false};
        for (int i = 0; i < m_kidCount; ++i)
            if ((enter[i] = m_kidSquares[i].Touches(q.w))) m_kids[i]->Prefetch();
        for (int i = 0; i < m_kidCount; ++i)
            if (enter[i] && m_kids[i]->IsLeaf()) {
                const TQTree* kid = m_kids[i];
                const bool within = q.w.MinX <= kid->m_x && kid->m_x + kid->m_w <= q.w.MaxX
                    && q.w.MinY <= kid->m_y && kid->m_y + kid->m_w <= q.w.MaxY;
                kid->m_entries.Prefetch(within && !q.ordered && !q.markAll);
            }
        for (int i = 0; i < m_kidCount; ++i)
            if (enter[i]) m_kids[i]->Collect(q);
        return;
    }
    RefreshBoxes();
    CollectLeaf(q);
}

void TQTree::Prefetch() const
{
    // The fields a descent reads, from the level to the leaf's entries.
    const char* first = reinterpret_cast<const char*>(&m_level);
    const char* last = reinterpret_cast<const char*>(&m_stale);
    for (const char* p = first; p <= last; p += 64) __builtin_prefetch(p);
}

void TQTree::CollectLeaf(TQuery& q)
{
    const int n = m_entries.size();
    if (n == 0) return;
    const TQTreeEntries::TEntry* entries = m_entries.data();
    const TDoubleRect& w = q.w;
    std::vector<TElement*>& out = *q.out;
    std::uint32_t* const marks = q.marks;
    const std::uint32_t epoch = q.epoch;
    // A box inside the open square touches no other leaf: no other leaf
    // holds the element, and it needs no mark. In a leaf that lies in the
    // window such a box is in the window too.
    const bool within = w.MinX <= m_x && m_x + m_w <= w.MaxX && w.MinY <= m_y && m_y + m_w <= w.MaxY;
    // The hits are written without branching on them (whether an element
    // was seen before is a coin toss the processor cannot foresee): every
    // candidate is written at the end and the end moves on only for a hit.
    const size_t base = out.size();
    if (within && !q.ordered && !q.markAll) {
        const std::vector<TElement*>& alone = m_entries.alone();
        const std::vector<TQTreeEntries::TShared>& shared = m_entries.shared();
        const std::vector<int>& apart = m_entries.apart();
        out.resize(base + alone.size() + shared.size() + apart.size());
        TElement** dst = out.data() + base;
        if (!alone.empty()) dst = std::copy(alone.begin(), alone.end(), dst);
        for (const TQTreeEntries::TShared& sh : shared) {
            std::uint32_t& mark = marks[sh.slot];
            *dst = sh.element;
            dst += mark != epoch;
            mark = epoch;
        }
        for (int i : apart) {
            if (!BoxesTouch(m_entries.box(i), w)) continue;
            std::uint32_t& mark = marks[m_entries.slot(i)];
            *dst = entries[i].element;
            dst += mark != epoch;
            mark = epoch;
        }
        out.resize(size_t(dst - out.data()));
        return;
    }
    const std::uint32_t sharedMask = q.markAll ? ~0u : TQTreeEntries::kShared;
    out.resize(base + size_t(n));
    TElement** dst = out.data() + base;
    // An element only this leaf holds reads and writes a mark of its own
    // here rather than its place in the tree's table.
    std::uint32_t spare = 0;
    for (int i = 0; i < n; ++i) {
        const std::uint32_t bits = entries[i].bits;
        const TDoubleRect& b = entries[i].box;
        const bool touch = b.MinX <= w.MaxX && w.MinX <= b.MaxX && b.MinY <= w.MaxY && w.MinY <= b.MaxY;
        const bool marked = (bits & sharedMask) != 0;
        std::uint32_t& mark = marked ? marks[bits & TQTreeEntries::kSlotMask] : spare;
        const std::uint32_t seen = mark;
        const bool fresh = !marked || seen != epoch;
        mark = touch && marked ? epoch : seen;
        *dst = entries[i].element;
        dst += touch && fresh;
    }
    out.resize(size_t(dst - out.data()));
}

void TQTree::QueryWindow(const TDoubleRect& window, std::vector<TElement*>& out)
{
    Query(window, false, out);
}

void TQTree::Query(const TDoubleRect& window, bool ordered, std::vector<TElement*>& out)
{
    if (!IsOverRectangle(window)) return;
    TQTree* top = Top();
    if (++top->m_epoch == 0) {
        std::fill(top->m_marks.begin(), top->m_marks.end(), 0);
        top->m_epoch = 1;
    }
    TQuery q;
    q.w = window;
    // Boxes inside a leaf's square are taken without marks only while no
    // leaf holds an element apart from it.
    q.ordered = ordered;
    q.markAll = top->m_hasApart;
    q.marks = top->m_marks.data();
    q.epoch = top->m_epoch;
    q.out = &out;
    Collect(q);
}

void TQTree::QueryPoint(double x, double y, double tolerance, std::vector<TElement*>& out)
{
    const double t = std::abs(tolerance);
    Query({x - t, y - t, x + t, y + t}, true, out);
}

// ---- the element model: the entries follow the child list

void TQTree::Reslot()
{
    // A subtree hung under another tree takes numbers of that tree's table.
    TQTree* top = Top();
    std::unordered_map<const TElement*, std::uint32_t> seen;
    std::vector<TQTree*> stack {this};
    while (!stack.empty()) {
        TQTree* node = stack.back();
        stack.pop_back();
        if (node != top) node->m_marks.clear();
        for (int i = 0; i < node->m_kidCount; ++i) stack.push_back(node->m_kids[i]);
        TQTreeEntries& en = node->m_entries;
        for (int i = 0; i < en.size(); ++i) {
            auto [it, fresh] = seen.try_emplace(en.element(i), 0);
            if (fresh) {
                top->m_marks.push_back(0);
                it->second = std::uint32_t(top->m_marks.size() - 1);
            }
            en.set(i, en.element(i), en.box(i), it->second | (en.slotBits(i) & ~TQTreeEntries::kSlotMask));
            if (en.slotBits(i) & TQTreeEntries::kApart) top->m_hasApart = true;
        }
    }
}

bool TQTree::CanTakeNode(TQTree* kid)
{
    // A node is numbered in the visit-mark table of its own tree, so it
    // hangs in one tree only: a node another tree holds (a model file may
    // give a record two parents) or the top of this one stays where it is.
    int index = 0;
    return kid != Top() && !kid->GetPaterAndSelfIndex(index);
}

void TQTree::AddElement(TElement* element)
{
    if (!element) return;
    if (auto* kid = As<TQTree>(element)) {
        if (!CanTakeNode(kid)) return;
        AttachKid(kid);
        kid->Reslot();
        return;
    }
    TDoubleRect box {1, 1, 0, 0};  // an element without a box matches no window
    GetElementRect(element, box);
    AddEntry(element, box, kNoSlot);
    m_stale = true;
}

void TQTree::InsertElement(int index, TElement* element)
{
    if (!element) return;
    if (auto* kid = As<TQTree>(element); kid && !CanTakeNode(kid)) return;
    if (As<TQTree>(element) || index < 0 || index > m_entries.size()) {
        TRectEntity::InsertElement(index, element);
        if (auto* kid = As<TQTree>(element)) {
            if (m_kidCount < 4) {
                std::copy_backward(
                    m_kids + std::min(index, m_kidCount), m_kids + m_kidCount, m_kids + m_kidCount + 1);
                m_kids[std::min(index, m_kidCount)] = kid;
                ++m_kidCount;
                CopyKidSquares();
            }
            kid->Reslot();
        }
        return;
    }
    TDoubleRect box {1, 1, 0, 0};
    GetElementRect(element, box);
    const std::uint32_t slot = SlotFor(element);
    TRectEntity::InsertElement(index, element);
    m_entries.insert(index, element, box, slot | SharedBit(box));
    m_stale = true;
}

void TQTree::RemoveElement(TElement* element)
{
    if (auto* kid = As<TQTree>(element))
        DetachKid(kid);
    else
        DropEntry(element);
    TRectEntity::RemoveElement(element);
}

void TQTree::RemoveElementIndex(int index)
{
    if (TElement* e = Get(index)) {
        if (auto* kid = As<TQTree>(e))
            DetachKid(kid);
        else if (index < m_entries.size())
            m_entries.erase(index);
    }
    TRectEntity::RemoveElementIndex(index);
}

void TQTree::FreeElement(TElement* element)
{
    if (auto* kid = As<TQTree>(element))
        DetachKid(kid);
    else
        DropEntry(element);
    TRectEntity::FreeElement(element);
}

void TQTree::FreeElementIndex(int index)
{
    if (TElement* e = Get(index)) {
        if (auto* kid = As<TQTree>(e))
            DetachKid(kid);
        else if (index < m_entries.size())
            m_entries.erase(index);
    }
    TRectEntity::FreeElementIndex(index);
}

void TQTree::FreeAll()
{
    PrefetchElements(m_entries);
    m_entries.clear();
    std::fill(std::begin(m_kids), std::end(m_kids), nullptr);
    m_kidCount = 0;
    CopyKidSquares();
    TRectEntity::FreeAll();
}

void TQTree::Put(int index, TElement* element)
{
    // Only a leaf's element can be replaced in place, and only by an element:
    // nodes keep their order, and a node put among the entries would keep
    // its elements' numbers in another tree's table of visit marks.
    TElement* old = Get(index);
    if (old && As<TQTree>(old)) return;
    if (element && As<TQTree>(element)) return;
    TRectEntity::Put(index, element);
    if (index >= 0 && index < m_entries.size() && element) {
        TDoubleRect box {1, 1, 0, 0};
        GetElementRect(element, box);
        m_entries.set(index, element, box, SlotFor(element) | SharedBit(box));
        m_stale = true;
    }
}

void TQTree::HandleMessage(TKavraMessage*& message, bool& handled)
{
    handled = false;
    TRectEntity::HandleMessage(message, handled);
    if (!handled && message && message->Message == tm_DivideGeometry) on_tm_DivideGeometry(message, handled);
}

void TQTree::on_tm_DivideGeometry(TKavraMessage*& message, bool&)
{
    TElement* piece = message->Data();
    // The cut shape keeps the second part: its filed box shrinks with it.
    if (TElement* cut = message->Sender())
        for (int i = 0; i < m_entries.size(); ++i)
            if (m_entries.element(i) == cut) {
                TDoubleRect box = m_entries.box(i);
                GetElementRect(cut, box);
                m_entries.set(i, cut, box, m_entries.slot(i) | SharedBit(box));
            }
    if (!piece) return;
    TInsert ins;
    ins.element = piece;
    if (!GetElementRect(piece, ins.box)) return;
    try {
        SlotScope scope(SlotFor(piece));
        Insert(ins);
    } catch (const std::exception&) {
        ins.failed = true;
    }
    if (ins.failed) ++Top()->m_missing;
}

// ---------------------------------------------------------------- TRectEntityQTree

KAVRA_IMPLEMENT(TRectEntityQTree, kUnit)

void TRectEntityQTree::DescribeClass(TClassBuilder<TRectEntityQTree>& b)
{
    b.writeOnly("NextRectEntity", &TRectEntityQTree::SetNextRectEntity).never();
}

int TRectEntityQTree::GetLeafCapacity() { return MaxLeafCount() > 0 ? MaxLeafCount() : 64; }

bool TRectEntityQTree::AddElementIfOver(TElement* element, const TDoubleRect& box)
{
    if (!IsOverRectangle(box)) return false;
    auto* e = As<TRectEntity>(element);
    if (!e) return false;
    const TDoubleRect sq = Square();
    // A polyline tests the boxes of its segments.
    if (!e->IsOverRegionEx(sq.MinX, sq.MinY, sq.MaxX, sq.MaxY)) return false;
    AddEntry(element, box, g_insertSlot);
    return true;
}

bool TRectEntityQTree::GetElementRect(TElement* element, TDoubleRect& box)
{
    auto* e = As<TRectEntity>(element);
    return e && EntityBox(e, box);
}

QString IncompleteIndexText(int missing)
{
    return QStringLiteral("Do QTree se nepodařilo uložit %1 prvků, index je neúplný.").arg(missing);
}

// ---------------------------------------------------------------- TQTreeWalker

bool TQTreeWalker::IsQTreeOverWindow(TQTree* node)
{
    return node->IsOverRectangle(
        m_xmin - m_tolerance, m_ymin - m_tolerance, m_xmax + m_tolerance, m_ymax + m_tolerance);
}

TElement* TQTreeWalker::GetFirstElementForRectangle(
    TQTree* tree, double xmin, double ymin, double xmax, double ymax, double tolerance)
{
    m_node = nullptr;
    if (!tree) return nullptr;
    if (!tree->IsOverRectangle(xmin - tolerance, ymin - tolerance, xmax + tolerance, ymax + tolerance))
        return nullptr;
    m_xmin = xmin;
    m_ymin = ymin;
    m_xmax = xmax;
    m_ymax = ymax;
    m_tolerance = tolerance;
    m_tree = tree;
    m_node = tree;
    m_index = 0;
    return GetNextElement();
}

TElement* TQTreeWalker::GetNextElement()
{
    const TDoubleRect w {
        m_xmin - m_tolerance, m_ymin - m_tolerance, m_xmax + m_tolerance, m_ymax + m_tolerance};
    while (m_node) {
        const int n = m_node->IsLeaf() ? m_node->Entries().size() : 4;
        if (m_index >= n || (!m_node->IsLeaf() && !m_node->Kid(m_index))) {
            int self = 0;
            // The walk ends at the node it started from.
            TQTree* pater = m_node == m_tree ? nullptr : m_node->GetPaterAndSelfIndex(self);
            m_node = pater;
            m_index = self + 1;
            continue;
        }
        if (!m_node->IsLeaf()) {
            TQTree* kid = m_node->Kid(m_index);
            if (IsQTreeOverWindow(kid)) {
                m_node = kid;
                m_index = 0;
            } else {
                ++m_index;
            }
            continue;
        }
        TElement* e = m_node->Entries().element(m_index);
        ++m_index;
        if (m_node->ElementIsOverRectangle(e, w)) return e;
    }
    return nullptr;
}
