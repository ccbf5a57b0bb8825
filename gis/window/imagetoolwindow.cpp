/*
 * Translates a tool manager's calls into operations on the Qt form owned here. Little is stored
 * beside the form, just the cursor number and the menu flag. The tool items live in the form's own
 * menu and are looked up by object name at each call. Events travel the other way through
 * callbacks: a click on an item runs the function given when it was added, and a resize of the
 * image runs OnImageResizing. The destructor cuts the links to the callback and the tool before
 * the form is destroyed.
 */
#include "gis/window/imagetoolwindow.h"

#include "gis/tools/view/graphicframe.h"
#include "gis/window/graphicframe.h"
#include "gis/window/graphicwindow.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace {

// Item names match without regard to case, so an item added as "Viewer" is also found as "VIEWER".
bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Returns null when the form has no such menu; the callers then do nothing or report an empty
// result.
QMenu* ToolsMenu(const TStandardImageForm* form) { return form->findChild<QMenu*>(QStringLiteral("Tools")); }

}  // namespace

TStandardImageWindow::TStandardImageWindow() : m_form(std::make_unique<TStandardImageForm>())
{
    // The manager opens the pop-up menu at a right mouse-up.
    m_form->ImageWidget()->setContextMenuPolicy(Qt::NoContextMenu);
    // The outer callback is read when the resize happens, so it may be set or replaced after
    // construction.
    m_form->OnImageResizing = [this] {
        if (OnImageResizing) OnImageResizing();
    };
}

TStandardImageWindow::~TStandardImageWindow()
{
    // The form's callback captures this object, and the form lives on until the member is
    // destroyed after this body. Both links go first so that nothing calls back during that time.
    m_form->OnImageResizing = nullptr;
    m_form->SetTool(nullptr);
}

void TStandardImageWindow::SetTool(TDeviceTool* tool) { m_form->SetTool(tool); }

QImage* TStandardImageWindow::ImageBitmap() { return m_form->ImageBitmap(); }

// repaint() draws before it returns, where update() would only queue a paint.
void TStandardImageWindow::RefreshImage() { m_form->ImageWidget()->repaint(); }

int TStandardImageWindow::Left() const { return m_form->x(); }
void TStandardImageWindow::SetLeft(int v) { m_form->move(v, m_form->y()); }
int TStandardImageWindow::Top() const { return m_form->y(); }
void TStandardImageWindow::SetTop(int v) { m_form->move(m_form->x(), v); }
// In Qt a top-level window's position includes its frame, while width and height leave the frame
// out.
int TStandardImageWindow::Width() const { return m_form->width(); }
void TStandardImageWindow::SetWidth(int v) { m_form->resize(v, m_form->height()); }
int TStandardImageWindow::Height() const { return m_form->height(); }
void TStandardImageWindow::SetHeight(int v) { m_form->resize(m_form->width(), v); }
bool TStandardImageWindow::Visible() const { return m_form->isVisible(); }

void TStandardImageWindow::SetVisible(bool v)
{
    m_form->setVisible(v);
    // The bitmap takes the image's size at once, not only when the image
    // is resized later.
    if (v) m_form->ResizeImage();
}

QString TStandardImageWindow::Caption() const { return m_form->windowTitle(); }
void TStandardImageWindow::SetCaption(const QString& v) { m_form->setWindowTitle(v); }

void TStandardImageWindow::SetImageCursor(qint32 cursor)
{
    // The number is kept as given, because the Qt cursor only tells 0 (arrow) from the rest
    // (cross) and could not give it back.
    m_cursor = cursor;
    m_form->ImageWidget()->setCursor(cursor == 0 ? Qt::ArrowCursor : Qt::CrossCursor);
}

QString TStandardImageWindow::CoordText(int axis) const
{
    return (axis == 0 ? m_form->LabelX() : m_form->LabelY())->text();
}

void TStandardImageWindow::SetCoordTexts(const QString& x, const QString& y)
{
    m_form->LabelX()->setText(x);
    m_form->LabelY()->setText(y);
}

QString TStandardImageWindow::ScaleText() const
{
    QString text = m_form->LabelM()->text();
    // The prefix is five characters long: "M 1 : 5000" leaves " 5000", trimmed to "5000". Text
    // without the prefix comes back unchanged.
    return text.startsWith(QStringLiteral("M 1 :")) ? text.mid(5).trimmed() : text;
}

void TStandardImageWindow::SetScaleText(const QString& text)
{
    m_form->LabelM()->setText(QStringLiteral("M 1 : ") + text);
}

void TStandardImageWindow::AddToolItem(
    const QString& name, const QString& caption, std::function<void()> onClick)
{
    QMenu* menu = ToolsMenu(m_form.get());
    if (!menu) return;
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    item->setCheckable(true);
    if (onClick) QObject::connect(item, &QAction::triggered, [run = std::move(onClick)] { run(); });
}

void TStandardImageWindow::RemoveToolItem(const QString& name)
{
    QMenu* menu = ToolsMenu(m_form.get());
    if (!menu) return;
    for (QAction* item : menu->actions()) {
        if (!SameName(item->objectName(), name)) continue;
        menu->removeAction(item);
        // Deletion waits for the event loop, so an item's own click handler may remove that item.
        item->deleteLater();
        return;
    }
}

void TStandardImageWindow::CheckToolItems(const QString& name)
{
    // Exactly the items with this name end up checked, so a name that matches none clears them
    // all. setChecked does not emit triggered, so no click handler runs.
    if (QMenu* menu = ToolsMenu(m_form.get()))
        for (QAction* item : menu->actions()) item->setChecked(SameName(item->objectName(), name));
}

QStringList TStandardImageWindow::ToolItemNames() const
{
    QStringList names;
    if (QMenu* menu = ToolsMenu(m_form.get()))
        for (QAction* item : menu->actions()) names << item->objectName();
    return names;
}

bool TStandardImageWindow::ToolItemChecked(const QString& name) const
{
    if (QMenu* menu = ToolsMenu(m_form.get()))
        for (QAction* item : menu->actions())
            if (SameName(item->objectName(), name)) return item->isChecked();
    return false;
}

bool TStandardImageWindow::ClickToolItem(const QString& name)
{
    if (QMenu* menu = ToolsMenu(m_form.get()))
        for (QAction* item : menu->actions())
            if (SameName(item->objectName(), name)) {
                // Works as a user's click does: the checkable item flips its tick, then its
                // handler runs.
                item->trigger();
                return true;
            }
    return false;
}

void TStandardImageWindow::SetMenusVisible(bool visible)
{
    m_menus = visible;
    // A menu's entry in the menu bar is its menuAction, so that is what gets hidden. Names the
    // form lacks are skipped.
    for (const char* name : {"Soubor1", "Tools"})
        if (auto* menu = m_form->findChild<QMenu*>(QString::fromLatin1(name)))
            menu->menuAction()->setVisible(visible);
    for (const char* name : {"Struktura1", "ObjektyzExploreru", "Storno2", "Model1"})
        if (QAction* item = m_form->Item(QString::fromLatin1(name))) item->setVisible(visible);
}

bool TStandardImageWindow::QuickViewDown() const
{
    QAction* quick = m_form->Item(QStringLiteral("b_QuickView"));
    return quick && quick->isChecked();
}

void TStandardImageWindow::SetQuickViewDown(bool down)
{
    if (QAction* quick = m_form->Item(QStringLiteral("b_QuickView"))) {
        // Only a checkable action can show a checked state, so this comes first.
        quick->setCheckable(true);
        quick->setChecked(down);
    }
}

bool TStandardImageWindow::PrintAsBitmap() const { return m_form->PrintAsBitmap(); }

void TStandardImageWindow::SetPrintAsBitmap(bool on)
{
    if (QAction* tile = m_form->Item(QStringLiteral("Tile"))) tile->setChecked(on);
}

void TStandardImageWindow::Popup(QPoint at)
{
    // The point is in the image's coordinates and the menu needs screen ones. popup() returns at
    // once, without waiting for a choice.
    m_form->PopupMenu1()->popup(m_form->ImageWidget()->mapToGlobal(at));
}

std::optional<QString> TStandardImageWindow::AskScale(const QString& current)
{
    const QString chosen = Tf_SetScale::Ask(m_form.get(), current);
    // An empty answer becomes no value, so the caller need not test the text.
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

void InstallImageToolWindows()
{
    SetImageToolWindowFactory([] { return std::make_unique<TStandardImageWindow>(); });
    // The small maps dialogs embed get the embedded map's frame.
    SetGraphicFrameFactory([] { return std::make_unique<TKavraGraphic_Frame>(); });
}
