/*
 * Implements the typed value elements, which hold one value each behind shared As... accessors,
 * and the lists built from them. Setters convert at the boundary: text that does not parse mostly
 * leaves the old value in place, while a float with no 64-bit integer raises an exception when an
 * integer is needed. The string list takes joined text, line lists or a file, cuts them into parts
 * and turns the parts into named elements, and its lookups by name run over those same elements.
 * The property list goes one step further and fills its values from the properties of another
 * element. RegisterValueClasses makes the classes known to the registry and acts only once.
 */
#include "core/values/values.h"

#include "core/text/linereader.h"
#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "platform/encoding/codepage.h"
#include "platform/paths/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cmath>

namespace {

const char* const kUnit = "TypeElements";

// Truncation toward zero. A value outside the 64-bit range (NaN and the
// infinities included) has no integer; the caller gets an exception rather
// than an arbitrary number.
qint64 TruncToInt64(double v)
{
    // The test is written as a negated "in range" because every comparison with NaN is false, so
    // NaN lands in the throw too. The lower bound is included and the upper is not: -2^63 fits a
    // qint64, 2^63 does not. The check must precede the cast, which is undefined outside the
    // range.
    if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0))
        throw Exception(QStringLiteral("Invalid floating point operation"));
    return qint64(v);
}

// Keeps the low 32 bits and reads them as signed, by way of unsigned types: 4294967297 becomes 1
// and 3000000000 becomes -1294967296.
qint32 Low32(qint64 v) { return qint32(quint32(quint64(v))); }

// The whole text as a 32-bit integer (leading blanks, sign, decimal or
// hexadecimal digits); false when the text is not wholly one.
bool WholeInt(const QString& text, qint32& value)
{
    bool ok = false;
    const int v = ParseWholeInt(text, ok);
    // Written only on success, so a caller's preset value survives text that does not parse.
    if (ok) value = v;
    return ok;
}

} // namespace

// ---------------------------------------------------------------- TType

const TEnumInfo& TEnumTraits<TType>::info()
{
    // Built on the first call and shared by later ones; C++ runs the initialization of a local
    // static once even when threads race for it.
    static const TEnumInfo i{QStringLiteral("TType"),
                             {QStringLiteral("_Boolean"), QStringLiteral("_Char"), QStringLiteral("_Byte"),
                              QStringLiteral("_Float"), QStringLiteral("_String"), QStringLiteral("_Integer"),
                              QStringLiteral("_Pointer"), QStringLiteral("_Other")},
                             0};
    return i;
}

// ---------------------------------------------------------------- TTypeElement

KAVRA_IMPLEMENT(TTypeElement, kUnit)

void TTypeElement::DescribeClass(TClassBuilder<TTypeElement>& b)
{
    b.readOnly("Typ", &TTypeElement::GetTyp).never();
    b.readOnly("TypeAsString", &TTypeElement::GetTypeAsString).never();
    b.prop("AsByte", &TTypeElement::GetAsByte, &TTypeElement::SetAsByte).never();
    b.prop("AsInteger", &TTypeElement::GetAsInteger, &TTypeElement::SetAsInteger).never();
    b.prop("AsNativeInt", &TTypeElement::GetAsNativeInt, &TTypeElement::SetAsNativeInt).never();
    b.prop("AsChar", &TTypeElement::GetAsChar, &TTypeElement::SetAsChar).never();
    b.prop("AsString", &TTypeElement::GetAsString, &TTypeElement::SetAsString).never();
    b.prop("AsFloat", &TTypeElement::GetAsFloat, &TTypeElement::SetAsFloat).never();
    b.prop("AsBoolean", &TTypeElement::GetAsBoolean, &TTypeElement::SetAsBoolean).never();
    // A second name for AsString: both go through the same getter and setter, so a subclass that
    // overrides those changes the two together.
    b.prop("Text", &TTypeElement::GetAsString, &TTypeElement::SetAsString).never();
    b.readOnly("UpperName", &TTypeElement::GetUpperName).never();
}

// The switch has no default, which lets a compiler warn about an enumerator left out. _Other falls
// through to a null string, so callers get empty text for it.
QString TTypeElement::GetTypeAsString() const
{
    switch (GetTyp()) {
    case _Boolean: return QStringLiteral("boolean");
    case _Char: return QStringLiteral("char");
    case _Byte: return QStringLiteral("byte");
    case _Float: return QStringLiteral("float");
    case _String: return QStringLiteral("string");
    case _Integer: return QStringLiteral("integer");
    case _Pointer: return QStringLiteral("pointer");
    case _Other: break;
    }
    return QString();
}

QString TTypeElement::GetUpperName() const { return UpperAscii(GetName()); }

// The name travels only when StoreName() says so; otherwise the copy keeps the name it already
// has.
void TTypeElement::CopyNameTo(TTypeElement* copy) const
{
    if (StoreName()) copy->SetName(m_name);
}

// ---------------------------------------------------------------- TBooleanElement

KAVRA_IMPLEMENT(TBooleanElement, kUnit)

void TBooleanElement::DescribeClass(TClassBuilder<TBooleanElement>& b)
{
    b.prop("Value", &TBooleanElement::GetAsBoolean, &TBooleanElement::SetAsBoolean);
}

QString TBooleanElement::GetAsString() const
{
    return m_value ? QStringLiteral("true") : QStringLiteral("false");
}

// Letter case does not matter, but no other words or digits are understood: "True" sets the value,
// while "1" or an empty text leaves it as it was.
void TBooleanElement::SetAsString(const QString& v)
{
    const QString u = UpperAscii(v);
    if (u == QLatin1String("TRUE")) m_value = true;
    else if (u == QLatin1String("FALSE")) m_value = false;
}

// ---------------------------------------------------------------- TCharElement

KAVRA_IMPLEMENT(TCharElement, kUnit)

void TCharElement::DescribeClass(TClassBuilder<TCharElement>& b)
{
    b.prop("Value", &TCharElement::GetAsChar, &TCharElement::SetAsChar);
}

// The number is taken directly as a UTF-16 code unit, so 200 gives U+00C8. Numbers outside 1 to
// 255, zero included, leave the character unchanged.
void TCharElement::SetAsInteger(qint32 v)
{
    if (v >= 1 && v <= 255) m_value = QChar(char16_t(v));
}

void TCharElement::SetAsNativeInt(qintptr v)
{
    // The range is tested on the full-width value before narrowing. On a 64-bit platform
    // 4294967361 is therefore ignored, although its low 32 bits are 65.
    if (v >= 1 && v <= 255) m_value = QChar(char16_t(v));
}

// Takes the first UTF-16 unit and drops the rest; the emptiness test is needed because v[0] on an
// empty string is out of range.
void TCharElement::SetAsString(const QString& v)
{
    if (!v.isEmpty()) m_value = v[0];
}

// ---------------------------------------------------------------- TByteElement

KAVRA_IMPLEMENT(TByteElement, kUnit)

void TByteElement::DescribeClass(TClassBuilder<TByteElement>& b)
{
    b.prop("Value", &TByteElement::GetAsByte, &TByteElement::SetAsByte);
}

void TByteElement::SetAsString(const QString& v)
{
    qint32 n = 0;
    // The cast keeps the low eight bits: "300" stores 44 and "-1" stores 255. Text that is not
    // wholly an integer changes nothing.
    if (WholeInt(v, n)) m_value = quint8(n);
}

// Truncates first and then keeps the low eight bits: 258.9 becomes 258 and is stored as 2. When
// TruncToInt64 throws, the old value stands, since the assignment has not happened yet.
void TByteElement::SetAsFloat(double v) { m_value = quint8(TruncToInt64(v)); }

// ---------------------------------------------------------------- TFloatElement

KAVRA_IMPLEMENT(TFloatElement, kUnit)

void TFloatElement::DescribeClass(TClassBuilder<TFloatElement>& b)
{
    b.prop("Value", &TFloatElement::GetAsFloat, &TFloatElement::SetAsFloat);
}

// Values beyond 32 bits wrap instead of failing; only those beyond 64 bits raise the exception of
// TruncToInt64.
qint32 TFloatElement::GetAsInteger() const { return Low32(TruncToInt64(m_value)); }

// Produces a fixed width of 23: one sign place, 16 characters of mantissa, "E", the exponent's
// sign and four exponent digits. For example, 1234.5 gives " 1.23450000000000E+0003", with a blank
// standing for the plus.
QString TFloatElement::GetAsString() const
{
    const int width = 23;
    // NaN and the infinities are dealt with first because Qt prints them without an exponent, so
    // the search for "e" below would find nothing. They are padded on the left to the same width.
    if (std::isnan(m_value)) return QStringLiteral("Nan").rightJustified(width);
    if (std::isinf(m_value))
        return (m_value < 0 ? QStringLiteral("-Inf") : QStringLiteral("+Inf")).rightJustified(width);
    // Qt formats without the locale: d.ddddddddddddddde+XX.
    const QString e = QString::number(std::fabs(m_value), 'e', 14);
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    // Reading the exponent as a number removes Qt's sign and zero padding, so that it can be
    // written again with four digits: "+03" becomes 3, then "0003".
    const int exponent = e.mid(ePos + 1).toInt();
    // The sign comes from a comparison and the digits from fabs, so negative zero prints with a
    // blank, as zero does.
    QString r = m_value < 0 ? QStringLiteral("-") : QStringLiteral(" ");
    r += e.left(ePos);
    r += QLatin1Char('E');
    r += exponent < 0 ? QLatin1Char('-') : QLatin1Char('+');
    r += QString::number(std::abs(exponent)).rightJustified(4, QLatin1Char('0'));
    return r;
}

void TFloatElement::SetAsString(const QString& v) { m_value = TextToFloat(v); }

// ---------------------------------------------------------------- TStringElement

KAVRA_IMPLEMENT(TStringElement, kUnit)

void TStringElement::DescribeClass(TClassBuilder<TStringElement>& b)
{
    b.prop("Value", &TStringElement::GetAsString, &TStringElement::SetAsString);
    b.prop("NameIsValue", &TStringElement::GetNameIsValue, &TStringElement::SetNameIsValue).never();
}

// The caller receives a new element with no list attached and has to add it to one or free it.
// Text with nothing before the "=" still yields an element, only without a name or value taken
// from the text.
TStringElement* TStringElement::CreateAllFromString(const QString& text)
{
    auto* e = new TStringElement();
    e->SetNameIsValue(text);
    return e;
}

// Text that is only partly a number counts as none: "12abc" gives 0, not 12.
qint32 TStringElement::GetAsInteger() const
{
    qint32 v = 0;
    return WholeInt(m_value, v) ? v : 0;
}

double TStringElement::GetAsFloat() const { return TextToFloat(m_value); }

void TStringElement::SetAsFloat(double v) { m_value = FormatGeneralFloat(v); }

// Numeric text is judged first, by being nonzero: "2" is true and "0" is false. Other text is true
// only when it equals one of the two words below in any letter case; the rest is false, without an
// error.
bool TStringElement::GetAsBoolean() const
{
    if (IsFloatText(m_value)) return TextToFloat(m_value) != 0.0;
    const QString u = UpperAscii(m_value);
    return u == QLatin1String("TRUE") || u == QLatin1String("ANO");
}

void TStringElement::SetAsBoolean(bool v) { m_value = BoolToText(v); }

QString TStringElement::GetNameIsValue() const { return GetName() + QLatin1Char('=') + m_value; }

// Text such as "a=b" replaces both name and value. Text "a" replaces the value alone and keeps the
// current name, and text without a name part changes nothing.
void TStringElement::SetNameIsValue(const QString& text)
{
    QString name, value;
    SplitNameValue(text, name, value);
    if (name.isEmpty()) return;  // an empty text, or nothing before the "="
    if (!value.isEmpty()) {
        SetName(name);
        m_value = value;
    } else {
        m_value = name;  // a name alone is the value
    }
}

// Sets the output to 0 before parsing, so it is defined even when the result is false.
// GetIntegerByName depends on this.
bool TStringElement::GetLongInt(qint32& value) const
{
    value = 0;
    return WholeInt(m_value, value);
}

// Succeeds for every text, because GetAsBoolean maps whatever it cannot recognise to false; the
// result says nothing about whether the text looked like a boolean.
bool TStringElement::GetBoolean(bool& value) const
{
    value = GetAsBoolean();
    return true;
}

bool TStringElement::GetDouble(double& value) const
{
    // Only the program's own decimal separator counts here.
    const QChar sep = DecimalSeparator();
    const QChar other = sep == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    // With "." as the separator, "1,5" is refused and yields 0.0 and false. GetAsFloat makes no
    // such check and hands the text straight to TextToFloat.
    if (m_value.contains(other) || !IsFloatText(m_value)) {
        value = 0.0;
        return false;
    }
    value = TextToFloat(m_value);
    return true;
}

// Reads integers until the reader reports an error and returns what was gathered so far. The list
// is created at the first good number, so the result is null when there is none; otherwise the
// caller owns it.
TIntegerListElement* TStringElement::CreateIntegerList() const
{
    TCtiRadekClass reader(m_value);
    TIntegerListElement* list = nullptr;
    for (;;) {
        const int v = reader.DejLongInt();
        // The error flag has to be tested after the read and before v is used, since the read that
        // fails also returns a number.
        if (reader.DosloKChybe()) break;
        if (!list) list = new TIntegerListElement();
        list->AddInteger(v);
    }
    return list;
}

// ---------------------------------------------------------------- TPointerElement

KAVRA_IMPLEMENT(TPointerElement, kUnit)

void TPointerElement::DescribeClass(TClassBuilder<TPointerElement>& b)
{
    b.prop("_Element", &TPointerElement::GetAsElement, &TPointerElement::SetAsElement);
    b.prop("aClassName", [](TPointerElement* e) { return e->aClassName; },
           [](TPointerElement* e, const QString& v) { e->aClassName = v; });
}

// The cast to unsigned keeps the upper half of a wider handle at zero: -1 is looked up as
// 4294967295. SetAsNativeInt below passes its value on without this step.
void TPointerElement::SetAsInteger(qint32 v) { SetAsElement(ElementFromHandle(quint32(v))); }

void TPointerElement::SetAsNativeInt(qintptr v) { SetAsElement(ElementFromHandle(qint64(v))); }

QString TPointerElement::GetAsString() const { return QString::number(liveHandle()); }

void TPointerElement::SetAsString(const QString& v)
{
    qint64 h = 0;
    // Unlike the number elements, bad text is not ignored here: it is looked up as handle 0, and
    // the result of that lookup replaces the current reference.
    if (!ParseWholeInteger(v, h)) h = 0;
    SetAsElement(ElementFromHandle(h));
}

TTypeElement* TPointerElement::SelfCopy() const
{
    // The cast is unchecked and relies on the inherited copy creating an object of this same
    // class. The class name is a field of this class, so it is carried over here by hand.
    auto* c = static_cast<TPointerElement*>(TValueElement::SelfCopy());
    c->aClassName = aClassName;
    return c;
}

// ---------------------------------------------------------------- TIntegerElement

KAVRA_IMPLEMENT(TIntegerElement, kUnit)

void TIntegerElement::DescribeClass(TClassBuilder<TIntegerElement>& b)
{
    b.prop("Value", &TIntegerElement::GetAsInteger, &TIntegerElement::SetAsInteger);
}

void TIntegerElement::SetAsString(const QString& v)
{
    qint32 n = 0;
    // Assigned only when the whole text is an integer; otherwise the previous number stays.
    if (WholeInt(v, n)) m_value = n;
}

// Wraps to 32 bits after truncation, so 4294967297.0 stores 1.
void TIntegerElement::SetAsFloat(double v) { m_value = Low32(TruncToInt64(v)); }

// Treats the stored number as a handle, widened without sign in the same way as in
// TPointerElement::SetAsInteger.
TElement* TIntegerElement::GetAsElement() const { return ElementFromHandle(quint32(m_value)); }

// ---------------------------------------------------------------- TPathElement

KAVRA_IMPLEMENT(TPathElement, kUnit)

TTypeElement* TPathElement::SelfCopy() const { return TStringElement::SelfCopy(); }

// ---------------------------------------------------------------- TIntegerListElement

KAVRA_IMPLEMENT(TIntegerListElement, kUnit)

void TIntegerListElement::DescribeClass(TClassBuilder<TIntegerListElement>& b)
{
    b.writeOnly("ValuesString", &TIntegerListElement::SetValuesString).never();
}

// Two outcomes have to be told apart: a bad index throws, while an element that is not a
// TTypeElement comes back as null. Callers test for null and then read a default or write nothing.
TTypeElement* TIntegerListElement::item(int index)
{
    if (index < 0 || index >= Count()) throw EListError(index);
    return dynamic_cast<TTypeElement*>(Get(index));
}

qint32 TIntegerListElement::GetInteger(int index)
{
    TTypeElement* e = item(index);
    return e ? e->GetAsInteger() : 0;
}

void TIntegerListElement::PutInteger(int index, qint32 value)
{
    if (TTypeElement* e = item(index)) e->SetAsInteger(value);
}

// A linear scan that compares through GetAsInteger, so an element of another typed kind matches
// too when it converts to the value.
bool TIntegerListElement::ValueExists(qint32 value)
{
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        auto* e = dynamic_cast<TTypeElement*>(Get(i));
        if (e && e->GetAsInteger() == value) return true;
    }
    return false;
}

// Duplicates matters only for a sorted list; an unsorted one appends whatever arrives. The sorted
// branch expects the elements to be in ascending order already, and PutInteger changes a value
// without moving it.
void TIntegerListElement::AddInteger(qint32 value)
{
    if (!Sorted) {
        AddElement(TIntegerElement::CreateValue(value));
        return;
    }
    if (!Duplicates && ValueExists(value)) return;
    // Before the first greater value, so equal values keep their arrival order.
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        auto* e = dynamic_cast<TTypeElement*>(Get(i));
        // With 1, 3, 3, 5 in the list, a new 3 stops at the 5 and goes in at index 3, behind the
        // older threes.
        if (e && e->GetAsInteger() > value) {
            InsertElement(i, TIntegerElement::CreateValue(value));
            return;
        }
    }
    // Reached when no element is greater, which includes the empty list.
    AddElement(TIntegerElement::CreateValue(value));
}

// Adds to the present contents and does not replace them. Parts that are not integers are skipped:
// "3, 5,x" adds 3 and 5. Each number goes through AddInteger, so sorting and the duplicate rule
// apply.
void TIntegerListElement::SetValuesString(const QString& text)
{
    if (text.isEmpty()) return;
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString& part : parts) {
        qint32 v = 0;
        if (WholeInt(TrimBlanks(part), v)) AddInteger(v);
    }
}

// ---------------------------------------------------------------- TStringListElement

KAVRA_IMPLEMENT(TStringListElement, kUnit)

void TStringListElement::DescribeClass(TClassBuilder<TStringListElement>& b)
{
    b.writeOnly("NextValue", &TStringListElement::SetNextValue).never();
    b.writeOnly("NextName", &TStringListElement::SetNextName).never();
    b.writeOnly("NextNameIsValue", &TStringListElement::SetNextNameIsValue).never();
    b.writeOnly("NextStringList", &TStringListElement::SetNextStringList).never();
    b.prop("NamesString", &TStringListElement::GetNamesString, &TStringListElement::SetNamesString).never();
    b.prop("ValuesString", &TStringListElement::GetValuesString, &TStringListElement::SetValuesString).never();
    b.prop("NameIsValueString", &TStringListElement::GetNameIsValueString,
           &TStringListElement::SetNameIsValueString)
        .never();
    b.writeOnly("LoadFromFile", &TStringListElement::SetLoadFromFile).never();
    b.writeOnly("SaveToFile", &TStringListElement::SetSaveToFile).never();
    b.prop("Simple", [](TStringListElement* e) { return e->Simple; },
           [](TStringListElement* e, bool v) { e->Simple = v; });
    b.prop("Separator", [](TStringListElement* e) { return e->Separator; },
           [](TStringListElement* e, QChar v) { e->Separator = v; });
}

// The caller owns the returned list. It may hold fewer elements than there were lines, since
// AddStringList drops empty ones.
TStringListElement* TStringListElement::CreateFromStringList(const QStringList& lines)
{
    auto* list = new TStringListElement();
    list->AddStringList(lines);
    return list;
}

TTypeElement* TStringListElement::item(int index)
{
    if (index < 0 || index >= Count()) throw EListError(index);
    return dynamic_cast<TTypeElement*>(Get(index));
}

// Replaces a null separator with a comma and stores it, so even the joining getters can change the
// object. Splitting and joining both ask here and thus agree on the character.
QChar TStringListElement::separator()
{
    if (Separator.isNull()) Separator = QLatin1Char(',');
    return Separator;
}

QStringList TStringListElement::splitJoined(const QString& text)
{
    const QChar sep = separator();
    QStringList parts;
    // Splitting an empty text would give one empty part; returning early makes it mean no parts at
    // all. Empty parts inside a text are kept, so "a,,b" has three and positions still line up in
    // SetValuesString.
    if (text.isEmpty()) return parts;
    for (const QString& p : text.split(sep)) parts << TrimBlanks(p);
    return parts;
}

// Text without "=" is dropped silently, so callers that want to keep plain words must route them
// elsewhere, as AddStringList does.
void TStringListElement::SetNextNameIsValue(const QString& text)
{
    if (text.contains(QLatin1Char('='))) AddNameIsValue(text);
}

void TStringListElement::SetNextStringList(const QString& lines)
{
    // Line breaks of any platform: CR LF, LF or CR alone.
    QString t = lines;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The pair was folded before the lone CR, so CR LF counts as one break. A break at the end of
    // the text leaves an empty last piece, which AddStringList skips.
    AddStringList(t.split(QLatin1Char('\n')));
}

QString TStringListElement::GetNamesString()
{
    const QChar sep = separator();
    QStringList parts;
    for (int i = 0; i < Count(); ++i) parts << GetNameAtIndex(i);
    return parts.join(sep);
}

void TStringListElement::SetNamesString(const QString& text)
{
    for (const QString& part : splitJoined(text)) SetNextName(part);
}

QString TStringListElement::GetValuesString()
{
    const QChar sep = separator();
    QStringList parts;
    for (int i = 0; i < Count(); ++i) parts << GetString(i);
    return parts.join(sep);
}

// Works by position: existing elements are overwritten in order and surplus parts go to
// SetNextValue. With three elements, "a,b" changes the first two and leaves the third alone.
void TStringListElement::SetValuesString(const QString& text)
{
    const QStringList parts = splitJoined(text);
    for (int i = 0; i < parts.size(); ++i) {
        if (i < Count()) PutString(i, parts[i]);
        else SetNextValue(parts[i]);
    }
}

QString TStringListElement::GetNameIsValueString()
{
    const QChar sep = separator();
    QStringList parts;
    for (int i = 0; i < Count(); ++i) parts << GetNameAtIndex(i) + QLatin1Char('=') + GetString(i);
    return parts.join(sep);
}

// Parts lacking "=" are lost on the way: "a=1,b,c=3" passes on only a and c.
void TStringListElement::SetNameIsValueString(const QString& text)
{
    for (const QString& part : splitJoined(text)) SetNextNameIsValue(part);
}

// A path that leads to no file is ignored and the list stays as it is, whereas a file that exists
// but cannot be opened raises an exception. The lines read are added to the elements already
// present.
void TStringListElement::SetLoadFromFile(const QString& path)
{
    const QString resolved = dx::paths::resolve(path);
    if (resolved.isEmpty() || !QFileInfo(resolved).isFile()) return;
    QFile f(resolved);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    QString text;
    // A byte order mark selects UTF-8 or one of the two UTF-16 orders, and is cut off so that it
    // does not end up in the first name. Bytes without a mark are read as Windows-1250, the
    // encoding SetSaveToFile writes.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringConverter::Utf16LE);
        text = d.decode(bytes.mid(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringConverter::Utf16BE);
        text = d.decode(bytes.mid(2));
    } else {
        text = dx::encoding::fromCodePage(bytes, "CP1250");
    }
    SetNextStringList(text);
}

void TStringListElement::SetSaveToFile(const QString& path)
{
    QString text;
    for (int i = 0; i < Count(); ++i) {
        // Simple writes names alone and loses the values; otherwise each line is "name=value". The
        // whole text is built and encoded before the file is opened, because opening truncates it.
        text += Simple ? GetNameAtIndex(i) : GetNameAtIndex(i) + QLatin1Char('=') + GetString(i);
        text += QLatin1String("\r\n");
    }
    const QByteArray bytes = dx::encoding::toCodePage(text, "CP1250");
    const QString resolved = dx::paths::resolve(path);
    // When resolving gives nothing, the path is used as given, which lets a new file be created.
    QFile f(resolved.isEmpty() ? path : resolved);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(path, f.errorString()));
    // Flushing pushes buffered bytes out, so a full disk, for instance, shows up here and not
    // unnoticed later. The error state is looked at once more after closing, as closing can fail
    // too.
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(path, f.errorString()));
    f.close();
    if (f.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(path, f.errorString()));
}

QString TStringListElement::GetString(int index)
{
    TTypeElement* e = item(index);
    return e ? e->GetAsString() : QString();
}

void TStringListElement::PutString(int index, const QString& value)
{
    if (TTypeElement* e = item(index)) e->SetAsString(value);
}

// Uses Get and not item(), because a name exists on every TElement, including those that are not
// typed values.
QString TStringListElement::GetNameAtIndex(int index)
{
    if (index < 0 || index >= Count()) throw EListError(index);
    TElement* e = Get(index);
    return e ? e->GetName() : QString();
}

void TStringListElement::PutName(int index, const QString& name)
{
    if (index < 0 || index >= Count()) throw EListError(index);
    if (TElement* e = Get(index)) e->SetName(name);
}

QString TStringListElement::GetUpperName(int index) { return UpperAscii(GetNameAtIndex(index)); }

TStringElement* TStringListElement::GetSElems(int index)
{
    if (index < 0 || index >= Count()) throw EListError(index);
    return dynamic_cast<TStringElement*>(Get(index));
}

void TStringListElement::PutSElems(int index, TStringElement* element)
{
    if (index < 0 || index >= Count()) throw EListError(index);
    TElement* old = Get(index);
    // Putting back the element already in the slot must do nothing, as the code below would free
    // it.
    if (old == element) return;
    // The new element goes in first and takes the index, pushing the old one back, and then the
    // old one is freed. With null nothing is inserted but the old element is still freed, so
    // pointers to it must not be kept.
    if (element) InsertElement(index, element);
    FreeElement(old);
}

TStringElement* TStringListElement::GetStringElementByName(const QString& name)
{
    // Needs no starting value: the overload assigns it on both of its ways out.
    int index;
    return GetStringElementByName(name, index);
}

// Returns the first match in list order, ignoring ASCII case. Elements that are not TStringElement
// are passed over but still counted, so the index is a real list position; it is -1 when nothing
// matches.
TStringElement* TStringListElement::GetStringElementByName(const QString& name, int& index)
{
    const QString upper = UpperAscii(name);
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        auto* e = dynamic_cast<TStringElement*>(Get(i));
        if (e && UpperAscii(e->GetName()) == upper) {
            index = i;
            return e;
        }
    }
    index = -1;
    return nullptr;
}

// A missing name and an empty value look the same to the caller; GetStringElementByName tells them
// apart.
QString TStringListElement::GetStringByName(const QString& name)
{
    TStringElement* e = GetStringElementByName(name);
    return e ? e->GetAsString() : QString();
}

qint32 TStringListElement::GetIntegerByName(const QString& name)
{
    qint32 v = 0;
    // The success flag can be ignored because GetLongInt leaves 0 on failure, the same answer as
    // for a missing name.
    if (TStringElement* e = GetStringElementByName(name)) e->GetLongInt(v);
    return v;
}

bool TStringListElement::GetBooleanByName(const QString& name)
{
    bool v = false;
    if (TStringElement* e = GetStringElementByName(name)) e->GetBoolean(v);
    return v;
}

// Goes through GetDouble, so the strict rule on the decimal separator applies, and a number
// written with the other one reads as 0.
double TStringListElement::GetDoubleByName(const QString& name)
{
    double v = 0.0;
    if (TStringElement* e = GetStringElementByName(name)) e->GetDouble(v);
    return v;
}

// Changes the first element of that name or appends a new one. A new element starts empty, so both
// cases store the value through the same SetAsString call.
void TStringListElement::SetStringByName(const QString& name, const QString& value)
{
    TStringElement* e = GetStringElementByName(name);
    if (!e) e = AddNameString(name, QString());
    e->SetAsString(value);
}

void TStringListElement::SetIntegerByName(const QString& name, qint32 value)
{
    SetStringByName(name, QString::number(value));
}

void TStringListElement::SetDoubleByName(const QString& name, double value)
{
    SetStringByName(name, FormatGeneralFloat(value));
}

TStringElement* TStringListElement::AddString(const QString& value)
{
    TStringElement* e = TStringElement::CreateValue(value);
    AddElement(e);
    return e;
}

TStringElement* TStringListElement::AddNameString(const QString& name, const QString& value)
{
    TStringElement* e = TStringElement::CreateAll(name, value);
    AddElement(e);
    return e;
}

TStringElement* TStringListElement::AddNameIsValue(const QString& text)
{
    TStringElement* e = TStringElement::CreateAllFromString(text);
    AddElement(e);
    return e;
}

// Lines with "=" become name and value; the others go to SetNextName, since SetNextNameIsValue
// would discard them.
void TStringListElement::AddStringList(const QStringList& lines)
{
    for (const QString& line : lines) {
        if (line.isEmpty()) continue;
        if (line.contains(QLatin1Char('='))) SetNextNameIsValue(line);
        else SetNextName(line);
    }
}

// The caller owns the copy. Elements for which CloneElement returns null are left out, so indexes
// in the copy can differ from those here.
TStringListElement* TStringListElement::MakeSelfCopy()
{
    auto* copy = new TStringListElement();
    if (StoreName()) copy->SetName(m_name);
    const int n = Count();
    for (int i = 0; i < n; ++i)
        if (TElement* c = CloneElement(Get(i))) copy->AddElement(c);
    return copy;
}

QStringList TStringListElement::CreateStringList()
{
    QStringList lines;
    for (int i = 0; i < Count(); ++i) lines << GetString(i);
    return lines;
}

// Splits values that carry their own name: an element with value "x=1" ends with name "x" and
// value "1", and its former name is overwritten. Values without "=" are untouched.
void TStringListElement::ParamToNames()
{
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        TTypeElement* e = item(i);
        if (!e) continue;
        const QString v = e->GetAsString();
        if (!v.contains(QLatin1Char('='))) continue;
        QString name, value;
        SplitNameValue(v, name, value);
        e->SetName(name);
        e->SetAsString(value);
    }
}

// The inherited property lookup wins, and elements are searched only when it gives empty text. A
// property that exists but is empty therefore also falls through to an element of the same name.
QString TStringListElement::GetPropertyStringByName(const QString& name)
{
    const QString r = TOwnerEntity::GetPropertyStringByName(name);
    if (!r.isEmpty()) return r;
    TStringElement* e = GetStringElementByName(name);
    return e ? e->GetAsString() : QString();
}

void TStringListElement::SetPropertyStringByName(const QString& name, const QString& value)
{
    // Decides by whether the property exists, not by its text, so an empty property can still be
    // written. An element that shares its name with a published property is not reached from here.
    if (FindPublishedPropIndex(this, name) >= 0) SetPublishedPropText(this, name, value);
    else SetStringByName(name, value);
}

// ---------------------------------------------------------------- TPropertyList

KAVRA_IMPLEMENT(TPropertyList, kUnit)

void TPropertyList::DescribeClass(TClassBuilder<TPropertyList>& b)
{
    b.writeOnly("Element", &TPropertyList::FillFrom).never();
    b.readOnly("Catenation", &TPropertyList::GetCatenation).never();
    b.prop("Delimiter", [](TPropertyList* e) { return e->Delimiter; },
           [](TPropertyList* e, const QString& v) { e->Delimiter = v; });
}

// Each item's name says which property to read, and its value receives the text. Names are not
// altered, so the same list can be filled again from another element.
void TPropertyList::FillFrom(TElement* element)
{
    if (!element || Count() == 0) return;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        TTypeElement* e = item(i);
        if (!e) continue;
        QString prop = e->GetName();
        const bool negate = prop.startsWith(QLatin1Char('-'));
        if (negate) prop = prop.mid(1, 255);
        QString text = element->GetPropertyStringByName(prop);
        // Negation works on the text: for the name "-Width", "12" becomes "-12" and "-12" becomes
        // "12". When a dash is removed, at most 255 characters after it are kept.
        if (negate) text = text.startsWith(QLatin1Char('-')) ? text.mid(1, 255) : QLatin1Char('-') + text;
        e->SetAsString(text);
    }
}

// Empty values keep their place, so the number of delimiters depends only on the number of items:
// "a", "" and "b" joined by ";" give "a;;b".
QString TPropertyList::GetCatenation()
{
    QStringList values;
    for (int i = 0; i < Count(); ++i) values << GetString(i);
    return values.join(Delimiter);
}

// ---------------------------------------------------------------- registration

void RegisterValueClasses()
{
    static bool registered = false;
    if (registered) return;
    // Set before the registrations, so a call made while they are still running returns at once
    // too.
    registered = true;
    RegisterKavraClass<TTypeElement>();
    RegisterKavraClass<TBooleanElement>();
    RegisterKavraClass<TCharElement>();
    RegisterKavraClass<TByteElement>();
    RegisterKavraClass<TFloatElement>();
    RegisterKavraClass<TStringElement>();
    RegisterKavraClass<TIntegerElement>();
    RegisterKavraClass<TPointerElement>();
    RegisterKavraClass<TPathElement>();
    RegisterKavraClass<TIntegerListElement>();
    RegisterKavraClass<TStringListElement>();
    RegisterKavraClass<TPropertyList>();
}
