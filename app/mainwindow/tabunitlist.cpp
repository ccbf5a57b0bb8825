// The unit list tab ("LHC") and its commands.
#include "app/mainwindow/tabunitlist.h"

#include "app/mainwindow/hotline.h"
#include "app/mainwindow/mainwindow_settings.h"
#include "forest/catalogue/catalogueitem.h"
#include "forest/records/colourmarks.h"
#include "forest/stats/unitcatalogue.h"
#include "forest/storage/enterprise/enterprisereader.h"
#include "forest/storage/settings.h"
#include "forest/storage/sourcechooser.h"
#include "forest/unit/lesnicelek.h"
#include "forest/unit/unitsource.h"
#include "gis/component/fieldinventory.h"
#include "gui/grids/combos.h"
#include "gui/grids/recordgrid.h"
#include "platform/errors/exception.h"
#include "platform/ini/inifunctions.h"
#include "platform/paths/lockfiles.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/paths/savefile.h"
#include "platform/ui/userinteraction.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>

namespace {

using enum TDruhPrvku;

// The list fills the tab; its commands stand one under the other beside it.
const TRadekRozlozeni kSeznamCelku[] = {
    {Skupina, "GroupSezLHC", "", "", {0, 0, 1100, 550}, kVyplnuje},
    {Skupina, "GroupButLHC", "", "", {1105, 0, 228, 550}},
    {Tlacitko, "ButUpravLHC", "GroupButLHC", "Možnost úprav", {8, 16, 210, 27}},
    {Tlacitko, "ButHorTel", "GroupButLHC", "Horká linka", {8, 47, 210, 27}},
    {Tlacitko, "ButPripLHC", "GroupButLHC", "Přidej LHC", {8, 78, 210, 27}, kSkryty},
    {Tlacitko, "ButOdpLHC", "GroupButLHC", "Odpoj LHC", {8, 109, 210, 27}, kSkryty},
    {Tlacitko, "ButObnov", "GroupButLHC", "Obnov seznam LHC", {8, 140, 210, 27}, kSkryty},
    {Tlacitko, "ButZobrAdr", "GroupButLHC", "Zobraz adresáře", {8, 171, 210, 27}, kSkryty},
    {Tlacitko, "ButZmenSpolPom", "GroupButLHC", "Změň společné pomy", {8, 202, 210, 27}, kSkryty},
    {Tlacitko, "ButOraQVT", "GroupButLHC", "Obnov Oracle QVT", {8, 233, 210, 27}, kSkryty},
    {Tlacitko, "ButZmenMapu", "GroupButLHC", "Připoj či změň mapu", {8, 264, 210, 27}, kSkryty},
    {Tlacitko, "ButZmenVrs", "GroupButLHC", "Připoj,změň vrstevnice", {8, 295, 210, 27}, kSkryty},
    {Tlacitko, "b_RemoveGraphic", "GroupButLHC", "Odpoj grafiku LHC", {8, 326, 210, 27}, kSkryty},
    {Popis, "Label15", "GroupButLHC", "LHC seřazeno dle", {8, 361, 0, 0}},
    {Vyber, "CbTridLHC", "GroupButLHC", "", {8, 379, 210, 22}, 0, nullptr, "náhodně|dle názvu|dle čísla"},
    {Tlacitko, "Button22", "GroupButLHC", "PIL Dolvin", {8, 414, 210, 27}, kSkryty},
    {Tlacitko, "Button23", "GroupButLHC", "PIL Norvak", {8, 445, 210, 27}, kSkryty},
    {Tlacitko, "Button24", "GroupButLHC", "PIL Dolvin pok", {8, 476, 210, 27}, kSkryty},
};

// Asked both when a unit is added and when its shared folder is changed, so the two dialogs carry
// the same caption.
const QString kNajdiSpolecnePomy
    = QStringLiteral("Najdi adresář společných souborů Pom.( Pouze pro síťové instalece)");

// Runs a sort with the please-wait window up and repaints afterwards.
template <class F> void SeradSCekanim(TKontextKarty& okno, F&& serad)
{
    // The sort runs on the GUI thread and blocks painting, so pending events are processed once
    // between opening the wait window and starting the work. Without that call the window could
    // stay blank or unseen until the sort is over.
    okno.creaShowSpPracuj();
    QCoreApplication::processEvents();
    serad();
    okno.FSpPracujUkonci();
    okno.Repaint();
}

// Rewrites "adrPomu.txt" beside the program with one line, the folder
// relative to the file's folder when it lies inside (a copy of the root
// names its own); raises when the file cannot be written.
void ZapisAdrPomu(const QString& folder)
{
    // The file holds one line of UTF-8 ended by CR LF. A false from commit raises just as a false
    // from open does, so a normal return means that both steps reported success.
    const QString path = dx::paths::besideProgram(QStringLiteral("adrPomu.txt"));
    dx::paths::TSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) throw Exception(QStringLiteral("Nelze zapsat ") + path);
    f.write((RelativeToFolder(folder, QFileInfo(path).absolutePath()) + QStringLiteral("\r\n")).toUtf8());
    if (!f.commit()) throw Exception(QStringLiteral("Nelze zapsat ") + path);
}

// "1 soubor", "3 soubory", "5 souborů" with the verb that goes with them.
QString PocetSlovem(qsizetype n, const char* jeden, const char* dva, const char* pet)
{
    // Czech has three forms here: one for 1, one for 2 to 4, and one for everything else, 0 and
    // the numbers from 5 up. A count of 22 takes the last form, because the whole number is tested
    // and not its final digit.
    const char* slovo = n == 1 ? jeden : n >= 2 && n <= 4 ? dva : pet;
    // The plural verb goes only with 2 to 4; other counts take the singular. So 1 gives "je 1
    // soubor", 3 gives "jsou 3 soubory" and 15 gives "je 15 souborů".
    return (n >= 2 && n <= 4 ? QStringLiteral("jsou ") : QStringLiteral("je ")) + QString::number(n)
        + QLatin1Char(' ') + QString::fromUtf8(slovo);
}

// The first ten names, and how many more there are.
QString Vycet(const QStringList& names)
{
    // Keeps the message readable for a folder with hundreds of files. For 15 names the first ten
    // are joined and " a 5 dalších" follows; with exactly ten or fewer, mid returns them all and
    // no tail is added.
    constexpr qsizetype kNejvyse = 10;
    QString text = names.mid(0, kNejvyse).join(QStringLiteral(", "));
    if (names.size() > kNejvyse) text += QStringLiteral(" a %1 dalších").arg(names.size() - kNejvyse);
    return text;
}

}  // namespace

// Builds the text shown when a chosen folder holds no plan data: first what would be accepted,
// then on a new line what was found there. It only looks at the folder and changes nothing, and
// each kind of bad input (empty, missing, a file, unreadable) gets its own sentence.
QString ObsahAdresareBezDatLHP(const QString& folder)
{
    const QString ocekavano = QStringLiteral(
        "Očekávají se data lesního celku: databáze SQLite (soubor *.s3db), tabulky Paradox (LHC.DB, "
        "OST_POZ.DB a další), výměnné soubory (PP.FST a další) nebo soubory LHP 160 (celek.obvodV, "
        "např. 601000.01V).");
    const QString shown = folder.trimmed();
    if (shown.isEmpty()) return ocekavano + QStringLiteral("\nNebyl zadán žádný adresář.");
    // The resolved path is what gets examined, while the messages quote the trimmed text as it was
    // given, so the user recognises the entry.
    const QFileInfo info(dx::paths::resolve(shown));
    QString nalezeno;
    // Existence is tested first because isDir is also false for a missing path, which would then
    // be reported as a file.
    if (!info.exists()) {
        nalezeno = QStringLiteral("Adresář %1 neexistuje.").arg(shown);
    } else if (!info.isDir()) {
        // Listing a folder takes read permission and reaching its entries takes execute permission
        // on Unix-like systems. Lacking either one is reported as unreadable, since an entry list
        // from such a folder could look empty and mislead the user.
        nalezeno = QStringLiteral("%1 je soubor, ne adresář.").arg(shown);
    } else if (!info.isReadable() || !info.isExecutable()) {
        nalezeno = QStringLiteral("Adresář %1 nelze číst.").arg(shown);
    } else {
        // Hidden and system entries are counted too, so a folder holding nothing but those is not
        // called empty. The names are sorted without regard to case, which makes the ten that
        // Vycet shows predictable.
        const QDir dir(info.filePath());
        const QStringList files
            = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
        // Without NoDotAndDotDot the entries "." and ".." would be listed, and no folder would
        // ever count as empty.
        const QStringList dirs
            = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
        if (files.isEmpty() && dirs.isEmpty()) {
            nalezeno = QStringLiteral("Adresář %1 je prázdný.").arg(shown);
        } else {
            // The sentence has three shapes: files only, files followed by "; podadresáře: ...",
            // or "nejsou žádné soubory, jen podadresáře: ...". PocetSlovem is reached only with at
            // least one file.
            nalezeno = QStringLiteral("V adresáři %1 ").arg(shown)
                + (files.isEmpty() ? QStringLiteral("nejsou žádné soubory")
                                   : PocetSlovem(files.size(), "soubor", "soubory", "souborů")
                            + QStringLiteral(": ") + Vycet(files));
            if (!dirs.isEmpty())
                nalezeno += (files.isEmpty() ? QStringLiteral(", jen ") : QStringLiteral("; "))
                    + QStringLiteral("podadresáře: ") + Vycet(dirs);
            nalezeno += QLatin1Char('.');
        }
    }
    return ocekavano + QLatin1Char('\n') + nalezeno;
}

TKartaSeznamCelku::TKartaSeznamCelku(TKontextKarty& k, QWidget* parent)
    : TKarta(k, "TabShLHC", kSeznamCelku, parent)
{
    // Pairs widget names from the layout table with their handlers. The names must match
    // kSeznamCelku letter for letter: a name that finds no button is skipped silently by the loop
    // below, and its handler is never connected.
    const std::pair<const char*, void (TKartaSeznamCelku::*)()> buttons[] = {
        {"ButUpravLHC", &TKartaSeznamCelku::ButUpravLHCClick},
        {"ButPripLHC", &TKartaSeznamCelku::ButPripLHCClick},
        {"ButOdpLHC", &TKartaSeznamCelku::ButOdpLHCClick},
        {"ButObnov", &TKartaSeznamCelku::ButObnovClick},
        {"ButOraQVT", &TKartaSeznamCelku::ButOraQVTClick},
        {"ButZobrAdr", &TKartaSeznamCelku::ButZobrAdrClick},
        {"ButZmenSpolPom", &TKartaSeznamCelku::ButZmenSpolPomClick},
        {"ButHorTel", &TKartaSeznamCelku::ButHorTelClick},
        {"Button22", &TKartaSeznamCelku::Button22Click},
        {"Button23", &TKartaSeznamCelku::Button23Click},
        {"Button24", &TKartaSeznamCelku::Button24Click},
    };
    for (const auto& [name, handler] : buttons)
        if (QPushButton* button = Tlacitko(name)) connect(button, &QPushButton::clicked, this, handler);
    // textActivated is emitted when the user picks an entry, not when code sets the index, so
    // filling the box from the program does not start a sort or rewrite the settings.
    if (QComboBox* box = CbTridLHC())
        connect(box, &QComboBox::textActivated, this, &TKartaSeznamCelku::CbTridLHCChange);
}

// Looks the button up by name at each call and may give null, which is why the callers test the
// result before using it.
QPushButton* TKartaSeznamCelku::Tlacitko(const char* name) const { return Najdi<QPushButton>(name); }

QComboBox* TKartaSeznamCelku::CbTridLHC() const { return Najdi<QComboBox>("CbTridLHC"); }

TStringGridMuj* TKartaSeznamCelku::Grid() const { return Najdi<TStringGridMuj>("stGrmpolozkaSeznamuCelku"); }

// The grid's row wins because it is what the user sees highlighted. The list's current item serves
// when there is no grid yet or when the row holds no unit item; the dynamic_cast turns any other
// row element into null.
TpolozkaSeznamuCelku* TKartaSeznamCelku::VybranaPolozkaSeznamu() const
{
    if (TStringGridMuj* grid = Grid())
        if (auto* item = dynamic_cast<TpolozkaSeznamuCelku*>(grid->RowElement(grid->LRow()))) return item;
    return Seznam() ? dynamic_cast<TpolozkaSeznamuCelku*>(Seznam()->AktualniPrvek()) : nullptr;
}

void TKartaSeznamCelku::ObnovGridSeznamu()
{
    TStringGridMuj* grid = Grid();
    if (!grid) return;
    // The list is fetched from the context and handed to the grid at every refresh, so the grid
    // follows even when the context has come to hold a different list object.
    grid->SetObLesMN(Seznam());
    grid->MnozinuDoGridu();
}

void TKartaSeznamCelku::UkazKartyVybranePolozky()
{
    const TpolozkaSeznamuCelku* item = VybranaPolozkaSeznamu();
    if (!item) return;
    // One switch of the item, Osnovy_SC, governs both of these tabs; the third tab has a switch of
    // its own. With no item selected the function returns earlier and the tabs stay as they were.
    Kontext().UkazKartu(QStringLiteral("TabSMajit"), item->Osnovy_SC);
    Kontext().UkazKartu(QStringLiteral("TabSOLH"), item->Osnovy_SC);
    Kontext().UkazKartu(QStringLiteral("TabSEvidence"), item->LHEvidence_SC);
}

void TKartaSeznamCelku::PripojVyberRadku()
{
    // The grid is made by the window after this tab's constructor has run its connections, so the
    // hook is a separate step. Calling it again does no harm: UniqueConnection refuses a second
    // identical connection, and the assignment replaces the previous OnSelectCell handler.
    TStringGridMuj* grid = Grid();
    if (!grid) return;
    // A click on the row already current moves no cell; a move by the keys
    // is told by the grid after the current cell changed.
    connect(grid, &QAbstractItemView::clicked, this, &TKartaSeznamCelku::UkazKartyVybranePolozky,
        Qt::UniqueConnection);
    grid->OnSelectCell = [this](int, int, bool&) {
        // The call is queued, so it runs from the event loop once the grid has finished handling
        // the move, and VybranaPolozkaSeznamu then reads the settled row.
        QMetaObject::invokeMethod(this, &TKartaSeznamCelku::UkazKartyVybranePolozky, Qt::QueuedConnection);
    };
}

void TKartaSeznamCelku::ButUpravLHCClick() { ZviditelniTlacitka(); }

void TKartaSeznamCelku::ZviditelniTlacitka()
{
    // Each button is flipped by itself, which keeps the group together only as long as all of them
    // start in the same state, as the layout table gives them. isHidden is used rather than
    // isVisible because it reports the button's own flag; isVisible is also false while the tab
    // itself is off screen, and the toggle would then go wrong.
    for (const char* name : {"b_RemoveGraphic", "ButPripLHC", "ButOdpLHC", "ButObnov", "ButZmenMapu",
             "ButZmenVrs", "ButZmenSpolPom", "ButZobrAdr", "ButOraQVT", "Button22", "Button23", "Button24"})
        if (QPushButton* b = Tlacitko(name)) b->setVisible(b->isHidden());
    // ButZobrAdr stands for the whole group when the caption is chosen. After the first click it
    // is no longer hidden and the caption becomes "Neumožnit úpravy"; the second click brings back
    // "Možnost úprav".
    QPushButton* zobrAdr = Tlacitko("ButZobrAdr");
    if (QPushButton* uprav = Tlacitko("ButUpravLHC"))
        uprav->setText(zobrAdr && !zobrAdr->isHidden() ? QStringLiteral("Neumožnit úpravy")
                                                       : QStringLiteral("Možnost úprav"));
}

// Common body of the three field-inventory buttons, which differ only in the command passed on.
// The work is synchronous and the wait window covers it.
void TKartaSeznamCelku::SpustPil(dx::component::TFieldInventoryCommand command)
{
    // The exchange file is asked for; the reports go into "vypocty" of the
    // data root the program works on.
    const QString root = GetRootDirectory().isEmpty() ? GetExeDir() : GetRootDirectory();
    // A cancelled dialog gives no value and a blank name is treated the same way; both end here,
    // before the wait window is opened.
    const std::optional<QString> file
        = dx::ui::ui().chooseFile(QStringLiteral("Vyber XML soubor PIL"), root, QStringLiteral("*.xml"));
    if (!file || file->trimmed().isEmpty()) return;
    Kontext().creaShowSpPracuj();
    QCoreApplication::processEvents();
    try {
        dx::component::RunFieldInventory(command, *file, root);
    } catch (const std::exception& e) {
        // The wait window is closed before the error appears, so the message is not shown while
        // the program still claims to be working. The normal path closes it after the try block,
        // so each path closes it once.
        Kontext().FSpPracujUkonci();
        dx::ui::ui().message(QString::fromUtf8(e.what()), dx::ui::MessageKind::Error);
        return;
    }
    Kontext().FSpPracujUkonci();
}

void TKartaSeznamCelku::Button22Click() { SpustPil(dx::component::TFieldInventoryCommand::Dolvin); }
void TKartaSeznamCelku::Button23Click() { SpustPil(dx::component::TFieldInventoryCommand::Norvak); }
void TKartaSeznamCelku::Button24Click() { SpustPil(dx::component::TFieldInventoryCommand::DolvinTrial); }

// ZviditelniTlacitka is a toggle, so calling it without this test would hide the commands from a
// user who already has them open. ButPripLHC is taken as the sign of the group's state.
void TKartaSeznamCelku::UkazUpravy()
{
    QPushButton* prip = Tlacitko("ButPripLHC");
    if (prip && prip->isHidden()) ZviditelniTlacitka();
}

// Adds a unit in stages: give up the connected one, ask for the folder, load the new unit, then
// find or create its list item and tie the two together. Whatever happens after the folder is
// chosen, the list is shown again and saved at the end.
void TKartaSeznamCelku::ButPripLHCClick()
{
    if (!Seznam()) return;
    // The compartment being edited is not given up when its save fails.
    if (!Kontext().MuzesOpustitCelek()) return;
    // The old unit is released before the folder question, so leaving the chooser ends with no
    // unit connected, though the list itself is unchanged.
    Kontext().UvolniCelek();
    // The engine's dialog script is not here: the unit's folder is asked
    // for in the data-source chooser, whose ALIAS button stands for the
    // server plan database.
    const QString cesta = dx::sources::AskDirectoryOrAlias(false, AdresarPomocnychDatVychozi(),
        QStringLiteral("Vyber adresář s daty LHC"), QStringLiteral("*.*"), true, 0);
    // The chooser can end in two ways without a choice: its own marker text or a blank path. Both
    // must be caught before a unit object is created.
    if (cesta == QLatin1String(dx::sources::kNicSeNevybralo) || cesta.trimmed().isEmpty()) return;

    // The context takes the new unit over before anything is loaded, so every later failure can
    // get rid of it through UvolniCelek. The local pointer must not be used after that call.
    auto* celek = new TLesniCelek();
    Kontext().PrevezmiCelek(celek);
    try {
        celek->NajdiTypDatLHP(false, cesta, true, Kontext().JenCteni(), true, false);
        if (celek->TypDatLHP() == NeniLHP) {
            Kontext().UvolniCelek();
            dx::ui::ui().message(
                QStringLiteral("Vybraný objekt neobsahuje data LHP\n") + ObsahAdresareBezDatLHP(cesta));
        } else {
            // The first compartment has to be loaded before its entry modes can be marked.
            celek->nactiPrvniOddeleni();
            MarkEntryModesOfHeldCompartment(celek);
            const THlavickaCelku h = NactiRychlePolozkyLHC(celek->adresarObecnychDatLHP());
            // A unit is recognised by its code, its identifier, its trimmed data folder and the
            // start of its plan together. Adding the same folder a second time therefore finds the
            // existing item, creates nothing and asks no question about the shared folder.
            TpolozkaSeznamuCelku* item = Seznam()->VyhovujiciPolozka(
                h.LHC_KOD, h.LHC_KOD_ID, celek->adresarObecnychDatLHP().trimmed(), h.LHP_OD);
            if (!item) {
                item = Seznam()->PridejPolozku();
                PrevezmiHlavicku(*item, h);
                item->adresarObecnychDat_Sc = celek->adresarObecnychDatLHP().trimmed();
                item->TypDatLHP_St_SC = celek->TypDatLHP_nazev().trimmed();
                item->Odkornene_SC1 = QStringLiteral("VYBRAT");
                item->Viditelny = true;
                const std::optional<QString> spolecne
                    = dx::ui::ui().chooseFolder(kNajdiSpolecnePomy, item->AdresarPomDat_SC);
                // Declining this dialog does not cancel the adding; the new unit is simply kept
                // without a shared auxiliary folder.
                item->AdresarSpolecnychPomDat_SC = spolecne ? *spolecne : QString();
                item->UlozDoPomDatVcetneAdresare();
            }
            Seznam()->SetAktualniPrvek(item);
            // This link is what Opust later compares with the selected item, and what
            // ButOdpLHCClick uses to tell whether the removed item belongs to the connected unit.
            celek->SetPolozkaSeznamuCelkuOdkudPochazi(item);
            celek->AddElement(item);
            celek->ulozCoMuzes();
        }
    } catch (const std::exception& e) {
        // A unit that failed part way is released before the message, so the refresh below does
        // not run with a half-loaded unit connected.
        Kontext().UvolniCelek();
        dx::ui::ui().message(QString::fromUtf8(e.what()), dx::ui::MessageKind::Error);
    }
    CheckSeznamCelku();
    ObnovGridSeznamu();
    Kontext().PreZobraz();
    Seznam()->UlozAdresarePomDat();
    Kontext().UlozSeznam();
}

void TKartaSeznamCelku::ButOdpLHCClick()
{
    TpolozkaSeznamuCelku* item = VybranaPolozkaSeznamu();
    // The item must still be in the list, because the code below relies on its index.
    if (!item || !Seznam() || Seznam()->IndexOf(item) < 0) return;
    // The unit of a removed item is disconnected first, so that nothing
    // refers to an item the list no longer keeps.
    TLesniCelek* celek = Kontext().Zaznamy().celek;
    if (celek && celek->PolozkaSeznamuCelkuOdkudPochazi() == item) {
        if (!Kontext().MuzesOpustitCelek()) return;
        Kontext().UvolniCelek();
    }
    // The hidden mark is written to the item's auxiliary data before the object is freed. It is
    // what keeps the unit away when the list is later read from those folders by setridLHCNahodne,
    // while ButObnovClick brings the unit back.
    item->Viditelny = false;
    item->UlozDoPomDat();
    const int index = Seznam()->IndexOf(item);
    Seznam()->FreeElement(item);
    const int count = Seznam()->Count();
    // The selection moves to the item that slid into the freed place, or to the new last one.
    // Removing index 2 of three leaves count 2 and min(2, 1) = 1; removing index 0 selects the
    // former second item; an emptied list gets null.
    Seznam()->SetAktualniPrvek(count > 0 ? Seznam()->Get(std::min(index, count - 1)) : nullptr);
    ObnovGridSeznamu();
    Seznam()->UlozAdresarePomDat();
    Kontext().UlozSeznam();
}

// Rereads the whole list, including units removed earlier, and saves the result, so the removed
// ones are listed again at the next start too.
void TKartaSeznamCelku::ButObnovClick()
{
    if (!Seznam()) return;
    if (TStringGridMuj* grid = Grid()) grid->MnozinuZGridu();
    Kontext().NactiSeznamZnovu();
    CheckSeznamCelku();
    ObnovGridSeznamu();
    Kontext().Repaint();
    Kontext().UlozSeznam();
}

void TKartaSeznamCelku::ButOraQVTClick()
{
    // The units of the state enterprise's database join the list: each as
    // an item whose data folder is "<LHC_ID> QVT-Oracle" (the text by which
    // the kind of data is recognised). A unit listed already is left as it
    // is, whatever its plan period.
    if (!Kontext().MuzesOpustitCelek()) return;
    // The connected unit is given up before the database is tried, so a failed connection also
    // leaves none connected; that is why the early return still refreshes the display.
    Kontext().UvolniCelek();
    TFOraQVT qvt;
    if (!qvt.Connect(DvxIniPath())) {
        dx::ui::ui().message(QStringLiteral("V datbázi QVT nebudou tabulky otevřeny."));
        Kontext().PreZobraz();
        return;
    }
    if (Seznam()) {
        try {
            dx::pg::TPgResult rows = qvt.QVT_Database().Exec(QStringLiteral(
                "SELECT lhc_id, lhc_kod, lhc_naz, lhp_od, lhp_do FROM t_lhc ORDER BY lhc_kod, lhc_id"));
            while (rows.Next()) {
                THlavickaCelku h;
                h.LHC_KOD = qint32(rows.Int(QStringLiteral("lhc_kod")));
                h.LHC_KOD_ID = qint32(rows.Int(QStringLiteral("lhc_id")));
                h.LHC_NAZ = rows.Text(QStringLiteral("lhc_naz")).trimmed();
                h.LHP_OD = rows.Text(QStringLiteral("lhp_od")).trimmed();
                h.LHP_DO = rows.Text(QStringLiteral("lhp_do")).trimmed();
                // The text is part of the unit's identity as well as its data folder: identifier 1
                // gives "1 QVT-Oracle". It must be built the same way on every run, or the lookup
                // below would not recognise units listed before and would add them again.
                h.directory = QString::number(h.LHC_KOD_ID) + QStringLiteral(" QVT-Oracle");
                h.kindName = QStringLiteral("Q-ORA");
                if (Seznam()->VyhovujiciPolozka(h.LHC_KOD, h.LHC_KOD_ID, h.directory, h.LHP_OD)) continue;
                TpolozkaSeznamuCelku* item = Seznam()->PridejPolozku();
                PrevezmiHlavicku(*item, h);
                item->AdresarSpolecnychPomDat_SC.clear();
                // Each new item is stored as soon as it is made. If the query fails later on, the
                // rows already handled stay in the list and are saved with it below.
                item->UlozDoPomDatVcetneAdresare();
            }
        } catch (const dx::pg::EPgError& e) {
            dx::ui::ui().message(e.Message(), dx::ui::MessageKind::Error);
        }
    }
    CheckSeznamCelku();
    ObnovGridSeznamu();
    Kontext().PreZobraz();
    if (Seznam()) Seznam()->UlozAdresarePomDat();
    Kontext().UlozSeznam();
}

void TKartaSeznamCelku::CbTridLHCChange()
{
    QComboBox* box = CbTridLHC();
    if (!Seznam() || !box) return;
    // The order must be stored in the list before SetridLHC runs, because that function reads it
    // from there and not from the box. The choice is kept in two places, the program's ini file
    // and the saved list.
    Seznam()->TriditLHC = box->currentText();
    SetridLHC();
    WriteIniString(
        DvxIniPath(), QStringLiteral("DATABASE"), QStringLiteral("Tridit_LHC"), box->currentText());
    Kontext().PreZobraz();
    Kontext().UlozSeznam();
}

// Dispatches on the Czech text of the order, which must equal the entries of the box exactly. Any
// other text leaves the list in its present order.
void TKartaSeznamCelku::SetridLHC()
{
    if (!Seznam()) return;
    const QString& order = Seznam()->TriditLHC;
    if (order == QStringLiteral("dle názvu"))
        setridDleNazvu();
    else if (order == QStringLiteral("dle čísla"))
        setridLHCdleCisla();
    else if (order == QStringLiteral("náhodně"))
        setridLHCNahodne();
}

void TKartaSeznamCelku::setridDleNazvu()
{
    SeradSCekanim(Kontext(), [this] {
        // Sorts by the property of that name, compared as text; the second argument is the same
        // for the sort by number.
        Seznam()->setridPodlePropertyString(QStringLiteral("LHC_NAZ_Sc"), true);
        ObnovGridSeznamu();
    });
}

void TKartaSeznamCelku::setridLHCdleCisla()
{
    SeradSCekanim(Kontext(), [this] {
        // The codes are compared as integers, giving 9, 10, 100, where a text comparison would put
        // 9 last.
        Seznam()->setridPodlePropertyLongInt(QStringLiteral("LHC_KOD_Sc"), true);
        ObnovGridSeznamu();
    });
}

void TKartaSeznamCelku::setridLHCNahodne()
{
    // No sorting: the list is read again from its auxiliary folders, hidden
    // units left out, in the order the folder lists them.
    SeradSCekanim(Kontext(), [this] {
        if (TStringGridMuj* grid = Grid()) grid->MnozinuZGridu();
        // This changes the list's contents, not just its order: it is rebuilt from what is stored
        // in the folders, and a unit taken off with ButOdpLHCClick does not return.
        Seznam()->NactizAdresaruPomDat(false);
        ObnovGridSeznamu();
    });
}

void TKartaSeznamCelku::ButZobrAdrClick()
{
    QPushButton* zobrAdr = Tlacitko("ButZobrAdr");
    if (!zobrAdr) return;
    // The caption itself records the state, so the literals here must stay equal to the one in the
    // layout table.
    zobrAdr->setText(zobrAdr->text() == QStringLiteral("Zobraz adresáře")
            ? QStringLiteral("Nezobrazuj adresáře")
            : QStringLiteral("Zobraz adresáře"));
    TStringGridMuj* grid = Grid();
    TVlastnostiSloupcuMN* columns = grid ? grid->VlastnostiSloupcuMN() : nullptr;
    if (!columns) return;
    static const QStringList adresare = {QStringLiteral("LHC_KOD_ID_Sc"),
        QStringLiteral("adresarObecnychDat_Sc"), QStringLiteral("AdresarPomDat_SC"),
        QStringLiteral("AdresarSpolecnychPomDat_SC"), QStringLiteral("AdresarMapy_SC"),
        QStringLiteral("AdresarRastru_SC"), QStringLiteral("AdresarVrstevnic_SC")};
    // Visibility is flipped column by column, so a column whose flag differed from the others
    // keeps differing. Names are compared without regard to case because the property names are
    // not consistent in theirs (_Sc and _SC).
    for (int i = 0; i < columns->Count(); ++i)
        if (TVlastnostiSloupcu* column = columns->At(i);
            column && adresare.contains(column->FNazevProperty, Qt::CaseInsensitive))
            column->FViditelny = !column->FViditelny;
    // The grid has to prepare its display again after the flags change; repainting is the last
    // step.
    grid->PripravZobrazeniGridu();
    Kontext().Repaint();
}

void TKartaSeznamCelku::ButZmenSpolPomClick()
{
    TpolozkaSeznamuCelku* item = VybranaPolozkaSeznamu();
    if (!item) return;
    const std::optional<QString> spolecne
        = dx::ui::ui().chooseFolder(kNajdiSpolecnePomy, item->AdresarPomDat_SC);
    // Cancelling here keeps the present shared folder, unlike in the adding of a unit, where it
    // leaves the folder empty.
    if (!spolecne) return;
    item->AdresarSpolecnychPomDat_SC = *spolecne;
    item->UlozDoPomDatVcetneAdresare();
    Kontext().Repaint();
    Kontext().UlozSeznam();
}

void TKartaSeznamCelku::ButHorTelClick()
{
    TFSpHorTel window(this);
    window.exec();
}

// Returns true only when the selected unit ends up connected with recognised plan data; false
// keeps the user on this tab.
bool TKartaSeznamCelku::Opust()
{
    TpolozkaSeznamuCelkuMN* seznam = Seznam();
    if (!seznam || seznam->Polozky().empty()) {
        UkazUpravy();
        Kontext().FSpPracujUkonci();
        dx::ui::ui().message(QStringLiteral(
            "Nejsou-li připojeny žádné LHC, nelze překlapávat na jiné karty. Napřed použij tlačítko \"Vyber "
            "LHC na "
            "disku\", případně připoj mapu,rastry a vrstevnice. Nebo použij tlačítko \"Obnov seznam LHC\"."));
        return false;
    }
    TpolozkaSeznamuCelku* item = VybranaPolozkaSeznamu();
    if (!item) return false;
    // PripojLesniCelek takes no argument, so the choice is passed through the list's current item
    // and must be set before the call.
    seznam->SetAktualniPrvek(item);

    // Lock files of a unit kept in Paradox tables: only this computer's
    // own stale locks go; a lock of another computer or of a live process
    // belongs to somebody still working on the shared tables and stays.
    if (SourceAbilitiesOfKindNamed(item->TypDatLHP_St_SC).tableFolder) {
        const QString data = AdresarDatPolozky(item->adresarObecnychDat_Sc);
        // The folder is tested for writing first, so nothing is deleted where the data are open
        // for reading only.
        if (IsDirectoryWritable(data)) DeleteParadoxLockFiles(data);
    }

    Kontext().PripojLesniCelek();
    // The unit is fetched only after the connecting, since that step may have replaced it.
    // Comparing its item with the selected one tells whether the switch took place.
    TLesniCelek* celek = Kontext().Zaznamy().celek;
    if (!celek || celek->PolozkaSeznamuCelkuOdkudPochazi() != item) {
        // The unit that stays connected (its edits could not be saved)
        // stays selected too.
        if (celek) seznam->SetAktualniPrvek(celek->PolozkaSeznamuCelkuOdkudPochazi());
        return false;
    }
    // Written only once the selected unit is the connected one, so the file never names the shared
    // folder of a unit whose connection was refused.
    ZapisAdrPomu(item->AdresarSpolecnychPomDat_SC);
    if (celek->TypDatLHP() == NeniLHP) return false;
    Kontext().UkazHlavickuCelku();
    return true;
}

void TKartaSeznamCelku::Vstup()
{
    // The connected unit's item is the list's current one.
    TLesniCelek* celek = Kontext().Zaznamy().celek;
    TpolozkaSeznamuCelku* item = celek ? celek->PolozkaSeznamuCelkuOdkudPochazi() : nullptr;
    // The membership test keeps an item that has left the list from becoming its current one.
    if (item && Seznam() && Seznam()->IndexOf(item) >= 0) Seznam()->SetAktualniPrvek(item);
    ObnovGridSeznamu();
}

void TKartaSeznamCelku::ZobrazTrideni(const QString& trideni)
{
    QComboBox* box = CbTridLHC();
    // The early return when the box already shows this order is what stops repeated refreshes from
    // sorting again each time.
    if (!box || box->currentText() == trideni) return;
    // A text that is none of the box's orders leaves box and list as they
    // are (sorting by it would be repeated at every refresh).
    const int i = box->findText(trideni);
    if (i < 0) return;
    // Signals are blocked so that setting the box by program does not set off its listeners. The
    // sort that follows goes by the list's own TriditLHC, not by the argument, so the two are
    // expected to agree.
    const QSignalBlocker blok(box);
    box->setCurrentIndex(i);
    SetridLHC();
}

void TKartaSeznamCelku::CheckSeznamCelku()
{
    // The check script runs in the map component, which comes with the map
    // tab: nothing to run yet.
}

void TKartaSeznamCelku::CHeckDendrix4()
{
    // The older program version registers its units in the Windows
    // registry, which this system does not have: nothing to import.
}
