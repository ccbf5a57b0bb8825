#pragma once
// A connection to a PostgreSQL server (libpq): settings from dvx.ini,
// parameterised statements, transactions and a row-by-row reader of
// results. Values always travel as parameters ($1, $2, ...) bound as text,
// NULL explicitly; no function here takes a statement with values spliced
// into its text. The client encoding is UTF8; texts are QString.
#include "platform/errors/exception.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;

namespace dx::pg {

// Where a database lies and who logs in. Read from dvx.ini section
// [DATABASE] by ReadPgSettings; the password is never read from a file of
// the program: it is typed by the user (kept here in memory only) or taken
// by libpq from ~/.pgpass.
struct TPgSettings {
    QString host;      // host name, or a folder holding the server's Unix socket; empty: libpq's default
    QString port;      // empty: libpq's default (5432)
    QString database;  // database name
    QString user;      // user name; empty: libpq's default (the system user)
    QString password;  // empty: none given (asked when the server wants one)
};

// Reads the settings of the database known by alias (for example "LHP" or
// "QVT") from the INI file iniFile, section [DATABASE]:
//   <alias>_HOST      host name or socket folder (default empty)
//   <alias>_PORT      port (default empty)
//   <alias>_DATABASE  database name (default the alias in lower case)
//   <alias>_USER      user name (default empty)
// A missing file gives the defaults. The password stays empty.
TPgSettings ReadPgSettings(const QString& iniFile, const QString& alias);

// Every error of the server or of libpq: the message is the server's (or
// libpq's) own text; sqlState is the five-character SQLSTATE code when the
// server gave one ("23505" a duplicate key, "23503" a missing parent row).
class EPgError : public Exception {
public:
    EPgError(QString message, QString sqlState = QString());
    const QString& SqlState() const { return m_sqlState; }

private:
    QString m_sqlState;
};

// One parameter of a statement: a text, a number or NULL.
class TPgParam {
public:
    TPgParam(std::nullopt_t) { }
    TPgParam(const QString& text) : m_value(text.toUtf8()) { }
    TPgParam(const char* utf8) : m_value(QByteArray(utf8)) { }
    TPgParam(int value) : m_value(QByteArray::number(value)) { }
    TPgParam(qint64 value) : m_value(QByteArray::number(value)) { }
    TPgParam(double value) : m_value(QByteArray::number(value, 'g', 17)) { }
    // A text that is NULL when it has no value.
    TPgParam(const std::optional<QString>& text)
    {
        if (text) m_value = text->toUtf8();
    }
    static TPgParam Null() { return TPgParam(std::nullopt); }

    bool IsNull() const { return !m_value.has_value(); }
    // The UTF-8 text sent to the server (empty for NULL).
    const QByteArray& Text() const;

private:
    std::optional<QByteArray> m_value;
};

using TPgParams = std::vector<TPgParam>;

// The result of one statement, read row by row: Next() moves to the first
// row, then to each following one, and answers false after the last. The
// getters read the current row, by column index (0-based) or by column name
// (compared without regard to case, since the server folds unquoted names
// to lower case). An unknown column name or an index out of range raises
// EPgError, as does reading before the first row or after the last.
// Move-only; owns its libpq result.
class TPgResult {
public:
    TPgResult() = default;
    explicit TPgResult(pg_result* result);
    ~TPgResult();
    TPgResult(TPgResult&& other) noexcept;
    TPgResult& operator=(TPgResult&& other) noexcept;
    TPgResult(const TPgResult&) = delete;
    TPgResult& operator=(const TPgResult&) = delete;

    int RowCount() const;
    int ColumnCount() const;
    // Name of a column as the server gave it (lower case for unquoted names).
    QString ColumnName(int column) const;
    // Index of a column, or -1 when the result has none of that name.
    int ColumnIndex(const QString& name) const;
    // Rows touched by an INSERT, UPDATE or DELETE (0 for other statements).
    qint64 AffectedRows() const;

    bool Next();
    // The current row (-1 before the first).
    int Row() const { return m_row; }

    bool IsNull(int column) const;
    bool IsNull(const QString& column) const { return IsNull(Column(column)); }
    // The value as text; NULL gives an empty text.
    QString Text(int column) const;
    QString Text(const QString& column) const { return Text(Column(column)); }
    // The value as an integer; NULL gives 0; a text that is no integer
    // (or out of range) raises EPgError.
    qint64 Int(int column) const;
    qint64 Int(const QString& column) const { return Int(Column(column)); }
    // The value as a real (the server's text, '.' as the decimal point);
    // NULL gives 0; a text that is no number raises EPgError.
    double Double(int column) const;
    double Double(const QString& column) const { return Double(Column(column)); }

    // The value at a row and column as the server sent it (UTF-8 text,
    // ended by a NUL), without moving the current row: nullptr for NULL or
    // for a place outside the result. Valid while the result lives.
    const char* Value(int row, int column) const;
    // Its length in bytes (0 for NULL or a place outside the result).
    int Length(int row, int column) const;
    // Both at once: the value's bytes, a null view for NULL or a place
    // outside the result.
    QByteArrayView View(int row, int column) const;

private:
    int Column(const QString& name) const;
    const char* Raw(int column) const;
    [[noreturn]] void RaiseNotNumber(int column, const char* raw, bool integer) const;
    friend class TPgConnection;

    pg_result* m_result = nullptr;
    int m_row = -1;
};

// A result made in the client as the server would send it: the columns by
// name and each row's values as texts (none for NULL; a row shorter than
// the columns is NULL at its end). With TPgConnection::SetAnswers it feeds
// the readers rows without a server, for their tests and fuzz targets.
TPgResult MakeTextResult(
    const std::vector<QByteArray>& columns, const std::vector<std::vector<std::optional<QByteArray>>>& rows);

// One connection. Open() connects (raising EPgError when it cannot); every
// statement runs with its parameters through PQexecParams, so one call runs
// one statement. A failed statement raises EPgError with the server's
// message; the connection stays usable (inside a transaction the server
// refuses further statements until it is rolled back, see TPgTransaction).
class TPgConnection {
public:
    TPgConnection();
    ~TPgConnection();
    TPgConnection(const TPgConnection&) = delete;
    TPgConnection& operator=(const TPgConnection&) = delete;

    // Connects with the settings, client encoding UTF8. When the server asks
    // for a password that the settings do not hold (and ~/.pgpass has none),
    // the user is asked for it through the user-interaction service
    // (dx::ui::ui().inputText); cancelling raises EPgError with the server's
    // refusal. A connection already open is closed first.
    void Open(const TPgSettings& settings);
    void Close();
    bool IsOpen() const;
    // The settings of the last connection made, with the password that
    // made it (held in memory only), so that another connection can be
    // made for the same user without asking again.
    const TPgSettings& Settings() const { return m_settings; }

    // Runs one statement with its parameters ($1 ... $n in the text, in
    // order) and returns its result.
    TPgResult Exec(const QString& sql, const TPgParams& params = {});
    // From now on Exec hands every statement to this function instead of a
    // server and returns its result (the connection need not be open);
    // none gives the statements back to the server. For readers fed rows
    // without a server (MakeTextResult).
    using TAnswers = std::function<TPgResult(const QString& sql, const TPgParams& params)>;
    void SetAnswers(TAnswers answers) { m_answers = std::move(answers); }
    // Runs the statements one after the other in one exchange with the
    // server (libpq's pipeline: all are sent, then all results read), so
    // that a reader asking for several tables waits for the server once
    // rather than once per statement; their results in order. The first
    // statement that fails raises EPgError with the server's message and
    // the later ones are not run; the connection stays usable (outside a
    // transaction the statements run as one, inside one a failure aborts
    // it as Exec's does). With SetAnswers each goes to the answering
    // function in order.
    struct TStatement {
        QString sql;
        TPgParams params;
    };
    std::vector<TPgResult> ExecMany(const std::vector<TStatement>& statements);
    // Prepares a named statement once for the connection's lifetime, and
    // runs it with its parameters.
    void Prepare(const QString& name, const QString& sql);
    TPgResult ExecPrepared(const QString& name, const TPgParams& params = {});

    // Transactions: Begin() raises when one is already open. Commit() of a
    // transaction that a failed statement aborted rolls it back and raises.
    void Begin();
    void Commit();
    void Rollback();
    // True while a transaction is open (also one that a failed statement
    // has aborted and that waits for its rollback).
    bool InTransaction() const;

private:
    pg_conn* Handle() const;
    TPgResult Check(pg_result* result);

    pg_conn* m_conn = nullptr;
    TPgSettings m_settings;
    TAnswers m_answers;
};

// Runs a transaction for its lifetime: begins it when made and rolls it back
// when destroyed unless Commit() was called (an exception unwinding through
// it undoes everything). The connection must outlive the guard.
class TPgTransaction {
public:
    explicit TPgTransaction(TPgConnection& connection);
    ~TPgTransaction();
    TPgTransaction(const TPgTransaction&) = delete;
    TPgTransaction& operator=(const TPgTransaction&) = delete;
    void Commit();

private:
    TPgConnection& m_connection;
    bool m_done = false;
};

}  // namespace dx::pg
