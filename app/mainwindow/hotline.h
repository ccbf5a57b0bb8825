#pragma once
// The support window "Horká linka": how to reach the program's support.
#include <QDialog>

class TFSpHorTel : public QDialog {
public:
    explicit TFSpHorTel(QWidget* parent = nullptr);
};
