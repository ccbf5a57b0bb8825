#pragma once
// The attribute table of Orvik block objects: one dBase table per object
// type letter and kind beside the block files, its field CISLO holding
// the object number, and beside it a record index of its own (".IND": a
// flat array of 32-bit little-endian record numbers, entry k at byte 4k
// the row whose CISLO is k, 0xFF bytes where no row is), so that the row
// of an object is found with one read. Missing tables are made from a
// definition file, and values are moved into the current row from another
// table, from an element's properties or from dynamic properties, steered
// by a name-pair file.
#include "gis/exchange/tables/dataset.h"

#include <QChar>
#include <QFile>
#include <QString>

#include <memory>

class TDynamicProperties;
class TMovedItemContainer;

class TOrvikDBFTable : public TDatasetElement {
    KAVRA_CLASS(TOrvikDBFTable, TDatasetElement)
public:
    static void DescribeClass(TClassBuilder<TOrvikDBFTable>& b);
    TOrvikDBFTable();
    ~TOrvikDBFTable() override;

    // ---- Table selection and lookup --------------------------------------
    // Makes aName the current table, read-only, and opens it; false when
    // no such file exists (the current table stays).
    bool SetForName(const QString& aName);
    // The same, positioned on the row of the number.
    bool SetForNameCislo(const QString& aName, qint32 aCislo);
    bool SetForOrvikObject(const QString& blockDir, QChar objTyp, qint32 druh, qint32 aCislo);
    // The table and row of an Orvik map element; false for anything else.
    bool SetForOrvikEntity(TElement* element);
    // Positions the open table on the row whose CISLO is n, through the
    // index: a stale index is rebuilt once in the element's life; after
    // that a miss asks whether to report further ones.
    bool LocateCislo(qint32 n);
    bool OKIndexFile();
    bool OKCreateIndexFile();
    // The path of the current table's index.
    QString IndexFileName() const;

    // ---- Rows ------------------------------------------------------------
    bool AddForOrvikObject(const QString& blockDir, QChar objTyp, qint32 druh, qint32 aCislo);
    bool AddForOrvikEntity(TElement* element);
    void CreateAndAppend();
    bool OKCreateTableFromCreateFile(const QString& aName);
    void SetObjectNo(qint32 no);

    // ---- Fields ----------------------------------------------------------
    // A name "TABLE.FIELD" must name this table (its short name, any case)
    // and leaves FIELD in aName.
    bool FieldExists(QString& aName);
    QString GetFieldAsString(QString aName);
    void SetFieldAsString(QString aName, const QString& aValue);
    // Raise for a missing field.
    void FieldAsStringAndInteger(const QString& aName, QString& strResult, qint32& intResult, bool& intOK);
    // The integer value formatted with a printf-like format of one integer
    // conversion ("%4.4d"); any other format raises.
    QString IntegerFieldAsFormatedString(const QString& aName, const QString& formatString);

    // ---- Transfers into the current row ----------------------------------
    void SetTransferScript(const QString& name);
    TMovedItemContainer* TransferPairs() const { return m_pairs.get(); }
    void TransferFieldsFromDBF(TDatasetElement& aTable);
    void TransferFieldsFromProperties(TElement* anElement);
    void TransferFieldsFromDynamicProperties(TElement* anElement, TDynamicProperties* aDynProps);

    QString ShortTableName() const;
    QString CreateFileName;
    bool NewIndexFile() const { return m_newIndex; }
    bool WrongDB() const { return m_wrongData; }

    // Rows whose CISLO is above this get no index entry (the index would
    // grow to four bytes a number); their lookups miss.
    static constexpr qint32 kMaxIndexedNumber = 16 * 1024 * 1024;

private:
    enum class Step4 { ClearName, KeepName };
    bool SelectAndLocate(const QString& aName, qint32 aCislo, bool checkExists, Step4 onMissing);
    bool OpenTable();
    void CloseIndex();
    bool Append(const QString& name);

    bool m_newIndex = false;
    bool m_wrongData = false;
    std::unique_ptr<QFile> m_index;
    std::unique_ptr<TMovedItemContainer> m_pairs;
};

// The format of IntegerFieldAsFormatedString applied to a number.
QString FormatOneInteger(const QString& format, qint64 value);
