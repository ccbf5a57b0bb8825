// The print tools as a person uses them: a map window's renderer prints a
// desktop into a PDF file page by page, a multi-page desktop prints the
// pages chosen in the dialog, and the dialog's settings (fit to page,
// scale, overlap, centring, line rasterising) change the printer pages it
// previews. The PDF files are read back with poppler's tools.
#include "gis/render/printtools/printtools.h"

#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "core/values/values.h"
#include "gis/render/devices/printdevice.h"
#include "gis/render/general/generalinterprets.h"
#include "gis/render/general/registration.h"
#include "gis/render/interpretscript.h"
#include "gis/render/print/desktop.h"
#include "gis/render/print/desktopinterpret.h"
#include "gis/render/printtools/printdialogform.h"
#include "gis/render/printtools/registration.h"
#include "gis/render/universal.h"
#include "gui/canvas/pdftools_test.h"
#include "platform/ini/inifile.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A window whose user sets the page choice and presses "Tisk" (or
// "Storno").
class TScriptedForm : public TPlainPrintDialogForm {
public:
    int ShowModal() override
    {
        ++shown;
        SetOnlyPages(onlyPages);
        SetPagesText(pages);
        return ok ? kPrintDialogOK : kPrintDialogCancel;
    }
    static inline int shown = 0;
    static inline bool onlyPages = false;
    static inline QString pages;
    static inline bool ok = true;
};

class PrintTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterPrintToolClasses();
        RegisterGeneralRendererClasses();
        canvastest::ResetGlobalPrinter();
        ASSERT_TRUE(dir.isValid());
        SetRootDirectory(dir.path() + QLatin1Char('/'));
        TScriptedForm::shown = 0;
        TScriptedForm::onlyPages = false;
        TScriptedForm::pages.clear();
        TScriptedForm::ok = true;
    }
    void TearDown() override
    {
        SetPrintDialogFormFactory(nullptr);
        canvastest::ResetGlobalPrinter();
        SetRootDirectory(QString());
    }
    QString Pdf(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    using Kind = dx::ui::Interaction::Kind;
    QStringList Messages() const { return ui.texts(Kind::Message); }

    // A map window's renderer: desktops by the desktop renderer, the
    // labels (string lists with POPIS, X and Y) by a label renderer of text
    // 4 mm high on paper; a screen device centred on (cx, cy).
    TUniversalInterpret* NewRenderer(double cx, double cy)
    {
        auto* universal = new TUniversalInterpret();
        window.AddElement(universal);
        auto* script = new TInterpretScript();
        script->SetPassesCount(1);
        script->SetPass(0);
        script->CreateAndAddClass(&TDesktop::StaticClass(), new TDesktopInterpret());
        auto* labels = new TGeneralTextInterpret();
        labels->SetProcessClassName(QStringLiteral("TStringListElement"));
        labels->PropText = QStringLiteral("POPIS");
        labels->PropX = QStringLiteral("X");
        labels->PropY = QStringLiteral("Y");
        labels->ValHeight = 0.004;
        labels->AbsSize = true;
        labels->ValFont = QStringLiteral("DejaVu Sans");
        script->CreateAndAddClass(&TStringListElement::StaticClass(), labels);
        universal->SetScript(script);
        screen = new TBitmapDevice();
        screen->NewBitmap(QStringLiteral("100,100"));
        screen->Projection()->ChangeProjection({cx, cy}, 1, screen->Page());
        universal->SetDevice(screen);
        universal->SetInput(&content);
        return universal;
    }
    void AddLabel(const QString& name, double x, double y)
    {
        auto* label = new TStringListElement();
        label->AddNameIsValue(QStringLiteral("POPIS=") + name);
        label->AddNameIsValue(QStringLiteral("X=") + QString::number(x, 'f', 6));
        label->AddNameIsValue(QStringLiteral("Y=") + QString::number(y, 'f', 6));
        content.AddElement(label);
    }
    // The printable size of a page of the PDF printer, in metres.
    static QSizeF Printable()
    {
        TPrinter& printer = GetGlobalPrinter();
        const double perMetre = printer.PixelsPerInch() / 0.0254;
        return {printer.PageWidth() / perMetre, printer.PageHeight() / perMetre};
    }

    QTemporaryDir dir;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TOwnerEntity window;   // the map window holding the renderer
    TOwnerEntity content;  // what the renderer draws
    TBitmapDevice* screen = nullptr;
};

TEST_F(PrintTools, ADesktopPrintsPageByPageEachPageWithItsPartOfTheDesktop)
{
    SKIP_WITHOUT_POPPLER();
    // A desktop larger than a page of paper; the tiling the dialog makes
    // (centred on the desktop, scale 1, no overlap) worked out on a device
    // of the printer's printable size; a label at the middle of each page.
    auto* desktop = new TDesktop();
    desktop->SetByDoubleRect({0, 0, 0.5, 0.35});
    desktop->PenWidth = 0.001;
    content.AddElement(desktop);
    const QSizeF paper = Printable();
    TBitmapDevice sized;
    sized.Page()->SetRect(0, 0, 1000, 1000);
    sized.Page()->SetResolution(1000 / paper.width(), 1000 / paper.height());
    TPrintPages layout;
    layout.SetPrintDevice(&sized);
    layout.SetCentering(true);
    layout.SetDesktop(desktop);
    ASSERT_EQ(layout.PagesCount(), 6);
    for (int i = 0; i < 6; ++i) {
        TDrawRectangle* page = layout.GetPrintPage(i);
        AddLabel(QStringLiteral("Dil%1").arg(i + 1), page->CenterX() - 0.02, page->CenterY());
    }
    TUniversalInterpret* renderer = NewRenderer(0.25, 0.175);

    TPrint print;
    print.FileName = Pdf("desktop.pdf");
    print.Title = QStringLiteral("Porostní mapa");
    print.SilentMode = true;
    print.SetInput(renderer);
    print.DoIt();

    EXPECT_FALSE(GetGlobalPrinter().Printing());
    EXPECT_EQ(renderer->Device(), screen);  // the screen device is back
    EXPECT_FALSE(renderer->Printing());
    ASSERT_TRUE(QFile::exists(print.FileName));
    EXPECT_EQ(canvastest::PdfInfoField(print.FileName, QStringLiteral("Pages")), QStringLiteral("6"));
    EXPECT_EQ(
        canvastest::PdfInfoField(print.FileName, QStringLiteral("Title")), QStringLiteral("Porostní mapa"));
    for (int page = 1; page <= 6; ++page) {
        const QString text = canvastest::PdfText(print.FileName, page, page);
        EXPECT_TRUE(text.contains(QStringLiteral("Dil%1").arg(page))) << page << ": " << text.toStdString();
        for (int other = 1; other <= 6; ++other) {
            if (other == page) continue;
            EXPECT_FALSE(text.contains(QStringLiteral("Dil%1").arg(other))) << page;
        }
    }
    // Silent: no question, and no notice of the end.
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_TRUE(ui.interactions(Kind::AskYesNo).empty());

    // The first page as a person sees it: the sheet's edge runs along the
    // lower left of the paper's printable area and the rest is white.
    const QImage image
        = canvastest::PdfPageImage(print.FileName, 1, 50, dir.filePath(QStringLiteral("desktop-p1")));
    ASSERT_FALSE(image.isNull());
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 50);
}

// A window that draws its preview as the plain one does and keeps the
// picture the user saw before answering.
class TPreviewedForm : public TPlainPrintDialogForm {
public:
    int ShowModal() override
    {
        const int result = TPlainPrintDialogForm::ShowModal();
        seen = ImageBitmap()->copy();
        return result;
    }
    static inline QImage seen;
};

// The share of a picture's pixels in that colour.
double Share(const QImage& image, QRgb colour)
{
    qint64 n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return image.isNull() ? 0 : double(n) / (double(image.width()) * image.height());
}

// The preview shows on its page what the page will print: the desktop's
// content drawn by the printing renderer, at every scale, and the page
// stays white where the desktop has nothing; the print itself is as before.
TEST_F(PrintTools, ThePreviewShowsWhatThePagePrints)
{
    SKIP_WITHOUT_POPPLER();
    SetPrintDialogFormFactory([] { return std::make_unique<TPreviewedForm>(); });
    // A green sheet smaller than the paper.
    auto* desktop = new TDesktop();
    desktop->SetByDoubleRect({0, 0, 0.18, 0.26});
    desktop->PenWidth = 0.0005;
    desktop->SetBrush(0x00FF00, 0);
    content.AddElement(desktop);
    TUniversalInterpret* renderer = NewRenderer(0.09, 0.13);

    TPreviewedForm::seen = QImage();
    ui.queueYesNo(true);
    TPrint print;
    print.FileName = Pdf("preview.pdf");
    print.SetInput(renderer);
    print.DoIt();
    const QImage& seen = TPreviewedForm::seen;
    ASSERT_FALSE(seen.isNull());
    seen.save(dir.filePath(QStringLiteral("preview.png")));
    // The sheet takes most of the page, the grey around it aside.
    const double green = Share(seen, 0x00FF00);
    EXPECT_GT(green, 0.2) << "the preview's page shows no content";
    EXPECT_GT(Share(seen, 0xFFFFFF), 0.05) << "the page is not white around the content";
    // The printing renderer drew on its own device again afterwards.
    EXPECT_EQ(renderer->Device(), screen);
    ASSERT_TRUE(QFile::exists(print.FileName));
    EXPECT_EQ(canvastest::PdfInfoField(print.FileName, QStringLiteral("Pages")), QStringLiteral("1"));
    const QImage page
        = canvastest::PdfPageImage(print.FileName, 1, 30, dir.filePath(QStringLiteral("preview-p1")));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(Share(page, 0x00FF00), 0.05);
}

TEST_F(PrintTools, WithoutADesktopTheRendererPrintsWhatTheScreenShowsOnOnePage)
{
    SKIP_WITHOUT_POPPLER();
    AddLabel(QStringLiteral("Stred"), 10, 20);
    TUniversalInterpret* renderer = NewRenderer(10.02, 20);
    TPrint print;
    print.FileName = Pdf("screen.pdf");
    print.SetInput(renderer);
    print.DoIt();
    EXPECT_EQ(canvastest::PdfInfoField(print.FileName, QStringLiteral("Pages")), QStringLiteral("1"));
    EXPECT_TRUE(canvastest::PdfText(print.FileName, 1, 1).contains(QStringLiteral("Stred")));
}

// Three pages of 0.15 x 0.2 m side by side, each smaller than the paper.
class MultiPagePrint : public PrintTools {
protected:
    void SetUp() override
    {
        PrintTools::SetUp();
        SetPrintDialogFormFactory([] { return std::make_unique<TScriptedForm>(); });
        book = new TMultiPageDesktop();
        for (int i = 0; i < 3; ++i) {
            auto* page = new TDesktop();
            page->SetByDoubleRect({i * 0.15, 0, (i + 1) * 0.15, 0.2});
            page->PenWidth = 0.001;
            book->AddElement(page);
        }
        book->FillNumbers();
        content.AddElement(book);
        renderer = NewRenderer(0.225, 0.1);
    }
    QString PrintInto(const char* name)
    {
        TPrint print;
        print.FileName = Pdf(name);
        print.SetInput(renderer);
        print.DoIt();
        EXPECT_EQ(renderer->Input(), &content);  // given back
        return print.FileName;
    }
    TMultiPageDesktop* book = nullptr;
    TUniversalInterpret* renderer = nullptr;
};

TEST_F(MultiPagePrint, EveryPageOnAPageOfItsOwn)
{
    SKIP_WITHOUT_POPPLER();
    const QString pdf = PrintInto("all.pdf");
    EXPECT_EQ(TScriptedForm::shown, 1);
    EXPECT_EQ(canvastest::PdfInfoField(pdf, QStringLiteral("Pages")), QStringLiteral("3"));
    // The end is told once the printer has finished.
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].contains(
        QStringLiteral("\r\rUkončen tisk na \"") + pdf + QStringLiteral("\"\r\rTrvání: ")))
        << Messages()[0].toStdString();
}

TEST_F(MultiPagePrint, OnlyTheChosenPagesPrintAndNoPageIsLeftEmpty)
{
    SKIP_WITHOUT_POPPLER();
    // Page 1 of three: one page, no empty page fed after it.
    TScriptedForm::onlyPages = true;
    TScriptedForm::pages = QStringLiteral("1");
    QString pdf = PrintInto("first.pdf");
    EXPECT_EQ(canvastest::PdfInfoField(pdf, QStringLiteral("Pages")), QStringLiteral("1"));

    // Entries that are no numbers are left out.
    TScriptedForm::pages = QStringLiteral("3, x, 2");
    pdf = PrintInto("two.pdf");
    EXPECT_EQ(canvastest::PdfInfoField(pdf, QStringLiteral("Pages")), QStringLiteral("2"));

    // No page of the desktop chosen: no job, no file.
    TScriptedForm::pages = QStringLiteral("7");
    pdf = PrintInto("none.pdf");
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(GetGlobalPrinter().Aborted());
}

TEST_F(MultiPagePrint, ACancelledDialogPrintsNothing)
{
    TScriptedForm::ok = false;
    const QString pdf = PrintInto("cancel.pdf");
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(GetGlobalPrinter().Printing());
    EXPECT_EQ(renderer->Device(), screen);
}

TEST_F(PrintTools, ARendererWithoutADeviceOrABusyPrinterPrintsNothing)
{
    TUniversalInterpret* renderer = NewRenderer(0, 0);
    TPrint print;
    print.FileName = Pdf("x.pdf");
    print.SetInput(renderer);
    renderer->SetDevice(nullptr);
    print.DoIt();
    renderer->SetDevice(screen);
    TPrinter& printer = GetGlobalPrinter();
    printer.FileName = Pdf("busy.pdf");
    printer.BeginDoc();
    print.DoIt();
    printer.Abort();
    EXPECT_EQ(Messages(),
        (QStringList {
            QStringLiteral("Není nastaveno zařízení interpretru"), QStringLiteral("Dosud se tiskne")}));
    EXPECT_FALSE(QFile::exists(Pdf("x.pdf")));
    // No renderer: nothing at all.
    print.SetInput(&content);
    print.DoIt();
    EXPECT_EQ(Messages().size(), 2);
}

// The dialog tool on a printer device of 0.200 x 0.287 m of paper.
class PrintDialog : public PrintTools {
protected:
    void SetUp() override
    {
        PrintTools::SetUp();
        device = new TPrintDevice();
        device->Page()->SetRect(0, 0, 200, 287);
        device->Page()->SetResolution(1000, 1000);
        desktop = new TDesktop();
        desktop->SetByDoubleRect({0, 0, 0.9, 0.6});
        holder.AddElement(device);
        holder.AddElement(desktop);
        tool = std::make_unique<TPrintDialogTool>();
        tool->SetPrintDevice(device);
        tool->SetInput(desktop);
        form = tool->Form();
    }
    TOwnerEntity holder;
    TPrintDevice* device = nullptr;
    TDesktop* desktop = nullptr;
    std::unique_ptr<TPrintDialogTool> tool;
    TPrintDialogForm* form = nullptr;
};

TEST_F(PrintDialog, ThePreviewHoldsThePrinterPagesAndARedFrameOnTheDesktop)
{
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(tool->DeskTop(), desktop);
    auto* preview = dynamic_cast<TDesktop*>(tool->Input());
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->Count(), 2);
    EXPECT_EQ(preview->Get(0), tool->PrintPages());
    EXPECT_EQ(tool->Output(), tool->PrintPages());
    auto* frame = dynamic_cast<TDrawRectangle*>(preview->Get(1));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->PenColor, 255);
    EXPECT_EQ(frame->BrushStyle, 1);
    EXPECT_DOUBLE_EQ(frame->PenWidth, 0.002);
    EXPECT_DOUBLE_EQ(frame->MaxX(), 0.9);
    EXPECT_EQ(tool->PrintPages()->PagesCount(), 15);  // 5 x 3 pages at scale 1
    // Only a desktop is taken.
    TText other;
    tool->SetInput(&other);
    EXPECT_EQ(tool->DeskTop(), desktop);
}

TEST_F(PrintDialog, FitToPageScaleOverlapAndCentring)
{
    // 5 mm of overlap, then fit: 0.9 / (0.2 - 2 x 0.005) = 4.74.
    form->SetOverlapText(QStringLiteral("5"));
    tool->on_tm_PrintOverlapChanged();
    EXPECT_DOUBLE_EQ(tool->PrintPages()->Overlap(), 0.005);
    form->SetFitToPage(true);
    tool->on_tm_FitToPage();
    EXPECT_NEAR(tool->Scale(), 0.9 / 0.19, 1e-12);
    EXPECT_EQ(form->ScaleText(), QStringLiteral("4") + DecimalSeparator() + QStringLiteral("74"));
    // Fitted: the desktop on one page.
    EXPECT_EQ(tool->PrintPages()->PagesCount(), 1);

    // A scale typed in lifts the fit button.
    form->SetScaleText(QStringLiteral("2"));
    tool->on_tm_PrintScaleChanged();
    EXPECT_DOUBLE_EQ(tool->Scale(), 2);
    EXPECT_FALSE(form->FitToPage());
    // Not a number: nothing changes.
    form->SetScaleText(QStringLiteral("dva"));
    tool->on_tm_PrintScaleChanged();
    EXPECT_DOUBLE_EQ(tool->Scale(), 2);
    // Fit only while its button is down.
    tool->on_tm_FitToPage();
    EXPECT_DOUBLE_EQ(tool->Scale(), 2);

    // An overlap of 15 in the dialog is 0.015 m of paper; a text that is no
    // whole number changes nothing.
    form->SetFitToPage(true);
    form->SetOverlapText(QStringLiteral("15"));
    tool->on_tm_PrintOverlapChanged();
    EXPECT_DOUBLE_EQ(tool->PrintPages()->Overlap(), 0.015);
    EXPECT_FALSE(form->FitToPage());
    form->SetOverlapText(QStringLiteral("1,5"));
    tool->on_tm_PrintOverlapChanged();
    EXPECT_DOUBLE_EQ(tool->PrintPages()->Overlap(), 0.015);
    // Overlaps that leave the paper no room: fitting changes nothing.
    form->SetOverlapText(QStringLiteral("100"));
    tool->on_tm_PrintOverlapChanged();
    form->SetFitToPage(true);
    tool->on_tm_FitToPage();
    EXPECT_DOUBLE_EQ(tool->Scale(), 2);

    form->SetCenterPage(true);
    form->SetOverlapText(QStringLiteral("0"));
    tool->on_tm_PrintOverlapChanged();
    tool->on_tm_CenterPage();
    EXPECT_TRUE(tool->PrintPages()->Centering());
    EXPECT_NEAR(tool->PrintPages()->CenterX(), 0.45, 1e-9);
}

TEST_F(PrintDialog, LineRasterisingIsKeptInTheEnginesIniFile)
{
    form->SetRasterLines(true);
    tool->on_tm_RasterLines();
    EXPECT_TRUE(device->RasterizeLinesByKavra());
    const QString ini = dir.filePath(QStringLiteral("Kavra01.ini"));
    EXPECT_TRUE(dx::ini::TIniFile(ini).ReadBool(
        QStringLiteral("PRINT"), QStringLiteral("RasterizeLinesByKavra"), false));

    // The next dialog starts with it.
    auto next = std::make_unique<TPrintDialogTool>();
    auto* other = new TPrintDevice();
    holder.AddElement(other);
    other->Page()->SetRect(0, 0, 200, 287);
    other->Page()->SetResolution(1000, 1000);
    next->SetPrintDevice(other);
    next->SetInput(desktop);
    next->SilentMode = true;
    next->DoIt();
    EXPECT_TRUE(next->Form()->RasterLines());
    EXPECT_TRUE(other->RasterizeLinesByKavra());
}

TEST_F(PrintDialog, SilentModePrintsWithoutAskingAndACancelLeavesNoOutput)
{
    tool->SilentMode = true;
    tool->FileName = QStringLiteral("C:\\Tisk\\mapa.pdf");
    tool->DoIt();
    EXPECT_TRUE(ui.interactions(Kind::AskYesNo).empty());
    EXPECT_EQ(tool->Output(), tool->PrintPages());
    EXPECT_EQ(form->Caption(), QStringLiteral("Tisk: mapa.pdf"));
    EXPECT_TRUE(form->TheEnd);
    EXPECT_TRUE(form->SilentMode());
    EXPECT_TRUE(form->CenterPage());
    EXPECT_TRUE(tool->PrintPages()->Centering());
    EXPECT_FALSE(form->PagesVisible());  // one desktop: no page choice

    // Asked, the user says no: no output, nothing left of the preview.
    auto asked = std::make_unique<TPrintDialogTool>();
    asked->SetPrintDevice(device);
    asked->SetInput(desktop);
    ui.queueYesNo(false);
    asked->DoIt();
    EXPECT_EQ(asked->Output(), nullptr);
    EXPECT_EQ(asked->Input(), nullptr);
    ASSERT_EQ(ui.interactions(Kind::AskYesNo).size(), 1u);
    EXPECT_EQ(ui.interactions(Kind::AskYesNo)[0].caption, QStringLiteral("Příprava tisku: "));
}

TEST_F(PrintDialog, TheWindowsTimerClosesItOnceThePrinterHasFinished)
{
    tool->DoIt();  // the headless user says no by default
    EXPECT_TRUE(tool->TimerStep());

    auto printing = std::make_unique<TPrintDialogTool>();
    printing->SetPrintDevice(device);
    printing->SetInput(desktop);
    printing->SilentMode = true;
    printing->DoIt();
    printing->SetStartTime(QDateTime::currentDateTime());
    EXPECT_FALSE(printing->Form()->StartText().isEmpty());
    TPrinter& printer = GetGlobalPrinter();
    printer.FileName = Pdf("timer.pdf");
    printer.BeginDoc();
    EXPECT_FALSE(printing->TimerStep());
    EXPECT_EQ(printing->Form()->TimeText(), QStringLiteral("0:00:00"));
    printer.Abort();
    EXPECT_TRUE(printing->TimerStep());
    EXPECT_FALSE(printing->Form()->TimerRunning());
    EXPECT_FALSE(printing->Visible());
}

// ---- the dynamic print ----

TEST_F(PrintTools, TheDynamicPrintDrawsTheViewOntoTheOpenJobsPage)
{
    SKIP_WITHOUT_POPPLER();
    AddLabel(QStringLiteral("Pohled"), 10, 20);
    TUniversalInterpret* renderer = NewRenderer(10.02, 20);
    TDynamicPrint print;
    EXPECT_EQ(GetPublishedObjectProp(&print, QStringLiteral("Interpret")), nullptr);
    print.DoIt();
    EXPECT_EQ(print.Error, TDynamicPrint::kNoRenderer);
    EXPECT_TRUE(SetPublishedObjectProp(&print, QStringLiteral("Interpret"), renderer));
    print.SetInterpret(nullptr);  // none keeps the renderer
    EXPECT_EQ(print.Interpret(), renderer);

    // No job open: nothing, but the tiling switch is taken.
    print.Tiled = true;
    print.DoIt();
    EXPECT_EQ(print.Error, TDynamicPrint::kNoJob);
    EXPECT_TRUE(renderer->Tile());
    EXPECT_EQ(renderer->Device(), screen);

    // A job begun through the tool, the view drawn onto its page, the job
    // ended: one page with the label, the screen device given back.
    print.Tiled = false;
    GetGlobalPrinter().FileName = Pdf("dynamic.pdf");
    SetPublishedPropText(&print, QStringLiteral("BeginDoc"), QStringLiteral("True"));
    print.DoIt();
    EXPECT_EQ(print.Error, TDynamicPrint::kPrinted);
    EXPECT_EQ(renderer->Device(), screen);
    EXPECT_FALSE(renderer->Printing());
    EXPECT_FALSE(renderer->Tile());
    SetPublishedPropText(&print, QStringLiteral("EndDoc"), QStringLiteral("True"));
    EXPECT_EQ(canvastest::PdfInfoField(Pdf("dynamic.pdf"), QStringLiteral("Pages")), QStringLiteral("1"));
    EXPECT_TRUE(canvastest::PdfText(Pdf("dynamic.pdf"), 1, 1).contains(QStringLiteral("Pohled")));

    // A renderer without a device.
    renderer->SetDevice(nullptr);
    print.DoIt();
    EXPECT_EQ(print.Error, TDynamicPrint::kNoDevice);
}

TEST_F(PrintTools, TheDynamicPrintFitsADesktopToThePaper)
{
    auto* desktop = new TDesktop();
    desktop->SetByDoubleRect({0, 0, 400, 300});
    content.AddElement(desktop);
    TUniversalInterpret* renderer = NewRenderer(0, 0);
    TBitmapDevice paper;
    paper.NewBitmap(QStringLiteral("200,200"));
    paper.Page()->SetResolution(1, 1);  // 200 x 200 of paper
    TDynamicPrint print;
    print.SetInterpret(renderer);
    print.PrintDesktop(&paper);
    EXPECT_DOUBLE_EQ(paper.Projection()->Scale(), 1);
    EXPECT_DOUBLE_EQ(paper.Projection()->Center_X(), 200);
    print.FitToPage = true;
    print.PrintDesktop(&paper);
    EXPECT_DOUBLE_EQ(paper.Projection()->Scale(), 2);
    EXPECT_DOUBLE_EQ(paper.Projection()->Center_Y(), 150);
}

}  // namespace
