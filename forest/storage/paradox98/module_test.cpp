/*
 * Creates the 1998 data module over real Paradox tables in a temporary folder and checks which
 * tables open, what is left on disk and which messages the headless interface recorded. A typical
 * test removes or damages a file, runs FormCreate through Create or on a module it builds itself,
 * and reads the outcome back through the module or pxlib. Views below a stand need the current
 * storey set first. The read-only flag and the copy-back hook belong to the process, so tests that
 * set them clear them again.
 */
#include "forest/storage/paradox98/module.h"
#include "forest/storage/paradox98/paradox98fixture_test.h"
#include "forest/storage/paradox98/protection98.h"
#include "forest/storage/paradox98/workingcopy98.h"
#include "platform/tables/writebatch.h"

#include <QFile>

#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

using namespace p98test;

TEST_F(Paradox98Test, CreationOpensTablesOnFirstRowsAndPasswordOnce)
{
    // Two modules are created in one process, so a password registered once per module would show
    // as a count of 2.
    auto m = Create();
    auto m2 = Create();
    EXPECT_EQ(dx::tables::Session::Passwords().count(QLatin1String(kOvr98Password)), 1);
    for (int i = 0; i < int(T98::Count); ++i)
        EXPECT_TRUE(m->Table(T98(i)).Active()) << Ovr98TableInfo(T98(i)).component;
    EXPECT_EQ(m->Table(T98::ODD).FieldByName(QStringLiteral("ODD")).AsInteger(), 1);
    EXPECT_TRUE(m->CodeList(QStringLiteral("ZPUSOB"))->Active());
    EXPECT_TRUE(m->SettingsTable(QStringLiteral("OLH"))->Active());
    // The special-status table was made because it was missing.
    EXPECT_TRUE(QFile::exists(Data(QStringLiteral("ZvlSt.DB"))));
}

TEST_F(Paradox98Test, MissingDataFolderIsReported)
{
    TOvr98Options o = Options();
    o.dataDirectory = m_tmp.filePath(QStringLiteral("nowhere"));
    // The constructor stands outside EXPECT_THROW: building a module on a folder that does not
    // exist must succeed, and the error must come from FormCreate.
    TOvr98 m(o);
    EXPECT_THROW(m.FormCreate(), Exception);
}

TEST_F(Paradox98Test, NastavPorostGoesToNearestRows)
{
    auto m = Create();
    m->NastavPorost(1, QStringLiteral("a"), QStringLiteral("1 "));
    EXPECT_EQ(m->Table(T98::Porost).FieldByName(QStringLiteral("ID")).AsInteger(), 30);
    // A stand that does not exist: the nearest row after it, no message.
    m->NastavPorost(1, QStringLiteral("a"), QStringLiteral("15"));
    // As text, "15" sorts after "1 " and before "2", so the row reached is stand "2", whose ID is
    // 31.
    EXPECT_EQ(m->Table(T98::Porost).FieldByName(QStringLiteral("ID")).AsInteger(), 31);
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(Paradox98Test, ProposalViewsShowTheirKindsOfTheStorey)
{
    auto m = Create();
    GoToStorey(*m);
    // Walks a view from its first row and sorts the IDs, so the expected lists do not depend on
    // the view's own order.
    auto ids = [&](T98 t) {
        QList<int> out;
        TTable& v = m->Table(t);
        for (v.First(); !v.Eof(); v.Next()) out << v.FieldByName(QStringLiteral("ID")).AsInteger();
        std::sort(out.begin(), out.end());
        return out;
    };
    // N_DRUH_VYKONU decides the view: kind 3 gives row 90, kind 10 gives 92, kind 11 gives 93 and
    // 95, kind 12 gives 94. Row 91 of kind 8 appears in Navrh1 alone.
    EXPECT_EQ(ids(T98::ZAL), QList<int>({90}));
    EXPECT_EQ(ids(T98::TEZOB), QList<int>({92}));
    EXPECT_EQ(ids(T98::NAVRH), QList<int>({93, 95}));  // 900001 is above the range
    EXPECT_EQ(ids(T98::Pror), QList<int>({94}));
    EXPECT_EQ(ids(T98::Navrh1), QList<int>({90, 91, 92, 93, 94, 95, 900001}));
}

TEST_F(Paradox98Test, ReadOnlyOpensEverythingReadOnlyAndChangesNoFile)
{
    // A writable creation adds columns such as CISLO_TEL to PS, so an equal map of names and
    // lengths afterwards shows that the column checks left the file alone.
    const PxInfo before = ReadPx(Data(QStringLiteral("PS.DB")));
    SetDataJenProCteni(true);
    QFile::remove(m_phs + QStringLiteral("/ORGUR2.DB"));
    TOvr98 m(Options());
    // Tested before FormCreate: the tables take their read-only state in the constructor, not when
    // they are opened.
    for (int i = 0; i < int(T98::Count); ++i) EXPECT_TRUE(m.Table(T98(i)).ReadOnly());
    // A missing table is not made in read-only mode: the creation stops.
    EXPECT_THROW(m.FormCreate(), dx::tables::EDatabaseError);
    SetDataJenProCteni(false);
    EXPECT_FALSE(QFile::exists(m_phs + QStringLiteral("/ORGUR2.DB")));
    MakeTable(m_phs, QStringLiteral("ORGUR2.DB"), {I("KOD"), S("POPIS", 20)}, QStringLiteral("KOD"));
    SetDataJenProCteni(true);
    auto ro = Create();
    // The flag is cleared once the module exists; its tables must stay unmodifiable although the
    // flag is off.
    SetDataJenProCteni(false);
    EXPECT_FALSE(ro->Table(T98::SK).CanModify());
    EXPECT_EQ(ReadPx(Data(QStringLiteral("PS.DB"))).lengths, before.lengths);
    EXPECT_FALSE(QFile::exists(Data(QStringLiteral("ZvlSt.DB"))));
}

TEST_F(Paradox98Test, MissingOrgUnitListIsCreatedAndOfferedForFilling)
{
    QFile::remove(m_phs + QStringLiteral("/ORGUR2.DB"));
    QStringList labels;
    TOvr98Options o = Options();
    o.fillCodeList = [&](TTable& t, const QString& label) {
        labels << label;
        EXPECT_TRUE(t.Active());
    };
    auto m = Create(o);
    // ORGUR1 and ORGUR3 have no rows either but are not offered, so it is the missing file, not an
    // empty table, that triggers the callback.
    EXPECT_EQ(labels, QStringList {QString::fromUtf8("Zapiš čiselník revírů")});
    const PxInfo px = ReadPx(m_phs + QStringLiteral("/ORGUR2.DB"));
    EXPECT_EQ(px.lengths.count("KOD"), 1u);
    EXPECT_EQ(px.lengths.at("POPIS"), 20);
}

TEST_F(Paradox98Test, MissingCadastralListClosesTheListsAfterIt)
{
    QFile::remove(m_prog + QStringLiteral("/CISELNIK/Orp.db"));
    auto m = Create();
    EXPECT_TRUE(m->CodeList(QStringLiteral("Obce"))->Active());
    EXPECT_FALSE(m->CodeList(QStringLiteral("Orp"))->Active());
    // KU6 may be unknown to the module or present but closed; the null check lets both count as
    // not open.
    EXPECT_FALSE(m->CodeList(QStringLiteral("KU6")) && m->CodeList(QStringLiteral("KU6"))->Active());
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(Paradox98Test, MissingOlhTableIsReportedAndCreationGoesOn)
{
    QFile::remove(m_phs + QStringLiteral("/OLH.DB"));
    // Create must not throw here: a missing OLH gives a message, whereas a missing MAJETKY ends
    // the creation with an error.
    auto m = Create();
    EXPECT_TRUE(Messages().contains(QStringLiteral("Nelze otevřít tabulku OLH")));
    EXPECT_TRUE(m->Table(T98::ETAZ).Active());
}

TEST_F(Paradox98Test, FreeingTheModulePostsAndCloses)
{
    {
        auto m = Create();
        // The row is left in edit state without a Post, so the 7 reaches the file only if
        // destroying the module posts it.
        m->Table(T98::ODD).Edit();
        m->Table(T98::ODD).FieldByName(QStringLiteral("ODD")).SetAsInteger(7);
    }
    TTable t;
    t.SetDatabaseName(m_data);
    t.SetTableName(QStringLiteral("ODDELENI.DB"));
    t.Open();
    EXPECT_TRUE(t.Locate(QStringLiteral("ODD"), {7}));
}

TEST_F(Paradox98Test, CreationLoadsTheUnitsDecreeRows)
{
    // A decree table that cannot be read is offered for deletion, so the
    // creation must have tried to load it from the settings folder.
    QFile f(m_phs + QStringLiteral("/MelDRVyhl.DB"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(300, '\x7f'));
    f.close();
    // The answer has to be queued before Create, because the question comes up while the creation
    // runs.
    m_ui.queueYesNo(true);
    auto m = Create();
    bool asked = false;
    for (const auto& i : m_ui.interactions())
        asked = asked
            || (i.kind == dx::ui::Interaction::Kind::AskYesNo
                && i.text.contains(QStringLiteral("MelDRVyhl.DB")));
    EXPECT_TRUE(asked);
    EXPECT_FALSE(QFile::exists(m_phs + QStringLiteral("/MelDRVyhl.DB")));
    EXPECT_TRUE(m->Table(T98::ETAZ).Active());
}

TEST_F(Paradox98Test, CreationMakesTheThirteenFindersOnTheUnitTables)
{
    TOvr98 m(Options());
    for (int i = 0; i < int(T98Finder::Count); ++i) EXPECT_EQ(m.Finder(T98Finder(i)), nullptr);
    m.FormCreate();

    struct Expected {
        T98Finder finder;
        const char* name;
        T98 table;
        const char* field;
    };
    // The rows stand in enum order, because the index is compared with the enum value below. A
    // finder added to T98Finder needs its row here at the same place.
    const Expected expected[] = {
        {T98Finder::HL_NAVRH, "HL_NAVRH", T98::NAVRH, "N_Zkratka_Dreviny"},
        {T98Finder::HL_TezOB, "HL_TezOB", T98::TEZOB, "N_Zkratka_Dreviny"},
        {T98Finder::HL_DR, "HL_DR", T98::DR, "DR_ZKR"},
        {T98Finder::HL_ODD1, "HL_ODD1", T98::ODD, "ODD"},
        {T98Finder::HL_DL1, "HL_DL1", T98::DL, "DIL"},
        {T98Finder::HL_Porost, "HL_Porost", T98::Porost, "POR"},
        {T98Finder::HL_PSK, "HL_PSK", T98::SK, "PSK"},
        {T98Finder::Hl_BZL, "Hl_BZL", T98::BZL, "BZL"},
        {T98Finder::HL_OST, "HL_OST", T98::OST, "OST"},
        {T98Finder::HL_JINE, "HL_JINE", T98::Jine, "JP"},
        {T98Finder::Hl_Prekryv, "Hl_Prekryv", T98::PREKRYV1, "Ktg_Str"},
        {T98Finder::Hl_ZvlSt, "Hl_ZvlSt", T98::ZvlSt, "ZVL_STATUT"},
        {T98Finder::HL_POSKOZ, "HL_POSKOZ", T98::Poskoz, "POSKOZ_D"},
    };
    ASSERT_EQ(std::size(expected), size_t(T98Finder::Count));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        EXPECT_EQ(int(e.finder), int(i)) << e.name;  // the order they are made in
        EXPECT_STREQ(Ovr98FinderInfo(e.finder).name, e.name);
        TKSekvenFind* f = m.Finder(e.finder);
        ASSERT_NE(f, nullptr) << e.name;
        EXPECT_EQ(f->DataSource(), &m.Table(e.table)) << e.name;
        EXPECT_EQ(f->DataField(), QLatin1String(e.field)) << e.name;
        EXPECT_EQ(f->FindStyle(), FromTop) << e.name;
    }

    // They search the rows their tables show, from the first one.
    GoToStorey(m);
    TTable& dr = m.Table(T98::DR);
    // The cursor is moved to the end of the view first, so the match on row 60 cannot depend on
    // where the table stood. The lower-case text also has to match the stored "SM".
    dr.Last();
    ASSERT_TRUE(m.Finder(T98Finder::HL_DR)->FindText(QStringLiteral("sm"), false));
    EXPECT_EQ(dr.FieldByName(QStringLiteral("ID")).AsInteger(), 60);
    EXPECT_EQ(m.Finder(T98Finder::HL_DR)->FindTextCount(QStringLiteral("BK")), 1);
    // Proposals 94 and 95 both carry BK, but 94 is of kind 12, so the view of kind 11 can give
    // only 95.
    ASSERT_TRUE(m.Finder(T98Finder::HL_NAVRH)->FindText(QStringLiteral("BK"), true));
    EXPECT_EQ(m.Table(T98::NAVRH).FieldByName(QStringLiteral("ID")).AsInteger(), 95);
    // JD's row of kind 11 lies outside the view's range.
    EXPECT_FALSE(m.Finder(T98Finder::HL_NAVRH)->FindText(QStringLiteral("JD"), true));
    ASSERT_TRUE(m.Finder(T98Finder::HL_ODD1)->FindNumber(12));
    EXPECT_EQ(m.Table(T98::ODD).FieldByName(QStringLiteral("ID")).AsInteger(), 11);
}

TEST_F(Paradox98Test, EachCreationMakesWorkTablesOfItsOwn)
{
    TOvr98 first(Options());
    EXPECT_EQ(first.WorkTables(), nullptr);
    first.FormCreate();
    ASSERT_NE(first.WorkTables(), nullptr);
    auto second = Create();
    ASSERT_NE(second->WorkTables(), nullptr);
    EXPECT_NE(second->WorkTables(), first.WorkTables());
    EXPECT_GT(second->WorkTables()->vv().CreationNumber(), first.WorkTables()->hstext().CreationNumber());
    // A creation that stops early has made its work tables already: they
    // come before the tables are opened.
    QFile::remove(m_phs + QStringLiteral("/MAJETKY.DB"));
    // Built by hand so that the module survives the exception and can be inspected; inside Create
    // it would be destroyed on the throw.
    TOvr98 failing(Options());
    EXPECT_THROW(failing.FormCreate(), dx::tables::EDatabaseError);
    EXPECT_NE(failing.WorkTables(), nullptr);
}

// The copy back of the change that adds a storey column fails: the change
// itself ran, so the message names the step after it.
class StoreyColumnFailure : public Paradox98Test {
protected:
    void Check(const char* column)
    {
        // Throws only when the working copy already holds the column. Earlier changes, such as the
        // one for OMEZ_TEZ, are copied back normally, so the failure falls on the step under test.
        SetWorkingCopyBackHook([&](const QString& folder) {
            if (ReadPx(folder + QStringLiteral("/ETAZ.DB")).lengths.count(column))
                throw std::runtime_error("disk full");
        });
        std::unique_ptr<TOvr98> m;
        EXPECT_NO_THROW(m = Create());
        // The hook refers to a parameter of this call, so it must not stay set after the call
        // returns.
        SetWorkingCopyBackHook({});
        // The mark becomes CC11 once the ALTER has run and CC12 only when the copy is back in
        // place, so a throw between the two leaves CC11 in the message.
        const QString text = QString::fromUtf8("Nemohu otevřít tabulku ETAZ.DB chyba CC11");
        // Both openings of the creation stop there.
        EXPECT_EQ(Messages(), QStringList({text, text}));
        ASSERT_TRUE(m);
        // The storey table is open without the new column, but CheckStoreyColumns returned false,
        // so OtevriSoubory1 returned before it came to open DR.
        EXPECT_TRUE(m->Table(T98::ETAZ).Active());
        EXPECT_FALSE(m->Table(T98::DR).Active());
        EXPECT_EQ(ReadPx(Data(QStringLiteral("ETAZ.DB"))).lengths.count(column), 0u);
    }
};

TEST_F(StoreyColumnFailure, KVAL_HS) { Check("KVAL_HS"); }
// EtVedle is checked after KVAL_HS, so here the KVAL_HS change goes through and the next one
// fails.
TEST_F(StoreyColumnFailure, EtVedle) { Check("EtVedle"); }

TEST_F(Paradox98Test, StoreyTableThatWillNotOpenIsReportedWithoutAStep)
{
    QFile f(Data(QStringLiteral("ETAZ.DB")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(300, '\x7f'));
    f.close();
    auto m = Create();
    // Nothing follows the last space because RepairMark is still empty: its first mark, BB3, is
    // set only once the working copy has been made.
    const QString text = QString::fromUtf8("Nemohu otevřít tabulku ETAZ.DB. Chyba na ");
    EXPECT_EQ(Messages(), QStringList({text, text}));
    EXPECT_FALSE(m->Table(T98::ETAZ).Active());
    EXPECT_FALSE(m->Table(T98::DR).Active());
}

namespace {

// Runs the body in a child process; its failures and exceptions make the
// exit status, which waitChild turns into a failure of the test.
template <class F> pid_t inChild(F&& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            // A failed ASSERT merely returns from the body. Leaving through _exit then skips
            // destructors, so the child's copy of m_tmp does not delete the folder the parent
            // still uses, and the child does not run on into other tests.
            body();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the child failed: " << e.what();
        }
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    return child;
}

void waitChild(pid_t child)
{
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "see the child's failures above";
}

}  // namespace

TEST_F(Paradox98Test, TheSecondOfTwoProgramsOpeningAFreshUnitUsesTheTablesTheFirstMade)
{
    // This process is the first program, making the missing protection
    // table PorPO.DB while it holds the folder: the other program opening
    // the unit waits for it, then opens the table made (with its row)
    // instead of making one of its own.
    const QString porPO = m_phs + QStringLiteral("/PorPO.DB");
    // Declared outside the lock's scope because the wait must come after the release: a parent
    // waiting for the child while it holds the folder would block both.
    pid_t child = -1;
    {
        const dx::tables::TFolderLock making(m_phs);
        child = inChild([&] {
            auto m = Create();
            TTable* t = m->SettingsTable(QStringLiteral("PorPO.DB"));
            ASSERT_NE(t, nullptr);
            EXPECT_TRUE(t->Active());
            EXPECT_EQ(t->RecordCount(), 1);
            EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
        });
        ::usleep(1500 * 1000);
        // The pause gives the child time to reach the protection tables; a file found at this
        // point could have come only from the child.
        EXPECT_FALSE(QFileInfo::exists(porPO)) << "the other program did not wait";
        int keys = 0;
        const std::vector<TFieldDef> fields = ProtectionTableFields(QStringLiteral("PorPO.DB"), &keys);
        QStringList key;
        for (int i = 0; i < keys; ++i) key << fields[size_t(i)].Name;
        MakeTable(m_phs, QStringLiteral("PorPO.DB"), fields, key.join(QLatin1Char(';')),
            {{7, QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("x"), 1, 2.0,
                QStringLiteral("prvni"), QStringLiteral("t")}});
    }
    waitChild(child);
    EXPECT_EQ(ReadPx(porPO).rows, 1);
}

TEST_F(Paradox98Test, ProgramsOpeningAFreshUnitAtOnceAllOpenIt)
{
    // The unit tables keep the columns added in the first round, so the second round repeats the
    // race for the removed tables alone.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (const QString& f : ProtectionTableFiles()) QFile::remove(m_phs + QLatin1Char('/') + f);
        QFile::remove(Data(QStringLiteral("ZvlSt.DB")));
        std::vector<pid_t> children;
        for (int i = 0; i < 3; ++i)
            children.push_back(inChild([&] {
                auto m = Create();
                for (const QString& f : ProtectionTableFiles())
                    EXPECT_TRUE(m->SettingsTable(f) && m->SettingsTable(f)->Active()) << f.toStdString();
                EXPECT_TRUE(m->Table(T98::ZvlSt).Active());
                EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
            }));
        for (pid_t c : children) waitChild(c);
    }
}

TEST_F(Paradox98Test, TablesTheUserMayOnlyReadOpenReadOnly)
{
    // The unit's tables without any write permission (a read-only share,
    // an unpacked archive): opened read-only and read, for any user, also
    // one whom the permissions would not stop.
    const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    // Only the files of the data folder lose their write permission. SetDataJenProCteni stays off,
    // so the module has to find out for itself that it must open read-only.
    for (const QString& f : QDir(m_data).entryList(QDir::Files)) QFile::setPermissions(Data(f), readOnly);
    const PxInfo before = ReadPx(Data(QStringLiteral("PS.DB")));
    auto m = Create();
    EXPECT_TRUE(m->ReadOnly());
    for (T98 t : {T98::LHC, T98::ODD, T98::SK, T98::ETAZ, T98::DR}) {
        EXPECT_TRUE(m->Table(t).Active()) << Ovr98TableInfo(t).component;
        EXPECT_FALSE(m->Table(t).CanModify()) << Ovr98TableInfo(t).component;
    }
    EXPECT_EQ(m->Table(T98::ODD).FieldByName(QStringLiteral("ODD")).AsInteger(), 1);
    EXPECT_EQ(m->Table(T98::ODD).RecordCount(), 2);
    EXPECT_EQ(ReadPx(Data(QStringLiteral("PS.DB"))).lengths, before.lengths);
    EXPECT_FALSE(QFile::exists(Data(QStringLiteral("ZvlSt.DB"))));
    // The module closes its tables while the files are still read-only; the permissions come back
    // only afterwards.
    m.reset();
    for (const QString& f : QDir(m_data).entryList(QDir::Files))
        QFile::setPermissions(Data(f), readOnly | QFile::WriteOwner);
}
