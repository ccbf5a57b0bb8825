/*
 * Sends beeps and messages to the user-interaction service, puts status texts into a control, and
 * reads the program's file version.
 */
#include "forest/codes/userfeedback.h"

#include "core/model/element.h"
#include "core/text/fileversion.h"
#include "platform/ui/userinteraction.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QVariant>

void Beep32Times()
{
    for (int i = 0; i < 32; ++i) dx::ui::ui().beep();
}

void ShowMessageAfterBeeps(const QString& text)
{
    Beep32Times();
    dx::ui::ui().message(text);
}

void ShowStatusText(const QString& text, QObject* edit)
{
    if (edit) {
        edit->setProperty("text", text);
        // An object without a visible property yields an invalid QVariant, which reads as false,
        // so no repaint is asked for.
        if (edit->property("visible").toBool()) QMetaObject::invokeMethod(edit, "repaint");
    }
    ProcessPendingMessages();
}

QString GetExeFileVersion()
{
    TFileVersion v;
    v.SetFileName(dx::build::VersionRecordFile());
    return v.FileVersion();
}
