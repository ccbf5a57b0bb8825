/*
 * Talks to a PostgreSQL server through libpq and turns failures into EPgError. Open connects with
 * settings such as ReadPgSettings gives; statements then go through Exec, ExecMany or a prepared
 * name, with parameters and results in text form. A successful result is owned by a TPgResult,
 * which frees it and serves its rows by a cursor or by row number. When m_answers is set, Exec and
 * ExecMany take their results from it instead of a server. TPgTransaction ends its transaction
 * with COMMIT or, failing that, ROLLBACK.
 */
#include "platform/pgsql/pgconnection.h"

#include "platform/ini/inifunctions.h"
#include "platform/ui/userinteraction.h"

#include <libpq-fe.h>

#include <utility>

namespace dx::pg {

namespace {

// libpq's messages end with a line break; the server's start with its
// severity ("ERROR:  "), which stays so the user sees what kind it is.
QString Trimmed(const char* text) { return QString::fromUtf8(text ? text : "").trimmed(); }

QString ErrorOf(pg_conn* conn) { return Trimmed(PQerrorMessage(conn)); }

struct ConnectParams {
    std::vector<QByteArray> keys;
    std::vector<QByteArray> values;
    // Leaves out an empty value, so that libpq uses its own default for that key. Keys and values
    // stay matched by index.
    void Add(const char* key, const QString& value)
    {
        if (value.isEmpty()) return;
        keys.emplace_back(key);
        values.push_back(value.toUtf8());
    }
    // Pointer arrays for PQconnectdbParams, ended by nullptr; valid while
    // this object lives.
    std::pair<std::vector<const char*>, std::vector<const char*>> Arrays() const
    {
        std::vector<const char*> k, v;
        for (size_t i = 0; i < keys.size(); ++i) {
            k.push_back(keys[i].constData());
            v.push_back(values[i].constData());
        }
        k.push_back(nullptr);
        v.push_back(nullptr);
        return {k, v};
    }
};

pg_conn* Connect(const TPgSettings& s)
{
    ConnectParams p;
    p.Add("host", s.host);
    p.Add("port", s.port);
    p.Add("dbname", s.database);
    p.Add("user", s.user);
    p.Add("password", s.password);
    // Text is converted as UTF-8 throughout, so the session must use that encoding whatever the
    // server's default.
    p.Add("client_encoding", QStringLiteral("UTF8"));
    p.Add("application_name", QStringLiteral("Dendrix24"));
    auto [k, v] = p.Arrays();
    // The 0 keeps libpq from reading the database name as a whole connection string.
    return PQconnectdbParams(k.data(), v.data(), 0);
}

}  // namespace

// Keys are built from the alias: MAIN looks for MAIN_HOST and so on, and without MAIN_DATABASE the
// database is main. No password is read, which leaves Open to ask for one.
TPgSettings ReadPgSettings(const QString& iniFile, const QString& alias)
{
    const QString section = QStringLiteral("DATABASE");
    TPgSettings s;
    s.host = ReadIniString(iniFile, section, alias + QStringLiteral("_HOST"), QString()).trimmed();
    s.port = ReadIniString(iniFile, section, alias + QStringLiteral("_PORT"), QString()).trimmed();
    s.database
        = ReadIniString(iniFile, section, alias + QStringLiteral("_DATABASE"), alias.toLower()).trimmed();
    s.user = ReadIniString(iniFile, section, alias + QStringLiteral("_USER"), QString()).trimmed();
    return s;
}

EPgError::EPgError(QString message, QString sqlState)
    : Exception(std::move(message)), m_sqlState(std::move(sqlState))
{
}

const QByteArray& TPgParam::Text() const
{
    static const QByteArray empty;
    return m_value ? *m_value : empty;
}

// --- TPgResult --------------------------------------------------------------

TPgResult::TPgResult(pg_result* result) : m_result(result) { }

TPgResult::~TPgResult()
{
    if (m_result) PQclear(m_result);
}

// The source is left without a result and before the first row, so its destructor frees nothing
// and the result has one owner.
TPgResult::TPgResult(TPgResult&& other) noexcept
    : m_result(std::exchange(other.m_result, nullptr)), m_row(std::exchange(other.m_row, -1))
{
}

TPgResult& TPgResult::operator=(TPgResult&& other) noexcept
{
    if (this != &other) {
        if (m_result) PQclear(m_result);
        m_result = std::exchange(other.m_result, nullptr);
        m_row = std::exchange(other.m_row, -1);
    }
    return *this;
}

int TPgResult::RowCount() const { return m_result ? PQntuples(m_result) : 0; }

int TPgResult::ColumnCount() const { return m_result ? PQnfields(m_result) : 0; }

QString TPgResult::ColumnName(int column) const
{
    if (column < 0 || column >= ColumnCount())
        throw EPgError(QStringLiteral("Sloupec %1 ve výsledku není.").arg(column));
    return QString::fromUtf8(PQfname(m_result, column));
}

// Ignores case and takes the first match, so the later of two columns with one name is reached by
// number only. Gives -1 where Column throws.
int TPgResult::ColumnIndex(const QString& name) const
{
    for (int c = 0; c < ColumnCount(); ++c)
        if (QString::fromUtf8(PQfname(m_result, c)).compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

qint64 TPgResult::AffectedRows() const
{
    if (!m_result) return 0;
    return QByteArray(PQcmdTuples(m_result)).toLongLong();
}

bool TPgResult::Next()
{
    // The cursor stops one past the last row: with two rows it goes from -1 to 0, 1 and 2, and
    // further calls stay at 2 and give false.
    if (m_row < RowCount()) ++m_row;
    return m_row < RowCount();
}

int TPgResult::Column(const QString& name) const
{
    const int c = ColumnIndex(name);
    if (c < 0) throw EPgError(QStringLiteral("Sloupec %1 ve výsledku není.").arg(name));
    return c;
}

// The cursor's access, on which IsNull, Text, Int and Double rest. A bad column or a cursor on no
// row throws, so nullptr means SQL NULL and nothing else.
const char* TPgResult::Raw(int column) const
{
    if (column < 0 || column >= ColumnCount())
        throw EPgError(QStringLiteral("Sloupec %1 ve výsledku není.").arg(column));
    if (m_row < 0 || m_row >= RowCount()) throw EPgError(QStringLiteral("Výsledek nestojí na řádku."));
    if (PQgetisnull(m_result, m_row, column)) return nullptr;
    return PQgetvalue(m_result, m_row, column);
}

// Access by row number, apart from the cursor. Nothing is thrown: a position outside the result
// gives nullptr just as NULL does.
const char* TPgResult::Value(int row, int column) const
{
    if (!m_result || row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return nullptr;
    if (PQgetisnull(m_result, row, column)) return nullptr;
    return PQgetvalue(m_result, row, column);
}

int TPgResult::Length(int row, int column) const { return int(View(row, column).size()); }

// Takes the length from libpq instead of looking for a zero byte. The view points into the result
// and must not outlive it.
QByteArrayView TPgResult::View(int row, int column) const
{
    if (!m_result || row < 0 || row >= PQntuples(m_result) || column < 0 || column >= PQnfields(m_result)
        || PQgetisnull(m_result, row, column))
        return {};
    return QByteArrayView(PQgetvalue(m_result, row, column), PQgetlength(m_result, row, column));
}

bool TPgResult::IsNull(int column) const { return Raw(column) == nullptr; }

QString TPgResult::Text(int column) const
{
    const char* raw = Raw(column);
    return raw ? QString::fromUtf8(raw) : QString();
}

void TPgResult::RaiseNotNumber(int column, const char* raw, bool integer) const
{
    throw EPgError(QStringLiteral("Hodnota \"%1\" sloupce %2 není %3.")
                       .arg(QString::fromUtf8(raw), ColumnName(column),
                           integer ? QStringLiteral("celé číslo") : QStringLiteral("číslo")));
}

qint64 TPgResult::Int(int column) const
{
    const char* raw = Raw(column);
    if (!raw) return 0;
    // The server's form of an integer column (an optional minus and up to
    // 18 digits) is read at once; anything else goes through Qt's parser.
    const char* p = raw + (*raw == '-');
    qint64 digits = 0;
    int n = 0;
    // Eighteen digits stay below the qint64 limit of about 9.2e18, so the sum cannot overflow. For
    // -42 the loop reads two digits and finds the end; 12.5 stops at the dot and is then refused
    // by Qt's parser.
    for (; p[n] >= '0' && p[n] <= '9' && n < 18; ++n) digits = digits * 10 + (p[n] - '0');
    if (n > 0 && p[n] == '\0') return *raw == '-' ? -digits : digits;
    bool ok = false;
    const qint64 value = QByteArrayView(raw).toLongLong(&ok);
    if (!ok) RaiseNotNumber(column, raw, true);
    return value;
}

double TPgResult::Double(int column) const
{
    const char* raw = Raw(column);
    if (!raw) return 0;
    bool ok = false;
    const double value = QByteArrayView(raw).toDouble(&ok);
    if (!ok) RaiseNotNumber(column, raw, false);
    return value;
}

// Builds a result without a server, its columns all of type text. A row shorter than the columns
// is filled up with NULL; values beyond the last column are dropped.
TPgResult MakeTextResult(
    const std::vector<QByteArray>& columns, const std::vector<std::vector<std::optional<QByteArray>>>& rows)
{
    pg_result* result = PQmakeEmptyPGresult(nullptr, PGRES_TUPLES_OK);
    if (!result) throw EPgError(QStringLiteral("Výsledek nejde vytvořit."));
    // Owned at once, so the throws below free it.
    TPgResult owned(result);
    std::vector<PGresAttDesc> attributes(columns.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        attributes[c].name = const_cast<char*>(columns[c].constData());  // copied by libpq
        attributes[c].typid = 25;                                        // text
        attributes[c].typlen = -1;
        attributes[c].atttypmod = -1;
    }
    if (!PQsetResultAttrs(result, int(columns.size()), attributes.data()))
        throw EPgError(QStringLiteral("Sloupce výsledku nejde nastavit."));
    // libpq adds a row when a value is set just past the last one, so rows must be filled in
    // ascending order.
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < columns.size(); ++c) {
            const std::optional<QByteArray>* value = c < rows[r].size() ? &rows[r][c] : nullptr;
            const bool null = !value || !value->has_value();
            if (!PQsetvalue(result, int(r), int(c), null ? nullptr : const_cast<char*>((*value)->constData()),
                    null ? -1 : int((*value)->size())))
                throw EPgError(QStringLiteral("Hodnotu výsledku nejde nastavit."));
        }
    return owned;
}

// --- TPgConnection ----------------------------------------------------------

TPgConnection::TPgConnection() = default;

TPgConnection::~TPgConnection() { Close(); }

// Closes the current connection first, so a failed Open leaves none; m_conn is set only once the
// status is good.
void TPgConnection::Open(const TPgSettings& settings)
{
    Close();
    TPgSettings used = settings;
    pg_conn* conn = Connect(settings);
    // A second attempt is made only if the server asked for a password and none was given; a wrong
    // password in the settings is reported as it is.
    if (conn && PQstatus(conn) != CONNECTION_OK && PQconnectionNeedsPassword(conn)
        && settings.password.isEmpty()) {
        // Copied before PQfinish frees the text, for the case that the user gives no password.
        const QString refusal = ErrorOf(conn);
        PQfinish(conn);
        conn = nullptr;
        const auto password
            = dx::ui::ui().inputText(QStringLiteral("%1@%2").arg(settings.user, settings.database),
                QStringLiteral("PASSWORD :"), QString(), true);
        if (!password) throw EPgError(refusal);
        used.password = *password;
        conn = Connect(used);
    }
    // A null handle means memory ran out; other failures come back as a handle with a bad status,
    // which must still be finished.
    if (!conn) throw EPgError(QStringLiteral("Nedostatek paměti pro spojení s databází."));
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString message = ErrorOf(conn);
        PQfinish(conn);
        throw EPgError(message);
    }
    m_conn = conn;
    m_settings = used;
}

void TPgConnection::Close()
{
    if (m_conn) PQfinish(m_conn);
    m_conn = nullptr;
}

bool TPgConnection::IsOpen() const { return m_conn && PQstatus(m_conn) == CONNECTION_OK; }

pg_conn* TPgConnection::Handle() const
{
    if (!m_conn) throw EPgError(QStringLiteral("Databáze není připojena."));
    return m_conn;
}

// Takes ownership before looking at the status, so an error result is freed by the throw. The
// message comes from the result or, if that has none, from the connection.
TPgResult TPgConnection::Check(pg_result* result)
{
    TPgResult owned(result);
    if (!result) throw EPgError(ErrorOf(m_conn));
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return owned;
    QString message = Trimmed(PQresultErrorMessage(result));
    if (message.isEmpty()) message = ErrorOf(m_conn);
    throw EPgError(message, QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)));
}

namespace {
// The pointer arrays of the parameters: text format, nullptr for NULL.
std::vector<const char*> Values(const TPgParams& params)
{
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const TPgParam& p : params) values.push_back(p.IsNull() ? nullptr : p.Text().constData());
    return values;
}
}  // namespace

// Runs one statement, its parameters kept apart from the SQL text and their types left to the
// server. With m_answers set no connection is needed.
TPgResult TPgConnection::Exec(const QString& sql, const TPgParams& params)
{
    if (m_answers) return m_answers(sql, params);
    pg_conn* conn = Handle();
    const QByteArray text = sql.toUtf8();
    const auto values = Values(params);
    return Check(PQexecParams(
        conn, text.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
}

// Sends the statements in one libpq pipeline to save round trips and gives one result for each, in
// order. Outside an open transaction they form an implicit one up to the sync, unless they contain
// transaction commands, so a failure also undoes those before it.
std::vector<TPgResult> TPgConnection::ExecMany(const std::vector<TStatement>& statements)
{
    std::vector<TPgResult> results;
    results.reserve(statements.size());
    if (m_answers) {
        for (const TStatement& s : statements) results.push_back(m_answers(s.sql, s.params));
        return results;
    }
    // Tested before Handle, so an empty list needs no connection.
    if (statements.empty()) return results;
    pg_conn* conn = Handle();
    if (statements.size() == 1) {
        results.push_back(Exec(statements.front().sql, statements.front().params));
        return results;
    }
    if (!PQenterPipelineMode(conn)) throw EPgError(ErrorOf(conn));
    // Whatever happens below, the connection leaves the pipeline with every
    // result read, so that it serves the next statement.
    size_t sent = 0;
    bool synced = false;
    for (const TStatement& s : statements) {
        const QByteArray text = s.sql.toUtf8();
        const auto values = Values(s.params);
        if (!PQsendQueryParams(
                conn, text.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0))
            break;
        ++sent;
    }
    QString failure;
    QString failureState;
    if (sent == statements.size() && PQpipelineSync(conn)) synced = true;
    if (sent < statements.size() || !synced) failure = ErrorOf(conn);
    // Every result of a statement sent is followed by a null; the sync
    // answers last. A statement after a failed one comes back aborted.
    for (size_t i = 0; i < sent; ++i) {
        pg_result* r = PQgetResult(conn);
        if (!r) {
            if (failure.isEmpty()) failure = ErrorOf(conn);
            break;
        }
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
            results.emplace_back(r);
        } else {
            // The first error is kept. If the second of three statements fails, the statuses are
            // good, error, aborted, and the text of the second is thrown, not that of the third.
            if (failure.isEmpty() && status != PGRES_PIPELINE_ABORTED) {
                failure = Trimmed(PQresultErrorMessage(r));
                if (failure.isEmpty()) failure = ErrorOf(conn);
                failureState = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
            }
            PQclear(r);
        }
        while (pg_result* extra = PQgetResult(conn)) PQclear(extra);
    }
    if (synced) {
        // The sync's own result has to be read as well, or libpq refuses to leave pipeline mode.
        while (pg_result* r = PQgetResult(conn)) {
            const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
            PQclear(r);
            if (sync) break;
        }
    }
    if (!PQexitPipelineMode(conn) && failure.isEmpty()) failure = ErrorOf(conn);
    if (!failure.isEmpty() || results.size() != statements.size())
        throw EPgError(failure.isEmpty() ? ErrorOf(conn) : failure, failureState);
    return results;
}

// The result is dropped, as Check has thrown if it was an error. Unlike Exec, this and
// ExecPrepared do not ask m_answers and need a connection.
void TPgConnection::Prepare(const QString& name, const QString& sql)
{
    pg_conn* conn = Handle();
    Check(PQprepare(conn, name.toUtf8().constData(), sql.toUtf8().constData(), 0, nullptr));
}

TPgResult TPgConnection::ExecPrepared(const QString& name, const TPgParams& params)
{
    pg_conn* conn = Handle();
    const auto values = Values(params);
    return Check(PQexecPrepared(
        conn, name.toUtf8().constData(), int(values.size()), values.data(), nullptr, nullptr, 0));
}

void TPgConnection::Begin()
{
    // The server merely warns about a BEGIN inside a transaction, and the inner COMMIT would then
    // end the outer one.
    if (InTransaction()) throw EPgError(QStringLiteral("Transakce už probíhá."));
    Exec(QStringLiteral("BEGIN"));
}

void TPgConnection::Commit()
{
    // The server answers COMMIT of a transaction that a failed statement has
    // aborted by rolling it back without an error; that is no success.
    const bool aborted = m_conn && PQtransactionStatus(m_conn) == PQTRANS_INERROR;
    // The state is read before this, because COMMIT ends the transaction and clears it.
    TPgResult result = Exec(QStringLiteral("COMMIT"));
    // The command tag is checked too, as the server answers ROLLBACK where nothing was committed.
    if (aborted || qstrcmp(PQcmdStatus(result.m_result), "ROLLBACK") == 0)
        throw EPgError(QStringLiteral("Transakce byla přerušena chybou; změny nebyly zapsány."));
}

void TPgConnection::Rollback() { Exec(QStringLiteral("ROLLBACK")); }

bool TPgConnection::InTransaction() const
{
    if (!m_conn) return false;
    const PGTransactionStatusType status = PQtransactionStatus(m_conn);
    // A failed transaction counts too, since it still needs a ROLLBACK. A lost connection reports
    // an unknown state and gives false.
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

// --- TPgTransaction ---------------------------------------------------------

TPgTransaction::TPgTransaction(TPgConnection& connection) : m_connection(connection) { m_connection.Begin(); }

// Rolls back if Commit was not called and a transaction is still running. An exception must not
// leave a destructor, hence the catch.
TPgTransaction::~TPgTransaction()
{
    if (m_done || !m_connection.InTransaction()) return;
    try {
        m_connection.Rollback();
    } catch (const std::exception&) {
        // A lost connection has nothing left to roll back: the server
        // drops the transaction with it.
    }
}

void TPgTransaction::Commit()
{
    // Set before the attempt, so that the destructor does not roll back after a Commit that threw.
    m_done = true;
    m_connection.Commit();
}

}  // namespace dx::pg
