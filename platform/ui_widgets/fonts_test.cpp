/*
 * Checks that the design font names resolve to the substitute family once the substitutions are
 * installed.
 */
#include "platform/ui_widgets/fonts.h"

#include "platform/fonts/installedfonts_test.h"

#include <QFontInfo>

#include <gtest/gtest.h>

using namespace dx::ui;

TEST(Fonts, MsSansSerifResolvesToLiberationSans)
{
    // QFontInfo reports the font actually matched, so on a machine without the substitute family
    // the checks could not pass.
    if (!test::FontInstalled(QStringLiteral("Liberation Sans")))
        GTEST_SKIP() << "Liberation Sans is not installed (fonts-liberation2)";
    // Has to come before the fonts below are resolved.
    InstallFontSubstitutions();
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("MS Sans Serif"))).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QFontInfo(DialogFont(11, true)).family(), QStringLiteral("Liberation Sans"));
    EXPECT_TRUE(QFontInfo(DialogFont(11, true)).bold());
    // The design texts also name the family in capitals.
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("ARIAL"))).family(), QStringLiteral("Liberation Sans"));
}
