#include "platform/parallel.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace quillet {
namespace {

TEST(RunInParallel, RunsEveryPartExactlyOnce)
{
    for (std::size_t count : {0, 1, 2, 3, 4, 5, 64}) {
        SCOPED_TRACE(count);
        for (int round = 0; round < 20; ++round) {
            std::vector<std::atomic<int>> runs(count);
            runInParallel(count, [&](std::size_t part) { ++runs[part]; });
            for (std::size_t part = 0; part < count; ++part)
                ASSERT_EQ(runs[part].load(), 1) << "part " << part << ", round " << round;
        }
    }
}

// Two parts that can only finish together: each waits (a while at most) for the other to
// have started. Run one after the other, the first would wait in vain.
TEST(RunInParallel, PartsRunAtTheSameTime)
{
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one core: the parts run one after the other";
    for (int round = 0; round < 20; ++round) {
        std::mutex mutex;
        std::condition_variable changed;
        int started = 0;
        bool together[2] = {false, false};
        runInParallel(2, [&](std::size_t part) {
            std::unique_lock<std::mutex> lock(mutex);
            ++started;
            changed.notify_all();
            together[part] =
                changed.wait_for(lock, std::chrono::seconds(5), [&] { return started == 2; });
        });
        ASSERT_TRUE(together[0] && together[1]) << "round " << round;
    }
}

// The sorts may be asked for by more than one thread (the user-interface thread, a worker);
// a call that finds the threads taken must still do all of its parts, and only its own.
TEST(RunInParallel, CallsFromTwoThreadsAtOnceEachRunTheirOwnParts)
{
    constexpr std::size_t kParts = 4;
    constexpr int kRounds = 200;
    std::vector<std::atomic<int>> runs[2] = {std::vector<std::atomic<int>>(kParts),
                                             std::vector<std::atomic<int>>(kParts)};
    auto caller = [&](int which) {
        for (int round = 0; round < kRounds; ++round)
            runInParallel(kParts, [&](std::size_t part) {
                ++runs[which][part];
                std::this_thread::yield();
            });
    };
    std::thread other(caller, 1);
    caller(0);
    other.join();
    for (int which = 0; which < 2; ++which)
        for (std::size_t part = 0; part < kParts; ++part)
            EXPECT_EQ(runs[which][part].load(), kRounds) << "caller " << which << ", part " << part;
}

// A part that needs parts of its own (a sort inside a larger piece of work) gets them all,
// wherever it runs, and the outer call still gets the helpers afterwards.
TEST(RunInParallel, APartThatCallsInAgainRunsItsOwnParts)
{
    constexpr std::size_t kOuter = 4, kInner = 5;
    for (int round = 0; round < 50; ++round) {
        std::vector<std::atomic<int>> inner(kOuter * kInner);
        runInParallel(kOuter, [&](std::size_t outer) {
            runInParallel(kInner, [&](std::size_t part) { ++inner[outer * kInner + part]; });
        });
        for (std::size_t i = 0; i < inner.size(); ++i)
            ASSERT_EQ(inner[i].load(), 1) << "round " << round << ", part " << i;
    }
}

} // namespace
} // namespace quillet
