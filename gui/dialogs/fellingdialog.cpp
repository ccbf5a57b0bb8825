/*
 * Builds a small modal form with three percentage fields and keeps a flag that tells whether it
 * was confirmed. The constructor lays out one row per field from parallel arrays, and showEvent
 * clears the flag so that the same form can be run again.
 */
#include "gui/dialogs/fellingdialog.h"

#include "platform/ui_widgets/fonts.h"
#include "platform/ui_widgets/formparts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TFVypMaj::TFVypMaj(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FVypMaj"));
    setWindowTitle(QStringLiteral("Způsob výpočtu maximální těžby majitele"));
    setFont(dx::ui::DialogFont());
    resize(573, 215);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // These arrays are read by the same row index, so their order must match the assignments of
    // m_predm, m_mytni and m_celk after the loop.
    const char* captions[]
        = {"Navýšit těžbu předmýtní o", "Navýšit těžbu mýtní o ", "Navýšit těžbu celkem o "};
    const char* editNames[] = {"EdPredm", "EdMytni", "EdCelk"};
    const char* labelNames[] = {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6"};
    QLineEdit* edits[3];
    for (int row = 0; row < 3; ++row) {
        m_labels[row] = dx::ui::NamedLabel(labelNames[row], QString::fromUtf8(captions[row]), this);
        edits[row] = new QLineEdit(QStringLiteral("0"), this);
        edits[row]->setObjectName(QString::fromLatin1(editNames[row]));
        // Whole percentages only (digits, a leading minus; no separators).
        edits[row]->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,6}")), edits[row]));
        edits[row]->setMaximumWidth(80);
        // Captions take places 0 to 2 and percent signs 3 to 5, so row 1 uses labels 1 and 4.
        m_labels[row + 3] = dx::ui::NamedLabel(labelNames[row + 3], QStringLiteral("%"), this);
        grid->addWidget(m_labels[row], row, 0);
        grid->addWidget(edits[row], row, 1);
        grid->addWidget(m_labels[row + 3], row, 2);
    }
    // The empty fourth column takes the spare width and keeps the fields next to their captions.
    grid->setColumnStretch(3, 1);
    m_predm = edits[0];
    m_mytni = edits[1];
    m_celk = edits[2];
    layout->addLayout(grid);
    layout->addStretch();

    m_ok = dx::ui::NamedButton("OKBtn", QStringLiteral("Provést"), this);
    m_ok->setDefault(true);
    m_cancel = dx::ui::NamedButton("CancelBtn", QStringLiteral("Opustit"), this);
    layout->addLayout(dx::ui::CentredButtonRow({m_ok, m_cancel}));
    dx::ui::ConnectOkCancel(this, m_ok, m_cancel, vybrano);
}

void TFVypMaj::showEvent(QShowEvent* event)
{
    // Only the flag is reset; percentages typed in an earlier run stay in the fields.
    vybrano = false;
    QDialog::showEvent(event);
}
