/*
 * Runs the forest records tab: grids over one record set, the commands that change its rows, and
 * the letters and balance reports built from them. Kniha() fetches the set from the current unit,
 * prezobrEvidenci hands it to the grids, and EvidenciPrezobraz then decides whether they may be
 * edited. The grids must first be set up by PripravGridy, and edit mode is held in the visibility
 * of a button rather than in a field. For a balance report, a stored query yields a result table,
 * its path is written into a named cell of a template, and a builder registered in the constructor
 * fills the sheet from it.
 */
#include "app/mainwindow/tabrecords.h"

#include "app/letters/letters.h"
#include "core/text/textutils.h"
#include "forest/catalogue/catalogueitem.h"
#include "forest/element/sidefiles.h"
#include "forest/flat/flataccessor.h"
#include "forest/flat/queryresult.h"
#include "forest/records/owners.h"
#include "forest/records/records.h"
#include "forest/recordwork/recordwork.h"
#include "forest/rules/codeitems.h"
#include "forest/storage/sourcechooser.h"
#include "forest/unit/lesnicelek.h"
#include "gui/codepickers/codepickers.h"
#include "gui/dialogs/pickers.h"
#include "gui/grids/recordgrid.h"
#include "platform/office/office.h"
#include "platform/paths/paths.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"
#include "platform/workbook/excel.h"
#include "platform/workbook/reports.h"
#include "platform/workbook/workbook.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTime>

#include <algorithm>

using dx::karty::NastavSloupce;
using dx::karty::Prikaz;
using dx::karty::TSloupecGridu;
using namespace dx::recordwork;

namespace {

using enum TDruhPrvku;

// Shared by the delete and copy commands. The text is held as narrow bytes, so its users convert
// it with fromUtf8 before showing it.
const char kNeniRadek[] = "V tabulce není vyplněn žádný řádek evidence.";

// "Les.hosp.evid.": one page per kind of record, the balance, the queries
// and the reports; the order and the commands below.
const TRadekRozlozeni kEvidence[] = {
    {Stranky, "PagConLHEvid", "", "", {0, 0, 1330, 506}},
    {Stranka, "TabSEvVse", "PagConLHEvid", "Evidcence - vše", {}},
    {Skupina, "GroupEvidVse", "TabSEvVse", "Evidence - vše", {}, kVRozvrhu | kVyplnuje},
    {Stranka, "TabSEvTez", "PagConLHEvid", "Těžby", {}},
    {Skupina, "GroupEvidTez", "TabSEvTez", "Těžby", {}, kVRozvrhu | kVyplnuje},
    {Stranka, "TabSEvZales", "PagConLHEvid", "Zalesnění", {}},
    {Skupina, "GroupEvidZal", "TabSEvZales", "Zalesnění", {}, kVRozvrhu | kVyplnuje},
    {Stranka, "TabSEvPror", "PagConLHEvid", "Prořezávky", {}},
    {Skupina, "GroupEvidPror", "TabSEvPror", "Prořezávky", {}, kVRozvrhu | kVyplnuje},
    {Stranka, "TabSEvOst", "PagConLHEvid", "Ostatní", {}},
    {Skupina, "GroupEvidOst", "TabSEvOst", "Ostatní", {}, kVRozvrhu | kVyplnuje},
    {Stranka, "TabSProBil", "PagConLHEvid", "Bilance holin", {}},
    {Skupina, "GroupBilHol", "TabSProBil", "", {}, kVRozvrhu},
    {Stranka, "TabSDotazy", "PagConLHEvid", "Dotazy", {}},
    {Stranka, "TabSSestWord", "PagConLHEvid", "Sestavy", {}},
    {Popis, "LabRok", "TabSSestWord", "Rok:", {8, 12, 0, 0}},
    {Editace, "EdRok", "TabSSestWord", "", {40, 8, 50, 22}},
    {Popis, "LabMesic", "TabSSestWord", "Měsíc:", {100, 12, 0, 0}},
    {Editace, "Edmesic", "TabSSestWord", "", {145, 8, 30, 22}},
    {Popis, "LabDen", "TabSSestWord", "Den:", {185, 12, 0, 0}},
    {Editace, "EdDen", "TabSSestWord", "", {220, 8, 30, 22}},
    {Skupina, "GroupSestWord", "TabSSestWord", "Dopisy ze šablon", {8, 40, 800, 241}},
    {Tlacitko, "Button14", "TabSSestWord", "Otevřít sestavu z adresáře", {820, 40, 200, 27}},
    {Tlacitko, "ButBilSest", "TabSSestWord", "Sestavy bilancí", {820, 72, 200, 27}},
    {Tlacitko, "Button15", "TabSSestWord", "Počáteční stav pro bilance", {820, 104, 200, 27}},
    {Vyber, "CbTridEvid", "", "", {8, 520, 170, 22}, 0, nullptr,
        "dle rozdělení lesa|dle datumu provedení|dle času zadání", "dle rozdělení lesa"},
    {Tlacitko, "ButEdLhEdit", "", "Povolit editaci evidence ", {186, 518, 170, 27}},
    {Tlacitko, "ButUberLHEvid", "", "Uber řádek evidence", {362, 518, 150, 27}, kSkryty},
    {Tlacitko, "ButKopirujLHEvid", "", "ButKopirujLHEvid", {518, 518, 130, 27}, kSkryty},
    {Tlacitko, "ButPridLHEdleCis", "", "Přidej řádek evidence dle číselniku", {654, 518, 230, 27}, kSkryty},
    {Tlacitko, "ButPripSoub", "", "Připoj další soubor evidence", {890, 518, 200, 27}},
    {Tlacitko, "Button9", "", "Bilnace holin - aktualizace", {1096, 518, 190, 27}},
    {Tlacitko, "Button11", "", "Button11", {1290, 518, 36, 27}, kSkryty},
};

// The grids with their group boxes, pages and kind letters.
struct TGridEvidence {
    // The object name by which Grid() finds the widget.
    const char* grid;
    // The object name of the tab page, compared with the current page to tell which grid is
    // active.
    const char* stranka;
    const char* druh;  // empty: all rows
};
// The order matters: index 0 is the grid without a filter, and loops over the kinds start at 1.
// The loops in the methods below use the literal 5, so a row added here needs those bounds changed
// too.
const TGridEvidence kGridy[] = {
    {"StGrmEvidVse", "TabSEvVse", ""},
    {"StGrmEvidTez", "TabSEvTez", "T"},
    {"StGrmEvidZal", "TabSEvZales", "Z"},
    {"StGrmEvidPror", "TabSEvPror", "P"},
    {"StGrmEvidOst", "TabSEvOst", "O"},
};

constexpr TPoziceTisku C = uprostred;
constexpr TPoziceTisku L = naLevo;
// One column set serves all five grids, as PripravGridy passes it to each of them. A column added
// here therefore appears on the page of all rows and on every kind page.
const TSloupecGridu kSloupce[] = {
    {"ODD", 56, "Oddě-@$&lení", C},
    {"DIL", 21, "Dí-@$&lec", C},
    {"POR", 21, "Po-@$&rost", C},
    {"PSK", 56, "Porostní@$&skupina", C},
    {"ETAZ", 28, "Etáž", C},
    {"MAJ_KOD", 49, "Kód@$&majetku", C},
    {"MAJ_DRUH", 49, "Druh@$&majetku", C},
    {"CisloDokladu", 49, "Cislo@$&Dokladu", C},
    {"DruhUkonu", 35, "Druh@$&úkonu", C},
    {"DruhPohybu", 49, "Druh@$&Pohybu", C},
    {"Vykon", 49, "Vykon@$&", C},
    {"PodVykon", 49, "Pod@$&vykon", C},
    {"Rok", 49, "Rok@$&", C},
    {"Mesic", 49, "Měsíc@$&", C},
    {"Den", 49, "Den@$&", C},
    {"Drevina", 49, "Dřevina@$&", C},
    {"JeMZD", 49, "melior.@$&dřev.", C},
    {"Plocha", 49, "Plocha@$&", C},
    {"Mnozstvi", 49, "Množství@$&", C},
    {"Poznamka", 203, "Poznámka:", L},
    {"NazevCinnosti", 84, "Název@$&činnosti", L},
    {"PrirustekHoliny", 70, "Přírůstek@$&holiny", C},
    {"Srafa", 70, "Šrafa@$&pro mapu", C},
};

// A missing element reads as empty text, so callers can pass any level of the current position
// without checking it first.
QString Oznaceni(TObecnyLesniPrvek* e, const char* property)
{
    return e ? e->GetPropertyStringByName(QLatin1String(property)) : QString();
}

// The two balance reports of the page "Sestavy": the stored query run over
// the unit and the report template filled from its result.
struct TSestavaBilanci {
    const char* dotaz;    // the stored query "<dotaz>.kvr"
    const char* sablona;  // the template "<sablona>.xltx", its macro "<sablona>!Start"
};
// The template name also forms the macro name, so changing it here changes both the file looked
// for and the name the builder is registered under.
const TSestavaBilanci kBilance {"SouhrnSest", "Souhrnsest"};
const TSestavaBilanci kPocatecniStav {"pestcinost", "SesPocStav"};

// Decides how SestavBilanci writes a field: these types go into the sheet as numbers, anything
// else as trimmed text.
bool JeCiselne(dx::tables::TFieldType typ)
{
    using enum dx::tables::TFieldType;
    return typ == ftSmallint || typ == ftInteger || typ == ftLargeint || typ == ftFloat || typ == ftCurrency
        || typ == ftBCD;
}

// The numeric types of JeCiselne without the integer ones. Only these get a total in the row
// "Celkem", which keeps sums of codes and ages out of the report.
bool JeDesetinne(dx::tables::TFieldType typ)
{
    using enum dx::tables::TFieldType;
    return typ == ftFloat || typ == ftCurrency || typ == ftBCD;
}

// The builder that stands for the macro "Start" of both balance templates:
// it reads the dBase result table named in the cell "VysledekDotazu" and
// writes its rows from the name "Zacatek" down (numbers as numbers, texts
// trimmed), then a row "Celkem" with the sums of the decimal fields (the
// areas and quantities; the codes and ages are not summed) and a row
// "Počet řádků" with the count of rows. A missing result leaves the line
// "(výsledek chybí)".
void SestavBilanci(dx::workbook::TWorkbook& kniha)
{
    const int list = kniha.requireSheet(dx::workbook::kReportSheet);
    int radek = 0, sloupec = 0, r = 0, c = 0;
    // Without the start name there is no place even for the note about a missing result, so this
    // case throws instead of writing something.
    if (!kniha.findName(QStringLiteral("Zacatek"), radek, sloupec))
        throw dx::workbook::EWorkbookError(QStringLiteral("Šablona sestavy nemá název Zacatek."));
    QString soubor;
    // A template without this name leaves the path empty and so ends in the same branch as a
    // result file that does not exist.
    if (kniha.findName(QStringLiteral("VysledekDotazu"), r, c)) soubor = kniha.cellText(list, r, c).trimmed();
    if (soubor.isEmpty() || !QFileInfo(soubor).isFile()) {
        kniha.setText(list, radek, sloupec, QStringLiteral("(výsledek chybí)"));
        return;
    }
    dx::tables::TTable tabulka;
    // For a dBase table the folder plays the part of the database and the file name that of the
    // table, so the path from the cell is split in two.
    tabulka.SetDatabaseName(QFileInfo(soubor).path());
    tabulka.SetTableName(QFileInfo(soubor).fileName());
    tabulka.SetReadOnly(true);
    tabulka.Open();
    const int poli = tabulka.FieldCount();
    std::vector<dx::tables::TFieldType> typy;
    for (int i = 0; i < poli; ++i) typy.push_back(tabulka.Fields(i).DataType());
    // Sums are gathered for every numeric field, integers included; the choice of which ones to
    // print is made after the loop.
    std::vector<double> soucty(size_t(poli), 0.0);
    int pocet = 0;
    // The sheet row advances with the record, so after the loop it stands on the first free row.
    // With "Zacatek" in row 5 and three records, the data fill rows 5 to 7, "Celkem" goes to row 8
    // and the count to row 9. An empty table puts "Celkem" straight into row 5.
    for (tabulka.First(); !tabulka.Eof(); tabulka.Next(), ++radek, ++pocet) {
        for (int i = 0; i < poli; ++i) {
            dx::tables::TField& pole = tabulka.Fields(i);
            // A null field leaves the cell as the template has it and adds nothing to the sum, so
            // it is not shown as a zero.
            if (pole.IsNull()) continue;
            if (JeCiselne(typy[size_t(i)])) {
                kniha.setNumber(list, radek, sloupec + i, pole.AsFloat());
                soucty[size_t(i)] += pole.AsFloat();
            } else if (const QString text = pole.AsString().trimmed(); !text.isEmpty()) {
                kniha.setText(list, radek, sloupec + i, text);
            }
        }
    }
    tabulka.Close();
    kniha.setText(list, radek, sloupec, QStringLiteral("Celkem"));
    // Starts at the second field because the first column of this row already holds the label; a
    // decimal first field gets no total.
    for (int i = 1; i < poli; ++i)
        if (JeDesetinne(typy[size_t(i)])) kniha.setNumber(list, radek, sloupec + i, soucty[size_t(i)]);
    ++radek;
    kniha.setText(list, radek, sloupec, QStringLiteral("Počet řádků"));
    kniha.setNumber(list, radek, sloupec + 1, pocet);
}

// Gives the key under which the builder is registered, for example "Souhrnsest!Start".
// SestavaBilanci puts together the same text when it runs the macro, so the two must stay in step.
QString MakroSestavy(const TSestavaBilanci& sestava)
{
    return QLatin1String(sestava.sablona) + QStringLiteral("!Start");
}

}  // namespace

// m_prazdna is the empty set the grids show while no record book is attached, so they do not have
// to point at the rows of a unit.
TKartaEvidence::TKartaEvidence(TKontextKarty& k, QWidget* parent)
    : TKarta(k, "TabSEvidence", kEvidence, parent), m_prazdna(std::make_unique<TRadekLHEvidenceMN>())
{
    // Button names paired with their handlers. A button the layout lacks is skipped below, and
    // each handler runs through Prikaz.
    const std::pair<const char*, void (TKartaEvidence::*)()> buttons[] = {
        {"ButEdLhEdit", &TKartaEvidence::ButEdLhEditClick},
        {"ButPridLHEdleCis", &TKartaEvidence::ButPridLHEdleCisClick},
        {"ButUberLHEvid", &TKartaEvidence::ButUberLHEvidClick},
        {"ButKopirujLHEvid", &TKartaEvidence::ButKopirujLHEvidClick},
        {"ButPripSoub", &TKartaEvidence::ButPripSoubClick},
        {"Button9", &TKartaEvidence::Button9Click},
        {"Button14", &TKartaEvidence::Button14Click},
        {"ButBilSest", &TKartaEvidence::ButBilSestClick},
        {"Button15", &TKartaEvidence::Button15Click},
    };
    for (const auto& [name, handler] : buttons)
        if (QPushButton* button = Tlacitko(name))
            connect(button, &QPushButton::clicked, this,
                [this, handler] { Prikaz([&] { (this->*handler)(); }); });
    // textActivated comes from a choice by the user, not from setCurrentText, so showing the order
    // in the box does not sort the book again.
    if (QComboBox* box = CbTridEvid())
        connect(box, &QComboBox::textActivated, this, [this] { Prikaz([this] { CbTridEvidChange(); }); });
    // currentChanged is emitted after the switch, so the handler already sees the new page as the
    // active one.
    if (auto* pages = Najdi<QTabWidget>("PagConLHEvid"))
        connect(
            pages, &QTabWidget::currentChanged, this, [this] { Prikaz([this] { PagConLHEvidChange(); }); });
    // textChanged also fires on setText, which is how the year filled in by pripravTlacitkaSablon
    // reaches m_rokSestav without further code.
    if (auto* rok = Najdi<QLineEdit>("EdRok"))
        connect(rok, &QLineEdit::textChanged, this, [this] { EdRokChange(); });
    // Both template macros lead to the same builder. They are registered here so that the names
    // are known before either report button can be used.
    for (const TSestavaBilanci* sestava : {&kBilance, &kPocatecniStav})
        dx::workbook::ExcelRegisterMacro(MakroSestavy(*sestava), SestavBilanci);
    // The program folder and the opening of documents are held as callables, so they can be
    // replaced from outside. The places that use them check for an empty one.
    SlozkaProgramu = dx::workbook::ReportProgramFolder;
    OtevriSestavu = dx::office::ShowDocument;
}

TKartaEvidence::~TKartaEvidence()
{
    // The grids may outlive the tab's empty set for a moment: they let go of it.
    for (int i = 0; i < 5; ++i)
        if (TStringGridMuj* g = Grid(i); g && g->ObLesMN() == m_prazdna.get()) g->SetObLesMN(nullptr);
}

QPushButton* TKartaEvidence::Tlacitko(const char* name) const { return Najdi<QPushButton>(name); }
QComboBox* TKartaEvidence::CbTridEvid() const { return Najdi<QComboBox>("CbTridEvid"); }
// Searches by name on each call instead of keeping a pointer. An index out of range or a grid not
// made yet gives null.
TStringGridMuj* TKartaEvidence::Grid(int i) const
{
    return i >= 0 && i < 5 ? Najdi<TStringGridMuj>(kGridy[i].grid) : nullptr;
}

// Null when there is no current unit, no list item for it, or that item has no LHEvidence_SC. The
// commands below start with this test, and a non-null result also means that the unit exists.
TRadekLHEvidenceMN* TKartaEvidence::Kniha() const
{
    TLesniCelek* celek = Kontext().Zaznamy().celek;
    TpolozkaSeznamuCelku* item = celek ? celek->PolozkaSeznamuCelkuOdkudPochazi() : nullptr;
    if (!item || !item->LHEvidence_SC) return nullptr;
    return celek->RadekLHEvidenceMN();
}

// Does its work once and is called at the start of whatever needs the grids. It returns false
// while any of them is missing, and a later call tries again.
bool TKartaEvidence::PripravGridy()
{
    if (m_gridyPripraveny) return true;
    // All five are checked before the first is changed, so a call that comes too early leaves no
    // grid half prepared.
    for (int i = 0; i < 5; ++i)
        if (!Grid(i)) return false;  // the window has not made them yet
    for (int i = 0; i < 5; ++i) {
        TStringGridMuj* g = Grid(i);
        QFont osm = g->font();
        osm.setPointSize(8);
        g->setFont(osm);
        g->SetPrvniRadaHeigth(30);
        g->SetZobrazeniGridu(vybranePole);
        g->SetObLesMN(m_prazdna.get());
        g->SetMenitRowHeights(true);
        if (i > 0) {
            const QString druh = QLatin1String(kGridy[i].druh);
            // The letter is captured by value because the filter outlives this loop. A row whose
            // DruhUkonu matches none of the four letters is seen only on the page of all rows.
            g->FiltrRadku = [druh](TElement* e) {
                return e && e->GetPropertyStringByName(QStringLiteral("DruhUkonu")) == druh;
            };
        }
        g->NastavGrid();
        NastavSloupce(g, kSloupce);
        g->PripravZobrazeniGridu();
        g->MnozinuDoGridu();
    }
    // Set last, so if an exception breaks the setup, the next call starts it again from the
    // beginning.
    m_gridyPripraveny = true;
    return true;
}

// There is no separate flag for edit mode: it is on while the delete button is not hidden.
// isHidden is used because isVisible would also be false when the whole tab is merely out of view,
// and Uloz would then skip the save.
bool TKartaEvidence::EditaceZapnuta() const
{
    QPushButton* b = Tlacitko("ButUberLHEvid");
    return b && !b->isHidden();
}

// Null on the pages without a records grid, such as the balance, the queries and the reports, so
// callers have to check it.
TStringGridMuj* TKartaEvidence::PagConLHEvidActivePage() const
{
    auto* pages = Najdi<QTabWidget>("PagConLHEvid");
    QWidget* page = pages ? pages->currentWidget() : nullptr;
    if (!page) return nullptr;
    for (int i = 0; i < 5; ++i)
        if (page->objectName() == QLatin1String(kGridy[i].stranka)) return Grid(i);
    return nullptr;
}

// Gives "T" on the page TabSEvTez, for example. The result is empty on the page of all rows and
// also on pages without a grid, and callers treat these two cases alike.
QString TKartaEvidence::DruhStranky() const
{
    TStringGridMuj* g = PagConLHEvidActivePage();
    for (int i = 1; i < 5; ++i)
        if (g && g == Grid(i)) return QLatin1String(kGridy[i].druh);
    return {};
}

// Puts the empty set into the grids and refills them, so that they no longer show or point at rows
// of the records being detached.
void TKartaEvidence::OdpojZaznamy()
{
    TKarta::OdpojZaznamy();
    if (!PripravGridy()) return;
    for (int i = 0; i < 5; ++i) {
        Grid(i)->SetObLesMN(m_prazdna.get());
        Grid(i)->MnozinuDoGridu();
    }
}

// Does nothing without a book, so the grids keep what they show; emptying them is the job of
// OdpojZaznamy.
void TKartaEvidence::prezobrEvidenci()
{
    if (!PripravGridy()) return;
    TRadekLHEvidenceMN* kniha = Kniha();
    if (!kniha) return;
    TStringGridMuj* vse = Grid(0);
    vse->SetObLesMN(kniha);
    vse->MnozinuDoGridu();
    if (QComboBox* box = CbTridEvid()) {
        // The box is only brought in line with the order the book already has, and blocked signals
        // keep that from being taken for a new choice.
        const QSignalBlocker blocker(box);
        box->setCurrentText(TextTrideni(kniha->Druhtrideni));
    }
    // Each kind grid shows the rows of its kind.
    for (int i = 1; i < 5; ++i) {
        TStringGridMuj* g = Grid(i);
        g->SetObLesMN(kniha);
        g->MnozinuDoGridu();
    }
    // Runs after the refill because it depends on how many rows each grid now has.
    EvidenciPrezobraz();
}

// Editing needs three things together: a book, a book that is not read-only, and edit mode
// switched on. It must be called again whenever one of them or the row count changes.
void TKartaEvidence::EvidenciPrezobraz()
{
    TRadekLHEvidenceMN* kniha = Kniha();
    const bool pouzeCteni = !kniha || kniha->PouzeCteni() || !EditaceZapnuta();
    for (int i = 0; i < 5; ++i) {
        TStringGridMuj* g = Grid(i);
        if (!g) continue;
        // Row 0 is the heading, so a count of 1 means a grid without records. Such a grid gets
        // neither a selection nor editing.
        const bool radky = g->RowCount() > 1;
        g->SetZobrazeniGridu(radky ? vybranePole : nic);
        g->SetEditing(radky && !pouzeCteni);
    }
}

// Run before the book is sorted or loaded again, while the grids still correspond to the rows they
// were filled from.
void TKartaEvidence::EvidenciZGridu()
{
    if (!PripravGridy()) return;
    for (int i = 0; i < 5; ++i) Grid(i)->MnozinuZGridu();
}

// Makes the record nearest to the current forest position the current one of the book. On a kind
// page it also marks the rows of that kind.
void TKartaEvidence::nastavAktualniLHEvidence()
{
    TRadekLHEvidenceMN* kniha = Kniha();
    if (!kniha) return;
    // The current position, read without making a record for a level that
    // has none (its designation is then empty).
    const TAktualniZaznamy z = Kontext().Zaznamy();
    const qint32 odd = z.oddeleni ? z.oddeleni->GetPropertyIntByName(QStringLiteral("ODD")) : 0;
    // The key is joined with "-" to have the same form as the property it is compared with in the
    // search below. Levels without a current record give empty parts.
    const QString key = FormRecordBookKey(odd, Oznaceni(z.dilec, "DIL"), Oznaceni(z.porost, "POR"),
        Oznaceni(z.skupina, "PSK"), Oznaceni(z.etaz, "ETAZ"), QLatin1Char('-'));
    // This search relies on the book being ordered by that property and gives the nearest row, not
    // necessarily an equal one.
    int i = kniha->GetIndexNejblizsihoPrvkuPodleSetridenePropertyString(
        QStringLiteral("OddDilPorPskEtMinus"), key);
    const QString druh = DruhStranky();
    if (!druh.isEmpty()) {
        i = kniha->GetNejblizsiPredchazejiciIndexHledaneHodnoty(QStringLiteral("DruhUkonu"), druh, i);
        // The row found may still be of another kind. On the page "T" an index that lands on a "Z"
        // row is turned into -1, which leaves the book without a current record.
        if (i >= 0 && i < kniha->Count()
            && kniha->Get(i)->GetPropertyStringByName(QStringLiteral("DruhUkonu")) != druh)
            i = -1;
    }
    // The range check also covers an empty book, where the current record becomes null.
    kniha->SetAktualniPrvek(i >= 0 && i < kniha->Count() ? kniha->Get(i) : nullptr);
    // Rows of the page's kind are selected and the others deselected. On the page of all rows the
    // selection stays as it was.
    if (!druh.isEmpty())
        for (int r = 0; r < kniha->Count(); ++r)
            if (TRadekLHEvidence* row = kniha->At(r))
                row->SetSelekt(row->GetPropertyStringByName(QStringLiteral("DruhUkonu")) == druh);
}

// The opposite direction to nastavAktualniLHEvidence: the row chosen in the grid sets the forest
// position. It acts only if the user has been choosing in the grid, so just opening a page does
// not move the position.
void TKartaEvidence::nastavOddDilPorPSKEtDlePagConLHEvid()
{
    TStringGridMuj* g = PagConLHEvidActivePage();
    if (!g || !g->VybiraloSe() || g->LRow() < 1) return;
    g->DoExitPublic();
    auto* row = dynamic_cast<TRadekLHEvidence*>(g->RowElement(g->LRow()));
    if (!row) return;
    // The position is looked up by designations. The department is a number in the row and is
    // turned into text, while the lower levels are read as text properties.
    Kontext().NastavPodleKodu(QString::number(row->m_c.FODD), Oznaceni(row, "DIL"), Oznaceni(row, "POR"),
        Oznaceni(row, "PSK"), Oznaceni(row, "ETAZ"));
    Kontext().Repaint();
}

void TKartaEvidence::PagConLHEvidChanging()
{
    // Must run before the tab switches, because it takes the row from whichever page is active at
    // the moment.
    nastavOddDilPorPSKEtDlePagConLHEvid();
    Kontext().PreZobraz();
}

void TKartaEvidence::PagConLHEvidChange()
{
    // The page of letters is prepared when it is first shown. It has no records grid, so the
    // method ends at the null check below.
    if (auto* pages = Najdi<QTabWidget>("PagConLHEvid"); pages && pages->currentWidget()
        && pages->currentWidget()->objectName() == QLatin1String("TabSSestWord"))
        pripravTlacitkaSablon();
    TStringGridMuj* g = PagConLHEvidActivePage();
    if (!g) return;
    // Forgets earlier choosing in this grid, so leaving the page again without picking a row keeps
    // the position unchanged.
    g->SetVybiraloSe(false);
    if (g->RowCount() > 1 && isVisible()) g->setFocus();
    nastavAktualniLHEvidence();
    prezobrEvidenci();
    g->prekresli();
}

// The position is taken over first, then the open cell is finished, and saving comes last so that
// the final edit is included. Leaving the tab is never refused.
bool TKartaEvidence::Opust()
{
    nastavOddDilPorPSKEtDlePagConLHEvid();
    if (TStringGridMuj* g = PagConLHEvidActivePage(); g && g->RowCount() > 1) g->CellDoPropert();
    Uloz();
    return true;
}

void TKartaEvidence::Vstup()
{
    nastavAktualniLHEvidence();
    Kontext().PreZobraz();
}

void TKartaEvidence::Uloz()
{
    // Saved only while the user edits the records: a book made empty for a
    // unit without a records file is writable, and is not written (nor its
    // share lock taken) by merely looking at the tab.
    TRadekLHEvidenceMN* kniha = Kniha();
    if (!kniha || kniha->PouzeCteni() || !EditaceZapnuta()) return;
    // The unit needs no check of its own, since Kniha() returns a book only when there is one.
    Kontext().Zaznamy().celek->UlozRadekLHEvidence();
}

// Finishes open cells before the rows are changed by a command. On the page of all rows that is
// the first grid, on a kind page all four kind grids; grids with just the heading are passed over.
void TKartaEvidence::DokonciEditace()
{
    if (!PripravGridy()) return;
    if (DruhStranky().isEmpty()) {
        if (Grid(0)->RowCount() > 1) Grid(0)->CellDoPropert();
        return;
    }
    for (int i = 1; i < 5; ++i)
        if (Grid(i)->RowCount() > 1) Grid(i)->CellDoPropert();
}

// ---- the commands --------------------------------------------------------------------

void TKartaEvidence::ButEdLhEditClick()
{
    // One button switches edit mode both ways: off with a final save, on with the rows loaded
    // again from the file.
    TRadekLHEvidenceMN* kniha = Kniha();
    QPushButton* edit = Tlacitko("ButEdLhEdit");
    if (!kniha || !edit || !PripravGridy()) return;
    // Marks the stage for the error message: 1 before the choice, 2 switching off, 3 switching on,
    // 4 loading the rows, 5 showing them. "Pozor 4" thus points to a failure while the rows were
    // being handed over or loaded.
    int krok = 1;
    try {
        kniha->SetAktualniPrvek(nullptr);
        // Hidden before events are processed, so that a second click cannot start the switch again
        // in the middle of this one.
        edit->hide();
        QApplication::processEvents();
        if (EditaceZapnuta()) {
            krok = 2;
            if (TStringGridMuj* g = PagConLHEvidActivePage(); g && g->RowCount() > 1) g->CellDoPropert();
            // Has to come before the buttons are hidden: Uloz asks EditaceZapnuta, which would
            // then be false, and the last changes would not be written.
            Uloz();
            edit->setText(QStringLiteral("Editaci LHE povolit"));
            edit->setToolTip(
                QString::fromUtf8("Pokud povolíte editaci, bude se LHE ukládat při opuštění karty "
                                  "\"Les.hosp.evid.\", vznikne tam prodleva."));
            for (const char* b : {"ButUberLHEvid", "ButPridLHEdleCis", "ButKopirujLHEvid"})
                Tlacitko(b)->hide();
            for (int i = 0; i < 5; ++i) Grid(i)->SetPouzeCteni(true);
        } else {
            krok = 3;
            for (int i = 0; i < 5; ++i) Grid(i)->SetPouzeCteni(false);
            // With a read-only book the three buttons stay hidden, so edit mode remains off and
            // EvidenciPrezobraz turns editing off in the grids.
            if (!kniha->PouzeCteni()) {
                edit->setText(QStringLiteral("Editaci LHE zakázat"));
                edit->setToolTip(
                    QString::fromUtf8("Pokud zakážete editaci, nebudou se LHE ukládat při opuštění "
                                      "karty \"Les.hosp.evid.\". Zmizí prodleva."));
                // Showing these buttons is what switches edit mode on, as EditaceZapnuta looks at
                // one of them.
                for (const char* b : {"ButUberLHEvid", "ButPridLHEdleCis", "ButKopirujLHEvid"})
                    Tlacitko(b)->show();
                krok = 4;
                EvidenciZGridu();
                // The rows as the file has them now, writable.
                TLesniCelek* celek = Kontext().Zaznamy().celek;
                celek->NactiRadekLHEvidence();
                krok = 5;
                // Asks Kniha() for the book anew. The pointer taken at the start is not used after
                // the loading, which may have replaced the set.
                prezobrEvidenci();
                for (int i = 0; i < 5; ++i) Grid(i)->SetPouzeCteni(false);
                Kontext().PreZobraz();
            }
        }
    } catch (const std::exception&) {
        dx::ui::ui().message(QStringLiteral("Pozor ") + QString::number(krok), dx::ui::MessageKind::Error);
    }
    // Reached after an exception as well: editing is worked out from the buttons as they now
    // stand, and the switch button comes back so the user can try again.
    EvidenciPrezobraz();
    edit->show();
    QApplication::processEvents();
}

// Adds a row from three sources: the numbers come from the chosen code row, the place from the
// current forest position, and the dates from the clock.
void TKartaEvidence::ButPridLHEdleCisClick()
{
    TRadekLHEvidenceMN* kniha = Kniha();
    if (!kniha) return;
    DokonciEditace();
    auto* tabulka = dynamic_cast<dx::tables::TTable*>(kniha->ciselVykonPodVykon.DataSet());
    if (!tabulka) {
        dx::ui::ui().message(QString::fromUtf8("Číselník výkonů evidence (CisEvid.DB) nebyl nalezen."),
            dx::ui::MessageKind::Warning);
        return;
    }
    TFVybLHEvid picker(this);
    // The dialog opens its own table over the same file, so moving about in it does not shift the
    // position of the book's code table.
    picker.Table1()->SetDatabaseName(tabulka->DatabaseName());
    picker.Table1()->SetTableName(tabulka->TableName());
    picker.Table1()->Open();
    picker.exec();
    if (!picker.vybrat) return;
    // The numbers of the code row as they are: a decimal point is never
    // dropped, a sign never lost.
    const dx::tables::TTable* t = picker.Table1();
    const std::optional<qint32> vykon = CeleCislo(t->FieldByName(QStringLiteral("Vykon")).Value());
    const std::optional<qint32> podVykon = CeleCislo(t->FieldByName(QStringLiteral("PodVykon")).Value());
    const std::optional<qint32> prirHol = CeleCislo(t->FieldByName(QStringLiteral("PrirHol")).Value());
    // All three numbers are needed. If one is missing, the user is told and nothing is added,
    // rather than a row with a made-up zero.
    if (!vykon || !podVykon || !prirHol) {
        dx::ui::ui().message(
            QString::fromUtf8("Řádek číselníku nemá celá čísla výkonu, podvýkonu a přírůstku "
                              "holiny; řádek evidence nebyl přidán."),
            dx::ui::MessageKind::Warning);
        return;
    }
    const TAktualniZaznamy z = Kontext().Zaznamy();
    auto* row = new TRadekLHEvidence();
    row->m_c.FODD = z.oddeleni ? z.oddeleni->GetPropertyIntByName(QStringLiteral("ODD")) : 0;
    row->Texts().Set(TRadek_FDIL, Oznaceni(z.dilec, "DIL"));
    row->Texts().Set(TRadek_FPOR, Oznaceni(z.porost, "POR"));
    // The group is filled in only if the stand has groups, and the storey only if that group has
    // storeys; otherwise those designations are not set.
    if (z.porost && z.porost->PorostniSkupinaMN()->Count() > 0 && z.skupina) {
        row->Texts().Set(TRadek_FPSK, Oznaceni(z.skupina, "PSK"));
        if (z.skupina->EtazMN()->Count() > 0 && z.etaz)
            row->Texts().Set(TRadek_FETAZ, Oznaceni(z.etaz, "ETAZ"));
    }
    if (z.porost) {
        row->Texts().Set(TRadek_FMAJ_KOD, Oznaceni(z.porost, "MAJ_KOD"));
        row->m_c.FMAJ_DRUH = z.porost->GetPropertyIntByName(QStringLiteral("MAJ_DRUH"));
    }
    const QString druh = DruhStranky();
    // From the page of all rows the kind is a single space. It matches no kind filter, so the row
    // shows only on that page until a kind is entered.
    row->Texts().Set(TRadek_FDruhUkonu, druh.isEmpty() ? QStringLiteral(" ") : druh);
    row->m_c.FVykon = *vykon;
    row->m_c.FPodVykon = *podVykon;
    row->m_c.FPrirustekHoliny = *prirHol;
    const QDate dnes = QDate::currentDate();
    const QTime ted = QTime::currentTime();
    // The row keeps two dates, that of the work and that of the entry. Both start as today and are
    // separate fields, so one can change without the other.
    row->m_c.FRok = row->m_c.FRokZadani = dnes.year();
    row->m_c.FMesic = row->m_c.FMesicZadani = dnes.month();
    row->m_c.FDen = row->m_c.FDenZadani = dnes.day();
    row->m_c.FZadaniHodina = ted.hour();
    row->m_c.FZadaniMinuta = ted.minute();
    row->m_c.FZadaniVterina = ted.second();
    // The name starts from the count plus one, so with 3 rows it is made from "4". If it is taken,
    // for instance after a deletion, underscores are added until it is free.
    row->SetName(kniha->JmenoProKlic(QString::number(kniha->Count() + 1)));
    while (kniha->FindElementName(row->GetName())) row->SetName(row->GetName() + QLatin1Char('_'));
    // The row is inserted according to the book's current order instead of at the end. This
    // command does not save by itself; Opust does that when the tab is left.
    VlozDleTrideni(*kniha, row);
    Kontext().PreZobraz();
}

void TKartaEvidence::ButUberLHEvidClick()
{
    TStringGridMuj* g = PagConLHEvidActivePage();
    if (!g || !Kniha()) return;
    // Row 0 is the heading, so a selection there counts as no record, the same as a grid without
    // rows.
    if (g->RowCount() <= 1 || g->LRow() < 1) {
        dx::ui::ui().message(QString::fromUtf8(kNeniRadek));
        return;
    }
    auto* row = dynamic_cast<TRadekLHEvidence*>(g->RowElement(g->LRow()));
    if (!row) return;
    if (!dx::ui::ui().askYesNo(QString::fromUtf8("Mám opravdu smazat řádek evidence :\n")
                + row->OddDilPorPskEt() + QStringLiteral("\n"),
            QStringLiteral("Dotaz:")))
        return;
    g->SmazRadek();
    Kontext().PreZobraz();
    // Passes the edit mode test in Uloz, because the button that starts this command is the very
    // one whose visibility marks edit mode.
    Uloz();
}

void TKartaEvidence::ButKopirujLHEvidClick()
{
    TStringGridMuj* g = PagConLHEvidActivePage();
    if (!g || !Kniha()) return;
    if (g->RowCount() <= 1 || g->LRow() < 1) {
        dx::ui::ui().message(QString::fromUtf8(kNeniRadek));
        return;
    }
    g->ZkopirujRadek();
    g->prekresli();
    Uloz();
}

void TKartaEvidence::CbTridEvidChange()
{
    TRadekLHEvidenceMN* kniha = Kniha();
    QComboBox* box = CbTridEvid();
    if (!kniha || !box) return;
    // A text that is not one of the known orders gives no value, and the book then stays as it is.
    const std::optional<TtrideniEvidence> order = TrideniZTextu(box->currentText());
    if (!order) return;
    const bool pouzeCteni = kniha->PouzeCteni();
    // Comes before the sort, so the grids hand over their contents while their rows still match
    // the order of the book.
    EvidenciZGridu();
    Setrid(*kniha, *order);
    // If the sort has left the book's read-only state different, the state from before it is put
    // back through the grids.
    if (kniha->PouzeCteni() != pouzeCteni)
        for (int i = 0; i < 5; ++i) Grid(i)->SetPouzeCteni(pouzeCteni);
    prezobrEvidenci();
    Kontext().Repaint();
}

void TKartaEvidence::ButPripSoubClick()
{
    TRadekLHEvidenceMN* kniha = Kniha();
    if (!kniha) return;
    const QString path = dx::sources::AskFilePath(QStringLiteral("C:\\"),
        QStringLiteral("Najdi přihrávaný soubor evidence"), QStringLiteral("*.kvr"), 0);
    // Shown before the test for a cancelled choice, so the text that stands for "nothing chosen"
    // reaches the user too.
    dx::ui::ui().message(path);
    if (path == QLatin1String(dx::sources::kNicSeNevybralo)) return;
    // The loaded set is owned here and released at the end of the method, and radky is just a
    // typed view of it. A file holding another kind of set fails the cast and is reported.
    std::unique_ptr<TLesniMnozina> loaded(LoadSharedMnozina(path));
    auto* radky = dynamic_cast<TRadekLHEvidenceMN*>(loaded.get());
    if (!radky) {
        dx::ui::ui().message(QString::fromUtf8("Soubor \"%1\" neobsahuje řádky evidence.").arg(path),
            dx::ui::MessageKind::Warning);
        return;
    }
    radky->SetName(QStringLiteral("Nacteny"));
    PripojRadky(*kniha, *radky);
    Kontext().PreZobraz();
}

void TKartaEvidence::Button9Click()
{
    TRadekLHEvidenceMN* kniha = Kniha();
    if (!kniha) return;
    // Works from the rows in memory, so edits not yet saved to the records file count too. The
    // table goes to the unit's shared folder.
    ZapisBilanciHolin(BilanceHolin(*kniha), Kontext().Zaznamy().celek->AdresarSpolecnychPomDat());
    dx::ui::ui().message(QStringLiteral("Aktualizace bilance holin provedena"));
}

// ---- the page "Sestavy": the report year and the letters -------------------------------------

void TKartaEvidence::EdRokChange()
{
    auto* rok = Najdi<QLineEdit>("EdRok");
    // Zero stands for no year, and SestavaBilanci then leaves the year cell empty.
    m_rokSestav = rok ? DigitsToIntSafe(rok->text()) : 0;
}

QString TKartaEvidence::SlozkaSpolecnych() const
{
    // The folder the unit's forest records and their balance table live in.
    TLesniCelek* celek = Kontext().Zaznamy().celek;
    // Empty text means there is no unit or no folder. Callers test for that and choose a
    // substitute of their own.
    return celek ? celek->AdresarSpolecnychPomDat().trimmed() : QString();
}

QString TKartaEvidence::SlozkaSablon() const
{
    return QDir(SlozkaProgramu ? SlozkaProgramu() : dx::workbook::ReportProgramFolder())
        .filePath(QStringLiteral("sablony"));
}

namespace {

// Where the first row of buttons in a group box starts: a little below
// where the style puts the contents of a group box (under its title, at the
// top of its frame; its font may be taller than the original look's), never
// higher than that look put it.
int PodTitulkem(const QGroupBox& skupina) { return std::max(12, skupina.contentsRect().top() + 4); }

}  // namespace

// Fills in today's date and makes one button per letter template. A year already filled in is the
// sign that this has been done.
void TKartaEvidence::pripravTlacitkaSablon()
{
    auto* rok = Najdi<QLineEdit>("EdRok");
    auto* mesic = Najdi<QLineEdit>("Edmesic");
    auto* den = Najdi<QLineEdit>("EdDen");
    auto* skupina = Najdi<QGroupBox>("GroupSestWord");
    if (!rok || !mesic || !den || !skupina) return;
    // The page has been prepared before.
    if (!QString(rok->text()).remove(QLatin1Char(' ')).isEmpty()) return;
    const QDate dnes = QDate::currentDate();
    // Setting the text also calls EdRokChange, so the year for the balance reports is set at the
    // same moment.
    rok->setText(QString::number(dnes.year()));
    mesic->setText(QString::number(dnes.month()));
    den->setText(QString::number(dnes.day()));
    const QStringList sablony = dx::letters::LetterTemplates(SlozkaSablon());
    for (int i = 0; i < sablony.size(); ++i) {
        // The group box is the parent and so owns the button. The caption is the template's file
        // name, which the click later passes on to find the template.
        auto* b = new QPushButton(QFileInfo(sablony[i]).fileName(), skupina);
        b->setObjectName(QStringLiteral("butword") + QString::number(i));
        const dx::letters::TButtonPlace misto
            = dx::letters::TemplateButtonPlace(i, skupina->height(), PodTitulkem(*skupina));
        b->setGeometry(
            misto.left, misto.top, dx::letters::kTemplateButtonWidth, dx::letters::kTemplateButtonHeight);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        b->show();
        connect(
            b, &QPushButton::clicked, this, [this, b] { Prikaz([this, b] { ButWordClick(b->text()); }); });
    }
}

// Gathers all that a letter may draw on into one request and passes it on: folders, current
// records, owners, dates and a way to get maps.
dx::letters::TLetterResult TKartaEvidence::ButWordClick(const QString& sablona)
{
    const TAktualniZaznamy z = Kontext().Zaznamy();
    dx::letters::TLetterRequest pozadavek;
    pozadavek.templateFolder = SlozkaSablon();
    pozadavek.caption = sablona;
    // Letters go beside the unit's reports, in the folder "vypocty" of its
    // shared auxiliary folder (of the program's folder without a unit).
    const QString spolecne = SlozkaSpolecnych();
    pozadavek.outFolder
        = QDir(spolecne.isEmpty() ? (SlozkaProgramu ? SlozkaProgramu() : QString()) : spolecne)
              .filePath(QStringLiteral("vypocty"));
    // The fields read the flat row of the current records, then the owner
    // selected in the unit's owners.
    std::unique_ptr<TLHCPrezCele> radek;
    // The request holds a plain pointer to this row. The row is declared outside the block so that
    // it lives until the letter is finished.
    if (z.lhc) {
        radek = std::make_unique<TLHCPrezCele>();
        radek->SetLHCpc(z.lhc);
        pozadavek.records << radek.get();
    }
    TmajetkyMN* majetky = z.celek ? z.celek->CiselKavra()->majetkyMN() : nullptr;
    if (majetky && majetky->AktualniPrvek()) pozadavek.records << majetky->AktualniPrvek();
    pozadavek.book = Kniha();
    // The list takes in every owner of the unit, while the records above get only the selected
    // one. The loop condition also covers a unit without owners.
    for (int i = 0; majetky && i < majetky->Count(); ++i)
        if (auto* m = dynamic_cast<Tmajetky*>(majetky->Get(i))) pozadavek.owners << m;
    auto text = [this](const char* jmeno) {
        auto* e = Najdi<QLineEdit>(jmeno);
        return e ? e->text() : QString();
    };
    pozadavek.year = text("EdRok");
    pozadavek.month = text("Edmesic");
    pozadavek.day = text("EdDen");
    pozadavek.show = ZobrazitDopis;
    // A map field's map: shown at the row chosen in the records grid by the
    // map tab and exported there.
    pozadavek.map = [this](const QString& mapa, const QString& soubor) {
        nastavOddDilPorPSKEtDlePagConLHEvid();
        return Kontext().MapaDoJPG(mapa, soubor);
    };
    // The qualified name is needed, because inside the class the plain name would find this method
    // itself.
    return dx::letters::ButWordClick(pozadavek);
}

void TKartaEvidence::Button14Click()
{
    const QString spolecne = SlozkaSpolecnych();
    const QString sestavy = QDir(spolecne).filePath(QStringLiteral("sestavy"));
    QString soubor;
    {
        // The inner block destroys the dialog before the chosen report is opened; only the path is
        // carried out of it.
        TS_VyhlSoHel vyber(this);
        // Starts in "sestavy" if the unit has that folder, otherwise in the shared folder itself.
        vyber.SetAdresar(QDir(sestavy).exists() ? sestavy : spolecne);
        vyber.SetMaska(QStringLiteral("*.xlsx;*.xls"));
        vyber.exec();
        if (!vyber.vybrano) return;
        soubor = vyber.Edit1()->text();
    }
    // The path comes from a text field, so it is checked to be an existing file; otherwise nothing
    // is opened.
    if (QFileInfo(soubor).isFile() && OtevriSestavu) OtevriSestavu(soubor);
}

// ---- the balance reports -------------------------------------------------------------------

namespace {

// The user is told where a report went.
void OznamSestavu(const QString& cil)
{
    // An empty path means no report was saved, because there was no unit or something failed on
    // the way, so no success is announced.
    if (!cil.isEmpty())
        dx::ui::ui().message(
            QStringLiteral("Výsledky jsou uloženy v ") + cil, dx::ui::MessageKind::Information);
}

}  // namespace

void TKartaEvidence::ButBilSestClick() { OznamSestavu(SestavaBilanci(kBilance.dotaz, kBilance.sablona)); }

void TKartaEvidence::Button15Click()
{
    OznamSestavu(SestavaBilanci(kPocatecniStav.dotaz, kPocatecniStav.sablona));
}

QString TKartaEvidence::SouborVSestavach(const QString& jmeno, const QStringList& pripony) const
{
    // The writable root's "sestavy" first (the user's own), then the one
    // the program brings.
    const QString program = QDir(SlozkaProgramu ? SlozkaProgramu() : dx::workbook::ReportProgramFolder())
                                .filePath(QStringLiteral("sestavy"));
    // Every extension is tried in the user's folder before the program's folder is looked at, so
    // the user's own ".xlt" is preferred to a supplied ".xltx".
    for (const QString& pripona : pripony) {
        const QString vlastni = dx::paths::besideProgram(QStringLiteral("sestavy/") + jmeno + pripona);
        if (QFileInfo(vlastni).isFile()) return vlastni;
    }
    for (const QString& pripona : pripony) {
        const QString dodany = QDir(program).filePath(jmeno + pripona);
        if (QFileInfo(dodany).isFile()) return dodany;
    }
    // If nothing was found, the path the file would have with the first extension is returned, so
    // the caller still gets a definite file name to try.
    return QDir(program).filePath(jmeno + pripony.value(0));
}

// Returns the path of the saved report, or empty text if there is no unit, the template did not
// open or saving failed.
QString TKartaEvidence::SestavaBilanci(const QString& dotaz, const QString& sablona)
{
    using namespace dx::workbook;
    TLesniCelek* celek = Kontext().Zaznamy().celek;
    if (!celek) return {};
    const QString vysledek = Kontext().ProvedUlozenyDotaz(SouborVSestavach(dotaz, {QStringLiteral(".kvr")}));
    if (ExcelIsAssigned(ExcelApp)) ExcelCloseAllWorkbooks();
    // Cleared so that the check after opening speaks of this template and not of a workbook left
    // from an earlier report.
    ExcelWorkbook = {};
    // A template that cannot be opened is told by the spreadsheet routines.
    ExcelOpenTemplateWorkbook(
        SouborVSestavach(sablona, {QStringLiteral(".xltx"), QStringLiteral(".xlt")}), true);
    if (!ExcelWorkbook.book) return {};
    try {
        // A year of 2024 is written as "2024"; zero, meaning no year, is written as empty text.
        ExcelWriteTextAtNameCell(
            QStringLiteral("RokSestavy"), m_rokSestav > 0 ? QString::number(m_rokSestav) : QString());
        // Has to be written before the macro runs, because SestavBilanci learns which table to
        // read from this very cell.
        ExcelWriteTextAtNameCell(QStringLiteral("VysledekDotazu"), vysledek);
        ExcelRunMacroInApp(sablona + QStringLiteral("!Start"));
    } catch (const std::exception&) {
        // A failing builder is silent; the workbook stays as far as it got.
    }
    // The report is kept with the unit's other reports.
    QString spolecne = SlozkaSpolecnych();
    // Without a shared folder the parent of the query results folder is used. cleanPath removes a
    // trailing slash first: "C:/les/dotazy/" becomes "C:/les/dotazy", whose path is "C:/les",
    // while uncleaned it would give the folder itself.
    if (spolecne.isEmpty()) spolecne = QFileInfo(QDir::cleanPath(SlozkaVysledkuDotazu(*celek))).path();
    const QString cil = ExcelVypoctyPath(spolecne, sablona);
    try {
        ExcelSaveCurrentWorkbookAs(cil);
    } catch (const std::exception&) {
        // The failure is told here and empty text returned, so OznamSestavu does not also say that
        // the results were saved.
        dx::ui::ui().message(
            QStringLiteral("Nepodařilo se uložení do souboru ** ") + cil, dx::ui::MessageKind::Error);
        return {};
    }
    return cil;
}
