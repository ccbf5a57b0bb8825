// The windows of the forest map's dialogs on the offscreen platform, used
// as a person uses them: a harvest area's values typed and Enter pressed
// through the edits to OK, a hatch chosen among the pictures, an existing
// area deleted, and the link-loop dialog's check box clicked.
#include "gis/cadastre/forest/window/forestforms.h"

#include "core/model/messages.h"
#include "core/registration.h"
#include "core/tools/world.h"
#include "gis/cadastre/forest/linkloops.h"
#include "gis/cadastre/forest/registration.h"
#include "gis/cadastre/forest/tezdialog.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/palette.h"
#include "gis/engine/registration.h"
#include "gis/forms/scriptforms.h"
#include "gis/geometry/area.h"
#include "gis/render/layers/registration.h"
#include "gis/units/registration.h"
#include "gis/units/userareas.h"
#include "platform/ui/headlessui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Hatch definitions that SetUp writes to Srafy.txt, with the codes 1500 and 1501. In the picture
// combo they turn up at indexes 1 and 2, as the second test shows.
const char* const kSrafy
    = "[PLOSNAZNACKA]\nKOD=1500\nPODKLAD=-1\n"
      "[VRSTVASRAF]\nUHEL=0\n[SRAFA]\nSIRKA=0.2\nVZDALENOST=0.6\nBARVA=11\n[END]\n[END]\n"
      "[END]\n"
      "[PLOSNAZNACKA]\nKOD=1501\nPODKLAD=12\n"
      "[VRSTVASRAF]\nUHEL=90\n[SRAFA]\nSIRKA=0.2\nVZDALENOST=0.6\nBARVA=11\n[END]\n[END]\n"
      "[END]\n";

// Null passes through, so a step started without a window finds no controls and can handle both
// cases with one check.
template <class W> W* Find(QWidget* dialog, const char* name)
{
    return dialog ? dialog->findChild<W*>(QString::fromLatin1(name)) : nullptr;
}

// Runs step once the next modal window shows (checked every 20 ms, for at
// most ten seconds).
void WhenModal(std::function<void(QWidget*)> step)
{
    // Has to be set up before DoIt, which does not return until the dialog is closed; the timer
    // fires inside the dialog's own event loop.
    auto* timer = new QTimer();
    // The counter is shared through a pointer because a lambda that is not mutable can't change
    // its captured copies.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, step, tries] {
        QWidget* modal = QApplication::activeModalWidget();
        // Ticks are counted only while no modal window is there. After 500 empty ones, 500 × 20 ms
        // = 10 s, the next runs the step with null, so every step must cope with a missing window.
        if (modal || ++*tries > 500) {
            // Stopped before the step runs: a step may process events itself, and a running timer
            // would then start it a second time.
            timer->stop();
            timer->deleteLater();
            step(modal);
        }
    });
    timer->start(20);
}

// The ring is closed by repeating the first point as the fifth. The caller gets a new object and
// has to take care of its ownership.
TAreaElement* Rect(double w, double h)
{
    auto* a = new TAreaElement();
    a->SetCoords({{0, 0}, {0, h}, {w, h}, {w, 0}, {0, 0}});
    a->RecalculateRect();
    return a;
}

// Gives each test freshly installed factories, a world and a temporary service directory with the
// hatch file, and takes them down again.
class ForestFormsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterEngineClasses();
        RegisterUnitClasses();
        RegisterLayerRendererClasses();
        RegisterCadastreForestClasses();
        // The script forms come first; the forest panels are built onto forms that have a Qt
        // window.
        InstallScriptForms();
        InstallForestDialogWindows();
        InitDefaultPalette();
        ASSERT_TRUE(dir.isValid());
        QFile file(QDir(dir.path()).filePath(QStringLiteral("Srafy.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kSrafy);
        // Closing flushes the text to disk before the engine is pointed at the directory.
        file.close();
        SetEngineServiceDirectory(dir.path());
        world = std::make_unique<TWorld>();
        world->Install();
    }
    void TearDown() override
    {
        // Pending messages are drained while the world still exists, then the world goes, and last
        // the directory and the factories are reset so that nothing leaks into other tests.
        DrainEngineMessages();
        world.reset();
        ResetEngineServiceDirectory();
        SetTezPDialogFactory(nullptr);
        SetSluckovaniDialogFactory(nullptr);
    }
    QTemporaryDir dir;
    // Declared before scoped, which refers to it: members are built in this order and destroyed in
    // reverse, so ui outlives its user.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    std::unique_ptr<TWorld> world;
};

TEST_F(ForestFormsTest, APersonTypesTheValuesOfANewHarvestAreaAndEnterLeadsToOK)
{
    std::unique_ptr<TAreaElement> area(Rect(100, 123.45678));
    TTezPDialog dialog;
    dialog.SetInput(area.get());
    QString shownArea, proposed, focused;
    // The starting values are the opposite of what is expected, so a step that never ran can't
    // pass the checks.
    bool deleteEnabled = true, sluShown = true, comboShown = true;
    bool active = false, afterZpusob = false, afterNalehavost = false;
    QString failure;
    WhenModal([&](QWidget* window) {
        auto* drawn = Find<QLabel>(window, "l_Area");
        auto* fixed = Find<QLineEdit>(window, "ed_Area");
        auto* zpusob = Find<QLineEdit>(window, "ed_Zpusob");
        auto* nalehavost = Find<QLineEdit>(window, "ed_Nalehavost");
        auto* srafa = Find<QLineEdit>(window, "ed_Srafa");
        auto* del = Find<QPushButton>(window, "b_Delete");
        auto* slu = Find<QPushButton>(window, "b_SLU");
        auto* combo = Find<QComboBox>(window, "ComboSRF");
        if (!window || !drawn || !fixed || !zpusob || !nalehavost || !srafa || !del || !slu || !combo) {
            failure = QStringLiteral("a control is missing");
            // The dialog must be closed even on failure, otherwise DoIt would go on waiting. The
            // failure text is checked after it returns.
            dialog.SetModalResult(2);
            return;
        }
        shownArea = drawn->text();
        proposed = fixed->text();
        deleteEnabled = del->isEnabled();
        sluShown = slu->isVisibleTo(window);
        comboShown = combo->isVisibleTo(window);
        window->activateWindow();
        // Not every platform makes the window active, so the outcome is remembered and the focus
        // checks further down depend on it.
        active = QTest::qWaitForWindowActive(window, 2000);
        focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        // Opening puts the focus on the area, where Enter would go straight to OK; the chain
        // through the edits starts here.
        zpusob->setFocus();
        QTest::keyClicks(zpusob, QStringLiteral("3"));
        QTest::keyClick(zpusob, Qt::Key_Return);
        afterZpusob = nalehavost->hasFocus();
        QTest::keyClicks(nalehavost, QStringLiteral("2"));
        QTest::keyClick(nalehavost, Qt::Key_Return);
        afterNalehavost = srafa->hasFocus();
        QTest::keyClicks(srafa, QStringLiteral("1500"));
        // Enter in the hatch is OK.
        QTest::keyClick(srafa, Qt::Key_Return);
    });
    dialog.DoIt();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(shownArea, QStringLiteral("12345.678"));
    // The rectangle is 100 × 123.45678 = 12345.678 m²; divided by 10000 that is 1.2345678,
    // proposed with four decimals as 1.2346.
    EXPECT_EQ(proposed, QStringLiteral("1.2346"));
    if (active) {
        // Where the window has the focus: the area first, and Enter leads on.
        EXPECT_EQ(focused, QStringLiteral("ed_Area"));
        EXPECT_TRUE(afterZpusob);
        EXPECT_TRUE(afterNalehavost);
    }
    EXPECT_FALSE(deleteEnabled);
    EXPECT_FALSE(sluShown);
    EXPECT_FALSE(comboShown);
    ASSERT_EQ(dialog.Result, 1);
    std::unique_ptr<TTEZPlocha> made(dynamic_cast<TTEZPlocha*>(dialog.Output()));
    ASSERT_NE(made, nullptr);
    // From here made alone is responsible for the result: the rectangle's pointer lets go without
    // deleting, and the dialog's output is cleared.
    area.release();
    dialog.SetOutput(nullptr);
    EXPECT_EQ(made->Zpusob, 3);
    EXPECT_EQ(made->Nalehavost, 2);
    EXPECT_EQ(made->Znacka, 1500);
    EXPECT_DOUBLE_EQ(dynamic_cast<TAreaElement*>(made->GetGeometry())->GetFixedArea(), 1.2346);
    EXPECT_TRUE(ui.interactions(dx::ui::Interaction::Kind::InputText).empty())
        << "the window asked, not the service";
}

TEST_F(ForestFormsTest, AnExistingHatchAreaTakesAPictureOrIsDeletedWithItsLines)
{
    auto area = std::make_unique<TSRFPlocha>();
    area->SetGeometry(Rect(50, 50));
    area->Znacka = 1501;
    TTezPDialog dialog;
    dialog.SRFOnly = true;
    dialog.SRFPictures = true;
    dialog.SetInput(area.get());
    // -1 is a real answer of the combo, meaning no item, so -2 marks a value that was never read.
    int items = 0, chosen = -2;
    bool areaShown = true, iconsDrawn = false;
    QString failure;
    WhenModal([&](QWidget* window) {
        auto* combo = Find<QComboBox>(window, "ComboSRF");
        auto* fixed = Find<QLineEdit>(window, "ed_Area");
        auto* ok = Find<QPushButton>(window, "b_OK");
        if (!combo || !fixed || !ok) {
            failure = QStringLiteral("a control is missing");
            dialog.SetModalResult(2);
            return;
        }
        items = combo->count();
        chosen = combo->currentIndex();
        areaShown = fixed->isVisibleTo(window);
        iconsDrawn = !combo->itemIcon(1).isNull();
        // Index 1 is the hatch 1500, while the area came in with 1501, shown at index 2.
        combo->setCurrentIndex(1);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    dialog.DoIt();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(items, 3);
    EXPECT_EQ(chosen, 2) << "the stored hatch chosen";
    EXPECT_FALSE(areaShown);
    EXPECT_TRUE(iconsDrawn);
    EXPECT_EQ(dialog.Result, 1);
    // The accepted choice is written into the existing area, not into a new one.
    EXPECT_EQ(area->Znacka, 1500);
    // The area still belongs to the test's unique_ptr; the output is cleared before the same
    // dialog is run again.
    dialog.SetOutput(nullptr);

    // Deleted, with "Po zrušení vrátit linie" ticked.
    WhenModal([&](QWidget* window) {
        auto* lines = Find<QCheckBox>(window, "cb_ReturnLines");
        auto* del = Find<QPushButton>(window, "b_Delete");
        if (!lines || !del) {
            failure = QStringLiteral("a control is missing");
            dialog.SetModalResult(2);
            return;
        }
        // The box is ticked first because the click on b_Delete ends the dialog with result 3. One
        // click must give true, so this also shows that the box starts unticked.
        QTest::mouseClick(lines, Qt::LeftButton);
        QTest::mouseClick(del, Qt::LeftButton);
    });
    dialog.DoIt();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(dialog.Result, 3);
    EXPECT_TRUE(dialog.ReturnLines);
}

TEST_F(ForestFormsTest, TheLinkLoopCheckBoxDisablesItsButtons)
{
    TSluckovaniDialog dialog;
    bool before = false, after = true;
    QString failure;
    WhenModal([&](QWidget* window) {
        auto* box = Find<QCheckBox>(window, "cb_Slucka");
        auto* angle = Find<QPushButton>(window, "b_Angle");
        auto* position = Find<QPushButton>(window, "b_Position");
        if (!box || !angle || !position) {
            failure = QStringLiteral("a control is missing");
            dialog.SetModalResult(2);
            return;
        }
        // Joined with "and" here and with "or" below: both buttons must be enabled before the
        // click and neither after it.
        before = angle->isEnabled() && position->isEnabled();
        QTest::mouseClick(box, Qt::LeftButton);
        after = angle->isEnabled() || position->isEnabled();
        // Ticking the box again enables the buttons; a disabled b_Position would ignore the click
        // and the dialog would stay open. It also explains why Slucka is true at the end.
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::mouseClick(position, Qt::LeftButton);
    });
    dialog.DoIt();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_TRUE(before);
    EXPECT_FALSE(after);
    EXPECT_EQ(dialog.Result, sdrPosition);
    EXPECT_TRUE(dialog.Slucka());
}

}  // namespace
