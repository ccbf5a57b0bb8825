#pragma once
// The forest-records tab of the main window.
#include "app/mainwindow/tabs.h"

class TKartaEvidence : public TKarta {
public:
    TKartaEvidence(TKontextKarty& k, QWidget* parent);
    void Vstup() override;
};
