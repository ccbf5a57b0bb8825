#pragma once
// The unit header and the compartments of an LHP 160 plan from the lines of
// its cursor (univstarelhp.h).
//
// The lines of one compartment become rows of the plan's levels, which the
// plan builder (plan/builder.h) makes into records as it does for every
// storage: the columns are the entries of the plan's column table that the
// format stores (kPlan160), a row's ID is the number of its first line in
// the file and its VAZBA the ID of its parent row (a damage row has only
// its VAZBA, the line of its species), so the builder's messages about a
// row ("vazba=... id=...") and the table name of its messages about values
// ("LHP160 "<file>" (řádek N)") name the line.
//
// What the rows are made of:
// - Stands are not numbered in the files: within a sub-compartment each
//   owner (kind = D10 div 100, code text = D10 mod 100 followed by D31 x 100)
//   forms one stand, marked a, b, ... in the order the owners are met, with
//   its category (D9) as its one overlap category. A run of lines of one
//   owner and one stand-group mark (D16) is a stand group with one storey of
//   the same mark, below that owner's stand.
// - A storey with an age above 0 gets one species per line (with up to two
//   damage rows, none for a damage kind 0); a storey without age (a
//   clearing) takes only the afforestation slots and the cleaning area of
//   its lines. A storey's proposal areas are the sums over its lines, their
//   urgency that of the last line once the sum is not zero; its
//   afforestation kind that of its last afforestation slot.
// - The lines of a sub-compartment letter that reappears after another
//   sub-compartment are skipped with one message.
// - The fields are given as the file has them; a derived value (an area in
//   hectares, a stock per hectare, a sum) is computed from fields that hold
//   whole numbers, and is the text of a field that does not (so the builder
//   tells it as damaged). The owner fields form the stands by their digits.
//
// The builder then decides repeated rows (a repeated stand group, storey,
// species, afforestation species or damage kind is told and skipped),
// damaged values and the order of children once for all storages. After
// the rows are read the site group of a stand group is the first two
// characters of its forest type, and the shares of a storey's afforestation
// come from their areas.
#include <QString>

#include <memory>

class QObject;
class TLHC;
class TOddeleni;
class TUnivStareLHP;

// The header from the cursor's current line; LHP_OD, LHP_DO and LHC_NAZ then
// from the unit's row of the unit code list SEZLHC00.DB in codeListFolder
// (the folder "CISELNIK" of the program folder) when it has one.
void ReadLHCHeaderLHP160(TLHC& unit, const TUnivStareLHP& cursor, const QString& codeListFolder);

// A new compartment (owned by the caller) from the lines starting at the
// cursor's current line, numbered by its D7; the cursor is left on the
// first line of another compartment or at the end. nullptr when the cursor
// is at its end. Throws Exception when the compartment cannot be built (a
// damaged value of its compartment, sub-compartment, stand or storey rows);
// the cursor is then back on the compartment's first line, for the caller
// to pass over its lines. statusEdit: where the status texts go (may be
// nullptr).
std::unique_ptr<TOddeleni> ReadOddeleniLHP160(TUnivStareLHP& cursor, QObject* statusEdit = nullptr);

// The species code of an LHP 160 afforestation species number: three
// characters (two-letter codes padded with a blank); three blanks for a
// number not in the list.
QString SpeciesCodeFromLHP160Number(int number);
// The number of a species code (blanks aside, letter case ignored); 0 when
// the list has none.
int LHP160NumberFromSpeciesCode(const QString& code);
