#pragma once
// Copying rows of the server plan database into the same table under
// another unit (LHC_KOD, LHC_KOD_ID) and, for a transfer, another
// compartment record ID (ODD_ID).
//
// The rows are read with the caller's SELECT (all columns of the table)
// and each is written with one INSERT naming the result's columns, every
// value bound as a parameter in the text form the server gave it (NULL as
// NULL), so a value of any type (text with apostrophes, numbers, dates)
// arrives as it was. The unit columns take the target's code and ID; ODD_ID
// takes the target's compartment ID when one is given.
//
// Two modes:
// - Transfer: inside the transaction of the transfer window. Each row is
//   inserted under a savepoint, so a refused row leaves the transaction
//   usable: it is logged, the user hears a beep and, when the compartment
//   ID is not "-1" already, the row is tried once more with ODD_ID -1 (for
//   that row only). A row refused again is left out; the copy goes on.
// - WholeUnit: the copy of a whole unit, inside the one transaction of that
//   copy. A refused row is logged, the user hears a beep, and ECopyRefused
//   is raised: the caller rolls the whole copy back.
//
// The log shows a refused statement and its values apart:
//   Nelze provést 'INSERT INTO skody (lhc_kod, ...) VALUES ($1, ...)'
//   hodnoty: $1=601001, $2=1, $3='SM', $4=null
// followed by the server's message.
#include "platform/pgsql/pgconnection.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace dx::plandb {

// Receives the progress texts of an operation (the window's progress line).
using TInfoEdit = std::function<void(const QString&)>;

enum class TCopyMode {
    Transfer = 1,
    WholeUnit = 2,
};

// Where the rows go: the unit's code and ID as texts (decimal), and the
// compartment record ID; an empty oddId keeps each row's own ODD_ID.
struct TCopyTarget {
    QString code;
    QString id;
    QString oddId;
};

// The rows to copy: a SELECT of every column of the table, with its
// parameters.
struct TRowSource {
    QString sql;
    dx::pg::TPgParams params;
};

struct TCopyCount {
    int copied = 0;   // rows inserted (a row saved by the ODD_ID -1 retry included)
    int retried = 0;  // rows inserted only with ODD_ID -1
    int refused = 0;  // rows left out (Transfer only)
};

// A row of a whole-unit copy that the server refused; the message is the
// server's. Raised after the log has the statement and its values.
class ECopyRefused : public dx::pg::EPgError {
public:
    using dx::pg::EPgError::EPgError;
};

// Copies every row of the source into table (a name of the schema, checked
// as a plain identifier). The progress texts: "otvirám tabulku " + table,
// "Kopiruju tabulku " + table + " " + count for each row, "zavírám tabulku "
// + table. WholeUnit with a log: "V tabulce " + table + " začínám
// kopírovat." first and "V tabulce " + table + " jsem všechno zkopíroval."
// last. The caller holds the transaction (a Transfer with none open starts
// one and leaves it open). log may be null.
TCopyCount zkopirujCeleQuery(dx::pg::TPgConnection& db, const QString& table, TCopyMode mode,
    QStringList* log, const TInfoEdit& info, const TRowSource& source, const TCopyTarget& target);

// Copies the current row of rows (a result of a SELECT of table) as above;
// true when it was inserted (retry included). Raises ECopyRefused in
// WholeUnit mode when the server refuses it.
bool zkopirujRadekQuery(dx::pg::TPgConnection& db, TCopyMode mode, QStringList* log, const QString& table,
    const TCopyTarget& target, const dx::pg::TPgResult& rows, TCopyCount* count = nullptr);

// The text a value is shown with in the log: NULL as null, a text between
// apostrophes with each apostrophe doubled.
QString LogValue(const dx::pg::TPgResult& rows, int column);

}  // namespace dx::plandb
