/*
 * Finds, loads and saves the one views element of the open project, with its file path derived
 * from the options' project file. Loading clears the object model of views first, then fills it
 * from the file or, when there is no file, by a script. Saving looks the element up again by its
 * class, so nothing is remembered between the calls.
 */
#include "gis/projects/projectviews.h"

#include "core/model/messages.h"
#include "core/model/registry.h"
#include "core/stream/loader.h"
#include "core/tools/tool.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/engine/options.h"
#include "gis/projects/projectfiles.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"

#include <QFileInfo>

#include <algorithm>

namespace {

constexpr int tm_FileExists = 85;

const QString kViewsClass = QStringLiteral("TProjectionInfoModel");

// Answers false for a null element too, so the result of a failed load can be passed in directly.
bool IsViews(TElement* element)
{
    TElementClass cls = GetKavraClass(kViewsClass);  // none without the map tools
    return element && cls && element->InheritsFrom(cls);
}

}  // namespace

QString ProjectionInfoFileName(TMainTool& tool)
{
    const QString project = tool.Options()->ProjectFile;
    if (project.isEmpty()) return QString();
    // Both separators count. In "maps/plan.opr" the slash is at 4 and the dot at 9, which gives
    // "maps/plan.OPP"; in "data.v1/plan" the dot comes before the slash and belongs to the folder,
    // so the extension is appended.
    const qsizetype slash
        = std::max(project.lastIndexOf(QLatin1Char('/')), project.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = project.lastIndexOf(QLatin1Char('.'));
    const QString name = (dot > slash ? project.left(dot) : project) + QStringLiteral(".OPP");
    return dx::paths::resolve(ExpandRootPath(name));
}

TElement* ProjectionInfo()
{
    TWorld* world = World();
    if (!world) return nullptr;
    TObjectModel* model = world->ObjectModel();
    for (int i = 0; i < model->Count(); ++i)
        if (TElement* e = model->Get(i); IsViews(e)) return e;
    return nullptr;
}

void LoadProjectionInfo(TMainTool& tool)
{
    TWorld* world = World();
    if (!world) return;
    while (TElement* old = ProjectionInfo()) world->ObjectModel()->FreeElement(old);
    const QString file = ProjectionInfoFileName(tool);
    if (!file.isEmpty()) {
        // The queue is run at once, so that a handler of the message has finished before the file
        // is looked for below.
        tool.PostTextMsg(tm_FileExists, file, &tool);
        ProcessPendingMessages();
    }
    if (file.isEmpty() || !dx::paths::exists(file)) {
        const QString script
            = ExpandRootPath(tool.ScriptDirectory() + QStringLiteral("ProjectionInfoModel.OIL"));
        // Without the script the project simply has no views.
        if (dx::paths::exists(script)) tool.ExecuteScript(QFileInfo(script).absoluteFilePath());
        return;
    }
    // A link is not followed; it ends in the same protocol line as a file that holds no views.
    TElement* loaded = dx::paths::isLink(file) ? nullptr : LoadElementFile(file);
    if (!IsViews(loaded)) {
        delete loaded;
        tool.PostTextMsg(tm_AddToProtocol, QStringLiteral("Soubor pohledů nelze načíst: ") + file);
        return;
    }
    world->ObjectModel()->AddElement(loaded);
}

void SaveProjectionInfo(TMainTool& tool)
{
    TElement* views = ProjectionInfo();
    const QString file = ProjectionInfoFileName(tool);
    if (!views || file.isEmpty()) return;
    SaveModelFileInPlace(views, file);
}
