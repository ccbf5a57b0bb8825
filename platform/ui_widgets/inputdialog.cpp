/*
 * Lays out a box with two text fields and reports the outcome through one flag. The constructor
 * builds the widgets once, while showEvent resets the flag and the focus at each showing. The same
 * object can therefore be run repeatedly, and the texts typed earlier stay in the fields.
 */
#include "platform/ui_widgets/inputdialog.h"

#include "platform/ui_widgets/fonts.h"
#include "platform/ui_widgets/formparts.h"
#include "platform/ui_widgets/placement.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dx::ui {

TFdotazZad::TFdotazZad(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FdotazZad"));
    setFont(DialogFont(11, true));
    setMinimumWidth(505);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    QVBoxLayout* fields = nullptr;
    m_bevel = AddBevel(this, layout, 137, fields);
    const char* names[] = {"Label1", "Label2", "Label3", "Label4"};
    for (int i = 0; i < 4; ++i) m_labels[i] = NamedLabel(names[i], QString(), m_bevel);
    m_edit1 = new QLineEdit(QStringLiteral("Edit1"), m_bevel);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit2 = new QLineEdit(QStringLiteral("Edit1"), m_bevel);
    m_edit2->setObjectName(QStringLiteral("Edit2"));
    // The order of this list is the order from top to bottom inside the bevel.
    for (QWidget* w : std::initializer_list<QWidget*> {
             m_labels[0], m_labels[1], m_edit1, m_labels[2], m_labels[3], m_edit2})
        fields->addWidget(w);

    m_check = new QCheckBox(QStringLiteral("CheckBox1"), this);
    m_check->setObjectName(QStringLiteral("CheckBox1"));
    // An explicit hide outlasts the showing of the parent, and the layout gives a hidden widget no
    // room.
    m_check->hide();
    layout->addWidget(m_check);

    m_ok = NamedButton("OKBtn", QStringLiteral("Aplikuj"), this);
    m_cancel = NamedButton("CancelBtn", QStringLiteral("Storno"), this);
    layout->addLayout(CentredButtonRow({m_ok, m_cancel}));
    ConnectOkCancel(this, m_ok, m_cancel, odpoved);
}

void TFdotazZad::showEvent(QShowEvent* event)
{
    // Cleared before the box appears, so an "Aplikuj" from an earlier run cannot pass for an
    // answer to this one.
    odpoved = false;
    QDialog::showEvent(event);
    CentreOnScreen(this);
    m_cancel->setFocus();
}

}  // namespace dx::ui
