/*
 * Builds the main window's tabs and keeps what they show tied to the current records. Each row of
 * the table of tabs names a factory that constructs one tab, and the tab's constructor builds its
 * widgets from a layout table. Grids and fields are then registered in the tab's bindings, and
 * each binding to new records passes through PrivazZaznamy, which two tabs extend to resize or
 * hide widgets to suit the data. Letting go of the records swaps in empty sets and null records,
 * so it must run while the registered widgets still exist. Column setup and error reporting for
 * the tabs' commands are shared helpers.
 */
#include "app/mainwindow/tabs.h"

#include "app/mainwindow/tabdecisions.h"
#include "app/mainwindow/tabmap.h"
#include "app/mainwindow/tabowners.h"
#include "app/mainwindow/tabquery.h"
#include "app/mainwindow/tabrecords.h"
#include "app/mainwindow/tabsettings.h"
#include "app/mainwindow/tabunitlist.h"

#include "core/text/textutils.h"
#include "forest/catalogue/catalogueitem.h"
#include "forest/records/owners.h"
#include "forest/records/records.h"
#include "forest/rules/codeitems.h"
#include "forest/unit/lesnicelek.h"
#include "gui/grids/fieldgrid.h"
#include "gui/grids/recordgrid.h"
#include "platform/ui/userinteraction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

// ---- the current records ---------------------------------------------------------------

TObecnyLesniPrvek* ZaznamUrovne(const TAktualniZaznamy& z, TUrovenZaznamu uroven)
{
    // There is no default case, so a compiler that checks enum switches can point out a level
    // added without its record. A level with no current record gives null too, so callers have to
    // allow for null either way.
    switch (uroven) {
    case uOddeleni:
        return z.oddeleni;
    case uDilec:
        return z.dilec;
    case uPorost:
        return z.porost;
    case uSkupina:
        return z.skupina;
    case uEtaz:
        return z.etaz;
    }
    return nullptr;
}

// Keeps bare pointers and owns nothing: the grid and its empty set must outlive every later Privaz
// or Odpoj. Registering alone shows nothing; the grid gets its set at the next Privaz.
void TVazbyZaznamu::PridejGrid(TStringGridMuj* grid, TLesniMnozina* prazdna, TMnozinaZaznamu mnozina)
{
    m_gridy.push_back({grid, prazdna, mnozina});
}

void TVazbyZaznamu::PridejPole(TStringGridMujJednoPole* pole, TUrovenZaznamu uroven)
{
    m_pole.push_back({pole, uroven});
    // The same pointers in order of registration, so that Pole() can hand out a plain list without
    // exposing the level stored beside each field.
    m_polePoradi.push_back(pole);
}

void TVazbyZaznamu::Privaz(const TAktualniZaznamy& z)
{
    for (const TGrid& g : m_gridy) {
        // Without a connected unit the function is not called at all, so it may rely on z.celek
        // but must check the lower levels itself. Null from it means the grid falls back to its
        // empty set.
        TLesniMnozina* set = z.celek ? g.mnozina(z) : nullptr;
        g.grid->SetObLesMN(set ? set : g.prazdna);
        // Setting the set comes first, as this call fills the rows from whatever set the grid then
        // holds.
        g.grid->MnozinuDoGridu();
    }
    for (const TPole& p : m_pole) {
        // A missing level passes null here, which clears the field of the record it showed before.
        p.pole->SetObLesPrvek(ZaznamUrovne(z, p.uroven));
        p.pole->prekresli();
    }
}

// Works without any records, so it can be called whether or not a unit was bound before.
void TVazbyZaznamu::Odpoj()
{
    for (const TGrid& g : m_gridy) {
        g.grid->SetObLesMN(g.prazdna);
        g.grid->MnozinuDoGridu();
    }
    for (const TPole& p : m_pole) p.pole->SetObLesPrvek(nullptr);
}

// ---- the grids' columns and the commands ------------------------------------------------

namespace dx::karty {

// Works in three passes: hide all, show and collect the table's columns, then append the hidden
// ones. With five columns and a table naming two of them, the order is 2 + 3 = 5 entries.
void NastavSloupce(TStringGridMuj* g, std::span<const TSloupecGridu> sloupce)
{
    TVlastnostiSloupcuMN* d = g->VlastnostiSloupcuMN();
    if (!d) return;
    for (int i = 0; i < d->Count(); ++i)
        if (TVlastnostiSloupcu* c = d->At(i)) c->FViditelny = false;
    std::vector<TElement*> order;
    for (const TSloupecGridu& s : sloupce)
        for (int i = 0; i < d->Count(); ++i) {
            TVlastnostiSloupcu* c = d->At(i);
            // Property names match regardless of case, and the first matching column wins. A table
            // row that matches none adds nothing to the order; its column count still comes out
            // right.
            if (!c || c->FNazevProperty.compare(QLatin1String(s.property), Qt::CaseInsensitive) != 0)
                continue;
            c->FViditelny = true;
            c->FSirka = s.sirka;
            c->FNadpis = QString::fromUtf8(s.nadpis);
            c->FPoziceTisku = s.pozice;
            order.push_back(c);
            break;
        }
    for (int i = 0; i < d->Count(); ++i)
        if (TVlastnostiSloupcu* c = d->At(i); c && !c->FViditelny) order.push_back(c);
    // Reorders only with a complete list. A property named twice in the table would enter twice
    // (with five columns, 2 + 4 = 6), and an empty column slot would leave the list short; then
    // widths and captions apply but the old order stays.
    if (int(order.size()) == d->Count()) d->PreradPrvky(order);
}

void Prikaz(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        // The text of the exception is read as UTF-8, so code that throws with accented text must
        // encode it that way.
        dx::ui::ui().message(QString::fromUtf8(e.what()), dx::ui::MessageKind::Error);
    }
}

}  // namespace dx::karty

// ---- the tab ---------------------------------------------------------------------------------

TKarta::TKarta(
    TKontextKarty& kontext, const char* name, std::span<const TRadekRozlozeni> rozlozeni, QWidget* parent)
    : QWidget(parent), m_kontext(kontext)
{
    // Must equal the name in the tab's row of kKarty, since tabs and their descriptions are
    // matched by it.
    setObjectName(QLatin1String(name));
    PostavRozlozeni(this, rozlozeni, m_rozlozeni);
}

// Climbs the parent chain starting with the widget itself, so a tab given as the argument returns
// itself and null returns null.
TKarta* TKarta::KartaPrvku(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (auto* karta = dynamic_cast<TKarta*>(w)) return karta;
    return nullptr;
}

// ---- the layouts -------------------------------------------------------------------------------

namespace {

using enum TDruhPrvku;

// A row holds the kind, object name, containing row's name (empty for the top level), caption, and
// x, y, width and height, then optional flags. ButZobr, for example, spans 560 to 650 and ButTisk
// starts at 655. In these tables a container stands before the rows placed in it.
const TRadekRozlozeni kHlavicka[] = {
    {Popis, "LabelODD", "", "Oddělení:", {6, 10, 0, 0}},
    {Spin, "SpinButOdd", "", "", {60, 5, 16, 25}},
    {Popis, "LabelDIL", "", "Dílec:", {186, 10, 0, 0}},
    {Spin, "SpinButDil", "", "", {222, 5, 16, 25}},
    {Popis, "LabRozhod", "", "Rozhodnutí :", {960, 40, 0, 0}, kCerveny | kSkryty},
    {Tlacitko, "ButZobr", "", "Zobraz HK", {560, 4, 90, 25}},
    {Tlacitko, "ButTisk", "", "Tisk hosp. knihy", {655, 4, 110, 25}},
    {Tlacitko, "ButTiskPor", "", "Tisk por.skup.", {770, 4, 100, 25}},
    {Tlacitko, "ButHledDal", "", "Hledej Další", {875, 4, 90, 25}},
    {Tlacitko, "ButHledMajDal", "", "Další porost majitele", {560, 32, 170, 25}},
    {Tlacitko, "ButHledMajPredch", "", "Předcházející porost majitele", {735, 32, 200, 25}},
    {Tlacitko, "ButKonec", "", "Konec", {1255, 4, 75, 25}},
};

// "Porost,skupina": the stand and the stand group with their code groups.
// The selectors, spin buttons and labels of the two levels are placed
// beside each other once the selectors are made.
const TRadekRozlozeni kPorost[] = {
    {Panel, "PanelPlocha", "", "", {845, 0, 485, 50}},
    {Skupina, "GroupPorost", "", "Porost", {0, 0, 840, 232}},
    {Skupina, "GroupPorostSkup", "", "Porostní skupina", {0, 234, 840, 145}},
    {Skupina, "GroupPrekryv", "GroupPorost", "Kategorie", {700, 10, 132, 120}},
    {Spin, "SpinButPor", "GroupPorost", "", {}},
    {Popis, "LabelPor", "GroupPorost", "Porost:", {0, 0, 0, 0}},
    {Spin, "SpinButPSK", "GroupPorostSkup", "", {}},
    {Popis, "LabelPSK", "GroupPorostSkup", "Skupina:", {0, 0, 0, 0}},
    {Popis, "LabelPozn", "GroupPorost", "Poznámka:", {8, 150, 0, 0}},
    {Popis, "LabelPSK_TEXT", "GroupPorostSkup", "Poznámka:", {8, 96, 0, 0}},
    {Skupina, "GroupPlocha", "", "Plocha", {845, 52, 485, 54}},
    {Skupina, "GroupMaj", "", "Kód majetku", {845, 108, 485, 62}},
    {Skupina, "GroupZvlSt", "", "Zvláštní statut", {845, 172, 485, 74}},
    {Skupina, "GroupLSLZ", "", "LS (LZ)", {845, 248, 240, 54}},
    {Skupina, "GroupRevir", "", "Revír", {1090, 248, 240, 54}},
    {Skupina, "GroupLesObl", "", "Lesní oblast", {845, 304, 240, 54}},
    {Skupina, "GroupDrPoz", "", "Druh pozemku", {1090, 304, 240, 54}},
    {Skupina, "GroupOLH", "", "Odborný lesní hospodář", {845, 360, 485, 62}},
    {Skupina, "GroupLes_Urad", "", "Lesní úřad", {0, 382, 280, 54}},
    {Skupina, "GroupKU", "", "KÚ", {285, 382, 555, 54}},
    {Skupina, "GroupOchrPrir", "", "Ochrana přírody", {0, 438, 1330, 112}},
};

// "Etáž,dřeviny".
const TRadekRozlozeni kEtaz[] = {
    {Panel, "PanelNadpEtaz", "", "", {0, 0, 1330, 112}},
    {Spin, "SpinButEtaz", "PanelNadpEtaz", "", {}},
    {Popis, "LabelEtaz", "PanelNadpEtaz", "Etáž:", {0, 0, 0, 0}},
    {Panel, "PanelEtazDrev", "", "", {0, 114, 1330, 440}, kBezOkraje},
    {Skupina, "GroupDreviny", "PanelEtazDrev", "Dřeviny", {0, 0, 1330, 438}, kVyplnuje},
};

// "Těžby, prořez.,zales.".
const TRadekRozlozeni kTezby[] = {
    {Skupina, "GroupPror", "", "Prořezávky", {0, 0, 330, 110}},
    {Skupina, "GroupTV", "", "Těžba výchovná", {335, 0, 330, 440}},
    {Skupina, "GroupTO", "", "Těžba obnovní", {670, 0, 330, 440}},
    {Skupina, "GroupZal", "", "Zalesnění", {1005, 0, 325, 440}},
};

// "Bezlesí, jiné".
const TRadekRozlozeni kBezlesi[] = {
    {Skupina, "GroupJP", "", "Jiné pozemky", {0, 0, 1330, 272}, kVyplnuje},
    {Skupina, "GroupBZL", "", "Bezlesí", {0, 276, 1330, 272}, kVyplnuje},
};

// No storey counts as zero, so the comparisons below come out false and hide their grids.
double Cislo(TEtaz* etaz, const char* property)
{
    return etaz ? etaz->GetPropertyFloatByName(QLatin1String(property)) : 0.0;
}

// ---- the tabs ---------------------------------------------------------------------------------------

// The stand's note gets the room of the stand group's note when that one is
// empty and the stand's note is long.
class TKartaPorost : public TKarta {
public:
    TKartaPorost(TKontextKarty& k, QWidget* parent) : TKarta(k, "TabShOddDilPor", kPorost, parent) { }
    void PrivazZaznamy(const TAktualniZaznamy& z) override
    {
        // Runs before the binding so that the note field already has its size when the base class
        // redraws it. The layout is decided only here, not when a note is edited later.
        RozvrhniPoznamku(z);
        TKarta::PrivazZaznamy(z);
    }

private:
    void RozvrhniPoznamku(const TAktualniZaznamy& z)
    {
        auto* poznamka = Najdi<TStringGridMujJednoPole>("stGrm1POR_TEXT");
        auto* labelPozn = Najdi<QLabel>("LabelPozn");
        auto* labelPsk = Najdi<QLabel>("LabelPSK_TEXT");
        auto* groupPorost = Najdi<QGroupBox>("GroupPorost");
        auto* groupSkup = Najdi<QGroupBox>("GroupPorostSkup");
        // The note field is not in the layout table but added to the tab afterwards; until all
        // five widgets exist the layout stays untouched.
        if (!poznamka || !labelPozn || !labelPsk || !groupPorost || !groupSkup) return;
        const QString porText
            = z.porost ? z.porost->GetPropertyStringByName(QStringLiteral("POR_TEXT")) : QString();
        const QString pskText
            = z.skupina ? z.skupina->GetPropertyStringByName(QStringLiteral("PSK_TEXT")) : QString();
        // Exactly 700 characters is still the normal layout. A missing stand group, or a note of
        // blanks only, counts as an empty note.
        const bool velka = porText.size() > 700 && pskText.trimmed().isEmpty();
        labelPozn->setVisible(!velka);
        labelPsk->setVisible(!velka);
        QRect porost = groupPorost->geometry();
        QRect skupina = groupSkup->geometry();
        if (velka) {
            // Both layouts end the lower box at the same place, 279 + 100 = 234 + 145 = 379, so
            // the boxes from 382 down need not move. QRect::setTop shifts only the top edge and so
            // changes the height, hence setHeight comes after it.
            skupina.setTop(279);
            skupina.setHeight(100);
            porost.setHeight(277);
            poznamka->move(labelPozn->x(), labelPozn->y());
            poznamka->SetMheight(86);
            // The field takes over the hidden label's place: label width + 3 gap + 670 keeps its
            // right edge where the normal layout has it. The 45 added to its height (41 to 86)
            // equals what the box gains (232 to 277).
            poznamka->SetMwidth(labelPozn->width() + 673);
        } else {
            // Restores the figures of the kPorost rows for these two boxes; change them in both
            // places together.
            skupina.setTop(234);
            skupina.setHeight(145);
            porost.setHeight(232);
            // QRect::right() is x + width - 1, so the 1 gives the true edge and the 3 is the gap.
            // A label at 8 with width 70 has right() 77 and puts the field at 81.
            poznamka->move(labelPozn->geometry().right() + 1 + 3, labelPozn->y());
            poznamka->SetMheight(41);
            poznamka->SetMwidth(670);
        }
        groupPorost->setGeometry(porost);
        groupSkup->setGeometry(skupina);
    }
};

// Adds only a name and a layout; binding and unbinding are the base class's.
class TKartaEtaz : public TKarta {
public:
    TKartaEtaz(TKontextKarty& k, QWidget* parent) : TKarta(k, "TabSEtDrNavrh", kEtaz, parent) { }
};

// The felling grids show only when the storey has such a felling, the
// afforestation grid when it has an afforestation.
class TKartaTezby : public TKarta {
public:
    TKartaTezby(TKontextKarty& k, QWidget* parent) : TKarta(k, "TabSTezProrZal", kTezby, parent) { }
    void PrivazZaznamy(const TAktualniZaznamy& z) override
    {
        TEtaz* etaz = z.etaz;
        // One sign of a felling is enough to show the grid. A TV_P of 0.001 or less counts as
        // none, while the other two values need only be above zero.
        if (auto* g = Najdi<TStringGridMuj>("stGrmtezVych"))
            g->setVisible(Cislo(etaz, "TV_P") > 0.001 || Cislo(etaz, "EtazN_ObjemHaTV") > 0
                || Cislo(etaz, "Etaz_TV") > 0);
        if (auto* g = Najdi<TStringGridMuj>("stGrmtezObn"))
            g->setVisible(Cislo(etaz, "TO_P") > 0.001 || Cislo(etaz, "Etaz_TO") > 0);
        TKarta::PrivazZaznamy(z);
        // With a storey, only the exact text "-" hides the grid; without one it is hidden as well.
        if (auto* g = Najdi<TStringGridMuj>("StGrmZalesneni"))
            g->setVisible(
                etaz && etaz->GetPropertyStringByName(QStringLiteral("ZAL_DRUH")) != QLatin1String("-"));
    }
};

class TKartaBezlesi : public TKarta {
public:
    TKartaBezlesi(TKontextKarty& k, QWidget* parent) : TKarta(k, "TabSJpBzl", kBezlesi, parent) { }
};

// Gives each tab class a plain function that fits TPopisKarty::vytvor, as a constructor has no
// address to store. With a parent, Qt deletes the tab along with it; with a null parent the caller
// owns it.
template <class K> TKarta* Vytvor(TKontextKarty& k, QWidget* parent) { return new K(k, parent); }

// Short names that keep the rows below readable as a grid; the values follow the field order of
// THlavickaKarty. For "TabSJpBzl", S, S, S, H, H, S, O shows the first three levels and the book,
// hides the stand group and storey, and leaves the owner search to the number of owners.
constexpr TZobrazeniHlavicky H = skryto, S = zobrazeno, O = dleMajitelu;
//                                levels: odd dil por psk etaz; book, owner
constexpr THlavickaKarty kBezHlavicky {true, H, H, H, H, H, H, H};
// Row order is page order, so inserting a row shifts the index of those after it. An empty {}
// leaves meni false and the header as the previous tab set it, unlike kBezHlavicky, which hides
// all of it.
const TPopisKarty kKarty[] = {
    {"TabShLHC", "LHC", Vytvor<TKartaSeznamCelku>, kBezHlavicky},
    {"TabShOddDilPor", "Porost,skupina", Vytvor<TKartaPorost>, {true, S, S, S, S, H, S, O}},
    {"TabSEtDrNavrh", "Etáž,dřeviny", Vytvor<TKartaEtaz>, {true, S, S, S, S, S, S, O}},
    {"TabSTezProrZal", "Těžby, prořez.,zales.", Vytvor<TKartaTezby>, {true, S, S, S, S, S, S, O}},
    {"TabSJpBzl", "Bezlesí, jiné", Vytvor<TKartaBezlesi>, {true, S, S, S, H, H, S, O}},
    {"TabSMajit", "Majitelé", Vytvor<TKartaMajitele>, kBezHlavicky},
    {"TabSOLH", "OLH", Vytvor<TKartaOLH>, {}},
    {"TabGraph", "Mapa", Vytvor<TKartaMapa>, {true, S, S, S, S, H, S, O}},
    {"TabSDotaz", "Dotaz", Vytvor<TKartaDotaz>, {true, S, S, S, S, S, S, O}},
    {"TabSVyslDot", "Výsledek dotazu", Vytvor<TKartaVysledekDotazu>, {}},
    {"TabSDokumenty", "Dokumenty", Vytvor<TKartaDokumenty>, {true, S, S, S, S, H, H, H}},
    {"TabSRozh", "Rozhodnutí", Vytvor<TKartaRozhodnuti>, {true, S, S, S, S, H, H, H}},
    {"TabSEvidence", "Les.hosp.evid.", Vytvor<TKartaEvidence>, {true, S, S, S, S, S, H, H}},
    {"TabSNastav", "Nastavení", Vytvor<TKartaNastaveni>, kBezHlavicky},
};

}  // namespace

std::span<const TPopisKarty> PopisyKaret() { return kKarty; }

// The name must match exactly, case included. The pointer leads into the static table, so it stays
// valid and must not be deleted.
const TPopisKarty* PopisKarty(const QString& name)
{
    for (const TPopisKarty& popis : kKarty)
        if (QLatin1String(popis.jmeno) == name) return &popis;
    return nullptr;
}
std::span<const TRadekRozlozeni> RozlozeniHlavicky() { return kHlavicka; }
