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

class TEditDialogFactory {
public:
    virtual ~TEditDialogFactory() = default;
    // The controls over a dialog window; none when the window is not the
    // factory's.
    virtual std::unique_ptr<TLineDialogPanel> CreateLinePanel(TDialogForm& form) = 0;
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

// The length as the dialog shows it: three decimals, "Neni co měřit" for
// none.
QString LineLengthText(double length);
