// The default interpret script: which renderer its lookup gives for
// elements of the classes of its table (the most specific class answers),
// renderers shared by the two classes of an exchange-block kind, NoRect
// handed to every renderer, the raster row and the raster switch, and a
// text layer's colour reaching its texts through the shared renderer.
#include "gis/render/layers/defaultscript.h"

#include "core/model/registry.h"
#include "core/tools/world.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/options.h"
#include "gis/engine/palette.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"
#include "gis/render/devices/device.h"
#include "gis/render/interpretscript.h"
#include "gis/render/layers/areainterprets.h"
#include "gis/render/layers/lineinterprets.h"
#include "gis/render/layers/orvikinterprets.h"
#include "gis/render/layers/registration.h"
#include "gis/render/universal.h"
#include "gis/units/forestunits.h"
#include "gis/units/parcels.h"
#include "gis/units/userareas.h"
#include "platform/ui/headlessui.h"
#include "platform/ui/userinteraction.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>

namespace {

// Gives each test registered renderers, a user interface without windows and a saved raster
// switch. The switch is global to the engine and DoIt may clear it, so without the restore in
// TearDown the outcome of one test would leak into the next.
class DefaultScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before Make: the creator finds renderers by registered name and leaves out a
        // row whose renderer it does not find.
        RegisterLayerRendererClasses();
        rasters = RasterSupport();
    }
    void TearDown() override { SetRasterSupport(rasters); }

    std::unique_ptr<TInterpretScript> Make(bool noRect = false)
    {
        TUniversalOrvikScriptCreator creator;
        creator.NoRect = noRect;
        creator.DoIt();
        // The creator dies at this return while the script lives on, so the caller's pointer takes
        // the script over. An output of another type would come back as null, which the tests
        // assert against.
        return std::unique_ptr<TInterpretScript>(dynamic_cast<TInterpretScript*>(creator.Output()));
    }
    // The class name of the renderer the script gives for the element;
    // empty for none.
    static QString RendererOf(TInterpretScript& script, TElement* element)
    {
        TInterpret* interpret = script.InterpretForElement(element);
        return interpret ? interpret->ClassName() : QString();
    }

    // Declared before the scope object that refers to it, so it is destroyed after it.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    bool rasters = false;
};

// Looks up one element per case in a single script and compares renderer class names. The elements
// are bare objects without geometry, as only their class matters to the lookup. Rows such as
// TCross, TLines and TDesktop have no case here.
TEST_F(DefaultScript, EachClassOfTheTableIsDrawnByItsRenderer)
{
    std::unique_ptr<TInterpretScript> script = Make();
    ASSERT_NE(script, nullptr);
    TOrvikTextElement text;
    TTextCollection texts;
    TOrvikPointElement point;
    TPointCollection points;
    TOrvikAreaElement area;
    TAreaCollection areas;
    TOrvikLineElement line;
    TPolyLineCollection lines;
    Tgis_Parcela parcel;
    Tgis_ParcelaCast part;
    Tgis_SkupinaParcel parcelGroup;
    Tgis_LS district;
    Tgis_Oddeleni compartment;
    Tgis_Porost stand;
    Tgis_PorostniSkupina standGroup;
    Tgis_UserAreaElement userArea;
    TTEZPlocha felling;
    Tgis_LT forestType;
    TPolyLineElement polyline;
    TMultiPolyLineElement multiLine;
    TRectEntity rectEntity;
    TGeometryElementCollection collection;
    TAreaElement bareArea;
    struct Case {
        TElement* element;
        const char* renderer;
    } const cases[] = {
        {&text, "TInterpretOrvTextu"},
        {&texts, "TInterpretOrvTextu"},
        {&point, "TInterpretOrvBodu"},
        {&points, "TInterpretOrvBodu"},
        {&area, "TInterpretOrvPloch"},
        {&areas, "TInterpretOrvPloch"},
        {&line, "TInterpretOrvLinii"},
        {&lines, "TInterpretOrvLinii"},
        {&parcel, "Tgis_ParcelaInterpret"},
        {&part, "Tgis_ParcelaCastInterpret"},
        {&parcelGroup, "Tgis_SkupinaParcelInterpret"},
        {&district, "Tgis_LSInterpret"},
        {&compartment, "Tgis_OddeleniInterpret"},
        {&stand, "Tgis_PorostInterpret"},
        {&standGroup, "Tgis_PorostniSkupinaInterpret"},
        {&userArea, "Tgis_UserAreaElementInterpret"},
        {&felling, "TTezPlochaInterpret"},
        {&forestType, "Tgis_LTInterpret"},
        {&polyline, "TPolyLineElementInterpret"},
        // The nearest class of the table answers for a class below it.
        {&multiLine, "TPolyLineElementInterpret"},
        // What falls to the entry of rect entities is not drawn.
        {&rectEntity, ""},
        {&collection, ""},
        {&bareArea, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RendererOf(*script, c.element), QString::fromLatin1(c.renderer))
            << c.element->ClassName().toStdString();
}

// Compares pointers, not names: two separate instances of one renderer class would have equal
// names and still fail here. Sharing matters because a setting that a layer leaves in its renderer
// must reach the elements drawn after it. That a renderer exists at all is checked by name in the
// test above.
TEST_F(DefaultScript, TheTwoClassesOfAnExchangeKindShareOneRenderer)
{
    std::unique_ptr<TInterpretScript> script = Make();
    TOrvikTextElement text;
    TTextCollection texts;
    TOrvikPointElement point;
    TPointCollection points;
    TOrvikAreaElement area;
    TAreaCollection areas;
    TOrvikLineElement line;
    TPolyLineCollection lines;
    EXPECT_EQ(script->InterpretForElement(&text), script->InterpretForElement(&texts));
    EXPECT_EQ(script->InterpretForElement(&point), script->InterpretForElement(&points));
    EXPECT_EQ(script->InterpretForElement(&area), script->InterpretForElement(&areas));
    EXPECT_EQ(script->InterpretForElement(&line), script->InterpretForElement(&lines));
    // Every other row has its own.
    Tgis_LS district;
    Tgis_Porost stand;
    EXPECT_NE(script->InterpretForElement(&district), script->InterpretForElement(&stand));
}

TEST_F(DefaultScript, NoRectReachesEveryRenderer)
{
    // Both values are tried, so a renderer that merely keeps a fixed default fails in one of the
    // two rounds. The three elements cover a row shared by two classes and rows with one class.
    for (const bool noRect : {false, true}) {
        std::unique_ptr<TInterpretScript> script = Make(noRect);
        EXPECT_EQ(script->NoRect(), noRect);
        TOrvikTextElement text;
        Tgis_PorostniSkupina standGroup;
        TPolyLineElement polyline;
        // The list type is spelled out because the three pointers have different types, from which
        // no common element type could be deduced.
        for (TElement* e : std::initializer_list<TElement*> {&text, &standGroup, &polyline}) {
            TInterpret* interpret = script->InterpretForElement(e);
            ASSERT_NE(interpret, nullptr);
            EXPECT_EQ(interpret->NoRect(), noRect) << e->ClassName().toStdString();
        }
    }
}

TEST_F(DefaultScript, ARasterRowWithoutItsRendererSwitchesRastersOff)
{
    // Neither the raster class nor its renderer is registered here.
    SetRasterSupport(true);
    // With the switch on, DoIt does not skip the raster row. It asks for the renderer by name,
    // gets none, clears the switch and goes on with the following rows, so a script still comes
    // out.
    std::unique_ptr<TInterpretScript> script = Make();
    ASSERT_NE(script, nullptr);
    EXPECT_FALSE(RasterSupport());
    // Off, the row is not looked at and the switch stays off.
    Make();
    EXPECT_FALSE(RasterSupport());
}

TEST_F(DefaultScript, ScriptsRunTheCreatorByName)
{
    // The creator is asked for without the leading T of its class name, the way a script names it.
    std::unique_ptr<TElement> made(CreateRegisteredElement(QStringLiteral("UniversalOrvikScriptCreator")));
    auto* creator = dynamic_cast<TUniversalOrvikScriptCreator*>(made.get());
    ASSERT_NE(creator, nullptr);
    // Goes through the property that DescribeClass publishes, so the text is turned into a bool
    // and stored by its setter. The next check reads the plain field to see that it arrived.
    creator->SetPropertyStringByName(QStringLiteral("NoRect"), QStringLiteral("True"));
    EXPECT_TRUE(creator->NoRect);
    creator->DoIt();
    std::unique_ptr<TElement> output(creator->Output());
    auto* script = dynamic_cast<TInterpretScript*>(output.get());
    ASSERT_NE(script, nullptr);
    EXPECT_TRUE(script->NoRect());
    // Each run makes a new script; the caller owns it.
    creator->DoIt();
    // The first output is still alive here. Had it been freed before the second run, the allocator
    // could have reused its address and the comparison of pointers would prove nothing.
    std::unique_ptr<TElement> second(creator->Output());
    EXPECT_NE(second.get(), output.get());
}

// Runs the whole path from map to pixels: the universal renderer takes the script, finds the
// shared renderer for the layer and then for its text, and strokes the letters into the image.
// Green pixels show that the layer's colour was carried over to the text.
TEST_F(DefaultScript, ATextLayersColourReachesTheTextsAfterIt)
{
    // The text names its colour by palette index (Barva 11), so the palette has to be filled
    // before drawing.
    InitDefaultPalette();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The engine now looks for its files in the temporary directory, which holds nothing but the
    // one font copied below. The last line of the test undoes the setting.
    SetEngineServiceDirectory(dir.path());
    ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(DX_STROKE_FONTS)).filePath(QStringLiteral("Simp.CHR")),
        QDir(dir.path()).filePath(QStringLiteral("Simp.CHR"))));
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    auto* device = new TBitmapDevice();
    device->SetBitmap(&image);
    // The page colour matches the white the image was filled with, so neither can be counted as
    // red or green.
    device->Page()->SetColor(0xFFFFFF);
    device->Projection()->ChangeProjection({50, 50}, device->Page()->HRes(), device->Page());

    // A map of one text layer that forces green on its red text.
    TOwnerEntity map;
    auto* layer = new TTextCollection();
    layer->UseColor = true;
    // Colours are 0x00BBGGRR here, while QImage gives 0xAARRGGBB. Green has the same place in
    // both, so it shows up as 0xFF00FF00 in the pixels.
    layer->Color = 0x00FF00;
    map.AddElement(layer);
    auto* text = new TOrvikTextElement();
    auto* shape = new TTextElement();
    shape->SetText(QStringLiteral("HA"));
    text->SetGeometry(shape);
    text->SetStartPoint(new T2DCoordinate(20, 40));
    text->Barva = 11;
    text->OrvikFont = 8;
    text->Height = 20;
    text->WidthCoef = 1;
    text->TextAtrib = T30;
    text->TextMode = 1;
    layer->AddElement(text);
    layer->Update();

    TUniversalInterpret renderer;
    // After release() the test no longer owns the script and must not delete it.
    renderer.SetScript(Make().release());
    renderer.SetInput(&map);
    renderer.SetDevice(device);
    renderer.DoIt();
    int green = 0, red = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            // The alpha byte is forced to 0xFF so that only the colour bytes decide. Each
            // comparison adds 0 or 1, and only pure green or pure red counts; a blended pixel adds
            // to neither.
            green += (image.pixel(x, y) | 0xFF000000) == 0xFF00FF00;
            red += (image.pixel(x, y) | 0xFF000000) == 0xFFFF0000;
        }
    // More than 20 pixels asks for real strokes and not a few stray dots, while a single pure red
    // pixel is enough to fail the next check.
    EXPECT_GT(green, 20);
    EXPECT_EQ(red, 0);
    // The order matters: the renderer lets go first, then the device is parted from the image,
    // which lives on the stack, and only then is the device deleted.
    renderer.Close();
    device->SetBitmap(nullptr);
    delete device;
    ResetEngineServiceDirectory();
}

}  // namespace
