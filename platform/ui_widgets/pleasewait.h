#pragma once
// The please-wait window ("Upozornění"): shown, not modal, on top, while a
// long command of the main window runs. Closing it by hand asks first.
#include <QDialog>

class TFSpPracuj : public QDialog {
public:
    explicit TFSpPracuj(QWidget* parent = nullptr);
    ~TFSpPracuj() override;

protected:
    void closeEvent(QCloseEvent* event) override;
};
