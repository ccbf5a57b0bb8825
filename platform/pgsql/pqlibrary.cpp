// libpq loaded when the program first needs it. The client library and
// the libraries it brings (TLS, Kerberos, LDAP and theirs) were most of
// what starting any program of ours cost, and most runs never connect to a
// server. The functions of libpq the client layer calls are defined here
// under the library's own names (declared by its header, which checks each
// signature) and pass the call to the library, loaded with all of them on
// the first call. A library that cannot be loaded fails that call as an
// EPgError naming it, as a server that cannot be reached does.
#include "platform/pgsql/pgconnection.h"

#include <libpq-fe.h>

#include <dlfcn.h>

#include <mutex>

// Lists the libpq functions once; the uses below expand the list with a different X to declare the
// pointers and to look them up, so the two cannot drift apart. A new function needs its name here
// and a forwarding definition further down. A definition without a name here does not compile,
// because TPqApi then lacks the member. Each name must be spelled exactly as the library exports
// it, since the same token becomes the lookup string.
#define DX_PQ_FUNCTIONS(X)                                                                                   \
    X(PQbinaryTuples)                                                                                        \
    X(PQclear)                                                                                               \
    X(PQclientEncoding)                                                                                      \
    X(PQcmdStatus)                                                                                           \
    X(PQcmdTuples)                                                                                           \
    X(PQconnectdbParams)                                                                                     \
    X(PQconnectionNeedsPassword)                                                                             \
    X(PQenterPipelineMode)                                                                                   \
    X(PQerrorMessage)                                                                                        \
    X(PQescapeIdentifier)                                                                                    \
    X(PQescapeLiteral)                                                                                       \
    X(PQexec)                                                                                                \
    X(PQexecParams)                                                                                          \
    X(PQexecPrepared)                                                                                        \
    X(PQexitPipelineMode)                                                                                    \
    X(PQfformat)                                                                                             \
    X(PQfinish)                                                                                              \
    X(PQfname)                                                                                               \
    X(PQfnumber)                                                                                             \
    X(PQfreemem)                                                                                             \
    X(PQftype)                                                                                               \
    X(PQgetisnull)                                                                                           \
    X(PQgetlength)                                                                                           \
    X(PQgetResult)                                                                                           \
    X(PQgetvalue)                                                                                            \
    X(PQmakeEmptyPGresult)                                                                                   \
    X(PQnfields)                                                                                             \
    X(PQntuples)                                                                                             \
    X(PQparameterStatus)                                                                                     \
    X(PQpipelineSync)                                                                                        \
    X(PQprepare)                                                                                             \
    X(PQresultErrorField)                                                                                    \
    X(PQresultErrorMessage)                                                                                  \
    X(PQresultStatus)                                                                                        \
    X(PQsendQueryParams)                                                                                     \
    X(PQsendQueryPrepared)                                                                                   \
    X(PQserverVersion)                                                                                       \
    X(PQsetResultAttrs)                                                                                      \
    X(PQsetSingleRowMode)                                                                                    \
    X(PQsetvalue)                                                                                            \
    X(PQstatus)                                                                                              \
    X(PQtransactionStatus)

namespace {

// One pointer per listed function, null until Library() fills it. Callers reach the table through
// Api(), which hands it out only when no pointer is missing.
struct TPqApi {
// The pointer type comes from the declaration in libpq-fe.h. The leading :: is needed because the
// member has the same name as the function. PQntuples, for example, becomes a member PQntuples of
// type int (*)(const PGresult*).
#define DX_PQ_MEMBER(name) decltype(&::name) name = nullptr;
    DX_PQ_FUNCTIONS(DX_PQ_MEMBER)
#undef DX_PQ_MEMBER
};

// An empty error means that the library is loaded and the whole table is filled; any other text
// makes the table unusable as a whole.
struct TPqLibrary {
    TPqApi api;
    QString error;  // why the library or one of its functions is missing
};

// Loads the library on the first call and returns the same object afterwards. It reports a failure
// through error and leaves the throwing to Api().
const TPqLibrary& Library()
{
    static TPqLibrary lib;
    static std::once_flag once;
    // Threads that arrive during the loading wait here until the table is complete; afterwards it
    // is only read, so it needs no lock. A failed load returns normally and so counts as done: it
    // is not tried again in this process, and later calls report the same error.
    std::call_once(once, [] {
        // Kept loaded for the life of the process.
        void* handle = dlopen(DX_LIBPQ_SONAME, RTLD_NOW | RTLD_LOCAL);
        // The return matters: on Linux a null handle given to dlsym means the default search
        // order, which could find the forwarding functions of this very program, and they would
        // then call themselves without end.
        if (!handle) {
            lib.error = QString::fromLocal8Bit(dlerror());
            return;
        }
// Looking up through the handle searches the library and its dependencies, so it finds the real
// function and not the one of the same name defined below. Only the first missing name is kept: if
// PQenterPipelineMode and PQpipelineSync were both absent, error would hold "PQenterPipelineMode".
#define DX_PQ_RESOLVE(name)                                                                                  \
    lib.api.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                                \
    if (!lib.api.name && lib.error.isEmpty()) lib.error = QStringLiteral(#name);
        DX_PQ_FUNCTIONS(DX_PQ_RESOLVE)
#undef DX_PQ_RESOLVE
    });
    return lib;
}

// The gate each forwarding function passes through. One missing function refuses them all, even
// those that were found, so a library that lacks something fails at the first call and not halfway
// through later work.
const TPqApi& Api()
{
    const TPqLibrary& lib = Library();
    if (!lib.error.isEmpty())
        throw dx::pg::EPgError(QStringLiteral("Knihovnu klienta PostgreSQL %1 nelze načíst: %2")
                                   .arg(QStringLiteral(DX_LIBPQ_SONAME), lib.error));
    return lib.api;
}

}  // namespace

// Each of libpq's functions above. Freeing a result or a connection needs
// no library when there is none to free (none can have been made without
// it).
int PQbinaryTuples(const PGresult* res) { return Api().PQbinaryTuples(res); }
// The test for null comes before Api() because Api() may throw, and clearing an empty result can
// happen in a destructor, where an exception would end the program.
void PQclear(PGresult* res)
{
    if (res) Api().PQclear(res);
}
int PQclientEncoding(const PGconn* conn) { return Api().PQclientEncoding(conn); }
char* PQcmdStatus(PGresult* res) { return Api().PQcmdStatus(res); }
// The count comes as text owned by the result: an UPDATE that touches two rows gives "2", a
// statement that counts no rows gives an empty text. It must be read before PQclear.
char* PQcmdTuples(PGresult* res) { return Api().PQcmdTuples(res); }
// Two kinds of failure leave here differently. An unreachable server still gives a connection
// object, with a bad status and a message, which must be passed to PQfinish; a library that cannot
// be loaded throws, and there is nothing to finish.
PGconn* PQconnectdbParams(const char* const* keywords, const char* const* values, int expand_dbname)
{
    return Api().PQconnectdbParams(keywords, values, expand_dbname);
}
// True only when the server wanted a password and none was available. A wrong password gives
// false, so a caller can tell when asking the user makes sense. Ask before PQfinish, which frees
// the state it reads.
int PQconnectionNeedsPassword(const PGconn* conn) { return Api().PQconnectionNeedsPassword(conn); }
int PQenterPipelineMode(PGconn* conn) { return Api().PQenterPipelineMode(conn); }
char* PQerrorMessage(const PGconn* conn) { return Api().PQerrorMessage(conn); }
// The returned text is allocated by the library and must go back through PQfreemem; null means
// failure.
char* PQescapeIdentifier(PGconn* conn, const char* str, size_t len)
{
    return Api().PQescapeIdentifier(conn, str, len);
}
char* PQescapeLiteral(PGconn* conn, const char* str, size_t len)
{
    return Api().PQescapeLiteral(conn, str, len);
}
PGresult* PQexec(PGconn* conn, const char* query) { return Api().PQexec(conn, query); }
int PQexitPipelineMode(PGconn* conn) { return Api().PQexitPipelineMode(conn); }
PGresult* PQexecParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
    const char* const* paramValues, const int* paramLengths, const int* paramFormats, int resultFormat)
{
    return Api().PQexecParams(
        conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat);
}
PGresult* PQexecPrepared(PGconn* conn, const char* stmtName, int nParams, const char* const* paramValues,
    const int* paramLengths, const int* paramFormats, int resultFormat)
{
    return Api().PQexecPrepared(
        conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat);
}
int PQfformat(const PGresult* res, int field_num) { return Api().PQfformat(res, field_num); }
void PQfinish(PGconn* conn)
{
    if (conn) Api().PQfinish(conn);
}
char* PQfname(const PGresult* res, int field_num) { return Api().PQfname(res, field_num); }
// libpq folds an unquoted field_name to lower case before comparing: "ODD" looks for "odd" and
// misses a column stored as "ODD". A lookup without regard to case therefore cannot rest on this
// function alone.
int PQfnumber(const PGresult* res, const char* field_name) { return Api().PQfnumber(res, field_name); }
void PQfreemem(void* ptr)
{
    if (ptr) Api().PQfreemem(ptr);
}
Oid PQftype(const PGresult* res, int field_num) { return Api().PQftype(res, field_num); }
// Call it until it returns null before starting another ordinary command on the connection. In
// pipeline mode a null ends the results of one statement, not of the whole pipeline.
PGresult* PQgetResult(PGconn* conn) { return Api().PQgetResult(conn); }
int PQgetisnull(const PGresult* res, int tup_num, int field_num)
{
    return Api().PQgetisnull(res, tup_num, field_num);
}
// Counts bytes, not characters: "tři" in UTF-8 gives 4. An SQL NULL gives 0 just as an empty text
// does, so PQgetisnull must tell them apart.
int PQgetlength(const PGresult* res, int tup_num, int field_num)
{
    return Api().PQgetlength(res, tup_num, field_num);
}
char* PQgetvalue(const PGresult* res, int tup_num, int field_num)
{
    return Api().PQgetvalue(res, tup_num, field_num);
}
// A null conn is allowed, so a result can be built without a server, but the library is still
// loaded for it.
PGresult* PQmakeEmptyPGresult(PGconn* conn, ExecStatusType status)
{
    return Api().PQmakeEmptyPGresult(conn, status);
}
int PQnfields(const PGresult* res) { return Api().PQnfields(res); }
int PQntuples(const PGresult* res) { return Api().PQntuples(res); }
const char* PQparameterStatus(const PGconn* conn, const char* paramName)
{
    return Api().PQparameterStatus(conn, paramName);
}
int PQpipelineSync(PGconn* conn) { return Api().PQpipelineSync(conn); }
PGresult* PQprepare(PGconn* conn, const char* stmtName, const char* query, int nParams, const Oid* paramTypes)
{
    return Api().PQprepare(conn, stmtName, query, nParams, paramTypes);
}
// Gives null when the result carries no such field, as with errors raised by libpq itself, which
// have no SQLSTATE.
char* PQresultErrorField(const PGresult* res, int fieldcode)
{
    return Api().PQresultErrorField(res, fieldcode);
}
char* PQresultErrorMessage(const PGresult* res) { return Api().PQresultErrorMessage(res); }
ExecStatusType PQresultStatus(const PGresult* res) { return Api().PQresultStatus(res); }
// A return of 1 means only that the statement was handed over; the server's errors arrive later
// through PQgetResult.
int PQsendQueryParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
    const char* const* paramValues, const int* paramLengths, const int* paramFormats, int resultFormat)
{
    return Api().PQsendQueryParams(
        conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat);
}
int PQsendQueryPrepared(PGconn* conn, const char* stmtName, int nParams, const char* const* paramValues,
    const int* paramLengths, const int* paramFormats, int resultFormat)
{
    return Api().PQsendQueryPrepared(
        conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat);
}
int PQserverVersion(const PGconn* conn) { return Api().PQserverVersion(conn); }
int PQsetResultAttrs(PGresult* res, int numAttributes, PGresAttDesc* attDescs)
{
    return Api().PQsetResultAttrs(res, numAttributes, attDescs);
}
int PQsetSingleRowMode(PGconn* conn) { return Api().PQsetSingleRowMode(conn); }
int PQsetvalue(PGresult* res, int tup_num, int field_num, char* value, int len)
{
    return Api().PQsetvalue(res, tup_num, field_num, value, len);
}
// Has no test for null, so even asking about a null connection loads the library and may throw.
// Code that must avoid loading it has to check the pointer first.
ConnStatusType PQstatus(const PGconn* conn) { return Api().PQstatus(conn); }
// Keeps an open transaction apart from one a failed statement has aborted; both still need to be
// ended.
PGTransactionStatusType PQtransactionStatus(const PGconn* conn) { return Api().PQtransactionStatus(conn); }
