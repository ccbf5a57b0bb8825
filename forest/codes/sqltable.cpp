/*
 * Forwards table operations to a Paradox table or an SQLite query, as the form carried by the
 * reference decides. The private accessors turn a missing dataset, or one of the wrong kind, into
 * an Exception before the operation is tried. Calls that post, delete, empty, create or reopen go
 * through InvalidateLookupIndex before they touch the dataset. Emptying a query's table takes one
 * DELETE for a plain whole-table select and goes row by row otherwise.
 */
#include "forest/codes/sqltable.h"

#include "core/model/element.h"
#include "forest/codes/codelistlookup.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QRegularExpression>

using dx::tables::TDataSet;
using dx::tables::TDataSetState;
using dx::tables::TQuery;
using dx::tables::TTable;

// A dynamic_cast of null gives null, so a reference made from no dataset gets the Paradox form.
TMujTFDQueryTTable::TMujTFDQueryTTable(TDataSet* dataSet)
    : m_ds(dataSet), m_form(dynamic_cast<TQuery*>(dataSet) ? TTableForm::Sqlite : TTableForm::Paradox)
{
}

TDataSet& TMujTFDQueryTTable::dataSet() const
{
    if (!m_ds) throw Exception(QStringLiteral("TMujTFDQueryTTable: no dataset"));
    return *m_ds;
}

TTable& TMujTFDQueryTTable::table() const
{
    // The cast has to be checked because the two-argument constructor stores the given form
    // without comparing it with the dataset.
    auto* t = dynamic_cast<TTable*>(&dataSet());
    if (!t)
        throw Exception(
            QStringLiteral("TMujTFDQueryTTable: Paradox mode needs a table, the reference holds a query"));
    return *t;
}

TQuery& TMujTFDQueryTTable::query() const
{
    auto* q = dynamic_cast<TQuery*>(&dataSet());
    if (!q)
        throw Exception(
            QStringLiteral("TMujTFDQueryTTable: SQLite mode needs a query, the reference holds a table"));
    return *q;
}

QString TMujTFDQueryTTable::TableName() const
{
    return IsSqlite() ? query().TableName() : table().TableName();
}

void TMujTFDQueryTTable::SetTableName(const QString& name)
{
    if (IsSqlite())
        query().SetTableName(name);
    else
        table().SetTableName(name);
}

bool TMujTFDQueryTTable::Exclusive() const
{
    if (IsSqlite()) {
        // Called for its check alone: a missing dataset or a table in SQLite form still raises
        // instead of answering false.
        query();
        return false;
    }
    return table().Exclusive();
}

void TMujTFDQueryTTable::SetExclusive(bool exclusive)
{
    // The value is ignored in SQLite form, but the kind is still checked.
    if (IsSqlite())
        query();
    else
        table().SetExclusive(exclusive);
}

bool TMujTFDQueryTTable::ReadOnly() const
{
    if (IsSqlite()) {
        query();
        return false;
    }
    return table().ReadOnly();
}

void TMujTFDQueryTTable::SetReadOnly(bool readOnly)
{
    if (IsSqlite())
        query();
    else
        table().SetReadOnly(readOnly);
}

// Key searches and ranges are the same calls on both kinds of dataset; the
// kind is still checked so that a reference of the wrong kind fails at once.
#define DX_CHECKED_DATASET() (IsSqlite() ? static_cast<TDataSet&>(query()) : static_cast<TDataSet&>(table()))

void TMujTFDQueryTTable::FindNearest(const QVariantList& keyValues)
{
    DX_CHECKED_DATASET().FindNearest(keyValues);
}

void TMujTFDQueryTTable::editkey() { DX_CHECKED_DATASET().EditKey(); }
void TMujTFDQueryTTable::setkey() { DX_CHECKED_DATASET().SetKey(); }
void TMujTFDQueryTTable::GotoNearest() { DX_CHECKED_DATASET().GotoNearest(); }
bool TMujTFDQueryTTable::gotokey() { return DX_CHECKED_DATASET().GotoKey(); }

void TMujTFDQueryTTable::Delete()
{
    // Deleting the current row is the same TDataSet call in both forms, so only a missing dataset
    // is refused here, not one of the wrong kind.
    TDataSet& ds = dataSet();
    InvalidateLookupIndex(&ds);
    ds.Delete();
}

void TMujTFDQueryTTable::post()
{
    TDataSet& ds = DX_CHECKED_DATASET();
    // Returns before the lookup index is dropped, since nothing is going to be written.
    if (IsSqlite() && ds.State() != TDataSetState::dsEdit && ds.State() != TDataSetState::dsInsert) return;
    InvalidateLookupIndex(&ds);
    ds.Post();
}

void TMujTFDQueryTTable::emptytable()
{
    TDataSet& ds = DX_CHECKED_DATASET();
    InvalidateLookupIndex(&ds);
    if (IsSqlite())
        VyprazdniTabulku(query());
    else
        ds.EmptyTable();
}

void TMujTFDQueryTTable::deletetable()
{
    if (IsSqlite()) {
        // Checked before the message, so that a reference of the wrong kind raises instead of
        // being reported as a refusal.
        query();
        dx::ui::ui().message(QString::fromUtf8("při lite nejde deletetable"));
        return;
    }
    InvalidateLookupIndex(m_ds);
    table().DeleteTable();
}

void TMujTFDQueryTTable::AddIndex(
    const QString& name, const QString& fields, int options, const QString& descFields)
{
    if (IsSqlite())
        query().AddIndex(name, fields, 0, descFields);
    else
        table().AddIndex(name, fields, options, descFields);
}

void TMujTFDQueryTTable::createTable()
{
    TDataSet& ds = DX_CHECKED_DATASET();
    InvalidateLookupIndex(&ds);
    ds.CreateTable();
}

void TMujTFDQueryTTable::SetRangeStart() { DX_CHECKED_DATASET().SetRangeStart(); }
void TMujTFDQueryTTable::SetRangeEnd() { DX_CHECKED_DATASET().SetRangeEnd(); }
void TMujTFDQueryTTable::ApplyRange() { DX_CHECKED_DATASET().ApplyRange(); }

void TMujTFDQueryTTable::CancelRange()
{
    if (IsSqlite()) {
        query().CancelRange();
        return;
    }
    TTable& t = table();
    // The index is dropped before the table is reopened, because the rows that can be seen may
    // differ afterwards.
    InvalidateLookupIndex(&t);
    t.Close();
    t.Open();
}

TDataSetState TMujTFDQueryTTable::State() const { return dataSet().State(); }

#undef DX_CHECKED_DATASET

// ---- Emptying a query's table ----------------------------------------------------

QString QuoteSqlIdentifier(const QString& name)
{
    // Without the doubling, a quote inside the name would end the identifier early and the rest
    // would be read as SQL.
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString WholeTableOfSelect(const QString& sql)
{
    // Anchored at both ends, so a column list, a where clause, a join or a qualified name such as
    // main.T does not match. A bare name may hold only ASCII letters, digits, underscores and,
    // after its first character, dollar signs.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*select\s+\*\s+from\s+)"
                       R"(("(?:[^"]|"")+"|\[[^\]]+\]|`[^`]+`|[A-Za-z_][A-Za-z0-9_$]*))"
                       R"(\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch()) return QString();
    QString name = m.captured(1);
    // The captured name still has its delimiters. Here they are cut off and doubled quotes become
    // single again, the reverse of QuoteSqlIdentifier.
    if (name.startsWith(QLatin1Char('"')))
        return name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    // These two forms need no unescaping, since the pattern does not admit the closing character
    // inside the name.
    if (name.startsWith(QLatin1Char('[')) || name.startsWith(QLatin1Char('`')))
        return name.mid(1, name.size() - 2);
    return name;
}

void VyprazdniTabulku(TQuery& query)
{
    InvalidateLookupIndex(&query);
    // An in-memory query gets an empty name here and so goes to the row-by-row path, whatever its
    // statement says.
    const QString table = query.InMemory() ? QString() : WholeTableOfSelect(query.SQL());
    if (!table.isEmpty() && query.Connection()) {
        // The statement is built from the table's name, never from the
        // query's text, so nothing but that table's rows can be affected.
        query.Close();
        query.Connection()->ExecSQL(QStringLiteral("DELETE FROM ") + QuoteSqlIdentifier(table));
        query.Open();
        return;
    }
    // Only the rows the query shows are the query's to delete.
    if (!query.InMemory()) {
        // Opening again runs the statement anew, so the loop works on current rows; an in-memory
        // query is left as it is.
        query.Close();
        query.Open();
    }
    query.First();
    int row = 0;
    // The loop relies on a successful Delete making the following row current, so it steps with
    // Next only after a failure. Without that step a row that cannot be deleted would be tried
    // forever.
    while (!query.Eof()) {
        // Counts attempts, so the number is the row's place in the original order: if the second
        // of three rows fails, the message names 2 although the first is already gone.
        ++row;
        try {
            query.Delete();
        } catch (const std::exception&) {
            dx::ui::ui().message(QStringLiteral("VyprazdniTabulku chyba na radku ") + QString::number(row));
            query.Next();
        }
    }
}
