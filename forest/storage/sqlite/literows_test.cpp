// Row operations of the SQLite data module: locating, appending with fresh
// IDs, deleting subtrees, finding a compartment by number and wiping.
#include "forest/storage/sqlite/literows.h"

#include "forest/codes/codelistattach.h"
#include "forest/storage/sqlite/litefixture_test.h"
#include "platform/errors/exception.h"

#include <utility>

using dx::tables::TQuery;
using dx::ui::Interaction;

namespace {

// Builds a record with just the three values the locating and deleting calls are given here: its
// own ID, the ID of its parent row (VAZBA) and its designation. The designation stays a null
// string where a test passes none, as for species, which are then told apart by ID.
template <class T> std::unique_ptr<T> Rec(int id, int vazba, const QString& designation = QString())
{
    auto r = std::make_unique<T>();
    r->SetRId(id);
    r->SetVazba(vazba);
    r->SetPuvodni_oznaceni(designation);
    return r;
}

// Tests fill the plan file with plain SQL first and open the module afterwards, so that its
// queries read the finished data. m_ui records the messages and questions a call raises and hands
// out queued answers, which lets a test also prove that a call stayed silent.
class LiteRows : public LiteUnitTest {
protected:
    // Compartment 1 (ID 10): sub-compartment a (ID 100) with stand 1 (ID
    // 1000): stand group "1 " (ID 5000) with storey " 1" (ID 6000), species
    // SM (7000) with damage kinds 2 and 3, and BK (7001); afforestation 8000;
    // barren land 3 (9000), other land 4 (9100), other area 5 (9200), a
    // category overlap (9300) and a special state (9400). Compartment 2 (ID
    // 20) with sub-compartment a (ID 200) and stand "1 " (ID 2000).
    void Fill()
    {
        // Parents come before their children, and the second value of a row below a compartment is
        // its parent's ID. The blanks in '1 ' and ' 1' are deliberate: the locating tests depend
        // on which levels trim them. The DILEC counter of 200 equals the highest sub-compartment
        // ID, so the next one issued is 201.
        for (const char* sql :
            {"insert into Oddeleni values (10, 1, 1)", "insert into Oddeleni values (20, 1, 2)",
                "insert into dilec values (100, 10, 1, 'a')", "insert into dilec values (200, 20, 2, 'a')",
                "insert into porost values (1000, 100, 1, 'a', '1')",
                "insert into porost values (2000, 200, 2, 'a', '1 ')",
                "insert into ps values (5000, 1000, '1 ')", "insert into etaz values (6000, 5000, ' 1')",
                "insert into drevina values (7000, 6000, 'SM')",
                "insert into drevina values (7001, 6000, 'BK')", "insert into poskoz values (7000, 'SM', 2)",
                "insert into poskoz values (7000, 'SM', 3)",
                "insert into zalesneni values (8000, 6000, 'DB')",
                "insert into bezlesi values (9000, 1000, 3)", "insert into jine_poz values (9100, 1000, 4)",
                "insert into ost_poz values (9200, 1000, 5)", "insert into prekryv values (9300, 1000, 'x')",
                "insert into ZvlSt values (9400, 1000, 'y')", "insert into id values ('DILEC', 200)"})
            Exec(PlanPath(), QString::fromLatin1(sql));
    }

    // Locates compartment 1 down to its first stand group and storey.
    void GoToStorey(TFOVR98VCL& m)
    {
        // The order is fixed: each level is searched among the rows below the one the previous
        // call stood on. The stand must match its designation exactly, while group "1 " and storey
        // " 1" are both found under "1". A failing ASSERT leaves only this helper, so the calling
        // test carries on after it.
        ASSERT_TRUE(nastavOddeleniObjVCL(m, *Rec<TOddeleni>(10, 1, QStringLiteral("1"))));
        ASSERT_TRUE(nastavDilecObjVCL(m, *Rec<TDilec>(100, 10, QStringLiteral("a"))));
        ASSERT_TRUE(nastavPorostObjVCL(m, *Rec<TPorost>(1000, 100, QStringLiteral("1"))));
        ASSERT_TRUE(nastavSkupinuObjVCL(m, *Rec<TPorostniSkupina>(5000, 1000, QStringLiteral("1"))));
        ASSERT_TRUE(nastavEtazObjVCL(m, *Rec<TEtaz>(6000, 5000, QStringLiteral("1"))));
    }

    // The table name is joined into the text because SQL cannot bind an identifier as a parameter.
    // Sorting by ID gives the returned list a fixed order to compare with.
    QStringList Ids(const char* table)
    {
        return Sqlite3(PlanPath(),
            QStringLiteral("select ID from ") + QLatin1String(table) + QStringLiteral(" order by ID"));
    }
};

TEST_F(LiteRows, LocatesDownTheTreeWithEachLevelsComparison)
{
    Fill();
    auto m = OpenModule();
    GoToStorey(*m);
    EXPECT_EQ(m->Query(TLiteTable::ETAZ).FieldByName(QStringLiteral("ID")).AsInteger(), 6000);
    // BK is the second species of the storey, so finding it shows that the query really moved. The
    // step back to 7000 below is needed because the damage rows hang on that species.
    ASSERT_TRUE(nastavDrevinuObjVCL(*m, *Rec<TDrevina>(7001, 6000)));
    EXPECT_EQ(
        m->Query(TLiteTable::DR).FieldByName(QStringLiteral("DR_ZKR")).AsString(), QStringLiteral("BK"));
    ASSERT_TRUE(nastavDrevinuObjVCL(*m, *Rec<TDrevina>(7000, 6000)));
    // Damage by species row and kind; the ID plays no part.
    ASSERT_TRUE(nastavPoskozeniObjVCL(*m, *Rec<TPoskozeni>(0, 7000, QStringLiteral("3"))));
    EXPECT_EQ(m->Query(TLiteTable::Poskoz).FieldByName(QStringLiteral("DRUH_POSKOZENI")).AsInteger(), 3);
    // Barren land by the digits of its designation.
    EXPECT_TRUE(nastavBezlesiObjVCL(*m, *Rec<TBezlesi>(9000, 1000, QStringLiteral("b3"))));
    EXPECT_TRUE(nastavJinyPozemekObjVCL(*m, *Rec<TJinyPozemek>(9100, 1000, QStringLiteral("4"))));
    EXPECT_TRUE(nastavOstatniObjVCL(*m, *Rec<TOstatni>(9200, 1000, QStringLiteral("5"))));
    EXPECT_TRUE(nastavKategorieObjVCL(*m, *Rec<TKategorie1>(9300, 1000)));
    EXPECT_TRUE(nastavZvlStObjVCL(*m, *Rec<TZvlSt>(9400, 1000)));
    EXPECT_TRUE(m_ui.interactions().empty());
}

TEST_F(LiteRows, FailedLocatesReportAndNewRecordsDoNot)
{
    Fill();
    auto m = OpenModule();
    // A record created since loading has no row: no search, no message.
    EXPECT_FALSE(nastavDilecObjVCL(*m, *Rec<TDilec>(-1, 10, QStringLiteral("a"))));
    EXPECT_TRUE(m_ui.interactions().empty());
    // The stand "1 " of compartment 2 is not the stand "1" (exact comparison).
    ASSERT_TRUE(nastavOddeleni_dleCislaVCL(*m, QStringLiteral("2")));
    ASSERT_TRUE(nastavDilecObjVCL(*m, *Rec<TDilec>(200, 20, QStringLiteral("a"))));
    // The row with ID 2000 exists, but its designation is "1 " and the record says "1". A stand
    // therefore fails on the blank that a stand group would ignore, and the failure is reported.
    EXPECT_FALSE(nastavPorostObjVCL(*m, *Rec<TPorost>(2000, 200, QStringLiteral("1"))));
    ASSERT_EQ(m_ui.interactions().size(), 1u);
    EXPECT_TRUE(
        m_ui.interactions()[0].text.startsWith(QStringLiteral("nepovedlo se nastavit porost 200=200*")))
        << m_ui.interactions()[0].text.toStdString();
    // With the blank in place the same stand is found, so the failed attempt left the levels above
    // it where they were.
    EXPECT_TRUE(nastavPorostObjVCL(*m, *Rec<TPorost>(2000, 200, QStringLiteral("1 "))));
    // A compartment whose row is gone: false, the caller reports.
    EXPECT_FALSE(nastavOddeleniObjVCL(*m, *Rec<TOddeleni>(30, 1, QStringLiteral("3"))));
    // Still one message, the one from the stand: the missing compartment row added none of its
    // own.
    EXPECT_EQ(m_ui.interactions().size(), 1u);
    // The special states are not looked for while the plan is closed.
    m->zavriSouboryLHP();
    EXPECT_FALSE(nastavZvlStObjVCL(*m, *Rec<TZvlSt>(9400, 1000)));
}

// Covers both sides of the limit on stepping back. In stand 1000 the sought row lies behind 50
// others and is reached; in stand 2000 it lies behind 120, more than 101 steps, and the locate
// gives up with a message.
TEST_F(LiteRows, StepsBackAtMost101RowsFromTheNearestKey)
{
    Fill();
    // A stand-group row stored as " 1" sorts before the key "1" it is sought
    // under (trimmed comparison): the search lands after it and steps back
    // over the rows between. Stand 1000 has 50 such rows, stand 2000 has 120.
    Exec(PlanPath(), QStringLiteral("delete from ps"));
    // A blank sorts before the digit 1, so the rows of a stand stand in the order " 1", " 1x000",
    // " 1x001" and so on, all before the key "1". The sought rows get the IDs 1001 and 2001; the
    // rows between start at 10000 and 20000, so no IDs collide.
    for (const auto& [stand, between] : {std::pair {1000, 50}, std::pair {2000, 120}}) {
        Exec(PlanPath(), QStringLiteral("insert into ps values (?, ?, ' 1')"), {stand + 1, stand});
        for (int i = 0; i < between; ++i)
            Exec(PlanPath(), QStringLiteral("insert into ps values (?, ?, ?)"),
                {stand * 10 + i, stand, QStringLiteral(" 1x%1").arg(i, 3, 10, QLatin1Char('0'))});
    }
    auto m = OpenModule();
    ASSERT_TRUE(nastavOddeleni_dleCislaVCL(*m, QStringLiteral("1")));
    ASSERT_TRUE(nastavDilecObjVCL(*m, *Rec<TDilec>(100, 10, QStringLiteral("a"))));
    ASSERT_TRUE(nastavPorostObjVCL(*m, *Rec<TPorost>(1000, 100, QStringLiteral("1"))));
    EXPECT_TRUE(nastavSkupinuObjVCL(*m, *Rec<TPorostniSkupina>(1001, 1000, QStringLiteral("1"))));
    EXPECT_EQ(m->Query(TLiteTable::SK).FieldByName(QStringLiteral("ID")).AsInteger(), 1001);
    EXPECT_TRUE(m_ui.interactions().empty());

    ASSERT_TRUE(nastavOddeleni_dleCislaVCL(*m, QStringLiteral("2")));
    ASSERT_TRUE(nastavDilecObjVCL(*m, *Rec<TDilec>(200, 20, QStringLiteral("a"))));
    ASSERT_TRUE(nastavPorostObjVCL(*m, *Rec<TPorost>(2000, 200, QStringLiteral("1 "))));
    EXPECT_FALSE(nastavSkupinuObjVCL(*m, *Rec<TPorostniSkupina>(2001, 2000, QStringLiteral("1"))));
    ASSERT_EQ(m_ui.interactions().size(), 1u);
    // The text names the row the search gave up on. Only the beginning " 1x" is compared, which
    // shows it stopped among the rows between without fixing the exact one.
    EXPECT_TRUE(
        m_ui.interactions()[0].text.startsWith(QStringLiteral("nepovedlo se nastavit skupinu2000=2000* 1x")))
        << m_ui.interactions()[0].text.toStdString();
}

TEST_F(LiteRows, AppendIssuesIdsFromTheCounterAndLeavesTheRowForTheWriter)
{
    Fill();
    auto m = OpenModule();
    GoToStorey(*m);
    // No counter row yet for species: it starts at 0, the row gets 1.
    Exec(PlanPath(), QStringLiteral("delete from id where TABULKA = 'DREVINA'"));
    // The append takes its parent from the row the module stands on, here storey 6000, and hands
    // the row back in edit state. The caller fills in the remaining fields and must post it.
    PridejRadekDrevVCL(*m);
    TQuery& dr = m->Query(TLiteTable::DR);
    EXPECT_EQ(dr.State(), dx::tables::TDataSetState::dsEdit);
    EXPECT_EQ(dr.FieldByName(QStringLiteral("ID")).AsInteger(), 1);
    EXPECT_EQ(dr.FieldByName(QStringLiteral("VAZBA")).AsInteger(), 6000);
    dr.FieldByName(QStringLiteral("DR_ZKR")).SetAsString(QStringLiteral("JD"));
    dr.Post();
    // Posted without a species code, so that the counter is seen to go on from 1 to 2. This row is
    // now the current species and becomes the parent of the damage row appended next.
    PridejRadekDrevVCL(*m);
    m->Query(TLiteTable::DR).Post();
    PridejRadekPoskVCL(*m);  // damage rows get no ID
    m->Query(TLiteTable::Poskoz).FieldByName(QStringLiteral("DRUH_POSKOZENI")).SetAsInteger(7);
    m->Query(TLiteTable::Poskoz).Post();
    // A sub-compartment under compartment 1, counter stored at 200.
    PridejRadekDilVCL(*m);
    m->Query(TLiteTable::DL).Post();

    // The limit ID < 10 leaves out the species rows 7000 and 7001 of the fixture. ifnull is needed
    // because joining text with NULL gives NULL, which would lose the whole line of the second
    // row.
    EXPECT_EQ(Sqlite3(PlanPath(),
                  QStringLiteral("select ID || ':' || VAZBA || ':' || ifnull(DR_ZKR, '') from drevina where "
                                 "ID < 10 order by ID")),
        (QStringList {QStringLiteral("1:6000:JD"), QStringLiteral("2:6000:")}));
    // The counter row for DREVINA was created by the append, and DILEC went from 200 to 201. The
    // list has no third entry, so the damage row drew no number from a counter.
    EXPECT_EQ(Sqlite3(PlanPath(), QStringLiteral("select TABULKA || '=' || ID from id order by TABULKA")),
        (QStringList {QStringLiteral("DILEC=201"), QStringLiteral("DREVINA=2")}));
    EXPECT_EQ(Sqlite3(PlanPath(), QStringLiteral("select VAZBA from dilec where ID = 201")),
        QStringList {QStringLiteral("10")});
    // The parent is 2, the species appended last, and not 7000, on which the fixture's damage rows
    // hang.
    EXPECT_EQ(Sqlite3(PlanPath(), QStringLiteral("select VAZBA from poskoz where DRUH_POSKOZENI = 7")),
        QStringList {QStringLiteral("2")});
}

TEST_F(LiteRows, AppendWithoutParentRowOrCounterFailsWithNothingWritten)
{
    // Without Fill there is no compartment row whose ID a new sub-compartment could take as its
    // parent.
    auto m = OpenModule();  // no compartments
    EXPECT_THROW(PridejRadekDilVCL(*m), Exception);
    EXPECT_TRUE(Sqlite3(PlanPath(), QStringLiteral("select count(*) from dilec"))
        == QStringList {QStringLiteral("0")});

    // A counter that holds no number: the append fails instead of writing a
    // row without ID.
    Exec(PlanPath(), QStringLiteral("insert into id values ('ODDELENI', 'x')"));
    // Caught by hand because the message is checked as well as the type. If the append returns
    // normally, FAIL records the failure and leaves the test.
    try {
        PridejRadekOddVCL(*m);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Chyba v IDPridejVCL ")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(Sqlite3(PlanPath(), QStringLiteral("select count(*) from Oddeleni")),
        QStringList {QStringLiteral("0")});
    // The query must be empty as well as the file, or a half-made row would remain in it for a
    // later post to write.
    EXPECT_TRUE(m->Query(TLiteTable::Odd).IsEmpty());
}

TEST_F(LiteRows, CompartmentDeleteTakesItsWholeSubtreeAndNothingElse)
{
    Fill();
    auto m = OpenModule();
    // Compartment 2 has nothing below its stand, so the tables from stand groups down must end up
    // completely empty, while the three levels above keep exactly its rows.
    EXPECT_TRUE(SmazOddeleniDleObjektuVCL(*m, *Rec<TOddeleni>(10, 1, QStringLiteral("1"))));
    EXPECT_EQ(Ids("Oddeleni"), QStringList {QStringLiteral("20")});
    EXPECT_EQ(Ids("dilec"), QStringList {QStringLiteral("200")});
    EXPECT_EQ(Ids("porost"), QStringList {QStringLiteral("2000")});
    for (const char* table :
        {"ps", "etaz", "drevina", "zalesneni", "bezlesi", "jine_poz", "ost_poz", "prekryv", "ZvlSt"})
        EXPECT_TRUE(Ids(table).isEmpty()) << table;
    // Damage rows carry no ID of their own, so they are counted instead of listed through Ids.
    EXPECT_EQ(Sqlite3(PlanPath(), QStringLiteral("select count(*) from poskoz")),
        QStringList {QStringLiteral("0")});
    // The row went with the first call, so the second finds nothing to delete and says so by
    // returning false.
    EXPECT_FALSE(SmazOddeleniDleObjektuVCL(*m, *Rec<TOddeleni>(10, 1, QStringLiteral("1"))));
}

TEST_F(LiteRows, StandWithoutStandGroupsStillTakesItsOtherRows)
{
    Fill();
    // Removing the groups directly cuts the storey and species rows off from the stand. The check
    // below therefore covers only the tables whose rows hang on the stand itself.
    Exec(PlanPath(), QStringLiteral("delete from ps"));
    auto m = OpenModule();
    ASSERT_TRUE(nastavOddeleni_dleCislaVCL(*m, QStringLiteral("1")));
    ASSERT_TRUE(nastavDilecObjVCL(*m, *Rec<TDilec>(100, 10, QStringLiteral("a"))));
    ASSERT_TRUE(nastavPorostObjVCL(*m, *Rec<TPorost>(1000, 100, QStringLiteral("1"))));
    // Deletes the stand the module stands on, which is why the three locates have to succeed
    // first.
    SmazPorostVCL(*m);
    for (const char* table : {"bezlesi", "jine_poz", "ost_poz", "prekryv", "ZvlSt"})
        EXPECT_TRUE(Ids(table).isEmpty()) << table;
    EXPECT_EQ(Ids("porost"), QStringList {QStringLiteral("2000")});
}

TEST_F(LiteRows, SpeciesDeleteTakesTheRowOfItsIdWithItsDamage)
{
    Fill();
    // A second SM row of the storey, after the first one with its damage.
    Exec(PlanPath(), QStringLiteral("insert into drevina values (7002, 6000, 'SM')"));
    auto m = OpenModule();
    GoToStorey(*m);
    // The second SM goes; the first keeps its row and its damage rows.
    EXPECT_TRUE(SmazDrevinaVCL(*m, 7002));
    EXPECT_EQ(Ids("drevina"), (QStringList {QStringLiteral("7000"), QStringLiteral("7001")}));
    EXPECT_EQ(Sqlite3(PlanPath(), QStringLiteral("select count(*) from poskoz where VAZBA = 7000")),
        QStringList {QStringLiteral("2")});
    // The first SM goes with its damage rows.
    EXPECT_TRUE(SmazDrevinaVCL(*m, 7000));
    EXPECT_EQ(Ids("drevina"), QStringList {QStringLiteral("7001")});
    EXPECT_EQ(Sqlite3(PlanPath(), QStringLiteral("select count(*) from poskoz")),
        QStringList {QStringLiteral("0")});
    // No row of that ID in the storey: nothing goes.
    EXPECT_FALSE(SmazDrevinaVCL(*m, 7000));
    // An ID that was never stored is answered like one already deleted: false, with the remaining
    // species untouched.
    EXPECT_FALSE(SmazDrevinaVCL(*m, 9999));
    EXPECT_EQ(Ids("drevina"), QStringList {QStringLiteral("7001")});
}

TEST_F(LiteRows, CompartmentByNumberIgnoresBlanksAndUsesTheIndex)
{
    Fill();
    Exec(PlanPath(), QStringLiteral("insert into Oddeleni values (30, 1, '7a')"));
    Exec(PlanPath(), QStringLiteral("insert into Oddeleni values (40, 99, 3)"));  // another unit's row
    auto m = OpenModule();
    EXPECT_TRUE(nastavOddeleni_dleCislaVCL(*m, QStringLiteral(" 2 ")));
    EXPECT_EQ(m->Query(TLiteTable::Odd).FieldByName(QStringLiteral("ID")).AsInteger(), 20);
    // Blanks inside the number are dropped too, so "7 a" finds the stored '7a'.
    EXPECT_TRUE(nastavOddeleni_dleCislaVCL(*m, QStringLiteral("7 a")));
    EXPECT_EQ(m->Query(TLiteTable::Odd).FieldByName(QStringLiteral("ID")).AsInteger(), 30);
    // Number 3 is stored only in row 40, whose parent is 99 and not this plan's unit 1, so it must
    // not be found.
    EXPECT_FALSE(nastavOddeleni_dleCislaVCL(*m, QStringLiteral("3")));
    // Only blanks are ignored: "02" does not match the stored 2.
    EXPECT_FALSE(nastavOddeleni_dleCislaVCL(*m, QStringLiteral("02")));
    EXPECT_EQ(m->Query(TLiteTable::Odd).FieldByName(QStringLiteral("ID")).AsInteger(), 30);  // stays put

    // The placeholder is replaced by a literal so that the statement can be explained without
    // binding a value. Either form of index use passes; what must not appear instead is a scan
    // without dx_link_Oddeleni.
    const QStringList plan = Sqlite3(PlanPath(),
        QStringLiteral("explain query plan ")
            + CompartmentByNumberSql().replace(QLatin1Char('?'), QStringLiteral("1")));
    EXPECT_TRUE(plan.join(QLatin1Char(' ')).contains(QStringLiteral("USING COVERING INDEX dx_link_Oddeleni"))
        || plan.join(QLatin1Char(' ')).contains(QStringLiteral("USING INDEX dx_link_Oddeleni")))
        << plan.join(QLatin1Char('\n')).toStdString();
}

TEST_F(LiteRows, WipeEmptiesThePlanKeepsTheHeaderAndLowersCounters)
{
    Fill();
    Exec(PlanPath(), QStringLiteral("insert into id values ('PS', 1)"));
    auto m = OpenModule();
    // Answers are queued before the call that asks. Declining must leave both compartments in
    // place, and the question names how many would be lost.
    m_ui.queueAnswer(dx::ui::Answer::No);
    EXPECT_EQ(SmazVseVCL(*m, true), TWipeResult::Declined);
    EXPECT_EQ(Ids("Oddeleni").size(), 2);
    ASSERT_EQ(m_ui.interactions().size(), 1u);
    EXPECT_TRUE(m_ui.interactions()[0].text.contains(QString::fromUtf8("Data obsahují 2 různých oddělení.")));

    m_ui.queueAnswer(dx::ui::Answer::Yes);
    EXPECT_EQ(SmazVseVCL(*m, true), TWipeResult::Wiped);
    for (const char* table : {"Oddeleni", "dilec", "porost", "ps", "etaz", "drevina", "zalesneni", "bezlesi",
             "jine_poz", "ost_poz", "prekryv", "ZvlSt"})
        EXPECT_TRUE(Ids(table).isEmpty()) << table;
    EXPECT_EQ(Ids("lhc"), QStringList {QStringLiteral("1")});
    // The DILEC counter drops from 200 to 1, while PS, already at 1, stays there. Counter rows are
    // kept, not deleted.
    EXPECT_EQ(Sqlite3(PlanPath(), QStringLiteral("select TABULKA || '=' || ID from id order by TABULKA")),
        (QStringList {QStringLiteral("DILEC=1"), QStringLiteral("PS=1")}));
    EXPECT_TRUE(m->PlanOpen());

    // Nothing left to lose: no question; the next sub-compartment gets ID 2.
    const size_t before = m_ui.interactions().size();
    EXPECT_EQ(SmazVseVCL(*m, true), TWipeResult::Wiped);
    EXPECT_EQ(m_ui.interactions().size(), before);
    // A sub-compartment needs a compartment row above it, so one is appended and posted first. The
    // lowered counter of 1 then yields ID 2.
    PridejRadekOddVCL(*m);
    m->Query(TLiteTable::Odd).Post();
    PridejRadekDilVCL(*m);
    EXPECT_EQ(m->Query(TLiteTable::DL).FieldByName(QStringLiteral("ID")).AsInteger(), 2);
    m->Query(TLiteTable::DL).Post();

    m_ui.queueAnswer(dx::ui::Answer::Cancel);
    // This update goes straight to the file, past the module's queries. Closing and reopening the
    // plan makes them read the new number before the wipe looks at the data.
    Exec(PlanPath(), QStringLiteral("update Oddeleni set ODD = 4"));
    m->zavriSouboryLHP();
    m->OtevriSouboryLHP();
    // Cancel gives a result of its own, distinct from the Declined that No gives, and the
    // compartment stays.
    EXPECT_EQ(SmazVseVCL(*m, true), TWipeResult::Quit);
    EXPECT_EQ(Ids("Oddeleni").size(), 1);
}

TEST_F(LiteRows, PhsWipeEmptiesTheSettingsTablesAndASeparateKategPor)
{
    Exec(PhsPath(), QStringLiteral("create table KategPor (ODD integer)"));
    Exec(PhsPath(), QStringLiteral("insert into KategPor values (1)"));
    {
        // The inner scope ends this module before the separate KategPor file is created, so the
        // one opened further down starts with that file already in place.
        auto m = OpenModule();
        EXPECT_EQ(SmazVsePHSvcl(*m, false), TWipeResult::Wiped);
        for (const char* table : {"Majetky", "orgur1", "KategPor"})
            EXPECT_EQ(Sqlite3(PhsPath(), QStringLiteral("select count(*) from ") + QLatin1String(table)),
                QStringList {QStringLiteral("0")})
                << table;
        // The code list already open in the module must show the wipe too, not just the file.
        EXPECT_TRUE(m->CodeLists().Query(TFdSlot::fd_Majetky)->IsEmpty());
    }
    const QString separate = Path(QStringLiteral("unit/PHS/KategPor.s3db"));
    Exec(separate, QStringLiteral("create table KategPor (ODD integer)"));
    Exec(separate, QStringLiteral("insert into KategPor values (1)"));
    auto m = OpenModule();
    m_ui.queueAnswer(dx::ui::Answer::No);
    // Declining must spare the separate file as well; the call with false then empties it without
    // needing an answer.
    EXPECT_EQ(SmazVsePHSvcl(*m, true), TWipeResult::Declined);
    EXPECT_EQ(Sqlite3(separate, QStringLiteral("select count(*) from KategPor")),
        QStringList {QStringLiteral("1")});
    EXPECT_EQ(SmazVsePHSvcl(*m, false), TWipeResult::Wiped);
    EXPECT_EQ(Sqlite3(separate, QStringLiteral("select count(*) from KategPor")),
        QStringList {QStringLiteral("0")});

    QFile::remove(PhsPath());
    // With the settings file gone the wipe has to throw, since returning Wiped would report work
    // that was not done.
    EXPECT_THROW(SmazVsePHSvcl(*m, false), Exception);
}

}  // namespace
