/*
 * Evaluates the parts of a script expression that reach data: variables, properties, steps between
 * elements, and calls of tools and procedures. Reading makes a new value that passes to the
 * receiver, and SetConstant takes over the value it is given. The ChainValue methods receive the
 * value of the operand before them, take it over, and turn the element it points to into the next
 * value. Operand operators belong to the operator they are set on. What goes wrong is thrown as a
 * run-time error with a RunErr code, so values have to be held by a guard before the first check.
 */
#include "script/block/access.h"

#include "core/model/registry.h"
#include "script/block/errors.h"
#include "script/block/runtree.h"

#include <memory>

KAVRA_IMPLEMENT(TVariable, "OilAccess")
KAVRA_IMPLEMENT(TNormalVariable, "OilAccess")
KAVRA_IMPLEMENT(TCalledVariable, "OilAccess")
KAVRA_IMPLEMENT(TPropVariable, "OilAccess")
KAVRA_IMPLEMENT(TElementOperator, "OilAccess")
KAVRA_IMPLEMENT(TOwnerOperator, "OilAccess")
KAVRA_IMPLEMENT(TElementByNumberOperator, "OilAccess")
KAVRA_IMPLEMENT(TOwnerByNumberOperator, "OilAccess")
KAVRA_IMPLEMENT(TToolInputInfo, "OilAccess")
KAVRA_IMPLEMENT(TToolOperator, "OilAccess")
KAVRA_IMPLEMENT(TParametr, "OilAccess")
KAVRA_IMPLEMENT(TCaller, "OilAccess")
KAVRA_IMPLEMENT(TProcCaller, "OilAccess")

namespace {

// Sets an owned child of an entity, freeing the previous one.
template <class T> void SetOwnedChild(TEntity* owner, T*& field, T* node)
{
    // Without this, setting the same node again would free it and then add the freed node.
    if (field == node) return;
    T* old = field;
    field = node;
    if (old) owner->FreeElement(old);
    if (node) owner->AddElement(node);
}

// Frees a value nobody owns when the scope ends.
class TFreeOnExit {
public:
    // Works on a throw as well as on a return. Copying is ruled out because two guards would free
    // the same value twice.
    explicit TFreeOnExit(TTypeElement* v) : m_v(v) { }
    ~TFreeOnExit() { FreeOilValue(m_v); }
    TFreeOnExit(const TFreeOnExit&) = delete;
    TFreeOnExit& operator=(const TFreeOnExit&) = delete;

private:
    TTypeElement* m_v;
};

bool IsStringKind(TTypeKind k) { return k == tkString || k == tkLString || k == tkWString || k == tkUString; }
bool IsCharKind(TTypeKind k) { return k == tkChar || k == tkWChar; }

// The element an element-valued operand points to; run-time error 2 when
// it yields none, no pointer or nil.
TElement* PointedElement(TTypeElement* v)
{
    if (!v || v->GetTyp() != _Pointer) throw TRunTimeError(RunErr::NotExpressible);
    TElement* e = v->GetAsElement();
    if (!e) throw TRunTimeError(RunErr::NotExpressible);
    return e;
}

}  // namespace

void CopyOilValue(TTypeElement& item, const TTypeElement& value)
{
    // The target's type decides and the target keeps it: an integer value put into a _Float item
    // is read through GetAsFloat. Types without a case of their own, _Byte and _Other, go over as
    // text.
    switch (item.GetTyp()) {
    case _Boolean:
        item.SetAsBoolean(value.GetAsBoolean());
        break;
    case _Char:
        item.SetAsChar(value.GetAsChar());
        break;
    case _Float:
        item.SetAsFloat(value.GetAsFloat());
        break;
    case _String:
        item.SetAsString(value.GetAsString());
        break;
    case _Integer:
        item.SetAsInteger(value.GetAsInteger());
        break;
    case _Pointer:
        item.SetAsElement(value.GetAsElement());
        break;
    case _Byte:
    case _Other:
        item.SetAsString(value.GetAsString());
        break;
    }
}

// ---------------------------------------------------------------- variables

void TVariable::DoIt()
{
    TOilOperator::DoIt();
    SetOutputValue(Constant());
}

TTypeElement* TVariable::Constant() { return nullptr; }

// Nothing to store here, but the value is still taken over and freed, as in the classes that do
// store it. The caller must not use it afterwards.
void TVariable::SetConstant(TTypeElement* value) { FreeOilValue(value); }

void TVariable::GetTypeInfo()
{
    TOilTypeFlags& f = NewTypeList();
    const TType t = Typ();
    // _Other stands for a type not known beforehand, so the types from _Boolean to _Pointer are
    // all flagged as possible. Both this loop and the range test below rest on the order of the
    // TType values.
    if (t == _Other) {
        for (int i = _Boolean; i <= _Pointer; ++i) f[size_t(i)] = true;
    } else if (t >= _Boolean && t < _Other) {
        f[size_t(t)] = true;
    }
}

void TNormalVariable::DescribeClass(TClassBuilder<TNormalVariable>& b)
{
    b.prop(
        "VarIndex", [](TNormalVariable* v) { return v->VarIndex; },
        [](TNormalVariable* v, int i) { v->VarIndex = i; });
}

TTypeElement* TNormalVariable::ValueItem() const
{
    if (!m_block) return nullptr;
    // VarIndex counts from the block's StackIndex: with StackIndex 10 and VarIndex 2 this is stack
    // item 12. The operator itself holds no absolute position.
    return m_block->GetStackItem(m_block->StackIndex + VarIndex);
}

TTypeElement* TNormalVariable::Constant()
{
    TTypeElement* item = ValueItem();
    if (!item) throw TRunTimeError(RunErr::NotExpressible);
    // A copy, because the receiver frees what it gets; handing out the item itself would free the
    // variable on the stack.
    return item->SelfCopy();
}

void TNormalVariable::SetConstant(TTypeElement* value)
{
    // Stands before the checks so that the value is freed when one of them throws too.
    TFreeOnExit release(value);
    TTypeElement* item = ValueItem();
    if (!item || !value) throw TRunTimeError(RunErr::NotExpressible);
    // Checked here because CopyOilValue would store a pointer without looking at its class. Nil
    // passes unchecked. When the declared class name cannot be resolved, an instance is refused
    // rather than let in.
    if (value->GetTyp() == _Pointer && item->GetTyp() == _Pointer) {
        // Only an instance of the declared class (or nil) goes in.
        if (TElement* obj = value->GetAsElement()) {
            auto* p = dynamic_cast<TPointerElement*>(item);
            const TElementClass cls = p ? GetKavraClass(p->aClassName) : nullptr;
            if (!cls || !obj->InheritsFrom(cls)) throw TRunTimeError(RunErr::TypeMismatch);
        }
    }
    CopyOilValue(*item, *value);
}

// Without a block the type is _Other, which TVariable::GetTypeInfo takes as "may be anything".
TType TNormalVariable::Typ() const { return m_block ? m_block->GetVarType(VarIndex) : _Other; }

QString TNormalVariable::TypeName() const { return m_block ? m_block->GetVarTypeName(VarIndex) : QString(); }

TTypeElement* TCalledVariable::ValueItem() const
{
    // The slot holds a reference to the caller's item.
    TTypeElement* slot = TNormalVariable::ValueItem();
    // A slot that is no pointer, or points to something other than a value item, gives null, which
    // TNormalVariable's Constant and SetConstant answer with NotExpressible.
    if (!slot || slot->GetTyp() != _Pointer) return nullptr;
    return dynamic_cast<TTypeElement*>(slot->GetAsElement());
}

// ---------------------------------------------------------------- properties

void TPropVariable::DescribeClass(TClassBuilder<TPropVariable>& b)
{
    b.prop(
        "PropertyName", [](TPropVariable* v) { return v->PropertyName; },
        [](TPropVariable* v, const QString& s) { v->PropertyName = s; });
}

void TPropVariable::SetInitialExp(TOilOperator* op) { SetOwnedChild(this, m_initial, op); }

namespace {

// The element and property a property variable stands for; errors 2, 4, 5.
const TPropInfo& FindProperty(TOilOperator* initial, const QString& name, TElement*& element)
{
    if (!initial) throw TRunTimeError(RunErr::NotExpressible);
    // This value ends with the function while the caller goes on using element, so the value may
    // only point to its element and must not own it.
    TOilValue v(TakeOilValue(initial));
    element = PointedElement(v.get());
    const TPropInfo* p = element->ClassType().Prop(name);
    if (!p) throw TRunTimeError(RunErr::BadPropertyName);
    return *p;
}

}  // namespace

TTypeElement* ReadPropertyValue(TElement* element, const TPropInfo& prop)
{
    if (!prop.CanRead()) throw TRunTimeError(RunErr::UnusablePropertyType);
    const TTypeKind k = prop.kind;
    // Where the class supplies getOrdinal, the number is taken from it directly and get is not
    // called.
    if (k == tkInteger)
        return TIntegerElement::CreateValue(
            qint32(prop.getOrdinal ? prop.getOrdinal(prop, element) : PropValueOrdinal(prop.get(element))));
    if (IsCharKind(k)) return TCharElement::CreateValue(QChar(char16_t(PropValueOrdinal(prop.get(element)))));
    // An enumeration is readable just when the name of its current value is TRUE or FALSE in any
    // case: "True" gives a boolean true. Other names, or a property without enumInfo, end in the
    // error below.
    if (k == tkEnumeration) {
        const qint64 v = PropValueOrdinal(prop.get(element));
        const QString text = prop.enumInfo ? prop.enumInfo->NameOf(v).toUpper() : QString();
        if (text == QLatin1String("TRUE")) return TBooleanElement::CreateValue(true);
        if (text == QLatin1String("FALSE")) return TBooleanElement::CreateValue(false);
        throw TRunTimeError(RunErr::UnusablePropertyType);
    }
    if (k == tkFloat) return TFloatElement::CreateValue(PropValueFloat(prop.get(element)));
    if (IsStringKind(k)) return TStringElement::CreateValue(PropValueString(prop.get(element)));
    if (k == tkClass) return TPointerElement::CreateValue(PropValueElement(prop.get(element)));
    throw TRunTimeError(RunErr::UnusablePropertyType);
}

namespace {

// Writes a value already accepted for the property's kind, converted to it.
void WriteConverted(TElement* element, const TPropInfo& prop, const TTypeElement& value)
{
    // A property that cannot be written is left as it is without an error, unlike
    // ReadPropertyValue, which throws for one that cannot be read.
    if (!prop.CanWrite()) return;
    // The caller must have matched the value's type to the kind already, through
    // WritePropertyValue or PropKindAccepts; here the getters just convert.
    const TTypeKind k = prop.kind;
    if (k == tkInteger || k == tkInt64)
        prop.set(element, TPropValue(qint64(value.GetAsInteger())));
    else if (IsCharKind(k))
        prop.set(element, TPropValue(qint64(value.GetAsChar().unicode())));
    else if (k == tkEnumeration)
        prop.set(element, TPropValue(qint64(value.GetAsBoolean() ? 1 : 0)));
    else if (k == tkFloat)
        prop.set(element, TPropValue(value.GetAsFloat()));
    else if (IsStringKind(k))
        prop.set(element, TPropValue(value.GetAsString()));
    else if (k == tkClass && value.GetTyp() == _Pointer)
        prop.set(element, TPropValue(value.GetAsElement()));
    // A method property takes no value from a program: nothing is written.
}

}  // namespace

void WritePropertyValue(TElement* element, const TPropInfo& prop, const TTypeElement& value)
{
    // Two different errors come out of this: a kind not listed is UnusablePropertyType whatever
    // the value, a listed kind with the wrong type of value is TypeMismatch.
    const TTypeKind k = prop.kind;
    const TType t = value.GetTyp();
    bool fits = false;
    if (k == tkInteger)
        fits = IsIntegralType(t);
    else if (IsCharKind(k))
        fits = t == _Char;
    else if (k == tkEnumeration)
        fits = t == _Boolean;
    else if (k == tkFloat)
        fits = IsNumericType(t);
    else if (IsStringKind(k))
        fits = IsTextType(t);
    else if (k == tkClass)
        fits = t == _Pointer;
    else
        throw TRunTimeError(RunErr::UnusablePropertyType);
    if (!fits) throw TRunTimeError(RunErr::TypeMismatch);
    WriteConverted(element, prop, value);
}

// The check for tool inputs. It is wider than the one in WritePropertyValue, taking tkInt64 and
// method properties too, and answers false instead of throwing.
bool PropKindAccepts(TTypeKind kind, TType valueType)
{
    if (kind == tkInteger || kind == tkInt64) return IsIntegralType(valueType);
    if (IsCharKind(kind)) return valueType == _Char;
    if (kind == tkEnumeration) return valueType == _Boolean;
    if (kind == tkFloat) return IsNumericType(valueType);
    if (IsStringKind(kind)) return IsTextType(valueType);
    // _Other is accepted here, yet WriteConverted writes a class property from a _Pointer alone
    // and a method property not at all, so such an input leaves the property as it was.
    if (kind == tkClass || kind == tkMethod) return valueType == _Pointer || valueType == _Other;
    return false;
}

TTypeElement* TPropVariable::Constant() { return ChainValueOf(); }

namespace {

// Equal texts, at once when both share one buffer.
bool sameText(const QString& a, const QString& b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

}  // namespace

const TPropInfo* TPropVariable::property(TElement* element)
{
    const TElementClass cls = &element->ClassType();
    // The lookup is repeated when the class or the name differs from last time; the name has to be
    // compared because PropertyName can be set at any time. A name not found is remembered as null
    // too.
    if (cls != m_propClass || !sameText(PropertyName, m_propName)) {
        m_prop = cls->Prop(PropertyName);
        m_propClass = cls;
        // The copy shares its buffer with PropertyName, so the next sameText is normally settled
        // by comparing two pointers.
        m_propName = PropertyName;
    }
    return m_prop;
}

TTypeElement* TPropVariable::ChainValue(TTypeElement* first)
{
    // Takes first over before the checks, so that it is released when one of them throws.
    TOilValue v(first);
    if (!m_initial) throw TRunTimeError(RunErr::NotExpressible);
    TElement* element = PointedElement(v.get());
    const TPropInfo* p = property(element);
    if (!p) throw TRunTimeError(RunErr::BadPropertyName);
    return ReadPropertyValue(element, *p);
}

void TPropVariable::SetConstant(TTypeElement* value)
{
    TFreeOnExit release(value);
    TElement* element = nullptr;
    // The element and its property are looked up before the value is checked, so a wrong property
    // name is reported ahead of a missing value.
    const TPropInfo& p = FindProperty(m_initial, PropertyName, element);
    if (!value) throw TRunTimeError(RunErr::NotComputable);
    WritePropertyValue(element, p, *value);
}

void TPropVariable::GetTypeInfo() { TVariable::GetTypeInfo(); }

// ---------------------------------------------------------------- navigation

void TElementOperator::DescribeClass(TClassBuilder<TElementOperator>& b)
{
    b.prop(
        "ElementName", [](TElementOperator* o) { return o->ElementName; },
        [](TElementOperator* o, const QString& s) { o->ElementName = s; });
}

TTypeElement* TElementOperator::ChainValue(TTypeElement* first)
{
    TOilValue from(first);
    // The result of Step is wrapped as it is. Should it be null, the value is a nil pointer and no
    // error arises here; a following operator that needs an element refuses it in PointedElement.
    return TPointerElement::CreateValue(Step(PointedElement(from.get())));
}

TElement* TElementOperator::Step(TElement* from)
{
    auto* entity = dynamic_cast<TEntity*>(from);
    if (!entity) throw TRunTimeError(RunErr::NotEntity);
    return entity->FindElementName(ElementName);
}

void TElementOperator::GetTypeInfo() { NewTypeList()[_Pointer] = true; }

TElement* TOwnerOperator::Step(TElement* from)
{
    // Elements that keep the list of their owners.
    if (!from->Is<TOwnerElement>() && !from->Is<TOwnerEntity>()) throw TRunTimeError(RunErr::NotEntity);
    return from->FindOwnerName(ElementName);
}

void TElementByNumberOperator::SetPositionIndex(TOilOperator* op)
{
    // The same guard as in SetOwnedChild: freeing and adding one and the same operator would leave
    // a dangling one. The position is attached as a tool, not as an element, hence the separate
    // code.
    if (m_position == op) return;
    if (m_position) FreeTool(m_position);
    m_position = op;
    if (op) AddTool(op);
}

void TElementByNumberOperator::CleanOperands()
{
    TOilPtrOperator::CleanOperands();
    // The position is a second operand beside what the base class cleans; left out, it would keep
    // its data from the last evaluation.
    if (m_position) m_position->CleanData();
}

TTypeElement* TElementByNumberOperator::ChainValue(TTypeElement* first)
{
    TOilValue from(first);
    auto* entity = dynamic_cast<TEntity*>(PointedElement(from.get()));
    if (!entity) throw TRunTimeError(RunErr::NotEntity);
    // Evaluated after the entity has been checked, so when the first operand is no entity the
    // position's expression does not run at all.
    TOilValue pos(TakeOilValue(m_position));
    if (!pos || !IsIntegralType(pos->GetTyp())) throw TRunTimeError(RunErr::TypeMismatch);
    return TPointerElement::CreateValue(Step(entity, pos->GetAsInteger()));
}

TElement* TElementByNumberOperator::Step(TEntity* from, int position)
{
    // A position outside the children raises the list's own index error.
    return from->Get(position);
}

void TElementByNumberOperator::GetTypeInfo() { NewTypeList()[_Pointer] = true; }

TElement* TOwnerByNumberOperator::Step(TEntity* from, int position) { return from->GetOwnerEntity(position); }

// ---------------------------------------------------------------- tool calls

void TToolInputInfo::DescribeClass(TClassBuilder<TToolInputInfo>& b)
{
    b.prop(
        "PropIndex", [](TToolInputInfo* t) { return t->PropIndex; },
        [](TToolInputInfo* t, int i) { t->PropIndex = i; });
}

void TToolInputInfo::SetInputExpr(TOilOperator* op) { SetOwnedChild(this, m_expr, op); }

TEntity* TToolOperator::PropInputList()
{
    // Made on first use and added as an element. ChainValue looks at m_inputs itself, so a call
    // without inputs does not create the list.
    if (!m_inputs) {
        m_inputs = new TEntity();
        AddElement(m_inputs);
    }
    return m_inputs;
}

TToolInputInfo* TToolOperator::GetInputItem(int index)
{
    return dynamic_cast<TToolInputInfo*>(PropInputList()->Get(index));
}

void TToolOperator::GetTypeInfo() { NewTypeList()[_Pointer] = true; }

TTypeElement* TToolOperator::ChainValue(TTypeElement* firstValue)
{
    TElement* input = nullptr;
    TOilValue first(firstValue);
    // No first value at all means a tool without input, and a nil pointer passes as well; a value
    // of another type is refused.
    if (first) {
        if (first->GetTyp() != _Pointer) throw TRunTimeError(RunErr::InputMustBeElement);
        input = first->GetAsElement();
    }
    if (!ToolClass || !ToolClass->create) throw TRunTimeError(RunErr::NoTool);
    // Held by a unique_ptr because the class check and the input checks below may throw, and the
    // new tool must go then too.
    std::unique_ptr<TElement> made(ToolClass->create());
    auto* tool = dynamic_cast<TTool*>(made.get());
    if (!tool) throw TRunTimeError(RunErr::NoTool);
    tool->SetInput(input);
    const int n = m_inputs ? m_inputs->Count() : 0;
    for (int i = 0; i < n; ++i) {
        TToolInputInfo* info = GetInputItem(i);
        // An input without an expression is skipped, and the property keeps what the new tool
        // started with.
        if (!info || !info->InputExpr()) continue;
        // PropIndex counts from 1 and PropAt from 0: PropIndex 3 is PropAt(2).
        const TPropInfo* prop = ToolClass->PropAt(info->PropIndex - 1);
        TOilValue v(TakeOilValue(info->InputExpr()));
        // An unknown property, an expression without a value and a value of the wrong type are all
        // reported as TypeMismatch.
        if (!prop || !v || !PropKindAccepts(prop->kind, v->GetTyp()))
            throw TRunTimeError(RunErr::TypeMismatch);
        WriteConverted(tool, *prop, *v.get());
    }
    // Input and properties have to be set by now, as the tool works from them. Output is read
    // after the run and before made is destroyed at the return.
    tool->DoIt();
    // The tool goes; its output stays where the tool left it.
    return TPointerElement::CreateValue(tool->Output());
}

// ---------------------------------------------------------------- calls

void TParametr::DescribeClass(TClassBuilder<TParametr>& b)
{
    b.prop(
        "VarIndex", [](TParametr* p) { return p->VarIndex; }, [](TParametr* p, int i) { p->VarIndex = i; });
}

void TParametr::SetExpression(TOilOperator* op) { SetOwnedChild(this, m_expr, op); }

TNameEntity* TCaller::Parameters()
{
    if (!m_parameters) {
        m_parameters = new TNameEntity();
        m_parameters->SetName(QStringLiteral("Parametry"));
        AddElement(m_parameters);
    }
    return m_parameters;
}

void TProcCaller::DoIt()
{
    TOilOperator::DoIt();
    if (!m_proc) throw TLangError(RunErr::Internal);
    // The order matters: the procedure gets its parameters before it runs, and its result is taken
    // after the run. The list stays an element of this caller, so it serves the next call again.
    m_proc->SetParameters(Parameters());
    m_proc->DoIt();
    SetOutputValue(m_proc->TakeFuncResult());
}

void TProcCaller::GetTypeInfo()
{
    TOilTypeFlags& f = NewTypeList();
    // Just a function has a result; for a plain procedure no type is flagged.
    if (auto* func = dynamic_cast<TOilFunc*>(m_proc)) {
        // The result's type is looked up among the function's variables at index Calls. Unlike in
        // TVariable::GetTypeInfo, _Other is flagged as itself here and not spread over the other
        // types.
        const TType t = func->GetVarType(func->Calls);
        if (t >= _Boolean && t <= _Other) f[size_t(t)] = true;
    }
}
