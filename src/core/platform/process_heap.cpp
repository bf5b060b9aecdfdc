#include "core/platform/process_heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orvel {
namespace {

// Buffers below this come from the heap: a note is at most 1 MiB of JSON, 2 MiB as UTF-16.
constexpr int kHeapMappingThresholdBytes = 4 * 1024 * 1024;
// The free memory the heap keeps at its top before it gives any back.
constexpr int kHeapTrimThresholdBytes = 16 * 1024 * 1024;

} // namespace

void tuneProcessHeap()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kHeapMappingThresholdBytes);
    mallopt(M_TRIM_THRESHOLD, kHeapTrimThresholdBytes);
#endif
}

} // namespace orvel
