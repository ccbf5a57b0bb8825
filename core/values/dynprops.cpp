/*
 * Gives elements properties that are not fixed in their class, and access to those that are. A
 * property bag keeps each value as a named, typed child: reads find the child by name, and writes
 * change it or append one. A property set arranges such values as a table, with a header of
 * columns and rows of cells tied together only by position, so columns and cells must be added in
 * step. The remaining classes bind to another element by reference number, select one of its
 * published properties, and read or write it through the class description.
 */
#include "core/values/dynprops.h"

#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/text/textutils.h"

namespace {
const char* const kUnit = "DynamicProperties";
}

// ---------------------------------------------------------------- TProperties

KAVRA_IMPLEMENT(TProperties, kUnit)

// ---------------------------------------------------------------- TDynamicProperties

KAVRA_IMPLEMENT(TDynamicProperties, kUnit)

void TDynamicProperties::DescribeClass(TClassBuilder<TDynamicProperties>& b)
{
    b.prop("Locked", [](TDynamicProperties* e) { return e->Locked; },
           [](TDynamicProperties* e, bool v) { e->Locked = v; });
}

// Null both when no child has the name and when the child is not a typed value, so the getters
// below treat the two cases alike.
TTypeElement* TDynamicProperties::Value(const QString& name)
{
    return dynamic_cast<TTypeElement*>(FindElementName(name));
}

// Does not look for duplicates itself: the setters call it only after finding that no child has
// the name.
void TDynamicProperties::Append(TTypeElement* value, const QString& name)
{
    value->SetName(name);
    AddElement(value);
}

// True for a child of any kind, even one that is not a typed value and for which the getters
// answer their defaults.
bool TDynamicProperties::HasPropertyByName(const QString& name) { return FindElementName(name) != nullptr; }

QString TDynamicProperties::GetPropertyStringByName(const QString& name)
{
    TTypeElement* v = Value(name);
    // Reading a missing property gives an empty text and never creates the child; the number and
    // boolean getters likewise give 0 and false.
    return v ? v->GetAsString() : QString();
}

// A child of that name that is not a typed value is left alone: no second
// child of the same name is made beside it.
void TDynamicProperties::SetPropertyStringByName(const QString& name, const QString& value)
{
    TElement* child = FindElementName(name);
    // An existing child keeps its type and takes the text through its own conversion. MayAppend()
    // is asked only when a new child is needed, so existing values can be changed whatever it
    // answers.
    if (auto* v = dynamic_cast<TTypeElement*>(child)) v->SetAsString(value);
    else if (!child && MayAppend()) Append(TStringElement::CreateValue(value), name);
}

double TDynamicProperties::GetPropertyFloatByName(const QString& name)
{
    TTypeElement* v = Value(name);
    return v ? v->GetAsFloat() : 0.0;
}

void TDynamicProperties::SetPropertyFloatByName(const QString& name, double value)
{
    TElement* child = FindElementName(name);
    // The type is fixed by the first write: a float written to an integer child leaves it an
    // integer child, and only a missing one is created as a float.
    if (auto* v = dynamic_cast<TTypeElement*>(child)) v->SetAsFloat(value);
    else if (!child && MayAppend()) Append(TFloatElement::CreateValue(value), name);
}

qint32 TDynamicProperties::GetPropertyLongIntByName(const QString& name)
{
    TTypeElement* v = Value(name);
    return v ? v->GetAsInteger() : 0;
}

void TDynamicProperties::SetPropertyLongIntByName(const QString& name, qint32 value)
{
    TElement* child = FindElementName(name);
    if (auto* v = dynamic_cast<TTypeElement*>(child)) v->SetAsInteger(value);
    else if (!child && MayAppend()) Append(TIntegerElement::CreateValue(value), name);
}

// Int and LongInt access share the same stored value, so either can read what the other wrote.
qint32 TDynamicProperties::GetPropertyIntByName(const QString& name) { return GetPropertyLongIntByName(name); }

void TDynamicProperties::SetPropertyIntByName(const QString& name, qint32 value)
{
    SetPropertyLongIntByName(name, value);
}

bool TDynamicProperties::GetPropertyBooleanByName(const QString& name)
{
    TTypeElement* v = Value(name);
    return v ? v->GetAsBoolean() : false;
}

void TDynamicProperties::SetPropertyBooleanByName(const QString& name, bool value)
{
    TElement* child = FindElementName(name);
    if (auto* v = dynamic_cast<TTypeElement*>(child)) v->SetAsBoolean(value);
    else if (!child && MayAppend()) Append(TBooleanElement::CreateValue(value), name);
}

TDynamicProperties* TDynamicProperties::MakeSelfCopy()
{
    // Created through the class description, so that a derived class is copied as its own type.
    auto* copy = dynamic_cast<TDynamicProperties*>(ClassType().create());
    if (StoreName()) copy->SetName(m_name);
    copy->Locked = Locked;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        TElement* child = Get(i);
        TElement* c = nullptr;
        // A nested set goes through its own copy method, which rebuilds its header and rows; other
        // children are cloned generically. A child that yields no clone is left out.
        if (auto* set = dynamic_cast<TDynamicPropertiesSet*>(child)) c = set->MakeSelfCopy();
        else c = CloneElement(child);
        if (c) copy->AddElement(c);
    }
    return copy;
}

// ---------------------------------------------------------------- TDynamicPropertiesSetHeader

KAVRA_IMPLEMENT(TDynamicPropertiesSetHeader, kUnit)

void TDynamicPropertiesSetHeader::DescribeClass(TClassBuilder<TDynamicPropertiesSetHeader>& b)
{
    b.writeOnly("NextAttribute", &TDynamicPropertiesSetHeader::SetNextAttribute).never();
    b.writeOnly("NextAttributesString", &TDynamicPropertiesSetHeader::SetNextAttributesString).never();
}

TDynamicPropertiesSet* TDynamicPropertiesSetHeader::PropSet() const
{
    // Null while the header does not belong to a set; callers then work on the header alone.
    return dynamic_cast<TDynamicPropertiesSet*>(FindOwnerClass(&TDynamicPropertiesSet::StaticClass()));
}

// The result is also the position of the column's cell in each row. Case is ignored and the first
// match wins; -1 means there is no such column.
int TDynamicPropertiesSetHeader::AttributeIndex(const QString& name)
{
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        TElement* a = Get(i);
        if (a && a->GetName().compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

void TDynamicPropertiesSetHeader::SetNextAttribute(const QString& text)
{
    // The text before "=" is always the column's name: a bare text names a
    // column with an empty value text, and a column needs a name to be found.
    QString name, value;
    SplitNameValue(text, name, value);
    // A second column of the same name, in whatever case, is ignored: with "Size" present,
    // "SIZE=5" changes nothing, not even the value text.
    if (name.isEmpty() || AttributeIndex(name) >= 0) return;
    AddElement(TStringElement::CreateAll(name, value));
    // Cells stay aligned with the attributes.
    if (TDynamicPropertiesSet* set = PropSet()) {
        // Looked up with FindChild rather than Rows(), so that adding a column does not create an
        // empty row container.
        if (auto* rows = set->FindChild<TDynamicPropertiesSetRows>()) {
            // Each existing row gets one empty cell at its end. With two columns and three rows, a
            // third column adds three cells, each at index 2 like the new column.
            const int n = rows->Count();
            for (int i = 0; i < n; ++i)
                if (auto* row = dynamic_cast<TEntity*>(rows->Get(i))) row->AddElement(new TStringElement());
        }
    }
}

void TDynamicPropertiesSetHeader::SetNextAttributesString(const QString& text)
{
    if (TDynamicPropertiesSet* set = PropSet()) {
        auto* rows = set->FindChild<TDynamicPropertiesSetRows>();
        // This method adds no cells, so once there are rows it does nothing; new columns would
        // leave those rows too short.
        if (rows && rows->Count() > 0) return;
    }
    // The commas are split first, so "A=1,B=2" gives columns A and B, and a value text cannot
    // itself contain a comma.
    for (const QString& part : text.split(QLatin1Char(','))) {
        QString name, value;
        // Stricter than SetNextAttribute(), which disregards the result of SplitNameValue(); here
        // a part it rejects is skipped and the rest still count.
        if (!SplitNameValue(part, name, value) || name.isEmpty()) continue;
        AddElement(TStringElement::CreateAll(name, value));
    }
}

// ---------------------------------------------------------------- TDynamicPropertiesSetRows

KAVRA_IMPLEMENT(TDynamicPropertiesSetRows, kUnit)

TDynamicPropertiesSet* TDynamicPropertiesSetRows::PropSet() const
{
    return dynamic_cast<TDynamicPropertiesSet*>(FindOwnerClass(&TDynamicPropertiesSet::StaticClass()));
}

// ---------------------------------------------------------------- TDynamicPropertiesSetRow

KAVRA_IMPLEMENT(TDynamicPropertiesSetRow, kUnit)

TDynamicPropertiesSet* TDynamicPropertiesSetRow::PropSet() const
{
    // Goes up in two steps, from row to row container to set, and gives null if either is absent.
    auto* rows =
        dynamic_cast<TDynamicPropertiesSetRows*>(FindOwnerClass(&TDynamicPropertiesSetRows::StaticClass()));
    return rows ? rows->PropSet() : nullptr;
}

// Cells are found by column, not by their own names: the header turns the name into an index and
// the cell at that index is returned. With columns A and B, "b" gives index 1 and so the second
// cell. A row outside a set finds nothing.
TElement* TDynamicPropertiesSetRow::FindElementName(const QString& name)
{
    TDynamicPropertiesSet* set = PropSet();
    if (!set) return nullptr;
    auto* header = set->FindChild<TDynamicPropertiesSetHeader>();
    if (!header) return nullptr;
    const int index = header->AttributeIndex(name);
    // A row with fewer cells than the header has columns reads as having no such element.
    if (index < 0 || index >= Count()) return nullptr;
    return Get(index);
}

TDynamicPropertiesSetRow* TDynamicPropertiesSetRow::MakeSelfCopy()
{
    // The copy has no owner yet, so its cells can be reached by index but not by column name until
    // it is added to the rows of a set.
    auto* copy = new TDynamicPropertiesSetRow();
    if (StoreName()) copy->SetName(m_name);
    copy->Locked = Locked;
    const int n = Count();
    for (int i = 0; i < n; ++i)
        if (TElement* c = CloneElement(Get(i))) copy->AddElement(c);
    return copy;
}

// ---------------------------------------------------------------- TDynamicPropertiesSet

KAVRA_IMPLEMENT(TDynamicPropertiesSet, kUnit)

void TDynamicPropertiesSet::DescribeClass(TClassBuilder<TDynamicPropertiesSet>& b)
{
    b.readOnly("Header", &TDynamicPropertiesSet::Header).never();
    b.readOnly("Rows", &TDynamicPropertiesSet::Rows).never();
    b.prop("Row", &TDynamicPropertiesSet::GetRow, &TDynamicPropertiesSet::SetRow).never();
    b.writeOnly("FirstRow", &TDynamicPropertiesSet::SetFirstRow).never();
    b.writeOnly("LastRow", &TDynamicPropertiesSet::SetLastRow).never();
    b.writeOnly("NewRow", &TDynamicPropertiesSet::SetNewRow).never();
    b.prop("ActualRow", &TDynamicPropertiesSet::GetActualRow, &TDynamicPropertiesSet::SetActualRow).never();
    b.writeOnly("CopyTo", &TDynamicPropertiesSet::SetCopyTo).never();
}

TDynamicPropertiesSetHeader* TDynamicPropertiesSet::Header()
{
    // Created on first use, so even a read can add a child to the set. Rows() works the same way.
    if (auto* h = FindChild<TDynamicPropertiesSetHeader>()) return h;
    auto* h = new TDynamicPropertiesSetHeader();
    h->SetName(QStringLiteral("HEADER"));
    AddElement(h);
    return h;
}

TDynamicPropertiesSetRows* TDynamicPropertiesSet::Rows()
{
    if (auto* r = FindChild<TDynamicPropertiesSetRows>()) return r;
    auto* r = new TDynamicPropertiesSetRows();
    r->SetName(QStringLiteral("ROWS"));
    AddElement(r);
    return r;
}

int TDynamicPropertiesSet::GetRow()
{
    const int n = Rows()->Count();
    // Checked on each read because rows may have gone since the index was stored: index 4 with
    // three rows left reads as -1.
    return m_row >= 0 && m_row < n ? m_row : -1;
}

void TDynamicPropertiesSet::SetRow(int index)
{
    const int n = Rows()->Count();
    // An index out of range is clamped rather than refused: with three rows, 7 selects row 2 and
    // -5 selects row 0. Without rows the selection is -1.
    if (n == 0) m_row = -1;
    else m_row = qBound(0, index, n - 1);
}

// The argument is ignored, so assigning false adds a row as well.
void TDynamicPropertiesSet::SetNewRow(bool)
{
    TDynamicPropertiesSetHeader* header = Header();
    const int cells = header->Count();
    // Without columns a row would have no cells, so none is made and the selection stays.
    if (cells == 0) return;
    auto* row = new TDynamicPropertiesSetRow();
    row->Locked = true;
    TDynamicPropertiesSetRows* rows = Rows();
    rows->AddElement(row);
    // One empty cell per column, which sets up the match by position that lookup by name depends
    // on.
    for (int i = 0; i < cells; ++i) row->AddElement(new TStringElement());
    // The new row was added last and becomes the selected one.
    m_row = rows->Count() - 1;
}

TDynamicPropertiesSetRow* TDynamicPropertiesSet::GetActualRow()
{
    const int i = GetRow();
    return i < 0 ? nullptr : dynamic_cast<TDynamicPropertiesSetRow*>(Rows()->Get(i));
}

void TDynamicPropertiesSet::SetActualRow(TDynamicPropertiesSetRow* row)
{
    // Null, or a row that is not in this set, leaves the current selection unchanged.
    const int i = row ? Rows()->IndexOf(row) : -1;
    if (i >= 0) m_row = i;
}

void TDynamicPropertiesSet::SetCopyTo(TElement* element)
{
    // The cast comes first, so no copy is made unless there is an entity to receive it.
    if (auto* target = dynamic_cast<TEntity*>(element)) target->AddElement(MakeSelfCopy());
}

TDynamicPropertiesSet* TDynamicPropertiesSet::MakeSelfCopy()
{
    // Header() and Rows() create and name the containers of the copy, and only their contents are
    // cloned. The selected row is not carried over.
    auto* copy = new TDynamicPropertiesSet();
    if (StoreName()) copy->SetName(m_name);
    TDynamicPropertiesSetHeader* header = Header();
    TDynamicPropertiesSetHeader* headerCopy = copy->Header();
    for (int i = 0; i < header->Count(); ++i)
        if (TElement* c = CloneElement(header->Get(i))) headerCopy->AddElement(c);
    TDynamicPropertiesSetRows* rows = Rows();
    TDynamicPropertiesSetRows* rowsCopy = copy->Rows();
    for (int i = 0; i < rows->Count(); ++i) {
        TElement* r = rows->Get(i);
        TElement* c = nullptr;
        if (auto* row = dynamic_cast<TDynamicPropertiesSetRow*>(r)) c = row->MakeSelfCopy();
        else c = CloneElement(r);
        if (c) rowsCopy->AddElement(c);
    }
    return copy;
}

// ---------------------------------------------------------------- TProperty

KAVRA_IMPLEMENT(TProperty, kUnit)

void TProperty::DescribeClass(TClassBuilder<TProperty>& b)
{
    b.writeOnly("Instance", &TProperty::SetInstance);
    b.prop("PropIndex", &TProperty::GetPropIndex, &TProperty::SetPropIndex);
    b.readOnly("IsStored", &TProperty::GetIsStored);
    b.readOnly("TypeKind", &TProperty::GetTypeKind);
    b.prop("PropString", &TProperty::GetPropString, &TProperty::SetPropString);
    b.readOnly("PropLongInt", &TProperty::GetPropLongInt);
}

void TProperty::SetInstance(TElement* instance)
{
    // Kept as a reference number instead of a pointer; Prop() looks the element up again on each
    // use.
    m_instance = ElementHandle(instance);
    updateName();
}

void TProperty::SetPropIndex(int index)
{
    m_propIndex = index;
    updateName();
}

void TProperty::updateName()
{
    // Runs after either half of the binding changes, so instance and index can be set in either
    // order. While they do not lead to a property, the earlier name stays.
    if (const TPropInfo* p = Prop()) SetName(p->name);
}

// The other accessors rest on this: a non-null result means that an instance was found, so they
// pass Instance() on without testing it again.
const TPropInfo* TProperty::Prop() const
{
    TElement* inst = Instance();
    return inst ? inst->ClassType().PropAt(m_propIndex) : nullptr;
}

bool TProperty::GetIsStored() const
{
    const TPropInfo* p = Prop();
    return p && p->IsStoredFor(Instance());
}

TTypeKind TProperty::GetTypeKind() const
{
    const TPropInfo* p = Prop();
    return p ? p->kind : tkUnknown;
}

QString TProperty::GetPropString() const
{
    const TPropInfo* p = Prop();
    return p ? PropValueToText(Instance(), *p) : QString();
}

void TProperty::SetPropString(const QString& text)
{
    // Without a bound property the text is dropped silently.
    if (const TPropInfo* p = Prop()) TextToPropValue(Instance(), *p, text);
}

qint32 TProperty::GetPropLongInt() const
{
    const TPropInfo* p = Prop();
    // A property that cannot be read answers 0, just like one that is not bound.
    if (!p || !p->CanRead()) return 0;
    switch (p->kind) {
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    case tkSet:
    case tkWChar:
    case tkInt64:
    case tkClass:
        try {
            // Keeps the low 32 bits, so wider values wrap instead of being limited: 4294967297
            // gives 1 and 4294967295 gives -1.
            return qint32(quint32(quint64(PropValueOrdinal(p->get(Instance())))));
        } catch (...) {
            // A failed read also gives 0, so callers cannot tell it from a stored zero.
            return 0;
        }
    default:
        // Floats, texts and the rest have no ordinal value.
        return 0;
    }
}

// ---------------------------------------------------------------- TInstanceProperties

KAVRA_IMPLEMENT(TInstanceProperties, kUnit)

TInstanceProperties::~TInstanceProperties() = default;

void TInstanceProperties::DescribeClass(TClassBuilder<TInstanceProperties>& b)
{
    b.prop("Instance", &TInstanceProperties::GetInstance, &TInstanceProperties::SetInstance);
    b.readOnly("InstClassName", &TInstanceProperties::GetInstClassName);
    b.readOnly("PropCount", &TInstanceProperties::GetPropCount);
    b.prop("PropName", &TInstanceProperties::GetPropName, &TInstanceProperties::SetPropName);
    b.prop("PropIndex", &TInstanceProperties::GetPropIndex, &TInstanceProperties::SetPropIndex);
    b.readOnly("ActualProperty", &TInstanceProperties::GetActualProperty);
    b.prop("PropString", &TInstanceProperties::GetPropString, &TInstanceProperties::SetPropString);
    b.readOnly("PropKind", &TInstanceProperties::GetPropKind);
    b.writeOnly("IsList", &TInstanceProperties::SetIsList);
}

void TInstanceProperties::SetInstance(TElement* instance)
{
    // A selection always belongs to the object now bound.
    m_actual.reset();
    m_instance = ElementHandle(instance);
    // With null the selection and binding are cleared, but the name from the last instance
    // remains.
    if (instance) SetName(instance->ClassName() + QStringLiteral("_Instance"));
}

QString TInstanceProperties::GetInstClassName() const
{
    TElement* inst = GetInstance();
    return inst ? inst->ClassName() : QStringLiteral("Unknown class");
}

int TInstanceProperties::GetPropCount() const
{
    TElement* inst = GetInstance();
    return inst ? inst->ClassType().PropCount() : 0;
}

QString TInstanceProperties::GetPropName() const
{
    // Empty without a selection, and also when the selected property can no longer be resolved.
    const TPropInfo* p = m_actual ? m_actual->Prop() : nullptr;
    return p ? p->name : QString();
}

void TInstanceProperties::SetPropName(const QString& name)
{
    // Stays -1 when there is no instance or no property matches, and select() then clears the
    // selection instead of keeping the old one.
    int index = -1;
    if (TElement* inst = GetInstance()) {
        const QString upper = UpperAscii(name);
        const TClassInfo& ci = inst->ClassType();
        for (int i = 0; i < ci.PropCount(); ++i) {
            // Compared in ASCII upper case on both sides, so "propname" finds "PropName"; the
            // first match is taken.
            if (UpperAscii(ci.PropAt(i)->name) == upper) {
                index = i;
                break;
            }
        }
    }
    select(index);
}

int TInstanceProperties::GetPropIndex() const { return m_actual ? m_actual->GetPropIndex() : -1; }

void TInstanceProperties::SetPropIndex(int index) { select(index); }

// The one place that makes a selection. The old one is dropped first, so a bad index or a missing
// instance leaves nothing selected, and the new one is stored only when fully bound.
void TInstanceProperties::select(int index)
{
    m_actual.reset();
    TElement* inst = GetInstance();
    if (!inst || index < 0 || index >= inst->ClassType().PropCount()) return;
    auto p = std::make_unique<TProperty>();
    p->SetInstance(inst);
    p->SetPropIndex(index);
    m_actual = std::move(p);
}

QString TInstanceProperties::GetPropString() const { return m_actual ? m_actual->GetPropString() : QString(); }

void TInstanceProperties::SetPropString(const QString& text)
{
    // Ignored when nothing is selected.
    if (m_actual) m_actual->SetPropString(text);
}

TTypeKind TInstanceProperties::GetPropKind() const { return m_actual ? m_actual->GetTypeKind() : tkUnknown; }

void TInstanceProperties::SetIsList(bool list)
{
    // Happens even for false or without an instance, so assigning false simply empties the list.
    FreeAll();
    TElement* inst = GetInstance();
    if (!list || !inst) return;
    const int n = inst->ClassType().PropCount();
    // The texts are taken now, one name and value per property; later changes to the instance show
    // only after the list is built again.
    for (int i = 0; i < n; ++i)
        AddNameString(GetPublishedPropName(inst, i), GetPublishedPropTextByIndex(inst, i));
}

QString TInstanceProperties::GetPropertyStringByName(const QString& name)
{
    // This object's own published properties come first: "PropCount" is answered here even if the
    // instance has a property of that name.
    if (FindPublishedPropIndex(this, name) >= 0) return GetPublishedPropText(this, name);
    // Reading a property of the instance also selects it, which changes PropIndex and PropKind. An
    // unknown name clears the selection and gives an empty text.
    SetPropName(name);
    return GetPropString();
}

void TInstanceProperties::SetPropertyStringByName(const QString& name, const QString& value)
{
    if (FindPublishedPropIndex(this, name) >= 0) {
        SetPublishedPropText(this, name, value);
        return;
    }
    // Selects in the same way as the getter; if the name is unknown, nothing is selected and the
    // value is dropped.
    SetPropName(name);
    SetPropString(value);
}

// ---------------------------------------------------------------- registration

void RegisterDynPropClasses()
{
    // Makes repeated calls harmless: only the first one registers the classes.
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterKavraClass<TProperties>();
    RegisterKavraClass<TDynamicProperties>();
    RegisterKavraClass<TDynamicPropertiesSet>();
    RegisterKavraClass<TDynamicPropertiesSetHeader>();
    RegisterKavraClass<TDynamicPropertiesSetRows>();
    RegisterKavraClass<TDynamicPropertiesSetRow>();
    RegisterKavraClass<TProperty>();
    RegisterKavraClass<TInstanceProperties>();
}
