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

namespace {

class TidyForestModel : public ForestToolsTest {
protected:
    // The names of the sub-compartments of compartment 1/1/1 and, after a
    // colon, of the stands in each.
    QStringList Names()
    {
        QStringList out;
        model.SetActualLHC(nullptr);
        Tgis_LHC* lhc = model.GetLHCCislo(1);
        Tgis_LS* ls = lhc ? model.GetLSCislo(1) : nullptr;
        Tgis_Oddeleni* odd = ls ? model.GetOddeleniCislo(1) : nullptr;
        for (int s = 0; odd && !odd->NoItems() && s < odd->Items()->Count(); ++s) {
            auto* dilec = static_cast<Tgis_Dilec*>(odd->ItemAt(s));
            QStringList stands;
            for (int p = 0; !dilec->NoItems() && p < dilec->Items()->Count(); ++p)
                stands << dilec->ItemAt(p)->GetName() + QLatin1Char('=')
                        + QString::number(static_cast<Tgis_Porost*>(dilec->ItemAt(p))->NoItems()
                                ? 0
                                : static_cast<Tgis_Porost*>(dilec->ItemAt(p))->Items()->Count());
            out << dilec->GetName() + QLatin1Char(':') + stands.join(QLatin1Char(','));
        }
        return out;
    }
};

TEST_F(TidyForestModel, NamesBecomeOneLetterAndDuplicatesMergeIntoTheFirst)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> made;  // sub-compartment, stand
        QStringList names;
        int duplicates;
    } cases[] = {
        // " A" is the first "a" once both are one letter; its stand b joins.
        {{{"a", "a"}, {" A", "b"}, {"B", "a"}}, {"A:a=1,b=1", "B:a=1"}, 1},
        // Names that do not start with a letter, or are only blanks, fall
        // back.
        {{{"1", "2"}, {"  ", " B x"}}, {"A:a=1,b=1"}, 1},
        // Stands of one letter in two cases are one stand, their groups
        // together.
        {{{"C", "a"}, {"C", "A"}}, {"C:a=2"}, 2},
    };
    for (const Case& c : cases) {
        model.FreeAll();
        int n = 0;
        for (auto [dilec, stand] : c.made) {
            // Each stand group gets a shape so that none counts as empty.
            model.SetActualLHC(nullptr);
            model.CreateLHCCislo(1);
            model.CreateLSCislo(1);
            Tgis_Oddeleni* odd = model.CreateOddeleniCislo(1);
            // Duplicate names are made directly: the get-or-create finds
            // the first one.
            odd->CheckItems();
            auto* d = static_cast<Tgis_Dilec*>(odd->CreateItemName(QString::fromUtf8(dilec)));
            d->CheckItems();
            auto* p = static_cast<Tgis_Porost*>(d->CreateItemName(QString::fromUtf8(stand)));
            p->CheckItems();
            ++n;
            p->CreateItemName(QString::number(n))->SetGeometry(RectArea(n * 10, 0, 5, 5));
        }
        TSolveForestModelMishMash tool;
        tool.SetForestModel(&model);
        tool.SilentMode = true;
        tool.DoIt();
        SCOPED_TRACE(c.names.join(QLatin1Char(';')).toStdString());
        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(tool.Error, c.duplicates);
        EXPECT_EQ(tool.EmptyUnits, 0);
    }
}

TEST_F(TidyForestModel, EmptyUnitsAreFreedAndSurvivorsEnteredInTheirLayers)
{
    // 1/1/1 A a: one stand group with a shape, one without; B b: a stand
    // group without a shape only; C c: a stand without stand groups that
    // has a shape of its own.
    Tgis_PorostniSkupina* kept
        = model.CreateSkupina(1, 1, 1, QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("1"));
    kept->SetGeometry(RectArea(0, 0, 5, 5));
    model.CreateSkupina(1, 1, 1, QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("2"));
    model.CreateSkupina(1, 1, 1, QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("1"));
    Tgis_Porost* drawn = model.CreatePorost(1, 1, 1, QStringLiteral("C"), QStringLiteral("c"));
    drawn->SetGeometry(RectArea(20, 0, 5, 5));
    TRectEntity zak, det;
    TSolveForestModelMishMash tool;
    tool.SetForestModel(&model);
    tool.FreeEmptyItems = true;
    tool.SetZAKAreas(&zak);
    tool.SetDETAreas(&det);
    tool.DoIt();
    // Gone: stand group 2 of a, stand group 1 of b, stand b, sub-compartment B.
    EXPECT_EQ(tool.EmptyUnits, 4);
    EXPECT_EQ(tool.Error, 0);
    EXPECT_EQ(Names(), QStringList({QStringLiteral("A:a=1"), QStringLiteral("C:c=0")}));
    EXPECT_EQ(det.Count(), 1);
    EXPECT_EQ(det.Get(0), kept);
    EXPECT_EQ(zak.Count(), 1);
    EXPECT_EQ(zak.Get(0), drawn);
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message).last(),
        QStringLiteral("V modelu LHC bylo odstraněno 0 duplicit a myšmašů a 4 prázdných jednotek"));
    zak.RemoveElement(drawn);
    det.RemoveElement(kept);
}

}  // namespace

namespace {

class CopyForestSelection : public ForestToolsTest {
protected:
    void TearDown() override
    {
        DrainEngineMessages();
        for (TEntity* e :
            {static_cast<TEntity*>(&select), static_cast<TEntity*>(&det), static_cast<TEntity*>(&zak)})
            while (e->Count() > 0) e->RemoveElementIndex(e->Count() - 1);
        target.FreeAll();
        ForestToolsTest::TearDown();
    }
    // Stand 3/1/5 B c of unit "Lesy" with its own shape and two stand
    // groups of shapes 100 and 200 square metres.
    Tgis_Porost* Stand()
    {
        Tgis_PorostniSkupina* g1
            = model.CreateSkupina(3, 1, 5, QStringLiteral("B"), QStringLiteral("c"), QStringLiteral("1"));
        g1->SetGeometry(RectArea(0, 0, 10, 10));
        g1->VEK_ST = 7;
        Tgis_PorostniSkupina* g2
            = model.CreateSkupina(3, 1, 5, QStringLiteral("B"), QStringLiteral("c"), QStringLiteral("2"));
        g2->SetGeometry(RectArea(10, 0, 20, 10));
        Tgis_Porost* stand = g1->GetPorost();
        stand->SetGeometry(RectArea(0, 0, 30, 10));
        stand->KATS = QStringLiteral("H,L");
        stand->Barva = 4;
        stand->GetLHC()->Nazev = QStringLiteral("Lesy");
        return stand;
    }
    Tgis_ForestModel target;
    TRectEntity select, det, zak;
};

TEST_F(CopyForestSelection, SelectedStandsAreCopiedIntoUnitsOfTheTargetsOwn)
{
    Tgis_Porost* stand = Stand();
    select.AddElement(stand);
    TDuplicateForestModelForSelect tool;
    tool.SetForestModel(&target);
    tool.SetSelect(&select);
    tool.SetDETAreas(&det);
    tool.SetZAKAreas(&zak);
    tool.SelectIsZAK = true;
    tool.DoIt();
    EXPECT_EQ(tool.Error, 0);
    Tgis_Porost* copy = target.CreatePorost(3, 1, 5, QStringLiteral("B"), QStringLiteral("c"));
    ASSERT_NE(copy, stand);
    EXPECT_EQ(copy->GetLHC()->Nazev, QStringLiteral("Lesy"));
    EXPECT_EQ(copy->KATS, QStringLiteral("H,L"));
    EXPECT_EQ(copy->Barva, 4);
    ASSERT_EQ(copy->Items()->Count(), 2);
    EXPECT_EQ(static_cast<Tgis_PorostniSkupina*>(copy->ItemAt(0))->VEK_ST, 7);
    // No unit of the copy is held by the source model; the shapes are the
    // source's.
    EXPECT_NE(copy->GetDilec(), stand->GetDilec());
    EXPECT_EQ(copy->GetDilec()->GetOwnersCount(), 1);
    EXPECT_EQ(copy->GetOddeleni()->GetOwnersCount(), 1);
    ASSERT_FALSE(copy->NoGeometry());
    EXPECT_DOUBLE_EQ(static_cast<TAreaElement*>(copy->GetGeometry())->Area(), 300.0);
    for (int i = 0; i < 2; ++i) {
        auto* g = static_cast<Tgis_PorostniSkupina*>(copy->ItemAt(i));
        auto* source = static_cast<Tgis_PorostniSkupina*>(stand->ItemAt(i));
        EXPECT_EQ(g->GetName(), source->GetName());
        EXPECT_NE(g, source);
        EXPECT_DOUBLE_EQ(g->GetPlocha(), source->GetPlocha());
    }
    EXPECT_EQ(det.Count(), 2);
    EXPECT_EQ(zak.Count(), 1);
    EXPECT_EQ(zak.Get(0), copy);
}

TEST_F(CopyForestSelection, AWrongSelectionOrTargetStopsWithItsError)
{
    Tgis_Porost* stand = Stand();
    auto* notUnit = new TRectEntity();
    struct Case {
        Tgis_ForestModel* to;
        TElement* selected;
        bool zakMode;
        int error;
        const char* text;
    } cases[] = {
        {nullptr, stand, true, 1, "Chybí Forest Model!"},
        {&target, notUnit, true, 2, "ForestModel neznámý typ výběru!"},
        {&target, stand->ItemAt(0), true, 3, "FM por Chybný typ výběru!"},
        {&target, stand, false, 3, "FM psk Chybný typ výběru!"},
        {&model, stand, true, 4, "Pokoušíte se duplikovat model LHC do sebe sama!"},
    };
    for (const Case& c : cases) {
        select.AddElement(c.selected);
        TDuplicateForestModelForSelect tool;
        tool.SetForestModel(c.to);
        tool.SetSelect(&select);
        tool.SelectIsZAK = c.zakMode;
        tool.DoIt();
        select.RemoveElement(c.selected);
        EXPECT_EQ(tool.Error, c.error) << c.text;
        EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message).last(), QString::fromUtf8(c.text));
        EXPECT_EQ(target.Count(), 0) << c.text;
        EXPECT_EQ(stand->Items()->Count(), 2);
    }
    delete notUnit;
}

}  // namespace

namespace {

class ForestConnection : public ForestToolsTest {
protected:
    void SetUp() override
    {
        ForestToolsTest::SetUp();
        // Stands a (0..10) and b (10..20) of 1/1/1 A drawn; the detail
        // stand groups come in under stand c of sub-compartment Z.
        for (auto [name, x] : {std::pair {"a", 0.0}, std::pair {"b", 10.0}})
            model.CreatePorost(1, 1, 1, QStringLiteral("A"), QString::fromUtf8(name))
                ->SetGeometry(RectArea(x, 0, 10, 10));
    }
    void TearDown() override
    {
        while (det.Count() > 0) det.RemoveElementIndex(det.Count() - 1);
        ForestToolsTest::TearDown();
    }
    Tgis_PorostniSkupina* Detail(const char* name, std::vector<TAreaElement*> parts)
    {
        Tgis_PorostniSkupina* g
            = model.CreateSkupina(1, 1, 1, QStringLiteral("Z"), QStringLiteral("c"), QString::fromUtf8(name));
        if (parts.size() == 1) {
            g->SetGeometry(parts.front());
        } else {
            auto* multi = new TMultiAreaElement();
            for (TAreaElement* a : parts) multi->AddElement(a);
            g->SetGeometry(multi);
        }
        det.AddElement(g);
        return g;
    }
    TRectEntity det;
};

TEST_F(ForestConnection, StandGroupsMoveUnderTheStandTheyLieInAndStraysAreListed)
{
    Tgis_PorostniSkupina* inB = Detail("1", {RectArea(12, 2, 3, 3)});
    Tgis_PorostniSkupina* across = Detail("2", {RectArea(2, 2, 3, 3), RectArea(14, 2, 3, 3)});
    Tgis_PorostniSkupina* outside = Detail("3", {RectArea(50, 50, 3, 3)});
    Tgis_Porost* a = model.CreatePorost(1, 1, 1, QStringLiteral("A"), QStringLiteral("a"));
    Tgis_Porost* b = model.CreatePorost(1, 1, 1, QStringLiteral("A"), QStringLiteral("b"));
    Tgis_Porost* c = inB->GetPorost();

    TCheckForestConnection tool;
    tool.SetDetLayer(&det);
    tool.SetForestModel(&model);
    tool.DoIt();
    EXPECT_EQ(inB->GetPorost(), b);
    EXPECT_EQ(across->GetPorost(), a) << "the first part decides";
    EXPECT_EQ(outside->GetPorost(), c);
    EXPECT_EQ(tool.Output(), tool.Errors());
    EXPECT_EQ(tool.Errors()->GetName(), QStringLiteral("Chyby propojení DETailu na ZAK"));
    ASSERT_EQ(tool.Several()->Count(), 1);
    EXPECT_EQ(tool.Several()->Get(0), across);
    ASSERT_EQ(tool.Missing()->Count(), 1);
    EXPECT_EQ(tool.Missing()->Get(0), outside);
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message).last(),
        QStringLiteral("Hotovo, 3 ploch aktualizováno, 1 porostů nenalezeno, 1por.sk ve více porostech"));

    // With FixPorost a stand group keeps its stand's letter, in the
    // sub-compartment of the stand it lies in.
    Tgis_PorostniSkupina* fixed = Detail("4", {RectArea(3, 6, 2, 2)});
    det.RemoveElement(inB);
    det.RemoveElement(across);
    det.RemoveElement(outside);
    TCheckForestConnection fix;
    fix.SetDetLayer(&det);
    fix.SetForestModel(&model);
    fix.FixPorost = true;
    fix.DoIt();
    ASSERT_NE(fixed->GetPorost(), nullptr);
    EXPECT_EQ(fixed->GetPorost()->GetName(), QStringLiteral("c"));
    EXPECT_EQ(fixed->GetPorost()->GetDilec(), a->GetDilec());

    TCheckForestConnection none;
    none.DoIt();
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message).last(),
        QStringLiteral("Není nastavena vrstva ploch DETailu"));
}

}  // namespace
