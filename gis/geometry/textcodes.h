#pragma once
// What a map text carries besides its letters, shared by the map objects
// that store texts and the fonts that draw them: the code page its bytes
// are in, and the bits of its flags.
#include <QtGlobal>

enum TCodePage : quint8 { cpIBM = 0, cpLatin2 = 1, cpKamenickych = 2, cpWindows = 3 };

enum TTextAtribBit : quint8 { ZrusenT = 1, OkT = 2, txtZmena = 4, T30 = 8, Podtrzeni = 16 };
