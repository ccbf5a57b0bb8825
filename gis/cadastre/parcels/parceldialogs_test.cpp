// The parcel and cadastral-area dialogs without a window: the controls are
// filled as a person would fill them once the dialog shows, the answer
// comes from the script of the headless interaction, and what the model
// holds after OK is checked.
#include "gis/cadastre/parcels/parceldialogs.h"

#include "core/model/messages.h"
#include "core/registration.h"
#include "core/tools/world.h"
#include "gis/cadastre/parcels/registration.h"
#include "gis/geometry/area.h"
#include "gis/geometry/multigeometry.h"
#include "gis/units/parcels.h"
#include "gis/units/registration.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The ring starts and ends at (x, y), so that point is given twice to close it. The reference
// point is the centre: Square(10, 10, 20) covers 10 to 30 both ways and refers to (20, 20), a
// point inside the shape. The area is a bare new element; the caller must hand it to an owner such
// as the layer, a part or a group.
TAreaElement* Square(double x, double y, double side)
{
    auto* a = new TAreaElement();
    a->SetCoords({{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}, {x, y}});
    a->RecalculateRect();
    a->SetAbsRefX(x + side / 2);
    a->SetAbsRefY(y + side / 2);
    return a;
}

// Gives every test a fresh world whose "DATA" holds an empty parcel model, owner list and manager
// list, because the dialogs take none of these as arguments and look them up there.
class ParcelDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The classes are registered before the world and its elements are made. SetUp runs once a
        // test, so in one process these calls repeat.
        RegisterCoreClasses();
        RegisterUnitClasses();
        RegisterCadastreParcelClasses();
        world = std::make_unique<TWorld>();
        world->Install();
        // While scope lives, questions the dialogs ask go to ui and are answered from its queue.
        scope = std::make_unique<dx::ui::ScopedUi>(ui);
        auto* data = new TOwnerEntity();
        // The name must be exactly this one; under another the dialogs would find neither model,
        // owners nor managers.
        data->SetName(QStringLiteral("DATA"));
        world->ObjectModel()->AddElement(data);
        model = new Tgis_ParcelModel();
        data->AddElement(model);
        owners = new Tgis_Majitele();
        data->AddElement(owners);
        olhs = new TGis_OLHs();
        data->AddElement(olhs);
        // A plain container for drawn areas and parts, beside the model and the lists.
        layer = new TRectEntity();
        data->AddElement(layer);
    }
    void TearDown() override
    {
        // Messages still waiting are handled while the world and its elements exist; only then are
        // the interaction and the world taken down. After the last reset the raw pointers of the
        // fixture must not be used.
        DrainEngineMessages();
        scope.reset();
        world.reset();
    }
    // A part of parcel n of area ku in group g, drawn as a 100 m square at
    // x, entered in the part layer.
    Tgis_ParcelaCast* Part(qint32 ku, qint32 n, qint32 g, double x)
    {
        Tgis_Katastr* k = model->CreateKatastrCislo(ku);
        Tgis_Parcela* parcel = k->CreateParcelaCislo(n, 0, 0, nullptr);
        Tgis_ParcelaCast* part = parcel->CreateParCast();
        part->SetGeometry(Square(x, 0, 100));
        // The group is looked up first, so a second part with the same group number joins the
        // existing group instead of making a duplicate.
        Tgis_SkupinaParcel* group = k->GetSkupinaParcelCislo(g);
        if (!group) group = k->CreateSkupinaParcelCislo(g);
        part->SetSkupinaParcel(group);
        layer->AddElement(part);
        return part;
    }
    // A new area held by the part layer, so that it outlives a dialog that
    // did not take it.
    TAreaElement* NewArea(double x, double y, double side)
    {
        TAreaElement* a = Square(x, y, side);
        layer->AddElement(a);
        return a;
    }

    std::unique_ptr<TWorld> world;
    // Declared before scope, which refers to it: members are destroyed in reverse order, so ui
    // outlasts scope even without TearDown.
    dx::ui::HeadlessUi ui;
    std::unique_ptr<dx::ui::ScopedUi> scope;
    // These four point into the world's object model and are not deleted here; they are valid from
    // SetUp until the world is reset.
    Tgis_ParcelModel* model = nullptr;
    Tgis_Majitele* owners = nullptr;
    TGis_OLHs* olhs = nullptr;
    TRectEntity* layer = nullptr;
};

// Part 5 covers 0 to 100 both ways and the new area 10 to 30, so the area lies inside it. Group 3
// is given no shape of its own here, so it has to be found through the shape of its part.
TEST_F(ParcelDialogs, NewPartInsideAGroupIsPresetWithItsAreaAndGroupAndJoinsItOnOK)
{
    Tgis_ParcelaCast* existing = Part(700, 5, 3, 0);
    Tgis_SkupinaParcel* group = existing->GetSkupinaParcel();
    // 20 m by 20 m is 400 square metres, or 0.04 ha, the figure expected in l_PlochaCasti.
    TAreaElement* area = NewArea(10, 10, 20);
    TKatastrPDialog dialog;
    dialog.PAR = true;
    dialog.Color = 9;
    dialog.NewObjectText = QStringLiteral("Nová část ");
    dialog.SetInput(area);
    TDialogFields& f = dialog.Fields();
    QString shownKU, shownGroup, shownArea;
    bool areaOnlyShown = true;
    // Runs inside DoIt, once the presets are in the controls and before the answer takes effect.
    // The presets are therefore read first and the typing follows; the captured locals must live
    // until DoIt returns.
    f.OnShow = [&] {
        shownKU = f.Text(QStringLiteral("ed_KU"));
        shownGroup = f.Text(QStringLiteral("ed_SkParc"));
        shownArea = f.Text(QStringLiteral("l_PlochaCasti"));
        areaOnlyShown = f.Visible(QStringLiteral("cb_AreaOnly"));
        // The parcel number, owner 15 for the whole area, a new manager.
        f.SetText(QStringLiteral("ed_Cislo"), QStringLiteral("17"));
        f.SetText(QStringLiteral("ed_Vlastnik"), QStringLiteral("15"));
        f.SetChecked(QStringLiteral("cb_IsKUMajitel"), true);
        f.SetText(QStringLiteral("ed_OLH"), QStringLiteral("L1"));
        f.SetText(QStringLiteral("ed_OLH_PR_TIT"), QStringLiteral("Ing."));
        f.SetChecked(QStringLiteral("cb_PARZAR"), true);
        f.SetText(QStringLiteral("ed_PCVymera"), QStringLiteral("0.04"));
    };
    // The answer has to be queued before DoIt, which returns only when the dialog is finished. Yes
    // ends as Result 1, no as Result 2.
    ui.queueYesNo(true);
    dialog.DoIt();
    ASSERT_EQ(dialog.Result, 1);
    EXPECT_EQ(shownKU, QStringLiteral("700"));
    EXPECT_EQ(shownGroup, QStringLiteral("3"));
    EXPECT_EQ(shownArea, QStringLiteral("0.04"));
    EXPECT_FALSE(areaOnlyShown);

    auto* part = dynamic_cast<Tgis_ParcelaCast*>(dialog.Output());
    ASSERT_NE(part, nullptr);
    // Compared by pointer: the part takes over the very area given as Input, not a copy.
    EXPECT_EQ(part->GetGeometry(), area);
    ASSERT_NE(part->GetParcela(), nullptr);
    EXPECT_EQ(part->GetParcela()->Cislo, 17);
    // Area 700 and group 3 were never typed; they come from the presets alone.
    EXPECT_EQ(part->GetKatastr()->Cislo, 700);
    EXPECT_EQ(part->GetSkupinaParcel(), group);
    EXPECT_EQ(part->Barva, 9);
    EXPECT_EQ(part->Znacka, 1);
    EXPECT_TRUE(part->ParZar);
    EXPECT_DOUBLE_EQ(part->Vymera, 0.04);
    // Owner 15 was not in the list: made there, and the owner of the area,
    // which every part of the area then reports.
    ASSERT_NE(owners->GetMajitelCislo(QStringLiteral("15")), nullptr);
    EXPECT_EQ(part->GetKatastr()->GetMajitel()->Cislo, QStringLiteral("15"));
    EXPECT_EQ(existing->GetMajitel()->Cislo, QStringLiteral("15"));
    // The manager list started empty, so L1 was made from the typed fields on OK.
    ASSERT_NE(part->GetOLH(), nullptr);
    EXPECT_EQ(part->GetOLH()->OLH_ID, QStringLiteral("L1"));
    EXPECT_EQ(part->GetOLH()->OLH_PR_TIT, QStringLiteral("Ing."));
}

TEST_F(ParcelDialogs, NewPartWithoutNumbersGoesToAreaZeroParcelZero)
{
    // The model holds no cadastral area and no group yet, so nothing can be preset and the number
    // fields stay as the dialog leaves them.
    TAreaElement* area = NewArea(5000, 5000, 10);
    TKatastrPDialog dialog;
    dialog.PAR = true;
    dialog.SetInput(area);
    ui.queueYesNo(true);
    dialog.DoIt();
    auto* part = dynamic_cast<Tgis_ParcelaCast*>(dialog.Output());
    ASSERT_NE(part, nullptr);
    ASSERT_NE(model->GetKatastrCislo(0), nullptr);
    EXPECT_EQ(part->GetKatastr()->Cislo, 0);
    EXPECT_EQ(part->GetParcela()->Cislo, 0);
    EXPECT_EQ(part->GetParcela()->PARPOD, 0);
    EXPECT_EQ(part->GetSkupinaParcel(), nullptr);
    // No owner typed: none.
    EXPECT_EQ(part->GetMajitel(), nullptr);
}

TEST_F(ParcelDialogs, ExistingPartMovedToAnotherParcelFreesTheOldOneAndTheOwnerGoesBackToThePart)
{
    Tgis_ParcelaCast* part = Part(700, 5, 3, 0);
    // The parcel is expected to vanish, so its handle is kept rather than a pointer: looking up a
    // handle gives null for a freed element, while a stale pointer could not be tested.
    const quint32 oldParcel = ElementHandle(part->GetParcela());
    TGis_OLH* manager = olhs->CreateOLH_ID(QStringLiteral("M9"));
    part->SetOLH(manager);
    Tgis_Katastr* k = model->GetKatastrCislo(700);
    // The owner is set on the area and not on the part. That is why the dialog shows 15 with
    // cb_IsKUMajitel ticked.
    k->SetMajitel(owners->CreateMajitelCislo(QStringLiteral("15")));

    TKatastrPDialog dialog;
    dialog.PAR = true;
    dialog.SetInput(part->GetGeometry());
    // Setting Output makes this an edit of the stored part; without it the dialog would make a new
    // one.
    dialog.SetOutput(part);
    TDialogFields& f = dialog.Fields();
    QString shownNumber, shownManager, shownOwner;
    bool wholeArea = false;
    f.OnShow = [&] {
        shownNumber = f.Text(QStringLiteral("ed_Cislo"));
        shownManager = f.Text(QStringLiteral("ed_OLH"));
        shownOwner = f.Text(QStringLiteral("ed_Vlastnik"));
        wholeArea = f.Checked(QStringLiteral("cb_IsKUMajitel"));
        f.SetText(QStringLiteral("ed_Cislo"), QStringLiteral("6"));
        // Unticking with 15 still in the field moves the owner from the area to the part.
        f.SetChecked(QStringLiteral("cb_IsKUMajitel"), false);
        // An emptied manager field does not remove the manager; the part still has M9 at the end.
        f.SetText(QStringLiteral("ed_OLH"), QString());
    };
    ui.queueYesNo(true);
    dialog.DoIt();
    ASSERT_EQ(dialog.Result, 1);
    EXPECT_EQ(shownNumber, QStringLiteral("5"));
    EXPECT_EQ(shownManager, QStringLiteral("M9"));
    EXPECT_EQ(shownOwner, QStringLiteral("15"));
    EXPECT_TRUE(wholeArea);
    EXPECT_EQ(dialog.Output(), part);
    EXPECT_EQ(part->GetParcela()->Cislo, 6);
    // Parcel 5 had this one part. Once the part moves to parcel 6, the empty parcel is gone both
    // as an element and from the area's lookup.
    EXPECT_EQ(ElementFromHandle(oldParcel), nullptr);
    EXPECT_EQ(k->GetParcelaCislo(5, 0, 0), nullptr);
    // Still in its group, the owner now its own, the manager kept.
    EXPECT_EQ(part->GetSkupinaParcel()->Cislo, 3);
    EXPECT_EQ(k->GetMajitel(), nullptr);
    ASSERT_NE(part->GetMajitel(), nullptr);
    EXPECT_EQ(part->GetMajitel()->Cislo, QStringLiteral("15"));
    EXPECT_EQ(part->GetOLH(), manager);
}

TEST_F(ParcelDialogs, StornoChangesNothing)
{
    Tgis_ParcelaCast* part = Part(700, 5, 3, 0);
    TKatastrPDialog dialog;
    dialog.PAR = true;
    dialog.SetInput(part->GetGeometry());
    dialog.SetOutput(part);
    dialog.Fields().OnShow
        = [&] { dialog.Fields().SetText(QStringLiteral("ed_Cislo"), QStringLiteral("99")); };
    ui.queueYesNo(false);
    dialog.DoIt();
    EXPECT_EQ(dialog.Result, 2);
    EXPECT_EQ(part->GetParcela()->Cislo, 5);
    // Still one parcel: the typed 99 neither renumbered parcel 5 nor created a parcel beside it.
    EXPECT_EQ(model->GetKatastrCislo(700)->Parcely()->Count(), 1);
}

TEST_F(ParcelDialogs, KindCodeFollowsNumberAndBoxes)
{
    // Expected kinds: without a PK number 2 for a positive and 1 for a negative number, with one 5
    // and 4. A ticked cb_GP overrides these, giving 6 with a PK number and 7 without. cb_NEP wins
    // over cb_GP and gives 3.
    struct Case {
        const char* number;
        const char* pk;
        bool gp, nep;
        int kind;
    } cases[] = {
        {"12", "", false, false, 2},
        {"-12", "", false, false, 1},
        {"12", "4", false, false, 5},
        {"-12", "4", false, false, 4},
        {"-12", "4", true, false, 6},
        {"12", "", true, false, 7},
        {"12", "4", true, true, 3},
    };
    // DoIt is never called: the fields work without showing the dialog, and the test calls
    // FieldChanged itself in place of the form.
    TKatastrPDialog dialog;
    dialog.PAR = true;
    TDialogFields& f = dialog.Fields();
    for (const Case& c : cases) {
        f.SetText(QStringLiteral("ed_Cislo"), QString::fromLatin1(c.number));
        f.SetText(QStringLiteral("ed_PKCis"), QString::fromLatin1(c.pk));
        f.SetChecked(QStringLiteral("cb_GP"), c.gp);
        f.SetChecked(QStringLiteral("cb_NEP"), c.nep);
        // One notification is enough, because the kind is worked out afresh from all four controls
        // set above, not just from the one named.
        dialog.FieldChanged(QStringLiteral("cb_GP"));
        EXPECT_EQ(f.Text(QStringLiteral("l_Kind")), QString::number(c.kind)) << c.number << " " << c.pk;
    }
    // "Stavební" turns the number's sign; a typed negative number ticks it.
    f.SetText(QStringLiteral("ed_Cislo"), QStringLiteral("12"));
    f.SetChecked(QStringLiteral("cb_Stavebni"), true);
    dialog.FieldChanged(QStringLiteral("cb_Stavebni"));
    EXPECT_EQ(f.Text(QStringLiteral("ed_Cislo")), QStringLiteral("-12"));
    // A positive number typed over -12 must clear the box again, so box and sign stay in step.
    f.SetText(QStringLiteral("ed_Cislo"), QStringLiteral("8"));
    dialog.FieldChanged(QStringLiteral("ed_Cislo"));
    EXPECT_FALSE(f.Checked(QStringLiteral("cb_Stavebni")));
}

TEST_F(ParcelDialogs, OwnerTextColoursAndOwnershipText)
{
    Tgis_Majitel* m = owners->CreateMajitelCislo(QStringLiteral("15"));
    m->Jmeno = QStringLiteral("Jan");
    m->Prijmeni = QStringLiteral("Novák");
    m->Adresa = QStringLiteral("Lhota 1");
    TKatastrPDialog dialog;
    TDialogFields& f = dialog.Fields();
    // Empty and "0" both count as no owner and share a colour; 16 is a number missing from the
    // list and gets another; 15 is listed and gets -1. Without a listed owner the name label shows
    // dots.
    struct Case {
        const char* text;
        qint32 color;
        const char* name;
    } cases[] = {{"", 0x0000FF, "....."}, {"0", 0x0000FF, "....."}, {"15", -1, "Jan Novák Lhota 1"},
        {"16", 0x00FF00, "....."}};
    for (const Case& c : cases) {
        f.SetText(QStringLiteral("ed_Vlastnik"), QString::fromLatin1(c.text));
        dialog.FieldChanged(QStringLiteral("ed_Vlastnik"));
        EXPECT_EQ(f.Color(QStringLiteral("ed_Vlastnik")), c.color) << c.text;
        EXPECT_EQ(f.Text(QStringLiteral("l_MajName")), QString::fromUtf8(c.name)) << c.text;
    }
    // This owner has no ownership sheet, so the text is name and address on two lines, where the
    // label above puts them on one.
    EXPECT_EQ(OwnershipText(m), QStringLiteral("Jan Novák\r\nLhota 1"));
    EXPECT_EQ(OwnershipText(nullptr), QStringLiteral("Bez majitele!"));
}

TEST_F(ParcelDialogs, GroupOfThreeAreasMovesOnlyTheEditedAreaWithAreaOnly)
{
    Tgis_Katastr* k = model->CreateKatastrCislo(700);
    Tgis_SkupinaParcel* g = k->CreateSkupinaParcelCislo(1);
    TAreaElement* a[3];
    for (int i = 0; i < 3; ++i) {
        // The squares start at 0, 200 and 400 and are 100 wide, so gaps of 100 keep them apart.
        a[i] = Square(200.0 * i, 0, 100);
        g->AddGeometry(a[i]);
    }
    ASSERT_EQ(dynamic_cast<TMultiAreaElement*>(g->GetGeometry())->Count(), 3);
    TKatastrPDialog dialog;
    dialog.PAR = false;
    dialog.Color = 4;
    // Input is one of the group's three areas while Output is the whole group; that difference is
    // what cb_AreaOnly decides about.
    dialog.SetInput(a[1]);
    dialog.SetOutput(g);
    TDialogFields& f = dialog.Fields();
    bool boxShown = false;
    f.OnShow = [&] {
        boxShown = f.Visible(QStringLiteral("cb_AreaOnly"));
        f.SetChecked(QStringLiteral("cb_AreaOnly"), true);
        // Group 2 does not exist yet, so OK has to create it, in the same cadastral area.
        f.SetText(QStringLiteral("ed_SkParc"), QStringLiteral("2"));
    };
    ui.queueYesNo(true);
    dialog.DoIt();
    EXPECT_TRUE(boxShown);
    auto* other = dynamic_cast<Tgis_SkupinaParcel*>(dialog.Output());
    ASSERT_NE(other, nullptr);
    // Output no longer is the element passed in, so a caller must read it again after OK.
    EXPECT_NE(other, g);
    EXPECT_EQ(other->Cislo, 2);
    EXPECT_EQ(other->GetKatastr(), k);
    // A group with a single area holds that area directly, whereas the old group, left with two,
    // keeps its multi-area geometry.
    EXPECT_EQ(other->GetGeometry(), a[1]);
    auto* left = dynamic_cast<TMultiAreaElement*>(g->GetGeometry());
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->Count(), 2);
    EXPECT_EQ(other->Barva, 4);
}

TEST_F(ParcelDialogs, AreaDialogMakesNewAreasAndRenumbersAnAreaInPlace)
{
    TAreaElement* area = NewArea(0, 0, 100);
    TKUPDialog dialog;
    dialog.Color = 3;
    dialog.SetInput(area);
    TDialogFields& f = dialog.Fields();
    f.OnShow = [&] {
        f.SetText(QStringLiteral("ed_KU"), QStringLiteral("655"));
        f.SetText(QStringLiteral("ed_Nazev"), QStringLiteral("Lhota"));
        // Owner 2001 is not in the list and is made on OK, as in the parcel dialog.
        f.SetText(QStringLiteral("ed_Vlastnik"), QStringLiteral("2001"));
    };
    ui.queueYesNo(true);
    dialog.DoIt();
    auto* k = dynamic_cast<Tgis_Katastr*>(dialog.Output());
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->Cislo, 655);
    EXPECT_EQ(k->Nazev, QStringLiteral("Lhota"));
    EXPECT_EQ(k->GetGeometry(), area);
    EXPECT_EQ(k->Barva, 3);
    ASSERT_NE(k->GetMajitel(), nullptr);
    EXPECT_EQ(k->GetMajitel()->Cislo, QStringLiteral("2001"));

    // Renumbered in place: 656 belongs to no other area.
    TKUPDialog again;
    again.SetInput(area);
    // With the stored area as Output the dialog edits it, and its name is already in the field
    // when the dialog shows.
    again.SetOutput(k);
    QString shown;
    again.Fields().OnShow = [&] {
        shown = again.Fields().Text(QStringLiteral("ed_Nazev"));
        again.Fields().SetText(QStringLiteral("ed_KU"), QStringLiteral("656"));
    };
    ui.queueYesNo(true);
    again.DoIt();
    EXPECT_EQ(shown, QStringLiteral("Lhota"));
    EXPECT_EQ(again.Output(), k);
    EXPECT_EQ(k->Cislo, 656);
    // One area in the model means that 656 was not added as a second one and no 655 stayed behind;
    // the same element carries the new number and keeps its shape.
    EXPECT_EQ(model->Count(), 1);
    EXPECT_EQ(k->GetGeometry(), area);
}

}  // namespace
