#pragma once
// The tabs of the main window, each a widget class of its own over the
// narrow context of the connected unit (tabcontext.h). A tab builds its
// widgets from its layout table (layout.h) and binds the grids and fields
// it holds to the current records when the window connects a unit or moves
// to another record; the records' change notices keep them current in
// between. A tab's commands are its own; what they need of the window goes
// through the context. The window holds the tabs.
#include "app/mainwindow/layout.h"
#include "app/mainwindow/tabcontext.h"

#include <QWidget>

#include <functional>
#include <vector>

class TLesniMnozina;
class TpolozkaSeznamuCelku;
class TStringGridMuj;
class TStringGridMujJednoPole;
enum TPoziceTisku : quint8;

// The set a grid shows of the current records; none (the grid then shows
// its empty set).
using TMnozinaZaznamu = TLesniMnozina* (*)(const TAktualniZaznamy&);

// Grids and fields bound to the current records.
class TVazbyZaznamu {
public:
    void PridejGrid(TStringGridMuj* grid, TLesniMnozina* prazdna, TMnozinaZaznamu mnozina);
    void PridejPole(TStringGridMujJednoPole* pole, TUrovenZaznamu uroven);
    // Each grid shows its set of the records, each field its level's record.
    void Privaz(const TAktualniZaznamy& z);
    // Each grid shows its empty set, each field nothing.
    void Odpoj();
    const std::vector<TStringGridMujJednoPole*>& Pole() const { return m_polePoradi; }

private:
    struct TGrid {
        TStringGridMuj* grid;
        TLesniMnozina* prazdna;
        TMnozinaZaznamu mnozina;
    };
    struct TPole {
        TStringGridMujJednoPole* pole;
        TUrovenZaznamu uroven;
    };
    std::vector<TGrid> m_gridy;
    std::vector<TPole> m_pole;
    std::vector<TStringGridMujJednoPole*> m_polePoradi;
};

class TKarta : public QWidget {
public:
    // The parent gives the fonts the layout is measured in (the page
    // control that takes the tab).
    TKarta(TKontextKarty& kontext, const char* name, std::span<const TRadekRozlozeni> rozlozeni,
        QWidget* parent);

    TKontextKarty& Kontext() const { return m_kontext; }
    // A widget of the tab's layout by its object name; none.
    QWidget* Prvek(const QString& name) const { return m_rozlozeni.Prvek(name); }
    // The group boxes and panels of the layout by name.
    const QHash<QString, QWidget*>& Kontejnery() const { return m_rozlozeni.kontejnery; }
    TVazbyZaznamu& Vazby() { return m_vazby; }

    // Binds what the tab shows to the current records (after the window
    // connected a unit or made other records current).
    virtual void PrivazZaznamy(const TAktualniZaznamy& z) { m_vazby.Privaz(z); }
    // Before the unit goes: shows none of its records.
    virtual void OdpojZaznamy() { m_vazby.Odpoj(); }
    // The connected unit's settings the tab holds: shown from the unit's
    // list item, and kept in it when the settings are left.
    virtual void ZobrazNastaveni(const TpolozkaSeznamuCelku&) { }
    virtual void UlozNastaveni(TpolozkaSeznamuCelku&) const { }
    // What the book's prints take from the settings the tab holds.
    virtual void NastaveniTisku(TNastaveniTisku&) const { }

    // Leaving the tab for another: false keeps the user on it (the tab told
    // why). What fails raises; the window tells it and stays.
    virtual bool Opust() { return true; }
    // After every change of tab, before the tab entered runs Vstup: each
    // tab sets what depends on no tab being open (what shows only while it
    // is open is hidden).
    virtual void PoZmeneKarty() { }
    // Entering the tab.
    virtual void Vstup() { }

    // The tab a widget stands on; none (the record header, the window's own).
    static TKarta* KartaPrvku(QWidget* w);

protected:
    template <class W> W* Najdi(const char* name) const { return findChild<W*>(QLatin1String(name)); }

private:
    TKontextKarty& m_kontext;
    TPostaveneRozlozeni m_rozlozeni;
    TVazbyZaznamu m_vazby;
};

// What of the record header a tab shows: each level's selector (its label,
// spin button, selector and field), the book's commands and the search of
// an owner's stands, each hidden, shown, or shown when the unit works with
// several owners.
enum TZobrazeniHlavicky : char { skryto, zobrazeno, dleMajitelu };
struct THlavickaKarty {
    bool meni = false;  // false: the tab leaves the header as it is
    TZobrazeniHlavicky odd = skryto, dil = skryto, por = skryto, psk = skryto, etaz = skryto, kniha = skryto,
                       majitel = skryto;
};

// What the tabs' own commands share. The names stand apart from those a tab
// file keeps for itself.
namespace dx::karty {

// A column a tab's grid shows: the property, its width, caption (UTF-8)
// and place in print.
struct TSloupecGridu {
    const char* property;
    int sirka;
    const char* nadpis;
    TPoziceTisku pozice;
};
// Hides every column of the grid, then shows those of the table with their
// width, caption and place in print: the shown ones in the table's order,
// the hidden ones after them. A property the grid lacks is passed over.
void NastavSloupce(TStringGridMuj* g, std::span<const TSloupecGridu> sloupce);

// Runs a tab's command: its failure is told to the user as an error, not
// let out of the event handler.
void Prikaz(const std::function<void()>& f);

}  // namespace dx::karty

// The tabs in their order, each with its page caption and header.
struct TPopisKarty {
    const char* jmeno;
    const char* titulek;  // UTF-8
    TKarta* (*vytvor)(TKontextKarty&, QWidget* parent);
    THlavickaKarty hlavicka;
};
// The description of the tab of that name; none.
const TPopisKarty* PopisKarty(const QString& name);
std::span<const TPopisKarty> PopisyKaret();
// The rows of the record header above the tabs (the window's own).
std::span<const TRadekRozlozeni> RozlozeniHlavicky();
