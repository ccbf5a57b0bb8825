// Geometry annotations: the text read from the annotated object through the
// collection's settings, the anchors and what taking one away leaves, the
// links between labels, and a layer of labels through a model file.
#include "gis/annotations/annotations.h"

#include "core/model/registry.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "gis/annotations/registration.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "platform/ui/headlessui.h"
#include "platform/ui/userinteraction.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace {

// A leader line of a class of its own.
class TOtherLine : public TAnnotationAbscissa {
    // Gives the subclass a class record of its own: it is still a TAnnotationAbscissa to C++, but
    // its ClassType differs, which is what RemoveElement compares.
    KAVRA_CLASS(TOtherLine, TAnnotationAbscissa)
};
KAVRA_IMPLEMENT(TOtherLine, "test")

class Annotations : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registration comes before SetElementClassName, which looks the class up at once and does
        // not try again later.
        RegisterStreamClasses();
        RegisterAnnotationClasses();
        // The annotated objects here are map objects; their name is the
        // label text.
        collection = new TGeometryAnnotationCollection();
        collection->SetElementClassName(QStringLiteral("TGeometryElement"));
        collection->PropertyName = QStringLiteral("Name");
        layer.AddElement(collection);
        objects.SetName(QStringLiteral("objects"));
    }

    // A map object of that name in the objects' layer with a point shape at
    // (x, y).
    TPointElement* Object(const QString& name, double x, double y)
    {
        auto* object = new TGeometryElement();
        object->SetName(name);
        auto* point = new TPointElement();
        // X and Y are the values a lost anchor copies when this shape is taken away.
        point->SetX(x);
        point->SetY(y);
        point->SetMinX(x);
        point->SetMinY(y);
        object->SetGeometry(point);
        objects.AddElement(object);
        // Hands back the shape and not the object, because labels take geometries as children. The
        // object is reached as the shape's owner, or as the last child of objects right after this
        // call.
        return point;
    }
    TGeometryTextAnnotation* Label(std::initializer_list<TElement*> children = {})
    {
        auto* label = new TGeometryTextAnnotation();
        // Children keep the order of the list, which matters: a leader line belongs to an anchor
        // only when it stands directly before it.
        for (TElement* child : children) label->AddElement(child);
        // Puts the label under the collection, without which GACollection finds nothing and the
        // text stays empty.
        collection->AddElement(label);
        return label;
    }
    static TAnnotationAbscissa* Abscissa(double x1, double y1, double x2, double y2)
    {
        // The arguments run from the label end to the anchor end. The line has no owner yet: it
        // must be given to a label or held by the caller.
        auto* a = new TAnnotationAbscissa();
        a->X1 = x1;
        a->Y1 = y1;
        a->X2 = x2;
        a->Y2 = y2;
        return a;
    }
    // The classes of the label's children, in order.
    static QStringList Children(TEntity* label)
    {
        // Comparing the names as a list checks the kinds, the number and the order of the children
        // in one go.
        QStringList names;
        for (int i = 0; i < label->Count(); ++i) names << label->Get(i)->ClassName();
        return names;
    }

    // Members are destroyed in reverse order: objects goes first, then layer with the labels, and
    // the user interface scope outlives both.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TOwnerEntity layer;
    TOwnerEntity objects;
    TGeometryAnnotationCollection* collection = nullptr;
};

// ---------------------------------------------------------------- the collection

TEST_F(Annotations, TheCollectionLooksItsClassUpByName)
{
    // SetUp has already set a registered class, so the failing name below has an earlier class to
    // replace.
    EXPECT_EQ(collection->Error, 0);
    EXPECT_EQ(collection->ElementClass(), &TGeometryElement::StaticClass());
    collection->SetElementClassName(QStringLiteral("TNoSuchMapObject"));
    EXPECT_EQ(collection->Error, 1);
    EXPECT_EQ(collection->ElementClass(), nullptr);
    EXPECT_EQ(collection->ElementClassName(), QStringLiteral("TNoSuchMapObject"));
    // Without the class the anchors of two objects are no mishmash.
    TGeometryTextAnnotation* label = Label({Object("1a", 0, 0), Object("2b", 5, 5)});
    // MishMash gives up at the missing class before it looks at the two anchors. The same label
    // answers true further down, once the class is back.
    EXPECT_FALSE(label->MishMash());
    // A name that is registered again clears the error.
    collection->SetElementClassName(QStringLiteral("tgeometryelement"));
    // The lower-case spelling finds the class as well, so letter case does not matter to the
    // lookup.
    EXPECT_EQ(collection->Error, 0);
    EXPECT_TRUE(label->MishMash());
}

TEST_F(Annotations, ScriptsSetTheCollectionAndReadTheLabelByPropertyNames)
{
    TGeometryTextAnnotation* label = Label({Object("12a", 0, 0)});
    // Goes through the property's setter, so the lookup runs and Error changes just as with a
    // direct call.
    collection->SetPropertyStringByName(QStringLiteral("ElementClassName"), QStringLiteral("TNoSuch"));
    EXPECT_EQ(collection->GetPropertyStringByName(QStringLiteral("Error")), QStringLiteral("1"));
    collection->SetPropertyStringByName(
        QStringLiteral("ElementClassName"), QStringLiteral("TGeometryElement"));
    EXPECT_EQ(collection->GetPropertyStringByName(QStringLiteral("Error")), QStringLiteral("0"));
    EXPECT_EQ(label->GetPropertyStringByName(QStringLiteral("Text")), QStringLiteral("12a"));
    // "12a" has two digits, but the letter at its end makes IsNumber false.
    EXPECT_EQ(label->GetPropertyStringByName(QStringLiteral("IsNumber")), QStringLiteral("False"));
    EXPECT_EQ(label->GetPropertyStringByName(QStringLiteral("Multi")), QStringLiteral("False"));
    // The text "True" reaches SetAnchor as a bool. The label's only child is a point without a
    // leader line, so one mark is all that remains.
    label->SetPropertyStringByName(QStringLiteral("Anchor"), QStringLiteral("True"));
    EXPECT_EQ(Children(label), QStringList {"TAnnotationLostAnchor"});
}

// ---------------------------------------------------------------- the text

TEST_F(Annotations, TheTextComesFromTheAnnotatedObjectAsTheCollectionSays)
{
    TPointElement* point = Object("12a", 3, 4);
    // The shape gets a name different from its object's, so the text shows which of the two was
    // read.
    point->SetName(QStringLiteral("shape"));
    struct Case {
        const char* what;
        const char* propertyName;
        const char* altPropertyName;
        bool altText;
        bool gProperty;
        const char* text;
    } const cases[] = {
        {"the object's property", "Name", "", false, false, "12a"},
        {"an empty property name", "", "ClassName", false, false, "???"},
        {"the alternative without its name", "Name", "", true, false, "???"},
        {"the alternative property", "Name", "UUID", true, false, ""},
        {"the geometry's own property", "Name", "", false, true, "shape"},
    };
    TGeometryTextAnnotation* label = Label({point});
    for (const Case& c : cases) {
        // Each row sets all four settings, so nothing carries over from the row before it.
        collection->PropertyName = QString::fromLatin1(c.propertyName);
        collection->AltPropertyName = QString::fromLatin1(c.altPropertyName);
        collection->GProperty = c.gProperty;
        label->AltText = c.altText;
        EXPECT_EQ(label->Text(), QString::fromUtf8(c.text)) << c.what;
    }
    // The last row left GProperty on, with which TextElement would return the shape. The checks
    // below need the object.
    collection->PropertyName = QStringLiteral("Name");
    collection->GProperty = false;
    label->AltText = false;
    EXPECT_EQ(label->TextElement(), objects.Get(0));
    EXPECT_EQ(label->GetSomePropertyString(QStringLiteral("_ClassName")), QStringLiteral("TGeometryElement"));
    EXPECT_EQ(label->GetSomePropertyString(QStringLiteral("NoSuchProperty")), QString());
    EXPECT_EQ(label->GetSomePropertyString(QStringLiteral("Name")), QStringLiteral("12a"));
}

TEST_F(Annotations, WithoutCollectionSourceOrClassTheTextIsEmpty)
{
    // No collection: not even the "???" of an empty property name.
    TGeometryTextAnnotation loose;
    // The point has an object with a name, so the empty results below come from the missing
    // collection and not from a missing source object.
    TPointElement* point = Object("7", 0, 0);
    loose.AddElement(point);
    EXPECT_EQ(loose.GACollection(), nullptr);
    EXPECT_EQ(loose.Text(), QString());
    EXPECT_EQ(loose.GetSomePropertyString(QStringLiteral("Name")), QString());
    EXPECT_FALSE(loose.ByText());
    EXPECT_FALSE(loose.MishMash());
    // Takes the shared point out by hand without leaving a mark, so the label has no children left
    // when it goes out of scope.
    loose.NoAnchor = true;
    loose.RemoveElement(point);

    collection->PropertyName.clear();
    TGeometryTextAnnotation* empty = Label();
    EXPECT_EQ(empty->TextElement(), nullptr);
    EXPECT_EQ(empty->Text(), QString()) << "no source: empty, not ???";
    // A shape that no object of the class owns gives no source either.
    auto* bare = new TPointElement();
    // The shape's only owner is the label, so the search for an owner of class TGeometryElement
    // finds nothing.
    TGeometryTextAnnotation* orphan = Label({bare});
    collection->PropertyName = QStringLiteral("Name");
    EXPECT_EQ(orphan->TextElement(), nullptr);
    EXPECT_EQ(orphan->Text(), QString());
    collection->SetElementClassName(QStringLiteral("TNoSuch"));
    // The shape does belong to a named object, but without a class TextElement returns before it
    // searches the owners.
    TGeometryTextAnnotation* unclassed = Label({Object("9", 1, 1)});
    EXPECT_EQ(unclassed->Text(), QString());
}

TEST_F(Annotations, WithNoGeometryTheLabelHangsOnItsFirstChild)
{
    collection->NoGeometry = true;
    // A map object, not a shape, is put straight under the label. TextElement returns the first
    // child here without asking for a geometry.
    auto* element = new TGeometryElement();
    element->SetName(QStringLiteral("hung"));
    TGeometryTextAnnotation* label = Label({element, Object("other", 0, 0)});
    EXPECT_EQ(label->TextElement(), element);
    EXPECT_EQ(label->Text(), QStringLiteral("hung"));
    // The second child is a geometry anchor, yet NoGeometry alone makes MishMash answer false
    // before the children are looked at.
    EXPECT_FALSE(label->MishMash()) << "no mishmash without geometry anchors";
    // A label without children must give null; the count is tested before the first child is
    // fetched.
    EXPECT_EQ(Label()->TextElement(), nullptr);
}

TEST_F(Annotations, NumbersAndUpperCaseAreJudgedOnTheText)
{
    // An empty text passes both tests, since it has no character to object to. "12 3" fails as a
    // number because of the space, yet counts as upper case because it holds no letters. The
    // accented pair shows that upper case is judged beyond the ASCII letters.
    struct Case {
        const char* text;
        bool number;
        bool upper;
    } const cases[] = {
        {"12a", false, false},
        {"0042", true, true},
        {"", true, true},
        {"ABC", false, true},
        {"Ab", false, false},
        {"12 3", false, true},
        {"ŽLUŤ", false, true},
        {"žluť", false, false},
    };
    // An empty name reads as the class name: the texts are the objects'
    // identifiers here.
    collection->PropertyName = QStringLiteral("UUID");
    for (const Case& c : cases) {
        TPointElement* point = Object(QStringLiteral("object"), 0, 0);
        // Object appends to objects, so the last entry is the one just made; the earlier rows'
        // objects are still in the list.
        static_cast<TGeometryElement*>(objects.Get(objects.Count() - 1))->SetUUID(QString::fromUtf8(c.text));
        TGeometryTextAnnotation* label = Label({point});
        // Stops the test if the text did not arrive as given, since the two answers below would
        // then be about some other text.
        ASSERT_EQ(label->Text(), QString::fromUtf8(c.text));
        EXPECT_EQ(label->IsNumber(), c.number) << c.text;
        EXPECT_EQ(label->IsUpperCase(), c.upper) << c.text;
    }
}

TEST_F(Annotations, MishMashTellsAnchorsOfDifferentObjects)
{
    TPointElement* a = Object("X1", 0, 0);
    // A second shape of the same object.
    auto* a2 = new TPointElement();
    // Index 0 is the object "X1" made above, so both shapes have the same owner.
    static_cast<TEntity*>(objects.Get(0))->AddElement(a2);
    TGeometryTextAnnotation* same = Label({a, a2});
    // Multi counts shapes and MishMash compares their owners: two shapes of one object are several
    // anchors but no mixture.
    EXPECT_TRUE(same->Multi());
    EXPECT_FALSE(same->MishMash());

    TGeometryTextAnnotation* two = Label({Object("ab", 0, 0), Object("AB", 1, 1)});
    EXPECT_TRUE(two->MishMash());
    // The same two anchors are now compared by text, so the answer turns from true to false
    // without a change to the label.
    collection->ByText = true;
    EXPECT_TRUE(two->ByText());
    EXPECT_FALSE(two->MishMash()) << "texts equal but for letter case";
    two->AddElement(Object("ac", 2, 2));
    // "ab" remains the reference; "AB" matches it apart from letter case, and "ac" is the first to
    // differ.
    EXPECT_TRUE(two->MishMash());
    // Shapes that no object of the class owns are passed over.
    TGeometryTextAnnotation* lone = Label({new TPointElement(), Object("q", 0, 0), new TPointElement()});
    // The first shape has no object and so cannot become the reference. That falls to "q", and no
    // second object is left to differ from it.
    EXPECT_FALSE(lone->MishMash());
    EXPECT_FALSE(Label({new TAnnotationAbscissa()})->Multi());
}

// ---------------------------------------------------------------- anchors

TEST_F(Annotations, AnAnchorTakenAwayLeavesALostAnchorWhereItWas)
{
    TPointElement* first = Object("1", 10, 20);
    TPointElement* second = Object("2", 30, 40);
    auto* link = new TGeometryTextAnnotation();
    // The linked label has two owners, the collection here and the label below. This is why it can
    // leave the label and still have a collection at the end.
    collection->AddElement(link);
    TGeometryTextAnnotation* label = Label({first, second, link});
    label->RemoveElement(first);
    // The mark stands at index 0, where the first anchor was, and the other children have kept
    // their places. The cast below depends on this check.
    ASSERT_EQ(
        Children(label), (QStringList {"TAnnotationLostAnchor", "TPointElement", "TGeometryTextAnnotation"}));
    auto* lost = static_cast<TAnnotationLostAnchor*>(label->Get(0));
    EXPECT_DOUBLE_EQ(lost->X, 10);
    EXPECT_DOUBLE_EQ(lost->Y, 20);
    EXPECT_FALSE(lost->Fous);
    // The shape itself stays its object's.
    EXPECT_EQ(first->GetOwnersCount(), 1);
    // Taking an anchor away ends its tie to the label alone; the object still has its shape.
    EXPECT_NE(static_cast<TGeometryElement*>(objects.Get(0))->GetGeometry(), nullptr);
    // The last child goes: its mark is appended.
    label->RemoveElement(link);
    // With the link gone, the anchor is the last child at index 1, so its mark is appended instead
    // of inserted.
    label->RemoveElement(second);
    // Two marks for two anchors: the linked label was no geometry and left none.
    EXPECT_EQ(Children(label), (QStringList {"TAnnotationLostAnchor", "TAnnotationLostAnchor"}));
    EXPECT_DOUBLE_EQ(static_cast<TAnnotationLostAnchor*>(label->Get(1))->X, 30);
    EXPECT_EQ(link->GACollection(), collection) << "a linked label taken out stays in its collection";
}

TEST_F(Annotations, AnAnchorAfterItsLeaderLineLeavesTheLinesLabelEnd)
{
    TPointElement* anchor = Object("5", 50, 60);
    TAnnotationAbscissa* line = Abscissa(1, 2, 50, 60);
    // The handle is taken while the line is alive. Later it can be asked whether the line still
    // exists, which the pointer cannot tell once the line is freed.
    const quint32 lineHandle = ElementHandle(line);
    TGeometryTextAnnotation* label = Label({line, anchor});
    // The mark first gets the anchor's (50, 60). The line at index 0 then moves it to its own
    // label end (1, 2) and sets Fous.
    label->RemoveElement(anchor);
    ASSERT_EQ(Children(label), QStringList {"TAnnotationLostAnchor"});
    auto* lost = static_cast<TAnnotationLostAnchor*>(label->Get(0));
    EXPECT_DOUBLE_EQ(lost->X, 1);
    EXPECT_DOUBLE_EQ(lost->Y, 2);
    EXPECT_TRUE(lost->Fous);
    EXPECT_EQ(ElementFromHandle(lineHandle), nullptr) << "the leader line is freed";
}

TEST_F(Annotations, WithNoAnchorNoMarkIsLeftButTheLeaderLineStillGoes)
{
    TPointElement* anchor = Object("5", 50, 60);
    TAnnotationAbscissa* line = Abscissa(1, 2, 50, 60);
    const quint32 lineHandle = ElementHandle(line);
    // The second anchor shows that the removal takes just the named geometry and the line before
    // it.
    TGeometryTextAnnotation* label = Label({line, anchor, Object("6", 0, 0)});
    label->NoAnchor = true;
    label->RemoveElement(anchor);
    EXPECT_EQ(Children(label), QStringList {"TPointElement"});
    // The line is freed although there is no mark to hand its label end to.
    EXPECT_EQ(ElementFromHandle(lineHandle), nullptr);
}

TEST_F(Annotations, OnlyALeaderLineOfExactlyThatClassBeforeTheAnchorGoes)
{
    // A line after the anchor, and a line of a class derived from it
    // before another anchor, both stay.
    TPointElement* a = Object("a", 0, 0);
    TPointElement* b = Object("b", 0, 0);
    TGeometryTextAnnotation* label = Label({a, Abscissa(1, 1, 2, 2), new TOtherLine(), b});
    // This anchor is at index 0, so nothing stands before it. The line after it is not looked at.
    label->RemoveElement(a);
    // The child before this anchor is a TOtherLine. It is a leader line to C++, but not of the
    // exact class, so it is neither freed nor used for the mark.
    label->RemoveElement(b);
    EXPECT_EQ(Children(label),
        (QStringList {
            "TAnnotationLostAnchor", "TAnnotationAbscissa", "TOtherLine", "TAnnotationLostAnchor"}));
    // Without a matching line the mark keeps the anchor's own position, and Fous stays false.
    EXPECT_FALSE(static_cast<TAnnotationLostAnchor*>(label->Get(3))->Fous);
}

TEST_F(Annotations, AnchorTakesEveryAnchorAwayOneByOne)
{
    // A line before the first anchor, none directly before the second, and a line at the end that
    // precedes no anchor.
    TGeometryTextAnnotation* label
        = Label({Abscissa(7, 8, 0, 0), Object("1", 0, 0), Object("2", 3, 3), Abscissa(9, 9, 1, 1)});
    // False must change nothing: all four children are still there.
    label->SetAnchor(false);
    EXPECT_EQ(label->Count(), 4);
    // The first pass takes anchor "1" at index 1, puts a mark in its place and frees the line
    // before it, leaving mark, anchor "2", line. The second pass finds a mark before anchor "2",
    // so nothing more is freed and the last line stays.
    label->SetAnchor(true);
    EXPECT_EQ(Children(label),
        (QStringList {"TAnnotationLostAnchor", "TAnnotationLostAnchor", "TAnnotationAbscissa"}));
    EXPECT_TRUE(static_cast<TAnnotationLostAnchor*>(label->Get(0))->Fous);
    // The first mark's 7 is the freed line's label end, while the 3 of the second below is the
    // position of anchor "2" itself.
    EXPECT_DOUBLE_EQ(static_cast<TAnnotationLostAnchor*>(label->Get(0))->X, 7);
    EXPECT_DOUBLE_EQ(static_cast<TAnnotationLostAnchor*>(label->Get(1))->X, 3);
    EXPECT_FALSE(label->Multi());
    // No geometry is left to lead to an object, so the text is empty although the collection's
    // settings are unchanged.
    EXPECT_EQ(label->Text(), QString());
    // Every shape is still its object's.
    for (int i = 0; i < objects.Count(); ++i)
        EXPECT_NE(static_cast<TGeometryElement*>(objects.Get(i))->GetGeometry(), nullptr);
}

TEST_F(Annotations, FreeingALabelLetsGoOfItsAnchorsAndFreesItsOwnChildren)
{
    TPointElement* anchor = Object("1", 0, 0);
    TAnnotationAbscissa* line = Abscissa(0, 0, 1, 1);
    const quint32 lineHandle = ElementHandle(line);
    TGeometryTextAnnotation* label = Label({line, anchor});
    EXPECT_TRUE(label->CanFreeElement(anchor));
    // The line is a child too, but it is no geometry, so CanFreeElement refuses it.
    EXPECT_FALSE(label->CanFreeElement(line));
    // A geometry by class, so the refusal below comes from the child test alone.
    TPointElement stranger;
    EXPECT_FALSE(label->CanFreeElement(&stranger)) << "not a child";
    // Frees the label with both children still in place. The line has no other owner and goes with
    // it, while the anchor also belongs to its object and stays.
    collection->FreeElement(label);
    EXPECT_EQ(ElementFromHandle(lineHandle), nullptr);
    // Of the two owners, label and object, the object remains.
    EXPECT_EQ(anchor->GetOwnersCount(), 1);
    // Compares the pointer itself: the object holds the same shape as before, not a lost or
    // replaced one.
    EXPECT_EQ(static_cast<TGeometryElement*>(objects.Get(0))->GetGeometry(), anchor);
}

// ---------------------------------------------------------------- links

TEST_F(Annotations, ALinkedLabelIsTakenApartFromEitherSide)
{
    auto* child = new TGeometryTextAnnotation();
    // The collection owns the child label besides the parent label, so unlinking leaves it with an
    // owner.
    collection->AddElement(child);
    TGeometryTextAnnotation* parent = Label({Object("p", 0, 0), child});
    EXPECT_TRUE(parent->HasLink());
    EXPECT_FALSE(parent->Linked());
    EXPECT_TRUE(child->Linked());
    EXPECT_FALSE(child->HasLink());
    // Called on the child, UnLink finds the label that owns it and removes itself from there.
    child->UnLink();
    EXPECT_FALSE(parent->HasLink());
    EXPECT_FALSE(child->Linked());
    EXPECT_EQ(child->GACollection(), collection) << "the label stays in its collection";

    parent->AddElement(child);
    // Called on the parent, which no label owns, UnLink takes the other branch and removes its
    // linked child. The "1" is only there to make the write happen.
    parent->SetPropertyStringByName(QStringLiteral("UnLink"), QStringLiteral("1"));
    EXPECT_FALSE(parent->HasLink());
    EXPECT_EQ(Children(parent), QStringList {"TPointElement"}) << "no mark for a label";
    parent->UnLink();  // nothing linked: nothing happens
    // The point is still there: an UnLink without a link does not touch the anchors.
    EXPECT_EQ(parent->Count(), 1);
}

// ---------------------------------------------------------------- leader lines

TEST_F(Annotations, ALeaderLinesRectangleHoldsBothEnds)
{
    // This line is never given to a label, so the test owns it. Its ends are chosen so that
    // neither is the lower corner: the smallest x comes from the second end and the smallest y
    // from the first.
    std::unique_ptr<TAnnotationAbscissa> line(Abscissa(5, -2, -1, 7));
    line->Update();
    EXPECT_DOUBLE_EQ(line->MinX(), -1);
    EXPECT_DOUBLE_EQ(line->MinY(), -2);
    EXPECT_DOUBLE_EQ(line->MaxX(), 5);
    EXPECT_DOUBLE_EQ(line->MaxY(), 7);
}

// ---------------------------------------------------------------- model files

TEST_F(Annotations, ALayerOfLabelsComesBackFromItsModelFileAnchoredToItsObjects)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TOwnerEntity root;
    root.SetName(QStringLiteral("root"));
    auto* data = new TGeometryElementCollection();
    data->SetName(QStringLiteral("data"));
    root.AddElement(data);
    auto* labels = new TGeometryAnnotationCollection();
    labels->SetName(QStringLiteral("labels"));
    // The settings checked after loading all differ from the fields' defaults, so a property that
    // did not reach the file would show up as a failure.
    labels->Style = 3;
    labels->SetElementClassName(QStringLiteral("TGeometryElement"));
    labels->PropertyName = QStringLiteral("Name");
    labels->AltPropertyName = QStringLiteral("UUID");
    labels->ByText = true;
    root.AddElement(labels);
    auto* object = new TGeometryElement();
    object->SetName(QStringLiteral("15b"));
    auto* point = new TPointElement();
    point->SetMinX(100);
    point->SetMinY(200);
    // The shape is given to its object here and to the label further down, so the saved tree has
    // one element with two owners.
    object->SetGeometry(point);
    data->AddElement(object);
    auto* label = new TGeometryTextAnnotation();
    // Like the collection's settings, these values differ from the defaults false, 0, 0 and false.
    label->Visible = true;
    label->Style = 2;
    label->Angle = 0.5;
    label->Underline = true;
    label->SetX(90);
    label->SetY(210);
    label->AddElement(Abscissa(90, 210, 100, 200));
    label->AddElement(point);
    auto* lost = new TAnnotationLostAnchor();
    lost->X = 1;
    lost->Y = 2;
    lost->Fous = true;
    label->AddElement(lost);
    labels->AddElement(label);

    const QString file = dir.filePath(QStringLiteral("labels.kvr"));
    SaveElementFile(&root, file);
    // The loaded tree is separate from root and belongs to this pointer; the pointers taken from
    // it below are valid only as long as it lives.
    std::unique_ptr<TElement> loaded(LoadElementFile(file));
    auto* back = dynamic_cast<TEntity*>(loaded.get());
    // These checks are fatal because the lines after them use the pointer.
    ASSERT_NE(back, nullptr);
    auto* backLabels = dynamic_cast<TGeometryAnnotationCollection*>(back->FindElementName("labels"));
    ASSERT_NE(backLabels, nullptr);
    EXPECT_EQ(backLabels->Style, 3);
    // The class pointer is private and set by SetElementClassName alone, so a match here means
    // that the name was looked up again on loading.
    EXPECT_EQ(backLabels->ElementClass(), &TGeometryElement::StaticClass());
    EXPECT_EQ(backLabels->AltPropertyName, QStringLiteral("UUID"));
    EXPECT_TRUE(backLabels->ByText);
    ASSERT_EQ(backLabels->Count(), 1);
    auto* backLabel = dynamic_cast<TGeometryTextAnnotation*>(backLabels->Get(0));
    ASSERT_NE(backLabel, nullptr);
    EXPECT_TRUE(backLabel->Visible);
    EXPECT_EQ(backLabel->Style, 2);
    EXPECT_DOUBLE_EQ(backLabel->Angle, 0.5);
    EXPECT_TRUE(backLabel->Underline);
    EXPECT_DOUBLE_EQ(backLabel->X(), 90);
    EXPECT_DOUBLE_EQ(backLabel->Y(), 210);
    EXPECT_EQ(
        Children(backLabel), (QStringList {"TAnnotationAbscissa", "TPointElement", "TAnnotationLostAnchor"}));
    auto* backLine = static_cast<TAnnotationAbscissa*>(backLabel->Get(0));
    // X2 and Y1 come from different ends of the line, 100 at the anchor and 210 at the label, so
    // mixed-up coordinates would be noticed.
    EXPECT_DOUBLE_EQ(backLine->X2, 100);
    EXPECT_DOUBLE_EQ(backLine->Y1, 210);
    EXPECT_TRUE(static_cast<TAnnotationLostAnchor*>(backLabel->Get(2))->Fous);
    // The anchor is the object's own shape again, not a copy.
    auto* backData = dynamic_cast<TEntity*>(back->FindElementName("data"));
    ASSERT_NE(backData, nullptr);
    auto* backObject = dynamic_cast<TGeometryElement*>(backData->Get(0));
    ASSERT_NE(backObject, nullptr);
    // Equal pointers show that the shape came back as one element with two owners. With a copy,
    // the label would hold a shape that no object owns.
    EXPECT_EQ(backObject->GetGeometry(), backLabel->Get(1));
    // Needs everything restored together: the collection's class and property name, the shape
    // under the label, and the way from that shape up to its object.
    EXPECT_EQ(backLabel->Text(), QStringLiteral("15b"));
}

}  // namespace
