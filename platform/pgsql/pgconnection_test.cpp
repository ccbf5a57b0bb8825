#include "platform/pgsql/pgconnection.h"

#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace dx::pg;

namespace {

// The test server of the build (scripts/pgserver.sh, fixture PgServer).
TPgSettings TestSettings()
{
    TPgSettings s;
    s.host = QDir(QStringLiteral(DX_PG_SOCKET_DIR)).absolutePath();
    s.database = QStringLiteral("dxtest");
    s.user = QStringLiteral("dx");
    return s;
}

// Runs a query with psql, a client independent of ours, and returns its
// output (unaligned, tuples only).
QString Psql(const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral(DX_PSQL_PATH),
        {"-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h",
            QDir(QStringLiteral(DX_PG_SOCKET_DIR)).absolutePath(), "-U", "dx", "-d", "dxtest", "-c", sql});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class PgConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Open(TestSettings());
        // Each test has a table of its own, so the tests may run in parallel.
        // (named by a hash: the server cuts names at 63 characters).
        m_table = QStringLiteral("t_%1").arg(
            qHash(QByteArray(::testing::UnitTest::GetInstance()->current_test_info()->name())), 0, 16);
        m_db.Exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(m_table));
        m_db.Exec(QStringLiteral("CREATE TABLE %1 (id integer PRIMARY KEY, txt text, num double precision)")
                      .arg(m_table));
    }
    void TearDown() override
    {
        if (m_db.IsOpen()) m_db.Exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(m_table));
    }
    QString Insert() const
    {
        return QStringLiteral("INSERT INTO %1 (id, txt, num) VALUES ($1, $2, $3)").arg(m_table);
    }

    TPgConnection m_db;
    QString m_table;
};

TEST_F(PgConnectionTest, TextsAndNullsSurviveTheRoundTripAsParameters)
{
    struct Case {
        int id;
        std::optional<QString> text;
    };
    const std::vector<Case> cases = {
        {1, QStringLiteral("O'Brien")},
        {2, QStringLiteral("a\\b\\\\c")},
        {3, QStringLiteral("'); DROP TABLE x; --")},
        {4, QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy")},
        {5, QStringLiteral("\"$1\" %s ?")},
        {6, QString()},
        {7, std::nullopt},
    };
    for (const Case& c : cases) m_db.Exec(Insert(), {c.id, c.text, c.id * 0.5});

    TPgResult r = m_db.Exec(QStringLiteral("SELECT id, txt, num FROM %1 ORDER BY id").arg(m_table));
    ASSERT_EQ(r.RowCount(), int(cases.size()));
    EXPECT_EQ(r.ColumnIndex(QStringLiteral("TXT")), 1);
    for (const Case& c : cases) {
        ASSERT_TRUE(r.Next());
        EXPECT_EQ(r.Int(QStringLiteral("ID")), c.id);
        EXPECT_EQ(r.Int(0), c.id);
        EXPECT_DOUBLE_EQ(r.Double(QStringLiteral("num")), c.id * 0.5);
        EXPECT_EQ(r.IsNull(QStringLiteral("txt")), !c.text.has_value()) << c.id;
        EXPECT_EQ(r.Text(1), c.text.value_or(QString())) << c.id;
    }
    EXPECT_FALSE(r.Next());

    // psql reads back the very bytes: nothing was escaped on the way.
    EXPECT_EQ(Psql(QStringLiteral("SELECT txt FROM %1 WHERE id = 4").arg(m_table)),
        QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy"));
    EXPECT_EQ(
        Psql(QStringLiteral("SELECT txt FROM %1 WHERE id = 2").arg(m_table)), QStringLiteral("a\\b\\\\c"));
    EXPECT_EQ(
        Psql(QStringLiteral("SELECT count(*) FROM %1 WHERE txt IS NULL").arg(m_table)), QStringLiteral("1"));
    EXPECT_EQ(
        Psql(QStringLiteral("SELECT count(*) FROM %1 WHERE txt = ''").arg(m_table)), QStringLiteral("1"));
}

TEST_F(PgConnectionTest, PreparedStatementsRunWithTheirParameters)
{
    m_db.Prepare(QStringLiteral("ins"), Insert());
    TPgResult done = m_db.ExecPrepared(QStringLiteral("ins"), {1, "jedna", TPgParam::Null()});
    EXPECT_EQ(done.AffectedRows(), 1);
    m_db.ExecPrepared(QStringLiteral("ins"), {2, QStringLiteral("dvě"), 2.25});
    TPgResult r
        = m_db.Exec(QStringLiteral("SELECT txt, num FROM %1 WHERE id >= $1 ORDER BY id").arg(m_table), {1});
    ASSERT_TRUE(r.Next());
    EXPECT_TRUE(r.IsNull(QStringLiteral("num")));
    EXPECT_EQ(r.Double(QStringLiteral("num")), 0.0);
    ASSERT_TRUE(r.Next());
    EXPECT_EQ(r.Text(QStringLiteral("txt")), QStringLiteral("dvě"));
    EXPECT_EQ(r.Double(1), 2.25);
}

TEST_F(PgConnectionTest, ReadingWrongColumnsOrOffTheRowsRaises)
{
    m_db.Exec(Insert(), {1, "x", 1.5});
    TPgResult r = m_db.Exec(QStringLiteral("SELECT id, txt, num FROM %1").arg(m_table));
    EXPECT_THROW(r.Text(0), EPgError);  // before the first row
    ASSERT_TRUE(r.Next());
    EXPECT_THROW(r.Text(QStringLiteral("chybi")), EPgError);
    EXPECT_THROW(r.Text(3), EPgError);
    EXPECT_THROW(r.Int(QStringLiteral("txt")), EPgError);
    EXPECT_THROW(r.Int(QStringLiteral("num")), EPgError);  // 1.5 is no integer
    EXPECT_FALSE(r.Next());
    EXPECT_THROW(r.Text(0), EPgError);
}

TEST_F(PgConnectionTest, AFailedStatementRaisesTheServersMessageAndTheConnectionGoesOn)
{
    m_db.Exec(Insert(), {1, "a", 0.0});
    try {
        m_db.Exec(Insert(), {1, "b", 0.0});
        FAIL() << "a duplicate key was accepted";
    } catch (const EPgError& e) {
        EXPECT_EQ(e.SqlState(), QStringLiteral("23505"));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("duplicate key"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(m_table + QStringLiteral("_pkey"))) << e.Message().toStdString();
    }
    try {
        m_db.Exec(QStringLiteral("SELECT nesmysl FROM %1").arg(m_table));
        FAIL() << "an unknown column was accepted";
    } catch (const EPgError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("nesmysl"))) << e.Message().toStdString();
    }
    // Two statements in one call are refused: one call runs one statement.
    EXPECT_THROW(m_db.Exec(QStringLiteral("SELECT 1; SELECT 2")), EPgError);

    EXPECT_FALSE(m_db.InTransaction());
    TPgResult r = m_db.Exec(QStringLiteral("SELECT txt FROM %1").arg(m_table));
    ASSERT_TRUE(r.Next());
    EXPECT_EQ(r.Text(0), QStringLiteral("a"));
}

TEST_F(PgConnectionTest, ARolledBackTransactionLeavesNothing)
{
    {
        TPgTransaction t(m_db);
        m_db.Exec(Insert(), {1, "pryč", 0.0});
        EXPECT_TRUE(m_db.InTransaction());
        // Not committed: the guard rolls back.
    }
    EXPECT_FALSE(m_db.InTransaction());
    try {
        TPgTransaction t(m_db);
        m_db.Exec(Insert(), {2, "pryč", 0.0});
        m_db.Exec(Insert(), {2, "znovu", 0.0});
        t.Commit();
        FAIL() << "the duplicate went through";
    } catch (const EPgError&) {
    }
    EXPECT_FALSE(m_db.InTransaction());
    EXPECT_EQ(Psql(QStringLiteral("SELECT count(*) FROM %1").arg(m_table)), QStringLiteral("0"));

    {
        TPgTransaction t(m_db);
        m_db.Exec(Insert(), {3, "zůstane", 0.0});
        // Another session does not see rows that are not committed yet.
        EXPECT_EQ(Psql(QStringLiteral("SELECT count(*) FROM %1").arg(m_table)), QStringLiteral("0"));
        t.Commit();
    }
    EXPECT_EQ(Psql(QStringLiteral("SELECT txt FROM %1").arg(m_table)), QStringLiteral("zůstane"));

    m_db.Begin();
    EXPECT_THROW(m_db.Begin(), EPgError);
    m_db.Rollback();
}

TEST_F(PgConnectionTest, CommittingATransactionThatAStatementBrokeRaises)
{
    m_db.Begin();
    m_db.Exec(Insert(), {1, "a", 0.0});
    EXPECT_THROW(m_db.Exec(QStringLiteral("SELECT 1/0")), EPgError);
    // The server refuses statements in the broken transaction, and its
    // COMMIT would quietly roll back: that must not pass for a success.
    EXPECT_THROW(m_db.Exec(QStringLiteral("SELECT 1")), EPgError);
    EXPECT_THROW(m_db.Commit(), EPgError);
    EXPECT_FALSE(m_db.InTransaction());
    EXPECT_EQ(Psql(QStringLiteral("SELECT count(*) FROM %1").arg(m_table)), QStringLiteral("0"));
}

// Several statements in one exchange come back in their order, each with
// its own rows and parameters, and leave the connection as Exec leaves it.
TEST_F(PgConnectionTest, StatementsRunTogetherGiveTheirResultsInOrder)
{
    m_db.Exec(Insert(), {1, "jedna", 1.5});
    m_db.Exec(Insert(), {2, TPgParam::Null(), 2.5});
    m_db.Exec(Insert(), {3, "tři", 3.5});
    const QString select = QStringLiteral("SELECT id, txt FROM %1 WHERE id >= $1 ORDER BY id").arg(m_table);
    std::vector<TPgResult> results = m_db.ExecMany({{select, {2}}, {select, {3}},
        {QStringLiteral("UPDATE %1 SET num = $1 WHERE id < $2").arg(m_table), {9.0, 3}}, {select, {1}}});
    ASSERT_EQ(results.size(), 4u);
    auto rows = [](TPgResult& r) {
        QStringList texts;
        while (r.Next())
            texts << r.Text(0) + QLatin1Char('=') + (r.IsNull(1) ? QStringLiteral("NULL") : r.Text(1));
        return texts.join(QLatin1Char(' '));
    };
    EXPECT_EQ(rows(results[0]), QStringLiteral("2=NULL 3=tři"));
    EXPECT_EQ(rows(results[1]), QStringLiteral("3=tři"));
    EXPECT_EQ(results[2].AffectedRows(), 2);
    EXPECT_EQ(rows(results[3]), QStringLiteral("1=jedna 2=NULL 3=tři"));
    // A value read in place, without moving the current row.
    EXPECT_STREQ(results[3].Value(2, 1), "tři");
    EXPECT_EQ(results[3].Length(2, 1), 4);
    EXPECT_EQ(results[3].Value(1, 1), nullptr);
    EXPECT_EQ(results[3].Length(1, 1), 0);
    EXPECT_EQ(results[3].Value(3, 0), nullptr);
    EXPECT_EQ(results[3].Value(0, 2), nullptr);
    EXPECT_EQ(results[3].Value(-1, 0), nullptr);
    EXPECT_EQ(results[3].View(2, 1), QByteArrayView("tři"));
    EXPECT_TRUE(results[3].View(1, 1).isNull());
    TPgResult empty = m_db.Exec(QStringLiteral("SELECT ''::text, NULL::text"));
    EXPECT_FALSE(empty.View(0, 0).isNull());
    EXPECT_TRUE(empty.View(0, 0).isEmpty());
    EXPECT_TRUE(empty.View(0, 1).isNull());
    EXPECT_TRUE(empty.View(1, 0).isNull());
    EXPECT_FALSE(m_db.InTransaction());
    EXPECT_EQ(Psql(QStringLiteral("SELECT sum(num) FROM %1").arg(m_table)), QStringLiteral("21.5"));
    EXPECT_TRUE(m_db.ExecMany({}).empty());
    std::vector<TPgResult> one = m_db.ExecMany({{select, {3}}});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(rows(one[0]), QStringLiteral("3=tři"));
}

// A failing statement among several raises the server's message and code;
// outside a transaction the statements before it are undone with it and
// the ones after it are not run; the connection serves the next statement.
// Inside a transaction the failure breaks the transaction as Exec's does.
TEST_F(PgConnectionTest, AFailureAmongStatementsRunTogetherRaisesAndTheConnectionGoesOn)
{
    m_db.Exec(Insert(), {1, "a", 0.0});
    const QString select = QStringLiteral("SELECT count(*) FROM %1").arg(m_table);
    try {
        m_db.ExecMany({{Insert(), {2, "b", 0.0}}, {select, {}}, {Insert(), {1, "znovu", 0.0}},
            {Insert(), {3, "c", 0.0}}, {select, {}}});
        FAIL() << "a duplicate key was accepted";
    } catch (const EPgError& e) {
        EXPECT_EQ(e.SqlState(), QStringLiteral("23505"));
        EXPECT_TRUE(e.Message().contains(m_table + QStringLiteral("_pkey"))) << e.Message().toStdString();
    }
    EXPECT_THROW(
        m_db.ExecMany({{select, {}}, {QStringLiteral("SELECT nesmysl FROM %1").arg(m_table), {}}}), EPgError);
    EXPECT_FALSE(m_db.InTransaction());
    EXPECT_EQ(Psql(QStringLiteral("SELECT string_agg(txt, ',' ORDER BY id) FROM %1").arg(m_table)),
        QStringLiteral("a"));
    TPgResult r = m_db.Exec(select);
    ASSERT_TRUE(r.Next());
    EXPECT_EQ(r.Int(0), 1);

    m_db.Begin();
    EXPECT_THROW(m_db.ExecMany({{Insert(), {4, "d", 0.0}}, {QStringLiteral("SELECT 1/0"), {}}}), EPgError);
    EXPECT_TRUE(m_db.InTransaction());
    EXPECT_THROW(m_db.Commit(), EPgError);
    EXPECT_FALSE(m_db.InTransaction());
    EXPECT_EQ(Psql(select), QStringLiteral("1"));
}

TEST(PgConnection, TheClientEncodingIsUtf8)
{
    TPgConnection db;
    db.Open(TestSettings());
    TPgResult r = db.Exec(QStringLiteral("SHOW client_encoding"));
    ASSERT_TRUE(r.Next());
    EXPECT_EQ(r.Text(0), QStringLiteral("UTF8"));
    // A text made on the server arrives as the same letters.
    r = db.Exec(QStringLiteral("SELECT chr(345) || chr(367)"));
    ASSERT_TRUE(r.Next());
    EXPECT_EQ(r.Text(0), QStringLiteral("řů"));
}

// The client library is not part of the program's start: it is loaded by
// the first connection. When an earlier test of this process connected
// already, the test runs again alone in a new process of the program.
TEST(PgConnection, TheClientLibraryIsLoadedByTheFirstConnection)
{
    const auto loaded = [] {
        void* handle = dlopen(DX_LIBPQ_SONAME, RTLD_NOW | RTLD_NOLOAD);
        if (handle) dlclose(handle);
        return handle != nullptr;
    };
    if (loaded() && qEnvironmentVariableIsEmpty("DX_PG_FRESH_PROCESS")) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DX_PG_FRESH_PROCESS"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=%1.%2")
                    .arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()))});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString out = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test."))) << out.toStdString();
        return;
    }
    ASSERT_FALSE(loaded()) << DX_LIBPQ_SONAME << " was loaded with the program";
    TPgConnection db;
    db.Open(TestSettings());
    EXPECT_TRUE(loaded());
    TPgResult r = db.Exec(QStringLiteral("SELECT 6 * 7"));
    ASSERT_TRUE(r.Next());
    EXPECT_EQ(r.Text(0), QStringLiteral("42"));
}

TEST(PgConnection, ARefusedConnectionRaisesWithTheReason)
{
    TPgSettings s = TestSettings();
    s.database = QStringLiteral("neni_takova");
    TPgConnection db;
    try {
        db.Open(s);
        FAIL() << "connected to a database that does not exist";
    } catch (const EPgError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("neni_takova"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(db.IsOpen());
    EXPECT_THROW(db.Exec(QStringLiteral("SELECT 1")), EPgError);
}

TEST(PgConnection, ThePasswordIsAskedWhenTheServerWantsOne)
{
    // The role "dxheslo" of the test server must give its password.
    TPgSettings s = TestSettings();
    s.user = QStringLiteral("dxheslo");
    // Keep libpq away from a password file of the machine.
    QTemporaryDir home;
    qputenv("PGPASSFILE", QFile::encodeName(home.filePath(QStringLiteral("pgpass"))));

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);

    // The password goes to no echo of the service.
    ui.setEcho(true);
    ui.queueInput(QStringLiteral("dxheslo-test"));
    TPgConnection db;
    testing::internal::CaptureStderr();
    db.Open(s);
    const std::string echoed = testing::internal::GetCapturedStderr();
    EXPECT_NE(echoed.find("PASSWORD :"), std::string::npos) << echoed;
    EXPECT_EQ(echoed.find("dxheslo-test"), std::string::npos) << echoed;
    ui.setEcho(false);
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::InputText), QStringList {QStringLiteral("PASSWORD :")});
    TPgResult r = db.Exec(QStringLiteral("SELECT current_user"));
    ASSERT_TRUE(r.Next());
    EXPECT_EQ(r.Text(0), QStringLiteral("dxheslo"));
    // A second connection for the same user asks nothing again.
    EXPECT_EQ(db.Settings().password, QStringLiteral("dxheslo-test"));
    TPgConnection second;
    second.Open(db.Settings());
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::InputText).size(), 1);

    // Cancelled: the server's refusal.
    ui.queueInput(std::nullopt);
    TPgConnection refused;
    try {
        refused.Open(s);
        FAIL() << "connected without a password";
    } catch (const EPgError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("password"))) << e.Message().toStdString();
    }
    // A wrong one: refused as well, not asked again.
    ui.queueInput(QStringLiteral("spatne"));
    EXPECT_THROW(refused.Open(s), EPgError);
    EXPECT_EQ(ui.interactions(dx::ui::Interaction::Kind::InputText).size(), 3u);

    // A password held by the settings is used without asking.
    s.password = QStringLiteral("dxheslo-test");
    TPgConnection direct;
    direct.Open(s);
    EXPECT_TRUE(direct.IsOpen());
    EXPECT_EQ(ui.interactions(dx::ui::Interaction::Kind::InputText).size(), 3u);
    qunsetenv("PGPASSFILE");
}

TEST(PgSettings, ReadFromTheDatabaseSectionByAlias)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("dvx.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "[DATABASE]\r\nLHP_HOST= server.les \r\nLHP_PORT=5433\r\nLHP_DATABASE=plany\r\nLHP_USER=lhp\r\n"
            "QVT_USER=qvt\r\n");
    }
    const TPgSettings lhp = ReadPgSettings(ini, QStringLiteral("LHP"));
    EXPECT_EQ(lhp.host, QStringLiteral("server.les"));
    EXPECT_EQ(lhp.port, QStringLiteral("5433"));
    EXPECT_EQ(lhp.database, QStringLiteral("plany"));
    EXPECT_EQ(lhp.user, QStringLiteral("lhp"));
    EXPECT_TRUE(lhp.password.isEmpty());

    const TPgSettings qvt = ReadPgSettings(ini, QStringLiteral("QVT"));
    EXPECT_EQ(qvt.host, QString());
    EXPECT_EQ(qvt.database, QStringLiteral("qvt"));
    EXPECT_EQ(qvt.user, QStringLiteral("qvt"));

    const TPgSettings none = ReadPgSettings(dir.filePath(QStringLiteral("chybi.ini")), QStringLiteral("LHP"));
    EXPECT_EQ(none.database, QStringLiteral("lhp"));
    EXPECT_TRUE(none.host.isEmpty());
}

// A result made in the client reads as a server's would, and a connection
// given answers hands them out without a server.
TEST(PgAnswers, ResultsMadeInTheClientReadLikeTheServers)
{
    TPgConnection db;
    QStringList asked;
    db.SetAnswers([&](const QString& sql, const TPgParams& params) {
        asked << sql + QLatin1Char('/') + QString::fromUtf8(params.at(0).Text());
        return MakeTextResult({"ODD", "Dil"}, {{QByteArray("7"), QByteArray("ač")}, {std::nullopt}, {}});
    });
    EXPECT_FALSE(db.IsOpen());
    TPgResult rows = db.Exec(QStringLiteral("SELECT ODD, DIL FROM POROST WHERE LHC_KOD = $1"), {601000});
    EXPECT_EQ(asked, QStringList {QStringLiteral("SELECT ODD, DIL FROM POROST WHERE LHC_KOD = $1/601000")});
    EXPECT_EQ(rows.ColumnCount(), 2);
    EXPECT_EQ(rows.RowCount(), 3);
    EXPECT_EQ(rows.ColumnIndex(QStringLiteral("dil")), 1);
    ASSERT_TRUE(rows.Next());
    EXPECT_EQ(rows.Int(QStringLiteral("ODD")), 7);
    EXPECT_EQ(rows.Text(1), QStringLiteral("ač"));
    // A row shorter than the columns is NULL at its end.
    for (int row = 0; row < 2; ++row) {
        ASSERT_TRUE(rows.Next());
        EXPECT_TRUE(rows.IsNull(0));
        EXPECT_TRUE(rows.IsNull(1));
        EXPECT_EQ(rows.Int(0), 0);
    }
    EXPECT_FALSE(rows.Next());

    // Statements run together are answered one by one in their order.
    asked.clear();
    std::vector<TPgResult> many = db.ExecMany({{QStringLiteral("A $1"), {1}}, {QStringLiteral("B $1"), {2}}});
    EXPECT_EQ(many.size(), 2u);
    EXPECT_EQ(asked, (QStringList {QStringLiteral("A $1/1"), QStringLiteral("B $1/2")}));

    db.SetAnswers(nullptr);
    EXPECT_THROW(db.Exec(QStringLiteral("SELECT 1")), EPgError);  // back to the server, and none is open
    EXPECT_THROW(db.ExecMany({{QStringLiteral("SELECT 1"), {}}, {QStringLiteral("SELECT 2"), {}}}), EPgError);
}

}  // namespace
