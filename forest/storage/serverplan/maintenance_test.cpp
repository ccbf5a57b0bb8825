// The maintenance of whole units on scratch copies of the sample server
// plan database, checked with psql across every table.
#include "forest/storage/serverplan/unitlistfixture_test.h"

#include "platform/pgsql/pgconnection.h"

using namespace dx::plandb;
using namespace dx::plandb::test;
using Kind = dx::ui::Interaction::Kind;

namespace {

// The rows of every table under one unit that the other lacks (unit
// columns aside), both ways, summed.
QString Differences(const QStringList& tables, const QString& a, const QString& b)
{
    // For tables x and y this sums four counts: x under a less b, x under b less a, and the same
    // for y. Both directions are needed because EXCEPT reports just what its first side has in
    // excess.
    QStringList parts;
    // EXCEPT ALL counts duplicates, and taking the two unit columns out of the JSON lets rows of
    // different units compare as equal.
    const QString one
        = QStringLiteral("select count(*) c from (select to_jsonb(t) - 'lhc_kod' - 'lhc_kod_id' from %1 t "
                         "where (lhc_kod, lhc_kod_id) = (%2) except all select to_jsonb(t) - 'lhc_kod' - "
                         "'lhc_kod_id' from %1 t where (lhc_kod, lhc_kod_id) = (%3)) x");
    for (const QString& t : tables) parts << one.arg(t, a, b) << one.arg(t, b, a);
    return QStringLiteral("select sum(c) from (") + parts.join(QStringLiteral(" union all "))
        + QStringLiteral(") d");
}

}  // namespace

TEST_F(UnitListFixture, ACopyHoldsTheSameRowsInEveryTableUnderTheNewUnit)
{
    Open("maint_copy");
    AddAreasAndParcels();
    // A text with an apostrophe and a semicolon, which would break a statement it was pasted into.
    Psql("update porost_skup set psk_text = 'O''Brien; 1,5' where lhc_kod=601000 and lhc_kod_id=1 and odd=2");
    ASSERT_TRUE(m_list->OtevriLHC());
    // The unit exists: refused, asked again with what was typed.
    m_dialogs.units
        = {std::pair<QString, QString>("601000", "2"), std::pair<QString, QString>("700000", "3")};
    m_progress.clear();
    ASSERT_TRUE(m_list->ButCopyLHCClick());
    // The dialog first offers the current unit, then the refused pair.
    EXPECT_EQ(m_dialogs.shown, QStringList({"601000/1", "601000/2"}));
    EXPECT_EQ(m_ui.texts(Kind::Message),
        QStringList({"Nelze zkopírovat. LHC_KOD \"601000\", LHC_KOD_ID \"2\" již existuje. Zadej znovu."}));
    EXPECT_EQ(Unit(), QStringLiteral("700000/3"));
    EXPECT_EQ(m_progress.first(), QStringLiteral("Kopíruju řádek LHC"));
    EXPECT_TRUE(m_progress.contains(QStringLiteral("Hotovo - zkopírováno LHC")));
    EXPECT_TRUE(m_list->RichEdit1().contains(QStringLiteral("V tabulce SKODY jsem všechno zkopíroval.")));

    const QString source = Counts(601000, 1);
    // A table with no source rows would match an empty copy and prove nothing, so no count may be
    // 0. The leading space keeps 10 or 20 from matching.
    EXPECT_FALSE(source.contains(QRegularExpression(" 0(\\n|$)")));
    // The parcel rows of other land are not part of a unit's copy.
    QString expected = source;
    expected.replace(QRegularExpression("parc_pl_jp \\d+"), "parc_pl_jp 0");
    EXPECT_EQ(Counts(700000, 3), expected);
    QStringList copied = TablesOfAUnit();
    copied.removeAll("parc_pl_jp");
    EXPECT_EQ(Psql(Differences(copied, "601000, 1", "700000, 3")), "0");
    EXPECT_EQ(
        Psql("select psk_text from porost_skup where lhc_kod=700000 and lhc_kod_id=3 and odd=2 limit 1"),
        "O'Brien; 1,5");
}

TEST_F(UnitListFixture, ARefusedRowUndoesTheWholeCopy)
{
    Open("maint_copy_refused");
    const QString before = Snapshot();
    ASSERT_TRUE(m_list->OtevriLHC());
    // The last table of the copy refuses the new unit's rows.
    Psql("alter table skody add constraint no_700001 check (lhc_kod <> 700001) not valid");
    m_dialogs.units = {std::pair<QString, QString>("700001", "1")};
    EXPECT_FALSE(m_list->ButCopyLHCClick());
    EXPECT_EQ(Snapshot(), before);
    // One refused statement in the log shows that the copy stopped at its first refusal.
    EXPECT_TRUE(
        m_list->RichEdit1().filter(QRegularExpression("^Nelze provést 'INSERT INTO skody ")).size() == 1);
    EXPECT_TRUE(m_list->RichEdit1().contains(
        QStringLiteral("Kopírování LHC bylo odvoláno, nic nebylo zkopírováno.")));
    const QStringList messages = m_ui.texts(Kind::Message);
    ASSERT_EQ(messages.size(), 1);
    // The constraint's name can come from the server's message alone, so this shows the message
    // reaches the user.
    EXPECT_TRUE(messages.first().contains(QStringLiteral("no_700001")));
    EXPECT_EQ(Unit(), QStringLiteral("601000/1"));
    // Cancelling the unit dialog copies nothing either.
    m_dialogs.units = {std::nullopt};
    EXPECT_FALSE(m_list->ButCopyLHCClick());
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(UnitListFixture, RenumberingMovesTheUnitsRowsOfEveryTableParcelsIncluded)
{
    Open("maint_renumber");
    AddAreasAndParcels();
    const QString rows = Counts(601000, 1);
    EXPECT_FALSE(rows.contains(QRegularExpression(" 0(\\n|$)")));
    // Stands outside the unit are counted now and, against the new key, afterwards; equal numbers
    // show that no other unit's stands were drawn in.
    const int others = Psql("select count(*) from porost where lhc_kod <> 601000 or lhc_kod_id <> 1").toInt();
    ASSERT_TRUE(m_list->OtevriLHC());
    // 601001/1 exists in the sample and is refused; 610000/7 is free and is taken.
    m_dialogs.units
        = {std::pair<QString, QString>("601001", "1"), std::pair<QString, QString>("610000", "7")};
    ASSERT_TRUE(m_list->PrecislujLHC());
    EXPECT_EQ(m_ui.texts(Kind::Message),
        QStringList({"Nelze přejmenovat. LHC_KOD \"601001\", LHC_KOD_ID \"1\" již existuje. Zadej znovu."}));
    EXPECT_EQ(Counts(610000, 7), rows);
    EXPECT_EQ(Counts(601000, 1), AllCounts(0));
    EXPECT_EQ(Psql("select count(*) from porost where lhc_kod <> 610000 or lhc_kod_id <> 7").toInt(), others);
    EXPECT_EQ(Unit(), QStringLiteral("610000/7"));
    EXPECT_EQ(m_progress.last(), QStringLiteral("Přečíslování LHC provedeno "));
    EXPECT_TRUE(m_progress.contains(QStringLiteral("Přečíslovávám LHC v tabulce PS_V_KU")));
}

TEST_F(UnitListFixture, DeletingRemovesTheUnitFromEveryTableAfterTheQuestion)
{
    Open("maint_delete");
    AddAreasAndParcels();
    const QString before = Snapshot();
    ASSERT_TRUE(m_list->OtevriLHC());
    // This neighbour differs in the ID alone, so a delete that ignored lhc_kod_id would show here.
    const int otherStands = Count("porost", 601000, 2);

    // Queued before the call, because the question is asked and answered inside it.
    m_ui.queueAnswer(dx::ui::Answer::No);
    EXPECT_FALSE(m_list->ZrusLHC());
    EXPECT_EQ(Snapshot(), before);
    const QString name = Psql("select lhc_naz from lhc where lhc_kod=601000 and lhc_kod_id=1");
    EXPECT_EQ(m_ui.texts(Kind::AskFourButton),
        QStringList({"LHC_KOD:601000 ID:1  " + name
            + "\nbude nenávratně smazán (bez možnosti rollbacku). Mám to opravdu učinit ?"}));

    // YesToAll counts as consent just as Yes does.
    m_ui.queueAnswer(dx::ui::Answer::YesToAll);
    ASSERT_TRUE(m_list->ZrusLHC());
    EXPECT_EQ(Counts(601000, 1), AllCounts(0));
    EXPECT_EQ(Count("porost", 601000, 2), otherStands);
    // The deleted unit stood first, so the next one has moved into its place.
    EXPECT_EQ(Unit(), QStringLiteral("601000/2"));
    EXPECT_EQ(m_progress.last(), QStringLiteral("LHC smazáno"));
    EXPECT_TRUE(m_progress.contains("Mazání řádků LHC 601000*" + name + " 1 v tabulce  DREVINA "));

    // The last unit deleted: the list stands on the one before.
    m_list->QuLHC().MoveTo(1);
    m_ui.queueAnswer(dx::ui::Answer::Yes);
    ASSERT_TRUE(m_list->ZrusLHC());
    EXPECT_EQ(Unit(), QStringLiteral("601000/2"));
}

TEST_F(UnitListFixture, EmptyingLeavesTheUnitListAndIsRefusedWhileTheTablesAreInUse)
{
    Open("maint_empty");
    AddAreasAndParcels();
    const QString before = Snapshot();
    ASSERT_TRUE(m_list->OtevriTabulky());

    // Another session reads a table: nothing is emptied, at once.
    dx::pg::TPgConnection other;
    other.Open(dx::pg::test::ServerDatabase(kSocket, m_name));
    // The open transaction matters: the lock of the SELECT lasts until Rollback, whereas without
    // Begin it would end with the statement and the emptying would go through.
    other.Begin();
    other.Exec("select count(*) from etaz");
    EXPECT_FALSE(m_list->VyprazdniTabulky());
    EXPECT_EQ(Snapshot(), before);
    // The list is open again even though the emptying was refused.
    EXPECT_TRUE(m_list->QuLHC().Active());
    // Releases the reader's lock, which lets the second attempt through.
    other.Rollback();

    m_progress.clear();
    ASSERT_TRUE(m_list->VyprazdniTabulky());
    // The unit rows themselves stay, three in the sample; the other tables count 0.
    EXPECT_EQ(Counts(), QString(AllCounts(0)).replace("lhc 0", "lhc 3"));
    EXPECT_TRUE(m_progress.contains(QStringLiteral("Probíhá vyprázdnění tabulky PARC_PL_JP")));
    EXPECT_TRUE(m_progress.contains(QStringLiteral("Probíhá vyprázdnění tabulky LHP")));
    EXPECT_FALSE(m_progress.contains(QStringLiteral("Probíhá vyprázdnění tabulky MAJETEK")));
    EXPECT_TRUE(m_progress.contains(QStringLiteral("Tabulky jsou prázdné")));
    EXPECT_EQ(m_progress.last(), QStringLiteral("Tabulky otevřeny "));
    EXPECT_EQ(m_list->QuLHC().RecordCount(), 3);
}

TEST_F(UnitListFixture, AFailureInTheMiddleOfAnOperationLeavesEveryTableAsItWas)
{
    Open("maint_failure");
    AddAreasAndParcels();
    ASSERT_TRUE(m_list->OtevriLHC());
    const QString before = Snapshot();
    // The trigger raises an error naming its table, so the message shown tells at which table the
    // operation failed.
    Psql("create function dx_refuse() returns trigger language plpgsql as "
         "$$ begin raise exception 'odmítnuto v %', TG_TABLE_NAME; end $$");
    struct Case {
        const char* table;
        const char* event;
        std::function<bool()> run;
    };
    // A row trigger does not fire without rows, so the table chosen for a case must hold rows that
    // its operation changes.
    const Case cases[] = {
        {"porost", "update",
            [&] {
                m_dialogs.units = {std::pair<QString, QString>("620000", "1")};
                return m_list->PrecislujLHC();
            }},
        {"jine_poz", "delete",
            [&] {
                m_ui.queueAnswer(dx::ui::Answer::Yes);
                return m_list->ZrusLHC();
            }},
        {"porost_skup", "delete", [&] { return m_list->VyprazdniTabulky(); }},
    };
    for (const Case& c : cases) {
        Psql(QString("create trigger dx_refuse before %1 on %2 for each row execute function dx_refuse()")
                 .arg(c.event, c.table));
        // Messages of the previous case are dropped, so that exactly one is expected below; the
        // list then goes back to its first unit.
        m_ui.clear();
        m_list->QuLHC().MoveTo(0);
        EXPECT_FALSE(c.run()) << c.table;
        EXPECT_EQ(Snapshot(), before) << c.table;
        const QStringList messages = m_ui.texts(Kind::Message);
        ASSERT_EQ(messages.size(), 1) << c.table;
        EXPECT_TRUE(messages.first().contains(QString("odmítnuto v %1").arg(c.table)))
            << messages.first().toStdString();
        // Disabled rather than dropped: dropping waits for the tables the
        // list holds open for reading.
        Psql(QString("alter table %1 disable trigger dx_refuse").arg(c.table));
        // The list is usable afterwards.
        ASSERT_TRUE(m_list->OtevriLHC());
        EXPECT_EQ(m_list->QuLHC().RecordCount(), 3);
    }
}

TEST_F(UnitListFixture, TheApostropheListingNamesTheStandGroupsInKeyOrder)
{
    Open("maint_apostrophe");
    // Units with ID 0 inside and outside the codes listed, and one with ID 1.
    Psql("insert into lhc (lhc_kod, lhc_kod_id) values (100000, 0), (1000099, 0), (1000100, 0), (99999, 0), "
         "(500000, 1)");
    // Each of the five units gets compartments 1 and 2, with ODD_ID equal to ODD.
    Psql("insert into porost (lhc_kod, lhc_kod_id, odd, odd_id, dil, por) select lhc_kod, lhc_kod_id, o, o, "
         "'A', '1' from lhc, (values (1), (2)) v(o) where lhc_kod in (100000, 1000099, 1000100, 99999, "
         "500000)");
    // Of the groups 1, 2 and 10 of a stand, group 1 has no apostrophe and must be missing from the
    // listing.
    Psql(
        "insert into porost_skup (lhc_kod, lhc_kod_id, odd, odd_id, dil, por, psk, psk_text) select lhc_kod, "
        "lhc_kod_id, odd, odd_id, dil, por, p, case when p = '1' then 'bez' else 'se '' čárkou' end from "
        "porost, "
        "(values ('1'), ('2'), ('10')) v(p) where lhc_kod in (100000, 1000099, 1000100, 99999, 500000)");
    ASSERT_TRUE(m_list->OtevriLHC());
    const QStringList lines = m_list->VybCarka();
    // Two units are in range with ID 0, each with two compartments and two groups: 2 x 2 x 2 = 8
    // lines. Codes 99999 and 1000100 lie just outside, and 500000 has ID 1. PSK sorts as text, so
    // '10' comes before '2'.
    EXPECT_EQ(lines,
        QStringList({"or( LHC_KOD=100000 and ODD=1 and DIL='A' and POR='1' and PSK='10' )",
            "or( LHC_KOD=100000 and ODD=1 and DIL='A' and POR='1' and PSK='2' )",
            "or( LHC_KOD=100000 and ODD=2 and DIL='A' and POR='1' and PSK='10' )",
            "or( LHC_KOD=100000 and ODD=2 and DIL='A' and POR='1' and PSK='2' )",
            "or( LHC_KOD=1000099 and ODD=1 and DIL='A' and POR='1' and PSK='10' )",
            "or( LHC_KOD=1000099 and ODD=1 and DIL='A' and POR='1' and PSK='2' )",
            "or( LHC_KOD=1000099 and ODD=2 and DIL='A' and POR='1' and PSK='10' )",
            "or( LHC_KOD=1000099 and ODD=2 and DIL='A' and POR='1' and PSK='2' )"}));
    // The log must hold the same lines and nothing else, without the progress text reported at the
    // start.
    EXPECT_EQ(m_list->RichEdit1(), lines);
}
