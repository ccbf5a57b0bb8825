#pragma once
// The fonts of the program's windows: the design names and their
// substitutes (FontSubstitutions, InstallFontSubstitutions, shared with the
// page canvas) and the dialog font.
#include "platform/fonts/substitutions.h"

#include <QFont>

namespace dx::ui {

// The dialog font ("MS Sans Serif") at the given pixel size.
QFont DialogFont(int pixelSize = 11, bool bold = false);

}  // namespace dx::ui
