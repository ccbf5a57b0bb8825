// The commands of the unit list tab ("LHC").
#include "app/mainwindow/hotline.h"
#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/mainwindow_settings.h"
#include "forest/catalogue/catalogueitem.h"
#include "forest/records/colourmarks.h"
#include "forest/stats/unitcatalogue.h"
#include "forest/storage/enterprise/enterprisereader.h"
#include "forest/storage/settings.h"
#include "forest/storage/sourcechooser.h"
#include "forest/unit/lesnicelek.h"
#include "gui/grids/combos.h"
#include "gui/grids/recordgrid.h"
#include "platform/ini/inifunctions.h"
#include "platform/paths/paths.h"
#include "platform/ui/userinteraction.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>

namespace {

// Carries out the commands of the unit list: adding a unit from a folder, removing one, reloading,
// importing units from a database, sorting and showing the folder columns. The handlers share
// PolozkaSeznamuCelkuMN, the list itself, and LesniCelek, the unit now loaded. A command that has
// to give up the loaded unit first asks MuzesOpustitCelek, which can stop it, and then calls
// UvolniLesniCelek. Commands that add or remove items refill the grid through ObnovGridSeznamu and
// then save the list through UlozDoKavruPolozkaSeznamuCelkuMN.
const QString kNajdiSpolecnePomy
    = QStringLiteral("Najdi adresář společných souborů Pom.( Pouze pro síťové instalece)");

// Runs a sort with the please-wait window up and repaints afterwards.
template <class F> void SeradSCekanim(TFVyrWie& okno, F&& serad)
{
    okno.creaShowSpPracuj();
    // Lets pending events run so that the please-wait window can be painted; the sort that follows
    // blocks the event loop until it is done.
    QCoreApplication::processEvents();
    serad();
    // The first end closes the window even when an outer command opened it, so a command that
    // sorts in the middle of its own wait is left without the window from here on.
    okno.FSpPracujUkonci();
    okno.Repaint();
}

// "1 soubor", "3 soubory", "5 souborů" with the verb that goes with them.
QString PocetSlovem(qsizetype n, const char* jeden, const char* dva, const char* pet)
{
    // Czech has one form for 1, one for 2 to 4 and one for the rest, 0 included: 3 gives "jsou 3
    // soubory", 5 gives "je 5 souborů".
    const char* slovo = n == 1 ? jeden : n >= 2 && n <= 4 ? dva : pet;
    return (n >= 2 && n <= 4 ? QStringLiteral("jsou ") : QStringLiteral("je ")) + QString::number(n)
        + QLatin1Char(' ') + QString::fromUtf8(slovo);
}

// The first ten names, and how many more there are.
QString Vycet(const QStringList& names)
{
    // With 12 names the text is the first ten followed by " a 2 dalších"; with exactly ten nothing
    // is added.
    constexpr qsizetype kNejvyse = 10;
    QString text = names.mid(0, kNejvyse).join(QStringLiteral(", "));
    if (names.size() > kNejvyse) text += QStringLiteral(" a %1 dalších").arg(names.size() - kNejvyse);
    return text;
}

}  // namespace

// Builds the explanation shown when a chosen folder holds no plan data: first what is expected,
// then on a new line what was found there. The checks run from a missing path through a plain file
// to an unreadable folder, so the listing is reached only for a folder that can be opened.
QString ObsahAdresareBezDatLHP(const QString& folder)
{
    const QString ocekavano = QStringLiteral(
        "Očekávají se data lesního celku: databáze SQLite (soubor *.s3db), tabulky Paradox (LHC.DB, "
        "OST_POZ.DB a další), výměnné soubory (PP.FST a další) nebo soubory LHP 160 (celek.obvodV, "
        "např. 601000.01V).");
    const QString shown = folder.trimmed();
    if (shown.isEmpty()) return ocekavano + QStringLiteral("\nNebyl zadán žádný adresář.");
    // The checks use the resolved path, while the messages show the text as it was given, trimmed.
    const QFileInfo info(dx::paths::resolve(shown));
    QString nalezeno;
    if (!info.exists()) {
        nalezeno = QStringLiteral("Adresář %1 neexistuje.").arg(shown);
    } else if (!info.isDir()) {
        // On Unix a folder needs the execute permission to be entered as well as the read
        // permission to be listed, so both are tested.
        nalezeno = QStringLiteral("%1 je soubor, ne adresář.").arg(shown);
    } else if (!info.isReadable() || !info.isExecutable()) {
        nalezeno = QStringLiteral("Adresář %1 nelze číst.").arg(shown);
    } else {
        const QDir dir(info.filePath());
        // Hidden and system entries are listed too; otherwise a folder holding nothing else would
        // be reported as empty.
        const QStringList files
            = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
        const QStringList dirs
            = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
        if (files.isEmpty() && dirs.isEmpty()) {
            nalezeno = QStringLiteral("Adresář %1 je prázdný.").arg(shown);
        } else {
            // Two files and one subfolder give "V adresáři X jsou 2 soubory: a, b; podadresáře:
            // c."; subfolders alone give "nejsou žádné soubory, jen podadresáře: c." The names are
            // appended after arg() has run, so a "%1" in a file name stays as it is.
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

// The item in the grid's current row has priority. Without a grid, or when that row holds no unit
// item, the list's own current item is used. The result may be null, so callers have to test it.
TpolozkaSeznamuCelku* TFVyrWie::VybranaPolozkaSeznamu()
{
    if (stGrmpolozkaSeznamuCelku)
        if (auto* item = dynamic_cast<TpolozkaSeznamuCelku*>(
                stGrmpolozkaSeznamuCelku->RowElement(stGrmpolozkaSeznamuCelku->LRow())))
            return item;
    return PolozkaSeznamuCelkuMN ? dynamic_cast<TpolozkaSeznamuCelku*>(PolozkaSeznamuCelkuMN->AktualniPrvek())
                                 : nullptr;
}

void TFVyrWie::ObnovGridSeznamu()
{
    if (!stGrmpolozkaSeznamuCelku) return;
    stGrmpolozkaSeznamuCelku->SetObLesMN(PolozkaSeznamuCelkuMN);
    stGrmpolozkaSeznamuCelku->MnozinuDoGridu();
}

void TFVyrWie::ButUpravLHCClick() { ZviditelniTlacitka(); }

void TFVyrWie::ZviditelniTlacitka()
{
    // Each button is flipped by itself, so they appear and vanish together only as long as they
    // start in the same state. isHidden() is used because isVisible() is also false for a button
    // whose parent is not shown.
    for (QPushButton* b : {b_RemoveGraphic, ButPripLHC, ButOdpLHC, ButObnov, ButZmenMapu, ButZmenVrs,
             ButZmenSpolPom, ButZobrAdr, ButOraQVT})
        if (b) b->setVisible(b->isHidden());
    // The caption offers the opposite of the present state, and ButZobrAdr stands for the whole
    // group when that state is read.
    if (ButUpravLHC)
        ButUpravLHC->setText(ButZobrAdr && !ButZobrAdr->isHidden() ? QStringLiteral("Neumožnit úpravy")
                                                                   : QStringLiteral("Možnost úprav"));
}

void TFVyrWie::ButPripLHCClick()
{
    if (!PolozkaSeznamuCelkuMN) return;
    // The compartment being edited is not given up when its save fails.
    if (!MuzesOpustitCelek()) return;
    // The unit is released before the chooser opens, so a cancelled choice leaves no unit loaded.
    UvolniLesniCelek();
    // The engine's dialog script is not here: the unit's folder is asked
    // for in the data-source chooser, whose ALIAS button stands for the
    // server plan database.
    const QString cesta = dx::sources::AskDirectoryOrAlias(false, AdresarPomocnychDatVychozi(),
        QStringLiteral("Vyber adresář s daty LHC"), QStringLiteral("*.*"), true, 0);
    // Both the chooser's "nothing selected" value and a blank path count as a cancelled choice.
    if (cesta == QLatin1String(dx::sources::kNicSeNevybralo) || cesta.trimmed().isEmpty()) return;

    auto* celek = new TLesniCelek();
    // Stored in the member before anything is read, so that UvolniLesniCelek can release the unit
    // when the folder holds no plan data or a later step throws.
    LesniCelek = celek;
    try {
        celek->NajdiTypDatLHP(false, cesta, true, PouzeCteniVyrWie, true, false);
        if (celek->TypDatLHP() == NeniLHP) {
            UvolniLesniCelek();
            dx::ui::ui().message(
                QStringLiteral("Vybraný objekt neobsahuje data LHP\n") + ObsahAdresareBezDatLHP(cesta));
        } else {
            celek->nactiPrvniOddeleni();
            MarkEntryModesOfHeldCompartment(celek);
            const THlavickaCelku h = NactiRychlePolozkyLHC(celek->adresarObecnychDatLHP());
            // A unit already in the list is reused instead of getting a second row. The folder is
            // trimmed here just as it is when stored in a new item below, so both sides of the
            // comparison have the same form.
            TpolozkaSeznamuCelku* item = PolozkaSeznamuCelkuMN->VyhovujiciPolozka(
                h.LHC_KOD, h.LHC_KOD_ID, celek->adresarObecnychDatLHP().trimmed(), h.LHP_OD);
            if (!item) {
                item = PolozkaSeznamuCelkuMN->PridejPolozku();
                PrevezmiHlavicku(*item, h);
                item->adresarObecnychDat_Sc = celek->adresarObecnychDatLHP().trimmed();
                item->TypDatLHP_St_SC = celek->TypDatLHP_nazev().trimmed();
                item->Odkornene_SC1 = QStringLiteral("VYBRAT");
                item->Viditelny = true;
                // Cancelling this question does not cancel the adding: the new item simply gets an
                // empty shared folder.
                const std::optional<QString> spolecne
                    = dx::ui::ui().chooseFolder(kNajdiSpolecnePomy, item->AdresarPomDat_SC);
                item->AdresarSpolecnychPomDat_SC = spolecne ? *spolecne : QString();
                item->UlozDoPomDatVcetneAdresare();
            }
            PolozkaSeznamuCelkuMN->SetAktualniPrvek(item);
            // ButOdpLHCClick compares this link with the item being removed to find out whether
            // the loaded unit belongs to it.
            celek->SetPolozkaSeznamuCelkuOdkudPochazi(item);
            celek->AddElement(item);
            celek->ulozCoMuzes();
        }
    } catch (const std::exception& e) {
        UvolniLesniCelek();
        dx::ui::ui().message(QString::fromUtf8(e.what()), dx::ui::MessageKind::Error);
    }
    // Reached after success, after a folder without data and after an error alike; only the early
    // returns above skip the refresh and the saving.
    CheckSeznamCelku();
    ObnovGridSeznamu();
    PreZobraz();
    PolozkaSeznamuCelkuMN->UlozAdresarePomDat();
    UlozDoKavruPolozkaSeznamuCelkuMN();
}

void TFVyrWie::ButOdpLHCClick()
{
    TpolozkaSeznamuCelku* item = VybranaPolozkaSeznamu();
    // The item may come from the grid, so its membership in the list is checked before anything is
    // changed or freed.
    if (!item || !PolozkaSeznamuCelkuMN || PolozkaSeznamuCelkuMN->IndexOf(item) < 0) return;
    // The unit of a removed item is disconnected first, so that nothing
    // refers to an item the list no longer keeps.
    if (LesniCelek && LesniCelek->PolozkaSeznamuCelkuOdkudPochazi() == item) {
        if (!MuzesOpustitCelek()) return;
        UvolniLesniCelek();
    }
    // The hidden mark is saved in the unit's auxiliary folder, because a reading that leaves
    // hidden units out, as in setridLHCNahodne, would otherwise bring the removed unit back. It
    // has to happen before FreeElement, after which the item must not be touched.
    item->Viditelny = false;
    item->UlozDoPomDat();
    // The position is taken while the item is still in the list; it decides which item becomes
    // current next.
    const int index = PolozkaSeznamuCelkuMN->IndexOf(item);
    PolozkaSeznamuCelkuMN->FreeElement(item);
    const int count = PolozkaSeznamuCelkuMN->Count();
    // The item that moved into the freed position becomes current, or the last one if the end was
    // removed. Of five items, removing index 1 selects index 1 again, and removing index 4 selects
    // min(4, 3) = 3. An emptied list has no current item.
    PolozkaSeznamuCelkuMN->SetAktualniPrvek(
        count > 0 ? PolozkaSeznamuCelkuMN->Get(std::min(index, count - 1)) : nullptr);
    ObnovGridSeznamu();
    PolozkaSeznamuCelkuMN->UlozAdresarePomDat();
    UlozDoKavruPolozkaSeznamuCelkuMN();
}

void TFVyrWie::ButObnovClick()
{
    if (!PolozkaSeznamuCelkuMN) return;
    if (stGrmpolozkaSeznamuCelku) stGrmpolozkaSeznamuCelku->MnozinuZGridu();
    ReloadSeznamCelku(PolozkaSeznamuCelkuMN);
    CheckSeznamCelku();
    ObnovGridSeznamu();
    Repaint();
    UlozDoKavruPolozkaSeznamuCelkuMN();
}

void TFVyrWie::ButOraQVTClick()
{
    // The units of the state enterprise's database join the list: each as
    // an item whose data folder is "<LHC_ID> QVT-Oracle" (the text by which
    // the kind of data is recognised). A unit listed already is left as it
    // is, whatever its plan period.
    if (!MuzesOpustitCelek()) return;
    UvolniLesniCelek();
    TFOraQVT qvt;
    // Without a connection the list is unchanged, so neither the grid nor the list file is
    // renewed; PreZobraz still runs because the loaded unit has been released.
    if (!qvt.Connect(DvxIniPath())) {
        dx::ui::ui().message(QStringLiteral("V datbázi QVT nebudou tabulky otevřeny."));
        PreZobraz();
        return;
    }
    if (PolozkaSeznamuCelkuMN) {
        // A database error ends the import midway, but the items added before it stay and are
        // saved by the steps below.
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
                // For lhc_id 42 the folder text is "42 QVT-Oracle". It is set before the search
                // below, which compares it.
                h.directory = QString::number(h.LHC_KOD_ID) + QStringLiteral(" QVT-Oracle");
                h.kindName = QStringLiteral("Q-ORA");
                if (PolozkaSeznamuCelkuMN->VyhovujiciPolozka(h.LHC_KOD, h.LHC_KOD_ID, h.directory, h.LHP_OD))
                    continue;
                TpolozkaSeznamuCelku* item = PolozkaSeznamuCelkuMN->PridejPolozku();
                PrevezmiHlavicku(*item, h);
                item->AdresarSpolecnychPomDat_SC.clear();
                item->UlozDoPomDatVcetneAdresare();
            }
        } catch (const dx::pg::EPgError& e) {
            dx::ui::ui().message(e.Message(), dx::ui::MessageKind::Error);
        }
    }
    CheckSeznamCelku();
    ObnovGridSeznamu();
    PreZobraz();
    if (PolozkaSeznamuCelkuMN) PolozkaSeznamuCelkuMN->UlozAdresarePomDat();
    UlozDoKavruPolozkaSeznamuCelkuMN();
}

void TFVyrWie::CbTridLHCChange()
{
    if (!PolozkaSeznamuCelkuMN || !CbTridLHC) return;
    // SetridLHC reads the order from the list and not from the combo box, so it must be stored
    // first.
    PolozkaSeznamuCelkuMN->TriditLHC = CbTridLHC->currentText();
    SetridLHC();
    // Kept in the settings file, from which the next showing of the window takes the order.
    WriteIniString(
        DvxIniPath(), QStringLiteral("DATABASE"), QStringLiteral("Tridit_LHC"), CbTridLHC->currentText());
    PreZobraz();
    UlozDoKavruPolozkaSeznamuCelkuMN();
}

void TFVyrWie::SetridLHC()
{
    if (!PolozkaSeznamuCelkuMN) return;
    // The texts must equal the combo box items exactly, as the chosen item is stored unchanged.
    // Any other value leaves the list in its present order.
    const QString& order = PolozkaSeznamuCelkuMN->TriditLHC;
    if (order == QStringLiteral("dle názvu"))
        setridDleNazvu();
    else if (order == QStringLiteral("dle čísla"))
        setridLHCdleCisla();
    else if (order == QStringLiteral("náhodně"))
        setridLHCNahodne();
}

void TFVyrWie::setridDleNazvu()
{
    SeradSCekanim(*this, [this] {
        // The property is named by text, so renaming it in the item class would not be caught by
        // the compiler here.
        PolozkaSeznamuCelkuMN->setridPodlePropertyString(QStringLiteral("LHC_NAZ_Sc"), true);
        ObnovGridSeznamu();
    });
}

void TFVyrWie::setridLHCdleCisla()
{
    SeradSCekanim(*this, [this] {
        PolozkaSeznamuCelkuMN->setridPodlePropertyLongInt(QStringLiteral("LHC_KOD_Sc"), true);
        ObnovGridSeznamu();
    });
}

void TFVyrWie::setridLHCNahodne()
{
    // No sorting: the list is read again from its auxiliary folders, hidden
    // units left out, in the order the folder lists them.
    SeradSCekanim(*this, [this] {
        if (stGrmpolozkaSeznamuCelku) stGrmpolozkaSeznamuCelku->MnozinuZGridu();
        PolozkaSeznamuCelkuMN->NactizAdresaruPomDat(false);
        ObnovGridSeznamu();
    });
}

void TFVyrWie::ButZobrAdrClick()
{
    if (!ButZobrAdr) return;
    // The caption is itself the state of the switch. It changes even when there is no grid whose
    // columns could follow.
    ButZobrAdr->setText(ButZobrAdr->text() == QStringLiteral("Zobraz adresáře")
            ? QStringLiteral("Nezobrazuj adresáře")
            : QStringLiteral("Zobraz adresáře"));
    TVlastnostiSloupcuMN* columns
        = stGrmpolozkaSeznamuCelku ? stGrmpolozkaSeznamuCelku->VlastnostiSloupcuMN() : nullptr;
    if (!columns) return;
    static const QStringList adresare = {QStringLiteral("LHC_KOD_ID_Sc"),
        QStringLiteral("adresarObecnychDat_Sc"), QStringLiteral("AdresarPomDat_SC"),
        QStringLiteral("AdresarSpolecnychPomDat_SC"), QStringLiteral("AdresarMapy_SC"),
        QStringLiteral("AdresarRastru_SC"), QStringLiteral("AdresarVrstevnic_SC")};
    // Columns are matched by property name regardless of letter case. Each one is flipped rather
    // than set, so they stay in step with the caption only if they all start hidden or all start
    // shown.
    for (int i = 0; i < columns->Count(); ++i)
        if (TVlastnostiSloupcu* column = columns->At(i);
            column && adresare.contains(column->FNazevProperty, Qt::CaseInsensitive))
            column->FViditelny = !column->FViditelny;
    // The grid cannot be null here, because the columns tested above came from it.
    stGrmpolozkaSeznamuCelku->PripravZobrazeniGridu();
    Repaint();
}

void TFVyrWie::ButZmenSpolPomClick()
{
    TpolozkaSeznamuCelku* item = VybranaPolozkaSeznamu();
    if (!item) return;
    const std::optional<QString> spolecne
        = dx::ui::ui().chooseFolder(kNajdiSpolecnePomy, item->AdresarPomDat_SC);
    // Cancelling keeps the present shared folder, unlike when a unit is being added, where it
    // leaves the folder empty.
    if (!spolecne) return;
    item->AdresarSpolecnychPomDat_SC = *spolecne;
    item->UlozDoPomDatVcetneAdresare();
    Repaint();
    UlozDoKavruPolozkaSeznamuCelkuMN();
}

void TFVyrWie::ButHorTelClick()
{
    // exec() returns only once the window is closed, so the window can live on the stack.
    TFSpHorTel window(this);
    window.exec();
}

void TFVyrWie::UlozDoKavruPolozkaSeznamuCelkuMN()
{
    // A list file that could not be read at start is left for the user to
    // look at: the units are kept in their auxiliary folders meanwhile.
    if (!PolozkaSeznamuCelkuMN || m_souborSeznamuNecitelny) return;
    UlozSeznamCelku(*PolozkaSeznamuCelkuMN);
}

void TFVyrWie::CheckSeznamCelku()
{
    // The check script runs in the map component, which comes with the map
    // tab: nothing to run yet.
}

void TFVyrWie::CHeckDendrix4()
{
    // The older program version registers its units in the Windows
    // registry, which this system does not have: nothing to import.
}
