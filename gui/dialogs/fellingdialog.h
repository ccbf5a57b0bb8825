#pragma once
// The dialog that asks by how many percent the owners' felling limits are
// raised before their maximum felling is computed: three whole-number
// percentages (pre-final, final, total felling), "Provést" and "Opustit".
// The caller runs it modally and, when `vybrano` is set, reads the texts of
// EdPredm, EdMytni and EdCelk.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TFVypMaj : public QDialog {
public:
    explicit TFVypMaj(QWidget* parent = nullptr);

    // The dialog was left with "Provést"; closing it any other way (the
    // frame, Escape, "Opustit") leaves it false.
    bool vybrano = false;

    QLabel* Label1() const { return m_labels[0]; }
    QLabel* Label2() const { return m_labels[1]; }
    QLabel* Label3() const { return m_labels[2]; }
    QLineEdit* EdPredm() const { return m_predm; }
    QLineEdit* EdMytni() const { return m_mytni; }
    QLineEdit* EdCelk() const { return m_celk; }
    QPushButton* OKBtn() const { return m_ok; }
    QPushButton* CancelBtn() const { return m_cancel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_labels[6];
    QLineEdit* m_predm;
    QLineEdit* m_mytni;
    QLineEdit* m_celk;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
