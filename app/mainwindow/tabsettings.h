#pragma once
// The settings tab of the main window.
#include "app/mainwindow/tabs.h"

class TpolozkaSeznamuCelku;

// The unit's settings: its list item's print options, bark, scale and
// switches; the program's book font, preview scales and the SQL file of the
// user's own map (dvx.ini); the sorting of the documents and the choice
// between the decisions' and the documents' tab. The handlers write into the
// connected unit's list item at once.
class TKartaNastaveni : public TKarta {
public:
    TKartaNastaveni(TKontextKarty& k, QWidget* parent);
    // The unit's settings, held by several tabs, are shown on entering the
    // tab and kept when it is left.
    bool Opust() override;
    void Vstup() override;
    void NastaveniTisku(TNastaveniTisku& n) const override;
    void ZobrazNastaveni(const TpolozkaSeznamuCelku& item) override;
    void UlozNastaveni(TpolozkaSeznamuCelku& item) const override;

    // ---- the handlers ----
    void EdVirtualScaleExit();
    // A print choice or the colour changed (the box's name); marks the list
    // changed except for the tending up to 40 years.
    void VolbaTiskuChange(const char* box);
    void CheckOsnovyClick();
    void CheckLHEvidenceClick();
    // Typing in the code in P0110 (or the font): marks the list changed and
    // keeps the code's digits; leaving it stores the code.
    void EdLHC_KOD_P0110Change();
    void EdLHC_KOD_P0110Exit();
    void CbOdkorChange();
    // Chooses, keeps or drops the SQL file of the user's own map.
    void Button6Click();
    // Sorts the decision rows by their key and saves them.
    void ButSetrDokClick();
    // Switches between the decisions' and the documents' tab.
    void ButRozhDokumClick();

private:
    TpolozkaSeznamuCelku* Polozka() const;
    bool m_zobrazuje = false;  // the controls are being filled from the item
};
