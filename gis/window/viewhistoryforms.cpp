/*
 * Qt widgets for stepping through a map's views and keeping named ones, with the state itself held
 * in the frame tool. A press looks the tool up by handle, calls it and ends in Refresh, which
 * reads everything back; choosing a name only calls the tool. Refresh also runs from the tool's
 * OnStateChanged, so changes made elsewhere show up too. The frame creates the names window on
 * first opening, hides it between uses and deletes it in its own destructor.
 */
#include "gis/window/viewhistoryforms.h"

#include "gis/tools/viewhistory.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------- TProjections_Frame

TProjections_Frame::TProjections_Frame(TProjectionsFrame* tool)
    : m_tool(ElementHandle(tool)),
      m_previous(new QToolButton(this)),
      m_next(new QToolButton(this)),
      m_user(new QToolButton(this))
{
    setObjectName(QStringLiteral("Projections_Frame"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto button = [&](QToolButton* b, const char* name, const QString& text, const QString& hint) {
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        layout->addWidget(b);
    };
    button(m_previous, "b_Previous", QStringLiteral("<"), QStringLiteral("Předchozí výřez"));
    button(m_next, "b_Next", QStringLiteral(">"), QStringLiteral("Následující výřez"));
    button(m_user, "b_UserProjections", QStringLiteral("Aa"), QStringLiteral("Uložené pohledy"));
    m_user->setCheckable(true);
    m_previous->setEnabled(false);
    m_next->setEnabled(false);
    resize(sizeHint());

    QObject::connect(m_previous, &QToolButton::clicked, this, [this] {
        if (TProjectionsFrame* t = FrameTool()) t->Previous();
        Refresh();
    });
    QObject::connect(m_next, &QToolButton::clicked, this, [this] {
        if (TProjectionsFrame* t = FrameTool()) t->Next();
        Refresh();
    });
    // The button has already flipped when clicked arrives, so down is the new state; Refresh then
    // sets it from NamedViewsOpen, and it springs back if the tool did not open the views.
    QObject::connect(m_user, &QToolButton::clicked, this, [this](bool down) {
        if (TProjectionsFrame* t = FrameTool()) t->SetUserProjections(down);
        Refresh();
    });
    if (tool) tool->OnStateChanged = [this] { Refresh(); };
    Refresh();
}

// The callback captures this frame, so it must be cleared before the frame goes. The form has no
// Qt parent, so it has to be deleted here.
TProjections_Frame::~TProjections_Frame()
{
    if (TProjectionsFrame* t = FrameTool()) t->OnStateChanged = nullptr;
    delete m_form;
}

// Looks the handle up on each call instead of keeping a pointer; null means no such tool was
// found, so callers check before use.
TProjectionsFrame* TProjections_Frame::FrameTool() const
{
    return dynamic_cast<TProjectionsFrame*>(ElementFromHandle(m_tool));
}

TNamedProjections_Form* TProjections_Frame::NamedViews() const
{
    return m_form && m_form->isVisible() ? m_form : nullptr;
}

// Without a tool both arrows are disabled, the toggle is released and the window is hidden.
// setChecked emits toggled, not clicked, so the toggle's handler does not run again.
void TProjections_Frame::Refresh()
{
    TProjectionsFrame* tool = FrameTool();
    m_previous->setEnabled(tool && tool->PreviousEnabled());
    m_next->setEnabled(tool && tool->NextEnabled());
    const bool open = tool && tool->NamedViewsOpen();
    m_user->setChecked(open);
    if (open) {
        if (!m_form) m_form = new TNamedProjections_Form(this);
        m_form->SetNames(tool->NamedViewsList());
        if (!m_form->isVisible()) m_form->show();
    } else if (m_form && m_form->isVisible()) {
        // hide sends no close event, so closeEvent does not call back into the tool on this path.
        m_form->hide();
    }
}

// ---------------------------------------------------------------- TNamedProjections_Form

TNamedProjections_Form::TNamedProjections_Form(TProjections_Frame* frame)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint),
      m_frame(frame),
      m_name(new QLineEdit(QStringLiteral("Pohled"), this)),
      m_add(new QPushButton(QStringLiteral("Přidat aktuální výřez"), this)),
      m_delete(new QPushButton(QStringLiteral("Odstranit vybraný"), this)),
      m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("NamedProjections_Form"));
    setWindowTitle(QStringLiteral("Uložené pohledy"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_name);
    layout->addWidget(m_add);
    layout->addWidget(m_delete);
    layout->addWidget(m_list);
    QObject::connect(m_add, &QPushButton::clicked, this, [this] { Add(); });
    QObject::connect(m_delete, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    QObject::connect(
        m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { Chosen(item); });
    QObject::connect(
        m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { Chosen(item); });
}

void TNamedProjections_Form::SetNames(const QStringList& names)
{
    QStringList shown;
    for (int i = 0; i < m_list->count(); ++i) shown << m_list->item(i)->text();
    // Refilling an unchanged list at every Refresh would disturb its scroll position and selection
    // for nothing.
    if (shown == names) return;
    // Copied because clear deletes the items. If Jih is current and the names go from Sever, Jih
    // to Jih alone, indexOf gives 0 and row 0 becomes current; if Jih is gone it gives -1 and no
    // row is set.
    const QString chosen = m_list->currentItem() ? m_list->currentItem()->text() : QString();
    m_filling = true;
    m_list->clear();
    m_list->addItems(names);
    const int at = names.indexOf(chosen);
    if (at >= 0) m_list->setCurrentRow(at);
    m_filling = false;
}

void TNamedProjections_Form::Add()
{
    if (TProjectionsFrame* tool = m_frame->FrameTool()) tool->AddCurrentView(m_name->text());
    m_frame->Refresh();
}

void TNamedProjections_Form::DeleteSelected()
{
    QListWidgetItem* item = m_list->currentItem();
    // With no current row the tool gets an empty name.
    if (TProjectionsFrame* tool = m_frame->FrameTool()) tool->DeleteSelected(item ? item->text() : QString());
    m_frame->Refresh();
}

void TNamedProjections_Form::Chosen(QListWidgetItem* item)
{
    if (m_filling || !item) return;
    if (TProjectionsFrame* tool = m_frame->FrameTool()) tool->ShowNamedProjection(item->text());
}

// The tool releases the toggle first; otherwise Refresh would find the views still open and keep
// the button down.
void TNamedProjections_Form::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    TProjectionsFrame* tool = m_frame->FrameTool();
    if (tool && tool->NamedViewsOpen()) tool->SetUserProjections(false);
    m_frame->Refresh();
}

void InstallViewHistoryWindows()
{
    TProjectionsFrame::FrameMaker() = [](TProjectionsFrame* tool) -> std::unique_ptr<TWindowPart> {
        return std::make_unique<TProjections_Frame>(tool);
    };
}
