/*
 * Files map objects by block, type letter and number, and finds them again by the same three keys.
 * A registration goes from TBlockRegister, which picks the letter from the object's shape, to the
 * TObjectRegister of that letter, which puts the object in the slot whose index is its number.
 * Lookup and removal take the same path with the letter given by the caller. The Orvik classes
 * change only what the two factory methods create and how a slot gets its name.
 * TRegisterObjectSelector runs the lookup as a tool on the register found in the world's object
 * model.
 */
#include "gis/exchange/registers.h"

#include "core/model/messages.h"
#include "core/model/registry.h"
#include "core/tools/world.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geoelement.h"

#include <memory>

namespace {

// Null both for an element that carries no shape and for one that is no TGeometryElement, a null
// pointer included; the letter functions turn either into "X".
TGeometry* ShapeOf(const TElement* e)
{
    auto* g = dynamic_cast<const TGeometryElement*>(e);
    return g ? g->GetGeometry() : nullptr;
}

}  // namespace

QChar RegisterTypeLetter(const TElement* e)
{
    TGeometry* g = ShapeOf(e);
    if (dynamic_cast<TPointElement*>(g)) return QLatin1Char('B');
    if (dynamic_cast<TTextElement*>(g)) return QLatin1Char('T');
    if (dynamic_cast<TPolyLineElement*>(g)) return QLatin1Char('L');
    if (dynamic_cast<TAreaElement*>(g)) return QLatin1Char('P');
    return QLatin1Char('X');
}

// Differs from RegisterTypeLetter only for a shape that passes more than one of the casts: there
// the first test that matches decides, so the order of the lines matters.
QChar LogicTypeLetter(const TElement* e)
{
    TGeometry* g = ShapeOf(e);
    if (dynamic_cast<TAreaElement*>(g)) return QLatin1Char('P');
    if (dynamic_cast<TPolyLineElement*>(g)) return QLatin1Char('L');
    if (dynamic_cast<TTextElement*>(g)) return QLatin1Char('T');
    if (dynamic_cast<TPointElement*>(g)) return QLatin1Char('B');
    return QLatin1Char('X');
}

QString OrvikDbfFileName(const QString& blockDir, QChar typeLetter, qint16 kind)
{
    // The sign is set before the padded digits, because padding -3 itself to four places would
    // count the minus in the width. So -3 gives "-0003" and 7 gives "0007", while 12345 keeps its
    // five digits. Widening to int lets even the lowest qint16 be negated.
    const QString number = kind < 0
        ? QLatin1Char('-') + QStringLiteral("%1").arg(-int(kind), 4, 10, QLatin1Char('0'))
        : QStringLiteral("%1").arg(int(kind), 4, 10, QLatin1Char('0'));
    return blockDir + QLatin1Char('\\') + typeLetter + number + QStringLiteral(".DBF");
}

// ---------------------------------------------------------------- TRegister

KAVRA_IMPLEMENT(TRegister, "E_Reg")

TBlockRegister* TRegister::GetBlockRegister(const QString& aName)
{
    if (aName.isEmpty()) return nullptr;
    return dynamic_cast<TBlockRegister*>(FindElementName(aName));
}

TBlockRegister* TRegister::GetAndCreateBlockRegister(const QString& aName, const QString& aBlockRegType)
{
    if (TBlockRegister* b = GetBlockRegister(aName)) return b;
    // The new element stays in the unique_ptr until its class is known, so one of a wrong class is
    // freed on the early return and the register is left unchanged.
    std::unique_ptr<TElement> made(CreateRegisteredElement(aBlockRegType));
    auto* b = dynamic_cast<TBlockRegister*>(made.get());
    if (!b) return nullptr;
    made.release();
    b->SetName(aName);
    AddElement(b);
    return b;
}

// ---------------------------------------------------------------- TBlockRegister

KAVRA_IMPLEMENT(TBlockRegister, "E_Reg")

TObjectRegister* TBlockRegister::NewObjectRegister() { return new TObjectRegister(); }

// The letter is the child's name, so the lookup is a search by name. Since a missing register is
// made here, GetObject and RemoveObject also leave an empty one behind for a letter not used
// before.
TObjectRegister* TBlockRegister::GetObjectRegister(QChar aType)
{
    if (auto* r = dynamic_cast<TObjectRegister*>(FindElementName(QString(aType)))) return r;
    TObjectRegister* r = NewObjectRegister();
    r->SetName(QString(aType));
    AddElement(r);
    return r;
}

void TBlockRegister::RegisterAs(TElement* aObj, QChar letter)
{
    GetObjectRegister(letter)->RegisterObject(aObj);
    UpdateRect(aObj);
}

void TBlockRegister::RegisterObject(TElement* aObj)
{
    // Checked before the letter is taken; otherwise an element that is no map object would get an
    // "X" register made for it.
    if (!dynamic_cast<TGeometryElement*>(aObj)) return;
    RegisterAs(aObj, RegisterTypeLetter(aObj));
}

void TBlockRegister::RegisterLogicObject(TElement* aObj)
{
    if (!aObj) return;
    RegisterAs(aObj, LogicTypeLetter(aObj));
}

TElement* TBlockRegister::GetObject(QChar aType, qint32 aCislo)
{
    return GetObjectRegister(aType)->GetObject(aCislo);
}

void TBlockRegister::RemoveObject(QChar aType, qint32 aCislo)
{
    GetObjectRegister(aType)->RemoveObject(aCislo);
}

// ---------------------------------------------------------------- TObjectOwner

KAVRA_IMPLEMENT(TObjectOwner, "E_Reg")

QString TObjectOwner::GetPropertyStringByName(const QString& name)
{
    QString v = TOwnerEntity::GetPropertyStringByName(name);
    // An empty value counts as missing, so the first object is asked then too. An empty slot has
    // no child 0, hence the count test.
    if (v.isEmpty() && Count() > 0)
        if (TElement* first = Get(0)) v = first->GetPropertyStringByName(name);
    return v;
}

void TObjectOwner::HandleMessage(TKavraMessage*& message, bool& handled)
{
    TOwnerEntity::HandleMessage(message, handled);
    // The base class runs first and may finish the message or clear the pointer, so both are
    // tested before it is read. handled stays as it was: the slot takes the piece without claiming
    // the message.
    if (handled || !message || message->Message != tm_DivideGeometry) return;
    if (TElement* piece = message->Data()) AddElement(piece);
}

// ---------------------------------------------------------------- TObjectRegister

KAVRA_IMPLEMENT(TObjectRegister, "E_Reg")

void TObjectRegister::DescribeClass(TClassBuilder<TObjectRegister>& b)
{
    using E = TObjectRegister;
    b.readOnly("BlockName", [](E* e) { return e->BlockName(); }).never();
}

QString TObjectRegister::BlockName() const
{
    TEntity* b = FindOwnerClass(&TBlockRegister::StaticClass());
    return b ? b->GetName() : QString();
}

TObjectOwner* TObjectRegister::CreateObjectOwner() { return new TObjectOwner(); }

TObjectOwner* TObjectRegister::Slot(qint32 aCislo)
{
    // Looks only and makes nothing: a number past the last slot gives null, as does a child that
    // is no TObjectOwner.
    return aCislo >= 0 && aCislo < Count() ? dynamic_cast<TObjectOwner*>(Get(aCislo)) : nullptr;
}

void TObjectRegister::RegisterObject(TElement* aObject)
{
    auto* g = dynamic_cast<TGeometryElement*>(aObject);
    if (!g) return;
    const qint32 n = g->GetSpaceID();
    if (n > kMaxNumber) {
        // A number the register cannot hold: the object stays unregistered,
        // and the protocol says so.
        PostTextMsg(tm_AddToProtocol,
            QStringLiteral("Objekt č. %1 typu %2 bloku %3 nelze zaregistrovat: číslo je větší než %4")
                .arg(n)
                .arg(GetName(), BlockName())
                .arg(kMaxNumber));
        return;
    }
    // Numbers below 1 are passed over without a protocol line, unlike those above the maximum.
    if (n < 1) return;
    SetObject(n, aObject);
}

void TObjectRegister::SetObject(qint32 aCislo, TElement* aObject)
{
    // Slot 0 is accepted here, though RegisterObject does not use it and GetObject does not read
    // it. Because the index is the number, the gaps are filled too: number 3 in an empty register
    // makes slots 0 to 3. A further object of the same number goes behind the first.
    if (!aObject || aCislo < 0 || aCislo > kMaxNumber) return;
    while (Count() <= aCislo) AddElement(CreateObjectOwner());
    if (TObjectOwner* slot = Slot(aCislo)) slot->AddElement(aObject);
    UpdateRect(aObject);
}

TElement* TObjectRegister::GetObject(qint32 aCislo)
{
    if (aCislo <= 0) return nullptr;
    TObjectOwner* slot = Slot(aCislo);
    if (!slot || slot->Count() == 0) return nullptr;
    return dynamic_cast<TGeometryElement*>(slot->Get(0));
}

void TObjectRegister::RemoveObject(qint32 aCislo)
{
    TObjectOwner* slot = Slot(aCislo);
    if (!slot) return;
    // Emptied from the end. The slot itself must remain, since taking it out would shift every
    // higher number by one.
    while (slot->Count() > 0) {
        TElement* e = slot->Get(slot->Count() - 1);
        slot->RemoveElement(e);
        // Asked only after RemoveElement, as the slot counts as an owner until then.
        if (e && e->NoOwners()) delete e;
    }
}

// ---------------------------------------------------------------- the Orvik registers

KAVRA_IMPLEMENT(TOrvikObjectOwner, "E_OvkReg")

void TOrvikObjectOwner::AddElement(TElement* element)
{
    // Once set, the name stays, so a second object of another kind does not change it. An element
    // that is no TOrvikElement leaves the slot unnamed for the next one.
    if (m_name.isEmpty())
        if (auto* o = dynamic_cast<TOrvikElement*>(element))
            m_name = QStringLiteral("%1%2:%3").arg(o->ObjectType()).arg(o->Cislo).arg(o->Druh);
    TObjectOwner::AddElement(element);
}

// SetObject calls this factory for the filler slots as well, so every slot it adds is an Orvik
// slot.
KAVRA_IMPLEMENT(TOrvikObjectRegister, "E_OvkReg")
TObjectOwner* TOrvikObjectRegister::CreateObjectOwner() { return new TOrvikObjectOwner(); }

KAVRA_IMPLEMENT(TOrvikBlockRegister, "E_OvkReg")
TObjectRegister* TOrvikBlockRegister::NewObjectRegister() { return new TOrvikObjectRegister(); }

// ---------------------------------------------------------------- TRegisterObjectSelector

KAVRA_IMPLEMENT(TRegisterObjectSelector, "E_Reg")

void TRegisterObjectSelector::DescribeClass(TClassBuilder<TRegisterObjectSelector>& b)
{
    using E = TRegisterObjectSelector;
    b.prop(
        "BlockName", [](E* e) { return e->BlockName; }, [](E* e, const QString& v) { e->BlockName = v; });
    b.prop(
        "ObjectNo", [](E* e) { return e->ObjectNo; }, [](E* e, qint32 v) { e->ObjectNo = v; });
    b.prop(
        "ObjectType", [](E* e) { return e->ObjectType; }, [](E* e, const QString& v) { e->ObjectType = v; });
}

void TRegisterObjectSelector::DoIt()
{
    TWorld* world = World();
    TObjectModel* model = world ? world->ObjectModel() : nullptr;
    auto* reg
        = model ? dynamic_cast<TRegister*>(model->FindElementClass(&TRegister::StaticClass())) : nullptr;
    if (!reg) return;
    TBlockRegister* block = reg->GetBlockRegister(BlockName);
    if (!block || ObjectType.isEmpty()) return;
    // ObjectType[0] relies on the empty test above. A number without an object sets Output to
    // null, which differs from the early returns, where Output is not touched.
    SetOutput(block->GetObject(ObjectType[0], ObjectNo));
}
