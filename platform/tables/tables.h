#pragma once
// The table layer: one dataset interface over Paradox tables (pxlib), dBase
// tables (shapelib) and SQLite result sets.
//
// Every dataset keeps its rows in memory once opened; navigation, key search
// and ranges work on that copy through the current index, and every change
// that is posted (Post, Delete, EmptyTable) goes to the file or database at
// once, so nothing is lost when a dataset is closed or dropped.
//
// Key order ("collation") is the same for index order, key search and
// ranges, for every back end:
//   - text: compared case-insensitively first (Unicode case folding, then
//     code-point order); texts equal but for case put the lower-case letter
//     first (as the Windows dictionary order does), so a range from '' to
//     'Z' holds every text starting with a letter a-z or A-Z, whatever its
//     case. A null text equals the empty text and sorts first;
//   - numbers, dates, Booleans: by value, null first;
//   - a key value given in another type is converted to the field's type
//     before comparing (a text "12" against an integer field is 12).
//
// Errors are thrown as EDatabaseError (a missing table or field, posting
// outside edit or insert state, editing a read-only dataset, a failed
// statement ...).
#include "platform/errors/exception.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace dx::tables {

class EDatabaseError : public Exception {
public:
    explicit EDatabaseError(const QString& message);
};

enum class TFieldType {
    ftUnknown,
    ftString,    // fixed-size text (Size = characters)
    ftSmallint,  // 16-bit integer
    ftInteger,   // 32-bit integer
    ftAutoInc,   // 32-bit integer assigned by the table
    ftLargeint,  // 64-bit integer
    ftFloat,     // double
    ftCurrency,  // double, money
    ftBCD,       // decimal number, held as double
    ftBoolean,
    ftDate,      // QDate
    ftTime,      // QTime
    ftDateTime,  // QDateTime
    ftMemo,      // text of any length
    ftBlob       // QByteArray
};

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey };

// Index options (bit flags of TIndexDef::Options).
enum TIndexOption : int {
    ixPrimary = 1,
    ixUnique = 2,
    ixDescending = 4,      // every field descending
    ixCaseInsensitive = 8  // text compared without the lower-first tie-break
};

struct TFieldDef {
    QString Name;
    TFieldType DataType = TFieldType::ftString;
    int Size = 0;  // characters for ftString, digits for ftBCD, else 0
    bool Required = false;
};

struct TIndexDef {
    QString Name;        // "" for the primary index of a Paradox table
    QString Fields;      // "ODD;DIL;POR;ID"
    int Options = 0;     // TIndexOption flags
    QString DescFields;  // fields sorted descending ("" = none)
};

// Float formatting of TField::AsString: the general format (up to 15
// significant digits, no trailing zeros) with this decimal separator;
// '.' unless set. SetAsString accepts '.' and ',' either way.
QChar FloatDecimalSeparator();
void SetFloatDecimalSeparator(QChar separator);

class TDataSet;

// One column of an open dataset. Reads give the current row's value (the
// edit buffer in dsEdit/dsInsert, the key buffer in dsSetKey); writes go to
// the edit buffer (dsEdit/dsInsert) or the key buffer (dsSetKey) and throw
// in any other state. Conversions follow the usual rules: AsString of a null
// value is "", AsInteger/AsFloat of a null value 0, AsInteger of a text is
// its number (EDatabaseError when it is not one), SetAsString on a number
// field parses the text ("" makes it null).
class TField {
public:
    const QString& FieldName() const;
    TFieldType DataType() const;
    int Size() const;
    bool Required() const;
    int Index() const;     // position in Fields(), 0-based
    int DataSize() const;  // bytes the value takes in a record
    TDataSet& DataSet() const;

    QVariant Value() const;  // null QVariant for a null value
    // The value Value() gives, by reference instead of a copy: a copy costs
    // the meta-type's copy and destroy calls and a pair of atomic reference
    // counts, more than a hash lookup. The reference names the dataset's own
    // storage and stays valid until the dataset moves, changes state, changes
    // its rows or closes; copy the value to keep it longer. Throws on a closed
    // dataset as Value() does.
    const QVariant& ValueRef() const;
    // The text AsString gives for a text field (ftString, ftMemo), by
    // reference to the stored text (an empty text for a null value), valid
    // as long as ValueRef's reference. nullptr for other field types, whose
    // text AsString has to convert.
    const QString* TextRef() const;
    // The same for this field of a row whose values TDataSet::RowValues gave
    // (valid as long as those values are).
    const QString* TextRef(const QVariant* rowValues) const;
    void SetValue(const QVariant& value);
    bool IsNull() const;
    void Clear();  // makes the value null

    QString AsString() const;
    void SetAsString(const QString& value);
    int AsInteger() const;
    void SetAsInteger(int value);
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 value);
    double AsFloat() const;
    void SetAsFloat(double value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime& value);

private:
    friend class TDataSet;
    TField(TDataSet* owner, int index, const TFieldDef& def);
    TDataSet* owner_;
    int index_;
    TFieldDef def_;
};

class TDataSetPrivate;

namespace detail {
// The records of a table file as the file holds them, shared by the rows
// (of every open of the file) that still refer to them. A value is decoded
// from its record when it is asked for.
class RecordStore {
public:
    virtual ~RecordStore() = default;
    virtual int fieldCount() const = 0;
    // The value of a field of a record of this store.
    virtual QVariant value(const char* record, int field) const = 0;
    // The value of a number field (integer: ftSmallint, ftInteger,
    // ftAutoInc; real: ftFloat, ftCurrency) as value() gives it, without a
    // QVariant: false when the store does not read the field this way.
    virtual bool numberValue(const char* record, int field, double& out, bool& null) const
    {
        (void)record, (void)field, (void)out, (void)null;
        return false;
    }
    // The length of a record when two records of stores of one layout
    // (sameLayout) hold equal values if their bytes are equal; 0 when
    // records are not compared by their bytes.
    virtual int recordBytes() const { return 0; }
    // True when this store decodes a record as the other one does.
    virtual bool sameLayout(const RecordStore& other) const
    {
        (void)other;
        return false;
    }
};

// One row as a dataset holds it (for the back ends). A row read from a
// table file may be held as its record instead of its values (record set,
// values empty): it reads its values from the record until it is decoded,
// which it is when it is changed or its values are asked for by address.
struct DataRow {
    mutable std::vector<QVariant> values;  // one per field, once decoded
    qint64 id = 0;                         // back-end row identity (record number, rowid)
    mutable const char* record = nullptr;  // in store, while the row is not decoded
    mutable std::shared_ptr<const RecordStore> store;

    bool isRecord() const { return record != nullptr; }
    // The value of field f (decoded from the record when the row is one).
    QVariant value(int f) const { return record ? store->value(record, f) : values[size_t(f)]; }
    // The same by reference: the row's own value, or scratch filled from
    // the record.
    const QVariant& valueRef(int f, QVariant& scratch) const
    {
        if (!record) return values[size_t(f)];
        scratch = store->value(record, f);
        return scratch;
    }
    // Decodes a row held as its record into its values and lets the
    // record go; gives the values.
    std::vector<QVariant>& decode() const
    {
        if (record) {
            values = allValues();
            record = nullptr;
            store.reset();
        }
        return values;
    }
    // Every value, decoded or not, without changing the row.
    std::vector<QVariant> allValues() const
    {
        if (!record) return values;
        std::vector<QVariant> out(size_t(store->fieldCount()));
        for (size_t i = 0; i < out.size(); ++i) out[i] = store->value(record, int(i));
        return out;
    }
};
}  // namespace detail

// The common dataset. Back ends derive from it; callers normally hold a
// TDataSet& and need not know which back end stands behind it.
//
// A dataset holds its rows in memory, an order of them by the current
// index, a range (the slice of that order the master link and an applied
// range leave visible), a cursor and a rows version. These invariants hold
// whenever no operation of the dataset is under way; the test build (assert
// enabled) checks them all after every post, delete, emptying, new link or
// index, Open and Refresh, and after a change of the range alone
// (ApplyRange, CancelRange, a master's move) those the range change can
// break (all of them when the rows changed since their last check), and
// names the one broken:
//   1. A closed dataset is dsInactive and holds no rows; an open one is in
//      any other state.
//   2. The order holds every stored row exactly once; each row has one
//      value per field and an id no other row of the dataset has.
//   3. The order is the current index's: rows by their key fields (each
//      ascending or descending, case as the index says), rows of equal keys
//      by id.
//   4. The range is [lo, hi) with 0 <= lo <= hi <= rows, and is exactly the
//      slice the master's link values and the applied range's keys give.
//   5. The cursor is on a row of the range; without rows in the range it
//      is nowhere, with Eof and Bof.
//   6. dsEdit edits a stored row through a buffer of one value per field;
//      dsInsert has such a buffer and no row; other states edit no row.
//   7. The rows version is a number the process gave out, and while it
//      stays the same, so do the rows, their values, their order and the
//      range (what RowsVersion promises its callers).
class TDataSet {
public:
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // ---- Opening --------------------------------------------------------
    void Open();
    void Close();
    bool Active() const;
    void SetActive(bool active);
    TDataSetState State() const;

    // ---- Fields ---------------------------------------------------------
    int FieldCount() const;
    TField& Fields(int index) const;
    TField* FindField(const QString& name) const;    // case-insensitive; nullptr
    TField& FieldByName(const QString& name) const;  // throws when missing
    QStringList FieldNames() const;
    std::vector<TFieldDef> FieldDefs() const;
    // Field definitions used by CreateTable (and by an in-memory dataset).
    void SetFieldDefs(const std::vector<TFieldDef>& defs);
    int RecordSize() const;  // sum of the fields' DataSize

    // ---- Navigation -----------------------------------------------------
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);  // rows actually moved (negative backwards)
    bool Eof() const;          // a Next ran past the last row, or no rows
    bool Bof() const;          // a Prior ran past the first row, or no rows
    bool IsEmpty() const;      // no rows (in the range when one is applied)
    int RecordCount() const;   // rows (in the range when one is applied)
    int RecNo() const;         // 1-based position in the current order; 0 without rows
    // Moves to the 1-based position in the current order (within the range)
    // as First followed by MoveBy(recNo - 1) does, in one step: a position
    // past the last row leaves the cursor on the last row with Eof, one
    // before the first on the first row with Bof.
    void SetRecNo(int recNo);
    // A number that changes with every change of the rows, of their order or
    // of the range (Open, Close, Post, Delete, EmptyTable, a new index, a
    // range applied or cancelled): what a caller derived from the rows (an
    // index of them) still holds while the number is the one it was derived
    // at. Numbers are never reused within the process, so another dataset
    // (even one at the same address) never shows a number this one showed.
    // Moving the cursor and editing the buffer before Post keep the number.
    quint64 RowsVersion() const;
    // The stored values of the row at a 0-based position of the current
    // order within the range (0 is the row First moves to), one per field in
    // Fields() order, by reference; nullptr when no row is there. Reading
    // them leaves the cursor where it is. They stay valid while RowsVersion()
    // gives the same number and the dataset is not destroyed, whatever the
    // cursor does: a caller that derived an index of the rows may keep them
    // in it beside the number.
    const QVariant* RowValues(int position) const;
    // The value of one field of the row at that position, by copy (null
    // when no row is there): a table read from its file holds its rows as
    // records, and RowValues decodes the whole row to keep it.
    QVariant RowValue(int position, int field) const;

    // A bookmark names a row and survives re-ordering, ranges and edits of
    // other rows; 0 is no bookmark.
    using TBookmark = qint64;
    TBookmark GetBookmark() const;
    // Moves to the row; false (cursor unchanged) when the row is gone or
    // outside the applied range.
    bool GotoBookmark(TBookmark bookmark);
    bool BookmarkValid(TBookmark bookmark) const;

    // Sequential search of the rows in the current order, from the first:
    // fields ";"-separated, one value per field; loCaseInsensitive compares
    // text without case, loPartialKey accepts a text that starts with the
    // value. Moves to the row found; false (cursor unchanged) when none.
    enum TLocateOption : int { loCaseInsensitive = 1, loPartialKey = 2 };
    bool Locate(const QString& fields, const QVariantList& values, int options = 0);
    QVariant Lookup(const QString& keyFields, const QVariantList& keyValues, const QString& resultField);

    // ---- Indexes --------------------------------------------------------
    // The current index as a field list ("ODDELENI;DILEC;POROST;ID"); "" is
    // the primary index of a Paradox table and the natural row order
    // elsewhere. Setting it re-sorts the rows and keeps the current row.
    QString IndexFieldNames() const;
    void SetIndexFieldNames(const QString& fields);
    // Selects an index by name from IndexDefs ("" = primary / natural order).
    QString IndexName() const;
    void SetIndexName(const QString& name);
    std::vector<TIndexDef> IndexDefs() const;
    QStringList IndexNames() const;
    // The fields of the current index, in key order.
    QStringList IndexFields() const;
    // Adds an index definition. A Paradox table keeps it while it is open;
    // an SQLite dataset keeps it as a client-side index.
    virtual void AddIndex(
        const QString& name, const QString& fields, int options = 0, const QString& descFields = QString());

    // ---- Key search (on the current index) --------------------------------
    // SetKey clears the key buffer and enters dsSetKey; EditKey keeps it.
    // Assign key fields with FieldByName(...).SetAsString(...) etc.; the key
    // is made of the leading index fields that were assigned (a partial key
    // when fewer than all).
    void SetKey();
    void EditKey();
    // Exact search: moves to the first row whose key equals the key buffer;
    // false (cursor unchanged) when none. Leaves dsSetKey.
    bool GotoKey();
    // Nearest search: moves to the first row whose key is at or after the
    // key buffer; to the end (Eof, last row current) when none. Leaves dsSetKey.
    void GotoNearest();
    // The same with the values given in index-field order.
    bool FindKey(const QVariantList& keyValues);
    void FindNearest(const QVariantList& keyValues);
    // In dsSetKey: the edited key excludes equal rows (range start: rows
    // after it; range end: rows before it). Default false (inclusive).
    bool KeyExclusive() const;
    void SetKeyExclusive(bool exclusive);

    // ---- Ranges (on the current index) -----------------------------------
    void SetRangeStart();   // clears the range-start key, enters dsSetKey
    void SetRangeEnd();     // clears the range-end key, enters dsSetKey
    void EditRangeStart();  // keeps the values
    void EditRangeEnd();
    // Restricts the rows to those between the two keys (a partial key
    // compares only its leading fields) and moves to the first of them.
    void ApplyRange();
    void SetRange(const QVariantList& startValues, const QVariantList& endValues);
    // Drops the range and moves to the first row.
    void CancelRange();
    bool RangeApplied() const;

    // ---- Editing ----------------------------------------------------------
    void Edit();        // dsBrowse -> dsEdit on the current row
    void Insert();      // new empty row, dsInsert
    void Append();      // the same; the row sorts by its key on Post
    void Post();        // writes the row to the back end, dsBrowse
    void Cancel();      // drops the edit or insert, dsBrowse
    void Delete();      // deletes the current row; the next becomes current
    void EmptyTable();  // deletes every row of the table
    bool CanModify() const;

    // ---- Table operations -------------------------------------------------
    // Creates the table from FieldDefs() and the primary index (the leading
    // fields of the first ixPrimary entry of the given definitions, or none);
    // an existing table of that name is replaced. The dataset stays closed.
    virtual void CreateTable(const std::vector<TIndexDef>& indexDefs = {});
    virtual void DeleteTable();

    // Name of the table (file name for Paradox and dBase; the table the
    // statement reads for SQLite).
    virtual QString TableName() const;
    virtual void SetTableName(const QString& name);

    // ---- Master/detail link -----------------------------------------------
    // A detail dataset shows only the rows whose leading fields of its
    // current index equal the master's MasterFields ("ID", or "ODD;DIL")
    // on the master's current row, and follows the master as it moves,
    // posts, changes its rows or closes: the detail then stands on the first
    // of the rows it now shows. A master without a current row (closed,
    // empty, or inserting a row whose fields are still null) leaves the
    // detail empty. A detail may itself be the master of others, any number
    // of levels deep. A row inserted into a detail gets the master's values
    // in its link fields. An applied range narrows what the link shows.
    // The master must outlive neither more nor less than its details: either
    // may be destroyed first, which drops the link. A link that would make a
    // cycle is refused (EDatabaseError); so is, on Open or when the index
    // changes, a detail index with fewer fields than MasterFields.
    TDataSet* MasterSource() const;
    void SetMasterSource(TDataSet* master);  // nullptr drops the link
    QString MasterFields() const;
    void SetMasterFields(const QString& fields);

    // ---- Events -------------------------------------------------------------
    // Each event has one handler, set by its Set… function (an empty function
    // clears it; setting one replaces the one before), and any number of
    // listeners, added by AddListener. The handler runs first, then the
    // listeners in the order they were added; all run on the dataset they
    // belong to. An exception from a Before handler or listener stops the
    // operation: nothing is written or changed (BeforePost: the dataset stays
    // in dsEdit/dsInsert with its buffer), those after it do not run, and the
    // exception reaches the caller. While an event runs, a handler may
    // replace or clear itself, and any listener may be removed: one removed
    // before its turn does not run; one added does not run until the next
    // event.
    using TDataSetNotifyEvent = std::function<void(TDataSet&)>;
    enum class TDataSetEvent {
        BeforeEdit,
        AfterEdit,
        BeforeInsert,
        AfterInsert,
        BeforePost,
        AfterPost,
        BeforeDelete,
        AfterDelete
    };
    void SetBeforeEdit(TDataSetNotifyEvent handler);
    void SetAfterEdit(TDataSetNotifyEvent handler);
    void SetBeforeInsert(TDataSetNotifyEvent handler);
    void SetAfterInsert(TDataSetNotifyEvent handler);
    void SetBeforePost(TDataSetNotifyEvent handler);
    void SetAfterPost(TDataSetNotifyEvent handler);
    void SetBeforeDelete(TDataSetNotifyEvent handler);
    void SetAfterDelete(TDataSetNotifyEvent handler);
    // Names a listener for RemoveListener; 0 is none. Ids are not reused by
    // the dataset.
    using TListenerId = quint64;
    // Adds a listener to the event; returns its id (0, adding nothing, for
    // an empty function). The dataset keeps a copy of the function.
    TListenerId AddListener(TDataSetEvent event, TDataSetNotifyEvent listener);
    // Removes the listener; false when the dataset has none of that id.
    bool RemoveListener(TListenerId id);
    // Runs the event's handler and listeners as the operation would, for a
    // caller that writes the dataset's source past the dataset (a row
    // written by a statement of its own still shows itself to whoever
    // listens on the table). The dataset's own rows, state and buffers are
    // not the written row's; an exception from a handler reaches the caller.
    void AnnounceEvent(TDataSetEvent event);

    // ---- Sharing a table between datasets ------------------------------------
    // Re-reads the rows from the source and keeps the current row when it is
    // still there (else the row now at its position). Posts in dsEdit/dsInsert
    // first. A Paradox table opened by several TTable objects of this process
    // re-reads by itself on the next move, search or edit after another of
    // them wrote to it; changes made by other processes are read by Refresh
    // (and, before a write, always: a write never overwrites rows it has not
    // read).
    void Refresh();
    // Makes every posted change durable on disk (the file is synced).
    void FlushBuffers();

protected:
    TDataSet();

    // ---- Back-end hooks ---------------------------------------------------
    using Row = detail::DataRow;
    // Opens the source: fills the field definitions, the rows and, when the
    // source has one, the primary index field list.
    virtual void DoOpen(std::vector<TFieldDef>& fields, std::vector<Row>& rows, QString& primaryIndexFields)
        = 0;
    virtual void DoClose() { }
    // Writes a posted row: an update of the row with row.id, or an insert
    // (inserted true) that sets row.id (and may fill values the source
    // assigns, such as auto-increment fields).
    virtual void DoPost(Row& row, bool inserted) = 0;
    virtual void DoDelete(const Row& row) = 0;
    virtual void DoEmpty() = 0;
    virtual bool DoCanModify() const { return true; }
    virtual void DoCreateTable(const std::vector<TFieldDef>& fields, const QStringList& primaryKey);
    virtual void DoDeleteTable();
    // Puts the row into the held rows of the open dataset (replacing the
    // row of the same id, else adding it) at its place in the current order;
    // the current row stays current (Eof and Bof as they were). For a back
    // end that learnt of one changed row of its source.
    void PutRow(Row row);
    // Drops the held row of that id (nothing when there is none); the
    // current row stays current unless it is the one dropped (then the row
    // now at its position is).
    void DropRow(qint64 id);
    // Re-reads the rows of the open source (same fields) for Refresh; row
    // ids of a source whose ids are not stable (DoStableRowIds false) are
    // fresh ones, never given before; the layer then gives the rows that
    // are unchanged their old ids back. The default throws.
    virtual void DoReload(std::vector<Row>& rows);
    virtual bool DoStableRowIds() const { return true; }
    // Whether the source was written by someone else since this dataset
    // last read or wrote it: beforeWrite true asks before a write (may cost
    // a look at the file), false on a move (must be cheap).
    virtual bool DoSourceChanged(bool beforeWrite) const;
    virtual void DoFlush() { }
    // The rows in primary-index order, for back ends that must rewrite the
    // whole file after a change.
    std::vector<const Row*> AllRowsInPrimaryOrder() const;
    // The rows in no particular order (without the sort).
    std::vector<const Row*> AllRows() const;
    QStringList PrimaryIndexFieldList() const;
    void CheckInactive(const char* operation) const;

private:
    friend class TField;
    friend class TDataSetPrivate;
    std::unique_ptr<TDataSetPrivate> d;
};

// ---- Paradox and dBase tables ---------------------------------------------

// A table file: Paradox ".DB" or dBase ".DBF", chosen by the file's
// extension (a name without one means Paradox, like the table engine's
// default table type). DatabaseName is the folder; the table is found in it
// case-insensitively (".db" and ".DB" alike).
class TTable : public TDataSet {
public:
    enum class TTableType { ttDefault, ttParadox, ttDBase };

    TTable();
    ~TTable() override;

    QString DatabaseName() const;
    void SetDatabaseName(const QString& folder);
    QString TableName() const override;
    void SetTableName(const QString& name) override;
    TTableType TableType() const;
    void SetTableType(TTableType type);
    // The resolved path of the table file (existing or to be created).
    QString FilePath() const;

    // Read-only: editing throws; the file is opened for reading only.
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    // Exclusive: no other dataset (in this or another process) may have the
    // table open while this one does; opening fails when one has.
    bool Exclusive() const;
    void SetExclusive(bool exclusive);

    // Code page of the table's text when the file does not name one:
    // Paradox tables name theirs in the header, dBase tables in a ".cpg"
    // file or the language-driver byte; "CP1250" unless set.
    QString DefaultCodePage() const;
    void SetDefaultCodePage(const QString& codepage);
    // The code page in force for the open table.
    QString CodePage() const;

    void CreateTable(const std::vector<TIndexDef>& indexDefs = {}) override;

    // Changes the columns of the closed Paradox table: the table gets the
    // given fields in that order; a field named as an existing one (case
    // aside) keeps its values, converted to the new type and size (a longer
    // text field widens it, a shorter one cuts its texts), a new name adds
    // an empty column, and an existing field left out is dropped. The
    // primary key (its leading fields) must stay the same fields of the
    // same types. Nobody else may have the table open (it is opened
    // exclusively). The rows are written to a new file in the same folder
    // that then replaces the table (and its primary index); the password
    // and code page are kept. Any failure (an open table, a value the new
    // type cannot hold, a full disk) throws EDatabaseError and leaves the
    // table as it was. Memo and BLOB tables and dBase tables are refused.
    void RestructureTable(const std::vector<TFieldDef>& fields);

protected:
    void DoOpen(std::vector<TFieldDef>& fields, std::vector<Row>& rows, QString& primaryIndexFields) override;
    void DoReload(std::vector<Row>& rows) override;
    bool DoStableRowIds() const override;
    bool DoSourceChanged(bool beforeWrite) const override;
    void DoFlush() override;
    void DoClose() override;
    void DoPost(Row& row, bool inserted) override;
    void DoDelete(const Row& row) override;
    void DoEmpty() override;
    bool DoCanModify() const override;
    void DoCreateTable(const std::vector<TFieldDef>& fields, const QStringList& primaryKey) override;
    void DoDeleteTable() override;

private:
    // The password the open table was read with ("" for a plain table).
    QString OpenPassword() const;
    bool HasBlobFields() const;

    // The file, its lock and sharing; the format's work goes to a back end
    // (the Paradox or the dBase class, chosen on Open).
    struct Impl;
    std::unique_ptr<Impl> t;
};

// The session's table password list. Encrypted Paradox tables are opened
// with the first password of the list that fits; a table that needs one and
// finds none fails to open.
namespace Session {
void AddPassword(const QString& password);
void RemovePassword(const QString& password);
void RemoveAllPasswords();
QStringList Passwords();
}  // namespace Session

// ---- SQLite ---------------------------------------------------------------

class TSqlConnectionPrivate;

// A connection to one SQLite database file.
class TSqlConnection {
public:
    TSqlConnection();
    explicit TSqlConnection(const QString& databasePath);
    ~TSqlConnection();
    TSqlConnection(const TSqlConnection&) = delete;
    TSqlConnection& operator=(const TSqlConnection&) = delete;

    QString DatabaseName() const;
    void SetDatabaseName(const QString& path);  // resolved case-insensitively
    // Opens the file (created when missing unless read-only).
    void Open();
    void Close();
    bool Connected() const;
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);

    // Runs one statement with bound parameters ("?" or ":name" placeholders,
    // values in order); the rows changed. Values are never pasted into the
    // statement's text.
    int ExecSQL(const QString& sql, const QVariantList& params = {});
    // The first column of the first row of a query; null when no row.
    QVariant ExecSQLScalar(const QString& sql, const QVariantList& params = {});
    QStringList TableNames() const;

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // The raw handle (sqlite3*), for the layer itself.
    void* Handle() const;
    // The statement prepared once for the connection and kept until it
    // closes (the raw sqlite3_stmt*, for the layer itself): reset, its
    // bindings cleared. The caller resets it again when done with it, so
    // that it holds no read open. Throws EDatabaseError when the statement
    // cannot be prepared.
    void* CachedStatement(const QString& sql);

private:
    std::unique_ptr<TSqlConnectionPrivate> c;
};

class TQueryPrivate;

// A query over an SQLite connection, read whole into memory on Open (within
// the bounds MaxRows and MaxBytes). A
// query of the form "select * from T [where ...] [order by ...]" is
// updatable: Edit/Insert/Append/Post/Delete write the row to table T by its
// rowid with bound parameters. Other queries are read-only.
class TQuery : public TDataSet {
public:
    TQuery();
    explicit TQuery(TSqlConnection* connection);
    ~TQuery() override;

    TSqlConnection* Connection() const;
    void SetConnection(TSqlConnection* connection);
    // The statement; the query must be closed to change it.
    QString SQL() const;
    void SetSQL(const QString& sql);
    // Values bound to the statement's "?" / ":name" placeholders, in order.
    QVariantList Params() const;
    void SetParams(const QVariantList& params);
    // Runs the statement without opening a result (INSERT, DELETE ...);
    // the rows changed.
    int ExecSQL();

    // Bounds on what Open reads into memory: a result with more rows than
    // MaxRows (0 = no bound, the default), or whose values take more than
    // about MaxBytes (512 MiB unless set; 0 = no bound), fails to open with
    // EDatabaseError instead of growing without end (a recursive view never
    // stops giving rows). Set them while the query is closed.
    qint64 MaxRows() const;
    void SetMaxRows(qint64 rows);
    qint64 MaxBytes() const;
    void SetMaxBytes(qint64 bytes);

    // The table written by Post/Delete ("" for a read-only query). Writing
    // the name only remembers it; the statement is not changed.
    QString TableName() const override;
    void SetTableName(const QString& name) override;
    bool Updatable() const;

    // Reads the row of the updatable query's table with that rowid again,
    // as the query's statement shows it: a row it shows is put into the
    // query's rows (added, or replacing the one held), a row it does not
    // show (gone, or outside the statement's condition) is dropped from
    // them. The current row stays current. For a caller that wrote that row
    // with statements of its own; the query's other rows are not read.
    // Throws EDatabaseError for a query that is not open or not updatable.
    void RefreshRow(TBookmark rowid);

    // EmptyTable deletes every row of the updatable query's table with one
    // statement and keeps the query open (now empty).
    // CreateTable makes the query an in-memory dataset: open, empty, with
    // FieldDefs() and the given indexes (the first one current); rows posted
    // to it stay in memory and nothing is written to the database. Closing
    // it drops the rows. DeleteTable is refused (EDatabaseError).
    void CreateTable(const std::vector<TIndexDef>& indexDefs = {}) override;
    bool InMemory() const;

protected:
    void DoOpen(std::vector<TFieldDef>& fields, std::vector<Row>& rows, QString& primaryIndexFields) override;
    void DoPost(Row& row, bool inserted) override;
    void DoDelete(const Row& row) override;
    void DoEmpty() override;
    bool DoCanModify() const override;

private:
    std::unique_ptr<TQueryPrivate> q;
};

}  // namespace dx::tables
