#pragma once

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace quillet {

class SelectForm;

// The start-up window: the title artwork for one and a half seconds, then the main window.
class Form1 : public QWidget
{
    Q_OBJECT
public:
    // `createMain` loads the main window (its one-time set-up runs there).
    explicit Form1(std::function<SelectForm*()> createMain, QWidget* parent = nullptr);

    // The load handler: size, centre, show, start the timer.
    void Form_Load();

    QTimer* Timer1() { return &m_timer; }

    static constexpr int kIntervalMs = 1500;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Timer1_Timer();

    std::function<SelectForm*()> m_createMain;
    QPixmap m_picture;
    QTimer m_timer;
    QPointer<SelectForm> m_main;
    bool m_handedOver = false;
};

} // namespace quillet
