// The stand and felling statistics run over the sample unit: the tables
// written into "vypocty" read back with ogrinfo and pxlib and compared with
// what the sqlite3 program groups and sums over the plan database.
#include "forest/stats/fellingvolumes.h"
#include "forest/stats/increments.h"
#include "forest/stats/orglevels.h"
#include "forest/stats/registration.h"
#include "forest/stats/standcategories.h"
#include "forest/stats/standprotection.h"
#include "forest/stats/stattables_test.h"
#include "forest/unit/unitfixture_test.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <map>

namespace {

// Runs six statistics over sample units from start to finish and checks the written tables against
// values worked out apart from the statistics code. The first test calls ProvedStatistiky through
// RunAll, reads the files back and compares them with SQL groupings of the plan database, then
// runs again to see that nothing is carried over. The second goes through the script tool on a
// Paradox copy and checks file names, key counts and row counts. RunAll also leaves the file paths
// in m_written, so the scan of the raw field texts has to come after it.
class StandStatsRun : public SampleUnitTest {
protected:
    void SetUp() override
    {
        SampleUnitTest::SetUp();
        // ProvedStatistiky refuses a name whose set class is not registered, so this has to be
        // done before a test runs any statistic.
        RegisterForestStatsClasses();
    }
    std::vector<QStringList> Query(const QString& sql) const
    {
        // The sqlite3 program prints one line per row with '|' between the columns. A query that
        // itself joins its columns with '|' therefore also comes back split, and the caller joins
        // the parts again.
        std::vector<QStringList> rows;
        for (const QString& line : Sqlite3(LitePlan(), sql)) rows.push_back(line.split(QLatin1Char('|')));
        return rows;
    }
    QStringList Errors() const
    {
        QStringList out;
        // Everything but an information message counts, so a warning also fails the checks that
        // expect no errors.
        for (const auto& i : m_ui.interactions(dx::ui::Interaction::Kind::Message))
            if (i.messageKind != dx::ui::MessageKind::Information) out << i.text;
        return out;
    }
    QStringList m_written;  // the files of the last run
    // The tables of one run, by file name without extension.
    std::map<QString, TReadTable> RunAll(TLesniCelek& u)
    {
        // Only the paths of tables really written come back. A table that failed is missing from
        // the list, which is why the callers check the number of tables before they look one up.
        const QStringList written = ProvedStatistiky(u,
            {QStringLiteral("OddeleniPoOrgUrovnichMN"), QStringLiteral("KategPorMN"),
                QStringLiteral("PorostyPoKategoriichMN"), QStringLiteral("PorostyPoKategoriichBzlJpMN"),
                QStringLiteral("PrirustyPoHS_ZvlSt_KtgMN"), QStringLiteral("LKubikyTezbyDleDrevin")});
        m_written = written;
        std::map<QString, TReadTable> tables;
        // Keyed without the extension, so a test can ask for "OddOrgUr" whatever table format the
        // unit uses.
        for (const QString& path : written)
            tables[QFileInfo(path).completeBaseName()] = ReadResultTable(path);
        return tables;
    }
};

// The land of every stand: stand groups, non-forest land, other land and
// other areas (ha), with its organisation levels and its number of
// categories.
const char* const kStandLand = "select p.ID, p.ODD, trim(p.DIL), trim(p.POR), "
                               "coalesce(cast(nullif(trim(p.ORG_UROVEN1), '') as integer), 0), "
                               "coalesce(cast(nullif(trim(p.ORG_UROVEN2), '') as integer), 0), "
                               "(select coalesce(sum(PSK_P), 0) from ps where ps.VAZBA = p.ID), "
                               "(select coalesce(sum(BZL_P), 0) from bezlesi b where b.VAZBA = p.ID), "
                               "(select coalesce(sum(JP_P), 0) from jine_poz j where j.VAZBA = p.ID), "
                               "(select coalesce(sum(OST_P), 0) from ost_poz o where o.VAZBA = p.ID), "
                               "(select count(*) from prekryv k where k.VAZBA = p.ID) from porost p";

TEST_F(StandStatsRun, TablesAgreeWithTheGroupingsOfThePlanDatabase)
{
    auto u = Open(LiteData());
    ASSERT_TRUE(u->Source());
    std::map<QString, TReadTable> tables = RunAll(*u);
    // A table that could not be written shows here only as a missing entry. The reason was told as
    // a message, hence the messages in the failure text.
    ASSERT_EQ(tables.size(), 6u) << Errors().join('\n').toStdString();
    for (const auto& [name, t] : tables) ASSERT_TRUE(t.ok) << name.toStdString();

    // The columns are used by position below: 1 to 3 name the stand, 4 and 5 are its levels (0
    // when blank), 6 to 9 are the four kinds of land in the order of the query, and 10 is the
    // number of categories.
    const auto stands = Query(QString::fromLatin1(kStandLand));
    ASSERT_FALSE(stands.empty());

    // OddOrgUr: the land of the stands by levels and compartment.
    struct TBalance {
        double psk = 0, bzl = 0, jp = 0, ost = 0;
    };
    // The key is level 1, level 2 and compartment. Two stands of compartment 12 with equal levels
    // add up in one entry, while a stand of that compartment with another level 2 opens a second
    // one.
    std::map<std::tuple<int, int, int>, TBalance> balance;
    for (const QStringList& s : stands) {
        TBalance& b = balance[{s[4].toInt(), s[5].toInt(), s[1].toInt()}];
        b.psk += s[6].toDouble();
        b.bzl += s[7].toDouble();
        b.jp += s[8].toDouble();
        b.ost += s[9].toDouble();
    }
    const TReadTable& org = tables[QStringLiteral("OddOrgUr")];
    // Checked before the rows: the loop below only shows that each written row has a group, and a
    // group without a row would otherwise go unnoticed.
    ASSERT_EQ(org.rows.size(), balance.size());
    for (size_t r = 0; r < org.rows.size(); ++r) {
        const auto key = std::make_tuple(org.At(r, QStringLiteral("ORG_UR1")).toInt(),
            org.At(r, QStringLiteral("ORG_UR2")).toInt(), org.At(r, QStringLiteral("ODD")).toInt());
        ASSERT_TRUE(balance.count(key)) << r;
        const TBalance& b = balance[key];
        EXPECT_NEAR(org.At(r, QStringLiteral("PORPUDA")).toDouble(), b.psk, 1e-6) << r;
        EXPECT_NEAR(org.At(r, QStringLiteral("PLBZL")).toDouble(), b.bzl, 1e-6) << r;
        // The totals build on each other. With 10 ha of stand groups, 1 of non-forest land, 0.5 of
        // other land and 0.2 of other areas, LESPUDA is 11, PLPUPFL 11.5 and PLCElK 11.7.
        EXPECT_NEAR(org.At(r, QStringLiteral("LESPUDA")).toDouble(), b.psk + b.bzl, 1e-6) << r;
        EXPECT_NEAR(org.At(r, QStringLiteral("PLJINE")).toDouble(), b.jp, 1e-6) << r;
        EXPECT_NEAR(org.At(r, QStringLiteral("PLPUPFL")).toDouble(), b.psk + b.bzl + b.jp, 1e-6) << r;
        EXPECT_NEAR(org.At(r, QStringLiteral("PLOST")).toDouble(), b.ost, 1e-6) << r;
        EXPECT_NEAR(org.At(r, QStringLiteral("PLCElK")).toDouble(), b.psk + b.bzl + b.jp + b.ost, 1e-6) << r;
    }

    // No number is written as a negative zero ("-0.000000"), which the
    // land left over between sums in another order would give.
    const QRegularExpression negativeZero(QStringLiteral("^-[0.]+$"));
    // The raw field texts are read here because -0.0 equals 0.0 as a number, so the comparisons
    // above cannot see the sign.
    for (const QString& path : m_written)
        for (const auto& record : DbaseTexts(path))
            for (auto f = record.cbegin(); f != record.cend(); ++f) {
                // The pattern is anchored at both ends, so padding has to go first. "-0.000" then
                // matches, while "-0.05" does not.
                const QString text = QString::fromLatin1(f.value().trimmed());
                EXPECT_FALSE(negativeZero.match(text).hasMatch())
                    << path.toStdString() << " " << f.key().toStdString() << " " << text.toStdString();
            }

    // PorPoKtg and PorKtgBzJ: a row per category (category "0" for a stand
    // without), the land once, the overlaps for the further categories.
    QMap<QString, int> expectedRows;
    for (const QStringList& r : Query(QStringLiteral(
             "select trim(KTG_STR) || '|' || ODD || '|' || trim(DIL) || '|' || trim(POR) from prekryv "
             "union all select '0|' || ODD || '|' || trim(DIL) || '|' || trim(POR) from porost p "
             "where not exists (select 1 from prekryv k where k.VAZBA = p.ID)")))
        ++expectedRows[r.join(QLatin1Char('|'))];
    // These sums cover the stands that have a category: the land counted once, and the same land
    // again for each category after the first.
    double land = 0, overlap = 0, groups = 0, groupsOverlap = 0;
    for (const QStringList& s : stands) {
        // A stand of 10 ha in three categories adds 10 to the land and (3 - 1) * 10 = 20 to the
        // overlap.
        const int categories = s[10].toInt();
        // A stand without a category has a "0" row in the table but adds nothing here, while the
        // sums below run over all rows. The comparison therefore holds only if such rows carry no
        // area.
        if (categories == 0) continue;
        const double pupfl = s[6].toDouble() + s[7].toDouble() + s[8].toDouble();
        land += pupfl;
        overlap += (categories - 1) * pupfl;
        groups += s[6].toDouble();
        groupsOverlap += (categories - 1) * s[6].toDouble();
    }
    // Without a stand of several categories the overlap check would only compare zero with zero.
    ASSERT_GT(overlap, 0) << "the sample has stands of several categories";
    for (const char* name : {"PorPoKtg", "PorKtgBzJ"}) {
        const TReadTable& t = tables[QLatin1String(name)];
        QMap<QString, int> rows;
        double plocha = 0, prekryv = 0;
        for (size_t r = 0; r < t.rows.size(); ++r) {
            // Built in the same order as the text of the query: category, compartment, then the
            // two stand marks, as in "0|12|A|1". The compartment goes through an integer so that
            // its number format cannot make the keys differ. Counting the keys also catches a row
            // written twice.
            ++rows[QStringList {t.At(r, QStringLiteral("KATEG")).toString().trimmed(),
                QString::number(t.At(r, QStringLiteral("ODD")).toInt()),
                t.At(r, QStringLiteral("DIL")).toString().trimmed(),
                t.At(r, QStringLiteral("POR")).toString().trimmed()}
                       .join(QLatin1Char('|'))];
            // Both tables hold the same two quantities under different field names.
            const bool first = std::string(name) == "PorPoKtg";
            plocha += t.At(r, QLatin1String(first ? "PLOCHA" : "PLOCHPUPFL")).toDouble();
            prekryv += t.At(r, QLatin1String(first ? "PREKRYV" : "PREKRPUPFL")).toDouble();
        }
        EXPECT_EQ(rows, expectedRows) << name;
        EXPECT_NEAR(plocha, land, 1e-6) << name;
        EXPECT_NEAR(prekryv, overlap, 1e-6) << name;
    }
    // This table also gives the area of the stand groups alone, so it is checked against the sums
    // that leave out non-forest and other land.
    const TReadTable& bzj = tables[QStringLiteral("PorKtgBzJ")];
    double porostni = 0, porostniPrekryv = 0;
    for (size_t r = 0; r < bzj.rows.size(); ++r) {
        porostni += bzj.At(r, QStringLiteral("PLOCHPor")).toDouble();
        porostniPrekryv += bzj.At(r, QStringLiteral("PREKRPor")).toDouble();
    }
    EXPECT_NEAR(porostni, groups, 1e-6);
    EXPECT_NEAR(porostniPrekryv, groupsOverlap, 1e-6);

    // KategPor: the categories but the ordinary one, the statuses and the
    // protection of the first land record of every stand, by kind.
    const TReadTable& ktg = tables[QStringLiteral("KategPor")];
    QMap<QString, int> categories, statuses, kinds;
    for (const QStringList& r :
        Query(QStringLiteral("select ODD, trim(DIL), trim(POR), trim(KTG_STR) from prekryv "
                             "where trim(KTG_STR) <> '10'")))
        ++categories[r.join(QLatin1Char('|'))];
    for (const QStringList& r :
        Query(QStringLiteral("select ODD, trim(DIL), trim(POR), cast(ZVL_STATUT as integer) "
                             "from ZvlSt")))
        ++statuses[r.join(QLatin1Char('|'))];
    // Two empty maps would compare equal, so the sample must have rows of both sorts for the
    // comparisons below to mean anything.
    ASSERT_FALSE(categories.isEmpty());
    ASSERT_FALSE(statuses.isEmpty());
    // The protection codes of every stand's first land record (stand
    // groups, else non-forest land, else other land), one count per kind.
    const QString kinds_sql = QStringLiteral(
        "with land as (select VAZBA, EVL_KOD, NPP_KOD, NPR_KOD, PR_KOD, PO_KOD, SCHU_KOD, CHKO_KOD, 1 as k "
        "from ps "
        "union all select VAZBA, EVL_KOD, NPP_KOD, NPR_KOD, PR_KOD, PO_KOD, SCHU_KOD, CHKO_KOD, 2 from "
        "bezlesi "
        "union all select VAZBA, EVL_KOD, NPP_KOD, NPR_KOD, PR_KOD, PO_KOD, SCHU_KOD, CHKO_KOD, 3 from "
        "jine_poz), "
        "first as (select * from land l where l.k = (select min(k) from land m where m.VAZBA = l.VAZBA) "
        "group by VAZBA) "
        "select sum(cast(NPP_KOD as integer) > 0), sum(cast(EVL_KOD as integer) > 0), "
        "sum(cast(NPR_KOD as integer) > 0), sum(PR_KOD > 0), sum(PO_KOD > 0), sum(SCHU_KOD > 0), "
        "sum(CHKO_KOD > 0) from first");
    // The query gives a single row. A comparison in SQLite is 1 or 0, so each sum counts the
    // stands whose first land record has a code above zero. Where a stand has several records of
    // its first sort, "group by VAZBA" keeps one of them.
    const QStringList kindCounts = Query(kinds_sql).at(0);
    // In the order of the sums in the query, since the loop pairs them by index.
    const char* kindNames[] = {"NPP", "EVL", "NPR", "PR", "PO", "SCHU", "CHKO"};
    // A kind with a count of zero is left out, because gotKinds has no entry for a kind that was
    // not found and a map with an extra zero entry would not be equal to it.
    for (int i = 0; i < 7; ++i)
        if (kindCounts[i].toInt() > 0) kinds[QLatin1String(kindNames[i])] = kindCounts[i].toInt();
    EXPECT_GE(kinds.size(), 5) << "the sample covers most kinds of protection";
    QMap<QString, int> gotCategories, gotStatuses, gotKinds;
    QMap<QString, int> lastId;
    for (size_t r = 0; r < ktg.rows.size(); ++r) {
        const QString stand = QStringList {QString::number(ktg.At(r, QStringLiteral("ODD")).toInt()),
            ktg.At(r, QStringLiteral("DIL")).toString().trimmed(),
            ktg.At(r, QStringLiteral("POR")).toString().trimmed()}
                                  .join(QLatin1Char('|'));
        // Numbered 1, 2, ... within the stand, in the order written.
        EXPECT_EQ(ktg.At(r, QStringLiteral("ID")).toInt(), ++lastId[stand]) << stand.toStdString();
        const QString kategorie = ktg.At(r, QStringLiteral("KATEGORIE")).toString().trimmed();
        const QString kind = ktg.At(r, QStringLiteral("OchrPrir")).toString().trimmed();
        // The table mixes three sorts of row, told apart by the field that is filled: KATEGORIE
        // for a category, else OchrPrir for a kind of protection, else the row is a status with
        // its number in Org_Ur2.
        if (!kategorie.isEmpty())
            ++gotCategories[stand + QLatin1Char('|') + kategorie];
        else if (!kind.isEmpty()) {
            // Counted over the whole table and not by stand, as the query also gives only totals
            // for each kind.
            ++gotKinds[kind];
            // Both sides are truth values: the zone must be filled for CHKO and empty for the
            // other kinds.
            EXPECT_EQ(ktg.At(r, QStringLiteral("ZONA")).toString().trimmed().isEmpty(),
                kind != QLatin1String("CHKO"));
            EXPECT_FALSE(ktg.At(r, QStringLiteral("OchrJmeno")).toString().trimmed().isEmpty())
                << kind.toStdString();
        } else
            ++gotStatuses[stand + QLatin1Char('|')
                + QString::number(ktg.At(r, QStringLiteral("Org_Ur2")).toInt())];
    }
    EXPECT_EQ(gotCategories, categories);
    EXPECT_EQ(gotStatuses, statuses);
    EXPECT_EQ(gotKinds, kinds);

    // KubTezDr: the planned fellings by species and age class.
    std::map<std::pair<QString, int>, int> planned;
    // The age class comes from whole division: age 40 gives 49 / 10 = 4 and age 41 gives 50 / 10 =
    // 5. The coalesce keeps a sum when only one of the two amounts is filled, as adding a null
    // would give null.
    for (const QStringList& r : Query(QStringLiteral(
             "select trim(d.DR_ZKR), (e.VEK + 9) / 10, sum(coalesce(d.DR_TV, 0) + coalesce(d.DR_TO, 0)) "
             "from drevina d join etaz e on d.VAZBA = e.ID where d.DR_TV > 0 or d.DR_TO > 0 group by 1, 2")))
        planned[{r[0], r[1].toInt()}] = r[2].toInt();
    ASSERT_FALSE(planned.empty());
    const TReadTable& kub = tables[QStringLiteral("KubTezDr")];
    std::map<std::pair<QString, int>, int> got;
    for (size_t r = 0; r < kub.rows.size(); ++r) {
        const double tez = kub.At(r, QStringLiteral("TezSkut")).toDouble();
        const auto key = std::make_pair(kub.At(r, QStringLiteral("DREV")).toString().trimmed(),
            kub.At(r, QStringLiteral("VEK_ST")).toInt());
        EXPECT_EQ(got.count(key), 0u) << "one row per species and class";
        // The query picks only records with a positive amount, so rows without one stay out of the
        // comparison.
        if (tez > 0) got[key] = int(tez);
        const double prumer = kub.At(r, QStringLiteral("PrumTlou")).toDouble();
        // The value has to be a whole number, whatever type the field has.
        EXPECT_EQ(prumer, std::nearbyint(prumer));
        EXPECT_GE(prumer, 0);
    }
    EXPECT_EQ(got, planned);

    // Prirusty: one row per main category and management set.
    const TReadTable& pr = tables[QStringLiteral("Prirusty")];
    EXPECT_FALSE(pr.rows.empty());
    for (size_t r = 0; r < pr.rows.size(); ++r) {
        EXPECT_EQ(pr.At(r, QStringLiteral("Bez_Kury")).toString(), QStringLiteral("NE"));
        EXPECT_GT(pr.At(r, QStringLiteral("PrPlo")).toDouble(), 0);
    }

    // A second run gives the same tables.
    const std::map<QString, TReadTable> again = RunAll(*u);
    ASSERT_EQ(again.size(), tables.size());
    // Compared exactly and without a tolerance. Sums left in a set from the first run would show
    // here as larger values.
    for (const auto& [name, t] : tables) EXPECT_EQ(again.at(name).rows, t.rows) << name.toStdString();
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

// The script tool over the 1998 Paradox copy: the six tables with their
// primary indexes, every item a row (no key repeated, no row refused).
TEST_F(StandStatsRun, ScriptToolWritesParadoxTablesWithTheirKeys)
{
    // The tables are written into a folder of the unit itself, so the test works on a copy.
    auto u = Open(CopyP98(QStringLiteral("P")));
    ASSERT_TRUE(u->Source());
    const char* const names[] = {"OddeleniPoOrgUrovnichMN", "KategPorMN", "PorostyPoKategoriichMN",
        "PorostyPoKategoriichBzlJpMN", "PrirustyPoHS_ZvlSt_KtgMN", "LKubikyTezbyDleDrevin"};
    const char* const files[]
        = {"OddOrgUr.db", "KategPor.db", "PorPoKtg.db", "PorKtgBzJ.db", "Prirusty.db", "KubTezDr.db"};
    // The number of fields in each primary key. The three arrays are read by one index, so an
    // entry added to one needs its partner in the other two.
    const int keys[] = {3, 4, 4, 4, 3, 2};
    QStringList joined;
    for (const char* name : names) joined << QLatin1String(name);
    TVypocetStatistik tool;
    // Number 0 is the property "Statistiky", which the tool splits at semicolons.
    tool.SetPropertyNumber(0, joined.join(QLatin1Char(';')));
    tool.SetInput(u.get());
    tool.DoIt();
    const QStringList lines = tool.Result.split(QLatin1Char('\n'));
    // Needed before lines is indexed. Splitting an empty result still gives one empty string, so a
    // run that wrote nothing has one line here and not none.
    ASSERT_EQ(lines.size(), 6) << tool.Result.toStdString() << Errors().join('\n').toStdString();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(QFileInfo(lines[i]).fileName(), QLatin1String(files[i]));
        const TReadTable t = ReadResultTable(lines[i]);
        ASSERT_TRUE(t.ok) << files[i];
        EXPECT_EQ(t.primaryKeys, keys[i]) << files[i];
        // The sets stay with the unit after the run, so the items computed can be counted against
        // the rows that reached the file. A refused row makes the table shorter than the set.
        auto* set = u->StatistickaMnozinaKdyzJe(QLatin1String(names[i]));
        ASSERT_TRUE(set);
        EXPECT_GT(set->Count(), 0) << names[i];
        // The land balance merges items of equal level numbers; the sample
        // has none.
        EXPECT_EQ(int(t.rows.size()), set->Count()) << files[i];
    }
    // A refused row is reported and left out without stopping the run, so the messages have to be
    // checked as well.
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

}  // namespace
