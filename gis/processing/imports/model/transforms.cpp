/*
 * Fits a plane transformation to pairs of identical points and finds sheets in an old cadastral
 * grid, both exposed to scripts as element classes. Assigning a table to a transformation computes
 * its key through the plain solver; after that DoIt converts one point and EvaluateDifferences
 * writes residuals and mean errors back into the table. The grid is a tree of quadrants, columns
 * and sheets, filled by NextMap and then needing Sort and UpdateAll in that order before lookups.
 * The lookups share one remembered sheet, which they try first or clear, and which scripts read
 * back as ActualMap. Tables and remembered sheets are held by handle and resolved at each use.
 */
#include "gis/processing/imports/model/transforms.h"

#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/planegeo.h"
#include "gis/processing/imports/model/sheetinterpret.h"

#include <algorithm>
#include <cmath>

namespace {
// Resolves a handle to an element of class T. A handle that yields no element, or one of another
// class, gives null, so callers have to test the result.
template <class T> T* Held(quint32 handle) { return dynamic_cast<T*>(ElementFromHandle(handle)); }
}  // namespace

// ---- identical points

KAVRA_IMPLEMENT(TIDBod, "E_Katastr")

void TIDBod::DescribeClass(TClassBuilder<TIDBod>& b)
{
    using E = TIDBod;
// The member name doubles as the property name through stringizing, so renaming a field also
// renames what scripts and stored models use.
#define DX_REAL(Name)                                                                                        \
    b.prop(                                                                                                  \
        #Name, [](E* e) { return e->Name; }, [](E* e, double v) { e->Name = v; });
    DX_REAL(zX)
    DX_REAL(zY)
    DX_REAL(zZ)
    DX_REAL(cX)
    DX_REAL(cY)
    DX_REAL(cZ)
    DX_REAL(OdchX)
    DX_REAL(OdchY)
    DX_REAL(OdchZ)
    DX_REAL(Vaha)
#undef DX_REAL
    b.prop(
        "Cislo", [](E* e) { return e->Cislo; }, [](E* e, qint32 v) { e->Cislo = v; });
    b.prop(
        "Comment", [](E* e) { return e->Comment; }, [](E* e, const QString& v) { e->Comment = v; });
    b.prop(
        "Active", [](E* e) { return e->Active; }, [](E* e, bool v) { e->Active = v; });
}

void TIDBod::SetName(const QString& name)
{
    bool ok = false;
    // Surrounding blanks are accepted, other text is not: " 12 " gives 12, while "12a" or an empty
    // name gives 0.
    const qint32 v = name.trimmed().toInt(&ok);
    Cislo = ok ? v : 0;
}

KAVRA_IMPLEMENT(TTransformationTable, "E_Katastr")

void TTransformationTable::DescribeClass(TClassBuilder<TTransformationTable>& b)
{
    using E = TTransformationTable;
    b.prop(
        "TransformationName", [](E* e) { return e->TransformationName; },
        [](E* e, const QString& v) { e->TransformationName = v; });
    b.readOnly("ActivePointsCount", [](E* e) { return qint32(e->ActivePointsCount()); }).never();
#define DX_REAL(Name)                                                                                        \
    b.prop(                                                                                                  \
        #Name, [](E* e) { return e->Name; }, [](E* e, double v) { e->Name = v; });
    DX_REAL(mX)
    DX_REAL(mY)
    DX_REAL(mZ)
    DX_REAL(mP)
#undef DX_REAL
}

// Gives null both for an index out of range and for a child that is not a TIDBod, so loops over
// Count() must skip null rather than stop at it.
TIDBod* TTransformationTable::GetIDBod(int index) const
{
    auto* self = const_cast<TTransformationTable*>(this);
    return index >= 0 && index < self->Count() ? dynamic_cast<TIDBod*>(self->Get(index)) : nullptr;
}

int TTransformationTable::ActivePointsCount() const
{
    int n = 0;
    // Counts points whose Active flag is set. The result can be below Count(), which also covers
    // inactive points and children of other classes.
    for (int i = 0; i < const_cast<TTransformationTable*>(this)->Count(); ++i)
        if (TIDBod* p = GetIDBod(i); p && p->Active) ++n;
    return n;
}

// ---- transformations

KAVRA_IMPLEMENT(TTransformation, "E_Katastr")

void TTransformation::DescribeClass(TClassBuilder<TTransformation>& b)
{
    using E = TTransformation;
#define DX_REAL(Name)                                                                                        \
    b.prop(                                                                                                  \
         #Name, [](E* e) { return e->Name; }, [](E* e, double v) { e->Name = v; })                           \
        .never();
    DX_REAL(X)
    DX_REAL(Y)
    DX_REAL(Z)
    DX_REAL(Tr_X)
    DX_REAL(Tr_Y)
    DX_REAL(Tr_Z)
#undef DX_REAL
    b.prop(
        "TransformationName", [](E* e) { return e->TransformationName; },
        [](E* e, const QString& v) { e->TransformationName = v; });
    b.prop(
        "TransformationTableName", [](E* e) { return e->TransformationTableName; },
        [](E* e, const QString& v) { e->TransformationTableName = v; });
    // Writing this property goes through SetTransformationTable, so it replaces the child table
    // and computes the key at once. The name properties above merely store text.
    b.prop(
        "TransformationTable", [](E* e) { return e->TransformationTable(); },
        [](E* e, TTransformationTable* v) { e->SetTransformationTable(v); });
    b.prop(
         "Invert", [](E* e) { return e->Invert; }, [](E* e, bool v) { e->Invert = v; })
        .never();
    b.prop(
        "Dimense", [](E* e) { return e->Dimense; }, [](E* e, quint8 v) { e->Dimense = v; });
    // The written value is ignored: writing false evaluates the differences just as true does.
    b.writeOnly("EvalDiff", [](E* e, bool) { e->EvaluateDifferences(); }).never();
}

TTransformationTable* TTransformation::TransformationTable() const
{
    return Held<TTransformationTable>(m_table);
}

void TTransformation::SetTransformationTable(TTransformationTable* table)
{
    // Assigning the table already held frees nothing and adds nothing but runs Initialize again,
    // which is how the key is brought up to date after its points were edited.
    TTransformationTable* old = TransformationTable();
    if (old && old != table) {
        // The handle is cleared before the old table is freed, so TransformationTable() already
        // answers null while the element is being destroyed.
        m_table = 0;
        FreeElement(old);
    }
    m_table = ElementHandle(table);
    // Counts the table's children whether active or not: five points with one switched off still
    // give 5.
    PocetIdentBodu = table ? table->Count() : 0;
    if (table) {
        // A table that is already a child must not be added a second time.
        if (IndexOf(table) < 0) AddElement(table);
        // Virtual call: TTransformation2D computes the key here, so the points have to be in the
        // table before it is assigned.
        Initialize();
    }
}

void TTransformation::Initialize()
{
    // Error 1 means that there is no table. With a table Error starts at 0, and a derived class
    // may then replace it with its solver's result.
    Error = TransformationTable() ? 0 : 1;
    NelzeVypocistKlic = false;
}

// The base versions do not touch their output arguments, so a caller sees whatever it had put
// there. Derived classes supply the mathematics.
void TTransformation::TransformXY(double, double, double&, double&) const { }
void TTransformation::InvTransformXY(double, double, double&, double&) const { }
void TTransformation::TransformXYZ(double, double, double, double&, double&, double&) const { }
void TTransformation::InvTransformXYZ(double, double, double, double&, double&, double&) const { }

void TTransformation::DoIt()
{
    // Dimense 3 selects the spatial pair of methods and any other value the plane pair. The plane
    // branch does not write Tr_Z, which keeps its earlier value.
    if (Dimense == 3) {
        if (Invert)
            InvTransformXYZ(X, Y, Z, Tr_X, Tr_Y, Tr_Z);
        else
            TransformXYZ(X, Y, Z, Tr_X, Tr_Y, Tr_Z);
    } else if (Invert) {
        InvTransformXY(X, Y, Tr_X, Tr_Y);
    } else {
        TransformXY(X, Y, Tr_X, Tr_Y);
    }
}

// Residuals are target minus transformed source. Each point gets them, but only active ones enter
// the mean errors, so an inactive point can serve as a check on the key.
void TTransformation::EvaluateDifferences()
{
    TTransformationTable* table = TransformationTable();
    if (!table) return;
    double sx = 0, sy = 0, sz = 0;
    int n = 0;
    for (int i = 0; i < table->Count(); ++i) {
        TIDBod* p = table->GetIDBod(i);
        if (!p) continue;
        double X = 0, Y = 0, Z = 0;
        // The spatial method is called for plane transformations too; TTransformation2D forwards
        // it to TransformXY and returns Z as 0.
        TransformXYZ(p->zX, p->zY, p->zZ, X, Y, Z);
        p->OdchX = p->cX - X;
        p->OdchY = p->cY - Y;
        if (Dimense == 3) p->OdchZ = p->cZ - Z;
        // The residuals are already stored at this point, so leaving here keeps an inactive point
        // out of the sums alone.
        if (!p->Active) continue;
        ++n;
        sx += p->OdchX * p->OdchX;
        sy += p->OdchY * p->OdchY;
        if (Dimense == 3) sz += p->OdchZ * p->OdchZ;
    }
    // With fewer than two active points n - 1 would be zero or negative, so the mean errors are
    // set to 0 instead of being divided.
    if (n - 1 < 1) {
        table->mX = table->mY = table->mZ = table->mP = 0;
        return;
    }
    // The root of the squared sum over n - 1. Two active points with X residuals 3 and 4 give
    // sqrt(25 / 1) = 5.
    table->mX = std::sqrt(sx / (n - 1));
    table->mY = std::sqrt(sy / (n - 1));
    table->mZ = Dimense == 3 ? std::sqrt(sz / (n - 1)) : 0;
    // Combines the axis errors as a vector length: mX = 3, mY = 4 and mZ = 0 give mP = 5.
    table->mP = std::sqrt(table->mX * table->mX + table->mY * table->mY + table->mZ * table->mZ);
}

KAVRA_IMPLEMENT(TTransformation2D, "E_Katastr")
KAVRA_IMPLEMENT(TTransformation_Afinni2D, "E_Katastr")
KAVRA_IMPLEMENT(TTransformation_Kolinearni2D, "E_Katastr")

void TTransformation2D::Initialize()
{
    // Set on every initialization, so a value written to the Dimense property before the table is
    // assigned does not last.
    Dimense = 2;
    TTransformation::Initialize();
    if (Error != 0) return;
    // The solver is created at the first initialization with a table and reused later. Kind() is
    // virtual and would not reach the derived class from a base constructor, hence the delay until
    // here.
    if (!m_solver) m_solver = std::make_unique<dx::idtrans::TPlaneTransformation>(Kind());
    std::vector<dx::idtrans::TIdPoint> points;
    TTransformationTable* table = TransformationTable();
    for (int i = 0; i < table->Count(); ++i)
        if (TIDBod* p = table->GetIDBod(i)) {
            // Inactive points are copied too, with their flag, so leaving them out of the key is
            // left to the solver. Heights are not passed on.
            dx::idtrans::TIdPoint q;
            q.zX = p->zX;
            q.zY = p->zY;
            q.cX = p->cX;
            q.cY = p->cY;
            q.Cislo = p->Cislo;
            q.Vaha = p->Vaha;
            q.Active = p->Active;
            points.push_back(q);
        }
    // Replaces the 0 set by the base with the solver's own code, so after this Error tells about
    // the key and not just about the table.
    Error = m_solver->Initialize(&points);
    NelzeVypocistKlic = m_solver->NelzeVypocistKlic();
}

void TTransformation2D::TransformXY(double x, double y, double& X, double& Y) const
{
    // There is no solver until a table has been assigned; the result is then the origin rather
    // than an undefined value.
    if (m_solver)
        m_solver->TransformXY(x, y, X, Y);
    else
        X = Y = 0;
}

void TTransformation2D::InvTransformXY(double X, double Y, double& x, double& y) const
{
    if (m_solver)
        m_solver->InvTransformXY(X, Y, x, y);
    else
        x = y = 0;
}

void TTransformation2D::TransformXYZ(double x, double y, double, double& X, double& Y, double& Z) const
{
    TransformXY(x, y, X, Y);
    // The input height is dropped, not carried over: a plane key says nothing about Z.
    Z = 0;
}

void TTransformation2D::InvTransformXYZ(double X, double Y, double, double& x, double& y, double& z) const
{
    InvTransformXY(X, Y, x, y);
    z = 0;
}

// ---- the sheet grid

KAVRA_IMPLEMENT(TMap_SK, "E_Katastr")

void TMap_SK::DescribeClass(TClassBuilder<TMap_SK>& b)
{
    using E = TMap_SK;
// Name and field are separate arguments because they can differ: the property Klad_Code writes the
// field KladCode.
#define DX_INT(Name, Field)                                                                                  \
    b.prop(                                                                                                  \
        #Name, [](E* e) { return qint32(e->m_sheet.Field); }, [](E* e, qint32 v) { e->m_sheet.Field = v; });
    DX_INT(Quadrant, Quadrant)
    DX_INT(Column, Column)
    DX_INT(Row, Row)
    DX_INT(Section, Section)
    DX_INT(Klad_Code, KladCode)
#undef DX_INT
    b.prop(
         "Quadrant_Text", [](E* e) { return dx::sheets::QuadrantText(e->m_sheet.Quadrant); },
         [](E* e, const QString& v) { e->m_sheet.Quadrant = dx::sheets::QuadrantFromText(v); })
        .never();
    // Columns are shown as Roman numerals, 12 as XII. A column not above 0 has no numeral and
    // reads as a question mark.
    b.prop(
         "Column_Text",
         [](E* e) { return e->m_sheet.Column > 0 ? IntToRoman(e->m_sheet.Column) : QStringLiteral("?"); },
         [](E* e, const QString& v) { e->m_sheet.Column = RomanToInt(v); })
        .never();
// Writing a corner changes the stored sheet alone. The bounding rectangle that the grid lookups
// rely on follows at the next Update().
#define DX_CORNER(Name, Field)                                                                               \
    b.prop(                                                                                                  \
        #Name, [](E* e) { return e->m_sheet.Field; }, [](E* e, double v) { e->m_sheet.Field = v; });
    DX_CORNER(X1, c1.x)
    DX_CORNER(Y1, c1.y)
    DX_CORNER(X2, c2.x)
    DX_CORNER(Y2, c2.y)
    DX_CORNER(X3, c3.x)
    DX_CORNER(Y3, c3.y)
    DX_CORNER(X4, c4.x)
    DX_CORNER(Y4, c4.y)
#undef DX_CORNER
    b.readOnly("MinX_SK", [](E* e) { return dx::sheets::SheetExtentSK(e->m_sheet).MinX; }).never();
    b.readOnly("MinY_SK", [](E* e) { return dx::sheets::SheetExtentSK(e->m_sheet).MinY; }).never();
    b.readOnly("MaxX_SK", [](E* e) { return dx::sheets::SheetExtentSK(e->m_sheet).MaxX; }).never();
    b.readOnly("MaxY_SK", [](E* e) { return dx::sheets::SheetExtentSK(e->m_sheet).MaxY; }).never();
    b.prop(
         "FullName", [](E* e) { return dx::sheets::SheetFullName(e->m_sheet); },
         [](E* e, const QString& v) { e->SetName(v); })
        .never();
    b.writeOnly("ByGeometry", [](E* e, TGeometry* g) { e->SetByGeometry(g); }).never();
}

QString TMap_SK::GetName() const { return dx::sheets::SheetName(m_sheet); }

void TMap_SK::SetName(const QString& name) { dx::sheets::ParseSheetName(name, m_sheet); }

// The tolerance is ignored: the test is made against the sheet's own quadrangle.
bool TMap_SK::IsHitByXY(double x, double y, double)
{
    // The sheet's corners run round it (north-west, north-east, south-east,
    // south-west); the quadrangle test takes them as a grid of nodes
    // (upper-left, upper-right, lower-left, lower-right).
    const TDoubleCoord quad[4] = {{m_sheet.c1.x, m_sheet.c1.y}, {m_sheet.c2.x, m_sheet.c2.y},
        {m_sheet.c4.x, m_sheet.c4.y}, {m_sheet.c3.x, m_sheet.c3.y}};
    return XYIsInsideQuadrangle(quad, x, y);
}

void TMap_SK::Update()
{
    // Each side comes from the corner lying furthest that way: west from c4, south from c3, east
    // from c2, north from c1. Corners (20, 180), (180, 180), (180, 20) and (20, 20) give a
    // rectangle from 20 to 180 both ways.
    SetByDoubleRect(TDoubleRect {m_sheet.c4.x, m_sheet.c3.y, m_sheet.c2.x, m_sheet.c1.y});
}

TMap_SK* TMap_SK::CreateSection(int n) const
{
    // An n without a section yields no value and so null. Otherwise the result is a separate
    // element with no parent set here, which the caller has to place or free.
    const std::optional<dx::sheets::TSheetSK> s = dx::sheets::CreateSection(m_sheet, n);
    if (!s) return nullptr;
    auto* out = new TMap_SK();
    out->m_sheet = *s;
    out->Update();
    return out;
}

void TMap_SK::SectionByXY(double x, double y) { m_sheet.Section = dx::sheets::SectionByXY(m_sheet, x, y); }

bool TMap_SK::XY_SK_IsInside(double x, double y) const { return dx::sheets::XY_SK_IsInside(m_sheet, x, y); }

void TMap_SK::SetByGeometry(TGeometry* g)
{
    auto* poly = dynamic_cast<TPolyElement*>(g);
    if (!poly) return;
    // The search for maxima starts at -5000000 and for minima at 0, so the vertices are expected
    // to have negative coordinates above -5000000. Other geometry classes leave the sheet as it
    // was.
    double y1 = -5000000, x2 = -5000000, y3 = 0, x4 = 0;
    for (const TDoubleCoord& c : poly->CoordsView()) {
        // One pass finds the northernmost, easternmost, southernmost and westernmost vertices as
        // c1 to c4. Vertices (-10, -1), (-1, -3), (-4, -12), (-13, -10) become c1 to c4 in that
        // order. The comparisons are strict, so the first of equal vertices is kept.
        if (c.Y > y1) {
            y1 = c.Y;
            m_sheet.c1 = {c.X, c.Y};
        }
        if (c.X > x2) {
            x2 = c.X;
            m_sheet.c2 = {c.X, c.Y};
        }
        if (c.Y < y3) {
            y3 = c.Y;
            m_sheet.c3 = {c.X, c.Y};
        }
        if (c.X < x4) {
            x4 = c.X;
            m_sheet.c4 = {c.X, c.Y};
        }
    }
    Update();
}

KAVRA_IMPLEMENT(TMaps_SK, "E_Katastr")

void TMaps_SK::DescribeClass(TClassBuilder<TMaps_SK>& b)
{
    using E = TMaps_SK;
    b.prop(
        "Klad_Code", [](E* e) { return e->Klad_Code; }, [](E* e, qint32 v) { e->Klad_Code = v; });
    b.prop(
         "ActualMap", [](E* e) { return e->ActualMap(); }, [](E* e, TMap_SK* v) { e->SetActualMap(v); })
        .never();
    b.prop(
         "Sections", [](E* e) { return e->Sections; }, [](E* e, bool v) { e->Sections = v; })
        .never();
    b.prop(
         "FindX", [](E* e) { return e->FindX; }, [](E* e, double v) { e->FindX = v; })
        .never();
    b.prop(
         "FindY", [](E* e) { return e->FindY; }, [](E* e, double v) { e->FindY = v; })
        .never();
    b.writeOnly("NextMap", [](E* e, TMap_SK* v) { e->NextMap(v); }).never();
    // The action properties from here on do nothing when false is written.
    b.writeOnly("Sort", [](E* e, bool v) {
         if (v) e->Sort();
     }).never();
    b.writeOnly("UpdateAll", [](E* e, bool v) {
         if (v) e->UpdateAll();
     }).never();
    b.writeOnly("ResetSections", [](E* e, bool v) {
         if (v) e->ResetSections();
     }).never();
    // The sheet found is not returned to the script; it is read from ActualMap, which is empty
    // after a failed search.
    b.writeOnly("FindMapName", [](E* e, const QString& v) { e->GetMapByName(v); }).never();
    // FindX and FindY must be written before this property, since they are the point searched for.
    b.writeOnly("FindMapXY", [](E* e, bool v) {
         if (v) e->GetMapByXY(e->FindX, e->FindY);
     }).never();
    b.writeOnly("FindMapXY_SK", [](E* e, bool v) {
         if (v) e->GetMapByXY_SK(e->FindX, e->FindY);
     }).never();
}

TMap_SK* TMaps_SK::ActualMap() const { return Held<TMap_SK>(m_actual); }
void TMaps_SK::SetActualMap(TMap_SK* sheet) { m_actual = ElementHandle(sheet); }

namespace {
// Finds the named child or creates it with the given index. That index is what Sort orders by and
// what GetMapByQXRS computes positions from.
TRectEntity* ChildIndexed(TEntity* parent, const QString& name, int index)
{
    auto* e = dynamic_cast<TRectEntity*>(parent->FindElementName(name));
    if (!e) {
        e = new TRectEntity();
        e->SetName(name);
        e->SetIndex(index);
        parent->AddElement(e);
    }
    return e;
}
}  // namespace

void TMaps_SK::NextMap(TMap_SK* sheet)
{
    if (!sheet) return;
    // The sheet's quadrant and column decide its branch, so its name must be set before it is
    // added. It goes to the end of its column, whatever its row.
    TRectEntity* q
        = ChildIndexed(this, dx::sheets::QuadrantText(sheet->Sheet().Quadrant), sheet->Sheet().Quadrant);
    TRectEntity* c = ChildIndexed(q, IntToRoman(sheet->Sheet().Column), sheet->Sheet().Column);
    c->AddElement(sheet);
    sheet->Sheet().KladCode = Klad_Code;
}

void TMaps_SK::Sort()
{
    // Copies the children, sorts the copy and puts them back by position. Equal keys keep their
    // order, and children of an unexpected class sort with key 0.
    auto sortBy = [](TEntity* e, auto key) {
        std::vector<TElement*> v;
        for (int i = 0; i < e->Count(); ++i) v.push_back(e->Get(i));
        std::stable_sort(v.begin(), v.end(), [&](TElement* a, TElement* b) { return key(a) < key(b); });
        for (int i = 0; i < int(v.size()); ++i) e->Put(i, v[size_t(i)]);
    };
    auto index = [](TElement* e) {
        auto* r = dynamic_cast<TRectEntity*>(e);
        return r ? r->Index() : 0;
    };
    sortBy(this, index);
    for (int i = 0; i < Count(); ++i)
        if (auto* q = dynamic_cast<TEntity*>(Get(i))) {
            sortBy(q, index);
            for (int j = 0; j < q->Count(); ++j)
                if (auto* c = dynamic_cast<TEntity*>(q->Get(j)))
                    sortBy(c, [](TElement* e) {
                        auto* s = dynamic_cast<TMap_SK*>(e);
                        return s ? s->Sheet().Row : 0;
                    });
        }
}

// Works from the sheets upwards, because each rectangle has to be current before the level above
// is refreshed. GetMapByXY skips whole branches by these rectangles.
void TMaps_SK::UpdateAll()
{
    for (int i = 0; i < Count(); ++i)
        if (auto* q = dynamic_cast<TRectEntity*>(Get(i))) {
            for (int j = 0; j < q->Count(); ++j)
                if (auto* c = dynamic_cast<TRectEntity*>(q->Get(j))) {
                    for (int k = 0; k < c->Count(); ++k)
                        if (auto* s = dynamic_cast<TMap_SK*>(c->Get(k))) s->Update();
                    c->ResetAndUpdate();
                }
            q->ResetAndUpdate();
        }
    ResetAndUpdate();
}

void TMaps_SK::ResetSections()
{
    for (int i = 0; i < Count(); ++i)
        if (auto* q = dynamic_cast<TEntity*>(Get(i)))
            for (int j = 0; j < q->Count(); ++j)
                if (auto* c = dynamic_cast<TEntity*>(q->Get(j)))
                    for (int k = 0; k < c->Count(); ++k)
                        if (auto* s = dynamic_cast<TMap_SK*>(c->Get(k))) s->Sheet().Section = 0;
}

TMap_SK* TMaps_SK::GetMapByQXRS(int q, int c, int r, int s)
{
    // A repeated request for the remembered sheet needs no search; just its section is replaced.
    if (TMap_SK* a = ActualMap();
        a && a->Sheet().Quadrant == q && a->Sheet().Column == c && a->Sheet().Row == r) {
        a->Sheet().Section = s;
        return a;
    }
    // Forgotten before the search, so every failing exit below leaves no actual sheet behind.
    m_actual = 0;
    if (Count() == 0) return nullptr;
    auto* first = dynamic_cast<TRectEntity*>(Get(0));
    if (!first) return nullptr;
    // Positions are computed, not searched: the wanted number minus that of the first child. With
    // rows 10 and 11, row 11 is at position 1 and row 12 is out of range. This needs each level
    // sorted and its numbers consecutive.
    const int qi = q - first->Index();
    if (qi < 0 || qi >= Count()) return nullptr;
    auto* quadrant = dynamic_cast<TRectEntity*>(Get(qi));
    if (!quadrant || quadrant->Count() == 0) return nullptr;
    auto* firstColumn = dynamic_cast<TRectEntity*>(quadrant->Get(0));
    if (!firstColumn) return nullptr;
    const int ci = c - firstColumn->Index();
    if (ci < 0 || ci >= quadrant->Count()) return nullptr;
    auto* column = dynamic_cast<TRectEntity*>(quadrant->Get(ci));
    if (!column || column->Count() == 0) return nullptr;
    auto* firstSheet = dynamic_cast<TMap_SK*>(column->Get(0));
    if (!firstSheet) return nullptr;
    const int ri = r - firstSheet->Sheet().Row;
    if (ri < 0 || ri >= column->Count()) return nullptr;
    auto* sheet = dynamic_cast<TMap_SK*>(column->Get(ri));
    if (!sheet) return nullptr;
    sheet->Sheet().Section = s;
    m_actual = ElementHandle(sheet);
    return sheet;
}

TMap_SK* TMaps_SK::GetMapByName(const QString& name)
{
    // Cleared first, so a name that cannot be parsed also leaves no actual sheet.
    m_actual = 0;
    dx::sheets::TSheetSK s;
    if (!dx::sheets::ParseSheetName(name, s)) return nullptr;
    return GetMapByQXRS(s.Quadrant, s.Column, s.Row, s.Section);
}

TMap_SK* TMaps_SK::GetMapByXY_SK(double x, double y)
{
    // Takes coordinates of the sheet system, not of the model. A hit on the remembered sheet keeps
    // its section, while a new search sets the section to 0.
    if (TMap_SK* a = ActualMap(); a && a->XY_SK_IsInside(x, y)) return a;
    int q = 0, c = 0, r = 0;
    dx::sheets::QCRByXY_SK(x, y, Klad_Code, q, c, r);
    return GetMapByQXRS(q, c, r, 0);
}

TMap_SK* TMaps_SK::GetMapByXY(double x, double y)
{
    // The remembered sheet is tested first, which helps when successive points lie close together.
    // Where two sheets both accept a point, it therefore wins over the earlier one in the grid.
    if (TMap_SK* a = ActualMap(); a && a->IsHitByXY(x, y, 0)) {
        if (Sections) a->SectionByXY(x, y);
        return a;
    }
    m_actual = 0;
    // Rectangles narrow the search at grid, quadrant and column level; the exact quadrangle test
    // decides at the sheet. Before UpdateAll the rectangles do not reflect the sheets.
    if (!PointIsInside(x, y)) return nullptr;
    for (int i = 0; i < Count(); ++i) {
        auto* q = dynamic_cast<TRectEntity*>(Get(i));
        if (!q || !q->PointIsInside(x, y)) continue;
        for (int j = 0; j < q->Count(); ++j) {
            auto* c = dynamic_cast<TRectEntity*>(q->Get(j));
            if (!c || !c->PointIsInside(x, y)) continue;
            for (int k = 0; k < c->Count(); ++k)
                if (auto* s = dynamic_cast<TMap_SK*>(c->Get(k)); s && s->IsHitByXY(x, y, 0)) {
                    if (Sections) s->SectionByXY(x, y);
                    m_actual = ElementHandle(s);
                    return s;
                }
        }
    }
    return nullptr;
}

void RegisterTransformationClasses()
{
    // Several registration routines may call this, so the flag lets the first call alone register
    // the classes.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TIDBod>();
    RegisterKavraClass<TTransformationTable>();
    RegisterKavraClass<TTransformation>();
    RegisterKavraClass<TTransformation_Afinni2D>();
    RegisterKavraClass<TTransformation_Kolinearni2D>();
    RegisterKavraClass<TMap_SK>();
    RegisterKavraClass<TMaps_SK>();
    RegisterSheetInterpretClass();
}
