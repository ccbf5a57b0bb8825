#include "forest/storage/paradox98/paradox98fixture_test.h"
#include "forest/storage/paradox98/rows.h"

#include "forest/records/records.h"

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
}  // namespace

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
    // A damage row (no ID) is not posted until its writer has filled it:
    // it waits in insert mode under the current species row.
    ASSERT_TRUE(m->Table(T98::DR).Locate(QStringLiteral("DR_ZKR"), {QStringLiteral("SM")}));
    TTable& posk = m->Table(T98::Poskoz);
    const int damage = posk.RecordCount();
    PridejRadekPosk(*m);
    EXPECT_EQ(posk.State(), dx::tables::TDataSetState::dsInsert);
    EXPECT_EQ(posk.FieldByName(QStringLiteral("VAZBA")).AsInteger(), 60);
    EXPECT_EQ(posk.RecordCount(), damage);
    posk.Cancel();
    EXPECT_EQ(posk.RecordCount(), damage);
    // Without a parent row nothing is appended.
    m->NastavPorost(12, QStringLiteral("z"), QStringLiteral("z"));
    EXPECT_THROW(PridejRadekPor(*m), Exception);
}

TEST_F(Paradox98Test, DeletingAStandWithoutGroupsTakesItsOtherLand)
{
    auto m = Create();
    m->NastavPorost(1, QStringLiteral("a"), QStringLiteral("2"));
    ASSERT_EQ(m->Table(T98::Porost).FieldByName(QStringLiteral("ID")).AsInteger(), 31);
    SmazPorost(*m);
    m.reset();
    EXPECT_EQ(Count(m_data, QStringLiteral("POROST.DB")), 1);
    EXPECT_EQ(Count(m_data, QStringLiteral("JINE_POZ.DB")), 1);
}

// Every row that hangs under a stand goes with it, whether or not the stand
// has stand groups: category overlaps, special statuses, non-forest land,
// other land, other areas and notes (read with pxlib).
TEST_F(Paradox98Test, DeletingAStandLeavesNoRowBelowIt)
{
    auto m = Create();
    m->NastavPorost(1, QStringLiteral("a"), QStringLiteral("2"));
    ASSERT_EQ(m->Table(T98::Porost).FieldByName(QStringLiteral("ID")).AsInteger(), 31);
    const auto add = [&](T98 table, int id) {
        TTable& t = m->Table(table);
        t.Append();
        t.FieldByName(QStringLiteral("ID")).SetAsInteger(id);
        t.FieldByName(QStringLiteral("VAZBA")).SetAsInteger(31);
        t.Post();
    };
    add(T98::PREKRYV1, 200);
    add(T98::ZvlSt, 201);
    add(T98::BZL, 202);
    add(T98::OST, 203);
    add(T98::POR_POZN, 204);
    SmazPorost(*m);
    m.reset();
    for (const char* f :
        {"PREKRYV.DB", "ZvlSt.DB", "BEZLESI.DB", "JINE_POZ.DB", "OST_POZ.DB", "POR_POZN.DB"}) {
        SCOPED_TRACE(f);
        TTable t;
        t.SetDatabaseName(m_data);
        t.SetTableName(QLatin1String(f));
        t.Open();
        for (t.First(); !t.Eof(); t.Next()) EXPECT_NE(t.FieldByName(QStringLiteral("VAZBA")).AsInteger(), 31);
    }
    // What pxlib counts: stand 1's rows only.
    EXPECT_EQ(ReadPx(Data(QStringLiteral("PREKRYV.DB"))).rows, 0);
    EXPECT_EQ(ReadPx(Data(QStringLiteral("ZvlSt.DB"))).rows, 0);
    EXPECT_EQ(ReadPx(Data(QStringLiteral("OST_POZ.DB"))).rows, 0);
    EXPECT_EQ(ReadPx(Data(QStringLiteral("JINE_POZ.DB"))).rows, 1);
    EXPECT_EQ(ReadPx(Data(QStringLiteral("BEZLESI.DB"))).rows, 1);
    EXPECT_EQ(ReadPx(Data(QStringLiteral("POR_POZN.DB"))).rows, 0);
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
    for (const char* f :
        {"DILEC.DB", "POROST.DB", "PS.DB", "PS_POZN.DB", "ETAZ.DB", "DREVINA.DB", "POSKOZ.DB", "BEZLESI.DB"})
        EXPECT_EQ(Count(m_data, QLatin1String(f)), 0) << f;
    // Other land of a stand goes with it, stand groups or not.
    EXPECT_EQ(Count(m_data, QStringLiteral("JINE_POZ.DB")), 0);
}

namespace {
// Marks a record as standing for a stored row.
template <class R> R* Stored(R* r, int id, int vazba, const QString& designation)
{
    r->SetRId(id);
    r->SetVazba(vazba);
    r->SetPuvodni_oznaceni(designation);
    return r;
}
template <class Set> auto* NewIn(Set* set, const QString& key)
{
    set->SetNovyPrvekVzdy(key);
    return set->Current();
}
QList<int> Ids(const QString& folder, const QString& file, const char* column = "ID")
{
    TTable t;
    t.SetDatabaseName(folder);
    t.SetTableName(file);
    t.Open();
    QList<int> out;
    for (t.First(); !t.Eof(); t.Next()) out << t.FieldByName(QLatin1String(column)).AsInteger();
    std::sort(out.begin(), out.end());
    return out;
}

// Compartment 1 of the fixture down to its storey, every record stored.
struct StoredTree {
    TOddeleni odd;
    TDilec* dil;
    TPorost* por;
    TPorostniSkupina* psk;
    TEtaz* etaz;
    StoredTree()
    {
        Stored(&odd, 10, 1, QStringLiteral("1"));
        dil = Stored(NewIn(odd.DilecMN(), QStringLiteral("a")), 20, 10, QStringLiteral("a"));
        por = Stored(NewIn(dil->PorostMN(), QStringLiteral("1")), 30, 20, QStringLiteral("1 "));
        psk = Stored(NewIn(por->PorostniSkupinaMN(), QStringLiteral("1")), 40, 30, QStringLiteral("1 "));
        etaz = Stored(NewIn(psk->EtazMN(), QStringLiteral("1")), 50, 40, QStringLiteral("1"));
    }
};
}  // namespace

TEST_F(Paradox98Test, DeletionPassDeletesTheRowsOfDeletedRecordsAtEveryLevel)
{
    RegisterForestRecordClasses();
    auto m = Create();
    StoredTree t;
    // Species SM with its tending- and regeneration-felling rows.
    TDrevina* sm = Stored(NewIn(t.etaz->DrevinaMN(), QStringLiteral("SM")), 60, 50, QStringLiteral("SM"));
    sm->m_c.FId_TV = 93;
    sm->m_c.FId_TO = 92;
    TDrevina* bk = Stored(NewIn(t.etaz->DrevinaMN(), QStringLiteral("BK")), 61, 50, QStringLiteral("BK"));
    TPoskozeni* damage = Stored(NewIn(bk->PoskozeniMN(), QStringLiteral("2")), -1, 61, QStringLiteral("2"));
    TZalesneni* zal = Stored(NewIn(t.etaz->ZalesneniMN(), QStringLiteral("3")), 90, 50, QStringLiteral("3"));
    TBezlesi* bzl = Stored(NewIn(t.por->BezlesiMN(), QStringLiteral("3")), 70, 30, QStringLiteral("3"));
    TJinyPozemek* jp
        = Stored(NewIn(t.por->JinyPozemekMN(), QStringLiteral("1")), 80, 30, QStringLiteral("1"));
    // A stand group added after loading and deleted again never had a row.
    TPorostniSkupina* fresh = NewIn(t.por->PorostniSkupinaMN(), QStringLiteral("9"));
    fresh->SetRId(-1);
    fresh->SetPuvodni_oznaceni(QStringLiteral("9"));
    t.etaz->PresunDoSmazDrevina(sm);
    bk->PresunDoSmazPoskozeni(damage);
    t.etaz->PresunDoSmazZalesneni(zal);
    t.por->PresunDoSmazBezlesi(bzl);
    t.por->PresunDoSmazJinyPozemek(jp);
    t.por->PresunDoSmazPorostniSkupinu(fresh);

    // The tables stand on the other compartment, the proposal views ranged
    // to its (missing) storey: the pass finds its rows by itself.
    m->Table(T98::ODD).Last();
    m->NastavRozsahyNavrhu();
    EXPECT_TRUE(SmazPresunDoSmazOddeleni(*m, t.odd));
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_FALSE(t.odd.MaSmazanyRekurz());
    EXPECT_EQ(t.etaz->SmazanyDrevinaMN()->Count(), 0);
    EXPECT_EQ(t.por->SmazanyPorostniSkupinaMN()->Count(), 0);
    // Nothing left to delete: a second pass touches nothing.
    EXPECT_TRUE(SmazPresunDoSmazOddeleni(*m, t.odd));
    m.reset();
    EXPECT_EQ(Ids(m_data, QStringLiteral("DREVINA.DB")), QList<int>({61}));
    EXPECT_TRUE(Ids(m_data, QStringLiteral("POSKOZ.DB"), "VAZBA").isEmpty());
    EXPECT_EQ(Ids(m_data, QStringLiteral("NAVRH.DB")), QList<int>({91, 94, 95, 900001}));
    EXPECT_TRUE(Ids(m_data, QStringLiteral("BEZLESI.DB")).isEmpty());
    EXPECT_EQ(Ids(m_data, QStringLiteral("JINE_POZ.DB")), QList<int>({81}));
    EXPECT_EQ(Ids(m_data, QStringLiteral("PS.DB")), QList<int>({40}));
    EXPECT_EQ(Ids(m_data, QStringLiteral("ETAZ.DB")), QList<int>({50}));
}

TEST_F(Paradox98Test, DeletionPassDeletesWholeSubtreesAndMarksStatusChanges)
{
    RegisterForestRecordClasses();
    auto m = Create();
    StoredTree t;
    TPorost* other = Stored(NewIn(t.dil->PorostMN(), QStringLiteral("2")), 31, 20, QStringLiteral("2"));
    TZvlSt* status = Stored(NewIn(t.por->ZvlStMn(), QStringLiteral("A")), -1, 30, QStringLiteral("A"));
    t.psk->PresunDoSmazEtaz(t.etaz);
    t.dil->PresunDoSmazPorost(other);
    t.por->PresunDoSmazZvlSt(status);
    EXPECT_FALSE(t.por->BylEditovan());
    EXPECT_TRUE(SmazPresunDoSmazOddeleni(*m, t.odd));
    // A deleted special status has the stand written again.
    EXPECT_TRUE(t.por->BylEditovan());
    m.reset();
    EXPECT_EQ(Ids(m_data, QStringLiteral("POROST.DB")), QList<int>({30}));
    EXPECT_TRUE(Ids(m_data, QStringLiteral("ETAZ.DB")).isEmpty());
    EXPECT_TRUE(Ids(m_data, QStringLiteral("DREVINA.DB")).isEmpty());
    EXPECT_EQ(Ids(m_data, QStringLiteral("NAVRH.DB")), QList<int>({91, 900001}));
    EXPECT_EQ(Ids(m_data, QStringLiteral("PS.DB")), QList<int>({40}));
    // Stand 2 had no stand group: its other land goes all the same.
    EXPECT_EQ(Ids(m_data, QStringLiteral("JINE_POZ.DB")), QList<int>({80}));
}

// Two rows of one species in a storey: the deleted record's own row goes
// (found by its ID), the other row of the same code stays with its damage.
TEST_F(Paradox98Test, DeletionPassDeletesTheSpeciesRowByItsId)
{
    RegisterForestRecordClasses();
    {
        auto m = Create();
        GoToStorey(*m);
        TTable& dr = m->Table(T98::DR);
        dr.Append();
        dr.FieldByName(QStringLiteral("ID")).SetAsInteger(62);
        dr.FieldByName(QStringLiteral("VAZBA")).SetAsInteger(50);
        dr.FieldByName(QStringLiteral("DR_ZKR")).SetAsString(QStringLiteral("SM"));
        dr.Post();
    }
    auto m = Create();
    StoredTree t;
    Stored(NewIn(t.etaz->DrevinaMN(), QStringLiteral("SM")), 60, 50, QStringLiteral("SM"));
    TDrevina* second
        = Stored(NewIn(t.etaz->DrevinaMN(), QStringLiteral("SM2")), 62, 50, QStringLiteral("SM"));
    t.etaz->PresunDoSmazDrevina(second);
    EXPECT_TRUE(SmazPresunDoSmazOddeleni(*m, t.odd));
    m.reset();
    EXPECT_EQ(Ids(m_data, QStringLiteral("DREVINA.DB")), QList<int>({60, 61}));
    EXPECT_EQ(Ids(m_data, QStringLiteral("POSKOZ.DB"), "VAZBA"), QList<int>({60, 61}));
}

TEST_F(Paradox98Test, DeletionPassReportsWhatItCannotLocate)
{
    RegisterForestRecordClasses();
    auto m = Create();
    {
        // Nothing deleted: true, and the tables stay where they stood.
        StoredTree t;
        m->Table(T98::ODD).Last();
        EXPECT_TRUE(SmazPresunDoSmazOddeleni(*m, t.odd));
        EXPECT_EQ(m->Table(T98::ODD).FieldByName(QStringLiteral("ID")).AsInteger(), 11);
    }
    {
        // A deleted record whose stored row is gone fails the pass.
        StoredTree t;
        t.psk->PresunDoSmazEtaz(t.etaz);
        t.etaz->SetRId(55);
        EXPECT_FALSE(SmazPresunDoSmazOddeleni(*m, t.odd));
        EXPECT_EQ(t.psk->SmazanyEtazMN()->Count(), 0);
    }
    {
        // The compartment's own row cannot be located: nothing is done.
        StoredTree t;
        t.odd.SetPuvodni_oznaceni(QStringLiteral("2"));
        t.psk->PresunDoSmazEtaz(t.etaz);
        EXPECT_FALSE(SmazPresunDoSmazOddeleni(*m, t.odd));
        EXPECT_EQ(t.psk->SmazanyEtazMN()->Count(), 1);
    }
    {
        // A live stand whose row is not found is reported and fails the
        // pass: the deletions below it cannot be made, so none are.
        StoredTree t;
        t.por->SetPuvodni_oznaceni(QStringLiteral("1"));
        t.psk->PresunDoSmazEtaz(t.etaz);
        EXPECT_FALSE(SmazPresunDoSmazOddeleni(*m, t.odd));
        ASSERT_EQ(Messages().size(), 1);
        EXPECT_TRUE(Messages().first().startsWith(QString::fromUtf8("Nemužu nastavit porost ")));
        EXPECT_EQ(t.psk->SmazanyEtazMN()->Count(), 1);
    }
    m.reset();
    EXPECT_EQ(Ids(m_data, QStringLiteral("ETAZ.DB")), QList<int>({50}));
}
