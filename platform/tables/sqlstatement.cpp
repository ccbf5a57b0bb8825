/*
 * Runs one prepared SQLite statement: Prepare compiles the text, the Bind methods fill its
 * parameters, Step moves to the next row and the Column methods read that row. Reset makes the
 * same statement ready for another run with its values still bound. The object owns the SQLite
 * statement but borrows the connection's handle, and error text, change count and last rowid are
 * read from that connection, so other statements run on it alter them too. The functions at the
 * end give callers without a query the same field types and value conversions through the shared
 * detail helpers.
 */
#include "platform/tables/sqlstatement.h"

#include "platform/tables/tables.h"
#include "platform/tables/tables_p.h"

#include <sqlite3.h>

#include <cassert>
#include <utility>

namespace dx::tables {

namespace {
// The header keeps both handles as void pointers, so its users need not include sqlite3.h.
sqlite3_stmt* St(void* p) { return static_cast<sqlite3_stmt*>(p); }
}  // namespace

TSqlStatement::~TSqlStatement() { Finalize(); }

// Both handles are taken and nulled in the source, so the statement is finalized once, by its new
// owner.
TSqlStatement::TSqlStatement(TSqlStatement&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_stmt(std::exchange(other.m_stmt, nullptr))
{
}

TSqlStatement& TSqlStatement::operator=(TSqlStatement&& other) noexcept
{
    // Without this test, moving an object to itself would finalize the statement it is about to
    // keep.
    if (this != &other) {
        Finalize();
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
    }
    return *this;
}

bool TSqlStatement::Prepare(TSqlConnection& connection, const QString& sql)
{
    Finalize();
    // Stored before anything can fail, so ErrorText can fetch the reason even though no statement
    // is held.
    m_db = connection.Handle();
    if (!m_db) return false;
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    // The length is in bytes, not characters: "žluť" has 4 characters and 6 bytes in UTF-8.
    if (sqlite3_prepare_v2(static_cast<sqlite3*>(m_db), text.constData(), int(text.size()), &st, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(st);
        return false;
    }
    m_stmt = st;
    return true;
}

void TSqlStatement::Finalize()
{
    if (m_stmt) sqlite3_finalize(St(m_stmt));
    // m_db is kept, so the connection's error text and counters can still be asked for.
    m_stmt = nullptr;
}

QString TSqlStatement::ErrorText() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(static_cast<sqlite3*>(m_db)))
                : QStringLiteral("není spojení");
}

int TSqlStatement::ParameterCount() const { return m_stmt ? sqlite3_bind_parameter_count(St(m_stmt)) : 0; }

// SQLite accepts a binding only on a statement not stepped since it was prepared or reset; this
// holds for the other Bind methods too.
void TSqlStatement::BindInt64(int index, qint64 value)
{
    assert(m_stmt);
    sqlite3_bind_int64(St(m_stmt), index, value);
}

void TSqlStatement::BindNull(int index)
{
    assert(m_stmt);
    sqlite3_bind_null(St(m_stmt), index);
}

void TSqlStatement::BindValue(int index, const QVariant& value)
{
    assert(m_stmt);
    detail::bindSqliteValue(m_stmt, index, value);
}

void TSqlStatement::BindValueInPlace(int index, const QVariant& value)
{
    assert(m_stmt);
    // A null value may still carry a type. It is caught before the switch, which would otherwise
    // bind that type's default, such as 0 for an int.
    if (value.isNull()) {
        sqlite3_bind_null(St(m_stmt), index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QString: {
        // A reference into the variant itself: the pointer handed to SQLite must belong to the
        // caller's value, not to a local copy.
        const QString& text = *static_cast<const QString*>(value.constData());
        // The length is in bytes, two for each UTF-16 unit, so "žluť" gives 8. SQLITE_STATIC tells
        // SQLite not to copy the text.
        sqlite3_bind_text16(St(m_stmt), index, text.utf16(), int(text.size() * 2), SQLITE_STATIC);
        return;
    }
    case QMetaType::Int:
        sqlite3_bind_int64(St(m_stmt), index, *static_cast<const int*>(value.constData()));
        return;
    case QMetaType::LongLong:
        sqlite3_bind_int64(St(m_stmt), index, *static_cast<const qlonglong*>(value.constData()));
        return;
    case QMetaType::Double:
        sqlite3_bind_double(St(m_stmt), index, *static_cast<const double*>(value.constData()));
        return;
    default:
        // Types without a direct form here are bound as BindValue binds them.
        detail::bindSqliteValue(m_stmt, index, value);
        return;
    }
}

qint64 TSqlStatement::Changes() const { return m_db ? sqlite3_changes(static_cast<sqlite3*>(m_db)) : 0; }

qint64 TSqlStatement::LastInsertRowid() const
{
    return m_db ? sqlite3_last_insert_rowid(static_cast<sqlite3*>(m_db)) : 0;
}

void TSqlStatement::Reset()
{
    // sqlite3_reset returns the last step's failure once more; Step has already reported it, so
    // the code is not used.
    if (m_stmt) sqlite3_reset(St(m_stmt));
}

TSqlStep TSqlStatement::Step()
{
    assert(m_stmt);
    switch (sqlite3_step(St(m_stmt))) {
    case SQLITE_ROW:
        return TSqlStep::Row;
    case SQLITE_DONE:
        return TSqlStep::Done;
    // A locked database or a violated constraint ends up here as well.
    default:
        return TSqlStep::Error;
    }
}

int TSqlStatement::ColumnCount() const { return m_stmt ? sqlite3_column_count(St(m_stmt)) : 0; }

QString TSqlStatement::ColumnName(int index) const
{
    return QString::fromUtf8(sqlite3_column_name(St(m_stmt), index));
}

// Ask for the type before reading the column as text: once SQLite has converted a value, the type
// it reports is undefined.
TSqlType TSqlStatement::ColumnType(int index) const
{
    switch (sqlite3_column_type(St(m_stmt), index)) {
    case SQLITE_INTEGER:
        return TSqlType::Integer;
    case SQLITE_FLOAT:
        return TSqlType::Float;
    case SQLITE_TEXT:
        return TSqlType::Text;
    case SQLITE_BLOB:
        return TSqlType::Blob;
    default:
        return TSqlType::Null;
    }
}

qint64 TSqlStatement::ColumnInt64(int index) const { return sqlite3_column_int64(St(m_stmt), index); }

double TSqlStatement::ColumnDouble(int index) const { return sqlite3_column_double(St(m_stmt), index); }

QString TSqlStatement::ColumnText(int index) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(St(m_stmt), index));
    // The order matters: sqlite3_column_text first turns the value into UTF-8, and
    // sqlite3_column_bytes then gives the length of that form. Passing the length keeps text with
    // zero bytes whole.
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(St(m_stmt), index)) : QString();
}

QByteArrayView TSqlStatement::ColumnBytes(int index) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(St(m_stmt), index));
    return p ? QByteArrayView(p, sqlite3_column_bytes(St(m_stmt), index)) : QByteArrayView();
}

qint64 TSqlStatement::FullScanSteps() const
{
    return m_stmt ? sqlite3_stmt_status(St(m_stmt), SQLITE_STMTSTATUS_FULLSCAN_STEP, 0) : 0;
}

qint64 TSqlStatement::TakeFullScanSteps()
{
    // The last argument, 1, clears the counter as it is read; FullScanSteps passes 0 and leaves
    // it.
    return m_stmt ? sqlite3_stmt_status(St(m_stmt), SQLITE_STMTSTATUS_FULLSCAN_STEP, 1) : 0;
}

std::vector<TFieldDef> SqlTableFields(TSqlConnection& connection, const QString& table)
{
    std::vector<TFieldDef> fields;
    QString quoted = table;
    // A quote inside a quoted name is doubled: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    TSqlStatement st;
    // The statement is never stepped; preparing it is enough to learn the columns.
    if (!st.Prepare(connection, QStringLiteral("select * from \"") + quoted + QStringLiteral("\" limit 0")))
        return fields;
    auto* raw = St(st.m_stmt);
    for (int i = 0; i < sqlite3_column_count(raw); ++i) {
        // Null when a column has no declared type.
        const char* decl = sqlite3_column_decltype(raw, i);
        fields.push_back(detail::sqliteFieldFromDecl(
            QString::fromUtf8(sqlite3_column_name(raw, i)), decl ? QString::fromUtf8(decl) : QString()));
    }
    return fields;
}

QVariant SqlFieldValue(const QVariant& value, const TFieldDef& field) { return detail::coerce(value, field); }

QString SqlFieldText(const QVariant& value, TFieldType type) { return detail::valueToString(value, type); }

}  // namespace dx::tables
