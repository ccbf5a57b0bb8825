// The data-source chooser without its window: the recent sources and their
// file, new data sources from the build's templates, the table copies in
// the writable root and the entry operations answered headless.
#include "forest/storage/sourcechooser.h"

#include "core/registration.h"
#include "core/stream/registration.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

extern "C" {
#include <paradox.h>
}

namespace {

using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;
using namespace dx::sources;

// Creates missing parent folders and truncates an existing file. ASSERT_TRUE needs a function
// returning void, and a failed open leaves just this helper: the calling test goes on with the
// failure recorded.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    f.write(bytes);
}

// A file that cannot be opened gives the marker text instead of empty bytes, so a comparison with
// an empty or a short content still tells a missing file apart.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Hidden files are included so that a leftover of a copy or a save shows up in the list. The order
// by name lets two folders be compared as lists; subfolders are left out, and a folder that does
// not exist gives an empty list.
QStringList Files(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

// The number of fields pxlib reads from a Paradox table; -1 when it does
// not open.
int PxFieldCount(const QString& path)
{
    pxdoc_t* px = PX_new();
    const bool open = PX_open_file(px, QFile::encodeName(path).constData()) == 0;
    const int fields = open ? PX_get_num_fields(px) : -1;
    // Only a document that was opened is closed, but the object from PX_new is deleted on both
    // paths.
    if (open) PX_close(px);
    PX_delete(px);
    return fields;
}

// The tables of a SQLite database as the sqlite3 shell lists them.
QStringList SqliteTables(const QString& path)
{
    QProcess p;
    // The arguments go to the program as a list, without a shell, so blanks and quotes in the path
    // or the query need no escaping.
    p.start(QStringLiteral(DX_SQLITE3_EXE),
        {path, QStringLiteral("select name from sqlite_master where type='table' order by name")});
    // A shell that does not start, runs over 20 seconds or exits with an error gives one marker
    // entry. The callers look for table names, so they fail, and the test that prints the list
    // shows the marker.
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return {QStringLiteral("<sqlite3 failed>")};
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Gives each test two fresh temporary folders and a scripted user interface, and sets the
// program-wide roots, switch and chooser hook to known values around it. Those settings outlive a
// test object, so a new one that a test changes must also be reset in TearDown.
class SourceChooser : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs before each test of the process, so the registrations are repeated and have
        // to tolerate that.
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterForestElementClasses();
        RegisterSourceChooserClasses();
        // A fatal failure here keeps the test body from running, so no test works with a folder
        // that was not created.
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(m_work.isValid());
        // The recent-sources file and the table copies go to the writable root. Pointing it at a
        // temporary folder keeps them out of the real one and lets a test check its exact
        // contents.
        dx::paths::setWritableRoot(m_root.path());
        SetRootDirectory(QStringLiteral(DX_TEMPLATE_ROOT "/"));
        SetRecentSourcesSwitch(false);
    }
    void TearDown() override
    {
        SetRecentSourcesSwitch(false);
        SetRootDirectory(QString());
        dx::paths::setWritableRoot(QString());
        // An empty hook brings back the default chooser. A hook installed by a test may capture
        // that test's local variables, which are gone by now, so it must not stay for the next
        // test.
        SetChooserHook({});
    }

    // A new folder of the work area (made with its parents).
    QString Dir(const QString& name)
    {
        const QString path = m_work.filePath(name);
        QDir().mkpath(path);
        return path;
    }
    // A folder holding the empty Paradox set with one header row.
    QString ParadoxUnit(const QString& name, int kod, const QString& naz)
    {
        const QString dir = Dir(name);
        // EXPECT is used because the ASSERT macros cannot be used in a function that returns a
        // value. The copied set brings the LHC.DB that is opened below.
        EXPECT_TRUE(CopyDirectoryFiles(SourceTemplateDir(TSourceFormat::Paradox), dir).isEmpty());
        dx::tables::TTable t;
        t.SetDatabaseName(dir);
        t.SetTableName(QStringLiteral("LHC.DB"));
        t.Open();
        t.Append();
        t.FieldByName(QStringLiteral("ID")).SetAsInteger(1);
        t.FieldByName(QStringLiteral("LHC_KOD")).SetAsInteger(kod);
        t.FieldByName(QStringLiteral("LHC_NAZ")).SetAsString(naz);
        t.Post();
        t.Close();
        return dir;
    }
    QStringList Messages() const { return m_ui.texts(Interaction::Kind::Message); }

    QTemporaryDir m_root;  // the writable root
    QTemporaryDir m_work;
    HeadlessUi m_ui;
    // Declared after m_ui because it is built from it; members are destroyed in reverse order, so
    // it goes before the interface it refers to.
    ScopedUi m_scoped {m_ui};
};

TEST_F(SourceChooser, RecentSourcesReuseKnownDirectoryElseGrowToNineThenReuseTheOldest)
{
    TSourceChooserState state;
    TZdrojeMN& set = *state.ZdrojeMN();
    // The nine entries get the times 101 to 109, so s1 is the oldest and s2 the next.
    for (int i = 1; i <= 9; ++i) state.OK(Dir(QStringLiteral("s%1").arg(i)), 100.0 + i);
    ASSERT_EQ(set.Count(), 9);

    // A known directory keeps its entry whatever the count.
    TZdroje* s5 = set.At(4);
    // Indexes start at 0 and new entries are added at the end, so index 4 is the fifth directory.
    ASSERT_EQ(s5->ZDROJ_ADR(), m_work.filePath(QStringLiteral("s5")));
    // The set is full here. If the directory were not recognised, s1 would be overwritten and the
    // time of s5 would stay 105.
    state.OK(m_work.filePath(QStringLiteral("s5")), 200.0);
    EXPECT_EQ(set.Count(), 9);
    EXPECT_EQ(set.At(4), s5);
    EXPECT_DOUBLE_EQ(s5->MDateTime(), 200.0);
    EXPECT_EQ(set.AktualniPrvek(), s5);

    // The tenth directory takes the entry chosen longest ago (s1), then s2.
    TZdroje* s1 = set.At(0);
    // The oldest entry has the largest negated time: s1 has -101 against -102 for s2. Its object
    // is reused in place, so the pointer taken before the call shows the new directory.
    state.OK(Dir(QStringLiteral("s10")), 201.0);
    EXPECT_EQ(set.Count(), 9);
    EXPECT_EQ(s1->ZDROJ_ADR(), m_work.filePath(QStringLiteral("s10")));
    // The reused first entry now has the time 201, which leaves s2 with 102 as the oldest.
    state.OK(Dir(QStringLiteral("s11")), 202.0);
    EXPECT_EQ(set.At(1)->ZDROJ_ADR(), m_work.filePath(QStringLiteral("s11")));
    EXPECT_TRUE(state.vybrano);
    // The switch is off: nothing was written.
    EXPECT_FALSE(QFileInfo::exists(RecentSourcesPath()));
}

TEST_F(SourceChooser, UnitOfAParadoxSourceIsReadAndASqliteSourceKeepsWhatItsEntryHeld)
{
    // The name has letters outside ASCII, so reading it back also covers the text conversion of
    // the table.
    const QString paradox = ParadoxUnit(QStringLiteral("p"), 601000, QString::fromUtf8("Lesy Žďár"));
    const QString lite = Dir(QStringLiteral("lite"));
    // The content need not be a database: the unit is read from LHC.DB, which this directory does
    // not have.
    WriteFile(lite + QStringLiteral("/LHP.s3db"), "x");

    TSourceChooserState state;
    TZdrojeMN& set = *state.ZdrojeMN();
    state.OK(paradox, 10.0);
    ASSERT_EQ(set.Count(), 1);
    EXPECT_EQ(set.At(0)->LHC_KOD(), 601000);
    EXPECT_EQ(set.At(0)->LHC_NAZ(), QString::fromUtf8("Lesy Žďár"));

    // Makes the entry ahead of the choice so that known values can be planted in it. OK then finds
    // the same directory text and reuses the entry; without LHC.DB it changes the time but not the
    // unit.
    TZdroje* entry = UpdateRecentSource(set, lite);
    entry->SetLHC_KOD(123);
    entry->SetLHC_NAZ(QStringLiteral("drive"));
    state.OK(lite, 11.0);
    EXPECT_EQ(entry->LHC_KOD(), 123);
    EXPECT_EQ(entry->LHC_NAZ(), QStringLiteral("drive"));
    EXPECT_DOUBLE_EQ(entry->MDateTime(), 11.0);

    // The choice without copying records the directory but no time.
    state.OKBezKopirovani(Dir(QStringLiteral("other")));
    EXPECT_EQ(set.Count(), 3);
    // The set is far below nine entries, so this is a new entry and its time is still the initial
    // 0.
    EXPECT_DOUBLE_EQ(set.At(2)->MDateTime(), 0.0);
    // No new directory was made through the state, so OK had no question to ask, and a directory
    // without LHC.DB causes no message.
    EXPECT_TRUE(m_ui.interactions().empty());
}

TEST_F(SourceChooser, RecentSourcesFileRoundTripsWithoutBackups)
{
    {
        // The set lives in an inner block, so the values checked afterwards can come only from the
        // file.
        TZdrojeMN set;
        // The directories do not exist: UpdateRecentSource works with the text alone.
        TZdroje* a = UpdateRecentSource(set, QStringLiteral("/data/LHC 1"));
        a->SetLHC_KOD(601000);
        a->SetLHC_NAZ(QString::fromUtf8("Příklad"));
        a->SetMDateTime(46000.75);
        UpdateRecentSource(set, QStringLiteral("/data/LHC 2"))->SetMDateTime(45000.5);
        // The switch is still off, yet the file is written. SaveRecentSources does not depend on
        // the switch; OK does, and so does LoadRecentSources.
        ASSERT_TRUE(SaveRecentSources(set));
        ASSERT_TRUE(SaveRecentSources(set));  // a second save leaves no backup
    }
    EXPECT_EQ(Files(m_root.path()), QStringList {QStringLiteral("ZdrojeAdr.Kvr")});

    SetRecentSourcesSwitch(true);
    std::unique_ptr<TZdrojeMN> loaded = LoadRecentSources();
    ASSERT_EQ(loaded->Count(), 2);
    EXPECT_EQ(loaded->At(0)->ZDROJ_ADR(), QStringLiteral("/data/LHC 1"));
    EXPECT_EQ(loaded->At(0)->LHC_KOD(), 601000);
    EXPECT_EQ(loaded->At(0)->LHC_NAZ(), QString::fromUtf8("Příklad"));
    EXPECT_DOUBLE_EQ(loaded->At(0)->MDateTime(), 46000.75);
    // Day 45658 is 1 January 2025, and 342 days later is 9 December; the fraction 0.75 of a day is
    // 18 hours.
    EXPECT_EQ(loaded->At(0)->SDateTime(), QStringLiteral("9.12.2025 18:00:00"));
    EXPECT_DOUBLE_EQ(loaded->At(1)->DateTimeJakoMinusFloat(), -45000.5);

    // With the switch off the chooser starts empty even though the file exists.
    SetRecentSourcesSwitch(false);
    EXPECT_EQ(LoadRecentSources()->Count(), 0);
}

TEST_F(SourceChooser, AskFilePathSwitchesTheRecentSourcesForLaterDialogs)
{
    // A default answer serves all the questions of the loop, so none has to be queued.
    m_ui.setDefaultInput(QStringLiteral("/x"));
    struct Step {
        bool filePath;
        int visibility;
        bool after;
    };
    // Starting from off: AskFilePath with 0 turns the switch on, AskDirectory with 1 leaves it on,
    // AskFilePath with 2 leaves it too, and with 1 turns it off. AskDirectory with 0 does not turn
    // it on again. The last step does, and the second half of the test needs it on.
    const Step steps[] = {{true, 0, true}, {false, 1, true}, {true, 2, true}, {true, 1, false},
        {false, 0, false}, {true, 0, true}};
    for (const Step& s : steps) {
        if (s.filePath)
            AskFilePath(m_work.path(), QStringLiteral("c"), QStringLiteral("*.*"), s.visibility);
        else
            AskDirectory(m_work.path(), QStringLiteral("c"), QStringLiteral("*.*"), s.visibility);
        EXPECT_EQ(RecentSourcesSwitch(), s.after) << s.filePath << " " << s.visibility;
    }

    // While on, a chooser loads the file and its OK saves the choice.
    const QString dir = Dir(QStringLiteral("d"));
    {
        // The set is loaded in the constructor. No file exists yet, so this one starts empty, and
        // its OK writes the file that the next state loads.
        TSourceChooserState state;
        state.OK(dir, 5.0);
    }
    TSourceChooserState again;
    ASSERT_EQ(again.ZdrojeMN()->Count(), 1);
    EXPECT_EQ(again.ZdrojeMN()->At(0)->ZDROJ_ADR(), dir);
}

TEST_F(SourceChooser, ParadoxSourceIntoAFolderWithOddeleniAnsweredNoStaysUntouched)
{
    const QString d = Dir(QStringLiteral("lhc/data"));
    // The upper-case name shows that the search for the existing table ignores letter case.
    WriteFile(d + QStringLiteral("/ODDELENI.DB"), "mine");
    m_ui.queueYesNo(false);
    EXPECT_FALSE(CreateParadoxSource(d));
    EXPECT_EQ(Files(d), QStringList {QStringLiteral("ODDELENI.DB")});
    EXPECT_EQ(ReadFile(d + QStringLiteral("/ODDELENI.DB")), QByteArray("mine"));
    // The answer No ends the operation before the PHS step, so no folder is created beside the
    // source either.
    EXPECT_FALSE(QFileInfo::exists(m_work.filePath(QStringLiteral("lhc/PHS"))));
    const auto asked = m_ui.interactions(Interaction::Kind::AskYesNo);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text,
        QStringLiteral("Adresář ") + d + QString::fromUtf8(" už obsahuje .DB soubory.\nMám je přepsat ?"));
    EXPECT_EQ(asked[0].caption, QString::fromUtf8("Dotaz na přepsání zdroje"));
}

TEST_F(SourceChooser, ParadoxSourceCopiesTheTemplateAndAsksForAMissingPhsFolder)
{
    const QString d = Dir(QStringLiteral("lhc/data"));
    // The PHS folder is looked for beside the source directory: for lhc/data it is lhc/PHS, which
    // does not exist, so the folder question comes and takes this answer.
    m_ui.queueInput(PhsTemplateDir(TSourceFormat::Paradox));
    EXPECT_TRUE(CreateParadoxSource(d));

    const auto asked = m_ui.interactions(Interaction::Kind::ChooseFolder);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(
        asked[0].caption, QString::fromUtf8("U nově založeného zdroje chybí adresář PHS. Vyhledej PHS"));
    // The question starts at the template's own PHS folder, compared here in its resolved form.
    EXPECT_EQ(asked[0].defaultValue, dx::paths::resolve(PhsTemplateDir(TSourceFormat::Paradox)));

    EXPECT_EQ(Files(d), Files(SourceTemplateDir(TSourceFormat::Paradox)));
    // Equal names say nothing about the contents, so pxlib opens two of the copies. A table that
    // does not open gives -1 and fails the comparison.
    EXPECT_GT(PxFieldCount(d + QStringLiteral("/ODDELENI.DB")), 3);
    EXPECT_GT(PxFieldCount(d + QStringLiteral("/LHC.DB")), 10);
    const QString phs = m_work.filePath(QStringLiteral("lhc/PHS"));
    // Without this check two empty lists would also count as equal.
    EXPECT_FALSE(Files(phs).isEmpty());
    EXPECT_EQ(Files(phs), Files(PhsTemplateDir(TSourceFormat::Paradox)));
    EXPECT_TRUE(Messages().isEmpty()) << qPrintable(Messages().join(QLatin1Char('\n')));

    // A cancelled PHS question leaves the new PHS folder empty.
    const QString d2 = Dir(QStringLiteral("lhc2/data"));
    // An input without a value stands for a cancelled dialog. Cancelling is not a copy failure, so
    // the result is still true.
    m_ui.queueInput(std::nullopt);
    EXPECT_TRUE(CreateParadoxSource(d2));
    EXPECT_TRUE(QFileInfo(m_work.filePath(QStringLiteral("lhc2/PHS"))).isDir());
    EXPECT_TRUE(Files(m_work.filePath(QStringLiteral("lhc2/PHS"))).isEmpty());
}

TEST_F(SourceChooser, SqliteSourceInAnEmptyFolderAsksNothingAndOpensWithSqlite3)
{
    const QString d = Dir(QStringLiteral("u/zdroj"));
    // An existing PHS folder, even an empty one, suppresses the folder question.
    Dir(QStringLiteral("u/PHS"));
    EXPECT_TRUE(CreateSqliteSource(d));
    EXPECT_TRUE(m_ui.interactions().empty());
    EXPECT_EQ(FindFirstFileWithExt(QStringLiteral("s3db"), d), QStringLiteral("LHP.s3db"));
    const QStringList tables = SqliteTables(d + QStringLiteral("/LHP.s3db"));
    for (const char* t : {"lhc", "Oddeleni", "dilec", "porost", "etaz", "drevina", "id"})
        EXPECT_TRUE(tables.contains(QLatin1String(t), Qt::CaseInsensitive))
            << t << " in " << qPrintable(tables.join(QLatin1Char(' ')));
}

TEST_F(SourceChooser, SqliteSourceOverFilesAsksWhetherToDeleteThem)
{
    for (bool yes : {true, false}) {
        // Each round has its own parent folder, so the PHS folder is missing both times and the
        // question for it comes again.
        const QString d = Dir(yes ? QStringLiteral("yes/zdroj") : QStringLiteral("no/zdroj"));
        WriteFile(d + QStringLiteral("/old.txt"), "old");
        WriteFile(d + QStringLiteral("/LHP.s3db"), "stale");
        // Forgets the interactions of the previous round; otherwise the second round would count
        // two yes/no questions.
        m_ui.clear();
        m_ui.queueYesNo(yes);
        m_ui.queueInput(PhsTemplateDir(TSourceFormat::Sqlite));
        EXPECT_TRUE(CreateSqliteSource(d));
        const auto asked = m_ui.interactions(Interaction::Kind::AskYesNo);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text,
            QStringLiteral("Adresář ") + d + QString::fromUtf8(" obsahuje nějaké soubory.\nMám je smazat?"));
        EXPECT_EQ(QFileInfo::exists(d + QStringLiteral("/old.txt")), !yes);
        // The template's database replaces the stale one either way.
        EXPECT_TRUE(SqliteTables(d + QStringLiteral("/LHP.s3db")).contains(QStringLiteral("lhc")));
        const QString phs = QFileInfo(d).path() + QStringLiteral("/PHS");
        EXPECT_TRUE(SqliteTables(phs + QStringLiteral("/PHS.s3db")).contains(QStringLiteral("MAJETKY")));
        EXPECT_TRUE(
            SqliteTables(phs + QStringLiteral("/KategPor.s3db")).contains(QStringLiteral("kategpor")));
    }
}

// A file of the template that cannot be copied is reported, and the other
// files still arrive.
TEST_F(SourceChooser, TemplateFileThatCannotBeCopiedIsReported)
{
    const QString d = Dir(QStringLiteral("u/zdroj"));
    Dir(QStringLiteral("u/PHS"));
    Dir(QStringLiteral("u/zdroj/ETAZ.DB"));  // a folder where a table should go
    // A copy ends with a rename onto the target name, and a folder in that place cannot be
    // replaced by a file. One failure makes the result false but does not undo or stop the other
    // copies.
    EXPECT_FALSE(CreateParadoxSource(d));
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].contains(QStringLiteral("ETAZ.DB"))) << qPrintable(Messages()[0]);
    EXPECT_TRUE(QFileInfo(d + QStringLiteral("/ODDELENI.DB")).isFile());

    // A template folder without files is reported too.
    SetRootDirectory(m_work.path() + QLatin1Char('/'));
    m_ui.clear();
    EXPECT_FALSE(CreateSqliteSource(Dir(QStringLiteral("v/zdroj"))));
    // Only messages are counted; the question for the missing v/PHS folder is of another kind.
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].contains(QStringLiteral("PrazdDatLite"))) << qPrintable(Messages()[0]);
}

TEST_F(SourceChooser, NewDirectoryThenOkMakesTheChosenKindOfSource)
{
    const QString parent = Dir(QStringLiteral("lhc"));
    // With the PHS folder in place the data sources made below ask only for their kind.
    Dir(QStringLiteral("lhc/PHS"));
    TSourceChooserState state;
    // The blanks around the name must be trimmed off, or the folder would be created with them.
    m_ui.queueInput(QStringLiteral("  novy  "));
    const QString made = state.NovyAdresar(parent);
    EXPECT_EQ(made, parent + QStringLiteral("/novy"));
    EXPECT_TRUE(state.zmacknutNovAdr);
    const auto input = m_ui.interactions(Interaction::Kind::InputText);
    ASSERT_EQ(input.size(), 1u);
    EXPECT_EQ(input[0].caption, QString::fromUtf8("Vyhledání řetězce"));
    EXPECT_EQ(input[0].text, QString::fromUtf8("Zadej název nového adresáře:"));
    EXPECT_EQ(input[0].defaultValue, QStringLiteral("zdroj"));

    // Yes chooses the SQLite database. The question comes because NovyAdresar set zmacknutNovAdr.
    m_ui.queueYesNo(true);
    state.OK(made, 1.0);
    EXPECT_TRUE(QFileInfo(made + QStringLiteral("/LHP.s3db")).isFile());
    EXPECT_EQ(m_ui.interactions(Interaction::Kind::AskYesNo).at(0).caption,
        QString::fromUtf8("Dotaz na typ databáze"));

    // No makes the Paradox set; activation clears the flag, so a later OK makes none.
    m_ui.queueInput(QStringLiteral("stary"));
    const QString paradox = state.NovyAdresar(parent);
    m_ui.queueYesNo(false);
    state.OK(paradox, 2.0);
    EXPECT_TRUE(QFileInfo(paradox + QStringLiteral("/LHC.DB")).isFile());
    state.Activate();
    EXPECT_FALSE(state.zmacknutNovAdr);
    EXPECT_FALSE(state.vybrano);

    // A cancelled name makes nothing.
    m_ui.queueInput(std::nullopt);
    EXPECT_TRUE(state.NovyAdresar(parent).isEmpty());
    EXPECT_FALSE(state.zmacknutNovAdr);
}

TEST_F(SourceChooser, TableCopyInTheProgramFolderAndBack)
{
    const QString d = Dir(QStringLiteral("d"));
    WriteFile(d + QStringLiteral("/ETAZ.DB"), "table");
    // The index path is the table path with its last two characters replaced: ETAZ.DB gives
    // ETAZ.px, which has to find this upper-case file.
    WriteFile(d + QStringLiteral("/ETAZ.PX"), "index");
    QString copy;
    ASSERT_TRUE(CopyTableToProgramDir(d + QStringLiteral("/ETAZ.DB"), copy));
    // The writable root is given with its closing slash, so the name is appended directly.
    EXPECT_EQ(copy, dx::paths::writableRoot() + QStringLiteral("ETAZ.db"));
    EXPECT_EQ(ReadFile(copy), QByteArray("table"));
    EXPECT_EQ(ReadFile(dx::paths::writableRoot() + QStringLiteral("ETAZ.px")), QByteArray("index"));

    // Both copies are changed so that the restore can be told from files that were never touched.
    WriteFile(copy, "changed table");
    WriteFile(dx::paths::writableRoot() + QStringLiteral("ETAZ.px"), "changed index");
    ASSERT_TRUE(RestoreTableFromProgramDir(d + QStringLiteral("/ETAZ.DB")));
    EXPECT_EQ(ReadFile(d + QStringLiteral("/ETAZ.DB")), QByteArray("changed table"));
    EXPECT_EQ(ReadFile(d + QStringLiteral("/ETAZ.PX")), QByteArray("changed index"));
    // The restored files keep their upper-case names. An index written back as ETAZ.px would show
    // here as a third file where names are case-sensitive.
    EXPECT_EQ(Files(d), (QStringList {QStringLiteral("ETAZ.DB"), QStringLiteral("ETAZ.PX")}));
    EXPECT_TRUE(Files(m_root.path()).isEmpty());

    // A table without an index gets no index copy; nothing to restore fails.
    WriteFile(d + QStringLiteral("/LHC.DB"), "lhc");
    ASSERT_TRUE(CopyTableToProgramDir(d + QStringLiteral("/LHC.DB"), copy));
    // The restore above emptied the writable root, so a single file proves that no index copy was
    // made.
    EXPECT_EQ(Files(m_root.path()), QStringList {QStringLiteral("LHC.db")});
    EXPECT_FALSE(RestoreTableFromProgramDir(d + QStringLiteral("/ODDELENI.DB")));
}

TEST_F(SourceChooser, FileQueriesOfADirectory)
{
    const QString d = Dir(QStringLiteral("f"));
    EXPECT_FALSE(DirectoryHasFiles(d));
    // A folder whose name ends in the extension must not count as a file, neither here nor in the
    // search.
    Dir(QStringLiteral("f/sub.s3db"));
    EXPECT_FALSE(DirectoryHasFiles(d));
    EXPECT_TRUE(FindFirstFileWithExt(QStringLiteral("s3db"), d).isEmpty());
    WriteFile(d + QStringLiteral("/b.S3DB"), "");
    // Written after b.S3DB but first by name, so the search result follows the names and not the
    // order of creation.
    WriteFile(d + QStringLiteral("/a.s3db"), "");
    EXPECT_TRUE(DirectoryHasFiles(d));
    EXPECT_EQ(FindFirstFileWithExt(QStringLiteral("s3db"), d), QStringLiteral("a.s3db"));
    EXPECT_FALSE(DirectoryHasFiles(m_work.filePath(QStringLiteral("none"))));
    DeleteDirectoryFiles(d);
    EXPECT_FALSE(DirectoryHasFiles(d));
    EXPECT_TRUE(QFileInfo(d + QStringLiteral("/sub.s3db")).isDir());
}

TEST_F(SourceChooser, EntryOperationsAnswerHeadlessOrThroughTheInstalledChooser)
{
    m_ui.queueInput(QStringLiteral("ALIAS"));
    // A directory question goes to the folder dialog of the default chooser, and the answer ALIAS
    // passes through as the button's result.
    EXPECT_EQ(AskDirectoryOrAlias(true, m_work.path(), QStringLiteral("c"), QStringLiteral("*.db"), true, 0),
        QStringLiteral("ALIAS"));
    m_ui.queueInput(std::nullopt);
    EXPECT_EQ(AskFileNameOrAlias(
                  QStringLiteral("/no/such/dir"), QStringLiteral("f"), QStringLiteral("*.kvr"), false, 1),
        QStringLiteral("NicSeNevybralo"));
    const auto files = m_ui.interactions(Interaction::Kind::ChooseFile);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].defaultValue, QStringLiteral("/"));  // a missing start directory
    EXPECT_EQ(files[0].text, QStringLiteral("*.kvr"));

    std::vector<TChooserRequest> seen;
    // Records the requests in place of a dialog. The hook refers to a local variable, so it must
    // not be called after this test; TearDown removes it.
    SetChooserHook([&](const TChooserRequest& r) {
        seen.push_back(r);
        return QStringLiteral("/chosen");
    });
    EXPECT_EQ(AskDirectoryDb(true, m_work.path(), QStringLiteral("db"), 1), QStringLiteral("/chosen"));
    EXPECT_EQ(AskDirectoryNoCopy(false, m_work.path(), QStringLiteral("n"), QStringLiteral("*.*"), true, 2),
        QStringLiteral("/chosen"));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, TChooserKind::DirectoryOrAlias);
    // AskDirectoryDb takes no mask and no alias argument; it fills in this mask and hides the
    // button itself.
    EXPECT_EQ(seen[0].mask, QStringLiteral("*.DB"));
    EXPECT_FALSE(seen[0].aliasShown);
    EXPECT_TRUE(seen[0].newDirectoryShown);
    // An existing start directory reaches the chooser unchanged.
    EXPECT_EQ(seen[0].start, m_work.path());
    EXPECT_EQ(seen[1].kind, TChooserKind::DirectoryNoCopy);
    EXPECT_TRUE(seen[1].aliasShown);
    EXPECT_EQ(seen[1].listVisibility, 2);
    EXPECT_EQ(m_ui.interactions(Interaction::Kind::ChooseFolder).size(), 1u);  // only the headless one
}

}  // namespace
