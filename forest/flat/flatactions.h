#pragma once
// What the action columns of the flat accessor share: the question box of
// the asking actions, the run-time switches of the data-entry grids, and
// small helpers that write a record's property and tell whether it
// changed. The actions themselves are entries of the families' tables
// (flatacts_*.cpp), listed in AllFlatColumnTables().
#include "forest/flat/flataccessor.h"

#include <QString>

// An action entry of a family's table: a write-only Boolean that runs the
// routine of the same name with the unit as its record (the routine finds
// the records it works on by the lookups its description names).
#define DX_FLAT_ACTION(routine)                                                                              \
    {                                                                                                        \
#routine, TFlatLevel::None, nullptr, TColTyp::Bool, kFlatAction, TFlatLookup::Creating, nullptr,     \
            nullptr, routine                                                                                 \
    }

// The question box with the caption and three lines, the buttons "Ano" and
// "Ne"; true for "Ano" (closing the box is a no).
bool FlatZeptejSe(const QString& caption, const QString& line1, const QString& line2, const QString& line3);

// The run-time switches the data-entry grids read back (held while the
// program runs, never saved): the species exit action (on at start) and
// showing the damages (off at start). The switch offering the remaining
// share of a new species is NabizetZast100 (shares.h).
bool ProvadetExitDreviny();
void SetProvadetExitDreviny(bool on);
bool ZobrazovatPoskozeni();
void SetZobrazovatPoskozeni(bool on);

// The record's published property as text, and a write of it through the
// property (so its write rules apply). The write marks the record edited
// when the stored value changed; true then.
QString FlatText(TElement* record, const char* property);
bool FlatSetText(TObecnyLesniPrvek* record, const char* property, const QString& value);
double FlatDouble(TElement* record, const char* property);
bool FlatSetDouble(TObecnyLesniPrvek* record, const char* property, double value);
qint32 FlatInt(TElement* record, const char* property);
bool FlatSetInt(TObecnyLesniPrvek* record, const char* property, qint32 value);

// The mark of the record's property set to the colour (the record's mark
// list made when it has none).
void FlatMark(TObecnyLesniPrvek* record, const char* property, qint32 colour);
// The mark reset to normal (clInfoBk), only on a record that has marks.
void FlatResetMark(TObecnyLesniPrvek* record, const char* property);
bool FlatIsBlue(TObecnyLesniPrvek* record, const char* property);

// x rounded to the nearest integer, halves to the even neighbour.
qint64 FlatRound(double x);
