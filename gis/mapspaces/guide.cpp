/*
 * Keeps the guide's additional parts as ordinary children and finds them by class and name at each
 * request, so no separate pointer to them has to be kept valid. Vectors() and UserMapSpaces() go
 * through Arrange(), which makes the parts that are lacking and orders them; the Has queries and
 * Save only look and change nothing. Load attaches the parts by their index numbers and leaves the
 * replacement of a vectors part of another class to the next Arrange(). Freeing works from the
 * lowest sheets upwards, so that a sheet emptied on the way can go as well.
 */
#include "gis/mapspaces/guide.h"

#include "core/model/registry.h"
#include "core/model/valueio.h"
#include "gis/mapspaces/mapszm.h"

#include <QCoreApplication>
#include <QDir>

namespace {

const char* const kUnit = "Guide";
// Both names are lookup keys as well as labels. With a changed name, a part saved under the old
// one would no longer be found and an empty one would be made beside it.
const QString kVectorsName = QStringLiteral("Vektorová kresba průvodce");
const QString kUserSpacesName = QStringLiteral("Uživatelské mapové prostory");

// Walks columns and spaces backwards, because freeing an entry shifts those behind it. With only
// the middle one of three spaces selected, 2 and then 0 are freed; counting upwards would pass
// over an entry after each removal.
void FreeUnselectedIn(TSpaceTree* sheet)
{
    if (!sheet->HasMatrix()) return;
    TSpaceMatrix* matrix = sheet->Matrix();
    for (int c = matrix->Count() - 1; c >= 0; --c) {
        TSpaces* column = matrix->GetColumn(c);
        if (!column) continue;
        for (int k = column->Count() - 1; k >= 0; --k)
            if (auto* s = dynamic_cast<TMapSpace*>(column->Get(k)); s && !s->Selected())
                column->FreeElement(s);
        if (column->NoSpaces()) matrix->FreeElement(column);
    }
}

// Each sheet of each column frees its own empty or unselected spaces.
void FreeInSheets(TSpaceTree* tree)
{
    if (!tree->HasMatrix()) return;
    TSpaceMatrix* matrix = tree->Matrix();
    for (int c = matrix->Count() - 1; c >= 0; --c) {
        TSpaces* column = matrix->GetColumn(c);
        for (int k = column ? column->Count() - 1 : -1; k >= 0; --k) {
            TElement* e = column->Get(k);
            // The pages are space trees too, so their casts must come before the general one. A
            // page only drops its unselected children and is not descended into further.
            if (auto* p10 = dynamic_cast<TGuidePage_10*>(e))
                p10->FreeUnselected();
            else if (auto* p5 = dynamic_cast<TGuidePage_5*>(e))
                p5->FreeUnselected();
            else if (auto* p = dynamic_cast<TSpaceTree*>(e)) {
                // The order matters: the sheets below are emptied first, so that FreeEmptySpaces
                // then finds those that have just lost their last space.
                FreeInSheets(p);
                p->FreeEmptySpaces();
            }
        }
    }
}

}  // namespace

KAVRA_IMPLEMENT(TVectors, kUnit)
KAVRA_IMPLEMENT(TUserMapSpaces, kUnit)
KAVRA_IMPLEMENT(TGuidePage_2, kUnit)
KAVRA_IMPLEMENT(TGuidePage_5, kUnit)
KAVRA_IMPLEMENT(TGuidePage_10, kUnit)
KAVRA_IMPLEMENT(TGuidePage_25, kUnit)
KAVRA_IMPLEMENT(TGuidePage_50, kUnit)
KAVRA_IMPLEMENT(TGuide, kUnit)

void TGuidePage_5::DescribeClass(TClassBuilder<TGuidePage_5>& b)
{
    using C = TGuidePage_5;
    b.readOnly("FileName", &C::FileName).never();
    for (const char* flag : {"CIT", "RAS", "RAK", "TRAS", "TRAK"})
        b.readOnly(QString::fromLatin1(flag), [](C*) { return false; }).never();
}

void TGuidePage_5::FreeUnselected() { FreeUnselectedIn(this); }

void TGuidePage_10::FreeUnselected() { FreeUnselectedIn(this); }

void TGuide::DescribeClass(TClassBuilder<TGuide>& b)
{
    using C = TGuide;
    // The conditions use the Has queries because reading the property itself would create the
    // part.
    b.readOnly("Vectors", &C::Vectors).storedIf(&C::HasVectors);
    b.readOnly("UserMapSpaces", &C::UserMapSpaces).storedIf(&C::HasUserMapSpaces);
    b.readOnly("ZM", &C::ZM).never();
    b.readOnly("ZMSpace", &C::ZMSpace).never();
}

TGuide::TGuide() { SetName(QStringLiteral("Průvodce ")); }

// Returns the first match in child order; an empty name accepts any child of class T. The choice
// of T matters: TEntity also finds a vectors part of another class, TVectors passes over it.
template <class T> T* TGuide::FindChild(const QString& name)
{
    for (int i = 0; i < Count(); ++i)
        if (auto* c = dynamic_cast<T*>(Get(i)); c && (name.isEmpty() || c->GetName() == name)) return c;
    return nullptr;
}

// Also true for a vectors part that is not a TVectors and has not been replaced yet.
bool TGuide::HasVectors() { return FindChild<TEntity>(kVectorsName) != nullptr; }

bool TGuide::HasUserMapSpaces() { return FindChild<TUserMapSpaces>(kUserSpacesName) != nullptr; }

TZMSpace* TGuide::ZMSpace()
{
    if (auto* s = FindChild<TZMSpace>(QString())) return s;
    auto* s = new TZMSpace();
    AddElement(s);
    return s;
}

TMapsZM* TGuide::ZM()
{
    for (int i = 0; i < Count(); ++i)
        if (auto* zm = dynamic_cast<TMapsZM*>(Get(i)); zm && zm->GetName() == QLatin1String("ZM")) return zm;
    auto* zm = new TMapsZM();
    zm->SetName(QStringLiteral("ZM"));
    AddElement(zm);
    return zm;
}

void TGuide::Arrange()
{
    if (!FindChild<TUserMapSpaces>(kUserSpacesName)) {
        auto* u = new TUserMapSpaces();
        u->SetName(kUserSpacesName);
        AddElement(u);
    }
    // Must come before the lookup below: it frees a vectors part of another class, and a pointer
    // taken earlier would dangle.
    ReplaceForeignVectors();
    TEntity* vectors = FindChild<TEntity>(kVectorsName);
    if (!vectors) {
        vectors = new TVectors();
        vectors->SetName(kVectorsName);
        AddElement(vectors);
    }
    TZMSpace* space = ZMSpace();
    TMapsZM* zm = ZM();
    // Each in front of the one it must precede when found after it.
    auto before = [&](TElement* first, TElement* second) {
        const int a = IndexOf(first), b = IndexOf(second);
        if (a > b) {
            RemoveElement(first);
            InsertElement(IndexOf(second), first);
        }
    };
    // From [user, vectors, space, zm] the first call gives [user, zm, vectors, space] and the
    // second [user, space, zm, vectors]. Since zm already precedes vectors, placing space before
    // zm puts it before both.
    before(zm, vectors);
    before(space, zm);
}

void TGuide::ReplaceForeignVectors()
{
    TEntity* vectors = FindChild<TEntity>(kVectorsName);
    if (!vectors || dynamic_cast<TVectors*>(vectors)) return;
    auto* v = new TVectors();
    v->SetName(kVectorsName);
    // Relies on RemoveElement shortening the list without freeing the child, which by then belongs
    // to v.
    while (vectors->Count() > 0) {
        TElement* child = vectors->Get(0);
        v->AddElement(child);
        vectors->RemoveElement(child);
    }
    // The index is taken before the old part is freed. The next child then moves into that place,
    // and inserting there restores the old order.
    const int at = IndexOf(vectors);
    FreeElement(vectors);
    InsertElement(at, v);
}

// Looks the parts up directly, since Vectors() would create and reorder children during a save.
// Load depends on this order: base record, vectors, user map spaces.
void TGuide::Save(TValueWriter& writer)
{
    TSMO::Save(writer);
    SaveElement(HasVectors() ? FindChild<TEntity>(kVectorsName) : nullptr, writer);
    SaveElement(HasUserMapSpaces() ? FindChild<TUserMapSpaces>(kUserSpacesName) : nullptr, writer);
}

void TGuide::Load(TValueReader& reader, TEntity* index)
{
    TSMO::Load(reader, index);
    // Both parts are children of the guide as well: a number the reader's
    // index does not hold yet is found among them once the file is done.
    for (int k = 0; k < 2; ++k) {
        // The number is read before it is checked, so a part that is absent or out of range still
        // leaves the reader at the next field.
        const qint32 n = reader.ReadInteger();
        if (n < 0 || !index || n >= index->Count()) continue;
        TElement* part = index->Get(n);
        // A part already loaded as a child of the guide must not be added a second time.
        if (part && IndexOf(part) < 0) AddElement(part);
    }
    // A vectors part of another class is replaced when the guide's parts
    // are first asked for: the reader still holds what it read.
}

TVectors* TGuide::Vectors()
{
    Arrange();
    return FindChild<TVectors>(kVectorsName);
}

TUserMapSpaces* TGuide::UserMapSpaces()
{
    Arrange();
    return FindChild<TUserMapSpaces>(kUserSpacesName);
}

void TGuide::CreateByStandardScript()
{
    Create_SMO_50_ByScript(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("MAPLSMO.txt")));
}

void TGuide::AddUserMapSpace(TMapSpace* space)
{
    if (!space) return;
    TUserMapSpaces* spaces = UserMapSpaces();
    // The list's rectangle grows with its content: 0..100 and 50..150 together give 0..150.
    spaces->AddAndUpdateRect(space);
}

TMapSpace* TGuide::GetUserMapSpace(double x, double y)
{
    TUserMapSpaces* spaces = UserMapSpaces();
    // Searched from the end, so where spaces overlap the one added last wins.
    for (int i = spaces->Count() - 1; i >= 0; --i)
        if (auto* s = dynamic_cast<TUserMapSpace*>(spaces->Get(i)); s && s->PointIsInside(x, y)) return s;
    return nullptr;
}

void TGuide::FreeEmptySpacesAll(bool all)
{
    if (all) FreeInSheets(this);
    FreeEmptySpaces();
}

void RegisterGuideClasses()
{
    RegisterKavraClass<TVectors>();
    RegisterKavraClass<TUserMapSpaces>();
    RegisterKavraClass<TGuidePage_2>();
    RegisterKavraClass<TGuidePage_5>();
    RegisterKavraClass<TGuidePage_10>();
    RegisterKavraClass<TGuidePage_25>();
    RegisterKavraClass<TGuidePage_50>();
    RegisterKavraClass<TGuide>();
}
