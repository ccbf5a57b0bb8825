#pragma once
// Which record property a stored column of a level holds, by the column
// maps of the 1998 table set, for the write half of the conformance suite
// (the SQLite plan tables use the same column names).
#include "forest/element/columns.h"
#include "forest/storage/paradox98/columns98.h"
#include "forest/storage/plan/levels.h"

#include <QString>

#include <vector>

namespace conformance {

// The 1998 set's column maps of a level.
inline std::vector<T98Map> MapsOf(TPlanLevel level)
{
    switch (level) {
    case TPlanLevel::Oddeleni:
        return {T98Map::Oddeleni};
    case TPlanLevel::Dilec:
        return {T98Map::Dilec};
    case TPlanLevel::Porost:
        return {T98Map::Porost};
    case TPlanLevel::Prekryv:
        return {T98Map::Prekryv};
    case TPlanLevel::ZvlSt:
        return {T98Map::ZvlSt};
    case TPlanLevel::Bezlesi:
        return {T98Map::Bezlesi, T98Map::PlosnyBZL};
    case TPlanLevel::JinyPozemek:
        return {T98Map::JinyPozemek, T98Map::PlosnyJP};
    case TPlanLevel::Ostatni:
        return {T98Map::Ostatni, T98Map::PlosnyOST};
    case TPlanLevel::Skupina:
        return {T98Map::Skupina, T98Map::PlosnyPS};
    case TPlanLevel::Etaz:
        return {T98Map::Etaz};
    case TPlanLevel::Zalesneni:
        return {T98Map::NavrhZal};
    case TPlanLevel::Drevina:
        return {T98Map::Drevina};
    case TPlanLevel::Poskozeni:
        return {T98Map::Poskoz};
    default:
        return {};
    }
}

// The writable property a stored column of the level holds: the column
// map's entry for it, else the property of the column's name (letter case
// ignored); nullptr for a column that holds none, that is not both read and
// written, or that belongs to an edition that is off.
inline const TColumnDef* PropertyOf98(
    TElementClass cls, TPlanLevel level, const QString& column, const TEditionSettings& edition)
{
    const auto writable
        = [](const TColumnDef* d) { return d && (d->flags & (kColAlias | kColReadOnly)) == 0 ? d : nullptr; };
    const QByteArray name = column.toLatin1();
    for (T98Map map : MapsOf(level)) {
        const T98Column* c = FindColumn98(map, name.constData());
        if (!c) continue;
        if (!c->property || (c->flags & (k98NoRead | k98NoWrite | k98Key))) return nullptr;
        if (!EditionApplies98(*c, edition, true) || !EditionApplies98(*c, edition, false)) return nullptr;
        return writable(Resolve98(cls, c->property));
    }
    for (const TColumnRef& ref : ColumnsOf(cls))
        if (QString::fromLatin1(ref.def->name).compare(column, Qt::CaseInsensitive) == 0)
            return writable(ref.def);
    return nullptr;
}

}  // namespace conformance
