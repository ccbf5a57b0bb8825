// The area summaries of the report set, checked as a reader of the saved
// workbooks would: each output is written into its template, saved, and
// read back with python3's openpyxl (cells and bottom borders of "List1").
// Small hand-made sets cover the layouts' edge cases; the sample unit's
// statistics are compared with what the sqlite3 program computes over its
// plan database; one output goes through LibreOffice into a PDF.
#include "forest/xlsreports/qvtlayouts.h"

#include "forest/records/records.h"
#include "forest/stats/damagestats.h"
#include "forest/stats/officestats.h"
#include "forest/stats/registration.h"
#include "forest/stats/sitestats.h"
#include "forest/stats/statistics.h"
#include "forest/stats/targetsets.h"
#include "forest/stats/tending.h"
#include "forest/unit/unitfixture_test.h"
#include "platform/testmain/python.h"
#include "platform/workbook/excel.h"
#include "platform/workbook/reports.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <map>

namespace {

using namespace dx::workbook;
using namespace dx::xlsreports;

// The outputs of this family: number, template, output, set.
const TVystupQVT kVystupy[] = {{39, "PLO", "PLO", "PlochyPloMN"}, {41, "LVS", "LVS", "PlochyLvsMN"},
    {42, "Trof", "Trof", "PlochyTrofickychRadMN"}, {43, "LT_LT", "LT_LT", "PlochyLesnichTypuKelmarekMN"},
    {44, "CilHS", "CilHSzLT", "PlochyCilHSzLTMN"}, {45, "CilHS", "CilHSzHS", "PlochyCilHSzHSMN"},
    {46, "CilHSDrev", "CilHSDrev", "PlochyCilHSDrevMN"}, {51, "PocJPRL", "PocJPRL", "PlochyAPocetJPRLMN"},
    {52, "plZAL_DR", "plZAL_DR", "PlochyZAl_DRUHMN"}, {53, "PlVychZAs", "PlVychZAs", "PlochyVychZasahMN"},
    {54, "SkBzlJpOst", "SkBzlJpOst", "PlochyORP_SK_BzlJpOstMN"},
    {55, "KatParKod", "KatParKod", "PlochyORP_KatParKodMN"},
    {56, "PlDrImise", "PlDrImiseA", "PlochyDR_ImiseMN"}, {57, "PlDrImise", "PlDrImiseB", "PlochyDR_ImiseMN"},
    {58, "PlDrImise", "PlDrImiseC", "PlochyDR_ImiseMN"}, {59, "PlDrImise", "PlDrImiseD", "PlochyDR_ImiseMN"},
    {60, "PlDrImise", "PlDrImise", "PlochyDR_ImiseMN"}, {61, "SumOLH", "SumOLH", "PlochyOLHMN"},
    {65, "OrpFenKl", "OrpFenKl", "PlochyORP_FenKlasMN"}};

// Linear search by the output's number. An unknown number throws, so a mistyped one ends the test
// there. The reference points into the constant table and stays valid for the whole run.
const TVystupQVT& Vystup(int cislo)
{
    for (const TVystupQVT& v : kVystupy)
        if (v.cislo == cislo) return v;
    throw std::runtime_error("no such output");
}

// The cells of a saved sheet: "B7" -> value as python prints it, "B7_" ->
// the style of the cell's bottom border, "max_row" -> the last row used.
using TBunky = QMap<QString, QString>;

// Runs the script in python3 on the saved file and turns its "key=value" lines into a map. A cell
// that is empty has no key at all, so callers test for emptiness with contains() or compare with
// "".
TBunky CtiList(const QString& path)
{
    // Whole floats are printed as integers, so an area of 30.0 reads back as "30" and can be
    // compared as text. The border is printed apart from the value, so an empty cell with a line
    // under it still gets its "A7_" key.
    static const char* const kSkript = R"(import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb['List1']
for row in ws.iter_rows():
    for c in row:
        if c.value is not None:
            v = c.value
            if isinstance(v, float) and v.is_integer(): v = int(v)
            print('%s=%s' % (c.coordinate, v))
        if c.border is not None and c.border.bottom is not None and c.border.bottom.style:
            print('%s_=%s' % (c.coordinate, c.border.bottom.style))
print('max_row=%d' % ws.max_row)
)";
    // The path reaches the script as sys.argv[1]. A failed run is recorded together with python's
    // error text, and the function still returns whatever was printed, so the comparisons after it
    // fail as well.
    const dx::testing::TPythonRun p = dx::testing::RunPython(QString::fromUtf8(kSkript), {path});
    EXPECT_TRUE(p.ok()) << p.err.toStdString();
    TBunky out;
    for (const QString& line : QString::fromUtf8(p.out).split('\n', Qt::SkipEmptyParts)) {
        // Splits at the first '=' only. Keys hold no '=', so a cell text containing one stays
        // whole.
        const int eq = line.indexOf('=');
        out.insert(line.left(eq), line.mid(eq + 1));
    }
    return out;
}

// Reads a cell as a number. A missing cell or a text records a failure naming the cell and gives
// 0, and the test goes on with its other checks.
double Cislo(const TBunky& b, const QString& cell)
{
    bool ok = false;
    const double v = b.value(cell).toDouble(&ok);
    EXPECT_TRUE(ok) << cell.toStdString() << " is no number: '" << b.value(cell).toStdString() << "'";
    return v;
}

// The values of one row, columns A to O, "" where empty.
QStringList Radek(const TBunky& b, int row, int columns = 15)
{
    // Columns are counted from 'A' by character code, so this holds for at most 26 columns. A
    // missing key gives "", which keeps the list at its full length and each value at its column's
    // place.
    QStringList out;
    for (int c = 0; c < columns; ++c) out << b.value(QChar('A' + c) + QString::number(row));
    return out;
}

// Fixture for the hand-made sets. SetUp registers the statistics classes and the layouts and makes
// a small unit; a test then fills a set and passes it to Sestava, which writes, saves and reads
// back one output. Vyber asks separately whether an output would be written at all. Statistics are
// not computed here: the layouts see just what the test put into the set.
class AreaSummaries : public SampleUnitTest {
protected:
    void SetUp() override
    {
        SampleUnitTest::SetUp();
        RegisterForestStatsClasses();
        RegisterXlsReportLayouts();
        m_unit = std::make_unique<TLesniCelek>();
        TLHC* lhc = m_unit->LHC();
        // These four values feed the heads of the sheets: "612345 - Horní Les" in A2 and the
        // validity "2020-2029". The expected texts in the tests below depend on them.
        lhc->m_c.FLHC_KOD = 612345;
        lhc->SetPropertyStringByName(QStringLiteral("LHC_NAZ"), QStringLiteral("Horní Les"));
        lhc->SetPropertyStringByName(QStringLiteral("LHP_OD"), QStringLiteral("2020"));
        lhc->SetPropertyStringByName(QStringLiteral("LHP_DO"), QStringLiteral("2029"));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the workbooks are closed and the unit is freed before the
        // base fixture takes down what it set up.
        ExcelCloseAllWorkbooks();
        m_unit.reset();
        SampleUnitTest::TearDown();
    }

    // Opens the output's template, writes its layout and saves it as the
    // run does; the saved file.
    QString Napis(TLesniCelek& unit, TStatistikaMN& set, int cislo, const QString& folder)
    {
        // Template and saved file have separate names because outputs share templates: 56 to 60
        // all open "PlDrImise" but are saved as PlDrImiseA to PlDrImiseD and PlDrImise, and 44 and
        // 45 share "CilHS".
        const TVystupQVT& v = Vystup(cislo);
        ExcelOpenTemplateWorkbook(
            ReportTemplatePath(QStringLiteral(DX_REPORT_PROGRAM_FOLDER), QLatin1String(v.sablona)), false);
        // A first save puts the still unfilled template under the name "zzz". The layout then
        // writes into the open workbook, and the second save gives it the output's own name, which
        // is the path returned.
        ExcelSaveToVypocty(folder, QStringLiteral("zzz"));
        const TRozvrzeniQVT rozvrzeni = RozvrzeniQVT(cislo);
        EXPECT_NE(rozvrzeni, nullptr) << cislo;
        // A number without a layout has already been recorded as a failure; the check keeps the
        // null pointer from being called.
        if (rozvrzeni) rozvrzeni(unit, set, v);
        ExcelSaveToVypocty(folder, QLatin1String(v.vystup));
        return ExcelVypoctyPath(folder, QLatin1String(v.vystup));
    }
    // Writes the set through the output's layout and reads the result back. A second call with the
    // same number saves under the same name, so the later content is what gets read; the tests
    // that write one output twice rely on this.
    TBunky Sestava(TStatistikaMN& set, int cislo)
    {
        const QString path = Napis(*m_unit, set, cislo, Path(QStringLiteral("out")));
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        return CtiList(path);
    }
    bool Vyber(TStatistikaMN& set, int cislo)
    {
        // An output without a selection function counts as one to be written, hence true. Where
        // there is one, its answer decides.
        const TVyberQVT vyber = VyberQVT(cislo);
        return vyber ? vyber(*m_unit, set, Vystup(cislo)) : true;
    }

    // An item of the class added to the set under the name.
    template <class T> T* Pridej(TLesniMnozina& set, const QString& name)
    {
        // The item is named before it joins the set, since layouts such as 51 and 53 look their
        // items up by name. The set holds the item from then on; the returned pointer is for
        // filling in the fields while the set lives.
        auto* p = new T();
        p->SetName(name);
        set.AddElement(p);
        return p;
    }

    // The unit behind the hand-made sets, supplying the heads of the sheets. The sample tests
    // write with the unit they open themselves instead.
    std::unique_ptr<TLesniCelek> m_unit;
};

// ---- hand-made sets ------------------------------------------------------------------------------

TEST_F(AreaSummaries, EveryOutputHasItsLayoutAndOnlyTheThreatZonesASelection)
{
    // Layouts and selections are looked up separately by number. The second check works in both
    // directions: 56 to 60 must have a selection, and the other outputs must not have one by
    // mistake.
    for (const TVystupQVT& v : kVystupy) {
        EXPECT_NE(RozvrzeniQVT(v.cislo), nullptr) << v.cislo;
        EXPECT_EQ(VyberQVT(v.cislo) != nullptr, v.cislo >= 56 && v.cislo <= 60) << v.cislo;
    }
}

// Four lists with one row per item from row 5 on. The areas are exact binary fractions such as
// 12.5 and 7.25, so that their sums print without rounding digits and whole rows can be compared
// as text.
TEST_F(AreaSummaries, SimpleListsWriteTheirItemsSharesAndTotals)
{
    // Vegetation zones of 30 and 10 ha: shares 75 and 25, total 40, the
    // model rows gone so that the list starts in row 5.
    TPlochyLvsMN lvs;
    auto* z3 = Pridej<TPlochyLvs>(lvs, "3");
    z3->nLvs = "3";
    z3->nPlocha = 30;
    auto* z4 = Pridej<TPlochyLvs>(lvs, "4");
    z4->nLvs = "4";
    z4->nPlocha = 10;
    TBunky b = Sestava(lvs, 41);
    EXPECT_EQ(b.value("A2"), "612345 - Horní Les");
    EXPECT_EQ(b.value("H2"), "Platnost: 2020-2029");
    EXPECT_EQ(Radek(b, 5, 7), (QStringList {"3", "", "", "", "", "30", "75"}));
    EXPECT_EQ(Radek(b, 6, 7), (QStringList {"4", "", "", "", "", "10", "25"}));
    EXPECT_EQ(Radek(b, 7, 7), (QStringList {"Celkem", "", "", "", "", "40", ""}));
    // Two items and a total fill rows 5 to 7, so a last used row of 7 shows that nothing of the
    // template is left below the list.
    EXPECT_EQ(b.value("max_row"), "7");

    // Natural forest regions: name, code, area and the total.
    TPlochyPLOMN plo;
    for (auto [kod, nazev, plocha] : {std::tuple {"16", "Českomoravská vrchovina", 12.5},
             std::tuple {"31", "Českomoravské mezihoří", 7.25}}) {
        auto* p = Pridej<TPlochyPLO>(plo, kod);
        p->nPLO = kod;
        p->nPLO_nazev = QString::fromUtf8(nazev);
        p->nPlocha = plocha;
    }
    b = Sestava(plo, 39);
    EXPECT_EQ(Radek(b, 5, 7), (QStringList {"Českomoravská vrchovina", "", "", "", "", "16", "12.5"}));
    EXPECT_EQ(Radek(b, 6, 7), (QStringList {"Českomoravské mezihoří", "", "", "", "", "31", "7.25"}));
    EXPECT_EQ(Radek(b, 7, 7), (QStringList {"Celkem", "", "", "", "", "", "19.75"}));
    EXPECT_EQ(b.value("max_row"), "7");

    // Trophic series: the total row says so and is underlined over 9 cells.
    TPlochyTrofickychRadMN trof;
    // Empties the set before adding, so that just the two series below are listed and the total
    // lands in row 7.
    trof.SmazVsechnyPrvkyVMnozine();
    for (auto [rada, plocha] : {std::pair {"A kyselá", 1.0}, std::pair {"B živná", 3.0}}) {
        // The text is decoded before it is cut, so left(1) takes one character and not one byte;
        // the items are named "A" and "B".
        auto* p = Pridej<TPlochyTrofickychRad>(trof, QString::fromUtf8(rada).left(1));
        p->nTrofickaRada = QString::fromUtf8(rada);
        p->nPlocha = plocha;
    }
    b = Sestava(trof, 42);
    EXPECT_EQ(b.value("A5"), "A kyselá");
    EXPECT_DOUBLE_EQ(Cislo(b, "H5"), 1);
    // Of 4 ha in total, 1 ha gives 1 / 4 * 100 = 25 and 3 ha gives 75.
    EXPECT_DOUBLE_EQ(Cislo(b, "I5"), 25);
    EXPECT_DOUBLE_EQ(Cislo(b, "I6"), 75);
    EXPECT_EQ(b.value("A7"), "Celkem:");
    EXPECT_DOUBLE_EQ(Cislo(b, "H7"), 4);
    // Checks the line cell by cell from A to I. J7 must be free, as the line would otherwise be
    // too long, and A6 too, as the line belongs to the total row alone.
    for (QChar c = 'A'; c <= 'I'; c = QChar(c.unicode() + 1))
        EXPECT_EQ(b.value(c + QStringLiteral("7_")), "thin") << c.toLatin1();
    EXPECT_FALSE(b.contains("J7_"));
    EXPECT_FALSE(b.contains("A6_"));

    // Land by forest office: the sum of stand groups, unstocked and other
    // land; no total row.
    TPlochyORP_SK_BzlJpOstMN orp;
    // Column E is 10 + 0.5 + 0.25 = 10.75. The 2 ha of nPlochaOst stand in column F and are not
    // part of that sum.
    auto* o = Pridej<TPlochyORP_SK_BzlJpOst>(orp, "1");
    o->nORP_Nazev = "Jihlava";
    o->nPlochaSkup = 10;
    o->nPlochaBzl = 0.5;
    o->nPlochaJP = 0.25;
    o->nPlochaOst = 2;
    b = Sestava(orp, 54);
    EXPECT_EQ(Radek(b, 5, 6), (QStringList {"Jihlava", "10", "0.5", "0.25", "10.75", "2"}));
    EXPECT_EQ(b.value("max_row"), "5");
}

TEST_F(AreaSummaries, ZeroTotalsWriteZeroSharesInsteadOfFailing)
{
    // A unit without area: the shares and means have nothing to divide by.
    // The workbook refuses a value that is no number, which would end the
    // whole report set; 0 stands there instead.
    TPlochyLvsMN lvs;
    // The item keeps its initial area of 0, so its share would be 0 / 0.
    Pridej<TPlochyLvs>(lvs, "2")->nLvs = "2";
    TBunky b = Sestava(lvs, 41);
    EXPECT_EQ(Radek(b, 5, 7), (QStringList {"2", "", "", "", "", "0", "0"}));
    EXPECT_EQ(b.value("F6"), "0");

    TPlochyTrofickychRadMN trof;
    trof.inicializace();  // its eight series, all of 0 ha
    b = Sestava(trof, 42);
    // Eight series fill rows 5 to 12, which puts the total into row 13.
    for (int r = 5; r < 13; ++r) EXPECT_EQ(b.value(QStringLiteral("I%1").arg(r)), "0") << r;
    EXPECT_EQ(b.value("A13"), "Celkem:");

    TPlochyLesnichTypuKelmarekMN typy;
    typy.SmazVsechnyPrvkyVMnozine();
    auto* t = Pridej<TPlochyLesnichTypuKelmarek>(typy, "1");
    t->nLT = "1A1";
    t->nEkologickaRada = "A";
    // Here the dividend is not 0: 2 / 0 would be infinite, where the lists above have 0 / 0. Both
    // the series heading in row 5 and the type in row 6 divide by SumaPlochy and must show 0.
    t->nPlocha = 2;  // SumaPlochy left 0
    b = Sestava(typy, 43);
    EXPECT_EQ(b.value("I5"), "0");
    EXPECT_EQ(b.value("I6"), "0");

    TPlochyOLHMN olh;
    // PlochaPUPFL stays 0, so the manager's fraction in J5 has a zero total under it, the one in
    // G6.
    Pridej<TPlochyOLH>(olh, "x")->OLH_LIC = "L1";
    b = Sestava(olh, 61);
    EXPECT_EQ(b.value("J5"), "0");
    EXPECT_EQ(b.value("G6"), "0");

    // Counts of 0: the mean areas are 0.
    TPlochyAPocetJPRLMN jprl;
    // Row 5 holds the counts and row 6 the mean areas; C8 is the number of species and F8 the
    // species per storey, whose divisor is 0 as well.
    b = Sestava(jprl, 51);
    for (const char* c : {"B5", "C5", "D5", "E5", "F5", "B6", "C6", "D6", "E6", "F6", "C8", "F8"})
        EXPECT_EQ(b.value(c), "0") << c;
}

TEST_F(AreaSummaries, TargetSetsListOnlyAreasAboveATenthOfAnAreButCountAllInTheTotal)
{
    // Both outputs are written from the same kind of set with the same items, so the differing
    // line in A2 can come only from the output's number, not from the data.
    for (int cislo : {44, 45}) {
        TPlochyCilHSzLTMN cil;
        cil.SmazVsechnyPrvkyVMnozine();
        // The limit is 0.001 ha. Set 19 with 0.0005 ha gets no row, and 21 moves up to row 6
        // without a gap, yet the total is 4 + 0.0005 + 1.5 = 5.5005.
        for (auto [kod, nazev, plocha] : {std::tuple {"13", "Kyselá stanoviště", 4.0},
                 std::tuple {"19", "Lužní stanoviště", 0.0005}, std::tuple {"21", "Exponovaná", 1.5}}) {
            auto* p = Pridej<TPlochyCilHS>(cil, kod);
            p->nCilHS = kod;
            p->nNazevCilHS = QString::fromUtf8(nazev);
            p->nPlocha = plocha;
        }
        const TBunky b = Sestava(cil, cislo);
        EXPECT_EQ(Radek(b, 5, 8), (QStringList {"13", "Kyselá stanoviště", "", "", "", "", "", "4"}));
        EXPECT_EQ(Radek(b, 6, 8), (QStringList {"21", "Exponovaná", "", "", "", "", "", "1.5"}));
        EXPECT_EQ(b.value("A7"), "Celkem");
        EXPECT_DOUBLE_EQ(Cislo(b, "H7"), 5.5005);
        EXPECT_EQ(b.value("max_row"), "7");
        // Only the sets derived from the management sets say so.
        EXPECT_EQ(b.value("A2") == "( Cílové HS odvozené z HS )", cislo == 45) << cislo;
    }
}

// A heading row is written whenever the series differs from that of the row before. Series A comes
// in two runs, around 2B1, and gets its heading twice, both times with the area of the whole
// series and not of the run.
TEST_F(AreaSummaries, ForestTypesOpenEverySeriesRunWithTheSeriesWholeArea)
{
    TPlochyLesnichTypuKelmarekMN typy;
    typy.SmazVsechnyPrvkyVMnozine();
    // The edge cases are in the data: 1A2 is too small to be listed but counts in the area of A,
    // and 4C1 has no area, so series C gets neither a row nor a heading.
    struct {
        const char* lt;
        const char* rada;
        double plocha;
    } const polozky[] = {{"1A1", "A", 2}, {"1A2", "A", 0.0001}, {"1A3", "A", 3}, {"2B1", "B", 5},
        {"3A1", "A", 1}, {"4C1", "C", 0}};
    for (const auto& p : polozky) {
        auto* t = Pridej<TPlochyLesnichTypuKelmarek>(typy, p.lt);
        t->nLT = p.lt;
        t->nNazevLT = QStringLiteral("typ ") + p.lt;
        t->nEkologickaRada = p.rada;
        t->nPlocha = p.plocha;
    }
    // The items add up to only 11.0001 ha, so the shares checked below show that the divisor is
    // SumaPlochy and not a sum made by the layout: series A gives 6.0001 / 20 * 100 = 30.0005.
    typy.SumaPlochy = 20;
    const TBunky b = Sestava(typy, 43);
    EXPECT_EQ(b.value("A2"), "612345 - Horní Les");
    const double a = 2 + 0.0001 + 3 + 1;
    const struct {
        const char* a;
        const char* b;
        double plocha;
    } radky[] = {{"ekologická řada A", "", a}, {"1A1", "typ 1A1", 2}, {"1A3", "typ 1A3", 3},
        {"ekologická řada B", "", 5}, {"2B1", "typ 2B1", 5}, {"ekologická řada A", "", a},
        {"3A1", "typ 3A1", 1}};
    int r = 5;
    for (const auto& x : radky) {
        EXPECT_EQ(b.value(QStringLiteral("A%1").arg(r)), QString::fromUtf8(x.a)) << r;
        EXPECT_EQ(b.value(QStringLiteral("B%1").arg(r)), QString::fromUtf8(x.b)) << r;
        EXPECT_NEAR(Cislo(b, QStringLiteral("H%1").arg(r)), x.plocha, 1e-12) << r;
        EXPECT_NEAR(Cislo(b, QStringLiteral("I%1").arg(r)), x.plocha / 20 * 100, 1e-9) << r;
        ++r;
    }
    // The seven rows end in row 11, and there is no total row after them.
    EXPECT_EQ(b.value("max_row"), QString::number(r - 1));
}

// A set's first species stands on the set's own row and the others on rows below it with columns A
// to H empty. The sets keep their order of insertion, 99 before 13, and no total follows.
TEST_F(AreaSummaries, TargetSetSpeciesFollowTheirSetUnderALine)
{
    TPlochyCilHSDrevMN cil;
    // This set has no species in FPdrev. In that case column B shows the notice about the missing
    // composition, and the set's own name "bez skladby" is not written.
    auto* bez = Pridej<TPlochyCilHSDrev>(cil, "99");
    bez->nCilHS = "99";
    bez->nNazevCilHS = "bez skladby";
    bez->nPlocha = 2;
    auto* s = Pridej<TPlochyCilHSDrev>(cil, "13");
    s->nCilHS = "13";
    s->nNazevCilHS = "Kyselá stanoviště";
    s->nPlocha = 4;
    // Each entry is species, percentage and area: 80 % of 4 ha is 3.2 and 10 % is 0.4. They are
    // written to columns I, J and K.
    s->FPdrev = {{"BO", 80, 3.2}, {"DB", 10, 0.4}, {"SM", 10, 0.4}};
    auto* maly = Pridej<TPlochyCilHSDrev>(cil, "21");
    maly->nCilHS = "21";
    // Below the 0.001 ha limit: the set is left out together with its species, which is why the
    // list ends in row 8.
    maly->nPlocha = 0.0005;
    maly->FPdrev = {{"BO", 100, 0.0005}};
    const TBunky b = Sestava(cil, 46);
    EXPECT_EQ(Radek(b, 5, 11),
        (QStringList {
            "99", "Cil.HS neni uveden v souboru \\PHS\\CilHSDrev.db", "", "", "", "", "", "2", "", "", ""}));
    EXPECT_EQ(Radek(b, 6, 11),
        (QStringList {"13", "Kyselá stanoviště", "", "", "", "", "", "4", "BO", "80", "3.2"}));
    EXPECT_EQ(Radek(b, 7, 11), (QStringList {"", "", "", "", "", "", "", "", "DB", "10", "0.4"}));
    EXPECT_EQ(Radek(b, 8, 11), (QStringList {"", "", "", "", "", "", "", "", "SM", "10", "0.4"}));
    EXPECT_EQ(b.value("max_row"), "8");
    // A line between the two sets and under the last one, over 11 cells;
    // none inside a set (the line above the first set must not land on the
    // model row, whose copies would carry it under every row).
    for (int r : {5, 8}) {
        // Row 5 ends set 99 and row 8 ends set 13. K is the eleventh column, so L must be free of
        // the line.
        EXPECT_EQ(b.value(QStringLiteral("A%1_").arg(r)), "thin") << r;
        EXPECT_EQ(b.value(QStringLiteral("K%1_").arg(r)), "thin") << r;
        EXPECT_FALSE(b.contains(QStringLiteral("L%1_").arg(r))) << r;
    }
    for (int r : {6, 7}) EXPECT_FALSE(b.contains(QStringLiteral("A%1_").arg(r))) << r;
}

// These forms have fixed cells, and each cell looks for the item of a given name. The set's
// contents must therefore survive the writing, including an item the layout had to add itself.
TEST_F(AreaSummaries, FixedFormsFindTheirItemsByName)
{
    // The species row is missing: it is made, empty, and stays in the set.
    TPlochyAPocetJPRLMN jprl;
    // Takes away the set's own items, so that the five levels added below leave the species item
    // missing.
    jprl.SmazVsechnyPrvkyVMnozine();
    const struct {
        const char* name;
        int pocet;
        double plocha;
    } urovne[]
        = {{"ODDELENI", 2, 100}, {"DILEC", 4, 100}, {"POROST", 5, 100}, {"SKUPINA", 8, 96}, {"ETAZ", 10, 90}};
    for (const auto& u : urovne) {
        auto* p = Pridej<TPlochyAPocetJPRL>(jprl, u.name);
        p->nJPRL = u.name;
        p->nPocet = u.pocet;
        p->nPlocha = u.plocha;
    }
    TBunky b = Sestava(jprl, 51);
    EXPECT_EQ(Radek(b, 5, 6), (QStringList {"Počet", "2", "4", "5", "8", "10"}));
    // The means are area by count: 100 / 2 = 50, 100 / 4 = 25, 100 / 5 = 20, 96 / 8 = 12 and 90 /
    // 10 = 9.
    EXPECT_EQ(Radek(b, 6, 6), (QStringList {"Průměrná plocha (ha)", "50", "25", "20", "12", "9"}));
    EXPECT_EQ(b.value("C8"), "0");
    EXPECT_EQ(b.value("F8"), "0");
    // The layout has added a sixth item behind the five. The assertion stops the test here if it
    // did not, because the item is fetched by its index next.
    ASSERT_EQ(jprl.Count(), 6);
    auto* drevina = dynamic_cast<TPlochyAPocetJPRL*>(jprl.Get(5));
    ASSERT_NE(drevina, nullptr);
    EXPECT_EQ(jprl.KratkeJmeno(drevina), "DREVINA");
    EXPECT_EQ(drevina->nPocet, 0);

    // With species: their count and the species per storey.
    drevina->nPocet = 25;
    // The second writing must find the item made by the first one: C8 shows its 25, and F8 divides
    // them by the 10 storeys.
    b = Sestava(jprl, 51);
    EXPECT_EQ(b.value("C8"), "25");
    EXPECT_DOUBLE_EQ(Cislo(b, "F8"), 2.5);

    // Tending areas: "PROBIRKANad40" finds the item "PROBIRKAnad40".
    TPlochyVychZasahMN vz;
    // The set brings its four items with it, and the loop fills them by index, in the order of
    // columns B to E.
    ASSERT_EQ(vz.Count(), 4);
    // Pairs of area and urgent area. The fourth is the sum of the other three, entered by hand:
    // 1.5 + 2 + 4 = 7.5 and 0.5 + 0 + 1 = 1.5.
    const double plochy[4][2] = {{1.5, 0.5}, {2, 0}, {4, 1}, {7.5, 1.5}};
    for (int i = 0; i < 4; ++i) {
        auto* p = dynamic_cast<TPlochyVychZasah*>(vz.Get(i));
        ASSERT_NE(p, nullptr);
        p->nPlocha = plochy[i][0];
        p->nPlochaNaleh = plochy[i][1];
    }
    b = Sestava(vz, 53);
    EXPECT_EQ(Radek(b, 5, 5), (QStringList {"celkem", "1.5", "2", "4", "7.5"}));
    EXPECT_EQ(Radek(b, 6, 5), (QStringList {"z toho naléhavé", "0.5", "0", "1", "1.5"}));
    // Still four items: each column's name matched one that was there, so none was added as the
    // species row was above.
    EXPECT_EQ(vz.Count(), 4);
}

// Both lists move their total up to the row after the last item, and the lines under the rows have
// to move with it. Cells just outside the width of the list are checked to have none.
TEST_F(AreaSummaries, AfforestationAndParcelCodeListsEndWithTheirTotals)
{
    // An empty set: only the total, moved up to row 4 under the head.
    TPlochyZAl_DRUHMN zal;
    zal.SmazVsechnyPrvkyVMnozine();
    TBunky b = Sestava(zal, 52);
    EXPECT_EQ(Radek(b, 4, 4), (QStringList {"", "ZALESNĚNÍ CELKEM", "", "0"}));
    EXPECT_EQ(b.value("max_row"), "4");
    for (const char* c : {"A3_", "D3_", "A4_", "D4_"}) EXPECT_EQ(b.value(c), "thin") << c;

    // Two kinds: their rows, then the total of both, lines under the last
    // kind and under the total.
    for (auto [druh, nazev, plocha] :
        {std::tuple {"1", "první zalesnění", 1.25}, std::tuple {"2", "opakované", 0.5}}) {
        // Goes into the same set that was written empty above, so the total now stands in row 6
        // with 1.25 + 0.5 = 1.75.
        auto* p = Pridej<TPlochyZAl_DRUH>(zal, druh);
        p->nZAl_DRUH = druh;
        p->nZAl_DRUH_nazev = QString::fromUtf8(nazev);
        p->nPlocha = plocha;
    }
    b = Sestava(zal, 52);
    EXPECT_EQ(Radek(b, 4, 4), (QStringList {"1", "první zalesnění", "", "1.25"}));
    EXPECT_EQ(Radek(b, 5, 4), (QStringList {"2", "opakované", "", "0.5"}));
    EXPECT_EQ(Radek(b, 6, 4), (QStringList {"", "ZALESNĚNÍ CELKEM", "", "1.75"}));
    EXPECT_FALSE(b.contains("A4_"));
    EXPECT_EQ(b.value("D5_"), "thin");
    EXPECT_EQ(b.value("D6_"), "thin");
    EXPECT_FALSE(b.contains("E6_"));

    TPlochyORP_KatParKodMN kat;
    for (auto [orp, a, bb, c, d, jc] :
        {std::tuple {"Jihlava", 1.0, 2.0, 0.0, 0.5, 0.25}, std::tuple {"Třebíč", 3.0, 0.0, 1.0, 0.0, 0.75}}) {
        auto* p = Pridej<TPlochyORP_KatParKod>(kat, QString::fromUtf8(orp));
        p->nORP_Nazev = QString::fromUtf8(orp);
        p->nPlocha11 = a;
        p->nPlocha12 = bb;
        p->nPlocha13 = c;
        p->nPlocha14 = d;
        p->nPlochaJC = jc;
    }
    b = Sestava(kat, 55);
    EXPECT_EQ(Radek(b, 5, 6), (QStringList {"Jihlava", "1", "2", "0", "0.5", "0.25"}));
    EXPECT_EQ(Radek(b, 6, 6), (QStringList {"Třebíč", "3", "0", "1", "0", "0.75"}));
    EXPECT_EQ(Radek(b, 7, 6), (QStringList {"CELKEM", "4", "2", "1", "0.5", "1"}));
    EXPECT_EQ(b.value("max_row"), "7");
    // Rows 3 and 4 belong to the head, row 6 is the last office and row 7 the total. Row 5 lies
    // between two offices and has no line.
    for (int r : {3, 4, 6, 7}) {
        EXPECT_EQ(b.value(QStringLiteral("A%1_").arg(r)), "thin") << r;
        EXPECT_EQ(b.value(QStringLiteral("F%1_").arg(r)), "thin") << r;
        EXPECT_FALSE(b.contains(QStringLiteral("G%1_").arg(r))) << r;
    }
    EXPECT_FALSE(b.contains("A5_"));
}

// One set serves five workbooks: each output takes the items of its own zone. The selection says
// whether a zone has items, and the layout picks them out again from the whole set.
TEST_F(AreaSummaries, ThreatZonesWriteOneWorkbookPerZoneWithItems)
{
    TPlochyDR_ImiseMN imise;
    // The zone texts are deliberately uneven: "b " counts as B and " a" as A, "" goes to the
    // output for no zone, and "X" belongs to none of the five workbooks.
    const struct {
        const char* zona;
        const char* dr;
        int stupen;  // index of the damage degree (0: degree 0)
        double plocha;
        int zasoba;
        double zaPasmo;
    } polozky[] = {{"A", "SM", 1, 1.5, 100, 2}, {"b ", "BO", 7, 0.5, 20, 0.5}, {"", "DB", 3, 2, 300, 2},
        {"A", "BK", 0, 3, 40, 3}, {"X", "JD", 2, 1, 10, 1}, {" a", "MD", 4, 0.25, 5, 0.25}};
    int n = 0;
    for (const auto& p : polozky) {
        auto* i = Pridej<TPlochyDR_IMISE>(imise, QString::number(++n));
        i->nPAS_OHR = p.zona;
        i->nDR_ZKR = p.dr;
        // Degrees 1 to 7 take two columns each, area and stock, from column B on: degree 1 goes to
        // B and C, degree 4 to H and I, degree 7 to N and O. Degree 0 has no columns.
        i->nPlocha[size_t(p.stupen)] = p.plocha;
        i->nZasoba[size_t(p.stupen)] = p.zasoba;
        i->PlochaZaPasmo = p.zaPasmo;
    }
    // Zones C and D have no items: they are not written.
    EXPECT_TRUE(Vyber(imise, 56));
    EXPECT_TRUE(Vyber(imise, 57));
    EXPECT_FALSE(Vyber(imise, 58));
    EXPECT_FALSE(Vyber(imise, 59));
    EXPECT_TRUE(Vyber(imise, 60));

    // Zone A: the item damaged only in degree 0 counts in the zone's area
    // but is not listed; " a" belongs to A.
    TBunky b = Sestava(imise, 56);
    EXPECT_EQ(b.value("A3"), "Pásmo ohrožení: A");
    EXPECT_EQ(b.value("E3"), "Plocha(ha):");
    // The zone's area comes from PlochaZaPasmo and not from the areas by degree: 2 for SM, 3 for
    // BK and 0.25 for MD make 5.25, although SM has only 1.5 ha in its degree.
    EXPECT_DOUBLE_EQ(Cislo(b, "G3"), 5.25);
    EXPECT_EQ(Radek(b, 7),
        (QStringList {"SM", "1.5", "100", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(Radek(b, 8),
        (QStringList {"MD", "0", "0", "0", "0", "0", "0", "0.25", "5", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(b.value("max_row"), "8");

    b = Sestava(imise, 57);
    EXPECT_EQ(b.value("A3"), "Pásmo ohrožení: B");
    EXPECT_DOUBLE_EQ(Cislo(b, "G3"), 0.5);
    EXPECT_EQ(Radek(b, 7),
        (QStringList {"BO", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0.5", "20"}));
    EXPECT_EQ(b.value("max_row"), "7");

    b = Sestava(imise, 60);
    EXPECT_EQ(b.value("A3"), "Pásmo ohrožení nevyplněno");
    EXPECT_EQ(Radek(b, 7, 7), (QStringList {"DB", "0", "0", "0", "0", "2", "300"}));
    EXPECT_EQ(b.value("max_row"), "7");

    // The zones only referred to the items: they are the unit's set's alone.
    ASSERT_EQ(imise.Count(), 6);
    // A zone's list that had kept its hold on the items would show here as a second owner.
    for (int i = 0; i < imise.Count(); ++i) EXPECT_EQ(imise.Get(i)->GetOwnersCount(), 1) << i;
}

// Column J is a plain fraction, 25 / 100 = 0.25, where the other lists write percentages. This
// sheet also has its own form of the head, with "LHC: " in front and spaces around the dash.
TEST_F(AreaSummaries, ForestManagersShareTheirLandAsAFraction)
{
    TPlochyOLHMN olh;
    for (auto [lic, id, plocha] : {std::tuple {"L-12", "101", 25.0}, std::tuple {"L-13", "102", 75.0}}) {
        auto* p = Pridej<TPlochyOLH>(olh, id);
        p->OLH_LIC = lic;
        p->OLH_ID = id;
        p->PlochaPUPFL = plocha;
    }
    const TBunky b = Sestava(olh, 61);
    EXPECT_EQ(b.value("A2"), "LHC: 612345 - Horní Les");
    EXPECT_EQ(b.value("G2"), "Platnost: 2020 - 2029");
    EXPECT_EQ(Radek(b, 5, 10), (QStringList {"L-12", "", "", "", "", "101", "25", "", "", "0.25"}));
    EXPECT_EQ(Radek(b, 6, 10), (QStringList {"L-13", "", "", "", "", "102", "75", "", "", "0.75"}));
    EXPECT_EQ(b.value("A7"), "Celkem");
    EXPECT_DOUBLE_EQ(Cislo(b, "G7"), 100);
    EXPECT_EQ(b.value("max_row"), "7");
}

// The items go in out of order and come out by office number and then by region. Within a region
// the species keep their order of insertion, SM before JD. Each region ends with its own total;
// there is none for an office.
TEST_F(AreaSummaries, GeneticClassesAreGroupedByOfficeAndRegion)
{
    TPlochyORP_FenKlasMN fen;
    const struct {
        int orp;
        const char* nazev;
        const char* obl;
        const char* dr;
        double a, b;
    } polozky[] = {{2, "Třebíč", "16", "SM", 5, 0}, {1, "Jihlava", "31", "BO", 1, 2},
        {1, "Jihlava", "16", "SM", 3, 4}, {1, "Jihlava", "16", "JD", 0.5, 0}};
    int n = 0;
    for (const auto& p : polozky) {
        auto* i = Pridej<TPlochyORP_FenKlas>(fen, QString::number(++n));
        i->nORP = p.orp;
        i->nORP_Nazev = QString::fromUtf8(p.nazev);
        i->nLES_OBL = p.obl;
        // The region's heading is built from this name, not from the code, so it reads "č. 16
        // oblast".
        i->nLES_OBL_Nazev = QString::fromUtf8(p.obl) + QStringLiteral(" oblast");
        i->nDR_ZKR = p.dr;
        i->nPlochaA = p.a;
        i->nPlochaB = p.b;
    }
    const TBunky b = Sestava(fen, 65);
    const QStringList ocekavane[]
        = {{"ORP Jihlava", "", ""}, {"Dřevina", "Genetická třída A (ha)", "Genetická třída B (ha)"},
            {"Přírodní lesní oblast č. 16 oblast", "", ""}, {"SM", "3", "4"}, {"JD", "0.5", "0"},
            {"Celkem za oblast", "3.5", "4"}, {"Přírodní lesní oblast č. 31 oblast", "", ""},
            {"BO", "1", "2"}, {"Celkem za oblast", "1", "2"}, {"ORP Třebíč", "", ""},
            {"Dřevina", "Genetická třída A (ha)", "Genetická třída B (ha)"},
            {"Přírodní lesní oblast č. 16 oblast", "", ""}, {"SM", "5", "0"}, {"Celkem za oblast", "5", "0"}};
    int r = 2;
    for (const QStringList& o : ocekavane) {
        // The expected rows list columns A, F and G only, the three that carry text or areas. Row
        // 1 is the title, so the fourteen rows run from 2 to 15.
        const QStringList radek = Radek(b, r, 7);
        EXPECT_EQ((QStringList {radek[0], radek[5], radek[6]}), o) << r;
        ++r;
    }
    EXPECT_EQ(
        b.value("A1"), "Plochy dřevin genetické klasifikace A a B podle ORP a přírodních lesních oblastí");
    EXPECT_EQ(b.value("max_row"), QString::number(r - 1));
    // The sort stays in the set.
    EXPECT_EQ(dynamic_cast<TPlochyORP_FenKlas*>(fen.Get(0))->nDR_ZKR, "SM");
    // Before the writing, index 3 held the JD item of office 1. Finding office 2 there shows that
    // the set itself was reordered.
    EXPECT_EQ(dynamic_cast<TPlochyORP_FenKlas*>(fen.Get(3))->nORP, 2);
}

}  // namespace

// ---- the sample unit -----------------------------------------------------------------------------

// The rows of a list from row 5 down to the last, as the first column's
// text and another column's number, for comparing with grouped SQL.
QMap<QString, qint64> Skupiny(const TBunky& b, int prvni, int posledni, QChar kod, QChar plocha)
{
    // Areas are rounded to whole hundredths, as SqlSkupiny does, so the two maps can be compared
    // for equality without a tolerance. Rows with the same code are added up, and a last row below
    // the first gives an empty map.
    QMap<QString, qint64> out;
    for (int r = prvni; r <= posledni; ++r)
        out[b.value(kod + QString::number(r))] += std::llround(Cislo(b, plocha + QString::number(r)) * 100);
    return out;
}

// The same checks on the sample unit: its statistics are computed by the program and compared with
// queries that the sqlite3 program runs over the same plan. The expected values thus do not pass
// through the code under test.
class SampleAreaSummaries : public AreaSummaries {
protected:
    // For queries with a single value. The queries use total(), which gives 0.0 and not null when
    // no row matches, so an empty table compares as 0.
    double Sql(const QString& sql) const { return Sqlite3(LitePlan(), sql).value(0).toDouble(); }
    QMap<QString, qint64> SqlSkupiny(const QString& sql) const
    {
        // sqlite3 separates the columns by '|': the first is the code, the second the area. Codes
        // are trimmed, so groups that differ only in padding fall together.
        QMap<QString, qint64> out;
        for (const QString& line : Sqlite3(LitePlan(), sql)) {
            const QStringList f = line.split('|');
            out[f.value(0).trimmed()] += std::llround(f.value(1).toDouble() * 100);
        }
        return out;
    }
    // Finds the output's set in the unit under the name given in the table. ProvedStatistiky has
    // to be run for that name first, or the set holds no computed figures.
    TStatistikaMN& Sada(TLesniCelek& u, int cislo)
    {
        auto* s = dynamic_cast<TStatistikaMN*>(u.StatistickaMnozina(QLatin1String(Vystup(cislo).sada)));
        EXPECT_NE(s, nullptr) << cislo;
        return *s;
    }
};

// Hundredths of a hectare.
qint64 Setiny(double ha) { return std::llround(ha * 100); }

// All the sets are computed once, then each output is written and read back. Lists start in row 5,
// so n groups end in row 4 + n and the total follows in row 5 + n. Areas are mostly compared in
// whole hundredths, which keeps the differing order of summing from mattering.
TEST_F(SampleAreaSummaries, OutputsOfTheSampleUnitAgreeWithTheSqlite3Program)
{
    auto u = Open(LiteData());
    QStringList names;
    // Outputs 56 to 60 use one set, so the name is added once and that set is computed once.
    for (const TVystupQVT& v : kVystupy) AddStringIfMissing(names, QLatin1String(v.sada));
    ProvedStatistiky(*u, names);
    // Messages of the computation may inform only. A warning or an error fails the test and prints
    // its text.
    for (const auto& i : m_ui.interactions(dx::ui::Interaction::Kind::Message))
        EXPECT_EQ(i.messageKind, dx::ui::MessageKind::Information) << i.text.toStdString();
    const QString data = LiteData();
    auto sestava = [&](int cislo) {
        const QString path = Napis(*u, Sada(*u, cislo), cislo, data);
        EXPECT_TRUE(path.startsWith(data + QStringLiteral("/vypocty/"))) << path.toStdString();
        return CtiList(path);
    };
    const double skupiny = Sql("select total(PSK_P) from ps");
    const double bezlesi = Sql("select total(BZL_P) from bezlesi");
    const double jine = Sql("select total(JP_P) from jine_poz");
    // Guards what follows: with hardly any area in the plan, the comparisons could agree as zeros
    // and the shares would have nothing to divide by.
    ASSERT_GT(skupiny, 100);

    // Natural forest regions and vegetation zones: one row per code, the
    // areas of the stand groups, the total in the row after the last.
    TBunky b = sestava(39);
    // The region is a field of the stand, so the stand groups are joined to their stands through
    // VAZBA.
    const auto plo = SqlSkupiny("select p.LES_OBL, total(s.PSK_P) from ps s join porost p on s.VAZBA = p.ID "
                                "group by p.LES_OBL");
    int posledni = 4 + int(plo.size());
    EXPECT_EQ(Skupiny(b, 5, posledni, 'F', 'G'), plo);
    EXPECT_EQ(b.value(QStringLiteral("A%1").arg(posledni + 1)), "Celkem");
    EXPECT_EQ(Setiny(Cislo(b, QStringLiteral("G%1").arg(posledni + 1))), Setiny(skupiny));
    EXPECT_EQ(b.value("A2"),
        u->LHC()->GetPropertyStringByName("LHC_KOD") + " - " + u->LHC()->GetPropertyStringByName("LHC_NAZ"));

    b = sestava(41);
    const auto lvs = SqlSkupiny("select LVS, total(PSK_P) from ps group by LVS");
    posledni = 4 + int(lvs.size());
    // With a single zone the share would be 100 whatever the division did, so at least two are
    // required.
    ASSERT_GE(lvs.size(), 2);
    EXPECT_EQ(Skupiny(b, 5, posledni, 'A', 'F'), lvs);
    double podily = 0;
    for (int r = 5; r <= posledni; ++r) {
        const double share = Cislo(b, QStringLiteral("G%1").arg(r));
        EXPECT_NEAR(share, Cislo(b, QStringLiteral("F%1").arg(r)) / skupiny * 100, 1e-6) << r;
        podily += share;
    }
    EXPECT_NEAR(podily, 100, 1e-6);
    EXPECT_EQ(Setiny(Cislo(b, QStringLiteral("F%1").arg(posledni + 1))), Setiny(skupiny));

    // Target sets by the stand groups: the sets with an area are listed.
    b = sestava(44);
    // The limit in the query matches the one the layout lists by. The total below it is still
    // compared with the whole area, as sets under the limit count there.
    const auto cil
        = SqlSkupiny("select CIL_HS, total(PSK_P) from ps group by CIL_HS having total(PSK_P) > 0.001");
    posledni = 4 + int(cil.size());
    EXPECT_EQ(Skupiny(b, 5, posledni, 'A', 'H'), cil);
    EXPECT_EQ(Setiny(Cislo(b, QStringLiteral("H%1").arg(posledni + 1))), Setiny(skupiny));
    EXPECT_EQ(b.value("max_row"), QString::number(posledni + 1));
    b = sestava(45);
    EXPECT_EQ(b.value("A2"), "( Cílové HS odvozené z HS )");
    EXPECT_EQ(b.value(QStringLiteral("A%1").arg(b.value("max_row"))), "Celkem");

    // Target sets with their species: the area of every set once.
    b = sestava(46);
    double cilDrev = 0;
    // Rows with an empty H hold a further species of the set above and are passed over. A row
    // named "Celkem" is passed over as well, so a total could not count the area twice.
    for (int r = 5; r <= b.value("max_row").toInt(); ++r)
        if (b.contains(QStringLiteral("H%1").arg(r)) && b.value(QStringLiteral("A%1").arg(r)) != "Celkem")
            cilDrev += Cislo(b, QStringLiteral("H%1").arg(r));
    EXPECT_EQ(Setiny(cilDrev), Setiny(skupiny));

    // Forest types: the series headings and the types add up to the unit.
    b = sestava(43);
    double typy = 0;
    // Heading rows repeat the area of the whole series and would count it again. The tolerance
    // leaves room for types too small to be listed.
    for (int r = 5; r <= b.value("max_row").toInt(); ++r)
        if (!b.value(QStringLiteral("A%1").arg(r)).startsWith("ekologická řada "))
            typy += Cislo(b, QStringLiteral("H%1").arg(r));
    EXPECT_NEAR(typy, skupiny, 0.01);

    // Trophic series: the listed areas make the total.
    b = sestava(42);
    const int trof = b.value("max_row").toInt();
    EXPECT_EQ(b.value(QStringLiteral("A%1").arg(trof)), "Celkem:");
    double rady = 0;
    for (int r = 5; r < trof; ++r) rady += Cislo(b, QStringLiteral("H%1").arg(r));
    EXPECT_EQ(Setiny(rady), Setiny(Cislo(b, QStringLiteral("H%1").arg(trof))));
    EXPECT_GT(rady, 0);

    // Counts of the spatial division and the mean areas.
    b = sestava(51);
    // The order of the queries is that of columns B to F: department, section, stand, stand group
    // and storey.
    const char* const pocty[] = {"select count(*) from Oddeleni", "select count(*) from dilec",
        "select count(*) from porost", "select count(*) from ps", "select count(*) from etaz"};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(b.value(QChar('B' + c) + QStringLiteral("5")), QString::number(int(Sql(pocty[c])))) << c;
    EXPECT_NEAR(Cislo(b, "E6"), skupiny / Sql("select count(*) from ps"), 1e-9);
    EXPECT_NEAR(
        Cislo(b, "F6"), Sql("select total(ETAZ_PP) from etaz") / Sql("select count(*) from etaz"), 1e-9);
    // Species per storey: the count shown in C8 over the number of storeys.
    EXPECT_NEAR(Cislo(b, "F8"), Cislo(b, "C8") / Sql("select count(*) from etaz"), 1e-9);

    // Afforestation: the total of the planned areas.
    b = sestava(52);
    const int zal = b.value("max_row").toInt();
    EXPECT_EQ(b.value(QStringLiteral("B%1").arg(zal)), "ZALESNĚNÍ CELKEM");
    EXPECT_EQ(Setiny(Cislo(b, QStringLiteral("D%1").arg(zal))),
        Setiny(Sql("select total(z.ZAL_P) from zalesneni z join etaz e on z.VAZBA = e.ID")));

    // Tending areas.
    b = sestava(53);
    // The three kinds exclude each other by age: 40 still belongs to the younger group, and a
    // storey without an age matches neither comparison. Column E must be the sum of all three.
    const double pro = Sql("select total(PRO_P) from etaz where PRO_P > 0");
    const double do40 = Sql("select total(TV_P) from etaz where TV_P > 0 and VEK <= 40");
    const double nad40 = Sql("select total(TV_P) from etaz where TV_P > 0 and VEK > 40");
    EXPECT_EQ(Setiny(Cislo(b, "B5")), Setiny(pro));
    EXPECT_EQ(Setiny(Cislo(b, "C5")), Setiny(do40));
    EXPECT_EQ(Setiny(Cislo(b, "D5")), Setiny(nad40));
    // The older group must have some area in the sample, or its comparison would prove nothing.
    EXPECT_GT(Setiny(nad40), 0);
    EXPECT_EQ(Setiny(Cislo(b, "E5")), Setiny(pro + do40 + nad40));
    EXPECT_EQ(Setiny(Cislo(b, "D6")),
        Setiny(Sql("select total(TV_P) from etaz where TV_P > 0 and VEK > 40 and TV_NAL = '1'")));

    // Land by forest office: stand groups, unstocked and other land.
    b = sestava(54);
    double sk = 0, bzl = 0, jp = 0, soucet = 0;
    // There is no total row in this list, so the loop includes the last row. Column E is summed
    // from the sheet too and must equal the three parts together.
    for (int r = 5; r <= b.value("max_row").toInt(); ++r) {
        sk += Cislo(b, QStringLiteral("B%1").arg(r));
        bzl += Cislo(b, QStringLiteral("C%1").arg(r));
        jp += Cislo(b, QStringLiteral("D%1").arg(r));
        soucet += Cislo(b, QStringLiteral("E%1").arg(r));
    }
    EXPECT_EQ(Setiny(sk), Setiny(skupiny));
    EXPECT_EQ(Setiny(bzl), Setiny(bezlesi));
    EXPECT_EQ(Setiny(jp), Setiny(jine));
    EXPECT_EQ(Setiny(soucet), Setiny(skupiny + bezlesi + jine));

    // Land by parcel code: the total row holds the column sums.
    b = sestava(55);
    const int kat = b.value("max_row").toInt();
    EXPECT_EQ(b.value(QStringLiteral("A%1").arg(kat)), "CELKEM");
    // Checks the sheet against itself: each column's office rows must add up to the figure in the
    // "CELKEM" row.
    for (QChar c : {'B', 'C', 'D', 'E', 'F'}) {
        double s = 0;
        for (int r = 5; r < kat; ++r) s += Cislo(b, c + QString::number(r));
        EXPECT_EQ(Setiny(s), Setiny(Cislo(b, c + QString::number(kat)))) << c.toLatin1();
    }

    // Forest managers: the forest land of the unit, shares adding to 1.
    b = sestava(61);
    const int olh = b.value("max_row").toInt();
    // The managers' land covers stand groups, unstocked and other land, so its total is the sum of
    // three tables.
    EXPECT_EQ(Setiny(Cislo(b, QStringLiteral("G%1").arg(olh))), Setiny(skupiny + bezlesi + jine));
    double zlomky = 0;
    for (int r = 5; r < olh; ++r) zlomky += Cislo(b, QStringLiteral("J%1").arg(r));
    EXPECT_NEAR(zlomky, 1, 1e-9);

    // No stand of the sample lies in a threat zone A to D or in none, so no
    // zone's workbook is written; no species has genetic class A or B, so
    // the genetic classes' list holds only its title.
    const int pasma = int(Sql("select count(*) from porost where upper(trim(coalesce(PAS_OHR, ''))) in "
                              "('A', 'B', 'C', 'D', '')"));
    // coalesce turns a missing zone into '', so it counts together with an empty one. The count
    // covers all five cases at once; it is 0 here, and each of the selections must decline.
    for (int cislo = 56; cislo <= 60; ++cislo) EXPECT_EQ(Vyber(Sada(*u, cislo), cislo), pasma > 0) << cislo;
    b = sestava(65);
    EXPECT_EQ(int(Sql("select count(*) from drevina where GEN_KLAS in ('A', 'B')")), 0);
    EXPECT_EQ(b.value("max_row"), "1");
}

// One output converted by LibreOffice: the PDF shows the unit's report.
TEST_F(SampleAreaSummaries, VegetationZonesPrintThroughLibreOffice)
{
    // findExecutable gives an empty text for a program that is not on the PATH. The test is then
    // skipped and not failed, as the tools are optional on a machine.
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty()) GTEST_SKIP() << "no LibreOffice installed";
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) GTEST_SKIP() << "no pdftotext installed";
    auto u = Open(LiteData());
    ProvedStatistiky(*u, {QStringLiteral("PlochyLvsMN")});
    const QString xlsx = Napis(*u, Sada(*u, 41), 41, LiteData());
    QProcess p;
    // The profile of its own under the test's folder keeps the conversion apart from a LibreOffice
    // already running for the user, which would otherwise hold the shared profile.
    p.start(office,
        {QStringLiteral("-env:UserInstallation=file://") + Path(QStringLiteral("profile")),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
            QStringLiteral("--outdir"), Path(QStringLiteral("pdf")), xlsx});
    // Gives the conversion three minutes. The wait is also false if the program could not be
    // started.
    ASSERT_TRUE(p.waitForFinished(180000));
    // LibreOffice names the result after its input, so LVS.xlsx becomes LVS.pdf in the folder
    // given by --outdir.
    const QString pdf = Path(QStringLiteral("pdf/LVS.pdf"));
    ASSERT_TRUE(QFileInfo::exists(pdf)) << QString::fromUtf8(p.readAllStandardError()).toStdString();
    QProcess t;
    // The -layout option keeps the cells of a row together on a line, and "-" sends the text to
    // standard output.
    t.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(t.waitForFinished(60000));
    const QString text = QString::fromUtf8(t.readAllStandardOutput());
    EXPECT_TRUE(text.contains("Plochy podle lesních vegetačních stupňů")) << text.toStdString();
    EXPECT_TRUE(text.contains(u->LHC()->GetPropertyStringByName("LHC_NAZ").trimmed())) << text.toStdString();
    EXPECT_TRUE(text.contains("Celkem")) << text.toStdString();
    // The largest zone's area as the template formats it (two decimals).
    const QString nejvetsi = QString::number(
        Sql("select total(PSK_P) from ps group by LVS order by total(PSK_P) desc limit 1"), 'f', 2);
    // The decimal sign in the PDF depends on the locale LibreOffice runs in, so the area is
    // accepted with a point or with a comma.
    EXPECT_TRUE(text.contains(nejvetsi) || text.contains(QString(nejvetsi).replace('.', ',')))
        << nejvetsi.toStdString() << "\n"
        << text.toStdString();
}
