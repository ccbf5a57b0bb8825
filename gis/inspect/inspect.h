#pragma once
// The two inspection tools of the element model. The explorer TExplorer
// shows a tree of elements, along their children or their owners, with a
// list of the selected element's children (or owners) beside it; its
// commands post the main tool's messages for the selected element. The
// object property editor TObjectPropertyEditor lists every published
// property of one element on three pages and sets a property from the text
// the user typed (an object-valued property opens another editor on its
// object). Their windows are views the windowed program installs; without
// them the tools keep their rows and the explorer its root, and show
// nothing.
#include "core/tools/tool.h"
#include "gis/inspect/watches.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

// The engine messages the inspection windows post to the main tool.
enum : int {
    tm_Quit = 2,
    tm_SaveElement = 26,
    tm_LoadElement = 27,
    tm_AddView = 33,
    tm_Explore = 39,
    tm_ExploreOwners = 40,
    tm_EditElement = 63,
    tm_OIL = 88,
};

class TExplorer;
class TObjectPropertyEditor;

// ---- the explorer ----

// What the tree shows under an element: its elements, or in owner mode its
// owners (for an envelope the element it stands for).
QList<TElement*> ExplorerChildren(TElement* element, bool owners);
// The status line of a selected element: name, " (", class name, ")" and
// " R+" when the class is registered for scripts, " R-" otherwise.
QString ExplorerStatusText(TElement* element);
// One row of the detail list: name, number of children, number of owners.
QStringList ExplorerDetailRow(TElement* element);

// The pictures of the explorer's nodes: each name of the system register's
// image list made absolute against the program's root directory, in order.
QStringList ExplorerImageFiles();
// The positions in that list of the pictures of an element's node, plain
// and selected, from the system register's class model of its class;
// {-1, -1} when no class model serves the class.
std::pair<int, int> ExplorerNodeImages(TElement* element);

// The detail list as the list with property columns shows it: the captions
// of its columns and one row of texts per element below the selected one.
struct TExplorerDetail {
    QStringList columns;
    QList<QStringList> rows;
};

class TExplorerView {
public:
    virtual ~TExplorerView() = default;
    // The tree gets the root (selected); owners and the hidden list as set.
    virtual void SetRoot(TElement* root, bool owners, bool hideList) = 0;
    virtual void ShowView(bool modal) = 0;
    virtual QString Caption() const = 0;
    virtual void SetCaption(const QString& caption) = 0;
    virtual int Bound(int which) const = 0;  // left, top, width, height
    virtual void SetBound(int which, int value) = 0;
};
using TExplorerViewMaker = std::function<std::unique_ptr<TExplorerView>(TExplorer&)>;
TExplorerViewMaker SetExplorerViewMaker(TExplorerViewMaker maker);

class TExplorer : public TTool {
    KAVRA_CLASS(TExplorer, TTool)
public:
    TExplorer();
    ~TExplorer() override;
    static void DescribeClass(TClassBuilder<TExplorer>& b);
    void DoIt() override;

    // The window, made on first use (none without an installed view).
    TExplorerView* Form();
    bool Modal = false;
    bool ShowOwners = false;
    bool DontShowList = false;
    QString Caption() const;
    void SetCaption(const QString& caption);
    int Bound(int which) const;
    void SetBound(int which, int value);

    // The commands of the window for an element: "Zobraz" 33, "Vlastnosti"
    // 63, "Prohlížej model odtud" 39, "Prohlížej &vlastníky" 40, "OIL" 88,
    // "Save" 26 and "Load" 27, each posted with the element as data.
    static void Command(int message, TElement* element);
    // The window was closed: the watch window is hidden with it, and the
    // tool goes, its watches with it, once the events are done (a window
    // freed while the windows are being closed one by one would be closed
    // again after it is gone).
    void WindowClosed();

    // The watch button: opens the watches bound to the element, or closes
    // them when they are open.
    void ToggleWatches(TElement* element);
    TWatchList* Watches() const { return m_watches.get(); }
    // A node of the tree was selected: open watches run against its
    // element.
    void Selected(TElement* element);
    // The detail list of the selected element with property columns. Owner
    // mode: "Name", "Count", "Owners" and a row per owner. Children mode:
    // the columns follow the class model (the system register's) of the
    // class that the element's class model names as its sub-class: "Name"
    // and the caption of each of its property models, built again only
    // when the element's class model and that sub-class model both differ
    // from the last ones; a row per child holds its name and the value of
    // each of those properties as text (empty where the child has no such
    // property). Before any class model gave columns a child's row is its
    // name, number of children and number of owners.
    TExplorerDetail DetailList(TElement* element, bool owners);

private:
    void closeWatches();

    std::unique_ptr<TExplorerView> m_view;
    // Declared after the window: the watches go first.
    std::unique_ptr<TWatchList> m_watches;
    QString m_caption;
    int m_bounds[4] = {0, 0, 0, 0};
    // The class models the columns were last built for (by reference
    // number: a model freed meanwhile is never used), the columns and the
    // property names they show.
    quint32 m_lastClassModel = 0;
    quint32 m_lastSubModel = 0;
    QStringList m_columns;
    QStringList m_propertyNames;
};

// ---- the property editor ----

struct TPropertyRow {
    QString name;
    QString value;
};

class TPropertyEditorView {
public:
    virtual ~TPropertyEditorView() = default;
    // Shows the tool's label, tabs and rows again.
    virtual void Refresh() = 0;
    virtual void ShowView() = 0;
    virtual QString Caption() const = 0;
    virtual void SetCaption(const QString& caption) = 0;
    virtual int Bound(int which) const = 0;
    virtual void SetBound(int which, int value) = 0;
};
using TPropertyEditorViewMaker = std::function<std::unique_ptr<TPropertyEditorView>(TObjectPropertyEditor&)>;
TPropertyEditorViewMaker SetPropertyEditorViewMaker(TPropertyEditorViewMaker maker);

class TObjectPropertyEditor : public TTool {
    KAVRA_CLASS(TObjectPropertyEditor, TTool)
public:
    TObjectPropertyEditor();
    ~TObjectPropertyEditor() override;
    static void DescribeClass(TClassBuilder<TObjectPropertyEditor>& b);
    void DoIt() override;

    TPropertyEditorView* Form();
    QString Caption() const;
    void SetCaption(const QString& caption);
    int Bound(int which) const;
    void SetBound(int which, int value);

    // "name : class", the caption and state of the tab of the element base
    // classes, and the rows of the three pages: 0 "El.vlastnosti", 1
    // "Vlastnosti", 2 "Metody".
    QString ClassLabel() const { return m_label; }
    bool ElementTabEnabled() const { return m_elementTab; }
    QString ElementTabCaption() const { return m_elementTabCaption; }
    const QList<TPropertyRow>& Rows(int page) const { return m_rows[page < 0 || page > 2 ? 0 : page]; }
    // Reads every published property of the input into the pages.
    void FillGrids();
    // The user's edit of a row (double click or Enter): the first row of
    // a page changes nothing; an object property that holds an element
    // opens an editor on it; any other is set from the text, and every tool
    // of the main tool is told to draw its view again (34). The pages are
    // filled again.
    void EditRow(int page, int row, const QString& text);
    // The buttons "Model", "Zobraz" and "Vlastníci".
    void PostModel() { Post(tm_Explore); }
    void PostShow() { Post(tm_AddView); }
    void PostOwners() { Post(tm_ExploreOwners); }
    // The window was closed: the tool goes once the events are done.
    void WindowClosed();

private:
    void Post(int message);

    std::unique_ptr<TPropertyEditorView> m_view;
    QString m_caption = QStringLiteral("Properties");
    int m_bounds[4] = {0, 0, 0, 0};
    QString m_label;
    bool m_elementTab = false;
    QString m_elementTabCaption;
    int m_basePropCount = 0;
    QList<TPropertyRow> m_rows[3];
    bool m_filled = false;
};

void RegisterInspectionClasses();
