/*
 * Runs the maintenance routines on the fixture's small table set and compares the data folder
 * before and after. Where nothing may change, the comparison is byte by byte over all files
 * directly in the folder, which is stricter than comparing rows. Row counts are read through
 * separate tables, independent of the module under test. Answers to questions are queued in the
 * headless interface before the call, and the recorded interactions show afterwards whether a
 * question was asked.
 */
#include "forest/storage/paradox98/maintenance98.h"
#include "forest/storage/paradox98/paradox98fixture_test.h"

#include <QDirIterator>
#include <QFile>

using namespace p98test;

namespace {

// File contents by name, for the folder itself without its subfolders. Hidden files are included,
// so a leftover temporary file makes two snapshots differ.
std::map<QString, QByteArray> Snapshot(const QString& folder)
{
    std::map<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString f = it.next();
        QFile file(f);
        file.open(QIODevice::ReadOnly);
        out[QFileInfo(f).fileName()] = file.readAll();
    }
    return out;
}

// Opens a table of its own, so the count covers the whole file and does not depend on the module's
// cursors or open tables.
int Rows(const QString& folder, const QString& file)
{
    TTable t;
    t.SetDatabaseName(folder);
    t.SetTableName(file);
    t.Open();
    return t.RecordCount();
}

} // namespace

// Goes through "No", "Cancel" and "Yes" in that order, since the first two must leave the data
// that the third one removes.
TEST_F(Paradox98Test, WipeAsksAndTheAnswersDecide)
{
    auto m = Create();
    const auto before = Snapshot(m_data);
    m_ui.queueAnswer(dx::ui::Answer::No);
    EXPECT_EQ(SmazVse(*m, true), TWipeResult::Declined);
    m_ui.queueAnswer(dx::ui::Answer::Cancel);
    EXPECT_EQ(SmazVse(*m, true), TWipeResult::Quit);
    // One comparison covers both refusals above.
    EXPECT_EQ(Snapshot(m_data), before);
    const auto asked = m_ui.interactions(dx::ui::Interaction::Kind::AskFourButton);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].caption, QString::fromUtf8("Dotaz na úplné vymazání zdroje"));
    EXPECT_TRUE(asked[0].text.contains(QString::fromUtf8("Data obsahují 2 různých oddělení.")));

    m_ui.queueAnswer(dx::ui::Answer::Yes);
    EXPECT_EQ(SmazVse(*m, true), TWipeResult::Wiped);
    for (const char* f : {"PS.DB", "ETAZ.DB", "DREVINA.DB", "NAVRH.DB", "POSKOZ.DB", "LHC.DB", "ODDELENI.DB",
             "DILEC.DB", "POROST.DB", "PS_POZN.DB", "BEZLESI.DB", "JINE_POZ.DB"})
        EXPECT_EQ(Rows(m_data, QLatin1String(f)), 0) << f;
    // The counters stay, and the tables are open again.
    EXPECT_EQ(Snapshot(m_data)[QStringLiteral("ID.DB")], before.at(QStringLiteral("ID.DB")));
    // SmazVse closes the module's tables for the wipe, so this shows that they were opened again.
    EXPECT_TRUE(m->Table(T98::ODD).Active());
    // Nothing left to ask about.
    EXPECT_EQ(SmazVse(*m, true), TWipeResult::Wiped);
    // Still three questions, all from the calls before: with ODDELENI empty, the last call wiped
    // without asking, and no answer was queued for it.
    EXPECT_EQ(m_ui.interactions(dx::ui::Interaction::Kind::AskFourButton).size(), 3u);
}

// OST_POZ.DB stands last in the wipe order, so the failure comes when the 15 tables before it have
// already been handled. This is the hardest case for "all or nothing".
TEST_F(Paradox98Test, WipeThatFailsLeavesEveryTable)
{
    auto m = Create();
    // The module's tables are closed before one of their files is overwritten from outside.
    m->ZavriSoubory1();
    // The last table of the wipe cannot be read.
    {
        QFile f(Data(QStringLiteral("OST_POZ.DB")));
        f.open(QIODevice::WriteOnly);
        f.write("broken");
    }
    // Taken after the file was damaged, so the damaged file is part of the state that must be
    // kept.
    const auto before = Snapshot(m_data);
    EXPECT_THROW(SmazVse(*m, false), Exception);
    EXPECT_EQ(Snapshot(m_data), before);
}

// Calls the routine three times: with the column missing, with the column present, and with the
// table closed.
TEST_F(Paradox98Test, ProcHsIsAddedOnceKeepingTheCurrentStorey)
{
    auto m = Create();
    ASSERT_EQ(ReadPx(Data(QStringLiteral("ETAZ.DB"))).lengths.count("PROC_HS"), 0u);
    GoToStorey(*m);
    EXPECT_TRUE(doplnPROC_HSdoEtaze(*m));
    EXPECT_EQ(ReadPx(Data(QStringLiteral("ETAZ.DB"))).lengths.count("PROC_HS"), 1u);
    EXPECT_EQ(ReadPx(Data(QStringLiteral("ETAZ.DB"))).rows, 1);
    TTable& etaz = m->Table(T98::ETAZ);
    EXPECT_EQ(etaz.State(), dx::tables::TDataSetState::dsEdit);
    EXPECT_EQ(etaz.FieldByName(QStringLiteral("ID")).AsInteger(), 50);
    // The routine leaves the row in edit mode. Cancelling ends that without writing, so the
    // snapshots around the second call can be equal.
    etaz.Cancel();
    const auto before = Snapshot(m_data);
    EXPECT_TRUE(doplnPROC_HSdoEtaze(*m));
    etaz.Cancel();
    EXPECT_EQ(Snapshot(m_data), before);
    EXPECT_TRUE(Messages().isEmpty());
    // A closed table stays closed.
    etaz.Close();
    EXPECT_TRUE(doplnPROC_HSdoEtaze(*m));
    EXPECT_FALSE(etaz.Active());
}

TEST_F(Paradox98Test, ServiceRoutines)
{
    auto m = Create();
    EXPECT_EQ(AdresarTabulek(*m), m->DataDirectory());
    EXPECT_EQ(QFileInfo(AdresarPHS(*m)).fileName(), QStringLiteral("PHS"));

    // Compartments of the category table, each once.
    EXPECT_TRUE(vyhledejQ_KategPor(*m).empty());
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Nemohu otevřít tabulku KategPor.db")});
    // The file name differs in case from the "KategPor.db" that the routine asks for and must be
    // found all the same. Compartment 3 is listed twice, and the rows are not in ascending order
    // of entry.
    MakeTable(m_phs, QStringLiteral("KATEGPOR.DB"), {I("ODD"), S("DIL", 2), F("ID")}, QStringLiteral("ODD;DIL;ID"),
        {{3, "a", 1}, {1, "a", 2}, {3, "b", 3}});
    EXPECT_EQ(vyhledejQ_KategPor(*m), (std::vector<int>{1, 3}));

    // Compartment rows hang under the header row again.
    {
        // Every VAZBA is set to a wrong value first, so the check below can only pass if
        // DoplnIDdoODDELENI rewrote all rows. The block closes this table before that call.
        TTable odd;
        odd.SetDatabaseName(m_data);
        odd.SetTableName(QStringLiteral("ODDELENI.DB"));
        odd.Open();
        for (odd.First(); !odd.Eof(); odd.Next()) {
            odd.Edit();
            odd.FieldByName(QStringLiteral("VAZBA")).SetAsInteger(99);
            odd.Post();
        }
    }
    DoplnIDdoODDELENI(*m);
    TTable odd;
    odd.SetDatabaseName(m_data);
    odd.SetTableName(QStringLiteral("ODDELENI.DB"));
    odd.Open();
    ASSERT_EQ(odd.RecordCount(), 2);
    // 1 is the ID of the fixture's header row.
    for (odd.First(); !odd.Eof(); odd.Next()) EXPECT_EQ(odd.FieldByName(QStringLiteral("VAZBA")).AsInteger(), 1);

    // Clears the message left by the missing category table, so that exactly one is expected
    // below.
    m_ui.clear();
    EXPECT_TRUE(testujPrejmAdresare(*m, QStringLiteral("Přejmenování")));
    // The folder must be back under its own name after the trial rename.
    EXPECT_TRUE(QFileInfo(m_data).isDir());
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages().first().endsWith(QString::fromUtf8(" se dá.")));

    m_ui.clear();
    VypisOtevreneTabulky(*m);
    // Unit tables are listed by component name, so the compartment table appears as TB_ODD and not
    // as ODDELENI.DB.
    EXPECT_TRUE(Messages().contains(QStringLiteral("dataset \"TB_ODD\" je aktivni.\"")));
}
