#pragma once
// The tree and list views scripts place on forms. The tree view browses an
// element tree lazily, one level at a time, along the children or along
// the owners: each node holds its element, a collapsed node one
// placeholder child so that it can be opened, an opened node its whole
// level, a closed one its placeholder again. The list view shows the
// elements of an entity as rows, one column per chosen property, with
// check boxes bound to a Boolean property. Both keep what they show as
// plain data (the nodes, the rows and columns), which a window draws and
// changes through the calls below; their scripts are posted as message 112.
// The widgets are the window layer's: it installs the makers of their
// window parts (SetViewControlMakers), and without them the views have no
// control and keep their data alone.
#include "gis/controls/controlelements.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TKavra_TreeView;
class TKavra_ListView;

// The control of a tree or list view, told when what the view holds has
// changed; it tells the view what the user does through the view's calls.
class TViewControlPart : public TWindowPart {
public:
    // Shows the view's nodes or rows again (at once or when the events of
    // the moment are done).
    virtual void Rebuild() = 0;
};
using TTreeViewPartMaker = std::function<TViewControlPart*(TKavra_TreeView&)>;
using TListViewPartMaker = std::function<TViewControlPart*(TKavra_ListView&)>;
// Installs the makers (empty: none); the windowed program calls it.
void SetViewControlMakers(TTreeViewPartMaker tree, TListViewPartMaker list);

class TKavra_TreeView : public TKavraControlTool {
    KAVRA_CLASS(TKavra_TreeView, TKavraControlTool)
public:
    static void DescribeClass(TClassBuilder<TKavra_TreeView>& b);
    ~TKavra_TreeView() override;
    TWindowPart* CreateControl() override;

    struct TNode {
        quint32 element = 0;  // by reference number: a freed one reads as none
        QString text;
        bool expanded = false;
        TNode* parent = nullptr;
        std::vector<std::unique_ptr<TNode>> children;
        TElement* Element() const;
    };

    // With an element: a new root node for it (the roots before stay),
    // which is then selected. None: every node goes.
    void SetInput(TElement* e) override;
    const std::vector<std::unique_ptr<TNode>>& Roots() const { return m_roots; }
    // Opening a node fills its level; closing it drops the level and puts
    // the placeholder back.
    void Expand(TNode* node);
    void Collapse(TNode* node);
    // A node the user selected (none: no node).
    void Select(TNode* node);
    TNode* SelectedNode() const { return m_selected; }
    // Whether the node shows an expand button.
    static bool HasButton(const TNode* node) { return !node->children.empty(); }

    TElement* SelectedElement() const;
    // The texts of the selected node and its ancestors, root first, joined
    // by ".".
    QString SelectedPath() const;
    // True refreshes every node against the model.
    void SetCheck(bool v);
    QString StopClassList() const { return m_stopClassList; }
    void SetStopClassList(const QString& names);

    bool ShowOwners = false;
    QString StatusText;
    QString OnSelectScript;
    bool Updating = false;

private:
    bool IsStopClass(TElement* e) const;
    // The one child that makes the node expandable, or none.
    void AddPlaceholder(TNode* node);
    TNode* AddChild(TNode* parent, TElement* element);
    void Refresh(TNode* node);
    void ClearNodes();

    std::vector<std::unique_ptr<TNode>> m_roots;
    TNode* m_selected = nullptr;
    quint32 m_selectedElement = 0;
    QString m_stopClassList;
    std::vector<TElementClass> m_stopClasses;
    bool m_useStopClasses = false;
};

// One column of a list view: its caption (the name), the property shown
// and its width (0: sized to the content).
class TKavra_ListColumn : public TOwnerElement {
    KAVRA_CLASS(TKavra_ListColumn, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<TKavra_ListColumn>& b);
    QString PropertyName;
    qint32 Width = 0;
    qint32 PropertyType = 0;
};

// The user columns of a list view, its child "COLUMNS".
class TKavra_ListColumns : public TOwnerEntity {
    KAVRA_CLASS(TKavra_ListColumns, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TKavra_ListColumns>& b);
    void NextColumnName(const QString& name);
    TKavra_ListColumn* LastColumn();
    TKavra_ListColumn* Column(int index);
};

class TKavra_ListView : public TKavraControlTool {
    KAVRA_CLASS(TKavra_ListView, TKavraControlTool)
public:
    static void DescribeClass(TClassBuilder<TKavra_ListView>& b);
    TWindowPart* CreateControl() override;

    struct TItem {
        quint32 element = 0;
        QString caption;
        QStringList subItems;
        bool checked = false;
    };
    struct TColumn {
        QString caption;
        int width = 0;  // -1 sized to the content, -2 to the header
    };

    // Rows and columns from the entity's elements; nothing posted meanwhile.
    void SetInput(TElement* e) override;
    const std::vector<TItem>& Items() const { return m_items; }
    const std::vector<TColumn>& ListColumns() const { return m_columns; }
    bool HasNameColumn() const { return m_nameColumn; }
    TKavra_ListColumns* Columns();

    TElement* ItemElement(int index) const;
    // ---- what the user does ----
    // An item became the selected one (-1: none): its script.
    void SelectItem(int index);
    void Click();
    // The item's check box changed; its script when the state differs.
    void SetItemChecked(int index, bool checked);
    // A click on a column header.
    void ColumnClick(int column);

    TElement* SelectedElement() const { return ItemElement(m_selected); }
    void SetSelectedElement(TElement* e);
    int SelectedIndex() const { return m_selected; }
    TElement* ChangedElement() const;
    bool ChangedIsChecked() const { return m_changedChecked; }
    void SetCheckAll(bool v);
    QString OnColumnClickScript() const { return m_onColumnClickScript; }
    void SetOnColumnClickScript(const QString& v);
    bool ColumnsClickable() const { return m_columnsClickable; }
    TKavra_ListColumn* ActualColumn() const;

    QString OnSelectScript, OnClickScript, OnChangeScript;
    qint32 ViewStyle = 3;  // report
    bool CheckBoxes = false;
    bool ColumnAutoSize = false;
    bool CheckByProperty = false;
    bool CheckByPropertyReverse = false;
    QString CheckPropertyName;
    bool ReadOnly = false;
    bool NoAutoNameColumn = false;
    bool AutoSort = false;
    qint32 SortByIndex = -1;
    QString SortBy;
    bool SortOrder = false;

private:
    std::vector<TItem> m_items;
    std::vector<TColumn> m_columns;
    bool m_nameColumn = false;
    int m_selected = -1;
    quint32 m_columnsEntity = 0;
    quint32 m_changed = 0;
    bool m_changedChecked = false;
    bool m_ignoreChanges = false;
    QString m_onColumnClickScript;
    bool m_columnsClickable = false;
    quint32 m_actualColumn = 0;
};

void RegisterViewControlClasses();
