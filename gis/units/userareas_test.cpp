// What planning adds to a stand group: user and felling areas in their
// collections of the stand group, names and groups of the planning
// classes, the forest-type codes, and the user area dialog answered by
// the host's form.
#include "gis/units/unitfixture_test.h"

#include "core/model/properties.h"
#include "core/values/dynprops.h"

namespace {

using UserAreas = UnitsTest;

// Stand b with stand group 2 in a small model.
struct Stand {
    Tgis_ForestModel model;
    Tgis_PorostniSkupina* psk = nullptr;
    // The tests read these back as Skupina "2", Oddeleni "12" and LHC "1". The stand group belongs
    // to the model, so no test deletes it.
    Stand() { psk = model.CreateSkupina(1, 1, 12, "A", "b", "2"); }
    // Null until something has made the user collection; several tests use that to show that
    // nothing was created.
    Tgis_UserCollection* Users() const
    {
        return dynamic_cast<Tgis_UserCollection*>(psk->FindElementClass(&Tgis_UserCollection::StaticClass()));
    }
    // The element belongs to the collection once placed, so it is not deleted here.
    void AddUserArea(qint32 id)
    {
        auto* e = new Tgis_UserAreaElement();
        e->SetUserID(id);
        e->SetSkupinaUnit(psk);
    }
};

TEST_F(UserAreas, NamesAndGroupsOfThePlanningClasses)
{
    Tgis_UserAreaElement user;
    user.SetPropertyStringByName("UserID", "4");
    EXPECT_EQ(user.GetName(), "4");
    user.SetName("9");
    EXPECT_EQ(user.UserID(), 9);
    // Text that is no number must leave the 9 in place rather than reset it to 0.
    user.SetName("x");
    EXPECT_EQ(user.UserID(), 9);
    // Group reaches Druh through the virtual GetGroup and SetGroup.
    user.SetPropertyStringByName("Group", "6");
    EXPECT_EQ(user.Druh, 6);
    EXPECT_EQ(user.GetPropertyStringByName("Group"), "6");
    EXPECT_FALSE(user.GetMultiElement());

    TTEZPlocha tez;
    tez.SetPropertyStringByName("Zpusob", "3");
    tez.SetPropertyStringByName("Nalehavost", "1");
    EXPECT_EQ(tez.GetName(), "TEZ 3:1");
    // The group of a felling area is fixed: the 6 is dropped and 135 still answers.
    tez.SetPropertyStringByName("Group", "6");
    EXPECT_EQ(tez.GetGroup(), 135);

    TSRFPlocha srf;
    srf.SetGroup(1);
    EXPECT_EQ(srf.GetGroup(), 144);
    EXPECT_TRUE(srf.GetMultiElement());

    TTEZBod bod;
    EXPECT_EQ(bod.GetPropertyStringByName("ObjectType"), "B");
    bod.SetPropertyStringByName("Nalehavost", "2");
    EXPECT_EQ(bod.Nalehavost, 2);
    TSRFBod srfBod;
    srfBod.SetPropertyStringByName("VEK_ST", "7");
    EXPECT_EQ(srfBod.VEK_ST, 7);
}

TEST_F(UserAreas, ForestTypeCodes)
{
    struct Case {
        const char* plt;
        const char* pure;
    };
    // The cut is at the first dash: "1-2-3" gives "1", "-a" gives an empty text, and "12a" without
    // a dash stays whole.
    for (const Case& c :
        {Case {"12-a", "12"}, Case {"12a", "12a"}, Case {"-a", ""}, Case {"", ""}, Case {"1-2-3", "1"}}) {
        Tgis_LT lt;
        lt.SetPropertyStringByName("PLT", c.plt);
        EXPECT_EQ(lt.GetPropertyStringByName("PLT_"), c.pure) << c.plt;
    }
    Tgis_LT lt;
    EXPECT_EQ(lt.GetPlocha(), 0.0);
    lt.SetGeometry(SquareArea(30));
    // A square with side 30 has the area 30 * 30 = 900.
    EXPECT_DOUBLE_EQ(lt.GetPlocha(), 900.0);
    lt.SetPropertyStringByName("Plocha", "5");  // the shape answers
    EXPECT_DOUBLE_EQ(lt.GetPlocha(), 900.0);
    // Unlike Plocha, Vymera is a stored value and does not depend on the shape.
    lt.SetPropertyStringByName("Vymera", "0.08");
    EXPECT_DOUBLE_EQ(lt.FVymera, 0.08);
}

TEST_F(UserAreas, TheStandGroupOfAUserArea)
{
    Stand s;
    EXPECT_EQ(s.Users(), nullptr);
    auto* user = new Tgis_UserAreaElement();
    // Holds the area while it has no owner, so that it is freed if the assertion below ends the
    // test early.
    std::unique_ptr<Tgis_UserAreaElement> owned(user);
    EXPECT_EQ(user->GetSkupinaUnit(), nullptr);
    EXPECT_EQ(user->GetPorost(), nullptr);
    EXPECT_EQ(user->GetPropertyStringByName("Skupina"), "");
    // Without a stand group there is no stand to ask, and the number reads as 0.
    EXPECT_EQ(user->GetPropertyStringByName("LHC"), "0");
    // Writing the stand group makes its user collection.
    ASSERT_TRUE(SetPublishedObjectProp(user, "_Skupina", s.psk));
    // The user collection owns the area from here on; keeping the pointer as well would delete it
    // twice.
    owned.release();
    ASSERT_NE(s.Users(), nullptr);
    EXPECT_EQ(s.Users()->Count(), 1);
    EXPECT_EQ(GetPublishedObjectProp(user, "_Skupina"), s.psk);
    EXPECT_EQ(user->GetPorost(), s.psk->GetPorost());
    EXPECT_EQ(user->GetPropertyStringByName("Skupina"), "2");
    EXPECT_EQ(user->GetPropertyStringByName("Oddeleni"), "12");
    EXPECT_EQ(user->GetPropertyStringByName("LHC"), "1");
    user->SetPropertyStringByName("Skupina", "9");  // writing does nothing
    EXPECT_EQ(s.psk->GetName(), "2");
    EXPECT_EQ(user->GetName(), "0");
    // The same stand group again: nothing changes.
    user->SetSkupinaUnit(s.psk);
    EXPECT_EQ(s.Users()->Count(), 1);
    EXPECT_EQ(user->GetOwnersCount(), 1);
    // Setting the same stand group again must not make a second collection beside the first.
    EXPECT_EQ(s.psk->GetClassCount(&Tgis_UserCollection::StaticClass()), 1);
    // Another stand group: out of the first collection into its own.
    Tgis_PorostniSkupina* other = s.model.CreateSkupinaName("3");
    user->SetSkupinaUnit(other);
    // The first collection stays with its stand group, only empty.
    EXPECT_EQ(s.Users()->Count(), 0);
    EXPECT_EQ(user->GetSkupinaUnit(), other);
    EXPECT_EQ(user->GetOwnersCount(), 1);
    // A user area is not moved into a stand's stand groups.
    user->SetPorost(s.psk->GetPorost());
    // The two are the stand groups "2" and "3"; had the area been moved in, there would be three.
    EXPECT_EQ(s.psk->GetPorost()->Items()->Count(), 2);
    // None takes it out.
    user->SetSkupinaUnit(nullptr);
    // Out of its collection the area has no owner left, so the test has to delete it itself.
    EXPECT_TRUE(user->NoOwners());
    delete user;
}

// Two user areas each in the other's user collection (a damaged model
// file can say so): neither is the other's stand group.
TEST_F(UserAreas, UserAreasInEachOthersCollectionsAreNoStandGroups)
{
    Stand s;
    auto* a = new Tgis_UserAreaElement();
    auto* b = new Tgis_UserAreaElement();
    a->SetSkupinaUnit(s.psk);
    // The setter returns before it looks for or makes a collection, which is why a has none below.
    b->SetSkupinaUnit(a);  // refused
    EXPECT_TRUE(b->NoOwners());
    EXPECT_EQ(a->FindElementClass(&Tgis_UserCollection::StaticClass()), nullptr);
    // Built by hand, because SetSkupinaUnit refuses to make this arrangement.
    auto* intoA = new Tgis_UserCollection();
    a->AddElement(intoA);
    intoA->AddElement(b);
    auto* loop = new Tgis_UserCollection();
    b->AddElement(loop);
    // Closes the circle: a now lies in the collection of b as well as in that of the real stand
    // group, and b lies in that of a.
    loop->AddElement(a);
    EXPECT_EQ(a->GetSkupinaUnit(), s.psk);
    // The only collection holding b is owned by a, a user area, so the search passes over it and
    // finds nothing.
    EXPECT_EQ(b->GetSkupinaUnit(), nullptr);
    EXPECT_EQ(a->GetPorost(), s.psk->GetPorost());
    EXPECT_EQ(b->GetPorost(), nullptr);
    EXPECT_EQ(b->GetPropertyStringByName("LHC"), "0");
    EXPECT_EQ(a->GetPropertyStringByName("Oddeleni"), "12");
    // Opens the circle before the deletion: b is then without an owner, and a remains only in the
    // stand group's collection.
    loop->RemoveElement(a);
    intoA->RemoveElement(b);
    delete b;
}

TEST_F(UserAreas, FellingAreasLiveInTheirOwnCollection)
{
    Stand s;
    auto* tez = new TTEZPlocha();
    tez->SetSkupinaUnit(s.psk);
    // Placing a felling area makes a felling collection and no user collection.
    EXPECT_EQ(s.Users(), nullptr);
    auto* fellings
        = dynamic_cast<Tgis_TezbaCollection*>(s.psk->FindElementClass(&Tgis_TezbaCollection::StaticClass()));
    ASSERT_NE(fellings, nullptr);
    EXPECT_EQ(fellings->Count(), 1);
    EXPECT_EQ(tez->GetSkupinaUnit(), s.psk);
    // In a user collection it belongs to no stand group.
    fellings->RemoveElement(tez);
    // Needed to have a user collection at all; Users() would be null in the next line otherwise.
    s.AddUserArea(1);
    s.Users()->AddElement(tez);
    // The search asks for a felling collection as owner, and a user collection does not answer to
    // that.
    EXPECT_EQ(tez->GetSkupinaUnit(), nullptr);
}

// The host's form, recorded and answered as a test tells it.
struct Form {
    int calls = 0;
    TUserLHCAreaValues seen;
    qint32 answer = 1;
    std::function<void(TUserLHCAreaValues&)> edit;
    TOnUserLHCAreaDialog handler()
    {
        // Captures the form by address, so the form must still exist whenever the dialog calls the
        // handler.
        return [this](TUserLHCAreaValues& v) {
            ++calls;
            // Copied before the edit, so seen holds what the dialog offered and not what the form
            // changed. Its Props is only the same pointer: after DoIt the dialog has freed it or
            // passed it on, so tests do not follow it.
            seen = v;
            if (edit) edit(v);
            // Comes after the edit, so answer decides even if the edit wrote a result of its own.
            v.aresult = answer;
        };
    }
};

TEST_F(UserAreas, ANewAreaGetsTheFirstFreeNumberAndTheDefaults)
{
    Stand s;
    // Leaves a gap at 3, which tells the first free number from the highest plus one, 5.
    for (qint32 id : {1, 2, 4}) s.AddUserArea(id);
    TAreaElement* drawn = SquareArea(50);
    TUserLHCAreaDialog dialog;
    dialog.SetInput(drawn);
    // Written under the second name, to show that it sets the same frame as BigFrame.
    ASSERT_TRUE(SetPublishedObjectProp(&dialog, "Skupina", s.psk));
    EXPECT_EQ(dialog.BigFrame(), s.psk);
    Form form;
    form.edit = [](TUserLHCAreaValues& v) {
        v.Group = 8;
        v.Props->SetPropertyStringByName("Poznamka", "oplocenka");
    };
    dialog.OnUserLHCAreaDialog = form.handler();
    dialog.DoIt();
    ASSERT_EQ(form.calls, 1);
    EXPECT_TRUE(form.seen.NewObject);
    // The side is 50, so the area is 50 * 50 = 2500.
    EXPECT_DOUBLE_EQ(form.seen.Area, 2500);
    EXPECT_EQ(form.seen.Skupina, s.psk);
    EXPECT_EQ(form.seen.UserID, 3);
    EXPECT_EQ(form.seen.Group, 1);
    EXPECT_EQ(form.seen.Symbol, 1);
    EXPECT_EQ(form.seen.Color, 14);
    EXPECT_EQ(form.seen.aresult, 2);
    EXPECT_EQ(dialog.GetPropertyStringByName("Result"), "1");
    auto* made = dynamic_cast<Tgis_UserAreaElement*>(dialog.Output());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetGeometry(), drawn);
    EXPECT_EQ(made->GetName(), "3");
    // The form's 8 replaces the default 1, while colour and symbol below keep the defaults it did
    // not touch.
    EXPECT_EQ(made->Druh, 8);
    EXPECT_EQ(made->Barva, 14);
    EXPECT_EQ(made->Znacka, 1);
    EXPECT_EQ(made->GetSkupinaUnit(), s.psk);
    // Three areas from the start and the new one.
    EXPECT_EQ(s.Users()->Count(), 4);
    EXPECT_EQ(made->GetPropertyStringByName("Poznamka"), "oplocenka");
}

TEST_F(UserAreas, ANewAreaInAStandGroupWithoutUsersIsNumberOne)
{
    Stand s;
    TUserLHCAreaDialog dialog;
    dialog.SetInput(SquareArea(10));
    dialog.SetBigFrame(s.psk);
    Form form;
    dialog.OnUserLHCAreaDialog = form.handler();
    dialog.DoIt();
    // There is no collection to ask for a free number, so numbering starts at 1.
    EXPECT_EQ(form.seen.UserID, 1);
    ASSERT_NE(s.Users(), nullptr);
    // The collection was made on acceptance, and the new area is its first element.
    EXPECT_EQ(s.Users()->Get(0), dialog.Output());
}

TEST_F(UserAreas, ACancelledOrUnansweredDialogMakesNothing)
{
    Stand s;
    // Owned by the test throughout, since a dialog that is not accepted leaves the shape to its
    // caller. That also lets both rounds use the same shape.
    std::unique_ptr<TAreaElement> drawn(SquareArea(10));
    for (bool withForm : {true, false}) {
        TUserLHCAreaDialog dialog;
        dialog.SetInput(drawn.get());
        dialog.SetBigFrame(s.psk);
        Form form;
        form.answer = 2;
        // The form may replace the copy it edits; the dialog frees it
        // (ASan's leak check).
        form.edit = [](TUserLHCAreaValues& v) {
            // The form may delete the copy only because it puts another in its place, which the
            // dialog then deletes.
            delete v.Props;
            v.Props = new TDynamicProperties();
        };
        if (withForm) dialog.OnUserLHCAreaDialog = form.handler();
        dialog.DoIt();
        EXPECT_EQ(form.calls, withForm ? 1 : 0);
        EXPECT_EQ(dialog.Result, 2);
        EXPECT_EQ(dialog.Output(), nullptr);
        // Looking up a free number must not have made the collection.
        EXPECT_EQ(s.Users(), nullptr);
        EXPECT_TRUE(drawn->NoOwners());
    }
}

TEST_F(UserAreas, AnExistingAreaIsEditedOnACopyOfItsAttributes)
{
    Stand s;
    auto* user = new Tgis_UserAreaElement();
    user->SetUserID(5);
    user->Druh = 4;
    user->Barva = 9;
    user->Znacka = 1003;
    user->SetGeometry(SquareArea(20));
    auto* attrs = new TDynamicProperties();
    attrs->SetPropertyStringByName("Poznamka", "stará");
    user->SetProperties(attrs);
    Tgis_PorostniSkupina* other = s.model.CreateSkupinaName("3");
    // Starts in another stand group than the one the dialog gets, so that an accepted edit has to
    // move it.
    user->SetSkupinaUnit(other);

    // Cancelled first, then accepted: both rounds expect to be shown the original values, which
    // the accepted round changes.
    for (qint32 answer : {2, 1}) {
        TUserLHCAreaDialog dialog;
        dialog.SetInput(user);
        dialog.SetBigFrame(s.psk);
        Form form;
        form.answer = answer;
        form.edit = [](TUserLHCAreaValues& v) {
            v.Color = 12;
            v.UserID = 6;
            v.Props->SetPropertyStringByName("Poznamka", "nová");
        };
        dialog.OnUserLHCAreaDialog = form.handler();
        dialog.DoIt();
        ASSERT_EQ(form.calls, 1);
        EXPECT_FALSE(form.seen.NewObject);
        // The side is 20, so the area is 20 * 20 = 400.
        EXPECT_DOUBLE_EQ(form.seen.Area, 400);
        EXPECT_EQ(form.seen.UserID, 5);
        EXPECT_EQ(form.seen.Group, 4);
        EXPECT_EQ(form.seen.Symbol, 1003);
        if (answer == 2) {
            // The copy was edited, the area's own attributes were not.
            EXPECT_EQ(user->GetPropertyStringByName("Poznamka"), "stará");
            EXPECT_EQ(user->Barva, 9);
            // The dialog was given another stand group, but a cancelled edit does not move the
            // area.
            EXPECT_EQ(user->GetSkupinaUnit(), other);
            continue;
        }
        EXPECT_EQ(dialog.Output(), user);
        EXPECT_EQ(user->Barva, 12);
        EXPECT_EQ(user->GetName(), "6");
        // The form left the group alone, so the value read at the start is written back unchanged.
        EXPECT_EQ(user->Druh, 4);
        EXPECT_EQ(user->GetPropertyStringByName("Poznamka"), "nová");
        EXPECT_EQ(user->GetSkupinaUnit(), s.psk);
        // One owner shows that the area was moved and not merely added to a second collection.
        EXPECT_EQ(user->GetOwnersCount(), 1);
    }
}

TEST_F(UserAreas, InputThatIsNoAreaEndsTheDialog)
{
    TUserLHCAreaDialog dialog;
    Form form;
    dialog.OnUserLHCAreaDialog = form.handler();
    dialog.DoIt();  // no input
    // Neither a shape nor a map object, so the dialog ends before it asks.
    TOwnerEntity stranger;
    dialog.SetInput(&stranger);
    dialog.DoIt();
    // A bare shape is accepted only if it is an area, and a line is not one.
    TPolyLineElement line;
    dialog.SetInput(&line);
    dialog.DoIt();
    // The handler was set during all three calls, so zero means that the dialog returned before
    // reaching it.
    EXPECT_EQ(form.calls, 0);
    EXPECT_EQ(dialog.Output(), nullptr);
    // A map object without a shape is an existing one of no area.
    TPropertyGeometryElement bare;
    // Its missing shape does not end the dialog: the form is asked and shown an area of 0.
    dialog.SetInput(&bare);
    // Cancelled, so that the object on the stack is not changed or moved into a collection.
    form.answer = 2;
    dialog.DoIt();
    EXPECT_EQ(form.calls, 1);
    EXPECT_EQ(form.seen.Area, 0.0);
}

}  // namespace
