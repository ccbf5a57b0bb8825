#pragma once
// The Qt widgets of the dialogs and controls that scripts build: the dialog
// window with its bottom panel of the OK and cancel buttons, and one widget
// per standard control. Each is a QWidget and the window part its tool
// knows, so a control placed into any window part that is a QWidget (or
// that names its client widget through TQtClientArea) shows inside it.
#include "gis/controls/scriptcontrols.h"

#include <QSize>
#include <QString>

class QWidget;

// A control of the class W put into a window by hand: a child of parent
// with that object name and place, shown.
template <class W> W* MakeControl(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    widget->show();
    return widget;
}

// A window part whose controls go into a widget of its own rather than into
// itself (the dialog's area above its buttons, a scroll box's contents).
class TQtClientArea {
public:
    virtual ~TQtClientArea() = default;
    virtual QWidget* ClientWidget() = 0;
};

// The widget controls of a window part go into; none when it has none.
QWidget* ClientWidgetOf(TWindowPart* part);

// Moves the anchored window parts among the children of a widget resized
// from the old size, then lays out the aligned ones again (an invalid old
// size: only the aligned ones).
void LayOutChildren(QWidget* parent, const QSize& oldSize);

// Makes dialog tools and control tools get these windows and controls
// (the windowed program calls it once at start).
void InstallScriptForms();
