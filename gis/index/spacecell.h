#pragma once
// The point quadtree over the end points of polylines: each leaf cell lists
// the lines that begin in it and the lines that end in it; a full cell is cut
// into four at its centre. Topology building finds the nodes of a line
// network cell by cell from it. The cell lists are owners of the lines, one
// more each: freeing the index frees no line that someone else holds.
#include "gis/geometry/rectentity.h"

class TPolyLineElement;
class TPolyLineString;

// A cell of the point quadtree.
class TSpaceRect : public TRectEntity {
    KAVRA_CLASS(TSpaceRect, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TSpaceRect>& b);
    // The number of what the cell holds (each class says what it counts).
    virtual int GetCount() { return 0; }
    bool Last() const { return m_isLast; }

    // The centre, set when the cell is divided.
    double HX = 0;
    double HY = 0;

protected:
    // Child cells (also children of the cell).
    TSpaceRect* m_lu = nullptr;  // left upper
    TSpaceRect* m_lb = nullptr;  // left bottom
    TSpaceRect* m_ru = nullptr;  // right upper
    TSpaceRect* m_rb = nullptr;  // right bottom
    bool m_isLast = true;
    // Cells below the cell that was given the lines: a cell this deep is
    // never divided, so that ends in one point (or far outside the cell on
    // one side) cannot cut cells without end.
    int m_depth = 0;
};

class TSpaceLineBegEndCell : public TSpaceRect {
    KAVRA_CLASS(TSpaceLineBegEndCell, TSpaceRect)
public:
    static void DescribeClass(TClassBuilder<TSpaceLineBegEndCell>& b);
    ~TSpaceLineBegEndCell() override;

    // Files the line under the cell that covers its begin point (aBegin) or
    // its end point. A failure shows "Error: TSpaceLineBegEndCell.AddLine"
    // and counts the line as missing from the index; true when filed.
    bool AddLine(TPolyLineElement* line, bool aBegin);
    // A leaf: the lines in its two lists together; an inner cell: the sum
    // over its four children.
    int GetCount() override;
    // The lines beginning / ending in this leaf; nullptr before the first.
    TPolyLineString* LineBegins() const { return m_begins; }
    TPolyLineString* LineEnds() const { return m_ends; }
    // The child cell by its corner.
    TSpaceLineBegEndCell* LeftUpper() const { return static_cast<TSpaceLineBegEndCell*>(m_lu); }
    TSpaceLineBegEndCell* LeftBottom() const { return static_cast<TSpaceLineBegEndCell*>(m_lb); }
    TSpaceLineBegEndCell* RightUpper() const { return static_cast<TSpaceLineBegEndCell*>(m_ru); }
    TSpaceLineBegEndCell* RightBottom() const { return static_cast<TSpaceLineBegEndCell*>(m_rb); }
    // Ends the index could not file since it was made.
    int MissingCount() const { return m_missing; }

    // A leaf holding this many ends is divided before it takes another.
    static constexpr int kCellCapacity = 256;
    // Cells are divided at most this many times below the top cell.
    static constexpr int kMaxDepth = 40;

    void AddElement(TElement* element) override;
    void RemoveElement(TElement* element) override;
    void FreeElement(TElement* element) override;
    void FreeAll() override;

private:
    void Forget(TElement* element);
    void Place(TPolyLineElement* line, double x, double y, bool aBegin);
    void Divide();
    TSpaceLineBegEndCell* ChildFor(double x, double y) const;
    TPolyLineString*& List(bool aBegin) { return aBegin ? m_begins : m_ends; }

    TPolyLineString* m_begins = nullptr;
    TPolyLineString* m_ends = nullptr;
    int m_missing = 0;
};
