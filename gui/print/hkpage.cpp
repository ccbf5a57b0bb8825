#include "gui/print/hkcontext.h"

#include "gui/canvas/canvas.h"

int THKContext::X(double) const { return 0; }
int THKContext::XNoMargin(double) const { return 0; }
int THKContext::Y(double) const { return 0; }
int THKContext::RowText(int y) const { return y; }

void HKSetDensity(THKContext&) { }
void HKFont(THKContext&, int, bool) { }
void HKTextLeft(THKContext&, int, int, const QString&) { }
void HKTextRight(THKContext&, int, int, const QString&) { }
void HKTextCentered(THKContext&, int, int, int, const QString&) { }
void HKTextRotated(THKContext&, int, int, const QString&) { }
int HKWrappedBox(THKContext&, int, int, int y, int, const QString&, bool, bool& fitsAbove, bool& lastFits)
{
    fitsAbove = true;
    lastFits = true;
    return y;
}
void HKFittedBox(THKContext&, int, int, int, int, const QString&) { }
QString HKLastWordWrap(THKContext&, const QString& text, int, QString& rest)
{
    rest.clear();
    return text;
}
void HKThinLine(THKContext&, int, int, int, int) { }
void HKStrongLine(THKContext&, int, int, int, int) { }
void HKDottedLine(THKContext&, int, int, int, int) { }
void HKFill(THKContext&, int, int, int, int, const QColor&) { }
void LayoutHospKnihaColumns(THKContext&) { }
void DrawHospKnihaHeader(THKContext&, bool, bool) { }
void DrawHospKnihaFooter(THKContext&, const QString&) { }
