// Management-set rules: the measure of a set for an age, the regeneration
// table, thinning percentages, forest-type columns, the nature-protection
// write rules, PHS.ini, and reading the management-set table without
// touching the user's file unless the user agrees.
#include "forest/rules/mgmtsetrules.h"

#include "forest/records/regeneration.h"
#include "forest/rules/codeitems.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

extern "C" {
#include <paradox.h>
}
#include <sqlite3.h>

#include <cmath>
#include <memory>

using namespace dx::tables;

namespace {

// Builds a set straight through its column fields, so no property write rule takes part and the
// three ages not given stay 0. The caller owns the result; the tests here wrap it in a unique_ptr.
TCisHs* Hs(int obmyti, int obnDoba, int pror = 0, int prob = 0, int myt = 0)
{
    auto* h = new TCisHs();
    h->m_c.FOBMYTI = obmyti;
    h->m_c.FOBN_DOBA = obnDoba;
    h->m_c.FPOC_PROR = pror;
    h->m_c.FPOC_PROB = prob;
    h->m_c.FPOC_MYTKLID = myt;
    return h;
}

// Runs zasahDlePHS over a table of rotation, regeneration period and the three starting ages. A
// regeneration felling is tried first; only where the table yields none do the starting ages
// decide between "o", "v10" and "p1".
TEST(CisHs, MeasureForAge)
{
    struct Case {
        int obmyti, obnDoba, pror, prob, myt, vek;
        const char* expected;
    };
    // The order of the age checks shows in the case with vek 60: cleaning (10) and thinning (30)
    // are reached as well, yet the answer is "o", so the final-felling age of 60 wins, and an age
    // equal to the limit counts as reached. With the ages 10, 30 and 90, age 40 gives "v10", 20
    // gives "p1" and 5 gives "o".
    const Case cases[] = {
        {100, 20, 0, 0, 0, 95, "t67"},     // row 4, column 2
        {100, 20, 10, 30, 90, 40, "v10"},  // no felling yet, thinning age reached
        {100, 20, 10, 30, 90, 20, "p1"}, {100, 20, 10, 30, 90, 5, "o"},
        {100, 20, 10, 30, 60, 60, "o"},  // final felling
        {100, 5, 0, 0, 0, 200, "o"},     // period outside the table: never a felling
        {100, 70, 0, 0, 0, 200, "o"},
        {100, 25, 0, 0, 0, 95, "t67"},  // 25 rounds to column 2 (half to even), not 3 (t50)
    };
    for (const Case& c : cases) {
        std::unique_ptr<TCisHs> h(Hs(c.obmyti, c.obnDoba, c.pror, c.prob, c.myt));
        // The period and the age are printed on failure because the cases carry no name of their
        // own.
        EXPECT_EQ(h->zasahDlePHS(c.vek), QString::fromLatin1(c.expected)) << c.obnDoba << " " << c.vek;
    }
}

TEST(CisHs, StartOfRegenerationNeverNegative)
{
    // 100 less half of 30 is 85; div 10 gives 8, times 10 plus 1 gives 81.
    std::unique_ptr<TCisHs> h(Hs(100, 30));
    EXPECT_EQ(h->POC_OBNOVY(), 81);
    // Here 0 - 20 = -20 would lead to -2 * 10 + 1 = -19, which the lower limit turns into 0.
    std::unique_ptr<TCisHs> bad(Hs(0, 40));
    EXPECT_EQ(bad->POC_OBNOVY(), 0);
    // With no period at all the negative rotation alone gives -499, so the limit has to act on the
    // result and not on the period.
    std::unique_ptr<TCisHs> neg(Hs(-500, 0));
    EXPECT_EQ(neg->POC_OBNOVY(), 0);
}

// Checks that the flag is normalised when it is written, whichever of its two property names is
// used, and that the list for the DTO reports is built from the normalised value.
TEST(CisHs, DtoFlagWriteRuleAndList)
{
    TCisHsMN set;
    const char* inputs[] = {"", " n e", "ano", "Ne", "x"};
    const char* stored[] = {"A", "N", "A", "N", "A"};
    // The numbers 10 to 14 follow the index, so the two inputs that start with N after clean-up, "
    // n e" at 1 and "Ne" at 3, must come back as "11,13". Empty text and "x" fall to "A", which
    // keeps a set in the reports by default.
    for (int i = 0; i < 5; ++i) {
        auto* h = new TCisHs();
        h->SetPropertyStringByName(QStringLiteral("CISLO_HS"), QString::number(10 + i));
        // Even indexes write through JdeDoSestavDTO and odd ones through SEST_DTO; both must end
        // in the same text cell that JdeDoSestavDTO() reads.
        h->SetPropertyStringByName(i % 2 ? QStringLiteral("SEST_DTO") : QStringLiteral("JdeDoSestavDTO"),
            QString::fromUtf8(inputs[i]));
        EXPECT_EQ(h->JdeDoSestavDTO(), QString::fromLatin1(stored[i])) << inputs[i];
        set.AddElement(h);
    }
    EXPECT_EQ(set.HScoNejdouDoSestavDTO(), QStringLiteral("11,13"));
}

TEST(RegenerationTable, RemainingPercentStaysInRange)
{
    // At age 10 no age of the series 1, 11, 21 has been passed, so the product is empty and the
    // full 100 remains.
    EXPECT_DOUBLE_EQ(ComputeRemainingPercent(10, 100, 20), 100.0);
    const double r = ComputeRemainingPercent(200, 100, 20);
    EXPECT_GE(r, 0.0);
    EXPECT_LE(r, 100.0);
    // Once one factor is 1 - 100/100 = 0 the product stays 0 for higher ages, which is why an
    // exact comparison is possible here.
    EXPECT_DOUBLE_EQ(r, 0.0);  // a row of 100 % is reached
    // The near-extreme ages make sure that the arithmetic on age and rotation neither overflows
    // nor leads outside the table; the result must still be a percentage.
    for (int vek : {-2147483647, 0, 50, 2147483647}) {
        const int p = RegenerationFellingPercent(vek, 100, 30);
        EXPECT_GE(p, 0);
        EXPECT_LE(p, 100);
    }
}

TEST(Probirka, PercentByAge)
{
    TProbirkaPhs p;
    // Class i holds 10 * i, so each expected value below tells directly which classes were used.
    for (int i = 0; i < 19; ++i) p.m_c.FProcTV[i] = 10 * (i + 1);
    // Age 12 lies two years past 10, the end of the first class, in a class five years wide: 10 +
    // (20 - 10) * 2 / 5 = 14.
    EXPECT_EQ(p.ProcTVPodleVeku(12), 14);
    // Below the first class there is nothing to interpolate from, so its own value 10 is returned.
    EXPECT_EQ(p.ProcTVPodleVeku(3), 10);
    EXPECT_EQ(p.ProcTVPodleVeku(100), 190);
    // Far beyond the last class the value stays at 190 instead of growing along the slope.
    EXPECT_EQ(p.ProcTVPodleVeku(300), 190);
    // The index is clamped, not rejected: -4 reads class 1 and 40 reads class 19.
    EXPECT_EQ(p.GetProcTV(-4), 10);
    EXPECT_EQ(p.GetProcTV(40), 190);
    EXPECT_EQ(p.GetPropertyLongIntByName(QStringLiteral("ProcTV19")), 190);
    // The largest int goes through the other age lookup too, where adding to the age before
    // limiting it would overflow.
    EXPECT_EQ(p.ProcTVPodleVekuPostaru(2147483647), 190);
}

// Feeds the reader a table in the older layout, held by a query that has no connection, and checks
// the mapping of its first and last percentage fields.
TEST(Probirka, OlderTableFieldsAreRead)
{
    auto q = std::make_unique<TQuery>();
    // There is no ProcTV1 among the fields, and that absence is what sends FillProbirkaFromTable
    // to the older names. Proc06_10 fills class 1 and Proc96_100 class 19. The percentages are
    // text fields here, so a value that is no number can be stored.
    q->SetFieldDefs({{QStringLiteral("DREVINA"), TFieldType::ftString, 20},
        {QStringLiteral("Proc06_10"), TFieldType::ftString, 4},
        {QStringLiteral("Proc96_100"), TFieldType::ftString, 4}});
    q->CreateTable();
    q->Append();
    q->Fields(0).SetAsString(QStringLiteral("SM,JD"));
    q->Fields(1).SetAsString(QStringLiteral("12"));
    q->Fields(2).SetAsString(QStringLiteral("x"));
    q->Post();
    TProbirkaPhsMN set;
    FillProbirkaFromTable(*q, &set);
    ASSERT_EQ(set.Count(), 1);
    auto* p = dynamic_cast<TProbirkaPhs*>(set.Get(0));
    // The name is built from the whole DREVINA text, comma included, while obsahujeDrevinu below
    // looks for a single species in that list.
    EXPECT_EQ(p->GetName(), QStringLiteral("ProbirkaPhs SM,JD"));
    EXPECT_EQ(p->GetProcTV(1), 12);
    EXPECT_EQ(p->GetProcTV(19), 0);
    EXPECT_TRUE(p->obsahujeDrevinu(QStringLiteral("JD")));
}

// Each lookup removes blanks and ignores case, then tries ever shorter forms of the code, so the
// order of the attempts decides which column wins.
TEST(ForestTypeColumns, FallsBackToShorterCodes)
{
    TLesTypPhsMN set;
    auto* row = new TLesTypPhs();
    row->SetSloupec(4, QStringLiteral("5B"));
    row->SetSloupec(7, QStringLiteral("5be"));
    set.AddElement(row);
    // Although "5B" in column 4 would match too, the form made of the first two characters and the
    // fourth is tried before it.
    EXPECT_EQ(set.CisloSloupeckuDleLT(QStringLiteral("5 b1e")), 7);  // 5B1E missing, 5BE found
    // With three characters there is no fourth one to use, so the search ends at the first two.
    EXPECT_EQ(set.CisloSloupeckuDleLT(QStringLiteral("5B1")), 4);    // 5B1 missing, 5B found
    EXPECT_EQ(set.CisloSloupeckuDleLT(QStringLiteral("6C")), -1);
    // Ignoring case belongs to the search only: the cell keeps "5be" as written. The number in the
    // property name is the zero-based column.
    EXPECT_EQ(row->GetPropertyStringByName(QStringLiteral("SlLesTyp7")), QStringLiteral("5be"));
}

TEST(MatrixRows, NearestLeftSetAndRowNumber)
{
    THospSoubPhsMN set;
    auto* r = new THospSoubPhs();
    r->m_c.FCisRad1 = 3;
    r->SetSloupec(1, QStringLiteral("41"));
    // A cell of blanks must count as not filled, otherwise the search from column 3 would stop
    // here and return the blanks.
    r->SetSloupec(2, QStringLiteral("  "));
    set.AddElement(r);
    EXPECT_EQ(r->nejblizsiLevyHS(3), QStringLiteral("41"));
    // Column 0 is empty and has nothing to its left, so the search ends without a set.
    EXPECT_EQ(r->nejblizsiLevyHS(0), QString());
    // Columns just outside 0..35 give an empty text and do not start the search from the nearest
    // valid column.
    EXPECT_EQ(r->nejblizsiLevyHS(36), QString());
    EXPECT_EQ(r->nejblizsiLevyHS(-1), QString());
    // The result is the index of the row in the set, not its CisRad1.
    EXPECT_EQ(set.radekDleCisRadku(3), 0);
    EXPECT_EQ(set.radekDleCisRadku(4), -1);
}

// Writes protection codes through the published properties, where the write rules sit; a refused
// value leaves the old one in place and shows a message, which the headless UI records instead of
// opening a window.
TEST(DrKtgPhs, ProtectionWriteRules)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    TDrKtgPhs r;
    // The literal is 2 / 5 with a backslash at its end; blanks and the backslash are dropped on
    // writing and no message appears.
    r.SetPropertyStringByName(QStringLiteral("EVLphs"), QStringLiteral("2 / 5\\"));
    EXPECT_EQ(r.GetPropertyStringByName(QStringLiteral("EVLphs")), QStringLiteral("2/5"));
    r.SetPropertyStringByName(QStringLiteral("PPphs"), QStringLiteral("v"));
    // "x1" is neither a number nor V, so the V stored just before must survive, already in upper
    // case.
    r.SetPropertyStringByName(QStringLiteral("PPphs"), QStringLiteral("x1"));
    EXPECT_EQ(r.GetPropertyStringByName(QStringLiteral("PPphs")), QStringLiteral("V"));
    const auto msgs = ui.interactions(dx::ui::Interaction::Kind::Message);
    // One message in total means that the accepted writes above were silent. The assertion also
    // guards the index used on the next line.
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].text, QStringLiteral("PP může být jen číslo nebo písmeno \"V\"."));
    // This property does accept numbers split by a slash, so it is the letter part that gets
    // refused, and the message names the wider rule.
    r.SetPropertyStringByName(QStringLiteral("NPRphs"), QStringLiteral("1/a"));
    EXPECT_EQ(ui.interactions(dx::ui::Interaction::Kind::Message).back().text,
        QStringLiteral("NPR může být jen číslo, čísla oddělená lomítkem nebo písmeno \"V\"."));
    // The column itself starts at 0; reading it through the property gives 50 while nothing has
    // been set.
    EXPECT_EQ(r.GetPropertyLongIntByName(QStringLiteral("MinProcento")), 50);

    // The cell is set directly, past the write rules, so the blanks stay in the list and the
    // lookup has to cope with them.
    r.m_texts.Set(TDrKtgPhs::kZkrDrev, QStringLiteral("BK, JD ,SM"));
    EXPECT_TRUE(r.obsahujeDrevinu(QStringLiteral("JD"), false));
    // The second argument selects the list that is searched. With true, kZkrDrev does not count,
    // so the species is not found.
    EXPECT_FALSE(r.obsahujeDrevinu(QStringLiteral("JD"), true));
}

TEST(DrKtgPhsMN, TogetherFlag)
{
    TDrKtgPhsMN s;
    EXPECT_TRUE(s.KTGaZvlStDohromady());
    // The flag is kept as a number, 3 for together and 2 for apart. Writing the text "False" to
    // one property must be visible as 2 through the other.
    s.SetPropertyStringByName(QStringLiteral("KTGaZvlStDohromady"), QStringLiteral("False"));
    EXPECT_EQ(s.GetPropertyLongIntByName(QStringLiteral("iKTGaZvlStDohromady")), 2);
}

TEST(SmallRules, CommaListAndSetCodes)
{
    EXPECT_TRUE(IsInCommaList(QStringLiteral("BK, JD ,SM"), QStringLiteral("JD")));
    // Blanks are removed from the list only; the item is compared as given, so a leading blank
    // makes it differ.
    EXPECT_FALSE(IsInCommaList(QStringLiteral("BK,JD"), QStringLiteral(" JD")));
    // Splitting an empty text still yields one empty part, which would equal the empty item; the
    // rule for an empty list has to come first.
    EXPECT_FALSE(IsInCommaList(QString(), QString()));
    // 442 div 10 is 44, an even number, so it becomes 45, while 453 already gives the odd 45.
    EXPECT_EQ(HSCodeToBaseCilHS(QStringLiteral("442")), 45);
    EXPECT_EQ(HSCodeToBaseCilHS(QStringLiteral("453")), 45);
    // A code of one digit and a code without digits both reduce to 0, which is even and therefore
    // becomes 1.
    EXPECT_EQ(HSCodeToBaseCilHS(QStringLiteral("7")), 1);
    EXPECT_EQ(HSCodeToBaseCilHS(QStringLiteral("xx")), 1);
    EXPECT_EQ(HSCodeDiv10(QStringLiteral("53")), 5);
    EXPECT_EQ(HSCodeLastDigit(QStringLiteral("53")), 3);
}

TEST(PhsIni, LayoutAndDefaults)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PHS.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Hosp_Kniha]\r\nOboustranne=ANO\r\nCislovat_od_strany=s12\r\nTisk_Majitele=ano\r\nJazyk="
            "nemecky\r\n");
    // The file is closed before it is read so that the buffered text has reached the disk.
    f.close();
    TObsahPhsIni o;
    o.NactiZIni(path);
    EXPECT_EQ(o.m_c.FlevaPrava, 3);
    EXPECT_EQ(ui.interactions(dx::ui::Interaction::Kind::Message).size(), 1u);
    // Only the digits of "s12" are used for the page number.
    EXPECT_EQ(o.m_c.FStrana1, 12);
    EXPECT_FALSE(o.m_c.FTisknoutMajitele);  // "ano" does not start with a capital A
    // This key is not in the file, so its default of true holds even though the section itself
    // exists.
    EXPECT_TRUE(o.m_c.Ft0vimisich);
    EXPECT_EQ(o.jazyk, nemecky);

    TObsahPhsIni missing;
    missing.NactiZIni(dir.filePath(QStringLiteral("none.ini")));
    EXPECT_EQ(missing.m_c.FlevaPrava, 0);  // the first key defaults to yes
}

// ---- the management-set table --------------------------------------------------------

QByteArray FileHash(const QString& path)
{
    // The hash covers every byte, so a change to a header or a counter shows as well, not just a
    // change to the rows.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Rows of TAB_HS straight from SQLite, without the table layer.
QStringList SqliteRows(const QString& path, QStringList* columns)
{
    QStringList out;
    sqlite3* db = nullptr;
    // The file is opened read-only so that looking at it cannot change it. EXPECT is used because
    // ASSERT would need a function that returns void.
    EXPECT_EQ(
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // Ordering by rowid gives the same sequence before and after the column is added, so the rows
    // can be compared by index.
    EXPECT_EQ(sqlite3_prepare_v2(db, "select * from TAB_HS order by rowid", -1, &st, nullptr), SQLITE_OK);
    if (columns)
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            *columns << QString::fromUtf8(sqlite3_column_name(st, i));
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList row;
        // SQLite returns a null pointer for a NULL value, which becomes an empty cell; NULL and
        // empty text therefore look alike in the result.
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
        out << row.join(QLatin1Char('|'));
    }
    // The statement must go first: sqlite3_close refuses to close a connection that still has one
    // open.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// Gives each test its own database file with a TAB_HS that lacks SEST_DTO, so one test cannot see
// a column another has added.
class SqliteTabHs : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("PHS.s3db"));
        TSqlConnection db(path);
        db.Open();
        db.ExecSQL(
            QStringLiteral("create table TAB_HS (CISLO_HS char(3), NAZEV_HS varchar(60), OBMYTI integer, "
                           "OBN_DOBA integer, POD_MEL_DR integer)"));
        // The third row has nothing but its number, which lets the tests see how NULL values are
        // read and whether they survive the change of the table.
        db.ExecSQL(
            QStringLiteral("insert into TAB_HS values ('41', 'živná', 100, 30, 20), ('45', 'kyselá', 110, "
                           "20, 25), ('01', NULL, NULL, NULL, NULL)"));
        // Closed here so that the tests start from a finished file when they take its hash.
        db.Close();
    }
    QTemporaryDir dir;
    QString path;
};

TEST_F(SqliteTabHs, ReadingWithoutColumnLeavesFileAndGivesA)
{
    // The hash is taken around a block of its own: set, query and connection are destroyed at its
    // end, so the second hash sees the file after the last possible write.
    const QByteArray before = FileHash(path);
    {
        TSqlConnection db(path);
        db.Open();
        TQuery q(&db);
        q.SetSQL(QStringLiteral("select * from TAB_HS"));
        TCisHsMN set;
        FillCisHsFromTable(q, &set);
        ASSERT_EQ(set.Count(), 3);
        auto* h = dynamic_cast<TCisHs*>(set.Get(0));
        EXPECT_EQ(h->GetName(), QStringLiteral("CiHS 41"));
        // FMZD comes from the table's column POD_MEL_DR.
        EXPECT_EQ(h->m_c.FMZD, 20);
        EXPECT_EQ(h->JdeDoSestavDTO(), QStringLiteral("A"));
        // Missing values give zeros, never garbage.
        auto* empty = dynamic_cast<TCisHs*>(set.Get(2));
        EXPECT_EQ(empty->m_c.FOBMYTI, 0);
        // Rotation and period of 0 give 0 * 10 + 1 = 1; the lower limit of 0 acts only on negative
        // results.
        EXPECT_EQ(empty->POC_OBNOVY(), 1);
    }
    EXPECT_EQ(FileHash(path), before);
}

TEST_F(SqliteTabHs, RefusedLeavesFileByteIdentical)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    // The answer is queued beforehand because the question is asked inside the call below.
    ui.queueYesNo(false);
    const QByteArray before = FileHash(path);
    {
        TSqlConnection db(path);
        db.Open();
        EXPECT_EQ(AddSestDtoColumnSqlite(db), TColumnAddResult::Refused);
    }
    EXPECT_EQ(ui.interactions(dx::ui::Interaction::Kind::AskAnoNe).size(), 1u);
    EXPECT_EQ(FileHash(path), before);
}

TEST_F(SqliteTabHs, AcceptedKeepsEveryRowAndValue)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    ui.queueYesNo(true);
    // The rows are read with plain SQLite before and after, so a mistake in the table layer cannot
    // hide itself.
    const QStringList before = SqliteRows(path, nullptr);
    {
        TSqlConnection db(path);
        db.Open();
        EXPECT_EQ(AddSestDtoColumnSqlite(db), TColumnAddResult::Added);
        // A second call finds the column and asks nothing.
        EXPECT_EQ(AddSestDtoColumnSqlite(db), TColumnAddResult::Present);
    }
    // Counts the questions of both calls together, so the second one must have returned before
    // asking.
    EXPECT_EQ(ui.interactions(dx::ui::Interaction::Kind::AskAnoNe).size(), 1u);
    QStringList columns;
    const QStringList after = SqliteRows(path, &columns);
    EXPECT_EQ(columns.last(), QStringLiteral("SEST_DTO"));
    ASSERT_EQ(after.size(), before.size());
    // An added column without a value shows as one more separator with nothing after it;
    // "45|kyselá|110|20|25" becomes the same text with "|" at its end.
    for (int i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i] + QLatin1Char('|'));
}

// Rows of a Paradox file straight from pxlib.
QStringList ParadoxRows(const QString& path, QStringList* columns)
{
    QStringList out;
    pxdoc_t* px = PX_new();
    EXPECT_GE(PX_open_file(px, QFile::encodeName(path).constData()), 0);
    // Alpha values are converted to UTF-8 on reading, which the fromUtf8 call below relies on.
    PX_set_targetencoding(px, "UTF-8");
    const int n = PX_get_num_fields(px);
    pxfield_t* pf = PX_get_fields(px);
    if (columns)
        for (int i = 0; i < n; ++i) *columns << QString::fromLatin1(pf[i].px_fname);
    // One buffer of the record size is reused for each record, so values have to be copied out
    // before the next read.
    std::vector<char> buf(size_t(PX_get_recordsize(px)));
    for (int r = 0; r < PX_get_num_records(px); ++r) {
        PX_get_record(px, r, buf.data());
        QStringList row;
        int off = 0;
        for (int i = 0; i < n; ++i) {
            char* p = buf.data() + off;
            // The offset moves on before the type is looked at, so a field of a type not handled
            // here still leaves the following ones aligned.
            off += pf[i].px_flen;
            if (pf[i].px_ftype == pxfAlpha) {
                char* v = nullptr;
                // Only a positive result means a value; null and error both give an empty cell.
                row << (PX_get_data_alpha(px, p, pf[i].px_flen, &v) > 0 ? QString::fromUtf8(v) : QString());
                // The text was allocated by the library and goes back through the document's own
                // free function.
                if (v) px->free(px, v);
            } else if (pf[i].px_ftype == pxfLong) {
                long v = 0;
                row << (PX_get_data_long(px, p, 4, &v) > 0 ? QString::number(v) : QString());
            } else {
                row << QStringLiteral("?");
            }
        }
        out << row.join(QLatin1Char('|'));
    }
    PX_close(px);
    PX_delete(px);
    return out;
}

// Files of the folder other than the table's own.
QStringList WorkingFiles(const QString& folder)
{
    QStringList out;
    // The table's own files, such as its index, are expected and skipped, but a name ending in
    // .bak counts as left behind even when it starts with the table's name.
    for (const QString& f : QDir(folder).entryList(QDir::Files))
        if (!f.startsWith(QLatin1String("TAB_HS."), Qt::CaseInsensitive) || f.endsWith(QLatin1String(".bak")))
            out << f;
    return out;
}

// The Paradox counterpart of the SQLite fixture: a fresh folder with a keyed table of three rows
// that lacks SEST_DTO.
class ParadoxTabHs : public ::testing::Test {
protected:
    void SetUp() override
    {
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName(QStringLiteral("TAB_HS.DB"));
        t.SetFieldDefs({{QStringLiteral("CISLO_HS"), TFieldType::ftString, 3},
            {QStringLiteral("NAZEV_HS"), TFieldType::ftString, 40},
            {QStringLiteral("OBMYTI"), TFieldType::ftInteger, 0}});
        // The primary key adds an index to the table, so rewriting it has to deal with more than
        // the data file.
        t.CreateTable({{QString(), QStringLiteral("CISLO_HS"), ixPrimary, QString()}});
        t.Open();
        // The accented names show whether the text encoding survives the rewriting, and the empty
        // values of the last row whether nulls do.
        const QVariantList rows[] = {{QStringLiteral("01"), QStringLiteral("exponovaná"), 120},
            {QStringLiteral("41"), QStringLiteral("živná"), 100},
            {QStringLiteral("45"), QVariant(), QVariant()}};
        for (const QVariantList& r : rows) {
            t.Append();
            for (int i = 0; i < 3; ++i) t.Fields(i).SetValue(r[i]);
            t.Post();
        }
        t.Close();
        path = QDir(dir.path()).filePath(QStringLiteral("TAB_HS.DB"));
    }
    QTemporaryDir dir;
    QString path;
};

TEST_F(ParadoxTabHs, RefusedLeavesFileByteIdentical)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    ui.queueYesNo(false);
    const QByteArray before = FileHash(path);
    EXPECT_EQ(AddSestDtoColumnParadox(dir.path()), TColumnAddResult::Refused);
    EXPECT_EQ(FileHash(path), before);
    // Refusing must come before any copy is made, or at least leave none in the folder.
    EXPECT_EQ(WorkingFiles(dir.path()), QStringList());
}

TEST_F(ParadoxTabHs, AcceptedKeepsEveryRowAndValue)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    ui.queueYesNo(true);
    const QStringList before = ParadoxRows(path, nullptr);
    // Makes sure that there is something to compare; two empty lists would pass the checks below.
    ASSERT_EQ(before.size(), 3);
    EXPECT_EQ(AddSestDtoColumnParadox(dir.path()), TColumnAddResult::Added);
    QStringList columns;
    const QStringList after = ParadoxRows(path, &columns);
    EXPECT_EQ(columns.last(), QStringLiteral("SEST_DTO"));
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i] + QLatin1Char('|'));
    // No working files are left behind.
    EXPECT_EQ(WorkingFiles(dir.path()), QStringList());
    // One answer was queued and has been used, so this call has to find the new column by itself.
    EXPECT_EQ(AddSestDtoColumnParadox(dir.path()), TColumnAddResult::Present);
}

}  // namespace

// ---- the storeys' lookups in the unit's management-set list ----

namespace {

TEST(CisHs, StoreyLooksItsManagementSetUpInTheUnitsList)
{
    // The record classes are registered before the tree of units, stands and storeys is built from
    // them.
    RegisterForestRecordClasses();
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    auto lhc = std::make_unique<TLHC>();
    auto* kavra = new TCiselKavra();
    kavra->SetName(QStringLiteral("CiselKavra"));
    lhc->AddElement(kavra);
    struct Row {
        const char *cislo, *nazev, *dto, *povTez, *odvoz;
    };
    // The two sets differ in each looked-up value, so an answer taken from the wrong one is
    // noticed.
    const Row rows[] = {{"21", "soubor 21", "A", "A", "I"}, {"45", "soubor 45", "N", "N", "D"}};
    for (const Row& r : rows) {
        auto* h = new TCisHs();
        h->SetPropertyStringByName(QStringLiteral("CISLO_HS"), QString::fromUtf8(r.cislo));
        h->SetPropertyStringByName(QStringLiteral("NAZEV_HS"), QString::fromUtf8(r.nazev));
        h->SetPropertyStringByName(QStringLiteral("JdeDoSestavDTO"), QString::fromUtf8(r.dto));
        h->SetPropertyStringByName(
            QStringLiteral("PovolenaTezbaPod80DleObmyti"), QString::fromUtf8(r.povTez));
        h->SetPropertyStringByName(QStringLiteral("ODVOZ_TEZ"), QString::fromUtf8(r.odvoz));
        kavra->cisHsMN()->AddElement(h);
    }
    // Each SetNovyPrvek makes the element that the next accessor returns, so the tree has to be
    // built from the top down.
    lhc->OddeleniMN()->SetNovyPrvek(QStringLiteral("1"));
    lhc->Oddeleni()->DilecMN()->SetNovyPrvek(QStringLiteral("a"));
    lhc->Oddeleni()->Dilec()->PorostMN()->SetNovyPrvek(QStringLiteral("1"));
    TPorost* p = lhc->Oddeleni()->Dilec()->Porost();
    p->PorostniSkupinaMN()->SetNovyPrvek(QStringLiteral("1"));
    p->PorostniSkupina()->EtazMN()->SetNovyPrvek(QStringLiteral("1"));
    TEtaz* e = p->PorostniSkupina()->Etaz();
    e->DrevinaMN()->SetNovyPrvek(QStringLiteral("SM"));

    struct Case {
        const char *hs, *name;
        bool dto, felling;
        const char* odvoz;
    };
    // A set the list lacks: the lookup's failure text, the DTO reports,
    // felling allowed and the default transport "D".
    const Case cases[] = {{"21", "soubor 21", true, true, "I"}, {"45", "soubor 45", false, false, "D"},
        {"99", "*", true, true, "D"}};
    for (const Case& c : cases) {
        // Only the set number of the same storey changes between the cases, so the lookups must
        // follow it and not keep an earlier answer.
        e->Texts().Set(TEtaz_FHS, QString::fromUtf8(c.hs));
        EXPECT_EQ(e->GetPropertyStringByName(QStringLiteral("HS_nazev")), QString::fromUtf8(c.name)) << c.hs;
        EXPECT_EQ(HS_JdeDoSestavDTO(e), c.dto) << c.hs;
        EXPECT_EQ(PovolenaTezbaDleObmytiHS(e), c.felling) << c.hs;
        // The "D" of set 45 equals the default for a missing set; it is the "I" of set 21 that
        // proves the value is read from the list.
        EXPECT_EQ(ODVOZ_TEZzHS(e), QString::fromUtf8(c.odvoz)) << c.hs;
    }
    // The 2011 rule: the start of regeneration counts only where the set
    // allows felling below 80 by its rotation.
    lhc->FZpusobVyplneniPovinnehoMZD = dleKobranky2011;
    // Age 60 is past the start of regeneration at 50 but below 80, so the permission of the set
    // alone decides: 45 has "N" and gives false, 21 has "A" and gives true.
    e->m_c.FVEK = 60;
    e->m_c.FPOC_OBNOVY = 50;
    e->Texts().Set(TEtaz_FHS, QStringLiteral("45"));
    EXPECT_FALSE(MusiBytMZD(e));
    e->Texts().Set(TEtaz_FHS, QStringLiteral("21"));
    EXPECT_TRUE(MusiBytMZD(e));
}

}  // namespace
