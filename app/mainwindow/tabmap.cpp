// The map tab (tabmap.h).
#include "app/mainwindow/tabmap.h"

#include "core/text/textutils.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "forest/catalogue/catalogueitem.h"
#include "forest/records/decisions.h"
#include "forest/records/owners.h"
#include "forest/records/records.h"
#include "forest/rules/codeitems.h"
#include "forest/stats/unitcatalogue.h"
#include "forest/storage/settings.h"
#include "forest/unit/lesnicelek.h"
#include "gis/component/kavra01.h"
#include "platform/paths/paths.h"
#include "platform/tables/tables.h"
#include "platform/ui/userinteraction.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <iterator>
#include <memory>
#include <tuple>

namespace {

using enum TDruhPrvku;

// Builds the map tab from two tables, one for the side panel and one for the tool bar, and keeps
// the window's current records and the position on one map component in step. ZapniMapu starts the
// engine; entering the tab or redrawing then sends the selections and the current codes to the
// component and shows the place at the chosen zoom. The other way round, the component's events
// fill the labels and layer switches, and a pick on the map changes the current records. The
// component's LHC, ODDELENI, DILEC, POROST and SKUPINA are shared working fields that searches
// read and may shorten, so they are written afresh before use. IgnoreChange is set while a layer
// event updates the switches, so that the update is not taken for a click.
constexpr int kSirkaPanelu = 214;

// The side panel and the status line; the tool bar and the map component
// are made by the tab and laid out around them.
const TRadekRozlozeni kMapa[] = {
    {Panel, "Panel1", "", "", {0, 0, kSirkaPanelu, 520}},
    {Skupina, "gbZobraz", "Panel1", "Zobrazení", {4, 2, 206, 138}},
    {Tlacitko, "btPrezobraz", "gbZobraz", "Přezobraz", {8, 18, 120, 25}},
    {Tlacitko, "Button1", "gbZobraz", "xx", {134, 18, 30, 25}, 0, nullptr, nullptr, nullptr,
        "Zvýraznění aktuálních JPRL"},
    {Popis, "lVyrez", "gbZobraz", "Výřez dle :", {8, 54, 0, 0}, kSkryty},
    {Vyber, "cbVyrez", "gbZobraz", "", {76, 50, 122, 22}, kSkryty, nullptr,
        "Skupiny|Porostu|Dilce|Oddeleni|Majitele|Dotazu|Měřítka", "Měřítka"},
    {Vyber, "cbScale", "gbZobraz", "", {76, 104, 122, 22}, 0, "Měřítko :", "5000|10000|25000|50000", "5000"},
    {Vyber, "cbMaps", "Panel1", "", {4, 160, 206, 22}, 0, "Typ mapy"},
    {Zaskrtnuti, "cb_Rasters", "Panel1", "Rastry", {6, 188, 120, 20}},
    {Tlacitko, "b_RasterSetup", "Panel1", "Nastav", {140, 186, 68, 23}, 0, nullptr, nullptr, nullptr,
        "Nastavení katastrů - import a pod."},
    {Popis, "", "Panel1", "Dole:", {6, 210, 0, 0}},
    {Popis, "", "Panel1", "Nahoře:", {108, 210, 0, 0}},
    {Zaskrtnuti, "CheckVrstev", "Panel1", "Vrstevnice", {6, 286, 120, 20}},
    {Tlacitko, "b_VRSSetup", "Panel1", "Nastav", {140, 284, 68, 23}, 0, nullptr, nullptr, nullptr,
        "Nastavení vrstevnic - import a pod."},
    {Zaskrtnuti, "CheckTyp", "Panel1", "Typologie", {6, 312, 120, 20}},
    {Tlacitko, "b_TYPSetup", "Panel1", "Nastav", {140, 310, 68, 23}, 0, nullptr, nullptr, nullptr,
        "Nastavení vrstevnic - import a pod."},
    {Panel, "Panel2", "Panel1", "", {4, 338, 206, 46}},
    {Popis, "", "Panel2", "Kurzor LHC:", {4, 4, 0, 0}},
    {Popis, "lbLHC", "Panel2", "00000", {4, 24, 0, 0}},
    {Popis, "lbOdd", "Panel2", "000", {56, 24, 0, 0}},
    {Popis, "lbDil", "Panel2", "A", {90, 24, 0, 0}},
    {Popis, "lbPor", "Panel2", "a", {110, 24, 0, 0}},
    {Popis, "lbPSK", "Panel2", "xxxxxx", {130, 24, 0, 0}},
    {Zaskrtnuti, "cb_Parcely", "Panel1", "Parcely", {6, 390, 120, 20}},
    {Panel, "panel_Parcely", "Panel1", "", {4, 412, 206, 80}, kNeaktivni},
    {Popis, "l_KU", "panel_Parcely", "0000000", {4, 4, 0, 0}},
    {Popis, "l_PAR", "panel_Parcely", "xxxx/xx", {90, 4, 0, 0}},
    {Tlacitko, "b_KUveVyrezu", "panel_Parcely", "Nahrát KU ve výřezu", {4, 24, 196, 23}, kNeaktivni},
    {Tlacitko, "b_ParcelySetup", "panel_Parcely", "Nastav", {4, 50, 68, 23}, 0, nullptr, nullptr, nullptr,
        "Nastavení katastrů - import a pod."},
    {Panel, "Panel7", "", "", {0, 0, 1330, 24}},
    {Popis, "", "Panel7", "X :", {6, 4, 0, 0}},
    {Popis, "l_XValue", "Panel7", "**********", {28, 4, 0, 0}},
    {Popis, "", "Panel7", "Y :", {140, 4, 0, 0}},
    {Popis, "l_YValue", "Panel7", "**********", {162, 4, 0, 0}},
    {Popis, "", "Panel7", "1 : ", {280, 4, 0, 0}},
    {Popis, "l_Scale", "Panel7", "******", {302, 4, 0, 0}},
    {Popis, "l_Comment", "Panel7", "******", {400, 4, 0, 0}},
};

// The tool bar's buttons, left to right: the name, the caption, the hint,
// the map action a grouped button executes (none: a plain button).
struct TTlacitkoListy {
    const char* jmeno;
    const char* text;
    const char* napoveda;
    // Also decides how the button behaves: with an action it is checkable and belongs to the group
    // in which one tool is pressed at a time, and it is greyed when the action list has no enabled
    // action of this name.
    const char* akce;
};
// The rows are also the order of the buttons, and the bar changes at the entry named by
// kDruhaRadaOd. The names are looked up later when the clicks are connected, so renaming an entry
// means changing those places too.
const TTlacitkoListy kLista[] = {
    {"ToolButton7", "Výřez doleva", nullptr, nullptr},
    {"ToolButton8", "Výřez doprava", nullptr, nullptr},
    {"ToolButton10", "Výřez nahoru", nullptr, nullptr},
    {"ToolButton9", "Výřez dolů", nullptr, nullptr},
    {"ToolButton1", "Tažení výřezu", "Výřez tažením myší", "ShiftImageAction"},
    {"ToolButton12", "Změna výřezu", "Výřez obdélníkem, kliknutím přesun výřezu", "ViewerAction"},
    {"ToolButton4", "+ Výřez", "Přiblížení výřezu", nullptr},
    {"ToolButton5", "- Výřez", "Oddálení výřezu", nullptr},
    {"ToolButton14", "Měření délek", "Měření vzdáleností", "MeasureLengthAction"},
    {"ToolButton15", "Měření ploch", "Měření ploch", "MeasureAreaAction"},
    {"ToolButton2", "Výběr PSK", "Výběr prostní skupiny v mapě", "gis_SkupinaSelectAction"},
    {"b_SelectPar", "Výběr parcely", "Výběr parcely v mapě", "gis_ParcelaSelectAction"},
    {"ToolButton11", "Přezobrazení", "Přezobrazit", nullptr},
    {"b_NewLineEdit", "Editace linií", "Snímání nových uživatelských linií", "NoveLinie"},
    {"b_LineEdit", "Oprava linií", "Oprava uživatelských linií", "OpravaLinii"},
    {"b_AreaEdit", "Editace ploch", "Tvorba uživatelských ploch", "AreaEditorAction"},
    {"b_Rastry", "Rastry", "Rastry pod mapou: vlastnosti, posun dvěma body, načtení složky",
        "RasterManipulatorAction"},
    {"b_Notes", "Poznámky", "Poznámky v mapě", "NoteEditorAction"},
    {"b_EditUtils", "", "Nastavení a další funkce uživatelských ploch", nullptr},
};

// The first button of the tool bar's second row.
const char* const kDruhaRadaOd = "ToolButton14";

// The commands of the tab that stay greyed, with the reason they say: the
// loading of the cadastres in the view (the cadastres' setup loads them)
// and the definition of the user areas' own items.
const char* const kKatastryVeVyrezu
    = "Nahrávání katastrů ve výřezu je vypnuto; katastry nahrává a odebírá jejich nastavení (Nastav).";
const char* const kPolozky = "Definice uživatelských položek je vypnuta.";
const char* const kNastroj = "Tento nástroj zatím není k dispozici.";
// The names may belong to widgets or to menu items. Widgets are greyed in a loop of
// PripojUdalosti; a menu item asks ProcNedostupny while its menu is being built.
const std::pair<const char*, const char*> kNedostupne[] = {
    {"Definiceuivatelskchpoloek1", kPolozky},
    {"b_KUveVyrezu", kKatastryVeVyrezu},
};

// Gives the script's name with its folder, for example VIRERA\USR_Dialog.oil.
QString VIRERA(const char* name) { return QStringLiteral("VIRERA\\") + QLatin1String(name); }

// A control's hint with the reason it is greyed on a line of its own.
QString SDuvodem(const QString& hint, const char* duvod)
{
    // Without a hint the reason stands alone, with no empty line above it.
    QString text = hint;
    if (!text.isEmpty()) text += QLatin1Char('\n');
    text += QString::fromUtf8(duvod);
    return text;
}

// A path as the user reads it: one kind of separator.
QString Cesta(const QString& path) { return dx::paths::normalize(path); }

QString BezMezer(QString text)
{
    // Takes out spaces inside the text as well as at its ends, so "1 a" becomes "1a". Stand group
    // codes pass through it on their way to the map.
    text.remove(QLatin1Char(' '));
    return text;
}

// The current record's text property; empty without the record.
QString Vlastnost(TElement* e, const char* name)
{
    return e ? e->GetPropertyStringByName(QLatin1String(name)) : QString();
}

// A number in the user's locale with the given decimals (trailing zeros
// dropped when `oriznout`).
QString Cislo(double value, int decimals, bool oriznout)
{
    // A number format's digits are never grouped.
    QLocale locale;
    // Grouping is switched off in this copy of the locale, so a coordinate such as 1043250.5 is
    // written without separators between its thousands.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    QString s = locale.toString(value, 'f', decimals);
    // Zeros are dropped just from the decimals: 1250.50 becomes 1250.5, and 1250.00 loses its
    // zeros and then the separator too. With no decimals asked this is skipped, as 1200 would
    // otherwise turn into 12.
    if (oriznout && decimals > 0) {
        const QChar sep = locale.decimalPoint().at(0);
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(sep)) s.chop(1);
    }
    return s;
}

}  // namespace

// The map actions of the form, linked to the component.
struct TKartaMapa::TAkce {
    // The component is given the address of this list, so the list has to stay in place for as
    // long as the component lives.
    TKavraActionList list;
};

TKartaMapa::TKartaMapa(TKontextKarty& k, QWidget* parent) : TKarta(k, "TabGraph", kMapa, parent)
{
    m_kavra = new TKavra01(this);
    m_kavra->setObjectName(QStringLiteral("Kavra01"));
    // The values the form stores; the root comes at start-up.
    m_kavra->SetDirectory_Script(QStringLiteral("VIrera"));
    m_kavra->SetDirectory_Service(QStringLiteral("Znacky"));
    // Store and Project are starting values that ZapniMapu replaces when it is given others.
    m_kavra->SetDirectory_Store(QStringLiteral("Store"));
    m_kavra->SetDirectory_Project(QStringLiteral("Project"));
    m_kavra->SetNoProtocol(true);
    m_akce = new TAkce;
    m_akce->list.GroupName = QStringLiteral("KavraActionList1");
    FillMainWindowActions(m_akce->list);
    // The form's names, captions and hints of its actions, in the list's order.
    const struct {
        const char *name, *caption, *hint;
    } akce[] = {{"ViewerAction", "Změna výřezu", nullptr},
        {"ShiftImageAction", "Tažení výřezu", "Výřez tažením myší"},
        {"gis_SkupinaSelectAction", nullptr, nullptr}, {"gis_ParcelaSelectAction", "Výběr parcely", nullptr},
        {"MeasureLengthAction", "Měření délek", nullptr}, {"MeasureAreaAction", "Měření ploch", nullptr},
        {"NoveLinie", "Editace linií", "Snímání nových uživatelských linií"},
        {"OpravaLinii", "Oprava linií", "Oprava uživatelských linií"},
        {"AreaEditorAction", "Editace ploch", nullptr}, {"RasterManipulatorAction", "Rastry", nullptr}};
    // The names are given by position, so this table must follow the order in which
    // FillMainWindowActions adds its actions. The buttons find their actions by these names; an
    // action put in between would shift the following names to the wrong tools. The loop ends with
    // the shorter of the two.
    for (int i = 0; i < m_akce->list.Count() && i < int(std::size(akce)); ++i) {
        TKavraAction* a = m_akce->list.Action(i);
        a->Name = QLatin1String(akce[i].name);
        if (akce[i].caption) a->Caption = QString::fromUtf8(akce[i].caption);
        if (akce[i].hint) a->Hint = QString::fromUtf8(akce[i].hint);
    }
    // The map notes, pinned with their photos to the stand groups.
    TKavraAction* notes = m_akce->list.Add<TNoteEditorAction>();
    notes->Name = QStringLiteral("NoteEditorAction");
    notes->Caption = QStringLiteral("Poznámky");
    notes->Hint = QStringLiteral("Poznámky v mapě");
    // The area editors that file into the unit's models.
    AddAreaEditorActions(m_akce->list);
    m_kavra->SetKavraActionList(&m_akce->list);
    // The combo boxes are looked up once here; the rest of the tab works with these pointers.
    m_cbVyrez = Najdi<QComboBox>("cbVyrez");
    m_cbScale = Najdi<QComboBox>("cbScale");
    m_cbMaps = Najdi<QComboBox>("cbMaps");
    // The choice is read as text, so an editable box also takes words that are not in its list;
    // SyncMapPosition and ShowPositionOnMap decide by that text.
    m_cbVyrez->setEditable(true);
    m_cbVyrez->setEditText(QStringLiteral("Měřítka"));
    m_cbScale->setEditable(true);
    m_cbScale->setEditText(QStringLiteral("5000"));
    m_cbMaps->setMaxVisibleItems(12);
    // Set before the handlers are connected, so this first state does not reach the map as a
    // change by the user.
    for (const char* name : {"CheckVrstev", "CheckTyp"}) Zaskrtavatko(name)->setChecked(true);
    // The two raster lists lie under the captions "Dole:" and "Nahoře:" of the layout table: cb_R1
    // holds the rasters below the map and cb_R2 those above it.
    m_r1 = new QListWidget(Najdi<QWidget>("Panel1"));
    m_r1->setObjectName(QStringLiteral("cb_R1"));
    m_r1->setGeometry(4, 228, 100, 54);
    m_r2 = new QListWidget(Najdi<QWidget>("Panel1"));
    m_r2->setObjectName(QStringLiteral("cb_R2"));
    m_r2->setGeometry(108, 228, 102, 54);
    // The order matters: the layout needs the tool bars, and the connecting looks up the buttons
    // and check boxes that the first step made.
    PostavNastrojovouListu();
    PostavRozvrh();
    PripojUdalosti();
}

// The component is a child widget and would otherwise live on until the base class destroys its
// children, which is after the action list has gone.
TKartaMapa::~TKartaMapa()
{
    // The component lets go of the engine before its action list goes.
    delete m_kavra;
    m_kavra = nullptr;
    delete m_akce;
}

// The list still belongs to the tab; the pointer holds until the tab is destroyed.
TKavraActionList* TKartaMapa::KavraActionList1() const { return &m_akce->list; }

void TKartaMapa::PostavNastrojovouListu()
{
    // Two rows: the whole bar is wider than the window, and a bar's overflow
    // arrow shows nothing outside a main window's dock.
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar2 = new QToolBar(this);
    m_toolBar2->setObjectName(QStringLiteral("ToolBar2"));
    QToolBar* bar = m_toolBar;
    for (const TTlacitkoListy& t : kLista) {
        // The change is made once and stays, so buttons from ToolButton14 on, the check boxes
        // among them and the print button go to the second row.
        if (QLatin1String(t.jmeno) == QLatin1String(kDruhaRadaOd)) bar = m_toolBar2;
        auto* b = new QToolButton(bar);
        b->setObjectName(QLatin1String(t.jmeno));
        b->setText(QString::fromUtf8(t.text));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        if (t.napoveda) b->setToolTip(QString::fromUtf8(t.napoveda));
        if (t.akce) b->setCheckable(true);
        bar->addWidget(b);
        // The check box has no entry in the table; it is put in right after its button, so it
        // keeps its place next to the area tool.
        if (QLatin1String(t.jmeno) == QLatin1String("ToolButton15")) {
            auto* meas = new QCheckBox(QStringLiteral("x"), bar);
            meas->setObjectName(QStringLiteral("cb_Meas"));
            meas->setChecked(true);
            bar->addWidget(meas);
        }
        if (QLatin1String(t.jmeno) == QLatin1String("b_SelectPar")) {
            // Parcels can be picked once "Parcely" is checked; cb_ParcelyClick enables the button.
            b->setEnabled(false);
            auto* cont = new QCheckBox(QStringLiteral("Souvislé zobr."), bar);
            cont->setObjectName(QStringLiteral("cb_Continual"));
            cont->setToolTip(QStringLiteral("Zapnutí, resp. vypnutí souvislého zobrazení"));
            bar->addWidget(cont);
        }
    }
    // The map's print button prints by the template; its arrow drops the
    // menu of the print commands down.
    auto* tisk = new QToolButton(bar);
    tisk->setObjectName(QStringLiteral("ToolButton20"));
    tisk->setText(QStringLiteral("Tisk Mapy"));
    tisk->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tisk->setPopupMode(QToolButton::MenuButtonPopup);
    tisk->setToolTip(QStringLiteral("Tisk mapy - šipka nebo pravé tlačítko možnosti tisku"));
    connect(tisk, &QToolButton::clicked, this, [this] { BtTiskMapRamClick(); });
    bar->addWidget(tisk);
    // The actions of tools this program does not have yet are greyed, and
    // their buttons say so.
    for (const TTlacitkoListy& t : kLista) {
        if (!t.akce) continue;
        TKavraAction* action = m_akce->list.FindAction(QLatin1String(t.akce));
        if (action && action->Enabled) continue;
        QToolButton* b = ToolButton(t.jmeno);
        b->setEnabled(false);
        b->setToolTip(SDuvodem(b->toolTip(), kNastroj));
    }
}

QString TKartaMapa::ProcNedostupny(const QString& name) const
{
    // An empty answer means the command can be used. The fixed table is asked first, then the
    // state of the button's map action. Code that enables controls again, such as
    // cb_ContinualClick and cb_ParcelyClick, asks here first, so that a command greyed for good
    // does not come back to life.
    for (const auto& [jmeno, duvod] : kNedostupne)
        if (name == QLatin1String(jmeno)) return QString::fromUtf8(duvod);
    for (const TTlacitkoListy& t : kLista) {
        if (!t.akce || name != QLatin1String(t.jmeno)) continue;
        TKavraAction* action = m_akce->list.FindAction(QLatin1String(t.akce));
        if (!action || !action->Enabled) return QString::fromUtf8(kNastroj);
    }
    return QString();
}

void TKartaMapa::PostavRozvrh()
{
    auto* sloupec = new QVBoxLayout(this);
    sloupec->setContentsMargins(0, 0, 0, 0);
    sloupec->setSpacing(2);
    // Stacked from the top: the two tool bars, then the map beside the side panel, then the status
    // line. The map row alone has a stretch factor, so it takes the height that is left.
    sloupec->addWidget(m_toolBar);
    sloupec->addWidget(m_toolBar2);
    auto* radek = new QHBoxLayout();
    radek->setSpacing(2);
    // Over the map, what keeps it from showing.
    auto* mapa = new QVBoxLayout();
    mapa->setSpacing(0);
    m_procBezMapy = new QLabel(this);
    m_procBezMapy->setObjectName(QStringLiteral("lProcBezMapy"));
    m_procBezMapy->setWordWrap(true);
    m_procBezMapy->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_procBezMapy->setContentsMargins(8, 6, 8, 6);
    m_procBezMapy->setStyleSheet(QStringLiteral("QLabel { background: #fff4c2; color: #000000; }"));
    // Hidden until RekniProcBezMapy has something to say; a hidden label takes no room from the
    // map.
    m_procBezMapy->hide();
    mapa->addWidget(m_procBezMapy);
    mapa->addWidget(m_kavra, 1);
    radek->addLayout(mapa, 1);
    QWidget* panel1 = Najdi<QWidget>("Panel1");
    // The panel's controls are placed by fixed coordinates, so it must not shrink. Its lowest part
    // starts at 412 and is 80 high, ending at 492, which the minimum height of 500 still covers.
    panel1->setFixedWidth(kSirkaPanelu);
    panel1->setMinimumHeight(500);
    radek->addWidget(panel1);
    sloupec->addLayout(radek, 1);
    QWidget* panel7 = Najdi<QWidget>("Panel7");
    panel7->setFixedHeight(24);
    sloupec->addWidget(panel7);
    // The status line's texts one after another, each as wide as it reads,
    // so that long coordinates push the next text on instead of being cut.
    auto* stav = new QHBoxLayout(panel7);
    stav->setContentsMargins(6, 0, 6, 0);
    stav->setSpacing(4);
    // The labels come back in the order in which they were made, which is their order in kMapa, so
    // the table also sets the order of the status line.
    const QList<QLabel*> texty = panel7->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    for (QLabel* l : texty) {
        // With a fixed width policy a label is as wide as its text asks, and the layout moves the
        // following ones along when the text changes.
        l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        stav->addWidget(l);
        // A gap after each value, before the next caption.
        if (!l->objectName().isEmpty() && l->objectName() != QLatin1String("l_Comment")) stav->addSpacing(16);
    }
    // Takes up the rest of the line, so the texts stay together at the left.
    stav->addStretch(1);
}

QToolButton* TKartaMapa::ToolButton(const char* name) const { return Najdi<QToolButton>(name); }
QLabel* TKartaMapa::Popisek(const char* name) const { return Najdi<QLabel>(name); }
QCheckBox* TKartaMapa::Zaskrtavatko(const char* name) const { return Najdi<QCheckBox>(name); }
QPushButton* TKartaMapa::Tlacitko(const char* name) const { return Najdi<QPushButton>(name); }

void TKartaMapa::PripojUdalosti()
{
    TKavra01* k = m_kavra;
    // These are single handlers assigned to the component, not signals: assigning another one
    // later replaces the one set here.
    k->OnSelect = [this] { Kavra01Select(); };
    k->OnMonitorLHCCHange = [this](qint32 lhc, qint32 odd, const QString& dil, const QString& por,
                                const QString& psk) { Kavra01MonitorLHCCHange(lhc, odd, dil, por, psk); };
    k->OnMonitorCoordsChange = [this](double x, double y) { Kavra01MonitorCoordsChange(x, y); };
    k->OnMonitorParcelyCHange
        = [this](qint32 ku, qint32 cis, qint32 pod) { Kavra01MonitorParcelyCHange(ku, cis, pod); };
    k->OnProjectionCHanged
        = [this](double x, double y, double s, double vs) { Kavra01ProjectionCHanged(x, y, s, vs); };
    k->OnLengthChanged = [this](double v, double v1, double a) { Kavra01LengthChanged(v, v1, a); };
    k->OnAreaChanged = [this](double v, double v1, double a) { Kavra01AreaChanged(v, v1, a); };
    k->OnRastersChange = [this] { Kavra01RastersChange(); };
    k->OnVrsChange = [this] { Kavra01VrsChange(); };
    k->OnTypChange = [this] { Kavra01TypChange(); };
    k->OnContinualChanged = [this](bool c) { Kavra01ContinualChanged(c); };
    k->OnContinualLoadStart = [this] { Kavra01ContinualLoadStart(); };
    k->OnContinualLoadEnd = [this] { Kavra01ContinualLoadEnd(); };
    // The answer goes back through the reference, so the handler has to fill it in before it
    // returns.
    k->OnSaveUserData = [this](bool& toSave) { Kavra01SaveUserData(toSave); };

    // Listens to clicked, which a change of state by code does not raise. That is why the switches
    // connected this way can be set from the map's events without running their handlers.
    auto klik = [this](QAbstractButton* b, auto handler) {
        if (b) connect(b, &QAbstractButton::clicked, this, handler);
    };
    const std::pair<const char*, const char*> posuny[] = {
        {"ToolButton7", "Left"}, {"ToolButton8", "Right"}, {"ToolButton10", "Up"}, {"ToolButton9", "Down"}};
    // The direction is kept as a copy in the handler, which outlives the local table it comes
    // from.
    for (const auto& [name, smer] : posuny)
        klik(ToolButton(name), [k, s = QString::fromLatin1(smer)] { k->SetShiftView(s); });
    klik(ToolButton("ToolButton4"), [k] { k->ZoomIn(); });
    klik(ToolButton("ToolButton5"), [k] { k->ZoomOut(); });
    klik(ToolButton("ToolButton11"), [this] { btPrezobrazClick(); });
    klik(Tlacitko("btPrezobraz"), [this] { btPrezobrazClick(); });
    klik(Tlacitko("Button1"), [k] { k->HighlightTheForest(); });
    // The grouped buttons execute their map action and exclude one another.
    for (const TTlacitkoListy& t : kLista) {
        if (!t.akce) continue;
        // A click turns a checkable button over, so clicking the tool in use would release it;
        // setting it checked again keeps it pressed, and the action is executed once more.
        QToolButton* b = ToolButton(t.jmeno);
        klik(b, [this, b, akce = QString::fromLatin1(t.akce)] {
            for (const TTlacitkoListy& o : kLista)
                if (o.akce && ToolButton(o.jmeno) != b) ToolButton(o.jmeno)->setChecked(false);
            b->setChecked(true);
            if (TKavraAction* action = m_akce->list.FindAction(akce)) action->Execute();
            // The measuring tools write to this same label when they report a length or an area.
            if (akce == QLatin1String("ViewerAction"))
                Popisek("l_Comment")->setText(QStringLiteral("Změna výřezu obdélníkem"));
        });
    }
    klik(ToolButton("b_EditUtils"), [this] { SkriptDat(VIRERA("USR_Dialog.oil")); });
    // The drop-down of the user data's button and the popup of the map
    // choice: each item runs its engine script or the component's editor.
    const struct {
        const char* menu;
        const char* name;
        const char* caption;
        const char* script;  // none: the component's map editor
        bool enabled;
    } polozky[] = {
        {"UsrPopupMenu", "Zruitpracovnlinie1", "Zrušit pracovní linie", "FreeUserLines.oil", true},
        {"UsrPopupMenu", "Zruituivatelskplochy1", "Zrušit uživatelská data", "FreeUserData.oil", true},
        {"UsrPopupMenu", "Definiceuivatelskchpoloek1", "Definice uživatelských položek", "USR_DefProps.oil",
            false},
        {"UsrPopupMenu", "Dalfunkce1", "Další funkce", "USR_Dialog.oil", true},
        {"MapPopupMenu", "Uivatelsknastavenmapproskutenexperty1",
            "Uživatelské nastavení map pro skutečné experty", nullptr, true},
        {"MapPopupMenu", "Dalkomplikovanfunkcemapyjakopesunyakoprovnvrstev1",
            "Další komplikované funkce mapy jako přesuny a kopírování vrstev ", "MapSetup.oil", true},
    };
    auto* usr = new QMenu(this);
    usr->setObjectName(QStringLiteral("UsrPopupMenu"));
    auto* mapy = new QMenu(this);
    mapy->setObjectName(QStringLiteral("MapPopupMenu"));
    // A greyed item says why in its tool tip.
    usr->setToolTipsVisible(true);
    mapy->setToolTipsVisible(true);
    for (const auto& p : polozky) {
        // The menu's name in the table picks one of the two menus made above, and a name other
        // than UsrPopupMenu means the map choice's menu.
        QMenu* menu = QLatin1String(p.menu) == QLatin1String("UsrPopupMenu") ? usr : mapy;
        QAction* a = menu->addAction(QString::fromUtf8(p.caption));
        a->setObjectName(QLatin1String(p.name));
        // An item is enabled when the table allows it and no reason against it is known; the
        // reason, if there is one, is shown as tool tip and status text.
        const QString proc = ProcNedostupny(QLatin1String(p.name));
        a->setEnabled(p.enabled && proc.isEmpty());
        if (!proc.isEmpty()) {
            a->setToolTip(proc);
            a->setStatusTip(proc);
        }
        // The captured pointer leads to a string literal, so it remains valid after the local
        // table is gone.
        if (p.script)
            connect(a, &QAction::triggered, this, [this, script = p.script] { SkriptDat(VIRERA(script)); });
        else
            connect(a, &QAction::triggered, this, [k] { k->SetupMaps(); });
    }
    ToolButton("b_EditUtils")->setMenu(usr);
    ToolButton("b_EditUtils")->setPopupMode(QToolButton::MenuButtonPopup);
    // The rasters' button drops the exports of the view down.
    auto* exporty = new QMenu(this);
    exporty->setObjectName(QStringLiteral("RastryPopupMenu"));
    for (const auto& [jmeno, text, geotiff] :
        {std::tuple {"ExportGeoTIFF", "Export výřezu do GeoTIFF...", true},
            std::tuple {"ExportPNG", "Export výřezu do obrázku PNG...", false}}) {
        QAction* a = exporty->addAction(QString::fromUtf8(text));
        a->setObjectName(QLatin1String(jmeno));
        const bool tif = geotiff;
        // The same handler serves both exports; the flag tells whether a georeferenced TIFF or a
        // plain PNG picture is written.
        connect(a, &QAction::triggered, this, [this, tif] { ExportVyrezu(tif); });
    }
    ToolButton("b_Rastry")->setMenu(exporty);
    // The area button's drop-down picks the editor of harvest areas, parcel
    // parts or stand groups, which then takes the map's clicks.
    auto* plochy = new QMenu(this);
    plochy->setObjectName(QStringLiteral("AreaPopupMenu"));
    plochy->setToolTipsVisible(true);
    for (const TAreaEditorItem& item : AreaEditorItems()) {
        // The item's name is also the name of its action. A missing action leaves the item greyed,
        // and the handler below tests the pointer as well.
        TKavraAction* action = m_akce->list.FindAction(QLatin1String(item.name));
        QAction* a = plochy->addAction(QString::fromUtf8(item.caption));
        a->setObjectName(QLatin1String(item.name));
        a->setEnabled(action && action->Enabled);
        if (!a->isEnabled()) a->setToolTip(QString::fromUtf8(kNastroj));
        connect(a, &QAction::triggered, this, [this, action] {
            // Does by hand what a click on a grouped button does: the other tools are released and
            // the area button is pressed, but the action executed is the editor picked in the menu
            // instead of the one in the button's table entry.
            QToolButton* b = ToolButton("b_AreaEdit");
            for (const TTlacitkoListy& o : kLista)
                if (o.akce && ToolButton(o.jmeno) != b) ToolButton(o.jmeno)->setChecked(false);
            b->setChecked(true);
            if (action) action->Execute();
            Popisek("l_Comment")->setText(action ? action->Caption : QString());
        });
    }
    ToolButton("b_AreaEdit")->setMenu(plochy);
    ToolButton("b_AreaEdit")->setPopupMode(QToolButton::MenuButtonPopup);
    ToolButton("b_Rastry")->setPopupMode(QToolButton::MenuButtonPopup);
    // The map choice would otherwise handle the right click itself; with this policy it sends the
    // signal that opens the menu at the mouse.
    m_cbMaps->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_cbMaps, &QWidget::customContextMenuRequested, this,
        [this, mapy](const QPoint& at) { mapy->popup(m_cbMaps->mapToGlobal(at)); });
    klik(Tlacitko("b_RasterSetup"), [k] { k->SetupRasters(); });
    klik(Tlacitko("b_VRSSetup"), [k] { k->SetupVrs(); });
    klik(Tlacitko("b_TYPSetup"), [k] { k->SetupTyp(); });
    klik(Tlacitko("b_KUveVyrezu"), [this] { SkriptDat(VIRERA("Katastr_Load AllForView.oil")); });
    klik(Tlacitko("b_ParcelySetup"), [this] { SkriptDat(VIRERA("Katastr_Dialog.oil")); });
    // Parcels are picked while "Parcely" is checked.
    ToolButton("b_SelectPar")->setEnabled(false);
    // The side panel's and the tool bar's commands that stay greyed.
    for (const auto& [jmeno, duvod] : kNedostupne) {
        // Menu items are not widgets, so their names find nothing here and are passed over; their
        // greying was done when the menus were built.
        auto* w = Najdi<QWidget>(jmeno);
        if (!w) continue;
        w->setEnabled(false);
        w->setToolTip(SDuvodem(w->toolTip(), duvod));
    }
    klik(Zaskrtavatko("cb_Rasters"), [this] { cb_RastersClick(); });
    klik(Zaskrtavatko("CheckTyp"), [this] { CheckTypClick(); });
    klik(Zaskrtavatko("cb_Parcely"), [this] { cb_ParcelyClick(); });
    klik(Zaskrtavatko("cb_Meas"), [this] { cb_MeasClick(); });
    // A change of state by code runs the handler as a click does.
    connect(Zaskrtavatko("CheckVrstev"), &QCheckBox::toggled, this, [this] { CheckVrstevClick(); });
    connect(Zaskrtavatko("cb_Continual"), &QCheckBox::toggled, this, [this] { cb_ContinualClick(); });
    // The list also sends this signal when code fills it and sets its check marks; without the
    // test, refilling the list would write the half-built state back to the map.
    connect(m_r1, &QListWidget::itemChanged, this, [this](QListWidgetItem* i) {
        if (!IgnoreChange) cb_R1ClickCheck(m_r1->row(i));
    });
    connect(m_r2, &QListWidget::itemChanged, this, [this](QListWidgetItem* i) {
        if (!IgnoreChange) cb_R2ClickCheck(m_r2->row(i));
    });
    // Sent when the user picks a map, not when NastavCbMaps refills the list.
    connect(m_cbMaps, &QComboBox::textActivated, this, [this] { cbMapsChange(); });
    connect(m_cbScale, &QComboBox::textActivated, this, [this] { cbScaleClick(); });
    // Typing a scale counts as choosing one. The signal comes for a text set by code too, which
    // does no harm in ShowPositionOnMap, as "Měřítka" is already chosen there.
    connect(m_cbScale, &QComboBox::editTextChanged, this, [this] { cbScaleClick(); });
}

// ---------------------------------------------------------------- start-up

void TKartaMapa::ZapniMapu(const QString& root, const QString& store, const QString& project)
{
    // The root is set even when the checks below fail, so that it is known to whoever asks the
    // component. Each failed check leaves its reason over the map and ends the start with the map
    // off.
    m_kavra->SetDirectory_Root(root);
    // An empty text keeps the folder name given in the constructor.
    if (!store.isEmpty()) m_kavra->SetDirectory_Store(store);
    if (!project.isEmpty()) m_kavra->SetDirectory_Project(project);
    if (!QFileInfo(root).isDir()) {
        RekniProcBezMapy(QStringLiteral("Mapa není zapnuta: složka mapového jádra %1 neexistuje "
                                        "(dvx.ini, sekce [KAVRA], klíč Kavra01_Directory).")
                             .arg(Cesta(root)));
        return;
    }
    // The scripts' folder is given relative to the root, so both are joined before looking whether
    // it exists.
    const QString skripty = QDir(root).filePath(m_kavra->Directory_Script());
    if (!QFileInfo(dx::paths::resolve(skripty)).isDir()) {
        RekniProcBezMapy(QStringLiteral("Mapa není zapnuta: ve složce mapového jádra %1 nejsou jeho skripty "
                                        "(složka %2).")
                             .arg(Cesta(root), m_kavra->Directory_Script()));
        return;
    }
    // The engine can refuse to start without an exception, so its state is asked for again before
    // the map counts as switched on.
    m_kavra->SetActive(true);
    if (!m_kavra->Active()) {
        RekniProcBezMapy(
            QStringLiteral("Mapa není zapnuta: mapové jádro ve složce %1 se nespustilo.").arg(Cesta(root)));
        return;
    }
    RekniProcBezMapy(QString());
    m_kavra->ClearIfLHCNotFound = true;
    // The monitors are switched on after the engine runs; from then on the position and the
    // coordinates come back through the handlers set in PripojUdalosti.
    m_kavra->SetMonitorLHC(true);
    m_kavra->SetMonitorCoords(true);
    m_kavra->SetMonitorActive(true);
    m_kavra->JPGGrayscale = false;
    m_kavra->JPGPixelFormat = 0;
    m_kavra->JPGCompressionQuality = 0;
}

// ---------------------------------------------------------------- the tab's life

void TKartaMapa::PrivazZaznamy(const TAktualniZaznamy& z)
{
    TKarta::PrivazZaznamy(z);
    if (!z.celek) return;
    // A missing record counts as code 0 or an empty text, so the labels show how deep the current
    // place goes.
    const qint32 odd = z.oddeleni ? z.oddeleni->GetPropertyIntByName(QStringLiteral("ODD")) : 0;
    const QString dil = Vlastnost(z.dilec, "DIL");
    const QString por = Vlastnost(z.porost, "POR");
    const QString psk = BezMezer(Vlastnost(z.skupina, "PSK"));
    // The labels are filled by the same handler the map uses, so they follow the window's records
    // even while the map is off.
    Kavra01MonitorLHCCHange(KodCelkuProMapu(), odd, dil, por, psk);
    // The map itself is touched when it runs, the tab is seen and a stand group is current. The
    // view is not moved here, the group is just marked; Vstup brings the view up to date when the
    // tab is entered.
    if (!m_kavra->Active() || !isVisible() || !z.skupina) return;
    TKavra01* k = m_kavra;
    k->LHC = KodCelkuProMapu();
    k->ODDELENI = odd;
    k->DILEC = dil;
    k->POROST = por;
    k->SKUPINA = psk;
    k->HighlightTheForest();
}

void TKartaMapa::PoZmeneKarty()
{
    // The zoom choice is shown again by Vstup, and then just with a running map.
    for (QWidget* w : {static_cast<QWidget*>(Popisek("lVyrez")), static_cast<QWidget*>(m_cbVyrez)}) w->hide();
}

void TKartaMapa::Vstup()
{
    TpolozkaSeznamuCelku* item = Polozka();
    // Changing the box by code raises toggled, so CheckVrstevClick passes the unit's remembered
    // choice on to the contour layer, if there is one.
    if (item) Zaskrtavatko("CheckVrstev")->setChecked(item->ZobrazovatVrstevnice_SC);
    // Without the engine the tab stays as it is, with the zoom choice hidden and the reason still
    // over the map.
    if (!m_kavra->Active()) return;
    EnableMapControls(true);
    RefreshMap();
    DoObjektovehoModelu();
    Popisek("lVyrez")->show();
    m_cbVyrez->show();
}

bool TKartaMapa::Opust()
{
    // Undoes what Vstup did, so the unit does not remain in the engine's object model while
    // another tab is in use. The tab has no reason to hold the user, so leaving is allowed.
    ZObjektovehoModelu();
    return true;
}

void TKartaMapa::UlozNastaveni(TpolozkaSeznamuCelku& item) const
{
    // The counterpart of the first step of Vstup: what is stored here is what the box shows when
    // the tab is entered again.
    item.ZobrazovatVrstevnice_SC = Zaskrtavatko("CheckVrstev")->isChecked();
}

TpolozkaSeznamuCelku* TKartaMapa::Polozka() const
{
    TLesniCelek* celek = Celek();
    // The entry of the list of units from which the connected unit was opened; null without a
    // unit, which the callers test for.
    return celek ? celek->PolozkaSeznamuCelkuOdkudPochazi() : nullptr;
}

qint32 TKartaMapa::KodCelkuProMapu() const
{
    TpolozkaSeznamuCelku* item = Polozka();
    // 0 stands for a unit whose code is not known.
    return item ? qint32(item->LHC_KOD_nebo_P0110_KOD_SC()) : 0;
}

void TKartaMapa::DoObjektovehoModelu()
{
    TLesniCelek* celek = Celek();
    TWorld* world = World();
    if (!celek || !world) return;
    TObjectModel* model = world->ObjectModel();
    // Vstup and PrezobrazMapu both come here, so the unit may be in the model already; the test
    // keeps it from being added twice.
    if (model->IndexOf(celek) < 0) model->AddElement(celek);
}

void TKartaMapa::ZObjektovehoModelu()
{
    TLesniCelek* celek = Celek();
    TWorld* world = World();
    if (!celek || !world) return;
    TObjectModel* model = world->ObjectModel();
    // Removed and not freed: the window goes on working with the unit after it has left the model.
    if (model->IndexOf(celek) >= 0) model->RemoveElement(celek);
}

void TKartaMapa::Skript(const QString& name) { m_kavra->ExecuteScript(name); }

void TKartaMapa::SkriptDat(const QString& name)
{
    // For scripts that change what the map holds, started from buttons and menus. Skript alone
    // neither tests the engine nor redraws, which suits scripts run in the middle of a redraw.
    if (!m_kavra->Active()) return;
    Skript(name);
    // What the script loaded, moved or discarded is picked and drawn.
    m_kavra->ReactivateMonitor();
    PrezobrazMapu();
}

// ---------------------------------------------------------------- synchronisation

QString TKartaMapa::ZoomChoice() const { return m_cbVyrez->currentText(); }

void TKartaMapa::RefreshMap()
{
    // The first round may offer to connect a unit the map does not know. If that succeeds, the
    // place is sent once more, as the failed search may have shortened it, and shown with
    // connecting forbidden, so the question cannot come round again.
    SyncMapPosition();
    if (ShowPositionOnMap(true)) {
        SyncMapPosition();
        ShowPositionOnMap(false);
    }
    // The current stand group marked on the map drawn, when the map was
    // handed the window's place down to it.
    const QString volba = ZoomChoice().trimmed();
    if (m_kavra->Active() && m_kavra->Error == 0 && !m_kavra->SKUPINA.isEmpty()
        && (volba == QLatin1String("Skupiny") || volba == QStringLiteral("Měřítka")))
        m_kavra->HighlightTheForest();
}

void TKartaMapa::SyncMapPosition()
{
    // The selections go first because filling them writes stand after stand into the component's
    // position fields. Sent after the position, they would leave it on the last stand selected.
    majiteleDoMapy();
    TabulkuDoMapy();
    rozhodnutiDoMapy();
    const TAktualniZaznamy z = Kontext().Zaznamy();
    TKavra01* k = m_kavra;
    k->LHC = KodCelkuProMapu();
    k->ODDELENI = z.oddeleni ? z.oddeleni->GetPropertyIntByName(QStringLiteral("ODD")) : 0;
    k->DILEC = Vlastnost(z.dilec, "DIL");
    k->POROST = Vlastnost(z.porost, "POR");
    const QString typed = ZoomChoice();
    // Not an item of the list, so it gets here by typing. Number 0 for the compartment leaves the
    // whole unit as the place.
    if (typed == QLatin1String("LHC")) {
        k->ODDELENI = 0;
        return;
    }
    const QString volba = typed.trimmed();
    // A coarser choice cuts the place off by emptying the code just below its level: "Oddeleni"
    // empties DILEC, "Dilce" empties POROST and "Porostu" empties SKUPINA.
    if (volba == QLatin1String("Oddeleni")) {
        k->DILEC.clear();
        return;
    }
    if (volba == QLatin1String("Dilce")) {
        k->POROST.clear();
        return;
    }
    if (volba == QLatin1String("Porostu")) {
        k->SKUPINA.clear();
        return;
    }
    // A typed word that is none of the choices ends here, and the stand group the component
    // already has is kept.
    if (volba != QLatin1String("Skupiny") && volba != QStringLiteral("Měřítka")
        && volba != QLatin1String("Majitele") && volba != QLatin1String("Dotazu"))
        return;
    k->SKUPINA = BezMezer(Vlastnost(z.skupina, "PSK"));
}

bool TKartaMapa::ShowPositionOnMap(bool mayConnect)
{
    TKavra01* k = m_kavra;
    const QString volba = ZoomChoice().trimmed();
    if (volba == QLatin1String("Majitele") || volba == QLatin1String("Dotazu")) {
        // Owners and query results are shown as a named selection that SyncMapPosition filled
        // beforehand, so no single place is searched for and connecting is not offered.
        k->SetActualSelectName(volba == QLatin1String("Majitele") ? QStringLiteral("Select_Majitel")
                                                                  : QStringLiteral("Select_Dotaz"));
        k->ShowTheSelect(false);
        KontrolaParcel();
        return false;
    }
    if (volba != QStringLiteral("Měřítka")) {
        // These choices let the component fit the view to the place found; the scale box plays no
        // part.
        k->ShowTheForest(false);
        RekniChybuMapy();
        // The result is true just when a connection has been made, which tells RefreshMap to send
        // and show the place again.
        if (k->Error >= 1) return NepripojenyCelek(mayConnect);
        KontrolaParcel();
        return false;
    }
    // A scale that reads as less than 100 is replaced, so "50" becomes 5000. This is done before
    // the search, and the scale is read again further down, after the correction.
    if (DigitsToIntSafe(m_cbScale->currentText()) < 100) m_cbScale->setEditText(QStringLiteral("5000"));
    Tgis_ForestUnit* unit = k->FindTheForest();
    RekniChybuMapy();
    bool result = false;
    if (k->Error >= 1) result = NepripojenyCelek(mayConnect);
    if (unit) {
        // The view goes to the unit found; its centre is kept for the scale.
        k->ShowTheForest(false);
        const double x = k->CenterX();
        const double y = k->CenterY();
        k->SetCenterX(x);
        k->SetCenterY(y);
    }
    // Set after the view went to the unit, since fitting the view brings a scale of its own that
    // would replace the chosen one.
    k->SetScale(DigitsToIntSafe(m_cbScale->currentText()));
    KontrolaParcel();
    k->ReView();
    Popisek("l_Scale")->setText(m_cbScale->currentText());
    return result;
}

void TKartaMapa::RekniProcBezMapy(const QString& text)
{
    m_procBezMapy->setText(text);
    // An empty text hides the notice, so the same call both gives a reason and takes it back.
    m_procBezMapy->setVisible(!text.isEmpty());
}

QString TKartaMapa::ProcBezMapy() const { return m_procBezMapy->text(); }

void TKartaMapa::RekniChybuMapy()
{
    // A map that is off keeps saying why it could not be switched on.
    if (!m_kavra->Active()) return;
    const QString lhc = QString::number(KodCelkuProMapu());
    // Put together for the messages, to show where the register is looked for. If the store was
    // given as a full path, joining it to the root leaves it as it is.
    const QString registr = Cesta(
        dx::paths::resolve(QDir(m_kavra->Directory_Root())
                               .filePath(m_kavra->Directory_Store() + QStringLiteral("/PROJECTS.kvr"))));
    // Reads the result left by the component's last search, so it has to be called before another
    // search replaces it. A successful one takes the earlier notice away.
    switch (m_kavra->Error) {
    case TKavra01::err_OK:
        RekniProcBezMapy(QString());
        break;
    case TKavra01::err_NotRegistered:
        RekniProcBezMapy(
            QStringLiteral("LHC %1 nemá mapu: registr mapových projektů %2 ho neuvádí.").arg(lhc, registr));
        break;
    case TKavra01::err_NoNumber:
        RekniProcBezMapy(QStringLiteral("Připojený celek nemá kód LHC, podle kterého by mapa hledala."));
        break;
    case TKavra01::err_NoRegistry:
        RekniProcBezMapy(QStringLiteral("Mapové jádro nemá registr projektů (%1).").arg(registr));
        break;
    case TKavra01::err_NotContinual:
        RekniProcBezMapy(QStringLiteral("LHC %1 není v souvislém zobrazení mapy.").arg(lhc));
        break;
    default:
        RekniProcBezMapy(QStringLiteral("Mapa není zapnuta."));
        break;
    }
}

void TKartaMapa::KontrolaParcel()
{
    // Goes with the placing of the view, so that the parcels are looked after for the place now
    // shown; with the box off the script is not run.
    if (Zaskrtavatko("cb_Parcely")->isChecked()) Skript(VIRERA("Parcely_Check.oil"));
}

bool TKartaMapa::NepripojenyCelek(bool mayConnect)
{
    // The second round of RefreshMap comes with false and ends here, without running the script.
    if (!mayConnect) return false;
    TWorld* world = World();
    if (!world) return false;
    // The list is the script's way of answering: it is found in the object model by its name and
    // its Result is rewritten. It has to be in the model before the script starts.
    auto* list = new TStringListElement();
    list->SetName(QStringLiteral("LHC_NC"));
    list->AddNameIsValue(QStringLiteral("Result=-"));
    world->ObjectModel()->AddElement(list);
    m_kavra->ExecuteScript(QStringLiteral("VIrera\\LHCNotConnected.oil"));
    // The script may have freed the element: it is read only while there.
    QString result;
    // The search compares addresses and does not look into the element, so it can be made even if
    // the script has freed it.
    const int index = world->ObjectModel()->IndexOf(list);
    if (index >= 0) {
        result = list->GetPropertyStringByName(QStringLiteral("Result"));
        world->ObjectModel()->FreeElement(list);
    }
    // The "-" set at the start, an empty text or a list that has gone count as not connected.
    return result == QLatin1String("OK");
}

void TKartaMapa::PrezobrazMapu()
{
    // The waiting notice goes up first, and the pending events are handled before the long work,
    // so that it gets painted. It is taken down when the redraw is over.
    Kontext().creaShowSpPracuj();
    DoObjektovehoModelu();
    QCoreApplication::processEvents();
    RefreshMap();
    Kontext().FSpPracujUkonci();
}

void TKartaMapa::EnableMapControls(bool enable)
{
    // The controls inside the group box are set one by one as well, since a control switched off
    // by itself would stay off when its box is enabled.
    for (QWidget* w : {static_cast<QWidget*>(m_cbScale), static_cast<QWidget*>(Tlacitko("btPrezobraz")),
             static_cast<QWidget*>(m_cbMaps), static_cast<QWidget*>(m_cbVyrez), Najdi<QWidget>("gbZobraz")})
        w->setEnabled(enable);
}

void TKartaMapa::NastavCbMaps()
{
    // Read before the list is cleared, as the user's map would be lost with the old items.
    const QString remembered = m_cbMaps->currentText();
    QStringList maps;
    m_kavra->FillMapsList(&maps);
    TpolozkaSeznamuCelku* item = Polozka();
    const bool evidence = item && item->LHEvidence_SC;
    const bool osnovy = item && item->Osnovy_SC;
    QStringList offered;
    for (const QString& map : maps) {
        // Compared without the spaces at the ends, but offered with the name as it came, because
        // cbMapsChange hands the text back to the component.
        const QString t = map.trimmed();
        if (!evidence && t == QLatin1String("LHEvidence")) continue;
        // The three owner maps are offered for units with Osnovy_SC set, as LHEvidence above is
        // for units with LHEvidence_SC set.
        if (!osnovy
            && (t == QStringLiteral("Majitel těžby") || t == QStringLiteral("Majitel šrafa")
                || t == QStringLiteral("Vybraný majitel")))
            continue;
        // Names with these marks are left out whatever the unit is.
        if (map.contains(QLatin1String("xVRSx")) || map.contains(QLatin1String("xBezRASx"))) continue;
        offered << map;
    }
    const QSignalBlocker quiet(m_cbMaps);
    m_cbMaps->clear();
    m_cbMaps->addItems(offered);
    // The earlier map stays chosen if it is still offered. Otherwise the first one is taken: a
    // remembered "Majitel těžby" is not offered for a unit without Osnovy_SC, so index 0 is used,
    // or none when the list is empty.
    const int keep = remembered.trimmed().isEmpty() ? -1 : m_cbMaps->findText(remembered);
    m_cbMaps->setCurrentIndex(keep >= 0 ? keep : (offered.isEmpty() ? -1 : 0));
}

QString TKartaMapa::getActualMap() const { return m_cbMaps->currentText(); }

void TKartaMapa::cbMapsChange() { m_kavra->ShowMap(getActualMap()); }

void TKartaMapa::cbScaleClick()
{
    // A chosen scale has an effect just under the "Měřítka" zoom, so the choice is switched to it.
    // The map is not redrawn here; that waits for the next redraw.
    m_cbVyrez->setEditText(QStringLiteral("Měřítka"));
    m_cbVyrez->update();
}

// ---------------------------------------------------------------- the map directories

std::optional<QString> TKartaMapa::VyberAdresar()
{
    const std::optional<QString> volba = dx::ui::ui().chooseFolder(QString(), QDir::rootPath());
    // Cancelling, a blank answer and the marker for nothing chosen come out alike, as no
    // directory; the callers need a single test.
    if (!volba || volba->trimmed().isEmpty() || *volba == QLatin1String(kNothingChosen)) return std::nullopt;
    return volba;
}

void TKartaMapa::UlozSeznamSAdresari()
{
    Kontext().Repaint();
    // The directories are stored by the list first, then the list itself is saved.
    if (TpolozkaSeznamuCelkuMN* seznam = Kontext().SeznamCelku()) seznam->UlozAdresarePomDat();
    Kontext().UlozSeznam();
}

void TKartaMapa::ButZmenMapuClick()
{
    TpolozkaSeznamuCelkuMN* seznam = Kontext().SeznamCelku();
    // Works with the current entry of the list of units, which need not be the unit connected at
    // the moment.
    auto* item = seznam ? dynamic_cast<TpolozkaSeznamuCelku*>(seznam->AktualniPrvek()) : nullptr;
    if (!item) return;
    // A chosen directory replaces the map, while giving none leads to the question whether to
    // disconnect it.
    if (const std::optional<QString> adresar = VyberAdresar()) {
        item->AdresarMapy_SC = *adresar;
        item->TypMapyLHP_St_SC = dx::decisions::DetectMapDirectoryKind(*adresar);
        if (item->TypMapyLHP_St_SC.isEmpty()) {
            dx::ui::ui().message(QStringLiteral("Vybraný adresář neobsahuje mapu lhp!"));
        } else {
            // The extents' file is looked for in the shared folder, so an empty one is first
            // filled from the unit's own data folder.
            if (item->AdresarSpolecnychPomDat_SC.isEmpty())
                item->AdresarSpolecnychPomDat_SC = item->AdresarPomDat_SC;
            // The extents of the old map no longer hold.
            const QString obdelniky
                = QDir(item->AdresarSpolecnychPomDat_SC).filePath(QStringLiteral("Obdelni.Kvr"));
            // With the file gone, the continuous display that relied on it is switched off too.
            // The extents held in memory are dropped below in either case, so they cannot outlive
            // the map they were taken from.
            if (QFileInfo::exists(obdelniky)) {
                QFile::remove(obdelniky);
                item->SouvisleZobrazeni_SC = false;
            }
            item->SetObdelnikyMN(nullptr);
        }
    } else {
        // Answering no ends without saving, with the old map still set.
        if (!dx::ui::ui().askAnoNe(
                QStringLiteral("Chcete přímo odpojit mapu - vymazat políčko adresář mapy ?")))
            return;
        item->AdresarMapy_SC.clear();
        item->TypMapyLHP_St_SC.clear();
    }
    UlozSeznamSAdresari();
}

void TKartaMapa::ButZmenVrsClick()
{
    TpolozkaSeznamuCelkuMN* seznam = Kontext().SeznamCelku();
    auto* item = seznam ? dynamic_cast<TpolozkaSeznamuCelku*>(seznam->AktualniPrvek()) : nullptr;
    if (!item) return;
    const std::optional<QString> adresar = VyberAdresar();
    // Unlike the map, the contours have no question about disconnecting; cancelling leaves the
    // directory as it was.
    if (!adresar) return;
    item->AdresarVrstevnic_SC = *adresar;
    UlozSeznamSAdresari();
}

// ---------------------------------------------------------------- the selections

void TKartaMapa::MajPoPorostechMNDoMapy(
    qint32 lhcKod, const std::vector<TPorostDoMapy>& porosty, const QString& nazevVyberu)
{
    TKavra01* k = m_kavra;
    // Makes the named selection the current one, which the clearing and adding below then work on.
    // An error here ends the method with the selection's old content kept.
    k->SetActualSelectName(nazevVyberu);
    if (k->Error >= 1) return;
    k->ClearTheSelect();
    for (const TPorostDoMapy& p : porosty) {
        // The four codes are written for each stand anew because the search may have shortened
        // them for the one before. The last stand's codes stay in the component, so a caller that
        // needs its own place must set it afterwards, as SyncMapPosition does.
        k->LHC = lhcKod;
        k->ODDELENI = p.odd;
        k->DILEC = p.dil;
        k->POROST = p.por;
        Tgis_ForestUnit* unit = k->FindTheForest();
        // The position is cut back to what the map holds: a stand or a stand
        // group still names its stand.
        if (unit && k->Error == 0 && !k->POROST.isEmpty()) k->AddToSelect(unit);
    }
}

namespace {

// The stands of a set whose records carry ODD, DIL and POR.
std::vector<TPorostDoMapy> PorostyMnoziny(TLesniMnozina* set)
{
    std::vector<TPorostDoMapy> porosty;
    // A missing set gives an empty list, which empties the selection on the map instead of leaving
    // old stands in it.
    if (!set) return porosty;
    // Stands are not compared with one another, so a stand with two decision rows is listed twice.
    for (int i = 0; i < set->Count(); ++i) {
        TElement* e = set->Get(i);
        if (!e) continue;
        porosty.push_back({e->GetPropertyIntByName(QStringLiteral("ODD")),
            e->GetPropertyStringByName(QStringLiteral("DIL")),
            e->GetPropertyStringByName(QStringLiteral("POR"))});
    }
    return porosty;
}

}  // namespace

void TKartaMapa::majiteleDoMapy()
{
    // Without the hook the owners' tab counts as shown. When it is hidden, the selection is
    // emptied, so stands of an owner chosen earlier are not left marked.
    if (JeKartaMajiteluViditelna && !JeKartaMajiteluViditelna()) {
        m_kavra->SetActualSelectName(QStringLiteral("Select_Majitel"));
        m_kavra->ClearTheSelect();
        return;
    }
    TLesniCelek* celek = Celek();
    if (!celek) return;
    // The owners have to fit the connected unit before their count is read, and the current owner
    // is matched after that, before it is asked for.
    if (NactiMajetkyPokudNeodpovidaji) NactiMajetkyPokudNeodpovidaji();
    TmajetkyMN* majetky = celek->CiselKavra()->majetkyMN();
    // With one owner or none there is nothing to tell apart, so no selection is sent.
    if (!majetky || majetky->Count() <= 1) return;
    if (NajdiAktualniPrvekMajetkuPokudNeodpovida) NajdiAktualniPrvekMajetkuPokudNeodpovida();
    auto* majetek = dynamic_cast<Tmajetky*>(majetky->AktualniPrvek());
    if (!majetek) return;
    MajPoPorostechMNDoMapy(
        KodCelkuProMapu(), PorostyMnoziny(majetek->MajPoPorostechMN()), QStringLiteral("Select_Majitel"));
    // The script comes after the stands are in the selection, as it works with the one just
    // filled.
    Skript(VIRERA("Select_Majitel.oil"));
}

void TKartaMapa::TabulkuDoMapy()
{
    if (!TabulkaVysledkuDotazu || !Celek()) return;
    try {
        const QString soubor = TabulkaVysledkuDotazu();
        std::vector<TPorostDoMapy> porosty;
        // With no result table the list stays empty and goes to the map all the same, which clears
        // the stands of an earlier query.
        if (!soubor.isEmpty() && QFileInfo(soubor).isFile()) {
            // A table that does not open gives an empty list.
            try {
                dx::tables::TTable table;
                table.SetDatabaseName(QFileInfo(soubor).absolutePath());
                table.SetTableName(QFileInfo(soubor).fileName());
                table.SetReadOnly(true);
                table.Open();
                // The codes are read as text and cleaned here: the number goes through
                // DigitsToIntSafe and the spaces around the two texts are cut off.
                for (table.First(); !table.Eof(); table.Next())
                    porosty.push_back({DigitsToIntSafe(table.FieldByName(QStringLiteral("ODD")).AsString()),
                        table.FieldByName(QStringLiteral("DIL")).AsString().trimmed(),
                        table.FieldByName(QStringLiteral("POR")).AsString().trimmed()});
            } catch (const std::exception&) {
                // Rows read before the failure are dropped too, so the map does not show a part of
                // the result as if it were the whole.
                porosty.clear();
            }
        }
        MajPoPorostechMNDoMapy(KodCelkuProMapu(), porosty, QStringLiteral("Select_Dotaz"));
    } catch (const std::exception&) {
        // Reached when the hook or the filling of the map fails; a table that cannot be read has
        // been dealt with above without a message.
        dx::ui::ui().message(
            QStringLiteral("Problem s přidáním tabulky do mapy!"), dx::ui::MessageKind::Error);
    }
}

void TKartaMapa::rozhodnutiDoMapy()
{
    TLesniCelek* celek = Celek();
    if (!celek) return;
    // Sends the stands of the unit's decision rows with no condition on which tab is shown, unlike
    // the owners' stands.
    MajPoPorostechMNDoMapy(
        KodCelkuProMapu(), PorostyMnoziny(celek->RadekRozhodnutiMN()), QStringLiteral("Select_Rozhodnuti"));
}

// ---------------------------------------------------------------- a pick on the map

void TKartaMapa::Kavra01Select()
{
    // The handler runs from the map's event: what fails is told, never
    // thrown back into the map.
    try {
        VyberVMape();
    } catch (const std::exception& e) {
        dx::ui::ui().message(QString::fromUtf8(e.what()), dx::ui::MessageKind::Error);
    }
}

void TKartaMapa::VyberVMape()
{
    TKavra01* k = m_kavra;
    // The pick was not a stand group, so it is left to the parcels' script and the window's
    // records stay as they are.
    if (!k->SkupinaSelected) {
        Skript(VIRERA("Select_Par.oil"));
        return;
    }
    TKontextKarty& okno = Kontext();
    okno.creaShowSpPracuj();
    // Takes the waiting notice down in its destructor, so it goes at each of the returns below and
    // when an exception leaves the method.
    struct TKonec {
        TKontextKarty& okno;
        ~TKonec() { okno.FSpPracujUkonci(); }
    } konec {okno};
    auto rekni = [](const char* text) { dx::ui::ui().message(QString::fromUtf8(text)); };
    // The pick's place, read before anything else may change it.
    const qint32 lhc = k->LHC;
    const qint32 odd = k->ODDELENI;
    const QString dil = k->DILEC;
    const QString por = k->POROST;
    const QString psk = k->SKUPINA;
    // The pick may lie in another unit of the list. Its code is looked up as text, and a unit
    // found is made current and connected.
    if (KodCelkuProMapu() != lhc) {
        if (TpolozkaSeznamuCelkuMN* seznam = okno.SeznamCelku()) {
            TElement* item = seznam->PrvekPodleHodnotyProperty(
                QStringLiteral("LHC_KOD_nebo_P0110_KOD_SC"), QString::number(lhc));
            if (item) {
                seznam->SetAktualniPrvek(item);
                okno.PripojLesniCelek();
            }
        }
    }
    // Asked for after the possible change of unit, since the one connected before may no longer be
    // there.
    TLesniCelek* celek = Celek();
    if (!celek) return;
    TLHC* unit = celek->LHC();
    TOddeleni* oddeleni = unit->OddeleniKdyzJe();
    // The current compartment is kept if its number fits; otherwise it is looked up by number,
    // which has to succeed before anything below it is changed.
    if (!oddeleni || oddeleni->GetPropertyIntByName(QStringLiteral("ODD")) != odd) {
        oddeleni = celek->OddeleniDleCisla1(odd);
        if (!oddeleni) {
            rekni("Vybrané oddělení není v datech LHP.");
            return;
        }
    }
    TDilecMN* dilce = oddeleni->DilecMN();
    // The names current before the pick are kept on each level, so that a code missing from the
    // data can be undone and the window does not end up without a current record.
    const QString puvodniDilec = dilce->JmenoAktualnihoPrvku();
    dilce->SetJmenoAktualnihoPrvku(dil);
    // Setting a name that is not in the set leaves no current element, so the cast tells whether
    // the sub-compartment exists.
    if (auto* dilec = dynamic_cast<TDilec*>(dilce->AktualniPrvek())) {
        TPorostMN* porosty = dilec->PorostMN();
        const QString puvodniPorost = porosty->JmenoAktualnihoPrvku();
        porosty->SetJmenoAktualnihoPrvku(por);
        auto* porost = dynamic_cast<TPorost*>(porosty->AktualniPrvek());
        if (!porost) {
            rekni("Vybraný porost není v datech LHP.");
            porosty->SetJmenoAktualnihoPrvku(puvodniPorost);
            okno.Repaint();
            return;
        }
        TPorostniSkupinaMN* skupiny = porost->PorostniSkupinaMN();
        const QString puvodniSkupina = skupiny->JmenoAktualnihoPrvku();
        skupiny->SetJmenoAktualnihoPrvku(psk);
        // A missing group is not reported: the stand was found, and the group that was current in
        // it is chosen again.
        if (!skupiny->AktualniPrvek()) skupiny->SetJmenoAktualnihoPrvku(puvodniSkupina);
        okno.Repaint();
        return;
    }
    // No sub-compartment of that name: the stand's name names it.
    dilce->SetJmenoAktualnihoPrvku(por);
    auto* dilec = dynamic_cast<TDilec*>(dilce->AktualniPrvek());
    if (!dilec) {
        rekni("Vybraný dílec není v datech LHP.");
        dilce->SetJmenoAktualnihoPrvku(puvodniDilec);
        okno.Repaint();
        return;
    }
    TPorostMN* porosty = dilec->PorostMN();
    // The search below gives the group without its stand, so the stand is found by asking which
    // one holds the group. Null when none does.
    auto porostSkupiny = [porosty](TPorostniSkupina* skupina) -> TPorost* {
        for (int i = 0; i < porosty->Count(); ++i)
            if (auto* p = dynamic_cast<TPorost*>(porosty->Get(i));
                p && p->PorostniSkupinaMN()->IndexOf(skupina) >= 0)
                return p;
        return nullptr;
    };
    bool jedina = false;
    TPorostniSkupina* skupina = porosty->HledanaPSK(psk, jedina);
    // The group's code must be unique within the sub-compartment, because the pick names no stand
    // that could decide between several. A code found more than once is reported and not tried as
    // a storey.
    if (skupina && jedina) {
        if (TPorost* p = porostSkupiny(skupina)) {
            porosty->SetAktualniPrvek(p);
            p->PorostniSkupinaMN()->SetAktualniPrvek(skupina);
        }
    } else if (skupina) {
        rekni("Vybraný porost nebo skupina není v datech LHP.");
    } else {
        // No group has this code, so it may be that of a storey. It too has to be found just once,
        // and the loops then look for the group and the stand that hold it.
        bool jedinaEtaz = false;
        TEtaz* etaz = porosty->HledanaEtaz(psk, jedinaEtaz);
        bool nalezena = false;
        if (etaz && jedinaEtaz) {
            for (int i = 0; i < porosty->Count() && !nalezena; ++i) {
                auto* p = dynamic_cast<TPorost*>(porosty->Get(i));
                for (int g = 0; p && g < p->PorostniSkupinaMN()->Count() && !nalezena; ++g) {
                    auto* s = dynamic_cast<TPorostniSkupina*>(p->PorostniSkupinaMN()->Get(g));
                    if (!s || s->EtazMN()->IndexOf(etaz) < 0) continue;
                    // Set from the top down, stand, group and storey, so the three levels agree
                    // when the window is repainted.
                    porosty->SetAktualniPrvek(p);
                    p->PorostniSkupinaMN()->SetAktualniPrvek(s);
                    s->EtazMN()->SetAktualniPrvek(etaz);
                    nalezena = true;
                }
            }
        }
        if (!nalezena) rekni("Vybraný porost nebo skupina není v datech LHP.");
    }
    okno.Repaint();
}

// ---------------------------------------------------------------- the monitors

void TKartaMapa::Kavra01MonitorLHCCHange(
    qint32 lhc, qint32 oddeleni, const QString& dilec, const QString& porost, const QString& skupina)
{
    Popisek("lbLHC")->setText(QString::number(lhc));
    Popisek("lbOdd")->setText(QString::number(oddeleni));
    Popisek("lbDil")->setText(dilec);
    Popisek("lbPor")->setText(porost);
    Popisek("lbPSK")->setText(skupina);
    // The labels are placed by hand and keep the width of their first text, so they are resized or
    // a longer code would be cut.
    for (const char* name : {"lbLHC", "lbOdd", "lbDil", "lbPor", "lbPSK"}) Popisek(name)->adjustSize();
}

void TKartaMapa::Kavra01MonitorCoordsChange(double x, double y)
{
    // Two decimals with the zeros at the end dropped, so 1050.50 reads 1050.5.
    Popisek("l_XValue")->setText(Cislo(x, 2, true));
    Popisek("l_YValue")->setText(Cislo(y, 2, true));
}

void TKartaMapa::Kavra01MonitorParcelyCHange(qint32 katastr, qint32 parcis, qint32 parpod)
{
    // Cadastre 0 means there is no parcel under the cursor, and question marks take the place of
    // the numbers. Otherwise a parcel 123 with part 4 reads 123/4, and with part 0 just 123.
    if (katastr != 0) {
        Popisek("l_KU")->setText(QString::number(katastr));
        Popisek("l_PAR")->setText(
            parpod != 0 ? QString::number(parcis) + u'/' + QString::number(parpod) : QString::number(parcis));
    } else {
        Popisek("l_KU")->setText(QStringLiteral("?\?\?\?\?\?"));
        // The question marks are escaped because two of them followed by a slash form a trigraph,
        // which some language modes turn into a backslash.
        Popisek("l_PAR")->setText(QStringLiteral("?\?\?/?"));
    }
}

void TKartaMapa::Kavra01ProjectionCHanged(double x, double y, double scale, double)
{
    // Rounded to a whole number, so 4999.6 is shown as 5000. The scale box is left alone, as it
    // holds what the user chose.
    Popisek("l_Scale")->setText(QString::number(qint64(std::llround(scale))));
    Kavra01MonitorCoordsChange(x, y);
}

// The measuring tools report the whole length (or the area) first and the
// last segment's length second: the label shows the measured value.
void TKartaMapa::Kavra01LengthChanged(double value, double, double)
{
    Popisek("l_Comment")->setText(QStringLiteral("Délka: ") + Cislo(value, 2, false) + QStringLiteral(" m"));
    Popisek("l_Comment")->adjustSize();
}

void TKartaMapa::Kavra01AreaChanged(double value, double, double)
{
    // The area comes in square metres: 12345 is divided by 10000 and shown as 1.2345 ha. Four
    // decimals keep it exact to one square metre.
    Popisek("l_Comment")
        ->setText(QStringLiteral("Plocha: ") + Cislo(value / 10000.0, 4, false) + QStringLiteral(" ha"));
    Popisek("l_Comment")->adjustSize();
}

// ---------------------------------------------------------------- the layers

namespace {

// The raster collections of the list "R1" or "R2" of the raster information.
TEntity* RasterList(TElement* info, const char* name)
{
    // The cast of a null pointer gives null, so missing raster information and a missing list look
    // the same to the callers.
    auto* entity = dynamic_cast<TEntity*>(info);
    return entity ? dynamic_cast<TEntity*>(entity->FindElementName(QLatin1String(name))) : nullptr;
}

void FillRasterList(QListWidget* list, TEntity* collections)
{
    list->clear();
    if (!collections) return;
    // The rows follow the order of the collections, since RasterItemClicked finds a collection by
    // the number of its row.
    for (int i = 0; i < collections->Count(); ++i) {
        TElement* c = collections->Get(i);
        if (!c) continue;
        auto* item = new QListWidgetItem(c->GetName(), list);
        // Both calls make the list report a changed item; the caller has IgnoreChange set, so
        // these reports are not answered.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(
            c->GetPropertyBooleanByName(QStringLiteral("Visible")) ? Qt::Checked : Qt::Unchecked);
    }
}

}  // namespace

void TKartaMapa::Kavra01RastersChange()
{
    // Set for the whole refill. The switch and both lists are emptied first, so that without
    // raster information nothing from an earlier state remains.
    IgnoreChange = true;
    Zaskrtavatko("cb_Rasters")->setChecked(false);
    m_r1->clear();
    m_r2->clear();
    if (TElement* info = m_kavra->GetRasterInfo()) {
        Zaskrtavatko("cb_Rasters")->setChecked(info->GetPropertyBooleanByName(QStringLiteral("Visible")));
        FillRasterList(m_r1, RasterList(info, "R1"));
        FillRasterList(m_r2, RasterList(info, "R2"));
    }
    IgnoreChange = false;
}

void TKartaMapa::Kavra01VrsChange()
{
    // The contour box listens to toggled, so setting it here does run CheckVrstevClick; the flag
    // makes that return before it writes anything to the map.
    IgnoreChange = true;
    Zaskrtavatko("CheckVrstev")->setChecked(false);
    if (TElement* info = m_kavra->GetVrsInfo())
        Zaskrtavatko("CheckVrstev")->setChecked(info->GetPropertyBooleanByName(QStringLiteral("Visible")));
    IgnoreChange = false;
}

void TKartaMapa::Kavra01TypChange()
{
    // The same course as for the contours: off first, then the state of the layer if the component
    // has one.
    IgnoreChange = true;
    Zaskrtavatko("CheckTyp")->setChecked(false);
    if (TElement* info = m_kavra->GetTypInfo())
        Zaskrtavatko("CheckTyp")->setChecked(info->GetPropertyBooleanByName(QStringLiteral("Visible")));
    IgnoreChange = false;
}

void TKartaMapa::cb_RastersClick()
{
    if (IgnoreChange) return;
    if (TElement* info = m_kavra->GetRasterInfo()) {
        // The state is written into the component's own information, and the call after it lets
        // the component act on the change.
        info->SetPropertyBooleanByName(QStringLiteral("Visible"), Zaskrtavatko("cb_Rasters")->isChecked());
        m_kavra->CheckRasters();
    }
}

void TKartaMapa::CheckVrstevClick()
{
    if (IgnoreChange) return;
    // Without contour information the box changes but the map does not, for example while the map
    // is off.
    if (TElement* info = m_kavra->GetVrsInfo()) {
        info->SetPropertyBooleanByName(QStringLiteral("Visible"), Zaskrtavatko("CheckVrstev")->isChecked());
        m_kavra->CheckVrs();
    }
}

void TKartaMapa::CheckTypClick()
{
    if (IgnoreChange) return;
    if (TElement* info = m_kavra->GetTypInfo()) {
        info->SetPropertyBooleanByName(QStringLiteral("Visible"), Zaskrtavatko("CheckTyp")->isChecked());
        m_kavra->CheckTyp();
    }
}

namespace {

void RasterItemClicked(TKavra01* kavra, QListWidget* list, const char* name, int index)
{
    TEntity* collections = RasterList(kavra->GetRasterInfo(), name);
    QListWidgetItem* item = list->item(index);
    // The row is checked against both the list and the collections, as the two can differ in
    // length when the map's information has changed since the list was filled.
    if (!collections || !item || index >= collections->Count()) return;
    if (TElement* c = collections->Get(index))
        c->SetPropertyBooleanByName(QStringLiteral("Visible"), item->checkState() == Qt::Checked);
    kavra->CheckRasters();
}

}  // namespace

void TKartaMapa::cb_R1ClickCheck(int index) { RasterItemClicked(m_kavra, m_r1, "R1", index); }
void TKartaMapa::cb_R2ClickCheck(int index) { RasterItemClicked(m_kavra, m_r2, "R2", index); }

// ---------------------------------------------------------------- the other switches

void TKartaMapa::cb_ContinualClick()
{
    // User lines and areas are not edited in the continuous display, so their tools are off while
    // it is on. When it ends, those with a reason against them stay greyed.
    const bool souvisle = Zaskrtavatko("cb_Continual")->isChecked();
    // The editors this program does not have stay greyed.
    for (const char* name : {"b_AreaEdit", "b_NewLineEdit", "b_LineEdit", "b_EditUtils"})
        ToolButton(name)->setEnabled(!souvisle && ProcNedostupny(QLatin1String(name)).isEmpty());
    // The monitor is stopped while the display changes over and started again after it.
    m_kavra->SetMonitorActive(false);
    m_kavra->SetContinual(souvisle);
    m_kavra->SetMonitorActive(true);
}

void TKartaMapa::Kavra01ContinualChanged(bool continual)
{
    // If this changes the box, cb_ContinualClick runs and sends the component the state it already
    // reported. The box raises no signal for an unchanged state, so this does not go round in a
    // circle.
    Zaskrtavatko("cb_Continual")->setChecked(continual);
}
// The box is locked from the start of the loading to its end, so the display cannot be switched
// back halfway.
void TKartaMapa::Kavra01ContinualLoadStart() { Zaskrtavatko("cb_Continual")->setEnabled(false); }
void TKartaMapa::Kavra01ContinualLoadEnd() { Zaskrtavatko("cb_Continual")->setEnabled(true); }

void TKartaMapa::Kavra01SaveUserData(bool& toSave)
{
    toSave = dx::ui::ui().askYesNo(QStringLiteral("Uživatelská data byla změněna, přejete si je uložit?"));
}

void TKartaMapa::cb_ParcelyClick()
{
    const bool parcely = Zaskrtavatko("cb_Parcely")->isChecked();
    // Stopped first even when it is to run, so that checking the box starts the monitor afresh.
    m_kavra->SetMonitorParcely(false);
    m_kavra->SetMonitorParcely(parcely);
    Najdi<QWidget>("panel_Parcely")->setEnabled(parcely);
    // Two conditions: the parcels are on and no reason against the command is known. The loading
    // of cadastres in the view has such a reason, so it stays greyed although its panel is
    // enabled.
    Tlacitko("b_KUveVyrezu")->setEnabled(parcely && ProcNedostupny(QStringLiteral("b_KUveVyrezu")).isEmpty());
    ToolButton("b_SelectPar")->setEnabled(parcely && ProcNedostupny(QStringLiteral("b_SelectPar")).isEmpty());
    Skript(parcely ? VIRERA("Parcely_On.oil") : VIRERA("Parcely_Off.oil"));
}

void TKartaMapa::cb_MeasClick()
{
    // The cast also covers an action that is not in the list; the box then has no effect.
    if (auto* action
        = dynamic_cast<TMeasureAreaAction*>(m_akce->list.FindAction(QStringLiteral("MeasureAreaAction"))))
        action->UsePattern = Zaskrtavatko("cb_Meas")->isChecked();
}

void TKartaMapa::ExportVyrezu(bool geotiff)
{
    if (!m_kavra->Active()) return;
    // Suggests a file in the folder the program may write to, with the ending that fits the
    // format; the user can change the whole path.
    const QString navrh = QDir(dx::paths::writableRoot())
                              .filePath(geotiff ? QStringLiteral("vyrez.tif") : QStringLiteral("vyrez.png"));
    const std::optional<QString> soubor = dx::ui::ui().inputText(QStringLiteral("Export výřezu"),
        geotiff ? QStringLiteral("Soubor GeoTIFF:") : QStringLiteral("Soubor PNG:"), navrh);
    // Cancelling and a blank name both end the export without writing.
    if (!soubor || soubor->trimmed().isEmpty()) return;
    if (geotiff)
        m_kavra->ExportViewRaster(soubor->trimmed());
    else
        m_kavra->ExportViewPicture(soubor->trimmed(), QStringLiteral("png"));
}

bool TKartaMapa::ExportToPNGFile(const QString& fileName)
{
    if (!m_kavra->Active()) return false;
    // Takes the picture of the component as it is drawn in the window, so its size is that of the
    // widget. False with the map off, an empty picture or a file that could not be written.
    const QPixmap picture = m_kavra->grab();
    return !picture.isNull() && picture.save(fileName, "PNG");
}
