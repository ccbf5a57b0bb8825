/*
 * Keeps printable map sheets as element trees and works out how many printer pages they take. A
 * desktop holds a map space child, a multi-page desktop numbers its desktops from their list order
 * and position, and the print-page element tiles one desktop with rectangles sized from a device.
 * Links to other elements are kept as handles and resolved again on use, often with a check that
 * the target is still a child. Changing the desktop, scale, overlap or centering runs Recompute,
 * which discards the old tiling and builds a new one.
 */
#include "gis/render/print/desktop.h"

#include "core/model/registry.h"
#include "gis/render/devices/device.h"
#include "gis/render/interpret.h"

#include <cmath>

namespace {

const char* const kUnit = "E_desktp";

// Resolves a handle and checks the type in one step: an element of another class comes back as
// null, so callers test just one thing.
template <class T> T* Referred(quint32 handle) { return dynamic_cast<T*>(ElementFromHandle(handle)); }

}  // namespace

int PagesAlong(double length, double step)
{
    // Written as negated comparisons so that NaN is turned away along with zero and negative
    // values.
    if (!(step > 0) || !(length > 0)) return 0;
    const double q = length / step;
    // Keeps the quotient within int range for the conversion below; infinity also ends here.
    if (!(q < 1e9)) return 0;
    const double whole = std::trunc(q);
    return int(whole) + (q - whole > 0.001 ? 1 : 0);
}

// ---------------------------------------------------------------- desktop

KAVRA_IMPLEMENT(TDesktop, kUnit)

TDesktop::TDesktop() { BrushColor = 0xFFFFFF; }

void TDesktop::DescribeClass(TClassBuilder<TDesktop>& b)
{
    // The map space is a child and travels with the children.
    b.prop("MapSpace", &TDesktop::MapSpace, &TDesktop::SetMapSpace).never();
}

// Prefers the remembered handle, but only while it names a direct child. Otherwise it searches the
// children by class, without storing what it finds.
TRectEntity* TDesktop::MapSpace() const
{
    auto* space = Referred<TRectEntity>(m_mapSpace);
    if (space && const_cast<TDesktop*>(this)->IndexOf(space) >= 0) return space;
    // Read back from a model file: the first child of the map space class.
    if (TElementClass cls = GetKavraClass(QStringLiteral("TMapSpace")))
        if (const TSuperList* list = List())
            for (TElement* e : *list)
                if (e->InheritsFrom(cls)) return ElementAs<TRectEntity>(e);
    return nullptr;
}

void TDesktop::SetMapSpace(TRectEntity* space)
{
    TRectEntity* old = MapSpace();
    if (old == space) return;
    // The new handle is stored before the old space is freed, so the member doesn't keep referring
    // to an element being freed.
    m_mapSpace = ElementHandle(space);
    if (old && IndexOf(old) >= 0) FreeElement(old);
    // A space that is already a child is not added a second time.
    if (space && IndexOf(space) < 0) AddElement(space);
}

// ---------------------------------------------------------------- desktop file

KAVRA_IMPLEMENT(TDeskTopFile, kUnit)

void TDeskTopFile::DescribeClass(TClassBuilder<TDeskTopFile>& b)
{
    b.prop(
        "DeltaX", [](TDeskTopFile* e) { return e->DeltaX; },
        [](TDeskTopFile* e, double v) { e->DeltaX = v; });
    b.prop(
        "DeltaY", [](TDeskTopFile* e) { return e->DeltaY; },
        [](TDeskTopFile* e, double v) { e->DeltaY = v; });
}

// ---------------------------------------------------------------- multi-page desktop

KAVRA_IMPLEMENT(TMultiPageDesktop, kUnit)

void TMultiPageDesktop::DescribeClass(TClassBuilder<TMultiPageDesktop>& b)
{
    using E = TMultiPageDesktop;
    b.prop("ActualPage", &E::ActualPage, &E::SetActualPage).never();
    b.readOnly("ActualNumber", &E::ActualNumber).never();
    b.readOnly("ActualLeftNumber", &E::ActualLeftNumber).never();
    b.readOnly("ActualRightNumber", &E::ActualRightNumber).never();
    b.readOnly("ActualTopNumber", &E::ActualTopNumber).never();
    b.readOnly("ActualBottomNumber", &E::ActualBottomNumber).never();
    b.writeOnly("FIndPageNumber", [](E* e, qint32 v) { e->SetFindPageNumber(v); }).never();
    b.writeOnly("PageNumberToDelete", [](E* e, qint32 v) { e->DeletePage(v); }).never();
    b.prop(
        "Overlap", [](E* e) { return e->Overlap; }, [](E* e, double v) { e->Overlap = v; });
    b.prop(
        "RealOverlap", [](E* e) { return e->RealOverlap; }, [](E* e, double v) { e->RealOverlap = v; });
    b.prop(
        "NumberTextName", [](E* e) { return e->NumberTextName; },
        [](E* e, const QString& v) { e->NumberTextName = v; });
    b.prop(
        "LeftNumberTextName", [](E* e) { return e->LeftNumberTextName; },
        [](E* e, const QString& v) { e->LeftNumberTextName = v; });
    b.prop(
        "RightNumberTextName", [](E* e) { return e->RightNumberTextName; },
        [](E* e, const QString& v) { e->RightNumberTextName = v; });
    b.prop(
        "TopNumberTextName", [](E* e) { return e->TopNumberTextName; },
        [](E* e, const QString& v) { e->TopNumberTextName = v; });
    b.prop(
        "BottomNumberTextName", [](E* e) { return e->BottomNumberTextName; },
        [](E* e, const QString& v) { e->BottomNumberTextName = v; });
    b.prop(
        "NoNumberText", [](E* e) { return e->NoNumberText; },
        [](E* e, const QString& v) { e->NoNumberText = v; });
    // The written value is ignored; the write itself triggers the renumbering.
    b.writeOnly("FillNumbers", [](E* e, bool) { e->FillNumbers(); }).never();
}

// Children that are not desktops are skipped here and in the lookups below, so page numbers count
// pages, not list positions.
int TMultiPageDesktop::PageCount() const
{
    int n = 0;
    if (const TSuperList* list = List())
        for (TElement* e : *list) n += ElementAs<TDesktop>(e) != nullptr;
    return n;
}

// Takes a zero-based index. Past the end it falls back to the last page, so with 3 pages index 7
// gives the third; null means a negative index or no pages.
TDesktop* TMultiPageDesktop::GetDesktopPage(int index) const
{
    if (index < 0) return nullptr;
    TDesktop* last = nullptr;
    int n = 0;
    if (const TSuperList* list = List())
        for (TElement* e : *list)
            if (auto* page = ElementAs<TDesktop>(e)) {
                if (n++ == index) return page;
                last = page;
            }
    return last;
}

// Returns the one-based position among the pages, with 0 for null or for a page that is not a
// child. The argument is only compared by address.
int TMultiPageDesktop::NumberOf(const TDesktop* page) const
{
    if (!page) return 0;
    int n = 0;
    if (const TSuperList* list = List())
        for (TElement* e : *list)
            if (auto* p = ElementAs<TDesktop>(e)) {
                ++n;
                if (p == page) return n;
            }
    return 0;
}

// Where pages overlap, the first one in list order wins.
TDesktop* TMultiPageDesktop::FindDesktopPageByXY(double x, double y) const
{
    if (const TSuperList* list = List())
        for (TElement* e : *list)
            if (auto* page = ElementAs<TDesktop>(e); page && page->PointIsInside(x, y)) return page;
    return nullptr;
}

int TMultiPageDesktop::GetpageNumberByXY(double x, double y) const
{
    // Without an actual page the answer is 0, even if a page lies under the point.
    if (!ActualPage()) return 0;
    return NumberOf(FindDesktopPageByXY(x, y));
}

TDesktop* TMultiPageDesktop::ActualPage() const
{
    TDesktop* page = Referred<TDesktop>(m_actual);
    // A page taken out of the desktop is no longer its actual page.
    return NumberOf(page) > 0 ? page : nullptr;
}

void TMultiPageDesktop::SetActualPage(TDesktop* page) { m_actual = ElementHandle(page); }

int TMultiPageDesktop::ActualNumber() const { return NumberOf(ActualPage()); }

// Probes one page size away from the centre of the actual page. For a page spanning 0 to 100 in x,
// dx = 1 tests x = 150 and so hits a page placed at 100 to 200. Neighbours are thus found by
// position, not list order, and 0 means none is there.
int TMultiPageDesktop::NeighbourNumber(int dx, int dy) const
{
    TDesktop* page = ActualPage();
    if (!page) return 0;
    return NumberOf(
        FindDesktopPageByXY(page->CenterX() + dx * page->Width(), page->CenterY() + dy * page->Height()));
}

void TMultiPageDesktop::SetFindPageNumber(int number)
{
    const int count = PageCount();
    // Needed before the clamp, whose upper bound must not be below its lower bound of 1.
    if (count == 0) return;
    SetActualPage(GetDesktopPage(std::clamp(number, 1, count) - 1));
}

// Renames the pages "Page 1", "Page 2" and so on, and writes their own and neighbouring numbers
// into the named text elements. The last page is left as the actual one.
void TMultiPageDesktop::FillNumbers()
{
    const int count = PageCount();
    for (int i = 0; i < count; ++i) {
        TDesktop* page = GetDesktopPage(i);
        // The neighbour lookups below start from the actual page, so this must come before them.
        SetActualPage(page);
        const int number = i + 1;
        page->SetName(QStringLiteral("Page ") + QString::number(number));
        auto put = [&](const QString& name, int value) {
            // An empty name switches that label off; a name that matches no text element on the
            // page is skipped too.
            if (name.isEmpty()) return;
            auto* text = ElementAs<TText>(page->FindElementName(name));
            if (!text) return;
            text->Text = value == 0 ? NoNumberText : QString::number(value);
        };
        put(NumberTextName, number);
        put(LeftNumberTextName, ActualLeftNumber());
        put(RightNumberTextName, ActualRightNumber());
        put(TopNumberTextName, ActualTopNumber());
        put(BottomNumberTextName, ActualBottomNumber());
    }
}

// Takes a one-based number and ignores one out of range. The remaining pages are renumbered
// afterwards, because their numbers and neighbours may have changed.
void TMultiPageDesktop::DeletePage(int number)
{
    const int count = PageCount();
    if (number < 1 || number > count) return;
    // Moves the selection to the previous page: deleting page 3 selects page 2. For page 1 the
    // result is page 1 itself, which the check below then clears before the page is freed.
    if (number == ActualNumber()) SetActualPage(GetDesktopPage(std::max(number - 1, 1) - 1));
    TDesktop* page = GetDesktopPage(number - 1);
    if (ActualPage() == page) SetActualPage(nullptr);
    FreeElement(page);
    FillNumbers();
}

// ---------------------------------------------------------------- print pages

KAVRA_IMPLEMENT(TPrintPages, kUnit)

void TPrintPages::DescribeClass(TClassBuilder<TPrintPages>& b)
{
    using E = TPrintPages;
    b.prop("Desktop", &E::Desktop, &E::SetDesktop).never();
    b.prop(
        "Scale", [](E* e) { return e->Scale(); }, [](E* e, double v) { e->SetScale(v); });
    b.prop("Pages", &E::Pages, &E::SetPages).never();
    b.prop(
        "Overlap", [](E* e) { return e->Overlap(); }, [](E* e, double v) { e->SetOverlap(v); });
    b.prop(
        "Centering", [](E* e) { return e->Centering(); }, [](E* e, bool v) { e->SetCentering(v); });
    b.prop(
        "MultiPage", [](E* e) { return e->MultiPage(); }, [](E* e, bool v) { e->SetMultiPage(v); });
    b.readOnly("PagesCount", &E::PagesCount).never();
    b.readOnly("RowNo", &E::RowNo).never();
    b.readOnly("ColNo", &E::ColNo).never();
}

TDesktop* TPrintPages::Desktop() const { return Referred<TDesktop>(m_desktop); }

void TPrintPages::SetDesktop(TDesktop* desktop)
{
    m_desktop = ElementHandle(desktop);
    Recompute();
}

// Replaces a zero, negative or NaN scale with 1 on reading, which is why it can't be const.
// Recompute reads the scale through here, so its steps are never multiplied by such a value.
double TPrintPages::Scale()
{
    if (!(m_scale > 0)) m_scale = 1;
    return m_scale;
}

void TPrintPages::SetScale(double scale)
{
    m_scale = scale;
    Recompute();
}

void TPrintPages::SetOverlap(double overlap)
{
    m_overlap = overlap;
    Recompute();
}

void TPrintPages::SetCentering(bool centering)
{
    // Skips rebuilding the pages when nothing changes.
    if (centering == m_centering) return;
    m_centering = centering;
    Recompute();
}

TDevice* TPrintPages::PrintDevice() const { return Referred<TDevice>(m_device); }

// Stores the device without laying out the pages again; the new size takes effect at the next
// Recompute.
void TPrintPages::SetPrintDevice(TDevice* device) { m_device = ElementHandle(device); }

// Looks up the page holder without creating it, which lets the const queries leave the tree
// untouched. Pages() is the variant that creates one on demand.
TRectEntity* TPrintPages::PagesIfAny() const
{
    auto* pages = Referred<TRectEntity>(m_pages);
    return pages && const_cast<TPrintPages*>(this)->IndexOf(pages) >= 0 ? pages : nullptr;
}

TRectEntity* TPrintPages::Pages()
{
    if (TRectEntity* pages = PagesIfAny()) return pages;
    auto* pages = new TRectEntity();
    pages->SetName(QStringLiteral("Pages"));
    AddElement(pages);
    m_pages = ElementHandle(pages);
    return pages;
}

void TPrintPages::SetPages(TRectEntity* pages)
{
    TRectEntity* old = PagesIfAny();
    if (old == pages) return;
    m_pages = ElementHandle(pages);
    if (old) FreeElement(old);
    if (pages && IndexOf(pages) < 0) AddElement(pages);
}

int TPrintPages::PagesCount() const
{
    TRectEntity* pages = PagesIfAny();
    return pages ? pages->Count() : 0;
}

TDrawRectangle* TPrintPages::GetPrintPage(int index) const
{
    TRectEntity* pages = PagesIfAny();
    return pages && index >= 0 && index < pages->Count() ? ElementAs<TDrawRectangle>(pages->Get(index))
                                                         : nullptr;
}

// Empties the holder but keeps it as a child, whereas Recompute drops the holder as well.
void TPrintPages::FreePages()
{
    if (TRectEntity* pages = PagesIfAny()) {
        pages->FreeAll();
        pages->SetByDoubleRect(kEmptyDoubleRect);
    }
    SetByDoubleRect(kEmptyDoubleRect);
}

TDrawRectangle* TPrintPages::AddPage(double minX, double minY, double maxX, double maxY)
{
    auto* page = new TDrawRectangle();
    page->SetByDoubleRect({minX, minY, maxX, maxY});
    page->SetPen(0, 0);
    page->SetBrush(0xFFFFFF, 0);
    TRectEntity* pages = Pages();
    pages->AddAndUpdateRect(page);
    // The holder's bounds and this element's own bounds both have to grow, since CenterPages
    // measures from the latter.
    UpdateRect(page);
    return page;
}

void TPrintPages::CenterPages()
{
    TDesktop* desktop = Desktop();
    TRectEntity* pages = PagesIfAny();
    if (!desktop || !pages || pages->Count() == 0) return;
    // The offsets must be taken before the bounds are reset below. If pages span -10 to 600 over a
    // desktop from 0 to 500, dx is 250 - 295 = -45, leaving 55 over on both sides.
    const double dx = desktop->CenterX() - CenterX();
    const double dy = desktop->CenterY() - CenterY();
    // Both bounds restart empty and are rebuilt from the moved pages, so the old positions don't
    // linger in them.
    pages->SetByDoubleRect(kEmptyDoubleRect);
    SetByDoubleRect(kEmptyDoubleRect);
    for (int i = 0; i < pages->Count(); ++i)
        if (auto* page = ElementAs<TRectEntity>(pages->Get(i))) {
            page->Move(dx, dy);
            pages->UpdateRect(page);
            UpdateRect(page);
        }
}

// Rebuilds the tiling from nothing. Pages and counts are cleared first, so each early return
// leaves zero rows, zero columns and no pages.
void TPrintPages::Recompute()
{
    SetPages(nullptr);
    SetByDoubleRect(kEmptyDoubleRect);
    m_rows = m_cols = 0;
    TDesktop* desktop = Desktop();
    TDevice* device = PrintDevice();
    const double scale = Scale();
    if (!desktop || !device || !desktop->IsValid()) return;
    // The step is the device size less the overlap, times the scale. At scale 1, a width of 210
    // and an overlap of 10 give 200, so a desktop 500 wide takes 3 columns.
    const double stepX = (device->RealWidth() - m_overlap) * scale;
    const double stepY = (device->RealHeight() - m_overlap) * scale;
    // A page the overlap leaves no room on tiles nothing.
    if (!(stepX > 0) || !(stepY > 0)) return;
    int cols = PagesAlong(desktop->Width(), stepX);
    int rows = PagesAlong(desktop->Height(), stepY);
    // With this flag set a single page is laid out, whatever the counts above were.
    if (m_multiPage) cols = rows = 1;
    // The product is taken in 64 bits because two large int counts could overflow. Too many pages
    // means none are made, not a cut-off tiling.
    if (qint64(cols) * rows > kMaxPrintPages) return;
    m_cols = cols;
    m_rows = rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // Each page starts one overlap before its step position and ends on the next one, so
            // neighbours share a strip. With step 200 and overlap 10 the first two cover -10 to
            // 200 and 190 to 400, measured from the desktop's edge.
            const double minX = desktop->MinX() + c * stepX - m_overlap;
            const double minY = desktop->MinY() + r * stepY - m_overlap;
            AddPage(minX, minY, minX + stepX + m_overlap, minY + stepY + m_overlap);
        }
    // Has to follow the loop, as it centres the bounds of the finished set.
    if (m_centering) CenterPages();
}

void RegisterDesktopClasses()
{
    // Repeated calls return early, so the classes are not registered twice.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TDesktop>();
    RegisterKavraClass<TDeskTopFile>();
    RegisterKavraClass<TMultiPageDesktop>();
    RegisterKavraClass<TPrintPages>();
}
