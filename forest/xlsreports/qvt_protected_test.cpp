// The protected-area outputs SkOchrPrir and OchrPrSum: made from the
// sample unit and read back with openpyxl, the sums compared with what the
// sqlite3 program computes over the plan database; small sets made by hand
// for the rows of each level, the shares and the empty unit; one report
// turned into PDF by LibreOffice.
#include "forest/xlsreports/qvt_protected.h"

#include "forest/stats/natureprotection.h"
#include "forest/stats/registration.h"
#include "forest/stats/statistics.h"
#include "forest/unit/unitfixture_test.h"
#include "forest/xlsreports/qvtrun.h"
#include "platform/testmain/python.h"
#include "platform/workbook/excel.h"
#include "platform/workbook/reports.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <map>

using namespace dx::xlsreports;
using namespace dx::workbook;

namespace {

// A cell as openpyxl reads it.
struct TCell {
    // Tells a number from a text that looks like one; value is meaningful only when this is true.
    bool number = false;
    QString text;
    double value = 0;
    bool bold = false;
    QString bottom;  // the bottom border's style, empty for none
};
using TCells = std::map<std::pair<int, int>, TCell>;

// Prints six tab-separated fields for a cell: row, column, n or s, value, bold, border style. Line
// breaks in texts become blanks because ReadCells splits the output by lines. bool is excluded
// from the numbers since in Python it is a subclass of int. Formulas are not evaluated on loading,
// so a formula cell would arrive as text, not as a number.
const char* const kReader = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])['List1']
for row in ws.iter_rows():
    for c in row:
        v = c.value
        bottom = c.border.bottom.style if c.border and c.border.bottom else None
        if v is None and not bottom:
            continue
        bold = 1 if c.font is not None and c.font.b else 0
        if isinstance(v, (int, float)) and not isinstance(v, bool):
            print('%d\t%d\tn\t%r\t%d\t%s' % (c.row, c.column, float(v), bold, bottom or ''))
        else:
            print('%d\t%d\ts\t%s\t%d\t%s' % (c.row, c.column, '' if v is None else str(v).replace('\n', ' '), bold, bottom or ''))
)";

// The cells of "List1" of the workbook, read by openpyxl.
TCells ReadCells(const QString& path)
{
    const dx::testing::TPythonRun p = dx::testing::RunPython(QString::fromUtf8(kReader), {path});
    // A failed script is recorded here and the test goes on with whatever was printed, so a later
    // at() on a missing cell may throw as well.
    EXPECT_TRUE(p.ok()) << p.err.toStdString();
    TCells cells;
    for (const QString& line : QString::fromUtf8(p.out).split(QLatin1Char('\n'))) {
        const QStringList f = line.split(QLatin1Char('\t'));
        // Passes over the incomplete line that an empty output gives, and keeps the indexes below
        // within range.
        if (f.size() < 6) continue;
        TCell c;
        c.number = f[2] == QLatin1String("n");
        c.text = f[3];
        c.value = c.number ? f[3].toDouble() : 0;
        c.bold = f[4] == QLatin1String("1");
        c.bottom = f[5];
        // The key is (row, column), so walking the map visits the cells row by row from the top;
        // RowOf relies on this.
        cells[{f[0].toInt(), f[1].toInt()}] = c;
    }
    return cells;
}

// The values of the cells from row on: one line a row, "text" or a number
// with up to four decimals, columns separated by "|" (cells with a border
// only are left out).
QStringList Rows(const TCells& cells, int from, int columns)
{
    // Keyed by row number, so rows come out in order and rows without values are absent rather
    // than empty.
    std::map<int, QStringList> rows;
    for (const auto& [rc, c] : cells) {
        // The second test drops cells that ReadCells kept just for their border.
        if (rc.first < from || (c.text.isEmpty() && !c.number)) continue;
        QStringList& row = rows[rc.first];
        // A new row starts with a blank text for each column, so an empty cell still shows as
        // nothing between two separators. With nine columns a row has eight "|".
        if (row.isEmpty()) row = QStringList(columns);
        // Cells to the right of the wanted columns are dropped. Texts are quoted and numbers are
        // not, so a number written as text fails the comparison; ten significant digits hide the
        // binary noise of sums.
        if (rc.second <= columns)
            row[rc.second - 1]
                = c.number ? QString::number(c.value, 'g', 10) : QStringLiteral("\"%1\"").arg(c.text);
    }
    QStringList out;
    for (const auto& [r, row] : rows)
        out << QString::number(r) + QStringLiteral(": ") + row.join(QLatin1Char('|'));
    return out;
}

// The expected texts contain Czech letters in UTF-8.
QString Fmt(const char* text) { return QString::fromUtf8(text); }

// ---- sets made by hand --------------------------------------------------------------------

struct TPolozka {
    // One item of a hand-made set, used for both outputs. The areas A, B, C and E go to porPuda,
    // Bzl_Pl, Jine_Pl and Ost_PL. The last three fields have defaults because the summary's items
    // do not use them.
    const char* kind;
    int specOchr;  // the kind of special protection (SpecOchr)
    const char* name;
    const char* zone;
    double A, B, C, E;
    const char* org = "";  // the first organisation level's name
    int odd = 0;
    const char* parts = "";
};

// Runs a layout directly on sets filled by hand, without computing statistics or opening a plan.
// Make takes the template through the layout, the saved file and openpyxl, so a test sees what a
// reader of the workbook would see.
class ProtectedLayouts : public ::testing::Test {
protected:
    QTemporaryDir m_tmp;
    // Declared before m_scope, which is built on it, so it is destroyed after it.
    dx::ui::HeadlessUi m_ui;
    std::unique_ptr<dx::ui::ScopedUi> m_scope;
    std::unique_ptr<TLesniCelek> m_unitPtr;

    void SetUp() override
    {
        RegisterForestStatsClasses();
        m_scope = std::make_unique<dx::ui::ScopedUi>(m_ui);
        m_unitPtr = std::make_unique<TLesniCelek>();
        // The three fields the layouts read for their heads; the rest of the unit stays blank.
        m_unitPtr->LHC()->SetPropertyStringByName(QStringLiteral("LHC_NAZ"), QStringLiteral("Zkušební"));
        m_unitPtr->LHC()->SetPropertyStringByName(QStringLiteral("LHP_OD"), QStringLiteral("2021"));
        m_unitPtr->LHC()->SetPropertyStringByName(QStringLiteral("LHP_DO"), QStringLiteral("2030"));
    }
    void TearDown() override
    {
        // The current workbook is global state, so it is closed and reset here to keep one test's
        // workbook from reaching the next.
        ExcelCloseAllWorkbooks();
        ExcelWorkbook = {};
        m_unitPtr.reset();
        m_scope.reset();
    }
    // The layout written into its template, saved and read back.
    TCells Make(const char* templ, void (*layout)(TLesniCelek&, TStatistikaMN&, const TVystupQVT&),
        TStatistikaMN& set)
    {
        const QString data = m_tmp.filePath(QStringLiteral("data"));
        // Opens the template as the current workbook, which the layout then writes into without
        // being handed it.
        EXPECT_TRUE(ReportOpen(
            ReportTemplatePath(QStringLiteral(DX_REPORT_PROGRAM_FOLDER), QLatin1String(templ)), data));
        // Both layouts leave their third parameter unnamed and unused, so this entry merely
        // satisfies the signature and serves for either output.
        layout(*m_unitPtr, set, VystupyQVT()[2]);
        // Named after the template, so a second call for the same template within one test writes
        // to the same path.
        const QString out = m_tmp.filePath(QLatin1String(templ) + QStringLiteral(".xlsx"));
        ExcelSaveCurrentWorkbookAs(out);
        return ReadCells(out);
    }
    // Sets the fields directly, so the items hold exactly the given values. Names and organisation
    // units are decoded as UTF-8, while kinds and zones are plain ASCII codes.
    static void Fill(TSkupinyOchrPrirMN& set, const std::vector<TPolozka>& items)
    {
        for (const TPolozka& p : items) {
            auto* i = new TSkupinyOchrPrir;
            i->OchrPrir = QLatin1String(p.kind);
            i->SpecOchr = p.specOchr;
            i->OchrJmeno = QString::fromUtf8(p.name);
            i->Zona = QLatin1String(p.zone);
            i->OrgUR1Och = QString::fromUtf8(p.org);
            // The same text goes into the level's code and its name, so a change of organisation
            // unit shows in both.
            i->OrgUR1OchNazev = QString::fromUtf8(p.org);
            i->OddOch = p.odd;
            i->ZkrDilPorPSK = QString::fromUtf8(p.parts);
            i->porPuda = p.A;
            i->Bzl_Pl = p.B;
            i->Jine_Pl = p.C;
            i->Ost_PL = p.E;
            set.AddElement(i);
        }
    }
    static void Fill(TPlochyOchrPrirMN& set, const std::vector<TPolozka>& items, double total)
    {
        for (const TPolozka& p : items) {
            auto* i = new TPlochyOchrPrir;
            i->OchrPrir = QLatin1String(p.kind);
            i->SpecOchr = p.specOchr;
            i->OchrJmeno = QString::fromUtf8(p.name);
            i->Zona = QLatin1String(p.zone);
            i->porPuda = p.A;
            i->Bzl_Pl = p.B;
            i->Jine_Pl = p.C;
            i->Ost_PL = p.E;
            set.AddElement(i);
        }
        // The divisor of the shares in column 8; it is given apart from the items and need not
        // equal their sum.
        set.plochaLHC = total;
    }
};

// Covers a name with one dash, one with a second dash inside the name and one with none. The
// shares round down (33.333 to 33.33), round up (66.667 to 66.67) and come out exact (12.5).
TEST_F(ProtectedLayouts, NamesOfLocalitiesAndZones)
{
    EXPECT_EQ(JmenoOchrLokality(Fmt("3-Třeboňsko")), Fmt("Třeboňsko"));
    EXPECT_EQ(JmenoOchrLokality(Fmt("12-Vrch-Hora")), Fmt("Vrch-Hora"));
    EXPECT_EQ(JmenoOchrLokality(Fmt("Niva")), Fmt("Niva"));
    EXPECT_EQ(TextZonyOchrLokality(Fmt("3-Třeboňsko"), QStringLiteral("2")), Fmt("Třeboňsko  2 zóna"));
    EXPECT_DOUBLE_EQ(PodilZCelkuProcent(1, 3), 33.33);
    EXPECT_DOUBLE_EQ(PodilZCelkuProcent(2, 3), 66.67);
    EXPECT_DOUBLE_EQ(PodilZCelkuProcent(25, 200), 12.5);
}

// With an empty set no kind is written, yet the heads in row 2 must be filled, and in SkOchrPrir
// the model rows must still be deleted.
TEST_F(ProtectedLayouts, EmptyUnitWritesTheHeadersOnly)
{
    TSkupinyOchrPrirMN sk;
    const TCells a = Make("SkOchrPrir", RozvrzeniSkOchrPrir, sk);
    EXPECT_EQ(a.at({2, 1}).text, Fmt("LHC: Zkušební"));
    EXPECT_EQ(a.at({2, 5}).text, Fmt("Platnost: 2021 - 2030"));
    // The model rows are gone and nothing follows the heads.
    EXPECT_TRUE(Rows(a, 6, 9).isEmpty()) << Rows(a, 6, 9).join('\n').toStdString();
    // The summary has no model rows to delete; its rows would start at 5, so the check starts
    // there.
    TPlochyOchrPrirMN sum;
    const TCells b = Make("OchrPrSum", RozvrzeniOchrPrSum, sum);
    EXPECT_EQ(b.at({2, 2}).text, Fmt("Zkušební"));
    EXPECT_EQ(b.at({2, 5}).text, Fmt("Platnost: 2021 - 2030"));
    EXPECT_TRUE(Rows(b, 5, 8).isEmpty()) << Rows(b, 5, 8).join('\n').toStdString();
}

// Compartment 6 is added before 5 but expected after it, so the test also covers the order in
// which the layout receives its items.
TEST_F(ProtectedLayouts, DetailedListSumsEveryLevel)
{
    TSkupinyOchrPrirMN set;
    // Two stand groups of one zone and organisation unit, a second zone,
    // and a European site whose name has no code.
    Fill(set,
        {{"CHKO", 3, "3-Třeboňsko", "2", 2.0, 0, 0.5, 0, "Polesí A", 6, "6b2"},
            {"CHKO", 3, "3-Třeboňsko", "2", 1.5, 0.25, 0, 0.1, "Polesí A", 5, "5a1"},
            {"CHKO", 3, "3-Třeboňsko", "3", 1.0, 0, 0, 0, "Polesí B", 7, "7c"},
            {"EVL", 9, "Niva", "0", 0.5, 0, 0, 0, "Polesí A", 5, "5a1"}});
    const TCells c = Make("SkOchrPrir", RozvrzeniSkOchrPrir, set);
    // The rows were written from 20 and moved up by 14. Polesí A sums 1.5 and 2 to 3.5, with 0.25
    // and 0.5 making 4.25 of forest land; its only zone repeats the figures in row 11. Zone 3 adds
    // 1, so the locality and the kind reach 4.5 and 5.25. EVL has no zones and goes from the
    // organisation unit straight to the locality total.
    EXPECT_EQ(Rows(c, 6, 9),
        (QStringList {Fmt("6: |\"Chráněné krajinné oblasti (CHKO) \"|||||||"),
            Fmt("7: \"Třeboňsko  2 zóna\"||||||||"), Fmt("8: |\"Polesí A\"|5|\"5a1\"|1.5|0.25|0|1.75|0.1"),
            Fmt("9: ||6|\"6b2\"|2|0|0.5|2.5|0"), Fmt("10: \"Celkem Polesí A\"||||3.5|0.25|0.5|4.25|0.1"),
            Fmt("11: \"Celkem Třeboňsko  2 zóna\"||||3.5|0.25|0.5|4.25|0.1"),
            Fmt("12: \"Třeboňsko  3 zóna\"||||||||"), Fmt("13: |\"Polesí B\"|7|\"7c\"|1|0|0|1|0"),
            Fmt("14: \"Celkem Polesí B\"||||1|0|0|1|0"), Fmt("15: \"Celkem Třeboňsko  3 zóna\"||||1|0|0|1|0"),
            Fmt("16: \"Celkem za CHKO Třeboňsko\"||||4.5|0.25|0.5|5.25|0.1"),
            Fmt("17: \"Celkem CHKO za LHC: \"||||4.5|0.25|0.5|5.25|0.1"),
            Fmt("18: |\"NATURA 2000 - evropsky významné lokality (EVL)\"|||||||"),
            Fmt("19: \"Niva\"||||||||"), Fmt("20: |\"Polesí A\"|5|\"5a1\"|0.5|0|0|0.5|0"),
            Fmt("21: \"Celkem Polesí A\"||||0.5|0|0|0.5|0"),
            Fmt("22: \"Celkem za EVL Niva\"||||0.5|0|0|0.5|0"),
            Fmt("23: \"Celkem EVL za LHC: \"||||0.5|0|0|0.5|0")}))
        << Rows(c, 6, 9).join('\n').toStdString();
    // The rows keep the formats of their model rows: the kind total bold.
    EXPECT_TRUE(c.at({17, 1}).bold);
    // An ordinary stand group row, as the counterpart to the bold total.
    EXPECT_FALSE(c.at({9, 3}).bold);
}

// Both items share SpecOchr 3, so no change of locality occurs and the kind total follows the
// zones directly. Zone 2 is added first and expected second.
TEST_F(ProtectedLayouts, SummaryOfOneLocalityInTwoZonesHasNoLocalitySubtotal)
{
    TPlochyOchrPrirMN set;
    Fill(set, {{"CHKO", 3, "3-Třeboňsko", "2", 3, 1, 0, 1}, {"CHKO", 3, "3-Třeboňsko", "1", 10, 0, 0, 0}},
        200);
    const TCells c = Make("OchrPrSum", RozvrzeniOchrPrSum, set);
    // Shares count other land too: 3 + 1 + 0 + 1 is 5 of 200, which is 2.5, though the forest land
    // column shows 4. The total is 15 of 200, or 7.5.
    EXPECT_EQ(Rows(c, 5, 8),
        (QStringList {Fmt("5: |\"Chráněné krajinné oblasti (CHKO)\"||||||"),
            Fmt("6: 3|\"Třeboňsko  1 zóna\"|10|0|0|10|0|5"), Fmt("7: 3|\"Třeboňsko  2 zóna\"|3|1|0|4|1|2.5"),
            Fmt("8: |\"Celkem  za CHKO:\"|13|1|0|14|1|7.5")}))
        << Rows(c, 5, 8).join('\n').toStdString();
    // The heading in bold, lines under the rows around it and the total.
    EXPECT_TRUE(c.at({5, 2}).bold);
    // Rows 4 and 5 enclose the heading, rows 7 and 8 the total. Columns 1 and 8 are the outer ends
    // of the line.
    for (int row : {4, 5, 7, 8})
        for (int col : {1, 8}) EXPECT_FALSE(c.at({row, col}).bottom.isEmpty()) << row << "," << col;
    // Between the two zone rows there must be no line. The cell may be absent from the map, so it
    // is looked up before at() is used.
    EXPECT_TRUE(c.find({6, 1}) == c.end() || c.at({6, 1}).bottom.isEmpty());
}

// Going from SpecOchr 1 to 2 writes the first subtotal, and because of it the last locality gets
// one too, though it has a single zone. PR has no zones, so its one row is followed by the kind
// total alone.
TEST_F(ProtectedLayouts, SummaryOfTwoLocalitiesSubtotalsEach)
{
    TPlochyOchrPrirMN set;
    Fill(set,
        {{"NP", 1, "1-Šumava", "A", 4, 0, 0, 0}, {"NP", 1, "1-Šumava", "B", 2, 1, 1, 0},
            {"NP", 2, "2-Podyjí", "0", 1, 0, 0, 2}, {"PR", 8, "8-Olšina", "0", 0.5, 0, 0, 0}},
        40);
    const TCells c = Make("OchrPrSum", RozvrzeniOchrPrSum, set);
    // Šumava has 4 + 4 = 8 of 40, or 20 per cent. Podyjí has 1 of forest land and 2 of other land,
    // so 3 of 40 gives 7.5. The kind total is 11 of 40, or 27.5.
    EXPECT_EQ(Rows(c, 5, 8),
        (QStringList {Fmt("5: |\"Národní parky (NP)\"||||||"), Fmt("6: 1|\"Šumava  A zóna\"|4|0|0|4|0|10"),
            Fmt("7: 1|\"Šumava  B zóna\"|2|1|1|4|0|10"), Fmt("8: |\"Celkem NP Šumava:\"|6|1|1|8|0|20"),
            Fmt("9: 2|\"Podyjí  0 zóna\"|1|0|0|1|2|7.5"), Fmt("10: |\"Celkem NP Podyjí:\"|1|0|0|1|2|7.5"),
            Fmt("11: |\"Celkem  za NP:\"|7|1|1|9|2|27.5"), Fmt("12: |\"Přírodní rezervace (PR)\"||||||"),
            Fmt("13: 8|\"Olšina\"|0.5|0|0|0.5|0|1.25"), Fmt("14: |\"Celkem  za PR:\"|0.5|0|0|0.5|0|1.25")}))
        << Rows(c, 5, 8).join('\n').toStdString();
}

// Zero, the limit itself and a negative area must all leave column 8 empty while the areas are
// still written. The value 0.001 checks that the comparison is strict.
TEST_F(ProtectedLayouts, SummaryOfAUnitWithoutAreaHasNoShares)
{
    for (double total : {0.0, 0.001, -5.0}) {
        TPlochyOchrPrirMN set;
        Fill(set, {{"PP", 4, "4-Skála", "0", 1, 0, 0, 0}}, total);
        const TCells c = Make("OchrPrSum", RozvrzeniOchrPrSum, set);
        // The trailing "|" with nothing after it is the empty eighth column.
        EXPECT_EQ(Rows(c, 5, 8),
            (QStringList {Fmt("5: |\"Přírodní památky (PP)\"||||||"), Fmt("6: 4|\"Skála\"|1|0|0|1|0|"),
                Fmt("7: |\"Celkem  za PP:\"|1|0|0|1|0|")}))
            << total;
        // The next pass opens the same template and saves to the same path, so the workbook is
        // closed first.
        ExcelCloseAllWorkbooks();
    }
}

// ---- the sample unit -----------------------------------------------------------------------

// Every protection entry of every areal record of the plan with its kind,
// code, zone, organisation levels, compartment, class of land ("P" stand
// groups, "B" non-forest, "J" other land, "O" other areas) and area in
// hundredths.
const char* const kEntries = R"(
with el as (
  select 'P' cls, ODD, DIL, POR, PSK_P a, EVL_KOD, NPP_KOD, NPR_KOD, PO_KOD, CHKO_KOD, CHKO_Z_KOD, NP_KOD, NP_Z_KOD, NP_Z_KOD_2020, PP_KOD, PR_KOD, SCHU_KOD from ps
  union all select 'B', ODD, DIL, POR, BZL_P, EVL_KOD, NPP_KOD, NPR_KOD, PO_KOD, CHKO_KOD, CHKO_Z_KOD, NP_KOD, NP_Z_KOD, NP_Z_KOD_2020, PP_KOD, PR_KOD, SCHU_KOD from bezlesi
  union all select 'J', ODD, DIL, POR, JP_P, EVL_KOD, NPP_KOD, NPR_KOD, PO_KOD, CHKO_KOD, CHKO_Z_KOD, NP_KOD, NP_Z_KOD, NP_Z_KOD_2020, PP_KOD, PR_KOD, SCHU_KOD from jine_poz
  union all select 'O', ODD, DIL, POR, OST_P, EVL_KOD, NPP_KOD, NPR_KOD, PO_KOD, CHKO_KOD, CHKO_Z_KOD, NP_KOD, NP_Z_KOD, NP_Z_KOD_2020, PP_KOD, PR_KOD, SCHU_KOD from ost_poz
), e as (
  select el.*, cast(round(coalesce(a, 0) * 100) as integer) h, p.ORG_UROVEN1 o1, p.ORG_UROVEN2 o2, p.ORG_UROVEN3 o3
  from el join porost p on p.ODD = el.ODD and p.DIL = el.DIL and p.POR = el.POR
), ent as (
  select e.*, 'EVL' k, cast(EVL_KOD as integer) c, '0' z from e where cast(coalesce(EVL_KOD, 0) as integer) <> 0
  union all select e.*, 'NPP', cast(NPP_KOD as integer), '0' from e where cast(coalesce(NPP_KOD, 0) as integer) <> 0
  union all select e.*, 'NPR', cast(NPR_KOD as integer), '0' from e where cast(coalesce(NPR_KOD, 0) as integer) <> 0
  union all select e.*, 'ZvlSt', cast(s.ZVL_STATUT as integer), '0' from e join ZvlSt s on s.ODD = e.ODD and s.DIL = e.DIL and s.POR = e.POR
  union all select e.*, 'PO', PO_KOD, '0' from e where PO_KOD > 0
  union all select e.*, 'CHKO', CHKO_KOD, cast(coalesce(CHKO_Z_KOD, 0) as text) from e where CHKO_KOD > 0
  union all select e.*, 'NP', NP_KOD, case when coalesce(trim(NP_Z_KOD_2020), '') in ('', '0')
      then case NP_Z_KOD when 1 then 'A' when 2 then 'B' when 3 then 'C' when 4 then 'D' else '0' end
      else replace(NP_Z_KOD_2020, ' ', '') end from e where NP_KOD > 0
  union all select e.*, 'PP', PP_KOD, '0' from e where PP_KOD > 0
  union all select e.*, 'PR', PR_KOD, '0' from e where PR_KOD > 0
  union all select e.*, 'SCHU', SCHU_KOD, '0' from e where SCHU_KOD > 0
)
)";

// By kind: the hundredths of each class of land, the number of areas and
// zones, and the number of rows per compartment and organisation unit.
struct TDruhSql {
    // Whole hundredths, rounded record by record in the query, so the sums carry no floating-point
    // error.
    qint64 A = 0, B = 0, C = 0, E = 0;
    // polozek counts distinct pairs of code and zone, the rows expected in OchrPrSum. radku adds
    // the three organisation levels and the compartment, the rows expected in SkOchrPrir.
    int polozek = 0, radku = 0;
};

// Opens the sample plan through the program and queries the same plan with sqlite3, so the reports
// are checked against figures reached by a separate route.
class ProtectedSample : public SampleUnitTest {
protected:
    void SetUp() override
    {
        // The base prepares the sample first; in TearDown it comes last, after the workbooks are
        // closed.
        SampleUnitTest::SetUp();
        RegisterForestStatsClasses();
        RegisterXlsReportLayouts();
    }
    void TearDown() override
    {
        ExcelCloseAllWorkbooks();
        ExcelWorkbook = {};
        SampleUnitTest::TearDown();
    }
    std::map<QString, TDruhSql> Druhy() const
    {
        std::map<QString, TDruhSql> out;
        // kEntries ends with the common table ent and no statement of its own; the select added
        // here completes it. A record protected in several ways has an entry under each kind, so
        // the sums of the kinds may overlap and do not add up to the unit's area.
        const QString sql = QString::fromUtf8(kEntries)
            + QStringLiteral(
                "select k, sum(case cls when 'P' then h else 0 end), sum(case cls when 'B' then h else 0 "
                "end), "
                "sum(case cls when 'J' then h else 0 end), sum(case cls when 'O' then h else 0 end), "
                "count(distinct c || '|' || z), "
                "count(distinct c || '|' || z || '|' || o1 || '|' || o2 || '|' || o3 || '|' || ODD) "
                "from ent group by k");
        // The sqlite3 output separates columns by "|". The same sign inside the count expressions
        // only builds the distinct keys and does not reach the output.
        for (const QString& line : Sqlite3(LitePlan(), sql)) {
            const QStringList f = line.split(QLatin1Char('|'));
            if (f.size() < 7) continue;
            out[f[0]] = {f[1].toLongLong(), f[2].toLongLong(), f[3].toLongLong(), f[4].toLongLong(),
                f[5].toInt(), f[6].toInt()};
        }
        return out;
    }
    // Hundredths of a hectare of all the unit's areal records.
    double CelkemSql() const
    {
        // The areas are added as stored, without the factor of 100 used in kEntries. A sum in
        // hundredths divided by this total is therefore already a per cent: 250 / 100 is 2.5.
        // SQLite's total() gives 0 for an empty table where sum() would give null.
        return Sqlite3(LitePlan(),
            QStringLiteral("select (select total(PSK_P) from ps) + (select total(BZL_P) from bezlesi) + "
                           "(select total(JP_P) from jine_poz) + (select total(OST_P) from ost_poz)"))
            .value(0)
            .toDouble();
    }
};

// Kind code, kind total text of SkOchrPrir, heading and kind total text of
// OchrPrSum.
const struct {
    // Written out again instead of taken from the layouts, so a changed text or order there shows
    // up as a failure. The order of the entries is part of the expectation.
    const char *kod, *celkemSk, *nadpisSum, *celkemSum;
} kDruhy[] = {{"CHKO", "Celkem CHKO za LHC: ", "Chráněné krajinné oblasti (CHKO)", "Celkem  za CHKO:"},
    {"NP", "Celkem NP za LHC: ", "Národní parky (NP)", "Celkem  za NP:"},
    {"ZvlSt", "Celkem zvl.st. za LHC: ", "Zvláštní statuty", "Celkem za zvl.st.:"},
    {"NPR", "Celkem NPR za LHC: ", "Národní přírodní rezervace (NPR)", "Celkem  za NPR:"},
    {"PR", "Celkem PR za LHC: ", "Přírodní rezervace (PR)", "Celkem  za PR:"},
    {"PP", "Celkem PP za LHC: ", "Přírodní památky (PP)", "Celkem  za PP:"},
    {"NPP", "Celkem NPP za LHC: ", "Národní přírodní památky (NPP)", "Celkem  za NPP:"},
    {"SCHU", "Celkem SCHU za LHC: ", "Smluvně chráněná území (SCHU)", "Celkem  za SCHU:"},
    {"PO", "Celkem PO za LHC: ", "NATURA 2000 - Ptačí oblasti (PO)", "Celkem  za PO:"},
    {"EVL", "Celkem EVL za LHC: ", "NATURA 2000 - evropsky významné lokality (EVL)", "Celkem  za EVL:"}};

// The row whose cell in the column holds the text; 0 when none.
int RowOf(const TCells& cells, int column, const QString& text)
{
    // The map is ordered by row, so the topmost match is returned. Sheet rows start at 1, which
    // leaves 0 free to mean none.
    for (const auto& [rc, c] : cells)
        if (rc.second == column && !c.number && c.text == text) return rc.first;
    return 0;
}

// Runs the whole path from the plan through the statistics to the saved reports, then goes through
// the kinds in report order and compares totals, shares and row counts with the database.
TEST_F(ProtectedSample, ReportsAgreeWithTheSqlite3Program)
{
    auto u = Open(LiteData());
    ASSERT_TRUE(u->Source());
    // The statistics must be computed before the outputs are written, since the layouts just list
    // what the sets hold.
    ProvedStatistiky(*u, {QStringLiteral("SkupinyOchrPrirMN"), QStringLiteral("PlochyOchrPrirMN")});
    VystupDoExceluProSestavyQVT(*u, QStringLiteral(DX_REPORT_PROGRAM_FOLDER));
    // Problems during the run arrive as messages of the headless interface, so any message that is
    // not plain information stops the test here.
    QStringList errors;
    for (const auto& i : m_ui.interactions(dx::ui::Interaction::Kind::Message))
        if (i.messageKind != dx::ui::MessageKind::Information) errors << i.text;
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    // DX_KEEP_REPORT_DIR: a folder to keep both reports in, to look at them.
    if (!qEnvironmentVariableIsEmpty("DX_KEEP_REPORT_DIR"))
        for (const char* name : {"SkOchrPrir", "OchrPrSum"})
            QFile::copy(ExcelVypoctyPath(LiteData(), QLatin1String(name)),
                qEnvironmentVariable("DX_KEEP_REPORT_DIR") + QLatin1Char('/') + QLatin1String(name)
                    + ".xlsx");
    const TCells sk = ReadCells(ExcelVypoctyPath(LiteData(), QStringLiteral("SkOchrPrir")));
    const TCells sum = ReadCells(ExcelVypoctyPath(LiteData(), QStringLiteral("OchrPrSum")));
    // The heads are read from the database; they are trimmed below because the layouts trim them
    // too.
    const QStringList header = Sqlite3(LitePlan(), QStringLiteral("select LHC_NAZ, LHP_OD, LHP_DO from lhc"))
                                   .value(0)
                                   .split(QLatin1Char('|'));
    ASSERT_EQ(header.size(), 3);
    EXPECT_EQ(sk.at({2, 1}).text, QStringLiteral("LHC: ") + header[0].trimmed());
    EXPECT_EQ(sk.at({2, 5}).text,
        QStringLiteral("Platnost: %1 - %2").arg(header[1].trimmed(), header[2].trimmed()));
    EXPECT_EQ(sum.at({2, 2}).text, header[0].trimmed());

    const std::map<QString, TDruhSql> druhy = Druhy();
    // Without this check a sample with no protected land would let the loop below pass with
    // nothing compared.
    ASSERT_GE(druhy.size(), 5u) << "the sample has protected land of several kinds";
    const double celkem = CelkemSql();
    ASSERT_GT(celkem, 0);
    // The last rows above the output: the kinds start at row 6 in SkOchrPrir and at row 5 in
    // OchrPrSum. Later these hold the row of the previous kind's total.
    int predchoziSk = 5, predchoziSum = 4;
    for (const auto& d : kDruhy) {
        const QString kod = QLatin1String(d.kod);
        const auto it = druhy.find(kod);
        const int radekSk = RowOf(sk, 1, Fmt(d.celkemSk));
        const int nadpisSum = RowOf(sum, 2, Fmt(d.nadpisSum));
        const int radekSum = RowOf(sum, 2, Fmt(d.celkemSum));
        // A kind missing from the database must have no total in either report; the previous rows
        // stay as they are for the next kind.
        if (it == druhy.end()) {
            EXPECT_EQ(radekSk, 0) << d.kod;
            EXPECT_EQ(radekSum, 0) << d.kod;
            continue;
        }
        const TDruhSql& q = it->second;
        // RowOf gives 0 for a missing text, so this also fails when the total is absent.
        ASSERT_GT(radekSk, predchoziSk) << d.kod << ": the kinds in their order";
        ASSERT_GT(radekSum, predchoziSum) << d.kod;
        // The kind totals: the four classes of land and forest land.
        const struct {
            const TCells* report;
            // Both reports write the five area columns in the same order, from column 5 in one and
            // column 3 in the other, so one set of checks serves both.
            int row, first;
        } kSoucty[] = {{&sk, radekSk, 5}, {&sum, radekSum, 3}};
        for (const auto& t : kSoucty) {
            // Brings the report's value to hundredths like the query's; the tolerance of 0.6 then
            // stays below one whole hundredth.
            auto v = [&t](int col) { return t.report->at({t.row, t.first + col}).value * 100; };
            EXPECT_NEAR(v(0), q.A, 0.6) << d.kod;
            EXPECT_NEAR(v(1), q.B, 0.6) << d.kod;
            EXPECT_NEAR(v(2), q.C, 0.6) << d.kod;
            EXPECT_NEAR(v(3), q.A + q.B + q.C, 0.6) << d.kod;
            EXPECT_NEAR(v(4), q.E, 0.6) << d.kod;
        }
        // The share of the unit's area.
        EXPECT_NEAR(sum.at({radekSum, 8}).value, double(q.A + q.B + q.C + q.E) / celkem, 0.011) << d.kod;
        // OchrPrSum: one row per area and zone, with its code in column 1.
        int items = 0;
        // Locality subtotals lie in this range too, but they leave column 1 empty and are not
        // counted.
        for (int r = nadpisSum + 1; r < radekSum; ++r)
            if (sum.count({r, 1}) && sum.at({r, 1}).number) ++items;
        EXPECT_EQ(items, q.polozek) << d.kod;
        // SkOchrPrir: one row per compartment and organisation unit, with
        // the compartment in column 3.
        int rows = 0;
        // The range runs from the previous kind's total to this one. Headings and subtotals in it
        // have nothing in column 3.
        for (int r = predchoziSk + 1; r < radekSk; ++r)
            if (sk.count({r, 3}) && sk.at({r, 3}).number) ++rows;
        EXPECT_EQ(rows, q.radku) << d.kod;
        predchoziSk = radekSk;
        predchoziSum = radekSum;
    }
    // The detailed list starts right under the heads once the model rows
    // are gone, and ends with the last kind's total.
    EXPECT_EQ(sk.at({6, 2}).text, Fmt("Chráněné krajinné oblasti (CHKO) "));
    // After the loop these rows belong to the last kind present, so anything below them would be a
    // stray row.
    EXPECT_TRUE(Rows(sk, predchoziSk + 1, 9).isEmpty());
    EXPECT_TRUE(Rows(sum, predchoziSum + 1, 8).isEmpty());
}

// Checks that the saved summary opens in another office program and prints its title, headings and
// totals.
TEST_F(ProtectedSample, SummaryPrintsAsAReport)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // Both programs are external, so a machine without them skips the test rather than failing it.
    if (soffice.isEmpty() || pdftotext.isEmpty()) GTEST_SKIP() << "no LibreOffice or pdftotext";
    auto u = Open(LiteData());
    ASSERT_TRUE(u->Source());
    // Only the summary's statistic is computed, as the other report is not read here.
    ProvedStatistiky(*u, {QStringLiteral("PlochyOchrPrirMN")});
    VystupDoExceluProSestavyQVT(*u, QStringLiteral(DX_REPORT_PROGRAM_FOLDER));
    const QString report = ExcelVypoctyPath(LiteData(), QStringLiteral("OchrPrSum"));
    ASSERT_TRUE(QFileInfo(report).isFile());
    const QString out = Path(QStringLiteral("pdf"));
    QProcess p;
    // A profile in the test's own folder keeps the conversion apart from the user's settings and
    // from an office instance already running.
    p.start(soffice,
        {QStringLiteral("-env:UserInstallation=file://") + Path(QStringLiteral("profile")),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
            QStringLiteral("--outdir"), out, report});
    ASSERT_TRUE(p.waitForFinished(180000));
    // The converter names the PDF after the document, with the extension replaced.
    const QString pdf = out + QStringLiteral("/OchrPrSum.pdf");
    ASSERT_TRUE(QFileInfo(pdf).isFile()) << p.readAllStandardError().toStdString();
    QProcess t;
    t.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    t.waitForFinished(60000);
    const QString text = QString::fromUtf8(t.readAllStandardOutput());
    // The layout mode of pdftotext pads with blanks, so runs of blanks are reduced to one on both
    // sides: "Celkem  za CHKO:" is sought with a single blank. "Platnost: 20" fits any year from
    // 2000 to 2099.
    for (const char* expected : {"Zvláště chráněná území - souhrn", "Chráněné krajinné oblasti (CHKO)",
             "Celkem  za CHKO:", "Národní parky (NP)", "Podíl", "Platnost: 20"})
        EXPECT_TRUE(text.contains(Fmt(expected).simplified())
            || text.simplified().contains(Fmt(expected).simplified()))
            << expected << "\n"
            << text.toStdString();
    // The temporary folder goes away with the test, so the PDF is copied out on request;
    // QFile::copy does not overwrite a file that is already there.
    if (!qEnvironmentVariableIsEmpty("DX_KEEP_REPORT_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("DX_KEEP_REPORT_PDF"));
}

}  // namespace
