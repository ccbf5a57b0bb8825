#pragma once
// Pollution damage zones of species (IMISE: "0", "0/1", "1", "2", "3a",
// "3b", rising with the damage) estimated from the stand's pollution threat
// zone (PAS_OHR, A to D), the species code (DR_ZKR without blanks, letter
// case as written) and the age of the species' storey. Each operation has
// its own table of age bands (upper bounds inclusive) and walks every
// species of every storey of every stand group; each species gets the value
// of its own stand, storey and code. None sets an edited flag.
#include <QString>

class TOddeleni;

// The zone the table of each operation gives (empty: no entry).
QString ImisTalvo(const QString& zone, const QString& species, qint32 age);
QString ImisTalvo1(const QString& zone, const QString& species, qint32 age);
QString ImisTalvo2(const QString& zone, const QString& species, qint32 age);
QString ImisTalvo3(const QString& zone, const QString& species, qint32 age);
// Spruce by zone alone; "0" outside zones A to C.
QString ImisSMdlePasma(const QString& zone, qint32 age);

// Write the table's value only when it is higher than the stored zone
// (IsHigherCode).
void DoplnImisTalvo(TOddeleni& o);
void DoplnImisTalvo1(TOddeleni& o);
// Only species whose stored zone is empty or "0"; they get the table's
// value, empty included.
void DoplnImisTalvo2(TOddeleni& o);
void DoplnImisTalvo3(TOddeleni& o);
// BO is left alone, every species but SM gets "0", SM whose zone is marked
// blue is left alone, any other SM gets ImisSMdlePasma.
void DoplnImisSMdlePasma(TOddeleni& o);
