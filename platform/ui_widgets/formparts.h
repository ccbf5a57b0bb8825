#pragma once
// Parts the program's small forms are built of.
#include <QString>

#include <initializer_list>

class QBoxLayout;
class QDialog;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace dx::ui {

// A sunken framed panel of at least minimumHeight pixels, added to layout;
// its own layout (returned through `inside`) stacks what is put in it.
QFrame* AddBevel(QWidget* form, QBoxLayout* layout, int minimumHeight, QVBoxLayout*& inside);

// The widget with its object name set (any QObject); returns the widget.
template <class W> W* Named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A label or push button with its object name (owned by parent).
QLabel* NamedLabel(const char* name, const QString& text, QWidget* parent);
QPushButton* NamedButton(const char* name, const QString& caption, QWidget* parent);

// A row of buttons, centred.
QHBoxLayout* CentredButtonRow(std::initializer_list<QPushButton*> buttons);

// The accepting and the cancelling button of a dialog: each sets `chosen`
// (true for ok) and closes the dialog. `chosen` must outlive the buttons.
void ConnectOkCancel(QDialog* dialog, QPushButton* ok, QPushButton* cancel, bool& chosen);

}  // namespace dx::ui
