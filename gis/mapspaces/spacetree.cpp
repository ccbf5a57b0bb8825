/*
 * Keeps rectangular spaces cut into sub-spaces and finds the one that holds a point. A space hands
 * a new sub-space to its matrix, the matrix picks or makes a column by the centre's x, and the
 * column places it by the centre's y; each level also widens its own rectangle. Searches take the
 * same way down, x first and y second. Order is set on insertion alone and nothing sorts later.
 * The matrix is held by handle and may be a listed child or stand outside the child list, which
 * decides how it is freed.
 */
#include "gis/mapspaces/spacetree.h"

#include "core/model/registry.h"
#include "core/model/valueio.h"

#include <algorithm>

namespace {

const char* const kUnit = "Spaces";

template <class T> T* Referred(quint32 handle) { return dynamic_cast<T*>(ElementFromHandle(handle)); }

TDoubleCoord CentreOf(const TRectEntity* e)
{
    const TDoubleRect& r = e->DoubleRect();
    return {(r.MinX + r.MaxX) / 2, (r.MinY + r.MaxY) / 2};
}

// Widens the rectangle of target by the (valid) rectangle of source.
void Widen(TRectEntity* target, const TRectEntity* source)
{
    const TDoubleRect& s = source->DoubleRect();
    // An invalid source adds nothing. An invalid target takes the source whole, as its own limits
    // would mean nothing in a min or max.
    if (!TRectangle::IsValid(s)) return;
    TDoubleRect r = target->DoubleRect();
    if (!TRectangle::IsValid(r))
        r = s;
    else {
        r.MinX = std::min(r.MinX, s.MinX);
        r.MinY = std::min(r.MinY, s.MinY);
        r.MaxX = std::max(r.MaxX, s.MaxX);
        r.MaxY = std::max(r.MaxY, s.MaxY);
    }
    target->SetByDoubleRect(r);
}

void ResetRect(TRectEntity* e) { e->SetByDoubleRect(kEmptyDoubleRect); }

}  // namespace

// ---------------------------------------------------------------- TSpaces

KAVRA_IMPLEMENT(TSpaces, kUnit)

void TSpaces::AddSpace(TSpaceTree* aSpace)
{
    if (!aSpace) return;
    Widen(this, aSpace);
    // With a space of MinY 10 in the column, a new one from 0 to 10 has its centre at 5; 10 > 5,
    // so it goes before.
    const double y = CentreOf(aSpace).Y;
    for (int i = 0; i < Count(); ++i) {
        auto* s = dynamic_cast<TRectEntity*>(Get(i));
        if (s && s->MinY() > y) {
            InsertElement(i, aSpace);
            return;
        }
    }
    AddElement(aSpace);
}

TSpaceTree* TSpaces::FindSpaceByCoord(double, double y)
{
    for (int i = 0; i < Count(); ++i) {
        auto* s = dynamic_cast<TSpaceTree*>(Get(i));
        if (s && s->MinY() < y && y < s->MaxY()) return s;
    }
    return nullptr;
}

bool TSpaces::IsIn(const TDoubleCoord& c) const { return MinX() < c.X && c.X < MaxX(); }

TSpaceTree* TSpaces::GetSpace(int aIndex)
{
    if (aIndex < 0 || aIndex >= Count()) return nullptr;
    return dynamic_cast<TSpaceTree*>(Get(aIndex));
}

void TSpaces::PutSpace(int aIndex, TSpaceTree* aSpace) { Put(aIndex, aSpace); }

void TSpaces::UpdateRect()
{
    // Widen only grows a rectangle, so a column that lost a space can shrink only by starting from
    // the empty one.
    ResetRect(this);
    for (int i = 0; i < Count(); ++i)
        if (auto* s = dynamic_cast<TRectEntity*>(Get(i))) Widen(this, s);
}

void TSpaces::FreeEmptySpaces()
{
    // Runs downwards because freeing takes the space out of the list and moves the ones behind it.
    for (int i = Count() - 1; i >= 0; --i) {
        auto* s = dynamic_cast<TSpaceTree*>(Get(i));
        if (s && s->NoSpaces()) FreeElement(s);
    }
}

// ---------------------------------------------------------------- TSpaceMatrix

KAVRA_IMPLEMENT(TSpaceMatrix, kUnit)

void TSpaceMatrix::AddSpace(TSpaceTree* aSpace)
{
    if (!aSpace) return;
    const TDoubleCoord c = CentreOf(aSpace);
    TSpaces* column = nullptr;
    // The centre decides, not the width, and a centre on the column's edge is outside it. A space
    // from 5 to 14 has its centre at 9.5 and joins a column from 0 to 10, which then reaches to
    // 14, so columns can overlap.
    for (int i = 0; i < Count() && !column; ++i) {
        auto* col = dynamic_cast<TSpaces*>(Get(i));
        if (col && col->IsIn(c)) column = col;
    }
    if (!column) {
        column = new TSpaces();
        column->SetByDoubleRect(aSpace->DoubleRect());
        int at = Count();
        for (int i = 0; i < Count(); ++i) {
            auto* col = dynamic_cast<TSpaces*>(Get(i));
            if (col && col->MinX() > c.X) {
                at = i;
                break;
            }
        }
        InsertElement(at, column);
    }
    column->AddSpace(aSpace);
    Widen(this, column);
}

TSpaces* TSpaceMatrix::FindColumnByCoord(double x, double)
{
    for (int i = 0; i < Count(); ++i) {
        auto* col = dynamic_cast<TSpaces*>(Get(i));
        if (col && col->MinX() < x && x < col->MaxX()) return col;
    }
    return nullptr;
}

bool TSpaceMatrix::NoSpaces()
{
    for (int i = 0; i < Count(); ++i) {
        auto* col = dynamic_cast<TSpaces*>(Get(i));
        if (col && !col->NoSpaces()) return false;
    }
    return true;
}

TSpaces* TSpaceMatrix::GetColumn(int aIndex)
{
    if (aIndex < 0 || aIndex >= Count()) return nullptr;
    return dynamic_cast<TSpaces*>(Get(aIndex));
}

void TSpaceMatrix::PutColumn(int aIndex, TSpaces* aColumn) { Put(aIndex, aColumn); }

void TSpaceMatrix::UpdateRect()
{
    ResetRect(this);
    for (int i = Count() - 1; i >= 0; --i)
        if (auto* col = dynamic_cast<TSpaces*>(Get(i))) {
            // Columns are measured anew from the rectangles their spaces have; the spaces
            // themselves are not measured again.
            col->UpdateRect();
            Widen(this, col);
        }
}

void TSpaceMatrix::FreeEmptySpaces()
{
    for (int i = Count() - 1; i >= 0; --i) {
        auto* col = dynamic_cast<TSpaces*>(Get(i));
        if (!col) continue;
        col->FreeEmptySpaces();
        if (col->NoSpaces()) FreeElement(col);
    }
}

// ---------------------------------------------------------------- TSpaceTree

KAVRA_IMPLEMENT(TSpaceTree, kUnit)

void TSpaceTree::DescribeClass(TClassBuilder<TSpaceTree>& b)
{
    // The matrix is a child and travels with the children.
    b.prop("Matrix", &TSpaceTree::Matrix, &TSpaceTree::SetMatrix).never();
}

TSpaceTree::~TSpaceTree()
{
    // A matrix given through SetMatrix is not a child: it goes with the space.
    TSpaceMatrix* m = Referred<TSpaceMatrix>(m_matrix);
    // A listed matrix is left to the child list and one with an owner to that owner, so that it is
    // not deleted twice.
    if (m && IndexOf(m) < 0 && m->NoOwners()) delete m;
}

bool TSpaceTree::HasMatrix() const
{
    if (Referred<TSpaceMatrix>(m_matrix)) return true;
    auto* self = const_cast<TSpaceTree*>(this);
    return self->Count() > 0 && self->FindElementClass(&TSpaceMatrix::StaticClass()) != nullptr;
}

TSpaceMatrix* TSpaceTree::Matrix()
{
    if (auto* m = Referred<TSpaceMatrix>(m_matrix)) return m;
    // Read back from a model file whose reference could not be resolved:
    // the matrix is the first child of its class.
    if (auto* m = dynamic_cast<TSpaceMatrix*>(FindElementClass(&TSpaceMatrix::StaticClass()))) {
        m_matrix = ElementHandle(m);
        return m;
    }
    auto* m = new TSpaceMatrix();
    AddElement(m);
    m_matrix = ElementHandle(m);
    return m;
}

void TSpaceTree::SetMatrix(TSpaceMatrix* aMatrix)
{
    TSpaceMatrix* old = Referred<TSpaceMatrix>(m_matrix);
    // Without this return, setting the matrix already held would free it and then keep a handle to
    // it.
    if (old == aMatrix) return;
    m_matrix = 0;
    if (old) {
        if (IndexOf(old) >= 0)
            FreeElement(old);
        else if (old->NoOwners())
            delete old;
    }
    m_matrix = ElementHandle(aMatrix);
}

void TSpaceTree::AddSpace(TSpaceTree* aSpace)
{
    if (!aSpace) return;
    TSpaceMatrix* m = Matrix();
    m->AddSpace(aSpace);
    Widen(this, m);
}

void TSpaceTree::FreeEmptySpaces()
{
    // NoSpaces is asked first because Matrix() would make a matrix just to find it empty.
    if (!NoSpaces()) Matrix()->FreeEmptySpaces();
}

bool TSpaceTree::NoSpaces()
{
    if (!HasMatrix()) return true;
    return Matrix()->NoSpaces();
}

TSpaceTree* TSpaceTree::FindSpaceByCoord(double x, double y)
{
    try {
        // A space without a matrix gets an empty one here, so even a search can add a child.
        TSpaces* col = Matrix()->FindColumnByCoord(x, y);
        return col ? col->FindSpaceByCoord(x, y) : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

TSpaceTree* TSpaceTree::FindLevelSpace(double x, double y, int aLevel)
{
    TSpaceTree* s = PointIsInside(x, y) ? this : nullptr;
    for (int i = 0; i < aLevel && s; ++i) s = s->FindSpaceByCoord(x, y);
    return s;
}

int TSpaceTree::ColumnCount() { return Matrix()->Count(); }

TSpaces* TSpaceTree::GetColumn(int aIndex) { return Matrix()->GetColumn(aIndex); }

TSpaceTree* TSpaceTree::GetSpace(int aCol, int aRow)
{
    TSpaces* col = GetColumn(aCol);
    return col ? col->GetSpace(aRow) : nullptr;
}

void TSpaceTree::UpdateRect()
{
    ResetRect(this);
    // A space without sub-spaces is left with the empty rectangle, so call this only where the
    // extent comes from the sub-spaces.
    if (NoSpaces()) return;
    TSpaceMatrix* m = Matrix();
    m->UpdateRect();
    Widen(this, m);
}

void TSpaceTree::Load(TValueReader& reader, TEntity* index)
{
    TRectEntity::Load(reader, index);
    // The matrix's number; a number the reader's index does not hold yet is
    // resolved later as the first matrix among the children.
    const qint32 n = reader.ReadInteger();
    // Zero makes Matrix() look among the children when the number read is -1 or beyond the index.
    m_matrix = 0;
    if (n >= 0 && index && n < index->Count())
        m_matrix = ElementHandle(dynamic_cast<TSpaceMatrix*>(index->Get(n)));
}

void TSpaceTree::Save(TValueWriter& writer)
{
    TRectEntity::Save(writer);
    SaveElement(HasMatrix() ? Matrix() : nullptr, writer);
}

// ---------------------------------------------------------------- search

TSpaceTree* FindSpaceOfClassByXY(TEntity* tree, TElementClass aClass, double x, double y)
{
    if (!tree) return nullptr;
    try {
        for (int i = tree->Count() - 1; i >= 0; --i) {
            // A TSpaceMatrix is no TSpaceTree, so the search passes it by and sees only spaces
            // listed directly as children, such as the 1:25000 quarters of a sheet.
            auto* s = dynamic_cast<TSpaceTree*>(tree->Get(i));
            if (!s || !s->PointIsInside(x, y)) continue;
            // Children go first, which makes the deepest match win; the space itself is taken only
            // when they give nothing and its class fits.
            if (s->Count() > 0)
                if (TSpaceTree* found = FindSpaceOfClassByXY(s, aClass, x, y)) return found;
            if (s->InheritsFrom(aClass)) return s;
        }
    } catch (const std::exception&) {
    }
    return nullptr;
}

void RegisterSpaceClasses()
{
    RegisterKavraClass<TSpaces>();
    RegisterKavraClass<TSpaceMatrix>();
    RegisterKavraClass<TSpaceTree>();
}
