// Removing empty and marked records: in memory, and saved and read back on
// both storages.
#include "forest/operations/removal.h"

#include "forest/operations/cancelling.h"
#include "forest/operations/compartmentplan_test.h"
#include "forest/records/totals.h"
#include "forest/unit/unitfixture_test.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

extern "C" {
#include <paradox.h>
}

namespace {

class RemovalOps : public ::testing::Test, public TCompartmentPlan {
protected:
    TBezlesi* NonForest(TPorost* p, const char* key, double vymera)
    {
        p->BezlesiMN()->SetNovyPrvek(U8(key));
        Loaded(p->Bezlesi())->m_cPlosny.FVymera = vymera;
        return p->Bezlesi();
    }
    TJinyPozemek* OtherLand(TPorost* p, const char* key, double vymera)
    {
        p->JinyPozemekMN()->SetNovyPrvek(U8(key));
        Loaded(p->JinyPozemek())->m_cPlosny.FVymera = vymera;
        return p->JinyPozemek();
    }
    TOstatni* OtherArea(TPorost* p, const char* key, double vymera)
    {
        p->OstatniMN()->SetNovyPrvek(U8(key));
        Loaded(p->Ostatni())->m_cPlosny.FVymera = vymera;
        return p->Ostatni();
    }
    // Short names of the live records of a set, joined by ",".
    template <class Set> static QString Keys(Set* s)
    {
        QStringList out;
        for (int i = 0; i < s->Count(); ++i) out << s->KratkeJmeno(s->At(i)).trimmed();
        return out.join(QLatin1Char(','));
    }
};

TEST_F(RemovalOps, EmptyStandsThenEmptySubCompartments)
{
    TPorost* withGroup = Stand("1", "a");
    Group(withGroup, "1");
    TPorost* onlyOther = Stand("1", "b");
    OtherArea(onlyOther, "1", 0.5);
    Stand("1", "c");
    Stand("2", "a");
    Stand("2", "b");
    Dilec("3");
    smazPrazdnePorostyaDilce(o);
    EXPECT_EQ(Keys(o.DilecMN()), U8("1"));
    EXPECT_EQ(Keys(Dilec("1")->PorostMN()), U8("a,b"));
    EXPECT_EQ(Keys(Dilec("1")->SmazanyPorostMN()), U8("c"));
    EXPECT_EQ(o.SmazanyDilecMN()->Count(), 2);

    // Other areas alone do not make a stand.
    smazDilceaPorostzKdeJsouJenOstatni(o);
    EXPECT_EQ(Keys(Dilec("1")->PorostMN()), U8("a"));
    EXPECT_EQ(Dilec("1")->SmazanyPorostMN()->Count(), 2);
}

TEST_F(RemovalOps, SubCompartmentOfOtherAreasOnlyGoesWithItsStands)
{
    TPorost* a = Stand("1", "a");
    NonForest(a, "1", 0.2);
    TPorost* b = Stand("2", "a");
    OtherArea(b, "1", 0.3);
    TPorost* c = Stand("2", "b");
    OtherArea(c, "1", 0.3);
    OtherArea(c, "2", 0.3);
    smazDilceaPorostzKdeJsouJenOstatni(o);
    EXPECT_EQ(Keys(o.DilecMN()), U8("1"));
    EXPECT_EQ(Keys(o.SmazanyDilecMN()), U8("2"));
    EXPECT_EQ(Keys(Dilec("1")->PorostMN()), U8("a"));
}

// Consecutive storeys without volumes all go (the index walk examines the
// same index again after a removal); a group left without storeys goes
// too, as does one that had none.
TEST_F(RemovalOps, StoreysWithoutVolumesAndTheirEmptyGroups)
{
    TPorost* p = Stand("1", "1");
    TPorostniSkupina* mixed = Group(p, "1");
    for (const char* e : {"1", "2", "3"}) Storey(mixed, e);
    TEtaz* thinned = Storey(mixed, "4");
    Species(thinned, "SM", 100)->m_c.FDR_TV2 = 4;
    Storey(mixed, "5");
    TEtaz* felled = Storey(mixed, "6");
    Species(felled, "SM", 60)->m_c.FDR_TO2 = 1;
    Species(felled, "BK", 40);
    TPorostniSkupina* bare = Group(p, "2");
    Storey(bare, "1");  // bare land: no species
    Group(p, "3");
    SmazEtazeKdeNejsouKubikyTezby(o);
    EXPECT_EQ(Keys(p->PorostniSkupinaMN()), U8("1"));
    EXPECT_EQ(Keys(mixed->EtazMN()), U8("4,6"));
    EXPECT_EQ(Keys(mixed->SmazanyEtazMN()), U8("1,2,3,5"));
    EXPECT_EQ(Keys(p->SmazanyPorostniSkupinaMN()), U8("2,3"));
    EXPECT_EQ(felled->DrevinaMN()->Count(), 2);
}

TEST_F(RemovalOps, RecordsWithoutArea)
{
    TPorost* p = Stand("1", "1");
    Group(p, "1")->m_cPlosny.FVymera = 0.00001;
    Group(p, "2")->m_cPlosny.FVymera = 0.000009;
    Group(p, "3")->m_cPlosny.FVymera = std::numeric_limits<double>::quiet_NaN();
    NonForest(p, "1", 0);
    NonForest(p, "2", 1.2);
    OtherLand(p, "1", -1);
    OtherArea(p, "1", 0.00001);
    OtherArea(p, "2", 0.000001);
    SmazPskBzlJpOstSNulovouVymerou(o);
    EXPECT_EQ(Keys(p->PorostniSkupinaMN()), U8("1"));
    EXPECT_EQ(Keys(p->BezlesiMN()), U8("2"));
    EXPECT_EQ(p->JinyPozemekMN()->Count(), 0);
    EXPECT_EQ(Keys(p->OstatniMN()), U8("1"));
    EXPECT_EQ(p->SmazanyPorostniSkupinaMN()->Count() + p->SmazanyBezlesiMN()->Count()
            + p->SmazanyJinyPozemekMN()->Count() + p->SmazanyOstatniMN()->Count(),
        5);
}

TEST_F(RemovalOps, LandRecordsByAreaAndOwnerKind)
{
    TPorost* state = Stand("1", "1");
    state->m_c.FMAJ_DRUH = 0;
    TPorost* owned = Stand("1", "2");
    owned->m_c.FMAJ_DRUH = 4;
    for (TPorost* p : {state, owned}) {
        Group(p, "1");
        NonForest(p, "1", 0.001);
        NonForest(p, "2", 0.0011);
        OtherLand(p, "1", 2.0);
        OtherArea(p, "1", 0.5);
        OtherArea(p, "2", 0.0);
    }
    SmazSedaBezlesiJPaOst(o);
    EXPECT_EQ(Keys(state->BezlesiMN()), U8("1,2"));
    EXPECT_EQ(state->JinyPozemekMN()->Count(), 1);
    EXPECT_EQ(Keys(state->OstatniMN()), U8("1,2"));
    EXPECT_EQ(Keys(owned->BezlesiMN()), U8("1"));
    EXPECT_EQ(owned->JinyPozemekMN()->Count(), 0);
    EXPECT_EQ(Keys(owned->OstatniMN()), U8("2"));

    SmazBezlesiJPaOst(o);
    for (TPorost* p : {state, owned}) {
        EXPECT_EQ(p->BezlesiMN()->Count() + p->JinyPozemekMN()->Count() + p->OstatniMN()->Count(), 0);
        EXPECT_EQ(p->PorostniSkupinaMN()->Count(), 1);
    }
    EXPECT_EQ(owned->SmazanyBezlesiMN()->Count(), 2);
    EXPECT_EQ(owned->SmazanyOstatniMN()->Count(), 2);
}

TEST_F(RemovalOps, AfforestationWithoutSpecies)
{
    TEtaz* e = SingleStorey();
    Afforestation(e, "BK", 50, 0.2);
    Afforestation(e, " ", 20, 0.1);
    Afforestation(e, "", 10, 0.1);
    Afforestation(e, "DB", 20, 0.1);
    smazprazdneZalesneni(o);
    ASSERT_EQ(e->ZalesneniMN()->Count(), 2);
    EXPECT_EQ(e->ZalesneniMN()->At(0)->GetPropertyStringByName(U8("ZAL_DR")).trimmed(), U8("BK"));
    EXPECT_EQ(e->ZalesneniMN()->At(1)->GetPropertyStringByName(U8("ZAL_DR")).trimmed(), U8("DB"));
    EXPECT_EQ(e->SmazanyZalesneniMN()->Count(), 2);
}

// Placeholder designations as stored: blanks do not count for the stand
// group's "VV", they do for a storey's "XX".
TEST_F(RemovalOps, PlaceholderDesignations)
{
    TPorost* p = Stand("1", "1");
    TPorostniSkupina* keep = Group(p, "1");
    Group(p, "2")->Texts().Set(TPorostniSkupina_FPSK, U8("xxx"));
    Group(p, "3")->Texts().Set(TPorostniSkupina_FPSK, U8(" vv"));
    Group(p, "5")->Texts().Set(TPorostniSkupina_FPSK, U8(" xx"));  // not a placeholder of groups
    TPorostniSkupina* allGo = Group(p, "4");
    Storey(keep, "1");
    Storey(keep, "2")->Texts().Set(TEtaz_FETAZ, U8("xx"));
    Storey(keep, "3")->Texts().Set(TEtaz_FETAZ, U8(" xx"));
    Storey(keep, "4")->Texts().Set(TEtaz_FETAZ, U8("Xxx"));
    Storey(allGo, "1")->Texts().Set(TEtaz_FETAZ, U8("XXX"));
    SmazXXXvv(o);
    EXPECT_EQ(Keys(p->PorostniSkupinaMN()), U8("1,5,4"));
    EXPECT_EQ(Keys(p->SmazanyPorostniSkupinaMN()), U8("2,3"));
    EXPECT_EQ(Keys(keep->EtazMN()), U8("1,3"));
    EXPECT_EQ(Keys(keep->SmazanyEtazMN()), U8("2,4"));
    EXPECT_EQ(allGo->EtazMN()->Count(), 0);  // the group stays without storeys
}

// ---- saved and read back -------------------------------------------------------------

// The levels counted, with their table in each storage (the 1998 set keeps
// afforestation rows with the proposals, so they are not counted there).
struct TLevelTable {
    const char* lite;
    const char* p98;
};
constexpr std::array<TLevelTable, 10> kLevels {{{"dilec", "DILEC.DB"}, {"porost", "POROST.DB"},
    {"ps", "PS.DB"}, {"bezlesi", "BEZLESI.DB"}, {"jine_poz", "JINE_POZ.DB"}, {"ost_poz", "OST_POZ.DB"},
    {"etaz", "ETAZ.DB"}, {"drevina", "DREVINA.DB"}, {"zalesneni", nullptr}, {"poskoz", "POSKOZ.DB"}}};
using TCounts = std::array<int, kLevels.size()>;

// Live records of the compartment by level, and one line per record (its
// level, label and row identity) in tree order.
struct TCensus {
    TCounts counts {};
    QStringList lines;
    void Add(int level, TLesniPrvek* r)
    {
        ++counts[size_t(level)];
        lines << QStringLiteral("%1 %2 #%3").arg(level).arg(r->CeleOznaceni()).arg(r->RId());
    }
};

TCensus Census(TOddeleni* c)
{
    TCensus out;
    TDilecMN* ds = c->DilecMN();
    for (int i = 0; i < ds->Count(); ++i) {
        TDilec* d = ds->At(i);
        out.Add(0, d);
        for (int j = 0; j < d->PorostMN()->Count(); ++j) {
            TPorost* p = d->PorostMN()->At(j);
            out.Add(1, p);
            for (int k = 0; k < p->PorostniSkupinaMN()->Count(); ++k) {
                TPorostniSkupina* g = p->PorostniSkupinaMN()->At(k);
                out.Add(2, g);
                for (int l = 0; l < g->EtazMN()->Count(); ++l) {
                    TEtaz* e = g->EtazMN()->At(l);
                    out.Add(6, e);
                    for (int m = 0; m < e->DrevinaMN()->Count(); ++m) {
                        TDrevina* s = e->DrevinaMN()->At(m);
                        out.Add(7, s);
                        for (int n = 0; n < s->PoskozeniMN()->Count(); ++n)
                            out.Add(9, s->PoskozeniMN()->At(n));
                    }
                    for (int m = 0; m < e->ZalesneniMN()->Count(); ++m) out.Add(8, e->ZalesneniMN()->At(m));
                }
            }
            for (int k = 0; k < p->BezlesiMN()->Count(); ++k) out.Add(3, p->BezlesiMN()->At(k));
            for (int k = 0; k < p->JinyPozemekMN()->Count(); ++k) out.Add(4, p->JinyPozemekMN()->At(k));
            for (int k = 0; k < p->OstatniMN()->Count(); ++k) out.Add(5, p->OstatniMN()->At(k));
        }
    }
    return out;
}

// Rows of each level's table, read by sqlite3 or by pxlib; -1 for a level
// the storage has no table of.
TCounts LiteRows(const QString& plan)
{
    TCounts out {};
    for (size_t i = 0; i < kLevels.size(); ++i)
        out[i] = Sqlite3(plan, QStringLiteral("select count(*) from %1").arg(QLatin1String(kLevels[i].lite)))
                     .value(0, QStringLiteral("-2"))
                     .toInt();
    return out;
}

TCounts P98Rows(const QString& folder)
{
    TCounts out {};
    for (size_t i = 0; i < kLevels.size(); ++i) {
        out[i] = -1;
        if (!kLevels[i].p98) continue;
        pxdoc_t* px = PX_new();
        const QByteArray file = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(kLevels[i].p98));
        out[i] = PX_open_file(px, file.constData()) < 0 ? -2 : PX_get_num_records(px);
        if (out[i] != -2) PX_close(px);
        PX_delete(px);
    }
    return out;
}

class RemovalSaved : public SampleUnitTest {
public:
    using SampleUnitTest::Open;

protected:
    // On the unit in folder: compartment 2 loses its non-forest, other-land
    // and other-area records, the stand groups of its first stand (marked
    // as placeholders) and so that stand, and its storeys without felling
    // volumes with the groups they leave empty; then it is written back as
    // the runner does. The rows of exactly the removed records are gone,
    // and a new data set reads exactly what was kept.
    void RemoveSaveAndReadBack(const QString& folder, const std::function<TCounts()>& rows)
    {
        const TCounts before = rows();
        auto u = Open(folder);
        TOddeleni* c = u->OddeleniDleCisla1(2);
        ASSERT_TRUE(c);
        const TCensus loaded = Census(c);
        TPorost* first = c->DilecMN()->At(0)->PorostMN()->At(0);
        ASSERT_GT(first->PorostniSkupinaMN()->Count(), 0);
        for (int i = 0; i < first->PorostniSkupinaMN()->Count(); ++i)
            first->PorostniSkupinaMN()->At(i)->Texts().Set(TPorostniSkupina_FPSK, QStringLiteral("XXX"));
        for (auto op : {SmazBezlesiJPaOst, SmazXXXvv, SmazEtazeKdeNejsouKubikyTezby, smazprazdneZalesneni,
                 smazPrazdnePorostyaDilce})
            op(*c);
        const TCensus kept = Census(c);
        // Something went at every level that has rows here, and something stays.
        for (int level : {1, 2, 3, 6, 7})
            EXPECT_LT(kept.counts[size_t(level)], loaded.counts[size_t(level)])
                << kLevels[size_t(level)].lite;
        EXPECT_GT(kept.counts[6], 0);
        c->NastavBylEditovan();
        ASSERT_TRUE(u->UlozZnovuOddeleni(c));
        // A second save of the same compartment deletes nothing more.
        c->NastavBylEditovan();
        ASSERT_TRUE(u->UlozZnovuOddeleni(c));
        u.reset();

        const TCounts after = rows();
        for (size_t i = 0; i < kLevels.size(); ++i) {
            if (before[i] == -1) continue;
            EXPECT_EQ(after[i], before[i] - (loaded.counts[i] - kept.counts[i]))
                << kLevels[i].lite << " loaded " << loaded.counts[i] << " kept " << kept.counts[i];
        }
        auto again = Open(folder);
        TOddeleni* read = again->OddeleniDleCisla1(2);
        ASSERT_TRUE(read);
        // The reader may order the records of a set otherwise: compared as
        // sorted lists, duplicates kept.
        QStringList readLines = Census(read).lines, keptLines = kept.lines;
        readLines.sort();
        keptLines.sort();
        EXPECT_EQ(
            readLines.join(QLatin1Char('\n')).toStdString(), keptLines.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(Messages(), 0);
    }
};

// Cancelled statuses and cancelled afforestation leave through the deletion
// sets too: saved, their rows are gone and a reload shows none of them.
void CancelSaveAndReadBack(RemovalSaved& t, const QString& folder, const std::function<int()>& statusRows,
    const std::function<int()>& afforestationRows)
{
    const int statusesBefore = statusRows();
    const int afforestationBefore = afforestationRows();
    auto u = t.Open(folder);
    TOddeleni* c = u->OddeleniDleCisla1(2);
    ASSERT_TRUE(c);
    int statuses = 0, afforestation = 0;
    ForEachStand(*c, [&](TPorost& p) { statuses += p.ZvlStMn()->Count(); });
    ForEachStorey(*c, [&](TEtaz& e) { afforestation += e.ZalesneniMN()->Count(); });
    ASSERT_GT(statuses, 0);
    ASSERT_GT(afforestation, 0);
    SmazZruseneStatutyOchPrir(*c);
    SmazVsechnyZasahy(*c);
    c->NastavBylEditovan();
    ASSERT_TRUE(u->UlozZnovuOddeleni(c));
    u.reset();
    EXPECT_EQ(statusRows(), statusesBefore - statuses);
    if (afforestationBefore >= 0) {
        EXPECT_EQ(afforestationRows(), afforestationBefore - afforestation);
    }
    auto again = t.Open(folder);
    TOddeleni* read = again->OddeleniDleCisla1(2);
    ASSERT_TRUE(read);
    ForEachStand(
        *read, [&](TPorost& p) { EXPECT_EQ(p.ZvlStMn()->Count(), 0) << p.CeleOznaceni().toStdString(); });
    ForEachStorey(*read, [&](TEtaz& e) {
        EXPECT_EQ(e.ZalesneniMN()->Count(), 0) << e.CeleOznaceni().toStdString();
        EXPECT_EQ(e.m_c.FTO_P, 0);
        EXPECT_EQ(Etaz_TV(&e), 0);
    });
}

TEST_F(RemovalSaved, SqliteCancelledStatusesAndAfforestation)
{
    auto count = [&](const char* table) {
        return Sqlite3(LitePlan(), QStringLiteral("select count(*) from %1").arg(QLatin1String(table)))
            .value(0)
            .toInt();
    };
    CancelSaveAndReadBack(
        *this, LiteData(), [&] { return count("ZvlSt"); }, [&] { return count("zalesneni"); });
    EXPECT_EQ(Messages(), 0);
}

TEST_F(RemovalSaved, Paradox98CancelledStatuses)
{
    const QString folder = CopyP98(QStringLiteral("P"));
    auto rows = [&] {
        pxdoc_t* px = PX_new();
        int n = -2;
        if (PX_open_file(px, QFile::encodeName(folder + QStringLiteral("/ZvlSt.DB")).constData()) >= 0) {
            n = PX_get_num_records(px);
            PX_close(px);
        }
        PX_delete(px);
        return n;
    };
    CancelSaveAndReadBack(*this, folder, rows, [] { return -1; });
    EXPECT_EQ(Messages(), 0);
}

TEST_F(RemovalSaved, SqliteUnitKeepsExactlyTheKeptRecords)
{
    RemoveSaveAndReadBack(LiteData(), [&] { return LiteRows(LitePlan()); });
}

TEST_F(RemovalSaved, Paradox98UnitKeepsExactlyTheKeptRecords)
{
    const QString folder = CopyP98(QStringLiteral("P"));
    RemoveSaveAndReadBack(folder, [&] { return P98Rows(folder); });
}

}  // namespace
