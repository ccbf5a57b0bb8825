// The raster dialog in its window, used as a person uses it: a raster's
// page with its file's lines, its colour chosen and given to a bilevel
// raster only; the page of all rasters, whose colour goes to every raster
// of the layer and whose folder comes back with "Z adresáře načíst
// rastry"; the delete button's caption following the page; "Další rastr
// ->" and "Posun" answering with their results.
#include "gis/window/rasterdialog.h"

#include "core/registration.h"
#include "core/tools/models.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/controls/registration.h"
#include "gis/engine/options.h"
#include "gis/forms/scriptforms.h"
#include "gis/geometry/rectentity.h"
#include "gis/raster/raster.h"
#include "gis/render/registration.h"
#include "gis/tools/raster/rastertools.h"
#include "gis/tools/raster/registration.h"
#include "gis/tools/registration.h"
#include "gis/window/graphicwindow.h"
#include "platform/raster/rasterwriter.h"
#include "platform/ui/headlessui.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Runs step once the next modal window other than under shows (checked
// every 20 ms, for at most ten seconds).
void WhenModal(QWidget* under, std::function<void(QWidget*)> step)
{
    // On the heap, because it must go on ticking after this function returns, inside the event
    // loop of the modal window being waited for.
    auto* timer = new QTimer();
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, under, step, tries] {
        QWidget* modal = QApplication::activeModalWidget();
        if ((modal && modal != under) || ++*tries > 500) {
            // Stopped before the step runs, so that an event loop entered by the step cannot fire
            // it again. It is deleted later since this is its own handler.
            timer->stop();
            timer->deleteLater();
            // After the time limit the active modal widget is still under, or there is none; the
            // step then gets null and has to check for it.
            step(modal != under ? modal : nullptr);
        }
    });
    timer->start(20);
}

// Runs the real dialog tool with its Qt window over a temporary layer. Run drives the window from
// inside DoIt, AddRaster makes files for the layer, and PickColour handles the second modal window
// that a colour panel opens.
class RasterDialogWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        RegisterCoreClasses();
        RegisterRenderClasses();
        RegisterToolClasses();
        RegisterControlClasses();
        RegisterRasterToolClasses();
        InstallGraphicWindows();
        InstallScriptForms();
        main = new TMainTool();
        world = main->CreateWorld();
        // Raster support is a setting outside the fixture, so its value is remembered here and put
        // back in TearDown.
        rasters = RasterSupport();
        SetRasterSupport(true);
        layer = new TRectEntity();
        layer->SetName(QStringLiteral("RAS"));
        world->ObjectModel()->AddElement(layer);
        dialog = new TRasterDialog();
        world->WorkPlace()->AddElement(dialog);
        // The layer is the dialog's output: the rasters that AddRaster puts into it are the ones
        // the all-rasters page recolours.
        dialog->SetOutput(layer);
    }
    void TearDown() override
    {
        // Messages still queued are delivered while the world and its tools exist, before the
        // world is deleted.
        DrainEngineMessages();
        delete world;
        SetRasterSupport(rasters);
    }
    // A raster of the layer over a new GeoTIFF of 40 x 20 pixels of half a
    // metre, bilevel or in colour.
    TRaster* AddRaster(const char* name, bool bilevel)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QString error;
        auto writer = dx::raster::RasterWriter::Create(
            path, {40, 20, bilevel, dx::raster::Compression::None, {1000, 2300, 0.5, 0.5}}, &error);
        EXPECT_TRUE(writer) << error.toStdString();
        if (!writer) return nullptr;
        // One buffer for all 20 rows. The row length comes from the writer's layout, as it differs
        // between bilevel and colour; the tests never look at the pixels themselves.
        std::vector<unsigned char> rows(size_t(dx::raster::RowBytes(writer->Layout()) * 20), 0x5a);
        EXPECT_TRUE(writer->WriteRows(0, 20, rows.data(), dx::raster::RowBytes(writer->Layout()), &error))
            << error.toStdString();
        // The file has to be finished before the raster is pointed at it and activated below.
        EXPECT_TRUE(writer->Finish(false, &error)) << error.toStdString();
        auto* raster = new TRaster();
        raster->SetName(path);
        raster->SetFileName(path);
        raster->SetActive(true);
        EXPECT_TRUE(raster->Active()) << raster->ErrorDetail().toStdString();
        layer->AddElement(raster);
        return raster;
    }
    // Runs the dialog while the person does what the step says in its
    // window.
    void Run(const std::function<void(QDialog*)>& step)
    {
        bool done = false;
        // Queued before DoIt, which blocks in the dialog's own event loop; the timer fires there,
        // when the window is already the active modal widget. The step has to end with a button
        // that answers, so that DoIt can return.
        QTimer::singleShot(0, [&] {
            auto* window = dynamic_cast<QDialog*>(QApplication::activeModalWidget());
            // A failed ASSERT leaves just this lambda, so done stays false and the check after
            // DoIt fails as well.
            ASSERT_NE(window, nullptr);
            step(window);
            done = true;
        });
        dialog->DoIt();
        EXPECT_TRUE(done);
    }
    template <class W> static W* Child(QWidget* window, const char* name)
    {
        // findChild searches the whole tree below the window, so controls on a hidden page are
        // found too. A null window is reported as a missing control instead of being dereferenced.
        W* w = window ? window->findChild<W*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Clicks the colour panel and picks the colour (0x00BBGGRR) in the
    // colour dialog it opens.
    static void PickColour(QWidget* window, const char* panel, qint32 color)
    {
        // Armed before the click, because the click does not return until the colour dialog has
        // closed.
        WhenModal(window, [color](QWidget* picker) {
            auto* colours = qobject_cast<QColorDialog*>(picker);
            ASSERT_NE(colours, nullptr) << "no colour dialog";
            // The lowest byte is red: 0x00C000 becomes QColor(0, 192, 0), and 0xFF0000 becomes
            // pure blue.
            colours->setCurrentColor(QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
            colours->accept();
        });
        QTest::mouseClick(Child<QPushButton>(window, panel), Qt::LeftButton);
    }

    // Declared before scoped, which refers to it, and so destroyed after it.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    QTemporaryDir dir;
    TMainTool* main = nullptr;
    TWorld* world = nullptr;
    TRectEntity* layer = nullptr;
    TRasterDialog* dialog = nullptr;
    bool rasters = false;
};

TEST_F(RasterDialogWindow, ARastersPageShowsItsFileAndGivesABilevelRasterTheColourChosen)
{
    TRaster* bilevel = AddRaster("mapa.tif", true);
    ASSERT_NE(bilevel, nullptr);
    // Differs from the colour picked below, so the final check proves that the choice reached the
    // raster.
    bilevel->SetColor(0x0000FF);
    dialog->SetInput(bilevel);
    QStringList captions, values;
    QString tip, deleteCaption;
    // Each flag starts at the opposite of what is expected, so a step that did not run cannot pass
    // the checks.
    bool colourEnabled = false, nextEnabled = true, onRasterPage = false;
    Run([&](QDialog* window) {
        auto* pages = Child<QTabWidget>(window, "PageControl1");
        ASSERT_NE(pages, nullptr);
        onRasterPage = pages->currentIndex() == 0 && pages->isTabVisible(0);
        // The nine caption labels of the raster's page; Label1 is left out, being the fixed
        // caption of the colour.
        for (int i = 2; i <= 10; ++i)
            if (auto* l = Child<QLabel>(window, QByteArray("Label" + QByteArray::number(i)).constData()))
                captions << l->text();
        // l_Size and l_VertRes are not read, so seven values are compared against nine captions.
        for (const char* name :
            {"l_File", "l_Type", "l_Compression", "l_Tiled", "l_Width", "l_Height", "l_HorizRes"})
            if (auto* l = Child<QLabel>(window, name)) values << l->text();
        tip = Child<QLabel>(window, "l_File")->toolTip();
        colourEnabled = Child<QPushButton>(window, "p_Color")->isEnabled();
        nextEnabled = Child<QPushButton>(window, "b_Next")->isEnabled();
        deleteCaption = Child<QPushButton>(window, "b_Delete")->text();
        // Picking changes just the panel's colour. The raster gets it once the dialog is answered
        // with OK, as the Storno run further down shows.
        PickColour(window, "p_Color", 0x00C000);
        Child<QPushButton>(window, "b_OK")->click();
    });
    EXPECT_TRUE(onRasterPage);
    EXPECT_EQ(captions,
        QStringList({"Soubor:", "Velikost:", "Typ:", "Komprimace:", "Dlaždice:", "Šířka v pixlech:",
            "Výška v pixlech:", "Šířka pixelu v m:", "Výška pixelu v m:"}));
    // The values follow from AddRaster: 40 x 20 pixels of 0.5 m, bilevel, with no compression.
    EXPECT_EQ(values, QStringList({"mapa.tif", "Binární rastr", "Nekomprimovaný", "Ne", "40", "20", "0.5"}));
    EXPECT_EQ(tip, dir.filePath(QStringLiteral("mapa.tif")));
    EXPECT_TRUE(colourEnabled);
    EXPECT_FALSE(nextEnabled);
    EXPECT_EQ(deleteCaption, QStringLiteral("Odstranit rastr z modelu"));
    EXPECT_EQ(dialog->Result, TRasterDialog::rdOK);
    EXPECT_EQ(bilevel->Color(), 0x00C000);
    EXPECT_EQ(dialog->Input(), bilevel);
    EXPECT_EQ(ui.pendingAnswers(), 0);

    // Storno keeps the colour whatever was chosen.
    Run([&](QDialog* window) {
        PickColour(window, "p_Color", 0x123456);
        Child<QPushButton>(window, "b_Storno")->click();
    });
    // The second run starts from 0x00C000, set by the first, and 0x123456 must not replace it.
    EXPECT_EQ(dialog->Result, TRasterDialog::rdStorno);
    EXPECT_EQ(bilevel->Color(), 0x00C000);
}

TEST_F(RasterDialogWindow, TheOtherPageColoursEveryRasterAndItsDeleteLetsGoOfTheRaster)
{
    TRaster* bilevel = AddRaster("a.tif", true);
    TRaster* colour = AddRaster("b.tif", false);
    ASSERT_TRUE(bilevel && colour);
    dialog->SetInput(colour);
    // Set by hand here; the window merely copies it to the enabled state of b_Next.
    dialog->Next = true;
    bool colourEnabled = true, nextEnabled = false;
    QString before, after;
    Run([&](QDialog* window) {
        colourEnabled = Child<QPushButton>(window, "p_Color")->isEnabled();
        nextEnabled = Child<QPushButton>(window, "b_Next")->isEnabled();
        auto* pages = Child<QTabWidget>(window, "PageControl1");
        before = Child<QPushButton>(window, "b_Delete")->text();
        // Clicks the second tab with the mouse, so the caption read next has changed through the
        // tab widget's own signal.
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(1).center());
        after = Child<QPushButton>(window, "b_Delete")->text();
        PickColour(window, "p_AllColor", 0xFF0000);
        Child<QPushButton>(window, "b_OK")->click();
    });
    // A colour raster's colour cannot be changed; "Další rastr ->" is there
    // when a raster lies under the one shown.
    EXPECT_FALSE(colourEnabled);
    EXPECT_TRUE(nextEnabled);
    EXPECT_EQ(before, QStringLiteral("Odstranit rastr z modelu"));
    EXPECT_EQ(after, QStringLiteral("Odstranit všechny rastry z modelu"));
    EXPECT_EQ(dialog->Result, TRasterDialog::rdOK);
    EXPECT_TRUE(dialog->AllRasters);
    // OK on the all-rasters page lets go of the input, which is why SetInput is repeated before
    // the later runs.
    EXPECT_EQ(dialog->Input(), nullptr);
    EXPECT_EQ(bilevel->Color(), 0xFF0000);
    // The colour raster is recoloured too, although its own colour panel was disabled.
    EXPECT_EQ(colour->Color(), 0xFF0000);

    // The delete button on the other page: no raster left as Input, so the
    // manipulator frees them all.
    dialog->SetInput(colour);
    Run([&](QDialog* window) {
        auto* pages = Child<QTabWidget>(window, "PageControl1");
        // With a raster as input the dialog opens on page 0, so the other page has to be chosen
        // first.
        pages->setCurrentIndex(1);
        Child<QPushButton>(window, "b_Delete")->click();
    });
    EXPECT_EQ(dialog->Result, TRasterDialog::rdDelete);
    EXPECT_EQ(dialog->Input(), nullptr);

    // On the raster's page the buttons answer for that raster.
    const struct {
        const char* button;
        int result;
    } buttons[] = {{"b_Next", TRasterDialog::rdNext}, {"b_Shift", TRasterDialog::rdShift},
        {"b_Delete", TRasterDialog::rdDelete}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.button);
        // The run on the other page left no input; without a raster the first page would be
        // hidden.
        dialog->SetInput(colour);
        Run([&](QDialog* window) { Child<QPushButton>(window, b.button)->click(); });
        EXPECT_EQ(dialog->Result, b.result);
        EXPECT_FALSE(dialog->AllRasters);
        EXPECT_EQ(dialog->Input(), colour);
    }
}

TEST_F(RasterDialogWindow, WithoutARasterOnlyTheOtherPageShowsAndItsFolderComesBack)
{
    // The layer does hold a raster, which shows that the page is chosen by the dialog's input and
    // not by what the layer contains.
    AddRaster("a.tif", false);
    dialog->SetInput(nullptr);
    dialog->Directory = dir.filePath(QStringLiteral("stare"));
    const QString chosen = dir.filePath(QStringLiteral("nove"));
    // The answer the headless interface gives to the folder question; it must be queued before the
    // button asks.
    ui.queueInput(chosen);
    bool rasterPageShown = true;
    QString shownFolder, afterChoice;
    Run([&](QDialog* window) {
        auto* pages = Child<QTabWidget>(window, "PageControl1");
        rasterPageShown = pages->isTabVisible(0);
        EXPECT_EQ(pages->currentIndex(), 1);
        EXPECT_EQ(Child<QPushButton>(window, "b_Delete")->text(),
            QStringLiteral("Odstranit všechny rastry z modelu"));
        auto* folder = Child<QLineEdit>(window, "ed_Directory");
        shownFolder = folder->text();
        // The queued answer comes back without a modal window, so no WhenModal is needed and the
        // edit can be read straight after.
        QTest::mouseClick(Child<QPushButton>(window, "b_Directory"), Qt::LeftButton);
        afterChoice = folder->text();
        QTest::mouseClick(Child<QPushButton>(window, "b_LoadDirectory"), Qt::LeftButton);
    });
    EXPECT_FALSE(rasterPageShown);
    EXPECT_EQ(shownFolder, dir.filePath(QStringLiteral("stare")));
    EXPECT_EQ(afterChoice, chosen);
    EXPECT_EQ(dialog->Result, TRasterDialog::rdLoad);
    // The folder chosen in the window, not the one set before the run, is back in the tool
    // together with rdLoad.
    EXPECT_EQ(dialog->Directory, chosen);
    // No answer is left over, so the folder question did take the queued one.
    EXPECT_EQ(ui.pendingAnswers(), 0);
    const auto asked = ui.interactions(dx::ui::Interaction::Kind::ChooseFolder);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Výběr složky rastrů..."));
}

}  // namespace
