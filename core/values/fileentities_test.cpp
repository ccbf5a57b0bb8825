#include "core/values/fileentities.h"

#include "core/model/properties.h"
#include "platform/encoding/codepage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Remembers what it was asked to load; a name holding "bad" fails.
class TProbeFileEntity : public TFileBasedEntity {
    KAVRA_CLASS(TProbeFileEntity, TFileBasedEntity)
public:
    void LoadFromFile(const QString& fileName) override
    {
        loaded << fileName;
        if (fileName.contains(QLatin1String("bad"))) throw Exception(QStringLiteral("broken"));
    }
    QStringList loaded;
};
KAVRA_IMPLEMENT(TProbeFileEntity, "test")

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return QString();
    return path;
}

TEST(FileBasedEntity, NamingTheFileLoadsItAndTellsTheOutcomeByError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = WriteFile(dir, QStringLiteral("good.txt"), "a\n");
    const QString bad = WriteFile(dir, QStringLiteral("bad.txt"), "b\n");
    ASSERT_FALSE(good.isEmpty());
    ASSERT_FALSE(bad.isEmpty());

    struct Case {
        QString name;
        qint32 error;
        bool loads;
    } cases[] = {
        {good, 0, true},
        {bad, TFileBasedEntity::kLoadFailed, true},
        {dir.filePath(QStringLiteral("none.txt")), TFileBasedEntity::kFileMissing, false},
        {dir.path(), TFileBasedEntity::kFileMissing, false},  // a folder is no file
        {QString(), TFileBasedEntity::kNoFileName, false},
    };
    for (const Case& c : cases) {
        auto e = std::make_unique<TProbeFileEntity>();
        e->Error = 99;
        SetPublishedPropText(e.get(), QStringLiteral("FileName"), c.name);
        EXPECT_EQ(e->Error, c.error) << c.name.toStdString();
        EXPECT_EQ(e->loaded.size(), c.loads ? 1 : 0) << c.name.toStdString();
        EXPECT_EQ(GetPublishedPropText(e.get(), QStringLiteral("FileName")), c.name);
        EXPECT_EQ(GetPublishedPropText(e.get(), QStringLiteral("Error")), QString::number(c.error));
    }
}

TEST(FileElement, ItsNameIsTheFilePartOfTheName)
{
    TFileElement e;
    for (const auto& [full, name] : {std::pair {"C:\\Data\\Plan.MSD", "Plan.MSD"},
             std::pair {"/tmp/x/y.txt", "y.txt"}, std::pair {"bare", "bare"}}) {
        e.SetFileName(QString::fromLatin1(full));
        EXPECT_EQ(e.Name(), QString::fromLatin1(name)) << full;
        EXPECT_EQ(e.FileName(), QString::fromLatin1(full));
    }
}

TEST(TextFileLines, MarksLineEndsAndCodePages)
{
    struct Case {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\rtwo\nthree", {"one", "two", "three"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"\xEF\xBB\xBF\xC5\xBE\x6C\x75\x74\xC3\xA9", {QStringLiteral("žluté")}},
        {QByteArray("\xFF\xFE\x7E\x01\x0A\x00\x61\x00", 8), {QStringLiteral("ž"), "a"}},
        {dx::encoding::toCodePage(QStringLiteral("Lesní úsek\r\n"), "CP1250"),
            {QStringLiteral("Lesní úsek")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextLinesFromBytes(c.bytes), c.lines) << c.bytes.toHex().toStdString();
}

TEST(TextFileLines, AFileIsReadWholeAndAMissingOneIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = WriteFile(dir, QStringLiteral("t.txt"), "x\r\ny\r\n");
    EXPECT_EQ(ReadTextFileLines(path), (QStringList {"x", "y"}));
    EXPECT_TRUE(TextFileExists(path));
    EXPECT_FALSE(TextFileExists(dir.path()));
    EXPECT_THROW(ReadTextFileLines(dir.filePath(QStringLiteral("no.txt"))), Exception);
    EXPECT_THROW(ReadTextFileLines(dir.path()), Exception);
}

}  // namespace
