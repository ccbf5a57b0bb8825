// The unit list of the server plan database: opening, closing, the links of
// the tables, positioning, and the local table of species rows.
#include "forest/storage/serverplan/unitlistfixture_test.h"
#include "platform/paths/paths.h"
#include "platform/tables/tables.h"

extern "C" {
#include <paradox.h>
}

using namespace dx::plandb;
using namespace dx::plandb::test;
using Kind = dx::ui::Interaction::Kind;

namespace {

QStringList Units(TServerRows& list)
{
    QStringList out;
    for (int r = 0; r < list.RecordCount(); ++r)
        out.append(list.Text(r, QStringLiteral("lhc_kod")) + QLatin1Char('/')
            + list.Text(r, QStringLiteral("lhc_kod_id")));
    return out;
}

// The rows' key columns, one line each, in the set's order.
QStringList Keys(TServerRows& rows)
{
    QStringList out;
    for (int r = 0; r < rows.RecordCount(); ++r) {
        QStringList key;
        for (const QString& k : rows.KeyFields()) key.append(rows.Text(r, k));
        out.append(key.join(QLatin1Char('|')));
    }
    return out;
}

}  // namespace

TEST_F(UnitListFixture, OpensTheListInKeyOrderAndKeepsTheCurrentUnitWhenShownAgain)
{
    Open("unitlist_open");
    m_list->SetVisible(true);
    ASSERT_TRUE(m_list->OtevriLHC());
    EXPECT_EQ(Units(m_list->QuLHC()), QStringList({"601000/1", "601000/2", "601001/1"}));
    EXPECT_EQ(Unit(), QStringLiteral("601000/1"));
    EXPECT_EQ(m_progress,
        QStringList({"Přihašení do databáze", "Otvírám tabulku QuLHC", "Tabulka LHC nastavena."}));
    EXPECT_TRUE(m_list->LHP_DATABASE().InTransaction());

    // Shown again: the list is reopened (a unit added meanwhile appears) and
    // stays on its unit; no second login.
    m_list->QuLHC().MoveTo(2);
    Psql(QStringLiteral("insert into lhc (lhc_kod, lhc_kod_id, lhc_naz) values (600999, 1, 'Nový')"));
    ASSERT_TRUE(m_list->OtevriLHC());
    EXPECT_EQ(m_list->QuLHC().RecordCount(), 4);
    EXPECT_EQ(Unit(), QStringLiteral("601001/1"));
    EXPECT_EQ(m_dialogs.logins, 1);
    // Not shown: the list starts on its first unit.
    m_list->SetVisible(false);
    ASSERT_TRUE(m_list->OtevriLHC());
    EXPECT_EQ(Unit(), QStringLiteral("600999/1"));

    // Closing commits and disconnects, also with nothing changed.
    m_progress.clear();
    m_list->ZavriTabulky();
    EXPECT_TRUE(m_progress.contains(QStringLiteral("Zavíráni tabulky commit")));
    EXPECT_EQ(m_progress.first(), QStringLiteral("Zavíráni tabulek PREKRYV "));
    EXPECT_EQ(m_progress.last(), QStringLiteral("Tabulky zavřeny"));
    EXPECT_FALSE(m_list->LHP_DATABASE().IsOpen());
    EXPECT_FALSE(m_list->QuLHC().Active());
    EXPECT_FALSE(m_list->CurrentUnit());
}

TEST_F(UnitListFixture, ACancelledLoginOpensNothingAndSaysSo)
{
    Open("unitlist_nologin");
    m_dialogs.loginAnswers = false;
    EXPECT_FALSE(m_list->OtevriLHC());
    EXPECT_FALSE(m_list->OtevriTabulky());
    EXPECT_EQ(m_ui.texts(Kind::Message),
        QStringList({"Databáze LHC nebude otevřena.", "V datbázi LHC nebudou tabulky otevřeny."}));
    EXPECT_FALSE(m_list->QuLHC().Active());
    EXPECT_FALSE(m_list->TU("POROST").Active());
    // The form stays usable: the next login opens the list.
    m_dialogs.loginAnswers = true;
    EXPECT_TRUE(m_list->OtevriLHC());
    EXPECT_EQ(m_list->QuLHC().RecordCount(), 3);
}

TEST_F(UnitListFixture, TheLinksShowTheRowsUnderTheCurrentRowOfTheMaster)
{
    Open("unitlist_links");
    ASSERT_TRUE(m_list->OtevriLHC());
    m_list->QuLHC().MoveTo(1);  // 601000/2

    // Full tree: the stands of the current unit, the categories and groups
    // of the current stand, the storeys of the current group, ...
    m_list->NastavVazbyVTabulkach();
    EXPECT_EQ(m_progress.last(), QStringLiteral("Vazby nastaveny"));
    EXPECT_EQ(Unit(), QStringLiteral("601000/2"));
    TServerRows& stands = m_list->TU("POROST");
    EXPECT_EQ(stands.RecordCount(), Count("porost", 601000, 2));
    EXPECT_EQ(Keys(stands).join('\n'),
        Psql("select concat_ws('|', lhc_kod, lhc_kod_id, odd, odd_id, dil, por) from porost "
             "where lhc_kod=601000 and lhc_kod_id=2 order by odd, odd_id, dil, por"));
    const QString groupsOfStand
        = "select count(*) from porost_skup where (lhc_kod, lhc_kod_id, odd, odd_id, dil, "
          "por) = (601000, 2, %1, %2, '%3', '%4')";
    for (int row : {0, 3, stands.RecordCount() - 1}) {
        stands.MoveTo(row);
        const QString expected = Psql(groupsOfStand.arg(stands.FieldText("odd"), stands.FieldText("odd_id"),
            stands.FieldText("dil"), stands.FieldText("por")));
        EXPECT_EQ(QString::number(m_list->TU("POROST_SKUP").RecordCount()), expected) << row;
        EXPECT_EQ(m_list->TU("ETAZ").FieldText("psk"), m_list->TU("POROST_SKUP").FieldText("psk"));
    }
    EXPECT_EQ(m_list->TU("DREVINA").MasterSource(), &m_list->TU("ETAZ"));
    EXPECT_EQ(m_list->TU("PARC_PL_JP").MasterSource(), &m_list->TU("JINE_POZ"));

    // Whole unit: every table holds all rows of the current unit, in the
    // order of its key.
    m_list->QuLHC().MoveTo(0);  // 601000/1
    m_list->NastavVazbyVTabulkachProLHC();
    EXPECT_EQ(Unit(), QStringLiteral("601000/1"));
    EXPECT_EQ(m_list->TU("DREVINA").RecordCount(), Count("drevina", 601000, 1));
    EXPECT_EQ(Keys(m_list->TU("SKODY")).join('\n'),
        Psql("select concat_ws('|', lhc_kod, lhc_kod_id, odd, odd_id, dil, por, psk, etaz, dr_zkr, poskoz_d) "
             "from skody where lhc_kod=601000 and lhc_kod_id=1 "
             "order by odd, odd_id, dil, por, psk, etaz, dr_zkr, poskoz_d"));
    // Moving the unit moves every table.
    m_list->QuLHC().MoveTo(2);
    EXPECT_EQ(m_list->TU("ETAZ").RecordCount(), Count("etaz", 601001, 1));

    // Species under storeys: the species of the current storey only.
    m_list->NastavVazbyVTabulkachProDreviny();
    EXPECT_TRUE(m_progress.contains(QStringLiteral("Provádim LHC gotoBookmark")));
    EXPECT_EQ(m_progress.last(), QStringLiteral("Vazby pro Dreviny nastaveny"));
    EXPECT_EQ(Unit(), QStringLiteral("601001/1"));
    TServerRows& storeys = m_list->TU("ETAZ");
    EXPECT_EQ(storeys.RecordCount(), Count("etaz", 601001, 1));
    storeys.MoveTo(1);
    EXPECT_EQ(QString::number(m_list->TU("DREVINA").RecordCount()),
        Psql(QString(
            "select count(*) from drevina where (lhc_kod, lhc_kod_id, odd, odd_id, dil, por, psk, etaz) "
            "= (601001, 1, %1, %2, '%3', '%4', '%5', '%6')")
                 .arg(storeys.FieldText("odd"), storeys.FieldText("odd_id"), storeys.FieldText("dil"),
                     storeys.FieldText("por"), storeys.FieldText("psk"), storeys.FieldText("etaz"))));

    // No links: each table shows all its rows.
    m_list->ZrusVazbyVTabulkach();
    EXPECT_EQ(m_progress.last(), QStringLiteral("Vazby zruseny"));
    EXPECT_EQ(QString::number(m_list->TU("POROST").RecordCount()), Psql("select count(*) from porost"));
    EXPECT_EQ(m_list->TU("POROST").MasterSource(), nullptr);
    EXPECT_EQ(m_dialogs.logins, 1);
}

TEST_F(UnitListFixture, PositioningStopsAtTheFirstUnitNotBelowTheOneAsked)
{
    Open("unitlist_position");
    Psql("insert into lhc (lhc_kod, lhc_kod_id) values (601002, 5), (601003, 1)");
    ASSERT_TRUE(m_list->OtevriLHC());
    // 601000/1, 601000/2, 601001/1, 601002/5, 601003/1
    struct Case {
        qint64 code, id;
        const char* expected;
    };
    const Case cases[] = {
        {601000, 2, "601000/2"}, {601001, 0, "601001/1"},
        {600000, 9, "601000/1"},  // below every code: the first unit
        {999999, 1, "601003/1"},  // above every code: the last unit
        {601000, 3, "601002/5"},  // an ID above the code's: on to the first ID not below it
        {601001, 4, "601002/5"}, {601003, 7, "601003/1"},  // past the end: the last unit
    };
    for (const Case& c : cases) {
        m_list->QuLHC().MoveTo(4);
        m_list->nastavQuLHC(c.code, c.id);
        EXPECT_EQ(Unit(), QLatin1String(c.expected)) << c.code << "/" << c.id;
    }
    // An empty list has no current unit.
    Psql("delete from lhc");
    m_list->nastavQuLHC(601000, 1);
    EXPECT_EQ(m_list->QuLHC().RecordCount(), 0);
    EXPECT_FALSE(m_list->CurrentUnit());
    EXPECT_TRUE(m_list->QuLHC().Eof());
}

TEST_F(UnitListFixture, TheSpeciesTableHoldsEverySpeciesOfEachStoreyAndAStoreyWithoutSpecies)
{
    Open("unitlist_species");
    const QString root = m_dir.filePath("root");
    ASSERT_TRUE(QDir().mkpath(root));
    dx::paths::setWritableRoot(root);
    // A storey without species, and a species code with a blank inside.
    Psql("insert into etaz (lhc_kod, lhc_kod_id, odd, odd_id, dil, por, psk, etaz) select lhc_kod, "
         "lhc_kod_id, "
         "odd, odd_id, dil, por, psk, 'Z9' from porost_skup where lhc_kod=601000 and lhc_kod_id=1 "
         "order by odd, odd_id, dil, por, psk limit 1");
    Psql("update drevina set dr_zkr='S M' where lhc_kod=601000 and lhc_kod_id=1 and odd=1 and dr_zkr='SM'");
    ASSERT_TRUE(m_list->OtevriLHC());

    dx::tables::TTable table;
    const int written = m_list->TabulkaDrevinychRad1(table);
    EXPECT_TRUE(m_progress.contains(QStringLiteral("Tvořím tabulku TbKoIDC1")));
    EXPECT_EQ(m_list->Links(), TLinks::WholeUnit);

    // What the table must hold, from the server: each storey with each of
    // its species (or none), numbered in the walk's order.
    const QStringList expected = Psql(
        "select concat_ws('|', e.odd, e.dil, e.por, e.psk, e.etaz, coalesce(replace(d.dr_zkr, ' ', ''), ''), "
        "row_number() over (order by e.odd, e.odd_id, e.dil, e.por, e.psk, e.etaz, d.dr_zkr)) "
        "from etaz e left join drevina d using (lhc_kod, lhc_kod_id, odd, odd_id, dil, por, psk, etaz) "
        "where e.lhc_kod=601000 and e.lhc_kod_id=1 order by 1")
                                     .split('\n');
    EXPECT_EQ(written, expected.size());
    EXPECT_TRUE(expected.contains(QRegularExpression("^1\\|A\\|1\\|[^|]*\\|Z9\\|\\|\\d+$")));
    EXPECT_TRUE(expected.filter("|SM|").size() > 0);
    table.Close();

    // pxlib reads the file.
    const QString file = QDir(root).filePath("TBKoIDC1.DB");
    pxdoc_t* px = PX_new();
    ASSERT_GE(PX_open_file(px, QFile::encodeName(file).constData()), 0);
    ASSERT_EQ(PX_get_num_records(px), written);
    EXPECT_EQ(px->px_head->px_primarykeyfields, 7);
    std::vector<char> buf(size_t(PX_get_recordsize(px)));
    const int offsets[] = {0, 4, 5, 6, 26, 29, 32};
    const int sizes[] = {4, 1, 1, 20, 3, 3, 8};
    QStringList read;
    for (int r = 0; r < PX_get_num_records(px); ++r) {
        ASSERT_TRUE(PX_get_record(px, r, buf.data())) << r;
        QStringList cells;
        long odd = 0;
        ASSERT_GT(PX_get_data_long(px, buf.data() + offsets[0], sizes[0], &odd), 0);
        cells.append(QString::number(odd));
        for (int f = 1; f <= 5; ++f) {
            char* text = nullptr;
            const int got = PX_get_data_alpha(px, buf.data() + offsets[f], sizes[f], &text);
            cells.append(got > 0 ? QString::fromLatin1(text) : QString());
            if (text) px->free(px, text);
        }
        double id = 0;
        ASSERT_GT(PX_get_data_double(px, buf.data() + offsets[6], sizes[6], &id), 0);
        cells.append(QString::number(qint64(id)));
        read.append(cells.join('|'));
    }
    PX_close(px);
    PX_delete(px);
    read.sort();
    QStringList sortedExpected = expected;
    sortedExpected.sort();
    EXPECT_EQ(read, sortedExpected);
}
