#include "platform/parallel.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace quillet {

namespace {

// Three helpers at most: the sorts that use them split their work in four.
constexpr std::size_t kMaxHelpers = 3;

// Whether this thread is running a part; a part that calls in again runs its own parts in
// turn, since the helpers are taken by the call it is part of.
thread_local bool t_inPart = false;

void runPart(const std::function<void(std::size_t)>& part, std::size_t index)
{
    const bool outer = !t_inPart;
    t_inPart = true;
    part(index);
    if (outer)
        t_inPart = false;
}

class Helpers
{
public:
    Helpers()
    {
        const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
        const std::size_t helpers = std::min(kMaxHelpers, cores - 1);
        for (std::size_t i = 0; i < helpers; ++i)
            m_threads.emplace_back([this] { serve(); });
    }

    ~Helpers()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }

    std::size_t width() const { return m_threads.size() + 1; }

    void run(std::size_t count, const std::function<void(std::size_t)>& part)
    {
        std::unique_lock<std::mutex> one(m_oneCall, std::defer_lock);
        if (t_inPart || m_threads.empty() || count < 2 || !one.try_lock()) {
            for (std::size_t i = 0; i < count; ++i)
                runPart(part, i);
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_part = &part;
            m_count = count;
            m_next = 0;
            m_done = 0;
            ++m_generation;
        }
        m_wake.notify_all();
        takeParts();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_allDone.wait(lock, [this] { return m_done == m_count; });
        m_part = nullptr;
    }

private:
    // Takes parts of the current call until none is left.
    void takeParts()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (m_part && m_next < m_count) {
            const std::size_t index = m_next++;
            const std::function<void(std::size_t)>& part = *m_part;
            lock.unlock();
            runPart(part, index);
            lock.lock();
            if (++m_done == m_count)
                m_allDone.notify_one();
        }
    }

    void serve()
    {
        std::uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_quit || m_generation != seen; });
                if (m_quit)
                    return;
                seen = m_generation;
            }
            takeParts();
        }
    }

    std::mutex m_oneCall; // held for the whole of a call that uses the helpers
    std::mutex m_mutex;   // guards what follows
    std::condition_variable m_wake;
    std::condition_variable m_allDone;
    const std::function<void(std::size_t)>* m_part = nullptr;
    std::size_t m_count = 0;
    std::size_t m_next = 0;
    std::size_t m_done = 0;
    std::uint64_t m_generation = 0;
    bool m_quit = false;
    std::vector<std::thread> m_threads;
};

Helpers& helpers()
{
    // Never destroyed: a call made while the program exits must not find it gone. The
    // helpers only ever wait between calls, so nothing is cut short when the process ends.
    static Helpers& all = *new Helpers;
    return all;
}

} // namespace

void runInParallel(std::size_t count, const std::function<void(std::size_t)>& part)
{
    helpers().run(count, part);
}

std::size_t parallelWidth()
{
    return helpers().width();
}

} // namespace quillet
