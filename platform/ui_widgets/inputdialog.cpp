#include "platform/ui_widgets/inputdialog.h"

#include "platform/ui_widgets/fonts.h"
#include "platform/ui_widgets/placement.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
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
    m_bevel = new QFrame(this);
    m_bevel->setObjectName(QStringLiteral("Bevel1"));
    m_bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    m_bevel->setMinimumHeight(137);
    auto* fields = new QVBoxLayout(m_bevel);
    fields->setContentsMargins(8, 4, 8, 4);
    fields->setSpacing(2);
    const char* names[] = {"Label1", "Label2", "Label3", "Label4"};
    for (int i = 0; i < 4; ++i) {
        m_labels[i] = new QLabel(m_bevel);
        m_labels[i]->setObjectName(QString::fromLatin1(names[i]));
    }
    m_edit1 = new QLineEdit(QStringLiteral("Edit1"), m_bevel);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit2 = new QLineEdit(QStringLiteral("Edit1"), m_bevel);
    m_edit2->setObjectName(QStringLiteral("Edit2"));
    for (QWidget* w : {static_cast<QWidget*>(m_labels[0]), static_cast<QWidget*>(m_labels[1]),
             static_cast<QWidget*>(m_edit1), static_cast<QWidget*>(m_labels[2]),
             static_cast<QWidget*>(m_labels[3]), static_cast<QWidget*>(m_edit2)})
        fields->addWidget(w);
    layout->addWidget(m_bevel);

    m_check = new QCheckBox(QStringLiteral("CheckBox1"), this);
    m_check->setObjectName(QStringLiteral("CheckBox1"));
    m_check->hide();
    layout->addWidget(m_check);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("Aplikuj"), this);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    m_cancel = new QPushButton(QStringLiteral("Storno"), this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        odpoved = true;
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        odpoved = false;
        reject();
    });
}

void TFdotazZad::showEvent(QShowEvent* event)
{
    odpoved = false;
    QDialog::showEvent(event);
    CentreOnScreen(this);
    m_cancel->setFocus();
}

}  // namespace dx::ui
