/*
 * Connects labels to the objects they annotate and keeps their anchors and leader lines in step. A
 * label holds no text of its own: a read climbs to the owning collection, goes from the first
 * geometry child to that geometry's owner of the collection's class, and asks that owner for the
 * named property. The collection supplies class and property name, so changing its settings
 * changes what its labels report on the next read. UnLink and SetAnchor both remove children
 * through RemoveElement, the one place that leaves lost anchors and frees leader lines. Setting
 * Destroying turns that handling off.
 */
#include "gis/annotations/annotations.h"

#include "core/model/registry.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/multigeometry.h"

namespace {
constexpr const char* kUnit = "e_Annotation";
}

// ---------------------------------------------------------------- TGeometryAnnotationCollection

KAVRA_IMPLEMENT(TGeometryAnnotationCollection, kUnit)

void TGeometryAnnotationCollection::DescribeClass(TClassBuilder<TGeometryAnnotationCollection>& b)
{
    using C = TGeometryAnnotationCollection;
    b.prop(
        "Style", [](C* c) { return c->Style; }, [](C* c, qint32 v) { c->Style = v; });
    // Written through SetElementClassName and not into the field, so that setting the name by
    // property also refreshes the class pointer and Error.
    b.prop(
        "ElementClassName", [](C* c) { return c->ElementClassName(); },
        [](C* c, const QString& v) { c->SetElementClassName(v); });
    b.prop(
        "PropertyName", [](C* c) { return c->PropertyName; },
        [](C* c, const QString& v) { c->PropertyName = v; });
    b.prop(
        "Error", [](C* c) { return c->Error; }, [](C* c, qint32 v) { c->Error = v; });
    b.prop(
        "NoGeometry", [](C* c) { return c->NoGeometry; }, [](C* c, bool v) { c->NoGeometry = v; });
    b.prop(
        "ByText", [](C* c) { return c->ByText; }, [](C* c, bool v) { c->ByText = v; });
    b.prop(
        "AltPropertyName", [](C* c) { return c->AltPropertyName; },
        [](C* c, const QString& v) { c->AltPropertyName = v; });
    b.prop(
        "GProperty", [](C* c) { return c->GProperty; }, [](C* c, bool v) { c->GProperty = v; });
}

void TGeometryAnnotationCollection::SetElementClassName(const QString& name)
{
    // Clears the result of an earlier failed lookup, so Error describes this name alone.
    Error = 0;
    m_elementClassName = name;
    // Overwrites the old class even when the lookup fails. An unknown name therefore leaves no
    // class, and labels that need one find no source instead of using the previous class.
    m_elementClass = GetKavraClass(name);
    if (!m_elementClass) Error = 1;
}

// ---------------------------------------------------------------- TGeometryAnnotation

KAVRA_IMPLEMENT(TGeometryAnnotation, kUnit)

// ---------------------------------------------------------------- TGeometryTextAnnotation

KAVRA_IMPLEMENT(TGeometryTextAnnotation, kUnit)

void TGeometryTextAnnotation::DescribeClass(TClassBuilder<TGeometryTextAnnotation>& b)
{
    using A = TGeometryTextAnnotation;
    b.prop(
        "Visible", [](A* a) { return a->Visible; }, [](A* a, bool v) { a->Visible = v; });
    b.prop(
        "Style", [](A* a) { return a->Style; }, [](A* a, qint32 v) { a->Style = v; });
    b.prop(
        "NoFous", [](A* a) { return a->NoFous; }, [](A* a, bool v) { a->NoFous = v; });
    b.prop(
        "NoAnchor", [](A* a) { return a->NoAnchor; }, [](A* a, bool v) { a->NoAnchor = v; });
    b.prop(
        "Angle", [](A* a) { return a->Angle; }, [](A* a, double v) { a->Angle = v; });
    b.prop(
        "AltText", [](A* a) { return a->AltText; }, [](A* a, bool v) { a->AltText = v; });
    b.prop(
        "Underline", [](A* a) { return a->Underline; }, [](A* a, bool v) { a->Underline = v; });
    // Read from the annotated object at every use, never stored.
    b.readOnly("Text", &A::Text).never();
    b.readOnly("TextElement", &A::TextElement).never();
    b.readOnly("GACollection", &A::GACollection).never();
    b.readOnly("IsNumber", &A::IsNumber).never();
    b.readOnly("IsUpperCase", &A::IsUpperCase).never();
    b.readOnly("Linked", &A::Linked).never();
    b.readOnly("HasLink", &A::HasLink).never();
    b.readOnly("MishMash", &A::MishMash).never();
    b.readOnly("ByText", &A::ByText).never();
    b.readOnly("Multi", &A::Multi).never();
    // The assigned value is ignored: any write unlinks, even one of "False". Anchor below differs,
    // as it acts on true alone.
    b.writeOnly("UnLink", [](A* a, const QString&) { a->UnLink(); }).never();
    b.writeOnly("Anchor", &A::SetAnchor).never();
}

TGeometryTextAnnotation::~TGeometryTextAnnotation()
{
    // With these flags set, RemoveElement takes its plain path and CanFreeElement refuses every
    // child.
    NoAnchor = true;
    Destroying = true;
}

TGeometryAnnotationCollection* TGeometryTextAnnotation::GACollection() const
{
    // The cast relies on FindOwnerClass giving back an owner of the requested class or null; null
    // passes through, and callers here test for it.
    return static_cast<TGeometryAnnotationCollection*>(
        FindOwnerClass(&TGeometryAnnotationCollection::StaticClass()));
}

TGeometry* TGeometryTextAnnotation::FirstGeometry() { return FindChild<TGeometry>(); }

TElement* TGeometryTextAnnotation::TextElement()
{
    TGeometryAnnotationCollection* collection = GACollection();
    if (!collection) return nullptr;
    // Decided before geometry or class is looked at, so this mode works with a child of any kind
    // and with no class found.
    if (collection->NoGeometry) return Count() > 0 ? Get(0) : nullptr;
    TGeometry* geometry = FirstGeometry();
    if (!geometry) return nullptr;
    // Returned before the class is needed: with GProperty a label still has a source when the
    // collection's Error is 1.
    if (collection->GProperty) return geometry;
    TElementClass cls = collection->ElementClass();
    if (!cls) return nullptr;
    if (TEntity* owner = geometry->FindOwnerClass(cls)) return owner;
    // A part of a multi-area belongs to its map object through the
    // multi-area.
    if (auto* multi = static_cast<TGeometry*>(geometry->FindOwnerClass(&TMultiAreaElement::StaticClass())))
        return multi->FindOwnerClass(cls);
    return nullptr;
}

QString TGeometryTextAnnotation::Text()
{
    TGeometryAnnotationCollection* collection = GACollection();
    if (!collection) return QString();
    TElement* source = TextElement();
    if (!source) return QString();
    const QString& name = AltText ? collection->AltPropertyName : collection->PropertyName;
    if (name.isEmpty()) return QStringLiteral("???");
    return source->GetPropertyStringByName(name);
}

QString TGeometryTextAnnotation::GetSomePropertyString(const QString& someProperty)
{
    TElement* source = TextElement();
    return source ? source->GetPropertyStringByName(someProperty) : QString();
}

bool TGeometryTextAnnotation::IsNumber()
{
    const QString text = Text();
    // Plain digits only, so "0042" passes while "-5", "1.5" and "12 3" fail. An empty text never
    // enters the loop and counts as a number.
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

bool TGeometryTextAnnotation::IsUpperCase()
{
    const QString text = Text();
    // Characters without case are equal to their upper-case form, so "0042" and an empty text
    // count as upper case too.
    return text == text.toUpper();
}

bool TGeometryTextAnnotation::Linked() const
{
    return FindOwnerClass(&TGeometryTextAnnotation::StaticClass()) != nullptr;
}

bool TGeometryTextAnnotation::HasLink() { return FindChild<TGeometryTextAnnotation>() != nullptr; }

void TGeometryTextAnnotation::UnLink()
{
    // The owner side comes first: a label in the middle of a chain leaves its parent and keeps its
    // own linked child. A label is no geometry, so its removal leaves no lost anchor.
    if (TEntity* owner = FindOwnerClass(&TGeometryTextAnnotation::StaticClass()))
        owner->RemoveElement(this);
    else if (TGeometryTextAnnotation* link = FindChild<TGeometryTextAnnotation>())
        RemoveElement(link);
}

void TGeometryTextAnnotation::SetAnchor(bool value)
{
    // False does nothing; it does not bring anchors back.
    if (!value) return;
    // Each removal leaves a lost anchor, which is no geometry: the loop ends.
    while (TGeometry* geometry = FirstGeometry()) RemoveElement(geometry);
}

bool TGeometryTextAnnotation::ByText() const
{
    TGeometryAnnotationCollection* collection = GACollection();
    return collection && collection->ByText;
}

bool TGeometryTextAnnotation::Multi()
{
    // Stops at the second geometry. Leader lines, lost anchors and linked labels are not counted,
    // and a label without a child list has none.
    int geometries = 0;
    if (const TSuperList* list = List())
        for (TElement* e : *list)
            if (dynamic_cast<TGeometry*>(e) && ++geometries > 1) return true;
    return false;
}

bool TGeometryTextAnnotation::MishMash()
{
    TGeometryAnnotationCollection* collection = GACollection();
    // Without a class the annotated objects cannot be told apart, so the answer is false, as it is
    // for labels that hang on no geometry.
    if (!collection || collection->NoGeometry || !collection->ElementClass()) return false;
    const TSuperList* list = List();
    if (!list) return false;
    TElement* reference = nullptr;
    QString referenceText;
    for (TElement* e : *list) {
        auto* geometry = dynamic_cast<TGeometry*>(e);
        if (!geometry) continue;
        TEntity* object = geometry->FindOwnerClass(collection->ElementClass());
        if (!object) continue;
        // The first object found is the reference for all later ones. Comparing with it alone is
        // enough, since objects that all match it also match each other.
        if (!reference) {
            reference = object;
            if (collection->ByText) referenceText = object->GetPropertyStringByName(collection->PropertyName);
            continue;
        }
        if (collection->ByText) {
            const QString text = object->GetPropertyStringByName(collection->PropertyName);
            // With texts "ab", "AB", "ac" the second matches the reference and the third ends the
            // search with true.
            if (text.compare(referenceText, Qt::CaseInsensitive) != 0) return true;
        } else if (object != reference) {
            return true;
        }
    }
    return false;
}

void TGeometryTextAnnotation::RemoveElement(TElement* element)
{
    // The index is -1 for null, for an element that is no child and during destruction; the base
    // class then handles the call alone.
    const int i = element && !Destroying ? IndexOf(element) : -1;
    if (i < 0) {
        TGeometryAnnotation::RemoveElement(element);
        return;
    }
    // A geometry on its way out (its owners let go of it in its last
    // destructor) is no longer known as one: it is removed plainly.
    auto* geometry = dynamic_cast<TGeometry*>(element);
    TAnnotationLostAnchor* lost = nullptr;
    if (geometry && !NoAnchor) {
        lost = new TAnnotationLostAnchor();
        // The position is read and the mark placed while the geometry is still a child at index i.
        // The mark goes in at i + 1 and moves down to i once the geometry is removed, so it takes
        // over the anchor's place in the order.
        lost->X = geometry->X();
        lost->Y = geometry->Y();
        // True when the geometry is the last child: at i = 1 with LastIndex 1 there is no index 2
        // to insert before, so the mark is appended.
        if (i + 1 > LastIndex())
            AddElement(lost);
        else
            InsertElement(i + 1, lost);
    }
    TGeometryAnnotation::RemoveElement(element);
    // A first child has nothing before it. For the rest, index i - 1 is untouched by the insertion
    // and removal behind it.
    if (!geometry || i == 0) return;
    TElement* before = Get(i - 1);
    // Compares for the exact class, so a line of a class derived from TAnnotationAbscissa stays.
    if (!before || &before->ClassType() != &TAnnotationAbscissa::StaticClass()) return;
    auto* abscissa = static_cast<TAnnotationAbscissa*>(before);
    // For a line from (1, 2) to an anchor at (50, 60) the mark moves from (50, 60) to (1, 2). The
    // ends must be read before the line is freed below; without a mark the line is still freed.
    if (lost) {
        lost->X = abscissa->X1;
        lost->Y = abscissa->Y1;
        lost->Fous = true;
    }
    FreeElement(abscissa);
}

bool TGeometryTextAnnotation::CanFreeElement(TElement* element)
{
    // Leader lines and lost anchors fail the cast, as does null; a geometry that is not a child
    // fails the index test.
    return !Destroying && dynamic_cast<TGeometry*>(element) && IndexOf(element) >= 0;
}

// ---------------------------------------------------------------- TAnnotationAbscissa

KAVRA_IMPLEMENT(TAnnotationAbscissa, kUnit)

void TAnnotationAbscissa::DescribeClass(TClassBuilder<TAnnotationAbscissa>& b)
{
    using A = TAnnotationAbscissa;
    b.prop(
        "Y1", [](A* a) { return a->Y1; }, [](A* a, double v) { a->Y1 = v; });
    b.prop(
        "Y2", [](A* a) { return a->Y2; }, [](A* a, double v) { a->Y2 = v; });
    b.prop(
        "X1", [](A* a) { return a->X1; }, [](A* a, double v) { a->X1 = v; });
    b.prop(
        "X2", [](A* a) { return a->X2; }, [](A* a, double v) { a->X2 = v; });
}

void TAnnotationAbscissa::Update()
{
    // The base goes first, so the two end points widen whatever rectangle it leaves. Ends (5, -2)
    // and (-1, 7) give x from -1 to 5 and y from -2 to 7.
    TRectEntity::Update();
    UpdateRectByXY(RectValues(), X1, Y1);
    UpdateRectByXY(RectValues(), X2, Y2);
}

// ---------------------------------------------------------------- TAnnotationLostAnchor

KAVRA_IMPLEMENT(TAnnotationLostAnchor, kUnit)

void TAnnotationLostAnchor::DescribeClass(TClassBuilder<TAnnotationLostAnchor>& b)
{
    using L = TAnnotationLostAnchor;
    b.prop(
        "X", [](L* l) { return l->X; }, [](L* l, double v) { l->X = v; });
    b.prop(
        "Y", [](L* l) { return l->Y; }, [](L* l, double v) { l->Y = v; });
    b.prop(
        "Fous", [](L* l) { return l->Fous; }, [](L* l, bool v) { l->Fous = v; });
}
