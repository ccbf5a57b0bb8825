// The forest-unit selector finds the stand group under a point in the
// object model's forest-unit model, with the unit of the reference class it
// passed through, and keeps the last unit while the point still hits it.
#include "gis/geometry/area.h"
#include "gis/tools/frameselect.h"
#include "gis/tools/tooltest_test.h"
#include "gis/units/forestmodel.h"

namespace {

TAreaElement* Square(double side, double x, double y)
{
    auto* a = new TAreaElement();
    a->SetCoords({{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}, {x, y}});
    a->RecalculateRect();
    return a;
}

class ForestSelectorTest : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        data = new TOwnerEntity();
        data->SetName("Data");
        world->ObjectModel()->AddElement(data);
        model = new Tgis_ForestModel();
        data->AddElement(model);
        // Two forest management units, the second with two stand groups in
        // one stand; an L-shaped gap between the squares.
        g1 = model->CreateSkupina(1, 1, 1, "A", "a", "1");
        g1->SetGeometry(Square(10, 0, 0));
        g2 = model->CreateSkupina(2, 1, 1, "B", "b", "1");
        g2->SetGeometry(Square(10, 40, 60));
        g3 = model->CreateSkupina(2, 1, 1, "B", "b", "2");
        g3->SetGeometry(Square(10, 60, 60));
        model->UpdateAll();
    }
    TOwnerEntity* data = nullptr;
    Tgis_ForestModel* model = nullptr;
    Tgis_PorostniSkupina* g1 = nullptr;
    Tgis_PorostniSkupina* g2 = nullptr;
    Tgis_PorostniSkupina* g3 = nullptr;
};

TEST_F(ForestSelectorTest, FindsTheStandGroupUnderThePointWithItsReferenceUnit)
{
    TForestModelSelector selector;  // finds the model of "Data" when made
    ASSERT_EQ(selector.ForestModel(), model);
    selector.SetPropertyStringByName("FrameClassName", "tgis_porostniskupina");
    selector.SetPropertyStringByName("ReferenceFrameClassName", "Tgis_Dilec");
    EXPECT_EQ(selector.GetPropertyStringByName("FrameClassName"), "tgis_porostniskupina");

    const struct {
        double x, y;
        Tgis_ForestUnit* frame;
        const char* dilec;  // the reference unit's name; empty: none
    } cases[] = {
        {5, 5, g1, "A"}, {45, 65, g2, "B"}, {65, 62, g3, "B"},
        {55, 65, nullptr, ""},  // between the squares of one stand
        {25, 30, nullptr, ""},  // outside every unit
        {0, 0, nullptr, ""},    // a corner lies on the boundary: no hit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.x).arg(c.y).toStdString());
        selector.SetPropertyStringByName("X", QString::number(c.x));
        selector.SetPropertyStringByName("Y", QString::number(c.y));
        selector.DoIt();
        EXPECT_EQ(selector.ActualFrame(), c.frame);
        EXPECT_EQ(selector.Output(), c.frame);
        Tgis_ForestUnit* reference = selector.ActualReferenceFrame();
        EXPECT_EQ(reference ? reference->GetName() : QString(), QString::fromLatin1(c.dilec));
        EXPECT_FALSE(selector.Busy());
    }
}

TEST_F(ForestSelectorTest, APointStillInTheLastUnitKeepsItWithoutASearch)
{
    TForestModelSelector selector;
    selector.SetFrameClassName("Tgis_PorostniSkupina");
    selector.X = 2;
    selector.Y = 3;
    selector.DoIt();
    ASSERT_EQ(selector.ActualFrame(), g1);
    // Taken out of the model, the group can only be found as the last one.
    TEntity* stand = g1->GetPorost()->Items();
    stand->RemoveElement(g1);
    selector.X = 8;
    selector.DoIt();
    EXPECT_EQ(selector.ActualFrame(), g1);
    selector.X = 45;
    selector.Y = 65;
    selector.DoIt();
    EXPECT_EQ(selector.ActualFrame(), g2);
    selector.X = 8;
    selector.Y = 3;
    selector.DoIt();
    EXPECT_EQ(selector.ActualFrame(), nullptr);
    stand->AddElement(g1);
}

TEST_F(ForestSelectorTest, WithoutAFrameClassOrModelNothingIsSearched)
{
    TForestModelSelector selector;
    selector.X = 5;
    selector.Y = 5;
    selector.DoIt();
    EXPECT_EQ(selector.ActualFrame(), nullptr);
    selector.SetFrameClassName("TNeniTakovaTrida");
    EXPECT_EQ(selector.FrameClass(), nullptr);
    EXPECT_EQ(selector.FrameClassName(), "TNeniTakovaTrida");
    selector.DoIt();
    EXPECT_EQ(selector.ActualFrame(), nullptr);
    selector.SetFrameClassName("Tgis_PorostniSkupina");
    selector.SetStatusBit(TTool::stBusy, true);
    selector.DoIt();
    EXPECT_EQ(selector.ActualFrame(), nullptr);
    selector.SetStatusBit(TTool::stBusy, false);
    selector.DoIt();
    EXPECT_EQ(selector.ActualFrame(), g1);
    // Another model in "Data" makes the selector forget what it found.
    data->RemoveElement(model);
    auto* other = new Tgis_ForestModel();
    data->InsertElement(0, other);
    selector.FindInput();
    EXPECT_EQ(selector.ForestModel(), other);
    EXPECT_EQ(selector.ActualFrame(), nullptr);
    data->AddElement(model);
}

TEST_F(ForestSelectorTest, SettingAUnitCursorClearsTheOnesBelow)
{
    TForestModelSelector selector;
    Tgis_Porost* stand = g2->GetPorost();
    Tgis_Dilec* dilec = stand->GetDilec();
    Tgis_Oddeleni* odd = dilec->GetOddeleni();
    Tgis_LS* ls = odd->GetLS();
    Tgis_LHC* lhc = ls->GetLHC();
    selector.SetActualLHC(lhc);
    selector.SetActualLS(ls);
    selector.SetActualOddeleni(odd);
    selector.SetActualDilec(dilec);
    selector.SetActualPorost(stand);
    selector.SetActualSkupina(g2);
    selector.SetPropertyStringByName("ActualOddeleni", ElementHandleText(odd));
    EXPECT_EQ(selector.ActualLHC(), lhc);
    EXPECT_EQ(selector.ActualLS(), ls);
    EXPECT_EQ(selector.ActualOddeleni(), odd);
    EXPECT_EQ(selector.ActualDilec(), nullptr);
    EXPECT_EQ(selector.ActualPorost(), nullptr);
    EXPECT_EQ(selector.ActualSkupina(), nullptr);
    selector.DoIt();  // the search leaves the cursors alone
    EXPECT_EQ(selector.ActualOddeleni(), odd);
}

}  // namespace
