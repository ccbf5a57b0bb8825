#pragma once
// The object registers: which map objects of a block carry which number.
// One register for the world, in it one block register per block (named
// by the block's path), in each one object register per object type
// letter, and in each of those one slot per number: child k is the slot of
// number k. A registered map object has its slot among its owners beside
// the layer it lives in; the pieces of a divided object join its slot.
#include "core/tools/tool.h"
#include "gis/geometry/rectentity.h"

#include <QChar>

class TBlockRegister;
class TObjectRegister;

// The letter of a shape tested in the order point, text, polyline, area
// ("X" for none of them and for no shape).
QChar RegisterTypeLetter(const TElement* geometryElement);
// The same tested in the order area, polyline, text, point.
QChar LogicTypeLetter(const TElement* geometryElement);

class TRegister : public TRectEntity {
    KAVRA_CLASS(TRegister, TRectEntity)
public:
    // The block register of that name in any letter case; none for an
    // empty name.
    virtual TBlockRegister* GetBlockRegister(const QString& aName);
    // The existing one, else a new element of the registered class named
    // aBlockRegType (none when that is no block register class).
    virtual TBlockRegister* GetAndCreateBlockRegister(const QString& aName, const QString& aBlockRegType);
};

class TBlockRegister : public TRectEntity {
    KAVRA_CLASS(TBlockRegister, TRectEntity)
public:
    // Registers a map object under its type letter and number; anything
    // but a map object is passed over.
    virtual void RegisterObject(TElement* aObj);
    virtual void RegisterLogicObject(TElement* aObj);
    // The object register of the letter (any case), made when missing.
    virtual TObjectRegister* GetObjectRegister(QChar aType);
    virtual TElement* GetObject(QChar aType, qint32 aCislo);
    virtual void RemoveObject(QChar aType, qint32 aCislo);

protected:
    virtual TObjectRegister* NewObjectRegister();

private:
    void RegisterAs(TElement* aObj, QChar letter);
};

// One slot: its first object is the registered one, further objects are
// pieces split off it.
class TObjectOwner : public TOwnerEntity {
    KAVRA_CLASS(TObjectOwner, TOwnerEntity)
public:
    // Its own value, else its first object's.
    QString GetPropertyStringByName(const QString& name) override;
    // The new piece of a divided object (message 64) joins the slot.
    void HandleMessage(TKavraMessage*& message, bool& handled) override;
};

class TObjectRegister : public TRectEntity {
    KAVRA_CLASS(TObjectRegister, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TObjectRegister>& b);

    // The name of the block register above; empty without one.
    QString BlockName() const;
    // Under the object's data space (its number), 1 to 500000 only.
    void RegisterObject(TElement* aObject);
    // Adds the object to slot aCislo, made with every slot before it.
    void SetObject(qint32 aCislo, TElement* aObject);
    // The slot's first object when it is a map object; none for 0 or less,
    // a missing or an empty slot.
    TElement* GetObject(qint32 aCislo);
    // Frees the slot's objects that keep no other owner; the others only
    // leave it. The slot stays.
    void RemoveObject(qint32 aCislo);
    TObjectOwner* Slot(qint32 aCislo);

    static constexpr qint32 kMaxNumber = 500000;

protected:
    virtual TObjectOwner* CreateObjectOwner();
};

// The registers of Orvik blocks: slots named after their first element.
class TOrvikObjectOwner : public TObjectOwner {
    KAVRA_CLASS(TOrvikObjectOwner, TObjectOwner)
public:
    // The first Orvik element added to an unnamed slot names it: type
    // letter, number, ":" and kind (P12:110).
    void AddElement(TElement* element) override;
};

class TOrvikObjectRegister : public TObjectRegister {
    KAVRA_CLASS(TOrvikObjectRegister, TObjectRegister)
protected:
    TObjectOwner* CreateObjectOwner() override;
};

class TOrvikBlockRegister : public TBlockRegister {
    KAVRA_CLASS(TOrvikBlockRegister, TBlockRegister)
protected:
    TObjectRegister* NewObjectRegister() override;
};

// Selects a registered object of the world's register by block, type
// letter (the first character of ObjectType) and number: Output is the
// object, none when the number has none; without a register, a block
// register of that name or a type, Output stays as it was.
class TRegisterObjectSelector : public TTool {
    KAVRA_CLASS(TRegisterObjectSelector, TTool)
public:
    static void DescribeClass(TClassBuilder<TRegisterObjectSelector>& b);
    void DoIt() override;

    QString BlockName;
    qint32 ObjectNo = 0;
    QString ObjectType;
};

// The attribute table of an Orvik object: blockDir + "\" + type letter +
// the kind as a signed 16-bit number of at least four digits + ".DBF".
QString OrvikDbfFileName(const QString& blockDir, QChar typeLetter, qint16 kind);
