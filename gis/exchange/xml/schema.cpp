/*
 * Keeps a schema as element declarations with attributes, and checks attribute values against
 * length, range, enumeration and pattern facets. Text goes from a file into the DTD lines, and
 * ProcessDTD turns these into declarations through GetDTDElement, which finds or makes one object
 * per name, so a child may be named before its own declaration. A declaration or attribute with a
 * type passes content queries and checks on to it, which is why the setters refuse a type that
 * leads back to its holder. Declarations may list each other in cycles, so the model calls Unlink
 * on them before their list is freed.
 */
#include "gis/exchange/xml/schema.h"

#include "core/tools/sorting.h"
#include "core/values/values.h"
#include "platform/paths/rootpaths.h"
#include "platform/paths/savefile.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

KAVRA_IMPLEMENT(TDTDModelElement, "XML")
KAVRA_IMPLEMENT(Txs_Type, "XML")
KAVRA_IMPLEMENT(TDTDElements, "XML")
KAVRA_IMPLEMENT(Txs_Restriction, "XML")
KAVRA_IMPLEMENT(Txs_Attribute, "XML")
KAVRA_IMPLEMENT(Txs_AttributeType, "XML")
KAVRA_IMPLEMENT(Txs_Union, "XML")
KAVRA_IMPLEMENT(Txs_Attributes, "XML")
KAVRA_IMPLEMENT(Txs_SimpleTypes, "XML")
KAVRA_IMPLEMENT(TDTDModel, "XML")

namespace {
// Stands for an empty value in enumerations and in pattern matching. SetPattern writes the same
// text out literally, so both places have to change together.
const QString kEmptyName = QStringLiteral("___");

// Whether the simple types reached from `from` (its type, a union's
// members, theirs in turn) include `target`: a type may not contain itself.
bool LeadsTo(Txs_Attribute* from, const Txs_Attribute* target)
{
    // An explicit stack replaces recursion, and the seen set lets the walk end even if types are
    // shared or already form a cycle. Null entries, pushed for attributes without a type, are
    // dropped when popped.
    std::vector<Txs_Attribute*> stack {from};
    QSet<Txs_Attribute*> seen;
    while (!stack.empty()) {
        Txs_Attribute* a = stack.back();
        stack.pop_back();
        if (a == target) return true;
        if (!a || seen.contains(a)) continue;
        seen.insert(a);
        // A union has several types and its xs_AType() gives just the current one, so all members
        // are followed here.
        if (auto* u = dynamic_cast<Txs_Union*>(a))
            for (Txs_AttributeType* m : u->Members()) stack.push_back(m);
        else
            stack.push_back(a->xs_AType());
    }
    return false;
}
}  // namespace

// Tries the text as written, then with its first separator swapped. "1,5" fails at first and is
// read as "1.5". "1,234.5" becomes "1.234.5", which fails too, so value is set to 0 and the result
// is false. Surrounding blanks are ignored.
bool ReadFloatEitherSeparator(const QString& text, double& value)
{
    bool ok = false;
    const QString t = text.trimmed();
    value = t.toDouble(&ok);
    if (ok) return true;
    QString swapped = t;
    const qsizetype dot = swapped.indexOf(QLatin1Char('.'));
    const qsizetype comma = swapped.indexOf(QLatin1Char(','));
    // Picks the earlier of the two separators, or the one that is present; -1 when there is
    // neither, and then nothing is swapped.
    const qsizetype at = dot < 0 ? comma : comma < 0 ? dot : qMin(dot, comma);
    if (at >= 0) {
        swapped[at] = swapped[at] == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
        value = swapped.toDouble(&ok);
        if (ok) return true;
    }
    value = 0;
    return false;
}

// ---------------------------------------------------------------- TDTDModelElement

void TDTDModelElement::DescribeClass(TClassBuilder<TDTDModelElement>& b)
{
    using E = TDTDModelElement;
    b.readOnly("Empty", [](E* e) { return e->Empty(); }).never();
    b.readOnly("NoAttributes", [](E* e) { return e->NoAttributes(); }).never();
}

TDTDModelElement* TDTDModelElement::xs_Type() const { return m_type; }

void TDTDModelElement::Setxs_Type(TDTDModelElement* type)
{
    // Walks the type chain of the candidate, which also catches type == this. The methods below
    // follow m_type recursively and would never return if the chain closed on itself.
    for (TDTDModelElement* t = type; t; t = t->m_type)
        if (t == this) return;
    m_type = type;
    // The type may already be among the children, so it is added just when it is not there yet.
    if (type && IndexOf(type) < 0) AddElement(type);
}

TDTDElements* TDTDModelElement::DTDElements()
{
    // While a type is set, the element's own list is hidden but kept, and what callers add lands
    // in the type's list.
    if (m_type) return m_type->DTDElements();
    if (!m_elements) {
        m_elements = new TDTDElements();
        AddElement(m_elements);
    }
    return m_elements;
}

Txs_Attributes* TDTDModelElement::Attributes()
{
    if (m_type) return m_type->Attributes();
    if (!m_attributes) {
        m_attributes = new Txs_Attributes();
        AddElement(m_attributes);
    }
    return m_attributes;
}

bool TDTDModelElement::Empty()
{
    if (m_type) return m_type->Empty();
    // Looks at the field instead of calling DTDElements(), so that a mere question does not create
    // an empty list.
    return !m_elements || m_elements->Count() == 0;
}

bool TDTDModelElement::NoAttributes()
{
    if (m_type) return m_type->NoAttributes();
    return !m_attributes || m_attributes->Count() == 0;
}

TDTDModelElement* TDTDModelElement::FindDTDElement(const QString& aName)
{
    if (m_type) return m_type->FindDTDElement(aName);
    // Also guards the next line: past this check m_elements cannot be null.
    if (Empty()) return nullptr;
    return m_elements->Find(aName);
}

// Blanks the values but keeps the attributes declared. With a type set, the list belongs to the
// type, so the values are cleared for all elements that share it.
void TDTDModelElement::ClearAttributes()
{
    Txs_Attributes* list = Attributes();
    for (int i = 0; i < list->Count(); ++i)
        if (Txs_Attribute* a = list->GetAttribute(i)) a->Value.clear();
}

void TDTDModelElement::AddChildDeclaration(TDTDModelElement* child)
{
    if (child) DTDElements()->AddElement(child);
}

// Works on the fields directly, because DTDElements() would pass the call on to the type and empty
// the wrong list. After it the declaration has neither children nor a type; its attributes stay.
void TDTDModelElement::Unlink()
{
    // Removing from the end leaves the remaining indexes unchanged.
    if (m_elements)
        while (m_elements->Count() > 0) m_elements->RemoveElementIndex(m_elements->Count() - 1);
    if (m_type) RemoveElement(m_type);
    m_type = nullptr;
}

// ---------------------------------------------------------------- lists

QString TDTDElements::GetName() const
{
    // The name reflects the content at the moment of the call. The cast is needed because Count()
    // is not callable on a const object.
    return const_cast<TDTDElements*>(this)->Count() == 0 ? QStringLiteral("EMPTY")
                                                         : QStringLiteral("ELEMENTS");
}

// A linear search that compares names with case and returns the first match; children that are not
// declarations are passed over.
TDTDModelElement* TDTDElements::Find(const QString& aName)
{
    for (int i = 0; i < Count(); ++i)
        if (auto* d = dynamic_cast<TDTDModelElement*>(Get(i)))
            if (d->GetName() == aName) return d;
    return nullptr;
}

// Does not look for an attribute of the same name. After a second add under one name,
// GetAttributeByName still returns the first, and the second is reached by index.
Txs_Attribute* Txs_Attributes::AddAttribute(const QString& aName, const QString& aValue)
{
    auto* a = new Txs_Attribute();
    a->SetName(aName);
    a->Value = aValue;
    AddElement(a);
    return a;
}

Txs_Attribute* Txs_Attributes::GetAttribute(int aindex) { return dynamic_cast<Txs_Attribute*>(Get(aindex)); }

Txs_Attribute* Txs_Attributes::GetAttributeByName(const QString& aValue)
{
    for (int i = 0; i < Count(); ++i)
        if (Txs_Attribute* a = GetAttribute(i))
            if (a->GetName() == aValue) return a;
    return nullptr;
}

// Changes an existing attribute only; an unknown name is ignored and no attribute is made for it.
void Txs_Attributes::SetAttributeByName(const QString& aName, const QString& aValue)
{
    if (Txs_Attribute* a = GetAttributeByName(aName)) a->Value = aValue;
}

// ---------------------------------------------------------------- Txs_Restriction

void Txs_Restriction::DescribeClass(TClassBuilder<Txs_Restriction>& b)
{
    using R = Txs_Restriction;
    // Each facet is a pair of a value and a use flag, and setting the value here leaves the flag
    // alone. A script that sets _Length to 3 gets no length check until Use_Length is true.
    b.prop(
        "base", [](R* r) { return r->base; }, [](R* r, const QString& v) { r->base = v; });
    b.prop(
        "_Length", [](R* r) { return r->_Length; }, [](R* r, qint32 v) { r->_Length = v; });
    b.prop(
        "minLength", [](R* r) { return r->minLength; }, [](R* r, qint32 v) { r->minLength = v; });
    b.prop(
        "maxLength", [](R* r) { return r->maxLength; }, [](R* r, qint32 v) { r->maxLength = v; });
    b.prop(
        "Use_Length", [](R* r) { return r->Use_Length; }, [](R* r, bool v) { r->Use_Length = v; });
    b.prop(
        "useminLength", [](R* r) { return r->useminLength; }, [](R* r, bool v) { r->useminLength = v; });
    b.prop(
        "usemaxLength", [](R* r) { return r->usemaxLength; }, [](R* r, bool v) { r->usemaxLength = v; });
    b.prop(
        "minInclusive", [](R* r) { return r->minInclusive; },
        [](R* r, const QString& v) { r->minInclusive = v; });
    b.prop(
        "maxInclusive", [](R* r) { return r->maxInclusive; },
        [](R* r, const QString& v) { r->maxInclusive = v; });
    b.prop(
        "UseminInclusive", [](R* r) { return r->UseminInclusive; },
        [](R* r, bool v) { r->UseminInclusive = v; });
    b.prop(
        "UsemaxInclusive", [](R* r) { return r->UsemaxInclusive; },
        [](R* r, bool v) { r->UsemaxInclusive = v; });
    b.prop(
        "Pattern", [](R* r) { return r->Pattern(); }, [](R* r, const QString& v) { r->SetPattern(v); });
    b.prop(
        "UsePattern", [](R* r) { return r->UsePattern; }, [](R* r, bool v) { r->UsePattern = v; });
    b.prop(
        "useEnumeration", [](R* r) { return r->useEnumeration; },
        [](R* r, bool v) { r->useEnumeration = v; });
    // An object of another kind fails the cast and reaches SetEnumeration as null.
    b.prop(
         "Enumeration", [](R* r) -> TElement* { return r->Enumeration(); },
         [](R* r, TElement* v) { r->SetEnumeration(dynamic_cast<TSortedEntity*>(v)); })
        .never();
}

void Txs_Restriction::SetEnumeration(TSortedEntity* e)
{
    if (e == m_enumeration) return;
    ExchangeFieldElement(m_enumeration, e);
}

TElement* Txs_Restriction::AddEnumeration(const QString& aValue)
{
    if (!m_enumeration) SetEnumeration(new TSortedEntity());
    auto* item = new TStringElement();
    item->SetName(aValue.isEmpty() ? kEmptyName : aValue);
    m_enumeration->AddElement(item);
    useEnumeration = true;
    return item;
}

// The stored text differs from the one given: "^([0-9]+|())$" is kept as "^([0-9]+|(___))$".
// Pattern() and the error texts show the changed form, and UsePattern is not touched.
void Txs_Restriction::SetPattern(const QString& v)
{
    m_pattern = v;
    m_pattern.replace(QStringLiteral("()"), QStringLiteral("(___)"));
}

// ---------------------------------------------------------------- Txs_Attribute

void Txs_Attribute::DescribeClass(TClassBuilder<Txs_Attribute>& b)
{
    using A = Txs_Attribute;
    b.prop(
        "Value", [](A* a) { return a->Value; }, [](A* a, const QString& v) { a->Value = v; });
    b.prop(
        "Comment", [](A* a) { return a->Comment; }, [](A* a, const QString& v) { a->Comment = v; });
    b.readOnly("IsRestriction", [](A* a) { return a->IsRestriction(); }).never();
}

Txs_AttributeType* Txs_Attribute::xs_AType() const { return m_type; }

// Replaces the type; null just drops the present one. The refusals come before the old type is
// released, so a refused call leaves the attribute as it was. The old type is freed only if this
// attribute is its sole owner, otherwise it is merely removed from the children.
void Txs_Attribute::Setxs_AType(Txs_AttributeType* type)
{
    if (type == m_type || type == this) return;
    // A type that holds this one would make every check endless.
    if (type && LeadsTo(type, this)) return;
    // A named simple type belongs to the model's list; it is referred to,
    // not taken over, and never freed here.
    if (m_type && m_type->IsMyOwner(this) && m_type->GetOwnersCount() == 1)
        FreeElement(m_type);
    else if (m_type)
        RemoveElement(m_type);
    m_type = type;
    if (type) AddElement(type);
}

bool Txs_Attribute::IsRestriction() { return m_restriction || (m_type && m_type->IsRestriction()); }

// Without an own restriction this returns the type's, so editing the result changes the check for
// all attributes of that type. It can be null when the type is a union that has no member yet.
Txs_Restriction* Txs_Attribute::Restriction()
{
    if (m_restriction) return m_restriction;
    if (m_type) return m_type->Restriction();
    m_restriction = new Txs_Restriction();
    AddElement(m_restriction);
    return m_restriction;
}

void Txs_Attribute::SetRestriction(Txs_Restriction* r)
{
    if (r == m_restriction) return;
    ExchangeFieldElement(m_restriction, r);
}

// A type takes over the whole check, and an own restriction is then not looked at. Otherwise the
// facets are tested in turn and the failing ones add their text to ErrStr, so a value both too
// short and out of range reports both.
bool Txs_Attribute::CheckRestriction(const QString& aValue, QString& ErrStr)
{
    if (m_type) return m_type->CheckRestriction(aValue, ErrStr);
    ErrStr.clear();
    Txs_Restriction* r = m_restriction;
    if (!r) return true;
    bool ok = true;
    // Counts UTF-16 units of the value itself, so an empty value has length 0 here although it is
    // named "___" further down.
    const int length = int(aValue.size());
    if (r->Use_Length && length != r->_Length) {
        ErrStr += QStringLiteral(" Length=") + QString::number(r->_Length);
        ok = false;
    }
    if (r->useminLength && length < r->minLength) {
        ErrStr += QStringLiteral(" minLength=") + QString::number(r->minLength);
        ok = false;
    }
    if (r->usemaxLength && length > r->maxLength) {
        ErrStr += QStringLiteral(" maxLength=") + QString::number(r->maxLength);
        ok = false;
    }
    // Both the value and the bound must read as numbers, otherwise the facet fails. Value "1.4"
    // against bound "1,5" compares 1.5 > 1.4 and adds " minInclusive=1,5"; a value equal to the
    // bound passes.
    if (r->UseminInclusive) {
        double v = 0, bound = 0;
        const bool readV = ReadFloatEitherSeparator(aValue, v);
        const bool readB = ReadFloatEitherSeparator(r->minInclusive, bound);
        if (!readV || !readB || bound > v) {
            ErrStr += QStringLiteral(" minInclusive=") + r->minInclusive;
            ok = false;
        }
    }
    // The mirror of the lower bound: "10,5" reads as 10.5, exceeds a bound of "10" and fails.
    if (r->UsemaxInclusive) {
        double v = 0, bound = 0;
        const bool readV = ReadFloatEitherSeparator(aValue, v);
        const bool readB = ReadFloatEitherSeparator(r->maxInclusive, bound);
        if (!readV || !readB || v > bound) {
            ErrStr += QStringLiteral(" maxInclusive=") + r->maxInclusive;
            ok = false;
        }
    }
    const QString named = aValue.isEmpty() ? kEmptyName : aValue;
    // With the flag set but no list present the facet is skipped, so it rejects nothing.
    if (r->useEnumeration && r->Enumeration()) {
        if (!r->Enumeration()->FindElementName(named)) {
            ErrStr += QStringLiteral(" Enumeration! ");
            ok = false;
        }
    }
    if (r->UsePattern) {
        const QRegularExpression re(r->Pattern());
        // The pattern is searched anywhere in the value, not matched against the whole: "[0-9]+"
        // accepts "abc12", and a schema that means the full value needs ^ and $. Matches of length
        // zero do not count, so "a*" rejects "bbb", where it matches only empty places.
        bool found = false;
        // A pattern that is no valid expression accepts nothing.
        if (re.isValid()) {
            QRegularExpressionMatchIterator it = re.globalMatch(named);
            while (it.hasNext() && !found)
                if (it.next().capturedLength() > 0) found = true;
        }
        if (!found) {
            ErrStr += QStringLiteral(" Pattern") + r->Pattern();
            return false;
        }
    }
    return ok;
}

// ---------------------------------------------------------------- Txs_Union

void Txs_Union::Setxs_AType(Txs_AttributeType* type)
{
    if (!type || type == this || LeadsTo(type, this)) return;
    AddElement(type);
    m_current = type;
}

// Builds the list from the children on each call, leaving out children that are not attribute
// types.
std::vector<Txs_AttributeType*> Txs_Union::Members()
{
    std::vector<Txs_AttributeType*> out;
    for (int i = 0; i < Count(); ++i)
        if (auto* t = dynamic_cast<Txs_AttributeType*>(Get(i))) out.push_back(t);
    return out;
}

bool Txs_Union::IsRestriction()
{
    for (Txs_AttributeType* m : Members())
        if (m->IsRestriction()) return true;
    return false;
}

// Gives the restriction of the member added last, not one for the whole union; null before the
// first member is added.
Txs_Restriction* Txs_Union::Restriction() { return m_current ? m_current->Restriction() : nullptr; }

void Txs_Union::SetRestriction(Txs_Restriction* r)
{
    if (m_current) m_current->SetRestriction(r);
}

// Asks the members in order and stops at the first that accepts. ErrStr is written only on
// failure, so after a success it still holds what the caller passed in. A union without members
// rejects every value with an empty text.
bool Txs_Union::CheckRestriction(const QString& aValue, QString& ErrStr)
{
    QString joined;
    bool first = true;
    for (Txs_AttributeType* m : Members()) {
        QString err;
        if (m->CheckRestriction(aValue, err)) return true;
        // Each member's text starts with a space, so none is needed after "or": " Length=3 or
        // maxLength=5".
        if (!first) joined += QStringLiteral(" or");
        joined += err;
        first = false;
    }
    ErrStr = joined;
    return false;
}

// ---------------------------------------------------------------- TDTDModel

void TDTDModel::DescribeClass(TClassBuilder<TDTDModel>& b)
{
    using M = TDTDModel;
    // Assigning this property reads and parses the file at once, and assigning DTDFileName writes
    // one. Both can raise an Exception.
    b.prop(
        "TemplateDTDFileName", [](M* m) { return m->TemplateDTDFileName; },
        [](M* m, const QString& v) { m->SetTemplateDTDFileName(v); });
    b.prop(
        "DTDFileName", [](M* m) { return m->DTDFileName; },
        [](M* m, const QString& v) { m->SetDTDFileName(v); });
    b.prop(
        "Error", [](M* m) { return m->Error; }, [](M* m, qint32 v) { m->Error = v; });
    b.prop(
         "RootElement", [](M* m) -> TElement* { return m->RootElement; },
         [](M* m, TElement* v) { m->RootElement = dynamic_cast<TDTDModelElement*>(v); })
        .never();
    b.prop(
         "ActualElement", [](M* m) -> TElement* { return m->ActualElement; },
         [](M* m, TElement* v) { m->ActualElement = dynamic_cast<TDTDModelElement*>(v); })
        .never();
}

// Runs before the base class destructor. Cutting the links between declarations first means that
// cycles such as A listing B and B listing A are gone when the list and its declarations are
// freed.
TDTDModel::~TDTDModel()
{
    if (!m_elements) return;
    for (int i = 0; i < m_elements->Count(); ++i)
        if (auto* d = dynamic_cast<TDTDModelElement*>(m_elements->Get(i))) d->Unlink();
}

TDTDElements* TDTDModel::DTDElements()
{
    if (!m_elements) {
        m_elements = new TDTDElements();
        AddElement(m_elements);
    }
    return m_elements;
}

Txs_SimpleTypes* TDTDModel::xs_SimpleTypes()
{
    if (!m_simpleTypes) {
        m_simpleTypes = new Txs_SimpleTypes();
        AddElement(m_simpleTypes);
    }
    return m_simpleTypes;
}

void TDTDModel::Setxs_SimpleTypes(Txs_SimpleTypes* types)
{
    if (types == m_simpleTypes) return;
    ExchangeFieldElement(m_simpleTypes, types);
}

// Finds the declaration or creates it, and makes it the actual one. The first declaration asked
// for while RootElement is null becomes the root, so the order of calls decides the root.
TDTDModelElement* TDTDModel::GetDTDElement(const QString& aName)
{
    // A shortcut for repeated requests of one name, which saves the linear search.
    if (ActualElement && ActualElement->GetName() == aName) return ActualElement;
    TDTDModelElement* d = DTDElements()->Find(aName);
    if (!d) {
        d = new TDTDModelElement();
        d->SetName(aName);
        DTDElements()->AddElement(d);
    }
    ActualElement = d;
    if (!RootElement) RootElement = d;
    return d;
}

// Never creates a declaration, but does move ActualElement: a failed search sets it to null.
TDTDModelElement* TDTDModel::FindDTDElement(const QString& aName)
{
    if (ActualElement && ActualElement->GetName() == aName) return ActualElement;
    ActualElement = DTDElements()->Find(aName);
    return ActualElement;
}

// Unlike GetDTDElement this leaves RootElement and ActualElement alone, so a type requested early
// does not become the root.
TDTDModelElement* TDTDModel::GetType(const QString& aName)
{
    if (TDTDModelElement* d = DTDElements()->Find(aName)) return d;
    auto* t = new Txs_Type();
    t->SetName(aName);
    DTDElements()->AddElement(t);
    return t;
}

// Finds or adds, so a simple type can be referred to before its definition is read, and later
// calls with the name get the same object.
Txs_AttributeType* TDTDModel::AddSimleType(const QString& aName)
{
    Txs_SimpleTypes* types = xs_SimpleTypes();
    for (int i = 0; i < types->Count(); ++i)
        if (auto* t = dynamic_cast<Txs_AttributeType*>(types->Get(i)))
            if (t->GetName() == aName) return t;
    auto* t = new Txs_AttributeType();
    t->SetName(aName);
    types->AddElement(t);
    return t;
}

void TDTDModel::SetTemplateDTDFileName(const QString& name)
{
    TemplateDTDFileName = ExpandRootPath(name);
    // Emptied before the file is looked at. A missing file sets Error and ends here with no lines
    // and without ProcessDTD; a file that exists but cannot be opened raises an Exception.
    DTD.clear();
    QFile f(TemplateDTDFileName);
    if (!f.exists()) {
        Error = 1;
        return;
    }
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Soubor ") + TemplateDTDFileName + QStringLiteral(" nelze číst: ")
            + f.errorString());
    const QString text = QString::fromUtf8(f.readAll());
    // "\r\n" stands first among the alternatives, so a Windows line end counts as one break and
    // not as two.
    DTD = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    ProcessDTD();
}

// Writes the DTD lines as they stand; declarations added or changed in the model do not reach the
// file. DTDFileName is set first and keeps the new name even when the write raises an Exception.
void TDTDModel::SetDTDFileName(const QString& name)
{
    DTDFileName = name;
    dx::paths::TSaveFile f(name);
    if (!f.open(QIODevice::WriteOnly) || f.write(DTD.join(QStringLiteral("\r\n")).toUtf8()) < 0
        || !f.commit())
        throw Exception(
            QStringLiteral("Soubor ") + name + QStringLiteral(" nelze zapsat: ") + f.errorString());
}

// Rebuilds the declarations from the DTD lines, each line being read by itself: a declaration has
// to begin on its line, and continuation lines are not joined to it.
void TDTDModel::ProcessDTD()
{
    if (m_elements) {
        // Same order as in the destructor: unlink the declarations, then free the list that holds
        // them. RootElement and ActualElement point into that list and so are reset below.
        for (int i = 0; i < m_elements->Count(); ++i)
            if (auto* d = dynamic_cast<TDTDModelElement*>(m_elements->Get(i))) d->Unlink();
        FreeElement(m_elements);
        m_elements = nullptr;
    }
    RootElement = nullptr;
    ActualElement = nullptr;
    for (const QString& line : DTD) {
        const qsizetype bang = line.indexOf(QLatin1Char('!'));
        // Only blanks may stand before "<", and only blanks between it and "!"; other lines are
        // skipped.
        if (bang < 0 || line.left(bang).trimmed() != QLatin1String("<")) continue;
        qsizetype at = bang + 1;
        // Skips spaces, returns the text up to the next stop character and leaves at on that
        // character, so successive calls walk along the line.
        const auto word = [&](const QString& stops) {
            while (at < line.size() && line[at] == QLatin1Char(' ')) ++at;
            const qsizetype from = at;
            while (at < line.size() && !stops.contains(line[at])) ++at;
            return line.mid(from, at - from);
        };
        const QString keyword = word(QStringLiteral(" "));
        if (keyword.startsWith(QLatin1String("--"))) continue;
        // Only element and attribute declarations name an element: an
        // entity or a notation declared so makes no element declaration.
        if (keyword != QLatin1String("ELEMENT") && keyword != QLatin1String("ATTLIST")) continue;
        const QString name = word(QStringLiteral(" "));
        if (name.isEmpty()) continue;
        // Called before the children are read, so the root is the first element declared and not
        // its first child. The declaration exists even if the rest of the line is missing.
        TDTDModelElement* element = GetDTDElement(name);
        if (at >= line.size()) continue;
        if (keyword == QLatin1String("ELEMENT")) {
            while (at < line.size() && line[at] == QLatin1Char(' ')) ++at;
            // Content without a parenthesis, such as EMPTY, leaves the element without children.
            if (at >= line.size() || line[at] != QLatin1Char('(')) continue;
            ++at;
            // Reads one child per round. For "(B, C*)" the first round stops at the comma with
            // "B"; the second trims " C" to "C", stops at the star, runs on to the closing
            // parenthesis and ends.
            while (at < line.size()) {
                const qsizetype from = at;
                while (at < line.size() && !QStringLiteral(")*+,?").contains(line[at])) ++at;
                const QString child = line.mid(from, at - from).trimmed();
                const QChar end = at < line.size() ? line[at] : QChar();
                if (!child.isEmpty()) {
                    TDTDModelElement* c = GetDTDElement(child);
                    element->AddChildDeclaration(c);
                    // GetDTDElement has just made the child the actual element, so this puts the
                    // declared one back.
                    ActualElement = element;
                }
                if (end == QLatin1Char('*') || end == QLatin1Char('+') || end == QLatin1Char('?')) {
                    while (at < line.size() && line[at] != QLatin1Char(')') && line[at] != QLatin1Char(','))
                        ++at;
                    if (at < line.size() && line[at] == QLatin1Char(')')) break;
                    ++at;
                    continue;
                }
                // A null character means the line ended without ")". The children read so far are
                // kept: "(E, F" gives E and F.
                if (end == QLatin1Char(')') || end.isNull()) break;
                ++at;
            }
        } else if (keyword == QLatin1String("ATTLIST")) {
            // For "<!ATTLIST A X CDATA #REQUIRED>" this adds X to A with no value; the type and
            // the default that follow are not stored.
            const QString attribute = word(QStringLiteral(" "));
            if (!attribute.isEmpty()) element->Attributes()->AddAttribute(attribute, QString());
        }
    }
}
