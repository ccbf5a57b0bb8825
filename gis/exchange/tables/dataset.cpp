/*
 * Wraps one dBase table, splitting its path into a folder and a file name and passing bookmarks
 * off as record numbers. RecNo, SetRecNo and RecordCount first clear the error code, then report a
 * closed table through it instead of asking the table. The table object is made in the constructor
 * and stays the same one for the life of the element.
 */
#include "gis/exchange/tables/dataset.h"

#include "gis/exchange/switches.h"
#include "platform/paths/paths.h"
#include "platform/tables/tables.h"

#include <QFileInfo>

KAVRA_IMPLEMENT(TDatasetElement, "e_Dataset")

TDatasetElement::TDatasetElement()
    : m_table(std::make_unique<dx::tables::TTable>()), m_noBde(dx::exchange::NoBdeSwitch())
{
    m_table->SetTableType(dx::tables::TTable::TTableType::ttDBase);
}

TDatasetElement::~TDatasetElement()
{
    // An exception leaving a destructor would end the program, so a failed close is swallowed.
    try {
        m_table->Close();
    } catch (...) {
    }
}

void TDatasetElement::SetTableName(const QString& name)
{
    m_tableName = name;
    if (name.isEmpty()) {
        m_table->SetDatabaseName(QString());
        m_table->SetTableName(QString());
        return;
    }
    // For /data/T.DBF the database name is /data and the table name T.DBF.
    const QFileInfo info(dx::paths::normalize(name));
    m_table->SetDatabaseName(info.path());
    m_table->SetTableName(info.fileName());
}

bool TDatasetElement::ReadOnly() const { return m_table->ReadOnly(); }

void TDatasetElement::SetReadOnly(bool value) { m_table->SetReadOnly(value); }

int TDatasetElement::RecNo()
{
    m_error = 0;
    if (!m_table->Active()) {
        m_error = kNotOpen;
        return -1;
    }
    const qint64 id = m_table->GetBookmark();
    if (id <= 0) {
        m_error = kNoCurrentRow;
        return -1;
    }
    return int(id);
}

void TDatasetElement::SetRecNo(int recNo)
{
    m_error = 0;
    if (!m_table->Active())
        m_error = kNotOpen;
    else if (recNo <= 0 || !m_table->GotoBookmark(recNo))
        m_error = kNoSuchRecord;
}

int TDatasetElement::RecordCount()
{
    m_error = 0;
    if (!m_table->Active()) {
        m_error = kNotOpen;
        return -1;
    }
    return m_table->RecordCount();
}
