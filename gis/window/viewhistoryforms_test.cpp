// The view history's buttons and the window of named views on the offscreen
// platform, over a map window without its Qt window: presses move the map
// and the buttons follow the history; the named views are added, refused,
// deleted and shown through the window.
#include "gis/window/viewhistoryforms.h"

#include "core/registration.h"
#include "core/tools/models.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/geometry/page.h"
#include "gis/geometry/rectentity.h"
#include "gis/geometry/wcsworld.h"
#include "gis/render/registration.h"
#include "gis/tools/graphicform.h"
#include "gis/tools/registration.h"
#include "gis/tools/viewhistory.h"
#include "gis/window/graphicwindow.h"
#include "platform/ui/headlessui.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Builds a world with a graphic form, a map rectangle as its input and a projections frame under
// the MONITORS tool, then takes that frame's Qt side. The tests press real buttons and check the
// widgets as well as the tool and model behind them. Engine messages are queued, so the helpers
// drain them after acting and before anything is read.
class ViewHistoryFormsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterGeometryClasses();
        RegisterRenderClasses();
        RegisterToolClasses();
        // Has to come before aFrame is asked for below, since it sets the maker that produces the
        // Qt frame.
        InstallGraphicWindows();
        main = new TMainTool();
        world = main->CreateWorld();
        tool = new TGraphicForm();
        world->WorkPlace()->AddElement(tool);
        auto* monitors = new TTechnology();
        monitors->SetName("MONITORS");
        tool->AddTool(monitors);
        frame = new TProjectionsFrame();
        monitors->AddTool(frame);
        auto* map = new TRectEntity();
        map->SetByDoubleRect({1000, 2000, 1400, 2300});
        world->WorkPlace()->AddElement(map);
        tool->SetInput(map);
        DrainEngineMessages();
        model = new TProjectionInfoModel();
        world->WorkPlace()->AddElement(model);
        frame->SetProjections(model);
        // The tests later count three views after three pans, so the view set up here is expected
        // not to be in the history.
        DrainEngineMessages();
        bar = dynamic_cast<TProjections_Frame*>(frame->aFrame());
        // A fatal failure in SetUp skips the test body, so the tests can use bar without checking
        // it.
        ASSERT_NE(bar, nullptr);
    }
    void TearDown() override
    {
        DrainEngineMessages();
        delete world;
    }
    void Pan()
    {
        tool->SetShiftView("RIGHT");
        DrainEngineMessages();
    }
    void Click(QAbstractButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        DrainEngineMessages();
    }
    // Reads the form's own projection, not the history, so a match shows that the map itself
    // moved.
    double CentreX() { return tool->Projection()->Center_X(); }
    QStringList Listed(TNamedProjections_Form* form)
    {
        QStringList names;
        for (int i = 0; i < form->List()->count(); ++i) names << form->List()->item(i)->text();
        return names;
    }

    // Declared before scoped and so destroyed after it; both outlive TearDown, which means the
    // world is deleted with the headless UI still in place.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TMainTool* main = nullptr;
    TWCSWorld* world = nullptr;
    TGraphicForm* tool = nullptr;
    TProjectionsFrame* frame = nullptr;
    TProjectionInfoModel* model = nullptr;
    TProjections_Frame* bar = nullptr;
};

TEST_F(ViewHistoryFormsTest, TheButtonsStepTheHistoryAndFollowIt)
{
    EXPECT_EQ(bar->PreviousButton()->toolTip(), QStringLiteral("Předchozí výřez"));
    EXPECT_EQ(bar->NextButton()->toolTip(), QStringLiteral("Následující výřez"));
    EXPECT_EQ(bar->UserProjectionsButton()->toolTip(), QStringLiteral("Uložené pohledy"));
    EXPECT_EQ(bar->UserProjectionsButton()->text(), QStringLiteral("Aa"));
    EXPECT_FALSE(bar->PreviousButton()->isEnabled());
    EXPECT_FALSE(bar->NextButton()->isEnabled());

    // Views recorded by the engine's messages reach the buttons too.
    Pan();
    const double first = CentreX();
    Pan();
    const double second = CentreX();
    Pan();
    const double third = CentreX();
    // Pan goes past the buttons, so no click handler has refreshed them; their state here comes
    // through OnStateChanged.
    EXPECT_TRUE(bar->PreviousButton()->isEnabled());
    EXPECT_FALSE(bar->NextButton()->isEnabled());

    struct Step {
        const char* name;
        bool back;
        double centre;
        bool previousEnabled, nextEnabled;
    };
    // The history is first, second, third, with third current. Two steps back reach first, where
    // Previous goes off; two forward return to third, where Next goes off. In the middle both are
    // on.
    const Step steps[] = {
        {"back", true, second, true, true},
        {"back to the oldest", true, first, false, true},
        {"forward", false, second, true, true},
        {"forward to the newest", false, third, true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        Click(s.back ? bar->PreviousButton() : bar->NextButton());
        EXPECT_DOUBLE_EQ(CentreX(), s.centre);
        // Stepping moves within the history and must not record the revisited view as a fourth
        // one.
        EXPECT_EQ(model->Projections()->Count(), 3);
        EXPECT_EQ(bar->PreviousButton()->isEnabled(), s.previousEnabled);
        EXPECT_EQ(bar->NextButton()->isEnabled(), s.nextEnabled);
    }

    // Stepping by key (F8) shows on the buttons as well.
    tool->PostKey(tm_KeyDown, tool, quint16(119), 0);
    DrainEngineMessages();
    // The loop ended on third, so landing on second shows that the key steps back once.
    EXPECT_DOUBLE_EQ(CentreX(), second);
    EXPECT_TRUE(bar->NextButton()->isEnabled());
}

TEST_F(ViewHistoryFormsTest, TheNamedViewsWindowAddsRefusesDeletesAndShows)
{
    // This view, with centre X 1100 and scale 500, is the one saved as Sever below.
    model->Projections()->ProjectionChange(1100, 2100, 500, 5000);
    Click(bar->UserProjectionsButton());
    TNamedProjections_Form* form = bar->NamedViews();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(bar->UserProjectionsButton()->isChecked());
    EXPECT_TRUE(frame->UserProjectionsDown());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Uložené pohledy"));
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form->NameEdit()->text(), QStringLiteral("Pohled"));
    EXPECT_EQ(form->AddButton()->text(), QStringLiteral("Přidat aktuální výřez"));
    EXPECT_EQ(form->DeleteButton()->text(), QStringLiteral("Odstranit vybraný"));

    form->NameEdit()->setText("Sever");
    Click(form->AddButton());
    // Moves to another view before Jih is added, so that choosing Sever later has to change both
    // centre and scale to pass.
    model->Projections()->ProjectionChange(1300, 2200, 800, 5000);
    struct Add {
        const char* text;
        const char* message;  // none: added
    };
    // SEVER is refused although the stored name is Sever, so names are compared without regard to
    // case; the message quotes the text as typed.
    const Add adds[] = {
        {"Jih", nullptr},
        {"", "Zadejte Název !"},
        {"SEVER", "Název SEVER již existuje!"},
    };
    for (const Add& a : adds) {
        SCOPED_TRACE(a.text);
        // Drops the messages of the previous row, so each row is checked against its own only.
        ui.clear();
        form->NameEdit()->setText(QString::fromUtf8(a.text));
        Click(form->AddButton());
        const QStringList shown = ui.texts(dx::ui::Interaction::Kind::Message);
        if (a.message)
            EXPECT_EQ(shown, QStringList {QString::fromUtf8(a.message)});
        else
            EXPECT_TRUE(shown.isEmpty());
    }
    EXPECT_EQ(Listed(form), (QStringList {"Sever", "Jih"}));
    EXPECT_EQ(model->NamedProjections()->Count(), 2);

    // Choosing a name moves the map there.
    QListWidget* list = form->List();
    // Items are drawn in the viewport and visualItemRect uses its coordinates, so the click goes
    // there. A real click is needed because setCurrentRow raises neither signal that Chosen
    // listens to.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    DrainEngineMessages();
    EXPECT_DOUBLE_EQ(CentreX(), 1100);
    EXPECT_DOUBLE_EQ(tool->Projection()->Scale(), 500);

    // Deleting without a choice deletes nothing; with one, that view.
    list->setCurrentRow(-1);
    // Row -1 leaves no current item, so the window passes an empty name to the tool.
    Click(form->DeleteButton());
    EXPECT_EQ(model->NamedProjections()->Count(), 2);
    // Row 1 is Jih. After the deletion the refilled list no longer holds that name, so only Sever
    // remains.
    list->setCurrentRow(1);
    Click(form->DeleteButton());
    EXPECT_EQ(Listed(form), QStringList {"Sever"});
    ASSERT_EQ(model->NamedProjections()->Count(), 1);
    EXPECT_EQ(model->NamedProjections()->Get(0)->GetName(), QStringLiteral("Sever"));

    // Closing the window releases the toggle; the toggle opens it again
    // with the names kept.
    form->close();
    // The form is hidden, not destroyed, and NamedViews gives null for a hidden one.
    EXPECT_EQ(bar->NamedViews(), nullptr);
    EXPECT_FALSE(bar->UserProjectionsButton()->isChecked());
    EXPECT_FALSE(frame->UserProjectionsDown());
    Click(bar->UserProjectionsButton());
    ASSERT_NE(bar->NamedViews(), nullptr);
    EXPECT_EQ(Listed(bar->NamedViews()), QStringList {"Sever"});
    // This time the window goes away through the toggle, so Refresh hides it and closeEvent is not
    // involved.
    Click(bar->UserProjectionsButton());
    EXPECT_EQ(bar->NamedViews(), nullptr);
    EXPECT_FALSE(frame->UserProjectionsDown());
}

}  // namespace
