// The raster manipulator as the map uses it: a folder of GeoTIFFs loaded
// into the raster layer (what is no raster, carries no georeference or
// cannot be read left out, what lies outside the view inactive), a click
// that picks the raster under it and shows it in the raster dialog, the
// dialog's answers, the shift by two clicked points into a new file whose
// georeference gdalinfo reads moved by exactly that vector, dropped files;
// and the loading of a folder into a raster collection.
#include "gis/tools/raster/rastertools.h"

#include "gis/tools/raster/rastertools_test.h"

#include <QFile>

#include <functional>

#include <cmath>

using namespace dx::raster::test;

namespace {

// Puts a live manipulator and its dialog on top of the shared map. The tests steer it as a user
// would: answers are queued for the dialog, clicks are posted to the link tool, and the results
// are read from the layer, the prompts and the files.
class ManipulatorTest : public RasterToolsTest {
protected:
    void SetUp() override
    {
        // A skip inside the base SetUp only leaves that function, so it has to be checked here
        // before link, which the base prepares, is used.
        RasterToolsTest::SetUp();
        if (IsSkipped()) return;
        tool = new TRasterManipulator();
        // The tool reaches its layer by this path, so it must spell out the "Data" and "RAS"
        // entities the base fixture creates.
        tool->RasterLayerName = QStringLiteral("ObjectModel.Data.RAS");
        dialog = new TRasterDialog();
        tool->SetDialog(dialog);
        tool->SetName(QStringLiteral("Rasters"));
        tool->SetDevice(link->Device());
        link->LinkTools()->AddTool(tool);
        // Activation goes by name, so the tool is named and added to the link tools first; the
        // messages are drained before the state is checked.
        link->SetActiveToolName(QStringLiteral("Rasters"));
        DrainEngineMessages();
        ASSERT_EQ(link->GetActiveTool(), tool);
        ASSERT_EQ(tool->EditorStatus, gesSelect);
    }
    // Pages count in whole pixels, about a metre each here, so a clicked point can come back
    // slightly off the map coordinates asked for. Tests that need exact values read them from the
    // tool.
    QPoint Pixel(double x, double y) { return QPoint(P()->GetPageX(x), P()->GetPageY(y)); }
    void Click(double x, double y, TMouseButton button = mbLeft)
    {
        const QPoint p = Pixel(x, y);
        // The queue is emptied after each message, so the effect of the move and the press is in
        // place before the release arrives.
        for (int msg : {tm_MouseMove, tm_MouseDown, tm_MouseUp}) {
            link->PostMouse(msg, link, button, 0, p.x(), p.y(), true);
            DrainEngineMessages();
        }
    }
    // The folder of the tests' rasters: two in view, one far away, one
    // without a georeference, a text and a file named as a raster that is
    // none.
    void MakeFolder()
    {
        // Each raster hangs down from its upper-left corner: a.tif covers x 1000 to 1100 and y
        // 2220 to 2300, b.tif x 1200 to 1260 and y 2190 to 2250. They don't overlap, so a click
        // can hit one of them alone.
        MakeAt(QStringLiteral("a.tif"), 100, 80, 1000, 2300);
        MakeAt(QStringLiteral("b.tif"), 60, 60, 1200, 2250,
            {QStringLiteral("-co"), QStringLiteral("TILED=YES")});
        MakeAt(QStringLiteral("far.tif"), 20, 20, 9000, 9000);
        MakeRaster(Path(QStringLiteral("plain.tif")), 30, 30, PatternAt);
        WriteFile(Path(QStringLiteral("notes.txt")), "not a raster");
        WriteFile(Path(QStringLiteral("old.ras")), "no raster of ours either");
        // Sets the folder only; a test that wants it loaded calls ReadRastersForDevice itself.
        tool->Directory = dir.path();
    }
    // The prompts of the dialogs shown so far.
    QStringList Prompts() const { return ui.texts(dx::ui::Interaction::Kind::InputText); }

    TRasterManipulator* tool = nullptr;
    TRasterDialog* dialog = nullptr;
};

TEST_F(ManipulatorTest, LoadsTheGeoreferencedRastersOfAFolder)
{
    MakeFolder();
    tool->ReadRastersForDevice();
    // Three of the six files remain: plain.tif has no georeference, and the other two are text.
    EXPECT_EQ(LayerNames(),
        (QStringList {QStringLiteral("a.tif"), QStringLiteral("b.tif"), QStringLiteral("far.tif")}));
    TRaster* a = LayerRaster(QStringLiteral("a.tif"));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->Active());
    // The lower edge is 2300 - 80 = 2220 and the right edge 1000 + 100 = 1100, at one metre a
    // pixel.
    EXPECT_EQ(a->DoubleRect(), (TDoubleRect {1000, 2220, 1100, 2300}));
    EXPECT_FALSE(LayerRaster(QStringLiteral("far.tif"))->Active()) << "out of view";
    // far.tif starts at 9000 and is 20 pixels wide, so an inactive raster still widens the layer.
    EXPECT_EQ(layer->DoubleRect().MaxX, 9020) << "the layer's rectangle takes in every raster";

    // Loading again replaces what the layer held; a folder that is not
    // there says so and leaves the layer alone.
    tool->ReadRastersForDevice();
    EXPECT_EQ(layer->Count(), 3);
    tool->Directory = Path(QStringLiteral("missing"));
    tool->ReadRastersForDevice();
    EXPECT_EQ(layer->Count(), 3);
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message),
        QStringList {QStringLiteral("Adresář rastrů nelze najít")});
}

TEST_F(ManipulatorTest, ShiftsARasterByTwoClickedPointsIntoANewFileBesideIt)
{
    MakeFolder();
    tool->ReadRastersForDevice();
    TRaster* a = LayerRaster(QStringLiteral("a.tif"));
    ASSERT_NE(a, nullptr);
    // Keeps the bytes of the source before the shift, to compare them with the file afterwards.
    const QByteArray source = [&] {
        QFile f(Path(QStringLiteral("a.tif")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    // The answer has to be waiting before the click, because the dialog opens while Click drains
    // the messages. "6" is the shift entry of the raster's page.
    ui.queueInput(QStringLiteral("6"));
    Click(1050, 2260);
    ASSERT_EQ(Prompts().size(), 1);
    for (const char* line : {"Soubor: a.tif", "Typ: 24 bitový barevný rastr", "Komprimace: Nekomprimovaný",
             "Dlaždice: Ne", "Šířka v pixlech: 100", "Výška v pixlech: 80", "Šířka pixelu v m: 1",
             "Výška pixelu v m: 1", "6 Posun"})
        EXPECT_TRUE(Prompts()[0].contains(QString::fromUtf8(line))) << line << "\n"
                                                                    << Prompts()[0].toStdString();
    // The entry for another raster appears only when one lies beneath; here a.tif is alone under
    // the point.
    EXPECT_FALSE(Prompts()[0].contains(QStringLiteral("Další rastr")));
    EXPECT_EQ(tool->EditorStatus, gesEdit);
    // SelStatus follows the steps of a shift: 1 waits for the first point, 2 for the second, 3 for
    // the confirming click, and 0 means none is running.
    EXPECT_EQ(tool->SelStatus(), 1);
    EXPECT_EQ(tool->CursorIndex(), 1);

    // Two identical points: a mark of the raster and where it belongs.
    Click(1040, 2280);
    EXPECT_EQ(tool->SelStatus(), 2);
    Click(1072, 2269);
    EXPECT_EQ(tool->SelStatus(), 3);
    // The vector is taken from the tool's own points and not from the clicked coordinates.
    // Nominally it is 1072 - 1040 = 32 and 2269 - 2280 = -11; rounding both points to pixels can
    // move each difference by up to a metre, hence the tolerance of 1.01.
    const double dx = tool->X2 - tool->X1, dy = tool->Y2 - tool->Y1;
    EXPECT_NEAR(dx, 32, 1.01);
    EXPECT_NEAR(dy, -11, 1.01);
    // This click only confirms. Its position does not enter the vector, which was read before it
    // and still has to match the new file below.
    Click(1200, 2100);
    EXPECT_EQ(tool->EditorStatus, gesSelect);
    EXPECT_EQ(tool->SelStatus(), 0);

    const QString shifted = Path(QStringLiteral("shcit_a.cit"));
    ASSERT_TRUE(QFile::exists(shifted));
    EXPECT_EQ(QFileInfo(a->FileName()).fileName(), QStringLiteral("shcit_a.cit"));
    EXPECT_TRUE(a->Active());
    // In GDAL's six coefficients, 0 and 3 are the upper-left corner, 1 and 5 the pixel size, with
    // the height negative because rows run downwards. A shift may change only the corner.
    const std::vector<double> gt = GeoTransformOf(GdalInfo(shifted));
    ASSERT_EQ(gt.size(), 6u);
    EXPECT_DOUBLE_EQ(gt[0], 1000 + dx);
    EXPECT_DOUBLE_EQ(gt[3], 2300 + dy);
    EXPECT_EQ(gt[1], 1);
    EXPECT_EQ(gt[5], -1);
    EXPECT_EQ(GdalInfo(shifted).value(QStringLiteral("size")).toArray(), (QJsonArray {100, 80}));
    // The two files differ in format, so the comparison is made on the decoded pixels and not on
    // the file bytes.
    EXPECT_EQ(PixelsOf(shifted, Path(QStringLiteral("s.ppm"))).bytes,
        PixelsOf(Path(QStringLiteral("a.tif")), Path(QStringLiteral("a.ppm"))).bytes);
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("shcit_a.ctw"))));
    EXPECT_DOUBLE_EQ(a->DoubleRect().MinX, 1000 + dx);
    EXPECT_TRUE(projects.changed);
    {
        QFile f(Path(QStringLiteral("a.tif")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), source) << "the raster's own file is never written";
    }

    // Shifting it again writes the other name and reads the first.
    ui.queueInput(QStringLiteral("6"));
    // The raster has moved by now, so the click that picks it moves along: nominally to x 1082 and
    // y 2249, still inside it.
    Click(1000 + dx + 50, 2260 + dy);
    Click(1100, 2200);
    // One metre to the right of the first point, the smallest step this view can show.
    Click(1101, 2200);
    Click(1100, 2100);
    EXPECT_EQ(QFileInfo(a->FileName()).fileName(), QStringLiteral("shcit1_a.cit"));
    // Shifts add up: the new corner is the one left by the first shift plus the second vector,
    // which the tool still holds after finishing.
    EXPECT_DOUBLE_EQ(
        GeoTransformOf(GdalInfo(Path(QStringLiteral("shcit1_a.cit"))))[0], 1000 + dx + (tool->X2 - tool->X1));

    // A right click while shifting leaves the raster where it is.
    const TDoubleRect before = a->DoubleRect();
    ui.queueInput(QStringLiteral("6"));
    Click(before.MinX + 5, before.MaxY - 5);
    Click(1100, 2200);
    // The right click comes where the second point is expected.
    Click(1150, 2150, mbRight);
    EXPECT_EQ(tool->EditorStatus, gesSelect);
    // A left click after the cancelled shift must not be taken as its missing point or its
    // confirmation.
    Click(1300, 2100);
    EXPECT_EQ(a->DoubleRect(), before);
}

// After a shift the raster is named by its new file: dropping that file
// again finds it there. A shift that fails leaves the raster shown, with
// its file and name, and says why; another raster's file is not written
// over.
TEST_F(ManipulatorTest, AShiftKeepsNameAndFileTogetherAndAFailedOneLeavesTheRasterAsItWas)
{
    MakeFolder();
    tool->ReadRastersForDevice();
    TRaster* a = LayerRaster(QStringLiteral("a.tif"));
    ASSERT_NE(a, nullptr);
    const int count = layer->Count();
    // Runs a shift by (10, 5) without the mouse by setting the input and both points directly, so
    // that DoShift's own result can be checked.
    auto shift = [&](TRaster* raster) {
        tool->SetInput(raster);
        tool->X1 = 1000;
        tool->Y1 = 2000;
        tool->X2 = 1010;
        tool->Y2 = 2005;
        return tool->DoShift();
    };
    ASSERT_TRUE(shift(a));
    DrainEngineMessages();
    EXPECT_EQ(a->FileName(), Path(QStringLiteral("shcit_a.cit")));
    EXPECT_EQ(a->GetName(), a->FileName());
    tool->AddRasterFile(a->FileName());
    DrainEngineMessages();
    EXPECT_EQ(layer->Count(), count) << "the shifted file is there already";

    // After the first shift the raster is shcit_a.cit, so its next target is shcit1_a.cit. Each
    // failure leaves the file name as it was, which keeps this the target in every case.
    const QString blocked = Path(QStringLiteral("shcit1_a.cit"));
    // The cases build on each other and must stay in this order: the second removes the folder
    // made by the first, and the third puts back the file the second moved away.
    struct Case {
        const char* what;
        std::function<void()> prepare;
        const char* reason;
    } cases[] = {
        {"the new name is taken by a folder", [&] { ASSERT_TRUE(QDir().mkdir(blocked)); }, "nelze uložit"},
        {"the file is gone",
            [&] {
                ASSERT_TRUE(QDir().rmdir(blocked));
                ASSERT_TRUE(QFile::rename(a->FileName(), Path(QStringLiteral("moved.cit"))));
            },
            "neexistuje"},
        {"the new name is another raster's file",
            [&] {
                ASSERT_TRUE(QFile::rename(Path(QStringLiteral("moved.cit")), a->FileName()));
                ASSERT_TRUE(QFile::copy(Path(QStringLiteral("b.tif")), blocked));
                // Loading the copy makes the target the file of a raster in the layer, which is
                // what the third case is about; the count check proves it was accepted.
                tool->AddRasterFile(blocked);
                DrainEngineMessages();
                ASSERT_EQ(layer->Count(), count + 1);
            },
            "patří rastru"},
    };
    for (const Case& c : cases) {
        c.prepare();
        const QString file = a->FileName(), name = a->GetName();
        const TDoubleRect rect = a->DoubleRect();
        // Empty when the target is a folder or does not exist. If a failed shift then left a file
        // with content there, the comparison at the end of the loop would catch it.
        const QByteArray other = [&] {
            QFile f(blocked);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // The recorded messages pile up over the cases, so each one is checked by the growth:
        // exactly one more per failed shift.
        const qsizetype messages = ui.texts(dx::ui::Interaction::Kind::Message).size();
        EXPECT_FALSE(shift(a)) << c.what;
        DrainEngineMessages();
        EXPECT_TRUE(a->Active()) << c.what;
        EXPECT_EQ(a->FileName(), file) << c.what;
        EXPECT_EQ(a->GetName(), name) << c.what;
        EXPECT_EQ(a->DoubleRect(), rect) << c.what;
        const QStringList shown = ui.texts(dx::ui::Interaction::Kind::Message);
        ASSERT_EQ(shown.size(), messages + 1) << c.what;
        EXPECT_TRUE(shown.back().contains(QString::fromUtf8(c.reason)))
            << c.what << ": " << shown.back().toStdString();
        EXPECT_FALSE(shown.back().contains(QStringLiteral("knihovny"))) << c.what;
        QFile f(blocked);
        if (f.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(f.readAll(), other) << c.what;
        }
    }
}

TEST(ShiftedRasterName, AlternatesTwoPrefixesAndTakesTheCitExtension)
{
    // A shift never gets its own source as the target: shcit_ leads to shcit1_ and back again.
    // Only the last extension is replaced, so x.y.bmp keeps its x.y, and backslash paths are split
    // as well.
    const std::pair<const char*, const char*> cases[] = {{"/m/a.tif", "/m/shcit_a.cit"},
        {"/m/shcit_a.cit", "/m/shcit1_a.cit"}, {"/m/shcit1_a.cit", "/m/shcit_a.cit"},
        {"C:\\m\\Mapa.JPG", "C:\\m\\shcit_Mapa.cit"}, {"/m/x.y.bmp", "/m/shcit_x.y.cit"}};
    for (const auto& [from, to] : cases) EXPECT_EQ(ShiftedRasterName(QLatin1String(from)), QLatin1String(to));
}

TEST_F(ManipulatorTest, OverlappingRastersAreShownLastFirstAndNextWalksBack)
{
    // All three cover the same square, x 1100 to 1150 and y 2150 to 2200, so one click finds them
    // all.
    for (const char* name : {"one.tif", "two.tif", "three.tif"})
        MakeAt(QLatin1String(name), 50, 50, 1100, 2200);
    tool->Directory = dir.path();
    tool->ReadRastersForDevice();
    // The layer is in name order, not in the order the files were made, which is why two.tif is
    // the last and is shown first.
    ASSERT_EQ(LayerNames(),
        (QStringList {QStringLiteral("one.tif"), QStringLiteral("three.tif"), QStringLiteral("two.tif")}));
    // Two answers walk from two.tif to three.tif to one.tif. The third meets a page without that
    // entry and ends the dialog.
    ui.queueInput(QStringLiteral("8"));
    ui.queueInput(QStringLiteral("8"));
    ui.queueInput(QStringLiteral("8"));
    Click(1120, 2180);
    const QStringList prompts = Prompts();
    ASSERT_EQ(prompts.size(), 3);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("Soubor: two.tif")));
    EXPECT_TRUE(prompts[1].contains(QStringLiteral("Soubor: three.tif")));
    EXPECT_TRUE(prompts[2].contains(QStringLiteral("Soubor: one.tif")));
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("8 Další rastr ->")));
    EXPECT_FALSE(prompts[2].contains(QStringLiteral("Další rastr"))) << "the first has none before it";
    EXPECT_EQ(layer->Count(), 3) << "an answer the page does not offer is Storno";
}

TEST_F(ManipulatorTest, TheAllRastersPageDeletesThemAllOrLoadsAnotherFolder)
{
    MakeFolder();
    tool->ReadRastersForDevice();
    // A click beside every raster shows the page of all of them.
    ui.queueInput(QStringLiteral("4"));
    QTemporaryDir other;
    // Covers x 1300 to 1310 and y 2090 to 2100, a place no raster of the first folder reaches.
    MakeRaster(other.filePath(QStringLiteral("z.tif")), 10, 10, PatternAt,
        {QStringLiteral("-a_ullr"), QStringLiteral("1300"), QStringLiteral("2100"), QStringLiteral("1310"),
            QStringLiteral("2090")});
    // Answers are used in the order they were queued: "4" on the page, then this path in the
    // folder dialog that it opens.
    ui.queueInput(other.path());
    Click(1350, 2010);
    ASSERT_EQ(Prompts().size(), 1);
    const auto folders = ui.interactions(dx::ui::Interaction::Kind::ChooseFolder);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].caption, QStringLiteral("Výběr složky rastrů..."));
    EXPECT_EQ(folders[0].defaultValue, dir.path());
    // The prompt was shown before the choice, so it still names the old folder.
    EXPECT_TRUE(Prompts()[0].contains(QStringLiteral("Cesta k rastrům: ") + dir.path()));
    EXPECT_TRUE(Prompts()[0].contains(QStringLiteral("3 Odstranit všechny rastry z modelu")));
    EXPECT_EQ(tool->Directory, other.path());
    EXPECT_EQ(LayerNames(), QStringList {QStringLiteral("z.tif")});

    // A right click shows it too; its delete frees every raster.
    ui.queueInput(QStringLiteral("3"));
    // Cleared so that the check below sees the change made by the delete and not an earlier one.
    projects.changed = false;
    // The point lies inside z.tif, so the button and not the place brings up the page of all
    // rasters.
    Click(1305, 2095, mbRight);
    EXPECT_EQ(layer->Count(), 0);
    EXPECT_TRUE(projects.changed);
}

TEST_F(ManipulatorTest, ARasterPickedIsDeletedAloneAndItsColourKeptWhenBilevel)
{
    MakeFolder();
    tool->ReadRastersForDevice();
    // The same "3" that empties the layer on the page of all rasters removes just the picked one
    // here.
    ui.queueInput(QStringLiteral("3"));
    Click(1050, 2260);
    EXPECT_EQ(LayerNames(), (QStringList {QStringLiteral("b.tif"), QStringLiteral("far.tif")}));
    EXPECT_TRUE(Prompts()[0].contains(QStringLiteral("3 Odstranit rastr z modelu")));
    // A colour raster shows the grey of a panel that cannot change.
    ui.queueInput(QStringLiteral("1"));
    Click(1210, 2240);
    // 192 in each of the three colour bytes: 192 * 65536 + 192 * 256 + 192 = 12632256.
    EXPECT_EQ(dialog->Color, 12632256);
}

TEST_F(ManipulatorTest, DroppedFilesAreTakenOnceAndTheOthersAreLogged)
{
    MakeFolder();
    tool->AddRasterFile(Path(QStringLiteral("a.tif")));
    DrainEngineMessages();
    // The folder was set but not loaded, so the dropped file is the only raster in the layer.
    EXPECT_EQ(layer->Count(), 1);
    EXPECT_EQ(tool->DropRastersCount, 1);
    EXPECT_TRUE(projects.changed);
    // Three refusals in a row: a raster already present, a text named as a raster, and one without
    // a georeference.
    tool->AddRasterFile(Path(QStringLiteral("a.tif")));
    tool->AddRasterFile(Path(QStringLiteral("old.ras")));
    tool->AddRasterFile(Path(QStringLiteral("plain.tif")));
    DrainEngineMessages();
    EXPECT_EQ(layer->Count(), 1);
    const QStringList log = Protocol();
    EXPECT_TRUE(log.contains(QStringLiteral("Raster: ") + Path(QStringLiteral("a.tif"))
        + QStringLiteral(" just exists in model!")))
        << log.join(QLatin1Char('\n')).toStdString();
    // filter() looks for part of a line, so the message may go on after this text; the size of 1
    // demands that it was logged once.
    EXPECT_TRUE(log.filter(QStringLiteral("Raster Manipulator: ") + Path(QStringLiteral("old.ras"))
                       + QStringLiteral(" is not valid raster! File open error"))
                    .size()
        == 1)
        << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("Raster Manipulator: ") + Path(QStringLiteral("plain.tif"))
                       + QStringLiteral(" is not valid raster!"))
                    .size()
        == 1);
    // The end of a drop.
    tool->AddRasterFile(QString());
    DrainEngineMessages();
    // The empty name adds nothing and resets the counter.
    EXPECT_EQ(tool->DropRastersCount, 0);
    // Without the layer it is logged too.
    tool->RasterLayerName = QStringLiteral("ObjectModel.Data.NONE");
    tool->AddRasterFile(Path(QStringLiteral("b.tif")));
    DrainEngineMessages();
    EXPECT_TRUE(
        Protocol().contains(QStringLiteral("Raster Manipulator: Entity ObjectModel.Data.NONE not found!")));
}

// Needs only the folder, the raster helpers and the registered classes: the loader is run
// directly, without a click or a link tool.
class LoadRastersTest : public RasterToolsTest { };

TEST_F(LoadRastersTest, FillsACollectionWithTheInactiveRastersOfAFolderByItsFilter)
{
    MakeAt(QStringLiteral("a.tif"), 10, 10, 0, 10);
    // The capital extension checks that the filter ignores case.
    MakeAt(QStringLiteral("b.TIF"), 10, 10, 20, 10);
    // A JPEG with its georeference in a world file beside it.
    MakeAt(QStringLiteral("c.jpg"), 10, 10, 40, 10, {QStringLiteral("-co"), QStringLiteral("WORLDFILE=YES")});
    MakeRaster(Path(QStringLiteral("plain.tif")), 10, 10, PatternAt);
    TRasterRepository repository;
    TLoadRasters load;
    load.SetInput(&repository);
    load.CollectionName = QStringLiteral("R1");
    // A mask at the end of the directory is split off: the collection gets the path up to the
    // slash, and "TIF" as its filter.
    load.Directory = dir.path() + QStringLiteral("/*.tif");
    load.DoIt();
    EXPECT_EQ(load.Error, 0);
    auto* collection = dynamic_cast<TRasterCollection*>(load.Output());
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(repository.Count(), 1);
    EXPECT_EQ(collection->Filter(), QStringLiteral("TIF"));
    EXPECT_EQ(collection->Directory(), dir.path() + QLatin1Char('/'));
    // c.jpg is held back by the filter and plain.tif by its lack of a georeference.
    ASSERT_EQ(collection->Count(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(dynamic_cast<TRaster*>(collection->Get(i))->Active());
    // a.tif spans x 0 to 10 and b.TIF 20 to 30, so together they span 0 to 30.
    EXPECT_EQ(collection->DoubleRect(), (TDoubleRect {0, 0, 30, 10}));

    // The collection refilled by the filter "*": the raster kinds.
    collection->SetFilter(QStringLiteral("*"));
    TLoadRasters again;
    // With a collection as the input, the loader fills that one again and takes the folder and
    // filter from it, since none are set on the loader.
    again.SetInput(collection);
    again.DoIt();
    EXPECT_EQ(again.Output(), collection);
    // The two rasters and c.jpg; the old content is replaced, otherwise there would be five.
    EXPECT_EQ(collection->Count(), 3);

    TLoadRasters missing;
    missing.Directory = Path(QStringLiteral("none/"));
    missing.Filter = QStringLiteral("TIF");
    missing.DoIt();
    // A missing folder gives an error code and no output.
    EXPECT_EQ(missing.Error, 1);
    EXPECT_EQ(missing.Output(), nullptr);
    EXPECT_EQ(missing.NumberToPropertyName(2), QStringLiteral("Filter"));
}

}  // namespace
