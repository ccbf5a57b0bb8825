#pragma once
// The program's own yes/no question box: a bold, read-only memo with the
// question and the buttons "&Ano" (result 6) and "&Ne" (result 7).
#include <QDialog>

class QFrame;
class QPlainTextEdit;
class QPushButton;

namespace dx::ui {

class TAnoNeDialog : public QDialog {
public:
    // Dialog results of the two buttons.
    static constexpr int mrYes = 6;
    static constexpr int mrNo = 7;

    explicit TAnoNeDialog(QWidget* parent = nullptr);

    // Appends the text as a new line of the memo.
    void setText(const QString& text);

    QFrame* Bevel1() const { return m_bevel; }
    QPlainTextEdit* Memo() const { return m_memo; }
    QPushButton* BitBtn1() const { return m_yes; }
    QPushButton* BitBtn2() const { return m_no; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QFrame* m_bevel;
    QPlainTextEdit* m_memo;
    QPushButton* m_yes;
    QPushButton* m_no;
};

}  // namespace dx::ui
