#pragma once
// A column table of the plan (columns.h) bound to one table of a storage:
// for every entry the place of its data column and of its colour twin in
// the storage's rows (a result column of a prepared statement, a field of
// an open table, or the parameter of an insert), whether its format,
// edition and layout conditions hold, and the record column its property
// names. A binding is made once, when a statement is prepared or a level
// is first read, and then used by place for every row, so that no column
// is looked up by name per value.
#include "forest/storage/plan/columns.h"

#include <QString>

#include <utility>
#include <vector>

struct TColumnTable;

// The entries of a column table.
struct TPlanColumnList {
    const TPlanColumn* cols = nullptr;
    int count = 0;
};

// One entry bound to a storage table.
struct TPlanSlot {
    int column = -1;  // the data column's place; -1: the table lacks it (or the entry has none)
    int twin = -1;    // the colour twin's place; -1: the table lacks it (or the entry has none)
    // The entry's conditions (PlanEditionApplies) with the 1998 storey
    // table of the 2010 layout ([0]) and of the 2011 layout ([1]).
    bool on[2] = {false, false};
    // The column is read by rule in code, not by the generic loop.
    bool inCode = false;
    // A missing column was told (the builder tells it once per binding).
    bool told = false;
    // The twin's colour key as text (twinKey), empty without one.
    QString twinKey;
    // The record column of the property for the class last asked
    // (TPlanBinding::Property).
    TElementClass cls = nullptr;
    const TColumnDef* def = nullptr;
    const TColumnTable* table = nullptr;
};

class TPlanBinding {
public:
    // Binds the entries. indexOf(name) gives a column's place in the
    // storage table, -1 when the table lacks it; it is asked once per name
    // (without regard to case). writing: the edition conditions for
    // writing.
    template <class IndexOf>
    TPlanBinding(TPlanColumnList cols, TPlanFormat format, quint32 editions, bool writing, IndexOf&& indexOf)
        : m_cols(cols)
    {
        m_slots.resize(size_t(cols.count));
        std::vector<std::pair<const char*, int>> placed;
        auto place = [&](const char* name) {
            for (const auto& [known, index] : placed)
                if (SameName(known, name)) return index;
            const int index = indexOf(name);
            placed.emplace_back(name, index);
            return index;
        };
        for (int i = 0; i < cols.count; ++i) {
            const TPlanColumn& c = cols.cols[i];
            TPlanSlot& s = m_slots[size_t(i)];
            if (c.column) s.column = place(c.column);
            if (c.twin) s.twin = place(c.twin);
            Describe(s, c, format, editions, writing);
        }
        Summarise();
    }

    TPlanColumnList Columns() const { return m_cols; }
    int Count() const { return m_cols.count; }
    const TPlanColumn& Entry(int i) const { return m_cols.cols[i]; }
    TPlanSlot& Slot(int i) { return m_slots[size_t(i)]; }
    const TPlanSlot& Slot(int i) const { return m_slots[size_t(i)]; }
    // Whether entry i's conditions hold under the storey table's layout.
    bool On(int i, bool layout2011) const { return m_slots[size_t(i)].on[layout2011 ? 1 : 0]; }
    // The entry whose data column has that name (without regard to case),
    // -1 when there is none. Names asked before are found by address.
    int EntryOf(const char* column);
    // Whether some entry's twin is read (a twin and a key, not write only).
    bool ReadsTwins() const { return m_readsTwins; }
    // The record column of entry i's property for records of that class
    // (ResolvePlanProperty); nullptr when the class publishes none. table:
    // the column's table (TableOfColumn), when asked.
    const TColumnDef* Property(int i, TElementClass cls, const TColumnTable** table = nullptr);

private:
    static bool SameName(const char* a, const char* b);
    static void Describe(
        TPlanSlot& s, const TPlanColumn& c, TPlanFormat format, quint32 editions, bool writing);
    void Summarise();

    TPlanColumnList m_cols;
    std::vector<TPlanSlot> m_slots;
    std::vector<std::pair<const char*, int>> m_named;
    bool m_readsTwins = false;
};
