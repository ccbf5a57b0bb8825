#pragma once
// The storage of elements: a model holds hundreds of thousands of small
// objects of a few sizes (a plan's records and their sets), made while a
// compartment is read and freed together when it goes. The pool keeps one
// free list per size class of 16 bytes and carves new objects from large
// slabs, so that making and freeing an element costs no general-purpose
// heap work; the memory of freed elements is reused for the next ones of
// the same size. Slabs are never given back.
//
// TElement's operator new and delete use the program's pool; builds with the
// address sanitizer use the plain heap instead, so that its checks of freed
// memory stay as strong for elements as for everything else.
#include <cstddef>
#include <mutex>
#include <vector>

class TElementPool {
public:
    // Objects up to this size come from the pool; larger ones from the heap.
    static constexpr std::size_t kLargest = 1024;
    static constexpr std::size_t kGrain = 16;
    static constexpr std::size_t kSlab = 256 * 1024;

    TElementPool() = default;
    ~TElementPool();
    TElementPool(const TElementPool&) = delete;
    TElementPool& operator=(const TElementPool&) = delete;

    // Memory for an object of size bytes (aligned for any element); throws
    // std::bad_alloc when none can be had.
    void* Allocate(std::size_t size);
    // Gives back what Allocate(size) returned, with the same size.
    void Release(void* p, std::size_t size) noexcept;

    // Bytes the slabs hold, and bytes handed out and not given back.
    std::size_t SlabBytes() const;
    std::size_t BytesInUse() const;

    // The pool elements are made from; it lives as long as the program.
    static TElementPool& Program();

private:
    struct FreeChunk {
        FreeChunk* next;
    };
    static constexpr std::size_t kClasses = kLargest / kGrain;
    static std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }

    mutable std::mutex m_mutex;
    FreeChunk* m_free[kClasses] = {};
    char* m_bump = nullptr;  // the unused rest of the newest slab
    std::size_t m_bumpLeft = 0;
    std::vector<void*> m_slabs;
    std::size_t m_inUse = 0;
};
