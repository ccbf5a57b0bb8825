#include "app/mainwindow/pagecontrol.h"

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent) { }
TPageControl::~TPageControl() = default;
bool TPageControl::ChangePage(QWidget* page)
{
    if (!page || page == currentWidget()) return false;
    bool allow = true;
    if (OnChanging) OnChanging(allow);
    if (!allow) return false;
    setCurrentWidget(page);
    if (OnChange) OnChange();
    return true;
}
void TPageControl::SetActivePage(QWidget* page) { setCurrentWidget(page); }
void TPageControl::SetPageVisible(QWidget* page, bool visible) { setTabVisible(indexOf(page), visible); }
bool TPageControl::PageVisible(QWidget* page) const { return isTabVisible(indexOf(page)); }
bool TPageControl::eventFilter(QObject* watched, QEvent* event)
{
    return QTabWidget::eventFilter(watched, event);
}
