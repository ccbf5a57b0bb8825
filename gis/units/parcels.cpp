/*
 * Keeps the cadastre as a tree of areas, each with a list of its parcels and a list of parcel
 * groups, beside lists of owners, managers and ownership records. Parcels and parts have several
 * holders at once, so a lookup climbs through a collection of a given class and a move changes
 * only that one link. The model finds or makes elements through a chain of cursors, from area over
 * group and parcel to part, each step working inside the ones chosen before. Owners and managers
 * come from the area first and from the parts after that, and a flat record can copy out a part
 * with all it inherits.
 */
#include "gis/units/parcels.h"

#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/tools/sorting.h"
#include "gis/geometry/area.h"
#include "gis/geometry/multigeometry.h"

#include <algorithm>

namespace {

// The first child of the class, as the class.
template <class T> T* ChildOf(const TEntity* e)
{
    // The cast only gets past a search method that is not const; nothing is changed here.
    return dynamic_cast<T*>(const_cast<TEntity*>(e)->FindElementClass(&T::StaticClass()));
}

// The holder of class H of an element held in a collection of class C.
template <class H, class C> H* HolderThrough(const TElement* e)
{
    // Two steps are needed, since the holder owns the collection and not the element. Naming the
    // collection's class also picks the right way up: a parcel is in an area through Tgis_KParcely
    // and in a group through Tgis_Parcely. Null when either step finds nothing.
    TEntity* c = e->FindOwnerClass(&C::StaticClass());
    return c ? dynamic_cast<H*>(c->FindOwnerClass(&H::StaticClass())) : nullptr;
}

// Exchanges a collection child: the old one is freed, the new one added.
template <class C> void ReplaceChild(TEntity* holder, C* value)
{
    C* old = ChildOf<C>(holder);
    // This has to come before the freeing: writing the present child back would otherwise free it
    // and then add it again.
    if (old == value) return;
    // A null value ends here, with the old collection freed and none in its place.
    if (old) holder->FreeElement(old);
    if (value) holder->AddElement(value);
}

// The collection child, made when missing.
template <class C> C* EnsureChild(TEntity* holder)
{
    C* c = ChildOf<C>(holder);
    // Collections are made on first use, so their getters may answer null and the callers have to
    // reckon with it.
    if (!c) {
        c = new C();
        holder->AddElement(c);
    }
    return c;
}

// Moves e out of the collection of class C it is held in (when that is
// not the target's) into the target holder's collection of that class.
template <class C> void MoveInto(TElement* e, TEntity* target)
{
    // Looks for one collection of class C, so links through collections of other classes stay as
    // they are: changing a parcel's group leaves its area alone.
    C* current = dynamic_cast<C*>(e->FindOwnerClass(&C::StaticClass()));
    // Already there: leaving and joining again would only change the element's place in the list.
    if (current && target && current->IsMyOwner(target)) return;
    // Leaving comes first, so that the element never stands in two collections of the same class.
    // A null target stops after this step, which is how a link is taken away.
    if (current) current->RemoveElement(e);
    if (target) EnsureChild<C>(target)->AddAndUpdateRect(e);
}

// A collection not made yet counts as empty, just like one without items.
bool Empty(const TEntity* e) { return !e || const_cast<TEntity*>(e)->Count() == 0; }

qint32 IntOr(const QString& text, qint32 fallback, bool* ok = nullptr)
{
    // Blanks around the number are allowed, any other character makes the whole text fail: " 12 "
    // gives 12, "12a" gives the fallback. The optional flag tells a real value from a fallback
    // that happens to be the same.
    bool good = false;
    const qint32 v = text.trimmed().toInt(&good);
    if (ok) *ok = good;
    return good ? v : fallback;
}

// "stem/subdivision": the trimmed pieces as integers, 0 when not one.
void ParseSlash(const QString& text, qint32& left, qint32& right)
{
    // "12/3" gives 12 and 3, "12" gives 12 and 0, and "x/3" gives 0 and 3, as each side is read
    // for itself.
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    left = IntOr(slash < 0 ? text : text.left(slash), 0);
    right = slash < 0 ? 0 : IntOr(text.mid(slash + 1), 0);
}

QString NumberSlash(qint32 left, qint32 right)
{
    // The inverse of ParseSlash: 12 and 3 give "12/3". A right side of 0 or less is left out, so
    // 12 and 0 give "12", which reads back as the same pair.
    return right > 0 ? QStringLiteral("%1/%2").arg(left).arg(right) : QString::number(left);
}

QString AnoNe(bool v) { return v ? QStringLiteral("ANO") : QStringLiteral("NE"); }

// An empty text keeps the flag; else it is set exactly for a leading "A".
void SetFlagText(bool& flag, const QString& text)
{
    // "ano" and "A" set the flag, "ne" and any other text clear it.
    if (text.isEmpty()) return;
    flag = text.toUpper().startsWith(QLatin1Char('A'));
}

// Only the letters A to Z are folded, so accented letters have to match in their case too.
bool SameAsciiCaseless(const QString& a, const QString& b) { return UpperAscii(a) == UpperAscii(b); }

// Owner links of an element: the first holder of class H; a write leaves
// the current one and joins the new one.
template <class H> H* LinkOf(const TElement* e)
{
    // The search is by class, so this static cast depends on FindOwnerClass answering only with an
    // H or null.
    return static_cast<H*>(e->FindOwnerClass(&H::StaticClass()));
}

template <class H> void SetLinkOf(TElement* e, H* value)
{
    // An element has at most one such holder as long as all writes go through here. Writing the
    // present one does nothing, and null only leaves it.
    H* current = LinkOf<H>(e);
    if (current == value) return;
    if (current) current->RemoveElement(e);
    if (value) value->AddElement(e);
}

}  // namespace

// ---------------------------------------------------------------- owners

KAVRA_IMPLEMENT(Tgis_Majitel, "E_Katastr")

void Tgis_Majitel::DescribeClass(TClassBuilder<Tgis_Majitel>& b)
{
    using E = Tgis_Majitel;
    b.prop(
        "Cislo", [](E* e) { return e->Cislo; }, [](E* e, const QString& v) { e->Cislo = v; });
    // Read through the method but written to the field: while FixMaj is off, a written value is
    // stored and the answer still comes from Cislo. The same holds for MAJ_KOD.
    b.prop(
        "MAJ_DRUH", [](E* e) { return e->MajDruh(); }, [](E* e, qint32 v) { e->MAJ_DRUH = v; });
    b.prop(
        "MAJ_KOD", [](E* e) { return e->MajKod(); }, [](E* e, const QString& v) { e->MAJ_KOD = v; });
    b.prop(
        "FixMaj", [](E* e) { return e->FixMaj; }, [](E* e, bool v) { e->FixMaj = v; });
    b.prop(
        "Jmeno", [](E* e) { return e->Jmeno; }, [](E* e, const QString& v) { e->Jmeno = v; });
    b.prop(
        "Prijmeni", [](E* e) { return e->Prijmeni; }, [](E* e, const QString& v) { e->Prijmeni = v; });
    b.prop(
        "Adresa", [](E* e) { return e->Adresa; }, [](E* e, const QString& v) { e->Adresa = v; });
    b.prop(
        "Comment", [](E* e) { return e->Comment; }, [](E* e, const QString& v) { e->Comment = v; });
    b.prop(
        "SwapJmeno", [](E* e) { return e->SwapJmeno; }, [](E* e, bool v) { e->SwapJmeno = v; });
    b.prop(
        "FullNameToName", [](E* e) { return e->FullNameToName; },
        [](E* e, bool v) { e->FullNameToName = v; });
    b.prop(
        "AdresaToName", [](E* e) { return e->AdresaToName; }, [](E* e, bool v) { e->AdresaToName = v; });
    b.readOnly("FullName", [](E* e) { return e->FullName(); }).never();
    b.readOnly("Tel", [](E* e) { return e->Tel(); }).never();
    b.readOnly("Multimajitel", [](E* e) { return e->Multimajitel(); }).never();
    // Hands over a person or an ownership right to copy the texts from; there is nothing to read
    // back.
    b.writeOnly("SetBy", [](E* e, TElement* v) { e->SetBy(v); }).never();
}

QString Tgis_Majitel::FullName() const
{
    return SwapJmeno ? Prijmeni + QLatin1Char(' ') + Jmeno : Jmeno + QLatin1Char(' ') + Prijmeni;
}

QString Tgis_Majitel::GetName() const
{
    // The listed name is the number, unless FullNameToName asks for the full name; AdresaToName
    // counts only together with it.
    if (!FullNameToName) return Cislo;
    return AdresaToName ? FullName() + QLatin1Char(' ') + Adresa : FullName();
}

qint32 Tgis_Majitel::MajDruh() const
{
    // Without FixMaj the kind is the first character of Cislo and MajKod is the rest: "2123" gives
    // kind 2 and code "123". An empty Cislo, or one that starts with no digit, gives kind 0.
    if (FixMaj) return MAJ_DRUH;
    return Cislo.isEmpty() ? 0 : IntOr(Cislo.left(1), 0);
}

QString Tgis_Majitel::MajKod() const
{
    if (FixMaj) return MAJ_KOD;
    // One character is all kind and no code, so "5" gives "0" here.
    return Cislo.size() > 1 ? Cislo.mid(1) : QStringLiteral("0");
}

tgis_Tel* Tgis_Majitel::Tel() const { return LinkOf<tgis_Tel>(this); }

bool Tgis_Majitel::Multimajitel() const
{
    tgis_Tel* t = Tel();
    // Several holders are recorded when the sheet this owner hangs on has more than one child, the
    // owner itself counted.
    return t && t->Count() > 1;
}

void Tgis_Majitel::SetBy(TElement* source)
{
    // A right is only the way to its person: the person it belongs to takes its place, and a right
    // without one ends in the return below.
    if (auto* right = dynamic_cast<Tgis_Vlastnictvi*>(source)) source = LinkOf<Tgis_Person>(right);
    auto* person = dynamic_cast<Tgis_Person*>(source);
    if (!person) return;
    // The number becomes the person's name in its present form, which is aID or, with AutoName,
    // the full name.
    Cislo = person->GetName();
    // An organisation's title goes before a first name. All four texts are copied once and do not
    // follow later changes of the person.
    Jmeno = person->NAZEV.isEmpty() ? person->JMENO : person->NAZEV;
    Prijmeni = person->PRIJMENI;
    Adresa = person->AdresaFull();
}

KAVRA_IMPLEMENT(Tgis_Majitele, "E_Katastr")

void Tgis_Majitele::DescribeClass(TClassBuilder<Tgis_Majitele>& b)
{
    using E = Tgis_Majitele;
    b.prop(
         "ActualMajitel", [](E* e) { return e->ActualMajitel(); },
         [](E* e, Tgis_Majitel* v) { e->SetActualMajitel(v); })
        .never();
    // A write is a search: its result is read from ActualMajitel afterwards, and a miss leaves
    // that null.
    b.writeOnly("FindMajitelCislo", [](E* e, const QString& v) { e->GetMajitelCislo(v); }).never();
    b.writeOnly("SortByCislo", [](E* e, bool v) {
         if (v) e->SortByCislo();
     }).never();
}

Tgis_Majitel* Tgis_Majitele::ActualMajitel() const
{
    // The cursor is kept as a handle and looked up at every read; the cast gives null for an
    // element of any other class.
    return dynamic_cast<Tgis_Majitel*>(ElementFromHandle(m_actual));
}

Tgis_Majitel* Tgis_Majitele::GetMajitelCislo(const QString& value)
{
    // The first exact match wins, and case counts. The cursor is moved even when nothing is found,
    // so afterwards it never points at the owner of an earlier search.
    Tgis_Majitel* found = nullptr;
    for (int i = 0; i < Count() && !found; ++i)
        if (auto* m = dynamic_cast<Tgis_Majitel*>(Get(i)); m && m->Cislo == value) found = m;
    SetActualMajitel(found);
    return found;
}

Tgis_Majitel* Tgis_Majitele::CreateMajitelCislo(const QString& value)
{
    // The search has set the cursor to null when the owner is new, hence the second
    // SetActualMajitel below.
    Tgis_Majitel* m = GetMajitelCislo(value);
    if (!m) {
        m = new Tgis_Majitel();
        m->Cislo = value;
        AddElement(m);
    }
    SetActualMajitel(m);
    return m;
}

Tgis_Majitel* Tgis_Majitele::CreateMajitelByMajitel(Tgis_Majitel* value)
{
    if (!value) return nullptr;
    // An owner already in this list is taken as it is. One from another list is matched by number,
    // and an existing match is returned with its own texts, without being filled from the given
    // one.
    Tgis_Majitel* m = IndexOf(value) >= 0 ? value : GetMajitelCislo(value->Cislo);
    if (!m) {
        m = new Tgis_Majitel();
        m->Cislo = value->Cislo;
        m->Jmeno = value->Jmeno;
        m->Prijmeni = value->Prijmeni;
        m->Adresa = value->Adresa;
        m->Comment = value->Comment;
        // The effective kind and code are copied, not the raw fields. With FixMaj on they are the
        // fixed values; with it off the copy works them out again from the same Cislo, so both
        // owners answer alike.
        m->MAJ_DRUH = value->MajDruh();
        m->MAJ_KOD = value->MajKod();
        m->SwapJmeno = value->SwapJmeno;
        m->FullNameToName = value->FullNameToName;
        m->AdresaToName = value->AdresaToName;
        m->FixMaj = value->FixMaj;
        AddElement(m);
    }
    SetActualMajitel(m);
    return m;
}

void Tgis_Majitele::SortByCislo()
{
    std::vector<TElement*> order;
    for (int i = 0; i < Count(); ++i) order.push_back(Get(i));
    // Children that are no owners sort as an empty text and so come to the front.
    auto key = [](TElement* e) {
        auto* m = dynamic_cast<Tgis_Majitel*>(e);
        return m ? m->Cislo : QString();
    };
    // The order is that of text without regard to case, not of numbers: "10" stands before "9".
    // Equal numbers keep their present order, since the sort is stable.
    std::stable_sort(order.begin(), order.end(),
        [&](TElement* a, TElement* b) { return key(a).compare(key(b), Qt::CaseInsensitive) < 0; });
    // Swapped into place one by one: the owners keep every other link.
    for (int i = 0; i < int(order.size()); ++i) {
        // After step i the places 0 to i are final, so the wanted element is found at i or further
        // on. For c, a, b the first swap gives a, c, b and the second a, b, c.
        const int at = IndexOf(order[size_t(i)]);
        if (at != i) ExchangeElementsIndex(i, at);
    }
}

KAVRA_IMPLEMENT(TGis_OLH, "E_Katastr")

void TGis_OLH::DescribeClass(TClassBuilder<TGis_OLH>& b)
{
    using E = TGis_OLH;
    b.prop(
        "OLH_ID", [](E* e) { return e->OLH_ID; }, [](E* e, const QString& v) { e->OLH_ID = v; });
    b.prop(
        "OLH_PR_TIT", [](E* e) { return e->OLH_PR_TIT; }, [](E* e, const QString& v) { e->OLH_PR_TIT = v; });
    b.prop(
        "Jmeno", [](E* e) { return e->Jmeno; }, [](E* e, const QString& v) { e->Jmeno = v; });
    b.prop(
        "Prijmeni", [](E* e) { return e->Prijmeni; }, [](E* e, const QString& v) { e->Prijmeni = v; });
    b.prop(
        "Adresa", [](E* e) { return e->Adresa; }, [](E* e, const QString& v) { e->Adresa = v; });
    b.prop(
        "Comment", [](E* e) { return e->Comment; }, [](E* e, const QString& v) { e->Comment = v; });
    b.readOnly("FullName", [](E* e) { return e->FullName(); }).never();
}

KAVRA_IMPLEMENT(TGis_OLHs, "E_Katastr")

void TGis_OLHs::DescribeClass(TClassBuilder<TGis_OLHs>& b)
{
    using E = TGis_OLHs;
    b.prop(
        "ActualOLH", [](E* e) { return e->ActualOLH(); }, [](E* e, TGis_OLH* v) { e->SetActualOLH(v); });
    // Looks the manager up, as the owner list's twin does.
    b.writeOnly("FindOLH_ID", [](E* e, const QString& v) { e->GetOLH_ID(v); }).never();
}

TGis_OLH* TGis_OLHs::ActualOLH() const { return dynamic_cast<TGis_OLH*>(ElementFromHandle(m_actual)); }

TGis_OLH* TGis_OLHs::GetOLH_ID(const QString& value)
{
    // Works like GetMajitelCislo: first exact match, and a miss sets the cursor to null.
    TGis_OLH* found = nullptr;
    for (int i = 0; i < Count() && !found; ++i)
        if (auto* m = dynamic_cast<TGis_OLH*>(Get(i)); m && m->OLH_ID == value) found = m;
    SetActualOLH(found);
    return found;
}

TGis_OLH* TGis_OLHs::CreateOLH_ID(const QString& value)
{
    TGis_OLH* m = GetOLH_ID(value);
    if (!m) {
        m = new TGis_OLH();
        m->OLH_ID = value;
        AddElement(m);
    }
    SetActualOLH(m);
    return m;
}

TGis_OLH* TGis_OLHs::CreateOLHByOLH(TGis_OLH* value)
{
    if (!value) return nullptr;
    // A manager of this list is returned itself; one from elsewhere is matched by OLH_ID and
    // copied only when no manager has that ID.
    TGis_OLH* m = IndexOf(value) >= 0 ? value : GetOLH_ID(value->OLH_ID);
    if (!m) {
        m = new TGis_OLH();
        m->OLH_ID = value->OLH_ID;
        m->OLH_PR_TIT = value->OLH_PR_TIT;
        m->Jmeno = value->Jmeno;
        m->Prijmeni = value->Prijmeni;
        m->Adresa = value->Adresa;
        m->Comment = value->Comment;
        AddElement(m);
    }
    SetActualOLH(m);
    return m;
}

// ---------------------------------------------------------------- the cadastre's ownership records

KAVRA_IMPLEMENT(Tgis_Person, "E_Katastr")

void Tgis_Person::DescribeClass(TClassBuilder<Tgis_Person>& b)
{
    using E = Tgis_Person;
// The property takes its published name from the member's spelling, so renaming a field also
// renames it for everything that asks by name. Both macros need an alias E in the function that
// uses them and are dropped again after the last such function.
#define DX_TEXT(F)                                                                                           \
    b.prop(                                                                                                  \
        #F, [](E* e) { return e->F; }, [](E* e, const QString& v) { e->F = v; })
#define DX_INT(F)                                                                                            \
    b.prop(                                                                                                  \
        #F, [](E* e) { return e->F; }, [](E* e, qint32 v) { e->F = v; })
    DX_TEXT(aID);
    DX_TEXT(OPSUB_TYPE);
    DX_TEXT(ID_JE_1_PARTNER_BSM);
    DX_TEXT(ID_JE_2_PARTNER_BSM);
    DX_INT(CHAROS_KOD);
    DX_INT(ICO);
    DX_INT(DOPLNEK_ICO);
    DX_TEXT(NAZEV);
    DX_TEXT(NAZEV_U);
    DX_TEXT(RODNE_CISLO);
    DX_TEXT(TITUL_PRED_JMENEM);
    DX_TEXT(TITUL_ZA_JMENEM);
    DX_TEXT(JMENO);
    DX_TEXT(JMENO_U);
    DX_TEXT(PRIJMENI);
    DX_TEXT(PRIJMENI_U);
    DX_TEXT(CISLO_DOMOVNI);
    DX_TEXT(CISLO_ORIENTACNI);
    DX_TEXT(NAZEV_ULICE);
    DX_TEXT(CAST_OBCE);
    DX_TEXT(OBEC);
    DX_TEXT(OKRES);
    DX_TEXT(STAT);
    DX_TEXT(PSC);
    DX_TEXT(MESTSKA_CAST);
    DX_INT(CP_CE);
    b.prop(
        "AutoName", [](E* e) { return e->AutoName; }, [](E* e, bool v) { e->AutoName = v; });
    b.readOnly("Jmeno_Full", [](E* e) { return e->JmenoFull(); }).never();
    b.readOnly("Adresa_Full", [](E* e) { return e->AdresaFull(); }).never();
    b.readOnly("Partner1", [](E* e) { return e->Partner(1); }).never();
    b.readOnly("Partner2", [](E* e) { return e->Partner(2); }).never();
}

// With AutoName the name is put together on each read and aID stays reachable only under its own
// property.
QString Tgis_Person::GetName() const { return AutoName ? JmenoFull() : aID; }

void Tgis_Person::SetName(const QString& name)
{
    // A composed name cannot be taken apart again, so a write is ignored then and aID keeps its
    // value.
    if (!AutoName) aID = name;
}

QString Tgis_Person::JmenoFull() const
{
    // A missing part leaves its blank behind; trimming removes those at the ends, so an
    // organisation with only NAZEV reads as just that.
    return (JMENO + QLatin1Char(' ') + PRIJMENI + QLatin1Char(' ') + NAZEV).trimmed();
}

QString Tgis_Person::AdresaFull() const
{
    // The two house numbers are joined by a slash, 12 and 3 to "12/3"; when only one is filled, it
    // stands alone.
    QString house = CISLO_DOMOVNI;
    if (!CISLO_ORIENTACNI.isEmpty())
        house = house.isEmpty() ? CISLO_ORIENTACNI : house + QLatin1Char('/') + CISLO_ORIENTACNI;
    QString text = NAZEV_ULICE;
    // Empty parts are skipped together with their blank, so a missing district leaves no double
    // space between its neighbours.
    for (const QString& part : {house, CAST_OBCE, OBEC, MESTSKA_CAST})
        if (!part.isEmpty()) text += QLatin1Char(' ') + part;
    return text;
}

Tgis_Person* Tgis_Person::Partner(int which) const
{
    // Only a record of type BSM, a married couple's joint property, stands for two people; other
    // persons have no partners.
    if (OPSUB_TYPE != QLatin1String("BSM")) return nullptr;
    const QString& id = which == 1 ? ID_JE_1_PARTNER_BSM : ID_JE_2_PARTNER_BSM;
    // The partners are sought among the entities that hold this person, by their aID. A partner
    // who is known but not linked in that way is not found.
    for (int i = 0; i < GetOwnersCount(); ++i)
        if (auto* p = dynamic_cast<Tgis_Person*>(GetOwnerEntity(i)); p && p->aID == id) return p;
    return nullptr;
}

KAVRA_IMPLEMENT(Tgis_People, "E_Katastr")
KAVRA_IMPLEMENT(Tgis_Vlastnictvi, "E_Katastr")

void Tgis_Vlastnictvi::DescribeClass(TClassBuilder<Tgis_Vlastnictvi>& b)
{
    using E = Tgis_Vlastnictvi;
    DX_INT(TYPRAV_KOD);
    DX_INT(PODIL_CITATEL);
    DX_INT(PODIL_JMENOVATEL);
    DX_TEXT(TEL_ID);
    DX_TEXT(OPSUB_ID);
    b.prop(
        "AutoName", [](E* e) { return e->AutoName; }, [](E* e, bool v) { e->AutoName = v; });
}

QString Tgis_Vlastnictvi::GetName() const
{
    // The automatic name shows the right and its share, so code 1 with a share of 1 in 2 reads
    // "1-1/2". SetName leaves it alone while it is in force.
    if (!AutoName) return TOwnerEntity::GetName();
    return QStringLiteral("%1-%2/%3").arg(TYPRAV_KOD).arg(PODIL_CITATEL).arg(PODIL_JMENOVATEL);
}

void Tgis_Vlastnictvi::SetName(const QString& name)
{
    if (!AutoName) TOwnerEntity::SetName(name);
}

KAVRA_IMPLEMENT(tgis_Tel, "E_Katastr")

void tgis_Tel::DescribeClass(TClassBuilder<tgis_Tel>& b)
{
    using E = tgis_Tel;
    DX_INT(CISLO_TEL);
    DX_INT(KATUZE_KOD);
    b.prop(
        "AutoName", [](E* e) { return e->AutoName; }, [](E* e, bool v) { e->AutoName = v; });
#undef DX_TEXT
#undef DX_INT
}

QString tgis_Tel::GetName() const
{
    // Area code and sheet number together, 705 and 12 as "705-12", since sheet numbers alone may
    // repeat from one area to another.
    if (!AutoName) return TOwnerEntity::GetName();
    return QStringLiteral("%1-%2").arg(KATUZE_KOD).arg(CISLO_TEL);
}

void tgis_Tel::SetName(const QString& name)
{
    if (!AutoName) TOwnerEntity::SetName(name);
}
KAVRA_IMPLEMENT(TForest_ParcelConnectionEntity, "E_Katastr")
KAVRA_IMPLEMENT(TForest_ParcelDetailConnectionEntity, "E_Katastr")

// ---------------------------------------------------------------- collections

KAVRA_IMPLEMENT(Tgis_ParcelCollection, "E_Katastr")
KAVRA_IMPLEMENT(Tgis_SkupinyParcel, "E_Katastr")
KAVRA_IMPLEMENT(Tgis_KParcely, "E_Katastr")
KAVRA_IMPLEMENT(Tgis_Parcely, "E_Katastr")
KAVRA_IMPLEMENT(Tgis_ParCasti, "E_Katastr")

// ---------------------------------------------------------------- Tgis_KatastralElement

KAVRA_IMPLEMENT(Tgis_KatastralElement, "E_Katastr")

void Tgis_KatastralElement::DescribeClass(TClassBuilder<Tgis_KatastralElement>& b)
{
    using E = Tgis_KatastralElement;
    b.prop(
        "aID", [](E* e) { return e->aID; }, [](E* e, const QString& v) { e->aID = v; });
    b.prop(
        "Cislo", [](E* e) { return e->Cislo; }, [](E* e, qint32 v) { e->Cislo = v; });
    b.prop(
        "Barva", [](E* e) { return e->Barva; }, [](E* e, qint32 v) { e->Barva = v; });
    b.prop(
        "Znacka", [](E* e) { return e->Znacka; }, [](E* e, qint32 v) { e->Znacka = v; });
    b.prop(
         "Majitel", [](E* e) { return e->GetMajitel(); }, [](E* e, Tgis_Majitel* v) { e->SetMajitel(v); })
        .never();
    b.prop(
         "OLH", [](E* e) { return e->GetOLH(); }, [](E* e, TGis_OLH* v) { e->SetOLH(v); })
        .never();
    // These answers never fail for want of an owner: the numbers read 0 or "0" and the texts are
    // empty. The owner itself comes from GetMajitel, so an inherited one shows here too.
    b.readOnly("Vlastnik", [](E* e) {
         Tgis_Majitel* m = e->GetMajitel();
         return m ? m->Cislo : QStringLiteral("0");
     }).never();
    b.readOnly("MAJ_DRUH", [](E* e) {
         Tgis_Majitel* m = e->GetMajitel();
         return m ? m->MajDruh() : 0;
     }).never();
    b.readOnly("MAJ_KOD", [](E* e) {
         Tgis_Majitel* m = e->GetMajitel();
         return m ? m->MajKod() : QStringLiteral("0");
     }).never();
    b.readOnly("MAJ_Name", [](E* e) {
         Tgis_Majitel* m = e->GetMajitel();
         return m ? m->FullName() : QString();
     }).never();
    b.readOnly("MAJ_Adresa", [](E* e) {
         Tgis_Majitel* m = e->GetMajitel();
         return m ? m->Adresa : QString();
     }).never();
    b.readOnly("OLH_ID", [](E* e) {
         TGis_OLH* o = e->GetOLH();
         return o ? o->OLH_ID : QString();
     }).never();
    b.readOnly("OLH_PR_TIT", [](E* e) {
         TGis_OLH* o = e->GetOLH();
         return o ? o->OLH_PR_TIT : QString();
     }).never();
    b.readOnly("OLH_Name", [](E* e) {
         TGis_OLH* o = e->GetOLH();
         return o ? o->FullName() : QString();
     }).never();
    b.readOnly("OLH_Adresa", [](E* e) {
         TGis_OLH* o = e->GetOLH();
         return o ? o->Adresa : QString();
     }).never();
    b.readOnly("SameMajitel", [](E* e) { return e->SameMajitel(); }).never();
    b.readOnly("SameOLH", [](E* e) { return e->SameOLH(); }).never();
}

// Parcels and parts are surfaces, so several shapes on one element are gathered in a multi-area.
TElementClass Tgis_KatastralElement::MultiElementClass() { return &TMultiAreaElement::StaticClass(); }
Tgis_Majitel* Tgis_KatastralElement::GetMajitel() const { return LinkOf<Tgis_Majitel>(this); }
// Changes this element's own link only. For a parcel part the area's owner still goes before it
// when read.
void Tgis_KatastralElement::SetMajitel(Tgis_Majitel* v) { SetLinkOf<Tgis_Majitel>(this, v); }
TGis_OLH* Tgis_KatastralElement::GetOLH() const { return LinkOf<TGis_OLH>(this); }
void Tgis_KatastralElement::SetOLH(TGis_OLH* v) { SetLinkOf<TGis_OLH>(this, v); }

// ---------------------------------------------------------------- Tgis_Katastr

KAVRA_IMPLEMENT(Tgis_Katastr, "E_Katastr")

void Tgis_Katastr::DescribeClass(TClassBuilder<Tgis_Katastr>& b)
{
    using E = Tgis_Katastr;
    b.prop(
         "KU_KOD", [](E* e) { return e->Cislo; }, [](E* e, qint32 v) { e->Cislo = v; })
        .never();
    b.prop(
        "Cislo_", [](E* e) { return e->Cislo_; }, [](E* e, qint32 v) { e->Cislo_ = v; });
    b.prop(
         "KU_KOD_", [](E* e) { return e->Cislo_; }, [](E* e, qint32 v) { e->Cislo_ = v; })
        .never();
    // The written value does not matter: writing false swaps the two numbers as well.
    b.writeOnly("SwapCislo", [](E* e, bool) { e->SwapCislo(); }).never();
    b.prop(
        "Nazev", [](E* e) { return e->Nazev; }, [](E* e, const QString& v) { e->Nazev = v; });
    b.prop(
        "ORP", [](E* e) { return e->ORP; }, [](E* e, qint32 v) { e->ORP = v; });
    b.prop(
        "ORP_Nazev", [](E* e) { return e->ORP_Nazev; }, [](E* e, const QString& v) { e->ORP_Nazev = v; });
    b.prop(
        "Kraj", [](E* e) { return e->Kraj; }, [](E* e, const QString& v) { e->Kraj = v; });
    b.prop(
        "Kraj_Nazev", [](E* e) { return e->Kraj_Nazev; }, [](E* e, const QString& v) { e->Kraj_Nazev = v; });
    b.prop(
        "Poznamka", [](E* e) { return e->Poznamka; }, [](E* e, const QString& v) { e->Poznamka = v; });
    b.prop(
         "SkupinyParcel", [](E* e) { return e->SkupinyParcel(); },
         [](E* e, Tgis_SkupinyParcel* v) { e->SetSkupinyParcel(v); })
        .never();
    // Each write adds one more group, so the property is a way to append and has nothing to read.
    b.writeOnly("NextSkupinaParcel", [](E* e, Tgis_SkupinaParcel* v) { e->AddSkupinaParcel(v); }).never();
    b.prop(
         "Parcely", [](E* e) { return e->Parcely(); }, [](E* e, Tgis_KParcely* v) { e->SetParcely(v); })
        .never();
    b.writeOnly("NextParcela", [](E* e, Tgis_Parcela* v) { e->AddParcela(v); }).never();
}

Tgis_SkupinyParcel* Tgis_Katastr::SkupinyParcel() const { return ChildOf<Tgis_SkupinyParcel>(this); }
// The former collection is freed here, not handed back to the caller.
void Tgis_Katastr::SetSkupinyParcel(Tgis_SkupinyParcel* v) { ReplaceChild(this, v); }
Tgis_KParcely* Tgis_Katastr::Parcely() const { return ChildOf<Tgis_KParcely>(this); }
void Tgis_Katastr::SetParcely(Tgis_KParcely* v) { ReplaceChild(this, v); }
bool Tgis_Katastr::NoSkupinaParcel() const { return Empty(SkupinyParcel()); }
bool Tgis_Katastr::NoParcela() const { return Empty(Parcely()); }

void Tgis_Katastr::AddSkupinaParcel(Tgis_SkupinaParcel* g)
{
    // A null group is ignored before EnsureChild, so it does not leave an empty collection behind.
    if (g) EnsureChild<Tgis_SkupinyParcel>(this)->AddAndUpdateRect(g);
}

void Tgis_Katastr::AddParcela(Tgis_Parcela* p)
{
    if (p) EnsureChild<Tgis_KParcely>(this)->AddAndUpdateRect(p);
}

Tgis_SkupinaParcel* Tgis_Katastr::GetSkupinaParcelCislo(qint32 aCislo) const
{
    // The collection may not exist yet; the loop's condition covers that, and the search ends in
    // null.
    Tgis_SkupinyParcel* c = SkupinyParcel();
    for (int i = 0; c && i < c->Count(); ++i)
        if (auto* g = dynamic_cast<Tgis_SkupinaParcel*>(c->Get(i)); g && g->Cislo == aCislo) return g;
    return nullptr;
}

Tgis_SkupinaParcel* Tgis_Katastr::CreateSkupinaParcelCislo(qint32 aCislo)
{
    if (Tgis_SkupinaParcel* g = GetSkupinaParcelCislo(aCislo)) return g;
    auto* g = new Tgis_SkupinaParcel();
    g->Cislo = aCislo;
    AddSkupinaParcel(g);
    return g;
}

Tgis_SkupinaParcel* Tgis_Katastr::GetSkupinaParcelComment(const QString& aComment) const
{
    // An empty comment and "0" both mean the group without a comment, kept under number 0; it is
    // sought by its number and not by its text.
    if (aComment.isEmpty() || aComment == QLatin1String("0")) return GetSkupinaParcelCislo(0);
    Tgis_SkupinyParcel* c = SkupinyParcel();
    for (int i = 0; c && i < c->Count(); ++i)
        if (auto* g = dynamic_cast<Tgis_SkupinaParcel*>(c->Get(i));
            g && SameAsciiCaseless(g->Comment, aComment))
            return g;
    return nullptr;
}

Tgis_SkupinaParcel* Tgis_Katastr::CreateSkupinaParcelComment(const QString& aComment)
{
    // The same rule as in the search, so that a second call finds the group the first one made.
    if (aComment.isEmpty() || aComment == QLatin1String("0")) return CreateSkupinaParcelCislo(0);
    if (Tgis_SkupinaParcel* g = GetSkupinaParcelComment(aComment)) return g;
    auto* g = new Tgis_SkupinaParcel();
    g->Comment = aComment;
    AddSkupinaParcel(g);
    // The number is the place in the list counted from one, so it can be set only after the group
    // was added: the first group gets 1, and one added behind a group 0 gets 2.
    g->Cislo = SkupinyParcel()->IndexOf(g) + 1;
    return g;
}

Tgis_Parcela* Tgis_Katastr::GetParcelaCislo(qint32 aParcis, qint32 aParpod, qint32 aKATUZE_KOD_PUV) const
{
    // A parcel is known by stem, subdivision and code of origin. A negative code matches any
    // origin, and then the first parcel with the two numbers is taken.
    Tgis_KParcely* c = Parcely();
    for (int i = 0; c && i < c->Count(); ++i)
        if (auto* p = dynamic_cast<Tgis_Parcela*>(c->Get(i)); p && p->Cislo == aParcis && p->PARPOD == aParpod
            && (aKATUZE_KOD_PUV < 0 || p->KATUZE_KOD_PUV == aKATUZE_KOD_PUV))
            return p;
    return nullptr;
}

Tgis_Parcela* Tgis_Katastr::CreateParcelaCislo(
    qint32 aParcis, qint32 aParpod, qint32 aKATUZE_KOD_PUV, Tgis_SkupinaParcel* aSKP)
{
    // A parcel that exists is returned as it is; the given group is not applied to it.
    if (Tgis_Parcela* p = GetParcelaCislo(aParcis, aParpod, aKATUZE_KOD_PUV)) return p;
    auto* p = new Tgis_Parcela();
    p->Cislo = aParcis;
    p->PARPOD = aParpod;
    // The wildcard -1 is not stored. A parcel made with it gets 0 and is found again by -1 as well
    // as by 0.
    p->KATUZE_KOD_PUV = aKATUZE_KOD_PUV < 0 ? 0 : aKATUZE_KOD_PUV;
    AddParcela(p);
    // A group of another area is passed over, which keeps a parcel and its group in the same area.
    if (aSKP && aSKP->GetKatastr() == this) p->SetSkupinaParcel(aSKP);
    return p;
}

// ---------------------------------------------------------------- Tgis_ParcelaElement

KAVRA_IMPLEMENT(Tgis_ParcelaElement, "E_Katastr")

void Tgis_ParcelaElement::DescribeClass(TClassBuilder<Tgis_ParcelaElement>& b)
{
    using E = Tgis_ParcelaElement;
    b.readOnly("Plocha", [](E* e) { return e->GetPlocha(); }).never();
    // 10000 square metres are one hectare, so a shape of 25000 reads 2.5.
    b.readOnly("Plocha_ha", [](E* e) { return e->GetPlocha() / 10000.0; }).never();
    b.prop(
        "Vymera", [](E* e) { return e->GetVymera(); }, [](E* e, double v) { e->Vymera = v; });
    // Adds to the stored area, which lets a script sum up several entries one after another.
    b.writeOnly("AddVymera", [](E* e, double v) { e->Vymera += v; }).never();
    // -1 tells of a missing area here, where the other numbers and texts fall back to 0 or empty.
    b.readOnly("KU_KOD", [](E* e) { return e->GetKatastr() ? e->GetKatastr()->Cislo : -1; }).never();
    b.readOnly("KU_KOD_", [](E* e) { return e->GetKatastr() ? e->GetKatastr()->Cislo_ : -1; }).never();
    b.readOnly("KU_Nazev", [](E* e) { return e->GetKatastr() ? e->GetKatastr()->Nazev : QString(); }).never();
    b.readOnly("ORP", [](E* e) { return e->GetKatastr() ? e->GetKatastr()->ORP : 0; }).never();
    b.readOnly("ORP_Nazev", [](E* e) {
         return e->GetKatastr() ? e->GetKatastr()->ORP_Nazev : QString();
     }).never();
    b.readOnly("Kraj", [](E* e) { return e->GetKatastr() ? e->GetKatastr()->Kraj : QString(); }).never();
    b.readOnly("Kraj_Nazev", [](E* e) {
         return e->GetKatastr() ? e->GetKatastr()->Kraj_Nazev : QString();
     }).never();
    b.readOnly("KU_Poznamka", [](E* e) {
         return e->GetKatastr() ? e->GetKatastr()->Poznamka : QString();
     }).never();
    b.prop(
        "KATPAR_KOD", [](E* e) { return e->KATPAR_KOD; }, [](E* e, qint32 v) { e->KATPAR_KOD = v; });
    b.prop(
        "KVAL_P", [](E* e) { return e->KVAL_P; }, [](E* e, quint8 v) { e->KVAL_P = v; });
    b.prop(
        "TEL_ID", [](E* e) { return e->TEL_ID; }, [](E* e, const QString& v) { e->TEL_ID = v; });
    b.prop(
         "Katastr", [](E* e) { return e->GetKatastr(); }, [](E* e, Tgis_Katastr* v) { e->SetKatastr(v); })
        .never();
    // Goes through the getters and setters of the parcel or the part, so writing a number here
    // follows their rules for changing the group.
    b.prop(
         "SKUPAR_CIS", [](E* e) { return e->GetSKUPAR_CIS(); }, [](E* e, qint32 v) { e->SetSKUPAR_CIS(v); })
        .never();
    b.prop(
         "SKUPAR_Comment", [](E* e) { return e->GetSKUPAR_Comment(); },
         [](E* e, const QString& v) { e->SetSKUPAR_Comment(v); })
        .never();
    b.readOnly("Multiparcela", [](E* e) { return e->Multiparcela(); }).never();
    b.readOnly("MultiVymera", [](E* e) { return e->MultiVymera(); }).never();
    b.readOnly("KUMajitel", [](E* e) {
         return e->GetKatastr() ? e->GetKatastr()->GetMajitel() : nullptr;
     }).never();
    b.readOnly("IsKUMajitel", [](E* e) { return e->GetKatastr() && e->GetKatastr()->GetMajitel(); }).never();
    b.readOnly("KUOLH", [](E* e) { return e->GetKatastr() ? e->GetKatastr()->GetOLH() : nullptr; }).never();
    b.readOnly("IsKUOLH", [](E* e) { return e->GetKatastr() && e->GetKatastr()->GetOLH(); }).never();
}

double Tgis_ParcelaElement::GetPlocha()
{
    // A shape that is no area, or none at all, counts as 0.
    auto* a = dynamic_cast<TAreaElement*>(GetGeometry());
    return a ? a->Area() : 0.0;
}

// ---------------------------------------------------------------- Tgis_Parcela

KAVRA_IMPLEMENT(Tgis_Parcela, "E_Katastr")

void Tgis_Parcela::DescribeClass(TClassBuilder<Tgis_Parcela>& b)
{
    using E = Tgis_Parcela;
    b.prop(
         "PARCIS", [](E* e) { return e->Cislo; }, [](E* e, qint32 v) { e->Cislo = v; })
        .never();
    // The sign of the number is part of the numbering kind, see ParSkuKn, so a displayed number
    // takes the absolute value.
    b.readOnly("PARCISAbs", [](E* e) { return qAbs(e->Cislo); }).never();
    b.prop(
        "PARPOD", [](E* e) { return e->PARPOD; }, [](E* e, qint32 v) { e->PARPOD = v; });
    b.prop(
        "KATUZE_KOD_PUV", [](E* e) { return e->KATUZE_KOD_PUV; },
        [](E* e, qint32 v) { e->KATUZE_KOD_PUV = v; });
    b.prop(
        "DRUH_CISLOVANI_PAR", [](E* e) { return e->DRUH_CISLOVANI_PAR; },
        [](E* e, qint32 v) { e->DRUH_CISLOVANI_PAR = v; });
    b.prop(
         "PAR_SKU_KN", [](E* e) { return e->ParSkuKn(); }, [](E* e, quint8 v) { e->SetParSkuKn(v); })
        .never();
    b.prop(
        "PK", [](E* e) { return e->PK; }, [](E* e, bool v) { e->PK = v; });
    b.prop(
        "LV", [](E* e) { return e->LV; }, [](E* e, qint32 v) { e->LV = v; });
    b.prop(
        "Kultura", [](E* e) { return e->Kultura; }, [](E* e, qint32 v) { e->Kultura = v; });
    b.prop(
        "Zpusob_Vyuziti", [](E* e) { return e->Zpusob_Vyuziti; },
        [](E* e, qint32 v) { e->Zpusob_Vyuziti = v; });
    b.prop(
        "ParZar", [](E* e) { return e->ParZar; }, [](E* e, bool v) { e->ParZar = v; });
    b.prop(
        "PUPFL", [](E* e) { return e->PUPFL; }, [](E* e, bool v) { e->PUPFL = v; });
    // Writing follows SetFlagText: an empty text leaves the flag as it is.
    b.prop(
         "ParZar_Text", [](E* e) { return AnoNe(e->ParZar); },
         [](E* e, const QString& v) { SetFlagText(e->ParZar, v); })
        .never();
    b.prop(
         "PUPFL_Text", [](E* e) { return AnoNe(e->PUPFL); },
         [](E* e, const QString& v) { SetFlagText(e->PUPFL, v); })
        .never();
    b.prop(
         "SkupinaParcel", [](E* e) { return e->GetSkupinaParcel(); },
         [](E* e, Tgis_SkupinaParcel* v) { e->SetSkupinaParcel(v); })
        .never();
}

QString Tgis_Parcela::GetName() const { return NumberSlash(Cislo, PARPOD); }
// Both numbers are overwritten in any case: "12" resets the subdivision to 0, and a text without a
// number gives 0 for the stem.
void Tgis_Parcela::SetName(const QString& name) { ParseSlash(name, Cislo, PARPOD); }

int Tgis_Parcela::PartCount() const
{
    // Counts the parts only, as a parcel can have children of other classes. The loops below use
    // Part(i) unchecked for every i under this count, so the two methods must keep counting the
    // same children.
    return const_cast<Tgis_Parcela*>(this)->GetClassCount(&Tgis_ParcelaCast::StaticClass());
}

Tgis_ParcelaCast* Tgis_Parcela::Part(int index) const
{
    auto* self = const_cast<Tgis_Parcela*>(this);
    // The index is used up by parts alone, since the cast is tested before the decrement. With the
    // children other, p1, p2 an index of 1 passes over other, goes to 0 at p1 and answers p2.
    // Beyond the last part the answer is null.
    for (int i = 0; i < self->Count(); ++i)
        if (auto* c = dynamic_cast<Tgis_ParcelaCast*>(self->Get(i)); c && index-- == 0) return c;
    return nullptr;
}

Tgis_SkupinaParcel* Tgis_Parcela::GetSkupinaParcel() const
{
    return HolderThrough<Tgis_SkupinaParcel, Tgis_Parcely>(this);
}
// Only the link of the whole parcel is moved. Parts with a group of their own keep it, and for
// them it goes before this one.
void Tgis_Parcela::SetSkupinaParcel(Tgis_SkupinaParcel* g) { MoveInto<Tgis_Parcely>(this, g); }
Tgis_Katastr* Tgis_Parcela::GetKatastr() const { return HolderThrough<Tgis_Katastr, Tgis_KParcely>(this); }

void Tgis_Parcela::SetKatastr(Tgis_Katastr* k)
{
    // A parcel always stands in some area: none keeps it where it is.
    if (k) MoveInto<Tgis_KParcely>(this, k);
}

quint8 Tgis_Parcela::ParSkuKn() const
{
    // The kind is packed in two values, the flag PK and the sign of the number: -12 gives 1 and 12
    // gives 2, or with PK on 4 and 5.
    if (PK) return Cislo < 0 ? 4 : 5;
    return Cislo < 0 ? 1 : 2;
}

void Tgis_Parcela::SetParSkuKn(quint8 k)
{
    // The sign is cleared first, so writing the same kind twice does not turn it back: -12 with
    // kind 4 becomes 12 and then -12 again.
    Cislo = qAbs(Cislo);
    // 1, 4 and 6 are the kinds that a negative number stands for, in step with both ParSkuKn
    // methods.
    if (k == 1 || k == 4 || k == 6) Cislo = -Cislo;
    PK = k > 2;
}

qint32 Tgis_Parcela::GetSKUPAR_CIS() const
{
    Tgis_SkupinaParcel* g = GetSkupinaParcel();
    // -1 stands for no group, because 0 is a real number: that of the group without a comment.
    return g ? g->Cislo : -1;
}

QString Tgis_Parcela::GetSKUPAR_Comment() const
{
    Tgis_SkupinaParcel* g = GetSkupinaParcel();
    return g ? g->Comment : QString();
}

double Tgis_Parcela::GetPlocha()
{
    // The sum of the parts; a shape set on the parcel itself is not counted.
    double sum = 0;
    for (int i = 0; i < PartCount(); ++i) sum += Part(i)->GetPlocha();
    return sum;
}

double Tgis_Parcela::MultiVymera() const
{
    // The same walk over the written areas of the parts, for comparison with the parcel's own
    // Vymera.
    double sum = 0;
    for (int i = 0; i < PartCount(); ++i) sum += Part(i)->GetVymera();
    return sum;
}

Tgis_Majitel* Tgis_Parcela::GetMajitel() const
{
    // The first part answers for the parcel. Whether the others agree is told by SameMajitel, so a
    // caller who needs certainty asks both.
    Tgis_ParcelaCast* first = Part(0);
    return first ? first->GetMajitel() : nullptr;
}

void Tgis_Parcela::SetMajitel(Tgis_Majitel* v)
{
    // The owner is stored on the parts and not on the parcel, so a parcel without parts has
    // nowhere to keep one, and parts added later do not get it.
    for (int i = 0; i < PartCount(); ++i) Part(i)->SetMajitel(v);
}

TGis_OLH* Tgis_Parcela::GetOLH() const
{
    Tgis_ParcelaCast* first = Part(0);
    return first ? first->GetOLH() : nullptr;
}

void Tgis_Parcela::SetOLH(TGis_OLH* v)
{
    for (int i = 0; i < PartCount(); ++i) Part(i)->SetOLH(v);
}

namespace {

// Walking the parts: the first with a holder sets the reference, any
// later one that differs (none included) breaks the agreement.
template <class H> bool PartsAgree(const Tgis_Parcela* p, H* (Tgis_ParcelaCast::*get)() const)
{
    H* reference = nullptr;
    for (int i = 0; i < p->PartCount(); ++i) {
        H* h = (p->Part(i)->*get)();
        // For the holders none, A, A the result is true, for A, none it is false, and so it is for
        // A, B. A parcel without parts, or with no holder on any part, agrees.
        if (!reference) {
            reference = h;
            continue;
        }
        if (h != reference) return false;
    }
    return true;
}

}  // namespace

bool Tgis_Parcela::SameMajitel() const
{
    return PartsAgree<Tgis_Majitel>(this, &Tgis_ParcelaCast::GetMajitel);
}
bool Tgis_Parcela::SameOLH() const { return PartsAgree<TGis_OLH>(this, &Tgis_ParcelaCast::GetOLH); }

Tgis_ParcelaCast* Tgis_Parcela::GetParcastPKCislo(qint32 aPKCis, qint32 aPKPod, bool aGP, bool useGP) const
{
    // With useGP off the value of aGP is ignored and parts of both kinds match. The first match in
    // child order is returned; GetNextParcastPKCislo goes on from there.
    for (int i = 0; i < PartCount(); ++i)
        if (Tgis_ParcelaCast* c = Part(i);
            c->PKCIS == aPKCis && c->PKPOD == aPKPod && (!useGP || c->GP == aGP))
            return c;
    return nullptr;
}

Tgis_ParcelaCast* Tgis_Parcela::GetParcastPKCisloDil(
    qint32 aPKCis, qint32 aPKPod, qint32 aPKDil, bool aGP, bool useGP) const
{
    for (int i = 0; i < PartCount(); ++i)
        if (Tgis_ParcelaCast* c = Part(i);
            c->PKCIS == aPKCis && c->PKPOD == aPKPod && c->PK_Dil == aPKDil && (!useGP || c->GP == aGP))
            return c;
    return nullptr;
}

Tgis_ParcelaCast* Tgis_Parcela::GetParcastDil(qint32 aPKDil, bool aGP, bool useGP) const
{
    // Compares only the share number, so parts with different PKCIS can match.
    for (int i = 0; i < PartCount(); ++i)
        if (Tgis_ParcelaCast* c = Part(i); c->PK_Dil == aPKDil && (!useGP || c->GP == aGP)) return c;
    return nullptr;
}

Tgis_ParcelaCast* Tgis_Parcela::GetParcastID(const QString& aID) const
{
    for (int i = 0; i < PartCount(); ++i)
        if (Tgis_ParcelaCast* c = Part(i); c->aID == aID) return c;
    return nullptr;
}

namespace {

// The first part after the given one (or from the first) that answers.
template <class Test> Tgis_ParcelaCast* NextPart(Tgis_Parcela* parcel, Tgis_ParcelaCast* after, Test test)
{
    // The search starts behind the given part, in places among all children and not in part
    // numbers. Handing each result back in until null comes visits every match once, provided the
    // children do not change meanwhile.
    const int from = after ? parcel->IndexOf(after) + 1 : 0;
    for (int i = from; i < parcel->Count(); ++i)
        if (auto* c = dynamic_cast<Tgis_ParcelaCast*>(parcel->Get(i)); c && test(c)) return c;
    return nullptr;
}

}  // namespace

Tgis_ParcelaCast* Tgis_Parcela::GetNextParcastPKCislo(
    Tgis_ParcelaCast* aParcast, qint32 aPKCis, qint32 aPKPod, bool aGP, bool useGP) const
{
    return NextPart(const_cast<Tgis_Parcela*>(this), aParcast, [&](Tgis_ParcelaCast* c) {
        return c->PKCIS == aPKCis && c->PKPOD == aPKPod && (!useGP || c->GP == aGP);
    });
}

Tgis_ParcelaCast* Tgis_Parcela::GetNextParcastPKCisloDil(
    Tgis_ParcelaCast* aParcast, qint32 aPKCis, qint32 aPKPod, qint32 aPKDil, bool aGP, bool useGP) const
{
    return NextPart(const_cast<Tgis_Parcela*>(this), aParcast, [&](Tgis_ParcelaCast* c) {
        return c->PKCIS == aPKCis && c->PKPOD == aPKPod && c->PK_Dil == aPKDil && (!useGP || c->GP == aGP);
    });
}

Tgis_ParcelaCast* Tgis_Parcela::GetNextParcastDil(
    Tgis_ParcelaCast* aParcast, qint32 aPKDil, bool aGP, bool useGP) const
{
    return NextPart(const_cast<Tgis_Parcela*>(this), aParcast,
        [&](Tgis_ParcelaCast* c) { return c->PK_Dil == aPKDil && (!useGP || c->GP == aGP); });
}

Tgis_ParcelaCast* Tgis_Parcela::GetParCastByXY(double aX, double aY) const
{
    // Asks the parts in their order and takes the first one with a shape at the point; where parts
    // overlap, the earlier one wins.
    return NextPart(const_cast<Tgis_Parcela*>(this), nullptr,
        [&](Tgis_ParcelaCast* c) { return c->GetSimpleGeometryByXY(aX, aY, 0) != nullptr; });
}

Tgis_ParcelaCast* Tgis_Parcela::CreateParCast()
{
    auto* c = new Tgis_ParcelaCast();
    // The parcel owns the part from here on. The caller gets a pointer to fill in, not something
    // to free.
    AddElement(c);
    return c;
}

Tgis_ParcelaCast* Tgis_Parcela::CreateParcastPKCislo(qint32 aPKCis, qint32 aPKPod)
{
    // Searched with GP left out, so a part with GP set is returned too and no second one with the
    // same numbers is made.
    if (Tgis_ParcelaCast* c = GetParcastPKCislo(aPKCis, aPKPod, false, false)) return c;
    Tgis_ParcelaCast* c = CreateParCast();
    c->PKCIS = aPKCis;
    c->PKPOD = aPKPod;
    return c;
}

Tgis_ParcelaCast* Tgis_Parcela::CreateParcastPKCisloDil(qint32 aPKCis, qint32 aPKPod, qint32 aPKDil)
{
    if (Tgis_ParcelaCast* c = GetParcastPKCisloDil(aPKCis, aPKPod, aPKDil, false, false)) return c;
    Tgis_ParcelaCast* c = CreateParCast();
    c->PKCIS = aPKCis;
    c->PKPOD = aPKPod;
    c->PK_Dil = aPKDil;
    return c;
}

Tgis_ParcelaCast* Tgis_Parcela::CreateParcastDil(qint32 aPKDil)
{
    if (Tgis_ParcelaCast* c = GetParcastDil(aPKDil, false, false)) return c;
    Tgis_ParcelaCast* c = CreateParCast();
    c->PK_Dil = aPKDil;
    return c;
}

Tgis_ParcelaCast* Tgis_Parcela::CreateParcastID(const QString& aID)
{
    // As in the other creating methods, the key is the only field set on a new part; the rest is
    // for the caller.
    if (Tgis_ParcelaCast* c = GetParcastID(aID)) return c;
    Tgis_ParcelaCast* c = CreateParCast();
    c->aID = aID;
    return c;
}

// ---------------------------------------------------------------- Tgis_ParcelaCast

KAVRA_IMPLEMENT(Tgis_ParcelaCast, "E_Katastr")

namespace {

// A value of the part's parcel: the neutral one without a parcel.
template <class R> R OfParcel(const Tgis_ParcelaCast* c, R (*read)(Tgis_Parcela*), R neutral)
{
    // The callers name R explicitly: only then does a lambda without captures turn into the
    // function pointer asked for here, as the type could not be deduced from it.
    Tgis_Parcela* p = c->GetParcela();
    return p ? read(p) : neutral;
}

}  // namespace

void Tgis_ParcelaCast::DescribeClass(TClassBuilder<Tgis_ParcelaCast>& b)
{
    using E = Tgis_ParcelaCast;
    using P = Tgis_Parcela;
    b.prop(
         "Parcela", [](E* e) { return e->GetParcela(); }, [](E* e, Tgis_Parcela* v) { e->SetParcela(v); })
        .never();
    // The number belongs to the parcel, so a write through one part renumbers all its parts.
    // Without a parcel it reads 0 and a write is dropped.
    b.prop(
         "PARCIS",
         [](E* e) {
             return OfParcel<qint32>(
                 e, [](P* p) { return p->Cislo; }, 0);
         },
         [](E* e, qint32 v) {
             if (P* p = e->GetParcela()) p->Cislo = v;
         })
        .never();
    b.prop(
         "PARPOD",
         [](E* e) {
             return OfParcel<qint32>(
                 e, [](P* p) { return p->PARPOD; }, 0);
         },
         [](E* e, qint32 v) {
             if (P* p = e->GetParcela()) p->PARPOD = v;
         })
        .never();
    b.readOnly("PARCISAbs", [](E* e) {
         return OfParcel<qint32>(
             e, [](P* p) { return qAbs(p->Cislo); }, 0);
     }).never();
    b.readOnly("KATUZE_KOD_PUV", [](E* e) {
         return OfParcel<qint32>(
             e, [](P* p) { return p->KATUZE_KOD_PUV; }, 0);
     }).never();
    b.prop(
        "LV", [](E* e) { return e->LV; }, [](E* e, qint32 v) { e->LV = v; });
    // The parcel's value, shared by its parts; KulturaC below is the part's own. PUPFL and PUPFLc
    // stand in the same relation.
    b.prop(
         "Kultura",
         [](E* e) {
             return OfParcel<qint32>(
                 e, [](P* p) { return p->Kultura; }, 0);
         },
         [](E* e, qint32 v) {
             if (P* p = e->GetParcela()) p->Kultura = v;
         })
        .never();
    b.prop(
        "Zpusob_Vyuziti", [](E* e) { return e->Zpusob_Vyuziti; },
        [](E* e, qint32 v) { e->Zpusob_Vyuziti = v; });
    b.prop(
         "PUPFL",
         [](E* e) {
             return OfParcel<bool>(
                 e, [](P* p) { return p->PUPFL; }, false);
         },
         [](E* e, bool v) {
             if (P* p = e->GetParcela()) p->PUPFL = v;
         })
        .never();
    b.prop(
         "PUPFL_Text",
         [](E* e) {
             return AnoNe(OfParcel<bool>(
                 e, [](P* p) { return p->PUPFL; }, false));
         },
         [](E* e, const QString& v) {
             if (P* p = e->GetParcela()) SetFlagText(p->PUPFL, v);
         })
        .never();
    b.readOnly("PAR_Vymera", [](E* e) {
         return OfParcel<double>(
             e, [](P* p) { return p->GetVymera(); }, 0.0);
     }).never();
    b.prop(
        "LVC", [](E* e) { return e->LVC; }, [](E* e, qint32 v) { e->LVC = v; });
    b.prop(
        "KulturaC", [](E* e) { return e->KulturaC; }, [](E* e, qint32 v) { e->KulturaC = v; });
    b.prop(
        "DRUH_CISLOVANI_PAR", [](E* e) { return e->DRUH_CISLOVANI_PAR; },
        [](E* e, qint32 v) { e->DRUH_CISLOVANI_PAR = v; });
    b.prop(
        "ParZar", [](E* e) { return e->ParZar; }, [](E* e, bool v) { e->ParZar = v; });
    b.prop(
        "PUPFLc", [](E* e) { return e->PUPFLc; }, [](E* e, bool v) { e->PUPFLc = v; });
    b.prop(
        "PKCIS", [](E* e) { return e->PKCIS; }, [](E* e, qint32 v) { e->PKCIS = v; });
    b.prop(
        "PKPOD", [](E* e) { return e->PKPOD; }, [](E* e, qint32 v) { e->PKPOD = v; });
    b.prop(
        "PK_Dil", [](E* e) { return e->PK_Dil; }, [](E* e, qint32 v) { e->PK_Dil = v; });
    b.prop(
         "PK", [](E* e) { return e->PKCIS > 0; },
         [](E* e, bool v) {
             if (P* p = e->GetParcela()) p->PK = v;
         })
        .never();
    b.prop(
        "GP", [](E* e) { return e->GP; }, [](E* e, bool v) { e->GP = v; });
    b.prop(
        "NEP", [](E* e) { return e->NEP; }, [](E* e, bool v) { e->NEP = v; });
    b.prop(
        "SuperID", [](E* e) { return e->SuperID; }, [](E* e, qint32 v) { e->SuperID = v; });
    b.prop(
        "Zmena", [](E* e) { return e->Zmena; }, [](E* e, const QString& v) { e->Zmena = v; });
    b.prop(
        "Poznamka", [](E* e) { return e->Poznamka; }, [](E* e, const QString& v) { e->Poznamka = v; });
    b.prop(
        "ATR_PUV", [](E* e) { return e->ATR_PUV; }, [](E* e, qint32 v) { e->ATR_PUV = v; });
    b.prop(
         "PAR_SKU_KN", [](E* e) { return e->ParSkuKn(); }, [](E* e, quint8 v) { e->SetParSkuKn(v); })
        .never();
    b.readOnly("PARCAST", [](E* e) { return e->PARCAST(); }).never();
    b.prop(
         "SkupinaParcel", [](E* e) { return e->GetSkupinaParcel(); },
         [](E* e, Tgis_SkupinaParcel* v) { e->SetSkupinaParcel(v); })
        .never();
    // A part without a parcel has no name to show, which "?" makes visible.
    b.readOnly("ParName", [](E* e) {
         P* p = e->GetParcela();
         return p ? p->GetName() : QStringLiteral("?");
     }).never();
    b.readOnly("ParNameAbs", [](E* e) {
         P* p = e->GetParcela();
         return p ? NumberSlash(qAbs(p->Cislo), p->PARPOD) : QStringLiteral("?");
     }).never();
    // For lists where the stem was already printed in the row above: -12 with subdivision 3 gives
    // "../3", and without a subdivision the plain 12 is shown.
    b.readOnly("ParNameAbsDTTO", [](E* e) {
         P* p = e->GetParcela();
         if (!p) return QStringLiteral("?");
         return p->PARPOD > 0 ? QStringLiteral("../%1").arg(p->PARPOD) : QString::number(qAbs(p->Cislo));
     }).never();
    // Both numbers are read from and written to the part itself, so the parcel does not matter
    // here.
    b.prop(
         "PKName", [](E* e) { return NumberSlash(e->PKCIS, e->PKPOD); },
         [](E* e, const QString& v) { ParseSlash(v, e->PKCIS, e->PKPOD); })
        .never();
    b.readOnly("PKNameDtto", [](E* e) {
         return e->PKPOD > 0 ? QStringLiteral("../%1").arg(e->PKPOD) : QString::number(e->PKCIS);
     }).never();
    b.readOnly("PK_Text", [](E* e) { return AnoNe(e->PKCIS > 0); }).never();
    b.prop(
         "GP_Text", [](E* e) { return AnoNe(e->GP); }, [](E* e, const QString& v) { SetFlagText(e->GP, v); })
        .never();
    b.prop(
         "NEP_TEXT", [](E* e) { return AnoNe(e->NEP); },
         [](E* e, const QString& v) { SetFlagText(e->NEP, v); })
        .never();
    b.prop(
         "ParZar_Text", [](E* e) { return AnoNe(e->ParZar); },
         [](E* e, const QString& v) { SetFlagText(e->ParZar, v); })
        .never();
    b.prop(
         "PUPFLc_Text", [](E* e) { return AnoNe(e->PUPFLc); },
         [](E* e, const QString& v) { SetFlagText(e->PUPFLc, v); })
        .never();
}

Tgis_Parcela* Tgis_ParcelaCast::GetParcela() const { return LinkOf<Tgis_Parcela>(this); }

// Leaving the old parcel shifts the places of the parts behind this one there, and with them the
// numbers in their names.
void Tgis_ParcelaCast::SetParcela(Tgis_Parcela* p) { SetLinkOf<Tgis_Parcela>(this, p); }

qint32 Tgis_ParcelaCast::PARCAST() const
{
    Tgis_Parcela* p = GetParcela();
    if (!p) return 0;
    // The number is the place among the parts counted from one. It is not stored, so it changes
    // when an earlier part goes; 0 means no parcel.
    for (int i = 0; i < p->PartCount(); ++i)
        if (p->Part(i) == this) return i + 1;
    return 0;
}

QString Tgis_ParcelaCast::GetName() const
{
    Tgis_Parcela* p = GetParcela();
    if (!p) return QStringLiteral("?");
    // The place is added only when there is something to tell apart: the second of two parts of
    // 12/3 is "12/3.2", a single part is just "12/3".
    return p->PartCount() > 1 ? p->GetName() + QLatin1Char('.') + QString::number(PARCAST()) : p->GetName();
}

void Tgis_ParcelaCast::SetName(const QString& name)
{
    // Cut at the first dot, so "12/3.2" renames the parcel to 12/3. The place behind the dot is
    // ignored, and all parts of the parcel change their names along.
    if (Tgis_Parcela* p = GetParcela()) p->SetName(name.section(QLatin1Char('.'), 0, 0));
}

Tgis_SkupinaParcel* Tgis_ParcelaCast::GetPCSkupinaParcel() const
{
    // The link of the part alone, without looking at the parcel's group.
    return HolderThrough<Tgis_SkupinaParcel, Tgis_ParCasti>(this);
}

void Tgis_ParcelaCast::SetPCSkupinaParcel(Tgis_SkupinaParcel* g) { MoveInto<Tgis_ParCasti>(this, g); }

Tgis_SkupinaParcel* Tgis_ParcelaCast::GetSkupinaParcel() const
{
    // The part's own link goes before the parcel's, so a leftover own link would hide a change of
    // the parcel's group.
    if (Tgis_SkupinaParcel* own = GetPCSkupinaParcel()) return own;
    Tgis_Parcela* p = GetParcela();
    return p ? p->GetSkupinaParcel() : nullptr;
}

void Tgis_ParcelaCast::SetSkupinaParcel(Tgis_SkupinaParcel* g)
{
    Tgis_Parcela* p = GetParcela();
    // Compares the effective group, so a part that already gets g through its parcel is not given
    // a link of its own.
    if (!p || GetSkupinaParcel() == g) return;
    if (p->PartCount() == 1) {
        // A parcel with one part is grouped as a whole. The part's own link must go, or it would
        // outrank the group the parcel gets on the next line.
        SetPCSkupinaParcel(nullptr);
        p->SetSkupinaParcel(g);
        return;
    }
    SetPCSkupinaParcel(g);
    // Read now, as the parcel may lose its group below. Say the parcel is in g1 and its second
    // part goes to g2: the first part has no link of its own and gets g1, and then the parcel
    // leaves g1, so both parts end where they should be.
    Tgis_SkupinaParcel* parcelGroup = p->GetSkupinaParcel();
    bool allInG = true;
    for (int i = 0; i < p->PartCount(); ++i) {
        Tgis_ParcelaCast* c = p->Part(i);
        if (!c->GetPCSkupinaParcel()) c->SetPCSkupinaParcel(parcelGroup);
        // Checked after the fill-in above, so that inherited groups count as well.
        if (c->GetPCSkupinaParcel() != g) allInG = false;
    }
    if (allInG) {
        // Back to a whole parcel: when the first part follows the second into g2, the parcel joins
        // g2 and the single links are dropped. A parcel is thus grouped either as a whole or by
        // its parts.
        p->SetSkupinaParcel(g);
        for (int i = 0; i < p->PartCount(); ++i) p->Part(i)->SetPCSkupinaParcel(nullptr);
    } else {
        // The parts are in different groups and each has its own link by now, so the parcel itself
        // must stand in none.
        p->SetSkupinaParcel(nullptr);
    }
}

quint8 Tgis_ParcelaCast::ParSkuKn() const
{
    const qint32 parcis = OfParcel<qint32>(
        this, [](Tgis_Parcela* p) { return p->Cislo; }, 0);
    // The order decides when several marks are set: NEP goes before GP, and GP before PKCIS. A
    // part with GP on and a parcel number of -12 gives 6, with 12 it gives 7.
    if (NEP) return 3;
    if (GP) return parcis < 0 ? 6 : 7;
    if (PKCIS > 0) return parcis < 0 ? 4 : 5;
    return parcis < 0 ? 1 : 2;
}

void Tgis_ParcelaCast::SetParSkuKn(quint8 k)
{
    GP = k > 5;
    if (k == 3) NEP = true;
    if (Tgis_Parcela* p = GetParcela()) p->SetParSkuKn(k);
}

Tgis_Katastr* Tgis_ParcelaCast::GetKatastr() const
{
    Tgis_Parcela* p = GetParcela();
    return p ? p->GetKatastr() : nullptr;
}

void Tgis_ParcelaCast::SetKatastr(Tgis_Katastr* k)
{
    // The whole parcel moves, and its other parts with it.
    if (Tgis_Parcela* p = GetParcela()) p->SetKatastr(k);
}

qint32 Tgis_ParcelaCast::GetSKUPAR_CIS() const
{
    Tgis_SkupinaParcel* g = GetSkupinaParcel();
    return g ? g->Cislo : -1;
}

QString Tgis_ParcelaCast::GetSKUPAR_Comment() const
{
    Tgis_SkupinaParcel* g = GetSkupinaParcel();
    return g ? g->Comment : QString();
}

bool Tgis_ParcelaCast::Multiparcela() const
{
    Tgis_Parcela* p = GetParcela();
    return p && p->Multiparcela();
}

double Tgis_ParcelaCast::MultiVymera() const
{
    // The sum over all parts of the parcel and not just this one, so that a single row can show
    // the total.
    Tgis_Parcela* p = GetParcela();
    return p ? p->MultiVymera() : 0.0;
}

Tgis_Majitel* Tgis_ParcelaCast::GetMajitel() const
{
    // The area's owner overrules the part's own link. The own one stays stored under it and shows
    // again once the area has none.
    Tgis_Katastr* k = GetKatastr();
    if (Tgis_Majitel* m = k ? k->GetMajitel() : nullptr) return m;
    return Tgis_KatastralElement::GetMajitel();
}

TGis_OLH* Tgis_ParcelaCast::GetOLH() const
{
    Tgis_Katastr* k = GetKatastr();
    if (TGis_OLH* o = k ? k->GetOLH() : nullptr) return o;
    return Tgis_KatastralElement::GetOLH();
}

// ---------------------------------------------------------------- Tgis_SkupinaParcel

KAVRA_IMPLEMENT(Tgis_SkupinaParcel, "E_Katastr")

void Tgis_SkupinaParcel::DescribeClass(TClassBuilder<Tgis_SkupinaParcel>& b)
{
    using E = Tgis_SkupinaParcel;
    b.prop(
        "Comment", [](E* e) { return e->Comment; }, [](E* e, const QString& v) { e->Comment = v; });
    b.prop(
         "Parcely", [](E* e) { return e->Parcely(); }, [](E* e, Tgis_Parcely* v) { e->SetParcely(v); })
        .never();
    b.writeOnly("NextParcela", [](E* e, Tgis_Parcela* v) { e->AddParcela(v); }).never();
    b.prop(
         "ParCasti", [](E* e) { return e->ParCasti(); }, [](E* e, Tgis_ParCasti* v) { e->SetParCasti(v); })
        .never();
    b.writeOnly("NextParCast", [](E* e, Tgis_ParcelaCast* v) { e->AddParCast(v); }).never();
    b.readOnly("Porosty", [](E* e) { return e->Porosty(); }).never();
    b.writeOnly("NextPorost", [](E* e, TElement* v) { e->AddPorost(v); }).never();
    b.readOnly("Skupiny", [](E* e) { return e->Skupiny(); }).never();
    b.writeOnly("NextSkupina", [](E* e, TElement* v) { e->AddSkupina(v); }).never();
    // Only true acts; writing false leaves the links alone.
    b.writeOnly("Disconnect", [](E* e, bool v) {
         if (v) e->Disconnect();
     }).never();
    b.readOnly("ForestConnected", [](E* e) { return e->ForestConnected(); }).never();
    b.readOnly("NoParcela", [](E* e) { return Empty(e->Parcely()); }).never();
    b.readOnly("NoParcast", [](E* e) { return Empty(e->ParCasti()); }).never();
    b.readOnly("NoPorosty", [](E* e) { return Empty(e->Porosty()); }).never();
    b.readOnly("NoSkupiny", [](E* e) { return Empty(e->Skupiny()); }).never();
    // The group has no sheet number of its own and shows that of its first part, or 0 without
    // parts.
    b.readOnly("LV", [](E* e) {
         Tgis_ParcelaCast* c = e->GetFirstParCast();
         return c ? c->LV : 0;
     }).never();
    b.readOnly("LVc", [](E* e) {
         Tgis_ParcelaCast* c = e->GetFirstParCast();
         return c ? c->LVC : 0;
     }).never();
}

Tgis_Parcely* Tgis_SkupinaParcel::Parcely() const { return ChildOf<Tgis_Parcely>(this); }
// Frees the former list. The parcels in it lose this link, while their place in the area is a link
// of another class.
void Tgis_SkupinaParcel::SetParcely(Tgis_Parcely* v) { ReplaceChild(this, v); }
Tgis_ParCasti* Tgis_SkupinaParcel::ParCasti() const { return ChildOf<Tgis_ParCasti>(this); }
void Tgis_SkupinaParcel::SetParCasti(Tgis_ParCasti* v) { ReplaceChild(this, v); }
TForest_ParcelConnectionEntity* Tgis_SkupinaParcel::Porosty() const
{
    return ChildOf<TForest_ParcelConnectionEntity>(this);
}
TForest_ParcelDetailConnectionEntity* Tgis_SkupinaParcel::Skupiny() const
{
    return ChildOf<TForest_ParcelDetailConnectionEntity>(this);
}

void Tgis_SkupinaParcel::AddParcela(Tgis_Parcela* p)
{
    // Joins the group without leaving another one; to move a parcel, SetSkupinaParcel on the
    // parcel does both steps.
    if (p) EnsureChild<Tgis_Parcely>(this)->AddAndUpdateRect(p);
}

void Tgis_SkupinaParcel::AddParCast(Tgis_ParcelaCast* c)
{
    if (c) EnsureChild<Tgis_ParCasti>(this)->AddAndUpdateRect(c);
}

void Tgis_SkupinaParcel::AddPorost(TElement* stand)
{
    auto* c = EnsureChild<TForest_ParcelConnectionEntity>(this);
    // The test keeps a stand from being linked twice in the same container, so that one removal is
    // enough.
    if (stand && !stand->IsMyOwner(c)) c->AddElement(stand);
}

void Tgis_SkupinaParcel::AddSkupina(TElement* standGroup)
{
    auto* c = EnsureChild<TForest_ParcelDetailConnectionEntity>(this);
    // Stand groups follow the same rule in a container of their own, apart from the whole stands.
    if (standGroup && !standGroup->IsMyOwner(c)) c->AddElement(standGroup);
}

void Tgis_SkupinaParcel::RemoveParcela(TElement* p)
{
    // Without a collection there is nothing to remove, and none is made for the purpose.
    if (Tgis_Parcely* c = Parcely()) c->RemoveElement(p);
}

void Tgis_SkupinaParcel::RemoveParCast(TElement* e)
{
    if (Tgis_ParCasti* c = ParCasti()) c->RemoveElement(e);
}

void Tgis_SkupinaParcel::RemovePorost(TElement* stand)
{
    if (TForest_ParcelConnectionEntity* c = Porosty()) c->RemoveElement(stand);
}

void Tgis_SkupinaParcel::RemoveSkupina(TElement* standGroup)
{
    if (TForest_ParcelDetailConnectionEntity* c = Skupiny()) c->RemoveElement(standGroup);
}

// Frees both containers and so drops every link at once; the next AddPorost or AddSkupina makes a
// new one.
void Tgis_SkupinaParcel::Disconnect()
{
    // The containers only hold links: the forest units stay where they
    // are in their own collections.
    if (TForest_ParcelConnectionEntity* c = Porosty()) FreeElement(c);
    if (TForest_ParcelDetailConnectionEntity* c = Skupiny()) FreeElement(c);
}

// Looks at the contents, as an empty container may be left after the last unit was removed.
bool Tgis_SkupinaParcel::ForestConnected() const { return !Empty(Porosty()) || !Empty(Skupiny()); }

Tgis_ParcelaCast* Tgis_SkupinaParcel::GetFirstParCast() const
{
    // Parts held one by one go before whole parcels. The answer stands for the group in LV,
    // GetMajitel and GetOLH, so the order of the lists decides what these show.
    if (Tgis_ParCasti* c = ParCasti())
        for (int i = 0; i < c->Count(); ++i)
            if (auto* part = dynamic_cast<Tgis_ParcelaCast*>(c->Get(i))) return part;
    if (Tgis_Parcely* c = Parcely())
        for (int i = 0; i < c->Count(); ++i)
            if (auto* p = dynamic_cast<Tgis_Parcela*>(c->Get(i))) return p->Part(0);
    return nullptr;
}

Tgis_Parcela* Tgis_SkupinaParcel::GetParcelaCislo(
    qint32 aParcis, qint32 aParpod, qint32 aKATUZE_KOD_PUV) const
{
    // Unlike the search of the area, the origin must match exactly here: -1 is no wildcard.
    Tgis_Parcely* c = Parcely();
    for (int i = 0; c && i < c->Count(); ++i)
        if (auto* p = dynamic_cast<Tgis_Parcela*>(c->Get(i));
            p && p->Cislo == aParcis && p->PARPOD == aParpod && p->KATUZE_KOD_PUV == aKATUZE_KOD_PUV)
            return p;
    return nullptr;
}

Tgis_Parcela* Tgis_SkupinaParcel::CreateParcelaCislo(qint32 aParcis, qint32 aParpod, qint32 aKATUZE_KOD_PUV)
{
    if (Tgis_Parcela* p = GetParcelaCislo(aParcis, aParpod, aKATUZE_KOD_PUV)) return p;
    auto* p = new Tgis_Parcela();
    p->Cislo = aParcis;
    p->PARPOD = aParpod;
    p->KATUZE_KOD_PUV = aKATUZE_KOD_PUV;
    // The parcel is put in this group only. It has no area until SetKatastr gives it one, as the
    // area is reached through another collection.
    AddParcela(p);
    return p;
}

Tgis_Katastr* Tgis_SkupinaParcel::GetKatastr() const
{
    return HolderThrough<Tgis_Katastr, Tgis_SkupinyParcel>(this);
}

Tgis_Majitel* Tgis_SkupinaParcel::GetMajitel() const
{
    // The area first, as for a single part; only without an owner there does the first part
    // answer.
    Tgis_Katastr* k = GetKatastr();
    if (Tgis_Majitel* m = k ? k->GetMajitel() : nullptr) return m;
    Tgis_ParcelaCast* c = GetFirstParCast();
    return c ? c->GetMajitel() : nullptr;
}

TGis_OLH* Tgis_SkupinaParcel::GetOLH() const
{
    Tgis_Katastr* k = GetKatastr();
    if (TGis_OLH* o = k ? k->GetOLH() : nullptr) return o;
    Tgis_ParcelaCast* c = GetFirstParCast();
    return c ? c->GetOLH() : nullptr;
}

namespace {

// Reaches both kinds of members, whole parcels and single parts. The setter is a pointer to the
// base class's method, so a parcel passes the value on to its parts only because its own version
// is called through a virtual one.
template <class H>
void WriteToMembers(const Tgis_SkupinaParcel* g, H* value, void (Tgis_KatastralElement::*set)(H*))
{
    if (Tgis_Parcely* c = g->Parcely())
        for (int i = 0; i < c->Count(); ++i)
            if (auto* p = dynamic_cast<Tgis_Parcela*>(c->Get(i))) (p->*set)(value);
    if (Tgis_ParCasti* c = g->ParCasti())
        for (int i = 0; i < c->Count(); ++i)
            if (auto* part = dynamic_cast<Tgis_ParcelaCast*>(c->Get(i))) (part->*set)(value);
}

template <class H>
bool MembersAgree(const Tgis_SkupinaParcel* g, H* (Tgis_KatastralElement::*get)() const,
    bool (Tgis_KatastralElement::*same)() const)
{
    // The group's own answer is the measure for all members. A group without members agrees, since
    // there is nothing to compare.
    H* own = (g->*get)();
    if (Tgis_Parcely* c = g->Parcely())
        for (int i = 0; i < c->Count(); ++i)
            if (auto* p = dynamic_cast<Tgis_Parcela*>(c->Get(i)); p && (!(p->*same)() || (p->*get)() != own))
                return false;
    if (Tgis_ParCasti* c = g->ParCasti())
        for (int i = 0; i < c->Count(); ++i)
            if (auto* part = dynamic_cast<Tgis_ParcelaCast*>(c->Get(i)); part && (part->*get)() != own)
                return false;
    return true;
}

}  // namespace

void Tgis_SkupinaParcel::SetMajitel(Tgis_Majitel* v)
{
    WriteToMembers<Tgis_Majitel>(this, v, &Tgis_KatastralElement::SetMajitel);
}

void Tgis_SkupinaParcel::SetOLH(TGis_OLH* v)
{
    WriteToMembers<TGis_OLH>(this, v, &Tgis_KatastralElement::SetOLH);
}

bool Tgis_SkupinaParcel::SameMajitel() const
{
    return MembersAgree<Tgis_Majitel>(
        this, &Tgis_KatastralElement::GetMajitel, &Tgis_KatastralElement::SameMajitel);
}

bool Tgis_SkupinaParcel::SameOLH() const
{
    return MembersAgree<TGis_OLH>(this, &Tgis_KatastralElement::GetOLH, &Tgis_KatastralElement::SameOLH);
}

// ---------------------------------------------------------------- Tgis_ParcelaCast_Props

KAVRA_IMPLEMENT(Tgis_ParcelaCast_Props, "E_Katastr")

namespace {

// A plain stored field of the record, published under its name.
template <auto Member> void Field(TClassBuilder<Tgis_ParcelaCast_Props>& b, const char* name)
{
    using E = Tgis_ParcelaCast_Props;
    using V = std::remove_cvref_t<decltype(std::declval<E&>().*Member)>;
    // The type is taken from the member, so a field listed with the wrong type cannot happen; the
    // name is given by hand and has to match the one asked for.
    b.prop(
        QString::fromLatin1(name), [](E* e) { return e->*Member; }, [](E* e, V v) { e->*Member = v; });
}

// A value computed from the fields: writing it does nothing.
template <class G> void Computed(TClassBuilder<Tgis_ParcelaCast_Props>& b, const char* name, G read)
{
    using E = Tgis_ParcelaCast_Props;
    using R = decltype(read(static_cast<E*>(nullptr)));
    // The setter is there and ignores its value, so code that writes all names of a part into the
    // record is not refused. The type comes from the reader without calling it, which is why a
    // null pointer will do.
    b.prop(QString::fromLatin1(name), read, [](E*, R) {}).never();
}

}  // namespace

void Tgis_ParcelaCast_Props::DescribeClass(TClassBuilder<Tgis_ParcelaCast_Props>& b)
{
    using E = Tgis_ParcelaCast_Props;
    Field<&E::aID>(b, "aID");
    Field<&E::Vymera>(b, "Vymera");
    Field<&E::KU_KOD>(b, "KU_KOD");
    Field<&E::KU_KOD_>(b, "KU_KOD_");
    Field<&E::KU_Nazev>(b, "KU_Nazev");
    Field<&E::ORP>(b, "ORP");
    Field<&E::ORP_Nazev>(b, "ORP_Nazev");
    Field<&E::Kraj>(b, "Kraj");
    Field<&E::Kraj_Nazev>(b, "Kraj_Nazev");
    Field<&E::KATPAR_KOD>(b, "KATPAR_KOD");
    Field<&E::SKUPAR_CIS>(b, "SKUPAR_CIS");
    Field<&E::SKUPAR_Comment>(b, "SKUPAR_Comment");
    Field<&E::KVAL_P>(b, "KVAL_P");
    Field<&E::TEL_ID>(b, "TEL_ID");
    Field<&E::KATUZE_KOD_PUV>(b, "KATUZE_KOD_PUV");
    Field<&E::PARCIS>(b, "PARCIS");
    Field<&E::PARPOD>(b, "PARPOD");
    Field<&E::LV>(b, "LV");
    Field<&E::LVC>(b, "LVC");
    Field<&E::PAR_Vymera>(b, "PAR_Vymera");
    Field<&E::Kultura>(b, "Kultura");
    Field<&E::ParZar>(b, "ParZar");
    Field<&E::PUPFL>(b, "PUPFL");
    Field<&E::PUPFLc>(b, "PUPFLc");
    Field<&E::PKCIS>(b, "PKCIS");
    Field<&E::PKPOD>(b, "PKPOD");
    Field<&E::PK_Dil>(b, "PK_Dil");
    Field<&E::SuperID>(b, "SuperID");
    Field<&E::GP>(b, "GP");
    Field<&E::NEP>(b, "NEP");
    Field<&E::Zmena>(b, "Zmena");
    Field<&E::Poznamka>(b, "Poznamka");
    Field<&E::ATR_PUV>(b, "ATR_PUV");
    Field<&E::Vlastnik>(b, "Vlastnik");
    Field<&E::MAJ_DRUH>(b, "MAJ_DRUH");
    Field<&E::MAJ_KOD>(b, "MAJ_KOD");
    Field<&E::MAJ_Name>(b, "MAJ_Name");
    Field<&E::MAJ_Adresa>(b, "MAJ_Adresa");
    Computed(b, "PARCISAbs", [](E* e) { return qAbs(e->PARCIS); });
    Computed(b, "PAR_SKU_KN", [](E* e) { return e->ParSkuKn(); });
    Computed(b, "PK", [](E* e) { return e->PKCIS > 0; });
    // A record describes one part without its parcel, so it always counts as the first.
    Computed(b, "PARCAST", [](E*) { return qint32(1); });
    Computed(b, "ParName", [](E* e) { return NumberSlash(e->PARCIS, e->PARPOD); });
    Computed(b, "ParNameAbs", [](E* e) { return NumberSlash(qAbs(e->PARCIS), e->PARPOD); });
    Computed(b, "ParNameAbsDTTO", [](E* e) {
        return e->PARPOD > 0 ? QStringLiteral("../%1").arg(e->PARPOD) : QString::number(qAbs(e->PARCIS));
    });
    Computed(b, "PKName", [](E* e) { return NumberSlash(e->PKCIS, e->PKPOD); });
    Computed(b, "PKNameDtto", [](E* e) {
        return e->PKPOD > 0 ? QStringLiteral("../%1").arg(e->PKPOD) : QString::number(e->PKCIS);
    });
    Computed(b, "PK_Text", [](E* e) { return AnoNe(e->PKCIS > 0); });
    Computed(b, "GP_Text", [](E* e) { return AnoNe(e->GP); });
    Computed(b, "NEP_TEXT", [](E* e) { return AnoNe(e->NEP); });
    Computed(b, "ParZar_Text", [](E* e) { return AnoNe(e->ParZar); });
    Computed(b, "PUPFL_Text", [](E* e) { return AnoNe(e->PUPFL); });
    Computed(b, "PUPFLc_Text", [](E* e) { return AnoNe(e->PUPFLc); });
    b.writeOnly("AssignBy", [](E* e, TElement* v) { e->AssignBy(v); }).never();
}

quint8 Tgis_ParcelaCast_Props::ParSkuKn() const
{
    // The same order and the same codes as in Tgis_ParcelaCast::ParSkuKn, from the copied values.
    // A change there has to be made here too, or a record and its part will differ.
    if (NEP) return 3;
    if (GP) return PARCIS < 0 ? 6 : 7;
    if (PKCIS > 0) return PARCIS < 0 ? 4 : 5;
    return PARCIS < 0 ? 1 : 2;
}

void Tgis_ParcelaCast_Props::AssignBy(TElement* source)
{
    if (auto* other = dynamic_cast<Tgis_ParcelaCast_Props*>(source)) {
        // Copying onto itself would change nothing.
        if (other == this) return;
        // Every field; the element's own identity (name, owners) stays.
        const QString name = GetName();
        const int n = GetPublishedPropCount(other);
        for (int i = 0; i < n; ++i) {
            // Walks the published properties of the other record, so a field added to
            // DescribeClass is copied without a change here. The name is kept aside above and
            // written back after the loop, as it may be among them.
            const TPropInfo* prop = other->ClassType().PropAt(i);
            if (prop && prop->CanRead() && prop->CanWrite() && prop->IsStoredFor(other))
                prop->set(this, prop->get(other));
        }
        SetName(name);
        return;
    }
    auto* c = dynamic_cast<Tgis_ParcelaCast*>(source);
    // Any other class, and null, leaves the record as it was.
    if (!c) return;
    // The four links are looked up once. Each may be null, and then its fields get neutral values,
    // so nothing from an earlier assignment stays behind.
    Tgis_Katastr* k = c->GetKatastr();
    Tgis_SkupinaParcel* g = c->GetSkupinaParcel();
    Tgis_Parcela* p = c->GetParcela();
    // The effective owner, so that of the area when it has one.
    Tgis_Majitel* m = c->GetMajitel();
    aID = c->aID;
    Vymera = c->GetVymera();
    // -1 and "0" are the values the part's own properties give without an area, a group or an
    // owner; the record has to read the same.
    KU_KOD = k ? k->Cislo : -1;
    KU_KOD_ = k ? k->Cislo_ : -1;
    KU_Nazev = k ? k->Nazev : QString();
    ORP = k ? k->ORP : 0;
    ORP_Nazev = k ? k->ORP_Nazev : QString();
    Kraj = k ? k->Kraj : QString();
    Kraj_Nazev = k ? k->Kraj_Nazev : QString();
    KATPAR_KOD = c->KATPAR_KOD;
    SKUPAR_CIS = g ? g->Cislo : -1;
    SKUPAR_Comment = g ? g->Comment : QString();
    KVAL_P = c->KVAL_P;
    TEL_ID = c->TEL_ID;
    KATUZE_KOD_PUV = p ? p->KATUZE_KOD_PUV : 0;
    PARCIS = p ? p->Cislo : 0;
    PARPOD = p ? p->PARPOD : 0;
    LV = c->LV;
    LVC = c->LVC;
    // The whole parcel's area, beside the part's own in Vymera.
    PAR_Vymera = p ? p->GetVymera() : 0;
    Kultura = p ? p->Kultura : 0;
    ParZar = c->ParZar;
    PUPFL = p && p->PUPFL;
    PUPFLc = c->PUPFLc;
    PKCIS = c->PKCIS;
    PKPOD = c->PKPOD;
    PK_Dil = c->PK_Dil;
    SuperID = c->SuperID;
    GP = c->GP;
    NEP = c->NEP;
    Zmena = c->Zmena;
    Poznamka = c->Poznamka;
    ATR_PUV = c->ATR_PUV;
    Vlastnik = m ? m->Cislo : QStringLiteral("0");
    MAJ_DRUH = m ? m->MajDruh() : 0;
    MAJ_KOD = m ? m->MajKod() : QStringLiteral("0");
    MAJ_Name = m ? m->FullName() : QString();
    // A copy of this moment: later changes to the part, its parcel or its owner do not reach the
    // record.
    MAJ_Adresa = m ? m->Adresa : QString();
}

// ---------------------------------------------------------------- Tgis_ParcelModel

KAVRA_IMPLEMENT(Tgis_ParcelModel, "E_Katastr")

namespace {
// Levels of the cursor chain, used as indexes, from the outermost in. SetCursor clears everything
// behind the one it sets, so the order matters and pParCast has to stay last.
enum ParcelLevel { pKatastr, pSkupina, pParcela, pParCast };
}

void Tgis_ParcelModel::DescribeClass(TClassBuilder<Tgis_ParcelModel>& b)
{
    using E = Tgis_ParcelModel;
    b.prop(
         "ActualKatastr", [](E* e) { return e->ActualKatastr(); },
         [](E* e, Tgis_Katastr* v) { e->SetActualKatastr(v); })
        .never();
    b.prop(
         "ActualSkupinaParcel", [](E* e) { return e->ActualSkupinaParcel(); },
         [](E* e, Tgis_SkupinaParcel* v) { e->SetActualSkupinaParcel(v); })
        .never();
    b.prop(
         "ActualParcela", [](E* e) { return e->ActualParcela(); },
         [](E* e, Tgis_Parcela* v) { e->SetActualParcela(v); })
        .never();
    b.prop(
         "ActualParCast", [](E* e) { return e->ActualParCast(); },
         [](E* e, Tgis_ParcelaCast* v) { e->SetActualParCast(v); })
        .never();
    // Writing a number moves the cursor to that area. With AutoCreate a missing one is made;
    // without it the cursor becomes null and the read gives -1.
    b.prop(
         "Katastr_Cislo", [](E* e) { return e->ActualKatastr() ? e->ActualKatastr()->Cislo : -1; },
         [](E* e, qint32 v) { e->AutoCreate ? e->CreateKatastrCislo(v) : e->GetKatastrCislo(v); })
        .never();
    b.prop(
         "SkupinaParcel_Cislo",
         [](E* e) { return e->ActualSkupinaParcel() ? e->ActualSkupinaParcel()->Cislo : -1; },
         [](E* e, qint32 v) { e->AutoCreate ? e->CreateSkupinaParcelCislo(v) : e->GetSkupinaParcelCislo(v); })
        .never();
    b.prop(
         "SkupinaParcel_Comment",
         [](E* e) { return e->ActualSkupinaParcel() ? e->ActualSkupinaParcel()->Comment : QString(); },
         [](E* e, const QString& v) { e->GetSkupinaParcelComment(v); })
        .never();
    // Reads as stem and subdivision, "12/0" included. The text written may also carry the code of
    // origin behind a backslash, which is not shown when read.
    b.prop(
         "Parcela_CisloPodlomeni",
         [](E* e) {
             Tgis_Parcela* p = e->ActualParcela();
             return p ? QStringLiteral("%1/%2").arg(p->Cislo).arg(p->PARPOD) : QString();
         },
         [](E* e, const QString& v) {
             qint32 parcis = 0;
             qint32 parpod = 0;
             qint32 puv = -1;
             ParseParcelText(v, parcis, parpod, puv);
             e->AutoCreate ? e->CreateParcelaCislo(parcis, parpod, puv)
                           : e->GetParcelaCislo(parcis, parpod, puv);
         })
        .never();
    b.prop(
         "ParCastPK_CisloPodlomeni",
         [](E* e) {
             Tgis_ParcelaCast* c = e->ActualParCast();
             return c ? QStringLiteral("%1/%2").arg(c->PKCIS).arg(c->PKPOD) : QString();
         },
         [](E* e, const QString& v) {
             qint32 pkcis = 0;
             qint32 pkpod = 0;
             ParseSlash(v, pkcis, pkpod);
             e->GetParCastPKCislo(pkcis, pkpod, false, false);
         })
        .never();
    // A script hands the model read from a cadastre's file over.
    b.writeOnly("TakeKatastrs", [](E* e, TElement* v) {
         e->TakeKatastrs(dynamic_cast<Tgis_ParcelModel*>(v));
     }).never();
    b.prop(
        "AutoCreate", [](E* e) { return e->AutoCreate; }, [](E* e, bool v) { e->AutoCreate = v; });
    b.prop(
        "Version", [](E* e) { return e->Version; }, [](E* e, qint32 v) { e->Version = v; });
    b.prop(
         "FullTest", [](E* e) { return e->FullTest; }, [](E* e, bool v) { e->FullTest = v; })
        .never();
    b.writeOnly("UpdateAll", [](E* e, bool) { e->UpdateAll(); }).never();
    b.writeOnly("Sort", [](E* e, bool) { e->Sort(); }).never();
    // Unlinks the forest units from each group of each area; false does nothing.
    b.writeOnly("Disconnect", [](E* e, bool v) {
         if (!v) return;
         for (int i = 0; i < e->Count(); ++i)
             if (auto* k = dynamic_cast<Tgis_Katastr*>(e->Get(i)))
                 if (Tgis_SkupinyParcel* groups = k->SkupinyParcel())
                     for (int j = 0; j < groups->Count(); ++j)
                         if (auto* g = dynamic_cast<Tgis_SkupinaParcel*>(groups->Get(j))) g->Disconnect();
     }).never();
}

void Tgis_ParcelModel::SetCursor(int level, TElement* e)
{
    m_cursor[level] = ElementHandle(e);
    // What was chosen deeper belonged to the former element, so it must not remain: a new area
    // clears group, parcel and part, a new parcel only the part.
    for (int l = level + 1; l <= pParCast; ++l) m_cursor[l] = 0;
}

Tgis_Katastr* Tgis_ParcelModel::ActualKatastr() const
{
    // Looked up from the handle on each read. The cast also covers 0, the value of a cleared
    // cursor, and all four getters work alike.
    return dynamic_cast<Tgis_Katastr*>(ElementFromHandle(m_cursor[pKatastr]));
}
Tgis_SkupinaParcel* Tgis_ParcelModel::ActualSkupinaParcel() const
{
    return dynamic_cast<Tgis_SkupinaParcel*>(ElementFromHandle(m_cursor[pSkupina]));
}
Tgis_Parcela* Tgis_ParcelModel::ActualParcela() const
{
    return dynamic_cast<Tgis_Parcela*>(ElementFromHandle(m_cursor[pParcela]));
}
Tgis_ParcelaCast* Tgis_ParcelModel::ActualParCast() const
{
    return dynamic_cast<Tgis_ParcelaCast*>(ElementFromHandle(m_cursor[pParCast]));
}
void Tgis_ParcelModel::SetActualKatastr(Tgis_Katastr* v) { SetCursor(pKatastr, v); }
void Tgis_ParcelModel::SetActualSkupinaParcel(Tgis_SkupinaParcel* v) { SetCursor(pSkupina, v); }
void Tgis_ParcelModel::SetActualParcela(Tgis_Parcela* v) { SetCursor(pParcela, v); }
void Tgis_ParcelModel::SetActualParCast(Tgis_ParcelaCast* v) { SetCursor(pParCast, v); }

Tgis_Katastr* Tgis_ParcelModel::GetKatastrCislo(qint32 aCislo)
{
    // A match with the current area returns at once and keeps the deeper cursors. Any other search
    // sets the cursor and clears them, and a miss leaves all four empty.
    if (Tgis_Katastr* k = ActualKatastr(); k && k->Cislo == aCislo) return k;
    Tgis_Katastr* found = nullptr;
    for (int i = 0; i < Count() && !found; ++i)
        if (auto* k = dynamic_cast<Tgis_Katastr*>(Get(i)); k && k->Cislo == aCislo) found = k;
    SetActualKatastr(found);
    return found;
}

Tgis_Katastr* Tgis_ParcelModel::CreateKatastrCislo(qint32 aCislo)
{
    if (Tgis_Katastr* k = GetKatastrCislo(aCislo)) return k;
    auto* k = new Tgis_Katastr();
    k->Cislo = aCislo;
    // Added to the model first and made current after that, so the cursor never points at an area
    // outside the model.
    AddElement(k);
    SetActualKatastr(k);
    return k;
}

Tgis_SkupinaParcel* Tgis_ParcelModel::GetSkupinaParcelCislo(qint32 aCislo)
{
    // The shortcut keeps the parcel and part cursors, while a search in the area clears them, even
    // when it finds nothing.
    if (Tgis_SkupinaParcel* g = ActualSkupinaParcel(); g && g->Cislo == aCislo) return g;
    Tgis_Katastr* k = ActualKatastr();
    if (!k) return nullptr;
    Tgis_SkupinaParcel* g = k->GetSkupinaParcelCislo(aCislo);
    SetActualSkupinaParcel(g);
    return g;
}

Tgis_SkupinaParcel* Tgis_ParcelModel::CreateSkupinaParcelCislo(qint32 aCislo)
{
    // Without a current area nothing is made and null is returned, as a group cannot stand outside
    // an area.
    Tgis_Katastr* k = ActualKatastr();
    if (!k) return nullptr;
    Tgis_SkupinaParcel* g = k->CreateSkupinaParcelCislo(aCislo);
    // Always clears the parcel and part cursors, even when the group existed and was current
    // already.
    SetActualSkupinaParcel(g);
    return g;
}

Tgis_SkupinaParcel* Tgis_ParcelModel::GetSkupinaParcelComment(const QString& aComment)
{
    // Sought in the current area only, and without a shortcut, so each call resets the deeper
    // cursors.
    Tgis_Katastr* k = ActualKatastr();
    if (!k) return nullptr;
    Tgis_SkupinaParcel* g = k->GetSkupinaParcelComment(aComment);
    SetActualSkupinaParcel(g);
    return g;
}

Tgis_SkupinaParcel* Tgis_ParcelModel::CreateSkupinaParcelComment(const QString& aComment)
{
    Tgis_Katastr* k = ActualKatastr();
    if (!k) return nullptr;
    Tgis_SkupinaParcel* g = k->CreateSkupinaParcelComment(aComment);
    SetActualSkupinaParcel(g);
    return g;
}

Tgis_Parcela* Tgis_ParcelModel::GetParcelaCislo(qint32 aParcis, qint32 aParpod, qint32 aKATUZE_KOD_PUV)
{
    // The same test as in the area's search, a negative origin matching any, so the shortcut
    // accepts just what the search would.
    auto matches = [&](const Tgis_Parcela* p) {
        return p && p->Cislo == aParcis && p->PARPOD == aParpod
            && (aKATUZE_KOD_PUV < 0 || p->KATUZE_KOD_PUV == aKATUZE_KOD_PUV);
    };
    if (Tgis_Parcela* p = ActualParcela(); matches(p)) return p;
    Tgis_Katastr* k = ActualKatastr();
    if (!k) return nullptr;
    Tgis_Parcela* p = k->GetParcelaCislo(aParcis, aParpod, aKATUZE_KOD_PUV);
    // The group has to be set first: doing so clears the parcel cursor, and in the other order the
    // parcel just found would be lost.
    SetActualSkupinaParcel(p ? p->GetSkupinaParcel() : nullptr);
    SetActualParcela(p);
    return p;
}

Tgis_Parcela* Tgis_ParcelModel::CreateParcelaCislo(qint32 aParcis, qint32 aParpod, qint32 aKATUZE_KOD_PUV)
{
    Tgis_Katastr* k = ActualKatastr();
    if (!k) return nullptr;
    // The current group is handed on, and a new parcel joins it. One that exists keeps its group,
    // which may then differ from the group cursor.
    Tgis_Parcela* p = k->CreateParcelaCislo(aParcis, aParpod, aKATUZE_KOD_PUV, ActualSkupinaParcel());
    // The group cursor stays: the next parcels join the same group.
    m_cursor[pParcela] = ElementHandle(p);
    m_cursor[pParCast] = 0;
    return p;
}

Tgis_ParcelaCast* Tgis_ParcelModel::CreateParCast()
{
    // Works only after a parcel was found or made; each call adds another part, whatever the
    // parcel holds.
    Tgis_Parcela* p = ActualParcela();
    if (!p) return nullptr;
    Tgis_ParcelaCast* c = p->CreateParCast();
    SetActualParCast(c);
    return c;
}

// The common path of the part methods: take the current parcel, ask it, make the answer current.
// Without a parcel the cursor is left alone and null returned; with one, a miss sets the part
// cursor to null.
template <class F> Tgis_ParcelaCast* Tgis_ParcelModel::OnCursorParcel(F lookup)
{
    Tgis_Parcela* p = ActualParcela();
    if (!p) return nullptr;
    Tgis_ParcelaCast* c = lookup(p);
    SetActualParCast(c);
    return c;
}

Tgis_ParcelaCast* Tgis_ParcelModel::GetParCastPKCislo(qint32 aPKCis, qint32 aPKPod, bool aGP, bool useGP)
{
    return OnCursorParcel([&](Tgis_Parcela* p) { return p->GetParcastPKCislo(aPKCis, aPKPod, aGP, useGP); });
}

Tgis_ParcelaCast* Tgis_ParcelModel::GetParCastPKCisloDil(
    qint32 aPKCis, qint32 aPKPod, qint32 aPKDil, bool aGP, bool useGP)
{
    return OnCursorParcel(
        [&](Tgis_Parcela* p) { return p->GetParcastPKCisloDil(aPKCis, aPKPod, aPKDil, aGP, useGP); });
}

Tgis_ParcelaCast* Tgis_ParcelModel::GetParCastDil(qint32 aPKDil, bool aGP, bool useGP)
{
    return OnCursorParcel([&](Tgis_Parcela* p) { return p->GetParcastDil(aPKDil, aGP, useGP); });
}

Tgis_ParcelaCast* Tgis_ParcelModel::GetParCastID(const QString& aID)
{
    return OnCursorParcel([&](Tgis_Parcela* p) { return p->GetParcastID(aID); });
}

Tgis_ParcelaCast* Tgis_ParcelModel::CreateParCastPKCislo(qint32 aPKCis, qint32 aPKPod)
{
    // The parcel decides whether a part exists already; here it only becomes current in either
    // case.
    return OnCursorParcel([&](Tgis_Parcela* p) { return p->CreateParcastPKCislo(aPKCis, aPKPod); });
}

Tgis_ParcelaCast* Tgis_ParcelModel::CreateParCastPKCisloDil(qint32 aPKCis, qint32 aPKPod, qint32 aPKDil)
{
    return OnCursorParcel(
        [&](Tgis_Parcela* p) { return p->CreateParcastPKCisloDil(aPKCis, aPKPod, aPKDil); });
}

Tgis_ParcelaCast* Tgis_ParcelModel::CreateParCastDil(qint32 aPKDil)
{
    return OnCursorParcel([&](Tgis_Parcela* p) { return p->CreateParcastDil(aPKDil); });
}

Tgis_ParcelaCast* Tgis_ParcelModel::CreateParCastID(const QString& aID)
{
    return OnCursorParcel([&](Tgis_Parcela* p) { return p->CreateParcastID(aID); });
}

void Tgis_ParcelModel::ParseParcelText(const QString& text, qint32& parcis, qint32& parpod, qint32& katuzePuv)
{
    // The results are set before anything is read, so each early return leaves valid values: no
    // subdivision and any origin.
    parcis = 0;
    parpod = 0;
    katuzePuv = -1;
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    const QString left = (slash < 0 ? text : text.left(slash)).trimmed();
    const QString right = slash < 0 ? QString() : text.mid(slash + 1).trimmed();
    // "12/3\705" gives 12, 3 and 705, and "12/3" gives 12, 3 and -1. A backslash counts only
    // behind the slash, so "12\705" is no number and gives 0.
    parcis = IntOr(left, 0);
    if (right.isEmpty()) return;
    const qsizetype back = right.indexOf(QLatin1Char('\\'));
    const QString pod = (back < 0 ? right : right.left(back)).trimmed();
    const QString puv = back < 0 ? QString() : right.mid(back + 1).trimmed();
    bool ok = false;
    parpod = IntOr(pod, 0, &ok);
    // The origin is read only behind a good subdivision: "12/x\705" gives 12, 0 and -1. An origin
    // that is no number gives -1 too, so any origin matches.
    if (!ok || puv.isEmpty()) return;
    katuzePuv = IntOr(puv, -1);
}

void Tgis_ParcelModel::UpdateAll()
{
    // Goes from the inside out, so that every holder is updated after what it holds: parcels,
    // their list, the group, the list of groups, and the area last.
    for (int i = 0; i < Count(); ++i) {
        auto* k = dynamic_cast<Tgis_Katastr*>(Get(i));
        if (!k) continue;
        if (Tgis_SkupinyParcel* groups = k->SkupinyParcel()) {
            for (int j = 0; j < groups->Count(); ++j) {
                auto* g = dynamic_cast<Tgis_SkupinaParcel*>(groups->Get(j));
                if (!g) continue;
                if (Tgis_Parcely* whole = g->Parcely()) {
                    for (int n = 0; n < whole->Count(); ++n)
                        if (auto* r = dynamic_cast<TRectEntity*>(whole->Get(n))) r->Update();
                    whole->Update();
                }
                if (Tgis_ParCasti* parts = g->ParCasti()) parts->Update();
                g->Update();
            }
            groups->Update();
        }
        // The area's own list is updated as well, since a parcel without a group is reached only
        // here.
        if (Tgis_KParcely* parcels = k->Parcely()) {
            for (int n = 0; n < parcels->Count(); ++n)
                if (auto* r = dynamic_cast<TRectEntity*>(parcels->Get(n))) r->Update();
            parcels->Update();
        }
        k->Update();
    }
}

void Tgis_ParcelModel::Sort()
{
    // Areas and groups are ordered by their name as a number, parcels by stem and then by
    // subdivision, so 12/2 comes before 12/10.
    TSortElementsByInteger byName;
    byName.PropertyName = QStringLiteral("Name");
    TSortElementsBy2Integers byNumbers;
    byNumbers.PropertyName = QStringLiteral("Parcis");
    byNumbers.PropertyName1 = QStringLiteral("Parpod");
    auto sort = [](TSortElements& tool, TEntity* e) {
        if (!e) return;
        tool.SetInput(e);
        tool.DoIt();
        // The tool lets go of the collection once it is sorted, as it is used for the next one and
        // outlives none of them on purpose of a link.
        tool.SetInput(nullptr);
    };
    sort(byName, this);
    for (int i = 0; i < Count(); ++i) {
        auto* k = dynamic_cast<Tgis_Katastr*>(Get(i));
        if (!k) continue;
        sort(byNumbers, k->Parcely());
        Tgis_SkupinyParcel* groups = k->SkupinyParcel();
        sort(byName, groups);
        for (int j = 0; groups && j < groups->Count(); ++j)
            if (auto* g = dynamic_cast<Tgis_SkupinaParcel*>(groups->Get(j))) {
                sort(byNumbers, g->Parcely());
                // One tool serves parcels and parts, because a part publishes the two numbers of
                // its parcel under the same names.
                sort(byNumbers, g->ParCasti());
            }
    }
}

namespace {

// Every part of an area, through its parcels.
template <class F> void ForEachPart(Tgis_Katastr* area, F f)
{
    // Takes a null area, so a failed search can be passed straight in. The callback must not add
    // or remove parcels or parts of this area, as the loops go by index.
    Tgis_KParcely* parcels = area ? area->Parcely() : nullptr;
    for (int i = 0; parcels && i < parcels->Count(); ++i)
        if (auto* parcel = dynamic_cast<Tgis_Parcela*>(parcels->Get(i)))
            for (int j = 0; j < parcel->PartCount(); ++j)
                if (Tgis_ParcelaCast* part = parcel->Part(j)) f(parcel, part);
}

}  // namespace

int Tgis_ParcelModel::TakeKatastrs(Tgis_ParcelModel* source)
{
    // Taking from itself would add nothing.
    if (!source || source == this) return 0;
    int given = 0;
    for (int i = 0; i < source->Count(); ++i) {
        auto* from = dynamic_cast<Tgis_Katastr*>(source->Get(i));
        if (!from) continue;
        // The search moves this model's cursor, which ends on the last area taken. The name is
        // filled in only for an area made here; one already present keeps its own.
        Tgis_Katastr* to = GetKatastrCislo(from->Cislo);
        if (!to) {
            to = CreateKatastrCislo(from->Cislo);
            to->Nazev = from->Nazev;
        }
        ForEachPart(from, [&](Tgis_Parcela* parcel, Tgis_ParcelaCast* part) {
            TGeometry* shape = part->GetGeometry();
            // Returning before the lookups means that a parcel without any shape in the source is
            // not made here.
            if (!shape) return;
            // -1 accepts a parcel of any origin, so a parcel known here under another code gets
            // the shape and no twin is made.
            Tgis_Parcela* here = to->GetParcelaCislo(parcel->Cislo, parcel->PARPOD, -1);
            if (!here) {
                here = to->CreateParcelaCislo(parcel->Cislo, parcel->PARPOD, parcel->KATUZE_KOD_PUV, nullptr);
                // Only new parcels and parts get the written area; values already in this model
                // are not touched by a file that brings shapes.
                here->Vymera = parcel->Vymera;
            }
            Tgis_ParcelaCast* target = here->GetParcastID(part->aID);
            if (!target) {
                target = here->CreateParcastID(part->aID);
                target->Vymera = part->Vymera;
            }
            // The shape is shared until the source goes.
            target->SetGeometry(shape);
            ++given;
        });
    }
    // The rectangles are updated once at the end and not after each shape.
    UpdateAll();
    return given;
}

bool Tgis_ParcelModel::KatastrLoaded(qint32 aCislo)
{
    bool loaded = false;
    // One shape on any part is enough. An unknown number reads as not loaded, and the search moves
    // the area cursor in either case.
    ForEachPart(GetKatastrCislo(aCislo), [&](Tgis_Parcela*, Tgis_ParcelaCast* part) {
        if (part->GetGeometry()) loaded = true;
    });
    return loaded;
}

void Tgis_ParcelModel::DropKatastrShapes(qint32 aCislo)
{
    // Parcels, parts, groups and owners stay; only the shapes go, after which KatastrLoaded gives
    // false until they are taken again.
    ForEachPart(
        GetKatastrCislo(aCislo), [](Tgis_Parcela*, Tgis_ParcelaCast* part) { part->SetGeometry(nullptr); });
    UpdateAll();
}

void Tgis_ParcelModel::FreeAll()
{
    // Clears all four cursors, as setting the outermost empties the deeper ones, before the
    // elements they refer to are freed.
    SetActualKatastr(nullptr);
    TRectEntity::FreeAll();
}
