// Reading the sample unit from the enterprise database of the test server
// (loaded from mksample's data file) against the SQLite copy of the same
// unit, the enterprise's own forms of keys on rows of a test's own, and the
// names of codes.
#include "forest/storage/enterprise/enterprisereader.h"

#include "forest/records/areas.h"
#include "forest/records/recordcolumns.h"
#include "forest/records/records.h"
#include "forest/storage/plan/compartmentdump_test.h"
#include "forest/storage/sqlite/litereader.h"
#include "platform/ini/inifile.h"
#include "platform/tables/sqlstatement.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using dx::pg::TPgConnection;
using dx::pg::TPgSettings;
using dx::plantest::DumpCompartment;
using dx::plantest::TDumpColumns;
using dx::tables::TSqlConnection;

namespace {

QString SamplePlan()
{
    return QStringLiteral(DX_SAMPLE_ROOT "/LHC/" DX_SAMPLE_UNIT "/data/" DX_SAMPLE_UNIT ".s3db");
}
const qint32 kUnit = QStringLiteral(DX_SAMPLE_UNIT).toInt();

QString U(const char* s) { return QString::fromUtf8(s); }
QString P(TElement* e, const char* name) { return e->GetPropertyStringByName(QLatin1String(name)); }

TPgSettings Settings()
{
    TPgSettings s;
    s.host = QDir(QStringLiteral(DX_PG_SOCKET_DIR)).absolutePath();
    s.database = QStringLiteral("enterprise");
    s.user = QStringLiteral("dx");
    return s;
}

// What both stores carry. The stand group's designation is compared apart
// (the enterprise reader derives it from the storeys); the enterprise has
// no kind of land (DRUH_POZ) of its other land and no afforestation area
// of its own (the storey's is spread over the afforestation records, which
// rounds otherwise than the sample's rows), and the SQLite copy reads a
// terrain type 0 (TER_TYP) as empty.
TDumpColumns Compared()
{
    TDumpColumns c;
    c.stand = {"POR", "MAJ_KOD", "LES_OBL", "PAS_OHR", "ORG_UROVEN", "OLH_98", "ZVL_STATUT", "KAT_SPEC"};
    c.barren = {"BZL", "BZL_P", "BZL_P0", "KU_KOD", "LES_URAD", "BZL_DRUH", "KVAL_P"};
    c.otherLand = {"JP", "JP_P", "KU_KOD", "LES_URAD", "JP_DRUH"};
    c.group = {"PSK_P", "PSK_P0", "SLT", "LT", "LES_URAD", "KU_KOD", "PRIB_VZD", "KVAL_P", "HOSP_ZP"};
    c.storey = {"ETAZ", "VEK", "HS", "ZAKM", "ETAZ_PS", "ETAZ_PP", "OBMYTI", "OBN_DOBA", "TO_P", "TO_DUVOD",
        "PRO_NAL"};
    c.species = {"DR_ZKR", "ZAST", "VYSKA", "TLOUSTKA", "BON_A", "BON_R", "DR_ZAS_HA", "DR_ZAS_CEL", "DR_TO",
        "ZAS_TAB_HA", "PROC_SOUS", "DR_PUVOD"};
    c.afforestation = {"ZAL_DR", "ZAL_DR_P"};
    return c;
}

// Every stand group's designation as a store keeps it (without the blanks
// of the normalised mark), in the order of the tree.
QStringList GroupKeys(TOddeleni& odd, const char* property)
{
    QStringList keys;
    for (int i = 0; i < odd.DilecMN()->Count(); ++i) {
        TDilec* d = odd.DilecMN()->At(i);
        for (int j = 0; j < d->PorostMN()->Count(); ++j) {
            TPorost* p = d->PorostMN()->At(j);
            // By mark within the stand, as the dump has them: each store
            // orders them by its own form of the marks.
            QStringList stand;
            for (int k = 0; k < p->PorostniSkupinaMN()->Count(); ++k)
                stand << P(p->PorostniSkupinaMN()->At(k), property).trimmed();
            stand.sort();
            keys << stand;
        }
    }
    return keys;
}

class EnterpriseReaderTest : public ::testing::Test {
protected:
    void SetUp() override { m_db.Open(Settings()); }

    void Exec(const char* sql) { m_db.Exec(QString::fromUtf8(sql)); }

    TPgConnection m_db;
};

TEST_F(EnterpriseReaderTest, UnitsAndTheHeaderOfACodeAndID)
{
    const std::vector<TEnterpriseUnitKey> expected = {{kUnit, 1}, {kUnit + 1, 2}};
    EXPECT_EQ(EnterpriseUnits(m_db), expected);

    TLHC unit;
    ASSERT_TRUE(ReadLHCHeaderQVT(m_db, unit, {kUnit + 1, 2}));
    EXPECT_EQ(P(&unit, "LHC_KOD"), QString::number(kUnit + 1));
    EXPECT_EQ(P(&unit, "LHC_KOD_ID"), QStringLiteral("2"));
    EXPECT_EQ(P(&unit, "LHC_NAZ"), U("Ločenice B"));

    // Code and ID of two different units name no unit.
    TLHC none;
    none.SetPropertyStringByName(QStringLiteral("LHC_NAZ"), U("před"));
    EXPECT_FALSE(ReadLHCHeaderQVT(m_db, none, {kUnit, 2}));
    EXPECT_EQ(P(&none, "LHC_NAZ"), U("před"));
}

TEST_F(EnterpriseReaderTest, EveryCompartmentEqualsTheSqliteCopy)
{
    ASSERT_TRUE(QFileInfo(SamplePlan()).isFile());
    TSqlConnection lite(SamplePlan());
    lite.SetReadOnly(true);
    lite.Open();
    TLiteReader reader(lite, TEditionSettings());
    dx::tables::TSqlStatement ids;
    ASSERT_TRUE(ids.Prepare(lite, QStringLiteral("SELECT ODD, ID FROM Oddeleni ORDER BY ODD")));
    std::vector<std::pair<qint32, qint64>> sqlite;
    while (ids.Step() == dx::tables::TSqlStep::Row)
        sqlite.emplace_back(qint32(ids.ColumnInt64(0)), ids.ColumnInt64(1));

    // The sample unit is read without a word: no column missing, no row
    // repeated or damaged.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    const std::vector<qint32> list = EnterpriseCompartments(m_db, 1);
    ASSERT_EQ(list.size(), sqlite.size());
    for (size_t i = 0; i < list.size(); ++i) {
        ASSERT_EQ(list[i], sqlite[i].first);
        auto enterprise = ReadOddeleniQVT(m_db, 1, list[i]);
        auto copy = reader.ReadCompartment(sqlite[i].second, BezBarvy1);
        ASSERT_TRUE(enterprise && copy);
        EXPECT_EQ(enterprise->ODD(), list[i]);
        EXPECT_EQ(DumpCompartment(*enterprise, Compared()).toStdString(),
            DumpCompartment(*copy, Compared()).toStdString());
        // The stand group's text as read is the sample's designation; the
        // designations the reader gives are distinct within each stand.
        EXPECT_EQ(GroupKeys(*enterprise, "PSK_Nactene"), GroupKeys(*copy, "PSK"));
        for (int d = 0; d < enterprise->DilecMN()->Count(); ++d)
            for (int p = 0; p < enterprise->DilecMN()->At(d)->PorostMN()->Count(); ++p) {
                TPorostniSkupinaMN* groups
                    = enterprise->DilecMN()->At(d)->PorostMN()->At(p)->PorostniSkupinaMN();
                QStringList marks;
                for (int k = 0; k < groups->Count(); ++k) marks << P(groups->At(k), "PSK").trimmed();
                EXPECT_FALSE(marks.contains(QString()));
                EXPECT_EQ(QSet<QString>(marks.begin(), marks.end()).size(), marks.size());
            }
    }
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message).join(QLatin1Char('\n')).toStdString(), "");
}

TEST_F(EnterpriseReaderTest, ByNumberReadsThatUnitsCompartmentOnly)
{
    // The second unit holds the first three compartments of the first.
    const std::vector<qint32> all = EnterpriseCompartments(m_db, 1);
    ASSERT_GE(all.size(), 4u);
    EXPECT_EQ(EnterpriseCompartments(m_db, 2), std::vector<qint32>(all.begin(), all.begin() + 3));
    auto third = ReadOddeleniByNumberQVT(m_db, 2, all[2]);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->ODD(), all[2]);
    EXPECT_GT(third->DilecMN()->Count(), 0);
    EXPECT_EQ(DumpCompartment(*third), DumpCompartment(*ReadOddeleniQVT(m_db, 1, all[2])));
    EXPECT_EQ(ReadOddeleniByNumberQVT(m_db, 2, all[3]), nullptr);
    EXPECT_EQ(ReadOddeleniByNumberQVT(m_db, 1, 9999), nullptr);
}

TEST_F(EnterpriseReaderTest, TheEnterprisesFormsOfKeysAndColumns)
{
    // Rows of a unit of the test's own, in a transaction that is rolled
    // back (unseen by the other tests).
    dx::pg::TPgTransaction transaction(m_db);
    Exec("INSERT INTO T_LHC (LHC_ID, LHC_KOD) VALUES (77, 7)");
    Exec("INSERT INTO T_ODD (LHC_ID, ODD) VALUES (77, 5)");
    Exec("INSERT INTO T_DIL (LHC_ID, ODD, DIL) VALUES (77, 5, 'a')");
    // One designation of two owners: the second row is a repeated stand.
    Exec("INSERT INTO T_POR (LHC_ID, ODD, DIL, POR, MAJ_KOD, OLH, ORG_UR1, ORG_UR2, ORG_UR3, HIST_LHC) "
         "VALUES (77, 5, 'a', '1', 3, '101', 'S12', '4', NULL, 'x7y'), "
         "(77, 5, 'a', '1', 4, '102', 'S99', '8', '2', '9')");
    Exec("INSERT INTO T_ZVS (LHC_ID, ODD, DIL, POR, MAJ_KOD, ZVL_STATUT) "
         "VALUES (77, 5, 'a', '1', 3, '5'), (77, 5, 'a', '1', 3, '4')");
    Exec("INSERT INTO T_KATEG (LHC_ID, ODD, DIL, POR, MAJ_KOD, KATEGORIE, PORADI, KAT_SPEC) "
         "VALUES (77, 5, 'a', '1', 3, '10', 2, 'k3'), (77, 5, 'a', '1', 3, '32A', 1, 'k3')");
    Exec("INSERT INTO T_PSK (LHC_ID, ODD, DIL, POR, MAJ_KOD, PSK, KVAL_P, HOSP_ZP) "
         "VALUES (77, 5, 'a', '1', 3, 'x', 'q2', '3'), (77, 5, 'a', '1', 3, 'y', NULL, NULL), "
         "(77, 5, 'a', '1', 3, 'z', NULL, NULL)");
    // Two groups of one storey each.
    Exec("INSERT INTO T_ETAZ (LHC_ID, ODD, DIL, POR, MAJ_KOD, PSK, ETAZ) "
         "VALUES (77, 5, 'a', '1', 3, 'y', '01'), (77, 5, 'a', '1', 3, 'z', '1')");
    Exec(
        "INSERT INTO T_ETAZ (LHC_ID, ODD, DIL, POR, MAJ_KOD, PSK, ETAZ, VEK, ZAL_DRUH, ZAL_P) "
        "VALUES (77, 5, 'a', '1', 3, 'x', '02', 30, NULL, 0), (77, 5, 'a', '1', 3, 'x', '01', 80, '2', 0.5)");
    Exec("INSERT INTO T_DREVIN (LHC_ID, ODD, DIL, POR, MAJ_KOD, PSK, ETAZ, DR_ZKR, PROC_SOUS, ZAST, BON_R, "
         "DR_TVYB) "
         "VALUES (77, 5, 'a', '1', 3, 'x', '01', 'SM', 0, 70, 'r3', 12), "
         "(77, 5, 'a', '1', 3, 'x', '01', 'BK', 0, 30, '2', NULL), (77, 5, 'a', '1', 3, 'x', '02', 'SM', 0, "
         "100, '1', NULL)");
    Exec("INSERT INTO T_POSKOZ (LHC_ID, ODD, DIL, POR, MAJ_KOD, PSK, ETAZ, DR_ZKR, PROC_SOUS, POSKOZ_D, "
         "POSKOZ_R) "
         "VALUES (77, 5, 'a', '1', 3, 'x', '01', 'BK', 0, '6', 2)");
    Exec("INSERT INTO T_ZAL_DR (LHC_ID, ODD, DIL, POR, MAJ_KOD, PSK, ETAZ, ZAL_DR, ZAL_DR_P) "
         "VALUES (77, 5, 'a', '1', 3, 'x', '01', 'SM', 100)");
    // Barren land of each owner's row: the second is skipped with its stand.
    Exec("INSERT INTO T_BZL (LHC_ID, ODD, DIL, POR, MAJ_KOD, BZL, LES_URAD, KVAL_P) "
         "VALUES (77, 5, 'a', '1', 3, 1, 'u3101', 'k1'), (77, 5, 'a', '1', 4, 2, '7', '2')");

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    auto odd = ReadOddeleniByNumberQVT(m_db, 77, 5);
    ASSERT_TRUE(odd);
    ASSERT_EQ(odd->DilecMN()->Count(), 1);
    TDilec* dil = odd->DilecMN()->At(0);
    ASSERT_EQ(dil->PorostMN()->Count(), 1);
    TPorost* stand = dil->PorostMN()->At(0);
    // The first owner's row makes the stand; the second is told (naming
    // its owner) and left out with every row below it, not merged into it.
    EXPECT_EQ(P(stand, "MAJ_KOD"), QStringLiteral("3"));
    EXPECT_EQ(P(stand, "OLH_98"), QStringLiteral("101"));
    EXPECT_EQ(P(stand, "HIST_LHC"), QStringLiteral("7"));
    EXPECT_EQ(P(stand, "ORG_UROVEN"), QStringLiteral("12$4"));
    EXPECT_TRUE(stand->Org_UrovenMn()->At(0)->GetName().endsWith(QStringLiteral(" S12")));
    const QStringList messages = ui.texts(dx::ui::Interaction::Kind::Message);
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages[0].contains(U("duplicitní označení porostu"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("MAJ_KOD=4"))) << messages[0].toStdString();
    // The first special status by its key, the categories with their PORADI.
    EXPECT_EQ(P(stand, "ZVL_STATUT"), QStringLiteral("4"));
    EXPECT_EQ(P(stand, "KAT_SPEC"), QStringLiteral("3"));
    ASSERT_EQ(stand->Kategorie1Mn()->Count(), 2);
    for (int k = 0; k < 2; ++k) {
        auto* c = dynamic_cast<TObecnyLesniPrvek*>(stand->Kategorie1Mn()->At(k));
        ASSERT_TRUE(c);
        EXPECT_EQ(c->RId(), P(c, "KATEGORIE") == QLatin1String("10") ? 2 : 1);
    }
    ASSERT_EQ(stand->BezlesiMN()->Count(), 1);
    EXPECT_EQ(P(stand->BezlesiMN()->At(0), "LES_URAD"), QStringLiteral("3101"));
    EXPECT_EQ(P(stand->BezlesiMN()->At(0), "KVAL_P"), QStringLiteral("1"));

    // The stand groups: the text read kept, the designation from the
    // storeys; a group whose storeys give a designation another group has
    // keeps its text.
    ASSERT_EQ(stand->PorostniSkupinaMN()->Count(), 3);
    QStringList marks;
    for (int k = 0; k < 3; ++k)
        marks << P(stand->PorostniSkupinaMN()->At(k), "PSK_Nactene") + QLatin1Char('=')
                + P(stand->PorostniSkupinaMN()->At(k), "PSK");
    EXPECT_EQ(marks.join(QLatin1Char('|')).toStdString(), "x= 2 / 1 |y= 1 |z= z ");
    TPorostniSkupina* g = stand->PorostniSkupinaMN()->At(0);
    EXPECT_EQ(P(g, "PSK_Nactene"), QStringLiteral("x"));
    EXPECT_EQ(PSKzEtaziProKont1(g), QStringLiteral(" 2/ 1"));
    EXPECT_EQ(P(g, "PSK"), QStringLiteral(" 2 / 1 "));
    EXPECT_EQ(P(g, "KVAL_P"), QStringLiteral("2"));
    // Storey 01 is " 1 ", its species and damage still found by 01.
    ASSERT_EQ(g->EtazMN()->Count(), 2);
    TEtaz* first = nullptr;
    for (int m = 0; m < 2; ++m)
        if (P(g->EtazMN()->At(m), "ETAZ_nactene") == QLatin1String("01")) first = g->EtazMN()->At(m);
    ASSERT_TRUE(first);
    EXPECT_EQ(P(first, "ETAZ"), QStringLiteral(" 1 "));
    EXPECT_EQ(P(first, "VEK"), QStringLiteral("80"));
    ASSERT_EQ(first->DrevinaMN()->Count(), 2);
    EXPECT_EQ(P(first->DrevinaMN()->At(0), "DR_ZKR"), QStringLiteral("SM"));  // the greater share first
    EXPECT_EQ(first->DrevinaMN()->At(0)->m_c.FBON_R, 3);
    // The enterprise's own selection felling of the species stays read.
    EXPECT_EQ(P(first->DrevinaMN()->At(0), "DR_TVYB"), QStringLiteral("12"));
    TDrevina* bk = first->DrevinaMN()->At(1);
    ASSERT_EQ(bk->PoskozeniMN()->Count(), 1);
    EXPECT_EQ(P(bk->PoskozeniMN()->At(0), "POSKOZ_R"), QStringLiteral("2"));
    // The storey's afforestation kind and area, written after its
    // afforestation rows: the area goes to them.
    ASSERT_EQ(first->ZalesneniMN()->Count(), 1);
    EXPECT_EQ(P(first, "ZAL_DRUH"), QStringLiteral("2"));
    EXPECT_EQ(P(first, "ZAL_P"), QStringLiteral("0.5"));
    EXPECT_EQ(P(first->ZalesneniMN()->At(0), "ZAL_P"), QStringLiteral("0.5"));
}

TEST_F(EnterpriseReaderTest, NamesOfCodesFromTheUnitsOwnLists)
{
    // The connection of alias "QVT" as dvx.ini sets it.
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("dvx.ini"));
    {
        dx::ini::TIniFile file(ini);
        file.WriteString(QStringLiteral("DATABASE"), QStringLiteral("QVT_HOST"),
            QDir(QStringLiteral(DX_PG_SOCKET_DIR)).absolutePath());
        file.WriteString(
            QStringLiteral("DATABASE"), QStringLiteral("QVT_DATABASE"), QStringLiteral("enterprise"));
        file.WriteString(QStringLiteral("DATABASE"), QStringLiteral("QVT_USER"), QStringLiteral("dx"));
    }
    TFOraQVT qvt;
    ASSERT_TRUE(qvt.Connect(ini));
    ASSERT_TRUE(qvt.QVT_Database().IsOpen());

    // Unit 1 lacks the last code of each list, unit 2 holds only those.
    const struct {
        qint32 unit;
        QString (*lookup)(TFOraQVT&);
        const char* expected;
    } cases[] = {
        {1, [](TFOraQVT& q) { return q.OLH_NAZEV(QStringLiteral("101")); }, "Ing. Petr Dvořák"},
        {1, [](TFOraQVT& q) { return q.OLH_NAZEV(QStringLiteral("102")); }, "-102-"},
        {1, [](TFOraQVT& q) { return q.OLH_NAZEV(QStringLiteral("12")); }, "-12-"},
        {2, [](TFOraQVT& q) { return q.OLH_NAZEV(QStringLiteral("101")); }, "-101-"},
        {2, [](TFOraQVT& q) { return q.OLH_NAZEV(QStringLiteral("102")); }, "Marie Svobodová"},
        {1, [](TFOraQVT& q) { return q.MAJ_NAZ(QStringLiteral("1"), QStringLiteral("2")); }, "Obec Ločenice"},
        {1, [](TFOraQVT& q) { return q.MAJ_NAZ(QStringLiteral("1"), QStringLiteral("3")); }, "-1-"},
        {1, [](TFOraQVT& q) { return q.MAJ_NAZ(QStringLiteral("5"), QStringLiteral("3")); }, "-5-"},
        {2, [](TFOraQVT& q) { return q.MAJ_NAZ(QStringLiteral("5"), QStringLiteral("3")); },
            "Marie Nováková"},
        {1, [](TFOraQVT& q) { return q.ORG_UROVEN_nazev(1, QStringLiteral("1")); }, "Polesí Ločenice"},
        {1, [](TFOraQVT& q) { return q.ORG_UROVEN_nazev(2, QStringLiteral("12")); }, "Revír Skalka"},
        {1, [](TFOraQVT& q) { return q.ORG_UROVEN_nazev(2, QStringLiteral("1")); }, "-1-"},
        {1, [](TFOraQVT& q) { return q.ORG_UROVEN_nazev(2, QStringLiteral("21")); }, "-21-"},
        {2, [](TFOraQVT& q) { return q.ORG_UROVEN_nazev(2, QStringLiteral("21")); }, "Revír Kuní hora"},
        {1, [](TFOraQVT& q) { return q.KU_nazev(QStringLiteral("600024")); }, "Ločenice"},
        {2, [](TFOraQVT& q) { return q.KU_nazev(QStringLiteral("600024")); }, "Ločenice"},
        {1, [](TFOraQVT& q) { return q.KU_nazev(QStringLiteral("600041")); }, "-600041-"},
        // A code that is no number is in no list (and asks nothing).
        {1, [](TFOraQVT& q) { return q.OLH_NAZEV(QStringLiteral("1' or '1")); }, "-1' or '1-"},
        {1, [](TFOraQVT& q) { return q.KU_nazev(QString()); }, "--"},
        {1, [](TFOraQVT& q) { return q.KU_nazev(QStringLiteral("99999999999")); }, "-99999999999-"},
    };
    for (const auto& c : cases) {
        qvt.SetFLHC_ID(c.unit);
        EXPECT_EQ(c.lookup(qvt), U(c.expected)) << c.expected;
    }
}

}  // namespace
