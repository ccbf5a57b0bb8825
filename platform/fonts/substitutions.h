#pragma once
// The font names the program's windows and printed documents were designed
// with, and the fonts of this system that stand in for them. Both the
// windows and the page canvas (preview, printer, PDF) resolve the design
// names through these substitutions, so a text laid out for "Arial" has the
// same glyphs and widths on screen and on paper.
#include <QString>
#include <QStringList>

#include <vector>

namespace dx::ui {

// The design font of windows and dialogs (8 pt, 11 pixels at 96 dpi).
inline constexpr const char* kDialogFontFamily = "MS Sans Serif";

// One design family and the installed families that replace it, best first.
struct FontSubstitution {
    QString family;
    QStringList replacements;
};

// The substitutions that InstallFontSubstitutions registers.
std::vector<FontSubstitution> FontSubstitutions();

// Registers every design family of FontSubstitutions() with QFont, replacing
// what was registered for it before (calling it again changes nothing).
void InstallFontSubstitutions();

}  // namespace dx::ui
