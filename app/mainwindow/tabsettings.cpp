/*
 * Builds the settings tab from a table of controls and ties each setting to where it is kept.
 * ZobrazNastaveni fills the controls from the unit's list item with m_zobrazuje set, so that the
 * change handlers stay quiet. After that the handlers write a user's change into the same item,
 * mark the list changed where needed and redraw or switch other tabs. UlozNastaveni copies the
 * controls back in one pass, which also catches text whose handler has not run yet. Program-wide
 * choices go to the list of units or straight to dvx.ini, and actions that need a unit do nothing
 * when none is connected.
 */
#include "app/mainwindow/tabsettings.h"

#include "core/text/textutils.h"
#include "forest/catalogue/catalogueitem.h"
#include "forest/codes/text.h"
#include "forest/records/decisions.h"
#include "forest/stats/unitcatalogue.h"
#include "forest/storage/settings.h"
#include "forest/storage/sourcechooser.h"
#include "forest/unit/lesnicelek.h"
#include "gis/component/kavra01.h"
#include "gui/canvas/canvas.h"
#include "gui/canvas/printer.h"
#include "gui/dialogs/sourcechooser.h"
#include "gui/grids/fieldgrid.h"
#include "gui/grids/recordgrid.h"
#include "platform/ini/inifunctions.h"
#include "platform/paths/paths.h"
#include "platform/ui/userinteraction.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include <cmath>
#include <functional>

namespace {

using dx::karty::Prikaz;
using enum TDruhPrvku;

// "Nastavení": the unit's and the program's settings.
const char kTiskNetisk[] = "Tisknout|Netisknout";
// The second column is the key by which Najdi finds a control here and in the handlers. The
// lookups that connect signals skip a control they do not find, so a row renamed only here loses
// its handler without an error. Choices are separated by "|".
const TRadekRozlozeni kNastaveni[] = {
    {Editace, "EdVirtualScale", "", "", {8, 24, 120, 22}, 0, "Měřítko pro značky a popisy mapy", nullptr,
        "5000"},
    {Vyber, "CbTiskSep", "", "", {8, 70, 160, 22}, 0,
        "Tisknout v protokolu o předání tabulku  PSČ, obec, Č.Domu", "podle dat|tisknout|netisknout",
        "Podle dat"},
    {Vyber, "CbRamcSmer", "", "", {8, 116, 160, 22}, 0,
        "Tisknout v protokolu předání rámcových směrnic hospodaření", kTiskNetisk},
    {Vyber, "CbVychDo40", "", "", {8, 162, 160, 22}, 0,
        "Tisknout v protokolu o předání závaznou výchovu do 40 let", kTiskNetisk},
    {Vyber, "CbColor", "", "", {8, 208, 160, 22}, 0,
        "Barva v tisku protokulu o předání plochové tabulce a hosp. knize", "žlutá|zelená|bílá|šedá", "bílá"},
    {Zaskrtnuti, "CheckOsnovy", "", "Pracovat s více majiteli - obvykle osnovy", {8, 240, 400, 20}},
    {Zaskrtnuti, "CheckLHEvidence", "", "Vést lesní hospodářskou evidenci", {8, 264, 400, 20}},
    {Editace, "EdLHC_KOD_P0110", "", "", {8, 306, 120, 22}, 0, "LHC_KOD v P0110"},
    {Vyber, "CbOdkor", "", "", {8, 352, 120, 22}, 0, "Odkorňovat před zobrazením", "VYBRAT|ANO|NE|",
        "Vybrat"},
    {Vyber, "CbOdkorXML", "", "", {8, 398, 120, 22}, 0, "Považovat data v XML za okorněná:", "ANO|NE|",
        "ANO"},
    {Zaskrtnuti, "CheckCeleLHC", "", "Načítat celé LHC naráz", {8, 430, 300, 20}, kNeaktivni | kSkryty},
    {Zaskrtnuti, "CheckNactiVrstev", "", "Načti vrstevnice", {8, 454, 300, 20}, kNeaktivni | kSkryty},
    {Editace, "EdFontTisku", "", "", {500, 24, 160, 22}, 0, "Jméno fontu"},
    {Popis, "", "", "Měřítka pro zobrazení knihy:  ", {500, 54, 0, 0}},
    {Editace, "EdMerZobrKnihyX", "", "", {500, 88, 60, 22}, 0, "Šířka X:  "},
    {Editace, "EdMerZobrKnihyY", "", "", {580, 88, 60, 22}, 0, "Výška Y:  "},
    {Tlacitko, "ButZmenPalet", "", "Změň paletu", {500, 120, 160, 27}},
    {Editace, "EditKontrolni", "", "", {500, 156, 160, 22}, 0, nullptr, nullptr, "EditKontrolni"},
    {Tlacitko, "ButRozhDokum", "", "Místo rozhodnutí dokumenty", {500, 190, 220, 27}},
    {Tlacitko, "ButSetrDok", "", "Setřiď dokumenty", {730, 190, 160, 27}},
    {Editace, "EdAdrSQL", "", "", {500, 246, 500, 22}, 0, "Adresa souboru SQL pro mojí mapu"},
    {Tlacitko, "Button6", "", "Vyber SQL Soubor", {1010, 244, 140, 27}},
    // The bulk print, its progress beside it.
    {Tlacitko, "ButHromTiskPSK", "", "Hromadný tisk porostních skupin do PDF", {500, 290, 280, 27}},
    {Editace, "EdHromTisk", "", "", {790, 292, 160, 22}, kJenCteni},
    // The owners' lists, their progress between them.
    {Tlacitko, "Button19", "", "Težby dle majetků", {500, 330, 160, 27}},
    {Editace, "EdTezbMaj", "", "", {670, 332, 160, 22}, kJenCteni},
    {Tlacitko, "Button20", "", "Majetky nad 3 ha - KU,LV, plocha", {840, 330, 240, 27}},
    // The printer test: one page with "AHOJ" into a PDF file.
    {Tlacitko, "Button25", "", "Button25", {500, 370, 100, 27}},
};

// Told by EdVirtualScaleExit only when the scale really differs from the one in force.
const char kMeritko[] = "Změna měřítka pro značky a popisy mapy se projeví až po znovu spuštění programu.";

// The scale typed: a plain number with a decimal point or comma is read as
// the number it is (rounded), never as its digits run together; any other
// text gives its digits.
// The scale of the map's symbols and labels when the unit sets none.
constexpr int kVychoziMeritko = 5000;

int CisloMeritka(const QString& text)
{
    // Works on a trimmed copy; the fallback below still gets the text as typed.
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    // The bounds keep the rounded value within int: anything below 2147483647 rounds to at most
    // that number. "7500.0" gives 7500 and "7500.6" gives 7501.
    if (ok && std::isfinite(v) && v >= 0 && v < 2147483647.0) return int(std::lround(v));
    // Reached by text that is no number and also by numbers the test above turns away, such as a
    // negative or too large one.
    return DigitsToIntSafe(text);
}

}  // namespace

// The base class gets the table first, so the controls can be looked up by name in the body.
// Handlers run through Prikaz.
TKartaNastaveni::TKartaNastaveni(TKontextKarty& k, QWidget* parent)
    : TKarta(k, "TabSNastav", kNastaveni, parent)
{
    auto edit = [this](const char* name) { return Najdi<QLineEdit>(name); };
    auto box = [this](const char* name) { return Najdi<QComboBox>(name); };
    if (QLineEdit* e = edit("EdVirtualScale")) {
        // textEdited comes only from the user's typing, not from setText. The list is marked at
        // the first keystroke, while the scale itself waits for the end of editing, so a
        // half-typed number is not stored by this route.
        connect(e, &QLineEdit::textEdited, this, [this] {
            if (!m_zobrazuje && Polozka()) Kontext().SeznamSeZmenil();
        });
        connect(e, &QLineEdit::editingFinished, this, [this] { Prikaz([this] { EdVirtualScaleExit(); }); });
    }
    // currentTextChanged also fires when the program sets the text, hence the m_zobrazuje test in
    // the slot. The captured name points to a string literal, so it stays valid as long as the
    // connection does.
    for (const char* name : {"CbTiskSep", "CbRamcSmer", "CbVychDo40", "CbColor"})
        if (QComboBox* b = box(name))
            connect(b, &QComboBox::currentTextChanged, this, [this, name] {
                if (!m_zobrazuje) Prikaz([this, name] { VolbaTiskuChange(name); });
            });
    // clicked is not emitted by setChecked, so filling the box from the item does not start the
    // handler and no m_zobrazuje test is needed.
    if (auto* c = Najdi<QCheckBox>("CheckOsnovy"))
        connect(c, &QCheckBox::clicked, this, [this] { Prikaz([this] { CheckOsnovyClick(); }); });
    if (auto* c = Najdi<QCheckBox>("CheckLHEvidence"))
        connect(c, &QCheckBox::clicked, this, [this] { Prikaz([this] { CheckLHEvidenceClick(); }); });
    // Both boxes share the handlers, and these read and store the code only. Typing a font
    // therefore marks the list changed but does not put the font into the item.
    for (const char* name : {"EdLHC_KOD_P0110", "EdFontTisku"})
        if (QLineEdit* e = edit(name)) {
            connect(e, &QLineEdit::textEdited, this, [this] { Prikaz([this] { EdLHC_KOD_P0110Change(); }); });
            connect(
                e, &QLineEdit::editingFinished, this, [this] { Prikaz([this] { EdLHC_KOD_P0110Exit(); }); });
        }
    if (QComboBox* b = box("CbOdkor"))
        connect(b, &QComboBox::currentTextChanged, this, [this] {
            if (!m_zobrazuje) Prikaz([this] { CbOdkorChange(); });
        });
    // The dialog is the default. A caller may put another function in its place later, since the
    // member is read at each click.
    ZvolPaletu = ZvolPaletuDialogem;
    const std::pair<const char*, void (TKartaNastaveni::*)()> buttons[] = {
        {"ButZmenPalet", &TKartaNastaveni::ButZmenPaletClick},
        {"Button6", &TKartaNastaveni::Button6Click},
        {"ButSetrDok", &TKartaNastaveni::ButSetrDokClick},
        {"ButRozhDokum", &TKartaNastaveni::ButRozhDokumClick},
        {"Button25", &TKartaNastaveni::Button25Click},
    };
    for (const auto& [name, handler] : buttons)
        if (auto* b = Najdi<QPushButton>(name))
            connect(b, &QPushButton::clicked, this, [this, handler] { Prikaz([&] { (this->*handler)(); }); });
    // These are pointers to data members, not to methods: the window can assign the two lists
    // after the tab is built, and the click uses whatever is assigned by then.
    const std::pair<const char*, std::function<void(QLineEdit*)> TKartaNastaveni::*> seznamy[] = {
        {"Button19", &TKartaNastaveni::TezbyDleMajetku},
        {"Button20", &TKartaNastaveni::MajetkyNad3HaKuLV},
    };
    for (const auto& [name, prikaz] : seznamy)
        if (auto* b = Najdi<QPushButton>(name))
            connect(b, &QPushButton::clicked, this, [this, b, prikaz] {
                // The button is hidden while its list is written.
                b->hide();
                // With no list function assigned, or no unit connected, the click writes nothing.
                // Both buttons report their progress into the one box between them.
                Prikaz([&] {
                    if (this->*prikaz && Kontext().Zaznamy().celek)
                        (this->*prikaz)(Najdi<QLineEdit>("EdTezbMaj"));
                });
                b->show();
            });
}

// Null when no unit is connected. The item is asked for anew at each use, as the connected unit
// can change while the tab lives.
TpolozkaSeznamuCelku* TKartaNastaveni::Polozka() const
{
    TLesniCelek* celek = Kontext().Zaznamy().celek;
    return celek ? celek->PolozkaSeznamuCelkuOdkudPochazi() : nullptr;
}

bool TKartaNastaveni::Opust()
{
    Kontext().UlozNastaveniCelku();
    return true;
}

void TKartaNastaveni::Vstup() { Kontext().ZobrazNastaveniCelku(); }

// Takes the texts as they stand in the boxes, whether or not they have been written to dvx.ini. A
// box that is not found leaves the caller's value as it was.
void TKartaNastaveni::NastaveniTisku(TNastaveniTisku& n) const
{
    if (auto* e = Najdi<QLineEdit>("EdFontTisku")) n.font = e->text();
    if (auto* e = Najdi<QLineEdit>("EdMerZobrKnihyX")) n.meritkoX = e->text();
    if (auto* e = Najdi<QLineEdit>("EdMerZobrKnihyY")) n.meritkoY = e->text();
}

// The way from the item to the controls. Setting a combo box emits currentTextChanged; without the
// flag, showing a unit would run VolbaTiskuChange or CbOdkorChange and mark the list changed. A
// new setting needs its line here and in UlozNastaveni.
void TKartaNastaveni::ZobrazNastaveni(const TpolozkaSeznamuCelku& item)
{
    // Filling the controls changes nothing of the item.
    m_zobrazuje = true;
    auto text = [this](const char* box, const QString& value) {
        if (auto* b = Najdi<QComboBox>(box)) b->setCurrentText(value);
    };
    text("CbVychDo40", PrintOptionText(item.VychDo40_SC));
    text("CbRamcSmer", PrintOptionText(item.RamcSmern_SC));
    text("CbTiskSep", PrintOptionText(item.AdresaNeniSoucastiJmena_SC));
    text("CbColor", item.ColorStr_SC());
    text("CbOdkor", item.Odkornene_SC1);
    auto check = [this](const char* box, bool value) {
        if (auto* b = Najdi<QCheckBox>(box)) b->setChecked(value);
    };
    check("CheckCeleLHC", item.NacitatMapuCelLHC_SC);
    check("CheckNactiVrstev", item.NacitatVrstevnice_SC);
    check("CheckOsnovy", item.Osnovy_SC);
    check("CheckLHEvidence", item.LHEvidence_SC);
    // A scale not set is the scale of 5000, and the box says so.
    if (auto* e = Najdi<QLineEdit>("EdVirtualScale"))
        e->setText(QString::number(item.VirtualScale_SC == 0 ? kVychoziMeritko : item.VirtualScale_SC));
    if (auto* e = Najdi<QLineEdit>("EdLHC_KOD_P0110")) e->setText(QString::number(item.LHC_KOD_P0110_SC));
    // From here on a change in the combo boxes is taken as the user's and reaches the item again.
    m_zobrazuje = false;
}

// The way back from the controls to the item, with the same text conversions as the handlers. A
// code typed but not yet left with Return is stored here too. A control that is not found leaves
// its field alone.
void TKartaNastaveni::UlozNastaveni(TpolozkaSeznamuCelku& item) const
{
    auto check = [this](const char* box, bool& value) {
        if (auto* b = Najdi<QCheckBox>(box)) value = b->isChecked();
    };
    check("CheckCeleLHC", item.NacitatMapuCelLHC_SC);
    check("CheckNactiVrstev", item.NacitatVrstevnice_SC);
    check("CheckOsnovy", item.Osnovy_SC);
    check("CheckLHEvidence", item.LHEvidence_SC);
    // The default shown for a scale not set leaves it not set.
    if (auto* e = Najdi<QLineEdit>("EdVirtualScale")) {
        const int meritko = CisloMeritka(e->text());
        // With 0 in the item, "5000" in the box keeps 0 and "7500" stores 7500. With 7500 in the
        // item, "5000" is a real change and is stored.
        if (item.VirtualScale_SC != 0 || meritko != kVychoziMeritko) item.VirtualScale_SC = meritko;
    }
    if (auto* e = Najdi<QLineEdit>("EdLHC_KOD_P0110")) item.LHC_KOD_P0110_SC = DigitsToIntSafe(e->text());
    if (auto* b = Najdi<QComboBox>("CbOdkor")) item.Odkornene_SC1 = b->currentText();
    // The print options as the boxes show them (a box without a choice
    // leaves its option alone).
    auto volba = [this](const char* box, TAnoNeRozhodniSeSam& option) {
        auto* b = Najdi<QComboBox>(box);
        // An empty text is no choice and must not be turned into an option, which would replace
        // the stored one.
        if (b && !b->currentText().isEmpty()) option = PrintOptionFromText(b->currentText());
    };
    volba("CbVychDo40", item.VychDo40_SC);
    volba("CbRamcSmer", item.RamcSmern_SC);
    volba("CbTiskSep", item.AdresaNeniSoucastiJmena_SC);
    auto* barva = Najdi<QComboBox>("CbColor");
    if (barva && !barva->currentText().isEmpty()) item.SetColorStr_SC(barva->currentText());
}

// ---- the handlers ----------------------------------------------------------------------------

void TKartaNastaveni::EdVirtualScaleExit()
{
    // With 7500 stored, typing "7500" ends quietly, "10000" tells the message and stores 10000,
    // and "0" tells it and stores 5000.
    TpolozkaSeznamuCelku* item = Polozka();
    auto* e = Najdi<QLineEdit>("EdVirtualScale");
    if (!item || !e || m_zobrazuje) return;
    const int meritko = CisloMeritka(e->text());
    // The 5000 the box shows for a scale not set is no change.
    if (meritko == item->VirtualScale_SC || (item->VirtualScale_SC == 0 && meritko == kVychoziMeritko))
        return;
    dx::ui::ui().message(QString::fromUtf8(kMeritko));
    // A typed 0 becomes an explicit 5000, so the item no longer counts as having no scale set.
    item->VirtualScale_SC = meritko == 0 ? kVychoziMeritko : meritko;
    // The box is brought in line with the stored value. setText does not emit textEdited, so this
    // does not mark the list again.
    if (meritko == 0) e->setText(QString::number(kVychoziMeritko));
}

// One handler serves four boxes, and the name decides which field is written. A further box needs
// a branch here besides its place in the constructor's loop.
void TKartaNastaveni::VolbaTiskuChange(const char* box)
{
    TpolozkaSeznamuCelku* item = Polozka();
    auto* b = Najdi<QComboBox>(box);
    if (!item || !b) return;
    const QString text = b->currentText();
    // Wrapped so that == compares the characters; comparing the bare const char pointers would
    // compare addresses.
    const QLatin1String name(box);
    if (name == QLatin1String("CbColor"))
        item->SetColorStr_SC(text);
    else if (name == QLatin1String("CbTiskSep"))
        item->AdresaNeniSoucastiJmena_SC = PrintOptionFromText(text);
    else if (name == QLatin1String("CbRamcSmer"))
        item->RamcSmern_SC = PrintOptionFromText(text);
    else if (name == QLatin1String("CbVychDo40"))
        item->VychDo40_SC = PrintOptionFromText(text);
    if (name != QLatin1String("CbVychDo40")) Kontext().SeznamSeZmenil();
}

void TKartaNastaveni::CheckOsnovyClick()
{
    TpolozkaSeznamuCelku* item = Polozka();
    auto* c = Najdi<QCheckBox>("CheckOsnovy");
    if (!item || !c) return;
    // The item is written first, because the calls below take the visibility of the tabs from it.
    item->Osnovy_SC = c->isChecked();
    // Lets waiting events, such as the repaint of the ticked box, be handled before the tabs
    // appear or vanish.
    QApplication::processEvents();
    // Two tabs depend on this one switch and are shown or hidden together.
    Kontext().UkazKartu(QStringLiteral("TabSMajit"), item->Osnovy_SC);
    Kontext().UkazKartu(QStringLiteral("TabSOLH"), item->Osnovy_SC);
    Kontext().PreZobraz();
    Kontext().SeznamSeZmenil();
}

void TKartaNastaveni::CheckLHEvidenceClick()
{
    TpolozkaSeznamuCelku* item = Polozka();
    auto* c = Najdi<QCheckBox>("CheckLHEvidence");
    if (!item || !c) return;
    // Same order as in CheckOsnovyClick: the item, the dependent tab, the redraw, then the mark on
    // the list.
    item->LHEvidence_SC = c->isChecked();
    QApplication::processEvents();
    Kontext().UkazKartu(QStringLiteral("TabSEvidence"), item->LHEvidence_SC);
    Kontext().PreZobraz();
    Kontext().SeznamSeZmenil();
}

void TKartaNastaveni::EdLHC_KOD_P0110Change()
{
    if (m_zobrazuje || !Polozka()) return;
    Kontext().SeznamSeZmenil();
    if (auto* e = Najdi<QLineEdit>("EdLHC_KOD_P0110")) {
        // "12x" becomes "12", and a cleared box becomes "0", so the box is not left empty while
        // typing.
        const QString digits = DigitsOrZero(e->text());
        // Set only when something was dropped, because setText moves the cursor to the end and
        // would disturb typing in the middle of the number.
        if (digits != e->text()) e->setText(digits);
    }
}

// The number enters the item here, once editing ends; the Change handler only tidies the text and
// marks the list.
void TKartaNastaveni::EdLHC_KOD_P0110Exit()
{
    TpolozkaSeznamuCelku* item = Polozka();
    auto* e = Najdi<QLineEdit>("EdLHC_KOD_P0110");
    if (!item || !e || m_zobrazuje) return;
    item->LHC_KOD_P0110_SC = DigitsToIntSafe(e->text());
}

void TKartaNastaveni::CbOdkorChange()
{
    TpolozkaSeznamuCelku* item = Polozka();
    auto* b = Najdi<QComboBox>("CbOdkor");
    if (!item || !b) return;
    // The choice is kept as its text, not converted to an option as the print choices are.
    item->Odkornene_SC1 = b->currentText();
    Kontext().PreZobraz();
    Kontext().SeznamSeZmenil();
}

void TKartaNastaveni::Button6Click()
{
    // The path belongs to the whole list of units, so no connected unit is needed. The click ends
    // in one of three ways: a new path, an emptied path, or everything left as it was.
    TpolozkaSeznamuCelkuMN* seznam = Kontext().SeznamCelku();
    if (!seznam) return;
    const QString soucasny = seznam->AdresaMojeMapSQL;
    // Cuts at the last separator of either kind: "C:\mapy\moje.sql" gives "C:\mapy". Without a
    // separator the position is -1 and left returns the whole text, which the directory test below
    // then turns into the default.
    QString start = soucasny.left(
        std::max(soucasny.lastIndexOf(QLatin1Char('\\')), soucasny.lastIndexOf(QLatin1Char('/'))));
    if (start.isEmpty() || !QFileInfo(start).isDir()) start = QStringLiteral("C:\\");
    QString jmeno
        = dx::sources::AskFilePath(start, QStringLiteral("Najdi soubor SQL"), QStringLiteral("*.SQL"), 0);
    // Closing the dialog without a choice returns a marker text, not an empty one. It is taken as
    // a possible wish to detach the file: "Ne" keeps the present path, "Ano" goes on with an empty
    // name.
    if (jmeno == QLatin1String(dx::sources::kNicSeNevybralo)) {
        if (!dx::ui::ui().askAnoNe(
                QString::fromUtf8("Chcete přímo odpojit SQL soubor - vymazat šrafy v \"Moje Mapa\"?\n")))
            return;
        jmeno.clear();
    }
    // An empty name passes, as it means detaching. The test stands before the first write, so a
    // refused file leaves the list, the box and dvx.ini untouched.
    if (!jmeno.isEmpty() && !dx::paths::exists(jmeno)) {
        dx::ui::ui().message(QStringLiteral("Soubor\"") + jmeno + QStringLiteral("\" neexistuje."));
        return;
    }
    // The list, the box and dvx.ini are changed together, so all three hold the same path.
    seznam->AdresaMojeMapSQL = jmeno;
    if (auto* e = Najdi<QLineEdit>("EdAdrSQL")) e->setText(jmeno);
    WriteIniString(DvxIniPath(), QStringLiteral("DATABASE"), QStringLiteral("AdresaMojeMapSQL"), jmeno);
}

QString ZvolPaletuDialogem(const QString& start)
{
    TS_VyhlSoub1 form(QApplication::activeWindow());
    form.setWindowTitle(QStringLiteral("Vyhledávání souboru"));
    // The dialog's alias button is given another meaning here: pressing it asks for the original
    // palette.
    form.ButAlias()->setText(QStringLiteral("Původní paleta"));
    form.ButAlias()->show();
    form.ButNovAdr()->hide();
    form.SetMaska(QStringLiteral("*.*"));
    form.SetAdresar(dx::sources::StartDirectoryOf(start));
    // The choice only: no data source is made of the file.
    form.SetBezKopirovani(true);
    form.viditelnostStrGrmZdroje(1);
    form.exec();
    // The test for a choice comes first; the alias and the typed path count only when the dialog
    // was not simply left. ButZmenPaletClick compares the result with these same constants.
    if (!form.vybrano()) return QLatin1String(dx::sources::kNicSeNevybralo);
    if (form.vybranAlias()) return QLatin1String(dx::sources::kAlias);
    return form.Edit1()->text();
}

void TKartaNastaveni::ButZmenPaletClick()
{
    // Starts from the palette in force, so that leaving the dialog hands the same path on below.
    // With no path known, the dialog opens in the program's folder.
    QString paleta = Paleta ? Paleta() : QString();
    const QString start = paleta.isEmpty() ? dx::paths::programDir() : QFileInfo(paleta).absolutePath();
    const QString volba = ZvolPaletu ? ZvolPaletu(start) : QLatin1String(dx::sources::kNicSeNevybralo);
    if (volba == QLatin1String(dx::sources::kAlias)) {
        // Only the remembered path is emptied. The palette in use stays loaded, which is why the
        // message speaks of a restart.
        paleta.clear();
        dx::ui::ui().message(QStringLiteral("Původní paleta se projeví až po restartu programu."));
    } else if (volba != QLatin1String(dx::sources::kNicSeNevybralo)) {
        paleta = volba;
        // A file that does not exist is remembered, not loaded.
        if (QFileInfo(paleta).isFile()) LoadKavraPalette(paleta);
    }
    // Called after every outcome, so the window's path agrees with the one written below; the
    // window writes its own copy again at shutdown.
    if (NastavPaletu) NastavPaletu(paleta);
    const QString ini = DvxIniPath();
    const QString sekce = QStringLiteral("DATABASE");
    auto text = [this](const char* name) {
        auto* e = Najdi<QLineEdit>(name);
        return e ? e->text() : QString();
    };
    // The book's font and scales have no handler of their own that saves them: this tab writes
    // them to dvx.ini only here, even when the palette dialog was left without a choice.
    WriteIniString(ini, sekce, QStringLiteral("Cesta_na_paletu"), paleta);
    WriteIniString(ini, sekce, QStringLiteral("FontHospKnihy"), text("EdFontTisku"));
    WriteIniString(ini, sekce, QStringLiteral("MerZobrKnihyX"), text("EdMerZobrKnihyX"));
    WriteIniString(ini, sekce, QStringLiteral("MerZobrKnihyY"), text("EdMerZobrKnihyY"));
}

void TKartaNastaveni::ButSetrDokClick()
{
    TLesniCelek* celek = Kontext().Zaznamy().celek;
    if (!celek) return;
    // The busy display opened here has to be closed on both ways out. The catch closes it and
    // throws on, so the error still reaches the caller.
    Kontext().creaShowSpPracuj();
    try {
        TRadekRozhodnutiMN* set = celek->RadekRozhodnutiMN();
        set->setridPodlePropertyString(QStringLiteral("OddDilPorPskMinus"), true);
        const bool pouzeCteni = set->PouzeCteni();
        set->SetPouzeCteni(false);
        celek->UlozRadekRozhodnuti();
        set->SetPouzeCteni(pouzeCteni);
    } catch (...) {
        Kontext().FSpPracujUkonci();
        throw;
    }
    Kontext().FSpPracujUkonci();
    // Redrawn only after a successful save, with the busy display already gone.
    Kontext().PreZobraz();
}

void TKartaNastaveni::ButRozhDokumClick()
{
    TpolozkaSeznamuCelkuMN* seznam = Kontext().SeznamCelku();
    if (!seznam) return;
    // The switch belongs to the list of units, not to one unit. It goes to dvx.ini at once as
    // "ANO" or "NE", so the list is not marked changed.
    seznam->MistoRozhodnutiDokumenty = !seznam->MistoRozhodnutiDokumenty;
    WriteIniString(DvxIniPath(), QStringLiteral("DATABASE"), QStringLiteral("Misto_Rozhodnuti_Dokumenty"),
        seznam->MistoRozhodnutiDokumenty ? QStringLiteral("ANO") : QStringLiteral("NE"));
    Kontext().PreZobraz();
}

// ---- the printer test ----

QString TKartaNastaveni::SouborTestuTisku()
{
    return QDir(dx::paths::writableRoot()).filePath(QStringLiteral("testtisku.pdf"));
}

void TKartaNastaveni::Button25Click()
{
    // The printer is shared by the whole process, so a file name left in it would send the next
    // job into the test's file.
    TPrinter& tiskarna = GetGlobalPrinter();
    // However the job ends, the file name is cleared again, so that later
    // jobs go to the printer.
    struct TBezSouboru {
        TPrinter& tiskarna;
        ~TBezSouboru() { tiskarna.FileName.clear(); }
    } bezSouboru {tiskarna};
    // Set after the guard above exists, so the name is cleared even when BeginDoc throws.
    tiskarna.FileName = SouborTestuTisku();
    // Stands outside the try: if it fails because another job is already open, Abort is not called
    // on that job.
    tiskarna.BeginDoc();
    try {
        tiskarna.Canvas().TextOut(50, 50, QStringLiteral("AHOJ"));
    } catch (...) {
        // The job begun here is dropped instead of finished, and the error goes on to the caller.
        tiskarna.Abort();
        throw;
    }
    // The guard clears the name when the function returns, so it is still set while EndDoc
    // finishes the file.
    tiskarna.EndDoc();
}
