#pragma once
// Class descriptions of the element model: every element class has one
// static TClassInfo with its name, parent, factories and published
// properties (ancestors' first). Scripts, the registry, the text forms of
// properties and the model files are generic code over these descriptions.
#include <QHash>
#include <QString>
#include <QStringList>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

class TElement;
struct TClassInfo;
using TElementClass = const TClassInfo*;

// Property kinds; the numbers are stored in model files, keep them.
enum TTypeKind : int {
    tkUnknown = 0, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass,
    tkMethod, tkWChar, tkLString, tkWString, tkVariant, tkArray, tkRecord, tkInterface,
    tkInt64, tkDynArray, tkUString, tkClassRef, tkPointer, tkProcedure, tkMRecord
};
QString TypeKindName(TTypeKind kind);

// The pair a method-typed property holds (code and object handles).
struct TMethodValue {
    qint64 code = 0;
    qint64 data = 0;
    bool operator==(const TMethodValue&) const = default;
};

// A property value in its native representation: ordinals (integers,
// characters, enumerations, sets, Booleans) and 64-bit integers as qint64,
// floats as double, texts as QString, element references as pointers.
using TPropValue = std::variant<std::monostate, qint64, double, QString, TElement*, TMethodValue>;

qint64 PropValueOrdinal(const TPropValue& v);
double PropValueFloat(const TPropValue& v);
QString PropValueString(const TPropValue& v);
TElement* PropValueElement(const TPropValue& v);

// Names of an enumeration's values (also the value names of a set's base).
struct TEnumInfo {
    QString typeName;
    QStringList names;
    int minValue = 0;
    int maxValue() const { return minValue + int(names.size()) - 1; }
    // Value of a name (letter case ignored), or no value.
    bool ValueOf(const QString& name, int& value) const;
    QString NameOf(qint64 value) const;
};

// Enumerations used as property types specialise this trait.
template <class E>
struct TEnumTraits;  // static const TEnumInfo& info();

const TEnumInfo& BooleanEnumInfo();

template <>
struct TEnumTraits<TTypeKind> {
    static const TEnumInfo& info();
};

enum class TStoredRule { Never, Always, ByObject };

struct TPropInfo {
    QString name;
    TTypeKind kind = tkUnknown;
    const TEnumInfo* enumInfo = nullptr;   // enumerations and sets
    // Class-typed properties: the declared class, looked up when first asked
    // for (a class may publish a property of its own type).
    TElementClass (*classTypeFn)() = nullptr;
    TElementClass DeclaredClass() const { return classTypeFn ? classTypeFn() : nullptr; }
    std::function<TPropValue(TElement*)> get;               // empty: write-only
    // Direct readers for hot paths (condition evaluation), filled in by
    // TClassBuilder when the getter is a member function or a lambda
    // without captures; null otherwise, and then get is the way. They give
    // what PropValueOrdinal / PropValueFloat / PropValueString give for the
    // value of get, without a std::function call, a TPropValue or, for a
    // getter returning const QString&, a copy of the text.
    qint64 (*getOrdinal)(const TPropInfo&, TElement*) = nullptr;  // integers, characters, enumerations, floats
    double (*getFloat)(const TPropInfo&, TElement*) = nullptr;    // the same types
    // The text: the element's own when the getter returns a reference,
    // else the copy left in store.
    const QString& (*getText)(const TPropInfo&, TElement*, QString& store) = nullptr;
    // The getter the direct readers call (a member-function pointer).
    alignas(void*) unsigned char getterData[2 * sizeof(void*)] = {};
    std::function<void(TElement*, const TPropValue&)> set;  // empty: read-only
    TStoredRule stored = TStoredRule::Always;
    std::function<bool(TElement*)> storedFn;
    bool hasDefault = false;
    qint64 defaultValue = 0;               // ordinal default (not written when equal)
    int index = -1;

    bool CanRead() const { return bool(get); }
    bool CanWrite() const { return bool(set); }
    bool IsStoredFor(TElement* e) const;

    // Chainable refinements used in class descriptions.
    TPropInfo& never() { stored = TStoredRule::Never; return *this; }
    TPropInfo& always() { stored = TStoredRule::Always; return *this; }
    TPropInfo& def(qint64 v) { hasDefault = true; defaultValue = v; return *this; }
    TPropInfo& asKind(TTypeKind k) { kind = k; return *this; }
    TPropInfo& asSet(const TEnumInfo& e) { kind = tkSet; enumInfo = &e; return *this; }
    template <class T, class R>
    TPropInfo& storedIf(R (T::*fn)() const);
    template <class T, class R>
    TPropInfo& storedIf(R (T::*fn)());
};

// A class's published properties by position. A derived class shares its
// ancestors' descriptors (its list points at them) and owns only those it
// publishes itself, new or in an inherited one's place: a program's start
// describes some hundreds of classes, and copying every ancestor's
// descriptors, with their callables, into each of them was most of it.
// Inherited descriptors keep their position, so a shared one's index is
// right in every class that has it.
class TPropList {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = TPropInfo;
        using difference_type = std::ptrdiff_t;
        using pointer = const TPropInfo*;
        using reference = const TPropInfo&;
        const_iterator() = default;
        explicit const_iterator(const TPropInfo* const* p) : m_p(p) { }
        reference operator*() const { return **m_p; }
        pointer operator->() const { return *m_p; }
        const_iterator& operator++()
        {
            ++m_p;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator t = *this;
            ++m_p;
            return t;
        }
        const_iterator& operator--()
        {
            --m_p;
            return *this;
        }
        const_iterator& operator+=(difference_type n)
        {
            m_p += n;
            return *this;
        }
        const_iterator operator+(difference_type n) const { return const_iterator(m_p + n); }
        difference_type operator-(const const_iterator& o) const { return m_p - o.m_p; }
        reference operator[](difference_type n) const { return *m_p[n]; }
        bool operator==(const const_iterator& o) const { return m_p == o.m_p; }
        auto operator<=>(const const_iterator& o) const = default;

    private:
        const TPropInfo* const* m_p = nullptr;
    };

    TPropList() = default;
    TPropList(const TPropList&) = delete;
    TPropList& operator=(const TPropList&) = delete;

    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    const TPropInfo& operator[](size_t i) const { return *m_items[i]; }
    const_iterator begin() const { return const_iterator(m_items.data()); }
    const_iterator end() const { return const_iterator(m_items.data() + m_items.size()); }

private:
    template <class T> friend class TClassBuilder;
    std::vector<const TPropInfo*> m_items;
    // The descriptors this class published; m_items points into it, so it
    // is sized once and never grows afterwards.
    std::vector<TPropInfo> m_own;
};

struct TClassInfo {
    QString name;
    TElementClass parent = nullptr;
    QString unitName;
    TElement* (*create)() = nullptr;       // the virtual constructor
    TElement* (*createZero)() = nullptr;   // an instance without constructor defaults
    int instanceSize = 0;
    TPropList props;  // position order, ancestors first

    bool InheritsFrom(TElementClass other) const;
    // Position of a published property, names compared ignoring the case of
    // the ASCII letters; -1 when the class has none of that name.
    int PropIndexOf(const QString& name) const;
    const TPropInfo* Prop(const QString& name) const;
    const TPropInfo* PropAt(int index) const;
    int PropCount() const { return int(props.size()); }

private:
    template <class T> friend class TClassBuilder;
    // FoldedNameKey of each property's name, by position: a derived class's
    // description starts from its parent's.
    std::vector<quint32> m_nameKeys;
    // Upper-cased ASCII name -> position, made on the first lookup by name:
    // most classes of a run are never looked up so, and making every
    // class's table at registration was most of a program's start.
    const QHash<QString, int>& PropIndex() const;
    mutable std::once_flag m_propIndexOnce;
    mutable QHash<QString, int> m_propIndex;
};

// Upper-cases the ASCII letters a to z only (property names, value names).
QString UpperAscii(const QString& s);

namespace dx::detail {
// Raises the registration error of a class that publishes one of its own
// property names twice.
[[noreturn]] void FailDuplicateProperty(const QString& className, const QString& property);
// A key of a property name that names equal when letter case is ignored
// (QString::compare with Qt::CaseInsensitive) share.
quint32 FoldedNameKey(const QString& name);

template <class T> struct is_element_ptr : std::false_type {};
template <class T> struct is_element_ptr<T*> : std::is_base_of<TElement, T> {};

template <class R>
constexpr TTypeKind KindOf()
{
    using V = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<V, bool>) return tkEnumeration;
    else if constexpr (std::is_same_v<V, QString>) return tkUString;
    else if constexpr (std::is_same_v<V, QChar> || std::is_same_v<V, char16_t>) return tkWChar;
    else if constexpr (std::is_same_v<V, double> || std::is_same_v<V, float>) return tkFloat;
    else if constexpr (std::is_same_v<V, qint64> || std::is_same_v<V, quint64> ||
                       std::is_same_v<V, long long>) return tkInt64;
    else if constexpr (std::is_enum_v<V>) return tkEnumeration;
    else if constexpr (std::is_integral_v<V>) return tkInteger;
    else if constexpr (std::is_same_v<V, TMethodValue>) return tkMethod;
    else if constexpr (is_element_ptr<V>::value) return tkClass;
    else static_assert(sizeof(V) == 0, "unsupported published property type");
}

template <class R>
TPropValue ToPropValue(R&& r)
{
    using V = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<V, QString>) return TPropValue(QString(r));
    else if constexpr (std::is_same_v<V, QChar>) return TPropValue(qint64(r.unicode()));
    else if constexpr (std::is_same_v<V, double> || std::is_same_v<V, float>) return TPropValue(double(r));
    else if constexpr (std::is_same_v<V, TMethodValue>) return TPropValue(r);
    else if constexpr (std::is_enum_v<V> || std::is_integral_v<V>) return TPropValue(qint64(r));
    else if constexpr (is_element_ptr<V>::value) return TPropValue(static_cast<TElement*>(r));
}

template <class P>
std::remove_cvref_t<P> FromPropValue(const TPropValue& v)
{
    using V = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<V, QString>) return PropValueString(v);
    else if constexpr (std::is_same_v<V, QChar>) return QChar(char16_t(PropValueOrdinal(v)));
    else if constexpr (std::is_same_v<V, double> || std::is_same_v<V, float>) return V(PropValueFloat(v));
    else if constexpr (std::is_same_v<V, bool>) return PropValueOrdinal(v) != 0;
    else if constexpr (std::is_same_v<V, TMethodValue>) {
        if (auto p = std::get_if<TMethodValue>(&v)) return *p;
        return TMethodValue{};
    }
    else if constexpr (std::is_enum_v<V> || std::is_integral_v<V>) return V(PropValueOrdinal(v));
    else if constexpr (is_element_ptr<V>::value) {
        // A reference of another class than the declared one is refused:
        // the setter never sees an object of the wrong type.
        return dynamic_cast<V>(PropValueElement(v));
    }
}

template <class T> const TEnumInfo* EnumInfoOf()
{
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<V, bool>) return &BooleanEnumInfo();
    else if constexpr (std::is_enum_v<V>) return &TEnumTraits<V>::info();
    else return nullptr;
}

template <class T> auto ClassTypeOf() -> TElementClass (*)()
{
    using V = std::remove_cvref_t<T>;
    if constexpr (is_element_ptr<V>::value)
        return []() -> TElementClass { return &std::remove_pointer_t<V>::StaticClass(); };
    else return nullptr;
}

// Signature decomposition of getters and setters (member functions and
// lambdas taking the object pointer first).
template <class F> struct getter_traits : getter_traits<decltype(&F::operator())> {};
template <class C, class R> struct getter_traits<R (C::*)() const> { using result = R; using cls = C; static constexpr bool member = true; };
template <class C, class R> struct getter_traits<R (C::*)()> { using result = R; using cls = C; static constexpr bool member = true; };
template <class L, class R, class C> struct getter_traits<R (L::*)(C*) const> { using result = R; using cls = C; static constexpr bool member = false; };

template <class F> struct setter_traits : setter_traits<decltype(&F::operator())> {};
template <class C, class P> struct setter_traits<void (C::*)(P)> { using param = P; using cls = C; static constexpr bool member = true; };
template <class L, class P, class C> struct setter_traits<void (L::*)(C*, P) const> { using param = P; using cls = C; static constexpr bool member = false; };

} // namespace dx::detail

template <class T, class R>
TPropInfo& TPropInfo::storedIf(R (T::*fn)() const)
{
    stored = TStoredRule::ByObject;
    storedFn = [fn](TElement* e) { auto* o = dynamic_cast<T*>(e); return o ? bool((o->*fn)()) : false; };
    return *this;
}
template <class T, class R>
TPropInfo& TPropInfo::storedIf(R (T::*fn)())
{
    stored = TStoredRule::ByObject;
    storedFn = [fn](TElement* e) { auto* o = dynamic_cast<T*>(e); return o ? bool((o->*fn)()) : false; };
    return *this;
}

// Declares a class's published properties in its DescribeClass function:
//   b.prop("Name", &T::GetName, &T::SetName);
//   b.readOnly("Count", &T::Count);
//   b.writeOnly("NextElement", &T::AddElement);
template <class T>
class TClassBuilder {
public:
    // Describes ci, a class of the given parent (none for a root class).
    TClassBuilder(TClassInfo& ci, TElementClass parent)
        : m_ci(ci), m_parent(parent), m_inherited(parent ? parent->props.size() : 0)
    {
        if (parent) m_keys = parent->m_nameKeys;
    }

    // The class's properties: the parent's descriptors, shared, with those
    // it published again in their place, and its own after them.
    void finish()
    {
        TPropList& props = m_ci.props;
        props.m_items.clear();
        props.m_own.clear();
        props.m_own.reserve(m_replaced.size() + m_added.size());
        if (m_parent) props.m_items = m_parent->props.m_items;
        props.m_items.reserve(m_inherited + m_added.size());
        for (auto& [i, p] : m_replaced) {
            p.index = int(i);
            props.m_own.push_back(std::move(p));
            props.m_items[i] = &props.m_own.back();
        }
        for (TPropInfo& p : m_added) {
            p.index = int(props.m_items.size());
            props.m_own.push_back(std::move(p));
            props.m_items.push_back(&props.m_own.back());
        }
        m_ci.m_nameKeys = std::move(m_keys);
        m_replaced.clear();
        m_added.clear();
    }

    template <class G, class S>
    TPropInfo& prop(const QString& name, G getter, S setter)
    {
        using R = typename dx::detail::getter_traits<G>::result;
        TPropInfo& p = add(name, dx::detail::KindOf<R>(), dx::detail::EnumInfoOf<R>(),
                           dx::detail::ClassTypeOf<R>());
        p.get = makeGetter(getter);
        addDirectReaders(p, getter);
        p.set = makeSetter(setter);
        return p;
    }
    template <class G>
    TPropInfo& readOnly(const QString& name, G getter)
    {
        using R = typename dx::detail::getter_traits<G>::result;
        TPropInfo& p = add(name, dx::detail::KindOf<R>(), dx::detail::EnumInfoOf<R>(),
                           dx::detail::ClassTypeOf<R>());
        p.get = makeGetter(getter);
        addDirectReaders(p, getter);
        return p;
    }
    template <class S>
    TPropInfo& writeOnly(const QString& name, S setter)
    {
        using P = typename dx::detail::setter_traits<S>::param;
        TPropInfo& p = add(name, dx::detail::KindOf<P>(), dx::detail::EnumInfoOf<P>(),
                           dx::detail::ClassTypeOf<P>());
        p.set = makeSetter(setter);
        return p;
    }

private:
    TPropInfo& add(const QString& name, TTypeKind kind, const TEnumInfo* ei, TElementClass (*ct)())
    {
        TPropInfo p;
        p.name = name;
        p.kind = kind;
        p.enumInfo = ei;
        p.classTypeFn = ct;
        // A class that publishes an inherited name again replaces the
        // ancestor's property at its position; publishing one of its own
        // names twice is a mistake in the class's description.
        // Names are compared by their keys first (names equal but for case
        // have equal keys): a class publishing hundreds of columns compares
        // each new name with every earlier one.
        const quint32 key = dx::detail::FoldedNameKey(name);
        for (size_t i = 0; i < m_keys.size(); ++i) {
            if (m_keys[i] != key) continue;
            if (i >= m_inherited) {
                if (m_added[i - m_inherited].name.compare(name, Qt::CaseInsensitive) == 0)
                    dx::detail::FailDuplicateProperty(m_ci.name, name);
                continue;
            }
            if (m_parent->props[i].name.compare(name, Qt::CaseInsensitive) != 0) continue;
            // An inherited name published again (again and again: the last
            // description stands).
            for (auto& r : m_replaced)
                if (r.first == i) {
                    r.second = std::move(p);
                    return r.second;
                }
            m_replaced.emplace_back(i, std::move(p));
            return m_replaced.back().second;
        }
        m_added.push_back(std::move(p));
        m_keys.push_back(key);
        return m_added.back();
    }
    template <class G>
    static std::function<TPropValue(TElement*)> makeGetter(G getter)
    {
        using Tr = dx::detail::getter_traits<G>;
        using C = typename Tr::cls;
        return [getter](TElement* e) -> TPropValue {
            auto* o = static_cast<C*>(static_cast<T*>(e));
            if constexpr (Tr::member) return dx::detail::ToPropValue((o->*getter)());
            else return dx::detail::ToPropValue(getter(o));
        };
    }
    // The getter's result for the element: G is stored in the property's
    // getterData (a member-function pointer) or is a lambda without
    // captures, constructed on the spot.
    template <class G>
    static decltype(auto) callStored(const TPropInfo& p, TElement* e)
    {
        using Tr = dx::detail::getter_traits<G>;
        using C = typename Tr::cls;
        auto* o = static_cast<C*>(static_cast<T*>(e));
        if constexpr (Tr::member) {
            G g{};
            std::memcpy(&g, p.getterData, sizeof(G));
            return (o->*g)();
        } else {
            return G{}(o);
        }
    }
    template <class G>
    static void addDirectReaders(TPropInfo& p, G getter)
    {
        using Tr = dx::detail::getter_traits<G>;
        using R = typename Tr::result;
        using V = std::remove_cvref_t<R>;
        (void)getter;
        constexpr bool direct = Tr::member || (std::is_empty_v<G> && std::is_default_constructible_v<G>);
        if constexpr (!direct) {
            return;  // a lambda with captures: get only
        } else {
            if constexpr (Tr::member) {
                static_assert(sizeof(G) <= sizeof(p.getterData) && std::is_trivially_copyable_v<G>);
                std::memcpy(p.getterData, &getter, sizeof(G));
            }
            addTypedReaders<G, R, V>(p);
        }
    }
    template <class G, class R, class V>
    static void addTypedReaders(TPropInfo& p)
    {
        if constexpr (std::is_same_v<V, QString>) {
            p.getText = [](const TPropInfo& pi, TElement* e, QString& store) -> const QString& {
                if constexpr (std::is_reference_v<R>) {
                    return callStored<G>(pi, e);
                } else {
                    store = callStored<G>(pi, e);
                    return store;
                }
            };
        } else if constexpr (std::is_same_v<V, QChar>) {
            p.getOrdinal = [](const TPropInfo& pi, TElement* e) { return qint64(callStored<G>(pi, e).unicode()); };
            p.getFloat = [](const TPropInfo& pi, TElement* e) { return double(callStored<G>(pi, e).unicode()); };
        } else if constexpr (std::is_same_v<V, double> || std::is_same_v<V, float>) {
            p.getOrdinal = [](const TPropInfo& pi, TElement* e) { return qint64(double(callStored<G>(pi, e))); };
            p.getFloat = [](const TPropInfo& pi, TElement* e) { return double(callStored<G>(pi, e)); };
        } else if constexpr (std::is_enum_v<V> || std::is_integral_v<V>) {
            p.getOrdinal = [](const TPropInfo& pi, TElement* e) { return qint64(callStored<G>(pi, e)); };
            p.getFloat = [](const TPropInfo& pi, TElement* e) { return double(qint64(callStored<G>(pi, e))); };
        }
    }
    template <class S>
    static std::function<void(TElement*, const TPropValue&)> makeSetter(S setter)
    {
        using Tr = dx::detail::setter_traits<S>;
        using C = typename Tr::cls;
        using P = typename Tr::param;
        return [setter](TElement* e, const TPropValue& v) {
            auto* o = static_cast<C*>(static_cast<T*>(e));
            if constexpr (dx::detail::is_element_ptr<std::remove_cvref_t<P>>::value) {
                // Writing an element of a class the property does not hold
                // is ignored; none clears the property.
                TElement* raw = PropValueElement(v);
                auto typed = dx::detail::FromPropValue<P>(v);
                if (raw && !typed) return;
                if constexpr (Tr::member) (o->*setter)(typed); else setter(o, typed);
            } else {
                if constexpr (Tr::member) (o->*setter)(dx::detail::FromPropValue<P>(v));
                else setter(o, dx::detail::FromPropValue<P>(v));
            }
        };
    }
    TClassInfo& m_ci;
    TElementClass m_parent;
    size_t m_inherited;                                     // properties that came from the parent class
    std::vector<quint32> m_keys;                            // FoldedNameKey of each property, by position
    std::vector<std::pair<size_t, TPropInfo>> m_replaced;  // inherited positions published again
    std::vector<TPropInfo> m_added;                         // the class's own, after the inherited
};

namespace dx::detail {
template <class T>
TClassInfo* BuildClassInfo(const char* name, TElementClass parent, const char* unit)
{
    // Lives for the whole process once built; a description that fails
    // (a property published twice) is freed with its error.
    auto owned = std::make_unique<TClassInfo>();
    TClassInfo* ci = owned.get();
    ci->name = QString::fromLatin1(name);
    ci->parent = parent;
    ci->unitName = QString::fromLatin1(unit);
    ci->create = []() -> TElement* { return new T(); };
    ci->createZero = []() -> TElement* { T* e = new T(); e->InitZeroState(); return e; };
    ci->instanceSize = int(sizeof(T));
    TClassBuilder<T> b(*ci, parent);
    if constexpr (requires(TClassBuilder<T>& b) { T::DescribeClass(b); }) T::DescribeClass(b);
    b.finish();
    return owned.release();
}
}  // namespace dx::detail

// In a class body: the static description and its virtual accessor.
#define KAVRA_CLASS(Cls, Parent)                                              \
public:                                                                       \
    using Inherited = Parent;                                                 \
    static const TClassInfo& StaticClass();                                   \
    const TClassInfo& ClassType() const override { return StaticClass(); }    \
                                                                              \
private:

// In the class's source file: builds the description on first use.
#define KAVRA_IMPLEMENT(Cls, Unit)                                            \
    static_assert(std::is_base_of_v<Cls::Inherited, Cls>                      \
                      && !std::is_same_v<Cls::Inherited, Cls>,                \
                  #Cls ": KAVRA_CLASS must name a base class of the class");  \
    const TClassInfo& Cls::StaticClass()                                      \
    {                                                                         \
        static const TClassInfo* ci =                                         \
            dx::detail::BuildClassInfo<Cls>(#Cls, &Cls::Inherited::StaticClass(), Unit); \
        return *ci;                                                           \
    }
