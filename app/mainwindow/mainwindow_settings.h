#pragma once
// The value forms of dvx.ini as the main window reads them, and small
// helpers its parts share.
#include <QString>

// "ANO" / "NE" compared trimmed and without regard to case.
bool JeAno(const QString& text);
bool JeNe(const QString& text);
// A flag written as an integer: non-zero is yes.
bool IniPriznak(const QString& text);
// The default auxiliary-data folder: the writable root (the program's
// folder of the original layout) without a closing separator.
QString AdresarPomocnychDatVychozi();
// A unit's data folder as the list item names it: a relative one is taken
// from the root directory.
QString AdresarDatPolozky(const QString& folder);
