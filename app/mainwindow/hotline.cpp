/*
 * Builds a modal dialog that stacks a support text above a single OK button.
 */
#include "app/mainwindow/hotline.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

TFSpHorTel::TFSpHorTel(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Horká linka"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* text
        = new QLabel(QStringLiteral("Podpora uživatelů programu Dendrix\n\n"
                                    "Dotazy a hlášení chyb přijímá správce programu ve vaší organizaci.\n"
                                    "Připojte popis kroků, které k chybě vedly, a soubor dvx.ini."));
    text->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // The button box only emits a signal and closes nothing itself; without this connection OK
    // would leave the modal dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}
