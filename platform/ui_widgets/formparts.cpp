/*
 * Small factories for forms: the widgets they create belong to the parent passed in, and the
 * returned pointers are for further set-up only. Object names are set so that the parts can be
 * found by name.
 */
#include "platform/ui_widgets/formparts.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dx::ui {

QFrame* AddBevel(QWidget* form, QBoxLayout* layout, int minimumHeight, QVBoxLayout*& inside)
{
    auto* bevel = new QFrame(form);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevel->setMinimumHeight(minimumHeight);
    // Made with the bevel as its parent, the layout becomes the bevel's own, and widgets added to
    // it become the bevel's children.
    inside = new QVBoxLayout(bevel);
    inside->setContentsMargins(8, 4, 8, 4);
    inside->setSpacing(2);
    layout->addWidget(bevel);
    return bevel;
}

QLabel* NamedLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QPushButton* NamedButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QHBoxLayout* CentredButtonRow(std::initializer_list<QPushButton*> buttons)
{
    // The row has no owner until the caller adds it to a form's layout. Equal stretches at both
    // ends keep the buttons in the middle.
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons) row->addWidget(b);
    row->addStretch();
    return row;
}

void ConnectOkCancel(QDialog* dialog, QPushButton* ok, QPushButton* cancel, bool& chosen)
{
    // The handlers keep the address of the caller's bool. Leaving the dialog another way, such as
    // with Escape, writes nothing to it, so the caller sets its starting value.
    bool* answer = &chosen;
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, answer] {
        *answer = true;
        dialog->accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog, answer] {
        *answer = false;
        dialog->reject();
    });
}

}  // namespace dx::ui
