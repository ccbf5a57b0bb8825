/*
 * Builds a yes/no box of fixed size from hand-set geometry and shows the question in a memo that
 * cannot be edited. Each button ends the dialog through done() with its own result code, so
 * whoever runs the box reads the answer from the dialog result. Questions are appended with
 * setText, and the box is centred each time it is shown. Leaving with Escape gives QDialog's own
 * result 0, which is neither button's code.
 */
#include "platform/ui_widgets/anonedialog.h"

#include "platform/ui_widgets/placement.h"

#include <QApplication>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextCursor>

namespace dx::ui {

TAnoNeDialog::TAnoNeDialog(QWidget* parent)
    // A dialog border with a title but no title-bar buttons.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Dialog"));
    setFixedSize(310, 175);

    m_bevel = new QFrame(this);
    m_bevel->setObjectName(QStringLiteral("Bevel1"));
    m_bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    m_bevel->setGeometry(8, 8, 294, 122);

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo"));
    m_memo->setGeometry(16, 16, 278, 106);
    m_memo->setReadOnly(true);
    m_memo->setFrameStyle(QFrame::NoFrame);
    // Keeps the keyboard on the two buttons, so Tab moves between them and never stops in the
    // memo.
    m_memo->setFocusPolicy(Qt::NoFocus);
    QPalette memoPalette = m_memo->palette();
    memoPalette.setColor(QPalette::Base, memoPalette.color(QPalette::Button));
    m_memo->setPalette(memoPalette);
    QFont bold = m_memo->font();
    bold.setBold(true);
    m_memo->setFont(bold);
    // One empty line to start with; questions are added below it.
    m_memo->setPlainText(QString());

    m_yes = new QPushButton(style()->standardIcon(QStyle::SP_DialogYesButton), QStringLiteral("&Ano"), this);
    m_yes->setObjectName(QStringLiteral("BitBtn1"));
    m_yes->setGeometry(64, 140, 85, 27);
    // Return answers yes unless the focus has been moved to the other button.
    m_yes->setDefault(true);
    connect(m_yes, &QPushButton::clicked, this, [this] { done(mrYes); });

    m_no = new QPushButton(style()->standardIcon(QStyle::SP_DialogNoButton), QStringLiteral("&Ne"), this);
    m_no->setObjectName(QStringLiteral("BitBtn2"));
    m_no->setGeometry(161, 140, 85, 27);
    connect(m_no, &QPushButton::clicked, this, [this] { done(mrNo); });
}

void TAnoNeDialog::setText(const QString& text)
{
    // The new block comes before the text, so the first question lands on the second line. After
    // setText("A") and setText("B") the memo holds an empty line, "A" and "B"; nothing is
    // replaced.
    QTextCursor cursor(m_memo->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    cursor.insertText(text);
}

void TAnoNeDialog::showEvent(QShowEvent* event)
{
    CentreOnScreen(this);
    QDialog::showEvent(event);
}

}  // namespace dx::ui
