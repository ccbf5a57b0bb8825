// The named cells of a report from the flat accessor of the unit.
#include "forest/xlsreports/fieldnames.h"

#include "forest/flat/flataccessor.h"
#include "forest/unit/lesnicelek.h"
#include "platform/workbook/excel.h"

#include <optional>

namespace dx::xlsreports {

void VyplnJmenaZPristupu(TLesniCelek& unit, TElement* seedStands)
{
    TLHCPrezCele accessor;
    accessor.SetLHCpc(unit.LHC());
    accessor.SetUznanePorostyMNpc(seedStands);
    workbook::ExcelFillNamesFromAccessor([&accessor](const QString& field) -> std::optional<QString> {
        if (!accessor.HasPropertyByName(field)) return std::nullopt;
        return accessor.GetPropertyStringByName(field);
    });
}

}  // namespace dx::xlsreports
