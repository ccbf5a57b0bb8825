#pragma once
// The point dialog of Orvik points: the point dialog of the editors with
// the object's kind from the catalogue's point kinds, its colour, symbol and
// free attributes (the same controls as the Orvik line dialog, reached
// through the same panel). Choosing a kind applies it to the point at once,
// so that the map shows the point with its new symbol while the dialog is
// open. Without a window the user answers through the user-interaction
// service: the point dialog's button and value, then for OK the kind,
// colour and symbol as three numbers separated by commas.
#include "gis/tools/orvik/orvikdialogs.h"

class TOrvikPointDialog : public TSimplePointDialog {
    KAVRA_CLASS(TOrvikPointDialog, TSimplePointDialog)
public:
    static void DescribeClass(TClassBuilder<TOrvikPointDialog>& b);
    TOrvikPointDialog();
    ~TOrvikPointDialog() override;
    // The point dialog's window with the Orvik controls below.
    std::unique_ptr<TToolForm> CreateForm() override;
    // For an Orvik point, or a bare point which becomes a new Orvik point
    // (the Output, owned by whoever takes it): shows its values, runs the
    // point dialog unless DontShowForm and, when it was not shown or
    // answered OK, gives the point the kind, symbol, colour and free
    // attributes chosen; AngleCHange tells whether its kind's symbol takes
    // an angle. Anything else is left alone.
    void DoIt() override;

    TOrvikLinePanel& OrvikPanel();

    // "ALL" (any case) or the codes offered, comma-separated: fills the
    // kind list from the catalogue's point kinds (nothing without a
    // catalogue), selects ActiveDruhIndex and runs the kind change.
    void SetDruhyList(const QString& text);
    QString DruhyList();
    int ActiveDruhIndex();
    void SetActiveDruhIndex(int index);
    QString DynamicProps() const { return m_dynamicProps; }
    void SetDynamicProps(const QString& text) { m_dynamicProps = text; }
    QStringList DynamicPropNames() const;
    // The codes of the point kinds whose symbol is turned.
    QString DruhyListAngle();
    void SetDruhyListAngle(const QString& text);
    // With an Output: the point takes the kind, the colour panel's colour
    // and "Značka:", with a redraw (50 to the owners) before and after.
    void SetNewDruh(int code);
    TIntegerListElement* Druhy();
    TIntegerListElement* DruhyAngle();

    // The form's operations: the colour panel and "Značka:" take the
    // chosen kind's colour and symbol, which go to the point at once; the
    // colour picker beside the dialog.
    void ComboDruhChange();
    void ColorPanelClick();

protected:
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
