/*
 * Installs and removes a single translator that belongs to the application and is found again by
 * its object name. Both public functions go through that lookup, so a second install adds nothing
 * and a second removal does nothing.
 */
#include "platform/ui_widgets/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace dx::ui {

namespace {

const char kTranslatorName[] = "DxQtTranslation";

QTranslator* Installed()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app ? app->findChild<QTranslator*>(QLatin1String(kTranslatorName), Qt::FindDirectChildrenOnly)
               : nullptr;
}

}  // namespace

bool InstallQtTranslations()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    if (Installed()) return true;
    auto* translator = new QTranslator(app);
    translator->setObjectName(QLatin1String(kTranslatorName));
    // Installing is tried only after a successful load. On either failure the translator must be
    // deleted, or the next call would find it by name and report true.
    if (!translator->load(QStringLiteral("qtbase_cs"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

void RemoveQtTranslations()
{
    if (QTranslator* translator = Installed()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

}  // namespace dx::ui
