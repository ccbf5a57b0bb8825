/*
 * Runs renderers over an element tree. DoIt guards one walk from the Input, GoInside passes the
 * children on, and Process hands an element to the sub-renderers, each of which starts a walk of
 * its own from it. Reset must come before a walk, since it clears the state bits and attaches the
 * device throughout the renderer tree; Close lets the device go again. Review messages lead back
 * into DoIt, and the busy bit keeps walks of one renderer from nesting. The rectangle renderer
 * adds a test by size and place, based on the view read at Reset.
 */
#include "gis/render/interpret.h"

#include "core/model/messages.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/page.h"
#include "gis/render/devices/device.h"

#include <algorithm>
#include <vector>

namespace {
const char* const kUnit = "Interpret";

// Tools that are no renderers are skipped. The count is read once, so the function passed in must
// not add or remove tools.
template <class Fn> void ForEachSub(TInterpret* self, Fn&& fn)
{
    const int n = self->ToolCount();
    for (int i = 0; i < n; ++i)
        if (auto* sub = dynamic_cast<TInterpret*>(self->Tool(i))) fn(sub);
}
}  // namespace

// ---------------------------------------------------------------- TInterpret

KAVRA_IMPLEMENT(TInterpret, kUnit)

void TInterpret::DescribeClass(TClassBuilder<TInterpret>& b)
{
    b.prop("Device", &TInterpret::Device, &TInterpret::SetDevice).never();
    b.prop("NoRect", &TInterpret::NoRect, &TInterpret::SetNoRect);
    b.prop("NoResetReviewByELement", &TInterpret::NoResetReviewByELement,
        &TInterpret::SetNoResetReviewByELement);
    b.writeOnly("NextInterpret", &TInterpret::AddSubInterpret).never();
    b.writeOnly("NextSubInterpret", &TInterpret::AddSubInterpret).never();
}

TDevice* TInterpret::Device() const { return ElementAs<TDevice>(ElementFromHandle(m_device)); }

void TInterpret::SetDevice(TDevice* device)
{
    // The old device must be removed while the handle still leads to it; afterwards it could no
    // longer be found.
    if (TDevice* old = Device()) RemoveElement(old);
    m_device = ElementHandle(device);
    if (device) AddElement(device);
}

// While a device is swapped in, SetDevice must not be called: it would remove the swapped device
// and leave the attached one as a child.
void TInterpret::SwapDevice(TDevice* device) { m_device = ElementHandle(device); }

void TInterpret::AddSubInterpret(TInterpret* sub)
{
    if (sub) AddTool(sub);
}

void TInterpret::SetBreakWork(bool v)
{
    TRecursor::SetBreakWork(v);
    if (!v) return;
    try {
        ForEachSub(this, [](TInterpret* sub) { sub->SetBreakWork(true); });
    } catch (const std::exception&) {
    }
}

void TInterpret::DoIt()
{
    if (Busy()) return;
    SetStatusBit(stBusy, true);
    try {
        BeforeDoIt();
        TRecursor::DoIt();
        AfterDoIt();
    } catch (...) {
        if (StatusBit(stBreakReview)) {
            try {
                // AfterDoIt may itself have raised the exception, so an override must bear being
                // run twice in one DoIt. A second failure is swallowed so that the redraw is still
                // asked for.
                AfterDoIt();
            } catch (...) {
            }
            // The redraw goes by message because a direct DoIt would return at once: the busy bit
            // is still set here. The break bits are cleared only below, after they have been
            // tested.
            PostMsg(tm_ReView, this, nullptr, false);
        }
    }
    SetStatusBit(stBusy, false);
    SetBreakWork(false);
}

bool TInterpret::QGoInside(TElement* element) { return ElementAs<TEntity>(element) != nullptr; }

void TInterpret::GoInside(TElement* element)
{
    if (NotInside) return;
    // Looked up by handle at each level, so a watcher that has been freed is simply not called.
    auto* watcher = m_watcher ? dynamic_cast<TInterpret*>(ElementFromHandle(m_watcher)) : nullptr;
    auto* shape = ElementAs<TPolyElement>(element);
    if (!shape || !shape->IsCompact()) {
        auto* entity = dynamic_cast<TEntity*>(element);
        if (!entity) return;
        ++Level;
        // Hooks must not change this child list; its length is read once.
        const int n = entity->Count();
        for (int i = 0; i < n; ++i)
            if (TElement* child = entity->Get(i)) {
                Visit(child);
                if (watcher) watcher->WatchWalk();
            }
        --Level;
        return;
    }
    // A compact shape with nothing but vertices has no list or an empty one, and the walk ends
    // here.
    const TSuperList* others = shape->List();
    if (!others || others->Count() == 0) return;
    // Hooks must not change this child list.
    const std::vector<TElement*> children(others->begin(), others->end());
    ++Level;
    for (TElement* child : children) Visit(child);
    --Level;
}

bool TInterpret::QProcessBefore(TElement*) { return true; }

// An exception inside a sub-renderer's walk is caught by its own TInterpret::DoIt and does not
// reach this walk. That DoIt also clears the sub-renderer's break bits at its end, while those of
// this renderer stay as they are.
void TInterpret::Process(TElement* element)
{
    ForEachSub(this, [&](TInterpret* sub) {
        if (!sub->IsItsClass(element)) return;
        sub->SetInput(element);
        sub->DoIt();
        AcceptOutput(sub->Output());
    });
}

// Frees every tool, not only renderers. The loop ends only because FreeTool takes the tool out of
// the list.
void TInterpret::FreeSubInterprets()
{
    while (ToolCount() > 0) FreeTool(Tool(0));
}

void TInterpret::Reset(TDevice* device)
{
    // Clearing does not reach the sub-renderers, so each of them is reset in its own right below.
    SetBreakWork(false);
    SetStatusBit(stBusy, false);
    SetDevice(device);
    ForEachSub(this, [&](TInterpret* sub) {
        sub->Reset(device);
        sub->SetPrinting(m_printing);
    });
}

void TInterpret::Close()
{
    SetDevice(nullptr);
    ForEachSub(this, [](TInterpret* sub) { sub->Close(); });
}

void TInterpret::On_tm_ReView(TKavraMessage* message, bool& handled)
{
    // The message counts as handled even when a running walk makes it do nothing, so a review that
    // arrives then is dropped.
    handled = true;
    if (Busy()) return;
    if (TElement* data = message ? message->Data() : nullptr) {
        TElement* saved = Input();
        SetInput(data);
        DoIt();
        // The Input is only lent for this walk; a later review without data must start from the
        // renderer's own root again.
        SetInput(saved);
        return;
    }
    DoIt();
}

void TInterpret::HandleMessage(TKavraMessage*& message, bool& handled)
{
    TRecursor::HandleMessage(message, handled);
    // The base class receives the message by reference and may have cleared the pointer, hence the
    // test for null.
    if (handled || !message) return;
    if (message->Message == tm_ReView)
        On_tm_ReView(message, handled);
    else if (message->Message == tm_ReViewByElement)
        On_tm_ReViewByElement(message, handled);
}

// ---------------------------------------------------------------- TRectInterpret

KAVRA_IMPLEMENT(TRectInterpret, kUnit)

void TRectInterpret::DescribeClass(TClassBuilder<TRectInterpret>& b)
{
    b.prop(
        "MinX", [](TRectInterpret* r) { return r->m_rect.MinX; },
        [](TRectInterpret* r, double v) { r->m_rect.MinX = v; });
    b.prop(
        "MinY", [](TRectInterpret* r) { return r->m_rect.MinY; },
        [](TRectInterpret* r, double v) { r->m_rect.MinY = v; });
    b.prop(
        "MaxX", [](TRectInterpret* r) { return r->m_rect.MaxX; },
        [](TRectInterpret* r, double v) { r->m_rect.MaxX = v; });
    b.prop(
        "MaxY", [](TRectInterpret* r) { return r->m_rect.MaxY; },
        [](TRectInterpret* r, double v) { r->m_rect.MaxY = v; });
}

void TRectInterpret::Reset(TDevice* device)
{
    TInterpret::Reset(device);
    TPageProjection* projection = device ? device->Projection() : nullptr;
    if (!projection) return;
    const TDoubleRect view = projection->CLipModelView();
    // The box starts as the unturned view and only grows below: if a corner of a view from 0 to
    // 100 turns back to X = -10, MinX becomes -10 and MaxX stays 100 at least.
    m_rect = view;
    if (projection->Angle() == 0) return;
    // Every corner of the view turned back into the model: the turned view
    // is a rotated rectangle, and its box needs all four of them.
    const TDoubleCoord corners[]
        = {{view.MinX, view.MinY}, {view.MinX, view.MaxY}, {view.MaxX, view.MinY}, {view.MaxX, view.MaxY}};
    for (TDoubleCoord c : corners) {
        device->TransformOut(c.X, c.Y);
        Include(m_rect, c);
    }
}

bool TRectInterpret::WorthDrawing(const TDoubleRect& r) const
{
    TDevice* device = Device();
    TPageProjection* projection = device ? device->Projection() : nullptr;
    if (!projection) return false;
    // The larger side decides, so a long thin element is kept: with a limit of 6 model units, 20
    // by 0 passes and 5 by 5 does not. This test holds under NoRect too.
    const double side = std::max(r.MaxX - r.MinX, r.MaxY - r.MinY);
    if (side < projection->GetModelLength(3)) return false;
    if (NoRect()) return true;
    // Touching counts as meeting: an element that ends at X = 10 is kept when the visible
    // rectangle begins at 10.
    return r.MaxX >= m_rect.MinX && r.MinX <= m_rect.MaxX && r.MaxY >= m_rect.MinY && r.MinY <= m_rect.MaxY;
}

// ---------------------------------------------------------------- TVirtualInterpret

KAVRA_IMPLEMENT(TVirtualInterpret, kUnit)
