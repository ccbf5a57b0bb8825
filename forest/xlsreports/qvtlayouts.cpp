// The registry of the report set's layouts.
#include "forest/xlsreports/qvtlayouts.h"

#include <map>
#include <mutex>

namespace dx::xlsreports {

namespace {

std::map<int, TRozvrzeniQVT>& Registr()
{
    static std::map<int, TRozvrzeniQVT> registr;
    return registr;
}

}  // namespace

void RegistrujRozvrzeniQVT(int cislo, TRozvrzeniQVT rozvrzeni) { Registr()[cislo] = rozvrzeni; }

TRozvrzeniQVT RozvrzeniQVT(int cislo)
{
    const auto it = Registr().find(cislo);
    return it == Registr().end() ? nullptr : it->second;
}

void RegisterXlsReportLayouts()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Each family registers its layouts; a family not built yet has none.
        for (void (*f)() :
            {RegisterProtectedAreaLayouts, RegisterCategoryTableLayouts, RegisterFellingListLayouts,
                RegisterTaskSheetLayouts, RegisterStoreyTableLayouts, RegisterAreaSummaryLayouts})
            f();
    });
}

}  // namespace dx::xlsreports
