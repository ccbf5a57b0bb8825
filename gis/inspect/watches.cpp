#include "gis/inspect/watches.h"

#include "core/model/element.h"
#include "script/line/commandline.h"

#include <exception>

namespace {

TWatchViewMaker& WatchMaker()
{
    static TWatchViewMaker maker;
    return maker;
}

}  // namespace

TWatchViewMaker SetWatchViewMaker(TWatchViewMaker maker)
{
    TWatchViewMaker old = std::move(WatchMaker());
    WatchMaker() = std::move(maker);
    return old;
}

TWatchList::TWatchList() : m_interpreter(std::make_unique<TCommandLine>())
{
    // Errors of a line come back as its value, not as message boxes.
    m_interpreter->SetByDDE(true);
}

// The window goes before the interpreter and the lines it shows.
TWatchList::~TWatchList() { m_view.reset(); }

TWatchView* TWatchList::Form()
{
    if (!m_view && WatchMaker()) m_view = WatchMaker()(*this);
    return m_view.get();
}

void TWatchList::SetElement(TElement* element) { m_element = element ? ElementHandle(element) : 0; }

TElement* TWatchList::Element() const { return ElementFromHandle(m_element); }

void TWatchList::SetLine(int row, const QString& line)
{
    if (row >= 0 && row < kRows) m_lines[row] = line;
}

QString TWatchList::Line(int row) const { return row >= 0 && row < kRows ? m_lines[row] : QString(); }

QString TWatchList::Value(int row) const { return row >= 0 && row < kRows ? m_values[row] : QString(); }

void TWatchList::EvaluateAll()
{
    TElement* element = Element();
    for (int row = 0; row < kRows; ++row) {
        m_values[row].clear();
        if (!element || m_lines[row].trimmed().isEmpty()) continue;
        // A line may set the active element: each starts from the watched
        // one.
        m_interpreter->SetActiveElement(element);
        m_interpreter->SetLine(m_lines[row]);
        // Nothing of the line before shows as this one's result.
        m_interpreter->SetResultLines({});
        try {
            m_interpreter->DoIt();
            m_values[row] = m_interpreter->ResultLine();
        } catch (const std::exception& e) {
            m_values[row] = QString::fromUtf8(e.what());
        }
    }
    if (m_view) m_view->Refresh();
}

void TWatchList::WindowClosed()
{
    if (m_onClosed) m_onClosed();
}

void TWatchList::HideWindow()
{
    if (m_view) m_view->HideView();
}
