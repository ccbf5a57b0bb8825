/*
 * Keeps a map window's state in plain members, so its manager can work without a screen, and
 * chooses which window that manager gets. Width and height are the image's own, so both setters go
 * through one resize that replaces the bitmap. Tool items stay in the order of adding and are
 * found by name.
 */
#include "gis/tools/view/imagewindow.h"

#include "platform/ui/userinteraction.h"

#include <algorithm>

namespace {

// A local static is built on first use, so a factory can be installed even during static
// initialisation.
TImageToolWindowFactory& Installed()
{
    static TImageToolWindowFactory factory;
    return factory;
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

void TPlainImageToolWindow::Resize(int width, int height)
{
    width = std::max(1, width);
    height = std::max(1, height);
    // An unchanged size keeps the drawing and calls nothing. Sizes below 1 have become 1 by now,
    // as an empty QImage would be null.
    if (width == m_image.width() && height == m_image.height()) return;
    if (OnImageResizing) OnImageResizing();
    m_image = QImage(width, height, QImage::Format_RGB32);
    m_image.fill(Qt::white);
}

void TPlainImageToolWindow::SetWidth(int v) { Resize(v, m_image.height()); }

void TPlainImageToolWindow::SetHeight(int v) { Resize(m_image.width(), v); }

void TPlainImageToolWindow::AddToolItem(
    const QString& name, const QString& caption, std::function<void()> onClick)
{
    m_items.push_back({name, caption, std::move(onClick), false});
}

void TPlainImageToolWindow::RemoveToolItem(const QString& name)
{
    // Names may repeat, as adding does not check; only the first match goes.
    const auto at
        = std::find_if(m_items.begin(), m_items.end(), [&](const Item& i) { return SameName(i.name, name); });
    if (at != m_items.end()) m_items.erase(at);
}

void TPlainImageToolWindow::CheckToolItems(const QString& name)
{
    for (Item& item : m_items) item.checked = SameName(item.name, name);
}

QStringList TPlainImageToolWindow::ToolItemNames() const
{
    QStringList names;
    for (const Item& item : m_items) names << item.name;
    return names;
}

bool TPlainImageToolWindow::ToolItemChecked(const QString& name) const
{
    for (const Item& item : m_items)
        if (SameName(item.name, name)) return item.checked;
    return false;
}

bool TPlainImageToolWindow::ClickToolItem(const QString& name)
{
    for (const Item& item : m_items) {
        if (!SameName(item.name, name)) continue;
        // The click may take the item away.
        const std::function<void()> click = item.click;
        // Return right after the click: it may have changed m_items, which would invalidate the
        // loop's iterators.
        if (click) click();
        return true;
    }
    return false;
}

std::optional<QString> TPlainImageToolWindow::AskScale(const QString& current)
{
    return dx::ui::ui().inputText(QStringLiteral("Nastavení měřítka"), QStringLiteral("Měřítko"), current);
}

TImageToolWindowFactory SetImageToolWindowFactory(TImageToolWindowFactory factory)
{
    TImageToolWindowFactory previous = std::move(Installed());
    Installed() = std::move(factory);
    return previous;
}

std::unique_ptr<TImageToolWindow> NewImageToolWindow()
{
    if (Installed()) {
        // A factory that answers null falls through to the plain window.
        if (std::unique_ptr<TImageToolWindow> window = Installed()()) return window;
    }
    return std::make_unique<TPlainImageToolWindow>();
}
