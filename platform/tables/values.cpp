// Field values: conversion to a field's type, key order, text form.
#include "platform/tables/tables_p.h"

#include <cmath>

namespace dx::tables {

namespace {
// Shared by the whole process. It changes only the text that valueToString produces;
// parseFloatText takes a comma or a point whatever is set here.
QChar g_decimalSeparator = QLatin1Char('.');
}

EDatabaseError::EDatabaseError(const QString& message) : Exception(message) { }

QChar FloatDecimalSeparator() { return g_decimalSeparator; }

void SetFloatDecimalSeparator(QChar separator) { g_decimalSeparator = separator; }

namespace detail {

void fail(const QString& message) { throw EDatabaseError(message); }

// ftUnknown counts as text, so such a field is stored and ordered as a string. ftBlob does not,
// though coerce leaves blank text alone for it too.
bool isTextType(TFieldType type)
{
    return type == TFieldType::ftString || type == TFieldType::ftMemo || type == TFieldType::ftUnknown;
}

QString fieldTypeName(TFieldType type)
{
    switch (type) {
    case TFieldType::ftUnknown:
        return QStringLiteral("ftUnknown");
    case TFieldType::ftString:
        return QStringLiteral("ftString");
    case TFieldType::ftSmallint:
        return QStringLiteral("ftSmallint");
    case TFieldType::ftInteger:
        return QStringLiteral("ftInteger");
    case TFieldType::ftAutoInc:
        return QStringLiteral("ftAutoInc");
    case TFieldType::ftLargeint:
        return QStringLiteral("ftLargeint");
    case TFieldType::ftFloat:
        return QStringLiteral("ftFloat");
    case TFieldType::ftCurrency:
        return QStringLiteral("ftCurrency");
    case TFieldType::ftBCD:
        return QStringLiteral("ftBCD");
    case TFieldType::ftBoolean:
        return QStringLiteral("ftBoolean");
    case TFieldType::ftDate:
        return QStringLiteral("ftDate");
    case TFieldType::ftTime:
        return QStringLiteral("ftTime");
    case TFieldType::ftDateTime:
        return QStringLiteral("ftDateTime");
    case TFieldType::ftMemo:
        return QStringLiteral("ftMemo");
    case TFieldType::ftBlob:
        return QStringLiteral("ftBlob");
    }
    return QString();
}

// Order and duplicates are kept: "A; ;B;A" gives A, B, A.
QStringList splitFieldList(const QString& fields)
{
    QStringList out;
    for (const QString& part : fields.split(QLatin1Char(';'))) {
        const QString name = part.trimmed();
        if (!name.isEmpty()) out << name;
    }
    return out;
}

namespace {

// Turning each comma into a point makes "1,5" read as 1.5. Grouped digits are not understood:
// "1.234,5" becomes "1.234.5" and fails.
bool parseFloatText(QString text, double& out)
{
    text = text.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    out = text.toDouble(&ok);
    return ok;
}

// The patterns are tried in turn and the first valid date wins; "5.3.24" fails the four-digit year
// and reaches the last one. The ISO fallback accepts a text that also has a time, and drops the
// time. An invalid QDate tells the caller that nothing matched.
QDate parseDate(const QString& text)
{
    const QString t = text.trimmed();
    for (const char* fmt : {"d.M.yyyy", "yyyy-MM-dd", "d.M.yy"}) {
        const QDate d = QDate::fromString(t, QLatin1String(fmt));
        if (d.isValid()) return d;
    }
    const QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
    return dt.isValid() ? dt.date() : QDate();
}

// Seconds may be left out: "7:05" fails the first two patterns and is read by the third as
// 7:05:00.
QTime parseTime(const QString& text)
{
    const QString t = text.trimmed();
    for (const char* fmt : {"h:mm:ss", "h:mm:ss.zzz", "h:mm"}) {
        const QTime tm = QTime::fromString(t, QLatin1String(fmt));
        if (tm.isValid()) return tm;
    }
    return QTime();
}

QDateTime parseDateTime(const QString& text)
{
    const QString t = text.trimmed();
    for (const char* fmt : {"d.M.yyyy h:mm:ss", "d.M.yyyy h:mm", "yyyy-MM-dd hh:mm:ss",
             "yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-ddThh:mm:ss.zzz"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(fmt));
        if (dt.isValid()) return dt;
    }
    // A text with a date alone is accepted as midnight of that day, so "5.3.2024" gives 5.3.2024
    // 0:00:00.
    const QDate d = parseDate(t);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

[[noreturn]] void badValue(const QVariant& value, const TFieldDef& field)
{
    fail(QStringLiteral("'%1' is not a valid value for field '%2'").arg(value.toString(), field.Name));
}

// Looks only at whether the variant has a value, not into the value: an empty QString is not null
// here, and an invalid QDate is not either, so coerce refuses the latter for a date field.
bool isNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

}  // namespace

// Each case returns one fixed variant type for its field type, or throws through badValue.
// compareValues has fast paths for exactly these types, so a change of a returned type here must
// be matched there.
QVariant coerce(const QVariant& value, const TFieldDef& field)
{
    if (isNullValue(value)) return QVariant();
    const int typeId = value.typeId();
    const bool isText = typeId == QMetaType::QString;
    // Blank text means "no value" only where it could not be a value itself: three spaces give
    // null for an ftInteger field but stay three spaces in an ftString or ftBlob one.
    if (!isTextType(field.DataType) && field.DataType != TFieldType::ftBlob && isText
        && value.toString().trimmed().isEmpty())
        return QVariant();

    switch (field.DataType) {
    case TFieldType::ftUnknown:
    case TFieldType::ftString:
    case TFieldType::ftMemo: {
        QString s;
        // These types go through valueToString rather than QVariant's own conversion, so that a
        // text field holds what the user would see: 1.5 is stored as "1,5" when the decimal
        // separator is a comma, and a date as "5.3.2024".
        if (typeId == QMetaType::Double || typeId == QMetaType::Float)
            s = valueToString(value, TFieldType::ftFloat);
        else if (typeId == QMetaType::Bool)
            s = valueToString(value, TFieldType::ftBoolean);
        else if (typeId == QMetaType::QDate)
            s = valueToString(value, TFieldType::ftDate);
        else if (typeId == QMetaType::QDateTime)
            s = valueToString(value, TFieldType::ftDateTime);
        else if (typeId == QMetaType::QByteArray)
            s = QString::fromUtf8(value.toByteArray());
        else
            s = value.toString();
        // Fixed-size text fields keep what fits, as the table engine does.
        if (field.DataType == TFieldType::ftString && field.Size > 0 && s.size() > field.Size)
            s.truncate(field.Size);
        // The size limit counts UTF-16 units: "abcdef" in a field of Size 4 is returned as "abcd".
        // A Size of 0 means no limit.
        return s;
    }
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint: {
        qint64 n = 0;
        bool ok = true;
        if (isText) {
            const QString t = value.toString().trimmed();
            // Whole numbers are read as integers first, because a double would lose digits above
            // 2^53: "9007199254740993" stays exact. Only texts such as "12,0" or "1e3" need the
            // fallback through a double.
            n = t.toLongLong(&ok);
            if (!ok) {
                double d = 0;
                // The text must stand for a whole number, so "12,5" is refused. The bound lies
                // just under 2^63 (about 9.223e18), which keeps the cast below within the range of
                // qint64.
                ok = parseFloatText(t, d) && d == std::floor(d) && std::fabs(d) < 9.2e18;
                if (ok) n = static_cast<qint64>(d);  // only a number that fits converts
            }
        } else if (typeId == QMetaType::Double || typeId == QMetaType::Float) {
            const double d = value.toDouble();
            // Unlike text, a floating-point value with a fraction is rounded, halves away from
            // zero: 2.5 gives 3 and -2.5 gives -3. NaN, infinities and values too large for qint64
            // are refused.
            ok = std::isfinite(d) && std::fabs(d) < 9.2e18;
            n = static_cast<qint64>(std::llround(d));
        } else if (typeId == QMetaType::Bool) {
            n = value.toBool() ? 1 : 0;
        } else {
            n = value.toLongLong(&ok);
        }
        if (!ok) badValue(value, field);
        // Must come before the range check, which would refuse large values that are valid for
        // this type.
        if (field.DataType == TFieldType::ftLargeint) return QVariant::fromValue<qint64>(n);
        // A value out of range is refused rather than wrapped by the cast to int: 40000 fits
        // ftInteger but throws for ftSmallint.
        const qint64 lo = field.DataType == TFieldType::ftSmallint ? -32768 : INT32_MIN;
        const qint64 hi = field.DataType == TFieldType::ftSmallint ? 32767 : INT32_MAX;
        if (n < lo || n > hi) badValue(value, field);
        return QVariant(static_cast<int>(n));
    }
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD: {
        // Currency and BCD values are kept as plain doubles too; nothing is rounded to a number of
        // decimals here.
        double d = 0;
        bool ok = true;
        if (isText)
            ok = parseFloatText(value.toString(), d);
        else
            d = value.toDouble(&ok);
        if (!ok) badValue(value, field);
        return QVariant(d);
    }
    case TFieldType::ftBoolean: {
        if (isText) {
            // Text must be one of the listed words, in any case and with blanks around it ignored;
            // "2" throws, while the number 2 takes the toBool path below and gives true.
            const QString t = value.toString().trimmed().toUpper();
            if (t == QLatin1String("TRUE") || t == QLatin1String("T") || t == QLatin1String("1")
                || t == QLatin1String("Y") || t == QLatin1String("ANO"))
                return QVariant(true);
            if (t == QLatin1String("FALSE") || t == QLatin1String("F") || t == QLatin1String("0")
                || t == QLatin1String("N") || t == QLatin1String("NE"))
                return QVariant(false);
            badValue(value, field);
        }
        return QVariant(value.toBool());
    }
    case TFieldType::ftDate: {
        // A date with time loses its time part, and a day that does not exist, such as
        // "31.2.2024", throws.
        QDate d;
        if (isText)
            d = parseDate(value.toString());
        else if (typeId == QMetaType::QDateTime)
            d = value.toDateTime().date();
        else
            d = value.toDate();
        if (!d.isValid()) badValue(value, field);
        return QVariant(d);
    }
    case TFieldType::ftTime: {
        QTime t;
        if (isText)
            t = parseTime(value.toString());
        else if (typeId == QMetaType::QDateTime)
            t = value.toDateTime().time();
        else
            t = value.toTime();
        if (!t.isValid()) badValue(value, field);
        return QVariant(t);
    }
    case TFieldType::ftDateTime: {
        // A plain date becomes midnight of that day, the same result parseDateTime gives for a
        // text with only a date.
        QDateTime dt;
        if (isText)
            dt = parseDateTime(value.toString());
        else if (typeId == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0));
        else
            dt = value.toDateTime();
        if (!dt.isValid()) badValue(value, field);
        return QVariant(dt);
    }
    case TFieldType::ftBlob:
        // Text is stored as UTF-8, matching how the text case above reads a byte array back.
        if (isText) return QVariant(value.toString().toUtf8());
        return QVariant(value.toByteArray());
    }
    // Reached only by a type value outside the cases above, since each of them returns or throws.
    return value;
}

namespace {

// Texts equal but for case: the lower-case letter first. Swapping the case
// of both and comparing code points gives exactly that order.
int lowerFirstTieBreak(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        QChar ca = a.at(i), cb = b.at(i);
        if (ca == cb) continue;
        // For "a" against "A" the swapped letters are "A" (65) and "a" (97), so "a" sorts first.
        // Characters without case stay as they are.
        ca = ca.isLower() ? ca.toUpper() : ca.toLower();
        cb = cb.isLower() ? cb.toUpper() : cb.toLower();
        return ca.unicode() < cb.unicode() ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

template <typename T> int cmp(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }

}  // namespace

// Nulls sort before other values, except on the text path, where a null counts as an empty string
// and so equals one. That path is also taken for a non-text field as soon as either value is a
// QString.
int compareValues(const QVariant& a, const QVariant& b, TFieldType type, bool caseInsensitive)
{
    const bool an = isNullValue(a), bn = isNullValue(b);
    const int ta = a.typeId(), tb = b.typeId();
    if (isTextType(type) || ta == QMetaType::QString || tb == QMetaType::QString) {
        // Sorting compares texts very often: the stored text is used as it
        // is rather than copied.
        QString ca, cb;
        if (!an && ta != QMetaType::QString) ca = a.toString();
        if (!bn && tb != QMetaType::QString) cb = b.toString();
        // The pointer cast is valid only because the type was checked to be QString. Both branches
        // are lvalues, so the reference binds to the stored string without a copy; the local
        // strings are used only for nulls and other types.
        const QString& sa = an || ta != QMetaType::QString ? ca : *static_cast<const QString*>(a.constData());
        const QString& sb = bn || tb != QMetaType::QString ? cb : *static_cast<const QString*>(b.constData());
        // Case decides only between texts that are otherwise equal, which gives the order "a",
        // "A", "b" rather than all capitals first.
        const int c = QString::compare(sa, sb, Qt::CaseInsensitive);
        if (c != 0) return c < 0 ? -1 : 1;
        return caseInsensitive ? 0 : lowerFirstTieBreak(sa, sb);
    }
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
        // Reads the stored ints directly when both have the canonical type; mixed types, such as
        // int against qint64, are compared as qint64 below.
        if (ta == QMetaType::Int && tb == QMetaType::Int)
            return cmp(*static_cast<const int*>(a.constData()), *static_cast<const int*>(b.constData()));
        return cmp(a.toLongLong(), b.toLongLong());
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
        if (ta == QMetaType::Double && tb == QMetaType::Double)
            return cmp(
                *static_cast<const double*>(a.constData()), *static_cast<const double*>(b.constData()));
        return cmp(a.toDouble(), b.toDouble());
    case TFieldType::ftBoolean:
        return cmp(a.toBool(), b.toBool());
    case TFieldType::ftDate:
        return cmp(a.toDate(), b.toDate());
    case TFieldType::ftTime:
        return cmp(a.toTime(), b.toTime());
    case TFieldType::ftDateTime:
        return cmp(a.toDateTime(), b.toDateTime());
    case TFieldType::ftBlob:
        return cmp(a.toByteArray(), b.toByteArray());
    default:
        return 0;
    }
}

QString valueToString(const QVariant& value, TFieldType type)
{
    if (isNullValue(value)) return QString();
    switch (type) {
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD: {
        // Fifteen significant digits hide the binary rounding of a double: 0.1 + 0.2 gives "0.3".
        // Very large or small numbers come out with an exponent, 1e20 as "1E+20".
        QString s = QString::number(value.toDouble(), 'g', 15);
        s.replace(QLatin1String("e"), QLatin1String("E"));
        if (g_decimalSeparator != QLatin1Char('.')) s.replace(QLatin1Char('.'), g_decimalSeparator);
        return s;
    }
    case TFieldType::ftBoolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldType::ftDate:
        // The same pattern is the first one parseDate tries, so this text converts back to the
        // same date.
        return value.toDate().toString(QStringLiteral("d.M.yyyy"));
    case TFieldType::ftTime:
        return value.toTime().toString(QStringLiteral("h:mm:ss"));
    case TFieldType::ftDateTime:
        // Milliseconds are dropped, so a value that has them does not come back whole from its
        // text.
        return value.toDateTime().toString(QStringLiteral("d.M.yyyy h:mm:ss"));
    case TFieldType::ftBlob:
        // Gives one character for each byte, whatever the bytes hold.
        return QString::fromLatin1(value.toByteArray());
    default:
        return value.toString();
    }
}

}  // namespace detail
}  // namespace dx::tables
