#pragma once
// One table file at the disposal of scripts: named by FileName, opened by
// Active, walked with Next and RecNo, its current row's values held as value
// elements in the child collection "FIELDS" (an integer, Boolean, float or
// text element per field, by the field's type) and its field definitions in
// "FIELDDEFS"; rows appended, edited, stored from those elements and
// posted, or the table emptied. The element reads the process-wide No_BDE
// switch once, when it is made.
#include "core/values/fileentities.h"
#include "platform/tables/tables.h"

#include <memory>

// The table layer's field types as script values ("ftString" ...).
template <> struct TEnumTraits<dx::tables::TFieldType> {
    static const TEnumInfo& info();
};

class TDBFieldsCollection : public TOwnerEntity {
    KAVRA_CLASS(TDBFieldsCollection, TOwnerEntity)
public:
    QString GetName() const override { return QStringLiteral("FIELDS"); }
    void SetName(const QString&) override { }
};

class TDBFieldDefElement : public TOwnerElement {
    KAVRA_CLASS(TDBFieldDefElement, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<TDBFieldDefElement>& b);
    // Type, size and name from a field definition of the table layer, and
    // the dBase letter and decimals the element knows of it.
    void SetByFieldDef(const dx::tables::TFieldDef& def);

    dx::tables::TFieldType Field_DataType = dx::tables::TFieldType::ftUnknown;
    QChar Field_NativeDataType;
    qint32 Field_Size = 0;
    qint32 Field_Precision = 0;
};

class TDBFieldDefsCollection : public TOwnerEntity {
    KAVRA_CLASS(TDBFieldDefsCollection, TOwnerEntity)
public:
    QString GetName() const override { return QStringLiteral("FIELDDEFS"); }
};

class TDBTableElement : public TFileBasedEntity {
    KAVRA_CLASS(TDBTableElement, TFileBasedEntity)
public:
    static void DescribeClass(TClassBuilder<TDBTableElement>& b);
    TDBTableElement();
    ~TDBTableElement() override;

    void LoadFromFile(const QString& fileName) override;

    dx::tables::TTable& Tab();
    TDBFieldsCollection* Fields();
    TDBFieldDefsCollection* FieldDefs();
    bool No_BDE = false;

    bool Active();
    // Opens (rebuilding the value elements and definitions) or closes.
    void SetActive(bool active);
    // The current row's values into the value elements, by position.
    void RestoreFields();
    // Every value element to 0, false, 0.0 or empty text.
    void ClearFields();
    // The value elements into the current row, by position.
    void StoreFields();
    void Next(bool move);
    void Append(bool append);

private:
    std::unique_ptr<dx::tables::TTable> m_tab;
};
