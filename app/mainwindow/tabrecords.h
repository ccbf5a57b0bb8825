#pragma once
// The forest-records tab of the main window ("Les.hosp.evid."): the unit's
// record book in five grids (all rows, and the fellings, afforestations,
// cleanings and other operations), its edit switch, rows added by an
// activity code, removed and copied, three orders, another records file
// merged in, and the clear-cut balance table.
#include "app/letters/letters.h"
#include "app/mainwindow/tabs.h"

#include <functional>
#include <memory>

class QComboBox;
class QPushButton;
class TRadekLHEvidenceMN;
class TStringGridMuj;

class TKartaEvidence : public TKarta {
public:
    TKartaEvidence(TKontextKarty& k, QWidget* parent);
    ~TKartaEvidence() override;

    // Fills the five grids from the unit's records (nothing for a unit that
    // keeps no forest records) and sets each grid's look by its rows.
    void prezobrEvidenci();
    void EvidenciPrezobraz();
    // Detaches the five grids from the book.
    void EvidenciZGridu();
    // The row of the current forest position becomes the book's current
    // row (on the page of one kind: the nearest row of that kind before it).
    void nastavAktualniLHEvidence();
    // When the user chose a row of the active page's grid: the window moves
    // to its compartment, sub-compartment, stand, stand group and storey.
    void nastavOddDilPorPSKEtDlePagConLHEvid();
    // The grid of the active page; none on the pages without one.
    TStringGridMuj* PagConLHEvidActivePage() const;
    void PagConLHEvidChanging();
    void PagConLHEvidChange();

    // ---- the commands ----
    void ButEdLhEditClick();
    void ButPridLHEdleCisClick();
    void ButUberLHEvidClick();
    void ButKopirujLHEvidClick();
    void CbTridEvidChange();
    void ButPripSoubClick();
    void Button9Click();

    // ---- the page "Sestavy" ----
    // The report year: 0 until the page is first shown, then the digits of
    // "EdRok" as a number (0 when there are none) after every change.
    int RokSestav() const { return m_rokSestav; }
    void EdRokChange();
    // The first visit of the page fills the date edits with today's date
    // and makes one button a letter template of the program's "sablony"
    // ("butword0", ...), captioned with the template's file name, in columns
    // of the group box "GroupSestWord"; later visits change nothing.
    void pripravTlacitkaSablon();
    // A template button: the letter written from the template and the
    // current records (the flat row of the unit's current records, then the
    // owner selected) into "vypocty" of the unit's shared auxiliary folder,
    // with the annual report of every owner for the template of the annual
    // report, and shown when ZobrazitDopis is set.
    dx::letters::TLetterResult ButWordClick(const QString& sablona);
    // The folder that holds "sablony": the program's own unless replaced.
    std::function<QString()> SlozkaProgramu;
    bool ZobrazitDopis = true;
    // "Otevřít sestavu z adresáře": a report saved earlier, chosen in the
    // file picker in "sestavy" of the unit's shared auxiliary folder (the
    // folder itself when it has none), opened by OtevriSestavu (the office
    // program unless replaced); leaving the picker opens nothing.
    void Button14Click();
    std::function<bool(const QString&)> OtevriSestavu;

    // Leaving the tab follows the chosen row and saves the records (a
    // read-only book is not saved); entering it selects the row of the
    // current position.
    bool Opust() override;
    void Vstup() override;
    void OdpojZaznamy() override;

    // Widgets of the tab.
    QPushButton* Tlacitko(const char* name) const;
    QComboBox* CbTridEvid() const;
    // The grids: 0 all rows, 1 fellings, 2 afforestations, 3 cleanings,
    // 4 other operations.
    TStringGridMuj* Grid(int i) const;
    // The unit's book; none without a unit that keeps forest records.
    TRadekLHEvidenceMN* Kniha() const;

private:
    // Sets the grids up the first time they are needed (the window makes
    // them after the tab).
    bool PripravGridy();
    bool EditaceZapnuta() const;
    void Uloz();
    // The kind letter of the active page; empty on "all rows" and the
    // pages without a grid.
    QString DruhStranky() const;
    // Writes the pending cell texts into the rows: of the active grid on
    // "all rows", else of the four kind grids.
    void DokonciEditace();
    std::unique_ptr<TRadekLHEvidenceMN> m_prazdna;
    bool m_gridyPripraveny = false;
    int m_rokSestav = 0;
    QString SlozkaSablon() const;
    // The unit's shared auxiliary folder, where its forest records are
    // kept; empty without a unit.
    QString SlozkaSpolecnych() const;
};
