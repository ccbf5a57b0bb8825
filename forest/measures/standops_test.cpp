// Fill-in and clean-up operations of a stand.
#include "forest/measures/standops.h"

#include "forest/codes/ciselnik.h"
#include "forest/codes/ciselniktb.h"
#include "forest/codes/codelistfixtures_test.h"
#include "forest/measures/measures_test.h"
#include "platform/tables/tables.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Adds nothing of its own; the stand, group, storey and the helpers Species and Statuses come from
// TSmallPlan.
class StandOps : public ::testing::Test, public TSmallPlan { };

// Records of a process whose code lists never announced their facade.
class NoCodeListFacade {
public:
    // The links are saved in the initialiser, before the body replaces them with empty ones.
    NoCodeListFacade() : m_saved(ForestCodeListLinks()) { SetForestCodeListLinks(TForestCodeListLinks {}); }
    // Puts the links back even when an assertion leaves the test early, so later tests in the
    // process find their facade again.
    ~NoCodeListFacade() { SetForestCodeListLinks(m_saved); }

private:
    // Held by value; a reference to the live links would be emptied together with them.
    TForestCodeListLinks m_saved;
};

TEST(CancelledStatuses, NumbersOfTheCancelledStatuses)
{
    // Each range is probed on both sides of its ends, such as 13 and 14, 27 and 28, or 57 and 58.
    // Only 99 differs between the two columns.
    const struct {
        const char* status;
        bool cancelled, cancelledMorvel;
    } cases[] = {
        {"1", true, true},
        {"13", true, true},
        {"14", false, false},
        {"27", false, false},
        {"28", true, true},
        {"31", true, true},
        {"32", false, false},
        {"43", false, false},
        {"44", true, true},
        {"45", true, true},
        {"46", false, false},
        {"54", false, false},
        {"55", true, true},
        {"57", true, true},
        {"58", false, false},
        {"99", false, true},
        {"0", false, false},
        {"", false, false},
        {"xx", false, false},
        {"5a", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JeZrusenyStatutOchPrir(S(c.status), false), c.cancelled) << c.status;
        EXPECT_EQ(JeZrusenyStatutOchPrir(S(c.status), true), c.cancelledMorvel) << c.status;
    }
}

// Removed statuses are freed: they stay in no set and their reference
// numbers name nothing any more.
TEST_F(StandOps, CancelledStatusesAreRemovedAndFreed)
{
    Statuses("5/20/44/60/99");
    TZvlStMN* set = stand.ZvlStMn();
    ASSERT_EQ(set->Count(), 5);
    // Handles are taken while all five rows are alive, because a pointer to a freed row could no
    // longer be examined.
    std::vector<quint32> handles;
    for (int i = 0; i < set->Count(); ++i) handles.push_back(ElementHandle(set->At(i)));
    // Makes a row that is about to be freed the current one, so the clearing of the current
    // pointer is exercised too.
    set->SetAktualniPrvek(set->At(2));  // "44" is current
    // Takes out 5 and 44. Status 60 lies just above the range 55-57, and 99 needs the other form.
    SmazZruseneStatutyOchPrir(&stand);
    EXPECT_EQ(set->ZvlStVcetnePrekryvu(), S("20/60/99"));
    EXPECT_EQ(stand.SmazanyZvlStMn()->Count(), 0);  // not into the deletion set
    EXPECT_EQ(ElementFromHandle(handles[0]), nullptr);
    EXPECT_EQ(ElementFromHandle(handles[2]), nullptr);
    EXPECT_NE(ElementFromHandle(handles[1]), nullptr);
    EXPECT_EQ(set->AktualniPrvek(), nullptr);
    // Only 99 is left for this call to remove, which shows the effect of the flag alone.
    SmazZruseneStatutyOchPrirProMorvel(&stand);
    EXPECT_EQ(set->ZvlStVcetnePrekryvu(), S("20/60"));
    EXPECT_EQ(ElementFromHandle(handles[4]), nullptr);
}

TEST_F(StandOps, DuplicateDamageRowsGoTheFirstOfEachCodeStays)
{
    TDrevina* d = Species("SM", 100);
    TPoskozeniMN* set = d->PoskozeniMN();
    std::vector<quint32> handles;
    // The third and fourth rows repeat the first code, so a run of neighbouring duplicates is
    // covered as well as a separated one.
    for (int code : {3, 5, 3, 3}) {
        auto* p = new TPoskozeni();
        p->m_c.FPOSKOZ_D = code;
        set->AddElement(p);
        handles.push_back(ElementHandle(p));
    }
    ZrusDuplicitniPoskozeni(set);
    ASSERT_EQ(set->Count(), 2);
    EXPECT_EQ(set->At(0)->m_c.FPOSKOZ_D, 3);
    EXPECT_EQ(set->At(1)->m_c.FPOSKOZ_D, 5);
    // The code alone could not tell which of the three rows survived; the handle shows that it is
    // the first.
    EXPECT_EQ(ElementHandle(set->At(0)), handles[0]);
    EXPECT_EQ(ElementFromHandle(handles[2]), nullptr);
    EXPECT_EQ(ElementFromHandle(handles[3]), nullptr);
}

// Without SQLite and without a code-list facade every target set is -11
// and every natural forest type "není čísel"; other areas are not touched.
TEST_F(StandOps, FillInWithoutCodeListsAndItsRecords)
{
    // The plan already holds one stand group, so this makes the second, and the loop over groups
    // is tested with more than one.
    stand.PorostniSkupinaMN()->SetNovyPrvek(S("2"));
    stand.BezlesiMN()->SetNovyPrvek(S("110"));
    stand.JinyPozemekMN()->SetNovyPrvek(S("210"));
    stand.OstatniMN()->SetNovyPrvek(S("310"));
    // Stays in force to the end of the test, so the SQLite part below also runs without a facade.
    NoCodeListFacade noFacade;
    // A precondition: with a facade present, the -11 expected below would not come from its
    // absence.
    ASSERT_EQ(stand.Ciselnik(), nullptr);
    std::vector<TLesniPlosnyPrvek*> filled {stand.GetIPorostniSkupina(0), stand.GetIPorostniSkupina(1),
        stand.GetIBezlesi(0), stand.GetIJinyPozemek(0)};
    TLesniPlosnyPrvek* other = stand.GetIOstatni(0);
    // Values that no fill-in here would produce, so any write to the other-area record would show.
    other->m_cPlosny.FCIL_HS = 7;
    other->Texts().Set(TLesniPlosnyPrvek_FPLT, S("5S"));
    // Setting up the records may have flagged them; clearing the flag now ties the later check to
    // the fill-ins alone.
    for (TLesniPlosnyPrvek* r : filled) r->SetBylEditovan(false);
    DoplnCIL_HSzLT(&stand);
    DoplnPLTzLT(&stand);
    for (TLesniPlosnyPrvek* r : filled) {
        EXPECT_EQ(r->m_cPlosny.FCIL_HS, -11);
        EXPECT_EQ(r->GetPropertyStringByName(S("PLT")), S("není čísel"));
        EXPECT_FALSE(r->BylEditovan());
    }
    EXPECT_EQ(other->m_cPlosny.FCIL_HS, 7);
    EXPECT_EQ(other->GetPropertyStringByName(S("PLT")), S("5S"));
    DoplnPLTzLTAbyVyhovelVorle(&stand);
    EXPECT_EQ(filled[0]->GetPropertyStringByName(S("PLT")), S("není čísel"));

    // Data held in SQLite ask the decree table even without a facade; a
    // forest type it does not know gives 0.
    stand.SetTypDatLHP(DBlite);
    // The type is set to one the table lacks, so the 0 below is told apart from -11: the table was
    // asked and had no answer.
    filled[0]->SetPropertyStringByName(S("LT"), S("XXX"));
    EXPECT_EQ(GetCIL_HSdleLT_z_tabulky(filled[0]), 0);
}

TEST_F(StandOps, TargetSetsFromTheStoreysOwnCode)
{
    // The expected values leave out the last digit: "253" gives 25 for both properties. They part
    // for longer codes: "1253" gives 125 as CIL_HSzHS_TVL but only its last two digits, 25, as
    // CIL_HSzHS. A code without digits gives 0.
    const struct {
        const char* hs;
        int cil, tvl;
    } cases[] = {{"253", 25, 25}, {"25", 2, 2}, {"1253", 25, 125}, {"", 0, 0}, {"4a5", 4, 4}, {"x", 0, 0}};
    for (const auto& c : cases) {
        storey->SetPropertyStringByName(S("HS"), S(c.hs));
        EXPECT_EQ(storey->GetPropertyLongIntByName(S("CIL_HSzHS")), c.cil) << c.hs;
        EXPECT_EQ(storey->GetPropertyLongIntByName(S("CIL_HSzHS_TVL")), c.tvl) << c.hs;
    }
}

}  // namespace

namespace {

// A compartment with sub-compartment "1" holding stand "a".
class ImportedRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterForestRecordClasses();
        auto* d = new TDilec();
        o.DilecMN()->AddElement(d);
        d->SetDIL(S("1"));
        // The stand made in this sub-compartment by the second form must carry this number as its
        // FVazba.
        d->FRId = 77;
        a = new TPorost();
        d->PorostMN()->AddElement(a);
        a->SetPOR(S("a"));
        a->SetPropertyStringByName(S("POR_TEXT"), S("popis"));
        a->SetPropertyStringByName(S("LES_OBL"), S("16"));
        // Any value other than -1 will do; it makes the reset of FRId in a copy visible.
        a->FRId = 5;
        // Gives the template stand a child, so the tests can show that a copy comes without
        // children.
        a->PorostniSkupinaMN()->SetNovyPrvek(S("1"));
    }
    // Lists the codes in set order without padding, so one comparison checks the number of
    // records, their order and their codes.
    static QStringList Codes(TLesniMnozina* set, const char* column)
    {
        QStringList out;
        for (int i = 0; i < set->Count(); ++i)
            out << set->Get(i)->GetPropertyStringByName(S(column)).trimmed();
        return out;
    }
    // Declared before scoped, which refers to it; members are destroyed in reverse order, so the
    // installed interface outlives its scope guard and the compartment below.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TOddeleni o;
    TPorost* a = nullptr;
};

TEST_F(ImportedRecords, LandRecordsOnlyForLandCodes)
{
    DoplnBezlJinOSTKdyzNeni(&o, S("9"), S("x"), S("50"));  // a stand-group code: nothing at all
    // Sub-compartment "9" does not exist and still was not created, so the code test comes before
    // any lookup.
    EXPECT_EQ(o.DilecMN()->Count(), 1);
    DoplnBezlJinOSTKdyzNeni(&o, S("1"), S(""), S("110"));   // the first stand
    DoplnBezlJinOSTKdyzNeni(&o, S("1"), S("a"), S("110"));  // present: not again
    // The empty D selects the first sub-compartment, just as the empty P above selects the first
    // stand.
    DoplnBezlJinOSTKdyzNeni(&o, S(""), S("a"), S("250"));
    DoplnBezlJinOSTKdyzNeni(&o, S("1"), S("a"), S("399"));
    // One entry after two calls with 110: the second call found the code in the set and added
    // nothing.
    EXPECT_EQ(Codes(a->BezlesiMN(), "BZL"), QStringList {S("110")});
    EXPECT_EQ(Codes(a->JinyPozemekMN(), "JP"), QStringList {S("250")});
    EXPECT_EQ(Codes(a->OstatniMN(), "OST"), QStringList {S("399")});
    EXPECT_EQ(a->PorostniSkupinaMN()->Count(), 1);
}

TEST_F(ImportedRecords, MissingSubCompartmentAndStandAreMade)
{
    // Neither "7" nor "b" exists, so both are made. The new sub-compartment has no stand to copy,
    // and the template is stand "a" from sub-compartment "1".
    DoplnBezlJinOSTKdyzNeni(&o, S("7"), S("b"), S("110"));
    ASSERT_EQ(o.DilecMN()->Count(), 2);
    TDilec* d7 = o.DilecJmenem(S("7"));
    ASSERT_NE(d7, nullptr);
    EXPECT_EQ(d7->DIL().trimmed(), S("7"));
    TPorost* b = d7->PorostJmenem(S("b"));
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    EXPECT_EQ(b->POR().trimmed(), S("b"));
    EXPECT_EQ(b->GetPropertyStringByName(S("LES_OBL")).trimmed(), S("16"));  // a copy of the last stand
    EXPECT_EQ(b->GetPropertyStringByName(S("POR_TEXT")), QString());
    EXPECT_EQ(b->PorostniSkupinaMN()->Count(), 0);  // without its children
    EXPECT_EQ(Codes(b->BezlesiMN(), "BZL"), QStringList {S("110")});
    // The land record went to the copy only; the template stand stays as it was.
    EXPECT_EQ(a->BezlesiMN()->Count(), 0);
}

TEST_F(ImportedRecords, StandGroupsAndNewStandsOfTheSecondForm)
{
    // Sub-compartment "1" exists but stand "c" does not, so "c" is made as a copy of "a", the
    // first stand there.
    DoplnPorSkupBezlJinOSTKdyzNeni(&o, S("1"), S("c"), S("3"));
    TDilec* d1 = o.DilecJmenem(S("1"));
    ASSERT_EQ(d1->PorostMN()->Count(), 2);
    TPorost* c = d1->PorostJmenem(S("c"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->FRId, -1);
    // The number given to sub-compartment "1" in SetUp, not a value carried over from the copied
    // stand.
    EXPECT_EQ(c->FVazba, 77);
    EXPECT_EQ(c->Puvodni_oznaceni(), S("+-=+-="));
    EXPECT_NE(MarksOf(c), nullptr);
    EXPECT_EQ(c->GetPropertyStringByName(S("POR_TEXT")), QString());
    // This is the new group "3" alone; group "1" of the template did not come along.
    EXPECT_EQ(c->PorostniSkupinaMN()->Count(), 1);
    DoplnPorSkupBezlJinOSTKdyzNeni(&o, S("1"), S("c"), S(" 3"));  // the same mark without blanks
    EXPECT_EQ(c->PorostniSkupinaMN()->Count(), 1);
    DoplnPorSkupBezlJinOSTKdyzNeni(&o, S("1"), S("c"), S("120"));  // a land code: no stand group
    EXPECT_EQ(c->PorostniSkupinaMN()->Count(), 1);
    // A land code skips the stand-group branch but still reaches the land records shared with the
    // first form.
    EXPECT_EQ(Codes(c->BezlesiMN(), "BZL"), QStringList {S("120")});
    // A sub-compartment without stands gets an empty new stand.
    DoplnPorSkupBezlJinOSTKdyzNeni(&o, S("8"), S("z"), S("2"));
    TPorost* z = o.DilecJmenem(S("8"))->PorostJmenem(S("z"));
    ASSERT_NE(z, nullptr);
    // Stand "a" has "16" here; the empty text shows that this form takes no template from another
    // sub-compartment.
    EXPECT_EQ(z->GetPropertyStringByName(S("LES_OBL")).trimmed(), QString());
    EXPECT_EQ(z->PorostniSkupinaMN()->Count(), 1);
}

}  // namespace

namespace {

// The natural forest type through the program-wide facade over two small
// Paradox code lists: forest types to natural forest types, and the names
// of the natural forest types.
class NaturalForestType : public ::testing::Test, public TSmallPlan {
protected:
    void SetUp() override
    {
        RegisterCodeListClasses();
        SetCurrentForestUnit(nullptr);
        // Has to exist before the List calls below, which write through it.
        m_codes = std::make_unique<TestCodeLists>();
        // The key joins forest type and region, so a row counts only when both fit: 5B1 is known
        // for region 31 and 2K1 for region 10.
        List(TCodeList::TB_PLT_LT, "PLT_LT.DB", "LT;PLO", {"LT", "PLO", "PLT"},
            {{"5B1", "31", "5Bs"}, {"6K1", "31", "6Kx"}, {"2K1", "10", "2Kh"}});
        // Names only two types, leaving out 6Kx and 2Kh on purpose so that the second lookup form
        // has something to generalise.
        List(TCodeList::TB_PLT, "CIS_PLT.DB", "Kod", {"Kod", "POPIS"},
            {{"5Bs", "bohatá buková"}, {"2K-", "kyselá"}});
        // The region is a property of the stand, while the forest type is set on the group; the
        // lookup needs both.
        stand.SetPropertyStringByName(S("LES_OBL"), S("31"));
    }
    // Releases the lists before the fixture's own members and bases are destroyed.
    void TearDown() override { m_codes.reset(); }
    void List(TCodeList list, const char* file, const char* key, const std::vector<const char*>& fields,
        const std::vector<std::vector<const char*>>& rows)
    {
        // Every column is text of width 20, and the values of a row must stand in the order of the
        // fields.
        std::vector<dx::tables::TFieldDef> defs;
        for (const char* f : fields) defs.push_back(TestCodeLists::Text(f, 20));
        m_codes->List(list, file, defs, rows, key)->Close();  // the lookups open it themselves
    }

    std::unique_ptr<TestCodeLists> m_codes;
};

TEST_F(NaturalForestType, LookupAndTheFormThatPassesTheNameList)
{
    // 5Bs is named and passes unchanged. 2Kh is not, and becomes 2K-, which is. 6Kx becomes 6K-
    // although the list does not name that either, so the generalised form is returned without a
    // further test. 3C2 has no row, and both forms give 3C-.
    const struct {
        const char* lt;
        const char* region;
        const char* plt;      // by the table
        const char* plNamed;  // the form that the name list knows
    } cases[] = {
        {"5B1", "31", "5Bs", "5Bs"}, {"6K1", "31", "6Kx", "6K-"},  // no name for 6Kx: "-" as third character
        {"2K1", "10", "2Kh", "2K-"},                               // generalised, and named
        {"3C2", "31", "3C-", "3C-"},                               // no row: the series fallback
    };
    // Without a facade every lookup would return the text for missing code lists, and the cases
    // would fail for the wrong reason.
    ASSERT_NE(group->Ciselnik(), nullptr);
    for (const auto& c : cases) {
        group->SetPropertyStringByName(S("LT"), S(c.lt));
        stand.SetPropertyStringByName(S("LES_OBL"), S(c.region));
        EXPECT_EQ(GetPLTdleLT_z_tabulky(group), S(c.plt)) << c.lt;
        EXPECT_EQ(GetPLTdleLT_z_tabulkyAbyVyhovelVorle(group), S(c.plNamed)) << c.lt;
    }
    // Back to a type with a row of its own, to check that the batch form stores in PLT what the
    // single lookup returns.
    group->SetPropertyStringByName(S("LT"), S("5B1"));
    stand.SetPropertyStringByName(S("LES_OBL"), S("31"));
    DoplnPLTzLT(&stand);
    EXPECT_EQ(group->GetPropertyStringByName(S("PLT")), S("5Bs"));
}

}  // namespace
