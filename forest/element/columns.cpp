/*
 * Reads and writes record columns from their descriptors. A read uses the column's own routine if
 * it has one, else the number block at the descriptor's offset or the text cell. A write first
 * moves the change clock, then goes through the write routine or SetColumnRaw, and gives notice
 * once the value is stored. RegisterColumnTable fills two static maps, from class name and from
 * descriptor to table; ColumnsOf, FindColumn and WriteColumnValue look there, so a class must be
 * registered before they can find its columns.
 */
#include "forest/element/columns.h"

#include "core/model/element.h"
#include "core/model/notices.h"
#include "forest/element/changeclock.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cstring>

// ---------------------------------------------------------------- TTextCells

TTextCells::TTextCells(const TTextCells& other) : m_firstCell(other.m_firstCell), m_first(other.m_first)
{
    // The list has a single owner, so a copy needs its own; the strings in it still share
    // characters until one changes.
    if (other.m_cells) m_cells = std::make_unique<std::vector<Cell>>(*other.m_cells);
}

TTextCells& TTextCells::operator=(const TTextCells& other)
{
    if (this != &other) {
        m_firstCell = other.m_firstCell;
        m_first = other.m_first;
        m_cells = other.m_cells ? std::make_unique<std::vector<Cell>>(*other.m_cells) : nullptr;
    }
    return *this;
}

QString SharedShortText(const QString& text)
{
    // Short enough for a key or a record's name. The texts met last are kept
    // in a small table by a hash of their characters (a newer text takes
    // the place of an older one): bounded, and cheaper than a copy.
    constexpr qsizetype kLongest = 12;
    constexpr quint32 kPlaces = 1024;
    const qsizetype n = text.size();
    // An empty text goes back as it came, so a null one stays null and takes no place in the
    // table.
    if (n == 0 || n > kLongest) return text;
    const QChar* c = text.constData();
    quint32 h = quint32(n);
    // For "1" the hash starts at the length 1 and becomes 1 * 31 + 49 = 80, which is also its
    // place.
    for (qsizetype i = 0; i < n; ++i) h = h * 31 + c[i].unicode();
    thread_local std::array<QString, kPlaces> kept;
    QString& place = kept[(h ^ (h >> 11)) % kPlaces];
    // The hash only picks the place; length and characters decide equality. Two texts that meet in
    // one place therefore displace each other but are never confused.
    if (place.size() == n && std::memcmp(place.constData(), c, size_t(n) * sizeof(QChar)) == 0) return place;
    place = text;
    return text;
}

const QString& TTextCells::Get(quint16 cell) const
{
    // A missing cell answers this static text. A reference to a present text lasts only until a
    // Set moves, changes or drops that text.
    static const QString empty;
    if (m_firstCell == cell) return m_first;
    if (!m_cells) return empty;
    for (const Cell& c : *m_cells)
        if (c.cell == cell) return c.text;
    return empty;
}

// Keeps two rules: a cell number stands in one place only, and a list exists only while it has
// entries and the in-place cell is taken. With cell 3 in place and 5 and 7 listed, emptying 3
// moves 7 into place and leaves 5 listed.
void TTextCells::Set(quint16 cell, const QString& given)
{
    NoteForestChange();
    // This copy holds the characters itself, so a reference got from Get on the same record may be
    // passed in.
    const QString text = SharedShortText(given);
    if (m_firstCell == cell) {
        if (!text.isEmpty()) {
            m_first = text;
            return;
        }
        // Dropped: a listed text (if any) takes the place.
        m_firstCell = kNone;
        m_first = QString();
        if (m_cells) {
            // The last entry is taken because removing it shifts no others; the order of the list
            // carries no meaning.
            m_firstCell = m_cells->back().cell;
            m_first = std::move(m_cells->back().text);
            m_cells->pop_back();
            if (m_cells->empty()) m_cells.reset();
        }
        return;
    }
    if (m_cells) {
        for (auto it = m_cells->begin(); it != m_cells->end(); ++it) {
            if (it->cell != cell) continue;
            if (text.isEmpty()) {
                // Erasing invalidates the iterator, so the loop must be left right after.
                m_cells->erase(it);
                if (m_cells->empty()) m_cells.reset();
            } else {
                it->text = text;
            }
            return;
        }
    }
    if (text.isEmpty()) return;
    // A free in-place cell means there is no list either, so the text belongs here.
    if (m_firstCell == kNone) {
        m_firstCell = cell;
        m_first = text;
        return;
    }
    if (!m_cells) {
        m_cells = std::make_unique<std::vector<Cell>>();
        m_cells->reserve(1);
    }
    m_cells->push_back({cell, text});
}

// ---------------------------------------------------------------- raw access

namespace {

// V must be the type the descriptor names, and the table must belong to the record's class or one
// of its ancestors: the offset is applied to raw bytes with no check.
template <class V> V& Field(TElement* record, const TColumnTable& t, const TColumnDef& c)
{
    return *reinterpret_cast<V*>(t.block(record) + c.pos);
}

QHash<QString, const TColumnTable*>& Tables()
{
    // Built on first use, so tables can be registered even during static initialisation.
    static QHash<QString, const TColumnTable*> tables;
    return tables;
}

QHash<const TColumnDef*, const TColumnTable*>& TableOfDef()
{
    static QHash<const TColumnDef*, const TColumnTable*> map;
    return map;
}

}  // namespace

qint32 ColumnInt(TElement* record, const TColumnTable& t, const TColumnDef& c)
{
    return Field<qint32>(record, t, c);
}

double ColumnDbl(TElement* record, const TColumnTable& t, const TColumnDef& c)
{
    return Field<double>(record, t, c);
}

bool ColumnBool(TElement* record, const TColumnTable& t, const TColumnDef& c)
{
    return Field<bool>(record, t, c);
}

const QString& ColumnText(TElement* record, const TColumnTable& t, const TColumnDef& c)
{
    return t.texts(record).Get(c.pos);
}

void SetColumnRaw(TElement* record, const TColumnTable& t, const TColumnDef& c, const TPropValue& v)
{
    NoteForestChange();
    switch (c.typ) {
    case TColTyp::Int:
        Field<qint32>(record, t, c) = qint32(PropValueOrdinal(v));
        break;
    case TColTyp::Dbl:
        Field<double>(record, t, c) = PropValueFloat(v);
        break;
    case TColTyp::Bool:
        Field<bool>(record, t, c) = PropValueOrdinal(v) != 0;
        break;
    case TColTyp::Text:
        t.texts(record).Set(c.pos, PropValueString(v));
        break;
    }
    // Given after the store, so whoever reacts to it finds the new value in the record.
    NoticeElementChanged(record);
}

void RegisterColumnTable(const char* className, const TColumnTable* table)
{
    Tables().insert(QString::fromLatin1(className), table);
    // The map is keyed by descriptor address, so the table and its descriptors must stay in place
    // as long as lookups are made.
    for (int i = 0; i < table->count; ++i) TableOfDef().insert(&table->cols[i], table);
}

const TColumnTable* TableOfColumn(const TColumnDef* c) { return TableOfDef().value(c, nullptr); }

std::vector<TColumnRef> ColumnsOf(TElementClass cls)
{
    std::vector<TElementClass> chain;
    for (TElementClass k = cls; k; k = k->parent) chain.push_back(k);
    std::vector<TColumnRef> out;
    // The chain was gathered from the class upwards; walking it backwards puts the root's columns
    // first. Classes without a table are passed over.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const TColumnTable* t = Tables().value((*it)->name, nullptr);
        if (!t) continue;
        for (int i = 0; i < t->count; ++i) out.push_back({*it, &t->cols[i]});
    }
    return out;
}

const TColumnDef* FindColumn(TElementClass cls, const char* name)
{
    // Searches from the class upwards, so a column declared nearer to the class wins over an
    // inherited one of the same name.
    for (TElementClass k = cls; k; k = k->parent)
        if (const TColumnTable* t = Tables().value(k->name, nullptr))
            for (int i = 0; i < t->count; ++i)
                if (std::strcmp(t->cols[i].name, name) == 0) return &t->cols[i];
    return nullptr;
}

void WriteColumnValue(TElement* record, const TColumnDef* c, const TPropValue& v)
{
    // SetColumnRaw moves the clock again, which does no harm: kept sums only compare readings for
    // equality.
    NoteForestChange();
    if (c->write) {
        c->write(record, *c, v);
        NoticeElementChanged(record);
    } else if (const TColumnTable* t = TableOfColumn(c)) {
        SetColumnRaw(record, *t, *c, v);
    }
}

// ---------------------------------------------------------------- generated properties

namespace dx::detail {

TPropValue ReadColumn(TElement* e, const TColumnTable* t, const TColumnDef* c)
{
    if (c->read) return c->read(e, *c);
    switch (c->typ) {
    // Int and Bool both travel as qint64, a Bool as 0 or 1, which is what the generated getters
    // convert back from.
    case TColTyp::Int:
        return TPropValue(qint64(ColumnInt(e, *t, *c)));
    case TColTyp::Dbl:
        return TPropValue(ColumnDbl(e, *t, *c));
    case TColTyp::Bool:
        return TPropValue(qint64(ColumnBool(e, *t, *c)));
    case TColTyp::Text:
        return TPropValue(ColumnText(e, *t, *c));
    }
    return {};
}

void WriteColumn(TElement* e, const TColumnTable* t, const TColumnDef* c, const TPropValue& v)
{
    NoteForestChange();
    if (c->write) {
        c->write(e, *c, v);
        NoticeElementChanged(e);
    } else if (!(c->flags & kColReadOnly) && c->field && *c->field) {
        SetColumnRaw(e, *t, *c, v);
    }
    // A computed column without a write routine has no storage of its own:
    // writing it (a loader or a builder writing every column by name) must
    // not land on the field that happens to sit at its offset.
}

namespace {

struct Pair {
    const TColumnTable* t;
    const TColumnDef* c;
};

// The bytes are copied out rather than cast, so getterData needs no particular alignment for
// pointers.
Pair Decode(const TPropInfo& p)
{
    Pair r;
    std::memcpy(&r, p.getterData, sizeof(Pair));
    return r;
}

qint64 ReadOrdinal(const TPropInfo& p, TElement* e)
{
    const Pair d = Decode(p);
    // Without a read routine the number comes straight from the field, with no TPropValue built on
    // the way.
    if (!d.c->read) {
        switch (d.c->typ) {
        case TColTyp::Int:
            return ColumnInt(e, *d.t, *d.c);
        case TColTyp::Bool:
            return ColumnBool(e, *d.t, *d.c);
        case TColTyp::Dbl:
            // The cast cuts towards zero: 2.9 gives 2 and -2.9 gives -2.
            return qint64(ColumnDbl(e, *d.t, *d.c));
        case TColTyp::Text:
            break;
        }
    }
    const TPropValue v = ReadColumn(e, d.t, d.c);
    return d.c->typ == TColTyp::Dbl ? qint64(PropValueFloat(v)) : PropValueOrdinal(v);
}

double ReadFloat(const TPropInfo& p, TElement* e)
{
    const Pair d = Decode(p);
    if (!d.c->read && d.c->typ == TColTyp::Dbl) return ColumnDbl(e, *d.t, *d.c);
    if (d.c->typ == TColTyp::Dbl) return PropValueFloat(ReadColumn(e, d.t, d.c));
    // Int and Bool columns share the ordinal path, with or without a read routine.
    return double(ReadOrdinal(p, e));
}

// Answers the record's own text where it can and leaves store untouched; a computed text is put
// into store, which must then outlive the use of the reference.
const QString& ReadText(const TPropInfo& p, TElement* e, QString& store)
{
    const Pair d = Decode(p);
    if (!d.c->read) return ColumnText(e, *d.t, *d.c);
    store = PropValueString(ReadColumn(e, d.t, d.c));
    return store;
}

}  // namespace

void InstallColumnReaders(TPropInfo& p, const TColumnTable* t, const TColumnDef* c)
{
    // The property keeps only the two pointers, as raw bytes, so they must fit its buffer and the
    // table must outlive the property.
    static_assert(sizeof(Pair) <= sizeof(p.getterData));
    const Pair d {t, c};
    std::memcpy(p.getterData, &d, sizeof(Pair));
    if (c->typ == TColTyp::Text) {
        p.getText = &ReadText;
    } else {
        p.getOrdinal = &ReadOrdinal;
        p.getFloat = &ReadFloat;
    }
}

}  // namespace dx::detail
