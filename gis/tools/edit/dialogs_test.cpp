// The line dialog without a window: it shows the line's length and vertex
// count, offers the buttons the permissions allow, answers the button the
// user names and hands the snap switches back to the snap tool.
#include "gis/tools/edit/dialogs.h"

#include "core/registration.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "gis/tools/edit/registration.h"
#include "gis/tools/edit/snapping.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class LineDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterEditToolClasses();
        line = std::make_unique<TPolyLineElement>();
        line->SetCoords({{0, 0}, {3, 4}, {3, 10}});
        dialog = std::make_unique<TLineDialog>();
        dialog->SetInput(line.get());
    }
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    std::unique_ptr<TPolyLineElement> line;
    std::unique_ptr<TLineDialog> dialog;
};

TEST_F(LineDialogTest, AnswersTheButtonNamedWhenItIsOffered)
{
    struct {
        const char* answer;
        bool freeToDelete, freeToChange;
        int result;
    } cases[] = {
        {"1", true, true, ldrEnd},
        {"3", true, true, ldrDeleteLine},
        {"9", true, true, ldrSwap},
        // A button that is not shown is no answer.
        {"7", true, true, ldrStorno},
        {"3", false, true, ldrStorno},
        {"4", true, false, ldrStorno},
        {"7", true, false, ldrCopy},
        {"7", false, false, ldrStorno},
        {"x", true, true, ldrStorno},
        {"12", true, true, ldrStorno},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(
            std::string(k.answer) + (k.freeToDelete ? " delete" : "") + (k.freeToChange ? " change" : ""));
        dialog->SetPropertyStringByName(QStringLiteral("FreeToDelete"), k.freeToDelete ? "True" : "False");
        dialog->SetPropertyStringByName(
            QStringLiteral("FreeToChangeGeometry"), k.freeToChange ? "True" : "False");
        ui.queueInput(QString::fromLatin1(k.answer));
        dialog->DoIt();
        EXPECT_EQ(dialog->Result, k.result);
    }
    // Only deleting allowed: the copy instead of the geometry buttons.
    dialog->SetFreeToDelete(true);
    dialog->SetFreeToChangeGeometry(false);
    TLineDialogPanel& panel = dialog->Panel();
    EXPECT_TRUE(panel.ButtonVisible(ldrCopy));
    for (int hidden : {ldrDeletePoint, ldrClose, ldrSwap, ldrContinue})
        EXPECT_FALSE(panel.ButtonVisible(hidden));
    EXPECT_TRUE(panel.ButtonVisible(ldrDeleteLine));
    // No answer at all is Storno.
    ui.queueInput(std::nullopt);
    dialog->DoIt();
    EXPECT_EQ(dialog->Result, ldrStorno);
}

TEST_F(LineDialogTest, ShowsTheLineAndGivesTheSnapSwitchesBack)
{
    auto snap = std::make_unique<TPointLineSnapTool>();
    snap->SnapDistance = 2;
    dialog->SetSnapTool(snap.get());
    ui.queueInput(QStringLiteral("6"));
    dialog->DoIt();
    TLineDialogPanel& panel = dialog->Panel();
    EXPECT_EQ(panel.LengthText(), LineLengthText(11));
    EXPECT_EQ(panel.CountText(), QStringLiteral("3"));
    EXPECT_EQ(dialog->Result, ldrContinue);
    // The user ticks "Chytání" and the line's points with a distance of 5.
    panel.SetSnap(true, true, false, QStringLiteral("5"));
    ui.queueInput(QStringLiteral("6"));
    // The dialog shows the snap tool's switches first: as the user leaves
    // them, so they come back.
    snap->SnapToLine = true;
    snap->SnapToLinePoint = true;
    snap->SnapDistance = 5;
    dialog->DoIt();
    EXPECT_TRUE(snap->SnapToLine);
    EXPECT_TRUE(snap->SnapToLinePoint);
    EXPECT_FALSE(snap->SnapToLineBody);
    EXPECT_DOUBLE_EQ(snap->SnapDistance, 5);

    // A handler answers instead of the user and sets the switches.
    dialog->OnUserLineDialog
        = [](TPropertyGeometryElement* l, bool karto, double length, int count, bool&, bool& toLine, bool&,
              bool& toBody, double& distance, const QString&, int&, int&, int&, int&, int& result) {
              EXPECT_EQ(l, nullptr);
              EXPECT_TRUE(karto);
              EXPECT_DOUBLE_EQ(length, 11);
              EXPECT_EQ(count, 3);
              toLine = false;
              toBody = true;
              distance = 7.5;
              result = ldrClose;
          };
    dialog->DoIt();
    EXPECT_EQ(dialog->Result, ldrClose);
    EXPECT_FALSE(snap->SnapToLine);
    EXPECT_TRUE(snap->SnapToLineBody);
    EXPECT_DOUBLE_EQ(snap->SnapDistance, 7.5);
    EXPECT_EQ(ui.pendingAnswers(), 0);
}

TEST_F(LineDialogTest, DoesNothingForWhatIsNoLineAndSaysSoForAnEmptyOne)
{
    TPointElement point;
    dialog->SetInput(&point);
    dialog->Result = 42;
    dialog->DoIt();
    EXPECT_EQ(dialog->Result, 42);

    // A map object's line counts; one without length says there is nothing.
    auto object = std::make_unique<TGeometryElement>();
    object->SetGeometry(new TPolyLineElement());
    dialog->SetInput(object.get());
    ui.queueInput(QStringLiteral("2"));
    dialog->DoIt();
    EXPECT_EQ(dialog->Result, ldrStorno);
    EXPECT_EQ(dialog->Panel().LengthText(), QStringLiteral("Neni co měřit"));
    EXPECT_EQ(dialog->Panel().CountText(), QStringLiteral("0"));
    EXPECT_EQ(ui.pendingAnswers(), 0);
}

}  // namespace
