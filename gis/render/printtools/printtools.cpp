/*
 * Prints what a renderer shows, by lending the renderer a print device and handing its screen
 * device back afterwards. The full run starts a job itself and looks in the renderer's input: a
 * desktop or a multi-page desktop goes through a dialog tool that works out print pages and scale,
 * and other content is drawn once with the screen's centre and scale. The dialog tool then stays
 * on as the progress window until its timer step finds the printer idle. A second, smaller print
 * tool draws one page into a job that is already open. The tools refer to each other's objects by
 * element handles that are looked up and null-checked at use, while the global printer is shared
 * state.
 */
#include "gis/render/printtools/printtools.h"

#include "core/model/messages.h"
#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "gis/engine/options.h"
#include "gis/geometry/rectentity.h"
#include "gis/maptools/registration.h"
#include "gis/render/devices/printdevice.h"
#include "gis/render/interpretscript.h"
#include "gis/render/print/desktop.h"
#include "gis/render/print/desktopinterpret.h"
#include "gis/render/print/registration.h"
#include "gis/render/printtools/printdialogform.h"
#include "gis/render/printtools/registration.h"
#include "gis/render/universal.h"
#include "gis/tools/graphicform.h"
#include "gui/canvas/printer.h"
#include "platform/ini/inifile.h"
#include "platform/ui/userinteraction.h"

#include <cmath>

namespace {

const char* const kUnitDialog = "T_tiscre";
const char* const kUnitPrint = "T_tiscre";

// A null element and an element of another type both come back as null, so callers need just one
// test.
template <class T> T* Referred(quint32 handle) { return dynamic_cast<T*>(ElementFromHandle(handle)); }

QString FilePart(const QString& name)
{
    // The later of the two separators wins, so mixed paths work: in "C:\a/b.pdf" they stand at 2
    // and 4, the cut is 4 and "b.pdf" remains. A name without a separator is returned whole, and
    // one ending in a separator gives an empty text.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? name : name.mid(cut + 1);
}

QString TimeText(const QTime& t) { return t.toString(QStringLiteral("H:mm:ss")); }

QString ElapsedText(const QDateTime& start)
{
    // An invalid start, or one later than the present clock, counts as zero time.
    const qint64 ms = start.isValid() ? std::max<qint64>(0, start.msecsTo(QDateTime::currentDateTime())) : 0;
    // A QTime holds less than a day, so whole days are dropped and 25 hours read "1:00:00". The
    // remainder, at most 86399999 ms, also fits the int.
    return TimeText(QTime(0, 0).addMSecs(int(ms % (24 * 3600 * 1000))));
}

// The printer the jobs go to: the file of a PDF job, else the chosen
// printer's name.
QString PrinterName()
{
    TPrinter& printer = GetGlobalPrinter();
    // Where the job went: the file or printer the print dialog chose too.
    if (!printer.LastTarget().isEmpty()) return printer.LastTarget();
    if (!printer.FileName.isEmpty()) return printer.FileName;
    // The name only fills a message to the user, so a failing printer query or an index outside
    // the list gives an empty name instead of an error.
    try {
        const QStringList printers = printer.Printers();
        const int i = printer.PrinterIndex();
        return i >= 0 && i < printers.size() ? printers.at(i) : QString();
    } catch (const std::exception&) {
        return QString();
    }
}

const QString kIniSection = QStringLiteral("PRINT");
const QString kIniRasterKey = QStringLiteral("RasterizeLinesByKavra");

// Whether the page rectangle holds a part of the desktop (an area, not
// only an edge).
bool HoldsPartOf(const TRectEntity& page, const TRectEntity& desktop)
{
    const TDoubleRect r = page.InterSectByRect(desktop.DoubleRect());
    // The comparison is strict: where a page ends at x = 0.2 and the desktop begins at 0.2, the
    // common part has MinX equal to MaxX and the page does not count.
    return r.MaxX > r.MinX && r.MaxY > r.MinY;
}

// The default interpret script, from the engine's script creator when this
// program has it, else one that draws desktops.
TInterpretScript* DefaultInterpretScript()
{
    // The creator is found by its registered name, so this code does not depend on its type. An
    // exception, or an output that is no interpret script, falls through to the script built
    // below.
    if (GetKavraClass(QStringLiteral("TUniversalOrvikScriptCreator"))) {
        std::unique_ptr<TElement> made(
            CreateRegisteredElement(QStringLiteral("TUniversalOrvikScriptCreator")));
        if (auto* creator = dynamic_cast<TTool*>(made.get())) {
            try {
                creator->DoIt();
                if (auto* script = dynamic_cast<TInterpretScript*>(creator->Output())) return script;
            } catch (const std::exception&) {
            }
        }
    }
    // The fallback has a single pass, number 0, and one rule: elements of class TDesktop are drawn
    // by a TDesktopInterpret.
    auto* script = new TInterpretScript();
    script->SetPassesCount(1);
    script->SetPass(0);
    script->CreateAndAddClass(&TDesktop::StaticClass(), new TDesktopInterpret());
    return script;
}

}  // namespace

// ---------------------------------------------------------------- print dialog tool

KAVRA_IMPLEMENT(TPrintDialogTool, kUnitDialog)

void TPrintDialogTool::DescribeClass(TClassBuilder<TPrintDialogTool>& b)
{
    using E = TPrintDialogTool;
    b.prop(
        "MultiPage", [](E* e) { return e->MultiPage; }, [](E* e, bool v) { e->MultiPage = v; });
    b.prop(
        "SilentMode", [](E* e) { return e->SilentMode; }, [](E* e, bool v) { e->SilentMode = v; });
    b.prop(
        "FileName", [](E* e) { return e->FileName; }, [](E* e, const QString& v) { e->FileName = v; });
    b.readOnly("PrintPages", [](E* e) { return e->PrintPages(); }).never();
    // The scale lives in the print pages, not in this tool, so it is read and written through the
    // methods.
    b.prop(
         "Scale", [](E* e) { return e->Scale(); }, [](E* e, double v) { e->SetScale(v); })
        .never();
    b.prop(
         "Visible", [](E* e) { return e->Visible(); }, [](E* e, bool v) { e->SetVisible(v); })
        .never();
    // The value is a day count from 30 December 1899 with the time as its fraction: 1.5 becomes
    // 129600000 ms, which is 31 December 1899 at 12:00. Rounding keeps a fraction that is not
    // exact in binary from landing a millisecond short.
    b.writeOnly("StartTime", [](E* e, double days) {
         e->SetStartTime(
             QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(qint64(std::llround(days * 86400000.0))));
     }).never();
    b.writeOnly("PageNo", [](E* e, const QString& v) { e->SetPageNo(v); }).never();
}

// The order matters: attaching the device needs both the window and the device, and attaching the
// renderer needs the device.
TPrintDialogTool::TPrintDialogTool()
{
    CreateForm();
    CreateDevice();
    AttachDevice();
    CreateInterpret();
    AttachInterpret();
}

TPrintDialogTool::~TPrintDialogTool()
{
    // The device must let go of the window's bitmap before the window goes.
    if (auto* device = dynamic_cast<TBitmapDevice*>(Device())) device->SetBitmap(nullptr);
    m_form.reset();
}

void TPrintDialogTool::CreateForm()
{
    m_form = NewPrintDialogForm();
    if (m_form) m_form->SetTool(this);
}

void TPrintDialogTool::CreateDevice() { SetDevice(new TImageCanvasDevice()); }

void TPrintDialogTool::AttachDevice()
{
    auto* device = dynamic_cast<TBitmapDevice*>(Device());
    if (!device || !m_form) return;
    try {
        QImage* bitmap = m_form->ImageBitmap();
        // A device that already draws into this bitmap and has a handle is left as it is. The test
        // matters because SetVisible comes here again on each change, and a window that now offers
        // another bitmap is bound anew.
        if (bitmap != device->Bitmap() || !device->Handle()) device->SetBitmap(bitmap);
        device->SetupPage(this);
    } catch (const std::exception&) {
    }
}

void TPrintDialogTool::CreateInterpret()
{
    auto* universal = new TUniversalInterpret();
    universal->SetScript(DefaultInterpretScript());
    SetInterpret(universal);
}

void TPrintDialogTool::AttachInterpret()
{
    if (TInterpret* interpret = Interpret()) interpret->SetDevice(Device());
}

TDesktop* TPrintDialogTool::DeskTop() const { return Referred<TDesktop>(m_desktop); }

TInterpret* TPrintDialogTool::PrintedBy() const { return Referred<TInterpret>(m_printedBy); }

void TPrintDialogTool::SetPrintedBy(TInterpret* renderer) { m_printedBy = ElementHandle(renderer); }

TPrintDevice* TPrintDialogTool::PrintDevice() const { return Referred<TPrintDevice>(m_printDevice); }

void TPrintDialogTool::SetPrintDevice(TPrintDevice* device)
{
    m_printDevice = ElementHandle(device);
    // The pages are looked up by handle and not through PrintPages(), which would create them
    // here, before the caller has finished setting up the tool.
    if (auto* pages = Referred<TPrintPages>(m_printPages)) pages->SetPrintDevice(device);
}

TPrintPages* TPrintDialogTool::PrintPages()
{
    TPrintDevice* device = PrintDevice();
    if (!device) return nullptr;
    // Existing pages are returned as they are. MultiPage is therefore read only when the pages are
    // made and has to be set before the first call, which SetInput already causes once there is a
    // print device.
    if (auto* pages = Referred<TPrintPages>(m_printPages)) return pages;
    auto* pages = new TPrintPages();
    pages->SetName(QStringLiteral("PrintPages"));
    pages->SetPrintDevice(device);
    pages->SetMultiPage(MultiPage);
    AddElement(pages);
    m_printPages = ElementHandle(pages);
    SetOutput(pages);
    return pages;
}

void TPrintDialogTool::SetInput(TElement* e)
{
    auto* desktop = ElementAs<TDesktop>(e);
    if (!desktop) return;
    // The old preview goes only after the new input has proved to be a desktop. The call also
    // clears m_desktop, so the new handle must be stored after it.
    DropPreview();
    m_desktop = ElementHandle(desktop);
    try {
        auto* preview = new TDesktop();
        preview->SetName(QStringLiteral("Náhled"));
        AddElement(preview);
        m_preview = ElementHandle(preview);
        // Without a print device there are no pages and the preview holds the frame alone, so
        // SetPrintDevice has to come before SetInput.
        if (TPrintPages* pages = PrintPages()) {
            preview->AddElement(pages);
            pages->SetDesktop(desktop);
        }
        auto* frame = new TDrawRectangle();
        frame->SetByDoubleRect(desktop->DoubleRect());
        frame->SetBrush(0, 1);
        frame->SetPen(255, 0);
        frame->PenWidth = 0.002;
        preview->AddElement(frame);
        // This comes after both the pages and the frame are added, so that the preview's rectangle
        // takes in both.
        preview->ResetAndUpdate();
        // The base version is named on purpose: the preview is itself a TDesktop, so this class's
        // SetInput would take it for a new desktop to print, drop it and begin again.
        TInteractiveTool::SetInput(preview);
    } catch (const std::exception&) {
    }
}

void TPrintDialogTool::DropPreview()
{
    // The tool lets go of the preview as its input before the preview is freed, so that the base
    // class is not left holding a dead element.
    TInteractiveTool::SetInput(nullptr);
    if (auto* preview = Referred<TDesktop>(m_preview)) FreeElement(preview);
    m_preview = 0;
    m_desktop = 0;
}

// Gives 1 while there is no print device. The call may create the print pages, which is why it is
// not const.
double TPrintDialogTool::Scale()
{
    TPrintPages* pages = PrintPages();
    return pages ? pages->Scale() : 1;
}

void TPrintDialogTool::SetScale(double scale)
{
    if (TPrintPages* pages = PrintPages()) pages->SetScale(scale);
}

bool TPrintDialogTool::Visible() const { return m_form && m_form->Visible(); }

void TPrintDialogTool::SetVisible(bool visible)
{
    if (!m_form) return;
    try {
        m_form->SetVisible(visible);
        AttachDevice();
    } catch (const std::exception&) {
    }
}

void TPrintDialogTool::SetStartTime(const QDateTime& time)
{
    if (!m_form) return;
    // The start is kept in the window because TimerStep measures the elapsed time from it.
    m_form->Start = time;
    m_form->SetStartText(TimeText(time.time()));
}

void TPrintDialogTool::SetPageNo(const QString& text)
{
    if (m_form) m_form->SetCaption(text);
}

std::vector<int> TPrintDialogTool::PageList() const
{
    std::vector<int> list;
    // An empty list can mean that the choice of pages is off, or that it is on with no usable
    // number. A caller that must tell these apart also asks the form's OnlyPages().
    if (!m_form || !m_form->OnlyPages()) return list;
    for (const QString& item : m_form->PagesText().split(QLatin1Char(','))) {
        bool ok = false;
        // Ranges are not expanded: "1, 3,x,5-7" gives 1 and 3, since neither "x" nor "5-7" is an
        // integer. Order and duplicates are kept, and numbers are not compared with the page
        // count.
        const int n = item.trimmed().toInt(&ok);
        if (ok) list.push_back(n);
    }
    return list;
}

void TPrintDialogTool::PreviewChanged()
{
    if (auto* preview = Referred<TDesktop>(m_preview)) preview->ResetAndUpdate();
    PostMsg(tm_ReView, this, nullptr, false);
}

void TPrintDialogTool::DoIt()
{
    if (!Input() || !m_form) return;
    const QString job = FilePart(FileName);
    TPrintDevice* device = PrintDevice();
    bool raster = false;
    // Without a readable setting the lines are not rasterised; a failing ini file does not stop
    // the print.
    try {
        raster = dx::ini::TIniFile(EngineIniFileName()).ReadBool(kIniSection, kIniRasterKey, false);
    } catch (const std::exception&) {
    }
    m_form->SetRasterLines(raster);
    if (device) device->SetRasterizeLinesByKavra(raster);
    // Each run starts centred. Window and pages are set together so that the check box and the
    // layout agree, and the preview's rectangle is then worked out again for the pages' new
    // places.
    m_form->SetCenterPage(true);
    if (TPrintPages* pages = PrintPages()) pages->SetCentering(true);
    if (auto* preview = Referred<TDesktop>(m_preview)) preview->ResetAndUpdate();
    m_form->SetPagesVisible(MultiPage);
    m_form->SetSilentMode(SilentMode);
    m_form->SetCaption(QStringLiteral("Příprava tisku: ") + job);
    // In silent mode the modal step is skipped and the run goes on as if OK had been chosen, with
    // the scale and overlap the pages already have.
    if (!SilentMode && m_form->ShowModal() != kPrintDialogOK) {
        // A null output is how TPrint learns that the user gave up.
        SetOutput(nullptr);
        // The device lets go of the bitmap first, because the bitmap belongs to the window freed
        // on the next line.
        if (auto* bitmapDevice = dynamic_cast<TBitmapDevice*>(Device())) bitmapDevice->SetBitmap(nullptr);
        m_form.reset();
        DropPreview();
        // The pages were added to the preview that has just been dropped, so they are looked up
        // again by handle and freed only if they are still there.
        if (auto* pages = Referred<TPrintPages>(m_printPages)) FreeElement(pages);
        m_printPages = 0;
        SetOutput(nullptr);
        return;
    }
    m_form->SetCaption(QStringLiteral("Tisk: ") + job);
    m_form->ShowModeless();
    // TimerStep reports the end of the print only when this flag is set, so a window that never
    // got past the dialog stays quiet.
    m_form->TheEnd = true;
    m_form->StartTimer();
    SetOutput(PrintPages());
}

bool TPrintDialogTool::TimerStep()
{
    if (!m_form) return true;
    TPrinter& printer = GetGlobalPrinter();
    if (printer.Printing()) {
        m_form->SetTimeText(ElapsedText(m_form->Start));
        return false;
    }
    // The timer stops before the message is shown, so that no further step comes in while the user
    // is reading it.
    m_form->StopTimer();
    // An aborted job closes its window without a report, as a silent one does.
    if (m_form->TheEnd && !m_form->SilentMode() && !printer.Aborted()) {
        const QString text = DateTimeToText(NowAsDateTime()) + QStringLiteral("\r\r")
            + QStringLiteral("Ukončen tisk na ") + QLatin1Char('"') + PrinterName() + QLatin1Char('"')
            + QStringLiteral("\r\r") + QStringLiteral("Trvání: ") + ElapsedText(m_form->Start);
        dx::ui::ui().message(text);
    }
    m_form->SetVisible(false);
    return true;
}

void TPrintDialogTool::HandleMessage(TKavraMessage*& message, bool& handled)
{
    TInteractiveTool::HandleMessage(message, handled);
    // The base class receives the message by reference and may clear it, so it is tested again
    // before use.
    if (!message) return;
    switch (message->Message) {
    case tm_FitToPage:
        on_tm_FitToPage();
        break;
    case tm_PrintScaleChanged:
        on_tm_PrintScaleChanged();
        break;
    case tm_PrintOverlapChanged:
        on_tm_PrintOverlapChanged();
        break;
    case tm_CenterPage:
        on_tm_CenterPage();
        break;
    // Rasterising and repainting are marked as handled here; the other cases leave the flag as the
    // base class set it.
    case tm_RasterLines:
        on_tm_RasterLines();
        handled = true;
        break;
    case tm_Repaint:
        if (m_form) m_form->RefreshImage();
        handled = true;
        break;
    default:
        break;
    }
}

void TPrintDialogTool::on_tm_QuitTask(TKavraMessage*& message, bool& handled)
{
    // Timer, bitmap, window and preview are let go in this order before the base class deals with
    // the end of the task. Later calls then find m_form null and do nothing with the window.
    if (m_form) m_form->StopTimer();
    if (auto* device = dynamic_cast<TBitmapDevice*>(Device())) device->SetBitmap(nullptr);
    m_form.reset();
    DropPreview();
    TInteractiveTool::on_tm_QuitTask(message, handled);
}

void TPrintDialogTool::On_tm_Review(TKavraMessage*& message, bool& handled)
{
    // A redraw asked for while the printing renderer draws the preview
    // waits for the next one.
    if (m_drawingPrinted) return;
    auto* preview = ElementAs<TRectEntity>(Input());
    TDevice* device = Device();
    if (!preview || !device || !preview->IsValid()) return;
    try {
        device->SetupPage(this);
        device->Page()->SetColor(0x808080);
        // The preview's whole rectangle is fitted to the device page at each redraw, so pages
        // moved by a new scale or overlap stay in view.
        device->Projection()->ChangeProjectionByRect(preview->DoubleRect(), device->Page());
    } catch (const std::exception&) {
        return;
    }
    // The pages and the frame are drawn first and the printing renderer afterwards, so that its
    // drawing lies over the pages.
    TInteractiveTool::On_tm_Review(message, handled);
    DrawPrinted(device);
}

void TPrintDialogTool::DrawPrinted(TDevice* device)
{
    TInterpret* printed = PrintedBy();
    // A renderer that is busy, or that is this tool's own, is left out, since lending it the
    // device now would disturb a drawing under way.
    if (!printed || printed == Interpret() || printed->Busy()) return;
    // The renderer draws onto the preview's device in the preview's
    // projection, that is onto the printer pages where they will print it,
    // and gets its own device back.
    TDevice* own = printed->Device();
    // While this is set, On_tm_Review returns at once, so a redraw asked for during the drawing
    // cannot start a second one inside it.
    m_drawingPrinted = true;
    try {
        printed->Reset(device);
        printed->DoIt();
    } catch (const std::exception&) {
    }
    // Reached after a failed drawing too, so the renderer gets its own device back either way.
    printed->Reset(own);
    m_drawingPrinted = false;
    device->Close();
}

void TPrintDialogTool::on_tm_FitToPage()
{
    TPrintPages* pages = PrintPages();
    TDesktop* desktop = DeskTop();
    TPrintDevice* device = PrintDevice();
    if (!m_form || !m_form->FitToPage() || !pages || !desktop || !device) return;
    // The overlap is taken off both sides. Paper of 0.21 by 0.297 with an overlap of 0.005 leaves
    // 0.2 by 0.287.
    const double width = device->RealWidth() - 2 * pages->Overlap();
    const double height = device->RealHeight() - 2 * pages->Overlap();
    // Paper the overlaps leave no room on fits nothing.
    if (!(width > 0) || !(height > 0)) return;
    // The larger ratio is taken so that both directions fit: a desktop of 100 by 100 on 0.2 by
    // 0.287 gives 500 and about 348.4, so the scale is 500.
    const double scale = std::max(desktop->Width() / width, desktop->Height() / height);
    m_form->SetScaleText(QString::number(scale, 'f', 2).replace(QLatin1Char('.'), DecimalSeparator()));
    // The pages get the exact scale; only the text in the window is rounded to two decimals.
    pages->SetScale(scale);
    PreviewChanged();
}

void TPrintDialogTool::on_tm_PrintScaleChanged()
{
    TPrintPages* pages = PrintPages();
    if (!m_form || !pages) return;
    const QString text = m_form->ScaleText().trimmed();
    // Text that is not a number, such as a half-typed entry, leaves the former scale in force.
    if (!IsFloatText(text)) return;
    pages->SetScale(TextToFloat(text));
    // A scale typed by hand replaces the fitted one, so the fit option is switched off.
    m_form->SetFitToPage(false);
    PreviewChanged();
}

void TPrintDialogTool::on_tm_PrintOverlapChanged()
{
    TPrintPages* pages = PrintPages();
    if (!m_form || !pages) return;
    bool ok = false;
    const int millimetres = ParseWholeInt(m_form->OverlapText().trimmed(), ok);
    if (!ok) return;
    // The window takes whole millimetres and the pages take metres: "5" becomes 0.005.
    pages->SetOverlap(millimetres / 1000.0);
    // A scale fitted with the old overlap no longer matches the paper, so fitting is switched off
    // and the scale stays as it is.
    m_form->SetFitToPage(false);
    PreviewChanged();
}

void TPrintDialogTool::on_tm_CenterPage()
{
    TPrintPages* pages = PrintPages();
    if (!m_form || !pages) return;
    pages->SetCentering(m_form->CenterPage());
    PreviewChanged();
}

void TPrintDialogTool::on_tm_RasterLines()
{
    if (!m_form) return;
    const bool raster = m_form->RasterLines();
    // The choice is stored for the next run, where DoIt reads it. If writing fails the user is
    // told, and the choice still applies to the present print.
    try {
        dx::ini::TIniFile ini(EngineIniFileName());
        ini.WriteBool(kIniSection, kIniRasterKey, raster);
    } catch (const std::exception& e) {
        dx::ui::ui().message(ExceptionText(e), dx::ui::MessageKind::Error);
    }
    if (TPrintDevice* device = PrintDevice()) device->SetRasterizeLinesByKavra(raster);
    PreviewChanged();
}

// ---------------------------------------------------------------- print

KAVRA_IMPLEMENT(TPrint, kUnitPrint)

void TPrint::DescribeClass(TClassBuilder<TPrint>& b)
{
    using E = TPrint;
    b.prop(
        "FileName", [](E* e) { return e->FileName; }, [](E* e, const QString& v) { e->FileName = v; });
    b.prop(
        "SilentMode", [](E* e) { return e->SilentMode; }, [](E* e, bool v) { e->SilentMode = v; });
    b.prop(
        "Title", [](E* e) { return e->Title; }, [](E* e, const QString& v) { e->Title = v; });
}

namespace {

// Runs the renderer once onto the device it has been given.
void RunOn(TInterpret* renderer, TPrintDevice* device)
{
    // The renderer stays on this device afterwards; TPrint::DoIt gives it the screen device back
    // once the pages are done.
    renderer->Reset(device);
    renderer->DoIt();
}

// The dialog tool of a print run, freed unless handed over as the
// progress window.
struct TDialogHold {
    TPrintDialogTool* dialog = nullptr;
    ~TDialogHold() { delete dialog; }
    // Emptying the member leaves the destructor nothing to delete, so ownership passes to the
    // caller.
    TPrintDialogTool* Release()
    {
        TPrintDialogTool* d = dialog;
        dialog = nullptr;
        return d;
    }
};

}  // namespace

void TPrint::DoIt()
{
    auto* renderer = dynamic_cast<TInterpret*>(Input());
    if (!renderer) return;
    TDevice* screen = renderer->Device();
    if (!screen) {
        dx::ui::ui().message(QStringLiteral("Není nastaveno zařízení interpretru"));
        return;
    }
    TPrinter& printer = GetGlobalPrinter();
    // There is one global printer, so a second job is refused while one is running.
    if (printer.Printing()) {
        dx::ui::ui().message(QStringLiteral("Dosud se tiskne"));
        return;
    }
    printer.FileName = FileName;
    TPrintDevice* device = nullptr;
    // A cancelled print ends quietly and other failures are reported. The renderer has not been
    // changed yet, so there is nothing to put back.
    try {
        device = new TPrintDevice(Title);
    } catch (const EPrintCancelled&) {
        return;
    } catch (const std::exception& e) {
        dx::ui::ui().message(
            QStringLiteral("Problémy s přípravou tisku: ") + ExceptionText(e), dx::ui::MessageKind::Error);
        return;
    }
    TPrintDialogTool* progress = nullptr;
    const bool printing = renderer->Printing();
    renderer->SetPrinting(true);
    try {
        TPageProjection* from = screen->Projection();
        TPageProjection* to = device->Projection();
        to->SetVirtualScale(from->VirtualScale());
        // This projection serves the plain case as it stands; both desktop cases replace it before
        // each page they draw.
        to->ChangeProjection(from->CenterPoint(), from->Scale(), device->Page());
        auto* held = dynamic_cast<TEntity*>(renderer->Input());
        TDesktop* desktop = held ? held->FindChild<TDesktop>() : nullptr;
        // A desktop takes precedence: a multi-page desktop is looked for only when the input holds
        // no plain one.
        TMultiPageDesktop* book = held && !desktop ? held->FindChild<TMultiPageDesktop>() : nullptr;
        if (desktop) {
            PrintDesktop(renderer, device, desktop);
        } else if (book) {
            PrintMultiPageDesktop(renderer, device, book);
        } else {
            RunOn(renderer, device);
        }
        // The handle is set as the last step of either desktop method. If a page fails before
        // that, the method's own hold frees the dialog tool and the handle is still 0.
        progress = Referred<TPrintDialogTool>(m_dialog);
    } catch (const std::exception& e) {
        printer.Abort();
        delete Referred<TPrintDialogTool>(m_dialog);
        dx::ui::ui().message(
            QStringLiteral("Problémy s tiskem: ") + ExceptionText(e), dx::ui::MessageKind::Error);
    }
    m_dialog = 0;
    // The renderer goes back to the screen before the print device is deleted, otherwise it would
    // keep a pointer to a freed device.
    renderer->Reset(screen);
    renderer->SetPrinting(printing);
    delete device;
    renderer->PostMsgToOwners(tm_EndOfPrint, nullptr, false);
    if (progress) LeaveProgressWindow(progress);
}

void TPrint::PrintDesktop(TInterpret* renderer, TPrintDevice* device, TDesktop* desktop)
{
    TPrinter& printer = GetGlobalPrinter();
    TDialogHold hold {new TPrintDialogTool()};
    TPrintDialogTool* dialog = hold.dialog;
    // The device comes first, because SetInput creates the print pages only when a device is
    // known.
    dialog->SetPrintDevice(device);
    dialog->SetInput(desktop);
    dialog->SetPrintedBy(renderer);
    dialog->SilentMode = SilentMode;
    dialog->FileName = FileName;
    dialog->DoIt();
    if (!dialog->Output()) {
        printer.Abort();
        return;
    }
    TPrintPages* pages = dialog->PrintPages();
    dialog->SetStartTime(QDateTime::currentDateTime());
    // The pages are gathered before any is drawn, so the total for the caption is known and feeds
    // fall only between printed pages: with 6 pages of which 4 hold part of the desktop, NewPage
    // runs 3 times.
    std::vector<TDrawRectangle*> toPrint;
    for (int i = 0; i < pages->PagesCount(); ++i)
        if (TDrawRectangle* page = pages->GetPrintPage(i); page && HoldsPartOf(*page, *desktop))
            toPrint.push_back(page);
    const int count = int(toPrint.size());
    for (int i = 0; i < count; ++i) {
        if (i > 0) printer.NewPage();
        if (count > 1)
            dialog->SetPageNo(QStringLiteral("Tisk strany č. %1 (%2)").arg(printer.PageNumber()).arg(count));
        // Each sheet is the same drawing seen through another window: the projection is centred on
        // that page's rectangle at the chosen print scale.
        device->Projection()->ChangeProjection(
            {toPrint[size_t(i)]->CenterX(), toPrint[size_t(i)]->CenterY()}, pages->Scale(), device->Page());
        RunOn(renderer, device);
        // Lets the progress window repaint and react between pages.
        ProcessPendingMessages();
    }
    pages->FreePages();
    if (count == 0) printer.Abort();
    // The tool is given up only now, so that an exception in the loop above still frees it.
    m_dialog = ElementHandle(hold.Release());
}

void TPrint::PrintMultiPageDesktop(TInterpret* renderer, TPrintDevice* device, TMultiPageDesktop* book)
{
    TPrinter& printer = GetGlobalPrinter();
    TDialogHold hold {new TPrintDialogTool()};
    TPrintDialogTool* dialog = hold.dialog;
    // Set before the device and the input, since the print pages take the value over when they are
    // created.
    dialog->MultiPage = true;
    dialog->SetPrintDevice(device);
    dialog->SetInput(book->GetDesktopPage(0));
    dialog->SilentMode = SilentMode;
    dialog->FileName = FileName;
    dialog->DoIt();
    TPrintPages* pages = dialog->Output() ? dialog->PrintPages() : nullptr;
    if (!pages || !pages->GetPrintPage(0) || !book->GetDesktopPage(0)) {
        printer.Abort();
        return;
    }
    const std::vector<int> list = dialog->PageList();
    // Kept apart from the list: with the option on and no valid number nothing matches, no page is
    // printed and the job is aborted below.
    const bool onlyListed = dialog->Form() && dialog->Form()->OnlyPages();
    const TDrawRectangle* firstPrinted = pages->GetPrintPage(0);
    const TDesktop* firstPage = book->GetDesktopPage(0);
    // The shift between print page and desktop page is measured on the first page and reused for
    // the rest: centres 0.105 and 0.1 give 0.005, so a page centred at 0.5 is printed around
    // 0.505.
    const double dx = firstPrinted->CenterX() - firstPage->CenterX();
    const double dy = firstPrinted->CenterY() - firstPage->CenterY();
    const double scale = pages->Scale();
    dialog->SetStartTime(QDateTime::currentDateTime());

    TElement* input = renderer->Input();
    const int count = book->PageCount();
    int printed = 0;
    try {
        for (int p = 0; p < count; ++p) {
            TDesktop* page = book->GetDesktopPage(p);
            book->SetActualPage(page);
            // Listed numbers start at 1 while p starts at 0. The loop follows the book, so "3,1,3"
            // prints page 1 and then page 3, once each.
            if (onlyListed && std::find(list.begin(), list.end(), p + 1) == list.end()) continue;
            // Counts printed pages rather than p, so skipped pages at the start cause no empty
            // sheet.
            if (printed > 0) printer.NewPage();
            device->Projection()->ChangeProjection(
                {page->CenterX() + dx, page->CenterY() + dy}, scale, device->Page());
            dialog->SetPageNo(QStringLiteral("Tisk strany č. %1 (%2)").arg(p + 1).arg(count));
            renderer->SetInput(page);
            RunOn(renderer, device);
            ProcessPendingMessages();
            ++printed;
        }
    } catch (...) {
        // The renderer gets its original input back before the error travels on to DoIt, which
        // aborts the job and reports it.
        renderer->SetInput(input);
        throw;
    }
    renderer->SetInput(input);
    // The pages have been drawn by now, so a failure to free the layout does not spoil the job.
    try {
        pages->FreePages();
    } catch (const std::exception&) {
    }
    if (printed == 0) printer.Abort();
    m_dialog = ElementHandle(hold.Release());
}

void TPrint::LeaveProgressWindow(TPrintDialogTool* dialog)
{
    TPrintDialogForm* form = dialog->Form();
    // A window with a running timer closes itself through its own steps. Otherwise one step is
    // made here, and the tool is deleted only if that step says the window has closed.
    if (form && form->HasTimer() && form->TimerRunning()) return;
    if (dialog->TimerStep()) delete dialog;
}

void RegisterPrintToolClasses()
{
    static bool done = false;
    if (done) return;
    // Set before the calls below, so a nested or repeated call returns at once.
    done = true;
    RegisterPrintCompositionClasses();
    RegisterMapToolClasses();
    RegisterKavraClass<TPrintDialogTool>();
    RegisterKavraClass<TPrint>();
    RegisterKavraClass<TDynamicPrint>();
}

// ---------------------------------------------------------------- dynamic print

KAVRA_IMPLEMENT(TDynamicPrint, "t_DynamicPrint")

void TDynamicPrint::DescribeClass(TClassBuilder<TDynamicPrint>& b)
{
    using E = TDynamicPrint;
    b.prop("Interpret", &E::Interpret, &E::SetInterpret);
    b.prop(
        "Tiled", [](E* e) { return e->Tiled; }, [](E* e, bool v) { e->Tiled = v; });
    b.prop(
        "FitToPage", [](E* e) { return e->FitToPage; }, [](E* e, bool v) { e->FitToPage = v; });
    // These three act on the global printer when written, and the written value is ignored: false
    // opens a job just as true does. DoIt expects a job opened beforehand.
    b.writeOnly("BeginDoc", [](E*, bool) { GetGlobalPrinter().BeginDoc(); }).never();
    b.writeOnly("EndDoc", [](E*, bool) { GetGlobalPrinter().EndDoc(); }).never();
    b.writeOnly("NewPage", [](E*, bool) { GetGlobalPrinter().NewPage(); }).never();
}

TInterpret* TDynamicPrint::Interpret() const { return dynamic_cast<TInterpret*>(Input()); }

void TDynamicPrint::SetInterpret(TInterpret* renderer)
{
    if (renderer) SetInput(renderer);
}

void TDynamicPrint::DoIt()
{
    Error = kPrinted;
    TInterpret* renderer = Interpret();
    if (!renderer) {
        Error = kNoRenderer;
        return;
    }
    auto* universal = dynamic_cast<TUniversalInterpret*>(renderer);
    if (universal) universal->SetTile(Tiled);
    TDevice* screen = renderer->Device();
    if (!screen) {
        Error = kNoDevice;
        return;
    }
    // This tool neither opens nor ends the job and feeds no page; it only draws onto the page that
    // is current.
    if (!GetGlobalPrinter().Printing()) {
        Error = kNoJob;
        return;
    }
    std::unique_ptr<TPrintDevice> device;
    const bool printing = renderer->Printing();
    try {
        BackupDevice = screen;
        device.reset(TPrintDevice::CreateExternalPrint());
        renderer->SetPrinting(true);
        TPageProjection* from = screen->Projection();
        TPageProjection* to = device->Projection();
        to->ChangeProjection(from->CenterPoint(), from->Scale(), device->Page());
        to->SetVirtualScale(from->VirtualScale());
        renderer->Reset(device.get());
    } catch (const Exception&) {
        Error = kSetUpFailed;
        renderer->SetPrinting(printing);
        BackupDevice = nullptr;
        return;
    }
    // A failed drawing is only noted in Error; the steps after it still run and return the
    // renderer to its screen device.
    try {
        auto* held = dynamic_cast<TEntity*>(renderer->Input());
        if (held && held->FindChild<TDesktop>())
            PrintDesktop(device.get());
        else
            renderer->DoIt();
    } catch (const Exception&) {
        Error = kDrawingFailed;
    }
    // The screen device goes back before the print device is freed, so the renderer does not point
    // at a deleted one.
    renderer->Reset(screen);
    BackupDevice = nullptr;
    device.reset();
    renderer->SetPrinting(printing);
    renderer->PostMsgToOwners(tm_EndOfPrint, nullptr, false);
    if (universal) universal->SetTile(false);
}

void TDynamicPrint::PrintDesktop(TDevice* device)
{
    TInterpret* renderer = Interpret();
    auto* held = renderer ? dynamic_cast<TEntity*>(renderer->Input()) : nullptr;
    TDesktop* desktop = held ? held->FindChild<TDesktop>() : nullptr;
    if (!desktop || !device) return;
    double scale = 1;
    // Paper without a usable size keeps scale 1, which also avoids a division by zero. A desktop
    // 0.42 wide and 0.297 high on paper 0.21 by 0.297 gives 1 and 2, so 2 is used; a desktop
    // smaller than the paper gives a value below 1 and is enlarged.
    if (FitToPage && device->RealWidth() > 0 && device->RealHeight() > 0)
        scale = std::max(desktop->Height() / device->RealHeight(), desktop->Width() / device->RealWidth());
    device->Projection()->ChangeProjection({desktop->CenterX(), desktop->CenterY()}, scale, device->Page());
    // There is no Reset here: the renderer must already have been lent this device, as DoIt does
    // before calling.
    renderer->DoIt();
}
