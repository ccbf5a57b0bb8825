// Joining forest-unit models: where the sub-compartments of the source land
// in the target, and that each ends in one model only.
#include "gis/cadastre/forest/forestfixture_test.h"

#include "gis/cadastre/forest/forestjoin.h"

namespace {

class JoinForestModels : public ForestToolsTest {
protected:
    void TearDown() override
    {
        DrainEngineMessages();
        source.FreeAll();
        ForestToolsTest::TearDown();
    }
    // "unit/district/compartment/sub-compartment/stands" of every
    // sub-compartment of a model.
    static QStringList Tree(Tgis_ForestModel& m)
    {
        QStringList out;
        for (int u = 0; u < m.Count(); ++u) {
            auto* lhc = static_cast<Tgis_LHC*>(m.Get(u));
            for (int d = 0; !lhc->NoItems() && d < lhc->Items()->Count(); ++d) {
                auto* ls = static_cast<Tgis_LS*>(lhc->ItemAt(d));
                for (int o = 0; !ls->NoItems() && o < ls->Items()->Count(); ++o) {
                    auto* odd = static_cast<Tgis_Oddeleni*>(ls->ItemAt(o));
                    for (int s = 0; !odd->NoItems() && s < odd->Items()->Count(); ++s) {
                        auto* dilec = static_cast<Tgis_Dilec*>(odd->ItemAt(s));
                        QStringList stands;
                        for (int p = 0; !dilec->NoItems() && p < dilec->Items()->Count(); ++p)
                            stands << dilec->ItemAt(p)->GetName();
                        out << QStringList {lhc->GetName(), ls->GetName(), odd->GetName(), dilec->GetName(),
                            stands.join(QLatin1Char(','))}
                                   .join(QLatin1Char('/'));
                    }
                }
            }
        }
        return out;
    }
    Tgis_ForestModel source;
};

TEST_F(JoinForestModels, SubCompartmentsMoveIntoTheTargetAndBelongToItAlone)
{
    // Target: unit 7 with 1/1/5 A. Source: units 1 and 2 with sub-compartments
    // under compartment 5 (one of the same name A) and 6.
    model.CreateSkupina(7, 1, 5, QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("1"));
    source.CreateSkupina(1, 1, 5, QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("1"));
    source.CreateSkupina(1, 1, 6, QStringLiteral("C"), QStringLiteral("a"), QStringLiteral("1"));
    source.CreateSkupina(2, 3, 6, QStringLiteral("D"), QStringLiteral("c"), QStringLiteral("1"));
    TJoinForestModel tool;
    tool.SetForestModel(&model);
    tool.SetForestModel1(&source);
    tool.DoIt();
    EXPECT_EQ(tool.Moved, 3);
    // Without the unit check everything lands in the target's first unit;
    // the A that came in stays beside the target's own A.
    EXPECT_EQ(Tree(model),
        QStringList({QStringLiteral("7/1/5/A/a"), QStringLiteral("7/1/5/A/b"), QStringLiteral("7/1/6/C/a"),
            QStringLiteral("7/3/6/D/c")}));
    EXPECT_EQ(Tree(source), QStringList());
    // Each sub-compartment is held by one compartment, and its stands and
    // stand groups find their way up to the target's units.
    for (int u = 0; u < model.Count(); ++u) {
        auto* lhc = static_cast<Tgis_LHC*>(model.Get(u));
        for (int d = 0; d < lhc->Items()->Count(); ++d) {
            auto* ls = static_cast<Tgis_LS*>(lhc->ItemAt(d));
            for (int o = 0; o < ls->Items()->Count(); ++o) {
                auto* odd = static_cast<Tgis_Oddeleni*>(ls->ItemAt(o));
                for (int s = 0; s < odd->Items()->Count(); ++s) {
                    auto* dilec = static_cast<Tgis_Dilec*>(odd->ItemAt(s));
                    EXPECT_EQ(dilec->GetOwnersCount(), 1) << dilec->GetName().toStdString();
                    EXPECT_EQ(dilec->GetOddeleni(), odd);
                    auto* stand = static_cast<Tgis_Porost*>(dilec->ItemAt(0));
                    EXPECT_EQ(stand->GetLHC(), lhc);
                }
            }
        }
    }

    // With the unit check, units keep their numbers.
    Tgis_ForestModel other;
    other.CreateSkupina(2, 1, 1, QStringLiteral("E"), QStringLiteral("a"), QStringLiteral("1"));
    TJoinForestModel byNumber;
    byNumber.SetForestModel(&model);
    byNumber.SetForestModel1(&other);
    byNumber.CHeckLHCNumber = true;
    byNumber.DoIt();
    EXPECT_TRUE(Tree(model).contains(QStringLiteral("2/1/1/E/a")));
    EXPECT_EQ(Tree(other), QStringList());
    other.FreeAll();

    // Without the source: a message, nothing moved.
    TJoinForestModel none;
    none.SetForestModel(&model);
    none.DoIt();
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message).last(),
        QStringLiteral("Chybí jeden z modelů LHC pro spojení!"));
    EXPECT_EQ(none.Moved, 0);
}

}  // namespace
