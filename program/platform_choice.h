#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet {

// What the choice of Qt's window-system platform depends on: the session's variables as the
// program was started with them, and whether the X display they name answers.
struct PlatformEnvironment
{
    std::string qtPlatform;     // QT_QPA_PLATFORM; Qt takes an empty one as unset, and so do we
    std::string waylandDisplay; // WAYLAND_DISPLAY
    std::string sessionType;    // XDG_SESSION_TYPE
    std::string display;        // DISPLAY
    bool xDisplayReachable = false;
};

// The platform to hand Qt through QT_QPA_PLATFORM before it starts, or an empty string to
// leave the choice to Qt. On a Wayland session that also offers an X display (XWayland) this
// is "xcb": a Wayland client may neither place its windows nor learn where they are, while
// the windows here are centred on the screen at a fixed outer size, which the X window
// manager of the desktop grants. A platform the user named is never overridden.
std::string choosePlatform(const PlatformEnvironment& env);

// The display number of a local X display name (":1", ":1.0", "unix:1"); nullopt for a display
// on another host or a name that is no display.
std::optional<int> localDisplayNumber(std::string_view display);

// Whether an X server takes connections for the local display `display`, on its socket in
// `socketDir` or on the abstract socket of the same name (which is what Xwayland and most
// servers listen on first). A display on another host is not probed: false.
bool xDisplayReachable(std::string_view display, const std::string& socketDir = "/tmp/.X11-unix");

// The environment of this process, with the X display probed when there is one to probe.
PlatformEnvironment currentPlatformEnvironment();

} // namespace quillet
