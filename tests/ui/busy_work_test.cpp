// Work that goes on while the application is told to quit (a desktop session that ends): it
// runs on its caller's data, so it must never be left running when the caller goes on.
#include "app/busy_work.h"

#include <QApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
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

} // namespace
} // namespace quillet
