#include "forest/codes/codelistlookup.h"
#include "core/text/texthash.h"

#include "forest/codes/tablesearch.h"
#include "forest/codes/text.h"
#include "platform/tables/tables.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

using dx::tables::TDataSet;
using dx::tables::TDataSetState;
using dx::tables::TField;
using dx::tables::TFieldType;

// ---- Key indexes of opened tables ---------------------------------------------------
//
// A lookup on an indexed table costs one hash lookup plus the re-check of
// the row it names, so everything else on that path is kept free of
// allocations and of searches by name: the key is upper-cased only when it
// holds a letter that changes, field names are resolved once per dataset,
// and the dataset's record is found through a one-entry cache before the
// map of all of them.

namespace {

// Whether two texts are equal, at once when they share their characters
// (a literal passed again, or a copy of the text compared).
bool SameText(const QString& a, const QString& b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// The first row (0-based position from the first row, in the current order)
// of every key value of one field, in one letter-case mode. The table holds
// 32 bits of each key's hash, its row and the row's stored values, not the
// key: every hit is checked against its row anyway, and that check also
// tells keys of one tag apart. A lookup so touches one 16-byte slot here, the
// row's values and the texts it compares and copies, as many places as a
// QHash lookup touches; going to the row through the dataset's order would
// add two dependent loads.
struct KeyIndex {
    struct Slot {
        quint32 tag = 0;                   // the hash's high half
        int row = -1;                      // -1: empty
        const QVariant* values = nullptr;  // TDataSet::RowValues(row)
    };
    int field = -1;
    bool caseSensitive = false;
    // The dataset's RowsVersion the index was built at (0: never built):
    // every change of the rows, their order or the range, and every
    // reopening, gives the dataset another number, never one another dataset
    // showed. The rows' values kept in the slots are valid while it holds.
    quint64 rowsVersion = 0;
    std::vector<Slot> table;  // open addressing, a power of two, at most 2/3 full
};

quint64 KeyHash(const QString& text) { return dx::text::TextHash(text); }

// A field name a caller asked for and the field it named: searching the
// fields by name compares every name ignoring case.
struct ResolvedField {
    QString asked;
    QString name;  // the field's own name, checked before the position is used
    int index = -1;
    // The field itself while the dataset's RowsVersion is this one: the
    // fields are only made again on opening, which changes the number.
    TField* field = nullptr;
    quint64 rowsVersion = 0;
};

// Everything kept for one dataset.
struct DataSetLookups {
    std::vector<KeyIndex> indexes;
    std::vector<ResolvedField> fields;
};

struct LookupRegistry {
    std::unordered_map<const TDataSet*, std::unique_ptr<DataSetLookups>> byDataSet;
    // The dataset asked for last: code-list lookups come in runs on one table.
    const TDataSet* lastDataSet = nullptr;
    DataSetLookups* last = nullptr;
};

LookupRegistry& Registry()
{
    static LookupRegistry registry;
    return registry;
}

DataSetLookups& LookupsOf(const TDataSet& ds)
{
    LookupRegistry& r = Registry();
    if (r.lastDataSet == &ds) return *r.last;
    std::unique_ptr<DataSetLookups>& entry = r.byDataSet[&ds];
    if (!entry) entry = std::make_unique<DataSetLookups>();
    r.lastDataSet = &ds;
    r.last = entry.get();
    return *entry;
}

// The field named so (letter case ignored), or nullptr.
TField* FieldNamed(DataSetLookups& lookups, const TDataSet& ds, const QString& name)
{
    const quint64 rowsVersion = ds.RowsVersion();
    for (ResolvedField& f : lookups.fields) {
        if (!SameText(f.asked, name)) continue;
        if (f.rowsVersion == rowsVersion) return f.field;
        if (f.index < ds.FieldCount()) {
            TField& field = ds.Fields(f.index);
            if (SameText(field.FieldName(), f.name)) {
                f.field = &field;
                f.rowsVersion = rowsVersion;
                return &field;
            }
        }
        break;  // the dataset's fields changed: ask again
    }
    TField* field = ds.FindField(name);
    if (!field) return nullptr;
    const ResolvedField resolved {name, field->FieldName(), field->Index(), field, rowsVersion};
    auto it = std::find_if(lookups.fields.begin(), lookups.fields.end(),
        [&](const ResolvedField& f) { return f.asked == name; });
    if (it != lookups.fields.end())
        *it = resolved;
    else if (lookups.fields.size() < 16)  // callers ask for a handful of names
        lookups.fields.push_back(resolved);
    return field;
}

// Whether upper-casing leaves the text as it is: decided at once for texts
// of ASCII characters, else by converting it.
bool IsUpperCased(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80) return text.toUpper() == text;
        if (u >= u'a' && u <= u'z') return false;
    }
    return true;
}

// Whether the key must be upper-cased to be compared as the sequential
// search compares it.
bool NeedsUpperCasing(const QString& text, bool caseSensitive)
{
    if (caseSensitive) return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || (u >= u'a' && u <= u'z')) return true;
    }
    return false;
}

// The key as the comparison of the sequential search sees it: unchanged
// with case, else upper-cased. Shares the text when nothing changes.
QString Normalized(const QString& text, bool caseSensitive)
{
    return NeedsUpperCasing(text, caseSensitive) ? text.toUpper() : text;
}

// Whether the field's text normalised is wanted (normalised already).
bool EqualsNormalized(const QString& value, const QString& wanted, bool caseSensitive)
{
    if (caseSensitive) return value == wanted;
    if (value == wanted) return IsUpperCased(value);
    return value.toUpper() == wanted;
}

// Calls use with the field's text in the row at position row, whose values
// are given, as AsString gives it. A text field's stored text is lent out
// by reference: AsString's general conversion costs as much as a whole hash
// lookup, and a copy of the text or of its QVariant is a pair of atomic
// reference-count operations. Fields of other types are converted with the
// cursor moved to the row.
template <class Use>
auto WithTextAt(TDataSet& ds, const TField& field, const QVariant* values, int row, Use&& use)
{
    if (const QString* text = field.TextRef(values)) return use(*text);
    ds.SetRecNo(row + 1);
    return use(field.AsString());
}

void BuildIndex(TDataSet& ds, KeyIndex& index)
{
    ds.First();  // posts a pending edit (a change of the rows) first
    const TField& field = ds.Fields(index.field);
    const int count = ds.RecordCount();
    QHash<QString, int> firstRow;
    firstRow.reserve(count);
    for (int row = 0; row < count; ++row) {
        const QString key = WithTextAt(ds, field, ds.RowValues(row), row,
            [&](const QString& text) { return Normalized(text, index.caseSensitive); });
        if (!firstRow.contains(key))  // the first row of a key wins
            firstRow.insert(key, row);
    }
    ds.First();
    // At most about two thirds full: a hit then probes two slots on the
    // average, mostly in one cache line, and the table stays small beside
    // the rows (16 bytes a slot).
    size_t capacity = 16;
    while (capacity * 2 < size_t(firstRow.size()) * 3) capacity *= 2;
    index.table.assign(capacity, KeyIndex::Slot {});
    const size_t mask = capacity - 1;
    for (auto it = firstRow.cbegin(); it != firstRow.cend(); ++it) {
        const quint64 hash = KeyHash(it.key());
        size_t slot = size_t(hash) & mask;
        while (index.table[slot].row >= 0) slot = (slot + 1) & mask;
        index.table[slot] = KeyIndex::Slot {quint32(hash >> 32), it.value(), ds.RowValues(it.value())};
    }
    index.rowsVersion = ds.RowsVersion();
}

KeyIndex& IndexFor(DataSetLookups& lookups, TDataSet& ds, int field, bool caseSensitive)
{
    for (KeyIndex& index : lookups.indexes) {
        if (index.field == field && index.caseSensitive == caseSensitive) {
            if (index.rowsVersion != ds.RowsVersion()) BuildIndex(ds, index);
            return index;
        }
    }
    lookups.indexes.push_back(KeyIndex {field, caseSensitive, 0, {}});
    BuildIndex(ds, lookups.indexes.back());
    return lookups.indexes.back();
}

// Row by row from the first row.
bool ScanForKey(TDataSet& ds, const QString& fieldName, const QString& key, bool caseSensitive)
{
    TKSekvenFind finder;
    finder.SetDataSource(&ds);
    finder.SetDataField(fieldName);
    finder.SetFindStyle(FromTop);
    return finder.FindText(key, caseSensitive);
}

// Moves the open dataset to the first row whose field equals the key and
// answers true; otherwise moves it to its first row and answers false. A
// missing field finds nothing. On a hit found through the key index,
// *rowValues (when given) is set to the row's stored values (else nullptr).
bool FindFirstRow(TDataSet& ds, const QString& fieldName, const QString& key, bool caseSensitive,
    const QVariant** rowValues = nullptr)
{
    if (rowValues) *rowValues = nullptr;
    // Moving the cursor posts a pending edit, which changes the rows.
    const TDataSetState state = ds.State();
    if (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert) InvalidateLookupIndex(&ds);
    DataSetLookups& lookups = LookupsOf(ds);
    TField* field = FieldNamed(lookups, ds, fieldName);
    if (!field) {
        ds.First();
        return false;
    }
    // A range shows a slice of the rows that may change with every call.
    if (ds.RangeApplied()) return ScanForKey(ds, fieldName, key, caseSensitive);
    QString upperCased;
    const QString& wanted = NeedsUpperCasing(key, caseSensitive) ? (upperCased = key.toUpper()) : key;
    const quint64 hash = KeyHash(wanted);
    const quint32 tag = quint32(hash >> 32);
    const KeyIndex& index = IndexFor(lookups, ds, field->Index(), caseSensitive);
    // The index holds while the dataset's rows version does, so a slot of
    // the key's tag whose row does not hold the key is another key's.
    const size_t mask = index.table.size() - 1;
    for (size_t slot = size_t(hash) & mask; index.table[slot].row >= 0; slot = (slot + 1) & mask) {
        const KeyIndex::Slot& s = index.table[slot];
        if (s.tag != tag) continue;
        if (WithTextAt(ds, *field, s.values, s.row,
                [&](const QString& text) { return EqualsNormalized(text, wanted, caseSensitive); })) {
            ds.SetRecNo(s.row + 1);
            if (rowValues) *rowValues = s.values;
            return true;
        }
    }
    ds.First();
    return false;
}

enum class LookupStatus { NoTable, Found, Missing, ReadFailed };

LookupStatus LookupText(TMujTFDQueryTTable table, const QString& keyField, const QString& key,
    const QString& resultField, bool caseSensitive, QString& result)
{
    if (!table) {
        result = QStringLiteral("*zz1*") + key;
        return LookupStatus::NoTable;
    }
    TDataSet& ds = *table.DataSet();
    if (!ds.Active()) {
        try {
            ds.Open();
        } catch (...) {
            result = QStringLiteral("**") + key;  // the error is the caller's
            throw;
        }
    }
    const char* step = "i1";
    try {
        const QVariant* rowValues = nullptr;
        if (FindFirstRow(ds, keyField, key, caseSensitive, &rowValues)) {
            step = "i2";
            TField* named = FieldNamed(LookupsOf(ds), ds, resultField);
            // A missing result field raises as FieldByName does.
            const TField& field = named ? *named : ds.FieldByName(resultField);
            // The cursor stands on the row found, whose values these are.
            const QString* text = rowValues ? field.TextRef(rowValues) : field.TextRef();
            if (text)
                result = *text;
            else
                result = field.AsString();
            return LookupStatus::Found;
        }
        step = "i4";
        result = QStringLiteral("*zz2*") + key;
        return LookupStatus::Missing;
    } catch (const std::exception&) {
        result = QString::fromLatin1(step) + QStringLiteral("*zz3*") + key;
        return LookupStatus::ReadFailed;
    }
}

}  // namespace

void InvalidateLookupIndex(const TDataSet* dataSet)
{
    if (!dataSet) return;
    LookupRegistry& r = Registry();
    r.byDataSet.erase(dataSet);
    if (r.lastDataSet == dataSet) {
        r.lastDataSet = nullptr;
        r.last = nullptr;
    }
}

int LookupIndexCount()
{
    int count = 0;
    for (const auto& [dataSet, lookups] : Registry().byDataSet)
        if (!lookups->indexes.empty()) ++count;
    return count;
}

// ---- Lookups ------------------------------------------------------------------------

void LookupCodeListText(TMujTFDQueryTTable table, const QString& keyField, const QString& key,
    const QString& resultField, bool caseSensitive, QString& result)
{
    LookupText(table, keyField, key, resultField, caseSensitive, result);
}

QString LookupCodeListText(TMujTFDQueryTTable table, const QString& keyField, const QString& key,
    const QString& resultField, bool caseSensitive)
{
    QString result;
    LookupText(table, keyField, key, resultField, caseSensitive, result);
    return result;
}

bool TableContainsText(TMujTFDQueryTTable table, const QString& field, const QString& text,
    bool caseSensitive, bool answerForEmpty)
{
    if (text.isEmpty()) return answerForEmpty;
    if (!table) return false;
    TDataSet& ds = *table.DataSet();
    if (!ds.Active()) ds.Open();
    return FindFirstRow(ds, field, text, caseSensitive);
}

// ---- ORP numbers ----------------------------------------------------------------------

void VypORPzObce(
    int cadastralCode, TMujTFDQueryTTable cadastralTable, TMujTFDQueryTTable municipalityTable, int& orp)
{
    orp = 0;
    if (!cadastralTable || !municipalityTable) return;
    TDataSet& ku = *cadastralTable.DataSet();
    TDataSet& obce = *municipalityTable.DataSet();
    if (!ku.Active()) ku.Open();
    if (!obce.Active()) obce.Open();

    cadastralTable.editkey();
    ku.FieldByName(QStringLiteral("KODKU6")).SetAsInteger(cadastralCode);
    cadastralTable.GotoNearest();
    // The nearest row of another cadastral area would name a wrong
    // municipality: only the area itself counts.
    if (ku.IsEmpty() || ku.FieldByName(QStringLiteral("KODKU6")).AsInteger() != cadastralCode) return;
    const QString kodob = ku.FieldByName(QStringLiteral("KODOB")).AsString();

    auto onMunicipality
        = [&]() { return !obce.IsEmpty() && obce.FieldByName(QStringLiteral("KODOB")).AsString() == kodob; };
    if (!onMunicipality()) {
        municipalityTable.editkey();
        obce.FieldByName(QStringLiteral("KODOB")).SetAsString(kodob);
        municipalityTable.GotoNearest();
        if (!onMunicipality()) return;
    }
    orp = obce.FieldByName(QStringLiteral("CISORP")).AsInteger() + 200000;
}

void VypORPFromTables(int cadastralCode, TMujTFDQueryTTable kuOrpKraj, TMujTFDQueryTTable cadastralTable,
    TMujTFDQueryTTable municipalityTable, int& orp)
{
    if (kuOrpKraj) {
        QString text;
        if (LookupText(kuOrpKraj, QStringLiteral("KU_KOD"), QString::number(cadastralCode),
                QStringLiteral("ORP"), false, text)
            == LookupStatus::Found) {
            orp = DigitsToIntSafe(text) + 100000;
            return;
        }
    }
    VypORPzObce(cadastralCode, cadastralTable, municipalityTable, orp);
}

// ---- Forest categories ----------------------------------------------------------------

int KategorieToInt(const QString& code)
{
    QString c = code;
    for (QChar& ch : c)
        if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) ch = QChar(ch.unicode() - 32);
    int value = DigitsToIntSafe(c.left(2)) * 10;
    if (c.size() == 3) value += c.at(2).unicode() - 64;
    return value;
}

// ---- Stand lookups over the stand-category table ----------------------------------

namespace {

struct StandKey {
    QString odd, dil, por, id;
};

// Applies the range and tells whether it holds rows; the cursor is on its
// first row.
bool ApplyStandRange(TMujTFDQueryTTable table, const StandKey& from, const StandKey& to)
{
    TDataSet& ds = *table.DataSet();
    auto assign = [&ds](const StandKey& k) {
        ds.FieldByName(QStringLiteral("ODD")).SetAsString(k.odd);
        ds.FieldByName(QStringLiteral("DIL")).SetAsString(k.dil);
        ds.FieldByName(QStringLiteral("POR")).SetAsString(k.por);
        ds.FieldByName(QStringLiteral("ID")).SetAsString(k.id);
    };
    table.SetRangeStart();
    assign(from);
    table.SetRangeEnd();
    assign(to);
    table.ApplyRange();
    ds.First();
    return !ds.IsEmpty();
}

// Leaves the range of the stand's rows applied (or of the unit-wide rows of
// compartment "0") and tells whether it holds rows.
bool SelectStandRows(TMujTFDQueryTTable table, const QString& odd, const QString& dil, const QString& por)
{
    TDataSet& ds = *table.DataSet();
    if (!ds.Active()) ds.Open();
    const QString lo = QStringLiteral("-1"), hi = QStringLiteral("99999");
    if (ApplyStandRange(table, {odd, {}, {}, lo}, {odd, QStringLiteral("Z"), QStringLiteral("z"), hi})) {
        if (ApplyStandRange(table, {odd, dil, por, lo}, {odd, dil, por, hi})) return true;
        if (ApplyStandRange(table, {odd, dil, {}, lo}, {odd, dil, {}, hi})) return true;
        if (ApplyStandRange(table, {odd, {}, {}, lo}, {odd, {}, {}, hi})) return true;
    }
    const QString unit = QStringLiteral("0");
    return ApplyStandRange(table, {unit, {}, {}, lo}, {unit, {}, {}, hi});
}

}  // namespace

void GetPorostKategorieFromTable(
    const QString& odd, const QString& dil, const QString& por, QString& result, TMujTFDQueryTTable table)
{
    result = QStringLiteral("10");
    if (!table || !SelectStandRows(table, odd, dil, por)) return;
    TDataSet& ds = *table.DataSet();
    TField& field = ds.FieldByName(QStringLiteral("Kategorie"));
    QStringList parts;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const QString value = RemoveSpaces(field.AsString());
        if (!value.isEmpty() && value != QLatin1String("0")) parts << value;
    }
    const QString joined = RemoveDuplicateListItems(QLatin1Char('/'), parts.join(QLatin1Char('/')));
    if (!joined.trimmed().isEmpty()) result = joined;
}

void GetPorostKategTextsFromTable(
    const QString& odd, const QString& dil, const QString& por, QString& result, TMujTFDQueryTTable table)
{
    result.clear();
    if (!table) return;
    TDataSet& ds = *table.DataSet();
    if (!ds.Active()) ds.Open();
    if (!ds.FindField(QStringLiteral("Poznamka")) || !SelectStandRows(table, odd, dil, por)) return;
    TField& field = ds.FieldByName(QStringLiteral("Poznamka"));
    for (ds.First(); !ds.Eof(); ds.Next()) {
        result += field.AsString();
        if (!result.isEmpty() && !result.endsWith(QLatin1Char(';'))) result += QLatin1Char(';');
    }
}

void GetPorostZvlStFromTable(
    const QString& odd, const QString& dil, const QString& por, QString& result, TMujTFDQueryTTable table)
{
    result.clear();
    if (!table || !SelectStandRows(table, odd, dil, por)) return;
    TDataSet& ds = *table.DataSet();
    TField& field = ds.FieldByName(QStringLiteral("Org_Uroven2"));
    QStringList parts;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const QString value = field.AsString();
        const QString bare = RemoveSpaces(value);
        if (!bare.isEmpty() && bare != QLatin1String("0")) parts << value;
    }
    QString joined = parts.join(QLatin1Char('/'));
    if (RemoveSpaces(joined) == QLatin1String("0")) joined.clear();
    result = RemoveDuplicateListItems(QLatin1Char('/'), joined);
}
