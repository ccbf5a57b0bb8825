// The text editor as the map uses it: clicks, drags and the text dialog's
// answers (given through the user-interaction service, as without a
// window) create, move, turn, copy and delete the texts of a level, which
// stay findable in the editor's index and are drawn with our stroke font.
#include "core/model/entity.h"
#include "gis/engine/enginedirs.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/coordinate.h"
#include "gis/geometry/page.h"
#include "gis/index/qtree.h"
#include "gis/maptools/maptools_test.h"
#include "gis/tools/edit/dialogs.h"
#include "gis/tools/edit/registration.h"
#include "gis/tools/edit/texteditor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <numbers>

namespace {

// Stands in for the map's project service. Only the changed flag works, since the tests read it to
// see whether an edit marked the project; loading, saving and message handling do nothing, so no
// project file is touched.
class TextProjects : public TMainToolProjects {
public:
    void HandleMessage(TMainTool&, TKavraMessage*&, bool&) override { }
    void LoadProjectFromFile(TMainTool&, const QString&) override { }
    void SaveProjectData(TMainTool&) override { }
    void SaveProjects(TMainTool&) override { }
    bool ProjectChanged(TMainTool&) override { return changed; }
    void SetProjectChanged(TMainTool&, bool v) override { changed = v; }
    QString ProjectDataDirectoryEx(TMainTool&) override { return QString(); }
    bool changed = false;
};

// Kind 5: texts 20 m high (metres), our font.
const char kStyles[] = "[STYL]\nNAZEV=Popis\nDRUH=5\nREZIM=D\nFONT=8\nVYSKA=20\nSIRKA=1\n"
                       "SKLON=0\nROZESTUPY=0\nBARVA=1\nDRUHCARY=1\nSILAPERA=0\n[END]\n";

// A map of 400 by 300 metres on 400 by 300 pixels with one text "HA" of
// kind 5 at (1100, 2100) in the level Data.TXT.
class TextEditorTest : public LinkToolTest {
protected:
    void SetUp() override
    {
        LinkToolTest::SetUp();
        RegisterExchangeClasses();
        RegisterEditToolClasses();
        // The service that was installed before is kept, because TearDown has to put it back for
        // the tests that follow.
        previous = SetMainToolProjects(&projects);
        ASSERT_TRUE(dir.isValid());
        // The engine now looks for its style and font files in the temporary directory. It holds
        // only Styly.txt at first; a test that needs the stroke font calls CopyFonts.
        SetEngineServiceDirectory(dir.path());
        QFile styles(dir.filePath(QStringLiteral("Styly.txt")));
        ASSERT_TRUE(styles.open(QIODevice::WriteOnly));
        styles.write(kStyles);
        // Closing flushes the styles to disk before any editor or dialog can read them.
        styles.close();
        // The names build the path ObjectModel.Data.TXT, which Editor() passes to SetLevelName;
        // renaming one of these owners means changing the path there too.
        auto* data = new TOwnerEntity();
        data->SetName(QStringLiteral("Data"));
        world->ObjectModel()->AddElement(data);
        level = new TOwnerEntity();
        level->SetName(QStringLiteral("TXT"));
        data->AddElement(level);
        old = NewText("HA", 1100, 2100);
        level->AddElement(old);
    }
    void TearDown() override
    {
        // Messages still waiting are handled while the stub projects and the temporary directory
        // are in place; after the next two calls they would meet other services.
        DrainEngineMessages();
        SetMainToolProjects(previous);
        ResetEngineServiceDirectory();
        LinkToolTest::TearDown();
    }
    // Call this before Editor(), as the font is made when first asked for. QFile::copy does not
    // overwrite, so a second call in one test fails. A failed ASSERT leaves only this helper, not
    // the test that called it.
    void CopyFonts()
    {
        for (const char* name : {"Simp.CHR", "Simp.LVF"}) {
            const QString file = QString::fromLatin1(name);
            ASSERT_TRUE(
                QFile::copy(QDir(QStringLiteral(DX_STROKE_FONTS)).filePath(file), dir.filePath(file)));
        }
    }
    // Makes a text without an owner; the caller files it into a level, as SetUp does. The kind,
    // font and height repeat the values of kStyles, so a text made here and one styled by the
    // dialog agree.
    static TOrvikTextElement* NewText(const char* text, double x, double y)
    {
        auto* t = new TOrvikTextElement();
        auto* shape = new TTextElement();
        shape->SetText(QString::fromLatin1(text));
        // A placeholder of 1 by 1 metre. The real outline comes from the editor, which measures
        // the texts when it builds its index, so the outline means nothing before Editor() has
        // run.
        shape->SetByDoubleRect({x, y, x + 1, y + 1});
        t->SetGeometry(shape);
        t->SetStartPoint(new T2DCoordinate(x, y));
        t->Druh = 5;
        t->OrvikFont = 8;
        t->Height = 20;
        t->WidthCoef = 1;
        t->TextAtrib = T30 | OkT;
        t->TextMode = 1;
        return t;
    }
    // Level, tolerance, dialog and device are set before the tool is made active, because
    // activation works with them. The drain at the end lets the posted activation finish, so the
    // index is ready when the editor is returned.
    TSimpleTextEditor* Editor(bool dialog = true)
    {
        auto* editor = new TSimpleTextEditor();
        editor->SetName(QStringLiteral("Editor"));
        editor->SetLevelName(QStringLiteral("ObjectModel.Data.TXT"));
        // At one pixel to the metre this reaches 2 metres around a text; the points the tests
        // click are chosen with that in mind.
        editor->PixelTolerance = 2;
        if (dialog) editor->SetDialog(new TSimpleTextDialog());
        editor->SetDevice(link->Device());
        link->LinkTools()->AddTool(editor);
        link->SetActiveToolName(QStringLiteral("Editor"));
        DrainEngineMessages();
        return editor;
    }
    QPoint Pixel(double x, double y) { return QPoint(P()->GetPageX(x), P()->GetPageY(y)); }
    // Posting only queues the message. Draining at once means the editor has fully reacted, dialog
    // answers included, before the next line of the test looks at the result.
    void Post(int msg, QPoint p, TMouseButton button = mbLeft, TShiftState shift = 0)
    {
        link->PostMouse(msg, link, button, shift, p.x(), p.y(), true);
        DrainEngineMessages();
    }
    // The move comes first because it is what finds the text under the pointer; the press then
    // acts on that text, or on empty map if there is none. Dialog answers must be queued before
    // the call.
    void Click(double x, double y, TMouseButton button = mbLeft, TShiftState shift = 0)
    {
        const QPoint p = Pixel(x, y);
        Post(tm_MouseMove, p, button, shift);
        Post(tm_MouseDown, p, button, shift);
        Post(tm_MouseUp, p, button, shift);
    }
    // Sends the whole sequence of a real drag. The way is cut into quarters, so 40 pixels go as
    // 10, 20, 30 and 40, and the last step lands exactly on the end point whatever the rounding of
    // the earlier ones.
    void Drag(double x1, double y1, double x2, double y2)
    {
        const QPoint a = Pixel(x1, y1), b = Pixel(x2, y2);
        Post(tm_MouseMove, a);
        Post(tm_MouseDown, a);
        Post(tm_StartDrag, a);
        for (int i = 1; i <= 4; ++i) Post(tm_DragOver, a + (b - a) * i / 4);
        Post(tm_DragDrop, b);
        Post(tm_DragEnd, b);
        Post(tm_MouseUp, b);
    }
    // A point inside the text's outline, a little right of its anchor.
    static QPointF Inside(TOrvikTextElement* t)
    {
        // Fits only an unturned text 20 m high: 8 m up is well within its height. Take the point
        // again after a move, as it follows the anchor.
        return {t->StartPoint()->GetX() + 5, t->StartPoint()->GetY() + 8};
    }
    // Counts pixels darker than mid grey. QRect's right and bottom are the last pixels inside it,
    // so the inclusive loops cover exactly width times height. The rectangle must lie within the
    // image, as nothing clips it.
    int Dark(const QRect& r) const
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (qGray(frame->image.pixel(x, y)) < 128) ++n;
        return n;
    }

    QTemporaryDir dir;
    TextProjects projects;
    TMainToolProjects* previous = nullptr;
    TOwnerEntity* level = nullptr;
    // Held by the level, not by the fixture; a test that deletes it must not use this pointer
    // afterwards.
    TOrvikTextElement* old = nullptr;
};

TEST_F(TextEditorTest, AClickOnEmptyMapCreatesTheTypedTextAtThePointInLatin2)
{
    CopyFonts();
    TSimpleTextEditor* editor = Editor();
    ASSERT_NE(editor->LevelQT(), nullptr);
    // The style last chosen in the dialog.
    editor->Dialog()->SetPropertyStringByName(QStringLiteral("Styl"), QStringLiteral("5"));
    // The outline of the stored text was measured: 20 m high above its anchor.
    EXPECT_NEAR(old->MaxY() - old->MinY(), 20, 2);
    // Answers are taken in the order they are queued: first the choice, 1 to accept, then the
    // typed text. That makes the two questions counted below.
    ui.queueInput(QStringLiteral("1"));
    ui.queueInput(QString::fromUtf8("Lípa"));
    Click(1250, 2150);
    const QStringList asked = ui.texts(dx::ui::Interaction::Kind::InputText);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].startsWith(QString::fromUtf8("Text: Nový text."))) << asked[0].toStdString();
    EXPECT_FALSE(asked[0].contains(QString::fromUtf8("Zrušit text"))) << "a new text cannot be deleted";
    ASSERT_EQ(level->Count(), 2);
    auto* made = dynamic_cast<TOrvikTextElement*>(level->Get(1));
    ASSERT_NE(made, nullptr);
    // The click passes through whole pixels of one metre each, so the anchor may be off by up to a
    // metre; the extra 0.01 absorbs floating-point error.
    EXPECT_NEAR(made->StartPoint()->GetX(), 1250, 1.01);
    EXPECT_NEAR(made->StartPoint()->GetY(), 2150, 1.01);
    EXPECT_EQ(made->Direction, 0);
    EXPECT_EQ(made->CodePage, cpLatin2);
    // "í" is 0xA1 in code page 852.
    EXPECT_EQ(made->Text().toLatin1(), QByteArray("L\xA1pa"));
    EXPECT_EQ(made->Druh, 5);
    EXPECT_EQ(made->Height, 20) << "the style of the kind sized it";
    EXPECT_EQ(made->TextAtrib, quint8(OkT | T30));
    EXPECT_TRUE(projects.changed);
    // Drawn in black above its anchor, and findable at once.
    const QPoint at = Pixel(1250, 2150);
    // The text is 20 m high and a pixel is a metre, so the 20 rows above the anchor hold it. Page
    // y grows downwards, hence the minus.
    EXPECT_GT(Dark(QRect(at.x(), at.y() - 20, 60, 20)), 20);
    EXPECT_EQ(TextFromCodePage(made->Text(), made->CodePage), QString::fromUtf8("Lípa"));

    // A right click on it offers its text and deletes it with 6.
    ui.clear();
    ui.queueInput(QStringLiteral("6"));
    const QPointF in = Inside(made);
    Click(in.x(), in.y(), mbRight);
    ASSERT_EQ(ui.texts(dx::ui::Interaction::Kind::InputText).size(), 1);
    EXPECT_TRUE(
        ui.texts(dx::ui::Interaction::Kind::InputText)[0].startsWith(QString::fromUtf8("Text: Lípa.")));
    ASSERT_EQ(level->Count(), 1);
    EXPECT_EQ(level->Get(0), old);
    // The editor must let go of a deleted text, or its next move or redraw would use a dead
    // pointer.
    EXPECT_EQ(editor->Text(), nullptr);
}

TEST_F(TextEditorTest, StornoLeavesATextAndADragFromEmptyMapMovesNothing)
{
    CopyFonts();
    TSimpleTextEditor* editor = Editor();
    const QPointF in = Inside(old);
    ui.queueInput(QStringLiteral("2"));
    Click(in.x(), in.y(), mbRight);
    ASSERT_EQ(ui.texts(dx::ui::Interaction::Kind::InputText).size(), 1);
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::InputText)[0].startsWith(QStringLiteral("Text: HA.")));
    EXPECT_EQ(old->Text(), QStringLiteral("HA"));
    EXPECT_EQ(level->Count(), 1);

    // Nothing under the press: nothing moves (and no dialog at the drag's
    // release either, as it asks for a new text: Storno).
    ui.queueInput(QStringLiteral("2"));
    Drag(1300, 2250, 1350, 2200);
    EXPECT_EQ(old->StartPoint()->GetX(), 1100);
    EXPECT_EQ(old->StartPoint()->GetY(), 2100);
    EXPECT_EQ(level->Count(), 1);

    // A drag of the text moves its anchor and outline by the pointer's way;
    // it stays in the level and is found at its new place.
    const double width = old->MaxX() - old->MinX();
    // Ends 40 m right and 30 m down: the anchor goes from (1100, 2100) to (1140, 2070). The width,
    // taken before, must not change.
    Drag(in.x(), in.y(), in.x() + 40, in.y() - 30);
    EXPECT_NEAR(old->StartPoint()->GetX(), 1140, 1.01);
    EXPECT_NEAR(old->StartPoint()->GetY(), 2070, 1.01);
    EXPECT_NEAR(old->MinX(), 1140, 2);
    EXPECT_NEAR(old->MaxX() - old->MinX(), width, 0.01);
    EXPECT_TRUE(old->IsMyOwner(level));
    EXPECT_EQ(level->Count(), 1);
    EXPECT_TRUE(projects.changed);
    const QPointF moved = Inside(old);
    Post(tm_MouseMove, Pixel(moved.x(), moved.y()));
    EXPECT_EQ(editor->Text(), old);
    // The old point is at x 1105 and the moved outline starts near 1140, far beyond the tolerance
    // of 2, so a hit here could only come from a stale index entry.
    Post(tm_MouseMove, Pixel(in.x(), in.y()));
    EXPECT_EQ(editor->Text(), nullptr) << "nothing is left at the old place";
}

// A text moved by the editor comes back into its level; a selection and
// another layer that hold it keep it.
TEST_F(TextEditorTest, AMovedTextStaysInTheSelectionAndTheOtherLayerThatHoldIt)
{
    CopyFonts();
    auto* selection = new TOwnerEntity();
    selection->SetName(QStringLiteral("Vyber"));
    world->WorkPlace()->AddElement(selection);
    // The text now has several owners at once, so filing it back must not cost the selection or
    // the other layer their hold on it.
    selection->AddElement(old);
    auto* other = new TOwnerEntity();
    other->SetName(QStringLiteral("TISK"));
    world->WorkPlace()->AddElement(other);
    other->AddElement(old);
    TSimpleTextEditor* editor = Editor();
    const QPointF in = Inside(old);
    Drag(in.x(), in.y(), in.x() + 40, in.y() - 30);
    EXPECT_NEAR(old->StartPoint()->GetX(), 1140, 1.01);
    for (TEntity* owner :
        {static_cast<TEntity*>(level), static_cast<TEntity*>(selection), static_cast<TEntity*>(other)}) {
        SCOPED_TRACE(owner->GetName().toStdString());
        EXPECT_TRUE(old->IsMyOwner(owner));
        EXPECT_EQ(owner->Count(), 1);
    }
    EXPECT_FALSE(old->IsMyOwner(editor)) << "the level holds it, not the editor";
    const QPointF moved = Inside(old);
    Post(tm_MouseMove, Pixel(moved.x(), moved.y()));
    EXPECT_EQ(editor->Text(), old) << "found at its new place";
    // Undoes the two extra holds before TearDown takes the world apart.
    selection->RemoveElement(old);
    other->RemoveElement(old);
}

TEST_F(TextEditorTest, ACopyStandsTenUnitsFurtherAndShiftClickTurnsATextTowardsThePointer)
{
    CopyFonts();
    TSimpleTextEditor* editor = Editor();
    const QPointF in = Inside(old);
    ui.queueInput(QStringLiteral("5"));
    Click(in.x(), in.y(), mbRight);
    ASSERT_EQ(level->Count(), 2);
    auto* copy = dynamic_cast<TOrvikTextElement*>(level->Get(1));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(editor->Text(), copy);
    // Exact, unlike the clicked positions: the copy's anchor is the source's plus 10, with no
    // pixel rounding between.
    EXPECT_EQ(copy->StartPoint()->GetX(), 1110);
    EXPECT_EQ(copy->StartPoint()->GetY(), 2110);
    EXPECT_EQ(copy->Text(), QStringLiteral("HA"));
    EXPECT_EQ(copy->Druh, old->Druh);
    EXPECT_NEAR(copy->MinX() - old->MinX(), 10, 0.01);
    EXPECT_NEAR(copy->MinY() - old->MinY(), 10, 0.01);
    EXPECT_NE(copy->UUID(), old->UUID());
    EXPECT_TRUE(projects.changed);

    // Shift+click: the text turns with the mouse until the next click.
    Click(in.x(), in.y(), mbLeft, ssShift);
    // The click at (1105, 2108) hits the source and not the copy, whose outline starts about 5 m
    // further right, outside the tolerance. So it is old that turns.
    EXPECT_EQ(editor->EditorStatus, gesSetup);
    // Straight above the anchor at (1100, 2100), so the angle is a quarter turn. The distance does
    // not matter, so pixel rounding in y cannot spoil the tight comparison below.
    Post(tm_MouseMove, Pixel(1100, 2200));
    Post(tm_MouseDown, Pixel(1100, 2200));
    Post(tm_MouseUp, Pixel(1100, 2200));
    EXPECT_EQ(editor->EditorStatus, gesSelect);
    // Adding a full turn before fmod makes equal angles compare equal: minus three halves of pi
    // also comes out as half of pi.
    EXPECT_NEAR(
        std::fmod(old->Direction + 2 * std::numbers::pi, 2 * std::numbers::pi), std::numbers::pi / 2, 1e-9);
    EXPECT_TRUE(old->IsMyOwner(level));
    // Turned upwards: its outline is now taller than wide.
    EXPECT_GT(old->MaxY() - old->MinY(), old->MaxX() - old->MinX());
}

TEST_F(TextEditorTest, WithoutTheFontNothingIsDrawnAndTheErrorIsLogged)
{
    Editor();
    // Taken after the editor is active, so whatever activation draws is in both pictures and only
    // the new text could make a difference.
    const QImage before = frame->image.copy();
    ui.queueInput(QStringLiteral("1"));
    ui.queueInput(QStringLiteral("HB"));
    Click(1250, 2150);
    ASSERT_EQ(level->Count(), 2) << "the text is made all the same";
    EXPECT_TRUE(Protocol().contains(QStringLiteral("Annotation Text interpret - FontError !")));
    EXPECT_EQ(frame->image, before);
}

TEST(TextCodePages, TheDialogsTextGoesIntoTheTextsCodePageAndBack)
{
    struct Case {
        int codePage;
        // The expected bytes. A hex escape swallows all hex digits after it, so a sample with a
        // letter from a to f right behind an escape needs its literal split.
        QByteArray stored;
    };
    const QString typed = QString::fromUtf8("Žlutý kůň");
    for (const Case& c : {Case {cpLatin2, QByteArray("\xA6lut\xEC k\x85\xE5")},
             Case {cpWindows, QByteArray("\x8Elut\xFD k\xF9\xF2")}}) {
        // The stored string holds one byte a character, so toLatin1 gives back the raw bytes
        // unchanged for the comparison.
        const QString stored = TextForCodePage(typed, c.codePage);
        EXPECT_EQ(stored.toLatin1(), c.stored) << c.codePage;
        EXPECT_EQ(TextFromCodePage(stored, c.codePage), typed) << c.codePage;
    }
}

}  // namespace
