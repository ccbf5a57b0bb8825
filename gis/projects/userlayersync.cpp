/*
 * Brings the user layers of two element files into agreement, one file being the desktop's and the
 * other a device tree or a second desktop-shaped tree. A run loads whichever files exist, and a
 * missing side is built or saved from the other. With both present, the kinds are merged one after
 * another by identifier, with time stamps and deletion records deciding which version survives.
 * Surviving elements are shared by both trees rather than copied, so an element is freed once it
 * has no owner left. The trees are staged under temporary names and put in place together, and
 * then the counters and the list of note media are written.
 */
#include "gis/projects/userlayersync.h"

#include "core/model/messages.h"
#include "core/stream/loader.h"
#include "core/stream/saver.h"
#include "core/text/casefold.h"
#include "core/tools/sorting.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/app/maintool.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/notes/notes.h"
#include "gis/topology/areabuild.h"
#include "gis/topology/cleaning.h"
#include "platform/encoding/codepage.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/paths/savefile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace {

// Returned by reference so that the setter further down can replace the hook.
std::function<void(const char*)>& TestHook()
{
    static std::function<void(const char*)> hook;
    return hook;
}

void Step(const char* step)
{
    // A hook that throws takes the same way out as a real failure: at "staged" the destructor of
    // TFilePair removes the temporaries, and at "placed" the exception lands in the rollback of
    // Commit.
    if (TestHook()) TestHook()(step);
}

// ---------------------------------------------------------------- element identity

// Notes and geometry elements take part; anything else is passed over.
struct TIdentityOf {
    TGeometryElement* element = nullptr;
    Tgis_Note* note = nullptr;
    // At most one of the two pointers is set, and geometry is tried first. A null or foreign
    // element leaves both null, and Takes() is then false.
    explicit TIdentityOf(TElement* e)
        : element(dynamic_cast<TGeometryElement*>(e)), note(element ? nullptr : dynamic_cast<Tgis_Note*>(e))
    {
    }
    bool Takes() const { return element || note; }
    // The accessors from here on need Takes() to be true, since they go to the note whenever there
    // is no geometry element.
    const QString& UUID() const { return element ? element->UUID() : note->UUID(); }
    double TimeStamp() const { return element ? element->TimeStamp() : note->TimeStamp(); }
    const QString& UID() const { return element ? element->UID() : note->UID(); }
    // An element without an identifier gets one, the time now and the
    // world's user; true when it got one.
    bool Ensure() const
    {
        // The identifier alone decides. An element that has one keeps its time stamp and user,
        // whatever they hold.
        if (!UUID().isEmpty()) return false;
        TWorld* world = World();
        // Without a world the user is stored as an empty string, and the element still gets its
        // identifier and time.
        const QString uid = world ? world->UID : QString();
        if (element) {
            element->CreateUUID();
            element->SetTimeStamp(NowAsDateTime());
            element->SetUID(uid);
        } else {
            note->CreateUUID();
            note->SetTimeStamp(NowAsDateTime());
            note->SetUID(uid);
        }
        return true;
    }
};

// ---------------------------------------------------------------- layers of either class

// A layer of the desktop (TGeometryElementCollection) or of the device
// (TComplicatedGECollection) with its deletion records.
class TLayer {
public:
    // The desktop class is tried first. An entity of neither class, or null, gives an empty layer
    // that tests false.
    explicit TLayer(TEntity* e = nullptr)
        : m_g(dynamic_cast<TGeometryElementCollection*>(e)),
          m_c(m_g ? nullptr : dynamic_cast<TComplicatedGECollection*>(e))
    {
    }
    explicit operator bool() const { return m_g || m_c; }
    // Gives null for an empty layer, whereas the other methods go straight to the device
    // collection. Callers therefore test the layer before they use them.
    TRectEntity* Entity() const { return m_g ? static_cast<TRectEntity*>(m_g) : m_c; }
    bool Temporary() const { return m_g ? m_g->Temporary : m_c->Temporary; }
    TGeometryElementRIP* FindRIP(const QString& uuid) const
    {
        return m_g ? m_g->FindDeletedUUID(uuid) : m_c->FindDeletedUUID(uuid);
    }
    bool AddRIP(TGeometryElementRIP* rip) { return m_g ? m_g->AddRIPElement(rip) : m_c->AddRIPElement(rip); }
    TSortedEntity* RIPs() const { return m_g ? m_g->DeletedUUIDs() : m_c->DeletedUUIDs(); }
    TDeletedRecords& Records() const { return m_g ? m_g->DeletedRecords() : m_c->DeletedRecords(); }

private:
    TGeometryElementCollection* m_g;
    TComplicatedGECollection* m_c;
};

// The deletion records of both layers of a merge by identifier, letter
// case ignored: of each layer the first of a name in its list's order.
// Each element of the merge is looked up once; the identifiers that met a
// record of either layer are noted as they stand, for the records of
// elements that neither layer holds.
class TRIPIndex {
public:
    // Either half may be null: the identifier then has a record in the other layer alone.
    struct TPair {
        TGeometryElementRIP* a = nullptr;
        TGeometryElementRIP* b = nullptr;
    };
    TRIPIndex(const TLayer& a, const TLayer& b)
    {
        const int n = (a.RIPs() ? a.RIPs()->Count() : 0) + (b.RIPs() ? b.RIPs()->Count() : 0);
        // A power of two, so that the mask can stand for the remainder, and at least twice the
        // number of records, so that a probe always meets a free slot. With 20 records the size
        // goes from 16 to 32 to 64.
        size_t capacity = 16;
        while (capacity < size_t(n) * 2) capacity <<= 1;
        m_slots.assign(capacity, 0);
        m_mask = capacity - 1;
        // One name is stored for a record in both layers, so n is the upper limit of the names.
        m_names.reserve(size_t(n));
        // Both lists go into one table, and the pointer to member says which half of the pair the
        // records of that list fill.
        File(a.RIPs(), &TPair::a);
        File(b.RIPs(), &TPair::b);
    }
    // The records of that identifier; none without one.
    const TPair* Find(const QString& uuid)
    {
        // With no records at all there is nothing to hash or to note.
        if (m_names.empty()) return nullptr;
        const size_t at = Slot(uuid, dx::text::FoldedHash(uuid));
        if (m_slots[at] == 0) return nullptr;
        // Noted when a record of either side was found, because the element then decides the fate
        // of that record and the closing pass over the lists must leave it out.
        m_met.insert(uuid);
        return &m_names[m_slots[at] - 1].records;
    }
    // Whether an element of exactly that identifier was looked up.
    bool Met(const QString& uuid) const { return m_met.contains(uuid); }

private:
    struct TName {
        quint64 hash;
        QString name;
        TPair records;
    };
    // The slot of the name, or the free slot where it would go.
    size_t Slot(const QString& name, quint64 hash) const
    {
        // The upper half of the hash is mixed into the lower, as the mask would otherwise cut it
        // off. Probing goes slot by slot and wraps at the end of the table.
        for (size_t k = size_t(hash ^ (hash >> 32)) & m_mask;; k = (k + 1) & m_mask) {
            const quint32 i = m_slots[k];
            if (i == 0) return k;
            const TName& t = m_names[i - 1];
            // The full hash is compared first, which spares the slower letter comparison for most
            // names that merely share a run of slots.
            if (t.hash == hash && dx::text::SameFolded(t.name, name)) return k;
        }
    }
    void File(TSortedEntity* list, TGeometryElementRIP* TPair::*side)
    {
        // A layer without a list adds nothing, and entries that are no deletion records are passed
        // over.
        for (int i = 0; list && i < list->Count(); ++i)
            if (auto* rip = dynamic_cast<TGeometryElementRIP*>(list->Get(i))) {
                const QString name = rip->GetName();
                const quint64 hash = dx::text::FoldedHash(name);
                const size_t at = Slot(name, hash);
                if (m_slots[at] == 0) {
                    // The name is appended before its slot is set, so the new size is already the
                    // index plus one that the slot needs.
                    m_names.push_back({hash, name, {}});
                    m_slots[at] = quint32(m_names.size());
                }
                TGeometryElementRIP*& slot = m_names[m_slots[at] - 1].records.*side;
                // A later record of the same name on the same side does not replace the first.
                if (!slot) slot = rip;
            }
    }
    std::vector<TName> m_names;
    std::vector<quint32> m_slots;  // index + 1 into m_names; 0 for a free slot
    size_t m_mask = 0;
    QSet<QString> m_met;
};

// The elements of one side by identifier (letter case counts), of one
// identifier the first: open addressing over the elements' own
// identifiers, which stay as they are while a merge runs.
class TFirstById {
public:
    // Keeps a reference to the vector, not a copy. The vector must outlive this object and keep
    // its elements and identifiers, so missing identifiers have to be given before it is built.
    explicit TFirstById(const std::vector<TIdentityOf>& ids) : m_ids(ids)
    {
        // The same sizing as for the deletion records: 9 elements need 18 slots and get 32, so the
        // endless probing loops below come to a free slot.
        size_t capacity = 16;
        while (capacity < ids.size() * 2) capacity <<= 1;
        m_slots.resize(capacity);
        m_mask = capacity - 1;
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i].Takes()) File(i);
    }
    // The index of the first element of that identifier; -1 for none.
    qsizetype Find(const QString& uuid) const
    {
        const size_t h = qHash(QStringView(uuid));
        for (size_t k = h & m_mask;; k = (k + 1) & m_mask) {
            const Slot& s = m_slots[k];
            if (s.index == 0) return -1;
            // The stored 32 bits of the hash sort out most strangers cheaply, and the identifiers
            // themselves settle the match, since different ones can share a hash.
            if (s.hash == quint32(h) && m_ids[s.index - 1].UUID() == uuid) return qsizetype(s.index - 1);
        }
    }

private:
    void File(size_t i)
    {
        const QString& uuid = m_ids[i].UUID();
        const size_t h = qHash(QStringView(uuid));
        for (size_t k = h & m_mask;; k = (k + 1) & m_mask) {
            Slot& s = m_slots[k];
            if (s.index == 0) {
                s = {quint32(i + 1), quint32(h)};
                return;
            }
            if (s.hash == quint32(h) && m_ids[s.index - 1].UUID() == uuid) return;  // the first stays
        }
    }
    struct Slot {
        quint32 index = 0;  // the element's index + 1; 0 for a free slot
        quint32 hash = 0;
    };
    const std::vector<TIdentityOf>& m_ids;
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
};

// Whether the layer's rectangle is the union of its children's, as the
// layer classes compute it (a class of the program's own may compute it
// otherwise).
bool UnionRectangle(const TRectEntity* layer)
{
    // typeid compares the exact class. A dynamic_cast would also accept derived classes, which may
    // compute their rectangle in another way.
    const std::type_info& t = typeid(*layer);
    return t == typeid(TGeometryElementCollection) || t == typeid(TComplicatedGECollection)
        || t == typeid(TPointCollection) || t == typeid(TPolyLineCollection) || t == typeid(TTextCollection)
        || t == typeid(TAreaCollection);
}

// Takes every child out of the entity without freeing it.
std::vector<TElement*> Detach(TEntity* entity)
{
    // The children come back in their order, without null entries. From here the caller answers
    // for them: each has to be added to an entity again or freed.
    std::vector<TElement*> children;
    if (!entity) return children;
    const int n = entity->Count();
    children.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        if (TElement* e = entity->Get(i)) {
            children.push_back(e);
            e->RemoveOwner(entity);
        }
    entity->Clear();
    return children;
}

// The elements taken out that nobody took back are freed, each once;
// which those are is settled before any is freed.
void FreeUnowned(const std::vector<TElement*>& elements)
{
    std::vector<TElement*> gone;
    for (TElement* e : elements)
        if (e && e->NoOwners()) gone.push_back(e);
    // The same pointer can stand in the list more than once. Sorting brings equal pointers
    // together, which unique needs, and so no element is deleted twice.
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    for (TElement* e : gone) delete e;
}

std::vector<TElement*> DetachRIPs(const TLayer& layer)
{
    TSortedEntity* list = layer.RIPs();
    return list ? Detach(list) : std::vector<TElement*> {};
}

// The four cleaning tools of damaged lines, in their order.
void CleanLines(TEntity* collection)
{
    // The tools run over the same collection one after another, so each works on what those before
    // it have left.
    TClearLines clear;
    clear.SelfTest = true;
    clear.SetInput(collection);
    clear.DoIt();
    TFreeNoGeometryElements noGeometry;
    noGeometry.SetInput(collection);
    noGeometry.DoIt();
    TFreeDuplicateGeometryLines duplicates;
    duplicates.WithoutPrompt = true;
    duplicates.SetInput(collection);
    duplicates.DoIt();
    TClearNoValidLines invalid;
    invalid.WithoutPrompt = true;
    invalid.SetInput(collection);
    invalid.DoIt();
}

// Runs the cleaning tools over the elements (held by a scratch collection
// meanwhile) and answers those that are left, in order.
std::vector<TElement*> CleanedLines(std::vector<TElement*> elements)
{
    // Detach empties this collection before it goes out of scope, so its destruction does not
    // touch the elements that are handed back.
    TGeometryElementCollection scratch;
    for (TElement* e : elements) scratch.AddElement(e);
    CleanLines(&scratch);
    std::vector<TElement*> left = Detach(&scratch);
    return left;
}

// The flag changed says that the layer no longer matches its file. The flag repaired says that the
// line tools ran, and MergeKind then runs them over the merged elements as well.
struct TNormalised {
    bool changed = false;
    bool repaired = false;
};

// Normalises one layer: damaged lines repaired, identities given, an
// element deleted no earlier than its last change dropped (else its
// deletion record), and of one identifier the latest version kept.
TNormalised Normalise(TLayer layer)
{
    TNormalised result;
    if (!layer) return result;
    TRectEntity* entity = layer.Entity();
    // The layer is emptied first and refilled at the end, so its new order is the order in which
    // the elements are accepted below.
    std::vector<TElement*> scratch = Detach(entity);
    std::vector<TElement*> taken;
    taken.reserve(scratch.size());
    try {
        // The class of the first element stands for the whole layer. An identifier used twice is
        // taken as the sign of damaged lines, and one such case is enough to start the repair.
        if (!scratch.empty() && dynamic_cast<TOrvikLineElement*>(scratch.front())) {
            QSet<QString> seen;
            bool shared = false;
            for (TElement* e : scratch) {
                TIdentityOf id(e);
                if (!id.Takes() || id.UUID().isEmpty()) continue;
                if (seen.contains(id.UUID())) {
                    shared = true;
                    break;
                }
                seen.insert(id.UUID());
            }
            if (shared) {
                scratch = CleanedLines(std::move(scratch));
                // After the cleaning, lines that still share an identifier are told apart: X, X, Y
                // becomes X, a new one, Y. Without this the pass below would take the second X for
                // another version of the first and keep one of them.
                QSet<QString> first;
                for (TElement* e : scratch) {
                    TIdentityOf id(e);
                    if (!id.Takes() || id.UUID().isEmpty()) continue;
                    if (first.contains(id.UUID())) {
                        if (id.element)
                            id.element->CreateUUID();
                        else
                            id.note->CreateUUID();
                    } else {
                        first.insert(id.UUID());
                    }
                }
                result.changed = result.repaired = true;
            }
        }
        // Maps an identifier to its place in taken, so that a later version can replace an earlier
        // one without changing the order.
        QHash<QString, size_t> byUUID;
        byUUID.reserve(qsizetype(scratch.size()));
        for (TElement* e : scratch) {
            TIdentityOf id(e);
            if (!id.Takes()) {
                result.changed = true;  // dropped
                continue;
            }
            // A new identity must reach the file too, or the next run would
            // make another one.
            if (id.Ensure()) result.changed = true;
            if (TGeometryElementRIP* rip = layer.FindRIP(id.UUID())) {
                result.changed = true;
                // A tie goes to the deletion. With a record stamped 10, an element stamped 10 is
                // dropped and the record stays, while one stamped 11 stays and the record is
                // freed. MergeKind decides ties between two sides the other way round.
                if (rip->TimeStamp >= id.TimeStamp()) continue;  // dropped
                layer.RIPs()->FreeElement(rip);
            }
            const auto found = byUUID.constFind(id.UUID());
            if (found != byUUID.cend()) {
                result.changed = true;
                TElement*& kept = taken[*found];
                // The newer version takes over the place of the older, and with equal stamps the
                // first one met stays. The loser ends without an owner and is freed below.
                if (id.TimeStamp() > TIdentityOf(kept).TimeStamp()) kept = e;
                continue;
            }
            byUUID.insert(id.UUID(), taken.size());
            taken.push_back(e);
        }
    } catch (...) {
        // Whatever happens, the layer keeps its elements.
        for (TElement* e : scratch)
            if (e->NoOwners()) entity->AddElement(e);
        throw;
    }
    // The accepted elements must have their owner again before FreeUnowned runs, because it tells
    // the dropped ones by their having none.
    for (TElement* e : taken) entity->AddElement(e);
    FreeUnowned(scratch);
    return result;
}

// The layer of that name among the entity's children, without making it.
TEntity* FindLayer(TEntity* root, const QString& name)
{
    if (!root) return nullptr;
    // The first match in child order wins, letter case ignored. Children that are no layer of
    // either class are skipped even if the name fits.
    for (int i = 0; i < root->Count(); ++i) {
        TElement* e = root->Get(i);
        if (TLayer(dynamic_cast<TEntity*>(e)) && e->GetName().compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<TEntity*>(e);
    }
    return nullptr;
}

struct TKindNames {
    const char* device;
    const char* desktop;
};
// A device layer is named by the kind alone, while a desktop collection has the layer's name after
// the prefix. For a layer named Roads, the device's L corresponds to LIN_K_Roads.
constexpr TKindNames kKinds[] = {{"A", "ARE_"}, {"L", "LIN_K_"}, {"N", "NOT_"}};

// The kind of a desktop collection's name: its device layer, or none.
QString DeviceLayerOf(const QString& name)
{
    // Only the start of the name counts, so ARE_Roads and are_fields both give A. An empty answer
    // tells the caller to leave the collection out.
    for (const TKindNames& k : kKinds)
        if (name.startsWith(QLatin1String(k.desktop), Qt::CaseInsensitive)) return QLatin1String(k.device);
    return QString();
}

// Puts every element and deletion record of the layer into another one
// (shared: both keep them); answers the number of elements.
int ShareInto(TLayer from, TLayer to)
{
    // Both layers must be real ones, as nothing is tested here. The elements are added without
    // being taken from the source, and the rectangle of the target is left for the caller to
    // update.
    TRectEntity* source = from.Entity();
    TRectEntity* target = to.Entity();
    const int n = source->Count();
    for (int i = 0; i < n; ++i) target->AddElement(source->Get(i));
    if (TSortedEntity* rips = from.RIPs())
        for (int i = 0; i < rips->Count(); ++i)
            if (auto* rip = dynamic_cast<TGeometryElementRIP*>(rips->Get(i))) to.AddRIP(rip);
    return n;
}

int CountChildren(TEntity* layer)
{
    // Counts one level down: the contents of the layer's children, not the children. A child that
    // is no entity adds nothing.
    int n = 0;
    for (int i = 0; i < layer->Count(); ++i)
        if (auto* e = dynamic_cast<TEntity*>(layer->Get(i))) n += e->Count();
    return n;
}

// ---------------------------------------------------------------- the two files

// The files of one synchronisation: each written under a temporary name
// beside its place, then all put in place together; a failure before all
// are in place puts back what was there.
class TFilePair {
public:
    ~TFilePair()
    {
        // Runs after success and failure alike. A temporary that was renamed into place no longer
        // exists under its name, so removing it does nothing.
        for (const Entry& e : m_entries) {
            QFile::remove(e.temporary);
            // A former content that could not be put back stays by its
            // second name.
            if (m_committed && !e.former.isEmpty()) QFile::remove(e.former);
        }
    }
    void Stage(TElement* root, const QString& fileName)
    {
        Entry entry;
        entry.target = dx::paths::resolve(fileName);
        // The temporary lies in the directory of its target, because rename works only within one
        // file system.
        entry.temporary = entry.target + QStringLiteral(".sync~");
        // The entry is listed before the file is written, so that the destructor also removes a
        // temporary that was left half written by a failed save.
        m_entries.push_back(entry);
        SaveElementFile(root, m_entries.back().temporary);
        Step("staged");
    }
    void Commit()
    {
        try {
            for (Entry& e : m_entries) {
                // The former content stays reachable by a second name until
                // every file is in place.
                if (QFileInfo(e.target).isFile()) {
                    e.former = e.target + QStringLiteral(".sync-old");
                    // A leftover of an earlier run has to go first: link fails on an existing
                    // name, and QFile::copy does not overwrite.
                    QFile::remove(e.former);
                    // A hard link keeps the old content without copying it. Where the file system
                    // refuses links, a full copy is made instead, and if that fails too the target
                    // is not replaced.
                    if (::link(
                            QFile::encodeName(e.target).constData(), QFile::encodeName(e.former).constData())
                            != 0
                        && !QFile::copy(e.target, e.former)) {
                        e.former.clear();
                        Fail(e.target, EIO);
                    }
                }
                // rename replaces an existing target in one step, so a reader finds either the old
                // content or the new one under that name.
                if (::rename(
                        QFile::encodeName(e.temporary).constData(), QFile::encodeName(e.target).constData())
                    != 0)
                    Fail(e.target, errno);
                // Set after the rename has succeeded, so the rollback touches replaced files
                // alone. If the second of two renames fails, the first file gets its old content
                // back and the second still has its own.
                e.placed = true;
                Step("placed");
            }
            m_committed = true;
        } catch (...) {
            for (Entry& e : m_entries) {
                if (!e.placed) continue;
                // A placed entry without a second name had no file before, so removing the new
                // file restores the former state.
                if (e.former.isEmpty()) {
                    QFile::remove(e.target);
                } else if (::rename(QFile::encodeName(e.former).constData(),
                               QFile::encodeName(e.target).constData())
                    == 0) {
                    // The second name was used up by the rename.
                    e.former.clear();
                }
            }
            throw;
        }
    }

private:
    [[noreturn]] static void Fail(const QString& file, int error)
    {
        throw Exception(QStringLiteral("Soubor ") + file + QStringLiteral(" nelze uložit: ")
            + QString::fromLocal8Bit(std::strerror(error)));
    }
    struct Entry {
        QString target, temporary, former;
        bool placed = false;
    };
    std::vector<Entry> m_entries;
    bool m_committed = false;
};

// The names of the media of the notes of the collection, one per line
// (code page 1250, CR LF), written whole under a temporary name and renamed.
void WriteMediaList(TEntity* notes, const QString& mediaFile)
{
    // Without a notes layer or a file name, an existing list stays as it is. A layer without
    // media, by contrast, writes an empty list.
    if (!notes || mediaFile.isEmpty()) return;
    QString text;
    const auto add = [&text](TStringListElement* list) {
        if (!list) return;
        for (int i = 0; i < list->Count(); ++i) {
            QString name = list->GetNameAtIndex(i);
            // An entry without a name part is listed by its whole string.
            if (name.isEmpty()) name = list->GetString(i);
            text += name + QLatin1String("\r\n");
        }
    };
    // The order is note by note, with the images of a note before its audio entries.
    for (int i = 0; i < notes->Count(); ++i)
        if (auto* note = dynamic_cast<Tgis_Note*>(notes->Get(i))) {
            add(note->Images());
            add(note->Audios());
        }
    const QByteArray bytes = dx::encoding::toCodePage(text, "CP1250");
    dx::paths::TSaveFile f(dx::paths::resolve(mediaFile));
    // A short write counts as a failure and throws before commit is reached.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Exception(
            QStringLiteral("Soubor ") + mediaFile + QStringLiteral(" nelze uložit: ") + f.errorString());
}

// The main tool's file events held back for the operation.
class TMutedFileEvents {
public:
    // The former value is kept and put back, so events that were already held back by a caller
    // stay so afterwards.
    explicit TMutedFileEvents(TMainTool& tool) : m_tool(tool), m_former(tool.No_FileEvents)
    {
        tool.No_FileEvents = true;
    }
    ~TMutedFileEvents() { m_tool.No_FileEvents = m_former; }
    TMutedFileEvents(const TMutedFileEvents&) = delete;
    TMutedFileEvents& operator=(const TMutedFileEvents&) = delete;

private:
    TMainTool& m_tool;
    bool m_former;
};

std::unique_ptr<TElement> Load(const QString& fileName)
{
    return std::unique_ptr<TElement>(LoadElementFile(fileName));
}

bool HasLayerTree(TEntity* root)
{
    // Looks at the direct children alone, not deeper in the tree.
    for (int i = 0; i < root->Count(); ++i)
        if (dynamic_cast<TComplicatedGECollection*>(root->Get(i))) return true;
    return false;
}

// A desktop-shaped root: an owner entity without a layer tree child.
TOwnerEntity* DesktopRoot(TElement* root)
{
    // A device tree is refused in both forms: as the root itself, and as a child of a plain owner
    // entity. A null root also gives null.
    auto* owner = dynamic_cast<TOwnerEntity*>(root);
    return owner && !dynamic_cast<TComplicatedGECollection*>(root) && !HasLayerTree(owner) ? owner : nullptr;
}

void SetCounters(const TUserLayerSyncCounts& c, qint32& added, qint32& deleted, qint32& changed, qint32& ress)
{
    added = c.Added;
    deleted = c.Deleted;
    changed = c.Changed;
    ress = c.Ressurected;
}

}  // namespace

namespace dx::projects::detail {
void setUserLayerSyncTestHook(std::function<void(const char* step)> hook) { TestHook() = std::move(hook); }
}  // namespace dx::projects::detail

// ---------------------------------------------------------------- the merge of one kind

bool TUserLayerSync::MergeKind(TKind& kind, bool normalise, bool countChildren, TUserLayerSyncCounts& counts)
{
    // Here a is the other side and b the desktop. The counters are kept from the desktop's point
    // of view, so what the other side gains from it is not counted. The answer is true when the
    // merge found or made a difference, and false when neither side has the kind.
    TLayer a(kind.other);
    TLayer b(kind.desktop);
    if (!a && !b) return false;
    bool changed = false;
    bool repaired = false;
    if (normalise) {
        // Both sides are put in order before anything is compared, so that each identifier stands
        // for one element per side in the merge below.
        const TNormalised na = Normalise(a);
        const TNormalised nb = Normalise(b);
        changed = na.changed || nb.changed;
        repaired = na.repaired || nb.repaired;
    }
    if (!a) {
        // The other side lacks the kind: it gets the desktop's.
        TEntity* made = nullptr;
        if (kind.otherIsDevice) {
            // The cast is unchecked: whoever sets otherIsDevice must give a
            // TComplicatedGECollection as otherRoot.
            made = static_cast<TComplicatedGECollection*>(kind.otherRoot)->GetLayer(kind.otherName);
        } else {
            made = new TGeometryElementCollection();
            made->SetName(kind.desktop->GetName());
            kind.otherRoot->AddElement(made);
        }
        // The caller's TKind is updated too, so it refers to the new layer afterwards.
        kind.other = made;
        ShareInto(b, TLayer(made));
        static_cast<TRectEntity*>(made)->ResetAndUpdate();
        return true;
    }
    if (!b) {
        auto* made = new TGeometryElementCollection();
        made->SetName(kind.desktopName);
        kind.desktopRoot->AddElement(made);
        kind.desktop = made;
        const int n = ShareInto(a, TLayer(made));
        // With countChildren the contents are counted instead of the direct children: three
        // collections of four elements add 12, not 3.
        counts.Added += countChildren ? CountChildren(made) : n;
        made->ResetAndUpdate();
        return true;
    }

    // Both present: the merged elements and deletion records, in order.
    std::vector<TElement*> merged;
    std::vector<TGeometryElementRIP*> mergedRIPs;
    // The elements are taken out, but the deletion lists stay in their layers until the merge is
    // decided, because the index and the last pass read them there.
    std::vector<TElement*> fromA = Detach(a.Entity());
    std::vector<TElement*> fromB = Detach(b.Entity());
    merged.reserve(fromA.size() + fromB.size());
    try {
        TRIPIndex rips(a, b);
        std::vector<TIdentityOf> idOfB;
        idOfB.reserve(fromB.size());
        for (TElement* e : fromB) {
            // Identifiers are completed before the lookup table is built, since it hashes them as
            // they are at that moment.
            const TIdentityOf& id = idOfB.emplace_back(e);
            if (id.Takes()) id.Ensure();
        }
        const TFirstById inB(idOfB);
        // An element of the desktop is matched once. A second element of the other side with the
        // same identifier finds it taken and is added in its own right.
        std::vector<bool> takenFromB(fromB.size(), false);
        for (TElement* e : fromA) {
            TIdentityOf id(e);
            if (!id.Takes()) continue;
            id.Ensure();
            const QString& uuid = id.UUID();
            const TRIPIndex::TPair* deleted = rips.Find(uuid);
            // The desktop has deleted this element. Here a tie favours the element: with a record
            // stamped 10, an element stamped 10 comes back and counts as resurrected, while one
            // stamped 9 is dropped and the record goes into both sides.
            if (TGeometryElementRIP* rip = deleted ? deleted->b : nullptr) {
                changed = true;
                if (id.TimeStamp() >= rip->TimeStamp) {
                    merged.push_back(e);
                    ++counts.Ressurected;
                } else {
                    mergedRIPs.push_back(rip);
                }
                continue;
            }
            if (const qsizetype found = inB.Find(uuid); found >= 0 && !takenFromB[size_t(found)]) {
                TElement* other = fromB[size_t(found)];
                takenFromB[size_t(found)] = true;
                const TIdentityOf& bid = idOfB[size_t(found)];
                // The desktop's version wins ties. With stamps 7 here and 5 on the other side it
                // stays, which is a change for the other file but not a counted one. With 5 here
                // and 7 there the other version replaces it and Changed goes up.
                if (bid.TimeStamp() >= id.TimeStamp()) {
                    merged.push_back(other);
                    // The same stamp and the same user mean the same version, the one case of a
                    // matched pair that is no difference.
                    if (!(bid.TimeStamp() == id.TimeStamp()
                            && bid.UID().compare(id.UID(), Qt::CaseInsensitive) == 0))
                        changed = true;
                } else {
                    merged.push_back(e);
                    ++counts.Changed;
                    changed = true;
                }
                continue;
            }
            // Neither a deletion record nor a counterpart on the desktop: the element is new to
            // it.
            merged.push_back(e);
            ++counts.Added;
            changed = true;
        }
        for (size_t i = 0; i < fromB.size(); ++i) {
            if (takenFromB[i]) continue;
            const TIdentityOf& id = idOfB[i];
            if (!id.Takes()) continue;
            // What remains is missing on the other side, so one of the two layers must change
            // whatever is decided next.
            changed = true;
            const TRIPIndex::TPair* deleted = rips.Find(id.UUID());
            TGeometryElementRIP* rip = deleted ? deleted->a : nullptr;
            // Without a record the element is simply new to the other side and is shared with it.
            // With a later record it was deleted there, so it goes from the desktop too and counts
            // as deleted.
            if (!rip || id.TimeStamp() >= rip->TimeStamp) {
                merged.push_back(fromB[i]);
            } else {
                mergedRIPs.push_back(rip);
                ++counts.Deleted;
            }
        }
        // Records of elements that were met above have already been carried over or given up, so
        // what is added here belongs to elements neither side holds. These records do not set
        // changed by themselves.
        for (TSortedEntity* list : {b.RIPs(), a.RIPs()})
            if (list)
                for (int i = 0; i < list->Count(); ++i)
                    if (auto* rip = dynamic_cast<TGeometryElementRIP*>(list->Get(i));
                        rip && !rips.Met(rip->GetName()))
                        mergedRIPs.push_back(rip);
        if (repaired) merged = CleanedLines(std::move(merged));
    } catch (...) {
        // The layers get their own elements back.
        for (TElement* e : fromA) a.Entity()->AddElement(e);
        for (TElement* e : fromB) b.Entity()->AddElement(e);
        throw;
    }

    // Both sides now hold the same content.
    std::vector<TElement*> ripsA = DetachRIPs(a);
    std::vector<TElement*> ripsB = DetachRIPs(b);
    for (TElement* e : merged) {
        a.Entity()->AddElement(e);
        b.Entity()->AddElement(e);
    }
    // This must come before the freeing below, because mergedRIPs still points to records that
    // were just taken out of the two lists.
    TDeletedRecords::AddRIPs({&a.Records(), &b.Records()}, mergedRIPs);
    FreeUnowned(fromA);
    FreeUnowned(fromB);
    FreeUnowned(ripsA);
    FreeUnowned(ripsB);
    if (changed) {
        a.Entity()->ResetAndUpdate();
        // The same elements give the same rectangle where it is their union.
        if (UnionRectangle(a.Entity()) && UnionRectangle(b.Entity()))
            b.Entity()->RectValues() = a.Entity()->DoubleRect();
        else
            b.Entity()->ResetAndUpdate();
    }
    return changed;
}

// ---------------------------------------------------------------- the device variant

int TUserLayerSync::Synchronize_with_mobile_user_data_layer(TMainTool& tool, const QString& aLayer,
    const QString& mobileFile, const QString& desktopFile, const QString& mediaFile, qint32& iAdded,
    qint32& iDeleted, qint32& iCHanged, qint32& iRessurected)
{
    // Cleared first, so that each early return, and an exception as well, leaves the caller with
    // zeros.
    iAdded = iDeleted = iCHanged = iRessurected = 0;
    TMutedFileEvents muted(tool);
    TUserLayerSyncCounts counts;
    const bool otherExists = QFileInfo(dx::paths::resolve(mobileFile)).isFile();
    const bool desktopExists = QFileInfo(dx::paths::resolve(desktopFile)).isFile();
    if (!otherExists && !desktopExists) return usNothing;

    std::unique_ptr<TElement> otherTree;
    std::unique_ptr<TElement> desktopTree;
    TComplicatedGECollection* device = nullptr;
    TOwnerEntity* desktop = nullptr;
    if (otherExists) {
        otherTree = Load(mobileFile);
        device = dynamic_cast<TComplicatedGECollection*>(otherTree.get());
        // A wrong root ends the run before anything is staged, so both files stay untouched.
        if (!device) return usBadOther;
    }
    if (desktopExists) {
        desktopTree = Load(desktopFile);
        desktop = dynamic_cast<TOwnerEntity*>(desktopTree.get());
        if (!desktop) return usBadDesktop;
    }

    int result = usNothing;
    TFilePair files;
    if (device && desktop) {
        result = usMerged;
        bool changed = false;
        for (const TKindNames& k : kKinds) {
            TKind kind;
            kind.otherRoot = device;
            kind.other = FindLayer(device, QLatin1String(k.device));
            kind.otherName = QLatin1String(k.device);
            kind.otherIsDevice = true;
            kind.desktopRoot = desktop;
            kind.desktopName = QLatin1String(k.desktop) + aLayer;
            kind.desktop = FindLayer(desktop, kind.desktopName);
            // The contents of such a layer are not merged and not counted, and the desktop's
            // collection of the same kind loses its elements and records with it.
            if (kind.other && TLayer(kind.other).Temporary()) {
                // A scratch layer of the device: both sides are emptied.
                for (TLayer layer : {TLayer(kind.other), TLayer(kind.desktop)}) {
                    if (!layer) continue;
                    if (layer.Entity()->Count() > 0 || (layer.RIPs() && layer.RIPs()->Count() > 0))
                        changed = true;
                    layer.Entity()->FreeAll();
                    if (TSortedEntity* rips = layer.RIPs()) rips->FreeAll();
                }
                continue;
            }
            if (MergeKind(kind, true, false, counts)) changed = true;
        }
        // The result differs, but both files are staged and replaced all the same.
        if (!changed) result = usUnchanged;
        files.Stage(device, mobileFile);
        files.Stage(desktop, desktopFile);
    } else if (device) {
        result = usFromOther;
        auto* root = new TOwnerEntity();
        // The tree is owned from the start, so an exception while it is being filled frees it.
        desktopTree.reset(root);
        root->SetName(QStringLiteral("USERDATA"));
        bool repaired = false;
        for (int i = 0; i < device->Count(); ++i) {
            auto* layer = dynamic_cast<TComplicatedGECollection*>(device->Get(i));
            if (!layer) continue;
            auto* collection = new TGeometryElementCollection();
            for (const TKindNames& k : kKinds)
                if (layer->GetName().compare(QLatin1String(k.device), Qt::CaseInsensitive) == 0)
                    collection->SetName(QLatin1String(k.desktop) + aLayer);
            root->AddElement(collection);
            // The desktop still gets an empty collection for a temporary layer.
            if (layer->Temporary) continue;
            // Takes changed rather than repaired: a newly given identifier must also reach the
            // device file, or the two files would disagree about the element.
            if (Normalise(TLayer(layer)).changed) repaired = true;
            counts.Added += ShareInto(TLayer(layer), TLayer(collection));
            collection->ResetAndUpdate();
        }
        if (repaired) {
            result = usFromOtherFixed;
            files.Stage(device, mobileFile);
        }
        files.Stage(root, desktopFile);
    } else {
        result = usFromDesktop;
        auto* root = new TComplicatedGECollection();
        otherTree.reset(root);
        // The notes layer for the media list is looked up in device at the end, so the new tree
        // has to be known by that name as well.
        device = root;
        root->SetName(aLayer);
        root->Text = aLayer;
        bool repaired = false;
        for (int i = 0; i < desktop->Count(); ++i) {
            auto* collection = dynamic_cast<TGeometryElementCollection*>(desktop->Get(i));
            if (!collection) continue;
            const QString deviceLayer = DeviceLayerOf(collection->GetName());
            if (deviceLayer.isEmpty()) continue;
            // Normalising comes before the test for a temporary collection, so such a collection
            // can cause the desktop file to be rewritten although it is not passed to the device.
            if (Normalise(TLayer(collection)).changed) repaired = true;
            if (collection->Temporary) continue;
            // Several collections of one kind go into one device layer: ARE_Roads and ARE_Fields
            // both ask for A.
            ShareInto(TLayer(collection), TLayer(root->GetLayer(deviceLayer)));
        }
        // Done once after all sharing, because a layer may have been filled from more than one
        // collection.
        for (int i = 0; i < root->Count(); ++i)
            if (auto* layer = dynamic_cast<TRectEntity*>(root->Get(i))) layer->ResetAndUpdate();
        if (repaired) {
            result = usFromDesktopFixed;
            files.Stage(desktop, desktopFile);
        }
        files.Stage(root, mobileFile);
    }
    files.Commit();
    // Reached after both files are in place, so a failed commit leaves the counters at zero.
    SetCounters(counts, iAdded, iDeleted, iCHanged, iRessurected);
    // The list comes after the commit. If writing it fails, the exception reaches the caller with
    // the synchronised files already in place.
    WriteMediaList(FindLayer(device, QStringLiteral("N")), mediaFile);
    return result;
}

// ---------------------------------------------------------------- the new-file variant

int TUserLayerSync::Synchronize_with_New_user_data_layer(TMainTool& tool, const QString& aLayer,
    const QString& newFile, const QString& desktopFile, const QString& mediaFile, qint32& iAdded,
    qint32& iDeleted, qint32& iCHanged, qint32& iRessurected)
{
    iAdded = iDeleted = iCHanged = iRessurected = 0;
    TMutedFileEvents muted(tool);
    TUserLayerSyncCounts counts;
    const bool otherExists = QFileInfo(dx::paths::resolve(newFile)).isFile();
    const bool desktopExists = QFileInfo(dx::paths::resolve(desktopFile)).isFile();
    if (!otherExists && !desktopExists) return usNothing;

    std::unique_ptr<TElement> otherTree;
    std::unique_ptr<TElement> desktopTree;
    TOwnerEntity* other = nullptr;
    TOwnerEntity* desktop = nullptr;
    if (otherExists) {
        otherTree = Load(newFile);
        // Both files need the desktop shape here, so a device file given as the new file is
        // refused.
        other = DesktopRoot(otherTree.get());
        if (!other) return usBadOther;
    }
    if (desktopExists) {
        desktopTree = Load(desktopFile);
        desktop = DesktopRoot(desktopTree.get());
        if (!desktop) return usBadDesktop;
    }

    int result = usNothing;
    TFilePair files;
    if (other && desktop) {
        result = usMerged;
        bool changed = false;
        for (const TKindNames& k : kKinds) {
            TKind kind;
            kind.otherRoot = other;
            kind.desktopRoot = desktop;
            kind.desktopName = QLatin1String(k.desktop) + aLayer;
            // Both sides use the desktop's names, so a layer that is missing on either side is
            // made under the same name.
            kind.otherName = kind.desktopName;
            kind.other = FindLayer(other, kind.desktopName);
            kind.desktop = FindLayer(desktop, kind.desktopName);
            // The elements are merged as they stand, without normalising. Layers are counted by
            // their children's contents when the desktop lacks them.
            if (MergeKind(kind, false, true, counts)) changed = true;
        }
        if (!changed) result = usUnchanged;
        files.Stage(other, newFile);
        files.Stage(desktop, desktopFile);
    } else if (other) {
        result = usFromOther;
        for (int i = 0; i < other->Count(); ++i)
            if (auto* collection = dynamic_cast<TEntity*>(other->Get(i))) counts.Added += collection->Count();
        // The loaded tree is saved unchanged under the desktop's name, with its collection names
        // as they are, and the new file itself is not written.
        files.Stage(other, desktopFile);
    } else {
        result = usFromDesktop;
        files.Stage(desktop, newFile);
    }
    files.Commit();
    SetCounters(counts, iAdded, iDeleted, iCHanged, iRessurected);
    // After a merge both trees hold the same notes, so either would do. Otherwise the one tree
    // that was loaded is used.
    WriteMediaList(FindLayer(other ? other : desktop, QStringLiteral("NOT_") + aLayer), mediaFile);
    return result;
}
