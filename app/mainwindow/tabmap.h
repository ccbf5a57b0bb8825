#pragma once
// The map tab ("Mapa"): the connected unit shown in the embedded map
// component TKavra01, with its tool bar above, its side panel beside and
// its status line below.
//
// The tab keeps the map in step with the window's current records: the
// window's position (compartment down to stand group) is handed to the
// component as deep as the zoom choice says and shown by it; the owner's,
// the query result's and the decisions' stands are put into the map's
// selections first. A pick on the map moves the window's current records
// the other way. The tab reaches the engine only through the component
// (gis/component/kavra01.h); what only the window knows (the owners tab's
// visibility, the query result) it asks through its hooks.
#include "app/mainwindow/tabs.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QToolBar;
class QToolButton;
class TKavra01;
class TKavraActionList;
class TElement;
class TLesniCelek;
class TpolozkaSeznamuCelku;

// One stand of a stand list handed to the map: compartment, sub-compartment
// and stand codes.
struct TPorostDoMapy {
    qint32 odd = 0;
    QString dil;
    QString por;
};

class TKartaMapa : public TKarta {
public:
    TKartaMapa(TKontextKarty& k, QWidget* parent);
    // The component goes with the tab (it lets go of the engine first).
    ~TKartaMapa() override;

    // The map component ("Kavra01"), always there; active once start-up
    // switched it on.
    TKavra01* Kavra01() const { return m_kavra; }

    // ---- start-up ----
    // Sets the engine's folders as dvx.ini gives them and switches the map
    // on; a root folder that does not exist or holds no script folder of the
    // form's name leaves the map off (the engine has no installation there),
    // as does an engine that fails to start, and the tab says so over the
    // map. The monitors are then switched on and the picture settings reset.
    void ZapniMapu(const QString& root, const QString& store, const QString& project);

    // What the tab says over the map about why it shows no map (the map
    // off, the connected unit not in the map's projects); empty while the
    // map shows what the window asked for.
    QString ProcBezMapy() const;

    // Why a command of the tab is greyed ("" for one that is not): the
    // tools and the engine's installation it would need are not there yet.
    // The control's tool tip says the same.
    QString ProcNedostupny(const QString& name) const;

    // ---- hooks the window sets ----
    // Whether the owners tab is shown (a unit working with several owners).
    std::function<bool()> JeKartaMajiteluViditelna;
    // Loads the connected unit's owners when those loaded are another's.
    std::function<void()> NactiMajetkyPokudNeodpovidaji;
    // Makes the owner of the current stand the owners' current one.
    std::function<void()> NajdiAktualniPrvekMajetkuPokudNeodpovida;
    // Brings the current query's result up to date and answers the path of
    // its Paradox result table (empty without a query or unit).
    std::function<QString()> TabulkaVysledkuDotazu;

    // ---- the tab's part of the window's life ----
    // The window's current place in "Kurzor LHC" (the map's cursor names
    // another while it moves over the map); on the map shown, the current
    // stand group is marked where it lies, the view staying as it is.
    void PrivazZaznamy(const TAktualniZaznamy& z) override;
    void PoZmeneKarty() override;
    void Vstup() override;
    bool Opust() override;
    void UlozNastaveni(TpolozkaSeznamuCelku& item) const override;

    // ---- synchronisation with the current records ----
    void RefreshMap();
    void SyncMapPosition();
    // Shows the position by the zoom choice; with the flag it may ask the
    // engine to connect a unit the map does not know. True when that
    // succeeded (the caller then synchronises once more).
    bool ShowPositionOnMap(bool mayConnect);
    void PrezobrazMapu();
    void btPrezobrazClick() { PrezobrazMapu(); }
    void EnableMapControls(bool enable);
    // Fills the map choice from the component's maps, dropping those the
    // unit's settings do not offer; keeps the chosen map when still there.
    void NastavCbMaps();
    QString getActualMap() const;
    void cbMapsChange();
    void cbScaleClick();

    // ---- the map directories of the unit list's current entry ----
    // Attaches the chosen folder as the entry's map (its kind by the files
    // it holds; a folder without a map is told and kept all the same), or,
    // after no choice, detaches the map when the user says so; then the
    // list is stored.
    void ButZmenMapuClick();
    // The chosen folder becomes the entry's contour lines; no choice does
    // nothing.
    void ButZmenVrsClick();

    // ---- the selections ----
    void MajPoPorostechMNDoMapy(
        qint32 lhcKod, const std::vector<TPorostDoMapy>& porosty, const QString& nazevVyberu);
    void majiteleDoMapy();
    void TabulkuDoMapy();
    void rozhodnutiDoMapy();

    // ---- the component's events ----
    void Kavra01Select();
    void Kavra01MonitorLHCCHange(
        qint32 lhc, qint32 oddeleni, const QString& dilec, const QString& porost, const QString& skupina);
    void Kavra01MonitorCoordsChange(double x, double y);
    void Kavra01MonitorParcelyCHange(qint32 katastr, qint32 parcis, qint32 parpod);
    void Kavra01ProjectionCHanged(double x, double y, double scale, double virtualScale);
    void Kavra01LengthChanged(double value, double value1, double area);
    void Kavra01AreaChanged(double value, double value1, double area);
    void Kavra01RastersChange();
    void Kavra01VrsChange();
    void Kavra01TypChange();
    void Kavra01ContinualChanged(bool continual);
    void Kavra01ContinualLoadStart();
    void Kavra01ContinualLoadEnd();
    void Kavra01SaveUserData(bool& toSave);

    // ---- the tool bar and the side panel ----
    void cb_RastersClick();
    void cb_R1ClickCheck(int index);
    void cb_R2ClickCheck(int index);
    void CheckVrstevClick();
    void CheckTypClick();
    void cb_ContinualClick();
    void cb_ParcelyClick();
    void cb_MeasClick();
    // Exports what the map shows as a PNG picture; false when the map is
    // off or the file could not be written.
    bool ExportToPNGFile(const QString& fileName);
    // The drop-down of "Rastry": the view exported by the engine as a
    // georeferenced GeoTIFF or as a PNG picture, each with its world file,
    // into the file the user names.
    void ExportVyrezu(bool geotiff);

    // ---- printing the map (tabmap_print.cpp) ----
    // "Tisk Mapy" and "Tisk mapy podle šablony": the sheet texts of
    // RadkyMapInfo go to the engine as "MAPINFO" and the template script
    // Template/Map.oil beside the program builds and prints the sheet.
    void BtTiskMapRamClick();
    // "Rychlý tisk bez rozvržení": the engine prints what the map shows.
    void btTiskClick();
    // The frame sheet: "MAPINFO" holds only the line of Template/Ramecek.msd,
    // the map's scale is rounded up to 5000, 10000 or 25000 (not for the
    // zoom choice "Měřítka"; the map keeps the rounded scale) and the
    // script Template/Ramecek.oil prepares the window tool "mm".
    void TiskMapRamMuj();
    // The frame sheet onto the page of the print job that is open (the
    // management book with maps): prepared, then the renderer of "mm"
    // printed on the page and its window closed. Without "mm" the page
    // stays without the map.
    void TiskMapaARamecekBezOdstr();
    // The lines of "MAPINFO" of the template print, in order: "MSD=", the
    // map's name, the unit's name and code, its validity, the current
    // stand's owner code and name, and with several owners the current
    // owner's note to the map.
    QStringList RadkyMapInfo() const;

    // Whether a layer event is refilling its controls (their clicks are
    // ignored meanwhile).
    bool IgnoreChange = false;

    // The widgets by their names.
    QComboBox* cbVyrez() const { return m_cbVyrez; }
    QComboBox* cbScale() const { return m_cbScale; }
    QComboBox* cbMaps() const { return m_cbMaps; }
    // The tool bar's two rows (ToolBar1 from the left, ToolBar2 below it
    // with the rest, so that every command fits the window's width).
    QToolBar* ToolBar1() const { return m_toolBar; }
    QToolBar* ToolBar2() const { return m_toolBar2; }
    QToolButton* ToolButton(const char* name) const;
    QLabel* Popisek(const char* name) const;
    QCheckBox* Zaskrtavatko(const char* name) const;
    QPushButton* Tlacitko(const char* name) const;
    QListWidget* cb_R1() const { return m_r1; }
    QListWidget* cb_R2() const { return m_r2; }
    // The map actions the tool bar's grouped buttons execute.
    TKavraActionList* KavraActionList1() const;

private:
    TKavra01* m_kavra = nullptr;
    QToolBar* m_toolBar = nullptr;
    QToolBar* m_toolBar2 = nullptr;
    QLabel* m_procBezMapy = nullptr;
    QComboBox* m_cbVyrez = nullptr;
    QComboBox* m_cbScale = nullptr;
    QComboBox* m_cbMaps = nullptr;
    QListWidget* m_r1 = nullptr;
    QListWidget* m_r2 = nullptr;
    struct TAkce;
    TAkce* m_akce = nullptr;

    void PostavNastrojovouListu();
    void PostavRozvrh();
    void PripojUdalosti();
    TLesniCelek* Celek() const { return Kontext().Zaznamy().celek; }
    TpolozkaSeznamuCelku* Polozka() const;
    // The unit code given to the map: that of the connected unit's list
    // entry; 0 without one.
    qint32 KodCelkuProMapu() const;
    QString ZoomChoice() const;
    void KontrolaParcel();
    // Shows the text over the map (none: hides it).
    void RekniProcBezMapy(const QString& text);
    // After the map looked for the window's place: the map's error said
    // over it, or nothing when it found the unit.
    void RekniChybuMapy();
    // Asks the engine's script to connect the unit the map does not know.
    bool NepripojenyCelek(bool mayConnect);
    void DoObjektovehoModelu();
    void ZObjektovehoModelu();
    // The chosen folder of the directory dialog; none after no choice.
    std::optional<QString> VyberAdresar();
    // Repaints the window and stores the unit list with its entries'
    // auxiliary folders.
    void UlozSeznamSAdresari();
    // Runs an engine script of "VIRERA\".
    void Skript(const QString& name);
    // Runs an engine script that changes the map's data (loads cadastres,
    // discards the user's lines or areas, moves layers) on the map that is
    // on; then the map's pickers look again and the map is drawn anew.
    void SkriptDat(const QString& name);
    // The pick on the map (Kavra01Select without its guard).
    void VyberVMape();
    // The owner whose note goes to the map sheet: with several owners, the
    // owner of the current stand (by its code without blanks, made the
    // current owner), else the current owner; none with one owner or none.
    TElement* AktualniMajitelProMapu() const;
};

// The owner's name on the map sheet: "-" for a blank name; a name longer
// than 76 characters is cut before the last blank at or before its 73rd
// character (after the 72nd when there is none) and " ..." follows.
QString JmenoVlastnikaDoMapy(const QString& jmeno);
// The scale of the frame print (TiskMapRamMuj): below 5000 it becomes 5000,
// then above 5000.1 and below 10000 it becomes 10000, then above 10000.1 and
// below 25000 it becomes 25000; with the zoom choice "Měřítka" (trimmed) it
// stays as it is.
double MeritkoRamecku(double meritko, const QString& volbaVyrezu);
