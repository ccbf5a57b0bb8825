#pragma once
// Tree walkers: technologies that visit an element and, depth first,
// everything below it through the child lists of entities, with hooks
// before and after the children of each element.
#include "core/tools/technology.h"

class TRecursor : public TTechnology {
    KAVRA_CLASS(TRecursor, TTechnology)
public:
    static void DescribeClass(TClassBuilder<TRecursor>& b);

    // Level := 1; with an Input, StartRecursion and the walk from it.
    void DoIt() override;

    virtual void GoInside(TElement* element);
    virtual bool QGoInside(TElement* element);
    virtual bool QProcessBefore(TElement* element);
    virtual bool QProcessAfter(TElement* element);
    virtual void Process(TElement* element);
    virtual void StartRecursion();

    // Depth of the element being visited: 1 for the starting element.
    int Level = 0;
    // When set, the walk never goes below the starting element.
    bool NotInside = false;

protected:
    // One element: before hook, children, after hook.
    void Visit(TElement* element);
};

// Runs BeforeTool and AfterTool on each element (before and after its
// children) and lets QGoInsideTool decide whether to enter an entity: it
// enters when the tool leaves an Output. The tools are only referred to,
// never owned.
class TRecursorWithTools : public TRecursor {
    KAVRA_CLASS(TRecursorWithTools, TRecursor)
public:
    static void DescribeClass(TClassBuilder<TRecursorWithTools>& b);

    bool QGoInside(TElement* element) override;
    bool QProcessBefore(TElement* element) override;
    bool QProcessAfter(TElement* element) override;

    TTool* BeforeTool() const;
    void SetBeforeTool(TTool* tool) { m_before = ElementHandle(tool); }
    TTool* AfterTool() const;
    void SetAfterTool(TTool* tool) { m_after = ElementHandle(tool); }
    TTool* QGoInsideTool() const;
    void SetQGoInsideTool(TTool* tool) { m_goInside = ElementHandle(tool); }

private:
    // Reference numbers: a tool freed elsewhere reads as none.
    quint32 m_before = 0;
    quint32 m_after = 0;
    quint32 m_goInside = 0;
};

// Registers the walker classes with the script class registry (once).
void RegisterRecursorClasses();
