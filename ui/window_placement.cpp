#include "ui/window_placement.h"

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>

#ifdef QUILLET_HAVE_XCB
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <xcb/xcb.h>
#endif

namespace quillet {

namespace {

#ifdef QUILLET_HAVE_XCB

struct FreeReply
{
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// The program's connection to the X server; none on another platform, where the interface
// is there too but has no connection behind it.
xcb_connection_t* xcbConnection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// _NET_FRAME_EXTENTS as the window manager set it on `window`: left, right, top, bottom.
std::optional<QMargins> declaredExtents(xcb_connection_t* c, xcb_window_t window,
                                        xcb_atom_t extents)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

std::optional<xcb_window_t> propertyWindow(xcb_connection_t* c, xcb_window_t window,
                                           xcb_atom_t property)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
        return std::nullopt;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// Whether a running window manager lists `wanted` among what it supports. The root's list
// outlives a window manager that has gone; its check window does not.
bool windowManagerSupports(xcb_connection_t* c, xcb_window_t root, xcb_atom_t wanted)
{
    const xcb_atom_t check = internAtom(c, "_NET_SUPPORTING_WM_CHECK");
    const std::optional<xcb_window_t> wm = propertyWindow(c, root, check);
    if (!wm || propertyWindow(c, *wm, check) != wm)
        return false;
    const xcb_atom_t supported = internAtom(c, "_NET_SUPPORTED");
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, wanted) != atoms + count;
}

// The frame as the window tree shows it: where the client sits in the window at the top of the
// screen that holds it, and that window's outer size. Asked afresh each time, as a window
// manager may reparent the client or resize the frame and tell the client nothing.
std::optional<QMargins> treeFrame(xcb_connection_t* c, xcb_window_t client)
{
    xcb_window_t frame = client;
    for (;;) {
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, frame), nullptr));
        if (!tree)
            return std::nullopt;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            break;
        frame = tree->parent;
    }
    if (frame == client)
        return QMargins();
    Reply<xcb_get_geometry_reply_t> inner(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, client), nullptr));
    Reply<xcb_get_geometry_reply_t> outer(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, frame), nullptr));
    Reply<xcb_translate_coordinates_reply_t> offset(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, client, frame, 0, 0), nullptr));
    if (!inner || !outer || !offset)
        return std::nullopt;
    // The frame's own X border is part of what the user sees.
    const int border = outer->border_width;
    const int left = border + offset->dst_x;
    const int top = border + offset->dst_y;
    return QMargins(left, top, outer->width + 2 * border - inner->width - left,
                    outer->height + 2 * border - inner->height - top);
}

// Asks the window manager for the frame it will give `client`, not framed yet: the answer is
// a property it sets at once. The wait ends after a second, for a manager that lists the
// request but never answers.
std::optional<QMargins> askFrame(xcb_connection_t* c, xcb_window_t client, xcb_atom_t extents)
{
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, client), nullptr));
    if (!geometry)
        return std::nullopt;
    const xcb_atom_t request = internAtom(c, "_NET_REQUEST_FRAME_EXTENTS");
    if (!windowManagerSupports(c, geometry->root, request))
        return std::nullopt;

    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = client;
    message.type = request;
    xcb_send_event(c, 0, geometry->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    do {
        if (std::optional<QMargins> answer = declaredExtents(c, client, extents))
            return answer;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

// The frame of `window` on X, in the window system's pixels: the one the window manager
// declares; with `askFirst`, for a window it has not declared one for, the one it answers when
// asked; else the one the window tree shows. Nothing off X.
std::optional<QMargins> x11Frame(QWidget* window, bool askFirst)
{
    xcb_connection_t* c = xcbConnection();
    if (!c || !window->windowHandle())
        return std::nullopt;
    const auto client = xcb_window_t(window->winId());
    const xcb_atom_t extents = internAtom(c, "_NET_FRAME_EXTENTS");
    if (std::optional<QMargins> declared = declaredExtents(c, client, extents))
        return declared;
    if (askFirst) {
        if (std::optional<QMargins> answer = askFrame(c, client, extents))
            return answer;
    }
    return treeFrame(c, client);
}

// Calls `changed` when the window manager reparents `window` into a frame or declares its
// frame anew: a manager that frames a window only once it is mapped may do either at any time
// after, and tell the client nothing else.
class FrameChangeWatch : public QAbstractNativeEventFilter
{
public:
    FrameChangeWatch(QWidget* window, std::function<void()> changed) : m_changed(std::move(changed))
    {
        xcb_connection_t* c = xcbConnection();
        if (!c || !window->windowHandle())
            return;
        m_client = xcb_window_t(window->winId());
        m_extents = internAtom(c, "_NET_FRAME_EXTENTS");
        qGuiApp->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_REPARENT_NOTIFY:
            if (reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window == m_client)
                m_changed();
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (e->window == m_client && e->atom == m_extents)
                m_changed();
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    std::function<void()> m_changed;
    xcb_window_t m_client = XCB_WINDOW_NONE;
    xcb_atom_t m_extents = XCB_ATOM_NONE;
};

#else

std::optional<QMargins> x11Frame(QWidget*, bool)
{
    return std::nullopt;
}

// Off X the window's own moves and resizes are all there is to go by.
class FrameChangeWatch
{
public:
    FrameChangeWatch(QWidget*, std::function<void()>) {}
};

#endif

QMargins toLogical(QMargins native, qreal ratio)
{
    auto logical = [ratio](int value) { return int(std::lround(value / ratio)); };
    return {logical(native.left()), logical(native.top()), logical(native.right()),
            logical(native.bottom())};
}

// The frame `window` has; with `askFirst`, for a window not framed yet, the one it will have.
// Read from the window system each time: Qt reads the window tree again only when the window
// is configured, and a window manager that reparents a window into its frame may not
// configure it.
QMargins frameOf(QWidget* window, bool askFirst)
{
    QWindow* handle = window->windowHandle();
    if (!handle)
        return {};
    if (std::optional<QMargins> frame = x11Frame(window, askFirst))
        return toLogical(*frame, handle->devicePixelRatio());
    return handle->frameMargins();
}

} // namespace

QMargins windowFrameMargins(QWidget* window)
{
    return frameOf(window, false);
}

void setOuterGeometryCentred(QWidget* window, QSize outerPixels)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const int outerW = outerPixels.width();
    const int outerH = outerPixels.height();

    const QRect avail = screen ? screen->geometry() : QRect(0, 0, outerW, outerH);
    const int left = avail.x() + (avail.width() - outerW) / 2;
    const int top = avail.y() + (avail.height() - outerH) / 2;

    // The platform window must exist for its frame to be known at all. It is made where it
    // belongs: some window managers place a window only by the position it was made with
    // and ignore a later move.
    if (!window->windowHandle()) {
        window->move(left, top);
        window->winId();
    }
    // A window that asks for no frame is not asked about: mutter answers from the Motif hints
    // alone, which Qt leaves unset on a splash screen, and names the frame of a normal window.
    const QMargins frame =
        frameOf(window, !window->isVisible() && !(window->windowFlags() & Qt::FramelessWindowHint));
    const QRect client(left + frame.left(), top + frame.top(),
                       outerW - frame.left() - frame.right(),
                       outerH - frame.top() - frame.bottom());
    window->setFixedSize(client.size());
    // The client's own place, asked for with static gravity: openbox and mutter alike put the
    // client there and the frame around it. Asking for the frame's corner (QWidget::move) left
    // the sum to Qt, whose idea of the frame lags behind the window manager's; under mutter the
    // client then sat where the frame was meant to go, a title bar too high.
    window->setGeometry(client);
}

namespace {

class OuterGeometryKeeper : public QObject
{
public:
    OuterGeometryKeeper(QWidget* window, QSize outer)
        : QObject(window), m_outer(outer), m_lastFrame(windowFrameMargins(window)),
          m_frameChanges(window, [this, window] { reapplyLater(window); })
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Show:
            // A window manager that could not tell the frame in advance frames the window
            // asynchronously, some at once, some a good while later; look again then, and
            // whenever it frames, moves or resizes the window.
            for (int ms : {0, 200, 1000})
                QTimer::singleShot(ms, this, [this, window] { reapply(window); });
            break;
        case QEvent::Move:
        case QEvent::Resize:
            reapplyLater(window);
            break;
        default:
            break;
        }
        return false;
    }

private:
    void reapplyLater(QWidget* window)
    {
        if (window->isVisible())
            QTimer::singleShot(0, this, [this, window] { reapply(window); });
    }

    // Only a frame that changed calls for a new size: the window's own moves and resizes
    // that follow come back here with the same frame and end there.
    void reapply(QWidget* window)
    {
        const QMargins frame = windowFrameMargins(window);
        if (frame != m_lastFrame) {
            m_lastFrame = frame;
            setOuterGeometryCentred(window, m_outer);
        }
    }

    QSize m_outer;
    QMargins m_lastFrame;
    FrameChangeWatch m_frameChanges;
};

} // namespace

void keepOuterGeometry(QWidget* window, QSize outerPixels)
{
    new OuterGeometryKeeper(window, outerPixels);
}

} // namespace quillet
