/*
 * Runs the one-call functions and the folder probe against a real temporary folder.
 */
#include "platform/ini/inifunctions.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

TEST(IniFunctions, IniValuesAndWritableFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("phs.ini"));
    // No file exists yet, so the default comes back; after the write, "ANO" must win over the same
    // default.
    EXPECT_EQ(ReadIniString(ini, U("ObecneParametry"), U("CelOddZahrn"), U("NE")), U("NE"));
    WriteIniString(ini, U("ObecneParametry"), U("CelOddZahrn"), U("ANO"));
    EXPECT_EQ(ReadIniString(ini, U("obecneparametry"), U("celoddzahrn"), U("NE")), U("ANO"));

    EXPECT_TRUE(IsDirectoryWritable(dir.path()));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("testZapi.pok"))));
    const QString missing = dir.filePath(QStringLiteral("nic"));
    // The probe must refuse a missing folder before writing, since a write would create it.
    EXPECT_FALSE(IsDirectoryWritable(missing));
    EXPECT_FALSE(QFileInfo::exists(missing));  // not created by the test
}

} // namespace
