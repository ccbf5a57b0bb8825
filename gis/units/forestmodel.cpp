/*
 * Keeps a tree of forest units in six nested levels, with one current unit per level held as a
 * cursor of reference numbers. The number and name lookups search under the current unit of the
 * level above and move the cursor to what they find, so a caller works from the top level down.
 * Their creating counterparts run the same lookup first and make a unit when it gives none.
 * FindPlace resolves a whole designation at once and remembers complete chains until
 * TForestItemIndex reports a change. The list overrides keep m_units, the index of top-level
 * units, in step with the model's own list.
 */
#include "gis/units/forestmodel.h"

#include "core/model/registry.h"
#include "core/text/casefold.h"
#include "core/tools/sorting.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// The order is that of the tree, top down. The values index m_cursor and the six-element arrays of
// TPlace, and SetCursor clears the levels after a given one, so a new or moved level touches all
// of these.
enum Level { lLHC, lLS, lOddeleni, lDilec, lPorost, lSkupina };

// Null gives false, so callers can pass a current unit without checking it first. Both sides are
// upper-cased, so "a" matches "A".
bool SameName(const TElement* e, const QString& name)
{
    return e && QString::localeAwareCompare(e->GetName().toUpper(), name.toUpper()) == 0;
}

}  // namespace

KAVRA_IMPLEMENT(Tgis_ForestModel, "E_LHC")

void Tgis_ForestModel::DescribeClass(TClassBuilder<Tgis_ForestModel>& b)
{
    using E = Tgis_ForestModel;
    // These setters go through SetCursor, which clears the levels below. A host restoring several
    // of them has to write from ActualLHC downwards: writing ActualLHC after ActualPorost leaves
    // no current Porost.
    b.prop(
         "ActualLHC", [](E* e) { return e->ActualLHC(); }, [](E* e, Tgis_LHC* v) { e->SetActualLHC(v); })
        .never();
    b.prop(
         "ActualLS", [](E* e) { return e->ActualLS(); }, [](E* e, Tgis_LS* v) { e->SetActualLS(v); })
        .never();
    b.prop(
         "ActualOddeleni", [](E* e) { return e->ActualOddeleni(); },
         [](E* e, Tgis_Oddeleni* v) { e->SetActualOddeleni(v); })
        .never();
    b.prop(
         "ActualDilec", [](E* e) { return e->ActualDilec(); },
         [](E* e, Tgis_Dilec* v) { e->SetActualDilec(v); })
        .never();
    b.prop(
         "ActualPorost", [](E* e) { return e->ActualPorost(); },
         [](E* e, Tgis_Porost* v) { e->SetActualPorost(v); })
        .never();
    b.prop(
         "ActualSkupina", [](E* e) { return e->ActualSkupina(); },
         [](E* e, Tgis_PorostniSkupina* v) { e->SetActualSkupina(v); })
        .never();
    // Writing moves the cursor rather than renumbering a unit. With AutoCreate off and no unit 7,
    // writing 7 clears the cursor and the property then reads -1; with AutoCreate on, unit 7 is
    // made and becomes current.
    b.prop(
         "LHC_Cislo", [](E* e) { return e->ActualLHC() ? e->ActualLHC()->Cislo : -1; },
         [](E* e, qint32 v) { e->AutoCreate ? e->CreateLHCCislo(v) : e->GetLHCCislo(v); })
        .never();
    // Reads 0 when there is no current unit, where the Cislo properties read -1.
    b.readOnly("LHC_ROK", [](E* e) { return e->ActualLHC() ? e->ActualLHC()->ROK : 0; }).never();
    b.prop(
         "LS_Cislo", [](E* e) { return e->ActualLS() ? e->ActualLS()->Cislo : -1; },
         [](E* e, qint32 v) { e->AutoCreate ? e->CreateLSCislo(v) : e->GetLSCislo(v); })
        .never();
    // With no current LS, a write searches the districts of the current LHC and also sets the LS
    // it finds. AutoCreate cannot make a new unit in that state, because no district has been
    // chosen to hold it.
    b.prop(
         "Oddeleni_Cislo", [](E* e) { return e->ActualOddeleni() ? e->ActualOddeleni()->Cislo : -1; },
         [](E* e, qint32 v) { e->AutoCreate ? e->CreateOddeleniCislo(v) : e->GetOddeleniCislo(v); })
        .never();
    // An empty string stands for "no current unit" here, so a current unit whose name is empty
    // reads the same.
    b.prop(
         "Dilec_Name", [](E* e) { return e->ActualDilec() ? e->ActualDilec()->GetName() : QString(); },
         [](E* e, const QString& v) { e->AutoCreate ? e->CreateDilecName(v) : e->GetDilecName(v); })
        .never();
    b.prop(
         "Porost_Name", [](E* e) { return e->ActualPorost() ? e->ActualPorost()->GetName() : QString(); },
         [](E* e, const QString& v) { e->AutoCreate ? e->CreatePorostName(v) : e->GetPorostName(v); })
        .never();
    b.prop(
         "Skupina_Name", [](E* e) { return e->ActualSkupina() ? e->ActualSkupina()->GetName() : QString(); },
         [](E* e, const QString& v) { e->AutoCreate ? e->CreateSkupinaName(v) : e->GetSkupinaName(v); })
        .never();
    // The written value is ignored: false starts the update just as true does. Sort below works
    // the same way.
    b.writeOnly("UpdateAll", [](E* e, bool) { e->UpdateAll(); }).never();
    b.writeOnly("Sort", [](E* e, bool) { e->Sort(); }).never();
    b.prop(
         "AutoCreate", [](E* e) { return e->AutoCreate; }, [](E* e, bool v) { e->AutoCreate = v; })
        .never();
}

// The reference number is resolved afresh at each read, and the cast gives nullptr if the element
// is not of the type asked for. Callers therefore have to expect nullptr even at a level that was
// set earlier.
template <class T> T* Tgis_ForestModel::Cursor(int level) const
{
    return dynamic_cast<T*>(ElementFromHandle(m_cursor[level]));
}

// Lower levels are cleared even when the same unit is set again. Setting lLS, index 1, zeroes
// indexes 2 to 5, so the cursor cannot keep a stand from a branch that was left.
void Tgis_ForestModel::SetCursor(int level, TElement* e)
{
    m_cursor[level] = ElementHandle(e);
    for (int l = level + 1; l <= lSkupina; ++l) m_cursor[l] = 0;
}

Tgis_LHC* Tgis_ForestModel::ActualLHC() const { return Cursor<Tgis_LHC>(lLHC); }
Tgis_LS* Tgis_ForestModel::ActualLS() const { return Cursor<Tgis_LS>(lLS); }
Tgis_Oddeleni* Tgis_ForestModel::ActualOddeleni() const { return Cursor<Tgis_Oddeleni>(lOddeleni); }
Tgis_Dilec* Tgis_ForestModel::ActualDilec() const { return Cursor<Tgis_Dilec>(lDilec); }
Tgis_Porost* Tgis_ForestModel::ActualPorost() const { return Cursor<Tgis_Porost>(lPorost); }
Tgis_PorostniSkupina* Tgis_ForestModel::ActualSkupina() const
{
    return Cursor<Tgis_PorostniSkupina>(lSkupina);
}
void Tgis_ForestModel::SetActualLHC(Tgis_LHC* v) { SetCursor(lLHC, v); }
void Tgis_ForestModel::SetActualLS(Tgis_LS* v) { SetCursor(lLS, v); }
void Tgis_ForestModel::SetActualOddeleni(Tgis_Oddeleni* v) { SetCursor(lOddeleni, v); }
void Tgis_ForestModel::SetActualDilec(Tgis_Dilec* v) { SetCursor(lDilec, v); }
void Tgis_ForestModel::SetActualPorost(Tgis_Porost* v) { SetCursor(lPorost, v); }
void Tgis_ForestModel::SetActualSkupina(Tgis_PorostniSkupina* v) { SetCursor(lSkupina, v); }

// The index is set up with the class that GetLHCCislo casts its hits to.
Tgis_ForestModel::Tgis_ForestModel() : m_units(&Tgis_LHC::StaticClass()) { }

// The current unit is tried before the index, so among units sharing a number the current one
// stays, along with the levels below it. Otherwise the cursor moves to the index's answer, and a
// miss clears all six levels.
Tgis_LHC* Tgis_ForestModel::GetLHCCislo(qint32 number)
{
    if (Tgis_LHC* a = ActualLHC(); a && a->Cislo == number) return a;
    auto* found = dynamic_cast<Tgis_LHC*>(m_units.Number(*this, number));
    SetActualLHC(found);
    return found;
}

// ---------------------------------------------------------------- places by their designation

namespace {

// Ends each name in a kept designation (no code point has this value).
constexpr char32_t kNameEnd = 0xFFFFFFFFu;

// A designation as a host writes it.
struct TPlaceKey {
    qint32 lhc;
    qint32 odd;
    // These are views onto the strings passed to FindPlace, so a key must not outlive that call.
    // What is kept for later is the folded copy in TPlace.
    QStringView names[3];  // sub-compartment, stand, stand group
};

// Letter case ignored (dx::text::FoldedHash).
quint64 HashOf(const TPlaceKey& key)
{
    quint64 h = dx::text::kFoldedHashStart;
    const auto mix = [&h](quint64 v) { h = (h ^ v) * 0x100000001b3ULL; };
    // The cast to quint32 makes a negative number enter as 32 bits: -1 is mixed as 0xFFFFFFFF,
    // without sign extension to 64 bits.
    mix(quint32(key.lhc));
    mix(quint32(key.odd));
    for (QStringView name : key.names) {
        h = dx::text::FoldedHash(name, h);
        // Closing each name keeps its boundaries in the hash. Without it "ab", "c" and "a", "bc"
        // would feed in the same characters and collide.
        mix(kNameEnd);
    }
    // The low bits of a product depend only on the low bits of its factors, so the high bits are
    // brought down into them. Collisions remain possible, and Holds settles those.
    return h ^ (h >> 29);
}

}  // namespace

// A stand group as FindPlace found it: its designation with the names
// folded, and the chain from the unit down: each unit, the list that held
// it (the model, then each unit's item collection) and that list's number
// of items then.
class Tgis_ForestModel::TPlaces {
public:
    // The pointers do not own anything. They may be followed only while the change reading they
    // were stored under is still current, which FindPlace checks before it looks a place up.
    struct TPlace {
        qint32 lhc = 0;
        qint32 odd = 0;
        // Three names that fold to one code point each give six entries: character, end mark,
        // character, end mark, character, end mark.
        std::u32string names;  // each name folded, closed by kNameEnd
        TEntity* unit[6] = {};
        quint32 handle[6] = {};  // the units' reference numbers
        TEntity* list[6] = {};
        int count[6] = {};

        // Folds the key as it goes and compares it with the stored names, without building a
        // second string. Once a mismatch clears same, the remaining code points only advance i and
        // names is not read again.
        bool Holds(const TPlaceKey& key) const
        {
            if (key.lhc != lhc || key.odd != odd) return false;
            size_t i = 0;
            bool same = true;
            for (QStringView name : key.names) {
                dx::text::ForEachFolded(name, [&](char32_t c) {
                    same = same && i < names.size() && names[i] == c;
                    ++i;
                });
                // The end mark must sit exactly where the key's name ends. A key name "a" against
                // a stored "ab" meets "b" here and fails, so a prefix does not pass for the whole
                // name.
                same = same && i < names.size() && names[i] == kNameEnd;
                ++i;
                if (!same) return false;
            }
            return i == names.size();
        }

        // Whether the chain stands as it was found, read while no list of
        // a forest model has reported a change since. Then every list of
        // the chain is alive (an item collection reports its own end), and
        // one that holds as many items as it did holds the same ones: what
        // changes a list past its reports (Clear, HardFreeAll) changes that
        // number, and nothing adds past them. What is left to see is an
        // item collection taken from its unit.
        bool Stands() const
        {
            // The list at index 0 is the model itself, so the owner test starts at 1, where list i
            // must still belong to unit i - 1.
            for (int i = 0; i < 6; ++i)
                if (list[i]->Count() != count[i] || (i > 0 && !list[i]->IsMyOwner(unit[i - 1]))) return false;
            return true;
        }
    };

    // Reading of TForestItemIndex::Changes() the places hold for.
    quint64 changes = ~quint64(0);
    // Keyed by HashOf, with one place per hash. Two designations with the same hash replace one
    // another, which costs a new walk but gives no wrong answer, since Holds compares the full
    // designation.
    QHash<quint64, TPlace> byKey;
};

// Defined here because TPlaces is complete only in this file, and destroying the pointer in
// m_places needs the complete type.
Tgis_ForestModel::~Tgis_ForestModel() = default;

// Returns the deepest unit reached, so a result above the stand group means the rest of the
// designation was not found. Only complete chains are kept; a partial result is walked again on
// each call. Either way the cursor ends on the result.
Tgis_ForestUnit* Tgis_ForestModel::FindPlace(
    qint32 aLHC, qint32 aOddeleni, const QString& aDilec, const QString& aPorost, const QString& aSkupina)
{
    if (!m_places) m_places = std::make_unique<TPlaces>();
    TPlaces& places = *m_places;
    // Any new reading drops all kept places at once. This has to come before the lookup, because
    // Stands follows stored pointers that a change may have left dangling.
    if (places.changes != TForestItemIndex::Changes()) {
        places.byKey.clear();
        places.changes = TForestItemIndex::Changes();
    }
    const TPlaceKey key {aLHC, aOddeleni, {aDilec, aPorost, aSkupina}};
    const quint64 hash = HashOf(key);
    if (auto it = places.byKey.constFind(hash); it != places.byKey.cend() && it->Holds(key) && it->Stands()) {
        const TPlaces::TPlace& p = *it;
        // Numbers are fields a program may write past the lists' reports;
        // a current unit of that number is kept, as GetLHCCislo keeps it.
        bool good = static_cast<Tgis_LHC*>(p.unit[lLHC])->Cislo == aLHC
            && static_cast<Tgis_Oddeleni*>(p.unit[lOddeleni])->Cislo == aOddeleni;
        // Suppose two units are numbered 5, the cursor is on the second and the kept place lies
        // under the first. A walk by levels would stay on the second, so the kept place is passed
        // over.
        if (good && m_cursor[lLHC] != 0 && m_cursor[lLHC] != p.handle[lLHC])
            if (Tgis_LHC* current = ActualLHC(); current && current->Cislo == aLHC) good = false;
        if (good) {
            // The six numbers are copied together, giving the cursor the state the walk would have
            // left. Going through SetCursor would need strict top-down order, as it clears the
            // lower levels.
            std::copy(std::begin(p.handle), std::end(p.handle), std::begin(m_cursor));
            return static_cast<Tgis_PorostniSkupina*>(p.unit[lSkupina]);
        }
    }

    // Read before the walk moves the cursor; the test further down uses it to tell whether the top
    // unit was merely kept.
    Tgis_LHC* current = ActualLHC();
    Tgis_ForestUnit* found = FindPlaceByLevels(aLHC, aOddeleni, aDilec, aPorost, aSkupina);
    Tgis_PorostniSkupina* group = ActualSkupina();
    // If the reading moved during the walk, the chain cannot be stored under places.changes, so
    // the result is returned without being kept.
    if (!group || found != group || places.changes != TForestItemIndex::Changes()) return found;
    // A unit kept from the cursor that the index would not give is no
    // place of the designation alone.
    Tgis_LHC* lhc = ActualLHC();
    if (lhc == current && m_units.Number(*this, aLHC) != lhc) return found;
    TPlaces::TPlace p;
    p.lhc = aLHC;
    p.odd = aOddeleni;
    for (QStringView name : key.names) {
        dx::text::ForEachFolded(name, [&p](char32_t c) { p.names.push_back(c); });
        p.names.push_back(kNameEnd);
    }
    // Same order as Level, since FindPlace reads p.unit and p.handle back by those values.
    TEntity* chain[6] = {lhc, ActualLS(), ActualOddeleni(), ActualDilec(), ActualPorost(), group};
    for (int i = 0; i < 6; ++i) {
        TEntity* list = this;
        if (i > 0) {
            auto* parent = dynamic_cast<Tgis_ItemsForestUnit*>(chain[i - 1]);
            list = parent ? parent->Items() : nullptr;
        }
        // A gap in the chain, or a unit not owned by the list it should be in, only stops the
        // place from being kept. The unit found is still returned.
        if (!chain[i] || !list || !chain[i]->IsMyOwner(list)) return found;
        p.unit[i] = chain[i];
        p.handle[i] = ElementHandle(chain[i]);
        p.list[i] = list;
        p.count[i] = list->Count();
    }
    places.byKey.insert(hash, std::move(p));
    return found;
}

// After a miss, the levels below find no current parent and return nullptr without searching. If
// the sub-compartment is missing, the result is thus the Oddeleni; if that is missing too, it is
// the LHC, or nullptr. The LS is not among the results.
Tgis_ForestUnit* Tgis_ForestModel::FindPlaceByLevels(
    qint32 aLHC, qint32 aOddeleni, const QString& aDilec, const QString& aPorost, const QString& aSkupina)
{
    GetLHCCislo(aLHC);
    // The designation carries no LS. Clearing it makes GetOddeleniCislo search all districts of
    // the LHC, and also drops lower units left from an earlier call, which could otherwise be
    // taken for this result.
    SetActualLS(nullptr);
    GetOddeleniCislo(aOddeleni);
    GetDilecName(aDilec);
    GetPorostName(aPorost);
    GetSkupinaName(aSkupina);
    if (Tgis_ForestUnit* u = ActualSkupina()) return u;
    if (Tgis_ForestUnit* u = ActualPorost()) return u;
    if (Tgis_ForestUnit* u = ActualDilec()) return u;
    if (Tgis_ForestUnit* u = ActualOddeleni()) return u;
    return ActualLHC();
}

// The index is told of the element only when the list grew by exactly one; if the base class left
// the count as it was, the index stays untouched.
void Tgis_ForestModel::AddElement(TElement* element)
{
    const int before = Count();
    TRectEntity::AddElement(element);
    if (Count() == before + 1) m_units.Appended(element);
}

// An insertion resets the index as a whole, as Put does for a replacement; only appending and
// removing are passed on one element at a time.
void Tgis_ForestModel::InsertElement(int index, TElement* element)
{
    TRectEntity::InsertElement(index, element);
    m_units.Reset();
}

void Tgis_ForestModel::Put(int index, TElement* element)
{
    TRectEntity::Put(index, element);
    m_units.Reset();
}

void Tgis_ForestModel::RemoveElement(TElement* element)
{
    const int before = Count();
    TRectEntity::RemoveElement(element);
    if (Count() < before) m_units.Removed(element);
}

void Tgis_ForestModel::RemoveElementIndex(int index)
{
    // Fetched before the removal, because afterwards the same index names another element or none.
    // An index out of range gives nullptr.
    const TElement* element = index >= 0 && index < Count() ? Get(index) : nullptr;
    const int before = Count();
    TRectEntity::RemoveElementIndex(index);
    if (Count() < before) m_units.Removed(element);
}

// The element may already be destroyed when Removed receives it, so the pointer can serve there as
// an identity but not be read through.
void Tgis_ForestModel::FreeElement(TElement* element)
{
    const int before = Count();
    TRectEntity::FreeElement(element);
    if (Count() < before) m_units.Removed(element);
}

void Tgis_ForestModel::FreeElementIndex(int index)
{
    const TElement* element = index >= 0 && index < Count() ? Get(index) : nullptr;
    const int before = Count();
    TRectEntity::FreeElementIndex(index);
    if (Count() < before) m_units.Removed(element);
}

void Tgis_ForestModel::FreeAll()
{
    TRectEntity::FreeAll();
    m_units.Reset();
}

// Without a current LHC this returns nullptr and leaves the cursor alone. With one, a miss clears
// the LS and all levels below it.
Tgis_LS* Tgis_ForestModel::GetLSCislo(qint32 number)
{
    if (Tgis_LS* a = ActualLS(); a && a->Cislo == number) return a;
    Tgis_LHC* lhc = ActualLHC();
    if (!lhc) return nullptr;
    auto* found = dynamic_cast<Tgis_LS*>(lhc->GetItemCislo(number));
    SetActualLS(found);
    return found;
}

// A current LS limits the search to itself. With districts 1 holding 10 and 11, and 2 holding 12,
// asking for 12 with no LS set makes district 2 current and returns 12; with district 1 current it
// returns nullptr.
Tgis_Oddeleni* Tgis_ForestModel::GetOddeleniCislo(qint32 number)
{
    if (Tgis_Oddeleni* a = ActualOddeleni(); a && a->Cislo == number) return a;
    if (!ActualLS()) {
        Tgis_LHC* lhc = ActualLHC();
        Tgis_ForestModelCollection* districts = lhc ? lhc->Items() : nullptr;
        // Districts are tried in list order and the first that has the number wins, so the result
        // for a number present in several depends on that order.
        for (int i = 0; districts && i < districts->Count(); ++i)
            if (auto* ls = dynamic_cast<Tgis_LS*>(districts->Get(i)); ls && ls->GetItemCislo(number)) {
                SetActualLS(ls);
                break;
            }
    }
    Tgis_LS* ls = ActualLS();
    if (!ls) return nullptr;
    auto* found = dynamic_cast<Tgis_Oddeleni*>(ls->GetItemCislo(number));
    SetActualOddeleni(found);
    return found;
}

// A current unit of that name, letter case aside, is returned at once and the levels below it stay
// set. Otherwise the search covers the current Oddeleni alone.
Tgis_Dilec* Tgis_ForestModel::GetDilecName(const QString& name)
{
    if (Tgis_Dilec* a = ActualDilec(); SameName(a, name)) return a;
    Tgis_Oddeleni* parent = ActualOddeleni();
    if (!parent) return nullptr;
    auto* found = dynamic_cast<Tgis_Dilec*>(parent->GetItemName(name));
    SetActualDilec(found);
    return found;
}

Tgis_Porost* Tgis_ForestModel::GetPorostName(const QString& name)
{
    if (Tgis_Porost* a = ActualPorost(); SameName(a, name)) return a;
    Tgis_Dilec* parent = ActualDilec();
    if (!parent) return nullptr;
    auto* found = dynamic_cast<Tgis_Porost*>(parent->GetItemName(name));
    SetActualPorost(found);
    return found;
}

Tgis_PorostniSkupina* Tgis_ForestModel::GetSkupinaName(const QString& name)
{
    if (Tgis_PorostniSkupina* a = ActualSkupina(); SameName(a, name)) return a;
    Tgis_Porost* parent = ActualPorost();
    if (!parent) return nullptr;
    auto* found = dynamic_cast<Tgis_PorostniSkupina*>(parent->GetItemName(name));
    SetActualSkupina(found);
    return found;
}

Tgis_LHC* Tgis_ForestModel::CreateLHCCislo(qint32 number)
{
    if (Tgis_LHC* found = GetLHCCislo(number)) return found;
    auto* lhc = new Tgis_LHC();
    // The number is set before AddElement, since that call passes the unit on to m_units, which
    // should meet it with its number in place.
    lhc->Cislo = number;
    AddElement(lhc);
    SetActualLHC(lhc);
    return lhc;
}

// The failed lookup has cleared this level but not the one above, so the parent is still current.
// With no parent, nothing is made and nullptr is returned.
Tgis_LS* Tgis_ForestModel::CreateLSCislo(qint32 number)
{
    if (Tgis_LS* found = GetLSCislo(number)) return found;
    Tgis_LHC* parent = ActualLHC();
    if (!parent) return nullptr;
    auto* made = dynamic_cast<Tgis_LS*>(parent->CreateItemCislo(number));
    SetActualLS(made);
    return made;
}

// A number found in any district is accepted when no LS is current, but making a new unit needs
// the LS to be set first.
Tgis_Oddeleni* Tgis_ForestModel::CreateOddeleniCislo(qint32 number)
{
    if (Tgis_Oddeleni* found = GetOddeleniCislo(number)) return found;
    Tgis_LS* parent = ActualLS();
    if (!parent) return nullptr;
    auto* made = dynamic_cast<Tgis_Oddeleni*>(parent->CreateItemCislo(number));
    SetActualOddeleni(made);
    return made;
}

Tgis_Dilec* Tgis_ForestModel::CreateDilecName(const QString& name)
{
    if (Tgis_Dilec* found = GetDilecName(name)) return found;
    Tgis_Oddeleni* parent = ActualOddeleni();
    if (!parent) return nullptr;
    auto* made = dynamic_cast<Tgis_Dilec*>(parent->CreateItemName(name));
    SetActualDilec(made);
    return made;
}

Tgis_Porost* Tgis_ForestModel::CreatePorostName(const QString& name)
{
    if (Tgis_Porost* found = GetPorostName(name)) return found;
    Tgis_Dilec* parent = ActualDilec();
    if (!parent) return nullptr;
    auto* made = dynamic_cast<Tgis_Porost*>(parent->CreateItemName(name));
    SetActualPorost(made);
    return made;
}

Tgis_PorostniSkupina* Tgis_ForestModel::CreateSkupinaName(const QString& name)
{
    if (Tgis_PorostniSkupina* found = GetSkupinaName(name)) return found;
    Tgis_Porost* parent = ActualPorost();
    if (!parent) return nullptr;
    auto* made = dynamic_cast<Tgis_PorostniSkupina*>(parent->CreateItemName(name));
    SetActualSkupina(made);
    return made;
}

// Each step works under the unit the step before made current, so the calls must stay in this
// order. Units that already exist are reused, so repeating a call returns the same Porost.
Tgis_Porost* Tgis_ForestModel::CreatePorost(
    qint32 aLHC, qint32 aLS, qint32 aOddeleni, const QString& aDilec, const QString& aPorost)
{
    CreateLHCCislo(aLHC);
    CreateLSCislo(aLS);
    CreateOddeleniCislo(aOddeleni);
    CreateDilecName(aDilec);
    return CreatePorostName(aPorost);
}

Tgis_PorostniSkupina* Tgis_ForestModel::CreateSkupina(qint32 aLHC, qint32 aLS, qint32 aOddeleni,
    const QString& aDilec, const QString& aPorost, const QString& aSkupina)
{
    CreatePorost(aLHC, aLS, aOddeleni, aDilec, aPorost);
    return CreateSkupinaName(aSkupina);
}

// A current LHC is kept; otherwise one is looked up by class and made current. GetOddCount and
// FindOdds can therefore move the cursor as a side effect.
bool Tgis_ForestModel::EnsureLHC()
{
    if (ActualLHC()) return true;
    SetActualLHC(dynamic_cast<Tgis_LHC*>(FindElementClass(&Tgis_LHC::StaticClass())));
    return ActualLHC() != nullptr;
}

// Sums the item counts of the districts under the current LHC alone: districts with 3 and 4 items
// give 7. Other LHC units in the model are not counted.
qint32 Tgis_ForestModel::GetOddCount()
{
    if (!EnsureLHC()) return 0;
    qint32 n = 0;
    if (Tgis_ForestModelCollection* districts = ActualLHC()->Items())
        for (int i = 0; i < districts->Count(); ++i)
            if (auto* ls = dynamic_cast<Tgis_LS*>(districts->Get(i)))
                if (Tgis_ForestModelCollection* c = ls->Items()) n += c->Count();
    return n;
}

// Builds a new collection at each call, and the model keeps no pointer to it. With no LHC the
// result is an empty collection, not nullptr.
TOwnerEntity* Tgis_ForestModel::FindOdds()
{
    auto* odds = new TOwnerEntity();
    odds->SetName(QStringLiteral("ODDS"));
    if (!EnsureLHC()) return odds;
    if (Tgis_ForestModelCollection* districts = ActualLHC()->Items())
        for (int i = 0; i < districts->Count(); ++i)
            if (auto* ls = dynamic_cast<Tgis_LS*>(districts->Get(i)))
                if (Tgis_ForestModelCollection* c = ls->Items())
                    for (int j = 0; j < c->Count(); ++j) odds->AddElement(c->Get(j));
    return odds;
}

void Tgis_ForestModel::UpdateAll()
{
    if (Count() == 0) return;
    // The units are updated before the model itself, so ResetAndUpdate runs on their new state. An
    // empty model skips both steps.
    for (int i = 0; i < Count(); ++i)
        if (auto* u = dynamic_cast<Tgis_ItemsForestUnit*>(Get(i))) u->UpdateAll();
    ResetAndUpdate();
}

namespace {

// A null entity is ignored, which lets Sort pass on a missing item list directly. The input is
// taken back at the end so that the reused tool does not hold on to a list between calls.
void SortBy(TSortElements& tool, TEntity* entity, const char* property)
{
    if (!entity) return;
    tool.PropertyName = QString::fromLatin1(property);
    tool.SetInput(entity);
    tool.DoIt();
    tool.SetInput(nullptr);
}

}  // namespace

// Sorts each list before going down into its units. The three upper levels order Name as a number,
// putting 9 before 10 where plain text order would not; the next two order it as text, and stand
// groups go by VEK_ST.
void Tgis_ForestModel::Sort()
{
    TSortElementsByInteger byNumber;
    TSortElementsByString byText;
    SortBy(byNumber, this, "Name");
    // Gives nullptr for a unit of another type or one reporting no items, in which case Items() is
    // not called at all.
    auto items = [](TElement* e) -> Tgis_ForestModelCollection* {
        auto* u = dynamic_cast<Tgis_ItemsForestUnit*>(e);
        return u && !u->NoItems() ? u->Items() : nullptr;
    };
    for (int i = 0; i < Count(); ++i) {
        Tgis_ForestModelCollection* districts = items(Get(i));
        if (!districts) continue;
        SortBy(byNumber, districts, "Name");
        for (int j = 0; j < districts->Count(); ++j) {
            Tgis_ForestModelCollection* compartments = items(districts->Get(j));
            if (!compartments) continue;
            SortBy(byNumber, compartments, "Name");
            for (int k = 0; k < compartments->Count(); ++k) {
                Tgis_ForestModelCollection* subs = items(compartments->Get(k));
                if (!subs) continue;
                SortBy(byText, subs, "Name");
                for (int l = 0; l < subs->Count(); ++l) {
                    Tgis_ForestModelCollection* stands = items(subs->Get(l));
                    if (!stands) continue;
                    SortBy(byText, stands, "Name");
                    for (int n = 0; n < stands->Count(); ++n)
                        SortBy(byNumber, items(stands->Get(n)), "VEK_ST");
                }
            }
        }
    }
}
