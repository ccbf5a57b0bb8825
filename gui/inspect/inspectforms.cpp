/*
 * Builds the three Qt windows of the inspection tools and joins them to the tools behind them. A
 * user's action, such as a node selected, a value typed or a button clicked, is passed to the tool
 * the window refers to, and the tool's data comes back through calls like DetailList, Rows or Line
 * and is copied into the widgets. Filling a widget sets off the same signals as a user's action,
 * so the windows raise a flag (m_filling, m_refreshing) while they write and their handlers return
 * early when it is set. The windows hold plain references to their tools, so a tool has to outlive
 * its window. InstallInspectionWindows hands over the functions that make the windows.
 */
#include "gui/inspect/inspectforms.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Tree nodes carry the element's handle, not its pointer, and NodeElement resolves it anew at each
// use.
constexpr int kElementRole = Qt::UserRole + 1;
// True on a child that stands in for a whole level not yet read; expand clears it when it fills
// that level.
constexpr int kPlaceholderRole = Qt::UserRole + 2;

// A null node, as currentItem() gives when nothing is current, yields a null element.
TElement* NodeElement(const QTreeWidgetItem* node)
{
    return node ? ElementFromHandle(node->data(0, kElementRole).toUInt()) : nullptr;
}

// The constructor makes a menu entry and a tool bar button from each pair, and RunCommand looks
// captions up here. The text is the key as written, ampersand included, so a changed caption also
// changes what RunCommand accepts.
const std::pair<const char*, int> kCommands[] = {
    {"Zobraz", tm_AddView},
    {"Vlastnosti", tm_EditElement},
    {"Prohlížej model odtud", tm_Explore},
    {"Prohlížej &vlastníky", tm_ExploreOwners},
    {"OIL", tm_OIL},
    {"Save", tm_SaveElement},
    {"Load", tm_LoadElement},
};

}  // namespace

// ---- the explorer ----

TExplorerForm::TExplorerForm(TExplorer& tool) : m_tool(tool)
{
    setObjectName(QStringLiteral("ExplorerForm"));
    setWindowTitle(QStringLiteral("Prohlížeč modelu"));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("Tree"));
    m_tree->setHeaderHidden(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List"));
    m_columnList = new QTreeWidget(this);
    m_columnList->setObjectName(QStringLiteral("ColumnList"));
    m_columnList->setRootIsDecorated(false);
    // Matches m_columnsView starting as false: of the two detail widgets, the one not chosen stays
    // hidden.
    m_columnList->setHidden(true);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusBar"));
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_tree);
    split->addWidget(m_list);
    split->addWidget(m_columnList);
    auto* bar = new QToolBar(this);
    auto* menu = new QMenu(this);
    for (const auto& [caption, message] : kCommands) {
        // A plain copy for the lambda, since a structured binding cannot be captured before C++20.
        const int m = message;
        // One action serves both the menu and the tool bar. The selected element is looked up when
        // the action fires, not when it is made.
        QAction* a = menu->addAction(
            QString::fromUtf8(caption), this, [this, m] { TExplorer::Command(m, SelectedElement()); });
        bar->addAction(a);
    }
    QAction* list = bar->addAction(QStringLiteral("Detail"), this, [this] {
        QWidget* detail = detailWidget();
        detail->setHidden(!detail->isHidden());
        // selected() skips a hidden detail widget, so its contents may belong to an earlier node
        // and are filled again on showing.
        if (!detail->isHidden()) selected();
    });
    list->setToolTip(QStringLiteral("Zapne / Vypne zobrazení druhého okna (toho s detaily)"));
    QAction* icons = bar->addAction(QStringLiteral("Ikony"), this, [this] { setDetailView(0); });
    icons->setToolTip(QStringLiteral("Obsah pravého okna zobrazí jako ikony"));
    QAction* plain = bar->addAction(QStringLiteral("Seznam"), this, [this] { setDetailView(1); });
    plain->setToolTip(QStringLiteral("Obsah pravého okna zobrazí jako seznam"));
    QAction* columns = bar->addAction(QStringLiteral("Sloupce"), this, [this] { setDetailView(2); });
    columns->setObjectName(QStringLiteral("ColumnsButton"));
    columns->setToolTip(QStringLiteral("Obsah pravého okna zobrazí jako seznam s vlastnostmi"));
    QAction* watch = bar->addAction(
        QStringLiteral("Sledování"), this, [this] { m_tool.ToggleWatches(SelectedElement()); });
    watch->setObjectName(QStringLiteral("WatchButton"));
    watch->setToolTip(QStringLiteral("Zobrazí separátní okénko pro sledování vlastností vybraného elementu"));
    // The position arrives in the coordinates of the tree's viewport, so it is mapped from there
    // and not from the tree widget itself.
    connect(m_tree, &QWidget::customContextMenuRequested, this,
        [this, menu](const QPoint& p) { menu->popup(m_tree->viewport()->mapToGlobal(p)); });
    connect(m_tree, &QTreeWidget::itemExpanded, this, &TExplorerForm::expand);
    connect(m_tree, &QTreeWidget::itemCollapsed, this, &TExplorerForm::collapse);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { selected(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(split, 1);
    layout->addWidget(m_status);
    // Wide enough for every button of the tool bar, the watch button too.
    resize(900, 420);
    // Grey is the pictures' transparent colour; a picture that cannot be
    // read is left out.
    for (const QString& file : ExplorerImageFiles()) {
        QPixmap picture(file);
        if (picture.isNull()) continue;
        picture.setMask(picture.createMaskFromColor(QColor(128, 128, 128), Qt::MaskInColor));
        // A skipped file takes no place, so the later ones move down: with red, an unreadable file
        // and blue, blue has index 1. The image indexes of the class models count this way.
        m_images.push_back(picture);
    }
}

TExplorerForm::~TExplorerForm() = default;

// Makes a node without children that belongs to no tree yet; the caller has to add it to the tree
// or to a parent. The element must not be null, as its name is read at once.
QTreeWidgetItem* TExplorerForm::newNode(TElement* element)
{
    auto* node = new QTreeWidgetItem(QStringList {element->GetName()});
    node->setData(0, kElementRole, ElementHandle(element));
    // The class model's pictures: the plain one, and the selected one
    // while the node is selected.
    const auto [plain, chosen] = ExplorerNodeImages(element);
    // An index below zero or past the loaded pictures gives a null pixmap, which leaves that state
    // of the icon unset.
    const auto picture
        = [this](int i) { return i >= 0 && size_t(i) < m_images.size() ? m_images[size_t(i)] : QPixmap(); };
    QIcon icon;
    if (!picture(plain).isNull()) icon.addPixmap(picture(plain), QIcon::Normal);
    if (!picture(chosen).isNull()) icon.addPixmap(picture(chosen), QIcon::Selected);
    if (!icon.isNull()) node->setIcon(0, icon);
    return node;
}

// The placeholder is a full node for the first element below, so expand can keep it as the real
// first child. An element with nothing below gets no child and cannot be opened. No call goes
// deeper than one level, so the model is not walked in full.
void TExplorerForm::addPlaceholder(QTreeWidgetItem* node)
{
    // One child of the first element below, so that the node can open.
    const QList<TElement*> below = ExplorerChildren(NodeElement(node), m_owners);
    if (below.isEmpty()) return;
    QTreeWidgetItem* first = newNode(below.first());
    first->setData(0, kPlaceholderRole, true);
    node->addChild(first);
}

void TExplorerForm::SetRoot(TElement* root, bool owners, bool hideList)
{
    // Set before anything is read, because addPlaceholder and selected() both use it to choose
    // between children and owners.
    m_owners = owners;
    m_tree->clear();
    // Comes before selected(), which fills the detail widget only if it is not hidden.
    detailWidget()->setHidden(hideList);
    QTreeWidgetItem* node = newNode(root);
    m_tree->addTopLevelItem(node);
    addPlaceholder(node);
    m_tree->setCurrentItem(node);
    selected();
}

// Turns the placeholder into a complete level. For a root with A, B and C, the node of A is
// already there: its mark is cleared, it gets a placeholder of its own, and the loop starts at 1
// to add B and C. Each new child gets a placeholder too, so it can be opened in turn.
void TExplorerForm::expand(QTreeWidgetItem* node)
{
    if (m_filling || node->childCount() == 0) return;
    m_filling = true;
    QTreeWidgetItem* first = node->child(0);
    if (first->data(0, kPlaceholderRole).toBool()) {
        first->setData(0, kPlaceholderRole, false);
        addPlaceholder(first);
        const QList<TElement*> below = ExplorerChildren(NodeElement(node), m_owners);
        for (int i = 1; i < below.size(); ++i) {
            QTreeWidgetItem* child = newNode(below[i]);
            node->addChild(child);
            addPlaceholder(child);
        }
    }
    m_filling = false;
}

void TExplorerForm::collapse(QTreeWidgetItem* node)
{
    if (m_filling) return;
    // The children are read again when the node opens next.
    qDeleteAll(node->takeChildren());
    // Without a child the node could not be opened again. A closed node thus has one child at
    // most, however many it showed when open.
    addPlaceholder(node);
}

TElement* TExplorerForm::SelectedElement() const { return NodeElement(m_tree->currentItem()); }

QString TExplorerForm::StatusText() const { return m_status->text(); }

// Runs on each change of the current node and whenever the detail widget has to be refilled. The
// tool is told first, then the status line and the detail widget follow. With no current node the
// element is null and is passed on as such.
void TExplorerForm::selected()
{
    TElement* element = SelectedElement();
    m_tool.Selected(element);
    m_status->setText(ExplorerStatusText(element));
    // isHidden() tells whether the widget itself was hidden, so this also works before the window
    // has been shown. Those who show the widget later call selected() again.
    if (detailWidget()->isHidden()) return;
    if (m_columnsView) {
        const TExplorerDetail detail = m_tool.DetailList(element, m_owners);
        m_columnList->clear();
        m_columnList->setColumnCount(int(detail.columns.size()));
        m_columnList->setHeaderLabels(detail.columns);
        for (const QStringList& row : detail.rows) m_columnList->addTopLevelItem(new QTreeWidgetItem(row));
        return;
    }
    m_list->clear();
    for (TElement* e : ExplorerChildren(element, m_owners)) {
        const QStringList row = ExplorerDetailRow(e);
        // The plain list has one text per line: for owners the whole row is joined, so "A", "1",
        // "1" would read "A  1  1", otherwise the first entry alone is shown. Each row needs at
        // least one entry.
        m_list->addItem(m_owners ? row.join(QStringLiteral("  ")) : row.first());
    }
}

QWidget* TExplorerForm::detailWidget() const
{
    return m_columnsView ? static_cast<QWidget*>(m_columnList) : static_cast<QWidget*>(m_list);
}

void TExplorerForm::setDetailView(int view)
{
    // Read before m_columnsView changes, since detailWidget() gives the other widget afterwards.
    const bool hidden = detailWidget()->isHidden();
    const bool columns = view == 2;
    if (!columns) m_list->setViewMode(view == 0 ? QListView::IconMode : QListView::ListMode);
    // Going between icons and list changes only the view mode of the same widget, so nothing is
    // refilled.
    if (columns == m_columnsView) return;
    // The old widget is hidden, the flag turned, and the new widget takes over the old one's
    // state. If the user had switched the details off, they stay off and selected() leaves them
    // unfilled.
    detailWidget()->setHidden(true);
    m_columnsView = columns;
    detailWidget()->setHidden(hidden);
    selected();
}

// Compares the whole caption, case and ampersand included, and returns false if none matches;
// "Detail" is such a case, being a button outside the table.
bool TExplorerForm::RunCommand(const QString& caption)
{
    for (const auto& [text, message] : kCommands)
        if (caption == QString::fromUtf8(text)) {
            TExplorer::Command(message, SelectedElement());
            return true;
        }
    return false;
}

void TExplorerForm::ShowView(bool modal)
{
    show();
    if (!modal) return;
    QEventLoop loop;
    // The window may be deleted while events are processed, so the loop tests this pointer, which
    // then turns null, before it calls a member. Nothing after the loop may use the window.
    QPointer<TExplorerForm> self(this);
    // Wakes the loop from its wait when the window is destroyed, so that the condition is tested
    // again.
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    while (self && self->isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
}

// 0 is the left edge, 1 the top, 2 the width and 3 the height; another index gives 0. For a window
// Qt counts the frame in x and y but not in width and height.
int TExplorerForm::Bound(int which) const
{
    const int v[4] = {x(), y(), width(), height()};
    return which >= 0 && which < 4 ? v[which] : 0;
}

// Uses the indexes of Bound. One value changes and its partner is kept; an unknown index is
// ignored.
void TExplorerForm::SetBound(int which, int value)
{
    switch (which) {
    case 0:
        move(value, y());
        break;
    case 1:
        move(x(), value);
        break;
    case 2:
        resize(value, height());
        break;
    case 3:
        resize(width(), value);
        break;
    default:
        break;
    }
}

void TExplorerForm::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Called last, so that nothing here touches the window once the tool has reacted to its
    // closing.
    m_tool.WindowClosed();
}

// ---- the property editor ----

TFProp::TFProp(TObjectPropertyEditor& tool) : m_tool(tool)
{
    setObjectName(QStringLiteral("FProp"));
    setWindowTitle(QStringLiteral("Properties"));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("ClassLabel"));
    auto* model = new QPushButton(QStringLiteral("Model"), this);
    auto* show = new QPushButton(QStringLiteral("Zobraz"), this);
    auto* owners = new QPushButton(QStringLiteral("Vlastníci"), this);
    connect(model, &QPushButton::clicked, this, [this] { m_tool.PostModel(); });
    connect(show, &QPushButton::clicked, this, [this] { m_tool.PostShow(); });
    connect(owners, &QPushButton::clicked, this, [this] { m_tool.PostOwners(); });
    m_pages = new QTabWidget(this);
    const char* const captions[3] = {"El.vlastnosti", "Vlastnosti", "Metody"};
    // The page number is at once the tab, the index in m_grids and the page the tool is asked for
    // in Rows and EditRow, so the order has to stay the same.
    for (int page = 0; page < 3; ++page) {
        auto* grid = new QTableWidget(0, 2, this);
        grid->horizontalHeader()->hide();
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->setStretchLastSection(true);
        // A double click is left out because it is handled below: it passes the row to the tool,
        // which can open an object property in another editor.
        grid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
            | QAbstractItemView::AnyKeyPressed);
        m_grids[page] = grid;
        m_pages->addTab(grid, QString::fromUtf8(captions[page]));
        connect(
            grid, &QTableWidget::cellDoubleClicked, this, [this, page](int row, int) { edit(page, row); });
        // A value typed and ended with Enter sets the property.
        connect(grid, &QTableWidget::itemChanged, this, [this, page](QTableWidgetItem* item) {
            // Refresh puts new items into the grid, which raises this signal as well; without the
            // flag each refill would send its values back as edits.
            if (m_refreshing || item->column() != 1) return;
            // After the editor has let go of the item the refill replaces.
            const int row = item->row();
            // The row number is kept instead of the item, since a refill in between may delete the
            // item. With this window as the context, the call is dropped if the window is gone by
            // then.
            QTimer::singleShot(0, this, [this, page, row] { edit(page, row); });
        });
    }
    auto* top = new QHBoxLayout();
    top->addWidget(m_label, 1);
    top->addWidget(model);
    top->addWidget(show);
    top->addWidget(owners);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_pages, 1);
    resize(360, 420);
}

// Rebuilds all three pages from the tool's rows. setItem deletes the item it replaces, so pointers
// to earlier items are no longer valid afterwards. setRowCount drops surplus rows: going from five
// to three removes the last two.
void TFProp::Refresh()
{
    m_refreshing = true;
    m_label->setText(m_tool.ClassLabel());
    m_pages->setTabEnabled(0, m_tool.ElementTabEnabled());
    m_pages->setTabText(
        0, m_tool.ElementTabEnabled() ? m_tool.ElementTabCaption() : QStringLiteral("El.vlastnosti"));
    for (int page = 0; page < 3; ++page) {
        QTableWidget* grid = m_grids[page];
        const QList<TPropertyRow>& rows = m_tool.Rows(page);
        grid->setRowCount(int(rows.size()));
        for (int r = 0; r < rows.size(); ++r) {
            auto* name = new QTableWidgetItem(rows[r].name);
            name->setFlags(Qt::ItemIsEnabled);  // the name column cannot be selected
            grid->setItem(r, 0, name);
            auto* value = new QTableWidgetItem(rows[r].value);
            value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            grid->setItem(r, 1, value);
        }
    }
    m_refreshing = false;
}

// Both a typed value and a double click end here, and what happens to the row is left to the tool.
// The text is read from the grid at this moment; a cell without an item counts as an empty text.
void TFProp::edit(int page, int row)
{
    QTableWidget* grid = m_grids[page];
    const QTableWidgetItem* value = grid->item(row, 1);
    m_tool.EditRow(page, row, value ? value->text() : QString());
}

int TFProp::Bound(int which) const
{
    const int v[4] = {x(), y(), width(), height()};
    return which >= 0 && which < 4 ? v[which] : 0;
}

void TFProp::SetBound(int which, int value)
{
    switch (which) {
    case 0:
        move(value, y());
        break;
    case 1:
        move(x(), value);
        break;
    case 2:
        resize(value, height());
        break;
    case 3:
        resize(width(), value);
        break;
    default:
        break;
    }
}

void TFProp::closeEvent(QCloseEvent* event)
{
    event->accept();
    m_tool.WindowClosed();
}

// ---- the watch window ----

TWatchForm::TWatchForm(TWatchList& watches) : m_watches(watches)
{
    setObjectName(QStringLiteral("WatchForm"));
    setWindowTitle(QStringLiteral("WatchForm"));
    m_grid = new QTableWidget(TWatchList::kRows, 2, this);
    m_grid->setObjectName(QStringLiteral("WatchGrid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Typing edits a line; a double click evaluates them all.
    m_grid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed);
    // Every cell gets its item now, as Refresh uses item() without a null check. Value cells lack
    // the editable flag, so only the first column accepts typing.
    for (int r = 0; r < TWatchList::kRows; ++r) {
        m_grid->setItem(r, 0, new QTableWidgetItem());
        auto* value = new QTableWidgetItem();
        value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_grid->setItem(r, 1, value);
    }
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Passes on only what was typed in the first column; texts written by Refresh are held
        // back by the flag. The value beside the line stays as it is until Refresh runs.
        if (m_refreshing || item->column() != 0) return;
        m_watches.SetLine(item->row(), item->text());
    });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { m_watches.EvaluateAll(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    // All ten lines in sight.
    resize(320,
        m_grid->horizontalHeader()->sizeHint().height()
            + TWatchList::kRows * m_grid->verticalHeader()->defaultSectionSize() + 2 * m_grid->frameWidth()
            + 2);
}

// Copies lines and values from the watch list. A line that already matches is not written again,
// while the value is set each time.
void TWatchForm::Refresh()
{
    m_refreshing = true;
    for (int r = 0; r < TWatchList::kRows; ++r) {
        if (m_grid->item(r, 0)->text() != m_watches.Line(r)) m_grid->item(r, 0)->setText(m_watches.Line(r));
        m_grid->item(r, 1)->setText(m_watches.Value(r));
    }
    m_refreshing = false;
}

void TWatchForm::closeEvent(QCloseEvent* event)
{
    event->accept();
    m_watches.WindowClosed();
}

// Creates no window itself. Each function makes a new window for the tool it is given and returns
// it in a unique_ptr, so ownership goes to the caller.
void InstallInspectionWindows()
{
    SetWatchViewMaker([](TWatchList& watches) { return std::make_unique<TWatchForm>(watches); });
    SetExplorerViewMaker([](TExplorer& tool) { return std::make_unique<TExplorerForm>(tool); });
    SetPropertyEditorViewMaker([](TObjectPropertyEditor& tool) { return std::make_unique<TFProp>(tool); });
}
