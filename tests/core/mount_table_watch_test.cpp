// The wait the tests use for a change of the mount table: a change made while it waits ends
// it, and without one it ends at its timeout, neither early nor late.

#include "platform/mount_table_watch.h"
#include "support/mount_change_wait.h"
#include "support/test_fuse_mount.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

namespace quillet {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::TestFuseMount;
using testing::waitForMountChange;

struct Waited
{
    bool changed = false;
    milliseconds took{0};
};

// Starts the wait on a thread of its own, so that a wait which ignores its timeout fails the
// test instead of hanging it. A test that gives up on the result leaves the thread behind; it
// shares the watch, which stays open for it until it ends or the process does.
std::future<Waited> startWait(std::shared_ptr<posix::MountTableWatch> watch, int timeoutMs)
{
    auto result = std::make_shared<std::promise<Waited>>();
    std::future<Waited> future = result->get_future();
    std::thread([watch, result, timeoutMs] {
        const Clock::time_point start = Clock::now();
        const bool changed = waitForMountChange(*watch, timeoutMs);
        result->set_value(
            {changed, std::chrono::duration_cast<milliseconds>(Clock::now() - start)});
    }).detach();
    return future;
}

TEST(MountTableWatch, WithoutAChangeTheWaitEndsAtItsTimeout)
{
    struct Case
    {
        int timeoutMs;
        milliseconds limit; // a wait still going then has ignored its timeout
    };
    const Case cases[] = {
        {0, milliseconds(250)}, // only looks
        {300, milliseconds(1300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("timeout " + std::to_string(c.timeoutMs) + " ms");
        // Other tests mount and unmount file systems in the same mount namespace; a wait that
        // one of them ended tells nothing about the timeout, so it is tried again.
        bool quiet = false;
        for (int attempt = 0; attempt < 5 && !quiet; ++attempt) {
            auto watch = std::make_shared<posix::MountTableWatch>();
            ASSERT_GE(watch->fd(), 0);
            std::future<Waited> result = startWait(watch, c.timeoutMs);
            ASSERT_TRUE(result.wait_for(c.limit) == std::future_status::ready)
                << "still waiting after " << c.limit.count() << " ms";
            const Waited waited = result.get();
            if (waited.changed)
                continue;
            quiet = true;
            EXPECT_GE(waited.took, milliseconds(c.timeoutMs)) << "ended before its timeout";
        }
        if (!quiet)
            GTEST_SKIP() << "the mount table kept changing";
    }
}

TEST(MountTableWatch, AMountMadeWhileTheWaitIsOnEndsIt)
{
    if (const std::string why = TestFuseMount::unavailable(); !why.empty())
        GTEST_SKIP() << why;
    auto watch = std::make_shared<posix::MountTableWatch>();
    ASSERT_GE(watch->fd(), 0);
    const int timeoutMs = 20000;
    std::future<Waited> result = startWait(watch, timeoutMs);
    // Let the wait get under way first: a change already there when it starts would end a
    // wait that only looks as well.
    std::this_thread::sleep_for(milliseconds(200));
    TestFuseMount mount({}); // returns once the table shows the mount
    ASSERT_TRUE(result.wait_for(milliseconds(5000)) == std::future_status::ready)
        << "the mount did not end the wait";
    const Waited waited = result.get();
    EXPECT_TRUE(waited.changed);
    EXPECT_LT(waited.took, milliseconds(timeoutMs));
}

} // namespace
} // namespace quillet
