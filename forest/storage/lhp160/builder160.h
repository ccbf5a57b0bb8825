#pragma once
// The unit header and the compartments of an LHP 160 plan from the lines of
// its cursor (univstarelhp.h).
//
// Stands are not numbered in the files: within a sub-compartment each owner
// (kind = D10 div 100, code text = D10 mod 100 followed by D31 x 100) forms
// one stand, marked with the first free stand mark; lines of an owner met
// earlier in the sub-compartment join that owner's stand. A stand group
// (D16) holds one storey of the same mark. A storey with an age above 0 gets
// one species per line; a storey without age (a clearing) takes only the
// afforestation slots and the cleaning area of its lines.
//
// Every step consumes at least one line: a line that cannot be placed (a
// failed step, a repeated stand group) is told and skipped, the lines of a
// sub-compartment letter that reappears later in its compartment are
// skipped with one message. After a compartment is built every land record
// carries its stand's owner (MAJ_KODtransf, MAJ_DRUHtransf).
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
// is at its end. statusEdit: where the status texts go (may be nullptr).
std::unique_ptr<TOddeleni> ReadOddeleniLHP160(TUnivStareLHP& cursor, QObject* statusEdit = nullptr);

// The species code of an LHP 160 afforestation species number: three
// characters (two-letter codes padded with a blank); three blanks for a
// number not in the list.
QString SpeciesCodeFromLHP160Number(int number);
// The number of a species code (blanks aside, letter case ignored); 0 when
// the list has none.
int LHP160NumberFromSpeciesCode(const QString& code);
