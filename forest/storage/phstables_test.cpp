// The per-unit code tables of the PHS database and the unit's code-list
// container: reading, writing back, and a write that fails halfway.
#include "forest/storage/phstables.h"

#include "forest/records/owners.h"
#include "forest/rules/codeitems.h"
#include "forest/rules/mgmtsetrules.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>

#include <gtest/gtest.h>

namespace {

using dx::tables::TSqlConnection;

// Each test gets its own folder and database file, so no rows carry over between tests. The member
// order matters: destruction runs backwards, so the connection goes before the folder that holds
// its file, and m_scope before the m_ui it refers to.
class PhsTables : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    dx::ui::HeadlessUi m_ui;
    dx::ui::ScopedUi m_scope {m_ui};
    TSqlConnection m_db;

    void SetUp() override
    {
        RegisterCodeItemClasses();
        m_db.SetDatabaseName(Path());
        m_db.Open();
        // One old row each stands in orgur1, orgur3, TAB_HS, OLH and MAJETKY, with texts that Fill
        // does not use, so a surviving old row can be told from a written one. The primary keys
        // matter as well: a repeated KOD is refused by the table itself. DrKtgPhs and HospSoubPHS
        // are not created, so reading also meets tables that are missing.
        for (const char* sql : {
                 "CREATE TABLE orgur1 (KOD TEXT NOT NULL PRIMARY KEY, POPIS TEXT)",
                 "CREATE TABLE orgur2 (KOD TEXT NOT NULL PRIMARY KEY, POPIS TEXT)",
                 "CREATE TABLE orgur3 (KOD TEXT NOT NULL PRIMARY KEY, POPIS TEXT)",
                 "CREATE TABLE MAJETKY (MAJ_KOD INTEGER NOT NULL PRIMARY KEY, MAJ_NAZ TEXT, MAJ_DRUH "
                 "INTEGER, OLH TEXT)",
                 "CREATE TABLE OLH (Kod TEXT NOT NULL PRIMARY KEY, POPIS TEXT, ICO_RC TEXT, OKR_URAD TEXT, "
                 "CIS_LIC TEXT, OLH TEXT, OLH_LIC TEXT)",
                 "CREATE TABLE TAB_HS (CISLO_HS TEXT NOT NULL PRIMARY KEY, NAZEV_HS TEXT, OBMYTI INTEGER, "
                 "OBN_DOBA INTEGER, POD_MEL_DR INTEGER, ODVOZ_TEZ TEXT, SEST_DTO TEXT)",
                 "CREATE TABLE LesTypPhs (SlLesTyp0 TEXT, SlLesTyp1 TEXT)",
                 "CREATE TABLE SpecPodHsPHS (UrciHS TEXT, PodminHS TEXT, MinZastoupHS TEXT)",
                 "INSERT INTO orgur1 VALUES ('1', 'Staré polesí')",
                 "INSERT INTO orgur3 VALUES ('9', 'Revír')",
                 "INSERT INTO TAB_HS (CISLO_HS, NAZEV_HS, OBMYTI) VALUES ('01', 'staré', 100)",
                 "INSERT INTO OLH (Kod, POPIS, ICO_RC) VALUES ('0', 'Starý hospodář', '777')",
                 "INSERT INTO MAJETKY (MAJ_KOD, MAJ_NAZ, MAJ_DRUH) VALUES (5, 'Starý majitel', 1)",
             })
            m_db.ExecSQL(QString::fromUtf8(sql));
    }
    QString Path() const { return m_dir.filePath(QStringLiteral("PHS.s3db")); }

    // Rows of a query as the sqlite3 tool prints them ("a|b"), read from
    // the file, not through this program's connection.
    QStringList Tool(const QString& sql) const
    {
        // Without the tool a marker line is returned instead of an empty list, so a comparison
        // with expected rows fails and names the cause.
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (tool.isEmpty()) return {QStringLiteral("<no sqlite3 tool>")};
        QProcess p;
        p.start(tool, {Path(), sql});
        p.waitForFinished();
        // The output ends with a line break, which would otherwise give an empty last row.
        return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    static TOrgUr* OrgUr(const char* kod, const char* popis)
    {
        auto* o = new TOrgUr();
        o->SetKod(QString::fromUtf8(kod));
        o->SetPopis(QString::fromUtf8(popis));
        return o;
    }
    static TOLH* Olh(const char* kod, const char* jmeno)
    {
        auto* o = new TOLH();
        o->m_texts.Set(TOLH::kKOD, QString::fromUtf8(kod));
        o->m_texts.Set(TOLH::kJMENO, QString::fromUtf8(jmeno));
        return o;
    }
    // The code is given as text, so a test can also make an owner whose code is no number.
    static Tmajetky* Owner(const char* kod, const char* druh, const char* nazev)
    {
        auto* m = new Tmajetky();
        m->SetText(Tmajetky::kMAJ_KOD_C, QString::fromUtf8(kod));
        m->SetText(Tmajetky::kMAJ_DRUH_C, QString::fromUtf8(druh));
        m->SetText(Tmajetky::kMAJ_NAZ_C, QString::fromUtf8(nazev));
        return m;
    }
    static TCisHs* Hs(const char* cislo, const char* nazev)
    {
        auto* hs = new TCisHs();
        hs->SetPropertyStringByName(QStringLiteral("CISLO_HS"), QString::fromUtf8(cislo));
        hs->SetPropertyStringByName(QStringLiteral("NAZEV_HS"), QString::fromUtf8(nazev));
        hs->SetPropertyStringByName(QStringLiteral("OBMYTI"), QStringLiteral("110"));
        return hs;
    }
    // A container holding what an import leaves behind.
    static void Fill(TCiselKavra& k)
    {
        // Each set carries one case. Of the managers 12, none and 4711, the second must get 0, the
        // lowest number the others leave free. Owner 101 stands twice, level 2 has a description
        // of blanks only, and OrgUr3MN stays empty so that the old rows of orgur3 must survive.
        k.cisHsMN()->AddElement(Hs("41", "kyselá"));
        k.cisHsMN()->AddElement(Hs("43", "přirozeně"));
        k.OrgUr1MN()->AddElement(OrgUr("1", "Lesní správa"));
        k.OrgUr1MN()->AddElement(OrgUr("2", "   "));
        k.OrgUr2MN()->AddElement(OrgUr("11", "Úsek"));
        k.OLHMN()->AddElement(Olh("12", "Novák"));
        k.OLHMN()->AddElement(Olh("", "Bez kódu"));
        k.OLHMN()->AddElement(Olh("4711", "Dvořák"));
        k.majetkyMN()->AddElement(Owner("101", "1", "Obec"));
        k.majetkyMN()->AddElement(Owner("101", "2", "Obec podruhé"));
        k.majetkyMN()->AddElement(Owner("102", "3", "Novák"));
    }
};

TEST_F(PhsTables, WrittenTablesKeepTheCodesAndReadBack)
{
    TCiselKavra k;
    Fill(k);
    WritePHSCiselnikyDB98VCL(k, m_db);

    // The manager's own code stays his code; the one without gets the
    // lowest number no manager uses.
    EXPECT_EQ(Tool(QStringLiteral("select Kod, POPIS, ICO_RC from OLH order by POPIS")),
        (QStringList {QString::fromUtf8("0|Bez kódu|0"), QString::fromUtf8("4711|Dvořák|4711"),
            QString::fromUtf8("12|Novák|12")}));
    // A description of blanks is written as "-", and the element says so too.
    EXPECT_EQ(Tool(QStringLiteral("select KOD, POPIS from orgur1 order by KOD")),
        (QStringList {QString::fromUtf8("1|Lesní správa"), QStringLiteral("2|-")}));
    // Index 1 is the level with code 2, the one whose description was three blanks.
    EXPECT_EQ(dynamic_cast<TKodPopis*>(k.OrgUr1MN()->Get(1))->Popis(), QStringLiteral("-"));
    // No third level in memory: the table keeps its rows.
    EXPECT_EQ(
        Tool(QStringLiteral("select KOD, POPIS from orgur3")), QStringList {QString::fromUtf8("9|Revír")});
    // Owners of one code give one row, the first owner's.
    EXPECT_EQ(Tool(QStringLiteral("select MAJ_KOD, MAJ_DRUH, MAJ_NAZ from MAJETKY order by MAJ_KOD")),
        (QStringList {QStringLiteral("101|1|Obec"), QString::fromUtf8("102|3|Novák")}));
    // The old set 01 must be gone. Hs sets no SEST_DTO, so the A in both rows is a default and not
    // a value of the fixture.
    EXPECT_EQ(
        Tool(QStringLiteral("select CISLO_HS, NAZEV_HS, OBMYTI, SEST_DTO from TAB_HS order by CISLO_HS")),
        (QStringList {QString::fromUtf8("41|kyselá|110|A"), QString::fromUtf8("43|přirozeně|110|A")}));

    // Read back into a fresh container.
    TCiselKavra back;
    ReadPHSCiselnikyDB98VCL(back, m_db);
    auto* olh = dynamic_cast<TOLH*>(back.OLHMN()->prvekDleJmena(QStringLiteral("4711")));
    // The next line dereferences the result, so the test has to stop here when the manager is not
    // found by its code.
    ASSERT_NE(olh, nullptr);
    EXPECT_EQ(olh->m_texts.Get(TOLH::kJMENO), QString::fromUtf8("Dvořák"));
    EXPECT_EQ(back.cisHsMN()->Count(), 2);
    EXPECT_EQ(back.OrgUr1MN()->Count(), 2);
    // The one level is the old row 9, which the write left alone.
    EXPECT_EQ(back.OrgUr3MN()->Count(), 1);
    ASSERT_EQ(back.CisSCHUMN()->Count(), 1);  // the row "Není SCHU"
}

// A failure while writing any table leaves every table as it was.
TEST_F(PhsTables, FailedWriteKeepsTheOldRows)
{
    const QStringList hsBefore = Tool(QStringLiteral("select * from TAB_HS"));
    const QStringList olhBefore = Tool(QStringLiteral("select * from OLH"));
    const QStringList orgBefore = Tool(QStringLiteral("select * from orgur1"));
    ASSERT_EQ(hsBefore.size(), 1);

    // One way to spoil a container that Fill has made writable; what names the case when an
    // expectation fails.
    struct Case {
        const char* what;
        std::function<void(TCiselKavra&)> damage;
    };
    // SQLite takes no text such as x1 in an INTEGER PRIMARY KEY, and the second 11 breaks the
    // primary key of orgur2. A repeated owner or management set would not do here, because those
    // are left out without an error.
    const Case cases[] = {
        // The last table cannot be written: everything before it goes back.
        {"owner code that is no number",
            [](TCiselKavra& k) { k.majetkyMN()->AddElement(Owner("x1", "1", "?")); }},
        {"organisational level of a repeated code",
            [](TCiselKavra& k) { k.OrgUr2MN()->AddElement(OrgUr("11", "znovu")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The container is new for each case, so the damage does not add up. The database is
        // shared on purpose: the second case relies on the first having left the old rows in
        // place.
        TCiselKavra k;
        Fill(k);
        c.damage(k);
        EXPECT_THROW(WritePHSCiselnikyDB98VCL(k, m_db), Exception);
        // The tool sees committed rows only. A transaction left open would also show it the old
        // tables, so the comparisons below could not reveal it.
        EXPECT_FALSE(m_db.InTransaction());
        EXPECT_EQ(Tool(QStringLiteral("select * from TAB_HS")), hsBefore);
        EXPECT_EQ(Tool(QStringLiteral("select * from OLH")), olhBefore);
        EXPECT_EQ(Tool(QStringLiteral("select * from orgur1")), orgBefore);
    }
    // A missing table fails the same way.
    m_db.ExecSQL(QStringLiteral("drop table MAJETKY"));
    // The container itself is sound this time, so the exception can come only from the dropped
    // table.
    TCiselKavra k;
    Fill(k);
    EXPECT_THROW(WritePHSCiselnikyDB98VCL(k, m_db), Exception);
    EXPECT_EQ(Tool(QStringLiteral("select * from TAB_HS")), hsBefore);
}

TEST_F(PhsTables, RowsCopyIntoLikeNamedProperties)
{
    m_db.ExecSQL(
        QStringLiteral("insert into LesTypPhs values (?, ?)"), {QStringLiteral("1A"), QStringLiteral("2B")});
    // The null in the second row shows that an empty column neither stops the load nor raises a
    // message.
    m_db.ExecSQL(QStringLiteral("insert into LesTypPhs values (?, ?)"), {QStringLiteral("3C"), QVariant()});
    TLesTypPhsMN set;
    dx::tables::TQuery q(&m_db);
    // NicTakoveho matches no property of the element and has to be passed over in silence, which
    // the check for no messages below confirms.
    q.SetSQL(QStringLiteral("select SlLesTyp0, SlLesTyp1, 'x' as NicTakoveho from LesTypPhs"));
    nactiKvrZLite(&set, q, QStringLiteral("fd_LesTypPhs"));
    ASSERT_EQ(set.Count(), 2);
    EXPECT_EQ(set.Get(0)->GetName(), QStringLiteral("LesTypPhs 0"));
    EXPECT_EQ(set.Get(1)->GetPropertyStringByName(QStringLiteral("SlLesTyp0")), QStringLiteral("3C"));
    EXPECT_TRUE(m_ui.interactions(dx::ui::Interaction::Kind::Message).empty());

    // A second load into the same set meets names it already holds: no
    // element is made and the copy reports it.
    nactiKvrZLite(&set, q, QStringLiteral("fd_LesTypPhs"));
    EXPECT_EQ(set.Count(), 2);
    const auto shown = m_ui.interactions(dx::ui::Interaction::Kind::Message);
    // front() on an empty list is undefined, so the test stops here when nothing was shown.
    ASSERT_FALSE(shown.empty());
    // Only the start is compared, because a trace of the columns reached follows it.
    EXPECT_TRUE(shown.front().text.startsWith(
        QStringLiteral("Nemohu načíst nactiRadekZLiteKavru tabulka:fd_LesTypPhs")));
}

TEST_F(PhsTables, ReadingToleratesMissingOptionalTables)
{
    m_db.ExecSQL(QStringLiteral("drop table orgur3"));
    // Three percentage columns are enough: the load must cope with a thinning table that lacks
    // others.
    m_db.ExecSQL(QStringLiteral("create table Probir (DREVINA TEXT, PODMINKA TEXT, Proc06_10 INTEGER, "
                                "Proc11_15 INTEGER, Proc96_100 INTEGER)"));
    m_db.ExecSQL(QStringLiteral("insert into Probir values (?, ?, ?, ?, ?)"),
        {QStringLiteral("SM"), QString(), 20, 15, 0});
    TCiselKavra k;
    ReadPHSCiselnikyDB98VCL(k, m_db);
    EXPECT_EQ(k.OrgUr1MN()->Count(), 1);
    EXPECT_EQ(k.OrgUr3MN()->Count(), 0);
    ASSERT_EQ(k.ProbirkaPhsMN()->Count(), 1);
    // 15 was stored in Proc11_15, so ProcTV2 is filled from a column whose name differs from its
    // own, unlike the copying by equal names tested above.
    EXPECT_EQ(k.ProbirkaPhsMN()->Get(0)->GetPropertyLongIntByName(QStringLiteral("ProcTV2")), 15);
    // The old manager row is read with its Kod as the code.
    ASSERT_EQ(k.OLHMN()->Count(), 1);
}

}  // namespace
