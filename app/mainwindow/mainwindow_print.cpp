// The management book's commands of the main window: the preview of the
// current stand group, the prints of the current stand and stand group,
// the book with map sheets for a run of stands, and the bulk print of
// every stand group into files.
#include "app/mainwindow/mainwindow.h"

#include <QGuiApplication>
#include <QScreen>

void TFVyrWie::VytvorOvladaniTisku() { }

QSize TFVyrWie::VelikostObrazovky() const
{
    if (m_velikostObrazovky.isValid()) return m_velikostObrazovky;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(1920, 1080);
}

void TFVyrWie::ButZobrClick() { }
void TFVyrWie::ButTiskClick() { }
void TFVyrWie::ButTiskPorClick() { }
void TFVyrWie::iskKnihyaMapy1Click() { }
void TFVyrWie::tiskniPorostKnihuIMapu(int, int) { }
void TFVyrWie::ButHromTiskPSKClick() { }
