#include "platform/paths/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using dx::paths::TSaveFile;

namespace {

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A link planted at a file's name never carries the new bytes to the
// link's target: a name that is a link is refused before anything is
// written, and a link planted while the file is written is replaced by the
// finished file.
TEST(SaveFile, NeverWritesThroughASymbolicLink)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("elsewhere.txt"));
    const QString name = dir.filePath(QStringLiteral("data.txt"));
    Write(target, "target");
    ASSERT_TRUE(QFile::link(target, name));

    TSaveFile refused(name);
    EXPECT_FALSE(refused.open(QIODevice::WriteOnly));
    EXPECT_TRUE(refused.errorString().contains(QStringLiteral("symbolický odkaz")))
        << refused.errorString().toStdString();
    EXPECT_EQ(Read(target), QByteArray("target"));
    EXPECT_TRUE(QFileInfo(name).isSymLink());

    // A link that appears after the file was opened.
    ASSERT_TRUE(QFile::remove(name));
    TSaveFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << file.errorString().toStdString();
    ASSERT_TRUE(QFile::link(target, name));
    file.write("new");
    ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
    EXPECT_FALSE(QFileInfo(name).isSymLink());
    EXPECT_EQ(Read(name), QByteArray("new"));
    EXPECT_EQ(Read(target), QByteArray("target"));

    // A plain file is replaced whole, with nothing left beside it.
    TSaveFile again(name);
    ASSERT_TRUE(again.open(QIODevice::WriteOnly));
    again.write("again");
    ASSERT_TRUE(again.commit());
    EXPECT_EQ(Read(name), QByteArray("again"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(), 2);
}

}  // namespace
