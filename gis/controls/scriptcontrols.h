#pragma once
// What the dialog tool and the control tools ask of their windows. As with
// the form tools, no widget header is included here: the windowed program's
// form folder implements these interfaces over Qt widgets and installs its
// factory; without one a dialog has no window (it asks the user through the
// user-interaction service) and a control tool has no control, so its
// properties read 0, false or empty and ignore writes.
#include "gis/tools/toolwindows.h"

#include <QStringList>
#include <functional>
#include <memory>

// The standard controls a script can place on a form.
enum class TControlKind {
    Button,
    Label,
    Panel,
    ScrollBox,
    Splitter,
    ComboBox,
    ListBox,
    CheckListBox,
    Edit,
    CheckBox,
    RadioButton,
    RadioGroup,
    StringGrid,
    Memo,
    Gauge
};

// Scroll bars of a memo.
enum class TScrollStyle : int { ssNone, ssHorizontal, ssVertical, ssBoth };
// Which side of a check box or radio button its caption is on.
enum class TLeftRight : int { taLeftJustify, taRightJustify };

// One control. A kind implements what it has; the rest keeps the defaults,
// which read empty and ignore writes.
class TScriptControl : public TWindowPart {
public:
    virtual TControlKind Kind() const = 0;

    // The caption of buttons, labels, panels, check boxes, radio buttons
    // and radio groups.
    virtual QString Caption() const { return QString(); }
    virtual void SetCaption(const QString&) { }
    // The text of edits and combo boxes.
    virtual QString Text() const { return QString(); }
    virtual void SetText(const QString&) { }
    virtual bool AutoSize() const { return false; }
    virtual void SetAutoSize(bool) { }
    // A colour as 0x00BBGGRR.
    virtual qint32 Color() const { return 0; }
    virtual void SetColor(qint32) { }
    // A font attribute by name: "Name", "Size", "Height" (negative: pixels
    // of the character without its leading), "Style" (the set as
    // "[fsBold,fsItalic]"), "Color", "Charset".
    virtual QString FontAttribute(const QString&) const { return QString(); }
    virtual void SetFontAttribute(const QString&, const QString&) { }

    // ---- the items of combo boxes, lists and radio groups
    virtual int ItemCount() const { return 0; }
    virtual QString ItemText(int) const { return QString(); }
    virtual void AddItem(const QString&) { }
    virtual void ClearItems() { }
    // The current item, -1 for none.
    virtual int ItemIndex() const { return -1; }
    virtual void SetItemIndex(int) { }
    // Selection of one item in a list that selects many.
    virtual bool ItemSelected(int) const { return false; }
    virtual void SetItemSelected(int, bool) { }
    virtual bool ItemChecked(int) const { return false; }
    virtual void SetItemChecked(int, bool) { }
    virtual bool MultiSelect() const { return false; }
    virtual void SetMultiSelect(bool) { }
    virtual bool ExtendedSelect() const { return false; }
    virtual void SetExtendedSelect(bool) { }
    virtual int DropDownCount() const { return 0; }
    virtual void SetDropDownCount(int) { }
    virtual int Columns() const { return 0; }
    virtual void SetColumns(int) { }

    // ---- check boxes and radio buttons
    virtual bool Checked() const { return false; }
    virtual void SetChecked(bool) { }
    virtual TLeftRight Alignment() const { return TLeftRight::taRightJustify; }
    virtual void SetAlignment(TLeftRight) { }

    // ---- buttons: pressing one with a result closes its modal window
    virtual int ModalResult() const { return 0; }
    virtual void SetModalResult(int) { }

    // ---- scroll boxes
    virtual bool AutoScroll() const { return false; }
    virtual void SetAutoScroll(bool) { }
    virtual bool HorzBarVisible() const { return false; }
    virtual void SetHorzBarVisible(bool) { }
    virtual bool VertBarVisible() const { return false; }
    virtual void SetVertBarVisible(bool) { }

    // ---- string grids
    virtual int ColCount() const { return 0; }
    virtual int RowCount() const { return 0; }
    virtual QString Cell(int, int) const { return QString(); }
    virtual void SetCell(int, int, const QString&) { }

    // ---- memos
    virtual QStringList Lines() const { return {}; }
    virtual void SetLines(const QStringList&) { }
    virtual TScrollStyle ScrollBars() const { return TScrollStyle::ssNone; }
    virtual void SetScrollBars(TScrollStyle) { }
    virtual bool WordWrap() const { return false; }
    virtual void SetWordWrap(bool) { }

    // ---- gauges
    virtual qint32 BackColor() const { return 0; }
    virtual void SetBackColor(qint32) { }
    virtual qint32 ForeColor() const { return 0; }
    virtual void SetForeColor(qint32) { }
    virtual int MinValue() const { return 0; }
    virtual void SetMinValue(int) { }
    virtual int MaxValue() const { return 0; }
    virtual void SetMaxValue(int) { }
    virtual int Progress() const { return 0; }
    virtual void SetProgress(int) { }

    // The control's events, bound by its tool: a click (for a check list
    // box, on an item), a change of the text or of the chosen item, a click
    // on an item's check box, and a cell of a grid being selected (the
    // handler may refuse it).
    std::function<void()> OnClick;
    std::function<void()> OnChange;
    std::function<void()> OnClickCheck;
    std::function<void(int col, int row, bool& canSelect)> OnSelectCell;
};

// The window of a dialog tool: a bottom panel with the OK button (modal
// result 1) and the cancel button (modal result 2).
class TDialogForm : public TToolForm {
public:
    // Shows the window modally and answers its modal result (closing it by
    // its close box gives 2).
    virtual int ShowModal() = 0;
    virtual QString OKText() const = 0;
    virtual void SetOKText(const QString& v) = 0;
    virtual QString StornoText() const = 0;
    virtual void SetStornoText(const QString& v) = 0;
    virtual bool ButtonsVisible() const = 0;
    virtual void SetButtonsVisible(bool v) = 0;
};

class TScriptFormFactory {
public:
    virtual ~TScriptFormFactory() = default;
    // A new dialog window; the caller owns it.
    virtual std::unique_ptr<TDialogForm> CreateDialogForm() = 0;
    // A new control of the kind, without owner or parent; the caller owns it.
    virtual std::unique_ptr<TScriptControl> CreateControl(TControlKind kind) = 0;
};

// The installed factory, or none.
TScriptFormFactory* ScriptFormFactory();
// Installs the factory (none: uninstalls); answers the one installed before.
TScriptFormFactory* SetScriptFormFactory(TScriptFormFactory* factory);
