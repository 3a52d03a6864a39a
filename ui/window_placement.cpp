#include "ui/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cmath>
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

// The frame the window manager declares for `window`, in the window system's pixels. With
// `askFirst`, a window it has not framed yet is asked about: the answer is a property it sets
// at once, and the wait for it ends after a second, for a manager that lists the request but
// never answers.
std::optional<QMargins> x11FrameExtents(QWidget* window, bool askFirst)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window->windowHandle())
        return std::nullopt;
    xcb_connection_t* c = x11->connection();
    const auto client = xcb_window_t(window->winId());
    const xcb_atom_t extents = internAtom(c, "_NET_FRAME_EXTENTS");
    if (std::optional<QMargins> known = declaredExtents(c, client, extents))
        return known;
    if (!askFirst)
        return std::nullopt;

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

#else

std::optional<QMargins> x11FrameExtents(QWidget*, bool)
{
    return std::nullopt;
}

#endif

QMargins toLogical(QMargins native, qreal ratio)
{
    auto logical = [ratio](int value) { return int(std::lround(value / ratio)); };
    return {logical(native.left()), logical(native.top()), logical(native.right()),
            logical(native.bottom())};
}

// The frame the window will have: for a window not shown yet, the one the window manager
// promises, asked for if need be; none where it promises nothing, as the window is not framed.
QMargins frameFor(QWidget* window)
{
    // A window that asks for no frame is not asked about: mutter answers from the Motif hints
    // alone, which Qt leaves unset on a splash screen, and names the frame of a normal window.
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return windowFrameMargins(window);
    if (!window->isVisible()) {
        if (std::optional<QMargins> promised = x11FrameExtents(window, true))
            return toLogical(*promised, window->windowHandle()->devicePixelRatio());
    }
    return windowFrameMargins(window);
}

} // namespace

QMargins windowFrameMargins(QWidget* window)
{
    QWindow* handle = window->windowHandle();
    if (!handle)
        return {};
    // Declared extents first: Qt reads the window tree only when the window is configured, and a
    // frame the window manager changes in place would go unseen until then.
    if (std::optional<QMargins> declared = x11FrameExtents(window, false))
        return toLogical(*declared, handle->devicePixelRatio());
    return handle->frameMargins();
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
    const QMargins frame = frameFor(window);
    const QRect client(left + frame.left(), top + frame.top(),
                       outerW - frame.left() - frame.right(),
                       outerH - frame.top() - frame.bottom());
    window->setFixedSize(client.size());
    window->setGeometry(client);
}

namespace {

class OuterGeometryKeeper : public QObject
{
public:
    OuterGeometryKeeper(QWidget* window, QSize outer)
        : QObject(window), m_outer(outer), m_lastFrame(windowFrameMargins(window))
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
            // whenever it moves or resizes the window.
            for (int ms : {0, 200, 1000})
                QTimer::singleShot(ms, this, [this, window] { reapply(window); });
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (window->isVisible())
                QTimer::singleShot(0, this, [this, window] { reapply(window); });
            break;
        default:
            break;
        }
        return false;
    }

private:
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
};

} // namespace

void keepOuterGeometry(QWidget* window, QSize outerPixels)
{
    new OuterGeometryKeeper(window, outerPixels);
}

} // namespace quillet
