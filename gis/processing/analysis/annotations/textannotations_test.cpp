// Text annotation layers made, repaired, built from imported texts and
// leader lines and turned back into texts, drawn with the stroke fonts the
// build writes on a 200 x 200 bitmap device where a model metre is a pixel.
// Text kind 5 is 2 mm high at 1:5000 (10 m), kind 7 4 mm (20 m), both in
// the plain font.
#include "gis/processing/analysis/annotations/textannotations.h"

#include "gis/annotations/annotations.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/palette.h"
#include "gis/exchange/orvikelements.h"
#include "gis/processing/analysis/analysis_test.h"
#include "gis/processing/analysis/annotations/registration.h"
#include "gis/render/devices/device.h"
#include "gis/units/forestunits.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

using namespace analysistest;

using TLabel = TGeometryTextAnnotation;

// The labels of a collection, in order.
std::vector<TLabel*> Labels(TEntity* c)
{
    std::vector<TLabel*> out;
    for (int i = 0; i < c->Count(); ++i)
        if (auto* l = dynamic_cast<TLabel*>(c->Get(i))) out.push_back(l);
    return out;
}

// The label's leader lines and anchors, in order, as letters: "F" a leader,
// "G" a geometry, "X" a lost anchor, "L" a child label.
QString Shape(TLabel* l)
{
    QString s;
    for (int i = 0; i < l->Count(); ++i) {
        TElement* e = l->Get(i);
        if (dynamic_cast<TAnnotationAbscissa*>(e))
            s += u'F';
        else if (dynamic_cast<TGeometry*>(e))
            s += u'G';
        else if (dynamic_cast<TAnnotationLostAnchor*>(e))
            s += u'X';
        else if (dynamic_cast<TLabel*>(e))
            s += u'L';
    }
    return s;
}

TAnnotationAbscissa* LeaderOf(TLabel* l)
{
    for (int i = 0; i < l->Count(); ++i)
        if (auto* a = dynamic_cast<TAnnotationAbscissa*>(l->Get(i))) return a;
    return nullptr;
}

class TextAnnotations : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        RegisterTextAnnotationClasses();
        InitDefaultPalette();
        ASSERT_TRUE(dir.isValid());
        SetEngineServiceDirectory(dir.path());
        image.fill(Qt::white);
        device = new TBitmapDevice();
        device->SetBitmap(&image);
        device->Projection()->ChangeProjection({100, 100}, device->Page()->HRes(), device->Page());
        // The labels are measured in code page 852, the imported texts in
        // the font's own.
        for (const char* file : {"Simp.CHR", "Simp.LVF"})
            ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(DX_STROKE_FONTS)).filePath(QString::fromLatin1(file)),
                dir.filePath(QString::fromLatin1(file))));
        QFile f(dir.filePath(QStringLiteral("Styly.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        labels = new TGeometryAnnotationCollection();
        keeper->AddElement(labels);
        f.write("[STYL]\nDRUH=5\nREZIM=M\nFONT=8\nVYSKA=2\nSIRKA=1\n[END]\n"
                "[STYL]\nDRUH=7\nREZIM=M\nFONT=8\nVYSKA=4\nSIRKA=1\n[END]\n");
    }
    void TearDown() override
    {
        ResetEngineServiceDirectory();
        device->SetBitmap(nullptr);
        delete device;
        Fixture::TearDown();
    }
    // A tool labelling the map objects of the layer by their names in
    // kind 5; its output is kept by the test's own layer of labels.
    void Prepare(TCreateTextAnnotation& tool, TEntity* input)
    {
        tool.SetDevice(device);
        tool.SetInput(input);
        tool.ElementClassName = QStringLiteral("TPropertyGeometryElement");
        tool.PropertyName = QStringLiteral("Name");
        tool.Style = 5;
        tool.SetOutput(labels);
    }
    // An Orvik text of kind 5, 10 m high in the plain font, from (x, y).
    static TOrvikTextElement* Text(const char* text, double x, double y)
    {
        auto* t = new TOrvikTextElement();
        auto* shape = new TTextElement();
        shape->SetText(QString::fromLatin1(text));
        t->SetGeometry(shape);
        t->StartPoint()->SetX(x);
        t->StartPoint()->SetY(y);
        t->Druh = 5;
        t->OrvikFont = 8;
        t->Height = 10;
        t->WidthCoef = 1;
        t->TextMode = 1;
        t->TextAtrib = 10;
        return t;
    }
    static TOrvikLineElement* OrvikLine(const TRing& coords)
    {
        auto* l = new TOrvikLineElement();
        l->SetGeometry(Line(coords));
        return l;
    }

    QTemporaryDir dir;
    QImage image {200, 200, QImage::Format_RGB32};
    TBitmapDevice* device = nullptr;
    // Holds the layer of labels beyond the tools' lives (a tool keeps its
    // output as its child too).
    std::unique_ptr<TGeometryElementCollection> keeper {new TGeometryElementCollection()};
    TGeometryAnnotationCollection* labels = nullptr;
};

TEST_F(TextAnnotations, EveryShapeGetsOneCentredLabelAndAGoneElementLosesIt)
{
    TLayer layer;
    TGeometryElement* a = layer.Add(Area(Box(0, 0, 60, 40)), QStringLiteral("12"));
    layer.Add(Area(Box(100, 0, 160, 40)), QStringLiteral("345"));
    // A multi-area: a label for each of its two parts.
    auto* multi = new TMultiAreaElement();
    multi->AddElement(Area(Box(0, 100, 40, 140)));
    multi->AddElement(Area(Box(100, 100, 140, 140)));
    multi->RecalculateRect();
    layer.Add(multi, QStringLiteral("7"));
    // Another class is not labelled.
    auto* other = new TOrvikAreaElement();
    other->SetGeometry(Area(Box(0, 60, 20, 80)));
    other->SetName(QStringLiteral("x"));
    layer.layer->AddElement(other);

    {
        TCreateTextAnnotation tool;
        Prepare(tool, layer.get());
        tool.DoIt();
        EXPECT_EQ(tool.Error, 0);
    }
    std::vector<TLabel*> made = Labels(labels);
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(made[0]->Text(), QStringLiteral("12"));
    EXPECT_EQ(made[1]->Text(), QStringLiteral("345"));
    EXPECT_EQ(made[2]->Text(), QStringLiteral("7"));
    EXPECT_EQ(made[3]->Text(), QStringLiteral("7"));
    for (TLabel* l : made) {
        EXPECT_TRUE(l->Visible);
        EXPECT_EQ(Shape(l), QStringLiteral("G")) << l->Text().toStdString();
        // Centred on its anchor's reference point, 10 m high.
        auto* g = static_cast<TGeometry*>(l->Get(0));
        EXPECT_NEAR(l->CenterX(), g->X(), 1e-6);
        EXPECT_NEAR(l->Height(), 10, 1e-6);
        EXPECT_GT(l->Width(), 0);
    }
    // Three characters are wider than two, two than one.
    EXPECT_GT(made[1]->Width(), made[0]->Width());
    EXPECT_GT(made[0]->Width(), made[2]->Width());

    // A second run adds nothing; after the first object is gone its label
    // is gone too, and the rest stay as they were.
    const double x345 = made[1]->MinX();
    layer.layer->FreeElement(a);
    {
        TCreateTextAnnotation tool;
        Prepare(tool, layer.get());
        tool.DoIt();
    }
    made = Labels(labels);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0]->Text(), QStringLiteral("345"));
    EXPECT_EQ(made[0]->MinX(), x345);
    for (TLabel* l : made) EXPECT_EQ(Shape(l), QStringLiteral("G"));
}

TEST_F(TextAnnotations, TheKindFollowsTheAlternativeAndNumberRules)
{
    struct Case {
        const char* text;
        qint32 own;  // the label's Style before
        qint32 check;
        qint32 expected;
    };
    // Style1 8, AltStyle 7, AltStyle1 9.
    const Case cases[] = {
        {"1234", 0, 1000, 8},
        {"999", 0, 1000, 0},
        {"A1234", 0, 1000, 0},
        {"  1500b", 0, 1000, 8},
        {"A", 0, 0, 8},
        {"1234", 7, 1000, 9},
        {"12", 7, 1000, 7},
        {"12", 9, 1000, 7},
        {"12", 3, 1000, 0},
    };
    TLayer layer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        layer.layer->FreeAll();
        labels->FreeAll();
        layer.Add(Area(Box(0, 0, 60, 40)), QString::fromLatin1(c.text));
        TCreateTextAnnotation tool;
        Prepare(tool, layer.get());
        tool.CheckStyle1 = true;
        tool.CHeckValue = c.check;
        tool.Style1 = 8;
        tool.AltStyle = 7;
        tool.AltStyle1 = 9;
        tool.DoIt();
        std::vector<TLabel*> made = Labels(labels);
        ASSERT_EQ(made.size(), 1u);
        made[0]->Style = c.own;
        tool.CHeckRectANdStyle(made[0]);
        EXPECT_EQ(made[0]->Style, c.expected);
    }
    layer.layer->FreeAll();
}

TEST_F(TextAnnotations, ALeaderJoinsALabelMovedOffItsAnchorAndGoesWhenItComesBack)
{
    TLayer layer;
    layer.Add(Area(Box(0, 0, 60, 40), 30, 20), QStringLiteral("5"));
    TCreateTextAnnotation tool;
    Prepare(tool, layer.get());
    tool.DoIt();
    std::vector<TLabel*> made = Labels(labels);
    ASSERT_EQ(made.size(), 1u);
    TLabel* l = made[0];
    EXPECT_EQ(Shape(l), QStringLiteral("G"));
    // Moved 80 m to the right: a leader from the anchor point to the
    // label's centre, before the anchor.
    l->SetAbsRefX(l->X() + 80);
    tool.Measure(l);
    tool.CheckFousy(l);
    ASSERT_EQ(Shape(l), QStringLiteral("FG"));
    TAnnotationAbscissa* f = LeaderOf(l);
    EXPECT_DOUBLE_EQ(f->X1, 30);
    EXPECT_DOUBLE_EQ(f->Y1, 20);
    EXPECT_NEAR(f->X2, l->CenterX(), 1e-9);
    EXPECT_NEAR(f->Y2, l->CenterY(), 1e-9);
    // Moved back over the anchor: the leader goes.
    l->SetAbsRefX(l->X() - 80);
    tool.Measure(l);
    tool.CheckFousy(l);
    EXPECT_EQ(Shape(l), QStringLiteral("G"));
    // A label that wants none keeps none.
    l->SetAbsRefX(l->X() + 80);
    l->NoFous = true;
    tool.CheckFousy(l);
    EXPECT_EQ(Shape(l), QStringLiteral("G"));
}

TEST_F(TextAnnotations, ImportedTextsAndLeaderLinesBecomeLabels)
{
    TLayer layer;
    // "12" lies inside its area; "34" lies outside its area with a leader
    // line whose far end is inside it; "56" has no text and gets an
    // invisible label; "78" lies near a corner of its area, no leader.
    TGeometryElement* a12 = layer.Add(Area(Box(0, 0, 60, 40)), QStringLiteral("12"));
    TGeometryElement* a34 = layer.Add(Area(Box(100, 0, 160, 40)), QStringLiteral("34"));
    layer.Add(Area(Box(0, 100, 40, 140)), QStringLiteral("56"));
    layer.Add(Area(Box(100, 100, 140, 140)), QStringLiteral("78"));
    TGeometryElementCollection texts;
    texts.AddElement(Text("12", 20, 15));
    TOrvikTextElement* t34 = Text("34", 120, 60);
    texts.AddElement(t34);
    // From beside the text to the inside of area 34.
    texts.AddElement(OrvikLine({{125, 58}, {130, 20}}));
    // A line no text takes.
    texts.AddElement(OrvikLine({{180, 180}, {190, 190}}));
    texts.AddElement(Text("78", 145, 145));
    // Another kind is left alone.
    TOrvikTextElement* other = Text("56", 10, 110);
    other->Druh = 2;
    texts.AddElement(other);

    TCreateTextAnnotationFromTextsAndLines tool;
    Prepare(tool, layer.get());
    tool.SetTexts(&texts);
    tool.LinSnapDistance = 0.5;  // taken as 30
    tool.DoIt();
    ASSERT_EQ(tool.Error, 0);
    std::vector<TLabel*> made = Labels(labels);
    ASSERT_EQ(made.size(), 4u);
    std::map<QString, TLabel*> byText;
    for (TLabel* l : made) byText[l->Text()] = l;
    ASSERT_EQ(byText.size(), 4u);

    TLabel* l12 = byText[QStringLiteral("12")];
    EXPECT_TRUE(l12->Visible);
    EXPECT_EQ(Shape(l12), QStringLiteral("G"));
    EXPECT_EQ(l12->Get(0), a12->GetGeometry());
    EXPECT_DOUBLE_EQ(l12->X(), 20);
    EXPECT_DOUBLE_EQ(l12->Y(), 15);

    TLabel* l34 = byText[QStringLiteral("34")];
    EXPECT_TRUE(l34->Visible);
    ASSERT_EQ(Shape(l34), QStringLiteral("FG"));
    EXPECT_EQ(l34->Get(1), a34->GetGeometry());
    EXPECT_DOUBLE_EQ(l34->X(), 120);
    // The leader runs from the line's far end in the area to its near end
    // by the text.
    TAnnotationAbscissa* f = LeaderOf(l34);
    EXPECT_DOUBLE_EQ(f->X1, 130);
    EXPECT_DOUBLE_EQ(f->Y1, 20);

    EXPECT_TRUE(byText[QStringLiteral("78")]->Visible);
    EXPECT_EQ(Shape(byText[QStringLiteral("78")]), QStringLiteral("G"));
    EXPECT_FALSE(byText[QStringLiteral("56")]->Visible);

    // The line no label took.
    ASSERT_NE(tool.NSL(), nullptr);
    ASSERT_EQ(tool.NSL()->Count(), 1);
    EXPECT_DOUBLE_EQ(static_cast<TGeometryElement*>(tool.NSL()->Get(0))->GetGeometry()->MinX(), 180);
    texts.FreeAll();
}

TEST_F(TextAnnotations, MissingInputsAreToldAndChangeNothing)
{
    TLayer layer;
    layer.Add(Area(Box(0, 0, 60, 40)), QStringLiteral("1"));
    {
        TCreateTextAnnotation tool;
        tool.SetInput(layer.get());
        tool.DoIt();
        EXPECT_EQ(tool.Output(), nullptr);
    }
    {
        TCreateTextAnnotationFromTextsAndLines tool;
        tool.SetDevice(device);
        tool.SetInput(layer.get());
        tool.DoIt();
        EXPECT_EQ(tool.Output(), nullptr);
    }
    {
        TCreateTextsAndLinesFromTextAnnotation tool;
        tool.SetInput(labels);
        tool.DoIt();
    }
    EXPECT_EQ(Messages(),
        QStringList(
            {QStringLiteral("Create Annotation: No Device!"), QStringLiteral("Create Annotation: No Texts!"),
                QStringLiteral("Create Annotation: No Device!")}));
}

TEST_F(TextAnnotations, VisibleLabelsTurnIntoOrvikTextsAndLines)
{
    TLayer layer;
    layer.Add(Area(Box(0, 0, 60, 40), 30, 20), QStringLiteral("Abc"));
    layer.Add(Area(Box(100, 0, 160, 40)), QStringLiteral("hidden"));
    {
        TCreateTextAnnotation tool;
        Prepare(tool, layer.get());
        tool.DoIt();
    }
    std::vector<TLabel*> made = Labels(labels);
    ASSERT_EQ(made.size(), 2u);
    made[1]->Visible = false;
    TCreateTextAnnotation helper;
    Prepare(helper, layer.get());
    made[0]->SetAbsRefX(made[0]->X() + 80);
    helper.Measure(made[0]);
    helper.CheckFousy(made[0]);
    ASSERT_EQ(Shape(made[0]), QStringLiteral("FG"));
    // A label that lost its collection is told to the protocol.
    auto* stray = new TLabel();
    stray->Visible = true;
    TGeometryElementCollection input;
    input.AddElement(made[0]);
    input.AddElement(made[1]);
    input.AddElement(stray);

    TCreateTextsAndLinesFromTextAnnotation tool;
    tool.SetDevice(device);
    tool.SetInput(&input);
    tool.LineGroup = 4;
    tool.LineColor = 5;
    tool.LineSymbol = 6;
    tool.DoIt();
    ASSERT_EQ(tool.Output(), tool.Texts());
    ASSERT_EQ(tool.Texts()->Count(), 1);
    auto* t = dynamic_cast<TOrvikTextElement*>(tool.Texts()->Get(0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Text(), QStringLiteral("Abc"));
    EXPECT_EQ(t->Druh, 5);
    EXPECT_EQ(t->CodePage, cpLatin2);
    EXPECT_DOUBLE_EQ(t->Height, 2);
    EXPECT_NEAR(t->MinX(), made[0]->MinX(), 1e-9);
    EXPECT_NEAR(t->MaxX(), made[0]->MaxX(), 1e-9);
    ASSERT_EQ(tool.Lines()->Count(), 1);
    auto* line = dynamic_cast<TOrvikLineElement*>(tool.Lines()->Get(0));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Druh, 4);
    EXPECT_EQ(line->Barva, 5);
    EXPECT_EQ(line->Znacka, 6);
    auto* poly = static_cast<TPolyElement*>(line->GetGeometry());
    EXPECT_EQ(poly->Coord(0), (TDoubleCoord {30, 20}));
    DrainEngineMessages();
    EXPECT_TRUE(logged.contains(QStringLiteral("Create Annotation Text - Lost collection !")));
    input.RemoveElement(made[0]);
    input.RemoveElement(made[1]);
}

TEST_F(TextAnnotations, OneVisibleLabelIsLeftPerStand)
{
    // Stand 1 has two stand groups whose labels are visible and linked;
    // stand 2 has two, one of them invisible.
    TOwnerEntity unit;
    auto* stand1 = new Tgis_Porost();
    auto* stand2 = new Tgis_Porost();
    unit.AddElement(stand1);
    unit.AddElement(stand2);
    std::vector<Tgis_PorostniSkupina*> groups;
    for (int i = 0; i < 4; ++i) {
        auto* g = new Tgis_PorostniSkupina();
        g->SetGeometry(Area(Box(i * 50, 0, i * 50 + 40, 40)));
        g->SetPorost(i < 2 ? stand1 : stand2);
        groups.push_back(g);
    }
    TGeometryAnnotationCollection collection;
    TLabel parent;
    std::vector<TLabel*> made;
    for (int i = 0; i < 4; ++i) {
        auto* l = new TLabel();
        l->Visible = i != 3;
        collection.AddElement(l);
        l->AddElement(groups[i]->GetGeometry());
        parent.AddElement(l);
        made.push_back(l);
    }
    TSetPorostTextVisibility tool;
    tool.SetInput(&collection);
    tool.DoIt();
    ASSERT_NE(tool.Solved(), nullptr);
    ASSERT_EQ(tool.Solved()->Count(), 1);
    EXPECT_EQ(tool.Solved()->Get(0), stand1);
    ASSERT_EQ(tool.Touched()->Count(), 1);
    EXPECT_EQ(tool.Touched()->Get(0), stand2);
    EXPECT_TRUE(made[0]->Visible);
    EXPECT_FALSE(made[1]->Visible);
    EXPECT_TRUE(made[2]->Visible);
    EXPECT_FALSE(made[3]->Visible);
    EXPECT_EQ(tool.Output()->Name(), QStringLiteral("Set porost text visibility"));

    // No annotation layer, an empty one.
    TGeometryElementCollection plain;
    tool.SetInput(&plain);
    tool.DoIt();
    EXPECT_EQ(tool.Output()->Name(), QStringLiteral("Chybí vrstva autotextů"));
    TGeometryAnnotationCollection empty;
    tool.SetInput(&empty);
    tool.DoIt();
    EXPECT_EQ(tool.Output()->Name(), QStringLiteral("Vrstva autotextů je prázdná"));
    for (TLabel* l : made) parent.RemoveElement(l);
    collection.FreeAll();
}

}  // namespace
