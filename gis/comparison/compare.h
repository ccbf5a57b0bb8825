#pragma once
// The comparison of two element trees: a tree of comparison nodes that
// records which elements are missing on either side, which differ in the
// properties the compare script names for their class, and below which
// node a difference lies. What counts as the same element and which
// properties are compared are set per class in the compare script, and
// the classes below which the comparison does not descend are the stop
// classes; both are inheritance models, a setting of a class holding for
// its descendants. Beside it the task model, a task list per class, and
// the message group, which offers engine messages to its children.
#include "core/tools/models.h"
#include "core/tools/tool.h"

#include <QSet>

class TStringListElement;

enum TCompareStatus { csOK, csLeftNotFound, csRightNotFound, csDifference, csClassNotFound };
enum TCompareType { ctCompareNames, ctCompareNameAndClass, ctCompareAll };

template <> struct TEnumTraits<TCompareStatus> {
    static const TEnumInfo& info();
};
template <> struct TEnumTraits<TCompareType> {
    static const TEnumInfo& info();
};

// The class setting of the compare script: the key properties that make
// two elements the same one and the properties compared.
class TCompareClassModel : public TInheritanceModel {
    KAVRA_CLASS(TCompareClassModel, TInheritanceModel)
public:
    static void DescribeClass(TClassBuilder<TCompareClassModel>& b);
    // The children "Key Properties" and "Properties", found or made.
    TStringListElement* KeyProperties();
    TStringListElement* Properties();

private:
    TStringListElement* List(const char* name);
};

class TCompareClassModels : public TInheritanceModelEntity {
    KAVRA_CLASS(TCompareClassModels, TInheritanceModelEntity)
public:
    static void DescribeClass(TClassBuilder<TCompareClassModels>&) { }
    TElementClass GetItemClass() const override { return &TCompareClassModel::StaticClass(); }
    // The class setting that serves the element's class, looked up again
    // only when the class differs from the last one asked.
    TCompareClassModel* CheckClassModel(TElement* element);

private:
    TElementClass m_lastClass = nullptr;
    quint32 m_lastModel = 0;
};

class TCompareStops : public TCompareClassModels {
    KAVRA_CLASS(TCompareStops, TCompareClassModels)
public:
    static void DescribeClass(TClassBuilder<TCompareStops>&) { }
};

class TCompareNode;

class TCompareNodes : public TOwnerEntity {
    KAVRA_CLASS(TCompareNodes, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TCompareNodes>&) { }
    QString GetName() const override { return QStringLiteral("NODES"); }
};

class TCompareModel;

class TCompareNode : public TOwnerEntity {
    KAVRA_CLASS(TCompareNode, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TCompareNode>& b);

    TCompareStatus Status = csOK;
    TCompareStatus GlobalStatus = csOK;
    bool IsProgress = false;
    double ProgressPart = 0;

    TCompareModel* CompareModel() const;
    void SetCompareModel(TCompareModel* model);
    TElement* Model1() const;
    TElement* Model2() const;
    // Keeps the element and lists it as a child of the node.
    void SetModel1(TElement* e);
    virtual void SetModel2(TElement* e);
    QString Model1Name() const;
    QString Model2Name() const;
    // The child list "Differences", made on first use.
    TStringListElement* ErrProps();
    // The child "NODES", made on first use.
    TCompareNodes* Nodes();
    // A new node of the same model, appended to the nodes.
    virtual TCompareNode* NewNode();
    TCompareNode* GetCompareNode(int index);
    void SetCompareNode(int index, TCompareNode* node);

    void CompareModels();
    void CompareProperties();
    bool CompareKeyProperties(TElement* e1, TElement* e2);
    TElement* FindSameElement(TElement* element, TEntity* entity);

    // Whether a comparison node of this run holds the element as one of
    // its models.
    bool TakenByNode(TElement* element) const;

private:
    void OwnAsModel(quint32& handle, TElement* e);
    quint32 m_compareModel = 0;
    quint32 m_model1 = 0;
    quint32 m_model2 = 0;
    quint32 m_errProps = 0;
    quint32 m_nodes = 0;
};

class TCompareModel : public TCompareNode {
    KAVRA_CLASS(TCompareModel, TCompareNode)
public:
    static void DescribeClass(TClassBuilder<TCompareModel>& b);
    TCompareModel();

    // Writing the right tree runs the comparison against Model1.
    void SetModel2(TElement* e) override;

    TCompareClassModels* CompareScript();
    void SetCompareScript(TCompareClassModels* script);
    TCompareStops* StopClasses();
    void SetStopClasses(TCompareStops* stops);
    // The child tool "Progress", made on first use.
    TTool* ProgressTool();

    bool CompareThruDifference = false;
    TCompareType CompareType = ctCompareNames;
    double ActualIndex = 0;
    qint32 LastProgr = 0;
    qint32 Differences = 0;
    // The elements the nodes of this run hold as their models, by number.
    QSet<quint32> Taken;
    QString Comment;
    QString DifferencesText;

private:
    template <class T> T* Child(const char* name);
    template <class T> void Exchange(T* value);
};

// A task list per class.
class TTaskModel : public TInheritanceModel {
    KAVRA_CLASS(TTaskModel, TInheritanceModel)
public:
    static void DescribeClass(TClassBuilder<TTaskModel>& b);
    // The child "TASKS", found or made.
    TStringListElement* Tasks();
};

class TTaskModelEntity : public TInheritanceModelEntity {
    KAVRA_CLASS(TTaskModelEntity, TInheritanceModelEntity)
public:
    static void DescribeClass(TClassBuilder<TTaskModelEntity>& b);
    TElementClass GetItemClass() const override { return &TTaskModel::StaticClass(); }
};

// Offers an engine message to each child but its sender, in order, until
// one handles it.
class TGroup : public TOwnerEntity {
    KAVRA_CLASS(TGroup, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TGroup>&) { }
    void HandleMessage(TKavraMessage*& message, bool& handled) override;
};

void RegisterComparisonClasses();
