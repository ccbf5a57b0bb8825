#pragma once
// Helpers of the widget tests: acting on a modal dialog from inside its
// exec(), and finding buttons by caption.
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace dx::ui::test {

// Runs `action` on the modal dialog once it is open (inside its exec).
// The polling timer belongs to the application, so one whose dialog never
// opened is still freed with it.
inline void onModal(std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            timer->setInterval(10);
            return;
        }
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start(0);
}

// The dialog's button with this caption, hidden or not; null when none.
inline QPushButton* buttonWithText(QWidget* dialog, const QString& text)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

}  // namespace dx::ui::test
