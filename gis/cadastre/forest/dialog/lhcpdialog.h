#pragma once
// The dialog that gives an area drawn or picked on the forest map its unit
// of the forest-unit model: a stand group (DET) or a stand, under the unit,
// district, compartment, sub-compartment (and stand) typed or chosen, with
// the parcel group found under the area, the age class, hatch and colour
// (by age class, by the Qero scheme or by the user's scripts), categories,
// special status, surveyor and fixed area, and the order in which Enter
// moves through the controls (the profiles of "START\PKDET.ini"). The
// caller gives the area as Input and the unit as Output (none for a new
// one) and reads Result (1 OK) and Output. Its controls are TDialogFields
// by the names the window gives them.
#include "gis/cadastre/parcels/dialogfields.h"
#include "gis/controls/kavradialog.h"

class TAreaElement;
class TIntegerListElement;
class Tgis_ForestModel;
class Tgis_ForestUnit;
class Tgis_SkupinaParcel;
class Tgis_Taxator_Collection;

class TLHCPDialog : public TKavraDialog {
    KAVRA_CLASS(TLHCPDialog, TKavraDialog)
public:
    static void DescribeClass(TClassBuilder<TLHCPDialog>& b);
    TLHCPDialog();
    ~TLHCPDialog() override;
    std::unique_ptr<TToolForm> CreateForm() override;
    void DoIt() override;

    TDialogFields& Fields();
    static std::vector<TFieldSpec> FieldSpecs();
    Tgis_ForestModel* FModel() const;
    Tgis_Taxator_Collection* Taxators() const;
    // The three colour lists, children of the tool.
    TIntegerListElement* Colors();
    TIntegerListElement* Qero_Colors();
    TIntegerListElement* Qero_Srafy();

    // The colour the unit gets (by user script, Qero scheme or age class).
    qint32 Color();
    void ShowColor();
    // The stand group's number changed: the age class, the hatch and the
    // non-forest box follow (or the Qero scheme or the user's script).
    void SkupinaChanged();
    void QeroChange();
    void UserChange();
    // The form's non-forest limit: 100 when it is no number.
    qint32 FormMezBezlesi();
    // Moves the cursor on from the control of that name along the profile
    // (empty: to its first entry).
    void MoveKurzor(const QString& name);
    void SetCursorMovingName(const QString& name);
    QStringList CursorProfile() const { return m_profile; }
    // A user's change of a control.
    void FieldChanged(const QString& name);
    void EnterPressed(const QString& name);
    bool ChangeAreaOnly() { return Fields().Checked(QStringLiteral("cb_AreaOnly")); }
    // The Qero brush last applied ("bsDiagCross" ...; empty: the shape hidden).
    QString QeroBrush() const { return m_qeroBrush; }
    qint32 PreviewBarva() const { return m_previewBarva; }
    qint32 PreviewZnacka() const { return m_previewZnacka; }

    bool DET = false;
    QString Comment;
    QString NewObjectText;
    QString OldObjectText;
    qint32 MezBezlesi = 100;
    QString Qero_PorostList;
    qint32 ZAKColor = 0;
    QString DynamicProps;
    QString txLHC, txLS, txOddeleni, txDilec, txPorost, txTaxator, txTaxPro;
    bool Qero = false;
    QString KATSList;
    QString CursorMovingName;
    QString CursorMoving;
    bool User = false;
    QString UserScript;

private:
    TIntegerListElement* List(const char* name);
    void FillLevel(int level, bool byUser);
    void FillFromUnit(Tgis_ForestUnit* unit, Tgis_SkupinaParcel* found);
    bool Confirm(Tgis_SkupinaParcel* found);
    void PostScriptFile(const QString& path);

    std::unique_ptr<TDialogFields> m_fields;
    QStringList m_profile;
    quint32 m_frame = 0;
    qint32 m_qeroColor = 15;
    QString m_qeroBrush;
    qint32 m_previewBarva = 15;
    qint32 m_previewZnacka = 1;
    bool m_katsGuard = false;
};
