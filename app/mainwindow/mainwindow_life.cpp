// The main window's life cycle: the settings read at creation and showing
// (dvx.ini), the please-wait protocol, keys and the shutdown sequence.
#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/mainwindow_settings.h"
#include "app/mainwindow/pagecontrol.h"
#include "app/mainwindow/spinbutton.h"
#include "app/mainwindow/tabmap.h"
#include "app/mainwindow/tabowners.h"
#include "app/mainwindow/tabquery.h"
#include "app/mainwindow/tabunitlist.h"
#include "core/text/textutils.h"
#include "forest/flat/querycolumns.h"
#include "forest/stats/unitcatalogue.h"
#include "forest/storage/settings.h"
#include "forest/unit/lesnicelek.h"
#include "gis/component/kavra01.h"
#include "gui/grids/combos.h"
#include "gui/grids/fieldgrid.h"
#include "gui/grids/recordgrid.h"
#include "platform/errors/exception.h"
#include "platform/ini/inifunctions.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/userinteraction.h"
#include "platform/ui_widgets/pleasewait.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// The one please-wait state of the process: nested long commands share it.
bool g_cekani = false;

const QString kDatabase = QStringLiteral("DATABASE");
const QString kKavra = QStringLiteral("KAVRA");
const QString kHledVMajit = QStringLiteral("Hled_v_Majit");

QString Ini(const QString& section, const QString& key, const QString& def)
{
    return ReadIniString(DvxIniPath(), section, key, def);
}

void SetShown(QWidget* w, bool shown)
{
    if (w) w->setVisible(shown);
}

}  // namespace

bool JeAno(const QString& text)
{
    return text.trimmed().compare(QStringLiteral("ANO"), Qt::CaseInsensitive) == 0;
}

bool JeNe(const QString& text)
{
    return text.trimmed().compare(QStringLiteral("NE"), Qt::CaseInsensitive) == 0;
}

bool IniPriznak(const QString& text) { return text.trimmed().toInt() != 0; }

QString AdresarPomocnychDatVychozi()
{
    QString root = dx::paths::writableRoot();
    while (root.size() > 1 && root.endsWith(QLatin1Char('/'))) root.chop(1);
    return root;
}

// ---------------------------------------------------------------- creation

void TFVyrWie::FormCreate()
{
    // The module switches of the older Paradox layouts are not needed: this
    // program opens them read-only anyway.
    masPrezobrazovat = true;
    ZapniMapu();
    PouzeCteniVyrWie = true;
    g_cekani = false;
    VytvorGridy();
    LesniCelek = nullptr;
    move(15, 10);
    if (PageControl1 && TabSEvidence) PageControl1->SetPageVisible(TabSEvidence, false);
    PripojUdalosti();
}

void TFVyrWie::ZapniMapu()
{
    // A relative root lies in the data root, which is the map engine's
    // installation unless dvx.ini names another (the build lays the engine's
    // folders out there); store and project folders are passed as read.
    QString root = Ini(kKavra, QStringLiteral("Kavra01_Directory"), QString());
    root = root.trimmed().isEmpty() ? ExpandRootPath(QString()) : ExpandRootPath(root);
    QString store, project;
    if (IniPriznak(Ini(kKavra, QStringLiteral("UseStoreDirectory"), QStringLiteral("0"))))
        store = Ini(kKavra, QStringLiteral("Kavra01_StoreDirectory"), QStringLiteral("Store"));
    if (IniPriznak(Ini(kKavra, QStringLiteral("UseProjectDirectory"), QStringLiteral("0"))))
        project = Ini(kKavra, QStringLiteral("Kavra01_ProjectDirectory"), QStringLiteral("Project"));
    m_kartaMapy->ZapniMapu(root, store, project);
}

void TFVyrWie::PripojUdalosti()
{
    if (PageControl1) {
        PageControl1->OnChanging = [this](bool& allow) { PageControl1Changing(allow); };
        PageControl1->OnChange = [this] { PageControl1Change(); };
    }
    const std::pair<QPushButton*, void (TFVyrWie::*)()> buttons[] = {
        {ButKonec, &TFVyrWie::ButKonecClick},
    };
    for (const auto& [button, handler] : buttons)
        if (button) connect(button, &QPushButton::clicked, this, handler, Qt::UniqueConnection);
    if (m_kartaSeznamu) m_kartaSeznamu->PripojVyberRadku();
}

void TFVyrWie::Uklid()
{
    if (m_uklizeno) return;
    m_uklizeno = true;
    UvolniCelek();
    if (stGrmpolozkaSeznamuCelku) stGrmpolozkaSeznamuCelku->MnozinuZGridu();
    delete PolozkaSeznamuCelkuMN;
    PolozkaSeznamuCelkuMN = nullptr;
    m_kartaDotazu->UvolniDotaz();
}

// ---------------------------------------------------------------- showing

void TFVyrWie::FormShow()
{
    SeznamLHCSeZmenil = false;
    if (PageControl1 && TabShLHC) PageControl1->SetActivePage(TabShLHC);

    const QString adresarPomDat
        = Ini(kDatabase, QStringLiteral("ADRESARE_POMOCNYCH_DAT"), AdresarPomocnychDatVychozi());

    // A one-shot request: cleared at once, so it holds for one start only.
    m_checkD4 = IniPriznak(Ini(kKavra, QStringLiteral("CheckD4"), QStringLiteral("0")));
    WriteIniString(DvxIniPath(), kKavra, QStringLiteral("CheckD4"), QStringLiteral("0"));
    // The forest records are offered unless dvx.ini turns them off.
    SetShown(CheckLHEvidence, IniPriznak(Ini(kKavra, QStringLiteral("LEV"), QStringLiteral("1"))));

    hlStr1 = Ini(kHledVMajit, QStringLiteral("Prvni_hl_hodnota"), QString());
    hlProperta1 = Ini(kHledVMajit, QStringLiteral("Prvni_jmeno_hl_sloupecku"), QStringLiteral("MAJ_NAZ_C"));
    hlStr2 = Ini(kHledVMajit, QStringLiteral("Druha_hl_hodnota"), QString());
    hlProperta2 = Ini(kHledVMajit, QStringLiteral("Druhe_jmeno_hl_sloupecku"), QStringLiteral("NEHLEDAT"));

    // The unit list. A file that is there but cannot be read is kept as it
    // is: the list is built from the auxiliary folders and never written
    // over it in this run.
    delete PolozkaSeznamuCelkuMN;
    PolozkaSeznamuCelkuMN = nullptr;
    m_souborSeznamuNecitelny = false;
    const QString soubor = SouborSeznamuCelku(adresarPomDat);
    TStavSouboruSeznamu stav = TStavSouboruSeznamu::Chybi;
    PolozkaSeznamuCelkuMN = NactiSouborSeznamuCelku(soubor, stav);
    if (stav == TStavSouboruSeznamu::Nacten) {
        KartaSeznamu()->CheckSeznamCelku();
    } else if (stav == TStavSouboruSeznamu::Necitelny) {
        m_souborSeznamuNecitelny = true;
        dx::ui::ui().message(QStringLiteral("Nemohu načíst ") + soubor, dx::ui::MessageKind::Warning);
    } else {
        dx::ui::ui().message(QStringLiteral("VadresarPomDatu nevidím"), dx::ui::MessageKind::Warning);
    }
    if (!PolozkaSeznamuCelkuMN) PolozkaSeznamuCelkuMN = new TpolozkaSeznamuCelkuMN();

    TpolozkaSeznamuCelkuMN& seznam = *PolozkaSeznamuCelkuMN;
    seznam.SetAdresarPomDatu(adresarPomDat);
    const bool kontrolovatSdileni
        = JeAno(Ini(kDatabase, QStringLiteral("KONTROLOVAT_SDILENI"), QStringLiteral("NE")));
    seznam.SetKontrolovatSdileni(kontrolovatSdileni);
    seznam.AdresaMojeMapSQL = Ini(kDatabase, QStringLiteral("AdresaMojeMapSQL"), QString());
    seznam.MistoRozhodnutiDokumenty
        = JeAno(Ini(kDatabase, QStringLiteral("Misto_Rozhodnuti_Dokumenty"), QStringLiteral("ANO")));
    seznam.TriditLHC = Ini(kDatabase, QStringLiteral("Tridit_LHC"), QStringLiteral("náhodně")).trimmed();
    upravSdileni(kontrolovatSdileni);
    if (QComboBox* trideni = KartaSeznamu()->CbTridLHC()) {
        const QSignalBlocker quiet(trideni);
        trideni->setCurrentText(seznam.TriditLHC);
    }

    if (seznam.Polozky().empty()) {
        seznam.NactizAdresaruPomDat(false);
        KartaSeznamu()->CheckSeznamCelku();
        UlozSeznam();
        if (m_checkD4 && seznam.Polozky().empty()) KartaSeznamu()->CHeckDendrix4();
    }

    const QString naposledKod = Ini(kDatabase, QStringLiteral("NaposledVybraneLHC_KOD"), QString());
    const QString naposledId = Ini(kDatabase, QStringLiteral("NaposledVybraneLHC_KOD_ID"), QString());
    const QString naposledOd = Ini(kDatabase, QStringLiteral("NaposledVybraneLHP_OD"), QString());
    const QString naposledAdr
        = Ini(kDatabase, QStringLiteral("NaposledVybraneAdresarObecnychDat_sc"), QString());

    PrepocitavatMajetkyPriZmenePorostu
        = JeAno(Ini(kDatabase, QStringLiteral("PrepocitavatMajetkyPriZmenePorostu"), QStringLiteral("ANO")));
    SetShown(ButZmenPalet, !JeNe(Ini(kDatabase, QStringLiteral("TLACITKO_PALETY"), QStringLiteral("NE"))));
    if (EdFontTisku)
        EdFontTisku->setText(Ini(kDatabase, QStringLiteral("FontHospKnihy"), QStringLiteral("ARIAL")));
    if (EdMerZobrKnihyX)
        EdMerZobrKnihyX->setText(Ini(kDatabase, QStringLiteral("MerZobrKnihyX"), QStringLiteral("1.2")));
    if (EdMerZobrKnihyY)
        EdMerZobrKnihyY->setText(Ini(kDatabase, QStringLiteral("MerZobrKnihyY"), QStringLiteral("1.2")));
    paleta = Ini(kDatabase, QStringLiteral("Cesta_na_paletu"), QString());
    mistoPlochyVymera
        = JeAno(Ini(kDatabase, QStringLiteral("V_separatech_mist_Plochy_Vymera"), QStringLiteral("ANO")));

    // Owner editing starts off only for "NE".
    const bool editaceMajetku
        = !JeNe(Ini(kDatabase, QStringLiteral("VSeparatechVypocty"), QStringLiteral("NE")));
    if (auto* majitele = dynamic_cast<TKartaMajitele*>(Karta(QStringLiteral("TabSMajit"))))
        majitele->NastavEditaci(editaceMajetku);

    // The unit selected last (the last matching item), not yet connected.
    seznam.SetAktualniPrvek(seznam.VyhovujiciPolozka(
        DigitsToIntSafe(naposledKod), DigitsToIntSafe(naposledId), naposledAdr, naposledOd));

    // The compartment and sub-compartment selectors and the book buttons
    // appear once a unit is connected.
    for (QWidget* w : std::initializer_list<QWidget*> {LabelODD, SpinButOdd, CobODD,
             FieldGrid(QStringLiteral("ODD")), LabelDIL, SpinButDil, CobMunDIL,
             FieldGrid(QStringLiteral("DIL")), ButTisk, ButTiskPor, ButZobr, ButHledMajDal, ButHledMajPredch})
        SetShown(w, false);
    if (kontrolovatSdileni) nastavNaReadOnly();
    KartaSeznamu()->ObnovGridSeznamu();
    PreZobraz();
}

// ---------------------------------------------------------------- please wait

void TFVyrWie::creaShowSpPracuj()
{
    if (g_cekani) return;
    g_cekani = true;
    dx::ui::ui().pleaseWait(QStringLiteral("Pracuji, čekejte prosím..."));
    setEnabled(false);
}

void TFVyrWie::FSpPracujUkonci()
{
    setEnabled(true);
    if (g_cekani) {
        g_cekani = false;
        dx::ui::ui().pleaseWait(QString());
    } else {
        QCoreApplication::processEvents();
    }
}

TFSpPracuj* TFVyrWie::PleaseWait()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = dynamic_cast<TFSpPracuj*>(w); window && window->isVisible()) return window;
    return nullptr;
}

// ---------------------------------------------------------------- keys

void TFVyrWie::FormKeyDown(quint16 key, Qt::KeyboardModifiers shift)
{
    // F12 opens the engine's explorer, F11 its script command window; every
    // key then goes to the map.
    TKavra01* mapa = m_kartaMapy->Kavra01();
    if (key == kKlavesaF12) mapa->ExploreWorld();
    if (key == kKlavesaF11) mapa->ScriptCommandWindow();
    mapa->OnKeyDown(this, key, shift);
}

void TFVyrWie::keyPressEvent(QKeyEvent* event)
{
    // The map knows keys by the engine's codes; one it does not know is
    // not handed on.
    if (const quint16 key = TKavra01::KeyCode(event)) FormKeyDown(key, event->modifiers());
    QMainWindow::keyPressEvent(event);
}

bool TFVyrWie::eventFilter(QObject* watched, QEvent* event)
{
    return QMainWindow::eventFilter(watched, event);
}

void TFVyrWie::ButKonecClick() { close(); }

// ---------------------------------------------------------------- shutdown

void TFVyrWie::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFVyrWie::closeEvent(QCloseEvent* event)
{
    if (!m_closed) {
        m_closed = true;
        ukonciForm();
    }
    QMainWindow::closeEvent(event);
    // The engine's own windows (its protocol, its tools' windows) end with
    // the main window; one left open would keep the program running with
    // nothing of it on the screen but that window. One that refuses to close
    // (a protocol whose writer an error stopped halfway) is hidden, before
    // the application looks for a window still shown, so the program ends.
    // Closing one window may free others of the list (the script window
    // frees its debugger), so each is held by a guarded pointer.
    if (event->isAccepted()) {
        QList<QPointer<QWidget>> others;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != this) others << w;
        for (const QPointer<QWidget>& w : others)
            if (w && w->isVisible()) {
                w->close();
                if (w && w->isVisible()) w->hide();
            }
    }
}

void TFVyrWie::ukonciForm()
{
    // Every step is guarded by itself: a step that fails is reported with
    // its code and the rest still run, so the settings and the unit list
    // are written whatever went wrong before them.
    auto krok = [this](const QString& code, const auto& action) {
        m_krokUkonceni = code;
        static const QStringList shown = {QStringLiteral(" 10"), QStringLiteral(" 11"), QStringLiteral(" 12"),
            QStringLiteral(" 13"), QStringLiteral(" 14"), QStringLiteral(" 14a"), QStringLiteral(" 14b"),
            QStringLiteral(" 15"), QStringLiteral(" 16"), QStringLiteral(" 17")};
        if (EditKontrolni && shown.contains(code)) {
            EditKontrolni->setText(code);
            EditKontrolni->repaint();
        }
        try {
            action();
        } catch (const std::exception&) {
            dx::ui::ui().message(
                QStringLiteral("Chyba č:") + code + QStringLiteral(" při ukončování programu."),
                dx::ui::MessageKind::Error);
        }
    };
    const QString ini = DvxIniPath();
    auto zapis = [&ini](const QString& section, const QString& key, const QString& value) {
        WriteIniString(ini, section, key, value);
    };

    krok(QStringLiteral(" 10"), [this] { m_kartaMapy->Kavra01()->CheckUserDataForSave(); });
    if (LesniCelek) {
        krok(QStringLiteral(" a11"), [this] {
            if (stGrmMajetky) stGrmMajetky->DoExitPublic();
            if (TKartaMajitele* majitele = KartaMajitelu()) majitele->UlozMajetky();
        });
        krok(QStringLiteral(" a14"), [this] {
            if (TKartaOLH* olh = KartaOLH(); olh && olh->Grid() && !olh->Grid()->PouzeCteni())
                olh->UlozOdbLh();
        });
    }

    const bool ulozit
        = dx::ui::ui().askYesNo(QStringLiteral("Chcete uložit zěmny?"), QStringLiteral("Dotaz na změnu ."));
    QCoreApplication::processEvents();

    // The unit list is kept whatever the answer: the question is about the
    // forest data.
    if (SeznamLHCSeZmenil && PolozkaSeznamuCelkuMN) {
        krok(QStringLiteral(" 14a"), [this] {
            if (!PolozkaSeznamuCelkuMN->UlozAdresarePomDat())
                throw Exception(QStringLiteral("UlozAdresarePomDat"));
        });
        krok(QStringLiteral(" 14b"), [this] {
            if (!m_souborSeznamuNecitelny && !UlozSeznamCelku(*PolozkaSeznamuCelkuMN))
                throw Exception(QStringLiteral("UlozDoKavruPolozkaSeznamuCelkuMN"));
        });
    }
    if (ulozit && LesniCelek) {
        // The edited compartment is saved whichever tab is active.
        krok(QStringLiteral(" 14c"), [this] {
            if (!SaveCompartmentIfEdited(LesniCelek)) throw Exception(QStringLiteral("UlozZnovuOddeleni"));
        });
    }
    krok(QStringLiteral(" 15"), [this] { nastavNaReadOnly(); });
    krok(QStringLiteral(" 16"), [this] { upravSdileni(false); });
    krok(QStringLiteral(" 17"), [] {});

    krok(QStringLiteral(" 18"), [&] { zapis(kDatabase, QStringLiteral("MANAGER"), QStringLiteral("ANO")); });
    krok(QStringLiteral(" 19A"), [&] {
        zapis(kDatabase, QStringLiteral("FontHospKnihy"),
            EdFontTisku ? EdFontTisku->text() : QStringLiteral("ARIAL"));
    });
    krok(QStringLiteral(" 19"), [&] {
        zapis(kDatabase, QStringLiteral("MerZobrKnihyX"),
            EdMerZobrKnihyX ? EdMerZobrKnihyX->text() : QStringLiteral("1.2"));
    });
    krok(QStringLiteral(" 19b"), [&] {
        zapis(kDatabase, QStringLiteral("MerZobrKnihyY"),
            EdMerZobrKnihyY ? EdMerZobrKnihyY->text() : QStringLiteral("1.2"));
    });
    krok(QStringLiteral(" 19c"), [&] { zapis(kDatabase, QStringLiteral("Cesta_na_paletu"), paleta); });
    krok(QStringLiteral(" 20"), [&] {
        zapis(kHledVMajit, QStringLiteral("Prvni_hl_hodnota"), hlStr1);
        zapis(kHledVMajit, QStringLiteral("Prvni_jmeno_hl_sloupecku"), hlProperta1);
        zapis(kHledVMajit, QStringLiteral("Druha_hl_hodnota"), hlStr2);
        zapis(kHledVMajit, QStringLiteral("Druhe_jmeno_hl_sloupecku"), hlProperta2);
    });
    krok(PrepocitavatMajetkyPriZmenePorostu ? QStringLiteral(" 21") : QStringLiteral(" 23"), [&] {
        zapis(kDatabase, QStringLiteral("PrepocitavatMajetkyPriZmenePorostu"),
            PrepocitavatMajetkyPriZmenePorostu ? QStringLiteral("ANO") : QStringLiteral("NE"));
    });
    krok(QStringLiteral(" 25"), [&] {
        TpolozkaSeznamuCelku* item = nullptr;
        if (PolozkaSeznamuCelkuMN)
            item = dynamic_cast<TpolozkaSeznamuCelku*>(PolozkaSeznamuCelkuMN->AktualniPrvek());
        if (!item && LesniCelek) item = LesniCelek->PolozkaSeznamuCelkuOdkudPochazi();
        if (!item) return;
        zapis(kDatabase, QStringLiteral("NaposledVybraneLHC_KOD"), QString::number(item->LHC_KOD_Sc));
        zapis(kDatabase, QStringLiteral("NaposledVybraneLHC_KOD_ID"), QString::number(item->LHC_KOD_ID_Sc));
        zapis(kDatabase, QStringLiteral("NaposledVybraneLHP_OD"), item->LHP_OD_Sc);
        zapis(kDatabase, QStringLiteral("NaposledVybraneAdresarObecnychDat_sc"), item->adresarObecnychDat_Sc);
    });
    krok(QStringLiteral(" 27"), [] {});
}

bool TFVyrWie::MapaDoJPG(const QString& mapa, const QString& soubor)
{
    TKartaMapa* karta = m_kartaMapy;
    if (!karta || !karta->Kavra01()->Active()) return false;
    // The map's name goes into the map choice, which shows that map; a name
    // the choice does not offer leaves the map shown as it is.
    QComboBox* mapy = karta->cbMaps();
    if (const int i = mapy->findText(mapa); i >= 0) {
        mapy->setCurrentIndex(i);
        karta->cbMapsChange();
    }
    karta->PrezobrazMapu();
    QFile::remove(soubor);
    karta->Kavra01()->ExportToJPGFile(soubor);
    return karta->Kavra01()->Error == TKavra01::err_OK && QFileInfo(soubor).isFile();
}
