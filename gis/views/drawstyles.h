#pragma once
// The pen and brush styles of drawn rectangles, views and sheets as their
// PenStyle and BrushStyle properties and the model files hold them.
#include <QtGlobal>

enum : qint32 {
    kPenSolid = 0,
    kPenDash = 1,
    kPenDot = 2,
    kPenDashDot = 3,
    kPenDashDotDot = 4,
    kPenClear = 5,
    kPenInsideFrame = 6,
};

enum : qint32 {
    kBrushSolid = 0,
    kBrushClear = 1,
    kBrushHorizontal = 2,
    kBrushVertical = 3,
    kBrushFDiagonal = 4,
    kBrushBDiagonal = 5,
    kBrushCross = 6,
    kBrushDiagCross = 7,
};

// Colours as the properties hold them (0x00BBGGRR).
inline constexpr qint32 kColorBlack = 0;
inline constexpr qint32 kColorWhite = 0xFFFFFF;
inline constexpr qint32 kColorSilver = 0xC0C0C0;
