/*
 * Supplies the map blocks and raster folders that hang below a catalogue item in the element tree.
 * Overlap queries pass from the set of items through the pairwise test to RecEnti, which may add a
 * rectangle child to the extent it is asked about, so even a query can change the tree. Folder
 * queries bring both paths to one form first and then compare whole path names.
 */
#include "forest/catalogue/extents.h"

#include "core/model/registry.h"
#include "forest/catalogue/catalogueitem.h"
#include "gis/geometry/rectentity.h"
#include "platform/paths/paths.h"

KAVRA_IMPLEMENT(TObdelniky, "SeznamCelku")
KAVRA_IMPLEMENT(TObdelnikyMN, "SeznamCelku")
KAVRA_IMPLEMENT(TAdresarRastru, "SeznamCelku")
KAVRA_IMPLEMENT(TAdresarRastruMN, "SeznamCelku")

// ---------------------------------------------------------------- extents

TObdelniky::TObdelniky() = default;
TObdelniky::~TObdelniky() = default;

void TObdelniky::DescribeClass(TClassBuilder<TObdelniky>& b)
{
    b.prop(
        "AdresarMapy1", [](TObdelniky* o) { return o->AdresarMapy1; },
        [](TObdelniky* o, QString v) { o->AdresarMapy1 = v; });
    // The extent travels in files as a child; the property only reaches it.
    b.readOnly("RecEnti", [](TObdelniky* o) { return o->RecEnti(); }).never();
    b.readOnly("OwnerpolozkaSeznamuCelku", [](TObdelniky* o) {
         return o->OwnerpolozkaSeznamuCelku();
     }).never();
}

TRectEntity* TObdelniky::RecEnti()
{
    // The number is resolved and cast on each call; one that yields no TRectEntity falls through
    // to the child search.
    if (auto* stored = dynamic_cast<TRectEntity*>(ElementFromHandle(m_recEnti))) return stored;
    // An extent read from a file has its rectangle as a child while m_recEnti, which is not
    // published, is still 0. Finding that child here prevents a second, empty rectangle from
    // hiding the loaded one.
    auto* rect = dynamic_cast<TRectEntity*>(FindElementClass(&TRectEntity::StaticClass()));
    if (!rect) {
        rect = new TRectEntity();
        AddElement(rect);
    }
    m_recEnti = ElementHandle(rect);
    return rect;
}

TpolozkaSeznamuCelku* TObdelniky::OwnerpolozkaSeznamuCelku()
{
    return dynamic_cast<TpolozkaSeznamuCelku*>(OwnerTypu(&TpolozkaSeznamuCelku::StaticClass()));
}

TObdelnikyMN::TObdelnikyMN()
{
    FClass = &TObdelniky::StaticClass();
    FPredponaName = QStringLiteral("OBDEL");
}

TObdelniky* TObdelnikyMN::At(int i)
{
    // An element of another class also gives none, so callers check the result even for an index
    // within range.
    return i >= 0 && i < Count() ? dynamic_cast<TObdelniky*>(Get(i)) : nullptr;
}

namespace {

// The folder with '/' for either separator, without a trailing one.
QString FolderPath(const QString& folder)
{
    QString path = dx::paths::normalize(folder);
    // With the separator kept, "d:/mapy/lhc12/" would not be a prefix of "d:/mapy/lhc12" and a
    // folder would fail to cover itself.
    if (path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path;
}

// Whether the folder is `covering` itself or lies below it; names compared
// ignoring case.
bool FolderCovers(const QString& covering, const QString& folder)
{
    if (!folder.startsWith(covering, Qt::CaseInsensitive)) return false;
    // The size test comes first so that the index stays inside the text. For "d:/mapy/lhc1" and
    // "d:/mapy/lhc12/blok3" the prefix matches, but the character at index 12 is '2', so the
    // folder is not covered.
    return folder.size() == covering.size() || folder[covering.size()] == QLatin1Char('/');
}

}  // namespace

bool TObdelnikyMN::AdresarJeVObdelnikach(const QString& VAdresar)
{
    const QString where = FolderPath(VAdresar);
    for (int i = 0; i < Count(); ++i) {
        TObdelniky* o = At(i);
        // An empty covering path is a prefix of any text and would match every folder beginning
        // with '/', hence the check before the comparison.
        if (o && !o->AdresarMapy1.isEmpty() && FolderCovers(FolderPath(o->AdresarMapy1), where)) return true;
    }
    return false;
}

bool ObdelnikyPrekryvajiSe(TObdelniky* A, TObdelniky* B)
{
    if (!A || !B) return false;
    const TDoubleRect a = A->RecEnti()->DoubleRect();
    const TDoubleRect b = B->RecEnti()->DoubleRect();
    if (!TRectangle::IsValid(a) || !TRectangle::IsValid(b)) return false;
    // Rectangles that touch share a point.
    return a.MinX <= b.MaxX && b.MinX <= a.MaxX && a.MinY <= b.MaxY && b.MinY <= a.MaxY;
}

TObdelnikyMN* PrekryvajiciSeObdelniky(
    const std::vector<TpolozkaSeznamuCelku*>& items, TObdelniky* VObdelnik, bool rozlisovatSouvisleZobrazeni)
{
    // Made before any test, so a VObdelnik of none or without a rectangle gives an empty set, not
    // none.
    auto* result = new TObdelnikyMN();
    for (TpolozkaSeznamuCelku* item : items) {
        if (!item) continue;
        if (rozlisovatSouvisleZobrazeni && !item->SouvisleZobrazeni_SC) continue;
        TObdelnikyMN* own = item->ObdelnikyMN();
        if (!own) continue;
        for (int i = 0; i < own->Count(); ++i) {
            TObdelniky* o = own->At(i);
            if (ObdelnikyPrekryvajiSe(VObdelnik, o)) result->AddElement(o);
        }
    }
    return result;
}

// ---------------------------------------------------------------- raster folders

TAdresarRastru::TAdresarRastru() = default;

void TAdresarRastru::DescribeClass(TClassBuilder<TAdresarRastru>& b)
{
    b.prop(
        "adresarRastru", [](TAdresarRastru* o) { return o->adresarRastru; },
        [](TAdresarRastru* o, QString v) { o->adresarRastru = v; });
    // Published through the getter, so a value read by property name carries the "$" too.
    b.prop(
        "BarvaRastru", [](TAdresarRastru* o) { return o->BarvaRastru(); },
        [](TAdresarRastru* o, QString v) { o->SetBarvaRastru(v); });
    b.prop(
        "VrstvaRastru", [](TAdresarRastru* o) { return o->VrstvaRastru; },
        [](TAdresarRastru* o, QString v) { o->VrstvaRastru = v; });
}

QString TAdresarRastru::BarvaRastru()
{
    if (!m_barvaRastru.isEmpty() && !m_barvaRastru.startsWith(QLatin1Char('$')))
        m_barvaRastru.prepend(QLatin1Char('$'));
    return m_barvaRastru;
}

TAdresarRastruMN::TAdresarRastruMN()
{
    FClass = &TAdresarRastru::StaticClass();
    FPredponaName = QStringLiteral("AdrRastr");
}

TAdresarRastru* TAdresarRastruMN::At(int i)
{
    return i >= 0 && i < Count() ? dynamic_cast<TAdresarRastru*>(Get(i)) : nullptr;
}
