// The forest-plan XML import over copies of the sample unit: the sample
// written as forest-plan XML by the sample generator and imported into an
// empty SQLite plan and an empty 1998 table set reads back as the sample;
// an import replaces the compartments it brings and deletes the others
// only once the whole file is stored; a file cut short stores nothing more
// and deletes nothing; an import killed at any point leaves every
// compartment whole, as it was or as imported; the reader's rules
// (attributes by key without regard to case, skipped elements, entities
// decoded, the encoding declared).
#include "gis/exchange/xml/forestplan/forestplanxml.h"

#include "forest/records/owners.h"
#include "forest/rules/codeitems.h"
#include "forest/storage/paradox98/maintenance98.h"
#include "forest/storage/paradox98/source98.h"
#include "forest/storage/plan/compartmentdump_test.h"
#include "forest/storage/plan/levels.h"
#include "forest/storage/plan/saver.h"
#include "forest/storage/sqlite/sourcelite.h"
#include "forest/unit/unitfixture_test.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <csignal>
#include <functional>
#include <map>

namespace forestplanxml_test {

const char* const kPlanTables[] = {"Oddeleni", "dilec", "porost", "prekryv", "ZvlSt", "bezlesi", "jine_poz",
    "ost_poz", "ps", "etaz", "drevina", "zalesneni", "poskoz"};
// Every record of the subtree, the record first, level by level.
void ForEachRecord(TLesniPrvek& r, const std::function<void(TLesniPrvek&, int)>& f, int depth = 0)
{
    f(r, depth);
    for (int i = 0; i < int(TPlanLevel::Count); ++i) {
        TLesniMnozina* set = PlanChildren(r, TPlanLevel(i));
        if (!set) continue;
        for (int j = 0; j < set->Count(); ++j)
            if (auto* c = dynamic_cast<TLesniPrvek*>(set->Get(j))) ForEachRecord(*c, f, depth + 1);
    }
}

// A compartment as the storage suites compare it: the designations and the
// values both stores carry, level by level (compartmentdump_test.h); the
// damage of species left out, which the format does not carry, and the
// areas of afforestation, which the import completes from the storey's area
// to be afforested and the shares (the rows' own areas rounded otherwise).
QString Dump(TOddeleni& odd)
{
    dx::plantest::TDumpColumns columns;
    columns.afforestation = {"ZAL_DR", "ZAL_DR_P"};
    QStringList lines = dx::plantest::DumpCompartment(odd, columns).split(QLatin1Char('\n'));
    lines.removeIf([](const QString& l) { return l.contains(QLatin1String("POSKOZ_D=")); });
    return lines.join(QLatin1Char('\n'));
}

// The columns the format carries as they are stored, by table: the
// designations and the values the comparison of compartments shows.
const std::pair<const char*, const char*> kCarriedColumns[] = {{"Oddeleni", "ODD"}, {"dilec", "ODD,DIL"},
    {"porost", "ODD,DIL,POR,MAJ_KOD,LES_OBL,PAS_OHR"}, {"prekryv", "ODD,DIL,POR,KTG_STR"},
    {"bezlesi", "ODD,DIL,POR,BZL,BZL_P,KU_KOD,BZL_DRUH"}, {"jine_poz", "ODD,DIL,POR,JP,JP_P,KU_KOD,DRUH_POZ"},
    {"ost_poz", "ODD,DIL,POR,OST,OST_P"}, {"ps", "ODD,DIL,POR,PSK,PSK_P,PSK_P0,SLT,LT,LES_URAD,PRIB_VZD"},
    {"etaz", "ODD,DIL,POR,PSK,ETAZ,VEK,HS,ZAKM,ETAZ_PS,OBMYTI,TO_P"},
    {"drevina", "ODD,DIL,POR,PSK,ETAZ,DR_ZKR,ZAST,VYSKA,BON_A,DR_ZAS_HA,DR_TO,PROC_SOUS"},
    {"zalesneni", "ODD,DIL,POR,PSK,ETAZ,ZAL_DR,ZAL_DR_P"}};

// The rows of a table of the plan database by the sqlite3 program, sorted.
QStringList StoredRows(const QString& plan, const char* table, const char* columns)
{
    QStringList rows = Sqlite3(
        plan, QStringLiteral("select %1 from \"%2\"").arg(QLatin1String(columns), QLatin1String(table)));
    rows.sort();
    return rows;
}

class ForestPlanImport : public SampleUnitTest {
protected:
    void SetUp() override
    {
        SampleUnitTest::SetUp();
        RegisterExchangeForestPlanClasses();
        m_ui.setDefaultAnswer(dx::ui::Answer::Yes);
    }
    static QString SampleXml()
    {
        return QStringLiteral(DX_SAMPLE_ROOT "/LHCXML/" DX_SAMPLE_UNIT "/" DX_SAMPLE_UNIT ".xml");
    }
    QString WriteXml(const QString& name, const QByteArray& bytes)
    {
        const QString path = Path(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static QByteArray ReadAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The sample with every species one metre taller: what an import
    // changes in each compartment.
    QString TallerXml()
    {
        QString text = QString::fromUtf8(ReadAll(SampleXml()));
        static const QRegularExpression height(QStringLiteral(" VYSKA=\"([0-9]+)\""));
        QString out;
        qsizetype at = 0;
        for (QRegularExpressionMatchIterator it = height.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out += text.mid(at, m.capturedStart() - at)
                + QStringLiteral(" VYSKA=\"%1\"").arg(m.captured(1).toInt() + 1);
            at = m.capturedEnd();
        }
        out += text.mid(at);
        return WriteXml(QStringLiteral("taller.xml"), out.toUtf8());
    }
    void WipeLite(const QString& plan)
    {
        QStringList sql;
        for (const char* t : kPlanTables) sql << QStringLiteral("delete from \"%1\";").arg(QLatin1String(t));
        Sqlite3(plan, sql.join(QLatin1Char(' ')));
        ASSERT_EQ(Sqlite3(plan, QStringLiteral("select count(*) from Oddeleni")).value(0), "0");
    }
    void Import(const QString& folder, const QString& xml)
    {
        TLHC_XMLLoader l;
        l.PripravLesniCelekZAdresare(folder);
        ASSERT_NE(l.LesniCelek(), nullptr);
        l.FileName = xml;
        l.DoIt();
        l.UkonciLesniCelek();
    }
    // Every compartment of the unit in the folder, by number.
    std::map<int, QString> Dumps(const QString& folder)
    {
        std::map<int, QString> out;
        std::unique_ptr<TLesniCelek> u = Open(folder);
        TUnitSource* s = u->Source();
        EXPECT_NE(s, nullptr);
        if (!s) return out;
        for (s->First(); !s->AtEnd();) {
            std::unique_ptr<TOddeleni> odd = s->ReadAndAdvance(BezBarvy1);
            if (!odd) break;
            EXPECT_EQ(out.count(odd->ODD()), 0u) << "compartment " << odd->ODD() << " twice";
            out[odd->ODD()] = Dump(*odd);
        }
        return out;
    }
    static void ExpectSame(const std::map<int, QString>& a, const std::map<int, QString>& b)
    {
        ASSERT_EQ(a.size(), b.size());
        for (const auto& [n, dump] : a) {
            const auto it = b.find(n);
            ASSERT_NE(it, b.end()) << "compartment " << n;
            EXPECT_EQ(dump.toStdString(), it->second.toStdString()) << "compartment " << n;
        }
    }
};

TEST_F(ForestPlanImport, TheSampleImportedIntoAnEmptySqlitePlanIsTheSample)
{
    const QString target = CopyLite(QStringLiteral("B"));
    WipeLite(LitePlan(QStringLiteral("B")));
    Import(target, SampleXml());
    EXPECT_EQ(Messages(), 0)
        << m_ui.texts(dx::ui::Interaction::Kind::Message).join(QLatin1Char('\n')).toStdString();
    // The journal the import kept between its compartments is gone with it.
    EXPECT_FALSE(QFile::exists(LitePlan(QStringLiteral("B")) + QStringLiteral("-journal")));
    // The stored values by the sqlite3 program, table by table.
    for (const auto& [t, columns] : kCarriedColumns) {
        const QStringList ours = StoredRows(LitePlan(QStringLiteral("B")), t, columns),
                          sample = StoredRows(LitePlan(), t, columns);
        EXPECT_EQ(ours.size(), sample.size()) << t;
        EXPECT_FALSE(ours.isEmpty()) << t;
        for (qsizetype i = 0; i < qMin(ours.size(), sample.size()); ++i)
            if (ours[i] != sample[i]) {
                ADD_FAILURE() << t << " row " << i << "\n  imported " << ours[i].toStdString()
                              << "\n  sample   " << sample[i].toStdString();
                break;
            }
    }
    ExpectSame(Dumps(LiteData()), Dumps(target));
}

TEST_F(ForestPlanImport, TheSampleImportedIntoAnEmpty1998SetIsTheSample)
{
    const QString reference = CopyP98(QStringLiteral("P"));
    const QString target = CopyP98(QStringLiteral("Q"));
    {
        std::unique_ptr<TLesniCelek> u = Open(target);
        auto* s = dynamic_cast<TParadox98UnitSource*>(u->Source());
        ASSERT_NE(s, nullptr);
        SmazVse(s->Module(), false);
    }
    ASSERT_TRUE(Dumps(target).empty());
    Import(target, SampleXml());
    EXPECT_EQ(Messages(), 0)
        << m_ui.texts(dx::ui::Interaction::Kind::Message).join(QLatin1Char('\n')).toStdString();
    ExpectSame(Dumps(reference), Dumps(target));
}

// The unit's code lists (management sets, organisational levels, forest
// managers, owners) are read from its PHS database when the import is
// prepared and written back when it ends, all of them in one transaction:
// one row refused leaves every table as it was (seen by the sqlite3 program).
TEST_F(ForestPlanImport, TheCodeListsAreWrittenBackAtTheEndAllOrNothing)
{
    const QString target = CopyLite(QStringLiteral("C"));
    QString phs;
    QStringList before;
    const auto tables = [&] {
        QStringList out;
        for (const char* q :
            {"select CISLO_HS from TAB_HS order by 1", "select KOD, POPIS from orgur1 order by 1",
                "select KOD, POPIS from orgur2 order by 1", "select Kod, POPIS from OLH order by 1",
                "select MAJ_KOD, MAJ_DRUH, MAJ_NAZ from MAJETKY order by 1"})
            out << Sqlite3(phs, QLatin1String(q)).join(QLatin1Char('|'));
        return out;
    };
    const auto importWithOwner = [&](const char* code) {
        TLHC_XMLLoader l;
        l.PripravLesniCelekZAdresare(target);
        ASSERT_NE(l.LesniCelek(), nullptr);
        auto* lite = dynamic_cast<TLiteUnitSource*>(l.LesniCelek()->Source());
        ASSERT_NE(lite, nullptr);
        phs = lite->Module().cestaLitePHS();
        if (before.isEmpty()) before = tables();
        // An owner the file brought.
        auto* owner = new Tmajetky();
        owner->SetText(Tmajetky::kMAJ_KOD_C, QLatin1String(code));
        owner->SetText(Tmajetky::kMAJ_DRUH_C, QStringLiteral("1"));
        owner->SetText(Tmajetky::kMAJ_NAZ_C, QStringLiteral("Obec Ločenice"));
        l.LesniCelek()->CiselKavra()->majetkyMN()->AddElement(owner);
        l.FileName = SampleXml();
        l.DoIt();
        l.UkonciLesniCelek();
    };
    importWithOwner("999");
    ASSERT_FALSE(phs.isEmpty());
    const QStringList after = tables();
    EXPECT_EQ(Messages(), 0)
        << m_ui.texts(dx::ui::Interaction::Kind::Message).join(QLatin1Char('\n')).toStdString();
    // What was there stays; the new owner is added.
    ASSERT_EQ(before.size(), 5);
    EXPECT_FALSE(before[0].isEmpty());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_NE(after[4], before[4]);
    EXPECT_TRUE(after[4].contains(QStringLiteral("999|1|Obec Ločenice"))) << after[4].toStdString();
    EXPECT_EQ(after[4].count(QLatin1Char('|')), before[4].count(QLatin1Char('|')) + 3);

    // The owners' table refuses one row: nothing at all is written.
    Sqlite3(phs,
        QStringLiteral("create trigger refuse before insert on MAJETKY when new.MAJ_KOD = '998' "
                       "begin select raise(abort, 'refused'); end;"));
    importWithOwner("998");
    EXPECT_EQ(tables(), after);
    const QStringList messages = m_ui.texts(dx::ui::Interaction::Kind::Message);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains(QStringLiteral("beze změny"))) << messages.last().toStdString();
}

TEST_F(ForestPlanImport, ImportingReplacesItsCompartmentsAndDeletesTheRestAtTheEnd)
{
    const QString target = CopyLite(QStringLiteral("B"));
    // Two compartments of the file with taller species; the unit's others
    // are not in the file.
    QByteArray xml = ReadAll(TallerXml());
    const qsizetype third = [&] {
        qsizetype at = 0;
        for (int i = 0; i < 3; ++i) at = xml.indexOf("<ODD ", at + 1);
        return at;
    }();
    ASSERT_GT(third, 0);
    xml = xml.left(third) + "</LHC>\r\n</DATAISLH>\r\n";
    const std::map<int, QString> before = Dumps(target);
    Import(target, WriteXml(QStringLiteral("two.xml"), xml));
    const std::map<int, QString> after = Dumps(target);
    ASSERT_EQ(after.size(), 2u);
    for (const auto& [n, dump] : after) {
        ASSERT_EQ(before.count(n), 1u);
        EXPECT_NE(dump, before.at(n)) << "compartment " << n << " was not replaced";
    }
}

TEST_F(ForestPlanImport, AFileCutShortStoresNothingMoreAndDeletesNothing)
{
    const QString target = CopyLite(QStringLiteral("B"));
    const std::map<int, QString> before = Dumps(target);
    QByteArray xml = ReadAll(TallerXml());
    // Cut inside the third compartment, where a species starts.
    qsizetype at = 0;
    for (int i = 0; i < 3; ++i) at = xml.indexOf("<ODD ", at + 1);
    at = xml.indexOf("<DRV ", at);
    ASSERT_GT(at, 0);
    Import(target, WriteXml(QStringLiteral("cut.xml"), xml.left(at + 10)));
    const QStringList messages = m_ui.texts(dx::ui::Interaction::Kind::Message);
    ASSERT_GE(messages.size(), 1);
    EXPECT_TRUE(messages.join(QLatin1Char('\n')).contains(QStringLiteral("Import nebyl dokončen")));
    const std::map<int, QString> after = Dumps(target);
    ASSERT_EQ(after.size(), before.size());
    int replaced = 0;
    for (const auto& [n, dump] : after) replaced += dump != before.at(n) ? 1 : 0;
    // The two compartments read whole are stored; the cut one is not.
    EXPECT_EQ(replaced, 2);
}

// The reader's rules as stored by the import: references in attribute
// values decoded (predefined entities, decimal and hexadecimal character
// references), key attributes found whatever their letter case, skipped
// elements passed over without losing what lies inside them, and a file
// that ends with the root's end tag and no line end read to its last byte:
// its last compartment is stored and nothing is reported.
TEST_F(ForestPlanImport, ReferencesAreDecodedKeysFoundInAnyCaseAndTheLastByteRead)
{
    const QString target = CopyLite(QStringLiteral("E"));
    WipeLite(LitePlan(QStringLiteral("E")));
    QByteArray xml = ReadAll(SampleXml());
    qsizetype third = 0;
    for (int i = 0; i < 3; ++i) third = xml.indexOf("<ODD ", third + 1);
    ASSERT_GT(third, 0);
    xml = xml.left(third) + "</LHC>\r\n</DATAISLH>";
    static const QRegularExpression unitName(QStringLiteral(" LHC_NAZ=\"[^\"]*\""));
    QString text = QString::fromUtf8(xml);
    const QRegularExpressionMatch name = unitName.match(text);
    ASSERT_TRUE(name.hasMatch());
    text.replace(name.capturedStart(), name.capturedLength(),
        QStringLiteral(" LHC_NAZ=\"Les &amp; luka &lt;&#x10D;&#283;&gt; &quot;x&quot; &apos;\""));
    // Every key of the stands and stand groups written in other letter cases.
    const qsizetype stands = text.count(QStringLiteral(" POR=\"")),
                    groups = text.count(QStringLiteral(" PSK=\""));
    ASSERT_GT(stands, 0);
    ASSERT_GT(groups, 0);
    text.replace(QStringLiteral(" POR=\""), QStringLiteral(" Por=\""));
    text.replace(QStringLiteral(" PSK=\""), QStringLiteral(" psk=\""));
    // An element of no meaning around the first stand group, skipped.
    const qsizetype group = text.indexOf(QStringLiteral("<PSK "));
    ASSERT_GT(group, 0);
    text.insert(group, QStringLiteral("<OBAL X=\"1\">"));
    const qsizetype groupEnd = text.indexOf(QStringLiteral("</PSK>"), group);
    ASSERT_GT(groupEnd, 0);
    text.insert(groupEnd + 6, QStringLiteral("</OBAL>"));
    xml = text.toUtf8();
    ASSERT_TRUE(xml.endsWith("</DATAISLH>"));

    TLHC_XMLLoader l;
    l.PripravLesniCelekZAdresare(target);
    ASSERT_NE(l.LesniCelek(), nullptr);
    l.FileName = WriteXml(QStringLiteral("refs.xml"), xml);
    l.Skip = QStringLiteral("OBAL");
    l.DoIt();
    l.UkonciLesniCelek();
    EXPECT_EQ(Messages(), 0)
        << m_ui.texts(dx::ui::Interaction::Kind::Message).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Sqlite3(LitePlan(QStringLiteral("E")), QStringLiteral("select LHC_NAZ from lhc")),
        QStringList({QStringLiteral("Les & luka <čě> \"x\" '")}));
    // Both compartments, the last one too, stored as the sample has them.
    const std::map<int, QString> sample = Dumps(LiteData()), ours = Dumps(target);
    ASSERT_EQ(ours.size(), 2u);
    for (const auto& [n, dump] : ours) {
        ASSERT_EQ(sample.count(n), 1u) << "compartment " << n;
        EXPECT_EQ(dump.toStdString(), sample.at(n).toStdString()) << "compartment " << n;
    }
}

TEST_F(ForestPlanImport, AMissingFileIsReportedAndTouchesNothing)
{
    TLHC_XMLLoader l;
    l.FileName = Path(QStringLiteral("none.xml"));
    l.DoIt();
    EXPECT_EQ(m_ui.texts(dx::ui::Interaction::Kind::Message),
        QStringList({QStringLiteral("Soubor ") + l.FileName + QStringLiteral(" neexistuje")}));
    l.FileName = QStringLiteral("0");
    l.DoIt();
    EXPECT_EQ(Messages(), 1);
}

// The child run of the kill test: imports the file named by the
// environment and is killed by the parent (or kills itself) part way.
TEST_F(ForestPlanImport, ChildImport)
{
    const QByteArray args = qgetenv("DX_XML_IMPORT_CHILD");
    if (args.isEmpty()) GTEST_SKIP() << "run by the kill test only";
    const QList<QByteArray> parts = args.split('|');
    ASSERT_EQ(parts.size(), 3);
    static int killAfter = 0;
    killAfter = parts[2].toInt();
    TLHC_XMLLoader::CompartmentStored() = [](int) {
        static int stored = 0;
        std::printf("stored %d\n", ++stored);
        std::fflush(stdout);
        if (killAfter > 0 && stored >= killAfter) std::raise(SIGKILL);
    };
    Import(QString::fromLocal8Bit(parts[0]), QString::fromLocal8Bit(parts[1]));
}

TEST_F(ForestPlanImport, AKilledImportLeavesEveryCompartmentWhole)
{
    const QString xml = TallerXml();
    // The compartments as imported whole, for comparison.
    const QString whole = CopyLite(QStringLiteral("W"));
    Import(whole, xml);
    const std::map<int, QString> before = Dumps(LiteData()), after = Dumps(whole);
    ASSERT_EQ(before.size(), after.size());
    // Killed by itself after some compartments, and by this process after
    // some time, wherever it then is.
    struct Kill {
        int afterStored;
        int afterMs;
    };
    int run = 0;
    for (const Kill k : {Kill {1, 0}, Kill {7, 0}, Kill {0, 150}, Kill {0, 400}, Kill {0, 900}}) {
        SCOPED_TRACE(run);
        const QString name = QStringLiteral("K%1").arg(run++);
        const QString target = CopyLite(name);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child runs its one test whole, not a part of the program.
        for (const char* v : {"DX_TEST_PARTS", "DX_TEST_PART", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX"})
            env.remove(QLatin1String(v));
        // What the killed child leaves goes with this test's folder.
        QDir().mkpath(Path(QStringLiteral("childtmp")));
        env.insert(QStringLiteral("TMPDIR"), Path(QStringLiteral("childtmp")));
        env.insert(QStringLiteral("DX_XML_IMPORT_CHILD"),
            target + QLatin1Char('|') + xml + QLatin1Char('|') + QString::number(k.afterStored));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=ForestPlanImport.ChildImport")});
        ASSERT_TRUE(child.waitForStarted());
        if (k.afterMs > 0) {
            child.waitForFinished(k.afterMs);
            child.kill();
        }
        ASSERT_TRUE(child.waitForFinished(120000));
        const std::map<int, QString> now = Dumps(target);
        ASSERT_EQ(now.size(), before.size()) << "compartments lost or doubled";
        int imported = 0;
        for (const auto& [n, dump] : now) {
            ASSERT_EQ(before.count(n), 1u) << "compartment " << n;
            const bool asBefore = dump == before.at(n), asAfter = dump == after.at(n);
            EXPECT_TRUE(asBefore || asAfter)
                << "compartment " << n << " is neither as it was nor as imported";
            imported += asAfter ? 1 : 0;
        }
        if (k.afterStored > 0) {
            EXPECT_EQ(imported, k.afterStored);
        }
    }
}

}  // namespace forestplanxml_test
