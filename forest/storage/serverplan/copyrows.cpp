/*
 * Copies the rows of a query into a table of the plan database, with the target unit's keys in
 * place of the source's. zkopirujCeleQuery runs the query and hands each row to
 * zkopirujRadekQuery, which builds an INSERT with parameters and executes it. The mode decides
 * what a refused row means: in WholeUnit it ends the copy with an exception, in the other mode the
 * row alone is undone, tried again with ODD_ID -1 and, if refused again, counted and passed over.
 * Nothing here commits, so that is left to the caller.
 */
#include "forest/storage/serverplan/copyrows.h"

#include "platform/ui/userinteraction.h"

#include <QRegularExpression>

using dx::pg::EPgError;
using dx::pg::TPgConnection;
using dx::pg::TPgParam;
using dx::pg::TPgParams;
using dx::pg::TPgResult;

namespace dx::plandb {

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// Table and column names go into the statement's text: only plain names.
const QString& CheckedName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        throw EPgError(U("Neplatný název tabulky nebo sloupce: \"%1\"").arg(name));
    return name;
}

void Add(QStringList* log, const QString& line)
{
    if (log) log->append(line);
}

// The statement of a row of rows into table, and the values of the row with
// the target's unit and compartment put in.
struct TInsert {
    QString sql;
    TPgParams params;
    QStringList shown;  // "$n=value" for the log
};

// Reads the row that rows stands on now. The query's column names become the INSERT's columns, so
// the source SQL must name them as the target table does.
TInsert BuildInsert(const QString& table, const TCopyTarget& target, const TPgResult& rows)
{
    TInsert insert;
    QStringList columns, places;
    for (int c = 0; c < rows.ColumnCount(); ++c) {
        const QString name = rows.ColumnName(c);
        columns.append(CheckedName(name));
        // PostgreSQL numbers placeholders from 1, while the columns here count from 0.
        places.append(QLatin1Char('$') + QString::number(c + 1));
        const QString upper = name.toUpper();
        // Left unset for NULL, which keeps it apart from an empty text.
        std::optional<QString> value;
        QString shown;
        // The unit keys are replaced whatever the source holds, even a null. ODD_ID is replaced
        // only when the target gives one; with an empty oddId the row keeps its own.
        if (upper == QLatin1String("LHC_KOD")) {
            value = target.code.trimmed();
        } else if (upper == QLatin1String("LHC_KOD_ID")) {
            value = target.id.trimmed();
        } else if (upper == QLatin1String("ODD_ID") && !target.oddId.trimmed().isEmpty()) {
            value = target.oddId.trimmed();
        } else if (!rows.IsNull(c)) {
            value = rows.Text(c);
        }
        if (!value) {
            shown = QStringLiteral("null");
        } else {
            QString quoted = *value;
            // The doubled apostrophes are for the log alone; the parameter carries the value
            // unchanged.
            quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
            shown = QLatin1Char('\'') + quoted + QLatin1Char('\'');
        }
        insert.params.push_back(value ? TPgParam(*value) : TPgParam::Null());
        insert.shown.append(QLatin1Char('$') + QString::number(c + 1) + QLatin1Char('=') + shown);
    }
    insert.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(CheckedName(table).toLower(), columns.join(QStringLiteral(", ")),
                         places.join(QStringLiteral(", ")));
    return insert;
}

void LogRefusal(QStringList* log, const TInsert& insert, const EPgError& e)
{
    Add(log, U("Nelze provést '%1'").arg(insert.sql));
    Add(log, U("hodnoty: %1").arg(insert.shown.join(QStringLiteral(", "))));
    Add(log, e.Message());
}

// One attempt under a savepoint; true when the row went in.
bool InsertUnderSavepoint(TPgConnection& db, const TInsert& insert, QStringList* log)
{
    // Needs an open transaction, which zkopirujRadekQuery begins if there is none.
    db.Exec(QStringLiteral("SAVEPOINT dx_copy_row"));
    try {
        db.Exec(insert.sql, insert.params);
    } catch (const EPgError& e) {
        // After a failed statement PostgreSQL refuses further ones until a rollback. Going back to
        // the savepoint makes the transaction usable again and keeps the rows copied before.
        db.Exec(QStringLiteral("ROLLBACK TO SAVEPOINT dx_copy_row"));
        // The rollback leaves the savepoint itself in place; without the release one more would
        // pile up for each refused row.
        db.Exec(QStringLiteral("RELEASE SAVEPOINT dx_copy_row"));
        LogRefusal(log, insert, e);
        return false;
    }
    db.Exec(QStringLiteral("RELEASE SAVEPOINT dx_copy_row"));
    return true;
}

}  // namespace

// A NULL shows as a bare null and a text in apostrophes, so the text 'null' can be told from a
// missing value.
QString LogValue(const TPgResult& rows, int column)
{
    if (rows.IsNull(column)) return QStringLiteral("null");
    QString text = rows.Text(column);
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

bool zkopirujRadekQuery(TPgConnection& db, TCopyMode mode, QStringList* log, const QString& table,
    const TCopyTarget& target, const TPgResult& rows, TCopyCount* count)
{
    // Takes the counts when the caller passes no counter.
    TCopyCount ignored;
    TCopyCount& n = count ? *count : ignored;
    // No savepoint and no second try here: the first refusal is logged and thrown on, and an open
    // transaction is left in its failed state.
    if (mode == TCopyMode::WholeUnit) {
        const TInsert insert = BuildInsert(table, target, rows);
        try {
            db.Exec(insert.sql, insert.params);
        } catch (const EPgError& e) {
            LogRefusal(log, insert, e);
            dx::ui::ui().beep();
            throw ECopyRefused(e.Message(), e.SqlState());
        }
        ++n.copied;
        return true;
    }
    if (!db.InTransaction()) db.Begin();
    if (InsertUnderSavepoint(db, BuildInsert(table, target, rows), log)) {
        ++n.copied;
        return true;
    }
    dx::ui::ui().beep();
    // The row was already tried with -1, so a second attempt would repeat the same statement.
    if (target.oddId.trimmed() == QLatin1String("-1")) {
        ++n.refused;
        return false;
    }
    Add(log, U("Zkusím to nahrát s ODD_ID=-1"));
    TCopyTarget retry = target;
    retry.oddId = QStringLiteral("-1");
    if (InsertUnderSavepoint(db, BuildInsert(table, retry, rows), log)) {
        // A row saved by the second try counts in both: of ten rows with seven taken at once, two
        // on retry and one refused, copied is 9, retried 2 and refused 1.
        ++n.copied;
        ++n.retried;
        return true;
    }
    dx::ui::ui().beep();
    ++n.refused;
    return false;
}

TCopyCount zkopirujCeleQuery(TPgConnection& db, const QString& table, TCopyMode mode, QStringList* log,
    const TInfoEdit& info, const TRowSource& source, const TCopyTarget& target)
{
    auto report = [&](const QString& text) {
        if (info) info(text);
    };
    // Checked before the query runs, so a bad table name fails even when there are no rows.
    CheckedName(table);
    if (mode == TCopyMode::WholeUnit) Add(log, U("V tabulce %1 začínám kopírovat.").arg(table));
    report(U("otvirám tabulku ") + table);
    // Begun before the query, so that reading and inserting share one transaction.
    if (mode == TCopyMode::Transfer && !db.InTransaction()) db.Begin();
    TPgResult rows = db.Exec(source.sql, source.params);
    TCopyCount count;
    int done = 0;
    while (rows.Next()) {
        // The result is not needed: a refused row shows in count and the loop goes on, while in
        // WholeUnit the exception leaves this function. done therefore counts rows tried, not rows
        // copied.
        zkopirujRadekQuery(db, mode, log, table, target, rows, &count);
        ++done;
        report(U("Kopiruju tabulku %1 %2").arg(table).arg(done));
    }
    report(U("zavírám tabulku ") + table);
    if (mode == TCopyMode::WholeUnit) Add(log, U("V tabulce %1 jsem všechno zkopíroval.").arg(table));
    return count;
}

}  // namespace dx::plandb
