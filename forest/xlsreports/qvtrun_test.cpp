// The run of the state forest report set over the sample unit, with
// layouts of the tests registered in place of the real ones: which outputs
// are opened, written and saved, what the user is told, and where the run
// stops.
#include "forest/xlsreports/qvtrun.h"

#include "forest/stats/categorylists.h"
#include "forest/stats/registration.h"
#include "forest/stats/statistics.h"
#include "forest/unit/unitfixture_test.h"
#include "forest/xlsreports/registration.h"
#include "platform/workbook/excel.h"
#include "platform/workbook/templatebuilder.h"

#include <QDir>
#include <QFileInfo>

#include <set>

using namespace dx::xlsreports;
using namespace dx::workbook;

namespace {

// What the layouts of the tests saw.
std::vector<int> g_volane;
std::vector<size_t> g_otevrenoPri47;  // workbooks open when output 47 was called
std::set<int> g_zamitnute;            // outputs whose selection says no

// Writes the output's number at "Zacatek", as a real layout writes its rows.
void ZapisCislo(TLesniCelek&, TStatistikaMN&, const TVystupQVT& v)
{
    g_volane.push_back(v.cislo);
    ExcelWriteTextAtName(QStringLiteral("Zacatek"), 1, 0, QStringLiteral("výstup %1").arg(v.cislo));
}

// Output 47 opens and saves its workbooks itself.
void Vlastni47(TLesniCelek&, TStatistikaMN&, const TVystupQVT& v)
{
    g_volane.push_back(v.cislo);
    g_otevrenoPri47.push_back(ExcelApp ? ExcelApp->workbooks.size() : 0);
}

bool VyberTestu(TLesniCelek&, TStatistikaMN&, const TVystupQVT& v) { return !g_zamitnute.contains(v.cislo); }

const char* const kVzor = "template\nsheet List1\ncell A1 \"Vzor\"\nname Zacatek A3\nname konec A5\n";

class ReportRun : public SampleUnitTest {
protected:
    void SetUp() override
    {
        SampleUnitTest::SetUp();
        RegisterForestStatsClasses();
        RegisterXlsReportLayouts();
        // The real layouts are put back afterwards; the run sees only those
        // of the test.
        for (int n = 1; n <= 65; ++n) {
            m_ulozene.push_back({RozvrzeniQVT(n), VyberQVT(n)});
            RegistrujRozvrzeniQVT(n, nullptr);
        }
        g_volane.clear();
        g_otevrenoPri47.clear();
        g_zamitnute.clear();
        ExcelCloseAllWorkbooks();
        ExcelWorkbook = {};
        m_program = Path(QStringLiteral("program"));
        QDir().mkpath(m_program + QStringLiteral("/sablony"));
        m_unit = Open(LiteData());
        ASSERT_TRUE(m_unit->Source());
        m_vypocty = LiteData() + QStringLiteral("/vypocty");
    }
    void TearDown() override
    {
        for (int n = 1; n <= 65; ++n)
            RegistrujRozvrzeniQVT(n, m_ulozene[size_t(n - 1)].first, m_ulozene[size_t(n - 1)].second);
        ExcelCloseAllWorkbooks();
        ExcelWorkbook = {};
        m_unit.reset();
        SampleUnitTest::TearDown();
    }

    const TVystupQVT& Vystup(int n) const { return VystupyQVT()[size_t(n - 1)]; }
    // The output's statistic switched on, its template in "sablony" and the
    // test's layout registered.
    void Vyber(int n, bool sablona = true, TRozvrzeniQVT layout = ZapisCislo)
    {
        const TVystupQVT& v = Vystup(n);
        auto* set = dynamic_cast<TStatistikaMN*>(m_unit->StatistickaMnozina(QLatin1String(v.sada)));
        ASSERT_TRUE(set) << v.sada;
        set->ProvadetVypocet = true;
        if (sablona)
            BuildWorkbookFile(QLatin1String(kVzor), ReportTemplatePath(m_program, QLatin1String(v.sablona)));
        RegistrujRozvrzeniQVT(n, layout, VyberTestu);
    }
    void Spust() { VystupDoExceluProSestavyQVT(*m_unit, m_program); }
    QStringList Soubory() const
    {
        return QDir(m_vypocty).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    QStringList Zpravy() const
    {
        QStringList out;
        for (const auto& i : m_ui.interactions(dx::ui::Interaction::Kind::Message))
            if (i.messageKind != dx::ui::MessageKind::Information) out << i.text;
        return out;
    }
    QString Bunka(const QString& file, int row, int column) const
    {
        std::unique_ptr<TWorkbook> book = TWorkbook::Open(m_vypocty + QLatin1Char('/') + file);
        return book->cellText(book->requireSheet(kReportSheet), row, column);
    }

    std::vector<std::pair<TRozvrzeniQVT, TVyberQVT>> m_ulozene;
    QString m_program;
    QString m_vypocty;
    std::unique_ptr<TLesniCelek> m_unit;
};

TEST(ReportRunOrder, HoldsEveryOutputOnceInItsPlace)
{
    const auto outputs = VystupyQVT();
    ASSERT_EQ(outputs.size(), 65u);
    std::set<QString> files;
    for (size_t i = 0; i < outputs.size(); ++i) {
        EXPECT_EQ(outputs[i].cislo, int(i + 1));
        EXPECT_TRUE(files.insert(QLatin1String(outputs[i].vystup)).second) << outputs[i].vystup;
        // Every set is one of the unit's statistic properties.
        EXPECT_TRUE(StatisticSetProperties().contains(QLatin1String(outputs[i].sada))) << outputs[i].sada;
    }
    // The templates shared by several outputs and the threat zones' five.
    const struct {
        int n;
        const char *sablona, *vystup, *sada;
    } kCases[] = {{5, "SoubPoKtg", "SoubPoKtg", "LEtazeDleKtgHSMN"},
        {6, "EtKtgHS", "EtKtgHS", "LEtazeDleKtgHSMN"}, {9, "HS_LT", "CIL_HS_LT", "PlochyLesnichTypuCil_HSMN"},
        {26, "VicEtSt1", "VicEtSt1a", "LViceEtazStup1aMN"},
        {30, "VicEtSt1", "VicEtStVse", "LViceEtazStupVseMN"}, {45, "CilHS", "CilHSzHS", "PlochyCilHSzHSMN"},
        {47, "VekVyska", "VekVyska", "PlochyVEK_VyskaMN"},
        {56, "PlDrImise", "PlDrImiseA", "PlochyDR_ImiseMN"},
        {60, "PlDrImise", "PlDrImise", "PlochyDR_ImiseMN"},
        {65, "OrpFenKl", "OrpFenKl", "PlochyORP_FenKlasMN"}};
    for (const auto& c : kCases) {
        const TVystupQVT& v = outputs[size_t(c.n - 1)];
        EXPECT_STREQ(v.sablona, c.sablona) << c.n;
        EXPECT_STREQ(v.vystup, c.vystup) << c.n;
        EXPECT_STREQ(v.sada, c.sada) << c.n;
    }
}

TEST_F(ReportRun, NothingSelectedOpensNothingAndSaysNothing)
{
    // A workbook of an earlier report is closed at the start.
    BuildWorkbookFile(QLatin1String(kVzor), m_program + QStringLiteral("/sablony/jiny.xltx"));
    ExcelOpenTemplateWorkbook(m_program + QStringLiteral("/sablony/jiny.xltx"), true);
    ASSERT_EQ(ExcelApp->workbooks.size(), 1u);
    RegistrujRozvrzeniQVT(40, ZapisCislo);
    Spust();
    EXPECT_TRUE(ExcelApp->workbooks.empty());
    EXPECT_TRUE(g_volane.empty());
    EXPECT_TRUE(Soubory().isEmpty()) << Soubory().join(' ').toStdString();
    EXPECT_TRUE(Zpravy().isEmpty()) << Zpravy().join('\n').toStdString();
    // The first compartment is held again.
    ASSERT_TRUE(m_unit->LHC()->OddeleniKdyzJe());
}

TEST_F(ReportRun, OneOutputWritesTheScratchCopyAndItsReport)
{
    Vyber(40);
    Spust();
    EXPECT_EQ(g_volane, std::vector<int> {40});
    EXPECT_EQ(Soubory(), (QStringList {"ZALES.xlsx", "zzz.xlsx"}));
    EXPECT_EQ(Bunka("ZALES.xlsx", 4, 1), QStringLiteral("výstup 40"));
    // The scratch copy is the template as it was opened.
    EXPECT_EQ(Bunka("zzz.xlsx", 1, 1), QStringLiteral("Vzor"));
    EXPECT_TRUE(Bunka("zzz.xlsx", 4, 1).isEmpty());
    // The report stays open in the application.
    ASSERT_TRUE(ExcelApp);
    EXPECT_EQ(ExcelApp->workbooks.size(), 1u);
    EXPECT_TRUE(Zpravy().isEmpty()) << Zpravy().join('\n').toStdString();
}

TEST_F(ReportRun, WritesTheSelectedOutputsInOrderAndLeavesThemOpen)
{
    // Registered out of order; the two category switches of one set; a
    // selection that says no.
    for (int n : {41, 3, 6, 21, 1}) Vyber(n);
    auto* ktg
        = dynamic_cast<TEtazeDleKtgHSMN*>(m_unit->StatistickaMnozina(QStringLiteral("LEtazeDleKtgHSMN")));
    ASSERT_TRUE(ktg);
    ktg->SetProvadetVypocetEt(true);
    ktg->SetProvadetVypocetSum(false);
    Vyber(5);  // the template and layout, but its switch is off
    ktg->SetProvadetVypocetSum(false);
    g_zamitnute = {21};
    Spust();
    EXPECT_EQ(g_volane, (std::vector<int> {1, 3, 6, 41}));
    EXPECT_EQ(Soubory(),
        (QStringList {"EtKtgHS.xlsx", "LVS.xlsx", "SkOchrPrir.xlsx", "porPoKtg.xlsx", "zzz.xlsx"}));
    EXPECT_EQ(ExcelApp->workbooks.size(), 4u);
    EXPECT_TRUE(Zpravy().isEmpty()) << Zpravy().join('\n').toStdString();
}

TEST_F(ReportRun, SummarySwitchSelectsOutputFiveOnly)
{
    Vyber(5);
    Vyber(6);
    auto* ktg
        = dynamic_cast<TEtazeDleKtgHSMN*>(m_unit->StatistickaMnozina(QStringLiteral("LEtazeDleKtgHSMN")));
    ktg->SetProvadetVypocetEt(false);
    ktg->SetProvadetVypocetSum(true);
    Spust();
    EXPECT_EQ(g_volane, std::vector<int> {5});
}

TEST_F(ReportRun, MissingTemplateOfOutputTwoEndsTheRun)
{
    Vyber(2, false);
    Vyber(3);
    Vyber(40);
    EXPECT_THROW(Spust(), Exception);
    // The layer told of the template and of the scratch copy; the layout's
    // first write raised.
    const QStringList zpravy = Zpravy();
    ASSERT_EQ(zpravy.size(), 2) << zpravy.join('\n').toStdString();
    EXPECT_EQ(
        zpravy[1], QStringLiteral("Nepodařilo se uložení do souboru ") + ExcelVypoctyPath(LiteData(), "zzz"));
    EXPECT_EQ(g_volane, std::vector<int> {2});
    EXPECT_TRUE(Soubory().isEmpty()) << Soubory().join(' ').toStdString();
}

TEST_F(ReportRun, FellingReasonsWithoutTemplatesAreSkipped)
{
    for (int n : {18, 19, 20}) Vyber(n, false);
    Vyber(21);
    Spust();
    EXPECT_EQ(g_volane, std::vector<int> {21});
    EXPECT_EQ(Soubory(), (QStringList {"MytZakm6.xlsx", "zzz.xlsx"}));
    EXPECT_TRUE(Zpravy().isEmpty()) << Zpravy().join('\n').toStdString();
}

TEST_F(ReportRun, FailedFinalSaveIsToldAndTheRunGoesOn)
{
    // A folder in the place of the report: the save cannot put it there.
    const struct {
        int n;
        const char* file;
        const char* zprava;
    } kCases[] = {{4, "OchrPrSum", "Nepodařilo se uložení do souboru ** "},
        {40, "ZALES", "Nepodařilo se uložení do souboru "},
        {63, "VybLHPBol", "Nepodařilo se uložení do souboru "}};
    QStringList expected;
    for (const auto& c : kCases) {
        Vyber(c.n);
        QDir().mkpath(ExcelVypoctyPath(LiteData(), QLatin1String(c.file)) + QStringLiteral("/obsazeno"));
        expected << QString::fromUtf8(c.zprava) + ExcelVypoctyPath(LiteData(), QLatin1String(c.file));
    }
    Vyber(41);
    Spust();
    EXPECT_EQ(g_volane, (std::vector<int> {4, 40, 41, 63}));
    EXPECT_EQ(Zpravy(), expected);
    EXPECT_TRUE(QFileInfo(ExcelVypoctyPath(LiteData(), "LVS")).isFile());
    // The folders in the way are as they were.
    for (const auto& c : kCases)
        EXPECT_TRUE(QFileInfo::exists(ExcelVypoctyPath(LiteData(), QLatin1String(c.file)) + "/obsazeno"));
}

TEST_F(ReportRun, AFailedSaveKeepsTheEarlierReport)
{
    Vyber(40);
    Spust();
    const QString report = ExcelVypoctyPath(LiteData(), "ZALES");
    const QByteArray before = FileHash(report);
    ASSERT_FALSE(before.isEmpty());
    // The folder cannot take a new file now.
    QFile::setPermissions(m_vypocty, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    Spust();
    QFile::setPermissions(
        m_vypocty, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (QFileInfo(m_vypocty).isWritable() && Zpravy().isEmpty()) GTEST_SKIP() << "the folder stayed writable";
    EXPECT_TRUE(Zpravy().contains(QStringLiteral("Nepodařilo se uložení do souboru ") + report))
        << Zpravy().join('\n').toStdString();
    EXPECT_EQ(FileHash(report), before);
}

TEST_F(ReportRun, LayoutThatRaisesEndsTheRunUnsaved)
{
    Vyber(3);
    Vyber(40);
    // A template without the anchor the layout writes at.
    BuildWorkbookFile(QStringLiteral("template\nsheet List1\ncell A1 \"bez kotvy\"\n"),
        ReportTemplatePath(m_program, QStringLiteral("SkOchrPrir")));
    EXPECT_THROW(Spust(), Exception);
    EXPECT_EQ(g_volane, std::vector<int> {3});
    EXPECT_EQ(Soubory(), QStringList {"zzz.xlsx"});
}

TEST_F(ReportRun, OutputFortySevenOpensAndSavesItself)
{
    Vyber(46);
    Vyber(47, false, Vlastni47);
    Vyber(48);
    Spust();
    EXPECT_EQ(g_volane, (std::vector<int> {46, 47, 48}));
    // The run opened no workbook for it: only output 46's was open.
    EXPECT_EQ(g_otevrenoPri47, std::vector<size_t> {1});
    EXPECT_EQ(Soubory(), (QStringList {"CilHSDrev.xlsx", "plVek.xlsx", "zzz.xlsx"}));
}

TEST_F(ReportRun, UnitWithoutDataFolderGetsNoReport)
{
    Vyber(40);
    // A unit of no storage kind: its source name is no folder.
    TLesniCelek bare;
    auto* set = dynamic_cast<TStatistikaMN*>(bare.StatistickaMnozina(QStringLiteral("LUkolyZalesneni")));
    ASSERT_TRUE(set);
    set->ProvadetVypocet = true;
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Path(QString())));
    VystupDoExceluProSestavyQVT(bare, m_program);
    QDir::setCurrent(cwd);
    EXPECT_TRUE(g_volane.empty());
    EXPECT_TRUE(
        Zpravy().contains(QStringLiteral("Lesní celek nemá vlastní složku dat, sestavy nebudou uloženy.")))
        << Zpravy().join('\n').toStdString();
    EXPECT_EQ(QDir(Path(QString())).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
        (QStringList {"program", "root", "writable"}));
}

TEST_F(ReportRun, KeepsAHeldCompartmentWithUnsavedChanges)
{
    TOddeleni* held = m_unit->LHC()->OddeleniKdyzJe();
    ASSERT_TRUE(held);
    // Move on to another compartment and change it without saving.
    m_unit->nactiOddeleni(false);
    held = m_unit->LHC()->OddeleniKdyzJe();
    ASSERT_TRUE(held);
    const int odd = held->ODD();
    ASSERT_GT(held->DilecMN()->Count(), 0);
    held->SetBylEditovan(true);
    ASSERT_TRUE(held->BylEditovanNeboNoveVytvorenRekurz());
    Vyber(40);
    Spust();
    EXPECT_EQ(g_volane, std::vector<int> {40});
    EXPECT_EQ(m_unit->LHC()->OddeleniKdyzJe(), held);
    EXPECT_EQ(held->ODD(), odd);
    EXPECT_TRUE(held->BylEditovanNeboNoveVytvorenRekurz());
}

TEST_F(ReportRun, IsTheUnitsOperationForScripts)
{
    RegisterForestXlsReportClasses();
    // The script operation runs with the program's own folder, which holds
    // no template of this test: the layer tells it, the layout's write
    // raises and the user is told that too.
    Vyber(40);
    ASSERT_TRUE(m_unit->HasPropertyByName(QStringLiteral("VystupDoExceluProSestavyQVT")));
    m_unit->SetPropertyBooleanByName(QStringLiteral("VystupDoExceluProSestavyQVT"), true);
    const QStringList zpravy = Zpravy();
    ASSERT_EQ(zpravy.size(), 3) << zpravy.join('\n').toStdString();
    EXPECT_EQ(
        zpravy[1], QStringLiteral("Nepodařilo se uložení do souboru ") + ExcelVypoctyPath(LiteData(), "zzz"));
    EXPECT_EQ(g_volane, std::vector<int> {40});
}

}  // namespace
