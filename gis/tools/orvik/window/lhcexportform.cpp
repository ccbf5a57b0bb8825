/*
 * Shows the fields of a TExportLHCForm in a modal Qt dialog. The constructor copies the form into
 * the widgets, and accept copies the widgets back, so Storno leaves the form as it was.
 * InstallExportLHCWindow hands the export dialog a function that runs this window and tells
 * whether it ended with OK. The form is held by reference and must outlive the window.
 */
#include "gis/tools/orvik/window/lhcexportform.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TExportLHCDialog_Form::TExportLHCDialog_Form(TExportLHCForm& form, QWidget* parent)
    : QDialog(parent), m_form(form)
{
    setWindowTitle(QStringLiteral("ExportLHCDialog_Form"));
    setObjectName(QStringLiteral("ExportLHCDialog_Form"));
    auto* main = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    main->addLayout(grid);

    grid->addWidget(new QLabel(QStringLiteral("Blok :"), this), 0, 0);
    m_block = new QLineEdit(form.Block, this);
    m_block->setObjectName(QStringLiteral("ed_Block"));
    m_block->setMinimumWidth(360);
    grid->addWidget(m_block, 0, 1, 1, 3);
    m_blockButton = new QPushButton(QStringLiteral("..."), this);
    m_blockButton->setObjectName(QStringLiteral("bt_Block"));
    grid->addWidget(m_blockButton, 0, 4);

    m_backup = new QCheckBox(QString::fromUtf8("Zálohovat původní bloky"), this);
    m_backup->setObjectName(QStringLiteral("cb_Backup"));
    m_backup->setChecked(form.Backup);
    grid->addWidget(m_backup, 1, 1);
    auto* suffixLabel = new QLabel(QStringLiteral("Koncovka:"), this);
    grid->addWidget(suffixLabel, 1, 2);
    m_suffix = new QLineEdit(form.BackupName, this);
    m_suffix->setObjectName(QStringLiteral("ed_BackupName"));
    grid->addWidget(m_suffix, 1, 3);
    // The backup is given by the script that runs the dialog.
    for (QWidget* w : {static_cast<QWidget*>(m_backup), static_cast<QWidget*>(suffixLabel),
             static_cast<QWidget*>(m_suffix)})
        w->setEnabled(false);

    grid->addWidget(new QLabel(QString::fromUtf8("Složka řídících souborů :"), this), 2, 0);
    m_control = new QLineEdit(form.ControlDirectory, this);
    m_control->setObjectName(QStringLiteral("ed_ControlDirectory"));
    grid->addWidget(m_control, 2, 1, 1, 3);
    m_controlButton = new QPushButton(QStringLiteral("..."), this);
    m_controlButton->setObjectName(QStringLiteral("bt_ControlDirectory"));
    grid->addWidget(m_controlButton, 2, 4);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    // The default button, so Enter in a text field works as OK.
    m_ok->setDefault(true);
    auto* storno = new QPushButton(QStringLiteral("Storno"), this);
    buttons->addWidget(m_ok);
    buttons->addWidget(storno);
    main->addLayout(buttons);

    connect(m_blockButton, &QPushButton::clicked, this, [this] { Pick(m_block); });
    connect(m_controlButton, &QPushButton::clicked, this, [this] { Pick(m_control); });
    // QDialog::accept is virtual, so the click reaches the override below, which fills the form
    // first.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(storno, &QPushButton::clicked, this, &QDialog::reject);
}

void TExportLHCDialog_Form::Pick(QLineEdit* field)
{
    // The field's text is passed as the starting folder. With no folder chosen the field keeps its
    // text; a chosen one reaches the form in accept.
    if (const auto chosen = TExportLHCForm::PickDirectory(field->text())) field->setText(*chosen);
}

void TExportLHCDialog_Form::accept()
{
    // Copied before the base call, which emits accepted and finished, so a slot on those signals
    // finds the form filled. The backup widgets are disabled, so the user cannot change the two
    // values they give back.
    m_form.Block = m_block->text();
    m_form.Backup = m_backup->isChecked();
    m_form.BackupName = m_suffix->text();
    m_form.ControlDirectory = m_control->text();
    QDialog::accept();
}

void InstallExportLHCWindow()
{
    SetExportLHCShow([](TExportLHCForm& form) {
        // Parented to the main window, which centres the dialog on it.
        TExportLHCDialog_Form window(form, QApplication::activeWindow());
        // Escape or closing the window rejects the dialog too, and counts as Storno.
        return window.exec() == QDialog::Accepted;
    });
}
