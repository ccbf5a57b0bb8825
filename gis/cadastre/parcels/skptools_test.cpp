// The parcel-group tools on small models drawn for the case at hand and on
// the parcel model of the sample unit's owners: colours, renumbering, the
// marks of the group walk and the balancing of stand groups to groups.
#include "gis/cadastre/parcels/skptools.h"

#include "core/model/messages.h"
#include "core/registration.h"
#include "core/tools/world.h"
#include "forest/unit/unitfixture_test.h"
#include "gis/cadastre/parcels/registration.h"
#include "gis/cadastre/parcels/unitparcels.h"
#include "gis/geometry/area.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/rectentity.h"
#include "gis/units/forestmodel.h"
#include "gis/units/parcels.h"
#include "gis/units/registration.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

// A rectangle from (x, y) of that width and height, its label point in
// the middle.
TAreaElement* RectArea(double x, double y, double w, double h)
{
    auto* a = new TAreaElement();
    a->SetCoords({{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}, {x, y}});
    a->RecalculateRect();
    a->SetAbsRefX(x + w / 2);
    a->SetAbsRefY(y + h / 2);
    return a;
}

bool Listed(TRectEntity* list, TElement* e) { return list->IndexOf(e) >= 0; }

class ParcelGroupTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterUnitClasses();
        RegisterCadastreParcelClasses();
        world = std::make_unique<TWorld>();
        world->Install();
        scope = std::make_unique<dx::ui::ScopedUi>(ui);
    }
    void TearDown() override
    {
        DrainEngineMessages();
        model.FreeAll();
        forest.FreeAll();
        DrainEngineMessages();
        scope.reset();
        world.reset();
    }

    // A group of area 1 numbered n, with one parcel so that it is not empty.
    Tgis_SkupinaParcel* Group(qint32 area, qint32 n)
    {
        Tgis_Katastr* k = model.CreateKatastrCislo(area);
        auto* g = new Tgis_SkupinaParcel();
        g->Cislo = n;
        k->AddSkupinaParcel(g);
        g->CreateParcelaCislo(100 + k->SkupinyParcel()->Count(), 0, 0);
        return g;
    }
    static std::vector<qint32> Numbers(Tgis_Katastr* k)
    {
        std::vector<qint32> out;
        for (int i = 0; i < k->SkupinyParcel()->Count(); ++i)
            out.push_back(static_cast<Tgis_SkupinaParcel*>(k->SkupinyParcel()->Get(i))->Cislo);
        return out;
    }

    // A group of recorded area vymera (hectares) drawn as a strip 10 m
    // high and plocha square metres large, with one stand group linked to it
    // per drawn area, side by side from x = 0.
    Tgis_SkupinaParcel* Balanced(double vymera, double plocha, const std::vector<double>& drawn)
    {
        Tgis_SkupinaParcel* g = Group(1, ++balanced);
        g->Vymera = vymera;
        g->KVAL_P = 2;
        if (plocha > 0) g->SetGeometry(RectArea(0, 0, plocha / 10.0, 10));
        double x = 0;
        for (size_t i = 0; i < drawn.size(); ++i) {
            Tgis_PorostniSkupina* s = forest.CreateSkupina(
                1, 1, g->Cislo, QStringLiteral("A"), QStringLiteral("1"), QString::number(i + 1));
            s->SetGeometry(RectArea(x, 0, drawn[i] / 10.0, 10));
            x += drawn[i] / 10.0;
            s->SetSkupinaParcel(g);
        }
        return g;
    }
    static std::vector<double> Fixed(Tgis_SkupinaParcel* g)
    {
        std::vector<double> out;
        for (TAreaElement* a : TVyrovnani_SKP_DET::LinkedAreas(g)) out.push_back(a->GetFixedArea());
        return out;
    }

    Tgis_ParcelModel model;
    Tgis_ForestModel forest;
    qint32 balanced = 0;
    std::unique_ptr<TWorld> world;
    dx::ui::HeadlessUi ui;
    std::unique_ptr<dx::ui::ScopedUi> scope;
};

TEST_F(ParcelGroupTools, ColoursFollowTheAreasAndSkipThirteen)
{
    for (int i = 1; i <= 15; ++i) {
        model.CreateKatastrCislo(i);
        // The fifth area has no groups and still takes its colour.
        if (i != 5) Group(i, 1);
    }
    TSetPSKColorByKatastr tool;
    tool.SetParcelModel(&model);
    tool.DoIt();
    const qint32 expected[] = {1, 2, 3, 4, 0, 6, 7, 8, 9, 10, 11, 12, 14, 1, 2};
    for (int i = 0; i < 15; ++i) {
        Tgis_SkupinyParcel* groups = model.GetKatastrCislo(i + 1)->SkupinyParcel();
        if (!groups) {
            EXPECT_EQ(i, 4);
            continue;
        }
        EXPECT_EQ(static_cast<Tgis_SkupinaParcel*>(groups->Get(0))->Barva, expected[i]) << "area " << i + 1;
    }
}

TEST_F(ParcelGroupTools, RenumberingCountsFromOneFreesEmptyGroupsAndPutsGroupZeroFirst)
{
    struct Case {
        std::vector<qint32> numbers;
        std::vector<qint32> after;
        int renumbered;
    } cases[] = {
        {{5, 0, 9}, {0, 1, 2}, 2},
        {{1, 2, 3}, {1, 2, 3}, 0},
        {{3, 0, 7, 0}, {0, 1, 0, 2}, 2},
    };
    for (const Case& c : cases) {
        model.FreeAll();
        std::vector<Tgis_SkupinaParcel*> made;
        for (qint32 n : c.numbers) made.push_back(Group(1, n));
        // An empty group between them: freed, and no number is spent on it.
        auto* empty = new Tgis_SkupinaParcel();
        empty->Cislo = 4;
        model.GetKatastrCislo(1)->SkupinyParcel()->InsertElement(1, empty);
        TRenumberSkupinyParcel tool;
        tool.SetParcelModel(&model);
        tool.DoIt();
        Tgis_Katastr* k = model.GetKatastrCislo(1);
        EXPECT_EQ(Numbers(k), c.after);
        EXPECT_EQ(tool.Freed, 1);
        EXPECT_EQ(tool.Renumbered, c.renumbered);
        // The group 0 at the head is the last one that was 0.
        if (c.after.front() == 0) {
            Tgis_SkupinaParcel* last0 = nullptr;
            for (size_t i = 0; i < made.size(); ++i)
                if (c.numbers[i] == 0) last0 = made[i];
            EXPECT_EQ(k->SkupinyParcel()->Get(0), last0);
        }
    }
}

TEST_F(ParcelGroupTools, TheWalkMarksZeroParcelsMultiAreasAndDeviations)
{
    // g1: a parcel of no area; g2: a parcel of two parts; g3: drawn as two
    // areas; g4 and g5: 1 ha recorded, drawn 0.9650 and 0.9750 ha.
    Tgis_SkupinaParcel* g1 = Group(1, 1);
    static_cast<Tgis_Parcela*>(g1->Parcely()->Get(0))->Vymera = 0;
    Tgis_SkupinaParcel* g2 = Group(1, 2);
    auto* p2 = static_cast<Tgis_Parcela*>(g2->Parcely()->Get(0));
    p2->Vymera = 0.5;
    p2->CreateParcastDil(1)->Vymera = 0.2;
    p2->CreateParcastDil(2)->Vymera = 0.25;
    Tgis_SkupinaParcel* g3 = Group(1, 3);
    static_cast<Tgis_Parcela*>(g3->Parcely()->Get(0))->Vymera = 1;
    auto* multi = new TMultiAreaElement();
    multi->AddElement(RectArea(0, 0, 10, 10));
    multi->AddElement(RectArea(20, 0, 10, 10));
    g3->SetGeometry(multi);
    Tgis_SkupinaParcel* g4 = Group(1, 4);
    Tgis_SkupinaParcel* g5 = Group(1, 5);
    for (auto [g, drawn] : {std::pair {g4, 9650.0}, std::pair {g5, 9750.0}}) {
        static_cast<Tgis_Parcela*>(g->Parcely()->Get(0))->Vymera = 1;
        g->SetGeometry(RectArea(0, 0, drawn / 100.0, 100));
    }

    TFindSKPInParcelModel tool;
    tool.SetInput(&model);
    tool.ByZeroParcela = true;
    tool.ByMultiArea = true;
    tool.ByDeviation = true;
    tool.Reset_KVALP_Vymera = true;
    tool.DoIt();
    EXPECT_EQ(tool.Output(), tool.OE());
    EXPECT_EQ(tool.OE()->GetName(), S("SKP"));
    EXPECT_EQ(tool.PText, S("Katastr 1"));
    EXPECT_EQ(tool.SKPZero()->GetName(), S("Zero Parcela"));
    EXPECT_TRUE(Listed(tool.SKPZero(), g1));
    EXPECT_TRUE(Listed(tool.SKPZero(), g2)) << "a parcel of two parts";
    EXPECT_EQ(tool.SKPZero()->Count(), 2);
    EXPECT_EQ(g2->KVAL_P, 4);
    EXPECT_EQ(g2->Vymera, 0);
    EXPECT_TRUE(Listed(tool.SKPMulti(), g3));
    EXPECT_EQ(tool.SKPMulti()->Count(), 1);
    // Tolerance of 1 ha: 2.5 x 100 + 50 = 300 square metres.
    EXPECT_TRUE(Listed(tool.SKPDeviation(), g4));
    EXPECT_FALSE(Listed(tool.SKPDeviation(), g5));
    EXPECT_EQ(g4->KVAL_P, 4);
    EXPECT_EQ(g5->KVAL_P, 1);
    EXPECT_DOUBLE_EQ(g5->Vymera, 1.0);
    EXPECT_EQ(g3->Vymera, 0) << "a group of several areas loses its area";
    // Groups 3, 4, 5 were measured by the walk as well, and only those.
    EXPECT_EQ(tool.SKPDeviation()->Count(), 1);

    // The recorded area from the parts instead of the parcel's own.
    TFindSKPInParcelModel parts;
    parts.SetInput(&model);
    parts.Reset_KVALP_Vymera = true;
    parts.DontUsePARVYM = true;
    parts.DoIt();
    EXPECT_DOUBLE_EQ(g2->Vymera, 0.45);
    EXPECT_EQ(g2->KVAL_P, 1);
}

TEST_F(ParcelGroupTools, BalancingSharesTheGroupsAreaAmongItsStandGroups)
{
    struct Case {
        const char* what;
        double vymera, plocha;
        std::vector<double> drawn;
        std::vector<double> fixed;
        bool partial;
    } cases[] = {
        {"equal thirds: the rest to the first listed", 1.0, 3000, {1000, 1000, 1000}, {0.34, 0.33, 0.33},
            false},
        {"shares by drawn area", 1.0, 10000, {3000, 3000, 4000}, {0.30, 0.30, 0.40}, false},
        {"6000 of 10000 square metres drawn", 1.0, 10000, {2000, 4000}, {0.20, 0.40}, true},
        {"10 square metres off is whole", 1.0, 10010, {5000, 5000}, {0.50, 0.50}, false},
        // 0.13 each is 0.04 too much: the six largest give back 0.01 each
        // and the first of them the 0.02 left over.
        {"eight: the six largest correct", 1.0, 10000, {1250, 1250, 1250, 1250, 1250, 1250, 1250, 1250},
            {0.14, 0.12, 0.12, 0.12, 0.12, 0.12, 0.13, 0.13}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model.FreeAll();
        forest.FreeAll();
        balanced = 0;
        Tgis_SkupinaParcel* g = Balanced(c.vymera, c.plocha, c.drawn);
        TVyrovnani_SKP_DET tool;
        tool.SetInput(&model);
        tool.DoIt();
        const std::vector<double> got = Fixed(g);
        ASSERT_EQ(got.size(), c.fixed.size());
        double sum = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i], c.fixed[i], 1e-9) << "area " << i;
            sum += got[i];
        }
        EXPECT_NEAR(sum, c.partial ? 0.60 : c.vymera, 1e-9);
        EXPECT_EQ(Listed(tool.SKPPart(), g), c.partial);
        for (TAreaElement* a : TVyrovnani_SKP_DET::LinkedAreas(g)) EXPECT_EQ(a->GetFixedAreaIndex(), 2);
        EXPECT_EQ(tool.aDigit, -2);
    }
}

TEST_F(ParcelGroupTools, GroupsThatCannotBeBalancedAreListedAndLeftFinite)
{
    // No stand groups; no drawn area of the group; stand groups drawn as
    // areas of no size; no recorded area (left alone, filled from the
    // drawing when asked).
    Tgis_SkupinaParcel* noDet = Balanced(1.0, 5000, {});
    Tgis_SkupinaParcel* noShape = Balanced(1.0, 0, {5000});
    Tgis_SkupinaParcel* flat = Balanced(1.0, 5000, {0, 0});
    Tgis_SkupinaParcel* unrecorded = Balanced(0, 5000, {2345});
    TVyrovnani_SKP_DET tool;
    tool.SetInput(&model);
    tool.FillVymeraByPlocha = true;
    tool.DoIt();
    EXPECT_TRUE(Listed(tool.SKPNoDet(), noDet));
    EXPECT_TRUE(Listed(tool.SKPZeroArea(), noShape));
    EXPECT_TRUE(Listed(tool.SKPZeroArea(), flat));
    EXPECT_EQ(tool.SKPNoDet()->Count(), 1);
    EXPECT_EQ(tool.SKPZeroArea()->Count(), 2);
    EXPECT_EQ(tool.SKPPart()->Count(), 0);
    for (Tgis_SkupinaParcel* g : {noShape, flat})
        for (double f : Fixed(g)) EXPECT_TRUE(std::isfinite(f));
    EXPECT_EQ(Fixed(noShape), std::vector<double>({0.5}));
    EXPECT_EQ(Fixed(flat), std::vector<double>({0.0, 0.0}));
    EXPECT_EQ(Fixed(unrecorded), std::vector<double>({0.23}));
}

TEST_F(ParcelGroupTools, TheCheckListsEveryFaultOfAreasGroupsAndParts)
{
    // Area 1: groups 0, 1, 3 (a gap) and 4; group 1 holds an excluded part
    // and is drawn 100 square metres larger than its parcel; group 3 is
    // empty; group 4 has no recorded area but is linked to a stand group;
    // group 0 holds an included part alone, is drawn and linked.
    Tgis_Katastr* k1 = model.CreateKatastrCislo(1);
    Tgis_SkupinaParcel* g1 = Group(1, 1);
    g1->Vymera = 0.02;
    g1->KVAL_P = 1;
    g1->SetGeometry(RectArea(0, 0, 10, 10));
    auto* p1 = static_cast<Tgis_Parcela*>(g1->Parcely()->Get(0));
    p1->Vymera = 0.01;
    Tgis_ParcelaCast* out = p1->CreateParcastDil(1);
    out->Vymera = 0.01;
    Tgis_SkupinaParcel* empty = new Tgis_SkupinaParcel();
    empty->Cislo = 3;
    k1->AddSkupinaParcel(empty);
    Tgis_SkupinaParcel* g4 = Group(1, 4);
    g4->KVAL_P = 1;
    Tgis_PorostniSkupina* s4 = forest.CreateSkupina(1, 1, 1, S("A"), S("1"), S("1"));
    s4->SetSkupinaParcel(g4);
    Tgis_SkupinaParcel* g0 = Group(1, 0);
    g0->FreeElement(g0->Parcely());
    Tgis_Parcela* loose = k1->CreateParcelaCislo(900, 0, 0, nullptr);
    Tgis_ParcelaCast* in = loose->CreateParcastDil(1);
    in->ParZar = true;
    in->SetPCSkupinaParcel(g0);
    g0->SetGeometry(RectArea(50, 50, 5, 5));
    forest.CreateSkupina(1, 1, 1, S("A"), S("1"), S("2"))->SetSkupinaParcel(g0);
    // Area 2 holds nothing; area 3 a parcel of 1 ha whose parts make 0.9 ha
    // and no group; area 4 a group linked to a stand group and no parcel.
    Tgis_Katastr* k2 = model.CreateKatastrCislo(2);
    Tgis_Katastr* k3 = model.CreateKatastrCislo(3);
    Tgis_Parcela* p3 = k3->CreateParcelaCislo(7, 2, 0, nullptr);
    p3->Vymera = 1;
    p3->CreateParcastDil(1)->Vymera = 0.5;
    p3->CreateParcastDil(2)->Vymera = 0.4;
    Tgis_Katastr* k4 = model.CreateKatastrCislo(4);
    auto* g41 = new Tgis_SkupinaParcel();
    g41->Cislo = 1;
    k4->AddSkupinaParcel(g41);
    forest.CreateSkupina(1, 1, 1, S("A"), S("1"), S("3"))->SetSkupinaParcel(g41);

    // The layer: a good part, the part of area 3 without group, and a part
    // of no parcel.
    TRectEntity layer;
    layer.SetName(S("PAR"));
    auto* orphan = new Tgis_ParcelaCast();
    layer.AddElement(in);
    layer.AddElement(p3->Part(0));
    layer.AddElement(orphan);

    TKontrola_SKP tool;
    tool.SetInput(&model);
    tool.SetARE_PAR(&layer);
    tool.DoIt();
    auto only = [](TRectEntity* list, std::vector<TElement*> expected) {
        std::vector<TElement*> got;
        for (int i = 0; i < list->Count(); ++i) got.push_back(list->Get(i));
        EXPECT_EQ(got, expected) << list->GetName().toStdString();
    };
    only(tool.Er_PARNoKU(), {orphan});
    EXPECT_EQ(tool.Er_PARNoKU()->GetName(), S("PAR bez KU!"));
    only(tool.Er_PARNoSKP(), {p3->Part(0)});
    only(tool.Er_EmptyKU(), {k2});
    only(tool.Er_KUNoPAR(), {k4});
    only(tool.Er_KUNoSKP(), {k3});
    only(tool.Er_KUNumbering(), {k1});
    only(tool.Er_EmptySKP(), {empty});
    only(tool.Er_SKPNoPar(), {g41});
    only(tool.Er_SKPNoDET(), {g1});
    only(tool.Er_SKPParzar(), {g1});
    only(tool.Er_SKPKvalp(), {g4});
    only(tool.Er_SKP0Parzar(), {g0});
    only(tool.Er_SKP0Geometry(), {g0});
    only(tool.Er_SKP0DET(), {g0});
    for (TRectEntity* unused : {tool.Er_SKPPart(), tool.Er_SKPDETKvalp(), tool.Er_SKP_DETCheckSum()})
        only(unused, {});
    // A list of the parts of the parcel that do not add up, and one of the
    // group per disagreement with its parcels.
    ASSERT_EQ(tool.Er_MultiPARCheckSum()->Count(), 1);
    auto* sums = static_cast<TRectEntity*>(tool.Er_MultiPARCheckSum()->Get(0));
    EXPECT_EQ(sums->GetName(), S("7/2 V:1 Sum:0.9"));
    EXPECT_EQ(sums->Count(), 2);
    QStringList checks;
    for (int i = 0; i < tool.Er_SKP_PARCheckSum()->Count(); ++i) {
        auto* l = static_cast<TRectEntity*>(tool.Er_SKP_PARCheckSum()->Get(i));
        EXPECT_EQ(l->Get(0), g1);
        checks << l->GetName();
    }
    EXPECT_EQ(checks, QStringList({S("1 P:100 SUMp:0"), S("1 V:0.02 SUMv:0.01")}));

    // Faults of the layer itself rename the list of parts without area.
    struct LayerCase {
        bool set;
        std::vector<TElement*> elements;
        QString name;
    } layers[] = {
        {false, {}, S("ARE_PAR není nastavena!")},
        {true, {}, S("ARE_PAR je prázdná!")},
        {true, {in, g1}, S("ARE_PAR neobsahuje parcely, ale Tgis_SkupinaParcel !")},
    };
    for (const LayerCase& c : layers) {
        TRectEntity other;
        for (TElement* e : c.elements) other.AddElement(e);
        TKontrola_SKP check;
        check.SetInput(&model);
        if (c.set) check.SetARE_PAR(&other);
        check.DoIt();
        EXPECT_EQ(check.Er_PARNoKU()->GetName(), c.name);
        EXPECT_EQ(check.Er_PARNoSKP()->Count(), 0);
        for (TElement* e : c.elements) other.RemoveElement(e);
    }
    layer.RemoveElement(in);
    layer.RemoveElement(p3->Part(0));
}

TEST_F(ParcelGroupTools, BalancingALayerTakesTheAreasWhoseLabelsLieInEachGroup)
{
    // Group 1: 100 x 100 m, 1 ha, with three areas of the layer; group 2
    // without any; group 3 with an area of no size; one area lies in no
    // group.
    Tgis_SkupinaParcel* g1 = Group(1, 1);
    g1->Vymera = 1.0;
    g1->KVAL_P = 3;
    g1->SetGeometry(RectArea(0, 0, 100, 100));
    Tgis_SkupinaParcel* g2 = Group(1, 2);
    g2->Vymera = 1.0;
    g2->SetGeometry(RectArea(200, 0, 100, 100));
    Tgis_SkupinaParcel* g3 = Group(1, 3);
    g3->Vymera = 1.0;
    g3->SetGeometry(RectArea(400, 0, 100, 100));
    TRectEntity layer;
    auto add = [&](TAreaElement* a) {
        auto* e = new TGeometryElement();
        e->SetGeometry(a);
        layer.AddAndUpdateRect(e);
        return a;
    };
    TAreaElement* a1 = add(RectArea(0, 0, 30, 100));
    TAreaElement* a2 = add(RectArea(30, 0, 30, 100));
    TAreaElement* a3 = add(RectArea(60, 0, 40, 100));
    TAreaElement* flat = add(RectArea(450, 10, 0, 50));
    TAreaElement* stray = add(RectArea(600, 0, 10, 10));

    TVyrovnani_SKP_ARES tool;
    tool.SetInput(&model);
    tool.SetAres(&layer);
    tool.DoIt();
    EXPECT_NEAR(a1->GetFixedArea(), 0.30, 1e-9);
    EXPECT_NEAR(a2->GetFixedArea(), 0.30, 1e-9);
    EXPECT_NEAR(a3->GetFixedArea(), 0.40, 1e-9);
    EXPECT_EQ(a1->GetFixedAreaIndex(), 3);
    EXPECT_TRUE(std::isfinite(flat->GetFixedArea()));
    auto only = [](TRectEntity* list, std::vector<TElement*> expected) {
        std::vector<TElement*> got;
        for (int i = 0; i < list->Count(); ++i) got.push_back(list->Get(i));
        EXPECT_EQ(got, expected) << list->GetName().toStdString();
    };
    only(tool.SKPNoARES(), {g2});
    only(tool.SKPZeroArea(), {g3});
    only(tool.SKPNotSolvedAres(), {stray});
    only(tool.SKPPostError(), {});
    only(tool.SKPPart(), {});
    // The list of areas taken is gone after the run.
    EXPECT_EQ(tool.OE()->FindElementName(QStringLiteral("Solved")), nullptr);
    ASSERT_NE(tool.QTree(), nullptr);
    EXPECT_EQ(tool.QTree()->GetName(), QStringLiteral("ARES QT"));

    // Without a layer the tool names the missing list as its layer.
    TVyrovnani_SKP_ARES none;
    none.SetInput(&model);
    none.DoIt();
    EXPECT_EQ(none.Ares(), none.SKPNoARES());
    for (TRectEntity* l : {tool.SKPNotSolvedAres()})
        while (l->Count() > 0) l->RemoveElementIndex(l->Count() - 1);
    layer.FreeAll();
}

}  // namespace

namespace {

// The tools over the parcel model of the sample unit's owners, against what
// sqlite3 reads from the plan.
class SampleParcelGroups : public SampleUnitTest {
protected:
    void SetUp() override
    {
        SampleUnitTest::SetUp();
        RegisterUnitClasses();
        RegisterCadastreParcelClasses();
        world = std::make_unique<TWorld>();
        world->Install();
    }
    void TearDown() override
    {
        DrainEngineMessages();
        data.FreeAll();
        DrainEngineMessages();
        world.reset();
        SampleUnitTest::TearDown();
    }
    // "area|owner" of every group, with a value of the group.
    template <class F> static QStringList Groups(Tgis_ParcelModel* m, F value)
    {
        QStringList out;
        for (int i = 0; i < m->Count(); ++i) {
            auto* k = static_cast<Tgis_Katastr*>(m->Get(i));
            for (int j = 0; k->SkupinyParcel() && j < k->SkupinyParcel()->Count(); ++j) {
                auto* g = static_cast<Tgis_SkupinaParcel*>(k->SkupinyParcel()->Get(j));
                out << QString::number(k->Cislo) + QLatin1Char('|') + g->GetMajitel()->Cislo
                        + QLatin1Char('|') + value(g, j);
            }
        }
        out.sort();
        return out;
    }

    TOwnerEntity data;
    std::unique_ptr<TWorld> world;
};

TEST_F(SampleParcelGroups, TheWalkSumsEachOwnersStandGroupsAndReportsParcelsOfNoArea)
{
    auto u = Open(LiteData());
    const TUnitParcelModel r = BuildParcelModelOfOwners(*u, data);
    ASSERT_TRUE(r.Model);

    TFindSKPInParcelModel walk;
    walk.SetInput(r.Model);
    walk.Reset_KVALP_Vymera = true;
    walk.DontUsePARVYM = true;
    walk.DoIt();
    const QStringList sums = Sqlite3(LitePlan(),
        S("select s.KU_KOD||'|'||p.MAJ_DRUH||p.MAJ_KOD||'|'||printf('%.4f', sum(s.PSK_P)) from ps s "
          "join porost p on s.VAZBA = p.ID where s.KU_KOD > 0 and p.MAJ_KOD <> '' "
          "group by s.KU_KOD, p.MAJ_DRUH||p.MAJ_KOD order by 1"));
    ASSERT_GT(sums.size(), 1);
    EXPECT_EQ(Groups(r.Model,
                  [](Tgis_SkupinaParcel* g, int) {
                      EXPECT_EQ(g->KVAL_P, 1);
                      return QString::number(g->Vymera, 'f', 4);
                  }),
        sums);
    EXPECT_EQ(walk.SKPZero()->Count(), 0) << "no mark was asked for";

    // The parcels made from compartments carry no recorded area of their
    // own: every group is marked, and loses its area and its area code.
    TFindSKPInParcelModel zero;
    zero.SetInput(r.Model);
    zero.ByZeroParcela = true;
    zero.Reset_KVALP_Vymera = true;
    zero.DoIt();
    EXPECT_EQ(zero.SKPZero()->Count(), sums.size());
    EXPECT_EQ(zero.PText,
        S("Katastr ") + static_cast<Tgis_Katastr*>(r.Model->Get(r.Model->Count() - 1))->GetName());
    for (const QString& row : Groups(r.Model, [](Tgis_SkupinaParcel*g, int) {
             return QString::number(g->KVAL_P) + QLatin1Char('|') + QString::number(g->Vymera);
         }))
        EXPECT_TRUE(row.endsWith(S("|4|0"))) << row.toStdString();
}

TEST_F(SampleParcelGroups, RenumberingNumbersEachAreasOwnersFromOneAndSaysHowManyChanged)
{
    auto u = Open(LiteData());
    const TUnitParcelModel r = BuildParcelModelOfOwners(*u, data);
    ASSERT_TRUE(r.Model);
    // The groups are numbered by their owners' codes until renumbered.
    const QStringList before
        = Groups(r.Model, [](Tgis_SkupinaParcel* g, int) { return QString::number(g->Cislo); });
    const QStringList owners = Sqlite3(LitePlan(),
        S("select distinct s.KU_KOD||'|'||p.MAJ_DRUH||p.MAJ_KOD||'|'||cast(p.MAJ_KOD as integer) from ps s "
          "join porost p on s.VAZBA = p.ID where s.KU_KOD > 0 and p.MAJ_KOD <> '' order by 1"));
    ASSERT_EQ(before, owners);

    // The check finds the areas whose owners' codes leave gaps, and every
    // parcel whose parts carry an area while it has none of its own.
    auto numberingFaults = [&] {
        TKontrola_SKP check;
        check.SetInput(r.Model);
        check.DoIt();
        QStringList areas;
        for (int i = 0; i < check.Er_KUNumbering()->Count(); ++i)
            areas << check.Er_KUNumbering()->Get(i)->GetName();
        areas.sort();
        EXPECT_EQ(check.Er_MultiPARCheckSum()->Count(),
            Sqlite3(LitePlan(),
                S("select count(*) from (select 1 from ps s join porost p on s.VAZBA = p.ID "
                  "join dilec d on p.VAZBA = d.ID join Oddeleni o on d.VAZBA = o.ID "
                  "where s.KU_KOD > 0 and p.MAJ_KOD <> '' group by s.KU_KOD, p.MAJ_DRUH||p.MAJ_KOD, o.ODD "
                  "having sum(s.PSK_P) > 0.00009)"))
                .value(0)
                .toInt());
        EXPECT_EQ(check.Er_EmptyKU()->Count() + check.Er_KUNoPAR()->Count() + check.Er_KUNoSKP()->Count(), 0);
        return areas;
    };
    QStringList gaps;
    {
        std::map<QString, std::vector<int>> codes;
        for (const QString& row : owners) {
            const QStringList f = row.split(QLatin1Char('|'));
            codes[f[0]].push_back(f[2].toInt());
        }
        for (auto& [area, numbers] : codes) {
            std::sort(numbers.begin(), numbers.end());
            bool ok = numbers.front() <= 1 && numbers.front() >= 0;
            for (size_t i = 1; i < numbers.size(); ++i) ok = ok && numbers[i] == numbers[i - 1] + 1;
            if (!ok) gaps << area;
        }
        gaps.sort();
    }
    EXPECT_EQ(numberingFaults(), gaps);
    // A group moved far away leaves a gap in its area.
    auto* first = static_cast<Tgis_Katastr*>(r.Model->Get(0));
    static_cast<Tgis_SkupinaParcel*>(first->SkupinyParcel()->Get(0))->Cislo += 100;
    gaps << first->GetName();
    gaps.removeDuplicates();
    gaps.sort();
    EXPECT_EQ(numberingFaults(), gaps);
    const QStringList bumped
        = Groups(r.Model, [](Tgis_SkupinaParcel* g, int) { return QString::number(g->Cislo); });

    TRenumberSkupinyParcel tool;
    tool.SetParcelModel(r.Model);
    tool.DoIt();
    EXPECT_EQ(numberingFaults(), QStringList());
    EXPECT_EQ(tool.Freed, 0);
    int changed = 0;
    const QStringList after = Groups(r.Model, [](Tgis_SkupinaParcel* g, int j) {
        EXPECT_EQ(g->Cislo, j + 1) << "groups are numbered by their place";
        return QString::number(g->Cislo);
    });
    ASSERT_EQ(after.size(), bumped.size());
    for (int i = 0; i < after.size(); ++i)
        if (after[i] != bumped[i]) ++changed;
    EXPECT_GT(changed, 0);
    EXPECT_EQ(tool.Renumbered, changed);

    // A second run finds nothing to change.
    tool.DoIt();
    EXPECT_EQ(tool.Renumbered, 0);
    EXPECT_EQ(tool.Freed, 0);
}

}  // namespace
