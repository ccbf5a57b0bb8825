#pragma once
// A table, query or attached dataset standing where the element model
// expects an entity: its rows appear as elements, one at a time, through a
// reusable row element (TVirtualElement). A row's address is the values of
// the address fields, each followed by ";"; its name is the value of the
// name field. Scripts and the code-list container use it to list code
// lists, find a row by its code and read or write single fields by key.
#include "core/model/entity.h"

#include <QStringList>

#include <memory>

namespace dx::tables {
class TDataSet;
class TTable;
class TQuery;
class TSqlConnection;
}  // namespace dx::tables

class TVirtualElement;

// Kind of source: a table file (DataSourcePath = folder, DataSource = table),
// an SQL query (DataSourcePath = SQLite database, text in DSSQL), a text
// table, or a query by example.
enum TDSType : quint8 { dstTable = 0, dstSQL = 1, dstSQLdef = 2, dstQBE = 3, dstText = 4 };
template <> struct TEnumTraits<TDSType> {
    static const TEnumInfo& info();
};

class TDatabaseClass : public TOwnerEntity {
    KAVRA_CLASS(TDatabaseClass, TOwnerEntity)
public:
    TDatabaseClass();
    ~TDatabaseClass() override;
    static void DescribeClass(TClassBuilder<TDatabaseClass>& b);

    // ---- configuration (applied when the source next opens) ----
    QString DataSourcePath() const { return FDataSourcePath; }
    void SetDataSourcePath(const QString& v) { FDataSourcePath = v; }
    TDSType DataSourceType() const { return FDSType; }
    void SetDataSourceType(TDSType v) { FDSType = v; }
    QString DataSource() const { return FDataSource; }
    void SetDataSource(const QString& v) { FDataSource = v; }
    QString AdressField() const { return FAdresField; }
    void SetAdressField(const QString& v) { FAdresField = v; }
    QString NameField() const { return FNameField; }
    void SetNameField(const QString& v) { FNameField = v; }
    QString DSIndexName() const { return FDSIndexName; }
    void SetDSIndexName(const QString& v) { FDSIndexName = v; }
    QStringList DSSQL() const { return FSQL; }
    void SetDSSQL(const QStringList& lines) { FSQL = lines; }
    // Presents a dataset that is already open (not owned; it must outlive
    // this object or be detached with nullptr). It behaves as a table
    // source: indexed lookups, row creation and deletion work on it.
    void AttachDataSet(dx::tables::TDataSet* dataSet);

    // The index names of the table source (none for other kinds).
    QStringList DSIndexNames();
    // Field definitions of the open source; 0 when it cannot be opened.
    int PropertyCount();
    int RecordSize();

    // ---- the entity surface over the rows ----
    int GetWholeSize() override;                    // rows x RecordSize
    bool NoElements() const override;               // fewer than one row
    int Count() override;                           // rows of the open source
    TElement* Get(int index) override;              // the row element of row index (0-based)
    int IndexOf(const TElement* element) override;  // 1-based, from the current row; -1
    void FreeAll() override { }                     // rows are never freed through the entity
    TElement* FindElementName(const QString& name) override;

    // ---- fields ----
    QString GetPropertyName(int index);
    int GetPropertyIndex(const QString& name);  // -1 when absent
    int GetPropertyTypeI(int index);            // the field's TFieldType ordinal
    int GetPropertySizeI(int index);
    bool GetPropertyRequiredI(int index);
    // Value of a field in the row at the address; "" when there is none.
    QString GetPropertyValueI(int index, const QString& key);
    QString GetPropertyValueN(const QString& name, const QString& key);
    // Writes a field of the row at the address (nothing when none).
    void SetPropertyValueI(int index, const QString& key, const QString& value);
    void SetPropertyValueN(const QString& name, const QString& key, const QString& value);
    // Appends and posts an empty row (tables only) and answers its element.
    TElement* _Create();
    // Deletes the element's row (tables only).
    bool _Destroy(TElement* element);

    // The open dataset, or none when the source cannot be opened.
    dx::tables::TDataSet* OpenedDataSet();

    // Address helpers: ";"-separated parts, 1-based; a part beyond the end is "".
    static int AddressPartCount(const QString& addressFields);
    static QString GetAddressPart(const QString& text, int n);

private:
    bool OpenDataSet();
    bool IsTableSource() const;
    QString RowAddress();
    TVirtualElement* LoadRowElement(const QString& name, const QString& address);
    // Moves to the row at the key; indexed for tables with an index,
    // otherwise by walking (with or without wrapping, upper-cased or exact).
    bool LocateByIndex(const QString& key);
    bool LocateByWalk(const QString& key, bool upperCase, bool wrap, int* ordinal);
    bool LocateForRead(const QString& key, bool wrap);

    std::unique_ptr<dx::tables::TTable> MyTable;
    std::unique_ptr<dx::tables::TQuery> MyQuery;
    std::unique_ptr<dx::tables::TSqlConnection> MyDatabase;
    dx::tables::TDataSet* FMyDataSource = nullptr;  // the open dataset
    dx::tables::TDataSet* FAttached = nullptr;
    QString FDataSourcePath;
    QString FDataSource;
    QString FAdresField;
    QString FDSIndexName;
    TDSType FDSType = dstTable;
    QStringList FSQL;
    TVirtualElement* FVirtualElement = nullptr;
    QString FNameField;
    int LastIndex = 0;
};

// One row of a TDatabaseClass, by its address. The owner class is kept by
// reference number, so a row element outliving it reads as having none.
class TVirtualElement : public TOwnerElement {
    KAVRA_CLASS(TVirtualElement, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<TVirtualElement>& b);

    TDatabaseClass* ElementClass() const;
    void SetElementClass(TDatabaseClass* cls);
    QString ElementAdress() const { return FElementAdress; }
    void SetElementAdress(const QString& v) { FElementAdress = v; }
    int PropertyCount() const;
    // The owner class's name (the class this row belongs to).
    QString VirtualClassName() const;

    int GetSize() const override;  // the owner class's RecordSize
    // A field of the row when the source has one of that name, otherwise a
    // published property.
    QString GetPropertyStringByName(const QString& name) override;
    QString GetPropertyStringByIndex(int index);
    QString GetPropertyName(int index) const;
    int GetPropertyTypeI(int index) const;

private:
    quint32 FElementClass = 0;
    QString FElementAdress;
};

// Registers the script classes of the shared forest helpers.
void RegisterForestCodesHelperClasses();
