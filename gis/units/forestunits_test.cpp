// The units of the forest-unit model: the links up through their
// collections and the numbers read through them, items by name and
// number, numbered names, the sums of areas and rectangles, the names of
// the collections, categories and the stand group's designations, persons
// and the effective surveyor.
#include "gis/units/unitfixture_test.h"

#include "core/model/properties.h"
#include "gis/geometry/multigeometry.h"

namespace {

using Units = UnitsTest;

// LHC 7 > district 3 > compartment 12 > sub-compartment A > stand b >
// stand group 2.
struct Chain {
    // The lower units live in the collections under lhc, so the pointers below only look into a
    // tree that goes when lhc does. A test that takes a unit out of its collection has to free
    // that unit itself.
    Tgis_LHC lhc;
    Tgis_LS* ls = nullptr;
    Tgis_Oddeleni* odd = nullptr;
    Tgis_Dilec* dil = nullptr;
    Tgis_Porost* por = nullptr;
    Tgis_PorostniSkupina* psk = nullptr;
    // Built from the top down, because each level is created by the one above it. The first two
    // steps give a number, the others a name, and the casts narrow the common item type to the
    // class the tests need.
    Chain()
    {
        lhc.Cislo = 7;
        lhc.LHC_QVT = 701;
        ls = dynamic_cast<Tgis_LS*>(lhc.CreateItemCislo(3));
        odd = dynamic_cast<Tgis_Oddeleni*>(ls->CreateItemCislo(12));
        dil = dynamic_cast<Tgis_Dilec*>(odd->CreateItemName("A"));
        por = dynamic_cast<Tgis_Porost*>(dil->CreateItemName("b"));
        psk = dynamic_cast<Tgis_PorostniSkupina*>(por->CreateItemName("2"));
    }
};

TEST_F(Units, NumbersAndLinksAreReadUpTheCollections)
{
    Chain c;
    ASSERT_TRUE(c.ls && c.odd && c.dil && c.por && c.psk);
    // One published value read by name from one unit, so that every row fails with its own class
    // and property in the message.
    struct Read {
        TElement* unit;
        const char* prop;
        const char* value;
    };
    // The values come from every distance: the stand group's Skupina is its own name, its Porost
    // is one step up, and its LHC climbs five links to the 7 set in Chain. Nothing is copied down
    // when a unit is made, so each row tests the walk through the collections.
    const Read reads[] = {
        {c.ls, "LHC", "7"},
        {c.ls, "LHC_QVT", "701"},
        {c.odd, "LS_KOD", "3"},
        {c.odd, "LHC", "7"},
        {c.odd, "ODD", "12"},
        {c.dil, "Oddeleni", "12"},
        {c.dil, "LS_Kod", "3"},
        {c.dil, "Dilec", "A"},
        {c.por, "Dilec", "A"},
        {c.por, "Oddeleni", "12"},
        {c.por, "Porost", "b"},
        {c.psk, "Porost", "b"},
        {c.psk, "Dilec", "A"},
        {c.psk, "Oddeleni", "12"},
        {c.psk, "LS_Kod", "3"},
        {c.psk, "LHC", "7"},
        {c.psk, "LHC_QVT", "701"},
        {c.psk, "Skupina", "2"},
        {c.psk, "Group", "110"},
    };
    for (const Read& r : reads)
        EXPECT_EQ(r.unit->GetPropertyStringByName(r.prop), r.value)
            << r.unit->ClassType().name.toStdString() << "." << r.prop;
    // The same links, this time as the objects themselves and not as their numbers.
    EXPECT_EQ(GetPublishedObjectProp(c.psk, "_LHC"), &c.lhc);
    EXPECT_EQ(GetPublishedObjectProp(c.psk, "_Dilec"), c.dil);
    EXPECT_EQ(GetPublishedObjectProp(c.dil, "_LS"), c.ls);

    // Detached from its collection a compartment reads 0 and nil.
    c.ls->Items()->RemoveElement(c.odd);
    // Removing from the collection only unlinks, so the compartment and all below it now belong to
    // the test. Declared after c, this owner is destroyed first and frees a branch that the tree
    // no longer holds.
    std::unique_ptr<Tgis_Oddeleni> detached(c.odd);
    EXPECT_EQ(c.odd->GetPropertyStringByName("LS_KOD"), "0");
    EXPECT_EQ(c.odd->GetPropertyStringByName("LHC"), "0");
    EXPECT_EQ(c.odd->GetLS(), nullptr);
    EXPECT_EQ(c.odd->GetLHC(), nullptr);
    // ...and so does everything below it.
    EXPECT_EQ(c.psk->GetPropertyStringByName("LHC"), "0");
    // The cut is above the compartment, so the links from the stand group up to it still work and
    // 12 is read, while anything higher is gone.
    EXPECT_EQ(c.psk->GetPropertyStringByName("Oddeleni"), "12");
}

TEST_F(Units, ItemsByNameIgnoreCaseAndNumbersAreNotChecked)
{
    Tgis_Oddeleni odd;
    EXPECT_EQ(odd.GetItemName("A"), nullptr);
    EXPECT_TRUE(odd.NoItems());
    Tgis_ForestUnit* a = odd.CreateItemName("A");
    EXPECT_EQ(odd.GetItemName("a"), a);
    EXPECT_FALSE(odd.NoItems());

    Tgis_LS ls;
    Tgis_CisloForestUnit* first = ls.CreateItemCislo(5);
    // The same number again makes a second district: creating never looks for an existing one, so
    // a caller who wants no duplicate has to search first.
    Tgis_CisloForestUnit* second = ls.CreateItemCislo(5);
    EXPECT_NE(first, second);
    EXPECT_EQ(ls.Items()->Count(), 2);
    // With two items of number 5 the search answers with the one added first.
    EXPECT_EQ(ls.GetItemCislo(5), first);
    EXPECT_EQ(ls.GetItemCislo(6), nullptr);
    EXPECT_EQ(dynamic_cast<Tgis_Oddeleni*>(first)->GetLS(), &ls);
}

TEST_F(Units, NumberedUnitsTakeOnlyIntegerNames)
{
    Tgis_Oddeleni odd;
    struct Case {
        const char* name;
        qint32 cislo;
    };
    // One unit goes through all the rows, so a refused name shows as the number left by the row
    // before: "12a" and the empty name keep 12, and "x" keeps -3. Blanks around a number are
    // accepted, so " 40 " gives 40.
    const Case cases[] = {{"12", 12}, {"12a", 12}, {"", 12}, {" 40 ", 40}, {"-3", -3}, {"x", -3}};
    for (const Case& c : cases) {
        odd.SetName(c.name);
        EXPECT_EQ(odd.Cislo, c.cislo) << c.name;
        EXPECT_EQ(odd.GetName(), QString::number(c.cislo));
    }
    // The number properties of a level renumber it.
    Tgis_LHC lhc;
    // The name of a numbered unit is its number as text, so writing the number property must
    // change what GetName answers.
    lhc.SetPropertyStringByName("LHC_KOD", "411");
    EXPECT_EQ(lhc.GetName(), "411");
    Tgis_LS ls;
    ls.SetPropertyStringByName("REVIR", "8");
    EXPECT_EQ(ls.Cislo, 8);
    ls.SetPropertyStringByName("REV_NAZ", "Horní");
    EXPECT_EQ(ls.Nazev, "Horní");
}

TEST_F(Units, CollectionsKeepTheirFixedNames)
{
    struct Case {
        Tgis_ForestModelCollection* c;
        const char* name;
    };
    // The collections are made in the table, and the loop takes each of them over, so an entry
    // must be visited to be freed.
    const Case cases[] = {{new Tgis_ForestModelCollection(), ""}, {new Tgis_LSCollection(), "LS"},
        {new Tgis_OddeleniCollection(), "Oddeleni"}, {new Tgis_DilecCollection(), "Dilce"},
        {new Tgis_PorostCollection(), "Porosty"}, {new Tgis_PorostniSkupinaCollection(), "Skupiny"},
        {new Tgis_TezbaCollection(), "TEZ"}, {new Tgis_UserCollection(), "USER"}};
    for (const Case& c : cases) {
        std::unique_ptr<Tgis_ForestModelCollection> owned(c.c);
        // Any other name is ignored without an error; the name belongs to the class.
        c.c->SetName("jiné");
        EXPECT_EQ(c.c->GetName(), c.name);
    }
    TGis_LuCollection lu;
    lu.SetName("x");
    EXPECT_EQ(lu.GetName(), "LU");
}

TEST_F(Units, FreeUserNumbersAreFoundFromOneUp)
{
    struct Case {
        std::vector<const char*> names;
        qint32 id;
    };
    // The answer is the smallest number from 1 up that is not taken. Order and repeats do not
    // matter: 1, 2, 4 leaves 3 in either order, and 1, 1, x, 2 gives 3 as well. Numbers below 1
    // fill no place, so 0, -1, 1 gives 2.
    const Case cases[] = {
        {{}, 1},
        {{"1", "2", "4"}, 3},
        {{"4", "2", "1"}, 3},
        {{"2"}, 1},
        {{"1", "1", "x", "2"}, 3},
        {{"0", "-1", "1"}, 2},
    };
    for (const Case& c : cases) {
        Tgis_UserCollection users;
        for (const char* n : c.names) {
            auto* e = new Tgis_UserAreaElement();
            e->SetName(n);
            // A user area takes only a number as its name, so "x" does not read back. The row then
            // gets a plain entity of that name, to show that foreign elements in the collection
            // are passed over.
            if (e->GetName() != n) {  // not a number: an element of another name
                delete e;
                auto* other = new TOwnerEntity();
                other->SetName(n);
                users.AddElement(other);
                continue;
            }
            users.AddElement(e);
        }
        EXPECT_EQ(users.FindUserID(), c.id);
    }
}

TEST_F(Units, LuUnitsAreMadeOnceByName)
{
    Chain c;
    EXPECT_TRUE(c.ls->NoLus());
    TGis_LU* lu = c.ls->CreateLUName("4");
    ASSERT_NE(lu, nullptr);
    EXPECT_EQ(lu->Cislo, 4);
    // A second call with the same name returns the first unit, unlike CreateItemCislo, which adds
    // another one.
    EXPECT_EQ(c.ls->CreateLUName("4"), lu);
    EXPECT_FALSE(c.ls->NoLus());
    EXPECT_EQ(c.ls->LUs()->GetLu(0), lu);
    EXPECT_EQ(lu->GetLS(), c.ls);
    EXPECT_EQ(lu->GetLHC(), &c.lhc);
    EXPECT_EQ(lu->GetPropertyStringByName("LU_KOD"), "4");
}

TEST_F(Units, AreasAreSummedInHectaresUpTheTree)
{
    Chain c;
    // Without any shape both areas are 0 and no category is agreed on; a compartment without items
    // sums to 0 too.
    EXPECT_EQ(c.psk->GetPlocha(), 0.0);
    EXPECT_EQ(c.psk->GetVymera(), 0.0);
    EXPECT_EQ(c.psk->KVAL_P(), 0);
    EXPECT_FALSE(c.psk->SameKVAL_P());
    Tgis_Oddeleni empty;
    EXPECT_EQ(empty.GetPlocha(), 0.0);

    // Shapes are in square metres and GetPlocha answers in hectares: a side of sqrt(20000) gives
    // 20000 square metres, so 2.0.
    c.psk->SetGeometry(SquareArea(std::sqrt(20000.0)));
    auto* second = dynamic_cast<Tgis_PorostniSkupina*>(c.por->CreateItemName("3"));
    TAreaElement* small = SquareArea(std::sqrt(5000.0), 1000);
    // The fixed area differs from the drawn one on purpose, 0.51 against 0.5, so the two sums
    // below cannot be mistaken for each other: GetPlocha must give 2.0 + 0.5 = 2.5 and GetVymera
    // 0.51, since the first group has no fixed area.
    small->SetFixedArea(0.51);
    second->SetGeometry(small);
    EXPECT_NEAR(c.psk->GetPlocha(), 2.0, 1e-9);
    EXPECT_NEAR(c.por->GetPlocha(), 2.5, 1e-9);
    EXPECT_NEAR(c.dil->GetPlocha(), 2.5, 1e-9);
    EXPECT_NEAR(c.lhc.GetPlocha(), 2.5, 1e-9);
    // The fixed areas sum up through a stand without a shape as well.
    EXPECT_NEAR(c.por->GetVymera(), 0.51, 1e-12);
    EXPECT_NEAR(c.odd->GetVymera(), 0.51, 1e-12);
    EXPECT_NEAR(c.lhc.GetPropertyFloatByName("Plocha"), 2.5, 1e-9);
    // A stand with a shape of its own answers with that, in hectares too,
    // so the sub-compartment adds like with like.
    auto* other = dynamic_cast<Tgis_Porost*>(c.dil->CreateItemName("c"));
    // 100 by 100 is 10000 square metres, so 1.0 hectare, and the sub-compartment goes from 2.5 to
    // 3.5. Added in square metres, the stand would put the sum off by a factor of ten thousand.
    other->SetGeometry(SquareArea(100, 5000));
    EXPECT_NEAR(other->GetPlocha(), 1.0, 1e-9);
    EXPECT_NEAR(c.dil->GetPlocha(), 3.5, 1e-9);
    // Writing the sums does nothing.
    c.odd->SetPropertyFloatByName("Plocha", 99);
    EXPECT_NEAR(c.odd->GetPlocha(), 3.5, 1e-9);
    // A stand group's written fixed area is kept but its shape answers.
    c.psk->SetPropertyFloatByName("Vymera", 7);
    EXPECT_EQ(c.psk->GetVymera(), 0.0);
}

TEST_F(Units, UpdateAllTakesTheItemsRectanglesWhereThereIsNoShape)
{
    Chain c;
    // Side 10 at (100, 200) spans 100..110 by 200..210, and the next square, side 5 at (300, 50),
    // spans 300..305 by 50..55. Their union is {100, 50, 305, 210}, the rectangle the stand and
    // the sub-compartment must end up with.
    c.psk->SetGeometry(SquareArea(10, 100, 200));
    auto* second = dynamic_cast<Tgis_PorostniSkupina*>(c.por->CreateItemName("3"));
    second->SetGeometry(SquareArea(5, 300, 50));
    auto* dil2 = dynamic_cast<Tgis_Dilec*>(c.odd->CreateItemName("B"));
    dil2->SetGeometry(SquareArea(1, -10, -20));  // keeps its own rectangle
    // The update has to work from the bottom up: the compartment's rectangle joins those of both
    // sub-compartments, which widens its lower corner to (-10, -20).
    c.lhc.SetPropertyStringByName("UpdateAll", "True");
    EXPECT_EQ(c.por->DoubleRect(), (TDoubleRect {100, 50, 305, 210}));
    EXPECT_EQ(c.dil->DoubleRect(), (TDoubleRect {100, 50, 305, 210}));
    EXPECT_EQ(c.odd->DoubleRect(), (TDoubleRect {-10, -20, 305, 210}));
    EXPECT_EQ(c.lhc.DoubleRect(), (TDoubleRect {-10, -20, 305, 210}));
    EXPECT_EQ(dil2->DoubleRect(), (TDoubleRect {-10, -20, -9, -19}));
}

TEST_F(Units, TwoAreasMakeTheUnitsShapeAMultiArea)
{
    Tgis_PorostniSkupina psk;
    psk.AddGeometry(SquareArea(10));
    // The second square joins the first and does not replace it: two squares of 100 square metres
    // each are 0.02 hectares.
    psk.AddGeometry(SquareArea(10, 20));
    ASSERT_NE(dynamic_cast<TMultiAreaElement*>(psk.GetGeometry()), nullptr);
    EXPECT_NEAR(psk.GetPlocha(), 0.02, 1e-12);
}

TEST_F(Units, CategoriesKeepEveryEntry)
{
    struct Case {
        const char* kats;
        const char* op;  // KAT or NextKAT
        const char* value;
        const char* result;
    };
    // KAT moves its value to the front and adds it when it is missing, with the rest kept in
    // order; NextKAT appends it only when it is missing. So C on A,B,C gives C,A,B, while B as a
    // next one changes nothing.
    const Case cases[] = {
        {"A,B,C", "KAT", "C", "C,A,B"},
        {"A,B,C", "KAT", "B", "B,A,C"},
        {"A,B,C", "KAT", "A", "A,B,C"},
        {"A,B,C", "NextKAT", "D", "A,B,C,D"},
        {"A,B,C", "NextKAT", "B", "A,B,C"},
        {"", "KAT", "A", "A"},
        {"", "NextKAT", "A", "A"},
        // An entry only inside a longer one is not the entry.
        {"10a,10", "KAT", "10", "10,10a"},
        {"10a", "NextKAT", "10", "10a,10"},
        {"10a,B", "KAT", "10", "10,10a,B"},
    };
    for (const Case& c : cases) {
        Tgis_Porost p;
        p.KATS = c.kats;
        p.SetPropertyStringByName(c.op, c.value);
        EXPECT_EQ(p.KATS, c.result) << c.kats << " " << c.op << " " << c.value;
    }
    Tgis_Porost p;
    p.KATS = "B,A";
    EXPECT_EQ(p.GetPropertyStringByName("KAT"), "B");
    p.SetPropertyStringByName("NextZVL_STATUT", "41");
    // The repeated 41 must not be listed twice.
    p.SetPropertyStringByName("NextZVL_STATUT", "41");
    p.SetPropertyStringByName("NextZVL_STATUT", "7");
    EXPECT_EQ(p.ZVL_STATUT, "41,7");
}

TEST_F(Units, StandGroupReadsTheStandsValuesAndDesignations)
{
    Chain c;
    c.por->MultiKatastr = true;
    c.por->HOS = "25";
    c.por->KATS = "E,B";
    EXPECT_EQ(c.psk->GetPropertyStringByName("MultiKatastr"), "True");
    EXPECT_EQ(c.psk->GetPropertyStringByName("HOS_Number"), "25");
    EXPECT_EQ(c.psk->GetPropertyStringByName("KAT"), "E");
    // The categories are the stand's: the group passes a write on, so all groups of the stand see
    // F.
    c.psk->SetPropertyStringByName("NextKAT", "F");
    EXPECT_EQ(c.por->KATS, "E,B,F");
    // A text that is not a number is stored, but read as a number it is 0.
    c.psk->SetPropertyStringByName("HOS", "x1");
    EXPECT_EQ(c.por->HOS_Number(), 0);
    // Without a stand.
    Tgis_PorostniSkupina lone;
    EXPECT_EQ(lone.GetPropertyStringByName("HOS"), "0");
    EXPECT_EQ(lone.GetPropertyStringByName("KATS"), "");
    lone.SetPropertyStringByName("KATS", "A");  // nothing to write to
    EXPECT_EQ(lone.GetPropertyStringByName("KATS"), "");

    struct Name {
        const char* name;
        const char* pure;
    };
    // The pure designation is what stands before the first dot, trimmed, so " 3 .x" gives 3, while
    // the name itself keeps every character.
    for (const Name& n : {Name {"12.1", "12"}, Name {"7", "7"}, Name {" 3 .x", "3"}}) {
        c.psk->SetPropertyStringByName("PSK", n.name);
        EXPECT_EQ(c.psk->GetName(), n.name);
        EXPECT_EQ(c.psk->GetPropertyStringByName("JP"), n.name);
        EXPECT_EQ(c.psk->PureSkupina(), n.pure);
    }
    c.psk->SetPropertyStringByName("KOD_SRF", "1004");
    EXPECT_EQ(c.psk->Znacka, 1004);
    c.por->SetPropertyStringByName("Porost", "c");
    EXPECT_EQ(c.por->GetName(), "c");
    EXPECT_EQ(c.psk->GetPropertyStringByName("Porost"), "c");
}

TEST_F(Units, StandGroupsMoveBetweenStands)
{
    Chain c;
    auto* other = dynamic_cast<Tgis_Porost*>(c.dil->CreateItemName("d"));
    EXPECT_TRUE(other->NoItems());
    // Moving is leaving the old stand and joining the new one in a single step, so the group must
    // end with exactly one owner.
    ASSERT_TRUE(SetPublishedObjectProp(c.psk, "_Porost", other));
    EXPECT_EQ(c.psk->GetPorost(), other);
    EXPECT_TRUE(c.por->NoItems());
    EXPECT_EQ(other->Items()->Count(), 1);
    EXPECT_EQ(c.psk->GetOwnersCount(), 1);
    c.psk->SetPorost(other);  // already there
    EXPECT_EQ(other->Items()->Count(), 1);
    c.psk->SetPorost(nullptr);
    EXPECT_TRUE(other->NoItems());
    // After the write of null no collection holds the group, so the test has to free it.
    std::unique_ptr<Tgis_PorostniSkupina> owned(c.psk);
    EXPECT_EQ(c.psk->GetPorost(), nullptr);
}

TEST_F(Units, FullNamesSplitAtTheFirstBlank)
{
    struct Case {
        bool swap;
        const char* write;
        const char* first;
        const char* second;
        const char* full;
    };
    // The text is trimmed, then cut at the first blank; the rest is the second half, blanks inside
    // it included. With SwapName the halves change places, so "A B" gives B and A but still reads
    // A B, and a lone "B" becomes the second name.
    const Case cases[] = {
        {false, "A B", "A", "B", "A B"},
        {true, "A B", "B", "A", "A B"},
        {false, "  A B C", "A", "B C", "A B C"},
        {true, "B", "", "B", "B"},
        {false, "Jan", "Jan", "", "Jan"},
        {false, "Jan   Novák ", "Jan", "Novák", "Jan Novák"},
    };
    for (const Case& c : cases) {
        TPersonElement p;
        p.SwapName = c.swap;
        p.SetName(c.write);
        EXPECT_EQ(p.FirstName(), c.first) << c.write;
        EXPECT_EQ(p.SecondName(), c.second) << c.write;
        EXPECT_EQ(p.GetName(), c.full) << c.write;
    }
    TPersonElement p;
    p.SetPropertyStringByName("FirstName", " A ");
    p.SetPropertyStringByName("SecondName", "B");
    EXPECT_EQ(p.GetPropertyStringByName("FullName"), "A B");
    // Switching the order changes only how the stored halves are joined.
    p.SwapName = true;
    EXPECT_EQ(p.GetPropertyStringByName("FullName"), "B A");
}

TEST_F(Units, TheHigherSurveyorGovernsTheSubtree)
{
    Chain c;
    Tgis_Taxator_Collection people;
    auto* a = new Tgis_Taxator();
    a->SetName("Adam Zelený");
    a->PIN = 11;
    people.AddElement(a);
    auto* b = new Tgis_Taxator();
    b->SetName("Bára Lesní");
    people.AddElement(b);
    EXPECT_EQ(c.psk->GetPropertyStringByName("Taxator"), "-");
    EXPECT_EQ(c.psk->GetPropertyStringByName("TaxPro"), "?");

    // The assignment is stored on the sub-compartment alone; the units below find it on their way
    // up, and TaxPro tells the level at which it was found.
    c.dil->SetTaxator(b);
    EXPECT_EQ(c.psk->GetPropertyStringByName("Taxator"), "Bára Lesní");
    EXPECT_EQ(c.psk->TaxPro(), "DIL");
    EXPECT_EQ(c.por->TaxPro(), "DIL");
    // A stand group of its own: the sub-compartment's assignment is split
    // onto the stand groups of the sub-compartment.
    auto* sibling = dynamic_cast<Tgis_PorostniSkupina*>(c.por->CreateItemName("4"));
    // Only one assignment may govern a path, so the sub-compartment loses its own, and the sibling
    // must now hold b directly to keep the surveyor it had.
    c.psk->SetTaxator(a);
    EXPECT_EQ(c.psk->GetTaxator(), a);
    EXPECT_EQ(c.psk->TaxPro(), "PSK");
    EXPECT_EQ(c.dil->GetTaxator(), nullptr);
    EXPECT_EQ(sibling->GetTaxator(), b);
    // Giving the compartment takes the lower ones' own away.
    ASSERT_TRUE(SetPublishedObjectProp(c.odd, "_Taxator", a));
    EXPECT_EQ(c.psk->GetPropertyStringByName("TaxatorPIN"), "11");
    EXPECT_EQ(c.psk->TaxPro(), "ODD");
    EXPECT_FALSE(sibling->IsMyOwner(b));
    EXPECT_FALSE(c.psk->IsMyOwner(a));
    // The one element left is the compartment: the links of the units below were dropped, not
    // merely overruled.
    EXPECT_EQ(a->Count(), 1);
    EXPECT_EQ(b->Count(), 0);
    // Only forest units are taken, once.
    a->AddElement(c.odd);
    TOwnerEntity stranger;
    a->AddElement(&stranger);
    EXPECT_EQ(a->Count(), 1);
}

// A model file may list an element as a child of several entities, so a
// damaged or hostile one can put a unit into the collection of one of its
// own items. The sums, rectangles and surveyor walks down the items still
// end: a collection's elements of another class than the level's items
// are not its items.
TEST_F(Units, AUnitInItsOwnItemsDoesNotMakeTheWalksEndless)
{
    Chain c;
    c.psk->SetGeometry(SquareArea(100));
    // Each of these links closes a loop, so a walk that trusted every child would come back to
    // where it began.
    c.por->Items()->AddElement(c.odd);  // the compartment among its stand's stand groups
    c.dil->Items()->AddElement(c.dil);  // the sub-compartment among its own stands
    c.odd->Items()->AddElement(&c.lhc);
    // The 100 by 100 square is 1.0 hectare and must be counted once, in spite of the loops.
    EXPECT_NEAR(c.odd->GetPlocha(), 1.0, 1e-9);
    EXPECT_NEAR(c.lhc.GetPlocha(), 1.0, 1e-9);
    EXPECT_EQ(c.lhc.GetVymera(), 0.0);
    c.lhc.UpdateAll();
    EXPECT_EQ(c.odd->DoubleRect(), (TDoubleRect {0, 0, 100, 100}));
    Tgis_Taxator_Collection people;
    auto* t = new Tgis_Taxator();
    people.AddElement(t);
    c.odd->SetTaxator(t);
    c.dil->SpreadTaxator(t, &Tgis_PorostniSkupina::StaticClass());
    EXPECT_EQ(c.psk->GetTaxator(), t);
    // Take the extra links away before the tree is freed.
    c.por->Items()->RemoveElement(c.odd);
    c.dil->Items()->RemoveElement(c.dil);
    c.odd->Items()->RemoveElement(&c.lhc);
}

// Compartment 1 is A's; giving sub-compartment 1b to B splits A's
// assignment onto 1b's siblings, one by one.
TEST_F(Units, ASubUnitGivenToAnotherSurveyorSplitsTheHigherAssignment)
{
    Tgis_LS ls;
    auto* odd = dynamic_cast<Tgis_Oddeleni*>(ls.CreateItemCislo(1));
    Tgis_ForestUnit* a1 = odd->CreateItemName("a");
    Tgis_ForestUnit* b1 = odd->CreateItemName("b");
    Tgis_ForestUnit* c1 = odd->CreateItemName("c");
    auto* stand = dynamic_cast<Tgis_Porost*>(dynamic_cast<Tgis_Dilec*>(b1)->CreateItemName("x"));
    Tgis_Taxator_Collection people;
    auto* A = new Tgis_Taxator();
    A->SetName("A");
    people.AddElement(A);
    auto* B = new Tgis_Taxator();
    B->SetName("B");
    people.AddElement(B);
    odd->SetTaxator(A);
    EXPECT_EQ(b1->TaxPro(), "ODD");
    EXPECT_EQ(stand->GetTaxator(), A);

    // The compartment can no longer answer for all its items, so its link to A goes down to a and
    // c, the two siblings of b, and b takes B.
    ASSERT_TRUE(SetPublishedObjectProp(b1, "_Taxator", B));
    EXPECT_EQ(b1->GetTaxator(), B);
    EXPECT_EQ(b1->TaxPro(), "DIL");
    EXPECT_EQ(stand->GetTaxator(), B);
    EXPECT_EQ(stand->TaxPro(), "DIL");
    EXPECT_EQ(odd->GetTaxator(), nullptr);
    EXPECT_FALSE(odd->IsMyOwner(A));
    EXPECT_TRUE(a1->IsMyOwner(A));
    EXPECT_TRUE(c1->IsMyOwner(A));
    EXPECT_EQ(a1->TaxPro(), "DIL");
    // A now holds a and c, and B holds b.
    EXPECT_EQ(A->Count(), 2);
    EXPECT_EQ(B->Count(), 1);

    // Giving the compartment back to A takes the sub-compartments' own.
    odd->SetTaxator(A);
    EXPECT_EQ(A->Count(), 1);
    EXPECT_EQ(B->Count(), 0);
    EXPECT_EQ(b1->GetTaxator(), A);
    EXPECT_EQ(stand->TaxPro(), "ODD");
}

}  // namespace
