// The view history and the named views: the model on its own through
// tables of steps, and the projections frame as a monitor of a map window
// that takes the keys and view changes the window posts (no Qt window).
#include "gis/tools/viewhistory.h"

#include "core/stream/saver.h"
#include "gis/geometry/page.h"
#include "gis/tools/fakewindows_test.h"
#include "gis/tools/graphicform.h"
#include "gis/tools/tooltest_test.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <limits>
#include <memory>
#include <vector>

namespace {

// The history's views as their X, newest first.
std::vector<double> Xs(TProjectionInfoEntity* history)
{
    // The cast result is used without a test, so the history may hold only views. Reading through
    // Get adds nothing, so an empty history gives an empty list rather than the unset view.
    std::vector<double> xs;
    for (int i = 0; i < history->Count(); ++i)
        xs.push_back(dynamic_cast<TProjectionInfo*>(history->Get(i))->X);
    return xs;
}

TEST(ProjectionHistory, StepsChangesAndPushes)
{
    RegisterCoreClasses();
    RegisterToolClasses();
    // Each step: 'c' a change to (x, x, x * 10), 'p' previous, 'n' next,
    // 'N' a new projection at x.
    struct Step {
        char op;
        double x;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<double> xs;  // newest first
        int index;
        bool noNext, noPrevious;
    };
    // In the case of one step back and a change, 30, 20, 10 stands at index 1, so Push frees 30
    // and puts 40 in front of 20. After two steps back the index is 2, so 30 and 20 both go and 50
    // stands before 10.
    const Case cases[] = {
        {"a fresh history has one unset view", {}, {0}, 0, true, true},
        {"the first change overwrites the unset view", {{'c', 10}}, {10}, 0, true, true},
        {"three changes: three views, newest first", {{'c', 10}, {'c', 20}, {'c', 30}}, {30, 20, 10}, 0, true,
            false},
        {"back twice reaches the oldest", {{'c', 10}, {'c', 20}, {'c', 30}, {'p', 0}, {'p', 0}}, {30, 20, 10},
            2, false, true},
        {"back past the oldest stays there", {{'c', 10}, {'c', 20}, {'p', 0}, {'p', 0}, {'p', 0}}, {20, 10},
            1, false, true},
        {"forward past the newest stays there", {{'c', 10}, {'c', 20}, {'p', 0}, {'n', 0}, {'n', 0}},
            {20, 10}, 0, true, false},
        {"back once then a change forgets the view ahead",
            {{'c', 10}, {'c', 20}, {'c', 30}, {'p', 0}, {'c', 40}}, {40, 20, 10}, 0, true, false},
        {"back twice then a new projection forgets both views ahead",
            {{'c', 10}, {'c', 20}, {'c', 30}, {'p', 0}, {'p', 0}, {'N', 50}}, {50, 10}, 0, true, false},
        {"a new projection always pushes, even over the unset view", {{'N', 7}}, {7, 0}, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TProjectionInfoModel model;
        TProjectionInfoEntity* history = model.Projections();
        // This check also prepares the case, because the call creates the unset view. Without it
        // the case with no steps would find no views, and the lone 'N' would give 7 instead of 7,
        // 0.
        ASSERT_NE(history->ActualProjectionInfo(), nullptr);
        TProjection projection;
        for (const Step& s : c.steps) {
            switch (s.op) {
            case 'c':
                // The same number serves for X and Y because IsSet needs both to be non-zero; with
                // Y at 0 the next change would overwrite the view instead of pushing.
                history->ProjectionChange(s.x, s.x, s.x * 10, 5000);
                break;
            case 'p':
                history->Previous();
                break;
            case 'n':
                history->Next();
                break;
            case 'N':
                projection.SetCenterPoint({s.x, s.x});
                projection.SetScale(s.x * 10);
                history->SetNewProjection(&projection);
                break;
            }
        }
        EXPECT_EQ(Xs(history), c.xs);
        EXPECT_EQ(history->ActualInfoIndex(), c.index);
        EXPECT_EQ(history->NoNext(), c.noNext);
        EXPECT_EQ(history->NoPrevious(), c.noPrevious);
        // A second read has to return the same history. The count of 2 below likewise shows that
        // repeated reads add no more children.
        EXPECT_EQ(model.Projections(), history);
        EXPECT_EQ(history->GetName(), QStringLiteral("Projections"));
        EXPECT_EQ(model.NamedProjections()->GetName(), QStringLiteral("Named Projections"));
        EXPECT_EQ(model.Count(), 2);
    }
}

TEST(ProjectionHistory, ACurrentIndexOutsideTheHistoryRecordsTheChangeAndLosesNoView)
{
    RegisterCoreClasses();
    RegisterToolClasses();
    // One view is recorded, so LastIndex is 0: -1 and the minimum fall below the range, 5 and the
    // maximum above it. If Push took 5 as the number of views ahead, its loop would run from 4 to
    // 0 and free the view at index 0.
    for (int index : {-1, 5, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(index);
        TProjectionInfoEntity history;
        history.ProjectionChange(10, 10, 100, 5000);
        history.SetActualInfoIndex(index);
        EXPECT_EQ(history.ActualProjectionInfo(), nullptr);
        // With no current view to overwrite, ProjectionChange pushes, and Push sets the index back
        // to 0.
        history.ProjectionChange(20, 20, 100, 5000);
        EXPECT_EQ(history.ActualInfoIndex(), 0);
        ASSERT_NE(history.ActualProjectionInfo(), nullptr);
        EXPECT_EQ(history.ActualProjectionInfo()->X, 20);
        // The view recorded before is kept.
        EXPECT_EQ(Xs(&history), (std::vector<double> {20, 10}));
    }
}

// A map window whose image is a bitmap of its own.
class FakeGraphicForm : public FakeFormOf<TGraphicToolForm> {
public:
    // QImage leaves its pixels uninitialised, so the bitmap is filled before anything draws on it.
    FakeGraphicForm() : image(400, 300, QImage::Format_RGB32) { image.fill(Qt::white); }
    QImage* ImageBitmap() override { return &image; }
    int ImageWidth() const override { return image.width(); }
    int ImageHeight() const override { return image.height(); }
    void RefreshImage() override { }
    QString StatusText(int) const override { return {}; }
    void SetStatusText(int, const QString&) override { }
    qint32 ImageCursor() const override { return 0; }
    void SetImageCursor(qint32) override { }
    bool Dragging() const override { return false; }
    void SetDragCursor(qint32) override { }
    QPoint CursorImagePos() const override { return {}; }
    QImage image;
};

class GraphicFactory : public TToolWindowFactory {
public:
    // Installs itself and keeps the factory it replaces, which the destructor puts back. Nested
    // instances must therefore end in reverse order of their making.
    GraphicFactory() : m_previous(SetToolWindowFactory(this)) { }
    ~GraphicFactory() override { SetToolWindowFactory(m_previous); }
    std::unique_ptr<TToolForm> CreateForm(TFormKind kind) override
    {
        if (kind != TFormKind::Graphic) return nullptr;
        return std::make_unique<FakeGraphicForm>();
    }
    std::unique_ptr<TWindowPart> CreateFrame() override { return nullptr; }

private:
    TToolWindowFactory* m_previous;
};

// Counts the redraw requests the window tool gets.
class Monitor : public TTool {
public:
    void HandleMessage(TKavraMessage*& message, bool& handled) override
    {
        // Left unhandled so that counting a message doesn't stop it from reaching others.
        handled = false;
        if (message && message->Message == tm_BreakAndReView) ++redraws;
    }
    int redraws = 0;
};

// Builds a map window with a technology that holds the counting monitor and the frame under test,
// so MapWindow has to climb past the technology to reach the window. Posted messages run only when
// drained, so the tests drain before they read what a message changes.
class ProjectionsFrameTest : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        window = new TGraphicForm();
        world->WorkPlace()->AddElement(window);
        auto* monitors = new TTechnology();
        monitors->SetName("MONITORS");
        window->AddTool(monitors);
        monitor = new Monitor();
        monitors->AddTool(monitor);
        frame = new TProjectionsFrame();
        monitors->AddTool(frame);
        auto* map = new TRectEntity();
        // The map spans 400 by 300 units, the proportions of the fake bitmap, and lies away from 0
        // on both axes, so views centred on it count as set.
        map->SetByDoubleRect({1000, 2000, 1400, 2300});
        world->WorkPlace()->AddElement(map);
        window->SetInput(map);
        // Drained while the frame has no model yet: a view change caused by the new input finds no
        // history and isn't recorded, so the tests start from the unset view.
        DrainEngineMessages();
        model = new TProjectionInfoModel();
        world->WorkPlace()->AddElement(model);
        frame->SetProjections(model);
        DrainEngineMessages();
    }
    void Key(int key, TShiftState shift = 0)
    {
        window->PostKey(tm_KeyDown, window, quint16(key), shift);
        DrainEngineMessages();
    }
    double CentreX() { return window->Projection()->Center_X(); }
    TProjectionInfoEntity* History() { return model->Projections(); }

    // As a member it is installed when the fixture is constructed, before SetUp creates the
    // window, and taken out again only after TearDown.
    GraphicFactory factory;
    TGraphicForm* window = nullptr;
    Monitor* monitor = nullptr;
    TProjectionsFrame* frame = nullptr;
    TProjectionInfoModel* model = nullptr;
};

TEST_F(ProjectionsFrameTest, TheWindowsViewChangesAreRecordedAndSteppedThrough)
{
    // The first view fills the unset view; each pan after it pushes one.
    window->SetShiftView("RIGHT");
    // Drained after each shift so that the frame records it as a view of its own.
    DrainEngineMessages();
    const double first = CentreX();
    window->SetShiftView("RIGHT");
    DrainEngineMessages();
    const double second = CentreX();
    window->SetShiftView("RIGHT");
    DrainEngineMessages();
    const double third = CentreX();
    ASSERT_LT(first, second);
    ASSERT_LT(second, third);
    EXPECT_EQ(Xs(History()), (std::vector<double> {third, second, first}));
    EXPECT_TRUE(frame->PreviousEnabled());
    EXPECT_FALSE(frame->NextEnabled());

    // F8 and Shift+F8 step and move the map without recording the move.
    struct Step {
        const char* name;
        TShiftState shift;
        double centre;
        bool previousEnabled, nextEnabled;
    };
    // The current index runs 0, 1, 2, 2, 1, 0 through the table. Back is enabled below 2 and
    // forward above 0.
    const Step steps[] = {
        {"back", 0, second, true, true},
        {"back to the oldest", 0, first, false, true},
        {"back at the oldest stays", 0, first, false, true},
        {"forward", ssShift, second, true, true},
        {"forward to the newest", ssShift, third, true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const int redraws = monitor->redraws;
        Key(119, s.shift);
        EXPECT_DOUBLE_EQ(CentreX(), s.centre);
        EXPECT_EQ(History()->Count(), 3);
        EXPECT_EQ(frame->PreviousEnabled(), s.previousEnabled);
        EXPECT_EQ(frame->NextEnabled(), s.nextEnabled);
        EXPECT_GE(monitor->redraws, redraws);
    }

    // Back once, then a pan: the newest view is forgotten.
    frame->SetPropertyStringByName("Previous", "T");
    DrainEngineMessages();
    EXPECT_DOUBLE_EQ(CentreX(), second);
    window->SetShiftView("UP");
    DrainEngineMessages();
    const std::vector<double> xs = Xs(History());
    // The shift up keeps X, so the new view repeats second. The count alone proves little, since
    // one view was freed and one added, and Y has to tell the top two apart.
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_DOUBLE_EQ(xs[0], second);
    EXPECT_DOUBLE_EQ(xs[1], second);
    EXPECT_DOUBLE_EQ(xs[2], first);
    EXPECT_GT(window->Projection()->Center_Y(), dynamic_cast<TProjectionInfo*>(History()->Get(1))->Y);
    EXPECT_FALSE(frame->NextEnabled());
}

TEST_F(ProjectionsFrameTest, AMovedMapIsRedrawnAndAModelWithAViewMovesTheMapAtOnce)
{
    auto* stored = new TProjectionInfoModel();
    world->WorkPlace()->AddElement(stored);
    // The first change fills the unset view and the second pushes, so the model has two views and
    // the current one is centred on 1234, 2345. Neither moves the map, as the frame doesn't hold
    // this model yet.
    stored->Projections()->ProjectionChange(1111, 2222, 3333, 7000);
    stored->Projections()->ProjectionChange(1234, 2345, 4444, 8000);
    DrainEngineMessages();
    const int redraws = monitor->redraws;
    frame->SetProjections(stored);
    DrainEngineMessages();
    EXPECT_DOUBLE_EQ(window->Projection()->Center_X(), 1234);
    EXPECT_DOUBLE_EQ(window->Projection()->Center_Y(), 2345);
    EXPECT_DOUBLE_EQ(window->Projection()->Scale(), 4444);
    EXPECT_DOUBLE_EQ(window->Projection()->VirtualScale(), 8000);
    // Four values were set but one redraw is expected, since MoveMapTo posts a single message at
    // the end.
    EXPECT_EQ(monitor->redraws, redraws + 1);
    EXPECT_EQ(stored->Projections()->Count(), 2);
    EXPECT_TRUE(frame->PreviousEnabled());

    // Without a model the keys and commands do nothing.
    frame->SetProjections(nullptr);
    Key(119);
    frame->SetPropertyStringByName("Previous", "T");
    frame->NewNamedProjection("x");
    DrainEngineMessages();
    EXPECT_DOUBLE_EQ(window->Projection()->Center_X(), 1234);
    EXPECT_FALSE(frame->PreviousEnabled());
}

TEST_F(ProjectionsFrameTest, NamedViewsAreAddedShownAndDeleted)
{
    History()->ProjectionChange(1100, 2100, 500, 5000);
    // Added while the window is closed, so the frame's list stays empty until the next line opens
    // it and reads the names from the model.
    frame->SetPropertyStringByName("NewNamedProjection", "Sever");
    frame->SetPropertyStringByName("SetUserProjections", "True");
    EXPECT_TRUE(frame->UserProjectionsDown());
    EXPECT_EQ(frame->NamedViewsList(), QStringList {"Sever"});

    // Pushes a second view, so Jih is stored with centre 1300, 2200, while Sever must keep centre
    // 1100, 2100 and scale 500, which showing it later relies on.
    History()->ProjectionChange(1300, 2200, 800, 5000);
    struct Add {
        const char* text;
        bool added;
        const char* message;  // shown when refused
    };
    const Add adds[] = {
        {"Jih", true, nullptr},
        {"", false, "Zadejte Název !"},
        {"sever", false, "Název sever již existuje!"},
        {"JIH", false, "Název JIH již existuje!"},
    };
    for (const Add& a : adds) {
        SCOPED_TRACE(a.text);
        // Cleared each time so that only messages of this attempt are compared.
        ui.clear();
        EXPECT_EQ(frame->AddCurrentView(a.text), a.added);
        const QStringList shown = ui.texts(dx::ui::Interaction::Kind::Message);
        if (a.message)
            EXPECT_EQ(shown, QStringList {QString::fromUtf8(a.message)});
        else
            EXPECT_TRUE(shown.isEmpty());
    }
    EXPECT_EQ(frame->NamedViewsList(), (QStringList {"Sever", "Jih"}));
    EXPECT_EQ(model->NamedProjections()->Count(), 2);

    // Showing a view moves the map there and records nothing.
    const int views = History()->Count();
    frame->SetPropertyStringByName("ShowNamedProjection", "SEVER");
    DrainEngineMessages();
    EXPECT_DOUBLE_EQ(window->Projection()->Center_X(), 1100);
    EXPECT_DOUBLE_EQ(window->Projection()->Scale(), 500);
    frame->ShowNamedProjection("nikde");
    DrainEngineMessages();
    EXPECT_DOUBLE_EQ(window->Projection()->Center_X(), 1100);
    EXPECT_EQ(History()->Count(), views);

    // Deleting: any case; an unknown name or no selection changes nothing.
    for (const char* name : {"nikde", ""}) frame->DeleteSelected(name);
    EXPECT_EQ(model->NamedProjections()->Count(), 2);
    frame->DeleteSelected("jih");
    EXPECT_EQ(frame->NamedViewsList(), QStringList {"Sever"});
    ASSERT_EQ(model->NamedProjections()->Count(), 1);
    EXPECT_EQ(model->NamedProjections()->Get(0)->GetName(), QStringLiteral("Sever"));

    // Closing the window (55 from the frame itself) releases the button.
    frame->PostMsg(tm_Hide, frame, nullptr, false);
    DrainEngineMessages();
    EXPECT_FALSE(frame->UserProjectionsDown());
    EXPECT_TRUE(frame->NamedViewsList().isEmpty());
    EXPECT_EQ(model->NamedProjections()->Count(), 1);
}

}  // namespace

namespace {

class ProjectionsFileTest : public ToolsTest {
protected:
    QTemporaryDir dir;
    QString Path(const char* name) { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(ProjectionsFileTest, TheViewsOfAProjectSurviveTheirFile)
{
    TProjectionInfoModel model;
    TProjectionInfoEntity* history = model.Projections();
    // Both fractions are exact in binary, so the loaded values can be compared with EXPECT_EQ.
    history->ProjectionChange(1000.5, 2000.25, 5000, 5000);
    history->ProjectionChange(1100, 2100, 2500, 10000);
    history->ProjectionChange(1200, 2200, 1250, 5000);
    // Moves the index to 1, since a file that lost the index would otherwise go unnoticed behind
    // the default 0.
    history->Previous();
    auto* named = new TProjectionInfo();
    named->SetName("Sever");
    named->SetView(1300, 2300, 800, 4000);
    model.NamedProjections()->AddElement(named);

    const QString file = Path("601000.OPP");
    SaveProjectionInfoModel(&model, file);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {"601000.OPP"});
    std::unique_ptr<TProjectionInfoModel> back(LoadProjectionInfoModel(file));
    ASSERT_NE(back, nullptr);
    TProjectionInfoEntity* h = back->Projections();
    EXPECT_EQ(Xs(h), (std::vector<double> {1200, 1100, 1000.5}));
    EXPECT_EQ(h->ActualInfoIndex(), 1);
    ASSERT_NE(h->ActualProjectionInfo(), nullptr);
    EXPECT_EQ(h->ActualProjectionInfo()->Scale, 2500);
    EXPECT_EQ(h->ActualProjectionInfo()->VirtualScale, 10000);
    EXPECT_EQ(dynamic_cast<TProjectionInfo*>(h->Get(2))->Y, 2000.25);
    ASSERT_EQ(back->NamedProjections()->Count(), 1);
    auto* view = dynamic_cast<TProjectionInfo*>(back->NamedProjections()->Get(0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetName(), QStringLiteral("Sever"));
    EXPECT_EQ(view->X, 1300);
    EXPECT_EQ(view->Y, 2300);
    EXPECT_EQ(view->Scale, 800);
    EXPECT_EQ(view->VirtualScale, 4000);
    // Counted after both getters ran: a child whose name or class was lost in the file would have
    // been made anew and raised the count above 2.
    EXPECT_EQ(back->Count(), 2);

    // A save that cannot be written leaves the former file whole.
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The null model is refused before the file is opened, so its bytes must equal those read
    // before.
    EXPECT_THROW(SaveProjectionInfoModel(nullptr, file), Exception);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(ProjectionsFileTest, AFileOfSomethingElseOrNoneGivesNoModel)
{
    TOwnerEntity other;
    // The name matches that of a history but the root is no TProjectionInfoModel, and the loader
    // goes by class.
    other.SetName("Projections");
    SaveElementFile(&other, Path("other.OPP"));
    QFile junk(Path("junk.OPP"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a model file at all");
    junk.close();
    QFile cut(Path("cut.OPP"));
    TProjectionInfoModel model;
    model.Projections()->ProjectionChange(1, 2, 3, 4);
    SaveElementFile(&model, Path("whole.OPP"));
    QFile whole(Path("whole.OPP"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Half of a valid file begins like a good one and breaks off midway, unlike the junk file,
    // which is wrong from the start.
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();
    for (const char* name : {"other.OPP", "junk.OPP", "cut.OPP", "missing.OPP"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<TProjectionInfoModel> loaded(LoadProjectionInfoModel(Path(name)));
        EXPECT_EQ(loaded, nullptr);
    }
}

TEST_F(ProjectionsFileTest, ChildrenOfTheWrongClassAreNotTakenForTheHistory)
{
    // A model whose "Projections" is a plain entity, as a damaged or
    // foreign file may hold: reading the history makes one proper history
    // once, not one more at every read.
    TProjectionInfoModel model;
    // Right name, but the base class of the history, so the cast in NamedChildOf fails and the
    // child is passed over.
    auto* plain = new TOwnerEntity();
    plain->SetName("Projections");
    model.AddElement(plain);
    auto* stray = new TOwnerElement();
    stray->SetName("Named Projections");
    model.AddElement(stray);
    TProjectionInfoEntity* history = model.Projections();
    TOwnerEntity* named = model.NamedProjections();
    EXPECT_NE(static_cast<TElement*>(history), plain);
    EXPECT_EQ(model.Projections(), history);
    EXPECT_EQ(model.NamedProjections(), named);
    // The two misfits stay in the model beside the two children made by the getters.
    EXPECT_EQ(model.Count(), 4);
    // A history child that is not a view reads as no current view.
    history->AddElement(new TOwnerElement());
    // The history isn't empty, so no unset view is added; the cast of index 0 fails and gives
    // null.
    EXPECT_EQ(history->ActualProjectionInfo(), nullptr);
    // Pushes, since there is no current view; the stray element moves to index 1 and the new view
    // becomes index 0.
    history->ProjectionChange(5, 6, 7, 8);
    ASSERT_NE(history->ActualProjectionInfo(), nullptr);
    EXPECT_EQ(history->ActualProjectionInfo()->X, 5);
}

}  // namespace
