/*
 * Writes a tree of elements into a model file in one of two formats. In the current format
 * WriteModel walks the tree and Process writes one record per element: class index, ID, properties
 * and child numbers. Children come before their parent, so the numbers a parent lists are already
 * given. Output goes through the virtual Save operations, which TStreamSaver forwards to a
 * TTaggedWriter that exists only while DoIt runs. TSaver walks the same way but leaves the content
 * of a record to the element's own Save. In both, the numbers in m_numbers hold for one file only.
 */
#include "core/stream/saver.h"

#include "core/model/messages.h"
#include "core/model/registry.h"
#include "core/stream/valuestream.h"
#include "platform/paths/paths.h"
#include "platform/paths/savefile.h"
#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFileInfo>

namespace {
const char* const kUnit = "ModelFileWriter";

// The kind a class record names (format.h, section 2).
int StoredKind(TTypeKind kind)
{
    // Both text kinds are recorded as one, and so are both character kinds; each written value
    // carries a tag for its own encoding.
    if (kind == tkUString) return tkLString;
    if (kind == tkWChar) return tkChar;
    return kind;
}

// PlanFor drops properties of the other kinds. A kind added here also needs a case in
// SaveProperties, whose default writes nothing.
bool WritesValue(TTypeKind kind)
{
    switch (kind) {
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    case tkFloat:
    case tkString:
    case tkSet:
    case tkClass:
    case tkWChar:
    case tkLString:
    case tkUString:
        return true;
    default:
        return false;
    }
}

// The target is written beside itself under a temporary name and renamed
// over the old file only when everything was written: a failure leaves the
// previous file as it was.
class TTargetFile {
public:
    explicit TTargetFile(const QString& fileName) : m_file(dx::paths::resolve(fileName))
    {
        const QString dir = QFileInfo(m_file.fileName()).absolutePath();
        if (!QDir().mkpath(dir) || !m_file.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Soubor ") + fileName + QStringLiteral(" nelze vytvořit: ")
                + m_file.errorString());
    }
    QIODevice* device() { return &m_file; }
    void commit(const QString& fileName)
    {
        if (!m_file.commit())
            throw Exception(QStringLiteral("Soubor ") + fileName + QStringLiteral(" nelze uložit: ")
                + m_file.errorString());
    }

private:
    dx::paths::TSaveFile m_file;
};

class TWaitCursor {
public:
    TWaitCursor() { dx::ui::ui().setWaitCursor(true); }
    ~TWaitCursor() { dx::ui::ui().setWaitCursor(false); }
};
}  // namespace

// ---------------------------------------------------------------- TKavraSaver

// The write plan of one class in the current file.
struct TKavraSaver::ClassPlan {
    TElementClass cls = nullptr;
    int index = 0;
    // Stored (always or per object), readable and writable properties of a
    // kind whose value is written, in position order.
    std::vector<const TPropInfo*> props;
};

KAVRA_IMPLEMENT(TKavraSaver, kUnit)

void TKavraSaver::DescribeClass(TClassBuilder<TKavraSaver>& b)
{
    b.prop(
        "FileName", [](TKavraSaver* s) { return s->FileName; },
        [](TKavraSaver* s, const QString& v) { s->FileName = v; });
    b.prop(
        "NoGandalf", [](TKavraSaver* s) { return s->NoGandalf; },
        [](TKavraSaver* s, bool v) { s->NoGandalf = v; });
}

TKavraSaver::TKavraSaver() = default;
TKavraSaver::~TKavraSaver() = default;

TKavraClasses* TKavraSaver::KavraClasses()
{
    // Made on first use. Prepare clears the pointer, so that each file gets a fresh list and class
    // indexes of its own.
    if (!m_classes) {
        m_classes = new TKavraClasses();
        AddElement(m_classes);
    }
    return m_classes;
}

TKavraInstance* TKavraSaver::Instance()
{
    if (!m_instance) {
        m_instance = new TKavraInstance();
        AddElement(m_instance);
    }
    return m_instance;
}

void TKavraSaver::ResetModelIDs()
{
    // The mark is read after the reset, so that it matches the ID SaveElement finds in elements
    // the walk has not written yet.
    if (TElement* input = Input()) input->ResetID();
    m_mark = CurrentVisitMark();
}

void TKavraSaver::Prepare()
{
    ResetModelIDs();
    if (m_classes) FreeElement(m_classes);
    m_classes = nullptr;
    KavraClasses();
    // m_planOf and m_lastPlan point into m_plans, so the three are emptied together. A plan kept
    // from the last file would suppress the class record this file needs.
    m_plans.clear();
    m_planOf.clear();
    m_lastPlan = nullptr;
}

void TKavraSaver::SaveInfo()
{
    SaveString(QString::fromLatin1(kKvrProducer));
    SaveString(QString::fromLatin1(kKvrVersion));
    SaveString(Comment.isEmpty() ? QString::fromLatin1(kKvrNoComment) : Comment);
    // Left open here: the records follow inside this list, and TStreamSaver::DoIt writes its end
    // after WriteModel.
    SaveListBegin();
}

void TKavraSaver::WriteModel()
{
    TElement* input = Input();
    Instance();
    if (!input) return;

    TWaitCursor wait;
    auto* entity = dynamic_cast<TEntity*>(input);
    // Only an entity can count its tree. Any other input counts as 500, which the test below takes
    // as too small for a gauge; 501 elements would start one.
    const int total = entity ? entity->WholeCount() : 500;
    if (total > 500)
        StartProgress(QStringLiteral("Ukládání modelu do souboru ") + FileName + QStringLiteral(" -celkem ")
                + QString::number(total) + QStringLiteral(" Elementů"),
            0, total);
    struct EndGauge {
        TKavraSaver* s;
        ~EndGauge() { s->EndProgress(); }
    } endGauge {this};

    Prepare();
    // Numbers are given afresh for this file and forgotten with it.
    m_numbers.Clear();
    struct ForgetNumbers {
        TElementNumbering& n;
        ~ForgetNumbers() { n.Clear(); }
    } forgetNumbers {m_numbers};
    m_written.clear();
    m_referenced.clear();
    SaveInfo();
    Level = 1;
    Visit(input);
    if (!NoGandalf) {
        // The end marker goes through Process like an element of the tree, so it takes a number
        // and, if its class is new to the file, brings the class record with it.
        TYouShallNotPass gandalf;
        gandalf.ID = m_mark;
        Process(&gandalf);
    }
    // Both still point at the element written last. The marker, if there was one, has already left
    // its scope, so they are cleared before the hooks run.
    ActualElement = nullptr;
    m_instance->SetInstance(nullptr);
    std::vector<TEntity*> written;
    written.swap(m_written);
    QSet<const TElement*> referenced;
    referenced.swap(m_referenced);
    for (TEntity* e : written) {
        // An entity whose child something refers to keeps its children as
        // they are.
        bool pinned = false;
        if (!referenced.isEmpty())
            if (const TSuperList* l = e->List())
                for (TElement* c : *l)
                    if (referenced.contains(c)) {
                        pinned = true;
                        break;
                    }
        if (!pinned) e->AfterModelFile();
    }
}

void TKavraSaver::GoInside(TElement* element)
{
    // At the limit an element without children still passes; only a further step down raises. This
    // bounds the recursion of the walk.
    if (Level >= kModelMaxDepth && !element->NoElements())
        throw Exception(QStringLiteral("Element tree deeper than ") + QString::number(kModelMaxDepth)
            + QStringLiteral(" levels"));
    TRecursor::GoInside(element);
}

void TKavraSaver::Process(TElement* element)
{
    if (m_numbers.Has(element)) return;  // written already
    // The number is given before the contents are written, so a property that refers back to this
    // element writes a number and does not write it in place again. Number 499 makes done 500,
    // which moves the gauge.
    const qint32 done = m_numbers.Give(element) + 1;
    if (done % 500 == 0) {
        SetProgress(done);
        SetProgressText(QStringLiteral("Uloženo ") + QString::number(done) + QStringLiteral(" elementů"));
        ProcessPendingMessages();
    }
    NewElement(element);
    SaveProperties(element);
    SaveElements(element);
    if (auto* entity = dynamic_cast<TEntity*>(element)) m_written.push_back(entity);
}

void TKavraSaver::NewElement(TElement* element)
{
    ActualElement = element;
    Instance()->SetInstance(element);
    // CheckClass returns before SaveInteger is entered, so the record of a new class lies whole
    // ahead of this index.
    SaveInteger(CheckClass(element));
    SaveInteger(element->ID);
}

TKavraSaver::ClassPlan& TKavraSaver::PlanFor(TElement* element)
{
    TElementClass cls = &element->ClassType();
    if (m_lastPlan && m_lastPlan->cls == cls) return *m_lastPlan;
    if (ClassPlan* p = m_planOf.value(cls)) return *(m_lastPlan = p);

    if (GetKavraClass(cls->name) != cls) {
        PostTextMsg(tm_AddToProtocol, cls->name + QStringLiteral(" - Unknown class !"));
        RegisterKavraClass(cls);
    }
    auto* entry = new TKavraClass();
    entry->SetElementClass(cls);
    KavraClasses()->AddKavraClass(entry);  // its ID: the class index in this file

    auto plan = std::make_unique<ClassPlan>();
    plan->cls = cls;
    plan->index = entry->ID;
    for (const TPropInfo& p : cls->props)
        if (p.stored != TStoredRule::Never && p.CanRead() && p.CanWrite() && WritesValue(p.kind))
            plan->props.push_back(&p);
    // Each plan has its own allocation, so its address holds while m_plans grows. SaveProperties
    // relies on this: it keeps a reference to its plan across SaveElement, which may add plans for
    // other classes.
    ClassPlan* raw = plan.get();
    m_plans.push_back(std::move(plan));
    m_planOf.insert(cls, raw);
    m_lastPlan = raw;
    SaveClass(entry);
    return *raw;
}

int TKavraSaver::CheckClass(TElement* element) { return PlanFor(element).index; }

void TKavraSaver::SaveClass(TKavraClass* entry)
{
    const TElementClass cls = entry->ElementClass();
    SaveInteger(kClassRecord);
    SaveString(cls->name);
    SaveInteger(entry->ID);
    SaveListBegin();
    // Every property is listed, even one that is never stored, since element records refer to
    // properties by index alone. The checks after the test for Never only report to the protocol
    // and change nothing in the file.
    for (const TPropInfo& p : cls->props) {
        SaveString(p.name);
        SaveInteger(StoredKind(p.kind));
        if (p.stored == TStoredRule::Never) continue;
        const QString head = cls->name + QStringLiteral(" property \"") + p.name + QStringLiteral("\"");
        if (!p.CanRead() || !p.CanWrite())
            PostTextMsg(tm_AddToProtocol, head + QStringLiteral(" is Read or Write Only!"));
        if (p.kind == tkClass
            && (!p.DeclaredClass() || !p.DeclaredClass()->InheritsFrom(&TElement::StaticClass())))
            PostTextMsg(tm_AddToProtocol, head + QStringLiteral(" is not Element!"));
    }
    SaveListEnd();
}

void TKavraSaver::SaveProperties(TElement* element)
{
    const ClassPlan& plan = PlanFor(element);
    // The list holds pairs of property index and value. A property left out writes neither, so the
    // index goes out only once it is certain that a value follows.
    SaveListBegin();
    for (const TPropInfo* p : plan.props) {
        if (p->stored == TStoredRule::ByObject && !p->IsStoredFor(element)) continue;
        ActualPropertyIndex = p->index;
        switch (p->kind) {
        case tkInteger:
        case tkEnumeration:
        case tkSet: {
            const qint32 v = qint32(PropValueOrdinal(p->get(element)));
            // Zero is left out, as are an empty text and a null reference further down; characters
            // and floats are written even when zero.
            if (v == 0) break;
            SaveInteger(p->index);
            SaveInteger(v);
            break;
        }
        case tkChar:
        case tkWChar:
            SaveInteger(p->index);
            SaveChar(QChar(char16_t(PropValueOrdinal(p->get(element)))));
            break;
        case tkFloat:
            SaveInteger(p->index);
            SaveFloat(PropValueFloat(p->get(element)));
            break;
        case tkString:
        case tkLString:
        case tkUString: {
            const QString v = PropValueString(p->get(element));
            if (v.isEmpty()) break;
            SaveInteger(p->index);
            SaveString(v);
            break;
        }
        case tkClass: {
            TElement* value = nullptr;
            // The guard covers only reading the value. Nothing of the pair is out yet, so a failed
            // read can still be recorded as kRefNone; errors from SaveElement below pass on to the
            // caller.
            try {
                value = PropValueElement(p->get(element));
            } catch (...) {
                SaveInteger(p->index);
                SaveInteger(kRefNone);
                break;
            }
            if (!value) break;
            m_referenced.insert(value);
            SaveInteger(p->index);
            SaveElement(value);
            break;
        }
        default:
            break;
        }
    }
    SaveListEnd();
}

void TKavraSaver::SaveElement(TElement* value)
{
    if (m_numbers.Has(value)) {
        SaveInteger(value->ID);
        return;
    }
    // An element of the tree not written yet (an ancestor) holds the walk's
    // mark, which names no record.
    if (value->ID == m_mark) {
        SaveInteger(m_mark);
        return;
    }
    // Outside the tree, whatever number its ID kept from elsewhere.
    WriteInPlace(value);
}

void TKavraSaver::WriteInPlace(TElement* value)
{
    // An element written in place can refer to further elements outside the tree, and each of
    // those comes back here through SaveProperties. The limit stops a long chain before it
    // exhausts the call stack.
    if (m_nesting >= kModelMaxNesting)
        throw Exception(QStringLiteral("Element references nested deeper than ")
            + QString::number(kModelMaxNesting) + QStringLiteral(" levels"));
    TElement* outer = ActualElement;
    const int outerIndex = ActualPropertyIndex;
    const int outerLevel = Level;
    const qint32 oldId = value->ID;
    // The element and its subtree are written here; afterwards its number
    // is forgotten and it gets its old ID back, so every later reference
    // writes it in place again.
    struct Restore {
        TKavraSaver* s;
        TElement* value;
        qint32 id;
        TElement* outer;
        int index, level;
        ~Restore()
        {
            s->m_numbers.Forget(value);
            value->ID = id;
            --s->m_nesting;
            s->Level = level;
            s->ActualElement = outer;
            s->ActualPropertyIndex = index;
            s->Instance()->SetInstance(outer);
        }
    } restore {this, value, oldId, outer, outerIndex, outerLevel};
    ++m_nesting;
    SaveInteger(kRefInPlace);
    SaveListBegin();
    // The walk meets its subtree marked as the tree is (the holder of an
    // area's holes, -2, was marked with its area).
    if (oldId != -2) value->ResetIDs();
    // Set in either case: children are written before their parent, so one that refers back to
    // value finds the mark and does not start it in place again.
    value->ID = m_mark;
    Level = 1;
    Visit(value);
    SaveListEnd();
}

void TKavraSaver::SaveElements(TElement* element)
{
    auto* entity = dynamic_cast<TEntity*>(element);
    if (!entity || element->NoElements()) {
        SaveInteger(kNoChildren);
        return;
    }
    SaveInteger(kChildList);
    SaveListBegin();
    for (TElement* child : *entity->List()) {
        if (!child) continue;
        // The walk has been through the children already, so their numbers are known. Null
        // children are left out; a negative number is reported and written as it is.
        const qint32 n = m_numbers.NumberOf(child);
        if (n < 0)
            PostTextMsg(tm_AddToProtocol,
                child->GetName() + QStringLiteral(": ") + QString::number(child->ID) + QStringLiteral("\r"));
        SaveInteger(n);
    }
    SaveListEnd();
}

// ---------------------------------------------------------------- TStreamSaver

KAVRA_IMPLEMENT(TStreamSaver, kUnit)

void TStreamSaver::DoIt()
{
    TTargetFile file(FileName);
    TTaggedWriter writer(file.device(), 4096);
    // Writer and Stream point at locals of this call. The guard declared below is destroyed before
    // them, also on an exception, so neither pointer outlives its target.
    Writer = &writer;
    Stream = file.device();
    struct Forget {
        TStreamSaver* s;
        ~Forget()
        {
            s->Writer = nullptr;
            s->Stream = nullptr;
        }
    } forget {this};

    WriteModel();
    writer.WriteListEnd();
    // The flush must come before the commit: up to 4096 bytes may still wait in the buffer, and
    // the writer's destructor does not send them.
    writer.Flush();
    file.commit(FileName);

    if (MuteFileEvents == 0) {
        PostTextMsg(tm_FileSaved, FileName);
        ProcessPendingMessages();
    }
}

void TStreamSaver::SaveInfo()
{
    // The signature is raw bytes without a tag and goes ahead of the tagged values.
    Writer->WriteSignature(kKvrSignature);
    TKavraSaver::SaveInfo();
}

// These six work only inside DoIt; Writer is null at other times.
void TStreamSaver::SaveInteger(qint32 value) { Writer->WriteInteger(value); }
void TStreamSaver::SaveChar(QChar value) { Writer->WriteChar(value); }
void TStreamSaver::SaveFloat(double value) { Writer->WriteFloat(value); }
void TStreamSaver::SaveString(const QString& value) { Writer->WriteString(value); }
void TStreamSaver::SaveListBegin() { Writer->WriteListBegin(); }
void TStreamSaver::SaveListEnd() { Writer->WriteListEnd(); }

KAVRA_IMPLEMENT(TSave, kUnit)

void SaveElementFile(TElement* element, const QString& fileName)
{
    TSave save;
    save.SetInput(element);
    save.FileName = fileName;
    save.DoIt();
}

void SaveElementFileOlder(TElement* element, const QString& fileName)
{
    TSaver saver;
    saver.SetName(fileName);
    saver.SetInput(element);
    saver.DoIt();
}

// ---------------------------------------------------------------- TSaver

KAVRA_IMPLEMENT(TSaver, kUnit)

TSaver::TSaver() { SetName(QStringLiteral("KAVRA.KVR")); }

void TSaver::DoIt()
{
    TWaitCursor wait;
    const QString name = GetName();
    TTargetFile file(name);
    TTaggedWriter writer(file.device(), 64000);
    m_writer = &writer;
    struct Forget {
        TSaver* s;
        ~Forget() { s->m_writer = nullptr; }
    } forget {this};

    TElement* input = Input();
    if (input) input->ResetID();
    // Numbers are given afresh for this file and forgotten with it; the
    // records' own hooks write references by them.
    m_numbers.Clear();
    struct ForgetNumbers {
        TElementNumbering& n;
        ~ForgetNumbers() { n.Clear(); }
    } forgetNumbers {m_numbers};
    writer.SetNumbering(&m_numbers);
    writer.WriteSignature(kTpfSignature);
    writer.WriteListBegin();
    m_written.clear();
    if (input) {
        Level = 1;
        Visit(input);
    }
    writer.WriteListEnd();
    writer.Flush();
    // A failed commit raises here, so the hooks below run only for a file that is in place.
    file.commit(name);
    std::vector<TEntity*> written;
    written.swap(m_written);
    for (TEntity* e : written) e->AfterModelFile();
}

void TSaver::GoInside(TElement* element)
{
    if (Level >= kModelMaxDepth && !element->NoElements())
        throw Exception(QStringLiteral("Element tree deeper than ") + QString::number(kModelMaxDepth)
            + QStringLiteral(" levels"));
    TRecursor::GoInside(element);
}

void TSaver::Process(TElement* element)
{
    if (m_numbers.Has(element)) return;  // written already
    // Given before Save, so the element already has its number while its own record is written.
    m_numbers.Give(element);
    element->Save(*m_writer);
    if (auto* entity = dynamic_cast<TEntity*>(element)) m_written.push_back(entity);
}
