#pragma once
// Properties that a class does not publish: named typed values held as
// children and reached through the same by-name access as published
// properties; small tables of such values (a header of column names and
// rows of cells); and browsers over the published properties of any object.
#include "core/values/values.h"

#include <memory>

class TDynamicPropertiesSet;
class TDynamicPropertiesSetRow;

// The common base of the two containers below.
class TProperties : public TOwnerEntity {
    KAVRA_CLASS(TProperties, TOwnerEntity)
};

// Named values held as typed value children, each named after its property.
// The by-name access addresses the children only.
class TDynamicProperties : public TProperties {
    KAVRA_CLASS(TDynamicProperties, TProperties)
public:
    static void DescribeClass(TClassBuilder<TDynamicProperties>& b);

    // When set, writing a name without a child creates none.
    bool Locked = false;

    bool HasPropertyByName(const QString& name) override;
    QString GetPropertyStringByName(const QString& name) override;
    void SetPropertyStringByName(const QString& name, const QString& value) override;
    double GetPropertyFloatByName(const QString& name) override;
    void SetPropertyFloatByName(const QString& name, double value) override;
    qint32 GetPropertyLongIntByName(const QString& name) override;
    void SetPropertyLongIntByName(const QString& name, qint32 value) override;
    qint32 GetPropertyIntByName(const QString& name) override;
    void SetPropertyIntByName(const QString& name, qint32 value) override;
    bool GetPropertyBooleanByName(const QString& name) override;
    void SetPropertyBooleanByName(const QString& name, bool value) override;

    // A new list of the same class with a copy of every child, in order; the
    // caller owns it.
    virtual TDynamicProperties* MakeSelfCopy();

protected:
    // The typed value of that name, or none.
    TTypeElement* Value(const QString& name);
    // Whether a write to a name without a child may append one.
    virtual bool MayAppend() const { return !Locked; }
    void Append(TTypeElement* value, const QString& name);
};

// The attribute (column) list of a set: TStringElement children whose names
// are the column names; the value text is kept for the set's users.
class TDynamicPropertiesSetHeader : public TOwnerEntity {
    KAVRA_CLASS(TDynamicPropertiesSetHeader, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TDynamicPropertiesSetHeader>& b);

    // "name" or "name=value". A name already present is not added again;
    // every existing row receives one more empty cell.
    void SetNextAttribute(const QString& text);
    // Parts between "," holding "=" become attributes; only while the set
    // has no rows.
    void SetNextAttributesString(const QString& text);
    // Position of the attribute of that name, -1 when absent.
    int AttributeIndex(const QString& name);
    TDynamicPropertiesSet* PropSet() const;
};

class TDynamicPropertiesSetRows : public TOwnerEntity {
    KAVRA_CLASS(TDynamicPropertiesSetRows, TOwnerEntity)
public:
    TDynamicPropertiesSet* PropSet() const;
};

// One row of a set: one TStringElement cell per header attribute, at the
// attribute's position; cells are addressed by the attribute's name.
class TDynamicPropertiesSetRow : public TDynamicProperties {
    KAVRA_CLASS(TDynamicPropertiesSetRow, TDynamicProperties)
public:
    TDynamicPropertiesSet* PropSet() const;
    TElement* FindElementName(const QString& name) override;
    TDynamicPropertiesSetRow* MakeSelfCopy() override;

protected:
    // A row has exactly the header's cells.
    bool MayAppend() const override { return false; }
};

// A small table: a header of attributes ("HEADER") and rows ("ROWS"), both
// children created on first access.
class TDynamicPropertiesSet : public TProperties {
    KAVRA_CLASS(TDynamicPropertiesSet, TProperties)
public:
    static void DescribeClass(TClassBuilder<TDynamicPropertiesSet>& b);

    TDynamicPropertiesSetHeader* Header();
    TDynamicPropertiesSetRows* Rows();
    // The current row's index; -1 when there is none.
    int GetRow();
    // Clamped into the rows; -1 when there are no rows.
    void SetRow(int index);
    void SetFirstRow(bool) { SetRow(0); }
    void SetLastRow(bool) { SetRow(Rows()->Count() - 1); }
    // Appends a locked row with one empty cell per attribute and selects
    // it; nothing without attributes.
    void SetNewRow(bool);
    TDynamicPropertiesSetRow* GetActualRow();
    // Selects the row when it is one of this set's rows.
    void SetActualRow(TDynamicPropertiesSetRow* row);
    // An entity receives a copy of the whole set as a child.
    void SetCopyTo(TElement* element);
    // A new set of the same name with copies of the header and the rows;
    // the caller owns it.
    TDynamicPropertiesSet* MakeSelfCopy();

private:
    int m_row = -1;
};

// One published property of an object.
class TProperty : public TNameElement {
    KAVRA_CLASS(TProperty, TNameElement)
public:
    static void DescribeClass(TClassBuilder<TProperty>& b);

    void SetInstance(TElement* instance);
    // The object while it lives; none once it is freed.
    TElement* Instance() const { return ElementFromHandle(m_instance); }
    int GetPropIndex() const { return m_propIndex; }
    void SetPropIndex(int index);
    bool GetIsStored() const;
    TTypeKind GetTypeKind() const;
    QString GetPropString() const;
    void SetPropString(const QString& text);
    qint32 GetPropLongInt() const;

    const TPropInfo* Prop() const;

private:
    void updateName();
    quint32 m_instance = 0;
    int m_propIndex = -1;
};

// A browser over the published properties of one object.
class TInstanceProperties : public TPropertyList {
    KAVRA_CLASS(TInstanceProperties, TPropertyList)
public:
    ~TInstanceProperties() override;
    static void DescribeClass(TClassBuilder<TInstanceProperties>& b);

    TElement* GetInstance() const { return ElementFromHandle(m_instance); }
    void SetInstance(TElement* instance);
    QString GetInstClassName() const;
    int GetPropCount() const;
    QString GetPropName() const;
    void SetPropName(const QString& name);
    int GetPropIndex() const;
    void SetPropIndex(int index);
    TProperty* GetActualProperty() const { return m_actual.get(); }
    QString GetPropString() const;
    void SetPropString(const QString& text);
    TTypeKind GetPropKind() const;
    void SetIsList(bool list);

    // Own published properties by name; any other name is a property of
    // the object, read or written as text.
    QString GetPropertyStringByName(const QString& name) override;
    void SetPropertyStringByName(const QString& name, const QString& value) override;

private:
    void select(int index);
    quint32 m_instance = 0;
    std::unique_ptr<TProperty> m_actual;
};

// Registers the classes of this unit with the script class registry (once).
void RegisterDynPropClasses();
