/*
 * Shows, recolours, deletes, loads and shifts the georeferenced rasters of one map layer, and
 * fills raster collections from a folder. In the editor a click picks rasters, ShowDialog runs
 * TRasterDialog on them and acts on the Result it leaves, and a shift takes three more clicks
 * before DoShift copies the file with a moved origin. The dialog may recolour rasters but frees
 * none: it answers through Result, Directory and a cleared Input. The editor's folder load and
 * TLoadRasters share ScanRasterFolder. Marks on the map are XOR drawing, so a second XORDraw in an
 * unchanged state erases the first.
 */
#include "gis/tools/raster/rastertools.h"

#include "core/model/messages.h"
#include "core/model/registry.h"
#include "gis/geometry/page.h"
#include "gis/raster/raster.h"
#include "gis/render/devices/device.h"
#include "gis/render/interpret.h"
#include "gis/tools/interaction.h"
#include "platform/raster/rasterfile.h"
#include "platform/raster/rasterwriter.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace {

const char* const kUnit = "t_RasterManipulator";
// Message numbers have to agree with what the receivers test for. kDropFile is also received here:
// AddRasterFile posts it and HandleMessage picks it up.
constexpr int kModelChanged = 29;
constexpr int kReView = 34;
constexpr int kReViewByElement = 35;
constexpr int kBreakAndReView = 36;
constexpr int kLogText = 8;
constexpr int kDropFile = 77;
constexpr qint32 kGrey = 11184810;
constexpr qint32 kLightGrey = 12632256;

const char* const kNoLibrary
    = "S největší pravděpodobností nemáte nainstalované rastrové knihovny, tak je probůh nainstalujte!";
const char* const kShiftFailed = "Chyba posunu rastru!";

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// A number as the dialog writes it: plain decimals, no exponent.
QString Decimal(double v)
{
    // Format 'f' with 6 places always gives a decimal point, so cutting zeros stops there and
    // cannot eat into the whole part: 100 becomes "100.000000", then "100.", then "100"; 0.25
    // stays "0.25". Anything that rounds to nothing at six places shows as 0.
    QString s = QString::number(v, 'f', 6);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s;
}

// A new raster of the file, active; none when it cannot be opened without
// an error or carries no georeference (then the reason is in why).
TRaster* OpenGeoRaster(const QString& path, qint32 color, int tolerated, QString* why = nullptr)
{
    // Owned here until the last line, so the refusals below free the half-opened raster; on
    // success the caller gets it and must hand it to an owner.
    auto raster = std::make_unique<TRaster>();
    try {
        raster->SetColor(color);
        raster->SetFileName(path);
        raster->SetName(path);
        raster->SetActive(true);
    } catch (const std::exception& e) {
        if (why) *why = QString::fromUtf8(e.what());
        return nullptr;
    }
    // A raster can fail without an exception, so its error code and Active are looked at as well.
    // Codes up to tolerated pass.
    if (raster->Error() > tolerated || !raster->Active()) {
        if (why) *why = raster->ErrorText() + QLatin1Char(' ') + raster->ErrorDetail();
        return nullptr;
    }
    if (!raster->GeoRaster()) {
        if (why) *why = QStringLiteral("rastr nemá georeferenci");
        return nullptr;
    }
    return raster.release();
}

// The rasters of the folder (its files in name order): each file of a
// kind wanted opened in the colour and, when that succeeds and it carries
// a georeference, handed to take. listed gets the number of the folder's
// entries first, step the index and file of each before it is looked at.
void ScanRasterFolder(const QString& folder, qint32 color, const std::function<bool(const QString&)>& wanted,
    const std::function<void(int)>& listed, const std::function<void(int, const QFileInfo&)>& step,
    const std::function<void(TRaster*)>& take)
{
    // Subfolders are listed too and count in the number given to listed; the loop then skips them
    // without a step, so the indexes given to step may have gaps but stay below that number.
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    listed(int(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        const QFileInfo& entry = entries[i];
        if (entry.isDir()) continue;
        // Called before the kind is tested, so progress also moves over files that are not
        // rasters.
        step(i, entry);
        // The suffix is passed in upper case, so wanted has to compare with upper-case names: both
        // a.tif and a.TIF arrive as TIF.
        if (!wanted(entry.suffix().toUpper())) continue;
        // Tolerates no error code at all, unlike on_tm_DropFile, which lets code 1 pass. A file
        // that fails is skipped without a report, since no reason is asked for.
        if (TRaster* raster = OpenGeoRaster(entry.absoluteFilePath(), color, 0)) take(raster);
    }
}

// Frees an element the entity held unless another owner holds it.
void FreeChild(TEntity* entity, TElement* e) { entity->FreeElement(e); }

}  // namespace

// Takes the numbers of TRaster::RasTyp. They are not those of the export's RAS_TYP, where anything
// but 0 means 24-bit colour.
QString RasterTypeText(int rasTyp)
{
    switch (rasTyp) {
    case 0:
        return Text("Binární rastr");
    case 1:
        return Text("8 bitový šedotónový rastr");
    case 2:
        return Text("8 bitový barevný rastr");
    case 3:
        return Text("4 bitový šedotónový rastr");
    case 4:
        return Text("4 bitový barevný rastr");
    case 5:
        return Text("24 bitový barevný rastr");
    default:
        return Text("Neznámý");
    }
}

// The CCITT codings are not consecutive: 4 is LZW and lies between Group 4 (3) and the modified
// Group 3 (5).
QString RasterCompressionText(int compres)
{
    switch (compres) {
    case 0:
        return Text("Nekomprimovaný");
    case 1:
        return Text("Packbits");
    case 2:
        return Text("CCITT Group 3");
    case 3:
        return Text("CCITT Group 4");
    case 4:
        return Text("LZW");
    case 5:
        return Text("CCITT Group 3 modifikovaná");
    default:
        return Text("Neznámá");
    }
}

// Upper case because ScanRasterFolder raises the suffix before it asks. Both folder loads use this
// list, TLoadRasters only when its filter is "*".
const QStringList& RasterFileKinds()
{
    static const QStringList kinds {QStringLiteral("RAS"), QStringLiteral("RAK"), QStringLiteral("CIT"),
        QStringLiteral("TIF"), QStringLiteral("BMP"), QStringLiteral("JPG")};
    return kinds;
}

// Alternates between two prefixes so that the result never has the name of the file it is made
// from: a.tif gives shcit_a.cit, that gives shcit1_a.cit, and that gives shcit_a.cit again.
// Repeated shifts thus use two files at most instead of growing the name. DoShift relies on this
// to read one file while writing the other.
QString ShiftedRasterName(const QString& fileName)
{
    // Either kind of slash ends the folder. With neither, lastIndexOf gives -1, the folder is
    // empty and the whole text is the name.
    const qsizetype slash
        = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const QString folder = fileName.left(slash + 1);
    QString name = fileName.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place is part of the name, not the start of a suffix, so the name never
    // becomes empty here.
    if (dot > 0) name.truncate(dot);
    if (name.startsWith(QLatin1String("shcit1_"), Qt::CaseInsensitive))
        name = QStringLiteral("shcit_") + name.mid(7);
    else if (name.startsWith(QLatin1String("shcit_"), Qt::CaseInsensitive))
        name = QStringLiteral("shcit1_") + name.mid(6);
    else
        name = QStringLiteral("shcit_") + name;
    return folder + name + QStringLiteral(".cit");
}

// ---------------------------------------------------------------- TRasterDialog

KAVRA_IMPLEMENT(TRasterDialog, kUnit)

void TRasterDialog::DescribeClass(TClassBuilder<TRasterDialog>& b)
{
    using D = TRasterDialog;
    b.readOnly("RasterLayer", &D::RasterLayer).never();
    b.prop(
         "Color", [](D* d) { return d->Color; }, [](D* d, qint32 v) { d->Color = v; })
        .never();
    b.prop(
         "AllColor", [](D* d) { return d->AllColor; }, [](D* d, qint32 v) { d->AllColor = v; })
        .never();
    b.prop(
         "AllRasters", [](D* d) { return d->AllRasters; }, [](D* d, bool v) { d->AllRasters = v; })
        .never();
    b.prop(
         "Directory", [](D* d) { return d->Directory; }, [](D* d, const QString& v) { d->Directory = v; })
        .never();
    b.prop(
         "Next", [](D* d) { return d->Next; }, [](D* d, bool v) { d->Next = v; })
        .never();
}

// No raster as the input is a valid state: DoIt then shows the page for all rasters.
TRaster* TRasterDialog::Raster() const { return dynamic_cast<TRaster*>(Input()); }

// The layer comes in through Output, which ShowDialog sets before each run; DoIt needs it to
// colour all rasters.
TEntity* TRasterDialog::RasterLayer() const { return dynamic_cast<TEntity*>(Output()); }

QStringList TRasterDialog::PageLines() const
{
    // Without a raster, or on the page for all rasters, there is nothing to describe and the list
    // is empty.
    TRaster* r = Raster();
    if (!r || AllRasters) return {};
    return {Text("Soubor: ") + r->DisplayName(), Text("Velikost: ") + QString::number(r->FileSize()),
        Text("Typ: ") + RasterTypeText(r->RasTyp()),
        Text("Komprimace: ") + RasterCompressionText(r->Compres()),
        Text("Dlaždice: ") + (r->Tiled() ? Text("Ano") : Text("Ne")),
        Text("Šířka v pixlech: ") + QString::number(r->PixelWidth()),
        Text("Výška v pixlech: ") + QString::number(r->PixelHeight()),
        Text("Šířka pixelu v m: ") + Decimal(r->HorizRes()),
        Text("Výška pixelu v m: ") + Decimal(r->VertRes())};
}

QString TRasterDialog::DeleteCaption() const
{
    return AllRasters ? Text("Odstranit všechny rastry z modelu") : Text("Odstranit rastr z modelu");
}

TRasterDialog::TRasterDialog() = default;

// The panel was made on the dialog's form, so it goes while the base part of the dialog is still
// whole.
TRasterDialog::~TRasterDialog() { m_panel.reset(); }

// Empty until other code assigns a maker. CreateForm tests for that, and without a maker the
// dialog asks through AskWithoutWindow.
TRasterDialog::TPanelMaker& TRasterDialog::PanelMaker()
{
    static TPanelMaker maker;
    return maker;
}

std::unique_ptr<TToolForm> TRasterDialog::CreateForm()
{
    std::unique_ptr<TToolForm> form = TKavraDialog::CreateForm();
    auto* dialog = dynamic_cast<TDialogForm*>(form.get());
    // Stays null when the form is not a TDialogForm or no maker is set; DoIt takes that as the
    // sign to ask without a window.
    m_panel = dialog && PanelMaker() ? PanelMaker()(*dialog, *this) : nullptr;
    return form;
}

void TRasterDialog::DoIt()
{
    Result = 0;
    TRaster* r = Raster();
    // Decided anew on each run from the input; a value set from outside beforehand is lost.
    AllRasters = r == nullptr;
    // A bilevel raster shows its colour; any other the light grey of a
    // panel that cannot be changed.
    if (r) Color = r->RasTyp() == TRaster::rtBilevel ? r->Color() : kLightGrey;
    // Must come before m_panel is tested, because CreateForm is what sets it.
    Form();
    TDialogForm* form = m_panel ? DialogForm() : nullptr;
    if (form) {
        m_panel->Show(*this);
        Result = form->ShowModal();
        // The page the user left open counts: an OK there colours all
        // rasters, a delete removes them all.
        AllRasters = r == nullptr || m_panel->AllRastersPage();
        // Read back whatever the button was, so ShowDialog gets the folder even after a cancel;
        // the colours reach the rasters only through the OK branch below.
        Color = m_panel->Color();
        AllColor = m_panel->AllColor();
        Directory = m_panel->Directory();
    } else {
        Result = AskWithoutWindow();
    }
    if (Result == rdOK) {
        if (AllRasters) {
            // A cleared input tells ShowDialog that the answer concerns all rasters, even if the
            // dialog was opened on one of them.
            SetInput(nullptr);
            if (TEntity* layer = RasterLayer())
                for (int i = 0; i < layer->Count(); ++i)
                    if (auto* raster = dynamic_cast<TRaster*>(layer->Get(i))) raster->SetColor(AllColor);
        } else if (r && r->RasTyp() == TRaster::rtBilevel) {
            // Only a bilevel raster takes the colour. For any other, Color holds the light grey
            // set above, which must not end up in the raster.
            r->SetColor(Color);
        }
    } else if (Result == rdDelete && AllRasters) {
        // Nothing is deleted here. With the input cleared ShowDialog empties the layer; with it
        // kept, it deletes that one raster.
        SetInput(nullptr);
    }
}

// Asks for the same answers as the window, by number. It changes no colour, so an OK applies Color
// and AllColor as they stood. A cancel, text that is no number, or a choice not offered counts as
// rdStorno.
int TRasterDialog::AskWithoutWindow()
{
    // The typed number is compared with the rd constants directly, so the digits in these texts
    // have to agree with them. The gaps are choices that belong to the other page or are not on
    // offer.
    QStringList choices {Text("1 OK"), Text("2 Storno"), Text("3 ") + DeleteCaption()};
    QString caption;
    QStringList lines;
    if (AllRasters) {
        caption = Text("Všechny rastry");
        lines << Text("Cesta k rastrům: ") + Directory;
        choices << Text("4 Z adresáře načíst rastry");
    } else {
        caption = Text("Rastr");
        lines = PageLines();
        choices << Text("6 Posun");
        if (Next) choices << Text("8 Další rastr ->");
    }
    const QString prompt
        = lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + choices.join(QStringLiteral(", "));
    const std::optional<QString> answer = dx::ui::ui().inputText(caption, prompt, QStringLiteral("1"));
    if (!answer) return rdStorno;
    bool ok = false;
    const int result = answer->trimmed().toInt(&ok);
    if (!ok) return rdStorno;
    // Mirrors the choices listed above: loading only for all rasters, shifting only for one, and
    // the next raster only if there is one. A choice added to the text has to be allowed here too.
    const bool allowed = result == rdOK || result == rdStorno || result == rdDelete
        || (AllRasters && result == rdLoad)
        || (!AllRasters && (result == rdShift || (Next && result == rdNext)));
    if (!allowed) return rdStorno;
    // Loading needs a folder, so backing out of the folder choice cancels the whole answer and
    // leaves Directory alone.
    if (result == rdLoad) {
        const std::optional<QString> folder
            = dx::ui::ui().chooseFolder(Text("Výběr složky rastrů..."), Directory);
        if (!folder) return rdStorno;
        Directory = *folder;
    }
    return result;
}

// ---------------------------------------------------------------- TRasterManipulator

KAVRA_IMPLEMENT(TRasterManipulator, kUnit)

void TRasterManipulator::DescribeClass(TClassBuilder<TRasterManipulator>& b)
{
    using M = TRasterManipulator;
    b.prop(
        "RasterLayerName", [](M* m) { return m->RasterLayerName; },
        [](M* m, const QString& v) { m->RasterLayerName = v; });
    b.prop(
        "Directory", [](M* m) { return m->Directory; }, [](M* m, const QString& v) { m->Directory = v; });
    b.prop("AuxDevice", &M::AuxDevice, &M::SetAuxDevice).never();
    // Writing these two properties is a command: true, or a folder name, rebuilds the layer at
    // once. Writing false does nothing.
    b.writeOnly("RastersForDevice", &M::SetRastersForDevice).never();
    b.writeOnly("RastersForDeviceDirectory", &M::SetRastersForDeviceDirectory).never();
    b.prop(
         "DropRastersCount", [](M* m) { return qint32(m->DropRastersCount); },
         [](M* m, qint32 v) { m->DropRastersCount = v; })
        .never();
    // Goes through the setter, so a change from outside changes the cursor as well.
    b.prop(
         "SelStatus", [](M* m) { return qint32(m->SelStatus()); }, [](M* m, qint32 v) { m->SetSelStatus(v); })
        .never();
    b.prop(
         "X1", [](M* m) { return m->X1; }, [](M* m, double v) { m->X1 = v; })
        .never();
    b.prop(
         "Y1", [](M* m) { return m->Y1; }, [](M* m, double v) { m->Y1 = v; })
        .never();
    b.prop(
         "X2", [](M* m) { return m->X2; }, [](M* m, double v) { m->X2 = v; })
        .never();
    b.prop(
         "Y2", [](M* m) { return m->Y2; }, [](M* m, double v) { m->Y2 = v; })
        .never();
}

// The steps of a shift: 0 idle, 1 waiting for the first point, 2 for the second, 3 for the
// confirming click. The value doubles as the cursor index.
void TRasterManipulator::SetSelStatus(int v)
{
    m_selStatus = v;
    SetCursorIndex(v);
}

void TRasterManipulator::SetRastersForDevice(bool v)
{
    if (v) ReadRastersForDevice();
}

void TRasterManipulator::SetRastersForDeviceDirectory(const QString& directory)
{
    Directory = directory;
    ReadRastersForDevice();
}

TEntity* TRasterManipulator::RasterLayer() const { return FindLevel(RasterLayerName); }

TRaster* TRasterManipulator::Raster() const { return dynamic_cast<TRaster*>(Input()); }

void TRasterManipulator::RegisterCursors()
{
    // Four names for the four steps 0 to 3 of SetSelStatus, which hands the step on as the cursor
    // index, so their order counts.
    for (const char* name : {"RAS", "POINTOLD1", "POINTOLD2", "OK"}) NewCursorname(QString::fromLatin1(name));
}

void TRasterManipulator::On_Activate()
{
    TGraphicEditor::On_Activate();
    EditorStatus = gesSelect;
    m_selStatus = 0;
}

void TRasterManipulator::HandleMessage(TKavraMessage*& message, bool& handled)
{
    TGraphicEditor::HandleMessage(message, handled);
    // The base class gets the message first and by reference, so it may have cleared it; hence the
    // test before it is read.
    if (message && message->Message == kDropFile) on_tm_DropFile(message, handled);
}

// Only posts the request. True does not mean that the raster opened: on_tm_DropFile decides that
// and reports a refusal as log text.
bool TRasterManipulator::AddRasterFile(const QString& fileName)
{
    PostTextMsg(kDropFile, fileName, this);
    return true;
}

// Posts no message, so a caller that wants the map redrawn or the change of the model announced
// does that itself, as ShowDialog does after its deletes.
bool TRasterManipulator::FreeRaster(const QString& name)
{
    TEntity* layer = RasterLayer();
    if (!layer) return false;
    TElement* e = layer->FindElementName(name);
    if (!e) return false;
    FreeChild(layer, e);
    return true;
}

void TRasterManipulator::FreeAllRasters()
{
    if (TEntity* layer = RasterLayer()) layer->FreeAll();
}

// With gesSelect a click picks; with gesEdit it moves the shift one step on. Left clicks go 1 to 2
// (first point), 2 to 3 (second point), then a third click anywhere carries out the shift. A right
// click at any step gives the shift up.
void TRasterManipulator::On_tm_MouseUp(TKavraMessage*& message, bool& handled)
{
    auto* m = dynamic_cast<TKavraMouseEvent*>(message);
    TPageProjection* p = Projection();
    if (!m || !p) return;
    handled = true;
    const double x = p->GetModelX(m->FX), y = p->GetModelY(m->FY);
    if (EditorStatus == gesSelect) {
        Pick(x, y, m->FButton == mbLeft);
        return;
    }
    if (EditorStatus != gesEdit) return;
    // Erases the marks while the step and points are still those they were drawn with; after the
    // change below the second pass would draw something else and leave the old marks behind.
    XORDraw();
    if (m->FButton == mbRight) {
        SetSelStatus(0);
        EditorStatus = gesSelect;
        return;
    }
    switch (m_selStatus) {
    case 1:
        X1 = x;
        Y1 = y;
        SetSelStatus(2);
        XORDraw();
        break;
    case 2:
        X2 = x;
        Y2 = y;
        SetSelStatus(3);
        XORDraw();
        break;
    default:
        DoShift();
        SetSelStatus(0);
        EditorStatus = gesSelect;
        break;
    }
}

// A right click, or a left click beside all rasters, finds nothing and so opens the dialog for all
// rasters. Where rasters overlap, the last in the layer is offered first.
void TRasterManipulator::Pick(double x, double y, bool left)
{
    SetInput(nullptr);
    TEntity* layer = RasterLayer();
    if (!layer) return;
    std::vector<TRaster*> found;
    if (left)
        for (int i = 0; i < layer->Count(); ++i)
            if (auto* r = dynamic_cast<TRaster*>(layer->Get(i)); r && r->PointIsInside(x, y))
                found.push_back(r);
    if (!found.empty()) SetInput(found.back());
    // Highlights the picked raster. ShowDialog expects this highlight to be on and takes it off
    // again.
    XORDraw();
    ShowDialog(found);
}

void TRasterManipulator::ShowDialog(const std::vector<TRaster*>& found)
{
    auto* dialog = dynamic_cast<TRasterDialog*>(Dialog());
    TEntity* layer = RasterLayer();
    int result = 0;
    if (dialog) {
        // Runs from the last raster found down to the first: with three found, index goes 2, 1, 0,
        // and Next is offered at 2 and 1 only. With none found it starts at -1 and the dialog gets
        // no raster.
        int index = int(found.size()) - 1;
        for (;;) {
            dialog->Directory = Directory;
            dialog->Next = index > 0;
            dialog->SetInput(index >= 0 ? found[size_t(index)] : nullptr);
            dialog->SetOutput(layer);
            dialog->DoIt();
            result = dialog->Result;
            if (result == TRasterDialog::rdNext && index > 0) {
                // The highlight is erased on the old raster before the input changes and drawn on
                // the new one after it.
                XORDraw();
                --index;
                SetInput(found[size_t(index)]);
                XORDraw();
                continue;
            }
            break;
        }
        // Taken over before the answer is handled, since ReadRastersForDevice below reads the
        // folder from here.
        Directory = dialog->Directory;
    }
    // Takes off the last highlight. The editor's own input is still the raster, even if the dialog
    // cleared its input, so the pass hits the same rectangle. It has to come before a delete,
    // which frees that raster.
    XORDraw();
    TRaster* raster = Raster();
    // The dialog may have let go of the raster (the all-rasters page).
    if (dialog && !dialog->Input()) raster = nullptr;
    switch (result) {
    case TRasterDialog::rdOK:
        if (raster)
            PostMsgToOwners(kReViewByElement, raster, false);
        else
            PostMsgToOwners(kReView, nullptr, false);
        PostMsg(kModelChanged, nullptr, nullptr, false);
        break;
    case TRasterDialog::rdDelete:
        if (!raster) {
            FreeAllRasters();
            PostMsgToOwners(kReView, nullptr, false);
        } else {
            // The raster is gone by the time the area is redrawn, so the message carries a
            // rectangle of its own, copied before the raster is freed.
            auto* region = new TRectEntity();
            region->SetByDoubleRect(raster->DoubleRect());
            SetInput(nullptr);
            if (layer) FreeChild(layer, raster);
            PostMsgToOwners(kReViewByElement, region, true);
        }
        PostMsg(kModelChanged, nullptr, nullptr, false);
        break;
    case TRasterDialog::rdLoad:
        ReadRastersForDevice();
        break;
    case TRasterDialog::rdShift:
        if (raster) {
            // The first step of the shift. The raster stays the editor's input, because gesEdit
            // skips the clearing at the end and DoShift needs it three clicks later.
            SetSelStatus(1);
            EditorStatus = gesEdit;
        }
        break;
    default:
        break;
    }
    if (EditorStatus == gesSelect) SetInput(nullptr);
}

// Writes a copy of the raster's file with its origin moved by the vector from (X1, Y1) to (X2,
// Y2), then points the raster at the copy. The source file stays as it is. Nothing about the
// raster changes until the copy has succeeded.
bool TRasterManipulator::DoShift()
{
    TRaster* raster = Raster();
    if (!raster) return false;
    const QString oldName = raster->FileName();
    const QString source = RasterFileOnDisk(oldName);
    // The copy lies in the folder of the file found on disk, under an absolute path, even if the
    // raster holds a relative name.
    const QString target = QFileInfo(source).absolutePath() + QLatin1Char('/')
        + QFileInfo(ShiftedRasterName(source)).fileName();
    // A failure leaves the raster as it was (shown, its file and name) and
    // tells why.
    auto fail = [&](const QString& reason) {
        PostTextMsg(kLogText, reason);
        dx::ui::ui().message(Text(kShiftFailed) + QLatin1Char('\n') + reason);
        return false;
    };
    QString reason;
    if (!dx::raster::InitRasterLibrary(&reason)) {
        if (!reason.isEmpty()) PostTextMsg(kLogText, reason);
        dx::ui::ui().message(Text(kNoLibrary));
        return false;
    }
    // Another raster's file is not written over (a.tif and a.bmp beside
    // each other both shift into shcit_a.cit).
    if (TEntity* layer = RasterLayer())
        for (int i = 0; i < layer->Count(); ++i)
            if (auto* other = dynamic_cast<TRaster*>(layer->Get(i)); other && other != raster
                && QFileInfo(RasterFileOnDisk(other->FileName())) == QFileInfo(target))
                return fail(QStringLiteral("Soubor %1 patří rastru %2; posunutý rastr ho nepřepíše.")
                                .arg(target, other->GetName()));
    std::unique_ptr<dx::raster::RasterFile> file = dx::raster::RasterFile::Open(source, &reason);
    if (!file) return fail(reason);
    dx::raster::GeoReference geo = file->Info().geo;
    // Opened only for its georeference, and closed before CopyRaster reads the same file by its
    // path.
    file.reset();
    ProcessPendingMessages();
    // The map holds the national grid as (-Y, -X): the georeference moves by
    // the vector from the first point to the second.
    geo.originX += X2 - X1;
    geo.originY += Y2 - Y1;
    if (!dx::raster::CopyRaster(source, target, geo, &reason)) return fail(reason);
    ProcessPendingMessages();
    auto region = std::make_unique<TRectEntity>();
    // The old rectangle is saved now, as the raster gives the new one once it has the new file.
    region->SetByDoubleRect(raster->DoubleRect());
    // Switched off before the file name changes and on again after it, so the raster opens the
    // copy with its new place.
    raster->SetActive(false);
    raster->SetFileName(target);
    // A raster named by its file keeps being named by it.
    if (raster->GetName() == oldName) raster->SetName(target);
    raster->SetActive(true);
    const TDoubleRect before = region->DoubleRect(), after = raster->DoubleRect();
    // Covers the old and the new place together, so one redraw clears the first and paints the
    // second: 0 to 100 shifted by 30 redraws 0 to 130.
    region->SetByDoubleRect({std::min(before.MinX, after.MinX), std::min(before.MinY, after.MinY),
        std::max(before.MaxX, after.MaxX), std::max(before.MaxY, after.MaxY)});
    PostMsg(kModelChanged, nullptr, nullptr, false);
    PostMsgToOwners(kReViewByElement, region.release(), true);
    return true;
}

// Replaces the layer's content with the rasters of Directory. The folder is checked before the
// layer is emptied, so a wrong folder costs nothing but a message.
void TRasterManipulator::ReadRastersForDevice()
{
    TEntity* layer = RasterLayer();
    if (!layer) return;
    auto* dialog = dynamic_cast<TRasterDialog*>(Dialog());
    const qint32 color = dialog ? dialog->AllColor : 0;
    const QString folder = RasterFileOnDisk(Directory);
    if (Directory.isEmpty() || !QFileInfo(folder).isDir()) {
        dx::ui::ui().message(Text("Adresář rastrů nelze najít"));
        return;
    }
    layer->FreeAll();
    TPageProjection* p = Projection();
    // Without a projection there is no view to compare with, and all rasters stay active.
    const TDoubleRect view = p ? p->ModelView() : TDoubleRect {};
    ScanRasterFolder(
        folder, color, [](const QString& kind) { return RasterFileKinds().contains(kind); },
        [&](int count) { StartProgress(Text("Rastry z ") + Directory, 0, count); },
        [&](int i, const QFileInfo& entry) {
            SetProgress(i);
            SetProgressText(entry.fileName());
            ProcessPendingMessages();
        },
        [&](TRaster* raster) {
            // Opening the raster was needed to learn its rectangle. One outside the view is
            // switched off again but still joins the layer; one that merely touches the edge of
            // the view counts as inside.
            const TDoubleRect r = raster->DoubleRect();
            if (p
                && !(
                    r.MinX <= view.MaxX && r.MaxX >= view.MinX && r.MinY <= view.MaxY && r.MaxY >= view.MinY))
                raster->SetActive(false);
            layer->AddElement(raster);
        });
    EndProgress();
    if (auto* rects = dynamic_cast<TRectEntity*>(layer)) rects->Update();
    PostMsgToOwners(kBreakAndReView, nullptr, false);
}

void TRasterManipulator::on_tm_DropFile(TKavraMessage*& message, bool& handled)
{
    auto* m = dynamic_cast<TKavraTextMessage*>(message);
    if (!m) return;
    handled = true;
    Error = 0;
    const QString name = m->Text;
    // An empty name loads nothing: it sets the count back to 0 and has the map redrawn, which
    // adding a raster below does not do. Many files can thus be dropped with a single redraw.
    if (name.isEmpty()) {
        DropRastersCount = 0;
        PostMsgToOwners(kBreakAndReView, nullptr, false);
        return;
    }
    TEntity* layer = RasterLayer();
    if (!layer) {
        PostTextMsg(kLogText,
            QStringLiteral("Raster Manipulator: Entity ") + RasterLayerName + QStringLiteral(" not found!"));
        return;
    }
    // The file name serves as the element name, so the same file is not loaded twice.
    if (layer->FindElementName(name)) {
        PostTextMsg(kLogText, QStringLiteral("Raster: ") + name + QStringLiteral(" just exists in model!"));
        return;
    }
    auto raster = std::make_unique<TRaster>();
    try {
        raster->SetName(name);
        raster->SetFileName(name);
        raster->SetActive(true);
    } catch (const std::exception&) {
        Error = 1;
    }
    // Error code 1 is tolerated here, but a raster without a georeference is refused, as it has no
    // place on the map.
    if (Error == 0 && raster->Error() <= 1 && raster->Active() && raster->GeoRaster()) {
        TRaster* added = raster.release();
        layer->AddElement(added);
        if (auto* rects = dynamic_cast<TRectEntity*>(layer)) rects->Update();
        ++DropRastersCount;
        PostMsg(kModelChanged, nullptr, nullptr, false);
        return;
    }
    QString text = raster->ErrorText();
    if (!raster->ErrorDetail().isEmpty()) text += QLatin1Char(' ') + raster->ErrorDetail();
    PostTextMsg(kLogText,
        QStringLiteral("Raster Manipulator: ") + name + QStringLiteral(" is not valid raster! ") + text);
}

// A cross inside a square with sides of 2d, centred on the point.
void TRasterManipulator::DrawMark(double x, double y, double d)
{
    TDevice* device = Device();
    device->MoveTo(x - d, y);
    device->LineTo(x + d, y);
    device->MoveTo(x, y - d);
    device->LineTo(x, y + d);
    device->MoveTo(x - d, y - d);
    device->LineTo(x + d, y - d);
    device->LineTo(x + d, y + d);
    device->LineTo(x - d, y + d);
    device->LineTo(x - d, y - d);
}

// The Roman numeral I or II as strokes with serifs, centred on the point.
void TRasterManipulator::DrawNumeral(double x, double y, int n, double size)
{
    TDevice* device = Device();
    const double h = size / 2, gap = size / 3;
    for (int k = 0; k < n; ++k) {
        // Spreads the strokes evenly about x: one stands on x itself, two stand half a gap to each
        // side. With size 12 the gap is 4, so II has strokes at x - 2 and x + 2. Serifs reach a
        // third of the gap each way and so do not touch.
        const double sx = x + (k - (n - 1) / 2.0) * gap;
        device->SetPen(QPen(ColorToQColor(Color), 3, Qt::SolidLine));
        device->MoveTo(sx, y - h);
        device->LineTo(sx, y + h);
        device->SetPen(QPen(ColorToQColor(Color), 0, Qt::SolidLine));
        device->MoveTo(sx - gap / 3, y - h);
        device->LineTo(sx + gap / 3, y - h);
        device->MoveTo(sx - gap / 3, y + h);
        device->LineTo(sx + gap / 3, y + h);
    }
}

// Draws the highlight or the shift marks, or erases them when called again. That works only if
// input, EditorStatus, step, points and colour are the same in both calls, so callers erase first,
// then change state, then draw. Without a raster it does nothing.
void TRasterManipulator::XORDraw()
{
    TRaster* raster = Raster();
    TDevice* device = Device();
    if (!raster || !device || !Projection()) return;
    device->SetXorMode(true);
    if (EditorStatus == gesSelect) {
        // XOR with 0 leaves the pixels as they are, so a colour of 0 would draw nothing. A shift
        // starts from a pick, so the colour is set by the time its marks are drawn.
        if (Color == 0) Color = kGrey;
        device->SetPen(QPen(ColorToQColor(Color), 3, Qt::SolidLine));
        device->SetBrush(QBrush(ColorToQColor(Color), Qt::BDiagPattern));
        const TDoubleRect r = raster->DoubleRect();
        device->Rectangle(r.MinX, r.MinY, r.MaxX, r.MaxY);
    } else if (EditorStatus == gesEdit) {
        device->SetPen(QPen(ColorToQColor(Color), 1, Qt::SolidLine));
        device->SetBrush(QBrush(Qt::NoBrush));
        const double d = ModelLength(10), h = ModelLength(25);
        if (m_selStatus >= 2) DrawMark(X1, Y1, d);
        if (m_selStatus >= 3) DrawMark(X2, Y2, d);
        // With one point there is no direction yet, so the numeral stands diagonally beside the
        // mark.
        if (m_selStatus == 2) DrawNumeral(X1 + h, Y1 + h, 1, h / 2);
        if (m_selStatus == 3) {
            device->SetPen(QPen(ColorToQColor(Color), 0, Qt::DotLine));
            device->MoveTo(X1, Y1);
            device->LineTo(X2, Y2);
            const double length = std::hypot(X2 - X1, Y2 - Y1);
            const double ux = length > 0 ? (X2 - X1) / length : 1, uy = length > 0 ? (Y2 - Y1) / length : 0;
            DrawNumeral(X1 - ux * h, Y1 - uy * h, 1, h / 2);
            DrawNumeral(X2 + ux * h, Y2 + uy * h, 2, h / 2);
        }
    }
    // Switched off again so that later drawing on the same device is not combined with the map.
    device->SetXorMode(false);
    ShowDrawing();
    ProcessPendingMessages();
}

// ---------------------------------------------------------------- TLoadRasters

KAVRA_IMPLEMENT(TLoadRasters, kUnit)

void TLoadRasters::DescribeClass(TClassBuilder<TLoadRasters>& b)
{
    using L = TLoadRasters;
    b.prop(
        "CollectionName", [](L* l) { return l->CollectionName; },
        [](L* l, const QString& v) { l->CollectionName = v; });
    b.prop(
        "Directory", [](L* l) { return l->Directory; }, [](L* l, const QString& v) { l->Directory = v; });
    b.prop(
        "Filter", [](L* l) { return l->Filter; }, [](L* l, const QString& v) { l->Filter = v; });
    b.prop(
        "Color", [](L* l) { return l->Color; }, [](L* l, qint32 v) { l->Color = v; });
}

// Numbers the properties from 0 in the order DescribeClass lists them; any other number gives an
// empty name.
QString TLoadRasters::NumberToPropertyName(int number)
{
    static const char* const names[] = {"CollectionName", "Directory", "Filter", "Color"};
    return number >= 0 && number < 4 ? QLatin1String(names[number]) : QString();
}

void TLoadRasters::ExtractFilterFromDirectory()
{
    // A copy, because the call writes Directory while it still reads the value to be split.
    const QString value = Directory;
    TRasterCollection::SplitDirectoryAndFilter(value, Directory, Filter);
}

// Input may be a collection, which is refilled with its own settings, or a repository, which
// receives a new collection built from the tool's. On success Output is the collection; on a bad
// folder it stays null and Error is 1.
void TLoadRasters::DoIt()
{
    SetOutput(nullptr);
    Error = 0;
    auto* repository = dynamic_cast<TRasterRepository*>(Input());
    auto* collection = dynamic_cast<TRasterCollection*>(Input());
    // An existing collection overrides whatever was set on the tool.
    if (collection) {
        CollectionName = collection->GetName();
        Directory = collection->Directory();
        Filter = collection->Filter();
        Color = collection->Color;
    }
    if (Filter.isEmpty() || Filter == QLatin1String("-")) ExtractFilterFromDirectory();
    const QString folder = RasterFileOnDisk(Directory);
    if (Directory.isEmpty() || !QFileInfo(folder).isDir()) {
        Error = 1;
        return;
    }
    if (!collection) {
        collection = new TRasterCollection();
        collection->SetName(CollectionName);
        collection->SetDirectory(Directory);
        collection->SetFilter(Filter);
        collection->Color = Color;
        // Held by the registry, or else by the tool as what it made.
        if (repository)
            repository->AddElement(collection);
        else
            AddElement(collection);
    } else {
        // Emptied only after the folder proved to exist, so a failed reload keeps the old rasters.
        collection->FreeAll();
    }
    SetOutput(collection);
    // The maximum of 1 is provisional; it is replaced once the folder has been read and its
    // entries counted.
    StartProgress(Text("Rastry ") + Filter + Text(" z ") + Directory, 0, 1);
    SetProgressText(Text("Čtení adresáře ..."));
    ProcessPendingMessages();
    ScanRasterFolder(
        folder, Color,
        [&](const QString& kind) {
            return Filter == QLatin1String("*") ? RasterFileKinds().contains(kind) : kind == Filter;
        },
        [&](int count) { SetMaxProgress(count - 1); }, [&](int i, const QFileInfo&) { SetProgress(i); },
        [&](TRaster* raster) {
            // Opened once to prove that it is readable and georeferenced, then stored switched
            // off; unlike in ReadRastersForDevice, the view plays no part.
            raster->SetActive(false);
            collection->AddElement(raster);
        });
    EndProgress();
    collection->Update();
}
