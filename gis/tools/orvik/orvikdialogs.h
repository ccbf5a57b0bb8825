#pragma once
// The property dialogs of Orvik lines: the small picker of the 16 palette
// colours and the line dialog that adds the object's kind, colour, symbol,
// accuracy ("Atr.původu:") and free attributes to the line dialog of the
// editors. The kinds offered are the line kinds of the catalogue that the
// world's object model holds (TOrvikDruhy, found there by class).
//
// The windows' controls are reached through the panels below, which the
// window folder makes over the dialogs' windows; without a window the
// panels keep the values, and the user answers through the
// user-interaction service: the picker asks for the colour's number, the
// line dialog for its button and then for the kind, colour, symbol and
// accuracy as four numbers separated by commas.
//
// A value the line cannot hold (kind and colour are 16-bit fields, the
// symbol and accuracy have the ranges below) is never cut down to fit: the
// line keeps what it had there and the user is told which value was left
// out.
#include "gis/tools/edit/dialogs.h"

#include <QStringList>

#include <functional>
#include <memory>

class TIntegerListElement;
class TOrvikDruh;
class TOrvikDruhCollection;
class TOrvikDruhy;
class TOrvikLineElement;

// The picker's 16 colour panels.
class TColorPickerPanel {
public:
    virtual ~TColorPickerPanel() = default;
    // Before the window shows: each panel takes its palette colour and
    // the panel of the colour index takes the focus.
    virtual void Prepare(int color) = 0;
    // Set by the dialog: a click on a panel with that caption's number.
    std::function<void(int color)> OnPick;
};

// The Orvik controls of the line dialog's window.
class TOrvikLinePanel {
public:
    virtual ~TOrvikLinePanel() = default;
    // The kind list: each entry a text and the kind it carries (none for
    // an entry of a bare code). Selecting an entry by these calls does not
    // count as the user's choice.
    virtual void ClearKinds() = 0;
    virtual void AddKind(const QString& text, TOrvikDruh* kind) = 0;
    virtual int KindCount() const = 0;
    virtual QString KindText(int index) const = 0;
    virtual TOrvikDruh* Kind(int index) const = 0;
    virtual int KindIndex() const = 0;
    virtual void SetKindIndex(int index) = 0;
    // The colour panel: its caption (the colour index) and colour.
    virtual void SetColor(const QString& caption, qint32 color) = 0;
    virtual QString ColorCaption() const = 0;
    // "Značka:" and "Atr.původu:".
    virtual void SetZnacka(int v) = 0;
    virtual int Znacka() const = 0;
    virtual void SetPresnost(int v) = 0;
    virtual int Presnost() const = 0;
    // The free attributes' grid: one row per name (its first cell), hidden
    // without names.
    virtual void SetDynamicProps(const QStringList& names) = 0;
    virtual QStringList DynamicPropNames() const = 0;
    // The value in the row of the name; empty without such a row.
    virtual QString DynamicProp(const QString& name) const = 0;
    virtual void SetDynamicProp(const QString& name, const QString& value) = 0;

    // Set by the dialog: the user chose another kind, clicked the colour
    // panel.
    std::function<void()> OnKindChange;
    std::function<void()> OnColorClick;
};

// The ranges of "Značka:" and "Atr.původu:": an Orvik element keeps its
// symbol in a 16-bit field and its accuracy in a byte.
constexpr int kOrvikZnackaMax = 32767;
constexpr int kOrvikPresnostMax = 10;

// The panels without a window: they keep the values, each within its
// range as the window's spin boxes do.
std::unique_ptr<TColorPickerPanel> MakePlainColorPanel();
std::unique_ptr<TOrvikLinePanel> MakePlainOrvikLinePanel();

class TOrvikDialogFactory {
public:
    virtual ~TOrvikDialogFactory() = default;
    // The controls over a dialog window; none when the window is not the
    // factory's.
    virtual std::unique_ptr<TColorPickerPanel> CreateColorPanel(TDialogForm& form) = 0;
    virtual std::unique_ptr<TOrvikLinePanel> CreateOrvikLinePanel(TDialogForm& form) = 0;
    // The same controls below the point dialog's own.
    virtual std::unique_ptr<TOrvikLinePanel> CreateOrvikPointPanel(TDialogForm& form) = 0;
};
TOrvikDialogFactory* OrvikDialogFactory();
// Answers the factory installed before.
TOrvikDialogFactory* SetOrvikDialogFactory(TOrvikDialogFactory* factory);

// The palette colour of an index; the colour of "none" (clNone) for an
// index the palette lacks.
qint32 OrvikPaletteColor(int index);

// The picker of one of the 16 palette colours ("Panel1" to "Panel16",
// captioned "0" to "15"): a click on a panel chooses its colour and closes
// with result 1.
class TSimpleColordialog : public TKavraDialog {
    KAVRA_CLASS(TSimpleColordialog, TKavraDialog)
public:
    static void DescribeClass(TClassBuilder<TSimpleColordialog>& b);
    TSimpleColordialog();
    ~TSimpleColordialog() override;
    std::unique_ptr<TToolForm> CreateForm() override;
    void DoIt() override;
    TColorPickerPanel& Panel();

    int color = 0;

protected:
    // The colour's number (0 to 15) through a text input; anything else,
    // or no answer, is Storno and keeps the colour.
    int AskWithoutWindow() override;

private:
    std::unique_ptr<TColorPickerPanel> m_panel;
};

// The line dialog of Orvik lines (see the file's head).
class TOrvikLineDialog : public TLineDialog {
    KAVRA_CLASS(TOrvikLineDialog, TLineDialog)
public:
    static void DescribeClass(TClassBuilder<TOrvikLineDialog>& b);
    TOrvikLineDialog();
    ~TOrvikLineDialog() override;
    // The line dialog's window with the Orvik controls below.
    std::unique_ptr<TToolForm> CreateForm() override;
    // For an Orvik line, or a bare line which becomes a new Orvik line (the
    // Output, owned by whoever takes it): shows its values, runs the line
    // dialog (or the OnUserLineDialog handler) and, for the answers 1, 3,
    // 4, 5, 6 and 9, gives the element the values chosen; Modified tells
    // whether kind, colour, symbol or accuracy changed. Anything else is
    // left alone.
    void DoIt() override;

    TOrvikLinePanel& OrvikPanel();
    // The catalogue of the world's object model; none without one.
    static TOrvikDruhy* Catalogue();

    // "ALL" (any case) or the codes offered, comma-separated: fills the
    // kind list from the catalogue's line kinds (nothing without a
    // catalogue), selects ActiveDruhIndex and runs the kind change.
    void SetDruhyList(const QString& text);
    // The codes offered, comma-separated.
    QString DruhyList();
    int ActiveDruhIndex();
    void SetActiveDruhIndex(int index);
    QStringList DynamicPropNames() const;
    QString DynamicProps() const { return m_dynamicProps; }
    void SetDynamicProps(const QString& text);
    // The selected kind's code; 0 without one.
    int ActiveDruh();
    // The selected entry's text.
    QString ActiveDruhText();
    // The codes offered (owned by the dialog).
    TIntegerListElement* Druhy();

    // The form's operations.
    // The user chose another kind: the colour panel and "Značka:" take
    // the kind's colour and symbol.
    void ComboDruhChange();
    // The colour picker at the dialog's right, starting from the colour
    // panel's index; the panel then shows the index chosen.
    void ColorPanelClick();
    // The entry that carries the kind, or whose text is text; -1 when
    // none.
    int DruhIndex(TOrvikDruh* kind, const QString& text = QString());

    int Presnost = 0;

protected:
    // The button, then for an answer that keeps the values the kind,
    // colour, symbol and accuracy as "druh,barva,značka,přesnost" (the
    // values shown offered; a part that is no number keeps its value, no
    // answer keeps them all).
    int AskWithoutWindow() override;

private:
    void FillKinds();
    void ShowColor(int index);
    void SelectEntry(TOrvikDruh* kind, const QString& text);

    std::unique_ptr<TOrvikLinePanel> m_panel;
    int m_activeDruhIndex = -1;
    QString m_dynamicProps;
    QString m_druhyListText;
};

// The name of a kind as its list entry reads: the name and its code in
// square brackets.
QString OrvikKindEntryText(const TOrvikDruh& kind);

// The list of codes of that name among the owner's children, made (empty)
// when it has none.
TIntegerListElement* OrvikCodeList(TEntity& owner, const QString& name);
// The codes of the list, comma-separated.
QString OrvikCodesText(TIntegerListElement* codes);
// The names of a comma-separated text, trimmed, the empty ones left out.
QStringList OrvikNames(const QString& text);
// Fills the panel with the kinds of the collection that the text offers:
// "ALL" (any case) offers every kind and the list of codes then holds their
// codes; otherwise the list holds the codes the text names and the kinds
// of those codes are offered, in the collection's order.
void FillOrvikKinds(
    TOrvikLinePanel& panel, TOrvikDruhCollection* kinds, TIntegerListElement* codes, const QString& text);
