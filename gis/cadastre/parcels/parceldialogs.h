#pragma once
// The property dialogs through which an area drawn on the map joins the
// parcel model: TKatastrPDialog for parcel parts (PAR set) and parcel
// groups, TKUPDialog for cadastral areas. The caller gives the area as
// Input, the stored element as Output (none for a new one) and reads
// Result: 1 OK (Output is then the stored element), 2 Storno, 3 "Z&rušit
// plochu" (the caller deletes the area). They find the parcel model, the
// owners and the forest managers in the object model's "DATA". Their
// controls are TDialogFields by the names the windows give them.
#include "gis/cadastre/parcels/dialogfields.h"
#include "gis/controls/kavradialog.h"

class TAreaElement;
class TGis_OLHs;
class Tgis_Katastr;
class Tgis_Majitel;
class Tgis_Majitele;
class Tgis_ParcelModel;
class Tgis_ParcelaCast;
class Tgis_SkupinaParcel;

// The first element of that class in the object model's "DATA"; none.
TElement* FirstInData(TElementClass cls);
// The group whose shape (or one of whose parts' shapes) holds the point;
// none. The area of the point is given too when it is found by its shape
// or by the group.
Tgis_SkupinaParcel* ParcelGroupAt(Tgis_ParcelModel* model, double x, double y, Tgis_Katastr** area = nullptr);
// The owner's name and address, or the rights of its ownership sheet, one
// block a right; "Bez majitele!" without an owner.
QString OwnershipText(Tgis_Majitel* owner);

class TKatastrPDialog : public TKavraDialog {
    KAVRA_CLASS(TKatastrPDialog, TKavraDialog)
public:
    static void DescribeClass(TClassBuilder<TKatastrPDialog>& b);
    TKatastrPDialog();
    ~TKatastrPDialog() override;
    std::unique_ptr<TToolForm> CreateForm() override;
    void DoIt() override;

    TDialogFields& Fields();
    // The controls the window is made of.
    static std::vector<TFieldSpec> FieldSpecs();
    Tgis_ParcelModel* PModel() const;
    Tgis_Majitele* Majitele() const;
    TGis_OLHs* OLHs() const;
    bool ChangeAreaOnly() { return Fields().Checked(QStringLiteral("cb_AreaOnly")); }

    // The form's behaviour when the user changes a control.
    void FieldChanged(const QString& name);
    // The kind code the number and check boxes give (the label
    // "PAR_SKU_KN:").
    int KindCode();
    // Fills the area's groups (and in part mode its parcels) into the lists.
    void AreaChosen(bool touchModel);

    bool PAR = false;
    bool OnlyPSKManipulate = false;
    QString Comment;
    QString NewObjectText;
    QString OldObjectText;
    qint32 Color = 0;
    QString DynamicProps;
    QString IniFile;

private:
    void ShowOwner();
    void ShowManager();
    void FillFromPart(Tgis_ParcelaCast* part);
    void FillFromGroup(Tgis_SkupinaParcel* group);
    void ConfirmPart();
    void ConfirmGroup();
    quint32 m_frame = 0;
    std::unique_ptr<TDialogFields> m_fields;
};

class TKUPDialog : public TKavraDialog {
    KAVRA_CLASS(TKUPDialog, TKavraDialog)
public:
    static void DescribeClass(TClassBuilder<TKUPDialog>& b);
    TKUPDialog();
    ~TKUPDialog() override;
    std::unique_ptr<TToolForm> CreateForm() override;
    void DoIt() override;

    TDialogFields& Fields();
    static std::vector<TFieldSpec> FieldSpecs();
    Tgis_ParcelModel* PModel() const;
    Tgis_Majitele* Majitele() const;
    bool ChangeAreaOnly() { return Fields().Checked(QStringLiteral("cb_AreaOnly")); }
    void FieldChanged(const QString& name);
    // The edits show the area's values.
    void ShowArea(Tgis_Katastr* k);

    QString Comment;
    QString NewObjectText;
    QString OldObjectText;
    qint32 Color = 0;

private:
    bool m_kuSetting = false;
    quint32 m_frame = 0;
    std::unique_ptr<TDialogFields> m_fields;
};
