// The tending, selection, stock, category and thinning statistics run over
// the sample unit: the dBase tables written into "vypocty" (read with
// ogrinfo) compared row by row with what the sqlite3 program computes over
// the plan database; a second run writes the same tables.
#include "forest/stats/statistics.h"

#include "forest/stats/registration.h"
#include "forest/stats/stattables_test.h"
#include "forest/unit/unitfixture_test.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// Each test gets the sample unit opened by the base fixture, plus helpers that put plain SQL to
// the same plan database. The expected figures therefore come from SQL text in this file and not
// from the statistics being tested.
class SampleLists : public SampleUnitTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and the statistic classes are registered after it. The
        // run below asks for its statistics by name, so registration has to be finished before a
        // test body starts.
        SampleUnitTest::SetUp();
        RegisterForestStatsClasses();
    }
    // Cuts each output line at every "|", keeping empty fields, so a column can be read by its
    // position in the select. A value that itself held a "|" would shift the columns after it.
    std::vector<QStringList> Query(const QString& sql) const
    {
        std::vector<QStringList> rows;
        for (const QString& line : Sqlite3(LitePlan(), sql)) rows.push_back(line.split(QLatin1Char('|')));
        return rows;
    }
    // Reads only the first line of the output. No output gives an empty string and so 0, which
    // means that a query without a result looks the same as a true zero; the checks for figures
    // above zero further down matter for that reason.
    double Number(const QString& sql) const { return Sqlite3(LitePlan(), sql).value(0).toDouble(); }
    // Collects the text of every message that is not plain information, so warnings fail the test
    // as well as errors do.
    QStringList Errors() const
    {
        QStringList out;
        for (const auto& i : m_ui.interactions(dx::ui::Interaction::Kind::Message))
            if (i.messageKind != dx::ui::MessageKind::Information) out << i.text;
        return out;
    }
};

// The order counts: the written files are compared as a list in this same order. Seventeen names
// give seventeen files only because one statistic writes none and another writes two.
const char* const kStatistiky[] = {"PlochyVychZasahMN", "PlochyAPocetJPRLMN", "PlochyZAl_DRUHMN",
    "VybLHPBolvekMN", "VybLHPBolvekDrevinyMN", "LSeznDrevinHmotnMN", "LZpusobZjZasobMN", "LHoliny_vxyzMN",
    "LMytEtZakm6MN", "LEtazeDleKtgHSMN", "LEtazeDleReviruHSMN", "LPlanovaneProrezavky",
    "LPlanovaneProrezavkyNal1", "LProbirkaDo40", "LProbirkaDo40Nal1", "LProbirkaNad40", "LProbirkaNad40Nal1"};

// Hundredths of a hectare, as whole numbers, for comparing sums.
qint64 Setiny(double ha) { return std::llround(ha * 100); }

// The designation and area of each row, sorted: the same text for a table
// and for the sqlite3 rows (ODD|DIL|POR|PSK|ETAZ|area).
QStringList Radky(const TReadTable& t, const char* area)
{
    // The compartment goes through toInt, the area through whole hundredths and the other parts
    // through trimming, because dBase pads text with blanks and the sqlite3 program does not. An
    // area of 1.5 reads as 150 on both sides.
    QStringList out;
    for (size_t i = 0; i < t.rows.size(); ++i)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(t.At(i, "ODD").toInt())
                   .arg(t.At(i, "DIL").toString().trimmed(), t.At(i, "POR").toString().trimmed(),
                       t.At(i, "PSK").toString().trimmed(), t.At(i, "ETAZ").toString().trimmed())
                   .arg(Setiny(t.At(i, area).toDouble()));
    // Sorting takes the row order out of the comparison. Equal rows stay in the list, so a row
    // written twice still shows as a difference.
    out.sort();
    return out;
}
QStringList Radky(const std::vector<QStringList>& rows)
{
    // The select has to deliver its columns in the order named above. A missing column is read
    // through value() as an empty text or 0, so a short row shows up as a difference instead of
    // ending the program.
    QStringList out;
    for (const QStringList& r : rows)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(r.value(0).toInt())
                   .arg(
                       r.value(1).trimmed(), r.value(2).trimmed(), r.value(3).trimmed(), r.value(4).trimmed())
                   .arg(Setiny(r.value(5).toDouble()));
    out.sort();
    return out;
}

TEST_F(SampleLists, TablesAgreeWithTheSqlite3Program)
{
    const QString data = LiteData();
    auto u = Open(data);
    ASSERT_TRUE(u->Source());
    QStringList names;
    for (const char* n : kStatistiky) names << QLatin1String(n);

    // Holds the rows of both runs under the table's base name, for the comparison of the first run
    // with the second.
    QList<QMap<QString, std::vector<std::vector<QVariant>>>> runs;
    QMap<QString, TReadTable> tables;
    for (int run = 0; run < 2; ++run) {
        const QStringList written = ProvedStatistiky(*u, names);
        // Stops at the first run that reported something, since tables from such a run would only
        // produce follow-on failures.
        ASSERT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
        // Only the file names are compared, so the folder the unit was opened in plays no part.
        QStringList files;
        for (const QString& w : written) files << QFileInfo(w).fileName();
        // The species list writes no table; the category list two.
        EXPECT_EQ(files,
            (QStringList {"PlVychZas.dbf", "PocJPRL.dbf", "plZAl_DR.dbf", "VybLHPBol.dbf", "DrevHmot.dbf",
                "ZpZZasob.dbf", "Hol_vxyz.dbf", "MytZakm6.dbf", "EtKtgHS.dbf", "KtgHS.dbf", "EtRevirHS.dbf",
                "Pror.dbf", "ProrNal.dbf", "Do40.dbf", "Do40Nal.dbf", "Nad40.dbf", "Nad40Nal.dbf"}));
        QMap<QString, std::vector<std::vector<QVariant>>> rows;
        for (const QString& w : written) {
            const TReadTable t = ReadDbase(w);
            // A table that could not be read ends the test here; otherwise it would pass on as one
            // without rows.
            ASSERT_TRUE(t.ok) << w.toStdString();
            rows.insert(QFileInfo(w).baseName(), t.rows);
            // The insert of the second run replaces the entry of the first, so all checks after
            // the loop read the tables of the second run.
            tables.insert(QFileInfo(w).baseName(), t);
        }
        runs << rows;
    }
    // The second run writes the first's tables: nothing is added twice.
    for (auto it = runs[0].begin(); it != runs[0].end(); ++it)
        EXPECT_TRUE(it.value() == runs[1].value(it.key())) << it.key().toStdString();

    // Tending areas.
    const TReadTable& vz = tables[QStringLiteral("PlVychZas")];
    // Three rows of figures and a row with their total. The size is asserted because the rows are
    // addressed by fixed index below.
    ASSERT_EQ(vz.rows.size(), 4u);
    const QString pro = QStringLiteral("from etaz where PRO_P > 0");
    const QString tv = QStringLiteral("from etaz where TV_P > 0");
    // One pair for each row: the whole area and the part whose urgency is "1". Thinning is split
    // at age 40, with 40 itself in the younger row. total() gives 0 where sum() would give null
    // for no rows. The last pair only fills the array: the total row is compared with the sum of
    // the first three instead.
    const qint64 expected[4][2] = {{Setiny(Number("select total(PRO_P) " + pro)),
                                       Setiny(Number("select total(PRO_P) " + pro + " and PRO_NAL = '1'"))},
        {Setiny(Number("select total(TV_P) " + tv + " and VEK <= 40")),
            Setiny(Number("select total(TV_P) " + tv + " and VEK <= 40 and TV_NAL = '1'"))},
        {Setiny(Number("select total(TV_P) " + tv + " and VEK > 40")),
            Setiny(Number("select total(TV_P) " + tv + " and VEK > 40 and TV_NAL = '1'"))},
        {0, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Setiny(vz.At(size_t(i), "PLOCHA").toDouble()), expected[i][0]) << i;
        EXPECT_EQ(Setiny(vz.At(size_t(i), "PLOCHANal").toDouble()), expected[i][1]) << i;
    }
    // Two zeros would agree without proving anything, so the sample must really contain cleaning
    // and urgent thinning over age 40.
    EXPECT_GT(expected[0][0], 0);
    EXPECT_GT(expected[2][1], 0);
    EXPECT_EQ(Setiny(vz.At(3, "PLOCHA").toDouble()), expected[0][0] + expected[1][0] + expected[2][0]);

    // Units of the spatial division.
    const TReadTable& jprl = tables[QStringLiteral("PocJPRL")];
    ASSERT_EQ(jprl.rows.size(), 6u);
    // Compartments, their parts and stands each divide the same land, so one sum of the three area
    // tables is the expected area for all three rows.
    const double puda = Number("select total(PSK_P) from ps") + Number("select total(BZL_P) from bezlesi")
        + Number("select total(JP_P) from jine_poz");
    // The count is kept as SQL text and run in the loop, while the area is worked out here. For
    // DREVINA a storey without species rows still counts as one: storeys with 0, 1 and 3 rows give
    // 1 + 1 + 3 = 5. That row carries no area.
    const struct {
        const char* key;
        QString count;
        double area;
    } jednotky[] = {{"ODDELENI", "select count(*) from Oddeleni", puda},
        {"DILEC", "select count(*) from dilec", puda}, {"POROST", "select count(*) from porost", puda},
        {"SKUPINA", "select count(*) from ps", Number("select total(PSK_P) from ps")},
        {"ETAZ", "select count(*) from etaz", Number("select total(ETAZ_PP) from etaz")},
        {"DREVINA", "select total(max(1, (select count(*) from drevina d where d.VAZBA = e.ID))) from etaz e",
            0}};
    // The rows are compared by position, so the order of the units in the table is checked too.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(jprl.At(i, "JPRL").toString(), QLatin1String(jednotky[i].key));
        EXPECT_EQ(jprl.At(i, "POCET").toInt(), int(Number(jednotky[i].count))) << jednotky[i].key;
        EXPECT_EQ(Setiny(jprl.At(i, "PLOCHA").toDouble()), Setiny(jednotky[i].area)) << jednotky[i].key;
    }

    // Afforestation kinds: the storey's area is the sum of its rows.
    const TReadTable& zal = tables[QStringLiteral("plZAl_DR")];
    // The grouping by storey adds up the rows of one storey first, and "having" drops storeys
    // whose sum is practically zero. Storeys of the same kind are added together in the map below.
    const std::vector<QStringList> druhy = Query(QStringLiteral(
        "select e.ZAL_DRUH, total(z.ZAL_P) from etaz e join zalesneni z on z.VAZBA = e.ID group by e.ID "
        "having total(z.ZAL_P) > 0.001"));
    QMap<QString, double> podleDruhu;
    for (const QStringList& r : druhy) podleDruhu[r.value(0)] += r.value(1).toDouble();
    // Kinds 1 to 5 have a row each even when the sample plans nothing for them; other kinds may
    // follow.
    ASSERT_GE(zal.rows.size(), 5u);
    for (size_t i = 0; i < zal.rows.size(); ++i) {
        const QString druh = zal.At(i, "ZAl_DRUH").toString();
        if (i < 5) {
            EXPECT_EQ(druh, QString::number(i + 1));
        }
        // take() removes the kind from the map and gives 0 for one that is absent. A kind listed
        // twice would thus be compared with 0 the second time, and one the table lacks is left
        // over for the check after the loop.
        EXPECT_EQ(Setiny(zal.At(i, "PLOCHA").toDouble()), Setiny(podleDruhu.take(druh)))
            << druh.toStdString();
    }
    EXPECT_TRUE(podleDruhu.isEmpty());

    // One row per storey in the selection and in both storey tables; every
    // storey's area in the summary by category.
    const int etaze = int(Number("select count(*) from etaz"));
    EXPECT_EQ(int(tables[QStringLiteral("VybLHPBol")].rows.size()), etaze);
    EXPECT_EQ(int(tables[QStringLiteral("EtKtgHS")].rows.size()), etaze);
    EXPECT_EQ(int(tables[QStringLiteral("EtRevirHS")].rows.size()), etaze);
    // The summary has several storeys to a row, so only the sum of its third column can be
    // compared with the storeys' total area.
    double ktg = 0;
    for (const auto& r : tables[QStringLiteral("KtgHS")].rows) ktg += r[2].toDouble();
    EXPECT_EQ(Setiny(ktg), Setiny(Number("select total(ETAZ_PP) from etaz")));
    EXPECT_EQ(Radky(tables[QStringLiteral("EtKtgHS")], "ETAZ_PP"),
        Radky(Query(QStringLiteral("select ODD, DIL, POR, PSK, ETAZ, ETAZ_PP from etaz"))));

    // Stock methods other than 0 and 4.
    EXPECT_EQ(Radky(tables[QStringLiteral("ZpZZasob")], "PSK_P"),
        Radky(Query(
            QStringLiteral("select e.ODD, e.DIL, e.POR, e.PSK, e.ETAZ, p.PSK_P from etaz e join ps p on "
                           "e.VAZBA = p.ID where coalesce(e.Metoda_zjisteni_zasoby, 0) not in (0, 4)"))));

    // The six cleaning and thinning lists.
    const QString tvPlan = QStringLiteral("(TV_P > 0.005 or coalesce(TV_POC, 0) > 0)");
    const QString proPlan = QStringLiteral("(PRO_P > 0.005 or coalesce(PRO_POC, 0) > 0)");
    // The blanks are removed before comparing, so " 1" and "1 " both count as "1". The %1 stands
    // for the urgency column, which differs between cleaning and thinning.
    const QString nal = QStringLiteral(" and replace(%1, ' ', '') = '1'");
    const struct {
        const char* table;
        QString where;
        const char* area;
    } seznamy[] = {{"Pror", proPlan, "PRO_P"}, {"ProrNal", proPlan + nal.arg("PRO_NAL"), "PRO_P"},
        {"Do40", tvPlan + " and VEK <= 40", "TV_P"},
        {"Do40Nal", tvPlan + " and VEK <= 40" + nal.arg("TV_NAL"), "TV_P"},
        {"Nad40", tvPlan + " and VEK > 40", "TV_P"},
        {"Nad40Nal", tvPlan + " and VEK > 40" + nal.arg("TV_NAL"), "TV_P"}};
    for (const auto& s : seznamy) {
        // coalesce turns an empty area into 0, so a storey that is planned by its count alone
        // still has a full row to compare.
        const QStringList plan = Radky(
            Query(QStringLiteral("select ODD, DIL, POR, PSK, ETAZ, coalesce(%1, 0) from etaz where %2")
                      .arg(QLatin1String(s.area), s.where)));
        // The sample plans no urgent cleaning (their urgency is 2); every
        // other list has storeys.
        if (QLatin1String(s.table) != QLatin1String("ProrNal")) {
            EXPECT_FALSE(plan.isEmpty()) << s.table;
        }
        EXPECT_EQ(Radky(tables[QLatin1String(s.table)], "PLOPROB"), plan) << s.table;
    }
}

}  // namespace
