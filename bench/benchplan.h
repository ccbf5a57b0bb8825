#pragma once
// What the benchmarks over a unit's SQLite plan database share.
#include "platform/tables/tables.h"

#include <vector>

namespace bench {

// The row IDs of the unit's compartments, in ID order.
inline std::vector<qint64> CompartmentIds(dx::tables::TSqlConnection& c)
{
    std::vector<qint64> ids;
    dx::tables::TQuery q(&c);
    q.SetSQL(QStringLiteral("select ID from Oddeleni order by ID"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) ids.push_back(q.FieldByName(QStringLiteral("ID")).AsInteger());
    return ids;
}

}  // namespace bench
