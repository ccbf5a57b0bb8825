#pragma once
// Layers: collections of geometry elements with a covering rectangle and
// the records of the elements deleted from them, and the layer tree whose
// named sub-layers are made on demand. The records (the deleted element's
// UUID, who deleted it and when) let two copies of a layer be merged
// without bringing deleted objects back.
#include "gis/geometry/rectentity.h"

#include <vector>

class TKavraMessage;
class TSortedEntity;

// The record of one deleted element; its name is the element's UUID.
class TGeometryElementRIP : public TOwnerElement {
    KAVRA_CLASS(TGeometryElementRIP, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<TGeometryElementRIP>& b);
    QString UID;           // the deleting user or station
    double TimeStamp = 0;  // when, days since 30 December 1899, local time
};

// The deleted-element records of a layer: a list sorted by name (letter
// case ignored), made on first use, owned by the layer and not one of its
// children. Both layer classes keep one.
class TDeletedRecords {
public:
    TDeletedRecords() = default;
    ~TDeletedRecords();
    TDeletedRecords(const TDeletedRecords&) = delete;
    TDeletedRecords& operator=(const TDeletedRecords&) = delete;

    TSortedEntity* List() const;
    // Empties the own list (made when missing) and takes every record of a
    // sorted entity; a list that nobody holds (a model file's) becomes the
    // own list. Anything else is ignored.
    void SetList(TElement* value);
    // A new record with the world's UID and the current time; several
    // records of one UUID may exist. Nothing for an empty UUID.
    void Add(const QString& uuid);
    // Adds the record unless one of its name exists (then it stays the
    // caller's). False when it was not taken.
    bool AddRIP(TGeometryElementRIP* rip);
    // AddRIP for every record in turn, done for several holders at once
    // while they hold the same records (none, say): each name is folded and
    // searched once (TSortedEntity::AddElements). Answers the records the
    // first holder took.
    static std::vector<TGeometryElementRIP*> AddRIPs(
        const std::vector<TDeletedRecords*>& into, const std::vector<TGeometryElementRIP*>& rips);
    TGeometryElementRIP* Find(const QString& uuid) const;
    void Flush();
    // The old model format: the records follow their holder's own data.
    void Save(TValueWriter& writer) const;
    void Load(TValueReader& reader);

private:
    TSortedEntity* Made();
    // The list by reference number: one freed by somebody who took it in
    // reads as none.
    quint32 m_list = 0;
};

// A layer of geometry elements (or bare shapes).
class TGeometryElementCollection : public TRectEntity {
    KAVRA_CLASS(TGeometryElementCollection, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TGeometryElementCollection>& b);

    void AddDeletedUUID(const QString& uuid) { m_deleted.Add(uuid); }
    bool AddRIPElement(TGeometryElementRIP* rip) { return m_deleted.AddRIP(rip); }
    TDeletedRecords& DeletedRecords() { return m_deleted; }
    TGeometryElementRIP* FindDeletedUUID(const QString& uuid) const { return m_deleted.Find(uuid); }
    void FlushDeletedUUIDs() { m_deleted.Flush(); }
    TSortedEntity* DeletedUUIDs() const { return m_deleted.List(); }
    void SetDeletedUUIDs(TElement* value) { m_deleted.SetList(value); }

    // The first child that is a shape or a geometry element of that UUID
    // (letter case counts); none when there is none.
    TElement* FindElementByUUID(const QString& uuid);

    // A cut line's owner has made an element for the new piece: the
    // collection takes it in.
    virtual void on_tm_DivideGeometry(TKavraMessage* message);
    void HandleMessage(TKavraMessage*& message, bool& handled) override;
    void Save(TValueWriter& writer) override;
    void Load(TValueReader& reader, TEntity* index) override;

    qint32 Color = 0;
    bool UseColor = false;
    qint32 Symbol = 0;
    bool UseSymbol = false;
    bool Temporary = false;
    // The Orvik block a layer was read from (its directory) and the kind of
    // its objects there ("PNT", "LIN", "ARE", "TXT", "LINSYM"); saved only
    // when set.
    QString BlockName;
    QString TYPE;
    bool HasBlockName() const { return !BlockName.isEmpty(); }
    bool HasTYPE() const { return !TYPE.isEmpty(); }

private:
    TDeletedRecords m_deleted;
};

// The typed layers; which elements they hold is the users' convention.
class TPointCollection : public TGeometryElementCollection {
    KAVRA_CLASS(TPointCollection, TGeometryElementCollection)
};
class TPolyLineCollection : public TGeometryElementCollection {
    KAVRA_CLASS(TPolyLineCollection, TGeometryElementCollection)
};
class TTextCollection : public TGeometryElementCollection {
    KAVRA_CLASS(TTextCollection, TGeometryElementCollection)
};
class TAreaCollection : public TGeometryElementCollection {
    KAVRA_CLASS(TAreaCollection, TGeometryElementCollection)
};

// A layer tree: named sub-layers made on demand, with display settings.
class TComplicatedGECollection : public TRectEntity {
    KAVRA_CLASS(TComplicatedGECollection, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TComplicatedGECollection>& b);

    void AddDeletedUUID(const QString& uuid) { m_deleted.Add(uuid); }
    bool AddRIPElement(TGeometryElementRIP* rip) { return m_deleted.AddRIP(rip); }
    TDeletedRecords& DeletedRecords() { return m_deleted; }
    TGeometryElementRIP* FindDeletedUUID(const QString& uuid) const { return m_deleted.Find(uuid); }
    void FlushDeletedUUIDs() { m_deleted.Flush(); }
    TSortedEntity* DeletedUUIDs() const { return m_deleted.List(); }
    void SetDeletedUUIDs(TElement* value) { m_deleted.SetList(value); }

    // The sub-layer of that name (letter case ignored). When none is, a new
    // one is added, named so and given the first letter of the name in
    // upper case as its ObjectType; a child of another class that bears the
    // name is left alone.
    TComplicatedGECollection* GetLayer(const QString& name);
    void SetLayer(const QString&, TComplicatedGECollection*) { }
    void CheckLayer(const QString& name) { GetLayer(name); }
    TElement* GetLayers(int index) { return Get(index); }

    void Save(TValueWriter& writer) override;
    void Load(TValueReader& reader, TEntity* index) override;

    qint32 Color = 0;
    bool UseColor = false;
    qint32 Symbol = 0;
    qint32 UseSymbol = 0;
    QString Text;
    bool Visible = false;
    bool Enabled = false;
    QString ObjectType;
    qint32 Group = 0;
    bool Temporary = false;
    qint32 Restriction = 0;
    bool Modified = false;

private:
    TDeletedRecords m_deleted;
};
