/*
 * Stacks two arrow buttons without margins or gaps and passes each click to the handler its owner
 * assigned; the handler is looked up at click time, and an unset one makes the click do nothing.
 */
#include "app/mainwindow/spinbutton.h"

#include <QToolButton>
#include <QVBoxLayout>

TSpinButton::TSpinButton(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    QObject::connect(m_up, &QToolButton::clicked, this, [this] {
        if (OnUpClick) OnUpClick();
    });
    QObject::connect(m_down, &QToolButton::clicked, this, [this] {
        if (OnDownClick) OnDownClick();
    });
}
