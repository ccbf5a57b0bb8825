// Compartments read from plan text files (the sample unit's copies in the
// exchange files and in LHP 160 files) read as stored.
#include "forest/storage/plan/planfiles.h"

#include "forest/unit/unitfixture_test.h"

#include <functional>

namespace {

class PlanFilesUnit : public SampleUnitTest, public ::testing::WithParamInterface<bool> {
protected:
    // The data folder of the copy of the kind asked.
    QString Data() { return GetParam() ? Copy160(QStringLiteral("G")) : CopyFst(QStringLiteral("F")); }
};

// Every record below the compartment, depth first.
void EachRecord(TObecnyLesniPrvek& e, const std::function<void(TObecnyLesniPrvek&)>& f)
{
    for (int i = 0; i < e.Count(); ++i)
        if (auto* r = dynamic_cast<TObecnyLesniPrvek*>(e.Get(i))) {
            if (!dynamic_cast<TLesniMnozina*>(r)) f(*r);
            EachRecord(*r, f);
        }
}

TEST_P(PlanFilesUnit, EveryCompartmentReadsAsStored)
{
    auto u = Open(Data());
    ASSERT_EQ(u->TypDatLHP(), GetParam() ? LHP160 : IsKvo99a);
    int walked = 0, records = 0;
    auto check = [&](TOddeleni* c) {
        ASSERT_TRUE(c);
        EXPECT_FALSE(c->BylEditovanNeboNoveVytvorenRekurz()) << c->ODD();
        EXPECT_EQ(c->Puvodni_oznaceni(), QString::number(c->ODD()));
        EachRecord(*c, [&](TObecnyLesniPrvek& r) {
            ++records;
            EXPECT_FALSE(r.BylNoveVytvoren()) << c->ODD() << " " << r.GetName().toStdString();
            EXPECT_FALSE(r.BylEditovan()) << c->ODD() << " " << r.GetName().toStdString();
            if (auto* stand = dynamic_cast<TPorost*>(&r)) {
                EXPECT_EQ(stand->Puvodni_oznaceni(), stand->POR());
            }
        });
    };
    for (;;) {
        check(u->LHC()->Oddeleni());
        ++walked;
        if (u->KonecOddeleni() || walked > 1000) break;
        u->nactiOddeleni();
    }
    EXPECT_EQ(walked, StoredCount());
    EXPECT_GT(records, walked);
    // Read by number too.
    check(u->OddeleniDleCisla1(17));
    EXPECT_EQ(Messages(), 0) << m_ui.texts(dx::ui::Interaction::Kind::Message).join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlanFilesUnit, ::testing::Values(false, true),
    [](const auto& info) { return info.param ? std::string("Lhp160") : std::string("Exchange"); });

}  // namespace
