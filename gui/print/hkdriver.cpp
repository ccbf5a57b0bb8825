#include "gui/canvas/canvas.h"
#include "gui/print/hkcontext.h"
#include "gui/print/hospkniha.h"

#include "core/model/entity.h"
#include "forest/codes/numbers.h"
#include "forest/records/records.h"
#include "forest/unit/lesnicelek.h"

#include <QCoreApplication>

#include <cassert>

namespace {

// The top of a fresh page: the top offset in line heights below the page's
// origin (the preview draws its pages one below the other).
int FreshTop(const THKContext& c)
{
    return c.previewOrigin + RoundHalfEven(c.lineHeight * c.opt.odsazeniRadkuOdHornihoOkraje);
}

// Sends the page feed that waits for the next page that has output.
void FeedIfPending(THKContext& c)
{
    if (!c.feedPending) return;
    c.feedPending = false;
    c.canvas->NewPage();
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// The title page before page 0 of two-sided and right-page books: on the
// printer only, when every page is printed.
void DrawTitlePage(THKContext& c)
{
    if (!c.printer || c.onlyPage != 0) return;
    if (c.pageHasOutput) c.feedPending = true;
    FeedIfPending(c);
    const TCanvasState before = c.canvas->State();
    c.canvas->SetFontName(c.fontName);
    c.canvas->SetFontSize(2 * c.largeSize);
    c.canvas->SetFontBold(true);
    c.canvas->SetFontEscapement(0);
    c.canvas->SetBrushColor(Qt::white);
    const QString title
        = c.opt.English() ? QStringLiteral("Management book") : QStringLiteral("Hospodářská kniha");
    // The caller's width is the printer's page width widened by 1.15.
    const int pageWidth = RoundHalfEven((c.width + 2) / 1.15);
    const int pageHeight = c.height + 22;
    c.canvas->TextOut(
        (pageWidth - c.canvas->TextWidth(title)) / 2, (pageHeight - c.canvas->TextHeight(title)) / 2, title);
    c.canvas->SetState(before);
    c.pageHasOutput = true;
    c.feedPending = false;
    HKPageFeed(c);
}

bool HasGroups(TPorost* stand)
{
    auto* e = dynamic_cast<TEntity*>(stand);
    return e && e->GetClassCount(&TPorostniSkupinaMN::StaticClass()) > 0
        && stand->PorostniSkupinaMN()->Count() > 0;
}

}  // namespace

void HKBeginPage(THKContext& c, int n)
{
    const bool odd = n % 2 != 0;
    switch (c.pageSideMode) {
    case 1:
        c.outputSuppressed = odd;
        c.rightPage = false;
        break;
    case 2:
        c.outputSuppressed = !odd;
        c.rightPage = true;
        break;
    case 3:
        c.outputSuppressed = false;
        c.rightPage = odd;
        break;
    case 4:
        c.outputSuppressed = false;
        c.rightPage = true;
        break;
    default:
        c.outputSuppressed = false;
        c.rightPage = false;
        break;
    }
    if ((c.pageSideMode == 2 || c.pageSideMode == 3) && n == 0) DrawTitlePage(c);
    if (c.onlyPage > 0) c.outputSuppressed = n != c.onlyPage;
    if (!c.outputSuppressed) {
        FeedIfPending(c);
        c.pageHasOutput = true;
    }
    LayoutHospKnihaColumns(c);
}

void HKPageFeed(THKContext& c)
{
    if (c.noPageFeed) return;
    if (c.printer) {
        // Sent when the next page with output begins, and only when the
        // printer page holds output: a page that is not printed feeds
        // nothing, and none follows the last page.
        if (c.pageHasOutput) c.feedPending = true;
        c.pageHasOutput = false;
        return;
    }
    c.previewOrigin += RoundHalfEven(c.screenHeight * 1.1);
    c.pageBottom = c.previewOrigin + RoundHalfEven(double(c.screenHeight));
}

void HKBreakPage(THKContext& c)
{
    if (!c.outputSuppressed) DrawHospKnihaFooter(c, QStringLiteral("OrvikPro 21"));
    c.groupsOnPage = 0;
    HKPageFeed(c);
    c.top = FreshTop(c);
    DrawHospKnihaHeader(c, false, false);
}

void HKPrintStand(THKContext& c, const QString& psk, int& y)
{
    assert(c.canvas && c.stand);
    c.pageNumber -= 1;
    c.width -= 2;
    c.height -= 22;
    HKSetDensity(c);
    const int L = c.lineHeight;
    if (c.printer) {
        c.previewOrigin = 0;
        c.pageHasOutput = y > 0;  // the former stand ended on this page
        c.pageBottom = y > 0 ? c.height : RoundHalfEven(0.9 * c.height);
    } else {
        const int step = RoundHalfEven(c.screenHeight * 1.1);
        c.previewOrigin = y > 0 && step > 0 ? (y / step) * step : 0;
        c.pageBottom = c.previewOrigin + RoundHalfEven(double(c.screenHeight));
    }
    c.headerRows = HKHeaderRows(c);
    c.top = y + RoundHalfEven(L * c.opt.odsazeniRadkuOdHornihoOkraje);
    LayoutHospKnihaColumns(c);

    const bool groups = HasGroups(c.stand);
    if (y > 0) {
        // The stand continues on the page in use when its header and its
        // first stand group fit there.
        DrawHospKnihaHeader(c, true, true);
        bool newPage = c.remaining < 1;
        if (!newPage && groups)
            newPage = MeasurePSKHeight(c, c.stand->PorostniSkupinaMN()->At(0)) > c.remaining - 2 * L;
        if (newPage) {
            HKPageFeed(c);
            y = 0;
            c.top = FreshTop(c);
            LayoutHospKnihaColumns(c);
        } else {
            c.pageNumber -= 1;
        }
    }
    DrawHospKnihaHeader(c, true, false);

    c.groupsOnPage = 0;
    const QString filter = psk.trimmed();
    if (groups) {
        TPorostniSkupinaMN* set = c.stand->PorostniSkupinaMN();
        for (int i = 0; i < set->Count(); ++i) {
            TPorostniSkupina* group = set->At(i);
            if (!group) continue;
            if (!filter.isEmpty() && group->PSK().trimmed() != filter) continue;
            const bool tooHigh = !c.firstBlockAfterHeader && MeasurePSKHeight(c, group) > c.remaining;
            const bool tooMany = c.opt.strankovatPoMax3Skupinach && c.groupsOnPage >= 3;
            if (tooHigh || tooMany) HKBreakPage(c);
            c.blockY = c.rowY = c.usedY;
            DrawPSKBlock(c, group);
            // The next group is no longer the first block under a header,
            // also when this one had no storey to clear the flag.
            c.firstBlockAfterHeader = false;
            c.groupsOnPage += 1;
            c.usedY = std::max(c.usedY, c.rowY);
            c.remaining = c.pageBottom - c.usedY;
        }
    }
    if (!c.outputSuppressed) DrawHospKnihaFooter(c, QStringLiteral("OrvikPro 13"));
    c.pageNumber += 1;
    y = (c.pageBottom - c.remaining) - L;
}

void PrintHospKnihaPage(TPorost* stand, TLesniCelek* unit, const QString& psk, const THKTarget& target,
    const QString& fontName, int page, int& pageNumber, int& y)
{
    assert(stand && unit && target.canvas);
    THKContext c;
    c.canvas = target.canvas;
    c.unit = unit;
    c.stand = stand;
    c.fontName = fontName;
    c.printer = target.printer;
    c.noPageFeed = target.noPageFeed;
    c.screenHeight = target.screenHeight;
    c.width = target.width;
    c.height = target.height;
    c.opt = ReadHKOptions(*unit);
    c.printColour = c.opt.BarvaTisku;
    if (page == -99) {
        // Pages are numbered from 1 unless the options or the caller say
        // from where.
        c.pageNumber = target.firstPageNumber != 0 ? target.firstPageNumber : c.opt.Cislovat_od_strany;
        if (c.pageNumber < 1) c.pageNumber = 1;
        c.onlyPage = c.opt.Tisknout_jen_stranu;
        c.pageSideMode = c.opt.RezimStran;
    } else {
        c.pageNumber = 1;
        c.onlyPage = page;
        c.pageSideMode = 0;
    }
    const int firstNumber = c.pageNumber;
    HKPrintStand(c, psk, y);
    if (target.standPerPage && c.printer && !c.noPageFeed && (c.onlyPage == 0 || c.onlyPage == firstNumber)
        && !c.outputSuppressed)
        c.canvas->NewPage();
    pageNumber = c.pageNumber;
    if (page != -99) pageNumber -= 1;
}

void PrintHospKniha(TPorost* stand, TLesniCelek* unit, const QString& psk, const THKTarget& target,
    const QString& fontName, int& y)
{
    int pageNumber = 0;
    PrintHospKnihaPage(stand, unit, psk, target, fontName, -99, pageNumber, y);
}
