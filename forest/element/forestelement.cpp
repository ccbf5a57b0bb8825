/*
 * Implements the forest record (TObecnyLesniPrvek) and the set that lists records and tracks a
 * current one (TLesniMnozina). A record answers many questions from its own field or child first
 * and then climbs through its owners; recursive edits, sums and deletions go down through the
 * children instead. Records report renames, joins and departures to the sets that own them, so a
 * set may hold its current element as a plain pointer. The current unit, the code-list links, the
 * abilities lookup and the under-bark switch are program-wide state, set from outside through the
 * setters here.
 */
#include "forest/element/forestelement.h"

#include "core/model/notices.h"
#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "core/values/values.h"
#include "forest/element/columns.h"
#include "platform/encoding/codepage.h"
#include "platform/ui/userinteraction.h"

#include <QLocale>

#include <cmath>
#include <functional>
#include <unordered_map>
#include <vector>

namespace {

constexpr const char* kUnit = "LesniPrvek";

// Held as a handle rather than a pointer, with zero for no unit; CurrentForestUnit resolves it
// anew on each call.
quint32 g_currentUnit = 0;  // reference number of the current unit
bool g_stockUnderBark = false;
// Supplies the code-list classes, the global fallbacks and the converters. Lookups test these for
// null before use, so a link left unset leads to a null answer and not to a call through an empty
// pointer.
TForestCodeListLinks g_links;

const QChar kQuote = QLatin1Char('"');

void ShowInfo(const QString& text) { dx::ui::ui().message(text); }

QString Quoted(const QString& text) { return kQuote + text + kQuote; }

// The element as a forest record or a forest set; none when it is not one.
// Answered from the class the element is registered as, which is what a
// dynamic_cast would find (every record and set class is registered),
// without its cost on the paths every record of a walk takes.
TObecnyLesniPrvek* AsForestRecord(TElement* e)
{
    return e && e->InheritsFrom(&TObecnyLesniPrvek::StaticClass()) ? static_cast<TObecnyLesniPrvek*>(e)
                                                                   : nullptr;
}
TLesniMnozina* AsForestSet(TElement* e)
{
    return e && e->InheritsFrom(&TLesniMnozina::StaticClass()) ? static_cast<TLesniMnozina*>(e) : nullptr;
}

// Every forest-record owner of the element, in owner order.
std::vector<TObecnyLesniPrvek*> ForestOwners(const TElement* e)
{
    std::vector<TObecnyLesniPrvek*> owners;
    const int n = e->GetOwnersCount();
    for (int i = 0; i < n; ++i)
        if (auto* o = AsForestRecord(e->GetOwnerEntity(i))) owners.push_back(o);
    return owners;
}

// The children of an entity at this moment (the walks free and add).
std::vector<TElement*> ChildrenOf(TElement* e)
{
    // Plain elements and entities without a list give an empty vector. The pointers are a
    // snapshot: a child freed after it was taken still stands in it, so a walk's callback must not
    // free siblings that are yet to be visited.
    std::vector<TElement*> out;
    auto* ent = dynamic_cast<TEntity*>(e);
    if (!ent || !ent->List()) return out;
    for (TElement* c : *ent->List()) out.push_back(c);
    return out;
}

// Every element of the tree, the start included, before its children;
// only entities are entered.
void WalkTree(TElement* e, const std::function<void(TElement*)>& process)
{
    if (!e) return;
    process(e);
    // The snapshot is taken after process(e), so children that the callback adds to e are visited
    // too.
    for (TElement* c : ChildrenOf(e)) WalkTree(c, process);
}

// A number in the program's number format; other texts raise the
// conversion error.
double StrictTextToFloat(const QString& text)
{
    QString t = text.trimmed();
    const QChar sep = DecimalSeparator();
    if (sep != QLatin1Char('.')) {
        // Clearing the text makes the conversion below fail. With a comma as separator, "12,5"
        // becomes "12.5" and gives 12.5, while "12.5" is emptied and raises the error, which
        // quotes the original text. An empty text raises it as well.
        if (t.contains(QLatin1Char('.'))) t.clear();  // not this format
        t.replace(sep, QLatin1Char('.'));
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok) throw Exception(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

QString RemoveBlanksOnly(const QString& s)
{
    QString r = s;
    r.remove(QLatin1Char(' '));
    return r;
}

}  // namespace

// ---------------------------------------------------------------- program-wide state

const TEnumInfo& TEnumTraits<TTypDatLHP>::info()
{
    static const TEnumInfo i {QStringLiteral("TTypDatLHP"),
        {QStringLiteral("LHP160"), QStringLiteral("vyr97"), QStringLiteral("vyr98"),
            QStringLiteral("IsKvo98"), QStringLiteral("IsKvo99a"), QStringLiteral("OraIDC"),
            QStringLiteral("vyr99"), QStringLiteral("NeniLHP"), QStringLiteral("isKvo2000"),
            QStringLiteral("OraQVT"), QStringLiteral("DBlite")},
        0};
    return i;
}

TObecnyLesniPrvek* CurrentForestUnit()
{
    return dynamic_cast<TObecnyLesniPrvek*>(ElementFromHandle(g_currentUnit));
}
void SetCurrentForestUnit(TObecnyLesniPrvek* unit) { g_currentUnit = unit ? ElementHandle(unit) : 0; }
TTypDatLHP GlobalniTypDatLHP()
{
    TObecnyLesniPrvek* unit = CurrentForestUnit();
    return unit ? unit->TypDatLHP() : NeniLHP;
}
namespace {
TSourceAbilitiesLookup g_abilitiesLookup = nullptr;
}
const TSourceAbilities& SourceAbilitiesOfKind(TTypDatLHP kind)
{
    // The function returns a reference, so the default answer needs static lifetime. It serves
    // both an unset lookup and a kind that the lookup does not know.
    static const TSourceAbilities none;
    const TSourceAbilities* found = g_abilitiesLookup ? g_abilitiesLookup(kind) : nullptr;
    return found ? *found : none;
}
void SetSourceAbilitiesLookup(TSourceAbilitiesLookup lookup) { g_abilitiesLookup = lookup; }
TSourceAbilitiesLookup SourceAbilitiesLookup() { return g_abilitiesLookup; }
bool StockUnderBark() { return g_stockUnderBark; }
void SetStockUnderBark(bool on) { g_stockUnderBark = on; }
void SetForestCodeListLinks(const TForestCodeListLinks& links) { g_links = links; }
const TForestCodeListLinks& ForestCodeListLinks() { return g_links; }

// ---------------------------------------------------------------- TObecnyLesniPrvek

KAVRA_IMPLEMENT(TObecnyLesniPrvek, kUnit)

void TObecnyLesniPrvek::DescribeClass(TClassBuilder<TObecnyLesniPrvek>& b)
{
    // Declaration order counts here: VlastnostiMNCreate makes one mark for each property that
    // follows LastIndex in the table, so a property added to this list gets a mark too.
    b.readOnly("Ciselnik", &TObecnyLesniPrvek::CiselnikElement).never();
    b.readOnly("ciselKavraOwnEnt", &TObecnyLesniPrvek::ciselKavraOwnEnt).never();
    b.prop("Puvodni_oznaceni", &TObecnyLesniPrvek::Puvodni_oznaceni, &TObecnyLesniPrvek::SetPuvodni_oznaceni);
    b.prop("RId", &TObecnyLesniPrvek::RId, &TObecnyLesniPrvek::SetRId);
    b.prop("Vazba", &TObecnyLesniPrvek::Vazba, &TObecnyLesniPrvek::SetVazba);
    b.readOnly("BylNoveVytvoren", &TObecnyLesniPrvek::BylNoveVytvoren).never();
    b.prop("BylEditovan", &TObecnyLesniPrvek::BylEditovan, &TObecnyLesniPrvek::SetBylEditovan);
    // Reads and writes the field itself, going past the accessors that BylEditovan is bound to.
    b.prop(
         "FFBylEditovan", [](TObecnyLesniPrvek* e) { return e->FBylEditovan; },
         [](TObecnyLesniPrvek* e, bool v) { e->FBylEditovan = v; })
        .never();
    b.readOnly("BylEditovanNeboNoveVytvorenRekurz", &TObecnyLesniPrvek::BylEditovanNeboNoveVytvorenRekurz)
        .never();
    b.readOnly("MaSmazany", &TObecnyLesniPrvek::MaSmazany).never();
    b.readOnly("MaSmazanyRekurz", &TObecnyLesniPrvek::MaSmazanyRekurz).never();
    b.readOnly("LHCOwnEnt", &TObecnyLesniPrvek::LHCOwnEnt).never();
    b.readOnly("LHC_KODOwnEnt", &TObecnyLesniPrvek::LHC_KODOwnEnt).never();
    b.readOnly("Ciselnik_TB", &TObecnyLesniPrvek::CiselnikTBElement).never();
    b.readOnly("CiselnikVCL", &TObecnyLesniPrvek::CiselnikVCLElement).never();
    b.readOnly("SeznamExportStandard", &TObecnyLesniPrvek::SeznamExportStandard).never();
    b.readOnly("TypDatLHP", &TObecnyLesniPrvek::TypDatLHP).never();
    b.readOnly("VlastnostiMN", &TObecnyLesniPrvek::VlastnostiMN).never();
}

TObecnyLesniPrvek::TObecnyLesniPrvek() = default;

TObecnyLesniPrvek::~TObecnyLesniPrvek()
{
    // This must happen in this destructor and not later: SetVlastnostiMN may still have to take
    // the mark set off the child list, which belongs to the base class and is gone once the base
    // destructor has run.
    NoteForestChange();
    SetVlastnostiMN(nullptr);
    // The sets that still list the record forget it before it goes.
    TLesniMnozina::ChildGoes(this);
}

void TObecnyLesniPrvek::SetName(const QString& name)
{
    const int n = GetOwnersCount();
    if (n == 0) {
        TOwnerEntity::SetName(name);
        return;
    }
    // The old name is kept before the change, because the sets are told only after it and need
    // both names. A record without owners took the short way above, as there is no set to tell.
    const QString old = GetName();
    TOwnerEntity::SetName(name);
    NoteForestChange();
    TLesniMnozina::ChildRenamed(this, old);
}

void TObecnyLesniPrvek::AddOwner(TEntity* owner)
{
    // The link is made first, so that the set, when told, already finds itself among the record's
    // owners. RemoveOwner runs the other way round.
    TOwnerEntity::AddOwner(owner);
    NoteForestChange();
    TLesniMnozina::ChildJoinedOwner(this, owner);
}

void TObecnyLesniPrvek::RemoveOwner(TEntity* owner)
{
    // The set is told while the owner link still stands; after the base call the record would no
    // longer count it as an owner.
    TLesniMnozina::ChildLeavesOwner(this, owner);
    TOwnerEntity::RemoveOwner(owner);
    NoteForestChange();
}

void TObecnyLesniPrvek::InitZeroState()
{
    TOwnerEntity::InitZeroState();
    FTypDatLHP = TTypDatLHP(0);
    FSelekt = false;
    FBylEditovan = false;
}

// Takes ownership of the marks and frees the earlier ones; null just frees them.
void TObecnyLesniPrvek::SetVlastnostiMN(TElement* marks)
{
    // Without this test, setting the same object again would delete it and then store the dead
    // pointer.
    if (FVlastnostiMN == marks) return;
    if (FVlastnostiMN) {
        TElement* old = FVlastnostiMN;
        // Cleared before the removal and the delete, so that nothing called from them can reach
        // the dying set through the field.
        FVlastnostiMN = nullptr;
        // The mark set is owned by the field; should it also be listed as a
        // child, it leaves the list first so that it is freed only once.
        if (IndexOf(old) >= 0) RemoveElement(old);
        delete old;
    }
    FVlastnostiMN = marks;
}

void TObecnyLesniPrvek::VlastnostiMNCreate()
{
    TElementClass cls = GetKavraClass(QStringLiteral("TVlastnostiMN"));
    if (!cls) return;
    // Only a message: the work goes on, and SetVlastnostiMN below frees the earlier marks and
    // replaces them.
    if (FVlastnostiMN) ShowInfo(QStringLiteral("Pozor, Vlastnosti už jsou vytvořené"));
    auto* marks = dynamic_cast<TLesniMnozina*>(cls->create());
    if (!marks) return;
    SetVlastnostiMN(marks);
    // A child, so that model files carry it; a set refuses it with its
    // class message and then only the field holds it.
    AddElement(marks);
    // One mark for every property declared after those of the object model.
    const TClassInfo& ci = ClassType();
    // With LastIndex at position 6 in a table of 10, properties 7, 8 and 9 get marks. If the name
    // is not found the index is -1, and the loop starts with the first property.
    const int last = ci.PropIndexOf(QStringLiteral("LastIndex"));
    for (int i = last + 1; i < ci.PropCount(); ++i) marks->SetNovyPrvek(ci.props[size_t(i)].name);
}

// Clones the record and makes the clone count as new: RId and Vazba go to -1, and the special
// designation text makes BylNoveVytvoren answer true. A clone that is not a forest record is
// deleted and the answer is null.
TObecnyLesniPrvek* TObecnyLesniPrvek::KopieElementu()
{
    TElement* copy = CloneElement(this);
    auto* rec = dynamic_cast<TObecnyLesniPrvek*>(copy);
    if (!rec) {
        delete copy;
        return nullptr;
    }
    rec->FRId = -1;
    rec->FVazba = -1;
    rec->SetPuvodni_oznaceni(QString::fromLatin1(kNoveVytvorenyPrvek));
    return rec;
}

// Looks at direct children only, and the last match wins. A null class gives null, which is how an
// unset code-list link passes LookupCodeList on to the owners.
TElement* TObecnyLesniPrvek::FindLastChildOfClass(TElementClass cls)
{
    if (!cls || !List()) return nullptr;
    // A set holds only elements of its element class: when that class and
    // the one asked for are unrelated, none of its (possibly thousands of)
    // children can match. Every code-list lookup of a record walks up
    // through its sets, so this keeps the lookup independent of set sizes.
    if (const auto* set = dynamic_cast<const TLesniMnozina*>(this))
        if (set->FClass && !set->FClass->InheritsFrom(cls) && !cls->InheritsFrom(set->FClass)) return nullptr;
    TElement* found = nullptr;
    for (TElement* c : *List())
        if (c && c->InheritsFrom(cls)) found = c;
    return found;
}

// The nearest list wins: a child of the record, then the owners in order, then the fallback. The
// owners are asked through the same public method, which ends in the fallback itself, so a global
// list reached by way of the first forest owner is taken before a second owner is asked.
TElement* TObecnyLesniPrvek::LookupCodeList(
    TElementClass cls, TElement* (TObecnyLesniPrvek::*ownerAsk)(), TElement* (*fallback)())
{
    if (TElement* own = FindLastChildOfClass(cls)) return own;
    // Owners asked in order, without collecting them first: this runs for
    // every code text a record reads.
    const int n = GetOwnersCount();
    for (int i = 0; i < n; ++i)
        if (auto* o = dynamic_cast<TObecnyLesniPrvek*>(GetOwnerEntity(i)))
            if (TElement* e = (o->*ownerAsk)()) return e;
    return fallback ? fallback() : nullptr;
}

TElement* TObecnyLesniPrvek::CiselnikElement()
{
    return LookupCodeList(g_links.ciselnikClass, &TObecnyLesniPrvek::CiselnikElement, g_links.globalCiselnik);
}

TElement* TObecnyLesniPrvek::CiselnikTBElement()
{
    return LookupCodeList(
        g_links.ciselnikTBClass, &TObecnyLesniPrvek::CiselnikTBElement, g_links.globalCiselnikTB);
}

TElement* TObecnyLesniPrvek::CiselnikVCLElement()
{
    return LookupCodeList(
        g_links.ciselnikVCLClass, &TObecnyLesniPrvek::CiselnikVCLElement, g_links.globalCiselnikVCL);
}

tciselnik* TObecnyLesniPrvek::Ciselnik()
{
    TElement* e = CiselnikElement();
    return e && g_links.asCiselnik ? g_links.asCiselnik(e) : nullptr;
}

tciselnik_TB* TObecnyLesniPrvek::Ciselnik_TB()
{
    // A source with sqlite code lists gets the message and null, and no lookup is made.
    // CiselnikVCL checks the opposite condition but only shows its message and then still looks
    // the list up.
    if (SourceAbilities().sqliteCodeLists) {
        ShowInfo(
            Quoted(GetName()) + QStringLiteral(" Je-li dbLite nesmí se volat ObecnyLesniPrvek.cislenik_TB"));
        return nullptr;
    }
    TElement* e = CiselnikTBElement();
    return e && g_links.asCiselnikTB ? g_links.asCiselnikTB(e) : nullptr;
}

tciselnikVCL* TObecnyLesniPrvek::CiselnikVCL()
{
    // Asked once per call, not again for every owner on the way up.
    if (!SourceAbilities().sqliteCodeLists)
        ShowInfo(GetName() + QStringLiteral(" Není-li dbLite nesmí se volat ObecnyLesniPrvek.cislenikVCL"));
    TElement* e = CiselnikVCLElement();
    return e && g_links.asCiselnikVCL ? g_links.asCiselnikVCL(e) : nullptr;
}

// Matches a child by its element name and by being a TOwnerEntity; the last such child wins. Among
// the owners it is the first non-null answer that counts, unlike in LHCOwnEnt.
TOwnerEntity* TObecnyLesniPrvek::ciselKavraOwnEnt()
{
    TOwnerEntity* found = nullptr;
    if (List())
        for (TElement* c : *List())
            if (c && c->GetName() == QLatin1String("CiselKavra"))
                if (auto* oe = dynamic_cast<TOwnerEntity*>(c)) found = oe;
    if (found) return found;
    for (TObecnyLesniPrvek* o : ForestOwners(this))
        if (TOwnerEntity* e = o->ciselKavraOwnEnt()) return e;
    return nullptr;
}

TOwnerEntity* TObecnyLesniPrvek::LHCOwnEnt()
{
    TOwnerEntity* found = nullptr;
    if (List())
        for (TElement* c : *List())
            if (c && c->GetName() == QLatin1String("TLHC"))
                if (auto* oe = dynamic_cast<TOwnerEntity*>(c)) found = oe;
    if (found) return found;
    // Every owner is asked; the last answer decides.
    TOwnerEntity* answer = nullptr;
    // A null answer overwrites too: if the first owner finds an entity and the second finds none,
    // the result is null. SeznamExportStandard follows the same rule.
    for (TObecnyLesniPrvek* o : ForestOwners(this)) answer = o->LHCOwnEnt();
    return answer;
}

qint32 TObecnyLesniPrvek::LHC_KODOwnEnt()
{
    TOwnerEntity* lhc = LHCOwnEnt();
    // -1 stands for a record that reaches no TLHC element.
    if (!lhc) return -1;
    return lhc->GetPropertyLongIntByName(QStringLiteral("LHC_KOD"));
}

TElement* TObecnyLesniPrvek::SeznamExportStandard()
{
    if (TElement* own = FindElementName(QStringLiteral("SeznamExportStandard"))) return own;
    TElement* answer = nullptr;
    for (TObecnyLesniPrvek* o : ForestOwners(this)) answer = o->SeznamExportStandard();
    return answer;
}

bool TObecnyLesniPrvek::ExportovatDoStandardu(const QString& name)
{
    TElement* list = SeznamExportStandard();
    if (!list) return false;
    // The question is put through two properties of the list: the name is written first, and the
    // flag read next refers to it. Asking therefore changes the list's AktualniPolozka, and the
    // two lines must not be swapped or separated.
    list->SetPropertyStringByName(QStringLiteral("AktualniPolozka"), name);
    return list->GetPropertyBooleanByName(QStringLiteral("AktualniJeVSeznamuAMaAno"));
}

// The answer found at an owner is stored in the record, so later calls return at once and a later
// change at the owner is not seen. NeniLHP is never stored as a result, so a record that found
// nothing asks again next time.
TTypDatLHP TObecnyLesniPrvek::TypDatLHP()
{
    if (FTypDatLHP != NeniLHP) return FTypDatLHP;
    const auto owners = ForestOwners(this);
    // Direct owners' fields are read before any climbing. If the first owner has no kind of its
    // own and the second has one, the second decides, even if the first could have found a kind
    // further up.
    for (TObecnyLesniPrvek* o : owners) {
        if (o->FTypDatLHP != NeniLHP) {
            FTypDatLHP = o->FTypDatLHP;
            return FTypDatLHP;
        }
    }
    for (TObecnyLesniPrvek* o : owners) {
        const TTypDatLHP k = o->TypDatLHP();
        if (k != NeniLHP) {
            FTypDatLHP = k;
            return k;
        }
    }
    return NeniLHP;
}

// The first owner that is a forest record decides alone, whatever it answers; later owners are not
// asked. A record without such an owner gets the static defaults, so the reference stays valid.
const TNastaveniPHS& TObecnyLesniPrvek::StorageOptions()
{
    if (const TNastaveniPHS* own = OwnStorageOptions()) return *own;
    const int n = GetOwnersCount();
    for (int i = 0; i < n; ++i)
        if (auto* o = dynamic_cast<TObecnyLesniPrvek*>(GetOwnerEntity(i))) return o->StorageOptions();
    static const TNastaveniPHS defaults;
    return defaults;
}

// Direct owners are tested before the climb starts, so a near owner wins over a farther one. The
// record itself is not tested. An exception on the way is shown as a message and ends in null.
TElement* TObecnyLesniPrvek::OwnerTypu(TElementClass cls)
{
    try {
        const int n = GetOwnersCount();
        for (int i = 0; i < n; ++i) {
            TEntity* o = GetOwnerEntity(i);
            if (o && cls && o->InheritsFrom(cls)) return o;
        }
        for (int i = 0; i < n; ++i) {
            if (auto* o = dynamic_cast<TObecnyLesniPrvek*>(GetOwnerEntity(i)))
                if (TElement* e = o->OwnerTypu(cls)) return e;
        }
    } catch (const std::exception&) {
        ShowInfo(QStringLiteral("cau LesniPrvek.OwnerTypu je divny"));
    }
    return nullptr;
}

TLesniMnozina* TObecnyLesniPrvek::OwnerLesniMnozina()
{
    return dynamic_cast<TLesniMnozina*>(OwnerTypu(&TLesniMnozina::StaticClass()));
}

// Direct children come before deeper ones: if the first child contains a match and the second
// child is itself a match, the second child is returned. The start element is not tested, and only
// forest records are entered.
TElement* TObecnyLesniPrvek::prvniPrvekTypu(TElementClass cls)
{
    const auto children = ChildrenOf(this);
    for (TElement* c : children)
        if (c && cls && c->InheritsFrom(cls)) return c;
    for (TElement* c : children)
        if (auto* f = dynamic_cast<TObecnyLesniPrvek*>(c))
            if (TElement* e = f->prvniPrvekTypu(cls)) return e;
    return nullptr;
}

bool TObecnyLesniPrvek::BylNoveVytvoren() const { return m_noveVytvoreny; }

QString TObecnyLesniPrvek::Puvodni_oznaceni() const
{
    // One shared text for every new record instead of a copy each.
    static const QString nove = QString::fromLatin1(kNoveVytvorenyPrvek);
    return m_noveVytvoreny ? nove : FPuvodni_oznaceni.Get();
}

// A new record is kept as a flag with an empty text, and the getter supplies the shared text from
// the flag. Any other value, an empty one included, clears the flag, so BylNoveVytvoren follows
// this property.
void TObecnyLesniPrvek::SetPuvodni_oznaceni(const QString& v)
{
    m_noveVytvoreny = v == QLatin1String(kNoveVytvorenyPrvek);
    FPuvodni_oznaceni = m_noveVytvoreny ? QString() : v;
}

// One edited or new record anywhere below is enough, as far as it is reached through forest
// records.
bool TObecnyLesniPrvek::BylEditovanNeboNoveVytvorenRekurz()
{
    try {
        if (FBylEditovan || BylNoveVytvoren()) return true;
        for (TElement* c : ChildrenOf(this))
            if (auto* f = dynamic_cast<TObecnyLesniPrvek*>(c))
                if (f->BylEditovanNeboNoveVytvorenRekurz()) return true;
    } catch (const std::exception&) {
        // A failure counts as unchanged. Each recursive call catches its own, so a failing child
        // does not keep its siblings from being asked.
        return false;
    }
    return false;
}

void TObecnyLesniPrvek::NastavNebylEditovanVytvorRekurz()
{
    // Only the edited flag is cleared. A record that still counts as new goes on making
    // BylEditovanNeboNoveVytvorenRekurz answer true.
    FBylEditovan = false;
    for (TElement* c : ChildrenOf(this))
        if (auto* f = dynamic_cast<TObecnyLesniPrvek*>(c)) f->NastavNebylEditovanVytvorRekurz();
}

bool TObecnyLesniPrvek::MaSmazany() { return false; }

bool TObecnyLesniPrvek::MaSmazanyRekurz()
{
    // A new record answers for its whole subtree: neither its own MaSmazany nor any child is
    // asked.
    if (BylNoveVytvoren()) return false;
    if (MaSmazany()) return true;
    for (TElement* c : ChildrenOf(this))
        if (auto* f = dynamic_cast<TObecnyLesniPrvek*>(c))
            if (f->MaSmazanyRekurz()) return true;
    return false;
}

void TObecnyLesniPrvek::SmazEntityTridy(TElementClass cls)
{
    if (!cls) return;
    for (int i = Count() - 1; i >= 0; --i) {
        // Freeing one child may take others off the list as well. With five children, if freeing
        // index 4 leaves only two, indexes 3 and 2 are skipped and the loop goes on at 1. Running
        // backwards keeps the indexes still to come unshifted.
        if (i >= Count()) continue;
        TElement* c = Get(i);
        if (c && c->InheritsFrom(cls)) FreeElementIndex(i);
    }
}

void TObecnyLesniPrvek::SmazEntityTridyRekursivne(TElementClass cls)
{
    if (!cls) return;
    // Each entity is cleaned before the walk enters what remains of it.
    std::function<void(TElement*)> clean = [&](TElement* e) {
        // Every entity is entered here, not just forest records, so matches below other kinds of
        // entities are freed too. The start element itself is never a candidate.
        auto* ent = dynamic_cast<TEntity*>(e);
        if (!ent) return;
        for (int i = ent->Count() - 1; i >= 0; --i) {
            if (i >= ent->Count()) continue;
            TElement* c = ent->Get(i);
            if (c && c->InheritsFrom(cls)) ent->FreeElementIndex(i);
        }
        for (TElement* c : ChildrenOf(ent)) clean(c);
    };
    clean(this);
}

// Empties the children from the last to the first, each forest record being emptied before it is
// freed.
void TObecnyLesniPrvek::VsechnoSmaz()
{
    while (Count() > 0) {
        const int last = Count() - 1;
        if (auto* f = dynamic_cast<TObecnyLesniPrvek*>(Get(last))) f->VsechnoSmaz();
        // Emptying the child may already have shortened this list. The loop then just takes the
        // new last index instead of freeing a position that no longer exists.
        if (last < Count()) FreeElementIndex(last);
    }
}

// Adds up the property over the start element and everything below it. Elements without the
// property are passed over, but a text that is not a number, an empty one included, raises the
// conversion error to the caller.
qint32 TObecnyLesniPrvek::SumaPodleProperty(const QString& name)
{
    double sum = 0.0;
    WalkTree(this, [&](TElement* e) {
        if (e->HasPropertyByName(name)) sum += StrictTextToFloat(e->GetPropertyStringByName(name));
    });
    // Rounded once, after adding: 1.4 and 1.4 give 2.8 and so 3, where rounding each first would
    // give 2. A sum of 2.5 gives 2 and 3.5 gives 4.
    return qint32(std::nearbyint(sum));  // the default rounding mode: halves to even
}

QString TObecnyLesniPrvek::SumRetezecPodleProperty(const QString& name, const QString& separator)
{
    QString result;
    // A value is added once. Separators are put around both sides so that only whole items match:
    // with ";" and the result "12;3", the value "2" is looked for as ";2;" in ";12;3;", is not
    // found and is appended.
    WalkTree(this, [&](TElement* e) {
        if (!e->HasPropertyByName(name)) return;
        const QString v = e->GetPropertyStringByName(name);
        if (result.isEmpty())
            result = v;
        else if (!(separator + result + separator).contains(separator + v + separator))
            result += separator + v;
    });
    return result;
}

TIntegerListElement* TObecnyLesniPrvek::SeznamHodnotTypu(const QString& name)
{
    auto* list = new TIntegerListElement();
    WalkTree(this, [&](TElement* e) {
        if (!e->HasPropertyByName(name)) return;
        const qint32 v = e->GetPropertyLongIntByName(name);
        // Values are compared as integers, so of several elements with the same number the first
        // one met gives the item its name.
        if (list->ValueExists(v)) return;
        list->AddInteger(v);
        if (TElement* item = list->Get(list->Count() - 1)) item->SetName(e->GetPropertyStringByName(name));
    });
    // Attached only after the walk, so the walk does not run into the list it is filling.
    AddElement(list);
    return list;
}

void TObecnyLesniPrvek::VypoctiVsechnyTabulkoveZasoby()
{
    // Puts the switch back on every way out, also when a recalculation throws; otherwise the whole
    // program would stay on the value set below.
    struct Restore {
        bool saved = StockUnderBark();
        ~Restore() { SetStockUnderBark(saved); }
    } restore;
    SetStockUnderBark(false);
    std::function<void(TObecnyLesniPrvek*)> walk = [&](TObecnyLesniPrvek* e) {
        // A record is recalculated before its children are listed, so children made by the
        // recalculation are included. Only forest records are entered.
        e->ObnovTabulkovouZasobu();
        for (TElement* c : ChildrenOf(e))
            if (auto* f = dynamic_cast<TObecnyLesniPrvek*>(c)) walk(f);
    };
    walk(this);
}

void TObecnyLesniPrvek::nastavAktualniNaPrvni()
{
    // Packed children are not turned into elements for this: the flag is set and the method
    // returns before it touches the child list.
    if (auto* packed = dynamic_cast<TPackedRecords*>(PackedChildren())) {
        packed->firstCurrent = true;
        return;
    }
    if (auto* set = AsForestSet(this))
        if (set->Count() > 0) set->SetAktualniPrvek(set->Get(0));
    // Making elements current adds and frees none: the children are taken
    // in place, not copied first as the walks that change them do.
    for (int i = 0;; ++i) {
        const TSuperList* children = List();
        if (!children || i >= children->Count()) break;
        if (auto* f = AsForestRecord(children->Get(i))) f->nastavAktualniNaPrvni();
    }
}

namespace {

// Where the attributes of an exchange element go, for one record class: the
// index of the published property each attribute name resolves to (its
// "_XML" form preferred, -1: none) and whether that is the "_XML" form, by
// the attribute's position. The elements of one kind repeat their
// attributes in the same order, so that each name is compared once with
// the name met at its position before, instead of being looked up twice
// among the class's properties. The classes' property tables do not change
// once they are described.
struct TAttributeTarget {
    QString name;
    int index = -1;
    bool xml = false;
};

std::vector<TAttributeTarget>& AttributeTargets(const TClassInfo& cls)
{
    // Keyed by the address of the class description; references to the map's values survive later
    // insertions. There is no lock, so calls must not come from several threads at once.
    static std::unordered_map<const TClassInfo*, std::vector<TAttributeTarget>> byClass;
    return byClass[&cls];
}

const TAttributeTarget& AttributeTarget(const TClassInfo& cls, int position, const QString& name)
{
    std::vector<TAttributeTarget>& targets = AttributeTargets(cls);
    // Growing the vector moves its entries, so a reference returned earlier must not be kept
    // across a call with a higher position.
    if (size_t(position) >= targets.size()) targets.resize(size_t(position) + 1);
    TAttributeTarget& t = targets[size_t(position)];
    // The null test keeps a fresh slot from passing as a hit: Qt treats a null string and an empty
    // one as equal, so an empty attribute name would otherwise match a slot that was never looked
    // up.
    if (t.name == name && !t.name.isNull()) return t;
    t.name = name;
    t.index = cls.PropIndexOf(name + QStringLiteral("_XML"));
    t.xml = t.index >= 0;
    if (!t.xml) t.index = cls.PropIndexOf(name);
    return t;
}

}  // namespace

// Writes each attribute into the property of the same name, or into its "_XML" form if the class
// has one. Names without a property are skipped silently; a value that cannot be set is reported
// and the remaining attributes are still read.
void TObecnyLesniPrvek::NactiProperty(TStringListElement* aElement, Tcestin cestin)
{
    if (!aElement) return;
    const TClassInfo& cls = ClassType();
    const int n = aElement->Count();
    for (int i = 0; i < n; ++i) {
        // Declared outside the try block, so that the message can quote whatever had been read
        // when the failure came.
        QString name;
        QString text;
        QString target;
        try {
            name = aElement->GetNameAtIndex(i);
            text = aElement->GetString(i);
            // As HasPropertyByName and SetPropertyStringByName find it, which
            // no forest record answers otherwise than its class does.
            const TAttributeTarget& to = AttributeTarget(cls, i, name);
            if (to.index < 0) continue;
            target = to.xml ? name + QStringLiteral("_XML") : name;
            // Undoes UTF-8 that was read as CP1250: the text is turned back into its bytes and
            // these are decoded as UTF-8. For example "ÄŤ" gives the bytes C4 8D, which are "č".
            if (cestin == mojeUTF8) text = QString::fromUtf8(dx::encoding::toCodePage(text, "CP1250"));
            SetPublishedPropTextByIndex(this, to.index, text);
        } catch (const std::exception&) {
            QString msg = QStringLiteral("Do vlastnosti ") + Quoted(target);
            if (HasPropertyByName(QStringLiteral("CeleOznaceni")))
                msg += QStringLiteral(" prvku označení ")
                    + Quoted(GetPropertyStringByName(QStringLiteral("CeleOznaceni")));
            else
                msg += QStringLiteral(" prvku jménem ") + Quoted(GetName());
            msg += QStringLiteral(" nejde načíst hodnota ") + Quoted(text) + QLatin1Char('.');
            ShowInfo(msg);
        }
    }
}

// ---------------------------------------------------------------- TLesniMnozina

KAVRA_IMPLEMENT(TLesniMnozina, kUnit)

void TLesniMnozina::DescribeClass(TClassBuilder<TLesniMnozina>& b)
{
    b.readOnly("PoradiAktualnihoPrvku", &TLesniMnozina::PoradiAktualnihoPrvku).never();
    b.prop("JmenoAktualnihoPrvku", &TLesniMnozina::JmenoAktualnihoPrvku,
         &TLesniMnozina::SetJmenoAktualnihoPrvku)
        .never();
    b.prop("JmenoStarehoPrvku", &TLesniMnozina::JmenoStarehoPrvku, &TLesniMnozina::SetJmenoStarehoPrvku)
        .never();
    b.prop("AktualniPrvek", &TLesniMnozina::AktualniPrvek, &TLesniMnozina::SetAktualniPrvek).never();
    // Reading this property, or AktualniPrvekVzdyN, is not neutral: either can select a record or
    // add a new one to the set.
    b.readOnly("AktualniPrvekVzdy", &TLesniMnozina::AktualniPrvekVzdy).never();
    b.readOnly("AktualniPrvekVzdyN", &TLesniMnozina::AktualniPrvekVzdyN).never();
    b.readOnly("AktualniPrvekKdyzJe", &TLesniMnozina::AktualniPrvekKdyzJe).never();
    b.writeOnly("NovyPrvek", &TLesniMnozina::SetNovyPrvek).never();
    b.writeOnly("NovyPrvekVzdy", &TLesniMnozina::SetNovyPrvekVzdy).never();
    b.writeOnly("NovyNeboAktualniPrvek", &TLesniMnozina::SetNovyNeboAktualniPrvek).never();
    b.readOnly("PocetPrvku", &TLesniMnozina::PocetPrvku).never();
    b.prop("NechavatJenJedenPrvek", &TLesniMnozina::NechavatJenJedenPrvek,
        &TLesniMnozina::SetNechavatJenJedenPrvek);
    b.prop("PredponaName", &TLesniMnozina::PredponaName, &TLesniMnozina::SetPredponaName);
    b.prop("AdresaKavru", &TLesniMnozina::AdresaKavru, &TLesniMnozina::SetAdresaKavru);
    b.prop("KontrolovatSdileni", &TLesniMnozina::KontrolovatSdileni, &TLesniMnozina::SetKontrolovatSdileni);
    b.prop("PouzeCteni", &TLesniMnozina::PouzeCteni, &TLesniMnozina::SetPouzeCteni);
}

TLesniMnozina::TLesniMnozina()
{
    // Until another class is set, any forest record is accepted and new elements are plain
    // TObecnyLesniPrvek objects.
    FClass = &TObecnyLesniPrvek::StaticClass();
    historie = QStringLiteral("h");
}

TLesniMnozina::~TLesniMnozina()
{
    // Its members go with it (they can no longer name it as it goes).
    NoticeMembersChanged(this);
    // The blank element from GetPrazdny belongs to this state and is not made a child there, so it
    // has to be freed here.
    if (m_file) {
        delete m_file->prazdny;
        m_file->prazdny = nullptr;
    }
}

// Null when no class is set or the class has no create function, which each caller must expect.
// The new element is the caller's until a set lists it.
TElement* TLesniMnozina::CreateElementOfClass() const
{
    return FClass && FClass->create ? FClass->create() : nullptr;
}

// Builds the full element name from prefix, one blank and key: "PSK" and " 1 " give "PSK  1 ".
// KratkeJmeno takes it apart again, so the two must keep the same form.
QString TLesniMnozina::JmenoProKlic(const QString& key) const
{
    QString name;  // one block per key: this runs for every record a reader makes
    name.reserve(FPredponaName.size() + 1 + key.size());
    name.append(FPredponaName).append(QLatin1Char(' ')).append(key);
    // The names of the records of many sets repeat ("PSK  1 " in every stand).
    return SharedShortText(name);
}

QString TLesniMnozina::KratkeJmeno(const TElement* element) const
{
    if (!element) return QString();
    const QString name = element->GetName();
    // "prefix key": compared in place, no head string is built per call.
    const qsizetype n = FPredponaName.size();
    // The length test must come first, as it makes at(n) valid. With the prefix "PSK", the names
    // "PSK" and "PSKX 1" are returned whole, and "PSK 1" gives "1".
    if (name.size() > n && name.at(n) == QLatin1Char(' ') && name.startsWith(FPredponaName))
        return name.mid(n + 1);
    return name;
}

// Lists the element and makes it current, adding the prefix to its name if missing. An element of
// the wrong class is refused with a message only, not an exception, so callers that created the
// element test ListsElement afterwards and delete it themselves.
void TLesniMnozina::AddElement(TElement* element)
{
    if (!element) return;
    Touch();
    if (!FClass || !element->InheritsFrom(FClass)) {
        ShowInfo(QStringLiteral("Prvek ") + Quoted(element->GetName())
            + QStringLiteral(" neni typem pro mnozinu ") + Quoted(GetName()));
        return;
    }
    // Current at once (what the set frees below is never the current one);
    // the old name is taken once the element is listed, at the end. The
    // caller's element lives through this call: it is held in place
    // without a number until it is listed.
    m_aktualni = element;
    FAktualniPrvek = 0;
    try {
        const QString name = element->GetName();
        if (!name.startsWith(FPredponaName)) element->SetName(JmenoProKlic(name));
        if (FNechavatJenJedenPrvek) {
            // The element itself may already be listed; it is not freed.
            for (int i = Count() - 1; i >= 0; --i) {
                if (i >= Count()) continue;
                TElement* c = Get(i);
                if (c && c != element && c->InheritsFrom(FClass)) FreeElementIndex(i);
            }
        }
        TObecnyLesniPrvek::AddElement(element);
    } catch (...) {
        // If the element did not get listed, the plain pointer must not stay: SetAktualniDirect
        // changes it to a handle in that case.
        SetAktualniDirect(element);
        throw;
    }
    // The element is already current at this point, so the name remembered as the old one is the
    // short name of the element just added.
    SetAktualniPrvek(element);
}

void TLesniMnozina::SetAktualniPrvek(TElement* element)
{
    Touch();
    // Number of leading characters to leave out of the stored old name, zero for none. With the
    // prefix "PSK" it is 4, the three letters and the blank.
    m_staryOrez = 0;
    try {
        TElement* cur = AktualniPrvek();
        if (!cur || !ListsElement(cur)) {
            FJmenoStarehoPrvku = QStringLiteral("PrvekNeni");
        } else {
            // KratkeJmeno without making the short name.
            FJmenoStarehoPrvku = cur->GetName();
            const qsizetype n = FPredponaName.size();
            if (FJmenoStarehoPrvku.size() > n && FJmenoStarehoPrvku.at(n) == QLatin1Char(' ')
                && FJmenoStarehoPrvku.startsWith(FPredponaName)) {
                // The count is kept in 16 bits. For a longer prefix the name is cut at once and
                // the count stays zero.
                if (n + 1 <= 0xFFFF)
                    m_staryOrez = quint16(n + 1);
                else
                    FJmenoStarehoPrvku = FJmenoStarehoPrvku.mid(n + 1);
            }
        }
    } catch (const std::exception&) {
        FJmenoStarehoPrvku = QStringLiteral("PrvekNeni");
        m_staryOrez = 0;
    }
    SetAktualniDirect(element);
}

namespace {
// The elements that tell the sets listing them when they leave or go.
bool TellsItsSets(const TElement* e)
{
    return e->InheritsFrom(&TObecnyLesniPrvek::StaticClass()) || dynamic_cast<const TSetMemberEntity*>(e);
}
}  // namespace

// Changes the current element without touching the remembered old name. The plain pointer is used
// only for an element that this set lists and that reports its departure, because CurrentLeaves
// can then clear it in time; any other element is held by handle. At most one of the two fields is
// set.
void TLesniMnozina::SetAktualniDirect(TElement* element)
{
    Touch();
    m_aktualni = nullptr;
    FAktualniPrvek = 0;
    NoticeCurrentMoved(this);
    if (!element) return;
    if (TellsItsSets(element) && element->IsMyOwner(this))
        m_aktualni = element;
    else
        FAktualniPrvek = ElementHandle(element);
}

// With goes set the element is being destroyed, so no current one remains. Otherwise it lives on
// and only the plain pointer is exchanged for a handle.
void TLesniMnozina::CurrentLeaves(TElement* e, bool goes)
{
    if (!e || m_aktualni != e) return;
    m_aktualni = nullptr;
    // One that leaves stays current (it need not belong to the set).
    if (!goes) FAktualniPrvek = ElementHandle(e);
}

QString TLesniMnozina::JmenoAktualnihoPrvku()
{
    try {
        TElement* cur = AktualniPrvek();
        if (!cur || !ListsElement(cur)) return QStringLiteral("PrvekNeni");
        return KratkeJmeno(cur);
    } catch (const std::exception&) {
        return QStringLiteral("PrvekNeni");
    }
}

bool TLesniMnozina::ListsElement(const TElement* element)
{
    // An element that keeps its owners names the sets listing it: a short
    // list, whatever the size of the set.
    if (element && element->GetOwnersCount() > 0) return element->IsMyOwner(this);
    // Elements that report no owners are looked for one by one, starting from the end, where an
    // element just appended is found at once.
    for (int i = Count() - 1; i >= 0; --i)
        if (Get(i) == element) return true;
    return false;
}

void TLesniMnozina::SetJmenoAktualnihoPrvku(const QString& value)
{
    // A key that is not found passes null on, so the set then has no current element;
    // SetNovyNeboAktualniPrvek relies on that.
    SetAktualniPrvek(FindElementName(JmenoProKlic(value)));
}

TElement* TLesniMnozina::prvekDleJmena(const QString& value) { return FindElementName(JmenoProKlic(value)); }

void TLesniMnozina::SetNovyPrvek(const QString& key)
{
    Touch();
    const QString name = JmenoProKlic(key);
    if (FindElementName(name)) {
        // Readers take the missing current element for a duplicate key.
        SetAktualniDirect(nullptr);
        return;
    }
    TElement* e = CreateElementOfClass();
    if (!e) {
        SetAktualniDirect(nullptr);
        return;
    }
    e->SetName(name);
    AddElement(e);
    // Being listed is the only sign that the set took the element. Until then it belongs to this
    // method, which has to delete it.
    if (!ListsElement(e)) {  // refused: the set does not take it
        delete e;
        SetAktualniDirect(nullptr);
    }
    // Taken: AddElement has made it current and remembered its short name.
}

// Adds an element without looking for a duplicate, so several may carry the same name. The
// argument is a full name, not a key: AddElement puts the prefix before it only when it does not
// start with it.
void TLesniMnozina::SetNovyPrvekVzdy(const QString& name)
{
    Touch();
    TElement* e = CreateElementOfClass();
    if (!e) return;
    SetAktualniPrvek(e);
    e->SetName(name);
    AddElement(e);
    if (!ListsElement(e)) {
        SetAktualniDirect(nullptr);
        delete e;
    }
}

void TLesniMnozina::SetNovyNeboAktualniPrvek(const QString& key)
{
    SetJmenoAktualnihoPrvku(key);
    // Reached only when the key was not found, so SetNovyPrvek does not run into its duplicate
    // case here.
    if (!AktualniPrvek()) SetNovyPrvek(key);
}

TElement* TLesniMnozina::AktualniPrvekVzdy()
{
    // Falls back to the record with the key "Vzdy", creating it if needed. The answer can still be
    // null when no element can be created.
    if (!AktualniPrvek()) SetNovyNeboAktualniPrvek(QStringLiteral("Vzdy"));
    return AktualniPrvek();
}

TElement* TLesniMnozina::AktualniPrvekVzdyN()
{
    if (!AktualniPrvek()) {
        // Prefers the first listed element to a new one; only an empty set gets the "Vzdy" record.
        // AktualniPrvekKdyzJe takes the last element instead and never creates one.
        if (Count() > 0)
            SetAktualniDirect(Get(0));
        else
            SetNovyNeboAktualniPrvek(QStringLiteral("Vzdy"));
    }
    return AktualniPrvek();
}

TElement* TLesniMnozina::AktualniPrvekKdyzJe()
{
    if (Count() == 0) {
        // In an empty set even a current element held by handle from outside is dropped.
        SetAktualniDirect(nullptr);
        return nullptr;
    }
    if (!AktualniPrvek()) SetAktualniDirect(Get(Count() - 1));
    return AktualniPrvek();
}

// The position counts from zero, so 0 is the answer both for the first element and for no current
// element. A current element that the set does not list gives a negative index.
int TLesniMnozina::PoradiAktualnihoPrvku()
{
    TElement* cur = AktualniPrvek();
    if (!cur) return 0;
    return IndexOf(cur);
}

void TLesniMnozina::IncAktualniPrvek()
{
    if (Count() == 0) return;
    TElement* cur = AktualniPrvek();
    // Without a current element the step forward starts at the first one, while DecAktualniPrvek
    // does nothing. At the last element, or for one that is not listed, the current element stays.
    if (!cur) {
        SetAktualniPrvek(Get(0));
        return;
    }
    const int i = IndexOf(cur);
    if (i >= 0 && i < Count() - 1) SetAktualniPrvek(Get(i + 1));
}

void TLesniMnozina::DecAktualniPrvek()
{
    if (Count() == 0) return;
    TElement* cur = AktualniPrvek();
    if (!cur) return;
    const int i = IndexOf(cur);
    if (i > 0) SetAktualniPrvek(Get(i - 1));
}

bool TLesniMnozina::PrvekJeVMnozine(const TElement* element) { return element && IndexOf(element) >= 0; }

bool TLesniMnozina::AktualniPrvekJeVMnozine()
{
    try {
        return PrvekJeVMnozine(AktualniPrvek());
    } catch (const std::exception&) {
        return false;
    }
}

int TLesniMnozina::PocetPrvku()
{
    if (!FClass || !List()) return 0;
    int n = 0;
    // Counts only children of the element class, so the number can be lower than Count.
    for (TElement* c : *List())
        if (c && c->InheritsFrom(FClass)) ++n;
    return n;
}

int TLesniMnozina::SelektPocet()
{
    if (!List()) return 0;
    int n = 0;
    for (TElement* c : *List())
        if (auto* f = dynamic_cast<TObecnyLesniPrvek*>(c); f && f->Selekt()) ++n;
    return n;
}

// The blank element is created on first request and kept by the set, which frees it in its
// destructor; callers must not delete it. It is not listed, so it does not show up in counts or
// searches.
TElement* TLesniMnozina::GetPrazdny()
{
    TSideFileState& f = File();
    if (!f.prazdny) f.prazdny = CreateElementOfClass();
    return f.prazdny;
}

void TLesniMnozina::SmazVsechnyPrvkyVMnozine()
{
    while (Count() > 0) FreeElementIndex(Count() - 1);
    // The current element need not belong to the set, so emptying the list does not by itself
    // clear it.
    SetAktualniDirect(nullptr);
}

// Takes the elements off the list without freeing them. The current one must be cleared
// explicitly, since CurrentLeaves keeps an element that merely leaves as current.
void TLesniMnozina::OdpojVsechnyPrvkyVMnozine()
{
    while (Count() > 0) RemoveElementIndex(Count() - 1);
    SetAktualniDirect(nullptr);
}

void TLesniMnozina::pripojLesniMnozinu(TLesniMnozina* other)
{
    if (!other || other == this) return;
    // Works on a copy of the other set's list, so changes to that set during the loop do no harm.
    // Each accepted element becomes current, so the last accepted one stays current; elements of
    // the wrong class are refused one by one with a message.
    for (TElement* e : ChildrenOf(other)) AddElement(e);
}

QString TLesniMnozina::ZaSebouStr(const QString& propertyName, const QString& separator)
{
    QString result;
    for (TElement* c : ChildrenOf(this)) {
        if (!c || !c->HasPropertyByName(propertyName)) continue;
        const QString v = c->GetPropertyStringByName(propertyName);
        // Values made of blanks only are left out, but the others go in untrimmed. With ", " the
        // values "a", " " and "b" build "a, b, ", and the chop below removes the last separator.
        // Repeated values are kept.
        if (RemoveBlanksOnly(v).isEmpty()) continue;
        result += v + separator;
    }
    if (!result.isEmpty()) result.chop(separator.size());
    return result;
}

// Compares without regard to case and outer white space. The current element is tried first;
// otherwise the last match in the list wins. If reading fails during the scan, a message appears
// and the match found so far is returned.
TElement* TLesniMnozina::PrvekPodleHodnotyProperty(const QString& propertyName, const QString& value)
{
    const QString wanted = value.trimmed().toUpper();
    auto matches
        = [&](TElement* e) { return e->GetPropertyStringByName(propertyName).trimmed().toUpper() == wanted; };
    try {
        if (TElement* cur = AktualniPrvek())
            if (matches(cur)) return cur;
    } catch (const std::exception&) {
        // fall through to the scan
    }
    TElement* found = nullptr;
    try {
        for (TElement* c : ChildrenOf(this))
            if (c && matches(c)) found = c;
    } catch (const std::exception&) {
        ShowInfo(QStringLiteral("chyba PrvekPodleHodnotyProperty ") + kQuote + propertyName + kQuote + value
            + kQuote);
    }
    return found;
}

// Needs the set sorted ascending by this property in case-sensitive order. Searching "D" in A, C,
// E, G tries C, then E, and returns index 1. A value below all of them returns 0 and an empty set
// -1, so the caller must still compare the value found.
int TLesniMnozina::GetIndexNejblizsihoPrvkuPodleSetridenePropertyString(
    const QString& propertyName, const QString& value)
{
    const int n = Count();
    if (n == 0) return -1;
    if (TElement* cur = AktualniPrvek()) {
        const int i = IndexOf(cur);
        if (i >= 0 && cur->GetPropertyStringByName(propertyName) == value) return i;
    }
    // The last index whose value is <= the value.
    int lo = 0;
    int hi = n - 1;
    int best = 0;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const QString v = Get(mid)->GetPropertyStringByName(propertyName);
        if (QString::compare(v, value, Qt::CaseSensitive) <= 0) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

// Needs ascending order of the property. In 1, 3, 3, 5 the value 3 gives index 1 and count 2. The
// missing value 4 gives index 3 and count 0; firstIndex is then the place where it would belong
// and can equal Count.
void TLesniMnozina::PrvniIndexAPocetStejnychPrvkuPodleSetridenePropertyLongInt(
    const QString& propertyName, qint32 value, int& firstIndex, int& count)
{
    const int n = Count();
    auto at = [&](int i) { return Get(i)->GetPropertyLongIntByName(propertyName); };
    // Halving to the first element not below the value.
    int lo = 0;
    int hi = n;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (at(mid) < value)
            lo = mid + 1;
        else
            hi = mid;
    }
    firstIndex = lo;
    count = 0;
    while (lo + count < n && at(lo + count) == value) ++count;
}

void TLesniMnozina::nastavNeboVytvorAktualDleProperty(const QString& propertyName, const QString& value)
{
    if (TElement* cur = AktualniPrvek())
        if (cur->GetPropertyStringByName(propertyName) == value) return;
    const int i = GetIndexNejblizsihoPrvkuPodleSetridenePropertyString(propertyName, value);
    if (i >= 0) {
        TElement* e = Get(i);
        // The search returns the nearest index, not a certain match, so the value is compared
        // before the element becomes current.
        if (e && e->GetPropertyStringByName(propertyName) == value) {
            SetAktualniPrvek(e);
            return;
        }
    }
    TElement* e = CreateElementOfClass();
    if (!e) return;
    SetAktualniPrvek(e);
    AddElement(e);
    if (!ListsElement(e)) {
        SetAktualniDirect(nullptr);
        delete e;
    }
}

// ---------------------------------------------------------------- functions

void AddStringIfMissing(QStringList& list, const QString& text)
{
    if (!list.contains(text)) list.append(text);
}

void AddCodeNameIfMissing(QStringList& list, const QString& code, const QString& value)
{
    // Codes are padded on the left to three characters, so "7" is stored as "  7=value"; longer
    // codes stay whole.
    const QString name = code.rightJustified(3, QLatin1Char(' '));
    for (const QString& line : list) {
        const int eq = line.indexOf(QLatin1Char('='));
        const QString lineName = eq < 0 ? line : line.left(eq);
        // Only the part before "=" is compared, without regard to case, so a code already present
        // keeps its first value.
        if (lineName.compare(name, Qt::CaseInsensitive) == 0) return;
    }
    list.append(name + QLatin1Char('=') + value);
}

void UpperCaseNamesRecursive(TElement* element)
{
    for (TElement* c : ChildrenOf(element)) {
        if (!c) continue;
        // Goes through SetName so that sets listing a record hear of the new name. The start
        // element keeps its own name.
        c->SetName(c->GetName().toUpper());
        if (dynamic_cast<TEntity*>(c)) UpperCaseNamesRecursive(c);
    }
}

// Each line serves as both name and value. A null list gives null, while an empty list gives an
// empty element; the new element is the caller's to free.
TStringListElement* StringListToElement(const QStringList* list)
{
    if (!list) return nullptr;
    auto* e = new TStringListElement();
    for (const QString& line : *list) e->AddNameString(line, line);
    return e;
}

QString TypZmenyToString(TTypZmeny kind)
{
    switch (kind) {
    case bylNoveZaveden:
        return QStringLiteral("bylNoveZaveden");
    case BudeSmazan1:
        // The text has no digit, unlike the constant; StringToTypZmeny reads the same spelling
        // back, ignoring case.
        return QStringLiteral("BudeSmazan");
    default:
        return QStringLiteral("nezmenilse");
    }
}

TTypZmeny StringToTypZmeny(const QString& text)
{
    const QString t = text.toLower();
    if (t == QLatin1String("budesmazan")) return BudeSmazan1;
    if (t == QLatin1String("bylnovezaveden")) return bylNoveZaveden;
    // An unknown text, an empty one included, is reported and then counts as unchanged, so the
    // caller still gets a usable value.
    if (t != QLatin1String("nezmenilse")) ShowInfo(QStringLiteral("Neznám typZmeny =") + Quoted(t));
    return nezmenilse;
}

TJazyk ParseLanguageName(const QString& text)
{
    const QString t = text.toUpper();
    if (t == QLatin1String("CESKY")) return cesky;
    if (t == QLatin1String("NEMECKY")) return nemecky;
    if (t == QLatin1String("RAKOUSKO")) return Rakousko;
    if (t == QLatin1String("ANGLICKY")) return anglicky1;
    // An unknown name is reported and Czech is used; names are matched without regard to case.
    ShowInfo(QStringLiteral("String ") + Quoted(t) + QStringLiteral(" není názvem jazyka."));
    return cesky;
}

void RegisterForestElementClasses()
{
    static bool done = false;
    if (done) return;
    // Set before registering, so a repeated or nested call returns without registering the classes
    // twice.
    done = true;
    RegisterKavraClass<TObecnyLesniPrvek>();
    RegisterKavraClass<TLesniMnozina>();
}
