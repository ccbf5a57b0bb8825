#pragma once
// The region quadtree of the map objects on an integer grid, and its window
// walker.
//
// Every node covers a square whose corner and side are whole model units
// (metres); an inner node has exactly four child nodes, a leaf holds the
// indexed elements. An element is stored in every leaf whose closed square
// it touches, so the leaves are owners of the element (one more owner each)
// and emptying or freeing the tree frees only elements nobody else holds.
//
// Besides the script surface (published properties, the walker) the tree has
// a plain C++ interface for bulk work: Extend/Add to insert, QueryWindow and
// QueryPoint to collect the elements over a window or a point into the
// caller's vector, each element once.
#include "core/model/messages.h"
#include "gis/geometry/doublecoord.h"
#include "gis/geometry/rectentity.h"

#include <cstdint>
#include <vector>

// The elements a leaf holds, each entry in one place (a filing touches one
// array): the element, its box as it was filed, and its number in
// the tree's table of visit marks (one number per element, whatever the
// number of leaves that hold it) with the mark kShared when the box reaches
// the leaf's border, where other leaves may hold the element too, and also
// kApart when it does not even touch the square (a shape that shrank).
class TQTreeEntries {
public:
    static constexpr std::uint32_t kShared = 1u << 31;
    static constexpr std::uint32_t kApart = 1u << 30;
    static constexpr std::uint32_t kSlotMask = kApart - 1;
    struct TShared {
        TElement* element;
        std::uint32_t slot;
    };
    // One entry: the box as filed, the element and its number with marks.
    struct TEntry {
        TDoubleRect box;
        TElement* element;
        std::uint32_t bits;
    };
    int size() const { return int(m_entries.size()); }
    TElement* element(int i) const { return m_entries[size_t(i)].element; }
    const TDoubleRect& box(int i) const { return m_entries[size_t(i)].box; }
    std::uint32_t slot(int i) const { return m_entries[size_t(i)].bits & kSlotMask; }
    std::uint32_t slotBits(int i) const { return m_entries[size_t(i)].bits; }
    const TEntry* data() const { return m_entries.data(); }
    void reserve(int n) { m_entries.reserve(size_t(n)); }

    // The elements whose box lies inside the square, those whose box
    // reaches its border, and the positions of those apart from it, made
    // again after a change: a leaf that lies in a window gives the first as
    // they are and the second by their marks.
    const std::vector<TElement*>& alone() const
    {
        if (m_changed) partition();
        return m_alone;
    }
    const std::vector<TShared>& shared() const
    {
        if (m_changed) partition();
        return m_shared;
    }
    const std::vector<int>& apart() const
    {
        if (m_changed) partition();
        return m_apart;
    }

    // Asks the memory for what a query of the leaf reads: the groups (a
    // leaf that lies in the window) or the entries.
    void Prefetch(bool byGroups) const;
    void push(TElement* e, const TDoubleRect& box, std::uint32_t slotBits);
    void insert(int i, TElement* e, const TDoubleRect& box, std::uint32_t slotBits);
    void set(int i, TElement* e, const TDoubleRect& box, std::uint32_t slotBits);
    void erase(int i);
    void clear();
    void swap(TQTreeEntries& other);

private:
    std::vector<TEntry> m_entries;
    void partition() const;
    mutable std::vector<TElement*> m_alone;
    mutable std::vector<TShared> m_shared;
    mutable std::vector<int> m_apart;
    mutable bool m_changed = true;
};

class TQTree : public TRectEntity {
    KAVRA_CLASS(TQTree, TRectEntity)
public:
    TQTree();
    ~TQTree() override;
    static void DescribeClass(TClassBuilder<TQTree>& b);

    // ---- the square
    double QXMin() const { return m_x; }
    double QYMin() const { return m_y; }
    qint32 QWidth() const { return m_w; }
    void SetQXMin(double v);
    void SetQYMin(double v);
    void SetQWidth(qint32 w);
    // The square as a rectangle (MinX, MinY, MinX + QWidth, MinY + QWidth).
    TDoubleRect Square() const { return {m_x, m_y, m_x + m_w, m_y + m_w}; }
    qint32 Level() const { return m_level; }
    void SetLevel(qint32 v) { m_level = v; }
    qint32 QMinWidth() const { return m_qMinWidth; }
    void SetQMinWidth(qint32 v) { m_qMinWidth = v; }
    qint32 MaxLeafCount() const { return m_maxLeafCount; }
    void SetMaxLeafCount(qint32 v) { m_maxLeafCount = v; }

    // ---- structure
    bool IsLeaf() const { return m_kidCount == 0; }
    // Child node 0..3 of an inner node; nullptr for a leaf.
    TQTree* Kid(int i) const { return i >= 0 && i < m_kidCount ? m_kids[i] : nullptr; }
    // The elements of a leaf in their order (none for an inner node).
    const TQTreeEntries& Entries() const { return m_entries; }
    // A leaf: its number of elements; an inner node: the sum over its
    // children (an element held by k leaves counts k times).
    int ElementsCount() const;
    int LeavesCount() const;
    // The first owner that is a quadtree node (nullptr for the root) and
    // this node's position among that node's children (index untouched when
    // there is no such owner).
    TQTree* GetPaterAndSelfIndex(int& index) const;
    // The topmost node above this one (this node when it has no parent).
    TQTree* Top();

    // ---- the operations each class of the family shapes
    // Elements a leaf holds before it splits.
    virtual int GetLeafCapacity();
    // Adds element to this leaf when it touches the square; box is the
    // element's box (GetElementRect). True when it was added.
    virtual bool AddElementIfOver(TElement* element, const TDoubleRect& box);
    // The element's box; false for an element that has none (it is then
    // not indexed).
    virtual bool GetElementRect(TElement* element, TDoubleRect& box);
    // The test of a window query: the rect entity's own box test; false for
    // other elements.
    virtual bool ElementIsOverRectangle(TElement* element, const TDoubleRect& r);
    // A divided line (message 64): the new piece is filed in this subtree.
    virtual void on_tm_DivideGeometry(TKavraMessage*& message, bool& handled);

    // ---- insertion. Both answer whether the element is held by the tree
    // as it should be; an element with a box that cannot be stored whole
    // (outside the root with Add, beyond the grid, no leaf took it, an
    // error in a leaf) answers false and is counted as missing.
    // Add: no growth; an element outside the root square is not stored.
    bool Add(TElement* element);
    // Extend: the root square grows (or is set up, for an empty tree) to
    // cover the element's box first. Callers pass the root.
    bool Extend(TElement* element);
    // Elements that the tree was given and does not hold whole since it was
    // made or last emptied at its root: an index with missing elements is
    // incomplete, and the tools that fill it say so.
    int MissingCount() const { return m_missing; }
    bool IsComplete() const { return m_missing == 0; }

    // Sets the square to the grid square of the rectangle.
    void SetForRectangle(double xmin, double ymin, double xmax, double ymax);
    // Grows the root square until it contains the rectangle; the old tree
    // is hung, unchanged, at its aligned place. Raises Exception
    // ("Chyba při rozšiřování QTree") when the grid cannot hold it.
    void ExtendQuad(double xmin, double ymin, double xmax, double ymax);
    // Drops every element (each loses this owner and is freed only when
    // nobody else holds it); the nodes stay.
    void Empty();

    // ---- tests
    // The closed square and the closed rectangle share a point.
    bool IsOverRectangle(double xmin, double ymin, double xmax, double ymax) const
    {
        return m_x <= xmax && xmin <= m_x + m_w && m_y <= ymax && ymin <= m_y + m_w;
    }
    bool IsOverRectangle(const TDoubleRect& r) const
    {
        return IsOverRectangle(r.MinX, r.MinY, r.MaxX, r.MaxY);
    }
    // The point lies in the square open at its lower and left edges.
    bool XYIsIn(double x, double y) const { return m_x < x && x <= m_x + m_w && m_y < y && y <= m_y + m_w; }
    bool HasLeafOverRectangle(const TDoubleRect& r) const;
    bool HasElementOverRectangle(const TDoubleRect& r);

    // ---- queries for bulk work (no allocation but the caller's vector)
    // Appends every element whose filed box touches the closed window, each
    // once, leaf by leaf (children 0..3, depth first). (An element added
    // twice to the tree is held twice and may come twice.)
    void QueryWindow(const TDoubleRect& window, std::vector<TElement*>& out);
    // Appends every element whose filed box touches the square of side
    // 2 * tolerance around the point, each once, each leaf's elements in
    // their order (the first hit of a leaf first); every leaf whose closed
    // square holds the point (or comes within the tolerance) is searched,
    // also on a border between leaves and on the root's own edges.
    void QueryPoint(double x, double y, double tolerance, std::vector<TElement*>& out);

    // ---- the element model
    void AddElement(TElement* element) override;
    void InsertElement(int index, TElement* element) override;
    void RemoveElement(TElement* element) override;
    void RemoveElementIndex(int index) override;
    void FreeElement(TElement* element) override;
    void FreeElementIndex(int index) override;
    void FreeAll() override;
    void Put(int index, TElement* element) override;
    void HandleMessage(TKavraMessage*& message, bool& handled) override;
    // The corner is the rectangle's minimum: writing it moves the square.
    void SetMinX(double v) override;
    void SetMinY(double v) override;
    void Load(TValueReader& reader, TEntity* index) override;

protected:
    // A new node of this node's class for a child or a grown root.
    TQTree* NewNode() const;
    // Adds an element to this leaf without any test.
    void AddEntry(TElement* element, const TDoubleRect& box, std::uint32_t slot);

private:
    struct TInsert;
    void Insert(TInsert& ins);
    void Split();
    void SetSquare(double x, double y, qint32 w);
    // Whether kid may become a node of this one (see AddElement).
    bool CanTakeNode(TQTree* kid);
    void AttachKid(TQTree* kid);
    void DetachKid(TQTree* kid);
    void CopyKidSquares();
    void SquareChanged();
    void DropEntry(TElement* element);
    bool InsertTop(TElement* element, bool grow);
    std::uint32_t SlotFor(TElement* element);
    void Reslot();
    void RefreshBoxes();
    void RemarkShared();
    struct TQuery;
    void Query(const TDoubleRect& window, bool ordered, std::vector<TElement*>& out);
    void CollectLeaf(TQuery& q);
    void Prefetch() const;
    void Collect(TQuery& q);

    qint32 m_level = 0;
    qint32 m_w = 0;
    qint32 m_qMinWidth = 1;
    qint32 m_maxLeafCount = 0;
    double m_x = 0;
    double m_y = 0;
    TQTree* m_kids[4] = {nullptr, nullptr, nullptr, nullptr};
    int m_kidCount = 0;
    // The children's squares, kept here so that a descent reads only the
    // children it enters.
    struct TKidSquare {
        double x = 0, y = 0, w = 0;
        bool Touches(const TDoubleRect& r) const
        {
            return x <= r.MaxX && r.MinX <= x + w && y <= r.MaxY && r.MinY <= y + w;
        }
    };
    TKidSquare m_kidSquares[4];
    // The marks kShared and kApart a box takes in this leaf.
    std::uint32_t SharedBit(const TDoubleRect& box);
    TQTreeEntries m_entries;
    bool m_stale = false;  // entries came from outside: boxes are read again
    // Kept at the top node: one visit mark per element of the tree, the
    // current query's mark, and the count of missing elements.
    std::vector<std::uint32_t> m_marks;
    std::uint32_t m_epoch = 0;
    int m_missing = 0;
    bool m_hasApart = false;
};

// The quadtree of rect entities (map objects, areas, nodes): a polyline is
// filed only in the leaves its segments touch.
class TRectEntityQTree : public TQTree {
    KAVRA_CLASS(TRectEntityQTree, TQTree)
public:
    static void DescribeClass(TClassBuilder<TRectEntityQTree>& b);
    int GetLeafCapacity() override;
    bool AddElementIfOver(TElement* element, const TDoubleRect& box) override;
    bool GetElementRect(TElement* element, TDoubleRect& box) override;

private:
    void SetNextRectEntity(TRectEntity* e) { Extend(e); }
};

// The text the tools give when an index could not take every element.
QString IncompleteIndexText(int missing);

// Window queries over a tree by node and position, as scripts and the map
// tools walk it: no allocation, no de-duplication (an element held by k
// leaves over the window comes up to k times). The tree must not change
// while it is walked.
class TQTreeWalker {
public:
    virtual ~TQTreeWalker() = default;
    // nullptr when the tree's square does not touch the window widened by
    // the tolerance; otherwise the first element of the query.
    TElement* GetFirstElementForRectangle(
        TQTree* tree, double xmin, double ymin, double xmax, double ymax, double tolerance);
    TElement* GetNextElement();
    virtual bool IsQTreeOverWindow(TQTree* node);

private:
    double m_xmin = 0, m_ymin = 0, m_xmax = 0, m_ymax = 0;
    TQTree* m_node = nullptr;
    TQTree* m_tree = nullptr;
    int m_index = 0;
    double m_tolerance = 0;
};

// The integer grid of the tree (whole numbers of model units, sides powers
// of two). Exposed for the tests.
namespace qtreegrid {
// Origin and side of the grid square of a rectangle; false when it does not
// fit the 32-bit grid.
bool SquareForRect(double x1, double y1, double x2, double y2, qint32& ox, qint32& oy, qint32& w);
// The interval grown on the same grid to cover [aMin, aMax]; false when it
// does not fit the 32-bit grid.
bool ExtendInterval(
    qint32 origin, qint32 width, double aMin, double aMax, qint32& newOrigin, qint32& newWidth);
}  // namespace qtreegrid
