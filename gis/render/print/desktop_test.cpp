// Desktops, multi-page desktops and the tiling of a desktop into printer
// pages. The printer is a bitmap device whose page is 0.200 x 0.287 m of
// printable paper (200 x 287 pixels at 1000 pixels a metre).
#include "gis/render/print/desktop.h"

#include "core/model/properties.h"
#include "core/model/registry.h"
#include "gis/render/devices/device.h"
#include "gis/render/print/desktopinterpret.h"
#include "gis/render/print/registration.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <memory>

namespace {

// GoogleTest builds this fixture anew for each test, so a tiling or a book in one test cannot
// change the printer or the pages of another.
class PrintComposition : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Published properties and renderers are looked up by class name, so registration comes
        // before anything else; repeated calls return at once.
        RegisterPrintCompositionClasses();
        printer.NewBitmap(QStringLiteral("200,287"));
        // At 1000 pixels a metre, 200 x 287 pixels become 0.2 x 0.287 m. The tilings below are
        // worked out from these two sizes, so a fatal assertion here keeps the test body from
        // running on a wrong printer.
        printer.Page()->SetResolution(1000, 1000);
        ASSERT_DOUBLE_EQ(printer.RealWidth(), 0.2);
        ASSERT_DOUBLE_EQ(printer.RealHeight(), 0.287);
    }
    static TDesktop* NewDesktop(double minX, double minY, double width, double height)
    {
        // The caller owns the result: tests hold it in a unique_ptr, or add it to a book as a
        // child. The size is turned into the upper right corner, since the rectangle is set by its
        // two corners.
        auto* d = new TDesktop();
        d->SetByDoubleRect({minX, minY, minX + width, minY + height});
        return d;
    }
    TBitmapDevice printer;
};

TEST_F(PrintComposition, ADesktopIsWhitePaperAndHoldsOneMapSpace)
{
    TDesktop desktop;
    EXPECT_EQ(desktop.BrushColor, 0xFFFFFF);
    // The published text of a colour is decimal: 0xFFFFFF is 16777215.
    EXPECT_EQ(GetPublishedPropText(&desktop, QStringLiteral("BrushColor")), QStringLiteral("16777215"));
    auto* first = new TRectEntity();
    desktop.SetMapSpace(first);
    EXPECT_EQ(desktop.MapSpace(), first);
    auto* second = new TRectEntity();
    // Writing the published property acts like the setter: the second space replaces the first, so
    // the child count stays 1 rather than growing to 2.
    EXPECT_TRUE(SetPublishedObjectProp(&desktop, QStringLiteral("MapSpace"), second));
    EXPECT_EQ(desktop.MapSpace(), second);
    EXPECT_EQ(desktop.Count(), 1);
    desktop.SetMapSpace(nullptr);
    EXPECT_EQ(desktop.MapSpace(), nullptr);
    EXPECT_EQ(desktop.Count(), 0);

    TDeskTopFile file;
    file.SetFileName(QStringLiteral("C:\\Mapy\\list.kvr"));
    SetPublishedPropText(&file, QStringLiteral("DeltaX"), QStringLiteral("12.5"));
    EXPECT_EQ(file.Name(), QStringLiteral("list.kvr"));
    EXPECT_DOUBLE_EQ(file.DeltaX, 12.5);
}

TEST(PagesAlong, AnotherPageOnlyForMoreThanAThousandthOfAStep)
{
    // The threshold scales with the step: for 0.20 it is 0.0002. A remainder of 0.0001 (0.6001)
    // adds no page, while 0.001 (0.601) adds a fourth. The plain 0.60 matters as well, because 0.6
    // / 0.2 in doubles comes out just under 3 and must still count as 3. A zero or negative step
    // gives 0 pages instead of a division.
    struct Case {
        double length, step;
        int pages;
    } cases[] = {
        {0.60, 0.20, 3},
        {0.6001, 0.20, 3},
        {0.601, 0.20, 4},
        {0.19, 0.20, 1},
        {0.2002, 0.2, 1},
        {0.2003, 0.2, 2},
        {0, 0.2, 0},
        {1, 0, 0},
        {1, -1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(PagesAlong(c.length, c.step), c.pages) << c.length << " " << c.step;
}

TEST_F(PrintComposition, ADesktopIsTiledRowByRowFromItsLowerLeftCorner)
{
    std::unique_ptr<TDesktop> desktop(NewDesktop(10, 20, 0.6, 0.3));
    TPrintPages pages;
    // The printer is set first because setting it lays nothing out; the desktop's setter then does
    // so with both at hand. In the opposite order there would be no pages until another setter
    // ran.
    pages.SetPrintDevice(&printer);
    pages.SetDesktop(desktop.get());
    EXPECT_EQ(pages.ColNo(), 3);
    // 0.3 / 0.287 leaves 0.013, more than a thousandth of a step, so a second row is needed for
    // that narrow strip.
    EXPECT_EQ(pages.RowNo(), 2);
    ASSERT_EQ(pages.PagesCount(), 6);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            // Pages are stored row by row, the bottom row first: index 4 is row 1, column 1, with
            // its corner at (10.2, 20.287).
            TDrawRectangle* page = pages.GetPrintPage(r * 3 + c);
            ASSERT_NE(page, nullptr);
            EXPECT_NEAR(page->MinX(), 10 + c * 0.2, 1e-9);
            EXPECT_NEAR(page->MinY(), 20 + r * 0.287, 1e-9);
            EXPECT_NEAR(page->Width(), 0.2, 1e-9);
            EXPECT_NEAR(page->Height(), 0.287, 1e-9);
            EXPECT_EQ(page->PenColor, 0);
            EXPECT_EQ(page->PenStyle, 0);
            EXPECT_EQ(page->BrushColor, 0xFFFFFF);
            EXPECT_EQ(page->BrushStyle, 0);
        }
    EXPECT_NEAR(pages.MinX(), 10, 1e-9);
    // The tiling encloses whole pages, so its top at 20.574 lies above the desktop's own top at
    // 20.3.
    EXPECT_NEAR(pages.MaxY(), 20 + 2 * 0.287, 1e-9);

    // With an overlap of 5 mm each page starts 5 mm before its step and is
    // as large as the paper.
    pages.SetOverlap(0.005);
    EXPECT_EQ(pages.ColNo(), 4);  // 0.6 / 0.195 = 3.08
    TDrawRectangle* second = pages.GetPrintPage(1);
    // The second page runs from 10.19 to 10.39: the overlap shortens the step to 0.195 but not the
    // page.
    EXPECT_NEAR(second->MinX(), 10 + 0.195 - 0.005, 1e-9);
    EXPECT_NEAR(second->Width(), 0.2, 1e-9);

    // At the scale 2 a page covers twice as much of the desktop.
    pages.SetOverlap(0);
    pages.SetScale(2);
    // The page is now 0.4 x 0.574 in the model: 0.6 / 0.4 = 1.5 gives two columns, and 0.3 fits
    // into one row.
    EXPECT_EQ(pages.ColNo(), 2);
    EXPECT_EQ(pages.RowNo(), 1);
    EXPECT_NEAR(pages.GetPrintPage(1)->MinX(), 10.4, 1e-9);
}

TEST_F(PrintComposition, CentringMovesTheTilingOntoTheDesktopsCentre)
{
    std::unique_ptr<TDesktop> desktop(NewDesktop(0, 0, 0.5, 0.2));
    TPrintPages pages;
    pages.SetPrintDevice(&printer);
    pages.SetDesktop(desktop.get());
    // 0.5 / 0.2 = 2.5 needs three pages, so the tiling is 0.6 wide with its centre at 0.3, while
    // the desktop's centre is at 0.25. Centring therefore moves each page by -0.05.
    ASSERT_EQ(pages.PagesCount(), 3);
    EXPECT_NEAR(pages.GetPrintPage(0)->MinX(), 0, 1e-9);
    pages.SetCentering(true);
    EXPECT_NEAR(pages.CenterX(), 0.25, 1e-9);
    EXPECT_NEAR(pages.CenterY(), 0.1, 1e-9);
    EXPECT_NEAR(pages.GetPrintPage(0)->MinX(), -0.05, 1e-9);
    // The container's rectangle must move along with its pages, or it would no longer enclose
    // them.
    EXPECT_NEAR(pages.Pages()->MinX(), -0.05, 1e-9);

    // Writing the centring it already has does not lay the pages out again:
    // a changed desktop shows only after another change.
    desktop->SetByDoubleRect({0, 0, 0.9, 0.2});
    pages.SetCentering(true);
    EXPECT_EQ(pages.PagesCount(), 3);
    // The scale's setter lays out again even for the value it already has, which makes it a way to
    // pick up a changed desktop: 0.9 / 0.2 = 4.5 gives five pages.
    pages.SetScale(1);
    EXPECT_EQ(pages.PagesCount(), 5);
}

TEST_F(PrintComposition, TilingsThatCannotBeMadeHaveNoPages)
{
    std::unique_ptr<TDesktop> desktop(NewDesktop(0, 0, 0.6, 0.3));
    TPrintPages pages;
    EXPECT_DOUBLE_EQ(pages.Scale(), 1);
    pages.SetDesktop(desktop.get());
    EXPECT_EQ(pages.PagesCount(), 0);  // no printer
    // Setting the printer alone still makes no pages; the scale written next triggers the layout.
    // Its 0 is replaced by 1, hence the six pages of the ordinary tiling.
    pages.SetPrintDevice(&printer);
    pages.SetScale(0);
    EXPECT_DOUBLE_EQ(pages.Scale(), 1);  // read as 1
    EXPECT_EQ(pages.PagesCount(), 6);
    pages.SetScale(-3);
    EXPECT_DOUBLE_EQ(GetPublishedPropText(&pages, QStringLiteral("Scale")).toDouble(), 1);
    // An overlap as wide as the paper leaves a page no room.
    pages.SetOverlap(0.2);
    // The step is 0.2 - 0.2 = 0, so there are no columns, and without pages the tiling's own
    // rectangle is not valid either.
    EXPECT_EQ(pages.PagesCount(), 0);
    EXPECT_FALSE(pages.IsValid());
    pages.SetOverlap(0);
    // Far too many pages are not made.
    pages.SetScale(0.0001);
    EXPECT_EQ(pages.PagesCount(), 0);
    // Scale 1 brings the pages back first, so that the missing desktop is what empties the tiling
    // next.
    pages.SetScale(1);
    pages.SetDesktop(nullptr);
    EXPECT_EQ(pages.PagesCount(), 0);
}

TEST_F(PrintComposition, MultiPageModeTilesOnePage)
{
    // Tiled in the ordinary way, this sheet would take 15 columns and 7 rows, 105 pages.
    std::unique_ptr<TDesktop> desktop(NewDesktop(0, 0, 3, 2));
    TPrintPages pages;
    pages.SetPrintDevice(&printer);
    pages.SetMultiPage(true);
    EXPECT_EQ(pages.PagesCount(), 0);  // MultiPage alone lays nothing out
    pages.SetDesktop(desktop.get());
    EXPECT_EQ(pages.PagesCount(), 1);
    EXPECT_NEAR(pages.GetPrintPage(0)->Width(), 0.2, 1e-9);
}

// A 3 x 2 grid of pages 0.2 x 0.3 added row by row from the left, the bottom
// row first; each page holds the texts of its number and its neighbours'.
class MultiPage : public PrintComposition {
protected:
    void SetUp() override
    {
        // The override hides the base version, so it must be called explicitly or the classes
        // would not be registered.
        PrintComposition::SetUp();
        book.NumberTextName = QStringLiteral("cislo");
        book.LeftNumberTextName = QStringLiteral("vlevo");
        book.RightNumberTextName = QStringLiteral("vpravo");
        book.TopNumberTextName = QStringLiteral("nahore");
        book.BottomNumberTextName = QStringLiteral("dole");
        book.NoNumberText = QStringLiteral("-");
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) {
                // Child order gives the numbers: 1 to 3 along the bottom from the left, 4 to 6
                // above them. The pages touch without gaps, so a step of one page size from a
                // centre lands in the neighbour's centre.
                TDesktop* page = NewDesktop(c * 0.2, r * 0.3, 0.2, 0.3);
                for (const char* name : {"cislo", "vlevo", "vpravo", "nahore", "dole"}) {
                    auto* text = new TText();
                    text->SetName(QString::fromLatin1(name));
                    page->AddElement(text);
                }
                book.AddElement(page);
            }
    }
    QString Text(int page, const char* name)
    {
        // Takes the page's number, while the book counts from 0. The page must exist, as the
        // result is used unchecked; a missing field or one of another kind gives "(none)", which
        // fails the comparison instead of crashing.
        auto* text
            = dynamic_cast<TText*>(book.GetDesktopPage(page - 1)->FindElementName(QString::fromLatin1(name)));
        return text ? text->Text : QStringLiteral("(none)");
    }
    TMultiPageDesktop book;
};

TEST_F(MultiPage, NumbersOfThePagesAndTheirNeighbours)
{
    EXPECT_EQ(book.PageCount(), 6);
    EXPECT_EQ(book.ActualNumber(), 0);
    EXPECT_EQ(book.ActualRightNumber(), 0);  // no actual page
    // The point lies on page 1, yet the answer is 0 until some page is actual.
    EXPECT_EQ(book.GetpageNumberByXY(0.1, 0.1), 0);
    // Writing True to this published property runs the numbering, just as a direct call would.
    SetPublishedPropText(&book, QStringLiteral("FillNumbers"), QStringLiteral("True"));
    EXPECT_EQ(book.ActualNumber(), 6);  // the last page stays actual
    EXPECT_EQ(book.GetpageNumberByXY(0.5, 0.1), 3);
    EXPECT_EQ(book.GetpageNumberByXY(5, 5), 0);

    // The lower left page: no left or bottom neighbour.
    EXPECT_EQ(book.GetDesktopPage(0)->Name(), QStringLiteral("Page 1"));
    EXPECT_EQ(Text(1, "cislo"), QStringLiteral("1"));
    EXPECT_EQ(Text(1, "vlevo"), QStringLiteral("-"));
    EXPECT_EQ(Text(1, "dole"), QStringLiteral("-"));
    // Page 1 has its centre at (0.1, 0.15). One width to the right is (0.3, 0.15) on page 2, one
    // height up is (0.1, 0.45) on page 4, and to the left (-0.1, 0.15) is on no page.
    EXPECT_EQ(Text(1, "vpravo"), QStringLiteral("2"));
    EXPECT_EQ(Text(1, "nahore"), QStringLiteral("4"));
    // The middle of the top row.
    EXPECT_EQ(Text(5, "cislo"), QStringLiteral("5"));
    EXPECT_EQ(Text(5, "vlevo"), QStringLiteral("4"));
    EXPECT_EQ(Text(5, "vpravo"), QStringLiteral("6"));
    EXPECT_EQ(Text(5, "nahore"), QStringLiteral("-"));
    EXPECT_EQ(Text(5, "dole"), QStringLiteral("2"));

    SetPublishedPropText(&book, QStringLiteral("FIndPageNumber"), QStringLiteral("2"));
    EXPECT_EQ(GetPublishedPropText(&book, QStringLiteral("ActualNumber")), QStringLiteral("2"));
    EXPECT_EQ(book.ActualLeftNumber(), 1);
    EXPECT_EQ(book.ActualTopNumber(), 5);
    // Clamped.
    book.SetFindPageNumber(99);
    EXPECT_EQ(book.ActualNumber(), 6);
    book.SetFindPageNumber(-4);
    EXPECT_EQ(book.ActualNumber(), 1);
    EXPECT_EQ(book.GetDesktopPage(40), book.GetDesktopPage(5));
}

TEST_F(MultiPage, ATextFieldOfAnotherKindOrNameIsPassedOver)
{
    book.LeftNumberTextName = QStringLiteral("neni");
    auto* rect = new TDrawRectangle();
    rect->SetName(QStringLiteral("ramecek"));
    // Index 1 is page 2. The name for the right neighbour now finds a rectangle there, and the
    // name for the left one finds nothing; neither may stop the page's own number from being
    // written.
    book.GetDesktopPage(1)->AddElement(rect);
    book.RightNumberTextName = QStringLiteral("ramecek");
    book.FillNumbers();
    EXPECT_EQ(Text(2, "vlevo"), QString());
    EXPECT_EQ(Text(2, "cislo"), QStringLiteral("2"));
}

TEST_F(MultiPage, DeletingAPageRenumbersTheRest)
{
    book.FillNumbers();
    // 0 and 7 lie just outside 1 .. 6, so both calls leave the book as it is.
    book.DeletePage(0);
    book.DeletePage(7);
    EXPECT_EQ(book.PageCount(), 6);
    // The page about to be deleted is made actual, to show that the renumbering moves the actual
    // page on to the last one left.
    book.SetFindPageNumber(3);
    SetPublishedPropText(&book, QStringLiteral("PageNumberToDelete"), QStringLiteral("3"));
    EXPECT_EQ(book.PageCount(), 5);
    // The former page 4 has moved up, and both its name and its number text follow.
    EXPECT_EQ(book.GetDesktopPage(2)->Name(), QStringLiteral("Page 3"));
    EXPECT_EQ(Text(3, "cislo"), QStringLiteral("3"));
    EXPECT_EQ(book.ActualNumber(), 5);

    while (book.PageCount() > 2) book.DeletePage(book.PageCount());
    book.SetFindPageNumber(1);
    // The former page 2 is left, becoming page 1 and the actual page.
    book.DeletePage(1);
    ASSERT_EQ(book.PageCount(), 1);
    EXPECT_EQ(book.GetDesktopPage(0)->Name(), QStringLiteral("Page 1"));
    EXPECT_EQ(book.ActualNumber(), 1);
    book.DeletePage(1);
    EXPECT_EQ(book.PageCount(), 0);
    EXPECT_EQ(book.ActualPage(), nullptr);
    EXPECT_EQ(book.GetDesktopPage(0), nullptr);
}

TEST_F(PrintComposition, TheDesktopRendererPaintsTheSheetWithItsBrushAndPen)
{
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::gray);
    TBitmapDevice device;
    device.SetBitmap(&image);
    device.Projection()->ChangeProjection({50, 50}, device.Page()->HRes(), device.Page());
    std::unique_ptr<TDesktop> desktop(NewDesktop(20, 20, 60, 40));
    // The low byte of a colour is red, the reverse of the order in qRgb.
    desktop->PenColor = 0x0000FF;  // red
    desktop->PenWidth = 1;
    auto* text = new TText();
    desktop->AddElement(text);
    TDesktopInterpret r;
    EXPECT_TRUE(r.IsItsClass(desktop.get()));
    EXPECT_FALSE(r.IsItsClass(text));
    // A text is drawn but not entered, whereas the desktop must be entered for its children to be
    // reached.
    EXPECT_TRUE(r.QProcessBefore(text));
    EXPECT_FALSE(r.QGoInside(text));
    EXPECT_TRUE(r.QGoInside(desktop.get()));
    r.Reset(&device);
    r.SetInput(desktop.get());
    r.DoIt();
    r.Close();
    // Model (x, y) is pixel (x, 100 - y).
    EXPECT_EQ(image.pixel(50, 50), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(20, 50), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(50, 40), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(10, 50), QColor(Qt::gray).rgb());  // off the sheet
    device.SetBitmap(nullptr);
}

}  // namespace
