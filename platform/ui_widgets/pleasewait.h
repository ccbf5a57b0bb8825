#pragma once
// The please-wait window ("Upozornění"): shown, not modal, on top, while a
// long command of the main window runs. Closing it by hand asks first
// (through the user-interaction service); a yes only hides it, the command
// that showed it frees it.
#include <QWidget>

class QLabel;

class TFSpPracuj : public QWidget {
public:
    // The first line's standard text.
    static const QString& DefaultText();

    explicit TFSpPracuj(QWidget* parent = nullptr);
    ~TFSpPracuj() override;

    QLabel* Label1() const { return m_label1; }
    QLabel* Label2() const { return m_label2; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_label1;
    QLabel* m_label2;
};
