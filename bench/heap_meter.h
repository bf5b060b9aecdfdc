#pragma once

// The heap a stretch of code holds at its peak and at its end, counted on every allocation
// of the process (Qt's and SQLite's buffers included): the C library's allocation calls are
// taken over here and passed on to glibc, counting usable bytes while a HeapMeter is live.
// Include it in one benchmark source only: it defines malloc and its relatives.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <malloc.h>

extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *pointer, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void *pointer);
}

namespace orvel::bench::heap_meter_detail {

inline std::atomic<bool> counting{false};
inline std::atomic<std::int64_t> current{0};
inline std::atomic<std::int64_t> peak{0};

inline void *taken(void *pointer)
{
    if (pointer && counting.load(std::memory_order_relaxed)) {
        const std::int64_t now =
            current.fetch_add(std::int64_t(malloc_usable_size(pointer)), std::memory_order_relaxed)
            + std::int64_t(malloc_usable_size(pointer));
        std::int64_t high = peak.load(std::memory_order_relaxed);
        while (now > high && !peak.compare_exchange_weak(high, now, std::memory_order_relaxed)) {
        }
    }
    return pointer;
}

inline void given(void *pointer)
{
    if (pointer && counting.load(std::memory_order_relaxed))
        current.fetch_sub(std::int64_t(malloc_usable_size(pointer)), std::memory_order_relaxed);
}

} // namespace orvel::bench::heap_meter_detail

extern "C" {
void *malloc(std::size_t size) noexcept { return orvel::bench::heap_meter_detail::taken(__libc_malloc(size)); }
void *calloc(std::size_t count, std::size_t size) noexcept
{
    return orvel::bench::heap_meter_detail::taken(__libc_calloc(count, size));
}
void *realloc(void *pointer, std::size_t size) noexcept
{
    orvel::bench::heap_meter_detail::given(pointer);
    void *moved = __libc_realloc(pointer, size);
    // A failed realloc keeps the old block.
    return orvel::bench::heap_meter_detail::taken(moved || size == 0 ? moved : pointer);
}
void free(void *pointer) noexcept
{
    orvel::bench::heap_meter_detail::given(pointer);
    __libc_free(pointer);
}
void *memalign(std::size_t alignment, std::size_t size) noexcept
{
    return orvel::bench::heap_meter_detail::taken(__libc_memalign(alignment, size));
}
void *aligned_alloc(std::size_t alignment, std::size_t size) noexcept { return memalign(alignment, size); }
int posix_memalign(void **out, std::size_t alignment, std::size_t size) noexcept
{
    void *pointer = memalign(alignment, size);
    if (!pointer && size != 0)
        return 12; // ENOMEM
    *out = pointer;
    return 0;
}
}

namespace orvel::bench {

// Counts from its construction: bytes held now and at the highest point since, over what
// was held when it started. Blocks freed that were taken before it count as given back.
class HeapMeter {
public:
    HeapMeter()
    {
        heap_meter_detail::current = 0;
        heap_meter_detail::peak = 0;
        heap_meter_detail::counting = true;
    }
    ~HeapMeter() { heap_meter_detail::counting = false; }
    HeapMeter(const HeapMeter &) = delete;
    HeapMeter &operator=(const HeapMeter &) = delete;

    std::int64_t heldBytes() const { return heap_meter_detail::current.load(); }
    std::int64_t peakBytes() const { return heap_meter_detail::peak.load(); }
};

} // namespace orvel::bench
