// The value forms and the field names of the list layouts.
#include "forest/xlsreports/qvt_listcells.h"
#include "forest/xlsreports/fieldnames.h"

#include "forest/records/records.h"
#include "forest/stats/statistics.h"
#include "forest/unit/lesnicelek.h"
#include "platform/errors/exception.h"
#include "platform/workbook/excel.h"

#include <cmath>

namespace dx::xlsreports::listcells {

TElement* Polozka(TStatistikaMN& set, int i)
{
    TElement* item = i >= 0 && i < set.Count() ? set.Get(i) : nullptr;
    if (!item) throw Exception(QStringLiteral("Sada %1 nemá položku %2.").arg(set.Name()).arg(i));
    return item;
}

QString Text(TElement* item, const char* property)
{
    return item->GetPropertyStringByName(QLatin1String(property));
}

QString Cele(TElement* item, const char* property)
{
    return QString::number(item->GetPropertyLongIntByName(QLatin1String(property)));
}

double Cislo(TElement* item, const char* property)
{
    return item->GetPropertyFloatByName(QLatin1String(property));
}

QString Zaokrouhlene(double value)
{
    if (!std::isfinite(value)) return QString();
    // rint rounds in the default mode: to the nearest, ties to even.
    return QString::number(static_cast<qint64>(std::rint(value)));
}

void VyplnPoleCelku(TLesniCelek& unit) { VyplnJmenaZPristupu(unit); }

}  // namespace dx::xlsreports::listcells
