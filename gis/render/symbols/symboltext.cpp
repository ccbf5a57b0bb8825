#include "gis/render/symbols/symboltext.h"

#include "gis/engine/paramfile.h"

QString DecodeSymbolText(const QByteArray& bytes) { return TCteniParametru::DecodeText(bytes); }
