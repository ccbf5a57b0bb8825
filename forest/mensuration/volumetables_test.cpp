// Volume tables from the text files of the folder ObjULT.
#include "forest/mensuration/volumetables.h"

#include "core/model/element.h"
#include "core/text/textutils.h"
#include "forest/mensuration/stemvolume.h"
#include "platform/encoding/codepage.h"
#include "platform/paths/rootpaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

QStringList Lines(const char* text) { return QString::fromUtf8(text).split(QLatin1Char('\n')); }

std::vector<double> V(std::initializer_list<double> values) { return values; }

TEST(VolumeTable, RowsCellsAndHeights)
{
    TDrevinaULT t;
    t.NaplnTab(Lines("D\\H\t20\t22\t24\t26\n"
                     "\n"
                     "26\t90\t100\t\t130\n"       // a gap inside the row
                     "   \n"
                     "30\t\t120\t135\n"          // starts in the second column, ends early
                     "34\t150\t160\t170\t180\n"));
    ASSERT_EQ(t.Tloustky.size(), 3u);
    EXPECT_EQ(t.dmin, 26);
    EXPECT_EQ(t.ddif, 4);
    EXPECT_EQ(t.dmax, 34);

    const TTloustka& gap = t.Tloustky[0];
    EXPECT_EQ(gap.v, V({0.9, 1.0, -2, 1.3}));
    EXPECT_EQ(gap.hmin, 20);
    EXPECT_EQ(gap.hdif, 2);
    EXPECT_EQ(gap.ihmin, 0);
    EXPECT_EQ(gap.hmax, 26);
    EXPECT_EQ(gap.ihmax, 3);

    const TTloustka& late = t.Tloustky[1];
    EXPECT_EQ(late.d, 30);
    EXPECT_EQ(late.v, V({-1, 1.2, 1.35, -2}));
    EXPECT_EQ(late.hmin, 22);
    EXPECT_EQ(late.ihmin, 1);
    EXPECT_EQ(late.hmax, 24);
    EXPECT_EQ(late.ihmax, 2);

    // The table's heights come from its first and last rows.
    EXPECT_EQ(t.dr_hmin, 20);
    EXPECT_EQ(t.dr_hdif, 2);
    EXPECT_EQ(t.dr_hmax, 26);
}

TEST(VolumeTable, MalformedAndDegenerateFiles)
{
    TDrevinaULT t;
    // Not integers: a header height -1, a diameter 0, a value 0.
    t.NaplnTab(Lines("D\tx\t10\t12\nabc\t1.5\t\t250\n"));
    ASSERT_EQ(t.Tloustky.size(), 1u);
    const TTloustka& row = t.Tloustky[0];
    EXPECT_EQ(row.d, 0);
    EXPECT_EQ(row.v, V({0, -2, 2.5}));
    EXPECT_EQ(row.hmin, -1);
    EXPECT_EQ(row.hdif, 11);
    EXPECT_EQ(row.hmax, 12);
    EXPECT_EQ(t.ddif, 0);  // one diameter line only
    EXPECT_EQ(t.dmin, 0);
    EXPECT_EQ(t.dmax, 0);

    // The first filled value in the last column has no height step.
    t.NaplnTab(Lines("D\t10\t12\n40\t\t310\n44\t\t\n"));
    ASSERT_EQ(t.Tloustky.size(), 2u);
    EXPECT_EQ(t.Tloustky[0].hmin, 12);
    EXPECT_EQ(t.Tloustky[0].hdif, 0);
    EXPECT_EQ(t.Tloustky[1].v, V({-1, -1}));  // a row with nothing filled
    EXPECT_EQ(t.Tloustky[1].ihmin, -1);
    EXPECT_EQ(t.Tloustky[1].ihmax, -1);
    EXPECT_EQ(t.ddif, 4);

    // A header alone, or nothing at all, leaves the table without rows.
    t.NaplnTab(Lines("D\t10\t14\n"));
    EXPECT_TRUE(t.Tloustky.empty());
    EXPECT_EQ(t.dr_hmin, 10);
    EXPECT_EQ(t.dr_hmax, 14);
    EXPECT_EQ(t.dr_hdif, 4);
    t.NaplnTab(QStringList());
    EXPECT_TRUE(t.Tloustky.empty());
    t.NaplnTab(Lines("\n \t \n"));
    EXPECT_TRUE(t.Tloustky.empty());

    // Cells beyond the header's columns are not read.
    t.NaplnTab(Lines("D\t10\n20\t100\t200\t300\n"));
    ASSERT_EQ(t.Tloustky.size(), 1u);
    EXPECT_EQ(t.Tloustky[0].v, V({1.0}));
}

// A data root with an ObjULT folder; the root directory is put back after.
class VolumeTableFiles : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_savedRoot = GetRootDirectory();
        SetRootDirectory(m_dir.path() + QLatin1Char('/'));
        QDir(m_dir.path()).mkpath(QStringLiteral("objult"));  // found whatever its case
    }
    void TearDown() override
    {
        FreeULTSpecies();
        SetRootDirectory(m_savedRoot);
    }
    void Write(const QString& name, const QString& text)
    {
        QFile f(m_dir.path() + QStringLiteral("/objult/") + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dx::encoding::toCodePage(text, "CP1250"));
    }
    void WriteStandardSet()
    {
        Write(QStringLiteral("ULT_Dreviny.txt"), QString::fromUtf8("SM\tsmrk\r\nJD_81\tjedle 81 až 120 let\r\n"));
        Write(QStringLiteral("HT_VV.txt"), QStringLiteral("VV\t10\t12\t14\t16\r\n"
                                                          "JD_81\t\t510\t\t690\r\n"
                                                          "SM\t400\t480\t560\t640\r\n"));
        Write(QStringLiteral("HT_SM.txt"), QStringLiteral("D\t10\t12\r\n12\t5\t6\r\n16\t9\t11\r\n"));
        Write(QStringLiteral("ht_jd_81.TXT"), QStringLiteral("D\t14\t16\r\n20\t20\t24\r\n"));
    }

    QTemporaryDir m_dir;
    QString m_savedRoot;
};

TEST_F(VolumeTableFiles, LoadsTheWholeSet)
{
    WriteStandardSet();
    EXPECT_EQ(LoadULTVolumeTables().join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_TRUE(GetULTFolder().endsWith(QStringLiteral("/objult/")));

    ASSERT_EQ(ULTSpecies().size(), 2u);
    EXPECT_EQ(ULTSpeciesLines().size(), 2);
    EXPECT_EQ(ULTSpeciesLines()[1], QString::fromUtf8("JD_81\tjedle 81 až 120 let"));

    const int jd = FindULTSpeciesIndex(QStringLiteral("JD_81"));
    ASSERT_EQ(jd, 0);
    const TDrevinaULT& fir = *ULTSpecies()[0];
    EXPECT_EQ(fir.fname, QStringLiteral("HT_JD_81.txt"));
    EXPECT_EQ(fir.tmin, 81);
    EXPECT_EQ(fir.tmax, 120);
    ASSERT_EQ(fir.Tloustky.size(), 1u);
    EXPECT_EQ(fir.Tloustky[0].v, V({0.2, 0.24}));
    // The form-height row keeps its filled values only.
    EXPECT_EQ(fir.VytV.v, V({5.1, 6.9}));
    EXPECT_EQ(fir.VytV.hmin, 12);
    EXPECT_EQ(fir.VytV.hdif, 2);
    EXPECT_EQ(fir.VytV.ihmin, 0);
    EXPECT_EQ(fir.VytV.hmax, 16);
    EXPECT_EQ(fir.VytV.ihmax, 1);

    const TDrevinaULT& spruce = *ULTSpecies()[size_t(FindULTSpeciesIndex(QStringLiteral("SM")))];
    EXPECT_EQ(spruce.tmin, 0);
    EXPECT_EQ(spruce.tmax, INT_MAX);
    EXPECT_EQ(spruce.dmin, 12);
    EXPECT_EQ(spruce.ddif, 4);
    EXPECT_EQ(spruce.dmax, 16);
    EXPECT_EQ(spruce.VytV.v, V({4.0, 4.8, 5.6, 6.4}));

    EXPECT_EQ(FindULTSpeciesIndex(QStringLiteral("XX")), -1);
    EXPECT_EQ(FindULTSpeciesIndex(QStringLiteral("sm")), -1);

    // Loading again replaces the set.
    EXPECT_EQ(LoadULTVolumeTables().join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(ULTSpecies().size(), 2u);
    EXPECT_EQ(ULTSpecies()[0]->VytV.v, V({5.1, 6.9}));
}

TEST_F(VolumeTableFiles, AgeClassesOfFirAndPine)
{
    Write(QStringLiteral("ULT_Dreviny.txt"), QString());
    QString vv = QStringLiteral("VV\t10\n");
    const char* names[] = {"JD_41", "JD_81", "JD_121", "BO_41", "BO_81", "BO"};
    for (const char* name : names) {
        vv += QString::fromLatin1(name) + QStringLiteral("\t100\n");
        Write(QStringLiteral("HT_%1.txt").arg(QString::fromLatin1(name)), QStringLiteral("D\t10\n8\t1\n"));
    }
    Write(QStringLiteral("HT_VV.txt"), vv + QStringLiteral("\n"));  // a blank line names no table
    EXPECT_EQ(LoadULTVolumeTables().join(QLatin1Char('\n')).toStdString(), "");
    struct Case {
        const char* name;
        int tmin;
        int tmax;
    };
    const Case cases[] = {{"JD_41", 0, 80},    {"JD_81", 81, 120}, {"JD_121", 121, INT_MAX},
                          {"BO_41", 0, 80},    {"BO_81", 81, INT_MAX}, {"BO", 0, INT_MAX}};
    ASSERT_EQ(ULTSpecies().size(), 6u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int i = FindULTSpeciesIndex(QString::fromLatin1(c.name));
        ASSERT_GE(i, 0);
        EXPECT_EQ(ULTSpecies()[size_t(i)]->tmin, c.tmin);
        EXPECT_EQ(ULTSpecies()[size_t(i)]->tmax, c.tmax);
    }
}

// Missing files are reported, never thrown, and never leave half a set.
TEST_F(VolumeTableFiles, MissingFiles)
{
    // Nothing at all.
    QStringList problems = LoadULTVolumeTables();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].startsWith(QStringLiteral("Cannot open file \"")));
    EXPECT_TRUE(problems[0].contains(QStringLiteral("ULT_Dreviny.txt")));
    EXPECT_TRUE(ULTSpecies().empty());

    // The list of tables is missing.
    Write(QStringLiteral("ULT_Dreviny.txt"), QStringLiteral("SM\n"));
    problems = LoadULTVolumeTables();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains(QStringLiteral("HT_VV.txt")));
    EXPECT_TRUE(ULTSpecies().empty());

    // One table's file is missing: the others load.
    WriteStandardSet();
    QFile::remove(m_dir.path() + QStringLiteral("/objult/HT_SM.txt"));
    problems = LoadULTVolumeTables();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains(QStringLiteral("HT_SM.txt")));
    ASSERT_EQ(ULTSpecies().size(), 1u);
    EXPECT_EQ(ULTSpecies()[0]->drevina, QStringLiteral("JD_81"));

    // The steps on their own raise the error.
    QFile::remove(m_dir.path() + QStringLiteral("/objult/HT_VV.txt"));
    EXPECT_THROW(CreateULTSpecies(), Exception);
    EXPECT_THROW(LoadULTFormHeights(), Exception);
}

// A data root without the folder: one report naming the folder, not one per
// file of the set, and a set loaded before is gone.
TEST_F(VolumeTableFiles, MissingFolderIsReportedOnce)
{
    WriteStandardSet();
    ASSERT_EQ(LoadULTVolumeTables().join(QLatin1Char('\n')).toStdString(), "");
    ASSERT_FALSE(ULTSpecies().empty());

    ASSERT_TRUE(QDir(m_dir.path() + QStringLiteral("/objult")).removeRecursively());
    const QStringList problems = LoadULTVolumeTables();
    ASSERT_EQ(problems.size(), 1) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(problems[0].contains(QStringLiteral("does not exist"))) << problems[0].toStdString();
    EXPECT_TRUE(problems[0].contains(m_dir.path())) << problems[0].toStdString();
    EXPECT_TRUE(ULTSpecies().empty());
    EXPECT_TRUE(ULTSpeciesLines().isEmpty());
}

// The set shipped with the program reads without a problem and agrees with
// the stem-volume equations it was made from.
TEST(ShippedVolumeTables, LoadAndAgreeWithTheEquations)
{
    const QString saved = GetRootDirectory();
    SetRootDirectory(QStringLiteral(DX_SHIPPED_DATA "/"));
    EXPECT_EQ(LoadULTVolumeTables().join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(ULTSpecies().size(), 8u);
    EXPECT_EQ(ULTSpeciesLines().size(), 8);
    struct Case {
        const char* table;
        const char* species;
    };
    const Case cases[] = {{"SM", "SM"}, {"BO_81", "BO"}, {"JD_81", "JD"}, {"DB", "DB"}, {"BK", "BK"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const int i = FindULTSpeciesIndex(QString::fromLatin1(c.table));
        ASSERT_GE(i, 0);
        const TDrevinaULT& t = *ULTSpecies()[size_t(i)];
        EXPECT_FALSE(t.VytV.v.empty());
        int checked = 0;
        for (const TTloustka& row : t.Tloustky)
            for (size_t k = 0; k < row.v.size(); ++k) {
                if (row.v[k] < 0) continue;
                const double height = row.hmin + row.hdif * double(int(k) - row.ihmin);
                double volume = 0;
                ComputeStemVolume(QString::fromLatin1(c.species), volume, row.d, height);
                EXPECT_NEAR(row.v[k], volume, 0.005001) << "d " << row.d << " h " << height;
                ++checked;
            }
        EXPECT_GT(checked, 50);
    }
    FreeULTSpecies();
    SetRootDirectory(saved);
}

} // namespace
