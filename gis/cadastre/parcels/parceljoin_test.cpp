// Parcel models upgraded, joined, copied in part and cleaned up; the
// model's cursors never outlive what they point to.
#include "gis/cadastre/parcels/parceljoin.h"

#include "core/model/messages.h"
#include "core/registration.h"
#include "core/tools/world.h"
#include "core/values/dynprops.h"
#include "gis/cadastre/parcels/registration.h"
#include "gis/geometry/area.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/rectentity.h"
#include "gis/units/parcels.h"
#include "gis/units/registration.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The ring is closed by repeating its first corner. The reference point is set to the centre,
// since the join matches by it: a square of side 10 at (0, 0) gets (5, 5).
TAreaElement* Square(double x, double y, double side)
{
    auto* a = new TAreaElement();
    a->SetCoords({{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}, {x, y}});
    a->RecalculateRect();
    a->SetAbsRefX(x + side / 2);
    a->SetAbsRefY(y + side / 2);
    return a;
}

// Holds two separate trees, a target and a source, each with a parcel model and an owner list, so
// that a test can tell from which side an element comes.
class ParcelModelTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The classes are registered and the world installed before the first element is made.
        RegisterCoreClasses();
        RegisterUnitClasses();
        RegisterCadastreParcelClasses();
        world = std::make_unique<TWorld>();
        world->Install();
        scope = std::make_unique<dx::ui::ScopedUi>(ui);
        data = std::make_unique<TOwnerEntity>();
        // FindMajitele looks for an owner of this name, so the target and its owner list must hang
        // under it. The source root gets no name.
        data->SetName(QStringLiteral("DATA"));
        target = new Tgis_ParcelModel();
        data->AddElement(target);
        owners = new Tgis_Majitele();
        data->AddElement(owners);
        sourceRoot = std::make_unique<TOwnerEntity>();
        source = new Tgis_ParcelModel();
        sourceRoot->AddElement(source);
        sourceOwners = new Tgis_Majitele();
        sourceRoot->AddElement(sourceOwners);
    }
    void TearDown() override
    {
        // The order matters: the layer lets go of its elements before the models that own them are
        // freed, and the world goes last, after the elements made in it. Messages are drained on
        // both sides of the freeing, so that none is left over for the next test.
        DrainEngineMessages();
        while (layer.Count() > 0) layer.RemoveElementIndex(layer.Count() - 1);
        data.reset();
        sourceRoot.reset();
        forest.FreeAll();
        DrainEngineMessages();
        scope.reset();
        world.reset();
    }
    // A part of parcel n in area ku of the model, drawn as a square at x.
    static Tgis_ParcelaCast* Part(Tgis_ParcelModel* m, qint32 ku, qint32 n, double x, double side = 10)
    {
        // Calls with the same ku and n work on the same area and parcel and add one more part each
        // time.
        Tgis_Katastr* k = m->CreateKatastrCislo(ku);
        Tgis_Parcela* parcel = k->CreateParcelaCislo(n, 0, 0, nullptr);
        Tgis_ParcelaCast* part = parcel->CreateParCast();
        part->SetGeometry(Square(x, 0, side));
        return part;
    }
    static Tgis_SkupinaParcel* Group(Tgis_ParcelModel* m, qint32 ku, qint32 n)
    {
        Tgis_Katastr* k = m->CreateKatastrCislo(ku);
        // Looks before it creates, so tests can call it again to reach the same group.
        Tgis_SkupinaParcel* g = k->GetSkupinaParcelCislo(n);
        return g ? g : k->CreateSkupinaParcelCislo(n);
    }
    QStringList Messages() const { return ui.texts(dx::ui::Interaction::Kind::Message); }

    std::unique_ptr<TWorld> world;
    dx::ui::HeadlessUi ui;
    std::unique_ptr<dx::ui::ScopedUi> scope;
    std::unique_ptr<TOwnerEntity> data, sourceRoot;
    Tgis_ParcelModel* target = nullptr;
    Tgis_ParcelModel* source = nullptr;
    Tgis_Majitele* owners = nullptr;
    Tgis_Majitele* sourceOwners = nullptr;
    // Refers to elements that belong to the models. TearDown therefore takes them out one by one
    // instead of freeing them.
    TRectEntity layer;
    // Owns the stands that tests attach to groups to make them forest connected.
    TOwnerEntity forest;
};

// Covers the step to version 2 with three kinds of parcel: two areas, one area, and no shape at
// all.
TEST_F(ParcelModelTools, UpgradeOfAnOldModelMakesAPartOfEachAreaOfAParcel)
{
    Tgis_Katastr* k = target->CreateKatastrCislo(600);
    Tgis_SkupinaParcel* g = k->CreateSkupinaParcelCislo(1);
    // A grouped parcel of two areas, not yet listed by its area.
    auto* two = new Tgis_Parcela();
    two->Cislo = 12;
    two->Vymera = 0.5;
    two->ParZar = true;
    two->KATPAR_KOD = 4;
    two->Barva = 7;
    two->Znacka = 3;
    g->AddParcela(two);
    // The second call turns the single shape into a multi-area, which the assertion below makes
    // sure of; otherwise the test would not reach the splitting of a shape.
    two->AddGeometry(Square(0, 0, 10));
    two->AddGeometry(Square(20, 0, 10));
    ASSERT_NE(dynamic_cast<TMultiAreaElement*>(two->GetGeometry()), nullptr);
    auto* props = new TDynamicProperties();
    props->SetPropertyStringByName(QStringLiteral("LES"), QStringLiteral("ano"));
    two->SetProperties(props);
    // A parcel of one area and one without a shape.
    Tgis_Parcela* one = k->CreateParcelaCislo(13, 0, 0, nullptr);
    one->Vymera = 0.25;
    one->SetGeometry(Square(40, 0, 10));
    Tgis_Parcela* bare = k->CreateParcelaCislo(14, 0, 0, nullptr);
    // A handle is kept because the upgrade deletes this parcel and the pointer could not be looked
    // at afterwards.
    const quint32 bareHandle = ElementHandle(bare);
    // A whole parcel stands at index 0, so the upgrade does not take the layer for one that
    // already holds parts.
    for (TElement* e :
        {static_cast<TElement*>(bare), static_cast<TElement*>(two), static_cast<TElement*>(one)})
        layer.AddElement(e);

    TUpgradeParcelModel tool;
    tool.SetParcelModel(target);
    tool.SetAreas(&layer);
    tool.DoIt();
    EXPECT_EQ(target->Version, 2);
    EXPECT_EQ(ElementFromHandle(bareHandle), nullptr);
    // Listed now by phase 1, although the parcel was added through its group alone.
    EXPECT_GE(k->Parcely()->IndexOf(two), 0);
    ASSERT_EQ(two->PartCount(), 2);
    // Shape and attributes have moved to the parts, so the parcel must hold neither.
    EXPECT_TRUE(two->NoGeometry());
    EXPECT_EQ(two->Properties(), nullptr);
    for (int i = 0; i < 2; ++i) {
        Tgis_ParcelaCast* c = two->Part(i);
        EXPECT_TRUE(c->ParZar);
        EXPECT_EQ(c->KATPAR_KOD, 4);
        EXPECT_EQ(c->Barva, 7);
        EXPECT_EQ(c->Znacka, 3);
        // Each part has one square of 10 by 10, not the 200 of the whole parcel.
        EXPECT_NEAR(c->GetPlocha(), 100.0, 1e-9);
        EXPECT_EQ(c->GetPropertyStringByName(QStringLiteral("LES")), QStringLiteral("ano"));
        // The parcel's 0.5 is not divided between two parts, so they stay at 0; the single part
        // further down takes its parcel's 0.25.
        EXPECT_EQ(c->Vymera, 0.0);
        EXPECT_GE(layer.IndexOf(c), 0);
        // The parts were not put into the group themselves; they reach it through their parcel.
        EXPECT_EQ(c->GetSkupinaParcel(), g);
    }
    ASSERT_EQ(one->PartCount(), 1);
    EXPECT_EQ(one->Part(0)->Vymera, 0.25);
    // Two parts of the first parcel and one of the second; the whole parcels are gone from the
    // layer.
    EXPECT_EQ(layer.Count(), 3);
    for (int i = 0; i < layer.Count(); ++i) EXPECT_NE(dynamic_cast<Tgis_ParcelaCast*>(layer.Get(i)), nullptr);
    // Run again: the layer already holds parts, nothing changes.
    tool.DoIt();
    // The model is at version 2 now, so this run tries the step to 3 and ends at the missing OLHs
    // before it touches the layer.
    EXPECT_EQ(layer.Count(), 3);
}

// Runs the step first without and then with the OLHs entity, on the same model and layer.
TEST_F(ParcelModelTools, UpgradeToThreeMakesForestManagersOfThePartsValues)
{
    target->Version = 2;
    Tgis_ParcelaCast* c = Part(target, 600, 1, 0);
    auto* props = new TDynamicProperties();
    props->SetPropertyStringByName(QStringLiteral("OLH_ID"), QStringLiteral("OL7"));
    props->SetPropertyStringByName(QStringLiteral("OLH_PR_TIT"), QStringLiteral("Ing."));
    // An attribute unrelated to the upgrade, there to show that just the two OLH entries are taken
    // out.
    props->SetPropertyStringByName(QStringLiteral("JINE"), QStringLiteral("x"));
    c->SetProperties(props);
    layer.AddElement(c);

    TUpgradeParcelModel tool;
    tool.SetParcelModel(target);
    tool.SetAreas(&layer);
    tool.DoIt();
    // The failed run must not raise the version, or the second run would return at once without
    // doing the work.
    EXPECT_EQ(target->Version, 2);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_EQ(
        Messages().front(), QStringLiteral("Upgrade parcely: Hrubá chyba - není nastavena entita OLHs !!!!"));

    auto* olhs = new TGis_OLHs();
    data->AddElement(olhs);
    tool.SetOLHs(olhs);
    tool.DoIt();
    EXPECT_EQ(target->Version, 3);
    ASSERT_NE(c->GetOLH(), nullptr);
    EXPECT_EQ(c->GetOLH()->OLH_ID, QStringLiteral("OL7"));
    EXPECT_EQ(c->GetOLH()->OLH_PR_TIT, QStringLiteral("Ing."));
    EXPECT_EQ(olhs->Count(), 1);
    EXPECT_FALSE(props->HasPropertyByName(QStringLiteral("OLH_ID")));
    EXPECT_FALSE(props->HasPropertyByName(QStringLiteral("OLH_PR_TIT")));
    // Reading through props also shows that the part's list was changed in place.
    EXPECT_EQ(props->GetPropertyStringByName(QStringLiteral("JINE")), QStringLiteral("x"));

    // A tool with nothing set stops at the first check, before it reads a version.
    TUpgradeParcelModel none;
    none.DoIt();
    EXPECT_EQ(Messages().back(),
        QStringLiteral("Upgrade parcely: Hrubá chyba - není nastaven Parcel model nebo vrstva ploch !!!!"));
}

// Parcel 5 exists on both sides and must be merged, while parcel 6 exists in the source alone and
// must be created.
TEST_F(ParcelModelTools, JoinMergesAreasParcelsPartsGroupsAndOwners)
{
    Tgis_Katastr* k1 = source->CreateKatastrCislo(600);
    k1->Nazev = QStringLiteral("Lhota");
    // Differs from the target's value and is above 0, so the join has to carry it over.
    k1->Cislo_ = 61;
    Tgis_ParcelaCast* a = Part(source, 600, 5, 0);
    a->Vymera = 0.01;
    a->KATPAR_KOD = 3;
    a->SetMajitel(sourceOwners->CreateMajitelCislo(QStringLiteral("1234")));
    a->GetParcela()->LV = 88;
    a->SetSkupinaParcel(Group(source, 600, 5));
    Tgis_ParcelaCast* b = Part(source, 600, 6, 20);
    b->SetSkupinaParcel(Group(source, 600, 6));
    Group(source, 600, 6)
        ->AddPorost(forest.CreateElement(QStringLiteral("TOwnerEntity"), QStringLiteral("stand")));

    // The target already has parcel 5 with a part at the same place.
    Tgis_ParcelaCast* t = Part(target, 600, 5, 0);

    TJoinParcelModel join;
    join.SetParcelModel(target);
    join.SetParcelModel1(source);
    join.SKPOnly = true;
    join.DoIt();
    // The list was not set by the test; the join found it under DATA.
    EXPECT_EQ(join.Majitele(), owners);
    Tgis_Katastr* k = target->GetKatastrCislo(600);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->Nazev, QStringLiteral("Lhota"));
    EXPECT_EQ(k->Cislo_, 61);
    // Parcel 5: the existing part took the source part's values.
    Tgis_Parcela* p5 = k->GetParcelaCislo(5, 0, 0);
    ASSERT_EQ(p5->PartCount(), 1);
    // The same object as before the join, not a replacement.
    EXPECT_EQ(p5->Part(0), t);
    EXPECT_EQ(t->KATPAR_KOD, 3);
    EXPECT_EQ(p5->LV, 88);
    ASSERT_NE(t->GetMajitel(), nullptr);
    EXPECT_EQ(t->GetMajitel()->Cislo, QStringLiteral("1234"));
    // The owner comes from the target's list. An index of -1 would mean that the part points into
    // the source's tree.
    EXPECT_EQ(owners->IndexOf(t->GetMajitel()), 0);
    // Groups negated.
    ASSERT_NE(t->GetSkupinaParcel(), nullptr);
    // Source group 5 with its sign turned by SKPOnly.
    EXPECT_EQ(t->GetSkupinaParcel()->Cislo, -5);
    // Parcel 6: a new part sharing the source's shape.
    Tgis_Parcela* p6 = k->GetParcelaCislo(6, 0, 0);
    ASSERT_NE(p6, nullptr);
    ASSERT_EQ(p6->PartCount(), 1);
    // Compares pointers: the shape is shared, not an equal copy.
    EXPECT_EQ(p6->Part(0)->GetGeometry(), b->GetGeometry());
    EXPECT_EQ(p6->Part(0)->GetSkupinaParcel()->Cislo, -6);
}

// Two parcels that differ in whether their group has a stand attached.
TEST_F(ParcelModelTools, JoinOfForestOnlyCarriesPartsOfForestGroupsAndCreatesTheOtherParcelsEmpty)
{
    Tgis_ParcelaCast* a = Part(source, 600, 5, 0);
    // Group 5 gets no stand, so its part is filtered out.
    a->SetSkupinaParcel(Group(source, 600, 5));
    Tgis_ParcelaCast* b = Part(source, 600, 6, 20);
    b->SetSkupinaParcel(Group(source, 600, 6));
    Group(source, 600, 6)
        ->AddPorost(forest.CreateElement(QStringLiteral("TOwnerEntity"), QStringLiteral("stand")));
    TJoinParcelModel join;
    join.SetParcelModel(target);
    join.SetParcelModel1(source);
    join.ForestOnly = true;
    join.DoIt();
    Tgis_Katastr* k = target->GetKatastrCislo(600);
    ASSERT_NE(k, nullptr);
    ASSERT_NE(k->GetParcelaCislo(5, 0, 0), nullptr);
    // The parcel is created before its parts are filtered, so it exists without any.
    EXPECT_EQ(k->GetParcelaCislo(5, 0, 0)->PartCount(), 0);
    ASSERT_EQ(k->GetParcelaCislo(6, 0, 0)->PartCount(), 1);
    EXPECT_EQ(k->GetParcelaCislo(6, 0, 0)->Part(0)->GetSkupinaParcel()->Cislo, 6);
    // Groups are created after the filter, so the group of a dropped part does not reach the
    // target.
    EXPECT_EQ(k->GetSkupinaParcelCislo(5), nullptr);
}

// Both source squares lie inside the one target square of side 10, so no part may be added.
TEST_F(ParcelModelTools, JoinOfTwoSourcePartsAtOneTargetPartUpdatesThatPart)
{
    Tgis_ParcelaCast* t = Part(target, 600, 5, 0, 10);
    Tgis_Katastr* k1 = source->CreateKatastrCislo(600);
    Tgis_Parcela* p1 = k1->CreateParcelaCislo(5, 0, 0, nullptr);
    for (int i = 0; i < 2; ++i) {
        Tgis_ParcelaCast* c = p1->CreateParCast();
        // The squares start at x 1 and 5 with side 3, which puts their reference points at (2.5,
        // 2.5) and (6.5, 2.5), both within 0 to 10.
        c->SetGeometry(Square(1 + 4 * i, 1, 3));
        c->LVC = 10 + i;
    }
    TJoinParcelModel join;
    join.SetParcelModel(target);
    join.SetParcelModel1(source);
    join.DoIt();
    Tgis_Parcela* p = target->GetKatastrCislo(600)->GetParcelaCislo(5, 0, 0);
    ASSERT_EQ(p->PartCount(), 1);
    EXPECT_EQ(p->Part(0), t);
    // The parts are handled in order, so LVC is first 10 and then 11.
    EXPECT_EQ(t->LVC, 11);
}

TEST_F(ParcelModelTools, JoinWithoutASourceSaysSoAndChangesNothing)
{
    Part(target, 600, 5, 0);
    TJoinParcelModel join;
    join.SetParcelModel(target);
    join.DoIt();
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_EQ(Messages().front(), QStringLiteral("Chybí jeden z modelů Parcel pro spojení!"));
    // The one area made by Part is still alone in the target.
    EXPECT_EQ(target->Count(), 1);
    EXPECT_EQ(join.NumberToPropertyName(0), QStringLiteral("ParcelModel1"));
    EXPECT_EQ(join.NumberToPropertyName(2), QStringLiteral("SKPOnly"));
}

// Copies one of two source parts and checks what came along with it and what is new.
TEST_F(ParcelModelTools, DuplicateCopiesTheSelectedPartsWithAreaParcelGroupAndOwner)
{
    Tgis_Katastr* k1 = source->CreateKatastrCislo(600);
    k1->Nazev = QStringLiteral("Lhota");
    Tgis_ParcelaCast* a = Part(source, 600, 5, 0);
    a->LVC = 3;
    a->Vymera = 0.01;
    Tgis_Majitel* m = sourceOwners->CreateMajitelCislo(QStringLiteral("2001"));
    m->Jmeno = QStringLiteral("Jan");
    m->Prijmeni = QStringLiteral("Novák");
    a->SetMajitel(m);
    Tgis_SkupinaParcel* g1 = Group(source, 600, 4);
    g1->Comment = QStringLiteral("les");
    a->SetSkupinaParcel(g1);
    Part(source, 600, 6, 20);  // not selected
    // Both layers are local and hold elements of the models, so they are emptied at the end before
    // they go out of scope.
    TRectEntity select, parAreas;
    select.AddElement(a);

    TDuplicateParcelModelForSelect dup;
    dup.SetParcelModel(target);
    // Must be set by hand: this tool does not search for the owner list as the join does.
    dup.SetMajitele(owners);
    dup.SetSelect(&select);
    dup.SetPARAreas(&parAreas);
    dup.DoIt();
    Tgis_Katastr* k = target->GetKatastrCislo(600);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->Nazev, QStringLiteral("Lhota"));
    // Parcel 6 was not selected and must not be carried along with its area.
    EXPECT_EQ(k->Parcely()->Count(), 1);
    Tgis_Parcela* p = k->GetParcelaCislo(5, 0, 0);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->PartCount(), 1);
    Tgis_ParcelaCast* c = p->Part(0);
    EXPECT_EQ(c->LVC, 3);
    // The shape is the same object in both models, whereas the owner checked next is a new element
    // with the same values.
    EXPECT_EQ(c->GetGeometry(), a->GetGeometry());
    ASSERT_NE(c->GetMajitel(), nullptr);
    EXPECT_NE(c->GetMajitel(), m);
    EXPECT_EQ(c->GetMajitel()->Prijmeni, QStringLiteral("Novák"));
    EXPECT_EQ(owners->IndexOf(c->GetMajitel()), 0);
    ASSERT_NE(c->GetSkupinaParcel(), nullptr);
    EXPECT_EQ(c->GetSkupinaParcel()->Cislo, 4);
    EXPECT_EQ(c->GetSkupinaParcel()->Comment, QStringLiteral("les"));
    ASSERT_EQ(parAreas.Count(), 1);
    // The layer holds the new part, not the selected one.
    EXPECT_EQ(parAreas.Get(0), c);
    while (select.Count() > 0) select.RemoveElementIndex(0);
    while (parAreas.Count() > 0) parAreas.RemoveElementIndex(0);
}

// The selected part's area is the very object that the target returns for number 600, which is
// what stops the run.
TEST_F(ParcelModelTools, DuplicateIntoItselfStopsWithAMessage)
{
    Tgis_ParcelaCast* a = Part(target, 600, 5, 0);
    TRectEntity select;
    select.AddElement(a);
    TDuplicateParcelModelForSelect dup;
    dup.SetParcelModel(target);
    dup.SetSelect(&select);
    dup.DoIt();
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_EQ(Messages().front(), QStringLiteral("Pokoušíte se duplikovat model parcel do sebe sama!"));
    // The stop comes before a part is created, so the parcel still has one.
    EXPECT_EQ(a->GetParcela()->PartCount(), 1);
    while (select.Count() > 0) select.RemoveElementIndex(0);

    // With neither a model nor a selection, the missing model is reported; the selection is looked
    // at later and an empty one ends the run without a message.
    TDuplicateParcelModelForSelect empty;
    empty.DoIt();
    EXPECT_EQ(Messages().back(), QStringLiteral("Chybí Model Parcel!"));
}

// The model's cursors are set to units that the clean-up deletes, and must read null afterwards.
TEST_F(ParcelModelTools, CleanUpRemovesShapelessPartsEmptyParcelsGroupsAndAreasAndLeavesNoCursor)
{
    struct Case {
        const char* name;
        bool ownOwner;
        // Removals in area 600: part, parcel and area make 3, and the owner left without content
        // makes 4.
        int expected;
    } cases[] = {{"no owner", false, 3}, {"own owner left empty", true, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second case starts from an empty target, so the units of the first do not enter its
        // count.
        target->FreeAll();
        Tgis_Katastr* k = target->CreateKatastrCislo(600);
        Tgis_Parcela* p = k->CreateParcelaCislo(1, 0, 0, nullptr);
        Tgis_ParcelaCast* bare = p->CreateParCast();
        quint32 ownerHandle = 0;
        if (c.ownOwner) {
            Tgis_Majitel* m = owners->CreateMajitelCislo(QStringLiteral("9"));
            bare->SetMajitel(m);
            // Taken now, since the owner is deleted by the run and can be asked after by handle
            // alone.
            ownerHandle = ElementHandle(m);
        }
        // A second area keeps a drawn part and an empty group.
        Tgis_ParcelaCast* kept = Part(target, 601, 2, 0);
        Group(target, 601, 3);
        target->SetActualKatastr(k);
        target->SetActualParcela(p);
        target->SetActualParCast(bare);

        TSolveParcelModelMishMash tool;
        tool.SetParcelModel(target);
        tool.SetPARAreas(&layer);
        tool.DoIt();
        // 3 + 1 = 4 without an owner and 4 + 1 = 5 with one.
        EXPECT_EQ(tool.EmptyUnits, c.expected + 1);  // the empty group of area 601 too
        EXPECT_EQ(target->ActualKatastr(), nullptr);
        EXPECT_EQ(target->ActualParcela(), nullptr);
        EXPECT_EQ(target->ActualParCast(), nullptr);
        EXPECT_EQ(target->GetKatastrCislo(600), nullptr);
        if (c.ownOwner) {
            EXPECT_EQ(ElementFromHandle(ownerHandle), nullptr);
        }
        Tgis_Katastr* k601 = target->GetKatastrCislo(601);
        // Stays because it still has a parcel with a drawn part, although its group is removed.
        ASSERT_NE(k601, nullptr);
        EXPECT_EQ(k601->SkupinyParcel()->Count(), 0);
        EXPECT_EQ(layer.Count(), 1);
        EXPECT_EQ(layer.Get(0), kept);
        ASSERT_FALSE(Messages().isEmpty());
        EXPECT_EQ(Messages().back(),
            QStringLiteral("V modelu Parcel bylo odstraněno ") + QString::number(c.expected + 1)
                + QStringLiteral(" prázdných jednotek"));
        while (layer.Count() > 0) layer.RemoveElementIndex(0);
    }
}

TEST_F(ParcelModelTools, JoinAfterCleanUpUsesNoFreedCursor)
{
    // The target's cursors point at units the clean-up frees; the join
    // then looks up and creates through those cursors.
    Tgis_Katastr* k = target->CreateKatastrCislo(600);
    Tgis_Parcela* p = k->CreateParcelaCislo(5, 0, 0, nullptr);
    Tgis_ParcelaCast* bare = p->CreateParCast();
    Tgis_SkupinaParcel* g = k->CreateSkupinaParcelCislo(5);
    // The group has this part as its content, so it becomes empty during the run and must be
    // removed in that same run.
    bare->SetSkupinaParcel(g);
    target->SetActualKatastr(k);
    target->SetActualSkupinaParcel(g);
    TSolveParcelModelMishMash clean;
    clean.SetParcelModel(target);
    clean.SilentMode = true;
    clean.DoIt();
    // Part, parcel, group and area are gone, leaving nothing for the join to find by number.
    EXPECT_EQ(target->Count(), 0);
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(target->ActualSkupinaParcel(), nullptr);

    Tgis_ParcelaCast* a = Part(source, 600, 5, 0);
    a->SetSkupinaParcel(Group(source, 600, 5));
    TJoinParcelModel join;
    join.SetParcelModel(target);
    join.SetParcelModel1(source);
    join.DoIt();
    // The join built area 600 anew, once, with the group and the parcel checked below.
    ASSERT_EQ(target->Count(), 1);
    Tgis_Katastr* k2 = target->GetKatastrCislo(600);
    ASSERT_NE(k2, nullptr);
    ASSERT_NE(k2->GetSkupinaParcelCislo(5), nullptr);
    EXPECT_EQ(k2->GetParcelaCislo(5, 0, 0)->PartCount(), 1);
}

}  // namespace
