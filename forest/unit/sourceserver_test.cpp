// A unit of the server plan database (the sample unit the test server
// loads) read as source kind OraIDC, with the settings of alias "LHP" in
// dvx.ini, against the SQLite copy of the same unit.
#include "forest/storage/serverplan/sourceserver.h"

#include "forest/unit/unitfixture_test.h"
#include "platform/ini/inifile.h"

#include <QDir>

namespace {

// Checks what a source on the plan server hands out: the unit it opens, its header, the walk over
// the compartments, reading by number, refused writes and failed opens. SetUp writes the
// connection settings to dvx.ini, and the test bodies open their sources afterwards, so a test can
// still change a setting first. Expected names and numbers come from the sqlite3 program run on
// the SQLite copy. The unit chooser outlives a source, so the test that installs one puts the
// previous one back.
class ServerPlanSource : public SampleUnitTest {
protected:
    void SetUp() override
    {
        // Must come first: it sets the writable root in the temporary folder, where dvx.ini is
        // then written.
        SampleUnitTest::SetUp();
        dx::ini::TIniFile ini(DvxIniPath());
        const QString db = QStringLiteral("DATABASE");
        // The host is a directory, which PostgreSQL clients take as the place of a Unix socket.
        // The absolute path keeps it independent of the working directory.
        ini.WriteString(
            db, QStringLiteral("LHP_HOST"), QDir(QStringLiteral(DX_PG_SOCKET_DIR)).absolutePath());
        ini.WriteString(db, QStringLiteral("LHP_DATABASE"), QStringLiteral("serverplan"));
        ini.WriteString(db, QStringLiteral("LHP_USER"), QStringLiteral("dx"));
    }
};

QString P(TElement* e, const char* name) { return e->GetPropertyStringByName(QLatin1String(name)); }

TEST_F(ServerPlanSource, TheFolderAliasOpensTheFirstUnitOfTheDatabase)
{
    EXPECT_EQ(DetectSourceKind(QStringLiteral("ALIAS"), false).kind, OraIDC);
    std::unique_ptr<TUnitSource> source = OpenUnitSource(OraIDC, QStringLiteral("ALIAS"));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->HowRead(), QStringLiteral("OraIDC"));
    auto* server = dynamic_cast<TServerPlanUnitSource*>(source.get());
    ASSERT_TRUE(server);
    EXPECT_EQ(server->Unit(), (TServerUnitKey {QStringLiteral(DX_SAMPLE_UNIT).toInt(), 1}));

    TLHC unit;
    source->ReadHeader(unit);
    EXPECT_EQ(P(&unit, "LHC_KOD"), QStringLiteral(DX_SAMPLE_UNIT));
    EXPECT_EQ(P(&unit, "LHC_NAZ"), Sqlite3(LitePlan(), QStringLiteral("select LHC_NAZ from lhc")).value(0));

    // The compartments in the order of their numbers, each once.
    ExpectWalksTheSampleUnit(*source);
}

TEST_F(ServerPlanSource, ByNumberMovesTheWalkOnAndNothingIsWritten)
{
    std::unique_ptr<TUnitSource> source = OpenUnitSource(OraIDC, QStringLiteral("ALIAS"));
    const QStringList numbers = source->CompartmentNumbers();
    ASSERT_GE(numbers.size(), 3);
    // The leading space shows that a padded number is still found. Reading numbers[1] leaves the
    // walk behind it, so the next read gives numbers[2]; hence at least three compartments.
    std::unique_ptr<TOddeleni> second = source->ReadByNumber(QStringLiteral(" ") + numbers[1], BezBarvy1);
    ASSERT_TRUE(second);
    EXPECT_EQ(QString::number(second->ODD()), numbers[1]);
    EXPECT_GT(second->DilecMN()->Count(), 0);
    std::unique_ptr<TOddeleni> next = source->ReadAndAdvance(BezBarvy1);
    ASSERT_TRUE(next);
    EXPECT_EQ(QString::number(next->ODD()), numbers[2]);
    // An unknown number and a text that is no number both give null, not an exception.
    EXPECT_EQ(source->ReadByNumber(QStringLiteral("9999"), BezBarvy1), nullptr);
    EXPECT_EQ(source->ReadByNumber(QStringLiteral("x"), BezBarvy1), nullptr);

    // Drops earlier messages, so that the two counted below are one for each refused call.
    m_ui.clear();
    EXPECT_FALSE(source->Resave(*second, BezBarvy1));
    EXPECT_FALSE(source->Delete(*second));
    const QStringList told = m_ui.texts(dx::ui::Interaction::Kind::Message);
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(
        told[0], QString::fromUtf8("Data typu OraIDC se jen čtou; změny do databáze LHC nelze uložit."));
}

TEST_F(ServerPlanSource, AChosenUnitVersionAndAMissingOne)
{
    const dx::pg::TPgSettings settings = dx::pg::ReadPgSettings(DvxIniPath(), QStringLiteral("LHP"));
    const qint32 code = QStringLiteral(DX_SAMPLE_UNIT).toInt();
    TServerPlanUnitSource version2(settings, TServerUnitKey {code, 2});
    EXPECT_EQ(version2.CompartmentNumbers().size(), 2);
    TLHC unit;
    version2.ReadHeader(unit);
    EXPECT_EQ(P(&unit, "LHC_KOD_ID"), QStringLiteral("2"));
    // A missing version already fails in the constructor, before anything is read.
    EXPECT_THROW(TServerPlanUnitSource(settings, TServerUnitKey {code, 9}), Exception);
}

TEST_F(ServerPlanSource, TheInstalledChooserPicksTheUnitOpened)
{
    const qint32 code = QStringLiteral(DX_SAMPLE_UNIT).toInt();
    int asked = 0;
    std::optional<TServerUnitKey> answer = TServerUnitKey {code, 2};
    // The lambda holds asked and answer by reference: resetting answer changes what the next open
    // gets.
    const TServerUnitChooser previous = SetServerUnitChooser([&] {
        ++asked;
        return answer;
    });
    std::unique_ptr<TUnitSource> source = OpenUnitSource(OraIDC, QStringLiteral("ALIAS"));
    auto* server = dynamic_cast<TServerPlanUnitSource*>(source.get());
    ASSERT_TRUE(server);
    EXPECT_EQ(server->Unit(), (TServerUnitKey {code, 2}));
    // Nothing chosen: the first unit.
    answer.reset();
    // The assignment destroys the first source and leaves server dangling, so the new source is
    // cast afresh.
    source = OpenUnitSource(OraIDC, QStringLiteral("ALIAS"));
    EXPECT_EQ(dynamic_cast<TServerPlanUnitSource&>(*source).Unit(), (TServerUnitKey {code, 1}));
    EXPECT_EQ(asked, 2);
    // Put back before the locals the lambda refers to go out of scope.
    SetServerUnitChooser(previous);
}

TEST_F(ServerPlanSource, NoServerIsAnOpenErrorOfTheUnit)
{
    dx::ini::TIniFile ini(DvxIniPath());
    ini.WriteString(QStringLiteral("DATABASE"), QStringLiteral("LHP_HOST"), Path(QStringLiteral("nothing")));
    EXPECT_THROW(OpenUnitSource(OraIDC, QStringLiteral("ALIAS")), Exception);
}

}  // namespace
