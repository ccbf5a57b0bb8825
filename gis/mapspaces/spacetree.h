#pragma once
// Spaces: rectangular regions of the model cut into smaller spaces, which
// can be cut again. The sub-spaces of a space are kept as a matrix of
// columns ordered from west to east, each column holding its spaces from
// south to north, so that finding the sub-space of a point is two ordered
// scans and a sub-space can be addressed by column and row.
#include "gis/geometry/rectentity.h"

class TSpaceTree;

// One column: spaces one above another, in order of increasing MinY.
class TSpaces : public TRectEntity {
    KAVRA_CLASS(TSpaces, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TSpaces>&) { }

    // Widens the column and puts the space before the first one whose MinY
    // lies above the new space's centre (appended when there is none).
    virtual void AddSpace(TSpaceTree* aSpace);
    // The first space with MinY < y < MaxY; x is not looked at.
    TSpaceTree* FindSpaceByCoord(double x, double y);
    // MinX < X < MaxX of the column, both exclusive.
    bool IsIn(const TDoubleCoord& c) const;
    bool NoSpaces() { return Count() == 0; }
    TSpaceTree* GetSpace(int aIndex);
    void PutSpace(int aIndex, TSpaceTree* aSpace);
    void UpdateRect();
    // Frees, last to first, every space that holds no sub-spaces.
    void FreeEmptySpaces();
};

// The columns of one space, in order of increasing MinX.
class TSpaceMatrix : public TRectEntity {
    KAVRA_CLASS(TSpaceMatrix, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TSpaceMatrix>&) { }

    virtual void AddSpace(TSpaceTree* aSpace);
    // The first column with MinX < x < MaxX; y is not looked at.
    TSpaces* FindColumnByCoord(double x, double y);
    bool NoSpaces();
    TSpaces* GetColumn(int aIndex);
    void PutColumn(int aIndex, TSpaces* aColumn);
    void UpdateRect();
    void FreeEmptySpaces();
};

// A space, with its sub-spaces in a matrix made when first asked for.
class TSpaceTree : public TRectEntity {
    KAVRA_CLASS(TSpaceTree, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TSpaceTree>& b);
    ~TSpaceTree() override;

    // The matrix, made and listed as a child on the first read.
    TSpaceMatrix* Matrix();
    // Frees the current matrix and keeps the given one (not listed).
    void SetMatrix(TSpaceMatrix* aMatrix);
    bool HasMatrix() const;

    virtual void AddSpace(TSpaceTree* aSpace);
    virtual void FreeEmptySpaces();
    // No matrix, or a matrix without spaces; makes no matrix.
    bool NoSpaces();
    TSpaceTree* FindSpaceByCoord(double x, double y);
    // The space itself when it holds the point (edges included), then
    // aLevel times its sub-space at the point; none once none is found.
    TSpaceTree* FindLevelSpace(double x, double y, int aLevel);
    int ColumnCount();
    TSpaces* GetColumn(int aIndex);
    TSpaceTree* GetSpace(int aCol, int aRow);
    void UpdateRect();

    // The rect-entity record, then the matrix's number or -1.
    void Load(TValueReader& reader, TEntity* index) override;
    void Save(TValueWriter& writer) override;

private:
    quint32 m_matrix = 0;  // handle: a matrix freed elsewhere reads as none
};

// The deepest space of class aClass holding the point among the children of
// tree, searched from the last child to the first; none when none does.
TSpaceTree* FindSpaceOfClassByXY(TEntity* tree, TElementClass aClass, double x, double y);

void RegisterSpaceClasses();
