#include "app/mainwindow/mainwindow_logic_fixture_test.h"
#include "app/mainwindow/mainwindow_settings.h"
#include "app/mainwindow/widgetbyname_test.h"
#include "forest/records/records.h"
#include "forest/unit/lesnicelek.h"
#include "platform/paths/lockfiles.h"

#include <QProcess>
#include <QTabBar>
#include <QTest>

namespace {

class MainWindowTabs : public MainWindowTest {
protected:
    // The window on the sample unit, its list item selected.
    TFVyrWie& ShowSample()
    {
        CopySampleUnit();
        TFVyrWie& w = Show();
        SelectItem(QStringLiteral(DX_SAMPLE_UNIT).toInt());
        return w;
    }
};

TEST_F(MainWindowTabs, LeavingTheListWithNoUnitsIsRefusedAndOffersTheEditingButtons)
{
    TFVyrWie& w = Show();
    // Drops what was recorded while the window was made, so that the count of one message below
    // belongs to the refused change alone.
    m_ui.clear();
    EXPECT_FALSE(w.PageControl1->ChangePage(w.TabShOddDilPor));
    EXPECT_EQ(w.PageControl1->ActivePage(), w.TabShLHC);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith(QStringLiteral("Nejsou-li připojeny žádné LHC")));
    EXPECT_TRUE(Shown(w.KartaSeznamu()->Tlacitko("ButPripLHC")));
    EXPECT_EQ(w.LesniCelek, nullptr);
    // The please-wait window is not left behind.
    EXPECT_TRUE(m_ui.pleaseWaitText().isEmpty());
    // The please-wait guard takes a disabled window as a sign that an outer guard is at work. A
    // window left disabled here would keep later guards from opening theirs.
    EXPECT_TRUE(w.isEnabled());
}

TEST_F(MainWindowTabs, LeavingTheListConnectsTheSelectedUnitOnceAndWritesItsSharedFolder)
{
    TFVyrWie& w = ShowSample();
    ASSERT_TRUE(w.PageControl1->ChangePage(w.TabShOddDilPor));
    // Kept to compare after the second connection. PripojLesniCelek returns early when the
    // connected unit already comes from the selected item, so the pointer must stay the same.
    TLesniCelek* celek = w.LesniCelek;
    ASSERT_NE(celek, nullptr);
    ASSERT_NE(celek->LHC()->OddeleniKdyzJe(), nullptr);
    EXPECT_EQ(celek->PolozkaSeznamuCelkuOdkudPochazi()->LHC_KOD_Sc, QStringLiteral(DX_SAMPLE_UNIT).toInt());
    EXPECT_TRUE(Shown(w.LabelODD));
    EXPECT_TRUE(Shown(w.ButTisk));
    // Without owners' outlines the owner tabs and buttons stay hidden.
    EXPECT_FALSE(w.PageControl1->PageVisible(w.TabSMajit));
    EXPECT_FALSE(w.PageControl1->PageVisible(w.TabSOLH));
    EXPECT_FALSE(Shown(w.ButHledMajDal));

    const QString adrPomu = Root() + QStringLiteral("/adrPomu.txt");
    // Removed after the first connection, so the file read below can only come from the page
    // changes that follow, although the unit is not loaded again.
    QFile::remove(adrPomu);
    ASSERT_TRUE(w.PageControl1->ChangePage(w.TabShLHC));
    ASSERT_TRUE(w.PageControl1->ChangePage(w.TabSEtDrNavrh));
    EXPECT_EQ(w.LesniCelek, celek);  // not loaded again
    QFile f(adrPomu);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The shared folder lies in the root that holds the file: named relative
    // to it, so that a copy of the root names its own.
    const QString named = QString::fromUtf8(f.readAll()).trimmed();
    EXPECT_FALSE(named.startsWith(QLatin1Char('/'))) << qPrintable(named);
    // Both sides are cleaned before comparing, since the joined path may hold "." or ".." parts
    // that the item's own path lacks.
    EXPECT_EQ(QDir::cleanPath(QDir(Root()).filePath(named)),
        QDir::cleanPath(celek->PolozkaSeznamuCelkuOdkudPochazi()->AdresarSpolecnychPomDat_SC));
}

TEST_F(MainWindowTabs, HeaderShowsTheSelectorsEachTabNeeds)
{
    TFVyrWie& w = ShowSample();
    // Set before the first page change, because UkazKartyCelku sets this tab's visibility from the
    // item at every change and would hide the page again just after it was entered.
    w.PolozkaSeznamuCelkuMN->At(0)->LHEvidence_SC = true;  // the forest-records tab is kept
    struct Case {
        QWidget* page;
        bool dil, psk, etaz, book;
    };
    const Case cases[] = {
        {w.TabShOddDilPor, true, true, false, true},
        {w.TabSEtDrNavrh, true, true, true, true},
        {w.TabSJpBzl, true, false, false, true},
        {w.TabSDokumenty, true, true, false, false},  // replaces "Rozhodnutí" by default
        {w.TabSEvidence, true, true, true, false},
        {w.TabSNastav, false, false, false, false},
        {w.TabShLHC, false, false, false, false},
    };
    for (const Case& c : cases) {
        // ChangePage refuses a hidden page, so each one is made visible first.
        w.PageControl1->SetPageVisible(c.page, true);
        ASSERT_TRUE(w.PageControl1->ChangePage(c.page))
            << w.PageControl1->tabText(w.PageControl1->indexOf(c.page)).toStdString();
        const std::string tab = w.PageControl1->tabText(w.PageControl1->indexOf(c.page)).toStdString();
        EXPECT_EQ(Shown(w.LabelDIL), c.dil) << tab;
        EXPECT_EQ(Shown(w.SpinButDil), c.dil) << tab;
        EXPECT_EQ(Shown(w.LabelPSK), c.psk) << tab;
        EXPECT_EQ(Shown(w.CobMunPSK), c.psk) << tab;
        EXPECT_EQ(Shown(w.LabelEtaz), c.etaz) << tab;
        EXPECT_EQ(Shown(w.ButTisk), c.book) << tab;
        // The owner buttons of a page marked dleMajitelu show only while the item has Osnovy_SC
        // set, which this test does not do.
        EXPECT_FALSE(Shown(w.ButHledMajPredch)) << tab;
    }
}

TEST_F(MainWindowTabs, SettingsTabShowsTheItemAndWritesItBackWhenLeft)
{
    TFVyrWie& w = ShowSample();
    ASSERT_TRUE(w.PageControl1->ChangePage(w.TabShOddDilPor));
    TpolozkaSeznamuCelku* item = w.LesniCelek->PolozkaSeznamuCelkuOdkudPochazi();
    item->VirtualScale_SC = 25000;
    ASSERT_TRUE(w.PageControl1->ChangePage(w.TabSNastav));
    EXPECT_EQ(PrvekOkna<QLineEdit>(w, "EdVirtualScale")->text(), QStringLiteral("25000"));
    EXPECT_FALSE(PrvekOkna<QCheckBox>(w, "CheckOsnovy")->isChecked());

    // The colon and the spaces are dropped and the digits joined, so the 1 before the colon counts
    // too: "1" and "10000" give 110000, not 10000.
    PrvekOkna<QLineEdit>(w, "EdVirtualScale")->setText(QStringLiteral("1: 10 000"));
    // A text without a digit ends as 0 in the item and does not stop the tab from being left.
    PrvekOkna<QLineEdit>(w, "EdLHC_KOD_P0110")->setText(QStringLiteral("žádný"));
    PrvekOkna<QCheckBox>(w, "CheckOsnovy")->setChecked(true);
    PrvekOkna<QComboBox>(w, "CbVychDo40")->setCurrentText(QStringLiteral("Netisknout"));
    ASSERT_TRUE(w.PageControl1->ChangePage(w.TabShOddDilPor));
    EXPECT_EQ(item->VirtualScale_SC, 110000);  // every digit of the text
    EXPECT_EQ(item->LHC_KOD_P0110_SC, 0);
    EXPECT_TRUE(item->Osnovy_SC);
    EXPECT_EQ(item->VychDo40_SC, Ne);
    // UlozNastaveniCelku sets this flag before it tries to write the item's file, so the list is
    // still due for saving when that write fails.
    EXPECT_TRUE(w.SeznamLHCSeZmenil);
    // Saved in the item's settings file ...
    TpolozkaSeznamuCelku reread;
    // The fresh item is given only the folder, so the value checked next must have been read from
    // disk.
    reread.AdresarPomDat_SC = item->AdresarPomDat_SC;
    reread.NactizAdresarePomDat();
    EXPECT_TRUE(reread.Osnovy_SC);
    // ... and the owner tabs follow the item.
    EXPECT_TRUE(w.PageControl1->PageVisible(w.TabSMajit));
    EXPECT_TRUE(Shown(w.ButHledMajDal));
}

// A unit of the older Paradox layouts: only this process's own stale lock
// files go before connecting; a lock of another computer stays. A folder
// without plan data is refused with the unit list left active.
TEST_F(MainWindowTabs, ConnectingRemovesOnlyOwnStaleLocksAndRefusesAFolderWithoutPlan)
{
    const QString data = Path("data/stary/data");
    const QString phs = Path("data/stary/PHS");
    QDir().mkpath(data);
    QDir().mkpath(phs);
    const QString foreign = data + QStringLiteral("/Paradox.lck");
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The record names another host, which is what keeps this lock in place while the
        // process's own one is removed.
        f.write("DX-PARADOX-LOCK 1\nHost=jiny-pocitac-v-siti\nPid=1\nBoot=x\n");
    }
    const QString own = phs + QStringLiteral("/Pdoxusrs.lck");
    ASSERT_TRUE(WriteParadoxLockOwnerRecord(own));
    {
        TpolozkaSeznamuCelkuMN set;
        set.SetAdresarPomDatu(Root());
        Register(set, 98, QStringLiteral("Starý"), QStringLiteral("stary/data"), QStringLiteral("Vyr98"));
    }
    TFVyrWie& w = Show();
    SelectItem(98);
    EXPECT_FALSE(w.PageControl1->ChangePage(w.TabShOddDilPor));
    EXPECT_EQ(w.PageControl1->ActivePage(), w.TabShLHC);
    // The refusal says what the unit's folder holds instead of plan data.
    EXPECT_TRUE(Messages().contains(
        QStringLiteral("V této kolonce nejsou data LHC\n") + ObsahAdresareBezDatLHP(data)))
        << qPrintable(Messages().join(QLatin1Char('\n')));
    // The foreign lock is the only file in the folder, so the count of one also shows that it was
    // still there when the message was put together.
    EXPECT_TRUE(Messages().join(QLatin1Char('\n')).contains(QStringLiteral("je 1 soubor: Paradox.lck")));
    EXPECT_TRUE(QFileInfo::exists(foreign));
    EXPECT_FALSE(QFileInfo::exists(own));
    // The refusing branch closes the please-wait window itself and the guard closes it once more
    // on the way out; no text may remain after both.
    EXPECT_TRUE(m_ui.pleaseWaitText().isEmpty());
}

TEST_F(MainWindowTabs, ConnectingAnotherUnitAsksAboutTheEditedCompartmentFirst)
{
    CopySampleUnit();
    {
        TpolozkaSeznamuCelkuMN set;
        set.SetAdresarPomDatu(Root());
        Register(set, 77, QStringLiteral("Druhý"), QStringLiteral("prazdny"));
    }
    TFVyrWie& w = Show();
    SelectItem(QStringLiteral(DX_SAMPLE_UNIT).toInt());
    ASSERT_TRUE(w.PageControl1->ChangePage(w.TabShOddDilPor));
    w.LesniCelek->LHC()->OddeleniKdyzJe()->SetBylEditovan(true);
    // Going back to the list does not ask. The single question counted below comes from connecting
    // another unit.
    ASSERT_TRUE(w.PageControl1->ChangePage(w.TabShLHC));
    SelectItem(77);
    m_ui.queueYesNo(false);
    EXPECT_FALSE(w.PageControl1->ChangePage(w.TabShOddDilPor));  // the second folder holds no plan
    const std::vector<Interaction> asked = m_ui.interactions(Interaction::Kind::AskAnoNe);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QStringLiteral("Oddělení bylo změněno. Chcete změny uložit?"));
    // "Ne" gave the old unit up; the new one (without plan data) is connected.
    ASSERT_NE(w.LesniCelek, nullptr);
    // PripojLesniCelek returns on a folder without plan data and keeps the new unit; only an
    // exception frees it. So LesniCelek is set although the page change was refused.
    EXPECT_EQ(w.LesniCelek->PolozkaSeznamuCelkuOdkudPochazi()->LHC_KOD_Sc, 77);
}

// A compartment whose only change is a deleted record is asked about as
// well, and "Ano" saves the deletion instead of giving it up.
TEST_F(MainWindowTabs, ConnectingAnotherUnitAsksAboutADeletedRecord)
{
    CopySampleUnit();
    {
        TpolozkaSeznamuCelkuMN set;
        set.SetAdresarPomDatu(Root());
        Register(set, 77, QStringLiteral("Druhý"), QStringLiteral("prazdny"));
    }
    const QString plan = Path("data/LHC/" DX_SAMPLE_UNIT "/data/" DX_SAMPLE_UNIT ".s3db");
    // Counts the rows with the sqlite3 program in a process of its own, so only what has reached
    // the database file is seen. If the program cannot run, the empty output reads as 0.
    const auto groups = [&plan] {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {plan, QStringLiteral("select count(*) from ps")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toInt();
    };
    const int before = groups();
    // Rules out the 0 of a failed count and leaves at least one row after the deletion.
    ASSERT_GT(before, 1);
    TFVyrWie& w = Show();
    SelectItem(QStringLiteral(DX_SAMPLE_UNIT).toInt());
    ASSERT_TRUE(w.PageControl1->ChangePage(w.TabShOddDilPor));
    TOddeleni* odd = w.LesniCelek->LHC()->OddeleniKdyzJe();
    TPorost* stand = w.LesniCelek->LHC()->PorostkdyzJe();
    ASSERT_TRUE(odd && stand && stand->PorostniSkupinaMN()->Count() > 0);
    // Moves the group among the deleted ones in memory only. The file keeps its row until the
    // compartment is saved.
    stand->PresunDoSmazPorostniSkupinu(stand->PorostniSkupinaMN()->At(0));
    ASSERT_TRUE(odd->MaSmazanyRekurz());
    ASSERT_TRUE(w.PageControl1->ChangePage(w.TabShLHC));
    SelectItem(77);
    m_ui.queueYesNo(true);
    EXPECT_FALSE(w.PageControl1->ChangePage(w.TabShOddDilPor));  // the second folder holds no plan
    EXPECT_EQ(m_ui.texts(Interaction::Kind::AskAnoNe),
        QStringList {QStringLiteral("Oddělení bylo změněno. Chcete změny uložit?")});
    // One row fewer shows that the save ran before the old unit was freed.
    EXPECT_EQ(groups(), before - 1);
}

TEST_F(MainWindowTabs, PageControlRunsTheHandlersForClicksAndKeysAndHonoursARefusal)
{
    TFVyrWie& w = Show();
    int changing = 0, changed = 0;
    bool allow = false;
    // Replaces the window's own handler, so no unit is needed to leave the list. The lambda reads
    // allow by reference, which lets the same handler refuse the first click and accept the
    // second.
    w.PageControl1->OnChanging = [&](bool& a) {
        ++changing;
        a = allow;
    };
    w.PageControl1->OnChange = [&] { ++changed; };
    QTabBar* bar = w.PageControl1->tabBar();
    const int target = w.PageControl1->indexOf(w.TabSEtDrNavrh);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(target).center());
    EXPECT_EQ(w.PageControl1->ActivePage(), w.TabShLHC);
    EXPECT_EQ(changing, 1);
    // A refused change must not reach OnChange, which would otherwise run for a page that was
    // never entered.
    EXPECT_EQ(changed, 0);
    allow = true;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(target).center());
    EXPECT_EQ(w.PageControl1->ActivePage(), w.TabSEtDrNavrh);
    EXPECT_EQ(changed, 1);
    // Ctrl+Tab goes to the next visible page, over hidden ones.
    w.PageControl1->SetPageVisible(w.TabSTezProrZal, false);
    QTest::keyClick(w.PageControl1, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(w.PageControl1->ActivePage(), w.TabSJpBzl);
    // The key runs the same handlers as a click: one change from the accepted click and one from
    // Ctrl+Tab make 2.
    EXPECT_EQ(changed, 2);
    EXPECT_FALSE(w.PageControl1->ChangePage(w.TabSTezProrZal));  // hidden
}

}  // namespace
