#pragma once
// The box that asks for one or two texts: two label lines over Edit1, two
// over Edit2, a check box the caller may show, "Aplikuj" and "Storno". The
// caller fills the labels, hides what it does not need, runs the box and
// reads the fields when `odpoved` is set.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dx::ui {

class TFdotazZad : public QDialog {
public:
    explicit TFdotazZad(QWidget* parent = nullptr);

    // The user applied the texts ("Aplikuj").
    bool odpoved = false;
    // Combo boxes a caller may keep here; the box holds none itself (not
    // owned).
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;

    QFrame* Bevel1() const { return m_bevel; }
    QLabel* Label1() const { return m_labels[0]; }
    QLabel* Label2() const { return m_labels[1]; }
    QLabel* Label3() const { return m_labels[2]; }
    QLabel* Label4() const { return m_labels[3]; }
    QLineEdit* Edit1() const { return m_edit1; }
    QLineEdit* Edit2() const { return m_edit2; }
    // Hidden until a caller shows it.
    QCheckBox* CheckBox1() const { return m_check; }
    QPushButton* OKBtn() const { return m_ok; }
    QPushButton* CancelBtn() const { return m_cancel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QFrame* m_bevel;
    QLabel* m_labels[4];
    QLineEdit* m_edit1;
    QLineEdit* m_edit2;
    QCheckBox* m_check;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

}  // namespace dx::ui
