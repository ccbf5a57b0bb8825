#pragma once
// The owner extract commands of the owners tab: one extract through the
// extract form ("Separát"), one without the form (with or without the
// owner's parcels), the bulk print of many owners to the printer or into
// files ("Hromadný tisk") and the owners' details read from a table ("Ze
// souboru").
//
// The commands reach the owners tab only through TKontextSeparatu: the
// owners in the order of the grid's rows, the current row, saving and
// finding owners, the grid's cell handlers and the count field.
//
// Printing changes neither the forest data nor the settings. The bulk print
// shows its progress through the user-interaction service and can be
// stopped between owners; printing into files ends every owner's files
// before the next owner, so a stop leaves whole files only.
#include <QString>

#include <optional>

class QWidget;
class TLesniCelek;
class Tmajetky;

// What the extract commands need of the owners tab.
class TKontextSeparatu {
public:
    virtual ~TKontextSeparatu() = default;

    // The connected unit; none without one.
    virtual TLesniCelek* Celek() const = 0;
    // The rows of the owners grid, each with its owner (none for a row
    // without one), and the current row.
    virtual int PocetRadku() const = 0;
    virtual Tmajetky* MajitelRadku(int radek) const = 0;
    virtual int AktualniRadek() const = 0;
    virtual void NastavAktualniRadek(int radek) = 0;
    // Whether the owner list is read-only (the grid takes no edits).
    virtual bool JenProCteni() const = 0;
    // The settings tab's print font ("EdFontTisku").
    virtual QString FontTisku() const = 0;
    // The program's switch "V_separatech_mist_Plochy_Vymera".
    virtual bool MistoPlochyVymera() const = 0;

    // Applies the owners grid's pending cell edit.
    virtual void PouzijRozpracovanouBunku() = 0;
    // Saves the owner list (UlozMajetky).
    virtual void UlozMajetky() = 0;
    // Moves the forest position to the current owner's stands
    // (HledejMajitele; hledPrvni: to the first one).
    virtual void HledejMajitele(bool hledPrvni) = 0;
    // Detaches the owners grid's OnSelectCell and OnExit handlers, so that
    // moving the current row neither validates nor saves cells, and
    // attaches them again.
    virtual void OdpojObsluhuBunek() = 0;
    virtual void PripojObsluhuBunek() = 0;
    // Detaches the one-value grids of the owner's unit code and name from
    // their element (the form reloads the owner below the unit).
    virtual void OdpojJednopolozkoveGridy() = 0;
    // The wait label "Čekej" shown and "Separát" hidden, or the other way.
    virtual void UkazCekani(bool cekej) = 0;
    // The text of the count field "EdPocetMajit", repainted at once.
    virtual void ZobrazPocet(const QString& text) = 0;
    // Whether the window's redisplay runs (masPrezobrazovat).
    virtual void NastavPrezobrazovani(bool ano) = 0;
    // Refills and repaints the owners grid and gives it the focus.
    virtual void ObnovMajitele() = 0;
    // Refreshes the window.
    virtual void Obnov() = 0;
    // The window the dialogs open over; none.
    virtual QWidget* Rodic() const = 0;
};

class TSeparatyMajitelu {
public:
    explicit TSeparatyMajitelu(TKontextSeparatu& kontext) : m_kontext(kontext) { }

    // The buttons: each refuses with "Se separáty nelze pracovat pokud je
    // v LHC jediný vlastník." unless the grid holds at least two owners.
    void ButSepClick();
    void ButHromTiskClick();
    void ButZeSoubClick();

    // The extract form of the current owner, shown modally; the owner list
    // is saved afterwards and the grid stands on the same row.
    void procSeparat();
    // One extract of the current owner printed without showing the form.
    // A failure is told ("Pozor Chyba při tisku separátu bez formuláře.")
    // and answers false; a part begun into a file is dropped then.
    bool procSeparatBezFormulare(bool plochovku, bool knihu, bool protokol, bool zaviratAzPo);
    bool procSeparatBezFormulareVcetneParcel(bool plochovku, bool knihu, bool protokol, bool zaviratAzPo);
    // The bulk print from the current owner on, as the dialog
    // "Homadný tisk separátů" sets it.
    void hromadnyTiskSeparatu();

private:
    TKontextSeparatu& m_kontext;

    bool MaDvaMajitele() const;
    // One extract of the current row's owner without the form; the cell
    // handlers are the caller's.
    bool TiskBezFormulare(bool sParcelami, bool plochovku, bool knihu, bool protokol, bool zaviratAzPo);
};

// The count of extracts typed into the bulk print's dialog: a whole number
// of digits (blanks around it allowed; empty or 0: up to the last owner,
// given as 0). None for any other text ("12.5", "-3", "5x"): the count is
// never read by dropping what is not a digit. A count too large for an int
// is the largest int.
std::optional<int> PocetSeparatu(const QString& text);
// The file an owner's extract prints into: in the folder, the owner's code
// (trimmed, a path separator in it made "_"), a dot and the extension. The
// parts of the extract insert their word before the dot ("123Ploch.PDF").
QString SouborSeparatu(const QString& adresar, const QString& kodMajitele, const QString& koncovka);

// What the user is told when the bulk print ends: the extracts printed
// whole, and where their files are when they went into files of that
// extension.
QString ZpravaHromadnehoTisku(int vytisteno, const QString& koncovka, const QString& adresar);
