#pragma once
// The property dialogs of the line editors. The editor puts the element
// into the dialog's Input, sets the permissions by property name, runs it
// and acts on its Result: 1 end the line, 2 Storno, 3 delete the line, 4
// delete the vertex, 5 close, 6 go on, 7 copy the line, 8 the next line, 9
// swap the direction. The window's controls are reached through
// TLineDialogPanel, which the window folder makes over the dialog's window;
// without a window the user picks the button through the user-interaction
// service (a text input of its number).
#include "gis/controls/kavradialog.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class TPointLineSnapTool;
class TPropertyGeometryElement;

// The answers of the line dialog.
enum TLineDialogResult : int {
    ldrEnd = 1,
    ldrStorno = 2,
    ldrDeleteLine = 3,
    ldrDeletePoint = 4,
    ldrClose = 5,
    ldrContinue = 6,
    ldrCopy = 7,
    ldrNext = 8,
    ldrSwap = 9,
};

// The controls of the line dialog's window: the length and vertex count
// labels, the snap switches with the distance, and one button per answer.
class TLineDialogPanel {
public:
    virtual ~TLineDialogPanel() = default;
    virtual void SetLengthText(const QString& text) = 0;
    virtual QString LengthText() const = 0;
    virtual void SetCountText(const QString& text) = 0;
    virtual QString CountText() const = 0;
    virtual void SetSnap(bool line, bool point, bool body, const QString& distance) = 0;
    virtual bool SnapToLine() const = 0;
    virtual bool SnapToLinePoint() const = 0;
    virtual bool SnapToLineBody() const = 0;
    virtual QString SnapDistance() const = 0;
    virtual void SetButtonVisible(int result, bool visible) = 0;
    virtual bool ButtonVisible(int result) const = 0;
};

// The panel without a window: it keeps the values.
std::unique_ptr<TLineDialogPanel> MakePlainLinePanel();

// The answers of the text dialog.
enum TTextDialogResult : int {
    tdrOK = 1,
    tdrStorno = 2,
    tdrTurn = 3,
    tdrCopy = 5,
    tdrDelete = 6,
};

// The controls of the text dialog's window: the edit box, the combo of the
// styles ("code name" items; a code no style has is shown as the bare
// number) and the buttons of an existing text, disabled for a new one.
class TTextDialogPanel {
public:
    virtual ~TTextDialogPanel() = default;
    virtual void SetText(const QString& text) = 0;
    virtual QString Text() const = 0;
    virtual void SetStyleItems(const QStringList& items) = 0;
    // The item at the index is chosen; -1 shows the text in the combo
    // instead.
    virtual void SetStyleChoice(int index, const QString& text) = 0;
    // The index of the chosen item, -1 when none is.
    virtual int StyleIndex() const = 0;
    virtual void SetNew(bool isNew) = 0;
    virtual bool ButtonEnabled(int result) const = 0;
};
std::unique_ptr<TTextDialogPanel> MakePlainTextPanel();

// The answers of the point dialog.
enum TPointDialogResult : int {
    pdrOK = 1,
    pdrStorno = 2,
    pdrDelete = 3,
    pdrAngle = 4,
};

// The controls of the point dialog's window: the value's caption and spin
// edit, and "Úhel", enabled on request.
class TPointDialogPanel {
public:
    virtual ~TPointDialogPanel() = default;
    virtual void SetValueCaption(const QString& caption) = 0;
    virtual QString ValueCaption() const = 0;
    virtual void SetRange(int minimum, int maximum) = 0;
    virtual void SetValue(int value) = 0;
    virtual int Value() const = 0;
    virtual void SetAngleEnabled(bool enabled) = 0;
    virtual bool AngleEnabled() const = 0;
};
std::unique_ptr<TPointDialogPanel> MakePlainPointPanel();

class TGis_NoteDialog;
class Tgis_Note;

// The controls of the note dialog's window; the window edits the note it
// is shown with and attaches and removes photos through the dialog tool.
class TNoteDialogPanel {
public:
    virtual ~TNoteDialogPanel() = default;
    virtual void ShowNote(Tgis_Note* note, bool isNew) = 0;
};

class TEditDialogFactory {
public:
    virtual ~TEditDialogFactory() = default;
    // The controls over a dialog window; none when the window is not the
    // factory's.
    virtual std::unique_ptr<TLineDialogPanel> CreateLinePanel(TDialogForm& form) = 0;
    virtual std::unique_ptr<TTextDialogPanel> CreateTextPanel(TDialogForm&) { return nullptr; }
    virtual std::unique_ptr<TPointDialogPanel> CreatePointPanel(TDialogForm&) { return nullptr; }
    virtual std::unique_ptr<TNoteDialogPanel> CreateNotePanel(TDialogForm&, TGis_NoteDialog&)
    {
        return nullptr;
    }
};
TEditDialogFactory* EditDialogFactory();
// Answers the factory installed before.
TEditDialogFactory* SetEditDialogFactory(TEditDialogFactory* factory);

class TSimpleLineDialog : public TKavraDialog {
    KAVRA_CLASS(TSimpleLineDialog, TKavraDialog)
public:
    static void DescribeClass(TClassBuilder<TSimpleLineDialog>& b);
    // Referred to, not owned.
    TPointLineSnapTool* SnapTool() const;
    void SetSnapTool(TPointLineSnapTool* tool);
    bool FreeToDelete() const { return m_freeToDelete; }
    bool FreeToChangeGeometry() const { return m_freeToChangeGeometry; }
    bool AllowSwapDirection() const { return m_allowSwap; }
    // Only stored here.
    virtual void SetFreeToDelete(bool v) { m_freeToDelete = v; }
    virtual void SetFreeToChangeGeometry(bool v) { m_freeToChangeGeometry = v; }
    virtual void SetAllowSwapDirection(bool v) { m_allowSwap = v; }

private:
    quint32 m_snapTool = 0;
    bool m_freeToDelete = true;
    bool m_freeToChangeGeometry = true;
    bool m_allowSwap = false;
};

class TLineDialog : public TSimpleLineDialog {
    KAVRA_CLASS(TLineDialog, TSimpleLineDialog)
public:
    TLineDialog();
    ~TLineDialog() override;
    // The dialog's window with the line's controls instead of OK and
    // Storno.
    std::unique_ptr<TToolForm> CreateForm() override;
    // Only for a line (or a map object of a line): shows its length and
    // vertex count and the snap tool's switches, runs, and gives the snap
    // tool the switches back.
    void DoIt() override;
    // "Zrušit linii" with FreeToDelete.
    void SetFreeToDelete(bool v) override;
    // The geometry buttons with FreeToChangeGeometry, "vytvořit kopii
    // linie" when only deleting is allowed.
    void SetFreeToChangeGeometry(bool v) override;

    TLineDialogPanel& Panel();

    // A handler that answers instead of the window.
    using TOnUserLineDialogEvent
        = std::function<void(TPropertyGeometryElement* line, bool karto, double length, int coordCount,
            bool& snap, bool& snapToLine, bool& snapToLinePoint, bool& snapToLineBody, double& snapDistance,
            const QString& druhyList, int& druh, int& barva, int& znacka, int& presnost, int& result)>;
    TOnUserLineDialogEvent OnUserLineDialog;

protected:
    // The number of a button shown, through a text input; anything else
    // is Storno.
    int AskWithoutWindow() override;

private:
    std::unique_ptr<TLineDialogPanel> m_panel;
};

class TTextStyles;

// The dialog of a map text: its text and style, and for an existing text
// "Otočit" (3), "Vytvořit kopii" (5) and "Zrušit text" (6) beside OK and
// Storno. Without a window the user gives the button's number and then
// the text through the user-interaction service.
class TSimpleTextDialog : public TKavraDialog {
    KAVRA_CLASS(TSimpleTextDialog, TKavraDialog)
public:
    TSimpleTextDialog();
    ~TSimpleTextDialog() override;
    static void DescribeClass(TClassBuilder<TSimpleTextDialog>& b);
    std::unique_ptr<TToolForm> CreateForm() override;
    // The plain run; a style chosen in the window becomes Styl.
    void DoIt() override;

    QString Text();
    void SetText(const QString& text);
    // The styles offered, one "code name" item each; the current style is
    // chosen again when it is above 0.
    void SetStyly(const TTextStyles& styles);
    const QList<int>& StyleCodes() const { return m_codes; }
    int Styl() const { return m_styl; }
    // Chooses the style of that code, or shows the bare number.
    void SetStyl(int code);
    bool New() const { return m_new; }
    // Disables the buttons of an existing text.
    void SetNew(bool v);
    TTextDialogPanel& Panel();

protected:
    int AskWithoutWindow() override;

private:
    std::unique_ptr<TTextDialogPanel> m_panel;
    QStringList m_items;
    QList<int> m_codes;
    int m_styl = 0;
    bool m_new = false;
};

class TIntegerListElement;

// The dialog of a point object: the value of one integer attribute (by
// default the urgency, 0 to 4), "Zrušit bod" (3) and "Úhel" (4) beside OK
// and Storno. A bare point becomes a map object of ElementClass; a stored
// or silent run writes the kind, symbol, colour and value to the object.
// Without a window the user gives the button's number and then the value
// through the user-interaction service.
class TSimplePointDialog : public TKavraDialog {
    KAVRA_CLASS(TSimplePointDialog, TKavraDialog)
public:
    TSimplePointDialog();
    ~TSimplePointDialog() override;
    static void DescribeClass(TClassBuilder<TSimplePointDialog>& b);
    std::unique_ptr<TToolForm> CreateForm() override;
    void DoIt() override;
    // The plain dialog run, without any of the point's work.
    void DialogDoIt();

    qint32 Druh = 0;
    qint32 Symbol = 0;
    qint32 Value_ = 0;
    QString ValueName;
    // The entry of the colour list at Value_; 0 beyond it.
    qint32 Color();
    qint32 MinValue() const { return m_min; }
    void SetMinValue(qint32 v);
    qint32 MaxValue() const { return m_max; }
    void SetMaxValue(qint32 v);
    QString ValueCaption();
    void SetValueCaption(const QString& v);
    // The colours as comma-separated integers; writing replaces them.
    QString ColorList();
    void SetColorList(const QString& v);
    TIntegerListElement* Colors();
    QString ElementClassName() const;
    void SetElementClassName(const QString& name);
    TElementClass ElementClass = nullptr;
    bool AllowAngleChange() const { return m_allowAngle; }
    void SetAllowAngleChange(bool v);
    // Set by "Úhel" in a shown run, cleared by OK: the next points are to
    // be turned after they are placed.
    bool AngleCHange = false;
    TPointDialogPanel& Panel();

protected:
    int AskWithoutWindow() override;

private:
    std::unique_ptr<TPointDialogPanel> m_panel;
    qint32 m_min = 0;
    qint32 m_max = 4;
    bool m_allowAngle = false;
};

// The length as the dialog shows it: three decimals, "Neni co měřit" for
// none.
QString LineLengthText(double length);
