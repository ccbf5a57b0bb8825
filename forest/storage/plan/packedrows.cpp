/*
 * Takes the species rows of a storey and the damage rows below them down into compact columns, and
 * later feeds them to the builder as if they came from the source. MakePackContext works out which
 * columns will be asked for and in what form; TakeDownSpecies copies each row's answers into a
 * block and says whether the storey is regular. To get records, Replay puts a row source over the
 * block and runs the builder's species reading on it, at once in BuildSpeciesFromRows or later in
 * Unpack. Block and context belong together, since the context's slots index the block's columns.
 */
#include "forest/storage/plan/packedrows.h"

#include "forest/element/columns.h"
#include "forest/records/records.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>
#include <limits>

namespace {
// Off unless the environment asks (DX_PACKED_RECORDS=1) or the program sets it.
std::atomic<bool> g_packing {qEnvironmentVariableIntValue("DX_PACKED_RECORDS") != 0};
// Raised by each Unpack that gets as far as replaying; rows built at once by BuildSpeciesFromRows
// are not counted.
std::atomic<qint64> g_unpacks {0};

// Text ids: 0 is a null text, k > 0 the block's text k - 1, and this one
// the decimal form of the row's integer at the same place.
constexpr quint32 kDerivedText = 0xFFFFFFFFu;
}  // namespace

// Relaxed access keeps each read and write whole but orders nothing else around it, so another
// thread may see a changed switch a little late.
bool PlanPacking() { return g_packing.load(std::memory_order_relaxed); }
void SetPlanPacking(bool on) { g_packing.store(on, std::memory_order_relaxed); }
qint64 PlanPackedUnpacks() { return g_unpacks.load(std::memory_order_relaxed); }

namespace dx::plan {

// ---- a column of taken-down values --------------------------------------------------------

void TPackedColumn::AddInt(int row, qint64 v)
{
    // Rows must arrive in order, one value each: the row number is not stored, it is the place in
    // the list.
    assert(row == m_rows);
    (void)row;
    const bool fits = v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
    // The column holds one shared value for as long as it can and spreads out when a different one
    // comes. After 5, 5 it stores just the 5; a 7 turns it into the 32-bit list 5, 5, 7, and a
    // later 3000000000 moves the whole list to 64 bits.
    switch (m_mode) {
    case TMode::Empty:
        m_mode = TMode::Same;
        m_sameInt = v;
        break;
    case TMode::Same:
        if (v == m_sameInt) break;
        if (fits && m_sameInt >= std::numeric_limits<qint32>::min()
            && m_sameInt <= std::numeric_limits<qint32>::max()) {
            m_mode = TMode::Int32;
            // m_rows is still the count before this value, so the copies stand for exactly the
            // rows already taken.
            m_i32.assign(size_t(m_rows), qint32(m_sameInt));
            m_i32.push_back(qint32(v));
        } else {
            m_mode = TMode::Int64;
            m_i64.assign(size_t(m_rows), m_sameInt);
            m_i64.push_back(v);
        }
        break;
    case TMode::Int32:
        if (fits) {
            m_i32.push_back(qint32(v));
        } else {
            m_mode = TMode::Int64;
            m_i64.assign(m_i32.begin(), m_i32.end());
            m_i32 = {};
            m_i64.push_back(v);
        }
        break;
    case TMode::Int64:
        m_i64.push_back(v);
        break;
    default:
        assert(false);
    }
    ++m_rows;
}

void TPackedColumn::AddReal(int row, double v)
{
    assert(row == m_rows);
    (void)row;
    switch (m_mode) {
    case TMode::Empty:
        m_mode = TMode::Same;
        m_sameReal = v;
        break;
    case TMode::Same:
        // Bit for bit: a negative zero is kept as read.
        if (std::memcmp(&v, &m_sameReal, sizeof v) == 0) break;
        m_mode = TMode::Real;
        m_real.assign(size_t(m_rows), m_sameReal);
        m_real.push_back(v);
        break;
    case TMode::Real:
        m_real.push_back(v);
        break;
    default:
        assert(false);
    }
    ++m_rows;
}

void TPackedColumn::AddText(int row, quint32 id)
{
    assert(row == m_rows);
    (void)row;
    switch (m_mode) {
    case TMode::Empty:
        m_mode = TMode::Same;
        m_sameText = id;
        break;
    case TMode::Same:
        if (id == m_sameText) break;
        m_mode = TMode::Text;
        m_text.assign(size_t(m_rows), m_sameText);
        m_text.push_back(id);
        break;
    case TMode::Text:
        m_text.push_back(id);
        break;
    default:
        assert(false);
    }
    ++m_rows;
}

// Notes the failure beside the column without adding a row. The caller must still add a
// placeholder value, or the rows after it would shift by one.
void TPackedColumn::AddBad(int row, const QString& why) { m_bad.emplace_back(row, why); }

// Drops the rows from the given count on. The mode stays, so a column that has spread out does not
// return to one shared value, and in the Same mode the shared value goes on serving the rows left.
// Failures were noted in rising row order, so taking them off the end is enough.
void TPackedColumn::Truncate(int rows)
{
    if (rows >= m_rows) return;
    m_rows = rows;
    m_i32.resize(m_mode == TMode::Int32 ? size_t(rows) : 0);
    m_i64.resize(m_mode == TMode::Int64 ? size_t(rows) : 0);
    m_real.resize(m_mode == TMode::Real ? size_t(rows) : 0);
    m_text.resize(m_mode == TMode::Text ? size_t(rows) : 0);
    while (!m_bad.empty() && m_bad.back().first >= rows) m_bad.pop_back();
}

// Outside the two list modes the shared value answers for each row. The row is not checked against
// the count, so the caller has to pass one that was added.
qint64 TPackedColumn::Int(int row) const
{
    switch (m_mode) {
    case TMode::Int32:
        return m_i32[size_t(row)];
    case TMode::Int64:
        return m_i64[size_t(row)];
    default:
        return m_sameInt;
    }
}

double TPackedColumn::Real(int row) const { return m_mode == TMode::Real ? m_real[size_t(row)] : m_sameReal; }

quint32 TPackedColumn::TextId(int row) const
{
    return m_mode == TMode::Text ? m_text[size_t(row)] : m_sameText;
}

const QString* TPackedColumn::Bad(int row) const
{
    for (const auto& [r, why] : m_bad)
        if (r == row) return &why;
    return nullptr;
}

// An estimate for the memory held: lists count by capacity, since reserved space is held too, and
// texts by two bytes a character.
size_t TPackedColumn::Bytes() const
{
    size_t n = sizeof(*this) + m_i32.capacity() * sizeof(qint32) + m_i64.capacity() * sizeof(qint64)
        + m_real.capacity() * sizeof(double) + m_text.capacity() * sizeof(quint32);
    for (const auto& [r, why] : m_bad) n += sizeof(r) + sizeof(QString) + size_t(why.size()) * 2;
    return n;
}

// ---- a compartment's rows ------------------------------------------------------------------

void TPackedTable::Truncate(int n)
{
    if (n >= rows) return;
    rows = n;
    for (TPackedColumn& c : columns) c.Truncate(n);
    // Only the species table has these child lists; in the damage table they are empty and there
    // is nothing to cut.
    if (childFirst.size() > size_t(n)) {
        childFirst.resize(size_t(n));
        childCount.resize(size_t(n));
        childStarted.resize(size_t(n));
    }
}

// Equal texts share one id within the block. The id is the list's size after appending, so the
// first text gets 1 and is found at texts[0], which leaves 0 free for a null text.
quint32 TPackBlock::Text(const QString& s)
{
    if (s.isNull()) return 0;
    auto it = textIds.constFind(s);
    if (it != textIds.constEnd()) return it.value();
    texts.append(s);
    const quint32 id = quint32(texts.size());
    textIds.insert(s, id);
    return id;
}

size_t TPackBlock::Bytes() const
{
    size_t n = sizeof(*this);
    for (const TPackedTable* t : {&species, &damage}) {
        for (const TPackedColumn& c : t->columns) n += c.Bytes();
        n += t->childFirst.capacity() * sizeof(int) * 2 + t->childStarted.capacity() / 8;
    }
    for (const QString& s : texts) n += sizeof(QString) + size_t(s.size()) * 2 + 16;
    return n;
}

// ---- what the builder asks ---------------------------------------------------------------------

namespace {

// Lower case makes names that differ only in letter case share one entry in the map of places.
QByteArray NameKey(const char* name) { return QByteArray(name).toLower(); }

// Fills the level's plan; false when its rows cannot be packed.
bool FillLevel(TPlanRowSource& src, TPlanBuilder&, TPackContext& ctx, TPlanLevel level)
{
    TPackLevel& l = ctx.Of(level);
    l.level = level;
    l.tableName = src.TableName(level);
    l.queryName = src.QueryName(level);
    l.keyColumn = src.KeyColumn(level);
    if (!l.keyColumn) return false;
    const bool species = level == TPlanLevel::Drevina;
    const TPlanTable table = species ? TPlanTable::Drevina : TPlanTable::Poskozeni;
    l.columns = src.Columns(table);
    // Looks a name up in the source once and remembers the answer, also the -1 of an absent
    // column, because the replay answers ColumnIndex from this map alone.
    auto place = [&](const char* name) {
        const QByteArray key = NameKey(name);
        auto it = l.places.constFind(key);
        if (it != l.places.constEnd()) return it.value();
        const int index = src.ColumnIndex(level, name);
        l.places.insert(key, index);
        return index;
    };
    // Registers one way of reading one column. The slot is the position in asks and also the
    // column number in the packed table. The same ask at the same place is registered once, while
    // Integer and Text of one column get two slots.
    auto add = [&](TAsk ask, int at, const char* name) {
        if (at < 0) return;
        std::vector<int>& of = l.slotOf[int(ask)];
        if (int(of.size()) <= at) of.resize(size_t(at) + 1, -1);
        if (of[size_t(at)] >= 0) return;
        of[size_t(at)] = int(l.asks.size());
        l.asks.push_back({at, ask, name});
    };
    TPlanBinding b(l.columns, ctx.format, ctx.editions, false, place);
    const TElementClass cls = species ? &TDrevina::StaticClass() : &TPoskozeni::StaticClass();
    for (int i = 0; i < b.Count(); ++i) {
        const TPlanColumn& c = b.Entry(i);
        const TPlanSlot& s = b.Slot(i);
        if (!b.On(i, ctx.layout2011)) continue;
        if (c.column && c.property && !(c.flags & kPlanNoRead) && !s.inCode) {
            // Values that go to another record or through the format's own
            // steps need the records at once.
            if (c.flags & (kPlanStorey | kPlanOffice)) return false;
            if (s.column < 0) {
                // Only noted here; the message waits until a row of the level is taken down.
                if (!(c.flags & kPlanIfPresent)) l.missing.push_back(c.column);
            } else {
                // Whether there is a value is taken down beside the value itself, since a NULL
                // read as an integer or a number could not be told from a real 0.
                if (c.flags & kPlanIfValue) add(TAsk::IsNull, s.column, c.column);
                switch (c.kind) {
                case TPlanKind::Int:
                    add(TAsk::Integer, s.column, c.column);
                    break;
                case TPlanKind::Float:
                    add(TAsk::Number, s.column, c.column);
                    break;
                case TPlanKind::Text:
                case TPlanKind::TextReadInt:
                    add(TAsk::Text, s.column, c.column);
                    // A text read into a real is read again as a number.
                    if (const TColumnDef* d = b.Property(i, cls); d && d->typ == TColTyp::Dbl)
                        add(TAsk::Number, s.column, c.column);
                    break;
                case TPlanKind::Digits:
                    add(TAsk::Text, s.column, c.column);
                    break;
                }
            }
        }
        if (ctx.colours && c.twin && c.twinKey && !(c.flags & kPlanNoTwinRead)) {
            if (c.flags & kPlanIfPresent && c.column && s.column < 0) continue;
            if (s.twin < 0) continue;
            if (c.flags & kPlanStorey) return false;
            add(TAsk::Integer, s.twin, c.twin);
        }
    }
    // The columns read by rule in code (and by the messages about a row).
    auto named = [&](const char* name, std::initializer_list<TAsk> asks) {
        const int at = place(name);
        for (TAsk a : asks) add(a, at, name);
        return at;
    };
    // The places are kept so that TakeDownSpecies can find the ID, the key and the degree in the
    // packed row. A column the table lacks gives -1, which add passes over, and its later slot
    // lookup is checked for a negative result.
    l.idPlace = named("ID", {TAsk::IsNull, TAsk::Integer, TAsk::Text});
    l.vazbaPlace = named("VAZBA", {TAsk::Integer, TAsk::Text});
    if (species) {
        l.keyPlace = named(l.keyColumn, {TAsk::Text});
        l.snagPlace = named("PROC_SOUS", {TAsk::Integer});
        for (const char* state : {"STAV_ZPRAC", "TV_STAV_ZPRAC", "TO_STAV_ZPRAC"}) named(state, {TAsk::Text});
    } else {
        l.keyPlace = named(l.keyColumn, {TAsk::Integer, TAsk::Text});
        l.degreePlace = named("Stupen_poskozeni", {TAsk::Integer});
    }
    return true;
}

// The values of the source's current row of the level, every slot.
// Integers come first, so that a text that is only an integer's decimal
// form is kept as that.
bool TakeRow(TPlanRowSource& src, const TPackLevel& l, TPackBlock& block, TPackedTable& t)
{
    // Made on the first row of a fresh block. The block must go on being filled under the same
    // context, since column i belongs to ask i.
    if (t.columns.size() != l.asks.size()) t.columns.resize(l.asks.size());
    const int row = t.rows;
    bool clean = true;
    // The integers of this row by slot (a text may be kept as one of them).
    thread_local std::vector<qint64> ints;
    thread_local std::vector<char> intOk;
    // The two lists outlive the call to save allocating them again, so they have to be reset for
    // each row.
    ints.assign(l.asks.size(), 0);
    intOk.assign(l.asks.size(), 0);
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < l.asks.size(); ++i) {
            const TPackLevel::TAskSlot& s = l.asks[i];
            const bool text = s.ask == TAsk::Text;
            if (text != (pass == 1)) continue;
            TPackedColumn& c = t.columns[i];
            const TPlanField f {s.place, s.name};
            // The source is asked before the column is touched, so a throw leaves this column one
            // row short until the handler adds its placeholder.
            try {
                switch (s.ask) {
                case TAsk::IsNull:
                    c.AddInt(row, src.IsNull(l.level, f) ? 1 : 0);
                    break;
                case TAsk::Integer:
                    ints[i] = src.Integer(l.level, f);
                    intOk[i] = 1;
                    c.AddInt(row, ints[i]);
                    break;
                case TAsk::Number:
                    c.AddReal(row, src.Number(l.level, f));
                    break;
                case TAsk::Text: {
                    const QString v = src.Text(l.level, f);
                    // Both forms have to agree to the letter: "12" beside the integer 12 needs no
                    // text of its own, while "012" is stored as read. The intOk test keeps an
                    // integer that failed, and was left at 0, from standing for a text.
                    const int is = l.Slot(TAsk::Integer, s.place);
                    if (is >= 0 && intOk[size_t(is)] && !v.isNull() && v == QString::number(ints[size_t(is)]))
                        c.AddText(row, kDerivedText);
                    else
                        c.AddText(row, block.Text(v));
                    break;
                }
                case TAsk::Count:
                    break;
                }
            } catch (const EPlanBadValue& e) {
                // Asked again, the value fails again with the same words;
                // the message names the column the builder asks by, which
                // the row source gives as it was asked.
                clean = false;
                // The placeholder added below keeps all columns of the table equally long. On
                // replay Cell finds the noted failure first and throws it instead of giving out
                // the placeholder.
                c.AddBad(row, e.Message());
                switch (s.ask) {
                case TAsk::Number:
                    c.AddReal(row, 0);
                    break;
                case TAsk::Text:
                    c.AddText(row, 0);
                    break;
                default:
                    c.AddInt(row, 0);
                }
            }
        }
    }
    ++t.rows;
    return clean;
}

// Whether two species keys could name one record of a set: equal when
// blanks and letter case are set aside.
bool SameKeyShape(const QString& a, const QString& b)
{
    // Walks both texts at once and passes over blanks, so "B O" and "bo" match. When one is used
    // up, they match only if the other has nothing but blanks left.
    qsizetype i = 0, j = 0;
    for (;;) {
        while (i < a.size() && a.at(i) == QLatin1Char(' ')) ++i;
        while (j < b.size() && b.at(j) == QLatin1Char(' ')) ++j;
        if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
        if (a.at(i) != b.at(j) && a.at(i).toCaseFolded() != b.at(j).toCaseFolded()) {
            // Letters that fold into more than one are compared whole.
            if (a.at(i).unicode() >= 0x80 || b.at(j).unicode() >= 0x80) {
                QString x = a, y = b;
                x.remove(QLatin1Char(' '));
                y.remove(QLatin1Char(' '));
                return x.toCaseFolded() == y.toCaseFolded();
            }
            return false;
        }
        ++i;
        ++j;
    }
}

// The integer matters only for a derived id; for the others a caller may pass 0.
QString TextOf(const TPackBlock& block, const TPackedColumn& c, int row, qint64 integer)
{
    const quint32 id = c.TextId(row);
    if (id == 0) return QString();
    if (id == kDerivedText) return QString::number(integer);
    return block.texts[qsizetype(id) - 1];
}

// ---- reading the rows again ------------------------------------------------------------------

class TReplayRows : public TPlanRowSource {
public:
    explicit TReplayRows(const TPackContext& ctx) : m_ctx(ctx) { }

    // Points the reader at one storey's stretch of species rows. The position starts one before
    // the first because Step moves before it answers: first 4 and count 2 give rows 4 and 5, and
    // the step to 6 ends.
    void Use(const TPackBlock* block, int first, int count)
    {
        m_block = block;
        m_first = first;
        m_end = first + count;
        m_species = first - 1;
        m_damage = m_damageEnd = 0;
    }

    bool Start(TPlanLevel level, qint64) override
    {
        if (level == TPlanLevel::Drevina) {
            m_species = m_first - 1;
            return true;
        }
        // Damage rows are found through the species row stood on, not through the parent id passed
        // in, so a species row must have been stepped to first. A start that the source refused
        // when the rows were taken down is refused here again.
        if (level != TPlanLevel::Poskozeni || m_species < m_first || m_species >= m_end) return false;
        const TPackedTable& t = m_block->species;
        if (!t.childStarted[size_t(m_species)]) return false;
        // With the first damage row at 10 and a count of 3, the position starts at 9, the steps
        // give 10, 11 and 12, and the end is 13.
        m_damage = t.childFirst[size_t(m_species)] - 1;
        m_damageEnd = t.childFirst[size_t(m_species)] + t.childCount[size_t(m_species)];
        return true;
    }
    bool Step(TPlanLevel level) override
    {
        if (level == TPlanLevel::Drevina) return ++m_species < m_end;
        return level == TPlanLevel::Poskozeni && ++m_damage < m_damageEnd;
    }
    int ColumnIndex(TPlanLevel level, const char* column) override
    {
        if (level != TPlanLevel::Drevina && level != TPlanLevel::Poskozeni) return -1;
        const TPackLevel& l = Of(level);
        // The map knows the names looked up while the plan was made, absent columns included. Any
        // other name is a mistake and, with asserts off, counts as an absent column.
        auto it = l.places.constFind(NameKey(column));
        assert(it != l.places.constEnd());
        return it != l.places.constEnd() ? it.value() : -1;
    }
    bool IsNull(TPlanLevel level, TPlanField f) override
    {
        const TPackedColumn* c = Cell(level, TAsk::IsNull, f);
        // A column the table lacks reads as NULL; for the others TakeRow stored 1 for NULL and 0
        // for a value.
        return !c || c->Int(Row(level)) != 0;
    }
    QString Text(TPlanLevel level, TPlanField f) override
    {
        const TPackedColumn* c = Cell(level, TAsk::Text, f);
        if (!c) return QString();
        const int row = Row(level);
        if (c->TextId(row) != kDerivedText) return TextOf(*m_block, *c, row, 0);
        // Kept as the decimal form of the integer at the same place.
        const TPackedColumn* i = Cell(level, TAsk::Integer, f, false);
        return TextOf(*m_block, *c, row, i ? i->Int(row) : 0);
    }
    double Number(TPlanLevel level, TPlanField f) override
    {
        const TPackedColumn* c = Cell(level, TAsk::Number, f);
        return c ? c->Real(Row(level)) : 0;
    }
    qint64 Integer(TPlanLevel level, TPlanField f) override
    {
        const TPackedColumn* c = Cell(level, TAsk::Integer, f);
        return c ? c->Int(Row(level)) : 0;
    }

    QString TableName(TPlanLevel level) const override { return Of(level).tableName; }
    QString QueryName(TPlanLevel level) const override { return Of(level).queryName; }
    QString SourceKey() const override { return m_ctx.sourceKey; }
    TPlanFormat Format() const override { return m_ctx.format; }
    quint32 Editions() const override { return m_ctx.editions; }
    bool Layout2011() const override { return m_ctx.layout2011; }
    bool Colours() const override { return m_ctx.colours; }
    bool ReadsThroughWriteRoutine() const override { return m_ctx.routine; }
    TPlanColumnList Columns(TPlanTable table) const override
    {
        if (table == TPlanTable::Drevina) return m_ctx.species.columns;
        if (table == TPlanTable::Poskozeni) return m_ctx.damage.columns;
        return TPlanRowSource::Columns(table);
    }
    const char* KeyColumn(TPlanLevel level) const override
    {
        if (level == TPlanLevel::Drevina || level == TPlanLevel::Poskozeni) return Of(level).keyColumn;
        return TPlanRowSource::KeyColumn(level);
    }

private:
    const TPackLevel& Of(TPlanLevel level) const
    {
        return level == TPlanLevel::Drevina ? m_ctx.species : m_ctx.damage;
    }
    int Row(TPlanLevel level) const { return level == TPlanLevel::Drevina ? m_species : m_damage; }
    // The taken-down value of the ask at the field's place; none when the
    // table lacks the column. A value that could not be read fails again.
    const TPackedColumn* Cell(TPlanLevel level, TAsk ask, TPlanField f, bool failBad = true) const
    {
        if (f.index < 0 || (level != TPlanLevel::Drevina && level != TPlanLevel::Poskozeni)) return nullptr;
        const int slot = Of(level).Slot(ask, f.index);
        // Every ask of the builder at these levels was taken down.
        assert(slot >= 0);
        if (slot < 0) return nullptr;
        const TPackedTable& t = level == TPlanLevel::Drevina ? m_block->species : m_block->damage;
        const TPackedColumn& c = t.columns[size_t(slot)];
        if (failBad)
            if (const QString* why = c.Bad(Row(level))) throw EPlanBadValue(*why);
        return &c;
    }

    // A reference and not a shared pointer, because the context may own this very reader and would
    // then keep itself alive. A reader made elsewhere must not outlive the context.
    const TPackContext& m_ctx;
    const TPackBlock* m_block = nullptr;
    int m_first = 0, m_end = 0, m_species = -1, m_damage = 0, m_damageEnd = 0;
};

}  // namespace

// Copies out of the source what the replay must later answer without it, such as format, editions,
// layout and source key. Gives null when either level cannot be packed, so a half-filled context
// is not handed out.
std::shared_ptr<TPackContext> MakePackContext(TPlanRowSource& src, TPlanBuilder& builder)
{
    auto ctx = std::make_shared<TPackContext>();
    ctx->format = src.Format();
    ctx->editions = src.Editions();
    ctx->layout2011 = src.Layout2011();
    ctx->colours = src.Colours();
    ctx->routine = src.ReadsThroughWriteRoutine();
    ctx->sourceKey = src.SourceKey();
    if (!FillLevel(src, builder, *ctx, TPlanLevel::Drevina)) return nullptr;
    if (!FillLevel(src, builder, *ctx, TPlanLevel::Poskozeni)) return nullptr;
    return ctx;
}

// Copies a storey's species and their damage to the end of the block and sets the range to them.
// False marks an irregular storey: a value failed to read, two species keys look alike, the damage
// rows could not be started, or a kind of damage repeats. Reading goes on after such a finding, so
// the range covers the whole storey and BuildSpeciesFromRows can work from it.
bool TakeDownSpecies(TPlanRowSource& src, TPlanBuilder& builder, TPackContext& ctx, TPackBlock& block,
    qint64 storeyId, TPackedRange& range)
{
    TPackLevel& sl = ctx.species;
    TPackLevel& dl = ctx.damage;
    TPackedTable& st = block.species;
    TPackedTable& dt = block.damage;
    range.first = st.rows;
    range.count = 0;
    // A level that does not start leaves an empty range, which counts as regular.
    if (!src.Start(TPlanLevel::Drevina, storeyId)) return true;
    bool regular = true;
    // The keys of the storey so far (a handful).
    thread_local std::vector<QString> keys;
    keys.clear();
    // Reports a level's missing columns once per context, and only when one of its rows has turned
    // up, so a plan without damage rows gets no message about damage columns.
    auto told = [&](TPackLevel& l) {
        if (l.missingTold) return;
        l.missingTold = true;
        for (const char* column : l.missing) builder.ReportMissing(l.level, column);
    };
    while (src.Step(TPlanLevel::Drevina)) {
        told(sl);
        const int row = st.rows;
        if (!TakeRow(src, sl, block, st)) regular = false;
        const int keySlot = sl.Slot(TAsk::Text, sl.keyPlace);
        const int keyInt = sl.Slot(TAsk::Integer, sl.keyPlace);
        // The key comes from the row just packed instead of a second question to the source; a
        // derived text needs the integer at the same place to be spelled out again.
        const QString key = keySlot < 0 ? QString()
                                        : TextOf(block, st.columns[size_t(keySlot)], row,
                                            keyInt < 0 ? 0 : st.columns[size_t(keyInt)].Int(row));
        for (const QString& k : keys)
            if (SameKeyShape(k, key)) regular = false;
        keys.push_back(key);
        // The damage rows below the species row, by the ID its record takes.
        const int idSlot = sl.Slot(TAsk::Integer, sl.idPlace);
        // Without an ID column, or with an ID that failed to read, the damage rows are looked up
        // under 0.
        const qint32 id = idSlot < 0 ? 0 : qint32(st.columns[size_t(idSlot)].Int(row));
        // Stored before any damage row of this species is added, so it is the index of the first
        // one. Each species row gets one entry in all three child lists, the count last, and the
        // replay relies on them having the same length.
        st.childFirst.push_back(dt.rows);
        const bool started = src.Start(TPlanLevel::Poskozeni, id);
        st.childStarted.push_back(started);
        if (!started) regular = false;
        std::vector<qint64> kinds;
        int n = 0;
        while (started && src.Step(TPlanLevel::Poskozeni)) {
            told(dl);
            const int drow = dt.rows;
            if (!TakeRow(src, dl, block, dt)) regular = false;
            ++n;
            const int k = dl.Slot(TAsk::Integer, dl.keyPlace);
            const int d = dl.Slot(TAsk::Integer, dl.degreePlace);
            const qint64 kind = k < 0 ? 0 : dt.columns[size_t(k)].Int(drow);
            const qint64 degree = d < 0 ? 0 : dt.columns[size_t(d)].Int(drow);
            // Placeholder rows are taken down like the others but left out of the search for
            // repeats: two rows of kind 0 and degree 0 keep the storey regular, two rows of kind 3
            // do not.
            if (!PlanNoDamage(kind, degree)) {
                if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) regular = false;
                kinds.push_back(kind);
            }
        }
        st.childCount.push_back(n);
    }
    range.count = st.rows - range.first;
    return regular;
}

namespace {
void Replay(TEtaz& storey, const TPackedRange& range)
{
    TPackContext& ctx = *range.context;
    // The context keeps one reader for reuse, and its positions cannot serve two replays at a
    // time. When another thread holds it, this one makes a reader of its own instead of waiting.
    // The lock lasts to the end of the function, past the reading.
    std::unique_lock<std::mutex> lock(ctx.replayLock, std::try_to_lock);
    std::unique_ptr<TReplayRows> own;
    TReplayRows* rows = nullptr;
    if (lock.owns_lock()) {
        if (!ctx.replay) ctx.replay = std::make_unique<TReplayRows>(ctx);
        rows = static_cast<TReplayRows*>(ctx.replay.get());
    } else {
        own = std::make_unique<TReplayRows>(ctx);
        rows = own.get();
    }
    rows->Use(range.block.get(), range.first, range.count);
    // The builder reads the packed rows as it would read a source's, and a value noted as bad
    // throws again from Cell at this point.
    TPlanBuilder(*rows).ReadStoreySpecies(storey);
}
}  // namespace

void BuildSpeciesFromRows(TEtaz& storey, const TPackedRange& range)
{
    Replay(storey, range);
    // The rows were taken down last: they go again.
    TPackBlock& block = *range.block;
    // Rows can only be cut from the end, so they go only if the range is the last in the block:
    // first 4 and count 2 need exactly 6 species rows. Texts gathered for them stay in the block.
    if (block.species.rows == range.first + range.count) {
        // Read before the species rows are cut, because that cut drops childFirst as well. An
        // empty range has no damage rows, so the current count cuts nothing.
        const int damageFrom
            = range.count > 0 ? block.species.childFirst[size_t(range.first)] : block.damage.rows;
        block.species.Truncate(range.first);
        block.damage.Truncate(damageFrom);
    }
}

}  // namespace dx::plan

// Finds the storey above the owner and builds the packed species into it. An owner with no storey
// above it, or one that its storey does not list, is left alone and not counted.
void TPackedSpecies::Unpack(TEntity& owner)
{
    auto* storey = dynamic_cast<TEtaz*>(owner.FindOwnerClass(&TEtaz::StaticClass()));
    if (!storey || storey->IndexOf(&owner) < 0) return;
    ++g_unpacks;
    dx::plan::Replay(*storey, m_range);
    // The species are put in order before the first is made current, so that the choice is made in
    // the final order.
    PlanOrderSpecies(*storey);
    if (firstCurrent) storey->DrevinaMN()->nastavAktualniNaPrvni();
}
