#pragma once
// A widget of the window by its object name, as the tabs name them; none.
#include <QLatin1String>
#include <QWidget>

template <class W = QWidget> W* PrvekOkna(const QWidget& okno, const char* name)
{
    return okno.findChild<W*>(QLatin1String(name));
}
