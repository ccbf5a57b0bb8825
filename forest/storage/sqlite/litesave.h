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

#include <vector>

class TFOVR98VCL;
class TOddeleni;
class TLesniMnozina;

// The whole save in one transaction (see above). True when the compartment
// was saved; false when it was not (its row could not be located, a deleted
// record's row could not be found, or a write failed): the database and the
// records' row identities are then as before, and the user was told why
// (a row that cannot be located by the locating, a failure by a message
// "Oddělení N nebylo uloženo, databáze zůstala beze změny: ...").
// The plan queries are re-read afterwards either way; the compartment query
// is put back on the row it stood on before the save (by its ID), so a walk
// over the unit that saves as it goes is not sent back to the first row.
bool UlozOddeleniLite(TOddeleni& compartment, TFOVR98VCL& m, TVcetneBarev barvy);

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
bool SmazPresunDoSmazOddeleniVCL(TFOVR98VCL& m, TOddeleni& compartment,
                                 std::vector<TLesniMnozina*>& processedSets);
// Re-save pass: a compartment never stored (RId -1) is written whole;
// otherwise edited records are rewritten and new ones appended below their
// located parents. False only when the compartment's row cannot be located
// (with a message); nothing is written then.
bool ResaveOddeleniDB98VCL(TOddeleni& compartment, TFOVR98VCL& m, TVcetneBarev barvy);
// Appends the compartment and its whole subtree under the current unit
// header row; every record takes over its new row's identity. A storey's
// species are ordered by share first.
void SaveOddeleniDB98VCL(TOddeleni& compartment, TFOVR98VCL& m, TVcetneBarev barvy);
