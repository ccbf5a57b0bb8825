#pragma once
// The settings tab of the main window.
#include "app/mainwindow/tabs.h"

#include <functional>

class QLineEdit;
class TpolozkaSeznamuCelku;

// The palette chooser ("Vyhledávání souboru" with the button "Původní
// paleta"), starting in the folder given: the file chosen, "ALIAS" for the
// original palette, "NicSeNevybralo" when left without a choice.
QString ZvolPaletuDialogem(const QString& start);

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
    // Chooses the palette file: one that exists is loaded at once; the
    // original palette comes back at the next start. The palette's path,
    // the book's font and preview scales go to dvx.ini whatever the choice.
    void ButZmenPaletClick();
    // "Button25", the printer test: the process's printer writes one page
    // with "AHOJ" at (50, 50) into SouborTestuTisku; its file name is
    // cleared afterwards, also when the job failed.
    void Button25Click();
    // "testtisku.pdf" in the writable root.
    static QString SouborTestuTisku();

    // What the tab takes from the window: the owners tab's lists of owners
    // ("Težby dle majetků", "Majetky nad 3 ha - KU,LV, plocha"), given the
    // box of their progress; the window's palette path (written to dvx.ini
    // again at shutdown); the palette chooser (the dialog unless replaced).
    std::function<void(QLineEdit*)> TezbyDleMajetku, MajetkyNad3HaKuLV;
    std::function<QString()> Paleta;
    std::function<void(const QString&)> NastavPaletu;
    std::function<QString(const QString& start)> ZvolPaletu;

private:
    TpolozkaSeznamuCelku* Polozka() const;
    bool m_zobrazuje = false;  // the controls are being filled from the item
};
