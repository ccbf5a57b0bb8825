#pragma once
// Saving a compartment, the same for every storage: which records are
// written in which order, which rows go, which identities new rows give
// their records, and what is put back when a save fails. A storage supplies
// only its row access (TPlanRowSink); the saver decides everything else.
//
// Order: a record's row before the rows below it; the children of a record
// level by level in the order of the level table (levels.h: a stand's
// category overlaps, special statuses, non-forest land, other land, other
// areas, then its stand groups; a storey's afforestation, then its species).
// Before a storey's species are written, their areas are recomputed from
// their shares (a stored species whose area changed is written again) and
// they are ordered by share (ZAST, greatest first, equal shares keeping
// their order), so that new species rows follow their shares.
//
// Identities (forest/element/forestelement.h): a record written to a new
// row takes the row's ID as RId and its parent's row ID as Vazba; a damage
// row has no ID, so its record takes RId 0 and the species' RId as Vazba.
// The row writer sets Puvodni_oznaceni to the designation written, so the
// record counts as stored and its row is found again by the next save.
// A new damage record of kind and degree 0 (no damage, which the builder
// does not read) gets no row and stays new.
//
// Deletions: the rows of the records in the deletion sets of the
// compartment's subtree go first, each with every row below it, the
// compartment's own deleted sub-compartments first, then level by level
// down. A deleted special status makes its stand count as edited (the
// stand's list of statuses is written again).
//
// Rewriting: a stored record is written when it is edited, a stand also
// when one of its special statuses is new or edited, and a record of a level
// the sink asks for (RewritesWhenBelowChanged) also when anything below it
// changed. A stored record with something to save (its own edits or
// records below it that are edited, new or deleted) whose row cannot be
// located stops the whole save: nothing is written (EPlanRowNotFound, or
// DeletedRowNotFound from the deletion pass).
//
// Failure: the whole save runs between the sink's Begin and Commit. On any
// failure the sink rolls back and every record of the compartment gets back
// its RId, Vazba, Puvodni_oznaceni and edited flag; the deletion sets are
// emptied (their records freed) only once the save is committed.
//
// Success: once committed, every record written or appended counts as
// stored: not edited, not new (a row that holds no designation leaves it an
// empty one), and the deletion sets processed, as well as those of appended
// records (whose deleted records never had a row), are emptied. A saved
// compartment has nothing left to save, and saving it again writes nothing.
// The passes alone leave the marks to their caller.
#include "forest/storage/plan/levels.h"
#include "platform/errors/exception.h"

#include <QtGlobal>

#include <array>
#include <vector>

class TLesniPrvek;
class TLesniMnozina;
class TOddeleni;

// The identity of a row: its ID and its parent row's ID.
struct TPlanRowIdentity {
    qint32 id = -1;
    qint32 vazba = -1;
};

// How many rows of each level a save appends (indexed by TPlanLevel).
using TPlanNewRows = std::array<int, static_cast<size_t>(TPlanLevel::Count)>;

// Points of a save a storage may show progress at (a status line).
enum class TPlanSaveMark {
    BeforeNew,  // a new record's row is about to be appended
    Written,    // the new record's own row is written, nothing below it yet
    AfterNew,   // the new record and everything below it are written
};

// The row access of one storage format. The saver calls it on the rows of
// one compartment, always with the parent's row current (the compartment's
// parent is the unit header row, which the sink keeps current itself).
class TPlanRowSink {
public:
    virtual ~TPlanRowSink() = default;

    // Starts the save: a transaction or a write batch. The compartment is the
    // one about to be saved (a sink may note state of its own to put back).
    // Throws when nothing can be written; nothing is changed then.
    virtual void Begin(TOddeleni& compartment) = 0;
    // Makes everything written since Begin permanent, all of it or nothing;
    // throws when that fails (the saver rolls back then).
    virtual void Commit() = 0;
    // Undoes everything since Begin and puts back the sink's own state of
    // the records; must not throw.
    virtual void Rollback() noexcept = 0;

    // Makes the record's row current: true when found. A record without a
    // row (RId -1) is not found, except where the level's rows have no ID
    // (damage: by the species row and kind).
    virtual bool Locate(TLesniPrvek& record) = 0;
    // Writes the record's values into its current row (the row writer of
    // the format) and sets its Puvodni_oznaceni; throws when that fails.
    virtual void Write(TLesniPrvek& record) = 0;
    // Appends a row for the record under its parent's current row (the
    // compartment: under the unit header row) and leaves it current; the
    // new row's ID and parent ID (a damage row: any ID). Throws when no row
    // can be added.
    virtual TPlanRowIdentity Append(TLesniPrvek& record) = 0;
    // Deletes the record's current row with every row below it.
    virtual void Delete(TLesniPrvek& record) = 0;

    // Adds the new record's row, whole, under its parent's row (parent:
    // nullptr for the compartment, whose parent is the unit header row),
    // gives the record its identity (PlanTakeIdentity) and its
    // Puvodni_oznaceni, and answers the row's identity. Throws when the row
    // cannot be added or written. The default makes the parent's row current
    // again (Locate), then Append, PlanTakeIdentity and Write; a sink that
    // writes a row in one step overrides it.
    virtual TPlanRowIdentity Insert(TLesniPrvek& record, TLesniPrvek* parent);
    // Called once after Begin, before anything is written: how many rows of
    // each level the save will append (exactly), so that a sink can take
    // their identities in one block. Nothing by default.
    virtual void Expect(const TPlanNewRows&) { }

    // True when a record of the level is written again whenever anything
    // below it changed (its row carries values of what is below).
    virtual bool RewritesWhenBelowChanged(TPlanLevel) const { return false; }
    // Progress of the save of new records; nothing by default.
    virtual void Mark(TPlanSaveMark, TLesniPrvek&) { }
};

// Raised (and the save rolled back) when a stored record that has something
// to save cannot be found among its parent's rows: deleted by another
// program since it was read, or read with a damaged ID. Its message names
// the record.
class EPlanRowNotFound : public Exception {
public:
    using Exception::Exception;
};

enum class TPlanSaveResult {
    Saved,
    // The compartment's row was not found (the user was told): nothing
    // written.
    CompartmentNotFound,
    // A deleted record's stored row was not found: nothing written.
    DeletedRowNotFound,
};

class TPlanSaver {
public:
    explicit TPlanSaver(TPlanRowSink& sink) : m_sink(sink) { }

    // The whole save between Begin and Commit: a compartment never stored
    // (RId -1) that was made in memory (Puvodni_oznaceni the new-record
    // marker or "-1") is appended with everything below it (one with RId -1
    // that carries any other designation was read from a damaged row: the
    // user is told, CompartmentNotFound, nothing written); otherwise its row is
    // located, the deletion pass runs and the re-save pass follows. Saved
    // when committed (the processed deletion sets are emptied then); any
    // other result, and any exception (rethrown), after the sink rolled back
    // and the identities were put back.
    TPlanSaveResult Save(TOddeleni& compartment);
    // Appends the compartment with everything below it between Begin and
    // Commit, whatever its RId; throws (after rolling back) on failure.
    void SaveNew(TOddeleni& compartment);

    // ---- The passes alone, for a caller that runs its own transaction ----
    // Deletion pass. True when the compartment has nothing deleted below it,
    // or when every deleted record's row was deleted or never existed;
    // false when the compartment's row or a deleted record's row could not
    // be located (a damage or afforestation row that cannot be located does
    // not count). A live record with deletions below it whose row cannot be
    // located is reported ("Nemužu nastavit ...") and makes it false. The deletion
    // sets passed are appended to processedSets; the caller frees their
    // records once the deletions are committed.
    bool DeletePass(TOddeleni& compartment, std::vector<TLesniMnozina*>& processedSets);
    // Re-save pass: a compartment never stored is appended whole; otherwise
    // its row is located (not found: the user is told, CompartmentNotFound,
    // nothing written) and the edited records are rewritten, the new ones
    // appended below their parents. Throws EPlanRowNotFound when a record
    // with something to save has no row.
    TPlanSaveResult ResavePass(TOddeleni& compartment);
    // Appends the compartment and everything below it under the unit header
    // row.
    void AppendPass(TOddeleni& compartment);

private:
    void SaveNewRecord(TLesniPrvek& record, TLesniPrvek* parent);
    void Resave(TLesniPrvek& record, TLesniPrvek* parent);
    bool DeleteBelow(TLesniPrvek& record, std::vector<TLesniMnozina*>& processed);
    void Reselect(TLesniPrvek& parent);
    TPlanNewRows CountNewRows(TOddeleni& compartment, bool appendWhole);
    template <class Body> auto InTransaction(TOddeleni& compartment, Body body);
    void MarkStored();

    TPlanRowSink& m_sink;
    // Written or appended since Begin; deletion sets of appended records.
    std::vector<TLesniPrvek*> m_stored;
    std::vector<TLesniMnozina*> m_neverStored;
};

// Gives a record written to a new row its identity: the row's ID and
// parent ID; a damage row has no ID, so its record takes RId 0 and its
// parent's RId (without a parent: the row's parent ID) as Vazba.
void PlanTakeIdentity(TLesniPrvek& record, const TPlanRowIdentity& row, TLesniPrvek* parent);

// A record as the messages of a save name it: a compartment by its number
// ("oddělení 7"), any other record by its full designation (CeleOznaceni).
QString PlanRecordLabel(TLesniPrvek& record);

// The live children of a record of the level at childLevel, and its deletion
// set of them; nullptr when the record has no such children. Reading a
// deletion set makes it: look only where MaSmazany() is true.
TLesniMnozina* PlanChildren(TLesniPrvek& record, TPlanLevel childLevel);
TLesniMnozina* PlanDeleted(TLesniPrvek& record, TPlanLevel childLevel);
