#pragma once
// The documents' and the decisions' tabs of the main window.
#include "app/mainwindow/tabs.h"

class TKartaDokumenty : public TKarta {
public:
    TKartaDokumenty(TKontextKarty& k, QWidget* parent);
    // The grid of the documents' page shown; none.
    TStringGridMuj* PagConDokumActivePage() const;
    bool Opust() override;
    void Vstup() override;
};

class TKartaRozhodnuti : public TKarta {
public:
    TKartaRozhodnuti(TKontextKarty& k, QWidget* parent);
    bool Opust() override;
    void Vstup() override;
};
