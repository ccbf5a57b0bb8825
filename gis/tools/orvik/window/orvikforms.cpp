/*
 * Gives the Orvik colour picker and the line and point dialogs their Qt controls. The factory
 * makes a panel for a form that is a Qt dialog; the line and point dialogs share one panel class
 * and differ in the layout passed to it. The user's choices go out through OnPick, OnKindChange
 * and OnColorClick, while values are written and read through the panel's setters and getters.
 * InstallOrvikDialogWindows puts the factory and the export window in place.
 */
#include "gis/tools/orvik/window/orvikforms.h"

#include "gis/forms/scriptforms.h"
#include "gis/render/devices/device.h"
#include "gis/tools/orvik/orvikdialogs.h"
#include "gis/tools/orvik/orvikkinds.h"
#include "gis/tools/orvik/window/lhcexportform.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTableWidget>

#include <vector>

namespace {

// A palette colour (0x00BBGGRR) as Qt's; the colour of no entry grey.
QColor ToQt(qint32 color)
{
    // Anything outside the three colour bytes, such as -1 or 0x01000000, counts as no entry
    // instead of being cut down to a colour.
    if (color < 0 || color > 0xFFFFFF) return QColor(Qt::lightGray);
    return ColorToQColor(color);
}

// A caption on a coloured ground that a click (or Enter and Space, when it
// has the focus) chooses.
class TColorPanel : public QLabel {
public:
    // A plain QLabel neither fills its background nor takes the focus; without these two settings
    // the colour would not be sure to show and the keys would not arrive.
    explicit TColorPanel(QWidget* parent) : QLabel(parent)
    {
        setAlignment(Qt::AlignCenter);
        setAutoFillBackground(true);
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setFocusPolicy(Qt::StrongFocus);
    }
    // The caption turns white on a dark ground and black on a light one: the light grey of a
    // missing entry has lightness 192, so its text is black.
    void SetColor(qint32 color)
    {
        const QColor c = ToQt(color);
        QPalette p = palette();
        p.setColor(QPalette::Window, c);
        p.setColor(QPalette::WindowText, c.lightness() < 128 ? Qt::white : Qt::black);
        setPalette(p);
    }
    // May be empty; clicks and keys then go on to QLabel.
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The button must be released inside the panel, so dragging off it before letting go
        // cancels the choice.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick) {
            OnClick();
            return;
        }
        QLabel::mouseReleaseEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // The key is used up here and not passed on, so Enter on a focused panel does not also
        // press the dialog's default button.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
            && OnClick) {
            OnClick();
            return;
        }
        QLabel::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        // The sunken frame marks the focused panel, which is how Prepare shows the current colour.
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        QLabel::focusInEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        QLabel::focusOutEvent(e);
    }
};

constexpr int kPanelWidth = 75;
constexpr int kPanelHeight = 18;

// The picker: 16 panels stacked, the window as small as they are.
class TQtColorPanel : public TColorPickerPanel {
public:
    TQtColorPanel(TDialogForm& form, QDialog* dialog)
    {
        dialog->setObjectName(QStringLiteral("TSimpleColordialog_Form"));
        // A tool window without the border's icons.
        dialog->setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
        QWidget* client = ClientWidgetOf(&form);
        // Object names count from 1 and captions from 0: Panel1 is colour 0 and Panel16 is colour
        // 15.
        for (int i = 0; i < 16; ++i) {
            const QByteArray name = "Panel" + QByteArray::number(i + 1);
            auto* panel = MakeControl<TColorPanel>(
                client, name.constData(), 0, i * kPanelHeight, kPanelWidth, kPanelHeight);
            panel->setText(QString::number(i));
            panel->OnClick = [this, panel] {
                // The colour number is read back from the caption, so the caption must stay a
                // plain number.
                if (OnPick) OnPick(panel->text().toInt());
            };
            m_panels.push_back(panel);
        }
        form.SetWidth(kPanelWidth);
        form.SetHeight(16 * kPanelHeight);
        client->setMinimumSize(kPanelWidth, 16 * kPanelHeight);
    }
    void Prepare(int color) override
    {
        // Colours are read from the palette at each call, not when the panels are made. A colour
        // outside 0 to 15 moves no focus.
        for (int i = 0; i < 16; ++i) m_panels[size_t(i)]->SetColor(OrvikPaletteColor(i));
        if (color >= 0 && color < 16) m_panels[size_t(color)]->setFocus();
    }

private:
    std::vector<TColorPanel*> m_panels;
};

// Where the Orvik controls go in a dialog's window: below the base
// dialog's own controls, and the window's height without and with the
// free attributes' grid.
struct TOrvikLayout {
    const char* formName;
    // The group takes 92 from top, and the grid 120 from top + 98. For the line dialog the group
    // ends at 318 in a height of 326, and the grid at 444 in 450. A changed top needs both heights
    // changed with it.
    int top;
    int height;
    int heightWithGrid;
};
// Below the line dialog's snap switches and nine buttons.
constexpr TOrvikLayout kLineLayout {"TOrvikLineDialog_Form", 226, 326, 450};
// Below the point dialog's value and its two buttons.
constexpr TOrvikLayout kPointLayout {"TOrvikPointDialog_Form", 76, 220, 344};

// The Orvik group and free attributes of the line and point dialogs, below
// their own controls.
class TQtOrvikLinePanel : public TOrvikLinePanel {
public:
    TQtOrvikLinePanel(TDialogForm& form, QDialog* dialog, const TOrvikLayout& layout) : m_layout(layout)
    {
        dialog->setObjectName(QString::fromLatin1(layout.formName));
        QWidget* client = ClientWidgetOf(&form);
        const int top = layout.top;
        auto* group = MakeControl<QGroupBox>(client, "gb_Orvik", 8, top, 314, 92);
        m_kinds = MakeControl<QComboBox>(group, "cb_Druh", 8, 18, 298, 24);
        m_kinds->setToolTip(QStringLiteral("Druh linie"));
        // The activated signal comes from the user's choice, not from setCurrentIndex, so filling
        // the list or calling SetKindIndex does not run OnKindChange.
        QObject::connect(m_kinds, &QComboBox::activated, m_kinds, [this](int) {
            if (OnKindChange) OnKindChange();
        });
        auto* colorLabel = MakeControl<QLabel>(group, "Label4", 8, 50, 50, 18);
        colorLabel->setText(QStringLiteral("Barva:"));
        m_color = MakeControl<TColorPanel>(group, "p_Barva", 60, 48, 40, 22);
        m_color->setText(QStringLiteral("0"));
        m_color->OnClick = [this] {
            if (OnColorClick) OnColorClick();
        };
        auto* znackaLabel = MakeControl<QLabel>(group, "Label5", 110, 50, 55, 18);
        znackaLabel->setText(QStringLiteral("Značka:"));
        m_znacka = MakeControl<QSpinBox>(group, "se_Znacka", 166, 48, 70, 22);
        m_znacka->setRange(0, kOrvikZnackaMax);
        auto* presnostLabel = MakeControl<QLabel>(group, "Label6", 8, 72, 80, 18);
        presnostLabel->setText(QStringLiteral("Atr.původu:"));
        m_presnost = MakeControl<QSpinBox>(group, "se_Presnost", 90, 70, 50, 20);
        m_presnost->setRange(0, kOrvikPresnostMax);
        m_presnost->setToolTip(QStringLiteral("Atribut původu (přesnost) linie"));
        m_gridPanel = MakeControl<QWidget>(client, "p_Props", 8, top + 98, 314, 120);
        m_grid = MakeControl<QTableWidget>(m_gridPanel, "sg_Props", 0, 0, 314, 120);
        m_grid->setColumnCount(2);
        m_grid->horizontalHeader()->hide();
        m_grid->verticalHeader()->hide();
        m_grid->verticalHeader()->setDefaultSectionSize(20);
        m_grid->horizontalHeader()->setStretchLastSection(true);
        // Hidden, and m_form set, before Resize, which reads both.
        m_gridPanel->hide();
        m_form = &form;
        Resize();
    }
    void ClearKinds() override { m_kinds->clear(); }
    void AddKind(const QString& text, TOrvikDruh* kind) override
    {
        // The item holds the element's handle, not a pointer; Kind turns it back into the element.
        m_kinds->addItem(text, ElementHandle(kind));
    }
    int KindCount() const override { return m_kinds->count(); }
    QString KindText(int index) const override { return m_kinds->itemText(index); }
    TOrvikDruh* Kind(int index) const override
    {
        // Gives null for an index outside the list, including the -1 of no selection, and for a
        // handle that does not lead to a TOrvikDruh.
        if (index < 0 || index >= m_kinds->count()) return nullptr;
        return dynamic_cast<TOrvikDruh*>(ElementFromHandle(m_kinds->itemData(index).toUInt()));
    }
    int KindIndex() const override { return m_kinds->currentIndex(); }
    void SetKindIndex(int index) override
    {
        // An index outside the list, such as 3 with three kinds, clears the selection, and
        // KindIndex then gives -1.
        m_kinds->setCurrentIndex(index >= 0 && index < m_kinds->count() ? index : -1);
    }
    void SetColor(const QString& caption, qint32 color) override
    {
        m_color->setText(caption);
        m_color->SetColor(color);
    }
    QString ColorCaption() const override { return m_color->text(); }
    // The spin box pulls the value into its range, so a negative number reads back as 0.
    void SetZnacka(int v) override { m_znacka->setValue(v); }
    int Znacka() const override { return m_znacka->value(); }
    void SetPresnost(int v) override { m_presnost->setValue(v); }
    int Presnost() const override { return m_presnost->value(); }
    void SetDynamicProps(const QStringList& names) override
    {
        m_grid->setRowCount(int(names.size()));
        for (int i = 0; i < names.size(); ++i) {
            m_grid->setItem(i, 0, new QTableWidgetItem(names[i]));
            // A row that already has a value cell keeps it; a new row gets an empty one.
            if (!m_grid->item(i, 1)) m_grid->setItem(i, 1, new QTableWidgetItem());
        }
        // Must come before Resize, which takes the height from the grid's hidden state.
        m_gridPanel->setVisible(!names.isEmpty());
        Resize();
    }
    QStringList DynamicPropNames() const override
    {
        QStringList names;
        for (int i = 0; i < m_grid->rowCount(); ++i) names << Cell(i, 0);
        return names;
    }
    QString DynamicProp(const QString& name) const override
    {
        // Names are compared exactly, case included, and the first match wins. An unknown name
        // gives an empty string, as an empty cell does.
        for (int i = 0; i < m_grid->rowCount(); ++i)
            if (Cell(i, 0) == name) return Cell(i, 1);
        return QString();
    }
    void SetDynamicProp(const QString& name, const QString& value) override
    {
        // Writes to each row of that name and adds none, so SetDynamicProps has to list the name
        // first.
        for (int i = 0; i < m_grid->rowCount(); ++i)
            if (Cell(i, 0) == name) {
                if (QTableWidgetItem* item = m_grid->item(i, 1))
                    item->setText(value);
                else
                    m_grid->setItem(i, 1, new QTableWidgetItem(value));
            }
    }

private:
    QString Cell(int row, int column) const
    {
        // A table cell without an item gives null, read here as empty text.
        QTableWidgetItem* item = m_grid->item(row, column);
        return item ? item->text() : QString();
    }
    void Resize()
    {
        // The width is the group's 314 with a margin of 8 on both sides.
        m_form->SetWidth(330);
        // isHidden tells the grid panel's own state; isVisible would also be false while the
        // window itself is not yet shown.
        m_form->SetHeight(m_gridPanel->isHidden() ? m_layout.height : m_layout.heightWithGrid);
    }

    TOrvikLayout m_layout;
    TDialogForm* m_form = nullptr;
    QComboBox* m_kinds = nullptr;
    TColorPanel* m_color = nullptr;
    QSpinBox* m_znacka = nullptr;
    QSpinBox* m_presnost = nullptr;
    QWidget* m_gridPanel = nullptr;
    QTableWidget* m_grid = nullptr;
};

// Each method gives null for a form that is not a QDialog or has no client widget, since the
// panels need both.
class TQtOrvikDialogFactory : public TOrvikDialogFactory {
public:
    std::unique_ptr<TColorPickerPanel> CreateColorPanel(TDialogForm& form) override
    {
        auto* dialog = dynamic_cast<QDialog*>(&form);
        if (!dialog || !ClientWidgetOf(&form)) return nullptr;
        return std::make_unique<TQtColorPanel>(form, dialog);
    }
    std::unique_ptr<TOrvikLinePanel> CreateOrvikLinePanel(TDialogForm& form) override
    {
        auto* dialog = dynamic_cast<QDialog*>(&form);
        if (!dialog || !ClientWidgetOf(&form)) return nullptr;
        return std::make_unique<TQtOrvikLinePanel>(form, dialog, kLineLayout);
    }
    std::unique_ptr<TOrvikLinePanel> CreateOrvikPointPanel(TDialogForm& form) override
    {
        auto* dialog = dynamic_cast<QDialog*>(&form);
        if (!dialog || !ClientWidgetOf(&form)) return nullptr;
        return std::make_unique<TQtOrvikLinePanel>(form, dialog, kPointLayout);
    }
};

}  // namespace

void InstallOrvikDialogWindows()
{
    // Static, so the address handed over stays valid after this function returns.
    static TQtOrvikDialogFactory factory;
    SetOrvikDialogFactory(&factory);
    InstallExportLHCWindow();
}
