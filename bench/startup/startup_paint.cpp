// Times the start of a real program on an X display the way the user sees it: from exec to
// the first paint of its first window (the splash), and to the first paint of its second
// window (the main window). It watches the root window with the DAMAGE extension, so every
// drawing into any top-level window is seen as the server does it, with no help from the
// program.
//
//   startup_paint [--runs=7] [--timeout-ms=10000] -- PROGRAM [ARGS...]
//
// Each run starts PROGRAM (in the current directory, with this environment), waits for both
// paints, ends it with SIGTERM and waits for it. Every run prints one line, then the medians
// and the ranges:
//
//   run=1 splash_ms=41.2 main_ms=1562.9 handover_ms=21.7
//   runs=7 splash_ms median=.. min=.. max=.. main_ms median=.. min=.. max=.. handover_ms ...
//
// handover_ms is the main window's paint beyond the splash's 1500 ms after the splash's own
// paint. Exits 0 when every run saw both paints, 1 when one did not, 2 on a usage or set-up
// error (no display, no DAMAGE extension).

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/damage.h>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

// The splash stays this long; what the main window takes beyond it is the figure to watch.
constexpr double kSplashMs = 1500.0;

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> Reply<T> owned(T* reply)
{
    return Reply<T>(reply, &std::free);
}

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Box
{
    int x = 0, y = 0, w = 0, h = 0;
    bool holds(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

struct TopLevel
{
    xcb_window_t id;
    Box box;
};

struct Run
{
    double splashMs = -1;
    double mainMs = -1;
};

// Reads events until both paints are seen or the time is up. A top-level window counts
// from its MapNotify; a damage rectangle whose centre lies in the n-th mapped window is
// that window's paint. Windows of other clients (none on a bare server) would be counted
// too, so the display must be the program's own.
Run watch(xcb_connection_t* c, Clock::time_point started, int timeoutMs)
{
    Run run;
    std::vector<TopLevel> mapped;
    const Clock::time_point deadline = started + std::chrono::milliseconds(timeoutMs);
    auto geometry = [&](xcb_window_t w) {
        Box box;
        if (auto g = owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr)))
            box = {g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width};
        return box;
    };
    while (run.mainMs < 0) {
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (!event) {
            if (xcb_connection_has_error(c))
                break;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (left <= 0)
                break;
            pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&fd, 1, int(left));
            continue;
        }
        const Clock::time_point now = Clock::now();
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (!map->override_redirect || mapped.empty())
                mapped.push_back({map->window, geometry(map->window)});
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            const auto* conf = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            for (TopLevel& t : mapped)
                if (t.id == conf->window)
                    t.box = {conf->x, conf->y, conf->width + 2 * conf->border_width,
                             conf->height + 2 * conf->border_width};
        } else if (type == XCB_UNMAP_NOTIFY || type == XCB_DESTROY_NOTIFY) {
            // Kept: the order of mapping names the windows, the splash stays the first.
        } else if (const xcb_query_extension_reply_t* damage =
                       xcb_get_extension_data(c, &xcb_damage_id);
                   damage && type == damage->first_event + XCB_DAMAGE_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            const int cx = notify->area.x + notify->area.width / 2;
            const int cy = notify->area.y + notify->area.height / 2;
            for (std::size_t i = 0; i < mapped.size() && i < 2; ++i) {
                if (!mapped[i].box.holds(cx, cy))
                    continue;
                if (i == 0 && run.splashMs < 0)
                    run.splashMs = ms(now - started);
                if (i == 1 && run.splashMs >= 0)
                    run.mainMs = ms(now - started);
            }
        }
        std::free(event);
    }
    return run;
}

struct Spread
{
    double median, min, max;
};

Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 7;
    int timeoutMs = 10000;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string arg = argv[first];
        if (arg == "--") {
            ++first;
            break;
        }
        if (arg.rfind("--runs=", 0) == 0)
            runs = std::atoi(arg.c_str() + 7);
        else if (arg.rfind("--timeout-ms=", 0) == 0)
            timeoutMs = std::atoi(arg.c_str() + 13);
        else {
            std::fprintf(stderr, "startup_paint: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (first >= argc || runs <= 0 || timeoutMs <= 0) {
        std::fprintf(stderr, "usage: %s [--runs=N] [--timeout-ms=N] -- PROGRAM [ARGS...]\n",
                     argv[0]);
        return 2;
    }

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "startup_paint: cannot open the display\n");
        return 2;
    }
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_damage_id);
    if (!extension || !extension->present) {
        std::fprintf(stderr, "startup_paint: the display has no DAMAGE extension\n");
        return 2;
    }
    owned(xcb_damage_query_version_reply(
        c, xcb_damage_query_version(c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const std::uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &rootMask);
    // Every rectangle as it is drawn: the first one inside a window is its first paint.
    const xcb_damage_damage_t damage = xcb_generate_id(c);
    xcb_damage_create(c, damage, screen->root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(c);

    std::vector<double> splash, main, handover;
    int failed = 0;
    for (int r = 1; r <= runs; ++r) {
        // Whatever the last run left drawn is no paint of this one.
        while (xcb_generic_event_t* stale = xcb_poll_for_event(c))
            std::free(stale);
        const Clock::time_point started = Clock::now();
        const pid_t pid = ::fork();
        if (pid < 0) {
            std::perror("startup_paint: fork");
            return 2;
        }
        if (pid == 0) {
            ::execvp(argv[first], argv + first);
            std::perror("startup_paint: exec");
            ::_exit(127);
        }
        const Run run = watch(c, started, timeoutMs);
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (run.splashMs < 0 || run.mainMs < 0) {
            std::printf("run=%d splash_ms=%.1f main_ms=%.1f incomplete\n", r, run.splashMs,
                        run.mainMs);
            ++failed;
            continue;
        }
        splash.push_back(run.splashMs);
        main.push_back(run.mainMs);
        handover.push_back(run.mainMs - run.splashMs - kSplashMs);
        std::printf("run=%d splash_ms=%.1f main_ms=%.1f handover_ms=%.1f\n", r, run.splashMs,
                    run.mainMs, handover.back());
        std::fflush(stdout);
    }
    if (!main.empty()) {
        std::printf("runs=%zu", main.size());
        for (const auto& [name, values] :
             {std::pair{"splash_ms", &splash}, {"main_ms", &main}, {"handover_ms", &handover}}) {
            const Spread s = spread(*values);
            std::printf(" %s median=%.1f min=%.1f max=%.1f", name, s.median, s.min, s.max);
        }
        std::printf("\n");
    }
    xcb_disconnect(c);
    return failed == 0 ? 0 : 1;
}
