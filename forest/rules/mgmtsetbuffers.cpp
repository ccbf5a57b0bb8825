/*
 * Gives four of the work tables range-checked element access, numbers each table as it is made and
 * finds the set of the current unit. Accessors keep each table's own index base; Checked turns an
 * index into an array offset or raises ERangeError. Until a lookup function is installed, no unit
 * has tables.
 */
#include "forest/rules/mgmtsetbuffers.h"

#include "forest/element/forestelement.h"

#include <atomic>

namespace {

std::atomic<quint64> g_lastCreationNumber {0};
std::atomic<TMgmtSetWorkTablesOfUnit> g_ofUnit {nullptr};

// Both bounds are inclusive: for 1..200, index 200 gives offset 199.
int Checked(int i, int low, int high, const char* type)
{
    if (i < low || i > high)
        throw ERangeError(QString::fromUtf8("Index %1 mimo rozsah %2..%3 pracovní tabulky %4.")
                              .arg(i)
                              .arg(low)
                              .arg(high)
                              .arg(QLatin1String(type)));
    return i - low;
}

}  // namespace

TMgmtSetWorkTable::TMgmtSetWorkTable() : m_creationNumber(++g_lastCreationNumber) { }

typ_vvEntry& typ_vv::a(int row, int position)
{
    // Entries lie row by row: row 2, position 3 is 1 * 42 + 2 = 44. Checking both indexes
    // separately keeps position 43 from reaching into the next row.
    return m_a[size_t(
        Checked(row, 1, kRows, "typ_vv") * kPositions + Checked(position, 1, kPositions, "typ_vv"))];
}
const typ_vvEntry& typ_vv::a(int row, int position) const
{
    return const_cast<typ_vv*>(this)->a(row, position);
}

qint32& typ_vt::a(int i) { return m_a[size_t(Checked(i, 1, kCount, "typ_vt"))]; }
qint32 typ_vt::a(int i) const { return m_a[size_t(Checked(i, 1, kCount, "typ_vt"))]; }

// Unlike its neighbours this table counts from 0.
qint32& Tseznhs::a(int i) { return m_a[size_t(Checked(i, 0, kCount - 1, "Tseznhs"))]; }
qint32 Tseznhs::a(int i) const { return m_a[size_t(Checked(i, 0, kCount - 1, "Tseznhs"))]; }

typ_polsloupRecord& typ_polsloup::a(int i) { return m_a[size_t(Checked(i, 1, kCount, "typ_polsloup"))]; }
const typ_polsloupRecord& typ_polsloup::a(int i) const
{
    return m_a[size_t(Checked(i, 1, kCount, "typ_polsloup"))];
}

TMgmtSetWorkTables::TMgmtSetWorkTables()
    : m_vv(std::make_unique<typ_vv>()),
      m_vt(std::make_unique<typ_vt>()),
      m_seznhs(std::make_unique<Tseznhs>()),
      m_polsloup(std::make_unique<typ_polsloup>()),
      m_polCisHS(std::make_unique<typ_polCisHS>()),
      m_polcisRad(std::make_unique<typ_polcisRad>()),
      m_hstext(std::make_unique<typ_hstext>())
{
}

void SetMgmtSetWorkTablesOfUnit(TMgmtSetWorkTablesOfUnit find) { g_ofUnit = find; }

TMgmtSetWorkTables* CurrentMgmtSetWorkTables()
{
    TObecnyLesniPrvek* unit = CurrentForestUnit();
    // Read once, so the pointer tested is the one called.
    const TMgmtSetWorkTablesOfUnit find = g_ofUnit;
    return unit && find ? find(unit) : nullptr;
}
