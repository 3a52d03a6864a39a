#pragma once

#include <QWidget>

namespace quillet {

// What a screen reader is to say of its own: a result that arrives away from the focus
// (files added, a run ended, files put back). A screen reader presents the change of a name
// only for the control with the focus, so the status line's new text goes unheard; a
// notification that comes into view is presented wherever it is. The announcer is such a
// notification, with no size, so nothing of it is seen.
class Announcer : public QWidget
{
    Q_OBJECT
public:
    explicit Announcer(QWidget* parent);

    // Shows `text` to assistive technology as a notification coming into view.
    void announce(const QString& text);
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

} // namespace quillet
