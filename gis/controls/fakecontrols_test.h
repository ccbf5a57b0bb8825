/*
 * Stands in for real windows and controls with state held in memory, so tools can run without a
 * user interface. Constructing a factory installs it as the process-wide one; from then on the
 * tools that ask it for a dialog window or a control get a fake, and the factory points at the
 * newest of each. A test sets the user callback on the dialog before the tool shows it, and
 * ShowModal calls that in place of an event loop. State is public so that tests can inspect it
 * without going through the interface.
 */
#pragma once
// Dialog windows and controls that keep what the tools set, for the tests of
// the dialog and control tools; the factory counts what it made and lets a
// test act as the user while a dialog is shown modally.
#include "gis/controls/scriptcontrols.h"
#include "gis/tools/fakewindows_test.h"

// One class serves each control kind: the kind is recorded but never consulted, so a label here
// also keeps items and cells. A test therefore cannot learn from this fake which properties a kind
// really supports.
class FakeScriptControl : public FakePart<TScriptControl> {
public:
    explicit FakeScriptControl(TControlKind k) : kind(k) { }
    TControlKind Kind() const override { return kind; }
    QString Caption() const override { return caption; }
    void SetCaption(const QString& v) override { caption = v; }
    QString Text() const override { return text; }
    // Stores the text before calling OnChange, so a handler that reads Text sees the new value.
    // The event fires even when the text is unchanged, and no other setter here fires one; a test
    // calls the other handlers itself.
    void SetText(const QString& v) override
    {
        text = v;
        if (OnChange) OnChange();
    }
    bool AutoSize() const override { return autoSize; }
    void SetAutoSize(bool v) override { autoSize = v; }
    qint32 Color() const override { return color; }
    void SetColor(qint32 v) override { color = v; }
    // An attribute that was never set reads as an empty string, without being added to the hash.
    QString FontAttribute(const QString& a) const override { return font.value(a); }
    void SetFontAttribute(const QString& a, const QString& v) override { font[a] = v; }
    int ItemCount() const override { return int(items.size()); }
    // An index outside the list gives an empty string rather than an assertion, because value is
    // used and not at.
    QString ItemText(int i) const override { return items.value(i); }
    // Grows the three containers together, so that entry i of selected and checked belongs to item
    // i. A new item starts neither selected nor checked.
    void AddItem(const QString& v) override
    {
        items << v;
        selected.push_back(false);
        checked.push_back(false);
    }
    void ClearItems() override
    {
        items.clear();
        selected.clear();
        checked.clear();
        // The old index would otherwise name an item that is gone.
        index = -1;
    }
    int ItemIndex() const override { return index; }
    // An index outside the list becomes -1, no current item: with three items 2 is kept, while 3
    // and -5 both give -1. OnChange is not called.
    void SetItemIndex(int v) override { index = v >= 0 && v < items.size() ? v : -1; }
    bool ItemSelected(int i) const override
    {
        // The sign is tested first, because a negative index cast to size_t would become a huge
        // number. Indexes outside the list read false.
        return i >= 0 && size_t(i) < selected.size() && selected[size_t(i)];
    }
    // Unlike the getter, this throws std::out_of_range for an index without an item, since at
    // checks the range; a negative index is caught too, as the cast makes it huge.
    void SetItemSelected(int i, bool v) override { selected.at(size_t(i)) = v; }
    bool ItemChecked(int i) const override
    {
        return i >= 0 && size_t(i) < checked.size() && checked[size_t(i)];
    }
    // Throws for an index without an item, as SetItemSelected does.
    void SetItemChecked(int i, bool v) override { checked.at(size_t(i)) = v; }
    bool MultiSelect() const override { return multiSelect; }
    void SetMultiSelect(bool v) override { multiSelect = v; }
    bool ExtendedSelect() const override { return extendedSelect; }
    void SetExtendedSelect(bool v) override { extendedSelect = v; }
    int DropDownCount() const override { return dropDownCount; }
    void SetDropDownCount(int v) override { dropDownCount = v; }
    int Columns() const override { return columns; }
    void SetColumns(int v) override { columns = v; }
    // The state of a check box or radio button, kept apart from the per-item flags in checked.
    bool Checked() const override { return isChecked; }
    void SetChecked(bool v) override { isChecked = v; }
    TLeftRight Alignment() const override { return alignment; }
    void SetAlignment(TLeftRight v) override { alignment = v; }
    int ModalResult() const override { return modalResult; }
    void SetModalResult(int v) override { modalResult = v; }
    bool AutoScroll() const override { return autoScroll; }
    void SetAutoScroll(bool v) override { autoScroll = v; }
    bool HorzBarVisible() const override { return horz; }
    void SetHorzBarVisible(bool v) override { horz = v; }
    bool VertBarVisible() const override { return vert; }
    void SetVertBarVisible(bool v) override { vert = v; }
    // The grid always reports two columns and two rows. SetCell does not check against that, so a
    // cell outside them is stored and reads back.
    int ColCount() const override { return 2; }
    int RowCount() const override { return 2; }
    // The key is column first, then row; a cell never written reads empty.
    QString Cell(int c, int r) const override { return cells.value({c, r}); }
    void SetCell(int c, int r, const QString& v) override { cells[{c, r}] = v; }
    QStringList Lines() const override { return lines; }
    void SetLines(const QStringList& v) override { lines = v; }
    TScrollStyle ScrollBars() const override { return scrollBars; }
    void SetScrollBars(TScrollStyle v) override { scrollBars = v; }
    bool WordWrap() const override { return wordWrap; }
    void SetWordWrap(bool v) override { wordWrap = v; }
    qint32 BackColor() const override { return backColor; }
    void SetBackColor(qint32 v) override { backColor = v; }
    qint32 ForeColor() const override { return foreColor; }
    void SetForeColor(qint32 v) override { foreColor = v; }
    int MinValue() const override { return minValue; }
    void SetMinValue(int v) override { minValue = v; }
    int MaxValue() const override { return maxValue; }
    void SetMaxValue(int v) override { maxValue = v; }
    int Progress() const override { return progress; }
    // Kept as given, without clamping to minValue and maxValue.
    void SetProgress(int v) override { progress = v; }

    TControlKind kind;
    QString caption, text;
    bool autoSize = false, multiSelect = false, extendedSelect = false, isChecked = false, autoScroll = true;
    bool horz = true, vert = true, wordWrap = true;
    qint32 color = 0, backColor = 0, foreColor = 0;
    QHash<QString, QString> font;
    QStringList items;
    // Parallel to items: AddItem and ClearItems must keep all three the same length.
    std::vector<bool> selected, checked;
    int index = -1, dropDownCount = 8, columns = 1, modalResult = 0, minValue = 0, maxValue = 100,
        progress = 0;
    TLeftRight alignment = TLeftRight::taRightJustify;
    QHash<QPair<int, int>, QString> cells;
    QStringList lines;
    TScrollStyle scrollBars = TScrollStyle::ssNone;
};

// A dialog window that is never drawn: it keeps the button settings, caption, tool and modal
// result, and answers constants for the look of the window.
class FakeDialogForm : public FakePart<TDialogForm> {
public:
    // Clears the result of an earlier showing, then lets the tool's show event run, then the
    // simulated user. Whatever modal result is left is the answer: a callback that sets 7 makes
    // this return 7, and with no callback it stays 0 unless OnShow set one.
    int ShowModal() override
    {
        ++shown;
        modalResult = 0;
        if (OnShow) OnShow();
        if (user) user(*this);
        return modalResult;
    }
    QString OKText() const override { return okText; }
    void SetOKText(const QString& v) override { okText = v; }
    QString StornoText() const override { return stornoText; }
    void SetStornoText(const QString& v) override { stornoText = v; }
    bool ButtonsVisible() const override { return buttonsVisible; }
    void SetButtonsVisible(bool v) override { buttonsVisible = v; }
    QString Caption() const override { return caption; }
    void SetCaption(const QString& v) override { caption = v; }
    // From here through the transparent colour value, setters drop what they are given and getters
    // answer a constant, so a test cannot check these properties by reading them back.
    bool AutoSize() const override { return false; }
    void SetAutoSize(bool) override { }
    bool AcceptDropFiles() const override { return false; }
    void SetAcceptDropFiles(bool) override { }
    bool PopupExplicit() const override { return false; }
    void SetPopupExplicit(bool) override { }
    qint32 Color() const override { return 0; }
    void SetColor(qint32) override { }
    bool AlphaBlend() const override { return false; }
    void SetAlphaBlend(bool) override { }
    int AlphaBlendValue() const override { return 255; }
    void SetAlphaBlendValue(int) override { }
    bool TransparentColor() const override { return false; }
    void SetTransparentColor(bool) override { }
    qint32 TransparentColorValue() const override { return 0; }
    void SetTransparentColorValue(qint32) override { }
    void SetModalResult(int v) override { modalResult = v; }
    void SetKeyPreview(bool) override { }
    // Only recorded for tests to check; ShowModal does not consult it.
    void SetIsPossibleToClose(bool v) override { possibleToClose = v; }
    void SetTool(TTool* t) override { tool = t; }
    TTool* Tool() const override { return tool; }

    // What the user does while the window is shown; nothing closes it with 0.
    std::function<void(FakeDialogForm&)> user;
    // Counts every ShowModal call on this window and is never reset.
    int shown = 0, modalResult = 0;
    QString caption, okText = QStringLiteral("&OK"), stornoText = QStringLiteral("&Storno");
    bool buttonsVisible = true, possibleToClose = true;
    // Not owned; the window only remembers which tool it was bound to.
    TTool* tool = nullptr;
};

// Installed for exactly as long as it lives. Nested factories must be destroyed in reverse order
// of creation, since each puts back the one it found.
class FakeScriptFormFactory : public TScriptFormFactory {
public:
    // The initializer both installs this factory and saves the one it replaced, which may be none.
    FakeScriptFormFactory() : m_previous(SetScriptFormFactory(this)) { }
    ~FakeScriptFormFactory() override { SetScriptFormFactory(m_previous); }
    std::unique_ptr<TDialogForm> CreateDialogForm() override
    {
        auto form = std::make_unique<FakeDialogForm>();
        // Taken before ownership passes to the caller, so the pointer is valid only while the
        // caller keeps the window. A test must not use it after the tool has released its form.
        lastDialog = form.get();
        ++dialogs;
        return form;
    }
    std::unique_ptr<TScriptControl> CreateControl(TControlKind kind) override
    {
        auto control = std::make_unique<FakeScriptControl>(kind);
        // Borrowed like lastDialog, and overwritten by the next control made, so a test should
        // read it right after adding the tool it cares about.
        lastControl = control.get();
        return control;
    }
    FakeDialogForm* lastDialog = nullptr;
    FakeScriptControl* lastControl = nullptr;
    int dialogs = 0;

private:
    TScriptFormFactory* m_previous;
};
