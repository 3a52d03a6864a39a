#pragma once

#include <QFont>

namespace quillet {

// The windows are designed in Arial; Liberation Sans has the same metrics, so captions wrap
// and fit their boxes as they were laid out, and it is the one family the program installs,
// so the layout is the same on every machine. Point sizes keep the physical size at any dpi.
inline QFont arialFont(double points, bool bold = false)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace quillet
