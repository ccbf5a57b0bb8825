#include "app/mainwindow/mainwindow_logic_fixture_test.h"
#include "app/mainwindow/widgetbyname_test.h"
#include "gis/render/devices/textdevices.h"
#include "gis/render/registration.h"
#include "gis/render/textwindow/stdtxtform.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

namespace {

const QString kDb = QStringLiteral("DATABASE");

TEST_F(MainWindowTest, FirstStartWithoutDvxIniFillsTheListFromTheFoldersAndShutdownWritesTheDefaults)
{
    CopySampleUnit();
    TFVyrWie& w = Show();
    EXPECT_TRUE(Messages().contains(QStringLiteral("VadresarPomDatu nevidím")));
    EXPECT_EQ(Codes(), QList<qint32> {QStringLiteral(DX_SAMPLE_UNIT).toInt()});
    // The list written from the folders reads back at the next start.
    TStavSouboruSeznamu stav = TStavSouboruSeznamu::Chybi;
    std::unique_ptr<TpolozkaSeznamuCelkuMN> kept(
        NactiSouborSeznamuCelku(Root() + QStringLiteral("/PolSezCel.Kvr"), stav));
    ASSERT_EQ(stav, TStavSouboruSeznamu::Nacten);
    EXPECT_EQ(kept->Polozky().size(), 1u);
    EXPECT_EQ(IniValue(QStringLiteral("KAVRA"), QStringLiteral("CheckD4")), QStringLiteral("0"));
    EXPECT_EQ(w.PageControl1->ActivePage(), w.TabShLHC);
    // Nothing connected yet, so the header shows no compartment.
    EXPECT_FALSE(Shown(w.LabelODD));
    EXPECT_FALSE(Shown(w.ButTisk));

    m_ui.queueYesNo(false);
    w.close();
    const std::pair<const char*, const char*> expected[]
        = {{"MANAGER", "ANO"}, {"FontHospKnihy", "ARIAL"}, {"MerZobrKnihyX", "1.2"}, {"MerZobrKnihyY", "1.2"},
            {"Cesta_na_paletu", ""}, {"PrepocitavatMajetkyPriZmenePorostu", "ANO"}};
    for (auto [key, value] : expected)
        EXPECT_EQ(IniValue(kDb, QString::fromUtf8(key)), QString::fromUtf8(value)) << key;
    const QString hled = QStringLiteral("Hled_v_Majit");
    EXPECT_EQ(IniValue(hled, QStringLiteral("Prvni_hl_hodnota")), QString());
    EXPECT_EQ(IniValue(hled, QStringLiteral("Prvni_jmeno_hl_sloupecku")), QStringLiteral("MAJ_NAZ_C"));
    EXPECT_EQ(IniValue(hled, QStringLiteral("Druhe_jmeno_hl_sloupecku")), QStringLiteral("NEHLEDAT"));
    EXPECT_EQ(w.KrokUkonceni(), QStringLiteral(" 27"));
    const std::vector<Interaction> asked = m_ui.interactions(Interaction::Kind::AskYesNo);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QStringLiteral("Chcete uložit zěmny?"));
    EXPECT_EQ(asked[0].caption, QStringLiteral("Dotaz na změnu ."));
}

// Values of dvx.ini as the showing reads them.
TEST_F(MainWindowTest, ShowingReadsTheSettingsByTheirForms)
{
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        std::function<bool(TFVyrWie&)> holds;
    };
    const Case cases[] = {
        {"DATABASE", "KONTROLOVAT_SDILENI", " ano ",
            [](TFVyrWie& w) { return w.PolozkaSeznamuCelkuMN->KontrolovatSdileni(); }},
        {"DATABASE", "KONTROLOVAT_SDILENI", "ANOx",
            [](TFVyrWie& w) { return !w.PolozkaSeznamuCelkuMN->KontrolovatSdileni(); }},
        {"DATABASE", "VSeparatechVypocty", "ne",
            [](TFVyrWie& w) {
                return PrvekOkna<QLabel>(w, "LabPovZak")->text() == QStringLiteral("zakázána")
                    && PrvekOkna<QPushButton>(w, "ButVyp")->isHidden();
            }},
        {"DATABASE", "VSeparatechVypocty", "",
            [](TFVyrWie& w) {
                return PrvekOkna<QLabel>(w, "LabPovZak")->text() == QStringLiteral("povolena")
                    && !PrvekOkna<QPushButton>(w, "ButVyp")->isHidden();
            }},
        {"DATABASE", "Tridit_LHC", " dle čísla ",
            [](TFVyrWie& w) { return w.PolozkaSeznamuCelkuMN->TriditLHC == QStringLiteral("dle čísla"); }},
        {"DATABASE", "TLACITKO_PALETY", "ne", [](TFVyrWie& w) { return w.ButZmenPalet->isHidden(); }},
        {"DATABASE", "TLACITKO_PALETY", "ANO", [](TFVyrWie& w) { return !w.ButZmenPalet->isHidden(); }},
        {"DATABASE", "PrepocitavatMajetkyPriZmenePorostu", "ne",
            [](TFVyrWie& w) { return !w.PrepocitavatMajetkyPriZmenePorostu; }},
        {"DATABASE", "FontHospKnihy", "Tahoma",
            [](TFVyrWie& w) { return w.EdFontTisku->text() == QStringLiteral("Tahoma"); }},
        {"KAVRA", "LEV", "1", [](TFVyrWie& w) { return !w.CheckLHEvidence->isHidden(); }},
        {"KAVRA", "LEV", "0", [](TFVyrWie& w) { return w.CheckLHEvidence->isHidden(); }},
        // Without the key the forest records can be switched on.
        {"KAVRA", "LEV_nezadano", "", [](TFVyrWie& w) { return !w.CheckLHEvidence->isHidden(); }},
    };
    for (const Case& c : cases) {
        QFile::remove(DvxIniPath());
        Ini(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.value));
        TFVyrWie& w = Show();
        EXPECT_TRUE(c.holds(w)) << c.key << "=" << c.value;
        m_w.reset();
    }
}

TEST_F(MainWindowTest, CheckD4IsClearedAtOnceSoItHoldsForOneStartOnly)
{
    Ini(QStringLiteral("KAVRA"), QStringLiteral("CheckD4"), QStringLiteral("1"));
    Show();
    // Cleared before any shutdown: a killed program does not ask again.
    EXPECT_EQ(IniValue(QStringLiteral("KAVRA"), QStringLiteral("CheckD4")), QStringLiteral("0"));
}

TEST_F(MainWindowTest, LastSelectionTakesTheDigitsOfTheKeysAndTheLastMatchingItem)
{
    {
        TpolozkaSeznamuCelkuMN set;
        set.SetAdresarPomDatu(Root());
        for (const char* name : {"první", "druhý"}) {
            TpolozkaSeznamuCelku* i = set.PridejPolozku();
            i->LHC_KOD_Sc = 123;
            i->LHC_KOD_ID_Sc = 4;
            i->LHP_OD_Sc = QStringLiteral("2020");
            i->adresarObecnychDat_Sc = QStringLiteral("LHC/123/data");
            i->LHC_NAZ_Sc = QString::fromUtf8(name);
        }
        set.PridejPolozku()->LHC_KOD_Sc = 7;
        ASSERT_TRUE(UlozSeznamCelku(set));
    }
    Ini(kDb, QStringLiteral("NaposledVybraneLHC_KOD"), QStringLiteral("kód 0123x"));
    Ini(kDb, QStringLiteral("NaposledVybraneLHC_KOD_ID"), QStringLiteral("4"));
    Ini(kDb, QStringLiteral("NaposledVybraneLHP_OD"), QStringLiteral("2020"));
    Ini(kDb, QStringLiteral("NaposledVybraneAdresarObecnychDat_sc"), QStringLiteral("LHC/123/data"));
    TFVyrWie& w = Show();
    auto* current = dynamic_cast<TpolozkaSeznamuCelku*>(w.PolozkaSeznamuCelkuMN->AktualniPrvek());
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->LHC_NAZ_Sc, QStringLiteral("druhý"));

    // The selection travels back at shutdown as plain numbers.
    m_ui.queueYesNo(false);
    w.close();
    EXPECT_EQ(IniValue(kDb, QStringLiteral("NaposledVybraneLHC_KOD")), QStringLiteral("123"));
    EXPECT_EQ(IniValue(kDb, QStringLiteral("NaposledVybraneAdresarObecnychDat_sc")),
        QStringLiteral("LHC/123/data"));
}

// The unit list is written at shutdown whatever the answer: the question is
// about the forest data, not the list.
TEST_F(MainWindowTest, ChangedUnitListIsKeptWhateverTheAnswer)
{
    for (const bool answer : {false, true}) {
        QDir(Root()).removeRecursively();
        QDir().mkpath(Root());
        TFVyrWie& w = Show();
        TpolozkaSeznamuCelku* item = w.PolozkaSeznamuCelkuMN->PridejPolozku();
        item->LHC_KOD_Sc = 55;
        item->LHC_NAZ_Sc = QStringLiteral("Nový");
        w.SeznamLHCSeZmenil = true;
        m_ui.queueYesNo(answer);
        w.close();
        TStavSouboruSeznamu stav;
        std::unique_ptr<TpolozkaSeznamuCelkuMN> back(
            NactiSouborSeznamuCelku(SouborSeznamuCelku(Root()), stav));
        ASSERT_EQ(stav, TStavSouboruSeznamu::Nacten) << answer;
        ASSERT_EQ(back->Polozky().size(), 1u) << answer;
        EXPECT_EQ(back->At(0)->LHC_NAZ_Sc, QStringLiteral("Nový"));
        m_w.reset();
    }
}

// "Konec" ends the program even when the engine left a window of its own
// open (its protocol after an error): that window closes with the main one,
// so no window is left to keep the program running. The answer does not
// matter.
TEST_F(MainWindowTest, TheEnginesWindowsCloseWithTheMainWindow)
{
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        TFVyrWie& w = Show();
        QWidget protokol;
        protokol.setWindowTitle(QStringLiteral("Protokol"));
        protokol.show();
        ASSERT_TRUE(protokol.isVisible());
        m_ui.queueYesNo(answer);
        ASSERT_NE(w.ButKonec, nullptr);
        w.ButKonec->click();
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(protokol.isVisible());
        m_w.reset();
    }
}

// The same with the engine's own protocol window, as an error leaves it: the
// lines the engine wrote, text the user typed into it (its question about
// saving answered "Ne") or a writer the error stopped halfway, which makes
// the window refuse to close. However it stands, no window of the program
// is left shown once the main window is gone, so the application ends with
// its last window.
TEST_F(MainWindowTest, TheEnginesProtocolWindowClosesWithTheMainWindow)
{
    RegisterRenderClasses();
    RegisterTextDeviceClasses();
    InstallTextWindows();
    enum class Stav { Vypsany, Upraveny, Rozepsany };
    for (const Stav stav : {Stav::Vypsany, Stav::Upraveny, Stav::Rozepsany}) {
        SCOPED_TRACE(int(stav));
        TFVyrWie& w = Show();
        auto* device = new TMemoFormDevice();
        auto* form = dynamic_cast<TStdtxtForm*>(device->Form());
        ASSERT_NE(form, nullptr);
        QPointer<TStdtxtForm> protokol(form);
        device->SetTextColor(0x0000FF);
        device->WriteLnText(QStringLiteral("Nemohu nalézt element LAYERS"));
        if (stav == Stav::Upraveny) form->RichEdit()->append(QStringLiteral("poznámka"));
        if (stav == Stav::Rozepsany) form->Busy = true;
        ASSERT_TRUE(form->isVisible());
        // "Konec": the window's question, then the protocol's about saving.
        m_ui.queueYesNo(false);
        m_ui.queueYesNo(false);
        w.ButKonec->click();
        QCoreApplication::processEvents();
        EXPECT_FALSE(w.isVisible());
        for (QWidget* top : QApplication::topLevelWidgets())
            EXPECT_FALSE(top != &w && top->isVisible() && !top->isHidden())
                << top->windowTitle().toStdString() << " is still open";
        EXPECT_TRUE(!protokol || !protokol->isVisible());
        m_w.reset();
        if (protokol) {
            // What the test left: the window closes and frees its device.
            protokol->Busy = false;
            protokol->Modified = false;
            protokol->close();
        }
        QCoreApplication::processEvents();
    }
    SetTextWindowFactory(nullptr);
}

TEST_F(MainWindowTest, FailingShutdownStepIsReportedAndTheSettingsAreStillWritten)
{
    TFVyrWie& w = Show();
    // The list file cannot be written: a folder stands in its place.
    QFile::remove(Root() + QStringLiteral("/PolSezCel.Kvr"));
    ASSERT_TRUE(QDir().mkpath(Root() + QStringLiteral("/PolSezCel.Kvr/x")));
    w.SeznamLHCSeZmenil = true;
    w.EdFontTisku->setText(QStringLiteral("Verdana"));
    m_ui.queueYesNo(true);
    w.close();
    EXPECT_TRUE(Messages().contains(QStringLiteral("Chyba č: 14b při ukončování programu.")));
    EXPECT_EQ(IniValue(kDb, QStringLiteral("MANAGER")), QStringLiteral("ANO"));
    EXPECT_EQ(IniValue(kDb, QStringLiteral("FontHospKnihy")), QStringLiteral("Verdana"));
    EXPECT_EQ(w.KrokUkonceni(), QStringLiteral(" 27"));
}

TEST_F(MainWindowTest, UnreadableListFileIsToldAndNeverWrittenOver)
{
    CopySampleUnit();
    const QString file = Root() + QStringLiteral("/PolSezCel.Kvr");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("poškozený seznam");
    }
    TFVyrWie& w = Show();
    EXPECT_TRUE(Messages().contains(QStringLiteral("Nemohu načíst ") + file));
    EXPECT_TRUE(w.SouborSeznamuNecitelny());
    // The units are there all the same, from their auxiliary folders.
    EXPECT_EQ(Codes(), QList<qint32> {QStringLiteral(DX_SAMPLE_UNIT).toInt()});
    w.SeznamLHCSeZmenil = true;
    m_ui.queueYesNo(true);
    w.close();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("poškozený seznam"));
}

TEST_F(MainWindowTest, NestedPleaseWaitSharesOneWindowAndTheFirstEndCloses)
{
    TFVyrWie& w = Show();
    w.creaShowSpPracuj();
    const QString text = m_ui.pleaseWaitText();
    EXPECT_FALSE(text.isEmpty());
    EXPECT_FALSE(w.isEnabled());
    w.creaShowSpPracuj();  // inner command: nothing new
    EXPECT_EQ(m_ui.interactions(Interaction::Kind::PleaseWait).size(), 1u);
    w.FSpPracujUkonci();  // the inner end already closes
    EXPECT_TRUE(m_ui.pleaseWaitText().isEmpty());
    EXPECT_TRUE(w.isEnabled());
    w.FSpPracujUkonci();
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(m_ui.interactions(Interaction::Kind::PleaseWait).size(), 2u);
}

}  // namespace
