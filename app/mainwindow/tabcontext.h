#pragma once
// What a tab of the main window sees: the connected unit's current records,
// its source (what it can do) and the settings, not the window itself; and
// the few things a tab's command asks of the window that holds it.
#include <QString>

class TDilec;
class TEtaz;
class TLHC;
class TLesniCelek;
class TObecnyLesniPrvek;
class TOddeleni;
class TPorost;
class TPorostniSkupina;
class TUnitSource;
class TpolozkaSeznamuCelkuMN;
struct TNastaveniODD;

// The current records of the connected unit, each none where its level has
// no record (none is created for it); all none without a unit.
struct TAktualniZaznamy {
    TLesniCelek* celek = nullptr;
    TLHC* lhc = nullptr;
    TOddeleni* oddeleni = nullptr;
    TDilec* dilec = nullptr;
    TPorost* porost = nullptr;
    TPorostniSkupina* skupina = nullptr;
    TEtaz* etaz = nullptr;
};

// What the prints of the management book take from the settings.
struct TNastaveniTisku {
    QString font;                // the font's name
    QString meritkoX, meritkoY;  // the preview's factors of the screen's width and height
};

// The record levels a field shows a property of.
enum TUrovenZaznamu { uOddeleni, uDilec, uPorost, uSkupina, uEtaz };
// The current record of that level; none.
TObecnyLesniPrvek* ZaznamUrovne(const TAktualniZaznamy& z, TUrovenZaznamu uroven);

class TKontextKarty {
public:
    virtual ~TKontextKarty() = default;
    // The current records, read without creating any.
    virtual TAktualniZaznamy Zaznamy() const = 0;
    // The connected unit's source; none without a unit.
    virtual TUnitSource* Zdroj() const = 0;
    // The unit list with each unit's settings; none before it is read.
    virtual TpolozkaSeznamuCelkuMN* SeznamCelku() const = 0;
    // Whether the window shows the unit read-only.
    virtual bool JenCteni() const = 0;

    // ---- what a tab asks of the window ----
    // Before the connected unit is given up: when its compartment in memory
    // was edited, asks whether to save it. False when that save failed (the
    // unit must then stay connected).
    virtual bool MuzesOpustitCelek() = 0;
    // Frees the connected unit after the tabs let go of its records; none
    // stays.
    virtual void UvolniCelek() = 0;
    // Takes the unit over as the connected one (owned by the window from now
    // on), in place of none.
    virtual void PrevezmiCelek(TLesniCelek* celek) = 0;
    // Shows every tab afresh from the current records (PreZobraz), and
    // besides repaints the window (Repaint).
    virtual void PreZobraz() = 0;
    virtual void Repaint() = 0;
    // The please-wait window up, and down again.
    virtual void creaShowSpPracuj() = 0;
    virtual void FSpPracujUkonci() = 0;
    // Writes the unit list to its file, unless that file could not be read
    // at start (it is then never written over).
    virtual void UlozSeznam() = 0;
    // Makes the unit list anew from the units' auxiliary folders: a new list
    // object takes the place of the old one, which is freed.
    virtual void NactiSeznamZnovu() = 0;
    // Moves the window to the records of the position (a compartment and
    // the levels below it) and shows them on the tab of their level.
    virtual void NastavAZobrazDleNastaveni(const TNastaveniODD& nastaveni) = 0;
    // Connects the unit of the unit list's current item, giving up the
    // connected one first (not when its edited compartment could not be
    // saved: it then stays). Raises when the unit could not be read.
    virtual void PripojLesniCelek() = 0;
    // Shows the compartment and sub-compartment selectors and the book's
    // commands of the record header.
    virtual void UkazHlavickuCelku() = 0;
    // The connected unit's settings: shown on every tab from its list item,
    // and kept in the item (and its auxiliary folder) from every tab.
    virtual void ZobrazNastaveniCelku() = 0;
    virtual void UlozNastaveniCelku() = 0;
    // What the book's prints take from the settings.
    virtual TNastaveniTisku NastaveniTisku() const = 0;
    // Every tab and the record header let go of the unit's records (before
    // a walk frees the compartments it read); the next refresh binds them
    // again.
    virtual void OdpojZobrazeniCelku() = 0;
    // Moves the window's current records to those of the codes (the
    // compartment's number as text, then the sub-compartment, stand, stand
    // group and storey designations), as far as they exist.
    virtual void NastavPodleKodu(
        const QString& odd, const QString& dil, const QString& por, const QString& psk, const QString& etaz)
    {
        (void)odd, (void)dil, (void)por, (void)psk, (void)etaz;
    }
    // Why the codes name no compartment, sub-compartment, stand or stand
    // group of the unit; empty when they all exist.
    virtual QString ChybaKodu(const QString& odd, const QString& dil, const QString& por, const QString& psk)
    {
        (void)odd, (void)dil, (void)por, (void)psk;
        return {};
    }
    // Marks the unit list changed (the shutdown offers to save it).
    virtual void SeznamSeZmenil() { }
    // Shows or hides the tab of that object name ("TabSMajit" ...).
    virtual void UkazKartu(const QString& name, bool shown) { (void)name, (void)shown; }
    // Whether the window's refresh runs (off while a modal form of a tab
    // works on the records).
    virtual void NastavPrezobrazovani(bool ano) { (void)ano; }
    // The record header's fields of the owner's unit code and name let go
    // of their record (before an owner's stands are loaded anew).
    virtual void OdpojPoleVlastnikaLHC() { }
    // Loads the stored query of the file as the query tab's current query
    // and runs it over the whole unit, with the forest records and the
    // window shown afresh, without saving the query: the path of the dBase
    // result table written, empty when the run wrote nothing (the query
    // tab told why). Raises when the file holds no query.
    virtual QString ProvedUlozenyDotaz(const QString& soubor)
    {
        (void)soubor;
        return {};
    }
    // Shows the map of that name of the map tab's map list (a name the list
    // does not offer leaves the map as it is) at the window's position and
    // exports it as a JPEG file at path; false when it could not be written
    // (no map tab, the map off).
    virtual bool MapaDoJPG(const QString& mapa, const QString& soubor)
    {
        (void)mapa, (void)soubor;
        return false;
    }
};
