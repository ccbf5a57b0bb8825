/*
 * Checks the damage zone rules first as plain functions, then as operations run on a small
 * compartment. The fixture gives one stand a zone and leaves another without, with storeys of
 * different ages, so each test only adds species with a code and a starting zone, runs an
 * operation and reads the result back. Expected values follow from the ages 100, 30 and 130 set in
 * SetUp, so changing an age there shifts results across the tests.
 */
#include "forest/operations/optable.h"
#include "forest/operations/pollution.h"
#include "forest/records/colourmarks.h"
#include "forest/records/unittablesfixture_test.h"

#include <gtest/gtest.h>

namespace {

using unitfilltest::S;

// Many cases sit on both sides of a band edge, such as 20 and 21 or 120 and 121, so a bound moved
// by one year fails here. An empty expected value means that no row covers the input or that its
// band has no value.
TEST(PollutionTables, ValuesByZoneSpeciesAndAge)
{
    using TRule = QString (*)(const QString&, const QString&, qint32);
    struct Case {
        TRule rule;
        const char* zone;
        const char* species;
        qint32 age;
        const char* value;
    };
    const Case cases[] = {
        // The first scheme: zones B and C only; band edges are inclusive.
        {ImisTalvo, "B", "SM", 20, "0"},
        {ImisTalvo, "B", "SM", 21, "0/1"},
        {ImisTalvo, "B", "SM", 120, "1"},
        {ImisTalvo, "B", "SM", 121, "2"},
        {ImisTalvo, "B", "BO", 111, "2"},
        {ImisTalvo, "C", "DBP", 101, "1"},
        {ImisTalvo, "A", "SM", 150, ""},
        {ImisTalvo, "D", "SM", 150, ""},
        {ImisTalvo, "C", "BK", 150, ""},
        {ImisTalvo, "C", "sm", 150, ""},  // codes compare with their letter case
        // Variant 1: dwarf pine in every zone, a row for any other species.
        {ImisTalvo1, "D", "KOS", 40, "1"},
        {ImisTalvo1, "", "KOS", 30, "0/1"},
        {ImisTalvo1, "A", "DB", 101, "2"},
        {ImisTalvo1, "B", "JD", 141, "3b"},
        {ImisTalvo1, "A", "SM", 140, "3a"},
        {ImisTalvo1, "B", "MD", 5, "0/1"},
        {ImisTalvo1, "C", "SM", 20, ""},
        {ImisTalvo1, "C", "LP", 51, "0/1"},
        {ImisTalvo1, "D", "LP", 200, ""},
        {ImisTalvo1, "D", "OL", 101, "0/1"},
        // Variants 2 and 3: zones C and D; "under" bands end one year before.
        {ImisTalvo2, "C", "SM", 39, ""},
        {ImisTalvo2, "C", "SM", 40, "0/1"},
        {ImisTalvo2, "C", "DBZ", 50, "0/1"},
        {ImisTalvo2, "C", "DB", 121, "2"},
        {ImisTalvo2, "D", "VJ", 61, "0/1"},
        {ImisTalvo2, "B", "SM", 100, ""},
        {ImisTalvo3, "C", "BOC", 59, ""},
        {ImisTalvo3, "C", "BOC", 60, "0/1"},
        {ImisTalvo3, "C", "DB", 141, "2"},
        {ImisTalvo3, "D", "DBZ", 70, ""},
        {ImisTalvo3, "D", "DBZ", 71, "0/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                         .arg(QLatin1String(c.zone), QLatin1String(c.species))
                         .arg(c.age)
                         .toStdString());
        EXPECT_EQ(c.rule(S(c.zone), S(c.species), c.age), S(c.value));
    }
    // This rule takes no species and so does not fit TRule; it is checked apart from the case
    // list.
    EXPECT_EQ(ImisSMdlePasma(S("A"), 90), S("0"));
    EXPECT_EQ(ImisSMdlePasma(S("A"), 91), S("1"));
    EXPECT_EQ(ImisSMdlePasma(S("B"), 121), S("2"));
    EXPECT_EQ(ImisSMdlePasma(S("C"), 130), S("1"));
    EXPECT_EQ(ImisSMdlePasma(S("D"), 300), S("0"));
}

// Compartment 3 of the fixture with a storey of species in stand 3a1
// (zone B, written in lower case) and in stand 3a2 (no zone).
class Pollution : public unitfilltest::UnitTables {
protected:
    void SetUp() override
    {
        // Must come first: the stands and groups used below come from the base fixture.
        UnitTables::SetUp();
        // Stored with a blank and in lower case on purpose: the tables know only "B", so the
        // operations must get the zone in its normal form.
        s31->Texts().Set(TPorost_FPAS_OHR, S(" b"));
        old = Storey(g1, 100);
        young = Storey(g2, 30);
        other = Storey(h1, 130);
    }
    // Adds a storey and returns it as the group's current one, which the new element has just
    // become.
    static TEtaz* Storey(TPorostniSkupina* g, qint32 age)
    {
        g->EtazMN()->SetNovyPrvek(S("1"));
        g->Etaz()->m_c.FVEK = age;
        return g->Etaz();
    }
    // Every call has to make a record of its own, even for a code the storey already has, since
    // tests put several SM with different zones into one storey. The code is also set as DR_ZKR
    // because that is the property the operations read.
    static TDrevina* Species(TEtaz* e, const char* code, const char* zone)
    {
        e->DrevinaMN()->SetNovyPrvekVzdy(S(code));
        TDrevina* d = e->Drevina();
        d->SetPropertyStringByName(S("DR_ZKR"), S(code));
        d->SetPropertyStringByName(S("IMISE"), S(zone));
        return d;
    }
    TOddeleni& Compartment() { return *unit->OddeleniMN()->At(0); }
    TEtaz *old = nullptr, *young = nullptr, *other = nullptr;
};

// Zone B at age 100 gives "1" for both SM (band up to 120) and BO (band up to 110), so "2" stays
// while "0/1" and the empty zone rise.
TEST_F(Pollution, HigherValuesOnlyAndEachStandByItsOwnZone)
{
    TDrevina* keeps = Species(old, "SM", "2");
    TDrevina* rises = Species(old, "SM", "0/1");
    TDrevina* empty = Species(old, "BO", "");
    TDrevina* noZone = Species(other, "SM", "");  // stand 3a2 has no zone
    DoplnImisTalvo(Compartment());
    EXPECT_EQ(keeps->IMISE(), S("2"));
    EXPECT_EQ(rises->IMISE(), S("1"));
    EXPECT_EQ(empty->IMISE(), S("1"));
    EXPECT_EQ(noZone->IMISE(), S("0"));
    // The property reads "0" although the stored text is empty, so both are checked.
    EXPECT_EQ(noZone->Texts().Get(TDrevina_FIMISE), QString());
    // "0/1" is stored as "01" and read back as "0/1".
    TDrevina* young1 = Species(young, "SM", "");
    // The second run is for the species just added: SM aged 30 falls in the band from 21 to 60.
    DoplnImisTalvo(Compartment());
    EXPECT_EQ(young1->Texts().Get(TDrevina_FIMISE), S("01"));
    EXPECT_EQ(young1->IMISE(), S("0/1"));
    EXPECT_FALSE(young1->BylEditovan());
}

// Zone C replaces B because variants 2 and 3 have no rows for B. At age 100, DB passes the bounds
// 49 and 70 and gets "1" from the band up to 120.
TEST_F(Pollution, VariantsTwoAndThreeFillOnlySpeciesWithoutAZone)
{
    s31->Texts().Set(TPorost_FPAS_OHR, S("C"));
    TDrevina* surveyed = Species(young, "SM", "1");
    TDrevina* zero = Species(young, "SM", "0");
    TDrevina* oak = Species(old, "DB", "");
    DoplnImisTalvo2(Compartment());
    EXPECT_EQ(surveyed->IMISE(), S("1"));
    EXPECT_EQ(zero->Texts().Get(TDrevina_FIMISE), QString());  // aged 30: no value, written empty
    EXPECT_EQ(oak->IMISE(), S("1"));
    DoplnImisTalvo3(Compartment());
    EXPECT_EQ(oak->IMISE(), S("1"));  // it has a zone now
}

// The species blue and spruce share code, storey and starting zone "3a" and differ only in the
// colour mark, so the mark alone explains why one stays and the other drops to "0".
TEST_F(Pollution, SpruceByZoneLeavesPineAndBlueSpruce)
{
    TDrevina* beech = Species(old, "BK", "2");
    TDrevina* pine = Species(old, "BO", "2");
    TDrevina* blue = Species(old, "SM", "3a");
    VlastnostiMNCreateKdyzNejsou(blue);
    SetBarva(blue, S("IMISE"), clAqua);
    TDrevina* spruce = Species(old, "SM", "3a");
    TDrevina* elsewhere = Species(other, "SM", "2");
    DoplnImisSMdlePasma(Compartment());
    EXPECT_EQ(beech->IMISE(), S("0"));
    EXPECT_EQ(pine->IMISE(), S("2"));
    EXPECT_EQ(blue->IMISE(), S("3a"));
    EXPECT_EQ(spruce->IMISE(), S("0"));     // zone B, aged 100
    EXPECT_EQ(elsewhere->IMISE(), S("0"));  // no zone: "0", not stand 3a1's value
}

TEST_F(Pollution, OperationsAreInTheTable)
{
    for (const char* name :
        {"DoplnImisTalvo", "DoplnImisTalvo1", "DoplnImisTalvo2", "DoplnImisTalvo3", "DoplnImisSMdlePasma"}) {
        const TOperation* op = FindOperation(S(name));
        ASSERT_NE(op, nullptr) << name;
        EXPECT_TRUE(op->params.empty());
        EXPECT_EQ(op->kind, TOperationKind::Edit);
    }
    TDrevina* d = Species(old, "SM", "");
    TOperationArgs args;
    // The lower-case name shows that the search ignores letter case. Variant 1 gives "2" here
    // where the first scheme would give "1", so the result also proves that the right entry ran.
    FindOperation(S("doplnimistalvo1"))->run(Compartment(), args);
    EXPECT_EQ(d->IMISE(), S("2"));  // zone B, aged 100
}

}  // namespace
