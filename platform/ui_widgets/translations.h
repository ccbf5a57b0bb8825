#pragma once
// Qt's own texts in Czech, like the program's own: the standard buttons
// ("Yes", "No", "Cancel"), the file and folder dialogs and the print
// dialog speak the language of the forms around them.

namespace dx::ui {

// Installs Qt's Czech translation (qtbase_cs from Qt's translations folder)
// in the application, once; true when it is installed. Without the
// translation files (package qt6-translations-l10n) Qt's texts stay English
// and the answer is false.
bool InstallQtTranslations();
// Takes the translation out again (nothing when it is not installed).
void RemoveQtTranslations();

}  // namespace dx::ui
