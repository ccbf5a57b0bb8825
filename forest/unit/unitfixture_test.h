#pragma once
// Copies of the sample units the build writes, for the data-set tests: a
// data root in a temporary folder with the SQLite unit (LHC/<unit>) and its
// code lists (CiselLITE), and the 1998 Paradox copy (LHC98); the writable
// root (dvx.ini) inside it too.
#include "forest/unit/lesnicelek.h"
#include "forest/unit/unitsource.h"

#include "forest/records/records.h"
#include "forest/storage/settings.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

inline void CopyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

inline QByteArray FileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The lines the sqlite3 program prints for the statement.
inline QStringList Sqlite3(const QString& database, const QString& sql)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (tool.isEmpty()) return {QStringLiteral("<no sqlite3 program>")};
    QProcess p;
    p.start(tool, {database, sql});
    p.waitForFinished(60000);
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

class SampleUnitTest : public ::testing::Test {
protected:
    QTemporaryDir m_tmp;
    dx::ui::HeadlessUi m_ui;
    std::unique_ptr<dx::ui::ScopedUi> m_scope;

    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        RegisterForestUnitClasses();
        m_scope = std::make_unique<dx::ui::ScopedUi>(m_ui);
        dx::paths::setWritableRoot(Path(QStringLiteral("writable")));
        SetRootDirectory(Path(QStringLiteral("root")) + QLatin1Char('/'));
        SetBezDotazuNaAdresar(false);
        CopyTree(QStringLiteral(DX_SAMPLE_ROOT "/CiselLITE"), Path(QStringLiteral("root/CiselLITE")));
        CopyLite(QStringLiteral("A"));
    }
    void TearDown() override
    {
        m_scope.reset();
        SetRootDirectory(QString());
        dx::paths::setWritableRoot(QString());
        SetCurrentForestUnit(nullptr);
    }

    QString Path(const QString& relative) const { return m_tmp.filePath(relative); }
    // A copy of the SQLite sample unit under root/<name>; its data folder.
    QString CopyLite(const QString& name)
    {
        CopyTree(QStringLiteral(DX_SAMPLE_ROOT "/LHC/" DX_SAMPLE_UNIT), Path(QStringLiteral("root/") + name));
        return LiteData(name);
    }
    QString LiteData(const QString& name = QStringLiteral("A")) const
    {
        return Path(QStringLiteral("root/") + name + QStringLiteral("/data"));
    }
    QString LitePlan(const QString& name = QStringLiteral("A")) const
    {
        return LiteData(name) + QStringLiteral("/" DX_SAMPLE_UNIT ".s3db");
    }
    // A copy of the 1998 Paradox sample unit under root/<name> (the
    // national code lists under root/CISELNIK); its data folder.
    QString CopyP98(const QString& name)
    {
        CopyTree(
            QStringLiteral(DX_SAMPLE_ROOT "/LHC98/" DX_SAMPLE_UNIT), Path(QStringLiteral("root/") + name));
        if (!QFileInfo::exists(Path(QStringLiteral("root/CISELNIK"))))
            CopyTree(QStringLiteral(DX_SAMPLE_ROOT "/LHC98/CISELNIK"), Path(QStringLiteral("root/CISELNIK")));
        return Path(QStringLiteral("root/") + name + QStringLiteral("/data"));
    }
    // A copy of the older Paradox set's sample under root97 (its code lists
    // beside the unit); its data folder.
    QString CopyP97(const QString& name)
    {
        CopyTree(
            QStringLiteral(DX_SAMPLE_ROOT "/LHC97/" DX_SAMPLE_UNIT), Path(QStringLiteral("root97/") + name));
        if (!QFileInfo::exists(Path(QStringLiteral("root97/CISELNIK"))))
            CopyTree(
                QStringLiteral(DX_SAMPLE_ROOT "/LHC97/CISELNIK"), Path(QStringLiteral("root97/CISELNIK")));
        return Path(QStringLiteral("root97/") + name + QStringLiteral("/data"));
    }
    // A copy of the sample unit in the institute's exchange files under
    // root/<name>; its data folder.
    QString CopyFst(const QString& name)
    {
        CopyTree(
            QStringLiteral(DX_SAMPLE_ROOT "/LHCFST/" DX_SAMPLE_UNIT), Path(QStringLiteral("root/") + name));
        return Path(QStringLiteral("root/") + name + QStringLiteral("/data"));
    }
    // A copy of the sample unit in LHP 160 files under root/<name> (the
    // code lists under root/CISELNIK); its data folder.
    QString Copy160(const QString& name)
    {
        CopyTree(
            QStringLiteral(DX_SAMPLE_ROOT "/LHC160/" DX_SAMPLE_UNIT), Path(QStringLiteral("root/") + name));
        if (!QFileInfo::exists(Path(QStringLiteral("root/CISELNIK"))))
            CopyTree(
                QStringLiteral(DX_SAMPLE_ROOT "/LHC160/CISELNIK"), Path(QStringLiteral("root/CISELNIK")));
        return Path(QStringLiteral("root/") + name + QStringLiteral("/data"));
    }
    // Hashes of every file of a folder tree, by path.
    QMap<QString, QByteArray> TreeHashes(const QString& folder) const
    {
        QMap<QString, QByteArray> hashes;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            hashes.insert(f, FileHash(f));
        }
        return hashes;
    }
    // A data set opened on the folder as the catalogue opens a unit, with
    // its first compartment read.
    std::unique_ptr<TLesniCelek> Open(const QString& folder)
    {
        auto u = std::make_unique<TLesniCelek>();
        u->NajdiTypDatLHP(false, folder, true, false, true, false);
        u->nactiPrvniOddeleni();
        return u;
    }
    // Compartment rows of the SQLite sample unit.
    int StoredCount() const
    {
        return Sqlite3(LitePlan(), QStringLiteral("select count(*) from Oddeleni")).value(0).toInt();
    }
    int Messages() const { return int(m_ui.interactions(dx::ui::Interaction::Kind::Message).size()); }
    // The source of a copy of the sample unit lists and walks every
    // compartment of the SQLite unit once, in the order of the numbers, and
    // hands out nothing after the last.
    void ExpectWalksTheSampleUnit(TUnitSource& source)
    {
        const QStringList sqlite
            = Sqlite3(LitePlan(), QStringLiteral("select ODD from Oddeleni order by ODD"));
        EXPECT_EQ(source.CompartmentNumbers(), sqlite);
        QStringList walked;
        for (source.First(); !source.AtEnd();) {
            std::unique_ptr<TOddeleni> odd = source.ReadAndAdvance(BezBarvy1);
            ASSERT_TRUE(odd);
            walked << QString::number(odd->ODD());
        }
        EXPECT_EQ(walked, sqlite);
        EXPECT_EQ(source.ReadAndAdvance(BezBarvy1), nullptr);
    }
};
