#pragma once
// The forest-unit map model as data: every unit of a forest management
// plan (forest management unit, district, LU unit, compartment,
// sub-compartment, stand, stand group, storey) is a map object with an
// area shape that knows its place in the hierarchy and its areas. A unit
// owns its items through one collection child of a fixed class and is a
// child of its parent's collection, never of the parent itself; parent
// links are read through these owners at every read, nothing is copied.
// Surveyors are further owners of the units given to them.
#include "gis/geometry/geoelement.h"

#include <QHash>

#include <atomic>

class Tgis_CisloForestUnit;
class Tgis_LHC;
class Tgis_LS;
class Tgis_Oddeleni;
class Tgis_Dilec;
class Tgis_Porost;
class Tgis_PorostniSkupina;
class Tgis_Taxator;
class Tgis_ForestUnit;
class Tgis_SkupinaParcel;

// A person with a first and a second name, read and written as one full
// name; its element name is the full name.
class TPersonElement : public TOwnerEntity {
    KAVRA_CLASS(TPersonElement, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPersonElement>& b);

    const QString& FirstName() const { return m_firstName; }
    const QString& SecondName() const { return m_secondName; }
    // Both trim blanks (and NUL characters) from both ends.
    void SetFirstName(const QString& v);
    void SetSecondName(const QString& v);
    // The first name (the second with SwapName), a blank and the other
    // when that is not empty.
    QString FullName() const;
    // Splits at the first blank after leading blanks: the first part to
    // the first name (the second with SwapName), the rest to the other.
    void SetFullName(const QString& v);
    QString GetName() const override { return FullName(); }
    void SetName(const QString& name) override { SetFullName(name); }
    bool StoreName() const override { return false; }

    bool SwapName = false;
    QString Comment;
    qint32 PIN = 0;

private:
    QString m_firstName;
    QString m_secondName;
};

// A list of persons.
class TPerson_Collection : public TOwnerEntity {
    KAVRA_CLASS(TPerson_Collection, TOwnerEntity)
};

// The forest surveyor: the units given to him are his children, so he is
// a further owner of each.
class Tgis_Taxator : public TPersonElement {
    KAVRA_CLASS(Tgis_Taxator, TPersonElement)
public:
    // Adds a forest unit it does not own yet (anything else is ignored).
    // When a higher level of the unit is another surveyor's, that one's
    // assignment is split (ResetFU).
    void AddElement(TElement* element) override;
    // Releases the level above the unit at which this surveyor's competing
    // assignment was made, and gives the siblings of the unit's class
    // that have no surveyor to this surveyor instead.
    void ResetFU(Tgis_ForestUnit* unit);
};

class Tgis_Taxator_Collection : public TPerson_Collection {
    KAVRA_CLASS(Tgis_Taxator_Collection, TPerson_Collection)
};

// The items of a list by their designation: by the number of a numbered
// unit (of one class and its descendants) and by the name of any item
// ignoring case, each to the first item in list order that has it, as a
// walk over the list would find it. Made on the first lookup and kept
// current by what the list reports of its changes (an item appended, one
// gone, the order changed) and by the items that report a new number or
// name (Rekey). A lookup checks the item it finds (still there, still in
// the list, still of that key), and a list whose number of items is not
// what the index saw is indexed again: a change that went around the
// reports costs one rebuild of that list's index, never a wrong answer.
// A number written straight into the field Cislo of a unit already in a
// list is not seen; write it through SetCislo or the unit's properties.
class TForestItemIndex {
public:
    explicit TForestItemIndex(TElementClass numbered) : m_numbered(numbered) { }
    TElement* Number(TEntity& list, qint32 number);
    TElement* Name(TEntity& list, const QString& name);
    // Reports of the list; nothing happens before the first lookup. An item
    // gone is only its address: it may be halfway through its destructor.
    void Appended(TElement* item);
    void Removed(const TElement* item);
    void Rekey(TElement* item);
    void Reset()
    {
        Changed();
        m_valid = false;
    }
    // Moves on with every report of every list (indexed or not, before the
    // first lookup too): what is kept beside the lists, the model's places
    // by their whole designation, holds while this reads the same.
    static quint64 Changes() { return s_changes.load(std::memory_order_relaxed); }

private:
    static void Changed() { s_changes.fetch_add(1, std::memory_order_relaxed); }
    static inline std::atomic<quint64> s_changes {0};

    struct Keys {
        qint32 number = 0;
        bool numbered = false;
        QString name;
        quint32 handle = 0;
    };
    bool Current(TEntity& list);
    void Build(TEntity& list);
    Keys KeysOf(TElement* item) const;
    // Files the item under its keys; false when one of them is taken.
    bool File(TElement* item);
    void Unfile(const TElement* item);

    TElementClass m_numbered;
    QHash<qint32, quint32> m_numbers;
    QHash<QString, quint32> m_names;
    QHash<const TElement*, Keys> m_keys;
    int m_count = 0;
    bool m_valid = false;
    // Some key is held by more than one item: a change of those items
    // cannot tell which one is the first now, so it sends the list to a
    // rebuild.
    bool m_duplicates = false;
};

// The item collection of a unit. Each kind has a fixed name; writing the
// name does nothing and nothing of it is written. Its items are found by
// number and name through an index (TForestItemIndex).
class Tgis_ForestModelCollection : public TOwnerEntity {
    KAVRA_CLASS(Tgis_ForestModelCollection, TOwnerEntity)
public:
    Tgis_ForestModelCollection();
    // Its end is a change of the lists (reported as such).
    ~Tgis_ForestModelCollection() override;
    QString GetName() const override { return FixedName(); }
    void SetName(const QString&) override { }
    bool StoreName() const override { return false; }
    virtual QString FixedName() const { return QString(); }
    // The child at that index as a forest unit; none for anything else.
    Tgis_ForestUnit* GetForestUnit(int index);
    // Whether the items are found through the index: the collections of
    // the plan's levels, whose items take their names and numbers only
    // through SetName and SetCislo; the others are walked.
    virtual bool Indexed() const { return false; }
    // The first numbered unit of that number; the first item of that name
    // ignoring case; none without one.
    Tgis_CisloForestUnit* FindCislo(qint32 number);
    TElement* FindName(const QString& name);
    TElement* FindElementName(const QString& name) override { return FindName(name); }
    // An item's number or name changed.
    void ItemRekeyed(TElement* item) { m_index.Rekey(item); }

    // The changes of the list, reported to the index.
    void AddElement(TElement* element) override;
    void InsertElement(int index, TElement* element) override;
    void Put(int index, TElement* element) override;
    void RemoveElement(TElement* element) override;
    void RemoveElementIndex(int index) override;
    void FreeElement(TElement* element) override;
    void FreeElementIndex(int index) override;
    void FreeAll() override;
    void AfterModelFile() override { m_index.Reset(); }

private:
    TForestItemIndex m_index;
};

#define DX_FOREST_COLLECTION(Cls, Text, Index)                                                               \
    class Cls : public Tgis_ForestModelCollection {                                                          \
        KAVRA_CLASS(Cls, Tgis_ForestModelCollection)                                                         \
    public:                                                                                                  \
        QString FixedName() const override { return QStringLiteral(Text); }                                  \
        bool Indexed() const override { return Index; }                                                      \
    };

// The levels of the plan are indexed; the felling areas, whose names are
// made of their values, are walked.
DX_FOREST_COLLECTION(Tgis_LSCollection, "LS", true)
DX_FOREST_COLLECTION(Tgis_OddeleniCollection, "Oddeleni", true)
DX_FOREST_COLLECTION(Tgis_DilecCollection, "Dilce", true)
DX_FOREST_COLLECTION(Tgis_PorostCollection, "Porosty", true)
DX_FOREST_COLLECTION(Tgis_PorostniSkupinaCollection, "Skupiny", true)
DX_FOREST_COLLECTION(Tgis_TezbaCollection, "TEZ", false)
#undef DX_FOREST_COLLECTION

// The user areas of a stand group.
class Tgis_UserCollection : public Tgis_ForestModelCollection {
    KAVRA_CLASS(Tgis_UserCollection, Tgis_ForestModelCollection)
public:
    QString FixedName() const override { return QStringLiteral("USER"); }
    // The smallest number from 1 up that names none of its children in
    // decimal; 1 for an empty collection.
    qint32 FindUserID();
};

// The abstract map unit: an area shape (a multi-area once a second area
// is added), the fill colour and symbol that the renderers use.
class Tgis_ForestUnit : public TPropertyGeometryElement {
    KAVRA_CLASS(Tgis_ForestUnit, TPropertyGeometryElement)
public:
    static void DescribeClass(TClassBuilder<Tgis_ForestUnit>& b);

    // Parent links: none here.
    virtual Tgis_Dilec* GetDilec() const { return nullptr; }
    virtual Tgis_LHC* GetLHC() const { return nullptr; }
    virtual Tgis_LS* GetLS() const { return nullptr; }
    virtual Tgis_Oddeleni* GetOddeleni() const { return nullptr; }
    virtual Tgis_Porost* GetPorost() const { return nullptr; }
    // Areas: Plocha computed from the shape, Vymera the plan's fixed area.
    virtual double GetPlocha() { return 0; }
    virtual double GetVymera() { return 0; }
    virtual void SetPorost(Tgis_Porost*) { }
    virtual void SetPlocha(double) { }
    virtual void SetVymera(double) { }
    // The effective surveyor: here the first owner that is a surveyor.
    virtual Tgis_Taxator* GetTaxator() const;
    // Gives the unit to the surveyor (none: to nobody).
    virtual void SetTaxator(Tgis_Taxator* taxator);
    // The level at which the effective surveyor was given: "?" here.
    virtual QString TaxPro() const { return QStringLiteral("?"); }
    // A unit of exactly that class without a surveyor gets this one.
    virtual void SpreadTaxator(Tgis_Taxator* taxator, TElementClass unitClass);
    // "-" without a surveyor, else the surveyor's full name.
    QString TaxatorName() const;
    qint32 TaxatorPIN() const;

    bool GetMultiElement() override { return true; }
    TElementClass MultiElementClass() override;

    // A new name is reported to the lists that hold the unit.
    void SetName(const QString& name) override;
    // Tells the lists that hold the unit that its number or name changed.
    void KeyChanged();

    qint32 Barva = 0;
    qint32 Znacka = 0;

protected:
    // The surveyor among the unit's own owners.
    Tgis_Taxator* OwnTaxator() const;
};

// A unit with items in a collection child of a fixed class.
class Tgis_ItemsForestUnit : public Tgis_ForestUnit {
    KAVRA_CLASS(Tgis_ItemsForestUnit, Tgis_ForestUnit)
public:
    static void DescribeClass(TClassBuilder<Tgis_ItemsForestUnit>& b);

    virtual TElementClass ItemCollectionClass() const { return nullptr; }
    virtual TElementClass ItemClass() const { return nullptr; }

    // The item collection: the cached one, else the first child of the
    // collection class (a unit read from a model file finds it so).
    Tgis_ForestModelCollection* Items() const;
    // Frees the collection child there was and takes value as a child.
    void SetItems(Tgis_ForestModelCollection* value);
    bool NoItems() const;
    // The collection's element at that index when it is one of the level's
    // items (of the item class); none for anything else a damaged model
    // file put there, so that every walk down the items ends.
    Tgis_ForestUnit* ItemAt(int index) const;
    // Makes the item collection when there is none.
    void CheckItems();
    // A new item of that name (no test for one that exists).
    Tgis_ForestUnit* CreateItemName(const QString& name);
    // The first item of that name ignoring case; none without one.
    Tgis_ForestUnit* GetItemName(const QString& name) const;
    // A unit without its own shape that has items takes the union of its
    // items' rectangles (each item updated first); others keep theirs.
    void UpdateAll();

    double GetPlocha() override;
    double GetVymera() override;
    // Gives the unit to the surveyor and takes every item's own away.
    void SetTaxator(Tgis_Taxator* taxator) override;
    // A unit of another class passes the call on to its items.
    void SpreadTaxator(Tgis_Taxator* taxator, TElementClass unitClass) override;

private:
    mutable quint32 m_items = 0;
};

// A unit identified by an integer: its name is the number in decimal.
class Tgis_CisloForestUnit : public Tgis_ItemsForestUnit {
    KAVRA_CLASS(Tgis_CisloForestUnit, Tgis_ItemsForestUnit)
public:
    static void DescribeClass(TClassBuilder<Tgis_CisloForestUnit>& b);

    QString GetName() const override { return QString::number(Cislo); }
    // Text that is no integer leaves the number as it is.
    void SetName(const QString& name) override;
    bool StoreName() const override { return false; }
    // The number, reported to the lists that hold the unit.
    void SetCislo(qint32 number);

    // The first item (in collection order) of that number; none without.
    Tgis_CisloForestUnit* GetItemCislo(qint32 number) const;
    // A new item of that number (no test for one that exists).
    Tgis_CisloForestUnit* CreateItemCislo(qint32 number);

    // Write it through SetCislo once the unit is in a list (see
    // TForestItemIndex).
    qint32 Cislo = 0;
    QString Nazev;
};

class Tgis_LHC : public Tgis_CisloForestUnit {
    KAVRA_CLASS(Tgis_LHC, Tgis_CisloForestUnit)
public:
    static void DescribeClass(TClassBuilder<Tgis_LHC>& b);
    TElementClass ItemCollectionClass() const override;
    TElementClass ItemClass() const override;

    qint32 LHC_QVT = 0;
    qint32 ROK = 0;
    QString LHC_TAX;
};

class TGis_LU;

class TGis_LuCollection : public TOwnerEntity {
    KAVRA_CLASS(TGis_LuCollection, TOwnerEntity)
public:
    QString GetName() const override { return QStringLiteral("LU"); }
    void SetName(const QString&) override { }
    bool StoreName() const override { return false; }
    TGis_LU* GetLu(int index);
};

class Tgis_LS : public Tgis_CisloForestUnit {
    KAVRA_CLASS(Tgis_LS, Tgis_CisloForestUnit)
public:
    static void DescribeClass(TClassBuilder<Tgis_LS>& b);
    TElementClass ItemCollectionClass() const override;
    TElementClass ItemClass() const override;
    Tgis_LHC* GetLHC() const override;

    TGis_LuCollection* LUs() const;
    bool NoLus() const;
    // The LU unit of that name (ignoring case), made when missing.
    TGis_LU* CreateLUName(const QString& name);

    qint32 LS = 0;
    QString LS_NAZ;
    qint32 REV_TYP = 0;
    qint32 KR = 0;
    QString KR_NAZ;
    qint32 USEK = 0;
    QString USEK_NAZ;
    QString Poznamka;

private:
    mutable quint32 m_lus = 0;
};

class TGis_LU : public Tgis_CisloForestUnit {
    KAVRA_CLASS(TGis_LU, Tgis_CisloForestUnit)
public:
    static void DescribeClass(TClassBuilder<TGis_LU>& b);
    Tgis_LHC* GetLHC() const override;
    Tgis_LS* GetLS() const override;

    qint32 REVIR = 0;
    qint32 LU_TYP = 0;
};

class Tgis_Oddeleni : public Tgis_CisloForestUnit {
    KAVRA_CLASS(Tgis_Oddeleni, Tgis_CisloForestUnit)
public:
    static void DescribeClass(TClassBuilder<Tgis_Oddeleni>& b);
    TElementClass ItemCollectionClass() const override;
    TElementClass ItemClass() const override;
    Tgis_LHC* GetLHC() const override;
    Tgis_LS* GetLS() const override;
    Tgis_Taxator* GetTaxator() const override { return OwnTaxator(); }
    QString TaxPro() const override;
};

class Tgis_Dilec : public Tgis_ItemsForestUnit {
    KAVRA_CLASS(Tgis_Dilec, Tgis_ItemsForestUnit)
public:
    static void DescribeClass(TClassBuilder<Tgis_Dilec>& b);
    TElementClass ItemCollectionClass() const override;
    TElementClass ItemClass() const override;
    Tgis_LHC* GetLHC() const override;
    Tgis_LS* GetLS() const override;
    Tgis_Oddeleni* GetOddeleni() const override;
    Tgis_Taxator* GetTaxator() const override;
    QString TaxPro() const override;
};

class Tgis_Porost : public Tgis_ItemsForestUnit {
    KAVRA_CLASS(Tgis_Porost, Tgis_ItemsForestUnit)
public:
    static void DescribeClass(TClassBuilder<Tgis_Porost>& b);
    TElementClass ItemCollectionClass() const override;
    TElementClass ItemClass() const override;
    Tgis_LHC* GetLHC() const override;
    Tgis_LS* GetLS() const override;
    Tgis_Oddeleni* GetOddeleni() const override;
    Tgis_Dilec* GetDilec() const override;
    Tgis_Taxator* GetTaxator() const override;
    QString TaxPro() const override;
    // Hectares: the shape's area when the stand has one, else the sum of
    // its stand groups'.
    double GetPlocha() override;
    // The fixed area of its area shape (a multi-area sums its parts), 0
    // for another shape; without a shape the sum of its stand groups'.
    double GetVymera() override;

    // The main category: KATS up to its first comma.
    QString KAT() const;
    // Makes value the main category (moved to the front when listed).
    void SetKAT(const QString& value);
    // Appends a category not listed yet.
    void AddKAT(const QString& value);
    void AddZVL_STATUT(const QString& value);
    qint32 HOS_Number() const;
    // The parcel group whose stands the stand is among; none.
    Tgis_SkupinaParcel* GetSkupinaParcel() const;
    // Leaves its group for the new one (none: no group).
    void SetSkupinaParcel(Tgis_SkupinaParcel* g);

    QString HOS;
    quint8 KVAL_P = 0;
    QString KATS;
    QString ZVL_STATUT;
    QString KAT_Poznamka;
    bool MultiKatastr = false;
};

class Tgis_PorostniSkupina : public Tgis_ForestUnit {
    KAVRA_CLASS(Tgis_PorostniSkupina, Tgis_ForestUnit)
public:
    static void DescribeClass(TClassBuilder<Tgis_PorostniSkupina>& b);
    Tgis_LHC* GetLHC() const override;
    Tgis_LS* GetLS() const override;
    Tgis_Oddeleni* GetOddeleni() const override;
    Tgis_Dilec* GetDilec() const override;
    Tgis_Porost* GetPorost() const override;
    // Moves the stand group into that stand's collection (made when the
    // stand has none); none takes it out of its stand.
    void SetPorost(Tgis_Porost* value) override;
    Tgis_Taxator* GetTaxator() const override;
    QString TaxPro() const override;
    // Hectares of the shape; 0 without one.
    double GetPlocha() override;
    // The shape's fixed area; a written value is kept but not read back.
    double GetVymera() override;
    void SetVymera(double v) override { m_vymera = v; }
    qint32 GetGroup() override { return 110; }
    void SetGroup(qint32) override { }

    // The stand-group designation: its name.
    virtual QString GetSkupina() const { return GetName(); }
    virtual void SetSkupina(const QString& v) { SetName(v); }
    // The name up to its first full stop, trimmed.
    QString PureSkupina() const;
    quint8 KVAL_P() const;
    bool SameKVAL_P() const;
    // Its own parcel group, else its stand's.
    Tgis_SkupinaParcel* GetSkupinaParcel() const;
    // A stand without a group carries the link for all its stand groups;
    // a stand group lying elsewhere gets its own and marks its stand as
    // lying in several.
    void SetSkupinaParcel(Tgis_SkupinaParcel* g);

    // Names it does not answer itself are asked of its stand.
    QString GetPropertyStringByName(const QString& name) override;

    quint8 VEK_ST = 0;
    quint8 LVS = 0;

private:
    double m_vymera = 0;
};

// A storey: a unit of no behaviour of its own.
class Tgis_Etaz : public Tgis_ForestUnit {
    KAVRA_CLASS(Tgis_Etaz, Tgis_ForestUnit)
};
