/*
 * Turns mouse messages over the map into selected elements. A click is converted to model
 * coordinates, a derived selector's FindAt looks up the unit there, and the unit becomes the
 * output, is hatched on the device and is posted to the owners. With MultiSelect a drag stretches
 * a rubber rectangle, whose model corners go to ProcessSelectForRect. ProcessSelect keeps the
 * selection either in the output alone or in a level entity found by evaluating its name. Feedback
 * relies on XOR drawing, so the order and pairing of the drawing calls matter.
 */
#include "gis/maptools/selectors.h"

#include "core/text/textutils.h"
#include "core/tools/world.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/page.h"
#include "gis/maptools/linktool.h"
#include "gis/render/devices/device.h"
#include "gis/units/forestmodel.h"
#include "gis/units/parcels.h"
#include "script/line/commandline.h"

#include <QBrush>
#include <QPen>
#include <memory>

namespace {
const char* const kUnit = "t_GraphicSelectors";
// Map data changed (no receiver: the main tool marks the project modified).
constexpr int kModelChanged = 29;
}  // namespace

// ---------------------------------------------------------------- TGraphicSelector

TEntity* FindLevel(const QString& level)
{
    // A blank name gives null before any interpreter is made; callers take null as "no such
    // level".
    if (level.trimmed().isEmpty()) return nullptr;
    QString line = level;
    // The placeholder is matched in any case: with the edit layer "A", "LIN_$usr" becomes "LIN_A".
    line.replace(QStringLiteral("$USR"), GetActualEditLayer(), Qt::CaseInsensitive);
    auto interpreter = std::make_unique<TCommandLine>();
    interpreter->SetByDDE(true);
    interpreter->SetLine(line);
    try {
        interpreter->DoIt();
    } catch (const std::exception&) {
        // A name that cannot be evaluated counts as a level that was not found, so the exception
        // stops here.
        return nullptr;
    }
    bool ok = false;
    // The result line has to be a decimal element handle: "57" is looked up as handle 57, while
    // "0", empty text or a word gives null.
    const quint32 handle = interpreter->ResultLine().trimmed().toUInt(&ok);
    if (!ok || handle == 0) return nullptr;
    return dynamic_cast<TEntity*>(ElementFromHandle(handle));
}

KAVRA_IMPLEMENT(TGraphicSelector, kUnit)

void TGraphicSelector::DescribeClass(TClassBuilder<TGraphicSelector>& b)
{
    using S = TGraphicSelector;
    b.prop(
        "LevelName", [](S* s) { return s->LevelName; }, [](S* s, const QString& v) { s->LevelName = v; });
    b.prop(
        "LocalLevelName", [](S* s) { return s->LocalLevelName; },
        [](S* s, const QString& v) { s->LocalLevelName = v; });
    b.prop(
        "SelectLevelName", [](S* s) { return s->SelectLevelName; },
        [](S* s, const QString& v) { s->SelectLevelName = v; });
    b.prop(
        "PixelTolerance", [](S* s) { return s->PixelTolerance; },
        [](S* s, qint32 v) { s->PixelTolerance = v; });
    b.prop(
        "MultiSelect", [](S* s) { return s->MultiSelect; }, [](S* s, bool v) { s->MultiSelect = v; });
    b.prop(
        "InterpretAlways", [](S* s) { return s->InterpretAlways; },
        [](S* s, bool v) { s->InterpretAlways = v; });
    b.prop(
        "OnSelectScript", [](S* s) { return s->OnSelectScript; },
        [](S* s, const QString& v) { s->OnSelectScript = v; });
    b.prop(
        "DialogScript", [](S* s) { return s->DialogScript; },
        [](S* s, const QString& v) { s->DialogScript = v; });
    b.prop(
        "SelX", [](S* s) { return s->SelX; }, [](S* s, double v) { s->SelX = v; });
    b.prop(
        "SelY", [](S* s) { return s->SelY; }, [](S* s, double v) { s->SelY = v; });
    b.readOnly("Shift", [](S* s) { return qint32(s->Shift); }).never();
    b.readOnly("Level", &S::Level).never();
    b.readOnly("SelectLevel", &S::SelectLevel).never();
}

void TGraphicSelector::RegisterCursors() { NewCursorname(QStringLiteral("AREASELECT")); }

// Levels are held as handles and resolved at each call, so callers must expect null.
TEntity* TGraphicSelector::Level() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_level)); }

TEntity* TGraphicSelector::SelectLevel() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_selectLevel));
}

void TGraphicSelector::PostSelectScript()
{
    // The script is posted as a message, so the caller finishes its own work before the script is
    // run from the queue.
    if (!OnSelectScript.isEmpty()) PostTextMsg(tm_RunScript, OnSelectScript, nullptr);
}

void TGraphicSelector::On_Activate()
{
    TFrameTool::On_Activate();
    SetOutput(nullptr);
    PostSelectScript();
}

void TGraphicSelector::On_DeActivate()
{
    // Has to come before the base deactivation and the clearing of the output, because the old
    // element is drawn through once more and is known only from the output.
    if (SelectLevelName.isEmpty() && InterpretAlways && Output()) ProcessSelect(nullptr, MultiSelect);
    TFrameTool::On_DeActivate();
    SetOutput(nullptr);
    SetCursorIndex(-1);
    PostSelectScript();
}

// More than a question: it carries out the whole deactivation and works off the queued messages
// before it agrees. Call it only when the tool is really to be left.
bool TGraphicSelector::IsPossibleToDeactivate()
{
    On_DeActivate();
    ProcessPendingMessages();
    return true;
}

void TGraphicSelector::On_tm_Review(TKavraMessage*&, bool&)
{
    // The drawing covered the outline: nothing is selected any more.
    SetOutput(nullptr);
    PostSelectScript();
}

// Runs one element through the renderer onto the device. If the renderer, the device or the object
// is missing, nothing is drawn and no repaint is sent.
void TGraphicSelector::DrawThrough(TElement* object)
{
    TInterpret* renderer = Interpret();
    TDevice* device = Device();
    if (!renderer || !device || !object) return;
    renderer->Reset(device);
    renderer->SetInput(object);
    renderer->DoIt();
    renderer->Close();
    // Lets go of the element, so that the renderer does not keep it as input after the drawing.
    renderer->SetInput(nullptr);
    PostMsgToOwners(tm_Repaint, nullptr, false);
    ProcessPendingMessages();
}

// The output is set before the message is posted, so a receiver that reads the output finds the
// same element.
void TGraphicSelector::Report(TElement* picked)
{
    SetOutput(picked);
    PostMsgToOwners(tm_ElementSelected, picked, false);
}

// Without a select level the selection is at most one element, and picking the current one again
// does nothing. With a level and multi set, a pick toggles: from A and B, picking B leaves A,
// while picking C gives A, B and C. A null pick without multi empties the level.
void TGraphicSelector::ProcessSelect(TElement* selected, bool multi)
{
    if (SelectLevelName.isEmpty()) {
        if (selected == Output()) return;
        // Without InterpretAlways the output is left as it was and only the script is posted.
        if (InterpretAlways) {
            DrawThrough(Output());
            SetOutput(selected);
            DrawThrough(selected);
        }
        PostSelectScript();
        return;
    }
    TEntity* selection = FindLevel(SelectLevelName);
    if (!selection) return;
    SetSelectLevel(selection);
    bool changed = false;
    if (!multi) {
        // The old selection's feedback is drawn over, then it goes.
        DrawThrough(selection);
        if (selection->Count() > 0) changed = true;
        selection->FreeAll();
    }
    if (selected) {
        if (!selected->IsMyOwner(selection))
            selection->AddElement(selected);
        else
            selection->FreeElement(selected);
        changed = true;
        if (auto* rect = dynamic_cast<TRectEntity*>(selection)) rect->ResetAndUpdate();
        DrawThrough(selected);
    }
    // Sent only if the level's content changed; clearing an already empty selection stays silent.
    if (changed) PostMsg(kModelChanged, nullptr, nullptr, false);
}

// Draws in XOR mode, so a second call with the same rectangle restores the pixels. Callers must
// pair their calls around each change of m_shr. XOR mode stays on until On_tm_DragEnd switches it
// off.
void TGraphicSelector::DrawRubber()
{
    TDevice* device = Device();
    if (!device) return;
    device->SetXorMode(true);
    device->SetPen(QPen(QColor(255, 0, 0), 1, Qt::SolidLine));
    device->SetBrush(QBrush(Qt::NoBrush));
    const QRect r = m_shr;
    device->MoveToDevice(r.left(), r.top());
    device->LineToDevice(r.right(), r.top());
    device->LineToDevice(r.right(), r.bottom());
    device->LineToDevice(r.left(), r.bottom());
    device->LineToDevice(r.left(), r.top());
}

void TGraphicSelector::On_tm_MouseDown(TKavraMessage*& message, bool&)
{
    auto* mouse = dynamic_cast<TKavraMouseEvent*>(message);
    if (!mouse || !MultiSelect) return;
    // Both corners start at the pressed pixel, in device coordinates; nothing is drawn until a
    // drag begins.
    m_shr = QRect(QPoint(mouse->FX, mouse->FY), QPoint(mouse->FX, mouse->FY));
}

void TGraphicSelector::On_tm_StartDrag(TKavraMessage*&, bool&)
{
    if (!MultiSelect) return;
    m_dragging = true;
    // Gives the first outline a visible size: a press at (50, 40) draws to (52, 42).
    m_shr.setRight(m_shr.left() + 2);
    m_shr.setBottom(m_shr.top() + 2);
    DrawRubber();
}

void TGraphicSelector::On_tm_DragOver(TKavraMessage*& message, bool&)
{
    auto* mouse = dynamic_cast<TKavraMouseEvent*>(message);
    if (!mouse || !m_dragging) return;
    // Erases the old outline; this must happen before the corner moves, or its pixels would stay
    // on the map.
    DrawRubber();
    m_shr.setRight(mouse->FX);
    m_shr.setBottom(mouse->FY);
    DrawRubber();
}

void TGraphicSelector::On_tm_DragEnd(TKavraMessage*& message, bool&)
{
    if (!m_dragging) return;
    m_dragging = false;
    // The last outline is erased before anything can return early. The corner from the last drag
    // message counts, as the release message supplies only the shift state.
    DrawRubber();
    TDevice* device = Device();
    if (device) device->SetXorMode(false);
    TPageProjection* projection = device ? device->Projection() : nullptr;
    if (!projection) return;
    auto* mouse = dynamic_cast<TKavraMouseEvent*>(message);
    // A drag may run left or upwards, so the corners are put in order first.
    const QRect r = m_shr.normalized();
    const TShiftState shift = mouse ? mouse->FShift : TShiftState(0);
    // Shift wins over Ctrl: both together give 1, Ctrl alone 2, neither 0.
    const int mode = (shift & ssShift) ? 1 : (shift & ssCtrl) ? 2 : 0;
    ProcessSelectForRect(projection->GetModelX(r.left()), projection->GetModelY(r.bottom()),
        projection->GetModelX(r.right()), projection->GetModelY(r.top()), mode);
}

void TGraphicSelector::On_tm_MouseUp(TKavraMessage*& message, bool& handled)
{
    auto* mouse = dynamic_cast<TKavraMouseEvent*>(message);
    if (!mouse) return;
    // The click is consumed even if nothing is found or another button was used.
    handled = true;
    SetOutput(nullptr);
    if (mouse->FButton != mbLeft) {
        if (OnDialog) OnDialog();
        return;
    }
    TDevice* device = Device();
    TPageProjection* projection = device ? device->Projection() : nullptr;
    if (!projection) return;
    SelX = projection->GetModelX(mouse->FX);
    SelY = projection->GetModelY(mouse->FY);
    if (Client) {
        // The host finds what lies at the point itself.
        PostMsgToOwners(tm_ElementSelected, this, false);
        ProcessPendingMessages();
        return;
    }
    Shift = mouse->FShift;
    TRectEntity* found = FindAt(SelX, SelY);
    SetOutput(found);
    if (!found) return;
    XORDraw(found);
    PostMsgToOwners(tm_ElementSelected, found, false);
    ProcessPendingMessages();
}

// Hatches the unit's area in XOR mode, so drawing it again over unchanged pixels removes the
// hatch. A unit without geometry is skipped.
void TGraphicSelector::XORDraw(TRectEntity* unit)
{
    TDevice* device = Device();
    auto* element = dynamic_cast<TGeometryElement*>(unit);
    TGeometry* geometry = element ? element->GetGeometry() : nullptr;
    if (!device || !geometry) return;
    device->SetXorMode(true);
    const QColor grey(0xAA, 0xAA, 0xAA);
    device->SetPen(QPen(grey, 3, Qt::SolidLine));
    device->SetBrush(QBrush(grey, Qt::DiagCrossPattern));
    auto draw = [&](TElement* area) {
        // Each part of a multi-area is drawn and repainted separately, so three parts give three
        // repaints.
        device->PolyPolygon(area);
        PostMsgToOwners(tm_Repaint, nullptr, false);
        ProcessPendingMessages();
    };
    if (auto* multi = dynamic_cast<TMultiAreaElement*>(geometry)) {
        for (int i = 0; i < multi->Count(); ++i)
            if (TAreaElement* area = multi->GetAreaElement(i)) draw(area);
    } else {
        draw(geometry);
    }
    // Switched off again so that later drawing on this device is not combined with the pixels
    // below.
    device->SetXorMode(false);
}

// ---------------------------------------------------------------- the two selectors

KAVRA_IMPLEMENT(Tgis_PorostniSkupinaSelector, kUnit)

TRectEntity* Tgis_PorostniSkupinaSelector::FindAt(double x, double y)
{
    // The model is fetched from the world at each click rather than stored, so the index is given
    // the current one.
    return m_index.FindAt(WorldForestModel(World()), x, y);
}

KAVRA_IMPLEMENT(Tgis_ParcelaCastSelector, kUnit)

TRectEntity* Tgis_ParcelaCastSelector::FindAt(double x, double y)
{
    // The same lookup over the parcel model; the result is a parcel part, not the whole parcel.
    return m_index.FindAt(WorldParcelModel(World()), x, y);
}
