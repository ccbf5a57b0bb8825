// The flat accessor: level resolution (reads make nothing, writes make a
// placeholder once), the read and write paths through the record's
// property, the published columns and the condition hook of the rules.
#include "forest/flat/flataccessor.h"
#include "forest/flat/flattree_test.h"

#include "forest/records/rulehooks.h"
#include "script/line/condcompiler.h"
#include "script/line/operators.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using L = TFlatLevel;

class FlatAccessor : public FlatTreeTest { };

// Columns of the tests' own, reached through ReadColumn / WriteColumn.
const TFlatColumn kStoreyMark {
    "ETAZ", L::Storey, nullptr, TColTyp::Text, kFlatReadWrite, TFlatLookup::Creating, "?"};
const TFlatColumn kSpeciesCode {
    "DR_ZKR", L::Species, nullptr, TColTyp::Text, kFlatReadWrite, TFlatLookup::Creating, "   "};
const TFlatColumn kGroupMark {
    "PSK", L::StandGroup, nullptr, TColTyp::Text, kFlatReadWrite, TFlatLookup::FirstElement};

// An action column: a write-only Boolean whose write runs an operation on
// the level's record.
TElement* g_actedOn = nullptr;
void RecordAction(TLHCPrezCele&, TElement* record, const TFlatColumn&, const TPropValue& value)
{
    if (PropValueOrdinal(value)) g_actedOn = record;
}
const TFlatColumn kAction {"DoplnZkousku", L::Stand, nullptr, TColTyp::Bool, kFlatAction,
    TFlatLookup::Creating, nullptr, nullptr, RecordAction};

TEST_F(FlatAccessor, ActionColumnsRunTheirOperationOnTheRecord)
{
    g_actedOn = nullptr;
    acc->WriteColumn(kAction, TPropValue(qint64(0)));
    EXPECT_EQ(g_actedOn, nullptr);
    acc->WriteColumn(kAction, TPropValue(qint64(1)));
    EXPECT_EQ(g_actedOn, stand);
    // Not readable: reads give the default and run nothing.
    g_actedOn = nullptr;
    EXPECT_EQ(PropValueOrdinal(acc->ReadColumn(kAction)), 0);
    EXPECT_EQ(g_actedOn, nullptr);
}

TEST_F(FlatAccessor, ReadsMakeNothingWhereALevelHasNoRecord)
{
    // The stand has no stand groups: storey and species columns read their
    // defaults, and neither a placeholder nor an empty set appears.
    struct Case {
        const TFlatColumn* col;
        QString expected;
    };
    const Case cases[] = {{&kStoreyMark, QStringLiteral("?")}, {&kSpeciesCode, QStringLiteral("   ")},
        {&kGroupMark, QString()}};
    const int before = ElementCount();
    for (const Case& c : cases) {
        EXPECT_EQ(PropValueString(acc->ReadColumn(*c.col)), c.expected) << c.col->name;
        EXPECT_EQ(acc->RecordForRead(c.col->level, c.col->lookup), nullptr) << c.col->name;
    }
    // Through the published properties and a condition alike.
    EXPECT_EQ(acc->GetPropertyStringByName(QStringLiteral("POR")), QStringLiteral("1"));
    EXPECT_EQ(ElementCount(), before);

    // A sub-compartment without stands: POR reads empty, no stand appears.
    dilec->PorostMN()->SmazVsechnyPrvkyVMnozine();
    const int emptied = ElementCount();
    EXPECT_EQ(acc->GetPropertyStringByName(QStringLiteral("POR")), QString());
    EXPECT_EQ(dilec->PorostMN()->Count(), 0);
    EXPECT_EQ(ElementCount(), emptied);
}

TEST_F(FlatAccessor, WritesMakeOnePlaceholderAndReuseIt)
{
    ASSERT_EQ(stand->PorostniSkupinaMN()->Count(), 0);
    acc->WriteColumn(kStoreyMark, TPropValue(QStringLiteral("1")));
    ASSERT_EQ(stand->PorostniSkupinaMN()->Count(), 1);
    auto* group = stand->PorostniSkupinaMN()->At(0);
    EXPECT_EQ(group->GetName().compare(
                  stand->PorostniSkupinaMN()->JmenoProKlic(QStringLiteral("Vzdy")), Qt::CaseInsensitive),
        0)
        << group->GetName().toStdString();
    ASSERT_EQ(group->EtazMN()->Count(), 1);
    const int after = ElementCount();
    acc->WriteColumn(kStoreyMark, TPropValue(QStringLiteral("2")));
    EXPECT_EQ(stand->PorostniSkupinaMN()->Count(), 1);
    EXPECT_EQ(group->EtazMN()->Count(), 1);
    EXPECT_EQ(ElementCount(), after);
    EXPECT_EQ(PropValueString(acc->ReadColumn(kStoreyMark)).trimmed(), QStringLiteral("2"));
}

TEST_F(FlatAccessor, ReadTakesTheLastElementWhereNoneIsCurrent)
{
    TDilecMN* dils = compartment->DilecMN();
    dils->SetNovyPrvek(QStringLiteral("b"));
    dils->At(1)->SetPropertyStringByName(QStringLiteral("DIL"), QStringLiteral("b"));
    dils->SetAktualniPrvek(nullptr);
    EXPECT_EQ(acc->GetPropertyStringByName(QStringLiteral("DIL")), QStringLiteral("b"));
    EXPECT_EQ(dils->AktualniPrvek(), dils->At(1));
    // The first-element lookup takes the first one.
    dils->SetAktualniPrvek(nullptr);
    EXPECT_EQ(acc->RecordForRead(L::SubCompartment, TFlatLookup::FirstElement), dils->At(0));
}

TEST_F(FlatAccessor, AliasesReadAndWriteOneField)
{
    struct Case {
        const char* name;
        const char* alias;
        QString value;
    };
    const Case cases[] = {{"ODD", "ODDEL", QStringLiteral("17")}, {"ODDEL", "ODD", QStringLiteral("23")}};
    for (const Case& c : cases) {
        acc->SetPropertyStringByName(QLatin1String(c.name), c.value);
        EXPECT_EQ(acc->GetPropertyStringByName(QLatin1String(c.alias)), c.value) << c.name;
        // The record's key write renames the compartment.
        EXPECT_EQ(compartment->GetName(), lhc->OddeleniMN()->JmenoProKlic(c.value)) << c.name;
    }
}

TEST_F(FlatAccessor, PlainWriteLeavesTheEditedFlag)
{
    for (bool edited : {false, true}) {
        compartment->SetBylEditovan(edited);
        acc->SetPropertyLongIntByName(QStringLiteral("ODD_ID"), 4711);
        EXPECT_EQ(compartment->RId(), 4711);
        EXPECT_EQ(compartment->BylEditovan(), edited);
    }
}

TEST_F(FlatAccessor, WithoutAUnitEveryColumnReadsItsDefault)
{
    acc->SetLHCpc(nullptr);
    EXPECT_EQ(acc->GetPropertyLongIntByName(QStringLiteral("ODD")), 0);
    acc->SetPropertyLongIntByName(QStringLiteral("ODD"), 9);  // dropped
    acc->SetLHCpc(lhc.get());
    EXPECT_EQ(acc->GetPropertyLongIntByName(QStringLiteral("ODD")), 1);
    // A unit freed elsewhere reads as none.
    auto other = std::make_unique<TLHC>();
    acc->SetLHCpc(other.get());
    other.reset();
    EXPECT_EQ(acc->LHCpc(), nullptr);
    EXPECT_EQ(acc->GetPropertyStringByName(QStringLiteral("POR")), QString());
}

TEST_F(FlatAccessor, EveryNameOfEveryTableIsOnePropertyOfTheAccessor)
{
    const TClassInfo& cls = TLHCPrezCele::StaticClass();
    QHash<QString, QString> seen;  // upper-cased name -> the first table's entry
    int table = 0;
    for (const TFlatColumnTable& t : AllFlatColumnTables()) {
        for (const TFlatColumn& col : t) {
            const QString name = QString::fromLatin1(col.name);
            const QString key = UpperAscii(name);
            EXPECT_FALSE(seen.contains(key)) << "column " << col.name << " stands twice";
            seen.insert(key, name);
            const TPropInfo* p = cls.Prop(name);
            ASSERT_NE(p, nullptr) << col.name;
            EXPECT_EQ(p->CanRead(), bool(col.access & kFlatRead)) << col.name;
            EXPECT_EQ(p->CanWrite(), bool(col.access & (kFlatWrite | kFlatAction))) << col.name;
            EXPECT_EQ(p->stored, TStoredRule::Never) << col.name;
            const TTypeKind want[] = {tkInteger, tkFloat, tkEnumeration, tkUString};
            EXPECT_EQ(p->kind, want[int(col.typ)]) << col.name;
        }
        ++table;
    }
    EXPECT_EQ(table, 8);
}

TEST_F(FlatAccessor, PlainColumnsForwardToAPropertyOfTheirRecord)
{
    // Every entry without a read routine names a readable property of its
    // level's record class; every writable one without a write routine a
    // writable one.
    const TElementClass classes[] = {&TLHC::StaticClass(), &TOddeleni::StaticClass(), &TDilec::StaticClass(),
        &TPorost::StaticClass(), &TPorostniSkupina::StaticClass(), &TEtaz::StaticClass(),
        &TDrevina::StaticClass(), &TPoskozeni::StaticClass(), &TZalesneni::StaticClass(),
        &TRadekLHEvidence::StaticClass(), &TBezlesi::StaticClass(), &TJinyPozemek::StaticClass(),
        &TOstatni::StaticClass(), &TKategorie1::StaticClass(), &TZvlSt::StaticClass(), nullptr};
    for (const TFlatColumnTable& t : AllFlatColumnTables()) {
        for (const TFlatColumn& col : t) {
            const TElementClass cls = classes[int(col.level)];
            if (!cls) continue;
            const TPropInfo* p = cls->Prop(QString::fromLatin1(col.field ? col.field : col.name));
            if (!col.read && (col.access & kFlatRead)) {
                ASSERT_NE(p, nullptr) << col.name;
                EXPECT_TRUE(p->CanRead()) << col.name;
            }
            if (!col.write && (col.access & kFlatWrite)) {
                ASSERT_NE(p, nullptr) << col.name;
                EXPECT_TRUE(p->CanWrite()) << col.name;
            }
        }
    }
}

TEST_F(FlatAccessor, TheConditionLanguageReadsColumns)
{
    struct Case {
        const char* condition;
        bool expected;
    };
    const Case cases[] = {
        {"(ODDEL=1)", true}, {"(ODDEL>5)", false}, {"(POR='1') AND (DIL='a')", true}, {"(DIL='b')", false}};
    for (const Case& c : cases) {
        std::unique_ptr<TCondition> cond(CreateCondition(QLatin1String(c.condition)));
        ASSERT_TRUE(cond) << c.condition;
        EXPECT_EQ(IsConditionTrue(acc.get(), cond.get()), c.expected) << c.condition;
    }
}

TEST_F(FlatAccessor, RuleConditionsSeeTheRecordsChainAndLeaveTheWalkAlone)
{
    ASSERT_EQ(RuleHooks().PodminkaPlati, &PodminkaPlatiProPrezCele);
    // A second sub-compartment "b" with a stand "7", while "a" stays current.
    TDilecMN* dils = compartment->DilecMN();
    dils->SetNovyPrvek(QStringLiteral("b"));
    TDilec* b = dils->At(1);
    b->SetPropertyStringByName(QStringLiteral("DIL"), QStringLiteral("b"));
    b->PorostMN()->SetNovyPrvek(QStringLiteral("7"));
    TPorost* p7 = b->PorostMN()->At(0);
    p7->SetPropertyStringByName(QStringLiteral("POR"), QStringLiteral("7"));
    dils->SetAktualniPrvek(dilec);
    b->PorostMN()->SetAktualniPrvek(nullptr);
    const QString remembered = dils->JmenoStarehoPrvku();

    EXPECT_TRUE(RuleHooks().PodminkaPlati(p7, QStringLiteral("(DIL='b') AND (POR='7') AND (ODDEL=1)")));
    EXPECT_FALSE(RuleHooks().PodminkaPlati(p7, QStringLiteral("(DIL='a')")));
    EXPECT_TRUE(RuleHooks().PodminkaPlati(stand, QStringLiteral("(DIL='a') AND (POR='1')")));
    // Every set's current element is as it was, and so is the name it remembers.
    EXPECT_EQ(dils->AktualniPrvek(), dilec);
    EXPECT_EQ(b->PorostMN()->AktualniPrvek(), nullptr);
    EXPECT_EQ(dils->JmenoStarehoPrvku(), remembered);
    // A record in no unit is tested on its own properties.
    auto loose = std::make_unique<TPorost>();
    loose->SetPropertyStringByName(QStringLiteral("POR"), QStringLiteral("3"));
    EXPECT_TRUE(RuleHooks().PodminkaPlati(loose.get(), QStringLiteral("(POR='3')")));
    // A condition that does not compile is false, with a message.
    EXPECT_FALSE(RuleHooks().PodminkaPlati(p7, QStringLiteral("(POR=")));
    EXPECT_FALSE(ui.interactions(dx::ui::Interaction::Kind::Message).empty());
}

}  // namespace

// ---- on the sample unit ----------------------------------------------------------------

#include "forest/unit/unitfixture_test.h"

namespace {

class FlatSampleUnit : public SampleUnitTest {
protected:
    void SetUp() override
    {
        SampleUnitTest::SetUp();
        RegisterScriptLineClasses();
        RegisterForestFlatClasses();
    }
};

// A walk over every stand of the first compartment: conditions read the
// columns of the current records, and reading every column of every stand
// leaves the unit's records as they were.
TEST_F(FlatSampleUnit, ConditionsOverTheCurrentRecordsAndReadsChangeNothing)
{
    std::unique_ptr<TLesniCelek> unit = Open(LiteData());
    TLHC* lhc = unit->LHC();
    ASSERT_NE(lhc, nullptr);
    TOddeleni* compartment = lhc->Oddeleni();
    ASSERT_NE(compartment, nullptr);
    auto acc = std::make_unique<TLHCPrezCele>();
    acc->SetLHCpc(lhc);

    const QString odd = QString::number(compartment->ODD());
    std::unique_ptr<TCondition> thisOne(CreateCondition(QStringLiteral("(ODDEL=") + odd + QLatin1Char(')')));
    std::unique_ptr<TCondition> another(CreateCondition(QStringLiteral("(ODDEL<>") + odd + QLatin1Char(')')));
    EXPECT_TRUE(IsConditionTrue(acc.get(), thisOne.get()));
    EXPECT_FALSE(IsConditionTrue(acc.get(), another.get()));

    QStringList readable;
    for (const TFlatColumnTable& t : AllFlatColumnTables())
        for (const TFlatColumn& col : t)
            if (col.access & kFlatRead) readable << QString::fromLatin1(col.name);
    const TClassInfo& cls = TLHCPrezCele::StaticClass();

    const int before = lhc->WholeCount();
    int stands = 0;
    TDilecMN* dils = compartment->DilecMN();
    for (int d = 0; d < dils->Count(); ++d) {
        TDilec* dil = dils->At(d);
        dils->SetAktualniPrvek(dil);
        TPorostMN* pors = dil->PorostMN();
        for (int p = 0; p < pors->Count(); ++p) {
            TPorost* por = pors->At(p);
            pors->SetAktualniPrvek(por);
            ++stands;
            // The condition finds this stand and no other.
            const QString text
                = QStringLiteral("(DIL='%1') AND (POR='%2') AND (ODDEL=%3)")
                      .arg(dil->DIL(), por->GetPropertyStringByName(QStringLiteral("POR")), odd);
            std::unique_ptr<TCondition> cond(CreateCondition(text));
            EXPECT_TRUE(IsConditionTrue(acc.get(), cond.get())) << text.toStdString();
            for (const QString& name : readable) (void)cls.Prop(name)->get(acc.get());
        }
    }
    EXPECT_GT(stands, 0);
    EXPECT_EQ(lhc->WholeCount(), before);
}

}  // namespace
