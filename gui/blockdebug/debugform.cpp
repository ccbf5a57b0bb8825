/*
 * Drives a block program from a window and follows it on the window's thread. OnRun starts the
 * program's thread; stops and errors come back as queued calls to OnDebugMessage, which records
 * the stop line and shows the variables, while a timer polls CheckEnded for the end of the run.
 * OnStep and OnContinue forget the stop before they let the program go. m_running and m_stopLine
 * together decide which buttons work, so the stop line has to be set before SetRunning or
 * ShowMarks is called.
 */
#include "gui/blockdebug/debugform.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

TOilDebugForm::TOilDebugForm(TDBOilProgram* program, const QStringList& source, QWidget* parent)
    : QWidget(parent), m_program(program), m_listener(new TOilDebugListener())
{
    setObjectName(QStringLiteral("OilDebugForm"));
    setWindowTitle(QStringLiteral("Ladění programu ") + program->GetName());
    m_source = new QPlainTextEdit(this);
    m_source->setObjectName(QStringLiteral("Source"));
    m_source->setReadOnly(true);
    m_source->setLineWrapMode(QPlainTextEdit::NoWrap);
    QStringList numbered;
    for (int i = 0; i < source.size(); ++i) numbered << QStringLiteral("%1  %2").arg(i + 1, 4).arg(source[i]);
    m_source->setPlainText(numbered.join(QLatin1Char('\n')));

    m_variables = new QTableWidget(0, 2, this);
    m_variables->setObjectName(QStringLiteral("Variables"));
    m_variables->setHorizontalHeaderLabels({QStringLiteral("Proměnná"), QStringLiteral("Hodnota")});
    m_variables->horizontalHeader()->setStretchLastSection(true);
    m_variables->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Status"));
    m_run = new QPushButton(QStringLiteral("&Spustit"), this);
    m_step = new QPushButton(QStringLiteral("&Krok"), this);
    m_continue = new QPushButton(QStringLiteral("&Pokračovat"), this);
    m_stop = new QPushButton(QStringLiteral("&Zastavit"), this);
    m_break = new QPushButton(QStringLiteral("Zará&žka"), this);

    auto* buttons = new QHBoxLayout();
    for (QPushButton* b : {m_run, m_step, m_continue, m_stop, m_break}) buttons->addWidget(b);
    buttons->addStretch();
    auto* main = new QHBoxLayout();
    main->addWidget(m_source, 3);
    main->addWidget(m_variables, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(main);
    layout->addWidget(m_status);

    connect(m_run, &QPushButton::clicked, this, &TOilDebugForm::OnRun);
    connect(m_step, &QPushButton::clicked, this, &TOilDebugForm::OnStep);
    connect(m_continue, &QPushButton::clicked, this, &TOilDebugForm::OnContinue);
    connect(m_stop, &QPushButton::clicked, this, &TOilDebugForm::OnStop);
    connect(m_break, &QPushButton::clicked, this, &TOilDebugForm::OnBreak);

    // The messages come on the program's thread: the window takes them to
    // its own, and forgets those that arrive after it is gone.
    QPointer<TOilDebugForm> self(this);
    // The entry is captured by value because the queued call runs after this one has returned. The
    // pointer is tested again there, as the window may go while the call is queued.
    m_listener->OnMessage = [self](const TOilDebugListener::Entry& e) {
        if (!self) return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, e] {
                if (self) self->OnDebugMessage(e.number, e.line, e.text);
            },
            Qt::QueuedConnection);
    };
    m_program->SetToNotify(m_listener);

    // OnDebugMessage handles only stops and errors, so a normal end is noticed by polling.
    m_watch = new QTimer(this);
    m_watch->setInterval(50);
    connect(m_watch, &QTimer::timeout, this, &TOilDebugForm::CheckEnded);
    SetRunning(false);
    m_status->setText(QStringLiteral("Připraven"));
}

TOilDebugForm::~TOilDebugForm()
{
    // A run still going ends before the window and its receiver go.
    m_listener->OnMessage = nullptr;
    if (m_program->Running()) m_program->Terminate();
    m_program->WaitForThread(10000);
    // The program outlives the window, so it must let go of the listener before that is deleted.
    m_program->SetToNotify(nullptr);
    delete m_listener;
}

QString TOilDebugForm::Status() const { return m_status->text(); }

bool TOilDebugForm::HasBreakPoint(int line) const
{
    for (int i = 0; i < m_program->BreakPoints(); ++i)
        if (m_program->GetBPoint(i)->LineNum == line) return true;
    return false;
}

// True means set or removed alike. The loop returns straight after a removal, as the list it is
// indexing has just changed.
bool TOilDebugForm::ToggleBreakPoint(int line)
{
    for (int i = 0; i < m_program->BreakPoints(); ++i) {
        TOilBreakPoint* bp = m_program->GetBPoint(i);
        if (bp->LineNum == line) {
            m_program->RemoveBreakPoint(bp);
            ShowMarks();
            return true;
        }
    }
    const bool set = m_program->AddBreakPoint(line) != nullptr;
    ShowMarks();
    return set;
}

// With m_stopLine 4 a running program enables Step, Continue and Stop; with -1 it enables only
// Stop. The breakpoint button is left alone and works in either state.
void TOilDebugForm::SetRunning(bool running)
{
    m_running = running;
    const bool waiting = running && m_stopLine >= 0;
    m_run->setEnabled(!running);
    m_step->setEnabled(waiting);
    m_continue->setEnabled(waiting);
    m_stop->setEnabled(running);
}

void TOilDebugForm::OnRun()
{
    if (m_running) return;
    m_listener->Clear();
    m_stopLine = -1;
    m_variables->setRowCount(0);
    m_program->ResetProgram();
    if (!m_program->StartThread()) return;
    // This also wipes an error text of the former run, which CheckEnded would otherwise take for
    // one of this run and keep in place of "Hotovo".
    m_status->setText(QStringLiteral("Běží..."));
    SetRunning(true);
    ShowMarks();
    m_watch->start();
}

// The variables table keeps the values of the last stop until the next one refills it.
void TOilDebugForm::OnStep()
{
    if (m_stopLine < 0) return;
    m_stopLine = -1;
    SetRunning(true);
    ShowMarks();
    m_program->Step();
}

void TOilDebugForm::OnContinue()
{
    if (m_stopLine < 0) return;
    m_stopLine = -1;
    SetRunning(true);
    ShowMarks();
    m_program->Continue();
}

// If the thread is still running after Terminate, CheckEnded returns without doing anything and
// the timer completes the ending on a later tick.
void TOilDebugForm::OnStop()
{
    if (!m_running) return;
    m_program->Terminate();
    CheckEnded();
}

void TOilDebugForm::OnBreak() { ToggleBreakPoint(m_source->textCursor().blockNumber()); }

void TOilDebugForm::OnDebugMessage(int number, int line, const QString& text)
{
    if (number == tm_OilBreak) {
        // The program waits (or is about to): its variables hold still.
        if (!m_program->WaitUntilPaused(5000)) return;
        m_stopLine = line;
        m_status->setText(QStringLiteral("Zastaveno na řádku %1").arg(line + 1));
        ShowVariables();
        ShowMarks();
        // The program was running already; the call is made to enable Step and Continue now that
        // m_stopLine is set.
        SetRunning(true);
    } else if (number == tm_OilError) {
        m_status->setText(QStringLiteral("Chyba na řádku %1: %2").arg(line + 1).arg(text));
    }
}

// Called by the timer and by OnStop; whichever first finds the thread ended does the work, and
// m_running then turns later calls away.
void TOilDebugForm::CheckEnded()
{
    if (!m_running || m_program->Running()) return;
    m_watch->stop();
    m_program->WaitForThread(1000);
    m_stopLine = -1;
    SetRunning(false);
    ShowMarks();
    const QString failure = m_program->ThreadError();
    if (failure == RunTimeErrorText(RunErr::Stopped))
        m_status->setText(QStringLiteral("Zastaveno"));
    else if (!failure.isEmpty())
        m_status->setText(QStringLiteral("Chyba: ") + failure);
    else if (!m_status->text().startsWith(QStringLiteral("Chyba")))
        m_status->setText(QStringLiteral("Hotovo"));
}

void TOilDebugForm::ShowVariables()
{
    const QList<TOilVariableView> vars = m_program->Variables();
    m_variables->setRowCount(int(vars.size()));
    for (int i = 0; i < vars.size(); ++i) {
        // The table owns its items and deletes the one replaced, so refilling at each stop leaves
        // nothing behind.
        m_variables->setItem(i, 0, new QTableWidgetItem(vars[i].name));
        m_variables->setItem(i, 1, new QTableWidgetItem(vars[i].value));
    }
}

// The marks are rebuilt from nothing each time, as setExtraSelections replaces the whole former
// list.
void TOilDebugForm::ShowMarks()
{
    QList<QTextEdit::ExtraSelection> marks;
    QTextDocument* doc = m_source->document();
    auto mark = [&](int line, const QColor& colour) {
        const QTextBlock block = doc->findBlockByNumber(line);
        if (!block.isValid()) return;
        QTextEdit::ExtraSelection s;
        s.format.setBackground(colour);
        s.format.setProperty(QTextFormat::FullWidthSelection, true);
        s.cursor = QTextCursor(block);
        marks << s;
    };
    for (int i = 0; i < m_program->BreakPoints(); ++i)
        mark(m_program->GetBPoint(i)->LineNum, QColor(255, 200, 200));
    // Added last, so that the stop's yellow is painted over a breakpoint's red on the same line.
    if (m_stopLine >= 0) mark(m_stopLine, QColor(255, 255, 150));
    m_source->setExtraSelections(marks);
}
