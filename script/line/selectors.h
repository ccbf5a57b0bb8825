#pragma once
// Selectors: tree walkers that collect the elements meeting a condition of
// the condition language into SelectedElements (the selector's Output).
#include "core/tools/recursor.h"

class TCondition;
class TCondCreator;

class TSelector : public TRecursor {
    KAVRA_CLASS(TSelector, TRecursor)
public:
    static void DescribeClass(TClassBuilder<TSelector>& b);

    // Every visited element is tested once, before its children.
    bool QProcessBefore(TElement* element) override;
    bool QProcessAfter(TElement* element) override;
    // Empties SelectedElements and compiles Condition into CondTree; an
    // empty or blank condition raises SyntaxExcept "Ocekavam indentifikator".
    void StartRecursion() override;

    QString Condition;

    // The compiled condition, kept among the selector's parameters.
    TCondition* CondTree() const;
    void SetCondTree(TCondition* condition);
    // The compiler, kept among the sub-tools as "Condition Creator";
    // created on first use.
    TCondCreator* CondCreator();
    void SetCondCreator(TCondCreator* creator);
    // The selector's Output; a new TOwnerEntity "Selected elements" on first
    // use. It is not a child of the selector: its user takes it over.
    TEntity* SelectedElements();

protected:
    // The element becomes the condition's parameter 0 and the condition decides.
    bool IsSelectable(TElement* element);
    void Select(TElement* element);

private:
    quint32 m_condTree = 0;
    quint32 m_condCreator = 0;
};

// Every matching owner-keeping element of the tree.
class TAllSelector : public TSelector {
    KAVRA_CLASS(TAllSelector, TSelector)
public:
    void Process(TElement* element) override;
};

// Every matching element that lies below no other selected element: the
// walk does not enter a selected element.
class TFirstSelector : public TSelector {
    KAVRA_CLASS(TFirstSelector, TSelector)
public:
    void StartRecursion() override;
    bool QGoInside(TElement* element) override;
    void GoInside(TElement* element) override;
    void Process(TElement* element) override;

private:
    bool m_found = false;
};

// At most one element: the first match in walk order.
class TAbsFirstSelector : public TSelector {
    KAVRA_CLASS(TAbsFirstSelector, TSelector)
public:
    void StartRecursion() override;
    bool QGoInside(TElement* element) override;
    void Process(TElement* element) override;

private:
    bool m_found = false;
};

// The matches down to depth Maxlevel, or only at that depth with OnlyLevel.
class TLevelSelector : public TSelector {
    KAVRA_CLASS(TLevelSelector, TSelector)
public:
    static void DescribeClass(TClassBuilder<TLevelSelector>& b);
    bool QGoInside(TElement* element) override;
    bool QProcessBefore(TElement* element) override;
    void Process(TElement* element) override;

    int Maxlevel = 0;
    bool OnlyLevel = false;
};

// Registers the selector classes with the script class registry (once).
void RegisterSelectorClasses();
