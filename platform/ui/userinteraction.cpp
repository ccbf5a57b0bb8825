/*
 * Keeps the current user-interaction service in one shared pointer, where null stands for a
 * built-in HeadlessUi. Callers reach it through ui() and replace it with setUi(). The base
 * versions of some interactions are built on simpler virtual ones, so a derived service still
 * answers them.
 */
#include "platform/ui/userinteraction.h"

#include "platform/ui/headlessui.h"

#include <atomic>

namespace dx::ui {

namespace {

HeadlessUi& defaultService()
{
    // Created on first use and kept until the program ends.
    static HeadlessUi service;
    return service;
}

std::atomic<UserInteraction*> g_service {nullptr};

}  // namespace

Answer UserInteraction::askYesNoCancel(const QString& text, const QString& caption)
{
    switch (askFourButton(text, true, caption)) {
    case Answer::Yes:
    case Answer::YesToAll:
        return Answer::Yes;
    case Answer::No:
    case Answer::NoToAll:
        return Answer::No;
    case Answer::Cancel:
        break;
    }
    return Answer::Cancel;
}

std::optional<QStringList> UserInteraction::chooseFiles(
    const QString& caption, const QString& startFolder, const QString& mask)
{
    const std::optional<QString> file = chooseFile(caption, startFolder, mask);
    if (!file) return std::nullopt;
    return QStringList {*file};
}

UserInteraction& ui()
{
    UserInteraction* service = g_service.load();
    return service ? *service : defaultService();
}

void UserInteraction::showHelp(const QString& topic)
{
    message(QStringLiteral("Nápověda k tématu ") + topic + QStringLiteral(" není k dispozici."));
}

UserInteraction* setUi(UserInteraction* service)
{
    // Ownership stays with the caller, who must keep the service alive while installed.
    UserInteraction* previous = g_service.exchange(service);
    return previous ? previous : &defaultService();
}

QString FormHelpTopic(const QString& formClassName, const QObject* form, const QObject* activeControl)
{
    // Stops before the form, so its own name never enters the topic.
    for (const QObject* o = activeControl; o && o != form; o = o->parent()) {
        const QString name = o->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            return formClassName + QLatin1Char('_') + name;
    }
    return formClassName;
}

}  // namespace dx::ui

bool ShowAnoNeDialog(const QString& text) { return dx::ui::ui().askAnoNe(text); }
