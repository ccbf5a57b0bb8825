/*
 * Registers the font substitutions twice, then compares the lists QFont holds and, where the first
 * choice is installed, the family Qt really picks.
 */
#include "platform/fonts/substitutions.h"

#include "platform/fonts/installedfonts_test.h"

#include <QFont>
#include <QFontInfo>

#include <gtest/gtest.h>

using namespace dx::ui;

TEST(Fonts, DesignFamiliesResolveToTheirFirstInstalledSubstitute)
{
    InstallFontSubstitutions();
    InstallFontSubstitutions();  // again: no duplicates
    int checked = 0;
    for (const FontSubstitution& s : FontSubstitutions()) {
        // QFont keeps the names in lower case.
        QStringList expected;
        for (const QString& r : s.replacements) expected << r.toLower();
        EXPECT_EQ(QFont::substitutes(s.family), expected) << s.family.toStdString();
        const QString chosen = s.replacements.front();
        // Only the check of the resolved font depends on the machine; the registered list has been
        // compared by now.
        if (!test::FontInstalled(chosen)) continue;
        ++checked;
        EXPECT_EQ(QFontInfo(QFont(s.family)).family(), chosen) << s.family.toStdString();
    }
    // Without a resolved font the test reports a skip, not a pass.
    if (checked == 0) GTEST_SKIP() << "none of the chosen fonts is installed (see scripts/install-deps.sh)";
}
