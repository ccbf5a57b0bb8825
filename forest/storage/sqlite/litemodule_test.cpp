// The SQLite data module: its databases, the settings it reads, the
// code-list mode it sets up and the master/detail plan queries.
#include "forest/storage/sqlite/litemodule.h"

#include "forest/codes/ciselnik.h"
#include "forest/codes/codelistattach.h"
#include "forest/mensuration/decree.h"
#include "forest/storage/sqlite/litecodelists.h"
#include "forest/storage/sqlite/litefixture_test.h"
#include "platform/errors/exception.h"
#include "platform/ini/inifile.h"
#include "platform/tables/detailquery.h"

using dx::tables::TQuery;

namespace {

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class LiteModule : public LiteUnitTest { };

// The fixture makes no KategPor.s3db, so the first module reports the PHS database for the stand
// categories. Once the file exists, a newly created module reports that file instead.
TEST_F(LiteModule, DatabasesLieBesideThePlanAndCategoriesFallBackToPhs)
{
    auto m = OpenModule();
    EXPECT_EQ(m->cestaLiteLHP(), PlanPath());
    EXPECT_EQ(m->adresarLHPzparams(), PlanPath());
    EXPECT_EQ(m->cestaLitePHS(), PhsPath());
    EXPECT_EQ(m->adresarPHSzparams(), Path(QStringLiteral("unit/PHS")));
    EXPECT_EQ(m->cestaLiteKategPor(), PhsPath());
    m.reset();

    Exec(Path(QStringLiteral("unit/PHS/KategPor.s3db")),
        QStringLiteral("create table kategpor (ODD integer)"));
    m = OpenModule();
    EXPECT_EQ(m->cestaLiteKategPor(), Path(QStringLiteral("unit/PHS/KategPor.s3db")));
}

// SQLite would create the missing file on opening, so the test checks that no file appears as well
// as that creation throws. The module is constructed directly, because OpenModule would free it
// with the exception and PlanOpen could not be asked.
TEST_F(LiteModule, MissingPlanDatabaseFailsAndIsNotCreated)
{
    TLiteModuleOptions options;
    options.codeListDatabase = CodeListPath();
    const QString missing = Path(QStringLiteral("unit/data/gone.s3db"));
    TFOVR98VCL m(missing, options);
    EXPECT_THROW(m.FormCreate(), Exception);
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(m.PlanOpen());
}

// CreateLinkIndexes swallows the error for the dropped table; the exception expected here comes
// from opening the queries afterwards.
TEST_F(LiteModule, MissingPlanTableFailsTheCreation)
{
    Exec(PlanPath(), QStringLiteral("drop table etaz"));
    TLiteModuleOptions options;
    options.codeListDatabase = CodeListPath();
    TFOVR98VCL m(PlanPath(), options);
    EXPECT_THROW(m.FormCreate(), Exception);
}

// Two modules are alive at the same time on units that differ in one compartment and one Majetky
// name. Anything shared between them would show the other unit's value.
TEST_F(LiteModule, EachModuleUsesItsOwnUnitsDatabases)
{
    MakeUnit(QStringLiteral("other"));
    Exec(PlanPath(QStringLiteral("other")), QStringLiteral("insert into Oddeleni values (5, 1, 77)"));
    Exec(PhsPath(QStringLiteral("other")), QStringLiteral("update Majetky set MAJ_NAZ = 'Druha'"));
    auto first = OpenModule();
    auto second = OpenModule(QStringLiteral("other"));
    EXPECT_EQ(second->cestaLitePHS(), PhsPath(QStringLiteral("other")));
    EXPECT_EQ(second->Query(TLiteTable::Odd).RecordCount(), 1);
    // Asked after the second module was opened and used, so a connection taken over from it would
    // show compartment 77 here.
    EXPECT_TRUE(first->Query(TLiteTable::Odd).IsEmpty());
    // Each module's code lists are its own unit's; neither is made
    // program-wide.
    tciselnikVCL* vcl = second->CodeLists().CiselnikVCL();
    ASSERT_NE(vcl, nullptr);
    ASSERT_NE(vcl->Query(TFdSlot::fd_Majetky), nullptr);
    EXPECT_EQ(vcl->Query(TFdSlot::fd_Majetky)->FieldByName(QStringLiteral("MAJ_NAZ")).AsString(),
        QStringLiteral("Druha"));
    tciselnikVCL* firstVcl = first->CodeLists().CiselnikVCL();
    ASSERT_NE(firstVcl, nullptr);
    ASSERT_NE(firstVcl->Query(TFdSlot::fd_Majetky), nullptr);
    // MakeUnit gave both units the name 'Obec' and only the other unit was updated, so 'Druha'
    // here would mean the lists were mixed up.
    EXPECT_NE(firstVcl->Query(TFdSlot::fd_Majetky)->FieldByName(QStringLiteral("MAJ_NAZ")).AsString(),
        QStringLiteral("Druha"));
    // Checked while both modules live and again after one is freed: neither creating nor freeing a
    // module may set the program-wide object.
    EXPECT_EQ(GlobalniCiselnikVCL(), nullptr);
    second.reset();
    EXPECT_EQ(GlobalniCiselnikVCL(), nullptr);
}

// phs.ini has to be written before the module opens, since FormCreate reads it once. The writing
// object is still alive at that time, so the test relies on WriteString reaching the file at once.
TEST_F(LiteModule, SettingsOfThePhsFolderReachTheModule)
{
    dx::ini::TIniFile phs(Path(QStringLiteral("unit/PHS/phs.ini")));
    phs.WriteString(
        QStringLiteral("ObecneParametry"), QStringLiteral("VerzeProMorvel"), QStringLiteral("ano"));
    phs.WriteString(QStringLiteral("ObecneParametry"), QStringLiteral("ZpusobVyplneniPovinnehoMZD"),
        QStringLiteral("dleTorkvy"));
    phs.WriteString(QStringLiteral("ObecneParametry"), QStringLiteral("CelOddZahrn"), QStringLiteral("ANO"));
    auto m = OpenModule();
    // "ano" here and "ANO" for CelOddZahrn both count as yes, so letter case does not matter.
    // VerzeProParkV was not written and keeps its default of false.
    EXPECT_TRUE(m->VerzeProMorvel());
    EXPECT_FALSE(m->VerzeProParkV());
    EXPECT_EQ(m->ZpusobVyplneniPovinnehoMZD(), dleTorkvy);
    EXPECT_TRUE(m->Options().CelOddZahrn);
}

// Both candidate tables exist, so the choice can depend only on the option. The table name is
// taken from the statement of the fd_ZVL_Stat query, which shows what the module really reads.
TEST_F(LiteModule, SpecialStatusCodeListFollowsTheSetting)
{
    Exec(CodeListPath(), QStringLiteral("create table ZVL_STAT (KOD text)"));
    Exec(CodeListPath(), QStringLiteral("create table ZVL_STBzOchr (KOD text)"));
    {
        auto m = OpenModule();  // on unless phs.ini says otherwise
        EXPECT_EQ(TFOVR98VCL::TableNameOfQuery(*m->CodeLists().Query(TFdSlot::fd_ZVL_Stat)).toUpper(),
            QStringLiteral("ZVL_STBZOCHR"));
    }
    // The temporary ini object is gone at the end of this statement, before the second module
    // reads the file.
    dx::ini::TIniFile(Path(QStringLiteral("unit/PHS/phs.ini")))
        .WriteString(QStringLiteral("ObecneParametry"), QStringLiteral("CiselnikZvlStBezOchrPrir"),
            QStringLiteral("NE"));
    auto m = OpenModule();
    EXPECT_EQ(TFOVR98VCL::TableNameOfQuery(*m->CodeLists().Query(TFdSlot::fd_ZVL_Stat)).toUpper(),
        QStringLiteral("ZVL_STAT"));
}

// Follows one unit's table through its states: a few rows, too many rows, a missing column and no
// rows. Each state needs a new module, because the decree table is read only during FormCreate.
TEST_F(LiteModule, DecreeRowsComeFromTheUnitsTable)
{
    Exec(PhsPath(), QStringLiteral("insert into MelDrVyhl values (1, '1a, 2b', 'SM', 20, 'sm,bk')"));
    Exec(PhsPath(), QStringLiteral("insert into MelDrVyhl values (2, '3c,', '', 30, ',SM,')"));
    Exec(PhsPath(), QStringLiteral("insert into MelDrVyhl values (3, '4d', '', 40, '')"));
    {
        auto m = OpenModule();
        EXPECT_FALSE(IsRuntimeMZDTableEmpty());
        // '1a, 2b' loses its blank, is upper-cased to "1A,2B" and gets the closing comma. A
        // species list also gets a leading one, so 'sm,bk' becomes ",SM,BK,". Row 2 already has
        // its commas and gets no second pair; the empty list of row 3 stays empty.
        EXPECT_EQ(GetMZDRow(1).LT, QStringLiteral("1A,2B,"));
        EXPECT_EQ(GetMZDRow(1).Dr, QStringLiteral(",SM,BK,"));
        EXPECT_EQ(GetMZDRow(2).Dr, QStringLiteral(",SM,"));
        EXPECT_EQ(GetMZDRow(3).Dr, QString());
        EXPECT_EQ(GetMZDRow(4).LT, GetBuiltInMZDRow(4).LT);  // beyond the table: built in
        // The fixture's table has no LVS column, so the zone comes from the built-in row of the
        // same number.
        EXPECT_EQ(GetMZDRow(1).LVS, GetBuiltInMZDRow(1).LVS);
    }
    // More rows than the decree table holds: each surplus row is reported.
    for (int i = 0; i < 117; ++i)
        Exec(PhsPath(), QStringLiteral("insert into MelDrVyhl values (9, '9z', '', 1, 'SM')"));
    {
        auto m = OpenModule();
        // With the 3 rows from above the table holds 3 + 117 = 120 rows, 4 more than the 116 that
        // fit, and each of the 4 gives one message. The first opening gave none, so the total is
        // 4.
        EXPECT_EQ(m_ui.interactions().size(), 4u);
        // The last row that still fits is filled from the table; the surplus rows do not overwrite
        // it.
        EXPECT_EQ(GetMZDRow(116).LT, QStringLiteral("9Z,"));
    }
    // A table without its columns is an error, not an empty table.
    Exec(PhsPath(), QStringLiteral("alter table MelDrVyhl rename column DR to DRx"));
    EXPECT_THROW(OpenModule(), Exception);
    // The failed load must leave the mark behind, so that the built-in rows apply instead of a
    // partly filled table.
    EXPECT_TRUE(IsRuntimeMZDTableEmpty());
    Exec(PhsPath(), QStringLiteral("drop table MelDrVyhl"));
    Exec(PhsPath(),
        QStringLiteral("create table MelDrVyhl (oHS integer, LT text, hDR text, p integer, DR text)"));
    Exec(PhsPath(), QStringLiteral("delete from MelDrVyhl"));
    auto m = OpenModule();
    EXPECT_TRUE(IsRuntimeMZDTableEmpty());
    // The run-time table outlives the module and the fixture, so it is put back for the tests that
    // follow.
    ResetRuntimeMZDTable();
}

// After unit A's own decree rows, loading unit B must never leave A's rows
// in force: B's table missing, damaged, shorter than A's, or B's module
// failing before its decree table is read leaves the built-in rows (or B's
// own where it has them).
TEST_F(LiteModule, DecreeRowsOfAnEarlierUnitNeverOutliveTheLoadOfTheNext)
{
    struct TCase {
        const char* name;
        std::vector<const char*> damage;  // run on B's PHS database (or plan, "plan:")
        bool throws;
        const char* row1LT;  // nullptr: the built-in row 1
    };
    // The empty list of "empty table" leaves the table as MakeUnit made it. "missing column" also
    // inserts a row, because a table without rows is accepted before its columns are looked up.
    // "plan table missing" fails while the plan is being opened, so only the reset at the start of
    // FormCreate can have removed A's rows.
    const std::vector<TCase> cases = {
        {"missing table", {"drop table MelDrVyhl"}, false, nullptr},
        {"empty table", {}, false, nullptr},
        {"missing column",
            {"alter table MelDrVyhl rename column DR to DRx",
                "insert into MelDrVyhl values (1, '5e', '', 1, 'SM')"},
            true, nullptr},
        {"shorter table", {"insert into MelDrVyhl values (1, '5e', '', 1, 'SM')"}, false, "5E,"},
        {"plan table missing", {"plan:drop table etaz"}, true, nullptr},
    };
    // One arg() call replaces both places of %1: for i = 2 the row is (2, '2a', 'SM', 20, 'BK').
    for (int i = 1; i <= 3; ++i)
        Exec(PhsPath(), QStringLiteral("insert into MelDrVyhl values (%1, '%1a', 'SM', 20, 'BK')").arg(i));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The position in the vector names the unit, b_0 to b_4, so that every case damages
        // databases of its own.
        const QString unitB = QStringLiteral("b_") + QString::number(&c - cases.data());
        MakeUnit(unitB);
        for (const char* sql : c.damage) {
            const QString text = QString::fromLatin1(sql);
            // The five characters of "plan:" are cut off, and the rest runs on the plan database
            // instead of the PHS database.
            if (text.startsWith(QLatin1String("plan:")))
                Exec(PlanPath(unitB), text.mid(5));
            else
                Exec(PhsPath(unitB), text);
        }
        // Opened again in every round, because B's load in the previous round replaced A's rows.
        // The assertion below makes sure A's rows really are in force before B is loaded.
        auto a = OpenModule();
        ASSERT_EQ(GetMZDRow(2).LT, QStringLiteral("2A,"));
        // The module returned by OpenModule is freed at once; what it loaded into the process-wide
        // table stays and is what the checks read.
        if (c.throws)
            EXPECT_THROW(OpenModule(unitB), Exception);
        else
            EXPECT_NO_THROW(OpenModule(unitB));
        // A is freed only after B was loaded, so the checks also cover a destructor that would
        // touch the decree table.
        a.reset();
        EXPECT_EQ(GetMZDRow(1).LT, c.row1LT ? QString::fromLatin1(c.row1LT) : GetBuiltInMZDRow(1).LT);
        // Rows 2 and 3 are filled by A and by none of the B cases, so a leftover of A would show
        // here.
        for (int row = 2; row <= 3; ++row) {
            EXPECT_EQ(GetMZDRow(row).LT, GetBuiltInMZDRow(row).LT) << row;
            EXPECT_EQ(GetMZDRow(row).Dr, GetBuiltInMZDRow(row).Dr) << row;
        }
    }
    ResetRuntimeMZDTable();
}

// Compartment 10 has the rows 11 ('b') and 12 ('a'), compartment 20 has only row 21. The counts 2
// and 1 therefore tell which parent the DL query followed.
TEST_F(LiteModule, DetailQueriesShowTheRowsOfTheCurrentParentRow)
{
    for (const char* sql : {"insert into Oddeleni values (10, 1, 1)",
             "insert into Oddeleni values (20, 1, 2)", "insert into dilec values (11, 10, 1, 'b')",
             "insert into dilec values (12, 10, 1, 'a')", "insert into dilec values (21, 20, 2, 'a')"})
        Exec(PlanPath(), QString::fromLatin1(sql));
    auto m = OpenModule();
    TQuery& odd = m->Query(TLiteTable::Odd);
    ASSERT_EQ(odd.RecordCount(), 2);
    odd.First();
    TQuery& dl = m->Query(TLiteTable::DL);
    ASSERT_EQ(dl.RecordCount(), 2);
    // Row 12 comes first although 11 was inserted before it, since the query is ordered by VAZBA,
    // DIL, ID.
    dl.First();
    EXPECT_EQ(dl.FieldByName(QStringLiteral("DIL")).AsString(), QStringLiteral("a"));  // in DIL order
    // Moving the parent is enough: the next Query(DL) call sees the new current row and shows the
    // rows of compartment 20.
    odd.Next();
    EXPECT_EQ(m->Query(TLiteTable::DL).RecordCount(), 1);
    EXPECT_EQ(m->Query(TLiteTable::DL).FieldByName(QStringLiteral("ID")).AsInteger(), 21);
    // Below a parent without rows nothing is shown.
    EXPECT_TRUE(m->Query(TLiteTable::POROST).IsEmpty());

    // Emptying a detail query takes only its parent's rows.
    TFOVR98VCL::DeleteAllRowsOfQuery(m->Query(TLiteTable::DL));
    EXPECT_EQ(Sqlite3(PlanPath(), QStringLiteral("select ID from dilec order by ID")),
        (QStringList {QStringLiteral("11"), QStringLiteral("12")}));
}

// Takes the statement the module really uses and asks SQLite how it would run it. The index it
// should name is the one CreateLinkIndexes made when the module opened.
TEST_F(LiteModule, DetailQueriesReadThroughAnIndexNotAScan)
{
    auto m = OpenModule();
    const QString sql = m->RawQuery(TLiteTable::POROST).SQL();
    // The command-line tool has no value to bind, so the placeholder becomes the literal 1. The
    // replacement works on a copy, as replace() changes the string it is called on.
    const QStringList plan = Sqlite3(PlanPath(),
        QStringLiteral("explain query plan ") + QString(sql).replace(QLatin1Char('?'), QStringLiteral("1")));
    ASSERT_FALSE(plan.isEmpty());
    EXPECT_TRUE(plan.join(QLatin1Char(' ')).contains(QStringLiteral("USING INDEX")))
        << plan.join(QLatin1Char('\n')).toStdString();
}

// RawQuery can still be asked while the plan is closed, whereas Query throws. The row inserted in
// between must appear after reopening, which shows that closing and opening really re-read the
// table.
TEST_F(LiteModule, ClosedPlanRefusesItsQueriesAndReopensOnFirstRows)
{
    Exec(PlanPath(), QStringLiteral("insert into Oddeleni values (10, 1, 1)"));
    auto m = OpenModule();
    m->zavriSouboryLHP();
    EXPECT_FALSE(m->RawQuery(TLiteTable::Odd).Active());
    EXPECT_THROW(m->Query(TLiteTable::Odd), Exception);
    Exec(PlanPath(), QStringLiteral("insert into Oddeleni values (20, 1, 2)"));
    m->OtevriSouboryLHP();
    EXPECT_EQ(m->Query(TLiteTable::Odd).RecordCount(), 2);
    // Record numbers start at 1, so this is the first row.
    EXPECT_EQ(m->Query(TLiteTable::Odd).RecNo(), 1);
}

TEST_F(LiteModule, TablesAreFoundByNameWithoutRegardToCase)
{
    auto m = OpenModule();
    // Comparing addresses shows that the module's own query is returned and not another one on the
    // same table.
    EXPECT_EQ(m->najdiTabulku(QStringLiteral("ODDELENI")), &m->RawQuery(TLiteTable::Odd));
    EXPECT_EQ(m->najdiTabulku(QStringLiteral("porost")), &m->RawQuery(TLiteTable::POROST));
    // No plan table has this name, so the search has to go on into the code-list slots.
    EXPECT_EQ(m->najdiTabulku(QStringLiteral("majetky")), m->CodeLists().Query(TFdSlot::fd_Majetky));
    EXPECT_EQ(m->najdiTabulku(QStringLiteral("nic")), nullptr);
}

TEST_F(LiteModule, EachOpeningOfThePlanMakesANewSetOfFinders)
{
    for (const char* sql :
        {"insert into Oddeleni values (10, 1, 1)", "insert into Oddeleni values (20, 1, 12)"})
        Exec(PlanPath(), QString::fromLatin1(sql));
    // Constructed directly, because the test needs the module before FormCreate, when there are no
    // finders yet.
    TLiteModuleOptions options;
    options.codeListDatabase = CodeListPath();
    TFOVR98VCL m(PlanPath(), options);
    EXPECT_EQ(m.Finder(TLiteFinder::HL_ODD1), nullptr);
    m.FormCreate();
    ASSERT_EQ(m.FinderSetCount(), 1u);

    struct Expected {
        TLiteFinder finder;
        const char* name;
        TLiteTable table;
        const char* field;
    };
    // Written out by hand and not taken from LiteFinderInfo, so that a changed table, column or
    // order in the module's own list is noticed.
    const Expected expected[] = {
        {TLiteFinder::HL_ODD1, "HL_ODD1", TLiteTable::Odd, "ODD"},
        {TLiteFinder::HL_DL1, "HL_DL1", TLiteTable::DL, "DIL"},
        {TLiteFinder::HL_Porost, "HL_Porost", TLiteTable::POROST, "POR"},
        {TLiteFinder::HL_PSK, "HL_PSK", TLiteTable::SK, "PSK"},
        {TLiteFinder::HL_DR, "HL_DR", TLiteTable::DR, "DR_ZKR"},
        {TLiteFinder::Hl_BZL, "Hl_BZL", TLiteTable::BZL, "BZL"},
        {TLiteFinder::HL_OST, "HL_OST", TLiteTable::OST, "OST"},
        {TLiteFinder::HL_JINE, "HL_JINE", TLiteTable::JINE, "JP"},
        {TLiteFinder::Hl_Prekryv, "Hl_Prekryv", TLiteTable::Prekryv, "Ktg_Str"},
        {TLiteFinder::Hl_ZvlSt, "Hl_ZvlSt", TLiteTable::ZvlSt, "ZVL_STATUT"},
        {TLiteFinder::HL_POSKOZ, "HL_POSKOZ", TLiteTable::Poskoz, "POSKOZ_D"},
    };
    // A finder added to the enum without a line above fails here instead of going unchecked.
    ASSERT_EQ(std::size(expected), size_t(TLiteFinder::Count));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        EXPECT_EQ(int(e.finder), int(i)) << e.name;  // the order they are made in
        EXPECT_STREQ(LiteFinderInfo(e.finder).name, e.name);
        TKSekvenFind* f = m.Finder(e.finder);
        ASSERT_NE(f, nullptr) << e.name;
        EXPECT_EQ(f->DataSource(), &m.RawQuery(e.table)) << e.name;
        EXPECT_EQ(f->DataField(), QLatin1String(e.field)) << e.name;
        EXPECT_EQ(f->FindStyle(), FromTop) << e.name;
    }
    // A finder searches its query from the first row.
    TQuery& odd = m.Query(TLiteTable::Odd);
    // Leaves the cursor on compartment 12, behind the row sought. A search that went on from the
    // current row would miss compartment 1, whose row has ID 10.
    odd.Last();
    ASSERT_TRUE(m.Finder(TLiteFinder::HL_ODD1)->FindNumber(1));
    EXPECT_EQ(odd.FieldByName(QStringLiteral("ID")).AsInteger(), 10);

    // Opening the plan again makes a new set; the earlier one stays the
    // module's until it is freed.
    TKSekvenFind* before = m.Finder(TLiteFinder::HL_DR);
    m.zavriSouboryLHP();
    m.OtevriSouboryLHP();
    EXPECT_EQ(m.FinderSetCount(), 2u);
    EXPECT_NE(m.Finder(TLiteFinder::HL_DR), before);
    // Reopening keeps the query objects, so the new finder is bound to the same DR query as
    // before.
    EXPECT_EQ(m.Finder(TLiteFinder::HL_DR)->DataSource(), &m.RawQuery(TLiteTable::DR));
}

// The first module stays alive while the second is created, so equal pointers could only mean a
// shared set. The creation numbers are compared as well: a table of the later set must have a
// higher number than one of the earlier set.
TEST_F(LiteModule, EachCreationMakesWorkTablesOfItsOwn)
{
    TLiteModuleOptions options;
    options.codeListDatabase = CodeListPath();
    TFOVR98VCL first(PlanPath(), options);
    // The constructor makes no work tables; they appear with FormCreate.
    EXPECT_EQ(first.WorkTables(), nullptr);
    first.FormCreate();
    ASSERT_NE(first.WorkTables(), nullptr);
    auto second = OpenModule();
    ASSERT_NE(second->WorkTables(), nullptr);
    EXPECT_NE(second->WorkTables(), first.WorkTables());
    EXPECT_GT(second->WorkTables()->vv().CreationNumber(), first.WorkTables()->hstext().CreationNumber());
}

}  // namespace
