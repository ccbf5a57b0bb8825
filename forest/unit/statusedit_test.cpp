// A stand's special statuses replaced through the status set (as the grid's
// status field and the fill-ins do), saved and read back on copies of both
// sample units: the old rows are deleted, not read back beside the new ones.
#include "forest/unit/unitfixture_test.h"

#include "forest/records/categories.h"

namespace {

// The first stand of the held compartment that has a status row.
TPorost* StandWithStatus(TLesniCelek& u)
{
    for (int i = 0; i < 40 && !u.KonecOddeleni(); ++i) {
        TOddeleni* o = u.LHC()->Oddeleni();
        for (int d = 0; o && d < o->DilecMN()->Count(); ++d)
            for (int p = 0; p < o->DilecMN()->At(d)->PorostMN()->Count(); ++p) {
                TPorost* stand = o->DilecMN()->At(d)->PorostMN()->At(p);
                if (stand->ZvlStMn()->Count() > 0 && stand->ZvlStMn()->At(0)->RId() >= 0) return stand;
            }
        u.nactiOddeleni();
    }
    return nullptr;
}

class StatusEditTest : public SampleUnitTest, public ::testing::WithParamInterface<bool> { };

TEST_P(StatusEditTest, ReplacedStatusesAreDeletedBySave)
{
    const bool lite = GetParam();
    const QString folder = lite ? LiteData() : CopyP98(QStringLiteral("P"));
    auto u = Open(folder);
    TPorost* stand = StandWithStatus(*u);
    ASSERT_NE(stand, nullptr);
    const int odd = stand->OwnerDilec()->OwnerOddeleni()->ODD();
    const QString dil = stand->OwnerDilec()->DIL();
    const QString por = stand->POR();
    const qint32 standId = stand->RId();
    ASSERT_GT(stand->ZvlStMn()->Count(), 0);

    stand->ZvlStMn()->SetNovaZvlStVcetnePrekryvu(QStringLiteral("7"));
    stand->OwnerDilec()->OwnerOddeleni()->NastavBylEditovan();
    ASSERT_TRUE(u->UlozZnovuOddeleni(u->LHC()->Oddeleni()));
    u.reset();

    if (lite) {
        EXPECT_EQ(
            Sqlite3(LitePlan(), QStringLiteral("select ZVL_STATUT from ZvlSt where VAZBA = %1").arg(standId)),
            QStringList {QStringLiteral("7")});
    }
    auto again = Open(folder);
    TOddeleni* o = again->OddeleniDleCisla1(odd);
    ASSERT_NE(o, nullptr);
    TDilec* d = o->DilecJmenem(dil);
    ASSERT_NE(d, nullptr);
    TPorost* back = d->PorostJmenem(por);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ZvlStMn()->ZvlStVcetnePrekryvu(), QStringLiteral("7"));
}

INSTANTIATE_TEST_SUITE_P(BothStorages, StatusEditTest, ::testing::Values(true, false),
    [](const auto& info) { return info.param ? std::string("Sqlite") : std::string("Paradox98"); });

}  // namespace
