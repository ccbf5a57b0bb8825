#pragma once
// The window of the forest-plan map export's dialog over Qt widgets: the
// block field with its "..." button, the backup check box and its suffix
// (shown, not editable), the control-folder field with its "..." button,
// OK and Storno; the fields are those of the dialog's form
// (lhcexportdialog.h), taken back on OK.
#include "gis/exchange/orvik/lhcexportdialog.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TExportLHCDialog_Form : public QDialog {
public:
    TExportLHCDialog_Form(TExportLHCForm& form, QWidget* parent = nullptr);

    QLineEdit* BlockEdit() const { return m_block; }
    QCheckBox* BackupBox() const { return m_backup; }
    QLineEdit* SuffixEdit() const { return m_suffix; }
    QLineEdit* ControlEdit() const { return m_control; }
    QPushButton* BlockButton() const { return m_blockButton; }
    QPushButton* ControlButton() const { return m_controlButton; }
    QPushButton* OKButton() const { return m_ok; }

    void accept() override;

private:
    void Pick(QLineEdit* field);
    TExportLHCForm& m_form;
    QLineEdit* m_block = nullptr;
    QCheckBox* m_backup = nullptr;
    QLineEdit* m_suffix = nullptr;
    QLineEdit* m_control = nullptr;
    QPushButton* m_blockButton = nullptr;
    QPushButton* m_controlButton = nullptr;
    QPushButton* m_ok = nullptr;
};

// Makes the export dialog show this window, centred on the main window.
void InstallExportLHCWindow();
