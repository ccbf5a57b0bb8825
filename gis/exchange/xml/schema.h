#pragma once
// The schema model: which elements a document may hold (element
// declarations with their child declarations and attributes), read from a
// simple DTD text here or from an XSD schema (xsdload.h), and the value
// restrictions of attributes (length, numeric range, enumeration, pattern)
// with their checks. An empty value is named "___" in enumerations and
// checks. None of these classes is created by scripts by name.
#include "core/model/entity.h"

#include <QString>
#include <QStringList>

class TSortedEntity;
class TDTDElements;
class Txs_Attributes;
class Txs_SimpleTypes;
class Txs_Type;
class Txs_Restriction;
class Txs_AttributeType;

class TDTDModelElement : public TOwnerEntity {
    KAVRA_CLASS(TDTDModelElement, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TDTDModelElement>& b);
    TDTDModelElement* xs_Type() const;
    // Sets the type and makes it a child as well. A type whose own types
    // lead back to this declaration is refused (nothing changes).
    void Setxs_Type(TDTDModelElement* type);
    // The child declarations and the attributes (those of the type while
    // one is set), made on first use.
    TDTDElements* DTDElements();
    Txs_Attributes* Attributes();
    bool Empty();
    bool NoAttributes();
    TDTDModelElement* FindDTDElement(const QString& aName);
    bool DTDElementExists(const QString& aName) { return FindDTDElement(aName) != nullptr; }
    void ClearAttributes();
    // The child declaration appended (the same declaration may be listed by
    // several elements).
    void AddChildDeclaration(TDTDModelElement* child);
    // Lets go of the child declarations and the type without freeing them
    // (the model frees its declarations itself; recursive schemas link
    // declarations in cycles).
    void Unlink();

private:
    TDTDElements* m_elements = nullptr;
    Txs_Attributes* m_attributes = nullptr;
    TDTDModelElement* m_type = nullptr;
};

class Txs_Type : public TDTDModelElement {
    KAVRA_CLASS(Txs_Type, TDTDModelElement)
};

class TDTDElements : public TOwnerEntity {
    KAVRA_CLASS(TDTDElements, TOwnerEntity)
public:
    QString GetName() const override;
    void SetName(const QString&) override { }
    // The declaration of that name (exact); none.
    TDTDModelElement* Find(const QString& aName);
};

class Txs_Restriction : public TOwnerEntity {
    KAVRA_CLASS(Txs_Restriction, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<Txs_Restriction>& b);
    TElement* AddEnumeration(const QString& aValue);
    TSortedEntity* Enumeration() const { return m_enumeration; }
    void SetEnumeration(TSortedEntity* e);
    QString Pattern() const { return m_pattern; }
    // Every "()" (any case) becomes "(___)", so that an empty alternative
    // accepts the name of an empty value.
    void SetPattern(const QString& v);

    QString base;
    qint32 _Length = 0, minLength = 0, maxLength = 0;
    bool Use_Length = false, useminLength = false, usemaxLength = false;
    QString minInclusive, maxInclusive;
    bool UseminInclusive = false, UsemaxInclusive = false;
    bool UsePattern = false;
    bool useEnumeration = false;

private:
    TSortedEntity* m_enumeration = nullptr;
    QString m_pattern;
};

class Txs_Attribute : public TOwnerEntity {
    KAVRA_CLASS(Txs_Attribute, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<Txs_Attribute>& b);
    virtual Txs_AttributeType* xs_AType() const;
    // Makes the type a child and frees the one before.
    virtual void Setxs_AType(Txs_AttributeType* type);
    virtual bool IsRestriction();
    // The attribute's own restriction, else its type's, made on first use.
    virtual Txs_Restriction* Restriction();
    virtual void SetRestriction(Txs_Restriction* r);
    // Whether the value passes the attribute's restrictions; errStr gets
    // the texts of the failing facets. An attribute without a type or a
    // restriction accepts every value (errStr cleared).
    virtual bool CheckRestriction(const QString& aValue, QString& ErrStr);

    QString Value;
    QString Comment;

protected:
    Txs_Restriction* OwnRestriction() const { return m_restriction; }
    Txs_AttributeType* m_type = nullptr;
    Txs_Restriction* m_restriction = nullptr;
};

class Txs_AttributeType : public Txs_Attribute {
    KAVRA_CLASS(Txs_AttributeType, Txs_Attribute)
};

class Txs_Union : public Txs_AttributeType {
    KAVRA_CLASS(Txs_Union, Txs_AttributeType)
public:
    QString GetName() const override { return QStringLiteral("union"); }
    Txs_AttributeType* xs_AType() const override { return m_current; }
    // Adds a member (a child) and makes it the current one.
    void Setxs_AType(Txs_AttributeType* type) override;
    bool IsRestriction() override;
    Txs_Restriction* Restriction() override;
    void SetRestriction(Txs_Restriction* r) override;
    bool CheckRestriction(const QString& aValue, QString& ErrStr) override;
    std::vector<Txs_AttributeType*> Members();

private:
    Txs_AttributeType* m_current = nullptr;
};

class Txs_Attributes : public TOwnerEntity {
    KAVRA_CLASS(Txs_Attributes, TOwnerEntity)
public:
    QString GetName() const override { return QStringLiteral("ATTLIST"); }
    Txs_Attribute* AddAttribute(const QString& aName, const QString& aValue);
    Txs_Attribute* GetAttribute(int aindex);
    Txs_Attribute* GetAttributeByName(const QString& aValue);
    void SetAttributeByName(const QString& aName, const QString& aValue);
};

class Txs_SimpleTypes : public TOwnerEntity {
    KAVRA_CLASS(Txs_SimpleTypes, TOwnerEntity)
public:
    QString GetName() const override { return QStringLiteral("SimpleTypes"); }
};

class TDTDModel : public TOwnerEntity {
    KAVRA_CLASS(TDTDModel, TOwnerEntity)
public:
    ~TDTDModel() override;
    static void DescribeClass(TClassBuilder<TDTDModel>& b);
    TDTDModelElement* GetDTDElement(const QString& aName);
    TDTDModelElement* FindDTDElement(const QString& aName);
    // The complex type of that name in the declaration list: the
    // declaration of that name whatever made it (an element and a complex
    // type of one name are one object), else a new Txs_Type.
    TDTDModelElement* GetType(const QString& aName);
    Txs_AttributeType* AddSimleType(const QString& aName);
    TDTDElements* DTDElements();
    Txs_SimpleTypes* xs_SimpleTypes();
    void Setxs_SimpleTypes(Txs_SimpleTypes* types);

    void LoadFromFile(const QString& aFileName) { SetTemplateDTDFileName(aFileName); }
    void SaveToFile(const QString& aFileName) { SetDTDFileName(aFileName); }
    void SetTemplateDTDFileName(const QString& name);
    // Raises Exception when the file cannot be written.
    void SetDTDFileName(const QString& name);
    void ProcessDTD();

    QString TemplateDTDFileName, DTDFileName;
    QStringList DTD;
    qint32 Error = 0;
    TDTDModelElement* RootElement = nullptr;
    TDTDModelElement* ActualElement = nullptr;

private:
    TDTDElements* m_elements = nullptr;
    Txs_SimpleTypes* m_simpleTypes = nullptr;
};

// A number read as written, else with its first "." or "," turned into
// the other; nullopt when neither reads.
bool ReadFloatEitherSeparator(const QString& text, double& value);
