// The government-decree lists: the parcels of a stand group one per row,
// the lines of both kinds, the parcel table picked by values (a folder and
// designations holding quotes), and the six workbooks of the sample unit
// read back with openpyxl and compared with what the sqlite3 program finds
// in the plan database.
#include "forest/xlsreports/decree.h"

#include "core/text/textutils.h"
#include "forest/operations/filterfixture_test.h"
#include "forest/records/areas.h"
#include "forest/records/records.h"
#include "forest/storage/sourcechooser.h"
#include "forest/unit/unitfixture_test.h"
#include "platform/tables/tables.h"
#include "platform/testmain/python.h"
#include "platform/workbook/excel.h"
#include "platform/workbook/reports.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dx::xlsreports;
using namespace dx::workbook;
using dx::tables::TFieldType;
using dx::tables::TTable;

namespace {

const QString kProgramFolder = QStringLiteral(DX_REPORT_PROGRAM_FOLDER);

struct TParcelRow {
    int odd;
    const char* dil;
    const char* por;
    const char* skupina;
    int parcis;
    int parpod;
};

// A parcel table P0333.DBF in the folder, with the fields the lists read.
QString WriteParcelTable(const QString& folder, const std::vector<TParcelRow>& rows)
{
    QDir().mkpath(folder);
    TTable t;
    t.SetDatabaseName(folder);
    t.SetTableName(QStringLiteral("P0333.DBF"));
    t.SetTableType(TTable::TTableType::ttDBase);
    t.SetFieldDefs({{QStringLiteral("ODDELENI"), TFieldType::ftInteger, 0, false},
        {QStringLiteral("DILEC"), TFieldType::ftString, 2, false},
        {QStringLiteral("POROST"), TFieldType::ftString, 2, false},
        {QStringLiteral("SKUPINA"), TFieldType::ftString, 20, false},
        {QStringLiteral("PARCIS"), TFieldType::ftInteger, 0, false},
        {QStringLiteral("PARPOD"), TFieldType::ftInteger, 0, false}});
    t.CreateTable();
    t.Open();
    for (const TParcelRow& r : rows) {
        t.Append();
        t.FieldByName(QStringLiteral("ODDELENI")).SetAsInteger(r.odd);
        t.FieldByName(QStringLiteral("DILEC")).SetAsString(QString::fromUtf8(r.dil));
        t.FieldByName(QStringLiteral("POROST")).SetAsString(QString::fromUtf8(r.por));
        t.FieldByName(QStringLiteral("SKUPINA")).SetAsString(QString::fromUtf8(r.skupina));
        t.FieldByName(QStringLiteral("PARCIS")).SetAsInteger(r.parcis);
        t.FieldByName(QStringLiteral("PARPOD")).SetAsInteger(r.parpod);
        t.Post();
    }
    t.Close();
    // The file as the table layer named it.
    const QStringList files = QDir(folder).entryList(QDir::Files);
    for (const QString& f : files)
        if (f.compare(QStringLiteral("P0333.DBF"), Qt::CaseInsensitive) == 0) return QDir(folder).filePath(f);
    return QString();
}

// A cell's text without the blanks that pad the stored designations.
QString Cell(int row, int column)
{
    QString text;
    ExcelReadCellText(row, column, text);
    return text.trimmed();
}

// ---- lines of hand-made compartments -------------------------------------------------------

class DecreeLines : public ::testing::Test {
protected:
    QTemporaryDir m_tmp;
    dx::ui::HeadlessUi m_ui;
    std::unique_ptr<dx::ui::ScopedUi> m_scope;
    std::unique_ptr<TFilterCompartment> m_c;

    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_scope = std::make_unique<dx::ui::ScopedUi>(m_ui);
        m_c = std::make_unique<TFilterCompartment>();
        m_c->o.SetODD(7);
    }
    void TearDown() override
    {
        ExcelCloseAllWorkbooks();
        m_c.reset();
        m_scope.reset();
    }
    void OpenTemplate(const char* name)
    {
        ExcelCloseAllWorkbooks();
        ExcelOpenTemplateWorkbook(ReportTemplatePath(kProgramFolder, QString::fromLatin1(name)), true);
        ASSERT_TRUE(ExcelIsAssigned(ExcelWorkbook));
    }
    TEtaz* Storey(TPorostniSkupina* g, const char* etaz, int vek, double pp)
    {
        TEtaz* e = m_c->Storey(g, etaz);
        e->m_c.FVEK = vek;
        e->m_c.FETAZ_PP = pp;
        return e;
    }
};

// Column 1 and column 7 of rows 5 to last, "odd|parcel".
QStringList Rows(int last)
{
    QStringList out;
    for (int r = 5; r <= last; ++r) out << Cell(r, 1) + QLatin1Char('|') + Cell(r, 7);
    return out;
}

TEST_F(DecreeLines, ParcelsOfAStandGroupStandOnePerRowBelowItsFirstStorey)
{
    struct TCase {
        const char* what;
        int storeys;  // of the stand group "1" (then a group "2" with one storey)
        std::vector<TParcelRow> parcels;
        QStringList rows;  // from row 5: "ODD|parcel"
        int nextRow;       // the row after the last line
    };
    const std::vector<TCase> cases = {
        {"one storey, three parcels", 1,
            {{7, "a", "1", "1", 12, 0}, {7, "a", "1", "1", 9, 2}, {7, "a", "1", "1", 9, 1}},
            {"7|9/1", "|9/2", "|12/0", "7|"}, 9},
        {"a parcel repeated shares its row", 1, {{7, "a", "1", "1", 4, 1}, {7, "a", "1", "1", 4, 1}},
            {"7|4/1", "7|"}, 7},
        {"two storeys, two parcels", 2, {{7, "a", "1", "1", 5, 0}, {7, "a", "1", "1", 6, 0}},
            {"7|5/0", "|6/0", "7|", "7|"}, 9},
        {"no parcels", 2, {{8, "a", "1", "1", 5, 0}, {7, "b", "1", "1", 5, 0}, {7, "a", "2", "1", 5, 0}},
            {"7|", "7|", "7|"}, 8},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_c = std::make_unique<TFilterCompartment>();
        m_c->o.SetODD(7);
        TPorost* p = m_c->Stand(m_c->Sub("a"), "1");
        TPorostniSkupina* g1 = m_c->Group(p, "1");
        for (int i = 0; i < c.storeys; ++i) Storey(g1, i == 0 ? "1" : "2", 40, 1.0);
        Storey(m_c->Group(p, "2"), "1", 40, 1.0);
        const QString folder = m_tmp.filePath(QString::fromUtf8(c.what));
        auto table = TTabulkaParcelVN::Otevri(WriteParcelTable(folder, c.parcels));
        ASSERT_TRUE(table);
        OpenTemplate("MZD_Galvent");
        int row = 5;
        ZapisOddeleniVN(m_c->o, TRadekVN::MZDGalvent, 0, table.get(), row);
        EXPECT_EQ(row, c.nextRow);
        EXPECT_EQ(Rows(c.nextRow), c.rows + QStringList {QStringLiteral("|")});
    }
}

TEST_F(DecreeLines, LinesOfBothKindsCarryTheStoreyAndTheAgeAtTheReport)
{
    TPorost* p = m_c->Stand(m_c->Sub("b"), "2");
    TPorostniSkupina* g = m_c->Group(p, "1a");
    g->SetPropertyFloatByName(QStringLiteral("Plocha"), 1.5);
    g->SetPropertyLongIntByName(QStringLiteral("KU_KOD"), 6123);
    g->SetPropertyStringByName(QStringLiteral("SLT"), QStringLiteral("5S"));
    g->SetPropertyStringByName(QStringLiteral("LT"), QStringLiteral("5S1"));
    TEtaz* e = Storey(g, "1", 3, 0.0);
    e->SetPropertyStringByName(QStringLiteral("HS"), QStringLiteral("55"));
    e->m_c.FOBMYTI = 110;
    e->m_c.FOBN_DOBA = 30;
    e->m_c.FZAKM = 8;
    m_c->Species(e, "SM", 70);
    m_c->Species(e, "BK", 30);
    TEtaz* bare = Storey(g, "2", 0, 0.5);  // a storey without species

    // The keeping list: ETAZ_PP written as a number even when 0, the age
    // with the plan's age added.
    OpenTemplate("Zachov_HS");
    int row = 5;
    ZapisOddeleniVN(m_c->o, TRadekVN::ZachovHS, 5, nullptr, row);
    EXPECT_EQ(row, 7);
    const QStringList zachov = {Cell(5, 1), Cell(5, 2), Cell(5, 3), Cell(5, 4), Cell(5, 5), Cell(5, 8),
        Cell(5, 9), Cell(5, 10), Cell(5, 11), Cell(5, 12), Cell(5, 13)};
    EXPECT_EQ(zachov, (QStringList {"7", "b", "2", "1a", "1.5", "1", "0", "55", "8", "110", "30"}));
    EXPECT_EQ(Cell(5, 6), (QStringLiteral("6123 - ") + NazevKatastru(g)).trimmed());
    EXPECT_EQ(Cell(6, 8), QStringLiteral("2"));
    EXPECT_EQ(Cell(6, 11), QStringLiteral("5"));

    // The class lists: the area as fixed-point text, the species with the
    // largest share and its share only for a storey with species.
    OpenTemplate("MZD_Galvent");
    row = 5;
    ZapisOddeleniVN(m_c->o, TRadekVN::MZDGalvent, 5, nullptr, row);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(Cell(5, 5), PlochaVN(1.5));
    EXPECT_EQ(Cell(5, 9), QStringLiteral("0"));
    EXPECT_EQ(Cell(5, 10), QStringLiteral("8"));
    EXPECT_EQ(Cell(5, 11), QStringLiteral("8"));
    EXPECT_EQ(Cell(5, 12), QStringLiteral("55"));
    EXPECT_EQ(Cell(5, 13), QStringLiteral("SM"));
    EXPECT_EQ(Cell(5, 15), QStringLiteral("5S"));
    EXPECT_EQ(Cell(5, 16), QStringLiteral("5S1"));
    EXPECT_EQ(Cell(5, 18), QStringLiteral("70"));
    EXPECT_EQ(Cell(6, 10), QStringLiteral("5"));
    EXPECT_EQ(Cell(6, 9), QStringLiteral("0.5"));
    EXPECT_EQ(Cell(6, 13), QString());
    EXPECT_EQ(Cell(6, 18), QString());
    (void)bare;
}

// A class list as the office program prints it: its head, the unit's name
// filled in, the lines with their parcels.
TEST_F(DecreeLines, AClassListPrintsAsAReport)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (soffice.isEmpty() || pdftotext.isEmpty()) GTEST_SKIP() << "no office program or pdftotext";
    TPorost* p = m_c->Stand(m_c->Sub("a"), "1");
    TPorostniSkupina* g = m_c->Group(p, "2b");
    g->SetPropertyFloatByName(QStringLiteral("Plocha"), 2.5);
    g->SetPropertyStringByName(QStringLiteral("LT"), QStringLiteral("5S1"));
    TEtaz* e = Storey(g, "1", 18, 2.5);
    e->m_c.FZAKM = 9;
    m_c->Species(e, "BK", 60);
    m_c->Species(e, "SM", 40);
    const QString folder = m_tmp.filePath(QStringLiteral("pdf"));
    auto table = TTabulkaParcelVN::Otevri(
        WriteParcelTable(folder, {{7, "a", "1", "2b", 418, 3}, {7, "a", "1", "2b", 419, 0}}));
    ASSERT_TRUE(table);
    OpenTemplate("MZD_Galvent");
    int row = 5;
    ZapisOddeleniVN(m_c->o, TRadekVN::MZDGalvent, 0, table.get(), row);
    ExcelFillNamesFromAccessor([](const QString& field) -> std::optional<QString> {
        if (field == QLatin1String("LHC_NAZ")) return QString::fromUtf8("Ločenice");
        return std::nullopt;
    });
    const QString xlsx = QDir(folder).filePath(QStringLiteral("decree.xlsx"));
    ExcelSaveCurrentWorkbookAs(xlsx);

    QProcess office;
    office.start(soffice,
        {QStringLiteral("-env:UserInstallation=file://") + m_tmp.filePath(QStringLiteral("profile")),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
            QStringLiteral("--outdir"), folder, xlsx});
    ASSERT_TRUE(office.waitForFinished(180000));
    const QString pdf = QDir(folder).filePath(QStringLiteral("decree.pdf"));
    ASSERT_TRUE(QFileInfo::exists(pdf));
    QProcess text;
    text.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* wanted :
        {"Porostní skupiny podle podílu", "Ločenice", "Parcela", "418/3", "419/0", "2b", "5S1", "BK"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(wanted))) << wanted << "\n" << printed.toStdString();
}

TEST(DecreeArea, FixedPointWithTheProgramsSeparator)
{
    const QChar before = DecimalSeparator();
    SetDecimalSeparator(QLatin1Char(','));
    EXPECT_EQ(PlochaVN(1.5), QStringLiteral("1,50"));
    EXPECT_EQ(PlochaVN(0.004), QStringLiteral("0,00"));
    SetDecimalSeparator(QLatin1Char('.'));
    EXPECT_EQ(PlochaVN(12.345), QStringLiteral("12.35"));
    SetDecimalSeparator(before);
}

// Quotes in the table's folder and in the designations are values like any
// other: they neither break the lookup nor widen it.
TEST(DecreeParcelTable, RowsArePickedByValueWhateverTheTextsHold)
{
    QTemporaryDir tmp;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    const QString folder = tmp.filePath(QStringLiteral("it's \"parcely\""));
    const QString path = WriteParcelTable(folder,
        {{3, "a", "1", "1'b", 20, 1}, {3, "a", "1", "x'or'1'='1", 21, 0}, {3, "a", "1", "2", 10, 0},
            {3, "a", "1", "2", 9, 5}, {3, "a", "1", "2", 9, 4}, {13, "a", "1", "2", 1, 0},
            {3, "a'", "1", "2", 2, 0}});
    QString why;
    auto table = TTabulkaParcelVN::Otevri(path, &why);
    ASSERT_TRUE(table) << why.toStdString();
    EXPECT_EQ(table->Radku(), 7u);

    const auto texts = [](const std::vector<TParcelaVN>& ps) {
        QStringList out;
        for (const TParcelaVN& p : ps) out << p.parcis + QLatin1Char('/') + p.parpod;
        return out;
    };
    struct TCase {
        int odd;
        const char* dil;
        const char* psk;
        QStringList parcels;
    };
    const std::vector<TCase> cases = {
        {3, "a", "1'b", {"20/1"}},
        {3, "a", "1' b", {"20/1"}},  // the designation's blanks do not count
        {3, "a", "x'or'1'='1", {"21/0"}},
        {3, "a", "x' or '1'='1", {"21/0"}},
        {3, "a", "1", {}},
        {3, "a", "' or ''='", {}},
        {3, "a", "2", {"9/4", "9/5", "10/0"}},  // numbers in their order
        {13, "a", "2", {"1/0"}},
        {3, "a'", "2", {"2/0"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.psk);
        EXPECT_EQ(texts(table->Parcely(
                      c.odd, QString::fromUtf8(c.dil), QStringLiteral("1"), QString::fromUtf8(c.psk))),
            c.parcels);
    }
    EXPECT_FALSE(TTabulkaParcelVN::Otevri(tmp.filePath(QStringLiteral("none.dbf")), &why));
}

// ---- the six workbooks of the sample unit ---------------------------------------------------

// Rows 5 and below of "List1" of a saved workbook, read by openpyxl: each
// row's number and its 18 cells joined by "|" (empty cells empty, texts
// without the blanks that pad the stored designations, numbers as Python
// writes them).
QStringList ReadRows(const QString& path)
{
    const char* script = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb['List1']
for r in range(5, ws.max_row + 1):
    vals = []
    for c in range(1, 19):
        v = ws.cell(row=r, column=c).value
        vals.append('' if v is None else str(v).strip())
    if any(vals):
        print(str(r) + '|' + '|'.join(vals))
)";
    const dx::testing::TPythonRun p = dx::testing::RunPython(QString::fromUtf8(script), {path}, {}, 60000);
    QStringList lines = QString::fromUtf8(p.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!p.ok())
        lines.prepend(QStringLiteral("<python failed: ") + QString::fromUtf8(p.err) + QLatin1Char('>'));
    return lines;
}

class DecreeSample : public SampleUnitTest {
protected:
    void SetUp() override
    {
        SampleUnitTest::SetUp();
        // The unit's operation as the program installs it, with this
        // build's templates.
        RegisterDecreeOutput([](TLesniCelek& unit, qint32 stari) {
            VystupDoExceluProVladniNarizeniZ(unit, stari, kProgramFolder);
        });
    }
    void TearDown() override
    {
        ExcelCloseAllWorkbooks();
        RegisterDecreeOutput({});
        SampleUnitTest::TearDown();
    }
    QString Out(const QString& data, const char* name) const
    {
        return ExcelVypoctyPath(data, QString::fromLatin1(name));
    }
    QStringList Sql(const QString& sql) const { return Sqlite3(LitePlan(), sql); }
    QStringList Errors() const
    {
        QStringList out;
        for (const auto& i : m_ui.interactions(dx::ui::Interaction::Kind::Message))
            if (i.messageKind != dx::ui::MessageKind::Information) out << i.text;
        return out;
    }
};

TEST_F(DecreeSample, SixWorkbooksListWhatThePlanDatabaseHolds)
{
    const QString data = LiteData();
    // Two compartments' stand groups lie in a bird area.
    Sql(QStringLiteral(
        "update ps set PO_KOD = 7 where ODD in (select ODD from Oddeleni order by ODD limit 2)"));
    const int stari = 5;
    // The keeping list: the storeys the sqlite3 program selects by the same
    // rules (a bird area, a European site or special status 55 or 56; the
    // management set's last digit, half the group's area, the age at the
    // report against the start of regeneration).
    QStringList expected = Sql(QStringLiteral(
        "select "
        "e.ODD||'|'||trim(e.DIL)||'|'||trim(e.POR)||'|'||trim(e.PSK)||'|'||trim(e.ETAZ)||'|'||(e.VEK+%1) "
        "from etaz e join ps g "
        "on g.ODD=e.ODD and g.DIL=e.DIL and g.POR=e.POR and g.PSK=e.PSK where (g.PO_KOD<>0 "
        "or ifnull(g.EVL_KOD,'') not in ('','0') or exists(select 1 from ZvlSt z where z.ODD=g.ODD and "
        "z.DIL=g.DIL and z.POR=g.POR and z.ZVL_STATUT in ('55','56'))) and "
        "substr(e.HS,-1) in ('2','5','6','7','8','9') and e.ETAZ_PP >= round(g.PSK_P,2)/2 - 0.001 and "
        "e.VEK+%1 >= e.POC_OBNOVY")
                                   .arg(stari));
    expected.sort();
    ASSERT_FALSE(expected.isEmpty());
    // Parcels of the first stand group listed, in a folder whose name holds
    // quotes.
    const QStringList key = expected[0].split(QLatin1Char('|'));
    const QByteArray dil = key[1].toUtf8(), por = key[2].toUtf8(), psk = key[3].toUtf8();
    const QString table = WriteParcelTable(Path(QStringLiteral("it's \"p\"")),
        {{key[0].toInt(), dil.constData(), por.constData(), psk.constData(), 31, 2},
            {key[0].toInt(), dil.constData(), por.constData(), psk.constData(), 30, 0}});
    m_ui.queueInput(table);
    {
        auto t = TTabulkaParcelVN::Otevri(table);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->Parcely(key[0].toInt(), key[1], key[2], key[3]).size(), 2u) << expected[0].toStdString();
    }

    auto u = Open(data);
    u->VystupDoExceluProVladniNarizeni(stari);
    for (const char* name :
        {"Zachov_HS", "MZD_Galvent1", "MZD_Galvent2", "MZD_Galvent3", "MZD_Galvent4", "MZD_GalventVse"})
        EXPECT_TRUE(QFileInfo::exists(Out(data, name))) << name;
    EXPECT_EQ(Errors(), QStringList());

    QStringList zachov;
    QStringList zachovParcels;
    for (const QString& line : ReadRows(Out(data, "Zachov_HS"))) {
        const QStringList c = line.split(QLatin1Char('|'));
        ASSERT_EQ(c.size(), 19) << line.toStdString();
        if (!c[7].isEmpty()) zachovParcels << c[7];
        if (c[1].isEmpty()) continue;
        zachov << QStringList {c[1], c[2], c[3], c[4], c[8], c[11]}.join(QLatin1Char('|'));
    }
    zachov.sort();
    EXPECT_EQ(zachov, expected);
    EXPECT_EQ(zachovParcels, (QStringList {"30/0", "31/2"}));

    // The class lists: no stand group in two classes; each listed group has
    // a storey aged 6 to 30 at the report (by sqlite3) and the share of its
    // class; the list of all classes is the four lists one below the other.
    const int bands[5][2] = {{0, 0}, {5, 15}, {16, 25}, {26, 35}, {36, 1000}};
    QStringList all;
    QMap<QString, int> classOf;
    int written = 0;
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const QByteArray name = QStringLiteral("MZD_Galvent%1").arg(i).toLatin1();
        QMap<QString, bool> passes;
        for (const QString& line : ReadRows(Out(data, name.constData()))) {
            const QStringList c = line.split(QLatin1Char('|'));
            ASSERT_EQ(c.size(), 19) << line.toStdString();
            all << line.section(QLatin1Char('|'), 1);
            if (c[1].isEmpty()) continue;
            ++written;
            const QString group = QStringList {c[1], c[2], c[3], c[4]}.join(QLatin1Char('|'));
            const int age = c[10].toInt(), share = c[14].toInt();
            passes[group] = passes.value(group)
                || (age >= 6 && age <= 30 && share >= bands[i][0] && share <= bands[i][1]);
            EXPECT_TRUE(!classOf.contains(group) || classOf[group] == i) << group.toStdString();
            classOf[group] = i;
            const QStringList stored
                = Sql(QStringLiteral("select VEK+%1 from etaz where ODD=%2 and trim(DIL)='%3' and "
                                     "trim(POR)='%4' and trim(PSK)='%5' and trim(ETAZ)='%6'")
                          .arg(stari)
                          .arg(c[1].toInt())
                          .arg(c[2], c[3], c[4], c[8]));
            EXPECT_EQ(stored, QStringList {c[10]}) << line.toStdString();
        }
        for (auto it = passes.begin(); it != passes.end(); ++it)
            EXPECT_TRUE(it.value()) << it.key().toStdString();
    }
    EXPECT_GT(written, 0);
    QStringList vse;
    int next = 5;  // no gap and no heading between the classes
    for (const QString& line : ReadRows(Out(data, "MZD_GalventVse"))) {
        EXPECT_EQ(line.section(QLatin1Char('|'), 0, 0).toInt(), next++) << line.toStdString();
        vse << line.section(QLatin1Char('|'), 1);
    }
    EXPECT_EQ(vse, all);
}

TEST_F(DecreeSample, WithoutAParcelTableTheListsHaveNoParcelsAndTheUserIsTold)
{
    const QString data = LiteData();
    m_ui.queueInput(std::nullopt);  // the choice cancelled
    auto u = Open(data);
    // Started as a script starts it: the unit's property given the plan's age.
    ASSERT_TRUE(u->HasPropertyByName(QStringLiteral("VystupDoExceluProVladniNarizeni")));
    u->SetPropertyIntByName(QStringLiteral("VystupDoExceluProVladniNarizeni"), 0);
    const QStringList texts = m_ui.texts(dx::ui::Interaction::Kind::Message);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first(),
        QString::fromUtf8("Tabulka \"NicSeNevybralo\" neexistuje.  Čísla parcel nebudou doplněna"));
    for (const char* name : {"MZD_Galvent1", "MZD_GalventVse"})
        for (const QString& line : ReadRows(Out(data, name)))
            EXPECT_EQ(line.section(QLatin1Char('|'), 7, 7), QString()) << line.toStdString();
}

// The keeping list's template missing: that list ends after the workbook
// layer's messages and the class lists are written all the same.
TEST_F(DecreeSample, AFailedKeepingListLeavesTheClassListsToBeWritten)
{
    const QString data = LiteData();
    const QString program = Path(QStringLiteral("program"));
    QDir().mkpath(program + QStringLiteral("/sablony"));
    ASSERT_TRUE(QFile::copy(ReportTemplatePath(kProgramFolder, QStringLiteral("MZD_Galvent")),
        ReportTemplatePath(program, QStringLiteral("MZD_Galvent"))));
    m_ui.queueInput(std::nullopt);
    auto u = Open(data);
    VystupDoExceluProVladniNarizeniZ(*u, 0, program);
    EXPECT_FALSE(QFileInfo::exists(Out(data, "Zachov_HS")));
    for (const char* name :
        {"MZD_Galvent1", "MZD_Galvent2", "MZD_Galvent3", "MZD_Galvent4", "MZD_GalventVse"})
        EXPECT_TRUE(QFileInfo::exists(Out(data, name))) << name;
    const QStringList errors = Errors();
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Zachov_HS"))) << errors[0].toStdString();
    EXPECT_EQ(
        errors[1], QStringLiteral("Sestavy nebudou uloženy v XLS. Nepodařilo se navázat spojení sExcelem"));
}

// Nothing can be saved (a file stands where the folder "vypocty" should
// be): the keeping list says it was not saved and the class lists follow;
// the first class list that cannot be saved ends the operation with its
// error.
TEST_F(DecreeSample, ASaveThatFailsIsToldAndEndsTheClassLists)
{
    const QString data = LiteData();
    QFile blocker(QDir(data).filePath(QStringLiteral("vypocty")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_ui.queueInput(std::nullopt);
    auto u = Open(data);
    EXPECT_THROW(VystupDoExceluProVladniNarizeniZ(*u, 0, kProgramFolder), std::exception);
    const QStringList errors = Errors();
    const auto told = std::find_if(errors.begin(), errors.end(),
        [](const QString& t) { return t.startsWith(QString::fromUtf8("Seznam Zachov_HS nebyl uložen: ")); });
    EXPECT_NE(told, errors.end()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFileInfo(blocker.fileName()).isFile());
}

// The same unit kept in the 1998 Paradox tables gives the same lists (the
// cadastral areas compared by their codes: that copy has no list of their
// names).
TEST_F(DecreeSample, TheParadoxCopyGivesTheSameLists)
{
    const QString lite = LiteData();
    const QString p98 = CopyP98(QStringLiteral("P"));
    for (const QString& data : {lite, p98}) {
        m_ui.queueInput(std::nullopt);
        auto u = Open(data);
        VystupDoExceluProVladniNarizeniZ(*u, 3, kProgramFolder);
    }
    const auto codes = [](QStringList rows) {
        for (QString& row : rows) {
            QStringList c = row.split(QLatin1Char('|'));
            if (c.size() > 6) c[6] = c[6].section(QStringLiteral(" -"), 0, 0);
            row = c.join(QLatin1Char('|'));
        }
        return rows;
    };
    for (const char* name : {"Zachov_HS", "MZD_Galvent1", "MZD_Galvent4", "MZD_GalventVse"}) {
        SCOPED_TRACE(name);
        const QStringList rows = codes(ReadRows(Out(lite, name)));
        EXPECT_EQ(codes(ReadRows(Out(p98, name))), rows);
        if (QLatin1String(name) == QLatin1String("MZD_GalventVse")) {
            EXPECT_FALSE(rows.isEmpty());
        }
    }
}

TEST_F(DecreeSample, AUnitWithoutADataFolderWritesNothing)
{
    const QString data = CopyFst(QStringLiteral("F"));
    auto u = Open(data);
    VystupDoExceluProVladniNarizeniZ(*u, 0, kProgramFolder);
    EXPECT_FALSE(QFileInfo::exists(QDir(data).filePath(QStringLiteral("vypocty"))));
    EXPECT_EQ(m_ui.interactions(dx::ui::Interaction::Kind::Message).size(), 1u);
}

}  // namespace
