#include "forest/storage/paradox98/paradox98fixture_test.h"
#include "forest/storage/paradox98/rows.h"

#include "forest/model/records/records.h"

using namespace p98test;

namespace {
// A record standing for a stored row.
std::unique_ptr<TDilec> Rec(int id, int vazba, const QString& designation)
{
    auto r = std::make_unique<TDilec>();
    r->SetRId(id);
    r->SetVazba(vazba);
    r->SetPuvodni_oznaceni(designation);
    return r;
}
int Count(const QString& folder, const QString& file)
{
    TTable t;
    t.SetDatabaseName(folder);
    t.SetTableName(file);
    t.Open();
    return t.RecordCount();
}
} // namespace

TEST_F(Paradox98Test, LocateComparesDesignationsAsTheLevelStoresThem)
{
    RegisterForestRecordClasses();
    auto m = Create();
    EXPECT_TRUE(nastavOddeleniObj(*m, *Rec(10, 1, QStringLiteral("1"))));
    EXPECT_TRUE(nastavDilecObj(*m, *Rec(20, 10, QStringLiteral("a"))));
    // The stand is stored as "1 ": exact comparison fails for "1".
    EXPECT_FALSE(nastavPorostObj(*m, *Rec(30, 20, QStringLiteral("1"))));
    EXPECT_TRUE(nastavPorostObj(*m, *Rec(30, 20, QStringLiteral("1 "))));
    // The stand group "1 " is found trimmed.
    EXPECT_TRUE(nastavSkupinuObj(*m, *Rec(40, 30, QStringLiteral("1"))));
    EXPECT_TRUE(nastavEtazObj(*m, *Rec(50, 40, QStringLiteral("1"))));
    EXPECT_TRUE(nastavDrevinuObj(*m, *Rec(60, 50, QString())));
    // Damage by species row and kind alone.
    EXPECT_TRUE(nastavPoskozeniObj(*m, *Rec(-1, 60, QStringLiteral("5"))));
    EXPECT_TRUE(nastavBezlesiObj(*m, *Rec(70, 30, QStringLiteral("B3"))));
    // A record without a row is never located.
    EXPECT_FALSE(nastavDrevinuObj(*m, *Rec(-1, 50, QString())));
    EXPECT_FALSE(nastavDrevinuObj(*m, *Rec(99, 50, QString())));
}

TEST_F(Paradox98Test, CompartmentByNumber)
{
    auto m = Create();
    EXPECT_TRUE(nastavOddeleni_dleCisla(*m, QStringLiteral(" 12 ")));
    EXPECT_EQ(m->Table(T98::ODD).FieldByName(QStringLiteral("ID")).AsInteger(), 11);
    EXPECT_FALSE(nastavOddeleni_dleCisla(*m, QStringLiteral("3")));
    EXPECT_THROW(nastavOddeleni_dleCisla(*m, QStringLiteral("12a")), Exception);
}

TEST_F(Paradox98Test, FellingRowsOfSpecies)
{
    auto m = Create();
    GoToStorey(*m);
    EXPECT_TRUE(nastavTezVychObj(*m, QStringLiteral("BK ")));
    EXPECT_EQ(m->Table(T98::NAVRH).FieldByName(QStringLiteral("ID")).AsInteger(), 95);
    EXPECT_TRUE(nastavTezObnObjID(*m, 92));
    EXPECT_FALSE(nastavTezObnObj(*m, QStringLiteral("BK")));
}

TEST_F(Paradox98Test, AppendGivesTheNextIdUnderTheParent)
{
    auto m = Create();
    GoToStorey(*m);
    PridejRadekDrev(*m);
    TTable& dr = m->Table(T98::DR);
    EXPECT_EQ(dr.State(), dx::tables::TDataSetState::dsEdit);
    EXPECT_EQ(dr.FieldByName(QStringLiteral("ID")).AsInteger(), 62);
    EXPECT_EQ(dr.FieldByName(QStringLiteral("VAZBA")).AsInteger(), 50);
    dr.FieldByName(QStringLiteral("DR_ZKR")).SetAsString(QStringLiteral("JD"));
    dr.Post();
    // The special-status counter row is named by its first 8 characters.
    PridejRadekZvlSt(*m);
    EXPECT_EQ(m->Table(T98::ZvlSt).FieldByName(QStringLiteral("ID")).AsInteger(), 1);
    m->Table(T98::ZvlSt).Post();
    TTable& id = m->Table(T98::ID);
    id.CancelRange();
    EXPECT_TRUE(id.Locate(QStringLiteral("TABULKA"), {QStringLiteral("ZVL_STAT")}));
    // Without a parent row nothing is appended.
    m->NastavPorost(12, QStringLiteral("z"), QStringLiteral("z"));
    EXPECT_THROW(PridejRadekPor(*m), Exception);
}

TEST_F(Paradox98Test, DeletingAStandWithoutGroupsKeepsItsOtherLand)
{
    auto m = Create();
    m->NastavPorost(1, QStringLiteral("a"), QStringLiteral("2"));
    ASSERT_EQ(m->Table(T98::Porost).FieldByName(QStringLiteral("ID")).AsInteger(), 31);
    SmazPorost(*m);
    m.reset();
    EXPECT_EQ(Count(m_data, QStringLiteral("POROST.DB")), 1);
    EXPECT_EQ(Count(m_data, QStringLiteral("JINE_POZ.DB")), 2);
}

TEST_F(Paradox98Test, DeletingAStoreyTakesItsRangedProposalsOnly)
{
    auto m = Create();
    GoToStorey(*m);
    SmazETAZ(*m);
    m.reset();
    TTable n;
    n.SetDatabaseName(m_data);
    n.SetTableName(QStringLiteral("NAVRH.DB"));
    n.Open();
    QList<int> left;
    for (n.First(); !n.Eof(); n.Next()) left << n.FieldByName(QStringLiteral("ID")).AsInteger();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, QList<int>({91, 900001}));
    EXPECT_EQ(Count(m_data, QStringLiteral("DREVINA.DB")), 0);
    EXPECT_EQ(Count(m_data, QStringLiteral("POSKOZ.DB")), 0);
}

TEST_F(Paradox98Test, DeletingACompartmentTakesEverythingBelow)
{
    RegisterForestRecordClasses();
    auto m = Create();
    EXPECT_FALSE(SmazOddeleniDleObjektu(*m, *Rec(10, 1, QStringLiteral("2"))));
    EXPECT_TRUE(SmazOddeleniDleObjektu(*m, *Rec(10, 1, QStringLiteral("1"))));
    m.reset();
    EXPECT_EQ(Count(m_data, QStringLiteral("ODDELENI.DB")), 1);
    for (const char* f : {"DILEC.DB", "POROST.DB", "PS.DB", "PS_POZN.DB", "ETAZ.DB", "DREVINA.DB", "POSKOZ.DB", "BEZLESI.DB"})
        EXPECT_EQ(Count(m_data, QLatin1String(f)), 0) << f;
    // Other land of a stand goes with its stand groups only: stand 31 had none.
    EXPECT_EQ(Count(m_data, QStringLiteral("JINE_POZ.DB")), 1);
}
