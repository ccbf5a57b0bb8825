/*
 * Fills the slots of a binding and answers later lookups from what was found before. EntryOf keeps
 * every answer, a miss included, and Property keeps the answer for the class last asked per slot,
 * so rows of one class resolve a property once.
 */
#include "forest/storage/plan/binding.h"

#include "forest/element/columns.h"

bool TPlanBinding::SameName(const char* a, const char* b) { return a == b || qstricmp(a, b) == 0; }

void TPlanBinding::Describe(
    TPlanSlot& s, const TPlanColumn& c, TPlanFormat format, quint32 editions, bool writing)
{
    s.on[0] = PlanEditionApplies(c, format, editions, writing, false);
    s.on[1] = PlanEditionApplies(c, format, editions, writing, true);
    s.inCode = (c.flags & (kPlanStockYear | kPlanOfGroup)) || (c.column && qstricmp(c.column, "MZD") == 0);
    if (c.twinKey) s.twinKey = QString::fromLatin1(c.twinKey);
}

void TPlanBinding::Summarise()
{
    for (int i = 0; i < m_cols.count && !m_readsTwins; ++i) {
        const TPlanColumn& c = m_cols.cols[i];
        m_readsTwins = c.twin && c.twinKey && !(c.flags & kPlanNoTwinRead);
    }
}

int TPlanBinding::EntryOf(const char* column)
{
    // Addresses are compared, not texts, so callers must pass names whose storage keeps its
    // content, such as literals; a reused buffer would get the answer for its earlier text.
    for (const auto& [name, index] : m_named)
        if (name == column) return index;
    int found = -1;
    for (int i = 0; i < m_cols.count && found < 0; ++i)
        if (m_cols.cols[i].column && qstricmp(m_cols.cols[i].column, column) == 0) found = i;
    m_named.emplace_back(column, found);
    return found;
}

const TColumnDef* TPlanBinding::Property(int i, TElementClass cls, const TColumnTable** table)
{
    TPlanSlot& s = m_slots[size_t(i)];
    if (s.cls != cls) {
        s.cls = cls;
        s.def = ResolvePlanProperty(cls, m_cols.cols[i].property);
        s.table = s.def ? TableOfColumn(s.def) : nullptr;
    }
    if (table) *table = s.table;
    return s.def;
}
