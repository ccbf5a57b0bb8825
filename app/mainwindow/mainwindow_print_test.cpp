// The management book's commands of the main window: the sizes and file
// names they work out, their controls, the preview, the prints of a stand
// and a stand group, the book with map sheets for a run of stands and the
// bulk print into files. The prints go into PDF files of the printer object
// and are checked with the poppler tools.
#include "app/mainwindow/mainwindow_fixture_test.h"
#include "app/mainwindow/mainwindow_print.h"
#include "app/mainwindow/spinbutton.h"

#include "gui/canvas/pdftools_test.h"
#include "gui/canvas/printer.h"
#include "gui/print/preview.h"
#include "platform/ui_widgets/inputdialog.h"
#include "platform/ui_widgets/modal_test.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <set>

using dx::ui::Interaction;

TEST(BookPrintSizes, PreviewPageIsTheScreenTimesTheFactors)
{
    struct Case {
        QSize screen;
        const char* x;
        const char* y;
        QSize page;
    };
    const Case cases[] = {
        {{1920, 1080}, "1.2", "1.2", {2304, 1296}},
        {{1920, 1080}, "1,5", " 1 ", {2880, 1080}},
        {{1920, 1080}, " 1 . 2", "", {2304, 0}},
        {{1920, 1080}, "abc", "2", {0, 2160}},
        // Halves go to the even neighbour.
        {{5, 7}, "0.5", "0.5", {2, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VelikostNahleduKnihy(c.screen, QString::fromUtf8(c.x), QString::fromUtf8(c.y)), c.page)
            << c.x << " " << c.y;
}

TEST(BookPrintSizes, PrintedPageIsTheWidthTimesOnePointOneFive)
{
    EXPECT_EQ(SirkaTistenehoListuKnihy(3300), 3795);
    EXPECT_EQ(SirkaTistenehoListuKnihy(3508), 4034);
    EXPECT_EQ(SirkaTistenehoListuKnihy(0), 0);
}

TEST(BookPrintSizes, StandCountOfTheAnswer)
{
    const std::pair<const char*, int> cases[]
        = {{"1", 1}, {" 3 ", 3}, {"2a5", 25}, {"0", 10000}, {"", 10000}, {"abc", 10000}, {"-4", 4}};
    for (const auto& [answer, count] : cases)
        EXPECT_EQ(PocetTisknutychPorostu(QString::fromUtf8(answer)), count) << answer;
}

TEST(BookPrintSizes, FileCountsOfTheBulkPrint)
{
    const std::pair<int, const char*> cases[] = {{0, "0 souborů PDF"}, {1, "1 soubor PDF"},
        {2, "2 soubory PDF"}, {4, "4 soubory PDF"}, {5, "5 souborů PDF"}, {321, "321 souborů PDF"}};
    for (const auto& [count, text] : cases)
        EXPECT_EQ(PocetSouboruPdf(count), QString::fromUtf8(text)) << count;
}

TEST(BookPrintSizes, BulkPrintFileNames)
{
    const std::tuple<qint32, const char*, const char*> cases[] = {
        {512, "12A11a", "512_12A11a.pdf"},
        {512, "12A1/2a", "512_12A1_2a.pdf"},
        {601000, "1/2/3", "601000_1_2_3.pdf"},
        {7, "", "7_.pdf"},
    };
    for (const auto& [code, designation, file] : cases)
        EXPECT_EQ(SouborHromadnehoTisku(QStringLiteral("/data/tisk"), code, QString::fromUtf8(designation)),
            QStringLiteral("/data/tisk/") + QString::fromUtf8(file))
            << designation;
}

namespace {

// The number of pages of a PDF file; -1 when it is none.
int PdfPages(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return -1;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

class BookPrintTest : public WindowTest {
protected:
    // The bulk print's button and its progress, on the settings tab.
    QPushButton* HromadnyTisk() const
    {
        return qobject_cast<QPushButton*>(Nastaveni()->Prvek(QStringLiteral("ButHromTiskPSK")));
    }
    QLineEdit* PrubehTisku() const
    {
        return qobject_cast<QLineEdit*>(Nastaveni()->Prvek(QStringLiteral("EdHromTisk")));
    }
    TKarta* Nastaveni() const { return m_window->Karta(QStringLiteral("TabSNastav")); }
    void SetUp() override
    {
        WindowTest::SetUp();
        m_pdfs = Path(QStringLiteral("pdf"));
        QDir().mkpath(m_pdfs);
    }
    void TearDown() override
    {
        canvastest::ResetGlobalPrinter();
        WindowTest::TearDown();
    }
    QString Pdf(const char* name) const { return m_pdfs + QLatin1Char('/') + QString::fromUtf8(name); }
    QStringList Messages() const { return m_ui.texts(Interaction::Kind::Message); }
    // The printer is left as a command must leave it.
    static void ExpectPrinterIdle()
    {
        EXPECT_FALSE(GetGlobalPrinter().Printing());
        EXPECT_EQ(GetGlobalPrinter().Orientation, TPrinterOrientation::Portrait);
    }
    // Answers the count dialog of "Tisk Knihy a Mapy" and runs the command.
    void PrintBookAndMap(const QString& answer)
    {
        dx::ui::test::onModal([answer](QWidget* d) {
            auto* dialog = dynamic_cast<dx::ui::TFdotazZad*>(d);
            ASSERT_NE(dialog, nullptr);
            dialog->Edit1()->setText(answer);
            dialog->OKBtn()->click();
        });
        m_window->iskKnihyaMapy1->trigger();
    }
    // Makes the unit's last compartment the held one, its first stand current.
    TOddeleni* GoToLastCompartment()
    {
        TLesniCelek* unit = m_window->LesniCelek;
        const QStringList list = *unit->SeznamOddeleni();
        TOddeleni* odd = unit->OddeleniDleCisla1(list.last().trimmed().toInt());
        m_window->PreZobraz();
        return odd;
    }
    static int StandsOf(TOddeleni* odd)
    {
        int stands = 0;
        for (int d = 0; d < odd->DilecMN()->Count(); ++d)
            stands += dynamic_cast<TDilec*>(odd->DilecMN()->Get(d))->PorostMN()->Count();
        return stands;
    }

    QString m_pdfs;
};

}  // namespace

TEST_F(BookPrintTest, CommandsHaveTheirControls)
{
    TFVyrWie& w = *m_window;
    ASSERT_NE(HromadnyTisk(), nullptr);
    EXPECT_EQ(HromadnyTisk()->text(), QStringLiteral("Hromadný tisk porostních skupin do PDF"));
    EXPECT_TRUE(w.TabSNastav->isAncestorOf(HromadnyTisk()));
    ASSERT_NE(PrubehTisku(), nullptr);
    EXPECT_TRUE(w.TabSNastav->isAncestorOf(PrubehTisku()));
    ASSERT_NE(w.PopupPrint, nullptr);
    ASSERT_NE(w.iskKnihyaMapy1, nullptr);
    EXPECT_EQ(w.iskKnihyaMapy1->text(), QStringLiteral("Tisk Knihy a Mapy"));
    EXPECT_TRUE(w.PopupPrint->actions().contains(w.iskKnihyaMapy1));
    // The book-and-map command drops down from the map's print button.
    auto* mapPrint = w.TabGraph->findChild<QToolButton*>(QStringLiteral("ToolButton20"));
    ASSERT_NE(mapPrint, nullptr);
    EXPECT_EQ(mapPrint->text(), QStringLiteral("Tisk Mapy"));
    EXPECT_EQ(mapPrint->menu(), w.PopupPrint);
}

TEST_F(BookPrintTest, PreviewShowsTheImageAndChangesNoRecords)
{
    ConnectSample();
    m_window->EdMerZobrKnihyX->setText(QStringLiteral("1.2"));
    m_window->EdMerZobrKnihyY->setText(QStringLiteral("1.2"));
    m_window->Tisk().SetVelikostObrazovky(QSize(1920, 1080));
    QStringList placeholders;
    const int before = RecordCount(&placeholders);
    bool shown = false;
    dx::ui::test::onModal([&shown](QWidget* d) {
        auto* preview = dynamic_cast<TFCanvOR*>(d);
        ASSERT_NE(preview, nullptr);
        shown = true;
        EXPECT_GE(preview->Obraz().width(), 1500);
        EXPECT_GE(preview->Obraz().height(), 1500);
        EXPECT_EQ(preview->Image1()->size(), preview->Obraz().size());
        // A preview page feed starts the next page 1.1 screen heights lower.
        EXPECT_EQ(preview->KrokStranky(), 1188);
        EXPECT_EQ(preview->ScrollBox()->horizontalScrollBar()->value(),
            std::min(50, preview->ScrollBox()->horizontalScrollBar()->maximum()));
        d->close();
    });
    m_window->ButZobr->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(RecordCount(&placeholders), before);
    EXPECT_TRUE(placeholders.isEmpty()) << placeholders.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(BookPrintTest, NothingHappensWithoutAStand)
{
    // A unit whose compartment has no stands: nothing is printed and no
    // stand is made up for the print.
    ConnectBare();
    Fill(Lhc()->OddeleniMN(), {QStringLiteral("7")});
    GetGlobalPrinter().FileName = Pdf("empty.pdf");
    m_window->ButTisk->click();
    m_window->ButTiskPor->click();
    m_window->ButZobr->click();
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Pdf("empty.pdf")));
    QStringList placeholders;
    RecordCount(&placeholders);
    EXPECT_TRUE(placeholders.isEmpty());
}

TEST_F(BookPrintTest, PrintsTheStandAndTheGroupIntoTheFile)
{
    ConnectSample();
    GetGlobalPrinter().FileName = Pdf("stand.pdf");
    m_window->ButTisk->click();
    EXPECT_EQ(Messages(), QStringList {QStringLiteral("Vytištěno")});
    ExpectPrinterIdle();
    const int standPages = PdfPages(Pdf("stand.pdf"));
    EXPECT_GE(standPages, 1);

    GetGlobalPrinter().FileName = Pdf("group.pdf");
    m_window->ButTiskPor->click();
    EXPECT_EQ(Messages().size(), 2);
    ExpectPrinterIdle();
    const int groupPages = PdfPages(Pdf("group.pdf"));
    EXPECT_GE(groupPages, 1);
    EXPECT_LE(groupPages, standPages);
}

namespace {

// Sends the print dialog's job into the file (the PDF output, the only
// choice of a machine without a printer, chosen in any case) and gives the
// file the dialog offered.
QString PrintIntoFile(QWidget* modal, const QString& file)
{
    auto* dialog = dynamic_cast<QPrintDialog*>(modal);
    if (!dialog) {
        ADD_FAILURE() << "no print dialog";
        if (modal) modal->close();
        return {};
    }
    const QString offered = dialog->printer()->outputFileName();
    if (auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers")))
        printers->setCurrentIndex(printers->count() - 1);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    if (name) name->setText(file);
    EXPECT_NE(name, nullptr);
    dialog->accept();
    return offered;
}

}  // namespace

// The windowed program's print commands go through the system's print
// dialog: without a printer it offers a PDF file named after what is
// printed, in the folder printed into last; called off, nothing is printed
// and nothing said.
TEST_F(BookPrintTest, PrintDialogOffersAPdfFile)
{
    ConnectSample();
    InstallSystemPrintDialog();
    TPorost* stand = Lhc()->PorostkdyzJe();
    TPorostniSkupina* group = Lhc()->PorostniSkupinakdyzJe();
    const qint32 code = QStringLiteral(DX_SAMPLE_UNIT).toInt();
    const bool noPrinter = QPrinterInfo::availablePrinters().isEmpty();

    QString offered;
    dx::ui::test::onModal([&](QWidget* d) { offered = PrintIntoFile(d, Pdf("porost.pdf")); });
    m_window->ButTisk->click();
    EXPECT_EQ(Messages(), QStringList {QStringLiteral("Vytištěno")});
    EXPECT_GE(PdfPages(Pdf("porost.pdf")), 1);
    if (noPrinter) {
        EXPECT_EQ(
            offered, QDir::home().filePath(NazevTiskuKnihy(code, stand->CeleOznaceniKratce()) + ".pdf"));
    }
    ExpectPrinterIdle();
    EXPECT_TRUE(GetGlobalPrinter().FileName.isEmpty());
    EXPECT_TRUE(GetGlobalPrinter().Title.isEmpty());

    dx::ui::test::onModal([&](QWidget* d) { offered = PrintIntoFile(d, Pdf("skupina.pdf")); });
    m_window->ButTiskPor->click();
    EXPECT_EQ(Messages().size(), 2);
    EXPECT_GE(PdfPages(Pdf("skupina.pdf")), 1);
    if (noPrinter) {
        EXPECT_EQ(
            offered, m_pdfs + QLatin1Char('/') + NazevTiskuKnihy(code, group->CeleOznaceniKratce()) + ".pdf");
    }

    // Called off: no file, no message, for the book and map too.
    dx::ui::test::onModal([](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
    m_window->ButTisk->click();
    dx::ui::test::onModal([](QWidget* d) {
        static_cast<dx::ui::TFdotazZad*>(d)->OKBtn()->click();
        dx::ui::test::onModal([](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
    });
    m_window->iskKnihyaMapy1->trigger();
    SetPrintDialog({});
    EXPECT_EQ(Messages().size(), 2);
    EXPECT_EQ(QDir(m_pdfs).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(Lhc()->PorostkdyzJe(), stand);
    ExpectPrinterIdle();
    EXPECT_TRUE(m_window->isEnabled());
}

TEST_F(BookPrintTest, AFailedJobIsReportedAndLeavesThePrinterUsable)
{
    ConnectSample();
    // A file that cannot be written: the job cannot begin.
    GetGlobalPrinter().FileName = Path(QStringLiteral("no/such/folder/stand.pdf"));
    m_window->ButTisk->click();
    const QStringList messages = Messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_NE(messages.first(), QStringLiteral("Vytištěno"));
    EXPECT_EQ(m_ui.interactions().back().messageKind, dx::ui::MessageKind::Warning);
    ExpectPrinterIdle();
    EXPECT_FALSE(QFileInfo::exists(GetGlobalPrinter().FileName));
}

TEST_F(BookPrintTest, BulkPrintWritesAFileForEveryStandGroup)
{
    ConnectSample();
    // What the unit holds, read independently of the window.
    std::set<QString> expected;
    QString lastDesignation;
    {
        std::unique_ptr<TLesniCelek> unit = Open(LiteData());
        for (const QString& number : *unit->SeznamOddeleni()) {
            std::unique_ptr<TOddeleni> odd = unit->OddeleniDleCislaBezTransformace(number.trimmed().toInt());
            ASSERT_NE(odd, nullptr) << number.toStdString();
            // Detached from the unit, the designations are built here.
            for (int d = 0; d < odd->DilecMN()->Count(); ++d) {
                auto* dil = dynamic_cast<TDilec*>(odd->DilecMN()->Get(d));
                for (int p = 0; p < dil->PorostMN()->Count(); ++p) {
                    auto* por = dynamic_cast<TPorost*>(dil->PorostMN()->Get(p));
                    for (int s = 0; s < por->PorostniSkupinaMN()->Count(); ++s) {
                        auto* psk = dynamic_cast<TPorostniSkupina*>(por->PorostniSkupinaMN()->Get(s));
                        lastDesignation = psk->CeleOznaceniKratce();
                        QString name = QStringLiteral(DX_SAMPLE_UNIT "_") + lastDesignation + ".pdf";
                        expected.insert(name.replace(QLatin1Char('/'), QLatin1Char('_')));
                    }
                }
            }
        }
    }
    ASSERT_GT(expected.size(), 1u);
    // The window is on the second compartment's second stand.
    m_window->Navigace().SpinButOddDownClick();
    m_window->Navigace().SpinButPorDownClick();
    TOddeleni* compartment = Lhc()->OddeleniKdyzJe();
    TPorost* stand = Lhc()->PorostkdyzJe();
    TPorostniSkupina* group = Lhc()->PorostniSkupinakdyzJe();
    ASSERT_TRUE(compartment && stand && group);
    ASSERT_NE(compartment->ODD(), m_window->LesniCelek->SeznamOddeleni()->first().trimmed().toInt());
    ASSERT_NE(stand, compartment->DilecMN()->At(0)->PorostMN()->At(0));
    const QByteArray stored = FileHash(LitePlan());

    m_ui.queueInput(m_pdfs);
    HromadnyTisk()->click();
    // It says how many files it wrote and where.
    EXPECT_EQ(Messages(),
        QStringList {
            QStringLiteral("Vytištěno: %1 souborů PDF v adresáři %2.").arg(expected.size()).arg(m_pdfs)});
    const QStringList files = QDir(m_pdfs).entryList(QDir::Files);
    EXPECT_EQ(std::set<QString>(files.begin(), files.end()), expected);
    EXPECT_GE(PdfPages(m_pdfs + QLatin1Char('/') + *expected.begin()), 1);
    // Later jobs go to the printer again.
    EXPECT_TRUE(GetGlobalPrinter().FileName.isEmpty());
    ExpectPrinterIdle();
    // The window is back on the record it started from, nothing else held,
    // nothing asked and nothing saved.
    EXPECT_EQ(Lhc()->OddeleniKdyzJe(), compartment);
    EXPECT_EQ(Lhc()->OddeleniMN()->Count(), 1);
    EXPECT_EQ(Lhc()->PorostkdyzJe(), stand);
    EXPECT_EQ(Lhc()->PorostniSkupinakdyzJe(), group);
    EXPECT_EQ(m_window->FieldGrid(QStringLiteral("POR"))->ObLesPrvek(), stand);
    EXPECT_EQ(m_window->CobODD->currentText().trimmed().toInt(), compartment->ODD());
    EXPECT_TRUE(m_ui.interactions(Interaction::Kind::AskAnoNe).empty());
    EXPECT_EQ(FileHash(LitePlan()), stored);
    EXPECT_EQ(PrubehTisku()->text(), lastDesignation);
    QStringList placeholders;
    RecordCount(&placeholders);
    EXPECT_TRUE(placeholders.isEmpty());
}

// After a bulk print the compartment arrows go on from the compartment the
// window came back to, as if nothing had been printed: down to the one
// after it, up to the one before it.
TEST_F(BookPrintTest, CompartmentArrowsGoOnFromTheCompartmentABulkPrintCameBackTo)
{
    // Three compartments are enough to walk and to step between.
    Sqlite3(LitePlan(),
        QStringLiteral(
            "delete from Oddeleni where ODD not in (select ODD from Oddeleni order by ODD limit 3)"));
    ConnectSample();
    const QStringList list = *m_window->LesniCelek->SeznamOddeleni();
    ASSERT_EQ(list.size(), 3);
    const int numbers[] = {list[0].trimmed().toInt(), list[1].trimmed().toInt(), list[2].trimmed().toInt()};
    auto shown = [this] {
        const int held = Lhc()->OddeleniKdyzJe()->ODD();
        EXPECT_EQ(m_window->CobODD->currentText().trimmed().toInt(), held);
        return held;
    };
    auto bulkPrint = [this] {
        m_ui.clear();
        m_ui.queueInput(m_pdfs);
        HromadnyTisk()->click();
        ASSERT_EQ(Messages().size(), 1);
        ASSERT_TRUE(Messages().first().startsWith(QStringLiteral("Vytištěno: ")))
            << qPrintable(Messages().first());
        m_ui.clear();
    };

    // From the first compartment.
    ASSERT_EQ(shown(), numbers[0]);
    bulkPrint();
    ASSERT_EQ(shown(), numbers[0]);
    m_window->SpinButOdd->DownButton()->click();
    EXPECT_EQ(shown(), numbers[1]);
    m_window->SpinButOdd->UpButton()->click();
    EXPECT_EQ(shown(), numbers[0]);
    m_window->SpinButOdd->DownButton()->click();
    EXPECT_EQ(shown(), numbers[1]);

    // From the middle one, both ways.
    bulkPrint();
    ASSERT_EQ(shown(), numbers[1]);
    m_window->SpinButOdd->DownButton()->click();
    EXPECT_EQ(shown(), numbers[2]);
    m_window->SpinButOdd->UpButton()->click();
    EXPECT_EQ(shown(), numbers[1]);
    bulkPrint();
    m_window->SpinButOdd->UpButton()->click();
    EXPECT_EQ(shown(), numbers[0]);
    m_window->SpinButOdd->DownButton()->click();
    EXPECT_EQ(shown(), numbers[1]);
    EXPECT_TRUE(Messages().isEmpty()) << qPrintable(Messages().join(QLatin1Char('|')));
}

// The compartment being edited is saved before a bulk print only when the
// user says so; either way the window comes back to it with its edits.
TEST_F(BookPrintTest, BulkPrintAsksBeforeSavingTheEditedCompartment)
{
    // Two compartments are enough to walk.
    Sqlite3(LitePlan(),
        QStringLiteral(
            "delete from Oddeleni where ODD not in (select ODD from Oddeleni order by ODD limit 2)"));
    ConnectSample();
    ASSERT_EQ(m_window->LesniCelek->SeznamOddeleni()->size(), 2);
    TOddeleni* compartment = Lhc()->OddeleniKdyzJe();
    TPorost* stand = Lhc()->PorostkdyzJe();
    ASSERT_TRUE(compartment && stand);
    // The stand's stored text, read by the sqlite3 program.
    const QString row
        = QStringLiteral("select POR_TEXT from porost where ODD=%1 and trim(DIL)='%2' and trim(POR)='%3'")
              .arg(compartment->ODD())
              .arg(Lhc()->DileckdyzJe()->GetPropertyStringByName(QStringLiteral("DIL")).trimmed(),
                  stand->GetPropertyStringByName(QStringLiteral("POR")).trimmed());
    auto storedNote = [&] {
        const QStringList lines = Sqlite3(LitePlan(), row);
        EXPECT_EQ(lines.size(), 1) << qPrintable(lines.join(QLatin1Char('|')));
        return lines.value(0);
    };
    const QString before = storedNote();
    const QString note = QStringLiteral("před hromadným tiskem");
    ASSERT_NE(before, note);
    stand->SetPropertyStringByName(QStringLiteral("POR_TEXT"), note);
    stand->SetBylEditovan(true);

    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "not saved");
        m_ui.clear();
        m_ui.queueInput(m_pdfs);
        m_ui.queueYesNo(save);
        HromadnyTisk()->click();
        EXPECT_EQ(m_ui.texts(Interaction::Kind::AskAnoNe),
            QStringList {QStringLiteral("Oddělení bylo změněno. Chcete změny před tiskem uložit?\n"
                                        "Tisknou se uložená data; neuložené změny zůstanou v okně.")});
        EXPECT_EQ(storedNote(), save ? note : before);
        ASSERT_EQ(Lhc()->OddeleniKdyzJe(), compartment);
        ASSERT_EQ(Lhc()->PorostkdyzJe(), stand);
        EXPECT_EQ(stand->GetPropertyStringByName(QStringLiteral("POR_TEXT")), note);
        ASSERT_EQ(Messages().size(), 1);
        EXPECT_TRUE(Messages().first().startsWith(QStringLiteral("Vytištěno: ")))
            << qPrintable(Messages().first());
        // The saved compartment kept in the window saves again as it is.
        if (save) {
            m_ui.clear();
            EXPECT_TRUE(SaveCompartmentIfEdited(m_window->LesniCelek));
            EXPECT_TRUE(Messages().isEmpty()) << qPrintable(Messages().join('|'));
            EXPECT_EQ(storedNote(), note);
        }
    }
}

// Once the bulk print has saved the compartment ("Ano"), nothing of it is
// unsaved: the next bulk print asks nothing, connecting another unit asks
// nothing, and leaving the compartment for the next one writes nothing.
TEST_F(BookPrintTest, ACompartmentSavedBeforeABulkPrintIsNotAskedAboutAgain)
{
    Sqlite3(LitePlan(),
        QStringLiteral(
            "delete from Oddeleni where ODD not in (select ODD from Oddeleni order by ODD limit 2)"));
    ConnectSample();
    TPorost* stand = Lhc()->PorostkdyzJe();
    ASSERT_TRUE(stand);
    stand->SetPropertyStringByName(QStringLiteral("POR_TEXT"), QStringLiteral("uloženo před tiskem"));
    stand->SetBylEditovan(true);
    m_ui.queueInput(m_pdfs);
    m_ui.queueYesNo(true);
    HromadnyTisk()->click();
    ASSERT_EQ(m_ui.interactions(Interaction::Kind::AskAnoNe).size(), 1u);
    const QByteArray saved = FileHash(LitePlan());

    m_ui.clear();
    m_ui.queueInput(m_pdfs);
    HromadnyTisk()->click();
    EXPECT_TRUE(m_ui.interactions(Interaction::Kind::AskAnoNe).empty())
        << qPrintable(m_ui.texts(Interaction::Kind::AskAnoNe).join(QLatin1Char('|')));
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages().first().startsWith(QStringLiteral("Vytištěno: ")))
        << qPrintable(Messages().first());
    EXPECT_TRUE(m_window->MuzesOpustitCelek());
    EXPECT_TRUE(m_ui.interactions(Interaction::Kind::AskAnoNe).empty());
    // The other compartment picked in the selector.
    const qint32 held = Lhc()->OddeleniKdyzJe()->ODD();
    QComboBox* selector = m_window->CobODD;
    const int other = selector->currentIndex() == 0 ? 1 : 0;
    selector->setCurrentIndex(other);
    emit selector->activated(other);
    EXPECT_NE(Lhc()->OddeleniKdyzJe()->ODD(), held);
    EXPECT_EQ(FileHash(LitePlan()), saved);
    EXPECT_EQ(Messages().size(), 1);
}

// A save that fails stops the bulk print before anything is written; the
// edits stay.
TEST_F(BookPrintTest, BulkPrintStopsWhenTheSaveFails)
{
    Sqlite3(LitePlan(),
        QStringLiteral("create trigger refuse before update on porost begin "
                       "select raise(abort, 'zamitnuto'); end;"));
    ConnectSample();
    TPorost* stand = Lhc()->PorostkdyzJe();
    stand->SetPropertyStringByName(QStringLiteral("POR_TEXT"), QStringLiteral("neulozeno"));
    stand->SetBylEditovan(true);
    m_ui.queueInput(m_pdfs);
    m_ui.queueYesNo(true);
    HromadnyTisk()->click();
    EXPECT_TRUE(QDir(m_pdfs).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(Lhc()->PorostkdyzJe(), stand);
    EXPECT_EQ(stand->GetPropertyStringByName(QStringLiteral("POR_TEXT")), QStringLiteral("neulozeno"));
    for (const QString& m : Messages())
        EXPECT_FALSE(m.startsWith(QStringLiteral("Vytištěno"))) << qPrintable(m);
}

TEST_F(BookPrintTest, BulkPrintWithoutAFolderDoesNothing)
{
    ConnectSample();
    const qint32 compartment = Lhc()->OddeleniKdyzJe()->ODD();
    for (const std::optional<QString>& answer :
        {std::optional<QString>(), std::optional<QString>(QStringLiteral("NicSeNevybralo"))}) {
        m_ui.queueInput(answer);
        HromadnyTisk()->click();
    }
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(Lhc()->OddeleniKdyzJe()->ODD(), compartment);
    EXPECT_TRUE(QDir(m_pdfs).entryList(QDir::Files).isEmpty());
}

TEST_F(BookPrintTest, BulkPrintThatFailsClearsTheFileName)
{
    ConnectSample();
    // A folder that cannot be written into: the first job fails.
    m_ui.queueInput(Path(QStringLiteral("no/such/folder")));
    HromadnyTisk()->click();
    const QStringList messages = Messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().endsWith(QStringLiteral("\nDo té doby zapsáno: 0 souborů PDF v adresáři %1.")
                                              .arg(Path(QStringLiteral("no/such/folder")))))
        << qPrintable(messages.first());
    EXPECT_TRUE(GetGlobalPrinter().FileName.isEmpty());
    ExpectPrinterIdle();
    // The window is usable and shows the unit's records again.
    EXPECT_TRUE(m_window->isEnabled());
    EXPECT_NE(Lhc()->PorostkdyzJe(), nullptr);
}

TEST_F(BookPrintTest, BookAndMapOfTheCurrentStandOnly)
{
    ConnectSample();
    TPorost* stand = Lhc()->PorostkdyzJe();
    ASSERT_NE(stand, nullptr);
    GetGlobalPrinter().FileName = Pdf("one.pdf");
    PrintBookAndMap(QStringLiteral("1"));
    EXPECT_EQ(Messages(), QStringList {QStringLiteral("Tisk proběhl OK.")});
    EXPECT_EQ(Lhc()->PorostkdyzJe(), stand);
    ExpectPrinterIdle();
    // An empty first sheet, then book page and map sheet by turns.
    const int pages = PdfPages(Pdf("one.pdf"));
    EXPECT_GE(pages, 3);
    EXPECT_EQ(pages % 2, 1);
}

TEST_F(BookPrintTest, BookAndMapToTheEndOfTheUnit)
{
    ConnectSample();
    TOddeleni* last = GoToLastCompartment();
    ASSERT_NE(last, nullptr);
    const int stands = StandsOf(last);
    ASSERT_GT(stands, 1);
    for (const char* answer : {"0", "", "abc"}) {
        SCOPED_TRACE(answer);
        GoToLastCompartment();
        TPorost* lastStand = Lhc()->posledniPorost();
        GetGlobalPrinter().FileName = Pdf("run.pdf");
        PrintBookAndMap(QString::fromUtf8(answer));
        EXPECT_EQ(Messages().last(), QStringLiteral("Tisk proběhl OK."));
        EXPECT_EQ(Lhc()->PorostkdyzJe(), lastStand);
        ExpectPrinterIdle();
        // No empty sheet after the last map.
        const int pages = PdfPages(Pdf("run.pdf"));
        EXPECT_GE(pages, 1 + 2 * stands);
        EXPECT_EQ(pages % 2, 1);
    }
}

TEST_F(BookPrintTest, BookAndMapLeftWithStornoPrintsNothing)
{
    ConnectSample();
    TPorost* stand = Lhc()->PorostkdyzJe();
    GetGlobalPrinter().FileName = Pdf("none.pdf");
    dx::ui::test::onModal([](QWidget* d) { static_cast<dx::ui::TFdotazZad*>(d)->CancelBtn()->click(); });
    m_window->iskKnihyaMapy1->trigger();
    dx::ui::test::onModal([](QWidget* d) { d->close(); });
    m_window->iskKnihyaMapy1->trigger();
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Pdf("none.pdf")));
    EXPECT_EQ(Lhc()->PorostkdyzJe(), stand);
}

// A run of stands that goes on into the next compartment stays there, and
// the compartment arrows go on from it.
TEST_F(BookPrintTest, CompartmentArrowsGoOnFromWhereBookAndMapEnded)
{
    Sqlite3(LitePlan(),
        QStringLiteral(
            "delete from Oddeleni where ODD not in (select ODD from Oddeleni order by ODD limit 3)"));
    ConnectSample();
    const QStringList list = *m_window->LesniCelek->SeznamOddeleni();
    ASSERT_EQ(list.size(), 3);
    const int stands = StandsOf(Lhc()->OddeleniKdyzJe());
    GetGlobalPrinter().FileName = Pdf("run.pdf");
    // Every stand of the first compartment and the first of the second.
    PrintBookAndMap(QString::number(stands + 1));
    EXPECT_EQ(Messages(), QStringList {QStringLiteral("Tisk proběhl OK.")});
    auto shown = [this] {
        const int held = Lhc()->OddeleniKdyzJe()->ODD();
        EXPECT_EQ(m_window->CobODD->currentText().trimmed().toInt(), held);
        return held;
    };
    ASSERT_EQ(shown(), list[1].trimmed().toInt());
    m_window->SpinButOdd->DownButton()->click();
    EXPECT_EQ(shown(), list[2].trimmed().toInt());
    m_window->SpinButOdd->UpButton()->click();
    m_window->SpinButOdd->UpButton()->click();
    EXPECT_EQ(shown(), list[0].trimmed().toInt());
    m_window->SpinButOdd->DownButton()->click();
    EXPECT_EQ(shown(), list[1].trimmed().toInt());
}

// The bulk print shows its progress by compartments and stops between
// stand groups when the user says so: what was written stays, and the
// window comes back as after a whole print.
TEST_F(BookPrintTest, BulkPrintShowsProgressAndStopsBetweenStandGroups)
{
    Sqlite3(LitePlan(),
        QStringLiteral(
            "delete from Oddeleni where ODD not in (select ODD from Oddeleni order by ODD limit 3)"));
    ConnectSample();
    TOddeleni* compartment = Lhc()->OddeleniKdyzJe();
    // The stop comes once the progress has moved on from the first compartment.
    m_ui.setCancelAfterPositions(2);
    m_ui.queueInput(m_pdfs);
    HromadnyTisk()->click();
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages().first().startsWith(QStringLiteral("Tisk zastaven. Vytištěno: ")))
        << qPrintable(Messages().first());
    const int written = int(QDir(m_pdfs).entryList(QDir::Files).size());
    EXPECT_GT(written, 0);
    EXPECT_TRUE(Messages().first().contains(PocetSouboruPdf(written)));
    EXPECT_EQ(m_ui.interactions(Interaction::Kind::ProgressStart).size(), 1u);
    EXPECT_EQ(m_ui.interactions(Interaction::Kind::ProgressAllowCancel).size(), 1u);
    EXPECT_EQ(m_ui.interactions(Interaction::Kind::ProgressEnd).size(), 1u);
    EXPECT_FALSE(m_ui.progressActive());
    EXPECT_TRUE(GetGlobalPrinter().FileName.isEmpty());
    ExpectPrinterIdle();
    EXPECT_EQ(Lhc()->OddeleniKdyzJe(), compartment);

    // Not stopped, it writes more.
    m_ui.clear();
    m_ui.setCancelAfterPositions(-1);
    QDir(m_pdfs).removeRecursively();
    QDir().mkpath(m_pdfs);
    m_ui.queueInput(m_pdfs);
    HromadnyTisk()->click();
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages().first().startsWith(QStringLiteral("Vytištěno: ")));
    EXPECT_GT(int(QDir(m_pdfs).entryList(QDir::Files).size()), written);
}
