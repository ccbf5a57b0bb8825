/*
 * Asks a question with up to five buttons and keeps the answer in two flags, plus a mark that a
 * button chose it. Four buttons share one click handler that sets all three; the other ways out
 * leave them as showEvent reset them, which reads as a plain no. Text and extra buttons are set
 * before the box runs, and the flags are read after it closes.
 */
#include "platform/ui_widgets/questiondialog.h"

#include "platform/ui_widgets/fonts.h"
#include "platform/ui_widgets/formparts.h"
#include "platform/ui_widgets/placement.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dx::ui {

TdotazF1::TdotazF1(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dotazF1"));
    setFont(DialogFont(11, true));
    QPalette black = palette();
    black.setColor(QPalette::WindowText, Qt::black);
    setPalette(black);
    setMinimumWidth(499);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    QVBoxLayout* lines = nullptr;
    m_bevel = AddBevel(this, layout, 57, lines);
    const char* names[] = {"Label1", "Label2", "Label3"};
    for (int i = 0; i < 3; ++i) {
        m_labels[i] = NamedLabel(names[i], QString(), m_bevel);
        lines->addWidget(m_labels[i]);
    }
    m_labels[2]->setText(QStringLiteral("   "));

    // The last two arguments are the values that odpoved and vsem take on a click: "Ne všem"
    // passes false and true.
    m_ok = addButton("OKBtn", QStringLiteral("Ano"), true, false);
    m_cancel = addButton("CancelBtn", QStringLiteral("Ne"), false, false);
    m_yesToAll = addButton("ButAnoVsem", QStringLiteral("Ano všem"), true, true);
    m_noToAll = addButton("ButNeVsem", QStringLiteral("Ne všem"), false, true);
    m_storno = NamedButton("ButStorno", QStringLiteral("Storno"), this);
    // Leaves m_answered false, which is how a caller tells "Storno" from "Ne".
    connect(m_storno, &QPushButton::clicked, this, [this] { reject(); });
    layout->addLayout(CentredButtonRow({m_ok, m_cancel, m_yesToAll, m_noToAll, m_storno}));
    m_yesToAll->hide();
    m_noToAll->hide();
    m_storno->hide();
}

QPushButton* TdotazF1::addButton(const char* name, const QString& caption, bool yes, bool all)
{
    QPushButton* button = NamedButton(name, caption, this);
    button->setMinimumWidth(75);
    connect(button, &QPushButton::clicked, this, [this, yes, all] {
        // The fields are set before done(), since that call ends exec() and the caller reads them
        // next.
        odpoved = yes;
        vsem = all;
        m_answered = true;
        done(yes ? Accepted : Rejected);
    });
    return button;
}

void TdotazF1::setText(const QString& text)
{
    // Four lines "a", "b", "c", "d" put "a" and "b" in the first two labels and "c\nd" in the
    // third. A single line empties the other two, so nothing of a former question remains.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < 3; ++i) {
        if (i == 2 && lines.size() > 3)
            m_labels[i]->setText(lines.mid(2).join(QLatin1Char('\n')));
        else
            m_labels[i]->setText(i < lines.size() ? lines[i] : QString());
    }
}

void TdotazF1::showEvent(QShowEvent* event)
{
    odpoved = false;
    vsem = false;
    m_answered = false;
    QDialog::showEvent(event);
    CentreOnScreen(this);
    m_cancel->setFocus();
}

// accept() and reject() come through this override too. User input is held back while events are
// processed, so a second click cannot change the answer here.
void TdotazF1::done(int result)
{
    // Let the windows below repaint before the box goes away.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QDialog::done(result);
}

}  // namespace dx::ui
