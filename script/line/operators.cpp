/*
 * Evaluates the operator trees of script conditions and expressions. A node runs its operands
 * through RunAsOperand, reads the value elements they leave in m_value, sets a value of its own
 * and then lets the operands drop theirs through CleanData. A missing value is an ordinary
 * outcome, meaning that the types did not fit or nothing could be read, and Truth carries it as -1
 * beside 0 and 1. Leaves read constants or properties of the element under test, which comes from
 * a TShortList shared by the nodes of a tree. Separately from evaluation, GetTypeInfo works out
 * from the operands up which result types are possible. Long trees are walked and freed with
 * explicit stacks or loops in several places, so that depth does not use up the call stack.
 */
#include "script/line/operators.h"

#include "core/model/entity.h"
#include "core/model/properties.h"
#include "core/text/textutils.h"
#include "core/tools/world.h"

// Has to precede the header, which picks its function names by it. Width 16 matches the UTF-16
// units of QString, so texts are passed without conversion.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <QVarLengthArray>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

KAVRA_IMPLEMENT(TShortList, "Operators")
KAVRA_IMPLEMENT(TOperator, "Operators")
KAVRA_IMPLEMENT(TNoPtrOperator, "Operators")
KAVRA_IMPLEMENT(TOnePtrOperator, "Operators")
KAVRA_IMPLEMENT(TTwoPtrOperator, "Operators")
KAVRA_IMPLEMENT(TConstOperator, "Operators")
KAVRA_IMPLEMENT(TPropExistsOperator, "Operators")
KAVRA_IMPLEMENT(TReadPropOperator, "Operators")
KAVRA_IMPLEMENT(TClassIsOperator, "Operators")
KAVRA_IMPLEMENT(TIsAncestorOperator, "Operators")
KAVRA_IMPLEMENT(TAbsValOperator, "Operators")
KAVRA_IMPLEMENT(TRoundOperator, "Operators")
KAVRA_IMPLEMENT(TTruncOperator, "Operators")
KAVRA_IMPLEMENT(TCosOperator, "Operators")
KAVRA_IMPLEMENT(TSinOperator, "Operators")
KAVRA_IMPLEMENT(TArcTanOperator, "Operators")
KAVRA_IMPLEMENT(TExpOperator, "Operators")
KAVRA_IMPLEMENT(TFracOperator, "Operators")
KAVRA_IMPLEMENT(TLnOperator, "Operators")
KAVRA_IMPLEMENT(TOddOperator, "Operators")
KAVRA_IMPLEMENT(TSqrOperator, "Operators")
KAVRA_IMPLEMENT(TSqrtOperator, "Operators")
KAVRA_IMPLEMENT(TUnMinusOperator, "Operators")
KAVRA_IMPLEMENT(TNotOperator, "Operators")
KAVRA_IMPLEMENT(TNaBooleanOperator, "Operators")
KAVRA_IMPLEMENT(TNaCharOperator, "Operators")
KAVRA_IMPLEMENT(TNaByteOperator, "Operators")
KAVRA_IMPLEMENT(TNaFloatOperator, "Operators")
KAVRA_IMPLEMENT(TNaStringOperator, "Operators")
KAVRA_IMPLEMENT(TNaIntegerOperator, "Operators")
KAVRA_IMPLEMENT(TCondition, "Operators")
KAVRA_IMPLEMENT(TPlusOperator, "Operators")
KAVRA_IMPLEMENT(TMinusOperator, "Operators")
KAVRA_IMPLEMENT(TKratOperator, "Operators")
KAVRA_IMPLEMENT(TDelenoOperator, "Operators")
KAVRA_IMPLEMENT(TModOperator, "Operators")
KAVRA_IMPLEMENT(TDivOperator, "Operators")
KAVRA_IMPLEMENT(TAndOperator, "Operators")
KAVRA_IMPLEMENT(TOrOperator, "Operators")
KAVRA_IMPLEMENT(TIsOperator, "Operators")
KAVRA_IMPLEMENT(TSubstrOperator, "Operators")
KAVRA_IMPLEMENT(TCompareOperator, "Operators")
KAVRA_IMPLEMENT(TVetsiOperator, "Operators")
KAVRA_IMPLEMENT(TMensiOperator, "Operators")
KAVRA_IMPLEMENT(TVetsiRovnoOperator, "Operators")
KAVRA_IMPLEMENT(TMensiRovnoOperator, "Operators")
KAVRA_IMPLEMENT(TRovnoOperator, "Operators")
KAVRA_IMPLEMENT(TRuzneOperator, "Operators")

namespace {

// Type masks of the result-type query.
constexpr quint8 bit(TType t) { return quint8(1u << t); }
// Each value type is one bit, so a set of possible types fits in a byte and sets combine with |
// and &.
constexpr quint8 mB = bit(_Boolean), mC = bit(_Char), mY = bit(_Byte), mF = bit(_Float), mS = bit(_String),
                 mI = bit(_Integer);
// mAll also sets bits that have no name here; it stands for a result whose type is known only at
// run time.
constexpr quint8 mNum = mY | mF | mI, mWhole = mY | mI, mAll = 0xFF;

// Flag number i becomes bit i: flags 0 and 2 alone give 1 | 4 = 5.
quint8 maskOf(const TTypeFlags& f)
{
    quint8 m = 0;
    for (int i = 0; i < 8; ++i)
        if (f[size_t(i)]) m |= quint8(1u << i);
    return m;
}

inline bool isWhole(TType t) { return t == _Byte || t == _Integer; }
inline bool isNumeric(TType t) { return t == _Byte || t == _Float || t == _Integer; }
// A missing value answers _Other, so callers can test the type of an operand without a null check
// first.
inline TType typeOf(const TTypeElement* v) { return v ? v->GetTyp() : _Other; }

// Reads the text of a plain text value without copying it.
struct StringAccess : TStringElement {
    // Naming the member through a derived struct is what gives access to it when it is protected.
    // The resulting pointer still has the type of a TStringElement member and so can be applied to
    // plain text elements.
    static constexpr QString TStringElement::*value = &StringAccess::m_value;
};

// The text of a value, by reference when the value is a plain text element;
// otherwise copied into store.
const QString& textOf(const TTypeElement* v, QString& store)
{
    static const TClassInfo* const stringClass = &TStringElement::StaticClass();
    // Only the exact class takes the short way; a subclass might compute its text in GetAsString.
    // The reference returned is good only while the element, or store, is alive and unchanged.
    if (&v->ClassType() == stringClass) return static_cast<const TStringElement*>(v)->*StringAccess::value;
    store = v->GetAsString();
    return store;
}

// Runs an operand's DoIt for its parent (see m_quiet).
struct TQuiet {
    // The destructor clears the flag also when DoIt throws. It sets false instead of the former
    // value, so two guards must not hold the same flag at once.
    explicit TQuiet(bool& flag) : f(flag) { f = true; }
    ~TQuiet() { f = false; }
    bool& f;
};

// The plain value classes a constant reads without virtual calls.
enum : quint8 { ccOther, ccInteger, ccFloat, ccString, ccBoolean };
// Compares class addresses exactly. A subclass answers ccOther, which keeps the qualified,
// non-virtual calls made elsewhere from bypassing an override.
quint8 plainValueClass(const TTypeElement* v)
{
    if (!v) return ccOther;
    const TClassInfo* c = &v->ClassType();
    if (c == &TIntegerElement::StaticClass()) return ccInteger;
    if (c == &TFloatElement::StaticClass()) return ccFloat;
    if (c == &TStringElement::StaticClass()) return ccString;
    if (c == &TBooleanElement::StaticClass()) return ccBoolean;
    return ccOther;
}

// A value element seen as a scalar (its text by reference when it can).
void scalarOf(const TTypeElement* v, TScalar& s)
{
    // The value must not be null. The type decides which fields are filled: whole types set both
    // whole and num, so they can be compared with a float, while a float sets num alone.
    s.type = v->GetTyp();
    switch (s.type) {
    case _Byte:
    case _Integer:
        s.whole = v->GetAsInteger();
        s.num = double(s.whole);
        break;
    case _Float:
        s.num = v->GetAsFloat();
        break;
    case _String:
        // May point into the element itself, so the scalar must not be used after the element's
        // value is released.
        s.text = &textOf(v, s.store);
        break;
    case _Char:
        s.whole = v->GetAsChar().unicode();
        break;
    case _Pointer:
        // Comparisons use the handle number in whole; element is kept for callers that need the
        // object.
        s.whole = qint64(v->GetAsNativeInt());
        s.element = v->GetAsElement();
        break;
    case _Boolean:
        s.whole = v->GetAsBoolean() ? 1 : 0;
        break;
    default:
        break;
    }
}

// Accepts the program's own Boolean enumeration and also one merely named Boolean in any case.
// Other enumerations, and properties without enumeration data, answer false.
bool isBooleanEnum(const TPropInfo& prop)
{
    return prop.enumInfo
        && (prop.enumInfo == &BooleanEnumInfo()
            || prop.enumInfo->typeName.compare(QLatin1String("Boolean"), Qt::CaseInsensitive) == 0);
}

// The search starts with the class itself, so a class counts as its own ancestor. A null class
// answers false.
bool classOrAncestorNamed(const TClassInfo* cls, const QString& name)
{
    for (; cls; cls = cls->parent)
        if (cls->name.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

// ---- TShortList ---------------------------------------------------------------

void TShortList::throwIndex(int index) { throw EListError(index); }

TShortList::~TShortList()
{
    // Every owner lets go of the table before it disappears.
    while (!m_owners.empty()) {
        TEntity* owner = m_owners.back();
        // If RemoveElement did not lead back to RemoveOwner, the size is unchanged and the entry
        // is taken out directly. Without that check the loop could meet the same owner forever.
        const size_t before = m_owners.size();
        if (owner) owner->RemoveElement(this);
        if (m_owners.size() == before) RemoveOwner(owner);
    }
}

// An index outside the list answers null instead of raising an error.
TEntity* TShortList::GetOwnerEntity(int index) const
{
    return index >= 0 && index < int(m_owners.size()) ? m_owners[size_t(index)] : nullptr;
}

void TShortList::AddOwner(TEntity* owner)
{
    // The size before the push is the place the owner is about to take, so the map entry has to be
    // made first.
    m_ownerAt.emplace(owner, m_owners.size());
    m_owners.push_back(owner);
}

// Finds the place through the map instead of searching the list, which matters when each node of a
// large tree owns the table. The order of owners is not kept: removing A from A, B, C leaves C, B.
// An unknown owner is ignored.
void TShortList::RemoveOwner(TEntity* owner)
{
    const auto it = m_ownerAt.find(owner);
    if (it == m_ownerAt.end()) return;
    const size_t at = it->second;
    // Erased before the moved owner is looked up. With A, B, A and place 0 removed, the moved
    // owner is A again, and only its entry for place 2 may be left to be changed to 0.
    m_ownerAt.erase(it);
    const size_t last = m_owners.size() - 1;
    if (at != last) {
        // The last owner moves into the freed place.
        TEntity* moved = m_owners[last];
        // One owner can have several places; only the entry that names the last place is to be
        // redirected.
        auto range = m_ownerAt.equal_range(moved);
        for (auto e = range.first; e != range.second; ++e)
            if (e->second == last) {
                e->second = at;
                break;
            }
        m_owners[at] = moved;
    }
    m_owners.pop_back();
}

// The first match in list order wins. As RemoveOwner reorders the list, the answer among several
// matching owners can change after a removal.
TEntity* TShortList::FindOwnerClass(TElementClass cls) const
{
    for (TEntity* o : m_owners)
        if (o && o->InheritsFrom(cls)) return o;
    return nullptr;
}

// Names are compared with case.
TEntity* TShortList::FindOwnerName(const QString& name) const
{
    for (TEntity* o : m_owners)
        if (o && o->GetName() == name) return o;
    return nullptr;
}

void TShortList::extendTo(int index, TElement* item)
{
    // New places up to the index are filled with the same item: with two items and index 4, places
    // 2, 3 and 4 all get it. An index already present has only its own item replaced.
    if (index < 0) throw EListError(index);
    while (int(FList.size()) < index + 1) FList.push_back(item);
    FList[size_t(index)] = item;
}

// ---- TOperator ------------------------------------------------------------------

void TOperator::DescribeClass(TClassBuilder<TOperator>& b)
{
    b.prop("FirstOperator", &TOperator::GetFirstOperator, &TOperator::SetFirstOperator);
    b.prop("SecondOperator", &TOperator::GetSecondOperator, &TOperator::SetSecondOperator);
    b.prop("FirstResult", &TOperator::GetFirstResult, &TOperator::SetFirstResult).never();
    b.prop("SecondResult", &TOperator::GetSecondResult, &TOperator::SetSecondResult).never();
    b.prop("ParamsIndex", &TOperator::GetParamsIndex, &TOperator::SetParamsIndex);
    b.prop("ParamsTable", &TOperator::GetParamsTable, &TOperator::SetParamsTable).never();
}

// A spare that somebody has adopted is left to its owner; only unowned ones are deleted here.
TOperator::~TOperator()
{
    for (TTypeElement*& s : m_spare) {
        if (s && s->NoOwners()) delete s;
        s = nullptr;
    }
}

// An output set from outside also becomes the node's value, provided it is a value element. For
// another kind of element m_value is null while m_outputSet still records that Output names
// something.
void TOperator::SetOutput(TElement* e)
{
    TTool::SetOutput(e);
    m_outputSet = e != nullptr;
    m_value = dynamic_cast<TTypeElement*>(e);
    m_valueIsSpare = false;
    // When the element is one of this node's spares it must be marked so, or DropValue would
    // delete it and leave its slot pointing at freed memory.
    for (TTypeElement* s : m_spare)
        if (s && s == m_value) m_valueIsSpare = true;
}

// Tells whether this node and its whole subtree consist of the listed classes. The answer is
// stored per node in m_inPlace: negative for not yet known, 0 for no, 1 for yes.
bool TOperator::EvaluatesInPlace()
{
    static const TClassInfo* const plain[] = {&TConstOperator::StaticClass(), &TCondition::StaticClass(),
        &TPlusOperator::StaticClass(), &TMinusOperator::StaticClass(), &TKratOperator::StaticClass(),
        &TDelenoOperator::StaticClass(), &TModOperator::StaticClass(), &TDivOperator::StaticClass(),
        &TAndOperator::StaticClass(), &TOrOperator::StaticClass(), &TNotOperator::StaticClass(),
        &TVetsiOperator::StaticClass(), &TMensiOperator::StaticClass(), &TVetsiRovnoOperator::StaticClass(),
        &TMensiRovnoOperator::StaticClass(), &TRovnoOperator::StaticClass(), &TRuzneOperator::StaticClass()};
    auto ownClassIsPlain = [](TOperator* n) {
        // Exact classes only: a subclass may evaluate in another way.
        const TClassInfo* c = &n->ClassType();
        bool ok = std::find(std::begin(plain), std::end(plain), c) != std::end(plain);
        if (ok && c == &TConstOperator::StaticClass()) {
            // A constant's value is a plain value element (or a variable's).
            const TTypeElement* v = static_cast<TConstOperator*>(n)->GetConstant();
            ok = !v || plainValueClass(v) != ccOther || &v->ClassType() == &TPointerElement::StaticClass();
        }
        return ok;
    };
    // Operands are worked out before their parent, from an explicit stack:
    // a long chain does not deepen the call stack.
    std::vector<TOperator*> pending {this};
    // A node stays on the stack until both operands have an answer and is then met a second time.
    // For a + b the sum is met first, pushes a and b, and is settled once they are done.
    while (!pending.empty()) {
        TOperator* n = pending.back();
        if (n->m_inPlace >= 0) {
            pending.pop_back();
            continue;
        }
        // One node outside the list settles the answer, so its operands need not be looked at.
        if (!ownClassIsPlain(n)) {
            n->m_inPlace = 0;
            pending.pop_back();
            continue;
        }
        bool waiting = false;
        bool ok = true;
        for (TOperator* o : {n->GetFirstOperator(), n->GetSecondOperator()}) {
            if (!o) continue;
            if (o->m_inPlace < 0) {
                pending.push_back(o);
                waiting = true;
            } else if (o->m_inPlace == 0) {
                ok = false;
            }
        }
        // The answer may be drawn only when neither operand is still open, even if one of them has
        // already said no.
        if (waiting) continue;
        n->m_inPlace = ok ? 1 : 0;
        pending.pop_back();
    }
    return m_inPlace == 1;
}

// Answered once from the exact class and kept in m_link. A class may be listed only if its DoIt
// hands a linked first operand to RunAsOperand, where m_ready is taken back. Otherwise the flag
// would stay set and a later run would be skipped. AND and OR are absent because they answer
// through Truth and have a loop of their own in chainTruth.
bool TOperator::chainLink()
{
    if (m_link < 0) {
        static const TClassInfo* const links[] = {&TPlusOperator::StaticClass(),
            &TMinusOperator::StaticClass(), &TKratOperator::StaticClass(), &TDelenoOperator::StaticClass(),
            &TModOperator::StaticClass(), &TDivOperator::StaticClass(), &TIsOperator::StaticClass(),
            &TSubstrOperator::StaticClass(), &TVetsiOperator::StaticClass(), &TMensiOperator::StaticClass(),
            &TVetsiRovnoOperator::StaticClass(), &TMensiRovnoOperator::StaticClass(),
            &TRovnoOperator::StaticClass(), &TRuzneOperator::StaticClass()};
        m_link = std::find(std::begin(links), std::end(links), &ClassType()) != std::end(links) ? 1 : 0;
    }
    return m_link == 1;
}

// The next link is the first operand, and only if both nodes are links, so a chain follows left
// operands only.
TOperator* TOperator::chainNext()
{
    if (!chainLink()) return nullptr;
    TOperator* first = GetFirstOperator();
    return first && first->chainLink() ? first : nullptr;
}

void TOperator::RunAsOperand(TOperator* op)
{
    // The flag is good for one run: it is cleared as it is used, and the value left by the earlier
    // run is then read by the parent.
    if (op->m_ready) {
        // Ran already, as a link of the chain its parent heads.
        op->m_ready = false;
        return;
    }
    // A long left-deep chain of operators (a sum of many terms) runs from
    // its deepest link up, each link's value left for its parent, instead
    // of each link running the one below it: the stack does not grow with
    // the chain's length. Every link runs exactly as its parent would have
    // run it, and in the same order.
    constexpr int kLongChain = 32;
    // Counts the links below this node and gives up at the limit, so the check costs at most 32
    // steps. A sum of 33 terms has 31 links below its top and recurses; one of 34 terms has 32 and
    // takes the loop.
    int links = 0;
    for (TOperator* n = op->chainNext(); n && links < kLongChain; n = n->chainNext()) ++links;
    if (links >= kLongChain) {
        std::vector<TOperator*> chain;
        for (TOperator* n = op->chainNext(); n; n = n->chainNext()) chain.push_back(n);
        try {
            // Deepest link first. When the link above it then runs, its RunAsOperand finds m_ready
            // set and returns at once, so each link goes only one level deep.
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                TOperator* link = *it;
                {
                    TQuiet quiet(link->m_quiet);
                    link->DoIt();
                }
                link->m_ready = true;
            }
        } catch (...) {
            // Links that ran but were never consumed would otherwise be skipped by the next
            // evaluation, which would read old values.
            for (TOperator* link : chain) link->m_ready = false;
            throw;
        }
    }
    // The node itself runs last; if a chain was worked off, its first operand is already marked
    // ready.
    TQuiet quiet(op->m_quiet);
    op->DoIt();
}

// The general form, for nodes without a shorter way: run the node, read a boolean value as 0 or 1,
// and answer -1 when there is no value or one of another type. The value is dropped before
// returning, so callers have nothing to clean.
int TOperator::Truth()
{
    RunAsOperand(this);
    const int r = (m_value && m_value->GetTyp() == _Boolean) ? int(m_value->GetAsBoolean()) : -1;
    CleanData();
    return r;
}

void TOperator::SetValue(TTypeElement* v, bool spare)
{
    m_value = v;
    // A null value is never marked as a spare, so DropValue has no slot to look after.
    m_valueIsSpare = spare && v;
    // Output names nothing unless m_outputSet: clearing it again is nothing.
    if ((!m_quiet || m_outputSet) && (v || m_outputSet)) {
        TTool::SetOutput(v);
        m_outputSet = v != nullptr;
    }
}

void TOperator::SetBoolean(bool v)
{
    auto* e = MakeValue<TBooleanElement>();
    e->TBooleanElement::SetAsBoolean(v);  // MakeValue made exactly this class
    // An operand's value is marked as a spare, to be filled again in the next run. The value of a
    // root is not, since DropValue first has to see whether somebody has taken it over.
    SetValue(e, m_isOperand);
}

void TOperator::SetInteger(qint32 v)
{
    auto* e = MakeValue<TIntegerElement>();
    e->TIntegerElement::SetAsInteger(v);  // MakeValue made exactly this class
    SetValue(e, m_isOperand);
}

void TOperator::SetFloat(double v)
{
    auto* e = MakeValue<TFloatElement>();
    e->TFloatElement::SetAsFloat(v);  // MakeValue made exactly this class
    SetValue(e, m_isOperand);
}

void TOperator::SetString(const QString& v)
{
    auto* e = MakeValue<TStringElement>();
    e->SetAsString(v);
    SetValue(e, m_isOperand);
}

void TOperator::SetString(QString&& v)
{
    auto* e = MakeValue<TStringElement>();
    // Moves the text into the element, so a freshly built result is not copied. The source text is
    // left without a defined content.
    e->*StringAccess::value = std::move(v);
    SetValue(e, m_isOperand);
}

void TOperator::SetChar(QChar v)
{
    auto* e = MakeValue<TCharElement>();
    e->SetAsChar(v);
    SetValue(e, m_isOperand);
}

void TOperator::SetByte(quint8 v)
{
    auto* e = MakeValue<TByteElement>();
    e->SetAsByte(v);
    SetValue(e, m_isOperand);
}

void TOperator::SetPointer(TElement* el)
{
    auto* e = MakeValue<TPointerElement>();
    e->SetAsElement(el);
    SetValue(e, m_isOperand);
}

// For whole results worked out in double so that they cannot overflow: 2147483647 + 1 arrives as
// 2147483648, lies outside the 32-bit range and is stored as a float.
void TOperator::SetWhole(double v)
{
    if (v >= double(INT_MIN) && v <= double(INT_MAX))
        SetInteger(qint32(v));
    else
        SetFloat(v);
}

// Ends the use of the current value. A spare stays in its slot for the next run unless it was
// adopted. Another value is deleted if nobody owns it, though a root first tries to keep it. A
// value with an owner, such as a constant, is only let go.
void TOperator::DropValue()
{
    if (TTypeElement* v = m_value) {
        if (m_valueIsSpare) {
            // Somebody adopted the value: it is no longer ours to reuse.
            if (!v->NoOwners())
                for (TTypeElement*& s : m_spare)
                    if (s == v) s = nullptr;
        } else if (v->NoOwners()) {
            if (m_isOperand || !KeepRootValue(v)) delete v;
        }
    }
    m_value = nullptr;
    m_valueIsSpare = false;
    // Output must not go on naming a value that was just deleted or is about to be filled anew.
    if (m_outputSet) {
        TTool::SetOutput(nullptr);
        m_outputSet = false;
    }
}

// Turns an unowned root value into a spare, so that evaluating the same tree repeatedly need not
// create a new element each time. False means it was not kept and the caller still has to delete
// it.
bool TOperator::KeepRootValue(TTypeElement* v)
{
    // Only the exact classes MakeValue makes, each in its own slot.
    const TClassInfo* c = &v->ClassType();
    int slot = -1;
    if (c == &TIntegerElement::StaticClass())
        slot = spareSlot<TIntegerElement>();
    else if (c == &TBooleanElement::StaticClass())
        slot = spareSlot<TBooleanElement>();
    else if (c == &TFloatElement::StaticClass())
        slot = spareSlot<TFloatElement>();
    else if (c == &TStringElement::StaticClass())
        slot = spareSlot<TStringElement>();
    else if (c == &TCharElement::StaticClass())
        slot = spareSlot<TCharElement>();
    else if (c == &TByteElement::StaticClass())
        slot = spareSlot<TByteElement>();
    else if (c == &TPointerElement::StaticClass())
        slot = spareSlot<TPointerElement>();
    // An occupied slot is not overwritten: the spare in it would be lost without being deleted.
    if (slot < 0 || m_spare[size_t(slot)]) return false;
    m_spare[size_t(slot)] = v;
    return true;
}

// ---- TNoPtrOperator --------------------------------------------------------------

TNoPtrOperator::~TNoPtrOperator() = default;

void TNoPtrOperator::SetParamsTable(TShortList* table)
{
    // Giving the same table again has to do nothing, since releasing it first could destroy the
    // table about to be added.
    if (table == FParamsTable) return;
    TShortList* old = FParamsTable;
    // The field changes before the old table is freed, so it does not name a freed table in the
    // meantime.
    FParamsTable = table;
    if (old) FreeElement(old);
    if (table) AddElement(table);
}

// A node without a table makes an empty one on first use and owns it through AddElement. Merely
// asking therefore changes the node.
TShortList* TNoPtrOperator::GetParamsTable()
{
    if (!FParamsTable) {
        FParamsTable = new TShortList();
        AddElement(FParamsTable);
    }
    return FParamsTable;
}

// No list at all and a type outside 0 to 7 both answer false.
bool TNoPtrOperator::GetTypeItem(TType t) const
{
    return FTypeList && t >= 0 && t < 8 && (*FTypeList)[size_t(t)];
}

void TNoPtrOperator::SetTypeItem(TType t, bool flag)
{
    if (t < 0 || t >= 8) return;
    // A list made here starts with all flags false, so setting one type leaves the others
    // excluded.
    if (!FTypeList) FTypeList = std::make_unique<TTypeFlags>();
    (*FTypeList)[size_t(t)] = flag;
}

// Replaces any earlier list, so a reference or pointer got from the node before this call is no
// longer valid.
TTypeFlags& TNoPtrOperator::NewTypeList()
{
    FTypeList = std::make_unique<TTypeFlags>();
    FTypeList->fill(false);
    return *FTypeList;
}

void TNoPtrOperator::SetParamItem(int index, TElement* item) { GetParamsTable()->SetItem(index, item); }

TElement* TNoPtrOperator::GetParamItem(int index) { return GetParamsTable()->GetItem(index); }

TElement* TNoPtrOperator::ElementUnderTest()
{
    // Goes through GetParamsTable only when there is no table yet, which then creates one.
    return (FParamsTable ? FParamsTable : GetParamsTable())->GetItem(FIndex);
}

void TNoPtrOperator::CleanData() { DropValue(); }

// False means that no operand types allow a result: a text constant minus an integer constant
// gives an empty mask. The lists are needed only during the question and are dropped for the whole
// tree afterwards.
bool TNoPtrOperator::TypeCheck()
{
    GetTypeInfo();
    const bool any = FTypeList && maskOf(*FTypeList) != 0;
    ClearTypeInfo();
    return any;
}

// The cautious default: a class that does not say what it gives may give anything.
void TNoPtrOperator::GetTypeInfo() { NewTypeList().fill(true); }

void TNoPtrOperator::ClearTypeInfo()
{
    // Every node of the tree, from an explicit stack.
    FTypeList.reset();
    std::vector<TOperator*> pending;
    for (TOperator* o : {GetFirstOperator(), GetSecondOperator()})
        if (o) pending.push_back(o);
    while (!pending.empty()) {
        TOperator* n = pending.back();
        pending.pop_back();
        auto* node = dynamic_cast<TNoPtrOperator*>(n);
        // An operator not derived from TNoPtrOperator has no list reachable from here, so it
        // clears itself.
        if (!node) {
            n->ClearTypeInfo();
            continue;
        }
        // Resets the list directly. Calling ClearTypeInfo on the node would walk its subtree
        // again, although its operands are pushed just below.
        node->FTypeList.reset();
        for (TOperator* o : {n->GetFirstOperator(), n->GetSecondOperator()})
            if (o) pending.push_back(o);
    }
}

namespace {
// Writes all eight flags, including the false ones, so that nothing remains of an earlier answer.
void setMask(TOperator* op, quint8 m)
{
    for (int i = 0; i < 8; ++i) op->SetTypeItem(TType(i), (m >> i) & 1);
}
}  // namespace

// ---- TOnePtrOperator / TTwoPtrOperator --------------------------------------------

void TOnePtrOperator::ReplaceOperand(TOperator*& slot, TTypeElement*& result, TOperator* op)
{
    // The operand already in place must not go through the steps below, which would free it before
    // adding it again.
    if (op == slot) return;
    TOperator* old = slot;
    slot = op;
    // The result pointer was borrowed from the old operand, whose value may disappear with it.
    result = nullptr;
    if (old) FreeTool(old);
    if (op) {
        AddTool(op);
        // From now on its results are kept as spares of the operand, and it no longer tries to
        // keep a root value.
        op->SetIsOperand(true);
    }
}

namespace {
// Operands waiting to be freed while a tree is being freed; null otherwise.
thread_local std::vector<TOperator*>* t_toFree = nullptr;
}  // namespace

// Frees an operand without nesting destructors, so a tree of many thousands of links can be
// deleted. Only the outermost call runs the loop; destructors started by it find t_toFree set and
// append their operands instead.
void TOnePtrOperator::ReleaseOperand(TOperator*& slot)
{
    TOperator* op = slot;
    slot = nullptr;
    if (!op) return;
    RemoveTool(op);
    // An operand that something else still owns is only detached here.
    if (!op->NoOwners()) return;
    if (t_toFree) {
        // Freed by the loop below, after this node: its own operands join
        // the list instead of being freed inside its destructor.
        t_toFree->push_back(op);
        return;
    }
    std::vector<TOperator*> toFree {op};
    t_toFree = &toFree;
    while (!toFree.empty()) {
        // Deleting a node can append more entries, so the next one is taken off the list before
        // the delete.
        TOperator* next = toFree.back();
        toFree.pop_back();
        delete next;
    }
    // The list is a local variable; leaving the pointer set would make the next release append to
    // a vector that no longer exists.
    t_toFree = nullptr;
}

TOnePtrOperator::~TOnePtrOperator()
{
    FFirstResult = nullptr;
    ReleaseOperand(FFirstOperator);
}

TTwoPtrOperator::~TTwoPtrOperator()
{
    // The second operand goes first, as this destructor runs before that of the base class, which
    // releases the first operand.
    FSecondResult = nullptr;
    ReleaseOperand(FSecondOperator);
}

void TOnePtrOperator::SetFirstOperator(TOperator* op) { ReplaceOperand(FFirstOperator, FFirstResult, op); }

void TOnePtrOperator::SetParamsTable(TShortList* table)
{
    // Every node of the tree, from an explicit stack.
    TNoPtrOperator::SetParamsTable(table);
    // Each node of the tree becomes an owner of the one table, which is why TShortList keeps a map
    // from owners to places.
    std::vector<TOperator*> pending;
    for (TOperator* o : {GetFirstOperator(), GetSecondOperator()})
        if (o) pending.push_back(o);
    while (!pending.empty()) {
        TOperator* n = pending.back();
        pending.pop_back();
        auto* node = dynamic_cast<TNoPtrOperator*>(n);
        if (!node) {
            n->SetParamsTable(table);
            continue;
        }
        // The qualified call sets the table on this node alone; the virtual one would walk the
        // subtree once more for every node in it.
        node->TNoPtrOperator::SetParamsTable(table);
        for (TOperator* o : {n->GetFirstOperator(), n->GetSecondOperator()})
            if (o) pending.push_back(o);
    }
}

// The result is borrowed from the operand and is valid only until CleanOperands. It is null when
// there is no operand or the operand gave no value.
void TOnePtrOperator::EvaluateFirst()
{
    if (FFirstOperator) {
        RunAsOperand(FFirstOperator);
        FFirstResult = FFirstOperator->m_value;
    } else {
        FFirstResult = nullptr;
    }
}

// To be called once the node's own value has been worked out, since the operand may delete or
// reuse the element behind FFirstResult.
void TOnePtrOperator::CleanOperands()
{
    if (FFirstOperator) FFirstOperator->CleanData();
    FFirstResult = nullptr;
}

// Works out the operand's types first and returns a copy of them. Without an operand no type is
// possible, which makes the mask 0.
TTypeFlags TOnePtrOperator::FirstTypes()
{
    TTypeFlags f {};
    if (FFirstOperator) {
        FFirstOperator->GetTypeInfo();
        if (TTypeFlags* t = FFirstOperator->GetTypeList()) f = *t;
    }
    return f;
}

// The default for one operand is to pass its types through; classes that convert or restrict
// replace this.
void TOnePtrOperator::GetTypeInfo() { setMask(this, maskOf(FirstTypes())); }

void TTwoPtrOperator::SetFirstOperator(TOperator* op)
{
    TOnePtrOperator::SetFirstOperator(op);
    // The stored answer about two constant operands depends on both operands, so changing either
    // one makes it unknown again.
    m_constOperands = -1;
}

void TTwoPtrOperator::SetSecondOperator(TOperator* op)
{
    m_constOperands = -1;
    ReplaceOperand(FSecondOperator, FSecondResult, op);
}

void TTwoPtrOperator::SetParamsTable(TShortList* table) { TOnePtrOperator::SetParamsTable(table); }

void TTwoPtrOperator::EvaluateSecond()
{
    // Without a first value the second operand is not run at all, since the pair could not give a
    // result anyway.
    if (FSecondOperator && FFirstResult) {
        RunAsOperand(FSecondOperator);
        FSecondResult = FSecondOperator->m_value;
    } else {
        FSecondResult = nullptr;
    }
}

void TTwoPtrOperator::CleanOperands()
{
    TOnePtrOperator::CleanOperands();
    if (FSecondOperator) FSecondOperator->CleanData();
    FSecondResult = nullptr;
}

// The short way for two number constants: fills a and b without running the operands in the
// general manner. Answers false when either operand is not a constant or not a plain integer or
// float, and the caller then evaluates as usual. With run false the two constants are left
// untouched.
bool TTwoPtrOperator::constNumbers(TNumber& a, TNumber& b, bool run)
{
    if (m_constOperands < 0) {
        const TClassInfo* constClass = &TConstOperator::StaticClass();
        // Needs the exact class on both sides, because the static casts below rely on it.
        m_constOperands = FFirstOperator && FSecondOperator && &FFirstOperator->ClassType() == constClass
            && &FSecondOperator->ClassType() == constClass;
    }
    if (!m_constOperands) return false;
    auto* x = static_cast<TConstOperator*>(FFirstOperator);
    auto* y = static_cast<TConstOperator*>(FSecondOperator);
    auto number = [](const TConstOperator* c, TNumber& n) {
        // The numbers are read anew on each call; only the class of the constant is remembered, as
        // the element's value may change between runs.
        switch (c->m_constClass) {
        case ccInteger:
            n.whole = true;
            n.i = static_cast<const TIntegerElement*>(c->FConst)->TIntegerElement::GetAsInteger();
            // Filling f as well lets a mixed pair be computed in float: 2 + 0.5 uses 2.0 and 0.5.
            n.f = n.i;  // GetAsFloat of an integer
            return true;
        case ccFloat:
            n.whole = false;
            n.f = static_cast<const TFloatElement*>(c->FConst)->TFloatElement::GetAsFloat();
            return true;
        default:
            return false;
        }
    };
    if (!number(x, a) || !number(y, b)) return false;
    if (!run) return true;
    // Running a constant shows its value to this parent (again: one that
    // shows it already is left as it is); letting go of it is nothing.
    if (x->m_value != x->FConst) {
        TQuiet quiet(x->m_quiet);
        x->TConstOperator::DoIt();
    }
    if (y->m_value != y->FConst) {
        TQuiet quiet(y->m_quiet);
        y->TConstOperator::DoIt();
    }
    // No result is borrowed on this path, so no pointer from an earlier evaluation may remain
    // either.
    FFirstResult = nullptr;
    FSecondResult = nullptr;
    return true;
}

// The counterpart of FirstTypes: a missing second operand likewise leaves no type possible.
TTypeFlags TTwoPtrOperator::SecondTypes()
{
    TTypeFlags f {};
    if (FSecondOperator) {
        FSecondOperator->GetTypeInfo();
        if (TTypeFlags* t = FSecondOperator->GetTypeList()) f = *t;
    }
    return f;
}

// ---- Leaves -----------------------------------------------------------------------

void TConstOperator::DescribeClass(TClassBuilder<TConstOperator>& b)
{
    b.prop("Constant", &TConstOperator::GetConstant, &TConstOperator::SetConstant);
}

void TConstOperator::SetConstant(TTypeElement* value)
{
    if (value == FConst) return;
    TTypeElement* old = FConst;
    FConst = value;
    // Determined once here, so that later reads can go by m_constClass and call the exact class
    // directly.
    m_constClass = plainValueClass(value);
    // A node still showing the old constant has to let go of it before that element is freed.
    if (m_value == old) SetValue(nullptr, false);
    if (old) FreeElement(old);
    if (value) AddElement(value);
}

// The constant is owned by this node through AddElement, so DropValue finds an owner and does not
// delete it. For the same reason it is not marked as a spare.
void TConstOperator::DoIt() { SetValue(FConst, false); }

// True says that the question was answered without running the node; has tells whether there is a
// value. With no constant has is false and the scalar stays as it was.
bool TConstOperator::LeafScalar(TScalar& s, bool& has)
{
    has = FConst != nullptr;
    // What scalarOf answers, read straight from the plain value classes.
    switch (m_constClass) {
    case ccInteger:
        s.type = _Integer;
        s.whole = static_cast<const TIntegerElement*>(FConst)->TIntegerElement::GetAsInteger();
        s.num = double(s.whole);
        break;
    case ccFloat:
        s.type = _Float;
        s.num = static_cast<const TFloatElement*>(FConst)->TFloatElement::GetAsFloat();
        break;
    case ccString:
        s.type = _String;
        // Points at the constant's own text, so comparing with a long constant copies nothing.
        s.text = &(static_cast<const TStringElement*>(FConst)->*StringAccess::value);
        break;
    case ccBoolean:
        s.type = _Boolean;
        s.whole = static_cast<const TBooleanElement*>(FConst)->TBooleanElement::GetAsBoolean() ? 1 : 0;
        break;
    default:
        if (FConst) scalarOf(FConst, s);
        break;
    }
    return true;
}

void TConstOperator::GetTypeInfo()
{
    // A script variable (owned elsewhere too) may hold any value later.
    if (!FConst || FConst->GetOwnersCount() > 1)
        setMask(this, mAll);
    else
        setMask(this, bit(FConst->GetTyp()));
}

void TPropExistsOperator::DescribeClass(TClassBuilder<TPropExistsOperator>& b)
{
    b.prop(
         "SimpleMode", [](TPropExistsOperator* o) { return o->FSimpleMode; },
         [](TPropExistsOperator* o, bool v) { o->FSimpleMode = v; })
        .never();
    b.prop(
         "aElement", [](TPropExistsOperator* o) { return o->FaElement; },
         [](TPropExistsOperator* o, TElement* v) { o->FaElement = v; })
        .never();
    b.prop(
         "aPropName", [](TPropExistsOperator* o) { return o->FaPropName; },
         [](TPropExistsOperator* o, const QString& v) { o->FaPropName = v; })
        .never();
}

// In simple mode DoIt asks about this element and name instead of an operand. The element is
// stored as a bare pointer, without ownership, and has to outlive the runs that use it.
void TPropExistsOperator::Set_SimpleMode(bool mode, TElement* element, const QString& name)
{
    FSimpleMode = mode;
    FaElement = element;
    FaPropName = name;
}

void TPropExistsOperator::DoIt()
{
    SetValue(nullptr, false);
    if (FSimpleMode) {
        // A missing element or an empty name gives no value here, not false.
        if (FaElement && !FaPropName.isEmpty())
            SetBoolean(FaElement->ClassType().PropIndexOf(FaPropName) >= 0);
        return;
    }
    EvaluateFirst();
    if (typeOf(FFirstResult) == _String) {
        const QString name = FFirstResult->GetAsString();
        // An empty name is answered false even without an element under test; any other name needs
        // an element, or there is no value.
        if (name.isEmpty()) {
            SetBoolean(false);
        } else if (TElement* e = ElementUnderTest()) {
            SetBoolean(e->ClassType().PropIndexOf(name) >= 0);
        }
    }
    CleanOperands();
}

void TPropExistsOperator::GetTypeInfo()
{
    // Called so that the operand works out its own types; the result here is boolean whatever they
    // are.
    FirstTypes();
    setMask(this, mB);
}

void TReadPropOperator::DescribeClass(TClassBuilder<TReadPropOperator>& b)
{
    b.prop("ComparedName", &TReadPropOperator::GetComparedName, &TReadPropOperator::SetComparedName);
    b.prop("Vars", &TReadPropOperator::GetVars, &TReadPropOperator::SetVars).never();
    b.prop("LocalVars", &TReadPropOperator::GetLocalVars, &TReadPropOperator::SetLocalVars).never();
}

// Splits a path into object steps and a final property name. A dot ends a step, while a backslash
// throws away what was collected since the last dot. For example "a.b\c.d" gives the steps a and c
// and the property d.
void TReadPropOperator::SetComparedName(const QString& name)
{
    FComparedName = name;
    m_steps.clear();
    QString token;
    for (QChar c : name) {
        if (c == QLatin1Char('.')) {
            m_steps.append(token);
            token.clear();
        } else if (c == QLatin1Char('\\')) {
            token.clear();
        } else {
            token.append(c);
        }
    }
    m_propName = token;
    // The remembered class, property and first variable belonged to the old name.
    m_cacheClass = nullptr;
    m_cacheProp = nullptr;
    m_firstVar = 0;
    m_firstVarSeen = 0;
}

// The variables are held by handle and looked up at each use, so the node keeps no direct pointer
// to an entity that might be deleted meanwhile.
TEntity* TReadPropOperator::GetVars() const { return dynamic_cast<TEntity*>(ElementFromHandle(FVars)); }
void TReadPropOperator::SetVars(TEntity* vars) { FVars = ElementHandle(vars); }
TEntity* TReadPropOperator::GetLocalVars() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(FLocalVars));
}
void TReadPropOperator::SetLocalVars(TEntity* vars) { FLocalVars = ElementHandle(vars); }

// Follows one step of the path and answers null when nothing fits. The first token may name WORLD
// or a variable. Otherwise the order is a published object property, then a property whose text is
// an element handle, then a child element of that name. An earlier match hides the later ones.
TElement* TReadPropOperator::Step(TElement* element, const QString& token, bool first)
{
    if (first) {
        // Compared with case, and before the variables, so a variable called WORLD cannot be
        // reached as the first step.
        if (token == QLatin1String("WORLD")) return World();
        TElement* var = nullptr;
        // The answer of the last look-up while no variable was declared
        // since and the variable found is alive.
        const bool known = m_firstVarSeen == dx::cmdline::g_scopeChanges
            && (!m_firstVar || (var = ElementFromHandle(m_firstVar)) != nullptr);
        if (!known) {
            // Local variables come first and hide those of the same name in the wider scope.
            if (TEntity* local = GetLocalVars()) var = local->FindElementName(token);
            if (!var) {
                TEntity* vars = GetVars();
                if (vars && !vars->NoElements()) var = vars->FindElementName(token);
            }
            // A failed search is remembered too, as 0, so a first token that is no variable is not
            // looked up again until g_scopeChanges moves.
            m_firstVar = var ? ElementHandle(var) : 0;
            m_firstVarSeen = dx::cmdline::g_scopeChanges;
        }
        if (var) {
            auto* tv = dynamic_cast<TTypeElement*>(var);
            // A pointer variable stands for the element it points to. If it points to nothing the
            // answer is null and the path ends, without trying the properties.
            if (tv && tv->GetTyp() == _Pointer) return tv->GetAsElement();
            return var;
        }
    }
    if (TElement* o = GetPublishedObjectProp(element, token)) return o;
    // Zero means no handle, so such a property falls through to the search among child elements.
    if (const int handle = ParseIntText(element->GetPropertyStringByName(token)); handle != 0)
        if (TElement* r = ElementFromHandle(handle)) return r;
    if (auto* ent = dynamic_cast<TEntity*>(element))
        if (TElement* child = ent->FindElementName(token)) return child;
    return nullptr;
}

// That a class does not have the property is remembered as well, as a null m_cacheProp, so a long
// run over such elements does not search each time.
bool TReadPropOperator::Publishes(TElement* element, const TPropInfo*& prop)
{
    // Elements under test are mostly of one class: remember the answer.
    const TClassInfo* cls = &element->ClassType();
    if (cls != m_cacheClass) {
        m_cacheClass = cls;
        m_cacheProp = m_propName.isEmpty() ? nullptr : cls->Prop(m_propName);
    }
    prop = m_cacheProp;
    return prop != nullptr;
}

// Reads through the general getter. False means that this kind of property gives no value, and
// Read then does not try the name instead.
bool TReadPropOperator::ReadPublished(TElement* element, const TPropInfo& prop, TScalar& s)
{
    if (!prop.CanRead()) return false;
    TPropValue v = prop.get(element);
    switch (prop.kind) {
    case tkInteger:
    case tkInt64: {
        const qint64 n = PropValueOrdinal(v);
        // A number that does not fit 32 bits becomes a float: 3000000000 is given as 3.0E9 in num,
        // in line with SetWhole.
        s.type = (n >= INT_MIN && n <= INT_MAX) ? _Integer : _Float;
        s.whole = n;
        s.num = double(n);
        return true;
    }
    case tkChar:
    case tkWChar:
        s.type = _String;
        // A character is given as a text of length one, so it can be compared with text constants.
        s.store = QString(QChar(char16_t(PropValueOrdinal(v))));
        s.text = &s.store;
        return true;
    case tkEnumeration:
        if (isBooleanEnum(prop)) {
            s.type = _Boolean;
            s.whole = PropValueOrdinal(v) != 0 ? 1 : 0;
            return true;
        }
        // The values of other enumerations are not offered to expressions.
        return false;
    case tkFloat:
        s.type = _Float;
        if (const double* d = std::get_if<double>(&v))
            s.num = *d;
        else
            s.num = PropValueFloat(v);
        return true;
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
        s.type = _String;
        if (QString* t = std::get_if<QString>(&v))
            s.store = std::move(*t);
        else
            s.store = PropValueString(v);
        s.text = &s.store;
        return true;
    case tkClass:
        s.type = _Pointer;
        s.element = PropValueElement(v);
        // The handle is what equality and order of pointers are decided by.
        s.whole = ElementHandle(s.element);
        return true;
    default:
        return false;
    }
}

// False only says that there is no direct reader for this property; the caller then goes through
// ReadPublished, so both must agree on the type they give.
bool TReadPropOperator::ReadDirect(TElement* element, const TPropInfo& prop, TScalar& s)
{
    // The same values as ReadPublished below, through the property's direct
    // readers: no std::function, no TPropValue, a text by reference when
    // the getter hands out the element's own.
    switch (prop.kind) {
    case tkInteger:
    case tkInt64: {
        if (!prop.getOrdinal) return false;
        const qint64 n = prop.getOrdinal(prop, element);
        s.type = (n >= INT_MIN && n <= INT_MAX) ? _Integer : _Float;
        s.whole = n;
        s.num = double(n);
        return true;
    }
    case tkEnumeration:
        if (!prop.getOrdinal || !isBooleanEnum(prop)) return false;
        s.type = _Boolean;
        s.whole = prop.getOrdinal(prop, element) != 0 ? 1 : 0;
        return true;
    case tkFloat:
        if (!prop.getFloat) return false;
        s.type = _Float;
        s.num = prop.getFloat(prop, element);
        return true;
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
        if (!prop.getText) return false;
        s.type = _String;
        // The getter may return the element's own text or fill s.store. SetScalar tells the two
        // apart by comparing addresses.
        s.text = &prop.getText(prop, element, s.store);
        return true;
    default:
        return false;  // the rarer kinds go the general way
    }
}

// For names that the class does not publish, where only a text is available. If the text reads as
// a number the scalar becomes one: _Integer when it parses as a whole number, otherwise _Float. An
// empty text stays a text.
void TReadPropOperator::ReadByName(TElement* element, TScalar& s)
{
    s.store = element->GetPropertyStringByName(m_propName);
    s.text = &s.store;
    s.type = _String;
    if (!s.store.isEmpty() && IsFloatText(s.store)) {
        bool ok = false;
        const int n = ParseWholeInt(s.store, ok);
        if (ok) {
            s.type = _Integer;
            s.whole = n;
            s.num = n;
        } else {
            s.type = _Float;
            s.num = TextToFloat(s.store);
        }
    }
}

// The common way to a property for DoIt, LeafScalar and comparisons: take the element under test,
// follow the steps, then read. False means no value.
bool TReadPropOperator::Read(TScalar& s)
{
    TElement* element = FParamsTable ? FParamsTable->GetItem(FIndex) : ElementUnderTest();
    if (!m_steps.isEmpty())
        for (qsizetype i = 0; element && i < m_steps.size(); ++i)
            element = Step(element, m_steps.at(i), i == 0);
    if (!element) return false;
    // Publishes, with the answer for the class asked about last at hand.
    const TPropInfo* prop = m_cacheProp;
    // If the class is the remembered one, prop already holds its answer, possibly null. Otherwise
    // Publishes refreshes the memory and fills prop.
    if (&element->ClassType() != m_cacheClass && !Publishes(element, prop)) prop = nullptr;
    if (prop) {
        if (prop->CanRead() && ReadDirect(element, *prop, s)) return true;
        // A published property decides the outcome even when it cannot be read; ReadByName is only
        // for names the class does not know.
        return ReadPublished(element, *prop, s);
    }
    ReadByName(element, s);
    return true;
}

void TReadPropOperator::SetScalar(TScalar& s)
{
    switch (s.type) {
    case _Integer:
        // The cast loses nothing, as the readers choose _Integer only for numbers within 32 bits.
        SetInteger(qint32(s.whole));
        break;
    case _Float:
        SetFloat(s.num);
        break;
    case _String:
        // The text may be the element's own (read by reference): copy it then.
        if (s.text == &s.store)
            SetString(std::move(s.store));
        else
            SetString(*s.text);
        break;
    case _Boolean:
        SetBoolean(s.whole != 0);
        break;
    case _Pointer:
        SetPointer(s.element);
        break;
    default:
        break;
    }
}

void TReadPropOperator::DoIt()
{
    SetValue(nullptr, false);
    TScalar s;
    if (Read(s)) SetScalar(s);
}

// Lets a comparison read the property without creating a value element. A failed read is still an
// answer: true with has set to false.
bool TReadPropOperator::LeafScalar(TScalar& s, bool& has)
{
    has = Read(s);
    return true;
}

// The element and its property are known only at run time, so no type can be excluded.
void TReadPropOperator::GetTypeInfo() { setMask(this, mAll); }

void TClassIsOperator::DoIt()
{
    SetValue(nullptr, false);
    EvaluateFirst();
    if (typeOf(FFirstResult) == _String) {
        // Only the element's own class counts, ignoring case. Without an element, or with a name
        // that is not a text, there is no value.
        if (TElement* e = ElementUnderTest())
            SetBoolean(e->ClassType().name.compare(FFirstResult->GetAsString(), Qt::CaseInsensitive) == 0);
    }
    CleanOperands();
}

void TClassIsOperator::GetTypeInfo()
{
    FirstTypes();
    setMask(this, mB);
}

void TIsAncestorOperator::DoIt()
{
    SetValue(nullptr, false);
    EvaluateFirst();
    if (typeOf(FFirstResult) == _String) {
        // Here the walk goes up through the parents, so the name of a base class answers true as
        // well.
        if (TElement* e = ElementUnderTest())
            SetBoolean(classOrAncestorNamed(&e->ClassType(), FFirstResult->GetAsString()));
    }
    CleanOperands();
}

void TIsAncestorOperator::GetTypeInfo()
{
    FirstTypes();
    setMask(this, mB);
}

// ---- One-operand operators ----------------------------------------------------------

namespace {
// Result masks of the one-operand functions from the operand's mask.
quint8 unaryMask(quint8 a, quint8 wholeTo, quint8 floatTo, quint8 byteTo)
{
    // Collects the result types for each operand type that is possible. For the absolute value of
    // something that is an integer or a byte this gives integer, float and byte.
    quint8 r = 0;
    if (a & mI) r |= wholeTo;
    if (a & mF) r |= floatTo;
    if (a & mY) r |= byteTo;
    return r;
}
}  // namespace

// The frame shared by the one-operand functions. The compute step is called even without an
// operand value, then with null and _Other, so it has to check the type before using the element.
// It must not keep the element, which is released right after.
template <class Compute> void TOnePtrOperator::EvaluateUnary(Compute&& compute)
{
    SetValue(nullptr, false);
    EvaluateFirst();
    const TTypeElement* a = FFirstResult;
    compute(a, typeOf(a));
    CleanOperands();
}

void TAbsValOperator::DoIt()
{
    EvaluateUnary([this](const TTypeElement* a, TType ta) {
        // Worked out in double, because -2147483648 has no positive 32-bit counterpart: the result
        // 2147483648 is stored as a float by SetWhole.
        if (ta == _Byte)
            SetByte(a->GetAsByte());
        else if (ta == _Float)
            SetFloat(std::fabs(a->GetAsFloat()));
        else if (ta == _Integer)
            SetWhole(std::fabs(double(a->GetAsInteger())));
    });
}
// An integer operand lists float too, for that one value.
void TAbsValOperator::GetTypeInfo() { setMask(this, unaryMask(maskOf(FirstTypes()), mI | mF, mF, mY)); }

void TRoundOperator::DoIt()
{
    EvaluateUnary([this](const TTypeElement* a, TType ta) {
        if (ta == _Byte)
            SetByte(a->GetAsByte());
        else if (ta == _Integer)
            SetInteger(a->GetAsInteger());
        else if (ta == _Float) {
            const double f = a->GetAsFloat();
            // So 2.5 gives 2 and 3.5 gives 4. Infinities and NaN have no whole value and leave the
            // result missing, while a number beyond 32 bits stays a float.
            if (std::isfinite(f)) SetWhole(std::nearbyint(f));  // halves to the even neighbour
        }
    });
}
void TRoundOperator::GetTypeInfo() { setMask(this, unaryMask(maskOf(FirstTypes()), mI, mI | mF, mY)); }

void TTruncOperator::DoIt()
{
    EvaluateUnary([this](const TTypeElement* a, TType ta) {
        if (ta == _Byte)
            SetByte(a->GetAsByte());
        else if (ta == _Integer)
            SetInteger(a->GetAsInteger());
        else if (ta == _Float) {
            const double f = a->GetAsFloat();
            // Cuts towards zero: -2.7 gives -2.
            if (std::isfinite(f)) SetWhole(std::trunc(f));
        }
    });
}
void TTruncOperator::GetTypeInfo() { setMask(this, unaryMask(maskOf(FirstTypes()), mI, mI | mF, mY)); }

// For functions with a float result: whole operands are converted first, and an argument outside
// the domain gives no value instead of NaN or an infinity.
template <class Function, class Domain> void TOnePtrOperator::EvaluateFloat(Function f, Domain domain)
{
    EvaluateUnary([&](const TTypeElement* a, TType ta) {
        if (!isNumeric(ta)) return;
        const double x = a->GetAsFloat();
        if (domain(x)) SetFloat(f(x));
    });
}

namespace {
constexpr auto anywhere = [](double) { return true; };
}  // namespace

void TCosOperator::DoIt()
{
    EvaluateFloat([](double x) { return std::cos(x); }, anywhere);
}
void TCosOperator::GetTypeInfo() { setMask(this, (maskOf(FirstTypes()) & mNum) ? mF : 0); }

void TSinOperator::DoIt()
{
    EvaluateFloat([](double x) { return std::sin(x); }, anywhere);
}
void TSinOperator::GetTypeInfo() { setMask(this, (maskOf(FirstTypes()) & mNum) ? mF : 0); }

void TArcTanOperator::DoIt()
{
    EvaluateFloat([](double x) { return std::atan(x); }, anywhere);
}
void TArcTanOperator::GetTypeInfo() { setMask(this, (maskOf(FirstTypes()) & mNum) ? mF : 0); }

void TExpOperator::DoIt()
{
    EvaluateFloat([](double x) { return std::exp(x); }, anywhere);
}
void TExpOperator::GetTypeInfo() { setMask(this, (maskOf(FirstTypes()) & mNum) ? mF : 0); }

void TFracOperator::DoIt()
{
    // Keeps the sign of the operand: -2.25 gives -0.25.
    EvaluateFloat([](double x) { return x - std::trunc(x); }, anywhere);
}
void TFracOperator::GetTypeInfo() { setMask(this, (maskOf(FirstTypes()) & mNum) ? mF : 0); }

void TSqrOperator::DoIt()
{
    // The result is a float for whole operands too, so 3 gives 9.0, and there is no 32-bit limit
    // to watch.
    EvaluateFloat([](double x) { return x * x; }, anywhere);
}
void TSqrOperator::GetTypeInfo() { setMask(this, (maskOf(FirstTypes()) & mNum) ? mF : 0); }

void TLnOperator::DoIt()
{
    // Zero and negative numbers are outside the domain. NaN fails the test as well, since every
    // such comparison with it is false.
    EvaluateFloat([](double x) { return std::log(x); }, [](double x) { return x > 0; });
}
void TLnOperator::GetTypeInfo() { setMask(this, (maskOf(FirstTypes()) & mNum) ? mF : 0); }

void TSqrtOperator::DoIt()
{
    // Zero is allowed here, unlike for the logarithm.
    EvaluateFloat([](double x) { return std::sqrt(x); }, [](double x) { return x >= 0; });
}
void TSqrtOperator::GetTypeInfo() { setMask(this, (maskOf(FirstTypes()) & mNum) ? mF : 0); }

void TOddOperator::DoIt()
{
    EvaluateUnary([this](const TTypeElement* a, TType ta) {
        // Testing the lowest bit also works for negative numbers: -3 & 1 is 1, whereas -3 % 2
        // would be -1.
        if (isWhole(ta)) SetBoolean((a->GetAsInteger() & 1) != 0);
    });
}
void TOddOperator::GetTypeInfo() { setMask(this, (maskOf(FirstTypes()) & mWhole) ? mB : 0); }

void TUnMinusOperator::DoIt()
{
    EvaluateUnary([this](const TTypeElement* a, TType ta) {
        if (isWhole(ta))
            SetWhole(-double(a->GetAsInteger()));
        else if (ta == _Float)
            SetFloat(-a->GetAsFloat());
    });
}
void TUnMinusOperator::GetTypeInfo() { setMask(this, unaryMask(maskOf(FirstTypes()), mI | mF, mF, mI)); }

// Turns 0 into 1 and 1 into 0; an unknown answer stays unknown instead of becoming true. The
// operand's Truth drops its own value, so there is nothing to clean here.
int TNotOperator::Truth()
{
    const int a = FFirstOperator ? FFirstOperator->Truth() : -1;
    return a < 0 ? -1 : 1 - a;
}

void TNotOperator::DoIt()
{
    SetValue(nullptr, false);
    // For an unknown answer the node is left without a value.
    if (const int t = Truth(); t >= 0) SetBoolean(t == 1);
}
void TNotOperator::GetTypeInfo() { setMask(this, (maskOf(FirstTypes()) & mB) ? mB : 0); }

void TNaBooleanOperator::DoIt()
{
    EvaluateUnary([this](const TTypeElement* a, TType ta) {
        // Floats and texts are not converted and give no value.
        if (ta == _Boolean || ta == _Byte || ta == _Integer) SetBoolean(a->GetAsBoolean());
    });
}
void TNaBooleanOperator::GetTypeInfo() { setMask(this, (maskOf(FirstTypes()) & (mB | mY | mI)) ? mB : 0); }

void TNaCharOperator::DoIt()
{
    EvaluateUnary([this](const TTypeElement* a, TType ta) {
        // Only a byte or a character converts; a larger whole number gives no value even when it
        // would fit.
        if (ta == _Char || ta == _Byte) SetChar(a->GetAsChar());
    });
}
void TNaCharOperator::GetTypeInfo() { setMask(this, (maskOf(FirstTypes()) & (mC | mY)) ? mC : 0); }

void TNaByteOperator::DoIt()
{
    EvaluateUnary([this](const TTypeElement* a, TType ta) {
        if (ta == _Boolean || ta == _Char || ta == _Byte || ta == _Integer) SetByte(a->GetAsByte());
    });
}
void TNaByteOperator::GetTypeInfo() { setMask(this, (maskOf(FirstTypes()) & (mB | mC | mY | mI)) ? mY : 0); }

void TNaFloatOperator::DoIt()
{
    EvaluateUnary([this](const TTypeElement* a, TType ta) {
        // Characters and booleans are left out. How a text is read as a number is up to GetAsFloat
        // of the element.
        if (ta == _Byte || ta == _Float || ta == _String || ta == _Integer) SetFloat(a->GetAsFloat());
    });
}
void TNaFloatOperator::GetTypeInfo() { setMask(this, (maskOf(FirstTypes()) & (mY | mF | mS | mI)) ? mF : 0); }

void TNaIntegerOperator::DoIt()
{
    EvaluateUnary([this](const TTypeElement* a, TType ta) {
        // Floats and texts are accepted, booleans are not. The mask below has to list the same
        // types.
        if (ta == _Char || ta == _Byte || ta == _Float || ta == _String || ta == _Integer)
            SetInteger(a->GetAsInteger());
    });
}
void TNaIntegerOperator::GetTypeInfo()
{
    setMask(this, (maskOf(FirstTypes()) & (mC | mY | mF | mS | mI)) ? mI : 0);
}

// Always a value: a text for the first six value types, else the empty text.
void TNaStringOperator::DoIt()
{
    EvaluateUnary([this](const TTypeElement* a, TType ta) {
        // The test for null comes first, because a missing operand also has to end in the empty
        // text.
        if (a && ta <= _Integer && ta != _Pointer)
            SetString(a->GetAsString());
        else
            SetString(QString());
    });
}
void TNaStringOperator::GetTypeInfo()
{
    FirstTypes();
    setMask(this, mS);
}

// Where the three-state answer becomes two: an unknown result counts as not true. A condition
// without an operand is false.
bool TCondition::IsTrue()
{
    FFirstResult = nullptr;
    return FFirstOperator && FFirstOperator->Truth() == 1;
}

void TCondition::DoIt()
{
    SetValue(nullptr, false);
    // Thus a condition has a boolean value after each completed run, unlike NOT, AND and OR, which
    // may leave none.
    SetBoolean(IsTrue());
}

void TCondition::GetTypeInfo()
{
    FirstTypes();
    setMask(this, mB);
}

// ---- Two-operand operators ------------------------------------------------------------

template <class Compute> void TTwoPtrOperator::EvaluateBinary(Compute&& compute)
{
    // The frame for two operands. The compute step is called only when both values exist, so it
    // need not check for null; with one missing, the node stays without a value.
    SetValue(nullptr, false);
    EvaluateFirst();
    EvaluateSecond();
    const TTypeElement* a = FFirstResult;
    const TTypeElement* b = FSecondResult;
    if (a && b) compute(a, a->GetTyp(), b, b->GetTyp());
    // Not reached when the compute step throws, so a step that throws has to clean the operands
    // itself.
    CleanOperands();
}

// Two number constants go to the fast step, which sees plain numbers. Everything else goes to the
// general step. Both steps have to give the same result and type for the same numbers.
template <class Fast, class Compute> void TTwoPtrOperator::EvaluateArithmetic(Fast&& fast, Compute&& compute)
{
    SetValue(nullptr, false);
    // Nothing needs cleaning on this path, as the constants keep ownership of their values.
    if (TNumber x, y; ConstNumbers(x, y)) {
        fast(x, y);
        return;
    }
    EvaluateBinary(std::forward<Compute>(compute));
}

namespace {
quint8 arithmeticMask(quint8 a, quint8 b, bool texts)
{
    quint8 r = 0;
    // Two whole numbers can also give a float, namely when the result leaves the 32-bit range.
    if ((a & mWhole) && (b & mWhole)) r |= mI | mF;
    if (((a & mF) && (b & mNum)) || ((a & mNum) && (b & mF))) r |= mF;
    // Only addition joins texts; the others pass false, so two texts leave an empty mask.
    if (texts && (a & (mC | mS)) && (b & (mC | mS))) r |= mS;
    return r;
}
}  // namespace

void TPlusOperator::DoIt()
{
    EvaluateArithmetic(
        [this](const TNumber& x, const TNumber& y) {
            // Added in double, where the sum of two 32-bit numbers is exact: 2147483647 + 1 is
            // 2147483648 and becomes a float.
            if (x.whole && y.whole)
                SetWhole(double(x.i) + double(y.i));
            else
                SetFloat(x.f + y.f);
        },
        [this](const TTypeElement* a, TType ta, const TTypeElement* b, TType tb) {
            // The order of the tests sets the type: whole with whole stays whole, a float on
            // either side makes a float, and characters and texts are joined. A number with a text
            // gives no value.
            if (isWhole(ta) && isWhole(tb))
                SetWhole(double(a->GetAsInteger()) + double(b->GetAsInteger()));
            else if (isNumeric(ta) && isNumeric(tb))
                SetFloat(a->GetAsFloat() + b->GetAsFloat());
            else if ((ta == _Char || ta == _String) && (tb == _Char || tb == _String))
                SetString(a->GetAsString() + b->GetAsString());
        });
}
void TPlusOperator::GetTypeInfo()
{
    setMask(this, arithmeticMask(maskOf(FirstTypes()), maskOf(SecondTypes()), true));
}

void TMinusOperator::DoIt()
{
    EvaluateArithmetic(
        [this](const TNumber& x, const TNumber& y) {
            if (x.whole && y.whole)
                SetWhole(double(x.i) - double(y.i));
            else
                SetFloat(x.f - y.f);
        },
        [this](const TTypeElement* a, TType ta, const TTypeElement* b, TType tb) {
            // As for addition, but without a case for texts.
            if (isWhole(ta) && isWhole(tb))
                SetWhole(double(a->GetAsInteger()) - double(b->GetAsInteger()));
            else if (isNumeric(ta) && isNumeric(tb))
                SetFloat(a->GetAsFloat() - b->GetAsFloat());
        });
}
void TMinusOperator::GetTypeInfo()
{
    setMask(this, arithmeticMask(maskOf(FirstTypes()), maskOf(SecondTypes()), false));
}

void TKratOperator::DoIt()
{
    EvaluateBinary([this](const TTypeElement* a, TType ta, const TTypeElement* b, TType tb) {
        if (isWhole(ta) && isWhole(tb)) {
            const double p = double(a->GetAsInteger()) * double(b->GetAsInteger());
            // The limit is the same on both sides, so 65536 * -32768 = -2147483648 becomes a float
            // although it would fit. A larger product may be rounded by the double, but then it is
            // a float anyway.
            if (std::fabs(p) <= 2147483647.0)
                SetInteger(qint32(p));
            else
                SetFloat(p);
        } else if (isNumeric(ta) && isNumeric(tb)) {
            SetFloat(a->GetAsFloat() * b->GetAsFloat());
        }
    });
}
void TKratOperator::GetTypeInfo()
{
    setMask(this, arithmeticMask(maskOf(FirstTypes()), maskOf(SecondTypes()), false));
}

void TDelenoOperator::DoIt()
{
    EvaluateBinary([this](const TTypeElement* a, TType ta, const TTypeElement* b, TType tb) {
        if (isNumeric(ta) && isNumeric(tb)) {
            const double d = b->GetAsFloat();
            // Here a zero divisor is an error, whereas MOD and DIV just give no value. The
            // operands are cleaned before the throw, because the exception skips the cleaning in
            // EvaluateBinary.
            if (d == 0.0) {
                CleanOperands();
                throw Exception(QString::fromUtf8("Dělení nulou"));
            }
            // The quotient is a float for whole numbers too: 7 / 2 gives 3.5.
            SetFloat(a->GetAsFloat() / d);
        }
    });
}
void TDelenoOperator::GetTypeInfo()
{
    const quint8 a = maskOf(FirstTypes()), b = maskOf(SecondTypes());
    // Both sides must allow a number; the result is then a float and nothing else.
    setMask(this, ((a & mNum) && (b & mNum)) ? mF : 0);
}

void TModOperator::DoIt()
{
    EvaluateBinary([this](const TTypeElement* a, TType ta, const TTypeElement* b, TType tb) {
        if (isWhole(ta) && isWhole(tb)) {
            const qint32 x = a->GetAsInteger(), y = b->GetAsInteger();
            // The remainder takes the sign of the left operand, so -7 MOD 3 is -1. A zero divisor
            // leaves the node without a value.
            if (y != 0) SetInteger(y == -1 ? 0 : x % y);  // -1: the one case that overflows
        }
    });
}
void TModOperator::GetTypeInfo()
{
    const quint8 a = maskOf(FirstTypes()), b = maskOf(SecondTypes());
    setMask(this, ((a & mWhole) && (b & mWhole)) ? mI : 0);
}

void TDivOperator::DoIt()
{
    EvaluateBinary([this](const TTypeElement* a, TType ta, const TTypeElement* b, TType tb) {
        if (isWhole(ta) && isWhole(tb)) {
            const qint32 x = a->GetAsInteger(), y = b->GetAsInteger();
            // Rounds towards zero, so -7 DIV 2 is -3. Dividing in 64 bits lets -2147483648 DIV -1
            // come out as 2147483648, which SetWhole stores as a float.
            if (y != 0) SetWhole(double(qint64(x) / qint64(y)));
        }
    });
}
void TDivOperator::GetTypeInfo()
{
    const quint8 a = maskOf(FirstTypes()), b = maskOf(SecondTypes());
    setMask(this, ((a & mWhole) && (b & mWhole)) ? (mI | mF) : 0);
}

// AND and OR look at the second operand only when the first does not decide.
// A left-deep chain of them (a AND b OR c AND ...) is answered in a loop from
// its deepest link up, not by each link asking the one below it.
namespace {
// Exact classes, so a subclass with its own Truth is treated as an ordinary operand. For a null
// operator isAnd is left as it was.
bool isAndOr(const TOperator* op, bool& isAnd)
{
    if (!op) return false;
    const TClassInfo* c = &op->ClassType();
    isAnd = c == &TAndOperator::StaticClass();
    return isAnd || c == &TOrOperator::StaticClass();
}

int chainTruth(TOperator* top)
{
    QVarLengthArray<TOperator*, 16> chain;
    TOperator* n = top;
    // Collects links from the top down and leaves n at the first operand that is neither AND nor
    // OR, which is where evaluation begins.
    for (bool isAnd = false; isAndOr(n, isAnd); n = n->GetFirstOperator()) chain.append(n);
    int r = n ? n->Truth() : -1;
    for (qsizetype i = chain.size() - 1; i >= 0; --i) {
        bool isAnd = false;
        isAndOr(chain[i], isAnd);
        // The second operand is asked only if the answer so far is 1 under AND or 0 under OR. For
        // "a AND b OR c" with a = 0, the AND keeps 0 without asking b, and the OR then asks c. An
        // unknown -1 matches neither and passes to the top.
        if (r == (isAnd ? 1 : 0)) {
            TOperator* second = chain[i]->GetSecondOperator();
            r = second ? second->Truth() : -1;
        }
    }
    return r;
}
}  // namespace

// A first operand that is itself AND or OR goes to the loop; otherwise the two operands are asked
// directly, with the same outcome.
int TAndOperator::Truth()
{
    if (bool isAnd = false; isAndOr(FFirstOperator, isAnd)) return chainTruth(this);
    const int a = FFirstOperator ? FFirstOperator->Truth() : -1;
    // Returns both 0 and -1: an unknown first operand makes the whole unknown, and the second is
    // not evaluated.
    if (a != 1) return a;
    return FSecondOperator ? FSecondOperator->Truth() : -1;
}

void TAndOperator::DoIt()
{
    SetValue(nullptr, false);
    if (const int t = Truth(); t >= 0) SetBoolean(t == 1);
}

void TAndOperator::GetTypeInfo()
{
    FirstTypes();
    SecondTypes();
    setMask(this, mB);
}

int TOrOperator::Truth()
{
    if (bool isAnd = false; isAndOr(FFirstOperator, isAnd)) return chainTruth(this);
    const int a = FFirstOperator ? FFirstOperator->Truth() : -1;
    // The mirror of AND: 1 decides the answer, -1 stays unknown, and only 0 goes on to the second
    // operand.
    if (a != 0) return a;
    return FSecondOperator ? FSecondOperator->Truth() : -1;
}

void TOrOperator::DoIt()
{
    SetValue(nullptr, false);
    if (const int t = Truth(); t >= 0) SetBoolean(t == 1);
}

void TOrOperator::GetTypeInfo()
{
    FirstTypes();
    SecondTypes();
    setMask(this, mB);
}

void TIsOperator::DoIt()
{
    SetValue(nullptr, false);
    EvaluateFirst();
    if (typeOf(FFirstResult) == _Pointer) {
        // A null pointer gives no value, not false, and the class name is then not evaluated at
        // all.
        if (TElement* e = FFirstResult->GetAsElement()) {
            EvaluateSecond();
            if (typeOf(FSecondResult) == _String)
                SetBoolean(classOrAncestorNamed(&e->ClassType(), FSecondResult->GetAsString()));
        }
    }
    CleanOperands();
}

void TIsOperator::GetTypeInfo()
{
    FirstTypes();
    SecondTypes();
    setMask(this, mB);
}

// ---- Text search and regular expressions ---------------------------------------------

struct TRegexCache {
    // Keeps one compiled pattern per operator, since a condition usually runs over many elements
    // with the same pattern.
    QString pattern;
    bool compiled = false;  // pattern tried (code may still be none)
    pcre2_code* code = nullptr;
    pcre2_match_data* data = nullptr;

    // Leaves the pattern text as it is; compiled being false is what makes Match compile again.
    void reset()
    {
        if (data) pcre2_match_data_free(data);
        if (code) pcre2_code_free(code);
        data = nullptr;
        code = nullptr;
        compiled = false;
    }
    ~TRegexCache() { reset(); }
};

// Constructor and destructor are defined here, after TRegexCache, because destroying the
// unique_ptr to it needs the complete type.
TSubstrOperator::TSubstrOperator() = default;
TSubstrOperator::~TSubstrOperator() = default;

void TSubstrOperator::DescribeClass(TClassBuilder<TSubstrOperator>& b)
{
    b.prop(
        "FindStatus", [](TSubstrOperator* o) { return o->FFindStatus; },
        [](TSubstrOperator* o, int v) { o->FFindStatus = v; });
}

// Answers 1 for a match anywhere in the subject, 0 for none, and -1 when the pattern does not
// compile or the search ends with an error.
int TSubstrOperator::Match(const QString& subject, const QString& pattern)
{
    if (!m_regex) m_regex = std::make_unique<TRegexCache>();
    TRegexCache& rx = *m_regex;
    // A pattern that failed to compile is remembered as well: compiled is true while code stays
    // null, so it is not tried again for each subject.
    if (!rx.compiled || rx.pattern != pattern) {
        rx.reset();
        rx.pattern = pattern;
        rx.compiled = true;
        int error = 0;
        PCRE2_SIZE offset = 0;
        // Lengths are passed explicitly, in UTF-16 units. With PCRE2_MULTILINE ^ and $ also match
        // at line breaks, and PCRE2_MATCH_INVALID_UTF lets a subject with lone surrogates be
        // searched instead of refused.
        rx.code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()),
            PCRE2_UTF | PCRE2_MULTILINE | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr);
        if (rx.code) {
            pcre2_jit_compile(rx.code, PCRE2_JIT_COMPLETE);  // plain matching when JIT is unavailable
            rx.data = pcre2_match_data_create_from_pattern(rx.code, nullptr);
        }
    }
    if (!rx.code || !rx.data) return -1;
    const int rc = pcre2_match(rx.code, reinterpret_cast<PCRE2_SPTR>(subject.utf16()),
        PCRE2_SIZE(subject.size()), 0, 0, rx.data, nullptr);
    if (rc >= 0) return 1;
    // Only this code means a plain miss; other negative results, such as an exceeded match limit,
    // count as unknown.
    if (rc == PCRE2_ERROR_NOMATCH) return 0;
    return -1;
}

void TSubstrOperator::DoIt()
{
    SetValue(nullptr, false);
    EvaluateFirst();
    if (typeOf(FFirstResult) == _String) {
        // The second text is worked out only when the first is a text.
        EvaluateSecond();
        if (typeOf(FSecondResult) == _String) {
            QString sa, sb;
            // Both references may point into the operands' values, so they must not be used after
            // CleanOperands.
            const QString& s = textOf(FFirstResult, sa);
            const QString& t = textOf(FSecondResult, sb);
            switch (FFindStatus) {
            case fsContains:
                SetBoolean(s.contains(t, Qt::CaseInsensitive));
                break;
            case fsStarts:
                SetBoolean(s.startsWith(t, Qt::CaseInsensitive));
                break;
            case fsEnds:
                SetBoolean(s.endsWith(t, Qt::CaseInsensitive));
                break;
            case fsMatch:
                // An unusable pattern leaves the node without a value instead of answering false.
                if (const int m = Match(s, t); m >= 0) SetBoolean(m == 1);
                break;
            default:
                break;
            }
        }
    }
    CleanOperands();
}

void TSubstrOperator::GetTypeInfo()
{
    FirstTypes();
    SecondTypes();
    setMask(this, mB);
}

// ---- Comparisons -------------------------------------------------------------------------

namespace {
// Works for numbers directly and for texts through the result of a comparison: relate(rel,
// compare(x, y), 0) asks whether that result stands in the relation to 0.
template <class T> bool relate(TCompareOperator::TRelation r, const T& x, const T& y)
{
    switch (r) {
    case TCompareOperator::crGreater:
        return x > y;
    case TCompareOperator::crLess:
        return x < y;
    case TCompareOperator::crGreaterEqual:
        return x >= y;
    case TCompareOperator::crLessEqual:
        return x <= y;
    case TCompareOperator::crEqual:
        return x == y;
    case TCompareOperator::crNotEqual:
        return x != y;
    }
    return false;
}
}  // namespace

namespace {
// Equality of two texts code unit by code unit, as QString's ==, without
// the ordering comparison behind it.
inline bool sameText(const QString& x, const QString& y)
{
    const qsizetype n = x.size();
    if (n != y.size()) return false;
    const QChar* p = x.constData();
    const QChar* q = y.constData();
    // Texts sharing one buffer are equal without reading it, a quick answer for copies of the same
    // QString.
    return p == q || std::memcmp(p, q, size_t(n) * sizeof(QChar)) == 0;
}

// Compares two values by the first one's type; false when the pair has no
// comparison.
bool compareScalars(TCompareOperator::TRelation rel, const TScalar& a, const TScalar& b, bool& result)
{
    // Different types compare only when both are numeric, so byte 3 equals float 3.0, while the
    // text "3" and the number 3 have no comparison.
    if (a.type != b.type && !(isNumeric(a.type) && isNumeric(b.type))) return false;
    switch (a.type) {
    // The tolerance is absolute: 0.1 + 0.2 and 0.3 differ by about 5.6E-17 and count as equal. As
    // inequality is exact, it must not be replaced by the negation of equality, nor the other way
    // round.
    case _Byte:
    case _Float:
    case _Integer:
        // Equality allows for rounding; inequality does not.
        result
            = rel == TCompareOperator::crEqual ? std::fabs(a.num - b.num) < 1e-13 : relate(rel, a.num, b.num);
        return true;
    case _String:
        // Code-unit order; equality needs no ordering.
        if (rel == TCompareOperator::crEqual)
            result = sameText(*a.text, *b.text);
        else if (rel == TCompareOperator::crNotEqual)
            result = !sameText(*a.text, *b.text);
        else
            result = relate(rel, QString::compare(*a.text, *b.text, Qt::CaseSensitive), 0);
        return true;
    case _Char:
    case _Pointer:
        // Characters compare by their UTF-16 code and pointers by their handle number.
        result = relate(rel, a.whole, b.whole);
        return true;
    case _Boolean:
        // Booleans have no order: asking for less or greater gives no value.
        if (rel != TCompareOperator::crEqual && rel != TCompareOperator::crNotEqual) return false;
        result = relate(rel, a.whole, b.whole);
        return true;
    default:
        return false;
    }
}
}  // namespace

void TCompareOperator::SetFirstOperator(TOperator* op)
{
    TTwoPtrOperator::SetFirstOperator(op);
    // leafOf casts by the remembered kind without checking again, so a kind kept from the old
    // operand would cast the new one to the wrong class.
    m_leafA = lkUnknown;
}

void TCompareOperator::SetSecondOperator(TOperator* op)
{
    TTwoPtrOperator::SetSecondOperator(op);
    // Each side has its own remembered kind, so only the one for the second operand is reset.
    m_leafB = lkUnknown;
}

// An operand's LeafScalar; property reads and constants (of exactly those
// classes) are called directly, which is what their LeafScalar does.
inline bool TCompareOperator::leafOf(TOperator* op, TLeafKind& kind, TScalar& s, bool& has)
{
    // The class is looked at once per operand; later runs go straight to the switch.
    if (kind == lkUnknown) {
        const TClassInfo* c = &op->ClassType();
        kind = c == &TReadPropOperator::StaticClass() ? lkProp
            : c == &TConstOperator::StaticClass()     ? lkConst
                                                      : lkOther;
    }
    switch (kind) {
    case lkProp:
        has = static_cast<TReadPropOperator*>(op)->Read(s);
        return true;
    case lkConst:
        return static_cast<TConstOperator*>(op)->TConstOperator::LeafScalar(s, has);
    default:
        // For other classes the operand itself says whether it can answer as a leaf. False means
        // that it has to be run.
        return op->LeafScalar(s, has);
    }
}

// Tries the cheap ways first: two number constants, then two leaves read as scalars, and only then
// operands run with DoIt. Answers -1 when a value is missing or the pair has no comparison.
int TCompareOperator::Truth()
{
    if (!FFirstOperator) return -1;
    // Two number constants: what compareScalars answers for their scalars.
    if (TNumber x, y; ConstNumbersUnrun(x, y))
        return (m_relation == crEqual ? std::fabs(x.f - y.f) < 1e-13 : relate(m_relation, x.f, y.f)) ? 1 : 0;
    // Leaves answer directly; other operands run DoIt and their values are
    // released once compared.
    TScalar a, b;
    bool ha = false, hb = false;
    const bool leafA = leafOf(FFirstOperator, m_leafA, a, ha);
    // A leaf without a value settles the answer, so the second operand is neither read nor run.
    if (leafA && !ha) return -1;
    if (leafA && FSecondOperator && leafOf(FSecondOperator, m_leafB, b, hb)) {
        bool result = false;
        // Leaves were never run, so there is no value to release on this path.
        return hb && compareScalars(m_relation, a, b, result) ? int(result) : -1;
    }
    // Holds only operands that finished their DoIt, so release does not touch leaves or an operand
    // that was not reached.
    TOperator* ran[2] = {nullptr, nullptr};
    auto release = [&ran] {
        for (TOperator* op : ran)
            if (op) op->CleanData();
    };
    int r = -1;
    try {
        if (!leafA) {
            RunAsOperand(FFirstOperator);
            ran[0] = FFirstOperator;
            // The scalar may refer to text inside the operand's value, so the operand is not
            // cleaned until the comparison is done.
            if ((ha = FFirstOperator->Value() != nullptr)) scalarOf(FFirstOperator->Value(), a);
        }
        // Also reached when the first operand is a leaf and the second is not. The second is
        // evaluated only if the first has a value.
        if (ha && FSecondOperator && !leafOf(FSecondOperator, m_leafB, b, hb)) {
            RunAsOperand(FSecondOperator);
            ran[1] = FSecondOperator;
            if ((hb = FSecondOperator->Value() != nullptr)) scalarOf(FSecondOperator->Value(), b);
        }
        bool result = false;
        if (ha && hb && compareScalars(m_relation, a, b, result)) r = result ? 1 : 0;
    } catch (...) {
        // If the second operand throws, the value of the first still has to be dropped before the
        // error goes on.
        release();
        throw;
    }
    release();
    return r;
}

void TCompareOperator::DoIt()
{
    SetValue(nullptr, false);
    // A pair that cannot be compared leaves no value, which a parent AND, OR or NOT passes on as
    // unknown.
    if (const int t = Truth(); t >= 0) SetBoolean(t == 1);
}

void TCompareOperator::GetTypeInfo()
{
    // Both calls are made so that the operands fill in their own types; an incompatible pair is
    // not ruled out here.
    FirstTypes();
    SecondTypes();
    setMask(this, mB);
}
