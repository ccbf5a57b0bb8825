// The forest-records tab over a copy of the sample unit with a small
// records file and activity code table of its own: the five grids, the
// edit switch and what leaving the tab saves, rows added by an activity
// code, removed, copied, sorted and merged from another file, and the
// clear-cut balance table read back by pxlib.
#include "app/mainwindow/mainwindow_logic_fixture_test.h"
#include "app/mainwindow/sampleproject_test.h"
#include "app/mainwindow/tabrecords.h"
#include "app/mainwindow/widgetbyname_test.h"

#include "app/mainwindow/tabmap.h"
#include "core/model/element.h"
#include "core/tools/world.h"
#include "forest/element/sidefiles.h"
#include "forest/records/recordbook.h"
#include "forest/recordwork/recordwork.h"
#include "forest/unit/lesnicelek.h"
#include "gis/component/kavra01.h"
#include "gis/engine/enginedirs.h"
#include "gui/codepickers/codepickers.h"
#include "gui/dialogs/pickers.h"
#include "platform/tables/tables.h"
#include "platform/ui_widgets/modal_test.h"

#include <QDate>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

extern "C" {
#include <paradox.h>
}

using dx::tables::TFieldDef;
using dx::tables::TFieldType;
using dx::tables::TTable;
using dx::ui::test::onModal;

namespace {

struct Radek {
    qint32 odd;
    const char* druh;  // DruhUkonu
    qint32 prirustek = 0;
    double plocha = 0;
    qint32 vterina = 0;  // second of entry
    const char* poznamka = "";
};

class RecordsTab : public MainWindowTest {
protected:
    QString m_shared;  // the unit's shared auxiliary folder

    // The window on the sample unit keeping forest records, connected, the
    // records file holding the rows and the activity code table its rows.
    TFVyrWie& ShowWithRecords(const std::vector<Radek>& rows)
    {
        CopySampleUnit();
        TFVyrWie& w = Show();
        SelectItem(QStringLiteral(DX_SAMPLE_UNIT).toInt());
        EXPECT_TRUE(w.PageControl1->ChangePage(w.TabShOddDilPor));
        // The unit's shared files in a folder of the test.
        m_shared = Path("shared");
        QDir().mkpath(m_shared);
        w.LesniCelek->SetAdresarSpolecnychPomDat(m_shared);
        w.PolozkaSeznamuCelkuMN->At(0)->LHEvidence_SC = true;
        WriteBook(QDir(m_shared).filePath(QStringLiteral("LHEvidence.KVR")), rows);
        WriteCodes();
        w.LesniCelek->NactiRadekLHEvidence();
        w.PageControl1->SetPageVisible(w.TabSEvidence, true);
        EXPECT_TRUE(w.PageControl1->ChangePage(w.TabSEvidence));
        return w;
    }
    static void WriteBook(const QString& path, const std::vector<Radek>& rows)
    {
        TRadekLHEvidenceMN book;
        for (const Radek& r : rows) {
            book.SetNovyPrvekVzdy(QStringLiteral("r%1").arg(book.Count() + 1));
            auto* row = dynamic_cast<TRadekLHEvidence*>(book.AktualniPrvek());
            ASSERT_NE(row, nullptr);
            row->m_c.FODD = r.odd;
            row->Texts().Set(TRadek_FDIL, QStringLiteral("1"));
            row->Texts().Set(TRadek_FPOR, QStringLiteral("a"));
            row->Texts().Set(TRadek_FDruhUkonu, QString::fromUtf8(r.druh));
            row->Texts().Set(TRadek_FPoznamka, QString::fromUtf8(r.poznamka));
            row->m_c.FPrirustekHoliny = r.prirustek;
            row->m_c.FPlocha = r.plocha;
            row->m_c.FRokZadani = 2024;
            row->m_c.FZadaniVterina = r.vterina;
        }
        book.SetAdresaKavru(path);
        ASSERT_TRUE(book.UlozDoKavruPodleAdresy(0));
    }
    // The activity code table: a felling that opens a clear-cut (its numbers
    // stored as decimals), an afforestation that closes one, and a row
    // whose activity is no whole number.
    void WriteCodes()
    {
        TTable t;
        t.SetDatabaseName(m_shared);
        t.SetTableName(QStringLiteral("CisEvid.DB"));
        t.SetFieldDefs({{QStringLiteral("Kod"), TFieldType::ftInteger},
            {QStringLiteral("POPIS"), TFieldType::ftString, 40},
            {QStringLiteral("SRAFA"), TFieldType::ftString, 10},
            {QStringLiteral("Vykon"), TFieldType::ftFloat}, {QStringLiteral("PodVykon"), TFieldType::ftFloat},
            {QStringLiteral("PrirHol"), TFieldType::ftFloat}});
        t.CreateTable();
        t.Open();
        const std::tuple<int, const char*, double, double, double> rows[]
            = {{12003, "těžba holá", 12.0, 3.0, 1.0}, {21000, "zalesnění", 21.0, 0.0, -1.0},
                {0, "chyba", 12.5, 0.0, 0.0}};
        for (const auto& [kod, popis, vykon, pod, prir] : rows) {
            t.Append();
            t.FieldByName(QStringLiteral("Kod")).SetValue(kod);
            t.FieldByName(QStringLiteral("POPIS")).SetValue(QString::fromUtf8(popis));
            t.FieldByName(QStringLiteral("Vykon")).SetValue(vykon);
            t.FieldByName(QStringLiteral("PodVykon")).SetValue(pod);
            t.FieldByName(QStringLiteral("PrirHol")).SetValue(prir);
            t.Post();
        }
        t.Close();
    }
    TKartaEvidence& Tab()
    {
        return *dynamic_cast<TKartaEvidence*>(m_w->Karta(QStringLiteral("TabSEvidence")));
    }
    TRadekLHEvidenceMN* Book() { return m_w->LesniCelek->RadekLHEvidenceMN(); }
    QTabWidget* Pages() { return PrvekOkna<QTabWidget>(*m_w, "PagConLHEvid"); }
    void Page(const char* name) { Pages()->setCurrentWidget(PrvekOkna<QWidget>(*m_w, name)); }
    void Click(const char* button) { KlikniJakoClovek(Tab().Tlacitko(button)); }
    // A column of the grid's rows.
    static QStringList Column(TStringGridMuj* g, const char* property)
    {
        QStringList out;
        for (int r = 1; r < g->RowCount(); ++r)
            out << g->RowElement(r)->GetPropertyStringByName(QLatin1String(property));
        return out;
    }
    QStringList BookColumn(const char* property)
    {
        QStringList out;
        for (int i = 0; i < Book()->Count(); ++i)
            out << Book()->Get(i)->GetPropertyStringByName(QLatin1String(property));
        return out;
    }
    QByteArray FileBytes(const QString& name)
    {
        QFile f(QDir(m_shared).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Chooses the code table row of that code in the picker once it is open.
    static void ChooseCode(int kod)
    {
        onModal([kod](QWidget* modal) {
            auto* picker = dynamic_cast<TFVybLHEvid*>(modal);
            ASSERT_NE(picker, nullptr);
            ASSERT_TRUE(picker->Table1()->Locate(QStringLiteral("Kod"), {kod}));
            picker->ButVyb()->click();
        });
    }
};

TEST_F(RecordsTab, GridsShowAllRowsAndEachKindWithTheirColumns)
{
    TFVyrWie& w = ShowWithRecords({{3, "T"}, {5, "Z"}, {7, " "}, {9, "T"}});
    EXPECT_TRUE(w.PageControl1->PageVisible(w.TabSEvidence));
    EXPECT_EQ(Column(w.StGrmEvidVse, "ODD"), (QStringList {"3", "5", "7", "9"}));
    EXPECT_EQ(Column(w.StGrmEvidTez, "ODD"), (QStringList {"3", "9"}));
    EXPECT_EQ(Column(w.StGrmEvidZal, "ODD"), QStringList {"5"});
    EXPECT_EQ(w.StGrmEvidPror->RowCount(), 1);  // a row added on "all rows" is of no kind
    EXPECT_EQ(w.StGrmEvidPror->ZobrazeniGridu(), nic);
    // After a refresh each kind grid still holds its own rows.
    w.PreZobraz();
    EXPECT_EQ(Column(w.StGrmEvidZal, "ODD"), QStringList {"5"});
    EXPECT_EQ(Column(w.StGrmEvidTez, "ODD"), (QStringList {"3", "9"}));

    const QStringList expected = {"ODD", "DIL", "POR", "PSK", "ETAZ", "MAJ_KOD", "MAJ_DRUH", "CisloDokladu",
        "DruhUkonu", "DruhPohybu", "Vykon", "PodVykon", "Rok", "Mesic", "Den", "Drevina", "JeMZD", "Plocha",
        "Mnozstvi", "Poznamka", "NazevCinnosti", "PrirustekHoliny", "Srafa"};
    QStringList shown;
    for (int c = 0; c < w.StGrmEvidVse->ColCount(); ++c)
        if (TVlastnostiSloupcu* d = w.StGrmEvidVse->ColumnDescriptor(c)) shown << d->FNazevProperty;
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(Tab().CbTridEvid()->currentText(), QStringLiteral("dle rozdělení lesa"));
    EXPECT_EQ(Pages()->tabText(0), QStringLiteral("Evidcence - vše"));
}

TEST_F(RecordsTab, EditSwitchReloadsAndLeavingTheTabSavesOnlyWhileEditing)
{
    TFVyrWie& w = ShowWithRecords({{3, "T"}, {5, "Z"}});
    const QByteArray before = FileBytes(QStringLiteral("LHEvidence.KVR"));
    EXPECT_TRUE(Book()->PouzeCteni());
    EXPECT_FALSE(Shown(Tab().Tlacitko("ButUberLHEvid")));
    ASSERT_TRUE(w.PageControl1->ChangePage(w.TabSNastav));
    EXPECT_EQ(FileBytes(QStringLiteral("LHEvidence.KVR")), before);  // nothing written while read-only

    ASSERT_TRUE(w.PageControl1->ChangePage(w.TabSEvidence));
    Click("ButEdLhEdit");
    EXPECT_EQ(Tab().Tlacitko("ButEdLhEdit")->text(), QStringLiteral("Editaci LHE zakázat"));
    for (const char* b : {"ButUberLHEvid", "ButPridLHEdleCis", "ButKopirujLHEvid"})
        EXPECT_TRUE(Shown(Tab().Tlacitko(b))) << b;
    ASSERT_FALSE(Book()->PouzeCteni());
    EXPECT_TRUE(w.StGrmEvidVse->Editing());

    // A note typed into the first row's cell, as a person does.
    TStringGridMuj* g = w.StGrmEvidVse;
    const int col = g->ColDleProperty(QStringLiteral("Poznamka"));
    ASSERT_GT(col, -1);
    g->setFocus();
    g->SetLRow(1);
    g->SetLCol(col);
    // The first key opens the cell's editor, the rest go into it.
    QTest::keyClick(g, Qt::Key_N);
    auto* editor = g->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("ova O'Neil"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(w.PageControl1->ChangePage(w.TabSNastav));
    std::unique_ptr<TLesniMnozina> back(
        LoadSharedMnozina(QDir(m_shared).filePath(QStringLiteral("LHEvidence.KVR"))));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Count(), 2);
    EXPECT_EQ(
        back->Get(0)->GetPropertyStringByName(QStringLiteral("Poznamka")), QStringLiteral("nova O'Neil"));

    ASSERT_TRUE(w.PageControl1->ChangePage(w.TabSEvidence));
    Click("ButEdLhEdit");
    EXPECT_EQ(Tab().Tlacitko("ButEdLhEdit")->text(), QStringLiteral("Editaci LHE povolit"));
    EXPECT_FALSE(Shown(Tab().Tlacitko("ButUberLHEvid")));
    EXPECT_TRUE(Book()->PouzeCteni());
}

TEST_F(RecordsTab, RowAddedByActivityCodeKeepsSignAndDecimalPointOfItsNumbers)
{
    TFVyrWie& w = ShowWithRecords({{1, "T"}});
    Click("ButEdLhEdit");
    Page("TabSEvZales");
    ChooseCode(21000);
    Click("ButPridLHEdleCis");
    ASSERT_EQ(Book()->Count(), 2);
    auto* row = dynamic_cast<TRadekLHEvidence*>(Book()->AktualniPrvek());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->m_c.FVykon, 21);
    EXPECT_EQ(row->m_c.FPodVykon, 0);
    EXPECT_EQ(row->m_c.FPrirustekHoliny, -1);  // the sign is kept
    EXPECT_EQ(row->GetPropertyStringByName(QStringLiteral("DruhUkonu")), QStringLiteral("Z"));
    EXPECT_EQ(row->m_c.FRok, QDate::currentDate().year());
    EXPECT_EQ(Column(w.StGrmEvidZal, "Vykon"), QStringList {"21"});
    EXPECT_EQ(row->GetPropertyStringByName(QStringLiteral("NazevCinnosti")), QString::fromUtf8("zalesnění"));

    // A code row whose activity is 12.5 adds nothing (not activity 125).
    m_ui.clear();
    ChooseCode(0);
    Click("ButPridLHEdleCis");
    EXPECT_EQ(Book()->Count(), 2);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].contains(QStringLiteral("nebyl přidán")));

    // Leaving the picker adds nothing either.
    onModal([](QWidget* modal) { dynamic_cast<TFVybLHEvid*>(modal)->ButEsc()->click(); });
    Click("ButPridLHEdleCis");
    EXPECT_EQ(Book()->Count(), 2);
}

TEST_F(RecordsTab, RemovingAndCopyingRowsAskAndSave)
{
    TFVyrWie& w = ShowWithRecords({{1, "T"}, {2, "Z"}, {3, "T"}});
    Click("ButEdLhEdit");
    Page("TabSEvTez");
    TStringGridMuj* g = w.StGrmEvidTez;
    ASSERT_EQ(Column(g, "ODD"), (QStringList {"1", "3"}));
    g->SetLRow(2);
    m_ui.queueYesNo(false);
    Click("ButUberLHEvid");
    EXPECT_EQ(Book()->Count(), 3);
    g->SetLRow(2);
    m_ui.queueYesNo(true);
    Click("ButUberLHEvid");
    EXPECT_EQ(BookColumn("ODD"), (QStringList {"1", "2"}));
    std::unique_ptr<TLesniMnozina> back(
        LoadSharedMnozina(QDir(m_shared).filePath(QStringLiteral("LHEvidence.KVR"))));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Count(), 2);

    Page("TabSEvVse");
    w.StGrmEvidVse->SetLRow(2);
    Click("ButKopirujLHEvid");
    EXPECT_EQ(BookColumn("ODD"), (QStringList {"1", "2", "2"}));

    // Nothing to remove: told, nothing asked.
    Page("TabSEvPror");
    m_ui.clear();
    Click("ButUberLHEvid");
    Click("ButKopirujLHEvid");
    EXPECT_EQ(Messages(),
        (QStringList {QString::fromUtf8("V tabulce není vyplněn žádný řádek evidence."),
            QString::fromUtf8("V tabulce není vyplněn žádný řádek evidence.")}));
}

TEST_F(RecordsTab, SortingByEntryTimeAndMergingAnotherFileKeepTheirOrder)
{
    ShowWithRecords({{5, "T", 0, 0, 30}, {2, "T", 0, 0, 10}, {9, "O", 0, 0, 20}});
    Tab().CbTridEvid()->setCurrentText(QString::fromUtf8("dle času zadání"));
    Tab().CbTridEvidChange();
    EXPECT_EQ(BookColumn("ODD"), (QStringList {"2", "9", "5"}));
    EXPECT_EQ(Book()->Druhtrideni, EvDleCasuZadani);

    // Another records file with rows in an order of their own, its path
    // with a quote in it.
    const QString other = Path("jiná 'evidence'.kvr");
    WriteBook(other, {{40, "T"}, {11, "Z"}, {33, "O"}, {12, "P"}, {41, "T"}});
    m_ui.queueInput(other);
    Click("ButPripSoub");
    EXPECT_EQ(BookColumn("ODD"), (QStringList {"2", "9", "5", "40", "11", "33", "12", "41"}));
    EXPECT_EQ(Book()->AktualniPrvek(), Book()->Get(7));
    QSet<QString> names;
    for (int i = 0; i < Book()->Count(); ++i) names.insert(Book()->Get(i)->GetName().toUpper());
    EXPECT_EQ(names.size(), 8);

    // Leaving the file dialog merges nothing.
    m_ui.queueInput(std::nullopt);
    Click("ButPripSoub");
    EXPECT_EQ(Book()->Count(), 8);
}

// The rows of the table by pxlib alone: ODD, DIL and Plocha of each.
QStringList PxBalance(const QString& path)
{
    QStringList out;
    pxdoc_t* px = PX_new();
    if (PX_open_file(px, QFile::encodeName(path).constData()) < 0) {
        PX_delete(px);
        ADD_FAILURE() << "pxlib cannot open " << path.toStdString();
        return out;
    }
    pxfield_t* f = PX_get_fields(px);
    const int n = PX_get_num_fields(px);
    for (int r = 0; r < PX_get_num_records(px); ++r) {
        pxval_t** vals = PX_retrieve_record(px, r);
        QString odd, dil, plocha;
        for (int i = 0; i < n; ++i) {
            pxval_t* v = vals[i];
            const QString name = QString::fromLatin1(f[i].px_fname);
            if (!v->isnull && f[i].px_ftype == pxfAlpha) {
                const QString t = QString::fromLatin1(v->value.str.val, int(v->value.str.len));
                if (name == QLatin1String("ODD")) odd = t;
                if (name == QLatin1String("DIL")) dil = t;
                px->free(px, v->value.str.val);
            } else if (!v->isnull && name == QLatin1String("Plocha")) {
                plocha = QString::number(v->value.dval, 'f', 2);
            }
            px->free(px, v);
        }
        px->free(px, vals);
        out << odd + QLatin1Char('|') + dil + QLatin1Char('|') + plocha;
    }
    PX_close(px);
    PX_delete(px);
    return out;
}

TEST_F(RecordsTab, BalanceButtonWritesTheTableBesideTheRecords)
{
    ShowWithRecords({{4, "T", 1, 0.5}, {4, "Z", -1, 0.2}, {6, "O", 0, 3}});
    m_ui.clear();
    Click("Button9");
    EXPECT_EQ(Messages(), QStringList {QStringLiteral("Aktualizace bilance holin provedena")});
    EXPECT_EQ(PxBalance(QDir(m_shared).filePath(QStringLiteral("BilancHol.db"))),
        (QStringList {"4|1|0.50", "4|1|-0.20", "4|Cel:|0.30", "6|Cel:|0.00", "LHC|Cel:|0.30"}));
}

// The page "Sestavy": the report year is 0 until the page is first shown,
// then today's year and the digits typed; the first visit makes one button
// a letter template in the group box's first column, a later visit none
// more; a click writes the letter filled from the current records beside
// the unit's reports.
TEST_F(RecordsTab, ReportsPageHasTheYearAndALetterButtonPerTemplate)
{
    ShowWithRecords({{4, "T", 1, 0.5}});
    Tab().SlozkaProgramu = [] { return QStringLiteral(DX_DOCUMENT_PROGRAM_FOLDER); };
    Tab().ZobrazitDopis = false;
    EXPECT_EQ(Tab().RokSestav(), 0);
    Page("TabSSestWord");
    auto* rok = PrvekOkna<QLineEdit>(*m_w, "EdRok");
    EXPECT_EQ(rok->text(), QString::number(QDate::currentDate().year()));
    EXPECT_EQ(PrvekOkna<QLineEdit>(*m_w, "Edmesic")->text(), QString::number(QDate::currentDate().month()));
    EXPECT_EQ(Tab().RokSestav(), QDate::currentDate().year());
    for (const auto& [typed, year] : {std::pair {"2023", 2023}, {"20x23", 2023}, {"x", 0}, {"1999", 1999}}) {
        rok->setText(QLatin1String(typed));
        EXPECT_EQ(Tab().RokSestav(), year) << typed;
    }
    auto* group = PrvekOkna<QGroupBox>(*m_w, "GroupSestWord");
    // One button a template of the build's "sablony", in the order the
    // file system lists them, down the first column.
    const QStringList templates
        = dx::letters::LetterTemplates(QStringLiteral(DX_DOCUMENT_PROGRAM_FOLDER "/sablony"));
    ASSERT_TRUE(templates.contains(QStringLiteral("dopis_vlastnikovi.dotx")));
    ASSERT_EQ(group->findChildren<QPushButton*>().size(), templates.size());
    // The first button lies below the group's title (the text of its
    // font, drawn from the group's top), not over its lower part.
    const int title = group->fontMetrics().height();
    QPushButton* b = nullptr;
    for (int i = 0; i < templates.size(); ++i) {
        auto* button = group->findChild<QPushButton*>(QStringLiteral("butword%1").arg(i));
        ASSERT_NE(button, nullptr) << i;
        EXPECT_EQ(button->text(), templates[i]);
        const int top = group->findChild<QPushButton*>(QStringLiteral("butword0"))->y();
        EXPECT_GT(top, title);
        EXPECT_EQ(button->geometry(), QRect(5, top + 25 * i, 129, 25));
        EXPECT_LE(button->geometry().bottom(), group->height()) << i;
        if (templates[i] == QLatin1String("dopis_vlastnikovi.dotx")) b = button;
    }
    ASSERT_NE(b, nullptr);
    Page("TabSEvVse");
    Page("TabSSestWord");
    EXPECT_EQ(group->findChildren<QPushButton*>().size(), templates.size());
    EXPECT_EQ(rok->text(), QStringLiteral("1999"));

    m_ui.clear();
    b->click();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'|').toStdString();
    const QString letter = QDir(m_shared).filePath(QStringLiteral("vypocty/dopis_vlastnikovi.docx"));
    ASSERT_TRUE(QFileInfo::exists(letter));
    const QString unitName = m_w->LesniCelek->LHC()->GetPropertyStringByName(QStringLiteral("LHC_NAZ"));
    ASSERT_FALSE(unitName.trimmed().isEmpty());
    QProcess py;
    py.start(QStringLiteral(DX_PYTHON3),
        {QStringLiteral("-c"), QStringLiteral(R"(
import re, sys, zipfile
xml = zipfile.ZipFile(sys.argv[1]).read('word/document.xml').decode('utf-8')
print(''.join(re.findall(r'<w:t(?: [^>]*)?>([^<]*)</w:t>', xml)))
)"),
            letter});
    ASSERT_TRUE(py.waitForFinished(60000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(py.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("celku ") + unitName)) << text.toStdString();
}

// "Otevřít sestavu z adresáře": the picker starts in the reports folder of
// the shared folder; leaving it opens nothing, a chosen report is opened.
TEST_F(RecordsTab, SavedReportIsOpenedOnlyWhenChosen)
{
    ShowWithRecords({{4, "T", 1, 0.5}});
    const QString reports = QDir(m_shared).filePath(QStringLiteral("sestavy"));
    QDir().mkpath(reports);
    const QString report = QDir(reports).filePath(QStringLiteral("bilance.xlsx"));
    {
        QFile f(report);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList opened;
    Tab().OtevriSestavu = [&](const QString& path) {
        opened << path;
        return true;
    };
    QString shownFolder;
    onModal([&](QWidget* modal) {
        auto* picker = dynamic_cast<TS_VyhlSoHel*>(modal);
        ASSERT_NE(picker, nullptr);
        shownFolder = picker->Adresar();
        picker->CancelBtn()->click();
    });
    Tab().Tlacitko("Button14")->click();
    EXPECT_EQ(QDir::cleanPath(shownFolder), QDir::cleanPath(reports));
    EXPECT_TRUE(opened.isEmpty());
    onModal([&](QWidget* modal) {
        auto* picker = dynamic_cast<TS_VyhlSoHel*>(modal);
        ASSERT_NE(picker, nullptr);
        picker->Edit1()->setText(report);
        picker->OKBtn()->click();
    });
    Tab().Tlacitko("Button14")->click();
    EXPECT_EQ(opened, QStringList {report});
}

}  // namespace

namespace {

TEST_F(RecordsTab, UnitKeepingNoRecordsLeavesTheGridsAsTheyAre)
{
    TFVyrWie& w = ShowWithRecords({{3, "T"}});
    ASSERT_EQ(w.StGrmEvidVse->RowCount(), 2);
    w.PolozkaSeznamuCelkuMN->At(0)->LHEvidence_SC = false;
    Tab().prezobrEvidenci();
    EXPECT_EQ(w.StGrmEvidVse->RowCount(), 2);
    // The commands do nothing without the records.
    m_ui.clear();
    Click("Button9");
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir(m_shared).filePath(QStringLiteral("BilancHol.db"))));
}

}  // namespace

namespace {

// A unit without a records file gets an empty book that could be written;
// looking at the tab and leaving it writes no file and takes no lock.
TEST_F(RecordsTab, LookingAtTheTabOfAUnitWithoutRecordsWritesNothing)
{
    CopySampleUnit();
    TFVyrWie& w = Show();
    SelectItem(QStringLiteral(DX_SAMPLE_UNIT).toInt());
    ASSERT_TRUE(w.PageControl1->ChangePage(w.TabShOddDilPor));
    m_shared = Path("shared");
    QDir().mkpath(m_shared);
    w.LesniCelek->SetAdresarSpolecnychPomDat(m_shared);
    w.PolozkaSeznamuCelkuMN->At(0)->LHEvidence_SC = true;
    w.LesniCelek->NactiRadekLHEvidence();
    w.PageControl1->SetPageVisible(w.TabSEvidence, true);
    ASSERT_TRUE(w.PageControl1->ChangePage(w.TabSEvidence));
    EXPECT_FALSE(w.StGrmEvidVse->Editing());
    ASSERT_TRUE(w.PageControl1->ChangePage(w.TabSNastav));
    EXPECT_TRUE(QDir(m_shared).entryList(QDir::Files).isEmpty())
        << qPrintable(QDir(m_shared).entryList().join('|'));
}

}  // namespace

namespace {

// The balance reports of the page "Sestavy" over the sample unit: the
// stored query beside the program run by the query tab, the template's
// builder writing its rows and totals, the report read back by openpyxl.
class BalanceReports : public RecordsTab {
protected:
    struct Zaznam {
        bool naEtazi;  // on the current storey, else on a compartment the unit does not have
        const char* druh;
        double plocha, mnozstvi;
    };
    // The window with the records on the page "Sestavy", the programs'
    // folder the build's.
    void ShowReports(const std::vector<Zaznam>& zaznamy)
    {
        TFVyrWie& w = ShowWithRecords({});
        const TAktualniZaznamy z = w.Zaznamy();
        ASSERT_NE(z.etaz, nullptr);
        TRadekLHEvidenceMN book;
        for (const Zaznam& r : zaznamy) {
            book.SetNovyPrvekVzdy(QStringLiteral("r%1").arg(book.Count() + 1));
            auto* row = dynamic_cast<TRadekLHEvidence*>(book.AktualniPrvek());
            ASSERT_NE(row, nullptr);
            row->m_c.FODD = r.naEtazi ? z.oddeleni->ODD() : 999;
            row->Texts().Set(TRadek_FDIL, z.dilec->DIL());
            row->Texts().Set(TRadek_FPOR, z.porost->POR());
            row->Texts().Set(TRadek_FPSK, z.skupina->PSK());
            row->Texts().Set(TRadek_FETAZ, z.etaz->ETAZ());
            row->Texts().Set(TRadek_FDruhUkonu, QString::fromUtf8(r.druh));
            row->m_c.FPlocha = r.plocha;
            row->m_c.FMnozstvi = r.mnozstvi;
            row->m_c.FRok = 2024;
            row->m_c.FRokZadani = 2024;
            row->m_c.FZadaniVterina = book.Count();
        }
        book.SetAdresaKavru(QDir(m_shared).filePath(QStringLiteral("LHEvidence.KVR")));
        ASSERT_TRUE(book.UlozDoKavruPodleAdresy(0));
        w.LesniCelek->NactiRadekLHEvidence();
        // The query results go beside the records, not into the build's sample.
        w.LesniCelek->PolozkaSeznamuCelkuOdkudPochazi()->AdresarSpolecnychPomDat_SC = m_shared;
        Tab().SlozkaProgramu = [] { return QStringLiteral(DX_REPORT_PROGRAM_FOLDER); };
        Page("TabSSestWord");
        m_ui.clear();
    }
    QString Report(const char* name) const
    {
        return QDir(m_shared).filePath(
            QStringLiteral("vypocty/") + QLatin1String(name) + QStringLiteral(".xlsx"));
    }
    // The report's title, year and the rows from the first data row on,
    // each "A|B|...", the values as openpyxl reads them.
    static QStringList ReadReport(const QString& path, int columns)
    {
        QProcess py;
        py.start(QStringLiteral(DX_PYTHON3),
            {QStringLiteral("-c"), QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])['List1']
n = int(sys.argv[2])
def show(v):
    if v is None: return ''
    if isinstance(v, float): return '%.4f' % v
    return str(v)
print(show(ws['A1'].value))
print(show(ws['B2'].value))
for row in ws.iter_rows(min_row=6, max_col=n, values_only=True):
    if all(v is None for v in row): break
    print('|'.join(show(v) for v in row))
)"),
                path, QString::number(columns)});
        EXPECT_TRUE(py.waitForFinished(120000));
        EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
        return QString::fromUtf8(py.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    }
    QString SamplePlan() const { return Path("data/LHC/" DX_SAMPLE_UNIT "/data/" DX_SAMPLE_UNIT ".s3db"); }
    void EdRokSet(const QString& rok) { PrvekOkna<QLineEdit>(*m_w, "EdRok")->setText(rok); }
    // The lines the sqlite3 program prints for the statement.
    static QStringList Sqlite3(const QString& database, const QString& sql)
    {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {database, sql});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput())
            .trimmed()
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

// "Sestavy bilancí": one row per forest-records row of the unit's storeys
// (a row on a compartment the unit does not have is no storey's), the
// areas and quantities summed under them, the count of rows.
TEST_F(BalanceReports, BalanceReportListsTheStoreysRecordsWithTheirTotals)
{
    ShowReports(
        {{true, "T", 0.5, 120.0}, {true, "Z", 1.25, 0.0}, {false, "T", 7.0, 900.0}, {true, "O", 0.75, 10.5}});
    EdRokSet(QStringLiteral("2025"));
    Tab().Tlacitko("ButBilSest")->click();
    const QString report = Report("Souhrnsest");
    // The user is told where the report is.
    EXPECT_EQ(Messages(), QStringList {QStringLiteral("Výsledky jsou uloženy v ") + report});
    ASSERT_TRUE(QFileInfo::exists(report));
    QStringList lines = ReadReport(report, 10);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.takeFirst(), QStringLiteral("Souhrnné sestavy bilancí lesní hospodářské evidence"));
    EXPECT_EQ(lines.takeFirst(), QStringLiteral("2025"));
    ASSERT_EQ(lines.size(), 5) << lines.join(u'\n').toStdString();
    // Columns: ODD DIL POR PSK, the kind, year, area, quantity, code, activity.
    QStringList kinds;
    for (int i = 0; i < 3; ++i) {
        const QStringList cells = lines[i].split(u'|');
        ASSERT_EQ(cells.size(), 10) << lines[i].toStdString();
        EXPECT_EQ(cells[0].toDouble(), m_w->Zaznamy().oddeleni->ODD()) << lines[i].toStdString();
        kinds << cells[4];
    }
    kinds.sort();
    EXPECT_EQ(kinds, QStringList({"O", "T", "Z"}));
    const QStringList celkem = lines[3].split(u'|');
    ASSERT_EQ(celkem.size(), 10);
    EXPECT_EQ(celkem[0], QStringLiteral("Celkem"));
    EXPECT_DOUBLE_EQ(celkem[6].toDouble(), 2.5);    // 0.5 + 1.25 + 0.75
    EXPECT_DOUBLE_EQ(celkem[7].toDouble(), 130.5);  // 120 + 0 + 10.5
    EXPECT_TRUE(celkem[5].isEmpty());               // years are not summed
    EXPECT_EQ(lines[4].section(u'|', 0, 1), QStringLiteral("Počet řádků|3"));
    EXPECT_TRUE(QFileInfo::exists(QDir(m_shared).filePath(QStringLiteral("dotazVysl/SouhrnSest.dbf"))));
}

// "Počáteční stav pro bilance": one row per storey of the unit, their
// count and the sum of their areas as sqlite3 finds them in the sample's
// plan.
TEST_F(BalanceReports, InitialStateListsEveryStoreyOfTheUnit)
{
    ShowReports({});
    Tab().Tlacitko("Button15")->click();
    const QString report = Report("SesPocStav");
    EXPECT_EQ(Messages(), QStringList {QStringLiteral("Výsledky jsou uloženy v ") + report});
    ASSERT_TRUE(QFileInfo::exists(report));
    QStringList lines = ReadReport(report, 8);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.takeFirst(), QStringLiteral("Počáteční stav pro bilance"));
    lines.takeFirst();
    const QStringList counted
        = Sqlite3(SamplePlan(), QStringLiteral("select count(*), sum(ETAZ_PS) from etaz"));
    ASSERT_EQ(counted.size(), 1);
    const int storeys = counted[0].section(u'|', 0, 0).toInt();
    const double area = counted[0].section(u'|', 1, 1).toDouble();
    ASSERT_GT(storeys, 0);
    ASSERT_EQ(lines.size(), storeys + 2);
    const QStringList celkem = lines[storeys].split(u'|');
    ASSERT_EQ(celkem.size(), 8);
    EXPECT_EQ(celkem[0], QStringLiteral("Celkem"));
    EXPECT_NEAR(celkem[5].toDouble(), area, 0.005);
    EXPECT_EQ(lines[storeys + 1].section(u'|', 0, 1), QStringLiteral("Počet řádků|%1").arg(storeys));
    // Each row names its storey.
    for (int i = 0; i < storeys; ++i) EXPECT_FALSE(lines[i].section(u'|', 4, 4).isEmpty()) << i;
}

// Without the stored query or the template the command says why and keeps
// no report.
TEST_F(BalanceReports, MissingQueryOrTemplateKeepsNoReport)
{
    const struct {
        const char* missing;  // the file taken away, in a copy of the programs' folder
        const char* button;
        const char* report;
    } cases[] = {
        {"sestavy/SouhrnSest.kvr", "ButBilSest", "Souhrnsest"},
        {"sestavy/Souhrnsest.xltx", "ButBilSest", "Souhrnsest"},
        {"sestavy/pestcinost.kvr", "Button15", "SesPocStav"},
        {"sestavy/SesPocStav.xltx", "Button15", "SesPocStav"},
    };
    ShowReports({{true, "T", 0.5, 1.0}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        const QString programs = Path("programs");
        QDir(programs).removeRecursively();
        CopyTree(QStringLiteral(DX_REPORT_PROGRAM_FOLDER "/sestavy"), programs + QStringLiteral("/sestavy"));
        ASSERT_TRUE(QFile::remove(programs + QLatin1Char('/') + QLatin1String(c.missing)));
        Tab().SlozkaProgramu = [programs] { return programs; };
        QFile::remove(Report(c.report));
        m_ui.clear();
        Tab().Tlacitko(c.button)->click();
        EXPECT_EQ(Messages().size(), 1) << Messages().join(u'|').toStdString();
        EXPECT_FALSE(QFileInfo::exists(Report(c.report)));
    }
}

}  // namespace

// The records tab with the map switched on over a copy of the build's data
// root with the sample unit's project, as start-up switches it on.
class RecordsTabWithMap : public RecordsTab {
protected:
    void SwitchTheMapOn()
    {
        const QString root = Path("Dendrix/");
        MakeSampleProject(root, QStringLiteral("VIrera"));
        if (HasFatalFailure()) return;
        QFile ini(root + "Kavra01.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Options]\r\nScriptDirectory=NOWHERE\r\n");
        ini.close();
        m_w->KartaMapy()->ZapniMapu(root, QStringLiteral("STORE"), QStringLiteral("PROJEKTY"));
        ASSERT_TRUE(m_w->KartaMapy()->Kavra01()->Active());
    }
    void TearDown() override
    {
        m_w.reset();
        ProcessPendingMessages();
        delete World();
        ResetEngineServiceDirectory();
        RecordsTab::TearDown();
    }
};

// A letter template with a map field: its button writes the letter with
// the map the map tab exports ("KK.jpg" in the writable root) embedded at
// the field's bookmark, the field emptied, as python's zipfile and XML
// reader find it; and nothing is said.
TEST_F(RecordsTabWithMap, ALetterWithAMapFieldGetsTheMapAtTheField)
{
    ShowWithRecords({{4, "T", 1, 0.5}});
    SwitchTheMapOn();
    Tab().SlozkaProgramu = [] { return QStringLiteral(DX_DOCUMENT_PROGRAM_FOLDER); };
    Tab().ZobrazitDopis = false;
    Page("TabSSestWord");
    QPushButton* button = nullptr;
    for (QPushButton* b : PrvekOkna<QGroupBox>(*m_w, "GroupSestWord")->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("mapa_porostu.dotx")) button = b;
    ASSERT_NE(button, nullptr);
    m_ui.clear();
    button->click();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'|').toStdString();
    const QString letter = QDir(m_shared).filePath(QStringLiteral("vypocty/mapa_porostu.docx"));
    ASSERT_TRUE(QFileInfo::exists(letter));
    const QString map = QDir(Root()).filePath(QStringLiteral("KK.jpg"));
    ASSERT_TRUE(QFileInfo::exists(map));
    QProcess py;
    py.start(QStringLiteral(DX_PYTHON3),
        {QStringLiteral("-c"), QStringLiteral(R"(
import sys, zipfile, posixpath, xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
A = '{http://schemas.openxmlformats.org/drawingml/2006/main}'
R = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}'
P = '{http://schemas.openxmlformats.org/package/2006/relationships}'
rels = {r.get('Id'): r.get('Target') for r in ET.fromstring(z.read('word/_rels/document.xml.rels')).iter(P + 'Relationship')}
root = ET.fromstring(z.read('word/document.xml'))
for p in root.iter(W + 'p'):
    kids = list(p)
    for i, k in enumerate(kids):
        if k.tag == W + 'bookmarkStart' and k.get(W + 'name') == 'MAPA_1':
            blip = kids[i + 1].find('.//' + A + 'blip')
            media = z.read(posixpath.join('word', rels[blip.get(R + 'embed')]))
            open(sys.argv[2], 'wb').write(media)
            shown = ''.join(t.text or '' for t in p.iter(W + 't'))
            print('drawings=%d shown=[%s]' % (len(list(root.iter(W + 'drawing'))), shown))
)"),
            letter, Path("media.jpg")});
    ASSERT_TRUE(py.waitForFinished(60000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(), QStringLiteral("drawings=1 shown=[]"));
    // The embedded picture is the map's file, a picture Qt reads.
    QFile media(Path("media.jpg")), exported(map);
    ASSERT_TRUE(media.open(QIODevice::ReadOnly));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray bytes = media.readAll();
    EXPECT_EQ(bytes, exported.readAll());
    EXPECT_FALSE(QImage::fromData(bytes, "JPEG").isNull());
}
