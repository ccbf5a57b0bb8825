#pragma once
// Interpret scripts: which renderer draws which element. A script is a tree
// of rules kept in one or more passes (each pass is a whole walk of the
// map). A class rule answers for the elements of its class and of the
// classes below it; the rules nested in it are more specific: rules of
// subclasses, and element rules for single elements. The tree stays ordered
// by inheritance, every rule under the deepest rule of an ancestor class.
//
// Lookup: an element rule for the element beats the class rules, the rule
// of the nearest class beats those of its ancestors, and of two rules for
// one class (or one element) the one given later wins. The script's own
// renderer draws what no rule takes.
//
// A rule's renderer and its list of nested rules are its children, so that
// a script read from a model file answers as the one it was saved from.
#include "core/model/entity.h"

class TDevice;
class TInterpret;
class TISInstances;

// One rule for one element.
class TISInstance : public TOwnerEntity {
    KAVRA_CLASS(TISInstance, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TISInstance>& b);

    virtual TInterpret* Interpret() const;
    // Frees the previous renderer; the new one becomes a child.
    virtual void SetInterpret(TInterpret* interpret);
    TElement* Element() const { return ElementFromHandle(m_element); }
    void SetElement(TElement* element);

    virtual bool ItsMyElement(TElement* element) const;
    virtual bool ItsMyClass(TElementClass cls) const;
    // The renderer when the element is this rule's, else none.
    virtual TInterpret* InterpretForElement(TElement* element);
    virtual void Reset(TDevice* device);
    virtual void Close();
    // "element(class):renderer", the parts that cannot be told left out.
    virtual void SetCombineName();
    // A renderer taken as a child (also from a model file) renames the rule.
    void AddElement(TElement* element) override;

protected:
    // The renderer's name as rules and scripts show it: its class name.
    static QString InterpretName(const TInterpret* interpret);

private:
    quint32 m_element = 0;  // not owned: a reference number
};

// An ordered list of rules (its children).
class TISInstances : public TOwnerEntity {
    KAVRA_CLASS(TISInstances, TOwnerEntity)
public:
    TISInstance* Item(int index);
};

// One rule for an element class, with the rules nested in it.
class TISClass : public TISInstance {
    KAVRA_CLASS(TISClass, TISInstance)
public:
    static void DescribeClass(TClassBuilder<TISClass>& b);

    TElementClass ElementClass() const { return m_class; }
    virtual void SetElementClass(TElementClass cls);
    QString ElementClassName() const;
    // A registered class name; any other text leaves no class.
    void SetElementClassName(const QString& name);

    // The nested rules, made on first use.
    virtual TISInstances* Instances();
    // The same without making them.
    virtual TISInstances* InstancesIfAny() const;
    bool NoInstance() const;

    bool ItsMyElement(TElement* element) const override;
    bool ItsMyClass(TElementClass cls) const override;
    TInterpret* InterpretForElement(TElement* element) override;
    void Reset(TDevice* device) override;
    void Close() override;
    void SetCombineName() override;

    // Places an element rule under the deepest class rule its element
    // belongs to.
    virtual void NextInstance(TISInstance* rule);
    // Places a class rule: the rules of its class and below move under it,
    // and it goes under the deepest rule of an ancestor class.
    virtual void NextClass(TISClass* rule);
    void AddInstance(TISInstance* rule);
    TISInstance* GetInstance(int index);
    void PutInstance(int index, TISInstance* rule);
    TISInstance* CreateAndAddInstance(TElement* element, TInterpret* interpret);
    TISClass* CreateAndAddClass(TElementClass cls, TInterpret* interpret);

protected:
    // The result of the nested rules for the element; false when none of
    // them takes it.
    bool NestedInterpret(TElement* element, TInterpret*& result);
    TElementClass m_class = nullptr;
};

class TInterpretScript : public TISClass {
    KAVRA_CLASS(TInterpretScript, TISClass)
public:
    enum : int {
        errNone = 0,
        errNotFound = 1,
        errClass = 2,
        errNoItem = 3,
        errNilElement = 4,
        errNoInterpret = 5,
        errPass = 8,
    };

    TInterpretScript();
    static void DescribeClass(TClassBuilder<TInterpretScript>& b);

    // The list of the current pass (pass 0 is made when there is none).
    TISInstances* Instances() override;
    TISInstances* InstancesIfAny() const override;
    void SetCombineName() override;
    // The script's class is always TElement (also when a file names
    // another or one the registry does not know).
    void SetElementClass(TElementClass) override { }

    int Error() const { return m_error; }
    void SetError(int v) { m_error = v; }
    bool IsError() const { return m_error > 0; }
    // The item being edited; the script itself when none is.
    TISInstance* ActualItem() const;
    bool NoRect() const { return m_noRect; }
    void SetNoRect(bool v) { m_noRect = v; }

    int PassesCount() const;
    void SetPassesCount(int count);
    int Pass() const { return m_pass; }
    void SetPass(int index);
    TISInstances* PassList(int index) const;

    // The editing properties scripts use by name.
    void SetNewClassName(const QString& name);
    void SetNewClass(TElementClass cls);
    void SetNewElement(TElement* element);
    void SetFindElement(TElement* element);
    void SetFindClassName(const QString& name);
    void SetFindInterpretName(const QString& name);
    TElement* ActualElement();
    void SetActualElement(TElement* element);
    QString ActualClassName();
    void SetActualClassName(const QString& name);
    TInterpret* ActualInterpret();
    void SetActualInterpret(TInterpret* interpret);
    QString ActualInterpretName();
    void SetActualInterpretName(const QString& name);
    void SetDeleteActualItem(bool v);
    void SetNewClassAndInterpret(TElementClass cls, TInterpret* interpret);

private:
    void SetActual(TISInstance* item) { m_actual = ElementHandle(item); }
    // The deepest class rule for the class or an ancestor of it.
    TISInstance* FindClassRule(TISClass* from, TElementClass cls);
    TISInstance* FindElementRule(TISClass* from, TElement* element);
    TISInstance* FindByInterpretName(TISClass* from, const QString& name);
    // Takes the item out of whichever list of the current pass holds it.
    void TakeOut(TISInstance* item);
    void GiveInterpret(TISInstance* item, TInterpret* interpret);

    int m_error = 0;
    quint32 m_actual = 0;
    int m_pass = 0;
    bool m_noRect = false;
};

// Registers the rule and script classes (once).
void RegisterInterpretScriptClasses();
