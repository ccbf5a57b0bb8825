#pragma once
// The question box of the program: up to three lines of question and the
// buttons "Ano" and "Ne", with "Ano všem" and "Ne všem" for a caller that
// shows them. The focus starts on "Ne", so Enter alone never says yes.
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace dx::ui {

class TdotazF1 : public QDialog {
public:
    explicit TdotazF1(QWidget* parent = nullptr);

    // The answer is yes ("Ano", "Ano všem").
    bool odpoved = false;
    // The answer holds for the remaining questions of the same kind ("Ano
    // všem", "Ne všem").
    bool vsem = false;

    // Puts the lines of text into Label1, Label2 and Label3 (lines past the
    // third go to Label3 too).
    void setText(const QString& text);
    // A button chose the answer; false after a close by the frame, Escape
    // or the cancel button.
    bool answered() const { return m_answered; }

    QFrame* Bevel1() const { return m_bevel; }
    QLabel* Label1() const { return m_labels[0]; }
    QLabel* Label2() const { return m_labels[1]; }
    QLabel* Label3() const { return m_labels[2]; }
    QPushButton* OKBtn() const { return m_ok; }
    QPushButton* CancelBtn() const { return m_cancel; }
    // Hidden until a caller shows them.
    QPushButton* ButAnoVsem() const { return m_yesToAll; }
    QPushButton* ButNeVsem() const { return m_noToAll; }
    // "Storno", hidden: for a question that may be cancelled; it closes the
    // box without an answer.
    QPushButton* ButStorno() const { return m_storno; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* addButton(const char* name, const QString& caption, bool yes, bool all);

    QFrame* m_bevel;
    QLabel* m_labels[3];
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_yesToAll;
    QPushButton* m_noToAll;
    QPushButton* m_storno;
    bool m_answered = false;
};

}  // namespace dx::ui
