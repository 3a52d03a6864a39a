/*
 * Converts twip designs to pixels and holds a window at a fixed outer size, frame included, in the
 * middle of its screen. setOuterGeometryCentred works with whatever frame margins are known when
 * it is called. keepOuterGeometry attaches a filter that calls it again after the window is shown,
 * if the margins have changed by then.
 */
#include "platform/qt_twips.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cmath>

namespace quillet {

TwipsPerPixel twipsPerPixel(const QScreen* screen)
{
    if (!screen)
        return {};
    const double dpiX = screen->logicalDotsPerInchX();
    const double dpiY = screen->logicalDotsPerInchY();
    // A resolution of zero or less falls back to 15, so twipsToPixels has a positive divisor. At
    // 120 dpi the factor is 1440 / 120 = 12.
    return {dpiX > 0 ? 1440.0 / dpiX : 15.0, dpiY > 0 ? 1440.0 / dpiY : 15.0};
}

QRect twipsToPixels(TwipsRect twips, TwipsPerPixel tpp)
{
    auto px = [](int value, double factor) { return int(std::lround(value / factor)); };
    return QRect(px(twips.left, tpp.x), px(twips.top, tpp.y), px(twips.width, tpp.x),
                 px(twips.height, tpp.y));
}

void setOuterGeometryCentred(QWidget* window, QSize outerPixels)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const int outerW = outerPixels.width();
    const int outerH = outerPixels.height();

    // The platform window must exist for its frame to be known at all; with a window
    // manager the frame may still change once the window is mapped (OuterGeometryKeeper).
    if (!window->windowHandle())
        window->winId();
    QMargins frame;
    if (QWindow* handle = window->windowHandle())
        frame = handle->frameMargins();
    // Widget sizes exclude the frame, so its margins come off first: 640 wide with 4 pixels on
    // each side leaves a client width of 632.
    const QSize client(outerW - frame.left() - frame.right(),
                       outerH - frame.top() - frame.bottom());

    const QRect avail = screen ? screen->geometry() : QRect(0, 0, outerW, outerH);
    const int left = avail.x() + (avail.width() - outerW) / 2;
    const int top = avail.y() + (avail.height() - outerH) / 2;

    window->setFixedSize(client);
    // move() positions the frame's top-left corner, setGeometry() the client's.
    window->move(left, top);
}

namespace {

class OuterGeometryKeeper : public QObject
{
public:
    OuterGeometryKeeper(QWidget* window, QSize outer) : QObject(window), m_outer(outer)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* window = static_cast<QWidget*>(watched);
            // The window manager frames the window asynchronously; look again once it has.
            QTimer::singleShot(0, this, [this, window] { reapply(window); });
            // Both timers have this object as context, so they lapse if the window, its parent, is
            // destroyed first. The second pass catches a slower window manager and ends the
            // filter.
            QTimer::singleShot(200, this, [this, window] {
                reapply(window);
                deleteLater();
            });
        }
        return false;
    }

private:
    void reapply(QWidget* window)
    {
        if (QWindow* handle = window->windowHandle()) {
            // The stored margins start at zero, so a window that gets no frame is left alone, and
            // the later pass acts only on a further change.
            if (handle->frameMargins() != m_lastFrame) {
                m_lastFrame = handle->frameMargins();
                setOuterGeometryCentred(window, m_outer);
            }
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
