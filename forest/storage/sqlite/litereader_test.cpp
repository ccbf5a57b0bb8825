// Reading a unit from its SQLite plan database: the sample unit the build
// writes against what the sqlite3 tool says of it, small fixtures made from
// the plan schema for the walk's rules and for damaged data, and a large
// fixture for what reading one compartment costs.
#include "forest/storage/sqlite/litereader.h"

#include "forest/records/colourmarks.h"
#include "forest/records/records.h"
#include "forest/storage/plan/compartmentdump_test.h"
#include "forest/storage/sqlite/litefixture_test.h"
#include "forest/storage/sqlite/litemodule.h"
#include "forest/storage/sqlite/litesave.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <functional>

using dx::tables::TQuery;
using dx::tables::TSqlConnection;

namespace {

// Adjacent string literals are joined by the compiler, so the build has to define DX_SAMPLE_ROOT
// and DX_SAMPLE_UNIT as quoted strings. The result has no slash at its end, which CopyDir relies
// on when it cuts this prefix off a file's path.
QString SampleUnitDir() { return QStringLiteral(DX_SAMPLE_ROOT "/LHC/" DX_SAMPLE_UNIT); }
// The plan database bears the name of the unit's directory: for a unit U it is
// <root>/LHC/U/data/U.s3db. A change of DX_SAMPLE_UNIT therefore moves both parts of the path
// together.
QString SamplePlan() { return SampleUnitDir() + QStringLiteral("/data/" DX_SAMPLE_UNIT ".s3db"); }

// Gives the text of the plan schema that MakeSchemaPlan runs through ExecScript. When the file
// can't be opened the result is an empty string, from which ExecScript runs no statement, so the
// trouble shows at the fixture's first insert, which finds no table.
QString PlanSchema()
{
    QFile f(QStringLiteral(DX_PLAN_SCHEMA));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

// Runs every statement of a script (";" at a line's end closes one).
void ExecScript(TSqlConnection& c, const QString& script)
{
    // Gathers the lines of the statement being read. Text left here when the script ends without a
    // closing ";" is not run, so the last statement of a script needs its semicolon too.
    QString statement;
    for (const QString& line : script.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        // Drops a line that is a comment as a whole, so that a ";" at the end of such a comment
        // does not close a statement. A comment after SQL on the same line stays in the statement.
        if (t.startsWith(QLatin1String("--"))) continue;
        // The line break is kept because SQLite ends a "--" comment at it; without it, a comment
        // behind one column would swallow the lines joined after it.
        statement += line + QLatin1Char('\n');
        // The test looks at the trimmed line, so blanks after the ";" don't matter. Two statements
        // on one line go to ExecSQL together, and a ";" that closes a line inside a longer
        // statement would cut that statement in two.
        if (t.endsWith(QLatin1Char(';'))) {
            c.ExecSQL(statement);
            statement.clear();
        }
    }
}

// Copies a directory tree, file by file, for tests that must not write to the samples. The source
// path is given without a closing slash and the target should be new: QFile::copy doesn't
// overwrite a file that exists, and its result is not looked at here.
void CopyDir(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Swaps the leading directory: with from "/s/LHC/U" and the file "/s/LHC/U/data/U.s3db",
        // mid() leaves "/data/U.s3db", which is put behind the target directory.
        const QString target = to + file.mid(from.size());
        // QFile::copy doesn't make directories, so the one that holds the target is made first.
        // mkpath also makes the missing parents and is content with a directory that is already
        // there.
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

// A null set counts as empty. Add and RowIds can thus walk each level with a plain loop, without
// asking first whether a record has that set.
int Count(TLesniMnozina* set) { return set ? set->Count() : 0; }

// Records of a compartment by level, walked through the sets.
struct TCounts {
    // One counter for each table below the compartment: dil for dilec, por for porost, ps and etaz
    // for the tables of the same name, dr for drevina, zal for zalesneni, bzl for bezlesi, jp for
    // jine_poz, ost for ost_poz, ktg for prekryv and posk for poskoz.
    int dil = 0, por = 0, ps = 0, etaz = 0, dr = 0, zal = 0, bzl = 0, jp = 0, ost = 0, ktg = 0, posk = 0;
};
// Adds a compartment's records to the counters without resetting them, so that one TCounts can run
// over a whole unit and be compared with the row counts of its tables. The compartment itself must
// not be null; sets inside it may be.
void Add(TCounts& c, TOddeleni* odd)
{
    for (int i = 0; i < Count(odd->DilecMN()); ++i) {
        TDilec* d = odd->DilecMN()->At(i);
        ++c.dil;
        for (int j = 0; j < Count(d->PorostMN()); ++j) {
            TPorost* p = d->PorostMN()->At(j);
            ++c.por;
            // Sets without a level below them are taken by their size. Only records that have
            // further sets, such as stand groups, storeys and species, are walked one by one.
            c.bzl += Count(p->BezlesiMN());
            c.jp += Count(p->JinyPozemekMN());
            c.ost += Count(p->OstatniMN());
            c.ktg += Count(p->Kategorie1Mn());
            for (int k = 0; k < Count(p->PorostniSkupinaMN()); ++k) {
                TPorostniSkupina* g = p->PorostniSkupinaMN()->At(k);
                ++c.ps;
                for (int l = 0; l < Count(g->EtazMN()); ++l) {
                    TEtaz* e = g->EtazMN()->At(l);
                    ++c.etaz;
                    c.zal += Count(e->ZalesneniMN());
                    for (int m = 0; m < Count(e->DrevinaMN()); ++m) {
                        ++c.dr;
                        // Damage hangs under the species and not under the storey, so it is added
                        // up while the species are walked.
                        c.posk += Count(e->DrevinaMN()->At(m)->PoskozeniMN());
                    }
                }
            }
        }
    }
}

// Reads a property of a record by its name and gives it as text, so that it can be compared with
// what the sqlite3 tool prints. The name is looked up in the type information of the record's
// class, which lets a test reach values by their property name on any level.
QString Prop(TElement* e, const char* name)
{
    const TPropInfo* p = e->ClassType().Prop(QString::fromLatin1(name));
    // A misspelt or unreadable property gives a text that no stored value is expected to equal. An
    // empty string would pass unseen where a test expects an empty value.
    if (!p || !p->CanRead()) return QStringLiteral("<no property>");
    const TPropValue v = p->get(e);
    if (const qint64* i = std::get_if<qint64>(&v)) return QString::number(*i);
    // Fifteen significant digits are as many as a double is sure to carry from decimal text and
    // back. A value rounded to 1.234568 is thus printed as "1.234568" and turns into the same
    // double again, without digits such as 1.2345680000000001.
    if (const double* d = std::get_if<double>(&v)) return QString::number(*d, 'g', 15);
    return PropValueString(v);
}

}  // namespace

// Fixture for all tests here. The base class supplies the temporary paths, the helpers that run
// SQL, and m_ui, which records what the user would have been shown; this class adds filters over
// those records, a small plan built from the schema, and a read of its first compartment. Messages
// pile up within a test until m_ui.clear(), so a test that runs several cases has to clear them
// between the cases.
class LiteReaderTest : public LiteUnitTest {
protected:
    // Takes the texts of the recorded interactions that are messages and leaves out the other
    // kinds. The order of recording is kept, and DumpWithMessages depends on it, since its
    // expected texts fix the order of the messages as well.
    std::vector<QString> Messages() const
    {
        std::vector<QString> out;
        for (const auto& i : m_ui.interactions())
            if (i.kind == dx::ui::Interaction::Kind::Message) out.push_back(i.text);
        return out;
    }
    // Looks for a part of a message, not the whole, among everything recorded since the last
    // clear. It tells that something was said, not how often; the test of the missing table counts
    // by itself for that reason.
    bool SaidSomething(const QString& part) const
    {
        for (const QString& m : Messages())
            if (m.contains(part)) return true;
        return false;
    }
    // With nothing said the result is an empty string, so comparing it with QString() demands a
    // silent read and prints the unwanted messages when it fails.
    QString AllMessages() const
    {
        QStringList all;
        for (const QString& m : Messages()) all << m;
        return all.join(QStringLiteral(" | "));
    }

    // A plan database from the schema with one compartment:
    // ODD 5 / DIL a / POR 1 / PSK 1 / ETAZ 1 / species SM with one damage,
    // one barren land 3 and one afforestation row.
    QString MakeSchemaPlan(const QString& name = QStringLiteral("schema.s3db"))
    {
        const QString path = Path(name);
        TSqlConnection c(path);
        c.Open();
        ExecScript(c, PlanSchema());
        // The inserts go from parent to child, and VAZBA holds the ID of the parent row: 10 hangs
        // under 1, 20 under 10, then 30, 40, 50 and 60. Several values are there to be changed by
        // the read: the year 7, the text 'x2', the figure with eight decimals, and the mark
        // columns ending in _br. The tests name these IDs, so renumbering a row here means
        // changing them as well.
        for (const char* sql : {"insert into lhc (ID, LHC_KOD, LHC_NAZ, LHP_OD, MVYCH_DO40) values (1, "
                                "601000, 'Ukázka', '2020', 1.23456789)",
                 "insert into Oddeleni (ID, VAZBA, ODD, ODD_br) values (10, 1, 5, 2)",
                 "insert into dilec (ID, VAZBA, ODD, DIL) values (20, 10, 5, 'a')",
                 "insert into porost (ID, VAZBA, ODD, DIL, POR, MAJ_KOD, MAJ_DRUH, POR_br) values (30, 20, "
                 "5, 'a', '1', '7', 2, 5)",
                 "insert into ps (ID, VAZBA, PSK, PSK_P, TER_TYP) values (40, 30, '1', 2.5, '01')",
                 "insert into etaz (ID, VAZBA, ETAZ, VEK, Rok_zjisteni_zasoby, MZD) values (50, 40, '1', 60, "
                 "7, '')",
                 "insert into drevina (ID, VAZBA, DR_ZKR, ZAST, PROC_SOUS, ZAST_br) values (60, 50, 'SM', "
                 "70, 0, 42)",
                 "insert into poskoz (VAZBA, Druh_poskozeni, Stupen_poskozeni) values (60, 2, 1)",
                 "insert into zalesneni (ID, VAZBA, ZAL_DR, ZAL_DR_P, ZpZadZal) values (70, 50, 'BK', 40, "
                 "'x2')",
                 "insert into bezlesi (ID, VAZBA, BZL, BZL_P) values (80, 30, 3, 0.5)"})
            c.ExecSQL(QString::fromUtf8(sql));
        return path;
    }

    // Reads the compartment with the lowest number through a connection and a reader made for this
    // call. Both are gone when the caller looks at the result, so the records have to stand
    // without them. Exceptions from the reader pass through, which the test of damaged data uses.
    std::unique_ptr<TOddeleni> ReadFirst(const QString& plan, TVcetneBarev colours = VcetneBarvy1)
    {
        TSqlConnection c(plan);
        c.Open();
        TLiteReader reader(c, TEditionSettings());
        // Fetches the ID first because the short form of ReadCompartment takes a row ID and not a
        // compartment number. In the basic fixture this gives 10, the row with ODD 5.
        const qint64 id
            = c.ExecSQLScalar(QStringLiteral("select ID from Oddeleni order by ODD limit 1")).toLongLong();
        return reader.ReadCompartment(id, colours);
    }
};

// ---- the sample unit ---------------------------------------------------------------

TEST_F(LiteReaderTest, SampleCompartmentHoldsWhatSqlite3Reads)
{
    // Stops the test at once with the path in the message. Going on without the database would
    // give a row of failures that hide the one cause.
    ASSERT_TRUE(QFileInfo(SamplePlan()).isFile()) << "the build did not write " << SamplePlan().toStdString();
    TSqlConnection c(SamplePlan());
    // Must be set before Open, since it decides how the database is opened. The sample is shared
    // by several tests, and the read is thereby also shown to work without write access.
    c.SetReadOnly(true);
    c.Open();
    TLiteReader reader(c, TEditionSettings());
    TLHC unit;
    ASSERT_TRUE(reader.ReadHeader(unit));
    EXPECT_EQ(
        Prop(&unit, "LHC_KOD"), Sqlite3(SamplePlan(), QStringLiteral("select LHC_KOD from lhc")).value(0));
    EXPECT_EQ(
        Prop(&unit, "LHC_NAZ"), Sqlite3(SamplePlan(), QStringLiteral("select LHC_NAZ from lhc")).value(0));
    EXPECT_EQ(Prop(&unit, "PUVOD_DAT"), QStringLiteral("LITE"));

    // The expected values come from the sqlite3 tool and not from the connection under test, so a
    // fault in the table layer can't hide on both sides. Sorting by ID after ODD fixes which row
    // is taken when two rows share a number.
    const QString oddId
        = Sqlite3(SamplePlan(), QStringLiteral("select ID from Oddeleni order by ODD, ID limit 1")).value(0);
    auto odd = reader.ReadCompartment(oddId.toLongLong(), VcetneBarvy1);
    ASSERT_TRUE(odd);
    EXPECT_EQ(QString::number(odd->ODD()),
        Sqlite3(SamplePlan(), QStringLiteral("select ODD from Oddeleni where ID = ") + oddId).value(0));
    // RId is the ID of the plan row a record came from. The rest of the test leans on it: each
    // further value is looked up in its table by the record's own RId.
    EXPECT_EQ(odd->RId(), oddId.toInt());

    // The first stand group with a storey and a species, through its row IDs.
    TDilec* dil = odd->DilecMN()->At(0);
    ASSERT_TRUE(dil);
    TPorost* por = dil->PorostMN()->At(0);
    ASSERT_TRUE(por);
    // ifnull gives what the record is expected to hold for an empty column: an empty text for a
    // code such as MAJ_KOD, and zero for numbers such as VEK and ZAST further down.
    EXPECT_EQ(Prop(por, "MAJ_KOD"),
        Sqlite3(SamplePlan(),
            QStringLiteral("select ifnull(MAJ_KOD,'') from porost where ID = %1").arg(por->RId()))
            .value(0));
    EXPECT_EQ(Prop(por, "POR"),
        Sqlite3(SamplePlan(), QStringLiteral("select POR from porost where ID = %1").arg(por->RId()))
            .value(0));
    // Vazba is the link as read from the stand's row. It must equal the row ID of the
    // sub-compartment the stand was put under, which shows that the walk attached it to its real
    // parent.
    EXPECT_EQ(por->Vazba(), dil->RId());
    TPorostniSkupina* g = nullptr;
    // Stands without a stand group are allowed, so the search goes on until a group is found. The
    // second condition of the loop ends it at the first hit and keeps that group.
    for (int i = 0; i < dil->PorostMN()->Count() && !g; ++i)
        if (dil->PorostMN()->At(i)->PorostniSkupinaMN()->Count() > 0)
            g = dil->PorostMN()->At(i)->PorostniSkupinaMN()->At(0);
    ASSERT_TRUE(g);
    // Both sides are trimmed because the group's key can carry padding blanks; the dumps further
    // down show it as " 1 ".
    EXPECT_EQ(Prop(g, "PSK").trimmed(),
        Sqlite3(SamplePlan(), QStringLiteral("select trim(PSK) from ps where ID = %1").arg(g->RId()))
            .value(0));
    const double area
        = Sqlite3(SamplePlan(), QStringLiteral("select PSK_P from ps where ID = %1").arg(g->RId()))
              .value(0)
              .toDouble();
    // Rounding an area to two decimals moves it by at most 0.005. The tolerance of 0.006 lets that
    // through and still fails on a difference of one hundredth.
    EXPECT_NEAR(Prop(g, "Plocha").toDouble(), area, 0.006);
    // Makes sure there is a storey before the first one is taken; an ASSERT leaves the test here
    // instead of going on with a storey that isn't there.
    ASSERT_GT(g->EtazMN()->Count(), 0);
    TEtaz* e = g->EtazMN()->At(0);
    EXPECT_EQ(Prop(e, "VEK"),
        Sqlite3(SamplePlan(), QStringLiteral("select ifnull(VEK,0) from etaz where ID = %1").arg(e->RId()))
            .value(0));
    // A storey may have no species, so their absence is no failure. The comparison of shares below
    // also needs two species before it compares anything.
    if (e->DrevinaMN()->Count() > 0) {
        TDrevina* d = e->DrevinaMN()->At(0);
        EXPECT_EQ(d->DR_ZKR().trimmed(),
            Sqlite3(SamplePlan(), QStringLiteral("select DR_ZKR from drevina where ID = %1").arg(d->RId()))
                .value(0));
        EXPECT_EQ(Prop(d, "ZAST"),
            Sqlite3(SamplePlan(),
                QStringLiteral("select ifnull(ZAST,0) from drevina where ID = %1").arg(d->RId()))
                .value(0));
        // The species come sorted by share, greatest first.
        for (int i = 1; i < e->DrevinaMN()->Count(); ++i)
            EXPECT_GE(
                Prop(e->DrevinaMN()->At(i - 1), "ZAST").toInt(), Prop(e->DrevinaMN()->At(i), "ZAST").toInt());
    }
    // Every mapped property exists, and the sample lacks no column the reader reads.
    EXPECT_EQ(reader.UnresolvedProperties().join(QLatin1Char(' ')), QString());
    // Nothing in the sample should be repeated, damaged or lacking. A row left out with a message
    // would show here even when the values compared above agree.
    EXPECT_EQ(AllMessages(), QString());
}

TEST_F(LiteReaderTest, EverySampleCompartmentGivesAsManyRecordsAsTheTablesHoldRows)
{
    ASSERT_TRUE(QFileInfo(SamplePlan()).isFile());
    TSqlConnection c(SamplePlan());
    c.SetReadOnly(true);
    c.Open();
    TLiteReader reader(c, TEditionSettings());
    TCounts counts;
    int compartments = 0;
    // The sqlite3 tool prints a row's columns with "|" between them, which is why the line is
    // split at that sign. The list comes from outside the reader, so a compartment the reader
    // can't find fails the test instead of being missing from the sum.
    for (const QString& line :
        Sqlite3(SamplePlan(), QStringLiteral("select ID, VAZBA, ODD from Oddeleni order by ODD"))) {
        const QStringList row = line.split(QLatin1Char('|'));
        ASSERT_EQ(row.size(), 3) << line.toStdString();
        // This form of ReadCompartment takes the link to the unit, the compartment number and then
        // the row ID, while the query lists the ID first; hence the indexes 1, 2, 0. Mixing them
        // up would compile, as all three are plain numbers.
        auto odd = reader.ReadCompartment(
            row[1].toLongLong(), row[2].toLongLong(), row[0].toLongLong(), BezBarvy1);
        ASSERT_TRUE(odd) << line.toStdString();
        Add(counts, odd.get());
        ++compartments;
    }
    // Runs a counting query in the sqlite3 tool and takes its first line as a number. If the tool
    // printed nothing, value(0) would be empty and the count 0.
    auto rows
        = [&](const char* sql) { return Sqlite3(SamplePlan(), QString::fromLatin1(sql)).value(0).toInt(); };
    // From here on each table's row count is set against the records found in the walk. The reader
    // leaves out repeated and invalid keys, and rows that hang under no parent are not reached, so
    // the numbers agree only if the sample has none of these.
    EXPECT_EQ(compartments, rows("select count(*) from Oddeleni"));
    EXPECT_EQ(counts.dil, rows("select count(*) from dilec"));
    EXPECT_EQ(counts.por, rows("select count(*) from porost"));
    EXPECT_EQ(counts.ps, rows("select count(*) from ps"));
    EXPECT_EQ(counts.etaz, rows("select count(*) from etaz"));
    EXPECT_EQ(counts.dr, rows("select count(*) from drevina"));
    EXPECT_EQ(counts.zal, rows("select count(*) from zalesneni"));
    EXPECT_EQ(counts.bzl, rows("select count(*) from bezlesi"));
    EXPECT_EQ(counts.jp, rows("select count(*) from jine_poz"));
    EXPECT_EQ(counts.ost, rows("select count(*) from ost_poz"));
    EXPECT_EQ(counts.ktg, rows("select count(*) from prekryv"));
    // A damage row with neither a kind nor a degree is not expected to give a record, so such rows
    // are taken out of the count. An empty column is treated like zero.
    EXPECT_EQ(counts.posk,
        rows("select count(*) from poskoz where ifnull(Druh_poskozeni,0) <> 0 or ifnull(Stupen_poskozeni,0) "
             "<> 0"));
    // Covers the reads of all compartments by this one reader: none of its statements stepped
    // through a table row by row. The last part of the large fixture's test shows that the counter
    // does rise when an index is lacking.
    EXPECT_EQ(reader.FullScanSteps(), 0);
    EXPECT_EQ(AllMessages(), QString());
}

TEST_F(LiteReaderTest, ModuleEntryPointsReadTheRowTheModuleStandsOn)
{
    ASSERT_TRUE(QFileInfo(SamplePlan()).isFile());
    // A copy: the module adds its link indexes to the database it opens.
    CopyDir(SampleUnitDir(), Path(QStringLiteral("copy")));
    // The code lists are copied under a directory name of their own, and options.codeListDatabase
    // has to name that same directory.
    CopyDir(QStringLiteral(DX_SAMPLE_ROOT "/CiselLITE"), Path(QStringLiteral("CiselLITE2")));
    TLiteModuleOptions options;
    options.codeListDatabase = Path(QStringLiteral("CiselLITE2/ciselniky.s3db"));
    TFOVR98VCL m(Path(QStringLiteral("copy/data/" DX_SAMPLE_UNIT ".s3db")), options);
    // Called before the module is handed to the entry points, which take the module in place of a
    // connection and read from the database it has opened.
    m.FormCreate();
    TLHC unit;
    ReadLHCHeaderDB98VCL(unit, m);
    EXPECT_EQ(Prop(&unit, "PUVOD_DAT"), QStringLiteral("LITE"));
    EXPECT_NE(Prop(&unit, "LHC_KOD"), QStringLiteral("0"));

    // No ID is given here: the compartment is the one the module's row stands on, which after
    // FormCreate has to be a valid row.
    auto first = ReadOddeleniDB98VCL(m, VcetneBarvy1);
    ASSERT_TRUE(first);
    // Takes the highest number in the unit, as text, because the entry point looks a compartment
    // up by its number in that form. The path comes from the module, so the sqlite3 tool looks
    // into the copy and not into the sample.
    const QString second
        = Sqlite3(m.cestaLiteLHP(), QStringLiteral("select ODD from Oddeleni order by ODD desc limit 1"))
              .value(0);
    auto byNumber = ReadOddeleniByNumberDB98VCL(second, m, BezBarvy1);
    ASSERT_TRUE(byNumber);
    EXPECT_EQ(QString::number(byNumber->ODD()), second);
    // A number that no compartment has gives a null result and no exception, so callers have to
    // test what they get back.
    EXPECT_EQ(ReadOddeleniByNumberDB98VCL(QStringLiteral("99999"), m, BezBarvy1), nullptr);
}

// ---- the walk's rules --------------------------------------------------------------

TEST_F(LiteReaderTest, WalkKeepsTheRulesOfKeysYearsAndMarks)
{
    const QString plan = MakeSchemaPlan();
    // Rows 81 and 82 repeat key 3 of the fixture's row 80, and row 83 has the key 0. Unlike stands
    // or species, repeated barren land is kept and told apart by a letter.
    Exec(plan,
        QStringLiteral("insert into bezlesi (ID, VAZBA, BZL) values (81, 30, 3), (82, 30, 3), (83, 30, 0)"));
    // Row 61 repeats the species SM of row 60 but has PROC_SOUS 100, which gives it a key of its
    // own, SMs. Rows 62 and 63 are both plain BK, so the second one is a true repeat.
    Exec(plan,
        QStringLiteral("insert into drevina (ID, VAZBA, DR_ZKR, ZAST, PROC_SOUS) values (61, 50, 'SM', 10, "
                       "100), (62, 50, 'BK', 20, 0), (63, 50, 'BK', 25, 0)"));
    // Sets up two rules at once: a TER_TYP of a zero between blanks has to read as empty, and with
    // both CIL_HS and CHS filled the value of CHS, 12, has to come out in CIL_HS.
    Exec(plan, QStringLiteral("update ps set TER_TYP = ' 0 ', CIL_HS = 11, CHS = 12"));
    Exec(plan,
        QStringLiteral("insert into porost (ID, VAZBA, POR) values (31, 20, '1')"));  // a repeated stand
    // Hangs a stand group under the repeated stand 31. As that stand is skipped, this group must
    // not turn up under stand 30, which bears the same key.
    Exec(plan, QStringLiteral("insert into ps (ID, VAZBA, PSK) values (41, 31, '9')"));
    auto odd = ReadFirst(plan);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->ODD(), 5);
    // The colour stems from the mark column beside the value: the fixture stores 2 in ODD_br, and
    // the property ODD gets clYellow. In the same way POR_br 5 gives clAqua and ZAST_br 42 gives
    // clFuchsia below.
    EXPECT_EQ(GetBarva(odd.get(), QStringLiteral("ODD")), clYellow);
    TDilec* dil = odd->DilecMN()->At(0);
    ASSERT_EQ(dil->PorostMN()->Count(), 1);  // the repeated stand's rows are skipped
    // ... but not silently: the user learns which row was left out.
    EXPECT_TRUE(SaidSomething(QStringLiteral("vyskytuje se duplicitní označení porostu. vazba=20  id=31")));
    TPorost* por = dil->PorostMN()->At(0);
    // One group, the fixture's own: group 41 went with the stand that was left out.
    EXPECT_EQ(por->PorostniSkupinaMN()->Count(), 1);
    EXPECT_EQ(GetBarva(por, QStringLiteral("POR")), clAqua);
    EXPECT_EQ(por->Puvodni_oznaceni(), QStringLiteral("1"));
    // Barren land 3, 3a, 3b; 0 is reported and skipped.
    QStringList keys;
    for (int i = 0; i < por->BezlesiMN()->Count(); ++i)
        keys << por->BezlesiMN()->KratkeJmeno(por->BezlesiMN()->At(i));
    EXPECT_EQ(keys.join(QLatin1Char(',')), QStringLiteral("3,3a,3b"));
    EXPECT_TRUE(SaidSomething(QStringLiteral("vyskytuje se chybné označení bezlesi.")));
    // The barren land rows store no such value. The 7 is the MAJ_KOD of the stand they lie in,
    // handed down during the walk.
    EXPECT_EQ(Prop(por->BezlesiMN()->At(0), "MAJ_KODtransf"), QStringLiteral("7"));
    TPorostniSkupina* g = por->PorostniSkupinaMN()->At(0);
    EXPECT_EQ(Prop(g, "TER_TYP"), QString());
    EXPECT_EQ(Prop(g, "CIL_HS"), QStringLiteral("12"));  // CHS wins
    TEtaz* e = g->EtazMN()->At(0);
    // The fixture stores the year as 7, and the record holds the full year 2007.
    EXPECT_EQ(Prop(e, "Rok_zjisteni_zasoby"), QStringLiteral("2007"));
    // SM and its 100 % snag row SMs; a second BK row is reported and
    // skipped, so the first keeps its own row's values and identity.
    QStringList species;
    for (int i = 0; i < e->DrevinaMN()->Count(); ++i)
        species << e->DrevinaMN()->KratkeJmeno(e->DrevinaMN()->At(i)) + QLatin1Char('=')
                + Prop(e->DrevinaMN()->At(i), "ZAST");
    // The order is by share: 70, 20, 10. BK shows 20 from row 62 and not the 25 of row 63, so the
    // repeat neither replaced the first row's share nor was added to it.
    EXPECT_EQ(species.join(QLatin1Char(',')), QStringLiteral("SM=70,BK=20,SMs=10"));
    EXPECT_EQ(e->DrevinaMN()->At(1)->RId(), 62);
    EXPECT_TRUE(SaidSomething(QStringLiteral("vyskytuje se duplicitní drevina.")));
    TDrevina* sm = e->DrevinaMN()->At(0);
    EXPECT_EQ(GetBarva(sm, QStringLiteral("ZAST")), clFuchsia);
    ASSERT_EQ(sm->PoskozeniMN()->Count(), 1);
    // POSKOZ_R takes the column Stupen_poskozeni, here 1. The kind of damage, 2 in the same row,
    // is held apart from it, as the dumps show under POSKOZ_D.
    EXPECT_EQ(Prop(sm->PoskozeniMN()->At(0), "POSKOZ_R"), QStringLiteral("1"));
    // The fixture's damage row is inserted without an ID, so the record has no row identity and
    // RId stays 0.
    EXPECT_EQ(sm->PoskozeniMN()->At(0)->RId(), 0);
    ASSERT_EQ(e->ZalesneniMN()->Count(), 1);
    // The stored text is 'x2', and the record keeps the 2 from it.
    EXPECT_EQ(Prop(e->ZalesneniMN()->At(0), "ZpZadZal"), QStringLiteral("2"));
    // A record that comes from a stored row must not count as newly made. The next test shows the
    // opposite case, where the reader itself makes a record that has no row yet.
    EXPECT_FALSE(e->ZalesneniMN()->At(0)->BylNoveVytvoren());

    // An empty CHS leaves the stored CIL_HS.
    Exec(plan, QStringLiteral("update ps set CHS = null"));
    // Opens the same file with a new reader, so the value can't be left over from the first read.
    // The 11 was written by the update near the start of this test and was hidden by CHS until
    // now.
    auto again = ReadFirst(plan);
    EXPECT_EQ(Prop(again->DilecMN()->At(0)->PorostMN()->At(0)->PorostniSkupinaMN()->At(0), "CIL_HS"),
        QStringLiteral("11"));

    // Without colours no mark set is made.
    auto plain = ReadFirst(plan, BezBarvy1);
    // The sets are null here and not merely empty, so code that looks at the marks has to reckon
    // with records that have no set at all.
    EXPECT_EQ(plain->VlastnostiMN(), nullptr);
    EXPECT_EQ(plain->DilecMN()->At(0)->PorostMN()->At(0)->VlastnostiMN(), nullptr);
}

TEST_F(LiteReaderTest, StandsOwnSpecialStateIsKeptBesideTheStoredOnes)
{
    const QString plan = MakeSchemaPlan();
    // The column on the stand's own row is ZVL_STATUS, while the separate table ZvlSt calls its
    // column ZVL_STATUT. The read brings both together in one set of the stand.
    Exec(plan, QStringLiteral("update porost set ZVL_STATUS = 'X'"));
    Exec(plan, QStringLiteral("insert into ZvlSt (ID, VAZBA, ZVL_STATUT) values (90, 30, 'Y')"));
    auto odd = ReadFirst(plan);
    TPorost* por = odd->DilecMN()->At(0)->PorostMN()->At(0);
    // One record is made from the stand's own column and one from row 90. The asserts below also
    // fix their order: the stand's own comes first.
    ASSERT_EQ(por->ZvlStMn()->Count(), 2);
    // The stand's own status is new, to be stored by the next save ...
    TZvlSt* own = por->ZvlStMn()->At(0);
    EXPECT_EQ(Prop(own, "ZVL_STATUT"), QStringLiteral("X"));
    EXPECT_TRUE(own->BylNoveVytvoren());
    // ... and the stored row keeps its own status and identity.
    TZvlSt* stored = por->ZvlStMn()->At(1);
    EXPECT_EQ(Prop(stored, "ZVL_STATUT"), QStringLiteral("Y"));
    EXPECT_EQ(stored->RId(), 90);
    EXPECT_FALSE(stored->BylEditovan());
    // Nobody has changed the stand, yet it counts as edited because the read has added a record
    // that is not stored. Row 90's record stays unedited, so the two can be told apart when
    // saving.
    EXPECT_TRUE(por->BylEditovan());
}

// ---- damaged data -------------------------------------------------------------------

TEST_F(LiteReaderTest, DamagedDataIsReportedAndTheReadGoesOnAsItShould)
{
    struct Case {
        const char* damage;     // statements run on a fresh fixture
        const char* said;       // part of a message shown
        bool compartmentGiven;  // false: Exception reaches the caller
        // Looks at the compartment after the message has been found. It may be left null when the
        // message is all that matters, and it is not called in cases where the exception reaches
        // the caller.
        std::function<void(TOddeleni*)> check;
    };
    // Goes down the first record of each level to the species set of the first storey. The fixture
    // has exactly one chain of that kind. The cases capture this by reference, so it has to be
    // declared before them and outlive them.
    auto species = [](TOddeleni* o) {
        return o->DilecMN()
            ->At(0)
            ->PorostMN()
            ->At(0)
            ->PorostniSkupinaMN()
            ->At(0)
            ->EtazMN()
            ->At(0)
            ->DrevinaMN();
    };
    // SQLite stores a text in a number column if it can't convert it, which makes such damage
    // possible. Three outcomes are tested. A bad plain value leaves the record in place: ZAST as
    // text still gives one species. A bad value in a key or in the damage degree drops the row. A
    // bad value in a storey or stand reaches the caller as an exception. Where a column is
    // dropped, its index goes first, because SQLite refuses to drop an indexed column.
    const std::vector<Case> cases = {
        {"update drevina set ZAST = 'sedmdesát'", "Chyba při načítání dřeviny", true,
            [&](TOddeleni* o) { EXPECT_EQ(species(o)->Count(), 1); }},
        {"update drevina set ZAST = 1e300", "mimo rozsah", true, nullptr},
        {"update drevina set DR_ZKR = x'00ff'", "binární", true,
            [&](TOddeleni* o) { EXPECT_EQ(species(o)->Count(), 0); }},
        {"update poskoz set Stupen_poskozeni = 'zz'", "sloupec Stupen_poskozeni", true,
            [&](TOddeleni* o) { EXPECT_EQ(species(o)->At(0)->PoskozeniMN()->Count(), 0); }},
        {"update poskoz set Stupen_poskozeni_br = 'zz'", "Chyba při načítání poškození", true,
            [&](TOddeleni* o) { EXPECT_EQ(species(o)->At(0)->PoskozeniMN()->Count(), 1); }},
        {"update bezlesi set BZL_P = 'x'", "Chyba při načítání bezlesí", true,
            [](TOddeleni* o) { EXPECT_EQ(o->DilecMN()->At(0)->PorostMN()->At(0)->BezlesiMN()->Count(), 1); }},
        {"update ps set PSK_P = 'x'", "Nemohu nacist polozky skupiny", true,
            [&](TOddeleni* o) { EXPECT_EQ(species(o)->Count(), 1); }},  // its storeys are still read
        {"update zalesneni set ZAL_DR_P = 'x'", "Chyba při načítání zalesnění : a5", true, nullptr},
        {"update ps set LT = x'01'", "NactiPolozkyOchrPrirSltLtPlt_DBVCL - chyba v tabulce FD_SK", true,
            nullptr},
        {"update etaz set VEK = 'staré'", "etáže", false, nullptr},
        {"update porost set KAT_SPEC = 'x'", "porostu", false, nullptr},
        {"drop table bezlesi", "chybí tabulka bezlesi", true,
            [&](TOddeleni* o) { EXPECT_EQ(species(o)->Count(), 1); }},
        {"drop index drevina_order; alter table drevina drop column ZAST", "chybí sloupec ZAST", true,
            [&](TOddeleni* o) { EXPECT_EQ(species(o)->At(0)->DR_ZKR().trimmed(), QStringLiteral("SM")); }},
        {"drop index poskoz_order; alter table poskoz drop column VAZBA", "chybí sloupec VAZBA", true,
            [&](TOddeleni* o) { EXPECT_EQ(species(o)->At(0)->PoskozeniMN()->Count(), 0); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        // Without this, a message from an earlier case could satisfy SaidSomething in a later one.
        m_ui.clear();
        // Each case gets a database file of its own. The damage includes dropped tables and
        // columns, and the schema couldn't be run a second time on a file that already has its
        // tables.
        const QString plan = MakeSchemaPlan(QStringLiteral("damaged%1.s3db").arg(n++));
        {
            // The block ends this connection before ReadFirst opens its own on the same file, so
            // the damage is complete and no longer held open when the read starts.
            TSqlConnection db(plan);
            db.Open();
            // The statements of a case are parted at ";", so none of them may have a semicolon
            // inside a text value. They go through fromUtf8 because some contain Czech letters.
            for (const QString& s : QString::fromUtf8(c.damage).split(QLatin1Char(';'))) db.ExecSQL(s);
        }
        std::unique_ptr<TOddeleni> odd;
        if (c.compartmentGiven) {
            // The assignment stands inside the macro so that an exception is reported as a failure
            // of this case, with its damage named by the trace. The ASSERT leaves the whole test,
            // so later cases are not run then.
            ASSERT_NO_THROW(odd = ReadFirst(plan));
            ASSERT_TRUE(odd);
            EXPECT_TRUE(SaidSomething(QString::fromUtf8(c.said))) << AllMessages().toStdString();
            if (c.check) c.check(odd.get());
        } else {
            // Written out as try and catch because the text of the exception is checked as well,
            // which EXPECT_THROW alone would not allow. If the read returns, ADD_FAILURE marks the
            // case as failed.
            try {
                ReadFirst(plan);
                ADD_FAILURE() << "no exception";
            } catch (const Exception& e) {
                EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.said))) << e.Message().toStdString();
            }
        }
    }
}

TEST_F(LiteReaderTest, DamagedHeaderRaisesAndAMissingHeaderTableReadsNothing)
{
    const QString plan = MakeSchemaPlan();
    // The same unit object is used for all the reads below, so a header read after a failed one
    // has to fill it again.
    TLHC unit;
    {
        Exec(plan, QStringLiteral("update lhc set LHC_KOD = 'abc'"));
        TSqlConnection c(plan);
        c.Open();
        TLiteReader reader(c, TEditionSettings());
        // A damaged header value isn't passed over with a message as most damaged values further
        // down the tree are: the exception reaches the caller.
        EXPECT_THROW(reader.ReadHeader(unit), Exception);
    }
    Exec(plan, QStringLiteral("update lhc set LHC_KOD = 601000"));
    {
        TSqlConnection c(plan);
        c.Open();
        TLiteReader reader(c, TEditionSettings());
        // The second argument names the row of the unit to read. The fixture has a single row with
        // ID 1, so 1 succeeds here and 2 gives false below, without an exception.
        ASSERT_TRUE(reader.ReadHeader(unit, 1));
        EXPECT_EQ(Prop(&unit, "LHC_KOD"), QStringLiteral("601000"));
        // The stored 1.23456789 comes back rounded to six decimals: the seventh, an 8, lifts
        // 1.234567 to 1.234568. An exact comparison is in order because Prop prints the rounded
        // figure, and reading that text gives the same double as the literal.
        EXPECT_EQ(Prop(&unit, "MVYCH_DO40").toDouble(), 1.234568);
        EXPECT_FALSE(reader.ReadHeader(unit, 2));
    }
    Exec(plan, QStringLiteral("drop table lhc"));
    TSqlConnection c(plan);
    c.Open();
    TLiteReader reader(c, TEditionSettings());
    // A missing table gives false and a message, while a damaged value in an existing table raised
    // above. Callers can therefore meet both ways of failing.
    EXPECT_FALSE(reader.ReadHeader(unit));
    EXPECT_TRUE(SaidSomething(QStringLiteral("chybí tabulka lhc")));
}

// ---- rows of a level for several parents ---------------------------------------------

namespace {

// Two compartments whose rows interleave by ID, read one after the other by
// one reader; the records and what the user was told.
struct TOrderCase {
    const char* name;
    std::vector<const char*> rows;  // run on the schema fixture
    const char* expected;           // the dumps of both compartments, then the messages
};

// ODD 5 (ID 10) as the fixture has it; ODD 6 (ID 11) with rows whose IDs
// fall between the first compartment's.
const char* const kSecondCompartment[] = {
    "insert into Oddeleni (ID, VAZBA, ODD) values (11, 1, 6)",
    "insert into dilec (ID, VAZBA, ODD, DIL) values (21, 11, 6, 'a'), (19, 10, 5, 'b')",
    "insert into porost (ID, VAZBA, ODD, DIL, POR) values (31, 21, 6, 'a', '2'), (29, 21, 6, 'a', '1'), "
    "(33, 19, 5, 'b', '1')",
    "insert into ps (ID, VAZBA, PSK, PSK_P) values (41, 31, '2', 1), (39, 31, '1', 2), (43, 33, '1', 3), "
    "(37, 29, '1', 4)",
    "insert into etaz (ID, VAZBA, ETAZ, VEK) values (51, 41, '1', 10), (49, 39, '1', 20), (53, 43, '1', 30), "
    "(47, 37, '1', 40)",
    "insert into drevina (ID, VAZBA, DR_ZKR, ZAST, PROC_SOUS) values (61, 51, 'BK', 100, 0), "
    "(59, 49, 'SM', 30, 0), (63, 49, 'JD', 70, 0), (65, 53, 'DB', 100, 0), (57, 47, 'LP', 100, 0)",
    "insert into poskoz (VAZBA, Druh_poskozeni, Stupen_poskozeni) values (59, 3, 2), (63, 1, 1)",
    "insert into zalesneni (ID, VAZBA, ZAL_DR, ZAL_DR_P) values (71, 51, 'DB', 60), (69, 49, 'BK', 10)",
    "insert into bezlesi (ID, VAZBA, BZL, BZL_P) values (81, 31, 2, 0.25), (79, 29, 1, 0.5)",
    "insert into jine_poz (ID, VAZBA, JP, JP_P) values (83, 31, 4, 0.125)",
    "insert into prekryv (ID, VAZBA, Ktg_Str) values (85, 31, 'A'), (84, 29, 'B')",
};

// The row IDs of the records, level by level in the walk's order.
QString RowIds(TOddeleni& odd)
{
    // Begins the line that DumpWithMessages puts behind each dump. The dump shows values, and this
    // line shows which plan rows they came from, which tells apart rows with equal contents. For
    // the basic fixture it reads "ids d20 p30 b80 s40 e50 z70 r60".
    QString out = QStringLiteral("ids");
    // Takes the common base class, so one helper serves all levels. The letters are d for dilec, p
    // for porost, k for prekryv, b for bezlesi, s for ps, e for etaz, z for zalesneni and r for
    // drevina. A stand group whose ID can't be read appears as s-1.
    auto id = [&](const char* level, TLesniPrvek* r) {
        out += QLatin1Char(' ') + QLatin1String(level) + QString::number(r->RId());
    };
    for (int i = 0; i < Count(odd.DilecMN()); ++i) {
        TDilec* d = odd.DilecMN()->At(i);
        id("d", d);
        for (int j = 0; j < Count(d->PorostMN()); ++j) {
            TPorost* p = d->PorostMN()->At(j);
            id("p", p);
            // The sets are listed in their own order, which can differ from that of the dump: in
            // the case with non-integer links s-1 stands before s48, while the dump prints that
            // group last. Other land and damage are not listed here.
            for (int k = 0; k < Count(p->Kategorie1Mn()); ++k) id("k", p->Kategorie1Mn()->At(k));
            for (int k = 0; k < Count(p->BezlesiMN()); ++k) id("b", p->BezlesiMN()->At(k));
            for (int k = 0; k < Count(p->PorostniSkupinaMN()); ++k) {
                TPorostniSkupina* g = p->PorostniSkupinaMN()->At(k);
                id("s", g);
                for (int l = 0; l < Count(g->EtazMN()); ++l) {
                    TEtaz* e = g->EtazMN()->At(l);
                    id("e", e);
                    for (int m = 0; m < Count(e->ZalesneniMN()); ++m) id("z", e->ZalesneniMN()->At(m));
                    for (int m = 0; m < Count(e->DrevinaMN()); ++m) id("r", e->DrevinaMN()->At(m));
                }
            }
        }
    }
    return out + QLatin1Char('\n');
}

// Makes one text of all compartments read, followed by the messages, so a single comparison covers
// the values, the row IDs, the order and what was said. A compartment that was not found appears
// as a line "nullptr".
QString DumpWithMessages(std::vector<std::unique_ptr<TOddeleni>>& read, const std::vector<QString>& said)
{
    QString out;
    for (auto& odd : read)
        out += odd ? dx::plantest::DumpCompartment(*odd) + RowIds(*odd) : QStringLiteral("nullptr\n");
    // Only the start of a message is marked with "> ". A message of two lines goes on without the
    // mark, as the expected texts of the damaged cases show.
    for (const QString& m : said) out += QStringLiteral("> ") + m + QLatin1Char('\n');
    return out;
}

}  // namespace

TEST_F(LiteReaderTest, EachParentGetsItsOwnRowsInTheirOrderWhateverTheIdsOfOthers)
{
    // Each expected text holds compartment 6, compartment 5 and compartment 6 again, then the
    // messages. Blanks at line ends belong to the comparison, so an editor that trims them breaks
    // the test. Order follows keys, not IDs: sub-compartment 20 "a" comes before 19 "b". Two
    // groups with ID 40 both get storeys 50 and 52. Group 47.6 is held as 48 and gets storey 91,
    // which links to 48, not 93, which links to 47.6. A species whose share can't be read has 0
    // and sorts behind the one with 30.
    const std::vector<TOrderCase> cases = {
        {"interleaved", {}, R"dump(ODD 6
  DIL=a 
    POR=1 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE B
      BZL=1 BZL_P=0.5 KU_KOD=0 BZL_DRUH= 
      PSK= 1  PSK_P=4 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=40 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          DR_ZKR=LP ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
    POR=2 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE A
      BZL=2 BZL_P=0.25 KU_KOD=0 BZL_DRUH= 
      JP=4 JP_P=0.13 KU_KOD=0 DRUH_POZ= 
      PSK= 1  PSK_P=2 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=20 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=JD ZAST=70 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=1 POSKOZ_R=1 
          DR_ZKR=SM ZAST=30 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=3 POSKOZ_R=2 
          ZAL_DR=BK ZAL_DR_P=10 ZAL_P=0 
      PSK= 2  PSK_P=1 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=10 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=BK ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
          ZAL_DR=DB ZAL_DR_P=60 ZAL_P=0 
ids d21 p29 k84 b79 s37 e47 r57 p31 k85 b81 s39 e49 z69 r63 r59 s41 e51 z71 r61
ODD 5
  DIL=a 
    POR=1 MAJ_KOD=7 LES_OBL= PAS_OHR= 
      KATEGORIE 
      BZL=3 BZL_P=0.5 KU_KOD=0 BZL_DRUH= 
      PSK= 1  PSK_P=2.5 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=60 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=SM ZAST=70 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=2 POSKOZ_R=1 
          ZAL_DR=BK ZAL_DR_P=40 ZAL_P=0 
  DIL=b 
    POR=1 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE 
      PSK= 1  PSK_P=3 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=30 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          DR_ZKR=DB ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
ids d20 p30 b80 s40 e50 z70 r60 d19 p33 s43 e53 r65
ODD 6
  DIL=a 
    POR=1 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE B
      BZL=1 BZL_P=0.5 KU_KOD=0 BZL_DRUH= 
      PSK= 1  PSK_P=4 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=40 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          DR_ZKR=LP ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
    POR=2 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE A
      BZL=2 BZL_P=0.25 KU_KOD=0 BZL_DRUH= 
      JP=4 JP_P=0.13 KU_KOD=0 DRUH_POZ= 
      PSK= 1  PSK_P=2 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=20 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=JD ZAST=70 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=1 POSKOZ_R=1 
          DR_ZKR=SM ZAST=30 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=3 POSKOZ_R=2 
          ZAL_DR=BK ZAL_DR_P=10 ZAL_P=0 
      PSK= 2  PSK_P=1 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=10 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=BK ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
          ZAL_DR=DB ZAL_DR_P=60 ZAL_P=0 
ids d21 p29 k84 b79 s37 e47 r57 p31 k85 b81 s39 e49 z69 r63 r59 s41 e51 z71 r61
)dump"},
        {"a parent without children between two with them",
            {"insert into ps (ID, VAZBA, PSK, PSK_P) values (44, 30, '2', 1), (45, 30, '3', 1)",
                "insert into etaz (ID, VAZBA, ETAZ, VEK) values (55, 45, '1', 90), (56, 45, '2', 15)",
                "insert into drevina (ID, VAZBA, DR_ZKR, ZAST, PROC_SOUS) values (66, 56, 'OL', 100, 0)",
                "insert into drevina (ID, VAZBA, DR_ZKR, ZAST, PROC_SOUS) values (67, 55, 'BO', 100, 0)"},
            R"dump(ODD 6
  DIL=a 
    POR=1 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE B
      BZL=1 BZL_P=0.5 KU_KOD=0 BZL_DRUH= 
      PSK= 1  PSK_P=4 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=40 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          DR_ZKR=LP ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
    POR=2 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE A
      BZL=2 BZL_P=0.25 KU_KOD=0 BZL_DRUH= 
      JP=4 JP_P=0.13 KU_KOD=0 DRUH_POZ= 
      PSK= 1  PSK_P=2 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=20 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=JD ZAST=70 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=1 POSKOZ_R=1 
          DR_ZKR=SM ZAST=30 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=3 POSKOZ_R=2 
          ZAL_DR=BK ZAL_DR_P=10 ZAL_P=0 
      PSK= 2  PSK_P=1 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=10 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=BK ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
          ZAL_DR=DB ZAL_DR_P=60 ZAL_P=0 
ids d21 p29 k84 b79 s37 e47 r57 p31 k85 b81 s39 e49 z69 r63 r59 s41 e51 z71 r61
ODD 5
  DIL=a 
    POR=1 MAJ_KOD=7 LES_OBL= PAS_OHR= 
      KATEGORIE 
      BZL=3 BZL_P=0.5 KU_KOD=0 BZL_DRUH= 
      PSK= 1  PSK_P=2.5 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=60 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=SM ZAST=70 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=2 POSKOZ_R=1 
          ZAL_DR=BK ZAL_DR_P=40 ZAL_P=0 
      PSK= 2  PSK_P=1 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
      PSK= 3  PSK_P=1 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=90 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          DR_ZKR=BO ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
        ETAZ= 2  VEK=15 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          DR_ZKR=OL ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
  DIL=b 
    POR=1 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE 
      PSK= 1  PSK_P=3 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=30 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          DR_ZKR=DB ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
ids d20 p30 b80 s40 e50 z70 r60 s44 s45 e55 r67 e56 r66 d19 p33 s43 e53 r65
ODD 6
  DIL=a 
    POR=1 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE B
      BZL=1 BZL_P=0.5 KU_KOD=0 BZL_DRUH= 
      PSK= 1  PSK_P=4 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=40 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          DR_ZKR=LP ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
    POR=2 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE A
      BZL=2 BZL_P=0.25 KU_KOD=0 BZL_DRUH= 
      JP=4 JP_P=0.13 KU_KOD=0 DRUH_POZ= 
      PSK= 1  PSK_P=2 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=20 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=JD ZAST=70 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=1 POSKOZ_R=1 
          DR_ZKR=SM ZAST=30 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=3 POSKOZ_R=2 
          ZAL_DR=BK ZAL_DR_P=10 ZAL_P=0 
      PSK= 2  PSK_P=1 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=10 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=BK ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
          ZAL_DR=DB ZAL_DR_P=60 ZAL_P=0 
ids d21 p29 k84 b79 s37 e47 r57 p31 k85 b81 s39 e49 z69 r63 r59 s41 e51 z71 r61
)dump"},
        {"repeated keys",
            {"insert into porost (ID, VAZBA, ODD, DIL, POR) values (34, 20, 5, 'a', '1')",
                "insert into ps (ID, VAZBA, PSK) values (46, 34, '9'), (42, 30, '1')",
                "insert into etaz (ID, VAZBA, ETAZ, VEK) values (58, 46, '1', 5), (54, 40, '1', 6)",
                "drop index drevina_id",
                "insert into drevina (ID, VAZBA, DR_ZKR, ZAST, PROC_SOUS) values (62, 50, 'SM', 10, 0), "
                "(68, 50, 'KL', 5, 0), (68, 50, 'JS', 6, 0)",
                "insert into poskoz (VAZBA, Druh_poskozeni, Stupen_poskozeni) values (60, 2, 3), (60, 4, 1)",
                "insert into zalesneni (ID, VAZBA, ZAL_DR, ZAL_DR_P) values (72, 50, 'BK', 5)",
                "insert into prekryv (ID, VAZBA, Ktg_Str) values (86, 31, 'A')"},
            R"dump(ODD 6
  DIL=a 
    POR=1 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE B
      BZL=1 BZL_P=0.5 KU_KOD=0 BZL_DRUH= 
      PSK= 1  PSK_P=4 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=40 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          DR_ZKR=LP ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
    POR=2 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE A
      BZL=2 BZL_P=0.25 KU_KOD=0 BZL_DRUH= 
      JP=4 JP_P=0.13 KU_KOD=0 DRUH_POZ= 
      PSK= 1  PSK_P=2 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=20 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=JD ZAST=70 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=1 POSKOZ_R=1 
          DR_ZKR=SM ZAST=30 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=3 POSKOZ_R=2 
          ZAL_DR=BK ZAL_DR_P=10 ZAL_P=0 
      PSK= 2  PSK_P=1 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=10 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=BK ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
          ZAL_DR=DB ZAL_DR_P=60 ZAL_P=0 
ids d21 p29 k84 b79 s37 e47 r57 p31 k85 b81 s39 e49 z69 r63 r59 s41 e51 z71 r61
ODD 5
  DIL=a 
    POR=1 MAJ_KOD=7 LES_OBL= PAS_OHR= 
      KATEGORIE 
      BZL=3 BZL_P=0.5 KU_KOD=0 BZL_DRUH= 
      PSK= 1  PSK_P=2.5 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=60 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=SM ZAST=70 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=2 POSKOZ_R=1 
            POSKOZ_D=4 POSKOZ_R=1 
          DR_ZKR=JS ZAST=6 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
          DR_ZKR=KL ZAST=5 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
          ZAL_DR=BK ZAL_DR_P=40 ZAL_P=0 
  DIL=b 
    POR=1 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE 
      PSK= 1  PSK_P=3 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=30 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          DR_ZKR=DB ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
ids d20 p30 b80 s40 e50 z70 r60 r68 r68 d19 p33 s43 e53 r65
ODD 6
  DIL=a 
    POR=1 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE B
      BZL=1 BZL_P=0.5 KU_KOD=0 BZL_DRUH= 
      PSK= 1  PSK_P=4 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=40 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          DR_ZKR=LP ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
    POR=2 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE A
      BZL=2 BZL_P=0.25 KU_KOD=0 BZL_DRUH= 
      JP=4 JP_P=0.13 KU_KOD=0 DRUH_POZ= 
      PSK= 1  PSK_P=2 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=20 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=JD ZAST=70 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=1 POSKOZ_R=1 
          DR_ZKR=SM ZAST=30 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=3 POSKOZ_R=2 
          ZAL_DR=BK ZAL_DR_P=10 ZAL_P=0 
      PSK= 2  PSK_P=1 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=10 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=BK ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
          ZAL_DR=DB ZAL_DR_P=60 ZAL_P=0 
ids d21 p29 k84 b79 s37 e47 r57 p31 k85 b81 s39 e49 z69 r63 r59 s41 e51 z71 r61
> Porost: TOddelenia2A vyskytuje se duplicitní označení kategorie v překryvu.vazba=31  id=86
> Porost: TOddelenia1 Skup:  1  Etáž:  1 BK vyskytuje se duplicitní drevina k zalesnění. vazba=50  id=72
> Porost: TOddelenia1 Skup:  1  Etáž:  1  Drev: SM 2 vyskytuje se duplicitní označení poškození. vazba=60  id=
> Porost: TOddelenia1 Skup:  1  Etáž:  1 SM vyskytuje se duplicitní drevina. vazba=50  id=62
> Porost: TOddelenia1 Skup:  1 1 vyskytuje se duplicitní označení etáže.vazba=40  id=54
> Porost: TOddelenia11 vyskytuje se duplicitní označení porostní skupiny.vazba=30  id=42
> TOddelenia1 vyskytuje se duplicitní označení porostu. vazba=20  id=34
> Porost: TOddelenia2A vyskytuje se duplicitní označení kategorie v překryvu.vazba=31  id=86
)dump"},
        {"two stand groups of one ID",
            {"drop index ps_id", "insert into ps (ID, VAZBA, PSK, PSK_P) values (40, 30, '7', 1)",
                "insert into etaz (ID, VAZBA, ETAZ, VEK) values (52, 40, '2', 11)"},
            R"dump(ODD 6
  DIL=a 
    POR=1 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE B
      BZL=1 BZL_P=0.5 KU_KOD=0 BZL_DRUH= 
      PSK= 1  PSK_P=4 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=40 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          DR_ZKR=LP ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
    POR=2 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE A
      BZL=2 BZL_P=0.25 KU_KOD=0 BZL_DRUH= 
      JP=4 JP_P=0.13 KU_KOD=0 DRUH_POZ= 
      PSK= 1  PSK_P=2 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=20 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=JD ZAST=70 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=1 POSKOZ_R=1 
          DR_ZKR=SM ZAST=30 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=3 POSKOZ_R=2 
          ZAL_DR=BK ZAL_DR_P=10 ZAL_P=0 
      PSK= 2  PSK_P=1 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=10 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=BK ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
          ZAL_DR=DB ZAL_DR_P=60 ZAL_P=0 
ids d21 p29 k84 b79 s37 e47 r57 p31 k85 b81 s39 e49 z69 r63 r59 s41 e51 z71 r61
ODD 5
  DIL=a 
    POR=1 MAJ_KOD=7 LES_OBL= PAS_OHR= 
      KATEGORIE 
      BZL=3 BZL_P=0.5 KU_KOD=0 BZL_DRUH= 
      PSK= 1  PSK_P=2.5 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=60 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=SM ZAST=70 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=2 POSKOZ_R=1 
          ZAL_DR=BK ZAL_DR_P=40 ZAL_P=0 
        ETAZ= 2  VEK=11 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
      PSK= 7  PSK_P=1 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=60 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=SM ZAST=70 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=2 POSKOZ_R=1 
          ZAL_DR=BK ZAL_DR_P=40 ZAL_P=0 
        ETAZ= 2  VEK=11 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
  DIL=b 
    POR=1 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE 
      PSK= 1  PSK_P=3 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=30 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          DR_ZKR=DB ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
ids d20 p30 b80 s40 e50 z70 r60 e52 s40 e50 z70 r60 e52 d19 p33 s43 e53 r65
ODD 6
  DIL=a 
    POR=1 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE B
      BZL=1 BZL_P=0.5 KU_KOD=0 BZL_DRUH= 
      PSK= 1  PSK_P=4 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=40 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          DR_ZKR=LP ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
    POR=2 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE A
      BZL=2 BZL_P=0.25 KU_KOD=0 BZL_DRUH= 
      JP=4 JP_P=0.13 KU_KOD=0 DRUH_POZ= 
      PSK= 1  PSK_P=2 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=20 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=JD ZAST=70 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=1 POSKOZ_R=1 
          DR_ZKR=SM ZAST=30 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=3 POSKOZ_R=2 
          ZAL_DR=BK ZAL_DR_P=10 ZAL_P=0 
      PSK= 2  PSK_P=1 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=10 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=BK ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
          ZAL_DR=DB ZAL_DR_P=60 ZAL_P=0 
ids d21 p29 k84 b79 s37 e47 r57 p31 k85 b81 s39 e49 z69 r63 r59 s41 e51 z71 r61
)dump"},
        {"damaged values on every level",
            {"update ps set PSK_P = 'x' where ID = 39", "update drevina set ZAST = 'mnoho' where ID = 63",
                "update poskoz set Druh_poskozeni = 'x' where VAZBA = 59",
                "update zalesneni set ZAL_DR_P = 'x' where ID = 69",
                "update bezlesi set BZL_P = 'x' where ID = 81",
                "update jine_poz set JP_P = x'01' where ID = 83"},
            R"dump(ODD 6
  DIL=a 
    POR=1 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE B
      BZL=1 BZL_P=0.5 KU_KOD=0 BZL_DRUH= 
      PSK= 1  PSK_P=4 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=40 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          DR_ZKR=LP ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
    POR=2 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE A
      BZL=2 BZL_P=0 KU_KOD=0 BZL_DRUH= 
      JP=4 JP_P=0 KU_KOD=0 DRUH_POZ= 
      PSK= 1  PSK_P=1 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=20 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=SM ZAST=30 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
          DR_ZKR=JD ZAST=0 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=1 POSKOZ_R=1 
          ZAL_DR=BK ZAL_DR_P=0 ZAL_P=0 
      PSK= 2  PSK_P=1 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=10 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=BK ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
          ZAL_DR=DB ZAL_DR_P=60 ZAL_P=0 
ids d21 p29 k84 b79 s37 e47 r57 p31 k85 b81 s39 e49 z69 r59 r63 s41 e51 z71 r61
ODD 5
  DIL=a 
    POR=1 MAJ_KOD=7 LES_OBL= PAS_OHR= 
      KATEGORIE 
      BZL=3 BZL_P=0.5 KU_KOD=0 BZL_DRUH= 
      PSK= 1  PSK_P=2.5 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=60 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=SM ZAST=70 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=2 POSKOZ_R=1 
          ZAL_DR=BK ZAL_DR_P=40 ZAL_P=0 
  DIL=b 
    POR=1 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE 
      PSK= 1  PSK_P=3 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=30 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          DR_ZKR=DB ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
ids d20 p30 b80 s40 e50 z70 r60 d19 p33 s43 e53 r65
ODD 6
  DIL=a 
    POR=1 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE B
      BZL=1 BZL_P=0.5 KU_KOD=0 BZL_DRUH= 
      PSK= 1  PSK_P=4 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=40 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          DR_ZKR=LP ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
    POR=2 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE A
      BZL=2 BZL_P=0 KU_KOD=0 BZL_DRUH= 
      JP=4 JP_P=0 KU_KOD=0 DRUH_POZ= 
      PSK= 1  PSK_P=1 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=20 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=SM ZAST=30 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
          DR_ZKR=JD ZAST=0 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=1 POSKOZ_R=1 
          ZAL_DR=BK ZAL_DR_P=0 ZAL_P=0 
      PSK= 2  PSK_P=1 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=10 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=BK ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
          ZAL_DR=DB ZAL_DR_P=60 ZAL_P=0 
ids d21 p29 k84 b79 s37 e47 r57 p31 k85 b81 s39 e49 z69 r59 r63 s41 e51 z71 r61
> Chyba při načítání bezlesí : 6a2 Bezlesí: 2
Poškozená hodnota (tabulka bezlesi, sloupec BZL_P, řádek ID 81): „x“ není číslo
> Chyba při načítání jiného pozemku : 6a2 JinPoz: 4
Poškozená hodnota (tabulka jine_poz, sloupec JP_P, řádek ID 83): binární data místo čísla
> Nemohu nacist polozky skupiny Porost: TOddelenia2 "1" VAZBA=31 id=39
Poškozená hodnota (tabulka ps, sloupec PSK_P, řádek ID 39): „x“ není číslo
> Chyba při načítání zalesnění : a5
Poškozená hodnota (tabulka zalesneni, sloupec ZAL_DR_P, řádek ID 69): „x“ není číslo
> Chyba při načítání zalesnění : Porost: TOddelenia2 Skup:  1  Etáž:  1  Zales: BK 
> Řádek tabulky poskoz nelze načíst a bude vynechán.
Poškozená hodnota (tabulka poskoz, sloupec Druh_poskozeni): „x“ není číslo
> Chyba při načítání dřeviny : Porost: TOddelenia2 Skup:  1  Etáž:  1  Drev: JD 
Poškozená hodnota (tabulka drevina, sloupec ZAST, řádek ID 63): „mnoho“ není číslo
> Chyba při načítání bezlesí : 6a2 Bezlesí: 2
Poškozená hodnota (tabulka bezlesi, sloupec BZL_P, řádek ID 81): „x“ není číslo
> Chyba při načítání jiného pozemku : 6a2 JinPoz: 4
Poškozená hodnota (tabulka jine_poz, sloupec JP_P, řádek ID 83): binární data místo čísla
> Nemohu nacist polozky skupiny Porost: TOddelenia2 "1" VAZBA=31 id=39
Poškozená hodnota (tabulka ps, sloupec PSK_P, řádek ID 39): „x“ není číslo
> Chyba při načítání zalesnění : a5
Poškozená hodnota (tabulka zalesneni, sloupec ZAL_DR_P, řádek ID 69): „x“ není číslo
> Chyba při načítání zalesnění : Porost: TOddelenia2 Skup:  1  Etáž:  1  Zales: BK 
> Řádek tabulky poskoz nelze načíst a bude vynechán.
Poškozená hodnota (tabulka poskoz, sloupec Druh_poskozeni): „x“ není číslo
> Chyba při načítání dřeviny : Porost: TOddelenia2 Skup:  1  Etáž:  1  Drev: JD 
Poškozená hodnota (tabulka drevina, sloupec ZAST, řádek ID 63): „mnoho“ není číslo
)dump"},
        {"links that are not integers",
            {"insert into ps (ID, VAZBA, PSK, PSK_P) values ('abc', 30, '4', 1), (47.6, 30, '5', 1)",
                "insert into etaz (ID, VAZBA, ETAZ, VEK) values (90, 'abc', '1', 1), (91, 48, '1', 2), "
                "(92, null, '1', 3), (93, 47.6, '1', 4)",
                "insert into drevina (ID, VAZBA, DR_ZKR, ZAST, PROC_SOUS) values (94, 91, 'TR', 100, 0), "
                "(95, '50', 'VR', 1, 0), (96, 50.5, 'OS', 1, 0)"},
            R"dump(ODD 6
  DIL=a 
    POR=1 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE B
      BZL=1 BZL_P=0.5 KU_KOD=0 BZL_DRUH= 
      PSK= 1  PSK_P=4 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=40 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          DR_ZKR=LP ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
    POR=2 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE A
      BZL=2 BZL_P=0.25 KU_KOD=0 BZL_DRUH= 
      JP=4 JP_P=0.13 KU_KOD=0 DRUH_POZ= 
      PSK= 1  PSK_P=2 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=20 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=JD ZAST=70 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=1 POSKOZ_R=1 
          DR_ZKR=SM ZAST=30 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=3 POSKOZ_R=2 
          ZAL_DR=BK ZAL_DR_P=10 ZAL_P=0 
      PSK= 2  PSK_P=1 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=10 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=BK ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
          ZAL_DR=DB ZAL_DR_P=60 ZAL_P=0 
ids d21 p29 k84 b79 s37 e47 r57 p31 k85 b81 s39 e49 z69 r63 r59 s41 e51 z71 r61
ODD 5
  DIL=a 
    POR=1 MAJ_KOD=7 LES_OBL= PAS_OHR= 
      KATEGORIE 
      BZL=3 BZL_P=0.5 KU_KOD=0 BZL_DRUH= 
      PSK= 1  PSK_P=2.5 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=60 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=SM ZAST=70 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=2 POSKOZ_R=1 
          DR_ZKR=VR ZAST=1 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
          ZAL_DR=BK ZAL_DR_P=40 ZAL_P=0 
      PSK= 5  PSK_P=1 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=2 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          DR_ZKR=TR ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
      PSK= PSK_P=1 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
  DIL=b 
    POR=1 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE 
      PSK= 1  PSK_P=3 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=30 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          DR_ZKR=DB ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
ids d20 p30 b80 s40 e50 z70 r60 r95 s-1 s48 e91 r94 d19 p33 s43 e53 r65
ODD 6
  DIL=a 
    POR=1 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE B
      BZL=1 BZL_P=0.5 KU_KOD=0 BZL_DRUH= 
      PSK= 1  PSK_P=4 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=40 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          DR_ZKR=LP ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
    POR=2 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE A
      BZL=2 BZL_P=0.25 KU_KOD=0 BZL_DRUH= 
      JP=4 JP_P=0.13 KU_KOD=0 DRUH_POZ= 
      PSK= 1  PSK_P=2 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=20 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=JD ZAST=70 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=1 POSKOZ_R=1 
          DR_ZKR=SM ZAST=30 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=3 POSKOZ_R=2 
          ZAL_DR=BK ZAL_DR_P=10 ZAL_P=0 
      PSK= 2  PSK_P=1 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=10 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=BK ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
          ZAL_DR=DB ZAL_DR_P=60 ZAL_P=0 
ids d21 p29 k84 b79 s37 e47 r57 p31 k85 b81 s39 e49 z69 r63 r59 s41 e51 z71 r61
> Nemohu nacist polozky skupiny Porost: TOddelenia1 "4" VAZBA=30 id=abc
Poškozená hodnota (tabulka ps, sloupec ID): „abc“ není číslo
)dump"},
        {"a damaged stand group ID", {"update ps set ID = 'x' where ID = 41"}, R"dump(ODD 6
  DIL=a 
    POR=1 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE B
      BZL=1 BZL_P=0.5 KU_KOD=0 BZL_DRUH= 
      PSK= 1  PSK_P=4 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=40 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          DR_ZKR=LP ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
    POR=2 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE A
      BZL=2 BZL_P=0.25 KU_KOD=0 BZL_DRUH= 
      JP=4 JP_P=0.13 KU_KOD=0 DRUH_POZ= 
      PSK= 1  PSK_P=2 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=20 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=JD ZAST=70 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=1 POSKOZ_R=1 
          DR_ZKR=SM ZAST=30 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=3 POSKOZ_R=2 
          ZAL_DR=BK ZAL_DR_P=10 ZAL_P=0 
      PSK= PSK_P=1 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
ids d21 p29 k84 b79 s37 e47 r57 p31 k85 b81 s39 e49 z69 r63 r59 s-1
ODD 5
  DIL=a 
    POR=1 MAJ_KOD=7 LES_OBL= PAS_OHR= 
      KATEGORIE 
      BZL=3 BZL_P=0.5 KU_KOD=0 BZL_DRUH= 
      PSK= 1  PSK_P=2.5 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=60 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=SM ZAST=70 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=2 POSKOZ_R=1 
          ZAL_DR=BK ZAL_DR_P=40 ZAL_P=0 
  DIL=b 
    POR=1 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE 
      PSK= 1  PSK_P=3 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=30 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          DR_ZKR=DB ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
ids d20 p30 b80 s40 e50 z70 r60 d19 p33 s43 e53 r65
ODD 6
  DIL=a 
    POR=1 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE B
      BZL=1 BZL_P=0.5 KU_KOD=0 BZL_DRUH= 
      PSK= 1  PSK_P=4 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=40 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          DR_ZKR=LP ZAST=100 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
    POR=2 MAJ_KOD= LES_OBL= PAS_OHR= 
      KATEGORIE A
      BZL=2 BZL_P=0.25 KU_KOD=0 BZL_DRUH= 
      JP=4 JP_P=0.13 KU_KOD=0 DRUH_POZ= 
      PSK= 1  PSK_P=2 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
        ETAZ= 1  VEK=20 HS= ZAKM=0 ETAZ_PS=0 OBMYTI=0 TO_P=0 
          ZAL_DRUH= 
          DR_ZKR=JD ZAST=70 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=1 POSKOZ_R=1 
          DR_ZKR=SM ZAST=30 VYSKA=0 BON_A=0 DR_ZAS_HA=0 DR_TO=0 PROC_SOUS=0 
            POSKOZ_D=3 POSKOZ_R=2 
          ZAL_DR=BK ZAL_DR_P=10 ZAL_P=0 
      PSK= PSK_P=1 PSK_P0=0 SLT= LT= LES_URAD=0 PRIB_VZD=0 
ids d21 p29 k84 b79 s37 e47 r57 p31 k85 b81 s39 e49 z69 r63 r59 s-1
> Nemohu nacist polozky skupiny Porost: TOddelenia2 "2" VAZBA=31 id=x
Poškozená hodnota (tabulka ps, sloupec ID): „x“ není číslo
> Nemohu nacist polozky skupiny Porost: TOddelenia2 "2" VAZBA=31 id=x
Poškozená hodnota (tabulka ps, sloupec ID): „x“ není číslo
)dump"},
    };
    int n = 0;
    for (const TOrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The messages are part of the compared text, so those of the case before must be gone.
        m_ui.clear();
        const QString plan = MakeSchemaPlan(QStringLiteral("order%1.s3db").arg(n++));
        {
            // The rows are written through a connection that ends with this block; the reader gets
            // one of its own, opened when the data is complete.
            TSqlConnection db(plan);
            db.Open();
            // The second compartment goes in before the rows of the case, because some cases
            // change its rows, such as group 39 or species 63, and others hang new rows under it.
            for (const char* sql : kSecondCompartment) db.ExecSQL(QString::fromUtf8(sql));
            for (const char* sql : c.rows) db.ExecSQL(QString::fromUtf8(sql));
        }
        TSqlConnection db(plan);
        db.Open();
        // One reader serves all three reads. Whatever it keeps of one compartment's rows must not
        // leak into the next, though the IDs of the two interleave on nearly every level.
        TLiteReader reader(db, TEditionSettings());
        std::vector<std::unique_ptr<TOddeleni>> read;
        // Compartment 6 is read first although its ID and number are the higher ones, so the
        // result can't depend on reading in the order of the table.
        read.push_back(reader.ReadCompartment(11, BezBarvy1));
        read.push_back(reader.ReadCompartment(10, VcetneBarvy1));
        // The same compartment as in the first read, now found by unit, number and ID. Its part of
        // the expected text is equal to the first one, and any damage in it is told a second time.
        read.push_back(reader.ReadCompartment(1, 6, 11, BezBarvy1));
        // Messages are fetched after all three reads and thus stand together at the end. A
        // repeated key is told when the walk comes back to its level: in "repeated keys" the
        // afforestation row 72 is named first and the repeated stand 34 last among those of
        // compartment 5.
        EXPECT_EQ(DumpWithMessages(read, Messages()).toStdString(), std::string(c.expected));
    }
}

// ---- the digest of what was read ------------------------------------------------------

TEST_F(LiteReaderTest, TheDigestOfTheRowsReadIsTheOneTheSaveCompares)
{
    // Every compartment of the sample unit: made from the rows read, and no
    // plan row below the compartment read again for it.
    {
        TSqlConnection c(SamplePlan());
        c.SetReadOnly(true);
        c.Open();
        TLiteReader reader(c, TEditionSettings());
        // The second way to the same digest: it takes a compartment's ID and works from the
        // database, while the reader makes its digest from the rows it has just read. Saving
        // compares the two, so they have to agree byte for byte.
        TLiteCompartmentDigest digest(c);
        int compartments = 0;
        for (const QString& id :
            Sqlite3(SamplePlan(), QStringLiteral("select ID from Oddeleni order by ODD"))) {
            SCOPED_TRACE(id.toStdString());
            // The compartment is released at the end of this statement. The digest that follows
            // therefore rests on what the reader itself has kept, not on the records.
            ASSERT_TRUE(reader.ReadCompartment(id.toLongLong(), VcetneBarvy1));
            // RowsRead runs on over all the reads of this reader, so the cost of the digest is the
            // difference between two readings of it.
            const qint64 rowsBefore = reader.RowsRead();
            const std::optional<QByteArray> made = reader.Digest(id.toLongLong());
            ASSERT_TRUE(made.has_value());
            EXPECT_EQ(reader.RowsRead() - rowsBefore, 1);  // the compartment row alone
            const QByteArray stored = digest.Of(id.toLongLong());
            // Two empty digests would be equal as well; this makes sure that there is something to
            // compare.
            EXPECT_FALSE(stored.isEmpty());
            // Compared as hexadecimal text so that a failure prints something readable in place of
            // raw bytes.
            EXPECT_EQ(made->toHex().toStdString(), stored.toHex().toStdString());
            ++compartments;
        }
        // With a single compartment the loop would not show that the reader starts afresh for each
        // digest.
        EXPECT_GT(compartments, 1);
    }

    // Fixtures with rows of several compartments, repeated, damaged and
    // shared keys: equal wherever the reader gives one; links that are not
    // integers leave it to TLiteCompartmentDigest.
    struct TCase {
        const char* name;
        std::vector<const char*> rows;
        bool made;  // the reader gives the digest of both compartments
    };
    // Indexes are dropped where a case needs two rows with one ID, which the index would refuse.
    // Damaged values still allow a digest, although the records made from them are incomplete. The
    // storey linked to 9999 belongs to neither compartment and must not disturb their digests.
    // With a group ID of 'abc' or 47.5 the reader declines, and the result is empty.
    const std::vector<TCase> cases = {
        {"interleaved", {}, true},
        {"repeated keys and a repeated species ID",
            {"insert into porost (ID, VAZBA, ODD, DIL, POR) values (34, 20, 5, 'a', '1')",
                "insert into ps (ID, VAZBA, PSK) values (46, 34, '9'), (42, 30, '1')",
                "insert into etaz (ID, VAZBA, ETAZ, VEK) values (58, 46, '1', 5)", "drop index drevina_id",
                "insert into drevina (ID, VAZBA, DR_ZKR, ZAST) values (68, 50, 'KL', 5), (68, 50, 'JS', 6)",
                "insert into poskoz (VAZBA, Druh_poskozeni, Stupen_poskozeni) values (68, 2, 3), (60, 2, 1)"},
            true},
        {"two stand groups of one ID",
            {"drop index ps_id", "insert into ps (ID, VAZBA, PSK) values (40, 30, '7')",
                "insert into etaz (ID, VAZBA, ETAZ) values (52, 40, '2')"},
            true},
        {"two compartment rows of one ID",
            {"drop index Oddeleni_id", "insert into Oddeleni (ID, VAZBA, ODD) values (10, 1, 7)"}, true},
        {"damaged values",
            {"update ps set PSK_P = 'x' where ID = 39", "update drevina set ZAST = x'00' where ID = 63",
                "update poskoz set Druh_poskozeni = 'x' where VAZBA = 59", "update dilec set DIL = 2.5"},
            true},
        {"rows that hang under no row", {"insert into etaz (ID, VAZBA, ETAZ) values (90, 9999, '1')"}, true},
        {"links that are not integers",
            {"insert into ps (ID, VAZBA, PSK) values ('abc', 30, '4'), (47.5, 31, '5')",
                "insert into etaz (ID, VAZBA, ETAZ) values (91, 'abc', '1'), (92, 47.5, '1')"},
            false},
    };
    int n = 0;
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.name);
        const QString plan = MakeSchemaPlan(QStringLiteral("digest%1.s3db").arg(n++));
        TSqlConnection c(plan);
        c.Open();
        // All rows are in place before the reader is made, since its digest speaks for the rows at
        // the time of the read.
        for (const char* sql : kSecondCompartment) c.ExecSQL(QString::fromUtf8(sql));
        for (const char* sql : k.rows) c.ExecSQL(QString::fromUtf8(sql));
        TLiteReader reader(c, TEditionSettings());
        TLiteCompartmentDigest digest(c);
        // The order matters for the check after the loop: 10 is read last, so asking for 11 then
        // has to give nothing, even though its digest was available one round earlier.
        for (qint64 id : {11, 10}) {
            ASSERT_TRUE(reader.ReadCompartment(id, VcetneBarvy1));
            const std::optional<QByteArray> made = reader.Digest(id);
            // Both directions are tested: a digest where one is expected, and none where the links
            // are not integers. An unexpected digest would be as wrong as a missing one.
            EXPECT_EQ(made.has_value(), k.made) << id;
            // Without a digest from the reader there is nothing to compare; the check above has
            // already judged whether that was right.
            if (made) {
                EXPECT_EQ(made->toHex().toStdString(), digest.Of(id).toHex().toStdString()) << id;
            }
        }
        // Not for a compartment other than the one read last.
        EXPECT_FALSE(reader.Digest(11).has_value());
    }
}

// ---- cost ---------------------------------------------------------------------------

TEST_F(LiteReaderTest, OneCompartmentOfALargeUnitIsReadThroughTheLinkIndexes)
{
    const QString plan = MakeSchemaPlan(QStringLiteral("large.s3db"));
    {
        TSqlConnection c(plan);
        c.Open();
        // The loop runs 18,000 inserts, six for each compartment. In one transaction they are
        // written out together; left alone, each would be a transaction of its own and the test
        // would take far longer.
        c.StartTransaction();
        // 3,000 more compartments, each with a sub-compartment, a stand, a
        // stand group, a storey and two species.
        for (int i = 1; i <= 3000; ++i) {
            // Each compartment has a block of ten IDs and uses seven, from base to base + 6. The
            // blocks start at 1010, above all the IDs of the fixture, which end at 80, so no two
            // rows clash.
            const int base = 1000 + i * 10;
            c.ExecSQL(
                QStringLiteral("insert into Oddeleni (ID, VAZBA, ODD) values (?, 1, ?)"), {base, 100 + i});
            c.ExecSQL(
                QStringLiteral("insert into dilec (ID, VAZBA, DIL) values (?, ?, 'a')"), {base + 1, base});
            c.ExecSQL(QStringLiteral("insert into porost (ID, VAZBA, POR) values (?, ?, '1')"),
                {base + 2, base + 1});
            c.ExecSQL(
                QStringLiteral("insert into ps (ID, VAZBA, PSK) values (?, ?, '1')"), {base + 3, base + 2});
            c.ExecSQL(QStringLiteral("insert into etaz (ID, VAZBA, ETAZ) values (?, ?, '1')"),
                {base + 4, base + 3});
            // Both species hang under the storey base + 4, so one statement with two rows of
            // values does, taking four parameters.
            c.ExecSQL(QStringLiteral("insert into drevina (ID, VAZBA, DR_ZKR, ZAST) values (?, ?, 'SM', 60), "
                                     "(?, ?, 'BK', 40)"),
                {base + 5, base + 4, base + 6, base + 4});
        }
        c.Commit();
        // Gathers statistics on the tables and indexes, so that SQLite's planner chooses with the
        // real sizes before it. The connection used for reading is opened afterwards.
        c.ExecSQL(QStringLiteral("analyze"));
    }
    TSqlConnection c(plan);
    c.Open();
    TLiteReader reader(c, TEditionSettings());
    // This is the compartment made with i = 1500: its ID is 1000 + 1500 * 10 = 16000 and its
    // number 100 + 1500 = 1600. It lies in the middle of the tables, where a scan would have to
    // pass many rows of others.
    auto odd = reader.ReadCompartment(1, 1600, 1000 + 1500 * 10, VcetneBarvy1);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->ODD(), 1600);
    // Its own rows: compartment, sub-compartment, stand, stand group, storey, two species.
    EXPECT_EQ(reader.RowsRead(), 7);
    EXPECT_EQ(reader.FullScanSteps(), 0);
    // The counters above speak for one compartment that lacks several kinds of rows. Here the plan
    // of the statement for each table is looked at, whether the fixture has rows in it or not.
    for (const char* table : {"dilec", "porost", "ps", "etaz", "drevina", "zalesneni", "poskoz", "bezlesi",
             "jine_poz", "ost_poz", "prekryv", "ZvlSt", "Oddeleni"}) {
        SCOPED_TRACE(table);
        const QString sql = reader.ChildStatement(QString::fromLatin1(table));
        // A table name the reader has no statement for gives an empty text, which would leave
        // "explain query plan" with nothing to explain.
        ASSERT_FALSE(sql.isEmpty());
        TQuery plan(&c);
        plan.SetSQL(QStringLiteral("explain query plan ") + sql);
        // The statement for the compartment row has three parameters, and those without "?3" take
        // the parent's ID alone. EXPLAIN QUERY PLAN describes the way without running the
        // statement, so the values need not match a stored row; their number has to fit.
        plan.SetParams(
            sql.contains(QLatin1String("?3")) ? QVariantList {1015000, 1, 1600} : QVariantList {1015000});
        plan.Open();
        QStringList details;
        // SQLite gives the plan as several rows, one for each step, with the wording in the column
        // "detail". They are joined so that one search covers them all.
        for (plan.First(); !plan.Eof(); plan.Next())
            details << plan.FieldByName(QStringLiteral("detail")).AsString();
        const QString text = details.join(QStringLiteral("; "));
        EXPECT_TRUE(text.contains(QStringLiteral("USING INDEX"))
            || text.contains(QStringLiteral("USING COVERING INDEX")))
            << text.toStdString();
        // SQLite names a temporary B-tree when it has to sort the rows itself. Its absence means
        // the index already delivers them in the order the statement asks for.
        EXPECT_FALSE(text.contains(QStringLiteral("USE TEMP B-TREE"))) << text.toStdString();
    }
    // The count does see a scan: without its index on ID, a compartment row
    // looked for by its ID alone is looked for among all compartment rows.
    c.ExecSQL(QStringLiteral("drop index Oddeleni_id"));
    // A new reader, made after the index is gone, so that its statements are planned without it
    // and its count starts from the beginning.
    TLiteReader byId(c, TEditionSettings());
    ASSERT_TRUE(byId.ReadCompartment(1000 + 1500 * 10, BezBarvy1));
    // There are 3,001 compartment rows to step through. The bound is set well below that, so the
    // test doesn't hang on the exact number of steps SQLite counts.
    EXPECT_GT(byId.FullScanSteps(), 1000);
}

TEST_F(LiteReaderTest, AMissingTableIsToldOnceNotAtEveryCompartmentOfAWalk)
{
    const QString plan = MakeSchemaPlan();
    Exec(plan, QStringLiteral("drop table jine_poz"));
    for (int i = 0; i < 3; ++i) {
        auto odd = ReadFirst(plan);  // a reader of its own each time, as the module's entry points make
        ASSERT_TRUE(odd);
    }
    // Counted by hand because SaidSomething would be content with one message or three.
    int told = 0;
    for (const QString& m : Messages()) told += m.contains(QStringLiteral("chybí tabulka jine_poz")) ? 1 : 0;
    // Three readers, one message: the memory of what has been told must therefore reach beyond a
    // single reader. Keeping it in the reader alone would give 3 here, and a user walking through
    // a unit would see the message at each compartment.
    EXPECT_EQ(told, 1);
}
