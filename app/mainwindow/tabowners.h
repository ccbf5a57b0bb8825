#pragma once
// The owners' tab and the forest managers' tab of the main window.
#include "app/mainwindow/tabs.h"

// The owners ("Majitele"): their grid and commands.
class TKartaMajitele : public TKarta {
public:
    TKartaMajitele(TKontextKarty& k, QWidget* parent);
    void PrivazZaznamy(const TAktualniZaznamy& z) override;
    // The owners' edit in progress is kept; the header's selectors, which
    // the tab hides, come back.
    bool Opust() override;
    // The owners' commands show only on the tab.
    void PoZmeneKarty() override;
    void Vstup() override;
    // Whether the owners may be edited (the program's setting at start):
    // the editing switch offers the other, the commands that change owners
    // show only then, and the grid takes no edits otherwise.
    void NastavEditaci(bool editace);
};

// The forest managers ("OLH").
class TKartaOLH : public TKarta {
public:
    TKartaOLH(TKontextKarty& k, QWidget* parent);
};
