#pragma once
// Repairs of the administrative codes of a compartment: cadastral area codes
// converted between the old and the new numbering or from nine digits to
// six, the office code of the municipality with extended powers, owner codes
// cut to nine characters, the third organisational level cut to one digit,
// the natural forest area set from the compartment number, and the land-use
// code "PE" of non-forest and other land replaced by "EL".
//
// Each walks the sub-compartments, their stands, and in each stand its stand
// groups, non-forest land, other land and other areas (the standard walk of
// walk.h). The conversion tables are opened, indexed and positioned by the
// caller; nothing is saved and the unit's walk is not moved.
#include <QtGlobal>

class TOddeleni;
namespace dx::tables {
class TDataSet;
}

// Every area record's KU_KOD, read as a new cadastral code, becomes the old
// code of the table's row whose N_KATUZ equals it (the table's current index
// on N_KATUZ); a code the table does not hold becomes -1.
void zmen9KUdle3q2002(TOddeleni& o, dx::tables::TDataSet& tb2001ku3q852);

// Every area record whose KU_KOD the table Tb9_6Win holds (its current index
// on KATUZ) gets LES_URAD := 200000 + tbObce's current CISORP (0 without
// tbObce, stored by the LES_URAD setter's rule), and a KU_KOD above 1000000
// becomes the row's IDENTCIS. A code not held leaves the record unchanged
// and OddVPoradku false; otherwise it comes back true. tbKU is accepted and
// not used.
void OpravKU9Na6aDoplnORP(TOddeleni& o, dx::tables::TDataSet& Tb9_6Win, dx::tables::TDataSet* tbKU,
    dx::tables::TDataSet* tbObce, bool& OddVPoradku);

// A stand's MAJ_KOD longer than 9 characters is cut to its first 9.
void MajitelNa9Mist(TOddeleni& o);

// A stand's ORG_UROVEN3 becomes the decimal text of (its digits as an
// integer, 0 when none) mod 10.
void UpravORG_UROVEN3NaJednoMisto(TOddeleni& o);

// Every stand of a compartment numbered up to 275, 430-431, 520-523,
// 539-543, 600-633, 705, 707-728 or 815-839 gets LES_OBL "10"; other
// compartments are left alone.
void opravLesniOblastDleOddeleni(TOddeleni& o);

// BZL_DRUH of non-forest land and JP_DRUH of other land that read "PE"
// without blanks become "EL".
void prevedPEnaEL(TOddeleni& o);

// Whether the compartment number lies in natural forest area 10.
bool OddeleniVLesniOblasti10(qint32 odd);
