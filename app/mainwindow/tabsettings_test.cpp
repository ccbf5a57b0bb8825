// The settings tab's handlers as a person uses them: typing into the boxes,
// choosing in the lists, the check boxes, the SQL file of the user's own
// map and the choice between the decisions' and the documents' tab.
#include "app/mainwindow/mainwindow_logic_fixture_test.h"
#include "app/mainwindow/tabsettings.h"
#include "app/mainwindow/widgetbyname_test.h"

#include "forest/storage/sourcechooser.h"
#include "forest/unit/lesnicelek.h"
#include "gis/engine/palette.h"
#include "gui/canvas/canvas.h"
#include "gui/canvas/printer.h"
#include "gui/dialogs/sourcechooser.h"
#include "platform/ui_widgets/modal_test.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTest>

namespace {

class SettingsTab : public MainWindowTest {
protected:
    TpolozkaSeznamuCelku* m_item = nullptr;

    TFVyrWie& ShowSettings()
    {
        CopySampleUnit();
        TFVyrWie& w = Show();
        SelectItem(QStringLiteral(DX_SAMPLE_UNIT).toInt());
        EXPECT_TRUE(w.PageControl1->ChangePage(w.TabShOddDilPor));
        m_item = w.LesniCelek->PolozkaSeznamuCelkuOdkudPochazi();
        EXPECT_TRUE(w.PageControl1->ChangePage(w.TabSNastav));
        w.SeznamLHCSeZmenil = false;
        m_ui.clear();
        return w;
    }
    QLineEdit* Edit(const char* name) { return PrvekOkna<QLineEdit>(*m_w, name); }
    QComboBox* Box(const char* name) { return PrvekOkna<QComboBox>(*m_w, name); }
    // Types the text over the box's text as a person does (an empty text
    // clears it), then leaves the box.
    void Type(const char* name, const QString& text)
    {
        QLineEdit* e = Edit(name);
        e->setFocus();
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Backspace);
        else
            QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }
};

TEST_F(SettingsTab, CodeInP0110KeepsItsDigitsAndMarksTheListChanged)
{
    ShowSettings();
    Type("EdLHC_KOD_P0110", QStringLiteral("12x"));
    EXPECT_EQ(Edit("EdLHC_KOD_P0110")->text(), QStringLiteral("12"));
    EXPECT_EQ(m_item->LHC_KOD_P0110_SC, 12);
    EXPECT_TRUE(m_w->SeznamLHCSeZmenil);
    Type("EdLHC_KOD_P0110", QString());
    EXPECT_EQ(Edit("EdLHC_KOD_P0110")->text(), QStringLiteral("0"));
    EXPECT_EQ(m_item->LHC_KOD_P0110_SC, 0);
}

TEST_F(SettingsTab, VirtualScaleTellsOnlyAChangeAndKeepsItsDecimalPoint)
{
    ShowSettings();
    m_item->VirtualScale_SC = 5000;
    Type("EdVirtualScale", QStringLiteral("5000"));
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(m_item->VirtualScale_SC, 5000);

    const std::pair<QString, int> cases[] = {
        {QStringLiteral("7500.0"), 7500},  // not 75000
        {QStringLiteral("10000"), 10000},
        {QStringLiteral("0"), 5000},
    };
    for (const auto& [text, stored] : cases) {
        m_ui.clear();
        Type("EdVirtualScale", text);
        EXPECT_EQ(m_item->VirtualScale_SC, stored) << text.toStdString();
        EXPECT_EQ(Messages(),
            QStringList {QString::fromUtf8(
                "Změna měřítka pro značky a popisy mapy se projeví až po znovu spuštění programu.")});
    }
    EXPECT_EQ(Edit("EdVirtualScale")->text(), QStringLiteral("5000"));
}

// A unit that sets no scale works with 5000: the box shows it, and leaving
// the box or the tab untouched tells nothing and keeps the scale not set.
TEST_F(SettingsTab, VirtualScaleNotSetShowsFiveThousandAndStaysNotSet)
{
    CopySampleUnit();
    TFVyrWie& w = Show();
    SelectItem(QStringLiteral(DX_SAMPLE_UNIT).toInt());
    ASSERT_TRUE(w.PageControl1->ChangePage(w.TabShOddDilPor));
    m_item = w.LesniCelek->PolozkaSeznamuCelkuOdkudPochazi();
    m_item->VirtualScale_SC = 0;
    ASSERT_TRUE(w.PageControl1->ChangePage(w.TabSNastav));
    EXPECT_EQ(Edit("EdVirtualScale")->text(), QStringLiteral("5000"));
    m_ui.clear();
    Type("EdVirtualScale", QStringLiteral("5000"));
    EXPECT_TRUE(Messages().isEmpty());
    ASSERT_TRUE(w.PageControl1->ChangePage(w.TabShOddDilPor));
    EXPECT_EQ(m_item->VirtualScale_SC, 0);
}

TEST_F(SettingsTab, PrintChoicesAndColourAreStoredAndMarkTheListButTheTendingOne)
{
    ShowSettings();
    Box("CbVychDo40")->setCurrentText(QStringLiteral("Tisknout"));
    EXPECT_EQ(m_item->VychDo40_SC, Ano);
    EXPECT_FALSE(m_w->SeznamLHCSeZmenil);

    struct Case {
        const char* box;
        const char* text;
        std::function<bool(const TpolozkaSeznamuCelku&)> stored;
    };
    const Case cases[] = {
        {"CbRamcSmer", "Netisknout", [](const TpolozkaSeznamuCelku& i) { return i.RamcSmern_SC == Ne; }},
        {"CbTiskSep", "PODLE DAT",
            [](const TpolozkaSeznamuCelku& i) { return i.AdresaNeniSoucastiJmena_SC == RozhodniSeSam; }},
        {"CbTiskSep", "tisknout",
            [](const TpolozkaSeznamuCelku& i) { return i.AdresaNeniSoucastiJmena_SC == Ano; }},
        {"CbColor", "šedá",
            [](const TpolozkaSeznamuCelku& i) { return i.ColorStr_SC() == QString::fromUtf8("šedá"); }},
        {"CbColor", "žlutá",
            [](const TpolozkaSeznamuCelku& i) { return i.ColorStr_SC() == QString::fromUtf8("žlutá"); }},
    };
    for (const Case& c : cases) {
        m_w->SeznamLHCSeZmenil = false;
        Box(c.box)->setCurrentText(QString::fromUtf8(c.text));
        EXPECT_TRUE(c.stored(*m_item)) << c.box << " " << c.text;
        EXPECT_TRUE(m_w->SeznamLHCSeZmenil) << c.box;
    }
}

TEST_F(SettingsTab, SwitchesShowAndHideTheirTabsAtOnce)
{
    TFVyrWie& w = ShowSettings();
    auto* osnovy = PrvekOkna<QCheckBox>(w, "CheckOsnovy");
    QTest::mouseClick(osnovy, Qt::LeftButton, {}, QPoint(5, osnovy->height() / 2));
    EXPECT_TRUE(m_item->Osnovy_SC);
    EXPECT_TRUE(w.PageControl1->PageVisible(w.TabSMajit));
    EXPECT_TRUE(w.PageControl1->PageVisible(w.TabSOLH));
    EXPECT_TRUE(w.SeznamLHCSeZmenil);
    QTest::mouseClick(osnovy, Qt::LeftButton, {}, QPoint(5, osnovy->height() / 2));
    EXPECT_FALSE(m_item->Osnovy_SC);
    EXPECT_FALSE(w.PageControl1->PageVisible(w.TabSMajit));
    EXPECT_FALSE(w.PageControl1->PageVisible(w.TabSOLH));

    auto* evidence = PrvekOkna<QCheckBox>(w, "CheckLHEvidence");
    evidence->click();
    EXPECT_TRUE(m_item->LHEvidence_SC);
    EXPECT_TRUE(w.PageControl1->PageVisible(w.TabSEvidence));
    evidence->click();
    EXPECT_FALSE(w.PageControl1->PageVisible(w.TabSEvidence));
}

TEST_F(SettingsTab, SqlFileOfOwnMapIsChosenDroppedOrRefused)
{
    TFVyrWie& w = ShowSettings();
    const QString sql = Path("moje.sql");
    {
        QFile f(sql);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    m_ui.queueInput(sql);
    PrvekOkna<QPushButton>(w, "Button6")->click();
    EXPECT_EQ(w.PolozkaSeznamuCelkuMN->AdresaMojeMapSQL, sql);
    EXPECT_EQ(IniValue(QStringLiteral("DATABASE"), QStringLiteral("AdresaMojeMapSQL")), sql);
    EXPECT_EQ(Edit("EdAdrSQL")->text(), sql);

    // A file that does not exist: refused, nothing stored.
    m_ui.queueInput(Path("chybí.sql"));
    PrvekOkna<QPushButton>(w, "Button6")->click();
    EXPECT_EQ(
        Messages().last(), QStringLiteral("Soubor\"") + Path("chybí.sql") + QStringLiteral("\" neexistuje."));
    EXPECT_EQ(w.PolozkaSeznamuCelkuMN->AdresaMojeMapSQL, sql);

    // Nothing chosen, "Ne": kept; "Ano": dropped.
    m_ui.queueInput(std::nullopt);
    m_ui.queueYesNo(false);
    PrvekOkna<QPushButton>(w, "Button6")->click();
    EXPECT_EQ(w.PolozkaSeznamuCelkuMN->AdresaMojeMapSQL, sql);
    m_ui.queueInput(std::nullopt);
    m_ui.queueYesNo(true);
    PrvekOkna<QPushButton>(w, "Button6")->click();
    EXPECT_TRUE(w.PolozkaSeznamuCelkuMN->AdresaMojeMapSQL.isEmpty());
    EXPECT_EQ(IniValue(QStringLiteral("DATABASE"), QStringLiteral("AdresaMojeMapSQL")), QString());
}

TEST_F(SettingsTab, DocumentsOrDecisionsSwitchIsWrittenAndShowsTheChosenTab)
{
    TFVyrWie& w = ShowSettings();
    const bool before = w.PolozkaSeznamuCelkuMN->MistoRozhodnutiDokumenty;
    w.ButRozhDokum->click();
    EXPECT_EQ(w.PolozkaSeznamuCelkuMN->MistoRozhodnutiDokumenty, !before);
    EXPECT_EQ(IniValue(QStringLiteral("DATABASE"), QStringLiteral("Misto_Rozhodnuti_Dokumenty")),
        before ? QStringLiteral("NE") : QStringLiteral("ANO"));
    EXPECT_EQ(w.PageControl1->PageVisible(w.TabSDokumenty), !before);
    EXPECT_EQ(w.PageControl1->PageVisible(w.TabSRozh), before);
    w.ButRozhDokum->click();
    EXPECT_EQ(w.PolozkaSeznamuCelkuMN->MistoRozhodnutiDokumenty, before);
}

// "Změň paletu" through its dialog: a file chosen with "Vybrat" is loaded at
// once and kept as the palette; "Původní paleta" forgets it (the palette
// in use stays until the next start); "Opustit" changes nothing. Each way
// the palette's path, the book's font and preview scales go to dvx.ini.
TEST_F(SettingsTab, PaletteIsChosenLoadedOrForgottenAndTheBookSettingsAreWritten)
{
    TFVyrWie& w = ShowSettings();
    InitDefaultPalette();
    ASSERT_NE(EnginePalette()->Count(), 2);
    const QString soubor = Path("moje.pal");
    {
        QFile f(soubor);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("63 0 0 Červená\n0 63 0 Zelená\n");
    }
    struct TVratPaletu {
        ~TVratPaletu()
        {
            InitDefaultPalette();
            SetPaletteFileName(QString());
        }
    } vrat;
    auto zmen = [&](const std::function<void(TS_VyhlSoub1&)>& jak) {
        QStringList titulky;
        dx::ui::test::onModal([&](QWidget* modal) {
            auto* form = dynamic_cast<TS_VyhlSoub1*>(modal);
            ASSERT_NE(form, nullptr);
            titulky << form->windowTitle() << form->ButAlias()->text();
            jak(*form);
        });
        QTest::mouseClick(PrvekOkna<QPushButton>(w, "ButZmenPalet"), Qt::LeftButton);
        return titulky;
    };

    Edit("EdFontTisku")->setText(QStringLiteral("Tahoma"));
    const QStringList titulky = zmen([&](TS_VyhlSoub1& f) {
        f.Edit1()->setText(soubor);
        f.OKBtn()->click();
    });
    EXPECT_EQ(titulky, (QStringList {"Vyhledávání souboru", "Původní paleta"}));
    EXPECT_EQ(w.paleta, soubor);
    // The palette in use is the file's.
    EXPECT_EQ(EnginePalette()->Count(), 2);
    EXPECT_EQ(IniValue(QStringLiteral("DATABASE"), QStringLiteral("Cesta_na_paletu")), soubor);
    EXPECT_EQ(
        IniValue(QStringLiteral("DATABASE"), QStringLiteral("FontHospKnihy")), QStringLiteral("Tahoma"));
    EXPECT_EQ(IniValue(QStringLiteral("DATABASE"), QStringLiteral("MerZobrKnihyX")),
        Edit("EdMerZobrKnihyX")->text());
    EXPECT_TRUE(Messages().isEmpty());

    // Leaving changes nothing but still writes the book's settings.
    Edit("EdFontTisku")->setText(QStringLiteral("Verdana"));
    zmen([](TS_VyhlSoub1& f) { f.CancelBtn()->click(); });
    EXPECT_EQ(w.paleta, soubor);
    EXPECT_EQ(
        IniValue(QStringLiteral("DATABASE"), QStringLiteral("FontHospKnihy")), QStringLiteral("Verdana"));

    zmen([](TS_VyhlSoub1& f) { f.ButAlias()->click(); });
    EXPECT_TRUE(w.paleta.isEmpty());
    EXPECT_EQ(IniValue(QStringLiteral("DATABASE"), QStringLiteral("Cesta_na_paletu")), QString());
    EXPECT_EQ(Messages(), QStringList {QStringLiteral("Původní paleta se projeví až po restartu programu.")});
    EXPECT_EQ(EnginePalette()->Count(), 2);  // in use until the next start

    // A file that does not exist is kept as the path, not loaded.
    const QString chybi = Path("chybí.pal");
    zmen([&](TS_VyhlSoub1& f) {
        f.Edit1()->setText(chybi);
        f.OKBtn()->click();
    });
    EXPECT_EQ(w.paleta, chybi);
    EXPECT_EQ(EnginePalette()->Count(), 2);
}

}  // namespace

namespace {

QString PdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral(DX_PDFTOTEXT), {path, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "Button25", the printer test: one page with "AHOJ" in a PDF file of the
// writable root, and the printer's file name cleared, so that a later job
// does not write over that file.
TEST_F(SettingsTab, PrinterTestWritesAhojAndLeavesNoFileNameBehind)
{
    ShowSettings();
    QPushButton* b = PrvekOkna<QPushButton>(*m_w, "Button25");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text(), QStringLiteral("Button25"));
    const QString pdf = TKartaNastaveni::SouborTestuTisku();
    EXPECT_EQ(QFileInfo(pdf).absolutePath(), QFileInfo(Root()).absoluteFilePath());
    b->click();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'|').toStdString();
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("AHOJ")));
    TPrinter& printer = GetGlobalPrinter();
    EXPECT_TRUE(printer.FileName.isEmpty());
    EXPECT_FALSE(printer.Printing());

    // A later job without a file name: to the system's printer (none here),
    // never into the test's file.
    const QByteArray before = Bytes(pdf);
    try {
        printer.BeginDoc();
        printer.Canvas().TextOut(50, 50, QStringLiteral("JINY"));
        printer.EndDoc();
    } catch (const std::exception&) {
        printer.Abort();
    }
    EXPECT_EQ(Bytes(pdf), before);
    EXPECT_FALSE(PdfText(pdf).contains(QStringLiteral("JINY")));
}

// A test that cannot begin (a job is open already) is told, and still
// leaves the printer without the file name.
TEST_F(SettingsTab, FailedPrinterTestClearsTheFileNameToo)
{
    ShowSettings();
    TPrinter& printer = GetGlobalPrinter();
    printer.FileName = Path("open.pdf");
    printer.BeginDoc();
    ASSERT_TRUE(printer.Printing());
    PrvekOkna<QPushButton>(*m_w, "Button25")->click();
    EXPECT_EQ(Messages().size(), 1) << Messages().join(u'|').toStdString();
    EXPECT_TRUE(printer.FileName.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(TKartaNastaveni::SouborTestuTisku()));
    printer.Abort();
}

}  // namespace
