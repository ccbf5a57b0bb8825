/*
 * Builds a tree of model elements from a saved file in either of two tagged formats.
 * TStreamLoader::DoIt looks at the signature: the older format goes to TLoader, the current one
 * runs through TKavraLoader::DoIt, which calls Prepare, LoadInfo, LoadClasses and LoadAll in that
 * order and ends in Finish, or in Discard when something throws. Class records fill m_fileClasses,
 * whose positions the element records use as class indexes. Each element record takes the next
 * position in m_slots, and child lists and references name elements by that position. After the
 * load, either a ContainerEntity receives all elements, or the caller gets the root and what the
 * root does not reach is freed.
 */
#include "core/stream/loader.h"

#include "core/model/messages.h"
#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/stream/valuestream.h"
#include "core/text/textutils.h"
#include "platform/paths/paths.h"
#include "platform/ui/userinteraction.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {
const char* const kUnit = "ModelFileReader";

bool IsTextKind(int k) { return k == tkString || k == tkLString || k == tkUString; }

// Thrown by LoadProperties when the rest of the record has been skipped.
struct ERecordAbandoned { };

// Held as a local, so the cursor is reset on every way out of the scope, thrown exceptions
// included.
class TWaitCursor {
public:
    TWaitCursor() { dx::ui::ui().setWaitCursor(true); }
    ~TWaitCursor() { dx::ui::ui().setWaitCursor(false); }
};

// The path is what is opened; fileName serves only the messages, so the user sees the name as it
// was given and not the resolved one.
QByteArray ReadWholeFile(const QString& fileName, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EBadStream(
            QStringLiteral("Soubor ") + fileName + QStringLiteral(" nelze otevřít: ") + f.errorString());
    QByteArray data = f.readAll();
    // readAll returns whatever it got before a failure, so a short result shows only in the error
    // state and has to be tested apart from the data.
    if (f.error() != QFileDevice::NoError)
        throw EBadStream(
            QStringLiteral("Soubor ") + fileName + QStringLiteral(" nelze přečíst: ") + f.errorString());
    return data;
}

QString TooDeep()
{
    return QStringLiteral("Element tree deeper than ") + QString::number(kModelMaxDepth)
        + QStringLiteral(" levels");
}
}  // namespace

// Frees every element of the list once, whatever order the links among them have. Null entries and
// repeated ones are allowed, which lets the callers pass a half-built list from a failed load.
void FreeLoadedElements(const std::vector<TElement*>& elements)
{
    QSet<TElement*> loaded;
    for (TElement* e : elements)
        if (e) loaded.insert(e);
    // Undo the child links among them first: then no element frees another
    // one of the list, and each is freed here exactly once.
    for (TElement* e : loaded) {
        auto* entity = dynamic_cast<TEntity*>(e);
        if (!entity || entity->NoElements()) continue;
        // Backwards, because removing an entry moves the later ones down and a forward walk would
        // pass over the next child.
        for (int i = entity->Count() - 1; i >= 0; --i)
            if (loaded.contains(entity->Get(i))) entity->RemoveElementIndex(i);
    }
    QSet<TElement*> freed;
    // Goes from the last loaded to the first. The freed set compares addresses only, so an entry
    // that repeats a deleted element is skipped without being touched.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!*it || freed.contains(*it)) continue;
        freed.insert(*it);
        delete *it;
    }
}

// Null entries are passed over, since the cast of null gives null; callers use that to exclude an
// element. All casts are done before the first callback, so a callback that frees plain children
// cannot leave this loop casting a dead pointer.
void CallAfterModelFile(const std::vector<TElement*>& loaded)
{
    std::vector<TEntity*> entities;
    for (TElement* e : loaded)
        if (auto* ent = dynamic_cast<TEntity*>(e)) entities.push_back(ent);
    for (TEntity* ent : entities) ent->AfterModelFile();
}

// Marks and sweeps: starting from the root it follows child lists and the recorded references,
// marks each loaded element it meets, and frees the unmarked ones. A reference is a pair of
// positions in loaded, referrer first. With no root nothing is marked and the whole list goes.
// Positions of freed elements become null, and the others stay where they were, so indexes held by
// the caller remain right.
void FreeOutsideRoot(
    TElement* root, std::vector<TElement*>& loaded, const std::vector<std::pair<qint32, qint32>>& references)
{
    const qint32 n = qint32(loaded.size());
    // Finds the position of an element by its address. The root is left out because it is kept
    // without a mark; an empty map therefore means there is nothing that could be freed.
    QHash<const TElement*, qint32> at;
    at.reserve(n);
    for (qint32 k = 0; k < n; ++k)
        if (loaded[size_t(k)] && loaded[size_t(k)] != root) at.insert(loaded[size_t(k)], k);
    if (at.isEmpty()) return;
    // The references by referrer, as one array.
    std::vector<qint32> first(size_t(n) + 1, 0);
    // Counts go one place to the right, so that the running sum below turns them into start
    // offsets. For n = 3 and the references (0,2), (0,1), (2,1) the counts are 0,2,0,1 and the
    // sums 0,2,2,3: element 0 owns targets 0 and 1, element 1 none, element 2 target 2.
    for (const auto& [from, to] : references)
        if (from >= 0 && from < n && to >= 0 && to < n) ++first[size_t(from) + 1];
    for (qint32 k = 0; k < n; ++k) first[size_t(k) + 1] += first[size_t(k)];
    std::vector<qint32> targets(static_cast<size_t>(first[size_t(n)]));
    {
        // A copy of the start offsets serves as write cursors, because first must still hold the
        // starts when the targets are read below.
        std::vector<qint32> fill(first.begin(), first.end() - 1);
        for (const auto& [from, to] : references)
            if (from >= 0 && from < n && to >= 0 && to < n) targets[size_t(fill[size_t(from)]++)] = to;
    }
    std::vector<char> kept(size_t(n), 0);
    QSet<const TElement*> other;  // reached elements the load did not make
    std::vector<TElement*> stack;
    auto visit = [&](TElement* x) {
        if (auto* ent = dynamic_cast<TEntity*>(x); ent && ent->List())
            for (TElement* c : *ent->List())
                if (c) stack.push_back(c);
    };
    if (root) {
        // The root is missing from the address map, so the main loop skips it and its own
        // references have to be put on the stack here. The linear search runs once.
        if (const qint32 k = qint32(std::find(loaded.begin(), loaded.end(), root) - loaded.begin()); k < n)
            for (qint32 i = first[size_t(k)]; i < first[size_t(k) + 1]; ++i)
                if (TElement* t = loaded[size_t(targets[size_t(i)])]) stack.push_back(t);
        visit(root);
    }
    while (!stack.empty()) {
        TElement* x = stack.back();
        stack.pop_back();
        if (x == root) continue;
        if (auto it = at.constFind(x); it != at.constEnd()) {
            const qint32 k = *it;
            if (kept[size_t(k)]) continue;
            kept[size_t(k)] = 1;
            for (qint32 i = first[size_t(k)]; i < first[size_t(k) + 1]; ++i)
                if (TElement* t = loaded[size_t(targets[size_t(i)])]) stack.push_back(t);
        } else {
            // Such an element has no position and so no reference row; only its child list is
            // followed. The set keeps shared or circular lists from being walked again and again.
            if (other.contains(x)) continue;
            other.insert(x);
        }
        visit(x);
    }
    // What is freed is named by reference number first: freeing one element
    // may free others of the list (its children, what it holds), and a
    // number of a freed element names none, so nothing is freed twice.
    std::vector<quint32> doomed;
    std::vector<qint32> doomedAt;
    for (qint32 k = 0; k < n; ++k) {
        TElement* e = loaded[size_t(k)];
        if (!e || e == root || kept[size_t(k)]) continue;
        // Takes the number while the element is still alive; in the deleting loop below the
        // pointer may already be stale.
        doomed.push_back(ElementHandle(e));
        doomedAt.push_back(k);
        // A kept child leaves a parent that goes.
        if (auto* ent = dynamic_cast<TEntity*>(e); ent && !ent->NoElements())
            for (int i = ent->Count() - 1; i >= 0; --i) {
                TElement* c = ent->Get(i);
                if (c == root) {
                    // The root has no entry in the address map, so it needs this test of its own;
                    // otherwise deleting the parent could take the result of the load with it.
                    ent->RemoveElementIndex(i);
                } else if (auto it = at.constFind(c); it != at.constEnd() && kept[size_t(*it)]) {
                    ent->RemoveElementIndex(i);
                }
            }
    }
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        if (TElement* e = ElementFromHandle(*it)) delete e;
    // Finish uses the same list for the calls after loading and indexes it by position, so the
    // entries are blanked rather than erased.
    for (qint32 k : doomedAt) loaded[size_t(k)] = nullptr;
}

// ---------------------------------------------------------------- TKavraLoader

KAVRA_IMPLEMENT(TKavraLoader, kUnit)

void TKavraLoader::DescribeClass(TClassBuilder<TKavraLoader>& b)
{
    b.prop(
        "FileName", [](TKavraLoader* l) { return l->FileName; },
        [](TKavraLoader* l, const QString& v) { l->FileName = v; });
    b.readOnly("_Container", [](TKavraLoader* l) { return l->Container(); }).never();
    b.prop("ContainerEntity", &TKavraLoader::ContainerEntity, &TKavraLoader::SetContainerEntity).never();
}

TKavraLoader::TKavraLoader() = default;

TKavraLoader::~TKavraLoader()
{
    // A container left by an interrupted run only lists elements.
    if (m_container) {
        m_container->Clear();
        delete m_container;
    }
}

// The target is held by number and not by pointer: if it is freed before the load ends, this gives
// null and Finish hands nothing over.
TEntity* TKavraLoader::ContainerEntity() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_containerEntity));
}

void TKavraLoader::SetContainerEntity(TEntity* e) { m_containerEntity = ElementHandle(e); }

QString TKavraLoader::NumberToPropertyName(int number)
{
    return number == 0 ? QStringLiteral("FileName") : QStringLiteral("ContainerEntity");
}

TKavraClasses* TKavraLoader::KavraClasses()
{
    if (!m_classes) {
        m_classes = new TKavraClasses();
        AddElement(m_classes);
    }
    return m_classes;
}

TKavraInstance* TKavraLoader::Instance()
{
    if (!m_instance) {
        m_instance = new TKavraInstance();
        AddElement(m_instance);
    }
    return m_instance;
}

void TKavraLoader::StartGauge()
{
    dx::ui::ui().setWaitCursor(true);
    // The size is a 64-bit number but the progress range is an int, so it is capped at INT_MAX;
    // UpdateGauge caps its position in the same way.
    const qint64 max = GetGaugeMax();
    StartProgress(
        QStringLiteral("Načítání modelu ze souboru ") + FileName, 0, int(qMin<qint64>(max, INT_MAX)));
}

void TKavraLoader::EndGauge()
{
    EndProgress();
    dx::ui::ui().setWaitCursor(false);
}

void TKavraLoader::Prepare()
{
    if (m_container) {
        m_container->Clear();
        delete m_container;
    }
    m_container = new TQuickEntity();
    Instance();
    PrepareClasses();
    m_lastTop = m_beforeLastTop = m_listResult = nullptr;
    ActualElement = nullptr;
    LastElementIndex = -1;
}

// Class indexes count from 0 in each file, so the entries of an earlier run must go before the
// first class record is read. The visible class list and m_fileClasses are emptied together
// because AddClass extends both in step.
void TKavraLoader::PrepareClasses()
{
    if (m_classes) FreeElement(m_classes);
    m_classes = nullptr;
    KavraClasses();
    m_fileClasses.clear();
    m_actual = -1;
    ActualClass = nullptr;
}

void TKavraLoader::DoIt()
{
    SetOutput(nullptr);
    StartGauge();
    // Ends the gauge on return and on a throw alike; without it a failed load would leave the wait
    // cursor on.
    struct End {
        TKavraLoader* l;
        ~End() { l->EndGauge(); }
    } end {this};
    try {
        Prepare();
        LoadInfo();
        LoadClasses();
        LoadAll();
        TElement* root = m_lastTop;
        // A file can end with a marker element, which is not part of the model. For top-level
        // records child, root, marker, m_lastTop is the marker and m_beforeLastTop the root, so
        // the marker is deleted and the one before it becomes the output.
        if (root && root->Is<TYouShallNotPass>()) {
            DropElement(root);
            root = m_beforeLastTop;
        }
        // Set before Finish, which asks Output() to tell the root from the elements to be freed.
        SetOutput(root);
        Finish();
    } catch (...) {
        // Nothing of a failed load survives it.
        Discard();
        if (m_instance) m_instance->SetInstance(nullptr);
        ActualElement = nullptr;
        SetOutput(nullptr);
        throw;
    }
}

void TKavraLoader::DropElement(TElement* element)
{
    m_container->RemoveElement(element);
    delete element;
}

// The list is copied before Clear empties it, and the container is gone before the elements are
// freed, so it never lists dead ones. Without a container there is nothing to do, as after a
// completed Finish.
void TKavraLoader::Discard()
{
    if (!m_container) return;
    std::vector<TElement*> built;
    if (const TSuperList* l = m_container->List()) built.assign(l->begin(), l->end());
    m_container->Clear();
    delete m_container;
    m_container = nullptr;
    FreeLoadedElements(built);
}

void TKavraLoader::Finish()
{
    if (!m_container) return;
    // A message read from a file never frees its data: every element it can
    // name belongs to the loaded model or to whoever takes the result, and
    // freeing it from the message as well would free it twice.
    if (const TSuperList* l = m_container->List())
        for (TElement* e : *l)
            if (auto* m = dynamic_cast<TKavraMessage*>(e); m && m->KillData) m->KillData = false;
    if (TEntity* target = ContainerEntity())
        if (const TSuperList* l = m_container->List())
            for (TElement* e : *l) target->AddElement(e);
    m_container->Clear();
    delete m_container;
    m_container = nullptr;
    if (m_instance) m_instance->SetInstance(nullptr);
    ActualElement = nullptr;
}

// Takes up a class record. An unknown class does not stop the load: its elements are made as
// TOwnerEntity, so their children still have a parent and later positions stay right. The name
// gets a " ?" to show this.
void TKavraLoader::AddClass(const QString& name)
{
    TElementClass cls = GetKavraClass(name);
    QString fileName = name;
    if (!cls) {
        PostTextMsg(tm_AddToProtocol, name + QStringLiteral(" - Unknown class !"));
        cls = &TOwnerEntity::StaticClass();
        fileName = name + QStringLiteral(" ?");
    }
    auto* entry = new TKavraClass();
    entry->SetElementClass(cls);
    entry->SetName(fileName);
    KavraClasses()->AddElement(entry);  // record order, not sorted
    FileClass fc;
    fc.entry = entry;
    fc.cls = cls;
    fc.name = fileName;
    // Worked out once per class record, so that reading an element needs no walk up its class
    // ancestry.
    fc.entity = cls->InheritsFrom(&TEntity::StaticClass());
    fc.message = cls->InheritsFrom(&TKavraMessage::StaticClass());
    m_fileClasses.push_back(std::move(fc));
    m_actual = int(m_fileClasses.size()) - 1;
    ActualClass = entry;
}

// Compares the kind stored in the file with the kind the class has now and settles how ReadValue
// treats each value: set directly, converted (mishmash), or read and dropped (trueIndex -1).
// Problems go to the protocol and do not stop the load.
void TKavraLoader::AddClassProperty(const QString& name, TTypeKind d)
{
    FileClass& fc = m_fileClasses[size_t(m_actual)];
    FileProperty p;
    p.name = name;
    p.storedKind = d;
    p.trueIndex = fc.cls->PropIndexOf(name);
    const TPropInfo* info = fc.cls->PropAt(p.trueIndex);
    // The protocol's lines are rare: their head is made only for one.
    const auto head = [&] { return fc.name + QStringLiteral(" property \"") + name + QStringLiteral("\""); };
    if (!info) {
        p.lost = true;
        p.trueIndex = -1;
        PostTextMsg(tm_AddToProtocol, fc.name + QStringLiteral(" lost property: ") + name);
    } else {
        const int c = info->kind;
        bool usable = false;
        // The same kind, or a pair that differs only in width: both integers travel as an ordinal,
        // and so do both characters, so no conversion is needed.
        if (c == d || (c == tkInteger && d == tkInt64) || (c == tkInt64 && d == tkInteger)
            || (c == tkChar && d == tkWChar) || (c == tkWChar && d == tkChar)) {
            usable = true;
        } else if (IsTextKind(c)) {
            usable = d != tkClass;
            // A number stored for a text property is turned into its text. Text stored as tkString
            // or tkLString is taken as it is: the writer stores a tkUString property as tkLString,
            // so that pair must not be reported as a conversion.
            p.mishmash = usable && d != tkString && d != tkLString;
        } else if ((d == tkString || d == tkLString) && c != tkClass) {
            // The opposite case: text stored for a property that now has another kind, which
            // ReadValue parses.
            usable = p.mishmash = true;
        }
        if (p.mishmash)
            PostTextMsg(tm_AddToProtocol,
                head() + QStringLiteral(" type conv.: ") + TypeKindName(d) + QStringLiteral(" to ")
                    + TypeKindName(TTypeKind(c)));
        if (!usable) {
            p.trueIndex = -1;
            PostTextMsg(tm_AddToProtocol, head() + QStringLiteral(" type error: ") + QString::number(int(d)));
        } else if (info->stored != TStoredRule::Never) {
            if (d == tkClass
                && (!info->DeclaredClass() || !info->DeclaredClass()->InheritsFrom(&TElement::StaticClass())))
                PostTextMsg(tm_AddToProtocol, head() + QStringLiteral(" is not Element!"));
            if (!info->CanRead() || !info->CanWrite())
                PostTextMsg(tm_AddToProtocol, head() + QStringLiteral(" is Read or Write Only!"));
        }
    }
    auto* cp = new TKavraClassProperty();
    cp->SetName(name);
    cp->Bind(info);
    cp->PropIndex = p.trueIndex;
    cp->LostTypeKind = d;
    cp->LostProperty = p.lost;
    cp->TypeMishmash = p.mishmash;
    fc.entry->AddElement(cp);
    // Lost and unusable properties are added as well. Element records name a property by its
    // position here, so leaving one out would shift all that follow.
    fc.props.push_back(std::move(p));
}

TElement* TKavraLoader::NewElement(int classIndex)
{
    // Throws a plain Exception and not an EReadError: the stream itself is still readable, so
    // LoadRecord gives up this record alone.
    if (classIndex < 0 || classIndex >= int(m_fileClasses.size()))
        throw Exception(QStringLiteral("Element record of class index ") + QString::number(classIndex)
            + QStringLiteral(" without class record"));
    m_actual = classIndex;
    FileClass& fc = m_fileClasses[size_t(classIndex)];
    ActualClass = fc.entry;
    TElement* e = fc.cls->create();
    Instance()->SetInstance(e);
    AddNextElement(e);
    ActualElement = e;
    return e;
}

void TKavraLoader::AddNextElement(TElement* element) { m_container->AddElement(element); }

// Returns true only if the value has reached the element; ReadValue relies on that before it
// records a reference. A setter that throws costs this one property and a line in the protocol,
// not the load.
bool TKavraLoader::SetProperty(int index, TTypeKind kind, const TPropValue& value)
{
    if (!ActualElement || m_actual < 0) return false;
    const FileClass& fc = m_fileClasses[size_t(m_actual)];
    if (index < 0 || index >= int(fc.props.size())) return false;
    const FileProperty& p = fc.props[size_t(index)];
    const TPropInfo* info = fc.cls->PropAt(p.trueIndex);
    if (!info || info->kind != kind || !info->CanRead() || !info->CanWrite()) return false;
    try {
        // An enumeration never takes a value outside its range.
        if (info->kind == tkEnumeration && info->enumInfo) {
            // Thrown inside the try block, so a value out of range is reported like a failing
            // setter and the property keeps what it had.
            const qint64 v = PropValueOrdinal(value);
            if (v < info->enumInfo->minValue || v > info->enumInfo->maxValue())
                throw Exception(QStringLiteral("value out of range"));
        }
        Instance()->SetPropertyValue(p.trueIndex, value);
        return true;
    } catch (...) {
        PostTextMsg(tm_AddToProtocol,
            QStringLiteral("Loader Property Set Error: ") + fc.name + QStringLiteral(" ") + p.name);
        return false;
    }
}

// ---------------------------------------------------------------- TStreamLoader

KAVRA_IMPLEMENT(TStreamLoader, kUnit)

TStreamLoader::~TStreamLoader() = default;

void TStreamLoader::DoIt()
{
    try {
        if (FileName.isEmpty())
            throw EBadStreamName(QStringLiteral("Chybné jméno souboru : ") + FileName + QStringLiteral(" !"));
        PostTextMsg(tm_LoadingFile, FileName);
        ProcessPendingMessages();
        const QString path = dx::paths::resolve(FileName);
        if (!QFileInfo(path).isFile())
            throw EBadStream(QStringLiteral("Soubor ") + FileName + QStringLiteral(" neexistuje!"));
        // The file is read with plain reads through a window that is
        // reused: neither a mapping nor a copy of the whole file costs pages.
        m_file = std::make_unique<QFile>(path);
        if (!m_file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw EBadStream(QStringLiteral("Soubor ") + FileName + QStringLiteral(" nelze otevřít: ")
                + m_file->errorString());
        m_size = m_file->size();
        // Declared before the reader, so it is destroyed after it: the reader is gone by the time
        // its file is closed. It also clears m_reader, which would otherwise point at a dead local
        // variable.
        struct Release {
            TStreamLoader* l;
            ~Release()
            {
                l->m_reader = nullptr;
                l->m_size = 0;
                l->m_file.reset();
                l->m_slots = {};
                l->m_parent = {};
                l->m_heights = {};
                l->m_messages = {};
                l->m_references = {};
                l->m_referenced = {};
                l->m_takenAt = {};
                l->m_open.clear();
            }
        } release {this};
        TTaggedReader reader(m_file.get(), m_size);
        m_reader = &reader;
        const QByteArray signature = reader.ReadSignature();
        if (signature == kTpfSignature) {
            // The older loader opens and reads the file by itself, so the reader made here is not
            // used any further.
            m_reader = nullptr;
            UseOldLoader();
            return;
        }
        if (signature != kKvrSignature)
            throw EBadStream(FileName + QStringLiteral(" ... neznámý typ souboru"));
        m_lastGauge = 0;
        m_nesting = 0;
        m_abandoned = 0;
        TKavraLoader::DoIt();
    } catch (const std::exception& e) {
        // The reason is written down here because LoadElementFile turns the exception into a null
        // result and drops its text.
        PostTextMsg(tm_AddToProtocol, FileName + QStringLiteral(": ") + ExceptionText(e));
        throw;
    }
}

// A damaged file of the older format can end without an exception: TLoader reports some errors
// itself and leaves its output null, which is then passed on as the output here.
void TStreamLoader::UseOldLoader()
{
    TLoader old;
    old.SetName(FileName);
    old.ContainerEntity = ContainerEntity();
    old.DoIt();
    SetOutput(old.Output());
}

void TStreamLoader::Prepare()
{
    // A file of 800 bytes reserves 800 / 8 + 16 = 116 places.
    TKavraLoader::Prepare();
    // An element record takes at least 8 bytes: room for every record the
    // file can hold is reserved (address space only; pages are touched as
    // records come), so the tables never move while they grow.
    const size_t most = size_t(m_size / 8 + 16);
    m_slots.clear();
    m_slots.reserve(most);
    m_parent.clear();
    m_parent.reserve(most);
    m_heights.clear();
    m_messages.clear();
    m_references.clear();
    m_referenced.clear();
    m_takenAt.clear();
    m_listResultAt = -1;
    m_open.clear();
}

// Searches from the end, where the marker that DoIt drops is found at once. The flag bits are
// masked off before comparing, as the slot holds them together with the address. The slot is
// zeroed and not removed, since positions serve as element numbers.
void TStreamLoader::DropElement(TElement* element)
{
    for (auto it = m_slots.rbegin(); it != m_slots.rend(); ++it)
        if (reinterpret_cast<TElement*>(*it & ~quintptr(kSlotFlags)) == element) {
            *it = 0;
            break;
        }
    TKavraLoader::DropElement(element);
}

// The elements are gathered from the slots before these are cleared. A child its parent has taken
// over has slot 0 and is not collected, which leaves it to the parent.
void TStreamLoader::Discard()
{
    std::vector<TElement*> built;
    built.reserve(m_slots.size());
    for (qint32 k = 0; k < qint32(m_slots.size()); ++k)
        if (TElement* e = ElementAt(k)) built.push_back(e);
    m_slots.clear();
    TKavraLoader::Discard();
    FreeLoadedElements(built);
}

// With a ContainerEntity every element is handed to it, nothing is freed and no entity is told
// that the load is over. Without one, elements the root does not reach are freed and the remaining
// entities get their AfterModelFile call.
void TStreamLoader::Finish()
{
    for (qint32 k : m_messages)
        if (auto* m = dynamic_cast<TKavraMessage*>(ElementAt(k)); m && m->KillData) m->KillData = false;
    if (ContainerEntity()) {
        if (Container())
            for (qint32 k = 0; k < qint32(m_slots.size()); ++k)
                if (TElement* e = ElementAt(k)) Container()->AddElement(e);
        TKavraLoader::Finish();
        return;
    }
    std::vector<TElement*> loaded(m_slots.size());
    for (qint32 k = 0; k < qint32(m_slots.size()); ++k) loaded[size_t(k)] = ElementAt(k);
    // A cheap test first: building the reference table and walking the tree is spared when the
    // root is the only element without a parent.
    if (HasElementsOutsideRoot()) {
        // Nobody takes the elements outside the root: they go now.
        m_slots.clear();
        FreeOutsideRoot(Output(), loaded, m_references);
    }
    TKavraLoader::Finish();
    m_slots.clear();
    // A parent of an element that something refers to keeps its children
    // as they were read.
    for (size_t k = 0; k < m_referenced.size() && k < m_parent.size(); ++k)
        if (m_referenced[k] && m_parent[k] >= 0) loaded[size_t(m_parent[k])] = nullptr;
    // Comes last, when slots and container no longer hold any address, because a parent may take
    // over and free its plain children in this call. Freed elements and parents of referenced
    // children are null in the list by now.
    CallAfterModelFile(loaded);
}

// An element read in place for a reference has no parent either, so it makes this true;
// FreeOutsideRoot then decides whether the reference keeps it.
bool TStreamLoader::HasElementsOutsideRoot() const
{
    // Every element but the root has a parent in a file the writer made
    // whole; a parent's position is never its child's (no cycles), so
    // parents lead up to the one parentless element, the root.
    const TElement* root = Output();
    for (qint32 k = 0; k < qint32(m_slots.size()); ++k)
        if (m_parent[size_t(k)] < 0 && ElementAt(k) && ElementAt(k) != root) return true;
    return false;
}

void TStreamLoader::UpdateGauge()
{
    const qint64 size = m_size;
    // Rounds the position up to whole blocks of 4096 and reports only multiples of 200, which
    // together means every 102400 bytes. Position 5000 gives 8192, which is passed over; position
    // 100000 gives 102400, which is shown. The end of the file is shown only if its size is
    // divisible by 200.
    qint64 fetched = (qint64(m_reader->Position()) + 4095) / 4096 * 4096;
    if (fetched > size) fetched = size;
    if (fetched <= m_lastGauge || fetched % 200 != 0) return;
    m_lastGauge = fetched;
    SetProgress(int(qMin<qint64>(fetched, INT_MAX)));
    SetProgressText(QString::number(fetched) + QStringLiteral(" bytů z celkových ") + QString::number(size));
    ProcessPendingMessages();
}

void TStreamLoader::LoadInfo()
{
    // The texts are not used, but they must be read to bring the reader to the record list.
    for (int i = 0; i < kKvrHeaderTexts; ++i) m_reader->ReadString();
}

void TStreamLoader::LoadClass()
{
    TTaggedReader& r = *m_reader;
    const QString name = r.ReadString();
    r.ReadInteger();  // a class's index is its position among the class records
    AddClass(name);
    r.ReadListBegin();
    while (!r.EndOfList()) {
        const QString property = r.ReadString();
        qint32 kind = r.ReadInteger();
        // From here on a stored character has a single kind; AddClassProperty accepts it for a
        // property of either character kind.
        if (kind == tkChar) kind = tkWChar;
        AddClassProperty(property, TTypeKind(kind));
    }
    r.ReadListEnd();
}

// Reads one list of class and element records. It serves the file's main list and, called from
// ReadReference, the list of an element written in place. The last element read is the result of
// the list.
void TStreamLoader::LoadAll()
{
    TTaggedReader& r = *m_reader;
    const bool top = m_nesting == 0;
    TElement* last = nullptr;
    qint32 lastAt = -1;
    r.ReadListBegin();
    while (!r.EndOfList()) {
        const qint32 n = r.ReadInteger();
        if (n == kClassRecord) {
            LoadClass();
        } else {
            // Taken before the call, because nested records inside this one claim further slots.
            // If record 0 contains an element in place, that one gets position 1, yet lastAt must
            // be 0.
            lastAt = qint32(m_slots.size());
            last = LoadRecord(n);
            if (top) {
                m_beforeLastTop = m_lastTop;
                m_lastTop = last;
            }
        }
        UpdateGauge();
    }
    r.ReadListEnd();
    m_listResult = last;
    m_listResultAt = last ? lastAt : -1;
}

// Skips the remainder of a damaged record so that the next one can be read. With fromNumber the
// class index has been consumed and the element number comes next; with inProperties the reader
// stands inside the property list, just after a bad index. Either way the child flag and an
// optional child list follow.
void TStreamLoader::Abandon(const QString& why, bool fromNumber, bool inProperties)
{
    TTaggedReader& r = *m_reader;
    PostTextMsg(tm_AddToProtocol, QStringLiteral("Loader Error: ") + why);
    // Bounds the damage: past this limit the file is refused as a whole.
    if (++m_abandoned > kModelMaxAbandoned)
        throw EReadError(QStringLiteral("Too many damaged element records"));
    // The record's structure is known, so reading resumes after it.
    if (fromNumber) {
        r.ReadInteger();
        r.ReadListBegin();
    }
    // No pairing of indexes and values is needed here: each tagged value is skipped by itself, and
    // a nested list counts as one value.
    if (fromNumber || inProperties) {
        while (!r.EndOfList()) r.SkipValue();
        r.ReadListEnd();
    }
    if (r.ReadInteger() != kNoChildren) {
        if (r.NextValue() != vaList) throw EReadError(QStringLiteral("Invalid property value"));
        r.SkipValue();
    }
}

// Reads one element record after its class index. It returns null if no element could be made, and
// a partly filled element without children if the properties broke off.
TElement* TStreamLoader::LoadRecord(int classIndex)
{
    const qint32 self = qint32(m_slots.size());
    // The place is claimed before anything can fail. A record that cannot be made thus still uses
    // up its number, and later references keep pointing at the right elements.
    m_slots.push_back(0);
    m_parent.push_back(-1);
    TElement* e = nullptr;
    try {
        e = NewElement(classIndex);
    } catch (const EReadError&) {
        throw;
    } catch (const std::exception& ex) {
        Abandon(ExceptionText(ex), true, false);
        return nullptr;
    }
    m_slots[size_t(self)] = reinterpret_cast<quintptr>(e);  // aligned: the flags are clear
    if (m_fileClasses[size_t(m_actual)].message) m_messages.push_back(self);

    const qint32 number = m_reader->ReadInteger();
    // While a record is on this stack, its element can be neither referred to nor listed as a
    // child, which keeps circular links out. Close takes it off again even when reading throws.
    m_open.push_back(self);
    struct Close {
        std::vector<qint32>& open;
        ~Close() { open.pop_back(); }
    } close {m_open};
    try {
        LoadProperties();
    } catch (const ERecordAbandoned&) {
        return e;
    }
    LoadElements();
    LastElementIndex = number;
    return e;
}

bool TStreamLoader::IsReferenced(const std::vector<qint32>& positions) const
{
    for (qint32 k : positions)
        if (size_t(k) < m_referenced.size() && m_referenced[size_t(k)]) return true;
    return false;
}

// A linear search is enough: the stack holds one entry for the outer record and one for each
// nested level, which ReadReference limits.
bool TStreamLoader::IsOpen(qint32 index) const
{
    for (qint32 o : m_open)
        if (o == index) return true;
    return false;
}

void TStreamLoader::LoadProperties()
{
    TTaggedReader& r = *m_reader;
    r.ReadListBegin();
    while (!r.EndOfList()) {
        const qint32 i = r.ReadInteger();
        const FileClass& fc = m_fileClasses[size_t(m_actual)];
        if (i < 0 || i >= qint32(fc.props.size())) {
            Abandon(fc.name + QStringLiteral(" property index ") + QString::number(i)
                    + QStringLiteral(" without class property"),
                false, true);
            // Abandon has already read to the end of the record, so this unwinds past
            // LoadElements, which would otherwise take the next record's data for a child flag.
            throw ERecordAbandoned {};
        }
        ActualPropertyIndex = i;
        // The class list may grow while a nested record is read: copy.
        const FileProperty p = fc.props[size_t(i)];
        ReadValue(i, p);
    }
    r.ReadListEnd();
}

// Reads one value by the kind stored in the file, whether or not the property can take it, so that
// the stream stays in step. The result is set under the property's present kind, because
// SetProperty refuses any other.
void TStreamLoader::ReadValue(int index, const FileProperty& p)
{
    TTaggedReader& r = *m_reader;
    const int d = p.storedKind;
    const TPropInfo* info = m_fileClasses[size_t(m_actual)].cls->PropAt(p.trueIndex);
    // A value usable as read goes on under the property's own kind.
    const TTypeKind c = info ? info->kind : TTypeKind(d);
    switch (d) {
    case tkInteger:
    case tkEnumeration:
    case tkSet: {
        const qint32 v = r.ReadInteger();
        // For a property that has become text, a stored 300 is set as "300".
        if (p.mishmash)
            SetProperty(index, c, TPropValue(QString::number(v)));
        else
            SetProperty(index, c, TPropValue(qint64(v)));
        break;
    }
    case tkChar:
    case tkWChar: {
        const QString s = r.ReadString();
        if (s.size() != 1) {
            PostTextMsg(tm_AddToProtocol,
                QStringLiteral("Loader Property Set Error: ") + m_fileClasses[size_t(m_actual)].name
                    + QStringLiteral(" ") + p.name);
            break;
        }
        if (p.mishmash)
            SetProperty(index, c, TPropValue(s));
        else
            SetProperty(index, c, TPropValue(qint64(s[0].unicode())));
        break;
    }
    case tkFloat: {
        const double v = r.ReadFloat();
        if (p.mishmash)
            SetProperty(index, c, TPropValue(FormatGeneralFloat(v)));
        else
            SetProperty(index, c, TPropValue(v));
        break;
    }
    case tkString:
    case tkLString:
    case tkUString: {
        const QString s = r.ReadString();
        if (!p.mishmash) {
            SetProperty(index, c, TPropValue(s));
        } else if (c == tkInteger || c == tkEnumeration || c == tkSet) {
            qint64 v = 0;
            // Text that is no whole number becomes 0; the property is still set.
            if (!ParseWholeInteger(s, v)) v = 0;
            SetProperty(index, c, TPropValue(v));
        } else if (c == tkChar || c == tkWChar) {
            // A character has no empty value, so empty text gives '-'; longer text gives its first
            // character.
            SetProperty(index, c, TPropValue(qint64(s.isEmpty() ? u'-' : s[0].unicode())));
        } else if (c == tkFloat) {
            SetProperty(index, c, TPropValue(TextToFloat(s)));
        }
        break;
    }
    case tkClass: {
        TPropValue v;
        qint32 target = -1;
        // The reference is recorded only once the property really holds it. Nested records have
        // left m_open by then, so its last entry is the element that refers. The pairs decide what
        // FreeOutsideRoot keeps, and m_referenced protects the target from being taken over by its
        // parent.
        if (ReadReference(p, v, target) && SetProperty(index, tkClass, v) && target >= 0) {
            m_references.emplace_back(m_open.back(), target);
            if (m_referenced.size() <= size_t(target)) m_referenced.resize(size_t(target) + 1);
            m_referenced[size_t(target)] = true;
        }
        break;
    }
    default:
        break;  // nothing of other kinds is ever written
    }
}

// Gives the element a stored reference means, and its position in target. False leaves the
// property untouched; true with a null value sets it to null and leaves target at -1.
bool TStreamLoader::ReadReference(const FileProperty& p, TPropValue& value, qint32& target)
{
    target = -1;
    const qint32 n = m_reader->ReadInteger();
    if (n == kRefNone) {
        value = static_cast<TElement*>(nullptr);
        return true;
    }
    if (n == kRefInPlace) {
        if (m_nesting >= kModelMaxNesting)
            throw EReadError(QStringLiteral("Element references nested deeper than ")
                + QString::number(kModelMaxNesting) + QStringLiteral(" levels"));
        // Reading the nested list overwrites the current class, element and property index. They
        // are saved when this is made and put back when the scope ends, by a throw too, so the
        // outer record goes on with its own values.
        struct Keep {
            TStreamLoader* l;
            int actual = l->m_actual;
            TKavraClass* cls = l->ActualClass;
            TElement* element = l->ActualElement;
            int property = l->ActualPropertyIndex;
            ~Keep()
            {
                --l->m_nesting;
                l->m_actual = actual;
                l->ActualClass = cls;
                l->ActualElement = element;
                l->ActualPropertyIndex = property;
                l->Instance()->SetInstance(element);
            }
        } keep {this};
        ++m_nesting;
        LoadAll();
        // An empty nested list, or one whose last record could not be made, gives null here and -1
        // as the target.
        value = m_listResult;
        target = m_listResultAt;
        return true;
    }
    // Only an element whose record is complete can be referred to: the
    // element being read, or one that encloses it, is not (yet) read.
    if (n >= 0 && n < qint32(m_slots.size()) && !ElementAt(n) && size_t(n) < m_takenAt.size()
        && m_takenAt[size_t(n)] >= 0) {
        // A child its parent took over: the parent gives it as an element
        // again, and keeps its children so from now on.
        auto* parent = dynamic_cast<TEntity*>(ElementAt(m_parent[size_t(n)]));
        // If positions 4, 5 and 6 were taken over as children 0, 1 and 2, a reference to 5 asks
        // the parent for child 1. The slot is filled again, so a further reference finds the same
        // element directly.
        if (TElement* e = parent ? parent->Get(m_takenAt[size_t(n)]) : nullptr) {
            m_slots[size_t(n)] = reinterpret_cast<quintptr>(e);
            m_takenAt[size_t(n)] = -1;
        }
    }
    if (n >= 0 && n < qint32(m_slots.size()) && ElementAt(n) && !IsOpen(n)) {
        value = ElementAt(n);
        target = n;
        return true;
    }
    PostTextMsg(tm_AddToProtocol,
        QStringLiteral("Loader Error: ") + m_fileClasses[size_t(m_actual)].name
            + QStringLiteral(" ClassProperty ") + p.name);
    return false;
}

// Adds the element at position k to its parent and raises height to match. It returns false if the
// child was not kept, and throws if the tree would become too deep.
bool TStreamLoader::AddChild(TEntity* parent, qint32 self, qint32 k, int& height)
{
    const quintptr slot = m_slots[size_t(k)];
    TElement* child = ElementAt(k);
    // A child without children has no kTall flag and no entry in the height table; it counts 0,
    // which makes its parent's height 1.
    const int h = ((slot & kTall) ? m_heights.at(k) : 0) + 1;
    if (h >= kModelMaxDepth) throw EReadError(TooDeep());
    try {
        parent->AddElement(child);
    } catch (...) {
        return false;  // a child that cannot be added is skipped
    }
    // An element listed by several parents must know them all as owners;
    // otherwise freeing one parent would free it under the others.
    const bool registered = child->IsMyOwner(parent);
    // The first parent is accepted in any case. A further one is accepted only if the child knows
    // both as owners: kTracked remembers this for the first, registered tells it for the new one.
    // Otherwise the child is taken out of the second parent again.
    qint32& first = m_parent[size_t(k)];
    if (first < 0) {
        first = self;
        if (registered) m_slots[size_t(k)] |= kTracked;
    } else if (first != self && !((slot & kTracked) && registered)) {
        parent->RemoveElement(child);
        return false;
    }
    if (h > height) height = h;
    return true;
}

void TStreamLoader::LoadElements()
{
    TTaggedReader& r = *m_reader;
    if (r.ReadInteger() == kNoChildren) return;
    r.ReadListBegin();
    // The element was made by its file class, which tells whether it is an
    // entity; a class registered under a wrong parent still meets the cast.
    TEntity* parent = nullptr;
    if (ActualElement && m_actual >= 0 && m_fileClasses[size_t(m_actual)].entity)
        parent = dynamic_cast<TEntity*>(ActualElement);
    const qint32 self = m_open.back();
    // The record's own height is asked for only once it is complete.
    int height = 0;
    // The children that are not entities: their parent may take them over.
    std::vector<qint32> plain;
    while (!r.EndOfList()) {
        const qint32 k = r.ReadInteger();
        // Numbers that name no usable element are passed over, among them those not read yet, as
        // children come before their parent in the file. An open record would become its own
        // ancestor.
        if (!parent || k < 0 || k >= qint32(m_slots.size()) || !ElementAt(k) || IsOpen(k)) continue;
        if (AddChild(parent, self, k, height) && !dynamic_cast<TEntity*>(ElementAt(k))) plain.push_back(k);
    }
    r.ReadListEnd();
    // The takeover is refused if any of these children is already referred to, since the referring
    // property holds its address. After it the slots are zeroed, because those addresses may no
    // longer be valid.
    if (!plain.empty() && !IsReferenced(plain) && parent->ChildrenLoaded()) {
        // The parent shows them again, in the same order, as its children
        // 0, 1, ... should a later record refer to one.
        if (m_takenAt.size() < m_slots.size()) m_takenAt.resize(m_slots.size(), -1);
        for (size_t j = 0; j < plain.size(); ++j) {
            m_slots[size_t(plain[j])] = 0;
            m_takenAt[size_t(plain[j])] = qint32(j);
        }
    }
    // Stored only for elements with children, so the table stays small; the flag tells AddChild
    // whether a lookup is worth making.
    if (height > 0) {
        m_heights[self] = height;
        m_slots[size_t(self)] |= kTall;
    }
}

KAVRA_IMPLEMENT(TLoad, kUnit)

// ---------------------------------------------------------------- TLoader

KAVRA_IMPLEMENT(TLoader, kUnit)

TLoader::TLoader() { SetName(QStringLiteral("KAVRA.KVR")); }

// Reads the older format, where each record is a class name followed by data that the class reads
// itself through Load. Positions in container, height, parentOf and tracked all run in file order.
// Unknown classes and unreadable elements are reported to the user and leave the output null,
// while errors in the frame around the records are thrown.
void TLoader::DoIt()
{
    TWaitCursor wait;
    SetOutput(nullptr);
    const QString name = GetName();
    if (name.isEmpty())
        throw EBadStreamName(QStringLiteral("Chybné jméno streamu : ") + name + QStringLiteral(" !"));
    const QByteArray data = ReadWholeFile(name, dx::paths::resolve(name));
    TTaggedReader r(data);

    std::vector<TElement*> built;
    auto* container = new TQuickEntity();
    QHash<TElement*, qint32> position;
    std::vector<int> height;
    std::vector<qint32> parentOf;
    std::vector<char> tracked;
    // The container is emptied and deleted first, so that it does not list elements while they are
    // being freed.
    auto discard = [&] {
        container->Clear();
        delete container;
        FreeLoadedElements(built);
    };
    auto fail = [&](const QString& text) {
        discard();
        PostTextMsg(tm_AddToProtocol, name + QStringLiteral(": ") + text);
        dx::ui::ui().message(text, dx::ui::MessageKind::Error);
    };

    try {
        if (r.ReadSignature() != kTpfSignature) throw EReadError(QStringLiteral("Invalid stream format"));
        r.ReadListBegin();
        while (!r.EndOfList()) {
            const QString className = r.ReadString();
            TElementClass cls = GetKavraClass(className);
            // No substitute class is possible here: only the class itself knows how long its
            // record is, so reading could not resume after it.
            if (!cls) {
                fail(QStringLiteral("Neregistrovaný element: ") + className);
                return;
            }
            TElement* e = nullptr;
            try {
                e = cls->create();
                e->Load(r, container);
                // The element is not in the container yet, so the count is the position it is
                // about to get.
                const qint32 self = qint32(container->Count());
                int h0 = 0;
                if (auto* entity = dynamic_cast<TEntity*>(e); entity && !entity->NoElements()) {
                    // The same rules as in the current format: no element
                    // under two parents unless both are its owners.
                    for (int i = entity->Count() - 1; i >= 0; --i) {
                        TElement* child = entity->Get(i);
                        const qint32 k = position.value(child, -1);
                        // A child that does not come from this file, such as one the entity made
                        // for itself, is left alone.
                        if (k < 0) continue;
                        const bool registered = child->IsMyOwner(entity);
                        if (parentOf[size_t(k)] < 0) {
                            parentOf[size_t(k)] = self;
                            tracked[size_t(k)] = registered;
                        } else if (parentOf[size_t(k)] != self && !(tracked[size_t(k)] && registered)) {
                            entity->RemoveElementIndex(i);
                            continue;
                        }
                        h0 = qMax(h0, height[size_t(k)] + 1);
                    }
                    if (h0 >= kModelMaxDepth) throw EReadError(TooDeep());
                }
                container->AddElement(e);
                built.push_back(e);
                position.insert(e, self);
                height.push_back(h0);
                parentOf.push_back(-1);
                tracked.push_back(0);
            } catch (const std::exception&) {
                // The element is usually not in built yet when something throws, and would be lost
                // without this. Should it be there already, the double entry does no harm, since
                // FreeLoadedElements skips repeats.
                if (e) built.push_back(e);
                fail(QStringLiteral("Chyba při čtení elementu: ") + className);
                return;
            }
        }
        r.ReadListEnd();
    } catch (...) {
        discard();
        throw;
    }
    // Children are written before their parents, so the last element is the root; an empty list
    // gives null.
    SetOutput(built.empty() ? nullptr : built.back());
    container->Clear();
    delete container;
    if (ContainerEntity) {
        for (TElement* e : built) ContainerEntity->AddElement(e);
    } else {
        // The caller takes only the root. This format refers to other
        // elements only through child lists, so nothing outside the root's
        // tree is needed by it.
        FreeOutsideRoot(Output(), built, {});
        CallAfterModelFile(built);
    }
}

// ---------------------------------------------------------------- LoadElementFile

TElement* LoadElementFile(const QString& fileName)
{
    // The loader is gone when this returns but the root stays alive and belongs to the caller. Any
    // failure gives null.
    TLoad load;
    load.FileName = fileName;
    try {
        load.DoIt();
        return load.Output();
    } catch (...) {
        return nullptr;
    }
}
