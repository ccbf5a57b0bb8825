#pragma once
// The watches of the explorer: ten lines of script, each run as a one-line
// command by an interpreter of their own against the element selected in
// the explorer, its result line shown beside it. The window that shows
// them is a view the windowed program installs; without it the watches
// still evaluate and keep their values.
#include <QString>

#include <functional>
#include <memory>

class TCommandLine;
class TElement;
class TWatchList;

class TWatchView {
public:
    virtual ~TWatchView() = default;
    // Shows the lines and values again.
    virtual void Refresh() = 0;
    virtual void ShowView() = 0;
    virtual void HideView() = 0;
};
using TWatchViewMaker = std::function<std::unique_ptr<TWatchView>(TWatchList&)>;
// Process-wide; answers the one it replaces.
TWatchViewMaker SetWatchViewMaker(TWatchViewMaker maker);

class TWatchList {
public:
    static constexpr int kRows = 10;

    TWatchList();
    ~TWatchList();
    TWatchList(const TWatchList&) = delete;
    TWatchList& operator=(const TWatchList&) = delete;

    // The window, made on first use (none without an installed view).
    TWatchView* Form();
    // The element the lines run against: it becomes the interpreter's
    // active element before each evaluation. Kept by reference number, so
    // an element freed meanwhile leaves the watches with no element.
    void SetElement(TElement* element);
    TElement* Element() const;

    // The line of a row (0 to kRows - 1; others are ignored or empty).
    void SetLine(int row, const QString& line);
    QString Line(int row) const;
    QString Value(int row) const;

    // Runs every non-empty line in order and puts the interpreter's result
    // line beside it; an empty line clears its value. Without an element
    // every value is cleared. The window is refreshed.
    void EvaluateAll();

    // The window was closed: whoever opened the watches is told (the
    // explorer lets them go).
    void SetOnClosed(std::function<void()> onClosed) { m_onClosed = std::move(onClosed); }
    void WindowClosed();
    // Hides the window, if there is one; the watches stay.
    void HideWindow();

private:
    std::function<void()> m_onClosed;
    std::unique_ptr<TCommandLine> m_interpreter;
    std::unique_ptr<TWatchView> m_view;
    quint32 m_element = 0;
    QString m_lines[kRows];
    QString m_values[kRows];
};
