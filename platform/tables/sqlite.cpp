// SQLite connections and queries. Every value reaches SQLite as a bound
// parameter; only identifiers (table and column names, quoted) are put into
// statement text.
#include "platform/tables/tables_p.h"

#include "platform/paths/paths.h"

#include <QRegularExpression>

#include <unordered_map>

#include <sqlite3.h>

namespace dx::tables {

using detail::fail;

namespace {

// Quotes a name for statement text, doubling the quotes inside it: a"b becomes "a""b". Names
// cannot be bound as parameters, so each one put into a statement here goes through this.
QString quoteIdent(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// SQLite keeps only the message of the latest failed call on the connection, so this has to be
// asked before another call is made on it.
QString sqliteMessage(sqlite3* db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("no database");
}

// A statement for one use, outside the connection's cache, finalized at the end of its scope. When
// the constructor throws, the destructor does not run, but st is then null and nothing is left to
// finalize.
struct Statement {
    sqlite3_stmt* st = nullptr;
    Statement(sqlite3* db, const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
            fail(QStringLiteral("SQL error: %1 (%2)").arg(sqliteMessage(db), sql));
        // SQLite reports success and gives no statement for text that holds only blanks or
        // comments.
        if (!st) fail(QStringLiteral("Empty SQL statement"));
    }
    ~Statement() { sqlite3_finalize(st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

// Binds one value at a position counted from 1, choosing SQLite's storage class by the variant's
// type. Types without a case of their own are bound as their text.
void bindValue(sqlite3_stmt* st, int index, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(st, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(st, index, v.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        sqlite3_bind_int64(st, index, v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, index, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. The local array is gone
        // before the statement is stepped, so a plain pointer would dangle; the text cases below
        // rely on the same copy.
        sqlite3_bind_blob(st, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    // Dates and times are stored as text with the largest unit first, such as 2024-03-05, so that
    // comparing the text compares the time.
    case QMetaType::QDate: {
        const QByteArray s = v.toDate().toString(Qt::ISODate).toUtf8();
        sqlite3_bind_text(st, index, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QTime: {
        const QByteArray s = v.toTime().toString(QStringLiteral("hh:mm:ss")).toUtf8();
        sqlite3_bind_text(st, index, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDateTime: {
        // Whole seconds without a zone: milliseconds and the offset of the value are not stored.
        const QByteArray s = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
        sqlite3_bind_text(st, index, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray s = v.toString().toUtf8();
        sqlite3_bind_text(st, index, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

void bindAll(sqlite3_stmt* st, const QVariantList& params)
{
    // This is the highest parameter number in the statement. Requiring exactly that many values
    // keeps a forgotten one from silently being read as NULL.
    const int expected = sqlite3_bind_parameter_count(st);
    if (params.size() != expected)
        fail(QStringLiteral("The statement has %1 parameters, %2 values given")
                 .arg(expected)
                 .arg(params.size()));
    // The list counts from 0 and SQLite from 1, so params[0] goes to parameter 1.
    for (int i = 0; i < expected; ++i) bindValue(st, i + 1, params[i]);
}

// Field type from a column's declared type, as SQLite's own affinity rules
// read it.
TFieldDef fieldFromDecl(const QString& name, const QString& declared)
{
    TFieldDef def;
    def.Name = name;
    // The tests look for words anywhere in the upper-cased declaration and the first hit wins, so
    // longer words come before those they contain: BIGINT before INT, DATETIME and TIMESTAMP
    // before DATE and TIME. VARCHAR(40) gives ftString with Size 40; DECIMAL(10,2) reaches the
    // last branch as ftFloat and its 10 is not used.
    const QString t = declared.toUpper();
    static const QRegularExpression sizeRe(QStringLiteral("\\(\\s*(\\d+)"));
    const auto m = sizeRe.match(t);
    const int size = m.hasMatch() ? m.captured(1).toInt() : 0;
    // An expression such as count(*) has no declared type. Its values are then handed out in the
    // form SQLite gives them.
    if (t.isEmpty()) {
        def.DataType = TFieldType::ftUnknown;
    } else if (t.contains(QLatin1String("BIGINT")) || t.contains(QLatin1String("INT64"))) {
        def.DataType = TFieldType::ftLargeint;
    } else if (t.contains(QLatin1String("SMALLINT"))) {
        def.DataType = TFieldType::ftSmallint;
    } else if (t.contains(QLatin1String("INT"))) {
        def.DataType = TFieldType::ftInteger;
    } else if (t.contains(QLatin1String("BOOL"))) {
        def.DataType = TFieldType::ftBoolean;
    } else if (t.contains(QLatin1String("DATETIME")) || t.contains(QLatin1String("TIMESTAMP"))) {
        def.DataType = TFieldType::ftDateTime;
    } else if (t.contains(QLatin1String("DATE"))) {
        def.DataType = TFieldType::ftDate;
    } else if (t.contains(QLatin1String("TIME"))) {
        def.DataType = TFieldType::ftTime;
    } else if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB"))
        || t.contains(QLatin1String("TEXT"))) {
        def.DataType = TFieldType::ftString;  // TEXT without a size: text of any length
        def.Size = size;
    } else if (t.contains(QLatin1String("BLOB"))) {
        def.DataType = TFieldType::ftBlob;
    } else if (t.contains(QLatin1String("CURRENCY")) || t.contains(QLatin1String("MONEY"))) {
        def.DataType = TFieldType::ftCurrency;
    } else {
        def.DataType = TFieldType::ftFloat;  // REAL, FLOAT, DOUBLE, NUMERIC, DECIMAL
    }
    return def;
}

// Reads one column of the current row in two steps: the storage class of this very value decides
// how it is fetched, then the declared type decides what it is converted to. The two may differ
// from row to row, as SQLite lets a column declared INTEGER hold text.
QVariant columnValue(sqlite3_stmt* st, int col, const TFieldDef& def)
{
    QVariant raw;
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        raw = QVariant::fromValue<qint64>(sqlite3_column_int64(st, col));
        break;
    case SQLITE_FLOAT:
        raw = sqlite3_column_double(st, col);
        break;
    case SQLITE_BLOB:
        raw = QByteArray(
            static_cast<const char*>(sqlite3_column_blob(st, col)), sqlite3_column_bytes(st, col));
        break;
    default:
        raw = QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(st, col)), sqlite3_column_bytes(st, col));
        break;
    }
    if (def.DataType == TFieldType::ftUnknown) return raw;
    try {
        TFieldDef loose = def;
        loose.Size = 0;  // a declared size does not cut what the database holds
        return detail::coerce(raw, loose);
    } catch (const EDatabaseError&) {
        return raw;  // SQLite keeps what it was given; show it as it is
    }
}

}  // namespace

TFieldDef detail::sqliteFieldFromDecl(const QString& name, const QString& declared)
{
    return fieldFromDecl(name, declared);
}

// Lets code outside the unnamed namespace bind by the same rules. The pointer must be a
// sqlite3_stmt and index counts from 1.
void detail::bindSqliteValue(void* statement, int index, const QVariant& value)
{
    bindValue(static_cast<sqlite3_stmt*>(statement), index, value);
}

// ---- TSqlConnection -----------------------------------------------------

class TSqlConnectionPrivate {
public:
    QString databaseName;
    bool readOnly = false;
    // Null while the connection is closed; set only when opening has fully succeeded.
    sqlite3* db = nullptr;
    // Statements prepared once, by their text; finalized on Close. Bounded:
    // a connection that runs ever new texts starts again when full.
    std::unordered_map<QString, sqlite3_stmt*> statements;
    static constexpr size_t kMaxStatements = 256;

    // Finalizes every kept statement, so pointers handed out by cached() are dead afterwards.
    // Close calls it before closing the database.
    void dropStatements()
    {
        for (auto& [sql, st] : statements) sqlite3_finalize(st);
        statements.clear();
    }

    // Gives the statement for this exact text, ready for binding, and prepares it on first use.
    // The cache owns it. The pointer holds until Close or until a new text finds the cache full,
    // so finish with one statement before asking for the next.
    sqlite3_stmt* cached(const QString& sql)
    {
        sqlite3* d = handle();
        if (auto it = statements.find(sql); it != statements.end()) {
            sqlite3_reset(it->second);
            // A reset alone keeps the old parameters, and values from the previous use would stay
            // bound.
            sqlite3_clear_bindings(it->second);
            return it->second;
        }
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(d, text.constData(), int(text.size()), &st, &tail) != SQLITE_OK) {
            sqlite3_finalize(st);
            fail(QStringLiteral("SQL error: %1 (%2)").arg(sqliteMessage(d), sql));
        }
        if (!st) fail(QStringLiteral("Empty SQL statement"));
        // Done only after the new text has prepared, so a faulty statement does not cost the
        // cache. With 256 kept, the next new text finalizes them all and is then the only one.
        if (statements.size() >= kMaxStatements) dropStatements();
        statements.emplace(sql, st);
        return st;
    }

    sqlite3* handle() const
    {
        if (!db) fail(QStringLiteral("Connection is not open"));
        return db;
    }
};

TSqlConnection::TSqlConnection() : c(std::make_unique<TSqlConnectionPrivate>()) { }

TSqlConnection::TSqlConnection(const QString& databasePath) : TSqlConnection()
{
    SetDatabaseName(databasePath);
}

TSqlConnection::~TSqlConnection() { Close(); }

QString TSqlConnection::DatabaseName() const { return c->databaseName; }

void TSqlConnection::SetDatabaseName(const QString& path)
{
    if (c->db) fail(QStringLiteral("Cannot change the database of an open connection"));
    // The path is resolved now, not at Open. An empty one leaves no name, and Open then refuses.
    c->databaseName = path.isEmpty() ? QString() : dx::paths::resolve(path);
}

void TSqlConnection::Open()
{
    // Opening twice does nothing, which lets the methods that need a database call Open first and
    // so open it on demand.
    if (c->db) return;
    if (c->databaseName.isEmpty()) fail(QStringLiteral("No database name"));
    // A connection is used by the thread that opened it only, so SQLite
    // need not lock it around every call.
    const int flags = SQLITE_OPEN_NOMUTEX
        | (c->readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
    sqlite3* db = nullptr;
    const QByteArray name = c->databaseName.toUtf8();
    // A read-only open lacks SQLITE_OPEN_CREATE, so a missing file is an error there, while a
    // writable open makes it. SQLite usually gives a handle even on failure; it holds the message,
    // so it is read first and closed after.
    if (sqlite3_open_v2(name.constData(), &db, flags, nullptr) != SQLITE_OK) {
        const QString msg = sqliteMessage(db);
        sqlite3_close(db);
        fail(QStringLiteral("Cannot open database '%1': %2").arg(c->databaseName, msg));
    }
    // When another connection holds a lock, SQLite retries for up to 5000 ms before a call fails
    // as busy.
    sqlite3_busy_timeout(db, 5000);
    c->db = db;
}

void TSqlConnection::Close()
{
    // Statements go first: sqlite3_close_v2 would otherwise keep the database open behind the
    // scenes until the last one is finalized.
    c->dropStatements();
    if (c->db) {
        sqlite3_close_v2(c->db);
        c->db = nullptr;
    }
}

bool TSqlConnection::Connected() const { return c->db != nullptr; }
bool TSqlConnection::ReadOnly() const { return c->readOnly; }
void TSqlConnection::SetReadOnly(bool readOnly)
{
    // The mode is passed to SQLite when the database is opened, so a later change would have no
    // effect on the open handle.
    if (c->db) fail(QStringLiteral("Cannot change an open connection"));
    c->readOnly = readOnly;
}

namespace {
// Resets a cached statement when its use is over, however it ends.
struct ResetAfterUse {
    sqlite3_stmt* st;
    // A statement left in the middle of its rows keeps its read lock and can hold up writers. On
    // an error the message has already been taken when this runs, as the exception is built before
    // the scope unwinds.
    ~ResetAfterUse() { sqlite3_reset(st); }
};
}  // namespace

// Opens the connection when needed and lends out the kept statement. The caller resets it after
// use and must not finalize it.
void* TSqlConnection::CachedStatement(const QString& sql)
{
    Open();
    return c->cached(sql);
}

int TSqlConnection::ExecSQL(const QString& sql, const QVariantList& params)
{
    Open();
    sqlite3* db = c->handle();
    sqlite3_stmt* st = c->cached(sql);
    ResetAfterUse done {st};
    bindAll(st, params);
    int rc;
    // Rows are passed over, but the statement must be stepped to its end for all of its work to be
    // done.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) { }
    if (rc != SQLITE_DONE) fail(QStringLiteral("SQL error: %1 (%2)").arg(sqliteMessage(db), sql));
    // SQLite counts the rows of the latest insert, update or delete. Statements of other kinds,
    // such as create table, do not set this number anew.
    return sqlite3_changes(db);
}

// Answers the first column of the first row and leaves further rows unread. No row at all and a
// NULL in that column both come back as an invalid QVariant.
QVariant TSqlConnection::ExecSQLScalar(const QString& sql, const QVariantList& params)
{
    Open();
    sqlite3* db = c->handle();
    sqlite3_stmt* st = c->cached(sql);
    ResetAfterUse done {st};
    bindAll(st, params);
    const int rc = sqlite3_step(st);
    // ftUnknown turns conversion off, so the value keeps SQLite's own form: a whole number is a
    // qint64, for instance.
    if (rc == SQLITE_ROW) return columnValue(st, 0, TFieldDef {QString(), TFieldType::ftUnknown, 0, false});
    if (rc != SQLITE_DONE) fail(QStringLiteral("SQL error: %1 (%2)").arg(sqliteMessage(db), sql));
    return QVariant();
}

QStringList TSqlConnection::TableNames() const
{
    QStringList out;
    // Being const, this does not open the connection; on a closed one handle() throws.
    sqlite3* db = c->handle();
    Statement s(db,
        QStringLiteral("select name from sqlite_master where type in ('table','view') "
                       "and name not like 'sqlite_%' order by name"));
    while (sqlite3_step(s.st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.st, 0)));
    return out;
}

// These three run through ExecSQL and so open the connection if need be. SQLite does not nest
// transactions: a second begin inside one fails and throws.
void TSqlConnection::StartTransaction() { ExecSQL(QStringLiteral("begin")); }
void TSqlConnection::Commit() { ExecSQL(QStringLiteral("commit")); }
void TSqlConnection::Rollback() { ExecSQL(QStringLiteral("rollback")); }
// Autocommit is off from begin until commit or rollback. Asking SQLite instead of keeping a flag
// also covers transactions begun by plain SQL and those SQLite rolled back itself after an error.
bool TSqlConnection::InTransaction() const { return c->db && sqlite3_get_autocommit(c->db) == 0; }
void* TSqlConnection::Handle() const { return c->db; }

// ---- TQuery -------------------------------------------------------------

class TQueryPrivate {
public:
    // Borrowed: the query does not delete it, so the connection has to outlive its use here.
    TSqlConnection* connection = nullptr;
    QString sql;
    QVariantList params;
    QString tableName;    // remembered name (SetTableName)
    QString updateTable;  // table written by Post/Delete; "" = read-only
    QString restOfSql;    // the statement after "from T"
    // The statement as read with the rowid, worked out once per text of
    // sql: for "select * from T ..." the table and the statement that reads
    // the rowid with the row; empty when the text is of another form.
    QString parsedSql;
    QString rowidTable;
    QString rowidSql;
    // The columns' names and declared types the fields were last made from.
    QByteArray fieldsMadeFrom;
    bool inMemory = false;
    std::vector<TFieldDef> fields;
    // Row ids for an in-memory table, given out in DoPost and not used twice by the same query.
    qint64 nextMemId = 1;
    qint64 maxRows = 0;
    qint64 maxBytes = kDefaultMaxBytes;
    static constexpr qint64 kDefaultMaxBytes = qint64(512) * 1024 * 1024;

    // Gives the open database, opening the connection on the way; throws when the query has none.
    sqlite3* db() const
    {
        if (!connection) fail(QStringLiteral("Query has no connection"));
        connection->Open();
        return static_cast<sqlite3*>(connection->Handle());
    }
};

TQuery::TQuery() : q(std::make_unique<TQueryPrivate>()) { }
TQuery::TQuery(TSqlConnection* connection) : TQuery() { q->connection = connection; }
TQuery::~TQuery() { Close(); }

TSqlConnection* TQuery::Connection() const { return q->connection; }
void TQuery::SetConnection(TSqlConnection* connection)
{
    CheckInactive("SetConnection");
    q->connection = connection;
}
QString TQuery::SQL() const { return q->sql; }
void TQuery::SetSQL(const QString& sql)
{
    CheckInactive("SetSQL");
    q->sql = sql;
    // Giving the query a statement ends its life as an in-memory table, so the next open reads
    // from the database.
    q->inMemory = false;
}
QVariantList TQuery::Params() const { return q->params; }
// Allowed while the query is open. The rows already read stay; DoOpen uses the new values next
// time, and RefreshRow uses them at once.
void TQuery::SetParams(const QVariantList& params) { q->params = params; }

int TQuery::ExecSQL()
{
    if (!q->connection) fail(QStringLiteral("Query has no connection"));
    return q->connection->ExecSQL(q->sql, q->params);
}

QString TQuery::TableName() const { return q->tableName.isEmpty() ? q->updateTable : q->tableName; }
void TQuery::SetTableName(const QString& name) { q->tableName = name; }
qint64 TQuery::MaxRows() const { return q->maxRows; }
// 0 means no bound, and negative numbers are taken as 0; the same holds for the bytes.
void TQuery::SetMaxRows(qint64 rows) { q->maxRows = std::max<qint64>(rows, 0); }
qint64 TQuery::MaxBytes() const { return q->maxBytes; }
void TQuery::SetMaxBytes(qint64 bytes) { q->maxBytes = std::max<qint64>(bytes, 0); }

bool TQuery::Updatable() const { return q->inMemory || !q->updateTable.isEmpty(); }
bool TQuery::InMemory() const { return q->inMemory; }

// Reads the whole result into rows. A plain "select * from T" is rewritten to fetch the rowid too,
// which makes it writable; if that cannot be prepared, the query runs as written and is read-only.
// An in-memory table has its fields from CreateTable and starts with no rows.
void TQuery::DoOpen(std::vector<TFieldDef>& fields, std::vector<Row>& rows, QString& primary)
{
    primary.clear();
    if (q->inMemory) {
        fields = q->fields;
        rows.clear();
        return;
    }
    sqlite3* db = q->db();
    // "select * from T ..." is read with the rowid, so that rows can be
    // written back; anything else (or a table without rowid) is read-only.
    static const QRegularExpression simpleSelect(
        QStringLiteral(
            "^\\s*select\\s+\\*\\s+from\\s+(\"(?:[^\"]|\"\")+\"|\\[[^\\]]+\\]|[A-Za-z_][A-Za-z0-9_$]*)"
            "(\\s.*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Stays empty unless the rowid statement prepares below, so a table name from an earlier open
    // cannot make this result writable.
    q->updateTable.clear();
    if (q->parsedSql != q->sql || q->parsedSql.isNull()) {
        q->rowidTable.clear();
        q->rowidSql.clear();
        q->restOfSql.clear();
        // Given select * from "a b" where n=? the table is a b and the rest is " where n=?". A
        // list such as "from a, b" does not match, because a blank or the end must follow the
        // name.
        const auto m = simpleSelect.match(q->sql);
        if (m.hasMatch()) {
            QString table = m.captured(1);
            if (table.startsWith(QLatin1Char('"')))
                table = table.mid(1, table.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
            else if (table.startsWith(QLatin1Char('[')))
                table = table.mid(1, table.size() - 2);
            q->restOfSql = m.captured(2);
            q->rowidTable = table;
            q->rowidSql = QStringLiteral("select rowid as \"__dx_rowid\", * from ") + quoteIdent(table)
                + q->restOfSql;
        }
        // A null text is kept as an empty one that is not null; otherwise the isNull test above
        // would have it parsed again at every open.
        q->parsedSql = q->sql.isNull() ? QStringLiteral("") : q->sql;
    }
    // The statements are the connection's, prepared once and kept: a
    // detail query is opened again for every row of its master.
    sqlite3_stmt* st = nullptr;
    bool withRowid = false;
    if (!q->rowidSql.isEmpty()) {
        try {
            st = static_cast<sqlite3_stmt*>(q->connection->CachedStatement(q->rowidSql));
            withRowid = true;
            // Set only once the statement is prepared. A table made WITHOUT ROWID throws on the
            // line above, and updateTable remains empty. A table that does not exist throws too,
            // and the error then comes from preparing the query's own text below.
            q->updateTable = q->rowidTable;
        } catch (const EDatabaseError&) {
            st = nullptr;
        }
    }
    if (!st) st = static_cast<sqlite3_stmt*>(q->connection->CachedStatement(q->sql));
    ResetAfterUse done {st};
    // The rewritten statement has the same parameters in the same order, so either one takes
    // q->params.
    bindAll(st, q->params);

    // The first step first: a statement kept from before a change of the
    // table's columns is prepared again by it, and only then names the
    // columns as they are now.
    int rc = sqlite3_step(st);
    // Column 0 is the rowid when it was added; it becomes the row's id and is not shown as a
    // field.
    const int first = withRowid ? 1 : 0;
    const int cols = sqlite3_column_count(st);
    // The fields are made again only when the columns are not those they
    // were made from (a query opened again for the next master row).
    QByteArray madeFrom;
    for (int i = first; i < cols; ++i) {
        const char* decl = sqlite3_column_decltype(st, i);
        // Each column adds its name and declared type with separators between them, so that
        // neighbouring names and types cannot run together into the same key. A column without a
        // declared type gets a mark of its own.
        madeFrom.append(sqlite3_column_name(st, i))
            .append('\x1f')
            .append(decl ? decl : "\x1d")
            .append('\x1e');
    }
    // The count is compared too: a statement without columns has an empty key, and so has a query
    // just after CreateTable, whose fields must not be reused.
    if (madeFrom != q->fieldsMadeFrom || q->fields.size() != size_t(cols - first)) {
        fields.clear();
        for (int i = first; i < cols; ++i) {
            const char* decl = sqlite3_column_decltype(st, i);
            fields.push_back(fieldFromDecl(
                QString::fromUtf8(sqlite3_column_name(st, i)), decl ? QString::fromUtf8(decl) : QString()));
        }
    } else {
        fields = q->fields;
    }
    rows.clear();
    qint64 seq = 1;
    qint64 held = 0;  // estimated bytes of the rows read so far
    // The first step was made above, so its row is handled before stepping again. Both bounds are
    // tested before the row is stored: with maxRows 100 the hundredth row is kept and a further
    // one throws.
    for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
        // The result is held whole; one without end (a recursive view) or
        // larger than the bounds fails here instead of filling memory.
        if (q->maxRows > 0 && qint64(rows.size()) >= q->maxRows)
            fail(QStringLiteral("The result of '%1' has more than %2 rows").arg(q->sql).arg(q->maxRows));
        held += qint64(sizeof(Row) + 3 * sizeof(void*)) + qint64(fields.size()) * qint64(sizeof(QVariant));
        // Text counts double because QString holds UTF-16: 10 bytes of ASCII in SQLite take 20
        // here. Blobs count as they are.
        for (int i = first; i < cols; ++i)
            if (const int t = sqlite3_column_type(st, i); t == SQLITE_TEXT || t == SQLITE_BLOB)
                held += sqlite3_column_bytes(st, i) * (t == SQLITE_TEXT ? 2 : 1);
        if (q->maxBytes > 0 && held > q->maxBytes)
            fail(QStringLiteral("The result of '%1' is larger than %2 MiB")
                     .arg(q->sql)
                     .arg(q->maxBytes / (1024 * 1024)));
        Row row;
        // A rowid can be used to write the row back. The running number of a read-only result only
        // tells its rows apart within this open.
        row.id = withRowid ? sqlite3_column_int64(st, 0) : seq++;
        row.values.resize(fields.size());
        for (int i = first; i < cols; ++i) row.values[i - first] = columnValue(st, i, fields[i - first]);
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) fail(QStringLiteral("SQL error: %1 (%2)").arg(sqliteMessage(db), q->sql));
    // Stored together and only after a complete read, so the key always describes the fields kept
    // beside it, even when a later open fails halfway.
    q->fields = fields;
    q->fieldsMadeFrom = std::move(madeFrom);
}

// Stricter than Updatable, which does not look at the connection: a table opened read-only is
// updatable in form but cannot be modified.
bool TQuery::DoCanModify() const
{
    return q->inMemory || (!q->updateTable.isEmpty() && q->connection && !q->connection->ReadOnly());
}

// Writes one row and then replaces its values with what the database holds. An in-memory row only
// needs an id when it is new.
void TQuery::DoPost(Row& row, bool inserted)
{
    if (q->inMemory) {
        if (inserted) row.id = q->nextMemId++;
        return;
    }
    sqlite3* db = q->db();
    const std::vector<TFieldDef> defs = FieldDefs();
    QVariantList params;
    QString sql;
    if (inserted) {
        QStringList cols, marks;
        for (size_t i = 0; i < defs.size(); ++i) {
            const QVariant& v = row.values[i];
            if (!v.isValid() || v.isNull()) continue;  // the column's default applies
            cols << quoteIdent(defs[i].Name);
            marks << QStringLiteral("?");
            params << v;
        }
        // A row with no values at all needs this form, since SQL has no insert with an empty
        // column list.
        sql = cols.isEmpty()
            ? QStringLiteral("insert into %1 default values").arg(quoteIdent(q->updateTable))
            : QStringLiteral("insert into %1 (%2) values (%3)")
                  .arg(quoteIdent(q->updateTable), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    } else {
        // An update sets every field, changed or not, and writes nulls as NULL, unlike the insert
        // above. For fields a and b the text is set "a"=?,"b"=? where rowid=?, so the id must be
        // the last of the three parameters.
        QStringList sets;
        for (size_t i = 0; i < defs.size(); ++i) {
            sets << quoteIdent(defs[i].Name) + QStringLiteral("=?");
            params << row.values[i];
        }
        sql = QStringLiteral("update %1 set %2 where rowid=?")
                  .arg(quoteIdent(q->updateTable), sets.join(QLatin1Char(',')));
        params << row.id;
    }
    {
        // The block ends the use of this statement before the next one is fetched. Fetching may
        // empty a full cache, and the reset would then touch a finalized statement.
        sqlite3_stmt* st = static_cast<sqlite3_stmt*>(q->connection->CachedStatement(sql));
        ResetAfterUse done {st};
        bindAll(st, params);
        if (sqlite3_step(st) != SQLITE_DONE) fail(QStringLiteral("SQL error: %1").arg(sqliteMessage(db)));
    }
    // Taken straight after the insert, since a further insert on the connection would change it.
    if (inserted) row.id = sqlite3_last_insert_rowid(db);
    // Read the row back: defaults, and values SQLite keeps in another form.
    sqlite3_stmt* back = static_cast<sqlite3_stmt*>(q->connection->CachedStatement(
        QStringLiteral("select * from %1 where rowid=?").arg(quoteIdent(q->updateTable))));
    ResetAfterUse done {back};
    bindAll(back, {row.id});
    // When no row is found or the number of columns differs, the values stay as they were posted.
    if (sqlite3_step(back) == SQLITE_ROW && sqlite3_column_count(back) == int(defs.size()))
        for (size_t i = 0; i < defs.size(); ++i) row.values[i] = columnValue(back, int(i), defs[i]);
}

// Reads one row again under the query's own conditions. If it still belongs to the result, its new
// values are put in place; if it was deleted or no longer meets the where clause, it is dropped.
void TQuery::RefreshRow(TBookmark rowid)
{
    if (!Active()) fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (q->inMemory || q->updateTable.isEmpty())
        fail(QStringLiteral("Only a query of the form select * from T can read one of its rows again"));
    sqlite3* db = q->db();
    // The query becomes an inner select and the rowid test stands outside it, so whatever follows
    // the table name, be it where or order by, needs no editing.
    const QString sql = QStringLiteral("select * from (select rowid as \"__dx_rowid\", * from ")
        + quoteIdent(q->updateTable) + q->restOfSql + QStringLiteral(") where \"__dx_rowid\" = ?");
    sqlite3_stmt* st = static_cast<sqlite3_stmt*>(q->connection->CachedStatement(sql));
    ResetAfterUse done {st};
    QVariantList params = q->params;
    // The outer condition comes last in the text, so the rowid follows the query's own values.
    params << rowid;
    bindAll(st, params);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const std::vector<TFieldDef>& fields = q->fields;
        // One more than the fields, for the rowid in column 0. The fields are those of the last
        // open, so a changed table cannot be read into them.
        if (sqlite3_column_count(st) != int(fields.size()) + 1)
            fail(QStringLiteral("The columns of %1 changed; the query must be read again")
                     .arg(q->updateTable));
        Row row;
        row.id = sqlite3_column_int64(st, 0);
        row.values.resize(fields.size());
        for (size_t i = 0; i < fields.size(); ++i) row.values[i] = columnValue(st, int(i) + 1, fields[i]);
        PutRow(std::move(row));
        return;
    }
    // Tested before the row is dropped: a failed read does not mean that the row is gone.
    if (rc != SQLITE_DONE) fail(QStringLiteral("SQL error: %1 (%2)").arg(sqliteMessage(db), sql));
    DropRow(rowid);
}

void TQuery::DoDelete(const Row& row)
{
    if (q->inMemory) return;
    q->connection->ExecSQL(
        QStringLiteral("delete from %1 where rowid=?").arg(quoteIdent(q->updateTable)), {row.id});
}

void TQuery::DoEmpty()
{
    if (q->inMemory) return;
    // Clears the whole table, including rows that the query's where clause left out.
    q->connection->ExecSQL(QStringLiteral("delete from %1").arg(quoteIdent(q->updateTable)));
}

// Turns the query into an empty in-memory table with the current field definitions; no connection
// is needed. The mode and fields must be set before Open, because DoOpen takes both from q.
void TQuery::CreateTable(const std::vector<TIndexDef>& indexDefs)
{
    CheckInactive("CreateTable");
    const std::vector<TFieldDef> defs = FieldDefs();
    if (defs.empty()) fail(QStringLiteral("No field definitions"));
    q->inMemory = true;
    q->fields = defs;
    // Makes the next open of a real statement build its fields anew instead of taking these.
    q->fieldsMadeFrom.clear();
    q->updateTable.clear();
    QString firstIndex;
    for (const TIndexDef& def : indexDefs) {
        AddIndex(def.Name, def.Fields, def.Options, def.DescFields);
        if (firstIndex.isEmpty()) firstIndex = def.Name;
    }
    Open();
    // The first index named in the list becomes the current one. With no indexes the order is left
    // alone.
    if (!indexDefs.empty()) SetIndexName(firstIndex);
}

}  // namespace dx::tables
