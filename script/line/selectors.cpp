/*
 * Walks an element tree and collects the elements that meet a text condition. StartRecursion
 * empties the result list and compiles Condition into a condition tree; the walk then hands
 * elements to Process, which evaluates that tree through IsSelectable and adds accepted matches
 * with Select. The subclasses differ in which matches they accept and, through QGoInside with a
 * found flag or a depth limit, in how far the walk descends. The compiled tree and the compiler
 * are remembered by handle, and the result list is the selector's Output.
 */
#include "script/line/selectors.h"

#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "script/line/condcompiler.h"
#include "script/line/condscanner.h"
#include "script/line/operators.h"

namespace {
const char* const kUnit = "Selectors";

// Asks only about the class, not the number of owners, so an unowned start element can still pass.
bool IsOwnerKeeping(const TElement* e)
{
    return dynamic_cast<const TOwnerElement*>(e) || dynamic_cast<const TOwnerEntity*>(e);
}

bool HasOwner(const TElement* e) { return e->GetOwnersCount() >= 1; }
}  // namespace

// ---------------------------------------------------------------- TSelector

KAVRA_IMPLEMENT(TSelector, kUnit)

void TSelector::DescribeClass(TClassBuilder<TSelector>& b)
{
    // Setting the text compiles nothing; a new condition takes effect at the next StartRecursion.
    b.prop(
        "Condition", [](TSelector* s) { return s->Condition; },
        [](TSelector* s, const QString& v) { s->Condition = v; });
}

// The first selectors rely on this order: Process must have set m_found before QGoInside decides
// about the children of the same element.
bool TSelector::QProcessBefore(TElement*) { return true; }
bool TSelector::QProcessAfter(TElement*) { return false; }

TCondition* TSelector::CondTree() const { return dynamic_cast<TCondition*>(ElementFromHandle(m_condTree)); }

void TSelector::SetCondTree(TCondition* condition)
{
    TCondition* old = CondTree();
    // Passing the current tree again must change nothing; without this return it would be freed
    // and then added back.
    if (old == condition) return;
    if (old) FreeParameter(old);
    m_condTree = ElementHandle(condition);
    if (condition) AddParameter(condition);
}

TCondCreator* TSelector::CondCreator()
{
    auto* creator = dynamic_cast<TCondCreator*>(ElementFromHandle(m_condCreator));
    if (!creator) {
        creator = new TCondCreator();
        creator->SetName(QStringLiteral("Condition Creator"));
        AddTool(creator);
        m_condCreator = ElementHandle(creator);
    }
    return creator;
}

void TSelector::SetCondCreator(TCondCreator* creator)
{
    auto* old = dynamic_cast<TCondCreator*>(ElementFromHandle(m_condCreator));
    if (old == creator) return;
    if (old) FreeTool(old);
    m_condCreator = ElementHandle(creator);
    if (creator) AddTool(creator);
}

TEntity* TSelector::SelectedElements()
{
    auto* selected = dynamic_cast<TEntity*>(Output());
    if (!selected) {
        selected = new TOwnerEntity();
        selected->SetName(QStringLiteral("Selected elements"));
        SetOutput(selected);
    }
    return selected;
}

void TSelector::StartRecursion()
{
    // Each run lists its own matches only: the list of an earlier run is
    // emptied (its elements stay where they are owned).
    TEntity* selected = SelectedElements();
    for (int i = selected->Count() - 1; i >= 0; --i) selected->RemoveElementIndex(i);

    // The list is already empty here, so a failed run leaves no old matches. The previous CondTree
    // is replaced only after compiling succeeds.
    if (TrimBlanks(Condition).isEmpty()) throw SyntaxExcept(QStringLiteral("Ocekavam indentifikator"), 1);
    TCondCreator* creator = CondCreator();
    creator->SetCommand(Condition);
    creator->DoIt();
    SetCondTree(dynamic_cast<TCondition*>(creator->Output()));
}

bool TSelector::IsSelectable(TElement* element)
{
    TCondition* condition = CondTree();
    // Without a compiled tree nothing matches.
    if (!condition) return false;
    condition->SetParamItem(0, element);
    return condition->IsTrue();
}

void TSelector::Select(TElement* element) { SelectedElements()->AddElement(element); }

// ---------------------------------------------------------------- TAllSelector

KAVRA_IMPLEMENT(TAllSelector, kUnit)

void TAllSelector::Process(TElement* element)
{
    if (IsSelectable(element) && IsOwnerKeeping(element)) Select(element);
}

// ---------------------------------------------------------------- TFirstSelector

KAVRA_IMPLEMENT(TFirstSelector, kUnit)

void TFirstSelector::StartRecursion()
{
    TSelector::StartRecursion();
    m_found = false;
}

bool TFirstSelector::QGoInside(TElement* element) { return !m_found && TSelector::QGoInside(element); }

void TFirstSelector::GoInside(TElement* element)
{
    TSelector::GoInside(element);
    // The last child may have left the flag set; clearing it keeps a match below this element from
    // affecting what is walked next.
    m_found = false;
}

void TFirstSelector::Process(TElement* element)
{
    if (IsSelectable(element) && HasOwner(element)) {
        Select(element);
        m_found = true;
    } else {
        // A miss must clear the flag a sibling left. With Kind = 'm', e1 sets it, then e2 fails
        // and clears it, so the walk enters e2 and finds e21.
        m_found = false;
    }
}

// ---------------------------------------------------------------- TAbsFirstSelector

KAVRA_IMPLEMENT(TAbsFirstSelector, kUnit)

void TAbsFirstSelector::StartRecursion()
{
    TSelector::StartRecursion();
    m_found = false;
}

bool TAbsFirstSelector::QGoInside(TElement* element) { return !m_found && TSelector::QGoInside(element); }

void TAbsFirstSelector::Process(TElement* element)
{
    const bool match = IsSelectable(element);  // evaluated on every element
    // QGoInside only stops the descent, so later siblings can still arrive here; the flag check
    // keeps them out of the list.
    if (!m_found && match && HasOwner(element)) {
        Select(element);
        m_found = true;
    }
}

// ---------------------------------------------------------------- TLevelSelector

KAVRA_IMPLEMENT(TLevelSelector, kUnit)

void TLevelSelector::DescribeClass(TClassBuilder<TLevelSelector>& b)
{
    b.prop(
        "Maxlevel", [](TLevelSelector* s) { return s->Maxlevel; },
        [](TLevelSelector* s, int v) { s->Maxlevel = v; });
    b.prop(
        "OnlyLevel", [](TLevelSelector* s) { return s->OnlyLevel; },
        [](TLevelSelector* s, bool v) { s->OnlyLevel = v; });
}

bool TLevelSelector::QGoInside(TElement* element)
{
    // The start element is at Level 1. With Maxlevel 2 its children are visited (1 < 2) but not
    // entered (2 < 2 fails); with the default 0 the walk never goes below the start.
    return Level < Maxlevel && TSelector::QGoInside(element);
}

bool TLevelSelector::QProcessBefore(TElement*) { return !OnlyLevel || Level == Maxlevel; }

void TLevelSelector::Process(TElement* element)
{
    if (IsSelectable(element) && HasOwner(element)) Select(element);
}

// ---------------------------------------------------------------- registration

void RegisterSelectorClasses()
{
    static bool registered = false;
    if (registered) return;
    registered = true;
    // TSelector itself is not registered, so only the concrete kinds can be created by name.
    RegisterKavraClass<TAllSelector>();
    RegisterKavraClass<TFirstSelector>();
    RegisterKavraClass<TAbsFirstSelector>();
    RegisterKavraClass<TLevelSelector>();
}
