// The category, management-set and organisation-unit tables written into
// their templates from small sets made by hand, read back by openpyxl.
#include "forest/stats/categorylists.h"
#include "forest/xlsreports/qvt_listcells_test.h"

#include "forest/unit/unitfixture_test.h"

#include <cmath>

namespace {

using qvttest::TPrecteno;

// Adds nothing to the list fixture but a suite name. The tests below take their empty statistic
// sets from Sada, fill them by hand and read back the workbook that Vystup writes.
class CategoryTables : public qvttest::QvtListTest { };

// QString::number gives a double six significant digits, which is enough for the short areas used
// here, such as 1.25 or -1.5; a longer value would be rounded on its way into the set.
QString S(double v) { return QString::number(v); }

// The layout does not sort. The category "10" comes back after "21", so the expected rows follow
// the order in which the items were added.
TEST_F(CategoryTables, StandsByCategoryGrowAtTheEndOneRowPerItem)
{
    TStatistikaMN& set = Sada("PorostyPoKategoriichMN");
    // NPrekryv is left out on purpose of the check below: the layout writes both area columns for
    // every item, and a property that was not given is expected to come out as 0.
    Pridej(set, {{"NKategorie", "10"}, {"NOdd", "12"}, {"NDil", "a"}, {"NPor", "1"}, {"NPlocha", "2.5"}});
    Pridej(set, {{"NKategorie", "21"}, {"NOdd", "12"}, {"NDil", "a"}, {"NPor", "1"}, {"NPrekryv", "2.5"}});
    Pridej(set, {{"NKategorie", "10"}, {"NOdd", "3"}, {"NDil", "b"}, {"NPor", "2"}, {"NPlocha", "0.75"}});
    const TPrecteno p = Vystup(1, "porPoKtg", set);
    // "Zacatek" is the head row 5: the items go to rows 6 to 8, "konec" moves
    // three rows down, and the note under the table with it.
    EXPECT_EQ(p.nazvy.value("Zacatek"), std::make_pair(5, 1));
    // Names are read back as (row, column), both counted from 1. Three items move "konec" from row
    // 6 to row 9.
    EXPECT_EQ(p.nazvy.value("konec"), std::make_pair(9, 1));
    // Cells are the anchor plus the layout's offsets: item 0 goes to row offset 1 and column
    // offset 0, which from A5 is row 6, column 1.
    EXPECT_EQ(p.Hodnota(6, 1), "10");
    EXPECT_EQ(p.Hodnota(6, 2), "12");
    EXPECT_EQ(p.Druh(6, 2), "str");  // whole numbers go as their decimal text
    EXPECT_EQ(p.Hodnota(6, 3), "a");
    EXPECT_EQ(p.Hodnota(6, 4), "1");
    EXPECT_DOUBLE_EQ(p.Cislo(6, 5), 2.5);
    EXPECT_DOUBLE_EQ(p.Cislo(6, 6), 0);
    EXPECT_EQ(p.Druh(6, 5), "float");
    EXPECT_EQ(p.Hodnota(7, 1), "21");
    EXPECT_DOUBLE_EQ(p.Cislo(7, 6), 2.5);
    EXPECT_EQ(p.Hodnota(8, 2), "3");
    EXPECT_DOUBLE_EQ(p.Cislo(8, 5), 0.75);
    EXPECT_TRUE(p.Hodnota(10, 1).startsWith("Překryv")) << p.Hodnota(10, 1).toStdString();
}

TEST_F(CategoryTables, StandsByCategoryAndLandKindLeaveTheGapColumn)
{
    TStatistikaMN& set = Sada("PorostyPoKategoriichBzlJpMN");
    // The whole-land figures 6 and 0.6 are given like the others, because the layout copies the
    // properties and adds nothing up. Within the areas and within the overlaps the values differ,
    // so two swapped columns would show.
    Pridej(set,
        {{"NKategorie", "32a"}, {"NOdd", "7"}, {"NDil", "c"}, {"NPor", "3"}, {"NPlochaPorostni", "1"},
            {"NPlochaBZL", "2"}, {"NPlochaJP", "3"}, {"NPlochaPUPFL", "6"}, {"NPrekryvPorostni", "0.1"},
            {"NPrekryvBZL", "0.2"}, {"NPrekryvJP", "0.3"}, {"NPrekryvPUPFL", "0.6"}});
    const TPrecteno p = Vystup(2, "porPoKtgBzlJp", set);
    // Anchored at "kk" (A6): the item in row 7, column offset 8 (I) empty.
    EXPECT_EQ(p.nazvy.value("konec"), std::make_pair(8, 1));
    const QStringList row = {"32a", "7", "c", "3", "1", "2", "3", "6", "", "0.1", "0.2", "0.3", "0.6"};
    // Entry c of the list stands in column c + 1. The ninth entry is the gap: the layout's column
    // list goes from offset 7 straight to 9.
    for (int c = 0; c < row.size(); ++c) EXPECT_EQ(p.Hodnota(7, c + 1), row[c]) << c;
    EXPECT_TRUE(p.Prazdna(7, 9));
}

// Storeys of the category and management-set lists, in the set's order.
struct TEtazRuc {
    // The cases fill this by position, so the order of the fields matters: category, management
    // set, compartment, area, administration, district.
    const char* ktg;
    const char* hs;
    int odd;
    double plocha;
    // The defaults let the cases by category stop after the area; the cases by district give both
    // values.
    const char* sprava = "1";
    const char* revir = "1";
};

// The fixed part, stand, stand group and storey do not tell the items apart; the compartment
// number does. The sort keys NhsNktg and NhsNRevir are not set here although the summaries sort by
// them, so the expected order relies on the items forming them from these fields.
TElement* PridejEtaz(TStatistikaMN& set, const TEtazRuc& e)
{
    return qvttest::QvtListTest::Pridej(set,
        {{"NKtg", e.ktg}, {"NHS", e.hs}, {"NOdd", QString::number(e.odd)}, {"NDil", "a"}, {"NPor", "1"},
            {"NPSK", "1"}, {"NEtaz", "1"}, {"NEtaz_PP1", S(e.plocha)}, {"NSprava", e.sprava},
            {"NRevir", e.revir}});
}

TEST_F(CategoryTables, GroupSummariesNumberEveryGroupButTheLast)
{
    // SoubPoKtg sorts by category, management set and compartment; the
    // district summary by administration, district and management set.
    const struct {
        // Number of the output, its template and the set it reads. The storeys are listed out of
        // order, so the expected rows come out right only if the layout sorts before it groups.
        int cislo;
        const char* sablona;
        const char* sada;
        std::vector<TEtazRuc> etaze;
        // In the first case the two storeys of 10/01 lie apart (2.0 and 1.25) and must meet in one
        // row of 3.25, while 10/13 and 21/13 share a management set and still stay two groups. In
        // the district case 01 occurs in districts 1 and 2 and is likewise kept apart. The last
        // group has an empty number, and so has a sole group, being the last one too.
        std::vector<QStringList> radky;  // columns A to E and G of rows 8 on
    } cases[] = {
        {5, "SoubPoKtg", "LEtazeDleKtgHSMN",
            {{"21", "13", 3, 1.5}, {"10", "01", 4, 2.0}, {"10", "13", 2, 0.5}, {"10", "01", 1, 1.25}},
            {{"0", "Za kategorii", "10", "Hosp.soubor", "01", "3.25"},
                {"1", "Za kategorii", "10", "Hosp.soubor", "13", "0.5"},
                {"", "Za kategorii", "21", "Hosp.soubor", "13", "1.5"}}},
        {7, "SoubPoRevirech", "LEtazeDleReviruHSMN",
            {{"", "01", 1, 1.0, "1", "2"}, {"", "01", 2, 2.0, "1", "1"}, {"", "01", 3, 0.5, "1", "1"},
                {"", "05", 4, 4.0, "1", "1"}},
            {{"0", "Správa: 1", "Revír: 1", "Hosp.soubor", "01", "2.5"},
                {"1", "Správa: 1", "Revír: 1", "Hosp.soubor", "05", "4"},
                {"", "Správa: 1", "Revír: 2", "Hosp.soubor", "01", "1"}}},
        {5, "SoubPoKtg", "LEtazeDleKtgHSMN", {{"10", "01", 1, 2.0}},
            {{"", "Za kategorii", "10", "Hosp.soubor", "01", "2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sablona);
        // The first and the third case use the same set of the same unit. Without the release the
        // third would still hold the four storeys of the first and show more than one group.
        m_unit->UvolniStatistickouMnozinu(QLatin1String(c.sada));
        TStatistikaMN& set = Sada(c.sada);
        for (const TEtazRuc& e : c.etaze) PridejEtaz(set, e);
        const TPrecteno p = Vystup(c.cislo, c.sablona, set);
        // Seven rows below "Zacatek" (A1), each group grown at "konec" (A8).
        EXPECT_EQ(p.nazvy.value("konec"), std::make_pair(8 + int(c.radky.size()), 1));
        // Entries 0 to 4 are compared with columns A to E and entry 5 with G, where the layout
        // puts the sum at column offset 6. Column F lies between them and is not written.
        for (size_t i = 0; i < c.radky.size(); ++i) {
            const int r = 8 + int(i);
            for (int k = 0; k < 5; ++k) EXPECT_EQ(p.Hodnota(r, k + 1), c.radky[i][k]) << r << "/" << k;
            EXPECT_EQ(p.Hodnota(r, 7), c.radky[i][5]) << r;
            EXPECT_TRUE(p.Prazdna(r, 6));
        }
        // This is the row where "konec" now stands: nothing may be written past the last group.
        EXPECT_EQ(p.VRadku(8 + int(c.radky.size())), 0);
    }
}

TEST_F(CategoryTables, SummaryAndStoreyListFollowTheirOwnSwitchesOfTheSharedSet)
{
    // The cast to a reference throws if the set is of another class. That matters because the
    // selectors fall back to the plain ProvadetVypocet for other sets, and the two switches would
    // then not be tested at all.
    auto& set = dynamic_cast<TEtazeDleKtgHSMN&>(Sada("LEtazeDleKtgHSMN"));
    const auto souhrn = dx::xlsreports::VyberQVT(5);
    const auto etaze = dx::xlsreports::VyberQVT(6);
    // A null selector means that the output has no switch of its own, as checked at the end of
    // this test; calling it in the loop would crash, hence the assertion rather than an
    // expectation.
    ASSERT_NE(souhrn, nullptr);
    ASSERT_NE(etaze, nullptr);
    // The two selectors ignore the output description; it is passed because their signature asks
    // for it.
    const dx::xlsreports::TVystupQVT v5 {5, "SoubPoKtg", "SoubPoKtg", "LEtazeDleKtgHSMN"};
    const dx::xlsreports::TVystupQVT v6 {6, "EtKtgHS", "EtKtgHS", "LEtazeDleKtgHSMN"};
    const struct {
        bool sum, et;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    // Both switches are set anew in each pass, since the set is shared by all four. The mixed
    // passes matter most: with the summary on and the storeys off, output 5 must say yes and
    // output 6 no.
    for (const auto& c : cases) {
        set.SetProvadetVypocetSum(c.sum);
        set.SetProvadetVypocetEt(c.et);
        EXPECT_EQ(souhrn(*m_unit, set, v5), c.sum) << c.sum << c.et;
        EXPECT_EQ(etaze(*m_unit, set, v6), c.et) << c.sum << c.et;
    }
    // The other outputs of the family are written whenever their statistic was.
    for (int cislo : {1, 2, 7, 8, 9, 10}) EXPECT_EQ(dx::xlsreports::VyberQVT(cislo), nullptr) << cislo;
}

TEST_F(CategoryTables, StoreyListHasASubtotalAfterEachGroupWithThickLines)
{
    TStatistikaMN& set = Sada("LEtazeDleKtgHSMN");
    // This layout does not sort, so the storeys are added already grouped; a group split by
    // another one would get two subtotals. With areas 1, 2, 4 and 8 a sum shows which storeys went
    // into it: 3 is 1 + 2, and 12 is 4 + 8.
    PridejEtaz(set, {"10", "01", 1, 1.0});
    PridejEtaz(set, {"10", "01", 2, 2.0});
    PridejEtaz(set, {"21", "13", 3, 4.0});
    PridejEtaz(set, {"21", "13", 4, 8.0});
    const TPrecteno p = Vystup(6, "EtKtgHS", set);
    // Head row 5 ("Zacatek" B5): storeys in rows 6 and 7, subtotal 8,
    // storeys 9 and 10, subtotal 11.
    const struct {
        int row;
        int odd;
        double plocha;
    } etaze[] = {{6, 1, 1}, {7, 2, 2}, {9, 3, 4}, {10, 4, 8}};
    // Offsets count from column B here: category at offset 1 is column 3, management set column 5,
    // compartment column 6 and area column 11. Column 2 is kept for the subtotal's label and must
    // be empty in a storey row.
    for (const auto& e : etaze) {
        EXPECT_EQ(p.Hodnota(e.row, 6), QString::number(e.odd)) << e.row;
        EXPECT_DOUBLE_EQ(p.Cislo(e.row, 11), e.plocha) << e.row;
        EXPECT_EQ(p.Hodnota(e.row, 3), e.odd < 3 ? "10" : "21");
        EXPECT_EQ(p.Hodnota(e.row, 5), e.odd < 3 ? "01" : "13");
        EXPECT_TRUE(p.Prazdna(e.row, 2));
    }
    const struct {
        int row;
        const char* ktg;
        const char* hs;
        double suma;
    } soucty[] = {{8, "10", "01", 3}, {11, "21", "13", 12}};
    // The second subtotal is written after the loop, as no further storey follows to trigger it.
    // Its 12 also shows that the sum was reset after the first group, as it would otherwise be 15.
    for (const auto& s : soucty) {
        EXPECT_EQ(p.Hodnota(s.row, 2), "Za kategorii:");
        EXPECT_EQ(p.Hodnota(s.row, 3), s.ktg);
        EXPECT_EQ(p.Hodnota(s.row, 4), "Hosp.soub.:");
        EXPECT_EQ(p.Hodnota(s.row, 5), s.hs);
        EXPECT_DOUBLE_EQ(p.Cislo(s.row, 11), s.suma);
        // A thick line under the subtotal and under the row above it, from
        // the column left of the anchor over 14 cells.
        for (int r : {s.row - 1, s.row}) {
            EXPECT_EQ(p.cary.value({r, 1}), "thick") << r;
            EXPECT_EQ(p.cary.value({r, 14}), "thick") << r;
            EXPECT_FALSE(p.Cara(r, 15)) << r;
        }
    }
    // Row 6 is the first storey of its group and not next to a subtotal, so it gets no thick line.
    EXPECT_NE(p.cary.value({6, 1}), "thick");
    // The end of the table is checked by the empty row 12 and not by "konec", because this layout
    // inserts more rows than it fills: 11 for the 6 rows written here.
    EXPECT_EQ(p.VRadku(12), 0);
}

TEST_F(CategoryTables, ForestTypeTableTotalsSeriesAndSetsInTheRowOfTheirLastType)
{
    // The series is not given: the rows below expect "1A" for the types 1A1 and 1A2, so the items
    // must form nSLT from nLT. The types are added out of order and the layout sorts them by
    // management set and type.
    TStatistikaMN& set = Sada("PlochyLesnichTypu1MN");
    Pridej(set, {{"nCHS", "01"}, {"nLT", "1A1"}, {"nPlocha", "2"}});
    Pridej(set, {{"nCHS", "13"}, {"nLT", "3B1"}, {"nPlocha", "4"}});
    Pridej(set, {{"nCHS", "01"}, {"nLT", "1A2"}, {"nPlocha", "2"}});
    const TPrecteno p = Vystup(8, "HS_LT", set);
    // The total of 2 + 4 + 2 = 8 heads the three column pairs for types, series and management
    // sets, with its share of 100 beside it.
    for (int c : {2, 5, 8}) {
        EXPECT_DOUBLE_EQ(p.Cislo(4, c), 8) << c;
        EXPECT_DOUBLE_EQ(p.Cislo(4, c + 1), 100) << c;
    }
    // The model rows are gone: the rows start at 5.
    const QStringList rows[] = {{"01-1A1", "2", "25", "", "", "", "", "", ""},
        {"01-1A2", "2", "25", "01-1A", "4", "50", "01", "4", "50"},
        {"13-3B1", "4", "50", "13-3B", "4", "50", "13", "4", "50"}};
    // Type 1A1 has nothing to its right, as the next type is of the same series and set. 1A2
    // closes both, so its row carries 2 + 2 = 4 twice, which is 50 per cent of 8.
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 9; ++c) EXPECT_EQ(p.Hodnota(5 + i, c + 1), rows[i][c]) << 5 + i << "/" << c;
    EXPECT_EQ(p.VRadku(8), 0);
    // Lines under the totals, above each management set and under the last
    // row; none inside a set.
    for (int r : {4, 6, 7}) EXPECT_TRUE(p.Cara(r, 1) && p.Cara(r, 9)) << r;
    // The layout draws a line above a row when the running sum of the management set is still
    // zero. For the first type that line falls on a model row which is deleted afterwards, so the
    // line under row 4 is drawn again at the end.
    EXPECT_FALSE(p.Cara(5, 1));
}

TEST_F(CategoryTables, ForestTypeTableOfNoAreaLeavesTheSharesEmpty)
{
    // A zero total has no shares: the share cells stay empty rather than
    // hold a division by zero.
    const std::vector<std::pair<const char*, double>> cases[] = {
        {{"1A1", 0}, {"1A2", 0}},
        {{"1A1", 1.5}, {"1A2", -1.5}},
    };
    // In the second case the types have areas, but 1.5 and -1.5 cancel out: what counts for the
    // shares is the total and not the single area.
    for (const auto& c : cases) {
        // Both cases use the same set, so the types of the first must be gone before the second is
        // filled.
        m_unit->UvolniStatistickouMnozinu(QStringLiteral("PlochyLesnichTypuCil_HSMN"));
        TStatistikaMN& set = Sada("PlochyLesnichTypuCil_HSMN");
        for (const auto& [lt, plocha] : c) Pridej(set, {{"nCHS", "01"}, {"nLT", lt}, {"nPlocha", S(plocha)}});
        const TPrecteno p = Vystup(9, "HS_LT", set);
        for (int r = 4; r <= 6; ++r)
            for (int col : {3, 6, 9}) EXPECT_TRUE(p.Prazdna(r, col)) << r << "/" << col << " " << c[1].second;
        // Without shares the labels are still written, both for the type and for the management
        // set closed in row 6.
        EXPECT_EQ(p.Hodnota(5, 1), "01-1A1");
        EXPECT_EQ(p.Hodnota(6, 7), "01");
        // An area is written whatever the total is; the zero total suppresses just the share
        // beside it.
        if (c[0].second != 0) {
            EXPECT_DOUBLE_EQ(p.Cislo(5, 2), 1.5);
        }
    }
}

TEST_F(CategoryTables, CompartmentsByOrganisationUnitTotalDistrictAdministrationAndUnit)
{
    TStatistikaMN& set = Sada("OddeleniPoOrgUrovnichMN");
    // (administration, district, compartment), given out of order.
    const int oddeleni[][3] = {{2, 1, 4}, {1, 1, 2}, {1, 2, 3}, {1, 1, 1}};
    for (const auto& o : oddeleni) {
        // Compartment n has areas from 10n + 1 to 10n + 7, so compartment 1 runs from 11 in column
        // E to 17 in column K, and each sum can be followed by hand.
        const double base = o[2] * 10;
        Pridej(set,
            {{"NORG_UROVEN1", QString::number(o[0])}, {"NORG_UROVEN2", QString::number(o[1])},
                {"NOdd", QString::number(o[2])}, {"NPorostniPuda", S(base + 1)}, {"NPlBezlesi", S(base + 2)},
                {"NLesniPuda", S(base + 3)}, {"NPlJinePoz", S(base + 4)}, {"NPlPUPFL", S(base + 5)},
                {"NPlOstatni", S(base + 6)}, {"NPlCelk", S(base + 7)}});
    }
    // District 1/1 adds up to 11 + 21 = 32 in column E, administration 1 to 32 + 31 = 63, and the
    // unit to 63 + 41 = 104. Going from 1/2 to 2/1 changes both levels, so the district's total
    // comes first and the administration's after it.
    const TPrecteno p = Vystup(10, "OddOrgUr", set);
    // Label (A), administration (B), district (C), compartment (D), and the
    // first and last area (E, K).
    const struct {
        int row;
        const char* a;
        const char* b;
        const char* c;
        const char* d;
        double e;
        double k;
    } rows[] = {{6, "", "1", "1", "1", 11, 17}, {7, "", "1", "1", "2", 21, 27},
        {8, "Za revír:", "1", "1", "", 32, 44}, {9, "", "1", "2", "3", 31, 37},
        {10, "Za revír:", "1", "2", "", 31, 37}, {11, "Za správu:", "1", "", "", 63, 81},
        {12, "", "2", "1", "4", 41, 47}, {13, "Za revír:", "2", "1", "", 41, 47},
        {14, "Za správu:", "2", "", "", 41, 47}, {15, "Za LHC:", "", "", "", 104, 128}};
    for (const auto& r : rows) {
        EXPECT_EQ(p.Hodnota(r.row, 1), r.a) << r.row;
        EXPECT_EQ(p.Hodnota(r.row, 2), r.b) << r.row;
        EXPECT_EQ(p.Hodnota(r.row, 3), r.c) << r.row;
        EXPECT_EQ(p.Hodnota(r.row, 4), r.d) << r.row;
        EXPECT_DOUBLE_EQ(p.Cislo(r.row, 5), r.e) << r.row;
        EXPECT_DOUBLE_EQ(p.Cislo(r.row, 11), r.k) << r.row;
        // The totals have a thick line above and below over 11 cells.
        if (QLatin1String(r.a).isEmpty()) continue;
        // The line starts in column A, one left of the anchor, so column 11 is its last cell. The
        // row above a total is checked too, because the layout draws a line before and after
        // writing the total.
        for (int line : {r.row - 1, r.row}) EXPECT_EQ(p.cary.value({line, 11}), "thick") << line;
    }
    EXPECT_EQ(p.VRadku(16), 0);
    // Ten rows were inserted, one for each row written: four compartments, three districts, two
    // administrations and the unit.
    EXPECT_EQ(p.nazvy.value("konec"), std::make_pair(16, 2));
}

TEST_F(CategoryTables, EmptySetsWriteNoRows)
{
    // The layouts that take their first group from the first item and
    // those that sum an empty set alike: the template stays as it is but
    // for the field names (row 2), and nothing raises.
    const struct {
        // Output 9 is not listed, as it runs the same layout as output 8.
        int cislo;
        const char* sablona;
        const char* sada;
    } cases[] = {{1, "porPoKtg", "PorostyPoKategoriichMN"},
        {2, "porPoKtgBzlJp", "PorostyPoKategoriichBzlJpMN"}, {5, "SoubPoKtg", "LEtazeDleKtgHSMN"},
        {6, "EtKtgHS", "LEtazeDleKtgHSMN"}, {7, "SoubPoRevirech", "LEtazeDleReviruHSMN"},
        {8, "HS_LT", "PlochyLesnichTypu1MN"}, {10, "OddOrgUr", "OddeleniPoOrgUrovnichMN"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sablona);
        TStatistikaMN& set = Sada(c.sada);
        // Outputs 5 and 6 share a set that is not released in between. The assertion makes sure
        // that it is still empty for the second of them.
        ASSERT_EQ(set.Count(), 0);
        // Declared outside the macro, since a variable declared inside EXPECT_NO_THROW would end
        // with the macro's own block.
        TPrecteno p;
        EXPECT_NO_THROW(p = Vystup(c.cislo, c.sablona, set));
        TPrecteno t = Sablonou(c.sablona);
        ASSERT_TRUE(t.ok) << t.chyba.toStdString();
        // Cells are keyed by (row, column). Row 2 is dropped from both sides because the unit's
        // fields are filled even for an empty set. The loop goes on from what erase returns, as
        // the erased iterator can no longer be advanced.
        for (auto* m : {&p.hodnoty, &t.hodnoty})
            for (auto it = m->begin(); it != m->end();)
                it = it.key().first == 2 ? m->erase(it) : std::next(it);
        EXPECT_EQ(p.hodnoty, t.hodnoty);
        // Comparing the names as well shows that "konec" has not moved, which means that no row
        // was inserted before it.
        EXPECT_EQ(p.nazvy, t.nazvy);
    }
}

}  // namespace

// ---- the sample unit ----------------------------------------------------------------------------

class SampleCategoryTables : public SampleUnitTest {
protected:
    void SetUp() override
    {
        SampleUnitTest::SetUp();
        RegisterForestStatsClasses();
        dx::xlsreports::RegisterXlsReportLayouts();
    }
    // The test framework runs this after a failed assertion as well, so a workbook left open by a
    // test that broke off does not stay open into the next one.
    void TearDown() override
    {
        dx::workbook::ExcelCloseAllWorkbooks();
        SampleUnitTest::TearDown();
    }
    // The first line of the answer as a number. An empty or non-numeric answer turns into 0
    // without an error, so a mistyped query shows up as a wrong expected value.
    double Number(const QString& sql) const { return Sqlite3(LitePlan(), sql).value(0).toDouble(); }
    // Fetches the set by name and does not work it out: ProvedStatistiky must have run for it
    // before. The file is named after the template, so outputs 8 and 9, both from HS_LT, go to the
    // same path one after the other.
    TPrecteno Report(TLesniCelek& u, int cislo, const char* sablona, const char* sada)
    {
        auto* set = dynamic_cast<TStatistikaMN*>(u.StatistickaMnozina(QLatin1String(sada)));
        // An ASSERT cannot be used in a function that returns a value, so a missing set is
        // reported here and an empty result returned.
        EXPECT_NE(set, nullptr);
        if (!set) return {};
        return qvttest::ZapisAPrecti(u, cislo, sablona, *set, Path(QStringLiteral("%1.xlsx").arg(sablona)));
    }
    // The sum of a column over the rows from..to whose column `key` holds
    // the text (any text when key is empty).
    static double Sum(const TPrecteno& p, int column, int from, int to, int key = 0, const QString& text = {})
    {
        double s = 0;
        // Both ends of the range count. Key 0 takes every row; a key without a text takes the rows
        // where that column is filled; a key with a text takes the rows that hold exactly this
        // text.
        for (int r = from; r <= to; ++r)
            if (!key || (text.isEmpty() ? !p.Prazdna(r, key) : p.Hodnota(r, key) == text))
                s += p.Cislo(r, column);
        return s;
    }
    static int Count(const TPrecteno& p, int column, int from, int to, const QString& text = {})
    {
        int n = 0;
        for (int r = from; r <= to; ++r)
            n += text.isEmpty() ? !p.Prazdna(r, column) : p.Hodnota(r, column) == text;
        return n;
    }
};

// The land of every stand: stand groups, non-forest land, other land and
// other areas (ha), and its number of categories.
const char* const kStandLand = "select (select coalesce(sum(PSK_P), 0) from ps where ps.VAZBA = p.ID), "
                               "(select coalesce(sum(BZL_P), 0) from bezlesi b where b.VAZBA = p.ID), "
                               "(select coalesce(sum(JP_P), 0) from jine_poz j where j.VAZBA = p.ID), "
                               "(select coalesce(sum(OST_P), 0) from ost_poz o where o.VAZBA = p.ID), "
                               "(select count(*) from prekryv k where k.VAZBA = p.ID) from porost p";

// The expected figures are queried from the plan with the sqlite3 program, apart from the
// statistics that fill the tables, so an error in a statistic or in a layout shows as a
// difference.
TEST_F(SampleCategoryTables, TablesOfTheSampleUnitAgreeWithTheSqlite3Program)
{
    auto u = Open(LiteData());
    ASSERT_TRUE(u->Source());
    ProvedStatistiky(*u,
        {"PorostyPoKategoriichMN", "PorostyPoKategoriichBzlJpMN", "LEtazeDleKtgHSMN", "LEtazeDleReviruHSMN",
            "PlochyLesnichTypu1MN", "PlochyLesnichTypuCil_HSMN", "OddeleniPoOrgUrovnichMN"});
    double psk = 0, bzl = 0, jp = 0, ost = 0, land = 0, overlap = 0;
    // The sqlite3 program separates columns with "|" by default. The five fields are the four
    // areas and the number of categories, in the order of the select.
    for (const QString& line : Sqlite3(LitePlan(), QString::fromLatin1(kStandLand))) {
        const QStringList s = line.split(QLatin1Char('|'));
        psk += s[0].toDouble();
        bzl += s[1].toDouble();
        jp += s[2].toDouble();
        ost += s[3].toDouble();
        const int categories = s[4].toInt();
        // A stand with n categories has n rows but its land counts once, the other n - 1 times as
        // overlap: 2 ha in three categories give 2 of land and 4 of overlap. The other areas
        // (s[3]) belong to neither.
        if (categories) {
            land += s[0].toDouble() + s[1].toDouble() + s[2].toDouble();
            overlap += (categories - 1) * (s[0].toDouble() + s[1].toDouble() + s[2].toDouble());
        }
    }
    // With no stand in two categories the overlap checks below would compare zero with zero and
    // prove nothing.
    ASSERT_GT(overlap, 0);
    // Expected number of rows: one for each stand without a category and one for each entry of a
    // category.
    const int stands = int(Number("select count(*) from porost p where not exists "
                                  "(select 1 from prekryv k where k.VAZBA = p.ID)")
        + Number("select count(*) from prekryv"));
    const double storeys = Number("select count(*) from etaz");
    // In SQLite total() gives 0.0 where sum() gives null for no rows, so the result is a number in
    // either case.
    const double storeyArea = Number("select total(ETAZ_PP) from etaz");

    {
        // One row per stand and category from row 6, the unit's fields in row 2.
        const TPrecteno p = Report(*u, 1, "porPoKtg", "PorostyPoKategoriichMN");
        EXPECT_EQ(p.Hodnota(2, 2), DX_SAMPLE_UNIT);
        EXPECT_EQ(p.Hodnota(2, 3), Sqlite3(LitePlan(), "select LHC_NAZ from lhc").value(0));
        const int end = p.nazvy.value("konec").first;
        EXPECT_EQ(end, 6 + stands);
        EXPECT_EQ(Count(p, 2, 6, end - 1), stands);
        // Stands without a category have a row too, but were left out of the expected land above,
        // so their rows must add nothing to either column.
        EXPECT_NEAR(Sum(p, 5, 6, end - 1), land, 1e-6);
        EXPECT_NEAR(Sum(p, 6, 6, end - 1), overlap, 1e-6);
    }
    {
        const TPrecteno p = Report(*u, 2, "porPoKtgBzlJp", "PorostyPoKategoriichBzlJpMN");
        const int end = p.nazvy.value("konec").first;
        EXPECT_EQ(end, 7 + stands);
        EXPECT_NEAR(Sum(p, 8, 7, end - 1), land, 1e-6);
        EXPECT_NEAR(Sum(p, 13, 7, end - 1), overlap, 1e-6);
    }
    {
        // The summaries: every storey's area once.
        for (const auto& [cislo, sablona, sada] :
            {std::tuple {5, "SoubPoKtg", "LEtazeDleKtgHSMN"}, {7, "SoubPoRevirech", "LEtazeDleReviruHSMN"}}) {
            const TPrecteno p = Report(*u, cislo, sablona, sada);
            const int end = p.nazvy.value("konec").first;
            // "konec" starts in row 8, so a value above 9 means at least two groups; one group
            // alone would not test the grouping.
            EXPECT_GT(end, 9) << sablona;
            EXPECT_NEAR(Sum(p, 7, 8, end - 1), storeyArea, 1e-6) << sablona;
            // Column 4 holds the fixed label of every summary row, so a full count means that
            // there is no blank row in between.
            EXPECT_EQ(Count(p, 4, 8, end - 1), end - 8) << sablona;
        }
    }
    {
        // The storeys, each once, and subtotals of their areas.
        const TPrecteno p = Report(*u, 6, "EtKtgHS", "LEtazeDleKtgHSMN");
        const int end = p.nazvy.value("konec").first;
        // Subtotal rows leave the compartment column empty, so counting it counts the storeys. The
        // same column picks the storey rows for the first sum below, and the label in column 2
        // picks the subtotals for the second.
        EXPECT_EQ(Count(p, 6, 6, end), int(storeys));
        EXPECT_NEAR(Sum(p, 11, 6, end, 6), storeyArea, 1e-6);
        EXPECT_NEAR(Sum(p, 11, 6, end, 2, "Za kategorii:"), storeyArea, 1e-6);
    }
    {
        // Stand-group land by forest type: the total, and the types' areas
        // summed by series and by management set.
        const double groups = Number("select total(PSK_P) from ps");
        for (const auto& [cislo, sada] :
            {std::pair {8, "PlochyLesnichTypu1MN"}, {9, "PlochyLesnichTypuCil_HSMN"}}) {
            const TPrecteno p = Report(*u, cislo, "HS_LT", sada);
            // This layout places its rows by number and not by the name "konec", so the last row
            // is taken from the sheet itself.
            const int last = p.PosledniRadek();
            EXPECT_NEAR(p.Cislo(4, 2), groups, 1e-6) << cislo;
            EXPECT_DOUBLE_EQ(p.Cislo(4, 3), 100);
            // Starting at row 5 leaves out the totals of row 4. Types, series and management sets
            // each split the same land, so the three columns must add up to the same figure.
            EXPECT_NEAR(Sum(p, 2, 5, last), groups, 1e-6) << cislo;
            EXPECT_NEAR(Sum(p, 5, 5, last), groups, 1e-6) << cislo;
            EXPECT_NEAR(Sum(p, 8, 5, last), groups, 1e-6) << cislo;
            EXPECT_NEAR(Sum(p, 3, 5, last), 100, 1e-6) << cislo;
        }
    }
    {
        // The unit's land balance in the last row.
        const TPrecteno p = Report(*u, 10, "OddOrgUr", "OddeleniPoOrgUrovnichMN");
        const int r = p.nazvy.value("konec").first - 1;
        EXPECT_EQ(p.Hodnota(r, 1), "Za LHC:");
        // The order is that of the layout's area columns. The third, fifth and seventh are sums of
        // the ones before them: forest land, then with the other land, then with the other areas.
        const double expected[] = {psk, bzl, psk + bzl, jp, psk + bzl + jp, ost, psk + bzl + jp + ost};
        for (int c = 0; c < 7; ++c) EXPECT_NEAR(p.Cislo(r, 5 + c), expected[c], 1e-6) << c;
        // Column 4 holds the compartment and is empty in the totals, so the district and
        // administration rows are not added in a second time.
        EXPECT_NEAR(Sum(p, 5, 6, r - 1, 4), psk, 1e-6);
        EXPECT_EQ(Count(p, 1, 6, r, "Za LHC:"), 1);
    }
}

TEST_F(SampleCategoryTables, BalanceByOrganisationUnitReadsAsAReportInLibreOffice)
{
    // The test needs outside programs to turn the workbook into text; a machine without them skips
    // it rather than fails.
    if (!qvttest::MaKancelar()) GTEST_SKIP() << "no soffice or pdftotext";
    auto u = Open(LiteData());
    ASSERT_TRUE(u->Source());
    ProvedStatistiky(*u, {"OddeleniPoOrgUrovnichMN"});
    const TPrecteno p = Report(*u, 10, "OddOrgUr", "OddeleniPoOrgUrovnichMN");
    ASSERT_TRUE(p.ok);
    // The path must match the one that Report builds from the template name.
    const QString text = qvttest::PdfText(Path("OddOrgUr.xlsx"), Path("pdf"));
    for (const char* expected :
        {"Oddělení podle organizačních úrovní", "Ločenice", "Porostní", "Za revír:", "Za správu:", "Za LHC:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // Set the variable to an existing folder to keep the PDF for a look by eye. QFile::copy does
    // not overwrite, so an earlier copy there has to be removed first.
    if (qEnvironmentVariableIsSet("DX_KEEP_REPORT_PDF"))
        QFile::copy(Path("pdf/OddOrgUr.pdf"), qEnvironmentVariable("DX_KEEP_REPORT_PDF") + "/OddOrgUr.pdf");
}
