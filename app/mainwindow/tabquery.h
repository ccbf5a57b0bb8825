#pragma once
// The query tab ("Dotaz") and the query result tab ("Výsledek dotazu").
//
// The query tab holds one query (TKolonkaDotazuMN). Its columns, files,
// evaluation and result tables belong to the query engine (forest/flat):
// the tab keeps the query's name and file in step with the name combo box,
// runs the engine's search ("Proveď dotaz", and the header's "Hledej
// Další") and its run into the result tables ("Aplikuj a ulož dotaz", the
// result tab), and shows what they report. It works over the narrow
// context: the connected unit, and the window moving to a match.
//
// Query files live in the folder "dotazy" of the writable root, one
// "<name>.kvr" each; the result tables "<name>.db" and "<name>.dbf" and the
// result workbook "<name>.xlsx" (its rows read from the dBase table) in the
// folder "dotazVysl" of the connected unit's shared auxiliary folder. The
// result tab's label holds the path "<result folder>/<name>.XLS" once the
// result of that query was written or found up to date (the result marker);
// a result is up to date when its Paradox table and its workbook (or one of
// the older ".xls" format) are not older than the query file.
//
// "Vypočítej ocenění" runs the four stored queries of the writable root's
// "sestavy" whose workbooks are missing, then opens the template "Oceneni"
// ("sestavy" of the writable root, else beside the program) and runs its
// builder, which gathers the four results, and keeps the report as
// "vypocty/Oceneni.xlsx" of the shared auxiliary folder.
#include "app/mainwindow/tabs.h"

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QTableWidget;
class QLineEdit;
class QPushButton;
class TKartaDotaz;
class TKolonkaDotazuMN;
class TLesniCelek;
class TStringGridMuj;

// The result tab: the result marker and its save command.
class TKartaVysledekDotazu : public TKarta {
public:
    TKartaVysledekDotazu(TKontextKarty& k, QWidget* parent);
    QLabel* LabelUlVysl() const { return m_labelUlVysl; }
    // The query tab whose result the tab shows; none.
    void SetDotaz(TKartaDotaz* dotaz) { m_dotaz = dotaz; }
    // The result is saved with the run.
    void ButUlVyslClick() { }
    void NastavPodleF1BookVysl() { }
    // Entering the tab brings the result up to date.
    bool Opust() override;
    void Vstup() override;
    // Shows where the result lies (its workbook) and lists the matches of
    // its dBase table under it, a row per match with the exported columns;
    // an empty path clears both.
    void UkazVysledek(const QString& sesit, const QString& tabulka);
    // The list of the matches.
    QTableWidget* GridVysl() const { return m_grid; }

private:
    QLabel* m_labelUlVysl = nullptr;
    QTableWidget* m_grid = nullptr;
    TKartaDotaz* m_dotaz = nullptr;
};

class TKartaDotaz : public TKarta {
public:
    TKartaDotaz(TKontextKarty& k, QWidget* parent);
    ~TKartaDotaz() override;

    // The query (owned by the tab); none once freed.
    TKolonkaDotazuMN* Dotaz() const { return m_dotaz.get(); }
    // Frees the query after the grid let it go (before the window goes).
    void UvolniDotaz();
    // The result tab the run writes its marker to; none.
    void SetVysledek(TKartaVysledekDotazu* vysledek) { m_vysledek = vysledek; }
    // Told whether the query has rows (the window's search button shows then).
    std::function<void(bool)> PriRadcich;

    // ---- the widgets ----
    QComboBox* CbDotaz() const { return m_cbDotaz; }
    QPushButton* Tlacitko(const char* name) const;
    QLineEdit* EditInfo() const;
    // The grid of the query's rows (made into the tab's group box by the
    // window); none.
    TStringGridMuj* Grid() const;

    // ---- the name box and the query's file ----
    void CbDotazChange();
    void CbDotazDropDown();
    void CbDotazExit();
    QString CbDotazNazevDalsihoDotazu();
    void naplnCbDotaz();
    void NactiDotaz(const QString& cestaAJmenoHledanehoSouboru);
    void UlozDotaz();
    // The folder of the stored queries ("dotazy").
    QString SlozkaDotazu() const;

    // ---- the commands ----
    void ButUlozDotazClick();
    void ButNactiDotazClick();
    void ButNovDotazClick();
    void ButSmazRadClick();
    void ButProvDotazClick();
    void ButSmazDotClick();
    void ButDoTabClick();
    void ButEdDotazClick();
    void ButVypOcenClick();

    // ---- the grid ----
    void refreshstGrmKolonkaDotazu();
    void stGrmKolonkaDotazuPrezobraz();

    // ---- the run and its result ----
    void provedDotaz(bool ukladatDotaz, bool vsimatSiEvidence, bool prezobrazovat);
    void DotazDoTabulek(bool vsimatSiEvidence, bool prezobrazovat);
    // Whether the last run wrote the result tables.
    bool DotazProveden() const { return m_dotazProveden; }
    bool DotazJeAktualizovan();
    void NactiVysledekNeboProvedDotaz();
    void kdyzNeniTakAktualizujVysledekDotazu();
    // The valuation's command shows when its report template is there.
    void PoZmeneKarty() override;

private:
    std::unique_ptr<TKolonkaDotazuMN> m_dotaz;
    QComboBox* m_cbDotaz = nullptr;
    TKartaVysledekDotazu* m_vysledek = nullptr;
    bool m_bylCbDotazDropDown = false;
    // Whether the last run wrote the result tables.
    bool m_dotazProveden = false;

    QLabel* LabelUlVysl() const;
    TLesniCelek* Celek() const { return Kontext().Zaznamy().celek; }
    // Frees the current query and takes the given one (as editable as the
    // grid was); the grid is unbound meanwhile.
    void NahradDotaz(std::unique_ptr<TKolonkaDotazuMN> novy);
    // Deletes the query file of that name in the query folder and its
    // result files in the connected unit's result folder, each by its whole
    // name; nothing for a name that is empty or holds a folder part.
    void SmazSouboryDotazu(const QString& nazev);
    // Checks the query's conditions row by row: empty, or the message of
    // the first bad row, which becomes the query's current row.
    QString ChybaPodminek();
    // Sorts the unit's forest records by stand-group key, when it has any.
    void SetridEvidenci();
    // The result marker of the current query: the workbook a run writes (the
    // result folder joined with its name and ".xlsx"); empty without a unit.
    QString ZnackaVysledku();
    // The result tab shows the current query's result (its marker and its
    // matches), or nothing.
    void UkazVysledek(bool prazdny = false);
};
