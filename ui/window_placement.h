#pragma once

#include <QMargins>
#include <QSize>

class QWidget;

namespace quillet {

// Sizes `window` so that its outer size (frame and title bar included) is `outerPixels` and
// centres that outer frame on its screen: left = (screen width - width) / 2,
// top = (screen height - height) / 2. Sizes are Qt's logical pixels, which are the design's
// pixels at every resolution and scale.
//
// A window that has not been shown yet is mapped once, at the size and place it keeps: where
// the window manager can tell the frame of a window it has not framed yet
// (_NET_REQUEST_FRAME_EXTENTS), that frame is asked for and waited for before the client's
// size is chosen. Where it cannot, the frame is known only once the window is framed, and
// keepOuterGeometry corrects the window then.
void setOuterGeometryCentred(QWidget* window, QSize outerPixels);

// Installs an event filter on `window` that re-applies setOuterGeometryCentred once the
// window manager gives the window a frame other than the one it was placed for, or changes it
// later; it lives as long as the window.
void keepOuterGeometry(QWidget* window, QSize outerPixels);

// The frame the window manager puts around `window`, in logical pixels: what it declares
// (_NET_FRAME_EXTENTS), else what the window tree shows, else none.
QMargins windowFrameMargins(QWidget* window);

} // namespace quillet
