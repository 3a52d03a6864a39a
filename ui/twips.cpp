#include "ui/twips.h"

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

    const QRect avail = screen ? screen->geometry() : QRect(0, 0, outerW, outerH);
    const int left = avail.x() + (avail.width() - outerW) / 2;
    const int top = avail.y() + (avail.height() - outerH) / 2;

    // The platform window must exist for its frame to be known at all. It is made where it
    // belongs: some window managers place a window only by the position it was made with
    // and ignore a later move. The frame may still change once the window is mapped
    // (OuterGeometryKeeper).
    if (!window->windowHandle()) {
        window->move(left, top);
        window->winId();
    }
    QMargins frame;
    if (QWindow* handle = window->windowHandle())
        frame = handle->frameMargins();
    const QSize client(outerW - frame.left() - frame.right(),
                       outerH - frame.top() - frame.bottom());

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
        auto* window = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Show:
            // The window manager frames the window asynchronously, some at once, some a good
            // while later; look again then, and whenever it moves or resizes the window.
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
        if (QWindow* handle = window->windowHandle()) {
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
