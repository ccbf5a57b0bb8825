#include "platform/fonts/substitutions.h"

#include <QFont>

namespace dx::ui {

std::vector<FontSubstitution> FontSubstitutions()
{
    // Liberation Sans has the metrics of Arial, so texts laid out for Arial
    // (and for the sans serif dialog font, which is close to it) keep their
    // widths; DejaVu Sans is there on every Debian system with fonts. The
    // small bitmap font of tiny labels is best replaced by the condensed
    // DejaVu, which stays legible at 7 pt.
    const QStringList arialLike {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
    return {
        {QString::fromLatin1(kDialogFontFamily), arialLike},
        {QStringLiteral("Arial CE"), arialLike},
        {QStringLiteral("Arial"), arialLike},
        {QStringLiteral("Small Fonts"),
            {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans"),
                QStringLiteral("Liberation Sans")}},
    };
}

void InstallFontSubstitutions()
{
    for (const FontSubstitution& s : FontSubstitutions()) {
        QFont::removeSubstitutions(s.family);
        QFont::insertSubstitutions(s.family, s.replacements);
    }
}

}  // namespace dx::ui
