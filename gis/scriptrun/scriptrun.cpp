/*
 * Runs command scripts from two tools: one repeats its inherited script over the elements of an
 * entity, the other hands a script file to an interpreter that lives for a single run.
 * NumberToPropertyName tells which property a positional argument goes to, so the two classes
 * accept arguments without names.
 */
#include "gis/scriptrun/scriptrun.h"

#include "core/model/entity.h"
#include "core/model/registry.h"
#include "platform/paths/rootpaths.h"

#include <memory>

KAVRA_IMPLEMENT(TForEachDoScript, "ScriptRun")
KAVRA_IMPLEMENT(TScriptTool, "ScriptRun")

void TForEachDoScript::DescribeClass(TClassBuilder<TForEachDoScript>& b)
{
    b.writeOnly("NextAutoVar", &TForEachDoScript::SetNextAutoVar).never();
}

QString TForEachDoScript::NumberToPropertyName(int number)
{
    switch (number) {
    case 0:
        return QStringLiteral("ActualDirectory");
    case 1:
        return QStringLiteral("FileName");
    default:
        // Number 7 gives NextAutoVar just as 2 does, while a negative number gives an empty name.
        return number > 1 ? QStringLiteral("NextAutoVar") : QString();
    }
}

void TForEachDoScript::SetNextAutoVar(TElement* element)
{
    if (!element) return;
    DeclareVar(element->GetName().toUpper(), _Pointer, &element->ClassType());
    if (TTypeElement* v = ActualVar()) v->SetAsElement(element);
}

void TForEachDoScript::DoIt()
{
    auto* entity = dynamic_cast<TEntity*>(Input());
    if (!entity) return;
    // The elements as they are now: a script may add to the entity.
    QList<quint32> elements;
    // Handles are kept instead of pointers, so an element that a script removes during the loop is
    // skipped when its handle no longer resolves.
    for (int i = 0; i < entity->Count(); ++i)
        if (TElement* e = entity->Get(i)) elements << ElementHandle(e);
    for (quint32 handle : elements) {
        TElement* e = ElementFromHandle(handle);
        if (!e) continue;
        // The input is not put back afterwards: it ends as the last element visited, so the entity
        // must be set again before another run.
        SetInput(e);
        TCommandLine::DoIt();
    }
}

void TScriptTool::DescribeClass(TClassBuilder<TScriptTool>& b)
{
    b.prop(
        "Script", [](TScriptTool* t) { return t->Script; },
        [](TScriptTool* t, const QString& v) { t->Script = v; });
}

QString TScriptTool::NumberToPropertyName(int) { return QStringLiteral("Script"); }

void TScriptTool::DoIt()
{
    TTool::DoIt();
    if (Script.isEmpty()) return;
    auto interpreter = std::make_unique<TCommandLine>();
    // The path is expanded at each run, so a change of root directory takes effect without setting
    // Script again.
    interpreter->SetFileName(ExpandRootPath(Script));
    interpreter->DoIt();
}

void RegisterScriptRunClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKavraClass<TForEachDoScript>();
    RegisterKavraClass<TScriptTool>();
}
