// Stands by category on compartments built in memory.
#include "forest/stats/standcategories.h"

#include "forest/stats/registration.h"
#include "forest/stats/stattables_test.h"

#include <QTemporaryDir>

namespace {

// Runs both category statistics over one small compartment built in memory and checks first the
// items, then the tables written from them. TFixture builds the stands, Spust feeds the
// compartment to a set of the wanted type, and the tests read the rows back through DoTabulky and
// ReadResultTable. The classes are registered before each test, so the registration has to bear
// being repeated within one run.
class StandCategories : public ::testing::Test {
protected:
    void SetUp() override { RegisterForestStatsClasses(); }
};

// The order of the codes matters: the first one given becomes the row that carries the stand's
// land as area.
void Categories(TPorost* por, std::initializer_list<const char*> codes)
{
    for (const char* code : codes) {
        auto* k = new TKategorie1();
        por->Kategorie1Mn()->AddElement(k);
        k->Texts().Set(TKategorie1_FKATEGORIE, QLatin1String(code));
    }
}

// The stand joins the first sub-compartment, so the fixture's stands share ODD and DIL and differ
// only by their mark.
TPorost* NewStand(TTestOddeleni& c, const QString& mark)
{
    auto* por = new TPorost();
    c.odd->DilecMN()->At(0)->PorostMN()->AddElement(por);
    por->SetPOR(mark);
    return por;
}

// Compartment 6: stand 1 of two categories with 2 ha of stand groups,
// 0.5 ha non-forest and 0.25 ha other land; stand 2 of one category and
// 1 ha; stand 3 without categories; stand 4 of two categories and no land.
struct TFixture {
    TTestOddeleni c {6};
    TFixture()
    {
        // Stand 1 comes with TTestOddeleni as c.por; the others are added after it, so the rows
        // follow in stand order 1 to 4.
        Categories(c.por, {"10", "32a"});
        c.Skupina(QStringLiteral("1"), 1.5);
        c.Skupina(QStringLiteral("2"), 0.5);
        auto* bzl = new TBezlesi();
        c.por->BezlesiMN()->AddElement(bzl);
        bzl->m_cPlosny.FPlocha = 0.5;
        auto* jp = new TJinyPozemek();
        c.por->JinyPozemekMN()->AddElement(jp);
        jp->m_cPlosny.FPlocha = 0.25;
        TPorost* second = NewStand(c, QStringLiteral("2"));
        Categories(second, {"21C"});
        auto* s = new TPorostniSkupina();
        second->PorostniSkupinaMN()->AddElement(s);
        s->SetPSK(QStringLiteral("1"));
        s->m_cPlosny.FPlocha = 1.0;
        NewStand(c, QStringLiteral("3"));
        // Two categories but no land: the second row has an overlap of 0, which must not blank its
        // area.
        Categories(NewStand(c, QStringLiteral("4")), {"10", "32e"});
    }
};

// The calculation is switched on and the compartment set before PripoctiOddeleni, which works on
// that input. The compartment stays with the caller, who keeps it alive while the set is used.
template <class MN> std::unique_ptr<MN> Spust(TOddeleni* c)
{
    auto set = std::make_unique<MN>();
    set->ProvadetVypocet = true;
    set->SetInputOddeleni(c);
    set->PripoctiOddeleni();
    return set;
}

TEST_F(StandCategories, WholeLandOnTheFirstCategoryOverlapOnTheOthers)
{
    TFixture f;
    const auto set = Spust<TPorostyPoKategoriichMN>(f.c.odd.get());
    struct Row {
        const char* ktg;
        const char* por;
        double plocha;
        double prekryv;
    };
    // Stand 1 has 1.5 + 0.5 + 0.5 + 0.25 = 2.75 ha, as area under "10" and again as overlap under
    // "32a".
    const Row expected[] = {{"10", "1", 2.75, 0}, {"32a", "1", 0, 2.75}, {"21C", "2", 1.0, 0},
        {"0", "3", 0, 0}, {"10", "4", 0, 0}, {"32e", "4", 0, 0}};
    // Stops the test on a wrong count, since the loop below fetches the items by index.
    ASSERT_EQ(set->Count(), 6);
    double plochy = 0;
    for (int i = 0; i < 6; ++i) {
        auto* it = dynamic_cast<TPorostyPoKategoriich*>(set->Get(i));
        EXPECT_EQ(it->NKategorie, QLatin1String(expected[i].ktg)) << i;
        EXPECT_EQ(it->NPor, QLatin1String(expected[i].por)) << i;
        EXPECT_EQ(it->NOdd, 6);
        EXPECT_DOUBLE_EQ(it->NPlocha, expected[i].plocha) << i;
        EXPECT_DOUBLE_EQ(it->NPrekryv, expected[i].prekryv) << i;
        // Comes to 2.75 + 1.0; had the row of "32a" repeated its land as area, the sum would be
        // 6.5.
        plochy += it->NPlocha;
    }
    // Every stand's land counted once.
    EXPECT_DOUBLE_EQ(plochy, 3.75);

    // The row of the overlap leaves its area blank; a stand of no land
    // writes 0 on its further rows too.
    QTemporaryDir dir;
    // The extension chooses the format, Paradox for .db and dBASE for .dbf; blanks and zeros must
    // come through both.
    for (const char* file : {"PorPoKtg.db", "PorPoKtg.dbf"}) {
        const TCilTabulky cil {dir.path(), QLatin1String(file)};
        const TReadTable t = ReadResultTable(set->DoTabulky(&cil));
        ASSERT_TRUE(t.ok) << file;
        EXPECT_EQ(t.fields, (QStringList {"KATEG", "ODD", "DIL", "POR", "PLOCHA", "PREKRYV"}));
        ASSERT_EQ(t.rows.size(), 6u) << file;
        // A Paradox table keeps its rows in key order: find them by key.
        auto row = [&](const char* ktg, const char* por) -> size_t {
            // Category and stand mark are enough to find a row, as ODD and DIL are the same
            // throughout. A miss is recorded as a failure and row 0 returned, so the remaining
            // checks still run.
            for (size_t r = 0; r < t.rows.size(); ++r)
                if (t.At(r, QStringLiteral("KATEG")).toString() == QLatin1String(ktg)
                    && t.At(r, QStringLiteral("POR")).toString() == QLatin1String(por))
                    return r;
            ADD_FAILURE() << ktg << " " << por;
            return 0;
        };
        EXPECT_DOUBLE_EQ(t.At(row("10", "1"), QStringLiteral("PLOCHA")).toDouble(), 2.75) << file;
        EXPECT_FALSE(t.At(row("32a", "1"), QStringLiteral("PLOCHA")).isValid()) << file;
        EXPECT_DOUBLE_EQ(t.At(row("32a", "1"), QStringLiteral("PREKRYV")).toDouble(), 2.75) << file;
        // Checked apart from the value: an empty QVariant also converts to 0.0, so the number
        // alone could not tell a blank from a written zero.
        EXPECT_TRUE(t.At(row("32e", "4"), QStringLiteral("PLOCHA")).isValid()) << file;
        EXPECT_DOUBLE_EQ(t.At(row("32e", "4"), QStringLiteral("PLOCHA")).toDouble(), 0.0) << file;
        EXPECT_DOUBLE_EQ(t.At(row("0", "3"), QStringLiteral("PLOCHA")).toDouble(), 0.0) << file;
    }
}

TEST_F(StandCategories, LandSplitByKind)
{
    TFixture f;
    const auto set = Spust<TPorostyPoKategoriichBzlJpMN>(f.c.odd.get());
    ASSERT_EQ(set->Count(), 6);
    // Items by position: 0 and 1 are stand 1, 2 is stand 2, 3 is stand 3, and 4 and 5 are stand 4.
    auto item = [&](int i) { return dynamic_cast<TPorostyPoKategoriichBzlJP*>(set->Get(i)); };
    // The whole is the sum of the next three, 2.0 + 0.5 + 0.25. Item 1 repeats all four figures as
    // overlaps, with its area at 0.
    EXPECT_DOUBLE_EQ(item(0)->NPlochaPUPFL, 2.75);
    EXPECT_DOUBLE_EQ(item(0)->NPlochaPorostni, 2.0);
    EXPECT_DOUBLE_EQ(item(0)->NPlochaBZL, 0.5);
    EXPECT_DOUBLE_EQ(item(0)->NPlochaJP, 0.25);
    EXPECT_DOUBLE_EQ(item(0)->NPrekryvPUPFL, 0.0);
    EXPECT_DOUBLE_EQ(item(1)->NPlochaPUPFL, 0.0);
    EXPECT_DOUBLE_EQ(item(1)->NPrekryvPUPFL, 2.75);
    EXPECT_DOUBLE_EQ(item(1)->NPrekryvPorostni, 2.0);
    EXPECT_DOUBLE_EQ(item(1)->NPrekryvBZL, 0.5);
    EXPECT_DOUBLE_EQ(item(1)->NPrekryvJP, 0.25);
    EXPECT_EQ(item(3)->NKategorie, QStringLiteral("0"));

    QTemporaryDir dir;
    // Only the .dbf form is written here, and its rows are read by position, in the order the
    // items were appended.
    const TCilTabulky cil {dir.path(), QStringLiteral("PorKtgBzJ.dbf")};
    const TReadTable t = ReadResultTable(set->DoTabulky(&cil));
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.fields,
        (QStringList {"KATEG", "ODD", "DIL", "POR", "PLOCHPUPFL", "PLOCHPor", "PLOCHBzl", "PLOCHJp",
            "PREKRPUPFL", "PREKRPor", "PREKRBzl", "PREKRJp"}));
    ASSERT_EQ(t.rows.size(), 6u);
    // The second row must be blank in all four fields, although a single overlap, that of PUPFL,
    // decides it.
    for (const char* field : {"PLOCHPUPFL", "PLOCHPor", "PLOCHBzl", "PLOCHJp"}) {
        EXPECT_TRUE(t.At(0, QLatin1String(field)).isValid()) << field;
        EXPECT_FALSE(t.At(1, QLatin1String(field)).isValid()) << field;
    }
    EXPECT_DOUBLE_EQ(t.At(1, QStringLiteral("PREKRBzl")).toDouble(), 0.5);
}

}  // namespace
