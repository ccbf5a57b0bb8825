/*
 * Shows the fields of a cadastre dialog as Qt widgets while the base class keeps a copy of their
 * state. A factory makes the fields object for a form, Build turns the field specs into panels,
 * captions and buttons, and later calls address a control by its name. Setters write the base
 * first and then the widget; what the user does travels the other way, from a Qt signal through
 * UserChanged into the base and on to Changed. The flag m_setting separates the two directions, so
 * a value set by code is not reported as a user's change. The factory has to be installed before a
 * dialog asks it for fields.
 */
#include "gis/cadastre/window/cadastreforms.h"

#include "gis/cadastre/parcels/dialogfields.h"
#include "gis/forms/scriptforms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <map>

namespace {

// 0x00BBGGRR as Qt's colour.
QColor ToQt(qint32 c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// A value label without a caption of its own: its caption is a
// placeholder text ("....." or "---").
bool PlaceholderCaption(const QString& caption)
{
    // An empty caption counts as a placeholder as well, so such a label takes the whole row
    // instead of standing beside an empty caption.
    return caption.isEmpty() || caption.startsWith(QLatin1Char('.')) || caption.startsWith(QLatin1Char('-'));
}

// The QObject base is there for eventFilter, which the widgets made here are given as their
// filter. The signals are connected to lambdas, so the class declares no slots.
class TQtDialogFields : public TDialogFields, public QObject {
public:
    TQtDialogFields(TDialogForm& form, QWidget* client) : m_form(form), m_client(client) { }

    void Build(const std::vector<TFieldSpec>& specs) override
    {
        TDialogFields::Build(specs);
        // Held on until the end of Build, so that signals raised while the widgets are filled are
        // ignored and Show does not resize the form once for each control.
        m_setting = true;
        auto* box = new QWidget(m_client);
        box->setObjectName(QStringLiteral("Fields"));
        auto* columns = new QHBoxLayout(box);
        QVBoxLayout* column = nullptr;
        int rowsInColumn = 0;
        std::map<QString, QGridLayout*> grids;
        QHBoxLayout* buttons = nullptr;
        for (const TFieldSpec& s : specs) {
            // Buttons belong to no panel. They are gathered in one row, which is placed after the
            // loop under the last column.
            if (s.kind == TFieldKind::Button) {
                if (!buttons) buttons = new QHBoxLayout();
                auto* b = new QPushButton(s.caption, box);
                b->setObjectName(s.name);
                // Copied out of the spec because the click comes long after the loop, when the
                // reference s is no longer valid.
                const int result = s.result;
                QObject::connect(b, &QPushButton::clicked, [this, result] { m_form.SetModalResult(result); });
                buttons->addWidget(b);
                m_widgets[s.name] = b;
                continue;
            }
            // A reference to the map's own slot: a panel seen for the first time gives null here,
            // and the assignment below stores its grid for the next spec of that panel.
            QGridLayout*& grid = grids[s.panel];
            // The count is looked at only when a panel begins, so a panel is not split between
            // columns. With panels of 15, 10 and 5 rows, the second starts at 15 and stays in the
            // first column, and the third starts at 25 and opens a new one.
            if (!grid) {
                // A new column after about twenty rows.
                if (!column || rowsInColumn > 20) {
                    column = new QVBoxLayout();
                    columns->addLayout(column);
                    rowsInColumn = 0;
                }
                auto* group = new QGroupBox(box);
                group->setObjectName(s.panel);
                grid = new QGridLayout(group);
                grid->setVerticalSpacing(2);
                column->addWidget(group);
                m_panels[s.panel] = group;
            }
            // An empty QGridLayout already reports one row, so the first control lands in row 1
            // and each later one in the next free row.
            const int row = grid->rowCount();
            ++rowsInColumn;
            QWidget* parent = grid->parentWidget();
            QWidget* w = Make(s, parent);
            w->setObjectName(s.name);
            m_widgets[s.name] = w;
            // These kinds carry their text themselves or need the full width, so they span both
            // grid columns. The others get a separate caption label, kept in m_captions so that
            // Show can hide it with its control.
            const bool ownCaption = s.kind == TFieldKind::Check || s.kind == TFieldKind::Grid
                || s.kind == TFieldKind::Alert
                || (s.kind == TFieldKind::Label && PlaceholderCaption(s.caption));
            if (ownCaption) {
                grid->addWidget(w, row, 0, 1, 2);
            } else {
                auto* caption = new QLabel(s.caption, parent);
                caption->setObjectName(QStringLiteral("cap_") + s.name);
                caption->setBuddy(w);
                m_captions[s.name] = caption;
                grid->addWidget(caption, row, 0);
                grid->addWidget(w, row, 1);
            }
        }
        if (buttons) {
            // A dialog that has nothing but buttons has made no column yet.
            if (!column) {
                column = new QVBoxLayout();
                columns->addLayout(column);
            }
            column->addLayout(buttons);
        }
        // Applies the visibility the base already holds, which also hides panels with no visible
        // control, before the box is measured.
        for (auto& [name, widget] : m_widgets) Show(name);
        box->adjustSize();
        box->move(0, 0);
        m_box = box;
        m_form.SetWidth(box->width());
        // Refit adds the same 43 to the height; the two must stay equal, or the form would jump at
        // the first change of visibility.
        m_form.SetHeight(box->height() + 43);
        m_setting = false;
    }

    // The widget is asked first, since it holds what the user sees. Kinds without a text of their
    // own to edit, such as labels and check boxes, are answered from the base.
    QString Text(const QString& name) const override
    {
        QWidget* w = Widget(name);
        if (auto* e = dynamic_cast<QLineEdit*>(w)) return e->text();
        if (auto* c = dynamic_cast<QComboBox*>(w)) return c->currentText();
        if (auto* s = dynamic_cast<QSpinBox*>(w)) return s->text();
        return TDialogFields::Text(name);
    }
    // For a spin box, text that is not a number gives 0 and a number outside its range is held to
    // the nearest end: "1500" shows as 999. Text then returns the shown value, while the base was
    // handed the text as given.
    void SetText(const QString& name, const QString& text) override
    {
        TDialogFields::SetText(name, text);
        // Needed above all for the spin box, whose valueChanged also fires on setValue and would
        // come back as a change by the user.
        Guard g(this);
        QWidget* w = Widget(name);
        if (auto* e = dynamic_cast<QLineEdit*>(w))
            e->setText(text);
        else if (auto* c = dynamic_cast<QComboBox*>(w))
            c->setEditText(text);
        else if (auto* s = dynamic_cast<QSpinBox*>(w))
            s->setValue(text.trimmed().toInt());
        else if (auto* l = dynamic_cast<QLabel*>(w))
            l->setText(text);
        else if (auto* b = dynamic_cast<QAbstractButton*>(w))
            b->setText(text);
    }
    bool Checked(const QString& name) const override
    {
        if (auto* c = dynamic_cast<QCheckBox*>(Widget(name))) return c->isChecked();
        return TDialogFields::Checked(name);
    }
    void SetChecked(const QString& name, bool v) override
    {
        TDialogFields::SetChecked(name, v);
        Guard g(this);
        if (auto* c = dynamic_cast<QCheckBox*>(Widget(name))) c->setChecked(v);
    }
    void SetVisible(const QString& name, bool v) override
    {
        TDialogFields::SetVisible(name, v);
        Show(name);
    }
    // The base works out what the panel's state means for each field; Show then carries its answer
    // to the widget, the caption and the group box.
    void SetPanelVisible(const QString& panel, bool v) override
    {
        TDialogFields::SetPanelVisible(panel, v);
        for (const TFieldSpec& s : Specs())
            if (s.panel == panel) Show(s.name);
    }
    void SetEnabled(const QString& name, bool v) override
    {
        TDialogFields::SetEnabled(name, v);
        if (QWidget* w = Widget(name)) w->setEnabled(v);
    }
    void SetItems(const QString& name, const QStringList& items) override
    {
        TDialogFields::SetItems(name, items);
        Guard g(this);
        if (auto* c = dynamic_cast<QComboBox*>(Widget(name))) {
            // Clearing and refilling the list alters the edit text, so it is saved and put back
            // even when the new items do not contain it: a typed "12" survives the items "7" and
            // "8".
            const QString text = c->currentText();
            c->clear();
            c->addItems(items);
            c->setEditText(text);
        }
    }
    void SetHint(const QString& name, const QString& text) override
    {
        TDialogFields::SetHint(name, text);
        if (QWidget* w = Widget(name)) w->setToolTip(text);
    }
    // A negative colour means the default, taken from the client widget's palette. Otherwise the
    // low byte is red, so 0x0000FF gives pure red.
    void SetColor(const QString& name, qint32 color) override
    {
        TDialogFields::SetColor(name, color);
        QWidget* w = Widget(name);
        if (!w) return;
        QPalette p = w->palette();
        // A label that fills its background is a colour field or an alert, and there the colour
        // goes behind the text. On all other controls it colours the text itself.
        const bool panel = dynamic_cast<QLabel*>(w) && w->autoFillBackground();
        if (panel) {
            p.setColor(
                QPalette::Window, color < 0 ? m_client->palette().color(QPalette::Window) : ToQt(color));
        } else {
            // Both roles are set because edit fields draw with Text and plain labels with
            // WindowText.
            const QColor c = color < 0 ? m_client->palette().color(QPalette::Text) : ToQt(color);
            p.setColor(QPalette::Text, c);
            p.setColor(QPalette::WindowText, c);
        }
        w->setPalette(p);
    }
    void SetGridNames(const QStringList& names) override
    {
        TDialogFields::SetGridNames(names);
        // The grid is known by the fixed field name "SG". In a dialog without one, the names are
        // kept by the base alone.
        auto* t = dynamic_cast<QTableWidget*>(Widget(QStringLiteral("SG")));
        if (!t) return;
        Guard g(this);
        t->setRowCount(int(names.size()));
        for (int i = 0; i < names.size(); ++i) {
            // The name column is read-only because rows are found by its text; an edited name
            // would cut the row off from its value.
            auto* item = new QTableWidgetItem(names[i]);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            t->setItem(i, 0, item);
            // The value is asked of the base explicitly. The override would search the table that
            // is being refilled and could meet a cell left from the earlier names.
            t->setItem(i, 1, new QTableWidgetItem(TDialogFields::GridValue(names[i])));
        }
        // Makes the table tall enough for all its rows: five rows of 20 give 5 * 21 + 4 = 109.
        t->setFixedHeight(int(names.size()) * (t->verticalHeader()->defaultSectionSize() + 1) + 4);
    }
    // The first row with the name answers, and a row without a value cell gives an empty text. The
    // base is asked only when no row matches or there is no grid.
    QString GridValue(const QString& name) const override
    {
        auto* t = dynamic_cast<QTableWidget*>(Widget(QStringLiteral("SG")));
        for (int i = 0; t && i < t->rowCount(); ++i)
            if (t->item(i, 0) && t->item(i, 0)->text() == name)
                return t->item(i, 1) ? t->item(i, 1)->text() : QString();
        return TDialogFields::GridValue(name);
    }
    // Each row bearing the name gets a fresh item, since setItem takes ownership of it and deletes
    // the one it replaces. A name without a row changes only the base.
    void SetGridValue(const QString& name, const QString& value) override
    {
        TDialogFields::SetGridValue(name, value);
        auto* t = dynamic_cast<QTableWidget*>(Widget(QStringLiteral("SG")));
        Guard g(this);
        for (int i = 0; t && i < t->rowCount(); ++i)
            if (t->item(i, 0) && t->item(i, 0)->text() == name) t->setItem(i, 1, new QTableWidgetItem(value));
    }
    bool Focus(const QString& name) override
    {
        if (!TDialogFields::Focus(name)) {
            // The OK button may belong to the form itself and not to the specs, so it is searched
            // among all the form's children. The cast holds because the factory accepts only forms
            // that are a QDialog.
            if (name == QLatin1String("b_OK"))
                if (auto* ok = dynamic_cast<QWidget*>(&m_form)->findChild<QPushButton*>(name)) {
                    ok->setFocus();
                    return true;
                }
            return false;
        }
        // A name of the form "SG_" plus a row name means a grid row. The base has been given the
        // name above, so SelectedGridRow is read only after that call; the cursor goes to the
        // value column.
        if (name.startsWith(QLatin1String("SG_"))) {
            auto* t = dynamic_cast<QTableWidget*>(Widget(QStringLiteral("SG")));
            for (int i = 0; t && i < t->rowCount(); ++i)
                if (t->item(i, 0) && t->item(i, 0)->text() == SelectedGridRow()) {
                    t->setCurrentCell(i, 1);
                    t->setFocus();
                }
            return true;
        }
        if (QWidget* w = Widget(name)) w->setFocus();
        return true;
    }
    QString Focused() const override
    {
        // A combo box also counts as focused when a widget inside it has the focus. focusWidget
        // may be null; isAncestorOf then gives false and the last test is not reached.
        for (const auto& [name, w] : m_widgets)
            if (w->hasFocus()
                || (dynamic_cast<QComboBox*>(w) && w->isAncestorOf(w->focusWidget())
                    && w->focusWidget()->hasFocus()))
                return name;
        return TDialogFields::Focused();
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // A label has no click signal of its own, so the mouse release on "l_User" is taken as one
        // and reported like a changed field.
        if (e->type() == QEvent::MouseButtonRelease && watched == Widget(QStringLiteral("l_User"))) {
            Changed(QStringLiteral("l_User"));
            return true;
        }
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // Enter is swallowed once the control is found, even with no OnEnter set. Passed on,
            // it could reach the dialog and press its default button.
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // The event may come from the line edit inside a combo box, so the owning control
                // is found by ancestry and OnEnter gets the field's name.
                for (const auto& [name, w] : m_widgets)
                    if (w == watched || w->isAncestorOf(qobject_cast<QWidget*>(watched))) {
                        if (name == QLatin1String("SG")) {
                            auto* t = static_cast<QTableWidget*>(w);
                            // The row is -1 when no cell is current. Otherwise the base is told
                            // the row before OnEnter runs, so the handler can find out which row
                            // Enter was pressed in.
                            const int row = t->currentRow();
                            if (row >= 0 && t->item(row, 0))
                                TDialogFields::Focus(QStringLiteral("SG_") + t->item(row, 0)->text());
                        }
                        if (OnEnter) OnEnter(name);
                        return true;
                    }
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    // Restores the earlier value instead of plain false, so a setter called while Build or another
    // setter is running does not switch reporting back on too early.
    struct Guard {
        explicit Guard(TQtDialogFields* f) : f(f), was(f->m_setting) { f->m_setting = true; }
        ~Guard() { f->m_setting = was; }
        TQtDialogFields* f;
        bool was;
    };

    // Gives null for an unknown name, which the callers rely on: a field without a widget is then
    // handled by the base alone.
    QWidget* Widget(const QString& name) const
    {
        auto it = m_widgets.find(name);
        return it == m_widgets.end() ? nullptr : it->second;
    }
    void UserChanged(const QString& name)
    {
        if (m_setting) return;
        // The base is brought up to date before Changed, so whoever reacts finds the new value
        // there too. Its own SetText is named explicitly to avoid writing back into the widget and
        // disturbing the cursor.
        TDialogFields::SetText(name, Text(name));
        Changed(name);
    }
    void Show(const QString& name)
    {
        const bool v = TDialogFields::Visible(name);
        if (QWidget* w = Widget(name)) w->setVisible(v);
        if (auto it = m_captions.find(name); it != m_captions.end()) it->second->setVisible(v);
        // A panel shows while one of its controls does.
        for (const TFieldSpec& s : Specs())
            if (s.name == name) {
                if (auto it = m_panels.find(s.panel); it != m_panels.end()) {
                    // Asks the base and not the widgets, because QWidget::isVisible is false for
                    // every child until the dialog itself is on screen.
                    bool any = false;
                    for (const TFieldSpec& t : Specs())
                        if (t.panel == s.panel && TDialogFields::Visible(t.name)) any = true;
                    it->second->setVisible(any);
                }
                break;
            }
        Refit();
    }
    void Refit()
    {
        // Before Build is done there is no box to measure, and during Build the size is set once
        // at its end.
        if (!m_box || m_setting) return;
        m_box->adjustSize();
        m_form.SetWidth(m_box->width());
        m_form.SetHeight(m_box->height() + 43);
    }

    // Makes the widget for one spec and ties its user signals to UserChanged; name, parent cell
    // and caption label are left to Build. Kinds that can take Enter also get the event filter.
    // The name is copied because the lambdas outlive the spec.
    QWidget* Make(const TFieldSpec& s, QWidget* parent)
    {
        const QString name = s.name;
        switch (s.kind) {
        case TFieldKind::Label: {
            // A real caption is shown by the separate caption label, so the value label starts
            // empty; only a placeholder is shown until a value is set.
            auto* l = new QLabel(PlaceholderCaption(s.caption) ? s.caption : QString(), parent);
            if (name == QLatin1String("l_User")) l->installEventFilter(this);
            return l;
        }
        case TFieldKind::Edit: {
            auto* e = new QLineEdit(parent);
            // textEdited fires on typing only, not on setText, so values set by code stay silent
            // here even without the guard.
            QObject::connect(e, &QLineEdit::textEdited, [this, name] { UserChanged(name); });
            e->installEventFilter(this);
            return e;
        }
        case TFieldKind::Combo: {
            auto* c = new QComboBox(parent);
            c->setEditable(true);
            // Enter would otherwise add the typed text to the list, which is to hold only what
            // SetItems gave it.
            c->setInsertPolicy(QComboBox::NoInsert);
            c->setMinimumWidth(90);
            QObject::connect(c, &QComboBox::textActivated, [this, name] { UserChanged(name); });
            // Picking from the list and typing are separate signals, and both count as a change by
            // the user.
            QObject::connect(c->lineEdit(), &QLineEdit::textEdited, [this, name] { UserChanged(name); });
            c->installEventFilter(this);
            c->lineEdit()->installEventFilter(this);
            return c;
        }
        case TFieldKind::Check: {
            auto* c = new QCheckBox(s.caption, parent);
            // clicked does not fire on setChecked. The base is updated first, as in UserChanged,
            // which cannot serve here because it carries text and not a check state.
            QObject::connect(c, &QCheckBox::clicked, [this, name] {
                TDialogFields::SetChecked(name, Checked(name));
                if (!m_setting) Changed(name);
            });
            c->installEventFilter(this);
            return c;
        }
        case TFieldKind::Spin: {
            auto* sp = new QSpinBox(parent);
            sp->setRange(0, 999);
            QObject::connect(sp, &QSpinBox::valueChanged, [this, name] { UserChanged(name); });
            sp->installEventFilter(this);
            return sp;
        }
        case TFieldKind::Color: {
            auto* l = new QLabel(parent);
            // Besides showing the colour, this flag is how SetColor recognises a field whose
            // background is to be set.
            l->setAutoFillBackground(true);
            l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            l->setMinimumSize(60, 24);
            l->setAlignment(Qt::AlignCenter);
            return l;
        }
        case TFieldKind::Grid: {
            // Names stand in column 0 and values in column 1; the rows come later from
            // SetGridNames.
            auto* t = new QTableWidget(0, 2, parent);
            t->horizontalHeader()->hide();
            t->verticalHeader()->hide();
            t->verticalHeader()->setDefaultSectionSize(20);
            t->setColumnWidth(1, 250);
            t->horizontalHeader()->setStretchLastSection(true);
            t->installEventFilter(this);
            return t;
        }
        case TFieldKind::Alert: {
            auto* l = new QLabel(s.caption, parent);
            // As with the colour field, a later SetColor therefore replaces the red background and
            // not the white text.
            l->setAutoFillBackground(true);
            QPalette p = l->palette();
            p.setColor(QPalette::Window, Qt::red);
            p.setColor(QPalette::WindowText, Qt::white);
            l->setPalette(p);
            l->setAlignment(Qt::AlignCenter);
            return l;
        }
        // Build makes the buttons itself and does not come here for them; the plain widget below
        // keeps the result from being null.
        case TFieldKind::Button:
            break;
        }
        return new QWidget(parent);
    }

    TDialogForm& m_form;
    QWidget* m_client;
    // Child of the client widget, which deletes it with all the controls inside. The maps below
    // hold plain pointers and own nothing.
    QWidget* m_box = nullptr;
    std::map<QString, QWidget*> m_widgets;
    std::map<QString, QLabel*> m_captions;
    std::map<QString, QGroupBox*> m_panels;
    // True while code and not the user is changing the widgets; it silences UserChanged and the
    // check box report and holds back Refit.
    bool m_setting = false;
};

class TQtDialogFieldsFactory : public TDialogFieldsFactory {
public:
    // Gives null for a form that is not a QDialog or has no client widget, so the caller must be
    // ready to get no fields object.
    std::unique_ptr<TDialogFields> CreateFields(TDialogForm& form) override
    {
        QWidget* client = ClientWidgetOf(&form);
        if (!dynamic_cast<QDialog*>(&form) || !client) return nullptr;
        return std::make_unique<TQtDialogFields>(form, client);
    }
};

}  // namespace

void InstallCadastreDialogWindows()
{
    // Static because only its address is handed over, so it has to outlive this call. Calling
    // again registers the same object.
    static TQtDialogFieldsFactory factory;
    SetDialogFieldsFactory(&factory);
}
