// A unit walked with the species kept packed until touched: every
// compartment of the sample unit reads as it reads with every record made
// at once.
#include "forest/unit/unitfixture_test.h"

#include "forest/storage/plan/packedrows.h"
#include "forest/storage/plan/recorddump_test.h"

namespace {

class PackingScope {
public:
    explicit PackingScope(bool on) : m_was(PlanPacking()) { SetPlanPacking(on); }
    ~PackingScope() { SetPlanPacking(m_was); }

private:
    bool m_was;
};

class PackedWalk : public SampleUnitTest {
protected:
    struct TWalk {
        QStringList dumps;
        QStringList said;
        int packedSets = 0;  // species sets still packed when each compartment was read
    };

    // Every compartment from the first to the end, each dumped whole after
    // the walk has read it; what the user was told while reading (not
    // what reading every value of the dump tells).
    TWalk WalkAll(const QString& folder, bool packed)
    {
        const PackingScope scope(packed);
        TWalk w;
        m_ui.clear();
        auto u = Open(folder);
        for (int guard = 0; guard < 10000; ++guard) {
            TOddeleni* odd = u->LHC()->Oddeleni();
            if (!odd) break;
            for (const auto& i : m_ui.interactions()) w.said << i.text;
            w.packedSets += CountPacked(*odd);
            w.dumps << dx::plantest::DumpRecordTree(odd, true);
            m_ui.clear();
            if (u->KonecOddeleni()) break;
            u->nactiOddeleni();
        }
        return w;
    }
    static int CountPacked(TOddeleni& odd)
    {
        int n = 0;
        for (int i = 0; i < odd.DilecMN()->Count(); ++i)
            for (int j = 0; j < odd.DilecMN()->At(i)->PorostMN()->Count(); ++j) {
                TPorost* p = odd.DilecMN()->At(i)->PorostMN()->At(j);
                for (int k = 0; k < p->PorostniSkupinaMN()->Count(); ++k) {
                    TEtazMN* storeys = p->PorostniSkupinaMN()->At(k)->EtazMN();
                    for (int l = 0; l < storeys->Count(); ++l) n += storeys->At(l)->DrevinaMN()->IsPacked();
                }
            }
        return n;
    }
};

TEST_F(PackedWalk, TheSQLiteUnitReadsTheSameRecordsPackedOrNot)
{
    const QString folder = LiteData();
    // What is told once per program is told in this first walk.
    WalkAll(folder, false);
    const TWalk direct = WalkAll(folder, false);
    ASSERT_GT(direct.dumps.size(), 1);
    EXPECT_EQ(direct.packedSets, 0);
    const qint64 before = PlanPackedUnpacks();
    const TWalk packed = WalkAll(folder, true);
    EXPECT_EQ(packed.said, direct.said);
    ASSERT_EQ(packed.dumps.size(), direct.dumps.size());
    for (int i = 0; i < direct.dumps.size(); ++i) EXPECT_EQ(packed.dumps[i], direct.dumps[i]) << i;
    // The walk itself made none of them: the dumps did.
    EXPECT_GT(packed.packedSets, 0);
    EXPECT_EQ(PlanPackedUnpacks() - before, packed.packedSets);
}

// The kinds whose format reads its own rows at the species (notes,
// proposals) or whose rows are made from text keep every record made at once.
TEST_F(PackedWalk, OtherKindsPackNothing)
{
    const PackingScope scope(true);
    for (const QString& folder :
        {CopyP98(QStringLiteral("P")), CopyFst(QStringLiteral("F")), Copy160(QStringLiteral("H"))}) {
        SCOPED_TRACE(folder.toStdString());
        auto u = Open(folder);
        int compartments = 0;
        for (int guard = 0; guard < 10000; ++guard) {
            TOddeleni* odd = u->LHC()->Oddeleni();
            if (!odd) break;
            ++compartments;
            EXPECT_EQ(CountPacked(*odd), 0);
            if (u->KonecOddeleni()) break;
            u->nactiOddeleni();
        }
        EXPECT_GT(compartments, 1);
    }
}

}  // namespace
