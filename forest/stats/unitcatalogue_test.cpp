// The catalogue of units: matching and grading of items, loading from the
// auxiliary folders and reloading, the dvx.ini lists, the disk scan over
// folders holding copies of the sample unit, the catalogue the build writes
// for the sample unit, and opening a unit from it.
#include "forest/stats/unitcatalogue.h"

#include "core/model/messages.h"
#include "core/registration.h"
#include "forest/catalogue/extents.h"
#include "forest/records/records.h"
#include "forest/stats/registration.h"
#include "forest/storage/settings.h"
#include "forest/unit/lesnicelek.h"
#include "forest/unit/unitfixture_test.h"
#include "gis/geometry/rectentity.h"
#include "platform/ini/inifile.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using dx::ui::Interaction;

// The four values VyhovujiciPolozka compares, in the order of its arguments. The texts are UTF-8
// literals and are converted where they are used.
struct TItemText {
    qint32 code;
    qint32 id;
    const char* folder;
    const char* from;
};

// Gives each test its own temporary folder with a root directory and a writable root inside it,
// and a headless user interface that records the messages. The helpers below build catalogues in
// memory, registered units on disk and the dvx.ini lists from it.
class UnitCatalogue : public ::testing::Test {
protected:
    QTemporaryDir m_tmp;
    dx::ui::HeadlessUi m_ui;
    // Declared after m_ui, which it refers to, so it is destroyed first even if TearDown did not
    // reset it.
    std::unique_ptr<dx::ui::ScopedUi> m_scope;

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running without a folder.
        ASSERT_TRUE(m_tmp.isValid());
        RegisterForestStatsClasses();
        // From here until TearDown the messages of the tested code land in m_ui, where Messages
        // and the tests read them.
        m_scope = std::make_unique<dx::ui::ScopedUi>(m_ui);
        dx::paths::setWritableRoot(Path(QStringLiteral("writable")));
        // The root directory is given with a closing slash, here and wherever a test moves it,
        // while Path returns names without one.
        SetRootDirectory(Path(QStringLiteral("root")) + QLatin1Char('/'));
        QDir().mkpath(Path(QStringLiteral("root")));
    }
    void TearDown() override
    {
        // The interface, both roots and the current unit belong to the whole process, so they are
        // put back for the next test. The temporary folder goes only later, with m_tmp.
        m_scope.reset();
        SetRootDirectory(QString());
        dx::paths::setWritableRoot(QString());
        SetCurrentForestUnit(nullptr);
    }
    // Only builds the name; the folder or file is not made.
    QString Path(const QString& relative) const { return m_tmp.filePath(relative); }

    // Fills just the four matched values and leaves the name, kind and visibility at their
    // defaults; a test that needs them sets them on the returned item.
    static TpolozkaSeznamuCelku* Add(TpolozkaSeznamuCelkuMN& set, const TItemText& t)
    {
        TpolozkaSeznamuCelku* item = set.PridejPolozku();
        item->LHC_KOD_Sc = t.code;
        item->LHC_KOD_ID_Sc = t.id;
        item->adresarObecnychDat_Sc = QString::fromUtf8(t.folder);
        item->LHP_OD_Sc = QString::fromUtf8(t.from);
        return item;
    }
    // Registers a unit below the root as the program does; its auxiliary folder.
    static QString Register(const QString& root, qint32 code, bool visible, qint32 secondCode = 0)
    {
        // A catalogue used only to write one item. It is gone on return, so what a test finds
        // later has been read from the disk.
        auto set = std::make_unique<TpolozkaSeznamuCelkuMN>();
        set->SetAdresarPomDatu(root);
        TpolozkaSeznamuCelku* item = set->PridejPolozku();
        item->LHC_KOD_Sc = code;
        item->LHC_NAZ_Sc = QStringLiteral("Celek ") + QString::number(code);
        item->TypDatLHP_St_SC = QStringLiteral("Vyr98");
        item->LHC_KOD_P0110_SC = secondCode;
        item->Viditelny = visible;
        // EXPECT and not ASSERT, because the function returns a value and a fatal assertion may
        // only stand in a void one.
        EXPECT_TRUE(item->UlozDoPomDatVcetneAdresare());
        return item->AdresarPomDat_SC;
    }
    // The codes in catalogue order, so that comparing the lists checks the order of the items as
    // well as their number.
    static QList<qint32> Codes(TpolozkaSeznamuCelkuMN& set)
    {
        QList<qint32> codes;
        for (TpolozkaSeznamuCelku* i : set.Polozky()) codes << i->LHC_KOD_Sc;
        return codes;
    }
    // Texts of one kind in the order they were told, so a test can count warnings and errors
    // apart.
    QStringList Messages(dx::ui::MessageKind kind) const
    {
        QStringList texts;
        for (const Interaction& i : m_ui.interactions(Interaction::Kind::Message))
            if (i.messageKind == kind) texts << i.text;
        return texts;
    }
    // Writes the values of each section under k0, k1 and so on. Keys already in the file and not
    // written again stay, so a test that needs a fresh list removes the file first.
    void WriteDvx(const QList<std::pair<QString, QStringList>>& sections)
    {
        dx::ini::TIniFile ini(DvxIniPath());
        for (const auto& [section, values] : sections)
            for (int i = 0; i < values.size(); ++i)
                ini.WriteString(section, QStringLiteral("k") + QString::number(i), values[i]);
    }
};

// ---------------------------------------------------------------- matching

TEST_F(UnitCatalogue, MatchingItemComparesCodesAsNumbersAndTextsExactlyAndTakesTheLast)
{
    TpolozkaSeznamuCelkuMN set;
    // These two differ in the first plan year only, so a search that left the year out would
    // return the same item for both.
    TpolozkaSeznamuCelku* a2011 = Add(set, {1234, 7, "/data/A", "2011"});
    TpolozkaSeznamuCelku* a2021 = Add(set, {1234, 7, "/data/A", "2021"});
    // The first of two equal items gets no variable, as no case expects it back.
    Add(set, {12, 0, "/data/LHC12", "2020"});
    TpolozkaSeznamuCelku* lhc12later = Add(set, {12, 0, "/data/LHC12", "2020"});
    // The name carries the position counted from 0, so the fourth item is "POL_LHC 3".
    EXPECT_EQ(set.At(0)->Name(), QStringLiteral("POL_LHC 0"));
    EXPECT_EQ(set.At(3)->Name(), QStringLiteral("POL_LHC 3"));

    // A null in expected means that no item may match. Each such case differs in one value from an
    // item that is present.
    struct Case {
        TItemText asked;
        TpolozkaSeznamuCelku* expected;
    } cases[] = {
        // Two units differing only in the first plan year: each by its year.
        {{1234, 7, "/data/A", "2011"}, a2011},
        {{1234, 7, "/data/A", "2021"}, a2021},
        // Two equal matches: the later one.
        {{12, 0, "/data/LHC12", "2020"}, lhc12later},
        // A code matches only itself: unit 1 is not unit 12, nor 123.
        {{1, 0, "/data/LHC12", "2020"}, nullptr},
        {{123, 0, "/data/LHC12", "2020"}, nullptr},
        // A folder matches only itself, letter case and blanks included.
        {{12, 0, "/data/LHC1", "2020"}, nullptr},
        {{12, 0, "/data/lhc12", "2020"}, nullptr},
        {{1234, 7, "/data/A", "2011 "}, nullptr},
        {{1234, 8, "/data/A", "2011"}, nullptr},
    };
    // The values asked for are printed on a failure, since all cases share this one line.
    for (const Case& c : cases)
        EXPECT_EQ(set.VyhovujiciPolozka(c.asked.code, c.asked.id, QString::fromUtf8(c.asked.folder),
                      QString::fromUtf8(c.asked.from)),
            c.expected)
            << c.asked.code << " " << c.asked.folder << " " << c.asked.from;
}

// ---------------------------------------------------------------- grades

TEST_F(UnitCatalogue, GradeFollowsTheTableRowByRow)
{
    // Which comparisons hold for item I against candidate P; O: I's kind is
    // "OraIDC".
    struct Case {
        bool K, N, T, D, I, Y, O;
        TPodobnostPolozkyCelku grade;
    } cases[] = {
        {1, 1, 1, 1, 1, 1, 0, Shodna},
        {1, 1, 1, 1, 1, 0, 0, lisiSeLHP_OD_DO},
        {1, 1, 1, 1, 0, 1, 0, LisiSeLHC_KOD_ID},
        // Different plan ID and years: 3, unless the item is an Oracle one.
        {1, 1, 1, 1, 0, 0, 0, ShodnyAdresarATypANeniOracle},
        {1, 1, 1, 1, 0, 0, 1, lisiSeLHP_OD_DO},
        {1, 1, 1, 0, 1, 1, 0, LisiSeAdresar},
        {1, 1, 1, 0, 0, 1, 0, LisiSeAdresar},
        {1, 1, 1, 0, 1, 0, 0, LisiSeAdresarLHP_OD_DO},
        {1, 1, 0, 1, 1, 1, 0, LisiSeTypShodnyLHC_KOD_LHC_NAZ_LHP_OD_DO},
        {1, 1, 0, 0, 0, 0, 1, LisiSeTypShodnyLHC_KOD_LHC_NAZ},
        {1, 0, 1, 1, 1, 1, 0, ShodnyAdresarATypANeniOracle},
        {1, 0, 1, 1, 1, 1, 1, ShodnyLHC_KODATypaLHP_OD_DO},
        {1, 0, 1, 0, 1, 1, 0, ShodnyLHC_KODATypaLHP_OD_DO},
        {1, 0, 1, 0, 1, 0, 0, ShodnyLHC_KODATyp},
        {1, 0, 0, 1, 1, 1, 0, ShodnyLHC_KOD},
        {0, 1, 1, 1, 0, 0, 0, ShodnyAdresarATypANeniOracle},
        {0, 1, 1, 0, 1, 1, 0, ShodnyLHC_NAZATypaLHP_OD_DO},
        {0, 1, 1, 1, 1, 0, 1, ShodnyLHC_NAZATyp},
        {0, 1, 0, 1, 1, 1, 0, ShodnyLHC_NAZ},
        {0, 0, 1, 1, 0, 0, 0, ShodnyAdresarATypANeniOracle},
        {0, 0, 1, 1, 1, 1, 1, LisiSeUplne},
        {0, 0, 1, 0, 1, 1, 0, LisiSeUplne},
        {0, 0, 0, 1, 1, 1, 0, LisiSeUplne},
    };
    for (const Case& c : cases) {
        // A new pair for each row, so no value of the row before remains.
        TpolozkaSeznamuCelku P, I;
        P.LHC_KOD_Sc = 1234;
        P.LHC_NAZ_Sc = QStringLiteral("Horní les");
        P.adresarObecnychDat_Sc = QStringLiteral("/data/1234");
        P.LHC_KOD_ID_Sc = 5;
        P.LHP_OD_Sc = QStringLiteral("2011");
        P.LHP_DO_Sc = QStringLiteral("2020");
        P.TypDatLHP_St_SC = c.O && c.T ? QStringLiteral("OraIDC") : QStringLiteral("Vyr98");
        I.LHC_KOD_Sc = c.K ? 1234 : 123;  // a code that is a part of the other one's digits
        // The differing name begins with the whole of the other one, so a comparison by prefix or
        // by part would wrongly hold.
        I.LHC_NAZ_Sc = c.N ? P.LHC_NAZ_Sc : QStringLiteral("Horní les 2");
        // Here too the other folder only continues the first one: "/data/12345" against
        // "/data/1234".
        I.adresarObecnychDat_Sc = c.D ? P.adresarObecnychDat_Sc : QStringLiteral("/data/12345");
        I.LHC_KOD_ID_Sc = c.I ? 5 : 6;
        I.LHP_OD_Sc = P.LHP_OD_Sc;
        // Only one of the two years differs.
        I.LHP_DO_Sc = c.Y ? P.LHP_DO_Sc : QStringLiteral("2021");
        // O decides first. Without it the kind is that of P when T is 1 and "IsKvo99" when T is 0,
        // which gives O=0, T=0 as "IsKvo99" against "Vyr98".
        I.TypDatLHP_St_SC
            = c.O ? QStringLiteral("OraIDC") : (c.T ? P.TypDatLHP_St_SC : QStringLiteral("IsKvo99"));
        // Compared as numbers so that a failure prints them; the flags that follow name the row.
        EXPECT_EQ(int(PodobnostPolozek(I, P)), int(c.grade))
            << "K" << c.K << " N" << c.N << " T" << c.T << " D" << c.D << " I" << c.I << " Y" << c.Y << " O"
            << c.O;
    }
}

// The catalogue grows step by step while P stays the same, and each step must bring a better grade
// or leave the item found before.
TEST_F(UnitCatalogue, SimilarItemIsTheFirstOfTheLowestGrade)
{
    TpolozkaSeznamuCelku P;
    P.LHC_KOD_Sc = 1234;
    P.LHC_NAZ_Sc = QStringLiteral("Horní les");
    P.TypDatLHP_St_SC = QStringLiteral("Vyr98");
    P.adresarObecnychDat_Sc = QStringLiteral("/data/1234");

    TpolozkaSeznamuCelkuMN set;
    // Starts at the best grade, so the check below proves that an empty catalogue overwrites it.
    TPodobnostPolozkyCelku grade = Shodna;
    EXPECT_EQ(set.PodobnaPolozka(P, grade), nullptr);
    EXPECT_EQ(grade, LisiSeUplne);

    // Shares neither code, name, kind nor folder with P, so its presence must not change the
    // answer.
    TpolozkaSeznamuCelku* other = Add(set, {99, 0, "/jinde", ""});
    EXPECT_EQ(set.PodobnaPolozka(P, grade), nullptr);  // only LisiSeUplne
    EXPECT_EQ(grade, LisiSeUplne);

    TpolozkaSeznamuCelku* byCode1 = Add(set, {1234, 0, "/jinde", ""});   // 12: same code, other kind
    TpolozkaSeznamuCelku* byCode2 = Add(set, {1234, 0, "/jinde2", ""});  // 12 again: the first stays
    // Both items have the grade ShodnyLHC_KOD, and the earlier one is returned.
    EXPECT_EQ(set.PodobnaPolozka(P, grade), byCode1);
    EXPECT_EQ(grade, ShodnyLHC_KOD);
    (void)byCode2;
    (void)other;

    // Add leaves the name and the kind empty, so both are copied from P. The zero ID and the empty
    // years already agree with what P has by default.
    TpolozkaSeznamuCelku* same1 = Add(set, {1234, 0, "/data/1234", ""});
    same1->LHC_NAZ_Sc = P.LHC_NAZ_Sc;
    same1->TypDatLHP_St_SC = P.TypDatLHP_St_SC;
    TpolozkaSeznamuCelku* same2 = Add(set, {1234, 0, "/data/1234", ""});
    same2->LHC_NAZ_Sc = P.LHC_NAZ_Sc;
    same2->TypDatLHP_St_SC = P.TypDatLHP_St_SC;
    // Of two identical items the first wins here, while VyhovujiciPolozka takes the last.
    EXPECT_EQ(set.PodobnaPolozka(P, grade), same1);
    EXPECT_EQ(grade, Shodna);
}

// ---------------------------------------------------------------- auxiliary folders

TEST_F(UnitCatalogue, RootWithoutAuxiliaryFoldersGivesAnEmptyCatalogue)
{
    const QString root = Path(QStringLiteral("pomdata"));
    // A folder with another ending and a plain file: neither is an auxiliary folder, and the load
    // must pass over both.
    QDir().mkpath(root + QStringLiteral("/data.bak"));
    QFile f(root + QStringLiteral("/pom.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    TpolozkaSeznamuCelkuMN set;
    set.SetAdresarPomDatu(root);
    Add(set, {5, 0, "", ""});  // emptied by the load
    // Asks for the detached units too, so the empty result does not come from leaving them out.
    set.NactizAdresaruPomDat(true);
    EXPECT_EQ(set.Count(), 0);
    // A root that does not exist at all gives one as well.
    set.SetAdresarPomDatu(Path(QStringLiteral("nothing")));
    set.NactizAdresaruPomDat(false);
    EXPECT_EQ(set.Count(), 0);
    // Neither a root without units nor a root that is missing counts as an error.
    EXPECT_TRUE(Messages(dx::ui::MessageKind::Error).isEmpty());
}

TEST_F(UnitCatalogue, DetachedUnitLeavesAtPlainLoadAndReturnsAtReloadSortedByCode)
{
    const QString root = Path(QStringLiteral("pomdata"));
    // The auxiliary folders are made below the catalogue's root, named by code.
    EXPECT_EQ(Register(root, 20, true), QDir(root).filePath(QStringLiteral("20_1.pom")));
    // Registered out of order, 20, 3 and 11, so that the sorting at the reload can be seen.
    Register(root, 3, true);
    // Registered as not visible, which is what makes a unit detached.
    const QString detached = Register(root, 11, false);
    Register(root, 20, true, 5678);  // a second registration of unit 20
    // The folder must lie under the catalogue's own root and not under the writable root, which is
    // the default when the root is blank.
    EXPECT_FALSE(QDir(dx::paths::writableRoot()).exists(QStringLiteral("20_1.pom")));

    TEntity owner;
    // Put into an owner behind another element, so that the test can see where the reload leaves
    // the catalogue.
    auto* first = new TpolozkaSeznamuCelkuMN();
    owner.AddElement(new TpolozkaSeznamuCelku());  // something before the catalogue
    owner.AddElement(first);
    first->SetAdresarPomDatu(root);
    first->NactizAdresaruPomDat(false);
    QList<qint32> plain = Codes(*first);
    // The plain load is not asked for an order, so the codes are sorted before the comparison;
    // after the reload they are compared as they stand.
    std::sort(plain.begin(), plain.end());
    EXPECT_EQ(plain, (QList<qint32> {3, 20, 20}));
    for (TpolozkaSeznamuCelku* i : first->Polozky()) EXPECT_TRUE(i->Viditelny);

    TpolozkaSeznamuCelkuMN* catalogue = first;
    // The checks from here on go through catalogue, which the call may set to another object, and
    // no longer through first.
    ReloadSeznamCelku(catalogue);
    ASSERT_NE(catalogue, nullptr);
    // Unit 11 has come back, and the codes rise; both registrations of unit 20 are kept.
    EXPECT_EQ(Codes(*catalogue), (QList<qint32> {3, 11, 20, 20}));
    EXPECT_EQ(catalogue->AdresarPomDatu(), root);
    // The owner still has two elements and the catalogue stands at index 1 as before, so the
    // reload neither added a second one nor moved it.
    EXPECT_EQ(owner.Count(), 2);
    EXPECT_EQ(owner.Get(1), catalogue);
    TpolozkaSeznamuCelku* eleven = catalogue->At(1);
    // The reload makes the detached unit visible in memory only; its folder is the one made at
    // registration.
    EXPECT_TRUE(eleven->Viditelny);
    EXPECT_EQ(eleven->AdresarPomDat_SC, detached);
    // The file still says detached: a plain load leaves it out again.
    catalogue->NactizAdresaruPomDat(false);
    // Units 3, 20 and 20 remain.
    EXPECT_EQ(catalogue->Count(), 3);

    // The second code stands in for the first when there is one.
    catalogue->NactizAdresaruPomDat(true);
    // A multiset compares without regard to order and still counts repeated codes.
    std::multiset<qint32> either;
    for (TpolozkaSeznamuCelku* i : catalogue->Polozky())
        either.insert(i->GetPropertyStringByName(QStringLiteral("LHC_KOD_nebo_P0110_KOD_SC")).toInt());
    // The second registration of unit 20 answers with 5678, the first, whose second code is 0,
    // with 20.
    EXPECT_EQ(either, (std::multiset<qint32> {3, 11, 20, 5678}));
}

TEST_F(UnitCatalogue, SavingWritesEveryItemAndGivesNewOnesAFolderBelowTheRoot)
{
    const QString root = Path(QStringLiteral("pomdata"));
    TpolozkaSeznamuCelkuMN set;
    set.SetAdresarPomDatu(root);
    // Neither item has an auxiliary folder yet, and both have code 7, so the saving must find two
    // different names.
    Add(set, {7, 0, "/data/7", "2015"})->Viditelny = true;
    Add(set, {7, 0, "/data/7b", "2015"})->Viditelny = true;
    EXPECT_TRUE(set.UlozAdresarePomDat());
    // The number behind the code counts up while the name is taken: 7_1.pom, then 7_2.pom.
    EXPECT_EQ(set.At(0)->AdresarPomDat_SC, QDir(root).filePath(QStringLiteral("7_1.pom")));
    EXPECT_EQ(set.At(1)->AdresarPomDat_SC, QDir(root).filePath(QStringLiteral("7_2.pom")));
    // Read from the second folder, to show that each item is written to its own folder and not
    // twice to the same one.
    const dx::ini::TIniFile ini(root + QStringLiteral("/7_2.pom/identifi.ini"));
    EXPECT_EQ(
        ini.ReadString(QStringLiteral("LHC_pomocnych_Souboru"), QStringLiteral("AdresarObecnychDat"), {}),
        QStringLiteral("/data/7b"));

    // A relative root is taken from the root directory.
    TpolozkaSeznamuCelkuMN relative;
    relative.SetAdresarPomDatu(QStringLiteral("pom"));
    // "pom" under the root directory of the fixture gives root/pom.
    EXPECT_EQ(relative.AdresarPomDatu(), Path(QStringLiteral("root/pom")));
    // A blank root is the writable root.
    relative.SetAdresarPomDatu(QStringLiteral("  "));
    EXPECT_EQ(relative.KorenPomDat(), dx::paths::writableRoot());
}

// The first item covers x from 0 to 10 and the second from 10 to 20, both with y from 0 to 10. The
// area from 5 to 15 therefore meets both, and the flag alone decides which are returned.
TEST_F(UnitCatalogue, OverlappingExtentsComeFromTheItemsInOrder)
{
    auto rect = [](double x1, double y1, double x2, double y2) { return TDoubleRect {x1, y1, x2, y2}; };
    TpolozkaSeznamuCelkuMN set;
    for (int i = 0; i < 2; ++i) {
        TpolozkaSeznamuCelku* item = Add(set, {i + 1, 0, "", ""});
        // Only the second item is marked, so the call with true must leave out the first although
        // it overlaps as well.
        item->SouvisleZobrazeni_SC = i == 1;
        // Built with new and handed over to the item by SetObdelnikyMN; the test does not delete
        // it.
        auto* extents = new TObdelnikyMN();
        auto* o = new TObdelniky();
        o->AdresarMapy1 = QStringLiteral("mapa") + QString::number(i);
        o->RecEnti()->SetByDoubleRect(rect(i * 10, 0, i * 10 + 10, 10));
        extents->AddElement(o);
        item->SetObdelnikyMN(extents);
    }
    auto* area = new TObdelniky();
    area->RecEnti()->SetByDoubleRect(rect(5, 5, 15, 6));
    // The area is added to no item, so the test deletes it itself, as it does with the two
    // results.
    std::unique_ptr<TObdelniky> own(area);
    std::unique_ptr<TObdelnikyMN> all(set.PrekryvajiciSeObdelniky(area, false));
    ASSERT_EQ(all->Count(), 2);
    EXPECT_EQ(all->At(0)->AdresarMapy1, QStringLiteral("mapa0"));
    std::unique_ptr<TObdelnikyMN> continuous(set.PrekryvajiciSeObdelniky(area, true));
    ASSERT_EQ(continuous->Count(), 1);
    EXPECT_EQ(continuous->At(0)->AdresarMapy1, QStringLiteral("mapa1"));
}

TEST_F(UnitCatalogue, ObjectFileKeepsTheCatalogueOrFallsBackToTheAuxiliaryFolders)
{
    const QString root = Path(QStringLiteral("pomdata"));
    // Lies under pomdata, not under the writable root, so it may appear only when a file names
    // that root.
    Register(root, 42, true);
    const QString file = SouborSeznamuCelku();
    EXPECT_EQ(QFileInfo(file).path() + QLatin1Char('/'), dx::paths::writableRoot());

    // Without the file: from the auxiliary folders of the blank root (the
    // writable root), which has none.
    std::unique_ptr<TpolozkaSeznamuCelkuMN> none(NactiSeznamCelku(file));
    // Unit 42 is not found: with no file nothing points to pomdata.
    EXPECT_EQ(none->Count(), 0);

    TpolozkaSeznamuCelkuMN set;
    set.SetAdresarPomDatu(root);
    set.TriditLHC = QStringLiteral("LHC_KOD");
    TpolozkaSeznamuCelku* a = Add(set, {20, 3, "/data/20", "2011"});
    // Letters outside ASCII here and in the colour show that texts survive the writing and
    // reading.
    a->LHC_NAZ_Sc = QStringLiteral("Žďár");
    a->Viditelny = true;
    a->SetColorStr_SC(QStringLiteral("šedá"));
    // Differs from the first item in what could be lost on the way: a relative folder, no name and
    // no visibility.
    Add(set, {3, 0, "LHC/3/data", "2020"});
    // Neither writing nor reading the file has a word for the protocol: the
    // classes' stored properties are the ones the file can hold. (The
    // element model's classes registered as the program registers them,
    // the file's end marker among them.)
    RegisterCoreClasses();
    QStringList protocol;
    // Gathers the protocol texts and marks each message as handled. The hook then has to delete
    // the message object itself.
    SetApplicationMessageHook([&protocol](TWinMsg& w, bool& handled) {
        auto* t = dynamic_cast<TKavraTextMessage*>(w.lParam);
        if (t && t->Message == tm_AddToProtocol) protocol << t->Text;
        handled = true;
        delete w.lParam;
    });
    // The result is only kept here. An ASSERT at this place could leave the test with the hook
    // still set and holding a reference to the local protocol list.
    const bool saved = UlozSeznamCelku(set, file);
    std::unique_ptr<TpolozkaSeznamuCelkuMN> back(NactiSeznamCelku(file));
    // Delivers messages still waiting in the queue while the hook is in place, so that none is
    // missed.
    QCoreApplication::processEvents();
    SetApplicationMessageHook(nullptr);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(protocol.isEmpty()) << qPrintable(protocol.join(QLatin1Char('\n')));

    ASSERT_EQ(back->Count(), 2);
    EXPECT_EQ(back->AdresarPomDatu(), root);
    EXPECT_EQ(back->TriditLHC, QStringLiteral("LHC_KOD"));
    // The file keeps the order of the catalogue, 20 before 3, although TriditLHC names the code.
    EXPECT_EQ(Codes(*back), (QList<qint32> {20, 3}));
    EXPECT_EQ(back->At(0)->LHC_NAZ_Sc, QStringLiteral("Žďár"));
    EXPECT_EQ(back->At(0)->LHC_KOD_ID_Sc, 3);
    EXPECT_TRUE(back->At(0)->Viditelny);
    EXPECT_FALSE(back->At(1)->Viditelny);
    EXPECT_EQ(back->At(0)->ColorStr_SC(), QStringLiteral("šedá"));
    EXPECT_EQ(back->At(1)->adresarObecnychDat_Sc, QStringLiteral("LHC/3/data"));

    // A file of an empty catalogue: loaded from the root the file names.
    TpolozkaSeznamuCelkuMN empty;
    empty.SetAdresarPomDatu(root);
    ASSERT_TRUE(UlozSeznamCelku(empty, file));
    std::unique_ptr<TpolozkaSeznamuCelkuMN> fromFolders(NactiSeznamCelku(file));
    // The file has no items but does name pomdata, so unit 42 is read from the folder there.
    EXPECT_EQ(Codes(*fromFolders), (QList<qint32> {42}));

    // A damaged file is told and treated as missing.
    {
        // The block closes the file before it is read again.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("nesmysl");
    }
    // Drops what was told so far, so the one warning counted below belongs to the damaged file.
    m_ui.clear();
    std::unique_ptr<TpolozkaSeznamuCelkuMN> damaged(NactiSeznamCelku(file));
    EXPECT_EQ(damaged->Count(), 0);
    EXPECT_EQ(Messages(dx::ui::MessageKind::Warning).size(), 1);
}

TEST_F(UnitCatalogue, ListFileLiesInTheCatalogueRootAndTheToolReadsItFirst)
{
    const QString root = Path(QStringLiteral("pomdata"));
    QDir().mkpath(root);
    // Blank root: the writable root; a relative one from the root directory.
    EXPECT_EQ(SouborSeznamuCelku(), dx::paths::writableRoot() + QStringLiteral("PolSezCel.Kvr"));
    EXPECT_EQ(SouborSeznamuCelku(root), root + QStringLiteral("/PolSezCel.Kvr"));
    EXPECT_EQ(SouborSeznamuCelku(QStringLiteral("sub")), Path(QStringLiteral("root/sub/PolSezCel.Kvr")));

    // Starts at a value other than the expected one, so the check shows that the call has set it.
    TStavSouboruSeznamu stav = TStavSouboruSeznamu::Nacten;
    EXPECT_EQ(NactiSouborSeznamuCelku(SouborSeznamuCelku(root), stav), nullptr);
    EXPECT_EQ(stav, TStavSouboruSeznamu::Chybi);

    // Written without a file name: into the catalogue's own root.
    Register(root, 42, true);
    TpolozkaSeznamuCelkuMN set;
    set.SetAdresarPomDatu(root);
    // The kept file gets units 7 and 3 while the folders hold 42. The codes alone then tell which
    // of the two a list was read from.
    Add(set, {7, 0, "LHC/7/data", ""})->Viditelny = true;
    Add(set, {3, 0, "LHC/3/data", ""})->Viditelny = true;
    ASSERT_TRUE(UlozSeznamCelku(set));
    std::unique_ptr<TpolozkaSeznamuCelkuMN> back(NactiSouborSeznamuCelku(SouborSeznamuCelku(root), stav));
    ASSERT_EQ(stav, TStavSouboruSeznamu::Nacten);
    // Read back in the order of adding, not sorted by code.
    EXPECT_EQ(Codes(*back), (QList<qint32> {7, 3}));

    // The tool lists the kept file (not the folders, which hold 42) ...
    auto tool = std::make_unique<TSeznamCelkuTool>();
    tool->AdresarPomDatu = root;
    tool->DoIt();
    EXPECT_EQ(Codes(*tool->SeznamCelku()), (QList<qint32> {7, 3}));
    // ... but the folders when asked for the detached units too.
    tool->INeviditelne = true;
    // The same tool runs again, and its list is replaced: neither 7 nor 3 is left in it.
    tool->DoIt();
    EXPECT_EQ(Codes(*tool->SeznamCelku()), (QList<qint32> {42}));

    // A file that holds no catalogue is reported as such and left alone.
    {
        QFile f(SouborSeznamuCelku(root));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("nesmysl");
    }
    // Null comes back both for a missing and for an unreadable file; only stav tells them apart.
    EXPECT_EQ(NactiSouborSeznamuCelku(SouborSeznamuCelku(root), stav), nullptr);
    EXPECT_EQ(stav, TStavSouboruSeznamu::Necitelny);
    QFile f(SouborSeznamuCelku(root));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("nesmysl"));
    // This reader reports through stav alone, while NactiSeznamCelku tells a damaged file as a
    // warning.
    EXPECT_TRUE(m_ui.interactions(Interaction::Kind::Message).empty());
}

// A data root copied as the README tells (cp -r ROOT KOPIE) keeps a
// catalogue of its own: the list file and the units' identifi.ini name the
// auxiliary folders relative to their root, so that the copy reads and
// writes its own folders and none of the original's.
TEST_F(UnitCatalogue, ACopiedRootListsItsOwnAuxiliaryFolders)
{
    // The catalogue lies in the root directory itself here, which is what allows its folders to be
    // named relative to it.
    const QString original = Path(QStringLiteral("root"));
    const QString pom = Register(original, 42, true);
    TpolozkaSeznamuCelkuMN set;
    set.SetAdresarPomDatu(original);
    set.NactizAdresaruPomDat(false);
    ASSERT_EQ(set.Count(), 1);
    ASSERT_TRUE(UlozSeznamCelku(set));
    const QString kvr = original + QStringLiteral("/PolSezCel.Kvr");
    // The raw bytes of both files are searched: the path of the root must not occur in them, but
    // the name of the folder must, or the first check would pass on a file that names no folder.
    for (const QString& file : {kvr, pom + QStringLiteral("/identifi.ini")}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(file);
        const QByteArray bytes = f.readAll();
        EXPECT_FALSE(bytes.contains(original.toUtf8())) << qPrintable(file) << " names the root";
        EXPECT_TRUE(bytes.contains("42_1.pom")) << qPrintable(file);
    }
    // In memory the folders stay absolute.
    EXPECT_EQ(set.At(0)->AdresarPomDat_SC, pom);
    // Only the files hold the relative form; saving must not change the items or the root in
    // memory.
    EXPECT_EQ(set.AdresarPomDatu(), original);

    const QString copy = Path(QStringLiteral("kopie"));
    CopyTree(original, copy);
    // The root directory moves to the copy before anything is read, since the relative names are
    // resolved against it.
    SetRootDirectory(copy + QLatin1Char('/'));
    const QString ownCopy = copy + QStringLiteral("/42_1.pom");

    // The list file as the window and the script tool read it ...
    TStavSouboruSeznamu stav = TStavSouboruSeznamu::Chybi;
    std::unique_ptr<TpolozkaSeznamuCelkuMN> listed(
        NactiSouborSeznamuCelku(copy + QStringLiteral("/PolSezCel.Kvr"), stav));
    ASSERT_EQ(stav, TStavSouboruSeznamu::Nacten);
    ASSERT_EQ(listed->Count(), 1);
    // The catalogue, the item and its shared folder must all have followed to the copy; the
    // original still exists, so a folder left behind would not show up as missing.
    EXPECT_EQ(listed->AdresarPomDatu(), copy);
    EXPECT_EQ(listed->At(0)->AdresarPomDat_SC, ownCopy);
    EXPECT_EQ(listed->At(0)->AdresarSpolecnychPomDat(), ownCopy);
    // ... and the auxiliary folders themselves.
    TpolozkaSeznamuCelkuMN folders;
    folders.SetAdresarPomDatu(copy);
    folders.NactizAdresaruPomDat(false);
    ASSERT_EQ(folders.Count(), 1);
    EXPECT_EQ(folders.At(0)->AdresarSpolecnychPomDat(), ownCopy);
    // Saved again on the copy, the original is not touched.
    QFile kept(kvr);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Taken before the copy saves its unit and its list, and compared afterwards.
    const QByteArray before = kept.readAll();
    kept.close();
    ASSERT_TRUE(listed->At(0)->UlozDoPomDat());
    ASSERT_TRUE(UlozSeznamCelku(*listed));
    // Opened anew, so the bytes come from the disk after the saving.
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
    EXPECT_TRUE(m_ui.interactions(Interaction::Kind::Message).empty());
}

// The files of the older form name the folders absolute. Read in a copy of
// their root, the folders inside the root they came from are taken inside
// the copy; a shared folder elsewhere (a network folder) stays.
TEST_F(UnitCatalogue, TheOlderAbsoluteFormIsReadIntoTheCurrentRoot)
{
    const QString original = Path(QStringLiteral("root"));
    const QString net = Path(QStringLiteral("net"));
    const QString pom42 = Register(original, 42, true);
    const QString pom7 = Register(original, 7, true);
    // Lies outside the root but has the same last part as pom7, so a conversion that went by the
    // folder name alone would wrongly move it into the copy.
    const QString networkShared = Register(net, 7, true);  // net/7_1.pom, the same name as pom7
    // The unit's data folder, the same in the root and its copy.
    ASSERT_TRUE(QDir().mkpath(original + QStringLiteral("/LHC/42/data")));
    {
        QFile plan(original + QStringLiteral("/LHC/42/data/42.s3db"));
        ASSERT_TRUE(plan.open(QIODevice::WriteOnly));
    }
    TpolozkaSeznamuCelkuMN set;
    set.SetAdresarPomDatu(original);
    set.NactizAdresaruPomDat(false);
    for (TpolozkaSeznamuCelku* item : set.Polozky()) {
        // Stored relative, for example LHC/42/data for unit 42.
        item->adresarObecnychDat_Sc = QStringLiteral("LHC/%1/data").arg(item->LHC_KOD_Sc);
        // Only unit 7 shares a folder elsewhere; unit 42 has none set and falls back to its own.
        if (item->LHC_KOD_Sc == 7) item->AdresarSpolecnychPomDat_SC = networkShared;
    }
    // The older files: every folder absolute (the shared folder put into
    // identifi.ini as it was written, the list file written elsewhere with
    // no root directory and put in place).
    SetRootDirectory(QString());
    // With no root directory set, there is nothing to shorten the folders against, so they are
    // written in full.
    for (TpolozkaSeznamuCelku* item : set.Polozky()) {
        ASSERT_TRUE(item->UlozDoPomDat());
        // Written over the entry that UlozDoPomDat has just made, and so it must follow it.
        dx::ini::TIniFile ini(item->AdresarPomDat_SC + QStringLiteral("/identifi.ini"));
        ini.WriteString(QStringLiteral("LHC_pomocnych_Souboru"), QStringLiteral("AdresarSpolecnychPomDat"),
            item->AdresarSpolecnychPomDat());
    }
    const QString elsewhere = Path(QStringLiteral("jinde/PolSezCel.Kvr"));
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("jinde"))));
    ASSERT_TRUE(UlozSeznamCelku(set, elsewhere));
    // QFile::copy does not overwrite, so this also relies on no list file being in the root yet.
    ASSERT_TRUE(QFile::copy(elsewhere, original + QStringLiteral("/PolSezCel.Kvr")));

    const QString copy = Path(QStringLiteral("kopie"));
    CopyTree(original, copy);
    SetRootDirectory(copy + QLatin1Char('/'));
    // Run on the list file and on the folders alike, with how naming the source in a failure. An
    // ASSERT inside it ends only the lambda, not the test.
    auto check = [&](TpolozkaSeznamuCelkuMN& read, const char* how) {
        ASSERT_EQ(read.Count(), 2) << how;
        for (TpolozkaSeznamuCelku* item : read.Polozky()) {
            const QString own = copy + QStringLiteral("/%1_1.pom").arg(item->LHC_KOD_Sc);
            EXPECT_EQ(item->AdresarPomDat_SC, own) << how;
            // Unit 7 keeps the network folder unchanged, and unit 42 answers with its own folder
            // inside the copy.
            EXPECT_EQ(item->AdresarSpolecnychPomDat(), item->LHC_KOD_Sc == 7 ? networkShared : own) << how;
        }
    };
    TStavSouboruSeznamu stav = TStavSouboruSeznamu::Chybi;
    std::unique_ptr<TpolozkaSeznamuCelkuMN> listed(
        NactiSouborSeznamuCelku(copy + QStringLiteral("/PolSezCel.Kvr"), stav));
    ASSERT_EQ(stav, TStavSouboruSeznamu::Nacten);
    check(*listed, "the list file");
    EXPECT_EQ(listed->AdresarPomDatu(), copy);
    TpolozkaSeznamuCelkuMN folders;
    folders.SetAdresarPomDatu(copy);
    folders.NactizAdresaruPomDat(false);
    check(folders, "the auxiliary folders");

    // The same files where the root they name is gone: moved, not copied.
    ASSERT_TRUE(QDir(original).removeRecursively());
    folders.NactizAdresaruPomDat(false);
    // The files in the copy still name the removed root, so their conversion cannot depend on that
    // folder being there.
    check(folders, "the auxiliary folders of a moved root");
    // Read in their own root they name what they named.
    std::unique_ptr<TpolozkaSeznamuCelkuMN> inPlace(NactiSouborSeznamuCelku(elsewhere, stav));
    ASSERT_EQ(inPlace->Count(), 2);
    // This list lies outside the copy, so its folders keep naming the first root, even though the
    // root directory is now the copy.
    for (TpolozkaSeznamuCelku* item : inPlace->Polozky())
        EXPECT_TRUE(item->AdresarPomDat_SC.startsWith(original + QLatin1Char('/')));
    EXPECT_EQ(pom42, original + QStringLiteral("/42_1.pom"));
    EXPECT_EQ(pom7, original + QStringLiteral("/7_1.pom"));
}

// ---------------------------------------------------------------- dvx.ini lists

TEST_F(UnitCatalogue, ScanListsComeFromDvxIniOrAreReportedMissing)
{
    {
        // The block ends the life of this catalogue. The lists are kept after their first use, so
        // the second part needs a new one to see the file.
        TpolozkaSeznamuCelkuMN set;
        EXPECT_TRUE(set.ProhledavaneDisky().isEmpty());
        EXPECT_TRUE(set.NacitaneFormaty().isEmpty());
        EXPECT_TRUE(set.ProhledavaneDisky().isEmpty());  // told once: kept after the first use
        const QStringList told = m_ui.texts(Interaction::Kind::Message);
        // Three calls give two messages, one for each missing section.
        ASSERT_EQ(told.size(), 2);
        EXPECT_EQ(told[0],
            QStringLiteral("Chybí soubor \"%1\" nebo v něm sekce \"ProhledavaneDisky\".").arg(DvxIniPath()));
        EXPECT_EQ(told[1],
            QStringLiteral("Chybí soubor \"%1\" nebo v něm sekce \"NacitaneFormaty\".").arg(DvxIniPath()));
    }
    m_ui.clear();
    WriteDvx({{QStringLiteral("ProhledavaneDisky"), {QStringLiteral("/mnt/b"), QStringLiteral("/mnt/a")}}});
    TpolozkaSeznamuCelkuMN set;
    // In the order of the file, b before a, not sorted.
    EXPECT_EQ(set.ProhledavaneDisky(), (QStringList {QStringLiteral("/mnt/b"), QStringLiteral("/mnt/a")}));
    EXPECT_TRUE(m_ui.texts(Interaction::Kind::Message).isEmpty());
    // The file exists now, yet the section that is missing in it is still reported, with the same
    // text as for a missing file.
    EXPECT_TRUE(set.NacitaneFormaty().isEmpty());
    EXPECT_EQ(m_ui.texts(Interaction::Kind::Message),
        QStringList {
            QStringLiteral("Chybí soubor \"%1\" nebo v něm sekce \"NacitaneFormaty\".").arg(DvxIniPath())});
}

// ---------------------------------------------------------------- disk scan

class UnitCatalogueScan : public UnitCatalogue {
protected:
    // A copy of the SQLite sample unit with its code lists below the folder;
    // the plan database's path.
    QString CopySample(const QString& folder)
    {
        // The macros expand to string literals, which the compiler joins with their neighbours
        // into one path.
        CopyTree(QStringLiteral(DX_SAMPLE_ROOT "/LHC/" DX_SAMPLE_UNIT),
            folder + QStringLiteral("/LHC/" DX_SAMPLE_UNIT));
        // The code lists go beside LHC, in the same arrangement as in the sample root.
        CopyTree(QStringLiteral(DX_SAMPLE_ROOT "/CiselLITE"), folder + QStringLiteral("/CiselLITE"));
        return folder + QStringLiteral("/LHC/" DX_SAMPLE_UNIT "/data/" DX_SAMPLE_UNIT ".s3db");
    }
};

TEST_F(UnitCatalogueScan, FindsTheUnitsOfConfiguredFoldersOnlyWithoutWritingThem)
{
    // The only folder that will be configured. The unit lies several levels below it, so the
    // search has to descend.
    const QString disk = Path(QStringLiteral("disk"));
    const QString plan = CopySample(disk + QStringLiteral("/hluboko/ulozeno"));
    // An equal unit outside the configured folder; were it found, the count below would be 3.
    CopySample(Path(QStringLiteral("elsewhere")));
    const QByteArray before = FileHash(plan);
    // Drive letters in three spellings stand around the one folder, to show that they neither stop
    // the scan nor are searched. The formats are in lower case, unlike the kind names.
    WriteDvx({{QStringLiteral("ProhledavaneDisky"),
                  {QStringLiteral("c"), disk, QStringLiteral("D:\\"), QStringLiteral("C:")}},
        {QStringLiteral("NacitaneFormaty"), {QStringLiteral("vyr98"), QStringLiteral("dblite")}}});

    TpolozkaSeznamuCelkuMN set;
    Add(set, {1, 0, "/already", ""});  // the scan appends
    set.nactiZPocitace();

    ASSERT_EQ(set.Count(), 2);
    EXPECT_EQ(set.At(0)->LHC_KOD_Sc, 1);
    TpolozkaSeznamuCelku* found = set.At(1);
    // The numbering goes on from the item that was already there.
    EXPECT_EQ(found->Name(), QStringLiteral("POL_LHC 1"));
    EXPECT_EQ(found->LHC_KOD_Sc, QStringLiteral(DX_SAMPLE_UNIT).toInt());
    EXPECT_EQ(found->LHC_NAZ_Sc, QStringLiteral("Ločenice"));
    EXPECT_EQ(found->LHP_OD_Sc, QStringLiteral("2021"));
    EXPECT_EQ(found->LHP_DO_Sc, QStringLiteral("2030"));
    EXPECT_EQ(found->TypDatLHP_St_SC, QStringLiteral("DBlite"));
    // Cleaned before comparing, because the detected folder may be written with a closing slash or
    // other spelling of the same path.
    EXPECT_EQ(QDir::cleanPath(found->adresarObecnychDat_Sc), QFileInfo(plan).path());
    EXPECT_TRUE(found->Viditelny);
    // The scan only lists the unit and registers nothing on the disk.
    EXPECT_TRUE(found->AdresarPomDat_SC.isEmpty());
    // Read-only: the plan database is as it was, byte for byte.
    EXPECT_EQ(FileHash(plan), before);
    // The drive letters are reported once, together; nothing else is.
    const QStringList warnings = Messages(dx::ui::MessageKind::Warning);
    ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
    // "c", "D:\" and "C:" come out as two letters, with C named once.
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("(C, D)"))) << warnings[0].toStdString();
    EXPECT_TRUE(Messages(dx::ui::MessageKind::Error).isEmpty());
    // Caption and text are joined, so the check does not depend on which of the two holds the
    // words. The lambda is called at once so that the list can be const.
    const QStringList captions = [&] {
        QStringList c;
        for (const Interaction& i : m_ui.interactions(Interaction::Kind::ProgressStart))
            c << i.caption + i.text;
        return c;
    }();
    // The drive letters are passed over before a progress display is started.
    ASSERT_EQ(captions.size(), 1);
    EXPECT_TRUE(captions[0].contains(QStringLiteral("Načítám LHP z disku ") + disk))
        << captions[0].toStdString();
}

TEST_F(UnitCatalogueScan, FindsA1998ParadoxUnitByItsHeaderTableAndLeavesItUnchanged)
{
    const QString disk = Path(QStringLiteral("disk"));
    CopyTree(QStringLiteral(DX_SAMPLE_ROOT "/LHC98"), disk + QStringLiteral("/lhc98"));
    // Maps each file under the disk to its hash. Comparing two such maps also shows files added or
    // removed, not only changed ones.
    auto hashes = [&] {
        QMap<QString, QByteArray> h;
        QDirIterator it(disk, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            h.insert(f, FileHash(f));
        }
        return h;
    };
    const auto before = hashes();
    // Given in capitals, while the kind is called "Vyr98".
    WriteDvx({{QStringLiteral("ProhledavaneDisky"), {disk}},
        {QStringLiteral("NacitaneFormaty"), {QStringLiteral("VYR98")}}});

    TpolozkaSeznamuCelkuMN set;
    set.nactiZPocitace();
    ASSERT_EQ(set.Count(), 1);
    TpolozkaSeznamuCelku* found = set.At(0);
    EXPECT_EQ(found->LHC_KOD_Sc, QStringLiteral(DX_SAMPLE_UNIT).toInt());
    EXPECT_EQ(found->LHC_NAZ_Sc, QStringLiteral("Ločenice"));
    EXPECT_EQ(found->LHP_OD_Sc, QStringLiteral("2021"));
    EXPECT_EQ(found->TypDatLHP_St_SC, QStringLiteral("Vyr98"));
    EXPECT_EQ(QDir::cleanPath(found->adresarObecnychDat_Sc),
        disk + QStringLiteral("/lhc98/" DX_SAMPLE_UNIT "/data"));
    EXPECT_TRUE(Messages(dx::ui::MessageKind::Error).isEmpty())
        << Messages(dx::ui::MessageKind::Error).join(QLatin1Char('\n')).toStdString();
    // The whole folder is compared, so a file left beside the tables by the reading would fail
    // here too.
    EXPECT_EQ(hashes(), before);
}

TEST_F(UnitCatalogueScan, KindsNotAcceptedAndMissingFoldersAddNothing)
{
    const QString disk = Path(QStringLiteral("disk"));
    CopySample(disk);
    // The first case has a real unit of a kind that is not listed and passes in silence; the
    // second names a folder that is not there and gets one warning.
    struct Case {
        QStringList roots;
        QStringList kinds;
        int warnings;
    } cases[] = {
        {{disk}, {QStringLiteral("Vyr98")}, 0},
        {{Path(QStringLiteral("missing"))}, {QStringLiteral("DBlite")}, 1},
    };
    for (const Case& c : cases) {
        m_ui.clear();
        // Each case starts from a file with its own entries only, as WriteDvx does not remove
        // older ones.
        QFile::remove(DvxIniPath());
        WriteDvx(
            {{QStringLiteral("ProhledavaneDisky"), c.roots}, {QStringLiteral("NacitaneFormaty"), c.kinds}});
        // A new catalogue for each case, because the lists are read once and then kept.
        TpolozkaSeznamuCelkuMN set;
        set.nactiZPocitace();
        EXPECT_EQ(set.Count(), 0);
        EXPECT_EQ(Messages(dx::ui::MessageKind::Warning).size(), c.warnings);
        EXPECT_TRUE(Messages(dx::ui::MessageKind::Error).isEmpty());
    }
}

TEST_F(UnitCatalogueScan, DamagedDatabaseIsReportedAndTheScanGoesOn)
{
    const QString disk = Path(QStringLiteral("disk"));
    // The good unit is under b and the damaged file under a. The folders are visited in name
    // order, so the scan must get past the damage to reach the good one.
    CopySample(disk + QStringLiteral("/b"));
    QDir().mkpath(disk + QStringLiteral("/a/data"));
    {
        QFile f(disk + QStringLiteral("/a/data/poskozena.s3db"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Filled with one letter, so it has the right suffix but not the content of a SQLite
        // database.
        f.write(QByteArray(4096, 'x'));
    }
    WriteDvx({{QStringLiteral("ProhledavaneDisky"), {disk}},
        {QStringLiteral("NacitaneFormaty"), {QStringLiteral("DBlite")}}});

    // The tool runs the scan after the (empty) load when asked to.
    auto tool = std::make_unique<TSeznamCelkuTool>();
    // This folder is not made, so the load gives nothing and the one item counted below comes from
    // the scan.
    tool->AdresarPomDatu = Path(QStringLiteral("pomdata"));
    tool->ProhledatDisky = true;
    tool->DoIt();
    TpolozkaSeznamuCelkuMN* set = tool->SeznamCelku();
    ASSERT_EQ(set->Count(), 1);
    EXPECT_EQ(set->At(0)->LHC_KOD_Sc, QStringLiteral(DX_SAMPLE_UNIT).toInt());
    const QStringList errors = Messages(dx::ui::MessageKind::Error);
    // One error exactly: the folder is reported, and not a second time through the general
    // messages of the detection.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(disk + QStringLiteral("/a/data"))) << errors[0].toStdString();
}

TEST_F(UnitCatalogueScan, HeaderOfAFolderThatHoldsNoPlanIsNotAUnit)
{
    const QString disk = Path(QStringLiteral("disk"));
    CopySample(disk);
    // Only the data folder of the unit holds a plan. The others lie beside or above it, and the
    // last shows that folders below the given one are not searched.
    struct Case {
        const char* folder;
        bool unit;
    } cases[] = {
        {"/LHC/" DX_SAMPLE_UNIT "/data", true},
        {"/CiselLITE", false},
        {"/LHC/" DX_SAMPLE_UNIT "/PHS", false},
        {"/LHC", false},
    };
    for (const Case& c : cases) {
        // Called without a list of accepted kinds, so the kind cannot be the reason for an unread
        // header.
        const THlavickaCelku h = NactiRychlePolozkyLHC(disk + QString::fromUtf8(c.folder));
        EXPECT_EQ(h.headerRead, c.unit) << c.folder;
        // The two flags are opposites here; both would be false after an error or a kind that is
        // not accepted.
        EXPECT_EQ(h.notAUnit, !c.unit) << c.folder;
    }
    EXPECT_TRUE(Messages(dx::ui::MessageKind::Error).isEmpty());
}

// ---------------------------------------------------------------- the built catalogue

class SampleCatalogue : public UnitCatalogue {
protected:
    void SetUp() override
    {
        // Must come first: it sets up the temporary folder and the root directory that the copies
        // go into.
        UnitCatalogue::SetUp();
        // The data root the build writes, with the sample unit registered.
        const QString root = Path(QStringLiteral("root"));
        // The registered auxiliary folder, the unit's data and the code lists keep their places
        // relative to each other, as the catalogue names the data folder relative to the root.
        CopyTree(QStringLiteral(DX_SAMPLE_ROOT "/" DX_SAMPLE_UNIT "_1.pom"),
            root + QStringLiteral("/" DX_SAMPLE_UNIT "_1.pom"));
        CopyTree(QStringLiteral(DX_SAMPLE_ROOT "/LHC/" DX_SAMPLE_UNIT),
            root + QStringLiteral("/LHC/" DX_SAMPLE_UNIT));
        CopyTree(QStringLiteral(DX_SAMPLE_ROOT "/CiselLITE"), root + QStringLiteral("/CiselLITE"));
    }
};

TEST_F(SampleCatalogue, TheBuiltCatalogueListsTheSampleUnit)
{
    TpolozkaSeznamuCelkuMN set;
    set.SetAdresarPomDatu(Path(QStringLiteral("root")));
    set.NactizAdresaruPomDat(false);
    ASSERT_EQ(set.Count(), 1);
    TpolozkaSeznamuCelku* item = set.At(0);
    EXPECT_EQ(item->LHC_KOD_Sc, QStringLiteral(DX_SAMPLE_UNIT).toInt());
    EXPECT_EQ(item->LHC_NAZ_Sc, QStringLiteral("Ločenice"));
    EXPECT_EQ(item->TypDatLHP_St_SC, QStringLiteral("DBlite"));
    // The item keeps the relative form that was stored; it is not turned into an absolute path by
    // the load.
    EXPECT_EQ(item->adresarObecnychDat_Sc, QStringLiteral("LHC/" DX_SAMPLE_UNIT "/data"));
    EXPECT_TRUE(item->Viditelny);
}

TEST_F(SampleCatalogue, ToolListsTheCatalogueAndOpensAUnitByItsExactCode)
{
    auto tool = std::make_unique<TSeznamCelkuTool>();
    tool->AdresarPomDatu = QStringLiteral(".");  // the root directory
    tool->DoIt();
    // One line for the unit: code, name, data folder and kind, parted by semicolons.
    EXPECT_EQ(
        tool->Vypis(), QStringLiteral(DX_SAMPLE_UNIT "; Ločenice; LHC/" DX_SAMPLE_UNIT "/data; DBlite"));

    // A code that is only a part of the unit's code opens nothing.
    EXPECT_FALSE(tool->OtevriLHC(QStringLiteral(DX_SAMPLE_UNIT).left(4).toInt()));
    // After a refused code the tool holds no unit.
    EXPECT_EQ(tool->Celek(), nullptr);
    // This count is taken as the starting point for the last check of the test.
    ASSERT_EQ(Messages(dx::ui::MessageKind::Error).size(), 1);

    ASSERT_TRUE(tool->OtevriLHC(QStringLiteral(DX_SAMPLE_UNIT).toInt()));
    TLesniCelek* unit = tool->Celek();
    ASSERT_NE(unit, nullptr);
    // The unit points back to the very item of the tool's list, not to a copy of it.
    EXPECT_EQ(unit->PolozkaSeznamuCelkuOdkudPochazi(), tool->SeznamCelku()->At(0));
    EXPECT_EQ(unit->LHC()->m_c.FLHC_KOD, QStringLiteral(DX_SAMPLE_UNIT).toInt());
    EXPECT_EQ(unit->JakBylNacten(), QStringLiteral("LITE"));
    // Goes beyond the header: the divisions have been loaded too, and the first has a number above
    // zero.
    ASSERT_NE(unit->LHC()->OddeleniKdyzJe(), nullptr);
    EXPECT_GT(unit->LHC()->OddeleniKdyzJe()->ODD(), 0);
    // Still only the error from the refused code; opening the unit has added none.
    EXPECT_EQ(Messages(dx::ui::MessageKind::Error).size(), 1);
}

}  // namespace
