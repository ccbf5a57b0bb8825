/*
 * Keeps geometry collections and, beside their children, records of deleted elements. Each record
 * bears a UUID as its name, with a world UID and a time stamp, and sits in a sorted list that is
 * made on first need. Both collection classes hold such a set of records, publish it as
 * DeletedUUIDs and save it right after their inherited data, so loading has to read in that order.
 * Between them they also find children by UUID, take in the data of divide messages and create
 * named sub-layers.
 */
#include "gis/geometry/collections.h"

#include "core/model/messages.h"
#include "core/model/valueio.h"
#include "core/tools/sorting.h"
#include "core/tools/world.h"
#include "gis/geometry/geoelement.h"

#include <algorithm>
#include <memory>

namespace {

// Empty when there is no world, so a record can be made without one.
QString WorldUID()
{
    TWorld* world = World();
    return world ? world->UID : QString();
}

}  // namespace

// ---------------------------------------------------------------- TGeometryElementRIP

KAVRA_IMPLEMENT(TGeometryElementRIP, "Geometry")

void TGeometryElementRIP::DescribeClass(TClassBuilder<TGeometryElementRIP>& b)
{
    // The UUID is the record's name, which is written as the name.
    b.prop(
         "UUID", [](TGeometryElementRIP* r) { return r->GetName(); },
         [](TGeometryElementRIP* r, const QString& v) { r->SetName(v); })
        .never();
    b.prop(
        "UID", [](TGeometryElementRIP* r) { return r->UID; },
        [](TGeometryElementRIP* r, const QString& v) { r->UID = v; });
    b.prop(
        "TimeStamp", [](TGeometryElementRIP* r) { return r->TimeStamp; },
        [](TGeometryElementRIP* r, double v) { r->TimeStamp = v; });
    b.readOnly("TimeStampString", [](TGeometryElementRIP* r) {
         return DateTimeToText(r->TimeStamp);
     }).never();
}

// ---------------------------------------------------------------- TDeletedRecords

TDeletedRecords::~TDeletedRecords()
{
    // A list that somebody else took in is theirs now.
    if (TSortedEntity* list = List(); list && list->NoOwners()) delete list;
}

TSortedEntity* TDeletedRecords::List() const
{
    return dynamic_cast<TSortedEntity*>(ElementFromHandle(m_list));
}

TSortedEntity* TDeletedRecords::Made()
{
    TSortedEntity* list = List();
    if (!list) {
        list = new TSortedEntity();
        m_list = ElementHandle(list);
    }
    return list;
}

// Takes the given list itself only when there is no own list yet and nobody owns the other one.
// Otherwise the own list is emptied and filled with the other's children, and the other entity is
// not kept. A null, an element of another class or the own list changes nothing.
void TDeletedRecords::SetList(TElement* value)
{
    auto* other = dynamic_cast<TSortedEntity*>(value);
    TSortedEntity* own = List();
    if (!other || other == own) return;
    if (!own && other->NoOwners()) {
        m_list = ElementHandle(other);
        return;
    }
    own = Made();
    own->FreeAll();
    for (int i = 0; i < other->Count(); ++i) own->AddElement(other->Get(i));
}

// The name is set before the record is listed, because the list sorts by it. An empty UUID is
// ignored, and unlike AddRIP there is no search for an existing record first.
void TDeletedRecords::Add(const QString& uuid)
{
    if (uuid.isEmpty()) return;
    auto* rip = new TGeometryElementRIP();
    rip->SetName(uuid);
    rip->UID = WorldUID();
    rip->TimeStamp = NowAsDateTime();
    Made()->AddElement(rip);
}

// On false the record was not listed and stays with the caller. Find counts records only, so
// another kind of element with the same name does not keep the record out.
bool TDeletedRecords::AddRIP(TGeometryElementRIP* rip)
{
    if (!rip || Find(rip->GetName())) return false;
    Made()->AddElement(rip);
    return true;
}

std::vector<TGeometryElementRIP*> TDeletedRecords::AddRIPs(
    const std::vector<TDeletedRecords*>& into, const std::vector<TGeometryElementRIP*>& rips)
{
    std::vector<TGeometryElementRIP*> taken;
    // As AddRIP, no list is made without a record to take.
    if (into.empty() || std::all_of(rips.begin(), rips.end(), [](const auto* rip) { return !rip; }))
        return taken;
    // A list holding anything but records (SetList takes any sorted
    // entity's children) finds its names AddRIP's way, record by record.
    std::vector<TSortedEntity*> lists;
    bool recordsOnly = true;
    for (TDeletedRecords* holder : into) {
        TSortedEntity* list = holder->Made();
        lists.push_back(list);
        // One foreign element in one list is enough to send the whole call down the
        // record-by-record path, so the scan stops at the first it finds.
        for (int i = 0; recordsOnly && i < list->Count(); ++i)
            recordsOnly = dynamic_cast<TGeometryElementRIP*>(list->Get(i)) != nullptr;
    }
    if (!recordsOnly) {
        // Only the first list decides what is reported: a record whose name is already there may
        // still be taken by the second list, yet it is left out of the result.
        for (TGeometryElementRIP* rip : rips)
            for (size_t k = 0; k < into.size(); ++k)
                if (into[k]->AddRIP(rip) && k == 0) taken.push_back(rip);
        return taken;
    }
    // Nulls are left out, so this vector holds records only. The downcast below relies on
    // AddElements giving back nothing but pointers from it.
    std::vector<TElement*> elements;
    elements.reserve(rips.size());
    for (TGeometryElementRIP* rip : rips)
        if (rip) elements.push_back(rip);
    for (TElement* e : TSortedEntity::AddElements(lists, elements, true))
        taken.push_back(static_cast<TGeometryElementRIP*>(e));
    return taken;
}

TGeometryElementRIP* TDeletedRecords::Find(const QString& uuid) const
{
    TSortedEntity* list = List();
    return list ? dynamic_cast<TGeometryElementRIP*>(list->FindElementName(uuid)) : nullptr;
}

// The emptied list object stays, so its handle remains valid for the next Add.
void TDeletedRecords::Flush()
{
    if (TSortedEntity* list = List()) list->FreeAll();
}

void TDeletedRecords::Save(TValueWriter& writer) const
{
    // The list is written even without records, since Load recognises the format by finding one.
    // Each record is three values in a row, so two records give six, and Load must read them in
    // the same order.
    writer.WriteListBegin();
    if (TSortedEntity* list = List())
        for (int i = 0; i < list->Count(); ++i)
            if (auto* rip = dynamic_cast<TGeometryElementRIP*>(list->Get(i))) {
                writer.WriteString(rip->GetName());
                writer.WriteString(rip->UID);
                writer.WriteFloat(rip->TimeStamp);
            }
    writer.WriteListEnd();
}

void TDeletedRecords::Load(TValueReader& reader)
{
    // Files written before the records travelled in this format end the
    // holder's data here: the next value is the next record's class name.
    if (reader.NextValue() != vaList) return;
    reader.ReadListBegin();
    // Records are added to whatever is already listed. An empty list in the file makes no list
    // here, because Made runs only once a record has been read.
    while (!reader.EndOfList()) {
        // Held until listed: a file that ends within a record frees it.
        auto rip = std::make_unique<TGeometryElementRIP>();
        rip->SetName(reader.ReadString());
        rip->UID = reader.ReadString();
        rip->TimeStamp = reader.ReadFloat();
        Made()->AddElement(rip.release());  // sorted by its name
    }
    reader.ReadListEnd();
}

// ---------------------------------------------------------------- TGeometryElementCollection

KAVRA_IMPLEMENT(TGeometryElementCollection, "Geometry")

void TGeometryElementCollection::DescribeClass(TClassBuilder<TGeometryElementCollection>& b)
{
    using C = TGeometryElementCollection;
    b.prop("DeletedUUIDs", &C::DeletedUUIDs, &C::SetDeletedUUIDs);
    b.writeOnly("NextDeletedUUID", &C::AddDeletedUUID).never();
    b.writeOnly("DoFlushDeletedUUIDs", [](C* c, bool v) {
         if (v) c->FlushDeletedUUIDs();
     }).never();
    b.prop(
        "Color", [](C* c) { return c->Color; }, [](C* c, qint32 v) { c->Color = v; });
    b.prop(
        "UseColor", [](C* c) { return c->UseColor; }, [](C* c, bool v) { c->UseColor = v; });
    b.prop(
        "Symbol", [](C* c) { return c->Symbol; }, [](C* c, qint32 v) { c->Symbol = v; });
    b.prop(
        "UseSymbol", [](C* c) { return c->UseSymbol; }, [](C* c, bool v) { c->UseSymbol = v; });
    b.prop(
        "Temporary", [](C* c) { return c->Temporary; }, [](C* c, bool v) { c->Temporary = v; });
    b.prop(
         "BlockName", [](C* c) { return c->BlockName; }, [](C* c, const QString& v) { c->BlockName = v; })
        .storedIf(&C::HasBlockName);
    b.prop(
         "TYPE", [](C* c) { return c->TYPE; }, [](C* c, const QString& v) { c->TYPE = v; })
        .storedIf(&C::HasTYPE);
}

// Searches the direct children one after another and returns the first match, or nullptr.
// TGeometry and TGeometryElement are tried separately, as a child may offer its UUID through
// either class.
TElement* TGeometryElementCollection::FindElementByUUID(const QString& uuid)
{
    if (const TSuperList* l = List())
        for (TElement* e : *l) {
            if (auto* shape = dynamic_cast<TGeometry*>(e); shape && shape->UUID() == uuid) return e;
            if (auto* element = dynamic_cast<TGeometryElement*>(e); element && element->UUID() == uuid)
                return e;
        }
    return nullptr;
}

void TGeometryElementCollection::on_tm_DivideGeometry(TKavraMessage* message)
{
    if (message) AddElement(message->Data());
}

void TGeometryElementCollection::HandleMessage(TKavraMessage*& message, bool& handled)
{
    handled = false;
    TRectEntity::HandleMessage(message, handled);
    // The base class goes first and may change the message pointer, which is passed by reference,
    // so it is checked again here. The collection acts only on a message the base left unhandled.
    if (!handled && message && message->Message == tm_DivideGeometry) on_tm_DivideGeometry(message);
}

void TGeometryElementCollection::Save(TValueWriter& writer)
{
    TRectEntity::Save(writer);
    m_deleted.Save(writer);
}

void TGeometryElementCollection::Load(TValueReader& reader, TEntity* index)
{
    // The inherited part has to be read to its end first: the records' Load looks at the next
    // value to tell whether a list follows.
    TRectEntity::Load(reader, index);
    m_deleted.Load(reader);
}

KAVRA_IMPLEMENT(TPointCollection, "Geometry")
KAVRA_IMPLEMENT(TPolyLineCollection, "Geometry")
KAVRA_IMPLEMENT(TTextCollection, "Geometry")
KAVRA_IMPLEMENT(TAreaCollection, "Geometry")

// ---------------------------------------------------------------- TComplicatedGECollection

KAVRA_IMPLEMENT(TComplicatedGECollection, "Geometry")

void TComplicatedGECollection::DescribeClass(TClassBuilder<TComplicatedGECollection>& b)
{
    using C = TComplicatedGECollection;
    b.prop("DeletedUUIDs", &C::DeletedUUIDs, &C::SetDeletedUUIDs);
    b.writeOnly("NextDeletedUUID", &C::AddDeletedUUID).never();
    b.writeOnly("DoFlushDeletedUUIDs", [](C* c, bool v) {
         if (v) c->FlushDeletedUUIDs();
     }).never();
    b.prop(
        "Color", [](C* c) { return c->Color; }, [](C* c, qint32 v) { c->Color = v; });
    b.prop(
        "UseColor", [](C* c) { return c->UseColor; }, [](C* c, bool v) { c->UseColor = v; });
    b.prop(
        "Symbol", [](C* c) { return c->Symbol; }, [](C* c, qint32 v) { c->Symbol = v; });
    // Set as an integer here, whereas UseSymbol of TGeometryElementCollection takes a bool.
    b.prop(
        "UseSymbol", [](C* c) { return c->UseSymbol; }, [](C* c, qint32 v) { c->UseSymbol = v; });
    b.prop(
        "Text", [](C* c) { return c->Text; }, [](C* c, const QString& v) { c->Text = v; });
    b.prop(
        "Visible", [](C* c) { return c->Visible; }, [](C* c, bool v) { c->Visible = v; });
    b.prop(
        "Enabled", [](C* c) { return c->Enabled; }, [](C* c, bool v) { c->Enabled = v; });
    b.prop(
        "ObjectType", [](C* c) { return c->ObjectType; }, [](C* c, const QString& v) { c->ObjectType = v; });
    b.prop(
        "Group", [](C* c) { return c->Group; }, [](C* c, qint32 v) { c->Group = v; });
    b.prop(
        "Temporary", [](C* c) { return c->Temporary; }, [](C* c, bool v) { c->Temporary = v; });
    b.prop(
         "Restriction", [](C* c) { return c->Restriction; }, [](C* c, qint32 v) { c->Restriction = v; })
        .never();
    b.prop(
         "Modified", [](C* c) { return c->Modified; }, [](C* c, bool v) { c->Modified = v; })
        .never();
}

// Finds a direct sub-layer by name without regard to case, or makes one, so the caller always gets
// a layer. Asking for "roads" when "Roads" exists returns the existing one.
TComplicatedGECollection* TComplicatedGECollection::GetLayer(const QString& name)
{
    // Only a sub-layer answers; whatever else bears the name is somebody's
    // data and stays as it is.
    if (const TSuperList* l = List())
        for (TElement* e : *l)
            if (auto* layer = dynamic_cast<TComplicatedGECollection*>(e);
                layer && layer->GetName().compare(name, Qt::CaseInsensitive) == 0)
                return layer;
    auto* layer = new TComplicatedGECollection();
    AddElement(layer);
    layer->SetName(name);
    // A new layer named "roads" gets the object type "R"; an empty name leaves it empty.
    layer->ObjectType = name.left(1).toUpper();
    return layer;
}

void TComplicatedGECollection::Save(TValueWriter& writer)
{
    TRectEntity::Save(writer);
    m_deleted.Save(writer);
}

void TComplicatedGECollection::Load(TValueReader& reader, TEntity* index)
{
    TRectEntity::Load(reader, index);
    m_deleted.Load(reader);
}
