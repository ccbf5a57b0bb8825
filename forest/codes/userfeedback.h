#pragma once
// Feedback to the user through the user-interaction service: beeps,
// messages after beeps, status texts in an edit control; the file version
// of the running program.
#include <QString>

class QObject;

void Beep32Times();
void ShowMessageAfterBeeps(const QString& text);
// Puts the text into an edit control (any object with a "text" property;
// repainted when visible), then lets pending messages run.
void ShowStatusText(const QString& text, QObject* edit);
// The file version of the running program.
QString GetExeFileVersion();
