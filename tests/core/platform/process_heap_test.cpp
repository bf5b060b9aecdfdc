#include "core/platform/process_heap.h"

#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace orvel {
namespace {

long minorPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// A long note's save, as the heap sees it: four buffers of a mebibyte taken together, written
// and freed at once, save after save. Untuned, glibc gives them back to the system after
// each round and every round faults 1,024 fresh pages in again.
TEST(ProcessHeap, BuffersFreedAfterEachSaveAreReusedWithoutFreshPages)
{
    tuneProcessHeap();
    constexpr std::size_t kBytes = 1024 * 1024;
    const auto save = [] {
        std::vector<std::unique_ptr<char[]>> buffers;
        for (int i = 0; i < 4; ++i) {
            buffers.emplace_back(new char[kBytes]);
            std::memset(buffers.back().get(), i, kBytes);
            // Keeps the compiler from leaving out the unread buffer.
            asm volatile("" : : "g"(buffers.back().get()) : "memory");
        }
    };
    save();
    const long before = minorPageFaults();
    for (int i = 0; i < 20; ++i)
        save();
    EXPECT_LT(minorPageFaults() - before, long(kBytes / 4096)) << "fewer than one buffer's pages in 20 saves";
}

} // namespace
} // namespace orvel
#endif
