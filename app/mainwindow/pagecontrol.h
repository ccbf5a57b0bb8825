#pragma once
// The main window's page control: a tab widget whose change of page can be
// refused. A click on a tab or a key that moves to another page first runs
// OnChanging while the old page is still active (it may clear allow), then
// switches and runs OnChange with the new page active.
#include <QTabWidget>

#include <functional>

class TPageControl : public QTabWidget {
public:
    explicit TPageControl(QWidget* parent = nullptr);
    ~TPageControl() override;

    std::function<void(bool& allowChange)> OnChanging;
    std::function<void()> OnChange;

    // Moves to the page as the user would: OnChanging may refuse (false
    // then), OnChange runs after the move. Moving to the active page or to
    // a hidden one does nothing and answers false.
    bool ChangePage(QWidget* page);
    // Makes the page active without running the handlers.
    void SetActivePage(QWidget* page);
    QWidget* ActivePage() const { return currentWidget(); }
    // Shows or hides a page's tab.
    void SetPageVisible(QWidget* page, bool visible);
    bool PageVisible(QWidget* page) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
