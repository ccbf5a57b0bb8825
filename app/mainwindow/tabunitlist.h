#pragma once
// The unit list tab ("LHC"): the list of forest management units the
// program knows, and its commands: adding a unit from its data folder,
// removing one from the list, reading the list again, the state
// enterprise's units, the order of the list, the folders shown, the shared
// auxiliary folder, the hot line and the field-inventory commands. The tab
// works over the narrow context (tabcontext.h): the list, the connected
// unit, and the few requests to the window (give up the connected unit,
// take a new one, refresh, wait).
#include "app/mainwindow/tabs.h"
#include "gis/component/fieldinventory.h"

class QComboBox;
class QPushButton;
class TpolozkaSeznamuCelku;
class TpolozkaSeznamuCelkuMN;
class TStringGridMuj;

class TKartaSeznamCelku : public TKarta {
public:
    TKartaSeznamCelku(TKontextKarty& k, QWidget* parent);

    // ---- the commands ----
    void ButUpravLHCClick();
    // Shows the editing commands that are hidden and hides those shown.
    void ZviditelniTlacitka();
    void ButPripLHCClick();
    void ButOdpLHCClick();
    void ButObnovClick();
    void ButOraQVTClick();
    void CbTridLHCChange();
    void ButZobrAdrClick();
    void ButZmenSpolPomClick();
    void ButHorTelClick();
    // The field-inventory commands: an exchange file chosen by the user is
    // read ("PIL Dolvin" then writes its four reports, "PIL Dolvin pok"
    // only reads, "PIL Norvak" reads the national-park edition's records).
    void Button22Click();
    void Button23Click();
    void Button24Click();

    // Leaving the tab connects the unit of the selected item (a list
    // without units keeps the user here, with the editing commands shown);
    // entering it selects the connected unit's item.
    bool Opust() override;
    void Vstup() override;

    // ---- the list ----
    // Sorts the list by its order ("dle názvu", "dle čísla", "náhodně").
    void SetridLHC();
    void setridDleNazvu();
    void setridLHCdleCisla();
    void setridLHCNahodne();
    // The order box shows the list's order; when it showed another, the
    // list is sorted by it (an order the box does not know changes nothing).
    void ZobrazTrideni(const QString& trideni);
    // The check of the list and the import from the older program version.
    void CheckSeznamCelku();
    void CHeckDendrix4();
    // The unit list item of the list grid's current row, else the list's
    // current item; none.
    TpolozkaSeznamuCelku* VybranaPolozkaSeznamu() const;
    // The list grid shows the list afresh.
    void ObnovGridSeznamu();
    // The tabs of the selected item's unit (the owners', the forest
    // records') are shown or hidden as its switches say as soon as a row of
    // the list is chosen, before the unit is connected by leaving the tab;
    // PripojVyberRadku hooks that to the list grid (made by the window).
    void UkazKartyVybranePolozky();
    void PripojVyberRadku();
    // When the editing commands are hidden, shows them (the user is sent
    // to them when the list is empty).
    void UkazUpravy();

    // The widgets of the tab.
    QPushButton* Tlacitko(const char* name) const;
    QComboBox* CbTridLHC() const;
    // The grid of the list (made into the tab's group box by the window); none.
    TStringGridMuj* Grid() const;

private:
    void SpustPil(dx::component::TFieldInventoryCommand command);
    TpolozkaSeznamuCelkuMN* Seznam() const { return Kontext().SeznamCelku(); }
};
