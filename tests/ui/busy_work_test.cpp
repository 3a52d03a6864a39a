// Work that goes on while the application is told to quit (a desktop session that ends): it
// runs on its caller's data, so it must never be left running when the caller goes on.
#include "ui/busy_work.h"

#include <QApplication>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quillet {
namespace {

// A reading of a large directory is faster on the processor that did the last one, and a
// thread that is woken again tends to stay on its processor: every piece of work takes the
// same thread, also when the application's pool keeps several idle ones, which it hands tasks
// to in turn.
TEST(BusyWorkTest, EveryPieceOfWorkRunsOnTheSameThread)
{
    // As many idle threads in the pool as it runs at once, up to four.
    const int idle = std::min(4, QThreadPool::globalInstance()->maxThreadCount());
    if (idle < 2)
        GTEST_SKIP() << "the application's pool runs one thread at a time here";
    QSemaphore started, release;
    for (int i = 0; i < idle; ++i)
        QThreadPool::globalInstance()->start([&] {
            started.release();
            release.acquire();
        });
    started.acquire(idle);
    release.release(idle);
    // Waiting for the pool to be done would end its threads.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    // The kernel's thread ids: a thread started for each piece would have an id of its own
    // even where the library hands the same std::thread::id out again.
    std::set<pid_t> threads;
    for (int i = 0; i < 8; ++i) {
        BusyWork(nullptr, nullptr).run([&] { threads.insert(::gettid()); });
        // The window's own work between two readings: the last thread is idle again by then.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), ::gettid());
}

// Should a piece of work ever be started while another one runs (from a timer of the loop
// that waits for the first), the second must not wait for the first to end: here the first
// waits for the second.
TEST(BusyWorkTest, WorkStartedDuringOtherWorkDoesNotWaitForIt)
{
    QSemaphore secondDone;
    bool firstSawSecond = false;
    QTimer::singleShot(0, qApp,
                       [&] { BusyWork(nullptr, nullptr).run([&] { secondDone.release(); }); });
    BusyWork(nullptr, nullptr).run([&] { firstSawSecond = secondDone.tryAcquire(1, 5000); });
    EXPECT_TRUE(firstSawSecond);
}

// After the application was told to exit, every event loop of its thread ends at once, the
// ones started later too: both cases below meet that, the first while its loop runs. (Last in
// this file: the application stays told to exit.)
TEST(BusyWorkTest, WorkIsWaitedForAndAskedToStopWhenTheApplicationQuits)
{
    for (const bool quitDuringTheWork : {true, false}) {
        SCOPED_TRACE(quitDuringTheWork ? "quit while the work goes" : "quit before it starts");
        std::vector<BusyWork::StopKind> stops;
        std::atomic<bool> stopAsked = false;
        BusyWork busy(nullptr, [&](BusyWork::StopKind kind) {
            stops.push_back(kind);
            stopAsked = true;
        });
        bool done = false;
        if (quitDuringTheWork)
            QTimer::singleShot(50, qApp, [] { QCoreApplication::exit(0); });
        busy.run([&] {
            // Ends early once asked to stop, as a run does after its row in progress.
            for (int i = 0; i < 40 && !stopAsked; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            done = true;
        });
        EXPECT_TRUE(done) << "run() returned while the work still went on";
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_EQ(stops.front(), BusyWork::StopKind::Quit);
    }
}

} // namespace
} // namespace quillet
