#pragma once
// The controls of the cadastre's property dialogs, reached by their names:
// the dialog tool describes its controls (kind, caption, panel, place) and
// reads and writes them here. Without a window the fields keep the values
// (headless runs and tests); the window folder of the cadastre makes
// widgets of the same names over the dialog's window and installs its
// factory.
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TDialogForm;
class TToolForm;

enum class TFieldKind {
    Label,   // a caption that shows a value
    Edit,    // a line of text
    Combo,   // a line of text with a list to choose from
    Check,   // a check box with its caption
    Spin,    // a whole number with arrows
    Color,   // a panel in a colour, its text the colour's index
    Grid,    // the two-column grid of further properties (names, values)
    Button,  // a button that ends the dialog with its result
    Alert,   // a red panel with a warning, shown when asked
};

struct TFieldSpec {
    QString name;
    TFieldKind kind = TFieldKind::Edit;
    QString caption;  // the label beside the control, or its own text
    QString panel;    // the group the control belongs to, in order of first use
    int result = 0;   // a button's modal result
};

class TDialogFields {
public:
    virtual ~TDialogFields() = default;
    // Makes the controls (once, before the values are set).
    virtual void Build(const std::vector<TFieldSpec>& specs);
    const std::vector<TFieldSpec>& Specs() const { return m_specs; }
    bool Has(const QString& name) const;

    virtual QString Text(const QString& name) const;
    virtual void SetText(const QString& name, const QString& text);
    virtual bool Checked(const QString& name) const;
    virtual void SetChecked(const QString& name, bool v);
    virtual bool Visible(const QString& name) const;
    virtual void SetVisible(const QString& name, bool v);
    // A whole panel (every control listed under it).
    virtual void SetPanelVisible(const QString& panel, bool v);
    virtual bool Enabled(const QString& name) const;
    virtual void SetEnabled(const QString& name, bool v);
    virtual QStringList Items(const QString& name) const;
    virtual void SetItems(const QString& name, const QStringList& items);
    virtual QString Hint(const QString& name) const;
    virtual void SetHint(const QString& name, const QString& text);
    // The text colour of a control (a colour panel: its ground), as
    // 0x00BBGGRR; -1 for the window's text colour.
    virtual qint32 Color(const QString& name) const;
    virtual void SetColor(const QString& name, qint32 color);
    // The grid: its rows' names, the value in the row of a name.
    virtual QStringList GridNames() const;
    virtual void SetGridNames(const QStringList& names);
    virtual QString GridValue(const QString& name) const;
    virtual void SetGridValue(const QString& name, const QString& value);
    // The control with the focus; focusing one that cannot take it
    // answers false.
    virtual QString Focused() const { return m_focused; }
    virtual bool Focus(const QString& name);
    // The grid row that was selected by Focus("SG_" + name).
    QString SelectedGridRow() const { return m_gridRow; }

    // Set by the dialog: the user changed a control's text, check or
    // choice; Enter was pressed in a control.
    std::function<void(const QString& name)> OnChange;
    std::function<void(const QString& name)> OnEnter;
    // Called by the dialog once the controls are filled, as the window
    // shows (a script or test types its values here).
    std::function<void()> OnShow;
    void Shown()
    {
        if (OnShow) OnShow();
    }

protected:
    // Tells the dialog of a user's change; values written by the dialog do
    // not count (the window keeps its own guard).
    void Changed(const QString& name)
    {
        if (OnChange) OnChange(name);
    }

    struct Value {
        QString text;
        bool checked = false;
        bool visible = true;
        bool enabled = true;
        QStringList items;
        QString hint;
        qint32 color = -1;
    };
    std::vector<TFieldSpec> m_specs;
    std::map<QString, Value> m_values;
    QStringList m_gridNames;
    std::map<QString, QString> m_gridValues;
    QString m_focused;
    QString m_gridRow;
};

class TDialogFieldsFactory {
public:
    virtual ~TDialogFieldsFactory() = default;
    // The controls over a dialog window; none when the window is not the
    // factory's.
    virtual std::unique_ptr<TDialogFields> CreateFields(TDialogForm& form) = 0;
};
TDialogFieldsFactory* DialogFieldsFactory();
// Answers the factory installed before.
TDialogFieldsFactory* SetDialogFieldsFactory(TDialogFieldsFactory* factory);

// A dialog tool's controls as its form is made: the installed factory's
// widgets over the form when it is a dialog window (kept in `fields`);
// nothing otherwise.
void MakeFieldsOverForm(
    TToolForm* form, std::unique_ptr<TDialogFields>& fields, const std::vector<TFieldSpec>& specs);
// The dialog's controls: those made over its window, or else values kept
// without one (headless runs and tests), made on first use.
TDialogFields& FieldsOrKept(std::unique_ptr<TDialogFields>& fields, const std::vector<TFieldSpec>& specs);

// A number typed into a control: 0 for an empty text or one that is not a
// whole number.
qint32 FieldNumber(const QString& text);
// Names separated by commas, and by blanks outside double quotes.
QStringList CommaNames(const QString& text);
// The run of decimal digits after leading blanks; 0 without any.
qint32 LeadingDigits(const QString& text);
