/*
 * Drives two tabs over the same rows, the decision rows of the connected unit: one spreads them
 * over four pages by kind of document, the other shows them in a single grid that checks the codes
 * typed into it. The unit is asked of the context anew in each command, because the window can
 * free or replace it in between. Rows are looked up by a key made of the position's codes, and new
 * or recoded rows are inserted by such a key so that these lookups keep working. Switching editing
 * on reloads the rows from their file, and switching it off writes them back.
 */
#include "app/mainwindow/tabdecisions.h"

#include "forest/records/decisions.h"
#include "forest/records/recordbook.h"
#include "forest/records/records.h"
#include "forest/recordwork/recordwork.h"
#include "forest/rules/codeitems.h"
#include "forest/unit/lesnicelek.h"
#include "gui/codepickers/codepickers.h"
#include "gui/grids/recordgrid.h"
#include "platform/ui/userinteraction.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <optional>

using dx::karty::NastavSloupce;
using dx::karty::Prikaz;
using dx::karty::TSloupecGridu;
using dx::recordwork::CeleCislo;
using dx::recordwork::VlozZaNejblizsi;

namespace {

using enum TDruhPrvku;

// The row property that the key lookups of the documents use. KlicPozice builds the key of the
// window's position with the same minus sign between the codes, and the two must agree, since
// TextLabeluRozhodnuti accepts a row on an exact match.
const char kKlic[] = "OddDilPorPskMinus";

// "Dokumenty": one page per kind of document, the commands below.
const TRadekRozlozeni kDokumenty[] = {
    {Stranky, "PagConDokum", "", "", {0, 24, 1330, 490}},
    {Popis, "Label14", "", "nic", {8, 4, 0, 0}},
    {Stranka, "TabSPuvRozh", "PagConDokum", "Vše", {}},
    {Skupina, "GroupDokumVse", "TabSPuvRozh", "Rozhodnutí,povolení,ostatní - dohromady", {},
        kVRozvrhu | kVyplnuje},
    {Stranka, "TabS2Rozhod", "PagConDokum", "Rozhodnutí", {}},
    {Skupina, "GroupDokumRozhod", "TabS2Rozhod", "Rozhodnutí", {}, kVRozvrhu | kVyplnuje},
    {Stranka, "TabS2Povol", "PagConDokum", "Povolení", {}},
    {Skupina, "GroupDokumPovol", "TabS2Povol", "Povolení", {}, kVRozvrhu | kVyplnuje},
    {Stranka, "TabS2Ostat", "PagConDokum", "Ostatní", {}},
    {Skupina, "GroupDokumOst", "TabS2Ostat", "Ostatní", {}, kVRozvrhu | kVyplnuje},
    {Tlacitko, "ButEdDokum", "", "Editaci dokumentů povolit", {8, 520, 200, 27}},
    {Tlacitko, "ButPridDokum", "", "Přidej dokument", {216, 520, 150, 27}, kSkryty},
    {Tlacitko, "ButUberDokum", "", "Uber dokument", {374, 520, 150, 27}, kSkryty},
    {Tlacitko, "ButRozhDoDokum", "", "Kovertuj původní rozhodnutí do dokumentů", {532, 520, 290, 27}},
};

// "Rozhodnutí".
const TRadekRozlozeni kRozhodnuti[] = {
    {Skupina, "GroupRozhod", "", "Rozhodnutí", {0, 0, 1330, 512}, kVyplnuje},
    {Tlacitko, "ButEdRozhod", "", "Editaci rozhodnutí povolit", {8, 520, 200, 27}},
    {Tlacitko, "ButPridRozh", "", "Přidej rozhodnutí", {216, 520, 150, 27}, kSkryty},
    {Tlacitko, "ButUberRozh", "", "Uber rozhodnutí", {374, 520, 150, 27}, kSkryty},
};

// Ties a grid to the page that holds it, both by object name, and to the kind code its rows must
// carry.
struct TGridDokumentu {
    const char* grid;
    const char* stranka;
    const char* druh;  // empty: every kind
};
// Index 0 must stay the page without a kind: the filters are set from index 1 on, DruhStranky
// searches from 1, and DokonciEditace treats 0 apart. The loops of the tab run to a literal 4, so
// another row here needs them changed too.
const TGridDokumentu kGridy[] = {
    {"StGrmDokumVse", "TabSPuvRozh", ""},
    {"StGrmDokumRozhod", "TabS2Rozhod", "R"},
    {"StGrmDokumPovol", "TabS2Povol", "P"},
    {"StGrmDokumOst", "TabS2Ostat", "O"},
};

// Columns shared by the four document grids; the first text of an entry is the name of the row
// property the column shows, so it must match a property of the record.
const TSloupecGridu kSloupce[] = {
    {"ODD", 42, "Oddě-@$&lení", uprostred},
    {"DIL", 21, "Dí-@$&lec", uprostred},
    {"POR", 21, "Po-@$&rost", uprostred},
    {"PSK", 56, "Porostní@$&skupina", uprostred},
    {"TypRozh_nazev", 140, "Typ@$&rozhodnutí", naLevo},
    {"CisJedn", 70, "Číslo@$&jednací", uprostred},
    {"Vec", 140, "Věc", naLevo},
    {"Zadatel", 140, "Žadatel", naLevo},
    {"Datum_Podani", 56, "Datum@$&podání", naLevo},
    {"Datum_vydani", 56, "Datum@$&vydání", naLevo},
    {"Datum_Doruceni", 56, "Datum@$&doručení", naLevo},
    {"Datum_odvolani", 56, "Datum@$&odvolání", naLevo},
    {"Datum_vyrizeni_odvolani", 56, "Datum@$&vyřízení@$&odvolání", naLevo},
    {"Datum_Pravni_moc", 56, "Právní@$&moc od:", naLevo},
    {"Poznamka", 203, "Poznámka:", naLevo},
};

void Rekni(const QString& text) { dx::ui::ui().message(text); }

// A missing record gives an empty designation, which lets the callers build keys and rows for a
// position that ends at a higher level.
QString Oznaceni(TObecnyLesniPrvek* e, const char* property)
{
    return e ? e->GetPropertyStringByName(QLatin1String(property)) : QString();
}

// The key of the window's position down to the stand group. A missing compartment counts as 0 and
// the missing levels below it as empty texts, so a key results even when no record is current.
QString KlicPozice(const TAktualniZaznamy& z)
{
    const qint32 odd = z.oddeleni ? z.oddeleni->GetPropertyIntByName(QStringLiteral("ODD")) : 0;
    return FormRecordBookKey(odd, Oznaceni(z.dilec, "DIL"), Oznaceni(z.porost, "POR"),
        Oznaceni(z.skupina, "PSK"), QString(), QLatin1Char('-'));
}

// A new row of the current position for the type chosen; none (told) when
// the type's code is no whole number.
TRadekRozhodnuti* NovyRadek(const TAktualniZaznamy& z, TTypRozhodnuti* typ)
{
    // Parsed before the row is allocated, so the early return has nothing to free.
    const std::optional<qint32> kod = CeleCislo(typ->m_texts.Get(TTypRozhodnuti::kKod));
    if (!kod) {
        Rekni(QString::fromUtf8("Kód typu \"%1\" není celé číslo; řádek nebyl přidán.")
                  .arg(typ->m_texts.Get(TTypRozhodnuti::kKod)));
        return nullptr;
    }
    // The row belongs to no set yet; the caller has to insert it into the unit's rows.
    auto* r = new TRadekRozhodnuti();
    r->m_c.FODD = z.oddeleni ? z.oddeleni->GetPropertyIntByName(QStringLiteral("ODD")) : 0;
    r->m_texts.Set(TRadekRozhodnuti::kDIL, Oznaceni(z.dilec, "DIL"));
    r->m_texts.Set(TRadekRozhodnuti::kPOR, Oznaceni(z.porost, "POR"));
    // The stand group is filled in only when the stand has groups at all and one of them is
    // current; otherwise the field keeps its initial state and the row stands for the whole stand.
    if (z.porost && z.porost->PorostniSkupinaMN()->Count() > 0 && z.skupina)
        r->m_texts.Set(TRadekRozhodnuti::kPSK, Oznaceni(z.skupina, "PSK"));
    if (z.porost) {
        r->m_texts.Set(TRadekRozhodnuti::kMAJ_KOD, Oznaceni(z.porost, "MAJ_KOD"));
        r->m_c.FMAJ_DRUH = z.porost->GetPropertyIntByName(QStringLiteral("MAJ_DRUH"));
    }
    r->m_c.FTypRozh = *kod;
    // The kind is copied from the type, and it is what the kind pages filter by, so it decides on
    // which of them the new row appears.
    r->m_texts.Set(TRadekRozhodnuti::kDruhRozh, typ->m_texts.Get(TTypRozhodnuti::kTyp_Dokum));
    return r;
}

// Gives the element the first free numbered name, counting up from one above the size of the set.
// With 5 elements it tries 6 first; if an earlier removal left the name of 6 in use, it goes on to
// 7. The element must not be in the set yet, or the count would include it.
void Pojmenuj(TLesniMnozina* set, TElement* e)
{
    for (int n = set->Count() + 1;; ++n) {
        const QString name = set->JmenoProKlic(QString::number(n));
        if (!set->FindElementName(name)) {
            e->SetName(name);
            return;
        }
    }
}

// A new row of the type the user picks, for the current position, named
// apart from the unit's rows but not yet among them; none when the user
// picks no type or its code is no whole number (told). Given a kind, the
// picker shows only the types of that kind (an empty kind: every type);
// given none, it shows the types as they are.
TRadekRozhodnuti* VyberNovyRadek(
    QWidget* parent, TLesniCelek& celek, const TAktualniZaznamy& z, const std::optional<QString>& druh)
{
    TFVybRozh picker(parent);
    picker.VytvorNastavStGrmTypRozhod();
    if (TTypRozhodnutiMN* typy = celek.CiselKavra()->TypRozhodnutiMN()) {
        if (druh) {
            // Marks the types that match the kind. With an empty kind all of them are marked,
            // which also clears what an earlier call for a single kind left behind, as the marks
            // sit on the unit's own types.
            for (int i = 0; i < typy->Count(); ++i)
                if (auto* t = dynamic_cast<TTypRozhodnuti*>(typy->Get(i)))
                    t->SetSelekt(druh->isEmpty() || t->m_texts.Get(TTypRozhodnuti::kTyp_Dokum) == *druh);
            picker.StGrmTypRozhod->SetSelektivniZobrazeni(!druh->isEmpty());
        }
        picker.StGrmTypRozhod->SetObLesMN(typy);
        picker.StGrmTypRozhod->MnozinuDoGridu();
    }
    picker.exec();
    TTypRozhodnuti* typ = picker.Vybrat ? picker.VybranyTyp() : nullptr;
    // The picker's grid is a guest on the unit's set of types, so it lets go before the picker is
    // destroyed at the end of this function. The chosen type was read beforehand and stays with
    // the set.
    picker.StGrmTypRozhod->SetObLesMN(nullptr);
    if (!typ) return nullptr;
    TRadekRozhodnuti* row = NovyRadek(z, typ);
    if (row) Pojmenuj(celek.RadekRozhodnutiMN(), row);
    return row;
}

QString OtazkaSmazani(TRadekRozhodnuti* r)
{
    return QString::fromUtf8("Mám opravdu smazat řádek rozhodnutí :\n") + r->OddDilPorPsk()
        + QStringLiteral("  ") + r->TypRozh_nazev() + QStringLiteral("\n");
}

}  // namespace

// Lists the types of the rows at one position for a label; empty when the set is missing or has no
// row with exactly this key. It relies on rows of equal key lying next to each other.
QString TextLabeluRozhodnuti(TRadekRozhodnutiMN* set, const QString& key, bool dokumenty)
{
    if (!set) return {};
    const int i = set->GetIndexNejblizsihoPrvkuPodleSetridenePropertyString(QLatin1String(kKlic), key);
    auto klic = [set](int k) { return set->Get(k)->GetPropertyStringByName(QLatin1String(kKlic)); };
    // The lookup returns the nearest row, which may belong to another position, so its key is
    // compared before it is used.
    if (i < 0 || i >= set->Count() || klic(i) != key) return {};
    QString text = dokumenty ? QStringLiteral("Dokumenty :") : QString::fromUtf8("Rozhodnutí:");
    // Walks from the row found towards the start of the set, so the types appear in the reverse of
    // the set's order, and stops at the first row with a different key.
    for (int k = i; k >= 0 && klic(k) == key; --k) {
        auto* r = dynamic_cast<TRadekRozhodnuti*>(set->Get(k));
        if (!r) continue;
        text += QLatin1Char(' ') + r->JedinecnyTyp();
        // The length is tested after a type is added, so the text can run past 37 characters but
        // no type is cut. The heading has 11 characters; with types of 9 letters the text grows to
        // 21, 31 and 41, and the loop ends after the third.
        if (text.size() > 37) break;
    }
    return text;
}

// ---- documents ---------------------------------------------------------------------------

TKartaDokumenty::TKartaDokumenty(TKontextKarty& k, QWidget* parent)
    : TKarta(k, "TabSDokumenty", kDokumenty, parent), m_prazdna(std::make_unique<TRadekRozhodnutiMN>())
{
    const std::pair<const char*, void (TKartaDokumenty::*)()> buttons[] = {
        {"ButEdDokum", &TKartaDokumenty::ButEdDokumClick},
        {"ButPridDokum", &TKartaDokumenty::ButPridDokumClick},
        {"ButUberDokum", &TKartaDokumenty::ButUberDokumClick},
        {"ButRozhDoDokum", &TKartaDokumenty::ButRozhDoDokumClick},
    };
    // The handler is captured by value, because the table it comes from is gone when the
    // constructor returns while the connection lives on.
    for (const auto& [name, handler] : buttons)
        if (QPushButton* button = Tlacitko(name))
            connect(button, &QPushButton::clicked, this,
                [this, handler] { Prikaz([&] { (this->*handler)(); }); });
    if (auto* pages = Najdi<QTabWidget>("PagConDokum"))
        connect(
            pages, &QTabWidget::currentChanged, this, [this] { Prikaz([this] { PagConDokumChange(); }); });
}

// The empty set is a member and is destroyed before the base class removes the child widgets, so a
// grid still bound to it would be left with a dangling pointer. Grids bound to another set are
// left alone.
TKartaDokumenty::~TKartaDokumenty()
{
    for (int i = 0; i < 4; ++i)
        if (TStringGridMuj* g = Grid(i); g && g->ObLesMN() == m_prazdna.get()) g->SetObLesMN(nullptr);
}

QPushButton* TKartaDokumenty::Tlacitko(const char* name) const { return Najdi<QPushButton>(name); }
TStringGridMuj* TKartaDokumenty::Grid(int i) const
{
    return i >= 0 && i < 4 ? Najdi<TStringGridMuj>(kGridy[i].grid) : nullptr;
}

// The page is matched by its object name, not by its tab index, so the order of the tabs need not
// follow kGridy. Null when no page is current or the page is not in the table.
TStringGridMuj* TKartaDokumenty::PagConDokumActivePage() const
{
    auto* pages = Najdi<QTabWidget>("PagConDokum");
    QWidget* page = pages ? pages->currentWidget() : nullptr;
    if (!page) return nullptr;
    for (int i = 0; i < 4; ++i)
        if (page->objectName() == QLatin1String(kGridy[i].stranka)) return Grid(i);
    return nullptr;
}

// The kind code of the current page. Both the page of all kinds and the lack of a page give an
// empty text, which the callers take as no restriction.
QString TKartaDokumenty::DruhStranky() const
{
    TStringGridMuj* g = PagConDokumActivePage();
    for (int i = 1; i < 4; ++i)
        if (g && g == Grid(i)) return QLatin1String(kGridy[i].druh);
    return {};
}

// The editing state has no field of its own: it is the remove button's hidden flag, so whoever
// shows or hides that button switches the mode. isHidden is used because isVisible would also be
// false while the whole tab is out of sight.
bool TKartaDokumenty::EditaceZapnuta() const
{
    QPushButton* b = Tlacitko("ButUberDokum");
    return b && !b->isHidden();
}

// Sets the grids up once. All four are looked for before the first is touched, so a failed call
// leaves none half prepared and a later call can try again.
bool TKartaDokumenty::PripravGridy()
{
    if (m_gridyPripraveny) return true;
    for (int i = 0; i < 4; ++i)
        if (!Grid(i)) return false;
    for (int i = 0; i < 4; ++i) {
        TStringGridMuj* g = Grid(i);
        QFont osm = g->font();
        osm.setPointSize(8);
        g->setFont(osm);
        g->SetPrvniRadaHeigth(30);
        g->SetZobrazeniGridu(vybranePole);
        // Until a unit's rows are bound the grid works on the tab's own empty set, so it has a set
        // from the start.
        g->SetObLesMN(m_prazdna.get());
        g->SetMenitRowHeights(true);
        if (i > 0) {
            const QString druh = QLatin1String(kGridy[i].druh);
            // The kind is captured by value since the grid keeps the filter after this loop step
            // has ended. Elements that are not decision rows are filtered out.
            g->FiltrRadku = [druh](TElement* e) {
                auto* r = dynamic_cast<TRadekRozhodnuti*>(e);
                return r && r->DruhRozh() == druh;
            };
        }
        g->NastavGrid();
        NastavSloupce(g, kSloupce);
        g->PripravZobrazeniGridu();
        g->MnozinuDoGridu();
    }
    m_gridyPripraveny = true;
    return true;
}

// Puts the empty set in place of the unit's rows and refills the grids, so that none of them
// points at records about to be freed.
void TKartaDokumenty::OdpojZaznamy()
{
    TKarta::OdpojZaznamy();
    if (!PripravGridy()) return;
    for (int i = 0; i < 4; ++i) {
        Grid(i)->SetObLesMN(m_prazdna.get());
        Grid(i)->MnozinuDoGridu();
    }
}

// Refills the grids from the unit's rows and sets what may be edited. Without a unit the grids
// keep the set they have and editing is switched off.
void TKartaDokumenty::DokumentyPrezobraz()
{
    if (!PripravGridy()) return;
    TLesniCelek* celek = Kontext().Zaznamy().celek;
    TRadekRozhodnutiMN* set = celek ? celek->RadekRozhodnutiMN() : nullptr;
    if (set) {
        // Each kind grid shows the rows of its kind.
        for (int i = 0; i < 4; ++i) {
            Grid(i)->SetObLesMN(set);
            Grid(i)->MnozinuDoGridu();
        }
        // On a page of one kind the rows' selection marks follow that kind; on the page of all
        // kinds they are left as they were.
        const QString druh = DruhStranky();
        if (!druh.isEmpty())
            for (int r = 0; r < set->Count(); ++r)
                if (auto* row = dynamic_cast<TRadekRozhodnuti*>(set->Get(r)))
                    row->SetSelekt(row->DruhRozh() == druh);
    }
    const bool pouzeCteni = !set || set->PouzeCteni();
    for (int i = 0; i < 4; ++i) {
        TStringGridMuj* g = Grid(i);
        // Row 0 is the heading, so a count of 1 means an empty grid, which gets neither a selected
        // cell nor editing.
        const bool radky = g->RowCount() > 1;
        g->SetZobrazeniGridu(radky ? vybranePole : nic);
        g->SetEditing(radky && !pouzeCteni);
    }
}

// Makes the row nearest to the window's position the current one of the set. On a page of one kind
// the search goes on from there for a row of that kind: if the position leads to index 7 and the
// search ends at index 4, row 4 becomes current.
void TKartaDokumenty::nastavAktualniDokument()
{
    TLesniCelek* celek = Kontext().Zaznamy().celek;
    TRadekRozhodnutiMN* set = celek ? celek->RadekRozhodnutiMN() : nullptr;
    if (!set) return;
    int i = set->GetIndexNejblizsihoPrvkuPodleSetridenePropertyString(
        QLatin1String(kKlic), KlicPozice(Kontext().Zaznamy()));
    const QString druh = DruhStranky();
    if (!druh.isEmpty()) {
        i = set->GetNejblizsiPredchazejiciIndexHledaneHodnoty(QStringLiteral("DruhRozh"), druh, i);
        // The search may end on a row of another kind; then no row is made current instead of one
        // the page does not show.
        if (i >= 0 && i < set->Count()
            && set->Get(i)->GetPropertyStringByName(QStringLiteral("DruhRozh")) != druh)
            i = -1;
    }
    set->SetAktualniPrvek(i >= 0 && i < set->Count() ? set->Get(i) : nullptr);
    if (!druh.isEmpty())
        for (int r = 0; r < set->Count(); ++r)
            if (auto* row = dynamic_cast<TRadekRozhodnuti*>(set->Get(r)))
                row->SetSelekt(row->DruhRozh() == druh);
}

void TKartaDokumenty::PagConDokumChanging()
{
    Opust();
    DokumentyPrezobraz();
}

void TKartaDokumenty::PagConDokumChange()
{
    TStringGridMuj* g = PagConDokumActivePage();
    if (!g) return;
    // Clears the mark of a user's selection, so that Opust does not move the window to a row
    // merely because its page was opened.
    g->SetVybiraloSe(false);
    if (g->RowCount() > 1 && isVisible()) g->setFocus();
    nastavAktualniDokument();
    DokumentyPrezobraz();
    g->prekresli();
}

// Writes the cell being edited back into its record before the rows are saved or refilled. On the
// page of all kinds that concerns its own grid, elsewhere the three grids of single kinds; grids
// with just a heading are passed over.
void TKartaDokumenty::DokonciEditace()
{
    if (!PripravGridy()) return;
    if (DruhStranky().isEmpty()) {
        if (Grid(0)->RowCount() > 1) Grid(0)->CellDoPropert();
        return;
    }
    for (int i = 1; i < 4; ++i)
        if (Grid(i)->RowCount() > 1) Grid(i)->CellDoPropert();
}

// Moves the window to the position of the row the user picked; without a pick it changes nothing.
// The result is true in either case, so this tab does not hold the user back.
bool TKartaDokumenty::Opust()
{
    TStringGridMuj* grid = PagConDokumActivePage();
    if (!grid || !grid->VybiraloSe() || grid->LRow() < 1) return true;
    grid->DoExitPublic();
    // The window moves to the stand group of the chosen row.
    if (auto* row = dynamic_cast<TRadekRozhodnuti*>(grid->RowElement(grid->LRow())))
        Kontext().NastavPodleKodu(QString::number(row->m_c.FODD), Oznaceni(row, "DIL"), Oznaceni(row, "POR"),
            Oznaceni(row, "PSK"), QString());
    Kontext().Repaint();
    return true;
}

// The current row is chosen anew on entry because the window may have moved to other records while
// another tab was in front. It is set before PreZobraz so that the refresh already finds it.
void TKartaDokumenty::Vstup()
{
    if (TStringGridMuj* grid = PagConDokumActivePage()) {
        if (grid->RowCount() > 1 && isVisible()) grid->setFocus();
        grid->SetVybiraloSe(false);
    }
    nastavAktualniDokument();
    if (auto* label = Najdi<QLabel>("Label14")) label->setText(KlicPozice(Kontext().Zaznamy()));
    Kontext().PreZobraz();
}

// Toggles editing of the documents. The button stays hidden during the work, which keeps it from
// being clicked again, and returns once the grids are refreshed.
void TKartaDokumenty::ButEdDokumClick()
{
    TLesniCelek* celek = Kontext().Zaznamy().celek;
    QPushButton* edit = Tlacitko("ButEdDokum");
    if (!celek || !edit || !PripravGridy()) return;
    nastavAktualniDokument();
    TRadekRozhodnutiMN* set = celek->RadekRozhodnutiMN();
    if (TStringGridMuj* g = PagConDokumActivePage(); g && g->RowCount() <= 1) set->SetAktualniPrvek(nullptr);
    edit->hide();
    if (EditaceZapnuta()) {
        // The open cell has to reach its record before the rows are written, and both happen while
        // the grids are still editable.
        DokonciEditace();
        celek->UlozRadekRozhodnuti();
        edit->setText(QString::fromUtf8("Editaci dokumentů povolit"));
        edit->setToolTip(
            QString::fromUtf8("Pokud povolíte editaci, budou se dokumenty ukládat při opuštění karty "
                              "\"Dokumenty\", vznikne tam prodleva."));
        Tlacitko("ButPridDokum")->hide();
        Tlacitko("ButUberDokum")->hide();
        for (int i = 0; i < 4; ++i) Grid(i)->SetPouzeCteni(true);
    } else {
        auto* aktualni = dynamic_cast<TRadekRozhodnuti*>(set->AktualniPrvek());
        // The current row is remembered by its key and not by its pointer, because the rows are
        // read anew below.
        const QString klic = aktualni && set->Count() > 0 ? aktualni->OddDilPorPskMinus() : QString();
        for (int i = 0; i < 4; ++i) Grid(i)->SetPouzeCteni(false);
        // A grid may stay read-only despite the request; then the texts, the buttons and the rows
        // remain as they were and editing stays off.
        if (!Grid(0)->PouzeCteni()) {
            edit->setText(QString::fromUtf8("Editaci dokumentů zakázat"));
            edit->setToolTip(
                QString::fromUtf8("Pokud zakážete editaci, nebudou se dokumenty ukládat při opuštění "
                                  "karty \"Dokumenty\". Zmizí prodleva."));
            Tlacitko("ButPridDokum")->show();
            Tlacitko("ButUberDokum")->show();
            // The rows as the file has them now, writable.
            for (int i = 0; i < 4; ++i) Grid(i)->MnozinuZGridu();
            celek->NactiRadekRozhodnuti();
            // Fetched again after the reload, so that the grids are bound to the set the unit
            // holds now.
            set = celek->RadekRozhodnutiMN();
            Grid(0)->SetObLesMN(set);
            for (int i = 0; i < 4; ++i) Grid(i)->SetObLesMN(set);
            Grid(0)->SetPouzeCteni(false);
            // Returns to the remembered position. Where several rows share the key, the lookup may
            // settle on a different one of them than before.
            if (!klic.isEmpty())
                set->SetAktualniPrvek(
                    set->GetNejblizsiPrvekPodleSetridenePropertyString(QLatin1String(kKlic), klic));
        }
    }
    DokumentyPrezobraz();
    edit->show();
}

void TKartaDokumenty::ButPridDokumClick()
{
    TLesniCelek* celek = Kontext().Zaznamy().celek;
    if (!celek) return;
    DokonciEditace();
    // The kind of the page limits the types offered; the page of all kinds passes an empty kind
    // and so offers every type.
    TRadekRozhodnuti* row = VyberNovyRadek(this, *celek, Kontext().Zaznamy(), DruhStranky());
    if (!row) return;
    TRadekRozhodnutiMN* set = celek->RadekRozhodnutiMN();
    // Inserted by its key rather than at the end, since later lookups expect the rows sorted. The
    // row is not written to the file here, unlike a removal.
    VlozZaNejblizsi(*set, row, QLatin1String(kKlic));
    DokumentyPrezobraz();
}

void TKartaDokumenty::ButUberDokumClick()
{
    TLesniCelek* celek = Kontext().Zaznamy().celek;
    TStringGridMuj* g = PagConDokumActivePage();
    if (!celek || !g) return;
    // Index 0 is the heading, so a selected row below 1 means there is nothing to delete.
    if (g->RowCount() <= 1 || g->LRow() < 1) {
        Rekni(QString::fromUtf8("V tabulce nejsou žádné dokumenty."));
        return;
    }
    auto* row = dynamic_cast<TRadekRozhodnuti*>(g->RowElement(g->LRow()));
    if (!row || !dx::ui::ui().askYesNo(OtazkaSmazani(row), QStringLiteral("Dotaz:"))) return;
    g->SmazRadek();
    DokumentyPrezobraz();
    // The removal is written at once and does not wait for editing to be switched off.
    celek->UlozRadekRozhodnuti();
}

void TKartaDokumenty::ButRozhDoDokumClick()
{
    TLesniCelek* celek = Kontext().Zaznamy().celek;
    if (!celek) return;
    celek->RadekRozhodnutiMN()->kovnertujZRozhodnutiDoDokumentu();
    DokumentyPrezobraz();
    celek->UlozRadekRozhodnuti();
    Rekni(QStringLiteral("Konverze provedena."));
}

// ---- decisions ---------------------------------------------------------------------------

TKartaRozhodnuti::TKartaRozhodnuti(TKontextKarty& k, QWidget* parent)
    : TKarta(k, "TabSRozh", kRozhodnuti, parent)
{
    const std::pair<const char*, void (TKartaRozhodnuti::*)()> buttons[] = {
        {"ButEdRozhod", &TKartaRozhodnuti::ButEdRozhodClick},
        {"ButPridRozh", &TKartaRozhodnuti::ButPridRozhClick},
        {"ButUberRozh", &TKartaRozhodnuti::ButUberRozhClick},
    };
    for (const auto& [name, handler] : buttons)
        if (QPushButton* button = Tlacitko(name))
            connect(button, &QPushButton::clicked, this,
                [this, handler] { Prikaz([&] { (this->*handler)(); }); });
}

TStringGridMuj* TKartaRozhodnuti::Grid() const { return Najdi<TStringGridMuj>("StGrmRadRozhod"); }
QPushButton* TKartaRozhodnuti::Tlacitko(const char* name) const { return Najdi<QPushButton>(name); }

void TKartaRozhodnuti::PrivazZaznamy(const TAktualniZaznamy& z)
{
    TKarta::PrivazZaznamy(z);
    TStringGridMuj* g = Grid();
    if (!g || !z.celek) return;
    // Binding happens again with each refresh of records, but the handlers are installed a single
    // time; they look the grid and the unit up at each call, so a change of unit does not make
    // them stale.
    if (!g->OnSelectCell) {
        g->OnSelectCell = [this](int, int row, bool& allow) {
            TStringGridMuj* grid = Grid();
            if (!m_hlidat || !grid) return;
            // Only a move to another row triggers the check of the row being left; moving between
            // its cells does not. A false result keeps the selection where it is.
            if (row != grid->LRow()) Prikaz([&] { allow = OddDilPorPskVStGrmRadRozhodVPoradku(); });
            // The codes of the row moved to are those to check when it is left.
            TElement* cil = grid->RowElement(row);
            // The codes are kept per row: while the cursor stays in the same row they are not
            // taken again, or codes already edited would replace the ones to return to.
            if (allow && cil && m_kody.radek != ElementHandle(cil)) m_kody = KodyRadku(cil);
        };
        g->OnExit = [this] {
            if (m_hlidat) Prikaz([this] { ulozRozhodnuti(); });
        };
    }
    g->SetObLesMN(z.celek->RadekRozhodnutiMN());
    g->MnozinuDoGridu();
    // Taken after the refill, when the grid's selected row is one of the newly bound set.
    m_kody = KodyRadku(g->RowElement(g->LRow()));
    StGrmRadRozhodPrezobraz();
}

// Here the grid's read-only flag is the editing state, and the button texts and the visibility of
// the add and remove buttons are derived from it. Call it after each change of that flag or of the
// number of rows.
void TKartaRozhodnuti::StGrmRadRozhodPrezobraz()
{
    TStringGridMuj* g = Grid();
    if (!g) return;
    const bool radky = g->RowCount() > 1;
    const bool pouzeCteni = g->PouzeCteni();
    g->SetZobrazeniGridu(radky ? vybranePole : nic);
    g->SetEditing(radky && !pouzeCteni);
    if (QPushButton* b = Tlacitko("ButEdRozhod")) {
        b->setText(pouzeCteni ? QString::fromUtf8("Editaci rozhodnutí povolit")
                              : QString::fromUtf8("Editaci rozhodnutí zakázat"));
        b->setToolTip(pouzeCteni
                ? QString::fromUtf8("Pokud povolíte editaci, budou se rozhodntutí ukládat při "
                                    "opuštění karty \"Rozhodnutí\", vznikne tam prodleva.")
                : QString::fromUtf8("Pokud zakážete editaci, nebudou se rozhodnutí ukládat při "
                                    "opuštění karty \"Rozhodnutí\". Zmizí prodleva."));
    }
    for (const char* b : {"ButUberRozh", "ButPridRozh"})
        if (QPushButton* button = Tlacitko(b)) button->setVisible(!pouzeCteni);
}

// Copies the codes together with the row's handle, so a later comparison can tell whether they
// belong to the same row. Anything but a decision row gives an empty record.
TKartaRozhodnuti::TKody TKartaRozhodnuti::KodyRadku(TElement* e)
{
    auto* r = dynamic_cast<TRadekRozhodnuti*>(e);
    if (!r) return {};
    return {ElementHandle(r), r->m_c.FODD, r->m_texts.Get(TRadekRozhodnuti::kDIL),
        r->m_texts.Get(TRadekRozhodnuti::kPOR), r->m_texts.Get(TRadekRozhodnuti::kPSK)};
}

// Checks the codes of the selected row against those it had when it became current, and returns
// true if the selection may move on. Changed codes give false either way: invalid ones are put
// back, valid ones move the row to its new place, after which the row number the user was heading
// for may hold another row.
bool TKartaRozhodnuti::OddDilPorPskVStGrmRadRozhodVPoradku()
{
    TStringGridMuj* g = Grid();
    TLesniCelek* celek = Kontext().Zaznamy().celek;
    if (!g || !celek || g->RowCount() <= 1) return true;
    auto* r = dynamic_cast<TRadekRozhodnuti*>(g->RowElement(g->LRow()));
    if (!r) return true;
    if (m_kody.radek != ElementHandle(r)) {
        // Not seen becoming current: what it holds now is what it had.
        m_kody = KodyRadku(r);
        return true;
    }
    const TKody ted = KodyRadku(r);
    if (ted.odd == m_kody.odd && ted.dil == m_kody.dil && ted.por == m_kody.por && ted.psk == m_kody.psk)
        return true;
    const QString chyba = Kontext().ChybaKodu(QString::number(ted.odd), ted.dil, ted.por, ted.psk);
    // The message takes the focus from the grid and the refill moves its selection; without the
    // guard the handlers would start this check or a save in the middle of the correction.
    m_hlidat = false;
    if (!chyba.isEmpty()) {
        Rekni(chyba
            + QString::fromUtf8(" Identifikátory oddělení, dílce, porostu a skupiny budou vráceny do "
                                "původního stavu."));
        r->m_c.FODD = m_kody.odd;
        r->m_texts.Set(TRadekRozhodnuti::kDIL, m_kody.dil);
        r->m_texts.Set(TRadekRozhodnuti::kPOR, m_kody.por);
        r->m_texts.Set(TRadekRozhodnuti::kPSK, m_kody.psk);
        g->prekresli();
    } else {
        // The row moves to its place by its new codes.
        TRadekRozhodnutiMN* set = celek->RadekRozhodnutiMN();
        // Taken out and inserted again to keep the order by codes: a row changed from compartment
        // 12 to 15 goes next to the nearest code of 15. The row is used afterwards, so the removal
        // must not free it.
        set->RemoveElement(r);
        VlozZaNejblizsi(*set, r, QStringLiteral("OddDilPorPsk"));
        g->MnozinuDoGridu();
        g->prekresli();
        m_kody = KodyRadku(r);
    }
    m_hlidat = true;
    return false;
}

void TKartaRozhodnuti::ulozRozhodnuti()
{
    TLesniCelek* celek = Kontext().Zaznamy().celek;
    TStringGridMuj* g = Grid();
    if (!celek || !g) return;
    m_hlidat = false;
    try {
        // The result is not needed: after the check the row holds either its former codes or new
        // ones that exist in the unit, and saving goes on with both.
        OddDilPorPskVStGrmRadRozhodVPoradku();
        if (g->RowCount() > 1) g->CellDoPropert();
        celek->UlozRadekRozhodnuti();
    } catch (...) {
        // A failed save must not leave the checks switched off, so the guard is restored before
        // the error is passed on.
        m_hlidat = true;
        throw;
    }
    m_hlidat = true;
}

void TKartaRozhodnuti::ButEdRozhodClick()
{
    TLesniCelek* celek = Kontext().Zaznamy().celek;
    TStringGridMuj* g = Grid();
    QPushButton* edit = Tlacitko("ButEdRozhod");
    if (!celek || !g || !edit) return;
    edit->hide();
    if (g->PouzeCteni()) {
        g->SetPouzeCteni(false);
        // The flag is read back because the grid may refuse the change; the rows are reloaded only
        // once it is writable.
        if (g->PouzeCteni()) {
            Rekni(QString::fromUtf8("pouze čteni zůstalo true"));
        } else {
            // The rows as the file has them now, writable.
            m_hlidat = false;
            g->MnozinuZGridu();
            celek->NactiRadekRozhodnuti();
            g->SetObLesMN(celek->RadekRozhodnutiMN());
            g->SetPouzeCteni(false);
            g->MnozinuDoGridu();
            m_hlidat = true;
            // The reload replaced the rows, so the remembered codes are taken anew from the row
            // now selected.
            m_kody = KodyRadku(g->RowElement(g->LRow()));
            Rekni(g->PouzeCteni() ? QString::fromUtf8("pouze čteni  má být false ale je true")
                                  : QString::fromUtf8("Editace rozhodnutí je opravdu povolena."));
        }
    } else {
        // Saving comes first, while the grid is still editable and the open cell can be written to
        // its record.
        ulozRozhodnuti();
        g->SetPouzeCteni(true);
        Rekni(g->PouzeCteni() ? QString::fromUtf8("Editace rozhodnutí je opravdu zakázána.")
                              : QString::fromUtf8("Pozor !!!. Pouze čteni zůstalo false. "));
    }
    StGrmRadRozhodPrezobraz();
    edit->show();
}

void TKartaRozhodnuti::ButPridRozhClick()
{
    TLesniCelek* celek = Kontext().Zaznamy().celek;
    TStringGridMuj* g = Grid();
    if (!celek || !g) return;
    // Finishes the open cell before the picker opens, since the refill after the insertion would
    // otherwise meet an unfinished edit.
    if (g->RowCount() > 1) g->CellDoPropert();
    TRadekRozhodnuti* row = VyberNovyRadek(this, *celek, Kontext().Zaznamy(), std::nullopt);
    if (!row) return;
    TRadekRozhodnutiMN* set = celek->RadekRozhodnutiMN();
    m_hlidat = false;
    VlozZaNejblizsi(*set, row, QStringLiteral("OddDilPorPsk"));
    g->MnozinuDoGridu();
    StGrmRadRozhodPrezobraz();
    // The new row's own codes become the ones to compare with, so leaving it unchanged passes the
    // check.
    m_kody = KodyRadku(row);
    m_hlidat = true;
    if (const int col = g->ColDleProperty(QStringLiteral("CisJedn")); col >= 0) g->SetLCol(col);
    if (isVisible()) g->setFocus();
}

void TKartaRozhodnuti::ButUberRozhClick()
{
    TLesniCelek* celek = Kontext().Zaznamy().celek;
    TStringGridMuj* g = Grid();
    if (!celek || !g || g->RowCount() <= 1 || g->LRow() < 1) return;
    auto* row = dynamic_cast<TRadekRozhodnuti*>(g->RowElement(g->LRow()));
    if (!row || !dx::ui::ui().askYesNo(OtazkaSmazani(row), QStringLiteral("Dotaz:"))) return;
    // Off during the removal, so that the codes of a row about to disappear are not checked.
    m_hlidat = false;
    g->SmazRadek();
    // The remembered codes belonged to the deleted row. With them cleared, the check inside
    // ulozRozhodnuti finds no match and takes the codes of the row now selected.
    m_kody = {};
    m_hlidat = true;
    ulozRozhodnuti();
    StGrmRadRozhodPrezobraz();
}

// Ends the work in the grid when a row is selected. Unlike the documents tab it does not move the
// window to that row's position, and it too lets the user leave in any case.
bool TKartaRozhodnuti::Opust()
{
    if (auto* grid = Grid(); grid && grid->LRow() > 0) {
        grid->DoExitPublic();
        Kontext().Repaint();
    }
    return true;
}

void TKartaRozhodnuti::Vstup()
{
    auto* grid = Grid();
    if (grid) grid->SetVybiraloSe(false);
    Kontext().PreZobraz();
    // The focus comes after the refresh, and only when the tab is on screen.
    if (grid && isVisible()) grid->setFocus();
}
