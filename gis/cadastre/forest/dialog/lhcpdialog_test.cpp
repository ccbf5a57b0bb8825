// The forest-plan unit dialog without a window: the age class, the
// non-forest box and the Qero scheme as the stand group's number is typed,
// the new and moved stand groups after OK, the parcel group under the area
// and the order in which Enter moves through a profile's controls.
#include "gis/cadastre/forest/dialog/lhcpdialog.h"

#include "core/model/messages.h"
#include "core/registration.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/cadastre/forest/dialog/registration.h"
#include "gis/cadastre/parcels/registration.h"
#include "gis/geometry/area.h"
#include "gis/geometry/multigeometry.h"
#include "gis/units/forestmodel.h"
#include "gis/units/forestunits.h"
#include "gis/units/parcels.h"
#include "gis/units/registration.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives a square with one corner at (x, y), its ring closed by repeating the first point and its
// reference point at the centre. Square(0, 0, 100) has its reference point at (50, 50). The
// rectangle is worked out after the coordinates are set. The area comes from new and belongs to
// nobody until a test puts it in a layer or a unit.
TAreaElement* Square(double x, double y, double side)
{
    auto* a = new TAreaElement();
    a->SetCoords({{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}, {x, y}});
    a->RecalculateRect();
    a->SetAbsRefX(x + side / 2);
    a->SetAbsRefY(y + side / 2);
    return a;
}

// Builds a world with a forest model, a parcel model, the surveyors and a layer under one DATA
// entity. The tests give the dialog only an area and at most a unit, so it has to find the models
// and surveyors through the world installed here.
class ForestPlanDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterUnitClasses();
        RegisterCadastreParcelClasses();
        RegisterForestPlanDialogClasses();
        world = std::make_unique<TWorld>();
        world->Install();
        scope = std::make_unique<dx::ui::ScopedUi>(ui);
        auto* data = new TOwnerEntity();
        data->SetName(QStringLiteral("DATA"));
        world->ObjectModel()->AddElement(data);
        forest = new Tgis_ForestModel();
        data->AddElement(forest);
        parcels = new Tgis_ParcelModel();
        data->AddElement(parcels);
        taxators = new Tgis_Taxator_Collection();
        data->AddElement(taxators);
        layer = new TRectEntity();
        data->AddElement(layer);
    }
    void TearDown() override
    {
        // Pending messages are drained while the world they may refer to still exists; then the
        // user interaction and the world go, in the reverse order of SetUp.
        DrainEngineMessages();
        scope.reset();
        world.reset();
    }
    TAreaElement* NewArea(double x, double y, double side)
    {
        TAreaElement* a = Square(x, y, side);
        // The area is put in the layer first, as it would be when drawn on the map, before a
        // dialog gets it.
        layer->AddElement(a);
        return a;
    }
    // Types a designation of which the unit 411, district 2 and compartment 12 are fixed, so that
    // units made by several dialogs meet under the same compartment. It only sets texts: a test
    // that needs the age class to follow must call FieldChanged itself.
    void Designate(TDialogFields& f, const char* dilec, const char* porost, const char* skupina)
    {
        f.SetText(QStringLiteral("ed_LHC"), QStringLiteral("411"));
        f.SetText(QStringLiteral("ed_LS"), QStringLiteral("2"));
        f.SetText(QStringLiteral("ed_Oddeleni"), QStringLiteral("12"));
        f.SetText(QStringLiteral("ed_Dilec"), QString::fromLatin1(dilec));
        f.SetText(QStringLiteral("ed_Porost"), QString::fromLatin1(porost));
        f.SetText(QStringLiteral("ed_Skupina"), QString::fromLatin1(skupina));
    }

    std::unique_ptr<TWorld> world;
    // Declared before the scope that refers to it, because members are destroyed in reverse order.
    dx::ui::HeadlessUi ui;
    std::unique_ptr<dx::ui::ScopedUi> scope;
    // Plain pointers to elements of the world, not to be used once TearDown has reset it.
    Tgis_ForestModel* forest = nullptr;
    Tgis_ParcelModel* parcels = nullptr;
    Tgis_Taxator_Collection* taxators = nullptr;
    TRectEntity* layer = nullptr;
};

TEST_F(ForestPlanDialog, StandGroupNumberGivesTheAgeClassAndTheNonForestBox)
{
    TLHCPDialog dialog;
    dialog.DET = true;
    // Thirteen colours, one for each age class from 0 to 12, taken by position: class 3 gives 23.
    dialog.Colors()->SetValuesString(QStringLiteral("20,21,22,23,24,25,26,27,28,29,30,31,32"));
    TDialogFields& f = dialog.Fields();
    f.SetText(QStringLiteral("ed_MezBezlesi"), QStringLiteral("100"));
    struct Case {
        const char* text;
        int age;
        bool bezlesi;
    } cases[]
        = {{" 12b", 12, false}, {"150", 0, true}, {"abc", 0, false}, {"3", 3, false}, {"100", 100, false}};
    // Blanks in front and letters behind a number are ignored, so " 12b" is class 12. 150 is over
    // the limit of 100 and gives class 0 with the non-forest box ticked, while 100 itself is still
    // an age class. A text without a number gives class 0 with the box clear.
    for (const Case& c : cases) {
        // A hatch other than 1, so that the 1 expected below shows that the change of number set
        // it.
        f.SetText(QStringLiteral("ed_Srafa"), QStringLiteral("9"));
        f.SetText(QStringLiteral("ed_Skupina"), QString::fromLatin1(c.text));
        dialog.FieldChanged(QStringLiteral("ed_Skupina"));
        EXPECT_EQ(f.Text(QStringLiteral("ed_VS")), QString::number(c.age)) << c.text;
        EXPECT_EQ(f.Checked(QStringLiteral("cb_Bezlesi")), c.bezlesi) << c.text;
        EXPECT_EQ(f.Text(QStringLiteral("ed_Srafa")), QStringLiteral("1")) << c.text;
        // Class 12 takes the last colour, 32; class 100 lies past the end of the list and gives 0.
        EXPECT_EQ(dialog.Color(), c.age < 13 ? 20 + c.age : 0) << c.text;
    }
    // A limit that is no number counts as 100.
    f.SetText(QStringLiteral("ed_MezBezlesi"), QStringLiteral("x"));
    EXPECT_EQ(dialog.FormMezBezlesi(), 100);
}

TEST_F(ForestPlanDialog, QeroSchemeTakesColourAndHatchFromStandAndAgeClass)
{
    TLHCPDialog dialog;
    dialog.DET = true;
    // The stand's place in this list, counted from 1, picks the colour: "c" is third and gives 43,
    // the entry after 40, 41 and 42. A stand not in the list, "z", gives 13.
    dialog.Qero_PorostList = QStringLiteral("abcd");
    dialog.Qero_Colors()->SetValuesString(QStringLiteral("40,41,42,43,44"));
    // These hatches belong to the age classes 2 to 5 in order, so class 3 gives 51 and class 5
    // gives 53. Class 1 has hatch 1 and no brush; class 7 and a group without a number give hatch
    // 1 and colour 15, whatever the stand.
    dialog.Qero_Srafy()->SetValuesString(QStringLiteral("50,51,52,53"));
    TDialogFields& f = dialog.Fields();
    f.SetChecked(QStringLiteral("cb_Qero"), true);
    struct Case {
        const char* stand;
        const char* group;
        int color, hatch, age;
        const char* brush;
    } cases[] = {
        {"c", "3a", 43, 51, 3, "bsFDiagonal"},
        {"a", "2", 41, 50, 2, "bsDiagCross"},
        {"d", "5", 44, 53, 5, "bsCross"},
        {"b", "1", 42, 1, 1, ""},
        {"z", "4", 13, 52, 4, "bsBDiagonal"},
        {"c", "ab", 15, 1, 0, ""},
        {"c", "7", 15, 1, 7, ""},
    };
    for (const Case& c : cases) {
        // The stand is typed before the group, since only the group's change is reported and the
        // scheme reads both.
        f.SetText(QStringLiteral("ed_Porost"), QString::fromLatin1(c.stand));
        f.SetText(QStringLiteral("ed_Skupina"), QString::fromLatin1(c.group));
        dialog.FieldChanged(QStringLiteral("ed_Skupina"));
        EXPECT_EQ(dialog.Color(), c.color) << c.stand << c.group;
        EXPECT_EQ(f.Text(QStringLiteral("ed_Srafa")), QString::number(c.hatch)) << c.stand << c.group;
        EXPECT_EQ(f.Text(QStringLiteral("ed_VS")), QString::number(c.age)) << c.stand << c.group;
        EXPECT_EQ(dialog.QeroBrush(), QString::fromLatin1(c.brush)) << c.stand << c.group;
        EXPECT_EQ(dialog.PreviewBarva(), c.color);
    }
}

TEST_F(ForestPlanDialog, NewStandGroupIsMadeWithItsAreaParcelGroupAndHatch)
{
    // A parcel group under the area.
    Tgis_Katastr* k = parcels->CreateKatastrCislo(700);
    Tgis_SkupinaParcel* skp = k->CreateSkupinaParcelCislo(4);
    // The parcel group covers 0 to 1000 both ways, so both areas made below, at x = 100 and x =
    // 300, lie within it.
    skp->SetGeometry(Square(0, 0, 1000));
    struct Case {
        const char* hatch;
        int stored;
    } cases[] = {{"7", 1}, {"1001", 1001}};
    // Also tells the two rounds apart: the first makes group "2" and the second group "3", both in
    // stand "b".
    int n = 0;
    for (const Case& c : cases) {
        TAreaElement* area = NewArea(100.0 + 200 * n, 100, 50);
        TLHCPDialog dialog;
        dialog.DET = true;
        dialog.Colors()->SetValuesString(QStringLiteral("0,5,6,7"));
        dialog.SetInput(area);
        TDialogFields& f = dialog.Fields();
        // Starts as true, so that the check after DoIt also proves that OnShow has run.
        bool alert = true;
        // Runs inside DoIt once the form is filled, and stands in for the user's typing.
        f.OnShow = [&] {
            alert = f.Visible(QStringLiteral("p_Achtung"));
            Designate(f, "A", "b", n == 0 ? "2" : "3");
            dialog.FieldChanged(QStringLiteral("ed_Skupina"));
            // Typed after FieldChanged, because a change of the group's number sets the hatch back
            // to 1.
            f.SetText(QStringLiteral("ed_Srafa"), QString::fromLatin1(c.hatch));
            f.SetText(QStringLiteral("ed_Vymera"), QStringLiteral("0.25"));
            f.SetText(QStringLiteral("ed_KATS"), QStringLiteral("10a"));
            f.SetText(QStringLiteral("combo_Taxator"), QStringLiteral("Adam Zelený"));
            f.SetText(QStringLiteral("Combo_TaxPro"), QStringLiteral("DIL"));
        };
        // The answer has to be queued before DoIt, which takes it while it runs.
        ui.queueYesNo(true);
        dialog.DoIt();
        ASSERT_EQ(dialog.Result, 1);
        EXPECT_FALSE(alert);
        auto* g = dynamic_cast<Tgis_PorostniSkupina*>(dialog.Output());
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetName(), n == 0 ? QStringLiteral("2") : QStringLiteral("3"));
        EXPECT_EQ(g->GetGeometry(), area);
        EXPECT_EQ(g->Znacka, c.stored);
        // The age class is the position in "0,5,6,7": class 2 gives 6 and class 3 gives 7.
        EXPECT_EQ(g->Barva, n == 0 ? 6 : 7);
        EXPECT_EQ(g->VEK_ST, n == 0 ? 2 : 3);
        EXPECT_EQ(g->GetSkupinaParcel(), skp);
        EXPECT_EQ(g->GetPropertyStringByName(QStringLiteral("KATS")), QStringLiteral("10a"));
        ASSERT_NE(g->GetPorost(), nullptr);
        EXPECT_EQ(g->GetPorost()->GetName(), QStringLiteral("b"));
        EXPECT_EQ(g->GetDilec()->GetName(), QStringLiteral("A"));
        EXPECT_EQ(g->GetOddeleni()->Cislo, 12);
        EXPECT_EQ(area->GetFixedArea(), 0.25);
        // The surveyor is kept by the sub-compartment, not by the stand group.
        ASSERT_NE(g->GetDilec()->GetTaxator(), nullptr);
        EXPECT_EQ(g->GetDilec()->GetTaxator()->GetName(), QStringLiteral("Adam Zelený"));
        EXPECT_EQ(dialog.txOddeleni, QStringLiteral("12"));
        ++n;
    }
    // The second round found the surveyor and the forest unit that the first one made, and added
    // no second ones.
    EXPECT_EQ(taxators->Count(), 1);
    EXPECT_EQ(forest->Count(), 1);
}

TEST_F(ForestPlanDialog, AreaOnlyMovesOneAreaOfAStandGroupToAnotherGroup)
{
    Tgis_PorostniSkupina* g
        = forest->CreateSkupina(411, 2, 12, QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("1"));
    TAreaElement* a = Square(0, 0, 100);
    TAreaElement* b = Square(200, 0, 100);
    g->AddGeometry(a);
    g->AddGeometry(b);
    TLHCPDialog dialog;
    dialog.DET = true;
    // Only the second area is the input, while the group that holds both areas is the output to be
    // edited.
    dialog.SetInput(b);
    dialog.SetOutput(g);
    TDialogFields& f = dialog.Fields();
    bool boxShown = false;
    QString shownGroup, shownStand;
    f.OnShow = [&] {
        // The filled controls are read before they are changed, as the checks below want what the
        // dialog showed at first.
        boxShown = f.Visible(QStringLiteral("cb_AreaOnly"));
        shownGroup = f.Text(QStringLiteral("ed_Skupina"));
        shownStand = f.Text(QStringLiteral("ed_Porost"));
        f.SetChecked(QStringLiteral("cb_AreaOnly"), true);
        f.SetText(QStringLiteral("ed_Skupina"), QStringLiteral("2"));
    };
    ui.queueYesNo(true);
    dialog.DoIt();
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(shownGroup, QStringLiteral("1"));
    EXPECT_EQ(shownStand, QStringLiteral("b"));
    auto* other = dynamic_cast<Tgis_PorostniSkupina*>(dialog.Output());
    ASSERT_NE(other, nullptr);
    // A new group in the same stand takes the area; the old one is not renamed.
    EXPECT_NE(other, g);
    EXPECT_EQ(other->GetName(), QStringLiteral("2"));
    EXPECT_EQ(other->GetPorost(), g->GetPorost());
    EXPECT_EQ(other->GetGeometry(), b);
    // The old group keeps its first area alone.
    TGeometry* left = g->GetGeometry();
    // The remaining shape may be a collection of one area or the area itself, and both are
    // accepted.
    if (auto* multi = dynamic_cast<TMultiAreaElement*>(left)) {
        ASSERT_EQ(multi->Count(), 1);
        left = multi->GetAreaElement(0);
    }
    EXPECT_EQ(left, a);
}

TEST_F(ForestPlanDialog, EnterFollowsTheProfileThroughAGridRowAndWraps)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("START")));
    QFile ini(root.path() + QStringLiteral("/START/PKDET.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The key is the profile's name and the value its controls in order. An entry "SG_LES" means
    // the row LES of the grid SG.
    ini.write("[PK]\r\nRychle=ed_Oddeleni,SG_LES,ed_Skupina\r\n");
    ini.close();
    const QString oldRoot = GetRootDirectory();
    // The root directory is shared by the whole process. Up to the line that puts it back, only
    // EXPECT checks are used, since a failed ASSERT would return early and leave later tests with
    // the temporary root.
    SetRootDirectory(root.path());
    {
        TLHCPDialog dialog;
        dialog.DET = true;
        dialog.DynamicProps = QStringLiteral("LES,\"DRUH POZ\"");
        TDialogFields& f = dialog.Fields();
        EXPECT_EQ(f.Items(QStringLiteral("combo_PK")),
            (QStringList {QStringLiteral("Default"), QStringLiteral("Rychle")}));
        // Without a window the grid has no rows of its own, so the test names them.
        f.SetGridNames({QStringLiteral("LES"), QStringLiteral("DRUH POZ")});
        f.SetText(QStringLiteral("combo_PK"), QStringLiteral("Rychle"));
        // Choosing a profile also moves the focus to its first control and shows its entries in
        // the hint.
        dialog.FieldChanged(QStringLiteral("combo_PK"));
        EXPECT_EQ(dialog.CursorProfile().size(), 3);
        EXPECT_EQ(f.Focused(), QStringLiteral("ed_Oddeleni"));
        EXPECT_EQ(f.Hint(QStringLiteral("combo_PK")), QStringLiteral("Pohyb ed_Oddeleni,SG_LES,ed_Skupina"));
        dialog.EnterPressed(QStringLiteral("ed_Oddeleni"));
        EXPECT_EQ(f.Focused(), QStringLiteral("SG"));
        EXPECT_EQ(f.SelectedGridRow(), QStringLiteral("LES"));
        dialog.EnterPressed(QStringLiteral("SG"));
        EXPECT_EQ(f.Focused(), QStringLiteral("ed_Skupina"));
        // The last entry of the profile leads back to the first.
        dialog.EnterPressed(QStringLiteral("ed_Skupina"));
        EXPECT_EQ(f.Focused(), QStringLiteral("ed_Oddeleni"));
        // Outside the profile the designation moves level by level.
        dialog.EnterPressed(QStringLiteral("ed_Dilec"));
        EXPECT_EQ(f.Focused(), QStringLiteral("ed_Porost"));
    }
    SetRootDirectory(oldRoot);
}

}  // namespace
