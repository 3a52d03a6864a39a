#include "program/platform_choice.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace quillet {

std::string choosePlatform(const PlatformEnvironment& env)
{
    if (!env.qtPlatform.empty())
        return {};
    const bool wayland = !env.waylandDisplay.empty() || env.sessionType == "wayland";
    if (!wayland)
        return {};
    // Without XWayland, Qt's own choice (the native Wayland platform where it is installed)
    // still starts the program; the windows then merely lose their place on the screen.
    if (env.display.empty() || !env.xDisplayReachable)
        return {};
    return "xcb";
}

std::optional<int> localDisplayNumber(std::string_view display)
{
    const auto colon = display.rfind(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const std::string_view host = display.substr(0, colon);
    if (!host.empty() && host != "unix")
        return std::nullopt;
    std::string_view rest = display.substr(colon + 1);
    // A screen number may follow; the server is the same for every screen.
    if (const auto dot = rest.find('.'); dot != std::string_view::npos) {
        const std::string_view screen = rest.substr(dot + 1);
        int unused = 0;
        const auto [end, ec] =
            std::from_chars(screen.data(), screen.data() + screen.size(), unused);
        if (screen.empty() || ec != std::errc() || end != screen.data() + screen.size())
            return std::nullopt;
        rest = rest.substr(0, dot);
    }
    int number = -1;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
    if (rest.empty() || ec != std::errc() || end != rest.data() + rest.size() || number < 0)
        return std::nullopt;
    return number;
}

namespace {

// Connects without waiting: a server whose backlog is full is still a server.
bool connects(const sockaddr_un& address, socklen_t length)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length);
    const bool ok = result == 0 || errno == EAGAIN || errno == EINPROGRESS;
    ::close(fd);
    return ok;
}

} // namespace

bool xDisplayReachable(std::string_view display, const std::string& socketDir)
{
    const std::optional<int> number = localDisplayNumber(display);
    if (!number)
        return false;
    const std::string path = socketDir + "/X" + std::to_string(*number);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The abstract name has a leading NUL, so it needs one byte more than the path.
    if (path.size() + 1 >= sizeof(address.sun_path))
        return false;
    // A socket file left by a server that has gone refuses the connection.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (connects(address, socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + 1)))
        return true;
    address.sun_path[0] = '\0';
    std::memcpy(address.sun_path + 1, path.data(), path.size());
    return connects(address, socklen_t(offsetof(sockaddr_un, sun_path) + 1 + path.size()));
}

PlatformEnvironment currentPlatformEnvironment()
{
    auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    PlatformEnvironment env;
    env.qtPlatform = variable("QT_QPA_PLATFORM");
    env.waylandDisplay = variable("WAYLAND_DISPLAY");
    env.sessionType = variable("XDG_SESSION_TYPE");
    env.display = variable("DISPLAY");
    env.xDisplayReachable = !env.display.empty() && xDisplayReachable(env.display);
    return env;
}

} // namespace quillet
