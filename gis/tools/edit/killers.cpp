/*
 * Deletes the elements of one class from an entity that a command line finds. Scripts set the
 * path, the class name and the question as properties; the path goes into a child command line,
 * which is created on the first non-empty path and kept as a handle. DoIt runs that line to get
 * the entity, asks, frees the matches and only then tells the owners and the model. The two
 * property setters may be called in either order, as nothing is looked up in the entity before
 * DoIt.
 */
#include "gis/tools/edit/killers.h"

#include "core/model/registry.h"
#include "gis/projectdialogs/projectdialogs.h"
#include "gis/tools/edit/polyeditor.h"
#include "platform/ui/userinteraction.h"
#include "script/line/commandline.h"

#include <vector>

namespace {
const char* const kUnitKillers = "t_ElementKillers";
}  // namespace

KAVRA_IMPLEMENT(TAllElementKiller, kUnitKillers)
KAVRA_IMPLEMENT(TSelectElementKiller, kUnitKillers)

void TAllElementKiller::DescribeClass(TClassBuilder<TAllElementKiller>& b)
{
    using K = TAllElementKiller;
    b.prop("GlobalPath", &K::GlobalPath, &K::SetGlobalPath);
    b.prop("ElementClassName", &K::ElementClassName, &K::SetElementClassName);
    b.prop(
        "ConfirmText", [](K* k) { return k->ConfirmText; },
        [](K* k, const QString& v) { k->ConfirmText = v; });
}

TCommandLine* TAllElementKiller::OIL() const { return dynamic_cast<TCommandLine*>(ElementFromHandle(m_oil)); }

void TAllElementKiller::SetGlobalPath(const QString& path)
{
    m_path = path;
    if (path.isEmpty()) return;
    TCommandLine* line = OIL();
    if (!line) {
        line = new TCommandLine();
        AddElement(line);
        m_oil = ElementHandle(line);
    }
    line->SetLine(path);
}

QString TAllElementKiller::ElementClassName() const
{
    return ElementClass ? QString(ElementClass->name) : QString();
}

void TAllElementKiller::SetElementClassName(const QString& name)
{
    ElementClass = name.isEmpty() ? nullptr : GetKavraClass(name);
    if (!ElementClass && !name.isEmpty())
        PostTextMsg(tm_AddToProtocol, QStringLiteral("ElementKiller - unknown class: ") + name);
}

TEntity* TAllElementKiller::FindGlobalEntity()
{
    TCommandLine* line = OIL();
    if (!line) return nullptr;
    // Earlier results are cleared first, so a line that yields nothing this time cannot hand back
    // the entity of the previous run.
    line->SetResultLines({});
    line->DoIt();
    return dynamic_cast<TEntity*>(ElementFromHandleText(line->ResultLine()));
}

void TAllElementKiller::DoIt()
{
    TEntity* entity = FindGlobalEntity();
    if (!entity) {
        dx::ui::ui().message(QStringLiteral("Nemohu nalézt cestu: ") + m_path);
        return;
    }
    if (!ConfirmYesNo(ConfirmText)) return;
    int deleted = 0;
    // Counts down because FreeElement shortens the list: after index 2 is freed, 0 and 1 keep
    // their places, while counting up would step over the neighbour of each freed element.
    for (int i = entity->Count() - 1; i >= 0; --i) {
        TElement* e = entity->Get(i);
        // With no class set nothing matches, so the run deletes nothing and reports 0.
        if (!e || !ElementClass || !e->InheritsFrom(ElementClass)) continue;
        entity->FreeElement(e);
        ++deleted;
    }
    if (deleted > 0) {
        if (auto* r = dynamic_cast<TRectEntity*>(entity)) r->ResetAndUpdate();
        PostMsgToOwners(tm_BreakAndReView, nullptr, false);
        PostMsg(tm_ModelChanged, nullptr, nullptr, false);
    }
    dx::ui::ui().message(
        QStringLiteral("Bylo odstraněno celkem ") + QString::number(deleted) + QStringLiteral(" elementů"));
}
