#include "gui/dialogs/fellingdialog.h"

#include "platform/ui_widgets/fonts.h"

#include <QGridLayout>
#include <QHBoxLayout>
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
    const char* captions[]
        = {"Navýšit těžbu předmýtní o", "Navýšit těžbu mýtní o ", "Navýšit těžbu celkem o "};
    const char* editNames[] = {"EdPredm", "EdMytni", "EdCelk"};
    QLineEdit* edits[3];
    for (int row = 0; row < 3; ++row) {
        m_labels[row] = new QLabel(QString::fromUtf8(captions[row]), this);
        m_labels[row]->setObjectName(QStringLiteral("Label%1").arg(row + 1));
        edits[row] = new QLineEdit(QStringLiteral("0"), this);
        edits[row]->setObjectName(QString::fromLatin1(editNames[row]));
        // Whole percentages only (digits, a leading minus; no separators).
        edits[row]->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,6}")), edits[row]));
        edits[row]->setMaximumWidth(80);
        m_labels[row + 3] = new QLabel(QStringLiteral("%"), this);
        m_labels[row + 3]->setObjectName(QStringLiteral("Label%1").arg(row + 4));
        grid->addWidget(m_labels[row], row, 0);
        grid->addWidget(edits[row], row, 1);
        grid->addWidget(m_labels[row + 3], row, 2);
    }
    grid->setColumnStretch(3, 1);
    m_predm = edits[0];
    m_mytni = edits[1];
    m_celk = edits[2];
    layout->addLayout(grid);
    layout->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("Provést"), this);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Opustit"), this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        vybrano = true;
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        vybrano = false;
        reject();
    });
}

void TFVypMaj::showEvent(QShowEvent* event)
{
    vybrano = false;
    QDialog::showEvent(event);
}
