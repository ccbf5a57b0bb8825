// The line dialog without a window: it shows the line's length and vertex
// count, offers the buttons the permissions allow, answers the button the
// user names and hands the snap switches back to the snap tool.
#include "gis/tools/edit/dialogs.h"

#include "core/model/registry.h"
#include "core/registration.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "gis/render/symbols/textstyles.h"
#include "gis/tools/edit/registration.h"
#include "gis/tools/edit/snapping.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The fixture for the line dialog. Each test gets a fresh dialog whose input is one bare polyline,
// and a headless user interface whose queued inputs stand for the user's answers.
class LineDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterEditToolClasses();
        line = std::make_unique<TPolyLineElement>();
        // The segments are 5 long (3 across, 4 up) and 6 long (straight up), so the tests expect a
        // length of 11 and 3 vertices.
        line->SetCoords({{0, 0}, {3, 4}, {3, 10}});
        dialog = std::make_unique<TLineDialog>();
        dialog->SetInput(line.get());
    }
    // The order of these members matters: scoped is built from ui, and members are destroyed in
    // reverse, so the dialog goes before the line it was given as input and both go before the
    // user interface.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    std::unique_ptr<TPolyLineElement> line;
    std::unique_ptr<TLineDialog> dialog;
};

// Each case sets the two permissions, queues one answer and expects either that button's result or
// Storno. "7" shows how the permissions combine: the copy is offered with deleting allowed and
// geometry changes forbidden, but not when both are allowed or both forbidden.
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
        // One dialog serves all the cases, so both permissions are set in each pass; otherwise a
        // case would inherit those of the case before. They go in by property name, the way the
        // editor sets them.
        dialog->SetPropertyStringByName(QStringLiteral("FreeToDelete"), k.freeToDelete ? "True" : "False");
        dialog->SetPropertyStringByName(
            QStringLiteral("FreeToChangeGeometry"), k.freeToChange ? "True" : "False");
        // The answer has to be queued before DoIt, because the question is asked and answered
        // inside that call.
        ui.queueInput(QString::fromLatin1(k.answer));
        dialog->DoIt();
        EXPECT_EQ(dialog->Result, k.result);
    }
    // Only deleting allowed: the copy instead of the geometry buttons.
    dialog->SetFreeToDelete(true);
    // Here the permissions go through the setters directly, and the buttons are checked on the
    // panel without a run, so the setters alone must update the visibility.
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
    // The dialog refers to the snap tool without owning it, so the test keeps the tool alive
    // through all three runs.
    auto snap = std::make_unique<TPointLineSnapTool>();
    snap->SnapDistance = 2;
    dialog->SetSnapTool(snap.get());
    ui.queueInput(QStringLiteral("6"));
    dialog->DoIt();
    TLineDialogPanel& panel = dialog->Panel();
    // The expected text comes from the same formatting function the dialog uses, so this checks
    // the length of 5 + 6 and not the wording.
    EXPECT_EQ(panel.LengthText(), LineLengthText(11));
    EXPECT_EQ(panel.CountText(), QStringLiteral("3"));
    EXPECT_EQ(dialog->Result, ldrContinue);
    // The user ticks "Chytání" and the line's points with a distance of 5.
    panel.SetSnap(true, true, false, QStringLiteral("5"));
    ui.queueInput(QStringLiteral("6"));
    // The dialog shows the snap tool's switches first: as the user leaves
    // them, so they come back.
    snap->SnapToLine = true;
    // DoIt loads the panel from the snap tool before it asks, which would overwrite the values put
    // into the panel above. The tool is therefore given the same values, and the checks show that
    // they survive the way to the panel and back.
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
              // The input is a bare polyline and not a map object, so the handler gets no object
              // and learns about the line from the length and the count.
              EXPECT_EQ(l, nullptr);
              EXPECT_TRUE(karto);
              EXPECT_DOUBLE_EQ(length, 11);
              EXPECT_EQ(count, 3);
              // The handler answers through its reference parameters: what it writes here must
              // reach the snap tool after the run, and result becomes the dialog's Result.
              toLine = false;
              toBody = true;
              distance = 7.5;
              result = ldrClose;
          };
    // No input is queued for this run, since the handler takes the place of the question.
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
    // No button has the value 42, so finding it unchanged after the run proves that DoIt left
    // Result alone for a point.
    dialog->Result = 42;
    dialog->DoIt();
    EXPECT_EQ(dialog->Result, 42);

    // A map object's line counts; one without length says there is nothing.
    auto object = std::make_unique<TGeometryElement>();
    // The polyline has no vertices, which gives the count "0" and the text for a missing length;
    // the dialog still runs and asks.
    object->SetGeometry(new TPolyLineElement());
    dialog->SetInput(object.get());
    ui.queueInput(QStringLiteral("2"));
    dialog->DoIt();
    EXPECT_EQ(dialog->Result, ldrStorno);
    EXPECT_EQ(dialog->Panel().LengthText(), QStringLiteral("Neni co měřit"));
    EXPECT_EQ(dialog->Panel().CountText(), QStringLiteral("0"));
    // The empty queue shows that the question was really asked, so the Storno above is the user's
    // "2" and not just a fallback.
    EXPECT_EQ(ui.pendingAnswers(), 0);
}

// The point dialog on a stored point object and on a bare point.
class PointDialogTest : public ::testing::Test {
protected:
    // The dialog gets the kind, symbol, colours and attribute name that a run should write, and
    // the stored point starts with other values, so the tests can tell whether a write took place.
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterExchangeClasses();
        RegisterEditToolClasses();
        dialog = std::make_unique<TSimplePointDialog>();
        dialog->SetPropertyStringByName(QStringLiteral("Druh"), QStringLiteral("7"));
        dialog->SetPropertyStringByName(QStringLiteral("Symbol"), QStringLiteral("1003"));
        dialog->SetPropertyStringByName(QStringLiteral("ColorList"), QStringLiteral("10,11,12"));
        // This names the integer attribute that the dialog reads its value from and writes it back
        // to; here it is the point's Cislo.
        dialog->SetPropertyStringByName(QStringLiteral("ValueName"), QStringLiteral("Cislo"));
        point = std::make_unique<TOrvikPointElement>();
        auto* at = new TPointElement();
        at->SetMinX(5);
        at->SetMinY(6);
        point->SetGeometry(at);
        // The value is also the index into the colour list, counted from 0: 2 picks 12 out of 10,
        // 11, 12.
        point->Cislo = 2;
    }
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    std::unique_ptr<TSimplePointDialog> dialog;
    std::unique_ptr<TOrvikPointElement> point;
};

// Scripts and model files make the dialogs by their class names.
TEST_F(PointDialogTest, TheDialogsAreMadeByName)
{
    const struct {
        const char* name;
        std::function<bool(TElement*)> is;
    } cases[] = {
        {"TSimpleLineDialog", [](TElement* e) { return dynamic_cast<TSimpleLineDialog*>(e) != nullptr; }},
        {"TLineDialog", [](TElement* e) { return dynamic_cast<TLineDialog*>(e) != nullptr; }},
        {"TSimpleTextDialog", [](TElement* e) { return dynamic_cast<TSimpleTextDialog*>(e) != nullptr; }},
        {"TSimplePointDialog", [](TElement* e) { return dynamic_cast<TSimplePointDialog*>(e) != nullptr; }},
    };
    for (const auto& c : cases) {
        // The class is looked up by its name in upper case, so the registry must find it in that
        // form too.
        std::unique_ptr<TElement> made(CreateRegisteredElement(QString::fromLatin1(c.name).toUpper()));
        ASSERT_NE(made, nullptr) << c.name;
        EXPECT_TRUE(c.is(made.get())) << c.name;
    }
}

// With DontShowForm the run takes the value from the object, looks up its colour and writes
// everything back at once, with no question to the user.
TEST_F(PointDialogTest, ASilentRunWritesKindSymbolColourAndValueWithoutAsking)
{
    dialog->SetInput(point.get());
    dialog->DontShowForm = true;
    dialog->DoIt();
    EXPECT_TRUE(ui.interactions().empty());
    // An input that is already a map object is changed in place and handed on as the output,
    // without a new object being made.
    EXPECT_EQ(dialog->Output(), point.get());
    EXPECT_EQ(dialog->Value_, 2) << "the value comes from the object";
    EXPECT_EQ(point->Druh, 7);
    EXPECT_EQ(point->Znacka, 1003);
    EXPECT_EQ(point->Barva, 12) << "the colour of the value";
    EXPECT_EQ(point->Cislo, 2);
}

TEST_F(PointDialogTest, TheAnswersOfAShownRun)
{
    struct {
        // The first answer is the button's number. The second is the value, which is asked for
        // only after OK, so the other cases queue just one.
        std::vector<QString> answers;
        bool angleAllowed;
        int result;
        qint16 druh;  // written only on OK
        qint32 value;
        bool angle;
    } cases[] = {
        {{"1", "1"}, false, pdrOK, 7, 1, false},
        {{"2"}, false, pdrStorno, 0, 2, false},
        {{"3"}, false, pdrDelete, 0, 2, false},
        {{"4"}, false, pdrStorno, 0, 2, false},
        {{"4"}, true, pdrAngle, 0, 2, true},
        // Beyond the spin edit's range: its maximum.
        {{"1", "9"}, false, pdrOK, 7, 4, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.answers.front().toStdString() + (k.angleAllowed ? " angle" : ""));
        // The point and the dialog are shared by the cases, so what an earlier OK or "Úhel" wrote
        // is reset before each run.
        point->Druh = 0;
        point->Cislo = 2;
        dialog->AngleCHange = false;
        // The same answer "4" gives Storno while the angle is not allowed, and the angle result
        // with AngleCHange set once it is.
        dialog->SetAllowAngleChange(k.angleAllowed);
        for (const QString& a : k.answers) ui.queueInput(a);
        dialog->SetInput(point.get());
        dialog->DoIt();
        EXPECT_EQ(dialog->Result, k.result);
        EXPECT_EQ(point->Druh, k.druh);
        EXPECT_EQ(point->Cislo, k.value);
        EXPECT_EQ(dialog->AngleCHange, k.angle);
    }
}

TEST_F(PointDialogTest, ABarePointBecomesAnObjectOfTheClassAndColoursEndWithTheList)
{
    // This point can live on the stack because without an element class no object is made that
    // would take it as its geometry.
    TPointElement bare;
    dialog->SetInput(&bare);
    dialog->DontShowForm = true;
    dialog->DoIt();
    EXPECT_EQ(dialog->Output(), nullptr) << "no class, no object";
    dialog->SetPropertyStringByName(QStringLiteral("ElementClassName"), QStringLiteral("TOrvikPointElement"));
    auto* bareOwned = new TPointElement();
    dialog->SetInput(bareOwned);
    dialog->DoIt();
    std::unique_ptr<TElement> made(dialog->Output());
    auto* object = dynamic_cast<TOrvikPointElement*>(made.get());
    ASSERT_NE(object, nullptr);
    // The new object holds the very point that was the input, not a copy of it.
    EXPECT_EQ(object->GetGeometry(), bareOwned);
    EXPECT_EQ(object->Druh, 7);
    // The test's pointer deletes the object when the test ends, while the dialog lives on in the
    // fixture, so the dialog must let go of its output first.
    dialog->SetOutput(nullptr);
    // The list has entries 0 to 2: value 0 gives 10 and 2 gives 12, while 3 and -1 fall outside it
    // and give 0.
    for (const auto& [value, color] :
        {std::pair {0, 10}, std::pair {2, 12}, std::pair {3, 0}, std::pair {-1, 0}}) {
        dialog->Value_ = value;
        EXPECT_EQ(dialog->Color(), color) << value;
    }
}

TEST(TextDialog, OffersItsTextAndStylesAndGivesTheTypedTextAndTheButton)
{
    RegisterCoreClasses();
    RegisterEditToolClasses();
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TTextStyles styles;
    // Two styles are loaded, code 5 at index 0 and code 9 at index 1; StyleIndex answers the
    // position in this list, not the code.
    styles.Load("[STYL]\nNAZEV=Popis\nDRUH=5\n[END]\n[STYL]\nNAZEV=Kota\nDRUH=9\n[END]\n");
    TSimpleTextDialog dialog;
    dialog.SetStyl(9);
    dialog.SetStyly(styles);
    EXPECT_EQ(dialog.Panel().StyleIndex(), 1) << "the style chosen before the list came";
    dialog.SetStyl(7);
    EXPECT_EQ(dialog.Panel().StyleIndex(), -1) << "a code no style has";
    dialog.SetPropertyStringByName(QStringLiteral("Text"), QStringLiteral("12a"));
    dialog.SetPropertyStringByName(QStringLiteral("New"), QStringLiteral("True"));
    // Button 6 is disabled for a new text, so the answer counts as Storno; the same number is
    // accepted below once New is off.
    ui.queueInput(QStringLiteral("6"));
    dialog.DoIt();
    EXPECT_EQ(dialog.Result, tdrStorno) << "a new text cannot be deleted";
    dialog.SetNew(false);
    for (int result : {tdrTurn, tdrCopy, tdrDelete, tdrStorno}) {
        ui.queueInput(QString::number(result));
        dialog.DoIt();
        EXPECT_EQ(dialog.Result, result);
    }
    // OK takes two inputs, the button's number and then the text, which replaces the "12a" set
    // before.
    ui.queueInput(QStringLiteral("1"));
    ui.queueInput(QStringLiteral("12b"));
    dialog.DoIt();
    EXPECT_EQ(dialog.Result, tdrOK);
    EXPECT_EQ(dialog.GetPropertyStringByName(QStringLiteral("Text")), QStringLiteral("12b"));
    // No listed style was chosen during the runs, so the unknown code 7 stays as it was set.
    EXPECT_EQ(dialog.GetPropertyStringByName(QStringLiteral("Styl")), QStringLiteral("7"));
}

}  // namespace
