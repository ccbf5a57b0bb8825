// The query engine of a forest set: finding by value, aggregates, bulk
// writes, sorting and the ordered searches over a sorted set, plus the name
// index behind the lookups by name.
#include "forest/element/forestelement.h"

#include "core/model/notices.h"
#include "core/model/properties.h"
#include "core/text/textutils.h"
#include "platform/ui/userinteraction.h"

#include <QLocale>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <mutex>

namespace {

// The element as a forest set; none when it is not one. Answered from the
// class the element is registered as, which is what a dynamic_cast would
// find (every set class is registered), without its cost: every record a
// walk makes or frees tells its sets.
TLesniMnozina* AsForestSet(TElement* e)
{
    // Null in gives null out, and the class check is what makes the static_cast valid.
    return e && e->InheritsFrom(&TLesniMnozina::StaticClass()) ? static_cast<TLesniMnozina*>(e) : nullptr;
}

const QChar kQuote = QLatin1Char('"');

void ShowInfo(const QString& text) { dx::ui::ui().message(text); }

// Below this many children a scan is as quick as the hash.
constexpr int kIndexFrom = 16;

// Names are nearly always plain ASCII, which folds to lower case here without
// Qt's general folding (a table walk and a new text for every name); any
// other character takes the general way, so the key is the same.
QString IndexKey(const QString& name)
{
    // The first loop only looks for something to fold and stops at the first capital. "r 1" passes
    // through it and is returned as it is, while "R 1" stops at once and goes on to the copying
    // loop, which gives "r 1".
    const qsizetype n = name.size();
    const QChar* p = name.constData();
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c >= 0x80) return name.toCaseFolded();
        if (c >= u'A' && c <= u'Z') break;
    }
    if (i == n) return name;  // nothing to fold: the text is shared
    QString key(n, Qt::Uninitialized);
    QChar* q = key.data();
    // Starts again at 0 because the part already looked at has to be copied as well. A non-ASCII
    // character further on still abandons the copy for the general folding.
    for (qsizetype j = 0; j < n; ++j) {
        const char16_t c = p[j].unicode();
        if (c >= 0x80) return name.toCaseFolded();
        q[j] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
    }
    return key;
}

// Whether the name folds to the key, without making the folded text when
// the name is plain ASCII.
bool FoldsTo(const QString& name, const QString& key)
{
    const qsizetype n = name.size();
    const QChar* p = name.constData();
    const QChar* k = key.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c >= 0x80) return IndexKey(name) == key;
        // The length check comes first, so a name longer than the key does not read past the key's
        // end.
        if (i >= key.size() || k[i].unicode() != (c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c)) {
            // An ASCII-only name folds to itself in length; a non-ASCII
            // character further on may still change the whole answer.
            for (qsizetype j = i + 1; j < n; ++j)
                if (p[j].unicode() >= 0x80) return IndexKey(name) == key;
            return false;
        }
    }
    // All characters of the name agreed, but the key may be longer: "R 1" against "r 10" gets here
    // and is refused by length.
    return n == key.size();
}

// The children at this moment.
std::vector<TElement*> Children(const TEntity* set)
{
    // A copy, so a caller may add to or change the set while it walks the result. A set without a
    // list gives an empty vector; null slots are copied too, which is why the callers test each
    // element.
    std::vector<TElement*> out;
    if (const TSuperList* l = set->List()) out.assign(l->begin(), l->end());
    return out;
}

// A property of the elements read by name; the property is looked up once
// per class, not once per element.
class TPropReader {
public:
    explicit TPropReader(QString name) : m_name(std::move(name)) { }
    const TPropInfo* Of(TElement* e)
    {
        const TClassInfo* ci = &e->ClassType();
        // Just the last class seen is remembered. In a set of mixed classes the property is looked
        // up again at each change of class, and a class without the property is remembered as
        // null.
        if (ci != m_cls) {
            m_cls = ci;
            m_prop = ci->Prop(m_name);
        }
        return m_prop;
    }
    bool Has(TElement* e) { return Of(e) != nullptr; }
    QString Text(TElement* e)
    {
        const TPropInfo* p = Of(e);
        // A missing or unreadable property reads as empty text, so a search for an empty value
        // matches such elements too.
        if (!p || !p->CanRead()) return QString();
        if (p->getText) {
            QString store;
            return p->getText(*p, e, store);
        }
        return PropValueToText(e, *p);
    }
    qint32 Integer(TElement* e)
    {
        const TPropInfo* p = Of(e);
        // Integer properties are read directly; properties of other kinds go through the element's
        // own conversion by name.
        if (p && p->getOrdinal && (p->kind == tkInteger || p->kind == tkInt64))
            return qint32(p->getOrdinal(*p, e));
        return e->GetPropertyLongIntByName(m_name);
    }

private:
    QString m_name;
    const TClassInfo* m_cls = nullptr;
    const TPropInfo* m_prop = nullptr;
};

// The form in which values are compared: " ab " and "AB" are equal.
QString Loose(const QString& s) { return s.toUpper().trimmed(); }

// A number in the program's number format; other texts raise Exception.
double StrictNumber(const QString& text)
{
    QString t = text.trimmed();
    const QChar sep = DecimalSeparator();
    if (sep != QLatin1Char('.')) {
        // With a comma as separator, "1,5" becomes "1.5" and is read as 1.5. A text that already
        // has a point is emptied, so that it fails below instead of being taken for a number.
        if (t.contains(QLatin1Char('.'))) t.clear();
        t.replace(sep, QLatin1Char('.'));
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // Empty text ends here too. The message shows the text as it was given, not the converted one.
    if (!ok) throw Exception(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

// The common halving step over a sorted sequence: the last position whose
// value is not greater than the key; 0 when even the first is greater.
template <class Greater> int LastNotGreater(int count, Greater greaterAt)
{
    // -1 is kept for the empty set alone, so callers can tell it from position 0. For the values
    // 10, 20, 20, 30 and the key 20, lo moves to 3 and the answer is 2, the last of the equal
    // ones; the key 5 gives 0.
    if (count == 0) return -1;
    int lo = 0;
    int hi = count;  // first position whose value is greater
    while (lo < hi) {
        // Everything before lo is not greater than the key and everything from hi on is greater.
        // As mid stays below hi, each step narrows the range and the loop ends.
        const int mid = lo + (hi - lo) / 2;
        if (greaterAt(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return std::max(0, lo - 1);
}

}  // namespace

QString NormalisedSortText(const QString& text)
{
    // The two texts pair up by position, so a letter added to one needs its plain form at the same
    // place in the other. Case is kept: "Žďár" becomes "Zdar".
    static const QString accented = QString::fromUtf8("ÁÉÍĹÓŔÚÝáéíĺóŕúýČĎĚĽŇÖŘŠŤŮŽčďěľňöřšťůžÄäÔôĺ");
    static const QString plain = QStringLiteral("AEILORUYaeiloruyCDELNORSTUZcdelnorstuzAaOol");
    QString r = text;
    for (qsizetype i = 0; i < r.size(); ++i) {
        if (r.at(i).unicode() < 0xC0) continue;  // no accented letter below
        const qsizetype k = accented.indexOf(r.at(i));
        // Characters outside the list stay as they are.
        if (k >= 0) r[i] = plain.at(k);
    }
    return r.trimmed();
}

// ---------------------------------------------------------------- the name index

void TLesniMnozina::RebuildNameIndex()
{
    // Builds the index afresh in set order, so that for equal names the earliest element is the
    // one found. The other index methods only keep this state up to date, or mark it dirty when
    // they cannot.
    if (!m_nameIndex) m_nameIndex = std::make_unique<TNameIndex>();
    m_nameIndex->byKey.clear();
    m_nameIndex->dup = false;
    m_nameIndex->count = 0;
    if (const TSuperList* l = List()) {
        m_nameIndex->byKey.reserve(l->Count());
        for (TElement* e : *l) {
            // Null slots are counted as well, because the number is later compared with Count().
            ++m_nameIndex->count;
            if (!e) continue;
            const QString key = IndexKey(e->GetName());
            // A later element of the same name gets no entry; dup records that one exists, so that
            // removing, renaming or reordering knows the entry may no longer be the right one.
            if (m_nameIndex->byKey.contains(key))
                m_nameIndex->dup = true;
            else
                m_nameIndex->byKey.insert(key, e);
        }
    }
    m_nameIndex->dirty = false;
}

// The result says whether the prepared names could answer at all: true with found null means that
// the name is surely not here, false means that the caller must search in another way.
bool TLesniMnozina::FindInShape(const QString& name, const QString* key, TElement*& found)
{
    if (!m_shape) return false;
    const TPripravenaJmena& p = *m_shape;
    if (Count() != p.count) {
        // p refers to the object released here, so it must not be read after this.
        m_shape.reset();
        return false;
    }
    // The exact spelling is tried first, which saves folding the name when it is written as
    // prepared.
    int pos = p.byName.value(name, -1);
    if (pos < 0) {
        pos = p.byKey.value(key ? *key : IndexKey(name), -1);
        if (pos < 0) {
            found = nullptr;  // the set has just the prepared names
            return true;
        }
    }
    TElement* e = Get(pos);
    // The element there must still be the one the fill put there.
    if (!e || e->GetName() != p.made[pos] || !e->IsMyOwner(this)) {
        m_shape.reset();
        return false;
    }
    found = e;
    return true;
}

// Looks up by the key alone, without the prefix and with its case as given. False does not mean
// that the element is missing, only that the prepared names cannot tell; unlike FindInShape this
// leaves them in place.
bool TLesniMnozina::PrvekDleKliceZPripravenych(const QString& key, TElement*& found)
{
    Touch();
    if (!m_shape) return false;
    const TPripravenaJmena& p = *m_shape;
    const int pos = p.byGivenKey.value(key, -1);
    if (pos < 0 || Count() != p.count) return false;
    TElement* e = Get(pos);
    if (!e || e->GetName() != p.made[pos] || !e->IsMyOwner(this)) return false;
    found = e;
    return true;
}

TElement* TLesniMnozina::FindElementName(const QString& name)
{
    Touch();
    TElement* found = nullptr;
    if (FindInShape(name, nullptr, found)) return found;
    if (Count() < kIndexFrom) return TObecnyLesniPrvek::FindElementName(name);
    // By now there are no prepared names left, so the second FindInShape inside this call returns
    // at once.
    return FindElementNameKey(name, IndexKey(name));
}

// The key must be IndexKey of the same name: the index is searched by the key, the plain scan by
// the name.
TElement* TLesniMnozina::FindElementNameKey(const QString& name, const QString& key)
{
    TElement* found = nullptr;
    if (FindInShape(name, &key, found)) return found;
    const int n = Count();
    if (n < kIndexFrom) return TObecnyLesniPrvek::FindElementName(name);
    // The count catches children that came or went without the index being told.
    if (!m_nameIndex || m_nameIndex->dirty || m_nameIndex->count != n) RebuildNameIndex();
    for (int attempt = 0; attempt < 2; ++attempt) {
        TElement* e = m_nameIndex->byKey.value(key, nullptr);
        // An index that is up to date holds every name in the set, so a missing key needs no scan.
        if (!e) return nullptr;
        if (FoldsTo(e->GetName(), key) && e->IsMyOwner(this)) return e;
        RebuildNameIndex();  // a stale entry: somebody renamed behind our back
    }
    // Reached when even the entry of a freshly built index did not pass the check; the plain scan
    // decides then.
    return TObecnyLesniPrvek::FindElementName(name);
}

void TLesniMnozina::InsertElement(int index, TElement* element)
{
    Touch();
    // The prepared names go by position, and an insertion moves the positions behind it.
    m_shape.reset();
    NoteForestChange();
    // The index is marked after this call, since a lookup made during the insertion could rebuild
    // it and clear the mark too early.
    TObecnyLesniPrvek::InsertElement(index, element);
    // An element put before others may now be the first of its name.
    if (m_nameIndex) m_nameIndex->dirty = true;
}

void TLesniMnozina::IndexChildJoined(TElement* e)
{
    m_shape.reset();
    // A dirty index is not kept up; the next lookup that needs it rebuilds it from the list.
    if (!m_nameIndex || m_nameIndex->dirty) return;
    // Joining appends (AddOwner comes with AddElement); an insertion in the
    // middle marks the index dirty in InsertElement.
    const QString key = e == m_nameIndex->joining && m_nameIndex->joiningKey ? *m_nameIndex->joiningKey
                                                                             : IndexKey(e->GetName());
    // The new child stands at the end, so the element already entered comes earlier and keeps the
    // entry.
    if (m_nameIndex->byKey.contains(key))
        m_nameIndex->dup = true;
    else
        m_nameIndex->byKey.insert(key, e);
    // Counted for a repeated name too, or the next lookup would see a wrong count and rebuild for
    // nothing.
    ++m_nameIndex->count;
}

void TLesniMnozina::IndexChildLeft(TElement* e)
{
    m_shape.reset();
    if (!m_nameIndex || m_nameIndex->dirty) return;
    const QString key = IndexKey(e->GetName());
    auto it = m_nameIndex->byKey.find(key);
    // The entry may belong to an earlier element of the same name; then it stays when this one
    // leaves.
    if (it != m_nameIndex->byKey.end() && it.value() == e) {
        m_nameIndex->byKey.erase(it);
        // With "R 1" and "r 1" in the set, removing the first leaves no entry for the second. The
        // mark makes the next lookup rebuild and find it.
        if (m_nameIndex->dup) m_nameIndex->dirty = true;  // another of that name may follow
    }
    --m_nameIndex->count;
}

// Runs after the name has changed, so the old one has to be handed in to find the entry it left
// behind.
void TLesniMnozina::IndexChildRenamed(TElement* e, const QString& oldName)
{
    m_shape.reset();
    if (!m_nameIndex || m_nameIndex->dirty) return;
    const QString oldKey = IndexKey(oldName);
    const QString newKey = IndexKey(e->GetName());
    // A change of case alone keeps the key. The prepared names were dropped above even so, because
    // they compare the exact spelling.
    if (oldKey == newKey) return;
    auto it = m_nameIndex->byKey.find(oldKey);
    if (it != m_nameIndex->byKey.end() && it.value() == e) {
        m_nameIndex->byKey.erase(it);
        // Another element may still bear the old name and would now be the one to find.
        if (m_nameIndex->dup) {
            m_nameIndex->dirty = true;
            return;
        }
    }
    if (m_nameIndex->byKey.contains(newKey))
        m_nameIndex->dirty = true;  // which of the two comes first decides
    else
        m_nameIndex->byKey.insert(newKey, e);
}

std::shared_ptr<const TLesniMnozina::TPripravenaJmena> TLesniMnozina::PripravJmena(
    const QString& prefix, const QStringList& keys)
{
    // Few distinct lists exist (one per record class); a list handed out
    // again by its class shares its data, which is compared first.
    struct Entry {
        std::shared_ptr<const TPripravenaJmena> names;
    };
    // Shared by all sets, hence the lock. The entries are handed out as const, so one table can
    // serve many sets at once.
    static std::vector<Entry> cache;
    static std::mutex mutex;
    const std::lock_guard<std::mutex> lock(mutex);
    constexpr size_t kMaxCached = 64;
    for (const Entry& e : cache) {
        const TPripravenaJmena& c = *e.names;
        if (c.prefix == prefix && (c.keys.constData() == keys.constData() || c.keys == keys)) return e.names;
    }
    // names, indexKeys and repeated run parallel to the keys given, while made and the positions
    // in the three hashes count only the distinct names, as they will stand in the set.
    auto made = std::make_shared<TPripravenaJmena>();
    made->prefix = prefix;
    made->keys = keys;
    for (const QString& k : keys) {
        QString name;
        name.reserve(prefix.size() + 1 + k.size());
        name.append(prefix).append(QLatin1Char(' ')).append(k);
        QString key = IndexKey(name);
        // For the prefix "R" and the keys "A" and "a" both names fold to "r a". The second is
        // marked repeated, count stays 1, and both spellings lead to position 0.
        const bool repeated = made->byKey.contains(key);
        made->repeated.push_back(repeated);
        if (!repeated) {
            made->byKey.insert(key, made->count++);
            made->made.append(name);
        }
        made->byName.insert(name, made->byKey.value(key));
        made->byGivenKey.insert(k, made->byKey.value(key));
        made->names.append(name);
        made->indexKeys.append(key);
    }
    // Once the cache is full, further lists are still made and returned, only not kept.
    if (cache.size() < kMaxCached) cache.push_back(Entry {made});
    return made;
}

void TLesniMnozina::SetNovePrvky(const std::shared_ptr<const TPripravenaJmena>& names)
{
    Touch();
    const TPripravenaJmena& p = *names;
    // The prepared names hold only for a set with the same prefix that may take many elements and
    // knows its class; otherwise the keys go one by one through SetNovyPrvek.
    if (p.prefix != FPredponaName || FNechavatJenJedenPrvek || !FClass) {
        for (const QString& k : p.keys) SetNovyPrvek(k);
        return;
    }
    // As SetNovyPrvek: a name the set has leaves no element current; a new
    // element joins at the end and becomes current, its key remembered as
    // the old current name (AddElement makes it current before it asks).
    const bool fresh = Count() == 0;
    std::vector<TElement*> added;
    added.reserve(size_t(p.keys.size()));
    qsizetype lastAdded = -1;
    bool lastTaken = false;
    for (qsizetype i = 0; i < p.keys.size(); ++i) {
        lastTaken = false;
        // In a set that began empty only the list itself can repeat a name, so the prepared flag
        // answers without a lookup. Otherwise each name is looked up, which also finds the
        // elements added by earlier turns of this loop.
        const bool listed
            = fresh ? bool(p.repeated[size_t(i)]) : FindElementNameKey(p.names[i], p.indexKeys[i]) != nullptr;
        if (listed) continue;
        TElement* e = CreateElementOfClass();
        if (!e) continue;
        assert(e->InheritsFrom(FClass));
        // Named before it joins, so that the index enters the final name and no rename has to be
        // told.
        e->SetName(p.names[i]);
        // Lets IndexChildJoined take the prepared key instead of folding the name again.
        if (m_nameIndex) {
            m_nameIndex->joining = e;
            m_nameIndex->joiningKey = &p.indexKeys[i];
        }
        TObecnyLesniPrvek::AddElement(e);
        // Valid for this one joining only; the key pointer leads into the prepared names, which
        // the index does not own.
        if (m_nameIndex) {
            m_nameIndex->joining = nullptr;
            m_nameIndex->joiningKey = nullptr;
        }
        added.push_back(e);
        lastAdded = i;
        lastTaken = true;
    }
    if (lastAdded >= 0) SetJmenoStarehoPrvku(p.keys[lastAdded]);
    // For the keys "1", "2", "1" on an empty set two elements are added. The old name is then "2",
    // but no element is current, since the last key was already there.
    SetAktualniDirect(lastTaken ? added.back() : nullptr);
    // A set filled from nothing finds its names through the prepared ones
    // until its children change; an index of its own is made only then.
    if (fresh && int(added.size()) == p.count && Count() == p.count) {
        // Taken over only when every distinct name got its element, because position i of the set
        // must hold made[i].
        m_shape = names;
        if (m_nameIndex) m_nameIndex->dirty = true;
    }
}

// Called once the owner is entered. The index comes before the notice, so a listener that looks up
// the new name finds it. Owners that are not forest sets are passed over.
void TLesniMnozina::ChildJoinedOwner(TElement* child, TEntity* owner)
{
    if (auto* set = AsForestSet(owner)) {
        set->IndexChildJoined(child);
        NoticeMembersChanged(set);
    }
}

// Called before the owner is taken off, as RemoveOwner below shows. The false tells CurrentLeaves
// that the child lives on; ChildGoes passes true.
void TLesniMnozina::ChildLeavesOwner(TElement* child, TEntity* owner)
{
    if (auto* set = AsForestSet(owner)) {
        set->IndexChildLeft(child);
        set->CurrentLeaves(child, false);
        NoticeMembersChanged(set);
    }
}

void TLesniMnozina::ChildRenamed(TElement* child, const QString& oldName)
{
    // A record can stand in several sets, and each of them has an index of its own to correct.
    const int n = child->GetOwnersCount();
    for (int i = 0; i < n; ++i)
        if (auto* set = AsForestSet(child->GetOwnerEntity(i))) set->IndexChildRenamed(child, oldName);
    // Told once for the record, however many sets hold it, and after all their indexes are right.
    NoticeElementChanged(child);
}

// Runs from the destructor of TSetMemberEntity, where the base part with the name and the owners
// still exists. The more derived parts are already gone, so nothing here may rely on them.
void TLesniMnozina::ChildGoes(TElement* child)
{
    const int n = child->GetOwnersCount();
    for (int i = 0; i < n; ++i)
        if (auto* set = AsForestSet(child->GetOwnerEntity(i))) {
            set->IndexChildLeft(child);
            set->CurrentLeaves(child, true);
            NoticeMembersChanged(set);
        }
}

// The order must hold exactly the present children, each once; the assertion checks only the
// number. No child joins or leaves, so owners stay as they are.
void TLesniMnozina::PreradPrvky(const std::vector<TElement*>& order)
{
    TSuperList& l = list();
    assert(int(order.size()) == l.Count());
    m_shape.reset();
    for (int i = 0; i < int(order.size()); ++i) l.Put(i, order[size_t(i)]);
    // The index leads from names to elements, not to positions, so a new order matters only where
    // several elements share a name.
    if (m_nameIndex && m_nameIndex->dup) m_nameIndex->dirty = true;
    NoticeMembersChanged(this);
}

// ---------------------------------------------------------------- finding by value

TElement* TLesniMnozina::PrvekPodleHodnotyPropertyKontrolneVypisuj(
    const QString& poleKtereZname, const QString& hodnotaPoleKtereZname)
{
    // Shows every comparison of the scan as a message. The current record is tried first and
    // silently.
    const QString wanted = Loose(hodnotaPoleKtereZname);
    TPropReader r(poleKtereZname);
    // A current record whose value cannot be read is passed over here; in the scan below such an
    // error goes on to the caller.
    try {
        if (TElement* cur = AktualniPrvek())
            if (Loose(r.Text(cur)) == wanted) return cur;
    } catch (const std::exception&) {
    }
    TElement* found = nullptr;
    for (TElement* c : Children(this)) {
        if (!c) continue;
        const QString v = Loose(r.Text(c));
        ShowInfo(v + (v == wanted ? QStringLiteral("=") : QStringLiteral("<>")) + wanted);
        // The scan does not stop at a match, so all comparisons are shown and the last match is
        // returned.
        if (v == wanted) found = c;
    }
    return found;
}

TElement* TLesniMnozina::PrvekPodleHodnotyPropertyOdZadu(
    const QString& poleKtereZname, const QString& hodnotaPoleKtereZname)
{
    const QString wanted = Loose(hodnotaPoleKtereZname);
    TPropReader r(poleKtereZname);
    const auto children = Children(this);
    for (TElement* c : children)  // the first match in set order is the answer
        if (c && Loose(r.Text(c)) == wanted) return c;
    return nullptr;
}

int TLesniMnozina::PocetPrvkuPodleHodnotyProperty(
    const QString& poleKtereZname, const QString& hodnotaPoleKtereZname)
{
    const QString wanted = Loose(hodnotaPoleKtereZname);
    TPropReader r(poleKtereZname);
    int n = 0;
    for (TElement* c : Children(this))
        if (c && Loose(r.Text(c)) == wanted) ++n;
    return n;
}

bool TLesniMnozina::HodnotaPropertyExistuje(
    const QString& poleKtereZname, const QString& hodnotaPoleKtereZname)
{
    return PrvekPodleHodnotyProperty(poleKtereZname, hodnotaPoleKtereZname) != nullptr;
}

void TLesniMnozina::VsechnyPrvkyPodlePropertyString(
    const QString& SProperta, const QString& HlHodnota, TLesniMnozina* RR)
{
    // Matches are added to what RR already holds; it is not emptied first.
    if (!RR) return;
    const QString wanted = Loose(HlHodnota);
    TPropReader r(SProperta);
    for (TElement* c : Children(this))
        if (c && Loose(r.Text(c)) == wanted) RR->AddElement(c);
}

QString TLesniMnozina::jakoPodleCiselniku(const QString& poleKtereZname, const QString& hodnotaPoleKtereZname,
    const QString& poleKtereHledameVCiselniku)
{
    // The answers can be told apart: "*0" for an empty set, "*" when nothing matches, otherwise
    // the text of the wanted property.
    if (Count() == 0) return QStringLiteral("*0");
    QString result = QStringLiteral("*");
    const QString wanted = Loose(hodnotaPoleKtereZname);
    TPropReader r(poleKtereZname);
    TPropReader w(poleKtereHledameVCiselniku);
    // Goes through to the end, so with several matches the last one gives the text.
    for (TElement* c : Children(this))
        if (c && Loose(r.Text(c)) == wanted) result = w.Text(c);
    return result;
}

TElement* TLesniMnozina::NajdiSubstrVProperte(
    const QString& poleKtereZname, const QString& HledSubstr, TElement* AktPrvek)
{
    // The empty second property name switches the second condition off.
    return NajdiSubstrVPropertach(poleKtereZname, HledSubstr, QString(), QString(), AktPrvek);
}

TElement* TLesniMnozina::NajdiSubstrVPropertach(const QString& poleKtereZname1, const QString& HledSubstr1,
    const QString& poleKtereZname2, const QString& HledSubstr2, TElement* AktPrvek)
{
    const int n = Count();
    int from = 0;
    if (AktPrvek) {
        // The search goes on behind the element given, so passing in each result walks through all
        // matches: with matches at 2 and 5, null gives the first, that one gives the second, and
        // that gives null. An element that is not in the set starts the search from the beginning.
        const int i = IndexOf(AktPrvek);
        if (i >= 0) from = i + 1;
    }
    const QString s1 = HledSubstr1.toUpper();
    const QString s2 = HledSubstr2.toUpper();
    TPropReader r1(poleKtereZname1);
    TPropReader r2(poleKtereZname2);
    for (int i = from; i < n; ++i) {
        TElement* c = Get(i);
        if (!c) continue;
        // An empty text is contained in any other, so an empty search text lets each element pass
        // this condition.
        if (!r1.Text(c).toUpper().contains(s1)) continue;
        if (!poleKtereZname2.isEmpty() && !r2.Text(c).toUpper().contains(s2)) continue;
        return c;
    }
    return nullptr;
}

// ---------------------------------------------------------------- aggregates and bulk writes

double TLesniMnozina::Suma(const QString& Properta)
{
    // Elements without the property are left out, but a text that is not a number raises Exception
    // and there is no sum.
    double sum = 0;
    TPropReader r(Properta);
    for (TElement* c : Children(this))
        if (c && r.Has(c)) sum += StrictNumber(r.Text(c));
    return sum;
}

TElement* TLesniMnozina::MaxPrvek(const QString& Properta)
{
    // Only values above this start can win; an empty set gives null.
    double best = -1e21;
    TElement* found = nullptr;
    TPropReader r(Properta);
    for (TElement* c : Children(this)) {
        if (!c) continue;
        const double v = StrictNumber(r.Text(c));
        // Strictly greater, so the first of several equal maxima is returned.
        if (v > best) {
            best = v;
            found = c;
        }
    }
    return found;
}

QString TLesniMnozina::ZaSebouStrFlo(
    const QString& Properta, const QString& Oddelovac, int delka, int desMista)
{
    QString result;
    bool any = false;
    TPropReader r(Properta);
    for (TElement* c : Children(this)) {
        if (!c || !r.Has(c)) continue;
        const double v = StrictNumber(r.Text(c));
        // Fixed notation with at most delka significant digits.
        int decimals = desMista;
        // Zero is taken apart because it has no logarithm, and numbers below 1 count one digit
        // before the separator.
        const int intDigits = v == 0 ? 1 : std::max(1, int(std::floor(std::log10(std::fabs(v)))) + 1);
        // For 1234.56 with delka 5 and desMista 2 there are 4 digits in front, so one decimal
        // remains and the text is "1234.6". The digits in front are not cut, and a delka of 0 or
        // less sets no limit.
        if (delka > 0 && intDigits + decimals > delka) decimals = std::max(0, delka - intDigits);
        QString t = QString::number(v, 'f', decimals);
        if (DecimalSeparator() != QLatin1Char('.')) t.replace(QLatin1Char('.'), DecimalSeparator());
        result += t + Oddelovac;
        any = true;
    }
    // Takes off the separator behind the last number.
    if (any) result.chop(Oddelovac.size());
    return result;
}

void TLesniMnozina::VyplnHromadneHodnotu(const QString& Properta, const QString& AStr)
{
    for (TElement* c : Children(this))
        if (c) c->SetPropertyStringByName(Properta, AStr);
}

void TLesniMnozina::SetStringNasobnychHodnot(
    const QString& Properta, const QString& AStr, const QString& Oddelovac)
{
    // Names are written with the set's prefix, other properties take the piece as it is.
    const bool isName = Properta.toUpper() == QLatin1String("NAME");
    int i = 0;
    auto give = [&](const QString& piece) {
        // The pieces go to the elements by position, and the set grows when they run out: "a;b;c"
        // on a set of one element writes "a" to it and makes two more.
        if (i >= Count()) {
            TElement* e = CreateElementOfClass();
            if (!e) return;
            AddElement(e);
            // The set did not take the element, so nobody owns it and it is freed here. As i has
            // not moved, the next piece tries the same position.
            if (IndexOf(e) < 0) {
                delete e;
                return;
            }
        }
        TElement* target = Get(i);
        const QString value = isName ? FPredponaName + QLatin1Char(' ') + piece : piece;
        if (target) target->SetPropertyStringByName(Properta, value);
        ++i;
    };
    QString rest = AStr;
    if (Oddelovac.isEmpty()) {
        if (!rest.isEmpty()) give(rest);
        return;
    }
    for (;;) {
        const qsizetype k = rest.indexOf(Oddelovac);
        if (k < 0) break;
        // An empty piece between two separators is given too and clears the value of its element;
        // only an empty rest at the end is left out.
        give(rest.left(k));
        // The further characters of a longer separator begin the next piece.
        rest = rest.mid(k + 1);
    }
    if (!rest.isEmpty()) give(rest);
}

void TLesniMnozina::SetStringNasobnychPrvku(const QString& AStr, const QString& Oddelovac)
{
    // With the prefix "R" the text "1,2" split at the comma names the first two elements "R 1" and
    // "R 2".
    SetStringNasobnychHodnot(QStringLiteral("NAME"), AStr, Oddelovac);
}

// ---------------------------------------------------------------- sorting

namespace {

template <class Key> void SortSet(TLesniMnozina* set, const QString& prop, bool ascending, Key keyOf)
{
    const int n = set->Count();
    if (n == 0) return;
    TPropReader r(prop);
    // The first element speaks for the whole set. Without the property there the user is told and
    // the order stays as it was.
    if (!set->Get(0) || !r.Has(set->Get(0))) {
        ShowInfo(QStringLiteral("V prvcích množiny ") + set->GetName() + QStringLiteral(" není properta ")
            + kQuote + prop + kQuote);
        return;
    }
    using K = decltype(keyOf(r, set->Get(0)));
    // The key is worked out once for each element, not at each comparison.
    struct Item {
        K key;
        TElement* e;
    };
    std::vector<Item> items;
    items.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        TElement* e = set->Get(i);
        // A null slot takes the empty key, 0 or an empty text, and is sorted along so that no
        // position is lost.
        items.push_back({e ? keyOf(r, e) : K {}, e});
    }
    // Elements with equal keys keep their order in both directions, because descending turns the
    // comparison round and not the result.
    if (ascending)
        std::stable_sort(
            items.begin(), items.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
    else
        std::stable_sort(
            items.begin(), items.end(), [](const Item& a, const Item& b) { return b.key < a.key; });
    std::vector<TElement*> order;
    order.reserve(items.size());
    for (const Item& it : items) order.push_back(it.e);
    // All slots were collected above, so this is a full reordering, as PreradPrvky requires.
    set->PreradPrvky(order);
    // As when the elements are added back one by one: the last one is current.
    set->SetAktualniPrvek(order.back());
}

QString TextKey(TPropReader& r, TElement* e) { return NormalisedSortText(r.Text(e)); }
qint32 IntKey(TPropReader& r, TElement* e) { return r.Integer(e); }

}  // namespace

void TLesniMnozina::setridPodlePropertyString(const QString& SProperty, bool vzestupne)
{
    SortSet(this, SProperty, vzestupne, TextKey);
}

// Compares as numbers, so 2 comes before 10; the sort by text would put "10" first.
void TLesniMnozina::setridPodlePropertyLongInt(const QString& SProperty, bool vzestupne)
{
    SortSet(this, SProperty, vzestupne, IntKey);
}

// Gives the same order as setridPodlePropertyString.
void TLesniMnozina::setridPodlePropertyStringPuvodni(const QString& SProperty, bool vzestupne)
{
    SortSet(this, SProperty, vzestupne, TextKey);
}

void TLesniMnozina::setridPodlePropertyLongIntPuvodni(const QString& SProperty, bool vzestupne)
{
    SortSet(this, SProperty, vzestupne, IntKey);
}

// ---------------------------------------------------------------- ordered search

int TLesniMnozina::GetNejblizsiPoradiIPodleSetridenePropertyString(
    const QString& SProperta, const QString& HlHodnota)
{
    // The set must already be sorted ascending by this property in the order of
    // NormalisedSortText, since the halving trusts it. The key is brought to the same form once,
    // before the search.
    const QString key = NormalisedSortText(HlHodnota);
    TPropReader r(SProperta);
    return LastNotGreater(Count(), [&](int i) { return NormalisedSortText(r.Text(Get(i))) > key; });
}

TObecnyLesniPrvek* TLesniMnozina::GetNejblizsiPrvekPodleSetridenePropertyString(
    const QString& SProperta, const QString& HlHodnota)
{
    const int i = GetNejblizsiPoradiIPodleSetridenePropertyString(SProperta, HlHodnota);
    // The nearest element need not have the sought value, so the caller has to compare it. An
    // empty set gives null, as does a child of another class.
    return i < 0 ? nullptr : dynamic_cast<TObecnyLesniPrvek*>(Get(i));
}

int TLesniMnozina::GetIndexNejblizsihoPrvkuPodleSetridenePropertyLongInt(
    const QString& SProperta, qint32 HlHodnota)
{
    // Needs the set sorted ascending by the same property as numbers.
    TPropReader r(SProperta);
    return LastNotGreater(Count(), [&](int i) { return r.Integer(Get(i)) > HlHodnota; });
}

TObecnyLesniPrvek* TLesniMnozina::GetNejblizsiPrvekPodleSetridenePropertyLongInt(
    const QString& SProperta, qint32 HlHodnota)
{
    const int i = GetIndexNejblizsihoPrvkuPodleSetridenePropertyLongInt(SProperta, HlHodnota);
    return i < 0 ? nullptr : dynamic_cast<TObecnyLesniPrvek*>(Get(i));
}

void TLesniMnozina::PrvniIndexAPocetStejnychPrvkuPodleSetridenePropertyString(
    const QString& SProperta, const QString& HlHodnota, int& indexPrvniho, int& Pocet)
{
    // The texts are compared here as they are, without NormalisedSortText, so the set must be
    // ascending in that plain order. An empty set leaves both results at 0.
    indexPrvniho = 0;
    Pocet = 0;
    const int n = Count();
    if (n == 0) return;
    TPropReader r(SProperta);
    auto at = [&](int i) { return r.Text(Get(i)); };
    // The first element not less than the key, then the run of equal ones.
    int lo = 0;
    int hi = n;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (at(mid) < HlHodnota)
            lo = mid + 1;
        else
            hi = mid;
    }
    // For a, b, b, d the key "b" gives index 1 and Pocet 2. The key "c" gives index 3 and Pocet 0:
    // the index is then the place where it would belong, and can equal the size of the set.
    indexPrvniho = lo;
    while (lo + Pocet < n && at(lo + Pocet) == HlHodnota) ++Pocet;
}

void TLesniMnozina::VsechnyPrvkyPodleSetridenePropertyString(
    const QString& SProperta, const QString& HlHodnota, TLesniMnozina* RR)
{
    if (!RR) return;
    // The search lands on the last position not greater than the key, so a run of equal values is
    // first walked back to its start and then added in set order.
    int i = GetNejblizsiPoradiIPodleSetridenePropertyString(SProperta, HlHodnota);
    if (i < 0) return;
    TPropReader r(SProperta);
    const QString key = HlHodnota.trimmed();
    auto equalAt = [&](int k) { return r.Text(Get(k)).trimmed() == key; };
    while (i > 0 && equalAt(i) && equalAt(i - 1)) --i;
    if (!equalAt(i)) return;
    // The size is taken once, so elements added during the walk do not lengthen it.
    for (const int n = Count(); i < n && equalAt(i); ++i) RR->AddElement(Get(i));
}

int TLesniMnozina::GetNejblizsiPredchazejiciIndexHledaneHodnoty(
    const QString& SProperta, const QString& HlHodnota, int index)
{
    // A negative index is handed back unchanged.
    if (index < 0) return index;
    const int n = Count();
    TPropReader r(SProperta);
    auto equalAt = [&](int k) { return k >= 0 && k < n && r.Text(Get(k)) == HlHodnota; };
    // Looks from the index downwards, the index itself included; one past the end starts at the
    // last element. With the value at 2 and 5, index 4 gives 2.
    for (int k = std::min(index, n - 1); k > 0; --k)
        if (equalAt(k)) return k;
    if (equalAt(0)) return 0;
    // Nothing at or before the index, so the search goes upwards: in the same example index 1
    // gives 2. When there is no match at all the answer is 0, which the caller must tell from a
    // real match at 0.
    for (int k = 1; k < n; ++k)
        if (equalAt(k)) return k;
    return 0;
}

// Looks strictly before the index, so a match at the index itself does not count; 0 or a negative
// index gives false.
bool TLesniMnozina::ExistujePredchazejiciIndexHledaneHodnoty(
    const QString& SProperta, const QString& HlHodnota, int index)
{
    TPropReader r(SProperta);
    for (int k = 0; k < std::min(index, Count()); ++k)
        if (r.Text(Get(k)) == HlHodnota) return true;
    return false;
}

// The sets are told here, before the base destructor takes away the name and the owners they need
// to find the record.
TSetMemberEntity::~TSetMemberEntity() { TLesniMnozina::ChildGoes(this); }

void TSetMemberEntity::SetName(const QString& name)
{
    // Without an owner there is no index to correct, and no change is told either.
    if (GetOwnersCount() == 0) {
        TOwnerEntity::SetName(name);
        return;
    }
    // Kept before the change, because the sets find their old entry by it.
    const QString old = GetName();
    TOwnerEntity::SetName(name);
    TLesniMnozina::ChildRenamed(this, old);
}

void TSetMemberEntity::AddOwner(TEntity* owner)
{
    // The owner is entered first, so that whoever is told of the joining already finds the record
    // owned by the set.
    TOwnerEntity::AddOwner(owner);
    TLesniMnozina::ChildJoinedOwner(this, owner);
}

void TSetMemberEntity::RemoveOwner(TEntity* owner)
{
    // The other way round from AddOwner: the set is told while the record still counts it among
    // its owners.
    TLesniMnozina::ChildLeavesOwner(this, owner);
    TOwnerEntity::RemoveOwner(owner);
}
