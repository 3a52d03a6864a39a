#include "ui/splash_window.h"

#include "program/main_window_layout.h"
#include "ui/main_window.h"
#include "ui/scaled_art.h"
#include "ui/twips.h"
#include "ui/window_placement.h"

#include <QBackingStore>
#include <QCloseEvent>
#include <QPainter>

namespace quillet {

SplashWindow::SplashWindow(std::function<MainWindow*()> createMain, QWidget* parent)
    // A splash screen: the window type window managers and task bars know, with no frame,
    // no title and no task-bar entry.
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      m_createMain(std::move(createMain)), m_picture(QStringLiteral(":/splash.bmp"))
{
    setObjectName("splashWindow");
    // It has no title; assistive technology names it after the program, as the main window.
    setAccessibleName(QStringLiteral("Quillet 1.32"));
    setWindowTitle(QString());
    // The client area is 2 pixels wider than the picture: that strip shows the border colour.
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(64, 40, 16));
    setPalette(p);
    setAutoFillBackground(true);
    // The timer is enabled but does not fire until the load handler gives it an interval.
    m_timer.setSingleShot(true);
    // A coarse timer may fire up to 5% early; the splash stays its full time.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SplashWindow::handOver);
}

void SplashWindow::start()
{
    setOuterGeometryCentred(this, toQSize(kSplashOuter));
    show();
    raise();
    m_timer.start(kIntervalMs);
}

void SplashWindow::prepareMain()
{
    if (m_main || m_building)
        return;
    // Its set-up reads the directory under the event loop: a tick or a close that comes
    // meanwhile finds it building, and the hand-over follows once it is built.
    m_building = true;
    m_main = m_createMain();
    setOuterGeometryCentred(m_main, toQSize(kMainWindowOuter));
    keepOuterGeometry(m_main, toQSize(kMainWindowOuter));
    // Drawing it once polishes every control, lays out the lists and loads the fonts' glyphs;
    // drawn into its own backing store, whose memory is then also in place (a megabyte of
    // shared memory that would otherwise be faulted in page by page at the first paint). The
    // first paint on screen then only draws.
    if (QBackingStore* store = m_main->backingStore()) {
        store->resize(m_main->size());
        const QRegion all(m_main->rect());
        store->beginPaint(all);
        m_main->render(store->paintDevice(), QPoint(), all);
        store->endPaint();
    } else {
        m_main->grab();
    }
    m_main->readInterruptedRuns();
    m_building = false;
    if (m_handOverDue)
        handOver();
}

void SplashWindow::handOver()
{
    if (m_handedOver)
        return;
    m_handOverDue = true;
    // A tick that comes before the splash could be painted (a slow display) builds it now.
    if (!m_main || m_building) {
        prepareMain();
        return;
    }
    m_handedOver = true;
    m_main->show();
    m_main->raise();
    m_main->activateWindow();
    // Runs that were interrupted are asked about once the main window is there to own the
    // box, from the event loop so the window is drawn first.
    QTimer::singleShot(0, m_main, &MainWindow::checkInterruptedRuns);
    m_timer.stop();
    // Unload: the splash and its timer go, so the tick can never come again.
    close();
    deleteLater();
}

void SplashWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Unscaled at the top-left corner; the client area is shorter than the picture, so its
    // bottom rows are cut off. The thin fixed border is drawn over the picture's edge. On a
    // scaled screen the picture drawn for that scale, in the same logical size.
    keepScaledArt(m_picture, QStringLiteral(":/splash.bmp"), devicePixelRatioF());
    painter.drawPixmap(0, 0, m_picture);
    painter.setPen(QColor(64, 40, 16));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // The main window is built after the splash is on screen, not before: its set-up would
    // hold back the splash's first paint. From the event loop, once this paint is shown.
    if (!m_preparing) {
        m_preparing = true;
        QTimer::singleShot(0, this, &SplashWindow::prepareMain);
    }
}

void SplashWindow::closeEvent(QCloseEvent* event)
{
    // The splash offers no close of its own. If the platform closes it before the tick, the
    // program goes straight on to the main window, as a user who dismissed the title expects.
    if (!m_handedOver) {
        event->ignore();
        m_timer.stop();
        QTimer::singleShot(0, this, &SplashWindow::handOver);
        return;
    }
    event->accept();
}

bool SplashWindow::event(QEvent* event)
{
    // The splash reacts to no input: clicks and keys neither close it nor shorten the wait.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        return true;
    default:
        return QWidget::event(event);
    }
}

} // namespace quillet
