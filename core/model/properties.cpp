/*
 * Reads and writes the published properties of an element through the property table of its class.
 * Functions that take a name or an index look up the entry and hand it to one pair of converters,
 * which turn values into text and back according to the property's kind; links to elements can
 * also pass as pointers, without text. Null elements and unknown properties give neutral answers
 * instead of errors. A failing reader gives a fixed error text or nothing, and a failing write
 * from text is shown to the user. Listeners are told of a change only after the writer has run.
 */
#include "core/model/properties.h"

#include "core/model/element.h"
#include "core/model/notices.h"
#include "core/text/textutils.h"
#include "platform/ui/userinteraction.h"

#include <cmath>
#include <limits>

// On failure value is left as it was.
bool ParseWholeInteger(const QString& text, qint64& value)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && text[i] == u' ') ++i;
    bool neg = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        neg = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // Refuses texts that end before any digit: "", "+", "$" and "0x".
    if (i >= n) return false;
    quint64 v = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int d;
        if (c >= u'0' && c <= u'9') d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f') d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F') d = c - u'A' + 10;
        else return false;
        // Tests for overflow before multiplying. In decimal, 1844674407370955161 may still take a
        // 5, which gives exactly the unsigned maximum 18446744073709551615; for a 6 the limit is
        // one lower and the text is refused.
        if (v > (std::numeric_limits<quint64>::max() - quint64(d)) / quint64(base)) return false;
        v = v * quint64(base) + quint64(d);
    }
    // Decimal numbers must fit the signed range, which reaches one further below zero:
    // 9223372036854775808 passes only with a minus sign. Hexadecimal ones may fill all 64 bits, so
    // "$FFFFFFFFFFFFFFFF" gives -1.
    if (base == 10 && v > quint64(std::numeric_limits<qint64>::max()) + (neg ? 1u : 0u)) return false;
    // Negating while still unsigned avoids signed overflow for the smallest value.
    value = neg ? qint64(0 - v) : qint64(v);
    return true;
}

int GetPublishedPropCount(const TElement* obj)
{
    return obj ? obj->ClassType().PropCount() : 0;
}

int FindPublishedPropIndex(const TElement* obj, const QString& name)
{
    return obj ? obj->ClassType().PropIndexOf(name) : -1;
}

QString GetPublishedPropName(const TElement* obj, int index)
{
    if (!obj) return QString();
    // PropAt gives null for an index outside the table, such as -1 or the count itself.
    const TPropInfo* p = obj->ClassType().PropAt(index);
    return p ? p->name : QString();
}

TTypeKind GetPublishedPropKind(const TElement* obj, int index)
{
    if (!obj) return tkUnknown;
    const TPropInfo* p = obj->ClassType().PropAt(index);
    return p ? p->kind : tkUnknown;
}

QString GetPublishedPropText(TElement* obj, const QString& name)
{
    if (!obj || name.isEmpty()) return QString();
    const TPropInfo* p = obj->ClassType().Prop(name);
    return p ? PropValueToText(obj, *p) : QString();
}

QString GetPublishedPropTextByIndex(TElement* obj, int index)
{
    if (!obj) return QString();
    const TPropInfo* p = obj->ClassType().PropAt(index);
    return p ? PropValueToText(obj, *p) : QString();
}

// True says that the property exists, not that the text was taken: a read-only property or an
// enumeration value out of range also returns true and keeps its value.
bool SetPublishedPropText(TElement* obj, const QString& name, const QString& text)
{
    if (!obj) return false;
    const TPropInfo* p = obj->ClassType().Prop(name);
    if (!p) return false;
    TextToPropValue(obj, *p, text);
    return true;
}

void SetPublishedPropTextByIndex(TElement* obj, int index, const QString& text)
{
    if (!obj) return;
    if (const TPropInfo* p = obj->ClassType().PropAt(index)) TextToPropValue(obj, *p, text);
}

// Null covers every case without an element: an unknown name, a property that is unreadable or not
// class-typed, a failing reader and an empty link. Path commands use this as their step from
// object to object.
TElement* GetPublishedObjectProp(TElement* obj, const QString& name)
{
    if (!obj) return nullptr;
    const TPropInfo* p = obj->ClassType().Prop(name);
    if (!p || !p->CanRead() || p->kind != tkClass) return nullptr;
    try {
        return PropValueElement(p->get(obj));
    } catch (...) {
        return nullptr;
    }
}

bool SetPublishedObjectProp(TElement* obj, const QString& name, TElement* value)
{
    if (!obj) return false;
    const TPropInfo* p = obj->ClassType().Prop(name);
    if (!p || !p->CanWrite() || p->kind != tkClass) return false;
    // The writer refuses an element of another class than the declared one;
    // say so instead of reporting it stored.
    if (value) {
        TElementClass declared = p->DeclaredClass();
        // A null value never gets here, so a link can always be cleared if it has a writer.
        // Without a declared class the decision is left to the writer.
        if (declared && !value->InheritsFrom(declared)) return false;
    }
    // An exception from the writer reaches the caller, and the notice is then not sent.
    p->set(obj, TPropValue(value));
    NoticeElementChanged(obj);
    return true;
}

namespace {
// tkInt64 is left out, so a failing reader of that kind gives "Err Value", where tkInteger gives
// "Err Ord Value".
bool IsOrdinal(TTypeKind k)
{
    return k == tkInteger || k == tkChar || k == tkEnumeration || k == tkSet || k == tkWChar;
}
} // namespace

QString PropValueToText(TElement* obj, const TPropInfo& prop)
{
    if (!prop.CanRead()) return QString();
    try {
        const TPropValue v = prop.get(obj);
        switch (prop.kind) {
        case tkInteger:
        case tkInt64:
            return QString::number(PropValueOrdinal(v));
        case tkChar:
        case tkWChar:
            return QString(QChar(char16_t(PropValueOrdinal(v))));
        case tkEnumeration: {
            const qint64 o = PropValueOrdinal(v);
            // Without a value list the number itself is the text.
            return prop.enumInfo ? prop.enumInfo->NameOf(o) : QString::number(o);
        }
        case tkSet:
            return QString::number(PropValueOrdinal(v));
        case tkFloat:
            return FormatGeneralFloat(PropValueFloat(v));
        case tkString:
        case tkLString:
        case tkWString:
        case tkUString:
            return PropValueString(v);
        case tkClass:
            return ElementHandleText(PropValueElement(v));
        case tkMethod: {
            TMethodValue m;
            if (auto p = std::get_if<TMethodValue>(&v)) m = *p;
            return QString::number(m.code) + u';' + QString::number(m.data);
        }
        default:
            return QString();
        }
    } catch (...) {
        if (prop.kind == tkClass || prop.kind == tkMethod) return QString();
        return IsOrdinal(prop.kind) ? QStringLiteral("Err Ord Value") : QStringLiteral("Err Value");
    }
}

// Unreadable text is treated by kind: integers store 0 and links store null, while enumerations
// and sets keep their old value.
void TextToPropValue(TElement* obj, const TPropInfo& prop, const QString& text)
{
    if (!prop.CanWrite() || !obj) return;
    try {
        qint64 n = 0;
        switch (prop.kind) {
        case tkInteger:
            if (!ParseWholeInteger(text, n)) n = 0;
            // Keeps the low 32 bits, so "4294967297" is stored as 1.
            prop.set(obj, TPropValue(qint64(qint32(n))));
            break;
        case tkInt64:
            if (!ParseWholeInteger(text, n)) n = 0;
            prop.set(obj, TPropValue(n));
            break;
        case tkChar:
            // Only the low byte of the first character counts: U+017D becomes 0x7D, which is "}".
            prop.set(obj, TPropValue(qint64(text.isEmpty() ? 0 : (text[0].unicode() & 0xFF))));
            break;
        case tkWChar:
            prop.set(obj, TPropValue(qint64(text.isEmpty() ? 0 : text[0].unicode())));
            break;
        case tkEnumeration: {
            // Values outside the enumeration are refused rather than stored.
            const TEnumInfo* ei = prop.enumInfo;
            // A number is tried first, then a value name. The early returns also skip the notice,
            // since nothing was written.
            if (ParseWholeInteger(text, n)) {
                if (ei && (n < ei->minValue || n > ei->maxValue())) return;
            } else {
                int v = 0;
                if (!ei || !ei->ValueOf(text.trimmed(), v)) return;
                n = v;
            }
            prop.set(obj, TPropValue(n));
            break;
        }
        case tkSet:
            if (ParseWholeInteger(text, n)) prop.set(obj, TPropValue(n));
            break;
        case tkFloat:
            prop.set(obj, TPropValue(text.isEmpty() ? 0.0 : TextToFloat(text)));
            break;
        case tkString:
        case tkLString:
        case tkWString:
        case tkUString:
            prop.set(obj, TPropValue(text));
            break;
        case tkClass: {
            // Only a live element's reference number names an element.
            TElement* e = nullptr;
            if (ParseWholeInteger(text, n) && n != 0) e = ElementFromHandle(n);
            prop.set(obj, TPropValue(e));
            break;
        }
        case tkMethod: {
            const int semi = int(text.indexOf(u';'));
            qint64 code = 0, data = 0;
            // Text without a semicolon is all code: "7" gives code 7 and data 0.
            if (!ParseWholeInteger(semi < 0 ? text : text.left(semi), code)) code = 0;
            if (semi >= 0 && !ParseWholeInteger(text.mid(semi + 1, 255), data)) data = 0;
            prop.set(obj, TPropValue(TMethodValue{code, data}));
            break;
        }
        default:
            break;
        }
    } catch (const std::exception&) {
        dx::ui::ui().message(QStringLiteral("Error filling property ") + prop.name + QStringLiteral(" by string ") + text,
                             dx::ui::MessageKind::Error);
    }
    // Sent after a caught failure as well, because the writer may have stored part of the value
    // before it threw.
    NoticeElementChanged(obj);
}
