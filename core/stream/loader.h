#pragma once
// Readers of model files (the formats: format.h). TLoad reads the current
// format and hands files of the older one to TLoader. The reader reconciles each
// class record with the running program's classes, converts values whose
// property changed its kind, and reports every mismatch as an engine
// message 8 (the protocol). Damaged files fail cleanly: the error goes to
// the protocol, everything built so far is freed and DoIt raises.
#include "core/tools/tool.h"

#include <unordered_map>
#include <vector>

class QFile;
class TKavraClass;
class TKavraClasses;
class TKavraInstance;
class TQuickEntity;
class TTaggedReader;

class EBadStreamName : public Exception {
public:
    using Exception::Exception;
};

class EBadStream : public Exception {
public:
    using Exception::Exception;
};

// The frame of every model reader; readers of other formats derive from it
// and supply GetGaugeMax, LoadInfo, LoadAll and the record operations.
class TKavraLoader : public TTool {
    KAVRA_CLASS(TKavraLoader, TTool)
public:
    TKavraLoader();
    ~TKavraLoader() override;
    static void DescribeClass(TClassBuilder<TKavraLoader>& b);
    void CreateAll(const QString& fileName) { FileName = fileName; }

    QString FileName;
    TEntity* ContainerEntity() const;
    void SetContainerEntity(TEntity* e);

    // The per-file class list: one entry per class record, in record order.
    TKavraClasses* KavraClasses();
    TKavraInstance* Instance();
    TQuickEntity* Container() const { return m_container; }
    TKavraClass* ActualClass = nullptr;
    TElement* ActualElement = nullptr;
    int ActualPropertyIndex = -1;
    qint32 LastElementIndex = -1;

    // 0 is FileName, any other position ContainerEntity.
    QString NumberToPropertyName(int number) override;
    // StartGauge, Prepare, LoadInfo, LoadClasses, LoadAll, the choice of the
    // root, Finish, EndGauge. A failure frees what was built and raises.
    void DoIt() override;

    virtual void StartGauge();
    virtual void EndGauge();
    virtual void UpdateGauge() { }
    virtual qint64 GetGaugeMax() { return 0; }
    virtual void Prepare();
    virtual void Finish();
    virtual void PrepareClasses();
    virtual void LoadInfo() { }
    virtual void LoadClasses() { }
    virtual void LoadClass() { }
    // A per-file class for the class name read from the file.
    virtual void AddClass(const QString& name);
    // A property of the current per-file class as the file names it.
    virtual void AddClassProperty(const QString& name, TTypeKind storedKind);
    virtual void LoadAll() { }
    // Creates an element of the n-th class of the file; raises when there is
    // no such class.
    virtual TElement* NewElement(int classIndex);
    virtual void LoadProperties() { }
    // Hands a value read for the current element's class property to the
    // element when the property takes values of that kind; true when the
    // element took it.
    virtual bool SetProperty(int index, TTypeKind kind, const TPropValue& value);
    virtual void LoadElements() { }
    virtual void AddNextElement(TElement* element);

protected:
    // Takes the end marker out of what was loaded and frees it.
    virtual void DropElement(TElement* element);
    // Frees everything a failed load built.
    virtual void Discard();

    // One class property of the file, reconciled with the running class.
    struct FileProperty {
        QString name;
        TTypeKind storedKind = tkUnknown;
        int trueIndex = -1;
        bool lost = false;
        bool mishmash = false;
    };
    struct FileClass {
        TKavraClass* entry = nullptr;
        TElementClass cls = nullptr;
        QString name;
        std::vector<FileProperty> props;
        // What the class's elements are, asked once per class rather than
        // by a cast per element.
        bool entity = false;
        bool message = false;
    };

    // Elements of the top-level list: the last two element records.
    TElement* m_lastTop = nullptr;
    TElement* m_beforeLastTop = nullptr;
    std::vector<FileClass> m_fileClasses;
    // Position of the current class in m_fileClasses (-1: none).
    int m_actual = -1;
    // The element of the last element record of the list read last.
    TElement* m_listResult = nullptr;

private:
    TQuickEntity* m_container = nullptr;
    TKavraClasses* m_classes = nullptr;
    TKavraInstance* m_instance = nullptr;
    quint32 m_containerEntity = 0;
};

class TStreamLoader : public TKavraLoader {
    KAVRA_CLASS(TStreamLoader, TKavraLoader)
public:
    ~TStreamLoader() override;
    void DoIt() override;
    virtual void UseOldLoader();

    qint64 GetGaugeMax() override { return m_size; }
    // The elements are kept in the reader's table by record position; the
    // container is filled from it when a ContainerEntity wants them.
    void AddNextElement(TElement*) override { }
    void Finish() override;
    void UpdateGauge() override;
    void Prepare() override;
    void LoadInfo() override;
    void LoadClass() override;
    void LoadAll() override;
    void LoadProperties() override;
    void LoadElements() override;

protected:
    void DropElement(TElement* element) override;
    void Discard() override;

private:
    // One element record of class index n; its element (none when the
    // record was abandoned before the element was made).
    TElement* LoadRecord(int classIndex);
    // Reports an abandoned record and skips what is left of it.
    void Abandon(const QString& why, bool fromNumber, bool inProperties);
    void ReadValue(int index, const FileProperty& p);
    // target: the position of the element referred to (-1: none).
    bool ReadReference(const FileProperty& p, TPropValue& value, qint32& target);
    bool IsOpen(qint32 index) const;
    // Whether an element read so far refers to one of these records.
    bool IsReferenced(const std::vector<qint32>& positions) const;
    // Whether an element other than the root lacks a parent.
    bool HasElementsOutsideRoot() const;
    // Adds the record child to parent (the record self) when the rules for
    // shared children allow it; height grows to the height it gives self.
    // Whether the parent lists the child afterwards.
    bool AddChild(TEntity* parent, qint32 self, qint32 child, int& height);
    TElement* ElementAt(qint32 index) const
    {
        return reinterpret_cast<TElement*>(m_slots[size_t(index)] & ~quintptr(kSlotFlags));
    }

    // The file is read through a window (TTaggedReader over the device).
    std::unique_ptr<QFile> m_file;
    qint64 m_size = 0;
    TTaggedReader* m_reader = nullptr;
    qint64 m_lastGauge = 0;
    int m_nesting = 0;
    int m_abandoned = 0;
    // Per element record of the file, by its position among them (the
    // number the writer gave it): its element (none for an abandoned
    // record) with two flags in the low bits an element's alignment leaves
    // free, and the position of its first parent (-1: none yet). Positions
    // count abandoned records too, so that the numbers of the records after
    // one stay right. Kept small: these tables are most of what a load
    // touches beyond the elements themselves.
    enum : quintptr {
        kTracked = 1,  // its first parent registered itself as an owner (only
                       // such elements may be shared by several parents)
        kTall = 2,     // its tree is higher than one level: see m_heights
        kSlotFlags = 3
    };
    std::vector<quintptr> m_slots;
    std::vector<qint32> m_parent;
    // The height of every tree of more than one level, by position.
    std::unordered_map<qint32, int> m_heights;
    // Positions of the messages among the records.
    std::vector<qint32> m_messages;
    // Every reference an element took: (its position, the position of the
    // element it refers to). Without a ContainerEntity these tell which
    // elements outside the root's tree the root still needs.
    std::vector<std::pair<qint32, qint32>> m_references;
    // The position of m_listResult (-1: none).
    qint32 m_listResultAt = -1;
    // Positions of the elements whose records are being read (outermost
    // first): they may not yet be children or references.
    std::vector<qint32> m_open;
};

class TLoad : public TStreamLoader {
    KAVRA_CLASS(TLoad, TStreamLoader)
};

// The older format; the file name is the tool's Name.
class TLoader : public TTool {
    KAVRA_CLASS(TLoader, TTool)
public:
    TLoader();
    void CreateAll(const QString& fileName) { SetName(fileName); }
    void DoIt() override;

    // When set, receives every element read (TLoad hands on its own
    // ContainerEntity, so that it holds the elements of either format).
    // Without it the caller owns only the root: the elements outside its
    // tree are freed before DoIt returns.
    TEntity* ContainerEntity = nullptr;
};

// The root of the model file, or none when reading it fails in any way.
// The caller owns the root; every element the file held outside the root's
// tree is freed, except those the tree refers to (their referrer decides).
TElement* LoadElementFile(const QString& fileName);

// Frees the elements of loaded (by record position; none allowed) that
// root neither lists in its tree nor reaches through references, given as
// pairs of positions (referrer, referred). Elements reached only through a
// reference are kept: a referrer may hold it by a field of its own. Used
// when a load has no ContainerEntity and the caller takes only the root.
// The entries of the elements it frees are set to none.
void FreeOutsideRoot(
    TElement* root, std::vector<TElement*>& loaded, const std::vector<std::pair<qint32, qint32>>& references);

// AfterModelFile on the entities among the loaded elements (none allowed), in
// the order given; the entities are taken first, so an entity that frees
// elements it owned (not entities) leaves no stale entry to call.
void CallAfterModelFile(const std::vector<TElement*>& loaded);

// Frees elements built by a reader that failed: links between them are
// undone first, so that each is freed exactly once.
void FreeLoadedElements(const std::vector<TElement*>& elements);
