// The balancing of stand groups' fixed areas to their stand's official
// area: the shares, the correction through the six largest parts, the
// fixed-area index, the tolerance and the stands set aside.
#include "gis/cadastre/forest/forestfixture_test.h"

#include "core/model/properties.h"
#include "gis/cadastre/forest/balancing.h"
#include "gis/geometry/multigeometry.h"

namespace {

class Balancing : public ForestToolsTest {
protected:
    // Stand 1A a with one stand group per drawn area (a strip 100 m high,
    // so w square metres are w / 100 m wide), side by side from x = 0;
    // official area in hectares on the stand's own shape around them when
    // given (index 3).
    Tgis_Porost* Stand(const std::vector<double>& drawn, double official, bool ownShape = true)
    {
        double x = 0;
        Tgis_Porost* stand = nullptr;
        for (size_t i = 0; i < drawn.size(); ++i) {
            Tgis_PorostniSkupina* g = model.CreateSkupina(
                1, 1, 1, QStringLiteral("A"), QStringLiteral("a"), QString::number(i + 1));
            g->SetGeometry(RectArea(x, 0, drawn[i] / 100.0, 100));
            x += drawn[i] / 100.0;
            stand = g->GetPorost();
        }
        if (!stand) stand = model.CreatePorost(1, 1, 1, QStringLiteral("A"), QStringLiteral("a"));
        if (ownShape) {
            TAreaElement* shape = RectArea(0, 0, std::max(x, 1.0), 100);
            shape->SetFixedArea(official);
            shape->SetFixedAreaIndex(3);
            stand->SetGeometry(shape);
        }
        return stand;
    }
    static std::vector<double> Fixed(Tgis_Porost* stand)
    {
        std::vector<double> out;
        for (int i = 0; i < stand->Items()->Count(); ++i)
            out.push_back(static_cast<Tgis_PorostniSkupina*>(stand->ItemAt(i))->GetVymera());
        return out;
    }
    static void ExpectFixed(Tgis_Porost* stand, const std::vector<double>& expected)
    {
        const std::vector<double> got = Fixed(stand);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-9) << "part " << i;
    }
    bool SetAside(TVyrovnani_ZAK_DET& tool, TElement* e) { return tool.OE()->IndexOf(e) >= 0; }
};

TEST_F(Balancing, SharesFollowTheDrawnAreasAndAddUpToTheOfficialArea)
{
    struct Case {
        std::vector<double> drawn;
        double official;
        std::vector<double> fixed;
    } cases[] = {
        {{3000, 3000, 4000}, 1.00, {0.30, 0.30, 0.40}},
        // 0.33 each leaves 0.01, which the shares do not reach: the largest
        // listed part takes it.
        {{1000, 1000, 1000}, 1.00, {0.34, 0.33, 0.33}},
        // 0.13 each is 0.04 too much: the six largest give 0.01 each back
        // and the first takes the 0.02 left over; the last two keep theirs.
        {{1250, 1250, 1250, 1250, 1250, 1250, 1250, 1250}, 1.00,
            {0.14, 0.12, 0.12, 0.12, 0.12, 0.12, 0.13, 0.13}},
        // 0.07, 0.20, 0.07 is 0.01 too much: the largest part, listed
        // first, gives it back.
        {{1000, 3000, 1000}, 0.33, {0.07, 0.19, 0.07}},
    };
    for (const Case& c : cases) {
        model.FreeAll();
        Tgis_Porost* stand = Stand(c.drawn, c.official);
        TVyrovnani_ZAK_DET tool;
        tool.ProcessPorost(stand);
        SCOPED_TRACE(c.official);
        ExpectFixed(stand, c.fixed);
        double sum = 0;
        for (double v : Fixed(stand)) sum += v;
        EXPECT_NEAR(sum, c.official, 1e-9);
        // The stand's index goes to every part.
        for (int i = 0; i < stand->Items()->Count(); ++i)
            EXPECT_EQ(static_cast<Tgis_PorostniSkupina*>(stand->ItemAt(i))->KVAL_P(), 3);
    }
}

TEST_F(Balancing, AStandOfNoOfficialAreaKeepsTheDrawnAreasOnlyWhenAsked)
{
    Tgis_Porost* stand = Stand({1234, 4321}, 0, false);
    TVyrovnani_ZAK_DET tool;
    tool.ProcessPorost(stand);
    ExpectFixed(stand, {0, 0});
    EXPECT_EQ(static_cast<Tgis_PorostniSkupina*>(stand->ItemAt(0))->KVAL_P(), 1);  // no shape of its own
    tool.SetPropertyStringByName("FillVymeraByPlocha", "True");
    tool.ProcessPorost(stand);
    // Without a shape the stand's official area is its stand groups' sum,
    // read before the first pass: 0 here.
    ExpectFixed(stand, {0.12, 0.43});
    model.FreeAll();
    stand = Stand({1234, 4321}, 0);
    tool.ProcessPorost(stand);
    ExpectFixed(stand, {0.12, 0.43});
}

TEST_F(Balancing, TheToleranceComparesLikeWithLike)
{
    // 1 ha allows 2.5 * 100 + 50 = 300 square metres either way.
    struct Case {
        double drawn;
        bool aside;
    } cases[] = {{10000, false}, {9700, false}, {10300, false}, {9690, true}, {10310, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(TVyrovnani_ZAK_DET::OutOfTolerance(1.0, c.drawn / 10000.0), c.aside) << c.drawn;
        model.FreeAll();
        Tgis_Porost* stand = Stand({c.drawn / 2, c.drawn / 2}, 1.0);
        TVyrovnani_ZAK_DET tool;
        tool.ProcessPorost(stand);
        EXPECT_EQ(SetAside(tool, stand), c.aside) << c.drawn;
        // Balanced either way.
        ExpectFixed(stand, {0.50, 0.50});
    }
}

TEST_F(Balancing, TheModelIsWalkedStandByStand)
{
    Tgis_Porost* first = Stand({3000, 3000, 4000}, 1.0);
    Tgis_Porost* empty = model.CreatePorost(1, 1, 1, QStringLiteral("A"), QStringLiteral("b"));
    Tgis_PorostniSkupina* other
        = model.CreateSkupina(1, 1, 2, QStringLiteral("B"), QStringLiteral("c"), QStringLiteral("1"));
    other->SetGeometry(RectArea(500, 0, 50, 100));
    TAreaElement* otherShape = RectArea(500, 0, 50, 100);
    otherShape->SetFixedArea(0.47);
    other->GetPorost()->SetGeometry(otherShape);
    TVyrovnani_ZAK_DET tool;
    EXPECT_EQ(tool.aDigit, 0);
    tool.SetInput(&model);
    tool.DoIt();
    EXPECT_EQ(tool.GetPropertyStringByName("aDigit"), "-2");
    ExpectFixed(first, {0.30, 0.30, 0.40});
    ExpectFixed(other->GetPorost(), {0.47});
    // The stand without stand groups is set aside, the others are not.
    ASSERT_EQ(tool.Output(), tool.OE());
    EXPECT_EQ(tool.OE()->GetName(), "OE");
    EXPECT_TRUE(SetAside(tool, empty));
    EXPECT_FALSE(SetAside(tool, first));
    tool.SetInput(nullptr);
}

TEST_F(Balancing, TheWalkShowsTheFirstAndTheLastStandAndFewBetween)
{
    // 300 stands of one stand group each: compartments 1 to 3, each of
    // sub-compartments A to J, each of stands a to j.
    QStringList all;
    for (int odd = 1; odd <= 3; ++odd)
        for (int d = 0; d < 10; ++d)
            for (int p = 0; p < 10; ++p) {
                const QString dil(QChar(u'A' + d)), por(QChar(u'a' + p));
                Tgis_PorostniSkupina* g = model.CreateSkupina(1, 1, odd, dil, por, QStringLiteral("1"));
                g->SetGeometry(RectArea(1000.0 * d + 100.0 * p, 1000.0 * odd, 50, 50));
                all << QString::fromUtf8("vyrovnání:1-%1-%2-%3").arg(odd).arg(dil, por);
            }
    QStringList texts;
    int ends = 0;
    SetApplicationMessageHook([&](TWinMsg& w, bool& handled) {
        if (w.message != WM_KAVRAMESSAGE || w.wParam != KAVRAMESSAGE_WPARAM) return;
        TKavraMessage* m = w.lParam;
        if (auto* t = dynamic_cast<TKavraTextMessage*>(m); t && m->Message == tm_ProgressText)
            texts << t->Text;
        if (m->Message == tm_EndProgress) ++ends;
        if (TElement* r = m->Receiver()) r->HandleMessage(m, handled);
        delete m;
    });
    struct TUnhook {
        ~TUnhook() { SetApplicationMessageHook(nullptr); }
    } unhook;
    TVyrovnani_ZAK_DET tool;
    tool.SetInput(&model);
    tool.DoIt();
    DrainEngineMessages();
    tool.SetInput(nullptr);
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts.front(), all.front());
    // The last stand is shown before the progress ends, whatever the time.
    EXPECT_EQ(texts.back(), all.back());
    EXPECT_EQ(ends, 1);
    // In the walk's order, each stand at most once, and far fewer texts than
    // stands (one every 50 ms at the most).
    qsizetype at = -1;
    for (const QString& t : texts) {
        const qsizetype k = all.indexOf(t);
        EXPECT_GT(k, at) << t.toStdString();
        at = k;
    }
    EXPECT_LT(texts.size(), 100);
}

TEST_F(Balancing, ByGeometryEachPartOfTheStandIsBalancedOnItsOwn)
{
    // Two parts of the stand's shape, 0.50 and 0.30 ha official, each with
    // two stand groups drawn inside it.
    Tgis_Porost* stand = Stand({2500, 2500, 1000, 2000}, 0, false);
    TAreaElement* left = RectArea(0, 0, 50, 100);
    left->SetFixedArea(0.50);
    left->SetFixedAreaIndex(2);
    TAreaElement* right = RectArea(50, 0, 30, 100);
    right->SetFixedArea(0.30);
    right->SetFixedAreaIndex(4);
    stand->SetGeometry(left);
    stand->AddGeometry(right);
    ASSERT_NE(dynamic_cast<TMultiAreaElement*>(stand->GetGeometry()), nullptr);
    TVyrovnani_ZAK_DET tool;
    tool.SetPropertyStringByName("ByGeometry", "True");
    tool.ProcessPorostByGeometry(stand);
    ExpectFixed(stand, {0.25, 0.25, 0.10, 0.20});
    EXPECT_EQ(static_cast<Tgis_PorostniSkupina*>(stand->ItemAt(0))->KVAL_P(), 2);
    EXPECT_EQ(static_cast<Tgis_PorostniSkupina*>(stand->ItemAt(3))->KVAL_P(), 4);
    EXPECT_FALSE(SetAside(tool, left));
    EXPECT_FALSE(SetAside(tool, right));
}

}  // namespace
