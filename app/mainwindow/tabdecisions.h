#pragma once
// The documents' and the decisions' tabs of the main window: the unit's
// decision rows shown either in one grid ("Rozhodnutí") or by kind on four
// sub-pages ("Dokumenty"), their edit switches, rows added with the type
// picker, removed, checked and moved when their codes change, and old
// decisions converted into documents.
#include "app/mainwindow/tabs.h"

#include <memory>

class QPushButton;
class TElement;
class TRadekRozhodnutiMN;
class TStringGridMuj;

// The caption of the header's decision label for the stand group of the
// key (the decision-row key), from the rows of the sorted set: the caption
// ("Dokumenty :" or "Rozhodnutí:") and the unique types of the group's
// rows, last first, until the caption is longer than 37 characters; empty
// when no row has the key (the label is then hidden).
QString TextLabeluRozhodnuti(TRadekRozhodnutiMN* set, const QString& key, bool dokumenty);

class TKartaDokumenty : public TKarta {
public:
    TKartaDokumenty(TKontextKarty& k, QWidget* parent);
    ~TKartaDokumenty() override;
    // The grid of the documents' page shown; none.
    TStringGridMuj* PagConDokumActivePage() const;
    // The four grids: 0 all, 1 decisions, 2 permissions, 3 others.
    TStringGridMuj* Grid(int i) const;
    QPushButton* Tlacitko(const char* name) const;

    // Fills the four grids from the unit's decision rows and sets their
    // look and the edit buttons.
    void DokumentyPrezobraz();
    // Chooses the current row for the active sub-page (on a kind's page the
    // nearest row of that kind before the current position) and selects
    // the rows of its kind.
    void nastavAktualniDokument();
    void PagConDokumChange();
    void PagConDokumChanging();

    // ---- the commands ----
    void ButEdDokumClick();
    void ButPridDokumClick();
    void ButUberDokumClick();
    void ButRozhDoDokumClick();

    bool Opust() override;
    void Vstup() override;
    void OdpojZaznamy() override;

private:
    bool PripravGridy();
    bool EditaceZapnuta() const;
    QString DruhStranky() const;
    void DokonciEditace();
    std::unique_ptr<TRadekRozhodnutiMN> m_prazdna;
    bool m_gridyPripraveny = false;
};

class TKartaRozhodnuti : public TKarta {
public:
    TKartaRozhodnuti(TKontextKarty& k, QWidget* parent);
    TStringGridMuj* Grid() const;
    QPushButton* Tlacitko(const char* name) const;

    // Binds the decision grid to the unit's rows and sets its look and the
    // edit buttons.
    void StGrmRadRozhodPrezobraz();
    // Checks the codes of the grid's current row: codes that name no
    // record are told and put back, others are written to the row, which
    // moves to its place by its key. False when the row's codes were
    // refused or moved (the grid's selection then stays).
    bool OddDilPorPskVStGrmRadRozhodVPoradku();
    // Checks the current row and saves the rows.
    void ulozRozhodnuti();

    // ---- the commands ----
    void ButEdRozhodClick();
    void ButPridRozhClick();
    void ButUberRozhClick();

    bool Opust() override;
    void Vstup() override;
    void PrivazZaznamy(const TAktualniZaznamy& z) override;

private:
    // The codes a row had when it became the grid's current row.
    struct TKody {
        quint32 radek = 0;
        qint32 odd = 0;
        QString dil, por, psk;
    };
    static TKody KodyRadku(TElement* e);
    TKody m_kody;
    bool m_hlidat = true;  // the grid's cell handlers act
};
