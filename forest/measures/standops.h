#pragma once
// Fill-in and clean-up operations of stands and compartments that batch
// operations call: target management sets and natural forest types of the
// areal records from their forest types, removal of cancelled statuses and
// of duplicate damage rows.
#include "forest/records/records.h"

#include <QString>

// Target management set of the record's forest type (LT) in its vegetation
// zone (LVS) by the decree table; -11 when the unit's data are not held in
// SQLite and the record reaches no code-list facade.
qint32 GetCIL_HSdleLT_z_tabulky(TLesniPlosnyPrvek* r);
// Natural forest type of the record's LT in its stand's LES_OBL and
// LES_PODOBL: in SQLite mode from fd_PLT_LT, else from TB_PLT_LT; "není
// čísel" when the record reaches no code list.
QString GetPLTdleLT_z_tabulky(TLesniPlosnyPrvek* r);
// The generalised natural forest type (GetPLTForLT with TB_PLT_LT); a type
// that TB_PLT does not know gets "-" as its third character. "není čísel"
// when the record reaches no code list.
QString GetPLTdleLT_z_tabulkyAbyVyhovelVorle(TLesniPlosnyPrvek* r);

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
