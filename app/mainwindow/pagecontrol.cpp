/*
 * Routes the user's page changes on a QTabWidget through one gate, ChangePage, where a handler can
 * veto them. The event filter catches mouse, wheel and key events before Qt acts on them, works
 * out a target page, with NextPage for keys, and hands it to ChangePage. Events it consumes never
 * reach Qt's own switching code, which would bypass the handlers. SetActivePage and SetPageVisible
 * go straight to Qt and run neither handler.
 */
#include "app/mainwindow/pagecontrol.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent)
{
    // Every change the user makes goes through ChangePage, so that it can
    // be refused: clicks, keys and the wheel on the tab bar, and the page
    // keys of the tab widget itself.
    tabBar()->installEventFilter(this);
    installEventFilter(this);
}

TPageControl::~TPageControl() = default;

bool TPageControl::ChangePage(QWidget* page)
{
    const int index = page ? indexOf(page) : -1;
    // These checks come before OnChanging, so a move that cannot happen never prompts the handler.
    if (index < 0 || page == currentWidget() || !isTabVisible(index) || !isTabEnabled(index)) return false;
    bool allow = true;
    if (OnChanging) OnChanging(allow);
    if (!allow) return false;
    // Looks the page up again by pointer, so the index taken before OnChanging ran is not relied
    // on.
    setCurrentWidget(page);
    if (OnChange) OnChange();
    return true;
}

void TPageControl::SetActivePage(QWidget* page)
{
    if (page && indexOf(page) >= 0) setCurrentWidget(page);
}

void TPageControl::SetPageVisible(QWidget* page, bool visible)
{
    const int index = page ? indexOf(page) : -1;
    // If hiding the current page makes Qt select another one, OnChanging and OnChange still do not
    // run.
    if (index >= 0) setTabVisible(index, visible);
}

bool TPageControl::PageVisible(QWidget* page) const
{
    const int index = page ? indexOf(page) : -1;
    return index >= 0 && isTabVisible(index);
}

namespace {

// The next visible, enabled page from index in direction step (wrapping
// when wrap is set); -1 when there is none.
int NextPage(const QTabWidget& tabs, int index, int step, bool wrap)
{
    const int n = tabs.count();
    // Stops at n - 1 steps, so a wrapping search never comes back to the page it started from.
    for (int i = 1; i < n; ++i) {
        int j = index + step * i;
        // The added n keeps the remainder from going negative: with 4 pages, stepping back from 0
        // gives -1, then 3.
        if (wrap)
            j = ((j % n) + n) % n;
        else if (j < 0 || j >= n)
            return -1;
        if (tabs.isTabVisible(j) && tabs.isTabEnabled(j)) return j;
    }
    return -1;
}

}  // namespace

bool TPageControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tabBar()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return true;
            const int index = tabBar()->tabAt(mouse->position().toPoint());
            // Pressing the current tab or empty bar space changes nothing, but the press is still
            // consumed.
            if (index >= 0 && index != currentIndex()) ChangePage(widget(index));
            return true;
        }
        case QEvent::Wheel:
            return true;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            int target = -1;
            // Home and End start just outside the range: with 3 pages, -1 + 1 tries page 0 first
            // and 3 - 1 tries page 2.
            if (key == Qt::Key_Left || key == Qt::Key_Up)
                target = NextPage(*this, currentIndex(), -1, false);
            else if (key == Qt::Key_Right || key == Qt::Key_Down)
                target = NextPage(*this, currentIndex(), 1, false);
            else if (key == Qt::Key_Home)
                target = NextPage(*this, -1, 1, false);
            else if (key == Qt::Key_End)
                target = NextPage(*this, count(), -1, false);
            else
                break;
            if (target >= 0) ChangePage(widget(target));
            // Consumed even when refused or without a target, or the tab bar would move by itself.
            return true;
        }
        default:
            break;
        }
    } else if (watched == this && event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const bool ctrl = keyEvent->modifiers() & Qt::ControlModifier;
        int step = 0;
        // Shift+Tab arrives from Qt as Key_Backtab, hence the separate key for stepping back.
        if (ctrl && (keyEvent->key() == Qt::Key_Tab || keyEvent->key() == Qt::Key_PageDown))
            step = 1;
        else if (ctrl && (keyEvent->key() == Qt::Key_Backtab || keyEvent->key() == Qt::Key_PageUp))
            step = -1;
        if (step != 0) {
            const int target = NextPage(*this, currentIndex(), step, true);
            if (target >= 0) ChangePage(widget(target));
            return true;
        }
    }
    return QTabWidget::eventFilter(watched, event);
}
