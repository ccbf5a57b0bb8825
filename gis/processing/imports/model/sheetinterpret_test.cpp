// The sheet grid drawn on a 200 x 200 image where a model metre is a pixel
// (model (x, y) is pixel (x, 200 - y)): one sheet from (20, 20) to
// (180, 180), its outline, its four columns and five rows of sections, and
// the sheet of the last lookup filled.
#include "gis/processing/imports/model/sheetinterpret.h"

#include "core/registration.h"
#include "gis/engine/palette.h"
#include "gis/processing/imports/model/transforms.h"
#include "gis/render/devices/device.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

class SheetGridDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterTransformationClasses();
        InitDefaultPalette();
        auto* sheet = new TMap_SK();
        sheet->SetName(QStringLiteral("VS-I-45"));
        dx::sheets::TSheetSK& s = sheet->Sheet();
        s.c1 = {20, 180};
        s.c2 = {180, 180};
        s.c3 = {180, 20};
        s.c4 = {20, 20};
        grid.NextMap(sheet);
        grid.Sort();
        grid.UpdateAll();
        this->sheet = sheet;
    }
    // The grid drawn afresh; the pixel at model (x, y).
    QImage Draw(TInterpretMap_SK& interpret)
    {
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        TBitmapDevice device;
        device.SetBitmap(&image);
        device.Projection()->ChangeProjection({100, 100}, device.Page()->HRes(), device.Page());
        interpret.SetDevice(&device);
        interpret.Reset(&device);
        interpret.SetInput(&grid);
        interpret.DoIt();
        interpret.Close();
        device.SetBitmap(nullptr);
        return image;
    }
    static QRgb At(const QImage& image, int x, int y) { return image.pixel(x, 200 - y); }

    TMaps_SK grid;
    TMap_SK* sheet = nullptr;
    const QRgb white = qRgb(255, 255, 255);
};

TEST_F(SheetGridDrawing, OutlineSectionsAndTheSheetFound)
{
    const qint32 outline = 0x00FF00;
    const qint32 sections = 0xFF0000;
    TInterpretMap_SK interpret;
    interpret.Color = outline;
    interpret.SectionsColor = sections;
    const QRgb o = ColorToQColor(outline).rgb();
    const QRgb s = ColorToQColor(sections).rgb();
    const QRgb fill = ColorToQColor(255).rgb();
    ASSERT_NE(o, s);

    QImage plain = Draw(interpret);
    EXPECT_EQ(At(plain, 100, 180), o);  // north edge
    EXPECT_EQ(At(plain, 20, 100), o);   // west edge
    EXPECT_EQ(At(plain, 60, 100), white);
    EXPECT_EQ(At(plain, 30, 170), white);

    interpret.ShowSections = true;
    QImage divided = Draw(interpret);
    // Columns at 60, 100 and 140; rows at 148, 116, 84 and 52.
    for (int x : {60, 100, 140}) EXPECT_EQ(At(divided, x, 160), s) << x;
    for (int y : {148, 116, 84, 52}) EXPECT_EQ(At(divided, 30, y), s) << y;
    EXPECT_EQ(At(divided, 80, 130), white);
    EXPECT_EQ(At(divided, 100, 20), o);  // the outline over the lines

    // The sheet of the last lookup is filled unless NoSelect.
    grid.SetActualMap(sheet);
    QImage found = Draw(interpret);
    EXPECT_EQ(At(found, 30, 170), fill);
    EXPECT_EQ(At(found, 60, 160), s);
    interpret.NoSelect = true;
    EXPECT_EQ(At(Draw(interpret), 30, 170), white);
}

}  // namespace
