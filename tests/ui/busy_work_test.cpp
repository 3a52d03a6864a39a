// Work that goes on while the application is told to quit (a desktop session that ends): it
// runs on its caller's data, so it must never be left running when the caller goes on.
#include "app/busy_work.h"

#include <QApplication>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

namespace quillet {
namespace {

// After the application was told to exit, every event loop of its thread ends at once, the
// ones started later too: both cases below meet that, the first while its loop runs.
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

// A reading of a large directory is faster on the processor that did the last one, and a
// thread that is woken again tends to stay on its processor: every piece of work takes the
// same thread, also when the application's pool keeps several idle ones, which it hands tasks
// to in turn.
TEST(BusyWorkTest, EveryPieceOfWorkRunsOnTheSameThread)
{
    QSemaphore started, release;
    for (int i = 0; i < 4; ++i)
        QThreadPool::globalInstance()->start([&] {
            started.release();
            release.acquire();
        });
    started.acquire(4);
    release.release(4);
    // Four idle threads in the pool (waiting for the pool to be done would end them).
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    std::set<std::thread::id> threads;
    for (int i = 0; i < 8; ++i) {
        BusyWork(nullptr, nullptr).run([&] { threads.insert(std::this_thread::get_id()); });
        // The window's own work between two readings: the last thread is idle again by then.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
}

} // namespace
} // namespace quillet
