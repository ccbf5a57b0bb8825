// The task sheets filled into their templates and read back with openpyxl:
// pages of at most five tasks of one district with their sums, district,
// administration and unit totals, page heads and breaks; the sample unit's
// cleanings compared with what sqlite3 computes over the plan database.
#include "forest/xlsreports/qvtsheets_test.h"

#include "forest/records/records.h"
#include "forest/stats/tasklists.h"

#include <cmath>

namespace {

using qvttest::ReadSheet;
using qvttest::TSheet;

// One task of test input, given by position: {1, 2, 3, 3, 30} is administration 1, district 2,
// compartment 3, area 3 and volume 30. Pridej supplies the other fields.
struct TUkol {
    int sprava;
    int revir;
    int odd;
    double plocha;
    int objem;
};

// Adds the tasks to any set whose items are TUkoly, in the order given, so a case can hand them
// over unsorted. A failed assertion leaves only this helper; the calling test goes on.
template <class MN> void Pridej(MN& set, std::initializer_list<TUkol> ukoly)
{
    for (const TUkol& t : ukoly) {
        set.SetNovyPrvekVzdy(QString());
        auto* u = dynamic_cast<TUkoly*>(set.AktualniPrvek());
        ASSERT_TRUE(u);
        u->NSprava = t.sprava;
        u->NRevir = t.revir;
        u->NOdd = t.odd;
        // The same three parts for every task, so a row's label in column A depends on the
        // compartment alone: compartment 6 reads "6 a 1 2".
        u->NDil = QStringLiteral("a");
        u->NPor = QStringLiteral("1");
        u->NEtaz = QStringLiteral("2");
        // Age, stock and note are derived from the compartment so that a cell tells which task it
        // came from: compartment 1 gives age 21, stock 100 and "pozn. 1".
        u->NVEK = 20 + t.odd;
        u->NPSK_P = 1.5;
        u->NZAS_CEL = 100 * t.odd;
        u->NPlochaTezby = t.plocha;
        u->NObjemTezby = t.objem;
        u->NNalehavost = 1;
        u->NNasobnost = 2;
        u->NText = QStringLiteral("pozn. %1").arg(t.odd);
    }
}

class QvtTaskSheets : public qvttest::QvtSheetTest {
protected:
    void SetUp() override
    {
        QvtSheetTest::SetUp();
        m_data = LiteData();
        m_unit = Open(m_data);
        ASSERT_TRUE(m_unit->LHC());
    }
    // Fills output 38 from a set built here, not from the unit's own statistics, so the sheet
    // holds exactly the given tasks. The unit still supplies the head.
    TSheet FillCleanings(std::initializer_list<TUkol> ukoly)
    {
        TUkolyProrezMN set;
        Pridej(set, ukoly);
        const QString path = Fill(38, "ukPror", "ukPror", *m_unit, set, m_data);
        // An EXPECT because the function returns a value; the fatal ASSERT macros compile only in
        // functions returning void.
        EXPECT_TRUE(Problems().isEmpty()) << Problems().join('\n').toStdString();
        return ReadSheet(path);
    }
    QString m_data;
    std::unique_ptr<TLesniCelek> m_unit;
};

// Where the lines of a sheet end up once the model rows are gone: the
// cells expected (coordinate, value), the page breaks and the last row.
struct TStrany {
    const char* name;
    // The list only refers to its array, which lives as long as the table it is initialised in; a
    // copy must not outlive that table.
    std::initializer_list<TUkol> ukoly;
    std::vector<std::pair<const char*, const char*>> cells;
    // A break is given as the first row of the new page: 25 means that the second head starts in
    // row 25.
    QList<int> breaks;
    int lastRow;
};

// A task takes three rows from row 7 on, so the fifth stands in row 19. Row 24 has the full page's
// sums and the next head takes rows 25 to 30, which puts the sixth task in row 31. That page's sum
// is 6 + 7 = 13, the district's 1 + ... + 7 = 28.
TEST_F(QvtTaskSheets, PagesHoldFiveTasksOfOneDistrictAndEndWithTheirSums)
{
    const TStrany cases[] = {
        {"seven tasks of one district",
            {{1, 2, 1, 1, 10}, {1, 2, 2, 2, 20}, {1, 2, 3, 3, 30}, {1, 2, 4, 4, 40}, {1, 2, 5, 5, 50},
                {1, 2, 6, 6, 60}, {1, 2, 7, 7, 70}},
            {{"C3", "1"}, {"F3", "2"}, {"A7", "1 a 1 2"}, {"C7", "21"}, {"D7", "1.5"}, {"E7", "100"},
                {"F7", "1"}, {"G7", "10"}, {"H7", "1"}, {"I7", "2"}, {"A19", "5 a 1 2"},
                // two empty rows, then the sums of the full page
                {"F24", "15"}, {"G24", "150"},
                // the new page's head names the sixth task's administration and district
                {"A25", "LHC:"}, {"A27", "Správa:"}, {"C27", "1"}, {"F27", "2"}, {"C29", "Věk"},
                {"A31", "6 a 1 2"}, {"A34", "7 a 1 2"}, {"F37", "13"}, {"G37", "130"},
                {"A38", "celkem za revír : "}, {"F38", "28"}, {"G38", "280"}, {"A39", "celkem za správu : "},
                {"F39", "28"}, {"A40", "celkem za celé LHC : "}, {"F40", "28"}, {"G40", "280"}},
            {25}, 40},
        {"two districts of one administration, given out of order",
            {{1, 3, 4, 4, 4}, {1, 2, 3, 3, 3}, {1, 3, 5, 5, 5}, {1, 2, 1, 1, 1}, {1, 2, 2, 2, 2}},
            {{"C3", "1"}, {"F3", "2"}, {"A7", "1 a 1 2"}, {"A10", "2 a 1 2"}, {"A13", "3 a 1 2"},
                {"F16", "6"}, {"A17", "celkem za revír : "}, {"F17", "6"}, {"G17", "6"}, {"C20", "1"},
                {"F20", "3"}, {"A24", "4 a 1 2"}, {"A27", "5 a 1 2"}, {"F30", "9"},
                {"A31", "celkem za revír : "}, {"F31", "9"}, {"A32", "celkem za správu : "}, {"F32", "15"},
                {"A33", "celkem za celé LHC : "}, {"F33", "15"}, {"G33", "15"}},
            {18}, 33},
        {"two administrations", {{1, 1, 1, 1, 1}, {2, 1, 2, 2, 2}},
            {{"A7", "1 a 1 2"}, {"F10", "1"}, {"A11", "celkem za revír : "}, {"F11", "1"},
                {"A12", "celkem za správu : "}, {"F12", "1"}, {"C15", "2"}, {"F15", "1"}, {"A19", "2 a 1 2"},
                {"F22", "2"}, {"A23", "celkem za revír : "}, {"F23", "2"}, {"A24", "celkem za správu : "},
                {"F24", "2"}, {"A25", "celkem za celé LHC : "}, {"F25", "3"}, {"G25", "3"}},
            {13}, 25},
        {"one task", {{4, 7, 9, 0.5, 0}},
            {{"C3", "4"}, {"F3", "7"}, {"A7", "9 a 1 2"}, {"F10", "0.5"}, {"G10", "0"},
                {"A11", "celkem za revír : "}, {"A12", "celkem za správu : "},
                {"A13", "celkem za celé LHC : "}, {"F13", "0.5"}},
            {}, 13},
        {"no task", {},
            {{"F7", "0"}, {"G7", "0"}, {"A8", "celkem za revír : "}, {"F8", "0"},
                {"A9", "celkem za správu : "}, {"A10", "celkem za celé LHC : "}, {"F10", "0"}, {"G10", "0"}},
            {}, 10},
    };
    for (const TStrany& c : cases) {
        SCOPED_TRACE(c.name);
        const TSheet s = FillCleanings(c.ukoly);
        // Only the listed cells are compared; the breaks and the last row below catch pages or
        // rows too many.
        for (const auto& [ref, value] : c.cells)
            EXPECT_EQ(s[QLatin1String(ref)], QString::fromUtf8(value)) << ref;
        EXPECT_EQ(s.breaks, c.breaks);
        EXPECT_EQ(s.LastRow(), c.lastRow);
        // The unit line and the plan's period head the first page.
        EXPECT_EQ(s[QStringLiteral("C1")],
            m_unit->LHC()->GetPropertyStringByName(QStringLiteral("LHC_KOD")) + QStringLiteral(" - ")
                + m_unit->LHC()->GetPropertyStringByName(QStringLiteral("LHC_NAZ")));
        EXPECT_EQ(s[QStringLiteral("R1")], QStringLiteral(" - "));
        // Without tasks there is no administration or district to name, so the head's two cells
        // must be blank, not filled with zeros.
        if (c.ukoly.size() == 0) {
            EXPECT_EQ(s[QStringLiteral("C3")], QString());
            EXPECT_EQ(s[QStringLiteral("F3")], QString());
        }
    }
}

// Columns J to S are ten years counted from the year in LHP_OD, so 2019 ends with 2028. A bare
// year is accepted too, and a start without a year counts from 0 to 9.
TEST_F(QvtTaskSheets, TheYearsOfThePlanFollowItsStart)
{
    const struct {
        const char* od;
        const char* first;
        const char* last;
    } cases[] = {{"01.01.2019", "2019", "2028"}, {"2021", "2021", "2030"}, {"1.1.", "0", "9"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.od);
        m_unit->LHC()->SetPropertyStringByName(QStringLiteral("LHP_OD"), QLatin1String(c.od));
        // Makes sure that the header keeps the text unchanged, since P1 is compared with the same
        // text below.
        ASSERT_EQ(m_unit->LHC()->GetPropertyStringByName(QStringLiteral("LHP_OD")), QLatin1String(c.od));
        // One task in each of two districts forces a second page: task in rows 7 to 9, sum in 10,
        // district total in 11, head from row 12. The year row, sixth of the head, is then row 17.
        const TSheet s = FillCleanings({{1, 2, 1, 1, 1}, {1, 3, 2, 1, 1}});
        EXPECT_EQ(s[QStringLiteral("P1")], QLatin1String(c.od));
        EXPECT_EQ(s[QStringLiteral("J6")], QLatin1String(c.first));
        EXPECT_EQ(s[QStringLiteral("S6")], QLatin1String(c.last));
        // The second page's head repeats them.
        EXPECT_EQ(s[QStringLiteral("J17")], QLatin1String(c.first));
        EXPECT_EQ(s[QStringLiteral("S17")], QLatin1String(c.last));
    }
}

TEST_F(QvtTaskSheets, TheFellingSheetWritesTheNoteBelowEachTask)
{
    TUkolyTezbyMN set;
    // Both tasks share a district and so a page: they start in rows 7 and 10 with their notes in 8
    // and 11, the sum 5 + 5 = 10 stands in row 13 and the three totals in 14 to 16.
    Pridej(set, {{1, 1, 1, 1, 5}, {1, 1, 2, 1, 5}});
    const TSheet s = ReadSheet(Fill(35, "ukolyTez", "ukolyTez", *m_unit, set, m_data));
    EXPECT_EQ(s[QStringLiteral("A7")], QStringLiteral("1 a 1 2"));
    EXPECT_EQ(s[QStringLiteral("A8")], QStringLiteral("pozn. 1"));
    EXPECT_EQ(s[QStringLiteral("A11")], QStringLiteral("pozn. 2"));
    EXPECT_EQ(s[QStringLiteral("G13")], QStringLiteral("10"));
    EXPECT_EQ(s[QStringLiteral("A16")], QStringLiteral("celkem za celé LHC : "));

    // The other sheets write no note.
    TUkolyTVDo40MN tv;
    Pridej(tv, {{1, 1, 1, 1, 5}});
    const TSheet t = ReadSheet(Fill(36, "ukTVdo40", "ukTVdo40", *m_unit, tv, m_data));
    EXPECT_EQ(t[QStringLiteral("A7")], QStringLiteral("1 a 1 2"));
    // Row 8 still belongs to the first task, whose note was set by Pridej as well, so a blank cell
    // shows that the sheet left the note out.
    EXPECT_EQ(t[QStringLiteral("A8")], QString());
}

TEST_F(QvtTaskSheets, TheTendingSheetReportsItsProgress)
{
    QStringList texts;
    m_unit->infoEdit = [&](const QString& t) { texts << t; };
    // Returns the step numbers reported since the last call and empties the list, so each block
    // below sees only its own fill.
    auto steps = [&] {
        QList<int> n;
        for (const QString& t : texts) {
            EXPECT_TRUE(t.startsWith(QLatin1String("do ukTV.xlt ")) && t.endsWith(QLatin1Char(' ')))
                << t.toStdString();
            // The prefix "do ukTV.xlt " is 12 characters long; what follows is the step number and
            // a space.
            n << t.mid(12).trimmed().toInt();
        }
        texts.clear();
        return n;
    };
    {
        TUkolyTVMN set;
        Pridej(set, {{1, 1, 1, 1, 1}});
        Fill(34, "ukTV", "ukTV", *m_unit, set, m_data);
        // Steps 1 to 4 belong to the single task, 19 to 28 to the end of the sheet; no page change
        // comes between.
        EXPECT_EQ(steps(), (QList<int> {1, 2, 3, 4, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28}));
    }
    {
        // Six tasks: the first page is full; a second administration.
        TUkolyTVMN set;
        Pridej(set,
            {{1, 1, 1, 1, 1}, {1, 1, 2, 1, 1}, {1, 1, 3, 1, 1}, {1, 1, 4, 1, 1}, {1, 1, 5, 1, 1},
                {1, 1, 6, 1, 1}, {2, 1, 7, 1, 1}});
        Fill(34, "ukTV", "ukTV", *m_unit, set, m_data);
        const QList<int> task {1, 2, 3, 4};
        // The steps of starting a new page, the same whether a full page or a new administration
        // caused it; 16 is not among them.
        const QList<int> page {11, 12, 13, 14, 15, 17, 18};
        QList<int> expected = task + task + task + task + task;
        // The sixth task finds the page full: 9 and 10 close it, then come the new page's steps
        // and the task's own four.
        expected += QList<int> {9, 10} + page + task;
        // The seventh task belongs to administration 2, so 5 to 8 close the page in place of 9 and
        // 10.
        expected += QList<int> {5, 6, 7, 8} + page + task;
        expected += QList<int> {19, 20, 21, 22, 23, 24, 25, 26, 27, 28};
        EXPECT_EQ(steps(), expected);
    }
    {
        // The other sheets report nothing.
        TUkolyProrezMN set;
        Pridej(set, {{1, 1, 1, 1, 1}});
        Fill(38, "ukPror", "ukPror", *m_unit, set, m_data);
        // The last call of steps() emptied the list, so any text here would come from this fill.
        EXPECT_TRUE(texts.isEmpty());
    }
}

// The sample unit's cleanings: every storey with a cleaning is a task, the
// totals are the sums of the plan database.
TEST_F(QvtTaskSheets, TheSampleUnitsCleaningsAgreeWithTheSqlite3Program)
{
    // The set has to be computed first; the fill below only writes what the statistics pass put
    // into it.
    ProvedStatistiky(*m_unit, {QStringLiteral("LUkolyProrez")});
    ASSERT_TRUE(Problems().isEmpty()) << Problems().join('\n').toStdString();
    auto* set = dynamic_cast<TStatistikaMN*>(m_unit->StatistickaMnozina(QStringLiteral("LUkolyProrez")));
    ASSERT_TRUE(set);
    const TSheet s = ReadSheet(Fill(38, "ukPror", "ukPror", *m_unit, *set, m_data));

    const QString where = QStringLiteral(" from etaz where PRO_P > 0.001");
    const int tasks = int(SqlNumber(QStringLiteral("select count(*)") + where));
    // SQLite's total() gives 0.0 where sum() would give null when no row matches. Each storey's
    // area counts as often as its cleaning is repeated.
    const double area = SqlNumber(QStringLiteral("select total(PRO_POC * PRO_P)") + where);
    // More than five tasks cannot fit on one page, so the comparison covers at least one page
    // change.
    ASSERT_GT(tasks, 5);

    // A task row has its urgency in H; a page's sum row has no label, no
    // age and an area.
    int rows = 0;
    double pages = 0;
    for (int r = 7; r <= s.LastRow(); ++r) {
        bool number = false;
        s[QStringLiteral("H%1").arg(r)].toDouble(&number);
        if (number) ++rows;
        // The district, administration and unit totals have a label in A and are left out here;
        // counting them would add the same areas again.
        if (s[QStringLiteral("A%1").arg(r)].isEmpty() && s[QStringLiteral("C%1").arg(r)].isEmpty()
            && !s[QStringLiteral("F%1").arg(r)].isEmpty())
            pages += s.Number(QStringLiteral("F%1").arg(r));
    }
    EXPECT_EQ(rows, tasks);
    const QStringList unit = s.Find(QStringLiteral("celkem za celé LHC : "));
    ASSERT_EQ(unit.size(), 1);
    // The find gives a coordinate such as "A40"; dropping the column letter leaves the row, 40.
    const int last = unit.front().mid(1).toInt();
    EXPECT_EQ(last, s.LastRow());
    EXPECT_NEAR(s.Number(QStringLiteral("F%1").arg(last)), area, 1e-6);
    // The page sums must add up to the same area as the unit total, so a task lost or counted
    // twice at a page change shows up here.
    EXPECT_NEAR(pages, area, 1e-6);
    // One administration total per administration, after its last district.
    const int administrations = int(SqlNumber(QStringLiteral(
        "select count(distinct p.ORG_UROVEN1) from etaz e join porost p on p.ODD = e.ODD and p.DIL = e.DIL"
        " and p.POR = e.POR where e.PRO_P > 0.001")));
    // With a single administration the count below could not tell a total per administration from
    // one per sheet.
    EXPECT_GT(administrations, 1);
    EXPECT_EQ(s.Find(QStringLiteral("celkem za správu : ")).size(), administrations);
    // Counts pairs, because a district number may occur under several administrations: district 1
    // of administration 1 and district 1 of administration 2 have a total each.
    const int districts = int(SqlNumber(QStringLiteral(
        "select count(*) from (select distinct p.ORG_UROVEN1, p.ORG_UROVEN2 from etaz e join porost p"
        " on p.ODD = e.ODD and p.DIL = e.DIL and p.POR = e.POR where e.PRO_P > 0.001)")));
    EXPECT_GT(districts, administrations);
    EXPECT_EQ(s.Find(QStringLiteral("celkem za revír : ")).size(), districts);
    // Every page but the first starts with a break and its head.
    for (int b : s.breaks) EXPECT_EQ(s[QStringLiteral("A%1").arg(b)], QStringLiteral("LHC:")) << b;
    // The first page has a head but no break, hence one head more than breaks.
    EXPECT_EQ(s.breaks.size() + 1, s.Find(QStringLiteral("Správa:")).size());
}

// The cleanings of the sample unit printed by LibreOffice: every page starts
// with its head, the totals and the unit's name are there.
TEST_F(QvtTaskSheets, TheCleaningsSheetPrintsPageByPage)
{
    ProvedStatistiky(*m_unit, {QStringLiteral("LUkolyProrez")});
    auto* set = dynamic_cast<TStatistikaMN*>(m_unit->StatistickaMnozina(QStringLiteral("LUkolyProrez")));
    ASSERT_TRUE(set);
    const QString path = Fill(38, "ukPror", "ukPror", *m_unit, *set, m_data);
    const TSheet s = ReadSheet(path);
    // More than three breaks make at least five pages, enough for the printed page count to mean
    // something.
    ASSERT_GT(s.breaks.size(), 3);
    const QString text = qvttest::PdfText(path, Path(QStringLiteral("pdf")));
    for (const QString& t : {QStringLiteral("Úkoly prořezávek"), QStringLiteral("Provedení v roce"),
             QStringLiteral("celkem za revír :"), QStringLiteral("celkem za správu :"),
             QStringLiteral("celkem za celé LHC :"),
             m_unit->LHC()->GetPropertyStringByName(QStringLiteral("LHC_NAZ"))})
        EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
    // A page per page head: the manual breaks hold.
    EXPECT_EQ(text.count(QStringLiteral("Správa:")), s.breaks.size() + 1);
    // The text has one form feed per page. A page too long for the paper would spill onto another
    // without a head: the count of heads would still agree, this one would not.
    EXPECT_EQ(text.count(QLatin1Char('\f')), s.breaks.size() + 1);
}

}  // namespace
