// Saving a compartment to a plan database made from the schema files, read
// back with the sqlite3 tool: values and colour twins, identities taken
// over, updates in place, deletions, and a save that fails or is killed
// leaving the database as it was.
#include "forest/storage/sqlite/litefixture_test.h"
#include "forest/storage/sqlite/litesave.h"
#include "forest/storage/sqlite/litewriter.h"

#include "forest/element/columns.h"
#include "forest/records/colourmarks.h"
#include "platform/tables/detailquery.h"

#include "forest/storage/sqlite/litereader.h"
#include "forest/storage/sqlite/sourcelite.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>
#include <utility>

#include <csignal>
#include <functional>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

template <class T> T* Add(TLesniMnozina* set)
{
    auto* r = new T;
    set->AddElement(r);
    return r;
}

void Set(TElement* r, const char* name, const TPropValue& v)
{
    const TColumnDef* c = FindColumn(&r->ClassType(), name);
    ASSERT_NE(c, nullptr) << name;
    WriteColumnValue(r, c, v);
}

class LiteSave : public LiteUnitTest {
protected:
    void SetUp() override
    {
        LiteUnitTest::SetUp();
        QFile::remove(PlanPath());
        const QString schema = QStringLiteral(DX_PLAN_SCHEMA);
        Sqlite3(PlanPath(), QStringLiteral(".read ") + schema);
        Exec(PlanPath(), QStringLiteral("insert into lhc (ID, LHC_KOD) values (1, 123456)"));
        m_odd = std::make_unique<TOddeleni>();
        m_odd->SetODD(7);
        m_dil = Add<TDilec>(m_odd->DilecMN());
        m_dil->SetDIL(QStringLiteral("a"));
        m_por = Add<TPorost>(m_dil->PorostMN());
        m_por->SetPOR(QStringLiteral("1"));
        Set(m_por, "POR_TEXT", TPropValue(QStringLiteral("Text porostu")));
        m_psk = Add<TPorostniSkupina>(m_por->PorostniSkupinaMN());
        m_psk->SetPSK(QStringLiteral("1"));
        m_etaz = Add<TEtaz>(m_psk->EtazMN());
        m_etaz->SetETAZ(QStringLiteral("1"));
        Set(m_etaz, "VEK", TPropValue(qint64(85)));
        Set(m_etaz, "ETAZ_PS", TPropValue(2.75));
        Set(m_etaz, "Rok_zjisteni_zasoby", TPropValue(qint64(1987)));
        m_sm = Add<TDrevina>(m_etaz->DrevinaMN());
        m_sm->SetDR_ZKR(QStringLiteral("SM"));
        Set(m_sm, "ZAST", TPropValue(qint64(60)));
        Set(m_sm, "VYCETNI_ZAKLADNA", TPropValue(12.5));
        VlastnostiMNCreateKdyzNejsou(m_sm);
        SetBarva(m_sm, QStringLiteral("ZAST"), clAqua);
        auto* damage = Add<TPoskozeni>(m_sm->PoskozeniMN());
        Set(damage, "POSKOZ_D", TPropValue(qint64(2)));
        Set(damage, "POSKOZ_R", TPropValue(qint64(3)));
        auto* bzl = Add<TBezlesi>(m_por->BezlesiMN());
        Set(bzl, "BZL", TPropValue(qint64(3)));
    }

    QString Q(const QString& sql) { return Sqlite3(PlanPath(), sql).join(QLatin1Char('|')); }
    QString Dump() { return Sqlite3(PlanPath(), QStringLiteral(".dump")).join(QLatin1Char('\n')); }

    std::unique_ptr<TOddeleni> m_odd;
    TDilec* m_dil = nullptr;
    TPorost* m_por = nullptr;
    TPorostniSkupina* m_psk = nullptr;
    TEtaz* m_etaz = nullptr;
    TDrevina* m_sm = nullptr;
};

TEST_F(LiteSave, WritesTheTreeAndEveryRecordTakesOverItsRow)
{
    auto m = OpenModule();
    ASSERT_TRUE(UlozOddeleniLite(*m_odd, *m, VcetneBarvy1));
    EXPECT_EQ(Q("select count(*) from Oddeleni where ODD = 7"), "1");
    // Each row hangs under its parent's row and repeats the designations.
    EXPECT_EQ(Q("select d.ODD, d.DIL from dilec d join Oddeleni o on d.VAZBA = o.ID"), "7|a");
    EXPECT_EQ(
        Q("select e.ODD, e.DIL, e.POR, trim(e.PSK), trim(e.ETAZ) from etaz e join ps s on e.VAZBA = s.ID"),
        "7|a|1|1|1");
    EXPECT_EQ(Q("select p.Druh_poskozeni, p.Stupen_poskozeni, trim(p.DR_ZKR) from poskoz p join drevina d on "
                "p.VAZBA = d.ID"),
        "2|3|SM");
    EXPECT_EQ(Q("select BZL, POR from bezlesi"), "3|1");
    for (TObecnyLesniPrvek* r :
        std::initializer_list<TObecnyLesniPrvek*> {m_odd.get(), m_dil, m_por, m_psk, m_etaz, m_sm}) {
        EXPECT_GT(r->RId(), 0) << r->ClassName().toStdString();
        EXPECT_FALSE(r->BylNoveVytvoren()) << r->ClassName().toStdString();
    }
    EXPECT_EQ(Q(QStringLiteral("select VAZBA from drevina where ID = %1").arg(m_sm->RId())),
        QString::number(m_etaz->RId()));
}

// Column cases: numbers, texts, conversions, colour twins and empty values.
TEST_F(LiteSave, ColumnCases)
{
    Set(m_sm, "IMISE", TPropValue(QStringLiteral("0/1")));
    auto m = OpenModule();
    ASSERT_TRUE(UlozOddeleniLite(*m_odd, *m, VcetneBarvy1));
    struct Case {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"select ZAST from drevina", "60"},
        {"select VYCETNI_ZAKLADNA from drevina", "12.5"},
        {"select ZAST_br from drevina", "5"},             // aqua mark
        {"select VYSKA_br from drevina", "0"},            // the plain mark
        {"select VEK_br from etaz", "-1"},                // a record without marks
        {"select IMISE from drevina", "01"},              // "0/1" stored as "01"
        {"select quote(STAV_ZPRAC) from drevina", "''"},  // always empty
        {"select VEK from etaz", "85"},
        {"select ETAZ_PS from etaz", "2.75"},
        {"select Rok_zjisteni_zasoby from etaz", "87"},
        {"select POR_TEXT from porost", "Text porostu"},
        {"select quote(ZVL_STATUS) from porost", "''"},  // no special status
        {"select KATEGORIE from porost", "0"},           // no category
        {"select typeof(ODD) from etaz", "integer"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Q(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected)) << c.sql;
}

// A storey's species are written in the order of their shares, greatest
// first, equal shares in their order: new rows take their IDs in that order
// (read with the sqlite3 tool).
TEST_F(LiteSave, SpeciesAreWrittenInTheOrderOfTheirShares)
{
    for (const auto& [code, share] : {std::pair {"BK", 10}, {"DB", 80}, {"JD", 10}}) {
        auto* d = Add<TDrevina>(m_etaz->DrevinaMN());
        d->SetDR_ZKR(QString::fromLatin1(code));
        Set(d, "ZAST", TPropValue(qint64(share)));
    }
    auto m = OpenModule();
    ASSERT_TRUE(UlozOddeleniLite(*m_odd, *m, VcetneBarvy1));
    EXPECT_EQ(Q("select trim(DR_ZKR) || ':' || ZAST from drevina order by ID"), "DB:80|SM:60|BK:10|JD:10");
}

TEST_F(LiteSave, WithoutColoursNoTwinIsTouched)
{
    auto m = OpenModule();
    ASSERT_TRUE(UlozOddeleniLite(*m_odd, *m, BezBarvy1));
    EXPECT_EQ(Q("select ZAST_br, DR_ZKR_br from drevina"), "-1|-1");
}

TEST_F(LiteSave, SecondSaveUpdatesInPlace)
{
    auto m = OpenModule();
    ASSERT_TRUE(UlozOddeleniLite(*m_odd, *m, VcetneBarvy1));
    const QString idBefore = Q("select ID from drevina");
    const QString counts
        = QStringLiteral("select (select count(*) from Oddeleni)||','||(select count(*) from "
                         "dilec)||','||(select count(*) from porost)"
                         "||','||(select count(*) from ps)||','||(select count(*) from etaz)||','||(select "
                         "count(*) from drevina)"
                         "||','||(select count(*) from poskoz)||','||(select count(*) from bezlesi)");
    EXPECT_EQ(Q(counts), "1,1,1,1,1,1,1,1");
    ASSERT_TRUE(UlozOddeleniLite(*m_odd, *m, VcetneBarvy1));
    EXPECT_EQ(Q(counts), "1,1,1,1,1,1,1,1");

    // Edit, save, and the same row holds the new value.
    Set(m_sm, "ZAST", TPropValue(qint64(70)));
    m_sm->SetBylEditovan(true);
    m_sm->PoskozeniMN()->Get(0);
    ASSERT_TRUE(UlozOddeleniLite(*m_odd, *m, VcetneBarvy1));
    EXPECT_EQ(Q("select ID, ZAST from drevina"), idBefore + "|70");
    EXPECT_EQ(Q(counts), "1,1,1,1,1,1,1,1");

    // A new species in the stored storey gets a row of its own.
    auto* bk = Add<TDrevina>(m_etaz->DrevinaMN());
    bk->SetDR_ZKR(QStringLiteral("BK"));
    ASSERT_TRUE(UlozOddeleniLite(*m_odd, *m, VcetneBarvy1));
    EXPECT_EQ(Q("select trim(DR_ZKR) from drevina order by ID"), "SM|BK");
    ASSERT_TRUE(UlozOddeleniLite(*m_odd, *m, VcetneBarvy1));
    EXPECT_EQ(Q("select count(*) from drevina"), "2");
}

TEST_F(LiteSave, DeletedRecordsLoseTheirRowsWithEverythingBelow)
{
    auto m = OpenModule();
    ASSERT_TRUE(UlozOddeleniLite(*m_odd, *m, VcetneBarvy1));
    m_etaz->PresunDoSmazDrevina(m_sm);
    ASSERT_EQ(m_etaz->SmazanyDrevinaMN()->Count(), 1);
    ASSERT_TRUE(UlozOddeleniLite(*m_odd, *m, VcetneBarvy1));
    EXPECT_EQ(Q("select count(*) from drevina"), "0");
    EXPECT_EQ(Q("select count(*) from poskoz"), "0");
    EXPECT_EQ(m_etaz->SmazanyDrevinaMN()->Count(), 0);  // freed after the save

    m_dil->PresunDoSmazPorost(m_por);
    ASSERT_TRUE(UlozOddeleniLite(*m_odd, *m, VcetneBarvy1));
    EXPECT_EQ(Q("select (select count(*) from porost)+(select count(*) from ps)+(select count(*) from etaz)"
                "+(select count(*) from bezlesi)"),
        "0");
    EXPECT_EQ(Q("select count(*) from dilec"), "1");
}

// A write that fails midway (a trigger raises on the species row) leaves
// the database as it was, the records as they were, and is reported.
TEST_F(LiteSave, FailureLeavesTheDatabaseAsItWas)
{
    Exec(PlanPath(),
        QStringLiteral("create trigger no_species before insert on drevina "
                       "begin select raise(abort, 'species refused'); end"));
    auto m = OpenModule();
    const QString before = Dump();
    EXPECT_FALSE(UlozOddeleniLite(*m_odd, *m, VcetneBarvy1));
    m.reset();
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(m_odd->RId(), -1);
    EXPECT_TRUE(m_psk->BylNoveVytvoren());
    bool reported = false;
    for (const auto& i : m_ui.interactions())
        reported |= i.text.contains(QStringLiteral("nebylo uloženo"))
            && i.text.contains(QStringLiteral("species refused"));
    EXPECT_TRUE(reported);

    // Once the obstacle is gone the same records save whole.
    Exec(PlanPath(), QStringLiteral("drop trigger no_species"));
    m = OpenModule();
    ASSERT_TRUE(UlozOddeleniLite(*m_odd, *m, VcetneBarvy1));
    EXPECT_EQ(Q("select count(*) from drevina"), "1");
}

// A writer with a message of its own shows it when its row cannot be
// written, and the save stops with nothing written.
TEST_F(LiteSave, WritersThatReportTheirOwnFailuresShowTheirMessage)
{
    struct Case {
        const char* table;
        QString message;
    };
    const std::vector<Case> cases = {
        {"bezlesi",
            QString::fromUtf8("Chyba při ukládání bezlesí : ") + m_por->BezlesiMN()->At(0)->CeleOznaceni()},
        {"etaz",
            QString::fromUtf8("Nemohu uložit etáž \"") + m_etaz->CeleOznaceni()
                + QString::fromUtf8("\" do tabulky DB ic=35")},
        {"drevina", QStringLiteral("45c")},
        {"dilec", QStringLiteral("chyb UlozPolozkyDilce_DBVCL:")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        m_ui.clear();
        Exec(PlanPath(),
            QStringLiteral(
                "create trigger refuse before insert on %1 begin select raise(abort, 'refused'); end")
                .arg(QLatin1String(c.table)));
        auto m = OpenModule();
        const QString before = Dump();
        EXPECT_FALSE(UlozOddeleniLite(*m_odd, *m, VcetneBarvy1));
        m.reset();
        EXPECT_EQ(Dump(), before);
        QStringList messages;
        for (const auto& i : m_ui.interactions(dx::ui::Interaction::Kind::Message)) messages << i.text;
        ASSERT_EQ(messages.size(), 2) << messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(messages[0].startsWith(c.message)) << messages[0].toStdString();
        EXPECT_TRUE(messages[1].contains(QString::fromUtf8("nebylo uloženo"))) << messages[1].toStdString();
        Exec(PlanPath(), QStringLiteral("drop trigger refuse"));
    }
}

// The save of a new compartment of a unit shows its progress texts through
// the user-interaction service, in the order of the writing.
TEST_F(LiteSave, ANewCompartmentOfAUnitShowsItsProgress)
{
    auto* unit = new TLHC;
    std::unique_ptr<TLHC> owner(unit);
    TOddeleni* odd = m_odd.release();
    unit->OddeleniMN()->AddElement(odd);
    auto m = OpenModule();
    ASSERT_TRUE(UlozOddeleniLite(*odd, *m, BezBarvy1));
    QStringList texts;
    for (const auto& i : m_ui.interactions(dx::ui::Interaction::Kind::ProgressText)) texts << i.text;
    EXPECT_EQ(texts,
        (QStringList {QStringLiteral("V UlozOddeleni_DB98 7"), QStringLiteral("Pred uloz polozky 7"),
            QStringLiteral("Za uloz polozky 7"), QStringLiteral("Pred uloz dilec  7a"),
            QStringLiteral("Pred uloz porost  ") + m_por->CeleOznaceni(), QStringLiteral("Za uloz dilec  7a"),
            QStringLiteral("Pred afterInsert 7"), QStringLiteral("Koncim UlozOddeleni_DB98 7")}));
    // Saving it again writes in place and shows none.
    m_ui.clear();
    m_por->SetBylEditovan(true);
    ASSERT_TRUE(UlozOddeleniLite(*odd, *m, BezBarvy1));
    EXPECT_TRUE(m_ui.interactions(dx::ui::Interaction::Kind::ProgressText).empty());
}

// A new compartment's rows are inserted once, whole (a table that refuses
// every update does not stop the save), their IDs taken in one block per
// table (consecutive, the counter left on the last), and the module's
// queries show them afterwards without the plan being read again.
TEST_F(LiteSave, NewRowsAreInsertedOnceWithIdsInOneBlockAndShownWithoutReadingThePlanAgain)
{
    for (const char* code : {"BK", "JD"})
        Add<TDrevina>(m_etaz->DrevinaMN())->SetDR_ZKR(QString::fromLatin1(code));
    for (const char* table : {"Oddeleni", "dilec", "porost", "ps", "etaz", "drevina", "poskoz", "bezlesi"})
        Exec(PlanPath(),
            QStringLiteral(
                "create trigger no_update_%1 before update on %1 begin select raise(abort, 'updated'); "
                "end")
                .arg(QLatin1String(table)));
    auto m = OpenModule();
    ASSERT_EQ(m->FinderSetCount(), 1u);
    ASSERT_TRUE(UlozOddeleniLite(*m_odd, *m, VcetneBarvy1));
    EXPECT_EQ(Q("select group_concat(trim(DR_ZKR) || ':' || ZAST, ',') from drevina"), "SM:60,BK:0,JD:0");
    const QString ids = Q("select group_concat(ID, ',') from (select ID from drevina order by ID)");
    const qint64 first = ids.section(QLatin1Char(','), 0, 0).toLongLong();
    EXPECT_EQ(ids, QStringLiteral("%1,%2,%3").arg(first).arg(first + 1).arg(first + 2));
    EXPECT_EQ(Q("select ID from id where upper(TABULKA) = 'DREVINA'"), QString::number(first + 2));
    EXPECT_EQ(Q("select count(*) from Oddeleni"), "1");
    // Not read again (each reading makes a new set of finders), yet showing
    // the new rows: the compartment query stands on the saved compartment,
    // the storey's query on its three species.
    EXPECT_EQ(m->FinderSetCount(), 1u);
    dx::tables::TQuery& odd = m->Query(TLiteTable::Odd);
    ASSERT_EQ(odd.RecordCount(), 1);
    EXPECT_EQ(odd.FieldByName(QStringLiteral("ID")).AsInteger(), m_odd->RId());
    EXPECT_EQ(m->Query(TLiteTable::DR).RecordCount(), 3);
    EXPECT_EQ(m->Query(TLiteTable::DR).FieldByName(QStringLiteral("VAZBA")).AsInteger(), m_etaz->RId());
}

// A process killed in the middle of a save loses nothing saved before and
// leaves a sound database.
TEST_F(LiteSave, KillDuringSaveKeepsThePreviousSave)
{
    {
        auto m = OpenModule();
        ASSERT_TRUE(UlozOddeleniLite(*m_odd, *m, VcetneBarvy1));
    }
    const QString before = Dump();
    // A new stand group with a storey and species: the kill comes when the
    // species row is posted, after the stand group and storey rows.
    auto* psk2 = Add<TPorostniSkupina>(m_por->PorostniSkupinaMN());
    psk2->SetPSK(QStringLiteral("2"));
    auto* et2 = Add<TEtaz>(psk2->EtazMN());
    et2->SetETAZ(QStringLiteral("1"));
    Add<TDrevina>(et2->DrevinaMN())->SetDR_ZKR(QStringLiteral("BO"));
    fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto m = OpenModule();
        m->RawQuery(TLiteTable::DR).SetBeforePost([](dx::tables::TDataSet&) { raise(SIGKILL); });
        UlozOddeleniLite(*m_odd, *m, VcetneBarvy1);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(Q("pragma integrity_check"), "ok");
    EXPECT_EQ(Dump(), before);
}

// The statements a connection runs, as their text (SQLite's trace).
class TStatementTrace {
public:
    explicit TStatementTrace(dx::tables::TSqlConnection& c) : m_db(static_cast<sqlite3*>(c.Handle()))
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &TStatementTrace::Seen, this);
    }
    ~TStatementTrace() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    // The updates among them.
    QStringList Updates() const
    {
        return m_statements.filter(
            QRegularExpression(QStringLiteral("^\\s*update"), QRegularExpression::CaseInsensitiveOption));
    }
    // Those that read the rows of a compartment for its digest.
    QStringList DigestReads() const
    {
        return m_statements.filter(QRegularExpression(
            QStringLiteral("^\\s*select t0\\.\\* from"), QRegularExpression::CaseInsensitiveOption));
    }

private:
    static int Seen(unsigned, void* self, void*, void* text)
    {
        static_cast<TStatementTrace*>(self)->m_statements
            << QString::fromUtf8(static_cast<const char*>(text));
        return 0;
    }
    sqlite3* m_db;
    QStringList m_statements;
};

// A save after an edit of one column updates that one row, naming that one
// column; an edited record whose values are those of its row, and every
// record not edited, costs no statement. Every other cell of the database
// stays as it was (dumped by the sqlite3 tool, the one cell put back).
TEST_F(LiteSave, AnEditWritesOnlyTheChangedCellsOfItsRow)
{
    auto m = OpenModule();
    ASSERT_TRUE(UlozOddeleniLite(*m_odd, *m, VcetneBarvy1));
    const QString before = Dump();
    Exec(PlanPath(), QStringLiteral("create table updated (tbl text, id integer)"));
    for (const char* table : {"Oddeleni", "dilec", "porost", "ps", "etaz", "drevina", "poskoz", "bezlesi"})
        Exec(PlanPath(),
            QStringLiteral("create trigger log_%1 after update on %1 begin insert into updated values "
                           "('%1', old.rowid); end")
                .arg(QLatin1String(table)));

    Set(m_sm, "VYCETNI_ZAKLADNA", TPropValue(14.25));
    m_sm->SetBylEditovan(true);
    m_etaz->SetBylEditovan(true);  // edited, yet as stored
    m_por->SetBylEditovan(true);
    {
        TStatementTrace trace(m->PlanConnection());
        ASSERT_TRUE(UlozOddeleniLite(*m_odd, *m, VcetneBarvy1));
        EXPECT_EQ(trace.Updates(),
            QStringList {QStringLiteral("update \"drevina\" set \"VYCETNI_ZAKLADNA\"=? where rowid=?")});
    }
    EXPECT_EQ(Q("select tbl || ':' || id from updated"),
        QStringLiteral("drevina:%1")
            .arg(Q(QStringLiteral("select rowid from drevina where ID = %1").arg(m_sm->RId()))));
    EXPECT_FALSE(m_sm->BylEditovan());
    EXPECT_FALSE(m_etaz->BylEditovan());

    // Put back by the sqlite3 tool, the one cell leaves the database as it was.
    const QString copy = Path(QStringLiteral("copy.s3db"));
    ASSERT_TRUE(QFile::copy(PlanPath(), copy));
    EXPECT_EQ(Sqlite3(copy, QStringLiteral("select VYCETNI_ZAKLADNA from drevina")),
        QStringList {QStringLiteral("14.25")});
    for (const char* table : {"Oddeleni", "dilec", "porost", "ps", "etaz", "drevina", "poskoz", "bezlesi"})
        Sqlite3(copy, QStringLiteral("drop trigger log_%1").arg(QLatin1String(table)));
    Sqlite3(copy, QStringLiteral("drop table updated; update drevina set VYCETNI_ZAKLADNA = 12.5"));
    const QStringList restored = Sqlite3(copy, QStringLiteral(".dump"));
    const QStringList stored = before.split(QLatin1Char('\n'));
    QStringList differing;
    for (const QString& line : restored)
        if (!stored.contains(line)) differing << QStringLiteral("now: ") + line;
    for (const QString& line : stored)
        if (!restored.contains(line)) differing << QStringLiteral("before: ") + line;
    EXPECT_TRUE(differing.isEmpty()) << differing.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(restored.size(), stored.size());

    // The module's queries show the row as stored: saving the value back
    // writes it back.
    Set(m_sm, "VYCETNI_ZAKLADNA", TPropValue(12.5));
    m_sm->SetBylEditovan(true);
    ASSERT_TRUE(UlozOddeleniLite(*m_odd, *m, VcetneBarvy1));
    EXPECT_EQ(Q("select VYCETNI_ZAKLADNA from drevina"), "12.5");
    EXPECT_EQ(Q("select count(*) from updated"), "2");
}

// What a save compares with is the row as it is when the save starts: a
// cell changed since the module's queries read it (here by a statement of
// the same connection) is written back from the edited record.
TEST_F(LiteSave, AnEditedRecordOverwritesACellChangedSinceItsRowWasRead)
{
    auto m = OpenModule();
    ASSERT_TRUE(UlozOddeleniLite(*m_odd, *m, VcetneBarvy1));
    Set(m_sm, "VYCETNI_ZAKLADNA", TPropValue(14.25));
    m_sm->SetBylEditovan(true);
    ASSERT_TRUE(UlozOddeleniLite(*m_odd, *m, VcetneBarvy1));
    m->PlanConnection().ExecSQL(QStringLiteral("update drevina set ZAST = 55, VYCETNI_ZAKLADNA = 1"));
    m->PlanConnection().ExecSQL(QStringLiteral("update Oddeleni set ODD = 8"));
    m_sm->SetBylEditovan(true);
    m_odd->SetBylEditovan(true);
    ASSERT_TRUE(UlozOddeleniLite(*m_odd, *m, VcetneBarvy1));
    EXPECT_EQ(Q("select ZAST, VYCETNI_ZAKLADNA from drevina"), "60|14.25");
    EXPECT_EQ(Q("select ODD from Oddeleni"), "7");
}

// The check against other programs reads a compartment's rows again only
// when something may have changed them since they were read: another
// connection's commit, or a write of this connection. Either is refused
// when it changed the compartment, however small the change.
TEST_F(LiteSave, AChangeSinceReadingIsRefusedWhoeverMadeIt)
{
    {
        auto m = OpenModule();
        ASSERT_TRUE(UlozOddeleniLite(*m_odd, *m, VcetneBarvy1));
    }
    const char* stand = "select POR_TEXT from porost";
    struct Case {
        const char* name;
        std::function<void(TFOVR98VCL&)> meanwhile;
        bool refused;
    };
    const Case cases[] = {
        {"nothing", [](TFOVR98VCL&) {}, false},
        {"another program, the compartment",
            [&](TFOVR98VCL&) { Sqlite3(PlanPath(), QStringLiteral("update etaz set ZAKM = 7")); }, true},
        {"another program, nothing of it",
            [&](TFOVR98VCL&) { Sqlite3(PlanPath(), QStringLiteral("update lhc set LHC_KOD = 654321")); },
            false},
        {"this connection, the compartment",
            [](TFOVR98VCL& m) {
                m.PlanConnection().ExecSQL(QStringLiteral("update drevina set VYSKA = 31"));
            },
            true},
        {"this connection, nothing of it",
            [](TFOVR98VCL& m) {
                m.PlanConnection().ExecSQL(QStringLiteral("update lhc set LHC_KOD = 123456"));
            },
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = OpenModule();
        TLiteCompartmentDigest digest(m->PlanConnection());
        TLiteSaveGuard guard;
        guard.digest = &digest;
        guard.expected = digest.Of(m_odd->RId());
        ASSERT_FALSE(guard.expected.isEmpty());
        c.meanwhile(*m);
        const QString stored = Q(stand);
        Set(m_por, "POR_TEXT", TPropValue(QString::fromLatin1(c.name)));
        m_por->SetBylEditovan(true);
        m_ui.clear();
        EXPECT_EQ(UlozOddeleniLite(*m_odd, *m, VcetneBarvy1, &guard), !c.refused);
        if (c.refused) {
            EXPECT_EQ(Q(stand), stored);
            const QStringList messages = m_ui.texts(dx::ui::Interaction::Kind::Message);
            ASSERT_FALSE(messages.isEmpty());
            EXPECT_TRUE(messages.last().contains(QStringLiteral("changed or deleted by another user")));
            m_por->SetBylEditovan(false);
        } else {
            EXPECT_EQ(Q(stand), QString::fromLatin1(c.name));
            // What the save left is what the next save expects.
            EXPECT_EQ(guard.saved, digest.Of(m_odd->RId()));
        }
    }
}

// A digest made from rows read while another program committed settles
// nothing (the commit may be in the rows read or not): the save reads the
// rows again and refuses the change it finds.
TEST_F(LiteSave, ADigestReadAcrossAnotherCommitIsReadAgain)
{
    {
        auto m = OpenModule();
        ASSERT_TRUE(UlozOddeleniLite(*m_odd, *m, VcetneBarvy1));
    }
    auto m = OpenModule();
    TLiteCompartmentDigest digest(m->PlanConnection());
    const std::optional<TLiteCompartmentDigest::TMark> before = digest.MarkNow();
    ASSERT_TRUE(before);
    const QByteArray read = digest.Of(m_odd->RId());
    ASSERT_FALSE(read.isEmpty());
    // Another program's commit lands after the rows were read, before the
    // reader notes their digest.
    Sqlite3(PlanPath(), QStringLiteral("update etaz set ZAKM = 7"));
    digest.Note(m_odd->RId(), read, before);
    EXPECT_FALSE(digest.Unchanged(m_odd->RId(), read));

    TLiteSaveGuard guard;
    guard.digest = &digest;
    guard.expected = read;
    const QString stored = Q("select POR_TEXT from porost");
    Set(m_por, "POR_TEXT", TPropValue(QStringLiteral("across a commit")));
    m_por->SetBylEditovan(true);
    EXPECT_FALSE(UlozOddeleniLite(*m_odd, *m, VcetneBarvy1, &guard));
    EXPECT_EQ(Q("select POR_TEXT from porost"), stored);
    m_por->SetBylEditovan(false);
}

TEST(LiteWriter, EveryColumnTableEntryNamesAPropertyOfItsClass)
{
    RegisterForestRecordClasses();
    // A renamed property must not leave a column that nothing writes.
    const QStringList missing = UnresolvedLiteColumns();
    EXPECT_TRUE(missing.isEmpty()) << "columns without a property: "
                                   << missing.join(QStringLiteral(", ")).toStdString();
}

}  // namespace

// ---- a copy of the sample unit the build writes ---------------------------------

namespace {

void CopyDir(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

QString PropText(TElement* e, const char* name)
{
    const TPropInfo* p = e->ClassType().Prop(QString::fromLatin1(name));
    if (!p || !p->CanRead()) return QStringLiteral("<no property>");
    const TPropValue v = p->get(e);
    if (const qint64* i = std::get_if<qint64>(&v)) return QString::number(*i);
    if (const double* d = std::get_if<double>(&v)) return QString::number(*d, 'g', 15);
    return PropValueString(v);
}

// The first element of the set whose value (read by the accessor) is that.
template <class T, class S, class F> T* Find(S* set, F value, const QString& wanted)
{
    for (int i = 0; i < set->Count(); ++i)
        if (value(set->At(i)).trimmed() == wanted.trimmed()) return set->At(i);
    return nullptr;
}
TDrevina* SpeciesById(TEtaz* e, qint64 id)
{
    for (int i = 0; i < e->DrevinaMN()->Count(); ++i)
        if (e->DrevinaMN()->At(i)->RId() == id) return e->DrevinaMN()->At(i);
    return nullptr;
}

class LiteSampleSave : public LiteUnitTest {
protected:
    void SetUp() override
    {
        LiteUnitTest::SetUp();
        const QString unit = QStringLiteral(DX_SAMPLE_ROOT "/LHC/" DX_SAMPLE_UNIT);
        ASSERT_TRUE(QFileInfo(unit + QStringLiteral("/data/" DX_SAMPLE_UNIT ".s3db")).isFile());
        CopyDir(unit, Path(QStringLiteral("copy")));
        CopyDir(QStringLiteral(DX_SAMPLE_ROOT "/CiselLITE"), Path(QStringLiteral("CiselLITE2")));
        TLiteModuleOptions options;
        options.codeListDatabase = Path(QStringLiteral("CiselLITE2/ciselniky.s3db"));
        m_m = std::make_unique<TFOVR98VCL>(Plan(), options);
        m_m->FormCreate();
    }
    QString Plan() const { return Path(QStringLiteral("copy/data/" DX_SAMPLE_UNIT ".s3db")); }
    QString Q(const QString& sql) const { return Sqlite3(Plan(), sql).join(QLatin1Char('|')); }

    std::unique_ptr<TFOVR98VCL> m_m;
};

// A walk over the unit that saves each compartment before moving on (what
// queries and batch operations over a unit do) reaches every compartment
// exactly once and ends: the save must not put the compartment query back
// on the first row.
TEST_F(LiteSampleSave, WalkThatSavesAsItGoesReachesEveryCompartmentOnce)
{
    const int total = Q(QStringLiteral("select count(*) from Oddeleni")).toInt();
    ASSERT_GE(total, 2);
    std::map<qint64, int> visits;
    dx::tables::TQuery* odd = &m_m->Query(TLiteTable::Odd);
    odd->First();
    int steps = 0;
    while (!odd->Eof() && steps <= total) {
        ++steps;
        auto compartment = ReadOddeleniDB98VCL(*m_m, VcetneBarvy1);
        ASSERT_TRUE(compartment);
        ++visits[compartment->RId()];
        // An edit, so that the save really writes.
        compartment->SetBylEditovan(true);
        ASSERT_TRUE(UlozOddeleniLite(*compartment, *m_m, VcetneBarvy1));
        odd = &m_m->Query(TLiteTable::Odd);
        odd->Next();
    }
    EXPECT_EQ(steps, total);
    EXPECT_EQ(int(visits.size()), total);
    for (const auto& [id, n] : visits) EXPECT_EQ(n, 1) << "compartment row " << id;
}

// Read, edit at several levels, add one species and delete another, save,
// read again: exactly the edits are there, and the sqlite3 tool agrees.
TEST_F(LiteSampleSave, RoundTripKeepsExactlyTheEdits)
{
    const qint64 oddId
        = Q(QStringLiteral(
                "select o.ID from Oddeleni o join dilec d on d.VAZBA = o.ID join porost p on p.VAZBA = d.ID "
                "join ps s on s.VAZBA = p.ID join etaz e on e.VAZBA = s.ID join drevina r on r.VAZBA = e.ID "
                "group by e.ID having count(*) >= 2 order by o.ID limit 1"))
              .toLongLong();
    ASSERT_GT(oddId, 0);
    ASSERT_TRUE(m_m->Query(TLiteTable::Odd).Locate(QStringLiteral("ID"), {QVariant(oddId)}));
    auto before = ReadOddeleniDB98VCL(*m_m, VcetneBarvy1);
    ASSERT_TRUE(before);
    const QString number = QString::number(before->ODD());

    // The first storey with two species or more, and the records above it.
    TDilec* dil = nullptr;
    TPorost* por = nullptr;
    TPorostniSkupina* psk = nullptr;
    TEtaz* etaz = nullptr;
    for (int i = 0; !etaz && i < before->DilecMN()->Count(); ++i)
        for (int j = 0; !etaz && j < before->DilecMN()->At(i)->PorostMN()->Count(); ++j) {
            TPorost* p = before->DilecMN()->At(i)->PorostMN()->At(j);
            for (int k = 0; !etaz && k < p->PorostniSkupinaMN()->Count(); ++k)
                for (int l = 0; !etaz && l < p->PorostniSkupinaMN()->At(k)->EtazMN()->Count(); ++l) {
                    TEtaz* e = p->PorostniSkupinaMN()->At(k)->EtazMN()->At(l);
                    if (e->DrevinaMN()->Count() < 2) continue;
                    dil = before->DilecMN()->At(i);
                    por = p;
                    psk = p->PorostniSkupinaMN()->At(k);
                    etaz = e;
                }
        }
    ASSERT_TRUE(etaz);
    const QString dilKey = dil->DIL(), porKey = por->POR(), pskKey = psk->PSK(), etazKey = etaz->ETAZ();
    const int speciesBefore = etaz->DrevinaMN()->Count();
    TDrevina* kept = etaz->DrevinaMN()->At(0);
    TDrevina* gone = etaz->DrevinaMN()->At(1);
    const QString keptCode = kept->DR_ZKR();
    const qint64 keptId = kept->RId(), goneId = gone->RId();
    QString newCode;
    const auto code = [](TDrevina* d) { return d->DR_ZKR(); };
    for (const char* c : {"JD", "DB", "LP", "BO", "MD"})
        if (!Find<TDrevina>(etaz->DrevinaMN(), code, QString::fromLatin1(c))) {
            newCode = QString::fromLatin1(c);
            break;
        }
    ASSERT_FALSE(newCode.isEmpty());

    Set(por, "POR_TEXT", TPropValue(QStringLiteral("Upravený porost")));
    por->SetBylEditovan(true);
    Set(psk, "PSK_TEXT", TPropValue(QStringLiteral("Skupina po úpravě")));
    psk->SetBylEditovan(true);
    Set(etaz, "VEK", TPropValue(qint64(123)));
    etaz->SetBylEditovan(true);
    Set(kept, "ZAST", TPropValue(qint64(55)));
    kept->SetBylEditovan(true);
    etaz->PresunDoSmazDrevina(gone);
    auto* added = new TDrevina;
    etaz->DrevinaMN()->AddElement(added);
    added->SetDR_ZKR(newCode);
    Set(added, "ZAST", TPropValue(qint64(15)));
    const int rowsBefore = Q(QStringLiteral("select count(*) from drevina")).toInt();

    ASSERT_TRUE(UlozOddeleniLite(*before, *m_m, VcetneBarvy1));
    before.reset();

    auto after = ReadOddeleniByNumberDB98VCL(number, *m_m, VcetneBarvy1);
    ASSERT_TRUE(after);
    TDilec* d2 = Find<TDilec>(
        after->DilecMN(), [](TDilec* r) { return r->DIL(); }, dilKey);
    ASSERT_TRUE(d2);
    TPorost* p2 = Find<TPorost>(
        d2->PorostMN(), [](TPorost* r) { return r->POR(); }, porKey);
    ASSERT_TRUE(p2);
    TPorostniSkupina* g2 = Find<TPorostniSkupina>(
        p2->PorostniSkupinaMN(), [](TPorostniSkupina* r) { return r->PSK(); }, pskKey);
    ASSERT_TRUE(g2);
    TEtaz* e2 = Find<TEtaz>(
        g2->EtazMN(), [](TEtaz* r) { return r->ETAZ(); }, etazKey);
    ASSERT_TRUE(e2);
    EXPECT_EQ(PropText(p2, "POR_TEXT"), QStringLiteral("Upravený porost"));
    EXPECT_EQ(PropText(g2, "PSK_TEXT"), QStringLiteral("Skupina po úpravě"));
    EXPECT_EQ(PropText(e2, "VEK"), QStringLiteral("123"));
    EXPECT_EQ(e2->DrevinaMN()->Count(), speciesBefore);  // one gone, one added
    TDrevina* k2 = SpeciesById(e2, keptId);
    ASSERT_TRUE(k2);
    EXPECT_EQ(k2->RId(), keptId);  // updated in place
    EXPECT_EQ(PropText(k2, "ZAST"), QStringLiteral("55"));
    TDrevina* a2 = Find<TDrevina>(e2->DrevinaMN(), code, newCode);
    ASSERT_TRUE(a2);
    EXPECT_EQ(PropText(a2, "ZAST"), QStringLiteral("15"));
    EXPECT_EQ(SpeciesById(e2, goneId), nullptr);
    EXPECT_EQ(k2->DR_ZKR(), keptCode);
    EXPECT_EQ(
        Q(QStringLiteral("select count(*) from drevina where ID = %1").arg(goneId)), QStringLiteral("0"));
    EXPECT_EQ(Q(QStringLiteral("select count(*) from drevina")).toInt(), rowsBefore);
    // Read by something other than our reader.
    EXPECT_EQ(Q(QStringLiteral("select VEK from etaz where ID = %1").arg(e2->RId())), QStringLiteral("123"));
    EXPECT_EQ(Q(QStringLiteral("select ZAST from drevina where ID = %1").arg(keptId)), QStringLiteral("55"));
}

// The first storey of the compartment with a species, and the stand it
// lies in.
struct TStoreyInStand {
    TPorost* stand = nullptr;
    TEtaz* storey = nullptr;
};
TStoreyInStand FirstStoreyWithSpecies(TOddeleni& o)
{
    for (int i = 0; i < o.DilecMN()->Count(); ++i)
        for (int j = 0; j < o.DilecMN()->At(i)->PorostMN()->Count(); ++j) {
            TPorost* p = o.DilecMN()->At(i)->PorostMN()->At(j);
            for (int k = 0; k < p->PorostniSkupinaMN()->Count(); ++k)
                for (int l = 0; l < p->PorostniSkupinaMN()->At(k)->EtazMN()->Count(); ++l) {
                    TEtaz* e = p->PorostniSkupinaMN()->At(k)->EtazMN()->At(l);
                    if (e->DrevinaMN()->Count() > 0) return {p, e};
                }
        }
    return {};
}

// A save through the unit's source hands on the digest of what it left,
// made from the rows it read and the cells it wrote, without reading the
// rows again. The next save checks the stored rows against it: after a
// commit of another program elsewhere the rows are read and must give that
// digest (the save goes through); after one that changed the compartment
// the save is refused and the other program's change stays.
TEST_F(LiteSampleSave, ASaveHandsOnTheDigestOfWhatItLeftAndTheNextSaveChecksAgainstIt)
{
    TLiteModuleOptions options;
    options.codeListDatabase = Path(QStringLiteral("CiselLITE2/ciselniky.s3db"));
    struct Case {
        const char* name;
        // An edit of the storey (or its stand, or its first species) that
        // differs from what is stored; n tells the first edit from the
        // second.
        std::function<void(TStoreyInStand&, int n)> edit;
    };
    const Case cases[] = {
        {"an integer",
            [](TStoreyInStand& s, int n) {
                TDrevina* d = s.storey->DrevinaMN()->At(0);
                Set(d, "VYSKA", TPropValue(qint64(41 + n)));
                d->SetBylEditovan(true);
            }},
        {"a number",
            [](TStoreyInStand& s, int n) {
                TDrevina* d = s.storey->DrevinaMN()->At(0);
                Set(d, "VYCETNI_ZAKLADNA", TPropValue(17.375 + n));
                s.storey->DrevinaMN()->At(0)->SetBylEditovan(true);
            }},
        {"a number in a column that holds decimals",
            [](TStoreyInStand& s, int n) {
                Set(s.storey, "ETAZ_PS", TPropValue(0.25 * (n + 1)));
                s.storey->SetBylEditovan(true);
            }},
        {"a text",
            [](TStoreyInStand& s, int n) {
                Set(s.stand, "POR_TEXT", TPropValue(QStringLiteral("Přeneseno %1").arg(n)));
                s.stand->SetBylEditovan(true);
            }},
        {"a text emptied, then set",
            [](TStoreyInStand& s, int n) {
                Set(s.stand, "POR_TEXT", TPropValue(n == 0 ? QString() : QStringLiteral("znovu")));
                s.stand->SetBylEditovan(true);
            }},
        {"cells of several rows and levels",
            [](TStoreyInStand& s, int n) {
                for (int i = 0; i < s.storey->DrevinaMN()->Count(); ++i) {
                    TDrevina* d = s.storey->DrevinaMN()->At(i);
                    Set(d, "VYSKA", TPropValue(qint64(20 + i + n)));
                    Set(d, "VYCETNI_ZAKLADNA", TPropValue(3.5 + i + n));
                    d->SetBylEditovan(true);
                }
                Set(s.storey, "VEK", TPropValue(qint64(97 + n)));
                s.storey->SetBylEditovan(true);
            }},
    };
    m_m.reset();
    TLiteUnitSource source(Plan(), options);
    source.First();
    std::unique_ptr<TOddeleni> first = source.ReadAndAdvance(VcetneBarvy1);
    ASSERT_TRUE(first);
    const QString number = QString::number(first->ODD());
    first.reset();
    int otherProgram = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TOddeleni> o = source.ReadByNumber(number, VcetneBarvy1);
        ASSERT_TRUE(o);
        TStoreyInStand s = FirstStoreyWithSpecies(*o);
        ASSERT_TRUE(s.storey);
        c.edit(s, 0);
        {
            TStatementTrace trace(source.Module().PlanConnection());
            ASSERT_TRUE(source.Resave(*o, VcetneBarvy1));
            EXPECT_FALSE(trace.Updates().isEmpty());
            EXPECT_TRUE(trace.DigestReads().isEmpty()) << trace.DigestReads().join('\n').toStdString();
        }
        // Another program commits outside the compartment: the next save
        // reads the rows, which must give the digest handed on.
        Sqlite3(Plan(), QStringLiteral("update lhc set LHC_KOD = LHC_KOD + 1"));
        c.edit(s, 1);
        {
            TStatementTrace trace(source.Module().PlanConnection());
            m_ui.clear();
            EXPECT_TRUE(source.Resave(*o, VcetneBarvy1))
                << m_ui.texts(dx::ui::Interaction::Kind::Message).join('\n').toStdString();
            EXPECT_FALSE(trace.DigestReads().isEmpty());
        }
        // Another program changes the compartment after that save: the
        // next one is refused, and the change stays.
        const qint64 storeyId = s.storey->RId();
        ++otherProgram;
        Sqlite3(Plan(),
            QStringLiteral("update etaz set ZAKM = %1 where ID = %2").arg(otherProgram).arg(storeyId));
        c.edit(s, 2);
        m_ui.clear();
        EXPECT_FALSE(source.Resave(*o, VcetneBarvy1));
        const QStringList messages = m_ui.texts(dx::ui::Interaction::Kind::Message);
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_TRUE(messages.last().contains(QStringLiteral("changed or deleted by another user")));
        EXPECT_EQ(Q(QStringLiteral("select ZAKM from etaz where ID = %1").arg(storeyId)),
            QString::number(otherProgram));
    }
}

}  // namespace
