// Writes down every change of the windows at the top of the screen, as a user would see them
// come, move, grow and go: the root window's children, which are the window manager's frames,
// or the clients themselves where nothing frames them.
//
//   map_watch
//
// Once it listens, "ready" is printed; then one line an event, the milliseconds since then
// first, the window in decimal:
//
//   <ms> create <window> <x> <y> <width> <height>
//   <ms> configure <window> <x> <y> <width> <height>   (width and height count the X border)
//   <ms> map <window>
//   <ms> unmap <window>
//   <ms> reparent <window> <parent>   (a window leaves or joins the root's children)
//   <ms> destroy <window>
//
// SIGTERM or SIGINT ends it with status 0; no display, or a lost one, with status 2.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <xcb/xcb.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

} // namespace

int main()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "map_watch: cannot open the display\n");
        return 2;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Checked, so that "ready" means the server has taken the selection.
    if (xcb_generic_error_t* error = xcb_request_check(
            c, xcb_change_window_attributes_checked(c, screen->root, XCB_CW_EVENT_MASK, &mask))) {
        std::fprintf(stderr, "map_watch: cannot watch the root window (error %d)\n",
                     error->error_code);
        std::free(error);
        return 2;
    }

    struct sigaction action = {};
    action.sa_handler = onSignal; // no SA_RESTART: the signal must cut a poll short
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    const auto start = std::chrono::steady_clock::now();
    auto ms = [&start] {
        return long(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count());
    };
    std::printf("ready\n");
    std::fflush(stdout);

    const xcb_window_t root = screen->root;
    while (!g_stop) {
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (!event) {
            if (xcb_connection_has_error(c)) {
                std::fprintf(stderr, "map_watch: lost the display\n");
                return 2;
            }
            pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
            if (::poll(&fd, 1, -1) < 0 && errno != EINTR)
                return 2;
            continue;
        }
        switch (event->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
            if (e->parent == root)
                std::printf("%ld create %u %d %d %d %d\n", ms(), e->window, e->x, e->y,
                            e->width + 2 * e->border_width, e->height + 2 * e->border_width);
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            if (e->event == root)
                std::printf("%ld configure %u %d %d %d %d\n", ms(), e->window, e->x, e->y,
                            e->width + 2 * e->border_width, e->height + 2 * e->border_width);
            break;
        }
        case XCB_MAP_NOTIFY: {
            auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (e->event == root)
                std::printf("%ld map %u\n", ms(), e->window);
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            auto* e = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
            if (e->event == root)
                std::printf("%ld unmap %u\n", ms(), e->window);
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            auto* e = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
            if (e->event == root)
                std::printf("%ld reparent %u %u\n", ms(), e->window, e->parent);
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
            if (e->event == root)
                std::printf("%ld destroy %u\n", ms(), e->window);
            break;
        }
        default:
            break;
        }
        std::free(event);
        std::fflush(stdout);
    }
    xcb_disconnect(c);
    return 0;
}
