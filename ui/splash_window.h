#pragma once

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace quillet {

class MainWindow;

// The start-up window: the title artwork for one and a half seconds, then the main window.
class SplashWindow : public QWidget
{
    Q_OBJECT
public:
    // `createMain` loads the main window (its one-time set-up runs there). That happens while
    // the splash is up, once it has been painted; the tick only shows the window.
    explicit SplashWindow(std::function<MainWindow*()> createMain, QWidget* parent = nullptr);

    // The load handler: size, centre, show, start the timer.
    void start();

    QTimer* timer() { return &m_timer; }

    static constexpr int kIntervalMs = 1500;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The main window built, laid out and drawn once off screen, its native window made and
    // the journals looked at, so that the hand-over has only to show it.
    void prepareMain();
    void handOver();

    std::function<MainWindow*()> m_createMain;
    QPixmap m_picture;
    QTimer m_timer;
    QPointer<MainWindow> m_main;
    bool m_handedOver = false;
    bool m_preparing = false;   // building the main window has been asked for
    bool m_building = false;    // the main window's set-up is running
    bool m_handOverDue = false; // the tick or a close came
};

} // namespace quillet
