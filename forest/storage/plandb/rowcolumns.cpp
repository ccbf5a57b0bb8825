/*
 * Serves query results held in memory to the plan builder, level by level. SetLevel indexes a
 * level's rows by the bytes of their key columns; Start looks up the key of the parent's current
 * row in that index, Step walks the row numbers found, and the value readers read the row Step
 * stopped on. A parent must therefore be bound before its children and stepped onto a row before
 * they are started. Numbers in a plain form are parsed straight from the bytes, others through Qt.
 */
#include "forest/storage/plandb/rowcolumns.h"

#include "forest/records/records.h"
#include "forest/storage/plan/levels.h"

#include <QSet>

#include <charconv>
#include <cmath>
#include <limits>

using dx::pg::EPgError;
using dx::pg::TPgResult;

namespace dx::plandb {

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// Ends each part of a group key, so that the parts "1", "23" and "12", "3" do not join into the
// same key.
const char kSeparator = 0x1f;

// A plain decimal of the server's form: an optional minus, digits, and for
// a real an optional point with digits after it. Such a text reads the same
// from its bytes as through Qt's parsers; anything else (blanks, a plus,
// an exponent, more digits) goes through them.
bool PlainInteger(QByteArrayView v)
{
    qsizetype i = v.startsWith('-') ? 1 : 0;
    const qsizetype digits = v.size() - i;
    // Up to 18 digits always fit a qint64, so Integer can add them up without an overflow check. A
    // lone minus has no digits and is refused.
    if (digits < 1 || digits > 18) return false;
    for (; i < v.size(); ++i)
        if (v[i] < '0' || v[i] > '9') return false;
    return true;
}

bool PlainReal(QByteArrayView v)
{
    qsizetype i = v.startsWith('-') ? 1 : 0;
    // The limit of 30 counts the point as well as the digits, but not the minus.
    if (v.size() - i < 1 || v.size() - i > 30) return false;
    bool point = false;
    bool digitBefore = false, digitAfter = false;
    for (; i < v.size(); ++i) {
        const char c = v[i];
        if (c >= '0' && c <= '9') {
            (point ? digitAfter : digitBefore) = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // "12" and "-0.5" pass; ".5" and "5." are refused here and left to Qt's parser.
    return digitBefore && (!point || digitAfter);
}

}  // namespace

// ---- TQueryRows ---------------------------------------------------------------------------

TQueryRows::TQueryRows(TPgResult rows) : m_result(std::move(rows))
{
    const int columns = m_result.ColumnCount();
    for (int c = 0; c < columns; ++c) m_names.push_back(m_result.ColumnName(c).toUpper());
    m_rowCount = m_result.RowCount();
}

// Compares with the names upper-cased in the constructor; of two columns with the same name the
// first is found.
int TQueryRows::ColumnIndex(const char* name) const
{
    const QString wanted = QString::fromLatin1(name).toUpper();
    for (size_t c = 0; c < m_names.size(); ++c)
        if (m_names[c] == wanted) return int(c);
    return -1;
}

// SetLevel resolves its columns here, so a missing key column fails when the level is bound and
// not later as keys that match nothing.
int TQueryRows::KeyColumn(const char* name) const
{
    const int place = ColumnIndex(name);
    if (place < 0) throw EPgError(U("Sloupec %1 ve výsledku není.").arg(QLatin1String(name)));
    return place;
}

bool TQueryRows::IsNull(int row, int column) const { return m_result.View(row, column).isNull(); }

QByteArrayView TQueryRows::Bytes(int row, int column) const { return m_result.View(row, column); }

QString TQueryRows::Text(int row, int column) const { return QString::fromUtf8(Bytes(row, column)); }

// ---- TQueryRowSource -----------------------------------------------------------------------

QByteArray TQueryRowSource::Key(const TQueryRows& rows, int row, const std::vector<int>& columns)
{
    // "A" and "12" give A, separator, 12, separator. A NULL adds no bytes, so it falls in the same
    // group as an empty text. No columns give the empty key.
    QByteArray key;
    for (int c : columns) {
        key += rows.Bytes(row, c);
        key += kSeparator;
    }
    return key;
}

void TQueryRowSource::SetLevel(TPlanLevel level, std::shared_ptr<TQueryRows> rows, const char* table,
    std::initializer_list<const char*> group, const char* distinct)
{
    TLevel& l = m_levels[size_t(level)];
    // Binding again starts from nothing: aliases set before are dropped too, so Alias has to come
    // after SetLevel.
    l = TLevel();
    l.rows = std::move(rows);
    l.table = QString::fromLatin1(table);
    for (const char* c : group) l.group.push_back(l.rows->KeyColumn(c));
    const TPlanLevel parent = PlanLevel(level).parent;
    // The parent's columns are resolved only if it is already bound. Otherwise parentGroup stays
    // empty and Start would look for the empty key, which no row grouped by columns has.
    if (parent != TPlanLevel::Count && m_levels[size_t(parent)].rows)
        for (const char* c : group) l.parentGroup.push_back(m_levels[size_t(parent)].rows->KeyColumn(c));
    const int distinctColumn = distinct ? l.rows->KeyColumn(distinct) : -1;
    // Values seen so far, each prefixed by its group key, so the same value in two groups counts
    // separately. Values 1, 1, 2 within one group keep the first and third rows.
    QSet<QByteArray> seen;
    for (int r = 0; r < l.rows->RowCount(); ++r) {
        const QByteArray key = Key(*l.rows, r, l.group);
        if (distinctColumn >= 0) {
            QByteArray own = key;
            own += l.rows->Bytes(r, distinctColumn);
            if (seen.contains(own)) continue;
            seen.insert(own);
        }
        l.groups[key].push_back(r);
    }
}

// Leaves the level before its first row: row stays -1 until Step is called. The pointer kept in
// current leads into groups, which therefore must not change while the level is being read.
bool TQueryRowSource::Open(TLevel& l, const QByteArray& key)
{
    l.row = -1;
    l.next = 0;
    auto it = l.groups.constFind(key);
    l.current = it == l.groups.constEnd() ? nullptr : &it.value();
    return l.current != nullptr;
}

bool TQueryRowSource::StartGroup(TPlanLevel level, const QStringList& key)
{
    TLevel& l = m_levels[size_t(level)];
    if (!l.rows) return false;
    // Must be built just as Key builds it, with the parts in the order of the columns given to
    // SetLevel.
    QByteArray joined;
    for (const QString& part : key) {
        joined += part.toUtf8();
        joined += kSeparator;
    }
    return Open(l, joined);
}

// The parent's id is not used; the group comes from the parent level's current row.
bool TQueryRowSource::Start(TPlanLevel level, qint64)
{
    TLevel& l = m_levels[size_t(level)];
    if (!l.rows) return false;
    const TPlanLevel parent = PlanLevel(level).parent;
    // A top level finds rows this way only when bound without key columns; with them it is placed
    // by StartGroup.
    if (parent == TPlanLevel::Count) return Open(l, QByteArray());
    const TLevel& p = m_levels[size_t(parent)];
    if (!p.rows || p.row < 0) {
        // Open resets the position; current is then cleared because a level without key columns
        // would have matched the empty key.
        Open(l, QByteArray());
        l.current = nullptr;
        return false;
    }
    return Open(l, Key(*p.rows, p.row, l.parentGroup));
}

bool TQueryRowSource::Step(TPlanLevel level)
{
    TLevel& l = m_levels[size_t(level)];
    if (!l.current || l.next >= l.current->size()) {
        // Clearing the row at the end keeps child levels from starting under a parent row already
        // passed.
        l.row = -1;
        return false;
    }
    l.row = (*l.current)[l.next++];
    return true;
}

void TQueryRowSource::Alias(TPlanLevel level, const char* builderName, const char* column)
{
    m_levels[size_t(level)].aliases.emplace_back(QByteArray(builderName).toUpper(), QByteArray(column));
}

int TQueryRowSource::ColumnIndex(TPlanLevel level, const char* column)
{
    const TLevel& l = m_levels[size_t(level)];
    if (!l.rows) return -1;
    const QByteArray upper = QByteArray(column).toUpper();
    // An alias decides alone: if its column is missing the answer is -1, with no second try under
    // the builder's name.
    for (const auto& [name, own] : l.aliases)
        if (name == upper) return l.rows->ColumnIndex(own.constData());
    return l.rows->ColumnIndex(column);
}

bool TQueryRowSource::IsNull(TPlanLevel level, TPlanField column)
{
    const TLevel& l = m_levels[size_t(level)];
    return !l.rows || l.rows->IsNull(l.row, column.index);
}

QString TQueryRowSource::Text(TPlanLevel level, TPlanField column)
{
    const TLevel& l = m_levels[size_t(level)];
    return l.rows ? l.rows->Text(l.row, column.index) : QString();
}

QString TQueryRowSource::TextOf(TPlanLevel level, const char* column) const
{
    const TLevel& l = m_levels[size_t(level)];
    // Takes the query's own column name; aliases are not consulted here.
    return l.rows ? l.rows->Text(l.row, l.rows->ColumnIndex(column)) : QString();
}

void TQueryRowSource::Bad(TPlanLevel level, const char* column, const QString& why) const
{
    throw EPlanBadValue(U("Poškozená hodnota (tabulka %1, sloupec %2): %3")
                            .arg(TableName(level), QLatin1String(column), why));
}

double TQueryRowSource::Number(TPlanLevel level, TPlanField column)
{
    const TLevel& l = m_levels[size_t(level)];
    if (!l.rows) return 0;
    const QByteArrayView bytes = l.rows->Bytes(l.row, column.index);
    if (bytes.isEmpty()) return 0;
    if (PlainReal(bytes)) {
        double v = 0;
        const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), v);
        // Accepted only if the whole text was used; otherwise the slower path below decides and
        // words the error.
        if (error == std::errc() && end == bytes.data() + bytes.size() && std::isfinite(v)) return v;
    }
    const QString text = Text(level, column).trimmed();
    if (text.isEmpty()) return 0;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok) Bad(level, column.name, U("„%1“ není číslo").arg(text));
    // Qt's parser also accepts "inf" and "nan", which are refused here.
    if (!std::isfinite(v)) Bad(level, column.name, U("číslo mimo rozsah"));
    return v;
}

// The result always fits a qint32, though the type is wider.
qint64 TQueryRowSource::Integer(TPlanLevel level, TPlanField column)
{
    const TLevel& l = m_levels[size_t(level)];
    if (!l.rows) return 0;
    const QByteArrayView bytes = l.rows->Bytes(l.row, column.index);
    if (bytes.isEmpty()) return 0;
    if (PlainInteger(bytes)) {
        qint64 v = 0;
        for (qsizetype i = bytes.startsWith('-') ? 1 : 0; i < bytes.size(); ++i)
            v = v * 10 + (bytes[i] - '0');
        if (bytes.startsWith('-')) v = -v;
        // A plain number beyond qint32 is not returned but goes on to the checks below, which
        // raise the error.
        if (v <= std::numeric_limits<qint32>::max() && v >= std::numeric_limits<qint32>::min()) return v;
    }
    const QString text = Text(level, column).trimmed();
    if (text.isEmpty()) return 0;
    bool ok = false;
    qint64 v = text.toLongLong(&ok);
    if (!ok) {
        // A whole number written as a real reads as that number; a
        // fraction goes to the nearest, halves to even.
        const double d = Number(level, column);
        // Checked before the cast, since casting a double that qint64 cannot hold is undefined. In
        // range, "12.0" gives 12, "2.5" gives 2 and "3.5" gives 4.
        if (std::fabs(d) > double(std::numeric_limits<qint32>::max()))
            Bad(level, column.name, U("číslo %1 je mimo rozsah").arg(text));
        v = qint64(std::nearbyint(d));
    }
    // Catches whole numbers that toLongLong could read, such as 3000000000.
    if (v > std::numeric_limits<qint32>::max() || v < std::numeric_limits<qint32>::min())
        Bad(level, column.name, U("číslo %1 je mimo rozsah").arg(v));
    return v;
}

std::unique_ptr<TOddeleni> TQueryRowSource::BuildCompartment()
{
    try {
        return TPlanBuilder(*this).BuildCompartment();
    } catch (const EPgError&) {
        // Rethrown as it is, so only the builder's other exceptions are reduced to their message.
        throw;
    } catch (const Exception& e) {
        throw EPgError(e.Message());
    }
}

QString TQueryRowSource::TableName(TPlanLevel level) const { return m_levels[size_t(level)].table; }

}  // namespace dx::plandb
