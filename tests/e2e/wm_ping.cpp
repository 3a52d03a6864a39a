// Plays the window manager's part of _NET_WM_PING against one window, as a desktop does to
// tell a live program from a hung one, and measures how long each answer takes.
//
//   wm_ping WINDOW [--interval-ms=50] [--limit-ms=100]
//
// WINDOW is the client window (decimal or 0x hex). It must list _NET_WM_PING in its
// WM_PROTOCOLS. A ping goes to it every interval; it answers by sending the message back to
// the root window. Once the first answer is in, "ready" is printed, so a caller knows the
// measuring has begun. SIGTERM or SIGINT ends the pinging; the pings still out get a second to
// come back, then the figures are printed:
//
//   pings=N answered=N max_ms=X median_ms=Y over_limit=K
//
// Exits 0 when every ping was answered within the limit, 1 when one was late or unanswered,
// 2 on a usage or set-up error (no display, no such window, no ping protocol).

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> Reply<T> owned(T* reply)
{
    return Reply<T>(reply, &std::free);
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    auto reply = owned(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool listsProtocol(xcb_connection_t* c, xcb_window_t window, xcb_atom_t protocols,
                   xcb_atom_t wanted)
{
    auto reply = owned(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, protocols, XCB_ATOM_ATOM, 0, 64), nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int n = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + n, wanted) != atoms + n;
}

// The server's time now: the timestamp of a property change on a window of our own. A ping
// carries a timestamp, and the answer brings it back unchanged, so each ping gets its own
// (the server time at the start plus the milliseconds since) and an answer names its ping.
xcb_timestamp_t serverTime(xcb_connection_t* c, xcb_screen_t* screen)
{
    const xcb_window_t own = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, own, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    xcb_change_property(c, XCB_PROP_MODE_APPEND, own, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    xcb_flush(c);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const bool found = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
        if (found)
            time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
        std::free(event);
        if (found)
            break;
    }
    xcb_destroy_window(c, own);
    return time;
}

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s WINDOW [--interval-ms=N] [--limit-ms=N]\n", argv[0]);
        return 2;
    }
    const auto window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    int intervalMs = 50;
    int limitMs = 100;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--interval-ms=", 0) == 0)
            intervalMs = std::atoi(arg.c_str() + 14);
        else if (arg.rfind("--limit-ms=", 0) == 0)
            limitMs = std::atoi(arg.c_str() + 11);
        else {
            std::fprintf(stderr, "wm_ping: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (window == 0 || intervalMs <= 0 || limitMs <= 0) {
        std::fprintf(stderr, "wm_ping: bad window or times\n");
        return 2;
    }

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "wm_ping: cannot open the display\n");
        return 2;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t ping = atom(c, "_NET_WM_PING");
    if (!listsProtocol(c, window, protocols, ping)) {
        std::fprintf(stderr, "wm_ping: window 0x%x does not list _NET_WM_PING in WM_PROTOCOLS\n",
                     window);
        return 2;
    }
    const xcb_timestamp_t time0 = serverTime(c, screen);
    // An answer goes to the root for the clients selecting SubstructureRedirect there, which
    // is the window manager alone, and for those selecting a notify mask, which anyone may:
    // SubstructureNotify by the book, StructureNotify as Qt sends it.
    const std::uint32_t rootMask =
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &rootMask);

    struct sigaction action = {};
    action.sa_handler = onSignal; // no SA_RESTART: the signal must cut a poll short
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    const Clock::time_point start = Clock::now();
    std::map<xcb_timestamp_t, Clock::time_point> outstanding;
    std::vector<double> latencies;
    int sent = 0;
    bool ready = false;
    bool windowGone = false;
    Clock::time_point nextPing = start;
    Clock::time_point deadline = Clock::time_point::max(); // for the last answers, once stopped

    while (true) {
        const Clock::time_point now = Clock::now();
        if (g_stop && deadline == Clock::time_point::max())
            deadline = now + std::chrono::seconds(1);
        if (now >= deadline || (g_stop && outstanding.empty()) || windowGone)
            break;
        if (!g_stop && now >= nextPing) {
            const auto stamp = xcb_timestamp_t(
                time0 + std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
            if (outstanding.count(stamp) == 0) {
                xcb_client_message_event_t message = {};
                message.response_type = XCB_CLIENT_MESSAGE;
                message.format = 32;
                message.window = window;
                message.type = protocols;
                message.data.data32[0] = ping;
                message.data.data32[1] = stamp;
                message.data.data32[2] = window;
                const xcb_void_cookie_t cookie = xcb_send_event_checked(
                    c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
                if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
                    std::free(error);
                    std::fprintf(stderr, "wm_ping: window 0x%x is gone\n", window);
                    windowGone = true;
                    continue;
                }
                outstanding[stamp] = Clock::now();
                ++sent;
            }
            nextPing += std::chrono::milliseconds(intervalMs);
        }

        const Clock::time_point wake = g_stop ? deadline : nextPing;
        pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
        const int waitMs = int(std::max<Clock::rep>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count() +
                   1));
        // Events already read off the connection do not show on the descriptor.
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (!event) {
            if (::poll(&fd, 1, waitMs) < 0 && errno != EINTR)
                break;
            event = xcb_poll_for_event(c);
        }
        for (; event; event = xcb_poll_for_event(c)) {
            const Clock::time_point arrived = Clock::now();
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* answer = reinterpret_cast<xcb_client_message_event_t*>(event);
                const auto found = outstanding.find(answer->data.data32[1]);
                if (answer->type == protocols && answer->data.data32[0] == ping &&
                    answer->data.data32[2] == window && found != outstanding.end()) {
                    latencies.push_back(ms(arrived - found->second));
                    outstanding.erase(found);
                    if (!ready) {
                        ready = true;
                        std::printf("ready\n");
                        std::fflush(stdout);
                    }
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c)) {
            std::fprintf(stderr, "wm_ping: lost the display\n");
            return 2;
        }
    }

    std::vector<double> sorted = latencies;
    std::sort(sorted.begin(), sorted.end());
    const double worst = sorted.empty() ? 0 : sorted.back();
    const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    const auto late = std::count_if(sorted.begin(), sorted.end(),
                                    [&](double latency) { return latency > limitMs; });
    std::printf("pings=%d answered=%zu max_ms=%.1f median_ms=%.1f over_limit=%td\n", sent,
                latencies.size(), worst, median, late);
    xcb_disconnect(c);
    const bool allAnswered = !windowGone && outstanding.empty() && sent > 0;
    return allAnswered && late == 0 ? 0 : 1;
}
