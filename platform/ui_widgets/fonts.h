#pragma once
// The font names the program's windows were designed with, and the fonts
// of this system that stand in for them.
#include <QFont>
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

// The dialog font ("MS Sans Serif") at the given pixel size.
QFont DialogFont(int pixelSize = 11, bool bold = false);

}  // namespace dx::ui
