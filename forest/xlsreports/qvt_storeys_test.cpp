// The growing-stock tables filled into their templates and read back with
// openpyxl: the group totals and borders of the storey lists, the species
// table of the young storeys, rounded increments, the age-class tables and
// the blocks of the bark-peeling table, the age-height workbook with its
// scratch copies; the sample unit's lists compared with what sqlite3
// computes over the plan database.
#include "forest/xlsreports/qvtsheets_test.h"

#include "forest/mensuration/growthcurves.h"
#include "forest/records/records.h"
#include "forest/stats/ageclasses.h"
#include "forest/stats/damagestats.h"
#include "forest/stats/increments.h"
#include "forest/stats/spruceheights.h"
#include "forest/stats/stocklists.h"
#include "forest/stats/storeylists.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <set>

namespace {

using qvttest::BottomBorders;
using qvttest::ReadSheet;
using qvttest::TSheet;

// A new item of the set, of the set's class.
template <class T> T* Novy(TStatistikaMN& set)
{
    // The set hands back no item here, so the new one is fetched as the set's current item
    // straight afterwards; a call between the two that changed the current item would return the
    // wrong one.
    set.SetNovyPrvekVzdy(QString());
    auto* t = dynamic_cast<T*>(set.AktualniPrvek());
    EXPECT_TRUE(t);
    return t;
}

// Every test here works on a unit opened anew for it in SetUp. A test either builds a statistics
// set by hand, with figures it can trace, or takes the sets computed for the unit, and then lets
// FillSet write one template and reads the result back.
class QvtStoreyTables : public qvttest::QvtSheetTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, then the data, then the unit opened over them: Open needs
        // the path in m_data, and FillSet later passes the same path on.
        QvtSheetTest::SetUp();
        m_data = LiteData();
        m_unit = Open(m_data);
        // A fatal failure in SetUp keeps the test body from running, which is why Lhc can use the
        // LHC record without checking it.
        ASSERT_TRUE(m_unit->LHC());
    }
    // Takes expected texts from the opened unit, so that the tests need not repeat the sample
    // data's code, name and dates.
    QString Lhc(const char* field) const
    {
        return m_unit->LHC()->GetPropertyStringByName(QLatin1String(field));
    }
    // Returns the path of the filled workbook. A reported problem fails the test without stopping
    // it, so the cell comparisons still run and show how far the filling got.
    QString FillSet(int number, const char* templateName, const char* output, TStatistikaMN& set)
    {
        const QString path = Fill(number, templateName, output, *m_unit, set, m_data);
        EXPECT_TRUE(Problems().isEmpty()) << Problems().join('\n').toStdString();
        return path;
    }
    QString m_data;
    std::unique_ptr<TLesniCelek> m_unit;
};

// Compares cells as text, so a number must be given as it reads back, such as "0.75". An expected
// "" matches an empty cell, because Qt treats a null and an empty string as equal. The values are
// UTF-8 for the Czech letters; the cell name is added to a failure.
void ExpectCells(const TSheet& s, std::initializer_list<std::pair<const char*, const char*>> cells)
{
    for (const auto& [ref, value] : cells) EXPECT_EQ(s[QLatin1String(ref)], QString::fromUtf8(value)) << ref;
}

// Columns A to the given letter of one row.
QStringList Row(int row, char last, char first = 'A')
{
    // Both ends are included and columns are single letters, so the range cannot pass Z. Row(8,
    // 'M', 'B') gives B8 to M8, twelve cells.
    QStringList refs;
    for (char c = first; c <= last; ++c) refs << QStringLiteral("%1%2").arg(QLatin1Char(c)).arg(row);
    return refs;
}

// The items go in unsorted, method 2 first and compartment 3 before 1, so the expected rows also
// prove the order by method and then by NOdd.
TEST_F(QvtStoreyTables, StoreysByMethodEndEachMethodWithItsSumBetweenThickLines)
{
    TZpusobZjZasobMN set;
    const struct {
        int method, odd;
        double area;
    } items[] = {{2, 5, 1.0}, {1, 3, 0.5}, {1, 1, 0.25}};
    for (const auto& i : items) {
        auto* z = Novy<TZpusobZjZasob>(set);
        z->NM_Z_ZASOBY = i.method;
        z->NOdd = i.odd;
        z->NDil = QStringLiteral("a");
        z->NPor = QStringLiteral("1");
        z->NPSK = QStringLiteral("1");
        z->NEtaz = QStringLiteral("2");
        z->NPSK_P = i.area;
    }
    const QString path = FillSet(23, "ZpZZasob", "ZpZZasob", set);
    const TSheet s = ReadSheet(path);
    // Method 1 takes rows 6 and 7 with its sum 0.25 + 0.5 = 0.75 in row 8; row 9 stays blank;
    // method 2 takes row 10 with its sum in row 11.
    ExpectCells(s,
        {{"B6", "1"}, {"C6", "1"}, {"D6", "a"}, {"E6", "1"}, {"F6", "1"}, {"G6", "2"}, {"H6", "0.25"},
            {"B7", "1"}, {"C7", "3"}, {"H7", "0.5"}, {"A8", "Součet za způsob zj.zás. 1"}, {"H8", "0.75"},
            {"B10", "2"}, {"C10", "5"}, {"H10", "1"}, {"A11", "Součet za způsob zj.zás. 2"}, {"H11", "1"}});
    EXPECT_EQ(s.LastRow(), 11);
    for (int r = 9; r <= 9; ++r) EXPECT_EQ(s[QStringLiteral("A%1").arg(r)], QString());
    // The field names of the unit are filled.
    EXPECT_EQ(s[QStringLiteral("E2")], Lhc("LHC_NAZ"));
    EXPECT_EQ(s[QStringLiteral("C2")], Lhc("LHC_KOD"));
    // Thick lines above and below each sum, 14 cells from the column left
    // of the anchor; none elsewhere.
    for (int r : {7, 8, 10, 11})
        EXPECT_EQ(BottomBorders(path, Row(r, 'N')), QStringList(14, QStringLiteral("thick"))) << r;
    for (int r : {6, 9})
        EXPECT_EQ(BottomBorders(path, Row(r, 'N')), QStringList(14, QStringLiteral("None"))) << r;
}

// Two storeys make four rows: three species for the first, one for the second. JD has no share, so
// it must appear in the list but not in the species table below the total.
TEST_F(QvtStoreyTables, YoungStoreysListTheirSpeciesAndOnlySpeciesWithAnArea)
{
    TEtazStup1DrevMN set;
    const struct {
        int odd;
        bool first;
        const char* druh;
        int zast;
    } items[] = {{1, true, "SM", 60}, {1, false, "BK", 40}, {1, false, "JD", 0}, {2, true, "SM", 100}};
    for (const auto& i : items) {
        auto* d = Novy<TEtazStup1Drev>(set);
        d->NOdd = i.odd;
        d->NDil = QStringLiteral("b");
        d->NPor = QStringLiteral("1");
        d->NPSK = QStringLiteral("1");
        d->NEtaz = QStringLiteral("1");
        // Set on the first species of a storey only. The sheet prints the storey's own columns on
        // that row and leaves them blank on the following ones, as B7 shows.
        d->tisknoutVse = i.first;
        d->NVek = 5;
        d->StZakm = 9;
        // The areas are repeated on each species row of a storey, yet the total must count them
        // once per storey: 2 + 1 = 3 in I10 and 1.5 + 1 = 2.5 in J10, where adding up the rows
        // would give 7 and 5.5.
        d->NPSK_P = i.odd == 1 ? 2 : 1;
        d->NEtaz_PS1 = i.odd == 1 ? 1.5 : 1;
        d->StDrev = QLatin1String(i.druh);
        d->StZast = i.zast;
        d->StVyska = 3;
    }
    const QString path = FillSet(24, "EtSt1Dr", "EtSt1Dr", set);
    const TSheet s = ReadSheet(path);
    ExpectCells(s,
        {{"E3", "První věkový stupeň dle dřevin"}, {"B6", "1"}, {"G6", "5"}, {"H6", "9"}, {"I6", "2"},
            {"J6", "1.5"}, {"K6", "SM"}, {"L6", "60"}, {"M6", "3"}, {"B7", ""}, {"K7", "BK"}, {"L7", "40"},
            {"K8", "JD"}, {"L8", "0"}, {"B9", "2"}, {"I9", "1"}, {"K9", "SM"}, {"B10", "Celkem : "},
            {"I10", "3"}, {"J10", "2.5"}, {"H12", "Celkem po dřevinách: "}, {"K12", "Dřev: "},
            {"L12", "Plocha "}, {"M12", "Zast. %"}, {"K15", ""}});
    // A fine line closes each storey before the next; thick lines around the total.
    EXPECT_EQ(BottomBorders(path, Row(8, 'M', 'B')), QStringList(12, QStringLiteral("hair")));
    // Row 7 lies inside the first storey, between two of its species, so it must have no line.
    EXPECT_EQ(BottomBorders(path, Row(7, 'M', 'B')), QStringList(12, QStringLiteral("None")));
    for (int r : {9, 10})
        EXPECT_EQ(BottomBorders(path, Row(r, 'M')), QStringList(13, QStringLiteral("thick")));
    // The species table: SM on 0.9 + 1 ha, BK on 0.6 ha, JD on none.
    std::map<QString, std::pair<double, double>> species;
    // Read into a map by species name, so the test does not fix the order of the two rows. The
    // names are trimmed before they serve as keys.
    for (int r : {13, 14})
        species[s[QStringLiteral("K%1").arg(r)].trimmed()]
            = {s.Number(QStringLiteral("L%1").arg(r)), s.Number(QStringLiteral("M%1").arg(r))};
    // This must stop the test: looking up a missing species in the map would quietly insert zeros,
    // and a name standing twice would collapse into one entry.
    ASSERT_EQ(species.size(), 2u);
    EXPECT_NEAR(species[QStringLiteral("SM")].first, 1.9, 1e-9);
    EXPECT_NEAR(species[QStringLiteral("BK")].first, 0.6, 1e-9);
    // The percentage is the species' share of the summed storey areas: 1.9 of 2.5 ha is 76 and 0.6
    // of 2.5 ha is 24.
    EXPECT_NEAR(species[QStringLiteral("SM")].second, 76, 1e-9);
    EXPECT_NEAR(species[QStringLiteral("BK")].second, 24, 1e-9);
    EXPECT_EQ(s.LastRow(), 14);
}

// Six outputs share one set class and one column layout. They differ in the heading and in column
// G, where output 25 prints the age and outputs 26 to 30 the old designation; both fields are
// filled with different values, so G6 tells which one was read.
TEST_F(QvtStoreyTables, StoreyListsOfTheAgeClassesNameTheirClass)
{
    const struct {
        int number;
        const char* templateName;
        const char* output;
        const char* heading;
        const char* fifth;  // column offset 5: the age or the old designation
    } cases[] = {{25, "EtSt1", "EtSt1", "První věkový stupeň", "7"},
        {26, "VicEtSt1", "VicEtSt1a", "První věkový stupeň v etáži", "2a"},
        {27, "VicEtSt1", "VicEtSt2a", "Druhý věkový stupeň v etáži", "2a"},
        {28, "VicEtSt1", "VicEtSt3a", "Třetí věkový stupeň v etáži", "2a"},
        {29, "VicEtSt1", "VicEtSt4a", "Čvrtý věkový stupeň v etáži", "2a"},
        {30, "VicEtSt1", "VicEtStVse", "Všechny věkové stupně v etáži", "2a"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        // A new set for each output keeps the list at two rows, with the sums 1.25 + 2.5 = 3.75
        // and 0.5 + 1 = 1.5 in row 8.
        TViceEtazStup1aMN set;
        for (int i = 1; i <= 2; ++i) {
            auto* e = Novy<TViceEtazStup1>(set);
            e->NOdd = i;
            e->NDil = QStringLiteral("c");
            e->NVek = 7;
            e->NStareOzn = QStringLiteral("2a");
            e->NPSK_P = 1.25 * i;
            e->NEtaz_PS1 = 0.5 * i;
        }
        const QString path = FillSet(c.number, c.templateName, c.output, set);
        const TSheet s = ReadSheet(path);
        ExpectCells(s,
            {{"B6", "1"}, {"C6", "c"}, {"H6", "1.25"}, {"I6", "0.5"}, {"B7", "2"}, {"H7", "2.5"},
                {"B8", "Celkem : "}, {"H8", "3.75"}, {"I8", "1.5"}});
        EXPECT_EQ(s[QStringLiteral("E3")], QString::fromUtf8(c.heading));
        EXPECT_EQ(s[QStringLiteral("G6")], QLatin1String(c.fifth));
        EXPECT_EQ(s.LastRow(), 8);
        EXPECT_EQ(BottomBorders(path, Row(8, 'N')), QStringList(14, QStringLiteral("thick")));
    }
}

TEST_F(QvtStoreyTables, IncrementsAreRoundedHalfToEvenAndSummedAsRounded)
{
    TPrirustyPoHS_ZvlSt_KtgMN set;
    const struct {
        const char *ktg, *zvl, *hs;
        double cbp, pmp, cpp, vek;
    } items[] = {{"20", "y", "01", 1.4, 0, 0, 10}, {"10", "", "03", 3.5, 1, 0, 30},
        {"10", "", "01", 2.5, 1, 0, 44.5}, {"20", "x", "01", 0.5, 1.5, 2.5, 20}};
    for (const auto& i : items) {
        auto* p = Novy<TPrirustyPoHS_ZvlSt_Ktg>(set);
        p->NKtg = QLatin1String(i.ktg);
        p->NZvlSt = QLatin1String(i.zvl);
        p->NHS = QLatin1String(i.hs);
        p->NCBP = i.cbp;
        p->NPMP = i.pmp;
        p->NCPP = i.cpp;
        p->NPrPlo = 1;
        p->NSumVek = i.vek;
    }
    const TSheet s = ReadSheet(FillSet(32, "Prirusty", "Prirusty", set));
    // A sum row closes a group when NZvlSt changes, not only when the category does: category 20
    // gets one sum for "x" in row 10 and another for "y" in row 12, both with the same label.
    // Within a group the rows are ordered by NHS, so "01" comes before "03" although it was added
    // later.
    ExpectCells(s,
        {{"B6", "10"}, {"D6", "01"}, {"E6", "2"}, {"H6", "44"}, {"D7", "03"}, {"E7", "4"},
            {"B8", "celkem za kategorii: 10"}, {"E8", "6"}, {"F8", "2"}, {"G8", "0"}, {"B9", "20"},
            {"C9", "x"}, {"E9", "0"}, {"F9", "2"}, {"G9", "2"}, {"B10", "celkem za kategorii: 20"},
            {"E10", "0"}, {"F10", "2"}, {"G10", "2"}, {"C11", "y"}, {"E11", "1"},
            {"B12", "celkem za kategorii: 20"}, {"E12", "1"}, {"B13", "celkem za LHC: "}, {"E13", "7"},
            {"F13", "4"}, {"G13", "2"}});
    EXPECT_EQ(s.LastRow(), 13);
}

// A plain list: the rows keep the order of the items, SM is not merged although it occurs twice,
// and no sum row follows, so B9 is empty and row 8 is the last.
TEST_F(QvtStoreyTables, SpeciesVolumesPerTreeFollowTheStoreys)
{
    TSeznDrevinHmotnMN set;
    for (int i = 1; i <= 3; ++i) {
        auto* d = Novy<TSeznDrevinHmotn>(set);
        d->NOdd = i;
        d->NEtaz = QStringLiteral("1");
        d->NDR_ZKR = i == 2 ? QStringLiteral("BK") : QStringLiteral("SM");
        d->NZAST = 10 * i;
        // Multiples of 0.125 are exact in binary, so the cell texts "0.125" and "0.375" can be
        // compared without a tolerance.
        d->NHmotnatost = 0.125 * i;
    }
    const TSheet s = ReadSheet(FillSet(31, "DrevHmot", "DrevHmot", set));
    ExpectCells(s,
        {{"B6", "1"}, {"F6", "1"}, {"G6", "SM"}, {"H6", "10"}, {"I6", "0.125"}, {"G7", "BK"}, {"I8", "0.375"},
            {"B9", ""}});
    EXPECT_EQ(s.LastRow(), 8);
}

// The share is given as a ratio and printed as a percentage, 0.5 as "50". The cases lie around the
// point where dashes replace the number: 99.5 still prints as 9950, while 100 and 125 print as
// "--".
TEST_F(QvtStoreyTables, AgeClassAreasShowTheirShareOfTheNormalArea)
{
    TPlochyVEK_STMN set;
    // This set is born with its age classes, so the test looks them up by number with Trida
    // instead of adding items.
    ASSERT_EQ(set.Count(), kVekoveTridy);
    const struct {
        int trida;
        double plocha, normalni, podil;
    } items[] = {{1, 10, 20, 0.5}, {2, 5, 0.04, 125}, {3, 99.5, 1, 99.5}, {4, 100, 1, 100}};
    for (const auto& i : items) {
        TPlochyVEK_ST* t = set.Trida(i.trida);
        ASSERT_TRUE(t);
        t->nPlocha1 = i.plocha;
        t->NormalniPlocha = i.normalni;
        t->PodilKNormalite = i.podil;
    }
    const TSheet s = ReadSheet(FillSet(48, "plVek", "plVek", set));
    // Four narrow columns: an upright page.
    EXPECT_EQ(s.orientation, QStringLiteral("portrait"));
    EXPECT_EQ(s.fit, QStringLiteral("None None False"));
    ExpectCells(s,
        {{"A4", "Věkový stupeň"}, {"A5", "1."}, {"B5", "10"}, {"C5", "20"}, {"D5", "50"}, {"A6", "2."},
            {"D6", "--"}, {"D7", "9950"}, {"D8", "--"}, {"A9", "5."}, {"D9", "0"}, {"A34", "30."}});
    // The classes start in row 5 and the untouched ones are printed as well, down to class 30 in
    // row 34.
    EXPECT_EQ(s.LastRow(), 34);
}

// Classes 1 to 17 stand in columns C to S and the row's total in T. KubSouse ends with a "celkem"
// row over the species, KubVekDR does not. An empty set still gets its "celkem" row, with zeros,
// in row 7 where the first species would stand.
TEST_F(QvtStoreyTables, VolumesByAgeClassEndWithTheSumOfEachClass)
{
    const QString unitLine
        = QStringLiteral("LHC:  ") + Lhc("LHC_KOD") + QStringLiteral(" - ") + Lhc("LHC_NAZ");
    const QString period = QStringLiteral("Platnost: ") + Lhc("LHP_OD") + QStringLiteral("-") + Lhc("LHP_DO");
    {
        TKubikySousiMN set;
        auto* sm = Novy<TKubikySousi>(set);
        sm->FdrevinaKub = QStringLiteral("SM");
        // The index is the class number itself, counted from 1: Kub[1] goes to column C and
        // Kub[17] to S. With 5 + 7 for SM and 3 for BK the overall total in T9 is 15.
        sm->Kub[1] = 5;
        sm->Kub[17] = 7;
        auto* bk = Novy<TKubikySousi>(set);
        bk->FdrevinaKub = QStringLiteral("BK");
        bk->Kub[2] = 3;
        const TSheet s = ReadSheet(FillSet(50, "KubSouse", "KubSouse", set));
        ExpectCells(s,
            {{"B7", "SM"}, {"C7", "5"}, {"D7", "0"}, {"S7", "7"}, {"T7", "12"}, {"B8", "BK"}, {"D8", "3"},
                {"T8", "3"}, {"B9", "celkem"}, {"C9", "5"}, {"D9", "3"}, {"E9", "0"}, {"S9", "7"},
                {"T9", "15"}});
        EXPECT_EQ(s[QStringLiteral("D2")], unitLine);
        EXPECT_EQ(s[QStringLiteral("Q2")], period);
        EXPECT_EQ(s.LastRow(), 9);
        // Twenty columns, wider than an upright page: printed across, one
        // page wide.
        EXPECT_EQ(s.orientation, QStringLiteral("landscape"));
        EXPECT_EQ(s.fit, QStringLiteral("1 0 True"));
    }
    {
        TKubikySousiMN empty;
        const TSheet s = ReadSheet(FillSet(50, "KubSouse", "KubSouse", empty));
        ExpectCells(s, {{"B7", "celkem"}, {"C7", "0"}, {"T7", "0"}});
        EXPECT_EQ(s.LastRow(), 7);
    }
    {
        TKubikyVEK_STdrevMN set;
        auto* sm = Novy<TKubikyVEK_STdrev>(set);
        sm->nDrev = QStringLiteral("SM");
        // Each class holds its own number, so a column shifted by one would show; the row total is
        // 1 + 2 + ... + 17 = 153.
        for (int k = 1; k <= kPosledniTrida; ++k) sm->nVEK_ST_kubiky[size_t(k)] = k;
        const TSheet s = ReadSheet(FillSet(49, "KubVekDR", "KubVekDR", set));
        ExpectCells(s, {{"B7", "SM"}, {"C7", "1"}, {"S7", "17"}, {"T7", "153"}});
        EXPECT_EQ(s[QStringLiteral("D2")], unitLine);
        EXPECT_EQ(s[QStringLiteral("Q2")], period);
        EXPECT_EQ(s.LastRow(), 7);
    }
}

// Each species takes two columns, area and stock, so seven species fill B to O and P stays empty.
// Nine species therefore need a second block, which holds D8 and D9.
TEST_F(QvtStoreyTables, BarkPeelingPutsSevenSpeciesInABlock)
{
    TPlochyDR_LoupaniMN set;
    for (int i = 1; i <= 9; ++i) {
        auto* l = Novy<TPlochyDR_Loupani>(set);
        l->nDR_ZKR = QStringLiteral("D%1").arg(i);
        for (int k = 1; k <= kTridyLoupani; ++k) {
            // The figures carry species and class so that each cell can be traced: species 8 in
            // class 1 has the area 8.01, and species 9 in class 17 has the stock 10 * 9 + 17 =
            // 107, found in E50.
            l->plocha[size_t(k)] = i + k / 100.0;
            l->zasoba[size_t(k)] = 10 * i + k;
        }
    }
    const TSheet s = ReadSheet(FillSet(62, "Loupani", "Loupani", set));
    // The first block where the template's head was, its age classes below.
    ExpectCells(s,
        {{"B5", "D1"}, {"D5", "D2"}, {"N5", "D7"}, {"P5", ""}, {"B6", "Plocha (ha)"}, {"A7", "1."},
            {"B7", "1.01"}, {"C7", "11"}, {"N7", "7.01"}, {"O7", "71"}, {"A23", "17."}, {"O23", "87"}});
    // The second 27 rows lower, with the remaining two species.
    ExpectCells(s,
        {{"A31", "Věk. st."}, {"B32", "D8"}, {"D32", "D9"}, {"F32", ""}, {"C33", "Zásoba (m³)"},
            {"A34", "1."}, {"B34", "8.01"}, {"A50", "17."}, {"D50", "9.17"}, {"E50", "107"}, {"F50", ""}});
    // The second block has the same height as the first: 27 rows added to row 23, the first
    // block's class 17, give row 50.
    EXPECT_EQ(s.LastRow(), 50);
}

TEST_F(QvtStoreyTables, SpruceHeightsGoIntoAWorkbookOfTheirOwnWithScratchCopies)
{
    // The template where the running program finds it.
    const QString sablony = QCoreApplication::applicationDirPath() + QStringLiteral("/sablony");
    QDir().mkpath(sablony);
    // QFile::copy does not overwrite, so a template left by an earlier run would make the copy
    // fail.
    QFile::remove(sablony + QStringLiteral("/VekVyska.xltx"));
    ASSERT_TRUE(QFile::copy(TemplateOf("VekVyska"), sablony + QStringLiteral("/VekVyska.xltx")));

    TPlochyVEK_VyskaMN set;
    const struct {
        int vek, vyska;
        double plocha;
    } items[] = {{50, 20, 3}, {52, 22, 0.001}};
    // The second area is tiny on purpose: it gives age 52 a share of its own height, but far
    // smaller than the share of age 50.
    for (const auto& i : items) {
        auto* v = Novy<TPlochyVEK_Vyska>(set);
        v->nVEK = i.vek;
        v->nVyska = i.vyska;
        v->nRedPlocha = i.plocha;
    }
    // The run opens nothing for this output: the layout does it all.
    using namespace dx::workbook;
    const dx::xlsreports::TVystupQVT vystup {47, "VekVyska", "VekVyska", "PlochyVEK_VyskaMN"};
    // The layout is fetched by its output number and called directly rather than through FillSet,
    // so the check for reported problems has to follow here.
    dx::xlsreports::RozvrzeniQVT(47)(*m_unit, set, vystup);
    ASSERT_TRUE(Problems().isEmpty()) << Problems().join('\n').toStdString();

    const QString vypocty = m_data + QStringLiteral("/vypocty/");
    // The files must exist before they are read back below, so a missing one ends the test here.
    for (const char* f : {"zzz.xlsx", "zzz1.xlsx", "VekVyska.xlsx"})
        ASSERT_TRUE(QFileInfo::exists(vypocty + QLatin1String(f))) << f;
    const QString bonity = QStringLiteral("Zast.bonit ve věk. stupních");
    // The site classes of the age classes, in the output and in both copies.
    for (const char* f : {"zzz.xlsx", "zzz1.xlsx", "VekVyska.xlsx"}) {
        SCOPED_TRACE(f);
        const TSheet b = ReadSheet(vypocty + QLatin1String(f), bonity);
        ExpectCells(b,
            {{"A1", "Věk.stupeň"}, {"B1", "bon 16"}, {"P1", "bon 44"}, {"A2", "2. st."}, {"A17", "17. st."},
                {"B2", "0.00"}, {"A18", ""}});
        double total = 0;
        // Column A holds the class names and row 1 the site classes, so both are skipped. What
        // remains must add up to the areas put in, 3 + 0.001. The cells have two decimals, as
        // "0.00" in B2 shows, so the small area may vanish by rounding; the tolerance covers that.
        for (auto it = b.cells.begin(); it != b.cells.end(); ++it)
            if (!it.key().startsWith(QLatin1Char('A')) && it.key().mid(1).toInt() >= 2)
                total += it.value().toDouble();
        EXPECT_NEAR(total, 3.001, 0.006);
    }
    // The copies hold no ages; the output holds them from row 2.
    EXPECT_EQ(ReadSheet(vypocty + QStringLiteral("zzz1.xlsx"))[QStringLiteral("A2")], QString());
    EXPECT_EQ(ReadSheet(vypocty + QStringLiteral("zzz.xlsx"))[QStringLiteral("A2")], QString());
    const TSheet s = ReadSheet(vypocty + QStringLiteral("VekVyska.xlsx"));
    // The two ages of the set stand in rows 2 and 3. From row 4 on there is one row for each year
    // of age from 10 to 140, so the row is the age less 6: row 44 is age 50, row 49 age 55 and row
    // 54 age 60.
    ExpectCells(s,
        {{"A1", "Věk"}, {"A2", "50"}, {"L2", "20"}, {"A3", "52"}, {"L3", ""}, {"A4", "10"}, {"S4", ""},
            {"A24", "30"}, {"S24", "-1"}, {"A44", "50"}, {"S44", "20"}, {"S49", "20"}, {"S54", "-1"},
            {"A134", "140"}, {"S134", "-1"}});
    // The smaller share stands further left, within the height columns.
    int found = 0;
    // The exact column is left open: the height 22 must stand exactly once between B and K, while
    // L3, the column where age 50 has its height, was checked as empty above.
    for (char c = 'B'; c <= 'K'; ++c)
        if (s[QStringLiteral("%1%2").arg(QLatin1Char(c)).arg(3)] == QLatin1String("22")) ++found;
    EXPECT_EQ(found, 1);
    // The height curves of six site indexes.
    const char columns[] = "MNOPQR";
    for (int k = 0; k < 6; ++k)
        for (int age : {10, 80, 140}) {
            // Columns M to R belong to the site indexes 16, 20, 24, 28, 32 and 36, so k = 5 gives
            // 16 + 4 * 5 = 36 in R. The expected height comes from the same growth function the
            // program has, and age 80 is looked up in row 74.
            const auto h = ComputeHeightKorf(age, 16 + 4 * k);
            ASSERT_TRUE(h);
            EXPECT_NEAR(s.Number(QStringLiteral("%1%2").arg(QLatin1Char(columns[k])).arg(age - 6)), *h, 1e-9);
        }
    // Row 84 is age 90: the lowest site index must give a smaller height than the highest, which
    // would catch swapped columns.
    EXPECT_LT(s.Number(QStringLiteral("M84")), s.Number(QStringLiteral("R84")));
    EXPECT_EQ(s.LastRow(), 134);
    // Leaves the program's folder without this template again, as the test below needs it.
    QFile::remove(sablony + QStringLiteral("/VekVyska.xltx"));
}

// Without its template the age-height output stops at once, told why, and
// writes no file.
TEST_F(QvtStoreyTables, SpruceHeightsWithoutTheirTemplateWriteNothing)
{
    // Removed here too, because the test above may have stopped before its own clean-up and the
    // tests need not run in the order written.
    QFile::remove(QCoreApplication::applicationDirPath() + QStringLiteral("/sablony/VekVyska.xltx"));
    TPlochyVEK_VyskaMN set;
    // One valid item is put in, so an empty set cannot be the reason why nothing is written.
    auto* v = Novy<TPlochyVEK_Vyska>(set);
    v->nVEK = 40;
    v->nVyska = 18;
    v->nRedPlocha = 1;
    const dx::xlsreports::TVystupQVT vystup {47, "VekVyska", "VekVyska", "PlochyVEK_VyskaMN"};
    // The failure must show in two ways: as an exception to the caller and as an entry among the
    // reported problems.
    EXPECT_THROW(dx::xlsreports::RozvrzeniQVT(47)(*m_unit, set, vystup), dx::workbook::EWorkbookError);
    EXPECT_FALSE(Problems().isEmpty());
    for (const char* f : {"zzz.xlsx", "zzz1.xlsx", "VekVyska.xlsx"})
        EXPECT_FALSE(QFileInfo::exists(m_data + QStringLiteral("/vypocty/") + QLatin1String(f))) << f;
}

// The sample unit: the lists agree with the storeys the plan database holds.
TEST_F(QvtStoreyTables, TheSampleUnitsListsAgreeWithTheSqlite3Program)
{
    const QStringList names {QStringLiteral("LEtazStup1DrevMN"), QStringLiteral("LEtazStup1MN"),
        QStringLiteral("PlochyVEK_STMN"), QStringLiteral("KubikyVEK_STdrevMN")};
    // The statistics are computed into the unit first; the helper below then fetches the resulting
    // sets by name.
    ProvedStatistiky(*m_unit, names);
    ASSERT_TRUE(Problems().isEmpty()) << Problems().join('\n').toStdString();
    auto set = [&](const char* name) {
        auto* s = dynamic_cast<TStatistikaMN*>(m_unit->StatistickaMnozina(QLatin1String(name)));
        EXPECT_TRUE(s) << name;
        return s;
    };
    {
        // Young storeys with their species: a row per species, the storey
        // data on the first; the species table shares out their areas.
        const TSheet s = ReadSheet(FillSet(24, "EtSt1Dr", "EtSt1Dr", *set("LEtazStup1DrevMN")));
        // Shared tail of the queries. The join gives one record per species of a storey aged 1 to
        // 10, just as the sheet has one row per species.
        const QString species
            = QStringLiteral(" from drevina d join etaz e on d.VAZBA = e.ID where e.VEK between 1 and 10");
        const int rows = int(SqlNumber(QStringLiteral("select count(*)") + species));
        // Without any rows the comparisons below would prove nothing, so an empty result ends the
        // test.
        ASSERT_GT(rows, 0);
        const QStringList total = s.Find(QStringLiteral("Celkem : "));
        ASSERT_EQ(total.size(), 1);
        // The list starts in row 6, so its total stands in row 6 plus the number of rows: four
        // species rows put it in row 10.
        const int last = 6 + rows;
        EXPECT_EQ(total.front(), QStringLiteral("B%1").arg(last));
        int storeys = 0;
        for (int r = 6; r < last; ++r) {
            EXPECT_FALSE(s[QStringLiteral("K%1").arg(r)].isEmpty()) << r;
            // Column B is filled on the first row of a storey only, so counting its filled cells
            // counts the storeys.
            if (!s[QStringLiteral("B%1").arg(r)].isEmpty()) ++storeys;
        }
        EXPECT_EQ(storeys, int(SqlNumber(QStringLiteral("select count(distinct e.ID)") + species)));
        // The area is summed over etaz alone, because the join would add a storey once for each of
        // its species. The inner select keeps only storeys that have species, as the list does.
        EXPECT_NEAR(s.Number(QStringLiteral("J%1").arg(last)),
            SqlNumber(QStringLiteral("select total(ETAZ_PS) from etaz where VEK between 1 and 10 and ID in"
                                     " (select VAZBA from drevina)")),
            1e-6);
        ASSERT_EQ(s[QStringLiteral("K%1").arg(last + 2)], QStringLiteral("Dřev: "));
        double area = 0, share = 0;
        // The species table has its head two rows below the total and its data from the third row
        // on, down to the end of the sheet.
        for (int r = last + 3; r <= s.LastRow(); ++r) {
            area += s.Number(QStringLiteral("L%1").arg(r));
            share += s.Number(QStringLiteral("M%1").arg(r));
        }
        EXPECT_NEAR(
            area, SqlNumber(QStringLiteral("select total(d.ZAST * e.ETAZ_PS / 100.0)") + species), 1e-6);
        EXPECT_NEAR(share, 100, 1e-6);
    }
    {
        // Storeys of the first age class (ages 1 to 10).
        const TSheet s = ReadSheet(FillSet(25, "EtSt1", "EtSt1", *set("LEtazStup1MN")));
        // The summed area belongs to the stand group, reached through the join with ps. A group
        // with two young storeys counts twice in the query, and so it does in the sheet, which
        // adds up its rows.
        const QString young
            = QStringLiteral(" from etaz e join ps p on p.ID = e.VAZBA where e.VEK between 1 and 10");
        const int storeys = int(SqlNumber(QStringLiteral("select count(*)") + young));
        ASSERT_GT(storeys, 0);
        const QStringList total = s.Find(QStringLiteral("Celkem : "));
        ASSERT_EQ(total.size(), 1);
        EXPECT_EQ(total.front(), QStringLiteral("B%1").arg(6 + storeys));
        EXPECT_NEAR(s.Number(QStringLiteral("H%1").arg(6 + storeys)),
            SqlNumber(QStringLiteral("select total(p.PSK_P)") + young), 1e-6);
    }
    {
        // Areas of the age classes 1 to 17, the last with every older storey.
        const TSheet s = ReadSheet(FillSet(48, "plVek", "plVek", *set("PlochyVEK_STMN")));
        double area = 0;
        for (int r = 5; r < 5 + kPosledniTrida; ++r) {
            EXPECT_EQ(s[QStringLiteral("A%1").arg(r)], QStringLiteral("%1.").arg(r - 4));
            area += s.Number(QStringLiteral("B%1").arg(r));
        }
        // The computed set ends with class 17 in row 21, unlike the hand-filled one above, which
        // prints 30 classes.
        EXPECT_EQ(s.LastRow(), 4 + kPosledniTrida);
        EXPECT_NEAR(area, SqlNumber(QStringLiteral("select total(ETAZ_PP) from etaz where VEK > 0")), 1e-6);
    }
    {
        // Volumes by species: each row's total is the sum of its classes.
        const TSheet s = ReadSheet(FillSet(49, "KubVekDR", "KubVekDR", *set("KubikyVEK_STdrevMN")));
        ASSERT_GE(s.LastRow(), 7);
        for (int r = 7; r <= s.LastRow(); ++r) {
            double sum = 0;
            for (char c = 'C'; c <= 'S'; ++c)
                sum += s.Number(QStringLiteral("%1%2").arg(QLatin1Char(c)).arg(r));
            // Compared without a tolerance: the total must be made of the very figures the row
            // shows, and one summed from finer values would fail.
            EXPECT_EQ(sum, s.Number(QStringLiteral("T%1").arg(r))) << r;
        }
    }
}

// The young storeys of the sample unit printed by LibreOffice.
TEST_F(QvtStoreyTables, TheYoungStoreysPrintAsAReport)
{
    // Only the one set this report needs is computed.
    ProvedStatistiky(*m_unit, {QStringLiteral("LEtazStup1DrevMN")});
    auto* set = dynamic_cast<TStatistikaMN*>(m_unit->StatistickaMnozina(QStringLiteral("LEtazStup1DrevMN")));
    ASSERT_TRUE(set);
    const QString path = FillSet(24, "EtSt1Dr", "EtSt1Dr", *set);
    const QString text = qvttest::PdfText(path, Path(QStringLiteral("pdf")));
    // The texts are looked for without the trailing blank some cells have, as in "Celkem : ",
    // because text taken from a PDF need not keep it. On failure the whole extracted text is
    // printed.
    for (const QString& t : {QStringLiteral("Etáže prvního věkového stupně s dřevinami"),
             QStringLiteral("První věkový stupeň dle dřevin"), QStringLiteral("Celkem :"),
             QStringLiteral("Celkem po dřevinách:"), QStringLiteral("Zast. %"), Lhc("LHC_NAZ")})
        EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
}

}  // namespace
