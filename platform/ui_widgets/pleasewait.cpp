/*
 * Puts up a two-line notice in a top-level window and guards its closing with a question. The
 * constructor sets the standard texts, which a caller can replace through the labels. A close
 * request runs through closeEvent, which waits for the answer of the user-interaction service
 * before it lets the window go.
 */
#include "platform/ui_widgets/pleasewait.h"

#include "platform/ui/userinteraction.h"
#include "platform/ui_widgets/fonts.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

const QString& TFSpPracuj::DefaultText()
{
    // Built at the first call and kept for the whole run, so the returned reference stays valid.
    static const QString text = QStringLiteral("Prosím o trpělivost, pracuji.");
    return text;
}

TFSpPracuj::TFSpPracuj(QWidget* parent)
    // Its own window even with a parent, above the program's other windows.
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FSpPracuj"));
    setWindowTitle(QStringLiteral("Upozornění"));
    setFont(dx::ui::DialogFont());
    resize(383, 120);
    move(198, 149);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    m_label1 = new QLabel(DefaultText(), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setFont(dx::ui::DialogFont(16, true));
    m_label1->setWordWrap(true);
    m_label2 = new QLabel(QStringLiteral("Nic nedělějte, nepohybujte s myší, nemačkejte klávesy"), this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setFont(dx::ui::DialogFont(11, false));
    m_label2->setWordWrap(true);
    layout->addWidget(m_label1);
    layout->addWidget(m_label2);
}

TFSpPracuj::~TFSpPracuj() = default;

void TFSpPracuj::closeEvent(QCloseEvent* event)
{
    const QString question
        = QStringLiteral("Není doporučeno přímo rušit okno \"Prosím o trpělivost\", předtim než "
                         "zmizí samo.\n"
                         "Pokud nezmizí, je dobré zavolat horkou linku. Chcete přesto zrušit okno ?");
    // An ignored event makes close() return false and leaves the window visible.
    if (dx::ui::ui().askTwoButton(question))
        event->accept();  // hidden, not freed
    else
        event->ignore();
}
