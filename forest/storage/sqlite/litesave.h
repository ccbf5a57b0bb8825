#pragma once
// Saving a compartment to the SQLite plan database (litemodule.h).
//
// UlozOddeleniLite is the save the unit data set calls: the deletion pass
// (rows of the records the user deleted go, with everything below them),
// then the re-save pass (rows of edited records are rewritten in place, new
// records get rows), all in one transaction. A failure anywhere rolls the
// database back to what it was before the save, puts the records' row
// identities back as they were, and is reported to the user; nothing is
// half written. A process killed during the save leaves the database as it
// was before that save (SQLite's journal).
//
// What is written in which order, the identities new rows give their
// records, the deletions and what a failure puts back are the plan saver's
// (forest/storage/plan/saver.h); this storage gives it its row access
// (TLiteRowSink, literows.h). A record written to a new row takes over the
// row's ID and link (RId, Vazba) and its designation as written
// (Puvodni_oznaceni), so the next save of the same records updates those
// rows instead of adding rows again; a damage row has no ID and is found
// again by its species row and kind. A storey's species are written in the
// order of their shares. The deletion sets are freed only once the save is
// committed.
#include "forest/element/forestelement.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TFOVR98VCL;
struct TLiteWrittenCells;
class TOddeleni;
class TLesniMnozina;
namespace dx::tables {
class TSqlConnection;
}

// The stored state of one compartment: a digest (SHA-1) of its row in
// Oddeleni and of every plan row below it (sub-compartments down to damage
// and afforestation), each row with all its columns. Two digests of the same
// compartment are equal when no row of it was added, removed or changed in
// between. The statements are prepared on first use and kept; a table the
// database lacks adds nothing.
class TLiteCompartmentDigest {
public:
    // plan: the open plan connection (not owned; it must outlive this).
    explicit TLiteCompartmentDigest(dx::tables::TSqlConnection& plan);
    ~TLiteCompartmentDigest();
    TLiteCompartmentDigest(const TLiteCompartmentDigest&) = delete;
    TLiteCompartmentDigest& operator=(const TLiteCompartmentDigest&) = delete;

    // The digest of the compartment rows with that ID and everything below
    // them; empty when no compartment row has that ID. Throws Exception when
    // a row cannot be read.
    QByteArray Of(qint64 compartmentId);
    // The database's change state: another connection's commits (PRAGMA
    // data_version) and this connection's count of changed rows.
    struct TMark {
        qint64 dataVersion = -1;
        qint64 changes = -1;
        bool operator==(const TMark&) const = default;
    };
    // The state now; nullopt when it cannot be told.
    std::optional<TMark> MarkNow();
    // Notes, for Unchanged, that the compartment's rows gave that digest
    // when they were read after `before` was taken. Noted only when the
    // state is still `before`: a commit that came between the reads may
    // already be in the digest or not, so such a digest settles nothing.
    // Of notes what it answers the same way.
    void Note(qint64 compartmentId, const QByteArray& digest, const std::optional<TMark>& before);
    // True when the compartment's rows must still give that digest without
    // reading them: it was noted for the compartment last, and since then
    // no other connection committed to the database (PRAGMA data_version)
    // and this connection changed no row (its count of changes). False
    // when that cannot be told; the rows must be read then.
    bool Unchanged(qint64 compartmentId, const QByteArray& digest);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

// What a save checks against another program's changes, and what it hands
// back.
struct TLiteSaveGuard {
    // The digests (not owned); none: nothing is compared or handed back.
    TLiteCompartmentDigest* digest = nullptr;
    // The compartment's digest as it was read; empty: not compared (a new
    // compartment, or one not read through the guard's owner).
    QByteArray expected;
    // Set by a save that was committed: the digest of what it left stored.
    QByteArray saved;
    // The digest of the rows as they were read (they gave `expected`) with
    // the cells a save set; nullopt when they do not settle it. With it, a
    // save that only updated cells hands back the digest of what it left
    // without reading the rows again; without it, or when it answers
    // nullopt, they are read inside the save's transaction.
    std::function<std::optional<QByteArray>(const TLiteWrittenCells&)> carry;
};

// The whole save in one transaction (see above). True when the compartment
// was saved; false when it was not (its row could not be located, a deleted
// record's row could not be found, or a write failed): the database and the
// records' row identities are then as before, and the user was told why
// (a row that cannot be located by the locating, a failure by a message
// "Oddělení N nebylo uloženo, databáze zůstala beze změny: ...").
// After a save that did not go through the plan queries are read again;
// after one that did, only what it added: the compartment query takes in a
// new compartment's row, and a level's query that got new rows reads its
// rows again when next asked for them. Either way the compartment query
// is put back on the row it stood on before the save (by its ID), so a walk
// over the unit that saves as it goes is not sent back to the first row.
//
// The transaction takes the database's write lock at its start. Inside it,
// before anything is written, a stored compartment is refused (nothing
// written, the user told "The record was changed or deleted by another
// user ...") when its ID stands on more than one compartment row, or, with
// a guard that expects a digest, when its rows differ from what was read:
// another program changed or deleted them, and saving would overwrite that
// silently. A new compartment's save shows its progress texts ("V
// UlozOddeleni_DB98 N", "Pred uloz polozky N", "Za uloz polozky N",
// "Pred uloz dilec  N<DIL>", "Pred uloz porost  <stand>", "Za uloz dilec
// ...", "Pred afterInsert N", "Koncim UlozOddeleni_DB98 N") through the
// user-interaction service's progress text, when the compartment belongs
// to a unit.
bool UlozOddeleniLite(
    TOddeleni& compartment, TFOVR98VCL& m, TVcetneBarev barvy, TLiteSaveGuard* guard = nullptr);

// The passes alone, for a caller that runs its own transaction. They throw
// on a failing write (the caller rolls back).
//
// Deletion pass: deletes the rows of the records in the deletion sets of
// the compartment's subtree (each with the rows below it). True when every
// such record's row was deleted or never existed (RId -1). The sets that
// were processed are appended to processedSets; the caller frees their
// records (TLesniMnozina::SmazVsechnyPrvkyVMnozine) once the deletions are
// committed. A deleted special status marks its stand edited, so that the
// re-save rewrites the stand's ZVL_STATUS.
bool SmazPresunDoSmazOddeleniVCL(
    TFOVR98VCL& m, TOddeleni& compartment, std::vector<TLesniMnozina*>& processedSets);
// Re-save pass: a compartment never stored (RId -1) is written whole;
// otherwise edited records are rewritten and new ones appended below their
// located parents. False only when the compartment's row cannot be located
// (with a message); nothing is written then.
bool ResaveOddeleniDB98VCL(TOddeleni& compartment, TFOVR98VCL& m, TVcetneBarev barvy);
// Writes a compartment made in memory in place of the stored compartment of
// the same number (ODD), which goes with everything below it; appended when
// there is none. One transaction: all or nothing. Throws on failure (the
// database is as before).
void ReplaceOddeleniDB98VCL(TOddeleni& compartment, TFOVR98VCL& m, TVcetneBarev barvy);
// Appends the compartment and its whole subtree under the current unit
// header row; every record takes over its new row's identity. A storey's
// species are ordered by share first.
void SaveOddeleniDB98VCL(TOddeleni& compartment, TFOVR98VCL& m, TVcetneBarev barvy);
