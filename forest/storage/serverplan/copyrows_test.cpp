// Row copies between units on a scratch copy of the sample server plan
// database; what was written is read back with psql.
#include "forest/storage/serverplan/copyrows.h"

#include "forest/storage/serverplan/psql_test.h"
#include "platform/pgsql/scratchdb_test.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace dx::plandb;
using dx::pg::TPgConnection;

namespace {

// Made absolute because PostgreSQL clients take a host for a socket directory when it begins with
// a slash.
const QString kSocket = QDir(QStringLiteral(DX_PG_SOCKET_DIR)).absolutePath();

// psql's answer on the scratch database.
QString Psql(const QString& database, const QString& sql)
{
    return dx::plandb::test::Psql(kSocket, database, sql);
}

// Each test copies over m_db and reads the result through psql, which is another session and sees
// committed work alone. That is why the tests commit or roll back before they count rows.
class CopyRowsTest : public ::testing::Test {
protected:
    void Open(const char* name)
    {
        m_name = QLatin1String(name);
        m_db.Open(dx::pg::test::ScratchDatabase(kSocket, QStringLiteral("serverplan"), m_name));
    }

    // Selects by ODD and not by ODD_ID, so all records of one compartment number come along, each
    // with its own ODD_ID.
    TRowSource Compartment(int code, int id, int odd)
    {
        return {QStringLiteral("SELECT * FROM porost WHERE lhc_kod = $1 AND lhc_kod_id = $2 AND odd = $3 "
                               "ORDER BY odd, odd_id, dil, por"),
            {code, id, odd}};
    }

    dx::ui::HeadlessUi m_ui;
    // Declared after m_ui, whose reference it takes, and so destroyed before it.
    dx::ui::ScopedUi m_scoped {m_ui};
    TPgConnection m_db;
    QString m_name;
};

TEST_F(CopyRowsTest, TransferRetriesARefusedRowWithMinusOneAndKeepsTheTransactionUsable)
{
    Open("copyrows_transfer");
    // The yardstick of the whole test; it must be above zero, or the equalities below would hold
    // for an empty copy too.
    const int stands
        = Psql(m_name, "select count(*) from porost where lhc_kod=601000 and lhc_kod_id=1 and odd=1").toInt();
    ASSERT_GT(stands, 0);
    QStringList log;
    QStringList progress;
    // Version 2 of the unit holds compartment 1 with the same ODD_ID.
    m_db.Begin();
    // The target gives no compartment ID, so a row keeps its ODD_ID, meets its twin in version 2
    // and is refused, then goes in with -1. Such a row counts in both copied and retried.
    const TCopyCount first = zkopirujCeleQuery(m_db, QStringLiteral("POROST"), TCopyMode::Transfer, &log,
        [&](const QString& t) { progress << t; }, Compartment(601000, 1, 1), {"601000", "2", ""});
    EXPECT_EQ(first.copied, stands);
    EXPECT_EQ(first.retried, stands);
    EXPECT_EQ(first.refused, 0);
    EXPECT_TRUE(log.contains(QStringLiteral("Zkusím to nahrát s ODD_ID=-1")));
    EXPECT_TRUE(log.first().startsWith(QStringLiteral("Nelze provést 'INSERT INTO porost (")));
    // The refused first attempt is logged with the row's own ODD_ID, here $4='1', before the retry
    // puts -1 there.
    EXPECT_TRUE(log.at(1).startsWith(QStringLiteral("hodnoty: $1='601000', $2='2', $3='1', $4='1'")));
    EXPECT_EQ(progress.first(), QStringLiteral("otvirám tabulku POROST"));
    EXPECT_TRUE(progress.contains(QStringLiteral("Kopiruju tabulku POROST %1").arg(stands)));

    // Once more: the -1 rows are there now, so every row is left out, and
    // with the compartment ID -1 given there is no second attempt.
    log.clear();
    // The empty info function shows that progress texts may be left out. The rows of the first run
    // are not committed yet but are visible here, in the same transaction.
    const TCopyCount second = zkopirujCeleQuery(m_db, QStringLiteral("POROST"), TCopyMode::Transfer, &log, {},
        Compartment(601000, 1, 1), {"601000", "2", ""});
    EXPECT_EQ(second.copied, 0);
    EXPECT_EQ(second.refused, stands);
    const TCopyCount third = zkopirujCeleQuery(m_db, QStringLiteral("POROST"), TCopyMode::Transfer, &log, {},
        Compartment(601000, 1, 1), {"601000", "2", "-1"});
    EXPECT_EQ(third.refused, stands);
    EXPECT_EQ(third.retried, 0);
    // The log was cleared before the second run and not before the third, so one entry per row
    // shows that the third run added no retry.
    EXPECT_EQ(log.count(QStringLiteral("Zkusím to nahrát s ODD_ID=-1")), stands);
    m_db.Commit();
    EXPECT_EQ(Psql(m_name,
                  "select count(*) from porost where lhc_kod=601000 and lhc_kod_id=2 and odd=1 and odd_id=-1")
                  .toInt(),
        stands);
    // One row is refused once in the first run, twice in the second and once in the third: 1 + 2 +
    // 1 = 4 beeps.
    EXPECT_GE(int(m_ui.interactions(dx::ui::Interaction::Kind::Beep).size()), stands * 4);
}

TEST_F(CopyRowsTest, WholeUnitCopyRaisesOnARefusedRowAndShowsStatementAndValuesApart)
{
    Open("copyrows_whole");
    QStringList log;
    m_db.Begin();
    TRowSource unitRow {
        QStringLiteral("SELECT * FROM lhc WHERE lhc_kod = $1 AND lhc_kod_id = $2"), {601001, 1}};
    // 601000 version 1 exists: the copy of the header row is refused.
    EXPECT_THROW(zkopirujCeleQuery(m_db, QStringLiteral("LHC"), TCopyMode::WholeUnit, &log, {}, unitRow,
                     {"601000", "1", ""}),
        ECopyRefused);
    // ECopyRefused leaves the transaction to the caller, so it is ended here before psql looks and
    // before the next Begin.
    m_db.Rollback();
    ASSERT_GE(log.size(), 4);
    EXPECT_EQ(log.at(0), QStringLiteral("V tabulce LHC začínám kopírovat."));
    EXPECT_EQ(log.at(1).left(34), QStringLiteral("Nelze provést 'INSERT INTO lhc (lh"));
    EXPECT_TRUE(log.at(1).endsWith(QStringLiteral("VALUES ($1, $2, $3, $4, $5, $6, $7)'")));
    EXPECT_TRUE(log.at(2).startsWith(QStringLiteral("hodnoty: $1='601000', $2='1', $3=")));
    EXPECT_EQ(
        Psql(m_name, "select count(*) from lhc where lhc_kod=601000 and lhc_kod_id=1"), QStringLiteral("1"));
    // Only plain names reach the statement text.
    m_db.Begin();
    EXPECT_THROW(zkopirujCeleQuery(m_db, QStringLiteral("lhc; drop table lhc"), TCopyMode::WholeUnit, nullptr,
                     {}, unitRow, {"700000", "1", ""}),
        dx::pg::EPgError);
    m_db.Rollback();
}

TEST_F(CopyRowsTest, ValuesOfEveryKindArriveAsTheyWere)
{
    Open("copyrows_values");
    // A column the program does not know, of a date: copies carry it too.
    m_db.Exec(QStringLiteral("ALTER TABLE porost ADD COLUMN zmena date"));
    m_db.Exec(QStringLiteral(
        "UPDATE porost SET por_text = 'O''Brien, 1,5 m', zmena = '2024-01-05', hist_lhpod = NULL "
        "WHERE lhc_kod = 601001 AND lhc_kod_id = 1 AND odd = 1"));
    m_db.Begin();
    TRowSource unitRow {
        QStringLiteral("SELECT * FROM lhc WHERE lhc_kod = $1 AND lhc_kod_id = $2"), {601001, 1}};
    zkopirujCeleQuery(
        m_db, QStringLiteral("LHC"), TCopyMode::WholeUnit, nullptr, {}, unitRow, {"700000", "3", ""});
    const TCopyCount n = zkopirujCeleQuery(m_db, QStringLiteral("POROST"), TCopyMode::WholeUnit, nullptr, {},
        Compartment(601001, 1, 1), {"700000", "3", ""});
    m_db.Commit();
    EXPECT_GT(n.copied, 0);
    // DISTINCT folds equal rows, so the single line expected means that all copied stands hold the
    // same values. ODD_ID stays 1 because the target gives none.
    EXPECT_EQ(Psql(m_name,
                  "select distinct por_text || '|' || zmena || '|' || (hist_lhpod is null) || '|' || odd_id "
                  "from porost where lhc_kod=700000 and lhc_kod_id=3"),
        QStringLiteral("O'Brien, 1,5 m|2024-01-05|true|1"));
    // Every other column is the source's.
    const char* columns
        = "odd, odd_id, dil, por, maj_kod, les_obl, pas_ohr, olh, or_ur1_kod, or_ur2_kod, por_text";
    // EXCEPT leaves the source rows with no equal in the copy; zero means none was lost or altered
    // in these columns.
    EXPECT_EQ(Psql(m_name,
                  QStringLiteral(
                      "select count(*) from (select %1 from porost where lhc_kod=601001 and lhc_kod_id=1 "
                      "and odd=1 except select %1 from porost where lhc_kod=700000) x")
                      .arg(QLatin1String(columns))),
        QStringLiteral("0"));
}

}  // namespace
