#include "gui/print/hkcontext.h"

int MeasurePSKHeight(THKContext&, TPorostniSkupina*) { return 0; }
void DrawPSKBlock(THKContext&, TPorostniSkupina*) { }
void DrawEtazBlock(THKContext&, TEtaz*) { }
int CountEtazRows(TEtaz*) { return 0; }
