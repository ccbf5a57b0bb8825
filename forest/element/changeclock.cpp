#include "forest/element/changeclock.h"

// Until every change reports itself, each reading is a new number: nothing
// computed is ever kept.
namespace {
quint64 g_epoch = 0;
}

quint64 ForestChangeEpoch() { return ++g_epoch; }
void NoteForestChange() { ++g_epoch; }
