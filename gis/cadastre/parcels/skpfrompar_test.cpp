// The parcel groups made anew from the parts: the keys, the numbering, the
// reference areas, the excluded parts and the messages of a run that
// cannot start; and the groups of the sample owners' parcel model.
#include "gis/cadastre/parcels/skpfrompar.h"

#include "core/model/messages.h"
#include "core/registration.h"
#include "core/tools/world.h"
#include "forest/unit/unitfixture_test.h"
#include "gis/cadastre/parcels/registration.h"
#include "gis/cadastre/parcels/unitparcels.h"
#include "gis/geometry/area.h"
#include "gis/geometry/rectentity.h"
#include "gis/index/qtree.h"
#include "gis/units/parcels.h"
#include "gis/units/registration.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace {

// A square of that side from (x, y), its label point in the middle.
TAreaElement* Square(double x, double y, double side)
{
    // The ring is closed by repeating the first corner, and the rectangle is recalculated once the
    // corners are in. Square(20, 0, 10) covers x 20 to 30 and y 0 to 10, with its label point at
    // (25, 5).
    auto* a = new TAreaElement();
    a->SetCoords({{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}, {x, y}});
    a->RecalculateRect();
    a->SetAbsRefX(x + side / 2);
    a->SetAbsRefY(y + side / 2);
    return a;
}

// Group number, comment and the names of its parts, one line a group in
// the area's order.
QStringList GroupsOf(Tgis_Katastr* k)
{
    QStringList out;
    Tgis_SkupinyParcel* groups = k->SkupinyParcel();
    for (int i = 0; groups && i < groups->Count(); ++i) {
        auto* g = static_cast<Tgis_SkupinaParcel*>(groups->Get(i));
        QStringList parts;
        // A group can hold its parts in two ways: through whole parcels, whose parts are listed
        // here, and as single parts in ParCasti, read by the next loop. Both are needed to see
        // every part of the group.
        for (int p = 0; g->Parcely() && p < g->Parcely()->Count(); ++p) {
            auto* parcel = static_cast<Tgis_Parcela*>(g->Parcely()->Get(p));
            for (int c = 0; c < parcel->PartCount(); ++c) parts << parcel->Part(c)->aID;
        }
        for (int p = 0; g->ParCasti() && p < g->ParCasti()->Count(); ++p)
            parts << static_cast<Tgis_ParcelaCast*>(g->ParCasti()->Get(p))->aID;
        // Sorted so that the expected text does not depend on the order in which a run attached
        // the parts.
        parts.sort();
        // An empty field still leaves its separator: a group without parts ends in a blank, as in
        // "42 nlv1002 ", and one without a comment shows two blanks, as in "0  b".
        out << QString::number(g->Cislo) + QLatin1Char(' ') + g->Comment + QLatin1Char(' ')
                + parts.join(QLatin1Char(','));
    }
    return out;
}

// The parts belong to the model and are also entered in the layer, so one element is reachable
// from both. Tests add parts with Part(), let Ready() fill in a tool, run it and read the result
// back from area 1 through GroupsOf(). The order of the Part() calls is the order in the layer,
// which decides the numbering and the indexes used with layer.Get().
class PartsToGroups : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterUnitClasses();
        RegisterCadastreParcelClasses();
        world = std::make_unique<TWorld>();
        world->Install();
        scope = std::make_unique<dx::ui::ScopedUi>(ui);
        areSkp.SetName(QStringLiteral("ARE_SKP"));
        linSkp.SetName(QStringLiteral("LIN_SKP"));
    }
    void TearDown() override
    {
        // Messages are drained while their elements and the world still exist, and again after the
        // frees.
        DrainEngineMessages();
        // Parts and groups are taken out of the layers before the model that holds them is freed,
        // so no layer is left with entries for freed elements. Removing from the end keeps the
        // remaining indexes valid.
        for (TEntity* e : {static_cast<TEntity*>(&layer), static_cast<TEntity*>(&areSkp)})
            while (e->Count() > 0) e->RemoveElementIndex(e->Count() - 1);
        // The model goes before the owners because its parts refer to them.
        model.FreeAll();
        owners.FreeAll();
        frames.FreeAll();
        DrainEngineMessages();
        scope.reset();
        world.reset();
    }
    // A part named id of parcel n of area 1, of that owner, drawn as a
    // square at x, entered in the layer.
    Tgis_ParcelaCast* Part(const char* id, qint32 n, const char* owner, double x, bool included = true)
    {
        // Every part goes to the same area, so the tests can compare one list of groups. Each call
        // in these tests uses another parcel number, which gives every parcel a single part.
        Tgis_Katastr* k = model.CreateKatastrCislo(1);
        Tgis_Parcela* parcel = k->CreateParcelaCislo(n, 0, 0, nullptr);
        Tgis_ParcelaCast* part = parcel->CreateParCast();
        part->aID = QString::fromUtf8(id);
        part->ParZar = included;
        part->SetMajitel(owners.CreateMajitelCislo(QString::fromUtf8(owner)));
        part->SetGeometry(Square(x, 0, 10));
        layer.AddElement(part);
        return part;
    }
    void Ready(TCreateSKPfromPAR& tool)
    {
        tool.SetARE_PAR(&layer);
        tool.SetARE_SKP(&areSkp);
        tool.SetLIN_SKP(&linSkp);
        tool.SetParcelModel(&model);
        // Simple mode runs without reference areas; the test that needs them switches it off again
        // after this call.
        tool.SimpleKatparMode = true;
    }
    QStringList Messages() const { return ui.texts(dx::ui::Interaction::Kind::Message); }

    Tgis_ParcelModel model;
    Tgis_Majitele owners;
    TRectEntity layer, areSkp, linSkp, frames;
    std::unique_ptr<TWorld> world;
    dx::ui::HeadlessUi ui;
    // Declared after ui, which it refers to, so it is destroyed first.
    std::unique_ptr<dx::ui::ScopedUi> scope;
};

// The layer holds a, x, b, c. Part a opens group 1, the excluded x opens group 0, b has another
// owner and opens group 2, and c finds the key of a and joins group 1. Groups are therefore listed
// in the order their first part was met, and group 0 does not use up a number.
TEST_F(PartsToGroups, OneGroupPerOwnerNumberedInOrderAndExcludedPartsInGroupZero)
{
    Part("a", 1, "1001", 0);
    Part("x", 2, "1001", 20, false);
    Part("b", 3, "1002", 40);
    Part("c", 4, "1001", 60);
    // A group there was is gone after the run, and so is its entry in the
    // group layer.
    Tgis_SkupinaParcel* old = model.GetKatastrCislo(1)->CreateSkupinaParcelCislo(7);
    areSkp.AddElement(old);

    TCreateSKPfromPAR tool;
    Ready(tool);
    tool.Comment = QStringLiteral("SKP");
    tool.SKPColor = 5;
    tool.DoIt();
    Tgis_Katastr* k = model.GetKatastrCislo(1);
    EXPECT_EQ(GroupsOf(k),
        QStringList(
            {QStringLiteral("1 nlv1001 a,c"), QStringLiteral("0 NPZ x"), QStringLiteral("2 nlv1002 b")}));
    // Three entries are groups 1, 0 and 2: here group 0 is in the layer too, and the old group 7
    // is out.
    ASSERT_EQ(areSkp.Count(), 3);
    for (int i = 0; i < areSkp.Count(); ++i) {
        auto* g = static_cast<Tgis_SkupinaParcel*>(areSkp.Get(i));
        EXPECT_EQ(g->Barva, 5);
        EXPECT_EQ(g->Znacka, 1);
        EXPECT_EQ(g->GetKatastr(), k);
    }
    EXPECT_EQ(Messages().last(), QStringLiteral("Operace se podařila ..."));

    // By a property: the case of the letters does not part groups, the
    // numbers come from the parts, and a category 13 part is excluded.
    Tgis_ParcelaCast* a = static_cast<Tgis_ParcelaCast*>(layer.Get(0));
    Tgis_ParcelaCast* c = static_cast<Tgis_ParcelaCast*>(layer.Get(3));
    a->Poznamka = QStringLiteral("les");
    c->Poznamka = QStringLiteral("LES");
    static_cast<Tgis_ParcelaCast*>(layer.Get(1))->Poznamka = QStringLiteral("Les");
    // Only a and b get a number to pass on. The group of a, x and c takes 41 from a, its first
    // part, and the group of b takes 42.
    a->PKCIS = 41;
    static_cast<Tgis_ParcelaCast*>(layer.Get(2))->PKCIS = 42;
    static_cast<Tgis_ParcelaCast*>(layer.Get(2))->KATPAR_KOD = 13;
    TCreateSKPfromPAR byProperty;
    Ready(byProperty);
    // Part x was excluded in the first run; the reset includes it again, so it now shares a group
    // with a and c.
    byProperty.ResetParZar = true;
    byProperty.ByPropertyList = QStringLiteral("Poznamka");
    byProperty.NumberByProperty = QStringLiteral("PKCIS");
    byProperty.SolveParZar = true;
    byProperty.ParzarByKATPAR_KOD13 = true;
    byProperty.DoIt();
    // The excluded part leaves its group empty for a new group 0 outside
    // the group layer.
    EXPECT_EQ(GroupsOf(k),
        QStringList(
            {QStringLiteral("41 nllesv1001 a,c,x"), QStringLiteral("42 nlv1002 "), QStringLiteral("0  b")}))
        << GroupsOf(k).join(QLatin1Char(';')).toStdString();
    // The exclusion is written back to the part itself, so it outlasts the run.
    EXPECT_FALSE(static_cast<Tgis_ParcelaCast*>(layer.Get(2))->ParZar);
    EXPECT_EQ(areSkp.Count(), 2);
}

TEST_F(PartsToGroups, ReferenceAreasPartGroupsOfOneOwner)
{
    Part("a", 1, "1001", 0);
    Part("b", 2, "1001", 20);
    Part("c", 3, "1001", 200);
    // A named frame 15 wide and 20 high. R1 spans x -2 to 13 and encloses a (0 to 10), R2 spans 18
    // to 33 and encloses b (20 to 30), and c at 200 lies in neither.
    auto frame = [&](const char* name, double x) {
        auto* f = new TAreaElement();
        f->SetCoords({{x, -5}, {x, 15}, {x + 15, 15}, {x + 15, -5}, {x, -5}});
        f->RecalculateRect();
        auto* e = new TGeometryElement();
        e->SetName(QString::fromUtf8(name));
        e->SetGeometry(f);
        frames.AddAndUpdateRect(e);
    };
    frame("R1", -2);
    frame("R2", 18);
    TCreateSKPfromPAR tool;
    Ready(tool);
    tool.SimpleKatparMode = false;
    tool.SetFrameAreas(&frames);
    tool.DoIt();
    ASSERT_NE(tool.QT(), nullptr);
    // All three parts have one owner, so the reference area alone separates them. Its name enters
    // the key, and a part outside every area gets -1 in that place.
    EXPECT_EQ(GroupsOf(model.GetKatastrCislo(1)),
        QStringList({QStringLiteral("1 lR1v1001 a"), QStringLiteral("2 lR2v1001 b"),
            QStringLiteral("3 l-1v1001 c")}));

    // Without reference areas the run says so and groups by owner alone.
    frames.FreeAll();
    // The same tool runs again with its frame layer still set but now empty. The index of the
    // previous run has to be gone as well, and the three groups fall together into one.
    tool.DoIt();
    EXPECT_EQ(tool.QT(), nullptr);
    EXPECT_TRUE(
        Messages().contains(QStringLiteral("Nebyly nalezeny žádné referenční plochy (Revíry)\r\n"
                                           "skupiny budou tvořeny pouze na zákl. KATPAR_KOD a Katastru")));
    EXPECT_EQ(GroupsOf(model.GetKatastrCislo(1)), QStringList({QStringLiteral("1 nlv1001 a,b,c")}));
}

// Each case breaks one precondition and checks the last message, which begins with the tool's
// comment. Part a must still be in group 3 afterwards, which shows that the run stopped before it
// touched the groups. In the second case both layers are missing and the last message names
// LIN_SKP.
TEST_F(PartsToGroups, ARunThatCannotStartSaysWhyAndChangesNothing)
{
    Tgis_ParcelaCast* a = Part("a", 1, "1001", 0);
    Tgis_SkupinaParcel* old = model.GetKatastrCislo(1)->CreateSkupinaParcelCislo(3);
    a->SetSkupinaParcel(old);
    struct Case {
        bool are, lin, model;
        TElement* stranger;
        QString text;
    } cases[] = {
        {true, true, false, nullptr, QStringLiteral("C\r\nPovinný parametr Model parcel chybí")},
        {false, false, true, nullptr, QStringLiteral("C\r\nPovinný parametr LIN_SKP chybí")},
        {true, true, true, old,
            QStringLiteral(
                "C\r\núdajná vrstva parcel neobsahuje parcely(resp.části parcel), ale objekty typu "
                "Tgis_SkupinaParcel")},
    };
    for (const Case& c : cases) {
        TCreateSKPfromPAR tool;
        Ready(tool);
        tool.Comment = QStringLiteral("C");
        if (!c.are) tool.SetARE_PAR(nullptr);
        if (!c.lin) tool.SetLIN_SKP(nullptr);
        if (!c.model) tool.SetParcelModel(nullptr);
        // The group is added behind a valid part, so one element of another type is enough to stop
        // the run.
        if (c.stranger) layer.AddElement(c.stranger);
        tool.DoIt();
        if (c.stranger) layer.RemoveElement(c.stranger);
        EXPECT_EQ(Messages().last(), c.text);
        EXPECT_EQ(a->GetSkupinaParcel(), old);
    }
    // Parts of no area: the run stops when none has one.
    TRectEntity loose;
    // A part created without a parcel has no area to lead to, even though the model given to the
    // tool does have one. The tool's comment is empty here, so the message starts with the line
    // break.
    auto* orphan = new Tgis_ParcelaCast();
    loose.AddElement(orphan);
    TCreateSKPfromPAR tool;
    Ready(tool);
    tool.SetARE_PAR(&loose);
    tool.DoIt();
    EXPECT_EQ(Messages().last(), QStringLiteral("\r\nžádná z parcel nemá přiřazen katastr - operace končí!"));
    EXPECT_EQ(a->GetSkupinaParcel(), old);
}

}  // namespace

namespace {

class SampleRegrouping : public SampleUnitTest {
protected:
    void SetUp() override
    {
        SampleUnitTest::SetUp();
        RegisterUnitClasses();
        RegisterCadastreParcelClasses();
        world = std::make_unique<TWorld>();
        world->Install();
    }
    void TearDown() override
    {
        // Same order as in the fixture above: the layers are emptied before the data is freed, and
        // the world and the base fixture go last.
        DrainEngineMessages();
        while (layer.Count() > 0) layer.RemoveElementIndex(layer.Count() - 1);
        while (areSkp.Count() > 0) areSkp.RemoveElementIndex(areSkp.Count() - 1);
        data.FreeAll();
        DrainEngineMessages();
        world.reset();
        SampleUnitTest::TearDown();
    }
    TOwnerEntity data;
    TRectEntity layer, areSkp, linSkp;
    std::unique_ptr<TWorld> world;
};

TEST_F(SampleRegrouping, TheSamplesPartsRegroupedByOwnerGiveOneGroupPerOwnerInEachArea)
{
    auto u = Open(LiteData());
    const TUnitParcelModel r = BuildParcelModelOfOwners(*u, data);
    ASSERT_TRUE(r.Model);
    for (int i = 0; i < r.Model->Count(); ++i) {
        auto* k = static_cast<Tgis_Katastr*>(r.Model->Get(i));
        for (int p = 0; p < k->Parcely()->Count(); ++p) {
            auto* parcel = static_cast<Tgis_Parcela*>(k->Parcely()->Get(p));
            // All parts of all areas go into one layer, so a single run has to keep the areas
            // apart by itself.
            for (int c = 0; c < parcel->PartCount(); ++c) layer.AddElement(parcel->Part(c));
        }
    }
    TCreateSKPfromPAR tool;
    tool.SetARE_PAR(&layer);
    tool.SetARE_SKP(&areSkp);
    tool.SetLIN_SKP(&linSkp);
    tool.SetParcelModel(r.Model);
    tool.SimpleKatparMode = true;
    // With every part included, no group 0 may appear; one would break the numbering check below.
    tool.ResetParZar = true;
    tool.DoIt();

    // Area, owner and the stand groups of each new group, against the plan.
    std::multiset<std::string> made;
    for (int i = 0; i < r.Model->Count(); ++i) {
        auto* k = static_cast<Tgis_Katastr*>(r.Model->Get(i));
        QStringList numbers;
        for (int j = 0; j < k->SkupinyParcel()->Count(); ++j) {
            auto* g = static_cast<Tgis_SkupinaParcel*>(k->SkupinyParcel()->Get(j));
            // Numbering starts again at 1 in each area and has no gaps.
            EXPECT_EQ(g->Cislo, j + 1);
            EXPECT_EQ(g->Comment, QStringLiteral("nlv") + g->GetMajitel()->Cislo);
            // Counts parts through whole parcels; a part attached singly to a group would be
            // missing from the sum and make the comparison fail.
            int parts = 0;
            for (int p = 0; g->Parcely() && p < g->Parcely()->Count(); ++p)
                parts += static_cast<Tgis_Parcela*>(g->Parcely()->Get(p))->PartCount();
            made.insert((QString::number(k->Cislo) + QLatin1Char('|') + g->GetMajitel()->Cislo
                + QLatin1Char('|') + QString::number(parts))
                            .toStdString());
        }
    }
    std::multiset<std::string> expected;
    // The expected rows have the same form as those above, area|owner|count. The owner is type and
    // code joined, and the count is the number of stand groups of that owner in the area. Rows
    // without an area or an owner code are left out.
    for (const QString& row : Sqlite3(LitePlan(),
             QStringLiteral("select s.KU_KOD||'|'||p.MAJ_DRUH||p.MAJ_KOD||'|'||count(*) from ps s "
                            "join porost p on s.VAZBA = p.ID where s.KU_KOD > 0 and p.MAJ_KOD <> '' "
                            "group by s.KU_KOD, p.MAJ_DRUH||p.MAJ_KOD")))
        expected.insert(row.toStdString());
    // Guards against a comparison that passes on an empty or single-row plan.
    ASSERT_GT(expected.size(), 1u);
    EXPECT_EQ(made, expected);
    EXPECT_EQ(areSkp.Count(), int(expected.size()));
}

}  // namespace
