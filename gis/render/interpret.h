#pragma once
// Renderers ("interprets"): tools that walk an element tree and draw the
// elements they answer for on an output device. TInterpret fixes the walk
// (parents before children), the hooks a renderer overrides, how it carries
// sub-renderers (its tools, run in the order they were added on every
// element they accept), how a device is attached and dropped, how a running
// walk is stopped (EBreakInterpret) and how a review message starts a new
// one. TRectInterpret keeps the model rectangle visible on the device and
// rejects what lies outside it or is too small to see.
//
// Status bits: stBusy while a walk runs (a second DoIt is a no-op),
// stBreakWork to stop, stBreakReview to stop and then draw again.
#include "core/tools/recursor.h"
#include "gis/geometry/doublecoord.h"
#include "platform/errors/exception.h"

class TDevice;

// Engine messages of the renderers.
enum : int {
    tm_ReView = 34,           // draw again (data: only that element's subtree)
    tm_ReViewByElement = 35,  // draw again where the element lies
    tm_Repaint = 52,          // show what is drawn so far
};

// Raised inside a walk to stop it; DoIt catches it.
class EBreakInterpret : public Exception {
public:
    explicit EBreakInterpret(QString message = QStringLiteral("Konec intepretace"))
        : Exception(std::move(message))
    {
    }
};

// The element as T when its class is T or one below it (none otherwise):
// what dynamic_cast answers, by the class descriptions, which the walk asks
// of every element it passes.
template <class T> T* ElementAs(TElement* element)
{
    return element && element->InheritsFrom(&T::StaticClass()) ? static_cast<T*>(element) : nullptr;
}

class TInterpret : public TRecursor {
    KAVRA_CLASS(TInterpret, TRecursor)
public:
    static void DescribeClass(TClassBuilder<TInterpret>& b);

    // The device drawn on; a child of the renderer while attached, so a
    // renderer freed with its device attached frees the device too unless
    // another owner holds it (Close first to keep it).
    TDevice* Device() const;
    void SetDevice(TDevice* device);
    bool Printing() const { return m_printing; }
    void SetPrinting(bool v) { m_printing = v; }
    bool NoRect() const { return m_noRect; }
    void SetNoRect(bool v) { m_noRect = v; }
    bool NoResetReviewByELement() const { return m_noResetReviewByElement; }
    void SetNoResetReviewByELement(bool v) { m_noResetReviewByElement = v; }
    // Adds a sub-renderer (none: nothing).
    void AddSubInterpret(TInterpret* sub);

    // Setting also sets the flag of every sub-renderer; clearing leaves
    // theirs (they clear their own when reset and when their walk ends).
    void SetBreakWork(bool v) override;
    // One guarded walk: BeforeDoIt, the walk from Input, AfterDoIt. Any
    // exception ends it quietly; when a redraw was asked for (stBreakReview)
    // AfterDoIt runs and a review message is posted to the renderer itself.
    // Busy and both break bits are cleared at the end.
    void DoIt() override;
    bool QGoInside(TElement* element) override;
    // The vertices of a shape kept as plain values are no elements: the walk
    // passes over them (asking for them as elements would turn every vertex
    // of the map into an element of its own for good) and walks the shape's
    // other children only.
    void GoInside(TElement* element) override;
    bool QProcessBefore(TElement* element) override;
    // Runs every sub-renderer whose IsItsClass accepts the element.
    void Process(TElement* element) override;
    virtual void AcceptOutput(TElement*) { }
    virtual bool IsItsClass(TElement* element) { return element != nullptr; }
    // A renderer with fixed sub-renderers adds them here and calls it from
    // its own constructor.
    virtual void CreateSubInterprets() { }
    virtual void FreeSubInterprets();
    // Prepares the renderer and its sub-renderers for a walk on the device
    // (break bits and busy cleared; Printing passed on).
    virtual void Reset(TDevice* device);
    // The layer element the renderer will draw next; nothing here.
    virtual void ResetLayer(TElement*) { }
    // Drops the device, here and in the sub-renderers.
    virtual void Close();
    virtual void BeforeDoIt() { }
    virtual void AfterDoIt() { }
    // Whether a renderer above may go into an element this one has drawn.
    virtual bool CanUniGoInside(TElement*) { return false; }
    // The renderer that runs this one on an element (the universal
    // renderer) watches this one's walk: after each element it visits, the
    // watcher's WatchWalk runs, which may stop the walk by raising
    // EBreakInterpret. None: nobody watches.
    void SetWalkWatcher(TInterpret* watcher) { m_watcher = ElementHandle(watcher); }
    // After each element of the walk of a renderer this one watches;
    // nothing here.
    virtual void WatchWalk() { }
    virtual void On_tm_ReView(TKavraMessage* message, bool& handled);
    virtual void On_tm_ReViewByElement(TKavraMessage*, bool&) { }
    void HandleMessage(TKavraMessage*& message, bool& handled) override;

protected:
    // Draws on another device for a while without taking it as a child or
    // letting go of the one attached (the caller puts that one back).
    void SwapDevice(TDevice* device);

private:
    quint32 m_device = 0;  // reference number: a device freed elsewhere is none
    quint32 m_watcher = 0;
    bool m_printing = false;
    bool m_noRect = false;
    bool m_noResetReviewByElement = false;
};

class TRectInterpret : public TInterpret {
    KAVRA_CLASS(TRectInterpret, TInterpret)
public:
    static void DescribeClass(TClassBuilder<TRectInterpret>& b);

    const TDoubleRect& Rect() const { return m_rect; }
    void SetRect(const TDoubleRect& r) { m_rect = r; }
    // The visible rectangle is taken from the device: its projection's clip
    // view. On a turned view it is the box around the turned view (and the
    // unturned one, for the primitives that do not turn), so that nothing
    // visible falls outside it.
    void Reset(TDevice* device) override;
    // Whether an element with this model rectangle is worth drawing: its
    // larger side is at least the model length of 3 device units, and it
    // meets the visible rectangle (unless NoRect). False without a device.
    bool WorthDrawing(const TDoubleRect& r) const;

private:
    TDoubleRect m_rect;
};

// Marks renderers that draw data that is not part of the tree they walk.
class TVirtualInterpret : public TRectInterpret {
    KAVRA_CLASS(TVirtualInterpret, TRectInterpret)
};
