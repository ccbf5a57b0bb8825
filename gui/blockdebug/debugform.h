#pragma once
// The debugger window of a block-structured program: the source with its
// line numbers, the line the program stopped at and the lines with
// breakpoints marked; the variables of the stop; buttons to run, step,
// continue and stop. The program runs on its own thread; the window hears
// of its stops through the program's debug messages, which it takes to
// its own thread, and reads the variables while the program waits.
#include "script/block/debug.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;

class TOilDebugForm : public QWidget {
public:
    // The program is the caller's and must outlive the window; the source
    // lines are those it was compiled from (its statements' source lines
    // count from 0).
    TOilDebugForm(TDBOilProgram* program, const QStringList& source, QWidget* parent = nullptr);
    ~TOilDebugForm() override;

    // Sets or takes away the breakpoint on a source line (from 0); false
    // when the line holds no statement.
    bool ToggleBreakPoint(int line);
    bool HasBreakPoint(int line) const;
    // The source line the program waits at, -1 while it does not wait.
    int StopLine() const { return m_stopLine; }
    QString Status() const;

    QPushButton* RunButton() const { return m_run; }
    QPushButton* StepButton() const { return m_step; }
    QPushButton* ContinueButton() const { return m_continue; }
    QPushButton* StopButton() const { return m_stop; }
    QPushButton* BreakButton() const { return m_break; }
    QPlainTextEdit* SourceView() const { return m_source; }
    QTableWidget* VariablesView() const { return m_variables; }

private:
    void OnDebugMessage(int number, int line, const QString& text);
    void OnRun();
    void OnStep();
    void OnContinue();
    void OnStop();
    void OnBreak();
    void CheckEnded();
    void ShowVariables();
    void ShowMarks();
    void SetRunning(bool running);

    TDBOilProgram* m_program;
    TOilDebugListener* m_listener;
    int m_stopLine = -1;
    bool m_running = false;
    QPlainTextEdit* m_source;
    QTableWidget* m_variables;
    QLabel* m_status;
    QPushButton* m_run;
    QPushButton* m_step;
    QPushButton* m_continue;
    QPushButton* m_stop;
    QPushButton* m_break;
    QTimer* m_watch;
};
