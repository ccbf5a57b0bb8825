// The main window's data controls: the multi-column grids with their column
// tables, the one-field grids of the record tabs, the selectors of the record
// levels, and the refresh PreZobraz that binds them all to the current
// records of the connected unit.
//
// The refresh reads the current records through the non-creating accessors
// of the record tree (TLHC::...KdyzJe): a level without a record leaves its
// controls empty instead of making a placeholder record that would later be
// saved with the user's data.
#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/mainwindow_print.h"
#include "app/mainwindow/pagecontrol.h"
#include "app/mainwindow/recordnav.h"
#include "app/mainwindow/spinbutton.h"
#include "app/mainwindow/tabdecisions.h"
#include "app/mainwindow/tabmap.h"
#include "app/mainwindow/tabowners.h"
#include "app/mainwindow/tabquery.h"
#include "app/mainwindow/tabrecords.h"
#include "app/mainwindow/tabunitlist.h"

#include "forest/catalogue/catalogueitem.h"
#include "forest/flat/querycolumns.h"
#include "forest/flat/queryeval.h"
#include "forest/records/decisions.h"
#include "forest/records/owners.h"
#include "forest/records/recordbook.h"
#include "forest/records/records.h"
#include "forest/rules/codeitems.h"
#include "forest/stats/unitcatalogue.h"
#include "forest/unit/lesnicelek.h"
#include "gui/grids/combos.h"
#include "gui/grids/fieldgrid.h"
#include "gui/grids/recordgrid.h"
#include "platform/ui/userinteraction.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace {

// ---- column tables ------------------------------------------------------------------

struct TSloupec {
    // Sloupec matches this name against the descriptors without regard to case; a name the record
    // class has no descriptor for is skipped.
    const char* property;
    // Goes through QString::fromUtf8 into FNadpis with its "@$&" marks untouched, since nothing in
    // these routines interprets them.
    const char* nadpis;  // UTF-8
    int sirka;
    TPoziceTisku pozice;
    // A row with false is not wasted: the descriptor still receives heading, width and alignment,
    // so the column is ready if something later makes it visible.
    bool viditelny = true;
};

constexpr TPoziceTisku L = naLevo;
constexpr TPoziceTisku R = naPravo;
constexpr TPoziceTisku C = uprostred;

// The order of the rows does not order the columns. NastavSloupce finds each descriptor by name
// and changes it in place, so moving a row here has no effect on where the column stands.
const TSloupec kSeznamCelku[] = {
    {"LHC_KOD_Sc", "Kód@$&LHC", 56, R},
    {"LHC_NAZ_Sc", "Název lesního @$& hospodářského celku", 245, L},
    {"TypDatLHP_St_SC", "Typ @$& dat", 49, C},
    {"TypMapyLHP_St_SC", "@$& Mapa", 49, C},
    {"adresarObecnychDat_Sc", "Adresář nebo databáze@$&lesního hosp. celku", 294, L, false},
    {"AdresarMapy_SC", "Adresář@$&prostorových dat@$&(mapy)", 294, L, false},
    {"AdresarRastru_SC", "Adresář@$&prostorových dat@$&(rastrů)", 294, L, false},
    {"AdresarVrstevnic_SC", "Adresář@$&vrstevnic", 294, L, false},
    {"AdresarPomDat_SC", "Adresář@$&pomocných dat@$&(pom)", 294, L, false},
    {"AdresarSpolecnychPomDat_SC", "Adresář společně@$&editovatelných dat@$&(pom)", 294, L, false},
    {"LHP_OD_Sc", "Platnost @$&LHP od:", 56, C},
    {"LHP_DO_Sc", "Platnost @$&LHP do:", 56, C},
    {"LHC_KOD_ID_Sc", "ID", 35, C, false},
};

const TSloupec kRozhodnuti[] = {
    {"ODD", "Oddě-@$&lení", 42, C},
    {"DIL", "Dí-@$&lec", 21, C},
    {"POR", "Po-@$&rost", 21, C},
    {"PSK", "Porostní@$&skupina", 56, C},
    {"MAJ_KOD", "Číslo@$&majitele", 56, C},
    {"MAJ_DRUH", "Druh@$&maj.", 28, C},
    {"CisJedn", "Číslo@$&jednací", 70, C},
    {"DruhRozh", "Druh@$&rozhodnutí", 70, C},
    {"TypRozh_nazev", "Typ@$&rozhodnutí", 140, L},
    {"Platnost_OD", "Platnost@$&od:", 56, C},
    {"Platnost_DO", "Platnost@$&do:", 56, C},
    {"Poznamka", "Poznámka:", 203, L},
};

const TSloupec kKolonkyDotazu[] = {
    {"Kolonka", "Název@$&položky", 112, C},
    {"Objekt", "Příslušný @$& objekt", 112, C},
    {"Podminka", "Podmínka @$& dotazu", 350, C},
    {"Exportovat", "Export@$&do tab.", 35, C},
    {"TypeKind_nazev", "Typ@$&Kolonky", 49, C},
    {"DelkaFtString", "Šířka@$&kolonky", 49, C},
};

const TSloupec kOdbLH[] = {
    {"KOD", "Číslo@$&OLH", 84, C},
    {"JMENO", "Jméno@$&adresa", 245, C},
    {"OKR_URAD", "Lesní@$&úřad", 140, C},
    {"CIS_LIC", "Číslo@$&licence", 140, C},
};

// The owners: six shown columns and the hidden ones that the owners tab
// shows on demand (centred, 70 wide, headed by the name without "_C" unless
// given).
const TSloupec kMajetkyZobrazene[] = {
    {"MAJ_KOD_C", "Kód@$&majetku", 70, C},
    {"MAJ_NAZ_C", "Název@$&majitele", 315, C},
    {"MAJ_DRUH_C", "Druh@$&maj.", 28, C},
    {"OLH_C", "Odbor.les.@$&hospodář", 70, C},
    {"CjOU_C", "Čj.OÚ", 70, L},
    {"NamePorostu", "Porosty", 154, L},
};
// One owner column that starts hidden. The defaults let a row give just the property: {"LV_C"}
// becomes heading "LV", width 70, centred.
struct TSkrytyMajetek {
    const char* property;
    // To keep the "_C" in the heading it must be given in full, as in the rows "AdrObec_C" and
    // "OLH1_C"; only a null heading is shortened.
    const char* nadpis = nullptr;  // none: the name without "_C"
    // A row that wants another width but the derived heading passes nullptr before it, as "POZN_C"
    // does with 280.
    int sirka = 70;
};
const TSkrytyMajetek kMajetkySkryte[] = {
    {"KU_KOD_C", "Katastrání@$&území", 84},
    {"LV_C"},
    {"PARCIS_C"},
    {"PARPOD_C"},
    {"PARDIL_C"},
    {"PARVYM_C"},
    {"DRUH_POZ_C"},
    {"PUPFL_C"},
    {"TEZB_VYP_C"},
    {"TEZB_MAX_C"},
    {"LesniPoz_C"},
    {"JinePoz_C"},
    {"RodneCis_C", "Rodné@$&číslo"},
    {"JmePrijm_C"},
    {"ICO_C"},
    {"ObchodJm_C"},
    {"Zastupce_C"},
    {"PSC_C"},
    {"AdrObec_C", "AdrObec_C"},
    {"AdrUlice_C"},
    {"AdrCDomu_C"},
    {"Obec_C"},
    {"OSTATNI_C", "OSTATNI_C"},
    {"KOD_C"},
    {"DOPLKOD_C"},
    {"CISJEDN_C"},
    {"DATVYDANI_C"},
    {"UZIVATEL_C"},
    {"ZADATEL_C"},
    {"CISORG_C"},
    {"NAJDATE_C"},
    {"NAJPLAT_C"},
    {"CJ_ROZHOD_C"},
    {"NAHRADA_C"},
    {"POZN_C", nullptr, 280},
    {"UZIV_C"},
    {"DOHODA_C", "DOHODA_C", 280},
    {"TEZB_VYCH_C"},
    {"ZAS_CEL_C"},
    {"OLH1_C", "OLH1_C"},
    {"NamePorostuOLH1", "NamePorostuOLH1", 280},
    {"OLH2_C", "OLH2_C"},
    {"NamePorostuOLH2", "NamePorostuOLH2", 280},
    {"OLH3_C", "OLH3_C"},
    {"NamePorostuOLH3", "NamePorostuOLH3", 280},
};

const TSloupec kKategorie[] = {{"KATEGORIE", "Kategorie", 60, C}};

// The owner's own code and kind (MAJ_KOD_JP, MAJ_DRUH_JP) are prepared but hidden; the code shown
// on screen is MAJ_KODtransf.
const TSloupec kJinyPozemek[] = {
    {"JP", "Kód@$&jiného@$&pozemku", 56, C}, {"JP_P_st", "Plocha@$&pozemku@$&[ha]", 56, R},
    {"JP_V_st", "Výměra poz.@$&vyrovnaná@$&na KN [ha]", 77, R}, {"JP_VYUZ", "Poznámka - využití ", 130, L},
    {"JP_DRUH_nazev", "Druh@$&využití", 98, C}, {"MAJ_KOD_JP", "Kód@$&majetku", 49, C, false},
    {"MAJ_DRUH_JP", "Druh@$&vlast-@$&nictví", 37, C, false}, {"KU_KOD_JP", "Kód@$&katastr.@$&území", 59, C},
    {"KU_NAZ_JP", "Název@$&katastr.@$&území", 129, C}, {"LES_URAD_JP_nazev", "Lesní@$&úřad", 114, C},
    {"KVAL_P_JP_nazev", "Kvalita@$&plochy", 70, C}, {"DRUH_POZ_JP_nazev", "Druh@$&pozemku", 101, C},
    {"MAJ_KODtransf", "Majitel@$&kod", 98, C},  // the land record's transformed owner code
};

const TSloupec kBezlesi[] = {
    {"BZL", "Kód@$&bezlesí", 42, C},
    {"BZL_P_st", "Plocha@$&pozemku@$&[ha]", 56, R},
    {"BZL_V_st", "Výměra poz.@$&vyrovnaná@$&na KN [ha]", 77, R},
    {"BZL_VYUZ", "Poznámka - využití ", 130, L},
    {"BZL_DRUH_nazev", "Druh@$&využití", 98, C},
    {"KU_KOD_BZL", "Kód@$&katastr.@$&území", 59, C},
    {"KU_NAZ_BZL", "Název@$&katastr.@$&území", 122, C},
    {"LES_URAD_BZL_nazev", "Lesní@$&úřad", 114, C},
    {"KVAL_P_BZL_nazev", "Kvalita@$&plochy", 70, C},
    {"MAJ_KODtransf", "Kód@$&majetku", 49, C},
};

const TSloupec kZalesneni[] = {
    {"ZAL_DR", "Zkratka@$&dřeviny", 63, C},
    {"ZAL_DR_P", "Procento@$&[%]", 56, R},
    {"ZAL_P_st", "Plocha@$&[ha]", 70, R},
};

// Applied to the same record class as kTezbaObnovni and kDreviny. Each of the three grids has its
// own set, so the tables do not overwrite each other's visibility or widths.
const TSloupec kTezbaVychovna[] = {
    {"DR_ZKR", "Zkratka@$&dřeviny", 56, C},
    {"N_ProcentoTV", "Procento@$&zásoby@$&[%]", 56, R},
    {"N_ObjemHaTV", "Hroubí@$&na 1ha@$&[m3]", 63, R},
    {"DR_TV", "Hroubí@$&celkem@$&[m3]", 63, R},
};

const TSloupec kTezbaObnovni[] = {
    {"DR_ZKR", "Zkratka@$&dřeviny", 63, C},
    {"DR_TO", "Hroubí@$&celkem@$&[m3]", 70, R},
};

// The columns N_ProcentoTV, N_ObjemHaTV, DR_TV and DR_TO are hidden here because kTezbaVychovna
// and kTezbaObnovni show them in grids of their own over the same species records.
const TSloupec kDreviny[] = {
    {"DR_ZKR", "Zkratka@$&dřeviny", 49, C},
    {"ZAST", "Zastou-@$&pení@$& [%]", 49, R},
    {"TLOUSTKA", "Výčetní@$&tloušťka@$&  [cm]", 56, R},
    {"VYSKA", "Výška@$&[m]", 42, R},
    {"BON_A", "Absol.@$&bonita@$&[m]", 42, C},
    {"ZAS_TAB_HA", "Zásoba@$&tabulková@$&[m3]", 63, R, false},
    {"DR_ZAS_HA", "Zásoba @$&na 1ha@$&[m3 bk]", 56, R},
    {"DR_ZAS_CEL", "Zásoba@$&celková@$&[m3 bk]", 56, R},
    {"POCET_KMENU", "Km.", 10, C, false},
    {"VYCETNI_ZAKLADNA", "G", 19, C, false},
    {"GEN_KLAS_nazev", "Genetická@$&klasifik.", 70, C},
    {"VYB_STR", "Výbě-@$&rový@$&strom", 35, C},
    {"DR_PUVOD_nazev", "Původ@$&dřev.", 70, C},
    {"IMISE_nazev", "Imise", 84, C},
    {"PROC_SOUS", "Souše@$&na 1ha@$& [%]", 42, C},
    {"DR_KVAL", "Kv.", 19, C, false},
    {"N_ProcentoTV", "%", 23, C, false},
    {"N_ObjemHaTV", "Ha", 25, L, false},
    {"DR_TV", "TV", 32, L, false},
    {"DR_TO", "TO", 40, L, false},
    {"Poskozeni_Slovne_Prelamane", "Poškození", 84, C},
};

// Linear search that skips empty slots and returns the first match, or nullptr when the class has
// no such property. The pointer still belongs to the list.
TVlastnostiSloupcu* Sloupec(TVlastnostiSloupcuMN* d, const QString& property)
{
    for (int i = 0; i < d->Count(); ++i) {
        TVlastnostiSloupcu* c = d->At(i);
        if (c && c->FNazevProperty.compare(property, Qt::CaseInsensitive) == 0) return c;
    }
    return nullptr;
}

// Overwrites all four display settings of one descriptor at once, so a caller cannot keep, say, an
// earlier width by calling it again.
void NastavSloupec(TVlastnostiSloupcuMN* d, const QString& property, const QString& nadpis, int sirka,
    TPoziceTisku pozice, bool viditelny)
{
    TVlastnostiSloupcu* c = Sloupec(d, property);
    if (!c) return;  // a property the record class does not publish has no column
    c->FViditelny = viditelny;
    c->FSirka = sirka;
    c->FNadpis = nadpis;
    c->FPoziceTisku = pozice;
}

// Hides every descriptor, then shows and heads the columns of the table.
void NastavSloupce(TVlastnostiSloupcuMN* d, std::span<const TSloupec> sloupce)
{
    // A grid without descriptors is left alone, which lets callers pass the grid's list on without
    // testing it.
    if (!d) return;
    // Hiding everything first makes the table the full list of what is shown: a property added to
    // the record class stays out of the grid until it gets a row.
    for (int i = 0; i < d->Count(); ++i)
        if (TVlastnostiSloupcu* c = d->At(i)) c->FViditelny = false;
    // Rows are applied in order, so if a property stood in the table twice, the later row would
    // win.
    for (const TSloupec& s : sloupce)
        NastavSloupec(
            d, QLatin1String(s.property), QString::fromUtf8(s.nadpis), s.sirka, s.pozice, s.viditelny);
}

// Columns of the owners' grid, from two tables: the shown ones as usual, then the hidden ones with
// a heading derived from the property name where the table has none.
void NastavSloupceMajetku(TVlastnostiSloupcuMN* d)
{
    if (!d) return;
    // Has to come before the loop, because it hides and heads from the first table; the loop then
    // only adds headings, widths and alignment to descriptors that stay hidden.
    NastavSloupce(d, kMajetkyZobrazene);
    for (const TSkrytyMajetek& s : kMajetkySkryte) {
        QString name = QLatin1String(s.property);
        QString nadpis = s.nadpis ? QString::fromUtf8(s.nadpis) : name;
        // Cuts just the two characters of the suffix: "PARCIS_C" gives "PARCIS". A name without
        // the suffix, or a heading written out in the table, is kept whole.
        if (!s.nadpis && nadpis.endsWith(QLatin1String("_C"))) nadpis.chop(2);
        NastavSloupec(d, name, nadpis, s.sirka, uprostred, false);
    }
}

// ---- the grids -----------------------------------------------------------------------

struct TDefiniceGridu {
    // Which window member receives the grid. VytvorGridy assigns through this pointer to member,
    // so one loop can fill all the named grid members.
    TStringGridMuj* TFVyrWie::*grid;
    // Compared with exact case in NastavGridDleTabulky and SloupceGridu, and the names mix "StGrm"
    // and "stGrm". A change of case here silently loses the grid's special settings.
    const char* name;       // component name
    // Must be a name that Kontejner can resolve when VytvorGridy runs, since the grid is made as a
    // child of that widget.
    const char* container;  // container name
    // Makes a new empty set on each call and hands it to the caller, who must own it. Without this
    // function the grid gets neither set nor columns at creation.
    std::function<TLesniMnozina*()> set;
    std::function<void(TVlastnostiSloupcuMN*)> sloupce;  // none: columns come with the grid's tab
    // The set of the current records the grid shows; none: the window binds it.
    TMnozinaZaznamu zaznamy = nullptr;
};

// These accessors pick a grid's set out of the current records. A missing level gives nullptr
// rather than a new record, in keeping with the non-creating refresh.
TLesniMnozina* Kategorie(const TAktualniZaznamy& z) { return z.porost ? z.porost->Kategorie1Mn() : nullptr; }
// The code books hang on the unit itself, so OdbLH and Majetky need a connected unit but no
// current compartment or stand. They dereference z.celek without a test; call them only with
// records of a connected unit.
TLesniMnozina* OdbLH(const TAktualniZaznamy& z) { return z.celek->CiselKavra()->OLHMN(); }
TLesniMnozina* Majetky(const TAktualniZaznamy& z) { return z.celek->CiselKavra()->majetkyMN(); }
TLesniMnozina* JinePozemky(const TAktualniZaznamy& z)
{
    return z.porost ? z.porost->JinyPozemekMN() : nullptr;
}
TLesniMnozina* Bezlesi(const TAktualniZaznamy& z) { return z.porost ? z.porost->BezlesiMN() : nullptr; }
// Shared by three grids, the species list and the two felling grids, which therefore show the same
// records of the current storey through different columns.
TLesniMnozina* Dreviny(const TAktualniZaznamy& z) { return z.etaz ? z.etaz->DrevinaMN() : nullptr; }
TLesniMnozina* Zalesneni(const TAktualniZaznamy& z) { return z.etaz ? z.etaz->ZalesneniMN() : nullptr; }

// Wraps the constructor of a set class in a function, so the table can hold the way to make a set
// instead of a set that would live as long as the table.
template <class S> std::function<TLesniMnozina*()> Mnozina()
{
    return [] { return new S(); };
}
// The span is captured, not the rows, so the table passed in must outlive the returned function.
// The namespace-level tables do, while a local array would leave it dangling.
std::function<void(TVlastnostiSloupcuMN*)> Tabulka(std::span<const TSloupec> t)
{
    return [t](TVlastnostiSloupcuMN* d) { NastavSloupce(d, t); };
}

// In their order of creation.
const std::vector<TDefiniceGridu>& DefiniceGridu()
{
    // Built on the first call and unchanged afterwards. It holds only member pointers, names and
    // functions, no widgets, so the same table serves both VytvorGridy and SloupceGridu.
    static const std::vector<TDefiniceGridu> grids = {
        {&TFVyrWie::stGrmKategorie, "StGrmKategorie", "GroupPrekryv", Mnozina<TKategorie1MN>(),
            Tabulka(kKategorie), Kategorie},
        {&TFVyrWie::stGrmpolozkaSeznamuCelku, "stGrmpolozkaSeznamuCelku", "GroupSezLHC",
            Mnozina<TpolozkaSeznamuCelkuMN>(), Tabulka(kSeznamCelku)},
        {&TFVyrWie::StGrmRadRozhod, "StGrmRadRozhod", "GroupRozhod", Mnozina<TRadekRozhodnutiMN>(),
            Tabulka(kRozhodnuti)},
        {&TFVyrWie::StGrmDokumVse, "StGrmDokumVse", "GroupDokumVse", nullptr, nullptr},
        {&TFVyrWie::StGrmDokumRozhod, "StGrmDokumRozhod", "GroupDokumRozhod", nullptr, nullptr},
        {&TFVyrWie::StGrmDokumPovol, "StGrmDokumPovol", "GroupDokumPovol", nullptr, nullptr},
        {&TFVyrWie::StGrmDokumOst, "StGrmDokumOst", "GroupDokumOst", nullptr, nullptr},
        {&TFVyrWie::StGrmEvidVse, "StGrmEvidVse", "GroupEvidVse", nullptr, nullptr},
        {&TFVyrWie::StGrmEvidTez, "StGrmEvidTez", "GroupEvidTez", nullptr, nullptr},
        {&TFVyrWie::StGrmEvidZal, "StGrmEvidZal", "GroupEvidZal", nullptr, nullptr},
        {&TFVyrWie::StGrmEvidPror, "StGrmEvidPror", "GroupEvidPror", nullptr, nullptr},
        {&TFVyrWie::StGrmEvidOst, "StGrmEvidOst", "GroupEvidOst", nullptr, nullptr},
        {&TFVyrWie::StGrmKolonkaDotazu, "StGrmKolonkaDotazu", "GroupDotaz", Mnozina<TKolonkaDotazuMN>(),
            Tabulka(kKolonkyDotazu)},
        {&TFVyrWie::stGrmOdbLH, "stGrmOdbLH", "GroupOdbLH", Mnozina<TOLHMN>(), Tabulka(kOdbLH), OdbLH},
        {&TFVyrWie::stGrmMajetky, "stGrmMajetky", "GroupMAJIT", Mnozina<TmajetkyMN>(), NastavSloupceMajetku,
            Majetky},
        {&TFVyrWie::stGrmJinyPozemek, "StGrmJinyPozemek", "GroupJP", Mnozina<TJinyPozemekMN>(),
            Tabulka(kJinyPozemek), JinePozemky},
        {&TFVyrWie::stGrmBezlesi, "StGrmBezlesi", "GroupBZL", Mnozina<TBezlesiMN>(), Tabulka(kBezlesi),
            Bezlesi},
        {&TFVyrWie::stGrmZalesneni, "StGrmZalesneni", "GroupZal", Mnozina<TZalesneniMN>(),
            Tabulka(kZalesneni), Zalesneni},
        {&TFVyrWie::stGrmtezVych, "stGrmtezVych", "GroupTV", Mnozina<TDrevinaMN>(), Tabulka(kTezbaVychovna),
            Dreviny},
        {&TFVyrWie::stGrmTezObn, "stGrmtezObn", "GroupTO", Mnozina<TDrevinaMN>(), Tabulka(kTezbaObnovni),
            Dreviny},
        {&TFVyrWie::stGrmDrevina, "StGrmDrevina", "GroupDreviny", Mnozina<TDrevinaMN>(), Tabulka(kDreviny),
            Dreviny},
    };
    return grids;
}

// Only the edit triggers depend on the flag. Block selection and grid lines are set either way, so
// a call with false also changes how the grid selects.
void Editovatelny(TStringGridMuj* g, bool editovat)
{
    g->setEditTriggers(editovat ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                | QAbstractItemView::AnyKeyPressed
                                : QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::ContiguousSelection);
    g->setShowGrid(true);
}

// The settings each grid takes after the look preset.
void NastavGridDleTabulky(const QString& name, TStringGridMuj* g, QWidget* container)
{
    // The sizes are read once, when the grid is made. Geometry worked out from them below does not
    // follow a later resize of the container.
    const int w = container->width();
    const int h = container->height();
    // A copy of the grid's font; only the branches that call setFont with it change the grid's
    // text to 8 points.
    QFont osm = g->font();
    osm.setPointSize(8);
    if (name == QLatin1String("stGrmpolozkaSeznamuCelku")) {
        g->SetPrvniRadaHeigth(45);
        g->SetZobrazeniGridu(vybranePole);
        g->SetMenitRowHeights(true);
    } else if (name == QLatin1String("StGrmKategorie")) {
        // Leaves a thin frame inside the group box: in a container 100 wide and 60 high the grid
        // is 95 by 50, starting at 2, 8.
        g->setGeometry(2, 8, w - 5, h - 10);
        g->SetPrvniRadaHeigth(16);
        g->SetMenitRowHeights(true);
    } else if (name == QLatin1String("StGrmJinyPozemek") || name == QLatin1String("StGrmBezlesi")
        || name == QLatin1String("StGrmDrevina")) {
        g->SetZobrazeniGridu(vybranePole);
        g->SetMenitRowHeights(true);
    } else if (name == QLatin1String("StGrmZalesneni")) {
        g->SetPrvniRadaHeigth(30);
        // Fixed width, with the height taking the rest: the top is at 58 and 4 pixels stay free
        // below, so a container 200 high gives a grid of 138.
        g->setGeometry(20, 58, 199, h - 62);
    } else if (name == QLatin1String("stGrmtezVych")) {
        // The top 100 pixels stay free for the one-field grids that flow in the same group, and 5
        // remain below. The regeneration grid in the next branch works the same way with 110.
        g->setGeometry(5, 100, 246, h - 5 - 100);
    } else if (name == QLatin1String("stGrmtezObn")) {
        g->setGeometry(40, 110, 136, h - 5 - 110);
    } else if (name == QLatin1String("stGrmMajetky") || name == QLatin1String("stGrmOdbLH")) {
        g->SetPrvniRadaHeigth(46);
        g->verticalHeader()->setDefaultSectionSize(23);
        g->SetZobrazeniGridu(vybranePole);
        // These grids are edited in place; upravSdileni and nastavNaReadOnly later act on the same
        // grids to control sharing checks and read-only state.
        Editovatelny(g, true);
        g->verticalHeader()->hide();
        g->SetMenitRowHeights(true);
    } else if (name == QLatin1String("StGrmRadRozhod")) {
        g->setFont(osm);
        g->SetPrvniRadaHeigth(30);
        g->SetZobrazeniGridu(vybranePole);
        Editovatelny(g, true);
        g->verticalHeader()->hide();
        g->SetMenitRowHeights(true);
    } else if (name == QLatin1String("StGrmKolonkaDotazu")) {
        g->setFont(osm);
        g->SetPrvniRadaHeigth(45);
        g->SetZobrazeniGridu(vybranePole);
        Editovatelny(g, true);
        g->verticalHeader()->hide();
    }
}

// ---- the one-field grids ----------------------------------------------------------------

// How the width is found: fixed, the label's width plus 30, the label's
// width, or what is left of the container's width (a name beside its code).
enum TSirka { pevna, popisPlus30, popis, zbytek };

// One row describes a field grid completely: its name, what it shows, its size, whose record it is
// bound to and where it stands.
struct TPole {
    // Serves three purposes: the object name after "stGrm1", the key for FieldGrid and, for flowed
    // fields, the text of the label. It must be unique in the table.
    const char* suffix;
    // May differ from the suffix, and several fields may share one: ODD_P, DIL_P and POR_P all
    // show PlochaPUPFL, each from the record of its own level.
    const char* property;
    // A width of 0 stands where VytvorGridy computes it from the label or the space left; a height
    // of 0 stands for ODD and DIL, which take theirs from the selector beside them.
    int w, h;
    TPoziceTisku pozice;
    // The record level the field is bound to, which need not match its container: in "GroupMaj"
    // the owner's code comes from the group but the owner's name from the stand.
    TUrovenZaznamu uroven;
    const char* container;
    bool plocha = false;   // number of width 6 with 2 decimals
    // A hidden grid is still created, registered and bound like the others, but gets no label and
    // takes no room in the flow.
    bool skryte = false;   // hidden
    TSirka sirka = pevna;  // how the width is found
};

// In table order per container. ODD, DIL, POR, PSK and ETAZ sit next to
// their selectors and are placed there; the rest flow in their container.
const TPole kPole[] = {
    {"OwnerLHC_KOD", "OwnerLHC_KOD", 60, 21, C, uOddeleni, "PanelLHCOddDil"},
    {"OwnerLHC_NAZ", "OwnerLHC_NAZ", 160, 41, C, uOddeleni, "PanelLHCOddDil"},
    {"ODD", "ODD", 35, 0, C, uOddeleni, "PanelLHCOddDil"},
    {"DIL", "DIL", 19, 0, C, uDilec, "PanelLHCOddDil"},
    {"ODD_P", "PlochaPUPFL", 59, 21, R, uOddeleni, "PanelPlocha", true},
    {"ODD_V", "VymeraPUPFL", 59, 21, R, uOddeleni, "PanelPlocha", true},
    {"DIL_P", "PlochaPUPFL", 59, 21, R, uDilec, "PanelPlocha", true},
    {"DIL_V", "VymeraPUPFL", 59, 21, R, uDilec, "PanelPlocha", true},
    {"POR", "POR", 20, 22, C, uPorost, "GroupPorost"},
    {"PAS_OHR", "PAS_OHR_nazev", 0, 25, C, uPorost, "GroupPorost", false, false, popisPlus30},
    {"SDR_POR", "SDR_POR_nazev", 0, 25, C, uPorost, "GroupPorost", false, false, popis},
    // The stand's note (the record model has no combined "all notes" text).
    {"POR_TEXT", "POR_TEXT", 670, 41, L, uPorost, "GroupPorost"},
    {"KAT_SPEC", "KAT_SPEC", 19, 21, C, uPorost, "GroupPorost", false, true},
    {"KATEGORIE_ST", "KATEGORIE_ST", 35, 21, C, uPorost, "GroupPorost", false, true},
    {"POR_P", "PlochaPUPFL", 59, 21, R, uPorost, "GroupPlocha", true},
    {"POR_V", "VymeraPUPFL", 59, 21, R, uPorost, "GroupPlocha", true},
    {"MAJ_KOD", "MAJ_KODtransf", 57, 29, C, uSkupina, "GroupMaj"},
    {"MAJ_NAZ", "MAJ_NAZ", 0, 29, L, uPorost, "GroupMaj", false, false, zbytek},
    {"MAJ_DRUH", "MAJ_DRUH", 16, 29, C, uPorost, "GroupMaj"},
    {"ZVL_STATUT", "ZVL_STATUTMezery", 51, 41, C, uPorost, "GroupZvlSt"},
    {"ZVL_STATUT_nazev", "ZVL_STATUT_nazev", 0, 51, L, uPorost, "GroupZvlSt", false, false, zbytek},
    {"ORG_UROVEN1", "ORG_UROVEN1", 41, 21, C, uPorost, "GroupLSLZ"},
    {"ORG_UROVEN1_Nazev", "ORG_UROVEN1_Nazev", 0, 21, L, uPorost, "GroupLSLZ", false, false, zbytek},
    {"ORG_UROVEN2", "ORG_UROVEN2", 41, 21, C, uPorost, "GroupRevir"},
    {"ORG_UROVEN2_Nazev", "ORG_UROVEN2_Nazev", 0, 21, L, uPorost, "GroupRevir", false, false, zbytek},
    {"LES_OBL", "LES_OBL", 41, 21, C, uPorost, "GroupLesObl"},
    {"LES_OBL_nazev", "LES_OBL_nazev", 0, 21, L, uPorost, "GroupLesObl", false, false, zbytek},
    {"OLH", "OLH_98", 80, 29, C, uPorost, "GroupOLH"},
    {"OLH_nazev", "OLH_Nazev", 0, 29, L, uPorost, "GroupOLH", false, false, zbytek},
    {"DRUH_POZ", "DRUH_POZ", 41, 21, C, uPorost, "GroupDrPoz"},
    {"DRUH_POZ_nazev", "DRUH_POZ_nazev", 0, 21, L, uPorost, "GroupDrPoz", false, false, zbytek},
    {"PSK", "PSK", 104, 22, C, uSkupina, "GroupPorostSkup"},
    {"PSK_P", "PSK_P", 45, 21, R, uSkupina, "GroupPorostSkup", true},
    {"PSK_V", "PSK_V", 45, 21, R, uSkupina, "GroupPorostSkup", true},
    {"LT", "LT", 40, 25, C, uSkupina, "GroupPorostSkup"},
    {"TER_TYP", "TER_TYP_nazev", 110, 25, C, uSkupina, "GroupPorostSkup"},
    {"HOSP_ZP", "HOSP_ZP_nazev", 110, 25, C, uSkupina, "GroupPorostSkup"},
    {"KVAL_P", "KVAL_P_nazev", 110, 25, C, uSkupina, "GroupPorostSkup"},
    {"DAN", "DAN_Nazev", 110, 25, C, uSkupina, "GroupPorostSkup"},
    {"PSK_TEXT", "PSK_TEXT", 745, 41, L, uSkupina, "GroupPorostSkup"},
    {"SKUPPARC", "SKUPPARC", 51, 21, L, uSkupina, "GroupPorostSkup", false, true},
    {"SLT", "SLT", 23, 21, L, uSkupina, "GroupPorostSkup", false, true},
    {"Terenni_skupina", "Terenni_skupina", 18, 25, L, uSkupina, "GroupPorostSkup", false, true},
    {"Uzivatel", "Uzivatel", 50, 21, L, uSkupina, "GroupPorostSkup", false, true},
    {"POT_VLAST", "POT_VLAST", 19, 21, L, uSkupina, "GroupPorostSkup", false, true},
    {"PRIB_VZD", "PRIB_VZD", 25, 21, L, uSkupina, "GroupPorostSkup", false, true},
    {"LES_URAD", "LES_URAD", 41, 21, C, uSkupina, "GroupLes_Urad"},
    {"LES_URAD_Nazev", "LES_URAD_Nazev", 0, 21, L, uSkupina, "GroupLes_Urad", false, false, zbytek},
    {"KU_KOD", "KU_KOD", 87, 21, C, uSkupina, "GroupKU"},
    {"KU_NAZ", "KU_NAZ", 0, 21, L, uSkupina, "GroupKU", false, false, zbytek},
    {"PO_Nazev", "PO_Nazev_QFV", 175, 27, L, uSkupina, "GroupOchrPrir"},
    {"SCHU_Nazev", "SCHU_Nazev_QFV", 175, 27, L, uSkupina, "GroupOchrPrir"},
    {"PP_Nazev", "PP_Nazev_QFV", 175, 27, L, uSkupina, "GroupOchrPrir"},
    {"PR_Nazev", "PR_Nazev_QFV", 175, 27, L, uSkupina, "GroupOchrPrir"},
    {"NP_Nazev", "NP_Nazev_QFV", 145, 27, L, uSkupina, "GroupOchrPrir"},
    // The zone number as the protection texts print it.
    {"NP_Z_KOD", "NP_Z_KOD1_QFV", 25, 27, L, uSkupina, "GroupOchrPrir"},
    {"CHKO_Nazev", "CHKO_Nazev_QFV", 145, 27, L, uSkupina, "GroupOchrPrir"},
    {"CHKO_Z_KOD", "CHKO_Z_KOD_QFV", 25, 27, L, uSkupina, "GroupOchrPrir"},
    {"EVL", "EVL_NazevMN_QFV", 175, 60, L, uSkupina, "GroupOchrPrir"},
    {"NPR", "NPR_NazevMN_QFV", 175, 27, L, uSkupina, "GroupOchrPrir"},
    {"NPP", "NPP_NazevMN_QFV", 175, 27, L, uSkupina, "GroupOchrPrir"},
    {"ETAZ", "ETAZ", 36, 22, C, uEtaz, "PanelNadpEtaz"},
    {"HS", "HS", 36, 21, C, uEtaz, "PanelNadpEtaz"},
    {"VEK", "VEK", 36, 21, R, uEtaz, "PanelNadpEtaz"},
    {"ZAKM", "ZAKM", 36, 21, C, uEtaz, "PanelNadpEtaz"},
    {"MZD", "MZD_XML", 36, 21, C, uEtaz, "PanelNadpEtaz"},
    {"ETAZ_PP", "ETAZ_PP", 59, 21, R, uEtaz, "PanelNadpEtaz", true},
    {"ETAZ_PS", "ETAZ_PS", 59, 21, R, uEtaz, "PanelNadpEtaz", true},
    {"HOSP_TV", "HOSP_TV_nazev", 80, 26, C, uEtaz, "PanelNadpEtaz"},
    {"M_Z_ZASOBY", "M_Z_ZASOBY_nazev", 80, 26, C, uEtaz, "PanelNadpEtaz"},
    {"OBMYTI", "OBMYTI", 36, 21, R, uEtaz, "PanelNadpEtaz"},
    {"POC_OBNOVY", "POC_OBNOVY", 36, 21, R, uEtaz, "PanelNadpEtaz"},
    {"OBN_DOBA", "OBN_DOBA", 36, 21, R, uEtaz, "PanelNadpEtaz"},
    {"Etaz_ZAS_HA", "Etaz_ZAS_HA", 45, 21, R, uEtaz, "PanelNadpEtaz"},
    {"Etaz_ZAS_CELK", "Etaz_ZAS_CELK", 45, 21, R, uEtaz, "PanelNadpEtaz"},
    {"Rok_zjisteni_zasoby", "Rok_zjisteni_zasoby", 21, 21, L, uEtaz, "PanelEtazDrev", false, true},
    {"PRO_POC", "PRO_POC", 35, 21, C, uEtaz, "GroupPror"},
    {"PRO_NAL", "PRO_NAL_Nazev", 80, 26, C, uEtaz, "GroupPror"},
    {"PRO_P", "PRO_P", 45, 21, R, uEtaz, "GroupPror", true},
    {"TV_POC", "TV_POC", 21, 21, C, uEtaz, "GroupTV"},
    {"TV_NAL", "TV_NAL_nazev", 80, 26, C, uEtaz, "GroupTV"},
    {"TV_P", "TV_P", 40, 21, R, uEtaz, "GroupTV", true},
    {"EtazN_ObjemHaTV", "EtazN_ObjemHaTV", 24, 21, R, uEtaz, "GroupTV"},
    {"Etaz_TV", "Etaz_TV", 32, 21, R, uEtaz, "GroupTV"},
    {"TO_NAL", "TO_NAL_Nazev", 80, 26, C, uEtaz, "GroupTO"},
    {"TO_ZPUSOB", "TO_ZPUSOB_nazev", 80, 36, C, uEtaz, "GroupTO"},
    {"TO_DUVOD", "TO_DUVOD_Nazev", 80, 36, C, uEtaz, "GroupTO"},
    {"TO_P", "TO_P", 47, 21, R, uEtaz, "GroupTO", true},
    {"Etaz_TO", "Etaz_TO", 40, 21, R, uEtaz, "GroupTO"},
    {"ZAL_DRUH", "ZAL_DRUH_Nazev", 80, 26, C, uEtaz, "GroupZal"},
    {"ZAL_P", "ZAL_P", 40, 26, R, uEtaz, "GroupZal", true},
};

// The five fields that sit beside a level selector are drawn without a border; VytvorGridy places
// these same five by hand.
bool BezOkraje(const QString& suffix)
{
    return suffix == QLatin1String("ODD") || suffix == QLatin1String("DIL") || suffix == QLatin1String("POR")
        || suffix == QLatin1String("PSK") || suffix == QLatin1String("ETAZ");
}
// Flows the field grids of one container left to right under their
// labels, wrapping at the container's right edge.
struct TTok {
    // Position of the next label. The value 18 for y also marks a container in which nothing has
    // been placed yet, which VytvorGridy tests for.
    int x = 8;
    int y = 18;
    // Height of the tallest label and field pair placed so far in the row, so that the next row
    // clears all of them.
    int vyskaRady = 0;
    void NovaRada()
    {
        // Uses the height of the finished row, so it must run before that height is reset. With y
        // 18 and a row 34 high the next row starts at 56.
        y += vyskaRady + 4;
        x = 8;
        vyskaRady = 0;
    }
};

}  // namespace

// ---- the window's part ---------------------------------------------------------------------

struct TFVyrWie::TFieldGrids {
    struct TZaznam {
        TStringGridMujJednoPole* grid;
        TUrovenZaznamu uroven;
    };
    // Looking up an unknown suffix yields an empty entry whose grid is null, which FieldGrid
    // relies on for its nullptr result.
    QHash<QString, TZaznam> pole;  // by suffix
    // Kept beside the hash because a QHash has no defined order, while FieldGridNames must return
    // the names in table order.
    std::vector<TZaznam> poradi;   // in table order
    // The empty set each grid shows while it has nothing else (owned).
    QHash<TStringGridMuj*, TLesniMnozina*> prazdne;
    // Owns the sets; the hash above holds plain pointers to the same objects. They must outlive
    // the grids, which may be showing them at any time.
    std::vector<std::unique_ptr<TLesniMnozina>> vlastnene;

    // Returns nullptr for a grid that was created without a set, such as those of the documents
    // and records.
    TLesniMnozina* Prazdna(TStringGridMuj* g) const { return prazdne.value(g); }
};

TFVyrWie::~TFVyrWie()
{
    // The unit and the lists go first, unbound from the controls that still
    // show them; then the widgets.
    Uklid();
    // takeCentralWidget passes ownership to the caller, hence the delete. Destroying the widgets
    // here, instead of leaving it to the base class, ensures the grids are gone before the empty
    // sets they may still show.
    delete takeCentralWidget();
    // Comes last because it frees the empty sets to which grids were bound.
    delete m_fields;
}

// Needs VytvorGridy to have run, as it reads m_fields without a test.
QStringList TFVyrWie::FieldGridNames() const
{
    QStringList names;
    // Drops the six characters of "stGrm1", so "stGrm1POR_P" is returned as "POR_P", the form
    // FieldGrid accepts.
    for (const TFieldGrids::TZaznam& z : m_fields->poradi) names << z.grid->objectName().mid(6);
    return names;
}

TStringGridMujJednoPole* TFVyrWie::FieldGrid(const QString& name) const
{
    // May be asked before the grids exist; callers such as OdpojPoleVlastnikaLHC test the result
    // for null.
    if (!m_fields) return nullptr;
    return m_fields->pole.value(name).grid;
}

// Builds a fresh descriptor list with a grid's default columns, without touching the grid on
// screen. The list is handed to the caller and not kept here. An unknown name, or a grid that has
// no column table of its own, gives nullptr.
TVlastnostiSloupcuMN* TFVyrWie::SloupceGridu(const QString& gridName)
{
    for (const TDefiniceGridu& d : DefiniceGridu()) {
        if (QLatin1String(d.name) != gridName || !d.set || !d.sloupce) continue;
        // Made only to learn the record class from FClass; it is destroyed on return, so the
        // column list must not be used to reach it.
        std::unique_ptr<TLesniMnozina> set(d.set());
        TVlastnostiSloupcuMN* sloupce = TVlastnostiSloupcuMN::CreatePodle(set->FClass);
        d.sloupce(sloupce);
        sloupce->IndexujSe();
        return sloupce;
    }
    return nullptr;
}

// Creates the selectors, the one-field grids and the multi-column grids in that order. The fields
// ODD, DIL, POR, PSK and ETAZ are placed from the geometry of selectors and labels, so those must
// be in position first.
void TFVyrWie::VytvorGridy()
{
    if (m_fields) return;  // made once, with the window
    m_fields = new TFieldGrids;

    // ---- the selectors of the record header ----
    CobODD = new TComboBoxMujOdd(PanelLHCOddDil);
    CobODD->setObjectName(QStringLiteral("CobODD"));
    // Qt's right() is the last pixel inside the rectangle, so adding 2 leaves a gap of one pixel
    // after the spin button.
    CobODD->setGeometry(SpinButOdd->geometry().right() + 2, 6, 51, 21);
    CobODD->setMaxVisibleItems(30);
    CobODD->SetUkladatOddeleni(true);  // the edits of the compartment left are saved
    CobMunDIL = new TComboBoxMujName(PanelLHCOddDil);
    CobMunDIL->setObjectName(QStringLiteral("CobMunDIL"));
    CobMunDIL->setGeometry(SpinButDil->geometry().right() + 2, 6, 35, 21);
    CobMunDIL->setMaxVisibleItems(25);
    CobMunPOR = new TComboBoxMujName(GroupPorost);
    CobMunPOR->setObjectName(QStringLiteral("CobMunPOR"));
    CobMunPOR->setGeometry(18, 16, 35, 21);
    CobMunPOR->setMaxVisibleItems(20);
    CobMunPSK = new TComboBoxMujName(GroupPorostSkup);
    CobMunPSK->setObjectName(QStringLiteral("CobMunPSK"));
    CobMunPSK->setGeometry(18, 16, 120, 21);
    CobMunPSK->setMaxVisibleItems(12);
    CobMunETAZ = new TComboBoxMujName(Kontejner(QStringLiteral("PanelNadpEtaz")));
    CobMunETAZ->setObjectName(QStringLiteral("CobMunETAZ"));
    CobMunETAZ->setGeometry(18, 16, 52, 21);
    // Goes through Repaint rather than PreZobraz, so a choice in a selector rebinds the records
    // only while masPrezobrazovat is set.
    const auto obnov = [this] { Repaint(); };
    CobODD->OnRefresh = obnov;
    // Covers the four name selectors; CobODD is set apart because it has another type and the
    // braced list needs a single one.
    for (TComboBoxMujName* cob : {CobMunDIL, CobMunPOR, CobMunPSK, CobMunETAZ}) cob->OnRefresh = obnov;

    // The level spin buttons beside their selectors.
    SpinButPor->setGeometry(CobMunPOR->geometry().right() + 2, 14, 16, 25);
    // For the stand: the selector spans 18 to 52, the spin button starts at 54 and ends at 69, and
    // the label goes to 75. The group and storey rows follow the same sums with their own selector
    // widths.
    LabelPor->move(SpinButPor->geometry().right() + 6, 19);
    SpinButPSK->setGeometry(CobMunPSK->geometry().right() + 2, 14, 16, 25);
    LabelPSK->move(SpinButPSK->geometry().right() + 6, 19);
    SpinButEtaz->setGeometry(CobMunETAZ->geometry().right() + 2, 14, 16, 25);
    LabelEtaz->move(SpinButEtaz->geometry().right() + 6, 19);

    // ---- the one-field grids ----
    QHash<QString, TTok> toky;
    // Makes one grid per table row. Rows of one container are laid out in the order they have in
    // the table, so moving a row moves the field on screen.
    for (const TPole& p : kPole) {
        const QString suffix = QLatin1String(p.suffix);
        QWidget* container = Kontejner(QLatin1String(p.container));
        // A misspelt container name in the table stops a debug build here; with asserts compiled
        // out, a null container would go on to be used.
        assert(container);
        auto* g = new TStringGridMujJednoPole(container);
        g->setObjectName(QStringLiteral("stGrm1") + suffix);
        g->SetBorder(!BezOkraje(suffix));
        g->SetJmenoProperty(QLatin1String(p.property));
        g->SetPoziceTisku(p.pozice);
        if (p.plocha) {
            g->SetDoubleWidth(6);
            g->SetDoublePrec(2);
        }
        int w = p.w;
        int h = p.h;
        // Two pixels less than the selector, and placed one pixel lower than it below, so the
        // borderless field is centred on it: 19 high beside a selector of 21.
        if (suffix == QLatin1String("ODD")) h = CobODD->height() - 2;
        if (suffix == QLatin1String("DIL")) h = CobMunDIL->height() - 2;

        QPoint poloha;
        // Tested first so that a hidden field never reaches the flow branch, where it would create
        // a visible label and push its neighbours aside.
        if (p.skryte) {
            g->hide();
        } else if (suffix == QLatin1String("ODD")) {
            poloha = {CobODD->geometry().right() + 2, CobODD->y() + 1};
        } else if (suffix == QLatin1String("DIL")) {
            poloha = {CobMunDIL->geometry().right() + 2, CobMunDIL->y() + 1};
        } else if (suffix == QLatin1String("OwnerLHC_KOD")) {
            // Fixed places in the header: the code field is 60 wide and ends before 390, which
            // leaves a small gap to the name field at 395.
            poloha = {330, 6};
        } else if (suffix == QLatin1String("OwnerLHC_NAZ")) {
            poloha = {395, 6};
        } else if (suffix == QLatin1String("POR")) {
            poloha = {LabelPor->geometry().right() + 4, 16};
        } else if (suffix == QLatin1String("PSK")) {
            poloha = {LabelPSK->geometry().right() + 4, 16};
        } else if (suffix == QLatin1String("ETAZ")) {
            // Reads the label's position, which was set from SpinButEtaz above; with the label
            // moved later, the field would end up on top of it.
            poloha = {LabelEtaz->geometry().right() + 4, 16};
        } else if (suffix == QLatin1String("POR_TEXT")) {
            poloha = {LabelPozn->geometry().right() + 3, LabelPozn->y()};
        } else if (suffix == QLatin1String("PSK_TEXT")) {
            poloha = {LabelPSK_TEXT->geometry().right() + 3, LabelPSK_TEXT->y()};
        } else {
            // Under its label, in the flow of the container.
            TTok& tok = toky[QLatin1String(p.container)];
            if (container == GroupPorost || container == GroupPorostSkup
                || container == Kontejner(QStringLiteral("PanelNadpEtaz"))) {
                // Applies just to the first field of the container. The selector row ends at 37,
                // so the flow begins at 44, and since y only grows from there the test cannot
                // match again.
                if (tok.y == 18) tok.y = 44;  // below the selector row
            }
            // Parented to the container, which deletes it; no pointer to the label is kept, so it
            // cannot be moved with its field afterwards.
            auto* popisek = new QLabel(suffix, container);
            // Needed before its width is used: field widths, wrapping and the step to the next
            // field are all computed from the label's real size.
            popisek->adjustSize();
            if (p.sirka == popisPlus30) w = popisek->width() + 30;
            if (p.sirka == popis) w = popisek->width();
            const int zabere = std::max(w, popisek->width());
            // Wraps when the wider of label and field would cross the margin, but never at the
            // start of a row, where a new row would not help. In a container 200 wide, a pair of
            // 60 at x 150 would reach 210, beyond 192, and moves down.
            if (p.sirka != zbytek && tok.x > 8 && tok.x + zabere > container->width() - 8) tok.NovaRada();
            // A field of this kind stays in the row of its code field and takes what is left, at
            // least 20: in a container 200 wide at x 55 it gets 137. That fills the row, so a
            // following field of another kind starts a new one, as MAJ_DRUH does after MAJ_NAZ.
            if (p.sirka == zbytek) w = std::max(20, container->width() - tok.x - 8);
            popisek->move(tok.x, tok.y);
            poloha = {tok.x, tok.y + popisek->height()};
            // Counts the label as well as the field, because both stack within the row.
            tok.vyskaRady = std::max(tok.vyskaRady, popisek->height() + h);
            tok.x += std::max(w, popisek->width()) + 6;
        }
        g->SetMwidth(w);
        g->SetMheight(h);
        g->move(poloha);
        // A suffix used twice would replace the entry here but stay twice in the ordered list, and
        // the first grid could no longer be found by name.
        m_fields->pole.insert(suffix, {g, p.uroven});
        m_fields->poradi.push_back({g, p.uroven});
        // The tab it stands on binds it; the record header's are the window's.
        TKarta* karta = TKarta::KartaPrvku(container);
        (karta ? karta->Vazby() : m_hlavicka).PridejPole(g, p.uroven);
    }

    // ---- the multi-column grids ----
    for (const TDefiniceGridu& d : DefiniceGridu()) {
        QWidget* container = Kontejner(QLatin1String(d.container));
        assert(container);
        auto* g = new TStringGridMuj(container);
        // Sets the window's named member, for example stGrmDrevina, which PreZobraz and the tabs
        // use afterwards.
        this->*d.grid = g;
        g->setObjectName(QLatin1String(d.name));
        g->SetTallHeaderStyle();
        // Where the container has a layout, the layout decides the size, and setGeometry in the
        // next call matters only for containers without one.
        if (container->layout()) container->layout()->addWidget(g);
        NastavGridDleTabulky(QLatin1String(d.name), g, container);
        // Grids left here have no entry among the empty sets either, so OdpojZobrazeniCelku has to
        // clear them separately with nullptr.
        if (!d.set) continue;  // the tab of the grid gives it its set and columns
        TLesniMnozina* set = d.set();
        // Ownership is taken at once; the hash entry and the grid only borrow the set.
        m_fields->vlastnene.emplace_back(set);
        m_fields->prazdne.insert(g, set);
        // The steps build on each other: the grid gets a set, NastavGrid sets it up from it, the
        // column table is applied to the grid's descriptors, and only then is the display prepared
        // with those columns.
        g->SetObLesMN(set);
        g->NastavGrid();
        d.sloupce(g->VlastnostiSloupcuMN());
        g->PripravZobrazeniGridu();
        // Leaves out the unit list, the decisions and the query, whose sets do not come from the
        // current records; the refresh handles those three separately.
        if (!d.zaznamy) continue;
        TKarta* karta = TKarta::KartaPrvku(container);
        (karta ? karta->Vazby() : m_hlavicka).PridejGrid(g, set, d.zaznamy);
    }
}

// ---- refresh ----------------------------------------------------------------------------------

void TFVyrWie::Repaint()
{
    // With the flag off, only a repaint of the window is scheduled and the controls keep the
    // records they were bound to.
    if (masPrezobrazovat) PreZobraz();
    update();
}

// Refreshes from the general to the particular: first the lists that exist without a unit, then
// the compartment selector, then what depends on the unit's current records. Safe to call with no
// unit list or no unit, and without effect before VytvorGridy.
void TFVyrWie::PreZobraz()
{
    if (!m_fields) return;
    // 1-2: the unit list's settings.
    if (PolozkaSeznamuCelkuMN) {
        EdAdrSQL->setText(PolozkaSeznamuCelkuMN->AdresaMojeMapSQL);
        KartaSeznamu()->ZobrazTrideni(PolozkaSeznamuCelkuMN->TriditLHC);
    }
    // 3: the unit list.
    stGrmpolozkaSeznamuCelku->SetObLesMN(PolozkaSeznamuCelkuMN
            ? static_cast<TLesniMnozina*>(PolozkaSeznamuCelkuMN)
            : m_fields->Prazdna(stGrmpolozkaSeznamuCelku));
    // Setting the set does not by itself bring the rows up to date here; each rebinding in these
    // routines is followed by this call to fill the grid.
    stGrmpolozkaSeznamuCelku->MnozinuDoGridu();
    // 4: the map list and the forest records.
    if (LesniCelek) NastavCbMaps();
    prezobrEvidenci();
    // 5: decisions or documents.
    ZobrazRozhodnutiNeboDokumenty();
    // 6: the query.
    m_kartaDotazu->stGrmKolonkaDotazuPrezobraz();
    // Fetched after the query tab has refreshed itself, and may be null, in which case the grid
    // falls back to its empty set.
    TKolonkaDotazuMN* dotaz = m_kartaDotazu->Dotaz();
    StGrmKolonkaDotazu->SetObLesMN(
        dotaz ? static_cast<TLesniMnozina*>(dotaz) : m_fields->Prazdna(StGrmKolonkaDotazu));
    StGrmKolonkaDotazu->MnozinuDoGridu();
    // 7: the compartment selector; nothing more without a unit.
    CobODD->SetUkladatOddeleni(true);
    // Runs with a null unit too, so that the selector lets go of a unit that is no longer
    // connected.
    CobODD->SetObLesniCelek(LesniCelek);
    // A condition for the steps below, since NastavKuruDleCelku dereferences the unit without
    // testing it.
    if (!LesniCelek) return;
    // 8-11.
    NastavKuruDleCelku();
    // Comes after the bark switch, so the volumes are bound and shown with the setting of this
    // unit and not of the previous one.
    PrivazZaznamy();
    // 12.
    upravLabRozhod();
    m_kartaDotazu->naplnCbDotaz();
    if (PolozkaSeznamuCelkuMN) upravSdileni(PolozkaSeznamuCelkuMN->KontrolovatSdileni());
}

// Keeps exactly one of the two tabs visible. The button always names the other view, the one a
// press would bring.
void TFVyrWie::ZobrazRozhodnutiNeboDokumenty()
{
    // Without a unit list the decisions are shown.
    const bool dokumenty = PolozkaSeznamuCelkuMN && PolozkaSeznamuCelkuMN->MistoRozhodnutiDokumenty;
    if (dokumenty) {
        PageControl1->SetPageVisible(TabSRozh, false);
        PageControl1->SetPageVisible(TabSDokumenty, true);
        ButRozhDokum->setText(QStringLiteral("Místo dokumentů rozhodnutí"));
        DokumentyPrezobraz();
    } else {
        // A neutral caption to start from; when a unit is connected, upravLabRozhod runs later in
        // the refresh and replaces the text or hides the label.
        LabRozhod->setText(QStringLiteral("Rozhodnutí :"));
        PageControl1->SetPageVisible(TabSRozh, true);
        PageControl1->SetPageVisible(TabSDokumenty, false);
        ButRozhDokum->setText(QStringLiteral("Místo rozhodnutí dokumenty"));
        StGrmRadRozhodPrezobraz();
    }
}

// The bark switch: the unit's list item says whether volumes are shown
// under bark; "VYBRAT" (also what any other setting becomes) lets the
// source kind decide.
void TFVyrWie::NastavKuruDleCelku()
{
    TpolozkaSeznamuCelku* item = LesniCelek->PolozkaSeznamuCelkuOdkudPochazi();
    // A unit that did not come from the list has no setting to follow, so the switch stays as it
    // was.
    if (!item) return;
    // Upper-casing makes "ano" count as "ANO". The upper-cased text is not written back for the
    // two valid answers, only when the setting becomes "VYBRAT".
    QString nastaveni = item->Odkornene_SC1.toUpper();
    if (nastaveni != QLatin1String("ANO") && nastaveni != QLatin1String("NE")) {
        nastaveni = QStringLiteral("VYBRAT");
        // Changes the list item itself, so an empty or unknown setting is normalised there on the
        // first refresh.
        item->Odkornene_SC1 = nastaveni;
    }
    if (nastaveni == QLatin1String("ANO")) {
        SetStockUnderBark(true);
    } else if (nastaveni == QLatin1String("NE")) {
        SetStockUnderBark(false);
    } else {
        // Left open: the default of the unit's storage, if it has one.
        switch (LesniCelek->SourceAbilities().stockUnderBark) {
        case TStockUnderBarkDefault::Yes:
            SetStockUnderBark(true);
            break;
        case TStockUnderBarkDefault::No:
            SetStockUnderBark(false);
            break;
        // No default means the switch keeps its last value, which may come from the unit shown
        // before.
        case TStockUnderBarkDefault::None:
            break;
        }
    }
}

// Hands the current records to everything that shows them. Requires a connected unit; PreZobraz
// returns earlier without one.
void TFVyrWie::PrivazZaznamy()
{
    // Taken once, so the selectors, tabs and header all work from the same set of current records.
    const TAktualniZaznamy z = Zaznamy();
    // Each selector lists the children of the level above it, so it is the parent that is tested.
    // A missing compartment gives nullptr here and empties the selector.
    CobMunDIL->SetObLesMN(z.oddeleni ? z.oddeleni->DilecMN() : nullptr);
    CobMunPOR->SetObLesMN(z.dilec ? z.dilec->PorostMN() : nullptr);
    CobMunPSK->SetObLesMN(z.porost ? z.porost->PorostniSkupinaMN() : nullptr);
    CobMunETAZ->SetObLesMN(z.skupina ? z.skupina->EtazMN() : nullptr);
    // Each tab binds its grids and fields; the header's fields are the window's.
    for (TKarta* karta : m_karty) karta->PrivazZaznamy(z);
    m_hlavicka.Privaz(z);
    stGrmOdbLHPrezobraz();
    stGrmMajetkyPrezobraz();
}

void TFVyrWie::upravSdileni(bool kontrolovat)
{
    for (TStringGridMuj* g : {StGrmRadRozhod, stGrmMajetky, stGrmOdbLH})
        g->SetKontrolovatSdileni(kontrolovat);
}

// Only switches to read-only; a later refresh through these routines does not make the grids
// editable again.
void TFVyrWie::nastavNaReadOnly()
{
    for (TStringGridMuj* g : {StGrmRadRozhod, stGrmMajetky, StGrmDokumVse, StGrmDokumRozhod, StGrmDokumPovol,
             StGrmDokumOst, stGrmOdbLH})
        g->SetPouzeCteni(true);
}

// Moves the current records to the place the settings describe, then opens the tab for that level
// and focuses its grid. With no unit or no current compartment it ends in the same warning as a
// failed setting.
void TFVyrWie::NastavAZobrazDleNastaveni(const TNastaveniODD& nastaveni)
{
    TOddeleni* odd = LesniCelek ? LesniCelek->LHC()->OddeleniKdyzJe() : nullptr;
    // The test of odd comes first so that ApplyNastaveniODD is never called with a null
    // compartment.
    const bool ok = odd && ApplyNastaveniODD(odd, nastaveni);
    // Runs on failure as well, so the window is up to date before the message box holds up the
    // user.
    Repaint();
    if (!ok) {
        dx::ui::ui().message(QStringLiteral("Chybně nastavování."), dx::ui::MessageKind::Warning);
        return;
    }
    QWidget* stranka = nullptr;
    QWidget* fokus = nullptr;
    switch (nastaveni.UrovenNastaveni) {
    case poOddeleni:
    case poDilec:
    case poPorost:
    case poSkupinu:
    case poKategorii1:
        stranka = TabShOddDilPor;
        break;
    case PoEtaz:
        stranka = TabSEtDrNavrh;
        break;
    // Damage is shown in a column of the species grid, so both levels lead to the same grid.
    case PoDrevinu:
    case PoPoskoz:
        stranka = TabSEtDrNavrh;
        fokus = stGrmDrevina;
        break;
    case PoNavrh:
    case PoZalesneni:
        stranka = TabSTezProrZal;
        break;
    case PoJine:
    case PoOstatni:
        stranka = TabSJpBzl;
        fokus = stGrmJinyPozemek;
        break;
    case PoBezlesi:
        stranka = TabSJpBzl;
        fokus = stGrmBezlesi;
        break;
    // These levels have no page assigned: the records are set and repainted, but the user stays on
    // the current tab.
    case PoEvidenci:
    case PoZvlSt:
    case PoNeplnit:
        break;
    }
    // The page is switched before the focus is set, so the grid is on the active page when it
    // receives the focus.
    if (stranka) PageControl1->SetActivePage(stranka);
    if (fokus) fokus->setFocus();
    Repaint();
}

// Takes every control off the unit's records so that the unit can be freed without grids, fields
// or selectors still pointing into it. It unbinds only and deletes nothing.
void TFVyrWie::OdpojZobrazeniCelku()
{
    if (!m_fields) return;
    for (auto it = m_fields->prazdne.cbegin(); it != m_fields->prazdne.cend(); ++it) {
        TStringGridMuj* g = it.key();
        // The unit list and the query can exist without a unit, so they keep their contents while
        // the unit goes.
        if (g == stGrmpolozkaSeznamuCelku || g == StGrmKolonkaDotazu) continue;  // not the unit's
        // Back to the grid's own empty set, which keeps its columns and headings on screen with no
        // rows.
        g->SetObLesMN(it.value());
        g->MnozinuDoGridu();
    }
    for (TStringGridMuj* g : {StGrmDokumVse, StGrmDokumRozhod, StGrmDokumPovol, StGrmDokumOst, StGrmEvidVse,
             StGrmEvidTez, StGrmEvidZal, StGrmEvidPror, StGrmEvidOst}) {
        // These nine were created without an empty set, so nullptr is the only way to detach them.
        g->SetObLesMN(nullptr);
        g->MnozinuDoGridu();
    }
    // Clears the bindings held by the tabs as well, including those of the one-field grids, which
    // the loops above do not reach.
    for (TKarta* karta : m_karty) karta->OdpojZaznamy();
    m_hlavicka.Odpoj();
    for (TComboBoxMujName* cob : {CobMunDIL, CobMunPOR, CobMunPSK, CobMunETAZ}) cob->SetObLesMN(nullptr);
    CobODD->SetObLesniCelek(nullptr);
}

// ---- routines of later tabs ------------------------------------------------------------------

void TFVyrWie::NastavCbMaps() { m_kartaMapy->NastavCbMaps(); }
void TFVyrWie::OdpojPoleVlastnikaLHC()
{
    // Detaches just the two owner fields of the header, leaving the rest bound. FieldGrid gives
    // nullptr before the grids are made, hence the test.
    for (const char* name : {"OwnerLHC_KOD", "OwnerLHC_NAZ"})
        if (TStringGridMujJednoPole* pole = FieldGrid(QLatin1String(name))) pole->SetObLesPrvek(nullptr);
}
void TFVyrWie::prezobrEvidenci()
{
    // The tab is looked up by name and its type checked; if it does not exist or is of another
    // class, the cast gives nullptr and the refresh is skipped.
    if (auto* karta = dynamic_cast<TKartaEvidence*>(Karta(QStringLiteral("TabSEvidence"))))
        karta->prezobrEvidenci();
}
void TFVyrWie::DokumentyPrezobraz()
{
    if (auto* karta = dynamic_cast<TKartaDokumenty*>(Karta(QStringLiteral("TabSDokumenty"))))
        karta->DokumentyPrezobraz();
}
void TFVyrWie::StGrmRadRozhodPrezobraz()
{
    if (auto* karta = dynamic_cast<TKartaRozhodnuti*>(Karta(QStringLiteral("TabSRozh"))))
        karta->StGrmRadRozhodPrezobraz();
}
void TFVyrWie::stGrmOdbLHPrezobraz()
{
    if (TKartaOLH* olh = KartaOLH()) olh->stGrmOdbLHPrezobraz();
}
void TFVyrWie::stGrmMajetkyPrezobraz()
{
    if (TKartaMajitele* majitele = KartaMajitelu()) majitele->stGrmMajetkyPrezobraz();
}
void TFVyrWie::upravLabRozhod()
{
    // isHidden() is true when the label itself was hidden, not when merely its tab is in the
    // background, so switching tabs does not make the decision label disappear.
    if (!LesniCelek || LabelPSK->isHidden()) {
        LabRozhod->hide();
        return;
    }
    const TAktualniZaznamy z = Zaznamy();
    // A missing level contributes an empty text to the key instead of stopping the lookup, so a
    // decision can be sought for a compartment alone.
    auto text = [](TObecnyLesniPrvek* e, const char* p) {
        return e ? e->GetPropertyStringByName(QLatin1String(p)) : QString();
    };
    // The key ends at the group: the storey part is passed empty. The compartment goes in as a
    // number, 0 when there is none, and the other levels as text.
    const QString key
        = FormRecordBookKey(z.oddeleni ? z.oddeleni->GetPropertyIntByName(QStringLiteral("ODD")) : 0,
            text(z.dilec, "DIL"), text(z.porost, "POR"), text(z.skupina, "PSK"), QString(), QLatin1Char('-'));
    const QString caption = TextLabeluRozhodnuti(LesniCelek->RadekRozhodnutiMN(), key,
        PolozkaSeznamuCelkuMN && PolozkaSeznamuCelkuMN->MistoRozhodnutiDokumenty);
    // An empty caption means there is nothing to tell for these records; the old text stays in the
    // label, but the label is hidden.
    if (!caption.isEmpty()) LabRozhod->setText(caption);
    LabRozhod->setVisible(!caption.isEmpty());
}
