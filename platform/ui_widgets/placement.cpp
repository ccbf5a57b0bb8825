/*
 * Centres a window by its outer frame, title bar included, and leaves it in place when there is no
 * screen.
 */
#include "platform/ui_widgets/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace dx::ui {

void CentreOnScreen(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

}  // namespace dx::ui
