// The print dialog's window on the offscreen platform, as a person uses it:
// its controls, the preview drawn when it shows, fitting the desktop to the
// page by its button, the edits that keep the focus on a text they cannot
// take, and a whole print run through it: "Tisk" pressed, the pages
// printed into PDF, the window closed by its timer with the notice of the
// end, and its tool freed.
#include "gis/window/printdialogwindow.h"

#include "core/model/registry.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/geometry/wcsworld.h"
#include "gis/render/devices/printdevice.h"
#include "gis/render/interpretscript.h"
#include "gis/render/print/desktop.h"
#include "gis/render/print/desktopinterpret.h"
#include "gis/render/printtools/printtools.h"
#include "gis/render/printtools/registration.h"
#include "gis/render/universal.h"
#include "gui/canvas/printer.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class PrintDialogWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterPrintToolClasses();
        InstallPrintDialogWindows();
        ASSERT_TRUE(dir.isValid());
        SetRootDirectory(dir.path() + QLatin1Char('/'));
        main = new TMainTool();
        world = main->CreateWorld();
        TPrinter& printer = GetGlobalPrinter();
        if (printer.Printing()) printer.Abort();
        printer.FileName.clear();
        desktop = new TDesktop();
        desktop->SetByDoubleRect({0, 0, 0.9, 0.6});
        desktop->BrushColor = 0x00FFFF;  // yellow paper, to be seen in the preview
        world->WorkPlace()->AddElement(desktop);
    }
    void TearDown() override
    {
        SetPrintDialogFormFactory(nullptr);
        DrainEngineMessages();
        delete world;
        SetRootDirectory(QString());
    }
    // A dialog tool on a printer device of 0.200 x 0.287 m of paper.
    TPrintDialogTool* NewTool()
    {
        auto* device = new TPrintDevice();
        device->Page()->SetRect(0, 0, 200, 287);
        device->Page()->SetResolution(1000, 1000);
        world->WorkPlace()->AddElement(device);
        auto* tool = new TPrintDialogTool();
        tool->SetPrintDevice(device);
        tool->SetInput(desktop);
        return tool;
    }
    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            DrainEngineMessages();
        }
    }

    QTemporaryDir dir;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TMainTool* main = nullptr;
    TWCSWorld* world = nullptr;
    TDesktop* desktop = nullptr;
};

TEST_F(PrintDialogWindow, ItsControlsAndTheirStartingStates)
{
    TPrnDlg w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tiskový dialog"));
    EXPECT_EQ(w.ed_Scale->text(), QStringLiteral("1"));
    EXPECT_EQ(w.ed_Overlap->text(), QStringLiteral("0"));
    EXPECT_EQ(w.OKBtn->text(), QStringLiteral("Tisk"));
    EXPECT_EQ(w.CancelBtn->text(), QStringLiteral("Storno"));
    EXPECT_EQ(w.HelpBtn->text(), QStringLiteral("&Nápověda"));
    EXPECT_EQ(w.b_FitToPage->toolTip(), QStringLiteral("Zarovnat na stránku"));
    EXPECT_EQ(w.b_CenterPage->toolTip(), QStringLiteral("Vycentrovat v rámci stránky (stránek)"));
    EXPECT_EQ(w.b_RasterLines->toolTip(), QStringLiteral("Rastrovat linie prostředky Kavry "));
    EXPECT_FALSE(w.b_CutMark->isEnabled());
    EXPECT_TRUE(w.r_AllPages->isChecked());
    EXPECT_FALSE(w.ed_Pages->isEnabled());
    w.r_Pages->setChecked(true);
    EXPECT_TRUE(w.ed_Pages->isEnabled());
    EXPECT_TRUE(w.OnlyPages());
    EXPECT_FALSE(w.r_AllPages->isChecked());
    EXPECT_EQ(w.ImageBitmap()->size(), w.Image->size());

    w.SetSilentMode(true);
    for (QWidget* c : std::initializer_list<QWidget*> {
             w.OKBtn, w.b_FitToPage, w.b_CenterPage, w.b_RasterLines, w.ed_Scale, w.ed_Overlap})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
}

TEST_F(PrintDialogWindow, ShownItDrawsThePreviewAndItsButtonsAndEditsReachTheTool)
{
    TPrintDialogTool* tool = NewTool();
    auto* w = dynamic_cast<TPrnDlg*>(tool->Form());
    ASSERT_NE(w, nullptr);
    w->SetPagesVisible(false);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    Settle();
    // The preview: grey around the printer pages, the yellow sheet is not
    // drawn (the preview holds only the pages and the frame), the pages'
    // paper white where a renderer of rectangles is registered.
    const QImage& image = *w->ImageBitmap();
    EXPECT_EQ(image.pixel(2, 2), qRgb(128, 128, 128));

    // Fit to page: 0.9 / 0.2 and 0.6 / 0.287 -> 4.5.
    QTest::mouseClick(w->b_FitToPage, Qt::LeftButton);
    Settle();
    EXPECT_TRUE(w->b_FitToPage->isChecked());
    EXPECT_NEAR(tool->Scale(), 4.5, 1e-9);
    EXPECT_EQ(w->ed_Scale->text(), QStringLiteral("4") + QLocale().decimalPoint() + QStringLiteral("50"));

    // A scale typed in and left: the fit button goes up.
    w->ed_Scale->setFocus();
    w->ed_Scale->setText(QStringLiteral("3"));
    w->ed_Overlap->setFocus();
    Settle();
    EXPECT_DOUBLE_EQ(tool->Scale(), 3);
    EXPECT_FALSE(w->b_FitToPage->isChecked());
    // An overlap that is no whole number keeps the focus.
    w->ed_Overlap->setText(QStringLiteral("x"));
    w->ed_Scale->setFocus();
    Settle();
    EXPECT_TRUE(w->ed_Overlap->hasFocus());
    EXPECT_DOUBLE_EQ(tool->PrintPages()->Overlap(), 0);
    w->ed_Overlap->setText(QStringLiteral("10"));
    w->ed_Scale->setFocus();
    Settle();
    EXPECT_DOUBLE_EQ(tool->PrintPages()->Overlap(), 0.01);

    QTest::mouseClick(w->b_CenterPage, Qt::LeftButton);
    Settle();
    EXPECT_EQ(tool->PrintPages()->Centering(), w->b_CenterPage->isChecked());
    delete tool;
}

TEST_F(PrintDialogWindow, APrintRunThroughTheWindowEndsWithTheWindowClosedAndItsToolFreed)
{
    // The map window's renderer over the desktop.
    auto* universal = new TUniversalInterpret();
    world->WorkPlace()->AddElement(universal);
    auto* script = new TInterpretScript();
    script->SetPassesCount(1);
    script->SetPass(0);
    script->CreateAndAddClass(&TDesktop::StaticClass(), new TDesktopInterpret());
    universal->SetScript(script);
    auto* content = new TOwnerEntity();
    content->AddElement(desktop);
    world->WorkPlace()->AddElement(content);
    universal->SetInput(content);
    auto* screen = new TBitmapDevice();
    screen->NewBitmap(QStringLiteral("50,50"));
    screen->Projection()->ChangeProjection({0.45, 0.3}, 1, screen->Page());
    universal->SetDevice(screen);

    // The person presses "Tisk" once the dialog shows.
    QPointer<TPrnDlg> shown;
    QTimer press;
    press.setInterval(50);
    QObject::connect(&press, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* w = dynamic_cast<TPrnDlg*>(top); w && w->isVisible() && !w->TheEnd) {
                shown = w;
                QTest::mouseClick(w->OKBtn, Qt::LeftButton);
            }
    });
    press.start();
    TPrint print;
    print.FileName = dir.filePath(QStringLiteral("okno.pdf"));
    print.SetInput(universal);
    print.DoIt();
    press.stop();
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(shown->TheEnd);
    EXPECT_TRUE(QFile::exists(print.FileName));
    EXPECT_FALSE(GetGlobalPrinter().Printing());

    // The timer finds the printer finished: the notice, the window gone.
    QTest::qWait(700);
    Settle();
    EXPECT_TRUE(shown.isNull());
    const QStringList notices = ui.texts(dx::ui::Interaction::Kind::Message);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(
        notices[0].contains(QStringLiteral("Ukončen tisk na \"") + print.FileName + QLatin1Char('"')));
}

}  // namespace
