#pragma once
// The property dialog of harvest and hatch areas, the pictures of the
// hatches for its combo box and the tool that hangs every harvest area
// under the stand group it lies in.
//
// TTezPDialog shows the stand group, the drawn area, the fixed area, the
// method, the urgency and the hatch of an area; OK (1) makes a new area a
// harvest area (a hatch area in hatch mode) and writes the values, 3
// deletes the area and 4 turns its border into link-loop lines, which the
// editor does. Its window's controls are reached through TTezPDialogPanel,
// which the window folder makes over the dialog's window; without a window
// the user answers through the user-interaction service: the button's
// number, then each value.
#include "core/tools/tool.h"
#include "gis/controls/kavradialog.h"

#include <QImage>
#include <QStringList>

#include <functional>
#include <memory>

class TEntity;

// A combo box of pictures: each item a caption, a picture and a number.
class TPictureCombo {
public:
    virtual ~TPictureCombo() = default;
    virtual void Clear() = 0;
    virtual void SetPictureSize(int width, int height) = 0;
    virtual void AddItem(const QString& caption, const QImage& picture, int data) = 0;
    virtual int Count() const = 0;
    virtual QString ItemText(int index) const = 0;
    virtual QImage ItemPicture(int index) const = 0;
    virtual int ItemData(int index) const = 0;
    // -1: none chosen.
    virtual void SetCurrentIndex(int index) = 0;
    virtual int CurrentIndex() const = 0;
    // The text shown: the chosen item's caption, or the text typed.
    virtual void SetText(const QString& text) = 0;
    virtual QString Text() const = 0;
};
// The combo without a window: it keeps its items.
std::unique_ptr<TPictureCombo> MakePlainPictureCombo();

// The controls of the dialog's window.
class TTezPDialogPanel {
public:
    virtual ~TTezPDialogPanel() = default;
    // The controls by their names: "l_Area", "l_Skupina", "ed_Area",
    // "b_SetArea", "ed_Zpusob", "ed_Nalehavost", "ed_Srafa", "ComboSRF",
    // "cb_SRFPictures", "cb_ReturnLines", "b_SLU", "b_Delete" and the
    // labels "Label_Zpusob", "Label_Nalehavost", "Label_Vymera".
    virtual void SetText(const QString& control, const QString& text) = 0;
    virtual QString Text(const QString& control) const = 0;
    virtual void SetVisible(const QString& control, bool visible) = 0;
    virtual bool Visible(const QString& control) const = 0;
    virtual void SetEnabled(const QString& control, bool enabled) = 0;
    virtual bool Enabled(const QString& control) const = 0;
    virtual void SetChecked(const QString& control, bool checked) = 0;
    virtual bool Checked(const QString& control) const = 0;
    virtual TPictureCombo& Combo() = 0;
    // The focus as the window takes it when shown.
    virtual void FocusFirst() { }
    // Asked to propose the fixed area again ("b_SetArea").
    std::function<void()> OnSetArea;
};
std::unique_ptr<TTezPDialogPanel> MakePlainTezPanel();

class TTezPDialogFactory {
public:
    virtual ~TTezPDialogFactory() = default;
    // The controls over the dialog's window; none when the window is not
    // the factory's.
    virtual std::unique_ptr<TTezPDialogPanel> CreateTezPanel(TDialogForm& form) = 0;
};
TTezPDialogFactory* TezPDialogFactory();
// Answers the factory installed before.
TTezPDialogFactory* SetTezPDialogFactory(TTezPDialogFactory* factory);

class TTezPDialog : public TKavraDialog {
    KAVRA_CLASS(TTezPDialog, TKavraDialog)
public:
    ~TTezPDialog() override;
    static void DescribeClass(TClassBuilder<TTezPDialog>& b);

    TElement* BigFrame() const { return ElementFromHandle(m_bigFrame); }
    void SetBigFrame(TElement* e) { m_bigFrame = ElementHandle(e); }
    TElement* Frame() const { return ElementFromHandle(m_frame); }
    void SetFrame(TElement* e) { m_frame = ElementHandle(e); }
    bool SRFOnly = false;
    bool CarryAreaFromFrame = false;
    QString FrameAreaPropertyName;
    bool ReturnLines = false;
    bool SRFPictures = false;
    bool BordToSluAllow = false;
    // Proposes the fixed area again (any value written).
    void SetCarryArea(bool);

    // The window with the area's controls instead of the plain dialog.
    std::unique_ptr<TToolForm> CreateForm() override;
    void DoIt() override;
    TTezPDialogPanel& Panel();

protected:
    // The button's number, then the values, through text inputs; anything
    // else is Storno.
    int AskWithoutWindow() override;

private:
    void ProposeArea();
    quint32 m_bigFrame = 0;
    quint32 m_frame = 0;
    bool m_picturesFilled = false;
    std::unique_ptr<TTezPDialogPanel> m_panel;
};

// The hatch codes of Srafy.txt and their pictures.
class TPrepareARESymbols : public TTool {
    KAVRA_CLASS(TPrepareARESymbols, TTool)
public:
    // The KOD values of the hatch list of the service directory, in file
    // order; the list is cleared first.
    void FillARESymbolsList(QStringList& list);
    // Clears the combo; with a list, a black first picture "1", then the
    // picture of each code of the list drawn by the user-area renderer on
    // light grey.
    void FillComboBoxEx(TPictureCombo& combo, const QStringList& list, int width, int height);
    // The picture of one hatch code (a code that is no integer counts as
    // 1).
    static QImage HatchPicture(const QString& code, int width, int height);
};

// Hangs every harvest area of TEZ under the stand group of DET its
// reference point lies in.
class TFindDETforTEZ : public TTool {
    KAVRA_CLASS(TFindDETforTEZ, TTool)
public:
    static void DescribeClass(TClassBuilder<TFindDETforTEZ>& b);
    TEntity* DET() const;
    void SetDET(TEntity* e) { m_det = ElementHandle(e); }
    TEntity* TEZ() const;
    void SetTEZ(TEntity* e) { m_tez = ElementHandle(e); }
    void DoIt() override;
    // The number assigned by the last run.
    int Assigned = 0;

private:
    quint32 m_det = 0;
    quint32 m_tez = 0;
};
