// The map tab on the offscreen platform: its controls as the user sees
// them, the window's position handed to the map by the zoom choice, a pick
// on the map moving the window's records, the map's status texts, and the
// map switched on over a copy of the build's data root with the sample
// unit's project: the unit shown, the selections emptied, the view
// exported as a picture.
#include "app/mainwindow/mainwindow_fixture_test.h"
#include "app/mainwindow/pagecontrol.h"
#include "app/mainwindow/sampleproject_test.h"
#include "app/mainwindow/tabmap.h"
#include "app/mainwindow/widgetbyname_test.h"

#include "app/modules/modules.h"
#include "core/model/element.h"
#include "core/model/registry.h"
#include "core/tools/technology.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "forest/records/owners.h"
#include "forest/records/records.h"
#include "forest/rules/codeitems.h"
#include "forest/unit/lesnicelek.h"
#include "gis/app/maintool.h"
#include "gis/component/kavra01.h"
#include "gis/controls/controlelements.h"
#include "gis/controls/fakecontrols_test.h"
#include "gis/engine/enginedirs.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/geometry.h"
#include "gis/mapmodel/projects.h"
#include "gis/maptools/linktool.h"
#include "gis/maptools/unitindex.h"
#include "gis/projectdialogs/projectdialogs.h"
#include "gis/projects/projectfiles.h"
#include "gis/render/interpretscript.h"
#include "gis/render/layers/areainterprets.h"
#include "gis/render/printtools/printdialogform.h"
#include "gis/render/universal.h"
#include "gis/tools/formtool.h"
#include "gis/tools/interaction.h"
#include "gis/units/forestunits.h"
#include "gis/units/parcels.h"
#include "gis/units/userareas.h"
#include "gui/canvas/pdftools_test.h"
#include "gui/canvas/printer.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

#include <QToolBar>
#include <QToolButton>
#include <functional>

namespace {

class MapTabTest : public WindowTest {
protected:
    TKartaMapa* Mapa() { return m_window->KartaMapy(); }
    TKavra01* Kavra() { return Mapa()->Kavra01(); }
    QStringList Zpravy() const { return m_ui.texts(dx::ui::Interaction::Kind::Message); }
    static QString Jmeno(TLesniMnozina* set)
    {
        TElement* e = set ? set->AktualniPrvek() : nullptr;
        return e ? e->GetName() : QString();
    }
};

// The controls of the tab with their captions, items and first states.
TEST_F(MapTabTest, TheTabHoldsTheMapWithItsToolBarSidePanelAndStatusLine)
{
    TKartaMapa* mapa = Mapa();
    ASSERT_NE(mapa, nullptr);
    EXPECT_EQ(static_cast<QWidget*>(mapa), m_window->TabGraph);
    ASSERT_NE(Kavra(), nullptr);
    EXPECT_EQ(Kavra()->objectName(), QStringLiteral("Kavra01"));
    EXPECT_TRUE(mapa->isAncestorOf(Kavra()));
    // The window's test root has no engine installation: the map stays off.
    EXPECT_FALSE(Kavra()->Active());
    EXPECT_EQ(Kavra()->Directory_Script(), QStringLiteral("VIrera"));
    EXPECT_EQ(Kavra()->Directory_Service(), QStringLiteral("Znacky"));

    struct Caption {
        const char* name;
        const char* text;
    };
    const Caption buttons[] = {{"btPrezobraz", "Přezobraz"}, {"Button1", "xx"}, {"b_RasterSetup", "Nastav"},
        {"b_VRSSetup", "Nastav"}, {"b_TYPSetup", "Nastav"}, {"b_KUveVyrezu", "Nahrát KU ve výřezu"},
        {"b_ParcelySetup", "Nastav"}};
    for (const Caption& c : buttons) {
        auto* b = PrvekOkna<QPushButton>(*mapa, c.name);
        ASSERT_NE(b, nullptr) << c.name;
        EXPECT_EQ(b->text(), QString::fromUtf8(c.text)) << c.name;
    }
    EXPECT_EQ(mapa->Tlacitko("Button1")->toolTip(), QStringLiteral("Zvýraznění aktuálních JPRL"));
    const Caption checks[]
        = {{"cb_Rasters", "Rastry"}, {"CheckVrstev", "Vrstevnice"}, {"CheckTyp", "Typologie"},
            {"cb_Parcely", "Parcely"}, {"cb_Meas", "x"}, {"cb_Continual", "Souvislé zobr."}};
    for (const Caption& c : checks) {
        QCheckBox* b = mapa->Zaskrtavatko(c.name);
        ASSERT_NE(b, nullptr) << c.name;
        EXPECT_EQ(b->text(), QString::fromUtf8(c.text)) << c.name;
    }
    EXPECT_TRUE(mapa->Zaskrtavatko("CheckVrstev")->isChecked());
    EXPECT_TRUE(mapa->Zaskrtavatko("CheckTyp")->isChecked());
    EXPECT_TRUE(mapa->Zaskrtavatko("cb_Meas")->isChecked());
    EXPECT_FALSE(mapa->Zaskrtavatko("cb_Parcely")->isChecked());
    const Caption labels[] = {{"lVyrez", "Výřez dle :"}, {"lbLHC", "00000"}, {"lbOdd", "000"}, {"lbDil", "A"},
        {"lbPor", "a"}, {"lbPSK", "xxxxxx"}, {"l_KU", "0000000"}, {"l_PAR", "xxxx/xx"}};
    for (const Caption& c : labels) {
        QLabel* l = mapa->Popisek(c.name);
        ASSERT_NE(l, nullptr) << c.name;
        EXPECT_EQ(l->text(), QString::fromUtf8(c.text)) << c.name;
    }
    auto* zobrazeni = PrvekOkna<QGroupBox>(*mapa, "gbZobraz");
    ASSERT_NE(zobrazeni, nullptr);
    EXPECT_EQ(zobrazeni->title(), QStringLiteral("Zobrazení"));

    auto items = [](QComboBox* box) {
        QStringList list;
        for (int i = 0; i < box->count(); ++i) list << box->itemText(i);
        return list;
    };
    EXPECT_EQ(items(mapa->cbVyrez()),
        QStringList(
            {"Skupiny", "Porostu", "Dilce", "Oddeleni", "Majitele", "Dotazu", QStringLiteral("Měřítka")}));
    EXPECT_EQ(mapa->cbVyrez()->currentText(), QStringLiteral("Měřítka"));
    EXPECT_EQ(items(mapa->cbScale()), QStringList({"5000", "10000", "25000", "50000"}));
    EXPECT_EQ(mapa->cbScale()->currentText(), QStringLiteral("5000"));
    EXPECT_EQ(mapa->cbMaps()->maxVisibleItems(), 12);
    // Hidden until the tab is entered; the parcels' panel waits for "Parcely".
    EXPECT_TRUE(mapa->Popisek("lVyrez")->isHidden());
    EXPECT_TRUE(mapa->cbVyrez()->isHidden());
    EXPECT_FALSE(PrvekOkna(*mapa, "panel_Parcely")->isEnabled());
    EXPECT_FALSE(mapa->Tlacitko("b_KUveVyrezu")->isEnabled());
    EXPECT_FALSE(mapa->ToolButton("b_SelectPar")->isEnabled());

    // The tool bar left to right; the tools this program does not have yet
    // are greyed, the view tools and the stand-group pick are not.
    const char* order[] = {"ToolButton7", "ToolButton8", "ToolButton10", "ToolButton9", "ToolButton1",
        "ToolButton12", "ToolButton4", "ToolButton5", "ToolButton14", "ToolButton15", "cb_Meas",
        "ToolButton2", "b_SelectPar", "cb_Continual", "ToolButton11", "b_NewLineEdit", "b_LineEdit",
        "b_AreaEdit", "b_Rastry", "b_Notes", "b_EditUtils", "ToolButton20"};
    // In two rows, each of which fits the tab at the window's first size
    // (the form's 1330 pixels), so that no command waits behind the bar's
    // overflow arrow.
    QStringList shown;
    for (QToolBar* bar : {mapa->ToolBar1(), mapa->ToolBar2()}) {
        ASSERT_NE(bar, nullptr);
        EXPECT_LE(bar->sizeHint().width(), 1330) << bar->objectName().toStdString();
        for (QAction* a : bar->actions())
            if (QWidget* w = bar->widgetForAction(a)) shown << w->objectName();
    }
    QStringList expected;
    for (const char* name : order) expected << QLatin1String(name);
    EXPECT_EQ(shown, expected);
    const Caption tools[] = {{"ToolButton7", "Výřez doleva"}, {"ToolButton8", "Výřez doprava"},
        {"ToolButton10", "Výřez nahoru"}, {"ToolButton9", "Výřez dolů"}, {"ToolButton1", "Tažení výřezu"},
        {"ToolButton4", "+ Výřez"}, {"ToolButton5", "- Výřez"}, {"ToolButton2", "Výběr PSK"},
        {"ToolButton11", "Přezobrazení"}, {"ToolButton20", "Tisk Mapy"}};
    for (const Caption& c : tools)
        EXPECT_EQ(mapa->ToolButton(c.name)->text(), QString::fromUtf8(c.text)) << c.name;
    for (const char* on : {"ToolButton1", "ToolButton12", "ToolButton2", "ToolButton4", "ToolButton11"})
        EXPECT_TRUE(mapa->ToolButton(on)->isEnabled()) << on;
    // The measuring and line tools are the editing module's: their buttons
    // work where the program registered it (as the program does at start,
    // and an earlier test of this process may have done), and say why not
    // otherwise.
    const bool edits = GetKavraClass(QStringLiteral("TPolyLineEditorNoFrame")) != nullptr;
    for (const char* tool : {"ToolButton14", "ToolButton15", "b_NewLineEdit", "b_LineEdit", "b_Notes"}) {
        EXPECT_EQ(mapa->ToolButton(tool)->isEnabled(), edits) << tool;
        EXPECT_EQ(mapa->ProcNedostupny(QLatin1String(tool)).isEmpty(), edits) << tool;
    }
    // The rasters' tool is the raster module's, the same way.
    const bool rasters = GetKavraClass(QStringLiteral("TRasterManipulator")) != nullptr;
    EXPECT_EQ(mapa->ToolButton("b_Rastry")->isEnabled(), rasters);
    EXPECT_EQ(mapa->ProcNedostupny(QStringLiteral("b_Rastry")).isEmpty(), rasters);
    // The area editor is the forest map's module's, the same way.
    const bool areas = GetKavraClass(QStringLiteral("TEditorSRFPloch")) != nullptr;
    EXPECT_EQ(mapa->ToolButton("b_AreaEdit")->isEnabled(), areas);
    EXPECT_EQ(mapa->ProcNedostupny(QStringLiteral("b_AreaEdit")).isEmpty(), areas);
    EXPECT_EQ(mapa->ToolButton("ToolButton2")->toolTip(), QStringLiteral("Výběr prostní skupiny v mapě"));

    // A greyed command says why in its tool tip, after the hint of the
    // form: only the loading of the cadastres in the view and the user
    // items' definition stay greyed, and neither claims a missing script.
    // The user data's commands and the cadastres' setup run the
    // installation's scripts; the parcel pick waits for "Parcely".
    auto* kuVeVyrezu = PrvekOkna(*mapa, "b_KUveVyrezu");
    ASSERT_NE(kuVeVyrezu, nullptr);
    EXPECT_FALSE(kuVeVyrezu->isEnabled());
    EXPECT_EQ(kuVeVyrezu->toolTip(), mapa->ProcNedostupny(QStringLiteral("b_KUveVyrezu")));
    EXPECT_TRUE(kuVeVyrezu->toolTip().contains(QStringLiteral("(Nastav)")));
    for (const char* name : {"b_KUveVyrezu", "Definiceuivatelskchpoloek1"}) {
        const QString proc = mapa->ProcNedostupny(QLatin1String(name));
        EXPECT_FALSE(proc.isEmpty()) << name;
        EXPECT_FALSE(proc.contains(QStringLiteral(".oil"), Qt::CaseInsensitive)) << name;
        EXPECT_FALSE(proc.contains(QStringLiteral("nemá"))) << name;
    }
    EXPECT_TRUE(mapa->ToolButton("b_EditUtils")->isEnabled());
    EXPECT_EQ(mapa->ToolButton("b_EditUtils")->toolTip(),
        QStringLiteral("Nastavení a další funkce uživatelských ploch"));
    EXPECT_EQ(
        PrvekOkna(*mapa, "b_ParcelySetup")->toolTip(), QStringLiteral("Nastavení katastrů - import a pod."));
    EXPECT_EQ(mapa->ToolButton("b_SelectPar")->toolTip(), QStringLiteral("Výběr parcely v mapě"));
    for (const char* name : {"b_EditUtils", "b_ParcelySetup", "b_SelectPar", "Zruitpracovnlinie1",
             "Zruituivatelskplochy1", "Dalfunkce1", "Dalkomplikovanfunkcemapyjakopesunyakoprovnvrstev1"})
        EXPECT_TRUE(mapa->ProcNedostupny(QLatin1String(name)).isEmpty()) << name;
    for (const char* menu : {"UsrPopupMenu", "MapPopupMenu"}) {
        auto* m = mapa->findChild<QMenu*>(QLatin1String(menu));
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->toolTipsVisible());
        for (QAction* a : m->actions()) {
            SCOPED_TRACE(a->text().toStdString());
            EXPECT_EQ(a->isEnabled(), mapa->ProcNedostupny(a->objectName()).isEmpty());
            // Qt's own tool tip of an item is its caption without the
            // blanks at its end.
            EXPECT_EQ(
                a->toolTip(), a->isEnabled() ? a->text().trimmed() : mapa->ProcNedostupny(a->objectName()));
        }
    }
    for (const char* on : {"ToolButton2", "btPrezobraz", "cb_Parcely", "b_RasterSetup"})
        EXPECT_TRUE(mapa->ProcNedostupny(QLatin1String(on)).isEmpty()) << on;
}

// The window's position goes to the map as deep as the zoom choice says.
TEST_F(MapTabTest, ThePositionHandedToTheMapFollowsTheZoomChoice)
{
    m_item->LHC_KOD_Sc = 601000;
    ConnectBare();
    BuildTree();
    // Current: compartment 7, sub-compartment 2, stand b, stand group 2.
    auto* odd = dynamic_cast<TOddeleni*>(Lhc()->OddeleniMN()->Get(0));
    odd->DilecMN()->SetAktualniPrvek(odd->DilecMN()->Get(1));
    auto* dil = dynamic_cast<TDilec*>(odd->DilecMN()->Get(1));
    dil->PorostMN()->SetAktualniPrvek(dil->PorostMN()->Get(1));
    auto* por = dynamic_cast<TPorost*>(dil->PorostMN()->Get(1));
    por->PorostniSkupinaMN()->SetAktualniPrvek(por->PorostniSkupinaMN()->Get(1));
    odd->SetPropertyIntByName(QStringLiteral("ODD"), 7);
    dil->SetPropertyStringByName(QStringLiteral("DIL"), QStringLiteral("2"));
    por->SetPropertyStringByName(QStringLiteral("POR"), QStringLiteral("b"));
    // The mark with its blanks; the map takes it without them.
    por->PorostniSkupinaMN()->Get(1)->SetPropertyStringByName(QStringLiteral("PSK"), QStringLiteral(" 2/a "));
    const QString pskBezMezer = QStringLiteral("2/a");

    const QString kept = QStringLiteral("drive");
    struct Case {
        QString choice;
        qint32 odd;
        QString dil, por, skupina;
    };
    const Case cases[] = {
        {QStringLiteral("LHC"), 0, "2", "b", kept},
        {QStringLiteral("Oddeleni"), 7, "", "b", kept},
        {QStringLiteral("Dilce"), 7, "2", "", kept},
        {QStringLiteral("Porostu"), 7, "2", "b", ""},
        {QStringLiteral("Skupiny"), 7, "2", "b", pskBezMezer},
        {QStringLiteral(" Skupiny "), 7, "2", "b", pskBezMezer},
        {QStringLiteral("Měřítka"), 7, "2", "b", pskBezMezer},
        {QStringLiteral("Majitele"), 7, "2", "b", pskBezMezer},
        {QStringLiteral("Dotazu"), 7, "2", "b", pskBezMezer},
        // "LHC" counts only as typed; other texts stop at the stand.
        {QStringLiteral(" LHC"), 7, "2", "b", kept},
        {QStringLiteral("skupiny"), 7, "2", "b", kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice.toStdString());
        Kavra()->SKUPINA = kept;
        Kavra()->ODDELENI = -5;
        Mapa()->cbVyrez()->setEditText(c.choice);
        Mapa()->SyncMapPosition();
        EXPECT_EQ(Kavra()->LHC, 601000);
        EXPECT_EQ(Kavra()->ODDELENI, c.odd);
        EXPECT_EQ(Kavra()->DILEC, c.dil);
        EXPECT_EQ(Kavra()->POROST, c.por);
        EXPECT_EQ(Kavra()->SKUPINA, c.skupina);
    }
    // Touching the scale box makes the zoom choice "Měřítka".
    Mapa()->cbVyrez()->setEditText(QStringLiteral("Dilce"));
    Mapa()->cbScale()->setEditText(QStringLiteral("10000"));
    EXPECT_EQ(Mapa()->cbVyrez()->currentText(), QStringLiteral("Měřítka"));
}

// A stand group picked on the map becomes the window's current record;
// what the data lack is told (a stand) or left (a stand group), and the
// please-wait window is always closed.
TEST_F(MapTabTest, APickOnTheMapMovesTheWindowsRecords)
{
    m_item->LHC_KOD_Sc = 601000;
    ConnectBare();
    BuildTree();
    auto* odd = dynamic_cast<TOddeleni*>(Lhc()->OddeleniMN()->Get(0));
    auto* dil1 = dynamic_cast<TDilec*>(odd->DilecMN()->Get(0));
    auto* dil2 = dynamic_cast<TDilec*>(odd->DilecMN()->Get(1));
    auto* por2b = dynamic_cast<TPorost*>(dil2->PorostMN()->Get(1));
    const QString skupina2 = por2b->PorostniSkupinaMN()->Get(1)->GetName();
    const QString skupina1 = por2b->PorostniSkupinaMN()->Get(0)->GetName();
    odd->SetPropertyIntByName(QStringLiteral("ODD"), 7);

    // The unit has no source: the window repaints without its refresh.
    m_window->masPrezobrazovat = false;
    ASSERT_EQ(m_item->LHC_KOD_nebo_P0110_KOD_SC(), 601000);
    ASSERT_EQ(Lhc()->OddeleniKdyzJe(), odd);
    ASSERT_EQ(odd->GetPropertyIntByName(QStringLiteral("ODD")), 7);
    // The records' names carry their level ("DIL 2"); the map gives codes.
    auto dilec = [&](const char* kod) { return dil1->GetName().left(4) + QLatin1String(kod); };
    auto porost = [&](const char* kod) { return por2b->GetName().left(4) + QLatin1String(kod); };
    struct Case {
        const char* name;
        bool skupinaSelected;
        QString dilec, porost, skupina;
        // Expected: current sub-compartment, stand, stand group; message.
        QString expDil, expPor, expPsk;
        const char* message;
    };
    const Case cases[] = {
        {"the group", true, "2", "b", "2", dilec("2"), porost("b"), skupina2, nullptr},
        // The mark as the map writes it, without blanks.
        {"a group by its bare mark", true, "2", "b", "1", dilec("2"), porost("b"), skupina1, nullptr},
        {"a stand the data lack", true, "2", "z", "1", dilec("2"), porost("b"), skupina1,
            "Vybraný porost není v datech LHP."},
        {"a group the data lack", true, "2", "b", "9", dilec("2"), porost("b"), skupina1, nullptr},
        // No sub-compartment "x": the stand names it; both stands of
        // sub-compartment 1 have a group "2".
        {"an ambiguous group", true, "x", "1", "2", dilec("1"), "", "",
            "Vybraný porost nebo skupina není v datech LHP."},
        // The sub-compartment in place before stays.
        {"a sub-compartment the data lack", true, "x", "y", "2", dilec("2"), "", "",
            "Vybraný dílec není v datech LHP."},
        // A parcel pick runs only the parcel script: nothing moves.
        {"a parcel", false, "1", "a", "1", dilec("2"), porost("b"), skupina1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_ui.clear();
        // Start from sub-compartment 1 after the second case.
        Kavra()->LHC = 601000;
        Kavra()->ODDELENI = 7;
        Kavra()->DILEC = c.dilec;
        Kavra()->POROST = c.porost;
        Kavra()->SKUPINA = c.skupina;
        Kavra()->SkupinaSelected = c.skupinaSelected;
        ASSERT_TRUE(Kavra()->OnSelect);
        Kavra()->OnSelect();
        TAktualniZaznamy z = m_window->Zaznamy();
        EXPECT_EQ(z.dilec ? z.dilec->GetName() : QString(), c.expDil);
        if (!QString(c.expPor).isEmpty()) {
            EXPECT_EQ(z.porost ? z.porost->GetName() : QString(), c.expPor);
            EXPECT_EQ(z.skupina ? z.skupina->GetName() : QString(), c.expPsk);
        }
        const QStringList zpravy = Zpravy();
        if (c.message) {
            ASSERT_EQ(zpravy.size(), 1);
            EXPECT_EQ(zpravy[0], QString::fromUtf8(c.message));
        } else {
            EXPECT_TRUE(zpravy.isEmpty()) << zpravy.join(u'|').toStdString();
        }
        EXPECT_TRUE(m_window->isEnabled());
        EXPECT_TRUE(m_ui.pleaseWaitText().isEmpty());
        // Back to sub-compartment 2, stand b for the next case.
        odd->DilecMN()->SetAktualniPrvek(dil2);
        dil2->PorostMN()->SetAktualniPrvek(por2b);
    }
}

// "Kurzor LHC" follows the window's records as well as the map's cursor:
// after each refresh of the window it names the current stand group (its
// mark without blanks), and the cursor over the map names what lies there.
TEST_F(MapTabTest, KurzorLHCFollowsTheRecordsAndTheCursor)
{
    m_item->LHC_KOD_Sc = 601000;
    ASSERT_NE(ConnectSample(), nullptr);
    auto kurzor = [this] {
        QStringList texts;
        for (const char* name : {"lbLHC", "lbOdd", "lbDil", "lbPor", "lbPSK"})
            texts << Mapa()->Popisek(name)->text();
        return texts.join(u' ');
    };
    auto misto = [this] {
        const TAktualniZaznamy z = m_window->Zaznamy();
        QString psk = z.skupina->GetPropertyStringByName(QStringLiteral("PSK"));
        psk.remove(u' ');
        return QStringLiteral("601000 %1 %2 %3 %4")
            .arg(z.oddeleni->GetPropertyIntByName(QStringLiteral("ODD")))
            .arg(z.dilec->GetPropertyStringByName(QStringLiteral("DIL")),
                z.porost->GetPropertyStringByName(QStringLiteral("POR")), psk);
    };
    ASSERT_NE(m_window->Zaznamy().skupina, nullptr);
    EXPECT_EQ(kurzor(), misto());
    // Another stand of the sub-compartment made current, the window
    // refreshed.
    TAktualniZaznamy z = m_window->Zaznamy();
    TPorostMN* porosty = z.dilec->PorostMN();
    ASSERT_GT(porosty->Count(), 1);
    porosty->SetAktualniPrvek(porosty->Get(porosty->IndexOf(z.porost) == 0 ? 1 : 0));
    const QString pred = kurzor();
    m_window->Repaint();
    EXPECT_NE(kurzor(), pred);
    EXPECT_EQ(kurzor(), misto());
    // The cursor over the map.
    Kavra()->OnMonitorLHCCHange(601000, 12, "3", "c", "2a");
    EXPECT_EQ(kurzor(), QStringLiteral("601000 12 3 c 2a"));
}

// The map's events write the side panel and the status line.
TEST_F(MapTabTest, TheMapsEventsWriteTheCursorTheParcelTheScaleAndTheMeasurements)
{
    TKartaMapa* mapa = Mapa();
    TKavra01* k = Kavra();
    k->OnMonitorLHCCHange(601000, 12, "3", "c", "2a");
    EXPECT_EQ(mapa->Popisek("lbLHC")->text(), QStringLiteral("601000"));
    EXPECT_EQ(mapa->Popisek("lbOdd")->text(), QStringLiteral("12"));
    EXPECT_EQ(mapa->Popisek("lbPSK")->text(), QStringLiteral("2a"));
    const struct {
        qint32 ku, cis, pod;
        const char *expKu, *expPar;
    } parcely[] = {{600016, 1234, 0, "600016", "1234"}, {600016, 1234, 5, "600016", "1234/5"},
        {0, 1234, 5, "?\?\?\?\?\?", "?\?\?/?"}};
    for (const auto& p : parcely) {
        k->OnMonitorParcelyCHange(p.ku, p.cis, p.pod);
        EXPECT_EQ(mapa->Popisek("l_KU")->text(), QLatin1String(p.expKu));
        EXPECT_EQ(mapa->Popisek("l_PAR")->text(), QLatin1String(p.expPar));
    }
    const QString sep = QLocale().decimalPoint();
    // The measured value comes first; the second is the last segment's
    // length, which the label does not show.
    k->OnAreaChanged(12345.6, 70.5, 0);
    EXPECT_EQ(
        mapa->Popisek("l_Comment")->text(), QStringLiteral("Plocha: 1") + sep + QStringLiteral("2346 ha"));
    k->OnLengthChanged(12.345, 4.5, 30.25);
    EXPECT_EQ(mapa->Popisek("l_Comment")->text(), QStringLiteral("Délka: 12") + sep + QStringLiteral("35 m"));
    k->OnProjectionCHanged(-700123.456, -1100000.5, 4999.6, 5000);
    EXPECT_EQ(mapa->Popisek("l_Scale")->text(), QStringLiteral("5000"));
    EXPECT_EQ(mapa->Popisek("l_XValue")->text(), QStringLiteral("-700123") + sep + QStringLiteral("46"));
    EXPECT_EQ(mapa->Popisek("l_YValue")->text(), QStringLiteral("-1100000") + sep + QStringLiteral("5"));

    // In the user's Czech locale: the decimal comma, the digits never
    // grouped, and every text of the status line whole, one after another.
    {
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
        k->OnProjectionCHanged(-745123.456, -1045678.9, 12500, 5000);
        k->OnAreaChanged(123456789.0, 3.5, 0);
        QLocale::setDefault(saved);
        EXPECT_EQ(mapa->Popisek("l_XValue")->text(), QStringLiteral("-745123,46"));
        EXPECT_EQ(mapa->Popisek("l_YValue")->text(), QStringLiteral("-1045678,9"));
        EXPECT_EQ(mapa->Popisek("l_Scale")->text(), QStringLiteral("12500"));
        EXPECT_EQ(mapa->Popisek("l_Comment")->text(), QStringLiteral("Plocha: 12345,6789 ha"));
        QWidget* radek = PrvekOkna(*mapa, "Panel7");
        ASSERT_NE(radek, nullptr);
        ASSERT_NE(radek->layout(), nullptr);
        radek->resize(1330, 24);
        radek->layout()->activate();
        QList<QLabel*> texty = radek->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(texty.size(), 7);
        for (int i = 0; i < texty.size(); ++i) {
            SCOPED_TRACE(texty[i]->text().toStdString());
            EXPECT_GE(texty[i]->width(), texty[i]->sizeHint().width());
            if (i > 0) {
                EXPECT_LT(texty[i - 1]->geometry().right(), texty[i]->geometry().left());
            }
        }
    }

    // Continuous display: the editors' buttons only without it; the check
    // box is held while the map loads.
    k->OnContinualChanged(true);
    EXPECT_TRUE(mapa->Zaskrtavatko("cb_Continual")->isChecked());
    EXPECT_FALSE(mapa->ToolButton("b_EditUtils")->isEnabled());
    k->OnContinualChanged(false);
    EXPECT_FALSE(mapa->Zaskrtavatko("cb_Continual")->isChecked());
    EXPECT_TRUE(mapa->ToolButton("b_EditUtils")->isEnabled());
    k->OnContinualLoadStart();
    EXPECT_FALSE(mapa->Zaskrtavatko("cb_Continual")->isEnabled());
    k->OnContinualLoadEnd();
    EXPECT_TRUE(mapa->Zaskrtavatko("cb_Continual")->isEnabled());
    // Parcels on: their panel with the cadastres' setup and the parcel pick
    // come alive, and go again with the box unchecked, however often it is
    // clicked; the loading in the view stays greyed and says why.
    for (int i = 0; i < 3; ++i) {
        mapa->Zaskrtavatko("cb_Parcely")->click();
        const bool on = mapa->Zaskrtavatko("cb_Parcely")->isChecked();
        EXPECT_EQ(PrvekOkna(*mapa, "panel_Parcely")->isEnabled(), on);
        EXPECT_EQ(PrvekOkna(*mapa, "b_ParcelySetup")->isEnabled(), on);
        EXPECT_EQ(PrvekOkna(*mapa, "b_SelectPar")->isEnabled(), on);
        EXPECT_FALSE(PrvekOkna(*mapa, "b_KUveVyrezu")->isEnabled());
        EXPECT_EQ(PrvekOkna(*mapa, "b_KUveVyrezu")->toolTip(),
            mapa->ProcNedostupny(QStringLiteral("b_KUveVyrezu")));
    }
    ASSERT_TRUE(mapa->Zaskrtavatko("cb_Parcely")->isChecked());
    EXPECT_TRUE(k->MonitorParcely());
    // Layer events of a map without layer information clear the boxes.
    k->OnVrsChange();
    EXPECT_FALSE(mapa->Zaskrtavatko("CheckVrstev")->isChecked());
    EXPECT_FALSE(mapa->IgnoreChange);
}

// ---- the map switched on ----

class ActiveMapTest : public MapTabTest {
protected:
    void SetUp() override
    {
        MapTabTest::SetUp();
        // The engine's classes, which its scripts make by name.
        RegisterProgramModules();
        m_mapRoot = Path(QStringLiteral("Dendrix/"));
        // The engine's scripts in the script folder the form names.
        MakeSampleProject(m_mapRoot, QStringLiteral("VIrera"));
        if (HasFatalFailure()) return;
        QFile ini(m_mapRoot + "Kavra01.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Options]\r\nScriptDirectory=NOWHERE\r\n");
        ini.close();
        // The window is shown with its map on, as start-up switches it on.
        m_window->resize(1341, 643);
        Mapa()->ZapniMapu(m_mapRoot, QStringLiteral("STORE"), QStringLiteral("PROJEKTY"));
    }
    void TearDown() override
    {
        m_window.reset();
        ProcessPendingMessages();
        delete World();
        ResetEngineServiceDirectory();
        MapTabTest::TearDown();
    }
    // An engine script of the map root's script folder, run by the map.
    void Script(const QString& name, const QByteArray& text)
    {
        QFile f(m_mapRoot + "VIrera/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        Kavra()->ExecuteScript(QStringLiteral("VIrera\\") + name);
    }
    QString m_mapRoot;
};

TEST_F(ActiveMapTest, EnteringTheTabShowsTheConnectedUnitAndExportsTheView)
{
    ASSERT_TRUE(Kavra()->Active());
    m_item->LHC_KOD_Sc = 601000;
    TLesniCelek* celek = ConnectSample();
    // The tab laid out at the window's size (not shown: the window's
    // showing would read the unit list of the test's root).
    Mapa()->resize(1330, 560);
    Mapa()->layout()->activate();
    Mapa()->cbVyrez()->setEditText(QStringLiteral("Skupiny"));
    Mapa()->Vstup();
    EXPECT_EQ(Kavra()->Error, 0);
    EXPECT_EQ(Kavra()->LHC, 601000);
    EXPECT_EQ(Kavra()->ROK(), 2021);
    ASSERT_NE(Kavra()->Project(), nullptr);
    // On the tab the unit is in the world's object model, shown by the
    // controls the tab shows then.
    EXPECT_GE(World()->ObjectModel()->IndexOf(celek), 0);
    EXPECT_FALSE(Mapa()->cbVyrez()->isHidden());
    EXPECT_TRUE(Mapa()->cbScale()->isEnabled());
    Mapa()->Opust();
    EXPECT_LT(World()->ObjectModel()->IndexOf(celek), 0);

    // A unit the map does not know: the engine's script is asked to connect
    // it, and the refresh stops when the script does not answer "OK".
    m_item->LHC_KOD_Sc = 777;
    QFile script(m_mapRoot + "VIrera/LHCNotConnected.oil");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("// asks nothing\r\n");
    script.close();
    Kavra()->SKUPINA = QStringLiteral("mine");
    Mapa()->RefreshMap();
    EXPECT_GE(Kavra()->Error, 1);
    // The not-connected list was freed again.
    EXPECT_EQ(World()->ObjectModel()->FindElementName(QStringLiteral("LHC_NC")), nullptr);

    // The picture of the view.
    m_item->LHC_KOD_Sc = 601000;
    Mapa()->RefreshMap();
    const QString png = Path(QStringLiteral("mapa.png"));
    ASSERT_TRUE(Mapa()->ExportToPNGFile(png));
    QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), Kavra()->size() * Kavra()->devicePixelRatio());
    // The tab's picture in the build folder, to look at.
    EXPECT_TRUE(m_window->TabGraph->grab().save(QStringLiteral("map-tab.png")));
}

// Keys of the window reach the map in the engine's key codes; F11 has the
// engine's main tool post the message of its script command window (88,
// without receiver or data) before the key goes on, and a key the engine
// does not know is not handed on.
TEST_F(ActiveMapTest, KeysOfTheWindowReachTheMapAndF11AsksForTheScriptCommandWindow)
{
    ASSERT_TRUE(Kavra()->Active());
    struct Noted {
        int number;
        TElement *sender, *receiver, *data;
        int key;
    };
    std::vector<Noted> noted;
    // Every engine message on its way to the world, which delivers it.
    SetApplicationMessageHook([&noted](TWinMsg& msg, bool& handled) {
        if (TKavraMessage* m = msg.lParam) {
            auto* key = dynamic_cast<TKavraKeyEvent*>(m);
            noted.push_back({m->Message, m->Sender(), m->Receiver(), m->Data(), key ? int(key->FKey) : -1});
        }
        World()->HandleWinMessage(msg, handled);
    });
    // The world takes its hook back however the test ends.
    struct Back {
        ~Back() { World()->Install(); }
    } back;
    struct Case {
        const char* name;
        Qt::Key key;
        int code;      // the key-down the map's link tool gets; 0 none
        bool command;  // message 88 from the main tool
    };
    const Case cases[] = {
        {"F11", Qt::Key_F11, 122, true},
        {"F7, which centres the map on the mouse", Qt::Key_F7, 118, false},
        {"a letter", Qt::Key_Q, 'Q', false},
        {"a key the engine does not know", Qt::Key_Home, 0, false},
    };
    TElement* mainTool = World()->MainTool();
    TElement* link = Kavra()->Tool();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        noted.clear();
        QTest::keyClick(m_window.get(), c.key);
        ProcessPendingMessages();
        std::vector<Noted> commands, keys;
        for (const Noted& n : noted) {
            if (n.number == 88) commands.push_back(n);
            if (n.number == tm_KeyDown) keys.push_back(n);
        }
        ASSERT_EQ(commands.size(), c.command ? 1u : 0u);
        if (c.command) {
            EXPECT_EQ(commands[0].sender, mainTool);
            EXPECT_EQ(commands[0].receiver, nullptr);
            EXPECT_EQ(commands[0].data, nullptr);
        }
        ASSERT_EQ(keys.size(), c.code ? 1u : 0u);
        if (c.code) {
            EXPECT_EQ(keys[0].key, c.code);
            EXPECT_EQ(keys[0].receiver, link);
        }
    }
}

// The owners' selection is emptied while the owners tab is hidden, and the
// decisions' selection of a unit without decision rows is empty; a
// selection the map does not define is left alone.
TEST_F(ActiveMapTest, SelectionsOfTheMapAreFilledBeforeThePositionIsShown)
{
    ASSERT_TRUE(Kavra()->Active());
    m_item->LHC_KOD_Sc = 601000;
    ConnectSample();
    Kavra()->LHC = 601000;
    Kavra()->CHeckTheForest();
    ASSERT_EQ(Kavra()->Error, 0);
    auto pocet = [this](const char* name) {
        Kavra()->SetActualSelectName(QLatin1String(name));
        TEntity* set = Kavra()->Error == 0 ? Kavra()->ActualSelect() : nullptr;
        return set ? set->Count() : -1;
    };
    // The sample project's data define the three selections, empty; this
    // map is left without "Select_Dotaz".
    for (const char* name : {"Select_Majitel", "Select_Dotaz", "Select_Rozhodnuti"})
        ASSERT_EQ(pocet(name), 0) << name;
    Kavra()->Layers()->FreeElement(Kavra()->Layers()->FindElementName(QStringLiteral("Select_Dotaz")));
    Script("vybery.oil",
        "WORLD.ObjectModel.DATA.LAYERS.Select_Majitel.CREATEELEMENT(gis_PorostniSkupina, stara)\r\n"
        "WORLD.ObjectModel.DATA.LAYERS.Select_Rozhodnuti.CREATEELEMENT(gis_PorostniSkupina, stara)\r\n");
    ASSERT_EQ(pocet("Select_Majitel"), 1);
    ASSERT_EQ(pocet("Select_Rozhodnuti"), 1);
    // A unit without several owners: the owners tab is hidden.
    m_window->PageControl1->SetPageVisible(m_window->TabSMajit, false);
    Mapa()->cbVyrez()->setEditText(QStringLiteral("Skupiny"));
    Mapa()->SyncMapPosition();
    EXPECT_EQ(pocet("Select_Majitel"), 0);
    EXPECT_EQ(pocet("Select_Rozhodnuti"), 0);
    // "Select_Dotaz" is not defined by this map.
    EXPECT_EQ(pocet("Select_Dotaz"), -1);
    // The window's position is written after the selections.
    EXPECT_EQ(Kavra()->LHC, 601000);
    TAktualniZaznamy z = m_window->Zaznamy();
    ASSERT_NE(z.oddeleni, nullptr);
    EXPECT_EQ(Kavra()->ODDELENI, z.oddeleni->GetPropertyIntByName(QStringLiteral("ODD")));
    EXPECT_TRUE(Zpravy().isEmpty()) << Zpravy().join(u'|').toStdString();
}

// The drop-down of the user data's button and the popup of the map choice
// hold their items in order; each item runs its engine script of the map's
// script folder, the click on the button itself that of "Další funkce", and
// the map choice's first item the component's map editor.
TEST_F(ActiveMapTest, TheUserDataAndMapMenusRunTheirEngineScripts)
{
    ASSERT_TRUE(Kavra()->Active());
    QToolButton* utils = Mapa()->ToolButton("b_EditUtils");
    ASSERT_NE(utils->menu(), nullptr);
    EXPECT_EQ(utils->menu()->objectName(), QStringLiteral("UsrPopupMenu"));
    auto* mapy = Mapa()->findChild<QMenu*>(QStringLiteral("MapPopupMenu"));
    ASSERT_NE(mapy, nullptr);
    EXPECT_EQ(Mapa()->cbMaps()->contextMenuPolicy(), Qt::CustomContextMenu);
    struct Item {
        QMenu* menu;
        const char* caption;
        const char* script;  // none: not triggered here
        bool enabled;
    };
    // Each item runs its script of the installation; the definition of the
    // user items is greyed (and says why) and runs nothing, its script put
    // here or not.
    const Item items[] = {
        {utils->menu(), "Zrušit pracovní linie", "FreeUserLines.oil", true},
        {utils->menu(), "Zrušit uživatelská data", "FreeUserData.oil", true},
        {utils->menu(), "Definice uživatelských položek", "USR_DefProps.oil", false},
        {utils->menu(), "Další funkce", "USR_Dialog.oil", true},
        // The map editor is a modal window: it is not opened here.
        {mapy, "Uživatelské nastavení map pro skutečné experty", nullptr, true},
        {mapy, "Další komplikované funkce mapy jako přesuny a kopírování vrstev ", "MapSetup.oil", true},
    };
    // Each script notes that it ran by an element of its name.
    auto ran = [](const char* script) {
        return World()->ObjectModel()->FindElementName(
                   QStringLiteral("ran_") + QLatin1String(script).chopped(4))
            != nullptr;
    };
    for (const Item& i : items) {
        if (!i.script) continue;
        QFile f(m_mapRoot + "VIrera/" + QLatin1String(i.script));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "WORLD.ObjectModel.CREATEELEMENT(OwnerEntity, ran_" + QByteArray(i.script).chopped(4) + ")\r\n");
    }
    QStringList captions[2];
    for (int m = 0; m < 2; ++m)
        for (QAction* a : (m == 0 ? utils->menu() : mapy)->actions()) captions[m] << a->text();
    EXPECT_EQ(captions[0].size(), 4);
    EXPECT_EQ(captions[1].size(), 2);
    for (const Item& i : items) {
        SCOPED_TRACE(i.caption);
        QAction* action = nullptr;
        for (QAction* a : i.menu->actions())
            if (a->text() == QString::fromUtf8(i.caption)) action = a;
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->isEnabled(), i.enabled);
        if (!i.script) continue;
        if (QLatin1String(i.script) == QLatin1String("USR_Dialog.oil")) {
            // The button's own click.
            utils->click();
        } else {
            action->trigger();
        }
        ProcessPendingMessages();
        // A greyed item runs nothing.
        EXPECT_EQ(ran(i.script), i.enabled);
    }
}

// The engine's scripts that the tab runs by itself are all in the
// installation, and each runs on what exists: the owners' selection on the
// first visit (before a project's data are open), the parcels' check while
// "Parcely" is checked, the not-connected script for a unit the map lacks
// (the tab then says why it shows no map) and the parcel pick. Nothing is
// said but that.
TEST_F(ActiveMapTest, TheScriptsTheTabRunsAreThereAndRunOnWhatExists)
{
    ASSERT_TRUE(Kavra()->Active());
    EXPECT_TRUE(Mapa()->ProcBezMapy().isEmpty());
    m_item->LHC_KOD_Sc = 601000;
    TLesniCelek* celek = ConnectSample();
    ASSERT_NE(celek, nullptr);
    m_window->PageControl1->SetPageVisible(m_window->TabSMajit, true);
    Mapa()->Zaskrtavatko("cb_Parcely")->click();
    ASSERT_TRUE(Mapa()->Zaskrtavatko("cb_Parcely")->isChecked());
    Mapa()->cbVyrez()->setEditText(QStringLiteral("Skupiny"));
    m_ui.clear();
    Mapa()->Vstup();
    EXPECT_EQ(Kavra()->Error, 0);
    EXPECT_TRUE(Zpravy().isEmpty()) << Zpravy().join(u'|').toStdString();
    EXPECT_TRUE(Mapa()->ProcBezMapy().isEmpty()) << Mapa()->ProcBezMapy().toStdString();
    // Now with the project's data open, the selection takes its looks:
    // yellow, with the white outlines of the other stand groups.
    Mapa()->RefreshMap();
    auto* vyber = dynamic_cast<TInterpretLayer*>(
        Kavra()->Layers()->FindElementName(QStringLiteral("Select_Majitel")));
    ASSERT_NE(vyber, nullptr);
    EXPECT_EQ(vyber->Color(), 0x00FFFF);
    auto* obrys = dynamic_cast<TGeometryAreaElementInterpret*>(vyber->Interpret());
    ASSERT_NE(obrys, nullptr);
    EXPECT_TRUE(obrys->DrawBorder());
    EXPECT_EQ(obrys->BorderColor(), 0xFFFFFF);
    EXPECT_TRUE(Zpravy().isEmpty()) << Zpravy().join(u'|').toStdString();

    // A unit the map lacks: the script answers that it connected nothing,
    // and the tab says why there is no map.
    m_item->LHC_KOD_Sc = 777;
    Mapa()->RefreshMap();
    EXPECT_EQ(Kavra()->Error, TKavra01::err_NotRegistered);
    EXPECT_TRUE(Zpravy().isEmpty()) << Zpravy().join(u'|').toStdString();
    EXPECT_TRUE(Mapa()->ProcBezMapy().startsWith(QStringLiteral("LHC 777 nemá mapu")))
        << Mapa()->ProcBezMapy().toStdString();
    EXPECT_FALSE(Mapa()->ProcBezMapy().contains(u'\\'));
    EXPECT_FALSE(Mapa()->findChild<QLabel*>(QStringLiteral("lProcBezMapy"))->isHidden());
    m_item->LHC_KOD_Sc = 601000;
    Mapa()->RefreshMap();
    EXPECT_TRUE(Mapa()->ProcBezMapy().isEmpty());
    EXPECT_TRUE(Mapa()->findChild<QLabel*>(QStringLiteral("lProcBezMapy"))->isHidden());

    // A parcel picked on the map.
    Kavra()->SkupinaSelected = false;
    Mapa()->Kavra01Select();
    EXPECT_TRUE(Zpravy().isEmpty()) << Zpravy().join(u'|').toStdString();
}

// Without the engine's installation in its root the map stays off, and the
// tab says why over the place of the map, naming the folder as the user
// reads it.
TEST_F(MapTabTest, AMapThatCannotBeSwitchedOnIsExplained)
{
    auto* label = Mapa()->findChild<QLabel*>(QStringLiteral("lProcBezMapy"));
    ASSERT_NE(label, nullptr);
    const QString chybi = Path(QStringLiteral("nikde"));
    Mapa()->ZapniMapu(chybi, QString(), QString());
    EXPECT_FALSE(Kavra()->Active());
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->text(), Mapa()->ProcBezMapy());
    EXPECT_TRUE(
        Mapa()->ProcBezMapy().startsWith(QStringLiteral("Mapa není zapnuta: složka mapového jádra ")));
    EXPECT_TRUE(Mapa()->ProcBezMapy().contains(QDir::cleanPath(chybi)))
        << Mapa()->ProcBezMapy().toStdString();
    // A folder without the engine's scripts.
    const QString prazdna = Path(QStringLiteral("prazdna"));
    ASSERT_TRUE(QDir().mkpath(prazdna));
    Mapa()->ZapniMapu(prazdna + u'/', QString(), QString());
    EXPECT_FALSE(Kavra()->Active());
    EXPECT_TRUE(Mapa()->ProcBezMapy().contains(QStringLiteral("nejsou jeho skripty")))
        << Mapa()->ProcBezMapy().toStdString();
    EXPECT_TRUE(Mapa()->ProcBezMapy().contains(QStringLiteral("VIrera")));
    // "Přezobraz" on the map that is off leaves the reason as it is.
    const QString proc = Mapa()->ProcBezMapy();
    Mapa()->Tlacitko("btPrezobraz")->click();
    EXPECT_EQ(Mapa()->ProcBezMapy(), proc);
    EXPECT_FALSE(Mapa()->ProcBezMapy().contains(u'\\'));
}

// "Parcely" switches the parcel display through the engine's scripts: the
// map's rules draw the parts of the parcels while it is checked, once
// however often it was switched on, and not after it is unchecked.
TEST_F(ActiveMapTest, TheParcelsCheckBoxSwitchesTheParcelsInTheMapsRules)
{
    ASSERT_TRUE(Kavra()->Active());
    TInterpretScript* rules = Kavra()->Tool()->InterpretScript();
    ASSERT_NE(rules, nullptr);
    // The rules of the parcels' parts in the pass of the boundaries, with
    // the renderers they give.
    int all = 0;  // every class rule of the pass
    auto parcelRules = [rules, &all] {
        QStringList found;
        all = 0;
        std::function<void(TISInstances*)> walk = [&](TISInstances* list) {
            for (int i = 0; list && i < list->Count(); ++i) {
                TISInstance* item = list->Item(i);
                auto* rule = dynamic_cast<TISClass*>(item);
                if (!rule) continue;
                ++all;
                if (rule->ElementClassName() == QLatin1String("Tgis_ParcelaCast"))
                    found << (item->Interpret() ? item->Interpret()->ClassType().name
                                                : QStringLiteral("none"));
                walk(rule->InstancesIfAny());
            }
        };
        walk(rules->PassList(1));
        return found;
    };
    ASSERT_TRUE(parcelRules().isEmpty());
    // The boundaries, points and texts keep their rules.
    const int others = all;
    ASSERT_GT(others, 0);
    QCheckBox* parcely = Mapa()->Zaskrtavatko("cb_Parcely");
    const struct {
        bool checked;
        int rules;
    } steps[] = {{true, 1}, {false, 0}, {true, 1}};
    for (const auto& step : steps) {
        parcely->click();
        ASSERT_EQ(parcely->isChecked(), step.checked);
        const QStringList found = parcelRules();
        EXPECT_EQ(found.size(), step.rules) << found.join(u',').toStdString();
        EXPECT_EQ(all, others + step.rules);
        if (!found.isEmpty()) {
            EXPECT_EQ(found[0], QStringLiteral("Tgis_ParcelaCastInterpret"));
        }
    }
    // On once more, by the script alone: still one rule.
    Kavra()->ExecuteScript(QStringLiteral("VIRERA\\Parcely_On.oil"));
    EXPECT_EQ(parcelRules().size(), 1);
    EXPECT_TRUE(Zpravy().isEmpty()) << Zpravy().join(u'|').toStdString();
}

// The sample unit's project open on the map.
#define DX_OPEN_SAMPLE_ON_THE_MAP()                                                                          \
    do {                                                                                                     \
        ASSERT_TRUE(Kavra()->Active());                                                                      \
        m_item->LHC_KOD_Sc = 601000;                                                                         \
        ASSERT_NE(ConnectSample(), nullptr);                                                                 \
        Kavra()->LHC = 601000;                                                                               \
        Kavra()->CHeckTheForest();                                                                           \
        ASSERT_EQ(Kavra()->Error, 0);                                                                        \
    } while (false)

// "Zrušit pracovní linie" and "Zrušit uživatelská data" run the
// installation's scripts: each asks first; "Ne" keeps everything, "Ano"
// empties the working lines, or the user areas of the layer "ARE_USR" and
// of the stand groups, and nothing else; the layers stay for the editors.
TEST_F(ActiveMapTest, TheUserDataCommandsDiscardTheLinesOrTheAreasWhenTheUserSaysYes)
{
    DX_OPEN_SAMPLE_ON_THE_MAP();
    TEntity* layers = Kavra()->Layers();
    ASSERT_NE(layers, nullptr);
    auto* lines = dynamic_cast<TEntity*>(layers->FindElementName(QStringLiteral("LIN_USR")));
    ASSERT_NE(lines, nullptr);
    auto* notes = dynamic_cast<TEntity*>(layers->FindElementName(QStringLiteral("NOT_USR")));
    ASSERT_NE(notes, nullptr);
    for (double y : {0.0, 50.0}) {
        auto* line = new TPropertyGeometryElement();
        auto* shape = new TPolyLineElement();
        shape->SetCoords({{-700000, -1100000 + y}, {-699900, -1100000 + y}});
        shape->RecalculateRect();
        line->SetGeometry(shape);
        lines->AddElement(line);
    }
    notes->AddElement(new TPropertyGeometryElement());
    // User areas: two in their layer, one kept by a stand group.
    auto* userLayer = new TGeometryElementCollection();
    userLayer->SetName(QStringLiteral("ARE_USR"));
    layers->AddElement(userLayer);
    for (qint32 id : {1, 2}) {
        auto* area = new Tgis_UserAreaElement();
        area->SetUserID(id);
        userLayer->AddElement(area);
    }
    auto* standGroups = dynamic_cast<TEntity*>(
        dynamic_cast<TEntity*>(World()->ObjectModel()->FindElementName(QStringLiteral("DATA")))
            ->FindElementName(QStringLiteral("ARE_DET")));
    ASSERT_NE(standGroups, nullptr);
    ASSERT_GT(standGroups->Count(), 1);
    auto* group = dynamic_cast<Tgis_PorostniSkupina*>(standGroups->Get(1));
    ASSERT_NE(group, nullptr);
    auto* ownArea = new Tgis_UserAreaElement();
    ownArea->SetUserID(3);
    ownArea->SetSkupinaUnit(group);
    auto ownAreas = [group] {
        auto* c = dynamic_cast<TEntity*>(group->FindElementName(QStringLiteral("USER")));
        return c ? c->Count() : -1;
    };
    ASSERT_EQ(ownAreas(), 1);
    const int groups = standGroups->Count();

    QMenu* menu = Mapa()->ToolButton("b_EditUtils")->menu();
    ASSERT_NE(menu, nullptr);
    auto item = [menu](const char* name) { return menu->findChild<QAction*>(QLatin1String(name)); };
    ASSERT_NE(item("Zruitpracovnlinie1"), nullptr);
    ASSERT_NE(item("Zruituivatelskplochy1"), nullptr);
    const struct {
        const char* item;
        dx::ui::Answer answer;
        int lines, areas, own;
    } steps[] = {
        {"Zruitpracovnlinie1", dx::ui::Answer::No, 2, 2, 1},
        {"Zruituivatelskplochy1", dx::ui::Answer::Cancel, 2, 2, 1},
        {"Zruitpracovnlinie1", dx::ui::Answer::Yes, 0, 2, 1},
        {"Zruituivatelskplochy1", dx::ui::Answer::Yes, 0, 0, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.item);
        m_ui.clear();
        m_ui.queueAnswer(step.answer);
        item(step.item)->trigger();
        ProcessPendingMessages();
        EXPECT_EQ(m_ui.pendingAnswers(), 0);
        const QStringList asked = m_ui.texts(dx::ui::Interaction::Kind::AskYesNoCancel);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0],
            QLatin1String(step.item) == QLatin1String("Zruitpracovnlinie1")
                ? QStringLiteral("Zrušit všechny pracovní linie mapy?")
                : QStringLiteral("Zrušit všechny uživatelské plochy mapy?"));
        EXPECT_EQ(lines->Count(), step.lines);
        EXPECT_EQ(userLayer->Count(), step.areas);
        EXPECT_EQ(ownAreas(), step.own);
        EXPECT_TRUE(Zpravy().isEmpty()) << Zpravy().join(u'|').toStdString();
    }
    // The layers stay, and the notes and stand groups with them.
    EXPECT_EQ(layers->FindElementName(QStringLiteral("LIN_USR")), lines);
    EXPECT_EQ(layers->FindElementName(QStringLiteral("ARE_USR")), userLayer);
    EXPECT_EQ(notes->Count(), 1);
    EXPECT_EQ(standGroups->Count(), groups);
    // With no lines left nothing is asked.
    m_ui.clear();
    item("Zruitpracovnlinie1")->trigger();
    ProcessPendingMessages();
    EXPECT_TRUE(m_ui.texts(dx::ui::Interaction::Kind::AskYesNoCancel).isEmpty());
}

// Script dialogs shown to a test that acts as their user.
struct TUserForms : FakeScriptFormFactory {
    std::function<void(FakeDialogForm&)> user;
    std::unique_ptr<TDialogForm> CreateDialogForm() override
    {
        std::unique_ptr<TDialogForm> form = FakeScriptFormFactory::CreateDialogForm();
        static_cast<FakeDialogForm*>(form.get())->user = user;
        return form;
    }
};

// The control of a script dialog's tool of that name.
FakeScriptControl* DialogControl(FakeDialogForm& form, const char* name)
{
    auto* dialog = dynamic_cast<TTechnology*>(form.tool);
    TEntity* tools = dialog ? dialog->Tools() : nullptr;
    auto* control
        = tools ? dynamic_cast<TControlTool*>(tools->FindElementName(QLatin1String(name))) : nullptr;
    return control ? dynamic_cast<FakeScriptControl*>(control->Control()) : nullptr;
}

// The map's layers moved and copied through the dialog of the installation's
// script: on top (drawn last), to the bottom, and a copy named after the
// layer that shows the same map objects; "Storno" changes nothing.
TEST_F(ActiveMapTest, TheLayersOfTheMapAreMovedAndCopiedThroughTheirDialog)
{
    DX_OPEN_SAMPLE_ON_THE_MAP();
    TEntity* layers = Kavra()->Layers();
    ASSERT_NE(layers, nullptr);
    auto names = [layers] {
        QStringList n;
        for (int i = 0; i < layers->Count(); ++i) n << layers->Get(i)->GetName();
        return n;
    };
    const QStringList before = names();
    ASSERT_GE(before.size(), 3);
    ASSERT_TRUE(before.contains(QStringLiteral("Linie")));
    ASSERT_NE(before.first(), QStringLiteral("Linie"));
    ASSERT_NE(before.last(), QStringLiteral("Linie"));
    TUserForms forms;
    QAction* setup
        = Mapa()->findChild<QAction*>(QStringLiteral("Dalkomplikovanfunkcemapyjakopesunyakoprovnvrstev1"));
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(setup->isEnabled());
    auto run = [&](const QString& layer, int operation, int result) {
        QStringList offered;
        forms.dialogs = 0;
        forms.user = [&](FakeDialogForm& form) {
            FakeScriptControl* list = DialogControl(form, "Vrstvy");
            FakeScriptControl* choice = DialogControl(form, "Operace");
            ASSERT_NE(list, nullptr);
            ASSERT_NE(choice, nullptr);
            offered = list->items;
            EXPECT_EQ(choice->items,
                QStringList({QStringLiteral("Přesunout navrch"), QStringLiteral("Přesunout dospod"),
                    QStringLiteral("Kopírovat")}));
            list->SetItemIndex(int(list->items.indexOf(layer)));
            choice->SetItemIndex(operation);
            form.modalResult = result;
        };
        setup->trigger();
        ProcessPendingMessages();
        EXPECT_EQ(forms.dialogs, 1);
        return offered;
    };
    // The dialog lists the layers in their order; "Storno" leaves them so.
    EXPECT_EQ(run(QStringLiteral("Linie"), 0, 2), before);
    EXPECT_EQ(names(), before);
    QStringList expected = before;
    expected.removeAll(QStringLiteral("Linie"));
    expected << QStringLiteral("Linie");
    run(QStringLiteral("Linie"), 0, 1);
    EXPECT_EQ(names(), expected);
    expected.removeAll(QStringLiteral("Linie"));
    expected.prepend(QStringLiteral("Linie"));
    run(QStringLiteral("Linie"), 1, 1);
    EXPECT_EQ(names(), expected);
    // The copy: the same objects, the layer it copies untouched.
    auto* stands = dynamic_cast<TEntity*>(layers->FindElementName(QStringLiteral("Porosty")));
    ASSERT_NE(stands, nullptr);
    ASSERT_GT(stands->Count(), 0);
    const int count = stands->Count();
    run(QStringLiteral("Porosty"), 2, 1);
    expected << QStringLiteral("Porosty_kopie");
    EXPECT_EQ(names(), expected);
    auto* copy = dynamic_cast<TEntity*>(layers->FindElementName(QStringLiteral("Porosty_kopie")));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, stands);
    ASSERT_EQ(copy->Count(), count);
    EXPECT_EQ(stands->Count(), count);
    EXPECT_EQ(copy->Get(0), stands->Get(0));
    EXPECT_EQ(copy->Get(count - 1), stands->Get(count - 1));
    // Nothing that the move needed meanwhile is left in the model.
    EXPECT_EQ(World()->ObjectModel()->FindElementName(QStringLiteral("MAPSETUP_PORADI")), nullptr);
    EXPECT_TRUE(Zpravy().isEmpty()) << Zpravy().join(u'|').toStdString();
}

// The cadastres' setup ("Nastav" of the parcels) lists the registry's
// cadastres, the loaded ones checked; the one the user checks is read from
// its data file in the project folder and gives the shapes of its parcels'
// parts to the data's parcel model, whose part keeps its registered area;
// the parcel pick then finds the part, which it did not before; unchecked,
// the cadastre's shapes go again. A cadastre of one parcel of two parts
// (squares of 40 m in the middle of a stand group of the sample's map), the
// second part unknown to the data.
TEST_F(ActiveMapTest, TheCadastresSetupLoadsTheCheckedCadastreForTheParcelPick)
{
    DX_OPEN_SAMPLE_ON_THE_MAP();
    TObjectModel* model = World()->ObjectModel();
    auto* data = dynamic_cast<TEntity*>(model->FindElementName(QStringLiteral("DATA")));
    ASSERT_NE(data, nullptr);
    auto* parcels = data->FindChild<Tgis_ParcelModel>();
    ASSERT_NE(parcels, nullptr);
    auto* standGroups = dynamic_cast<TEntity*>(data->FindElementName(QStringLiteral("ARE_DET")));
    ASSERT_NE(standGroups, nullptr);
    auto* group = dynamic_cast<TRectEntity*>(standGroups->Get(0));
    ASSERT_NE(group, nullptr);
    const double cx = (group->DoubleRect().MinX + group->DoubleRect().MaxX) / 2;
    const double cy = (group->DoubleRect().MinY + group->DoubleRect().MaxY) / 2;
    auto square = [](double x, double y) {
        auto* a = new TAreaElement();
        a->SetCoords({{x, y}, {x, y + 40}, {x + 40, y + 40}, {x + 40, y}, {x, y}});
        a->RecalculateRect();
        return a;
    };
    constexpr qint32 kArea = 777001;
    // The data know the parcel's first part, without a shape.
    Tgis_ParcelaCast* known
        = parcels->CreateKatastrCislo(kArea)->CreateParcelaCislo(12, 3, 0, nullptr)->CreateParcastID("A");
    known->Vymera = 0.16;
    {
        Tgis_ParcelModel map;
        map.SetName(QStringLiteral("KATASTR"));
        Tgis_Parcela* parcel = map.CreateKatastrCislo(kArea)->CreateParcelaCislo(12, 3, 0, nullptr);
        parcel->CreateParcastID("A")->SetGeometry(square(cx - 20, cy - 20));
        parcel->CreateParcastID("B")->SetGeometry(square(cx + 40, cy - 20));
        SaveModelFileInPlace(&map, m_mapRoot + QStringLiteral("PROJEKTY/KATASTR_777001.kvr"));
    }
    auto* registry = dynamic_cast<TKavra01Projects*>(model->FindElementName(QStringLiteral("PROJECTS")));
    ASSERT_NE(registry, nullptr);
    TKavra01KatastrInfo* entry = registry->NewKatastrInfo();
    entry->SetKatastrNumber(kArea);
    entry->ProjectName = QStringLiteral("KATASTR_777001.kvr");
    auto* main = dynamic_cast<TMainTool*>(World()->MainTool());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetPropertyStringByName(QStringLiteral("LoadedKatastrs")), QString());

    Mapa()->Zaskrtavatko("cb_Parcely")->click();
    ASSERT_TRUE(Mapa()->ToolButton("b_SelectPar")->isEnabled());
    QPushButton* setup = Mapa()->Tlacitko("b_ParcelySetup");
    ASSERT_TRUE(setup->isEnabled());
    // The index the parcel pick and the side panel look parcels up by.
    TParcelPartIndex pick;
    EXPECT_EQ(pick.FindAt(parcels, cx, cy), nullptr);

    TUserForms forms;
    auto run = [&](bool check, int result) {
        QStringList offered;
        QList<bool> checked;
        forms.dialogs = 0;
        forms.user = [&](FakeDialogForm& form) {
            FakeScriptControl* list = DialogControl(form, "Seznam");
            ASSERT_NE(list, nullptr);
            offered = list->items;
            for (int i = 0; i < list->ItemCount(); ++i) checked << list->ItemChecked(i);
            const int at = int(list->items.indexOf(QStringLiteral("777001")));
            if (at >= 0) list->SetItemChecked(at, check);
            form.modalResult = result;
        };
        setup->click();
        ProcessPendingMessages();
        EXPECT_EQ(forms.dialogs, 1);
        return std::pair(offered, checked);
    };
    // Checked but left by "Storno": nothing read.
    auto [offered, checked] = run(true, 2);
    EXPECT_EQ(offered, QStringList({QStringLiteral("777001")}));
    EXPECT_EQ(checked, QList<bool>({false}));
    EXPECT_EQ(known->GetGeometry(), nullptr);
    // Checked and confirmed: read.
    run(true, 1);
    ASSERT_NE(known->GetGeometry(), nullptr);
    EXPECT_NEAR(known->GetPlocha(), 1600.0, 1e-6);
    EXPECT_DOUBLE_EQ(known->Vymera, 0.16);
    Tgis_Katastr* area = parcels->GetKatastrCislo(kArea);
    ASSERT_NE(area, nullptr);
    Tgis_Parcela* parcel = area->GetParcelaCislo(12, 3, -1);
    ASSERT_NE(parcel, nullptr);
    ASSERT_EQ(parcel->PartCount(), 2);
    ASSERT_NE(parcel->GetParcastID("B"), nullptr);
    EXPECT_DOUBLE_EQ(parcel->GetParcastID("B")->DoubleRect().MinX, cx + 40);
    EXPECT_EQ(main->GetPropertyStringByName(QStringLiteral("LoadedKatastrs")), QStringLiteral("777001"));
    auto* work = dynamic_cast<TEntity*>(model->FindElementName(QStringLiteral("WORK")));
    EXPECT_TRUE(!work || work->Count() == 0);
    // The pick finds the part now, and nothing beside the parcel.
    EXPECT_EQ(pick.FindAt(parcels, cx, cy), known);
    EXPECT_EQ(pick.FindAt(parcels, cx + 50, cy), parcel->GetParcastID("B"));
    EXPECT_EQ(pick.FindAt(parcels, cx - 30, cy), nullptr);
    // Shown checked the next time; unchecked, the shapes go, the parcel
    // with its parts stays.
    std::tie(offered, checked) = run(false, 1);
    EXPECT_EQ(checked, QList<bool>({true}));
    EXPECT_EQ(known->GetGeometry(), nullptr);
    EXPECT_EQ(parcel->PartCount(), 2);
    EXPECT_EQ(main->GetPropertyStringByName(QStringLiteral("LoadedKatastrs")), QString());
    EXPECT_EQ(pick.FindAt(parcels, cx, cy), nullptr);
    EXPECT_TRUE(Zpravy().isEmpty()) << Zpravy().join(u'|').toStdString();
}

// "Další funkce" offers the user data's functions in a small dialog: the
// one chosen and confirmed runs, and asks in its own window first (the
// confirmation, answered "Ano" here); "Storno" runs none.
TEST_F(ActiveMapTest, TheFurtherFunctionsDialogRunsTheChosenFunction)
{
    DX_OPEN_SAMPLE_ON_THE_MAP();
    auto* lines = dynamic_cast<TEntity*>(Kavra()->Layers()->FindElementName(QStringLiteral("LIN_USR")));
    ASSERT_NE(lines, nullptr);
    lines->AddElement(new TPropertyGeometryElement());
    TUserForms forms;
    QStringList confirmed;
    auto choose = [&](int function, int result) {
        forms.dialogs = 0;
        forms.user = [&confirmed, function, result](FakeDialogForm& form) {
            if (auto* question = dynamic_cast<TKavraConfirmDialog*>(form.tool)) {
                confirmed << question->Text();
                form.modalResult = 1;
                return;
            }
            FakeScriptControl* functions = DialogControl(form, "Funkce");
            ASSERT_NE(functions, nullptr);
            EXPECT_EQ(functions->items,
                QStringList(
                    {QStringLiteral("Zrušit pracovní linie"), QStringLiteral("Zrušit uživatelská data")}));
            functions->SetItemIndex(function);
            form.modalResult = result;
        };
        Mapa()->ToolButton("b_EditUtils")->click();
        ProcessPendingMessages();
    };
    choose(0, 2);
    EXPECT_EQ(forms.dialogs, 1);
    EXPECT_EQ(lines->Count(), 1);
    EXPECT_TRUE(confirmed.isEmpty());
    choose(0, 1);
    EXPECT_EQ(forms.dialogs, 2);
    EXPECT_EQ(lines->Count(), 0);
    EXPECT_EQ(confirmed, QStringList({QStringLiteral("Zrušit všechny pracovní linie mapy?")}));
    EXPECT_TRUE(m_ui.texts(dx::ui::Interaction::Kind::AskYesNoCancel).isEmpty());
    EXPECT_TRUE(Zpravy().isEmpty()) << Zpravy().join(u'|').toStdString();
}

// The scripts of the two greyed commands work when run: the loading in the
// view loads every cadastre of the registry, the definition of the user
// items adds the typed name to "USR_PROPS" and an empty one nothing.
TEST_F(ActiveMapTest, TheScriptsOfTheGreyedCommandsWorkWhenRun)
{
    DX_OPEN_SAMPLE_ON_THE_MAP();
    TObjectModel* model = World()->ObjectModel();
    auto* registry = dynamic_cast<TKavra01Projects*>(model->FindElementName(QStringLiteral("PROJECTS")));
    ASSERT_NE(registry, nullptr);
    for (qint32 area : {777011, 777012}) {
        Tgis_ParcelModel map;
        map.SetName(QStringLiteral("KATASTR"));
        auto* shape = new TAreaElement();
        const double x = area == 777011 ? 0 : 100;
        shape->SetCoords({{x, 0}, {x, 10}, {x + 10, 10}, {x + 10, 0}, {x, 0}});
        shape->RecalculateRect();
        map.CreateKatastrCislo(area)
            ->CreateParcelaCislo(1, 0, 0, nullptr)
            ->CreateParcastID("A")
            ->SetGeometry(shape);
        const QString file = QStringLiteral("KATASTR_%1.kvr").arg(area);
        SaveModelFileInPlace(&map, m_mapRoot + QStringLiteral("PROJEKTY/") + file);
        TKavra01KatastrInfo* entry = registry->NewKatastrInfo();
        entry->SetKatastrNumber(area);
        entry->ProjectName = file;
    }
    Kavra()->ExecuteScript(QStringLiteral("VIRERA\\Katastr_Load AllForView.oil"));
    ProcessPendingMessages();
    auto* main = dynamic_cast<TMainTool*>(World()->MainTool());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(
        main->GetPropertyStringByName(QStringLiteral("LoadedKatastrs")), QStringLiteral("777011,777012"));

    TUserForms forms;
    for (const char* typed : {"Vlastník", ""}) {
        forms.user = [typed](FakeDialogForm& form) {
            FakeScriptControl* edit = DialogControl(form, "Polozka");
            ASSERT_NE(edit, nullptr);
            edit->SetText(QString::fromUtf8(typed));
            form.modalResult = 1;
        };
        Kavra()->ExecuteScript(QStringLiteral("VIRERA\\USR_DefProps.oil"));
        ProcessPendingMessages();
    }
    auto* items = dynamic_cast<TStringListElement*>(model->FindElementName(QStringLiteral("USR_PROPS")));
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->Count(), 1);
    EXPECT_EQ(items->GetValuesString(), QStringLiteral("Vlastník"));
    EXPECT_TRUE(Zpravy().isEmpty()) << Zpravy().join(u'|').toStdString();
}

// A registered cadastre whose data file is gone: checked in the setup, the
// user is told that it could not be read, and it does not count as loaded.
TEST_F(ActiveMapTest, ACadastreWhoseFileIsGoneIsToldAndNotLoaded)
{
    DX_OPEN_SAMPLE_ON_THE_MAP();
    auto* registry = dynamic_cast<TKavra01Projects*>(
        World()->ObjectModel()->FindElementName(QStringLiteral("PROJECTS")));
    ASSERT_NE(registry, nullptr);
    TKavra01KatastrInfo* entry = registry->NewKatastrInfo();
    entry->SetKatastrNumber(777004);
    entry->ProjectName = QStringLiteral("KATASTR_777004.kvr");
    ASSERT_FALSE(QFileInfo::exists(m_mapRoot + QStringLiteral("PROJEKTY/KATASTR_777004.kvr")));
    Mapa()->Zaskrtavatko("cb_Parcely")->click();
    TUserForms forms;
    forms.user = [](FakeDialogForm& form) {
        FakeScriptControl* list = DialogControl(form, "Seznam");
        ASSERT_NE(list, nullptr);
        const int at = int(list->items.indexOf(QStringLiteral("777004")));
        ASSERT_GE(at, 0);
        list->SetItemChecked(at, true);
        form.modalResult = 1;
    };
    m_ui.clear();
    Mapa()->Tlacitko("b_ParcelySetup")->click();
    ProcessPendingMessages();
    EXPECT_EQ(forms.dialogs, 1);
    EXPECT_EQ(Zpravy(), QStringList({QStringLiteral("Při načítání dat Katastru došlo k Chybě")}));
    auto* main = dynamic_cast<TMainTool*>(World()->MainTool());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetPropertyStringByName(QStringLiteral("LoadedKatastrs")), QString());
}

// Without a window to show it in (nobody sees the list), the confirmed
// setup of the cadastres unloads nothing.
TEST_F(ActiveMapTest, ACadastresSetupWithoutItsListChangesNothing)
{
    DX_OPEN_SAMPLE_ON_THE_MAP();
    auto* data = dynamic_cast<TEntity*>(World()->ObjectModel()->FindElementName(QStringLiteral("DATA")));
    ASSERT_NE(data, nullptr);
    auto* parcels = data->FindChild<Tgis_ParcelModel>();
    ASSERT_NE(parcels, nullptr);
    Tgis_ParcelaCast* part
        = parcels->CreateKatastrCislo(777002)->CreateParcelaCislo(1, 0, 0, nullptr)->CreateParcastID("A");
    auto* shape = new TAreaElement();
    shape->SetCoords({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
    shape->RecalculateRect();
    part->SetGeometry(shape);
    auto* registry = dynamic_cast<TKavra01Projects*>(
        World()->ObjectModel()->FindElementName(QStringLiteral("PROJECTS")));
    ASSERT_NE(registry, nullptr);
    registry->NewKatastrInfo()->SetKatastrNumber(777002);
    Mapa()->Zaskrtavatko("cb_Parcely")->click();
    m_ui.queueYesNo(true);
    Mapa()->Tlacitko("b_ParcelySetup")->click();
    ProcessPendingMessages();
    EXPECT_EQ(m_ui.pendingAnswers(), 0);
    EXPECT_EQ(part->GetGeometry(), shape);
}

// With the owners tab shown, the owners are loaded from the forest data, the
// owner of the current stand becomes the current owner with the stand as
// its current entry, and its stands fill "Select_Majitel", which the
// engine's script gives its yellow; a unit with one owner leaves the old
// selection, and an owner that lacks the current stand is told.
TEST_F(ActiveMapTest, TheOwnerOfTheCurrentStandFillsTheOwnersSelection)
{
    ASSERT_TRUE(Kavra()->Active());
    m_item->LHC_KOD_Sc = 601000;
    TLesniCelek* celek = ConnectSample();
    Kavra()->LHC = 601000;
    Kavra()->CHeckTheForest();
    ASSERT_EQ(Kavra()->Error, 0);
    m_window->PageControl1->SetPageVisible(m_window->TabSMajit, true);
    Mapa()->cbVyrez()->setEditText(QStringLiteral("Skupiny"));
    TPorost* porost = celek->LHC()->PorostVzdy();
    ASSERT_NE(porost, nullptr);
    const QString kod = porost->GetPropertyStringByName(QStringLiteral("MAJ_KOD"));
    Mapa()->SyncMapPosition();

    TmajetkyMN* majetky = celek->CiselKavra()->majetkyMN();
    ASSERT_GT(majetky->Count(), 1);
    auto* majetek = dynamic_cast<Tmajetky*>(majetky->AktualniPrvek());
    ASSERT_NE(majetek, nullptr);
    EXPECT_EQ(majetek->Text(Tmajetky::kMAJ_KOD_C), kod);
    TMajPoPorostechMN* porosty = majetek->MajPoPorostechMN();
    auto* zaznam = dynamic_cast<TMajPoPorostech*>(porosty->AktualniPrvek());
    ASSERT_NE(zaznam, nullptr);
    EXPECT_EQ(zaznam->POR(), porost->GetPropertyStringByName(QStringLiteral("POR")));

    // The selection: one map unit for each of the owner's stands, at the
    // stand's place.
    auto* vyber = dynamic_cast<TInterpretLayer*>(
        Kavra()->Layers()->FindElementName(QStringLiteral("Select_Majitel")));
    ASSERT_NE(vyber, nullptr);
    QStringList vybrane, ocekavane;
    for (int i = 0; i < vyber->Count(); ++i) {
        auto* jednotka = dynamic_cast<Tgis_ForestUnit*>(vyber->Get(i));
        if (!jednotka) continue;
        Tgis_Porost* p = dynamic_cast<Tgis_Porost*>(jednotka) ? dynamic_cast<Tgis_Porost*>(jednotka)
                                                              : jednotka->GetPorost();
        ASSERT_NE(p, nullptr);
        vybrane << QStringLiteral("%1 %2 %3")
                       .arg(jednotka->GetOddeleni()->Cislo)
                       .arg(jednotka->GetDilec()->GetName(), p->GetName());
    }
    for (int i = 0; i < porosty->Count(); ++i)
        if (auto* z = dynamic_cast<TMajPoPorostech*>(porosty->Get(i)))
            ocekavane << QStringLiteral("%1 %2 %3").arg(z->m_c.FODD).arg(z->DIL(), z->POR());
    vybrane.sort();
    ocekavane.sort();
    EXPECT_GT(ocekavane.size(), 1);
    EXPECT_EQ(vybrane, ocekavane);
    // The engine's script gave the selection its renderer and colour.
    ASSERT_NE(vyber->Interpret(), nullptr);
    EXPECT_TRUE(vyber->UseColor());
    EXPECT_EQ(vyber->Color(), 0x00FFFF);
    EXPECT_TRUE(Zpravy().isEmpty()) << Zpravy().join(u'|').toStdString();

    // The owner without the current stand: told, the selection is that
    // owner's.
    porosty->FreeElement(zaznam);
    const int zbyva = porosty->Count();
    majetky->SetAktualniPrvek(nullptr);
    Mapa()->SyncMapPosition();
    ASSERT_EQ(Zpravy().size(), 1);
    EXPECT_TRUE(Zpravy()[0].startsWith(QStringLiteral("V majiteli \"") + kod + QStringLiteral("\"")));
    EXPECT_TRUE(Zpravy()[0].endsWith(QStringLiteral("\" nebyl nalezen aktuální porost nebo drevina. \"\"")));
    EXPECT_EQ(majetky->AktualniPrvek(), majetek);
    EXPECT_EQ(vyber->Count() - 1, zbyva);  // the renderer is a child too

    // One owner only: nothing selected, nothing cleared.
    while (majetky->Count() > 1) majetky->FreeElement(majetky->Get(majetky->Count() - 1));
    m_ui.clear();
    const int pred = vyber->Count();
    Mapa()->SyncMapPosition();
    EXPECT_EQ(majetky->Count(), 1);
    EXPECT_EQ(vyber->Count(), pred);
}

}  // namespace

namespace {

// The unit list's map folder: its kind by what it holds, the old extents
// dropped for a known map, the folder kept with an empty kind when it holds
// none; no choice detaches the map only when the user says so. The
// contour-line folder is taken only when one is chosen.
TEST_F(MapTabTest, TheUnitListEntryTakesItsMapAndContourFolders)
{
    m_list->SetAktualniPrvek(m_item);
    const QString pomDat = Path(QStringLiteral("pomdat"));
    QDir().mkpath(pomDat);
    auto folder = [this](const char* name, const char* file) {
        const QString dir = Path(QLatin1String(name));
        QDir().mkpath(dir);
        if (file) {
            QFile f(dir + u'/' + QLatin1String(file));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        return dir;
    };
    struct Case {
        const char* name;
        std::optional<QString> chosen;
        std::optional<bool> detach;  // the answer to the question after no choice
        QString map, kind;
        const char* message;
        bool extentsDropped;
    };
    const QString kavra = folder("kavra", "MAPA.KVR");
    const QString orvik = folder("orvik", "P0110.DBF");
    const QString prazdny = folder("prazdny", nullptr);
    const Case cases[] = {
        {"a map of the engine", kavra, std::nullopt, kavra, "Kavra", nullptr, true},
        {"an exchange map", orvik, std::nullopt, orvik, "Orvik", nullptr, true},
        {"no map", prazdny, std::nullopt, prazdny, "", "Vybraný adresář neobsahuje mapu lhp!", false},
        {"no choice, kept", std::nullopt, false, "stará", "Kavra", nullptr, false},
        {"no choice, detached", std::nullopt, true, "", "", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_ui.clear();
        m_item->AdresarPomDat_SC = pomDat;
        m_item->AdresarSpolecnychPomDat_SC.clear();
        m_item->AdresarMapy_SC = QStringLiteral("stará");
        m_item->TypMapyLHP_St_SC = QStringLiteral("Kavra");
        m_item->SouvisleZobrazeni_SC = true;
        QFile extents(pomDat + QStringLiteral("/Obdelni.Kvr"));
        ASSERT_TRUE(extents.open(QIODevice::WriteOnly));
        extents.close();
        m_ui.queueInput(c.chosen);
        if (c.detach) m_ui.queueYesNo(*c.detach);
        Mapa()->ButZmenMapuClick();
        EXPECT_EQ(m_item->AdresarMapy_SC, c.map);
        EXPECT_EQ(m_item->TypMapyLHP_St_SC, c.kind);
        EXPECT_EQ(Zpravy(), c.message ? QStringList {QString::fromUtf8(c.message)} : QStringList());
        EXPECT_EQ(QFileInfo::exists(pomDat + QStringLiteral("/Obdelni.Kvr")), !c.extentsDropped);
        EXPECT_EQ(m_item->SouvisleZobrazeni_SC, !c.extentsDropped);
        if (c.extentsDropped) {
            EXPECT_EQ(m_item->AdresarSpolecnychPomDat_SC, pomDat);
        }
        EXPECT_EQ(m_ui.pendingAnswers(), 0);
    }

    m_item->AdresarVrstevnic_SC = QStringLiteral("vrstevnice");
    m_ui.queueInput(std::nullopt);
    Mapa()->ButZmenVrsClick();
    EXPECT_EQ(m_item->AdresarVrstevnic_SC, QStringLiteral("vrstevnice"));
    m_ui.queueInput(kavra);
    Mapa()->ButZmenVrsClick();
    EXPECT_EQ(m_item->AdresarVrstevnic_SC, kavra);
}

// ---- printing the map ----

TEST(MapSheetTexts, OwnerNamesAreShortenedAtABlank)
{
    const QString blank60 = QString(59, QLatin1Char('a')) + QLatin1Char(' ') + QString(20, QLatin1Char('b'));
    const QString noBlank = QString(80, QLatin1Char('c'));
    const QString late = QString(74, QLatin1Char('d')) + QLatin1Char(' ') + QString(5, QLatin1Char('e'));
    const QString at73 = QString(72, QLatin1Char('f')) + QLatin1Char(' ') + QString(7, QLatin1Char('g'));
    struct Case {
        QString name;
        QString shown;
    } cases[] = {
        {QString(), QStringLiteral("-")},
        {QStringLiteral("   "), QStringLiteral("-")},
        {QStringLiteral("Obec Lhota"), QStringLiteral("Obec Lhota")},
        {QString(76, QLatin1Char('x')), QString(76, QLatin1Char('x'))},
        {blank60, QString(59, QLatin1Char('a')) + QStringLiteral(" ...")},
        {noBlank, QString(72, QLatin1Char('c')) + QStringLiteral(" ...")},
        {late, QString(72, QLatin1Char('d')) + QStringLiteral(" ...")},
        {at73, QString(72, QLatin1Char('f')) + QStringLiteral(" ...")},
    };
    for (const Case& c : cases) EXPECT_EQ(JmenoVlastnikaDoMapy(c.name), c.shown) << c.name.toStdString();
}

TEST(MapSheetTexts, TheFrameScaleIsRoundedUpUnlessTheZoomChoiceIsTheScale)
{
    struct Case {
        double scale;
        const char* choice;
        double printed;
    } cases[] = {
        {7500, "Skupiny", 10000},
        {7500, "Měřítka", 7500},
        {7500, " Měřítka ", 7500},
        {30000, "Skupiny", 30000},
        {25000, "Porostu", 25000},
        {1000, "Dilce", 5000},
        {5000.05, "Skupiny", 5000.05},
        {5000.2, "Skupiny", 10000},
        {10000.05, "Oddeleni", 10000.05},
        {12000, "Skupiny", 25000},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(MeritkoRamecku(c.scale, QString::fromUtf8(c.choice)), c.printed)
            << c.scale << " " << c.choice;
}

TEST_F(MapTabTest, ThePrintCommandsDropDownFromTheMapsPrintButton)
{
    auto* button = Mapa()->ToolButton("ToolButton20");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Tisk Mapy"));
    ASSERT_EQ(button->menu(), m_window->PopupPrint);
    QStringList items;
    for (QAction* a : m_window->PopupPrint->actions())
        items << a->objectName() + QLatin1Char('=') + a->text();
    EXPECT_EQ(items,
        (QStringList {QStringLiteral("iskmapypodleablony1=Tisk mapy podle šablony"),
            QStringLiteral("Rychltiskbezrozvren1=Rychlý tisk bez rozvržení"),
            QStringLiteral("iskKnihyaMapy1=Tisk Knihy a Mapy")}));
    // The map is off here: the commands change nothing and raise nothing.
    m_window->iskmapypodleablony1->trigger();
    m_window->Rychltiskbezrozvren1->trigger();
    EXPECT_NE(Kavra()->Error, 0);
}

// The template print's texts reach the engine as "MAPINFO" and the
// template's script runs; an element of another class under that name is
// replaced; the frame print rounds the map's scale and names its own
// template.
TEST_F(ActiveMapTest, TheTemplatePrintHandsTheSheetTextsToTheEnginesScript)
{
    ASSERT_TRUE(Kavra()->Active());
    m_item->LHC_KOD_Sc = 601000;
    TLesniCelek* celek = ConnectSample();
    const QString templates = dx::paths::besideProgram(QStringLiteral("Template"));
    ASSERT_TRUE(QDir().mkpath(templates));
    // The test's templates mark in MAPINFO that they ran.
    for (const char* name : {"Map.oil", "Ramecek.oil"}) {
        QFile f(templates + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("WORLD.ObjectModel.FINDELEMENTBYNAME(MAPINFO).NextNameIsValue = \"Hotovo=");
        f.write(name);
        f.write("\"\r\n");
    }
    auto* other = new TStringElement();
    other->SetName(QStringLiteral("MAPINFO"));
    World()->ObjectModel()->AddElement(other);

    Mapa()->ToolButton("ToolButton20")->click();
    auto* info = dynamic_cast<TStringListElement*>(
        World()->ObjectModel()->FindElementName(QStringLiteral("MAPINFO")));
    ASSERT_NE(info, nullptr);
    TLHC* lhc = celek->LHC();
    TPorost* porost = lhc->PorostVzdy();
    ASSERT_NE(porost, nullptr);
    const QString owner = porost->GetPropertyStringByName(QStringLiteral("MAJ_NAZ"));
    const QStringList expected {
        QStringLiteral("MSD=") + templates + QStringLiteral("/Map.msd"),
        QStringLiteral("MapName= ") + Mapa()->cbMaps()->currentText(),
        QStringLiteral("LHCName= ") + lhc->GetPropertyStringByName(QStringLiteral("LHC_NAZ"))
            + QStringLiteral(", LHC: 601000"),
        QStringLiteral("Platnost= od ") + lhc->GetPropertyStringByName(QStringLiteral("LHP_OD"))
            + QStringLiteral(" do ") + lhc->GetPropertyStringByName(QStringLiteral("LHP_DO")),
        QStringLiteral("Vlastnik=") + porost->GetPropertyStringByName(QStringLiteral("MAJ_KOD")),
        QStringLiteral("VlastnikName=") + JmenoVlastnikaDoMapy(owner),
    };
    // A unit of one owner: no note.
    EXPECT_EQ(Mapa()->RadkyMapInfo(), expected);
    // In MAPINFO as name=value items (the element's own reading of them),
    // and the template's script ran after them.
    ASSERT_EQ(info->Count(), 7);
    EXPECT_EQ(info->GetStringByName(QStringLiteral("MSD")), templates + QStringLiteral("/Map.msd"));
    EXPECT_EQ(info->GetStringByName(QStringLiteral("LHCName")),
        lhc->GetPropertyStringByName(QStringLiteral("LHC_NAZ")) + QStringLiteral(", LHC: 601000"));
    EXPECT_EQ(info->GetStringByName(QStringLiteral("VlastnikName")), JmenoVlastnikaDoMapy(owner).trimmed());
    EXPECT_EQ(info->GetNameAtIndex(6), QStringLiteral("Hotovo"));
    EXPECT_EQ(info->GetString(6), QStringLiteral("Map.oil"));

    Kavra()->SetScale(7500);
    Mapa()->cbVyrez()->setEditText(QStringLiteral("Skupiny"));
    Mapa()->TiskMapRamMuj();
    EXPECT_NEAR(Kavra()->Scale(), 10000, 1e-6);
    ASSERT_EQ(info->Count(), 2);
    EXPECT_EQ(info->GetStringByName(QStringLiteral("MSD")), templates + QStringLiteral("/Ramecek.msd"));
    EXPECT_EQ(info->GetString(1), QStringLiteral("Ramecek.oil"));
    // Without a window tool "mm" the frame prints nothing.
    EXPECT_FALSE(Kavra()->PrintToolOnPage(QStringLiteral("mm")));
}

// The sample unit connected and shown closer in than the small frame of
// the test shows it, so that the stand groups fill a printed page.
class ShownUnitTest : public ActiveMapTest {
protected:
    void SetUp() override
    {
        ActiveMapTest::SetUp();
        ASSERT_TRUE(Kavra()->Active());
        m_item->LHC_KOD_Sc = 601000;
        ConnectSample();
        Mapa()->resize(1330, 560);
        Mapa()->layout()->activate();
        Mapa()->cbVyrez()->setEditText(QStringLiteral("Oddeleni"));
        Mapa()->Vstup();
        ASSERT_EQ(Kavra()->Error, 0);
        Kavra()->SetScale(Kavra()->Scale() / 4);
    }
    // The stand groups' colours on the page: pixels far from grey.
    static int Coloured(const QImage& page)
    {
        int n = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                n += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 40;
            }
        return n;
    }
};

// "Rychlý tisk bez rozvržení": what the map shows goes to the printer the
// print dialog chooses, here a PDF file: one page with the stand groups'
// colours on it.
TEST_F(ShownUnitTest, TheQuickPrintPrintsWhatTheMapShowsIntoPdf)
{
    SKIP_WITHOUT_POPPLER();
    const QString pdf = Path(QStringLiteral("rychly.pdf"));
    TPrintDialog previous = SetPrintDialog([pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    m_window->Rychltiskbezrozvren1->trigger();
    ProcessPendingMessages();
    SetPrintDialog(std::move(previous));
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(canvastest::PdfInfoField(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
    const QImage page = canvastest::PdfPageImage(pdf, 1, 40, Path(QStringLiteral("rychly")));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(Coloured(page), page.width() * page.height() / 10) << "the stand groups' colours on the page";
    EXPECT_FALSE(GetGlobalPrinter().Printing());
}

// The installation's template prints the connected unit's map: the sheet
// with the unit's texts and the view of what the map shows, through the
// print dialog (the user says yes) into the PDF file the system's print
// dialog names.
class TemplatePrintTest : public ShownUnitTest {
protected:
    void SetUp() override
    {
        ShownUnitTest::SetUp();
        if (HasFatalFailure()) return;
        const QString templates = dx::paths::besideProgram(QStringLiteral("Template"));
        ASSERT_TRUE(QDir().mkpath(templates));
        for (const char* name : {"Map.oil", "Map.msd", "Ramecek.oil", "Ramecek.msd"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(DX_PRINT_TEMPLATES "/") + QLatin1String(name),
                templates + QLatin1Char('/') + QLatin1String(name)))
                << name;
    }
};

// The print tool's dialog drawing its preview as the plain one does; the
// picture the user saw is kept.
struct TSeenForm : TPlainPrintDialogForm {
    int ShowModal() override
    {
        const int result = TPlainPrintDialogForm::ShowModal();
        seen = ImageBitmap()->copy();
        return result;
    }
    static inline QImage seen;
};

TEST_F(TemplatePrintTest, TheTemplatePrintPrintsTheUnitsMapIntoPdf)
{
    SKIP_WITHOUT_POPPLER();
    const QString pdf = Path(QStringLiteral("sablona.pdf"));
    TPrintDialog previous = SetPrintDialog([pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    // The print tool's dialog as the plain one draws its preview, the
    // picture kept as the user saw it.
    TSeenForm::seen = QImage();
    TPrintDialogFormFactory previousForm
        = SetPrintDialogFormFactory([] { return std::make_unique<TSeenForm>(); });
    m_ui.queueYesNo(true);  // "Tisk" in the print tool's dialog
    Mapa()->ToolButton("ToolButton20")->click();
    ProcessPendingMessages();
    SetPrintDialogFormFactory(std::move(previousForm));
    SetPrintDialog(std::move(previous));
    // The preview shows the sheet as it will print at the dialog's scale of
    // 1 : 1: the map's stand groups in their colours, not an empty page.
    ASSERT_FALSE(TSeenForm::seen.isNull());
    EXPECT_TRUE(TSeenForm::seen.save(QStringLiteral("map-template-preview.png")));
    EXPECT_GT(Coloured(TSeenForm::seen), TSeenForm::seen.width() * TSeenForm::seen.height() / 20)
        << "the preview's page holds no map";
    for (const QString& m : Zpravy())
        EXPECT_FALSE(m.startsWith(QLatin1String("Problémy"))) << m.toStdString();
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(canvastest::PdfInfoField(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
    const QString text = canvastest::PdfText(pdf, 1, 1);
    TLHC* lhc = m_window->LesniCelek->LHC();
    EXPECT_TRUE(text.contains(
        lhc->GetPropertyStringByName(QStringLiteral("LHC_NAZ")) + QStringLiteral(", LHC: 601000")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Platnost od"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Měřítko 1 :"))) << text.toStdString();
    const QImage page = canvastest::PdfPageImage(pdf, 1, 40, Path(QStringLiteral("sablona")));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(Coloured(page), page.width() * page.height() / 10) << "the stand groups in their colours";
    // The printed sheet in the build folder, to look at.
    EXPECT_TRUE(page.save(QStringLiteral("map-template.png")));
    // What the print built is gone again; the sheet filled from the
    // template stays among the engine's map sheets.
    EXPECT_EQ(World()->WorkPlace()->FindElementName(QStringLiteral("TiskMapy")), nullptr);
    auto* sheets
        = dynamic_cast<TEntity*>(World()->ObjectModel()->FindElementName(QStringLiteral("MAPSHEETS")));
    ASSERT_NE(sheets, nullptr);
    EXPECT_EQ(sheets->ClassName(), QStringLiteral("TMapSheets"));
    ASSERT_EQ(sheets->Count(), 1);
    auto* sheet = dynamic_cast<TEntity*>(sheets->Get(0));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->ClassName(), QStringLiteral("TmapSheet"));
    EXPECT_EQ(sheet->GetName(), QStringLiteral("Mapa"));
    TElement* unitText = sheet->FindElementName(QStringLiteral("celek"));
    ASSERT_NE(unitText, nullptr);
    EXPECT_EQ(unitText->GetPropertyStringByName(QStringLiteral("Text")),
        lhc->GetPropertyStringByName(QStringLiteral("LHC_NAZ")) + QStringLiteral(", LHC: 601000"));
    TElement* view = sheet->FindElementName(QStringLiteral("MAPA"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ClassName(), QStringLiteral("TView"));
    EXPECT_NE(view->GetPropertyStringByName(QStringLiteral("Model")), QString())
        << "the view shows the map's data";

    // A second print (called off in the print tool's dialog) keeps one
    // sheet, the new one.
    const quint32 first = ElementHandle(sheet);
    m_ui.queueYesNo(false);
    Mapa()->ToolButton("ToolButton20")->click();
    ProcessPendingMessages();
    EXPECT_EQ(ElementFromHandle(first), nullptr) << "the former sheet is freed";
    ASSERT_EQ(sheets->Count(), 1);
    EXPECT_EQ(sheets->Get(0)->ClassName(), QStringLiteral("TmapSheet"));

    // The main tool's message 153 opens the explorer on them.
    TTechnology* main = World()->MainTool();
    ASSERT_NE(main, nullptr);
    const int tools = main->ToolCount();
    main->PostMsg(153, main, nullptr, false);
    // 153 posts 39, which makes the explorer.
    TTool* explorer = nullptr;
    for (int round = 0; round < 3 && !explorer; ++round) {
        ProcessPendingMessages();
        for (int i = 0; i < main->ToolCount(); ++i)
            if (main->Tool(i)->ClassName() == QLatin1String("TExplorer")) explorer = main->Tool(i);
    }
    ASSERT_NE(explorer, nullptr) << "tools before: " << tools << ", after: " << main->ToolCount();
    EXPECT_EQ(explorer->Input(), sheets);
}

TEST_F(TemplatePrintTest, TheFrameSheetPrintsOntoThePageOfTheOpenJob)
{
    SKIP_WITHOUT_POPPLER();
    const QString pdf = Path(QStringLiteral("ramecek.pdf"));
    TPrinter& printer = GetGlobalPrinter();
    printer.FileName = pdf;
    printer.BeginDoc();
    Mapa()->TiskMapaARamecekBezOdstr();
    Mapa()->TiskMapaARamecekBezOdstr();  // a second frame replaces the first "mm"
    printer.EndDoc();
    printer.FileName.clear();
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(canvastest::PdfInfoField(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
    EXPECT_TRUE(canvastest::PdfText(pdf, 1, 1).contains(QStringLiteral("Měřítko 1 :")));
    const QImage page = canvastest::PdfPageImage(pdf, 1, 40, Path(QStringLiteral("ramecek")));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(Coloured(page), page.width() * page.height() / 10) << "the stand groups in their colours";
}

}  // namespace
