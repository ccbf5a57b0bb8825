// Transfers between units on scratch copies of the sample server plan
// database: unit 601000 ID 1 holds compartments 1 to 40, 601000 ID 2 only
// 1 and 2 (ODD_ID equal to the number). What a transfer committed is read
// back with psql, from outside its connection.
#include "forest/storage/serverplan/transfer.h"

#include "forest/storage/plandb/scripteddialogs_test.h"
#include "forest/storage/serverplan/psql_test.h"
#include "platform/pgsql/scratchdb_test.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace dx::plandb;
using dx::plandb::test::TScriptedPlanDbDialogs;
using dx::ui::Interaction;

namespace {

// Made absolute so that the path doesn't depend on a working directory; the scratch database and
// psql are both reached through it.
const QString kSocket = QDir(QStringLiteral(DX_PG_SOCKET_DIR)).absolutePath();
// The source unit of the tests, opened by Open(). The name is shown text: the copy test expects it
// back as "Ločenice (verze 2)" for the destination, unit ID 2.
const TTransferUnit kUnit {"601000", "1", QString::fromUtf8("Ločenice")};

QString U(const char* s) { return QString::fromUtf8(s); }

// Opens a transfer on a scratch database and answers its dialogs from queues. Answers must be
// queued before the call that asks for them. Results can be read on two sides: Inside() sees the
// pending changes of the transfer, Psql() and Rows() what has been committed. Comparing the two
// shows whether an operation is still open.
class TransferTest : public ::testing::Test {
protected:
    // The name becomes the database name, and each test passes its own, so no test sees the rows
    // another one changed. The function returns void because the fatal gtest assertions need that.
    void Open(const char* name)
    {
        m_name = QLatin1String(name);
        m_settings = dx::pg::test::ScratchDatabase(kSocket, QStringLiteral("serverplan"), m_name);
        m_transfer = TPlanTransfer::Open(kUnit, m_settings);
        ASSERT_TRUE(m_transfer);
    }

    // Runs outside the transfer's transaction, so under PostgreSQL's isolation uncommitted rows
    // don't show here.
    QString Psql(const QString& sql) { return dx::plandb::test::Psql(kSocket, m_name, sql); }
    // Gives committed rows as text that can be compared with ==. The tests compare rows of unit 2
    // with rows of unit 1, so the text must leave out the unit itself.
    QString Rows(const QString& table, int code, int id, const QString& extra = QString())
    {
        return dx::plandb::test::UnitRows(kSocket, m_name, table, code, id, extra);
    }
    // Rows of table in a unit seen through the transfer's own connection
    // (its uncommitted changes included).
    qint64 Inside(const char* table, int code, int id, const QString& extra = QStringLiteral("true"))
    {
        // The table and the extra condition go into the SQL text, the unit goes in as parameters.
        // The table may therefore carry an alias, as in "porost p", which a subquery in extra can
        // refer to.
        dx::pg::TPgResult r = m_transfer->Connection().Exec(
            QStringLiteral("select count(*) from %1 where lhc_kod = $1 and lhc_kod_id = $2 and %2")
                .arg(QLatin1String(table), extra),
            {code, id});
        // count(*) without grouping gives exactly one row, so the result of Next() needs no check.
        r.Next();
        return r.Int(0);
    }

    // Makes the row whose columns start with values the current one.
    void Select(TStavVyberu list, const QStringList& values)
    {
        // Vyber() comes first because it decides which list, and so which columns, Rows() holds.
        m_transfer->Vyber(list);
        const auto& rows = m_transfer->Rows();
        for (size_t i = 0; i < rows.size(); ++i) {
            // Values may be shorter than a row, and the first match wins: {"3", "3", "A", "1"} in
            // the stand group list takes the first group of stand 3A1.
            if (rows[i].mid(0, values.size()) == values) {
                m_transfer->SetCurrentRow(int(i));
                return;
            }
        }
        // Without this a missing row would leave some other row current, and the test would go on
        // to copy or delete that one.
        FAIL() << "no row " << values.join(',').toStdString();
    }

    QStringList Messages() const { return m_ui.texts(Interaction::Kind::Message); }

    // The order of the members matters. The interface and the dialogs are built before the scoped
    // objects that refer to them, and m_transfer stands last so that it is destroyed first, while
    // both are still in place to answer it.
    dx::ui::HeadlessUi m_ui;
    dx::ui::ScopedUi m_scopedUi {m_ui};
    // Queues of answers: units for the choice of the destination (nullopt declines), oddIds for
    // the compartment ID there, ends for the question on the pending transaction, where true keeps
    // the changes and false takes them back.
    TScriptedPlanDbDialogs m_dialogs;
    ScopedPlanDbDialogs m_scopedDialogs {m_dialogs};
    QString m_name;
    dx::pg::TPgSettings m_settings;
    std::unique_ptr<TPlanTransfer> m_transfer;
};

// Walks through the five lists and checks for each that the columns, the text of the condition and
// its parameters fit together, then does the same for no selection.
TEST_F(TransferTest, SelectionListsStatesAndConditionsOfTheSelectedItem)
{
    Open("transfer_lists");
    // The compartment list is there at once; ODD and ODD_ID in order.
    ASSERT_EQ(m_transfer->Rows().size(), 40u);
    EXPECT_EQ(m_transfer->Rows().front(), (QStringList {"1", "1"}));
    EXPECT_EQ(m_transfer->Rows().back(), (QStringList {"40", "40"}));
    EXPECT_EQ(m_transfer->DatabaseName(), QStringLiteral("ORAC601000I1"));

    struct Case {
        TStavVyberu list;
        QStringList columns;
        const char* where;
    };
    // $1 and $2 are taken by the unit, so the keys of the item begin at $3. The placeholders
    // follow the order of the columns, which lets the loop below check parameters by their
    // position.
    const Case cases[] = {
        {TStavVyberu::vybranoODD, {"ODD", "ODD_ID"}, "odd = $3 AND odd_id = $4"},
        {TStavVyberu::vybranoPOR, {"ODD", "ODD_ID", "DIL", "POR"},
            "odd = $3 AND odd_id = $4 AND dil = $5 AND por = $6"},
        {TStavVyberu::vybranoPSK, {"ODD", "ODD_ID", "DIL", "POR", "PSK"},
            "odd = $3 AND odd_id = $4 AND dil = $5 AND por = $6 AND psk = $7"},
        {TStavVyberu::vybranoBZL, {"ODD", "ODD_ID", "DIL", "POR", "BZL", "BZL_ID"},
            "odd = $3 AND odd_id = $4 AND dil = $5 AND por = $6 AND bzl = $7 AND bzl_id = $8"},
        {TStavVyberu::vybranoJP, {"ODD", "ODD_ID", "DIL", "POR", "JP", "JP_ID"},
            "odd = $3 AND odd_id = $4 AND dil = $5 AND por = $6 AND jp = $7 AND jp_id = $8"},
    };
    for (const Case& c : cases) {
        m_transfer->Vyber(c.list);
        SCOPED_TRACE(c.columns.join(',').toStdString());
        EXPECT_EQ(m_transfer->StavVyberu(), c.list);
        EXPECT_EQ(m_transfer->Columns(), c.columns);
        ASSERT_FALSE(m_transfer->Rows().empty());
        // Rows in the order of their keys.
        for (size_t i = 1; i < m_transfer->Rows().size(); ++i)
            EXPECT_LE(m_transfer->Rows()[i - 1][0].toInt(), m_transfer->Rows()[i][0].toInt());
        // The last row is made current, so Rows().back() below stands for the selected item.
        m_transfer->SetCurrentRow(int(m_transfer->Rows().size()) - 1);
        // A foreign unit and the compartment ID 77 are passed in to show that they replace the
        // values of the selected row, while the other keys still come from that row.
        const TCondition w = m_transfer->SWhereProLHC("601001", "1", c.list, "77");
        EXPECT_EQ(
            w.sql, QStringLiteral("WHERE lhc_kod = $1 AND lhc_kod_id = $2 AND ") + QLatin1String(c.where));
        // One parameter for each column and two for the unit: 4 for compartments, 5 + 2 = 7 for
        // stand groups, 8 for the lists with six columns.
        ASSERT_EQ(w.params.size(), size_t(c.columns.size() + 2));
        EXPECT_EQ(w.params[0].Text(), "601001");
        EXPECT_EQ(w.params[3].Text(), "77");
        // In the compartment list the last parameter is the compartment ID itself, which was
        // replaced by 77 and can't equal the row's own.
        if (c.list != TStavVyberu::vybranoODD) {
            EXPECT_EQ(QString::fromUtf8(w.params.back().Text()), m_transfer->Rows().back().back());
        }
        // SWhere: this unit and the row's own compartment ID.
        EXPECT_EQ(m_transfer->SWhere(c.list).params[1].Text(), "1");
        // Index 3 is $4, the compartment ID, which here comes from column 1 of the selected row.
        EXPECT_EQ(
            QString::fromUtf8(m_transfer->SWhere(c.list).params[3].Text()), m_transfer->Rows().back()[1]);
        // As long as no other ID was chosen for a destination, the new compartment ID is the one
        // of the selected row.
        EXPECT_EQ(m_transfer->ODD_IDNove(), m_transfer->Rows().back()[1]);
    }
    m_transfer->Vyber(TStavVyberu::vybranoNic);
    EXPECT_EQ(m_transfer->StavVyberu(), TStavVyberu::vybranoNic);
    // With nothing selected the sql member holds a message and no condition, so a caller must not
    // run it.
    EXPECT_EQ(m_transfer->SWhere(TStavVyberu::vybranoNic).sql, U("Nic není vybráno."));
    EXPECT_TRUE(m_transfer->ODD_IDNove().isEmpty());
    // Nothing selected: the copy refuses after the destination is chosen.
    m_dialogs.units.push_back(std::pair {QStringLiteral("601000"), QStringLiteral("2")});
    EXPECT_FALSE(m_transfer->Kopiruj().copied);
    EXPECT_TRUE(Messages().contains(U("Chyba při výběru pole")));
    // Stand 2A2 has non-forest land only; 3A1 stand groups; 1B1 other land.
    EXPECT_TRUE(m_transfer->PorostMaJednu_PSK_JP_BZL("601000", "1", "2", "A", "2", "2"));
    EXPECT_TRUE(m_transfer->PorostMaJednu_PSK_JP_BZL("601000", "1", "1", "B", "1", "1"));
    EXPECT_FALSE(m_transfer->PorostMaJednu_PSK_JP_BZL("601000", "2", "1", "A", "3", "3"));
}

// Follows one copy from the choice of the destination to the commit. The same rows are counted
// from inside and outside the transaction before the end, and compared in full after it.
TEST_F(TransferTest, CompartmentCopiedIntoAUnitLackingItIsSeenInsideOnlyUntilAno)
{
    Open("transfer_copy");
    Select(TStavVyberu::vybranoODD, {"3", "3"});
    // A unit that does not exist is refused and the dialog comes again.
    m_dialogs.units.push_back(std::pair {QStringLiteral("999"), QStringLiteral("1")});
    m_dialogs.units.push_back(std::pair {QStringLiteral("601000"), QStringLiteral("2")});
    const TTransferResult r = m_transfer->Kopiruj();
    // The first dialog is filled with the source unit, the second with the refused entry, so the
    // user can correct what was typed.
    EXPECT_EQ(m_dialogs.unitPrefills, (QStringList {"601000/1", "999/1"}));
    EXPECT_TRUE(Messages().contains(
        U("Nelze zkopírovat. LHC_KOD \"999\", LHC_KOD_ID \"1\" neexistuje. Zadej znovu.")));
    EXPECT_TRUE(m_dialogs.oddIdShown.empty());  // the destination lacks compartment 3
    EXPECT_TRUE(r.Complete());
    // retried counts rows that went in at a second try under another compartment ID. The
    // destination has no compartment 3, so none needed that.
    EXPECT_EQ(r.rows.retried, 0);
    EXPECT_EQ(m_transfer->Destination().name, U("Ločenice (verze 2)"));
    EXPECT_EQ(m_transfer->LOdd(), QStringLiteral("3"));
    // No question about the ID was asked, so no chosen ID is held.
    EXPECT_TRUE(m_transfer->LODD_ID().isEmpty());
    EXPECT_EQ(m_transfer->Info(), U("Hotovo - Kopírování oddělění proběhlo."));

    // Inside the transaction the rows are there; outside not yet.
    EXPECT_EQ(Inside("porost", 601000, 2, "odd = 3"), 7);
    EXPECT_EQ(Psql("select count(*) from porost where lhc_kod=601000 and lhc_kod_id=2 and odd=3"), "0");
    // The check view of the destination lists compartment 3 through the
    // same connection.
    TPlanTransfer* check = m_transfer->OpenCheckView();
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->IsCheckView());
    // The check view keeps the database name of the source although it shows unit 2. It works on
    // the connection of the transfer and would otherwise not see the uncommitted compartment 3.
    EXPECT_EQ(check->DatabaseName(), QStringLiteral("ORAC601000I1"));
    EXPECT_EQ(check->Unit().id, QStringLiteral("2"));
    EXPECT_EQ(check->Rows(), (std::vector<QStringList> {{"1", "1"}, {"2", "2"}, {"3", "3"}}));
    // A second call returns the view that is already open instead of making another.
    EXPECT_EQ(m_transfer->OpenCheckView(), check);
    bool dropped = false;
    // The view belongs to the transfer and goes away with the transaction. A holder of the pointer
    // learns of it through this callback and must not use the pointer afterwards.
    m_transfer->SetCheckViewDropped([&] { dropped = true; });

    m_dialogs.ends.push_back(true);
    // Ends the pending transaction by the queued answer. It also drops the check view and forgets
    // the destination, so the next copy has to ask for one again.
    m_transfer->ZaridUkonceniTransAkce();
    EXPECT_TRUE(dropped);
    EXPECT_EQ(m_transfer->CheckView(), nullptr);
    EXPECT_FALSE(m_transfer->HasDestination());
    EXPECT_TRUE(
        Messages().contains(U("Bude provedeno definitvní zapsání změn z poslední transakce. Pokud tomu "
                              "chces zabránit, musíš ihned násilně přerusit aplikaci.")));
    EXPECT_EQ(m_transfer->Info(), U("provedeno definitvní zapsání změn z poslední transakce."));
    // Every row of every level came, with nothing but the unit changed.
    for (const QString& table : dx::plandb::test::StandLevelTables()) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(Rows(table, 601000, 2, "odd = 3"), Rows(table, 601000, 1, "odd = 3"));
    }
    // The comparison above would also hold for two empty texts, so this makes sure that there were
    // rows on the lowest levels to compare.
    EXPECT_NE(Rows("drevina", 601000, 2, "odd = 3"), QString());
    // The source is untouched.
    EXPECT_EQ(Psql("select count(*) from porost where lhc_kod=601000 and lhc_kod_id=1 and odd=3"), "7");

    // With nothing pending the next end commits without asking.
    m_transfer->ZaridUkonceniTransAkce();
    // The count of questions still stands at 1 from the first end.
    EXPECT_EQ(m_dialogs.endsAsked, 1);
}

// Unit 2 already has compartment 1. The first round chooses a free ID and is taken back, the
// second keeps the held ID and ends up under -1.
TEST_F(TransferTest, CompartmentNumberHeldByTheDestinationTakesTheChosenIdOrMinusOne)
{
    Open("transfer_oddid");
    // Counted in the source before the copies, as the number of rows that must arrive under the
    // new ID.
    const qint64 stands = Inside("porost", 601000, 1, "odd = 1");
    const qint64 species = Inside("drevina", 601000, 1, "odd = 1");
    Select(TStavVyberu::vybranoODD, {"1", "1"});
    m_dialogs.units.push_back(std::pair {QStringLiteral("601000"), QStringLiteral("2")});
    // The blanks around the 7 check that the entry is trimmed before it is used.
    m_dialogs.oddIds.push_back(QStringLiteral(" 7 "));
    const TTransferResult chosen = m_transfer->Kopiruj();
    ASSERT_EQ(m_dialogs.oddIdShown.size(), 1u);
    // The dialog gets the compartment number with the IDs the destination holds for it, and the
    // source's own ID as the proposal.
    EXPECT_EQ(m_dialogs.oddIdShown[0].first, QStringLiteral("1"));
    EXPECT_EQ(m_dialogs.oddIdShown[0].second, QStringList {"1"});
    EXPECT_EQ(m_dialogs.oddIdProposed, QStringList {"1"});
    EXPECT_EQ(m_transfer->LODD_ID(), QStringLiteral("7"));
    // Before the copy this gave the ID of the selected row, which was 1; now the chosen ID takes
    // its place.
    EXPECT_EQ(m_transfer->ODD_IDNove(), QStringLiteral("7"));
    EXPECT_TRUE(chosen.Complete());
    EXPECT_EQ(chosen.rows.retried, 0);
    EXPECT_EQ(Inside("porost", 601000, 2, "odd = 1 and odd_id = 7"), stands);
    EXPECT_EQ(Inside("drevina", 601000, 2, "odd = 1 and odd_id = 7"), species);

    // Choosing the destination again asks about the copy first; "NE"
    // takes it all back.
    m_dialogs.ends.push_back(false);
    m_dialogs.units.push_back(std::pair {QStringLiteral("601000"), QStringLiteral("2")});
    // The destination is chosen apart from a copy here, so the Kopiruj() below finds it set and
    // needs no further entry in the queue of units.
    EXPECT_TRUE(m_transfer->VyberLHCdoKterehoBudesKopirovat());
    EXPECT_EQ(m_dialogs.endsAsked, 1);
    EXPECT_EQ(m_transfer->Info(), U("Změny z poslední transakce byly opět smazány."));
    EXPECT_EQ(Inside("porost", 601000, 2, "odd_id = 7"), 0);
    EXPECT_TRUE(m_transfer->LODD_ID().isEmpty());
    // The log belongs to one transaction and is emptied when that is taken back, so the check for
    // the -1 line below can't find an older entry.
    EXPECT_TRUE(m_transfer->Log().isEmpty());

    // Keeping the proposed ID: every row is refused and goes in with -1.
    m_dialogs.oddIds.push_back(QStringLiteral("1"));
    const TTransferResult kept = m_transfer->Kopiruj();
    EXPECT_EQ(m_dialogs.oddIdShown.size(), 2u);
    EXPECT_TRUE(kept.Complete());
    // Each row copied was first refused under ID 1, so both counts must be the same.
    EXPECT_EQ(kept.rows.retried, kept.rows.copied);
    EXPECT_TRUE(m_transfer->Log().contains(QStringLiteral("Zkusím to nahrát s ODD_ID=-1")));
    m_dialogs.ends.push_back(true);
    m_transfer->ZaridUkonceniTransAkce();
    EXPECT_EQ(
        Psql("select count(*) from porost where lhc_kod=601000 and lhc_kod_id=2 and odd=1 and odd_id=-1")
            .toLongLong(),
        stands);
    // No condition on the compartment number is needed: this copy alone wrote rows with ID -1.
    EXPECT_EQ(
        Psql("select count(*) from drevina where lhc_kod=601000 and lhc_kod_id=2 and odd_id=-1").toLongLong(),
        species);
}

// A stand group can't stand without its stand, so the copy adds the row in porost, but not the
// prekryv rows or the other groups of that stand.
TEST_F(TransferTest, StandGroupWithoutItsStandInTheDestinationBringsTheStandRowOnly)
{
    Open("transfer_psk");
    Select(TStavVyberu::vybranoPSK, {"3", "3", "A", "1"});
    // Select() left the group open, so its name is read from the row that became current.
    const QString psk = m_transfer->Value("PSK");
    m_dialogs.units.push_back(std::pair {QStringLiteral("601000"), QStringLiteral("2")});
    const TTransferResult r = m_transfer->Kopiruj();
    EXPECT_TRUE(r.Complete());
    EXPECT_EQ(m_transfer->Info(), U("Hotovo - Kopírování porostní skupiny proběhlo."));
    EXPECT_EQ(Inside("porost", 601000, 2, "odd = 3"), 1);
    EXPECT_EQ(Inside("prekryv", 601000, 2, "odd = 3"), 0);
    EXPECT_EQ(Inside("porost_skup", 601000, 2, "odd = 3"), 1);

    // Again: the group is there now.
    const TTransferResult again = m_transfer->Kopiruj();
    EXPECT_FALSE(again.copied);
    EXPECT_EQ(Messages().last(), U("Nelze kopírovat, PSK už existuje."));

    m_dialogs.ends.push_back(true);
    m_transfer->ZaridUkonceniTransAkce();
    // The compartment ID is left out because the group kept its ID 3 in the destination.
    const QString group = QStringLiteral("odd = 3 and dil = 'A' and por = '1' and psk = '%1'").arg(psk);
    for (const char* table : {"porost_skup", "etaz", "drevina", "skody", "drev_zales"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(Rows(table, 601000, 2, group), Rows(table, 601000, 1, group));
    }
    // The destination is asked for the whole compartment, the source for the one stand. Equality
    // so proves that no other stand came along.
    EXPECT_EQ(Rows("porost", 601000, 2, "odd = 3"),
        Rows("porost", 601000, 1, "odd = 3 and dil = 'A' and por = '1'"));
}

// Deletes the stand groups of a whole compartment, answers the question about each stand left
// empty, then deletes non-forest land, and at the end takes back both at once.
TEST_F(TransferTest, DeletingStandGroupsOfACompartmentOffersEachEmptyStandAndNeRestoresAll)
{
    Open("transfer_delete");
    // The committed state as one text. The tables must be joined in the same order in the
    // comparison at the end.
    const QString before = Rows("porost", 601000, 1) + Rows("porost_skup", 601000, 1)
        + Rows("prekryv", 601000, 1) + Rows("bezlesi", 601000, 1) + Rows("etaz", 601000, 1);
    Select(TStavVyberu::vybranoODD, {"2", "2"});
    const qint64 stands = Inside("porost", 601000, 1, "odd = 2");
    const qint64 groups3 = Inside("porost_skup", 601000, 1, "odd = 3");
    // Stands that still hold non-forest land after their groups are gone. They aren't empty and
    // must not be offered, so the number of questions is expected to be stands - withBzl.
    const qint64 withBzl = Inside("porost p", 601000, 1,
        "odd = 2 and exists (select 1 from bezlesi b where b.lhc_kod = p.lhc_kod and b.lhc_kod_id = "
        "p.lhc_kod_id and b.odd = p.odd and b.dil = p.dil and b.por = p.por)");
    // With no such stand the test couldn't tell whether stands with land are left out of the
    // questions.
    ASSERT_GT(withBzl, 0);
    // The first empty stand is deleted, the second kept ("Ano všem" asks
    // again), the others kept.
    m_ui.queueAnswer(dx::ui::Answer::Yes);
    m_ui.queueAnswer(dx::ui::Answer::No);
    m_ui.queueAnswer(dx::ui::Answer::YesToAll);
    // false limits the deletion to stand groups; non-forest and other land stays, as the two
    // bezlesi rows counted below show.
    m_transfer->Smaz(false);
    EXPECT_TRUE(m_transfer->Mazano());
    EXPECT_EQ(m_transfer->Info(), U("Hotovo - Mazání oddělění proběhlo."));
    const QStringList asked = m_ui.texts(Interaction::Kind::AskFourButton);
    ASSERT_EQ(asked.size(), stands - withBzl);
    // The stand is named by compartment, DIL and POR written together: 2, A and 1 give 2A1.
    EXPECT_EQ(asked.first(),
        U("Porost  2A1  neobsahuje žádnou POROST_SKUP,BEZLESI ani JINY_POZ.\nMám jej smazat ?"));
    EXPECT_EQ(Inside("porost_skup", 601000, 1, "odd = 2"), 0);
    EXPECT_EQ(Inside("etaz", 601000, 1, "odd = 2"), 0);
    EXPECT_EQ(Inside("bezlesi", 601000, 1, "odd = 2"), 2);
    EXPECT_EQ(Inside("porost", 601000, 1, "odd = 2 and dil = 'A' and por = '1'"), 0);
    EXPECT_EQ(Inside("prekryv", 601000, 1, "odd = 2 and dil = 'A' and por = '1'"), 0);
    EXPECT_EQ(Inside("porost", 601000, 1, "odd = 2"), stands - 2);  // 2A1 and the third asked
    // Other compartments untouched; the list still shows compartment 2.
    EXPECT_EQ(Inside("porost_skup", 601000, 1, "odd = 3"), groups3);
    // The pending deletion left the selection alone, so a further Smaz() would work on the same
    // compartment.
    EXPECT_EQ(m_transfer->Value("ODD"), QStringLiteral("2"));

    // Non-forest land is no stand land.
    Select(TStavVyberu::vybranoBZL, {"2", "2", "A", "2"});
    // With false there is nothing to delete for this kind of item, so a message comes instead of a
    // deletion.
    m_transfer->Smaz(false);
    EXPECT_EQ(Messages().last(), U("Bezlesí není porostní půda."));
    // With land parts: the stand then is empty and offered.
    m_ui.queueAnswer(dx::ui::Answer::Yes);
    m_transfer->Smaz(true);
    EXPECT_EQ(Inside("porost", 601000, 1, "odd = 2 and dil = 'A' and por = '2'"), 0);

    m_dialogs.ends.push_back(false);
    m_transfer->ZaridUkonceniTransAkce();
    EXPECT_FALSE(m_transfer->Mazano());
    // psql shows that nothing was committed; the count after it shows that the transfer's own
    // connection is back at the old state as well.
    EXPECT_EQ(Rows("porost", 601000, 1) + Rows("porost_skup", 601000, 1) + Rows("prekryv", 601000, 1)
            + Rows("bezlesi", 601000, 1) + Rows("etaz", 601000, 1),
        before);
    EXPECT_EQ(Inside("porost", 601000, 1, "odd = 2"), stands);
}

// A move is a copy followed by a deletion of the source. Three cases that must keep the source
// come first, then one that goes through.
TEST_F(TransferTest, MoveDeletesTheSourceOnlyWhenEveryRowWasCopied)
{
    Open("transfer_move");
    const qint64 stands1 = Inside("porost", 601000, 1, "odd = 1");

    // No destination chosen: nothing copied, nothing deleted.
    Select(TStavVyberu::vybranoODD, {"1", "1"});
    // nullopt stands for leaving the dialog without a choice.
    m_dialogs.units.push_back(std::nullopt);
    EXPECT_FALSE(m_transfer->Presun().copied);
    EXPECT_EQ(Inside("porost", 601000, 1, "odd = 1"), stands1);
    EXPECT_FALSE(m_transfer->Mazano());

    // The stand is in the destination already: refused, source kept.
    Select(TStavVyberu::vybranoPOR, {"1", "1", "A", "1"});
    m_dialogs.units.push_back(std::pair {QStringLiteral("601000"), QStringLiteral("2")});
    m_dialogs.oddIds.push_back(QStringLiteral("1"));
    EXPECT_FALSE(m_transfer->Presun().copied);
    EXPECT_EQ(Messages().last(), U("Nelze kopírovat, porost už existuje."));
    EXPECT_EQ(Inside("porost", 601000, 1, "odd = 1"), stands1);

    // Rows refused: the compartment went in under -1 once; a second copy
    // finds every row there and the move keeps its source.
    Select(TStavVyberu::vybranoODD, {"1", "1"});
    ASSERT_TRUE(m_transfer->Kopiruj().Complete());
    const TTransferResult refused = m_transfer->Presun();
    // copied says that the copy ran, Complete() that no row was refused. The deletion must depend
    // on Complete(): here the copy ran, but its rows were there already under ID 1 or -1.
    EXPECT_TRUE(refused.copied);
    EXPECT_FALSE(refused.Complete());
    EXPECT_GT(refused.rows.refused, 0);
    EXPECT_TRUE(Messages().last().endsWith(U("zdroj nebyl smazán.")));
    EXPECT_EQ(Inside("porost", 601000, 1, "odd = 1"), stands1);
    // The groups under -1 are still as many as in the source, so the refused copy added no second
    // set.
    EXPECT_EQ(Inside("porost_skup", 601000, 1, "odd = 1"), Inside("porost_skup", 601000, 2, "odd_id = -1"));
    EXPECT_FALSE(m_transfer->Mazano());

    // A stand the destination lacks moves: copied there, gone here.
    Select(TStavVyberu::vybranoPOR, {"3", "3", "A", "1"});
    // Taken before the move, because afterwards the source rows are gone and nothing is left to
    // compare with.
    const QString stand = Rows("porost", 601000, 1, "odd = 3 and dil = 'A' and por = '1'");
    const TTransferResult moved = m_transfer->Presun();
    EXPECT_TRUE(moved.Complete());
    EXPECT_TRUE(m_transfer->Mazano());
    EXPECT_EQ(Inside("porost", 601000, 1, "odd = 3 and dil = 'A' and por = '1'"), 0);
    EXPECT_EQ(Inside("porost_skup", 601000, 1, "odd = 3 and dil = 'A' and por = '1'"), 0);
    // The stand has three groups. A move of the stand brings them along, unlike the stand row that
    // is added for a single group.
    EXPECT_EQ(Inside("porost_skup", 601000, 2, "odd = 3 and dil = 'A' and por = '1'"), 3);

    m_dialogs.ends.push_back(true);
    m_transfer->ZaridUkonceniTransAkce();
    EXPECT_EQ(Rows("porost", 601000, 2, "odd = 3"), stand);
    EXPECT_EQ(Psql("select count(*) from porost where lhc_kod=601000 and lhc_kod_id=1 and odd=3 and dil='A' "
                   "and por='1'"),
        "0");
    EXPECT_EQ(
        Psql("select count(*) from porost where lhc_kod=601000 and lhc_kod_id=1 and odd=1").toLongLong(),
        stands1);
}

// Rows of parc_pl_jp hang on other land, so a move has to carry them to the destination under the
// new compartment ID and remove them from the source.
TEST_F(TransferTest, MovedOtherLandTakesItsParcelsAlong)
{
    Open("transfer_parcels");
    // The row is put in through the transfer's connection, so the move sees it without a commit.
    // The insert names no columns and fills them by position; the check below finds the 120 in
    // par_cis.
    m_transfer->Connection().Exec(
        QStringLiteral("insert into parc_pl_jp select lhc_kod, lhc_kod_id, odd, odd_id, dil, por, jp, jp_id, "
                       "maj_kod, 7, 120, 3, 1 "
                       "from jine_poz where lhc_kod = 601000 and lhc_kod_id = 1 and odd = 1"));
    Select(TStavVyberu::vybranoJP, {"1", "1", "B", "1"});
    m_dialogs.units.push_back(std::pair {QStringLiteral("601000"), QStringLiteral("2")});
    m_dialogs.oddIds.push_back(QStringLiteral("9"));
    EXPECT_TRUE(m_transfer->Presun().Complete());
    // The destination had no stand under ID 9, so the move had to add the stand row for the land.
    EXPECT_EQ(Inside("porost", 601000, 2, "odd_id = 9"), 1);
    EXPECT_EQ(Inside("jine_poz", 601000, 2, "odd_id = 9"), 1);
    EXPECT_EQ(Inside("parc_pl_jp", 601000, 2, "odd_id = 9 and par_cis = 120"), 1);
    EXPECT_EQ(Inside("jine_poz", 601000, 1, "odd = 1"), 0);
    EXPECT_EQ(Inside("parc_pl_jp", 601000, 1), 0);
}

// An empty DIL or POR is a value like any other. A condition that left out empty keys would fit
// each stand of the compartment, and one "Ano" would delete them all.
TEST_F(TransferTest, AStandWithEmptyDilAndPorIsOneStandOnly)
{
    Open("transfer_blank");
    // Compartment 3 has no land parts; a stand with empty DIL and POR is
    // offered first and "Ano" deletes it alone.
    m_transfer->Connection().Exec(QStringLiteral(
        "insert into porost (lhc_kod, lhc_kod_id, odd, odd_id, dil, por) values (601000, 1, 3, 3, '', '')"));
    // Counted after the insert, so the blank stand is included and each of the stands is expected
    // to be asked about.
    const qint64 stands = Inside("porost", 601000, 1, "odd = 3");
    Select(TStavVyberu::vybranoODD, {"3", "3"});
    m_ui.queueAnswer(dx::ui::Answer::Yes);
    m_transfer->Smaz(false);
    const QStringList asked = m_ui.texts(Interaction::Kind::AskFourButton);
    ASSERT_EQ(asked.size(), stands);
    // With empty DIL and POR just the compartment number is left of the name.
    EXPECT_TRUE(asked.first().startsWith(U("Porost  3  neobsahuje")));
    EXPECT_EQ(Inside("porost", 601000, 1, "odd = 3"), stands - 1);
    EXPECT_EQ(Inside("porost", 601000, 1, "odd = 3 and dil = ''"), 0);
}

// PostgreSQL refuses further statements in a transaction after an error until it is rolled back,
// at least to a savepoint. A failed deletion must therefore be undone by itself for the earlier
// copy to survive.
TEST_F(TransferTest, AFailingStatementUndoesItsOperationOnlyAndTheTransactionGoesOn)
{
    Open("transfer_failing");
    // The exception text is chosen by the test, so it can be found again in the message shown to
    // the user.
    m_transfer->Connection().Exec(
        QStringLiteral("create function dx_refuse() returns trigger language plpgsql as "
                       "$$ begin raise exception 'bezlesi se nemaže'; end $$"));
    // The trigger fires for each bezlesi row about to be deleted. Compartment 2 has such rows, so
    // a deletion with land parts is sure to fail there.
    m_transfer->Connection().Exec(QStringLiteral(
        "create trigger dx_refuse before delete on bezlesi for each row execute function dx_refuse()"));
    // Commits the trigger ahead of the operations under test. No copy or deletion is pending, so
    // no question comes and no answer is queued.
    m_transfer->ZaridUkonceniTransAkce();
    Select(TStavVyberu::vybranoODD, {"3", "3"});
    m_dialogs.units.push_back(std::pair {QStringLiteral("601000"), QStringLiteral("2")});
    ASSERT_TRUE(m_transfer->Kopiruj().Complete());
    const qint64 groups = Inside("porost_skup", 601000, 1, "odd = 2");
    Select(TStavVyberu::vybranoODD, {"2", "2"});
    // true includes the land parts, which is what reaches the trigger.
    m_transfer->Smaz(true);
    EXPECT_TRUE(Messages().last().contains(QStringLiteral("bezlesi se nemaže")));
    // The delete is undone whole (its stand groups too); the copy stays.
    EXPECT_EQ(Inside("porost_skup", 601000, 1, "odd = 2"), groups);
    // The commit must still work after the failure, and it must bring the copy without the failed
    // deletion.
    m_dialogs.ends.push_back(true);
    m_transfer->ZaridUkonceniTransAkce();
    EXPECT_EQ(Psql("select count(*) from porost where lhc_kod=601000 and lhc_kod_id=2 and odd=3"), "7");
    EXPECT_EQ(
        Psql("select count(*) from porost_skup where lhc_kod=601000 and lhc_kod_id=1 and odd=2").toLongLong(),
        groups);
}

// A unit can be open in one transfer at a time, known by its database name, which is built from
// code and ID: 601000 and 1 give ORAC601000I1.
TEST_F(TransferTest, AUnitOpensOnceAndClosingEndsItsTransaction)
{
    Open("transfer_once");
    EXPECT_TRUE(TPlanTransfer::IsDatabaseOpen("ORAC601000I1"));
    // The second opening gives a null pointer and a message; the first transfer stays usable.
    EXPECT_EQ(TPlanTransfer::Open(kUnit, m_settings), nullptr);
    EXPECT_EQ(
        Messages().last(), U("Nelze připojit databázi. Pravděpodobně se snažíš otevří podruhé stejný LHC."));
    // Another unit opens beside it.
    auto other = TPlanTransfer::Open({"601000", "2", ""}, m_settings);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->Rows().size(), 2u);

    // Closing with a deletion pending asks; "ANO" keeps it.
    Select(TStavVyberu::vybranoJP, {"1", "1", "B", "1"});
    m_transfer->Smaz(true);
    EXPECT_EQ(m_transfer->Info(), U("Hotovo - Mazání jiného pozemku proběhlo."));
    m_dialogs.ends.push_back(true);
    // Closing handles a pending change by the same question as an explicit end. The name is free
    // as soon as this returns, while the object still exists.
    m_transfer->Zavri();
    EXPECT_FALSE(TPlanTransfer::IsDatabaseOpen("ORAC601000I1"));
    EXPECT_EQ(Psql("select count(*) from jine_poz where lhc_kod=601000 and lhc_kod_id=1 and odd=1"), "0");
    m_transfer.reset();
    // Opening the same unit again works, so closing left no trace in the record of open units.
    m_transfer = TPlanTransfer::Open(kUnit, m_settings);
    EXPECT_TRUE(m_transfer);
}

}  // namespace
