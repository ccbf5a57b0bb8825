// The felling lists on compartments built in memory.
#include "forest/stats/fellinglists.h"

#include "forest/stats/registration.h"
#include "forest/stats/stattables_test.h"
#include "platform/ui/headlessui.h"

#include <QTemporaryDir>

namespace {

// Runs the felling lists over small compartments whose storeys sit on or close to the limits of
// each test, and checks which are listed, what the items hold and how the tables are laid out.
// Spocti makes and fills a list, Marks reduces it to short texts that can be compared at once. A
// headless user interface stands in for the real one during each test, so warnings are recorded
// and can be counted.
class FellingLists : public ::testing::Test {
protected:
    void SetUp() override { RegisterForestStatsClasses(); }
    dx::ui::HeadlessUi m_ui;
    // Declared after m_ui because it refers to it: members are destroyed in reverse order, so the
    // scope ends while the interface still exists.
    dx::ui::ScopedUi m_scope {m_ui};
};

// Each call returns a new list owned by the caller, so several lists can count the same
// compartment without mixing their items.
template <class S> std::unique_ptr<S> Spocti(TOddeleni* c)
{
    auto set = std::make_unique<S>();
    set->ProvadetVypocet = true;
    set->SetInputOddeleni(c);
    set->PripoctiOddeleni();
    return set;
}

// Gives "group/storey" for each item in list order, without the blanks that pad the marks.
QStringList Marks(TStatistikaMN& set)
{
    QStringList out;
    for (int i = 0; i < set.Count(); ++i)
        if (auto* s = dynamic_cast<TSeznEtazi*>(set.Get(i)))
            out << s->NPSK.trimmed() + QLatin1Char('/') + s->NEtaz.trimmed();
    return out;
}

// A storey whose renewal percentage is 50 (age 95, rotation 100,
// regeneration period 30) or 40 (period 40).
TEtaz* Storey(TPorostniSkupina* g, const char* mark, int percent, double toP)
{
    TEtaz* e = TTestOddeleni::Etaz(g, QLatin1String(mark), 95, 1.0);
    e->m_c.FOBMYTI = 100;
    // Any percent other than 50 is treated as 40.
    e->m_c.FOBN_DOBA = percent == 50 ? 30 : 40;
    e->m_c.FTO_P = toP;
    return e;
}

TEST_F(FellingLists, LargeFellingsByGroupAreaAndShare)
{
    TTestOddeleni c(5);
    Storey(c.Skupina(QStringLiteral("1"), 4.0), "1", 50, 0.1);   // 4 ha at 50 %: listed
    Storey(c.Skupina(QStringLiteral("2"), 3.99), "1", 50, 3.0);  // below 4 ha: never
    Storey(c.Skupina(QStringLiteral("3"), 5.0), "1", 40, 2.5);   // half the area felled: listed
    Storey(c.Skupina(QStringLiteral("4"), 5.0), "1", 40, 2.4);   // less than half: not
    // Two storeys in a group without area: neither is listed, and both must be reported.
    TPorostniSkupina* zero = c.Skupina(QStringLiteral("5"), 0.0);
    Storey(zero, "1", 50, 1.0);
    Storey(zero, "2", 50, 1.0);
    auto set = Spocti<TVelkeTezbyMN>(c.odd.get());
    EXPECT_EQ(Marks(*set), (QStringList {"1/1", "3/1"}));
    // The zero-area group is told once for each of its storeys.
    const auto told = m_ui.interactions(dx::ui::Interaction::Kind::Message);
    ASSERT_EQ(told.size(), 2u);
    for (const auto& m : told)
        EXPECT_TRUE(m.text.startsWith(QStringLiteral("Pozor plocha PSK rovna nule.   ")));

    auto* first = dynamic_cast<TVelkeTezby*>(set->Get(0));
    EXPECT_EQ(first->NProcentoTezby, 50);
    // 50 % of 4 ha, independent of the 0.1 ha planned for this storey.
    EXPECT_DOUBLE_EQ(first->NPlochaDleProcenta, 2.0);
    EXPECT_DOUBLE_EQ(first->NPSK_P, 4.0);
    EXPECT_EQ(first->NVEK, 95);
    auto* second = dynamic_cast<TVelkeTezby*>(set->Get(1));
    // Below 50 %, so this storey is here only through its area: 2.5 of 5 ha is exactly half.
    EXPECT_EQ(second->NProcentoTezby, 40);
    EXPECT_DOUBLE_EQ(second->NPlochaTezby, 2.5);

    const TStatTabulka t = set->Tabulka();
    QStringList names;
    for (const TStatPole& f : t.fields) names << f.name;
    EXPECT_EQ(names,
        (QStringList {"ODD", "DIL", "POR", "PSK", "ETAZ", "ID", "VEK", "PROC_TEZ", "PL_PROC", "PL_TEZBY",
            "OBJ_TEZBY"}));
    // Place 5 is "ID", right after the five marks.
    for (const auto& row : t.rows) EXPECT_EQ(row[5], QVariant(0.0));
    EXPECT_EQ(t.primaryIndex, QStringLiteral("ODD;DIL;POR;PSK;ETAZ;ID"));
}

TEST_F(FellingLists, JustificationListsByAgeReasonAndArea)
{
    TTestOddeleni c(6);
    TPorostniSkupina* g = c.Skupina(QStringLiteral("1"), 3.0);
    // Only the part between "DTO:" and "NMD:" is expected as the justification, including the
    // blank at its end.
    g->SetPropertyStringByName(QStringLiteral("PSK_TEXT"), QStringLiteral("x DTO:kůrovec NMD:BK"));
    // One year under the limit, listed through its volume alone; the next storey, at 80, is just
    // outside the list of the young.
    TEtaz* young = c.Etaz(g, QStringLiteral("1"), 79, 1.0);  // 10 m3, no area
    c.Drevina(young, QStringLiteral("SM"), 100)->m_c.FDR_TO2 = 10;
    TEtaz* reason = c.Etaz(g, QStringLiteral("2"), 80, 1.0);  // reason 3, 0.5 ha
    reason->SetPropertyStringByName(QStringLiteral("TO_DUVOD"), QStringLiteral("3"));
    reason->m_c.FTO_P = 0.5;
    TEtaz* large = c.Etaz(g, QStringLiteral("3"), 120, 1.0);  // 1.5 ha
    large->m_c.FTO_P = 1.5;
    // Meets none of the tests: too old, a reason that does not call for justification, and 1.0 ha
    // does not exceed the limit of 1.001.
    TEtaz* none = c.Etaz(g, QStringLiteral("4"), 120, 1.0);  // old, reason 7, 1.0 ha
    none->SetPropertyStringByName(QStringLiteral("TO_DUVOD"), QStringLiteral("7"));
    none->m_c.FTO_P = 1.0;

    auto all = Spocti<TDuvodyTezbyVsechnyMN>(c.odd.get());
    auto under80 = Spocti<TDuvodyTezbyPod80letMN>(c.odd.get());
    auto over1 = Spocti<TDuvodyTezbyVetsi1HaMN>(c.odd.get());
    // The young and the large storey appear here too, so the full list covers both of the narrower
    // ones in this compartment.
    EXPECT_EQ(Marks(*all), (QStringList {"1/1", "1/2", "1/3"}));
    EXPECT_EQ(Marks(*under80), (QStringList {"1/1"}));
    EXPECT_EQ(Marks(*over1), (QStringList {"1/3"}));

    auto* item = dynamic_cast<TDuvodyTezby*>(all->Get(1));
    EXPECT_EQ(item->NDUVOD, QStringLiteral("3"));
    EXPECT_EQ(item->NDuvTxt, QString::fromUtf8("kůrovec "));
    EXPECT_DOUBLE_EQ(item->NPlochaTezby, 0.5);
    EXPECT_DOUBLE_EQ(item->NPSK_P, 0.0);  // not set in these lists
    EXPECT_EQ(dynamic_cast<TDuvodyTezby*>(all->Get(0))->NObjemTezby, 10);

    // "ID": the position in DUV_TEZBVse, 0 in DUV_TEZB1ha, none in
    // DUV_TEZBPod80; KRAJ leads every table.
    struct Case {
        TStatistikaMN* set;
        const char* label;
        const char* key;
        // The expected place of "ID" among the fields, or -1 for the table without it, which then
        // has 12 fields instead of 13.
        int idField;
    } cases[] = {{all.get(), "DUV_TEZBVse", "KRAJ;ODD;DIL;POR;PSK;ETAZ;id", 6},
        {under80.get(), "DUV_TEZBpod80", "KRAJ;ODD;DIL;POR;PSK;ETAZ", -1},
        {over1.get(), "DUV_TEZB1ha", "KRAJ;ODD;DIL;POR;PSK;ETAZ;ID", 6}};
    for (const Case& k : cases) {
        const TStatTabulka t = k.set->Tabulka();
        EXPECT_EQ(t.label, QLatin1String(k.label));
        EXPECT_EQ(t.primaryIndex, QLatin1String(k.key));
        EXPECT_EQ(t.fields.front().name, QStringLiteral("KRAJ"));
        EXPECT_EQ(t.fields.back().name, QStringLiteral("DUVTXT"));
        EXPECT_EQ(t.fields.size(), k.idField < 0 ? 12u : 13u) << k.label;
        // The test of idField in the loop condition skips the rows altogether where there is no
        // such field to look at.
        for (size_t r = 0; r < t.rows.size() && k.idField >= 0; ++r) {
            EXPECT_EQ(t.fields[size_t(k.idField)].name, QStringLiteral("ID"));
            // In the full list the value equals the row number, so rows must follow the order of
            // the items.
            EXPECT_EQ(t.rows[r][size_t(k.idField)].toDouble(), k.set == all.get() ? double(r) : 0.0)
                << k.label;
        }
    }
    // The lower-case "id" of the key names the field "ID" of the Paradox table.
    QTemporaryDir dir;
    const TCilTabulky cil {dir.path(), QStringLiteral("DUV_TEZBVse.db")};
    ASSERT_FALSE(all->DoTabulky(&cil).isEmpty());
    const TReadTable read = ReadParadox(dir.filePath(QStringLiteral("DUV_TEZBVse.db")));
    ASSERT_TRUE(read.ok);
    // KRAJ, the five marks and the id make seven key fields; all three rows must survive being
    // written under that key.
    EXPECT_EQ(read.primaryKeys, 7);
    EXPECT_EQ(read.rows.size(), 3u);
}

}  // namespace
