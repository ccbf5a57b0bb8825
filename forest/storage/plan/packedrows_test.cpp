#include "forest/storage/plan/packedrows.h"

#include "forest/records/records.h"
#include "forest/storage/plan/memoryrows.h"
#include "forest/storage/plan/readplan.h"
#include "forest/storage/plan/recorddump_test.h"

#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

namespace {

// Rows in memory whose answers depend on the row alone.
class TReplayableRows : public TPlanMemoryRows {
public:
    bool colours = false;
    QString key;
    QString TableName(TPlanLevel level) const override { return QString::fromLatin1(PlanLevel(level).name); }
    QString SourceKey() const override { return key; }
    TPlanFormat Format() const override { return TPlanFormat::Lite; }
    quint32 Editions() const override { return 0; }
    bool Colours() const override { return colours; }
    bool ReadsThroughWriteRoutine() const override { return true; }
    bool RowsReplayable() const override { return true; }
};

class PackingScope {
public:
    explicit PackingScope(bool on) : m_was(PlanPacking()) { SetPlanPacking(on); }
    ~PackingScope() { SetPlanPacking(m_was); }

private:
    bool m_was;
};

using TValues = std::initializer_list<std::pair<const char*, QVariant>>;

class PackedRows : public ::testing::Test {
protected:
    dx::ui::HeadlessUi m_ui;
    std::unique_ptr<dx::ui::ScopedUi> m_scope;
    TReplayableRows m_src;

    void SetUp() override
    {
        RegisterForestRecordClasses();
        m_scope = std::make_unique<dx::ui::ScopedUi>(m_ui);
        Fill();
    }

    // The tables and their rows.
    void Fill()
    {
        for (int i = 0; i < int(TPlanLevel::Count); ++i) {
            const auto level = TPlanLevel(i);
            QStringList cols {QStringLiteral("ID"), QStringLiteral("VAZBA")};
            for (int t = 0; t < int(TPlanTable::Count); ++t) {
                const TPlanTableInfo& info = PlanColumns(TPlanTable(t));
                if (QLatin1String(info.name) != QLatin1String(PlanLevel(level).name)) continue;
                for (int j = 0; j < info.count; ++j) {
                    if (info.cols[j].column
                        && !cols.contains(QLatin1String(info.cols[j].column), Qt::CaseInsensitive))
                        cols << QString::fromLatin1(info.cols[j].column);
                    if (info.cols[j].twin
                        && !cols.contains(QLatin1String(info.cols[j].twin), Qt::CaseInsensitive))
                        cols << QString::fromLatin1(info.cols[j].twin);
                }
            }
            m_src.SetColumns(level, cols);
        }
        // Compartment 7 with two stands; the first has a group with two
        // storeys, the second one storey.
        Row(TPlanLevel::Oddeleni, {{"ID", 10}, {"VAZBA", 1}, {"ODD", 7}});
        Row(TPlanLevel::Dilec, {{"ID", 20}, {"VAZBA", 10}, {"DIL", "A"}});
        Row(TPlanLevel::Porost, {{"ID", 30}, {"VAZBA", 20}, {"POR", "1"}});
        Row(TPlanLevel::Porost, {{"ID", 31}, {"VAZBA", 20}, {"POR", "2"}});
        Row(TPlanLevel::Skupina, {{"ID", 40}, {"VAZBA", 30}, {"PSK", "1"}});
        Row(TPlanLevel::Skupina, {{"ID", 41}, {"VAZBA", 31}, {"PSK", "1"}});
        Row(TPlanLevel::Etaz, {{"ID", 50}, {"VAZBA", 40}, {"ETAZ", "1"}, {"VEK", 60}});
        Row(TPlanLevel::Etaz, {{"ID", 51}, {"VAZBA", 40}, {"ETAZ", "2"}, {"VEK", 20}});
        Row(TPlanLevel::Etaz, {{"ID", 52}, {"VAZBA", 41}, {"ETAZ", "1"}, {"VEK", 90}});
        // Species in an order other than the plan's, with values of every
        // kind, stocks stored under bark, damage and an afforestation row.
        Row(TPlanLevel::Drevina,
            {{"ID", 60}, {"VAZBA", 50}, {"DR_ZKR", "BK"}, {"ZAST", 20}, {"VYSKA", 24}, {"DR_ZAS_HA", 310},
                {"DR_ZAS_CEL", 1200}, {"STAV_ZPRAC", "7"}, {"BON_A", 2.5}, {"PROC_SOUS", 100}});
        Row(TPlanLevel::Drevina,
            {{"ID", 61}, {"VAZBA", 50}, {"DR_ZKR", "SM"}, {"ZAST", 50}, {"VYSKA", "26"}, {"DR_TO", 40}});
        Row(TPlanLevel::Drevina, {{"ID", 62}, {"VAZBA", 50}, {"DR_ZKR", "JD"}, {"ZAST", 30}});
        Row(TPlanLevel::Drevina, {{"ID", 63}, {"VAZBA", 51}, {"DR_ZKR", "sm"}, {"ZAST", 100}});
        Row(TPlanLevel::Drevina, {{"ID", 64}, {"VAZBA", 52}, {"DR_ZKR", "DB"}, {"ZAST", 70}});
        Row(TPlanLevel::Drevina, {{"ID", 65}, {"VAZBA", 52}, {"DR_ZKR", "LP"}, {"ZAST", 30}});
        Row(TPlanLevel::Poskozeni, {{"VAZBA", 61}, {"Druh_poskozeni", 3}, {"Stupen_poskozeni", 2}});
        Row(TPlanLevel::Poskozeni, {{"VAZBA", 61}, {"Druh_poskozeni", 1}, {"Stupen_poskozeni", 1}});
        Row(TPlanLevel::Poskozeni, {{"VAZBA", 61}, {"Druh_poskozeni", 0}, {"Stupen_poskozeni", 0}});
        Row(TPlanLevel::Poskozeni, {{"VAZBA", 64}, {"Druh_poskozeni", 5}, {"Stupen_poskozeni", 3}});
        Row(TPlanLevel::Zalesneni, {{"ID", 70}, {"VAZBA", 52}, {"ZAL_DR", "BK"}, {"ZAL_DR_P", 40}});
    }

    void Row(TPlanLevel level, TValues values)
    {
        const int row = m_src.AddRow(level);
        for (const auto& [column, value] : values) m_src.Set(level, row, column, value);
    }
    // Gives every colour twin of the level's rows the value.
    void Colour(TPlanLevel level, int value)
    {
        for (int t = 0; t < int(TPlanTable::Count); ++t) {
            const TPlanTableInfo& info = PlanColumns(TPlanTable(t));
            if (QLatin1String(info.name) != QLatin1String(PlanLevel(level).name)) continue;
            for (int r = 0; r < m_src.RowCount(level); ++r)
                for (int j = 0; j < info.count; ++j)
                    if (info.cols[j].twin) m_src.Set(level, r, info.cols[j].twin, value + r % 3);
        }
    }

    // The compartment as the walk of a unit leaves it: built, then its
    // first elements made current.
    std::unique_ptr<TOddeleni> Build(bool packed)
    {
        const PackingScope scope(packed);
        // Missing columns are told once per source key: each build is told.
        static int builds = 0;
        m_src.key = QStringLiteral("packed rows %1").arg(++builds);
        m_src.ForgetColumns();
        m_src.StandOnCompartment(0);
        auto odd = TPlanBuilder(m_src).BuildCompartment();
        odd->nastavAktualniNaPrvni();
        return odd;
    }
    QStringList Said()
    {
        QStringList out;
        for (const auto& i : m_ui.interactions()) out << i.text;
        m_ui.clear();
        return out;
    }

    static TEtaz* Storey(TOddeleni& odd, int stand, int storey)
    {
        return odd.DilecMN()->At(0)->PorostMN()->At(stand)->PorostniSkupinaMN()->At(0)->EtazMN()->At(storey);
    }
};

TEST_F(PackedRows, PackedSpeciesBecomeTheRecordsBuiltAtOnce)
{
    for (const bool colours : {false, true}) {
        SCOPED_TRACE(colours ? "colours" : "no colours");
        m_src.colours = colours;
        if (colours) {
            Colour(TPlanLevel::Drevina, 2);
            Colour(TPlanLevel::Poskozeni, 5);
        }
        Said();
        auto direct = Build(false);
        const QStringList saidDirect = Said();
        const QString expected = dx::plantest::DumpRecordTree(direct.get());
        direct.reset();
        Said();  // what reading every value says

        auto packed = Build(true);
        // Nothing said later than it would have been.
        EXPECT_EQ(Said(), saidDirect);
        EXPECT_TRUE(Storey(*packed, 0, 0)->DrevinaMN()->IsPacked());
        const qint64 before = PlanPackedUnpacks();
        EXPECT_EQ(dx::plantest::DumpRecordTree(packed.get()), expected);
        EXPECT_EQ(PlanPackedUnpacks() - before, 3);
    }
}

TEST_F(PackedRows, TouchingOneStoreysSpeciesMakesOnlyThem)
{
    auto odd = Build(true);
    TEtaz* first = Storey(*odd, 0, 0);
    TEtaz* second = Storey(*odd, 0, 1);
    TEtaz* other = Storey(*odd, 1, 0);
    // Building, ordering and the walk's first elements made nothing.
    ASSERT_TRUE(first->DrevinaMN()->IsPacked());
    ASSERT_TRUE(second->DrevinaMN()->IsPacked());
    ASSERT_TRUE(other->DrevinaMN()->IsPacked());
    const qint64 before = PlanPackedUnpacks();

    // The current species of a packed set is the first in the plan's order.
    auto* current = dynamic_cast<TDrevina*>(first->DrevinaMN()->AktualniPrvek());
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->DR_ZKR().trimmed(), QStringLiteral("SM"));
    EXPECT_EQ(PlanPackedUnpacks() - before, 1);
    EXPECT_FALSE(first->DrevinaMN()->IsPacked());
    EXPECT_TRUE(second->DrevinaMN()->IsPacked());
    EXPECT_TRUE(other->DrevinaMN()->IsPacked());
    EXPECT_EQ(first->DrevinaMN()->Count(), 3);
    EXPECT_EQ(current->PoskozeniMN()->Count(), 2);

    // Adding to a packed set makes its records first.
    other->DrevinaMN()->SetNovyPrvek(QStringLiteral("BO"));
    EXPECT_EQ(PlanPackedUnpacks() - before, 2);
    EXPECT_EQ(other->DrevinaMN()->Count(), 3);
    EXPECT_EQ(other->DrevinaMN()->Current()->DR_ZKR().trimmed(), QString());
    // The set that nobody touched goes with the compartment, its rows too
    // (the leak check of the sanitizer build sees to that).
    odd.reset();
    EXPECT_EQ(PlanPackedUnpacks() - before, 2);
}

// A packed set taken out of its storey, which then goes: touched, it has
// nothing to make its records in and stays empty.
TEST_F(PackedRows, ASetThatOutlivesItsStoreyStaysEmpty)
{
    auto odd = Build(true);
    TEtaz* storey = Storey(*odd, 1, 0);
    TDrevinaMN* set = storey->DrevinaMN();
    ASSERT_TRUE(set->IsPacked());
    TOwnerEntity keeper;
    keeper.AddElement(set);
    storey->RemoveElement(set);
    odd.reset();
    const qint64 before = PlanPackedUnpacks();
    EXPECT_EQ(set->Count(), 0);
    EXPECT_FALSE(set->IsPacked());
    EXPECT_EQ(PlanPackedUnpacks(), before);
}

TEST_F(PackedRows, RowsTheBuilderSpeaksOfAreBuiltAtOnceWithTheSameWords)
{
    struct TCase {
        const char* what;
        TValues row;
    };
    const TCase cases[] = {
        {"a repeated species", {{"ID", 66}, {"VAZBA", 51}, {"DR_ZKR", "SM"}, {"ZAST", 10}}},
        {"a value that is no number", {{"ID", 66}, {"VAZBA", 51}, {"DR_ZKR", "BK"}, {"ZAST", "x7"}}},
        {"a key that is no number", {{"ID", "six"}, {"VAZBA", 51}, {"DR_ZKR", "BK"}, {"ZAST", 10}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        Fill();
        Row(TPlanLevel::Drevina, c.row);
        Row(TPlanLevel::Poskozeni, {{"VAZBA", 64}, {"Druh_poskozeni", 5}, {"Stupen_poskozeni", 1}});
        Said();
        auto direct = Build(false);
        const QStringList saidDirect = Said();
        EXPECT_FALSE(saidDirect.isEmpty());
        const QString expected = dx::plantest::DumpRecordTree(direct.get());
        direct.reset();
        Said();  // what reading every value says

        auto packed = Build(true);
        EXPECT_EQ(Said(), saidDirect) << saidDirect.join(QLatin1Char('|')).toStdString();
        // The storeys spoken of are not packed; the others are.
        EXPECT_FALSE(Storey(*packed, 0, 1)->DrevinaMN()->IsPacked());
        EXPECT_FALSE(Storey(*packed, 1, 0)->DrevinaMN()->IsPacked());
        EXPECT_TRUE(Storey(*packed, 0, 0)->DrevinaMN()->IsPacked());
        EXPECT_EQ(dx::plantest::DumpRecordTree(packed.get()), expected);
    }
}

TEST_F(PackedRows, OffOrUnderAPartialReadTheBuilderPacksNothing)
{
    auto odd = Build(false);
    EXPECT_FALSE(Storey(*odd, 0, 0)->DrevinaMN()->IsPacked());
    EXPECT_EQ(Storey(*odd, 0, 0)->DrevinaMN()->Count(), 3);

    // A walk that reads some levels only: the species it reads are read
    // as the plan says, those it does not are not read at all.
    for (const bool species : {true, false}) {
        TPlanReadPlan plan = TPlanReadPlan::Nothing();
        plan.Level(TPlanLevel::Etaz).Column(TPlanLevel::Etaz, QStringLiteral("VEK"));
        if (species) plan.Level(TPlanLevel::Drevina).Column(TPlanLevel::Drevina, QStringLiteral("ZAST"));
        m_src.SetReadPlan(&plan);
        auto partial = Build(true);
        m_src.SetReadPlan(nullptr);
        TDrevinaMN* set = Storey(*partial, 0, 0)->DrevinaMN();
        EXPECT_FALSE(set->IsPacked());
        ASSERT_EQ(set->Count(), species ? 3 : 0);
        if (species) {
            EXPECT_EQ(set->At(0)->m_c.FZAST, 50);
        }
    }
}

}  // namespace
