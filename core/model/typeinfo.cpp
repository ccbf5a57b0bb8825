#include "core/model/typeinfo.h"

#include "core/model/element.h"
#include "platform/errors/exception.h"

QString TypeKindName(TTypeKind kind)
{
    static const char* const names[] = {"tkUnknown", "tkInteger", "tkChar", "tkEnumeration", "tkFloat",
        "tkString", "tkSet", "tkClass", "tkMethod", "tkWChar", "tkLString", "tkWString", "tkVariant",
        "tkArray", "tkRecord", "tkInterface", "tkInt64", "tkDynArray", "tkUString", "tkClassRef", "tkPointer",
        "tkProcedure", "tkMRecord"};
    int k = int(kind);
    if (k < 0 || k > int(tkMRecord)) return QString();
    return QString::fromLatin1(names[k]);
}

const TEnumInfo& TEnumTraits<TTypeKind>::info()
{
    static const TEnumInfo i = [] {
        TEnumInfo e;
        e.typeName = QStringLiteral("TTypeKind");
        for (int k = 0; k <= int(tkMRecord); ++k) e.names << TypeKindName(TTypeKind(k));
        return e;
    }();
    return i;
}

qint64 PropValueOrdinal(const TPropValue& v)
{
    if (auto p = std::get_if<qint64>(&v)) return *p;
    if (auto p = std::get_if<double>(&v)) return qint64(*p);
    if (auto p = std::get_if<TElement*>(&v)) return ElementHandle(*p);
    return 0;
}

double PropValueFloat(const TPropValue& v)
{
    if (auto p = std::get_if<double>(&v)) return *p;
    if (auto p = std::get_if<qint64>(&v)) return double(*p);
    return 0.0;
}

QString PropValueString(const TPropValue& v)
{
    if (auto p = std::get_if<QString>(&v)) return *p;
    return QString();
}

TElement* PropValueElement(const TPropValue& v)
{
    if (auto p = std::get_if<TElement*>(&v)) return *p;
    if (auto p = std::get_if<qint64>(&v)) return ElementFromHandle(*p);
    return nullptr;
}

bool TEnumInfo::ValueOf(const QString& name, int& value) const
{
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) {
            value = minValue + i;
            return true;
        }
    }
    return false;
}

QString TEnumInfo::NameOf(qint64 value) const
{
    qint64 i = value - minValue;
    if (i < 0 || i >= names.size()) return QString::number(value);
    return names[int(i)];
}

const TEnumInfo& BooleanEnumInfo()
{
    static const TEnumInfo info {
        QStringLiteral("Boolean"), {QStringLiteral("False"), QStringLiteral("True")}, 0};
    return info;
}

bool TPropInfo::IsStoredFor(TElement* e) const
{
    switch (stored) {
    case TStoredRule::Never:
        return false;
    case TStoredRule::Always:
        return true;
    case TStoredRule::ByObject:
        return e && storedFn && storedFn(e);
    }
    return false;
}

QString UpperAscii(const QString& s)
{
    QString r = s;
    for (QChar& c : r) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z') c = QChar(char16_t(u - 32));
    }
    return r;
}

bool TClassInfo::InheritsFrom(TElementClass other) const
{
    for (TElementClass c = this; c; c = c->parent)
        if (c == other) return true;
    return false;
}

namespace {

// Whether the two names are equal with the ASCII letters a to z taken as
// A to Z (the equality of UpperAscii).
bool SameUpperAscii(const QString& a, const QString& b)
{
    const qsizetype n = a.size();
    if (n != b.size()) return false;
    const char16_t* x = reinterpret_cast<const char16_t*>(a.constData());
    const char16_t* y = reinterpret_cast<const char16_t*>(b.constData());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t u = x[i], v = y[i];
        if (u == v) continue;
        if (u >= u'a' && u <= u'z') u = char16_t(u - 32);
        if (v >= u'a' && v <= u'z') v = char16_t(v - 32);
        if (u != v) return false;
    }
    return true;
}

// Classes of at most this many properties are looked up by a scan of their
// names' keys; larger ones through the table of upper-cased names.
constexpr size_t kScannedProps = 128;

}  // namespace

int TClassInfo::PropIndexOf(const QString& name) const
{
    // A class of a usual size is scanned by the keys of its names, made
    // when it was described: names equal when upper-cased share their key,
    // and the scan finds the first of them, as the table does. Nothing is
    // hashed as a text: Qt's hash of a text is the processor's AES rounds,
    // which on some processors cost more than the whole scan.
    if (props.size() <= kScannedProps && m_nameKeys.size() == props.size()) {
        const quint32 key = dx::detail::FoldedNameKey(name);
        const size_t n = m_nameKeys.size();
        for (size_t i = 0; i < n; ++i)
            if (m_nameKeys[i] == key && SameUpperAscii(props[i].name, name)) return int(i);
        return -1;
    }
    // The name is upper-cased into a buffer kept per thread: scripts and
    // conditions look names up at every step, and a new string each time
    // cost more than the lookup. The buffer is never handed out, so it
    // stays unshared and keeps its capacity.
    thread_local QString key;
    const qsizetype n = name.size();
    key.resize(n);
    const char16_t* in = reinterpret_cast<const char16_t*>(name.constData());
    char16_t* out = reinterpret_cast<char16_t*>(key.data());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = in[i];
        out[i] = (u >= u'a' && u <= u'z') ? char16_t(u - 32) : u;
    }
    return PropIndex().value(key, -1);
}

const QHash<QString, int>& TClassInfo::PropIndex() const
{
    // Made once, also when threads look names up at the same time; the
    // first property of a name wins.
    std::call_once(m_propIndexOnce, [this] {
        m_propIndex.reserve(qsizetype(props.size()));
        for (size_t i = 0; i < props.size(); ++i) {
            const QString key = UpperAscii(props[i].name);
            if (!m_propIndex.contains(key)) m_propIndex.insert(key, int(i));
        }
    });
    return m_propIndex;
}

const TPropInfo* TClassInfo::Prop(const QString& name) const { return PropAt(PropIndexOf(name)); }

const TPropInfo* TClassInfo::PropAt(int index) const
{
    if (index < 0 || index >= PropCount()) return nullptr;
    return &props[size_t(index)];
}

namespace dx::detail {
void FailDuplicateProperty(const QString& className, const QString& property)
{
    throw Exception(QStringLiteral("Class %1 publishes the property %2 twice").arg(className, property));
}

quint32 FoldedNameKey(const QString& name)
{
    // The length and the case-folded code units. A surrogate adds a fixed
    // value: its pair folds as one character, which no unit of it shows.
    quint32 h = quint32(name.size()) * 0x9E3779B1u;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // ASCII folds to its small letters without asking the tables.
        const char16_t f = u < 0x80 ? (u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u)
            : QChar::isSurrogate(u) ? char16_t(0xD800)
                                    : QChar::toCaseFolded(u);
        h = (h ^ f) * 0x01000193u;
    }
    return h;
}
}  // namespace dx::detail
