#include "gui/print/hkcontext.h"
#include "gui/print/hospkniha.h"

void HKBeginPage(THKContext&, int) { }
void HKPageFeed(THKContext&) { }
void HKBreakPage(THKContext&) { }

void PrintHospKnihaPage(
    TPorost*, TLesniCelek*, const QString&, const THKTarget&, const QString&, int, int& pageNumber, int&)
{
    pageNumber = 0;
}

void PrintHospKniha(TPorost* stand, TLesniCelek* unit, const QString& psk, const THKTarget& target,
    const QString& fontName, int& y)
{
    int pageNumber = 0;
    PrintHospKnihaPage(stand, unit, psk, target, fontName, -99, pageNumber, y);
}
