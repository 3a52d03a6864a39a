#pragma once

#include <QLineEdit>

namespace quillet {

// The pattern box: a one-line text box that reports every mouse click inside it, also the
// first one that only puts the cursor there. Tabbing into it reports nothing.
class PatternEdit : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace quillet
