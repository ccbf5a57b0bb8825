// The cadastre, owner and organisational repairs of a compartment.
#include "forest/operations/orgrepairs.h"

#include "forest/operations/optable.h"
#include "forest/records/records.h"
#include "forest/rules/codeitems.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

using namespace dx::tables;

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

// A table kept in memory, indexed on its first field.
std::unique_ptr<TQuery> KeyedTable(const std::vector<TFieldDef>& defs, const std::vector<QVariantList>& rows)
{
    // The repairs search through the current index, so the index on the first field is created
    // with the table and selected after filling. The final First matters for tables read without a
    // search, such as the one giving CISORP.
    auto q = std::make_unique<TQuery>();
    q->SetFieldDefs(defs);
    q->CreateTable({{S("ix"), defs.front().Name, 0, QString()}});
    for (const QVariantList& r : rows) {
        q->Append();
        for (int i = 0; i < r.size(); ++i) q->Fields(i).SetValue(r[i]);
        q->Post();
    }
    q->SetIndexName(S("ix"));
    q->First();
    return q;
}

// A compartment with one sub-compartment and one stand holding a stand
// group, non-forest land, other land and another area.
class OrgRepairs : public ::testing::Test {
protected:
    // SetNovyPrvek leaves the new record current, so the accessors without an index, such as
    // Dilec() and Porost(), return what was just added and the tree can be built downwards.
    void SetUp() override
    {
        RegisterForestRecordClasses();
        RegisterCodeItemClasses();
        o.m_c.FODD = 12;
        o.DilecMN()->SetNovyPrvek(S("a"));
        o.Dilec()->PorostMN()->SetNovyPrvek(S("1"));
        stand = o.Dilec()->Porost();
        stand->PorostniSkupinaMN()->SetNovyPrvek(S("1"));
        stand->BezlesiMN()->SetNovyPrvek(S("1"));
        stand->JinyPozemekMN()->SetNovyPrvek(S("1"));
        stand->OstatniMN()->SetNovyPrvek(S("1"));
        // This order, group, non-forest land, other land, other area, is the order of the code
        // lists in the tests.
        records = {stand->PorostniSkupina(), stand->Bezlesi(), stand->JinyPozemek(), stand->Ostatni()};
    }
    // Needs at least as many codes as there are records, four here.
    void Codes(std::vector<qint32> codes)
    {
        for (size_t i = 0; i < records.size(); ++i)
            records[i]->SetPropertyLongIntByName(S("KU_KOD"), codes[i]);
    }
    std::vector<qint32> Codes() const
    {
        std::vector<qint32> out;
        for (TLesniPlosnyPrvek* r : records) out.push_back(r->GetPropertyLongIntByName(S("KU_KOD")));
        return out;
    }

    dx::ui::HeadlessUi ui;
    // Declared after ui because it refers to it; members are destroyed in reverse order, so the
    // scope ends first.
    dx::ui::ScopedUi scoped {ui};
    TOddeleni o;
    TPorost* stand = nullptr;
    std::vector<TLesniPlosnyPrvek*> records;
};

TEST_F(OrgRepairs, NewCadastralCodesBecomeOldOnesAndUnknownOnesMinusOne)
{
    ASSERT_EQ(records.size(), 4u);
    // A null record would be dereferenced by Codes, hence a stop here and not a mere failed
    // expectation.
    ASSERT_TRUE(records[2] && records[3]);
    auto table
        = KeyedTable({{S("N_KATUZ"), TFieldType::ftInteger, 0}, {S("KATUZ"), TFieldType::ftInteger, 0}},
            {{100, 200}, {200, 300}, {500, 600}});
    // One code for each case: 100, 200 and 500 have rows, 400 has none.
    Codes({100, 200, 400, 500});
    zmen9KUdle3q2002(o, *table);
    EXPECT_EQ(Codes(), (std::vector<qint32> {200, 300, -1, 600}));
    // A second run takes the converted codes as new codes again.
    zmen9KUdle3q2002(o, *table);
    // 200 has a row and becomes 300; 300 and 600 are only old codes, and -1 is no code of the
    // table, so all three end as -1.
    EXPECT_EQ(Codes(), (std::vector<qint32> {300, -1, -1, -1}));
    // Unknown codes are replaced without any message to the user.
    EXPECT_TRUE(ui.interactions().empty());
}

TEST_F(OrgRepairs, LongCadastralCodesGetTheirIdentifierAndTheOffice)
{
    auto table
        = KeyedTable({{S("KATUZ"), TFieldType::ftInteger, 0}, {S("IDENTCIS"), TFieldType::ftInteger, 0}},
            {{900, 9}, {1234567, 654321}});
    auto obce = KeyedTable({{S("CISORP"), TFieldType::ftInteger, 0}}, {{7101}});
    Codes({1234567, 900, 1234567, 1234567});
    // Starts false to show that the operation itself raises the flag when all codes are held.
    bool inOrder = false;
    OpravKU9Na6aDoplnORP(o, *table, nullptr, obce.get(), inOrder);
    EXPECT_TRUE(inOrder);
    // Above 1000000 the identifier replaces the code; up to it the code stays.
    EXPECT_EQ(Codes(), (std::vector<qint32> {654321, 900, 654321, 654321}));
    for (TLesniPlosnyPrvek* r : records) {
        // The stored field carries the prefix, 200000 + 7101 = 207101, while reading the property
        // gives 7101 back.
        EXPECT_EQ(r->m_cPlosny.FLES_URAD, 207101);
        EXPECT_EQ(r->GetPropertyLongIntByName(S("LES_URAD")), 7101);
    }

    // A code the table lacks leaves its record alone and the compartment
    // not in order.
    Codes({5, 900, 900, 900});
    // A marker value: had the record been written, 333 would be gone.
    records[0]->m_cPlosny.FLES_URAD = 333;
    // The flag is still true from the first call, so the false below comes from code 5 alone. The
    // other three records are held and go through without tbObce.
    OpravKU9Na6aDoplnORP(o, *table, nullptr, nullptr, inOrder);
    EXPECT_FALSE(inOrder);
    EXPECT_EQ(records[0]->GetPropertyLongIntByName(S("KU_KOD")), 5);
    EXPECT_EQ(records[0]->m_cPlosny.FLES_URAD, 333);
}

TEST_F(OrgRepairs, OwnerCodesAndThirdLevelAreCut)
{
    // Covers a code over the limit, one exactly at nine characters, a shorter one and an empty
    // one.
    const struct {
        const char* code;
        const char* cut;
    } owners[] = {{"1234567890AB", "123456789"}, {"123456789", "123456789"}, {"12", "12"}, {"", ""}};
    for (const auto& c : owners) {
        stand->SetPropertyStringByName(S("MAJ_KOD"), S(c.code));
        MajitelNa9Mist(o);
        EXPECT_EQ(stand->GetPropertyStringByName(S("MAJ_KOD")), S(c.cut)) << c.code;
    }

    const struct {
        const char* level;
        const char* cut;
    } levels[] = {{"12", "2"}, {"A7", "7"}, {"", "0"}, {"5", "5"}};
    for (const auto& c : levels) {
        // A fresh compartment for each case, so that no level is carried over from the case
        // before.
        TOddeleni one;
        one.DilecMN()->SetNovyPrvek(S("a"));
        one.Dilec()->PorostMN()->AddElement(new TPorost());
        TPorost* p = one.Dilec()->PorostMN()->At(0);
        // The empty case leaves the property unset, which tests the value a new stand starts with.
        if (*c.level) p->SetPropertyStringByName(S("ORG_UROVEN3"), S(c.level));
        UpravORG_UROVEN3NaJednoMisto(one);
        EXPECT_EQ(p->GetPropertyStringByName(S("ORG_UROVEN3")), S(c.cut)) << c.level;
    }
}

TEST_F(OrgRepairs, ForestAreaTenByCompartmentNumber)
{
    // Mostly range ends and their outer neighbours: 275 and 276, 543 and 544, 705 and 706, 839 and
    // 840.
    const struct {
        qint32 odd;
        bool ten;
    } cases[] = {{1, true}, {275, true}, {276, false}, {431, true}, {539, true}, {543, true}, {544, false},
        {600, true}, {633, true}, {705, true}, {706, false}, {728, true}, {839, true}, {840, false}};
    for (const auto& c : cases) {
        // Set again before each case; otherwise a "10" from an earlier number would make the
        // negative cases fail.
        stand->SetPropertyStringByName(S("LES_OBL"), S("31"));
        o.m_c.FODD = c.odd;
        opravLesniOblastDleOddeleni(o);
        EXPECT_EQ(stand->GetPropertyStringByName(S("LES_OBL")), c.ten ? S("10") : S("31")) << c.odd;
    }
}

TEST_F(OrgRepairs, PeBecomesElOnNonForestAndOtherLandOnly)
{
    stand->Bezlesi()->SetPropertyStringByName(S("BZL_DRUH"), S(" P E"));
    stand->JinyPozemek()->SetPropertyStringByName(S("JP_DRUH"), S("PE"));
    // The second record becomes the current one, so the next line writes to it and the first keeps
    // " P E". The checks therefore address both by position.
    stand->BezlesiMN()->SetNovyPrvek(S("2"));
    stand->Bezlesi()->SetPropertyStringByName(S("BZL_DRUH"), S("PEX"));
    prevedPEnaEL(o);
    EXPECT_EQ(stand->BezlesiMN()->At(0)->GetPropertyStringByName(S("BZL_DRUH")), S("EL"));
    EXPECT_EQ(stand->BezlesiMN()->At(1)->GetPropertyStringByName(S("BZL_DRUH")), S("PEX"));
    EXPECT_EQ(stand->JinyPozemek()->GetPropertyStringByName(S("JP_DRUH")), S("EL"));
}

TEST(OrgRepairTable, EntriesRunThroughTheTable)
{
    // Stops the test on a missing name, because the pointers returned for one of them are
    // dereferenced further down.
    for (const char* name : {"zmen9KUdle3q2002", "OpravKU9Na6aDoplnORP", "MajitelNa9Mist",
             "UpravORG_UROVEN3NaJednoMisto", "opravLesniOblastDleOddeleni", "prevedPEnaEL"})
        ASSERT_NE(FindOperation(S(name)), nullptr) << name;
    RegisterForestRecordClasses();
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    // The runner hands a Paradox table keyed on the searched field.
    QTemporaryDir dir;
    // Declared after the temporary directory, so the table is destroyed before its directory is
    // removed.
    TTable t;
    t.SetDatabaseName(dir.path());
    t.SetTableName(S("TB9_6WIN.DB"));
    t.SetFieldDefs({{S("KATUZ"), TFieldType::ftInteger, 0}, {S("IDENTCIS"), TFieldType::ftInteger, 0}});
    // The key is a primary one without a name, so no index has to be selected before the search,
    // unlike in KeyedTable.
    t.CreateTable({{QString(), S("KATUZ"), ixPrimary, QString()}});
    t.Open();
    t.Append();
    t.Fields(0).SetValue(1234567);
    t.Fields(1).SetValue(654321);
    t.Post();

    TOddeleni o;
    o.DilecMN()->SetNovyPrvek(S("a"));
    o.Dilec()->PorostMN()->SetNovyPrvek(S("1"));
    o.Dilec()->Porost()->PorostniSkupinaMN()->SetNovyPrvek(S("1"));
    TPorostniSkupina* g = o.Dilec()->Porost()->PorostniSkupina();
    g->SetPropertyLongIntByName(S("KU_KOD"), 1234567);
    // Only the first parameter is given, which exercises the entry's handling of the two tables
    // left out.
    TOperationArgs args({&t});
    FindOperation(S("OpravKU9Na6aDoplnORP"))->run(o, args);
    EXPECT_EQ(g->GetPropertyLongIntByName(S("KU_KOD")), 654321);
    EXPECT_EQ(args.result, 0);  // in order
    g->SetPropertyLongIntByName(S("KU_KOD"), 5);
    // The same args object is used again: the entry assigns its result and does not add to it, so
    // the earlier 0 is replaced by 1.
    FindOperation(S("OpravKU9Na6aDoplnORP"))->run(o, args);
    EXPECT_EQ(args.result, 1);  // a code the table lacks
}

}  // namespace
