// A record grid over a set whose records are kept packed until touched
// shows the rows the set has once they are made.
#include "gui/grids/gridfixture_test.h"

namespace {

// The records the fixture's set holds, made when the set is first touched.
class TPackedThree : public TPackedRecords {
public:
    int* unpacks;
    explicit TPackedThree(int* count) : unpacks(count) { }
    void Unpack(TEntity& owner) override
    {
        ++*unpacks;
        auto& set = dynamic_cast<TDrevinaMN&>(owner);
        for (const char* zkr : {"SM", "BK", "JD"}) {
            set.SetNovyPrvekVzdy(QString::fromLatin1(zkr));
            static_cast<TDrevina*>(set.AktualniPrvek())->SetDR_ZKR(QString::fromLatin1(zkr));
        }
        if (firstCurrent) set.nastavAktualniNaPrvni();
    }
};

using PackedGrid = GridWorld;

TEST_F(PackedGrid, ShowsTheRowsOfAPackedSet)
{
    auto shown = [&] {
        QStringList rows;
        for (int r = 0; r < grid->RowCount(); ++r)
            for (int c = 0; c < 4; ++c) rows << grid->CellText(c, r);
        return rows;
    };
    const QStringList expected = shown();
    const int current = grid->LRow();

    int unpacks = 0;
    auto packed = std::make_unique<TDrevinaMN>();
    packed->SetPackedChildren(std::make_unique<TPackedThree>(&unpacks));
    ASSERT_TRUE(packed->IsPacked());
    grid->SetObLesMN(packed.get());
    grid->MnozinuDoGriduAVlastnosti();
    EXPECT_EQ(unpacks, 1);
    EXPECT_FALSE(packed->IsPacked());
    EXPECT_EQ(shown(), expected);
    EXPECT_EQ(grid->LRow(), current);
    grid->SetObLesMN(set);
}

}  // namespace
