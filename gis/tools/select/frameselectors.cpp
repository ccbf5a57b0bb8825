/*
 * Turns a left mouse release into the choice of a shape. The click is converted to model
 * coordinates, the frame selector finds the frame there, and a walker created by its class name
 * searches that frame or its named child. The result goes to the selection and to the owners. The
 * subclasses supply the walker's name, the error prefix and a cursor.
 */
#include "gis/tools/select/frameselectors.h"

#include "core/model/registry.h"
#include "gis/geometry/page.h"
#include "gis/render/devices/device.h"
#include "platform/errors/exception.h"

#include <memory>

namespace {
const char* const kUnit = "t_FrameSelectors";
}  // namespace

KAVRA_IMPLEMENT(TFramePickSelector, kUnit)

void TFramePickSelector::On_tm_MouseUp(TKavraMessage*& message, bool& handled)
{
    auto* mouse = dynamic_cast<TKavraMouseEvent*>(message);
    if (!mouse) return;
    // Set before the checks, so a release of another button is consumed as well.
    handled = true;
    TDevice* device = Device();
    TPageProjection* projection = device ? device->Projection() : nullptr;
    if (mouse->FButton != mbLeft || !FrameSelector() || !projection) return;
    try {
        Pick(projection->GetModelX(mouse->FX), projection->GetModelY(mouse->FY), mouse->FShift);
    } catch (const std::exception& e) {
        PostTextMsg(tm_AddToProtocol, ErrorPrefix() + ExceptionText(e), nullptr);
    }
}

void TFramePickSelector::Pick(double x, double y, TShiftState shift)
{
    TFrameSelector* frames = FrameSelector();
    TPageProjection* projection = Device()->Projection();
    frames->X = x;
    frames->Y = y;
    frames->DoIt();
    TElement* frame = frames->Output();
    if (!frame) return;
    // A program without the walker picks nothing, and says nothing.
    TElementClass walkerClass = GetKavraClass(WalkerClassName());
    if (!walkerClass) return;
    std::unique_ptr<TElement> made(walkerClass->create());
    auto* walker = dynamic_cast<TTool*>(made.get());
    if (!walker) return;
    TElement* input = frame;
    if (auto* entity = dynamic_cast<TEntity*>(frame); entity && !LocalLevelName.isEmpty()) {
        // A frame without that child ends the pick and leaves the selection as it was.
        input = entity->FindElementName(LocalLevelName);
        if (!input) return;
    }
    walker->SetPropertyFloatByName(QStringLiteral("X"), x);
    walker->SetPropertyFloatByName(QStringLiteral("Y"), y);
    // Pixels become model units at the current scale: 3 pixels at one metre each give 3 metres.
    walker->SetPropertyFloatByName(
        QStringLiteral("Tolerance"), WithoutTolerance() ? 0 : projection->GetModelLength(PixelTolerance));
    walker->SetInput(input);
    walker->DoIt();
    TElement* picked = walker->Output();
    walker->SetInput(nullptr);
    walker->SetOutput(nullptr);
    made.reset();
    // A miss is passed on as null too; Shift counts only with MultiSelect.
    ProcessSelect(picked, MultiSelect && (shift & ssShift));
    if (picked) Report(picked);
}

KAVRA_IMPLEMENT(TPolyLineSelector, kUnit)
void TPolyLineSelector::RegisterCursors() { NewCursorname(QStringLiteral("LINESELECT")); }

KAVRA_IMPLEMENT(TAreaSelector, kUnit)
void TAreaSelector::RegisterCursors() { NewCursorname(QStringLiteral("AREASELECT")); }

KAVRA_IMPLEMENT(TPointSelector, kUnit)
void TPointSelector::RegisterCursors() { NewCursorname(QStringLiteral("POINTSELECT")); }
