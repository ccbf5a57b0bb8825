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
// The program's edition switches as the unit record above the stand holds
// them (all off when the stand is in no unit).
struct THKEditions {
    bool park = false;       // VerzeProPark
    bool talvo = false;      // VerzeProTalvo
    bool ardvel = false;     // VerzeProArdvel
    bool vrmDolvin = false;  // VerzeProVRMDolvin
};
THKEditions HKEditions(const THKContext& c);
// The stand is a selection forest (its Vyb_Les is "A").
bool HKSelectionForest(const THKContext& c);
// The live storeys of a group, the live damage rows of a species and the
// live afforestation rows of a storey, read without making an empty set;
// none when the record never had one.
class TEtazMN;
class TPoskozeniMN;
class TZalesneniMN;
TEtazMN* HKStoreys(TPorostniSkupina* group);
TPoskozeniMN* HKDamages(TDrevina* species);
TZalesneniMN* HKAfforestations(TEtaz* storey);
// The text of the page's language (the Austrian pages take the German
// one); "|" separates the lines of a two-line label.
QString HKText3(const THKContext& c, const char* cz, const char* de, const char* en);
// A value right-aligned one inset before the position (cm), or centred
// between two positions; an empty text draws nothing.
void HKValueRight(THKContext& c, double endCm, int y, const QString& text);
void HKValueCentered(THKContext& c, double fromCm, double toCm, int y, const QString& text);
// A label at x: one line at the row's text y, or two lines ("|") placed
// 0.17 line heights above and 0.29 below it.
void HKLabel(THKContext& c, int x, int rowTextY, const QString& text);
int MeasurePSKHeight(THKContext& c, TPorostniSkupina* group);
void DrawPSKBlock(THKContext& c, TPorostniSkupina* group);
void DrawEtazBlock(THKContext& c, TEtaz* storey);
int CountEtazRows(TEtaz* storey);

// ---- storey table (hktable.cpp) ---------------------------------------------------------
// The storey table's column boundaries in centimetres of the nominal page
// (before the margin), for the page's language and options, the edition
// and whether the stand is a selection forest.
struct THKTableColumns {
    double left = 0;         // the table's left edge T
    double hsEnd = 0;        // management set T .. hsEnd
    double ageEnd = 0;       // age .. ageEnd
    double zakmEnd = 0;      // density .. zakmEnd (species start)
    double drEnd = 0;        // species
    double zastEnd = 0;      // share
    double tlEnd = 0;        // diameter
    double vyskaEnd = 0;     // height (mean volume start)
    double hmotEnd = 0;      // mean stem volume (site index absolute start)
    double bonAEnd = 0;      // site index absolute
    double bonREnd = 0;      // site index relative
    double needleStart = 0;  // needle years (park edition) .. fenStart
    double fenStart = 0;     // phenotype (or genetics) .. fenEnd
    double fenEnd = 0;       // damage kind start
    double poskDEnd = 0;     // damage kind
    double poskREnd = 0;     // damage degree (imission start)
    double imisEnd = 0;      // imission
    double kvalStart = 0;    // wood quality kvalStart .. kvalEnd (when printed)
    double kvalEnd = 0;
    double zasHaStart = 0;  // stock per ha
    double zasHaEnd = 0;
    double sousEnd = 0;      // dead wood zasHaEnd .. sousEnd (when printed)
    double zasCelEnd = 0;    // stock total
    double tvNalEnd = 0;     // thinning urgency
    double tvPEnd = 0;       // thinning area
    double tvHaEnd = 0;      // thinning per ha (tvPEnd .. tvHaEnd)
    double tvEnd = 0;        // thinning volume
    double toPEnd = 0;       // regeneration area
    double toEnd = 0;        // regeneration volume
    double proNalEnd = 0;    // cleaning urgency
    double proPEnd = 0;      // cleaning area
    double zalDruhEnd = 0;   // afforestation kind
    double zalDrEnd = 0;     // afforestation species
    double zalShareEnd = 0;  // afforestation share
    double right = 0;        // afforestation area .. right edge
    double vybStart = 0;     // selection forests: the diameter classes
    double vybFelling = 0;   // selection felling vybFelling .. zalStart
    double zalStart = 0;
    bool quality = false;  // wood quality replaces dead wood
};
THKTableColumns HKTableColumns(const THKContext& c);
// The device x of the k-th diameter-class boundary (0..6) of a selection
// forest.
int HKDiameterClassX(const THKContext& c, const THKTableColumns& t, int k);
// The device x of the genetics sub-column boundaries (0: phenotype class
// start .. 4: the phenotype column's end).
int HKGeneticsX(const THKContext& c, const THKTableColumns& t, int k);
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
