#pragma once
// TFVyrWie: the program's one main window. The user picks a forest
// management unit in the unit list ("LHC"), the unit is connected when that
// tab is left, and its current records are shown and edited on the other
// tabs through the data-entry grids; the header above the tabs steps
// through compartments, sub-compartments, stands, stand groups and storeys.
//
// The window holds the tabs (tabs.h): each tab is a widget class of its own
// over the narrow context the window gives it (tabcontext.h: the current
// records, the unit's source, the settings), built from its layout table
// (layout.h), and binds the grids and fields it holds to the current
// records; the records' change notices keep them current in between. A tab
// holds its commands and what it does when it is left and entered, and asks
// the window through the context for what only the window does (connect or
// give up a unit, move to records, refresh, the please-wait window). The
// record header's navigation (recordnav.h) and the book's print commands
// (mainwindow_print.h) work over the same context; the window routes the
// header's buttons to them.
//
// The window's code is split by concern:
//   tabs.cpp               the tab classes with their layout tables
//   layout.cpp             the builder of a layout table
//   mainwindow_layout.cpp  the record header, the tabs, the context they see
//   mainwindow_grids.cpp   the grids, field grids and selectors, their
//                          column tables, the refresh PreZobraz
//   recordnav.cpp          the header's spin buttons
//   mainwindow_nav.cpp     positioning by codes
//   mainwindow_life.cpp    creation settings, showing, the please-wait
//                          protocol, keys and the shutdown sequence (dvx.ini)
//   mainwindow_tabs.cpp    changing tabs (each tab's own steps when it is left
//                          and entered), connecting a unit
//   tabunitlist.cpp        the unit list tab and its commands
//   mainwindow_print.cpp   the management book's preview and print commands
//                          (the window's routing to them: mainwindow_layout.cpp)
//   tabquery.cpp           the query tab and the query result tab
//   tabmap.cpp             the map tab with the map component
//
// Messages and questions go through the user-interaction service, so tests
// run the window offscreen with scripted answers. Widgets are public
// members named as the window has always named them, so tests reach them.
#include "app/mainwindow/tabcontext.h"
#include "app/mainwindow/tabs.h"

#include <QHash>
#include <QMainWindow>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTabWidget;
class QWidget;

class TComboBoxMujName;
class TComboBoxMujOdd;
class TFSpPracuj;
class TKartaDotaz;
class TKartaMajitele;
class TKartaMapa;
class TKartaOLH;
class TKartaSeznamCelku;
class TKartaVysledekDotazu;
class TNavigaceZaznamu;
class TTiskKnihy;
class TKolonkaDotazuMN;
class TLesniCelek;
class TLesniMnozina;
class TPageControl;
class TSpinButton;
class TStringGridMuj;
class TStringGridMujJednoPole;
class TVlastnostiSloupcuMN;
class TpolozkaSeznamuCelku;
class TpolozkaSeznamuCelkuMN;
struct TNastaveniODD;

class TFVyrWie : public QMainWindow, public TKontextKarty {
public:
    // Runs the creation (FormCreate); showing the window the first time
    // runs FormShow, closing it the shutdown sequence.
    explicit TFVyrWie(QWidget* parent = nullptr);
    ~TFVyrWie() override;

    // ---- the tabs and what they see (mainwindow_layout.cpp) ---------------------------
    // The tabs in their order; a tab by its object name ("TabShLHC" ...), none.
    const std::vector<TKarta*>& Karty() const { return m_karty; }
    TKarta* Karta(const QString& name) const;
    TAktualniZaznamy Zaznamy() const override;
    TUnitSource* Zdroj() const override;
    TpolozkaSeznamuCelkuMN* SeznamCelku() const override;
    bool JenCteni() const override;
    bool MuzesOpustitCelek() override;
    // Frees the connected unit after unbinding the controls; none stays.
    void UvolniCelek() override;
    void PrevezmiCelek(TLesniCelek* celek) override { LesniCelek = celek; }
    // A list file that could not be read at start is left for the user to
    // look at: the units are kept in their auxiliary folders meanwhile.
    void UlozSeznam() override;
    void NactiSeznamZnovu() override;
    void UkazHlavickuCelku() override;
    void ZobrazNastaveniCelku() override;
    void UlozNastaveniCelku() override;
    // The tabs with commands of their own.
    TKartaSeznamCelku* KartaSeznamu() const { return m_kartaSeznamu; }
    TKartaDotaz* KartaDotazu() const { return m_kartaDotazu; }
    TKartaVysledekDotazu* KartaVysledku() const { return m_kartaVysledku; }
    // The map tab with the map component.
    TKartaMapa* KartaMapy() const { return m_kartaMapy; }
    // The owners' and the forest managers' tabs (the owners' loading and
    // matching are the owners tab's).
    TKartaMajitele* KartaMajitelu() const;
    TKartaOLH* KartaOLH() const;

    // ---- state of the window -----------------------------------------------------
    TLesniCelek* LesniCelek = nullptr;                        // the connected unit (owned); none
    TpolozkaSeznamuCelkuMN* PolozkaSeznamuCelkuMN = nullptr;  // the unit list
    bool PouzeCteniVyrWie = true;
    bool SeznamLHCSeZmenil = false;
    bool PrepocitavatMajetkyPriZmenePorostu = true;
    bool mistoPlochyVymera = true;
    QString paleta;
    QString hlStr1, hlProperta1, hlStr2, hlProperta2;
    bool masPrezobrazovat = true;

    // ---- life cycle (mainwindow_life.cpp) ----------------------------------------
    void FormCreate();
    void FormShow();
    void ukonciForm();
    void creaShowSpPracuj() override;
    void FSpPracujUkonci() override;
    // The please-wait window while shown; none.
    static TFSpPracuj* PleaseWait();
    // A key pressed in the window, in the engine's key codes (F11 122,
    // F12 123; TKavra01::KeyCode).
    static constexpr quint16 kKlavesaF11 = 122;
    static constexpr quint16 kKlavesaF12 = 123;
    void FormKeyDown(quint16 key, Qt::KeyboardModifiers shift);
    void ButKonecClick();
    // The step code of the shutdown sequence reached last (" 10" ... " 27");
    // empty before the sequence ran.
    QString KrokUkonceni() const { return m_krokUkonceni; }
    // Frees what the window owns of the data (the connected unit after
    // unbinding the controls, the unit list, the query columns); the
    // pointers are none afterwards. The destructor runs it first, while the
    // controls still exist; it runs once.
    void Uklid();
    // Whether the list file could not be read at start: the window then
    // never writes over it (the list lives on in the units' auxiliary
    // folders, from which it was built instead).
    bool SouborSeznamuNecitelny() const { return m_souborSeznamuNecitelny; }

    // ---- grids and refresh (mainwindow_grids.cpp) -----------------------------------
    void VytvorGridy();  // the header controls, field grids, selectors, grids
    void PreZobraz() override;
    void Repaint() override;  // PreZobraz when masPrezobrazovat, then a repaint
    void upravSdileni(bool kontrolovat);
    void nastavNaReadOnly();
    void NastavAZobrazDleNastaveni(const TNastaveniODD& nastaveni) override;
    // Empties every control bound to records of the connected unit (before
    // the unit is freed).
    void OdpojZobrazeniCelku() override;
    // The column descriptors that the window gives the grid of that
    // component name ("stGrmMajetky" ...), built on the grid's record class
    // and numbered (IndexujSe); none for a grid without a column table.
    // The caller owns the result.
    static TVlastnostiSloupcuMN* SloupceGridu(const QString& gridName);
    // A container of the record tabs by its name ("GroupTV", "PanelPlocha"
    // ...); none when the window has no such container.
    QWidget* Kontejner(const QString& name) const;

    // ---- the record header's navigation (recordnav.cpp) ---------------------------
    TNavigaceZaznamu& Navigace() { return *m_navigace; }

    // ---- tabs and connecting (mainwindow_tabs.cpp) ----------------------------------
    void PageControl1Changing(bool& allowChange);
    void PageControl1Change();
    // Shows the tabs the connected unit's settings ask for (owners, forest
    // managers, forest records) and hides the others.
    void UkazKartyCelku();
    void PripojLesniCelek() override;
    // Shows the header's selectors and buttons as the tab needs them.
    void NastavHlavickuDleKarty(QWidget* page);

    // ---- the management book (mainwindow_print.cpp) ---------------------------------
    // The commands, which the header's buttons, the map tab's print menu
    // and the settings tab's bulk print run.
    TTiskKnihy& Tisk() { return *m_tisk; }
    TNastaveniTisku NastaveniTisku() const override;

    // ---- positioning by codes (mainwindow_nav.cpp) -----------------------------------
    void NastavPodleVybranychOddDilPorPSKEt(const QString& vybOdd, const QString& vybDil,
        const QString& vybPor, const QString& vybPsk, const QString& vybEt);
    void NastaveniExistujeOddDilPorPSK(const QString& vybOdd, const QString& vybDil, const QString& vybPor,
        const QString& vybPsk, QString& chyba);
    void NastavPodleKodu(const QString& odd, const QString& dil, const QString& por, const QString& psk,
        const QString& etaz) override;
    QString ChybaKodu(
        const QString& odd, const QString& dil, const QString& por, const QString& psk) override;
    void SeznamSeZmenil() override { SeznamLHCSeZmenil = true; }
    void UkazKartu(const QString& name, bool shown) override;
    void NastavPrezobrazovani(bool ano) override { masPrezobrazovat = ano; }
    void OdpojPoleVlastnikaLHC() override;
    QString ProvedUlozenyDotaz(const QString& soubor) override;
    bool MapaDoJPG(const QString& mapa, const QString& soubor) override;

    // ---- widgets ------------------------------------------------------------------
    TPageControl* PageControl1 = nullptr;
    QWidget *TabShLHC = nullptr, *TabShOddDilPor = nullptr, *TabSEtDrNavrh = nullptr,
            *TabSTezProrZal = nullptr, *TabSJpBzl = nullptr, *TabSMajit = nullptr, *TabSOLH = nullptr,
            *TabGraph = nullptr, *TabSDotaz = nullptr, *TabSVyslDot = nullptr, *TabSDokumenty = nullptr,
            *TabSRozh = nullptr, *TabSEvidence = nullptr, *TabSNastav = nullptr;

    // The record header above the tabs.
    QFrame* PanelLHCOddDil = nullptr;
    QLabel *LabelODD = nullptr, *LabelDIL = nullptr, *LabelPor = nullptr, *LabelPSK = nullptr,
           *LabelEtaz = nullptr, *LabRozhod = nullptr;
    TSpinButton *SpinButOdd = nullptr, *SpinButDil = nullptr, *SpinButPor = nullptr, *SpinButPSK = nullptr,
                *SpinButEtaz = nullptr;
    TComboBoxMujOdd* CobODD = nullptr;
    TComboBoxMujName *CobMunDIL = nullptr, *CobMunPOR = nullptr, *CobMunPSK = nullptr, *CobMunETAZ = nullptr;
    QPushButton *ButZobr = nullptr, *ButTisk = nullptr, *ButTiskPor = nullptr, *ButHledDal = nullptr,
                *ButHledMajDal = nullptr, *ButHledMajPredch = nullptr, *ButKonec = nullptr;

    // Widgets of the tabs that the life cycle and the refresh set (the other
    // widgets of the tabs are the tabs' own, found by their names).
    // The program's settings kept in dvx.ini.
    QLineEdit *EditKontrolni = nullptr, *EdAdrSQL = nullptr, *EdFontTisku = nullptr,
              *EdMerZobrKnihyX = nullptr, *EdMerZobrKnihyY = nullptr;
    QPushButton *ButZmenPalet = nullptr, *ButRozhDokum = nullptr;
    QCheckBox* CheckLHEvidence = nullptr;

    // Group boxes of the record tabs that the refresh rearranges.
    QGroupBox *GroupPorost = nullptr, *GroupPorostSkup = nullptr;
    QLabel *LabelPozn = nullptr, *LabelPSK_TEXT = nullptr;

    // The management book's commands.
    QMenu* PopupPrint = nullptr;
    QAction* iskmapypodleablony1 = nullptr;
    QAction* Rychltiskbezrozvren1 = nullptr;
    QAction* iskKnihyaMapy1 = nullptr;

    // The multi-column grids.
    TStringGridMuj *stGrmpolozkaSeznamuCelku = nullptr, *stGrmKategorie = nullptr,
                   *stGrmJinyPozemek = nullptr, *stGrmBezlesi = nullptr, *stGrmDrevina = nullptr,
                   *stGrmZalesneni = nullptr, *stGrmtezVych = nullptr, *stGrmTezObn = nullptr,
                   *stGrmMajetky = nullptr, *stGrmOdbLH = nullptr, *StGrmRadRozhod = nullptr,
                   *StGrmKolonkaDotazu = nullptr, *StGrmDokumVse = nullptr, *StGrmDokumRozhod = nullptr,
                   *StGrmDokumPovol = nullptr, *StGrmDokumOst = nullptr, *StGrmEvidVse = nullptr,
                   *StGrmEvidTez = nullptr, *StGrmEvidZal = nullptr, *StGrmEvidPror = nullptr,
                   *StGrmEvidOst = nullptr;
    // A field grid by its name without the prefix ("ODD", "POR_TEXT",
    // "ETAZ_PP" ...); none when the window has no such field.
    TStringGridMujJednoPole* FieldGrid(const QString& name) const;
    // The names of every field grid, in table order.
    QStringList FieldGridNames() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_shown = false;
    bool m_closed = false;
    // ---- members of the grids and refresh (mainwindow_grids.cpp) ----
    struct TFieldGrids;
    TFieldGrids* m_fields = nullptr;
    // The containers of the record tabs by name (not owned: widgets of the window).
    QHash<QString, QWidget*> m_kontejnery;
    // The record header and the tabs (mainwindow_layout.cpp).
    void VytvorRozlozeni();
    std::vector<TKarta*> m_karty;  // widgets of the page control
    // The fields of the record header bound to the current records.
    TVazbyZaznamu m_hlavicka;
    // Binds the record controls to the current records of the connected
    // unit; a level without a record leaves its controls empty (nothing is
    // created for it).
    void PrivazZaznamy();
    void NastavKuruDleCelku();
    void ZobrazRozhodnutiNeboDokumenty();
    // Routines of later tabs that the refresh runs; empty until those tabs
    // are built.
    void NastavCbMaps();
    void prezobrEvidenci();
    void DokumentyPrezobraz();
    void StGrmRadRozhodPrezobraz();
    void stGrmOdbLHPrezobraz();
    void stGrmMajetkyPrezobraz();
    void upravLabRozhod();
    // The compartment spin buttons: saves the compartment being left when it
    // was edited; false (the user was told) when that save failed.
    bool UlozOpousteneOddeleni();
    // ---- members of the life cycle (mainwindow_life.cpp) ----
    void PripojUdalosti();
    QString m_krokUkonceni;
    bool m_uklizeno = false;
    bool m_checkD4 = false;
    // ---- members of the tabs and connecting (mainwindow_tabs.cpp) ----
    // ---- members of the print commands (mainwindow_print.cpp) ----
    void VytvorOvladaniTisku();  // the print menu, the buttons routed to the commands
    std::unique_ptr<TTiskKnihy> m_tisk;
    // ---- members of positioning by codes (mainwindow_nav.cpp) ----
    std::unique_ptr<TNavigaceZaznamu> m_navigace;
    // Makes the sub-compartment, stand, stand group, storey and forest
    // record of the codes current in the compartment in memory.
    void NastavUrovne(const QString& vybOdd, const QString& vybDil, const QString& vybPor,
        const QString& vybPsk, const QString& vybEt);
    // ---- the tabs with commands of their own ----
    TKartaSeznamCelku* m_kartaSeznamu = nullptr;
    TKartaDotaz* m_kartaDotazu = nullptr;
    TKartaVysledekDotazu* m_kartaVysledku = nullptr;
    TKartaMapa* m_kartaMapy = nullptr;
    // Switches the map on with the engine's folders of dvx.ini [KAVRA].
    void ZapniMapu();
    bool m_souborSeznamuNecitelny = false;
};
