#pragma once
// The map of the sample unit for the tests that switch the map tab on: its
// project made afresh in a root of the test by mkproject, from the map
// layers the build generated beside that tool, and the engine's scripts
// from the source tree. Nothing comes from the build's data root, where
// other runs of the programs may have changed the project or its registry.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The project's name: the sample unit and its first plan year.
inline QString SampleProjectName() { return QStringLiteral("LHP_" DX_SAMPLE_UNIT "_" DX_SAMPLE_YEAR); }

// Copies the files of folder `from` into folder `to` (both ending in "/").
inline void CopyMadeProject(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        ASSERT_TRUE(QFile::copy(file, target)) << file.toStdString();
    }
}

// root (ending in "/") receives STORE/PROJECTS.kvr, PROJEKTY/ with the
// project and its data file, and the scripts in scriptFolder. mkproject
// runs once a test program, into a folder of its own whose files every
// later call copies: its output is the same for the same layers.
inline void MakeSampleProject(const QString& root, const QString& scriptFolder)
{
    static QTemporaryDir made;
    static bool done = false;
    const QString once = made.path() + QStringLiteral("/");
    if (!done) {
        ASSERT_TRUE(made.isValid());
        const QString layers = QStringLiteral(DX_SAMPLE_PROJECT_LAYERS);
        for (const char* csv : {"/porosty.csv", "/linie.csv"})
            ASSERT_TRUE(QFileInfo::exists(layers + QLatin1String(csv))) << "build sample_project first";
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(QStringLiteral(DX_MKPROJECT),
            {once, QStringLiteral(DX_SAMPLE_UNIT), QStringLiteral(DX_SAMPLE_YEAR),
                layers + QStringLiteral("/porosty.csv"), layers + QStringLiteral("/linie.csv")});
        ASSERT_TRUE(tool.waitForFinished(300000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAll().toStdString();
        done = true;
    }
    QDir().mkpath(root);
    CopyMadeProject(once, root);
    ASSERT_TRUE(
        QFileInfo::exists(root + QStringLiteral("PROJEKTY/") + SampleProjectName() + QStringLiteral(".opr")));
    ASSERT_TRUE(QFileInfo::exists(root + QStringLiteral("STORE/PROJECTS.kvr")));
    const QString scripts = QStringLiteral(DX_SOURCE_SCRIPTS);
    QDirIterator it(scripts, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = root + scriptFolder + file.mid(scripts.size());
        QDir().mkpath(QFileInfo(target).path());
        ASSERT_TRUE(QFile::copy(file, target)) << file.toStdString();
    }
}
