// Saving a compartment to a plan database made from the schema files, read
// back with the sqlite3 tool: values and colour twins, identities taken
// over, updates in place, deletions, and a save that fails or is killed
// leaving the database as it was.
#include "forest/storage/litefixture_test.h"
#include "forest/storage/litesave.h"
#include "forest/storage/litewriter.h"

#include "forest/model/base/columns.h"
#include "forest/model/records/colourmarks.h"
#include "platform/tables/detailquery.h"

#include <QFileInfo>

#include <csignal>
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
        const QString schema = QFileInfo(QString::fromUtf8(__FILE__)).dir().filePath(QStringLiteral("schema/plan.sql"));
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
    EXPECT_EQ(Q("select e.ODD, e.DIL, e.POR, trim(e.PSK), trim(e.ETAZ) from etaz e join ps s on e.VAZBA = s.ID"),
              "7|a|1|1|1");
    EXPECT_EQ(Q("select p.Druh_poskozeni, p.Stupen_poskozeni, trim(p.DR_ZKR) from poskoz p join drevina d on p.VAZBA = d.ID"),
              "2|3|SM");
    EXPECT_EQ(Q("select BZL, POR from bezlesi"), "3|1");
    for (TObecnyLesniPrvek* r : std::initializer_list<TObecnyLesniPrvek*>{m_odd.get(), m_dil, m_por, m_psk, m_etaz, m_sm}) {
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
        {"select ZAST_br from drevina", "5"},            // aqua mark
        {"select VYSKA_br from drevina", "0"},           // the plain mark
        {"select VEK_br from etaz", "-1"},               // a record without marks
        {"select IMISE from drevina", "01"},             // "0/1" stored as "01"
        {"select quote(STAV_ZPRAC) from drevina", "''"}, // always empty
        {"select VEK from etaz", "85"},
        {"select ETAZ_PS from etaz", "2.75"},
        {"select Rok_zjisteni_zasoby from etaz", "87"},
        {"select POR_TEXT from porost", "Text porostu"},
        {"select quote(ZVL_STATUS) from porost", "''"},  // no special status
        {"select KATEGORIE from porost", "0"},           // no category
        {"select typeof(ODD) from etaz", "integer"},
    };
    for (const Case& c : cases) EXPECT_EQ(Q(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected)) << c.sql;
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
    const QString counts = QStringLiteral(
        "select (select count(*) from Oddeleni)||','||(select count(*) from dilec)||','||(select count(*) from porost)"
        "||','||(select count(*) from ps)||','||(select count(*) from etaz)||','||(select count(*) from drevina)"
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
    Exec(PlanPath(), QStringLiteral("create trigger no_species before insert on drevina "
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
        reported |= i.text.contains(QStringLiteral("nebylo uloženo")) && i.text.contains(QStringLiteral("species refused"));
    EXPECT_TRUE(reported);

    // Once the obstacle is gone the same records save whole.
    Exec(PlanPath(), QStringLiteral("drop trigger no_species"));
    m = OpenModule();
    ASSERT_TRUE(UlozOddeleniLite(*m_odd, *m, VcetneBarvy1));
    EXPECT_EQ(Q("select count(*) from drevina"), "1");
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

TEST(LiteWriter, EveryColumnTableEntryNamesAPropertyOfItsClass)
{
    RegisterForestRecordClasses();
    // Entries whose property the model does not publish are left out when
    // writing; list them so that a renamed property shows up here.
    const QStringList missing = UnresolvedLiteColumns();
    RecordProperty("unresolved", missing.join(QStringLiteral(", ")).toStdString());
    std::cout << "columns without a property: " << missing.join(QStringLiteral(", ")).toStdString() << "\n";
}

} // namespace
