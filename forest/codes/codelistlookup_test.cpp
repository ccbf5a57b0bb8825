// Code-list lookups over both kinds of dataset: texts of codes, the key
// index and its invalidation, ORP numbers, forest categories and the stand
// lookups over the stand-category table.
#include "forest/codes/codelistfixtures_test.h"
#include "forest/codes/codelistlookup.h"

#include "core/text/textutils.h"
#include "forest/codes/ciselnik.h"
#include "forest/codes/ciselniktb.h"
#include "forest/codes/codelistattach.h"
#include "forest/codes/codelistsamples.h"
#include "forest/element/forestelement.h"
#include "platform/paths/rootpaths.h"
#include "platform/tables/tables.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dx::tables;

namespace {

std::unique_ptr<TTable> OpenTable(const QString& folder, const QString& name)
{
    auto t = std::make_unique<TTable>();
    t->SetDatabaseName(folder);
    t->SetTableName(name);
    t->Open();
    return t;
}

// The sample code lists in both forms.
class Samples : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        WriteSampleParadoxCodeLists(dir->filePath(QStringLiteral("ciselnik")));
        WriteSampleUnitParadoxTables(dir->filePath(QStringLiteral("unit")));
        WriteSampleSqliteCodeLists(dir->filePath(QStringLiteral("CiselLITE/ciselniky.s3db")));
        WriteSampleUnitSqliteDatabases(dir->filePath(QStringLiteral("PHS")));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    static QString Folder(const char* sub) { return dir->filePath(QLatin1String(sub)); }
    static TCiselnikLiteSettings Lite()
    {
        TCiselnikLiteSettings s;
        s.codeListDatabase = dir->filePath(QStringLiteral("CiselLITE/ciselniky.s3db"));
        return s;
    }
    static QString PlanDatabase() { return dir->filePath(QStringLiteral("data/plan.s3db")); }

    static QTemporaryDir* dir;
};
QTemporaryDir* Samples::dir = nullptr;

TEST_F(Samples, LookupCodeListTextAnswers)
{
    auto species = OpenTable(Folder("ciselnik"), QStringLiteral("CIS_DREV.DB"));
    const struct {
        TDataSet* table;
        const char* keyField;
        const char* key;
        const char* resultField;
        bool caseSensitive;
        const char* expected;
    } cases[] = {
        {species.get(), "CKOD", "SM ", "POPIS_CS", false, "smrk ztepilý"},
        {species.get(), "ckod", "sm ", "POP_NEMEC", false, "Gemeine Fichte"},
        {species.get(), "CKOD", "sm ", "POPIS_CS", true, "*zz2*sm "},
        {species.get(), "CKOD", "SM", "POPIS_CS", false, "*zz2*SM"},  // whole value only
        {species.get(), "CKOD", "BK ", "Cislo_SLHP", false, "20"},
        {species.get(), "CKOD", "BK ", "NEEXISTUJE", false, "i2*zz3*BK "},
        {species.get(), "NEEXISTUJE", "BK ", "POPIS_CS", false, "*zz2*BK "},
        {nullptr, "CKOD", "SM ", "POPIS_CS", false, "*zz1*SM "},
    };
    for (const auto& c : cases) {
        QString result;
        LookupCodeListText(c.table, QLatin1String(c.keyField), QString::fromUtf8(c.key),
            QLatin1String(c.resultField), c.caseSensitive, result);
        EXPECT_EQ(result, QString::fromUtf8(c.expected)) << c.key << " " << c.resultField;
    }
    auto categories = OpenTable(Folder("ciselnik"), QStringLiteral("Kategori.db"));
    EXPECT_EQ(LookupCodeListText(
                  categories.get(), QStringLiteral("KOD"), QStringLiteral("1"), QStringLiteral("POPIS")),
        QStringLiteral("*zz2*1"));  // key 1 does not match a stored 10
    EXPECT_EQ(LookupCodeListText(
                  categories.get(), QStringLiteral("KOD"), QStringLiteral("32a"), QStringLiteral("POPIS")),
        QString::fromUtf8("les zvláštního určení - pásma hygienické ochrany vod"));
}

TEST_F(Samples, LookupLeavesTheCursorOnTheHitOrTheFirstRow)
{
    auto species = OpenTable(Folder("ciselnik"), QStringLiteral("CIS_DREV.DB"));
    species->Close();  // the lookup opens it
    QString result;
    LookupCodeListText(species.get(), QStringLiteral("CKOD"), QStringLiteral("JD "),
        QStringLiteral("POPIS_CS"), false, result);
    ASSERT_TRUE(species->Active());
    EXPECT_EQ(species->FieldByName(QStringLiteral("CKOD")).AsString(), QStringLiteral("JD "));
    LookupCodeListText(species.get(), QStringLiteral("CKOD"), QStringLiteral("XX "),
        QStringLiteral("POPIS_CS"), false, result);
    EXPECT_EQ(species->RecNo(), 1);
}

TEST_F(Samples, OpeningErrorReachesTheCaller)
{
    TTable missing;
    missing.SetDatabaseName(Folder("ciselnik"));
    missing.SetTableName(QStringLiteral("NENI.DB"));
    QString result;
    EXPECT_THROW(LookupCodeListText(&missing, QStringLiteral("Kod"), QStringLiteral("1"),
                     QStringLiteral("POPIS"), false, result),
        EDatabaseError);
}

// A table without primary index, so that keys repeat and order is the
// order of insertion.
class Duplicates : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.SetDatabaseName(dir.path());
        t.SetTableName(QStringLiteral("DUP.DB"));
        t.SetFieldDefs({{QStringLiteral("Kod"), TFieldType::ftString, 4, false},
            {QStringLiteral("POPIS"), TFieldType::ftString, 20, false}});
        t.CreateTable();
        t.Open();
        for (auto [k, v] : {std::pair {"A", "first"}, {"a", "second"}, {"B", "third"}, {"A", "fourth"}})
            Add(QLatin1String(k), QLatin1String(v));
    }
    void TearDown() override { InvalidateLookupIndex(&t); }
    void Add(const QString& k, const QString& v)
    {
        t.Append();
        t.FieldByName(QStringLiteral("Kod")).SetAsString(k);
        t.FieldByName(QStringLiteral("POPIS")).SetAsString(v);
        t.Post();
    }
    QString Look(const QString& key, bool cs = false)
    {
        return LookupCodeListText(&t, QStringLiteral("Kod"), key, QStringLiteral("POPIS"), cs);
    }

    QTemporaryDir dir;
    TTable t;
};

TEST_F(Duplicates, FirstMatchFromTheTopWins)
{
    const int indexesBefore = LookupIndexCount();
    for (int round = 0; round < 2; ++round) {  // the second round is served by the index
        EXPECT_EQ(Look(QStringLiteral("a")), QStringLiteral("first"));
        EXPECT_EQ(Look(QStringLiteral("a"), true), QStringLiteral("second"));
        EXPECT_EQ(Look(QStringLiteral("A"), true), QStringLiteral("first"));
        EXPECT_EQ(Look(QStringLiteral("B")), QStringLiteral("third"));
    }
    EXPECT_EQ(LookupIndexCount(), indexesBefore + 1);
}

TEST_F(Duplicates, EditsThroughTheReferenceDropTheIndex)
{
    ASSERT_EQ(Look(QStringLiteral("C")), QStringLiteral("*zz2*C"));
    TMujTFDQueryTTable ref(&t);
    // A new row with a key that was missing.
    t.Append();
    t.FieldByName(QStringLiteral("Kod")).SetAsString(QStringLiteral("C"));
    t.FieldByName(QStringLiteral("POPIS")).SetAsString(QStringLiteral("new"));
    ref.post();
    EXPECT_EQ(Look(QStringLiteral("C")), QStringLiteral("new"));

    // The first "A" renamed: the next "A" becomes the first.
    ASSERT_EQ(Look(QStringLiteral("A"), true), QStringLiteral("first"));
    t.Edit();
    t.FieldByName(QStringLiteral("Kod")).SetAsString(QStringLiteral("Z"));
    ref.post();
    EXPECT_EQ(Look(QStringLiteral("A"), true), QStringLiteral("fourth"));
    EXPECT_EQ(Look(QStringLiteral("Z")), QStringLiteral("first"));

    ASSERT_EQ(Look(QStringLiteral("B")), QStringLiteral("third"));
    ref.Delete();
    EXPECT_EQ(Look(QStringLiteral("B")), QStringLiteral("*zz2*B"));

    ref.emptytable();
    EXPECT_EQ(Look(QStringLiteral("A")), QStringLiteral("*zz2*A"));
}

TEST_F(Duplicates, ChangesBehindTheIndexAreNoticed)
{
    ASSERT_EQ(Look(QStringLiteral("B")), QStringLiteral("third"));
    // Edited directly on the dataset: the row the index names no longer
    // holds the key.
    t.Edit();
    t.FieldByName(QStringLiteral("Kod")).SetAsString(QStringLiteral("Y"));
    t.Post();
    EXPECT_EQ(Look(QStringLiteral("B")), QStringLiteral("*zz2*B"));
    EXPECT_EQ(Look(QStringLiteral("Y")), QStringLiteral("third"));

    // A row added directly changes the row count.
    Add(QStringLiteral("D"), QStringLiteral("added"));
    EXPECT_EQ(Look(QStringLiteral("D")), QStringLiteral("added"));

    // Reopened after another table object changed the file.
    {
        TTable other;
        other.SetDatabaseName(dir.path());
        other.SetTableName(QStringLiteral("DUP.DB"));
        t.Close();
        other.Open();
        other.First();
        other.Edit();
        other.FieldByName(QStringLiteral("POPIS")).SetAsString(QStringLiteral("changed"));
        other.Post();
    }
    t.Open();
    EXPECT_EQ(Look(QStringLiteral("A")), QStringLiteral("changed"));

    // An index order of another field.
    t.SetIndexFieldNames(QStringLiteral("POPIS"));
    EXPECT_EQ(Look(QStringLiteral("A")), QStringLiteral("changed"));
    EXPECT_EQ(Look(QStringLiteral("A"), true), QStringLiteral("changed"));
}

// Edits made directly on the dataset that keep the row count and order: a
// key moved to an earlier row must win from there, and a key that was
// missing must be found. The row the index names still holds its key, so
// the check of the hit alone cannot tell.
TEST_F(Duplicates, EditsBehindTheIndexThatKeepTheRowsInPlace)
{
    ASSERT_EQ(Look(QStringLiteral("B")), QStringLiteral("third"));
    ASSERT_EQ(Look(QStringLiteral("Q")), QStringLiteral("*zz2*Q"));
    t.First();  // "A", "first"
    t.Edit();
    t.FieldByName(QStringLiteral("Kod")).SetAsString(QStringLiteral("B"));
    t.Post();
    EXPECT_EQ(Look(QStringLiteral("B")), QStringLiteral("first"));
    EXPECT_EQ(Look(QStringLiteral("A"), true), QStringLiteral("fourth"));

    t.Last();  // "A", "fourth"
    t.Edit();
    t.FieldByName(QStringLiteral("Kod")).SetAsString(QStringLiteral("Q"));
    t.Post();
    EXPECT_EQ(Look(QStringLiteral("q")), QStringLiteral("fourth"));
    EXPECT_EQ(Look(QStringLiteral("A"), true), QStringLiteral("*zz2*A"));
}

TEST_F(Duplicates, AppliedRangeIsSearchedRowByRow)
{
    t.SetIndexFieldNames(QStringLiteral("POPIS"));
    t.SetRangeStart();
    t.FieldByName(QStringLiteral("POPIS")).SetAsString(QStringLiteral("fourth"));
    t.SetRangeEnd();
    t.FieldByName(QStringLiteral("POPIS")).SetAsString(QStringLiteral("second"));
    t.ApplyRange();
    EXPECT_EQ(Look(QStringLiteral("A"), true), QStringLiteral("fourth"));
    EXPECT_EQ(Look(QStringLiteral("B")), QStringLiteral("*zz2*B"));
}

TEST_F(Duplicates, TableContainsText)
{
    t.Last();
    EXPECT_TRUE(TableContainsText(&t, QStringLiteral("Kod"), QString(), false, true));
    EXPECT_FALSE(TableContainsText(&t, QStringLiteral("Kod"), QString(), false, false));
    EXPECT_EQ(t.RecNo(), 4);  // an empty text leaves the table alone
    EXPECT_TRUE(TableContainsText(&t, QStringLiteral("Kod"), QStringLiteral("b"), false, false));
    EXPECT_FALSE(TableContainsText(&t, QStringLiteral("Kod"), QStringLiteral("b"), true, false));
    EXPECT_TRUE(TableContainsText(&t, QStringLiteral("Kod"), QStringLiteral("a"), true, false));
    EXPECT_FALSE(TableContainsText(nullptr, QStringLiteral("Kod"), QStringLiteral("a"), true, false));
}

// The result may be the very text that holds the key: the key is read
// before the result is written.
TEST_F(Duplicates, ResultInTheKeysOwnText)
{
    for (const char* key : {"B", "C"}) {
        QString text = QLatin1String(key);
        LookupCodeListText(&t, QStringLiteral("Kod"), text, QStringLiteral("POPIS"), false, text);
        EXPECT_EQ(text,
            QLatin1String(key) == QLatin1String("B") ? QStringLiteral("third") : QStringLiteral("*zz2*C"));
    }
}

// Letters outside ASCII are upper-cased as the row-by-row search does, in
// the index and in the check of a hit alike.
TEST_F(Duplicates, KeysBeyondAscii)
{
    Add(QString::fromUtf8("Č1"), QStringLiteral("upper"));
    Add(QString::fromUtf8("ž"), QStringLiteral("lower"));
    for (int round = 0; round < 2; ++round) {  // built, then served by the index
        EXPECT_EQ(Look(QString::fromUtf8("č1")), QStringLiteral("upper"));
        EXPECT_EQ(Look(QString::fromUtf8("Č1"), true), QStringLiteral("upper"));
        EXPECT_EQ(Look(QString::fromUtf8("č1"), true), QString::fromUtf8("*zz2*č1"));
        EXPECT_EQ(Look(QString::fromUtf8("Ž")), QStringLiteral("lower"));
        EXPECT_EQ(Look(QString::fromUtf8("Ž"), true), QString::fromUtf8("*zz2*Ž"));
    }
}

// The same table object reopened on a file whose fields changed places: the
// positions remembered for the field names must not name the other field.
TEST_F(Duplicates, FieldsThatChangedPlacesAreFoundAgain)
{
    ASSERT_EQ(Look(QStringLiteral("B")), QStringLiteral("third"));
    t.Close();
    {
        TTable other;
        other.SetDatabaseName(dir.path());
        other.SetTableName(QStringLiteral("DUP.DB"));
        other.DeleteTable();
        other.SetFieldDefs({{QStringLiteral("POPIS"), TFieldType::ftString, 20, false},
            {QStringLiteral("Kod"), TFieldType::ftString, 4, false}});
        other.CreateTable();
        other.Open();
        for (auto [k, v] : {std::pair {"X", "ex"}, {"B", "bee"}}) {
            other.Append();
            other.FieldByName(QStringLiteral("Kod")).SetAsString(QLatin1String(k));
            other.FieldByName(QStringLiteral("POPIS")).SetAsString(QLatin1String(v));
            other.Post();
        }
    }
    t.SetFieldDefs({});
    t.Open();
    ASSERT_EQ(t.Fields(0).FieldName(), QStringLiteral("POPIS"));
    EXPECT_EQ(Look(QStringLiteral("B")), QStringLiteral("bee"));
    EXPECT_EQ(Look(QStringLiteral("bee")), QStringLiteral("*zz2*bee"));
    EXPECT_EQ(Look(QStringLiteral("x")), QStringLiteral("ex"));
}

TEST(KategorieToInt, Values)
{
    const struct {
        const char* code;
        int value;
    } cases[] = {{"32A", 321}, {"32a", 321}, {"10", 100}, {"1", 10}, {"21C", 213}, {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(KategorieToInt(QLatin1String(c.code)), c.value) << c.code;
}

TEST_F(Samples, StandLookupsInBothModes)
{
    struct Case {
        const char *odd, *dil, *por, *categories, *texts, *states;
    };
    const Case cases[] = {
        {"12", "A", "1", "32A/41", "pásmo vod;pásmo vod;výzkum;", "5/7"},  // the stand's own rows
        {"12", "B", "2", "21C", "", ""},
        {"12", "A", "9", "10", "celý majetek;", ""},  // no row of the stand: unit-wide rows
        {"99", "A", "1", "10", "celý majetek;", ""},
    };
    auto paradox = OpenTable(Folder("unit"), QStringLiteral("KATEGPOR.DB"));
    TCiselnikLiteModule lite(PlanDatabase(), Lite());
    lite.FormCreate();
    TQuery* query = lite.Query(TFdSlot::fd_PorKtg1);
    ASSERT_TRUE(query);

    for (TTypDatLHP kind : {NeniLHP, DBlite}) {
        ModeGuard mode(kind);
        TMujTFDQueryTTable table
            = kind == DBlite ? TMujTFDQueryTTable(query) : TMujTFDQueryTTable(paradox.get());
        for (const Case& c : cases) {
            const QString odd = QLatin1String(c.odd), dil = QLatin1String(c.dil), por = QLatin1String(c.por);
            QString result;
            GetPorostKategorieFromTable(odd, dil, por, result, table);
            EXPECT_EQ(result, QLatin1String(c.categories)) << c.odd << c.dil << c.por << " " << kind;
            GetPorostKategTextsFromTable(odd, dil, por, result, table);
            EXPECT_EQ(result, QString::fromUtf8(c.texts)) << c.odd << c.dil << c.por;
            GetPorostZvlStFromTable(odd, dil, por, result, table);
            EXPECT_EQ(result, QLatin1String(c.states)) << c.odd << c.dil << c.por;
        }
        EXPECT_TRUE(table->RangeApplied());
    }

    // An empty table and no table.
    ModeGuard mode(NeniLHP);
    TMujTFDQueryTTable(paradox.get()).emptytable();
    for (TMujTFDQueryTTable table : {TMujTFDQueryTTable(paradox.get()), TMujTFDQueryTTable()}) {
        QString result;
        GetPorostKategorieFromTable(
            QStringLiteral("12"), QStringLiteral("A"), QStringLiteral("1"), result, table);
        EXPECT_EQ(result, QStringLiteral("10"));
        GetPorostKategTextsFromTable(
            QStringLiteral("12"), QStringLiteral("A"), QStringLiteral("1"), result, table);
        EXPECT_EQ(result, QString());
        GetPorostZvlStFromTable(
            QStringLiteral("12"), QStringLiteral("A"), QStringLiteral("1"), result, table);
        EXPECT_EQ(result, QString());
    }
    paradox.reset();
    WriteSampleUnitParadoxTables(Folder("unit"));  // the other tests read it too
}

TEST_F(Samples, OrpNumbersInBothModes)
{
    const struct {
        int code;
        int orp;
    } cases[] = {
        {600016, 104105},  // the cadastral-area-to-ORP table
        {600032, 203112},  // not in that table: through the municipality
        {999999, 0},       // nowhere
        {600030, 0},       // between two areas: no neighbour's municipality
    };
    SetRootDirectory(dir->path());
    auto* container = new tciselnik_TB();
    SetCislenikP(container);
    TCiselnikLiteModule lite(PlanDatabase(), Lite());
    lite.FormCreate();
    SetGlobalniCiselnikVCL(lite.CiselnikVCL());  // the module's object serves outside any unit
    tciselnik facade;
    for (TTypDatLHP kind : {NeniLHP, DBlite}) {
        ModeGuard mode(kind);
        for (const auto& c : cases) {
            int orp = -1;
            facade.VypORP(c.code, orp);
            EXPECT_EQ(orp, c.orp) << c.code << " " << kind;
        }
    }
    // Without the cadastral-area-to-ORP table the municipality way serves.
    {
        ModeGuard mode(NeniLHP);
        int orp = 0;
        VypORPFromTables(600016, nullptr, container->tb_KU6b(), container->tbObce6(), orp);
        EXPECT_EQ(orp, 203101);
    }
    delete container;
    SetRootDirectory(QString());
}

}  // namespace
