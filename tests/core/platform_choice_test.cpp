/*
 * Puts the choice of the Qt platform plugin and the lookup of a local X server to the test. Two
 * tests run tables through the environment rules and the display-name parser. Two more put a real
 * Unix socket, owned by a small listener class, under a temporary directory passed as the socket
 * directory, then ask for the display while the socket listens and again once it is closed. The
 * last test passes a directory whose path is too long for a socket address.
 */
#include "program/platform_choice.h"
#include "support/temp_dir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace quillet {
namespace {

using testing::TempDir;

// Rows fill env by position, so a reordering of PlatformEnvironment's strings would still compile
// and change what the rows say.
struct ChoiceCase
{
    const char* what;
    PlatformEnvironment env;
    std::string platform; // empty: Qt's own choice
};

// {QT_QPA_PLATFORM, WAYLAND_DISPLAY, XDG_SESSION_TYPE, DISPLAY, X display answers}
const ChoiceCase kChoiceCases[] = {
    {"GNOME on Wayland, XWayland up", {"", "wayland-0", "wayland", ":0", true}, "xcb"},
    {"a compositor that sets no session type", {"", "wayland-1", "", ":1", true}, "xcb"},
    {"a Wayland session type without WAYLAND_DISPLAY", {"", "", "wayland", ":0", true}, "xcb"},
    {"the user asked for Wayland", {"wayland", "wayland-0", "wayland", ":0", true}, ""},
    {"the user asked for xcb", {"xcb", "wayland-0", "wayland", ":0", true}, ""},
    {"the user asked for offscreen", {"offscreen", "wayland-0", "wayland", ":0", true}, ""},
    {"Wayland without XWayland", {"", "wayland-0", "wayland", "", false}, ""},
    {"DISPLAY names a server that is gone", {"", "wayland-0", "wayland", ":0", false}, ""},
    {"an X11 session", {"", "", "x11", ":0", true}, ""},
    {"no session type, only DISPLAY", {"", "", "", ":0", true}, ""},
    {"a text console", {"", "", "tty", "", false}, ""},
    {"nothing at all", {"", "", "", "", false}, ""},
};

TEST(PlatformChoice, EnvironmentDecidesThePlatform)
{
    // "xcb" is expected where three things hold: QT_QPA_PLATFORM is empty, WAYLAND_DISPLAY or the
    // session type points to Wayland, and the X display answers.
    for (const ChoiceCase& c : kChoiceCases)
        EXPECT_EQ(choosePlatform(c.env), c.platform) << c.what;
}

TEST(PlatformChoice, LocalDisplayNumbers)
{
    // A screen suffix is dropped, so ":12.0" gives 12, but a dot without digits after it spoils
    // the name.
    const struct
    {
        const char* display;
        std::optional<int> number;
    } cases[] = {
        {":0", 0},
        {":1", 1},
        {":12.0", 12},
        {"unix:3", 3},
        {"unix:3.1", 3},
        {"localhost:10.0", std::nullopt},
        {"host:0", std::nullopt},
        {"", std::nullopt},
        {":", std::nullopt},
        {":x", std::nullopt},
        {":1.", std::nullopt},
        {":1.x", std::nullopt},
        {":-1", std::nullopt},
        {"0", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(localDisplayNumber(c.display), c.number) << '"' << c.display << '"';
}

// A listening Unix socket: at a path, or abstract (the same name behind a NUL byte).
class Listener
{
public:
    Listener(const std::string& name, bool abstract)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The zeroed address already holds the NUL byte of an abstract name; the name goes in
        // behind it.
        const size_t offset = abstract ? 1 : 0;
        std::memcpy(address.sun_path + offset, name.data(), name.size());
        // For an abstract socket the length decides the name, so padding would name another
        // socket. Both forms add one byte: the leading NUL or the ending one.
        const auto length =
            socklen_t(offsetof(sockaddr_un, sun_path) + offset + name.size() + (abstract ? 0 : 1));
        m_ok = m_fd >= 0 &&
               ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
               ::listen(m_fd, 4) == 0;
    }
    ~Listener() { close(); }
    // The object owns its descriptor; a copy would close the same number twice.
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool ok() const { return m_ok; }
    // Leaves a socket file behind, as a server that died does.
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // The destructor closes again after a test has; -1 keeps it off a descriptor number that
        // may have been reused.
        m_fd = -1;
    }

private:
    int m_fd = -1;
    bool m_ok = false;
};

TEST(PlatformChoice, XDisplayReachableOnTheSocketFile)
{
    TempDir dir;
    EXPECT_FALSE(xDisplayReachable(":5", dir.path())) << "no server yet";
    Listener server(dir.file("X5"), false);
    ASSERT_TRUE(server.ok());
    EXPECT_TRUE(xDisplayReachable(":5", dir.path()));
    EXPECT_TRUE(xDisplayReachable(":5.0", dir.path()));
    EXPECT_TRUE(xDisplayReachable("unix:5", dir.path()));
    EXPECT_FALSE(xDisplayReachable(":6", dir.path())) << "another display";
    // A remote name is never taken for the local server of the same number.
    EXPECT_FALSE(xDisplayReachable("otherhost:5", dir.path()));
    server.close();
    EXPECT_FALSE(xDisplayReachable(":5", dir.path())) << "a socket file left by a dead server";
}

TEST(PlatformChoice, XDisplayReachableOnTheAbstractSocketAlone)
{
    TempDir dir;
    // No file appears in the directory here, so a positive answer must come from the abstract
    // name.
    Listener server(dir.file("X7"), true);
    ASSERT_TRUE(server.ok());
    EXPECT_TRUE(xDisplayReachable(":7", dir.path()));
    server.close();
    EXPECT_FALSE(xDisplayReachable(":7", dir.path()));
}

TEST(PlatformChoice, SocketNameTooLongIsNotReachable)
{
    // sun_path holds 108 bytes: a longer name would be written past it (AddressSanitizer's
    // build sees that) or cut down to the name of some other socket.
    TempDir dir;
    // The slash and the 120 letters make 121 bytes, past the limit before the directory and socket
    // name are counted.
    const std::string longDir = dir.path() + "/" + std::string(120, 'd');
    EXPECT_FALSE(xDisplayReachable(":0", longDir));
}

} // namespace
} // namespace quillet
