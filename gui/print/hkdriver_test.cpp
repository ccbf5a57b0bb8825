// The page loop of the management book: page numbers, page selection,
// page feeds on the printer and the preview, the footer imprints, stands
// continuing on a page in use. The stand-group blocks are measured and
// drawn by their own code; these tests check what the loop owns.
#include "gui/print/hkfixture_test.h"
#include "gui/print/hospkniha.h"

#include "platform/ini/inifunctions.h"

#include "core/model/entity.h"
#include "core/model/properties.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>

namespace {

using HKDriver = HKFixture;

// Gives the stand one more special status. The code is written again as the ZVL_STATUT property of
// the set's last element, so the helper relies on the new element standing at Count() - 1.
void AddStatus(TPorost* stand, const char* code)
{
    TZvlStMN* set = stand->ZvlStMn();
    set->SetNovyPrvek(QString::fromLatin1(code));
    SetPublishedPropText(set->At(set->Count() - 1), QStringLiteral("ZVL_STATUT"), QString::fromLatin1(code));
}

// Starts from the default options and sets the three-groups limit explicitly, so a test that
// counts pages can rely on a break before the 4th, 7th and 10th group.
THKOptions Options(bool max3 = true)
{
    THKOptions o;
    o.strankovatPoMax3Skupinach = max3;
    return o;
}

// HKPrintStand takes 1 off the page number before the header counts the page and adds 1 at the
// end. Starting from 0 it goes -1, 0, 1, so the page prints as 0 and the next stand would go on
// from 1.
TEST_F(HKDriver, DefaultsNumberTheFirstPageZeroAndFeedNothingAfterTheLastPage)
{
    THKContext c = Context(Stand(2));
    int y = 0;
    HKPrintStand(c, QString(), y);
    EXPECT_EQ(c.pageNumber, 1);  // one past the stand's only page, 0
    EXPECT_EQ(Count(TCanvasOp::NewPage), 0);
    EXPECT_EQ(CountText(QStringLiteral("OrvikPro 13")), 1);
    EXPECT_EQ(CountText(QStringLiteral("OrvikPro 21")), 0);
    EXPECT_EQ(PageNumbers(), QStringList {QStringLiteral("0")});
    // The returned y is the used height less one line. A value above 0 tells the next call that
    // this page is already in use.
    EXPECT_GT(y, 0);
}

// With the limit on, the break comes when three groups already stand on the page and another one
// follows. Seven groups therefore split 3 + 3 + 1 and feed twice, while three groups fill a page
// without feeding. With the limit off, only height can break a page, and seven groups are expected
// to fit.
TEST_F(HKDriver, AtMostThreeGroupsOnAPageWhenAsked)
{
    struct Case {
        bool max3;
        int groups;
        int feeds;
    };
    for (const Case k : {Case {true, 3, 0}, Case {true, 4, 1}, Case {true, 7, 2}, Case {false, 7, 0}}) {
        // The canvas gathers operations across cases, so without clearing it the counts below
        // would include those of earlier cases.
        m_canvas.Clear();
        THKContext c = Context(Stand(k.groups), Options(k.max3));
        int y = 0;
        HKPrintStand(c, QString(), y);
        EXPECT_EQ(Count(TCanvasOp::NewPage), k.feeds) << k.groups << " groups, max3 " << k.max3;
        EXPECT_EQ(CountText(QStringLiteral("OrvikPro 21")), k.feeds);
        EXPECT_EQ(CountText(QStringLiteral("OrvikPro 13")), 1);
        EXPECT_EQ(c.pageNumber, k.feeds + 1);
        // Every page but the first carries the continuation header.
        EXPECT_EQ(CountText(QStringLiteral("Strana:")), k.feeds + 1);
    }
}

// Thirteen groups at three a page make five pages. Pages 0 to 2 are suppressed and hold no output,
// so their breaks leave no feed waiting. The break after page 3 does leave one, but page 4 is
// suppressed too and nothing sends it.
TEST_F(HKDriver, OnlyPageOutputsThatPageAloneAndFeedsNoPageForTheOthers)
{
    THKOptions o = Options();
    o.Tisknout_jen_stranu = 3;
    THKContext c = Context(Stand(13), o);  // pages 0 .. 4
    int y = 0;
    HKPrintStand(c, QString(), y);
    EXPECT_EQ(c.pageNumber, 5);
    EXPECT_EQ(Count(TCanvasOp::NewPage), 0);
    const std::vector<QStringList> pages = Pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].count(QStringLiteral("Strana:")), 1);
    EXPECT_EQ(PageNumbers(), QStringList {QStringLiteral("3")});
    // Page 3 ends inside the stand, so it carries the imprint of a page break. The closing imprint
    // belongs to page 4, which is suppressed.
    EXPECT_EQ(pages[0].count(QStringLiteral("OrvikPro 21")), 1);
    EXPECT_EQ(pages[0].count(QStringLiteral("OrvikPro 13")), 0);
}

// Mode 1 suppresses odd pages, mode 2 even ones, and mode 3 prints both. Modes 2 and 3 also draw
// the title when page 0 begins, even though mode 2 suppresses page 0 itself.
TEST_F(HKDriver, OnlyEvenOrOddPagesByPageSide)
{
    struct Case {
        int mode;
        QStringList numbers;  // page numbers output, in order
        bool title;
    };
    for (const Case& k :
        {Case {1, {"0", "2"}, false}, Case {2, {"1", "3"}, true}, Case {3, {"0", "1", "2", "3"}, true}}) {
        m_canvas.Clear();
        THKOptions o = Options();
        o.RezimStran = k.mode;
        THKContext c = Context(Stand(10), o);  // pages 0 .. 3
        int y = 0;
        HKPrintStand(c, QString(), y);
        EXPECT_EQ(PageNumbers(), k.numbers) << "mode " << k.mode;
        // In mode 2 the title leaves a feed waiting, page 0 passes without output, page 1 sends
        // that feed and page 3 the next, which makes two. In mode 1 page 2 sends the single feed,
        // and the one left waiting after it is dropped because page 3 is suppressed.
        EXPECT_EQ(CountText(QStringLiteral("Hospodářská kniha")), k.title ? 1 : 0) << "mode " << k.mode;
        // One feed between output pages, one after the title page.
        EXPECT_EQ(Count(TCanvasOp::NewPage), int(k.numbers.size()) - 1 + (k.title ? 1 : 0))
            << "mode " << k.mode;
    }
}

TEST_F(HKDriver, RightPagesShiftTheColumnsAndSwapTheCompartmentCell)
{
    THKContext c = Context(Stand(1));
    // The density step goes before the column layout, as in HKPrintStand.
    HKSetDensity(c);
    c.rightPage = false;
    LayoutHospKnihaColumns(c);
    const THKHeaderColumns left = c.cols;
    c.rightPage = true;
    LayoutHospKnihaColumns(c);
    const THKHeaderColumns right = c.cols;
    const int shift = c.XNoMargin(1.3);
    // The tolerance of one device unit allows for edges being rounded separately from the shift.
    EXPECT_NEAR(right.tableLeft - left.tableLeft, shift, 1);
    EXPECT_NEAR(right.tableRight - left.tableRight, shift, 1);
    EXPECT_LT(left.oddRight, left.plLeft + 1);  // compartment then area, at the left
    EXPECT_GT(right.oddLeft, right.plLeft);     // area then compartment, at the right
    EXPECT_EQ(right.oddRight, right.boxRight);
}

// With y above 0 the header is first measured without drawing. If the header and first group fit,
// the number drops by one more: b goes 1, 0, -1, the header counts it up to 0, and the end gives
// 1. Both stands thus show page 0.
TEST_F(HKDriver, ASecondStandContinuesOnThePageInUseUnderTheSameNumber)
{
    THKContext a = Context(Stand(1));
    int y = 0;
    HKPrintStand(a, QString(), y);
    const int firstY = y;
    THKContext b = Context(Stand(1));
    b.pageNumber = a.pageNumber;  // the caller carries the number on
    HKPrintStand(b, QString(), y);
    EXPECT_EQ(Count(TCanvasOp::NewPage), 0);
    EXPECT_EQ(b.pageNumber, 1);
    EXPECT_GT(y, firstY);
    EXPECT_EQ(PageNumbers(), (QStringList {QStringLiteral("0"), QStringLiteral("0")}));

    // Near the page bottom the next stand begins a page of its own.
    m_canvas.Clear();
    THKContext d = Context(Stand(1));
    d.pageNumber = 1;
    // The driver takes 22 off the height for the page bottom, so at most 8 units remain below this
    // y. That is too little for a header, and the stand has to feed first.
    y = d.height - 30;
    HKPrintStand(d, QString(), y);
    EXPECT_EQ(Count(TCanvasOp::NewPage), 1);
    EXPECT_EQ(d.pageNumber, 2);
    // The canvas was cleared and the feed goes out ahead of the new header, so the page before the
    // feed holds no text.
    EXPECT_EQ(Pages()[0].size(), 0);
    EXPECT_EQ(PageNumbers(), QStringList {QStringLiteral("1")});
}

TEST_F(HKDriver, PreviewPagesGoBelowOneAnother)
{
    THKContext c = Context(Stand(7), Options(), false);
    int y = 0;
    HKPrintStand(c, QString(), y);
    EXPECT_EQ(Count(TCanvasOp::NewPage), 0);
    std::vector<int> headers;
    for (const TCanvasOp& op : m_canvas.Ops())
        if (op.kind == TCanvasOp::Text && op.text == QStringLiteral("Strana:")) headers.push_back(op.at.y());
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_GE(headers[1] - headers[0], 780);
    EXPECT_GE(headers[2] - headers[1], 780);
    EXPECT_GT(y, headers[2]);
}

// The filter is trimmed before it is compared, and groups that do not match are skipped before the
// limit of three is tested. Five skipped groups therefore cause no break, where five printed ones
// would.
TEST_F(HKDriver, GroupFilterPrintsTheHeaderAndTheClosingRuleOnly)
{
    THKContext c = Context(Stand(5));
    int y = 0;
    HKPrintStand(c, QStringLiteral(" 9 "), y);
    EXPECT_EQ(Count(TCanvasOp::NewPage), 0);
    EXPECT_EQ(CountText(QStringLiteral("OrvikPro 13")), 1);
    EXPECT_EQ(c.pageNumber, 1);
}

// Runs the outer entry points, which read their options from the unit. A test points m_unit at the
// temporary directory with SetPHSNazev and writes the keys it needs into PHS.ini there.
class HKDriverFiles : public HKFixture {
protected:
    void Write(const char* key, const QString& value)
    {
        WriteIniString(m_dir.filePath(QStringLiteral("PHS.ini")), QStringLiteral("Hosp_Kniha"),
            QString::fromLatin1(key), value);
    }
    // A printer page of 1100 by 780 units. HKPrintStand reduces it to 1098 by 758, and for a stand
    // that starts a page it puts the page bottom at 0.9 of that height, 682.
    THKTarget Target()
    {
        THKTarget t;
        t.canvas = &m_canvas;
        t.printer = true;
        t.width = 1100;
        t.height = 780;
        return t;
    }
    QTemporaryDir m_dir;
    TLesniCelek m_unit;
};

// A page other than -99 sets the numbering to 1 and the page-side mode to 0, so the two-sided
// option brings no title page. Seven groups fill pages 1 to 3, the driver ends at 4, and the entry
// point takes 1 off to answer the count.
TEST_F(HKDriverFiles, AGivenPageNumbersFromOneAndAnswersThePageCount)
{
    m_unit.SetPHSNazev(m_dir.path());
    Write("Oboustranne", QStringLiteral("ANO"));  // ignored for a given page
    Write("Jednostr_jako_leve", QStringLiteral("NE"));
    TPorost* stand = Stand(7);  // three pages
    int pageNumber = 0, y = 0;
    PrintHospKnihaPage(stand, &m_unit, QString(), Target(), QStringLiteral("Arial"), 2, pageNumber, y);
    EXPECT_EQ(pageNumber, 3);
    EXPECT_EQ(Count(TCanvasOp::NewPage), 0);
    EXPECT_EQ(CountText(QStringLiteral("Hospodářská kniha")), 0);
    EXPECT_EQ(CountText(QStringLiteral("Strana:")), 1);
    EXPECT_EQ(PageNumbers(), QStringList {QStringLiteral("2")});
}

// A stand printed with the unit's options: without a first page number
// the pages are numbered from 1; with one, from it; the caller's first
// number goes before the options.
TEST_F(HKDriverFiles, AStandsPagesAreNumberedFromOneUnlessTheOptionsSayFromWhere)
{
    m_unit.SetPHSNazev(m_dir.path());
    const struct {
        const char* option;  // Cislovat_od_strany; none: not written
        int caller;          // the target's first page number
        const char* first;
    } cases[] = {{nullptr, 0, "1"}, {"0", 0, "1"}, {"5", 0, "5"}, {"5", 2, "2"}};
    // The ini file lasts through the whole loop, so the case without the key has to come first. In
    // the second case the 0 from the file is below 1 and is raised to 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option ? c.option : "none");
        if (c.option) Write("Cislovat_od_strany", QString::fromLatin1(c.option));
        m_canvas.Clear();
        THKTarget t = Target();
        t.firstPageNumber = c.caller;
        int pageNumber = 0, y = 0;
        PrintHospKnihaPage(Stand(7), &m_unit, QString(), t, QStringLiteral("Arial"), -99, pageNumber, y);
        const QStringList numbers = PageNumbers();
        ASSERT_EQ(numbers.size(), 3);
        const int first = QString::fromLatin1(c.first).toInt();
        EXPECT_EQ(numbers,
            (QStringList {QString::number(first), QString::number(first + 1), QString::number(first + 2)}));
        // The number the next stand goes on from.
        EXPECT_EQ(pageNumber, first + 3);
    }
}

// The options are read before HKPrintStand is called, so a value that cannot be read stops the
// call with nothing drawn.
TEST_F(HKDriverFiles, APageOptionThatIsNoNumberStopsWithKeyAndValue)
{
    m_unit.SetPHSNazev(m_dir.path());
    Write("Cislovat_od_strany", QStringLiteral("abc"));
    int y = 0;
    try {
        PrintHospKniha(Stand(1), &m_unit, QString(), Target(), QStringLiteral("Arial"), y);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Cislovat_od_strany")));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"abc\"")));
    }
    EXPECT_TRUE(m_canvas.Ops().empty());
}

TEST_F(HKDriverFiles, PrintingLeavesTheStandsRecordsAsTheyWere)
{
    m_unit.SetPHSNazev(m_dir.path());
    Write("Tisk_Vymera", QStringLiteral("ANO"));
    TPorost* stand = Stand(2);
    AddStatus(stand, "5");  // a cancelled status
    AddStatus(stand, "70");
    // The records below the stand: every non-empty set with its count.
    auto snapshot = [&]() {
        QStringList rows;
        // Goes down through entities to depth 3 and lists sets whose class name ends in MN. Empty
        // sets are left out, so one made merely by being read does not count as a change.
        std::function<void(TElement*, int)> walk = [&](TElement* e, int depth) {
            auto* entity = dynamic_cast<TEntity*>(e);
            if (!entity || depth > 3) return;
            for (int i = 0; i < entity->Count(); ++i) {
                TElement* child = entity->Get(i);
                auto* set = dynamic_cast<TEntity*>(child);
                if (set && set->Count() > 0 && child->ClassName().endsWith(QStringLiteral("MN")))
                    rows << child->ClassName() + QString::number(set->Count());
                walk(child, depth + 1);
            }
        };
        walk(stand, 0);
        rows << stand->Texts().Get(TPorost_FPOR);
        return rows;
    };
    const QStringList before = snapshot();
    int y = 0;
    PrintHospKniha(stand, &m_unit, QString(), Target(), QStringLiteral("Arial"), y);
    EXPECT_EQ(snapshot(), before);
    // Shows that something was printed, as an unchanged snapshot would prove nothing if the call
    // had drawn no page.
    EXPECT_GT(CountText(QStringLiteral("Strana:")), 0);
}

// The cancelled status is left out of the row count while smazatZruseneStatuty is on, which keeps
// the minimum of 2 rows. With it off both statuses count and the header takes 3.
TEST_F(HKDriver, CancelledStatusesDoNotWidenTheHeader)
{
    TPorost* stand = Stand(1);
    AddStatus(stand, "5");
    AddStatus(stand, "70");
    THKOptions o;
    THKContext c = Context(stand, o);
    EXPECT_EQ(HKHeaderRows(c), 2);
    o.smazatZruseneStatuty = false;
    // The context holds its options by value, so the changed option needs a new context.
    THKContext kept = Context(stand, o);
    EXPECT_EQ(HKHeaderRows(kept), 3);
    // Cancelled statuses are passed over when rows are counted, not removed from the stand, so
    // both records remain.
    EXPECT_EQ(stand->ZvlStMn()->Count(), 2);
}

}  // namespace
