// Reading the sample unit from the server plan database of the test server
// (loaded from mksample's data file) against the SQLite copy of the same
// unit.
#include "forest/storage/serverplan/serverplanreader.h"

#include "forest/records/records.h"
#include "forest/storage/plan/compartmentdump_test.h"
#include "forest/storage/sqlite/litereader.h"
#include "platform/tables/sqlstatement.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using dx::pg::TPgConnection;
using dx::pg::TPgSettings;
using dx::plantest::DumpCompartment;
using dx::tables::TSqlConnection;

namespace {

// The sample's macros are string literals that the compiler joins into one path, so QStringLiteral
// can build it without work at run time. The tests that compare with the SQLite copy open this
// file.
QString SamplePlan()
{
    return QStringLiteral(DX_SAMPLE_ROOT "/LHC/" DX_SAMPLE_UNIT "/data/" DX_SAMPLE_UNIT ".s3db");
}
// The macro is text because the path needs it so; the queries need the number. toInt would give 0
// for a text that is no number, and the unit list test would then fail.
const qint32 kUnit = QStringLiteral(DX_SAMPLE_UNIT).toInt();

// Compares properties by their text form, so numbers and strings are checked the same way. The
// name must be Latin-1.
QString P(TElement* e, const char* name) { return e->GetPropertyStringByName(QLatin1String(name)); }

class ServerPlanReaderTest : public ::testing::Test {
protected:
    // Runs before each test on a fresh fixture, so every test has a connection of its own and
    // cannot inherit another's open transaction.
    void SetUp() override
    {
        TPgSettings s;
        // By PostgreSQL's convention a host that begins with a slash is a socket directory. A
        // relative path would lack that slash, hence the absolute one.
        s.host = QDir(QStringLiteral(DX_PG_SOCKET_DIR)).absolutePath();
        s.database = QStringLiteral("serverplan");
        s.user = QStringLiteral("dx");
        m_db.Open(s);
    }

    // Runs a counting query on version 1 of the sample unit. The SQL must use $1 for LHC_KOD and
    // $2 for LHC_KOD_ID. Without a row the result is -1, which no count(*) can give, so a missing
    // answer never passes for an empty table.
    qint64 Count(const QString& sql)
    {
        auto r = m_db.Exec(sql, {kUnit, 1});
        return r.Next() ? r.Int(0) : -1;
    }

    // Tests that insert rows open their transaction on this same connection and read through it,
    // since uncommitted rows are visible only there.
    TPgConnection m_db;
};

// The list is compared whole, so it fixes the order (code first, then version) and also that no
// other unit exists. Rows committed by another test would break it, which is why the inserting
// tests work in transactions.
TEST_F(ServerPlanReaderTest, UnitsComeInTheOrderOfTheUnitList)
{
    const std::vector<TServerUnitKey> expected = {{kUnit, 1}, {kUnit, 2}, {kUnit + 1, 1}};
    EXPECT_EQ(ServerPlanUnits(m_db), expected);
}

TEST_F(ServerPlanReaderTest, HeaderTakesItsColumnsAndTheFellingDifference)
{
    TLHC unit;
    ASSERT_TRUE(ReadLHCHeaderSQL(m_db, unit, {kUnit, 2}));
    EXPECT_EQ(P(&unit, "LHC_KOD"), QString::number(kUnit));
    EXPECT_EQ(P(&unit, "LHC_KOD_ID"), QStringLiteral("2"));
    EXPECT_EQ(P(&unit, "LHC_NAZ"), QStringLiteral("Ločenice (verze 2)"));
    EXPECT_EQ(P(&unit, "LHP_OD"), QStringLiteral("2021"));
    EXPECT_EQ(P(&unit, "ETAT_TO"), QStringLiteral("31000"));
    // ETAT_TC 52000 less ETAT_TO 31000.
    EXPECT_EQ(P(&unit, "ETAT_TV"), QStringLiteral("21000"));

    // A header that is not found must leave the record as it was: the name set beforehand has to
    // survive the failed read of version 9.
    TLHC none;
    none.SetPropertyStringByName(QStringLiteral("LHC_NAZ"), QStringLiteral("před"));
    EXPECT_FALSE(ReadLHCHeaderSQL(m_db, none, {kUnit, 9}));
    EXPECT_EQ(P(&none, "LHC_NAZ"), QStringLiteral("před"));
}

// Reads each compartment twice, from the server and from SQLite, and compares the full dumps. Both
// sides are looked up by the record's id, not only by its number.
TEST_F(ServerPlanReaderTest, EveryCompartmentEqualsTheSqliteCopy)
{
    // Checked first so that a missing sample file is reported as such and not as an error of
    // opening or reading the database.
    ASSERT_TRUE(QFileInfo(SamplePlan()).isFile());
    TSqlConnection lite(SamplePlan());
    lite.SetReadOnly(true);
    lite.Open();
    TLiteReader reader(lite, TEditionSettings());
    // The sample unit is read without a word: no column missing, no row
    // repeated or damaged.
    dx::ui::HeadlessUi ui;
    // From here until the end of the test the messages of both readers are collected in ui; the
    // last check looks at them.
    dx::ui::ScopedUi scope(ui);
    const std::vector<TServerCompartmentKey> list = ServerPlanCompartments(m_db, {kUnit, 1});
    // The exact count stops the loop below from passing without comparing anything when the list
    // is empty.
    ASSERT_EQ(list.size(), 40u);
    // Strictly rising numbers also prove that no compartment number occurs twice in this version
    // of the unit.
    for (size_t i = 1; i < list.size(); ++i) EXPECT_LT(list[i - 1].odd, list[i].odd);
    for (const TServerCompartmentKey& key : list) {
        auto server = ReadOddeleniSQL(m_db, {kUnit, 1}, key);
        ASSERT_TRUE(server);
        EXPECT_EQ(server->ODD(), key.odd);
        EXPECT_EQ(server->RId(), key.oddId);
        auto sqlite = reader.ReadCompartment(key.oddId, BezBarvy1);
        ASSERT_TRUE(sqlite);
        EXPECT_EQ(DumpCompartment(*server).toStdString(), DumpCompartment(*sqlite).toStdString());
    }
    // The joined texts are compared with an empty string instead of being counted, so a failure
    // prints the messages themselves.
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message).join(QLatin1Char('\n')).toStdString(), "");
}

// The same number is asked of two versions of the unit. An unknown number gives nullptr, while an
// unknown full key gives an empty compartment; callers have to tell the two cases apart.
TEST_F(ServerPlanReaderTest, ByNumberReadsThatCompartmentOfThatVersionOnly)
{
    const std::vector<TServerCompartmentKey> all = ServerPlanCompartments(m_db, {kUnit, 1});
    ASSERT_GE(all.size(), 3u);
    // The second version holds the first two compartments only.
    EXPECT_EQ(ServerPlanCompartments(m_db, {kUnit, 2}).size(), 2u);
    TServerCompartmentKey found;
    // The number is resolved to a full key, which is handed back through found. It equals the key
    // from version 1, so both versions use the same ODD_ID for this compartment.
    auto second = ReadOddeleniByNumberSQL(m_db, {kUnit, 2}, all[1].odd, &found);
    ASSERT_TRUE(second);
    EXPECT_EQ(found, all[1]);
    EXPECT_EQ(second->ODD(), all[1].odd);
    auto whole = ReadOddeleniSQL(m_db, {kUnit, 1}, all[1]);
    EXPECT_EQ(DumpCompartment(*second), DumpCompartment(*whole));

    // The third compartment exists in version 1 but not in version 2. A lookup that ignored
    // LHC_KOD_ID would find it here.
    EXPECT_EQ(ReadOddeleniByNumberSQL(m_db, {kUnit, 2}, all[2].odd), nullptr);
    EXPECT_EQ(ReadOddeleniByNumberSQL(m_db, {kUnit, 1}, 9999), nullptr);
    // A compartment without rows comes back empty, numbered 0.
    auto empty = ReadOddeleniSQL(m_db, {kUnit, 1}, {9999, 1});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->ODD(), 0);
    EXPECT_EQ(empty->DilecMN()->Count(), 0);
}

// A walk gives what reading each compartment on its own gives, whatever
// the length of its runs (one compartment, runs that end inside the unit,
// the whole unit in one run).
TEST_F(ServerPlanReaderTest, AWalkReadsEveryCompartmentAsItIsReadAlone)
{
    // The 40 compartments are first read one by one as the reference, then walked with three run
    // lengths. As 40 is no multiple of 7, the middle case also covers a last run shorter than the
    // others.
    const std::vector<TServerCompartmentKey> list = ServerPlanCompartments(m_db, {kUnit, 1});
    ASSERT_EQ(list.size(), 40u);
    std::vector<QString> alone;
    // The reference dumps are made once, before any walk, so every run length is measured against
    // the same texts.
    for (const TServerCompartmentKey& key : list)
        alone.push_back(DumpCompartment(*ReadOddeleniSQL(m_db, {kUnit, 1}, key)));
    for (size_t run : {size_t(1), size_t(7), size_t(1000)}) {
        TServerCompartmentWalk walk(m_db, {kUnit, 1}, list, run);
        for (size_t i = 0; i < list.size(); ++i) {
            ASSERT_FALSE(walk.AtEnd());
            auto odd = walk.ReadAndAdvance();
            ASSERT_TRUE(odd);
            EXPECT_EQ(odd->RId(), list[i].oddId) << "run " << run;
            EXPECT_EQ(DumpCompartment(*odd).toStdString(), alone[i].toStdString())
                << "run " << run << ", compartment " << i;
        }
        // Reading past the end gives nullptr and raises nothing, so a caller may loop on either
        // AtEnd or the result.
        EXPECT_TRUE(walk.AtEnd());
        EXPECT_EQ(walk.ReadAndAdvance(), nullptr);
    }
}

// Keys out of order, repeated or without rows, and moves back and on: each
// compartment is the one its key names.
TEST_F(ServerPlanReaderTest, AWalkTakesKeysInTheOrderGivenAndMovesBackAndOn)
{
    const std::vector<TServerCompartmentKey> all = ServerPlanCompartments(m_db, {kUnit, 1});
    // The keys below reach up to all[11], so twelve compartments are the least that keeps the
    // indexing valid.
    ASSERT_GE(all.size(), 12u);
    // The list mixes rising stretches (5, 6 and 0, 8, 9, 10) with steps back (6 to 2, 11 to 0), a
    // key without rows (9999) and a repeat (3, 3). With at most 4 keys to a run, grouping must
    // never skip or merge an entry.
    const std::vector<TServerCompartmentKey> keys
        = {all[5], all[6], all[2], {9999, 1}, all[3], all[3], all[11], all[0], all[8], all[9], all[10]};
    auto alone = [&](TServerCompartmentKey key) {
        return DumpCompartment(*ReadOddeleniSQL(m_db, {kUnit, 1}, key));
    };
    TServerCompartmentWalk walk(m_db, {kUnit, 1}, keys, 4);
    for (const TServerCompartmentKey& key : keys) {
        auto odd = walk.ReadAndAdvance();
        ASSERT_TRUE(odd);
        // The compartment without rows still takes its turn in the walk, but it comes back
        // numbered 0 and not 9999.
        EXPECT_EQ(odd->ODD(), key.odd == 9999 ? 0 : key.odd);
        EXPECT_EQ(DumpCompartment(*odd), alone(key));
    }
    EXPECT_TRUE(walk.AtEnd());
    // Within the run all[8] .. all[10]: back to its start, then on past one.
    for (size_t at : {size_t(8), size_t(10), size_t(0), size_t(9), size_t(8)}) {
        // Positions count in keys, not in all. They happen to agree for 8 to 10, while position 0
        // stands for all[5]. Seeking also has to work after the walk has reached its end, as the
        // first pass shows.
        walk.Seek(at);
        EXPECT_EQ(walk.Position(), at);
        auto odd = walk.ReadAndAdvance();
        ASSERT_TRUE(odd);
        EXPECT_EQ(DumpCompartment(*odd), alone(keys[at])) << "at " << at;
        EXPECT_EQ(walk.Position(), at + 1);
    }
}

TEST_F(ServerPlanReaderTest, ChildrenComeInTheOrderOfTheirKeysWhateverTheRowOrder)
{
    // Rows stored against the order of their keys: a compartment whose
    // sub-compartments and stands were inserted last first. The rows live
    // in a transaction that is rolled back, unseen by the other tests.
    dx::pg::TPgTransaction transaction(m_db);
    m_db.Exec(QStringLiteral("INSERT INTO LHC (LHC_KOD, LHC_KOD_ID) VALUES (7, 1)"));
    // Each text is DIL and POR, split at the bar. They are inserted as c2, c1, a2, b1, a1 and must
    // be read as a1, a2, b1, c1, c2.
    for (const char* dp : {"c|2", "c|1", "a|2", "b|1", "a|1"}) {
        const QStringList k = QString::fromLatin1(dp).split(QLatin1Char('|'));
        // The values go in as parameters, so the apostrophe in o'1 needs no escaping here. It has
        // to come back unchanged in MAJ_KOD.
        m_db.Exec(QStringLiteral("INSERT INTO POROST (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, MAJ_KOD) "
                                 "VALUES (7, 1, 5, 50, $1, $2, $3)"),
            {k[0], k[1], QStringLiteral("o'1")});
    }
    // A second record of compartment 5 (another ODD_ID) is another compartment.
    m_db.Exec(QStringLiteral("INSERT INTO POROST (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR) "
                             "VALUES (7, 1, 5, 40, 'z', '1')"));
    const std::vector<TServerCompartmentKey> expected = {{5, 40}, {5, 50}};
    // The record with ODD_ID 40 was inserted last yet is listed first: equal numbers are ordered
    // by ODD_ID.
    EXPECT_EQ(ServerPlanCompartments(m_db, {7, 1}), expected);
    auto odd = ReadOddeleniSQL(m_db, {7, 1}, {5, 50});
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->RId(), 50);
    QStringList keys;
    // Sub-compartments and stands are flattened into one text, so a single comparison checks both
    // the grouping (a and c hold two stands each) and the order at both levels.
    for (int i = 0; i < odd->DilecMN()->Count(); ++i) {
        TDilec* d = odd->DilecMN()->At(i);
        for (int j = 0; j < d->PorostMN()->Count(); ++j)
            keys << d->DIL() + P(d->PorostMN()->At(j), "POR") + P(d->PorostMN()->At(j), "MAJ_KOD");
    }
    EXPECT_EQ(keys.join(QLatin1Char(' ')), QStringLiteral("a1o'1 a2o'1 b1o'1 c1o'1 c2o'1"));
    // Walked in one run, the two records of compartment 5 stay apart.
    TServerCompartmentWalk walk(m_db, {7, 1}, expected);
    auto first = walk.ReadAndAdvance();
    auto second = walk.ReadAndAdvance();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->RId(), 40);
    // Record 40 holds only z, and record 50 only a, b and c. Grouping by ODD alone would mix them,
    // which the count, the name and the last dump would each reveal.
    ASSERT_EQ(first->DilecMN()->Count(), 1);
    EXPECT_EQ(first->DilecMN()->At(0)->DIL(), QStringLiteral("z"));
    EXPECT_EQ(DumpCompartment(*second), DumpCompartment(*odd));
}

// Each record read shows its step on the progress line: the texts before
// and after a stand, its stand groups and storeys, categories, barren land
// and other land, the read record named by its full designation.
TEST_F(ServerPlanReaderTest, EveryRecordReadIsShownOnTheProgressLine)
{
    dx::pg::TPgTransaction transaction(m_db);
    m_db.Exec(QStringLiteral("INSERT INTO LHC (LHC_KOD, LHC_KOD_ID) VALUES (7, 1)"));
    // The six key values shared by every row. They are put in place of %1 in each statement, so
    // all the rows hang on the one stand a/1 of compartment 5, record 50.
    const QString stand = QStringLiteral("7, 1, 5, 50, 'a', '1'");
    for (const QString& sql :
        {QStringLiteral("INSERT INTO POROST (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR) "
                        "VALUES (%1)"),
            QStringLiteral("INSERT INTO PREKRYV (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, KATEGORIE) "
                           "VALUES (%1, '32a')"),
            QStringLiteral("INSERT INTO BEZLESI (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, BZL, BZL_ID) "
                           "VALUES (%1, 2, 1)"),
            QStringLiteral("INSERT INTO JINE_POZ (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, JP, JP_ID, "
                           "MAJ_KOD) VALUES (%1, 3, 1, 'm')"),
            QStringLiteral("INSERT INTO POROST_SKUP (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK) "
                           "VALUES (%1, '1')"),
            QStringLiteral("INSERT INTO ETAZ (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK, ETAZ) "
                           "VALUES (%1, '1', '1')"),
            QStringLiteral("INSERT INTO ETAZ (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK, ETAZ) "
                           "VALUES (%1, '1', '2')")})
        m_db.Exec(sql.arg(stand));
    // Installed after the inserts, so that only the texts of the read itself are collected.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    auto odd = ReadOddeleniSQL(m_db, {7, 1}, {5, 50});
    ASSERT_TRUE(odd);
    TPorost* por = odd->DilecMN()->At(0)->PorostMN()->At(0);
    TPorostniSkupina* psk = por->PorostniSkupinaMN()->At(0);
    // Asserted before the expected list is built, because that list takes the designations of both
    // storeys.
    ASSERT_EQ(psk->EtazMN()->Count(), 2);
    // The order is part of the check: the stand, then its categories, barren land, other land and
    // stand groups, and below a group its storeys. The text before a record ends without a
    // designation, as the record is not read yet. Texts are compared letter for letter, accents
    // and capitals included.
    const QStringList expected = {QString::fromUtf8("před načtením porostu "),
        QString::fromUtf8("načten porost ") + por->CeleOznaceni(),
        QString::fromUtf8("načteny polozky porostu ") + por->CeleOznaceni(),
        QString::fromUtf8("Před načtením kategorie "),
        QString::fromUtf8("načtena kategorie ") + por->Kategorie1Mn()->At(0)->CeleOznaceni(),
        QString::fromUtf8("Před načtením bezlesi "),
        QString::fromUtf8("načteno bezlesí ") + por->BezlesiMN()->At(0)->CeleOznaceni(),
        QString::fromUtf8("Před načtením jiných pozemků "),
        QString::fromUtf8("načten jiný pozemek ") + por->JinyPozemekMN()->At(0)->CeleOznaceni(),
        QString::fromUtf8("Před načtením porostní skupiny "),
        QString::fromUtf8("načtena porostní skupina ") + psk->CeleOznaceni(),
        QString::fromUtf8("pred načtením etáže "),
        QString::fromUtf8("načtena etáž ") + psk->EtazMN()->At(0)->CeleOznaceni(),
        QString::fromUtf8("pred načtením etáže "),
        QString::fromUtf8("načtena etáž ") + psk->EtazMN()->At(1)->CeleOznaceni()};
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::ProgressText).join(QLatin1Char('\n')).toStdString(),
        expected.join(QLatin1Char('\n')).toStdString());
    // The designations name the records, not only the texts' heads.
    EXPECT_TRUE(expected[1].size() > QString::fromUtf8("načten porost ").size());
}

// Two rows of one barren-land or other-land number (another BZL_ID or
// JP_ID) are two records, not one filled twice; a value that is no number
// where a number belongs is told with its table and column, and its row is
// left out.
TEST_F(ServerPlanReaderTest, RepeatedNumbersAreKeptApartAndDamagedRowsAreTold)
{
    dx::pg::TPgTransaction transaction(m_db);
    m_db.Exec(QStringLiteral("INSERT INTO LHC (LHC_KOD, LHC_KOD_ID) VALUES (7, 1)"));
    const QString stand = QStringLiteral("7, 1, 5, 50, 'a', '1'");
    // Where a statement holds %1 twice, arg replaces both places, so one call fills the keys of
    // two rows. The two damage rows differ in POSKOZ_D: '6' is a number, 'x' is not.
    for (const QString& sql :
        {QStringLiteral("INSERT INTO POROST (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR) VALUES (%1)"),
            QStringLiteral(
                "INSERT INTO BEZLESI (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, BZL, BZL_ID, BZL_P) "
                "VALUES (%1, 2, 1, 0.5), (%1, 2, 2, 0.25)"),
            QStringLiteral(
                "INSERT INTO JINE_POZ (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, JP, JP_ID, MAJ_KOD, "
                "JP_P) VALUES (%1, 3, 1, 'm', 1.5), (%1, 3, 2, 'm', 2.5)"),
            QStringLiteral("INSERT INTO POROST_SKUP (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK) "
                           "VALUES (%1, '1')"),
            QStringLiteral("INSERT INTO ETAZ (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK, ETAZ) "
                           "VALUES (%1, '1', '1')"),
            QStringLiteral(
                "INSERT INTO DREVINA (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK, ETAZ, DR_ZKR, "
                "ZAST) VALUES (%1, '1', '1', 'SM', 100)"),
            QStringLiteral(
                "INSERT INTO SKODY (LHC_KOD, LHC_KOD_ID, ODD, ODD_ID, DIL, POR, PSK, ETAZ, DR_ZKR, "
                "POSKOZ_D, POSKOZ_R) VALUES (%1, '1', '1', 'SM', '6', 2), (%1, '1', '1', 'SM', 'x', 3)")})
        m_db.Exec(sql.arg(stand));
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    auto odd = ReadOddeleniSQL(m_db, {7, 1}, {5, 50});
    ASSERT_TRUE(odd);
    TPorost* por = odd->DilecMN()->At(0)->PorostMN()->At(0);
    QStringList barren, land;
    for (int k = 0; k < por->BezlesiMN()->Count(); ++k)
        barren << P(por->BezlesiMN()->At(k), "BZL") + QLatin1Char('=') + P(por->BezlesiMN()->At(k), "BZL_P");
    for (int k = 0; k < por->JinyPozemekMN()->Count(); ++k)
        land << P(por->JinyPozemekMN()->At(k), "JP") + QLatin1Char('=')
                + P(por->JinyPozemekMN()->At(k), "JP_P");
    // Both rows carry number 2 with areas 0.5 and 0.25. Merging by number would leave one entry
    // that holds only one of the two values.
    EXPECT_EQ(barren.join(QLatin1Char(' ')), QStringLiteral("2=0.5 2=0.25"));
    EXPECT_EQ(land.join(QLatin1Char(' ')), QStringLiteral("3=1.5 3=2.5"));
    TDrevina* spruce = por->PorostniSkupinaMN()->At(0)->EtazMN()->At(0)->DrevinaMN()->At(0);
    // Of the two damage rows only the one with '6' remains. The bad row costs neither its tree
    // species nor the compartment, unlike a bad stand row, which raises an error.
    ASSERT_EQ(spruce->PoskozeniMN()->Count(), 1);
    EXPECT_EQ(P(spruce->PoskozeniMN()->At(0), "POSKOZ_D"), QStringLiteral("6"));
    EXPECT_EQ(P(spruce->PoskozeniMN()->At(0), "POSKOZ_R"), QStringLiteral("2"));
    // The message must name the table, the column and the value in Czech quotation marks, enough
    // to find the row in the database.
    const QString told = ui.texts(dx::ui::Interaction::Kind::Message).join(QLatin1Char('\n'));
    EXPECT_TRUE(told.contains(QStringLiteral("SKODY")) && told.contains(QStringLiteral("POSKOZ_D"))
        && told.contains(QStringLiteral("„x“")))
        << told.toStdString();
}

// A stand row that cannot be read fails its compartment as the server's
// errors do (callers pass over such a compartment and go on), naming the
// column; a walk goes on with the next compartment.
TEST_F(ServerPlanReaderTest, ADamagedStandRowFailsItsCompartmentAsAServerError)
{
    // This connection is never opened. The function given to SetAnswers replies in its place and
    // passes every query but the one for stands on to m_db.
    TPgConnection answering;
    answering.SetAnswers([&](const QString& sql, const dx::pg::TPgParams& params) {
        // The choice rests on the wording of the reader's SQL. The blank after POROST keeps
        // POROST_SKUP from matching, so rewording the query in the reader would silently switch
        // the made-up rows off.
        if (!sql.contains(QStringLiteral("FROM POROST WHERE"))) return m_db.Exec(sql, params);
        // Both rows are returned whatever the parameters ask for. Only the row of compartment 5 is
        // damaged, with x in HIST_LHC; the row of compartment 6 holds a proper 12.
        return dx::pg::MakeTextResult({"LHC_KOD", "LHC_KOD_ID", "ODD", "ODD_ID", "DIL", "POR", "HIST_LHC"},
            {{"7", "1", "5", "50", "a", "1", "x"}, {"7", "1", "6", "60", "a", "1", "12"}});
    });
    try {
        ReadOddeleniSQL(answering, {7, 1}, {5, 50});
        // Reached only when the read raised nothing, which must count as a failure.
        ADD_FAILURE() << "no error";
    } catch (const dx::pg::EPgError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("HIST_LHC"))) << e.Message().toStdString();
    }
    TServerCompartmentWalk walk(answering, {7, 1}, {{5, 50}, {6, 60}});
    EXPECT_THROW(walk.ReadAndAdvance(), dx::pg::EPgError);
    // The failed read has already moved the walk on, so the next call gives record 60 without a
    // Seek. Its rows must not suffer from the damaged one beside them.
    auto next = walk.ReadAndAdvance();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->RId(), 60);
    ASSERT_EQ(next->DilecMN()->Count(), 1);
    EXPECT_EQ(P(next->DilecMN()->At(0)->PorostMN()->At(0), "HIST_LHC"), QStringLiteral("12"));
}

// Numbers are read from the server's texts in every form a text column or
// a hand-made row may hold them, and rows group under parents whose keys
// hold letters beyond ASCII.
TEST_F(ServerPlanReaderTest, NumbersOfEveryFormAndKeysBeyondAsciiReadAsTheyStand)
{
    // Pairs of the server's text and the expected property. A half is rounded to the even
    // neighbour: 2.5 gives 2 and 3.5 gives 4. The two longest values are the limits of a 32-bit
    // integer, and an empty text reads as 0.
    const char* const integers[][2] = {{"12", "12"}, {" 12 ", "12"}, {"+7", "7"}, {"-0", "0"}, {"007", "7"},
        {"-42", "-42"}, {"2.0", "2"}, {"2.5", "2"}, {"3.5", "4"}, {"1e1", "10"}, {"2147483647", "2147483647"},
        {"-2147483648", "-2147483648"}, {"", "0"}};
    // Expected values are in their shortest form: 12.50 gives 12.5, .5 gives 0.5, and a negative
    // zero loses its sign.
    const char* const reals[][2] = {{"0.5", "0.5"}, {" 0.25 ", "0.25"}, {"1e-1", "0.1"}, {"-0.75", "-0.75"},
        {"5", "5"}, {"12.50", "12.5"}, {"", "0"}, {"-0", "0"}, {"+3.5", "3.5"}, {".5", "0.5"}};
    // An empty optional stands for NULL, which is something other than an empty text; both are
    // tried.
    std::vector<std::vector<std::optional<QByteArray>>> stands, barren;
    // One stand for each number form, with POR counting from 1 to 13. The rows are checked by
    // index later, so they must stay in the order the server gave: sorted as text, 10 would come
    // before 2.
    for (size_t i = 0; i < std::size(integers); ++i)
        stands.push_back({"7", "1", "5", "50", QByteArray("č"), QByteArray::number(qsizetype(i + 1)),
            QByteArray(integers[i][0])});
    stands.push_back({"7", "1", "5", "50", QByteArray("d"), "1", std::nullopt});
    // All barren rows belong to stand 1 of sub-compartment č and differ in BZL, so each becomes a
    // record of its own.
    for (size_t i = 0; i < std::size(reals); ++i)
        barren.push_back({"7", "1", "5", "50", QByteArray("č"), "1", QByteArray::number(qsizetype(i + 1)),
            "1", QByteArray(reals[i][0])});
    TPgConnection answering;
    // The vectors are captured by reference, so the loop at the end can put other rows into stands
    // and the same connection answers with them.
    answering.SetAnswers([&](const QString& sql, const dx::pg::TPgParams& params) {
        if (sql.contains(QStringLiteral("FROM POROST WHERE")))
            return dx::pg::MakeTextResult(
                {"LHC_KOD", "LHC_KOD_ID", "ODD", "ODD_ID", "DIL", "POR", "HIST_LHC"}, stands);
        if (sql.contains(QStringLiteral("FROM BEZLESI WHERE")))
            return dx::pg::MakeTextResult(
                {"LHC_KOD", "LHC_KOD_ID", "ODD", "ODD_ID", "DIL", "POR", "BZL", "BZL_ID", "BZL_P"}, barren);
        return m_db.Exec(sql, params);
    });
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    auto odd = ReadOddeleniSQL(answering, {7, 1}, {5, 50});
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->RId(), 50);
    ASSERT_EQ(odd->DilecMN()->Count(), 2);
    TDilec* dil = odd->DilecMN()->At(0);
    EXPECT_EQ(P(dil, "DIL"), QStringLiteral("č"));
    ASSERT_EQ(dil->PorostMN()->Count(), int(std::size(integers)));
    for (size_t i = 0; i < std::size(integers); ++i)
        EXPECT_EQ(P(dil->PorostMN()->At(int(i)), "HIST_LHC"), QLatin1String(integers[i][1]))
            << "\"" << integers[i][0] << '"';
    TPorost* first = dil->PorostMN()->At(0);
    ASSERT_EQ(first->BezlesiMN()->Count(), int(std::size(reals)));
    for (size_t i = 0; i < std::size(reals); ++i)
        EXPECT_EQ(P(first->BezlesiMN()->At(int(i)), "BZL_P"), QLatin1String(reals[i][1]))
            << "\"" << reals[i][0] << '"';
    // The second stand shares DIL with the owner of the barren rows, but not POR, and must have
    // none.
    EXPECT_EQ(dil->PorostMN()->At(1)->BezlesiMN()->Count(), 0);
    ASSERT_EQ(odd->DilecMN()->At(1)->PorostMN()->Count(), 1);
    // The NULL in HIST_LHC reads as 0, just like the empty text.
    EXPECT_EQ(P(odd->DilecMN()->At(1)->PorostMN()->At(0), "HIST_LHC"), QStringLiteral("0"));
    // This stand shares POR 1 with the owner but lies in sub-compartment d. Matching children by
    // POR alone would give it the barren rows of č.
    EXPECT_EQ(odd->DilecMN()->At(1)->PorostMN()->At(0)->BezlesiMN()->Count(), 0);

    // A number out of range, or no number at all, fails the compartment
    // naming the column and the value.
    for (const char* bad : {"2147483648", "-2147483649", "12x", "1,5", "99999999999999999999"}) {
        // The values lie one above and one below the 32-bit range, end in a letter, use a decimal
        // comma, or exceed even 64 bits. None may be cut short or wrapped round to a number.
        stands = {{"7", "1", "5", "50", "a", "1", QByteArray(bad)}};
        try {
            ReadOddeleniSQL(answering, {7, 1}, {5, 50});
            ADD_FAILURE() << bad << " was taken";
        } catch (const dx::pg::EPgError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("HIST_LHC"))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QLatin1String(bad))) << e.Message().toStdString();
        }
    }
}

TEST_F(ServerPlanReaderTest, LoadedRowsMatchTheSqliteCopy)
{
    TSqlConnection lite(SamplePlan());
    lite.SetReadOnly(true);
    lite.Open();
    // Pairs each server table with its SQLite counterpart, as the two databases name them
    // differently.
    const struct {
        const char* server;
        const char* sqlite;
    } tables[] = {{"POROST", "porost"}, {"PREKRYV", "prekryv"}, {"POROST_SKUP", "ps"}, {"ETAZ", "etaz"},
        {"DREVINA", "drevina"}, {"SKODY", "poskoz"}, {"DREV_ZALES", "zalesneni"}, {"BEZLESI", "bezlesi"},
        {"JINE_POZ", "jine_poz"}};
    for (const auto& t : tables) {
        dx::tables::TSqlStatement s;
        ASSERT_TRUE(s.Prepare(lite, QStringLiteral("SELECT count(*) FROM ") + QLatin1String(t.sqlite)));
        ASSERT_EQ(s.Step(), dx::tables::TSqlStep::Row);
        // The server side is limited to version 1 because its tables also hold other units; the
        // SQLite side counts whole tables.
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(t.server)
                      + QStringLiteral(" WHERE LHC_KOD = $1 AND LHC_KOD_ID = $2")),
            s.ColumnInt64(0))
            << t.server;
    }
}

// A run whose rows the server refuses fails the compartment it was read
// for, and the walk goes on with the next one instead of asking for the
// same run again and again.
TEST_F(ServerPlanReaderTest, AWalkPassesOverACompartmentWhoseRunCannotBeRead)
{
    const std::vector<TServerCompartmentKey> all = ServerPlanCompartments(m_db, {kUnit, 1});
    ASSERT_GE(all.size(), 2u);
    // Descending keys: each compartment is a run of its own.
    const std::vector<TServerCompartmentKey> keys = {all[1], all[0]};
    TPgConnection failing;
    // Throws only when the third parameter is the number of all[1], compared as text. The size is
    // tested first because some queries carry fewer parameters.
    failing.SetAnswers([&](const QString& sql, const dx::pg::TPgParams& params) {
        if (params.size() > 2 && params[2].Text() == QByteArray::number(all[1].odd))
            throw dx::pg::EPgError(QStringLiteral("spojení přerušeno"));
        return m_db.Exec(sql, params);
    });
    TServerCompartmentWalk walk(failing, {kUnit, 1}, keys);
    EXPECT_THROW(walk.ReadAndAdvance(), dx::pg::EPgError);
    // The position advances although the read threw. Otherwise a caller that goes on after an
    // error would get the same failure without end.
    EXPECT_EQ(walk.Position(), 1u);
    std::unique_ptr<TOddeleni> next;
    ASSERT_NO_THROW(next = walk.ReadAndAdvance());
    ASSERT_TRUE(next);
    // The query for all[0] carries another number, so it reaches the real server and succeeds.
    EXPECT_EQ(next->ODD(), all[0].odd);
    EXPECT_TRUE(walk.AtEnd());
}

}  // namespace
