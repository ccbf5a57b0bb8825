// Reading a unit from its SQLite plan database: the sample unit the build
// writes against what the sqlite3 tool says of it, small fixtures made from
// the plan schema for the walk's rules and for damaged data, and a large
// fixture for what reading one compartment costs.
#include "forest/storage/sqlite/litereader.h"

#include "forest/records/colourmarks.h"
#include "forest/records/records.h"
#include "forest/storage/sqlite/litefixture_test.h"
#include "forest/storage/sqlite/litemodule.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <functional>

using dx::tables::TQuery;
using dx::tables::TSqlConnection;

namespace {

QString SampleUnitDir() { return QStringLiteral(DX_SAMPLE_ROOT "/LHC/" DX_SAMPLE_UNIT); }
QString SamplePlan() { return SampleUnitDir() + QStringLiteral("/data/" DX_SAMPLE_UNIT ".s3db"); }

QString PlanSchema()
{
    QFile f(QStringLiteral(DX_PLAN_SCHEMA));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

// Runs every statement of a script (";" at a line's end closes one).
void ExecScript(TSqlConnection& c, const QString& script)
{
    QString statement;
    for (const QString& line : script.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1String("--"))) continue;
        statement += line + QLatin1Char('\n');
        if (t.endsWith(QLatin1Char(';'))) {
            c.ExecSQL(statement);
            statement.clear();
        }
    }
}

void CopyDir(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

int Count(TLesniMnozina* set) { return set ? set->Count() : 0; }

// Records of a compartment by level, walked through the sets.
struct TCounts {
    int dil = 0, por = 0, ps = 0, etaz = 0, dr = 0, zal = 0, bzl = 0, jp = 0, ost = 0, ktg = 0, posk = 0;
};
void Add(TCounts& c, TOddeleni* odd)
{
    for (int i = 0; i < Count(odd->DilecMN()); ++i) {
        TDilec* d = odd->DilecMN()->At(i);
        ++c.dil;
        for (int j = 0; j < Count(d->PorostMN()); ++j) {
            TPorost* p = d->PorostMN()->At(j);
            ++c.por;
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
                        c.posk += Count(e->DrevinaMN()->At(m)->PoskozeniMN());
                    }
                }
            }
        }
    }
}

QString Prop(TElement* e, const char* name)
{
    const TPropInfo* p = e->ClassType().Prop(QString::fromLatin1(name));
    if (!p || !p->CanRead()) return QStringLiteral("<no property>");
    const TPropValue v = p->get(e);
    if (const qint64* i = std::get_if<qint64>(&v)) return QString::number(*i);
    if (const double* d = std::get_if<double>(&v)) return QString::number(*d, 'g', 15);
    return PropValueString(v);
}

}  // namespace

class LiteReaderTest : public LiteUnitTest {
protected:
    std::vector<QString> Messages() const
    {
        std::vector<QString> out;
        for (const auto& i : m_ui.interactions())
            if (i.kind == dx::ui::Interaction::Kind::Message) out.push_back(i.text);
        return out;
    }
    bool SaidSomething(const QString& part) const
    {
        for (const QString& m : Messages())
            if (m.contains(part)) return true;
        return false;
    }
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

    std::unique_ptr<TOddeleni> ReadFirst(const QString& plan, TVcetneBarev colours = VcetneBarvy1)
    {
        TSqlConnection c(plan);
        c.Open();
        TLiteReader reader(c, TEditionSettings());
        const qint64 id
            = c.ExecSQLScalar(QStringLiteral("select ID from Oddeleni order by ODD limit 1")).toLongLong();
        return reader.ReadCompartment(id, colours);
    }
};

// ---- the sample unit ---------------------------------------------------------------

TEST_F(LiteReaderTest, SampleCompartmentHoldsWhatSqlite3Reads)
{
    ASSERT_TRUE(QFileInfo(SamplePlan()).isFile()) << "the build did not write " << SamplePlan().toStdString();
    TSqlConnection c(SamplePlan());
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

    const QString oddId
        = Sqlite3(SamplePlan(), QStringLiteral("select ID from Oddeleni order by ODD, ID limit 1")).value(0);
    auto odd = reader.ReadCompartment(oddId.toLongLong(), VcetneBarvy1);
    ASSERT_TRUE(odd);
    EXPECT_EQ(QString::number(odd->ODD()),
        Sqlite3(SamplePlan(), QStringLiteral("select ODD from Oddeleni where ID = ") + oddId).value(0));
    EXPECT_EQ(odd->RId(), oddId.toInt());

    // The first stand group with a storey and a species, through its row IDs.
    TDilec* dil = odd->DilecMN()->At(0);
    ASSERT_TRUE(dil);
    TPorost* por = dil->PorostMN()->At(0);
    ASSERT_TRUE(por);
    EXPECT_EQ(Prop(por, "MAJ_KOD"),
        Sqlite3(SamplePlan(),
            QStringLiteral("select ifnull(MAJ_KOD,'') from porost where ID = %1").arg(por->RId()))
            .value(0));
    EXPECT_EQ(Prop(por, "POR"),
        Sqlite3(SamplePlan(), QStringLiteral("select POR from porost where ID = %1").arg(por->RId()))
            .value(0));
    EXPECT_EQ(por->Vazba(), dil->RId());
    TPorostniSkupina* g = nullptr;
    for (int i = 0; i < dil->PorostMN()->Count() && !g; ++i)
        if (dil->PorostMN()->At(i)->PorostniSkupinaMN()->Count() > 0)
            g = dil->PorostMN()->At(i)->PorostniSkupinaMN()->At(0);
    ASSERT_TRUE(g);
    EXPECT_EQ(Prop(g, "PSK").trimmed(),
        Sqlite3(SamplePlan(), QStringLiteral("select trim(PSK) from ps where ID = %1").arg(g->RId()))
            .value(0));
    const double area
        = Sqlite3(SamplePlan(), QStringLiteral("select PSK_P from ps where ID = %1").arg(g->RId()))
              .value(0)
              .toDouble();
    EXPECT_NEAR(Prop(g, "Plocha").toDouble(), area, 0.006);
    ASSERT_GT(g->EtazMN()->Count(), 0);
    TEtaz* e = g->EtazMN()->At(0);
    EXPECT_EQ(Prop(e, "VEK"),
        Sqlite3(SamplePlan(), QStringLiteral("select ifnull(VEK,0) from etaz where ID = %1").arg(e->RId()))
            .value(0));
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
    for (const QString& line :
        Sqlite3(SamplePlan(), QStringLiteral("select ID, VAZBA, ODD from Oddeleni order by ODD"))) {
        const QStringList row = line.split(QLatin1Char('|'));
        ASSERT_EQ(row.size(), 3) << line.toStdString();
        auto odd = reader.ReadCompartment(
            row[1].toLongLong(), row[2].toLongLong(), row[0].toLongLong(), BezBarvy1);
        ASSERT_TRUE(odd) << line.toStdString();
        Add(counts, odd.get());
        ++compartments;
    }
    auto rows
        = [&](const char* sql) { return Sqlite3(SamplePlan(), QString::fromLatin1(sql)).value(0).toInt(); };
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
    EXPECT_EQ(counts.posk,
        rows("select count(*) from poskoz where ifnull(Druh_poskozeni,0) <> 0 or ifnull(Stupen_poskozeni,0) "
             "<> 0"));
    EXPECT_EQ(reader.FullScanSteps(), 0);
    EXPECT_EQ(AllMessages(), QString());
}

TEST_F(LiteReaderTest, ModuleEntryPointsReadTheRowTheModuleStandsOn)
{
    ASSERT_TRUE(QFileInfo(SamplePlan()).isFile());
    // A copy: the module adds its link indexes to the database it opens.
    CopyDir(SampleUnitDir(), Path(QStringLiteral("copy")));
    CopyDir(QStringLiteral(DX_SAMPLE_ROOT "/CiselLITE"), Path(QStringLiteral("CiselLITE2")));
    TLiteModuleOptions options;
    options.codeListDatabase = Path(QStringLiteral("CiselLITE2/ciselniky.s3db"));
    TFOVR98VCL m(Path(QStringLiteral("copy/data/" DX_SAMPLE_UNIT ".s3db")), options);
    m.FormCreate();
    TLHC unit;
    ReadLHCHeaderDB98VCL(unit, m);
    EXPECT_EQ(Prop(&unit, "PUVOD_DAT"), QStringLiteral("LITE"));
    EXPECT_NE(Prop(&unit, "LHC_KOD"), QStringLiteral("0"));

    auto first = ReadOddeleniDB98VCL(m, VcetneBarvy1);
    ASSERT_TRUE(first);
    const QString second
        = Sqlite3(m.cestaLiteLHP(), QStringLiteral("select ODD from Oddeleni order by ODD desc limit 1"))
              .value(0);
    auto byNumber = ReadOddeleniByNumberDB98VCL(second, m, BezBarvy1);
    ASSERT_TRUE(byNumber);
    EXPECT_EQ(QString::number(byNumber->ODD()), second);
    EXPECT_EQ(ReadOddeleniByNumberDB98VCL(QStringLiteral("99999"), m, BezBarvy1), nullptr);
}

// ---- the walk's rules --------------------------------------------------------------

TEST_F(LiteReaderTest, WalkKeepsTheRulesOfKeysYearsAndMarks)
{
    const QString plan = MakeSchemaPlan();
    Exec(plan,
        QStringLiteral("insert into bezlesi (ID, VAZBA, BZL) values (81, 30, 3), (82, 30, 3), (83, 30, 0)"));
    Exec(plan,
        QStringLiteral("insert into drevina (ID, VAZBA, DR_ZKR, ZAST, PROC_SOUS) values (61, 50, 'SM', 10, "
                       "100), (62, 50, 'BK', 20, 0), (63, 50, 'BK', 25, 0)"));
    Exec(plan, QStringLiteral("update ps set TER_TYP = ' 0 ', CIL_HS = 11, CHS = 12"));
    Exec(plan,
        QStringLiteral("insert into porost (ID, VAZBA, POR) values (31, 20, '1')"));  // a repeated stand
    Exec(plan, QStringLiteral("insert into ps (ID, VAZBA, PSK) values (41, 31, '9')"));
    auto odd = ReadFirst(plan);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->ODD(), 5);
    EXPECT_EQ(GetBarva(odd.get(), QStringLiteral("ODD")), clYellow);
    TDilec* dil = odd->DilecMN()->At(0);
    ASSERT_EQ(dil->PorostMN()->Count(), 1);  // the repeated stand's rows are skipped
    // ... but not silently: the user learns which row was left out.
    EXPECT_TRUE(SaidSomething(QStringLiteral("vyskytuje se duplicitní označení porostu. vazba=20  id=31")));
    TPorost* por = dil->PorostMN()->At(0);
    EXPECT_EQ(por->PorostniSkupinaMN()->Count(), 1);
    EXPECT_EQ(GetBarva(por, QStringLiteral("POR")), clAqua);
    EXPECT_EQ(por->Puvodni_oznaceni(), QStringLiteral("1"));
    // Barren land 3, 3a, 3b; 0 is reported and skipped.
    QStringList keys;
    for (int i = 0; i < por->BezlesiMN()->Count(); ++i)
        keys << por->BezlesiMN()->KratkeJmeno(por->BezlesiMN()->At(i));
    EXPECT_EQ(keys.join(QLatin1Char(',')), QStringLiteral("3,3a,3b"));
    EXPECT_TRUE(SaidSomething(QStringLiteral("vyskytuje se chybné označení bezlesi.")));
    EXPECT_EQ(Prop(por->BezlesiMN()->At(0), "MAJ_KODtransf"), QStringLiteral("7"));
    TPorostniSkupina* g = por->PorostniSkupinaMN()->At(0);
    EXPECT_EQ(Prop(g, "TER_TYP"), QString());
    EXPECT_EQ(Prop(g, "CIL_HS"), QStringLiteral("12"));  // CHS wins
    TEtaz* e = g->EtazMN()->At(0);
    EXPECT_EQ(Prop(e, "Rok_zjisteni_zasoby"), QStringLiteral("2007"));
    // SM and its 100 % snag row SMs; a second BK row is reported and
    // skipped, so the first keeps its own row's values and identity.
    QStringList species;
    for (int i = 0; i < e->DrevinaMN()->Count(); ++i)
        species << e->DrevinaMN()->KratkeJmeno(e->DrevinaMN()->At(i)) + QLatin1Char('=')
                + Prop(e->DrevinaMN()->At(i), "ZAST");
    EXPECT_EQ(species.join(QLatin1Char(',')), QStringLiteral("SM=70,BK=20,SMs=10"));
    EXPECT_EQ(e->DrevinaMN()->At(1)->RId(), 62);
    EXPECT_TRUE(SaidSomething(QStringLiteral("vyskytuje se duplicitní drevina.")));
    TDrevina* sm = e->DrevinaMN()->At(0);
    EXPECT_EQ(GetBarva(sm, QStringLiteral("ZAST")), clFuchsia);
    ASSERT_EQ(sm->PoskozeniMN()->Count(), 1);
    EXPECT_EQ(Prop(sm->PoskozeniMN()->At(0), "POSKOZ_R"), QStringLiteral("1"));
    EXPECT_EQ(sm->PoskozeniMN()->At(0)->RId(), 0);
    ASSERT_EQ(e->ZalesneniMN()->Count(), 1);
    EXPECT_EQ(Prop(e->ZalesneniMN()->At(0), "ZpZadZal"), QStringLiteral("2"));
    EXPECT_FALSE(e->ZalesneniMN()->At(0)->BylNoveVytvoren());

    // An empty CHS leaves the stored CIL_HS.
    Exec(plan, QStringLiteral("update ps set CHS = null"));
    auto again = ReadFirst(plan);
    EXPECT_EQ(Prop(again->DilecMN()->At(0)->PorostMN()->At(0)->PorostniSkupinaMN()->At(0), "CIL_HS"),
        QStringLiteral("11"));

    // Without colours no mark set is made.
    auto plain = ReadFirst(plan, BezBarvy1);
    EXPECT_EQ(plain->VlastnostiMN(), nullptr);
    EXPECT_EQ(plain->DilecMN()->At(0)->PorostMN()->At(0)->VlastnostiMN(), nullptr);
}

TEST_F(LiteReaderTest, StandsOwnSpecialStateIsKeptBesideTheStoredOnes)
{
    const QString plan = MakeSchemaPlan();
    Exec(plan, QStringLiteral("update porost set ZVL_STATUS = 'X'"));
    Exec(plan, QStringLiteral("insert into ZvlSt (ID, VAZBA, ZVL_STATUT) values (90, 30, 'Y')"));
    auto odd = ReadFirst(plan);
    TPorost* por = odd->DilecMN()->At(0)->PorostMN()->At(0);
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
    EXPECT_TRUE(por->BylEditovan());
}

// ---- damaged data -------------------------------------------------------------------

TEST_F(LiteReaderTest, DamagedDataIsReportedAndTheReadGoesOnAsItShould)
{
    struct Case {
        const char* damage;     // statements run on a fresh fixture
        const char* said;       // part of a message shown
        bool compartmentGiven;  // false: Exception reaches the caller
        std::function<void(TOddeleni*)> check;
    };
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
        m_ui.clear();
        const QString plan = MakeSchemaPlan(QStringLiteral("damaged%1.s3db").arg(n++));
        {
            TSqlConnection db(plan);
            db.Open();
            for (const QString& s : QString::fromUtf8(c.damage).split(QLatin1Char(';'))) db.ExecSQL(s);
        }
        std::unique_ptr<TOddeleni> odd;
        if (c.compartmentGiven) {
            ASSERT_NO_THROW(odd = ReadFirst(plan));
            ASSERT_TRUE(odd);
            EXPECT_TRUE(SaidSomething(QString::fromUtf8(c.said))) << AllMessages().toStdString();
            if (c.check) c.check(odd.get());
        } else {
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
    TLHC unit;
    {
        Exec(plan, QStringLiteral("update lhc set LHC_KOD = 'abc'"));
        TSqlConnection c(plan);
        c.Open();
        TLiteReader reader(c, TEditionSettings());
        EXPECT_THROW(reader.ReadHeader(unit), Exception);
    }
    Exec(plan, QStringLiteral("update lhc set LHC_KOD = 601000"));
    {
        TSqlConnection c(plan);
        c.Open();
        TLiteReader reader(c, TEditionSettings());
        ASSERT_TRUE(reader.ReadHeader(unit, 1));
        EXPECT_EQ(Prop(&unit, "LHC_KOD"), QStringLiteral("601000"));
        EXPECT_EQ(Prop(&unit, "MVYCH_DO40").toDouble(), 1.234568);
        EXPECT_FALSE(reader.ReadHeader(unit, 2));
    }
    Exec(plan, QStringLiteral("drop table lhc"));
    TSqlConnection c(plan);
    c.Open();
    TLiteReader reader(c, TEditionSettings());
    EXPECT_FALSE(reader.ReadHeader(unit));
    EXPECT_TRUE(SaidSomething(QStringLiteral("chybí tabulka lhc")));
}

// ---- cost ---------------------------------------------------------------------------

TEST_F(LiteReaderTest, OneCompartmentOfALargeUnitIsReadThroughTheLinkIndexes)
{
    const QString plan = MakeSchemaPlan(QStringLiteral("large.s3db"));
    {
        TSqlConnection c(plan);
        c.Open();
        c.StartTransaction();
        // 3,000 more compartments, each with a sub-compartment, a stand, a
        // stand group, a storey and two species.
        for (int i = 1; i <= 3000; ++i) {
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
            c.ExecSQL(QStringLiteral("insert into drevina (ID, VAZBA, DR_ZKR, ZAST) values (?, ?, 'SM', 60), "
                                     "(?, ?, 'BK', 40)"),
                {base + 5, base + 4, base + 6, base + 4});
        }
        c.Commit();
        c.ExecSQL(QStringLiteral("analyze"));
    }
    TSqlConnection c(plan);
    c.Open();
    TLiteReader reader(c, TEditionSettings());
    auto odd = reader.ReadCompartment(1, 1600, 1000 + 1500 * 10, VcetneBarvy1);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->ODD(), 1600);
    // Its own rows: compartment, sub-compartment, stand, stand group, storey, two species.
    EXPECT_EQ(reader.RowsRead(), 7);
    EXPECT_EQ(reader.FullScanSteps(), 0);
    for (const char* table : {"dilec", "porost", "ps", "etaz", "drevina", "zalesneni", "poskoz", "bezlesi",
             "jine_poz", "ost_poz", "prekryv", "ZvlSt", "Oddeleni"}) {
        SCOPED_TRACE(table);
        const QString sql = reader.ChildStatement(QString::fromLatin1(table));
        ASSERT_FALSE(sql.isEmpty());
        TQuery plan(&c);
        plan.SetSQL(QStringLiteral("explain query plan ") + sql);
        plan.SetParams(
            sql.contains(QLatin1String("?3")) ? QVariantList {1015000, 1, 1600} : QVariantList {1015000});
        plan.Open();
        QStringList details;
        for (plan.First(); !plan.Eof(); plan.Next())
            details << plan.FieldByName(QStringLiteral("detail")).AsString();
        const QString text = details.join(QStringLiteral("; "));
        EXPECT_TRUE(text.contains(QStringLiteral("USING INDEX"))
            || text.contains(QStringLiteral("USING COVERING INDEX")))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("USE TEMP B-TREE"))) << text.toStdString();
    }
    // The count does see a scan: without its index on ID, a compartment row
    // looked for by its ID alone is looked for among all compartment rows.
    c.ExecSQL(QStringLiteral("drop index Oddeleni_id"));
    TLiteReader byId(c, TEditionSettings());
    ASSERT_TRUE(byId.ReadCompartment(1000 + 1500 * 10, BezBarvy1));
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
    int told = 0;
    for (const QString& m : Messages()) told += m.contains(QStringLiteral("chybí tabulka jine_poz")) ? 1 : 0;
    EXPECT_EQ(told, 1);
}
