#include "gui/print/hkoptions.h"

#include "forest/unit/lesnicelek.h"

THKOptions ReadHKOptionsFromFiles(const QString&, const QString&) { return THKOptions(); }

THKOptions ReadHKOptions(TLesniCelek&) { return THKOptions(); }
