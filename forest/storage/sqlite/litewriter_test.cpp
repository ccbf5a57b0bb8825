// The SQLite writers and reader against the plan's column tables: every
// column the plan stores goes round a save and a read (with and without the
// edition columns), checked in part with the sqlite3 tool; the land
// records' own colour keys, the storey's STR_VRS, the stock year without a
// year, a value the program computes (PROC_HS) and a column the
// table lacks.
#include "forest/storage/plan/columns_test.h"
#include "forest/storage/sqlite/litefixture_test.h"
#include "forest/storage/sqlite/litereader.h"
#include "forest/storage/sqlite/litesave.h"
#include "forest/storage/sqlite/litewriter.h"

#include "platform/errors/exception.h"

#include <QDir>
#include <QFile>

namespace {

using plantest::SetProp;

class LiteColumns : public LiteUnitTest {
protected:
    void SetUp() override
    {
        LiteUnitTest::SetUp();
        QFile::remove(PlanPath());
        Sqlite3(PlanPath(), QStringLiteral(".read ") + QStringLiteral(DX_PLAN_SCHEMA));
        Exec(PlanPath(), QStringLiteral("insert into lhc (ID, LHC_KOD) values (1, 123456)"));
    }

    // Every edition switched on through the unit's phs.ini.
    void AllEditions()
    {
        QFile ini(QFileInfo(PhsPath()).path() + QStringLiteral("/phs.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[ObecneParametry]\nVerzeProNarodniPark=ANO\nVerzeProMorvel=ANO\nVerzeProVRMDolvin=ANO\n"
                  "VerzeProTALVO=ANO\nVerzeProArdenol=ANO\n");
    }

    static quint32 Editions(const TFOVR98VCL& m)
    {
        return (m.VerzeProParkV() ? kPlanPark : 0u) | (m.VerzeProMorvel() ? kPlanMorvel : 0u)
            | (m.VerzeProVRMDolvin() ? kPlanVrm : 0u) | (m.VerzeProTalvo() ? kPlanTalvo : 0u)
            | (m.VerzeProArdvel() ? kPlanArdvel : 0u);
    }

    std::unique_ptr<TOddeleni> ReadBack(TFOVR98VCL& m, const TOddeleni& odd)
    {
        TLiteReader reader(m.PlanConnection(), m.Edition());
        return reader.ReadCompartment(odd.RId(), VcetneBarvy1);
    }

    QString Q(const QString& sql) { return Sqlite3(PlanPath(), sql).join(QLatin1Char('|')); }

    QStringList Messages() const
    {
        QStringList out;
        for (const auto& i : m_ui.interactions()) out << i.text;
        return out;
    }

    // Columns that cannot go round a save and a read as plain values: their
    // rules are tested on their own (the stand's special status makes the
    // first status record, the office code has its own stored form, the
    // proposals of a storey depend on its species).
    static bool Skip(TPlanTable t, const TPlanColumn& c)
    {
        const char* column = c.column ? c.column : "";
        if (t == TPlanTable::Porost && qstricmp(column, "ZVL_STATUS") == 0) return true;
        return false;
    }

    void RoundTrip()
    {
        auto m = OpenModule();
        const quint32 editions = Editions(*m);
        auto odd = plantest::MakeCompartment();
        plantest::Fill(*odd, TPlanFormat::Lite, editions, Skip);
        ASSERT_TRUE(UlozOddeleniLite(*odd, *m, VcetneBarvy1))
            << Messages().join(QLatin1Char('\n')).toStdString();
        auto read = ReadBack(*m, *odd);
        ASSERT_NE(read, nullptr);
        const QStringList diff = plantest::Compare(*odd, *read, TPlanFormat::Lite, editions, Skip);
        EXPECT_TRUE(diff.isEmpty()) << diff.join(QLatin1Char('\n')).toStdString();

        // A few with the sqlite3 tool: the reduced and total areas, the land
        // records' own colour keys.
        auto* por = odd->DilecMN()->At(0)->PorostMN()->At(0);
        auto* psk = por->PorostniSkupinaMN()->At(0);
        auto* bzl = por->BezlesiMN()->At(0);
        auto* jp = por->JinyPozemekMN()->At(0);
        auto value = [](TElement* r, const char* p) {
            return plantest::Show(plantest::ValueOf(r, ResolvePlanProperty(&r->ClassType(), p)));
        };
        EXPECT_EQ(Q("select PSK_P0 || ' ' || PSK_V from ps"),
            value(psk, "Plocha0") + QLatin1Char(' ') + value(psk, "Vymera"));
        EXPECT_EQ(Q("select BZL_P0 || ' ' || BZL_V from bezlesi"),
            value(bzl, "Plocha0") + QLatin1Char(' ') + value(bzl, "Vymera"));
        const QString lvsBzl = QString::number(plantest::Code(GetBarva(bzl, QStringLiteral("LVS_BZL"))));
        const QString majBzl = QString::number(plantest::Code(GetBarva(bzl, QStringLiteral("MAJ_KOD_BZL"))));
        EXPECT_EQ(Q("select LVS_br || ' ' || MAJ_KOD_br from bezlesi"), lvsBzl + QLatin1Char(' ') + majBzl);
        EXPECT_EQ(Q("select CIL_HS_br from jine_poz"),
            QString::number(plantest::Code(GetBarva(jp, QStringLiteral("CIL_HS_JP")))));
        EXPECT_EQ(Q("select Rok_zjisteni_zasoby from etaz"), "87");
    }
};

TEST_F(LiteColumns, EveryStoredColumnGoesRoundASaveAndARead) { RoundTrip(); }

TEST_F(LiteColumns, EveryStoredColumnGoesRoundWithEveryEditionOn)
{
    AllEditions();
    RoundTrip();
}

TEST_F(LiteColumns, TheStoreyRowCarriesItsGroupsStrVrsInTheParkEdition)
{
    AllEditions();
    auto m = OpenModule();
    ASSERT_TRUE(m->VerzeProParkV());
    auto odd = plantest::MakeCompartment();
    auto* psk = odd->DilecMN()->At(0)->PorostMN()->At(0)->PorostniSkupinaMN()->At(0);
    SetProp(psk, "STR_VRS", TPropValue(QStringLiteral("B2")));
    ASSERT_TRUE(UlozOddeleniLite(*odd, *m, VcetneBarvy1));
    EXPECT_EQ(Q("select STR_VRS from etaz"), "B2");
    auto read = ReadBack(*m, *odd);
    auto* g = read->DilecMN()->At(0)->PorostMN()->At(0)->PorostniSkupinaMN()->At(0);
    EXPECT_EQ(g->GetPropertyStringByName(QStringLiteral("STR_VRS")), QStringLiteral("B2"));
}

TEST_F(LiteColumns, AStockYearOfZeroIsStoredEmptyAndReadsBackAsNoYear)
{
    auto m = OpenModule();
    auto odd = plantest::MakeCompartment();
    auto* etaz = odd->DilecMN()->At(0)->PorostMN()->At(0)->PorostniSkupinaMN()->At(0)->EtazMN()->At(0);
    SetProp(etaz, "Rok_zjisteni_zasoby", TPropValue(qint64(1987)));
    ASSERT_TRUE(UlozOddeleniLite(*odd, *m, VcetneBarvy1));
    EXPECT_EQ(Q("select Rok_zjisteni_zasoby from etaz"), "87");
    // Clearing the year clears the stored one.
    SetProp(etaz, "Rok_zjisteni_zasoby", TPropValue(qint64(0)));
    etaz->SetBylEditovan(true);
    ASSERT_TRUE(UlozOddeleniLite(*odd, *m, VcetneBarvy1));
    EXPECT_EQ(Q("select Rok_zjisteni_zasoby is null from etaz"), "1");
    auto year = [&] {
        auto read = ReadBack(*m, *odd);
        return read->DilecMN()
            ->At(0)
            ->PorostMN()
            ->At(0)
            ->PorostniSkupinaMN()
            ->At(0)
            ->EtazMN()
            ->At(0)
            ->GetPropertyLongIntByName(QStringLiteral("Rok_zjisteni_zasoby"));
    };
    EXPECT_EQ(year(), 0);
    // A stored 0 is the year 2000, and 2000 is stored as 0.
    Exec(PlanPath(), QStringLiteral("update etaz set Rok_zjisteni_zasoby = 0"));
    EXPECT_EQ(year(), 2000);
    SetProp(etaz, "Rok_zjisteni_zasoby", TPropValue(qint64(2000)));
    etaz->SetBylEditovan(true);
    ASSERT_TRUE(UlozOddeleniLite(*odd, *m, VcetneBarvy1));
    EXPECT_EQ(Q("select typeof(Rok_zjisteni_zasoby) || ' ' || Rok_zjisteni_zasoby from etaz"), "integer 0");
}

TEST_F(LiteColumns, ASavedStoreyStoresItsComputedRegenerationPercentage)
{
    // PROC_HS is written from the storey's age, rotation and regeneration
    // period, over what was stored: age 100, rotation 110, period 30 years
    // give row (100 - 110 + 49) div 10 = 3 and column 3 of the table: 30.
    auto m = OpenModule();
    auto odd = plantest::MakeCompartment();
    ASSERT_TRUE(UlozOddeleniLite(*odd, *m, VcetneBarvy1));
    m.reset();
    Exec(PlanPath(), QStringLiteral("update etaz set PROC_HS = 35"));
    m = OpenModule();
    auto read = ReadBack(*m, *odd);
    auto* etaz = read->DilecMN()->At(0)->PorostMN()->At(0)->PorostniSkupinaMN()->At(0)->EtazMN()->At(0);
    SetProp(etaz, "VEK", TPropValue(qint64(100)));
    SetProp(etaz, "OBMYTI", TPropValue(qint64(110)));
    SetProp(etaz, "OBN_DOBA", TPropValue(qint64(30)));
    etaz->SetBylEditovan(true);
    ASSERT_TRUE(UlozOddeleniLite(*read, *m, VcetneBarvy1));
    EXPECT_EQ(Q("select VEK || ' ' || PROC_HS from etaz").toStdString(), "100 30");
}

TEST_F(LiteColumns, AColumnTheTableLacksStopsTheSaveAndNamesIt)
{
    Exec(PlanPath(), QStringLiteral("alter table ps drop column PSK_V"));
    auto m = OpenModule();
    auto odd = plantest::MakeCompartment();
    EXPECT_FALSE(UlozOddeleniLite(*odd, *m, VcetneBarvy1));
    const QString all = Messages().join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("PSK_V")) && all.contains(QStringLiteral("ps")))
        << all.toStdString();
    // Nothing of the compartment is left behind.
    EXPECT_EQ(Q("select count(*) from Oddeleni"), "0");
    EXPECT_EQ(Q("select count(*) from ps"), "0");
}

// Columns the writers store only where the table has them: a table
// without one is saved all the same, with everything else of the row (the
// sqlite3 tool reads it back); a column the reader needs still stops the
// save.
TEST_F(LiteColumns, AColumnStoredOnlyWhenPresentMayBeMissing)
{
    struct Case {
        const char* table;
        std::vector<const char*> dropped;
        const char* check;  // a query over what else the row holds
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"etaz", {"ZAKM_ET"}, "select ZAKM || ' ' || ZAKM_br || ' ' || VEK || ' ' || OBMYTI from etaz",
            "12 2 40 110"},
        {"etaz", {"ZAKM_ET_br"}, "select ZAKM_ET || ' ' || ZAKM || ' ' || ZAKM_br from etaz", "12 12 2"},
        {"etaz", {"PODIL_ET", "PODIL_ET_br"}, "select ZAKM_ET || ' ' || OBMYTI from etaz", "12 110"},
        {"ZvlSt", {"ZVL_STATUT_br"}, "select ZVL_STATUT || ' ' || IZVL_STAT from ZvlSt", "6 6"},
        {"prekryv", {"KTG_STR_br"}, "select KTG_STR from prekryv", "10"},
        {"ps", {"StareOzn", "StareOzn_br"}, "select count(*) from ps", "1"},
        {"etaz", {"TBH_P"}, "select ZAKM || ' ' || VEK from etaz", "12 40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dropped.front());
        m_ui.clear();
        QFile::remove(PlanPath());
        Sqlite3(PlanPath(), QStringLiteral(".read ") + QStringLiteral(DX_PLAN_SCHEMA));
        Exec(PlanPath(), QStringLiteral("insert into lhc (ID, LHC_KOD) values (1, 123456)"));
        for (const char* column : c.dropped)
            Exec(PlanPath(),
                QStringLiteral("alter table %1 drop column %2")
                    .arg(QLatin1String(c.table), QLatin1String(column)));
        auto m = OpenModule();
        auto odd = plantest::MakeCompartment();
        auto* etaz = odd->DilecMN()->At(0)->PorostMN()->At(0)->PorostniSkupinaMN()->At(0)->EtazMN()->At(0);
        SetProp(etaz, "ZAKM", TPropValue(qint64(12)));
        SetProp(etaz, "VEK", TPropValue(qint64(40)));
        SetProp(etaz, "OBMYTI", TPropValue(qint64(110)));
        VlastnostiMNCreateKdyzNejsou(etaz);
        SetBarva(etaz, QStringLiteral("ZAKM"), clYellow);
        ASSERT_TRUE(UlozOddeleniLite(*odd, *m, VcetneBarvy1))
            << Messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Q(QString::fromLatin1(c.check)).toStdString(), c.expected);
        EXPECT_EQ(Q("select count(*) from drevina"), "1");
        EXPECT_EQ(Q("select count(*) from poskoz"), "1");
    }

    // The storey's ZAKM, which the reader takes, and its OBMYTI cannot be
    // done without.
    for (const char* column : {"ZAKM", "OBMYTI"}) {
        SCOPED_TRACE(column);
        m_ui.clear();
        QFile::remove(PlanPath());
        Sqlite3(PlanPath(), QStringLiteral(".read ") + QStringLiteral(DX_PLAN_SCHEMA));
        Exec(PlanPath(), QStringLiteral("insert into lhc (ID, LHC_KOD) values (1, 123456)"));
        Exec(PlanPath(), QStringLiteral("alter table etaz drop column %1").arg(QLatin1String(column)));
        auto m = OpenModule();
        auto odd = plantest::MakeCompartment();
        EXPECT_FALSE(UlozOddeleniLite(*odd, *m, VcetneBarvy1));
        EXPECT_TRUE(
            Messages()
                .join(QLatin1Char('\n'))
                .contains(QString::fromUtf8("V tabulce etaz chybí sloupec %1").arg(QLatin1String(column))))
            << Messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Q("select count(*) from Oddeleni"), "0");
    }
}

// The unit header: its key, name and period must be there, the rest is
// written where the table has it.
TEST_F(LiteColumns, TheHeaderIsWrittenWithoutTheColumnsItMayLack)
{
    Exec(PlanPath(), QStringLiteral("alter table lhc drop column ETAT_TO"));
    Exec(PlanPath(), QStringLiteral("alter table lhc drop column LHC_PIL_HA"));
    auto m = OpenModule();
    TLHC unit;
    unit.SetRId(1);
    SetProp(&unit, "LHC_KOD", TPropValue(qint64(123456)));
    SetProp(&unit, "LHC_NAZ", TPropValue(QStringLiteral("Lipová")));
    SetProp(&unit, "ETAT_TV", TPropValue(qint64(900)));
    SetProp(&unit, "LHC_PIL", TPropValue(qint64(31)));
    SetProp(&unit, "PRIR_HA", TPropValue(2.5));
    WriteLHCHeaderDB98VCL(unit, *m);
    EXPECT_EQ(
        Q("select count(*) || ' ' || LHC_NAZ || ' ' || ETAT_TV || ' ' || LHC_PIL || ' ' || PRIR_HA from lhc")
            .toStdString(),
        "1 Lipová 900 31 2.5");

    Exec(PlanPath(), QStringLiteral("alter table lhc drop column LHC_NAZ"));
    m = OpenModule();
    EXPECT_THROW(WriteLHCHeaderDB98VCL(unit, *m), Exception);
}

}  // namespace
