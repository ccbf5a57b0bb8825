#pragma once
// The settings tab of the main window.
#include "app/mainwindow/tabs.h"

// The unit's settings: its list item's print options, bark, scale and
// switches.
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
};
