#pragma once
// Fill-in and clean-up operations of stands and compartments that batch
// operations call: target management sets and natural forest types of the
// areal records from their forest types, removal of cancelled statuses and
// of duplicate damage rows, records named in imported data.
#include "forest/records/records.h"
#include "forest/records/sitetypes.h"

#include <QString>

// Target management set of the record's forest type (LT) in its vegetation
// zone (LVS) by the decree table; -11 when the unit's data are not held in
// SQLite and the record reaches no code-list facade.
qint32 GetCIL_HSdleLT_z_tabulky(TLesniPlosnyPrvek* r);
// The natural forest types of a record's forest type (sitetypes.h).
using dx::site::GetPLTdleLT_z_tabulky;
using dx::site::GetPLTdleLT_z_tabulkyAbyVyhovelVorle;

// CIL_HS (DoplnCIL_HSzLT) or PLT (DoplnPLTzLT, ...AbyVyhovelVorle) of every
// stand group, then non-forest record, then other-land record of the stand,
// stored directly (no edited flag, no colour mark).
void DoplnCIL_HSzLT(TPorost* p);
void DoplnPLTzLT(TPorost* p);
void DoplnPLTzLTAbyVyhovelVorle(TPorost* p);

// Whether the status number (digits of ZVL_STATUT, 0 when none) is one of
// the cancelled nature-protection statuses (1-13, 28-31, 44, 45, 55-57; with
// alsoMorvel also 99).
bool JeZrusenyStatutOchPrir(const QString& status, bool alsoMorvel);
// Takes the cancelled statuses out of the stand's status set, last to
// first, and frees them (they do not go into the deletion set).
void SmazZruseneStatutyOchPrir(TPorost* p);
// The same, also status 99.
void SmazZruseneStatutyOchPrirProMorvel(TPorost* p);

// Frees every damage row whose POSKOZ_D occurs in an earlier row (the
// first row of each code stays).
void ZrusDuplicitniPoskozeni(TPoskozeniMN* set);

// Records named by imported data in the compartment. The sub-compartment
// is the one named D (the first when D is empty); without one a new
// sub-compartment named D is added. The stand is the one named P in it (the
// first when P is empty); without one a new stand named P is added: a copy
// of the compartment's last stand (its columns, without children and
// without its POR_TEXT) when the compartment has stands, else an empty
// stand. Then, when v is a non-forest, other-land or other-area code by the
// land-code bands (landbands.h) and no record of that kind in the stand
// holds the code, a record of the code is added.
// DoplnBezlJinOSTKdyzNeni does nothing at all unless v is such a code.
void DoplnBezlJinOSTKdyzNeni(TOddeleni* o, const QString& D, const QString& P, const QString& v);
// Always finds or makes the sub-compartment and the stand (a missing stand
// is a copy of the sub-compartment's first stand, made new: its Vazba the
// sub-compartment's RId, RId -1, the mark of a record created since
// loading; an empty stand when the sub-compartment has none; the stand's
// colour marks are made when it has none). When v is a stand-group code
// that no stand group's mark (blanks removed) equals, a stand group of the
// mark v is added; then as DoplnBezlJinOSTKdyzNeni for the land codes.
void DoplnPorSkupBezlJinOSTKdyzNeni(TOddeleni* o, const QString& D, const QString& P, const QString& v);
