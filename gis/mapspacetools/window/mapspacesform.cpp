/*
 * Builds the tool window of the map sheet grids and ties its widgets to the properties of the
 * frame. The constructor makes the pages first and then fills them from the frame; from then on a
 * user's change goes back through Write or straight into one of the frame's combo fields. The flag
 * m_setting is shared by all of this: while it is set, changes made by the code itself are not
 * taken for the user's. The cadastral pages choose a sheet in three dependent lists, where a new
 * quadrant refills the columns and a new column refills the rows. The frame calls Refresh when the
 * names at the pointer change, and it alone closes the window.
 */
#include "gis/mapspacetools/window/mapspacesform.h"

#include "core/model/entity.h"
#include "core/model/messages.h"
#include "gis/processing/imports/model/transforms.h"
#include "gis/tools/interaction.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// 0x00BBGGRR, the way the frame keeps its colours.
QColor FromWindowsColor(qint32 c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// The reverse of FromWindowsColor; alpha is dropped. Pure red gives 255 and pure blue gives 255 <<
// 16 = 16711680.
qint32 ToWindowsColor(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }
// Indexed by the `which` of the cadastral methods. The texts are also parts of property names,
// such as ShowStepanColor or FindStepanName, so they must match the frame's properties.
const char* const kSystems[2] = {"Gusterberg", "Stepan"};
}  // namespace

// The pages must exist before FillFromFrame, which touches widgets on all of them. The form keeps
// a reference to the frame, so the frame has to outlive it.
TMapSpacesForm::TMapSpacesForm(TMapSpacesFrame& frame, QWidget* parent) : QWidget(parent), m_frame(frame)
{
    setObjectName(QStringLiteral("MapSpacesForm"));
    setWindowTitle(QStringLiteral("Klady mapových listů"));
    setWindowFlag(Qt::Tool);
    // The frame holds the form in a unique_ptr, so Qt must not delete it on closing as well.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->addTab(MakeSMOPage(), QStringLiteral("SMO"));
    m_pages->addTab(MakeCadastralPage(0), QStringLiteral("Gusterberg"));
    m_pages->addTab(MakeCadastralPage(1), QStringLiteral("Sv.Štěpán"));
    layout->addWidget(m_pages);
    FillFromFrame();
    move(m_frame.FormLeft, m_frame.FormTop);
}

// Lists and edits get their first contents before their signals are connected, so building the
// page writes nothing to the frame. The page has no parent until the caller adds it to the tabs.
QWidget* TMapSpacesForm::MakeSMOPage()
{
    auto* page = new QWidget();
    auto* inner = new QTabWidget(page);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(inner);

    // "Názvy": the names at the pointer and the 1:5000 sheet to find.
    auto* names = new QWidget();
    auto* grid = new QGridLayout(names);
    const char* captions[5] = {"50 :", "25 :", "10 :", "5 :", "2 :"};
    const char* objects[5] = {"l_50", "l_25", "l_10", "l_5", "l_2"};
    // The rows follow the order of the frame's SMONames, from 1:50000 down to 1:2000; Refresh
    // fills them by index.
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(captions[i])), i, 0);
        m_names[i] = new QLabel();
        m_names[i]->setObjectName(QString::fromLatin1(objects[i]));
        m_names[i]->setMinimumWidth(160);
        grid->addWidget(m_names[i], i, 1, 1, 3);
    }
    m_combo50 = new QComboBox();
    m_combo50->setObjectName(QStringLiteral("Combo_SMO_50"));
    m_col = new QComboBox();
    m_col->setObjectName(QStringLiteral("Combo_SMO_Col"));
    m_rowSMO = new QComboBox();
    m_rowSMO->setObjectName(QStringLiteral("Combo_SMO_Row"));
    // A 1:50000 sheet holds ten columns and ten rows of 1:5000 sheets, numbered 0 to 9 from its
    // maximum corner.
    for (int i = 0; i <= 9; ++i) {
        m_col->addItem(QString::number(i));
        m_rowSMO->addItem(QString::number(i));
    }
    auto* find = new QPushButton(QStringLiteral("Najít"));
    grid->addWidget(m_combo50, 5, 0, 1, 2);
    grid->addWidget(m_col, 5, 2);
    grid->addWidget(m_rowSMO, 5, 3);
    grid->addWidget(find, 6, 3);
    connect(m_col, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (!m_setting) m_frame.Combo_SMO_Col = t;
    });
    connect(m_rowSMO, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (!m_setting) m_frame.Combo_SMO_Row = t;
    });
    // Writing this property starts the search. Only the abbreviation travels as its value; the
    // column and row are taken from the frame's two combo fields set above.
    connect(find, &QPushButton::clicked, this,
        [this] { Write(QStringLiteral("FindSMOName"), m_combo50->currentText()); });
    inner->addTab(names, QStringLiteral("Názvy"));

    // "Zobrazit klad SMO": the grid's display.
    auto* display = new QWidget();
    auto* form = new QVBoxLayout(display);
    m_showSMO = new QCheckBox(QStringLiteral("Zobrazit klad SMO"));
    form->addWidget(m_showSMO);
    m_smoPanel = new QWidget();
    auto* smo = new QFormLayout(m_smoPanel);
    m_scale = new QComboBox();
    // FillFromFrame falls back to index 3, so "5000" has to stay the fourth entry.
    for (const char* s : {"50000", "25000", "10000", "5000"}) m_scale->addItem(QString::fromLatin1(s));
    smo->addRow(QStringLiteral("M 1 :"), m_scale);
    m_smoColor = ColorPanel(QStringLiteral("ShowSMOColor"));
    smo->addRow(QStringLiteral("Barva:"), m_smoColor);
    form->addWidget(m_smoPanel);
    m_overlay = new QCheckBox(QStringLiteral("Zobrazit překryv"));
    form->addWidget(m_overlay);
    m_overlayPanel = new QWidget();
    auto* overlay = new QFormLayout(m_overlayPanel);
    m_dx = new QLineEdit(QStringLiteral("0"));
    m_dy = new QLineEdit(QStringLiteral("0"));
    overlay->addRow(QStringLiteral("dX:"), m_dx);
    overlay->addRow(QStringLiteral("dY:"), m_dy);
    overlay->addRow(QString(), new QLabel(QStringLiteral("(m)")));
    m_overlayColor = ColorPanel(QStringLiteral("ShowSMOOverlayColor"));
    overlay->addRow(QStringLiteral("Barva:"), m_overlayColor);
    form->addWidget(m_overlayPanel);
    form->addStretch(1);
    // Write does nothing while the form is being filled, but the visibility still follows the box.
    connect(m_showSMO, &QCheckBox::toggled, this, [this](bool v) {
        Write(QStringLiteral("ShowSMO"), v ? QStringLiteral("True") : QStringLiteral("False"));
        UpdateVisibility();
    });
    connect(m_overlay, &QCheckBox::toggled, this, [this](bool v) {
        Write(QStringLiteral("ShowSMOOverlay"), v ? QStringLiteral("True") : QStringLiteral("False"));
        UpdateVisibility();
    });
    connect(m_scale, &QComboBox::currentTextChanged, this,
        [this](const QString& t) { Write(QStringLiteral("ShowSMOScale"), t); });
    // Each keystroke is written, so the overlap distance follows the text as it is typed.
    connect(m_dx, &QLineEdit::textChanged, this,
        [this](const QString& t) { Write(QStringLiteral("ShowSMOOverlayH"), t); });
    connect(m_dy, &QLineEdit::textChanged, this,
        [this](const QString& t) { Write(QStringLiteral("ShowSMOOverlayV"), t); });
    inner->addTab(display, QStringLiteral("Zobrazit klad SMO"));
    return page;
}

// Builds the page of one cadastral system; `which` is 0 or 1 and indexes the widget arrays. The
// two pages differ only in the property and object names put together from it, and in the combo
// field that takes the section.
QWidget* TMapSpacesForm::MakeCadastralPage(int which)
{
    const QString system = QString::fromLatin1(kSystems[which]);
    const QString letter = which == 0 ? QStringLiteral("G") : QStringLiteral("S");
    auto* page = new QWidget();
    auto* grid = new QGridLayout(page);
    m_sheet[which] = new QLabel(QStringLiteral("Mimo klad"));
    m_sheet[which]->setMinimumWidth(160);
    grid->addWidget(m_sheet[which], 0, 0, 1, 4);
    m_show[which] = new QCheckBox(QStringLiteral("Zobrazit klad"));
    grid->addWidget(m_show[which], 1, 0, 1, 2);
    m_color[which] = ColorPanel(QStringLiteral("Show") + system + QStringLiteral("Color"));
    grid->addWidget(m_color[which], 1, 2, 1, 2);
    m_sections[which] = new QCheckBox(QStringLiteral("Zobrazit Sekce"));
    grid->addWidget(m_sections[which], 2, 0, 1, 2);
    m_sectionsColor[which] = ColorPanel(QStringLiteral("Show") + system + QStringLiteral("SectionsColor"));
    grid->addWidget(m_sectionsColor[which], 2, 2, 1, 2);
    m_quadrant[which] = new QComboBox();
    m_quadrant[which]->setObjectName(QStringLiteral("Combo_%1_Q").arg(letter));
    m_column[which] = new QComboBox();
    m_column[which]->setObjectName(QStringLiteral("Combo_%1_C").arg(letter));
    m_row[which] = new QComboBox();
    m_row[which]->setObjectName(QStringLiteral("Combo_%1_R").arg(letter));
    grid->addWidget(m_quadrant[which], 3, 0);
    grid->addWidget(m_column[which], 3, 1);
    grid->addWidget(m_row[which], 3, 2, 1, 2);
    m_sectionLabel[which] = new QLabel(QStringLiteral("Sekce:"));
    m_section[which] = new QComboBox();
    // Filled before its signal is connected, so the first entry is not written to the frame as a
    // choice.
    for (int i = 1; i <= 20; ++i) m_section[which]->addItem(QString::number(i));
    grid->addWidget(m_sectionLabel[which], 4, 0);
    grid->addWidget(m_section[which], 4, 1);
    auto* find = new QPushButton(QStringLiteral("Najít"));
    grid->addWidget(find, 4, 3);
    grid->setRowStretch(5, 1);
    // The lambdas copy `system`, a local variable that is gone by the time a signal arrives. No
    // other widget depends on this box, so the visibility needs no update here.
    connect(m_show[which], &QCheckBox::toggled, this, [this, system](bool v) {
        Write(QStringLiteral("Show") + system, v ? QStringLiteral("True") : QStringLiteral("False"));
    });
    connect(m_sections[which], &QCheckBox::toggled, this, [this, system](bool v) {
        Write(QStringLiteral("Show") + system + QStringLiteral("Sections"),
            v ? QStringLiteral("True") : QStringLiteral("False"));
        UpdateVisibility();
    });
    // Refilling a list changes its index too; the flag keeps that from starting the chain a second
    // time.
    connect(m_quadrant[which], &QComboBox::currentIndexChanged, this, [this, which](int) {
        if (!m_setting) QuadrantChosen(which);
    });
    connect(m_column[which], &QComboBox::currentIndexChanged, this, [this, which](int) {
        if (!m_setting) ColumnChosen(which);
    });
    connect(m_section[which], &QComboBox::currentTextChanged, this, [this, which](const QString& t) {
        if (m_setting) return;
        if (which == 0)
            m_frame.Combo_G_Section = t;
        else
            m_frame.Combo_S_Section = t;
    });
    // Only the text of the row list is sent: its entries are the names of the elements under the
    // chosen column, and the quadrant and column merely narrow that list.
    connect(find, &QPushButton::clicked, this, [this, which, system] {
        Write(QStringLiteral("Find") + system + QStringLiteral("Name"), m_row[which]->currentText());
    });
    return page;
}

// Makes a button that shows a colour and changes it when clicked. The property name serves both as
// object name and as the key for reading and writing the value, so one handler fits every colour
// of the frame.
QPushButton* TMapSpacesForm::ColorPanel(const QString& property)
{
    auto* panel = new QPushButton();
    panel->setObjectName(property);
    panel->setFixedSize(48, 20);
    panel->setFlat(true);
    panel->setAutoFillBackground(true);
    connect(panel, &QPushButton::clicked, this, [this, panel, property] {
        // Read at the click rather than remembered, so the dialog starts from the frame's present
        // colour. The property text is a decimal number, as it is written back below.
        const qint32 now = m_frame.GetPropertyStringByName(property).toInt();
        const QColor chosen = QColorDialog::getColor(FromWindowsColor(now), this);
        // A cancelled dialog returns an invalid colour; the property and the button then stay as
        // they are.
        if (!chosen.isValid()) return;
        Write(property, QString::number(ToWindowsColor(chosen)));
        PaintPanel(panel, ToWindowsColor(chosen));
    });
    return panel;
}

// Only shows the colour and writes nothing, so filling the form can use it as well. A value of
// 0xFF is red and becomes "#ff0000" in the style sheet.
void TMapSpacesForm::PaintPanel(QPushButton* panel, qint32 color)
{
    QPalette p = panel->palette();
    p.setColor(QPalette::Button, FromWindowsColor(color));
    p.setColor(QPalette::Window, FromWindowsColor(color));
    panel->setPalette(p);
    panel->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid black;").arg(FromWindowsColor(color).name()));
}

// The way by which edits reach the frame's properties. It drops everything while m_setting is set;
// otherwise filling a widget from the frame would send the same value back as if the user had
// entered it.
void TMapSpacesForm::Write(const QString& property, const QString& value)
{
    if (m_setting) return;
    m_frame.SetPropertyStringByName(property, value);
}

// The names of the direct children in their order, duplicates included. An element that is null or
// no entity gives an empty list. Null children are left out, so a position in the list need not be
// the child's index; that is why choices are looked up again by name.
QStringList TMapSpacesForm::ChildNames(TElement* element)
{
    QStringList names;
    if (auto* entity = dynamic_cast<TEntity*>(element))
        for (int i = 0; i < entity->Count(); ++i)
            if (TElement* e = entity->Get(i)) names << e->GetName();
    return names;
}

// The first direct child of that name, or null. A null element is accepted, so lookups can be
// chained without a check at each level.
TElement* TMapSpacesForm::ChildOf(TElement* element, const QString& name) const
{
    auto* entity = dynamic_cast<TEntity*>(element);
    if (!entity) return nullptr;
    for (int i = 0; i < entity->Count(); ++i)
        if (TElement* e = entity->Get(i); e && e->GetName() == name) return e;
    return nullptr;
}

// The first call may load the system from its file, so filling a new form can load both. The
// result is null when loading fails, and the lists then stay empty.
TMaps_SK* TMapSpacesForm::System(int which) const
{
    return which == 0 ? m_frame.Gusterberg() : m_frame.Stepan();
}

// Refills the columns for the chosen quadrant, then the rows. The old flag is put back rather than
// cleared, because FillFromFrame calls this with m_setting already set and still has widgets to
// fill.
void TMapSpacesForm::QuadrantChosen(int which)
{
    const bool setting = m_setting;
    m_setting = true;
    m_column[which]->clear();
    m_column[which]->addItems(ChildNames(ChildOf(System(which), m_quadrant[which]->currentText())));
    if (m_column[which]->count() > 0) m_column[which]->setCurrentIndex(0);
    m_setting = setting;
    // Called directly, since the column list's own signal was ignored while the flag was set.
    ColumnChosen(which);
}

// Refills the rows from the names now shown in the quadrant and column lists. No element pointers
// are kept between calls; if either name is not found, the row list ends up empty.
void TMapSpacesForm::ColumnChosen(int which)
{
    const bool setting = m_setting;
    m_setting = true;
    TElement* quadrant = ChildOf(System(which), m_quadrant[which]->currentText());
    m_row[which]->clear();
    m_row[which]->addItems(ChildNames(ChildOf(quadrant, m_column[which]->currentText())));
    if (m_row[which]->count() > 0) m_row[which]->setCurrentIndex(0);
    m_setting = setting;
}

// Brings every page to the frame's state with m_setting held, so no widget writes back. The flag
// is simply cleared at the end, so this must not be called from code that still needs it set.
void TMapSpacesForm::FillFromFrame()
{
    m_setting = true;
    m_combo50->clear();
    m_combo50->addItems(m_frame.SMOAbbreviations());
    if (m_combo50->count() > 0) m_combo50->setCurrentIndex(0);
    m_showSMO->setChecked(m_frame.ShowSMO);
    const int scale = m_scale->findText(QString::number(m_frame.ShowSMOScale));
    // A scale that is not in the list shows as 5000, the scale the frame draws in that case: 0
    // gives -1 from findText and so index 3. The frame's own value stays 0.
    m_scale->setCurrentIndex(scale < 0 ? 3 : scale);
    PaintPanel(m_smoColor, m_frame.ShowSMOColor);
    m_overlay->setChecked(m_frame.ShowSMOOverlay);
    // Taken as property text, so the edit shows the number in the form the property itself gives
    // it.
    m_dx->setText(m_frame.GetPropertyStringByName(QStringLiteral("ShowSMOOverlayH")));
    m_dy->setText(m_frame.GetPropertyStringByName(QStringLiteral("ShowSMOOverlayV")));
    PaintPanel(m_overlayColor, m_frame.ShowSMOOverlayColor);
    const bool shown[2] = {m_frame.ShowGusterberg, m_frame.ShowStepan};
    const bool sections[2] = {m_frame.ShowGusterbergSections(), m_frame.ShowStepanSections()};
    const qint32 colors[2] = {m_frame.ShowGusterbergColor, m_frame.ShowStepanColor};
    const qint32 sectionColors[2] = {m_frame.ShowGusterbergSectionsColor, m_frame.ShowStepanSectionsColor};
    for (int which = 0; which < 2; ++which) {
        m_show[which]->setChecked(shown[which]);
        m_sections[which]->setChecked(sections[which]);
        PaintPanel(m_color[which], colors[which]);
        PaintPanel(m_sectionsColor[which], sectionColors[which]);
        m_quadrant[which]->clear();
        m_quadrant[which]->addItems(ChildNames(System(which)));
        if (m_quadrant[which]->count() > 0) m_quadrant[which]->setCurrentIndex(0);
        // The quadrant's signal is ignored during filling, so its columns and rows have to be
        // filled by this call.
        QuadrantChosen(which);
    }
    m_setting = false;
    UpdateVisibility();
    Refresh();
}

// The overlap panel needs both boxes checked, as the frame draws no overlap lines without the
// grid. The overlap box itself is only disabled, so its choice is still there when the grid is
// shown again.
void TMapSpacesForm::UpdateVisibility()
{
    const bool smo = m_showSMO->isChecked();
    m_smoPanel->setVisible(smo);
    m_overlay->setEnabled(smo);
    m_overlayPanel->setVisible(smo && m_overlay->isChecked());
    for (int which = 0; which < 2; ++which) {
        const bool sections = m_sections[which]->isChecked();
        m_section[which]->setVisible(sections);
        m_sectionLabel[which]->setVisible(sections);
    }
}

void TMapSpacesForm::Refresh()
{
    const QStringList names = m_frame.SMONames();
    // Before the pointer has given any names the list may be shorter than the five labels; the
    // rest are blanked.
    for (int i = 0; i < 5; ++i) m_names[i]->setText(i < names.size() ? names[i] : QString());
    m_sheet[0]->setText(m_frame.GusterbergName());
    m_sheet[1]->setText(m_frame.StepanName());
}

void TMapSpacesForm::closeEvent(QCloseEvent* event)
{
    // The frame closes the window when its message comes back.
    event->ignore();
    // Posted rather than handled at once, because closing the frame lets go of this form, which is
    // still inside its own event here. The sender must be the frame: it ignores a hide message
    // from anyone else.
    m_frame.PostMsg(tm_Hide, &m_frame, nullptr, false);
}

// To be called before a frame is opened; a frame opened without a maker has no window.
void InstallMapSpacesWindow()
{
    SetMapSpacesWindowMaker([](TMapSpacesFrame& frame) -> std::unique_ptr<TMapSpacesWindow> {
        auto form = std::make_unique<TMapSpacesForm>(frame);
        // The constructor has already filled and moved the form, so it appears complete and in
        // place. The frame then owns it.
        form->show();
        return form;
    });
}
