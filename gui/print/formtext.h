#pragma once
// Text and number primitives of the printed forms that are laid out by
// hand on a page canvas (the owner's area table and the handover
// protocol): aligned and turned texts, word-wrapped texts in a cell that
// may shrink their font to fit, and the area numbers as the forms write
// them. Every routine works on the canvas's current font, pen and brush
// and leaves them as it found them (the size a fitted text shrank to is
// restored).
#include "forest/element/forestelement.h"

#include <QString>

class TCanvas;

namespace dx::formtext {

// The width of the letter "I" in the canvas's font.
int LetterI(TCanvas& c);
// Writes the text so that it ends one letter "I" left of x.
void RightWithMargin(TCanvas& c, int x, int y, const QString& text);
// Writes the text at (x1 + x2 - width) / 2 (integer division).
void Centered(TCanvas& c, int x1, int x2, int y, const QString& text);
// The same with the text's height in place of its width, written turned by
// 90 degrees (upwards from (x, y)); the escapement is restored.
void CenteredRotated(TCanvas& c, int a, int b, int y, const QString& text);
// Writes the text turned by 90 degrees upwards from (x, y).
void Rotated(TCanvas& c, int x, int y, const QString& text);

// Lays the text out from `top` down between `left` and `right` (usable
// width right - left - 1): each paragraph (pieces between the line marker
// "@$&") that fits goes on one line aligned as asked (right: ending a
// letter "I" before `right`; centred; left at `left`); a wider one is
// word-wrapped at blanks, left-aligned, and its lines stop once the line
// position reaches `bottom`. Draws only with `draw`. `lastLineFits` tells
// whether the last paragraph fitted the width. Answers whether the line
// position after the last line is above `bottom`.
bool WrappedText(TCanvas& c, int left, int right, bool& lastLineFits, bool draw, const QString& text,
    TPoziceTisku align, int bottom, int top);
// With `shrink`, first lowers the font one point at a time (not below 7)
// until the text fits in height and its last paragraph in width, then
// draws as WrappedText; the font size is restored afterwards.
bool WrappedTextFit(TCanvas& c, int left, int right, const QString& text, TPoziceTisku align, bool shrink,
    int bottom, int top);

// An area in fixed notation with two decimals and the user's decimal
// separator; beyond `integerDigits` digits before the separator it is
// written in scientific notation.
QString Area(double value, int integerDigits = 6);

}  // namespace dx::formtext
