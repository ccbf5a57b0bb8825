/*
 * Walks a tree of elements depth first from the Input and calls overridable hooks around the
 * children of each one. DoIt resets Level and hands the start to Visit; Visit and GoInside then
 * call each other, one Level deeper per entity entered. The base hooks process nothing, and
 * TRecursorWithTools fills three of them with runs of outside tools.
 */
#include "core/tools/recursor.h"

#include "core/model/registry.h"

namespace {
const char* const kUnit = "Recursor";

void RunToolOn(TTool* tool, TElement* element)
{
    tool->SetInput(element);
    tool->DoIt();
}
} // namespace

// ---------------------------------------------------------------- TRecursor

KAVRA_IMPLEMENT(TRecursor, kUnit)

void TRecursor::DescribeClass(TClassBuilder<TRecursor>& b)
{
    b.prop("NotInside", [](TRecursor* r) { return r->NotInside; }, [](TRecursor* r, bool v) { r->NotInside = v; });
    b.prop("Level", [](TRecursor* r) { return r->Level; }, [](TRecursor* r, int v) { r->Level = v; });
}

void TRecursor::DoIt()
{
    // The running bit stays clear: a walk is over when DoIt returns.
    Level = 1;
    // Level is reset before this test, so a DoIt without Input still leaves it at 1.
    TElement* start = Input();
    if (!start) return;
    StartRecursion();
    Visit(start);
}

void TRecursor::Visit(TElement* element)
{
    if (QProcessBefore(element)) Process(element);
    if (QGoInside(element)) GoInside(element);
    if (QProcessAfter(element)) Process(element);
}

void TRecursor::GoInside(TElement* element)
{
    // Tested after QGoInside has answered, so that hook still runs for the start when NotInside is
    // set.
    if (NotInside) return;
    auto* entity = dynamic_cast<TEntity*>(element);
    if (!entity) return;
    ++Level;
    // Hooks must not change this child list; its length is read once.
    const int n = entity->Count();
    // An element is visited once per listing. Nothing records past visits, so the child lists must
    // not form a cycle.
    for (int i = 0; i < n; ++i)
        if (TElement* child = entity->Get(i)) Visit(child);
    --Level;
}

bool TRecursor::QGoInside(TElement* element) { return dynamic_cast<TEntity*>(element) != nullptr; }
bool TRecursor::QProcessBefore(TElement*) { return false; }
bool TRecursor::QProcessAfter(TElement*) { return false; }
void TRecursor::Process(TElement*) {}
void TRecursor::StartRecursion() {}

// ---------------------------------------------------------------- TRecursorWithTools

KAVRA_IMPLEMENT(TRecursorWithTools, kUnit)

void TRecursorWithTools::DescribeClass(TClassBuilder<TRecursorWithTools>& b)
{
    b.prop("BeforeTool", &TRecursorWithTools::BeforeTool, &TRecursorWithTools::SetBeforeTool);
    b.prop("AfterTool", &TRecursorWithTools::AfterTool, &TRecursorWithTools::SetAfterTool);
    b.prop("QGoInsideTool", &TRecursorWithTools::QGoInsideTool, &TRecursorWithTools::SetQGoInsideTool);
}

TTool* TRecursorWithTools::BeforeTool() const { return dynamic_cast<TTool*>(ElementFromHandle(m_before)); }
TTool* TRecursorWithTools::AfterTool() const { return dynamic_cast<TTool*>(ElementFromHandle(m_after)); }
TTool* TRecursorWithTools::QGoInsideTool() const { return dynamic_cast<TTool*>(ElementFromHandle(m_goInside)); }

bool TRecursorWithTools::QGoInside(TElement* element)
{
    TTool* tool = QGoInsideTool();
    // True is harmless for a plain element: GoInside casts again and returns before touching
    // Level.
    if (!tool || !dynamic_cast<TEntity*>(element)) return true;
    RunToolOn(tool, element);
    // Output is not cleared before the run, so a tool that refuses must set it to null itself.
    return tool->Output() != nullptr;
}

bool TRecursorWithTools::QProcessBefore(TElement* element)
{
    // The tool does the work itself, and the false below keeps Process from being called as well.
    if (TTool* tool = BeforeTool()) RunToolOn(tool, element);
    return false;
}

bool TRecursorWithTools::QProcessAfter(TElement* element)
{
    if (TTool* tool = AfterTool()) RunToolOn(tool, element);
    return false;
}

// ---------------------------------------------------------------- registration

void RegisterRecursorClasses()
{
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterKavraClass<TRecursorWithTools>();
}
