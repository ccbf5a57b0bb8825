#pragma once
// The windows of the text dialogs of sheets over Qt widgets: the
// variable-texts window "Nastavení proměnných textů" (a grid of names and
// texts with "Potvrzení" and "Storno", whose popup item "Nastavení písma"
// chooses the grid's font) and the edit of a text block's lines with OK
// and cancel. InstallScriptForms installs them for the text dialogs.
#include "gis/views/textblocks.h"

#include <QDialog>
#include <QFont>

#include <functional>
#include <optional>

class QPlainTextEdit;
class QTableWidget;

// The variable-texts window: at least nine rows, one per text, the names
// in the first column and the texts in the second; the second column
// takes what is left of the width.
class Tf_AskForText : public QDialog {
public:
    static constexpr int kMinRows = 9;
    Tf_AskForText(const QStringList& names, const QStringList& texts, QWidget* parent = nullptr);
    QTableWidget* Grid() const { return m_grid; }
    // The second column of the first count rows.
    QStringList Texts(int count) const;
    // The popup item's font dialog (replaceable by tests): the chosen font,
    // or none when the user left it.
    std::function<std::optional<QFont>(const QFont&)> ChooseFont;
    void ApplyFontChoice();

private:
    QTableWidget* m_grid = nullptr;
};

// The edit of a text block's lines.
class TD_txtblkForm : public QDialog {
public:
    TD_txtblkForm(const QString& caption, const QStringList& lines, QWidget* parent = nullptr);
    QPlainTextEdit* Edit() const { return m_edit; }
    QStringList Lines() const;

private:
    QPlainTextEdit* m_edit = nullptr;
};

// Installs the windows above for the text dialogs.
void InstallTextForms();
