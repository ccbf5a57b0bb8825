#pragma once
// The boundary lines of areas made of lines: for every Orvik area whose
// shape is an area of lines, the Orvik line element behind each of its
// polylines, gathered once each into one collection, as the area export
// needs them. The line behind a polyline is the Orvik line element that
// holds the polyline as its shape.
#include "core/tools/tool.h"

class TOrvikAreaElement;

class TExtractAnyLines : public TTool {
    KAVRA_CLASS(TExtractAnyLines, TTool)
public:
    static void DescribeClass(TClassBuilder<TExtractAnyLines>& b);
    ~TExtractAnyLines() override;
    // The collection that receives the lines: made (and kept) at the first
    // read when none was given; one given stays its giver's.
    TEntity* Lines();
    void SetLines(TEntity* lines);
    // Adds the element unless the collection holds it already.
    virtual void AddExtractedLine(TElement* element);

protected:
    TOrvikAreaElement* InputArea() const;

private:
    TEntity* m_lines = nullptr;
    bool m_ownsLines = false;
};

class TExtractAnyLinesForArea : public TExtractAnyLines {
    KAVRA_CLASS(TExtractAnyLinesForArea, TExtractAnyLines)
};

// Input: an Orvik area; Output: Lines when every polyline of its shape had
// its line.
class TExtractBoundaryLinesForArea : public TExtractAnyLinesForArea {
    KAVRA_CLASS(TExtractBoundaryLinesForArea, TExtractAnyLinesForArea)
public:
    void DoIt() override;
};

// Input: an entity whose Orvik areas give their lines; Output: Lines.
class TExtractLinesForAreas : public TExtractAnyLines {
    KAVRA_CLASS(TExtractLinesForAreas, TExtractAnyLines)
public:
    void DoIt() override;
    virtual void ExtractLinesForArea(TOrvikAreaElement* area);
};
