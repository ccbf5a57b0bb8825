#pragma once
// The root of every object of the system: identity number, name, owners,
// engine messages, properties by name, and the one argument-less virtual
// constructor through which the registry and model files create elements.
#include "core/model/typeinfo.h"
#include "platform/errors/exception.h"

#include <QString>
#include <cstddef>
#include <exception>
#include <vector>

class TEntity;
class TKavraMessage;
class TValueReader;
class TValueWriter;

// Indexed access outside a list's range.
class EListError : public Exception {
public:
    explicit EListError(int index);
};

// The list of element references under every child and owner list.
class TSuperList {
public:
    int Count() const { return int(m_items.size()); }
    TElement* Get(int index) const;
    void Put(int index, TElement* item);
    TElement* operator[](int index) const { return Get(index); }
    int Add(TElement* item);
    void Insert(int index, TElement* item);
    void Delete(int index);
    // Takes out the item, searching from the end (the item added last is
    // found at once); of an item listed twice the later occurrence goes.
    // Its former position or -1.
    int Remove(TElement* item);
    int IndexOf(const TElement* item) const;
    void Exchange(int a, int b);
    void Clear() { m_items.clear(); }

    // Frees the item when it agrees to be freed.
    static void FreeItem(TElement* item);
    // FreeItem on every item, last to first; the list is not emptied.
    void FreeAll();
    // Frees without asking anybody; an entity is emptied the same way first.
    static void FastFreeItem(TElement* item);
    void FastFreeAll();

    std::vector<TElement*>::const_iterator begin() const { return m_items.begin(); }
    std::vector<TElement*>::const_iterator end() const { return m_items.end(); }

private:
    std::vector<TElement*> m_items;
};

class TElement {
public:
    TElement();
    virtual ~TElement();
    // Elements are made from the program's element pool (elementpool.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    TElement(const TElement&) = delete;
    TElement& operator=(const TElement&) = delete;

    static const TClassInfo& StaticClass();
    virtual const TClassInfo& ClassType() const { return StaticClass(); }
    QString ClassName() const { return ClassType().name; }
    bool InheritsFrom(TElementClass cls) const { return ClassType().InheritsFrom(cls); }
    template <class T> bool Is() const { return dynamic_cast<const T*>(this) != nullptr; }

    // Identity number; overwritten by visit marks and model-file positions.
    qint32 ID = -1;

    // Published surface of the root.
    qint32 GetID() const { return ID; }
    void SetID(qint32 v) { ID = v; }
    virtual int GetSize() const;
    virtual int GetWholeSize();
    virtual int CountWholeSize();
    virtual QString GetName() const;
    virtual void SetName(const QString& name);
    QString Name() const { return GetName(); }
    virtual int GetOwnersCount() const { return 0; }
    QString GetClassNameProp() const { return ClassName(); }
    int LastPropertyIndex() const { return ClassType().PropCount() - 1; }

    virtual TEntity* GetOwnerEntity(int index) const;
    virtual void PutOwner(int index, TEntity* owner);
    virtual bool StoreName() const { return false; }
    virtual bool NoElements() const { return true; }
    // The element's record in the old model format ("TPF0"): Save writes the
    // class name and ID, Load reads the ID (the class name is already read);
    // subclasses append their own values after the inherited ones. Child
    // and reference numbers are positions in the index entity.
    virtual void Load(TValueReader& reader, TEntity* index);
    virtual void Save(TValueWriter& writer);
    // A reference in that format: the element's ID, -1 for none; reading
    // answers none for a negative number.
    TElement* LoadElement(TValueReader& reader, TEntity* index);
    void SaveElement(TElement* element, TValueWriter& writer);
    // A new element of this class without constructor defaults, named
    // "Obálka: " + Name; the caller owns it.
    virtual TElement* CreateEnvelope();
    // Called by the model-file readers on every element they keep and by
    // the writers on every entity they wrote, once the whole file is done:
    // an element may bring what it read, or what the writer needed, into its
    // working form. The elements of a reader that hands every element to a
    // container are not called.
    virtual void AfterModelFile() { }
    // Called by the model-file reader once an entity's record is complete
    // with its children. An entity that keeps such children in a form of
    // its own may take them over here; it answers true only when it has
    // freed every child that is not an entity (the reader forgets them),
    // false when it freed none.
    virtual bool ChildrenLoaded() { return false; }

    // Engine messages.
    virtual void HandleMessage(TKavraMessage*& message, bool& handled);
    virtual void OwnersHandleMessage(TKavraMessage*& message, bool& handled);
    virtual void SendMsg(int message, TElement* receiver, TElement* data, bool killData);
    virtual void PostMsg(int message, TElement* receiver, TElement* data, bool killData);
    virtual void SendMsgToOwners(int message, TElement* data, bool killData);
    virtual void PostMsgToOwners(int message, TElement* data, bool killData);
    void PostTextMsg(int message, const QString& text, TElement* receiver = nullptr);
    void PostTextMsgToOwners(int message, const QString& text);
    virtual void OnTimer() { }

    // Owners.
    virtual void AddOwner(TEntity* owner);
    virtual void RemoveOwner(TEntity* owner);
    virtual bool IsMyOwner(const TEntity* owner) const;
    virtual bool NoOwners() const { return GetOwnersCount() < 1; }
    virtual TEntity* FindOwnerClass(TElementClass cls) const;
    virtual TEntity* FindOwnerName(const QString& name) const;
    virtual TElement* FindClassInOwners(TElementClass cls);
    virtual TElement* FindClassWithOwnerInOwners(TElementClass cls, const TEntity* owner);
    virtual TElement* FindFirstClassWithOwnerInOwners(TElementClass cls, const TEntity* owner);
    virtual bool IsPossibleToFree();

    // Visit marks.
    virtual void ResetID();
    virtual void ResetIDs();

    // Path commands (pathcommands.cpp): walk class-typed properties and
    // FINDELEMENTBYNAME(...)/FINDELEMENTBYCLASS(...) steps from this element
    // and answer a property's text, a list of texts or the object reached.
    // Failures raise Exception.
    virtual QString ExecuteCommandLine(const QString& path);
    virtual QStringList ExecuteCommandLineToList(const QString& path);
    virtual TElement* ExecuteCommandLineToElement(const QString& path);

    // Properties by name (text forms; see properties.h).
    virtual bool HasPropertyByName(const QString& name);
    virtual QString GetPropertyStringByName(const QString& name);
    virtual void SetPropertyStringByName(const QString& name, const QString& value);
    virtual double GetPropertyFloatByName(const QString& name);
    virtual void SetPropertyFloatByName(const QString& name, double value);
    virtual qint32 GetPropertyLongIntByName(const QString& name);
    virtual void SetPropertyLongIntByName(const QString& name, qint32 value);
    virtual qint32 GetPropertyIntByName(const QString& name);
    virtual void SetPropertyIntByName(const QString& name, qint32 value);
    virtual bool GetPropertyBooleanByName(const QString& name);
    virtual void SetPropertyBooleanByName(const QString& name, bool value);

    // Resets the fields that the constructor gave defaults to their zero
    // state (used for envelopes); derived classes with non-zero defaults
    // extend it.
    virtual void InitZeroState() { ID = 0; }

    static void DescribeClass(TClassBuilder<TElement>& b);

private:
    friend quint32 ElementHandle(const TElement* e);
    friend TElement* ElementFromHandle(qint64 handle);
    quint32 m_handle = 0;  // reference number, 0 until first asked for
};

// Reference numbers: an element travels in text as a decimal number. The
// number is looked up in a table of live elements, so a number from a script
// or a file can only ever name a live element; unknown or stale numbers are
// none. 0 is none.
quint32 ElementHandle(const TElement* e);
TElement* ElementFromHandle(qint64 handle);
QString ElementHandleText(const TElement* e);
TElement* ElementFromHandleText(const QString& text);

// Visit marks of whole-tree walks.
qint32 NewVisitMark();
qint32 CurrentVisitMark();

// Processes pending engine and window messages once (a no-op without an
// application object).
void ProcessPendingMessages();

class TYouShallNotPass : public TElement {
    KAVRA_CLASS(TYouShallNotPass, TElement)
};
