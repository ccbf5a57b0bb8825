/*
 * Rewrites the rows of stands in the unit's assignment tables from the values held by the records.
 * Each public function hands a body to Run, which gives it one TTablesWrite and commits it, or
 * lets it roll back on failure. The body checks the stand's place, deletes the old rows and then
 * inserts the new ones; the order matters, because deleting collects the notes that inserting
 * passes on to the new rows. Protection that is the same in the whole stand becomes stand rows
 * with an empty group key, while protection that differs becomes rows of the single elements.
 */
#include "forest/records/unitwrite.h"

#include "forest/codes/ciselnik.h"
#include "forest/codes/codelistcatalog.h"
#include "forest/records/categories.h"
#include "forest/records/protection.h"
#include "forest/records/protectiontexts.h"
#include "forest/records/records.h"
#include "forest/records/unittables.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables.h"
#include "platform/tables/writebatch.h"
#include "platform/ui/userinteraction.h"

#include <QFileInfo>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

namespace dx::unitwrite {

namespace {

using dx::tables::TDataSet;
using dx::tables::TDataSetState;
using dx::tables::TField;
using dx::tables::TQuery;
using dx::tables::TSqlConnection;
using dx::tables::TTable;
using dx::tables::TWriteBatch;
using dx::unittab::TStandPlace;

// Tables whose rows may belong to a single element; ProtectionRow fills their PSKBzlJP. Deletions
// of protection rows go through this list, so a table missing here would keep its old rows beside
// the new ones.
const TCodeList kProtectionTables[] = {TCodeList::TB_PorPO, TCodeList::TB_PorPP, TCodeList::TB_PorPR,
    TCodeList::TB_PorNPR, TCodeList::TB_PorNPP, TCodeList::TB_PorEVL, TCodeList::TB_PorSCHU,
    TCodeList::TB_PorCHKO, TCodeList::TB_PorNP};
const TCodeList kStandTables[] = {TCodeList::TB_PorKtg, TCodeList::TB_PorZvl};

const char* TableName(TCodeList list) { return dx::unittab::AssignmentTable(list).name; }
const char* CodeColumn(TCodeList list) { return dx::unittab::AssignmentTable(list).codeColumn; }

// Both sides of a comparison go through here: "1 a" and "1A" both become "1A". The result serves
// for comparing only; the tables get the text as the record holds it.
QString Normal(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    return t.toUpper();
}

// The key of a place for comparing table rows with it: blanks removed and
// upper-cased, as the tables' key order compares marks.
QString PlaceKey(qint32 odd, const QString& dil, const QString& por)
{
    // Compartment 3, sub-compartment a and stand 1 give "3|A|1". The bars keep the parts apart, so
    // an empty mark cannot make two different places look alike.
    return QString::number(odd) + QLatin1Char('|') + Normal(dil) + QLatin1Char('|') + Normal(por);
}

// One column value of a row to insert: written as text (a number column
// reads it as a number); an optional column that the table lacks is left
// out, a required one fails the write.
struct TValue {
    const char* column;
    QString text;
    bool optional = false;
};

// A write over the unit's assignment tables: every table it touches joins
// one SQLite transaction (per connection) or one Paradox write batch (per
// folder), begun before the table's first change. Not committed, it is
// rolled back when destroyed.
class TTablesWrite {
public:
    explicit TTablesWrite(TObecnyLesniPrvek* record) : m_codes(record->Ciselnik()) { }
    // Reached without a commit when the body threw. An exception leaving a destructor would end
    // the program, so a failing rollback is swallowed here.
    ~TTablesWrite()
    {
        if (!m_ended) {
            try {
                Rollback();
            } catch (...) {
            }
        }
    }
    TTablesWrite(const TTablesWrite&) = delete;
    TTablesWrite& operator=(const TTablesWrite&) = delete;

    // The table's dataset, open, without a range, taken into the write;
    // none when the unit has no such table.
    TDataSet* Table(TCodeList list)
    {
        for (TTouched& t : m_touched)
            if (t.list == list) return t.ds;
        const TMujTFDQueryTTable ref = m_codes ? m_codes->Get(list) : TMujTFDQueryTTable();
        TDataSet* ds = ref.DataSet();
        if (!ds) return nullptr;
        // Joined before it is opened and listed last: if Join or Open throws, m_touched holds no
        // half-prepared table, while a transaction already begun is still rolled back through
        // m_connections.
        Join(ref);
        if (!ds->Active()) ds->Open();
        // A range left over from an earlier reader would hide rows from the scan in DeleteRows.
        if (ds->RangeApplied()) ds->CancelRange();
        m_touched.push_back({list, ds, ref.IsSqlite(), {}, {}});
        return ds;
    }

    // Deletes the rows whose place is one of the places (PlaceKey) and,
    // when a group key is given and the table has the column PSKBzlJP,
    // whose group key is that one (empty: the stand rows).
    void DeleteRows(TCodeList list, const QSet<QString>& places, const std::optional<QString>& groupKey)
    {
        TDataSet* ds = Table(list);
        if (!ds) return;
        // The reference stays good in this method because no other table is taken in meanwhile; a
        // push to m_touched could move its entries.
        TTouched& touched = Touched(list);
        TField* odd = ds->FindField(QStringLiteral("ODDELENI"));
        TField* dil = ds->FindField(QStringLiteral("DILEC"));
        TField* por = ds->FindField(QStringLiteral("POROST"));
        TField* key = ds->FindField(QStringLiteral("PSKBzlJP"));
        if (!odd || !dil || !por)
            throw Exception(QStringLiteral("Tabulka ") + TableName(list)
                + QString::fromUtf8(" nemá sloupce ODDELENI, DILEC a POROST."));
        TField* code = ds->FindField(QLatin1String(CodeColumn(list)));
        TField* text = ds->FindField(QStringLiteral("TEXT"));
        // Rows are marked first and deleted in a second pass, so that no deletion moves the cursor
        // under the running scan.
        std::vector<TDataSet::TBookmark> doomed;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const QString place = PlaceKey(odd->AsInteger(), dil->AsString(), por->AsString());
            if (!places.contains(place)) continue;
            // For stand "3|A|1", key "1" takes only the rows of group 1 and an empty key only the
            // stand rows. Without a key, or in a table lacking PSKBzlJP, the rows of the place all
            // go.
            if (groupKey && key && Normal(key->AsString()) != Normal(*groupKey)) continue;
            doomed.push_back(ds->GetBookmark());
            if (code && text && !text->AsString().trimmed().isEmpty())
                m_notes.push_back({list, place, key ? Normal(key->AsString()) : QString(),
                    Normal(code->AsString()), text->AsString()});
        }
        for (TDataSet::TBookmark b : doomed) {
            if (!ds->GotoBookmark(b)) continue;
            ds->Delete();
            touched.deleted.push_back(b);
        }
    }

    void Insert(TCodeList list, const std::vector<TValue>& values)
    {
        TDataSet* ds = Table(list);
        if (!ds)
            throw Exception(QStringLiteral("Tabulka ") + TableName(list) + QString::fromUtf8(" neexistuje."));
        // Checked before Append, so that a missing column is reported while no new row is pending.
        for (const TValue& v : values)
            if (!v.optional && !ds->FindField(QLatin1String(v.column)))
                throw Exception(QStringLiteral("Tabulka ") + TableName(list)
                    + QString::fromUtf8(" nemá sloupec ") + QLatin1String(v.column) + QLatin1Char('.'));
        // Finds a note only if the old row was deleted earlier in this same write.
        const QString note = NoteFor(list, values);
        ds->Append();
        try {
            for (const TValue& v : values)
                if (TField* f = ds->FindField(QLatin1String(v.column))) f->SetAsString(v.text);
            if (TField* f = ds->FindField(QStringLiteral("TEXT")); f && !note.isEmpty()) f->SetAsString(note);
            ds->Post();
        } catch (...) {
            // A failed Post can leave the dataset in insert state; the pending row is dropped
            // before the exception goes on to the rollback, which refreshes and moves this
            // dataset.
            if (ds->State() == TDataSetState::dsInsert || ds->State() == TDataSetState::dsEdit) ds->Cancel();
            throw;
        }
        Touched(list).inserted.push_back(ds->GetBookmark());
    }

    // Ends the SQLite connections first, then the Paradox batches. When a step throws, Rollback
    // handles what is still open; a connection already ended here has its open flag cleared and is
    // passed over.
    void Commit()
    {
        m_ended = true;
        try {
            for (TConnection& c : m_connections) {
                // In SQLite this only merges the changes into the surrounding transaction; whoever
                // began that one still decides whether they are stored.
                if (c.savepoint)
                    c.connection->ExecSQL(QStringLiteral("RELEASE SAVEPOINT dx_unit_tables"));
                else
                    c.connection->Commit();
                c.open = false;
            }
            for (std::unique_ptr<TWriteBatch>& b : m_batches) b->Commit();
        } catch (...) {
            m_ended = false;
            Rollback();
            throw;
        }
    }

    // Forgets every change: the tables and their datasets hold the rows they
    // held before the write.
    void Rollback()
    {
        // Set first, so that the destructor does not start a second rollback when a step below
        // throws.
        m_ended = true;
        for (TConnection& c : m_connections) {
            if (!c.open) continue;
            c.open = false;
            if (c.savepoint) {
                // In SQLite, ROLLBACK TO undoes the changes but leaves the savepoint in place; the
                // RELEASE removes it, so the surrounding transaction goes on as before.
                c.connection->ExecSQL(QStringLiteral("ROLLBACK TO SAVEPOINT dx_unit_tables"));
                c.connection->ExecSQL(QStringLiteral("RELEASE SAVEPOINT dx_unit_tables"));
            } else {
                c.connection->Rollback();
            }
        }
        // The queries read again the rows the write changed: those it
        // inserted are gone, those it deleted are back.
        for (TTouched& t : m_touched) {
            auto* q = dynamic_cast<TQuery*>(t.ds);
            if (!t.sqlite || !q || !q->Active()) continue;
            for (TDataSet::TBookmark b : t.inserted) q->RefreshRow(b);
            for (TDataSet::TBookmark b : t.deleted) q->RefreshRow(b);
            q->First();
        }
        // Must come before the refresh below, which is to read the restored files.
        for (std::unique_ptr<TWriteBatch>& b : m_batches)
            if (b->Active()) b->Rollback();
        // The tables read their files again at once (not only at their
        // next move), so that a count taken now is the stored one.
        for (TTouched& t : m_touched) {
            if (t.sqlite || !t.ds->Active()) continue;
            t.ds->Refresh();
            t.ds->First();
        }
    }

private:
    // One entry per table taken into the write. The bookmarks tell Rollback which rows of an
    // SQLite query to read again.
    struct TTouched {
        TCodeList list;
        TDataSet* ds;
        bool sqlite;
        std::vector<TDataSet::TBookmark> deleted, inserted;
    };
    struct TConnection {
        TSqlConnection* connection;
        bool savepoint;  // the connection was in a transaction already
        bool open;
    };

    // A note (TEXT) of a deleted row of the table: its place, group key and
    // code.
    struct TNote {
        TCodeList list;
        QString place, groupKey, code, text;
    };

    // The note a new row takes over: that of a deleted row of the same
    // place and code, of the same group key when there is one.
    QString NoteFor(TCodeList list, const std::vector<TValue>& values) const
    {
        // Take a deleted stand row of "3|A|1" with code 311 and the note "porost A". If group 1
        // now gets code 311 in a row of its own, the keys "" and "1" differ, so the note is found
        // only as the second choice. A note is not used up: several new rows with that code can
        // receive it.
        QString odd, dil, por, key, code;
        for (const TValue& v : values) {
            const QLatin1String c(v.column);
            if (c == QLatin1String("ODDELENI"))
                odd = v.text;
            else if (c == QLatin1String("DILEC"))
                dil = v.text;
            else if (c == QLatin1String("POROST"))
                por = v.text;
            else if (c == QLatin1String("PSKBzlJP"))
                key = Normal(v.text);
            else if (c == QLatin1String(CodeColumn(list)))
                code = Normal(v.text);
        }
        const QString place = PlaceKey(odd.toInt(), dil, por);
        const TNote* other = nullptr;
        for (const TNote& n : m_notes) {
            if (n.list != list || n.place != place || n.code != code) continue;
            if (n.groupKey == key) return n.text;
            if (!other) other = &n;
        }
        return other ? other->text : QString();
    }

    // The table must have gone through Table before. The reference holds only until Table takes in
    // another table.
    TTouched& Touched(TCodeList list)
    {
        for (TTouched& t : m_touched)
            if (t.list == list) return t;
        throw Exception(QStringLiteral("Tabulka ") + TableName(list) + QString::fromUtf8(" není v zápisu."));
    }

    // Begins the transaction or the batch the dataset's changes belong to.
    void Join(const TMujTFDQueryTTable& ref)
    {
        if (ref.IsSqlite()) {
            auto* q = dynamic_cast<TQuery*>(ref.DataSet());
            TSqlConnection* c = q ? q->Connection() : nullptr;
            if (!c)
                throw Exception(QString::fromUtf8("Dotaz nad tabulkou jednotky nemá spojení s databází."));
            for (const TConnection& known : m_connections)
                if (known.connection == c) return;
            if (!c->Connected()) c->Open();
            // SQLite cannot begin a transaction inside a running one, so a savepoint marks the
            // point to return to.
            const bool nested = c->InTransaction();
            if (nested)
                c->ExecSQL(QStringLiteral("SAVEPOINT dx_unit_tables"));
            else
                c->StartTransaction();
            // Listed only once begun, so that Rollback never ends a transaction this write did not
            // start.
            m_connections.push_back({c, nested, true});
            return;
        }
        auto* t = dynamic_cast<TTable*>(ref.DataSet());
        if (!t) throw Exception(QString::fromUtf8("Tabulka jednotky není tabulkou Paradoxu."));
        const QString folder = QFileInfo(t->FilePath()).absolutePath();
        // Compared as files and not as text, so that two spellings of one path do not start two
        // batches.
        for (const std::unique_ptr<TWriteBatch>& b : m_batches)
            if (QFileInfo(b->Folder()) == QFileInfo(folder)) return;
        m_batches.push_back(std::make_unique<TWriteBatch>(folder));
    }

    tciselnik* m_codes;
    std::vector<TTouched> m_touched;
    std::vector<TNote> m_notes;
    std::vector<TConnection> m_connections;
    std::vector<std::unique_ptr<TWriteBatch>> m_batches;
    bool m_ended = false;
};

// ---- rows of a stand -----------------------------------------------------------------

// What a protection row needs of its record.
struct TRowContext {
    TTablesWrite& write;
    TStandPlace place;
    QString groupKey;  // empty: a stand row
};

QString CodeName(TLesniPlosnyPrvek* record, TCodeList names, qint32 code)
{
    const char* property = CodeListInfo(names).facadeProperty;
    return dx::categ::CodeListText(
        record, names, QString::fromLatin1(property ? property : ""), QString::number(code));
}

// One protection row: the place, ID, the code, its text and the extra
// columns.
void ProtectionRow(const TRowContext& ctx, TCodeList table, qint32 id, const char* codeColumn, qint32 code,
    TLesniPlosnyPrvek* record, TCodeList names, std::vector<TValue> extra = {})
{
    // Apart from NAZEV these columns are required, so a table without PSKBzlJP fails the write
    // even for a stand row, whose key is empty.
    std::vector<TValue> values = {
        {"ODDELENI", QString::number(ctx.place.odd)},
        {"DILEC", ctx.place.dil},
        {"POROST", ctx.place.por},
        {"PSKBzlJP", ctx.groupKey},
        {"ID", QString::number(id)},
        {codeColumn, QString::number(code)},
        {"NAZEV", CodeName(record, names, code), true},
    };
    for (TValue& v : extra) values.push_back(std::move(v));
    ctx.write.Insert(table, values);
}

// A protection with one code per record. The member pointer lets StandRows and ElementRows handle
// several kinds in one loop.
struct TSingleKind {
    const char* property;  // tested for sameness and written
    TCodeList table;
    TCodeList names;
    qint32 TLesniPlosnyPrvekCols::*field;
};
// A protection with a list of codes per record. Sameness is tested on a property of its own, such
// as EVL_KODLom, while each row puts a single number into the column, such as EVL_KOD.
struct TListKind {
    const char* sameness;
    TCodeList table;
    const char* column;
    TCodeList names;
    TNasobny_LongIntMN* (TLesniPlosnyPrvek::*set)();
};

const TSingleKind kPo {"PO_KOD", TCodeList::TB_PorPO, TCodeList::TB_PO, &TLesniPlosnyPrvekCols::FPO_KOD};
const TSingleKind kPr {"PR_KOD", TCodeList::TB_PorPR, TCodeList::TB_PR, &TLesniPlosnyPrvekCols::FPR_KOD};
const TSingleKind kPp {"PP_KOD", TCodeList::TB_PorPP, TCodeList::TB_PP, &TLesniPlosnyPrvekCols::FPP_KOD};
const TSingleKind kSchu {
    "SCHU_KOD", TCodeList::TB_PorSCHU, TCodeList::TB_Schu, &TLesniPlosnyPrvekCols::FSCHU_KOD};
const TListKind kEvl {
    "EVL_KODLom", TCodeList::TB_PorEVL, "EVL_KOD", TCodeList::TB_EVL, &TLesniPlosnyPrvek::EVL_KODmn};
const TListKind kNpp {
    "NPP_KODLom", TCodeList::TB_PorNPP, "NPP_KOD", TCodeList::TB_NPP, &TLesniPlosnyPrvek::NPP_KODmn};
const TListKind kNpr {
    "NPR_KODLom", TCodeList::TB_PorNPR, "NPR_KOD", TCodeList::TB_NPR, &TLesniPlosnyPrvek::NPR_KODmn};

void SingleRow(const TRowContext& ctx, const TSingleKind& k, TLesniPlosnyPrvek* r, qint32 code)
{
    ProtectionRow(ctx, k.table, 1, k.property, code, r, k.names);
}

// One row per number above 0 of the record's list, ID its position.
void ListRows(const TRowContext& ctx, const TListKind& k, TLesniPlosnyPrvek* r)
{
    // Entries that are null or not above 0 are skipped but still counted: the list 311, 0, 312
    // gives rows with the IDs 0 and 2.
    TNasobny_LongIntMN* set = (r->*k.set)();
    for (int i = 0; i < set->Count(); ++i) {
        TNasobny_LongInt* row = set->At(i);
        const qint32 code = row ? row->CISLO_LongInt() : 0;
        if (code > 0) ProtectionRow(ctx, k.table, i, k.column, code, r, k.names);
    }
}

// Code and zone share one row, so the callers test sameness on the property CHKO_KOD_Z_KOD and not
// on the code alone.
void ChkoRow(const TRowContext& ctx, TLesniPlosnyPrvek* r)
{
    ProtectionRow(ctx, TCodeList::TB_PorCHKO, 1, "CHKO_KOD", r->m_cPlosny.FCHKO_KOD, r, TCodeList::TB_CHKO,
        {{"CHKO_Z_KOD", QString::number(r->m_cPlosny.FCHKO_Z_KOD)}});
}

void NpRow(const TRowContext& ctx, TLesniPlosnyPrvek* r)
{
    // NP_Z_KOD must exist in the table. NP_Z_KOD_2020 is added only when the derived zone is not
    // "0", and is left out where the table lacks that column.
    std::vector<TValue> extra = {{"NP_Z_KOD", QString::number(r->m_cPlosny.FNP_Z_KOD1)}};
    const QString zone = dx::protect::DerivedNpZone(r);
    if (zone != QLatin1String("0")) extra.push_back({"NP_Z_KOD_2020", zone, true});
    ProtectionRow(ctx, TCodeList::TB_PorNP, 1, "NP_KOD", r->m_cPlosny.FNP_KOD, r, TCodeList::TB_NP, extra);
}

// The compared text goes to common whatever the answer is; callers use it only after a true
// result.
bool SameInStand(TPorost* stand, const char* property, QString* common = nullptr)
{
    QString v;
    const bool same = dx::prottext::vPoliVsudeStejnaHodnota(stand, QString::fromLatin1(property), false, v);
    if (common) *common = v;
    return same;
}

// The stand's place; refused (Exception) when its rows would read as rows
// of a higher level.
TStandPlace CheckedPlace(TPorost* stand)
{
    // Has to run before any deletion. With an empty stand mark the key would be "3|A|", that of
    // the sub-compartment's own rows, and these would be deleted. Outside a compartment the number
    // would be 0, the level of the whole unit.
    const TStandPlace place = dx::unittab::PlaceOf(stand);
    const bool inCompartment = stand->OwnerDilec() && stand->OwnerDilec()->OwnerOddeleni();
    if (!inCompartment || place.dil.trimmed().isEmpty() || place.por.trimmed().isEmpty())
        throw Exception(QString::fromUtf8("Porost nemá úplné označení (oddělení, dílec a porost), jeho řádky "
                                          "by patřily vyšší úrovni."));
    return place;
}

QSet<QString> PlacesOf(const TStandPlace& place) { return {PlaceKey(place.odd, place.dil, place.por)}; }

// Writes one row per category and per status of the stand. The ID is the position in the list, so
// skipped entries leave gaps: the categories 32A, 10, 21C give the IDs 0 and 2.
void CategoryRows(TTablesWrite& w, TPorost* stand, const TStandPlace& place)
{
    auto base = [&](qint32 id) {
        return std::vector<TValue> {{"ODDELENI", QString::number(place.odd)}, {"DILEC", place.dil},
            {"POROST", place.por}, {"ID", QString::number(id)}};
    };
    TKategorie1MN* categories = stand->Kategorie1Mn();
    for (int i = 0; i < categories->Count(); ++i) {
        TKategorie1* row = categories->At(i);
        if (!row) continue;
        const QString code = row->Texts().Get(TKategorie1_FKATEGORIE);
        const QString bare = QString(code).remove(QLatin1Char(' '));
        if (bare.isEmpty() || bare == QLatin1String("10")) continue;
        std::vector<TValue> values = base(i);
        values.push_back({"KTG", code});
        w.Insert(TCodeList::TB_PorKtg, values);
    }
    TZvlStMN* statuses = stand->ZvlStMn();
    for (int i = 0; i < statuses->Count(); ++i) {
        TZvlSt* row = statuses->At(i);
        if (!row) continue;
        const QString code = row->Texts().Get(TZvlSt_FZVL_STATUT);
        if (QString(code).remove(QLatin1Char(' ')).isEmpty()) continue;
        std::vector<TValue> values = base(i);
        values.push_back({"ZVL_KOD", code});
        w.Insert(TCodeList::TB_PorZvl, values);
    }
}

// Writes the protection shared by the whole stand, reading it from the first areal record, since
// the records agree wherever SameInStand is true. If two groups both have PO_KOD 5, one row with
// an empty group key results; with 5 and 7 there is none, and ElementRows writes one row for each
// group.
void StandRows(TTablesWrite& w, TPorost* stand, const TStandPlace& place)
{
    const std::vector<TLesniPlosnyPrvek*> records = dx::multi::ArealRecordsOf(stand);
    if (records.empty()) return;
    TLesniPlosnyPrvek* first = records.front();
    const TLesniPlosnyPrvekCols& c = first->m_cPlosny;
    const TRowContext ctx {w, place, QString()};
    QString common;
    if (SameInStand(stand, "SCHU_KOD") && c.FSCHU_KOD > 0) SingleRow(ctx, kSchu, first, c.FSCHU_KOD);
    if (SameInStand(stand, "CHKO_KOD_Z_KOD") && c.FCHKO_KOD > 0) ChkoRow(ctx, first);
    if (SameInStand(stand, "NP_KOD_Z_KOD") && c.FNP_KOD > 0) NpRow(ctx, first);
    for (const TSingleKind* k : {&kPo, &kPr, &kPp})
        if (SameInStand(stand, k->property, &common) && common != QLatin1String("0"))
            SingleRow(ctx, *k, first, first->m_cPlosny.*(k->field));
    for (const TListKind* k : {&kNpp, &kNpr, &kEvl})
        if (SameInStand(stand, k->sameness, &common) && !common.isEmpty()) ListRows(ctx, *k, first);
}

// The counterpart of StandRows: its sameness tests are negated, so a value is written at one level
// and not at both. An element whose own code is 0 gets no row, even when other elements of the
// stand have one.
void ElementRows(TTablesWrite& w, TLesniPlosnyPrvek* r, TPorost* stand, const TStandPlace& place)
{
    const TRowContext ctx {w, place, dx::unittab::GroupKey(r)};
    const TLesniPlosnyPrvekCols& c = r->m_cPlosny;
    for (const TListKind* k : {&kEvl, &kNpp, &kNpr})
        if (!SameInStand(stand, k->sameness)) ListRows(ctx, *k, r);
    for (const TSingleKind* k : {&kPo, &kPr, &kPp, &kSchu}) {
        const qint32 code = c.*(k->field);
        if (!SameInStand(stand, k->property) && code > 0) SingleRow(ctx, *k, r, code);
    }
    if (!SameInStand(stand, "CHKO_KOD_Z_KOD") && c.FCHKO_KOD > 0) ChkoRow(ctx, r);
    if (!SameInStand(stand, "NP_KOD_Z_KOD") && c.FNP_KOD > 0) NpRow(ctx, r);
}

// Expects the stand's old rows to be deleted already; otherwise the new ones would be added beside
// them.
void WholeStand(TTablesWrite& w, TPorost* stand, const TStandPlace& place)
{
    CategoryRows(w, stand, place);
    StandRows(w, stand, place);
    for (TLesniPlosnyPrvek* r : dx::multi::ArealRecordsOf(stand)) ElementRows(w, r, stand, place);
}

// No group key is given, so stand rows and element rows go together. Each table is scanned once
// for the whole set of places, however many stands it holds.
void DeleteWholeStands(TTablesWrite& w, const QSet<QString>& places)
{
    for (TCodeList t : kStandTables) w.DeleteRows(t, places, std::nullopt);
    for (TCodeList t : kProtectionTables) w.DeleteRows(t, places, std::nullopt);
}

// Runs the write; a failure is rolled back and shown.
template <class F> bool Run(TObecnyLesniPrvek* record, const QString& what, F&& body)
{
    try {
        // Declared inside the try: when the body throws, the destructor rolls back before the
        // handler runs, so the message appears after the rollback.
        TTablesWrite w(record);
        body(w);
        w.Commit();
        return true;
    } catch (const std::exception& e) {
        // The text in what is a reference read only now, so a caller may change it while the body
        // works.
        dx::ui::ui().message(QString::fromUtf8("Zápis do tabulek jednotky se nezdařil (") + what
                + QStringLiteral("): ") + ExceptionText(e)
                + QString::fromUtf8(" Tabulky zůstaly beze změny."),
            dx::ui::MessageKind::Error);
        return false;
    }
}

QString Label(TLesniPrvek* record) { return record ? record->CeleOznaceni() : QString(); }

}  // namespace

// Replaces the stand's categories, statuses and protection, including the rows of its single
// elements.
bool doplnDoTabulekKtg_ZvlSt_OchrPrir(TPorost* stand)
{
    return Run(stand, Label(stand), [&](TTablesWrite& w) {
        const TStandPlace place = CheckedPlace(stand);
        DeleteWholeStands(w, PlacesOf(place));
        WholeStand(w, stand, place);
    });
}

// The stands of the compartment share one write, so a failure at one stand also takes back those
// done before it.
bool doplnDoTabulekKtg_ZvlSt_OchrPrir(TOddeleni* compartment)
{
    std::vector<TPorost*> stands;
    TDilecMN* subs = compartment->DilecMN();
    for (int i = 0; i < subs->Count(); ++i) {
        TDilec* d = subs->At(i);
        if (!d) continue;
        for (int j = 0; j < d->PorostMN()->Count(); ++j)
            if (TPorost* p = d->PorostMN()->At(j)) stands.push_back(p);
    }
    // Run holds this text by reference; the body sets it to the stand in hand, so that a failure
    // message names that stand.
    QString label = Label(compartment);
    return Run(compartment, label, [&](TTablesWrite& w) {
        QSet<QString> places;
        std::vector<TStandPlace> placeOf;
        // Each place is checked before the first deletion; one stand with incomplete marks refuses
        // the whole compartment.
        for (TPorost* p : stands) {
            label = Label(p);
            placeOf.push_back(CheckedPlace(p));
            places.insert(PlaceKey(placeOf.back().odd, placeOf.back().dil, placeOf.back().por));
        }
        label = Label(compartment);
        DeleteWholeStands(w, places);
        for (size_t i = 0; i < stands.size(); ++i) {
            label = Label(stands[i]);
            WholeStand(w, stands[i], placeOf[i]);
        }
    });
}

// Replaces the category and status rows only; the protection tables are not touched.
bool doplnDoTabulekKtg_ZvlSt(TPorost* stand)
{
    return Run(stand, Label(stand), [&](TTablesWrite& w) {
        const TStandPlace place = CheckedPlace(stand);
        for (TCodeList t : kStandTables) w.DeleteRows(t, PlacesOf(place), std::nullopt);
        CategoryRows(w, stand, place);
    });
}

// Replaces the protection rows of the stand level. A protection that differs between the records
// loses its stand row and gets no new one here.
bool doplnDoTabulekOchrPrirKdyzJsouVCelemPorostu(TPorost* stand)
{
    return Run(stand, Label(stand), [&](TTablesWrite& w) {
        const TStandPlace place = CheckedPlace(stand);
        // The empty QString is a given key, not a missing one: only stand rows are deleted, and
        // the rows of single elements stay.
        for (TCodeList t : kProtectionTables) w.DeleteRows(t, PlacesOf(place), QString());
        StandRows(w, stand, place);
    });
}

// Replaces the protection rows of one element. A value shared by the whole stand gives no row
// here, and the stand rows stay as they are.
bool doplnDoTabulek_OchrPrir(TLesniPlosnyPrvek* record)
{
    TPorost* stand = record->OwnerPorost();
    return Run(record, Label(record), [&](TTablesWrite& w) {
        if (!stand) throw Exception(QString::fromUtf8("Prvek nepatří žádnému porostu."));
        const TStandPlace place = CheckedPlace(stand);
        const QString key = dx::unittab::GroupKey(record);
        // An empty key would make DeleteRows take the stand rows instead of the element's.
        if (key.isEmpty()) throw Exception(QString::fromUtf8("Prvek nemá označení skupiny."));
        for (TCodeList t : kProtectionTables) w.DeleteRows(t, PlacesOf(place), key);
        ElementRows(w, record, stand, place);
    });
}

}  // namespace dx::unitwrite
