#pragma once
// A widget of the window by its object name, as the tabs name them; none.
// A click on a control as a person gives it.
#include <QCoreApplication>
#include <QLatin1String>
#include <QTest>
#include <QWidget>

template <class W = QWidget> W* PrvekOkna(const QWidget& okno, const char* name)
{
    return okno.findChild<W*>(QLatin1String(name));
}

// Clicks the control as a person does: a window shown is made the active
// one first (as the window manager does for a click), then the mouse is
// pressed and released at the control's centre, so that a control taking
// the focus by a click takes it and the one that had it is left (its edit
// ends and is checked) before the click's command runs.
inline void KlikniJakoClovek(QWidget* w)
{
    if (!w) return;
    if (QWidget* okno = w->window(); okno->isVisible() && !okno->isActiveWindow()) {
        okno->activateWindow();
        (void)QTest::qWaitForWindowActive(okno, 2000);
    }
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QCoreApplication::processEvents();
}
