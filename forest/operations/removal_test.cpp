// Removing empty and marked records: in memory, and saved and read back on
// both storages.
#include "forest/operations/removal.h"

#include "forest/operations/compartmentplan_test.h"

#include <gtest/gtest.h>

#include <limits>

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

// Placeholder designations: blanks do not count for the stand group's
// "VV", they do for a storey's "XX".
TEST_F(RemovalOps, PlaceholderDesignations)
{
    TPorost* p = Stand("1", "1");
    TPorostniSkupina* keep = Group(p, "1");
    TPorostniSkupina* xxx = Group(p, "2");
    xxx->SetPSK(U8("xxx"));
    TPorostniSkupina* vv = Group(p, "3");
    vv->SetPSK(U8(" vv"));
    TPorostniSkupina* allGo = Group(p, "4");
    ASSERT_EQ(vv->PSK().toUpper().remove(QLatin1Char(' ')), U8("VV"));
    TEtaz* a = Storey(keep, "1");
    TEtaz* b = Storey(keep, "2");
    b->SetETAZ(U8("xx"));
    TEtaz* c = Storey(keep, "3");
    c->SetETAZ(U8(" xx"));
    TEtaz* d = Storey(allGo, "1");
    d->SetETAZ(U8("XXX"));
    const QString bDesignation = b->ETAZ().toUpper();
    const QString cDesignation = c->ETAZ().toUpper();
    SmazXXXvv(o);
    ASSERT_EQ(p->PorostniSkupinaMN()->Count(), 2);
    EXPECT_EQ(p->PorostniSkupinaMN()->At(0), keep);
    EXPECT_EQ(p->PorostniSkupinaMN()->At(1), allGo);
    EXPECT_EQ(p->SmazanyPorostniSkupinaMN()->Count(), 2);
    EXPECT_EQ(allGo->EtazMN()->Count(), 0);
    EXPECT_GE(keep->EtazMN()->IndexOf(a), 0);
    EXPECT_EQ(keep->EtazMN()->IndexOf(b) >= 0, bDesignation != U8("XX")) << bDesignation.toStdString();
    EXPECT_EQ(keep->EtazMN()->IndexOf(c) >= 0, cDesignation != U8("XX")) << cDesignation.toStdString();
}

}  // namespace
