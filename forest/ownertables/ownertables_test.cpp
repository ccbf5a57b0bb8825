#include "forest/ownertables/ownertables.h"

#include "forest/records/owners.h"
#include "forest/rules/codeitems.h"
#include "forest/unit/pxnumbers_test.h"
#include "forest/unit/unitfixture_test.h"
#include "platform/tables/tables.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <memory>

namespace {

using Row = std::map<QString, QString>;

// The rows of a dBase table as ogrinfo (GDAL) reads them: field -> text.
std::vector<Row> OgrRows(const QString& path)
{
    std::vector<Row> rows;
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("ogrinfo"));
    if (tool.isEmpty()) {
        ADD_FAILURE() << "no ogrinfo program";
        return rows;
    }
    QProcess p;
    p.start(tool, {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), path});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("OGRFeature"))) {
            rows.emplace_back();
            continue;
        }
        const int eq = line.indexOf(QLatin1String(" = "));
        const int paren = line.indexOf(QLatin1String(" ("));
        if (rows.empty() || eq < 0 || paren < 0 || paren > eq) continue;
        rows.back()[line.left(paren).trimmed()] = line.mid(eq + 3);
    }
    return rows;
}

class OwnerTablesTest : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    std::unique_ptr<TmajetkyMN> m_owners = std::make_unique<TmajetkyMN>();

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        RegisterForestUnitClasses();
    }
    Tmajetky* Owner(const QString& kod, const QString& nazev, double lesni, double jine = 0)
    {
        auto* m = new Tmajetky();
        m->SetName(QStringLiteral("1-") + kod);
        m->SetText(Tmajetky::kMAJ_DRUH_C, QStringLiteral("1"));
        m->SetText(Tmajetky::kMAJ_KOD_C, kod);
        m->SetText(Tmajetky::kMAJ_NAZ_C, nazev);
        m->m_c.FLesniPoz_C = lesni;
        m->m_c.FJinePoz_C = jine;
        m_owners->AddElement(m);
        return m;
    }
    static void Stand(Tmajetky* m, int odd, const char* dil, const char* por)
    {
        auto* e = new TMajPoPorostech();
        e->SetName(QStringLiteral("%1-%2-%3").arg(odd).arg(QLatin1String(dil), QLatin1String(por)));
        e->m_c.FMAJ_DRUH = 1;
        e->m_texts.Set(TMajPoPorostech::kMAJ_KOD, m->Text(Tmajetky::kMAJ_KOD_C));
        e->Set(odd, QLatin1String(dil), QLatin1String(por));
        m->MajPoPorostechMN()->AddElement(e);
    }
    QString Dir() const { return m_dir.path(); }
    static QStringList Codes(const std::vector<Row>& rows)
    {
        QStringList codes;
        for (const Row& r : rows) codes << r.at(QStringLiteral("MAJ_KOD"));
        return codes;
    }
};

// Every owner lands on exactly one of the two 3 ha lists, also on the
// boundary and around it; the area is written with two decimals.
TEST_F(OwnerTablesTest, EachOwnerIsOnExactlyOneOfTheThreeHectareLists)
{
    const struct {
        const char* kod;
        double lesni, jine;
        bool nad;
    } cases[] = {
        {"1", 2.999, 0, false},   // the boundary itself
        {"2", 2.9989, 0, false},  // just below
        {"3", 2.9991, 0, true},   // just above
        {"4", 3.0, 0, true},
        {"5", 2.0, 0.999, false},  // forest plus other land on the boundary
        {"6", 0, 0, false},
        {"7", 150.25, 1.5, true},
    };
    for (const auto& c : cases)
        Owner(QLatin1String(c.kod), QStringLiteral("Vlastník ") + c.kod, c.lesni, c.jine);

    const TZapisTabulky nad = ZapisVlastniky3Ha(*m_owners, Dir(), true);
    const TZapisTabulky pod = ZapisVlastniky3Ha(*m_owners, Dir(), false);
    const std::vector<Row> nadRows = OgrRows(nad.soubor);
    const std::vector<Row> podRows = OgrRows(pod.soubor);
    QStringList ocekNad, ocekPod;
    for (const auto& c : cases) (c.nad ? ocekNad : ocekPod) << QLatin1String(c.kod);
    EXPECT_EQ(Codes(nadRows), ocekNad);
    EXPECT_EQ(Codes(podRows), ocekPod);
    EXPECT_EQ(nad.radku + pod.radku, int(std::size(cases)));
    EXPECT_EQ(QFileInfo(nad.soubor).fileName().toUpper(), QStringLiteral("VLNAD3HA.DBF"));
    EXPECT_EQ(QFileInfo(pod.soubor).fileName().toUpper(), QStringLiteral("VLDO3HA.DBF"));
    ASSERT_EQ(nadRows.size(), 3u);
    EXPECT_EQ(nadRows[2].at(QStringLiteral("PUPFL")), QStringLiteral("151.75"));
    EXPECT_EQ(podRows[0].at(QStringLiteral("PUPFL")), QStringLiteral("3.00"));  // 2.999 shown rounded
}

// The full table: a long name split between MAJ_NAZ and MAJ_NAZ2, numbers in
// number fields, stand list; checked by GDAL.
TEST_F(OwnerTablesTest, FullTableSplitsLongNamesAndKeepsNumbers)
{
    const QString dlouhe = QString(254, QLatin1Char('a')) + QString(46, QLatin1Char('b'));
    Tmajetky* a = Owner(QStringLiteral("12"), dlouhe, 1.25, 0.5);
    a->m_c.FTEZB_VYP_C = 120;
    a->m_c.FTEZB_MAX_C = 130;
    a->m_c.FPSC_C = 37001;
    Stand(a, 3, "A", "b");
    Stand(a, 14, "C", "1");
    Owner(QStringLiteral("7"), QStringLiteral("Krátký"), 4);

    const TZapisTabulky t = ZapisMajiteleDbf(*m_owners, Dir());
    EXPECT_EQ(t.radku, 2);
    const std::vector<Row> rows = OgrRows(t.soubor);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at(QStringLiteral("MAJ_NAZ")), QString(254, QLatin1Char('a')));
    EXPECT_EQ(rows[0].at(QStringLiteral("MAJ_NAZ2")), QString(46, QLatin1Char('b')));
    EXPECT_EQ(rows[0].at(QStringLiteral("TEZB_VYP")), QStringLiteral("120"));
    EXPECT_EQ(rows[0].at(QStringLiteral("PSC")), QStringLiteral("37001"));
    EXPECT_DOUBLE_EQ(rows[0].at(QStringLiteral("LesniPoz")).toDouble(), 1.25);
    EXPECT_DOUBLE_EQ(rows[0].at(QStringLiteral("JinePoz")).toDouble(), 0.5);
    EXPECT_EQ(rows[0].at(QStringLiteral("POROSTY")).trimmed(), QStringLiteral("3Ab 14C1"));
    EXPECT_EQ(rows[1].at(QStringLiteral("MAJ_NAZ")), QStringLiteral("Krátký"));
    EXPECT_EQ(rows[1].at(QStringLiteral("MAJ_NAZ2")), QStringLiteral("(null)"));  // an empty text
}

// A stop between owners leaves the older table whole and nothing of the
// new one behind.
TEST_F(OwnerTablesTest, StoppedWriteKeepsTheOlderTable)
{
    Owner(QStringLiteral("1"), QStringLiteral("První"), 1);
    ZapisMajiteleDbf(*m_owners, Dir());
    Owner(QStringLiteral("2"), QStringLiteral("Druhý"), 1);
    Owner(QStringLiteral("3"), QStringLiteral("Třetí"), 1);
    int volano = 0;
    const TZapisTabulky t = ZapisMajiteleDbf(*m_owners, Dir(), [&](int poradi, int pocet, Tmajetky&) {
        ++volano;
        EXPECT_EQ(pocet, 3);
        return poradi < 2;
    });
    EXPECT_TRUE(t.prerusen);
    EXPECT_EQ(volano, 2);
    EXPECT_EQ(Codes(OgrRows(t.soubor)), QStringList {QStringLiteral("1")});
    // The table and its code-page file; no temporary folder is left.
    const QStringList files = QDir(Dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(files.size(), 2) << files.join(u' ').toStdString();
    for (const QString& f : files) EXPECT_TRUE(f.startsWith(QLatin1String("Majitele."))) << f.toStdString();
}

// The Paradox pair, read back by pxlib alone: one owner row keyed by kind
// and code, one row per stand entry; a code that is no whole number (a
// decimal one too) refuses the write and keeps the older tables.
TEST_F(OwnerTablesTest, ParadoxPairHoldsOwnersAndTheirStands)
{
    Tmajetky* a = Owner(QStringLiteral("120"), QStringLiteral("Alfa"), 2.5);
    a->SetText(Tmajetky::kLV_C, QStringLiteral("44"));
    a->SetText(Tmajetky::kJmePrijm_C, QStringLiteral("Alfa"));
    Stand(a, 3, "A", "b");
    Stand(a, 5, "B", "1");
    Tmajetky* b = Owner(QStringLiteral("7"), QStringLiteral("Beta"), 1);
    Stand(b, 9, "C", "2");

    const TZapisTabulky t = ZapisTbSepMaj(*m_owners, Dir());
    EXPECT_EQ(t.radku, 2);
    const auto owners = PxNumbers(Dir(), "TBSepMaj.DB");
    ASSERT_EQ(owners.size(), 2u);
    std::vector<std::pair<double, double>> keys;
    for (const auto& r : owners)
        keys.emplace_back(r.at(QStringLiteral("MAJ_KOD")), r.at(QStringLiteral("LESNIPOZ")));
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::pair<double, double>> {{7, 1}, {120, 2.5}}));
    const auto stands = PxNumbers(Dir(), "TBMajPor.DB");
    ASSERT_EQ(stands.size(), 3u);
    std::vector<std::pair<double, double>> entries;
    for (const auto& r : stands)
        entries.emplace_back(r.at(QStringLiteral("MAJ_KOD")), r.at(QStringLiteral("ODD")));
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::pair<double, double>> {{7, 9}, {120, 3}, {120, 5}}));

    const QByteArray pred = FileHash(QDir(Dir()).filePath(QStringLiteral("TBSepMaj.DB")));
    for (const char* spatne : {"12.5", "12a"}) {
        Owner(QLatin1String(spatne), QStringLiteral("Chybný"), 1);
        EXPECT_THROW(ZapisTbSepMaj(*m_owners, Dir()), Exception) << spatne;
        EXPECT_EQ(FileHash(QDir(Dir()).filePath(QStringLiteral("TBSepMaj.DB"))), pred);
        m_owners->FreeElement(m_owners->Get(m_owners->Count() - 1));
    }
    // Two owners of one number break the key: refused too.
    Owner(QStringLiteral("0120"), QStringLiteral("Dvojník"), 1);
    EXPECT_THROW(ZapisTbSepMaj(*m_owners, Dir()), Exception);
    EXPECT_EQ(FileHash(QDir(Dir()).filePath(QStringLiteral("TBSepMaj.DB"))), pred);
}

// The owners over 3 ha with their title sheet and cadastral area: only
// those over the boundary, the cadastral code reduced to its digits and
// named from the code list (an unknown code gets no name); read by GDAL.
TEST_F(OwnerTablesTest, OwnersOverThreeHectaresWithTheirCadastralAreas)
{
    Tmajetky* a = Owner(QStringLiteral("5"), QStringLiteral("Alena"), 3.5);
    a->SetText(Tmajetky::kKU_KOD_C, QStringLiteral("KU 600016"));
    a->SetText(Tmajetky::kLV_C, QStringLiteral("LV 12"));
    Stand(a, 3, "A", "b");
    Owner(QStringLiteral("6"), QStringLiteral("Hraniční"), 2.999)
        ->SetText(Tmajetky::kKU_KOD_C, QStringLiteral("600016"));
    Tmajetky* c = Owner(QStringLiteral("7"), QString(300, QLatin1Char('c')), 10, 2);
    c->SetText(Tmajetky::kKU_KOD_C, QStringLiteral("999"));
    Owner(QStringLiteral("8"), QStringLiteral("Bez katastru"), 4);
    QStringList asked;
    const auto nazev = [&asked](const QString& kod) {
        asked << kod;
        return kod == QLatin1String("600016") ? QStringLiteral("Horní Ves") : QString();
    };
    const TZapisTabulky t = ZapisNad3HaKuLV(*m_owners, Dir(), nazev);
    EXPECT_EQ(t.radku, 3);
    EXPECT_EQ(QFileInfo(t.soubor).fileName().toUpper(), QStringLiteral("NAD3HAKULV.DBF"));
    const std::vector<Row> rows = OgrRows(t.soubor);
    EXPECT_EQ(Codes(rows), (QStringList {"5", "7", "8"}));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].at(QStringLiteral("KU_KOD")), QStringLiteral("600016"));
    EXPECT_EQ(rows[0].at(QStringLiteral("KU_NAZ")), QStringLiteral("Horní Ves"));
    EXPECT_EQ(rows[0].at(QStringLiteral("LV")), QStringLiteral("LV 12"));
    EXPECT_EQ(rows[0].at(QStringLiteral("PUPFL")), QStringLiteral("3.50"));
    EXPECT_EQ(rows[0].at(QStringLiteral("JPRL")).trimmed(), QStringLiteral("3Ab"));
    EXPECT_EQ(rows[1].at(QStringLiteral("KU_NAZ")), QStringLiteral("(null)"));
    EXPECT_EQ(rows[1].at(QStringLiteral("MAJ_NAZ")), QString(254, QLatin1Char('c')));
    EXPECT_EQ(rows[1].at(QStringLiteral("PUPFL")), QStringLiteral("12.00"));
    EXPECT_EQ(rows[2].at(QStringLiteral("KU_KOD")), QStringLiteral("(null)"));
    // Only the codes of the owners written are looked up.
    EXPECT_EQ(asked, (QStringList {"600016", "999"}));
}

// The owners' fellings: every owner, the final felling being the total
// less the thinning; read by GDAL.
TEST_F(OwnerTablesTest, FellingsOfEveryOwner)
{
    Tmajetky* a = Owner(QStringLiteral("5"), QStringLiteral("Alena"), 1.5, 0.25);
    a->m_c.FTEZB_VYP_C = 120;
    a->m_c.FTEZB_VYCH_C = 45;
    a->m_c.FTEZB_MAX_C = 130;
    Stand(a, 3, "A", "b");
    Owner(QStringLiteral("6"), QStringLiteral("Beta"), 0);
    const TZapisTabulky t = ZapisMajitTezb(*m_owners, Dir());
    EXPECT_EQ(t.radku, 2);
    const std::vector<Row> rows = OgrRows(t.soubor);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at(QStringLiteral("PUPFL")), QStringLiteral("1.75"));
    EXPECT_EQ(rows[0].at(QStringLiteral("TEZB_MAX")), QStringLiteral("130"));
    EXPECT_EQ(rows[0].at(QStringLiteral("Mytni")), QStringLiteral("75"));
    EXPECT_EQ(rows[0].at(QStringLiteral("Predmyt")), QStringLiteral("45"));
    EXPECT_EQ(rows[0].at(QStringLiteral("JPRL")).trimmed(), QStringLiteral("3Ab"));
    EXPECT_EQ(rows[1].at(QStringLiteral("Mytni")), QStringLiteral("0"));
}

// The Paradox pair replaces the older pair all or nothing: a kill at any
// step of the replacement leaves, once the next write or reader has put
// things right, either the older pair whole or the new pair whole, never
// an older table beside a new one; a failure between two files puts the
// older pair back at once.
TEST_F(OwnerTablesTest, ParadoxPairIsReplacedWholeOrNotAtAllWhateverStopsIt)
{
    Tmajetky* a = Owner(QStringLiteral("1"), QStringLiteral("Stará"), 1);
    Stand(a, 3, "A", "b");
    ZapisTbSepMaj(*m_owners, Dir());
    // What the folder holds, read by pxlib: the table files, the owners of
    // TBSepMaj.DB and the owner and compartment of each TBMajPor.DB row
    // (the files' bytes differ from write to write: their headers hold the
    // time of writing).
    auto stav = [this] {
        QStringList out = QDir(Dir()).entryList(QDir::Files);
        QStringList majitele, porosty;
        for (const auto& r : PxNumbers(Dir(), "TBSepMaj.DB"))
            majitele << QString::number(r.at(QStringLiteral("MAJ_KOD")));
        for (const auto& r : PxNumbers(Dir(), "TBMajPor.DB"))
            porosty << QString::number(r.at(QStringLiteral("MAJ_KOD"))) + QLatin1Char('/')
                    + QString::number(r.at(QStringLiteral("ODD")));
        majitele.sort();
        porosty.sort();
        out << QStringLiteral("majitele ") + majitele.join(u' ')
            << QStringLiteral("porosty ") + porosty.join(u' ');
        return out.join(QLatin1Char('|'));
    };
    const QString stary = stav();
    EXPECT_TRUE(stary.endsWith(QStringLiteral("majitele 1|porosty 1/3"))) << stary.toStdString();
    Tmajetky* b = Owner(QStringLiteral("2"), QStringLiteral("Nová"), 2);
    Stand(b, 4, "B", "c");
    Stand(b, 5, "C", "d");
    const QString novy = QString(stary).replace(
        QStringLiteral("majitele 1|porosty 1/3"), QStringLiteral("majitele 1 2|porosty 1/3 2/4 2/5"));
    const int souboru = int(QDir(Dir()).entryList(QDir::Files).size());
    ASSERT_GE(souboru, 2);

    // A failure after the first file went in: the older pair at once.
    SetOwnerTablesStepHook([](const char* step, int i) {
        if (QByteArray(step) == "moved" && i == 0) throw Exception(QStringLiteral("disk plný"));
    });
    EXPECT_THROW(ZapisTbSepMaj(*m_owners, Dir()), Exception);
    SetOwnerTablesStepHook({});
    EXPECT_EQ(stav(), stary);
    EXPECT_TRUE(QDir(Dir()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    // A kill at each step; the last one after the write was done.
    std::vector<std::pair<const char*, int>> kroky = {{"journal", 0}};
    for (int i = 0; i < souboru; ++i) kroky.emplace_back("moved", i);
    kroky.emplace_back("done", 0);
    for (const auto& [krok, index] : kroky) {
        SCOPED_TRACE(std::string(krok) + " " + std::to_string(index));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SetOwnerTablesStepHook([krok = krok, index = index](const char* step, int i) {
                if (QByteArray(step) == krok && i == index) ::raise(SIGKILL);
            });
            try {
                ZapisTbSepMaj(*m_owners, Dir());
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        // The next reader puts things right: the new pair once the write
        // was done, the older pair after a kill anywhere before.
        ObnovTabulkyMajitelu(Dir());
        EXPECT_EQ(stav(), QByteArray(krok) == "done" ? novy : stary);
        // Only the temporary folder of the killed write may be left over.
        for (const QString& d : QDir(Dir()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
            EXPECT_TRUE(d.startsWith(QLatin1String(".majitele-"))) << d.toStdString();
            QDir(QDir(Dir()).filePath(d)).removeRecursively();
        }
    }
}

// The maximum felling and the percentages typed for it.
TEST(OwnerFellings, MaximumFellingFollowsTheRaisesAndTheStock)
{
    const struct {
        qint32 tc, tv, z;
        TNavyseniTezby n;
        qint32 max;
    } cases[] = {
        {100, 40, 1000, {}, 100}, {100, 40, 50, {}, 50},                      // never over the stock
        {100, 40, 106, {0, 10, 0}, 106},                                      // final felling +10 %
        {100, 40, 105, {0, 10, 0}, 105}, {100, 40, 1000, {12.5, 0, 0}, 105},  // 100 + 40 * 12.5 % = 105
        {100, 40, 1000, {0, 12.5, 0}, 108},                                   // 107.5 to the even 108
        {100, 60, 1000, {0, 12.5, 0}, 105},                                   // 105
        {10, 0, 1000, {0, 0, 25}, 12},                                        // 12.5 to the even 12
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaxTezba(c.tc, c.tv, c.z, c.n), c.max)
            << c.tc << " " << c.tv << " " << c.n.predmytni << " " << c.n.mytni << " " << c.n.celkem;
    const std::pair<const char*, double> texty[]
        = {{"12.5", 12.5}, {"12,5", 12.5}, {" 1 0 ", 10}, {"", 0}, {"abc", 0}, {"7", 7}, {"-3", -3}};
    for (const auto& [text, cislo] : texty) EXPECT_DOUBLE_EQ(CtiCislo(QLatin1String(text)), cislo) << text;
}

TEST(OwnerFellings, AreaTextHasTwoDecimalsOfFiveSignificantDigits)
{
    const std::pair<double, const char*> cases[] = {{0, "0.00"}, {2.999, "3.00"}, {12.3456, "12.35"},
        {123.456, "123.46"}, {12345.678, "12346.00"}, {0.004, "0.00"}};
    for (const auto& [v, text] : cases) EXPECT_EQ(PlochaText(v), QLatin1String(text)) << v;
}

class OwnerRecomputeTest : public SampleUnitTest { };

// An owner recomputed from the forest data gets the sums of its stands
// (those the owner list summed when it was built) and the maximum felling.
TEST_F(OwnerRecomputeTest, RecomputedOwnerHasItsStandsSums)
{
    std::unique_ptr<TLesniCelek> unit = Open(LiteData());
    ASSERT_TRUE(unit);
    unit->NactiSeznamMajitelu();
    TmajetkyMN* owners = unit->CiselKavra()->majetkyMN();
    ASSERT_GT(owners->Count(), 1);
    int porovnano = 0;
    for (int i = 0; i < owners->Count(); ++i) {
        auto* m = dynamic_cast<Tmajetky*>(owners->Get(i));
        if (!m || m->MajPoPorostechMN()->Count() == 0) continue;
        const double lesni = m->m_c.FLesniPoz_C;
        const qint32 tc = m->m_c.FTEZB_VYP_C, tv = m->m_c.FTEZB_VYCH_C, z = m->m_c.FZAS_CEL_C;
        PrepocitejMajitele(*unit, *m, {0, 10, 0}, true);
        EXPECT_NEAR(m->m_c.FLesniPoz_C, lesni, 1e-6) << i;
        EXPECT_EQ(m->m_c.FTEZB_VYP_C, tc) << i;
        EXPECT_EQ(m->m_c.FTEZB_VYCH_C, tv) << i;
        EXPECT_EQ(m->m_c.FZAS_CEL_C, z) << i;
        EXPECT_EQ(m->m_c.FTEZB_MAX_C, MaxTezba(tc, tv, z, {0, 10, 0})) << i;
        EXPECT_EQ(m->Text(Tmajetky::kPOZN_C), QStringLiteral("TV=%1   ZAS_CEL=%2").arg(tv, 10).arg(z, 10));
        // The owner's extract is let go again.
        ASSERT_NE(unit->LHC()->Majitel(), nullptr);
        EXPECT_EQ(unit->LHC()->Majitel()->OddeleniMN()->Count(), 0);
        ++porovnano;
    }
    EXPECT_GT(porovnano, 1);
    EXPECT_TRUE(m_ui.texts(dx::ui::Interaction::Kind::Message).isEmpty())
        << m_ui.texts(dx::ui::Interaction::Kind::Message).join(u'|').toStdString();
}

}  // namespace
