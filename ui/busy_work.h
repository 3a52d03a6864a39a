#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace quillet {

// Runs a piece of work that may take long (a rename run, the listing of a large directory on
// a slow share) on another thread while the user-interface thread goes on: the windows
// keep painting and answering the window manager. Input is another matter: nothing the user
// does reaches any window until the work is done, exactly as if the work ran on the
// user-interface thread, except what `stop` is told about (Esc, QUIT, a close box), which
// the work can then honour at its next safe point.
class BusyWork : public QObject
{
    Q_OBJECT
public:
    enum class StopKind
    {
        Escape, // Esc in any window
        Quit,   // QUIT pressed, or a window's close box
    };

    // `quitButton` is the button whose click asks to stop and quit; `stop` is told of every
    // request, on the user-interface thread. Either may be null.
    BusyWork(QWidget* quitButton, std::function<void(StopKind)> stop);

    // Runs `work` on the thread kept for such work, the same one every time (work started
    // while other work runs goes to the application's pool), and returns when it has
    // finished; meanwhile the event loop runs and input is held back. When the application is
    // told to quit meanwhile, `stop` is told as of QUIT and the work is still waited for.
    void run(const std::function<void()>& work);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_quitButton;
    std::function<void(StopKind)> m_stop;
};

} // namespace quillet
