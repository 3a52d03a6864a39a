#pragma once

#include <QPushButton>

namespace quillet {

// A push button that acts on the release of any mouse button over it and reports the
// keyboard modifiers held at that moment. From the keyboard (Space or Enter on the focused
// button, or its access key) it acts the same way, with the Shift key read as the key is
// pressed: without the keyboard path a user without a mouse could not choose a single file.
class ReleaseButton : public QPushButton
{
    Q_OBJECT
public:
    using QPushButton::QPushButton;

signals:
    void mouseReleased(Qt::KeyboardModifiers modifiers);
    void keyActivated(Qt::KeyboardModifiers modifiers);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_spaceDown = false;
    Qt::KeyboardModifiers m_spaceModifiers;
};

} // namespace quillet
