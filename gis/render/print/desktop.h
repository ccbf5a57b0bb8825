#pragma once
// Print composition. A desktop is a sheet in model coordinates (its
// rectangle is the paper) that carries views, texts, text blocks, frames,
// pictures and rasters as children. A multi-page desktop holds desktops as
// numbered pages and writes page numbers and the numbers of the
// neighbouring pages into named text fields of each page. The print pages
// tile one desktop into printer pages (with an overlap, centred on the
// desktop when asked) at a print scale.
#include "core/values/fileentities.h"
#include "gis/geometry/rectentity.h"

class TDevice;

// A sheet of paper: a rectangle with a white brush from the start.
class TDesktop : public TDrawRectangle {
    KAVRA_CLASS(TDesktop, TDrawRectangle)
public:
    TDesktop();
    static void DescribeClass(TClassBuilder<TDesktop>& b);

    // The map space of the sheet: its first child of that kind. Setting
    // frees the former one and takes the new one as a child.
    TRectEntity* MapSpace() const;
    void SetMapSpace(TRectEntity* space);

private:
    quint32 m_mapSpace = 0;
};

// A desktop kept in a file, placed with an offset.
class TDeskTopFile : public TFileElement {
    KAVRA_CLASS(TDeskTopFile, TFileElement)
public:
    static void DescribeClass(TClassBuilder<TDeskTopFile>& b);

    double DeltaX = 0;
    double DeltaY = 0;
};

// Desktops as pages, numbered from 1 in child order (children of other
// kinds are no pages and have no number).
class TMultiPageDesktop : public TRectEntity {
    KAVRA_CLASS(TMultiPageDesktop, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TMultiPageDesktop>& b);

    int PageCount() const;
    // The page at the index from 0; an index past the last gives the last
    // page (none without pages or for a negative index).
    TDesktop* GetDesktopPage(int index) const;
    // The first page that holds the point, or none.
    TDesktop* FindDesktopPageByXY(double x, double y) const;
    // That page's number; 0 when no page holds it or there is no actual
    // page.
    int GetpageNumberByXY(double x, double y) const;

    TDesktop* ActualPage() const;
    void SetActualPage(TDesktop* page);
    // The actual page's number, 0 without one.
    int ActualNumber() const;
    // The number of the page that holds the point one page width left or
    // right, or one page height above or below, of the actual page's
    // centre; 0 when none holds it or there is no actual page.
    int ActualLeftNumber() const { return NeighbourNumber(-1, 0); }
    int ActualRightNumber() const { return NeighbourNumber(1, 0); }
    int ActualTopNumber() const { return NeighbourNumber(0, 1); }
    int ActualBottomNumber() const { return NeighbourNumber(0, -1); }
    // The page of that number (clamped to 1 .. count) becomes actual.
    void SetFindPageNumber(int number);
    // Renumbers every page in order: the page is named "Page " and its
    // number, and its texts named by the number text names receive its
    // number and its neighbours' (NoNumberText for none). The last page is
    // the actual one afterwards.
    void FillNumbers();
    // Frees the page of that number (nothing for a number outside 1 ..
    // count) and renumbers the rest.
    void DeletePage(int number);

    double Overlap = 0;
    double RealOverlap = 0;
    QString NumberTextName;
    QString LeftNumberTextName;
    QString RightNumberTextName;
    QString TopNumberTextName;
    QString BottomNumberTextName;
    QString NoNumberText;

private:
    // The number of a page, 0 when it is none of these pages.
    int NumberOf(const TDesktop* page) const;
    int NeighbourNumber(int dx, int dy) const;

    quint32 m_actual = 0;
};

// The tiling of one desktop into printer pages; its rectangle encloses
// every page. Each page is a rectangle with a black solid pen and a white
// solid brush.
class TPrintPages : public TRectEntity {
    KAVRA_CLASS(TPrintPages, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TPrintPages>& b);

    TDesktop* Desktop() const;
    // Each of these four recomputes the tiling (Centering only when it
    // changes); MultiPage and the printer device do not.
    void SetDesktop(TDesktop* desktop);
    // Model units per unit of paper; a value that is not positive reads
    // (and becomes) 1.
    double Scale();
    void SetScale(double scale);
    double Overlap() const { return m_overlap; }
    void SetOverlap(double overlap);
    bool Centering() const { return m_centering; }
    void SetCentering(bool centering);
    bool MultiPage() const { return m_multiPage; }
    void SetMultiPage(bool v) { m_multiPage = v; }
    TDevice* PrintDevice() const;
    void SetPrintDevice(TDevice* device);

    // The container of the page rectangles, made when first asked for (a
    // child). Setting frees the former container.
    TRectEntity* Pages();
    void SetPages(TRectEntity* pages);
    int PagesCount() const;
    TDrawRectangle* GetPrintPage(int index) const;
    int RowNo() const { return m_rows; }
    int ColNo() const { return m_cols; }

    // Frees every page rectangle.
    void FreePages();
    // Adds a page rectangle; both rectangles grow by it.
    TDrawRectangle* AddPage(double minX, double minY, double maxX, double maxY);
    // Moves every page by the difference between the desktop's centre and
    // the tiling's, and recomputes both rectangles.
    void CenterPages();
    // Frees the former tiling and lays the desktop out again: columns and
    // rows of pages of the printer's printable size less the overlap, at
    // the scale, from the desktop's lower left corner (one page in
    // multi-page mode). Without a desktop, a scale or a printer device,
    // when the overlap leaves a page no room or for more than
    // kMaxPrintPages pages, there are no pages.
    void Recompute();

private:
    TRectEntity* PagesIfAny() const;

    quint32 m_desktop = 0;
    quint32 m_device = 0;
    quint32 m_pages = 0;
    double m_scale = 1;
    double m_overlap = 0;
    bool m_centering = false;
    bool m_multiPage = false;
    int m_rows = 0;
    int m_cols = 0;
};

// The most pages a tiling makes; a desktop that would need more is not
// tiled.
inline constexpr int kMaxPrintPages = 10000;

// How many pages of a step fit a length: the whole steps, and one more
// when the remainder exceeds a thousandth of a step.
int PagesAlong(double length, double step);

void RegisterDesktopClasses();
