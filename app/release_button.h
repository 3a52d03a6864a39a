#pragma once

#include <QPushButton>

namespace quillet {

// A push button that acts on the release of any mouse button over it and reports the
// keyboard modifiers held at that moment. Keyboard activation (access key, Enter, space)
// only moves the focus, since the Shift state would be meaningless there.
class ReleaseButton : public QPushButton
{
    Q_OBJECT
public:
    using QPushButton::QPushButton;

signals:
    void mouseReleased(Qt::KeyboardModifiers modifiers);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace quillet
