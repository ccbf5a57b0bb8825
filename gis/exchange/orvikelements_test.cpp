// The block objects as data: the type letters of their shapes and
// classes, the values they read from their shapes, the export variants
// that borrow values, the usable area records, and every value through
// both model-file formats without a word from the writer.
#include "core/model/messages.h"
#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/tools/world.h"
#include "gis/exchange/fielddefs.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/modelformat_test.h"
#include "gis/geometry/multigeometry.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

// Repeats the first corner at the end to close the ring. The rectangle is recalculated after the
// coordinates are set, so that it matches them. The tests pass the new shape on to SetGeometry.
TAreaElement* Square(double side)
{
    auto* a = new TAreaElement();
    a->SetCoords({{0, 0}, {0, side}, {side, side}, {side, 0}, {0, 0}});
    a->RecalculateRect();
    return a;
}

// Leaves the points open, unlike Square, so the length counts only the segments given: (0,0) to
// (3,4) is 5.
TPolyLineElement* Line(std::vector<TDoubleCoord> coords)
{
    auto* l = new TPolyLineElement();
    l->SetCoords(std::move(coords));
    l->RecalculateRect();
    return l;
}

class OrvikElements : public ::testing::Test {
protected:
    // Runs before each test, but RegisterExchangeClasses does its work only the first time. The
    // world, in contrast, is new for every test, so no test sees the one of another.
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterExchangeClasses();
        world = std::make_unique<TWorld>();
        world->Install();
    }
    // Messages still queued are drained while the world exists; only then is it destroyed.
    void TearDown() override
    {
        DrainEngineMessages();
        world.reset();
    }
    std::unique_ptr<TWorld> world;
};

// The physical letter follows the shape, the class letter the class; the
// base class answers with the shape's letter.
TEST_F(OrvikElements, TypeLettersOfShapesAndClasses)
{
    // Holds a factory and not a shape, because each element made in the loops below needs a shape
    // of its own.
    struct Shape {
        const char* what;
        std::function<TGeometry*()> make;
        char letter;
    };
    const Shape shapes[] = {
        {"none", [] { return nullptr; }, ' '},
        {"point", [] { return new TPointElement(); }, 'B'},
        {"text", [] { return new TTextElement(); }, 'T'},
        {"line",
            [] {
                return Line({{0, 0}, {3, 4}});
            },
            'L'},
        {"area", [] { return Square(10); }, 'P'},
        {"multi-area", [] { return new TMultiAreaElement(); }, 'P'},
        {"line-area", [] { return new TPolyLineAreaElement(); }, 'P'},
        {"multi-line", [] { return new TMultiPolyLineElement(); }, 'L'},
        {"rectangle", [] { return new TGeometry(); }, 'X'},
    };
    struct Kind {
        const char* cls;
        char letter;  // 0: the shape's
    };
    // Seven classes against nine shapes give 63 pairs, so a class letter that wrongly followed the
    // shape, or the other way round, shows up in at least one of them.
    const Kind kinds[] = {{"TOrvikElement", 0}, {"TOrvikPointElement", 'B'},
        {"TOrvikExportPointElement", 'B'}, {"TOrvikTextElement", 'T'}, {"TOrvikLineElement", 'L'},
        {"TOrvikAreaElement", 'P'}, {"TOrvikExportAreaElement", 'P'}};
    for (const Kind& k : kinds)
        for (const Shape& s : shapes) {
            // Names the pair in a failure message, which would otherwise show only the two
            // letters.
            SCOPED_TRACE(std::string(k.cls) + " with " + s.what);
            // Creating the element by class name also checks that RegisterExchangeClasses has
            // registered the class.
            TElementClass cls = FindKavraClass(QString::fromLatin1(k.cls));
            ASSERT_NE(cls, nullptr);
            std::unique_ptr<TOrvikElement> e(dynamic_cast<TOrvikElement*>(cls->create()));
            ASSERT_NE(e, nullptr);
            // The "none" entry makes a null pointer and leaves the element without geometry, which
            // is the case of the blank letter.
            if (TGeometry* g = s.make()) e->SetGeometry(g);
            EXPECT_EQ(e->GetPropertyStringByName("PhysicalObjectType"), QString(QLatin1Char(s.letter)));
            // A text element holding an area must give 'P' for the physical letter and 'T' for its
            // own; only the base class takes both from the shape.
            EXPECT_EQ(e->GetPropertyStringByName("ObjectType"),
                QString(QLatin1Char(k.letter ? k.letter : s.letter)));
        }
}

// Number, kind, colour and the rest start at zero; the number is the data
// space, the kind the group, written either way.
TEST_F(OrvikElements, NumberIsTheSpaceAndKindTheGroup)
{
    // A line element, so that the two area numbers can be checked together with the common fields.
    TOrvikLineElement e;
    for (const char* p : {"Cislo", "Druh", "Barva", "Znacka", "Presnost", "Symbol", "LeftArea", "RightArea"})
        EXPECT_EQ(e.GetPropertyStringByName(p), "0") << p;
    EXPECT_EQ(e.GetPropertyStringByName("Vyber"), "False");
    e.SetPropertyStringByName("Cislo", "4711");
    e.SetPropertyStringByName("Druh", "110");
    EXPECT_EQ(e.GetSpaceID(), 4711);
    EXPECT_EQ(e.GetGroup(), 110);
    // The group is written through SetGroup, which narrows to 16 bits and stores into Druh; a
    // negative value shows that the sign survives.
    e.SetPropertyStringByName("Group", "-7");
    EXPECT_EQ(e.Druh, -7);
    EXPECT_EQ(e.GetPropertyStringByName("Druh"), "-7");
    // Not registered: no number of a register, no block, no table.
    EXPECT_EQ(e.GetPropertyStringByName("OrigNo"), "-1");
    EXPECT_EQ(e.GetPropertyStringByName("BlockName"), "");
    EXPECT_EQ(e.DBFName(), "");
    EXPECT_EQ(GetPublishedObjectProp(&e, "SourceOrvikElement"), &e);
}

TEST_F(OrvikElements, LengthAreaAndFixedAreaComeFromTheShape)
{
    TOrvikLineElement line;
    EXPECT_EQ(line.Delka(), 0.0);
    // The segments measure 5 and 6, which makes 11.
    line.SetGeometry(Line({{0, 0}, {3, 4}, {3, 10}}));
    EXPECT_DOUBLE_EQ(line.Delka(), 11.0);
    // Both numbers are still 0 here, so this cannot tell the sides apart; the distinct values 3
    // and 9 below do.
    EXPECT_EQ(line.GetRightAreaNoForBegin(true), line.LeftArea);
    line.LeftArea = 3;
    line.RightArea = 9;
    EXPECT_EQ(line.GetRightAreaNoForBegin(true), 3);
    EXPECT_EQ(line.GetRightAreaNoForBegin(false), 9);

    TOrvikAreaElement area;
    EXPECT_EQ(area.Hektars(), 0.0);
    area.SetPropertyStringByName("FixedArea", "12.5");  // no area shape: nothing
    EXPECT_EQ(area.FixedArea(), 0.0);
    // A shape is present now but it is no area, so the cast fails and the result stays 0.
    area.SetGeometry(Line({{0, 0}, {1, 1}}));
    EXPECT_EQ(area.Hektars(), 0.0);
    area.SetGeometry(Square(50));  // 2500 m2
    EXPECT_DOUBLE_EQ(area.Hektars(), 0.25);
    // A side of sqrt(25000) gives 25000 square metres, that is 2.5 hectares. The root is not
    // exact, hence the comparison with a tolerance.
    area.SetGeometry(Square(std::sqrt(25000.0)));
    EXPECT_NEAR(area.Hektars(), 2.5, 1e-9);
    area.SetPropertyStringByName("FixedArea", "2.47");
    area.SetPropertyStringByName("FixedAreaIndex", "3");
    // Reads the shape directly, to show that the properties wrote into it and not into the
    // element.
    auto* shape = dynamic_cast<TAreaElement*>(area.GetGeometry());
    EXPECT_DOUBLE_EQ(shape->GetFixedArea(), 2.47);
    EXPECT_EQ(shape->GetFixedAreaIndex(), 3);
}

TEST_F(OrvikElements, TextLivesInTheShapeAndTheAnchorIsOwned)
{
    TOrvikTextElement t;
    t.SetPropertyStringByName("Text", "Hájovna");  // no shape: nothing
    EXPECT_EQ(t.GetPropertyStringByName("Text"), "");
    auto* shape = new TTextElement();
    t.SetGeometry(shape);
    t.SetPropertyStringByName("Text", "Hájovna");
    EXPECT_EQ(shape->Text(), "Hájovna");
    TCoordinate* first = t.StartPoint();
    ASSERT_NE(first, nullptr);
    // A second read must return the same anchor and not make another.
    EXPECT_EQ(t.StartPoint(), first);
    t.SetStartPoint(new T2DCoordinate(5, 6));  // the first one is freed (ASan)
    EXPECT_DOUBLE_EQ(t.StartPoint()->GetX(), 5);
    // A set reads and writes as the number of its bits; only five bits.
    EXPECT_TRUE(SetPublishedPropText(&t, "TextAtrib", "17"));
    // 17 is 1 + 16, the first and the fifth flag.
    EXPECT_EQ(t.TextAtrib, ZrusenT | Podtrzeni);
    // All eight bits are offered, and the mask 0x1F leaves 31.
    EXPECT_TRUE(SetPublishedPropText(&t, "TextAtrib", "255"));
    EXPECT_EQ(t.GetPropertyStringByName("TextAtrib"), "31");
    EXPECT_TRUE(SetPublishedPropText(&t, "CodePage", "cpWindows"));
    EXPECT_EQ(t.CodePage, cpWindows);
}

// The export variants borrow what they lack from the element they refer
// to, and stand for an Orvik element only.
TEST_F(OrvikElements, ExportVariantsBorrowValues)
{
    TOrvikAreaElement source;
    source.Barva = 5;
    // A valid element to refer to, but not an Orvik one, so it must not become the source.
    TPropertyGeometryElement plain;
    TOrvikExportAreaElement area;
    TOrvikExportPointElement point;
    for (TOrvikElement* e : std::initializer_list<TOrvikElement*> {&area, &point}) {
        // Without a reference the element is its own source.
        EXPECT_EQ(e->SourceOrvikElement(), e);
        // The classes here publish Hektars and not this name, and with no other element to ask the
        // answer stays empty.
        EXPECT_EQ(e->GetPropertyStringByName("Hektary"), "");
        ASSERT_TRUE(SetPublishedObjectProp(e, "ExportProperties", &plain));
        EXPECT_EQ(e->SourceOrvikElement(), e);
        ASSERT_TRUE(SetPublishedObjectProp(e, "ExportProperties", &source));
        EXPECT_EQ(e->SourceOrvikElement(), &source);
        // Its own values first: a published number is never empty.
        EXPECT_EQ(e->GetPropertyStringByName("Barva"), "0");
        // The two variants get here by different ways: the area answers with its own LineNo, while
        // the point has no such property and borrows the source's, which is also 0.
        EXPECT_EQ(e->GetPropertyStringByName("LineNo"), "0");
    }
    // A name only the other one answers.
    source.SetGeometry(Square(100));
    // The shape was attached after the reference was set, so this also shows that the value is
    // read at the time of the call and not copied earlier. The source has 10000 square metres,
    // which reads as "1".
    EXPECT_EQ(point.GetPropertyStringByName("Hektars"), "1");
}

// A plain TEST without the fixture, since the function depends on its two arguments alone and
// needs neither registry nor world.
TEST(OrvikAreaRecords, UsableOnlyWithoutFlagsAndAboveTheLeastArea)
{
    struct Case {
        quint8 attributes;
        double vymera;
        bool usable;
    };
    // The first two rows stand on either side of the limit with no flags set. The rows with 1, 2
    // and 4 try each refusing bit alone, with an area that would pass by itself.
    const Case cases[] = {
        {0, 0.0011, true},
        {0, 0.001, false},
        {0, 0, false},
        {0, -5, false},
        {1, 10, false},
        {2, 10, false},
        {4, 10, false},
        {8, 10, true},  // a higher bit does not count
        {0x80, 10, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUsableAreaRecord(c.attributes, c.vymera), c.usable)
            << int(c.attributes) << " " << c.vymera;
}

TEST_F(OrvikElements, FieldDefinitionsNameTheirStatementTypes)
{
    struct Case {
        char type;
        quint16 size, decimals;
        const char* sql;
    };
    // Sizes matter only for 'C' and 'N': the date and boolean rows carry one that does not appear
    // in the result. 'N' names its decimals even when they are 0. The last two rows give an empty
    // type, and 'c' shows that letters are matched by case.
    const Case cases[] = {
        {'C', 20, 0, "char(20)"},
        {'D', 8, 0, "date"},
        {'L', 1, 0, "boolean"},
        {'N', 10, 2, "decimal(10,2)"},
        {'N', 6, 0, "decimal(6,0)"},
        {'M', 10, 0, ""},
        {'c', 5, 0, ""},
    };
    for (const Case& c : cases) {
        // Goes through the registry by name, while the definition after the loop is built directly
        // and filled as text through its properties.
        std::unique_ptr<TElement> e(CreateRegisteredElement("FieldDefElement"));
        auto* f = dynamic_cast<TFieldDefElement*>(e.get());
        ASSERT_NE(f, nullptr);
        f->SetField("PLOCHA", QLatin1Char(c.type), c.size, c.decimals);
        EXPECT_EQ(f->GetName(), "PLOCHA");
        EXPECT_EQ(f->GetPropertyStringByName("SQLType"), c.sql) << c.type;
    }
    TFieldDefElement f;
    f.SetPropertyStringByName("dbType", "N");
    f.SetPropertyStringByName("dbSize", "12");
    f.SetPropertyStringByName("dbDecimal", "3");
    EXPECT_EQ(f.SQLType(), "decimal(12,3)");
}

// Adds the format parameter and a temporary directory to the common fixture; the directory and the
// files in it are removed when the test object goes.
class OrvikFiles : public OrvikElements, public ::testing::WithParamInterface<FormatCase> {
protected:
    QTemporaryDir dir;
};

TEST_P(OrvikFiles, EveryValueComesBackAndTheWriterIsContent)
{
    ASSERT_TRUE(dir.isValid());
    QStringList protocol;
    // The hook takes over every message it sees: it keeps the text of protocol entries, marks the
    // message handled and frees its payload, which nothing may use afterwards.
    SetApplicationMessageHook([&](TWinMsg& w, bool& handled) {
        auto* t = dynamic_cast<TKavraTextMessage*>(w.lParam);
        if (t && t->Message == tm_AddToProtocol) protocol << t->Text;
        handled = true;
        delete w.lParam;
    });
    TGeometryElementCollection root;
    auto* area = new TOrvikAreaElement();
    root.AddElement(area);
    // The numbers differ from one another and from the defaults, so a field that is lost or
    // swapped with another cannot pass unnoticed.
    area->Cislo = 12;
    area->Druh = 110;
    area->Barva = 14;
    area->Znacka = 1007;
    area->Vyber = true;
    area->Presnost = 3;
    area->Symbol = 2001;
    area->LineNo = 77;
    area->PaterNo = 5;
    area->HasChildren = true;
    area->SetGeometry(Square(100));
    area->SetFixedArea(0.98);
    auto* line = new TOrvikLineElement();
    root.AddElement(line);
    line->Cislo = 13;
    line->LeftArea = 12;
    // A negative area number, so the sign has to survive the file as well.
    line->RightArea = -1;
    line->SetGeometry(Line({{0, 0}, {3, 4}}));
    auto* text = new TOrvikTextElement();
    root.AddElement(text);
    auto* shape = new TTextElement();
    shape->SetText("Pod Skalou");
    text->SetGeometry(shape);
    text->TextAtrib = OkT | T30;
    text->CodePage = cpKamenickych;
    text->OrvikFont = 4;
    text->Height = 2.5;
    text->WidthCoef = 0.8;
    text->Direction = 45;
    text->Slope = 10;
    text->Distance = 1.25;
    text->TextMode = 2;
    auto* point = new TOrvikExportPointElement();
    root.AddElement(point);
    point->Symbol = 3065;
    // Refers to the area in the same tree; the check after loading expects this reference to be
    // gone.
    point->SetExportProperties(area);
    // The field definition sits one level down, so nested elements go through the file too.
    auto* defs = new TOwnerEntity();
    defs->SetName("DEFINICE");
    root.AddElement(defs);
    auto* field = new TFieldDefElement();
    field->SetField("VYMERA", QLatin1Char('N'), 10, 2);
    field->Sel = true;
    defs->AddElement(field);

    const QString path = dir.filePath(GetParam().file);
    SaveInFormat(&root, path, GetParam().oldFormat);
    std::unique_ptr<TElement> loaded(LoadElementFile(path));
    // Messages posted during saving and loading reach the hook only when the queue is delivered,
    // so this has to come before the protocol is checked.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(protocol.isEmpty()) << protocol.join('\n').toStdString();
    world->Install();
    auto* r = dynamic_cast<TGeometryElementCollection*>(loaded.get());
    ASSERT_NE(r, nullptr);
    // The elements must come back in the order they were added, since they are fetched by position
    // below.
    ASSERT_EQ(r->Count(), 5);
    auto* defs2 = dynamic_cast<TEntity*>(r->Get(4));
    ASSERT_TRUE(defs2 && defs2->Count() == 1);
    auto* field2 = dynamic_cast<TFieldDefElement*>(defs2->Get(0));
    ASSERT_NE(field2, nullptr);
    auto* a = dynamic_cast<TOrvikAreaElement*>(r->Get(0));
    auto* l = dynamic_cast<TOrvikLineElement*>(r->Get(1));
    auto* t = dynamic_cast<TOrvikTextElement*>(r->Get(2));
    auto* p = dynamic_cast<TOrvikExportPointElement*>(r->Get(3));
    ASSERT_TRUE(a && l && t && p);
    // Class, order and geometry are expected from both formats, so these checks stand before the
    // early return: 10000 square metres give 1 hectare, and the line from (0,0) to (3,4) measures
    // 5.
    EXPECT_NEAR(a->Hektars(), 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(l->Delka(), 5.0);
    EXPECT_EQ(p->ExportProperties(), nullptr);  // a reference, not written
    if (GetParam().oldFormat) return;           // the older format carries no published values
    // The property is marked never(), so the text can only have come back inside the shape.
    EXPECT_EQ(t->Text(), "Pod Skalou");
    EXPECT_EQ(a->Cislo, 12);
    EXPECT_EQ(a->Druh, 110);
    EXPECT_EQ(a->Barva, 14);
    EXPECT_EQ(a->Znacka, 1007);
    EXPECT_TRUE(a->Vyber);
    EXPECT_EQ(a->Presnost, 3);
    EXPECT_EQ(a->Symbol, 2001);
    EXPECT_EQ(a->LineNo, 77);
    EXPECT_EQ(a->PaterNo, 5);
    EXPECT_TRUE(a->HasChildren);
    // Carried by the shape as well, unlike the element's own fields around it.
    EXPECT_DOUBLE_EQ(a->FixedArea(), 0.98);
    EXPECT_EQ(l->Cislo, 13);
    EXPECT_EQ(l->LeftArea, 12);
    EXPECT_EQ(l->RightArea, -1);
    EXPECT_EQ(t->TextAtrib, OkT | T30);
    EXPECT_EQ(t->CodePage, cpKamenickych);
    EXPECT_EQ(t->OrvikFont, 4);
    EXPECT_DOUBLE_EQ(t->Height, 2.5);
    EXPECT_DOUBLE_EQ(t->WidthCoef, 0.8);
    EXPECT_DOUBLE_EQ(t->Direction, 45);
    EXPECT_DOUBLE_EQ(t->Slope, 10);
    EXPECT_DOUBLE_EQ(t->Distance, 1.25);
    EXPECT_EQ(t->TextMode, 2);
    EXPECT_EQ(p->Symbol, 3065);
    EXPECT_EQ(field2->GetName(), "VYMERA");
    // The statement type is put together from letter, size and decimals, so this one line covers
    // all three.
    EXPECT_EQ(field2->SQLType(), "decimal(10,2)");
    EXPECT_TRUE(field2->Sel);
}

// Runs the test once per format. The flag picks the format to save in and tells the test where to
// stop; FormatName supplies the name of each instance.
INSTANTIATE_TEST_SUITE_P(BothFormats, OrvikFiles,
    ::testing::Values(FormatCase {"orvik.kvr", false}, FormatCase {"orvik.tpf", true}), FormatName);

}  // namespace
