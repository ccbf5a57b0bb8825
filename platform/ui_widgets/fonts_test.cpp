#include "platform/ui_widgets/fonts.h"

#include <QFontInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace dx::ui;

namespace {

// Whether fontconfig knows a family of this name.
bool fontInstalled(const QString& family)
{
    QProcess fcList;
    fcList.start(QStringLiteral("fc-list"), {QStringLiteral(":"), QStringLiteral("family")});
    if (!fcList.waitForFinished(10000) || fcList.exitCode() != 0) return false;
    const QStringList lines = QString::fromUtf8(fcList.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& line : lines)
        for (const QString& name : line.split(QLatin1Char(',')))
            if (name.trimmed() == family) return true;
    return false;
}

}  // namespace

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
        if (!fontInstalled(chosen)) continue;
        ++checked;
        EXPECT_EQ(QFontInfo(QFont(s.family)).family(), chosen) << s.family.toStdString();
    }
    if (checked == 0) GTEST_SKIP() << "none of the chosen fonts is installed (see scripts/install-deps.sh)";
}

TEST(Fonts, MsSansSerifResolvesToLiberationSans)
{
    if (!fontInstalled(QStringLiteral("Liberation Sans")))
        GTEST_SKIP() << "Liberation Sans is not installed (fonts-liberation2)";
    InstallFontSubstitutions();
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("MS Sans Serif"))).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QFontInfo(DialogFont(11, true)).family(), QStringLiteral("Liberation Sans"));
    EXPECT_TRUE(QFontInfo(DialogFont(11, true)).bold());
    // The design texts also name the family in capitals.
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("ARIAL"))).family(), QStringLiteral("Liberation Sans"));
}
