/*
 * Ties a map object to the geometry child that answers for it, and to an optional attribute child.
 * GetGeometry finds the shape, and the rectangle, hit tests, name lookup and published Angle and
 * GIndex all go through it, so code that changes the children must keep its cached pointer in
 * step. A cut arrives as a message from the shape. It is answered by cloning the element, giving
 * the clone the new piece, letting AfterCopy add extra data and posting the clone to the owners.
 */
#include "gis/geometry/geoelement.h"

#include "core/model/registry.h"
#include "core/tools/world.h"
#include "core/values/dynprops.h"

#include <QUuid>

namespace {

// Without a world the result is an empty string, so Touch then clears the last editor instead of
// keeping the old one.
QString WorldUID()
{
    TWorld* world = World();
    return world ? world->UID : QString();
}

}  // namespace

// ---------------------------------------------------------------- TGeometryElement

KAVRA_IMPLEMENT(TGeometryElement, "Geometry")

void TGeometryElement::DescribeClass(TClassBuilder<TGeometryElement>& b)
{
    using E = TGeometryElement;
    b.prop(
        "UUID", [](E* e) { return e->UUID(); }, [](E* e, const QString& v) { e->SetUUID(v); });
    b.prop("TimeStamp", &E::TimeStamp, &E::SetTimeStamp);
    b.readOnly("TimeStampString", [](E* e) { return DateTimeToText(e->TimeStamp()); }).never();
    b.prop(
        "UID", [](E* e) { return e->UID(); }, [](E* e, const QString& v) { e->SetUID(v); });
    // Acts as a command: writing true replaces the UUID, writing false changes nothing.
    b.writeOnly("NewUUID", [](E* e, bool v) {
         if (v) e->CreateUUID();
     }).never();
    b.readOnly("SpaceID", [](E* e) { return e->GetSpaceID(); }).never();
    b.prop(
         "Group", [](E* e) { return e->GetGroup(); }, [](E* e, qint32 v) { e->SetGroup(v); })
        .never();
    b.prop(
         "Geometry", [](E* e) { return e->GetGeometry(); }, [](E* e, TGeometry* v) { e->SetGeometry(v); })
        .never();
    b.writeOnly("NextGeometry", [](E* e, TGeometry* v) { e->AddGeometry(v); }).never();
    b.readOnly("NoGeometry", [](E* e) { return e->NoGeometry(); }).never();
    b.readOnly("MultiElement", [](E* e) { return e->GetMultiElement(); }).never();
    // With a shape these are the shape's values and are not written.
    b.prop(
         "MinX", [](E* e) { return e->MinX(); }, [](E* e, double v) { e->SetMinX(v); })
        .storedIf(&E::NoGeometry);
    b.prop(
         "MinY", [](E* e) { return e->MinY(); }, [](E* e, double v) { e->SetMinY(v); })
        .storedIf(&E::NoGeometry);
    b.prop("Width", &E::Width, &E::SetWidth).storedIf(&E::NoGeometry);
    b.prop("Height", &E::Height, &E::SetHeight).storedIf(&E::NoGeometry);
    b.prop("AbsRefX", &E::AbsRefX, &E::SetAbsRefX).storedIf(&E::NoGeometry);
    b.prop("AbsRefY", &E::AbsRefY, &E::SetAbsRefY).storedIf(&E::NoGeometry);
    // Without a shape this reads as 0 and a written value is dropped, because the element keeps no
    // angle of its own.
    b.prop(
         "Angle",
         [](E* e) {
             TGeometry* g = e->GetGeometry();
             return g ? g->Angle() : 0.0;
         },
         [](E* e, double v) {
             if (TGeometry* g = e->GetGeometry()) g->SetAngle(v);
         })
        .never();
    b.prop(
         "GIndex",
         [](E* e) {
             TGeometry* g = e->GetGeometry();
             return g ? g->GIndex() : 0;
         },
         [](E* e, qint32 v) {
             if (TGeometry* g = e->GetGeometry()) g->SetGIndex(v);
         })
        .never();
}

void TGeometryElement::CreateUUID() { m_uuid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

void TGeometryElement::Touch()
{
    m_timeStamp = NowAsDateTime();
    m_uid = WorldUID();
}

// The cached shape wins over child order for as long as it stays listed. Only when it is gone does
// the search start again from the first child, so removing the shape can promote another geometry
// child to its place.
TGeometry* TGeometryElement::GetGeometry() const
{
    const TSuperList* l = List();
    if (!l) return m_geometry = nullptr;
    // The cached pointer is only compared by address with the listed children and not dereferenced
    // before a match.
    if (m_geometry)
        for (TElement* e : *l)
            if (e == m_geometry) return m_geometry;
    m_geometry = nullptr;
    for (TElement* e : *l)
        if (auto* g = dynamic_cast<TGeometry*>(e)) return m_geometry = g;
    return nullptr;
}

void TGeometryElement::SetGeometry(TGeometry* value)
{
    if (TGeometry* old = GetGeometry()) {
        // Setting the present shape again must stop here, or it would be released below and then
        // added back.
        if (old == value) return;
        m_geometry = nullptr;
        FreeElement(old);
    }
    // With no new shape the element may still not be empty: if a second geometry child is listed,
    // the next GetGeometry call returns that one.
    if (!value) return;
    // The element's own rectangle and reference point give way to the
    // shape's (its own even while another geometry child is listed).
    m_ownRect = true;
    SetRect(nullptr);
    SetRefCoordinate(nullptr);
    m_ownRect = false;
    AddElement(value);
    // Caching the new shape here makes it the answer even behind an older geometry child. With
    // children {extra, value}, a search from the start would pick extra.
    m_geometry = value;
}

// Where merging applies, the first shape is held as it is, the second causes a multi-geometry to
// be created around both, and later ones join it. In every other case the added shape replaces the
// current one.
void TGeometryElement::AddGeometry(TGeometry* value)
{
    TGeometry* current = GetGeometry();
    TElementClass multiClass = MultiElementClass();
    // A class that is no shape cannot hold shapes: the element merges none.
    if (!current || !GetMultiElement() || !multiClass
        || !multiClass->InheritsFrom(&TGeometry::StaticClass())) {
        SetGeometry(value);
        return;
    }
    TGeometry* multi = current;
    if (!current->InheritsFrom(multiClass)) {
        multi = static_cast<TGeometry*>(multiClass->create());
        // The current shape has to join the multi-geometry before SetGeometry releases it from
        // this element, since that second owner is what keeps it alive. The multi-geometry also
        // takes over its reference point: a first shape with AbsRefX 1 gives a multi-geometry with
        // AbsRefX 1.
        multi->AddAndUpdateRect(current);
        multi->SetAbsRefX(current->AbsRefX());
        multi->SetAbsRefY(current->AbsRefY());
        // The old shape lives on in the multi-geometry.
        SetGeometry(multi);
    }
    // An added multi-geometry is taken apart rather than nested: one with a single line, added to
    // a multi-geometry of two, gives three parts. If it has other owners it stays alive and shares
    // its parts.
    if (value && value->InheritsFrom(multiClass)) {
        for (int i = 0; i < value->Count(); ++i) multi->AddAndUpdateRect(value->Get(i));
        // Its parts are the multi-geometry's now; an unowned holder is
        // nobody's any more.
        if (value->NoOwners()) delete value;
    } else {
        multi->AddAndUpdateRect(value);
    }
    Update();
}

TGeometry* TGeometryElement::GetSimpleGeometryByXY(double x, double y, double tolerance)
{
    TGeometry* g = GetGeometry();
    return g ? g->GetSimpleGeometryByXY(x, y, tolerance) : nullptr;
}

// Chooses whose rectangle is meant: the shape's if there is one, otherwise the element's. While
// m_ownRect is set the element itself is returned, which lets SetGeometry clear the element's own
// values without touching a shape.
TRectEntity* TGeometryElement::RectHolder() const
{
    if (TGeometry* g = m_ownRect ? nullptr : GetGeometry()) return g;
    return const_cast<TGeometryElement*>(this);
}

void TGeometryElement::HandleMessage(TKavraMessage*& message, bool& handled)
{
    handled = false;
    TRectEntity::HandleMessage(message, handled);
    // The base class runs first and gets the message by reference, so both the flag and the
    // pointer are checked again afterwards.
    if (!handled && message && message->Message == tm_DivideGeometry) on_tm_DivideGeometry(message);
}

void TGeometryElement::on_tm_DivideGeometry(TKavraMessage* message)
{
    TGeometry* shape = GetGeometry();
    if (!message || !shape || message->Sender() != shape) return;
    auto* piece = dynamic_cast<TGeometry*>(message->Data());
    if (!piece) return;
    auto* clone = dynamic_cast<TGeometryElement*>(CloneElement(this));
    if (!clone) return;
    clone->SetGeometry(piece);
    // The clone needs an identity of its own, while the original keeps its UUID. Both are stamped
    // as changed now.
    clone->CreateUUID();
    clone->Touch();
    Touch();
    // Extra data is carried over before posting, so that the owners receive a complete clone.
    AfterCopy(clone);
    PostMsgToOwners(tm_DivideGeometry, clone, false);
    // The owners have taken the clone when this returns, in a batch run as
    // on the desktop.
    DrainEngineMessages();
    // Nobody took it (an element without owners, owners that do not keep
    // map objects): it would be nobody's. The piece stays as the cutting
    // tool left it.
    if (clone->NoOwners()) {
        // The piece is detached first so that deleting the clone does not take it along.
        clone->RemoveElement(piece);
        delete clone;
    }
}

void TGeometryElement::AfterCopy(TGeometryElement*) { }

// The cache is cleared before the base class acts, because the element may no longer exist
// afterwards.
void TGeometryElement::RemoveElement(TElement* element)
{
    if (element && element == m_geometry) m_geometry = nullptr;
    TRectEntity::RemoveElement(element);
}

void TGeometryElement::RemoveElementIndex(int index)
{
    // The child has to be looked up while the index still refers to it, and an index out of range
    // must not reach Get.
    if (index >= 0 && index < Count() && Get(index) == m_geometry) m_geometry = nullptr;
    TRectEntity::RemoveElementIndex(index);
}

void TGeometryElement::FreeAll()
{
    m_geometry = nullptr;
    TRectEntity::FreeAll();
}

// The name GEOMETRY, in any case, is reserved for the shape. Without a shape the result is null,
// and children are not searched for that name.
TElement* TGeometryElement::FindElementName(const QString& name)
{
    if (name.compare(QLatin1String("GEOMETRY"), Qt::CaseInsensitive) == 0) return GetGeometry();
    return TRectEntity::FindElementName(name);
}

// Without a shape the region test falls back to the element's own rectangle, whereas the hit tests
// below answer false.
bool TGeometryElement::IsOverRegionEx(double minX, double minY, double maxX, double maxY)
{
    if (TGeometry* g = GetGeometry()) return g->IsOverRegionEx(minX, minY, maxX, maxY);
    return TRectEntity::IsOverRegionEx(minX, minY, maxX, maxY);
}

bool TGeometryElement::IsHit(TCoordinate* coordEl, double tolerance)
{
    TGeometry* g = GetGeometry();
    return g && g->IsHit(coordEl, tolerance);
}

bool TGeometryElement::IsHitByXY(double x, double y, double tolerance)
{
    TGeometry* g = GetGeometry();
    return g && g->IsHitByXY(x, y, tolerance);
}

void TGeometryElement::Update()
{
    if (NoGeometry()) TRectEntity::Update();
}

void TGeometryElement::ResetAndUpdate()
{
    // With a shape the rectangle is the shape's own business.
    if (NoGeometry()) TRectEntity::ResetAndUpdate();
}

// ---------------------------------------------------------------- TPropertyGeometryElement

KAVRA_IMPLEMENT(TPropertyGeometryElement, "Geometry")

void TPropertyGeometryElement::DescribeClass(TClassBuilder<TPropertyGeometryElement>& b)
{
    using E = TPropertyGeometryElement;
    b.readOnly("NoProperties", [](E* e) { return e->NoProperties(); }).never();
}

TProperties* TPropertyGeometryElement::Properties() const { return FindChild<TProperties>(); }

void TPropertyGeometryElement::SetProperties(TProperties* value)
{
    TProperties* field = Properties();
    if (field == value) return;
    ExchangeFieldElement(field, value);
}

bool TPropertyGeometryElement::HasPropertyByName(const QString& name)
{
    if (TGeometryElement::HasPropertyByName(name)) return true;
    TProperties* p = Properties();
    return p && p->HasPropertyByName(name);
}

// An own property that is empty counts as unanswered. With UID empty on the element and "x" in the
// attributes, reading UID gives "x".
QString TPropertyGeometryElement::GetPropertyStringByName(const QString& name)
{
    QString v = TGeometryElement::GetPropertyStringByName(name);
    if (v.isEmpty())
        if (TProperties* p = Properties()) v = p->GetPropertyStringByName(name);
    return v;
}

// Writing goes by whether the element has the name, not by whether its value is empty. Setting UID
// therefore fills the element's own property, which from then on hides an attribute of that name.
// A name unknown to the element is dropped when there is no attribute set.
void TPropertyGeometryElement::SetPropertyStringByName(const QString& name, const QString& value)
{
    if (TGeometryElement::HasPropertyByName(name)) {
        TGeometryElement::SetPropertyStringByName(name, value);
        return;
    }
    if (TProperties* p = Properties()) p->SetPropertyStringByName(name, value);
}

// Gives the new element its own copy of the attributes, so that later edits on one side do not
// show on the other. Nothing is copied when the target cannot hold attributes or this element has
// none.
void TPropertyGeometryElement::AfterCopy(TGeometryElement* newElement)
{
    TGeometryElement::AfterCopy(newElement);
    auto* target = dynamic_cast<TPropertyGeometryElement*>(newElement);
    TProperties* own = Properties();
    if (!target || !own) return;
    TProperties* copy = nullptr;
    if (auto* dynamic = dynamic_cast<TDynamicProperties*>(own))
        copy = dynamic->MakeSelfCopy();
    else
        copy = dynamic_cast<TProperties*>(CloneElement(own));
    if (copy) target->SetProperties(copy);
}
