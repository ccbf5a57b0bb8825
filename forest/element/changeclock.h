#pragma once
// The change clock of the forest records: a number that moves on with every
// change of a record's value or of a record set's members. A value computed
// over a subtree may be kept with the clock's reading and used again while
// the clock shows the same number.
#include <QtGlobal>

// The clock's present reading.
quint64 ForestChangeEpoch();
// Moves the clock on (called by every change of a forest record).
void NoteForestChange();
