// Storey lists by age stage on compartments built in memory.
#include "forest/stats/storeylists.h"

#include "forest/stats/registration.h"
#include "forest/stats/stattables_test.h"

namespace {

// Builds small compartments in memory, runs the storey lists over them and compares the items with
// the expected storeys in walk order. The first test uses Listed to reduce a whole list to its
// marks, so that six lists can be checked on one compartment. The second drives its set by hand,
// because it also reads the species fields of the items and the rows of the table.
class StoreyLists : public ::testing::Test {
protected:
    void SetUp() override { RegisterForestStatsClasses(); }
};

// The storey marks a list holds, in item order.
template <class S> QStringList Listed(TOddeleni* c)
{
    // The set gets its compartment before PripoctiOddeleni walks it; the items can be read only
    // after that call.
    S set;
    set.ProvadetVypocet = true;
    set.SetInputOddeleni(c);
    set.PripoctiOddeleni();
    QStringList marks;
    for (int i = 0; i < set.Count(); ++i)
        if (auto* item = dynamic_cast<TSeznEtazi*>(set.Get(i)))
            marks << item->NPSK + QLatin1Char('/') + item->NEtaz.trimmed();
    return marks;
}

TEST_F(StoreyLists, AgeStagesInSingleAndMultiStoreyGroups)
{
    TTestOddeleni c(3);
    TPorostniSkupina* single = c.Skupina(QStringLiteral("1"));
    // The ages stand at the edges of the stages: 10 is still stage 1 and 11 already stage 2, 21
    // opens stage 3 and 40 closes stage 4.
    c.Etaz(single, QStringLiteral("1"), 10, 1.0);  // stage 1, alone in its group
    TPorostniSkupina* multi = c.Skupina(QStringLiteral("2"));
    c.Etaz(multi, QStringLiteral("1"), 11, 1.0);  // stage 2
    c.Etaz(multi, QStringLiteral("2"), 0, 1.0);   // no stage
    c.Etaz(multi, QStringLiteral("3"), 5, 1.0);   // stage 1
    c.Etaz(multi, QStringLiteral("4"), 40, 1.0);  // stage 4
    c.Etaz(multi, QStringLiteral("5"), 21, 1.0);  // stage 3
    // The expected marks are asked from the groups themselves, so the test does not depend on how
    // PSK() writes a mark.
    const QString s1 = c.odd->DilecMN()->At(0)->PorostMN()->At(0)->PorostniSkupinaMN()->At(0)->PSK();
    const QString s2 = c.odd->DilecMN()->At(0)->PorostMN()->At(0)->PorostniSkupinaMN()->At(1)->PSK();
    auto mark
        = [](const QString& psk, const char* etaz) { return psk + QLatin1Char('/') + QLatin1String(etaz); };
    // Only this stage list also takes the storey that is alone in its group.
    EXPECT_EQ(Listed<TEtazStup1MN>(c.odd.get()), (QStringList {mark(s1, "1"), mark(s2, "3")}));
    EXPECT_EQ(Listed<TViceEtazStup1aMN>(c.odd.get()), (QStringList {mark(s2, "3")}));
    EXPECT_EQ(Listed<TViceEtazStup2aMN>(c.odd.get()), (QStringList {mark(s2, "1")}));
    EXPECT_EQ(Listed<TViceEtazStup3aMN>(c.odd.get()), (QStringList {mark(s2, "5")}));
    EXPECT_EQ(Listed<TViceEtazStup4aMN>(c.odd.get()), (QStringList {mark(s2, "4")}));
    // Any stage includes age 0: storey 2 is listed here and in none of the lists above.
    EXPECT_EQ(Listed<TViceEtazStupVseMN>(c.odd.get()),
        (QStringList {mark(s2, "1"), mark(s2, "2"), mark(s2, "3"), mark(s2, "4"), mark(s2, "5")}));
}

TEST_F(StoreyLists, SpeciesOfStageOneStoreys)
{
    TTestOddeleni c(3, QStringLiteral("B"), QStringLiteral("12"));
    TPorostniSkupina* s = c.Skupina(QStringLiteral("1"), 2.5);
    TEtaz* e = c.Etaz(s, QStringLiteral("1"), 8, 2.0);
    e->m_c.FZAKM = 9;
    c.Drevina(e, QStringLiteral("SM"), 60, 3);
    c.Drevina(e, QStringLiteral("BK"), 30, 2);
    c.Drevina(e, QStringLiteral("JD"), 10, 1);
    c.Etaz(s, QStringLiteral("2"), 9, 0.5);  // no species: no row
    TEtazStup1DrevMN set;
    set.ProvadetVypocet = true;
    set.SetInputOddeleni(c.odd.get());
    set.PripoctiOddeleni();
    ASSERT_EQ(set.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        auto* item = dynamic_cast<TEtazStup1Drev*>(set.Get(i));
        // Only the first species of the storey carries the flag; the age and the other storey
        // values are repeated on all three items.
        EXPECT_EQ(item->tisknoutVse, i == 0);
        EXPECT_EQ(item->NVek, 8);
        EXPECT_EQ(item->StZakm, 9);
    }
    const TStatTabulka t = set.Tabulka();
    ASSERT_EQ(t.rows.size(), 3u);
    // Same marks, distinct IDs; the two-character stand mark kept whole.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(t.rows[i][2].toString(), QStringLiteral("12"));
        EXPECT_EQ(t.rows[i][5].toInt(), int(i));
    }
    EXPECT_EQ(t.rows[1][11].toString(), QStringLiteral("BK"));
    EXPECT_EQ(t.rows[1][12].toInt(), 30);
}

}  // namespace
