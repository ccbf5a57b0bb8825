/*
 * Builds the dialog font with its size in pixels, so it fits forms laid out in fixed pixel
 * geometry.
 */
#include "platform/ui_widgets/fonts.h"

namespace dx::ui {

QFont DialogFont(int pixelSize, bool bold)
{
    QFont font(QString::fromLatin1(kDialogFontFamily));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

}  // namespace dx::ui
