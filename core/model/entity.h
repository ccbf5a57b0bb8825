#pragma once
// Entities own ordered lists of child elements; the owner-keeping classes
// remember every entity that lists them, so that an element shared by
// several entities is detached rather than freed while others still hold it.
#include "core/model/element.h"

#include <memory>

// The entities that list an element, in the order they took it. Nearly
// every element has exactly one owner: that one is held in place, and a
// heap list is made only when a second owner (or a null one) arrives, so a
// record of a large tree costs no allocation for its owner list.
class TOwnerList {
public:
    TOwnerList() = default;
    ~TOwnerList() { clear(); }
    TOwnerList(const TOwnerList&) = delete;
    TOwnerList& operator=(const TOwnerList&) = delete;

    int size() const { return isMany() ? many()->count : (m_bits ? 1 : 0); }
    TEntity* operator[](int i) const { return isMany() ? many()->items()[i] : one(); }
    void add(TEntity* owner);
    // Inserts before position index (0 <= index <= size()).
    void insert(int index, TEntity* owner);
    // Removes the first occurrence; nothing when it is not listed.
    void remove(const TEntity* owner);
    bool has(const TEntity* owner) const;
    void clear();

private:
    // Every owner in one heap block: its count, its room, the owners. An
    // element filed in an index has two or three owners (its layer and the
    // leaves): one block with room for four takes them all.
    struct Many {
        int count;
        int capacity;
        // The owners follow the header in the same block.
        TEntity** items() { return reinterpret_cast<TEntity**>(this + 1); }
        TEntity* const* items() const { return reinterpret_cast<TEntity* const*>(this + 1); }
    };
    static_assert(sizeof(Many) % alignof(TEntity*) == 0);
    static Many* NewMany(int capacity);
    // One word: the only owner (none: 0), or, with the lowest bit set, the
    // heap block of every owner once there are more (or a null one).
    bool isMany() const { return m_bits & 1u; }
    Many* many() const { return reinterpret_cast<Many*>(m_bits & ~quintptr(1)); }
    TEntity* one() const { return reinterpret_cast<TEntity*>(m_bits); }
    void spill();
    quintptr m_bits = 0;
};

// An element without children with a stored name.
class TNameElement : public TElement {
    KAVRA_CLASS(TNameElement, TElement)
public:
    int GetSize() const override;
    QString GetName() const override;
    void SetName(const QString& name) override;
    bool StoreName() const override { return !m_name.isEmpty(); }
    void Load(TValueReader& reader, TEntity* index) override;
    void Save(TValueWriter& writer) override;

protected:
    QString m_name;
};

// A named element that keeps the list of its owners.
class TOwnerElement : public TNameElement {
    KAVRA_CLASS(TOwnerElement, TNameElement)
public:
    ~TOwnerElement() override;
    int GetOwnersCount() const override;
    TEntity* GetOwnerEntity(int index) const override;
    void PutOwner(int index, TEntity* owner) override;
    void AddOwner(TEntity* owner) override;
    void RemoveOwner(TEntity* owner) override;
    bool IsMyOwner(const TEntity* owner) const override;
    bool NoOwners() const override { return GetOwnersCount() == 0; }
    TEntity* FindOwnerClass(TElementClass cls) const override;
    TEntity* FindOwnerName(const QString& name) const override;

private:
    TOwnerList m_owners;
};

// One named reference to another element (not owned). The target is kept
// by reference number: one freed elsewhere reads as none.
class TAliasElement : public TOwnerElement {
    KAVRA_CLASS(TAliasElement, TOwnerElement)
public:
    TElement* Target() const { return ElementFromHandle(m_target); }
    void SetTarget(TElement* e) { m_target = ElementHandle(e); }

private:
    quint32 m_target = 0;
};

// Children an entity keeps in another form (rows of a table, say) until
// something first asks for them as elements. The entity hands the object
// its (empty) self once and frees it; Unpack makes the children exactly as
// they would have been made at once.
class TPackedChildren {
public:
    virtual ~TPackedChildren() = default;
    virtual void Unpack(TEntity& owner) = 0;
};

class TEntity : public TElement {
    KAVRA_CLASS(TEntity, TElement)
public:
    ~TEntity() override;
    static void DescribeClass(TClassBuilder<TEntity>& b);

    virtual int Count();
    virtual int LastIndex() { return Count() - 1; }
    virtual TElement* Get(int index);
    virtual void Put(int index, TElement* element);
    virtual int IndexOf(const TElement* element);
    virtual void FreeAll();
    virtual TElement* CreateElement(const QString& className, const QString& name);
    virtual void AddElement(TElement* element);
    virtual void InsertElement(int index, TElement* element);
    virtual void RemoveElement(TElement* element);
    virtual void RemoveElementIndex(int index);
    virtual void FreeElement(TElement* element);
    virtual void FreeElementIndex(int index);
    virtual TElement* FindElementClass(TElementClass cls);
    virtual TElement* FindElementName(const QString& name);
    virtual TElement* FindElementByProperty(const QString& propertyName, const QString& value);
    virtual TElement* FindElementByProperty(const QString& value) { return FindElementName(value); }
    virtual bool CanFreeElement(TElement*) { return false; }

    void HardFreeAll();
    void FastFreeAll();
    void Clear();
    int GetClassCount(TElementClass cls);
    void GetElements(TEntity* other, int from, int to);
    void ExchangeElements(TElement* e1, TElement* e2);
    void ExchangeElementsIndex(int i1, int i2);
    TElement* FindOrCreateElementName(TElementClass cls, const QString& name);
    // For classes that keep a child also in a field of their own.
    template <class T> void ExchangeFieldElement(T*& field, T* element)
    {
        if (field) {
            TElement* old = field;
            field = element;
            FreeElement(old);
            AddElement(element);
        } else {
            field = element;
            if (element && IndexOf(element) < 0) AddElement(element);
        }
    }
    // Indexed property `Element` by name: aliases first, then names.
    TElement* GetElement(const QString& name);
    void SetElement(const QString& name, TElement* element);
    int WholeCount();

    bool NoElements() const override;
    TElement* CreateEnvelope() override;
    void HandleMessage(TKavraMessage*& message, bool& handled) override;
    void OnTimer() override;
    int CountWholeSize() override;
    void ResetIDs() override;
    void Load(TValueReader& reader, TEntity* index) override;
    void Save(TValueWriter& writer) override;

    // Finds the first child of a C++ class.
    template <class T> T* FindChild() const
    {
        Touch();
        if (!m_list) return nullptr;
        for (TElement* e : *m_list)
            if (auto* t = dynamic_cast<T*>(e)) return t;
        return nullptr;
    }
    const TSuperList* List() const
    {
        Touch();
        return m_list.get();
    }

    // Packed children: the entity must have none; it owns the object from
    // now on. Any access to the children as elements (counting, getting,
    // finding, adding, freeing, walking) first unpacks them; freeing the
    // entity while packed frees the object only.
    void SetPackedChildren(std::unique_ptr<TPackedChildren> packed);
    bool IsPacked() const { return m_list.packed(); }
    TPackedChildren* PackedChildren() const { return m_list.packedObject(); }
    // Makes packed children now (nothing when there are none packed).
    void Touch() const
    {
        if (m_list.packed()) const_cast<TEntity*>(this)->UnpackChildren();
    }

protected:
    TSuperList& list();
    // Drops the child list without touching the elements it listed: for a
    // class that keeps some children in another form and rebuilds the list.
    void ResetList() { m_list.reset(); }

private:
    int CountMarked(qint32 mark);
    void SetNextElement(TElement* e) { AddElement(e); }
    void SetElementToFree(TElement* e) { FreeElement(e); }
    void SetElementToRemove(TElement* e) { RemoveElement(e); }
    void SetAddAllFrom(TElement* e);
    void SetAddAllFromRev(TElement* e);

    void UnpackChildren();

    // The child list, made on first use, or (the lowest bit set) the
    // packed children while there are some: one word either way.
    class TChildSlot {
    public:
        TChildSlot() = default;
        ~TChildSlot();
        TChildSlot(const TChildSlot&) = delete;
        TChildSlot& operator=(const TChildSlot&) = delete;
        TChildSlot& operator=(std::unique_ptr<TSuperList> list);
        TSuperList* get() const { return packed() ? nullptr : reinterpret_cast<TSuperList*>(m_bits); }
        TSuperList* operator->() const { return get(); }
        TSuperList& operator*() const { return *get(); }
        explicit operator bool() const { return get() != nullptr; }
        void reset();
        bool packed() const { return m_bits & 1u; }
        TPackedChildren* packedObject() const
        {
            return packed() ? reinterpret_cast<TPackedChildren*>(m_bits & ~quintptr(1)) : nullptr;
        }
        void setPacked(TPackedChildren* p) { m_bits = reinterpret_cast<quintptr>(p) | 1u; }
        // Takes the packed object out, leaving no list; none when the
        // children are not packed (the list stays).
        TPackedChildren* takePacked()
        {
            TPackedChildren* p = packedObject();
            if (p) m_bits = 0;
            return p;
        }

    private:
        quintptr m_bits = 0;
    };
    TChildSlot m_list;
};

// Children are alias elements: named references to elements owned elsewhere.
class TAliases : public TEntity {
    KAVRA_CLASS(TAliases, TEntity)
public:
    TElement* GetAlias(const QString& name);
    void SetAlias(const QString& name, TElement* element);
};

// A temporary list over elements owned elsewhere: adding does not make it
// their owner. Empty it (ClearIt) before freeing it.
class TQuickEntity : public TEntity {
    KAVRA_CLASS(TQuickEntity, TEntity)
public:
    static void DescribeClass(TClassBuilder<TQuickEntity>& b);
    void AddElement(TElement* element) override;
    void InsertElement(int index, TElement* element) override;
    void SetClearIt(bool v)
    {
        if (v) Clear();
    }
};

// An entity with one owner reference instead of an owner list; messages
// and owner searches go on to that owner.
class TEnvelopeEntity : public TEntity {
    KAVRA_CLASS(TEnvelopeEntity, TEntity)
public:
    static void DescribeClass(TClassBuilder<TEnvelopeEntity>& b);
    void AddOwner(TEntity* owner) override { m_owner = owner; }
    void SetOwner(TEntity* owner) { m_owner = owner; }
    TEntity* Owner() const { return m_owner; }
    void HandleMessage(TKavraMessage*& message, bool& handled) override;
    TEntity* FindOwnerClass(TElementClass cls) const override;
    TElement* FindClassInOwners(TElementClass cls) override;
    TElement* FindClassWithOwnerInOwners(TElementClass cls, const TEntity* owner) override;
    TElement* FindFirstClassWithOwnerInOwners(TElementClass cls, const TEntity* owner) override;

private:
    TEntity* m_owner = nullptr;
};

class TNameEntity : public TEntity {
    KAVRA_CLASS(TNameEntity, TEntity)
public:
    int GetSize() const override;
    QString GetName() const override;
    void SetName(const QString& name) override;
    bool StoreName() const override { return !m_name.isEmpty(); }
    void Load(TValueReader& reader, TEntity* index) override;
    void Save(TValueWriter& writer) override;

protected:
    QString m_name;
};

// The usual base of model classes: a named entity that keeps its owners.
class TOwnerEntity : public TNameEntity {
    KAVRA_CLASS(TOwnerEntity, TNameEntity)
public:
    ~TOwnerEntity() override;
    int GetOwnersCount() const override;
    TEntity* GetOwnerEntity(int index) const override;
    void PutOwner(int index, TEntity* owner) override;
    void AddOwner(TEntity* owner) override;
    void RemoveOwner(TEntity* owner) override;
    bool IsMyOwner(const TEntity* owner) const override;
    bool NoOwners() const override { return GetOwnersCount() == 0; }
    TEntity* FindOwnerClass(TElementClass cls) const override;
    TEntity* FindOwnerName(const QString& name) const override;

    // A child of that name, or a new one of the class inserted in name order.
    TElement* CreateSubEntity(TElementClass cls, const QString& name);

private:
    TOwnerList m_owners;
};

class TStringEntity : public TOwnerEntity {
    KAVRA_CLASS(TStringEntity, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TStringEntity>& b);
    QString Value() const { return m_value; }
    void SetValue(const QString& v) { m_value = v; }

private:
    QString m_value;
};
