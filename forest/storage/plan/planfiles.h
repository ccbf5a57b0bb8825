#pragma once
// What the two sources of plan text files share: the institute's exchange
// files (sourcefst.h) and the LHP 160 files (source160.h). Both are read
// only and keep no row identities, and both depend on the rows of one
// compartment standing together in the files.
#include <QString>
#include <QStringList>

class TOddeleni;

// Marks a compartment built from plan text files as read: it reads as
// stored, unedited, like one read from a table set. The compartment's
// stored designation becomes its number and every record below it takes
// the key it is filed under in its set; no record is new or edited. So a
// compartment that was only read never asks to be saved (saving is
// refused by these sources anyway), and a walk over the unit (statistics,
// queries) is not stopped by changes that do not exist.
void OznacOddeleniJakoNactene(TOddeleni& compartment);

// The message of a compartment whose rows are not together in the files
// (split into runs, or out of the files' order): reading it would show a
// part of it as the whole, so it is not read. places: where its runs start
// ("PP.FST, řádek 9"), in file order.
QString ZpravaRozdeleneOddeleni(int number, const QStringList& places);
