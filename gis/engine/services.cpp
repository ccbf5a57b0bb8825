#include "gis/engine/services.h"

#include "core/model/messages.h"
#include "platform/ui/userinteraction.h"

namespace {

TEngineServices* g_services = nullptr;

}  // namespace

TEngineServices* EngineServices() { return g_services; }

TEngineServices* SetEngineServices(TEngineServices* services)
{
    TEngineServices* previous = g_services;
    g_services = services;
    return previous;
}

bool RunEngineScript(const QString& fileName, TElement* sender)
{
    if (!g_services || fileName.isEmpty()) return false;
    g_services->RunScript(fileName, sender);
    return true;
}

bool EngineDownload(const QString& url, const QString& fileName, QString* error)
{
    if (g_services) return g_services->Download(url, fileName, error);
    if (error) *error = QStringLiteral("Stahování není k dispozici: GIS neběží.");
    return false;
}

TConfirmResult EngineConfirm(const QString& caption, const QString& question)
{
    if (g_services) return g_services->Confirm(caption, question);
    return dx::ui::ui().askYesNo(question, caption) ? TConfirmResult::Yes : TConfirmResult::No;
}

void PostToMainTool(TKavraMessage* message)
{
    if (!message) return;
    if (g_services)
        g_services->PostToMainTool(message);
    else
        message->Post();
}
