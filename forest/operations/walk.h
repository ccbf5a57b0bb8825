#pragma once
// The standard walk of a compartment's records and the removal of a record.
// Every loop takes the count of its set when it starts and fetches the
// element by index at each step, as the operations' rules are written for;
// a rule that removes elements inside a loop walks the set itself.
#include "forest/element/columns.h"
#include "forest/records/records.h"

#include <vector>

// Sub-compartments, then stands, in set order.
template <class F> void ForEachStand(TOddeleni& o, F&& f)
{
    TDilecMN* ds = o.DilecMN();
    const int nd = ds->Count();
    for (int i = 0; i < nd; ++i) {
        TDilec* d = ds->At(i);
        if (!d) continue;
        TPorostMN* ps = d->PorostMN();
        const int np = ps->Count();
        for (int j = 0; j < np; ++j)
            if (TPorost* p = ps->At(j)) f(*p);
    }
}

template <class F> void ForEachStandGroup(TOddeleni& o, F&& f)
{
    ForEachStand(o, [&](TPorost& p) {
        TPorostniSkupinaMN* s = p.PorostniSkupinaMN();
        const int n = s->Count();
        for (int i = 0; i < n; ++i)
            if (TPorostniSkupina* g = s->At(i)) f(*g);
    });
}

// Every storey of every stand group.
template <class F> void ForEachStorey(TOddeleni& o, F&& f)
{
    ForEachStandGroup(o, [&](TPorostniSkupina& g) {
        TEtazMN* s = g.EtazMN();
        const int n = s->Count();
        for (int i = 0; i < n; ++i)
            if (TEtaz* e = s->At(i)) f(*e);
    });
}

// Every species of every storey.
template <class F> void ForEachSpecies(TOddeleni& o, F&& f)
{
    ForEachStorey(o, [&](TEtaz& e) {
        TDrevinaMN* s = e.DrevinaMN();
        const int n = s->Count();
        for (int i = 0; i < n; ++i)
            if (TDrevina* d = s->At(i)) f(*d);
    });
}

// The area records of a stand: stand groups, then (when withLand) non-forest
// land, other land and other areas.
template <class F> void ForEachAreaRecord(TPorost& p, bool withLand, F&& f)
{
    auto each = [&](auto* set) {
        const int n = set->Count();
        for (int i = 0; i < n; ++i)
            if (auto* r = set->At(i)) f(static_cast<TLesniPlosnyPrvek&>(*r));
    };
    each(p.PorostniSkupinaMN());
    if (!withLand) return;
    each(p.BezlesiMN());
    each(p.JinyPozemekMN());
    each(p.OstatniMN());
}

template <class F> void ForEachAreaRecord(TOddeleni& o, bool withLand, F&& f)
{
    ForEachStand(o, [&](TPorost& p) { ForEachAreaRecord(p, withLand, f); });
}

// Takes a record out of its set into its parent's deleted-children set, so
// that the next save of the compartment deletes its stored rows with
// everything below them (a record whose parent was never stored is freed at
// once). Covers sub-compartments, stands, the four area records, storeys,
// species, afforestation, damage, and the categories, special statuses and
// organisational levels of a stand. False (and nothing done) when the record
// sits in no set of such a parent.
bool OdeberZaznam(TElement* record);

// A stored column of a record class and the column table it is in.
struct TStoredColumn {
    const TColumnTable* table;
    const TColumnDef* def;
};
// The stored columns of a class (own and inherited, aliases and read-only
// ones left out), worked out once per class; valid for the program's life.
const std::vector<TStoredColumn>& StoredColumns(TElementClass cls);
// Feeds the record's stored values to the hash: a text column as its text
// (h.Text), a number or flag column as the bytes of its field (h.Bytes; a
// flag field may hold more than 0 and 1).
template <class H> void HashStoredValues(H& h, TLesniPrvek& r)
{
    for (const TStoredColumn& c : StoredColumns(&r.ClassType())) {
        if (c.def->typ == TColTyp::Text) {
            h.Text(ColumnText(&r, *c.table, *c.def));
            continue;
        }
        const size_t size = c.def->typ == TColTyp::Dbl ? sizeof(double)
            : c.def->typ == TColTyp::Int               ? sizeof(qint32)
                                                       : sizeof(bool);
        h.Bytes(c.table->block(&r) + c.def->pos, size);
    }
}

// The record's own stored values and colour marks (not the records below
// it) as one number, which changes when any of them changes.
quint64 OtiskZaznamu(TLesniPrvek& record);

// Runs the rule and marks the record edited when the rule changed its own
// stored values or colour marks (a record already edited stays edited).
template <class F> void OznacZmenu(TLesniPrvek& record, F&& rule)
{
    const quint64 before = OtiskZaznamu(record);
    rule();
    if (OtiskZaznamu(record) != before) record.SetBylEditovan(true);
}
