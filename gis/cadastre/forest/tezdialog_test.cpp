// The harvest and hatch area dialog without a window, answered through the
// user-interaction service as a script answers for a person; the hatch
// pictures of Srafy.txt; and the hanging of harvest areas under the stand
// groups they lie in.
#include "gis/cadastre/forest/tezdialog.h"

#include "gis/cadastre/forest/forestfixture_test.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/palette.h"
#include "gis/engine/registration.h"
#include "gis/geometry/multigeometry.h"
#include "gis/render/layers/registration.h"
#include "gis/units/userareas.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Two hatches that differ in angle and PODKLAD, so their pictures must differ. The drawing test
// expects page grey between the stripes of 1500 only.
const char* const kSrafy
    = "; the hatches of the tests\n"
      "[PLOSNAZNACKA]\nKOD=1500\nPODKLAD=-1\n"
      "[VRSTVASRAF]\nUHEL=0\n[SRAFA]\nSIRKA=0.2\nVZDALENOST=0.6\nBARVA=11\n[END]\n[END]\n"
      "[END]\n"
      "[PLOSNAZNACKA]\nKOD=1501\nPODKLAD=12\n"
      "[VRSTVASRAF]\nUHEL=90\n[SRAFA]\nSIRKA=0.2\nVZDALENOST=0.6\nBARVA=11\n[END]\n[END]\n"
      "[END]\n";

class TezDialogTest : public ForestToolsTest {
protected:
    // The hatch pictures are really rendered, so the engine and renderer classes and the palette
    // have to be in place before a test runs.
    void SetUp() override
    {
        ForestToolsTest::SetUp();
        RegisterEngineClasses();
        RegisterLayerRendererClasses();
        InitDefaultPalette();
        ASSERT_TRUE(dir.isValid());
        QFile file(QDir(dir.path()).filePath(QStringLiteral("Srafy.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kSrafy);
        // Closed before the directory is announced, so that the whole text is on disk when the
        // list is read.
        file.close();
        SetEngineServiceDirectory(dir.path());
    }
    void TearDown() override
    {
        // The service directory is reset while the temporary one still exists; the member dir
        // removes it later, when the fixture is destroyed.
        ResetEngineServiceDirectory();
        ForestToolsTest::TearDown();
    }
    QTemporaryDir dir;
};

// A 12 345.678 m² area: 100 m wide.
TAreaElement* DrawnArea() { return RectArea(0, 0, 100, 123.45678); }

// Runs the same dialog twice, first cancelled at a value and then confirmed, to show that a
// cancelled run leaves nothing behind that disturbs the next.
TEST_F(TezDialogTest, ANewAreaIsProposedItsFixedAreaInHectaresAndBecomesAHarvestAreaOnOK)
{
    std::unique_ptr<TAreaElement> area(DrawnArea());
    DrawRow({"a"});
    TTezPDialog dialog;
    dialog.SetBigFrame(groups[0]);
    dialog.SetInput(area.get());
    // The first answer is the button's number, the second belongs to the prompt for the area,
    // where the empty optional cancels.
    ui.queueInput(QStringLiteral("1"));
    ui.queueInput(std::nullopt);  // the proposed area is kept: see below
    dialog.DoIt();
    EXPECT_EQ(dialog.Result, 2) << "a cancelled value input cancels the dialog";
    EXPECT_EQ(dialog.Output(), nullptr);
    TTezPDialogPanel& panel = dialog.Panel();
    // 100 * 123.45678 = 12345.678 square metres, and a ten-thousandth of that rounds to 1.2346.
    EXPECT_EQ(panel.Text(QStringLiteral("l_Area")), QStringLiteral("12345.678"));
    EXPECT_EQ(panel.Text(QStringLiteral("ed_Area")), QStringLiteral("1.2346"));
    // Four properties of the group followed by its name.
    EXPECT_EQ(panel.Text(QStringLiteral("l_Skupina")), QStringLiteral("1 1 A a 1"));
    EXPECT_FALSE(panel.Enabled(QStringLiteral("b_Delete")));
    EXPECT_FALSE(panel.Enabled(QStringLiteral("cb_ReturnLines")));
    EXPECT_FALSE(panel.Visible(QStringLiteral("b_SLU")));

    // Also drops the recorded prompts, so the count of five below covers the second run alone.
    ui.clear();
    // In the order asked: button, area, method, urgency, hatch.
    for (const char* a : {"1", "1.5", "3", "2", "1501"}) ui.queueInput(QString::fromLatin1(a));
    dialog.DoIt();
    ASSERT_EQ(dialog.Result, 1);
    // The dialog made this object and the test takes ownership of it. The drawn area now belongs
    // to it, so the first pointer must let go or the area would be deleted twice.
    std::unique_ptr<TTEZPlocha> made(dynamic_cast<TTEZPlocha*>(dialog.Output()));
    ASSERT_NE(made, nullptr);
    area.release();  // the harvest area holds it now
    dialog.SetOutput(nullptr);
    ASSERT_NE(dynamic_cast<TAreaElement*>(made->GetGeometry()), nullptr);
    EXPECT_DOUBLE_EQ(dynamic_cast<TAreaElement*>(made->GetGeometry())->GetFixedArea(), 1.5);
    EXPECT_EQ(made->Zpusob, 3);
    EXPECT_EQ(made->Nalehavost, 2);
    EXPECT_EQ(made->Znacka, 1501);
    EXPECT_EQ(made->Barva, 15);
    // No answer is left over, so no prompt was skipped.
    EXPECT_EQ(ui.pendingAnswers(), 0);
    const auto inputs = ui.interactions(dx::ui::Interaction::Kind::InputText);
    ASSERT_EQ(inputs.size(), 5u);
    // Input 0 is the button prompt, so the area is input 1; its default shows that the second run
    // proposed the value afresh.
    EXPECT_EQ(inputs[1].defaultValue, QStringLiteral("1.2346"));
    EXPECT_EQ(inputs[1].text, QString::fromUtf8("Výměra"));
}

TEST_F(TezDialogTest, HatchModeMakesAHatchAreaAndAsksOnlyForTheHatch)
{
    std::unique_ptr<TAreaElement> area(DrawnArea());
    TTezPDialog dialog;
    dialog.SRFOnly = true;
    dialog.SetInput(area.get());
    // Two answers are enough, because the three value prompts belong to hidden controls.
    ui.queueInput(QStringLiteral("1"));
    ui.queueInput(QStringLiteral("1500"));
    dialog.DoIt();
    ASSERT_EQ(dialog.Result, 1);
    std::unique_ptr<TSRFPlocha> made(dynamic_cast<TSRFPlocha*>(dialog.Output()));
    ASSERT_NE(made, nullptr);
    area.release();
    dialog.SetOutput(nullptr);
    EXPECT_EQ(made->Znacka, 1500);
    EXPECT_EQ(made->Barva, 15);
    // Hatch mode neither proposes nor writes a fixed area, so the shape keeps 0.
    EXPECT_DOUBLE_EQ(dynamic_cast<TAreaElement*>(made->GetGeometry())->GetFixedArea(), 0);
    TTezPDialogPanel& panel = dialog.Panel();
    for (const char* hidden : {"ed_Area", "b_SetArea", "ed_Zpusob", "ed_Nalehavost", "Label_Vymera"})
        EXPECT_FALSE(panel.Visible(QLatin1String(hidden))) << hidden;
    // No BigFrame was set, so the header is the placeholder.
    EXPECT_EQ(panel.Text(QStringLiteral("l_Skupina")), QStringLiteral("***"));
}

TEST_F(TezDialogTest, AnExistingAreaShowsItsValuesAndMayBeDeletedWithItsLines)
{
    auto area = std::make_unique<TTEZPlocha>();
    auto* shape = DrawnArea();
    // Unlike the 1.2346 that would be proposed for this shape, so the test can tell the stored
    // value from a proposal.
    shape->SetFixedArea(0.75);
    area->SetGeometry(shape);
    area->Zpusob = 4;
    area->Nalehavost = 1;
    area->Znacka = 777;
    TTezPDialog dialog;
    dialog.SRFPictures = true;
    dialog.BordToSluAllow = true;
    dialog.SetInput(area.get());
    ui.queueInput(QStringLiteral("3"));
    // Answers the question about returning the lines, which is asked after 3.
    ui.queueYesNo(true);
    dialog.DoIt();
    EXPECT_EQ(dialog.Result, 3);
    EXPECT_TRUE(dialog.ReturnLines);
    // Deleting is left to the caller: the dialog reports 3 and sets no output.
    EXPECT_EQ(dialog.Output(), nullptr);
    TTezPDialogPanel& panel = dialog.Panel();
    EXPECT_EQ(panel.Text(QStringLiteral("ed_Area")), QStringLiteral("0.75"));
    EXPECT_EQ(panel.Text(QStringLiteral("ed_Zpusob")), QStringLiteral("4"));
    EXPECT_EQ(panel.Text(QStringLiteral("ed_Nalehavost")), QStringLiteral("1"));
    EXPECT_TRUE(panel.Enabled(QStringLiteral("b_Delete")));
    EXPECT_TRUE(panel.Visible(QStringLiteral("b_SLU")));
    // The pictures: black "1" first, then the codes of Srafy.txt; a code
    // that is none of them is shown as typed text.
    TPictureCombo& combo = panel.Combo();
    ASSERT_EQ(combo.Count(), 3);
    EXPECT_EQ(combo.ItemText(0), QStringLiteral("1"));
    EXPECT_EQ(combo.ItemText(1), QStringLiteral("1500"));
    EXPECT_EQ(combo.ItemText(2), QStringLiteral("1501"));
    // The data equals the index because the black item carries 0.
    EXPECT_EQ(combo.ItemData(2), 2);
    EXPECT_EQ(combo.CurrentIndex(), -1);
    EXPECT_EQ(combo.Text(), QStringLiteral("777"));
    EXPECT_TRUE(panel.Checked(QStringLiteral("cb_SRFPictures")));
    EXPECT_TRUE(dialog.SRFPictures);

    // A code among them is chosen; OK keeps the area's shape and writes the
    // values; "4" is offered.
    area->Znacka = 1500;
    // The dialog is used again with its combo already filled; the stored hatch is now one of the
    // listed codes.
    ui.clear();
    for (const char* a : {"1", "0.8", "4", "1", "1501"}) ui.queueInput(QString::fromLatin1(a));
    dialog.DoIt();
    ASSERT_EQ(dialog.Result, 1);
    // The existing object is changed in place and no new one is made.
    EXPECT_EQ(dialog.Output(), area.get());
    dialog.SetOutput(nullptr);
    EXPECT_EQ(area->Znacka, 1501);
    EXPECT_DOUBLE_EQ(shape->GetFixedArea(), 0.8);
    const auto inputs = ui.interactions(dx::ui::Interaction::Kind::InputText);
    ASSERT_FALSE(inputs.empty());
    EXPECT_TRUE(inputs[0].text.contains(QStringLiteral("4 Hranici do SLU")));
    // The last prompt is the hatch, and its default comes from the chosen item.
    EXPECT_EQ(inputs.back().defaultValue, QStringLiteral("1500")) << "the stored hatch chosen in the list";
}

TEST_F(TezDialogTest, CarryAreaProposesTheAreaAgainOrTheFramesFixedArea)
{
    auto area = std::unique_ptr<TAreaElement>(DrawnArea());
    auto frame = std::unique_ptr<TAreaElement>(RectArea(0, 0, 10, 10));
    frame->SetFixedArea(3.25);
    TTezPDialog dialog;
    dialog.SetInput(area.get());
    // Works before any DoIt: writing the property makes the panel on demand.
    dialog.SetPropertyStringByName(QStringLiteral("CarryArea"), QStringLiteral("TRUE"));
    EXPECT_EQ(dialog.Panel().Text(QStringLiteral("ed_Area")), QStringLiteral("1.2346"));
    dialog.CarryAreaFromFrame = true;
    dialog.SetFrame(frame.get());
    // FALSE proposes just as TRUE does, and the name is found in capitals too.
    dialog.SetPropertyStringByName(QStringLiteral("CARRYAREA"), QStringLiteral("FALSE"));
    // The frame's fixed area is shown as stored. Its drawn size, 10 by 10, would have given 0.01.
    EXPECT_EQ(dialog.Panel().Text(QStringLiteral("ed_Area")), QStringLiteral("3.25"));
    // Neither an area nor a map object: "000".
    TOwnerEntity other;
    dialog.SetInput(&other);
    dialog.SetPropertyStringByName(QStringLiteral("CarryArea"), QStringLiteral("TRUE"));
    EXPECT_EQ(dialog.Panel().Text(QStringLiteral("ed_Area")), QStringLiteral("000"));
    // The element other is declared after the dialog and is destroyed before it, so it is taken
    // out as the input first.
    dialog.SetInput(nullptr);
    // Without an input there is nothing to ask.
    dialog.DoIt();
    EXPECT_TRUE(ui.interactions(dx::ui::Interaction::Kind::InputText).empty());
}

TEST_F(TezDialogTest, HatchPicturesAreDrawnOnLightGreyInFileOrder)
{
    TPrepareARESymbols prepare;
    // Starts with an old entry to prove that the list is cleared.
    QStringList codes {QStringLiteral("stale")};
    prepare.FillARESymbolsList(codes);
    EXPECT_EQ(codes, (QStringList {QStringLiteral("1500"), QStringLiteral("1501")}));
    auto combo = MakePlainPictureCombo();
    prepare.FillComboBoxEx(*combo, codes, 30, 20);
    ASSERT_EQ(combo->Count(), 3);
    // Setting the top byte makes the pixel opaque, as qRgb does, so the comparison rests on the
    // colour alone.
    EXPECT_EQ(combo->ItemPicture(0).pixel(5, 5) | 0xFF000000, qRgb(0, 0, 0));
    for (int i = 1; i < 3; ++i) {
        const QImage picture = combo->ItemPicture(i);
        ASSERT_EQ(picture.size(), QSize(30, 20));
        int grey = 0, other = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                ((picture.pixel(x, y) | 0xFF000000) == qRgb(240, 240, 240) ? grey : other)++;
        EXPECT_GT(other, 0) << "hatch " << i << " drawn";
        // Checked for code 1500 only; its PODKLAD is -1, while 1501 has 12.
        if (i == 1) {
            EXPECT_GT(grey, 0) << "the page shows between the stripes";
        }
        EXPECT_EQ(combo->ItemData(i), i);
    }
    EXPECT_NE(combo->ItemPicture(1), combo->ItemPicture(2)) << "two hatches, two pictures";
    // An empty list leaves the combo empty.
    prepare.FillComboBoxEx(*combo, {}, 30, 20);
    EXPECT_EQ(combo->Count(), 0);
}

TEST_F(TezDialogTest, HarvestAreasHangUnderTheStandGroupsTheyLieIn)
{
    // Two stand groups side by side. The three squares below start at x = 20, 150 and 260: one in
    // each group and the last beyond both.
    DrawRow({"a", "a"});
    TAreaCollection det;
    for (Tgis_PorostniSkupina* g : groups) det.AddElement(g);
    det.ResetAndUpdate();
    TAreaCollection tez;
    std::vector<TTEZPlocha*> areas;
    for (double x : {20.0, 150.0, 260.0}) {
        auto* a = new TTEZPlocha();
        a->SetGeometry(RectArea(x, 20, 20, 20));
        a->Update();
        tez.AddElement(a);
        areas.push_back(a);
    }
    TFindDETforTEZ find;
    find.SetDET(&det);
    find.SetTEZ(&tez);
    find.DoIt();
    // The third area finds no group and isn't counted.
    EXPECT_EQ(find.Assigned, 2);
    EXPECT_EQ(areas[0]->GetSkupinaUnit(), groups[0]);
    EXPECT_EQ(areas[1]->GetSkupinaUnit(), groups[1]);
    EXPECT_EQ(areas[2]->GetSkupinaUnit(), nullptr) << "outside every stand group: left where it is";
    EXPECT_TRUE(areas[2]->IsMyOwner(&tez));
    // An assigned area hangs in the group's harvest collection, not directly under the group, so
    // its owner is checked against that collection.
    auto* collection = groups[0]->FindElementClass(&Tgis_TezbaCollection::StaticClass());
    ASSERT_NE(collection, nullptr);
    EXPECT_TRUE(areas[0]->IsMyOwner(dynamic_cast<TEntity*>(collection)));

    // A layer missing: the message, nothing else.
    TFindDETforTEZ lacking;
    // TEZ alone is set; the missing DET is enough for the message.
    lacking.SetTEZ(&tez);
    lacking.DoIt();
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message)
                    .contains(QString::fromUtf8("Chybí jedna z vrstev DET nebo TEZ")));
}

}  // namespace
