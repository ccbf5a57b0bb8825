#pragma once
// The owners' tab and the forest managers' tab of the main window.
//
// The owners of the connected unit are a set of their own (TmajetkyMN in
// the unit's code-list container), kept in "Majetky.KVR" of the unit's
// shared auxiliary folder: loaded once per unit-list item when a command
// needs them, built from the forest data when that file is missing, empty
// or unreadable, and saved after each change. The forest managers are kept
// the same way in "OLH.KVR".
#include "app/mainwindow/tabs.h"

#include <QHash>

#include <functional>
#include <memory>
#include <vector>

class QModelIndex;

class QLineEdit;
class QPushButton;
class TLesniCelek;
class Tmajetky;
class TmajetkyMN;
class TStringGridMuj;
class TKontextSeparatu;
class TSeparatyMajitelu;
struct TNavyseniTezby;

// Where a step through an owner's stands goes.
enum TTypHledani { hledPrvni, hledDalsi, hledPredchaz };

// What the owners' text search looks for: one text in one property, and a
// second one in a second property unless that is "NEHLEDAT".
struct THledaniMajitele {
    QString hlStr1, hlProperta1 = QStringLiteral("MAJ_NAZ_C"), hlStr2,
                    hlProperta2 = QStringLiteral("NEHLEDAT");
};

// The owners' search dialog ("Vyhledání řetězce"); false when cancelled.
bool ZadejHledaniDialogem(THledaniMajitele& h);

// The felling dialog of "Výpočet"; its texts are read as numbers ("12.5"
// is twelve and a half per cent).
bool ZadejNavyseniDialogem(TNavyseniTezby& n);

// The owners ("Majitelé"): their grid and commands.
class TKartaMajitele : public TKarta {
public:
    TKartaMajitele(TKontextKarty& k, QWidget* parent);
    ~TKartaMajitele() override;
    void PrivazZaznamy(const TAktualniZaznamy& z) override;
    // The owners' edit in progress is applied; when the selected owner is
    // not the current stand's, the forest position moves to its first
    // stand; with editing on the owners are saved. The header's selectors,
    // which the tab hides, come back.
    bool Opust() override;
    // The owners' commands show only on the tab.
    void PoZmeneKarty() override;
    // The owners are loaded when needed, their count shown, the current
    // stand's owner selected and the grid focused.
    void Vstup() override;
    // Whether the owners may be edited (the program's setting at start):
    // the owner set loaded is read-only otherwise, the editing switch
    // offers the other state, and the commands that change owners show
    // only while editing is on.
    void NastavEditaci(bool editace);
    // The editing switch ("Editaci povolit" / "Editaci zakázat"): switching
    // off commits the cell being edited and saves the owners; switching on
    // reads the owners anew from their file (another computer may have
    // saved them meanwhile), keeping the row position.
    void ButVseTlacClick();

    // ---- what the window, the map tab and the extract commands use ----
    // The connected unit (none) and its owner set (none without a unit).
    TLesniCelek* Celek() const;
    TmajetkyMN* Majetky() const;
    TStringGridMuj* Grid() const;
    // The owner of the grid's current row; none.
    Tmajetky* MajitelRadku() const;
    // The grid's cell handlers off while a command changes the set behind
    // the grid, and on again; every path that detaches attaches again.
    void OdpojObsluhyGridu();
    void PripojObsluhyGridu();
    // The owner count and the progress texts of the owners' commands.
    QString TextPoctu() const;
    void NastavTextPoctu(const QString& text);

    // Frees the owner set and loads "Majetky.KVR" of the shared auxiliary
    // folder (read-only when another computer holds its lock), else an
    // empty set that will be saved there. False when the file could not be
    // read.
    bool NactiMajetky();
    // Saves the owners to "Majetky.KVR" with three backups (a read-only set
    // is not saved).
    void UlozMajetky();
    // Loads the owners when those in memory belong to another unit-list
    // item: none for the QVT Oracle database, else "Majetky.KVR", and when
    // that is missing, empty or unreadable, the owners built from the forest
    // data (and saved).
    void NactiMajetkyPokudNeodpovidaji();
    // Makes the current stand's owner the set's current one (by the nearest
    // code or name in the set's order, then by the code without blanks) and
    // the stand its current stand entry. A stand whose owner is not in the
    // set leaves no owner selected; an owner without the stand is told.
    void NajdiAktualniPrvekMajetkuPokudNeodpovida();
    // Moves the forest position to the selected owner's first, next or
    // previous stand.
    void HledejMajitele(TTypHledani typ);
    // Repaints the grid and shows the commands its read-only state allows.
    void stGrmMajetkyPrezobraz();
    // Applies the edits made in the grid to the owner set: a new code is
    // checked (digits only, not an owner's with stands, not another owner's)
    // and places the owner by its number; a refused code or kind goes back
    // to the value before the edit.
    void zmenPodleStGrmMajetky();

    // ---- the commands ----
    void ButTridClick();
    void ButMajPodrClick();
    void ButPridMajClick();
    void ButUberMajClick();
    void ButVyhlRetezClick();
    void ButDopOLHClick();
    void ButHledMajDalClick();
    void ButHledMajPredchClick();
    // The owner tables (tabowners_tables.cpp).
    void ButDoDbfClick();
    void ButVypClick();
    void ButDoSepMajClick();
    void ButZTbSepMajClick();
    void ButVl3HaClick();
    void Button17Click();
    // "Vl. nad 3 ha do xls", "Vl. do 3 ha do xls": the owners over and up to
    // 3 ha into "VLNad3HA.xlsx" and "VLDO3HA.xlsx" of the shared auxiliary
    // folder, from the owners' template; the user is told where.
    void Button10Click();
    void Button18Click();
    void Zapis3HaXls(bool nad, QPushButton* tlacitko);
    // The owners' workbook (tabowners_tables.cpp): "Do Xls" writes every
    // owner into "Majitele.xlsx" of the shared auxiliary folder from the
    // template "majitele" of the program's "sablony"; "Ze Xls" asks for a
    // workbook and reads the owners' values back by their codes (one that
    // cannot be used changes nothing), then saves the owners.
    void ButDoXlsClick();
    void ButZeXlsClick();
    // The two owner lists the settings tab starts ("Težby dle majetků":
    // "MajitTezb.DBF"; "Majetky nad 3 ha - KU,LV, plocha": "Nad3HaKuLV.DBF"),
    // with the owners loaded when needed; postup shows the progress and at
    // the end the owner count with "Hotovo", and a message where the table
    // is.
    void Button19Click(QLineEdit* postup);
    void Button20Click(QLineEdit* postup);
    // The owner extracts ("Separát", "Hromadný tisk", "Ze souboru";
    // tabowners_extract.cpp).
    TSeparatyMajitelu& Separaty();

    // ---- the grid's handlers ----
    void StringGrid1SelectCell(int col, int row, bool& canSelect);
    void StringGrid1Exit();

    // What the tab takes from the window: the text search's values (kept
    // in dvx.ini by the window), read and kept again after a search, and
    // the area switch of the owners' extracts.
    std::function<THledaniMajitele()> Hledani;
    std::function<void(const THledaniMajitele&)> UlozHledani;
    std::function<bool()> MistoPlochyVymera;
    // Asks for the search's texts and properties; false when the user
    // cancelled. The search dialog unless replaced.
    std::function<bool(THledaniMajitele&)> ZadejHledani;
    // Asks by how many percent the fellings are raised ("Výpočet"); false
    // when the user left without "Provést". The felling dialog unless
    // replaced.
    std::function<bool(TNavyseniTezby&)> ZadejNavyseni;
    // The folder that holds "sablony": the program's own unless replaced.
    std::function<QString()> SlozkaProgramu;

private:
    friend class TSeparatyKarty;
    // The owners' shared file; empty without a unit.
    QString SouborMajetku() const;
    // The captions, the hint and the commands for editing on or off.
    void ZobrazEditaci(bool editace);
    // The owner set's hooks: the unit's transformation rows for a stand
    // moved by an owner's stand list, and what follows the move.
    void NastavHakyMajetku();
    // After a stand moved to an owner by its stand list: the trace lines go
    // to the memo, the grid is marked changed (saved when it is left) and,
    // once the edit has ended, the current compartment takes the owners'
    // changes and the window is refreshed.
    void PoPresunuPorostu(const QStringList& trace);
    // The end of a command run over every owner (Doplň OLH, Výpočet): the
    // grid refilled, the owners saved, the handlers back; unless stopped,
    // the first owner's first stand current.
    void PoPrikazuNadVsemi(bool preruseno);
    // The code typed over the one before: checked, and the owner placed.
    void ZmenKodMajitele(Tmajetky* majitel, const QString& puvodni);
    // Refills the grid from the set and repaints it.
    void ObnovGrid();
    // The codes and kinds of the owners as confirmed last: the grid writes
    // an edit into the owner at once, and the check of the edit compares
    // with them.
    void ZapamatujKody();
    // A cell of the grid was edited: checked once the edit has ended.
    void ZmenaBunky(const QModelIndex& vlevoNahore, const QModelIndex& vpravoDole);
    // The unit-list item and the owner set loaded last (reference numbers).
    quint32 m_polozkaMajetku = 0, m_majetky = 0;
    struct TPotvrzeny {
        QString kod, druh;
    };
    QHash<quint32, TPotvrzeny> m_potvrzene;
    quint32 m_sadaKodu = 0;        // the set m_potvrzene was taken of
    std::vector<quint32> m_zmeny;  // owners edited, not yet checked
    bool m_sledujeModel = false;
    bool m_editace = true;  // the owners may be edited (the switch's state)
    std::unique_ptr<TKontextSeparatu> m_kontextSeparatu;
    std::unique_ptr<TSeparatyMajitelu> m_separaty;
};

// The forest managers ("OLH").
class TKartaOLH : public TKarta {
public:
    TKartaOLH(TKontextKarty& k, QWidget* parent);
    void Vstup() override;
    bool Opust() override;

    TStringGridMuj* Grid() const;
    // Loads "OLH.KVR" of the shared auxiliary folder into the unit's
    // code-list container (an empty set when it is missing), keeping the
    // grid's read-only state.
    void NactiOdbLH();
    // Saves the list to "OLH.KVR" with three backups, also while the grid
    // is read-only.
    void UlozOdbLh();
    // Repaints the grid and sets the edit controls by its read-only state.
    void stGrmOdbLHPrezobraz();
    void ButEdOlhClick();
    void ButPridOLHClick();
    void ButUberOLHClick();

private:
    QString SouborOLH() const;
};
