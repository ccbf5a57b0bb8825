// Recognised seed stands on compartments built in memory.
#include "forest/stats/seedstands.h"

#include "forest/stats/registration.h"
#include "forest/stats/stattables_test.h"

namespace {

// The compartments are built by hand, so the tests need no plan database, only the registered
// classes.
class SeedStands : public ::testing::Test {
protected:
    // Runs before each test, so registration is repeated within one program run and has to
    // tolerate that.
    void SetUp() override { RegisterForestStatsClasses(); }
};

// One species row of a storey aged 80 (so that an empty class reads as "C").
TDrevina* Row(TTestOddeleni& c, TPorostniSkupina* s, const QString& storey, const QString& code,
    const QString& genKlas, const QString& vybStr)
{
    // The area of 2.0 together with the share of 100 below gives the species the whole storey,
    // which a later test reads back as a species area of 2.0.
    TEtaz* e = c.Etaz(s, storey, 80, 2.0);
    TDrevina* d = c.Drevina(e, code, 100, 25, 30);
    // Class and code are set as stored texts, so the test also covers how the readers interpret an
    // empty class or a letter code.
    d->Texts().Set(TDrevina_FGEN_KLAS, genKlas);
    d->Texts().Set(TDrevina_FVYB_STR, vybStr);
    return d;
}

TEST_F(SeedStands, SelectionByGeneticClassAndSelectionCode)
{
    // The prefix is compared only in the pass with TiskAB, so a case that is not listed there
    // leaves it empty.
    struct Case {
        const char* genKlas;
        const char* vybStr;
        bool listedAB;  // with TiskAB
        bool listedC;   // without
        const char* prefix;
    };
    // The two cases with an empty class and a positive code are the ones expected in both lists;
    // class "S" without a code is expected in neither.
    const Case cases[] = {
        {"A", "", true, false, "CZ-2-2A"},
        {"B", "0", true, false, "CZ-2-2B"},
        {"", "", false, true, ""},  // read as class "C" at age 80
        {"", "3", true, true, "CZ-2-1C"},
        {"", "V", true, true, "CZ-2-1C"},  // "V" is 99
        {"S", "", false, false, ""},
    };
    // Each pass builds its own compartment and set, so nothing is carried from one selection to
    // the other.
    for (bool tiskAB : {true, false}) {
        TTestOddeleni c(5);
        TPorostniSkupina* s = c.Skupina(QStringLiteral("1"));
        int i = 0;
        // Each case gets a storey of its own, numbered from 1, so the items are expected in the
        // order of the cases.
        for (const Case& k : cases)
            Row(c, s, QString::number(++i), QStringLiteral("SM"), QString::fromLatin1(k.genKlas),
                QString::fromLatin1(k.vybStr));
        TUznanePorostyMN set;
        set.ProvadetVypocet = true;
        set.TiskAB = tiskAB;
        set.SetInputOddeleni(c.odd.get());
        set.PripoctiOddeleni();
        // Index of the next expected item. Cases that should not be listed do not move it, so a
        // wrongly listed one shows up as a shifted item or as a wrong count at the end.
        int at = 0;
        i = 0;
        for (const Case& k : cases) {
            ++i;
            if (!(tiskAB ? k.listedAB : k.listedC)) continue;
            // Asserted, because the next line takes the item at this index and uses it without a
            // null check.
            ASSERT_LT(at, set.Count()) << "row " << i;
            auto* item = dynamic_cast<TUznanePorosty*>(set.Get(at++));
            // The index was raised by the line above, so it now equals the number of the item
            // counted from 1.
            EXPECT_EQ(item->poradoveCisloPorostu, at);
            if (tiskAB) {
                EXPECT_TRUE(item->EvidCisloUznaneJednotky.startsWith(QString::fromLatin1(k.prefix)))
                    << item->EvidCisloUznaneJednotky.toStdString();
            }
        }
        // Catches items beyond the expected ones: four are due with TiskAB and three without.
        EXPECT_EQ(set.Count(), at) << (tiskAB ? "AB" : "C");
    }
}

TEST_F(SeedStands, RegistrationNumberZoneAndNumbering)
{
    // Three groups stand for the three sources of the zone: a zone number that wins over the site
    // type, a site type alone, and neither.
    TTestOddeleni first(1), second(2);
    TPorostniSkupina* withLvs = first.Skupina(QStringLiteral("1"));
    withLvs->m_cPlosny.FLVS = 4;
    withLvs->SetPropertyStringByName(QStringLiteral("LT"), QStringLiteral("5S1"));
    TPorostniSkupina* withLt = first.Skupina(QStringLiteral("2"));
    withLt->SetPropertyStringByName(QStringLiteral("LT"), QStringLiteral("5S1"));
    TPorostniSkupina* bare = second.Skupina(QStringLiteral("1"));
    Row(first, withLvs, QStringLiteral("1"), QStringLiteral("SM"), QStringLiteral("A"), QString());
    Row(first, withLt, QStringLiteral("1"), QStringLiteral("BK"), QStringLiteral("A"), QString());
    TDrevina* last
        = Row(second, bare, QStringLiteral("1"), QStringLiteral("SMC"), QStringLiteral("B"), QString());
    // Gives the last species both a planned felling of 10 and a stock of 500, so that both sides
    // of the comparison for the proposed felling have a figure.
    last->m_c.FDR_TO2 = 10;
    last->m_c.FDR_ZAS_CEL2 = 500;

    TUznanePorostyMN set;
    set.ProvadetVypocet = true;
    set.TiskAB = true;
    // One set takes both compartments in turn, which is what lets the numbering and the species
    // list run across them.
    for (TOddeleni* c : {first.odd.get(), second.odd.get()}) {
        set.SetInputOddeleni(c);
        set.PripoctiOddeleni();
    }
    ASSERT_EQ(set.Count(), 3);
    auto item = [&](int i) { return dynamic_cast<TUznanePorosty*>(set.Get(i)); };
    EXPECT_EQ(item(0)->vyskovePasmo, QStringLiteral("4"));
    EXPECT_EQ(item(1)->vyskovePasmo, QStringLiteral("5"));
    EXPECT_EQ(item(2)->vyskovePasmo, QString());
    // The zone and the region code follow the placeholders; a two-letter
    // species gets one leading blank.
    EXPECT_TRUE(item(0)->EvidCisloUznaneJednotky.startsWith(QStringLiteral("CZ-2-2A- SM....-..-4")))
        << item(0)->EvidCisloUznaneJednotky.toStdString();
    // The three-letter species fills its place without a blank, and the missing zone leaves
    // nothing after the last dash.
    EXPECT_TRUE(item(2)->EvidCisloUznaneJednotky.startsWith(QStringLiteral("CZ-2-2B-SMC....-..-")))
        << item(2)->EvidCisloUznaneJednotky.toStdString();
    // Numbered on over the second compartment.
    EXPECT_EQ(item(2)->poradoveCisloPorostu, 3);
    EXPECT_EQ(item(2)->Oddeleni, 2);
    // The larger of the felling volume and the felling share of the stock.
    EXPECT_EQ(item(2)->NavrhOmezMytTez, std::max(10, item(2)->NavrhOmezMytTez));
    EXPECT_EQ(item(1)->PlochaDreviny, 2.0);
    // "SMC" must appear although "SM" is already in the list, so codes have to be compared whole
    // and not as part of the text.
    EXPECT_EQ(set.ZkrUznanychDrevin(), QStringLiteral("SM,BK,SMC"));
}

TEST_F(SeedStands, SpeciesListOfTheItems)
{
    // A set without items has to give an empty text, not a lone comma.
    TUznanePorostyMN set;
    EXPECT_EQ(set.ZkrUznanychDrevin(), QString());
    for (const char* code : {"SM", "BK", "SM"}) {
        // The items are put in directly, without a compartment, so only the joining of the codes
        // is tested. The second "SM" must not appear again.
        auto* item = new TUznanePorosty();
        item->Drevina = QString::fromLatin1(code);
        set.AddElement(item);
    }
    EXPECT_EQ(set.ZkrUznanychDrevin(), QStringLiteral("SM,BK"));
    EXPECT_FALSE(set.MaTabulku());
}

}  // namespace
