// The renderers of labels and notes draw into a 100 x 100 image on which
// one model metre is one pixel (model (x, y) is device (x, 100 - y)) with
// the engine's default palette (index 8 blue, 11 red). Labels are drawn in
// our stroke font with text styles of our own; pictures of notes are
// written by the tests into a temporary engine root.
#include "gis/render/annotations/annotationinterprets.h"

#include "core/model/messages.h"
#include "core/model/registry.h"
#include "core/tools/world.h"
#include "gis/annotations/annotations.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/palette.h"
#include "gis/geometry/coordinate.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "gis/mapmodel/projects.h"
#include "gis/notes/notes.h"
#include "gis/render/annotations/registration.h"
#include "gis/render/annotations/symbolzloader.h"
#include "gis/render/devices/device.h"
#include "gis/views/symbolz.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"
#include "platform/ui/userinteraction.h"
#include "script/line/commandline.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>
#include <tuple>

namespace {

constexpr int kSize = 100;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kPin = 0xFFFF00FF;   // the default pin's colour
constexpr QRgb kIcon = 0xFF00FFFF;  // a layer icon's colour

// Two text styles in metres: kind 5 red, kind 6 blue, 20 m high.
const char* const kStyly = "[STYL]\nNAZEV=Red\nDRUH=5\nREZIM=D\nFONT=8\nVYSKA=20\nSIRKA=1\nSKLON=0\n"
                           "ROZESTUPY=0\nBARVA=11\nDRUHCARY=1\nSILAPERA=0\n[END]\n"
                           "[STYL]\nNAZEV=Blue\nDRUH=6\nREZIM=D\nFONT=8\nVYSKA=20\nSIRKA=1\nSKLON=0\n"
                           "ROZESTUPY=0\nBARVA=8\nDRUHCARY=1\nSILAPERA=0\n[END]\n";

class Render : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAnnotationRendererClasses();
        InitDefaultPalette();
        ASSERT_TRUE(symbols.isValid());
        ASSERT_TRUE(root.isValid());
        SetEngineServiceDirectory(symbols.path());
        SetRootDirectory(root.path());
        SetStoreDirectory(QStringLiteral("STORE"));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("STORE/ico")));
        world = new TWorld();
        SetWorld(world);
        image.fill(Qt::white);
        device = new TBitmapDevice();
        device->SetBitmap(&image);
        device->Page()->SetColor(0xFFFFFF);
        device->Projection()->ChangeProjection({50, 50}, device->Page()->HRes(), device->Page());
        SetApplicationMessageHook([this](TWinMsg& w, bool& handled) {
            auto* t = dynamic_cast<TKavraTextMessage*>(w.lParam);
            if (t && t->Message == tm_AddToProtocol) protocol << t->Text;
            handled = true;
            delete w.lParam;
        });
    }
    void TearDown() override
    {
        QCoreApplication::processEvents();
        SetApplicationMessageHook(nullptr);
        device->SetBitmap(nullptr);
        delete device;
        delete world;
        SetRootDirectory(QString());
        SetStoreDirectory(QString());
        ResetEngineServiceDirectory();
    }

    // Our stroke font (Latin 2, as labels are drawn) and the two styles.
    void WriteFontAndStyles()
    {
        ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(DX_STROKE_FONTS)).filePath(QStringLiteral("Simp.LVF")),
            QDir(symbols.path()).filePath(QStringLiteral("Simp.LVF"))));
        QFile f(QDir(symbols.path()).filePath(QStringLiteral("Styly.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kStyly);
    }
    // A picture of one colour, written as PNG below the root.
    void WritePicture(const QString& relative, int w, int h, QRgb color)
    {
        QImage picture(w, h, QImage::Format_RGB32);
        picture.fill(color);
        ASSERT_TRUE(picture.save(QDir(root.path()).filePath(relative), "PNG"));
    }
    // As a walk does it: reset, asked, processed, closed.
    bool Draw(TInterpret& renderer, std::initializer_list<TElement*> elements)
    {
        renderer.Reset(device);
        bool any = false;
        for (TElement* e : elements) {
            const bool processed = renderer.IsItsClass(e) && renderer.QProcessBefore(e);
            if (processed) renderer.Process(e);
            any = any || processed;
        }
        renderer.Close();
        return any;
    }
    QRgb At(int x, int y) const { return image.pixel(x, y) | 0xFF000000; }
    int Count(QRgb color, QRect region = QRect(0, 0, kSize, kSize)) const
    {
        int n = 0;
        for (int y = region.top(); y <= region.bottom(); ++y)
            for (int x = region.left(); x <= region.right(); ++x)
                n += region.contains(x, y) && QRect(0, 0, kSize, kSize).contains(x, y) && At(x, y) == color;
        return n;
    }
    int Painted() const { return kSize * kSize - Count(kWhite); }
    QRect Extent(QRgb color) const
    {
        QRect box;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (At(x, y) == color) box |= QRect(x, y, 1, 1);
        return box;
    }
    QStringList Protocol()
    {
        QCoreApplication::processEvents();
        return protocol;
    }

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    QTemporaryDir symbols;
    QTemporaryDir root;
    TWorld* world = nullptr;
    QImage image {kSize, kSize, QImage::Format_RGB32};
    TBitmapDevice* device = nullptr;
    QStringList protocol;
};

// ---------------------------------------------------------------- labels

class Labels : public Render {
protected:
    void SetUp() override
    {
        Render::SetUp();
        WriteFontAndStyles();
        collection.SetElementClassName(QStringLiteral("TGeometryElement"));
        collection.PropertyName = QStringLiteral("Name");
        collection.Style = 5;
    }
    // A visible label of the collection at (x, y) that reads the name of a
    // map object whose point shape is its anchor.
    TGeometryTextAnnotation* Label(const QString& text, double x, double y)
    {
        auto* object = new TGeometryElement();
        object->SetName(text);
        auto* point = new TPointElement();
        point->SetMinX(x);
        point->SetMinY(y);
        object->SetGeometry(point);
        objects.AddElement(object);
        auto* label = new TGeometryTextAnnotation();
        label->Visible = true;
        label->SetMinX(x);
        label->SetMinY(y);
        label->SetWidth(20);
        label->SetHeight(20);
        label->AddElement(point);
        collection.AddElement(label);
        return label;
    }
    static TAnnotationAbscissa* Line(double x1, double y1, double x2, double y2)
    {
        auto* line = new TAnnotationAbscissa();
        line->X1 = x1;
        line->Y1 = y1;
        line->X2 = x2;
        line->Y2 = y2;
        line->Update();
        return line;
    }

    TOwnerEntity objects;
    TGeometryAnnotationCollection collection;
};

TEST_F(Labels, ALabelIsDrawnInItsStyleAboveItsPoint)
{
    TGeometryTextAnnotationInterpret r;
    TGeometryTextAnnotation* label = Label(QStringLiteral("HA"), 20, 40);
    label->Style = 6;
    ASSERT_TRUE(Draw(r, {label}));
    EXPECT_GT(Count(kBlue, QRect(20, 40, 50, 21)), 20) << "the strokes stand on the point";
    EXPECT_EQ(Count(kBlue), Painted()) << "the style's colour and nothing else";
    EXPECT_TRUE(Protocol().isEmpty());
}

TEST_F(Labels, ALabelWithoutStyleTakesItsCollectionsStyle)
{
    TGeometryTextAnnotationInterpret r;
    TGeometryTextAnnotation* label = Label(QStringLiteral("HA"), 20, 40);
    for (const qint32 style : {0, -3}) {
        image.fill(Qt::white);
        label->Style = style;
        ASSERT_TRUE(Draw(r, {label}));
        EXPECT_GT(Count(kRed), 20) << style;
        EXPECT_EQ(Count(kRed), Painted()) << style;
    }
}

TEST_F(Labels, TheRenderersColourOverridesTheStyles)
{
    TGeometryTextAnnotationInterpret r;
    r.SetUseColor(true);
    r.SetColor(0x00FF00);
    TGeometryTextAnnotation* label = Label(QStringLiteral("HA"), 20, 40);
    label->AddElement(Line(20, 40, 20, 5));
    Draw(r, {label});
    EXPECT_GT(Count(kGreen), 20);
    EXPECT_EQ(Count(kGreen), Painted()) << "text and leader line in the one colour";
    EXPECT_EQ(At(20, 100 - 20), kGreen) << "a point of the leader line";
}

TEST_F(Labels, TheTextIsReadFromTheObjectAtEveryDrawing)
{
    TGeometryTextAnnotationInterpret r;
    TGeometryTextAnnotation* label = Label(QStringLiteral("H"), 20, 40);
    Draw(r, {label});
    const int one = Count(kRed);
    ASSERT_GT(one, 10);
    static_cast<TElement*>(objects.Get(0))->SetName(QStringLiteral("HHH"));
    image.fill(Qt::white);
    Draw(r, {label});
    EXPECT_GT(Count(kRed), 2 * one);
    // Underlined, the same text gains a line below its foot.
    const int plain = Count(kRed);
    label->Underline = true;
    image.fill(Qt::white);
    Draw(r, {label});
    EXPECT_GT(Count(kRed), plain);
    EXPECT_GT(Count(kRed, QRect(20, 61, 40, 10)), 10) << "the underline lies below the point";
}

TEST_F(Labels, CzechLettersOfTheObjectAreDrawn)
{
    TGeometryTextAnnotationInterpret r;
    TGeometryTextAnnotation* plain = Label(QStringLiteral("Z"), 20, 40);
    Draw(r, {plain});
    const int z = Count(kRed);
    image.fill(Qt::white);
    TGeometryTextAnnotation* hacek = Label(QStringLiteral("Ž"), 20, 40);
    Draw(r, {hacek});
    EXPECT_GT(Count(kRed), z) << "the letter with its caron, not a letter it lacks";
}

TEST_F(Labels, LeaderLinesAreDrawnUnlessTheLabelsHangOnElements)
{
    TGeometryTextAnnotationInterpret r;
    TGeometryTextAnnotation* label = Label(QStringLiteral("H"), 50, 50);
    label->InsertElement(0, Line(10, 10, 40, 10));
    label->AddElement(Line(10, 30, 40, 30));
    Draw(r, {label});
    EXPECT_EQ(At(25, 100 - 10), kRed);
    EXPECT_EQ(At(25, 100 - 30), kRed);
    image.fill(Qt::white);
    collection.NoGeometry = true;
    Draw(r, {label});
    EXPECT_EQ(At(25, 100 - 10), kWhite);
    EXPECT_EQ(At(25, 100 - 30), kWhite);
}

TEST_F(Labels, OnlyVisibleLabelsOfACollectionInViewAreDrawn)
{
    TGeometryTextAnnotationInterpret r;
    TGeometryTextAnnotation* hidden = Label(QStringLiteral("H"), 20, 40);
    hidden->Visible = false;
    EXPECT_TRUE(Draw(r, {hidden}));
    EXPECT_EQ(Painted(), 0);
    EXPECT_TRUE(Protocol().isEmpty()) << "an invisible label says nothing";

    TGeometryTextAnnotation* far = Label(QStringLiteral("H"), 300, 300);
    EXPECT_FALSE(Draw(r, {far}));
    r.SetNoRect(true);
    EXPECT_TRUE(Draw(r, {far}));
    r.SetNoRect(false);

    EXPECT_TRUE(r.IsItsClass(hidden));
    EXPECT_FALSE(r.IsItsClass(&collection));
    EXPECT_FALSE(r.IsItsClass(nullptr));

    TGeometryTextAnnotation lost;
    lost.Visible = true;
    lost.SetMinX(20);
    lost.SetMinY(40);
    lost.SetWidth(20);
    lost.SetHeight(20);
    EXPECT_TRUE(Draw(r, {&lost}));
    EXPECT_EQ(Painted(), 0);
    EXPECT_EQ(Protocol(), QStringList {QStringLiteral("Annotation Text interpret - Lost collection !")});
}

TEST_F(Labels, AFontThatFailedIsToldForEveryLabelAfterIt)
{
    QFile::remove(QDir(symbols.path()).filePath(QStringLiteral("Simp.LVF")));
    TGeometryTextAnnotationInterpret r;
    TGeometryTextAnnotation* a = Label(QStringLiteral("H"), 20, 40);
    TGeometryTextAnnotation* b = Label(QStringLiteral("A"), 20, 40);
    TGeometryTextAnnotation* c = Label(QStringLiteral("A"), 20, 40);
    Draw(r, {a, b, c});
    EXPECT_EQ(Count(kRed), 0);
    EXPECT_EQ(Protocol().count(QStringLiteral("Annotation Text interpret - FontError !")), 2);
}

// ---------------------------------------------------------------- notes

class Notes : public Render {
protected:
    Tgis_Note* Note(double x, double y, qint32 symbol = 0)
    {
        auto* note = new Tgis_Note();
        note->SetMinX(x);
        note->SetMinY(y);
        note->Symbol = symbol;
        layer->AddElement(note);
        return note;
    }
    // A user layer of that name whose note options name the icon file or
    // code.
    void UserLayer(const QString& name, const QString& icoFile, qint32 icoCode = 0)
    {
        TObjectModel* model = world->ObjectModel();
        auto* layers = static_cast<TEntity*>(model->FindElementName(QStringLiteral("USERLAYERS")));
        if (!layers) {
            layers = new TOwnerEntity();
            layers->SetName(QStringLiteral("USERLAYERS"));
            model->AddElement(layers);
        }
        auto* info = new TKavra01UserLayerInfo();
        info->SetName(name);
        auto* options = new TKavra01LayerOptionsInfo();
        options->SetName(QStringLiteral("NOTE"));
        options->IcoFile = icoFile;
        options->IcoCode = icoCode;
        info->AddElement(options);
        layers->AddElement(info);
    }
    // A bitmap symbol of the object model's symbol set (made when missing).
    void Symbol(qint32 code, const QString& file, int w, int h, int x, int y)
    {
        TObjectModel* model = world->ObjectModel();
        auto* set = dynamic_cast<TKavra_SymbolZ*>(model->FindElementName(QStringLiteral("SymbolZ")));
        if (!set) {
            set = new TKavra_SymbolZ();
            set->SetName(QStringLiteral("SymbolZ"));
            model->AddElement(set);
        }
        auto* symbol = new TKavra_BMSymbol();
        symbol->code = code;
        symbol->FileName = file;
        symbol->Width = w;
        symbol->Height = h;
        symbol->X = x;
        symbol->Y = y;
        set->AddElement(symbol);
    }
    void SetUp() override
    {
        Render::SetUp();
        layer = new TGeometryElementCollection();
        layer->SetName(QStringLiteral("UD_parcels"));
        holder.AddElement(layer);
    }

    TOwnerEntity holder;
    TGeometryElementCollection* layer = nullptr;
};

TEST_F(Notes, ANoteWithoutSymbolIsACrossWithTheDefaultPinStandingOnIt)
{
    WritePicture(QStringLiteral("Bakule.png"), 50, 50, kPin);
    TGis_NoteInterpret r;
    layer->Color = 0x0000FF;  // red
    Tgis_Note* note = Note(50, 30);
    Draw(r, {layer, note});
    EXPECT_TRUE(r.HasDefaultPicture());
    // The note's point is device (50, 70): the pin covers 25..74 across
    // and 20..69 down, standing on the point.
    EXPECT_EQ(Extent(kPin), QRect(25, 20, 50, 50));
    EXPECT_EQ(Count(kPin), 50 * 50);
    // The cross in the layer's colour: the arms that the pin does not cover.
    EXPECT_EQ(At(50, 80), kRed);
    EXPECT_EQ(At(50, 89), kRed);
    EXPECT_EQ(At(31, 70), kRed);
    EXPECT_EQ(At(69, 70), kRed);
    EXPECT_EQ(At(50, 91), kWhite) << "20 pixels each way";
    EXPECT_EQ(r.CrossColor(), 0x0000FF);
}

TEST_F(Notes, WithoutAnyPictureOnlyTheCrossIsDrawn)
{
    TGis_NoteInterpret r;
    Tgis_Note* note = Note(50, 50);
    Draw(r, {note});
    EXPECT_TRUE(r.DefaultPictureMissing());
    EXPECT_EQ(Count(kBlack), 40 + 40 - 1) << "two 40-pixel arms through one point";
    EXPECT_EQ(Painted(), Count(kBlack));
}

// The fault mended: a missing default picture ended the reset before the
// user-layer registry and the icon folder were taken, so that notes lost
// their layer's icon too.
TEST_F(Notes, AMissingDefaultPinOnlyLeavesThePinOut)
{
    WritePicture(QStringLiteral("STORE/ico/pin.png"), 50, 50, kIcon);
    UserLayer(QStringLiteral("parcels"), QStringLiteral("pin.png"));
    TGis_NoteInterpret r;
    Draw(r, {layer, Note(50, 30)});
    EXPECT_TRUE(r.DefaultPictureMissing());
    EXPECT_NE(r.UserLayers(), nullptr);
    EXPECT_EQ(
        QDir::cleanPath(r.IconDirectory()), QDir::cleanPath(root.path() + QStringLiteral("/STORE/ico")));
    EXPECT_EQ(Extent(kIcon), QRect(25, 20, 50, 50));
    // And on the next drawing too, without looking for the pin again.
    image.fill(Qt::white);
    WritePicture(QStringLiteral("Bakule.png"), 50, 50, kPin);
    Draw(r, {layer, Note(50, 30)});
    EXPECT_FALSE(r.HasDefaultPicture());
    EXPECT_EQ(Count(kIcon), 50 * 50);
}

TEST_F(Notes, ALayerTakesItsIconFromTheUserLayerAfterItsUnderscore)
{
    WritePicture(QStringLiteral("Bakule.png"), 50, 50, kPin);
    WritePicture(QStringLiteral("STORE/ico/wide.png"), 100, 40, kIcon);
    UserLayer(QStringLiteral("parcels"), QStringLiteral("wide.png"));
    UserLayer(QStringLiteral("other"), QStringLiteral("missing.png"));
    TGis_NoteInterpret r;
    Tgis_Note* note = Note(50, 50);
    Draw(r, {layer, note});
    EXPECT_EQ(r.IconFile(), QStringLiteral("wide.png"));
    // 100 x 40 in the default box: 50 x 20, from 5 pixels above the point
    // to 15 below it.
    EXPECT_EQ(Extent(kIcon), QRect(25, 45, 50, 20));
    EXPECT_EQ(Count(kPin), 0);

    // A layer of another user layer whose icon file is missing: the
    // default pin, and the icon is forgotten.
    layer->SetName(QStringLiteral("UD_other"));
    image.fill(Qt::white);
    Draw(r, {layer, note});
    EXPECT_FALSE(r.HasIcon());
    EXPECT_EQ(r.IconFile(), QString());
    EXPECT_EQ(Count(kPin), 50 * 50);
    // No underscore, or no such user layer: no options, the default pin.
    for (const char* name : {"parcels", "UD_nobody"}) {
        layer->SetName(QString::fromLatin1(name));
        r.Reset(device);
        EXPECT_FALSE(r.QProcessBefore(layer));
        EXPECT_FALSE(r.HasIcon()) << name;
        r.Close();
    }
}

TEST_F(Notes, AnIconFileOutsideTheIconFolderIsNotRead)
{
    WritePicture(QStringLiteral("STORE/outside.png"), 50, 50, kIcon);
    for (const char* name : {"../outside.png", "/etc/hostname", "ico/../../outside.png"}) {
        holder.FreeAll();
        layer = new TGeometryElementCollection();
        layer->SetName(QStringLiteral("UD_parcels"));
        holder.AddElement(layer);
        world->ObjectModel()->FreeAll();
        UserLayer(QStringLiteral("parcels"), QString::fromLatin1(name));
        TGis_NoteInterpret r;
        image.fill(Qt::white);
        Draw(r, {layer, Note(50, 30)});
        EXPECT_FALSE(r.HasIcon()) << name;
        EXPECT_EQ(Count(kIcon), 0) << name;
    }
}

TEST_F(Notes, PicturesFitTheirBoxKeepingTheirProportions)
{
    using Box = TGis_NoteInterpret::TPictureBox;
    struct Case {
        int w, h;
        Box box;
        QSize drawn;
        QRect at;  // at the device point (100, 200)
    } const cases[] = {
        {50, 50, Box {}, {50, 50}, {75, 150, 50, 50}},
        {100, 40, Box {}, {50, 20}, {75, 195, 50, 20}},
        {20, 10, Box {}, {20, 10}, {90, 210, 20, 10}},
        {40, 100, Box {}, {20, 50}, {90, 150, 20, 50}},
        // 25 x 50 in 10 x 10: 5 x 10; 5 x 2 in 2 x 2: 2 x 0.8, drawn 2 x 1.
        {25, 50, Box {10, 10, 0, 0}, {5, 10}, {102, 190, 5, 10}},
        {5, 2, Box {2, 2, 1, 0}, {2, 1}, {99, 199, 2, 1}},
        {32, 32, Box {32, 32, 16, 16}, {32, 32}, {84, 184, 32, 32}},
        // 5 x 3 in 2 x 10 is 2 x 1.2; 4 x 5 in 10 x 2 is 1.6 x 2.
        {5, 3, Box {2, 10, 0, 0}, {2, 1}, {100, 203, 2, 1}},
        {4, 5, Box {10, 2, 0, 0}, {2, 2}, {104, 198, 2, 2}},
    };
    for (const Case& c : cases) {
        const QSize drawn = TGis_NoteInterpret::FittedSize(c.w, c.h, c.box);
        EXPECT_EQ(drawn, c.drawn) << c.w << "x" << c.h;
        EXPECT_EQ(TGis_NoteInterpret::PictureRect(100, 200, drawn, c.box), c.at) << c.w << "x" << c.h;
    }
    // Halves go to the even neighbour: 6 x 3 into 3 wide is 3 x 1.5, drawn
    // 3 x 2; 10 x 5 into 5 wide is 5 x 2.5, drawn 5 x 2.
    EXPECT_EQ(TGis_NoteInterpret::FittedSize(6, 3, Box {3, 10, 0, 0}), QSize(3, 2));
    EXPECT_EQ(TGis_NoteInterpret::FittedSize(10, 5, Box {5, 10, 0, 0}), QSize(5, 2));
    EXPECT_EQ(TGis_NoteInterpret::FittedSize(0, 5, Box {}), QSize());
}

TEST_F(Notes, OnlyNotesInViewAndTheirLayersAreItsOwn)
{
    TGis_NoteInterpret r;
    Tgis_Note* inside = Note(50, 50);
    Tgis_Note* outside = Note(150, 50);
    r.Reset(device);
    EXPECT_TRUE(r.IsItsClass(layer));
    EXPECT_TRUE(r.IsItsClass(inside));
    TAreaCollection areas;
    EXPECT_FALSE(r.IsItsClass(&areas)) << "only exactly the collection class";
    EXPECT_FALSE(r.QProcessBefore(&areas)) << "but any collection gives its colour";
    Tgis_PointElement point;
    EXPECT_FALSE(r.IsItsClass(&point));
    EXPECT_TRUE(r.QProcessBefore(inside));
    EXPECT_FALSE(r.QProcessBefore(outside));
    r.SetNoRect(true);
    EXPECT_TRUE(r.QProcessBefore(outside));
    EXPECT_FALSE(r.QGoInside(layer));
    EXPECT_TRUE(r.CanUniGoInside(layer));
    EXPECT_FALSE(r.CanUniGoInside(inside));
    EXPECT_TRUE(r.CanUniGoInside(&point));
    T2DCoordinate vertex;
    EXPECT_FALSE(r.CanUniGoInside(&vertex)) << "no entity";
    r.Close();
}

TEST_F(Notes, ALayerElementHandsOverTheCollectionItHolds)
{
    TGis_NoteInterpret r;
    r.Reset(device);
    TOwnerEntity mapLayer;
    auto* held = new TGeometryElementCollection();
    held->Color = 0xFF0000;
    mapLayer.AddElement(new TOwnerEntity());
    mapLayer.AddElement(held);
    r.ResetLayer(&mapLayer);
    EXPECT_EQ(r.CrossColor(), 0xFF0000);
    TOwnerEntity empty;
    r.ResetLayer(&empty);
    EXPECT_EQ(r.CrossColor(), 0xFF0000) << "nothing changes without a collection";
    r.Close();
}

// The loader reads SymbolZ.xml of the definition directory (the store
// directory when none is given) into a new set named "SymbolZ": an
// attribute that is no whole number takes its fallback, a missing one keeps
// the default; a missing file is error 1, a document that is no symbol list
// error 2, both with an empty set.
TEST_F(Notes, TheLoaderReadsTheListOfBitmapSymbols)
{
    const QByteArray list
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SymbolZ>\n"
          "  <psymbol code=\"3\" file=\"studna.png\" width=\"32\" height=\"32\" X=\"16\" "
          "Y=\"16\" comment=\"Studna\"/>\n"
          "  <other code=\"4\"/>\n"
          "  <PSYMBOL code=\"x\" file=\"posed.png\" width=\"abc\" height=\"\" X=\"?\" Y=\"1.5\"/>\n"
          "  <psymbol code=\"5\"/>\n"
          "</SymbolZ>\n";
    auto write = [&](const QString& relative, const QByteArray& bytes) {
        QFile f(QDir(root.path()).filePath(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(QStringLiteral("STORE/SymbolZ.xml"), list);
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("jinde")));
    write(QStringLiteral("jinde/SymbolZ.xml"), "<psymboly><psymbol code=\"1\"/></psymboly>");

    const struct {
        const char* directory;
        int error;
        int count;
    } cases[] = {{"", 0, 3}, {"STORE", 0, 3}, {"jinde", 2, 0}, {"nikde", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directory);
        std::unique_ptr<TElement> made(CreateRegisteredElement(QStringLiteral("TKavra_SymbolZ_Loader")));
        auto* loader = dynamic_cast<TTool*>(made.get());
        ASSERT_NE(loader, nullptr) << "the loader is registered for scripts";
        loader->SetPropertyNumber(0, QLatin1String(c.directory));
        loader->DoIt();
        std::unique_ptr<TElement> out(loader->Output());
        auto* set = dynamic_cast<TKavra_SymbolZ*>(out.get());
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->GetName(), QStringLiteral("SymbolZ"));
        EXPECT_EQ(loader->Error, c.error);
        ASSERT_EQ(set->Count(), c.count);
        if (c.count == 0) continue;
        const TKavra_BMSymbol* a = set->GetSymbolZ(0);
        EXPECT_EQ(std::tuple(a->code, a->FileName, a->Width, a->Height, a->X, a->Y, a->Comment),
            std::tuple(3, QStringLiteral("studna.png"), 32, 32, 16, 16, QStringLiteral("Studna")));
        const TKavra_BMSymbol* b = set->GetSymbolZ(1);
        EXPECT_EQ(std::tuple(b->code, b->FileName, b->Width, b->Height, b->X, b->Y),
            std::tuple(0, QStringLiteral("posed.png"), 50, 50, 25, 0));
        const TKavra_BMSymbol* d = set->GetSymbolZ(2);
        EXPECT_EQ(std::tuple(d->code, d->FileName, d->Width, d->Height, d->X, d->Y),
            std::tuple(5, QString(), 0, 0, 0, 0));
    }
}

// The shipped start-up script puts the symbols of the store's SymbolZ.xml
// into the object model: a note naming one of them gets its picture at its
// hot spot, a note naming a code the list lacks the default pin.
TEST_F(Notes, TheStartScriptLoadsTheStoresBitmapSymbolsForTheNotes)
{
    WritePicture(QStringLiteral("Bakule.png"), 50, 50, kPin);
    WritePicture(QStringLiteral("STORE/ico/studna.png"), 32, 32, kIcon);
    {
        QFile f(QDir(root.path()).filePath(QStringLiteral("STORE/SymbolZ.xml")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<symbolz><psymbol code=\"3\" file=\"studna.png\" width=\"32\" height=\"32\" X=\"16\" "
                "Y=\"16\"/></symbolz>");
    }
    QFile script(QStringLiteral(DX_SHIPPED_SCRIPTS "/SymbolZ_Load.OIL"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    TCommandLine cl;
    cl.SetByDDE(true);
    cl.SetLines(QString::fromUtf8(script.readAll()).split(QLatin1Char('\n')));
    cl.DoIt();
    ProcessPendingMessages();
    auto* set
        = dynamic_cast<TKavra_SymbolZ*>(world->ObjectModel()->FindElementName(QStringLiteral("SymbolZ")));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->Count(), 1);

    TGis_NoteInterpret r;
    Draw(r, {layer, Note(30, 50, 3), Note(80, 50, 9)});
    EXPECT_EQ(Count(kIcon, QRect(14, 34, 32, 32)), 32 * 32);
    EXPECT_EQ(Count(kIcon), 32 * 32);
    // The pin of the other note stands on device (80, 50).
    EXPECT_EQ(Count(kPin, QRect(55, 0, 50, 50)), Count(kPin));
    EXPECT_GT(Count(kPin), 0);
}

TEST_F(Notes, NotesOfOneSymbolLoadItsPictureOnceAndDrawItInItsBox)
{
    WritePicture(QStringLiteral("Bakule.png"), 50, 50, kPin);
    WritePicture(QStringLiteral("STORE/ico/studna.png"), 32, 32, kIcon);
    Symbol(3, QStringLiteral("studna.png"), 32, 32, 16, 16);
    TGis_NoteInterpret r;
    Draw(r, {layer, Note(30, 50, 3), Note(70, 50, 3)});
    EXPECT_EQ(r.SymbolPictureLoads(), 1);
    // Its hot spot (16, 16) on the point: device (30, 50) and (70, 50).
    EXPECT_EQ(Count(kIcon, QRect(14, 34, 32, 32)), 32 * 32);
    EXPECT_EQ(Count(kIcon, QRect(54, 34, 32, 32)), 32 * 32);
    EXPECT_EQ(Count(kIcon), 2 * 32 * 32);
    EXPECT_EQ(Count(kPin), 0);
    EXPECT_NE(r.SymbolSet(), nullptr);
}

// The fault mended: after a note of a symbol the set does not hold, the
// picture kept from an earlier symbol was drawn in the default box instead
// of its own, away from where the same symbol stood before.
TEST_F(Notes, ASymbolsPictureKeepsItsBoxAfterAnUnknownSymbol)
{
    WritePicture(QStringLiteral("STORE/ico/posed.png"), 20, 20, kIcon);
    Symbol(2, QStringLiteral("posed.png"), 40, 40, 0, 0);
    TGis_NoteInterpret r;
    Draw(r, {Note(20, 80, 2), Note(50, 50, 9), Note(60, 30, 2)});
    // 20 x 20 in the middle of a 40 x 40 box whose corner (0, 0) is on
    // the point: 10 right of it, from 10 above to 10 below it (device
    // points (20, 20) and (60, 70)).
    EXPECT_EQ(Count(kIcon, QRect(30, 10, 20, 20)), 20 * 20);
    EXPECT_EQ(Count(kIcon, QRect(70, 60, 20, 20)), 20 * 20);
    EXPECT_EQ(Count(kIcon), 2 * 20 * 20);
    EXPECT_EQ(r.SymbolPictureLoads(), 1);
}

TEST_F(Notes, ASymbolWithoutItsPictureFallsBackInItsBox)
{
    WritePicture(QStringLiteral("Bakule.png"), 50, 50, kPin);
    Symbol(5, QStringLiteral("missing.png"), 40, 40, 0, 0);
    TGis_NoteInterpret r;
    // The default pin, shrunk to the symbol's 40 x 40 box standing with its
    // corner on the point (50, 50).
    Draw(r, {Note(50, 50, 5)});
    EXPECT_EQ(Extent(kPin), QRect(50, 10, 40, 40));
    // A code the set does not hold: the default box.
    image.fill(Qt::white);
    Draw(r, {Note(50, 50, 7)});
    EXPECT_EQ(Extent(kPin), QRect(25, 0, 50, 50));
    EXPECT_EQ(r.SymbolPictureLoads(), 0);
}

TEST_F(Notes, ALayerIconOfASymbolCodeTakesTheSymbolsPictureAndBox)
{
    WritePicture(QStringLiteral("STORE/ico/studna.png"), 32, 32, kIcon);
    Symbol(3, QStringLiteral("studna.png"), 32, 32, 16, 16);
    UserLayer(QStringLiteral("parcels"), QString(), 3);
    TGis_NoteInterpret r;
    Draw(r, {layer, Note(50, 50)});
    EXPECT_EQ(r.IconCode(), 3);
    EXPECT_EQ(r.IconFile(), QStringLiteral("studna.png"));
    EXPECT_EQ(Extent(kIcon), QRect(34, 34, 32, 32));
    // A code the set does not hold clears the icon.
    world->ObjectModel()->FreeElement(world->ObjectModel()->FindElementName(QStringLiteral("USERLAYERS")));
    UserLayer(QStringLiteral("parcels"), QString(), 8);
    r.Reset(device);
    r.QProcessBefore(layer);
    EXPECT_EQ(r.IconCode(), 0);
    EXPECT_FALSE(r.HasIcon());
    r.Close();
}

}  // namespace
