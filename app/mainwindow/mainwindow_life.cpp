#include "app/mainwindow/mainwindow.h"

#include <QCloseEvent>
#include <QKeyEvent>

void TFVyrWie::FormCreate() { VytvorGridy(); }
void TFVyrWie::FormShow() { }
void TFVyrWie::ukonciForm() { }
void TFVyrWie::creaShowSpPracuj() { }
void TFVyrWie::FSpPracujUkonci() { }
TFSpPracuj* TFVyrWie::PleaseWait() { return nullptr; }
void TFVyrWie::FormKeyDown(int, Qt::KeyboardModifiers) { }
void TFVyrWie::ButKonecClick() { close(); }
void TFVyrWie::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}
void TFVyrWie::closeEvent(QCloseEvent* event)
{
    if (!m_closed) {
        m_closed = true;
        ukonciForm();
    }
    QMainWindow::closeEvent(event);
}
void TFVyrWie::keyPressEvent(QKeyEvent* event) { QMainWindow::keyPressEvent(event); }
bool TFVyrWie::eventFilter(QObject* watched, QEvent* event)
{
    return QMainWindow::eventFilter(watched, event);
}
