#pragma once
// The attribute record of an exported Orvik object: appended to the
// attribute table of its object type and kind in the target block (made
// from the control folder's ".CRT" definition, or like the source object's
// own table), filled from the object's dynamic properties, from the source
// object's record through the control folder's ".TDS" name pairs and from
// the object's properties, then given the standard fields CISLO, DRUH,
// DISP_BARVA, DISP_ZNAC, X, Y, DELKA and PLOCHA.
#include "core/tools/tool.h"

#include <QChar>
#include <QString>

#include <memory>

class TDynamicProperties;
class TOrvikDBFTable;

class TExportDBFClass : public TTool {
    KAVRA_CLASS(TExportDBFClass, TTool)
public:
    static void DescribeClass(TClassBuilder<TExportDBFClass>& b);
    TExportDBFClass();
    ~TExportDBFClass() override;

    void DoIt() override;
    // The standard fields of the current record (only for Orvik elements;
    // errors are passed over).
    virtual void WriteStandardFields(TElement* object);

    // ExpBlockName with a trailing backslash, the type letter, the kind as
    // four digits and ".DBF".
    QString DBFName() const;
    // The table in use; none before the first record or after a failure.
    TOrvikDBFTable* Table() const { return m_table.get(); }

    QString ExpBlockName;
    QString ControlDir;
    QChar ObjectType = QLatin1Char('L');
    qint16 Druh = 0;
    TDynamicProperties* DynamicProps = nullptr;  // not owned
    bool CreateFromSource = false;
    bool PlochyVHa = false;
    qint32 RoundArea = 0;
    bool BothSources = false;

private:
    QString ControlFile(const char* extension) const;
    bool CreateExportTable(TElement* object);
    void SetIntField(const QString& name, qint64 value);
    void SetFloatField(const QString& name, double value);

    std::unique_ptr<TOrvikDBFTable> m_table;
};
