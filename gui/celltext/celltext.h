#pragma once
// Text drawing into cells and onto printed pages: the word-wrapping,
// font-shrinking cell text writer of the data-entry grids and the printed
// documents, the aligned text writers, rotated text and the page-layout
// scaling. The routines keep no state of their own: they work on the
// painter they are given (its font, pen and device). Positions are device
// pixels; a text is written with its top edge at y, as the grids lay their
// lines out from the top of a cell downwards.
#include "forest/element/forestelement.h"

#include <QString>
#include <QStringList>

class QPainter;

// The line marker of multi-line texts kept in one string (element
// properties, grid cells, headings): each piece goes on a line of its own.
inline constexpr const char* kLineMarker = "@$&";

// Lays the text out from `top` downwards between `left` and `right`
// (available width right - left - 1): each marker-separated paragraph that
// fits goes on one line with its alignment (left at `left`, right ending a
// letter "I" before `right`, centred between the two); a wider one is
// word-wrapped at single spaces and written left-aligned, and wrapping
// stops once the line position reaches `bottom` (the words left over are
// not written). Draws only when `draw` is set. `lastLineFits` tells whether
// the last paragraph taken was at most the available width. True when the
// line position after the last line is above `bottom`.
bool DrawWrappedText(QPainter& p, int left, int right, bool& lastLineFits, bool draw, const QString& text,
    TPoziceTisku align, int bottom, int top);
// With `shrink`, first lowers the font one point at a time (7 points at
// the least) until the text fits in height and its last paragraph in
// width; then draws with DrawWrappedText and answers its result. The font
// size and family the painter had are restored.
bool DrawWrappedTextFit(QPainter& p, int left, int right, const QString& text, TPoziceTisku align,
    bool shrink, int bottom, int top);
// DrawWrappedTextFit with shrinking (the form the grids use).
bool DrawWrappedTextShrinking(
    QPainter& p, int left, int right, const QString& text, TPoziceTisku align, int bottom, int top);

// The lines joined with the marker; leading empty lines vanish, an empty
// list gives an empty text.
QString MemoToMarkedText(const QStringList& memo);
// One line per marker-separated piece, the last one too (also when empty).
QStringList MarkedTextToMemo(const QString& text);

// Writes the text with its top-left corner at (x, y) in the painter's font
// and pen, turned by the font angle SetCanvasFontAngle gave the painter.
void CanvasTextOut(QPainter& p, int x, int y, const QString& text);
// Widths and heights of a text in the painter's font on its device.
int CanvasTextWidth(const QPainter& p, const QString& text);
int CanvasTextHeight(const QPainter& p, const QString& text);
// Writes the text so that it ends at x.
void TextOutRightAligned(QPainter& p, int x, int y, const QString& text);
// Writes the text so that it ends one width of the letter "I" left of x.
void TextOutRightWithMargin(QPainter& p, int x, int y, const QString& text);
// Writes the text at (x1 + x2 - width) / 2, truncated toward zero.
void TextOutCentered(QPainter& p, int x1, int x2, const QString& text, int y);
// The same centring with the text's height in place of its width (for text
// written with a turned font).
void TextOutCenteredRotated(QPainter& p, int a, int b, const QString& text, int y);
// Turns the text the painter writes through CanvasTextOut (and the writers
// above) by the angle, counter-clockwise, kept in tenths of a degree as the
// printer fonts keep their escapement; 0 writes level again. The angle
// stays with the painter for the caller until it is set again or the
// painter is handed to ForgetCanvasFontAngle. Nothing without a painter.
void SetCanvasFontAngle(QPainter* p, double angleDegrees);
// The painter's angle in tenths of a degree (0 when none was set).
int CanvasFontAngle(const QPainter* p);
// Drops the angle kept for a painter that is about to end.
void ForgetCanvasFontAngle(const QPainter* p);

// Page layout units to device units: a page is 28.6 units wide and 20 high;
// rounded to the nearest integer, halves to even.
int LayoutXToDevice(int extent, double x);
int LayoutYToDevice(int extent, double y);
