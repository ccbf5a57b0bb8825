/*
 * Builds and runs two tabs, one for the owners of a forest unit and one for its list of forest
 * managers, each a grid over a record set with command buttons beside it. The sets belong to the
 * unit's CiselKavra and are loaded from and saved to Majetky.KVR and OLH.KVR in the unit's common
 * folder; loading replaces the whole set, so pointers into the old one do not survive it. On the
 * owners tab a changed cell is noted by handle and checked after the grid has finished writing,
 * against the last confirmed code and kind. Leaving a tab with editing on saves its set, and
 * leaving the owners tab may also lead the forest data to the chosen owner's first stand. Commands
 * that rebuild the owners grid detach its handlers first and attach them again at the end.
 */
#include "app/mainwindow/tabowners.h"

#include "app/mainwindow/ownerextracts.h"

#include "core/text/textutils.h"
#include "forest/catalogue/catalogueitem.h"
#include "forest/element/sidefiles.h"
#include "forest/records/colourmarks.h"
#include "forest/records/orgunits.h"
#include "forest/records/owners.h"
#include "forest/records/records.h"
#include "forest/rules/codeitems.h"
#include "forest/unit/lesnicelek.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"
#include "platform/ui_widgets/inputdialog.h"
#include "platform/workbook/reports.h"

#include "gui/grids/fieldgrid.h"
#include "gui/grids/recordgrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

namespace {

using enum TDruhPrvku;

// "Majitelé": the grid and, to its right, the commands one under the other.
const TRadekRozlozeni kMajitele[] = {
    {Skupina, "GroupMAJIT", "", "Majitelé", {0, 0, 1080, 550}, kVyplnuje},
    {Panel, "PanelMajit", "", "", {1085, 0, 245, 550}},
    {Popis, "LabEdMaj", "PanelMajit", "Editace", {8, 8, 0, 0}},
    {Popis, "LabPovZak", "PanelMajit", "zakázána", {70, 8, 0, 0}},
    {Popis, "LabelCekej", "PanelMajit", "Čekej", {160, 8, 0, 0}, kSkryty},
    {Tlacitko, "ButVseTlac", "PanelMajit", "Editaci povolit", {8, 28, 228, 22}},
    {Tlacitko, "ButTrid", "PanelMajit", "Třídit dle jména", {8, 53, 228, 22}},
    {Tlacitko, "ButMajPodr", "PanelMajit", "Podrobně", {8, 78, 228, 22}},
    {Tlacitko, "ButPridMaj", "PanelMajit", "Přidej majitele", {8, 103, 228, 22}},
    {Tlacitko, "ButUberMaj", "PanelMajit", "Uber majitele", {8, 128, 228, 22}},
    {Tlacitko, "ButVyhlRetez", "PanelMajit", "Vyhledat řetězec", {8, 153, 228, 22}},
    {Tlacitko, "ButDopOLH", "PanelMajit", "Doplň OLH", {8, 178, 228, 22}},
    {Tlacitko, "ButHromTisk", "PanelMajit", "Hromadný tisk", {8, 203, 228, 22}},
    {Tlacitko, "ButZeSoub", "PanelMajit", "Ze souboru", {8, 228, 228, 22}},
    {Tlacitko, "ButVyp", "PanelMajit", "Výpočet", {8, 253, 228, 22}},
    {Tlacitko, "ButDoDbf", "PanelMajit", "Do DBF ", {8, 278, 228, 22}},
    {Tlacitko, "ButDoXls", "PanelMajit", "Do Xls", {8, 303, 228, 22}},
    {Tlacitko, "ButZeXls", "PanelMajit", "Ze Xls", {8, 328, 228, 22}},
    {Tlacitko, "ButZTbSepMaj", "PanelMajit", "Z TbSepMaj", {8, 353, 228, 22}, 0, nullptr, nullptr, nullptr,
        "Import z tabulky TbSepMaj.DB"},
    {Tlacitko, "ButDoSepMaj", "PanelMajit", "Do TbSepMaj", {8, 378, 228, 22}, 0, nullptr, nullptr, nullptr,
        "Export do tabulek TbSepMaj.DB a TbMajPor.db"},
    {Tlacitko, "ButVl3Ha", "PanelMajit", "Vl. nad 3 ha do DBF", {8, 403, 113, 22}},
    {Tlacitko, "Button10", "PanelMajit", "Vl. nad 3 ha do xls", {123, 403, 113, 22}},
    {Tlacitko, "Button17", "PanelMajit", "Vl. do 3 ha do DBF", {8, 428, 113, 22}},
    {Tlacitko, "Button18", "PanelMajit", "Vl. do 3 ha do xls", {123, 428, 113, 22}},
    {Tlacitko, "ButSep", "PanelMajit", "Separát", {8, 450, 228, 22}},
    {Editace, "EdPocetMajit", "PanelMajit", "", {8, 492, 60, 22}, kJenCteni, "Počet majitelů"},
    {Tlacitko, "ButSvet", "PanelMajit", "Svět", {8, 524, 60, 22}, kSkryty},
};

// "OLH": the grid and its commands.
const TRadekRozlozeni kOLH[] = {
    {Skupina, "GroupOdbLH", "", "Odborní lesní hospodáři", {0, 0, 1080, 550}, kVyplnuje},
    {Panel, "GroupButOLH", "", "", {1085, 0, 245, 550}},
    {Popis, "Label18", "GroupButOLH", "Editace", {8, 8, 0, 0}},
    {Popis, "LabOLHPovZak", "GroupButOLH", "zakázána", {70, 8, 0, 0}},
    {Tlacitko, "ButEdOlh", "GroupButOLH", "Editaci povolit", {8, 30, 228, 25}},
    {Tlacitko, "ButPridOLH", "GroupButOLH", "Přidej řádek OLH", {8, 60, 228, 25}},
    {Tlacitko, "ButUberOLH", "GroupButOLH", "Uber řádek OLH", {8, 90, 228, 25}},
    {Tlacitko, "ButUlozOLH", "GroupButOLH", "Ulož OLH", {8, 120, 228, 25}, kSkryty},
    {Tlacitko, "ButNacOlh", "GroupButOLH", "Načti OLH", {8, 150, 228, 25}, kSkryty},
};

// The columns the detail view shows or hides, in this order.
const char* const kPodrobneSloupce[]
    = {"RodneCis_C", "KU_KOD_C", "LV_C", "PARCIS_C", "PARPOD_C", "PARDIL_C", "PARVYM_C", "DRUH_POZ_C",
        "PUPFL_C", "TEZB_VYP_C", "TEZB_MAX_C", "TEZB_VYCH_C", "ZAS_CEL_C", "LesniPoz_C", "JinePoz_C",
        "JmePrijm_C", "ICO_C", "ObchodJm_C", "Zastupce_C", "PSC_C", "AdrObec_C", "AdrUlice_C", "AdrCDomu_C",
        "Obec_C", "OSTATNI_C", "KOD_C", "DOPLKOD_C", "CISJEDN_C", "DATVYDANI_C", "UZIVATEL_C", "ZADATEL_C",
        "CISORG_C", "ODB_SPR_C", "NAJDATE_C", "NAJPLAT_C", "CJ_ROZHOD_C", "NAHRADA_C", "POZN_C", "UZIV_C",
        "DOHODA_C", "OLH1_C", "OLH2_C", "OLH3_C", "NamePorostuOLH1", "NamePorostuOLH2", "NamePorostuOLH3"};

// The properties the text search offers.
const char* const kHledaneSloupce[] = {"MAJ_NAZ_C", "MAJ_KOD_C", "KU_KOD_C", "LV_C", "PARCIS_C", "PARPOD_C",
    "PARDIL_C", "PARVYM_C", "DRUH_POZ_C", "PUPFL_C", "TEZB_VYP_C", "TEZB_MAX_C", "LesniPoz_C", "JinePoz_C",
    "RodneCis_C", "JmePrijm_C", "ICO_C", "ObchodJm_C", "Zastupce_C", "PSC_C", "AdrObec_C", "AdrUlice_C",
    "AdrCDomu_C", "Obec_C", "OSTATNI_C", "KOD_C", "DOPLKOD_C", "CISJEDN_C", "DATVYDANI_C", "UZIVATEL_C",
    "ZADATEL_C", "CISORG_C", "ODB_SPR_C", "NAJDATE_C", "NAJPLAT_C", "CJ_ROZHOD_C", "NAHRADA_C", "POZN_C",
    "UZIV_C", "DOHODA_C", "CjOU_C", "LES_URAD_nazev_C1", "JmePrijmZpln_C", "PSCZpln_C", "EMailZpln_C",
    "ObecZpln_C", "TelefonZpln_C", "UliceZpln_C", "CDomuZpln_C", "FaxZpln_C", "VPred_C", "DnePred_C",
    "PrilohyPred_C", "ZastOU_C", "TEZB_VYCH_C", "ZAS_CEL_C", "PSC_txt_C"};

// Codes are compared without spaces, so " 1 23" and "123" count as the same owner. The argument is
// taken by value, and the caller's string keeps its spaces.
QString BezMezer(QString t) { return t.remove(QLatin1Char(' ')); }

void Zprava(const QString& text) { dx::ui::ui().message(text); }

// Gives an empty string when there is no unit or when the unit has no list entry. The file paths
// built from it are then empty too, and both loading and saving leave the disk alone.
QString SlozkaSpolecnych(TLesniCelek* celek)
{
    TpolozkaSeznamuCelku* item = celek ? celek->PolozkaSeznamuCelkuOdkudPochazi() : nullptr;
    return item ? item->AdresarSpolecnychPomDat().trimmed() : QString();
}

}  // namespace

// ---- the owners ------------------------------------------------------------------------------

TKartaMajitele::TKartaMajitele(TKontextKarty& k, QWidget* parent) : TKarta(k, "TabSMajit", kMajitele, parent)
{
    // The dialogs and the program folder are held as replaceable functions. ButVyhlRetezClick
    // tests ZadejHledani before calling it, so an empty one simply ends the search command.
    ZadejHledani = ZadejHledaniDialogem;
    ZadejNavyseni = ZadejNavyseniDialogem;
    SlozkaProgramu = dx::workbook::ReportProgramFolder;
    // The memo is not in the layout table, so it is made here. PoPresunuPorostu finds it by its
    // object name and adds the trace of a moved stand to it; a changed name would silently lose
    // those lines.
    if (auto* panel = Najdi<QWidget>("PanelMajit")) {
        auto* memo = new QPlainTextEdit(panel);
        memo->setObjectName(QStringLiteral("Memo1"));
        memo->setReadOnly(true);
        memo->setGeometry(72, 502, 164, 44);
    }
    // The names must be those of the layout table, because a button that is not found is passed
    // over without a message. std::function lets member functions and the lambdas that go on to
    // Separaty() stand in one table.
    const std::pair<const char*, std::function<void(TKartaMajitele&)>> prikazy[] = {
        {"ButVseTlac", &TKartaMajitele::ButVseTlacClick},
        {"ButTrid", &TKartaMajitele::ButTridClick},
        {"ButMajPodr", &TKartaMajitele::ButMajPodrClick},
        {"ButPridMaj", &TKartaMajitele::ButPridMajClick},
        {"ButUberMaj", &TKartaMajitele::ButUberMajClick},
        {"ButVyhlRetez", &TKartaMajitele::ButVyhlRetezClick},
        {"ButDopOLH", &TKartaMajitele::ButDopOLHClick},
        {"ButDoDbf", &TKartaMajitele::ButDoDbfClick},
        {"ButVyp", &TKartaMajitele::ButVypClick},
        {"ButDoSepMaj", &TKartaMajitele::ButDoSepMajClick},
        {"ButZTbSepMaj", &TKartaMajitele::ButZTbSepMajClick},
        {"ButVl3Ha", &TKartaMajitele::ButVl3HaClick},
        {"Button17", &TKartaMajitele::Button17Click},
        {"Button10", &TKartaMajitele::Button10Click},
        {"Button18", &TKartaMajitele::Button18Click},
        {"ButDoXls", &TKartaMajitele::ButDoXlsClick},
        {"ButZeXls", &TKartaMajitele::ButZeXlsClick},
        {"ButSep", [](TKartaMajitele& k) { k.Separaty().ButSepClick(); }},
        {"ButHromTisk", [](TKartaMajitele& k) { k.Separaty().ButHromTiskClick(); }},
        {"ButZeSoub", [](TKartaMajitele& k) { k.Separaty().ButZeSoubClick(); }},
    };
    // The handler is copied into the lambda, because the table is a local array and is gone by the
    // time a button is clicked.
    for (const auto& [jmeno, obsluha] : prikazy)
        if (auto* b = Najdi<QPushButton>(jmeno))
            connect(b, &QPushButton::clicked, this,
                [this, obsluha = obsluha] { dx::karty::Prikaz([&] { obsluha(*this); }); });
}

TLesniCelek* TKartaMajitele::Celek() const { return Kontext().Zaznamy().celek; }

// Asked for anew at each use, since loading puts another set in CiselKavra and frees the one
// before. Do not keep the pointer across NactiMajetky or NactiMajetkyPokudNeodpovidaji.
TmajetkyMN* TKartaMajitele::Majetky() const
{
    TLesniCelek* celek = Celek();
    return celek ? celek->CiselKavra()->majetkyMN() : nullptr;
}

TStringGridMuj* TKartaMajitele::Grid() const { return Najdi<TStringGridMuj>("stGrmMajetky"); }

// Row 0 is the heading, so a current row of 0 gives null, as does a row whose element is not an
// owner.
Tmajetky* TKartaMajitele::MajitelRadku() const
{
    TStringGridMuj* g = Grid();
    return g && g->LRow() > 0 ? dynamic_cast<Tmajetky*>(g->RowElement(g->LRow())) : nullptr;
}

// Used around code that rebuilds the grid or replaces its set, so that selecting and leaving cells
// does not start checks or saves halfway. PrivazZaznamy takes an empty OnExit as "not attached
// yet", so a call to it in between attaches the handlers again. Each detach needs its attach on
// every way out, exceptions included.
void TKartaMajitele::OdpojObsluhyGridu()
{
    if (TStringGridMuj* g = Grid()) {
        g->OnSelectCell = nullptr;
        g->OnExit = nullptr;
    }
}

void TKartaMajitele::PripojObsluhyGridu()
{
    if (TStringGridMuj* g = Grid()) {
        g->OnSelectCell = [this](int col, int row, bool& allow) { StringGrid1SelectCell(col, row, allow); };
        g->OnExit = [this] { StringGrid1Exit(); };
    }
}

QString TKartaMajitele::TextPoctu() const
{
    auto* ed = Najdi<QLineEdit>("EdPocetMajit");
    return ed ? ed->text() : QString();
}

void TKartaMajitele::NastavTextPoctu(const QString& text)
{
    if (auto* ed = Najdi<QLineEdit>("EdPocetMajit")) ed->setText(text);
}

// The sort button says the other order than the owners' present one.
void TKartaMajitele::PrivazZaznamy(const TAktualniZaznamy& z)
{
    TKarta::PrivazZaznamy(z);
    TmajetkyMN* majetky = z.celek ? z.celek->CiselKavra()->majetkyMN() : nullptr;
    if (auto* trid = Najdi<QPushButton>("ButTrid"))
        trid->setText(majetky && majetky->TridenoPodle == QLatin1String("MAJ_NAZ")
                ? QStringLiteral("Třídit dle čísla")
                : QStringLiteral("Třídit dle jména"));
    // The grid's handlers are the tab's as soon as it shows owners.
    if (TStringGridMuj* g = Grid(); g && !g->OnExit) PripojObsluhyGridu();
    // Connected once per tab. PrivazZaznamy runs for each new binding, and a second connection
    // would make ZmenaBunky note each edit twice.
    if (TStringGridMuj* g = Grid(); g && !m_sledujeModel) {
        connect(g->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& a, const QModelIndex& b) { ZmenaBunky(a, b); });
        m_sledujeModel = true;
    }
    // The confirmed codes belong to one particular set. When another set has come in, its present
    // codes become the confirmed ones, otherwise they would be compared with nothing known.
    if (majetky && ElementHandle(majetky) != m_sadaKodu) ZapamatujKody();
    // The hooks are stored in the set itself, so a set that has just come in has none, and an
    // empty PoPresunuPorostu shows it.
    if (majetky && !majetky->PoPresunuPorostu) NastavHakyMajetku();
}

// Leaves the grid first, then leads the forest to the chosen owner, then saves. It returns true on
// every path, so this tab does not hold the user back from changing to another.
bool TKartaMajitele::Opust()
{
    if (TStringGridMuj* g = Grid()) g->DoExitPublic();
    auto* majitel = Majetky() ? dynamic_cast<Tmajetky*>(Majetky()->AktualniPrvek()) : nullptr;
    TPorost* porost = Kontext().Zaznamy().porost;
    // The grid may stand on another owner than the current stand's. Codes are compared without
    // spaces and kinds as numbers; if either differs, the first stand of the chosen owner becomes
    // the current one, so the other tabs open on a stand of that owner.
    if (majitel && porost
        && (BezMezer(majitel->Text(Tmajetky::kMAJ_KOD_C))
                != BezMezer(porost->GetPropertyStringByName(QStringLiteral("MAJ_KOD")))
            || DigitsToIntSafe(majitel->Text(Tmajetky::kMAJ_DRUH_C))
                != porost->GetPropertyIntByName(QStringLiteral("MAJ_DRUH"))))
        HledejMajitele(hledPrvni);
    // A read-only set is not written, which is what spares the user the delay when editing is off.
    if (Majetky() && !Majetky()->PouzeCteni()) UlozMajetky();
    Kontext().PreZobraz();
    Kontext().UkazHlavickuCelku();
    return true;
}

void TKartaMajitele::PoZmeneKarty()
{
    if (auto* panel = Najdi<QWidget>("PanelMajit")) panel->hide();
}

// The order matters: the set has to be loaded before its owners are counted and the stand's owner
// is looked up in it. The codes are remembered after that, because loading may have brought in a
// set whose codes were never confirmed.
void TKartaMajitele::Vstup()
{
    if (auto* panel = Najdi<QWidget>("PanelMajit")) panel->show();
    NactiMajetkyPokudNeodpovidaji();
    if (TmajetkyMN* m = Majetky()) NastavTextPoctu(QString::number(m->Count()));
    NajdiAktualniPrvekMajetkuPokudNeodpovida();
    ZapamatujKody();
    Kontext().PreZobraz();
    if (TStringGridMuj* g = Grid()) g->setFocus();
}

// The wish is kept in m_editace even when no owners are loaded yet; NactiMajetkyPokudNeodpovidaji
// applies it to the set it loads later.
void TKartaMajitele::NastavEditaci(bool editace)
{
    m_editace = editace;
    TmajetkyMN* majetky = Majetky();
    // PouzeCteni is the opposite of editing, so equal values mean the set is in the wrong state:
    // with editace true and PouzeCteni true, the flag is switched to false. A set whose handle is
    // not m_majetky was not loaded by this tab and is left as it is.
    if (majetky && ElementHandle(majetky) == m_majetky && majetky->PouzeCteni() == editace)
        majetky->SetPouzeCteni(!editace);
    // With editing asked for, the set is read again instead of trusting the request, so the
    // buttons show the state the set really has. Without a set the request itself is shown.
    ZobrazEditaci(editace && majetky ? !majetky->PouzeCteni() : editace);
}

// Changes captions and visibility only, never the set. The commands named in the list below are
// hidden while editing is off; sorting, searching and the detail view stay available.
void TKartaMajitele::ZobrazEditaci(bool editace)
{
    if (auto* vse = Najdi<QPushButton>("ButVseTlac")) {
        vse->setText(editace ? QStringLiteral("Editaci zakázat") : QStringLiteral("Editaci povolit"));
        vse->setToolTip(editace
                ? QStringLiteral("Pokud zakážete editaci, nebudou se majetky ukládat při opuštění karty "
                                 "Majitelé. Zmizí prodleva.")
                : QStringLiteral("Pokud povolíte editaci, budou se majetky ukládat při opuštění karty "
                                 "majitelé, vznikne tam prodleva."));
    }
    for (const char* name : {"ButHromTisk", "ButVyp", "ButDoDbf", "ButZeSoub", "ButDoXls", "ButZeXls",
             "ButUberMaj", "ButPridMaj", "ButZTbSepMaj", "ButDoSepMaj"})
        if (auto* b = Najdi<QPushButton>(name)) b->setVisible(editace);
    if (auto* label = Najdi<QLabel>("LabPovZak"))
        label->setText(editace ? QStringLiteral("povolena") : QStringLiteral("zakázána"));
}

// Switches editing over. Switching off saves the owners; switching on loads them again from the
// file, so that typing starts from what is stored there. Nothing happens unless the grid shows
// this unit's own set.
void TKartaMajitele::ButVseTlacClick()
{
    TStringGridMuj* g = Grid();
    TmajetkyMN* majetky = Majetky();
    if (!g || !majetky || g->ObLesMN() != majetky) return;
    auto* b = Najdi<QPushButton>("ButVseTlac");
    if (b) b->hide();
    // Brings the button back on every way out, also when NactiMajetky throws and the exception is
    // passed on.
    struct TUkaz {
        QPushButton* b;
        ~TUkaz()
        {
            if (b) b->show();
        }
    } ukaz {b};
    // The row clicked may be another owner than the current stand's; the
    // commands below the grid work on the row, so it stays.
    const int radek = g->LRow();
    // Editing is on and about to end. The save has to come before the switch to read-only, because
    // a set's read-only flag blocks saving.
    if (!g->PouzeCteni()) {
        g->DoExitPublic();
        UlozMajetky();
    }
    g->SetPouzeCteni(!g->PouzeCteni());
    // Set before the owners are loaded again: NactiMajetkyPokudNeodpovidaji makes a new set
    // read-only while m_editace is false.
    m_editace = !g->PouzeCteni();
    // Editing starts from the owners kept in the file.
    if (!g->PouzeCteni() && QFileInfo::exists(SouborMajetku())) {
        // The position is kept, not the pointer, because NactiMajetky frees the old owners. If the
        // file now holds fewer owners than this index, the new set keeps its own current owner.
        const int index = majetky->IndexOf(majetky->AktualniPrvek());
        // The handlers work on the set the grid shows, and that set is freed below, so they stay
        // off until the new set is in the grid.
        OdpojObsluhyGridu();
        g->MnozinuZGridu();
        bool ok = false;
        try {
            ok = NactiMajetky();
        } catch (...) {
            // Without this a failed load would leave the grid without its checks and its save on
            // exit.
            PripojObsluhyGridu();
            throw;
        }
        if (ok) {
            m_majetky = ElementHandle(Majetky());
            NastavHakyMajetku();
        } else {
            // An unreadable file: the owners come from the forest data as
            // when the unit's owners are first needed.
            m_polozkaMajetku = 0;
            // The zeroed entry handle no longer matches the unit's entry, so the early return in
            // this method is not taken and the load really runs.
            NactiMajetkyPokudNeodpovidaji();
        }
        TmajetkyMN* nove = Majetky();
        if (nove && index >= 0 && index < nove->Count()) nove->SetAktualniPrvek(nove->Get(index));
        g->SetObLesMN(nove);
        g->SetAktualniPrGridu(nove ? nove->AktualniPrvek() : nullptr);
        g->MnozinuDoGridu();
        // A file another computer holds made the set read-only: the grid
        // asks again.
        if (g->PouzeCteni()) g->SetPouzeCteni(false);
        ZapamatujKody();
        PripojObsluhyGridu();
    }
    g->FlushNotices();
    // The row clicked is taken back only if the reloaded grid still has it; 0 is the heading and
    // is not selected.
    if (radek > 0 && radek < g->RowCount() && g->LRow() != radek) g->SetLRow(radek);
    // Read from the grid once more, since the reload above may have changed the state that was
    // noted before it.
    m_editace = !g->PouzeCteni();
    stGrmMajetkyPrezobraz();
}

void TKartaMajitele::stGrmMajetkyPrezobraz()
{
    TStringGridMuj* g = Grid();
    if (!g) return;
    g->viewport()->update();
    // Without a set the grid is read-only; the commands follow only a set's state.
    if (Majetky() && g->ObLesMN() == Majetky()) ZobrazEditaci(!g->PouzeCteni());
}

// The hooks stay in the set, which belongs to the unit and not to this tab. They therefore hold a
// QPointer, which turns null when the tab is destroyed, and look up the unit when called instead
// of keeping a pointer to it.
void TKartaMajitele::NastavHakyMajetku()
{
    TmajetkyMN* majetky = Majetky();
    if (!majetky) return;
    QPointer<TKartaMajitele> karta(this);
    majetky->TransforDleMajitele = [karta]() -> TTransforDleMajiteleMN* {
        TLesniCelek* celek = karta ? karta->Celek() : nullptr;
        return celek ? celek->TransforDleMajiteleMN() : nullptr;
    };
    majetky->PoPresunuPorostu = [karta](Tmajetky*, const QStringList& trace) {
        if (karta) karta->PoPresunuPorostu(trace);
    };
}

// Called by the set through its hook when a stand is moved to another owner. BylMenen is only
// raised here; StringGrid1Exit later saves the transformation table and the owners because of it.
// The call queued below has the tab as its context, so Qt drops it if the tab is destroyed first.
void TKartaMajitele::PoPresunuPorostu(const QStringList& trace)
{
    if (auto* memo = findChild<QPlainTextEdit*>(QStringLiteral("Memo1")))
        for (const QString& line : trace) memo->appendPlainText(line);
    if (TStringGridMuj* g = Grid()) g->BylMenen = true;
    // The grid's model is still writing the cell.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The unit and the division are read when the queued call runs, because other records
            // may have been bound since the stand was moved.
            TLesniCelek* celek = Celek();
            if (!celek) return;
            if (TOddeleni* odd = Kontext().Zaznamy().oddeleni)
                DistributeTransforDleMajitele(odd, celek->TransforDleMajiteleMN());
            Kontext().PreZobraz();
        },
        Qt::QueuedConnection);
}

// ---- loading and saving --------------------------------------------------------------------

QString TKartaMajitele::SouborMajetku() const
{
    // An empty folder must give an empty path: QDir of an empty string means the working
    // directory, and the owners would be read and written there.
    const QString slozka = SlozkaSpolecnych(Celek());
    return slozka.isEmpty() ? QString() : QDir(slozka).filePath(QStringLiteral("Majetky.KVR"));
}

// Puts the owners from the file in place of the present set. A missing file counts as success and
// gives an empty set, so a caller has to look at Count() too; false means there is no unit or the
// file holds another kind of set. If reading throws, the old set is still in place, because
// nothing has been replaced yet.
bool TKartaMajitele::NactiMajetky()
{
    TLesniCelek* celek = Celek();
    if (!celek) return false;
    TCiselKavra* kavra = celek->CiselKavra();
    TmajetkyMN* stara = kavra->majetkyMN();
    // The flag is a setting of the set object, so it would be lost with the old set if it were not
    // carried over.
    const bool kontrolovat = stara && stara->KontrolovatSdileni();
    const QString soubor = SouborMajetku();
    TmajetkyMN* nova = nullptr;
    bool ok = true;
    if (!soubor.isEmpty() && QFileInfo::exists(soubor)) {
        // The loader returns the general set type. Something other than owners is deleted here,
        // since nobody else has taken it over, and an empty set is used instead.
        TLesniMnozina* set = LoadSharedMnozina(soubor);
        nova = dynamic_cast<TmajetkyMN*>(set);
        if (!nova) {
            delete set;
            ok = false;
        }
    }
    if (!nova) {
        nova = new TmajetkyMN();
        nova->SetAdresaKavru(soubor);
    }
    // The searches and the sort button go by TridenoPodle, so it must not stay empty; order by
    // code is the default.
    if (nova->TridenoPodle.isEmpty()) nova->TridenoPodle = QStringLiteral("MAJ_KOD");
    // The new set goes in before the old one is freed, so CiselKavra does not point to a freed set
    // at any moment.
    kavra->SetmajetkyMN(nova);
    if (stara && stara != nova) kavra->FreeElement(stara);
    nova->SetKontrolovatSdileni(kontrolovat);
    NastavTextPoctu(QString::number(nova->Count()));
    return ok;
}

void TKartaMajitele::UlozMajetky()
{
    // Pending events may include the queued zmenPodleStGrmMajetky, which can put a refused code
    // back. The set is therefore fetched only after they have run.
    QCoreApplication::processEvents();
    TmajetkyMN* majetky = Majetky();
    const QString soubor = SouborMajetku();
    // Only the owners loaded for this unit go to its file: a set that was
    // never loaded (or the empty one of a unit of the QVT database) would
    // write over the owners kept there.
    TpolozkaSeznamuCelku* item = Celek() ? Celek()->PolozkaSeznamuCelkuOdkudPochazi() : nullptr;
    const bool nacteny = item && ElementHandle(item) == m_polozkaMajetku
        && ElementHandle(majetky) == m_majetky && Celek()->TypDatLHP() != OraQVT;
    if (majetky && nacteny && !soubor.isEmpty()) {
        majetky->SetAdresaKavru(soubor);
        majetky->UlozDoKavruPodleAdresy(3);
    }
    QCoreApplication::processEvents();
}

// Makes sure the set in CiselKavra is the one for the unit's present entry. Units of type OraQVT
// get an empty set; for others the file is read, and if that fails or gives no owners, they are
// gathered from the forest data. The two handles remembered here also decide in UlozMajetky
// whether the set may be written.
void TKartaMajitele::NactiMajetkyPokudNeodpovidaji()
{
    TLesniCelek* celek = Celek();
    TpolozkaSeznamuCelku* item = celek ? celek->PolozkaSeznamuCelkuOdkudPochazi() : nullptr;
    if (!item) return;
    TCiselKavra* kavra = celek->CiselKavra();
    // The set is kept while it is the one loaded for this entry.
    if (ElementHandle(item) == m_polozkaMajetku && ElementHandle(kavra->majetkyMN()) == m_majetky) return;
    // Noted before the load, so a unit whose file cannot be read shows its error once and not at
    // every call.
    m_polozkaMajetku = ElementHandle(item);
    if (celek->TypDatLHP() == OraQVT) {
        TmajetkyMN* stara = kavra->majetkyMN();
        kavra->SetmajetkyMN(new TmajetkyMN());
        if (stara) kavra->FreeElement(stara);
    } else {
        // Stays false when the load throws, so after the message the owners are gathered from the
        // forest data below.
        bool ok = false;
        try {
            ok = NactiMajetky();
            m_majetky = ElementHandle(kavra->majetkyMN());
        } catch (const std::exception& e) {
            dx::ui::ui().message(ExceptionText(e), dx::ui::MessageKind::Error);
        }
        // An unreadable or empty file: the owners with their stands come from
        // the forest data, and are kept in the file.
        if (!ok || !Majetky() || Majetky()->Count() == 0) {
            try {
                celek->NactiSeznamMajitelu();
                // UlozMajetky writes only a set whose handle is m_majetky, so the handle has to be
                // renewed before the save; otherwise the gathered owners would not reach the file.
                m_majetky = ElementHandle(kavra->majetkyMN());
                UlozMajetky();
            } catch (const std::exception& e) {
                dx::ui::ui().message(ExceptionText(e), dx::ui::MessageKind::Error);
            }
        }
    }
    // Taken again for all branches, including the empty set of an OraQVT unit and a load that
    // threw. Without it the early return above would never apply to them.
    m_majetky = ElementHandle(kavra->majetkyMN());
    NastavHakyMajetku();
    if (TmajetkyMN* m = Majetky()) {
        // With editing off the owners are read-only (and not saved).
        if (!m_editace) m->SetPouzeCteni(true);
        NastavTextPoctu(QString::number(m->Count()));
    }
}

// ---- the owner of the current stand --------------------------------------------------------

void TKartaMajitele::NajdiAktualniPrvekMajetkuPokudNeodpovida()
{
    // Makes the current stand's owner the current owner of the set, and then that stand the
    // current one in the owner's list. Without owners or without a stand nothing changes.
    TLesniCelek* celek = Celek();
    if (!celek) return;
    TmajetkyMN* majetky = celek->CiselKavra()->majetkyMN();
    TPorost* porost = Kontext().Zaznamy().porost;
    if (!majetky || majetky->Count() == 0 || !porost) return;
    const QString kod = porost->GetPropertyStringByName(QStringLiteral("MAJ_KOD"));
    const QString nazev = porost->GetPropertyStringByName(QStringLiteral("MAJ_NAZ"));
    // A null element gives an empty text, so the comparisons below also work when no nearest owner
    // was found.
    auto text = [](TElement* e, quint16 cell) {
        auto* m = dynamic_cast<Tmajetky*>(e);
        return m ? m->Text(cell) : QString();
    };
    // When the current owner already has the stand's name and code, the method ends here and his
    // current stand record is left as it is. HledejMajitele can thus step on from the record
    // reached last time.
    TElement* aktualni = majetky->AktualniPrvek();
    if (aktualni && text(aktualni, Tmajetky::kMAJ_NAZ_C) == nazev
        && text(aktualni, Tmajetky::kMAJ_KOD_C) == kod)
        return;
    // The nearest owner in the set's order.
    aktualni = majetky->TridenoPodle != QLatin1String("MAJ_NAZ")
        ? majetky->GetNejblizsiPrvekPodleSetridenePropertyString(
            QStringLiteral("MAJ_KOD_C0"), PadMajKod15(kod))
        : majetky->GetNejblizsiPrvekPodleSetridenePropertyString(QStringLiteral("MAJ_NAZ_C"), nazev);
    // Another code: the first owner of the stand's code. When there is none,
    // the nearest owner stays only when it is the stand's owner by name: an
    // owner that merely stands nearby (or last) is not the stand's.
    if (BezMezer(text(aktualni, Tmajetky::kMAJ_KOD_C)) != BezMezer(kod)) {
        // With owners 11 and 13 and a stand of owner 12, the nearest may be 13. No owner has code
        // 12, so 13 is kept only if his name is the stand's name; otherwise no owner is current.
        TElement* nalezeny = nullptr;
        for (int i = 0; i < majetky->Count() && !nalezeny; ++i)
            if (BezMezer(text(majetky->Get(i), Tmajetky::kMAJ_KOD_C)) == BezMezer(kod))
                nalezeny = majetky->Get(i);
        if (nalezeny)
            aktualni = nalezeny;
        else if (text(aktualni, Tmajetky::kMAJ_NAZ_C) != nazev)
            aktualni = nullptr;
    }
    majetky->SetAktualniPrvek(aktualni);
    auto* majetek = dynamic_cast<Tmajetky*>(aktualni);
    // The name or the exact code is enough here. When neither fits, or no owner was found, there
    // is no list of stands to look in.
    if (!majetek
        || (majetek->Text(Tmajetky::kMAJ_NAZ_C) != nazev && majetek->Text(Tmajetky::kMAJ_KOD_C) != kod))
        return;
    TMajPoPorostechMN* porosty = majetek->MajPoPorostechMN();
    if (porosty->Count() == 0) return;
    const TAktualniZaznamy z = Kontext().Zaznamy();
    // A missing division counts as number 0 and a missing part as an empty name, so they can only
    // match records that hold the same values.
    const qint32 odd = z.oddeleni ? z.oddeleni->GetPropertyIntByName(QStringLiteral("ODD")) : 0;
    const QString dil = z.dilec ? z.dilec->GetPropertyStringByName(QStringLiteral("DIL")) : QString();
    const QString por = porost->GetPropertyStringByName(QStringLiteral("POR"));
    TElement* zaznam = nullptr;
    // A stand is known by division, part and stand name together, as a stand name may repeat in
    // another part. The loop runs to the end, so of several matching records the last one is
    // taken.
    for (int i = 0; i < porosty->Count(); ++i)
        if (auto* p = dynamic_cast<TMajPoPorostech*>(porosty->Get(i));
            p && p->m_c.FODD == odd && p->DIL() == dil && p->POR() == por)
            zaznam = p;
    if (zaznam) {
        porosty->SetAktualniPrvek(zaznam);
        return;
    }
    Zprava(QStringLiteral("V majiteli \"") + majetek->Text(Tmajetky::kMAJ_KOD_C) + QStringLiteral("\"")
        + majetek->Text(Tmajetky::kMAJ_NAZ_C)
        + QStringLiteral("\" nebyl nalezen aktuální porost nebo drevina. \"\""));
}

// ---- stepping through an owner's stands ------------------------------------------------------

void TKartaMajitele::HledejMajitele(TTypHledani typ)
{
    // Moves to the first, next or previous stand of the current owner, first in the owner's list
    // and then in the forest data: division, part, stand. Without an owner or without stands it
    // returns quietly.
    NactiMajetkyPokudNeodpovidaji();
    // For the first stand the owner chosen in the grid must stay, so he is not replaced by the
    // owner of the current stand. Stepping, in contrast, starts from the stand now shown.
    if (typ != hledPrvni) NajdiAktualniPrvekMajetkuPokudNeodpovida();
    TLesniCelek* celek = Celek();
    TmajetkyMN* majetky = Majetky();
    auto* majitel = majetky ? dynamic_cast<Tmajetky*>(majetky->AktualniPrvek()) : nullptr;
    if (!celek || !majitel) return;
    TMajPoPorostechMN* porosty = majitel->MajPoPorostechMN();
    const int pocet = porosty->Count();
    if (pocet == 0) return;
    // The index is negative when no record is current. A step forward then turns -1 into 0, the
    // first stand, and a step back is treated as already being at the first.
    int i = porosty->IndexOf(porosty->AktualniPrvek());
    auto jmeno = [porosty](int k) {
        auto* p = dynamic_cast<TMajPoPorostech*>(porosty->Get(k));
        return p ? p->ODD_DIL_POR() : QString();
    };
    const QString posledni = QStringLiteral("\" Toto je poslední porostní skup. majitele.");
    switch (typ) {
    case hledPrvni:
        i = 0;
        break;
    case hledDalsi:
        if (i >= pocet - 1) {
            // The busy notice is closed for as long as the message waits for the user and shown
            // again afterwards, because the calling button handler still expects to close it.
            Kontext().FSpPracujUkonci();
            Zprava(QStringLiteral("count=") + QString::number(pocet) + QStringLiteral("  \"")
                + jmeno(pocet - 1) + posledni);
            Kontext().creaShowSpPracuj();
            i = pocet - 1;
        } else if (auto* p = dynamic_cast<TMajPoPorostech*>(porosty->Get(i + 1)); p && p->m_c.FJP1 > 0) {
            Zprava(QStringLiteral("  \"") + jmeno(pocet - 1) + posledni);
            i = std::max(i, 0);
        } else {
            ++i;
        }
        break;
    case hledPredchaz:
        if (i <= 0) {
            Kontext().FSpPracujUkonci();
            Zprava(QStringLiteral("Toto je první porost majitele"));
            Kontext().creaShowSpPracuj();
            i = 0;
        } else {
            --i;
        }
        break;
    }
    auto* zaznam = dynamic_cast<TMajPoPorostech*>(porosty->Get(i));
    if (!zaznam) return;
    // The owner's list moves before the forest is searched, so the new position stays even when
    // the division is not found.
    porosty->SetAktualniPrvek(zaznam);
    try {
        TOddeleni* odd = celek->OddeleniDleCisla1(zaznam->m_c.FODD);
        if (!odd) {
            Zprava(QStringLiteral("Vybrané oddělení není v datech LHP."));
            return;
        }
        celek->LHC()->OddeleniMN()->SetAktualniPrvek(odd);
        odd->nastavAktualniNaPrvni();
        TLesniMnozina* dilce = odd->DilecMN();
        dilce->SetJmenoAktualnihoPrvku(zaznam->DIL());
        // Choosing by name can leave nothing current when the name is not there. In that case the
        // former name is set again, for the part here and for the stand inside it.
        if (auto* dil = dynamic_cast<TDilec*>(dilce->AktualniPrvek())) {
            TLesniMnozina* porostyDilce = dil->PorostMN();
            porostyDilce->SetJmenoAktualnihoPrvku(zaznam->POR());
            if (!porostyDilce->AktualniPrvek())
                porostyDilce->SetJmenoAktualnihoPrvku(porostyDilce->JmenoStarehoPrvku());
        } else {
            dilce->SetJmenoAktualnihoPrvku(dilce->JmenoStarehoPrvku());
        }
    } catch (const std::exception&) {
        Zprava(QStringLiteral("Problém v hledání majitele."));
    }
}

// HledejMajitele closes and reopens the busy notice around its end-of-list messages, so the notice
// must be open before the call and is closed here after it. ButHledMajPredchClick keeps the same
// order for the step back.
void TKartaMajitele::ButHledMajDalClick()
{
    Kontext().creaShowSpPracuj();
    QCoreApplication::processEvents();
    HledejMajitele(hledDalsi);
    Kontext().Repaint();
    Kontext().FSpPracujUkonci();
}

void TKartaMajitele::ButHledMajPredchClick()
{
    Kontext().creaShowSpPracuj();
    QCoreApplication::processEvents();
    HledejMajitele(hledPredchaz);
    Kontext().Repaint();
    Kontext().FSpPracujUkonci();
}

// ---- the grid ------------------------------------------------------------------------------

void TKartaMajitele::ObnovGrid()
{
    // Comes before the refill, so that a change the refill reports finds the same code and kind as
    // confirmed and is not taken for an edit.
    ZapamatujKody();
    if (TStringGridMuj* g = Grid()) {
        g->MnozinuDoGridu();
        g->prekresli();
    }
}

// Takes the present code and kind of each owner as confirmed; later edits are measured against
// them and refused ones put back to them. The key is a handle and not a pointer, because owners
// can be freed while the table still lists them.
void TKartaMajitele::ZapamatujKody()
{
    m_potvrzene.clear();
    TmajetkyMN* majetky = Majetky();
    for (int i = 0; majetky && i < majetky->Count(); ++i)
        if (auto* m = dynamic_cast<Tmajetky*>(majetky->Get(i)))
            m_potvrzene.insert(
                ElementHandle(m), {m->Text(Tmajetky::kMAJ_KOD_C), m->Text(Tmajetky::kMAJ_DRUH_C)});
    m_sadaKodu = ElementHandle(majetky);
}

// The cell already holds the new code when this runs. A refusal therefore means writing puvodni
// back, and an accepted code means moving the owner to its place in the order. The caller has
// checked that the grid shows this set.
void TKartaMajitele::ZmenKodMajitele(Tmajetky* majitel, const QString& puvodni)
{
    TmajetkyMN* majetky = Majetky();
    TStringGridMuj* g = Grid();
    const QString cell = majitel->Text(Tmajetky::kMAJ_KOD_C);
    const QString novy = cell.trimmed();
    // Spaces around the code are no change. 99999 goes on even when it was the code before, so
    // that the user is reminded to replace it.
    if (novy == puvodni.trimmed() && novy != QLatin1String("99999")) return;
    if (novy == QLatin1String("99999"))
        Zprava(QStringLiteral(" Číslo 99999 je rezevováno pro nově přidaného majitele. Změň ho na skutečné "
                              "číslo majitele"));
    auto vratKod = [&] { majitel->SetText(Tmajetky::kMAJ_KOD_C, puvodni); };
    if (novy != puvodni.trimmed() && majitel->MajPoPorostechMN()->Count() > 0) {
        Zprava(QStringLiteral("Číslo majetku lze měnit jen pokud neobsahuje žádné porosty. Přidejte nového "
                              "majitele, a přepište do něj porosty. "));
        vratKod();
        return;
    }
    // toInt also fails for an empty text and for a number beyond 32 bits, such as 3000000000; the
    // former code comes back in those cases too.
    bool cislo = false;
    const qint32 hodnota = novy.toInt(&cislo);
    if (!cislo) {
        Zprava(
            QStringLiteral("Číslo majetku \"") + cell + QStringLiteral("\" se není složeno jen z číslic."));
        vratKod();
        return;
    }
    majitel->SetText(Tmajetky::kMAJ_KOD_C, novy);
    // The owner takes its place by its code among the others.
    const int puvodniIndex = majetky->IndexOf(majitel);
    // The owner is taken out before the search, otherwise the nearest owner found could be the
    // owner itself. RemoveElement, unlike FreeElement, leaves the object alive for putting it
    // back.
    majetky->RemoveElement(majitel);
    if (majetky->Count() == 0) {
        majetky->AddElement(majitel);
    } else {
        const int index = majetky->GetIndexNejblizsihoPrvkuPodleSetridenePropertyLongInt(
            QStringLiteral("MAJ_KOD_C"), hodnota);
        auto* tam = dynamic_cast<Tmajetky*>(majetky->Get(std::max(index, 0)));
        if (tam && tam->Text(Tmajetky::kMAJ_KOD_C).trimmed() == novy) {
            // A code another owner has: refused; the owner being typed
            // stays with its former code where it stood.
            Zprava(QStringLiteral("Majitel s číslem ") + novy + QStringLiteral(" již existuje. "));
            majitel->SetText(Tmajetky::kMAJ_KOD_C, puvodni);
            // The clamp keeps the place valid even if the owner's index was not found and is
            // negative.
            majetky->InsertElement(std::clamp(puvodniIndex, 0, majetky->Count()), majitel);
        } else {
            // With codes 10, 20, 30 and the new code 25, the nearest may be 20 at index 1 or 30 at
            // index 2. 25 is not below 20, so it goes to 1 + 1 = 2; it is below 30, so it goes to
            // 2. Both lead to the same place.
            const qint32 tamHodnota = tam ? tam->GetPropertyLongIntByName(QStringLiteral("MAJ_KOD_C")) : 0;
            majetky->InsertElement(hodnota < tamHodnota ? std::max(index, 0) : index + 1, majitel);
        }
    }
    majetky->SetAktualniPrvek(majitel);
    // The cell stays on the owner's code, wherever its row is now.
    g->SetAktualniPrGridu(majitel);
    g->MnozinuDoGridu();
    Kontext().PreZobraz();
    if (const int row = g->RowAktualnihoPrvku(); row > 0) {
        g->SetLRow(row);
        g->SetLCol(g->ColDleProperty(QStringLiteral("MAJ_KOD_C")));
    }
}

// Checks the edits noted by ZmenaBunky. It is called by the queued event, and also directly before
// another cell is selected and when the grid is left, so the list may already be empty.
void TKartaMajitele::zmenPodleStGrmMajetky()
{
    TStringGridMuj* g = Grid();
    TmajetkyMN* majetky = Majetky();
    // The list is swapped out first. Putting a value back changes the grid again and may add to
    // m_zmeny, which must not grow while it is being walked.
    std::vector<quint32> zmeny;
    zmeny.swap(m_zmeny);
    if (!Celek() || !g || !majetky || g->ObLesMN() != majetky) return;
    if (m_sadaKodu != ElementHandle(majetky)) ZapamatujKody();
    OdpojObsluhyGridu();
    // Attaches the handlers again at the end of the method, also when a check throws.
    struct TPripoj {
        TKartaMajitele* k;
        ~TPripoj() { k->PripojObsluhyGridu(); }
    } pripoj {this};
    // The same owner may be listed several times. After the first pass its texts equal the
    // confirmed ones, so the repeats change nothing.
    for (const quint32 h : zmeny) {
        auto* majitel = dynamic_cast<Tmajetky*>(ElementFromHandle(h));
        // The handle may belong to an owner deleted meanwhile or to one of a set since replaced;
        // both are skipped.
        if (!majitel || majetky->IndexOf(majitel) < 0) continue;
        const auto it = m_potvrzene.constFind(h);
        if (it == m_potvrzene.constEnd()) {
            // An owner the tab has not seen yet: what it holds now is its own.
            m_potvrzene.insert(
                h, {majitel->Text(Tmajetky::kMAJ_KOD_C), majitel->Text(Tmajetky::kMAJ_DRUH_C)});
            continue;
        }
        // A copy and not the iterator, because the messages and redraws in ZmenKodMajitele can
        // lead back to ZapamatujKody, which clears the table.
        const TPotvrzeny puvodni = *it;
        if (majitel->Text(Tmajetky::kMAJ_KOD_C) != puvodni.kod) ZmenKodMajitele(majitel, puvodni.kod);
        const QString druh = majitel->Text(Tmajetky::kMAJ_DRUH_C);
        // The kind must be a whole number, but only a changed one is refused. An older kind that
        // is not a number stays as long as nobody edits it.
        bool cislo = false;
        druh.trimmed().toInt(&cislo);
        if (druh != puvodni.druh && !cislo) {
            Zprava(QStringLiteral("Druh majetku \"") + druh + QStringLiteral("\" není číslice."));
            majitel->SetText(Tmajetky::kMAJ_DRUH_C, puvodni.druh);
        }
        // Whatever the owner holds now, the new value or the one put back, is the base for the
        // next edit.
        m_potvrzene.insert(h, {majitel->Text(Tmajetky::kMAJ_KOD_C), majitel->Text(Tmajetky::kMAJ_DRUH_C)});
    }
    // The grid shows the values put back before anything else is typed.
    g->FlushNotices();
}

void TKartaMajitele::ZmenaBunky(const QModelIndex& vlevoNahore, const QModelIndex& vpravoDole)
{
    // An owner whose code or kind is no longer the one confirmed was edited
    // (a record's change repaints its whole row).
    TStringGridMuj* g = Grid();
    if (!g || !vlevoNahore.isValid() || !vpravoDole.isValid()) return;
    bool nova = false;
    // Model rows start at 0 for the first owner, while grid row 0 is the heading, so model row 4
    // is grid row 5.
    for (int row = vlevoNahore.row(); row <= vpravoDole.row(); ++row) {
        auto* majitel = dynamic_cast<Tmajetky*>(g->RowElement(row + 1));
        if (!majitel) continue;
        const auto it = m_potvrzene.constFind(ElementHandle(majitel));
        if (it != m_potvrzene.constEnd() && it->kod == majitel->Text(Tmajetky::kMAJ_KOD_C)
            && it->druh == majitel->Text(Tmajetky::kMAJ_DRUH_C))
            continue;
        // The check runs later, when the owner may already be gone, so the handle is kept and not
        // the pointer.
        m_zmeny.push_back(ElementHandle(majitel));
        nova = true;
    }
    // Handled once the edit has ended (the grid's model is still writing).
    if (nova)
        QMetaObject::invokeMethod(
            this, [this] { zmenPodleStGrmMajetky(); }, Qt::QueuedConnection);
}

void TKartaMajitele::StringGrid1SelectCell(int col, int row, bool& canSelect)
{
    // Only while the owners tab is the page shown.
    QTabWidget* pages = nullptr;
    // Goes up to the nearest tab widget. Without one around the tab the check goes on as if the
    // tab were shown.
    for (QWidget* w = parentWidget(); w && !pages; w = w->parentWidget())
        pages = qobject_cast<QTabWidget*>(w);
    if (pages && pages->currentWidget() != this) return;
    // Edits of the cell being left are settled first, so the code read below is the accepted one.
    zmenPodleStGrmMajetky();
    TStringGridMuj* g = Grid();
    // A stand can only be assigned to an owner with a code, so the NamePorostu cell of a row with
    // an empty code cannot be entered.
    if (g && col == g->ColDleProperty(QStringLiteral("NamePorostu"))
        && g->CellText(g->ColDleProperty(QStringLiteral("MAJ_KOD_C")), row).trimmed().isEmpty()) {
        Zprava(QStringLiteral("Napřed vyplň číslo majitele."));
        canSelect = false;
    }
}

void TKartaMajitele::StringGrid1Exit()
{
    zmenPodleStGrmMajetky();
    TStringGridMuj* g = Grid();
    TLesniCelek* celek = Celek();
    if (g && celek && g->BylMenen) {
        // Lowered before the saves: UlozMajetky runs pending events, and a second exit from the
        // grid among them would otherwise save again.
        g->BylMenen = false;
        celek->UlozTransforDleMajitele();
        UlozMajetky();
    }
}

// ---- the commands --------------------------------------------------------------------------

void TKartaMajitele::ButTridClick()
{
    TmajetkyMN* majetky = Majetky();
    if (!majetky) return;
    Kontext().creaShowSpPracuj();
    // TridenoPodle changes together with the sort, because
    // NajdiAktualniPrvekMajetkuPokudNeodpovida picks its search by it. Searching by name in a set
    // sorted by code would find the wrong neighbour.
    if (majetky->TridenoPodle != QLatin1String("MAJ_NAZ")) {
        majetky->setridPodlePropertyString(QStringLiteral("MAJ_NAZ_C"), true);
        majetky->TridenoPodle = QStringLiteral("MAJ_NAZ");
    } else {
        // Sorted by MAJ_KOD_C0 and not by MAJ_KOD_C, the same property in which the nearest owner
        // is sought with a code from PadMajKod15. As plain text, code 10 would stand before code
        // 9.
        majetky->setridPodlePropertyString(QStringLiteral("MAJ_KOD_C0"), true);
        majetky->TridenoPodle = QStringLiteral("MAJ_KOD");
    }
    Kontext().FSpPracujUkonci();
    ObnovGrid();
    Kontext().PreZobraz();
}

void TKartaMajitele::ButMajPodrClick()
{
    auto* b = Najdi<QPushButton>("ButMajPodr");
    if (!b) return;
    b->setText(b->text() == QStringLiteral("Podrobně") ? QStringLiteral("Jen jméno,číslo")
                                                       : QStringLiteral("Podrobně"));
    TStringGridMuj* g = Grid();
    TVlastnostiSloupcuMN* sloupce = g ? g->VlastnostiSloupcuMN() : nullptr;
    if (!sloupce) return;
    // Each listed column is turned over, not set to a given state, so a second click brings back
    // what was shown before. Names are compared without regard to case.
    for (const char* jmeno : kPodrobneSloupce)
        for (int i = 0; i < sloupce->Count(); ++i)
            if (TVlastnostiSloupcu* s = sloupce->At(i);
                s && s->FNazevProperty.compare(QLatin1String(jmeno), Qt::CaseInsensitive) == 0)
                s->FViditelny = !s->FViditelny;
    // The columns are indexed again after their visibility has changed and before the grid
    // prepares its display from them.
    sloupce->IndexujSe();
    g->PripravZobrazeniGridu();
    ObnovGrid();
}

void TKartaMajitele::ButPridMajClick()
{
    TStringGridMuj* g = Grid();
    TmajetkyMN* majetky = Majetky();
    if (!g || !majetky || g->ObLesMN() != majetky) return;
    OdpojObsluhyGridu();
    g->CellDoPropert();
    g->PridejRadek();
    if (auto* novy = dynamic_cast<Tmajetky*>(g->RowElement(g->LRow()))) {
        // 99999 is the code kept for a new owner, which ZmenKodMajitele asks the user to change.
        // The set's count closes the name, so a count of 5 gives "0-99999-5".
        novy->SetName(QStringLiteral("0-99999-") + QString::number(majetky->Count()));
        majetky->SetAktualniPrvek(novy);
        // The grid follows its own current record when it takes the
        // changes: that is the new owner now, not the one left.
        g->SetAktualniPrGridu(novy);
    }
    // The grid has taken the changes before the user types.
    g->FlushNotices();
    g->SetLCol(g->ColDleProperty(QStringLiteral("MAJ_KOD_C")));
    // The new owner's starting code must be known as confirmed. zmenPodleStGrmMajetky accepts an
    // owner it does not know as it stands, so the first code typed would otherwise pass without
    // the checks for digits and duplicates.
    ZapamatujKody();
    PripojObsluhyGridu();
    g->setFocus();
}

// Removes the owner of the current row, but never the last one and never one that still has
// stands. The removal is saved at once, not when the tab is left.
void TKartaMajitele::ButUberMajClick()
{
    TStringGridMuj* g = Grid();
    TmajetkyMN* majetky = Majetky();
    TLesniCelek* celek = Celek();
    if (!g || !majetky || !celek || majetky->Count() <= 1) return;
    Tmajetky* majitel = MajitelRadku();
    if (!majitel) return;
    if (majitel->MajPoPorostechMN()->Count() > 0) {
        Zprava(QStringLiteral("Majitele lze smazat jen když neobsahuje žádné porosty. Pokud přesto chcete "
                              "smazat majitele obsahujícího porosty, kontaktujte autory programu."));
        return;
    }
    if (!dx::ui::ui().askTwoButton(QStringLiteral("Mám opravdu smazat řádek majitele číslo: ")
                + majitel->Text(Tmajetky::kMAJ_KOD_C) + QStringLiteral("  ")
                + majitel->Text(Tmajetky::kMAJ_DRUH_C),
            QStringLiteral("Dotaz:")))
        return;
    OdpojObsluhyGridu();
    // The owner's last transformation row goes with it.
    TTransforDleMajiteleMN* transformace = celek->TransforDleMajiteleMN();
    // Code and kind are what link a transformation row to an owner. They are read here, while the
    // owner still exists.
    const QString kod = majitel->Text(Tmajetky::kMAJ_KOD_C);
    const int druh = DigitsToIntSafe(majitel->Text(Tmajetky::kMAJ_DRUH_C));
    for (int i = transformace->Count() - 1; i >= 0; --i)
        if (auto* t = dynamic_cast<TTransforDleMajitele*>(transformace->Get(i));
            t && t->m_texts.Get(TTransforDleMajitele::kMAJ_KOD) == kod && t->m_c.FMAJ_DRUH == druh) {
            transformace->FreeElement(t);
            celek->UlozTransforDleMajitele();
            break;
        }
    const int row = g->LRow();
    // Taken before the owner is freed and the rows move. The first owner has only the heading
    // above it, so no row becomes current then.
    TElement* nad = row > 1 ? g->RowElement(row - 1) : nullptr;
    majetky->FreeElement(majitel);
    // Cleared first, so the set does not go on pointing to the freed owner when there is none
    // above to take its place.
    majetky->SetAktualniPrvek(nullptr);
    if (nad && majetky->Count() > 0) majetky->SetAktualniPrvek(nad);
    g->SetAktualniPrGridu(nad);
    ObnovGrid();
    UlozMajetky();
    NastavTextPoctu(QString::number(majetky->Count()));
    PripojObsluhyGridu();
}

void TKartaMajitele::ButVyhlRetezClick()
{
    TmajetkyMN* majetky = Majetky();
    if (!majetky) return;
    THledaniMajitele h = Hledani ? Hledani() : THledaniMajitele {};
    // A blank first property would leave nothing to search in, so the owner's name is used; a
    // blank second one means that no second condition is wanted.
    if (h.hlProperta1.trimmed().isEmpty()) h.hlProperta1 = QStringLiteral("MAJ_NAZ_C");
    if (h.hlProperta2.trimmed().isEmpty()) h.hlProperta2 = QStringLiteral("NEHLEDAT");
    // Cancelling ends the command before UlozHledani, so the search kept from last time stays as
    // it was.
    if (!ZadejHledani || !ZadejHledani(h)) return;
    if (UlozHledani) UlozHledani(h);
    // No second property is no second condition.
    const QString druha = h.hlProperta2.trimmed().toUpper();
    const bool dve = !druha.isEmpty() && druha != QLatin1String("NEHLEDAT");
    Kontext().creaShowSpPracuj();
    TElement* od = majetky->AktualniPrvek();
    TElement* nalezeny = dve
        ? majetky->NajdiSubstrVPropertach(h.hlProperta1, h.hlStr1, h.hlProperta2, h.hlStr2, od)
        : majetky->NajdiSubstrVProperte(h.hlProperta1, h.hlStr1, od);
    Kontext().FSpPracujUkonci();
    if (nalezeny) {
        majetky->SetAktualniPrvek(nalezeny);
        if (TStringGridMuj* g = Grid()) {
            g->SetAktualniPrGridu(nalezeny);
            ObnovGrid();
            g->setFocus();
        }
        Kontext().PreZobraz();
        return;
    }
    QString text = QStringLiteral("Řetězec \"") + h.hlStr1 + QStringLiteral("\" v kolonce\"") + h.hlProperta1;
    if (dve)
        text += QStringLiteral("\" a zároveň \"") + h.hlStr2 + QStringLiteral("\" v kolonce\"")
            + h.hlProperta2;
    Zprava(text + QStringLiteral("\" není nalezen."));
}

// The search passed in fills the dialog and takes the answer. On cancel it is left untouched and
// false is returned.
bool ZadejHledaniDialogem(THledaniMajitele& h)
{
    dx::ui::TFdotazZad dialog;
    dialog.setWindowTitle(QStringLiteral("Vyhledání řetězce"));
    dialog.Label2()->setText(QStringLiteral("Zadej hledaný řetězec"));
    dialog.Label1()->setText(QStringLiteral("Zadej sloupec pro vyhledávání"));
    dialog.Label4()->setText(QStringLiteral("Zadej hledaný řetězec ve druhém sloupci"));
    dialog.Label3()->setText(QStringLiteral("Zadej sloupec pro vyhledávání ve dvou sloupcích naráz"));
    dialog.Edit1()->setText(h.hlStr1);
    dialog.Edit2()->setText(h.hlStr2);
    auto combo = [&dialog](int top, int left, const QString& text, bool nehledat) {
        // The dialog is the parent and deletes the box with itself. The box is editable, so a
        // property outside the offered list can be entered as well.
        auto* c = new QComboBox(&dialog);
        c->setEditable(true);
        c->setGeometry(left, top, 151, 21);
        c->setMaxVisibleItems(30);
        if (nehledat) c->addItem(QStringLiteral("NEHLEDAT"));
        for (const char* jmeno : kHledaneSloupce) c->addItem(QLatin1String(jmeno));
        c->setEditText(text);
        return c;
    };
    dialog.ComboBox1 = combo(4, 200, h.hlProperta1, false);
    dialog.ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    dialog.ComboBox2 = combo(76, 350, h.hlProperta2, true);
    dialog.ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    dialog.Edit1()->setFocus();
    dialog.exec();
    if (!dialog.odpoved) return false;
    h.hlStr1 = dialog.Edit1()->text().trimmed();
    h.hlProperta1 = dialog.ComboBox1->currentText().trimmed();
    h.hlStr2 = dialog.Edit2()->text().trimmed();
    h.hlProperta2 = dialog.ComboBox2->currentText().trimmed();
    return true;
}

// Fills each owner's OLH_C from the OLH_XML of his stands. The stands of one owner at a time are
// loaded as an extract, walked through and removed again before the next owner.
void TKartaMajitele::ButDopOLHClick()
{
    TStringGridMuj* g = Grid();
    TLesniCelek* celek = Celek();
    TmajetkyMN* majetky = Majetky();
    if (!g || !celek || !majetky || g->ObLesMN() != majetky) return;
    const int radku = g->RowCount() - 1;
    std::vector<quint32> majitele;
    // Handles are gathered before the loop, because loading and the progress window can change the
    // rows meanwhile; an owner that is gone is then skipped.
    for (int row = 1; row <= radku; ++row) majitele.push_back(ElementHandle(g->RowElement(row)));
    OdpojObsluhyGridu();
    dx::ui::UserInteraction& ui = dx::ui::ui();
    ui.progressStart(QStringLiteral("Doplň OLH"), 0, radku);
    ui.progressAllowCancel();
    bool preruseno = false;
    try {
        for (int i = 0; i < radku; ++i) {
            auto* majitel = dynamic_cast<Tmajetky*>(ElementFromHandle(majitele[size_t(i)]));
            if (!majitel) continue;
            ui.progressText(
                majitel->Text(Tmajetky::kMAJ_KOD_C) + QLatin1Char(' ') + majitel->Text(Tmajetky::kMAJ_NAZ_C));
            celek->NactiJednohoMajiteleOr(majitel, MistoPlochyVymera ? MistoPlochyVymera() : true);
            if (TMajitel* m = celek->LHC()->Majitel()) {
                TOddeleniMN* oddeleni = m->OddeleniMN();
                for (int o = 0; o < oddeleni->Count(); ++o) {
                    auto* odd = dynamic_cast<TOddeleni*>(oddeleni->Get(o));
                    for (int d = 0; odd && d < odd->DilecMN()->Count(); ++d) {
                        auto* dil = dynamic_cast<TDilec*>(odd->DilecMN()->Get(d));
                        for (int p = 0; dil && p < dil->PorostMN()->Count(); ++p) {
                            TElement* porost = dil->PorostMN()->Get(p);
                            const QString olh = porost->GetPropertyStringByName(QStringLiteral("OLH_XML"));
                            const QString olhMaj = majitel->GetPropertyStringByName(QStringLiteral("OLH_C"));
                            // Stands with A, A leave A; stands with A, B give "Chyba", and a
                            // following A keeps it, since "Chyba" differs from A as well. An empty
                            // OLH_C takes the next stand's value, but an empty stand after A also
                            // counts as a difference. A value the owner had before the command
                            // takes part in the comparison.
                            if (BezMezer(olhMaj).isEmpty())
                                majitel->SetPropertyStringByName(QStringLiteral("OLH_C"), olh);
                            else if (olhMaj != olh)
                                majitel->SetPropertyStringByName(
                                    QStringLiteral("OLH_C"), QStringLiteral("Chyba"));
                        }
                    }
                }
                // The owner's extract goes again.
                oddeleni->SmazVsechnyPrvkyVMnozine();
            }
            ui.progressPosition(i + 1);
            // Asked after an owner is finished, so a cancel does not leave one half done. The
            // owners handled up to then are kept and saved.
            if (ui.progressCancelled()) {
                preruseno = true;
                break;
            }
        }
    } catch (...) {
        // An error skips the refresh and the save, but the progress window has to close and the
        // grid must get its handlers back before the exception goes on.
        ui.progressEnd();
        PripojObsluhyGridu();
        throw;
    }
    ui.progressEnd();
    PoPrikazuNadVsemi(preruseno);
}

// Expects the handlers to be detached and attaches them again after the refresh and the save. It
// closes a command that went over all owners.
void TKartaMajitele::PoPrikazuNadVsemi(bool preruseno)
{
    TStringGridMuj* g = Grid();
    TmajetkyMN* majetky = Majetky();
    ObnovGrid();
    UlozMajetky();
    PripojObsluhyGridu();
    // After a cancel the grid stays where the user left it, and the current stand is not moved.
    if (preruseno || !g || !majetky) return;
    g->setFocus();
    if (g->RowCount() > 1) {
        // The first row's owner becomes current in both the set and the grid, because
        // HledejMajitele below leads the forest to the first stand of the set's current owner.
        majetky->SetAktualniPrvek(g->RowElement(1));
        g->SetAktualniPrGridu(g->RowElement(1));
        ObnovGrid();
    }
    HledejMajitele(hledPrvni);
    Kontext().PreZobraz();
}

// ---- the forest managers ----------------------------------------------------------------------

TKartaOLH::TKartaOLH(TKontextKarty& k, QWidget* parent) : TKarta(k, "TabSOLH", kOLH, parent)
{
    const std::pair<const char*, void (TKartaOLH::*)()> prikazy[] = {
        {"ButEdOlh", &TKartaOLH::ButEdOlhClick},
        {"ButPridOLH", &TKartaOLH::ButPridOLHClick},
        {"ButUberOLH", &TKartaOLH::ButUberOLHClick},
        {"ButUlozOLH", &TKartaOLH::UlozOdbLh},
        {"ButNacOlh", &TKartaOLH::NactiOdbLH},
    };
    for (const auto& [jmeno, obsluha] : prikazy)
        if (auto* b = Najdi<QPushButton>(jmeno))
            connect(b, &QPushButton::clicked, this, [this, obsluha = obsluha] {
                // The display is brought up to date after each command here, so the handlers
                // themselves need not do it; UlozOdbLh, for one, only repaints the grid.
                dx::karty::Prikaz([&] {
                    (this->*obsluha)();
                    stGrmOdbLHPrezobraz();
                });
            });
}

TStringGridMuj* TKartaOLH::Grid() const { return Najdi<TStringGridMuj>("stGrmOdbLH"); }

QString TKartaOLH::SouborOLH() const
{
    const QString slozka = SlozkaSpolecnych(Kontext().Zaznamy().celek);
    return slozka.isEmpty() ? QString() : QDir(slozka).filePath(QStringLiteral("OLH.KVR"));
}

// Puts the stored list in place of the present one. A missing file, or one holding another kind of
// set, gives an empty list that already carries the file's path.
void TKartaOLH::NactiOdbLH()
{
    TLesniCelek* celek = Kontext().Zaznamy().celek;
    TStringGridMuj* g = Grid();
    if (!celek || !g) return;
    // Read before the sets are exchanged, because the new set comes with a state of its own.
    const bool jenCteni = g->PouzeCteni();
    TCiselKavra* kavra = celek->CiselKavra();
    TOLHMN* stara = kavra->OLHMN();
    const bool kontrolovat = stara && stara->KontrolovatSdileni();
    const QString soubor = SouborOLH();
    TOLHMN* nova = nullptr;
    if (!soubor.isEmpty() && QFileInfo::exists(soubor)) {
        TLesniMnozina* set = LoadSharedMnozina(soubor);
        nova = dynamic_cast<TOLHMN*>(set);
        if (!nova) delete set;
    }
    if (!nova) {
        nova = new TOLHMN();
        nova->SetAdresaKavru(soubor);
    }
    // The grid lets go of the old set before it goes.
    g->SetObLesMN(nova);
    kavra->SetOLHMN(nova);
    if (stara && stara != nova) kavra->FreeElement(stara);
    nova->SetKontrolovatSdileni(kontrolovat);
    g->MnozinuDoGridu();
    // The grid's state before goes to the new set (a save asks before
    // overwriting a file somebody else holds).
    g->SetPouzeCteni(jenCteni);
}

// Writes the list even when it is read-only, so callers that must not save check the grid's state
// first, as Opust and ButEdOlhClick do. Without a common folder there is no path and nothing is
// written.
void TKartaOLH::UlozOdbLh()
{
    TLesniCelek* celek = Kontext().Zaznamy().celek;
    TStringGridMuj* g = Grid();
    TOLHMN* set = celek ? celek->CiselKavra()->OLHMN() : nullptr;
    const QString soubor = SouborOLH();
    if (!set || soubor.isEmpty()) return;
    const bool jenCteni = set->PouzeCteni();
    // The set's own flag would block the save.
    set->SetPouzeCteni(false);
    set->SetAdresaKavru(soubor);
    set->UlozDoKavruPodleAdresy(3);
    // The flag comes back only if it was set before, so saving does not end editing.
    if (jenCteni) set->SetPouzeCteni(true);
    if (g) g->viewport()->update();
}

void TKartaOLH::stGrmOdbLHPrezobraz()
{
    TStringGridMuj* g = Grid();
    if (!g) return;
    g->viewport()->update();
    const bool jenCteni = g->PouzeCteni();
    if (auto* b = Najdi<QPushButton>("ButEdOlh"))
        b->setText(jenCteni ? QStringLiteral("Editaci povolit") : QStringLiteral("Editaci zakázat"));
    if (auto* l = Najdi<QLabel>("LabOLHPovZak"))
        l->setText(jenCteni ? QStringLiteral("zakázána") : QStringLiteral("povolena"));
    for (const char* jmeno : {"ButPridOLH", "ButUberOLH"})
        if (auto* b = Najdi<QPushButton>(jmeno)) b->setVisible(!jenCteni);
}

void TKartaOLH::Vstup() { stGrmOdbLHPrezobraz(); }

bool TKartaOLH::Opust()
{
    stGrmOdbLHPrezobraz();
    // Saved only while editing is on. The grid is left before the save, so that the list is
    // written after the grid has finished with its cell.
    if (TStringGridMuj* g = Grid(); g && !g->PouzeCteni() && Kontext().Zaznamy().celek) {
        g->DoExitPublic();
        UlozOdbLh();
    }
    return true;
}

void TKartaOLH::ButEdOlhClick()
{
    TStringGridMuj* g = Grid();
    if (!g || !Kontext().Zaznamy().celek) return;
    auto* b = Najdi<QPushButton>("ButEdOlh");
    if (b) b->hide();
    // Editing is about to end, so the list is written before the state is switched.
    if (!g->PouzeCteni()) {
        g->DoExitPublic();
        UlozOdbLh();
    }
    // Switched before NactiOdbLH, which hands the grid's present state on to the set it loads. The
    // other way round, the loaded list would take over the read-only state.
    g->SetPouzeCteni(!g->PouzeCteni());
    // Editing starts from the stored list (another computer may have saved
    // it meanwhile).
    if (!g->PouzeCteni() && QFileInfo::exists(SouborOLH())) NactiOdbLH();
    stGrmOdbLHPrezobraz();
    if (b) b->show();
}

void TKartaOLH::ButPridOLHClick()
{
    TStringGridMuj* g = Grid();
    // Without a set there is nowhere to add the row, and a read-only list is not extended.
    if (!g || !g->ObLesMN() || g->PouzeCteni()) return;
    g->CellDoPropert();
    g->PridejRadek();
    g->SetLCol(g->ColDleProperty(QStringLiteral("KOD")));
    g->setFocus();
}

void TKartaOLH::ButUberOLHClick()
{
    TStringGridMuj* g = Grid();
    TLesniMnozina* set = g ? g->ObLesMN() : nullptr;
    if (!set || set->Count() == 0 || g->PouzeCteni()) return;
    auto* olh = dynamic_cast<TOLH*>(g->RowElement(g->LRow()));
    if (!olh) return;
    if (!dx::ui::ui().askTwoButton(QStringLiteral("Mám opravdu smazat řádek OLH :\n")
                + olh->m_texts.Get(TOLH::kKOD) + QStringLiteral("  ") + olh->m_texts.Get(TOLH::kJMENO),
            QStringLiteral("Dotaz:")))
        return;
    // UlozOdbLh is not called here; the list goes to the file when the tab is left or editing is
    // switched off.
    g->SmazRadek();
}
