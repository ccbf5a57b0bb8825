// The login to the plan databases against the test server, and the default
// dialogs answered through a headless script.
#include "forest/storage/plandb/plandbdialogs.h"

#include "platform/pgsql/scratchdb_test.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the global namespace,
// where QString lives, and not in the anonymous one below. With it a failed comparison shows the
// text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace dx::plandb;
using dx::pg::TPgConnection;
using dx::ui::Interaction;

namespace {

// PostgreSQL clients take a host that begins with a slash as a socket directory, so the configured
// path is made absolute before it goes into dvx.ini.
const QString kSocket = QDir(QStringLiteral(DX_PG_SOCKET_DIR)).absolutePath();
const QString kRetry = QStringLiteral("Databázi nelze připojit. Zkuste to znovu.");
// The test server must have the role dxheslo set up with this password, and must demand it.
const QString kPassword = QStringLiteral("dxheslo-test");

// Login dialogs that answer from a script: each showing records what it
// offered and takes the next answer (no value: "Storno"; an empty script:
// "Storno" too). The other dialogs are not expected here.
class TScriptedLogin : public TPlanDbDialogs {
public:
    bool VybBase(TLoginEntry& entry) override
    {
        // Recorded before an answer is taken, so a showing that ends in "Storno" counts in offered
        // too.
        offered.push_back(entry);
        // An empty script has to cancel: AskAndConnect repeats until the dialog says no, so a test
        // with too few answers still ends.
        if (answers.empty()) return false;
        // Taken as a copy, because pop_front destroys the element that front() refers to.
        const std::optional<TLoginEntry> answer = answers.front();
        answers.pop_front();
        if (!answer) return false;
        entry = *answer;
        return true;
    }
    // This and the two dialogs below report a failure without stopping the test, then give an
    // answer that changes nothing.
    bool VybLHCID(QString&, QString&) override
    {
        ADD_FAILURE() << "unit dialog shown";
        return false;
    }
    bool UkonTrans() override
    {
        ADD_FAILURE() << "transaction dialog shown";
        return false;
    }
    QString VyODDID(const QString&, const QStringList&, const QString& proposed) override
    {
        ADD_FAILURE() << "compartment ID dialog shown";
        return proposed;
    }

    std::deque<std::optional<TLoginEntry>> answers;
    std::vector<TLoginEntry> offered;
};

// The checks are non-fatal, so one mismatch does not hide another. A null QString equals an empty
// one, so an offered QString() matches "".
void ExpectOffered(const TLoginEntry& offered, const char* alias, const char* user, const char* password)
{
    EXPECT_EQ(offered.alias, QString::fromUtf8(alias));
    EXPECT_EQ(offered.userName, QString::fromUtf8(user));
    EXPECT_EQ(offered.password, QString::fromUtf8(password));
}

// Gives the first column of the first row, so sql must be a statement that answers with a row.
QString One(TPgConnection& db, const char* sql)
{
    auto r = db.Exec(QString::fromUtf8(sql));
    EXPECT_TRUE(r.Next());
    return r.Text(0);
}

// Login dialogs are answered by m_login, while messages and the server's password question arrive
// at m_ui. An empty m_ui.interactions() therefore means that neither a message nor such a question
// came up, whatever the login dialog did.
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The plan database configured as the program's alias "LHP" (no user
        // name), a database that is not there as "NENI", the enterprise
        // database as "PODNIK".
        WriteIni("[DATABASE]\n"
                 "LHP_HOST=%1\nLHP_DATABASE=serverplan\n"
                 "NENI_HOST=%1\nNENI_DATABASE=neni_zadna\nNENI_USER=dx\n"
                 "PODNIK_HOST=%1\nPODNIK_DATABASE=enterprise\n");
    }

    // Replaces the whole configuration, so a test that calls it again loses the aliases of SetUp.
    // arg() puts the socket directory at every %1 of the text. The ASSERT leaves just this
    // function, not the test that called it.
    void WriteIni(const char* text)
    {
        QFile f(Ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QString::fromUtf8(text).arg(kSocket).toUtf8());
    }
    QString Ini() const { return m_dir.filePath(QStringLiteral("dvx.ini")); }

    // The texts of the messages shown, in order.
    QStringList Messages() const { return m_ui.texts(Interaction::Kind::Message); }

    // The order of the members matters. Each guard is declared after the object it installs, so
    // destruction in reverse closes the scene safely for both: first the connection goes, then a
    // guard restores the previous dialogs or interface, and then the object it pointed to
    // disappears.
    QTemporaryDir m_dir;
    dx::ui::HeadlessUi m_ui;
    dx::ui::ScopedUi m_scopedUi {m_ui};
    TScriptedLogin m_login;
    ScopedPlanDbDialogs m_scopedLogin {m_login};
    TPgConnection m_db;
};

TEST_F(LoginTest, ConnectedDatabaseAnswersTrueAndAsksNothing)
{
    // Opened directly, without the functions under test. Both must then return before they read
    // settings or show a dialog; the file has no QVT entries, and the last check shows that the
    // second call did not move the connection elsewhere.
    m_db.Open(dx::pg::test::ServerDatabase(kSocket, QStringLiteral("serverplan")));
    EXPECT_TRUE(ConnectDatabaseNaAno(m_db, QStringLiteral("LHP"), QStringLiteral("LHP"), Ini()));
    EXPECT_TRUE(ConnectEnterpriseDatabase(m_db, Ini()));
    EXPECT_TRUE(m_login.offered.empty());
    EXPECT_TRUE(m_ui.interactions().empty());
    EXPECT_EQ(One(m_db, "select current_database()"), QStringLiteral("serverplan"));
}

TEST_F(LoginTest, StornoAtTheFirstShowingAnswersFalseAndLeavesTheDatabaseClosed)
{
    m_login.answers.push_back(std::nullopt);
    EXPECT_FALSE(ConnectDatabaseNaAno(m_db, QStringLiteral("LHP"), QStringLiteral("LHP"), Ini()));
    EXPECT_FALSE(m_db.IsOpen());
    ASSERT_EQ(m_login.offered.size(), 1u);
    // SetUp configures no LHP_USER, so OfferedUser falls back on the name the caller passed.
    ExpectOffered(m_login.offered[0], "LHP", "LHP", "");
    // "Storno" comes before any attempt to connect, so there is no refusal to show.
    EXPECT_TRUE(m_ui.interactions().empty());
}

TEST_F(LoginTest, TheAliasSettingsOfDvxIniAreUsed)
{
    // With a user name configured for the alias the login offers it instead
    // of the caller's, and "OK" as offered reaches the database configured.
    WriteIni("[DATABASE]\nLHP_HOST=%1\nLHP_DATABASE=serverplan\nLHP_USER=dx\n");
    // The role dx is expected to get in without a password here: none is typed and no answer is
    // queued for a question.
    m_login.answers.push_back(TLoginEntry {QStringLiteral("LHP"), QStringLiteral("dx"), QString()});
    ASSERT_TRUE(ConnectDatabaseNaAno(m_db, QStringLiteral("LHP"), QStringLiteral("LHP"), Ini()));
    ASSERT_EQ(m_login.offered.size(), 1u);
    ExpectOffered(m_login.offered[0], "LHP", "dx", "");
    EXPECT_EQ(One(m_db, "select current_database()"), QStringLiteral("serverplan"));
    EXPECT_EQ(One(m_db, "select current_user"), QStringLiteral("dx"));
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(LoginTest, ARefusedLoginIsShownAndOfferedAgainWithWhatWasTyped)
{
    // Each case is a login the server turns down, followed by one it accepts. The pieces in
    // serverSays come from the server's own text, so the test server has to answer in English.
    const struct {
        const char* what;
        TLoginEntry refused;
        const char* serverSays;  // a piece of the server's refusal
    } cases[] = {
        {"a database that is not there", {"NENI", "dx", ""}, "neni_zadna"},
        {"a wrong password", {"LHP", "dxheslo", "spatne"}, "password authentication failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_ui.clear();
        m_login.offered.clear();
        // For the first case the alias NENI leads to the database neni_zadna, which is refused;
        // the second showing then offers NENI, dx and an empty password, and the good login of LHP
        // replaces them.
        m_login.answers = {c.refused, TLoginEntry {"LHP", "dxheslo", kPassword}};
        ASSERT_TRUE(ConnectDatabaseNaAno(m_db, QStringLiteral("LHP"), QStringLiteral("LHP"), Ini()));
        ASSERT_EQ(m_login.offered.size(), 2u);
        ExpectOffered(m_login.offered[0], "LHP", "LHP", "");
        // The second showing holds what was typed at the first.
        EXPECT_EQ(m_login.offered[1].alias, c.refused.alias);
        EXPECT_EQ(m_login.offered[1].userName, c.refused.userName);
        // The refused password is offered again as well, since the loop passes on the entire
        // entry.
        EXPECT_EQ(m_login.offered[1].password, c.refused.password);
        const QStringList messages = Messages();
        // Exactly one refusal makes two messages: the server's text as an error, then the request
        // to try again. The fatal check guards the indexing below.
        ASSERT_EQ(messages.size(), 2) << messages.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(messages[0].contains(QString::fromUtf8(c.serverSays))) << messages[0].toStdString();
        EXPECT_EQ(m_ui.interactions(Interaction::Kind::Message)[0].messageKind, dx::ui::MessageKind::Error);
        EXPECT_EQ(messages[1], kRetry);
        EXPECT_EQ(One(m_db, "select current_user"), QStringLiteral("dxheslo"));
        EXPECT_EQ(One(m_db, "select current_database()"), QStringLiteral("serverplan"));
        // Without this the next case would find an open connection, return true at once and show
        // no login.
        m_db.Close();
    }
}

TEST_F(LoginTest, StornoAfterARefusalAnswersFalse)
{
    // The wrong password brings two messages and a second showing. The "Storno" there adds no
    // message, so both counts stay at two.
    m_login.answers = {TLoginEntry {"LHP", "dxheslo", "spatne"}, std::nullopt};
    EXPECT_FALSE(ConnectDatabaseNaAno(m_db, QStringLiteral("LHP"), QStringLiteral("LHP"), Ini()));
    EXPECT_FALSE(m_db.IsOpen());
    EXPECT_EQ(m_login.offered.size(), 2u);
    EXPECT_EQ(Messages().size(), 2);
}

TEST_F(LoginTest, ThePasswordTypedIsUsedAndKeptInNoFile)
{
    // The file is read before the login, to be compared byte by byte afterwards. The lambda uses
    // EXPECT because a fatal ASSERT needs a function returning void.
    const QByteArray iniBefore = [&] {
        QFile f(Ini());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }();
    m_login.answers = {TLoginEntry {"LHP", "dxheslo", kPassword}};
    ASSERT_TRUE(ConnectDatabaseNaAno(m_db, QStringLiteral("LHP"), QStringLiteral("LHP"), Ini()));
    EXPECT_EQ(One(m_db, "select current_user"), QStringLiteral("dxheslo"));
    EXPECT_TRUE(Messages().isEmpty());
    // Nothing was asked besides the login.
    EXPECT_TRUE(m_ui.interactions().empty());

    QFile ini(Ini());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), iniBefore);
    // Hidden files are included because a password file such as .pgpass begins with a dot and
    // would otherwise be skipped. The search covers the test's own directory and what lies below
    // it.
    QDirIterator it(m_dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Looks for the password as plain UTF-8 bytes anywhere in the file.
        EXPECT_FALSE(f.readAll().contains(kPassword.toUtf8())) << f.fileName().toStdString();
    }
}

TEST_F(LoginTest, AnEmptyPasswordLeavesItToTheServersQuestion)
{
    // The login without a password: the server wants one and the user is
    // asked for it (the windowed program's password box).
    m_login.answers = {TLoginEntry {"LHP", "dxheslo", QString()}};
    // This answers the question that arises while connecting, which reaches m_ui; the login itself
    // is answered by m_login. The single InputText counted below is thus the server's question. It
    // comes up only if no ~/.pgpass entry supplies the password first.
    m_ui.queueInput(kPassword);
    ASSERT_TRUE(ConnectDatabaseNaAno(m_db, QStringLiteral("LHP"), QStringLiteral("LHP"), Ini()));
    EXPECT_EQ(One(m_db, "select current_user"), QStringLiteral("dxheslo"));
    EXPECT_EQ(m_ui.interactions(Interaction::Kind::InputText).size(), 1u);
}

// The default dialogs, answered through the user-interaction service: the
// login asks its three texts one after another and, refused, again with
// what was typed.
TEST(DefaultLogin, AsksAliasUserAndPasswordThroughTheServiceAndRetries)
{
    // No dialogs are installed in this test, so planDbDialogs() gives the default ones and their
    // questions land in the headless interface.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("dvx.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[DATABASE]\nLHP_HOST=%1\nLHP_DATABASE=serverplan\n").arg(kSocket).toUtf8());
    }
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    // Two rounds of three texts: a login with a wrong password, then the same role with the right
    // one. A password is typed in both rounds, so the server's own question does not add to the
    // six inputs expected below.
    for (const char* typed : {"LHP", "dxheslo", "spatne", "LHP", "dxheslo", "dxheslo-test"})
        ui.queueInput(QString::fromUtf8(typed));
    TPgConnection db;
    ASSERT_TRUE(ConnectDatabaseNaAno(db, QStringLiteral("LHP"), QStringLiteral("LHP"), ini));
    EXPECT_EQ(One(db, "select current_user"), QStringLiteral("dxheslo"));

    const auto inputs = ui.interactions(Interaction::Kind::InputText);
    ASSERT_EQ(inputs.size(), 6u);
    const char* prompts[] = {"ALIAS :", "USER NAME :", "PASSWORD :"};
    // The first three are the caller's alias and user name with an empty password, as no LHP_USER
    // is configured. The last three are what was typed in the refused round.
    const char* offered[] = {"LHP", "LHP", "", "LHP", "dxheslo", "spatne"};
    for (size_t i = 0; i < inputs.size(); ++i) {
        EXPECT_EQ(inputs[i].caption, QStringLiteral("Vyběr database LHP :"));
        // The prompts repeat with each round: input 4 is the second of its round, 4 % 3 = 1, and
        // so "USER NAME :".
        EXPECT_EQ(inputs[i].text, QString::fromUtf8(prompts[i % 3]));
        EXPECT_EQ(inputs[i].defaultValue, QString::fromUtf8(offered[i])) << i;
        // Only the password is asked as a secret.
        EXPECT_EQ(inputs[i].flag, i % 3 == 2) << i;
    }
    const QStringList messages = ui.texts(Interaction::Kind::Message);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], kRetry);

    // Cancelling any of the three texts is "Storno".
    db.Close();
    // Forgets the first login's records, so that the count at the end covers this round alone. The
    // connection had to be closed before it, or the call would return true without asking.
    ui.clear();
    ui.queueInput(QStringLiteral("LHP"));
    // Cancels at the user name. The password is then not asked for, which leaves two inputs.
    ui.queueInput(std::nullopt);
    EXPECT_FALSE(ConnectDatabaseNaAno(db, QStringLiteral("LHP"), QStringLiteral("LHP"), ini));
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(ui.interactions(Interaction::Kind::InputText).size(), 2u);
}

// --- the enterprise database --------------------------------------------

TEST_F(LoginTest, EnterpriseConnectsWithoutAskingWhenTheSettingsSuffice)
{
    // With host, database and user all configured and no password demanded of dx, the silent first
    // attempt succeeds and the login is never reached.
    WriteIni("[DATABASE]\nQVT_HOST=%1\nQVT_DATABASE=enterprise\nQVT_USER=dx\n");
    ASSERT_TRUE(ConnectEnterpriseDatabase(m_db, Ini()));
    EXPECT_TRUE(m_login.offered.empty());
    EXPECT_TRUE(m_ui.interactions().empty());
    EXPECT_EQ(One(m_db, "select current_database()"), QStringLiteral("enterprise"));
}

TEST_F(LoginTest, EnterpriseSendsNoPasswordOfItsOwn)
{
    // A role that must give its password: the program has none to offer,
    // so the server's question reaches the user, whose answer is used.
    WriteIni("[DATABASE]\nQVT_HOST=%1\nQVT_DATABASE=enterprise\nQVT_USER=dxheslo\n");
    // Meant for the question raised by the first attempt. The scripted login is installed, so the
    // "PASSWORD :" seen below cannot come from the default login dialog.
    m_ui.queueInput(kPassword);
    ASSERT_TRUE(ConnectEnterpriseDatabase(m_db, Ini()));
    EXPECT_EQ(One(m_db, "select current_user"), QStringLiteral("dxheslo"));
    const auto asked = m_ui.interactions(Interaction::Kind::InputText);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QStringLiteral("PASSWORD :"));
    EXPECT_TRUE(m_login.offered.empty());

    // Not answered: refused, and the login offers the user name and no
    // password.
    m_db.Close();
    // The queued answer was used up by the first connection, so this time the question stays
    // without one and the attempt fails.
    m_ui.clear();
    m_login.answers = {std::nullopt};
    EXPECT_FALSE(ConnectEnterpriseDatabase(m_db, Ini()));
    ASSERT_EQ(m_login.offered.size(), 1u);
    ExpectOffered(m_login.offered[0], "QVT", "dxheslo", "");
    // value(1) gives an empty text when there is no second message, so the check fails cleanly
    // where an index would go out of range.
    EXPECT_EQ(Messages().value(1), kRetry);
}

TEST_F(LoginTest, EnterpriseRefusedAsksWithQvtAndNoPassword)
{
    // No QVT_USER is set, so the silent attempt carries no user name and the login later offers
    // the alias "QVT" in its place.
    WriteIni("[DATABASE]\nQVT_HOST=%1\nQVT_DATABASE=neni_zadna\n"
             "PODNIK_HOST=%1\nPODNIK_DATABASE=enterprise\n");
    // The user names another alias at the login.
    m_login.answers = {TLoginEntry {"PODNIK", "dx", QString()}};
    // The first attempt is refused for neni_zadna or for the system user; the login then names
    // PODNIK, whose settings lead to the database enterprise. The retry follows the alias typed,
    // not the one the function started with.
    ASSERT_TRUE(ConnectEnterpriseDatabase(m_db, Ini()));
    ASSERT_EQ(m_login.offered.size(), 1u);
    ExpectOffered(m_login.offered[0], "QVT", "QVT", "");
    const QStringList messages = Messages();
    ASSERT_EQ(messages.size(), 2);
    // The server's refusal (of the system user or of the database).
    EXPECT_FALSE(messages[0].isEmpty());
    EXPECT_EQ(m_ui.interactions(Interaction::Kind::Message)[0].messageKind, dx::ui::MessageKind::Error);
    EXPECT_EQ(messages[1], kRetry);
    EXPECT_EQ(One(m_db, "select current_database()"), QStringLiteral("enterprise"));

    // Refused again and left with "Storno": false, and no endless retry
    // with the same values. A user name configured is offered.
    WriteIni("[DATABASE]\nQVT_HOST=%1\nQVT_DATABASE=neni_zadna\nQVT_USER=dx\n");
    // The first half ended connected, and an open connection would end the call before any
    // attempt.
    m_db.Close();
    m_ui.clear();
    m_login.offered.clear();
    m_login.answers = {std::nullopt};
    EXPECT_FALSE(ConnectEnterpriseDatabase(m_db, Ini()));
    EXPECT_FALSE(m_db.IsOpen());
    ASSERT_EQ(m_login.offered.size(), 1u);
    ExpectOffered(m_login.offered[0], "QVT", "dx", "");
    const QStringList again = Messages();
    // Two messages stand for one refusal: after "Storno" no further attempt is made.
    ASSERT_EQ(again.size(), 2);
    // With the user dx configured the refusal concerns the database, so its name can be expected
    // in the text. Above, without a user, the wording could not be foreseen and was checked just
    // for not being empty.
    EXPECT_TRUE(again[0].contains(QStringLiteral("neni_zadna"))) << again[0].toStdString();
}

// --- the unit, the transaction and the compartment ID -----------------

TEST(CheckTypedUnit, AcceptsTwoIntegersAndWritesThemBackTrimmed)
{
    // The texts come back trimmed on rejection too, as " 601000 " with " x " shows. The check is
    // about form and 32-bit range, not meaning: -5 and 0 pass, a blank inside a number fails, and
    // 99999999999 fails because it exceeds 2147483647.
    const struct {
        const char* code;
        const char* id;
        bool accepted;
        const char* codeAfter;
        const char* idAfter;
    } cases[] = {
        {" 123 ", "\t2 ", true, "123", "2"},
        {"601000", "1", true, "601000", "1"},
        {"-5", "0", true, "-5", "0"},
        {"12a", "1", false, "12a", "1"},
        {" 601000 ", " x ", false, "601000", "x"},
        {"", "1", false, "", "1"},
        {"1 2", "1", false, "1 2", "1"},
        {"601000", "99999999999", false, "601000", "99999999999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + "/" + c.id);
        // A fresh interface for each case keeps the warning of one from being counted in the next.
        dx::ui::HeadlessUi ui;
        dx::ui::ScopedUi scoped(ui);
        QString code = QString::fromUtf8(c.code), id = QString::fromUtf8(c.id);
        EXPECT_EQ(CheckTypedUnit(code, id), c.accepted);
        EXPECT_EQ(code, QString::fromUtf8(c.codeAfter));
        EXPECT_EQ(id, QString::fromUtf8(c.idAfter));
        const QStringList messages = ui.texts(Interaction::Kind::Message);
        if (c.accepted)
            EXPECT_TRUE(messages.isEmpty());
        else
            EXPECT_EQ(messages, QStringList {QStringLiteral("Zadání není v pořádku.")});
    }
}

TEST(DefaultDialogs, UnitAskedAgainUntilBothAreIntegers)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    // Two rounds: "12a" with "1" is rejected for its code, then " 123 " with " 2 " is accepted and
    // comes back trimmed.
    for (const char* typed : {"12a", "1", " 123 ", " 2 "}) ui.queueInput(QString::fromUtf8(typed));
    QString code = QStringLiteral("601000"), id = QStringLiteral("1");
    ASSERT_TRUE(planDbDialogs().VybLHCID(code, id));
    EXPECT_EQ(code, QStringLiteral("123"));
    EXPECT_EQ(id, QStringLiteral("2"));
    const auto inputs = ui.interactions(Interaction::Kind::InputText);
    ASSERT_EQ(inputs.size(), 4u);
    EXPECT_EQ(inputs[0].caption, QStringLiteral("Zadej LHC"));
    EXPECT_EQ(inputs[0].text, QStringLiteral("LHC_KOD :"));
    EXPECT_EQ(inputs[0].defaultValue, QStringLiteral("601000"));
    EXPECT_EQ(inputs[1].text, QStringLiteral("LHC_KOD_ID :"));
    // Offered again as typed.
    EXPECT_EQ(inputs[2].defaultValue, QStringLiteral("12a"));
    EXPECT_EQ(inputs[3].defaultValue, QStringLiteral("1"));
    // One warning for two rounds: the accepted one shows none.
    EXPECT_EQ(ui.texts(Interaction::Kind::Message), QStringList {QStringLiteral("Zadání není v pořádku.")});

    // "Storno" leaves the texts as they were.
    ui.queueInput(QStringLiteral("7"));
    // Cancels at the second text, after "7" was typed for the code. The 7 was held in the dialog's
    // own copy at most, so code still reads 123.
    ui.queueInput(std::nullopt);
    EXPECT_FALSE(planDbDialogs().VybLHCID(code, id));
    EXPECT_EQ(code, QStringLiteral("123"));
    EXPECT_EQ(id, QStringLiteral("2"));
}

TEST(DefaultDialogs, TransactionEndAndCompartmentId)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    // The answers are taken in the order queued: the first call gets yes, the second no.
    ui.queueYesNo(true);
    ui.queueYesNo(false);
    EXPECT_TRUE(planDbDialogs().UkonTrans());
    EXPECT_FALSE(planDbDialogs().UkonTrans());
    EXPECT_EQ(ui.interactions(Interaction::Kind::AskYesNo)[0].caption, QStringLiteral("Ukončení transakce"));

    // The compartment ID cannot be cancelled: closing takes what was offered.
    ui.queueInput(QStringLiteral("17"));
    // The cancel belongs to the second call, which must then answer with the proposed -1, whereas
    // the first returns the 17 typed.
    ui.queueInput(std::nullopt);
    const QStringList found {QStringLiteral("3"), QStringLiteral("4")};
    EXPECT_EQ(
        planDbDialogs().VyODDID(QStringLiteral("3"), found, QStringLiteral("-1")), QStringLiteral("17"));
    EXPECT_EQ(
        planDbDialogs().VyODDID(QStringLiteral("3"), found, QStringLiteral("-1")), QStringLiteral("-1"));
    // auto copies the record out of the temporary list, so it remains valid after this statement.
    const auto input = ui.interactions(Interaction::Kind::InputText).at(0);
    EXPECT_EQ(input.caption, QStringLiteral("Výběr ODD_ID"));
    EXPECT_TRUE(input.text.contains(QStringLiteral("3, 4"))) << input.text.toStdString();
}

TEST(PlanDbDialogs, InstalledDialogsAreUsedWhileTheGuardLives)
{
    // The address is kept to recognise the default dialogs again once the guard is gone.
    TPlanDbDialogs& standard = planDbDialogs();
    TScriptedLogin scripted;
    {
        // Lives in a block of its own, so it ends before scripted does and the return to the
        // earlier dialogs can be checked.
        ScopedPlanDbDialogs guard(scripted);
        EXPECT_EQ(&planDbDialogs(), &scripted);
    }
    EXPECT_EQ(&planDbDialogs(), &standard);
}

}  // namespace
