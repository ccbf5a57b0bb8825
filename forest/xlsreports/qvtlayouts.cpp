// The registry of the report set's layouts.
#include "forest/xlsreports/qvtlayouts.h"

#include <map>
#include <mutex>

namespace dx::xlsreports {

namespace {

// What is kept for an output number; a null selection means that the output has no condition of
// its own.
struct TZaznam {
    TRozvrzeniQVT rozvrzeni = nullptr;
    TVyberQVT vyber = nullptr;
};

// The map is built on the first call, so registering works even during the static initialisation
// of another file.
std::map<int, TZaznam>& Registr()
{
    static std::map<int, TZaznam> registr;
    return registr;
}

}  // namespace

void RegistrujRozvrzeniQVT(int cislo, TRozvrzeniQVT rozvrzeni, TVyberQVT vyber)
{
    // Replaces both pointers: registering a number again without a selection also drops the
    // earlier one.
    Registr()[cislo] = {rozvrzeni, vyber};
}

TRozvrzeniQVT RozvrzeniQVT(int cislo)
{
    const auto it = Registr().find(cislo);
    // Uses find, since operator[] would add an empty entry for an unknown number.
    return it == Registr().end() ? nullptr : it->second.rozvrzeni;
}

TVyberQVT VyberQVT(int cislo)
{
    const auto it = Registr().find(cislo);
    return it == Registr().end() ? nullptr : it->second.vyber;
}

void RegisterXlsReportLayouts()
{
    // A repeated call does nothing, so it does not overwrite a layout registered in between.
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
