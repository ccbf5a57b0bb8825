/*
 * Hands out the flag through a pointer kept non-null; a given flag must outlive its use.
 */
#include "gis/exchange/switches.h"

namespace dx::exchange {

namespace {
bool g_ownNoBde = false;
bool* g_noBde = &g_ownNoBde;
}  // namespace

bool& NoBdeSwitch() { return *g_noBde; }

void SetNoBdeSource(bool* flag) { g_noBde = flag ? flag : &g_ownNoBde; }

}  // namespace dx::exchange
