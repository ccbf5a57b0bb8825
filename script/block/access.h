#pragma once
// The expression nodes that connect a running block-structured program to
// its variables and to the element model: variables in the value stack,
// by-reference parameters, published properties by name, children and
// owners by name or position, calls of the program's own routines and of
// registered tools. They follow the node protocol of operators.h and raise
// their failures as run-time errors (TRunTimeError).
#include "script/block/operators.h"

class TOilBlock;
class TOilProc;

class TVariable : public TOilOperator {
    KAVRA_CLASS(TVariable, TOilOperator)
public:
    // Output := the variable's current value.
    void DoIt() override;
    // The current value as a new element the caller owns.
    virtual TTypeElement* Constant();
    // Stores the value and takes it over (frees it when nobody owns it).
    virtual void SetConstant(TTypeElement* value);
    virtual TType Typ() const { return _Other; }
    virtual QString TypeName() const { return QString(); }
    void GetTypeInfo() override;
};

// A variable of a block: a slot of the value stack, at the block's frame of
// the activation now running.
class TNormalVariable : public TVariable {
    KAVRA_CLASS(TNormalVariable, TVariable)
public:
    static void DescribeClass(TClassBuilder<TNormalVariable>& b);
    int VarIndex = 0;
    TOilBlock* Block() const { return m_block; }
    void SetBlock(TOilBlock* block) { m_block = block; }

    TTypeElement* Constant() override;
    void SetConstant(TTypeElement* value) override;
    TType Typ() const override;
    QString TypeName() const override;

    // The stack item that holds the variable's value in the activation now
    // running: for a by-reference parameter the caller's item it stands for.
    // A by-reference argument is bound to this item before the callee's
    // frame is pushed, so a recursive call reaches its caller's variable.
    virtual TTypeElement* ValueItem() const;

protected:
    TOilBlock* m_block = nullptr;
};

// A by-reference parameter: its slot holds a reference to the caller's
// stack item, and reads and writes go there.
class TCalledVariable : public TNormalVariable {
    KAVRA_CLASS(TCalledVariable, TNormalVariable)
public:
    TTypeElement* ValueItem() const override;
};

// A published property of an element, by name.
class TPropVariable : public TVariable {
    KAVRA_CLASS(TPropVariable, TVariable)
public:
    static void DescribeClass(TClassBuilder<TPropVariable>& b);
    QString PropertyName;
    TOilOperator* InitialExp() const { return m_initial; }
    void SetInitialExp(TOilOperator* op);

    // The initial expression is the chain operand.
    TOilOperator* ChainOperand() const override { return m_initial; }
    TTypeElement* ChainValue(TTypeElement* first) override;

    TTypeElement* Constant() override;
    void SetConstant(TTypeElement* value) override;
    void GetTypeInfo() override;

private:
    // The property of the element's class by PropertyName: the one found
    // last while the class and the name are those it was found for (a loop
    // reads the same property of elements of one class again and again).
    const TPropInfo* property(TElement* element);

    TOilOperator* m_initial = nullptr;
    TElementClass m_propClass = nullptr;
    QString m_propName;
    const TPropInfo* m_prop = nullptr;
};

// A child of an entity by name; the element expression is FirstOperator.
class TElementOperator : public TOilPtrOperator {
    KAVRA_CLASS(TElementOperator, TOilPtrOperator)
public:
    static void DescribeClass(TClassBuilder<TElementOperator>& b);
    QString ElementName;
    TTypeElement* ChainValue(TTypeElement* first) override;
    void GetTypeInfo() override;

protected:
    virtual TElement* Step(TElement* from);
};

// An owner of an element by name.
class TOwnerOperator : public TElementOperator {
    KAVRA_CLASS(TOwnerOperator, TElementOperator)
protected:
    TElement* Step(TElement* from) override;
};

// A child of an entity by position (from 0).
class TElementByNumberOperator : public TOilPtrOperator {
    KAVRA_CLASS(TElementByNumberOperator, TOilPtrOperator)
public:
    TOilOperator* PositionIndex() const { return m_position; }
    void SetPositionIndex(TOilOperator* op);
    TTypeElement* ChainValue(TTypeElement* first) override;
    void GetTypeInfo() override;
    void CleanOperands() override;

protected:
    virtual TElement* Step(TEntity* from, int position);

private:
    TOilOperator* m_position = nullptr;
};

// An owner of an element by position.
class TOwnerByNumberOperator : public TElementByNumberOperator {
    KAVRA_CLASS(TOwnerByNumberOperator, TElementByNumberOperator)
protected:
    TElement* Step(TEntity* from, int position) override;
};

// One named input of a tool call: the expression and the 1-based index of
// the tool class's published property it is written to.
class TToolInputInfo : public TEntity {
    KAVRA_CLASS(TToolInputInfo, TEntity)
public:
    static void DescribeClass(TClassBuilder<TToolInputInfo>& b);
    int PropIndex = 0;
    TOilOperator* InputExpr() const { return m_expr; }
    void SetInputExpr(TOilOperator* op);

private:
    TOilOperator* m_expr = nullptr;
};

// A call of a registered tool class: the optional FirstOperator yields the
// tool's Input, the inputs set its properties, the result is its Output.
class TToolOperator : public TOilPtrOperator {
    KAVRA_CLASS(TToolOperator, TOilPtrOperator)
public:
    TElementClass ToolClass = nullptr;
    TEntity* PropInputList();
    virtual TToolInputInfo* GetInputItem(int index);
    void AddInput(TToolInputInfo* input) { PropInputList()->AddElement(input); }
    TTypeElement* ChainValue(TTypeElement* first) override;
    void GetTypeInfo() override;

private:
    TEntity* m_inputs = nullptr;
};

// Whether a property of the kind takes a value of the type (tool inputs).
bool PropKindAccepts(TTypeKind kind, TType valueType);

// One argument of a call: its expression and the callee's variable that
// receives it.
class TParametr : public TEntity {
    KAVRA_CLASS(TParametr, TEntity)
public:
    static void DescribeClass(TClassBuilder<TParametr>& b);
    int VarIndex = 0;
    TOilOperator* Expression() const { return m_expr; }
    void SetExpression(TOilOperator* op);

private:
    TOilOperator* m_expr = nullptr;
};

// Any call with arguments.
class TCaller : public TOilOperator {
    KAVRA_CLASS(TCaller, TOilOperator)
public:
    // "Parametry": the TParametr arguments in order, made on first use.
    TNameEntity* Parameters();
    void AddParameter(TParametr* p) { Parameters()->AddElement(p); }

private:
    TNameEntity* m_parameters = nullptr;
};

// A call of one of the program's procedures or functions. The routine is
// referred to, not owned: it belongs to the block that declares it (a
// routine that calls itself would otherwise own itself).
class TProcCaller : public TCaller {
    KAVRA_CLASS(TProcCaller, TCaller)
public:
    virtual TOilProc* OilProc() const { return m_proc; }
    virtual void SetOilProc(TOilProc* proc) { m_proc = proc; }
    void DoIt() override;
    void GetTypeInfo() override;

private:
    TOilProc* m_proc = nullptr;
};

// Values of a property by its kind: what a property variable reads, and
// whether and how it writes one (error numbers of the run-time table).
TTypeElement* ReadPropertyValue(TElement* element, const TPropInfo& prop);
void WritePropertyValue(TElement* element, const TPropInfo& prop, const TTypeElement& value);

// Copies a value into an existing item by the item's own type (a byte or
// other item through its text form).
void CopyOilValue(TTypeElement& item, const TTypeElement& value);
