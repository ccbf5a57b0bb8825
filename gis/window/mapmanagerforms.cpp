/*
 * Builds the Qt side of three map tools: a combo for choosing a map, an editor showing a strip of
 * controls per layer, and an editor with a list of ticked and coloured layers. The widgets are
 * views: user actions go to the tool or its strips, and Refresh copies the resulting state back,
 * called directly or through the tool's OnStateChanged. Tools are held by handle and looked up at
 * each use, and the destructors clear the callback they set. Filling widgets can raise the same
 * signals as the user does, so m_filling or signal blockers guard it. The install function at the
 * end hands the makers to the tools and has to run before they ask for a window.
 */
#include "gis/window/mapmanagerforms.h"

#include "gis/forms/scriptforms.h"
#include "gis/mapmanager/mapmanager.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The engine's direct colours keep red in the low byte.
QColor ToQColor(qint32 c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// The inverse of ToQColor, with alpha dropped. Red 255, green 128, blue 0 gives 255 + 128 * 256 =
// 33023, that is 0x0080FF.
qint32 FromQColor(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// name() writes the colour as #rrggbb, so the engine's 0x0080FF becomes "#ff8000" in the style
// sheet.
void ShowColor(QPushButton* panel, qint32 color)
{
    panel->setStyleSheet(QStringLiteral("background-color: %1;").arg(ToQColor(color).name()));
}

QCheckBox* NewBox(QWidget* parent, const char* name, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QPushButton* NewColorPanel(QWidget* parent, const char* name)
{
    auto* panel = new QPushButton(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFixedSize(25, 17);
    panel->setFlat(true);
    panel->setAutoFillBackground(true);
    return panel;
}

// Fills a list of maps: the entries, the selected one current and bold.
void FillMapList(QTreeWidget* list, const QStringList& entries, int selected)
{
    // The items are replaced only when the names differ. A refresh may come from inside the list's
    // own currentItemChanged signal, and clearing then would delete the item that signal is about.
    QStringList shown;
    for (int i = 0; i < list->topLevelItemCount(); ++i) shown << list->topLevelItem(i)->text(0);
    if (shown != entries) {
        list->clear();
        for (const QString& name : entries) new QTreeWidgetItem(list, QStringList {name});
    }
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        QFont font = item->font(0);
        font.setBold(i == selected);
        item->setFont(0, font);
    }
    // This can emit currentItemChanged, so callers set m_filling around the whole function. A
    // negative index leaves the list without a current item.
    list->setCurrentItem(selected >= 0 ? list->topLevelItem(selected) : nullptr);
}

QTreeWidget* NewMapList(QWidget* parent)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QStringLiteral("MapList"));
    list->setHeaderLabels({QStringLiteral("Mapy:")});
    list->setRootIsDecorated(false);
    return list;
}

}  // namespace

// ---------------------------------------------------------------- TMapManager_Frame

TMapManager_Frame::TMapManager_Frame(TMapManagerFrame* tool)
    : m_tool(ElementHandle(tool)),
      m_button(new QToolButton(this)),
      m_combo(new QComboBox(this)),
      m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("MapManager_Frame"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_button->setObjectName(QStringLiteral("sb_Setting"));
    m_button->setText(QStringLiteral("M"));
    m_button->setToolTip(QStringLiteral("Nastavení map a zobrazení vrstev"));
    m_button->setAutoRaise(true);
    m_combo->setObjectName(QStringLiteral("Combo"));
    m_combo->setToolTip(QStringLiteral("Výběr mapy pro zobrazení"));
    m_combo->setMaxVisibleItems(20);
    m_combo->setMinimumContentsLength(16);
    // QComboBox has no double-click signal, so eventFilter picks the event up.
    m_combo->installEventFilter(this);
    layout->addWidget(m_button);
    layout->addWidget(m_combo);

    // The command is captured by value because the handler outlives this constructor. The tool is
    // looked up at the click, so a menu left over after the tool is gone does nothing.
    auto command = [this](const QString& text, TMapManagerCommand c) {
        QAction* action = m_menu->addAction(text);
        QObject::connect(action, &QAction::triggered, this, [this, c] {
            if (TMapManagerFrame* t = FrameTool()) t->RunCommand(c);
        });
    };
    command(QStringLiteral("Nastavení vrstev"), TMapManagerCommand::LayerSettings);
    command(QStringLiteral("Vypnout všechny vrstvy"), TMapManagerCommand::SwitchOffAll);
    command(QStringLiteral("Zapnout všechny vrstvy"), TMapManagerCommand::SwitchOnAll);
    command(QStringLiteral("Obnovit mapy"), TMapManagerCommand::RenewMaps);
    command(QStringLiteral("Profily map"), TMapManagerCommand::Profiles);
    // The button and the combo share one menu. The point arrives in the coordinates of the widget
    // that was clicked, so that same widget has to map it to the screen.
    for (QWidget* w : {static_cast<QWidget*>(m_button), static_cast<QWidget*>(m_combo)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(w, &QWidget::customContextMenuRequested, this,
            [this, w](const QPoint& at) { m_menu->popup(w->mapToGlobal(at)); });
    }
    QObject::connect(m_button, &QToolButton::clicked, this, [this] {
        if (TMapManagerFrame* t = FrameTool()) t->SettingsButtonClicked();
    });
    // activated comes only from a choice by the user, not from setCurrentIndex, so the Refresh
    // here cannot set it off again. Refresh then shows the index the tool settled on, which need
    // not be the one picked.
    QObject::connect(m_combo, &QComboBox::activated, this, [this](int index) {
        if (TMapManagerFrame* t = FrameTool()) t->ComboSelected(index);
        Refresh();
    });
    // The callback captures this frame, which is why the destructor has to clear it.
    if (tool) tool->OnStateChanged = [this] { Refresh(); };
    Refresh();
    resize(sizeHint());
}

TMapManager_Frame::~TMapManager_Frame()
{
    // The tool can outlive the frame and would otherwise call a destroyed object. If the tool went
    // first, the lookup gives null and there is nothing to clear.
    if (TMapManagerFrame* t = FrameTool()) t->OnStateChanged = nullptr;
}

// Null once the handle no longer leads to a tool of this type. Callers look it up anew each time
// and test it instead of keeping the pointer.
TMapManagerFrame* TMapManager_Frame::FrameTool() const
{
    return dynamic_cast<TMapManagerFrame*>(ElementFromHandle(m_tool));
}

void TMapManager_Frame::Refresh()
{
    TMapManagerFrame* tool = FrameTool();
    const QStringList entries = tool ? tool->Entries() : QStringList();
    // Without a tool the list is emptied and the index becomes -1. Otherwise the items are
    // replaced only when their texts differ, while the index is set every time.
    QSignalBlocker block(m_combo);
    QStringList shown;
    for (int i = 0; i < m_combo->count(); ++i) shown << m_combo->itemText(i);
    if (shown != entries) {
        m_combo->clear();
        m_combo->addItems(entries);
    }
    m_combo->setCurrentIndex(tool ? tool->SelectedIndex() : -1);
}

bool TMapManager_Frame::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the event here, so the combo does not handle the double click as well.
    if (watched == m_combo && event->type() == QEvent::MouseButtonDblClick) {
        if (TMapManagerFrame* t = FrameTool()) t->ComboDoubleClicked();
        return true;
    }
    return TKavraQtFrame::eventFilter(watched, event);
}

// ---------------------------------------------------------------- layer strips

TThematicLayerEditor_Frame::TThematicLayerEditor_Frame(TThematicLayerStrip* strip)
    : m_strip(strip),
      m_rows(new QVBoxLayout(this)),
      m_name(new QLabel(this)),
      m_active(NewBox(this, "cb_Active", QString())),
      m_useColor(NewBox(this, "cb_Color", QStringLiteral("Použít barvu"))),
      m_colorPanel(NewColorPanel(this, "p_Color")),
      m_setup(new QPushButton(QStringLiteral("Setup"), this))
{
    // The strip is a plain pointer to an object the tool holds, so this frame is usable only as
    // long as that strip exists. The editor form replaces its frames when the tool's strip
    // generation changes. The constructor fills in no values; the form calls Refresh after making
    // the frame.
    setObjectName(strip->Name);
    setFrameShape(QFrame::StyledPanel);
    m_name->setObjectName(QStringLiteral("l_LayerName"));
    m_setup->setObjectName(QStringLiteral("b_Setup"));
    m_rows->setContentsMargins(4, 2, 4, 2);
    m_rows->setSpacing(2);
    auto* top = new QHBoxLayout();
    top->addWidget(m_active);
    top->addWidget(m_name, 1);
    top->addWidget(m_useColor);
    top->addWidget(m_colorPanel);
    top->addWidget(m_setup);
    m_rows->addLayout(top);

    // clicked reports the user's action only, unlike toggled, so the setChecked calls in Refresh
    // do not come back to the strip as clicks.
    QObject::connect(m_active, &QCheckBox::clicked, this, [this](bool on) { m_strip->ActiveClicked(on); });
    QObject::connect(
        m_useColor, &QCheckBox::clicked, this, [this](bool on) { m_strip->UseColorClicked(on); });
    // The click may change the strip's colour, so the panel is painted again from the strip and
    // not from anything kept here.
    QObject::connect(m_colorPanel, &QPushButton::clicked, this, [this] {
        m_strip->ColorPanelClicked();
        Refresh();
    });
    QObject::connect(m_setup, &QPushButton::clicked, this, [this] { m_strip->SetupClicked(); });
}

void TThematicLayerEditor_Frame::Refresh()
{
    const QSignalBlocker b1(m_active), b2(m_useColor);
    // Values go one way, from the strip to the widgets. To change what is shown, change the strip
    // and call Refresh.
    m_name->setText(m_strip->LayerCaption);
    m_active->setVisible(m_strip->ActiveVisible);
    m_active->setChecked(m_strip->Active);
    m_useColor->setVisible(m_strip->ColorVisible);
    m_colorPanel->setVisible(m_strip->ColorVisible);
    m_useColor->setChecked(m_strip->UseColor);
    ShowColor(m_colorPanel, m_strip->Color);
    m_setup->setVisible(m_strip->SetupVisible);
    // sizeHint does not depend on the fixed width set below, so repeated refreshes do not shrink
    // the button further: a hint of 80 gives 40 each time.
    const int full = m_setup->sizeHint().width();
    m_setup->setFixedWidth(m_strip->SetupHalfWidth ? full / 2 : full);
    if (m_strip->SetupHalfWidth) m_setup->raise();
}

TThematicLinesLayerEditor_Frame::TThematicLinesLayerEditor_Frame(TThematicLayerStrip* strip)
    : TThematicLayerEditor_Frame(strip),
      m_linePoints(NewBox(this, "cb_LinePoints", QStringLiteral("Lomové body"))),
      m_simpleLines(NewBox(this, "cb_SimpleLines", QStringLiteral("Tenké linie"))),
      m_fill(NewBox(this, "cb_FillBackGround", QStringLiteral("Barva 0"))),
      m_usePointsColor(NewBox(this, "cb_LinePointsColor", QStringLiteral("Použít barvu bodů"))),
      m_pointsColor(NewColorPanel(this, "p_LinePointsColor"))
{
    // The base constructor has already put its row into m_rows, so this one lands beneath it.
    auto* row = new QHBoxLayout();
    for (QWidget* w : std::initializer_list<QWidget*> {m_linePoints, m_simpleLines, m_fill, m_usePointsColor})
        row->addWidget(w);
    row->addWidget(m_pointsColor);
    row->addStretch(1);
    m_rows->addLayout(row);
    QObject::connect(
        m_linePoints, &QCheckBox::clicked, this, [this](bool on) { m_strip->LinePointsClicked(on); });
    QObject::connect(
        m_simpleLines, &QCheckBox::clicked, this, [this](bool on) { m_strip->SimpleLinesClicked(on); });
    QObject::connect(
        m_fill, &QCheckBox::clicked, this, [this](bool on) { m_strip->FillBackGroundClicked(on); });
    QObject::connect(m_usePointsColor, &QCheckBox::clicked, this,
        [this](bool on) { m_strip->UseLinePointsColorClicked(on); });
    QObject::connect(m_pointsColor, &QPushButton::clicked, this, [this] {
        m_strip->LinePointsColorPanelClicked();
        Refresh();
    });
}

void TThematicLinesLayerEditor_Frame::Refresh()
{
    // The base fills the first row; the rest of the function covers only the controls added by
    // this class.
    TThematicLayerEditor_Frame::Refresh();
    const QSignalBlocker b1(m_linePoints), b2(m_simpleLines), b3(m_fill), b4(m_usePointsColor);
    m_linePoints->setChecked(m_strip->LinePoints);
    m_simpleLines->setChecked(m_strip->SimpleLines);
    m_fill->setChecked(m_strip->FillBackGround);
    m_usePointsColor->setChecked(m_strip->UseLinePointsColor);
    ShowColor(m_pointsColor, m_strip->LinePointsColor);
}

TThematicLayerTextEditor_Frame::TThematicLayerTextEditor_Frame(TThematicLayerStrip* strip)
    : TThematicLayerEditor_Frame(strip),
      m_itemLabel(new QLabel(QStringLiteral("Položka pro text:"), this)),
      m_combo(new QComboBox(this)),
      m_propName(new QLineEdit(this)),
      m_size(new QLineEdit(this))
{
    m_combo->setObjectName(QStringLiteral("Combo"));
    m_propName->setObjectName(QStringLiteral("ed_PropName"));
    m_size->setObjectName(QStringLiteral("ed_Size"));
    auto* row = new QHBoxLayout();
    row->addWidget(m_itemLabel);
    row->addWidget(m_combo);
    row->addWidget(m_propName);
    row->addWidget(new QLabel(QStringLiteral("Velikost:"), this));
    row->addWidget(m_size);
    m_rows->addLayout(row);
    // textEdited reports typing only, not setText, so filling the field in Refresh does not edit
    // the layer. No Refresh follows a keystroke, as setText would move the cursor to the end.
    QObject::connect(m_propName, &QLineEdit::textEdited, this,
        [this](const QString& text) { m_strip->PropNameEdited(text); });
    QObject::connect(m_size, &QLineEdit::textEdited, this, [this](const QString& text) {
        // A half-typed number is left in the edit; the layer keeps its size
        // until the text is one.
        m_strip->SizeEdited(text);
    });
    // When Enter is pressed or the field loses focus, the strip's own SizeText replaces whatever
    // was typed.
    QObject::connect(m_size, &QLineEdit::editingFinished, this, [this] { Refresh(); });
    QObject::connect(m_combo, &QComboBox::activated, this, [this](int index) {
        // The strip is given the item's text, not its index. Refresh then copies the strip's
        // PropName into the edit beside the combo.
        m_strip->ItemChosen(m_combo->itemText(index));
        Refresh();
    });
}

void TThematicLayerTextEditor_Frame::Refresh()
{
    TThematicLayerEditor_Frame::Refresh();
    const QSignalBlocker b1(m_combo), b2(m_propName), b3(m_size);
    // When the strip has no property list these controls are only hidden and keep their old
    // contents; the size below is always updated.
    const bool list = m_strip->PropertyListVisible;
    m_itemLabel->setVisible(list);
    m_combo->setVisible(list);
    m_propName->setVisible(list);
    if (list) {
        m_combo->clear();
        m_combo->addItems(m_strip->Items);
        // A property name that is not among the items gives -1: the combo shows no choice, while
        // the edit still shows the name.
        m_combo->setCurrentIndex(m_strip->Items.indexOf(m_strip->PropName));
        m_propName->setText(m_strip->PropName);
    }
    m_size->setText(m_strip->SizeText);
}

// ---------------------------------------------------------------- TThematicMapsEditor_Form

TThematicMapsEditor_Form::TThematicMapsEditor_Form(TThematicMapsEditor* tool)
    : m_tool(ElementHandle(tool)),
      m_maps(NewMapList(this)),
      m_panel(new QScrollArea(this)),
      m_review(new QPushButton(QStringLiteral("&Přezobrazit"), this)),
      m_close(new QPushButton(QStringLiteral("&Zavřít"), this))
{
    setObjectName(QStringLiteral("ThematicMapsEditor_Form"));
    m_panel->setObjectName(QStringLiteral("LayerPanel"));
    m_panel->setWidgetResizable(true);
    m_panel->setWidget(new QWidget());
    auto* stack = new QVBoxLayout(m_panel->widget());
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(1);
    // The stretch stays last in the stack and takes up the spare height, which keeps the strips
    // together at the top.
    stack->addStretch(1);
    m_review->setObjectName(QStringLiteral("b_Review"));
    m_close->setObjectName(QStringLiteral("b_Close"));
    m_maps->setMaximumWidth(160);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout();
    top->addWidget(m_maps);
    top->addWidget(m_panel, 1);
    layout->addLayout(top, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(m_review);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    QObject::connect(m_maps, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Filling the list changes its current item too, and without the flag that would select a
        // map from within Refresh. The item is null when the list loses its current one.
        if (m_filling || !item) return;
        if (TThematicMapsEditor* t = EditorTool()) t->SelectMap(m_maps->indexOfTopLevelItem(item));
        Refresh();
    });
    QObject::connect(m_review, &QPushButton::clicked, this, [this] {
        if (TThematicMapsEditor* t = EditorTool()) t->ReviewClicked();
    });
    QObject::connect(m_close, &QPushButton::clicked, this, [this] {
        if (TThematicMapsEditor* t = EditorTool()) t->CloseClicked();
    });
    // As in the frame above, the callback captures this widget and is cleared in the destructor.
    if (tool) tool->OnStateChanged = [this] { Refresh(); };
    Refresh();
}

TThematicMapsEditor_Form::~TThematicMapsEditor_Form()
{
    if (TThematicMapsEditor* t = EditorTool()) t->OnStateChanged = nullptr;
}

TThematicMapsEditor* TThematicMapsEditor_Form::EditorTool() const
{
    return dynamic_cast<TThematicMapsEditor*>(ElementFromHandle(m_tool));
}

void TThematicMapsEditor_Form::Refresh()
{
    TThematicMapsEditor* tool = EditorTool();
    // With the tool gone the widgets keep what they last showed.
    if (!tool) return;
    m_filling = true;
    FillMapList(m_maps, tool->MapEntries(), tool->SelectedMap());
    m_filling = false;
    // New strips only when the tool made new ones (another map chosen).
    if (tool->StripsGeneration() != m_shownStrips) {
        // The old frames vanish at once but are deleted later, because a refresh may be set off
        // from a button inside one of them, and that button must survive its own signal.
        for (TThematicLayerEditor_Frame* f : m_strips) {
            f->hide();
            f->deleteLater();
        }
        m_strips.clear();
        auto* stack = static_cast<QVBoxLayout*>(m_panel->widget()->layout());
        for (const auto& strip : tool->Strips()) {
            TThematicLayerEditor_Frame* frame = nullptr;
            // Lines and text layers get frames with a second row; any other kind gets the plain
            // one.
            if (strip->Kind == TLayerStripKind::Lines)
                frame = new TThematicLinesLayerEditor_Frame(strip.get());
            else if (strip->Kind == TLayerStripKind::Text)
                frame = new TThematicLayerTextEditor_Frame(strip.get());
            else
                frame = new TThematicLayerEditor_Frame(strip.get());
            // The last place belongs to the stretch, so new frames go just before it. Old frames
            // waiting for deletion still count: three of them and the stretch make 4, and the new
            // frame goes in at 3.
            stack->insertWidget(stack->count() - 1, frame);
            m_strips.push_back(frame);
        }
        // Remembering the generation lets later refreshes keep the frames, so an edit in progress
        // is not torn down by a mere change of values.
        m_shownStrips = tool->StripsGeneration();
    }
    for (TThematicLayerEditor_Frame* f : m_strips) f->Refresh();
}

// ---------------------------------------------------------------- TLayerListWidget

namespace {
// Draws the colour column: a cell of the layer's colour, wide when the
// colour is used.
class ColorCellDelegate : public QStyledItemDelegate {
public:
    // The function maps a row to its colour and whether that colour is used. It is asked at each
    // paint, so no colour is stored in the items.
    ColorCellDelegate(QObject* parent, std::function<std::pair<qint32, bool>(int)> colorOf)
        : QStyledItemDelegate(parent), m_colorOf(std::move(colorOf))
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != 1) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const auto [color, used] = m_colorOf(index.row());
        // The tool's class works out the rectangle from the cell's edges. Nothing else is painted
        // in this column, so a selected row shows no highlight here.
        const QRect cell = TThematicMaps_Editor::ColorCell(
            option.rect.left(), option.rect.top(), option.rect.bottom(), used);
        painter->fillRect(cell, ToQColor(color));
    }

private:
    std::function<std::pair<qint32, bool>(int)> m_colorOf;
};
}  // namespace

TLayerListWidget::TLayerListWidget(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("ListLayers"));
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    // By default a tree view stretches its last column. Turning that off keeps the colour column
    // at 25 pixels while the names take the rest.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->resizeSection(1, 25);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
}

// Dropping row 0 on row 2 reports (0, 2). A drop below the last row finds no item and reports -1
// as the target.
void TLayerListWidget::DropRowAt(int from, const QPoint& pos)
{
    QTreeWidgetItem* target = itemAt(pos);
    const int before = target ? indexOfTopLevelItem(target) : -1;
    if (OnDrop) OnDrop(from, before);
}

void TLayerListWidget::dropEvent(QDropEvent* event)
{
    // The list is rebuilt from the map the tool reordered; Qt moves
    // nothing itself.
    const int from = currentItem() ? indexOfTopLevelItem(currentItem()) : -1;
    // After a drag that ends as a move, Qt's view removes the dragged rows itself. Reporting
    // IgnoreAction prevents that, and the base dropEvent is not called either.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (from >= 0) DropRowAt(from, event->position().toPoint());
}

void TLayerListWidget::ReleasedAt(const QPoint& pos, Qt::MouseButton button)
{
    // The first row whose rectangle holds the point strictly, and only in
    // the colour column.
    for (int row = 0; row < topLevelItemCount(); ++row) {
        // QRect's bottom is its last pixel, so a row 20 pixels high starting at 20 ends at 39 and
        // takes y from 21 to 38. Likewise a colour column at 200, 25 wide, takes x from 201 to
        // 224.
        const QRect r = visualItemRect(topLevelItem(row));
        if (pos.y() > r.top() && pos.y() < r.bottom()) {
            const int left = header()->sectionViewportPosition(1);
            const int right = left + header()->sectionSize(1);
            if (pos.x() > left && pos.x() < right && OnColorClick)
                OnColorClick(row, button == Qt::RightButton);
            return;
        }
    }
}

void TLayerListWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class goes first, since it may toggle a tick and thereby refresh the list. The row
    // is then looked up in the list as it stands afterwards.
    QTreeWidget::mouseReleaseEvent(event);
    ReleasedAt(event->position().toPoint(), event->button());
}

// ---------------------------------------------------------------- TTematicMap_Editor_Form

TTematicMap_Editor_Form::TTematicMap_Editor_Form(TThematicMaps_Editor* tool)
    : m_tool(ElementHandle(tool)),
      m_maps(NewMapList(this)),
      m_layers(new TLayerListWidget(this)),
      m_props(new QWidget(this))
{
    setObjectName(QStringLiteral("TematicMap_Editor_Form"));
    m_props->setObjectName(QStringLiteral("Panel_Props"));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_maps);
    layout->addWidget(m_layers, 1);
    layout->addWidget(m_props);
    resize(420, 320);
    // The delegate asks the tool while painting. If the tool is gone it gets colour 0, unused,
    // instead of following a dead pointer.
    m_layers->setItemDelegate(new ColorCellDelegate(m_layers, [this](int row) {
        TThematicMaps_Editor* t = EditorTool();
        return t ? std::make_pair(t->EntryColor(row), t->EntryUsesColor(row)) : std::make_pair(0, false);
    }));

    QObject::connect(m_maps, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (m_filling || !item) return;
        if (TThematicMaps_Editor* t = EditorTool()) t->SelectMap(m_maps->indexOfTopLevelItem(item));
    });
    QObject::connect(m_layers, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // itemChanged fires for any change of an item's data, including the font and tick set in
        // Refresh, so the flag keeps those from being taken for the user's ticks. The tick itself
        // sits in column 0.
        if (m_filling || column != 0) return;
        TThematicMaps_Editor* t = EditorTool();
        if (!t) return;
        t->SetEntryChecked(m_layers->indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
        Refresh();  // an entry that takes no tick shows its own again
    });
    QObject::connect(m_layers, &QTreeWidget::currentItemChanged, this, [this] {
        // Only Refresh sets the bold font, so it has to run for the bold to follow the current
        // row.
        if (!m_filling) Refresh();
    });
    m_layers->OnColorClick = [this](int row, bool right) {
        if (TThematicMaps_Editor* t = EditorTool()) t->ColorCellClicked(row, right);
        // The colours are not item data, so a new one raises no change in the list and the repaint
        // has to be requested.
        m_layers->viewport()->update();
    };
    m_layers->OnDrop = [this](int from, int before) {
        if (TThematicMaps_Editor* t = EditorTool()) t->MoveEntry(from, before);
        // If the tool changed the order, the captions no longer match row by row and Refresh
        // rebuilds the list.
        Refresh();
    };
    if (tool) tool->OnStateChanged = [this] { Refresh(); };
}

TTematicMap_Editor_Form::~TTematicMap_Editor_Form()
{
    // Keeps a tool that outlives this form from calling into it.
    if (TThematicMaps_Editor* t = EditorTool()) t->OnStateChanged = nullptr;
}

TThematicMaps_Editor* TTematicMap_Editor_Form::EditorTool() const
{
    return dynamic_cast<TThematicMaps_Editor*>(ElementFromHandle(m_tool));
}

void TTematicMap_Editor_Form::Refresh()
{
    TThematicMaps_Editor* tool = EditorTool();
    if (!tool) return;
    // Held until the end of the function, because clearing, filling and styling the lists all emit
    // signals this form listens to.
    m_filling = true;
    m_maps->setVisible(tool->MapListVisible());
    m_props->setVisible(tool->PropertyListVisible());
    FillMapList(m_maps, tool->MapEntries(), tool->SelectedMap());
    const std::vector<TLayerListEntry>& layers = tool->Layers();
    // The entries are updated in place while the list holds the same ones
    // (a tick or a colour changed from inside the list's own signal);
    // rebuilt only when the map or its order changed.
    bool same = m_layers->topLevelItemCount() == static_cast<int>(layers.size());
    // The loop runs only when the counts agree, so the row is a valid index into both lists.
    // Captions alone are compared: two layers with equal captions may swap places without a
    // rebuild, since all other row data is written again by position below.
    for (int row = 0; same && row < m_layers->topLevelItemCount(); ++row)
        same = m_layers->topLevelItem(row)->text(0) == layers[row].Caption;
    if (!same) {
        // clear() deletes the items, so the current one is remembered by its caption. Where
        // several rows share that caption, the last of them becomes current.
        const QString current = m_layers->currentItem() ? m_layers->currentItem()->text(0) : QString();
        m_layers->clear();
        for (const TLayerListEntry& entry : layers) {
            auto* item = new QTreeWidgetItem(m_layers, QStringList {entry.Caption, QString()});
            // Without the drop flag Qt does not offer a row as the parent of a dropped one, so the
            // list stays flat.
            item->setFlags(
                (item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
            if (entry.Caption == current) m_layers->setCurrentItem(item);
        }
    }
    // Runs on every refresh, rebuilt or not. Both lists have the same length by now, so the row
    // index fits either.
    for (int row = 0; row < m_layers->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = m_layers->topLevelItem(row);
        item->setCheckState(0, layers[row].Checked ? Qt::Checked : Qt::Unchecked);
        item->setData(0, Qt::UserRole, layers[row].Image);
        item->setForeground(0, ToQColor(tool->EntryTextColor(row)));
        QFont font = item->font(0);
        font.setBold(item == m_layers->currentItem());
        item->setFont(0, font);
    }
    m_layers->viewport()->update();
    m_filling = false;
}

// ---------------------------------------------------------------- install

void InstallMapManagerWindows()
{
    // FrameMaker() gives access to the stored function, which is replaced here. The caller owns
    // the frame it receives.
    TMapManagerFrame::FrameMaker() = [](TMapManagerFrame* tool) -> std::unique_ptr<TWindowPart> {
        return std::make_unique<TMapManager_Frame>(tool);
    };
    TThematicMapsEditor::FormMaker() = [](TThematicMapsEditor* tool) -> std::unique_ptr<TDialogForm> {
        // The script dialog's window, without its OK and cancel buttons,
        // holds the editor's content.
        TScriptFormFactory* factory = ScriptFormFactory();
        // Without a factory, a form or its client widget there is nothing to hold the editor, and
        // the tool gets null instead of a window.
        if (!factory) return nullptr;
        std::unique_ptr<TDialogForm> form = factory->CreateDialogForm();
        QWidget* client = form ? ClientWidgetOf(form.get()) : nullptr;
        if (!client) return nullptr;
        form->SetButtonsVisible(false);
        auto* layout = new QVBoxLayout(client);
        layout->setContentsMargins(0, 0, 0, 0);
        // Adding the editor to the client's layout makes the client its parent, so it is destroyed
        // together with the dialog.
        layout->addWidget(new TThematicMapsEditor_Form(tool));
        form->SetWidth(640);
        form->SetHeight(420);
        return form;
    };
    TThematicMaps_Editor::FormMaker() = [](TThematicMaps_Editor* tool) -> std::unique_ptr<TToolForm> {
        auto form = std::make_unique<TTematicMap_Editor_Form>(tool);
        // The constructor only connects and lays out, so this first call is what fills the lists.
        form->Refresh();
        return form;
    };
    MapColorChooser() = [](qint32 color) -> std::optional<qint32> {
        const QColor chosen = QColorDialog::getColor(ToQColor(color));
        // A cancelled dialog returns an invalid colour. It becomes no value, since 0 would be
        // indistinguishable from black.
        if (!chosen.isValid()) return std::nullopt;
        return FromQColor(chosen);
    };
}
