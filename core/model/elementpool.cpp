/*
 * Serves small blocks from large malloc'd slabs, with one free list per size class; requests above
 * kLargest go to the global operator new. A released block heads its class's list and is reused
 * first, while slabs return to the system only in the destructor. One mutex guards the lists, the
 * slab cursor and the byte count.
 */
#include "core/model/elementpool.h"

#include <cstdlib>
#include <new>

TElementPool::~TElementPool()
{
    for (void* s : m_slabs) std::free(s);
}

void* TElementPool::Allocate(std::size_t size)
{
    if (size == 0) size = 1;
    if (size > kLargest) return ::operator new(size);
    const std::size_t cls = ClassOf(size);
    const std::size_t rounded = (cls + 1) * kGrain;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inUse += rounded;
    if (FreeChunk* c = m_free[cls]) {
        m_free[cls] = c->next;
        return c;
    }
    if (m_bumpLeft < rounded) {
        // The rest of the old slab goes to the free lists of the sizes it fits.
        while (m_bumpLeft >= kGrain) {
            // Whole grains, capped at kLargest, so each piece exactly fills its class: a rest of
            // three grains becomes one three-grain chunk if kLargest allows.
            const std::size_t piece = m_bumpLeft > kLargest ? kLargest : m_bumpLeft / kGrain * kGrain;
            auto* f = reinterpret_cast<FreeChunk*>(m_bump);
            f->next = m_free[ClassOf(piece)];
            m_free[ClassOf(piece)] = f;
            m_bump += piece;
            m_bumpLeft -= piece;
        }
        void* slab = std::malloc(kSlab);
        if (!slab) {
            // Takes back the amount counted above; the old slab's rest is already on the free
            // lists, so the pool stays usable.
            m_inUse -= rounded;
            throw std::bad_alloc();
        }
        m_slabs.push_back(slab);
        m_bump = static_cast<char*>(slab);
        m_bumpLeft = kSlab;
    }
    void* p = m_bump;
    m_bump += rounded;
    m_bumpLeft -= rounded;
    return p;
}

// Blocks carry no header, so size must be the one given to Allocate: it alone picks the list or
// the global delete.
void TElementPool::Release(void* p, std::size_t size) noexcept
{
    if (!p) return;
    if (size == 0) size = 1;
    if (size > kLargest) {
        ::operator delete(p);
        return;
    }
    const std::size_t cls = ClassOf(size);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inUse -= (cls + 1) * kGrain;
    // The link overwrites the start of the freed block.
    auto* f = static_cast<FreeChunk*>(p);
    f->next = m_free[cls];
    m_free[cls] = f;
}

std::size_t TElementPool::SlabBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_slabs.size() * kSlab;
}

std::size_t TElementPool::BytesInUse() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts rounded chunk sizes, without blocks above kLargest.
    return m_inUse;
}

TElementPool& TElementPool::Program()
{
    // Made on first use and never destroyed: elements may outlive the
    // statics at exit.
    static TElementPool* pool = new TElementPool();
    return *pool;
}
