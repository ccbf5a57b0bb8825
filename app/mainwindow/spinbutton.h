#pragma once
// A spin button of the record header: two small arrows, up (previous
// record) and down (next record), each with its own handler.
#include <QWidget>

#include <functional>

class QToolButton;

class TSpinButton : public QWidget {
public:
    explicit TSpinButton(QWidget* parent = nullptr);

    std::function<void()> OnUpClick;
    std::function<void()> OnDownClick;
    QToolButton* UpButton() const { return m_up; }
    QToolButton* DownButton() const { return m_down; }

private:
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
};
