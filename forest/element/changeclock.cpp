/*
 * Keeps one counter for the whole program and judges kept sums by comparing readings, so a change
 * need not find the sums it outdates.
 */
#include "forest/element/changeclock.h"

namespace {
// Starts at 1 so that 0 is never a reading.
quint64 g_epoch = 1;
}  // namespace

quint64 ForestChangeEpoch() { return g_epoch; }
void NoteForestChange() { ++g_epoch; }

const std::vector<double>* TSubtreeSums::Get(Kind kind, quint32 variant) const
{
    if (!m_kept) return nullptr;
    const quint64 now = g_epoch;
    // Keep holds at most one entry per kind, so the first match decides, even when it is stale.
    for (const Entry& e : *m_kept)
        if (e.kind == kind) return e.epoch == now && e.variant == variant ? &e.sums : nullptr;
    return nullptr;
}

void TSubtreeSums::Keep(Kind kind, quint32 variant, std::vector<double> sums)
{
    if (!m_kept) m_kept = std::make_unique<std::vector<Entry>>();
    for (Entry& e : *m_kept)
        if (e.kind == kind) {
            e.variant = variant;
            e.epoch = g_epoch;
            e.sums = std::move(sums);
            return;
        }
    m_kept->push_back(Entry {kind, variant, g_epoch, std::move(sums)});
}
