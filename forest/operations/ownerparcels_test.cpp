#include "forest/operations/ownerparcels.h"

#include "forest/codes/codelistfixtures_test.h"
#include "forest/operations/areafilters.h"
#include "forest/operations/filterfixture_test.h"
#include "forest/records/records.h"
#include "platform/errors/exception.h"

namespace {

TKodPlocha* OwnerArea(TKodPlochaMN& set, const char* code)
{
    return dynamic_cast<TKodPlocha*>(set.prvekDleJmena(U(code)));
}

// Two stands of one owner add up in one element, over compartments too;
// the sum takes stand groups, non-forest land and other land, not other
// areas.
TEST(OwnerParcels, OwnerAreasAddUp)
{
    TFilterCompartment plan;
    TDilec* d = plan.Sub("1");
    TPorost* a = plan.Stand(d, "a");
    TPorost* b = plan.Stand(d, "b");
    TPorost* c = plan.Stand(plan.Sub("2"), "a");
    a->Texts().Set(TPorost_FMAJ_KOD, U("00012"));
    b->Texts().Set(TPorost_FMAJ_KOD, U("00012"));
    c->Texts().Set(TPorost_FMAJ_KOD, U("00034"));
    plan.Group(a, "1")->m_cPlosny.FPlocha = 1.25;
    plan.Group(a, "2")->m_cPlosny.FPlocha = 0.5;
    plan.Bzl(a, 1)->m_cPlosny.FPlocha = 0.25;
    plan.Ost(a, 1)->m_cPlosny.FPlocha = 7;
    plan.Group(b, "1")->m_cPlosny.FPlocha = 2;
    plan.Jp(c, 1)->m_cPlosny.FPlocha = 0.75;

    TKodPlochaMN owners;
    DoplnPlochyMajitelu(plan.o, owners);
    ASSERT_EQ(owners.Count(), 2);
    ASSERT_TRUE(OwnerArea(owners, "00012"));
    EXPECT_DOUBLE_EQ(OwnerArea(owners, "00012")->m_c.FPlocha, 4.0);
    EXPECT_EQ(OwnerArea(owners, "00012")->GetPropertyStringByName(U("Kod")), U("00012"));
    EXPECT_DOUBLE_EQ(OwnerArea(owners, "00034")->m_c.FPlocha, 0.75);
    // The next compartment adds to the same elements.
    DoplnPlochyMajitelu(plan.o, owners);
    EXPECT_EQ(owners.Count(), 2);
    EXPECT_DOUBLE_EQ(OwnerArea(owners, "00012")->m_c.FPlocha, 8.0);

    // The sums decide the holding-size filter: 00012 owns more than 3 ha.
    smazDlePlochyMajitelu(plan.o, U("Pod3ha"), owners);
    EXPECT_EQ(plan.Left(), (QStringList {U("2a[j1]")}));
}

TEST(OwnerParcels, OwnerAreasThroughTheTable)
{
    const TOperation* op = FindOperation(U("DoplnPlochyMajitelu"));
    ASSERT_TRUE(op);
    EXPECT_EQ(op->kind, TOperationKind::Count);
    TFilterCompartment plan;
    TPorost* a = plan.Stand(plan.Sub("1"), "a");
    a->Texts().Set(TPorost_FMAJ_KOD, U("7"));
    plan.Group(a, "1")->m_cPlosny.FPlocha = 1.5;
    TKodPlochaMN owners;
    TOperationArgs args({static_cast<TElement*>(&owners)});
    op->run(plan.o, args);
    ASSERT_TRUE(OwnerArea(owners, "7"));
    EXPECT_DOUBLE_EQ(OwnerArea(owners, "7")->m_c.FPlocha, 1.5);
    TOperationArgs none({static_cast<TElement*>(nullptr)});
    EXPECT_THROW(op->run(plan.o, none), Exception);
}

// Every stand group, non-forest land and other land gets one parcel part;
// other areas get none; a second run adds nothing.
TEST(OwnerParcels, ParcelPartsOnce)
{
    TFilterCompartment plan;
    TPorost* a = plan.Stand(plan.Sub("1"), "a");
    TPorostniSkupina* g = plan.Group(a, "1");
    TBezlesi* b = plan.Bzl(a, 1);
    TJinyPozemek* j = plan.Jp(a, 1);
    TOstatni* s = plan.Ost(a, 1);
    // A group that has a parcel part keeps it as it is.
    TPorostniSkupina* g2 = plan.Group(a, "2");
    g2->CastParcelyMN()->SetNovyPrvek(U("15/2"));
    for (int run = 0; run < 2; ++run) {
        DoplnCastParcely(plan.o);
        EXPECT_EQ(g->CastParcelyMN()->Count(), 1);
        EXPECT_EQ(b->CastParcelyMN()->Count(), 1);
        EXPECT_EQ(j->CastParcelyMN()->Count(), 1);
        EXPECT_EQ(s->CastParcelyMN()->Count(), 0);
        ASSERT_EQ(g2->CastParcelyMN()->Count(), 1);
        EXPECT_EQ(g2->CastParcelyMN()->KratkeJmeno(g2->CastParcelyMN()->At(0)), U("15/2"));
    }
    EXPECT_TRUE(g->CastParcelyMN()->At(0)->BylNoveVytvoren());
    EXPECT_FALSE(g->BylEditovan());
}

// The office of each area record from its cadastral area; an area the
// code list does not know gets the office of a missing row (none).
TEST(OwnerParcels, OfficeFromCadastralArea)
{
    TFilterCompartment plan;
    TestCodeLists lists;
    lists.List(TCodeList::TB_KuOrpKraj, "KuOrpKraj.DB",
        {TestCodeLists::Text("KU_KOD"), TestCodeLists::Text("ORP")}, {{"600001", "1234"}, {"600002", "77"}});
    TPorost* a = plan.Stand(plan.Sub("1"), "a");
    TLesniPlosnyPrvek* records[] = {plan.Group(a, "1"), plan.Bzl(a, 1), plan.Jp(a, 1), plan.Ost(a, 1)};
    const int cadastral[] = {600001, 600002, 5, 600001};
    for (int i = 0; i < 4; ++i) {
        records[i]->m_cPlosny.FKU_KOD1 = cadastral[i];
        records[i]->m_cPlosny.FLES_URAD = 3000;
    }
    DoplnORPdleKU6(plan.o);
    const int offices[] = {101234, 100077, 0, 101234};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i]->GetPropertyIntByName(U("LES_URAD")), offices[i]);
    }
}

// The forest manager of each stand from the property table; an owner the
// table lacks leaves the manager empty.
TEST(OwnerParcels, ManagerFromPropertyTable)
{
    TFilterCompartment plan;
    TestCodeLists lists;
    lists.List(TCodeList::TB_Majetky, "Majetky.DB",
        {TestCodeLists::Text("MAJ_KOD"), TestCodeLists::Text("OLH")}, {{"00012", "55"}});
    TDilec* d = plan.Sub("1");
    TPorost* known = plan.Stand(d, "a");
    TPorost* unknown = plan.Stand(d, "b");
    known->Texts().Set(TPorost_FMAJ_KOD, U("00012"));
    unknown->Texts().Set(TPorost_FMAJ_KOD, U("00099"));
    unknown->Texts().Set(TPorost_FOLH_98, U("7"));
    DoplnOlH_DleTb_Majetky(plan.o);
    EXPECT_EQ(known->Texts().Get(TPorost_FOLH_98), U("55"));
    EXPECT_EQ(unknown->Texts().Get(TPorost_FOLH_98), QString());
}

}  // namespace
