#include "platform/tables/detailquery.h"

namespace dx::tables {

namespace {
QString QuoteIdentifier(QString name)
{
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}
}  // namespace

TDetailQuery::TDetailQuery(TSqlConnection* connection, const QString& table, const QString& linkField,
    TDataSet* master, const QString& masterField)
    : TQuery(connection), m_master(master), m_linkField(linkField), m_masterField(masterField)
{
    QString sql = QStringLiteral("select * from ") + QuoteIdentifier(table);
    if (m_master) sql += QStringLiteral(" where ") + QuoteIdentifier(linkField) + QStringLiteral(" = ?");
    SetSQL(sql);
    SetTableName(table);
}

QVariant TDetailQuery::MasterValue() const
{
    if (!m_master || !m_master->Active() || m_master->IsEmpty()
        || m_master->State() == TDataSetState::dsInsert)
        return QVariant();
    return m_master->FieldByName(m_masterField).Value();
}

void TDetailQuery::Reopen()
{
    if (State() == TDataSetState::dsEdit || State() == TDataSetState::dsInsert) Post();
    const QVariant value = MasterValue();
    Close();
    // A null value binds NULL, which equals nothing: no rows.
    SetParams(m_master ? QVariantList {value} : QVariantList {});
    Open();
    m_boundValue = value;
    m_followed = true;
}

bool TDetailQuery::FollowMaster()
{
    // A pending edit stays pending while the master stays where it was.
    const QVariant value = MasterValue();
    if (Active() && m_followed && value.isNull() == m_boundValue.isNull()
        && (value.isNull() || value == m_boundValue))
        return false;
    Reopen();
    return true;
}

void TDetailQuery::DoEmpty()
{
    if (!m_master) {
        TQuery::DoEmpty();
        return;
    }
    // A NULL value (no master row) deletes nothing, as it shows nothing.
    Connection()->ExecSQL(QStringLiteral("delete from ") + QuoteIdentifier(TableName())
            + QStringLiteral(" where ") + QuoteIdentifier(m_linkField) + QStringLiteral(" = ?"),
        {m_boundValue});
}

}  // namespace dx::tables
