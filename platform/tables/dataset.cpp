// The common dataset: rows in memory, ordered by the current index, with
// navigation, key search, ranges and editing; back ends only load and store.
#include "platform/tables/tables_p.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace dx::tables {

using detail::fail;

namespace {

struct KeyBuffer {
    std::vector<QVariant> values;  // one per field of the dataset
    std::vector<bool> assigned;
    bool exclusive = false;

    void clear(int fieldCount)
    {
        values.assign(fieldCount, QVariant());
        assigned.assign(fieldCount, false);
        exclusive = false;
    }
};

enum class KeyTarget { Key, RangeStart, RangeEnd };

// Source of RowsVersion numbers, shared by all datasets so that no number
// is ever shown by two of them.
std::atomic<quint64> g_rowsVersions {0};

quint64 NextRowsVersion() { return g_rowsVersions.fetch_add(1, std::memory_order_relaxed) + 1; }

const QVariant& NullValue()
{
    static const QVariant null;
    return null;
}

const QString& EmptyText()
{
    static const QString empty;
    return empty;
}

}  // namespace

class TDataSetPrivate {
public:
    using Row = TDataSet::Row;

    TDataSet* q = nullptr;
    bool active = false;
    TDataSetState state = TDataSetState::dsInactive;

    std::vector<TFieldDef> defs;
    std::vector<std::unique_ptr<TField>> fields;

    std::vector<std::unique_ptr<Row>> store;  // owns the rows
    std::vector<Row*> order;                  // rows in index order
    qint64 rangeLo = 0, rangeHi = 0;          // visible slice of order
    qint64 pos = -1;                          // index into order, -1 without rows
    bool eof = true, bof = true;

    // Current index.
    QString indexFieldNames;
    QString indexName;
    std::vector<int> keyFields;
    std::vector<bool> keyDesc;
    bool keyCaseInsensitive = false;
    QString primaryFields;
    std::vector<TIndexDef> indexDefs;

    // Editing.
    std::vector<QVariant> editBuffer;
    Row* editRow = nullptr;  // dsEdit: the row being edited

    // Keys and ranges.
    KeyBuffer key, rangeStart, rangeEnd;
    KeyTarget keyTarget = KeyTarget::Key;
    TDataSetState stateBeforeKey = TDataSetState::dsBrowse;
    bool rangeApplied = false;

    // Changes with every change of the rows, their order or the range.
    quint64 rowsVersion = NextRowsVersion();

    // Master/detail link (see TDataSet::SetMasterSource).
    TDataSet* master = nullptr;
    QString masterFields;
    QStringList masterFieldList;              // masterFields split, set with it
    mutable std::vector<int> masterFieldPos;  // where each was last found in the master
    std::vector<TDataSetPrivate*> details;
    bool linkHasRow = false;                // the master had a row at the last sync
    std::vector<QVariant> linkValues;       // its MasterFields values then
    std::vector<QVariant> oldLinkValues;    // the ones before, while a sync compares
    mutable std::vector<QVariant> linkKey;  // linkValues as this dataset's key field types

    // Events: per event the handler of its Set… function, then the added
    // listeners in the order they were added. A listener's function is
    // shared, so that it outlives its removal while it runs.
    struct Listener {
        TDataSet::TListenerId id = 0;
        std::shared_ptr<const TDataSet::TDataSetNotifyEvent> handler;
    };
    static constexpr int kEventCount = int(TDataSet::TDataSetEvent::AfterDelete) + 1;
    std::array<TDataSet::TDataSetNotifyEvent, kEventCount> handlers;
    std::array<std::vector<Listener>, kEventCount> listeners;
    TDataSet::TListenerId lastListenerId = 0;

    ~TDataSetPrivate()
    {
        if (master) {
            auto& list = master->d->details;
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
        }
        // The details show their rows unlinked from here on.
        for (TDataSetPrivate* detail : details) {
            detail->master = nullptr;
            if (detail->active) {
                detail->computeRange();
                detail->first();
            }
        }
    }

    bool linked() const { return master && !masterFields.isEmpty(); }

    // A detail's current index must begin with one field per master field.
    void checkLink() const
    {
        if (active && linked() && qsizetype(keyFields.size()) < masterFieldList.size())
            fail(QStringLiteral("The index of the detail dataset has fewer fields than the "
                                "master fields '%1'")
                     .arg(masterFields));
    }

    // Reads the master's MasterFields values on its current row (its edit
    // buffer while it edits or inserts); false when it has no row or a
    // value is null.
    bool readMasterValues(std::vector<QVariant>& out) const
    {
        out.clear();
        const TDataSetPrivate* m = master->d.get();
        if (!m->active) return false;
        const std::vector<QVariant>* src = nullptr;
        const Row* r = nullptr;
        if (m->state == TDataSetState::dsEdit || m->state == TDataSetState::dsInsert) {
            src = &m->editBuffer;
        } else {
            r = m->currentRow();
            if (!r) return false;
            if (!r->isRecord()) src = &r->values;
        }
        QVariant scratch;
        // Every move of the master comes here for each detail: the field's
        // position found last time is checked by name before it is used.
        masterFieldPos.resize(size_t(masterFieldList.size()), -1);
        for (qsizetype k = 0; k < masterFieldList.size(); ++k) {
            const QString& name = masterFieldList[k];
            int f = masterFieldPos[size_t(k)];
            if (f < 0 || f >= int(m->defs.size())
                || m->defs[size_t(f)].Name.compare(name, Qt::CaseInsensitive) != 0) {
                f = m->fieldIndex(name);
                masterFieldPos[size_t(k)] = f;
            }
            if (f < 0) fail(QStringLiteral("Field '%1' not found in the master dataset").arg(name));
            const QVariant& v = src ? (*src)[f] : r->valueRef(f, scratch);
            if (!v.isValid() || v.isNull()) return false;
            out.push_back(v);
        }
        return true;
    }

    void loadLinkValues()
    {
        try {
            linkHasRow = readMasterValues(linkValues);
        } catch (const EDatabaseError&) {
            linkHasRow = false;
            linkValues.clear();
        }
    }

    // Follows the master after it moved or changed: a new link value puts
    // the detail on the first of its new rows, and its own details follow.
    void syncToMaster()
    {
        if (!active || !linked()) return;
        // The old values are swapped aside rather than copied (this runs
        // for every detail at every move of the master).
        std::swap(oldLinkValues, linkValues);
        const bool oldHas = linkHasRow;
        loadLinkValues();
        if (oldHas == linkHasRow && oldLinkValues == linkValues) return;
        if (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert) {
            try {
                q->Post();
            } catch (...) {
                // The master moved on; an edit that cannot be posted is
                // dropped rather than posted under another master row.
                q->Cancel();
            }
        } else if (state == TDataSetState::dsSetKey) {
            state = TDataSetState::dsBrowse;
        }
        try {
            computeRange();
        } catch (const EDatabaseError&) {
            rangeLo = rangeHi = 0;
        }
        first();
        assert(rangeInvariantsHold());
        notifyDetails();
    }

    void notifyDetails()
    {
        if (details.empty()) return;
        const std::vector<TDataSetPrivate*> list = details;
        for (TDataSetPrivate* detail : list) detail->syncToMaster();
    }

    // Runs the handler and the listeners of an event. The handler runs
    // through a copy, so that it may replace itself; the listeners are taken
    // as they are when the event starts, and one removed meanwhile (by
    // itself or another) is skipped. An exception ends the event there.
    void fire(TDataSet::TDataSetEvent event)
    {
        const auto e = size_t(event);
        if (handlers[e]) {
            const TDataSet::TDataSetNotifyEvent copy = handlers[e];
            copy(*q);
        }
        if (listeners[e].empty()) return;
        const std::vector<Listener> snapshot = listeners[e];
        for (const Listener& l : snapshot) {
            const auto& now = listeners[e];
            const bool still
                = std::any_of(now.begin(), now.end(), [&](const Listener& x) { return x.id == l.id; });
            if (still) (*l.handler)(*q);
        }
    }

    // ---- Re-reading the source ----------------------------------------

    // A hash of a row's values: equal rows (same types, same values) hash
    // alike.
    static size_t rowHash(const std::vector<QVariant>& values)
    {
        size_t h = 0;
        for (const QVariant& v : values) h = hashStep(h, v);
        return h;
    }
    // The same hash of a row's values read one by one: no copy of them.
    static size_t rowHash(const Row& r)
    {
        if (!r.isRecord()) return rowHash(r.values);
        size_t h = 0;
        QVariant scratch;
        for (int f = 0, n = r.store->fieldCount(); f < n; ++f) h = hashStep(h, r.valueRef(f, scratch));
        return h;
    }
    static size_t hashStep(size_t h, const QVariant& v)
    {
        size_t one = 0;
        if (v.isValid() && !v.isNull()) {
            const int type = v.metaType().id();
            switch (type) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Bool:
                one = qHash(v.toLongLong());
                break;
            case QMetaType::Double:
                one = qHash(v.toDouble());
                break;
            case QMetaType::QString:
                one = qHash(*static_cast<const QString*>(v.constData()));
                break;
            case QMetaType::QByteArray:
                one = qHash(*static_cast<const QByteArray*>(v.constData()));
                break;
            case QMetaType::QDate:
                one = qHash(v.toDate().toJulianDay());
                break;
            case QMetaType::QTime:
                one = qHash(v.toTime().msecsSinceStartOfDay());
                break;
            case QMetaType::QDateTime:
                one = qHash(v.toDateTime().toMSecsSinceEpoch());
                break;
            default:
                one = qHash(v.toString());
                break;
            }
            one ^= size_t(type) * 0x9e3779b97f4a7c15ULL;
        }
        return (h ^ one) * 0x100000001b3ULL + 0x9e3779b9;
    }

    static bool sameValues(const std::vector<QVariant>& a, const std::vector<QVariant>& b)
    {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            const bool nullA = !a[i].isValid() || a[i].isNull();
            const bool nullB = !b[i].isValid() || b[i].isNull();
            if (nullA != nullB) return false;
            if (nullA) continue;
            if (a[i].metaType() != b[i].metaType() || !(a[i] == b[i])) return false;
        }
        return true;
    }

    // Gives each new row held as a record the id of an old row held as a
    // record of the same bytes in a store of the same layout: equal bytes
    // are equal values there, and comparing them costs no decoding (a table
    // another dataset wrote is read again whole, mostly unchanged). The new
    // rows not matched so and the old rows not taken are left for the
    // comparison of values.
    void matchRecordsByBytes(
        std::vector<Row>& rows, std::vector<Row*>& unmatched, std::vector<const Row*>& oldLeft)
    {
        const detail::RecordStore* layout = nullptr;
        size_t bytes = 0;
        for (const Row& r : rows)
            if (r.isRecord()) {
                layout = r.store.get();
                bytes = size_t(std::max(0, layout->recordBytes()));
                break;
            }
        // Whether a row is a record of that layout; stores are mostly
        // shared by every row of a read, so the last answer is kept.
        const detail::RecordStore* lastStore = nullptr;
        bool lastSame = false;
        const auto comparable = [&](const Row& r) {
            if (!bytes || !r.isRecord()) return false;
            if (r.store.get() != lastStore) {
                lastStore = r.store.get();
                lastSame = lastStore == layout
                    || (lastStore->recordBytes() == int(bytes) && lastStore->sameLayout(*layout));
            }
            return lastSame;
        };
        std::unordered_multimap<size_t, const Row*> oldRecords;
        for (const auto& r : store) {
            if (comparable(*r))
                oldRecords.emplace(qHashBits(r->record, bytes), r.get());
            else
                oldLeft.push_back(r.get());
        }
        for (Row& r : rows) {
            bool found = false;
            if (comparable(r)) {
                auto [from, to] = oldRecords.equal_range(qHashBits(r.record, bytes));
                for (auto it = from; it != to; ++it) {
                    if (it->second->record == r.record
                        || std::memcmp(it->second->record, r.record, bytes) == 0) {
                        r.id = it->second->id;
                        oldRecords.erase(it);
                        found = true;
                        break;
                    }
                }
            }
            if (!found) unmatched.push_back(&r);
        }
        for (const auto& [hash, r] : oldRecords) oldLeft.push_back(r);
    }

    // Replaces the rows with the source's current rows; the current row
    // stays current when it is still there.
    void reload()
    {
        std::vector<Row> rows;
        q->DoReload(rows);
        const Row* cur = currentRow();
        const qint64 curId = cur ? cur->id : 0;
        const qint64 oldPos = pos;
        const bool oldEof = eof, oldBof = bof;
        if (!q->DoStableRowIds()) {
            // Unchanged rows keep their ids, so bookmarks stay valid.
            for (Row& r : rows)
                if (!r.isRecord()) r.values.resize(defs.size());
            std::vector<Row*> unmatched;
            std::vector<const Row*> oldLeft;
            matchRecordsByBytes(rows, unmatched, oldLeft);
            // The rest are compared by their values, decoded for the
            // comparison only.
            if (!unmatched.empty() && !oldLeft.empty()) {
                std::unordered_multimap<size_t, const Row*> oldRows;
                oldRows.reserve(oldLeft.size());
                for (const Row* r : oldLeft) oldRows.emplace(rowHash(*r), r);
                for (Row* r : unmatched) {
                    const std::vector<QVariant> values = r->allValues();
                    auto [from, to] = oldRows.equal_range(rowHash(values));
                    for (auto it = from; it != to; ++it) {
                        if (sameValues(it->second->allValues(), values)) {
                            r->id = it->second->id;
                            oldRows.erase(it);
                            break;
                        }
                    }
                }
            }
        }
        editRow = nullptr;
        store.clear();
        store.reserve(rows.size());
        for (Row& r : rows) {
            if (!r.isRecord()) r.values.resize(defs.size());
            store.push_back(std::make_unique<Row>(std::move(r)));
        }
        sortOrder();
        computeRange();
        const Row* again = curId ? findById(curId) : nullptr;
        const qint64 p = again ? positionOf(again) : -1;
        if (p >= 0) {
            pos = p;
            eof = oldEof;
            bof = oldBof;
        } else {
            moveToPosition(std::max(oldPos, rangeLo));
        }
    }

    // Before a write: re-reads rows another dataset or process wrote, so
    // that the write does not overwrite them. Takes a stored row; returns
    // it when nothing was read, else the row of its id and values after
    // the reading, or nullptr when that is gone or changed.
    Row* refreshBeforeWrite(Row* row)
    {
        if (!q->DoSourceChanged(true)) return row;
        const qint64 id = row->id;
        const std::vector<QVariant> values = row->allValues();
        reload();
        Row* r = findById(id);
        return r && r->allValues() == values ? r : nullptr;
    }

    void checkActive() const
    {
        if (!active) fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
    }

    // Field names as asked for and where they were found: a writer asks
    // for every column of every row by name.
    mutable QHash<QString, int> fieldIndexCache;

    // The values of the current row read while it is held as its record:
    // decoded a field at a time as they are asked for, kept until another
    // row is read this way or the rows change (as long as a field's
    // reference is promised to stay valid).
    mutable const Row* recordRow = nullptr;
    mutable quint64 recordRowsVersion = 0;
    mutable std::vector<QVariant> recordValues;
    mutable std::vector<char> recordDecoded;
    mutable std::vector<int> recordDecodedList;  // the fields decoded

    const QVariant& recordValue(const Row* r, int f) const
    {
        if (recordRow != r || recordRowsVersion != rowsVersion || recordValues.size() != defs.size()) {
            if (recordValues.size() != defs.size()) {
                recordValues.assign(defs.size(), QVariant());
                recordDecoded.assign(defs.size(), 0);
            } else {
                for (const int g : recordDecodedList) {
                    recordValues[size_t(g)] = QVariant();
                    recordDecoded[size_t(g)] = 0;
                }
            }
            recordDecodedList.clear();
            recordRow = r;
            recordRowsVersion = rowsVersion;
        }
        if (!recordDecoded[size_t(f)]) {
            recordValues[size_t(f)] = r->store->value(r->record, f);
            recordDecoded[size_t(f)] = 1;
            recordDecodedList.push_back(f);
        }
        return recordValues[size_t(f)];
    }

    int fieldIndex(const QString& name) const
    {
        const auto hit = fieldIndexCache.constFind(name);
        if (hit != fieldIndexCache.constEnd() && size_t(hit.value()) < defs.size()
            && defs[size_t(hit.value())].Name.compare(name, Qt::CaseInsensitive) == 0)
            return hit.value();
        for (size_t i = 0; i < defs.size(); ++i)
            if (defs[i].Name.compare(name, Qt::CaseInsensitive) == 0) {
                if (fieldIndexCache.size() > 1024) fieldIndexCache.clear();
                fieldIndexCache.insert(name, int(i));
                return int(i);
            }
        return -1;
    }

    qint64 visibleCount() const { return rangeHi - rangeLo; }

    // ---- Ordering -----------------------------------------------------

    // The QVariant type a number field's values have (QMetaType::Int or
    // Double); 0 for other fields.
    static int numberType(TFieldType type)
    {
        switch (type) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftAutoInc:
            return QMetaType::Int;
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency:
            return QMetaType::Double;
        default:
            return 0;
        }
    }

    // A number field of a row held as its record, read from its bytes:
    // false when the row is no record or its store reads no such field.
    bool recordNumber(const Row* row, int f, double& v, bool& null) const
    {
        return row->isRecord() && numberType(defs[f].DataType) != 0
            && row->store->numberValue(row->record, f, v, null);
    }

    static int compareNumbers(double a, bool an, double b, bool bn)
    {
        if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
        return a < b ? -1 : (b < a ? 1 : 0);
    }

    // compareValues of field f of a row with a value; rows held as their
    // records compare numbers from their bytes (the ranges of a detail
    // and the sorts compare very often).
    int compareField(const Row* row, int f, const QVariant& other, bool caseInsensitive) const
    {
        double v = 0;
        bool null = false;
        const bool otherNull = !other.isValid() || other.isNull();
        const int type = numberType(defs[f].DataType);
        if (type != 0 && (otherNull || other.typeId() == type) && recordNumber(row, f, v, null)) {
            const double o = otherNull   ? 0
                : type == QMetaType::Int ? double(*static_cast<const int*>(other.constData()))
                                         : *static_cast<const double*>(other.constData());
            return compareNumbers(v, null, o, otherNull);
        }
        QVariant scratch;
        return detail::compareValues(row->valueRef(f, scratch), other, defs[f].DataType, caseInsensitive);
    }

    int compareFields(const Row* a, const Row* b, int f, bool caseInsensitive) const
    {
        double va = 0, vb = 0;
        bool na = false, nb = false;
        if (recordNumber(a, f, va, na) && recordNumber(b, f, vb, nb)) return compareNumbers(va, na, vb, nb);
        QVariant sa, sb;
        return detail::compareValues(
            a->valueRef(f, sa), b->valueRef(f, sb), defs[f].DataType, caseInsensitive);
    }

    int compareRows(const Row* a, const Row* b) const
    {
        for (size_t k = 0; k < keyFields.size(); ++k) {
            const int f = keyFields[k];
            int c = compareFields(a, b, f, keyCaseInsensitive);
            if (keyDesc[k]) c = -c;
            if (c != 0) return c;
        }
        return 0;
    }

    bool rowLess(const Row* a, const Row* b) const
    {
        const int c = compareRows(a, b);
        return c != 0 ? c < 0 : a->id < b->id;
    }

    // Compares a row with the leading n key fields of a key buffer.
    int compareKey(const Row* row, const KeyBuffer& kb, int n) const
    {
        for (int k = 0; k < n; ++k) {
            const int f = keyFields[k];
            int c = compareField(row, f, kb.values[f], keyCaseInsensitive);
            if (keyDesc[k]) c = -c;
            if (c != 0) return c;
        }
        return 0;
    }

    // Number of leading key fields assigned in a key buffer.
    int keyLength(const KeyBuffer& kb) const
    {
        int n = 0;
        for (int f : keyFields) {
            if (!kb.assigned[f]) break;
            ++n;
        }
        return n;
    }

    void sortOrder()
    {
        rowsVersion = NextRowsVersion();
        order.clear();
        order.reserve(store.size());
        for (auto& r : store) order.push_back(r.get());
        const auto less = [this](const Row* a, const Row* b) { return rowLess(a, b); };
        // Rows often come in the order asked for already (a table read in
        // the order of its primary key, the same order asked for again):
        // one comparison a row tells, and spares the sort its many.
        if (std::is_sorted(order.begin(), order.end(), less)) return;
        if (std::none_of(order.begin(), order.end(), [](const Row* r) { return r->isRecord(); })) {
            std::stable_sort(order.begin(), order.end(), less);
            return;
        }
        // Rows held as records would decode their keys at every comparison:
        // the keys are decoded once for the sort instead.
        struct Keyed {
            std::vector<QVariant> keys;
            Row* row;
        };
        std::vector<Keyed> keyed;
        keyed.reserve(order.size());
        for (Row* r : order) {
            Keyed k {{}, r};
            k.keys.reserve(keyFields.size());
            for (const int f : keyFields) k.keys.push_back(r->value(f));
            keyed.push_back(std::move(k));
        }
        std::stable_sort(keyed.begin(), keyed.end(), [this](const Keyed& a, const Keyed& b) {
            for (size_t k = 0; k < keyFields.size(); ++k) {
                const int f = keyFields[k];
                int c = detail::compareValues(a.keys[k], b.keys[k], defs[f].DataType, keyCaseInsensitive);
                if (keyDesc[k]) c = -c;
                if (c != 0) return c < 0;
            }
            return a.row->id < b.row->id;
        });
        for (size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].row;
    }

    // Compares a row with the leading n values of linkKey.
    int compareLink(const Row* row, int n) const
    {
        for (int k = 0; k < n; ++k) {
            const int f = keyFields[k];
            int c = compareField(row, f, linkKey[size_t(k)], keyCaseInsensitive);
            if (keyDesc[k]) c = -c;
            if (c != 0) return c;
        }
        return 0;
    }

    // The first position in order whose row does not satisfy `before` (rows
    // that do all come first), searched outwards from `hint` and then by
    // halving: a few comparisons near the hint instead of a search of the
    // whole order. Any hint gives the same answer.
    template <class Before> qint64 partitionFrom(qint64 hint, Before before) const
    {
        const qint64 n = qint64(order.size());
        hint = std::clamp<qint64>(hint, 0, n);
        qint64 lo = 0, hi = n;  // the answer lies in [lo, hi]
        if (hint < n && before(order[size_t(hint)])) {
            lo = hint + 1;
            for (qint64 step = 1;; step *= 2) {
                const qint64 probe = hint + step;
                if (probe >= n) break;
                if (!before(order[size_t(probe)])) {
                    hi = probe;
                    break;
                }
                lo = probe + 1;
            }
        } else {
            hi = hint;
            for (qint64 step = 1;; step *= 2) {
                const qint64 probe = hint - step;
                if (probe < 0) break;
                if (before(order[size_t(probe)])) {
                    lo = probe + 1;
                    break;
                }
                hi = probe;
            }
        }
        return std::partition_point(order.begin() + lo, order.begin() + hi, before) - order.begin();
    }

    // First position in order whose key compares >= (or > with after) the key.
    qint64 lowerBound(const KeyBuffer& kb, int n, bool after) const
    {
        auto it = std::partition_point(order.begin(), order.end(), [&](const Row* r) {
            const int c = compareKey(r, kb, n);
            return after ? c <= 0 : c < 0;
        });
        return it - order.begin();
    }

    // The slice of order the link and the applied range leave visible, as
    // [first, second); hint is where the link's search starts (any hint
    // gives the same answer).
    std::pair<qint64, qint64> rangeBounds(qint64 hint) const
    {
        qint64 lo = 0, hi = qint64(order.size());
        if (linked()) {
            // The link is a range of equal leading index fields. A master
            // walked in order mostly moves this range to the rows just
            // after the last one, so the search starts there.
            const int n = int(masterFieldList.size());
            bool linkable = linkHasRow && int(keyFields.size()) >= n;
            if (linkable) {
                linkKey.resize(size_t(n));
                try {
                    for (int k = 0; k < n; ++k) {
                        const int f = keyFields[k];
                        linkKey[size_t(k)] = detail::coerce(linkValues[k], defs[f]);
                    }
                } catch (const EDatabaseError&) {
                    linkable = false;  // a master value no row of this type can equal
                }
            }
            if (!linkable) {
                lo = hi = 0;
            } else {
                lo = partitionFrom(hint, [&](const Row* r) { return compareLink(r, n) < 0; });
                hi = partitionFrom(lo, [&](const Row* r) { return compareLink(r, n) <= 0; });
            }
        }
        if (rangeApplied) {
            const int ns = keyLength(rangeStart), ne = keyLength(rangeEnd);
            if (ns > 0) lo = std::max(lo, lowerBound(rangeStart, ns, rangeStart.exclusive));
            if (ne > 0) hi = std::min(hi, lowerBound(rangeEnd, ne, !rangeEnd.exclusive));
        }
        return {lo, std::max(hi, lo)};
    }

    void computeRange()
    {
        // A new range leaves the rows and their order as the last check
        // found them, if nothing else changed them since (rowsCheckedAt).
        const bool rowsAsChecked = rowsVersion == rowsCheckedAt;
        rowsVersion = NextRowsVersion();
        if (rowsAsChecked) rowsCheckedAt = rowsVersion;
        std::tie(rangeLo, rangeHi) = rangeBounds(rangeHi);
    }

    // ---- Invariants (see tables.h), checked by assert in the test build ----

    // What the rows, their order and the range were when the invariants
    // were last checked at this rows version: the same version must show
    // the same (invariant 7).
    quint64 checkedVersion = 0;
    size_t checkedFingerprint = 0;
    // The rows version at which invariants 2 and 3 were last checked,
    // carried along by the range changes since (computeRange); any other
    // change of the rows gives a version that differs.
    quint64 rowsCheckedAt = 0;

    // A row still held as its record stands for its values by the record's
    // address: the records of a store are never written (their readers read
    // a copy), and a row leaves its record only by being decoded, after
    // which its values are hashed. Decoding every value of every row at
    // every check made the checks the larger part of a test's time.
    size_t rowsFingerprint() const
    {
        size_t h = size_t(rangeLo) * 31 + size_t(rangeHi);
        for (const Row* r : order) {
            const size_t values = r->isRecord() ? std::hash<const void*> {}(r->record) : rowHash(r->values);
            h = (h ^ (reinterpret_cast<size_t>(r) + values * 0x9e3779b97f4a7c15ULL)) * 0x100000001b3ULL;
        }
        return h;
    }

    // True when every invariant holds; a broken one is named on stderr (the
    // assert that calls this then stops the test).
    bool invariantsHold()
    {
        const auto broken = [](int number, const char* what) {
            std::fprintf(stderr, "TDataSet invariant %d broken: %s\n", number, what);
            return false;
        };
        if (!active) {
            if (state != TDataSetState::dsInactive || !store.empty() || !order.empty())
                return broken(1, "a closed dataset holds rows or a state");
            return true;
        }
        if (state == TDataSetState::dsInactive) return broken(1, "an open dataset is inactive");
        // 2. The order holds every stored row once; every row has a value
        //    per field and its own id.
        if (order.size() != store.size()) return broken(2, "the order and the stored rows differ in number");
        std::unordered_set<const Row*> stored;
        std::unordered_set<qint64> ids;
        stored.reserve(store.size());
        ids.reserve(store.size());
        for (const auto& r : store) {
            if ((r->isRecord() ? size_t(r->store->fieldCount()) : r->values.size()) != defs.size())
                return broken(2, "a row has not one value per field");
            if (!ids.insert(r->id).second) return broken(2, "two rows have the same id");
            stored.insert(r.get());
        }
        for (const Row* r : order)
            if (!stored.erase(r)) return broken(2, "the order holds a row twice or one not stored");
        // 3. The order is the current index's, ties by id.
        for (size_t i = 1; i < order.size(); ++i)
            if (!rowLess(order[i - 1], order[i])) return broken(3, "the rows are out of the index's order");
        // 4 to 6, and the first half of 7.
        if (!sliceInvariantsHold([&](const Row* row) { return ids.count(row->id) > 0; })) return false;
        // 7. While the rows version stays, the rows, their values, order
        //    and range stay.
        const size_t fingerprint = rowsFingerprint();
        if (rowsVersion == checkedVersion && fingerprint != checkedFingerprint)
            return broken(7, "the rows changed under the same rows version");
        checkedVersion = rowsVersion;
        checkedFingerprint = fingerprint;
        rowsCheckedAt = rowsVersion;
        return true;
    }

    // The invariants after a change of the range alone (ApplyRange,
    // CancelRange, a master's move), which moves neither a row nor the
    // order: the range, the cursor and the edit state as invariantsHold
    // checks them. The rows and their order (2, 3) are checked again only
    // when something else changed them since their last check: walking a
    // master would otherwise go over every row of each detail at every
    // step.
    bool rangeInvariantsHold()
    {
        if (!active || rowsVersion != rowsCheckedAt) return invariantsHold();
        const auto broken = [](int number, const char* what) {
            std::fprintf(stderr, "TDataSet invariant %d broken: %s\n", number, what);
            return false;
        };
        if (state == TDataSetState::dsInactive) return broken(1, "an open dataset is inactive");
        if (order.size() != store.size()) return broken(2, "the order and the stored rows differ in number");
        return sliceInvariantsHold([&](const Row* row) {
            return std::any_of(store.begin(), store.end(), [&](const auto& r) { return r.get() == row; });
        });
    }

    // Invariants 4 to 6 and the first half of 7, which both checks share;
    // `isStored` tells whether a row is one of the stored rows.
    template <class IsStored> bool sliceInvariantsHold(IsStored&& isStored)
    {
        const auto broken = [](int number, const char* what) {
            std::fprintf(stderr, "TDataSet invariant %d broken: %s\n", number, what);
            return false;
        };
        // 4. The range is the slice the link and the applied range give.
        if (rangeLo < 0 || rangeLo > rangeHi || rangeHi > qint64(order.size()))
            return broken(4, "the range lies outside the rows");
        std::pair<qint64, qint64> bounds {0, 0};
        try {
            bounds = rangeBounds(rangeLo);
        } catch (const EDatabaseError&) {
        }
        if (bounds != std::pair<qint64, qint64> {rangeLo, rangeHi})
            return broken(4, "the range is not the one its keys and the link give");
        // 5. The cursor is on a row of the range, or nowhere without one.
        if (visibleCount() == 0 ? (pos != -1 || !eof || !bof) : (pos < rangeLo || pos >= rangeHi))
            return broken(5, "the cursor is outside the range");
        // 6. The edit state matches its buffer and row.
        if (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert) {
            if (editBuffer.size() != defs.size())
                return broken(6, "the edit buffer has not one value per field");
            if ((state == TDataSetState::dsEdit) != (editRow != nullptr) || (editRow && !isStored(editRow)))
                return broken(6, "the edited row is not a stored row");
        } else if (editRow) {
            return broken(6, "a row is edited outside dsEdit");
        }
        // 7. The rows version was given out.
        if (rowsVersion == 0 || rowsVersion > g_rowsVersions.load(std::memory_order_relaxed))
            return broken(7, "the rows version was never given out");
        return true;
    }

    // The row's position in order when it lies in the range, else -1.
    // hint is where the caller knows the row to be in order (a row placed
    // or found there just now): then the answer costs no search. Any hint
    // gives the same answer.
    qint64 positionOf(const Row* row, qint64 hint = -1) const
    {
        // Every row is in order once, so a row at the hint is nowhere else.
        if (hint >= 0 && hint < qint64(order.size()) && order[size_t(hint)] == row)
            return hint >= rangeLo && hint < rangeHi ? hint : -1;
        for (qint64 i = rangeLo; i < rangeHi; ++i)
            if (order[i] == row) return i;
        return -1;
    }

    void setIndex(
        const QString& fieldList, const QString& descFields, bool caseInsensitive, bool allDescending)
    {
        std::vector<int> kf;
        std::vector<bool> kd;
        const QStringList desc = detail::splitFieldList(descFields);
        for (const QString& name : detail::splitFieldList(fieldList)) {
            const int f = fieldIndex(name);
            if (f < 0) fail(QStringLiteral("Field '%1' not found").arg(name));
            kf.push_back(f);
            kd.push_back(allDescending || desc.contains(name, Qt::CaseInsensitive));
        }
        keyFields = kf;
        keyDesc = kd;
        keyCaseInsensitive = caseInsensitive;
        if (!active) return;
        // A new order drops the range; the current row stays current.
        Row* current = (pos >= 0 && pos < qint64(order.size())) ? order[pos] : nullptr;
        rangeApplied = false;
        sortOrder();
        computeRange();
        if (current) {
            pos = positionOf(current);
            eof = bof = false;
        } else {
            first();
        }
        assert(invariantsHold());
    }

    void applyIndexSelection()
    {
        // indexFieldNames wins; else the named index; else the primary index.
        if (!indexFieldNames.isEmpty()) {
            setIndex(indexFieldNames, QString(), false, false);
            return;
        }
        if (!indexName.isEmpty()) {
            for (const TIndexDef& d : indexDefs) {
                if (d.Name.compare(indexName, Qt::CaseInsensitive) == 0) {
                    setIndex(d.Fields, d.DescFields, d.Options & ixCaseInsensitive, d.Options & ixDescending);
                    return;
                }
            }
            fail(QStringLiteral("Index '%1' not found").arg(indexName));
        }
        setIndex(primaryFields, QString(), false, false);
    }

    // ---- Cursor -------------------------------------------------------

    void first()
    {
        if (visibleCount() == 0) {
            pos = -1;
            eof = bof = true;
            return;
        }
        pos = rangeLo;
        bof = true;
        eof = false;
    }

    void last()
    {
        if (visibleCount() == 0) {
            pos = -1;
            eof = bof = true;
            return;
        }
        pos = rangeHi - 1;
        eof = true;
        bof = false;
    }

    // Puts the cursor on position p of order (inside the range), or on the
    // end of the rows with eof when p is at or past the range's end.
    void moveToPosition(qint64 p)
    {
        if (visibleCount() == 0) {
            pos = -1;
            eof = bof = true;
        } else if (p >= rangeHi) {
            pos = rangeHi - 1;
            eof = true;
            bof = false;
        } else {
            pos = std::max(p, rangeLo);
            eof = bof = false;
        }
    }

    Row* currentRow() const { return (pos >= rangeLo && pos < rangeHi) ? order[pos] : nullptr; }

    void checkBrowseMode()
    {
        checkActive();
        if (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert)
            q->Post();
        else if (state == TDataSetState::dsSetKey)
            state = TDataSetState::dsBrowse;
        // Another dataset of this process wrote the table: read its rows.
        if (q->DoSourceChanged(false)) reload();
    }

    KeyBuffer& targetBuffer()
    {
        switch (keyTarget) {
        case KeyTarget::RangeStart:
            return rangeStart;
        case KeyTarget::RangeEnd:
            return rangeEnd;
        default:
            return key;
        }
    }

    void enterKeyState(KeyTarget target, bool clear)
    {
        checkBrowseMode();
        keyTarget = target;
        if (clear) targetBuffer().clear(int(defs.size()));
        state = TDataSetState::dsSetKey;
    }

    void fillKey(const QVariantList& values)
    {
        if (qsizetype(keyFields.size()) < values.size())
            fail(QStringLiteral("Too many key values for the current index"));
        if (keyFields.empty()) fail(QStringLiteral("No index is current"));
        key.clear(int(defs.size()));
        for (qsizetype i = 0; i < values.size(); ++i) {
            const int f = keyFields[i];
            key.values[f] = detail::coerce(values[i], defs[f]);
            key.assigned[f] = true;
        }
    }

    bool gotoKey()
    {
        const int n = keyLength(key);
        if (n == 0) return false;
        // The range is a slice of the order, so the first equal row inside
        // it is at the first position at or after the key, clipped to it.
        const qint64 p = std::max(lowerBound(key, n, false), rangeLo);
        if (p >= rangeHi || compareKey(order[p], key, n) != 0) return false;  // the cursor stays
        moveToPosition(p);
        return true;
    }

    void gotoNearest()
    {
        const int n = keyLength(key);
        const qint64 p = n == 0 ? rangeLo : lowerBound(key, n, key.exclusive);
        moveToPosition(std::max(p, rangeLo));
    }

    QVariant& valueSlot(int f)
    {
        switch (state) {
        case TDataSetState::dsEdit:
        case TDataSetState::dsInsert:
            return editBuffer[f];
        case TDataSetState::dsSetKey:
            return targetBuffer().values[f];
        default:
            fail(QStringLiteral("Dataset not in edit or insert mode"));
        }
    }

    // The value a field reads in the current state, where it is stored.
    const QVariant& readValue(int f) const
    {
        switch (state) {
        case TDataSetState::dsBrowse: {
            const Row* r = currentRow();
            if (!r) return NullValue();
            return r->isRecord() ? recordValue(r, f) : r->values[f];
        }
        case TDataSetState::dsEdit:
        case TDataSetState::dsInsert:
            return editBuffer[f];
        case TDataSetState::dsSetKey: {
            const KeyBuffer& kb = keyTarget == KeyTarget::RangeStart
                ? rangeStart
                : (keyTarget == KeyTarget::RangeEnd ? rangeEnd : key);
            return kb.values[f];
        }
        case TDataSetState::dsInactive:
        default:
            fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
        }
    }

    void writeValue(int f, const QVariant& value)
    {
        if (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert) {
            if (defs[f].DataType == TFieldType::ftAutoInc && state == TDataSetState::dsEdit)
                fail(QStringLiteral("Field '%1' cannot be modified").arg(defs[f].Name));
        }
        QVariant& slot = valueSlot(f);
        slot = detail::coerce(value, defs[f]);
        if (state == TDataSetState::dsSetKey) targetBuffer().assigned[f] = true;
    }

    Row* findById(qint64 id) const
    {
        for (const auto& r : store)
            if (r->id == id) return r.get();
        return nullptr;
    }

    void resetRows()
    {
        rowsVersion = NextRowsVersion();
        store.clear();
        order.clear();
        rangeApplied = false;
        rangeLo = rangeHi = 0;
        pos = -1;
        eof = bof = true;
    }

    // After a change of the rows: re-sort, recompute the range and put the
    // cursor on the given row, or at position fallback when it is not
    // visible.
    void reorder(const Row* current, qint64 fallback)
    {
        sortOrder();
        placeAfterChange(current, fallback);
    }

    // After one row was posted (added to the store, or changed): moves just
    // that row to its place in the order, which is otherwise in order (a
    // full sort for each of many posts into a large table costs far more
    // than the post). inserted: the row is new, in no place of the order
    // yet. A row appended after the last one in the order, or edited in
    // place, is placed without a search: a table of 100,000 rows is filled
    // in linear time.
    void reorderOne(Row* changed, qint64 fallback, bool inserted)
    {
        // The changed row is mostly the current one, and mostly still in its
        // place (its key kept): then the order of 100,000 rows is neither
        // searched nor moved.
        auto at = order.end();
        if (!inserted)
            at = pos >= 0 && pos < qint64(order.size()) && order[size_t(pos)] == changed
                ? order.begin() + pos
                : std::find(order.begin(), order.end(), changed);
        if (at != order.end() && order.size() == store.size()
            && (at == order.begin() || rowLess(*(at - 1), changed))
            && (at + 1 == order.end() || rowLess(changed, *(at + 1)))) {
            rowsVersion = NextRowsVersion();
            placeAfterChange(changed, fallback, at - order.begin());
            return;
        }
        if (at != order.end()) order.erase(at);
        if (order.size() + 1 != store.size()) {
            reorder(changed, fallback);
            return;
        }
        rowsVersion = NextRowsVersion();
        // Rows mostly come in the order's own order (appended with growing
        // keys or ids): after the last row, found with one comparison.
        const auto place = order.empty() || rowLess(order.back(), changed)
            ? order.end()
            : std::upper_bound(order.begin(), order.end(), changed,
                [this](const Row* a, const Row* b) { return rowLess(a, b); });
        const qint64 placed = order.insert(place, changed) - order.begin();
        placeAfterChange(changed, fallback, placed);
    }

    // Puts one row, new or changed, at its place in the order, keeping the
    // current row (and Eof, Bof) where it was.
    void putRow(Row&& row)
    {
        const Row* cur = currentRow();
        const qint64 oldPos = pos;
        const bool oldEof = eof, oldBof = bof;
        Row* r = findById(row.id);
        if (r && editRow == r) fail(QStringLiteral("The row being edited cannot be replaced"));
        if (r) {
            r->values = std::move(row.values);
            r->record = row.record;
            r->store = std::move(row.store);
            if (auto at = std::find(order.begin(), order.end(), r); at != order.end()) order.erase(at);
        } else {
            store.push_back(std::make_unique<Row>(std::move(row)));
            r = store.back().get();
        }
        if (!r->isRecord()) r->values.resize(defs.size());
        rowsVersion = NextRowsVersion();
        if (order.size() + 1 == store.size())
            order.insert(std::upper_bound(order.begin(), order.end(), r,
                             [this](const Row* a, const Row* b) { return rowLess(a, b); }),
                r);
        else
            sortOrder();
        placeAfterChange(cur, oldPos);
        if (cur && currentRow() == cur) {
            eof = oldEof;
            bof = oldBof;
        }
    }

    void dropRow(qint64 id)
    {
        Row* r = findById(id);
        if (!r) return;
        const Row* cur = currentRow();
        const qint64 oldPos = pos;
        const bool oldEof = eof, oldBof = bof;
        if (editRow == r) fail(QStringLiteral("The row being edited cannot be dropped"));
        order.erase(std::remove(order.begin(), order.end(), r), order.end());
        store.erase(std::find_if(store.begin(), store.end(), [r](const auto& p) { return p.get() == r; }));
        rowsVersion = NextRowsVersion();
        placeAfterChange(cur == r ? nullptr : cur, oldPos);
        if (cur && cur != r && currentRow() == cur) {
            eof = oldEof;
            bof = oldBof;
        }
    }

    // Recomputes the range and puts the cursor on the given row, or at
    // position fallback when it is not visible; hint is where the row is in
    // order when the caller knows it (see positionOf).
    void placeAfterChange(const Row* current, qint64 fallback, qint64 hint = -1)
    {
        computeRange();
        const qint64 p = current ? positionOf(current, hint) : -1;
        if (p >= 0) {
            pos = p;
            eof = bof = false;
        } else {
            moveToPosition(std::max(fallback, rangeLo));
        }
    }
};

namespace {
// Lets the details of a dataset follow it once a public operation that may
// move its cursor or change its rows is over (also when it threw).
struct FollowMaster {
    TDataSetPrivate* d;
    ~FollowMaster() { d->notifyDetails(); }
};
}  // namespace

// ---- TField -----------------------------------------------------------

TField::TField(TDataSet* owner, int index, const TFieldDef& def) : owner_(owner), index_(index), def_(def) { }

const QString& TField::FieldName() const { return def_.Name; }
TFieldType TField::DataType() const { return def_.DataType; }
int TField::Size() const { return def_.Size; }
bool TField::Required() const { return def_.Required; }
int TField::Index() const { return index_; }
TDataSet& TField::DataSet() const { return *owner_; }

int TField::DataSize() const
{
    switch (def_.DataType) {
    case TFieldType::ftString:
        return def_.Size + 1;
    case TFieldType::ftSmallint:
        return 2;
    case TFieldType::ftBoolean:
        return 2;
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
        return 4;
    case TFieldType::ftLargeint:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftDateTime:
        return 8;
    case TFieldType::ftBCD:
        return 34;
    default:
        return 0;
    }
}

QVariant TField::Value() const { return owner_->d->readValue(index_); }
const QVariant& TField::ValueRef() const { return owner_->d->readValue(index_); }

namespace {
// The stored text of a text field's value, as AsString gives it.
const QString* StoredText(const QVariant& v)
{
    // Text fields hold their values as QString (a null value as a null
    // QVariant); anything else is left to AsString's conversion.
    // The type is compared through the stored type pointer: metaType() is a
    // call into Qt on the path of every code-list lookup.
    if (v.data_ptr().typeInterface() == QMetaType::fromType<QString>().iface())
        return static_cast<const QString*>(v.constData());
    return !v.isValid() || v.isNull() ? &EmptyText() : nullptr;
}
}  // namespace

const QString* TField::TextRef() const
{
    if (def_.DataType != TFieldType::ftString && def_.DataType != TFieldType::ftMemo) return nullptr;
    return StoredText(owner_->d->readValue(index_));
}

const QString* TField::TextRef(const QVariant* rowValues) const
{
    if (def_.DataType != TFieldType::ftString && def_.DataType != TFieldType::ftMemo) return nullptr;
    return StoredText(rowValues[index_]);
}
void TField::SetValue(const QVariant& value) { owner_->d->writeValue(index_, value); }
bool TField::IsNull() const
{
    const QVariant v = Value();
    return !v.isValid() || v.isNull();
}
void TField::Clear() { SetValue(QVariant()); }

QString TField::AsString() const { return detail::valueToString(Value(), def_.DataType); }
void TField::SetAsString(const QString& value) { SetValue(QVariant(value)); }

namespace {
// A field's value in another field type; an invalid QVariant for null.
QVariant ValueAs(const QVariant& v, const TFieldDef& def, TFieldType type)
{
    if (!v.isValid() || v.isNull()) return QVariant();
    return detail::coerce(v, TFieldDef {def.Name, type, 0, false});
}
}  // namespace

int TField::AsInteger() const { return ValueAs(Value(), def_, TFieldType::ftInteger).toInt(); }
void TField::SetAsInteger(int value) { SetValue(QVariant(value)); }

qint64 TField::AsLargeInt() const { return ValueAs(Value(), def_, TFieldType::ftLargeint).toLongLong(); }
void TField::SetAsLargeInt(qint64 value) { SetValue(QVariant::fromValue(value)); }

double TField::AsFloat() const { return ValueAs(Value(), def_, TFieldType::ftFloat).toDouble(); }
void TField::SetAsFloat(double value) { SetValue(QVariant(value)); }

bool TField::AsBoolean() const { return ValueAs(Value(), def_, TFieldType::ftBoolean).toBool(); }
void TField::SetAsBoolean(bool value) { SetValue(QVariant(value)); }

QDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull()) return QDateTime();
    if (def_.DataType == TFieldType::ftTime) return QDateTime(QDate(1899, 12, 30), v.toTime());
    return ValueAs(v, def_, TFieldType::ftDateTime).toDateTime();
}
void TField::SetAsDateTime(const QDateTime& value) { SetValue(QVariant(value)); }

// ---- TDataSet: opening and fields ---------------------------------------

TDataSet::TDataSet() : d(std::make_unique<TDataSetPrivate>()) { d->q = this; }

TDataSet::~TDataSet() = default;

void TDataSet::Open()
{
    if (d->active) return;
    FollowMaster follow {d.get()};
    std::vector<TFieldDef> defs = d->defs;
    std::vector<Row> rows;
    QString primary;
    DoOpen(defs, rows, primary);
    // Fields handed out earlier stay valid when the table still has them.
    bool sameFields = defs.size() == d->fields.size();
    for (size_t i = 0; sameFields && i < defs.size(); ++i) {
        const TFieldDef& old = d->fields[i]->def_;
        sameFields = old.Name == defs[i].Name && old.DataType == defs[i].DataType && old.Size == defs[i].Size;
    }
    d->defs = defs;
    d->fieldIndexCache.clear();
    if (!sameFields) {
        d->fields.clear();
        for (size_t i = 0; i < defs.size(); ++i) d->fields.emplace_back(new TField(this, int(i), defs[i]));
    }
    d->resetRows();
    d->store.reserve(rows.size());
    for (Row& r : rows) {
        if (!r.isRecord()) r.values.resize(defs.size());
        d->store.push_back(std::make_unique<Row>(std::move(r)));
    }
    d->primaryFields = primary;
    d->key.clear(int(defs.size()));
    d->rangeStart.clear(int(defs.size()));
    d->rangeEnd.clear(int(defs.size()));
    d->active = true;
    d->state = TDataSetState::dsBrowse;
    if (d->linked()) d->loadLinkValues();
    try {
        d->applyIndexSelection();
    } catch (...) {
        // An index the table does not have: open in the natural order.
        d->indexFieldNames.clear();
        d->indexName.clear();
        d->setIndex(primary, QString(), false, false);
    }
    d->sortOrder();
    d->computeRange();
    d->first();
    try {
        d->checkLink();
    } catch (...) {
        Close();
        throw;
    }
    assert(d->invariantsHold());
}

void TDataSet::Close()
{
    if (!d->active) return;
    FollowMaster follow {d.get()};
    d->active = false;
    d->state = TDataSetState::dsInactive;
    d->editRow = nullptr;
    // The back end may still need the rows as it closes (a write batch
    // keeps them when this dataset held the latest ones).
    DoClose();
    d->resetRows();
}

bool TDataSet::Active() const { return d->active; }
void TDataSet::SetActive(bool active) { active ? Open() : Close(); }
TDataSetState TDataSet::State() const { return d->state; }

int TDataSet::FieldCount() const { return int(d->fields.size()); }

TField& TDataSet::Fields(int index) const
{
    if (index < 0 || index >= int(d->fields.size())) fail(QStringLiteral("Field index out of range"));
    return *d->fields[index];
}

TField* TDataSet::FindField(const QString& name) const
{
    const int i = d->fieldIndex(name);
    return (i >= 0 && i < int(d->fields.size())) ? d->fields[i].get() : nullptr;
}

TField& TDataSet::FieldByName(const QString& name) const
{
    TField* f = FindField(name);
    if (!f) fail(QStringLiteral("Field '%1' not found").arg(name));
    return *f;
}

QStringList TDataSet::FieldNames() const
{
    QStringList out;
    for (const auto& f : d->defs) out << f.Name;
    return out;
}

std::vector<TFieldDef> TDataSet::FieldDefs() const { return d->defs; }

void TDataSet::SetFieldDefs(const std::vector<TFieldDef>& defs)
{
    CheckInactive("SetFieldDefs");
    d->defs = defs;
    d->fieldIndexCache.clear();
}

int TDataSet::RecordSize() const
{
    int sum = 0;
    for (const auto& f : d->fields) sum += f->DataSize();
    return sum;
}

void TDataSet::CheckInactive(const char* operation) const
{
    if (d->active) fail(QStringLiteral("Cannot perform %1 on an open dataset").arg(QLatin1String(operation)));
}

// ---- Navigation -------------------------------------------------------

void TDataSet::First()
{
    FollowMaster follow {d.get()};
    d->checkBrowseMode();
    d->first();
}

void TDataSet::Last()
{
    FollowMaster follow {d.get()};
    d->checkBrowseMode();
    d->last();
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::MoveBy(int distance)
{
    FollowMaster follow {d.get()};
    d->checkBrowseMode();
    if (d->visibleCount() == 0) {
        d->eof = d->bof = true;
        return 0;
    }
    const qint64 target = d->pos + distance;
    qint64 moved = 0;
    if (target >= d->rangeHi) {
        moved = d->rangeHi - 1 - d->pos;
        d->pos = d->rangeHi - 1;
        d->eof = true;
        d->bof = false;
    } else if (target < d->rangeLo) {
        moved = d->rangeLo - d->pos;
        d->pos = d->rangeLo;
        d->bof = true;
        d->eof = false;
    } else {
        moved = distance;
        d->pos = target;
        if (distance != 0) d->eof = d->bof = false;
    }
    return int(moved);
}

bool TDataSet::Eof() const { return !d->active || d->eof; }
bool TDataSet::Bof() const { return !d->active || d->bof; }
bool TDataSet::IsEmpty() const { return !d->active || d->visibleCount() == 0; }
int TDataSet::RecordCount() const { return d->active ? int(d->visibleCount()) : 0; }

int TDataSet::RecNo() const
{
    if (d->state == TDataSetState::dsInsert) return 0;
    return d->currentRow() ? int(d->pos - d->rangeLo + 1) : 0;
}

void TDataSet::SetRecNo(int recNo)
{
    FollowMaster follow {d.get()};
    d->checkBrowseMode();
    d->first();
    if (recNo > 1 && d->visibleCount() > 0) {
        if (recNo - 1 >= d->visibleCount()) {
            d->pos = d->rangeHi - 1;
            d->eof = true;
        } else {
            d->pos = d->rangeLo + (recNo - 1);
        }
        d->bof = false;
    }
}

quint64 TDataSet::RowsVersion() const { return d->rowsVersion; }

const QVariant* TDataSet::RowValues(int position) const
{
    if (!d->active || position < 0 || position >= d->visibleCount()) return nullptr;
    // A row held as its record is decoded for good: the values are kept
    // by address.
    return d->order[d->rangeLo + position]->decode().data();
}

QVariant TDataSet::RowValue(int position, int field) const
{
    if (!d->active || position < 0 || position >= d->visibleCount() || field < 0
        || field >= int(d->defs.size()))
        return QVariant();
    return d->order[d->rangeLo + position]->value(field);
}

TDataSet::TBookmark TDataSet::GetBookmark() const
{
    const Row* r = d->currentRow();
    return r ? r->id : 0;
}

bool TDataSet::BookmarkValid(TBookmark bookmark) const
{
    if (bookmark == 0 || !d->active) return false;
    const Row* r = d->findById(bookmark);
    return r && d->positionOf(r) >= 0;
}

bool TDataSet::GotoBookmark(TBookmark bookmark)
{
    FollowMaster follow {d.get()};
    d->checkBrowseMode();
    const Row* r = bookmark ? d->findById(bookmark) : nullptr;
    const qint64 p = r ? d->positionOf(r) : -1;
    if (p < 0) return false;
    d->pos = p;
    d->eof = d->bof = false;
    return true;
}

bool TDataSet::Locate(const QString& fields, const QVariantList& values, int options)
{
    FollowMaster follow {d.get()};
    d->checkBrowseMode();
    const QStringList names = detail::splitFieldList(fields);
    if (names.size() != values.size()) fail(QStringLiteral("Locate needs one value per field"));
    std::vector<int> idx;
    std::vector<QVariant> want;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const int f = d->fieldIndex(names[i]);
        if (f < 0) fail(QStringLiteral("Field '%1' not found").arg(names[i]));
        idx.push_back(f);
        want.push_back(detail::isTextType(d->defs[f].DataType) ? QVariant(values[i].toString())
                                                               : detail::coerce(values[i], d->defs[f]));
    }
    const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (qint64 p = d->rangeLo; p < d->rangeHi; ++p) {
        const Row* r = d->order[p];
        bool match = true;
        for (size_t k = 0; k < idx.size() && match; ++k) {
            QVariant scratch;
            const QVariant& v = r->valueRef(idx[k], scratch);
            if (detail::isTextType(d->defs[idx[k]].DataType)) {
                const QString have = v.toString(), w = want[k].toString();
                match = (options & loPartialKey) ? have.startsWith(w, cs) : have.compare(w, cs) == 0;
            } else {
                const bool vn = !v.isValid() || v.isNull();
                const bool wn = !want[k].isValid() || want[k].isNull();
                match = (vn || wn) ? vn == wn
                                   : detail::compareValues(v, want[k], d->defs[idx[k]].DataType, false) == 0;
            }
        }
        if (match) {
            d->pos = p;
            d->eof = d->bof = false;
            return true;
        }
    }
    return false;
}

QVariant TDataSet::Lookup(const QString& keyFields, const QVariantList& keyValues, const QString& resultField)
{
    const TBookmark bm = GetBookmark();
    QVariant out;
    if (Locate(keyFields, keyValues)) out = FieldByName(resultField).Value();
    if (bm) GotoBookmark(bm);
    return out;
}

// ---- Indexes ------------------------------------------------------------

QString TDataSet::IndexFieldNames() const { return d->indexFieldNames; }

void TDataSet::SetIndexFieldNames(const QString& fields)
{
    FollowMaster follow {d.get()};
    if (d->active) d->checkBrowseMode();
    if (d->active) d->setIndex(fields.isEmpty() ? d->primaryFields : fields, QString(), false, false);
    d->indexFieldNames = fields;
    d->indexName.clear();
    d->checkLink();
}

QString TDataSet::IndexName() const { return d->indexName; }

void TDataSet::SetIndexName(const QString& name)
{
    FollowMaster follow {d.get()};
    const QString oldName = d->indexName, oldFields = d->indexFieldNames;
    d->indexName = name;
    d->indexFieldNames.clear();
    if (!d->active) return;
    d->checkBrowseMode();
    try {
        d->applyIndexSelection();
    } catch (...) {
        d->indexName = oldName;
        d->indexFieldNames = oldFields;
        throw;
    }
    d->checkLink();
}

std::vector<TIndexDef> TDataSet::IndexDefs() const
{
    std::vector<TIndexDef> out;
    if (!d->primaryFields.isEmpty())
        out.push_back(TIndexDef {QString(), d->primaryFields, ixPrimary | ixUnique, QString()});
    out.insert(out.end(), d->indexDefs.begin(), d->indexDefs.end());
    return out;
}

QStringList TDataSet::IndexNames() const
{
    QStringList out;
    for (const TIndexDef& def : IndexDefs()) out << def.Name;
    return out;
}

QStringList TDataSet::IndexFields() const
{
    QStringList out;
    for (int f : d->keyFields) out << d->defs[f].Name;
    return out;
}

void TDataSet::AddIndex(const QString& name, const QString& fields, int options, const QString& descFields)
{
    for (const QString& f : detail::splitFieldList(fields))
        if (d->active && d->fieldIndex(f) < 0) fail(QStringLiteral("Field '%1' not found").arg(f));
    for (TIndexDef& def : d->indexDefs) {
        if (def.Name.compare(name, Qt::CaseInsensitive) == 0) {
            def = TIndexDef {name, fields, options, descFields};
            return;
        }
    }
    d->indexDefs.push_back(TIndexDef {name, fields, options, descFields});
}

// ---- Key search ---------------------------------------------------------

void TDataSet::SetKey() { d->enterKeyState(KeyTarget::Key, true); }
void TDataSet::EditKey() { d->enterKeyState(KeyTarget::Key, false); }

bool TDataSet::GotoKey()
{
    FollowMaster follow {d.get()};
    d->checkBrowseMode();
    return d->gotoKey();
}

void TDataSet::GotoNearest()
{
    FollowMaster follow {d.get()};
    d->checkBrowseMode();
    d->gotoNearest();
}

bool TDataSet::FindKey(const QVariantList& keyValues)
{
    FollowMaster follow {d.get()};
    d->checkBrowseMode();
    d->fillKey(keyValues);
    return d->gotoKey();
}

void TDataSet::FindNearest(const QVariantList& keyValues)
{
    FollowMaster follow {d.get()};
    d->checkBrowseMode();
    d->fillKey(keyValues);
    d->gotoNearest();
}

bool TDataSet::KeyExclusive() const
{
    return const_cast<TDataSetPrivate*>(d.get())->targetBuffer().exclusive;
}

void TDataSet::SetKeyExclusive(bool exclusive)
{
    if (d->state != TDataSetState::dsSetKey) fail(QStringLiteral("Dataset not in key edit mode"));
    d->targetBuffer().exclusive = exclusive;
}

// ---- Ranges -------------------------------------------------------------

void TDataSet::SetRangeStart() { d->enterKeyState(KeyTarget::RangeStart, true); }
void TDataSet::SetRangeEnd() { d->enterKeyState(KeyTarget::RangeEnd, true); }
void TDataSet::EditRangeStart() { d->enterKeyState(KeyTarget::RangeStart, false); }
void TDataSet::EditRangeEnd() { d->enterKeyState(KeyTarget::RangeEnd, false); }

void TDataSet::ApplyRange()
{
    FollowMaster follow {d.get()};
    d->checkBrowseMode();
    if (d->keyFields.empty()) fail(QStringLiteral("No index is current"));
    d->rangeApplied = true;
    d->computeRange();
    d->first();
    assert(d->rangeInvariantsHold());
}

void TDataSet::SetRange(const QVariantList& startValues, const QVariantList& endValues)
{
    d->checkBrowseMode();
    d->fillKey(startValues);
    d->rangeStart = d->key;
    d->fillKey(endValues);
    d->rangeEnd = d->key;
    ApplyRange();
}

void TDataSet::CancelRange()
{
    FollowMaster follow {d.get()};
    d->checkBrowseMode();
    d->rangeApplied = false;
    d->computeRange();
    d->first();
    assert(d->rangeInvariantsHold());
}

bool TDataSet::RangeApplied() const { return d->rangeApplied; }

// ---- Editing ------------------------------------------------------------

bool TDataSet::CanModify() const { return d->active && DoCanModify(); }

void TDataSet::Edit()
{
    d->checkActive();
    if (d->state == TDataSetState::dsEdit || d->state == TDataSetState::dsInsert) return;
    FollowMaster follow {d.get()};
    d->checkBrowseMode();
    if (!DoCanModify()) fail(QStringLiteral("Cannot modify a read-only dataset"));
    Row* r = d->currentRow();
    if (!r) {
        Insert();
        return;
    }
    d->fire(TDataSetEvent::BeforeEdit);
    d->editRow = r;
    d->editBuffer = r->allValues();
    d->state = TDataSetState::dsEdit;
    d->fire(TDataSetEvent::AfterEdit);
}

void TDataSet::Insert()
{
    FollowMaster follow {d.get()};
    d->checkBrowseMode();
    if (!DoCanModify()) fail(QStringLiteral("Cannot modify a read-only dataset"));
    d->fire(TDataSetEvent::BeforeInsert);
    d->editRow = nullptr;
    d->editBuffer.assign(d->defs.size(), QVariant());
    // A detail's new row belongs to the master's current row.
    if (d->linked() && d->linkHasRow) {
        const qsizetype n = detail::splitFieldList(d->masterFields).size();
        for (qsizetype k = 0; k < n && k < qsizetype(d->keyFields.size()); ++k) {
            const int f = d->keyFields[k];
            try {
                d->editBuffer[f] = detail::coerce(d->linkValues[k], d->defs[f]);
            } catch (const EDatabaseError&) {
            }
        }
    }
    d->state = TDataSetState::dsInsert;
    d->fire(TDataSetEvent::AfterInsert);
}

void TDataSet::Append() { Insert(); }

void TDataSet::Cancel()
{
    FollowMaster follow {d.get()};
    if (d->state == TDataSetState::dsEdit || d->state == TDataSetState::dsInsert
        || d->state == TDataSetState::dsSetKey) {
        d->state = TDataSetState::dsBrowse;
        d->editRow = nullptr;
        d->editBuffer.clear();
    }
}

void TDataSet::Post()
{
    d->checkActive();
    if (d->state == TDataSetState::dsSetKey) {
        d->state = TDataSetState::dsBrowse;
        return;
    }
    if (d->state != TDataSetState::dsEdit && d->state != TDataSetState::dsInsert)
        fail(QStringLiteral("Dataset not in edit or insert mode"));
    FollowMaster follow {d.get()};
    // A handler may refuse the row by throwing: nothing is written and the
    // dataset stays in its edit state.
    d->fire(TDataSetEvent::BeforePost);
    if (d->state != TDataSetState::dsEdit && d->state != TDataSetState::dsInsert)
        return;  // the handler posted or cancelled the row itself
    for (size_t f = 0; f < d->defs.size(); ++f) {
        const QVariant& v = d->editBuffer[f];
        if (d->defs[f].Required && (!v.isValid() || v.isNull())
            && d->defs[f].DataType != TFieldType::ftAutoInc)
            fail(QStringLiteral("Field '%1' must have a value").arg(d->defs[f].Name));
    }
    // Rows another dataset wrote since this one read the table are read
    // first, so that the write keeps them; the edited row must still be
    // there as it was read.
    if (d->state == TDataSetState::dsEdit) {
        Row* again = d->refreshBeforeWrite(d->editRow);
        if (!again) {
            Cancel();
            fail(QStringLiteral("The record was changed or deleted by another user; "
                                "the edit was cancelled"));
        }
        d->editRow = again;
    } else if (DoSourceChanged(true)) {
        d->reload();
    }
    // A table with a primary index holds each key once.
    if (!d->primaryFields.isEmpty()) {
        std::vector<int> pk;
        for (const QString& n : detail::splitFieldList(d->primaryFields)) pk.push_back(d->fieldIndex(n));
        const std::vector<QVariant>& probe = d->editBuffer;
        const auto comparePk = [&](const Row* r) {
            for (int f : pk) {
                if (f < 0) continue;
                const int c = d->compareField(r, f, probe[f], false);
                if (c != 0) return c;
            }
            return 0;
        };
        // Ordered by the primary key (the usual case): a binary search
        // instead of a look at every row.
        bool pkOrder = d->order.size() == d->store.size() && d->keyFields.size() >= pk.size()
            && !d->keyCaseInsensitive;
        for (size_t k = 0; pkOrder && k < pk.size(); ++k)
            pkOrder = pk[k] >= 0 && d->keyFields[k] == pk[k] && !d->keyDesc[k];
        if (pkOrder) {
            auto it = std::partition_point(
                d->order.begin(), d->order.end(), [&](const Row* r) { return comparePk(r) < 0; });
            for (; it != d->order.end() && comparePk(*it) == 0; ++it)
                if (*it != d->editRow) fail(QStringLiteral("Key violation"));
        } else {
            for (const auto& r : d->store)
                if (r.get() != d->editRow && comparePk(r.get()) == 0) fail(QStringLiteral("Key violation"));
        }
    }

    const qint64 oldPos = d->pos;
    if (d->state == TDataSetState::dsEdit) {
        Row* r = d->editRow;
        // An edited row is held as its values from here on.
        std::vector<QVariant> old = r->decode();
        r->values = d->editBuffer;
        try {
            DoPost(*r, false);
        } catch (...) {
            r->values = std::move(old);
            throw;
        }
        d->state = TDataSetState::dsBrowse;
        d->editRow = nullptr;
        d->reorderOne(r, oldPos, false);
    } else {
        auto row = std::make_unique<Row>();
        row->values = d->editBuffer;
        Row* r = row.get();
        d->store.push_back(std::move(row));
        try {
            DoPost(*r, true);
        } catch (...) {
            d->store.pop_back();
            throw;
        }
        d->state = TDataSetState::dsBrowse;
        d->reorderOne(r, oldPos, true);
    }
    d->editBuffer.clear();
    assert(d->invariantsHold());
    d->fire(TDataSetEvent::AfterPost);
}

void TDataSet::Delete()
{
    d->checkActive();
    if (d->state == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    FollowMaster follow {d.get()};
    if (d->state == TDataSetState::dsEdit || d->state == TDataSetState::dsSetKey) Cancel();
    if (!DoCanModify()) fail(QStringLiteral("Cannot modify a read-only dataset"));
    if (!d->currentRow()) fail(QStringLiteral("Cannot perform this operation on an empty dataset"));
    d->fire(TDataSetEvent::BeforeDelete);
    Row* r = d->currentRow();
    if (!r) fail(QStringLiteral("Cannot perform this operation on an empty dataset"));
    r = d->refreshBeforeWrite(r);
    if (!r) fail(QStringLiteral("The record was changed or deleted by another user"));
    d->pos = d->positionOf(r, d->pos);
    const qint64 p = d->pos;
    const bool wasLast = p == d->rangeHi - 1;
    auto it = std::find_if(d->store.begin(), d->store.end(), [r](const auto& u) { return u.get() == r; });
    std::unique_ptr<Row> owned = std::move(*it);
    d->store.erase(it);
    try {
        DoDelete(*owned);
    } catch (...) {
        d->store.push_back(std::move(owned));
        d->reorder(r, p);
        throw;
    }
    // The order loses just that row (mostly found where the cursor is).
    auto at = p >= 0 && d->order[size_t(p)] == owned.get()
        ? d->order.begin() + p
        : std::find(d->order.begin(), d->order.end(), owned.get());
    if (at != d->order.end() && d->order.size() == d->store.size() + 1) {
        d->order.erase(at);
        d->rowsVersion = NextRowsVersion();
    } else {
        d->sortOrder();
    }
    d->computeRange();
    if (d->visibleCount() == 0) {
        d->pos = -1;
        d->eof = d->bof = true;
    } else if (wasLast) {
        d->pos = d->rangeHi - 1;
        d->eof = true;
        d->bof = false;
    } else {
        d->pos = std::max(p, d->rangeLo);
        d->eof = d->bof = false;
    }
    assert(d->invariantsHold());
    d->fire(TDataSetEvent::AfterDelete);
}

void TDataSet::EmptyTable()
{
    FollowMaster follow {d.get()};
    d->checkBrowseMode();
    if (!DoCanModify()) fail(QStringLiteral("Cannot modify a read-only dataset"));
    std::vector<std::unique_ptr<Row>> saved = std::move(d->store);
    d->store.clear();
    try {
        DoEmpty();
    } catch (...) {
        d->store = std::move(saved);
        d->reorder(nullptr, d->pos);
        throw;
    }
    d->order.clear();
    d->computeRange();
    d->first();
    assert(d->invariantsHold());
}

// ---- Table operations ---------------------------------------------------

void TDataSet::CreateTable(const std::vector<TIndexDef>& indexDefs)
{
    CheckInactive("CreateTable");
    if (d->defs.empty()) fail(QStringLiteral("No field definitions"));
    QStringList primary;
    for (const TIndexDef& def : indexDefs) {
        if (def.Options & ixPrimary) {
            primary = detail::splitFieldList(def.Fields);
            break;
        }
    }
    // The primary key must be the leading fields, in order.
    for (qsizetype i = 0; i < primary.size(); ++i)
        if (i >= qsizetype(d->defs.size()) || d->defs[i].Name.compare(primary[i], Qt::CaseInsensitive) != 0)
            fail(QStringLiteral("The primary index must consist of the leading fields"));
    DoCreateTable(d->defs, primary);
    d->indexDefs.clear();
    for (const TIndexDef& def : indexDefs)
        if (!(def.Options & ixPrimary)) d->indexDefs.push_back(def);
}

void TDataSet::DeleteTable()
{
    CheckInactive("DeleteTable");
    DoDeleteTable();
}

QString TDataSet::TableName() const { return QString(); }
void TDataSet::SetTableName(const QString&) { }

void TDataSet::DoCreateTable(const std::vector<TFieldDef>&, const QStringList&)
{
    fail(QStringLiteral("This dataset cannot create tables"));
}

void TDataSet::DoDeleteTable() { fail(QStringLiteral("This dataset cannot delete tables")); }

std::vector<const TDataSet::Row*> TDataSet::AllRowsInPrimaryOrder() const
{
    std::vector<int> pk;
    for (const QString& n : detail::splitFieldList(d->primaryFields)) pk.push_back(d->fieldIndex(n));
    const auto before = [&](const Row* a, const Row* b) {
        for (int f : pk) {
            if (f < 0) continue;
            const int c = d->compareFields(a, b, f, false);
            if (c != 0) return c < 0;
        }
        return a->id < b->id;
    };
    std::vector<const Row*> out;
    out.reserve(d->store.size());
    // The current order usually is the primary one already (a table of
    // 100,000 rows is then not sorted again for every write).
    if (d->order.size() == d->store.size()) {
        out.assign(d->order.begin(), d->order.end());
        if (std::is_sorted(out.begin(), out.end(), before)) return out;
        out.clear();
    }
    for (const auto& r : d->store) out.push_back(r.get());
    std::stable_sort(out.begin(), out.end(), before);
    return out;
}

void TDataSet::PutRow(Row row)
{
    d->checkActive();
    FollowMaster follow {d.get()};
    d->putRow(std::move(row));
    assert(d->invariantsHold());
}

void TDataSet::DropRow(qint64 id)
{
    d->checkActive();
    FollowMaster follow {d.get()};
    d->dropRow(id);
    assert(d->invariantsHold());
}

void TDataSet::AnnounceEvent(TDataSetEvent event) { d->fire(event); }

std::vector<const TDataSet::Row*> TDataSet::AllRows() const
{
    std::vector<const Row*> out;
    out.reserve(d->store.size());
    for (const auto& r : d->store) out.push_back(r.get());
    return out;
}

QStringList TDataSet::PrimaryIndexFieldList() const { return detail::splitFieldList(d->primaryFields); }

void TDataSet::DoReload(std::vector<Row>& rows)
{
    std::vector<TFieldDef> fields = d->defs;
    QString primary;
    DoOpen(fields, rows, primary);
    bool same = fields.size() == d->defs.size();
    for (size_t i = 0; same && i < fields.size(); ++i)
        same = fields[i].Name == d->defs[i].Name && fields[i].DataType == d->defs[i].DataType;
    if (!same) fail(QStringLiteral("The fields of the dataset changed; close and open it again"));
}

bool TDataSet::DoSourceChanged(bool) const { return false; }

// ---- Master/detail --------------------------------------------------------

TDataSet* TDataSet::MasterSource() const { return d->master; }

void TDataSet::SetMasterSource(TDataSet* master)
{
    if (master == d->master) return;
    for (TDataSet* m = master; m; m = m->d->master)
        if (m == this) fail(QStringLiteral("A dataset cannot be its own master"));
    if (d->master) {
        auto& list = d->master->d->details;
        list.erase(std::remove(list.begin(), list.end(), d.get()), list.end());
    }
    d->master = master;
    if (master) master->d->details.push_back(d.get());
    d->linkHasRow = false;
    d->linkValues.clear();
    if (d->active) {
        FollowMaster follow {d.get()};
        d->checkBrowseMode();
        if (d->linked()) d->loadLinkValues();
        d->computeRange();
        d->first();
        assert(d->invariantsHold());
        d->checkLink();
    }
}

QString TDataSet::MasterFields() const { return d->masterFields; }

void TDataSet::SetMasterFields(const QString& fields)
{
    d->masterFieldList = detail::splitFieldList(fields);
    d->masterFields = d->masterFieldList.join(QLatin1Char(';'));
    d->masterFieldPos.clear();
    if (d->active) {
        FollowMaster follow {d.get()};
        d->checkBrowseMode();
        if (d->linked()) d->loadLinkValues();
        d->computeRange();
        d->first();
        assert(d->invariantsHold());
        d->checkLink();
    }
}

// ---- Events -----------------------------------------------------------------

void TDataSet::SetBeforeEdit(TDataSetNotifyEvent handler)
{
    d->handlers[size_t(TDataSetEvent::BeforeEdit)] = std::move(handler);
}
void TDataSet::SetAfterEdit(TDataSetNotifyEvent handler)
{
    d->handlers[size_t(TDataSetEvent::AfterEdit)] = std::move(handler);
}
void TDataSet::SetBeforeInsert(TDataSetNotifyEvent handler)
{
    d->handlers[size_t(TDataSetEvent::BeforeInsert)] = std::move(handler);
}
void TDataSet::SetAfterInsert(TDataSetNotifyEvent handler)
{
    d->handlers[size_t(TDataSetEvent::AfterInsert)] = std::move(handler);
}
void TDataSet::SetBeforePost(TDataSetNotifyEvent handler)
{
    d->handlers[size_t(TDataSetEvent::BeforePost)] = std::move(handler);
}
void TDataSet::SetAfterPost(TDataSetNotifyEvent handler)
{
    d->handlers[size_t(TDataSetEvent::AfterPost)] = std::move(handler);
}
void TDataSet::SetBeforeDelete(TDataSetNotifyEvent handler)
{
    d->handlers[size_t(TDataSetEvent::BeforeDelete)] = std::move(handler);
}
void TDataSet::SetAfterDelete(TDataSetNotifyEvent handler)
{
    d->handlers[size_t(TDataSetEvent::AfterDelete)] = std::move(handler);
}

TDataSet::TListenerId TDataSet::AddListener(TDataSetEvent event, TDataSetNotifyEvent listener)
{
    if (!listener) return 0;
    const TListenerId id = ++d->lastListenerId;
    d->listeners[size_t(event)].push_back(
        {id, std::make_shared<const TDataSetNotifyEvent>(std::move(listener))});
    return id;
}

bool TDataSet::RemoveListener(TListenerId id)
{
    for (auto& list : d->listeners) {
        const auto it = std::find_if(list.begin(), list.end(), [id](const auto& l) { return l.id == id; });
        if (it != list.end()) {
            list.erase(it);
            return true;
        }
    }
    return false;
}

// ---- Sharing ------------------------------------------------------------------

void TDataSet::Refresh()
{
    d->checkActive();
    FollowMaster follow {d.get()};
    if (d->state == TDataSetState::dsEdit || d->state == TDataSetState::dsInsert)
        Post();
    else if (d->state == TDataSetState::dsSetKey)
        d->state = TDataSetState::dsBrowse;
    d->reload();
    assert(d->invariantsHold());
}

void TDataSet::FlushBuffers()
{
    d->checkActive();
    DoFlush();
}

}  // namespace dx::tables
