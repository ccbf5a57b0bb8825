// The field-inventory reports: the workbooks read back by openpyxl, the
// tree counts and volumes of the species checked against the sqlite3
// program counting the same trees, and a second run giving what the first
// gave.
#include "gis/exchange/xml/forestplan/inventoryxml.h"

#include "core/registration.h"
#include "forest/records/inventory.h"
#include "forest/records/records.h"
#include "gis/exchange/xml/forestplan/forestplanxml.h"
#include "platform/ui/headlessui.h"
#include "platform/workbook/excel.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace inventoryreports_test {

// The trees of the test file: stratum plot, its HOS, tree, species, stump
// code and volume without bark.
struct TTree {
    // Written as the LOKALITA of the plot's IP element; rows of one plot must stand together,
    // since InventoryXml starts a new IP at each change of this value.
    const char* plot;
    // Kept as text on purpose: "03" and "3" are two spellings that must both lead to group 3.
    const char* hos;
    int kmen;
    const char* species;
    int parez;
    double volume;
};
// By number, plots 1 and 2 belong to group 3 and plot 3 to group 11. With stump code 100, group 3
// has two SM trees (0.52 + 0.31 = 0.83) and two BK trees (0.75 + 1.10 = 1.85), and group 11 has
// one SM tree of 0.90. Tree 4 drops out by its stump code 0, and tree 5 by its species written in
// small letters.
const TTree kTrees[] = {{"1", "03", 1, "SM", 100, 0.52}, {"1", "03", 2, "SM", 100, 0.31},
    {"1", "03", 3, "BK", 100, 0.75}, {"1", "03", 4, "SM", 0, 0.40}, {"2", "3", 5, "sm", 100, 0.20},
    {"2", "3", 6, "BK", 100, 1.10}, {"3", "11", 7, "SM", 100, 0.90}};

// Writes the stratum first, then each plot followed by its trees, then each group followed by its
// classes and species. The import ties a record to the parent read last, so this order alone
// decides what belongs to what.
QByteArray InventoryXml()
{
    // Two attributes that differ only in letter case are legal XML. The plot workbooks are
    // expected under the name S1, the value of the second one.
    QByteArray xml
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DATAISLH>\n<VS Stratum=\"S\" STRATUM=\"S1\"/>\n";
    QByteArray plot;
    for (const TTree& t : kTrees) {
        // plot starts empty and so differs from "1", which makes the first tree open the first
        // plot.
        if (plot != t.plot) {
            plot = t.plot;
            xml += "<IP LOKALITA=\"" + plot + "\" HOS=\"" + t.hos + "\" POZ_LES=\""
                + (plot == "3" ? "0" : "100") + "\"/>\n";
        }
        xml += "<VZ KMEN=\"" + QByteArray::number(t.kmen) + "\" DR_ZKR=\"" + t.species + "\" PAREZ=\""
            + QByteArray::number(t.parez) + "\" TO_MODV_BK=\"" + QByteArray::number(t.volume) + "\"/>\n";
    }
    // Group 3 gets a diameter class and two species, group 11 only one species and no class. The
    // species stocks of group 3 add up to 300 + 200 = 500, the total the sheets are checked for;
    // group 11 has no BK, so its second stock must come out as 0.
    xml += "<HOS HOS=\"3\" HOS_V=\"12.5\" INV_ZAS_SOUC_CEL=\"900\"/>\n"
           "<TLT TLT=\"4\" TLT_TEXT=\"12-16\" TLT_KM_POC=\"20\" TLT_ZAS=\"7\"/>\n"
           "<DRH DRH_ZKR=\"SM\" DRH_NAZ=\"smrk\" DRH_ZAS=\"300\" DRH_ZAST=\"60\" DRH_KM_POC=\"12\"/>\n"
           "<DRH DRH_ZKR=\"BK\" DRH_NAZ=\"buk\" DRH_ZAS=\"200\" DRH_ZAST=\"40\" DRH_KM_POC=\"8\"/>\n"
           "<HOS HOS=\"11\" HOS_V=\"2.25\" INV_ZAS_SOUC_CEL=\"100\"/>\n"
           "<DRH DRH_ZKR=\"SM\" DRH_NAZ=\"smrk\" DRH_ZAS=\"50\"/>\n"
           "</DATAISLH>\n";
    return xml;
}

class InventoryReports : public ::testing::Test {
protected:
    // Leaves each test with the import already done and the templates in place. A failed ASSERT
    // here ends SetUp, and the test body is then not run.
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterForestRecordClasses();
        RegisterExchangeForestPlanClasses();
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.filePath(QStringLiteral("sablony")));
        // The templates are copied because ReportFolder is the parent of both "sablony" and
        // "vypocty": with the temporary folder set there, the workbooks land in it and the source
        // templates stay untouched. DX_PIL_TEMPLATES has to be a string literal, as it is joined
        // to "/" at compile time.
        for (const QString& f : QDir(QStringLiteral(DX_PIL_TEMPLATES)).entryList({QStringLiteral("*.xltx")}))
            QFile::copy(
                QStringLiteral(DX_PIL_TEMPLATES "/") + f, dir.filePath(QStringLiteral("sablony/")) + f);
        const QString xml = dir.filePath(QStringLiteral("pil.xml"));
        QFile f(xml);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(InventoryXml());
        // Closing writes out the buffered bytes before the loader opens the same file by its name.
        f.close();
        loader.SetStratumMN(&strata);
        loader.SetHospodarskaSkupinaMN(&groups);
        loader.ReportFolder = dir.path();
        loader.FileName = xml;
        loader.DoIt();
        // The import must have said nothing; the plot test later compares the whole list of
        // messages and counts on this.
        ASSERT_EQ(ui.texts(dx::ui::Interaction::Kind::Message), QStringList());
    }
    // Runs before the members are destroyed, so the workbooks are closed by the time the temporary
    // folder is deleted.
    void TearDown() override { dx::workbook::ExcelCloseAllWorkbooks(); }
    // The cells "row,column=value" of the sheet List1 of the report, by openpyxl.
    QStringList Cells(const QString& name)
    {
        // The system's Python, which has openpyxl (another one on the path may not).
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
            ? QStringLiteral("/usr/bin/python3")
            : QStandardPaths::findExecutable(QStringLiteral("python3"));
        QProcess p;
        p.start(python,
            {QStringLiteral("-c"),
                QStringLiteral(
                    "import sys, openpyxl\n"
                    "ws = openpyxl.load_workbook(sys.argv[1])['List1']\n"
                    "for row in ws.iter_rows():\n"
                    "    for c in row:\n"
                    "        if c.value is not None: print('%d,%d=%s' % (c.row, c.column, c.value))\n"),
                dir.filePath(QStringLiteral("vypocty/") + name + QStringLiteral(".xlsx"))});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // What the sqlite3 program counts of the trees: per (group number,
    // species) the trees with stump code 100 and their volume.
    QStringList Sqlite3Counts()
    {
        // Each arg call fills the lowest marker still left, so the calls below must keep the order
        // of the columns.
        QString sql = QStringLiteral("create table t(hos text, kmen int, dr text, parez int, v real);\n");
        for (const TTree& t : kTrees)
            sql += QStringLiteral("insert into t values('%1', %2, '%3', %4, %5);\n")
                       .arg(QLatin1String(t.hos))
                       .arg(t.kmen)
                       .arg(QLatin1String(t.species))
                       .arg(t.parez)
                       .arg(t.volume);
        // The cast turns "03" and "3" into the same 3, while the species are grouped by exact
        // letters. The rows come out as "3|BK|2|1.85", "3|SM|2|0.83", "3|sm|1|0.20" and
        // "11|SM|1|0.90".
        sql += QStringLiteral("select cast(hos as integer), dr, count(*), printf('%.2f', sum(v)) from t "
                              "where parez = 100 group by 1, 2 order by 1, 2;\n");
        QProcess p;
        p.start(QStandardPaths::findExecutable(QStringLiteral("sqlite3")), {QStringLiteral(":memory:")});
        p.waitForStarted();
        p.write(sql.toUtf8());
        // The end of its input is what makes sqlite3 finish; without it the wait below would run
        // into its 60 seconds.
        p.closeWriteChannel();
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Ours in the same form, for the species of the groups.
    QStringList OurCounts()
    {
        QStringList out;
        for (int g = 0; g < groups.Count(); ++g) {
            THospodarskaSkupina* group = groups.At(g);
            for (int d = 0; d < group->DrevinaPilMN()->Count(); ++d) {
                TDrevinaPil* s = group->DrevinaPilMN()->At(d);
                // A group by gives no row for a species without trees, so such a species is left
                // out here too.
                if (s->m_c.FDRh_pocetKmenuMoje == 0) continue;
                out << QStringLiteral("%1|%2|%3|%4")
                           .arg(group->Text(THospodarskaSkupina::kFHOS), s->Text(TDrevinaPil::kFDRH_ZKR))
                           .arg(s->m_c.FDRh_pocetKmenuMoje)
                           .arg(s->m_c.FDR_ZASmoje, 0, 'f', 2);
            }
        }
        // Sorting as text puts "11|SM" before "3|BK", whereas the SQL orders the groups as
        // numbers; the test therefore sorts the other list the same way before comparing.
        out.sort();
        return out;
    }

    QTemporaryDir dir;
    dx::ui::HeadlessUi ui;
    // Must be declared after ui, which it is built from; members are made in this order and
    // destroyed in the reverse one.
    dx::ui::ScopedUi scoped {ui};
    TPIL_XMLLoader loader;
    TStratumMN strata;
    THospodarskaSkupinaMN groups;
};

// Compares two independent counts of the same trees, then runs the report again on the same
// records: sums that carried on from the first run would show SM of group 3 with 4 trees instead
// of 2.
TEST_F(InventoryReports, SpeciesCountsAgreeWithSqliteAndASecondRunDoesNotDoubleThem)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) GTEST_SKIP() << "no sqlite3";
    loader.tiskDrevinDoXLS();
    const QStringList first = OurCounts();
    QStringList expected = Sqlite3Counts();
    // A tree counts only for a species of its code written alike: "sm" is
    // no species of group 3.
    EXPECT_TRUE(expected.removeAll(QStringLiteral("3|sm|1|0.20")) == 1) << expected.join('\n').toStdString();
    expected.sort();
    EXPECT_EQ(first, expected);
    loader.tiskDrevinDoXLS();
    EXPECT_EQ(OurCounts(), first);
    // The sheet takes stocks and stem numbers from the DRH elements, not from the counted trees:
    // row 13 is SM with 12, 300 and 60, and 52,4 is the sum 300 + 200.
    const QStringList cells = Cells(QStringLiteral("3dPilDreviny3"));
    for (const char* c : {"5,5=3", "13,2=smrk", "13,3=12", "13,4=300", "13,5=60", "14,2=buk", "50,4=300",
             "51,4=200", "52,4=500"})
        EXPECT_TRUE(cells.contains(QLatin1String(c))) << c << "\n" << cells.join('\n').toStdString();
}

// The species report goes first because it runs DoplnPoctyKmenuDoDrevinPil, so the conifer and
// broadleaved stocks are in the groups before the group sheet prints them.
TEST_F(InventoryReports, GroupAndCategorySheetsPrintTheSums)
{
    loader.tiskDrevinDoXLS();
    loader.tiskHospodarskychSkupinDoXLS();
    loader.tiskKategDoXLS();
    loader.tiskTloustTridDoXLS();
    const QStringList groupsSheet = Cells(QStringLiteral("4bHospSkup"));
    // Texts that read as numbers are numbers in the sheet, as the
    // spreadsheet takes what is typed into a cell.
    for (const char* c : {"11,2=3", "11,3=32f", "11,4=12.5", "11,5=300", "11,6=200", "11,7=500", "12,2=11",
             "12,3=21a", "12,4=2.25", "12,5=50", "12,6=0"})
        EXPECT_TRUE(groupsSheet.contains(QLatin1String(c))) << c << "\n"
                                                            << groupsSheet.join('\n').toStdString();
    // Group 11 is expected in row 14 (2.25, 50, 100) and group 3 in row 15 (12.5, 300, 200, 900);
    // row 13 has no group and must show zeros, not empty cells, which Cells would leave out.
    const QStringList categories = Cells(QStringLiteral("5KtgTvar"));
    for (const char* c : {"13,3=0", "13,4=0", "14,3=2.25", "14,4=50", "14,6=100", "15,3=12.5", "15,4=300",
             "15,5=200", "15,6=900"})
        EXPECT_TRUE(categories.contains(QLatin1String(c))) << c << "\n"
                                                           << categories.join('\n').toStdString();
    const QStringList classes = Cells(QStringLiteral("3ePilTloustTrid3"));
    for (const char* c : {"5,6=3", "13,2=4", "13,3=12-16", "13,4=20", "13,5=7"})
        EXPECT_TRUE(classes.contains(QLatin1String(c))) << c << "\n" << classes.join('\n').toStdString();
}

// The first run writes the "bk" workbooks of the plots. With that of plot 2 deleted, the second
// run writes "sk" for plot 2 but none for plot 1, whose "bk" is still there.
TEST_F(InventoryReports, PlotWorkbooksSkipThoseWrittenWithoutBark)
{
    loader.tiskInvPlochDoXLS(false);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("vypocty/InvPlochyS1_1bk.xlsx"))));
    const QStringList plot = Cells(QStringLiteral("InvPlochyS1_1bk"));
    // The trees start in row 7, so 10,4 lies in the row of the fourth tree, the one with stump
    // code 0. The HOS "03" of the plot arrives in 2,18 as the number 3.
    for (const char* c :
        {"2,1=Stratum:", "2,3=S1", "2,6=1", "2,18=3", "7,1=1", "7,6=SM", "7,25=0.52", "10,4=0"})
        EXPECT_TRUE(plot.contains(QString::fromUtf8(c))) << c << "\n" << plot.join('\n').toStdString();
    QFile::remove(dir.filePath(QStringLiteral("vypocty/InvPlochyS1_2bk.xlsx")));
    loader.tiskInvPlochDoXLS(true);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("vypocty/InvPlochyS1_2sk.xlsx"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("vypocty/InvPlochyS1_1sk.xlsx"))));
    // One message per run, with equal figures: the plot passed over in the second run is still
    // counted.
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message),
        QStringList({"pocetploch= 2  pocetploch0km= 1", "pocetploch= 2  pocetploch0km= 1"}));
}

}  // namespace inventoryreports_test
