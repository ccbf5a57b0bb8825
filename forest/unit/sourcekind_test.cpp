// Source-kind detection over folders made in the test: every kind, the
// order in which one kind wins over another, and folder and file names that
// would change the meaning of SQL or path text made of them.
#include "forest/unit/lesnicelek.h"

#include "forest/records/records.h"
#include "forest/storage/settings.h"
#include "platform/ini/inifile.h"
#include "platform/paths/paths.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using dx::tables::TFieldDef;
using dx::tables::TFieldType;

void Touch(const QString& path, const QByteArray& content = {})
{
    // Parent folders are made first, because QFile does not create them; cases can therefore name
    // files in folders that do not exist yet.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A failed assertion leaves only this helper. The test goes on with the file missing, so this
    // message should be read before any later mismatch.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

void MakeParadox(const QString& folder, const QString& file, const std::vector<TFieldDef>& fields,
    const std::vector<QVariant>& row = {})
{
    QDir().mkpath(folder);
    dx::tables::TTable t;
    t.SetDatabaseName(folder);
    t.SetTableName(file);
    t.SetFieldDefs(fields);
    // The first field given becomes the primary key, so fields must not be empty; front() on an
    // empty vector is undefined.
    t.CreateTable({dx::tables::TIndexDef {QString(), fields.front().Name, dx::tables::ixPrimary, QString()}});
    if (row.empty()) return;
    t.Open();
    t.Append();
    // Values go in by position, so a row must follow the order of fields and must not be longer
    // than it. With an empty row the function has already returned, leaving a table with no
    // records.
    for (size_t i = 0; i < row.size(); ++i) t.Fields(int(i)).SetValue(row[i]);
    t.Post();
}

TFieldDef I(const char* n) { return {QLatin1String(n), TFieldType::ftInteger, 0, false}; }
TFieldDef S(const char* n, int size) { return {QLatin1String(n), TFieldType::ftString, size, false}; }

// A Paradox unit: OST_POZ.DB, LHC.DB (with LHC_PN_PRO for the 1998 layout)
// and ETAZ.DB (with PODIL_ET from 2011 on).
void MakeParadoxUnit(
    const QString& folder, bool layout98, bool podilEt, const QString& lhcKod = QStringLiteral("60 1000"))
{
    MakeParadox(folder, QStringLiteral("OST_POZ.DB"), {I("ID"), I("VAZBA")});
    // The unit number is stored as text with a blank in it: the default 60 1000 is expected back
    // from detection as 601000.
    std::vector<TFieldDef> lhc = {I("ID"), S("LHC_KOD", 10)};
    // This column alone makes the difference between the two layouts: with it the unit is found as
    // vyr98, without it as vyr97.
    if (layout98) lhc.push_back(I("LHC_PN_PRO"));
    // The row must have as many values as there are fields, three with LHC_PN_PRO and two without.
    MakeParadox(folder, QStringLiteral("LHC.DB"), lhc,
        layout98 ? std::vector<QVariant> {1, lhcKod, 0} : std::vector<QVariant> {1, lhcKod});
    std::vector<TFieldDef> etaz = {I("ID"), I("VAZBA")};
    // Leaving this column out of a 1998 layout makes detection refuse the folder unless older data
    // are accepted; the 1997 layout is found either way.
    if (podilEt) etaz.push_back(I("PODIL_ET"));
    MakeParadox(folder, QStringLiteral("ETAZ.DB"), etaz);
}

// An exchange data file whose header names the items.
QByteArray ExchangeHeader(const QStringList& items)
{
    // The item count precedes the names. For ODD and POR the lines are a semicolon, a comma, 2,
    // ODD, POR and 0, each ended by CR LF.
    QByteArray b = ";\r\n,\r\n" + QByteArray::number(items.size()) + "\r\n";
    for (const QString& i : items) b += i.toLatin1() + "\r\n";
    return b + "0\r\n";
}

// One folder to build and what detection must say of it. The kind and the number of messages are
// compared in every case, lhcKod and jmenoLite only for the kinds noted beside them, so a value
// given for another kind would go unchecked.
struct LayoutCase {
    const char* name;
    std::function<void(const QString& dir)> make;
    TTypDatLHP kind;
    qint32 lhcKod = 0;           // checked for LHP160, vyr97, vyr98
    const char* jmenoLite = "";  // checked for DBlite
    int messages = 0;
};

// Each name becomes the end of a test name, so it must be unique and made of letters, digits or
// underscores, or googletest rejects the suite.
const LayoutCase kLayouts[] = {
    {"EmptyFolder", [](const QString&) {}, NeniLHP},
    {"UnrelatedFiles",
        [](const QString& d) {
            Touch(d + "/readme.txt");
            // LHC.DB without OST_POZ.DB must be passed over silently: no kind and no message.
            Touch(d + "/LHC.DB");
        },
        NeniLHP},
    {"SqliteOnly", [](const QString& d) { Touch(d + "/601000.s3db"); }, DBlite, 0, "601000.s3db"},
    {"SqliteExtensionAnyCase", [](const QString& d) { Touch(d + "/Plan.S3DB"); }, DBlite, 0, "Plan.S3DB"},
    {"TwoSqliteFilesTakeTheFirstByName",
        [](const QString& d) {
            // Made in reverse order, so that a.s3db is chosen by its name and not because it was
            // created first.
            Touch(d + "/b.s3db");
            Touch(d + "/a.s3db");
        },
        DBlite, 0, "a.s3db"},
    {"SentenceFiles",
        [](const QString& d) {
            // The unit number is the part before the dot, and the V of the extension counts in
            // either letter case.
            Touch(d + "/123.01V");
            Touch(d + "/123.02v");
        },
        LHP160, 123},
    {"SentenceFilesOfTwoUnits",
        [](const QString& d) {
            // Two numbers in one folder still give a kind: the lower one, 123, is taken and one
            // message reports the other.
            Touch(d + "/123.01V");
            Touch(d + "/124.01V");
        },
        LHP160, 123, "", 1},
    {"NoSentenceFiles",
        [](const QString& d) {
            // Near misses, which must raise no message either: letters in place of the number, no
            // digits before the V, letters after the digits, and no number at all.
            Touch(d + "/ABC.01V");
            Touch(d + "/123.V");
            Touch(d + "/12and.01V");
            Touch(d + "/.01V");
        },
        NeniLHP},
    {"Exchange98WithoutPor",
        [](const QString& d) {
            Touch(d + "/PP.FST");
            // The header lacks POR, and that makes this the 1998 exchange; the two cases below
            // have POR and are told apart by KATALOG.FST.
            Touch(d + "/JP.FST", ExchangeHeader({"LHC_KOD", "ODD", "JP"}));
        },
        IsKvo98},
    {"Exchange99",
        [](const QString& d) {
            Touch(d + "/pp.fst");
            Touch(d + "/jp.fst", ExchangeHeader({"ODD", "POR"}));
            // 2000A is not 2000, so the folder stays with the 1999 kind. The lower-case names
            // above check that letter case is ignored.
            Touch(d + "/KATALOG.FST", "2000A\r\n");
        },
        IsKvo99a},
    {"Exchange2000",
        [](const QString& d) {
            Touch(d + "/PP.FST");
            Touch(d + "/JP.FST", ExchangeHeader({"ODD", "POR"}));
            // The first line counts without its surrounding blanks and the second line is ignored,
            // so this reads as 2000.
            Touch(d + "/KATALOG.FST", "  2000 \r\nx\r\n");
        },
        isKvo2000},
    {"ExchangeWinsOverSentenceFiles",
        [](const QString& d) {
            Touch(d + "/123.01V");
            Touch(d + "/PP.FST");
        },
        IsKvo98},
    {"Paradox98", [](const QString& d) { MakeParadoxUnit(d, true, true); }, vyr98, 601000},
    {"Paradox97", [](const QString& d) { MakeParadoxUnit(d, false, true, QStringLiteral("42")); }, vyr97, 42},
    // The storey column of 2011 is the 1998 set's: the older set is found
    // without it.
    {"Paradox97WithoutStoreyShare",
        [](const QString& d) { MakeParadoxUnit(d, false, false, QStringLiteral("43")); }, vyr97, 43},
    {"ParadoxBefore2011Refused", [](const QString& d) { MakeParadoxUnit(d, true, false); }, NeniLHP, 0, "",
        1},
    {"ParadoxWinsOverExchangeAndSqlite",
        [](const QString& d) {
            // Paradox, exchange and SQLite data lie together here; vyr98 must win because its row
            // stands first in the driver table.
            Touch(d + "/PP.FST");
            Touch(d + "/x.s3db");
            MakeParadoxUnit(d, true, true);
        },
        vyr98, 601000},
    {"OstPozWithoutUnitHeader", [](const QString& d) { Touch(d + "/OST_POZ.DB"); }, NeniLHP, 0, "", 1},
    // A plan database that is a link to a file elsewhere is not the
    // folder's own: it is reported and never opened.
    {"SqlitePlanIsALink",
        [](const QString& d) {
            // The target lies beside the unit folder, so the link is the only plan file that the
            // folder itself shows.
            Touch(d + "/../elsewhere/601000.s3db");
            ASSERT_TRUE(QFile::link(d + "/../elsewhere/601000.s3db", d + "/601000.s3db"));
        },
        NeniLHP, 0, "", 1},
    {"SqlitePlanLinkBesideARealOne",
        [](const QString& d) {
            Touch(d + "/../elsewhere/a.s3db");
            ASSERT_TRUE(QFile::link(d + "/../elsewhere/a.s3db", d + "/a.s3db"));
            // The link sorts before the real file, so taking the first name without checking for
            // links would give a.s3db. The expected result is b.s3db, with one message for the
            // link.
            Touch(d + "/b.s3db");
        },
        DBlite, 0, "b.s3db", 1},
    // Names that would change the meaning of SQL or path text made of them.
    {"HostileSqliteName", [](const QString& d) { Touch(d + "/x'; drop table lhc; --\".s3db"); }, DBlite, 0,
        "x'; drop table lhc; --\".s3db"},
    {"HostileNamesBesideParadox",
        [](const QString& d) {
            // Neither this name nor 12and.01V may add a message or disturb the Paradox claim: the
            // case expects vyr98 and no messages.
            Touch(d + "/'; DELETE FROM LHC; .DB");
            Touch(d + "/12and.01V");
            MakeParadoxUnit(d, true, true);
        },
        vyr98, 601000},
};

// Serves both the parameterised test and the plain ones below; the plain ones must not call
// GetParam, which has no value there. The members are built in order and destroyed in reverse, so
// m_scope is gone before the m_ui it refers to.
class SourceKind : public ::testing::TestWithParam<LayoutCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        // Moves the writable root into the temporary folder of this test. TearDown resets it while
        // that folder still exists, so no later test is left with a root that was deleted.
        dx::paths::setWritableRoot(m_tmp.filePath(QStringLiteral("root")));
        RegisterForestUnitClasses();
    }
    void TearDown() override { dx::paths::setWritableRoot(QString()); }
    QTemporaryDir m_tmp;
    dx::ui::HeadlessUi m_ui;
    dx::ui::ScopedUi m_scope {m_ui};
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// LayoutCase; without it a failing case would be printed as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

TEST_P(SourceKind, OfFolderLayout)
{
    const LayoutCase& c = GetParam();
    // The folder's own name is hostile too: quotes, a semicolon, "..".
    const QString dir = m_tmp.filePath(QStringLiteral("a'b; \"c\" 12and/unit"));
    // Made before the case runs, because EmptyFolder creates nothing and the link cases reach
    // their target through dir/.., which needs dir to exist.
    QDir().mkpath(dir);
    c.make(dir);
    // Older Paradox data are not accepted here, and ParadoxBefore2011Refused depends on that.
    const TZjistenyZdroj found = DetectSourceKind(dir, false);
    EXPECT_EQ(found.kind, c.kind);
    EXPECT_EQ(found.messages.size(), c.messages) << found.messages.join(QLatin1Char('|')).toStdString();
    if (c.kind == LHP160 || c.kind == vyr97 || c.kind == vyr98) {
        EXPECT_EQ(found.lhcKod, c.lhcKod);
    }
    if (c.kind == DBlite) {
        EXPECT_EQ(found.jmenoLite, QString::fromUtf8(c.jmenoLite));
    }

    // The same through a path with "..", surrounding blanks and a trailing
    // separator.
    const QString roundabout
        = QStringLiteral("  ") + m_tmp.filePath(QStringLiteral("a'b; \"c\" 12and/x/../unit/"));
    // The x folder must exist, since a file system may resolve x/.. only through a real directory.
    QDir().mkpath(m_tmp.filePath(QStringLiteral("a'b; \"c\" 12and/x")));
    EXPECT_EQ(DetectSourceKind(roundabout, false).kind, c.kind);
    // Nothing in the folder was changed by looking at it.
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/lhc"))) << "a table was made";
}

// The generator turns the case name into the test name, as in
// Layouts/SourceKind.OfFolderLayout/SqliteOnly, so a single layout can be run with a filter.
INSTANTIATE_TEST_SUITE_P(Layouts, SourceKind, ::testing::ValuesIn(kLayouts),
    [](const ::testing::TestParamInfo<LayoutCase>& i) { return std::string(i.param.name); });

TEST_F(SourceKind, TwoUnitsOfSentenceFilesNameBothNumbers)
{
    const QString dir = m_tmp.filePath(QStringLiteral("lhp"));
    Touch(dir + "/123.01V");
    Touch(dir + "/124.01V");
    const TZjistenyZdroj found = DetectSourceKind(dir, false);
    // This has to be an assertion that stops the test, because first() below must not be called on
    // an empty list.
    ASSERT_EQ(found.messages.size(), 1);
    EXPECT_EQ(found.messages.first(),
        QString::fromUtf8("V adresáři ") + dir
            + QString::fromUtf8("jsou data lhc č.123 i lhc č.124. Načítám pouze lhc č.123 ."));
}

TEST_F(SourceKind, OldParadoxLayoutAcceptedWhenAllowed)
{
    const QString dir = m_tmp.filePath(QStringLiteral("old"));
    // The same layout that ParadoxBefore2011Refused expects to be refused; only the second
    // argument of DetectSourceKind differs.
    MakeParadoxUnit(dir, true, false);
    EXPECT_EQ(DetectSourceKind(dir, true).kind, vyr98);
}

TEST_F(SourceKind, ServerNames)
{
    // These texts name servers and no folder is made for them. Surrounding blanks and a trailing
    // backslash are dropped, but letter case counts: alias is not ALIAS.
    EXPECT_EQ(DetectSourceKind(QStringLiteral("ALIAS"), false).kind, OraIDC);
    EXPECT_EQ(DetectSourceKind(QStringLiteral(" ALIAS\\"), false).kind, OraIDC);
    EXPECT_EQ(DetectSourceKind(QStringLiteral("alias"), false).kind, NeniLHP);
    EXPECT_EQ(DetectSourceKind(QStringLiteral("db QVT-Oracle 1"), false).kind, OraQVT);
}

// Needs no folder or fixture, as the names come from the driver table. It has a suite name of its
// own because googletest does not allow TEST and TEST_F to share one.
TEST(SourceKindNames, DisplayNames)
{
    EXPECT_EQ(TypDatLHPNazev(vyr98), QStringLiteral("Vyr98"));
    EXPECT_EQ(TypDatLHPNazev(IsKvo99a), QStringLiteral("IsKvo99"));
    EXPECT_EQ(TypDatLHPNazev(isKvo2000), QStringLiteral("IsKvo2000"));
    EXPECT_EQ(TypDatLHPNazev(NeniLHP), QStringLiteral("NeniLHP"));
    for (TTypDatLHP k : {vyr99, OraQVT, DBlite}) EXPECT_TRUE(TypDatLHPNazev(k).isEmpty());
}

// Detection on the data set: the kind, folders and dvx.ini; a folder with
// nothing known changes nothing; the program-wide data kind stays.
TEST_F(SourceKind, DataSetRecordsTheFolderAndWritesDvxIni)
{
    const QString lite = m_tmp.filePath(QStringLiteral("lite"));
    Touch(lite + "/plan.s3db");
    const QString p98 = m_tmp.filePath(QStringLiteral("p98"));
    MakeParadoxUnit(p98, true, true);
    const TTypDatLHP global = GlobalniTypDatLHP();
    // This flag is program-wide and outlives the data sets, so it is cleared before the checks and
    // again at the end for the tests that follow.
    SetBezDotazuNaAdresar(false);

    TLesniCelek a;
    // The trailing slash is there on purpose: the data set and the ini file must both hold the
    // folder without it.
    a.NajdiTypDatLHP(false, lite + QStringLiteral("/"), true, false, true, false);
    EXPECT_EQ(a.TypDatLHP(), DBlite);
    EXPECT_EQ(a.jmenoLite(), QStringLiteral("plan.s3db"));
    EXPECT_EQ(a.adresarObecnychDatLHP(), lite);
    EXPECT_TRUE(a.TypDatLHP_nazev().isEmpty());
    dx::ini::TIniFile ini(DvxIniPath());
    EXPECT_EQ(ini.ReadString(QStringLiteral("DATABASE"), QStringLiteral("DATA_OBECNE"), QString()), lite);
    // DATA is written only for kinds with tableFolder, which SQLite lacks.
    EXPECT_TRUE(ini.ReadString(QStringLiteral("DATABASE"), QStringLiteral("DATA"), QString()).isEmpty());

    TLesniCelek b;
    // The last argument sends the folder to DataNacist instead of DATA_OBECNE, and the false for
    // mazatMANAGER sets the no-question flag checked below.
    b.NajdiTypDatLHP(false, p98, false, false, true, true);
    EXPECT_EQ(b.TypDatLHP(), vyr98);
    EXPECT_EQ(b.LHC()->m_c.FLHC_KOD, 601000);
    EXPECT_EQ(b.TypDatLHP_nazev(), QStringLiteral("Vyr98"));
    EXPECT_TRUE(BezDotazuNaAdresar());  // without mazatMANAGER
    dx::ini::TIniFile ini2(DvxIniPath());
    EXPECT_EQ(ini2.ReadString(QStringLiteral("DATABASE"), QStringLiteral("DataNacist"), QString()),
        QStringLiteral("PATH=") + p98);
    EXPECT_EQ(GlobalniTypDatLHP(), global);

    // Nothing known, and a chooser that chooses nothing: nothing changes.
    TLesniCelek c;
    c.SetadresarObecnychDatLHP(QStringLiteral("before"));
    // The return for NeniLHP comes before the folder is stored, so the value set above must
    // survive.
    c.NajdiTypDatLHP(false, m_tmp.filePath(QStringLiteral("root")), true, false, true, false);
    EXPECT_EQ(c.TypDatLHP(), NeniLHP);
    EXPECT_EQ(c.adresarObecnychDatLHP(), QStringLiteral("before"));
    // With an empty folder and no Chooser set, kNothingChosen is used as the folder, which must
    // lead to no kind and no exception.
    c.NajdiTypDatLHP(false, QString(), true, false, true, false);
    EXPECT_EQ(c.TypDatLHP(), NeniLHP);
    int asked = 0;
    c.Chooser = [&](const QString&, const QString&, const QString&) {
        ++asked;
        return lite;
    };
    // An empty folder asks the chooser exactly once, and its answer is then detected like a folder
    // passed in.
    c.NajdiTypDatLHP(false, QString(), true, false, true, false);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(c.TypDatLHP(), DBlite);
    SetBezDotazuNaAdresar(false);
}

}  // namespace
