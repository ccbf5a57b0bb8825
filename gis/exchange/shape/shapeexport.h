#pragma once
// One layer of map objects written as an ESRI shapefile: the main file and
// its index through the table layer's shape writer, the attribute table
// (.dbf) made from a table definition or from field definitions given one
// by one and filled through a transfer list, and the projection (.prj) of
// the model's coordinates (S-JTSK in the Krovak East North axes, which are
// the model's own). Records are numbered 1, 2, ... over what is written: a
// map object whose shape does not fit the file's kind takes no number.
#include "core/tools/tool.h"
#include "gis/exchange/orvikelements.h"
#include "gis/exchange/tables/dataset.h"

#include <QString>

class TAreaElement;
class TGeometry;
class TGeometryElementCollection;
class TStringListElement;

namespace dx::tables {
class TShapeWriter;
}

// A map object tied to a row of a shape attribute table.
class TSHPFileElement : public TRegisteredGeometryElement {
    KAVRA_CLASS(TSHPFileElement, TRegisteredGeometryElement)
public:
    static void DescribeClass(TClassBuilder<TSHPFileElement>& b);
    qint32 GetSpaceID() override { return RecNo; }
    // Published properties only; any other name is ignored.
    void SetPropertyStringByName(const QString& name, const QString& value) override;

    qint32 RecNo = 0;
    qint32 ShapeType = 0;
    qint16 Barva = 0;
    qint16 Znacka = 0;
};

class TSHPAreaElement : public TSHPFileElement {
    KAVRA_CLASS(TSHPAreaElement, TSHPFileElement)
};

class TSHPLineElement : public TSHPFileElement {
    KAVRA_CLASS(TSHPLineElement, TSHPFileElement)
};

// The export element of one shape: it answers a property it does not have
// (or has empty) from the map object it was made from.
class TSHPExportElement : public TSHPFileElement {
    KAVRA_CLASS(TSHPExportElement, TSHPFileElement)
public:
    TElement* ExportProperties() const { return ElementFromHandle(m_export); }
    void SetExportProperties(TElement* e) { m_export = ElementHandle(e); }
    QString GetPropertyStringByName(const QString& name) override;

private:
    quint32 m_export = 0;
};

// The attribute table of a shapefile, walked by row number (1-based).
class TShapeDBFTable : public TDatasetElement {
    KAVRA_CLASS(TShapeDBFTable, TDatasetElement)
public:
    // By the upper-cased name.
    bool FieldExists(const QString& name) const;
    // Only an existing field; errors are swallowed.
    void SetFieldAsString(const QString& name, const QString& value);
    QString GetFieldAsString(const QString& name) const;
    // The field's text, and whether its trimmed text is an integer, with
    // that integer. A missing field raises the table's error.
    QString FieldAsStringAndInteger(const QString& name, bool& isInteger, qint32& value) const;
    // The field's integer value formatted as the format says: text with
    // one conversion "%[-][width][.digits]d" (also u, x, X) and "%%". A
    // missing field raises the table's error.
    QString IntegerFieldAsFormatedString(const QString& name, const QString& format) const;

    // Switches to another table file, opened read-only: true when it is
    // open (at once when it is the one held); false, with no fields, when
    // the file does not exist.
    bool SetForName(const QString& tableName);
    // The same, then row n; false when the file does not exist or holds no
    // such row.
    bool SetForNameRecNo(const QString& tableName, qint32 n);
    // Goes to row n (1-based): false for a table without rows and for n
    // below 1 or beyond the last row. A move the table cannot make fully
    // raises its error and leaves the row unknown.
    bool GoToRecNo(qint32 n);
    // The row the table stands on; -1 while unknown.
    qint32 ActualRecNo() const { return m_actualRecNo; }

private:
    qint32 m_actualRecNo = -1;
};

// The value formatted by a format of one integer conversion (see
// IntegerFieldAsFormatedString); a format it does not understand raises.
QString FormatInteger(const QString& format, qint64 value);

class TExportSHPFile : public TTool {
    KAVRA_CLASS(TExportSHPFile, TTool)
public:
    static void DescribeClass(TClassBuilder<TExportSHPFile>& b);
    ~TExportSHPFile() override;

    void DoIt() override;

    QString FileName;
    QString Comment;
    qint32 ShapeType = 0;
    bool ExportDBF = false;
    QString CRTFileName;

    TEntity* Layer() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_layer)); }
    void SetLayer(TEntity* layer) { m_layer = ElementHandle(layer); }
    // Appends one field definition from "name,type,width[,decimals]"
    // (blanks separate too unless quoted); fewer than three items are
    // refused with a message.
    void NextFieldDef(const QString& text);
    // The manual field definitions ("DBF_Def") and the transfer list
    // ("T_Model": source name = target field), made on first use.
    TEntity* DBFDefinition();
    TStringListElement* TransferModel();
    TGeometryElementCollection* ExportLayer();
    void SetExportLayer(TGeometryElementCollection* layer);

    // The steps of DoIt.
    qint32 FindShapeType();
    void CreateExportElements();
    void ExportToFile();
    bool CreateDBF();
    void CloseDBF();

private:
    void AddExportElement(TElement* source, TGeometry* shape);
    bool ExportElement(TSHPExportElement* element);
    void ExportDBFRec(TSHPExportElement* element);

    quint32 m_layer = 0;
    quint32 m_definition = 0;
    quint32 m_transfer = 0;
    quint32 m_exportLayer = 0;
    TShapeDBFTable* m_table = nullptr;
    dx::tables::TShapeWriter* m_writer = nullptr;
};

// The projection text written beside every shapefile.
QString ShapeProjectionText();

void RegisterExchangeShapeClasses();
