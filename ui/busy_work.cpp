#include "ui/busy_work.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSemaphore>
#include <QThreadPool>
#include <QWidget>
#include <atomic>

namespace quillet {

namespace {

// The thread all such work runs on: one, kept for the program's life. Starting a thread for
// each piece would cost about a millisecond here, as much as a small directory takes to read;
// and the application's pool hands tasks to its idle threads in turn, so a reading would
// move from processor to processor. A large directory reads a quarter faster and more on the
// processor that read the last one (12 against 15-17 ms for 32767 names here): the kernel
// keeps what it allocates for a reading with each processor.
class WorkThread : public QThreadPool
{
public:
    WorkThread()
    {
        setMaxThreadCount(1);
        setExpiryTimeout(-1);
    }
};

Q_GLOBAL_STATIC(WorkThread, workThread)

// Pieces of work under way, one inside the other's event loop (the user-interface thread's).
// None of the program's own paths starts one there, but one that did must not wait on the
// one thread for the work around it to end: it runs on the application's pool instead.
int g_running = 0;

} // namespace

BusyWork::BusyWork(QWidget* quitButton, std::function<void(StopKind)> stop)
    : m_quitButton(quitButton), m_stop(std::move(stop))
{
}

void BusyWork::run(const std::function<void()>& work)
{
    QEventLoop loop;
    std::atomic<bool> finished = false;
    QSemaphore gone; // released once the work no longer touches this frame
    qApp->installEventFilter(this);
    ++g_running;
    QThreadPool* const pool = g_running == 1 ? workThread() : QThreadPool::globalInstance();
    pool->start([&] {
        work();
        finished = true;
        // Queued: the loop is told from its own thread, also when the work was instant.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        gone.release();
    });
    // Input is held back by the filter; what the loop processes is painting, timers and the
    // window system's own traffic (expose, ping, focus).
    loop.exec();
    // The loop also ends, or never starts, when the whole application is told to quit (a
    // desktop session that ends). The work runs on its caller's data, so it is asked to
    // stop as QUIT asks it and waited for; until then the windows stand still.
    if (!finished && m_stop)
        m_stop(StopKind::Quit);
    gone.acquire();
    --g_running;
    qApp->removeEventFilter(this);
}

bool BusyWork::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat() && m_stop)
            m_stop(StopKind::Escape);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (watched == m_quitButton && m_stop &&
            m_quitButton->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            m_stop(StopKind::Quit);
        return true;
    case QEvent::Close:
        // The window system's close box: the window stays until the work is done.
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            event->ignore();
            if (m_stop)
                m_stop(StopKind::Quit);
            return true;
        }
        return false;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

} // namespace quillet
