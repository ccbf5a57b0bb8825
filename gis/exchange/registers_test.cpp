// The object registers: block registers found by path in any letter case,
// slots made up to an object's number, the numbers left out, the first of
// two objects of one number, the pieces of a divided object, the release
// of a slot, the names of the Orvik slots, and the attribute table name
// an Orvik element derives from its register.
#include "core/model/messages.h"
#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/stream/registration.h"
#include "core/tools/world.h"
#include "gis/exchange/orvikelements.h"
#include "gis/exchange/registers.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/topology/exchangehooks.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The ring is closed by repeating its first point. The rectangle is recalculated here because a
// later test compares the block register's rectangle with 0 to 10 on both axes.
TAreaElement* Square(double side)
{
    auto* a = new TAreaElement();
    a->SetCoords({{0, 0}, {0, side}, {side, side}, {side, 0}, {0, 0}});
    a->RecalculateRect();
    return a;
}

// The element has no owner yet: a test must add it to a layer or slot, or hold it in a unique_ptr.
// cislo is the number the register files it under, druh the kind used in slot and table names.
TOrvikAreaElement* Area(qint32 cislo, qint16 druh)
{
    auto* e = new TOrvikAreaElement();
    e->Cislo = cislo;
    e->Druh = druh;
    e->SetGeometry(Square(10));
    return e;
}

class Registers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Classes are registered first, because GetAndCreateBlockRegister makes its element from a
        // class name such as "TOrvikBlockRegister".
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterExchangeClasses();
        world = std::make_unique<TWorld>();
        world->Install();
    }
    void TearDown() override
    {
        // Messages still queued are delivered while the world exists, so none is left over for the
        // next test.
        DrainEngineMessages();
        world.reset();
    }
    std::unique_ptr<TWorld> world;
};

TEST_F(Registers, BlockRegistersAreFoundByPathInAnyCase)
{
    TRegister reg;
    EXPECT_EQ(reg.GetBlockRegister(""), nullptr);
    TBlockRegister* b = reg.GetAndCreateBlockRegister("C:\\Bloky\\B01", "TOrvikBlockRegister");
    ASSERT_NE(dynamic_cast<TOrvikBlockRegister*>(b), nullptr);
    EXPECT_EQ(b->GetName(), "C:\\Bloky\\B01");
    // A path that differs only in case must return the same register instead of making a second
    // one.
    EXPECT_EQ(reg.GetAndCreateBlockRegister("c:\\bloky\\b01", "TOrvikBlockRegister"), b);
    EXPECT_EQ(reg.GetBlockRegister("C:\\BLOKY\\B01"), b);
    EXPECT_EQ(
        reg.GetAndCreateBlockRegister("C:\\B02", "TOrvikAreaElement"), nullptr);  // no block register class
    // Still one child: neither the path in other case nor the refused class has added anything.
    EXPECT_EQ(reg.Count(), 1);
    // The Orvik block register must make Orvik object registers, which shows that its factory
    // override is used.
    EXPECT_NE(dynamic_cast<TOrvikObjectRegister*>(b->GetObjectRegister(QLatin1Char('P'))), nullptr);
    EXPECT_EQ(b->GetObjectRegister(QLatin1Char('p')), b->GetObjectRegister(QLatin1Char('P')));
}

TEST_F(Registers, ANumberAboveTheRangeIsReportedNotLeftOutInSilence)
{
    QStringList protocol;
    // The hook takes over each message: it marks it handled and deletes it, keeping only the texts
    // meant for the protocol.
    SetApplicationMessageHook([&](TWinMsg& w, bool& handled) {
        auto* t = dynamic_cast<TKavraTextMessage*>(w.lParam);
        if (t && t->Message == tm_AddToProtocol) protocol << t->Text;
        handled = true;
        delete w.lParam;
    });
    TRegister reg;
    TBlockRegister* b = reg.GetAndCreateBlockRegister("C:\\Bloky\\B01", "TOrvikBlockRegister");
    TAreaCollection layer;
    // The highest number allowed, the first one above it, zero and a negative: only 500001 may
    // leave a protocol line.
    for (qint32 n : {500000, 500001, 0, -3}) {
        TOrvikAreaElement* e = Area(n, 110);
        // The layer owns the elements, so those the register turns down still have an owner to
        // free them.
        layer.AddElement(e);
        b->RegisterObject(e);
    }
    // Protocol lines are posted, not delivered at once, so the queue is drained while the hook is
    // still set. The hook is then taken off because it refers to the local list.
    DrainEngineMessages();
    SetApplicationMessageHook(nullptr);
    EXPECT_EQ(protocol,
        QStringList({QString::fromUtf8(
            "Objekt č. 500001 typu P bloku C:\\Bloky\\B01 nelze zaregistrovat: číslo je větší než 500000")}));
    EXPECT_NE(b->GetObject(QLatin1Char('P'), 500000), nullptr);
}

TEST_F(Registers, SlotsAreMadeUpToTheNumberAndNumbersOutsideAreLeftOut)
{
    TAreaCollection layer;
    TObjectRegister r;
    TOrvikAreaElement* three = Area(3, 110);
    layer.AddElement(three);
    r.RegisterObject(three);
    // Number 3 needs the slots 0, 1, 2 and 3, hence four children. GetObject(4) below asks one
    // past the end.
    EXPECT_EQ(r.Count(), 4);
    EXPECT_EQ(r.GetObject(0), nullptr);
    EXPECT_EQ(r.GetObject(4), nullptr);
    EXPECT_EQ(r.GetObject(-1), nullptr);
    EXPECT_EQ(r.GetObject(3), three);
    // The object learns its number from the slot it lies in; without a slot the answer is -1, as
    // the loop below expects.
    EXPECT_EQ(three->GetOrigNo(), 3);
    EXPECT_EQ(three->ObjectRegister(), &r);
    for (qint32 n : {0, -5, 500001}) {
        TOrvikAreaElement* out = Area(n, 1);
        layer.AddElement(out);
        r.RegisterObject(out);
        EXPECT_EQ(out->GetOrigNo(), -1) << n;
    }
    // The count shows that 500001 was refused before any slots were made for it.
    EXPECT_EQ(r.Count(), 4);
    r.RegisterObject(nullptr);
    // An element that is no map object must be ignored just as null is.
    TOwnerEntity noMapObject;
    r.RegisterObject(&noMapObject);
    EXPECT_EQ(r.Count(), 4);
}

TEST_F(Registers, TwoObjectsOfOneNumberShareTheFirstsSlot)
{
    TRegister reg;
    TBlockRegister* b = reg.GetAndCreateBlockRegister("C:\\B", "TOrvikBlockRegister");
    TAreaCollection layer;
    TOrvikAreaElement* first = Area(12, 7);
    // Same number, other kind: 99 must appear neither in the table name nor in the slot name,
    // since both follow the first object.
    TOrvikAreaElement* second = Area(12, 99);
    layer.AddElement(first);
    layer.AddElement(second);
    b->RegisterObject(first);
    EXPECT_EQ(first->FirstRegisteredObject(), first);
    b->RegisterObject(second);
    EXPECT_EQ(b->GetObject(QLatin1Char('P'), 12), first);
    EXPECT_EQ(second->GetOrigNo(), 12);
    // Asked again after the second registration, which must join behind the first and not take its
    // place.
    EXPECT_EQ(first->FirstRegisteredObject(), first);
    EXPECT_EQ(second->FirstRegisteredObject(), first);
    EXPECT_EQ(second->GetBlockName(), "C:\\B");
    EXPECT_EQ(second->BlockRegister(), b);
    // The table is named after the first one's kind.
    EXPECT_EQ(first->DBFName(), "C:\\B\\P0007.DBF");
    EXPECT_EQ(second->DBFName(), "C:\\B\\P0007.DBF");
    // The Orvik slot is named after the first element only.
    EXPECT_EQ(first->FindOwnerClass(&TObjectOwner::StaticClass())->GetName(), "P12:7");
    // The block register's rectangle holds what it registered.
    EXPECT_EQ(b->DoubleRect(), (TDoubleRect {0, 0, 10, 10}));
}

TEST_F(Registers, AttributeTableNames)
{
    struct Case {
        const char* block;
        char letter;
        qint16 kind;
        const char* name;
    };
    // Kinds shorter than four digits, longer than four, zero and negative, so that both the
    // padding and the place of the sign are covered.
    const Case cases[] = {
        {"C:\\B", 'P', 7, "C:\\B\\P0007.DBF"},
        {"C:\\B", 'P', 12345, "C:\\B\\P12345.DBF"},
        {"C:\\BLOKY\\B01", 'P', 110, "C:\\BLOKY\\B01\\P0110.DBF"},
        {"D:\\X", 'L', 0, "D:\\X\\L0000.DBF"},
        {"D:\\X", 'B', -3, "D:\\X\\B-0003.DBF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrvikDbfFileName(c.block, QLatin1Char(c.letter), c.kind), c.name) << c.name;
    // Not registered: no table.
    std::unique_ptr<TOrvikAreaElement> lone(Area(5, 7));
    // Without a slot there is no block to take a folder from, so the name is empty and not a bare
    // file name.
    EXPECT_EQ(lone->DBFName(), "");
    EXPECT_EQ(lone->GetPropertyStringByName("BlockName"), "");
}

TEST_F(Registers, ThePiecesOfADividedObjectJoinItsSlot)
{
    TRegister reg;
    TBlockRegister* b = reg.GetAndCreateBlockRegister("C:\\B", "TOrvikBlockRegister");
    TPolyLineCollection layer;
    auto* line = new TOrvikLineElement();
    line->Cislo = 4;
    auto* shape = new TPolyLineElement();
    shape->SetCoords({{0, 0}, {5, 5}});
    line->SetGeometry(shape);
    layer.AddElement(line);
    b->RegisterObject(line);
    auto* piece = new TPolyLineElement();
    piece->SetCoords({{5, 5}, {9, 9}});
    // The shape posts the message to its owners with the bare piece as data; nothing changes until
    // the queue is drained.
    shape->PostMsgToOwners(tm_DivideGeometry, piece, false);
    DrainEngineMessages();
    // Layer and slot each receive the new element, so both counts go from one to two.
    EXPECT_EQ(layer.Count(), 2);
    TObjectOwner* slot = b->GetObjectRegister(QLatin1Char('L'))->Slot(4);
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(slot->Count(), 2);
    // The piece was posted as a plain polyline, yet the slot holds a TOrvikLineElement: the new
    // part arrives wrapped in an element like the divided one.
    auto* clone = dynamic_cast<TOrvikLineElement*>(slot->Get(1));
    ASSERT_NE(clone, nullptr);
    // The new element takes its number from the shared slot, and the original line stays first in
    // it.
    EXPECT_EQ(clone->GetOrigNo(), 4);
    EXPECT_EQ(clone->FirstRegisteredObject(), line);
    // The slot answers with its first object's values.
    EXPECT_EQ(slot->GetPropertyStringByName("Cislo"), "4");
}

TEST_F(Registers, ReleasingASlotFreesOnlyWhatNothingElseHolds)
{
    TObjectRegister r;
    TAreaCollection layer;
    TOrvikAreaElement* held = Area(2, 1);
    layer.AddElement(held);
    r.RegisterObject(held);
    // Two objects in one slot, told apart by their owners: held is also in the layer, alone is
    // only in the slot.
    TOrvikAreaElement* alone = Area(2, 1);
    r.RegisterObject(alone);  // only the slot holds it: freed (ASan)
    r.RemoveObject(2);
    // Slots 0 to 2 remain after the release; only the content of slot 2 is gone.
    EXPECT_EQ(r.Count(), 3);
    EXPECT_EQ(r.GetObject(2), nullptr);
    EXPECT_EQ(layer.Count(), 1);
    EXPECT_EQ(held->GetOrigNo(), -1);
    r.RemoveObject(99);  // no such slot: nothing
}

// Line joining and cleaning tell lines of one source by their shapes'
// object register, which this module answers once registered.
TEST_F(Registers, LineToolsFindTheObjectRegisterOfAShape)
{
    TRegister reg;
    TBlockRegister* b = reg.GetAndCreateBlockRegister("C:\\B", "TOrvikBlockRegister");
    TPolyLineCollection layer;
    auto* line = new TOrvikLineElement();
    line->Cislo = 1;
    auto* shape = new TPolyLineElement();
    line->SetGeometry(shape);
    layer.AddElement(line);
    // The line lies in a layer but in no slot yet, so its shape has no register to report.
    EXPECT_EQ(ExchangeServices().ObjectRegister(shape), nullptr);
    b->RegisterObject(line);
    EXPECT_EQ(ExchangeServices().ObjectRegister(shape), b->GetObjectRegister(QLatin1Char('L')));
    // The element counts as the exchange line; the shape inside it does not.
    EXPECT_TRUE(ExchangeServices().IsExchangeLine(line));
    EXPECT_FALSE(ExchangeServices().IsExchangeLine(shape));
    // A shape without an element around it must give null as well.
    TPolyLineElement bare;
    EXPECT_EQ(ExchangeServices().ObjectRegister(&bare), nullptr);
}

TEST_F(Registers, TheSelectorFindsAnObjectByBlockTypeAndNumber)
{
    TRegisterObjectSelector selector;
    TOwnerEntity marker;
    // A marker output tells "left as it was" from "set to none", which a null start value could
    // not.
    selector.SetOutput(&marker);
    selector.BlockName = "C:\\B";
    selector.ObjectType = "P";
    selector.ObjectNo = 3;
    selector.DoIt();  // no register in the object model
    EXPECT_EQ(selector.Output(), &marker);
    // Made with new because the object model takes it as a child; FreeElement at the end of the
    // test releases it.
    auto* reg = new TRegister();
    world->ObjectModel()->AddElement(reg);
    TBlockRegister* b = reg->GetAndCreateBlockRegister("C:\\B", "TOrvikBlockRegister");
    TAreaCollection layer;
    TOrvikAreaElement* three = Area(3, 1);
    layer.AddElement(three);
    b->RegisterObject(three);
    selector.BlockName = "C:\\X";
    selector.DoIt();  // no such block
    EXPECT_EQ(selector.Output(), &marker);
    selector.BlockName = "c:\\b";
    selector.ObjectType = "";
    selector.DoIt();  // no type
    EXPECT_EQ(selector.Output(), &marker);
    // Only the first character counts, so "Plocha" selects letter P.
    selector.ObjectType = "Plocha";
    selector.DoIt();
    EXPECT_EQ(selector.Output(), three);
    // Block and type are valid but slot 4 does not exist, so here the output is replaced by null.
    selector.ObjectNo = 4;
    selector.DoIt();
    EXPECT_EQ(selector.Output(), nullptr);
    world->ObjectModel()->FreeElement(reg);
}

TEST_F(Registers, TypeLettersOfRegisteringAndLogicRegistering)
{
    struct Case {
        TGeometry* shape;
        char letter;
    };
    // For plain shapes both functions must agree. A geometry of none of the four classes and a
    // missing shape both give X.
    const Case cases[] = {{new TPointElement(), 'B'}, {new TTextElement(), 'T'},
        {new TPolyLineElement(), 'L'}, {new TAreaElement(), 'P'}, {new TGeometry(), 'X'}, {nullptr, 'X'}};
    for (const Case& c : cases) {
        TGeometryElement e;
        if (c.shape) e.SetGeometry(c.shape);
        EXPECT_EQ(RegisterTypeLetter(&e), QLatin1Char(c.letter));
        EXPECT_EQ(LogicTypeLetter(&e), QLatin1Char(c.letter));
    }
}

}  // namespace
