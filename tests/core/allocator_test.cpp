#include "platform/allocator.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace quillet {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizerAllocator = true;
#else
constexpr bool kSanitizerAllocator = false;
#endif
#else
constexpr bool kSanitizerAllocator = false;
#endif

long minorFaults()
{
    struct rusage usage
    {
    };
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The lists of one change of directory, as a helper thread builds and drops them: a few blocks
// of a megabyte each, written through. Returns the page faults of the last of `rounds`.
long faultsOfLastRound(int rounds)
{
    constexpr std::size_t kBlock = std::size_t(1) << 20;
    long faults = 0;
    for (int round = 0; round < rounds; ++round) {
        const long before = minorFaults();
        std::vector<void*> blocks;
        for (int b = 0; b < 6; ++b) {
            void* p = std::malloc(kBlock);
            std::memset(p, b + 1, kBlock);
            blocks.push_back(p);
        }
        for (void* p : blocks)
            std::free(p);
        faults = minorFaults() - before;
    }
    return faults;
}

TEST(Allocator, ListsOfTheNextChangeOfDirectoryReuseTheMemoryOfTheLast)
{
    if (kSanitizerAllocator)
        GTEST_SKIP() << "the sanitizer brings an allocator of its own";
    configureAllocator();
    long faults = -1;
    // A thread of its own, as the listing's and the sort's are: it has an arena of its own.
    std::thread([&] { faults = faultsOfLastRound(4); }).join();
    // Six megabytes are 1536 pages; a few page faults for the allocator's own bookkeeping.
    EXPECT_LT(faults, 64);
}

// What a helper thread frees (the listing, the sort's keys) serves the user-interface
// thread's lists next, instead of staying resident in a heap of the helper's own.
TEST(Allocator, MemoryAHelperThreadFreedServesTheMainThread)
{
    if (kSanitizerAllocator)
        GTEST_SKIP() << "the sanitizer brings an allocator of its own";
    configureAllocator();
    std::thread([] { faultsOfLastRound(1); }).join();
    EXPECT_LT(faultsOfLastRound(1), 64);
}

} // namespace
} // namespace quillet
