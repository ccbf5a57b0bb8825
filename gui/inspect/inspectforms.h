#pragma once
// The windows of the explorer and of the object property editor over Qt
// widgets: the explorer's tree, filled one level at a time as a node opens
// and emptied as it closes, its detail list, status line and commands; the
// property editor's label, buttons and three pages of name and value.
#include "gis/inspect/inspect.h"

#include <QPixmap>

#include <QWidget>
#include <vector>

class QLabel;
class QListWidget;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

class TExplorerForm : public QWidget, public TExplorerView {
public:
    explicit TExplorerForm(TExplorer& tool);
    ~TExplorerForm() override;

    void SetRoot(TElement* root, bool owners, bool hideList) override;
    void ShowView(bool modal) override;
    QString Caption() const override { return windowTitle(); }
    void SetCaption(const QString& caption) override { setWindowTitle(caption); }
    int Bound(int which) const override;
    void SetBound(int which, int value) override;

    QTreeWidget* Tree() const { return m_tree; }
    QListWidget* List() const { return m_list; }
    // The detail list with property columns, shown in place of the list
    // while its view is chosen.
    QTreeWidget* ColumnList() const { return m_columnList; }
    bool ShowsColumns() const { return m_columnsView; }
    QString StatusText() const;
    // The element of the selected node (none without one).
    TElement* SelectedElement() const;
    // Runs a command of the pop-up menu by its caption.
    bool RunCommand(const QString& caption);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void addPlaceholder(QTreeWidgetItem* node);
    void expand(QTreeWidgetItem* node);
    void collapse(QTreeWidgetItem* node);
    void selected();
    // Icons (0), a list (1) or a list with property columns (2).
    void setDetailView(int view);
    QWidget* detailWidget() const;
    QTreeWidgetItem* newNode(TElement* element);

    TExplorer& m_tool;
    // The pictures of the nodes, loaded when the window is made: those of
    // the system register's image list that could be read, in its order.
    std::vector<QPixmap> m_images;
    QTreeWidget* m_tree;
    QListWidget* m_list;
    QTreeWidget* m_columnList;
    QLabel* m_status;
    bool m_columnsView = false;
    bool m_owners = false;
    bool m_filling = false;
};

class TFProp : public QWidget, public TPropertyEditorView {
public:
    explicit TFProp(TObjectPropertyEditor& tool);
    void Refresh() override;
    void ShowView() override { show(); }
    QString Caption() const override { return windowTitle(); }
    void SetCaption(const QString& caption) override { setWindowTitle(caption); }
    int Bound(int which) const override;
    void SetBound(int which, int value) override;

    QLabel* ClassLabel() const { return m_label; }
    QTabWidget* Pages() const { return m_pages; }
    QTableWidget* Grid(int page) const { return m_grids[page]; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void edit(int page, int row);

    TObjectPropertyEditor& m_tool;
    QLabel* m_label;
    QTabWidget* m_pages;
    QTableWidget* m_grids[3];
    bool m_refreshing = false;
};

// The explorer's watch window: ten lines of script and their values under
// the header "Property", "Value". A line typed sets the watch; a double
// click evaluates every line again.
class TWatchForm : public QWidget, public TWatchView {
public:
    explicit TWatchForm(TWatchList& watches);
    void Refresh() override;
    void ShowView() override { show(); }
    void HideView() override { hide(); }

    QTableWidget* Grid() const { return m_grid; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TWatchList& m_watches;
    QTableWidget* m_grid;
    bool m_refreshing = false;
};

// Installs the three windows as the tools' views.
void InstallInspectionWindows();
