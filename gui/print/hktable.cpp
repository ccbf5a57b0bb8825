#include "gui/print/hkcontext.h"

int HKTableHeadHeight(const THKContext&) { return 0; }
void DrawEtazTableHead(THKContext&, TEtaz*) { }
void DrawHSLine(THKContext&, TEtaz*) { }
void DrawDrevinaRow(THKContext&, TDrevina*) { }
void DrawPoskozeniRow(THKContext&, TPoskozeni*) { }
void DrawZalesneniRow(THKContext&, TZalesneni*) { }
void DrawEtazTotals(THKContext&, TEtaz*, bool) { }
void DrawPSKTotals(THKContext&, TPorostniSkupina*) { }
void DrawRowGrid(THKContext&, TEtaz*) { }
void EnsureRowFits(THKContext&, TEtaz*) { }
