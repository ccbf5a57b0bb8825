// The facade over both storage modes, the SQLite data module's queries, the
// attaching of a Paradox table set's tables, the catalogue, and the way a
// forest record reaches its code lists.
#include "forest/codes/ciselnik.h"
#include "forest/codes/codelistfixtures_test.h"

#include "core/text/textutils.h"
#include "forest/codes/ciselniktb.h"
#include "forest/codes/codelistattach.h"
#include "forest/codes/codelistlookup.h"
#include "forest/codes/codelistsamples.h"
#include "forest/element/forestelement.h"
#include "platform/paths/rootpaths.h"
#include "platform/tables/tables.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dx::tables;

namespace {

// Both forms of the sample code lists under one root, a container made the
// program-wide one and the SQLite data module.
class Facade : public ::testing::Test {
protected:
    // The sample files must be on disk before FormCreate, which opens the queries. The container
    // opens its files later, on first read, from the root directory set here.
    void SetUp() override
    {
        RegisterCodeListClasses();
        WriteSampleParadoxCodeLists(root.filePath(QStringLiteral("ciselnik")));
        WriteSampleSqliteCodeLists(root.filePath(QStringLiteral("CiselLITE/ciselniky.s3db")));
        WriteSampleUnitSqliteDatabases(root.filePath(QStringLiteral("PHS")));
        WriteSampleUnitParadoxTables(root.filePath(QStringLiteral("unit")));
        SetRootDirectory(root.path());
        container = new tciselnik_TB();
        SetCislenikP(container);
        lite = std::make_unique<TCiselnikLiteModule>(root.filePath(QStringLiteral("data/plan.s3db")));
        lite->FormCreate();
        SetGlobalniCiselnikVCL(lite->CiselnikVCL());
    }
    // The two stand-alone references are not reset: they are reference numbers, and a freed object
    // reads as none. Both objects go before root, a fixture member, removes its folder.
    void TearDown() override
    {
        lite.reset();
        delete container;
        SetRootDirectory(QString());
    }

    QTemporaryDir root;
    tciselnik_TB* container = nullptr;
    std::unique_ptr<TCiselnikLiteModule> lite;
    // This facade has no owners, so Sources() goes straight to the current unit and then to the
    // stand-alone objects.
    tciselnik facade;
};

// One facade object is asked before and after the mode changes. It must hand out the container's
// table first and the module's query afterwards, and the same key must give the same text from
// both.
TEST_F(Facade, ModeDecidesAtEveryAccess)
{
    TMujTFDQueryTTable paradox = facade.TB_LT();
    ASSERT_TRUE(paradox);
    EXPECT_EQ(paradox.DataSet(), container->Tb_LT());
    EXPECT_EQ(
        LookupCodeListText(paradox, QStringLiteral("Kod"), QStringLiteral("4b1"), QStringLiteral("POPIS")),
        QString::fromUtf8("bohatá bučina"));

    ModeGuard mode(DBlite);
    TMujTFDQueryTTable query = facade.TB_LT();
    ASSERT_TRUE(query);
    EXPECT_EQ(query.DataSet(), lite->Query(TFdSlot::fd_LT));
    EXPECT_EQ(
        LookupCodeListText(query, QStringLiteral("Kod"), QStringLiteral("4b1"), QStringLiteral("POPIS")),
        QString::fromUtf8("bohatá bučina"));
    // Every facade answers the same reference.
    EXPECT_EQ(GlobalniCiselnik()->TB_LT(), query);
}

// Covers the lists where facade names and SQLite slots do not pair up one to one: two names share
// a query, and four names have none although the SQLite object exists.
TEST_F(Facade, IrregularRowsOfSqliteMode)
{
    ModeGuard mode(DBlite);
    EXPECT_TRUE(facade.TB_KU6a());
    EXPECT_EQ(facade.TB_KU6a(), facade.TB_KU6b());
    EXPECT_EQ(facade.tbObce6().DataSet(), lite->Query(TFdSlot::FD_Obce6));
    for (TCodeList list :
        {TCodeList::TB_Biotop, TCodeList::TB_PorZvlSt, TCodeList::TB_Gen_PUV, TCodeList::TB_TechTyp})
        EXPECT_FALSE(facade.Get(list)) << CodeListInfo(list).facadeProperty;
    // The 6-digit cadastral query serves names and municipalities alike.
    EXPECT_EQ(LookupCodeListText(
                  facade.TB_KU6a(), QStringLiteral("Kod"), QStringLiteral("600024"), QStringLiteral("POPIS")),
        QString::fromUtf8("Ločenice"));
    // The lookup above finds the row by Kod and reads the name; this one finds the same row by
    // KODKU6 and reads the municipality code.
    EXPECT_EQ(LookupCodeListText(facade.TB_KU6b(), QStringLiteral("KODKU6"), QStringLiteral("600024"),
                  QStringLiteral("KODOB")),
        QStringLiteral("544701"));
}

TEST_F(Facade, WritesGoToTheSourceOfTheMode)
{
    // A local table may stand in the container's slot because the container's destructor walks
    // only the tables it opened itself, not the slots.
    TTable hs;
    facade.SetTB_HS(&hs);
    EXPECT_EQ(container->Tb_HS(), &hs);
    // The lower-case name must lead to the same slot as the generated accessor.
    EXPECT_EQ(facade.Get(QStringLiteral("tb_hs")).DataSet(), &hs);

    ModeGuard mode(DBlite);
    // The cast from table to query fails before anything is stored, so neither source changes.
    EXPECT_THROW(facade.SetTB_HS(&hs), Exception);  // a table where queries are kept
    TQuery q;
    facade.Set(QStringLiteral("TB_HS"), &q);
    EXPECT_EQ(GlobalniCiselnikVCL()->fd_HS(), &q);
    // The query written in SQLite mode must leave the Paradox slot as it was.
    EXPECT_EQ(container->Tb_HS(), &hs);
    EXPECT_THROW(facade.Set(QStringLiteral("TB_NIC"), &q), Exception);
    // q is a local and dies before the SQLite object does, so the slot is emptied to keep it from
    // pointing at a dead query.
    GlobalniCiselnikVCL()->Setfd_HS(nullptr);
}

TEST_F(Facade, WithoutSourceObjectsEverythingIsNone)
{
    SetCislenikP(nullptr);
    EXPECT_FALSE(facade.TB_LT());
    // Starting from -1 shows that VypORP really writes the 0 and does not just leave the variable
    // alone.
    int orp = -1;
    facade.VypORP(600016, orp);
    EXPECT_EQ(orp, 0);
    // Freeing the module is enough to make the stand-alone SQLite object read as none; nobody
    // calls SetGlobalniCiselnikVCL(nullptr).
    lite.reset();
    ModeGuard mode(DBlite);
    EXPECT_EQ(GlobalniCiselnikVCL(), nullptr);
    EXPECT_FALSE(facade.TB_LT());
}

TEST_F(Facade, EveryCodeListIsReachableByName)
{
    QSet<QString> names;
    for (const TCodeListInfo& info : CodeListCatalogue()) {
        const QString name = QLatin1String(info.facadeProperty);
        TCodeList list;
        // The lower-case name has to find the very catalogue row it was taken from.
        ASSERT_TRUE(FindCodeList(name.toLower(), list)) << info.facadeProperty;
        EXPECT_EQ(CodeListInfo(list).facadeProperty, info.facadeProperty);
        // Upper-cased names go into the set, so its size of 79 below also proves that no two names
        // differ only in letter case, which would make the lookup ambiguous.
        names.insert(name.toUpper());
        // Paradox mode: the national code lists the samples hold answer tables.
        const bool answered = bool(facade.Get(name));
        // Order matters: Get above may open the file, while SlotTable only looks. Asked first,
        // SlotTable would miss lists not yet opened.
        EXPECT_EQ(answered, container->SlotTable(info.paradoxSlot) != nullptr);
    }
    EXPECT_EQ(names.size(), 79);
    EXPECT_EQ(int(CodeListCatalogue().size()), 79);
    int unit = 0;
    // IsUnitCodeList counts as 0 or 1, so the sum is the number of unit code lists.
    for (int i = 0; i < int(TCodeList::Count); ++i) unit += IsUnitCodeList(TCodeList(i));
    EXPECT_EQ(unit, 21);
}

TEST_F(Facade, SqliteModuleQueriesAndIndexes)
{
    EXPECT_EQ(GlobalniCiselnikVCL(), lite->CiselnikVCL());
    // Each row gives a slot, its query text and its index fields. The table read need not share
    // the slot's name: fd_PorKtg1 reads kategpor.
    const struct {
        TFdSlot slot;
        const char* sql;
        const char* index;
    } cases[] = {
        {TFdSlot::fd_LT, "Select * from CisLT", ""},
        {TFdSlot::fd_PorPO, "Select * from PorPO", "ODDELENI;DILEC;POROST;PSKBzlJp;ID"},
        {TFdSlot::fd_PorKtg1, "Select * from kategpor", "ODD;DIL;POR;ID"},
        {TFdSlot::fd_Majetky, "Select * from MAJETKY", "MAJ_KOD"},
        {TFdSlot::fd_ZVL_Stat, "Select * from ZVL_STAT", ""},
        {TFdSlot::FD_KU6, "Select * from KU6", "KODKU6"},
    };
    for (const auto& c : cases) {
        TQuery* q = lite->Query(c.slot);
        ASSERT_TRUE(q) << FdSlotName(c.slot);
        EXPECT_EQ(q->SQL(), QLatin1String(c.sql));
        EXPECT_EQ(q->IndexFieldNames(), QLatin1String(c.index));
        EXPECT_TRUE(q->Active());
    }
    tciselnikVCL* vcl = lite->CiselnikVCL();
    // Two slots may hold the same query object.
    EXPECT_EQ(vcl->FD_Kategorie(), vcl->fd_Ktg());
    // fdObce6 and FD_Obce6 are separate slots differing only in spelling; the module leaves this
    // one empty, whereas facade.tbObce6() answers from the other.
    EXPECT_EQ(vcl->fdObce6(), nullptr);
    EXPECT_EQ(vcl->fd_RustTab(), nullptr);  // the samples have no growth tables

    // A second filling gives the module a new object and changes nothing
    // program-wide; the module keeps both.
    tciselnikVCL* second = lite->naplnCiselnikVCL();
    EXPECT_NE(second, vcl);
    EXPECT_EQ(lite->CiselnikVCL(), second);
    EXPECT_EQ(GlobalniCiselnikVCL(), vcl);

    // Special states without protection categories read the other table.
    TCiselnikLiteSettings settings;
    settings.CiselnikZvlStBezOchrPrir = true;
    TCiselnikLiteModule other(root.filePath(QStringLiteral("data/plan.s3db")), settings);
    other.FormCreate();
    EXPECT_EQ(other.Query(TFdSlot::fd_ZVL_Stat)->SQL(), QStringLiteral("Select * from ZVL_STBzOchr"));
}

TEST_F(Facade, SqliteModuleWithoutDatabases)
{
    QTemporaryDir empty;
    TCiselnikLiteSettings settings;
    settings.codeListDatabase = empty.filePath(QStringLiteral("none.s3db"));
    TCiselnikLiteModule module(empty.filePath(QStringLiteral("data/plan.s3db")), settings);
    // Checked before FormCreate, so the choice of path does not depend on any database being open.
    EXPECT_EQ(module.StandCategoryDatabasePath(), module.PhsDatabasePath());
    module.FormCreate();
    SetGlobalniCiselnikVCL(module.CiselnikVCL());  // this module's object serves outside any unit
    EXPECT_EQ(module.Query(TFdSlot::fd_LT), nullptr);
    EXPECT_EQ(module.Query(TFdSlot::fd_HS), nullptr);
    // SQLite by default creates a missing file when it is opened, so a module that opened the path
    // blindly would leave an empty database behind.
    EXPECT_FALSE(QFileInfo::exists(settings.codeListDatabase));  // not created
    ModeGuard mode(DBlite);
    // With no dataset to search, the lookup answers the marker *zz1* followed by the key in its
    // given letter case, so 4B1 gives *zz1*4B1.
    EXPECT_EQ(LookupCodeListText(
                  facade.TB_LT(), QStringLiteral("Kod"), QStringLiteral("4B1"), QStringLiteral("POPIS")),
        QStringLiteral("*zz1*4B1"));
}

TEST_F(Facade, ParadoxTableSetIsAttachedAndDetached)
{
    const QString unit = root.filePath(QStringLiteral("unit"));
    auto tables = std::make_unique<TParadoxCodeListTables>();
    ASSERT_TRUE(tables->Open(TTbSlot::Tb_HS, unit + QStringLiteral("/TAB_HS.DB")));
    ASSERT_TRUE(tables->Open(TTbSlot::Tb_PorKtg1, unit + QStringLiteral("/KATEGPOR.DB")));
    // Any file that opens will do here; this slot is later checked only for which table object it
    // holds.
    ASSERT_TRUE(tables->Open(TTbSlot::tb_LeOb98, root.filePath(QStringLiteral("ciselnik/Cis_LT.db"))));
    EXPECT_FALSE(tables->Open(TTbSlot::Tb_OrgUr1, unit + QStringLiteral("/NENI.DB")));

    // Read before attaching, so the container already holds a table of its own. Attaching must not
    // wipe it just because the table set lacks that list.
    TTable* lt = container->Tb_LT();  // opened by the container before
    tables->AttachCiselnikTablesOvr98(*container);
    EXPECT_EQ(container->Tb_HS(), tables->Table(TTbSlot::Tb_HS));
    EXPECT_EQ(container->Tb_LT(), lt);  // the table set had none of its own
    EXPECT_EQ(container->tb_LeOb99(), nullptr);
    EXPECT_EQ(LookupCodeListText(facade.TB_HS(), QStringLiteral("CISLO_HS"), QStringLiteral("45"),
                  QStringLiteral("NAZEV_HS")),
        QString::fromUtf8("živná stanoviště středních poloh"));
    QString categories;
    // The three parts 12, A and 1 together identify the stand whose categories are read from the
    // attached table.
    GetPorostKategorieFromTable(
        QStringLiteral("12"), QStringLiteral("A"), QStringLiteral("1"), categories, facade.TB_PorKtg1());
    EXPECT_EQ(categories, QStringLiteral("32A/41"));

    tciselnik_TB older;
    tables->AttachCiselnikTablesOvr(older);
    // This variant puts the set's tb_LeOb98 table into the container's tb_LeOb99 slot; the Ovr98
    // variant above left that slot empty.
    EXPECT_EQ(older.tb_LeOb99(), tables->Table(TTbSlot::tb_LeOb98));

    tables.reset();  // the tables go: the containers no longer hold them
    // SlotTable is used because Table() could try to open a file and hide whether the slot was
    // really emptied.
    EXPECT_EQ(container->SlotTable(TTbSlot::Tb_HS), nullptr);
    EXPECT_EQ(older.SlotTable(TTbSlot::tb_LeOb99), nullptr);
    EXPECT_EQ(container->Tb_LT(), lt);
}

// A record of the forest description under another one.
class TFcRecord : public TObecnyLesniPrvek {
    KAVRA_CLASS(TFcRecord, TObecnyLesniPrvek)
};
KAVRA_IMPLEMENT(TFcRecord, "CodeListTest")

TEST_F(Facade, RecordsReachTheirFacade)
{
    TFcRecord unit;
    auto* record = new TFcRecord();
    unit.AddElement(record);
    // Neither the record nor its owner has a facade yet, so the program-wide one answers.
    EXPECT_EQ(record->Ciselnik(), GlobalniCiselnik());

    auto* own = new tciselnik();
    unit.AddElement(own);
    // The facade is a sibling of the record, so it is found by way of their common owner.
    EXPECT_EQ(record->Ciselnik(), own);
    EXPECT_EQ(LookupCodeListText(record->Ciselnik()->TB_DrevCis(), QStringLiteral("CKOD"),
                  QStringLiteral("SM "), QStringLiteral("POPIS_CS")),
        QString::fromUtf8("smrk ztepilý"));
    // The unit has no container among its children, so the stand-alone one from SetUp answers.
    EXPECT_EQ(record->Ciselnik_TB(), container);
    // A SQLite unit: its records and its facade answer from SQLite.
    unit.SetTypDatLHP(DBlite);
    EXPECT_EQ(record->CiselnikVCL(), GlobalniCiselnikVCL());
    // The same facade now searches a query, and the lower-case key with its trailing blank still
    // finds the row.
    EXPECT_EQ(LookupCodeListText(record->Ciselnik()->TB_DrevCis(), QStringLiteral("CKOD"),
                  QStringLiteral("sm "), QStringLiteral("POPIS_CS")),
        QString::fromUtf8("smrk ztepilý"));
}

// Needs no fixture: the catalogue is read without any files or open tables.
TEST(CodeListCatalogue, ContainerAndSqliteNames)
{
    TTbSlot slot;
    ASSERT_TRUE(FindTbSlot(QStringLiteral("TB_SCHU"), slot));
    EXPECT_STREQ(TbSlotFile(slot), "C_OCHR_SCHU.DB");
    ASSERT_TRUE(FindTbSlot(QStringLiteral("tb_majetky"), slot));
    // Null means the container has no file to open for this slot; Table() then answers only what
    // was attached.
    EXPECT_EQ(TbSlotFile(slot), nullptr);
    EXPECT_FALSE(FindTbSlot(QStringLiteral("Tb_Nic"), slot));
    TFdSlot fd;
    ASSERT_TRUE(FindFdSlot(QStringLiteral("fd9_6win"), fd));
    EXPECT_EQ(fd, TFdSlot::fd9_6Win);
    TTbWrapper w;
    ASSERT_TRUE(FindTbWrapper(QStringLiteral("Tb_DrevCisClass"), w));
    EXPECT_STREQ(TbWrapperInfo(w).elementName, "DREVINY");
    EXPECT_STREQ(TbWrapperInfo(w).addressField, "");
    // These counts size the container's slot and wrapper arrays; adding a code list or wrapper
    // means changing the numbers here too.
    EXPECT_EQ(int(TTbSlot::Count), 81);
    EXPECT_EQ(int(TTbWrapper::Count), 45);
    EXPECT_EQ(CodeListInfo(TCodeList::TB_KU6a).sqliteSlot, CodeListInfo(TCodeList::TB_KU6b).sqliteSlot);
    // The two lists share one SQLite query but have separate Paradox tables, so the slots must not
    // be merged.
    EXPECT_NE(CodeListInfo(TCodeList::TB_KU6a).paradoxSlot, CodeListInfo(TCodeList::TB_KU6b).paradoxSlot);
}

}  // namespace
