#include "gui/print/hkcontext.h"

#include "gui/canvas/canvas.h"
#include "gui/celltext/celltext.h"

int THKContext::X(double cm) const { return LayoutXToDevice(width, cm + marginCm); }
int THKContext::XNoMargin(double cm) const { return LayoutXToDevice(width, cm); }
int THKContext::Y(double cm) const { return LayoutYToDevice(height, cm); }
int THKContext::RowText(int y) const { return y + (Dense() ? lineHeight / 10 : lineHeight / 5); }

void HKSetDensity(THKContext& c)
{
    const bool dense = c.Dense();
    c.smallSize = dense ? 6 : 7;
    c.valueSize = 9;
    c.largeSize = dense ? 11 : 12;
    c.mediumSize = dense ? 7 : 9;
    c.protectionSize = 8;
    c.imprintSize = 3;
    c.strongPen = c.opt.TloustkaSilneCary > 0 ? c.opt.TloustkaSilneCary : (dense ? 2 : 3);
    c.lineHeight = c.Y(dense ? 0.4 : 0.6);
    c.inset = c.lineHeight / 4;
}

void HKFont(THKContext& c, int size, bool bold)
{
    c.canvas->SetFontName(c.fontName);
    c.canvas->SetFontSize(size);
    c.canvas->SetFontBold(bold);
    c.canvas->SetFontEscapement(0);
}

void HKTextLeft(THKContext& c, int x, int y, const QString& text)
{
    if (!c.outputSuppressed) c.canvas->TextOut(x, y, text);
}

void HKTextRight(THKContext& c, int x, int y, const QString& text)
{
    if (!c.outputSuppressed) c.canvas->TextOut(x - c.canvas->TextWidth(text), y, text);
}

void HKTextCentered(THKContext& c, int x1, int x2, int y, const QString& text)
{
    if (!c.outputSuppressed) c.canvas->TextOut((x1 + x2 - c.canvas->TextWidth(text)) / 2, y, text);
}

void HKTextRotated(THKContext& c, int x, int y, const QString& text)
{
    if (c.outputSuppressed) return;
    const int before = c.canvas->State().escapement;
    c.canvas->SetFontEscapement(900);
    c.canvas->TextOut(x, y, text);
    c.canvas->SetFontEscapement(before);
}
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
namespace {

void Rule(THKContext& c, int width, TPenStyle style, int x1, int y1, int x2, int y2)
{
    if (c.outputSuppressed) return;
    c.canvas->SetPenWidth(width);
    c.canvas->SetPenStyle(style);
    c.canvas->Line(x1, y1, x2, y2);
    c.canvas->SetPenStyle(TPenStyle::Solid);
}

}  // namespace

void HKThinLine(THKContext& c, int x1, int y1, int x2, int y2)
{
    Rule(c, 1, TPenStyle::Solid, x1, y1, x2, y2);
}

void HKStrongLine(THKContext& c, int x1, int y1, int x2, int y2)
{
    Rule(c, c.strongPen, TPenStyle::Solid, x1, y1, x2, y2);
}

void HKDottedLine(THKContext& c, int x1, int y1, int x2, int y2)
{
    Rule(c, 1, TPenStyle::Dot, x1, y1, x2, y2);
}

void HKFill(THKContext& c, int x1, int y1, int x2, int y2, const QColor& colour)
{
    if (c.outputSuppressed) return;
    const QColor before = c.canvas->State().brushColor;
    c.canvas->SetBrushColor(colour);
    c.canvas->FillRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
    c.canvas->SetBrushColor(before);
}
void LayoutHospKnihaColumns(THKContext&) { }
void DrawHospKnihaHeader(THKContext&, bool, bool) { }
void DrawHospKnihaFooter(THKContext&, const QString&) { }
