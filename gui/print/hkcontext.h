#pragma once
// The page context of the management book while one stand is printed: the
// options, the device geometry, the fonts and pens, the column grid and the
// positions that the page header, the stand-group blocks and the storey
// tables read and advance. The driver (hospkniha.h) owns it for one stand.
//
// Files: hkoptions.cpp (the options), hkpage.cpp (geometry, fonts, text
// primitives, column grid, page header and footer), hkdriver.cpp (the page
// loop, page feeds and page breaks), hkblocks.cpp (stand-group and storey
// blocks), hktable.cpp (the storey table).
#include "gui/print/hkoptions.h"

#include <QColor>
#include <QString>

class TCanvas;
class TDrevina;
class TEtaz;
class TLesniCelek;
class TPorost;
class TPorostniSkupina;
class TPoskozeni;
class TZalesneni;

// Page-header columns in device units (the margin included), laid out for
// the current page side (LayoutHospKnihaColumns).
struct THKHeaderColumns {
    int boxLeft = 0, boxRight = 0;
    int oddLeft = 0, oddRight = 0;      // compartment cell
    int plLeft = 0, plRight = 0;        // area cell
    int majLeft = 0, majRight = 0;      // owner / category cell
    int oblLeft = 0, oblRight = 0;      // forest region / special status
    int lhcLeft = 0, lhcRight = 0;      // unit / threat zone
    int platLeft = 0, platRight = 0;    // validity / administration
    int usekLeft = 0, usekRight = 0;    // section
    int strLeft = 0, strRight = 0;      // page
    int tableLeft = 0, tableRight = 0;  // the storey table's edges
};

struct THKContext {
    // ---- given by the caller --------------------------------------------------------
    TCanvas* canvas = nullptr;
    TLesniCelek* unit = nullptr;
    TPorost* stand = nullptr;
    QString fontName;
    bool printer = false;
    bool noPageFeed = false;
    int screenHeight = 0;  // preview: the screen height the page bottom follows
    THKOptions opt;

    // ---- pages ----------------------------------------------------------------------
    int pageNumber = 0;
    int onlyPage = 0;
    int pageSideMode = 0;
    bool outputSuppressed = false;
    bool rightPage = false;
    int previewOrigin = 0;       // preview: the y at which the current page begins
    bool feedPending = false;    // printer: a page feed waits for the next page with output
    bool pageHasOutput = false;  // printer: the current printer page holds output

    // ---- geometry (device units) ----------------------------------------------------
    int width = 0, height = 0;
    int pageBottom = 0;
    int lineHeight = 0;
    int inset = 0;
    int top = 0;
    int usedY = 0;
    int remaining = 0;
    int headerRows = 2;
    double marginCm = 0.1;
    THKHeaderColumns cols;

    // ---- fonts and pens -------------------------------------------------------------
    int smallSize = 6, valueSize = 9, largeSize = 11, mediumSize = 7, protectionSize = 8, imprintSize = 3;
    int strongPen = 2;
    QColor printColour = QColor(0xFF, 0xFF, 0xFF);

    // ---- blocks ---------------------------------------------------------------------
    bool firstBlockAfterHeader = false;
    bool multiStorey = false;
    int groupsOnPage = 0;
    int blockY = 0;   // top of the block being drawn
    int rowY = 0;     // top of the table row being drawn
    int headTop = 0;  // top of the storey table head

    bool Dense() const { return opt.Zhusteny_Tisk; }
    // x centimetres of the nominal page (margin added) in device units.
    int X(double cm) const;
    // x centimetres without the margin.
    int XNoMargin(double cm) const;
    // y centimetres in device units.
    int Y(double cm) const;
    // The text offset of a row whose top is y.
    int RowText(int y) const;
};

// ---- page (hkpage.cpp) ------------------------------------------------------------------
// Fonts, sizes and pens by the density option (step 2 of the driver).
void HKSetDensity(THKContext& c);
// Selects the font of that size in points, bold or not, level.
void HKFont(THKContext& c, int size, bool bold);
// Text primitives; nothing is drawn while output is suppressed.
void HKTextLeft(THKContext& c, int x, int y, const QString& text);
void HKTextRight(THKContext& c, int x, int y, const QString& text);
void HKTextCentered(THKContext& c, int x1, int x2, int y, const QString& text);
// Turned by 90 degrees, written upward from (x, y).
void HKTextRotated(THKContext& c, int x, int y, const QString& text);
// Lays the text out between x1 and x2 - 1 from y down (the marker "@$&"
// breaks a line); draws when `draw` and output is not suppressed. Returns
// the y under the last line; `fitsAbove` tells whether that is above
// `bottom`, `lastFits` whether the last line fitted horizontally. A word
// wider than the box is broken or clipped, never loops.
int HKWrappedBox(THKContext& c, int x1, int x2, int y, int bottom, const QString& text, bool draw,
    bool& fitsAbove, bool& lastFits);
// As the wrapped box, lowering the font one point at a time (not below 7)
// until the text fits; the font is restored.
void HKFittedBox(THKContext& c, int x1, int x2, int y, int bottom, const QString& text);
// Splits off the last blank-separated words until the text fits into the
// width; returns the part that fits (a single word too wide is cut at
// characters) and leaves the rest in `rest`.
QString HKLastWordWrap(THKContext& c, const QString& text, int width, QString& rest);
// Thin, strong and dotted rules.
void HKThinLine(THKContext& c, int x1, int y1, int x2, int y2);
void HKStrongLine(THKContext& c, int x1, int y1, int x2, int y2);
void HKDottedLine(THKContext& c, int x1, int y1, int x2, int y2);
void HKFill(THKContext& c, int x1, int y1, int x2, int y2, const QColor& colour);
// The column grid for the current page side.
void LayoutHospKnihaColumns(THKContext& c);
// The page header (full on a stand's first page, else the continuation);
// `measureOnly` lays it out without drawing or counting a page.
void DrawHospKnihaHeader(THKContext& c, bool full, bool measureOnly);
// The header rows the stand needs: more for long lists of special
// statuses, at least 2 (pages).
int HKHeaderRows(THKContext& c);
// The closing rule and imprint ("OrvikPro 21" inside a stand, "OrvikPro 13"
// after its last group).
void DrawHospKnihaFooter(THKContext& c, const QString& imprint);

// ---- driver (hkdriver.cpp) --------------------------------------------------------------
// Begins page n (page-side rules, only-page, column grid).
void HKBeginPage(THKContext& c, int n);
// Feeds a page (printer: a new printer page unless suppressed; preview:
// the next page below the former).
void HKPageFeed(THKContext& c);
// Closes the page inside a stand, feeds, and draws the continuation
// header; used by the blocks and the table when a row no longer fits.
void HKBreakPage(THKContext& c);
// Prints the stand on a context whose canvas, stand, options, page number,
// only-page, page-side mode, target sizes and print colour are set (steps
// of PrintHospKnihaPage after the options are read). `psk` filters the
// stand groups; `y` as in PrintHospKniha. On return the page number
// exceeds the stand's last page by 1.
void HKPrintStand(THKContext& c, const QString& psk, int& y);

// ---- blocks (hkblocks.cpp) --------------------------------------------------------------
int MeasurePSKHeight(THKContext& c, TPorostniSkupina* group);
void DrawPSKBlock(THKContext& c, TPorostniSkupina* group);
void DrawEtazBlock(THKContext& c, TEtaz* storey);
int CountEtazRows(TEtaz* storey);

// ---- storey table (hktable.cpp) ---------------------------------------------------------
// The head's height for the density.
int HKTableHeadHeight(const THKContext& c);
void DrawEtazTableHead(THKContext& c, TEtaz* storey);
void DrawHSLine(THKContext& c, TEtaz* storey);
void DrawDrevinaRow(THKContext& c, TDrevina* species);
void DrawPoskozeniRow(THKContext& c, TPoskozeni* damage);
void DrawZalesneniRow(THKContext& c, TZalesneni* afforestation);
void DrawEtazTotals(THKContext& c, TEtaz* storey, bool severalStoreys);
void DrawPSKTotals(THKContext& c, TPorostniSkupina* group);
void DrawRowGrid(THKContext& c, TEtaz* storey);
void EnsureRowFits(THKContext& c, TEtaz* storey);
