/*
 * Tells whether a record's stored values changed, and removes records from the compartment tree.
 * OtiskZaznamu feeds the columns that StoredColumns lists, then the colour marks, into
 * TRecordHash; a caller takes the number before and after a rule and compares the two.
 * StoredColumns keeps one list per class, so that hashing many records does not rebuild it.
 * OdeberZaznam is independent of the hash: it finds the record's class, its parent and the
 * parent's set, and leaves the move itself to the parent.
 */
#include "forest/operations/walk.h"

#include "forest/element/columns.h"
#include "forest/records/colourmarks.h"

#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// A 64-bit hash fed word by word, with a final mix: it only has to tell a
// changed record from the same record.
class TRecordHash {
public:
    // Order counts: a word is mixed into the state left by those before it, so swapped values give
    // another result.
    void Word(quint64 v)
    {
        m_h = (m_h ^ v) * 0x9e3779b97f4a7c15ull;
        m_h ^= m_h >> 29;
    }
    void Bytes(const char* p, size_t n)
    {
        for (; n >= sizeof(quint64); p += sizeof(quint64), n -= sizeof(quint64)) {
            quint64 v;
            std::memcpy(&v, p, sizeof v);
            Word(v);
        }
        quint64 v = 0;
        std::memcpy(&v, p, n);
        // The tail is fed even when it is empty. Its length, 0 to 7, goes into the top byte, which
        // up to seven little-endian bytes leave free, so the tail 01 differs from 01 00.
        Word(v ^ (quint64(n) << 56));
    }
    void Text(const QString& s)
    {
        // The length goes first, so that "ab" followed by "c" does not hash like "a" followed by
        // "bc".
        Word(quint64(s.size()));
        Bytes(reinterpret_cast<const char*>(s.constData()), size_t(s.size()) * sizeof(QChar));
    }
    quint64 Result() const
    {
        quint64 h = m_h;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        return h;
    }

private:
    quint64 m_h = 0xcbf29ce484222325ull;
};

}  // namespace

const std::vector<TStoredColumn>& StoredColumns(TElementClass cls)
{
    static std::unordered_map<TElementClass, std::vector<TStoredColumn>> cache;
    auto it = cache.find(cls);
    if (it != cache.end()) return it->second;
    std::vector<TStoredColumn> cols;
    for (const TColumnRef& ref : ColumnsOf(cls)) {
        if (ref.def->flags & (kColAlias | kColReadOnly)) continue;
        if (const TColumnTable* t = TableOfColumn(ref.def)) cols.push_back({t, ref.def});
    }
    // An unordered_map keeps its elements in place when it grows, so references handed out earlier
    // stay good.
    return cache.emplace(cls, std::move(cols)).first->second;
}

quint64 OtiskZaznamu(TLesniPrvek& r)
{
    TRecordHash h;
    HashStoredValues(h, r);
    auto* marks = dynamic_cast<TEntity*>(r.VlastnostiMN());
    // -1 stands for a record without a set of marks and keeps it apart from one whose set is
    // empty, which gives 0.
    const int n = marks ? marks->Count() : -1;
    h.Word(quint64(qint64(n)));
    for (int i = 0; i < n; ++i)
        if (auto* m = dynamic_cast<TVlastnosti*>(marks->Get(i))) {
            h.Text(m->GetName());
            h.Word(quint64(qint64(m->barva)));
        }
    return h.Result();
}

// Callers must drop their pointer after true, since the record may be freed by then.
bool OdeberZaznam(TElement* record)
{
    if (!record) return false;
    // Naming a parent is not enough: the parent's set must hold the record, otherwise nothing is
    // moved.
    auto listed = [](TLesniMnozina* set, TElement* r) { return set && set->IndexOf(r) >= 0; };
    if (auto* d = dynamic_cast<TDilec*>(record)) {
        TOddeleni* o = d->OwnerOddeleni();
        if (!o || !listed(o->DilecMN(), d)) return false;
        o->PresunDoSmazDilec(d);
        return true;
    }
    if (auto* p = dynamic_cast<TPorost*>(record)) {
        TDilec* d = p->OwnerDilec();
        if (!d || !listed(d->PorostMN(), p)) return false;
        d->PresunDoSmazPorost(p);
        return true;
    }
    if (auto* g = dynamic_cast<TPorostniSkupina*>(record)) {
        TPorost* p = g->OwnerPorost();
        if (!p || !listed(p->PorostniSkupinaMN(), g)) return false;
        p->PresunDoSmazPorostniSkupinu(g);
        return true;
    }
    if (auto* b = dynamic_cast<TBezlesi*>(record)) {
        TPorost* p = b->OwnerPorost();
        if (!p || !listed(p->BezlesiMN(), b)) return false;
        p->PresunDoSmazBezlesi(b);
        return true;
    }
    if (auto* j = dynamic_cast<TJinyPozemek*>(record)) {
        TPorost* p = j->OwnerPorost();
        if (!p || !listed(p->JinyPozemekMN(), j)) return false;
        p->PresunDoSmazJinyPozemek(j);
        return true;
    }
    if (auto* s = dynamic_cast<TOstatni*>(record)) {
        TPorost* p = s->OwnerPorost();
        if (!p || !listed(p->OstatniMN(), s)) return false;
        p->PresunDoSmazOstatni(s);
        return true;
    }
    if (auto* e = dynamic_cast<TEtaz*>(record)) {
        TPorostniSkupina* g = e->OwnerPorostniSkupina();
        if (!g || !listed(g->EtazMN(), e)) return false;
        g->PresunDoSmazEtaz(e);
        return true;
    }
    if (auto* d = dynamic_cast<TDrevina*>(record)) {
        TEtaz* e = d->OwnerEtaz();
        if (!e || !listed(e->DrevinaMN(), d)) return false;
        e->PresunDoSmazDrevina(d);
        return true;
    }
    if (auto* z = dynamic_cast<TZalesneni*>(record)) {
        TEtaz* e = z->OwnerEtaz();
        if (!e || !listed(e->ZalesneniMN(), z)) return false;
        e->PresunDoSmazZalesneni(z);
        return true;
    }
    if (auto* k = dynamic_cast<TPoskozeni*>(record)) {
        TDrevina* d = k->OwnerDrevina();
        if (!d || !listed(d->PoskozeniMN(), k)) return false;
        d->PresunDoSmazPoskozeni(k);
        return true;
    }
    if (auto* k = dynamic_cast<TKategorie1*>(record)) {
        TPorost* p = k->OwnerPorost();
        if (!p || !listed(p->Kategorie1Mn(), k)) return false;
        p->PresunDoSmazKategorie1(k);
        return true;
    }
    if (auto* z = dynamic_cast<TZvlSt*>(record)) {
        TPorost* p = z->OwnerPorost();
        if (!p || !listed(p->ZvlStMn(), z)) return false;
        p->PresunDoSmazZvlSt(z);
        return true;
    }
    if (auto* u = dynamic_cast<TOrg_Uroven*>(record)) {
        TPorost* p = u->OwnerPorost();
        if (!p || !listed(p->Org_UrovenMn(), u)) return false;
        p->PresunDoSmazOrg_Uroven(u);
        return true;
    }
    // Classes not tested above end here, the compartment itself among them.
    return false;
}
