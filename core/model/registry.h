#pragma once
// The script class registry: every public class registered by name at start,
// kept sorted case-insensitively, each entry describing its published
// properties. Scripts, model files and technologies create elements by name
// through it.
#include "core/model/entity.h"

class EClassNotFound : public Exception {
public:
    explicit EClassNotFound(const QString& name);
};

class TKavraClassProperty : public TNameElement {
    KAVRA_CLASS(TKavraClassProperty, TNameElement)
public:
    static void DescribeClass(TClassBuilder<TKavraClassProperty>& b);
    void Bind(const TPropInfo* prop) { m_prop = prop; }
    const TPropInfo* PropInfo() const { return m_prop; }

    int PropIndex = 0;
    TTypeKind LostTypeKind = tkUnknown;
    bool LostProperty = false;
    bool TypeMishmash = false;
    TTypeKind TypeKind() const;

private:
    const TPropInfo* m_prop = nullptr;
};

class TKavraClass : public TOwnerEntity {
    KAVRA_CLASS(TKavraClass, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TKavraClass>& b);

    TElementClass ElementClass() const { return m_class; }
    virtual void SetElementClass(TElementClass cls);
    int PropCount() const { return m_props ? int(m_props->size()) : 0; }
    QString ElementClassName() const { return m_class ? m_class->name : QString(); }
    QString AncestorClassName() const { return m_class && m_class->parent ? m_class->parent->name : QString(); }
    QString Unit_Name() const { return m_class ? m_class->unitName : QString(); }

    virtual bool GetPropertyStored(int index);
    virtual void ShowProperties();
    virtual int PropertyIndex(const QString& name) const;
    QString GetPropertyName(int index) const;
    TTypeKind GetPropertyTypeKind(int index) const;
    const TPropInfo* GetPropInfo(int index) const;
    TElementClass GetPropertyClass(int index) const;
    bool GetPropertyIsReadOnly(int index) const;
    bool GetPropertyIsWriteOnly(int index) const;
    bool GetPropertyIsReadOrWriteOnly(int index) const;
    bool IsClassName(const QString& text) const;
    void SelfCHeck();

protected:
    TElementClass m_class = nullptr;
    const TPropList* m_props = nullptr;
};

class TKavraClasses : public TOwnerEntity {
    KAVRA_CLASS(TKavraClasses, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TKavraClasses>& b);

    ~TKavraClasses() override;
    // The process-wide registry is never freed by an owner letting go of it:
    // classes are looked up in it for the whole life of the process.
    bool IsPossibleToFree() override;

    virtual void AddKavraClass(TKavraClass* entry);
    virtual void AddClass(TElementClass cls);
    virtual TKavraClass* GetKavraClassByName(const QString& name);
    virtual TElementClass GetClass(const QString& name);
    virtual TElementClass FindClass(const QString& name);

    TKavraClass* ActualClass = nullptr;
    bool ShowPropertiesFlag = false;

private:
    bool GetShowProperties() const { return ShowPropertiesFlag; }
    void SetShowProperties(bool v) { ShowPropertiesFlag = v; }
    bool GetSortByName() const { return false; }
    void SetSortByName(bool) {}
    // Sorted position search: found -> index of an equal entry; otherwise
    // the insertion position.
    bool Search(const QString& name, int& index);
    int m_nextNumber = 0;
};

// An entry bound to one object, for property access by position.
class TKavraInstance : public TKavraClass {
    KAVRA_CLASS(TKavraInstance, TKavraClass)
public:
    void SetInstance(TElement* obj);
    TElement* Instance() const { return m_instance; }
    bool GetPropertyStored(int index) override;
    // Reads and writes the native value of a property (kinds as the model
    // files hold them); a property without reader or writer leaves the value
    // or the object unchanged.
    bool GetPropertyValue(int index, TPropValue& value);
    void SetPropertyValue(int index, const TPropValue& value);
    TElement* CreateInstanceCopy();

private:
    TElement* m_instance = nullptr;
};

// The process-wide registry (none before the first registration).
TKavraClasses* KavraClasses();
void RegisterKavraClass(TElementClass cls);
template <class T> void RegisterKavraClass() { RegisterKavraClass(&T::StaticClass()); }
TElementClass GetKavraClass(const QString& name);
TElementClass FindKavraClass(const QString& name);
TElement* CreateRegisteredElement(const QString& name);
TElement* CloneElement(TElement* element);
