#pragma once
// The procedures of the script language that create, find, run, free, copy
// and reorder elements and read or write their properties by name. Each is
// a tool the line interpreter creates by class name for one call: Input is
// the element the call applies to, the positional arguments go to the
// properties NumberToPropertyName gives, DoIt runs, Output (and Result for a
// result tool) is the call's value. None reports an error of its own: a
// wrong kind of Input, an unregistered class name or a missing argument
// leaves Output as it was. Class names are looked up in the class registry
// without regard to case; the leading "T" may be left out, as the
// interpreter's own commands allow.
#include "core/tools/tool.h"

// Input.CreateElement(class, name): a new child of the entity Input.
class TCreateElement : public TTool {
    KAVRA_CLASS(TCreateElement, TTool)
public:
    static void DescribeClass(TClassBuilder<TCreateElement>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString NameOfClass;
    QString ElementName;

protected:
    // A new named element of the registered class; none when the class is
    // not registered.
    TElement* MakeElement() const;
};

// Create(class, name): a new element that belongs to no entity.
class TCreate : public TCreateElement {
    KAVRA_CLASS(TCreate, TCreateElement)
public:
    void DoIt() override;
};

// Input.FindOrCreateElement(class, name): the child of that name, or a new
// one of the class appended to Input.
class TFindOrCreateElement : public TCreateElement {
    KAVRA_CLASS(TFindOrCreateElement, TCreateElement)
public:
    void DoIt() override;
};

// Input.CreateTool(class, name): a new tool of the technology Input.
class TCreateTool : public TTool {
    KAVRA_CLASS(TCreateTool, TTool)
public:
    static void DescribeClass(TClassBuilder<TCreateTool>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString NameOfTool;
    QString ElementName;
};

// Runs the tool Input; Output is that tool's output.
class TDoIt : public TTool {
    KAVRA_CLASS(TDoIt, TTool)
public:
    void DoIt() override;
};

// Frees Input (when it may be freed); Output becomes none.
class TFree : public TTool {
    KAVRA_CLASS(TFree, TTool)
public:
    void DoIt() override;
};

// Frees the children of the entity Input; Output becomes none.
class TFreeAll : public TTool {
    KAVRA_CLASS(TFreeAll, TTool)
public:
    void DoIt() override;
};

// Appends ElementToAdd to the entity Input; Output is ElementToAdd.
class TAddElement : public TTool {
    KAVRA_CLASS(TAddElement, TTool)
public:
    static void DescribeClass(TClassBuilder<TAddElement>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    TElement* ElementToAdd() const { return ElementFromHandle(m_elementToAdd); }
    void SetElementToAdd(TElement* e) { m_elementToAdd = ElementHandle(e); }

private:
    quint32 m_elementToAdd = 0;
};

// The first owner of Input of the class OwnerClass.
class TFindOwnerByClass : public TTool {
    KAVRA_CLASS(TFindOwnerByClass, TTool)
public:
    static void DescribeClass(TClassBuilder<TFindOwnerByClass>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString OwnerClass;
};

// The owner of Input named OwnerName.
class TFindOwnerByName : public TTool {
    KAVRA_CLASS(TFindOwnerByName, TTool)
public:
    static void DescribeClass(TClassBuilder<TFindOwnerByName>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString OwnerName;
};

// The child of the entity Input named ElementName (none when absent).
class TFindElementByName : public TTool {
    KAVRA_CLASS(TFindElementByName, TTool)
public:
    static void DescribeClass(TClassBuilder<TFindElementByName>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString ElementName;
};

// The first child of the entity Input of the class or a class derived from it.
class TFindElementByClass : public TTool {
    KAVRA_CLASS(TFindElementByClass, TTool)
public:
    static void DescribeClass(TClassBuilder<TFindElementByClass>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString ClassOfElement;
};

// The first child of the entity Input whose property PropertyName reads
// PropertyValue (case ignored); with only one of the two given, the child
// of that name.
class TFindElementByProperty : public TTool {
    KAVRA_CLASS(TFindElementByProperty, TTool)
public:
    static void DescribeClass(TClassBuilder<TFindElementByProperty>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString PropertyName;
    QString PropertyValue;
};

// Up the owners of Input: the element of the class NameOfClass that anOwner
// owns (with aFirst, only the first element of the class met counts).
class TFindClassInOwnersWithOwner : public TTool {
    KAVRA_CLASS(TFindClassInOwnersWithOwner, TTool)
public:
    static void DescribeClass(TClassBuilder<TFindClassInOwnersWithOwner>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    TEntity* anOwner() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_owner)); }
    void SetAnOwner(TEntity* e) { m_owner = ElementHandle(e); }
    QString NameOfClass;
    bool aFirst = false;

private:
    quint32 m_owner = 0;
};

// "true" when anEntity is one of the owners of Input, else "false".
class TIsMyOwner : public TResultTool {
    KAVRA_CLASS(TIsMyOwner, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TIsMyOwner>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    TEntity* anEntity() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_entity)); }
    void SetAnEntity(TEntity* e) { m_entity = ElementHandle(e); }

private:
    quint32 m_entity = 0;
};

// A new element of the class of Input with its stored published properties
// copied; it belongs to no entity.
class TCreateElementCopy : public TTool {
    KAVRA_CLASS(TCreateElementCopy, TTool)
public:
    void DoIt() override;
};

// Moves the child anElement inside the entity Input: Where "D" down or "U"
// up by aNumber places (0 taken as 1), "F" to the first, "L" to the last
// place; only the first letter counts, in either case.
class TMoveElement : public TTool {
    KAVRA_CLASS(TMoveElement, TTool)
public:
    static void DescribeClass(TClassBuilder<TMoveElement>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    TElement* anElement() const { return ElementFromHandle(m_element); }
    void SetAnElement(TElement* e) { m_element = ElementHandle(e); }
    QString Where;
    qint32 aNumber = 0;

private:
    void MoveDown(int count);
    void MoveUp(int count);
    quint32 m_element = 0;
    // The working values of one move.
    TEntity* anEntity = nullptr;
    int anIndex = 0;
};

// Result: Input's property PropertyName as text (every argument names it).
class TGetPropertyStringByName : public TResultTool {
    KAVRA_CLASS(TGetPropertyStringByName, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TGetPropertyStringByName>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString PropertyName;
};

// Sets Input's property PropertyName from the text PropertyValue (every
// argument after the first goes to PropertyValue: the last one wins).
class TSetPropertyStringByName : public TTool {
    KAVRA_CLASS(TSetPropertyStringByName, TTool)
public:
    static void DescribeClass(TClassBuilder<TSetPropertyStringByName>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString PropertyName;
    QString PropertyValue;
};

// Adds IncValue to the integer element Input.
class TInc : public TTool {
    KAVRA_CLASS(TInc, TTool)
public:
    static void DescribeClass(TClassBuilder<TInc>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    qint32 IncValue = 0;
};

void RegisterElementProcedureClasses();
