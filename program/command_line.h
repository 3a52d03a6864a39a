#pragma once

#include <string>
#include <string_view>

namespace quillet {

// The program's version, as the package, the man page and the windows show it.
std::string_view programVersion();

// The reverse-DNS id that names the desktop entry, the icon and the AppStream component.
std::string_view applicationId();

// What the command line asks for. Names are the bytes the caller passed, never decoded.
struct CommandLine
{
    enum class Action
    {
        Run,     // start the windows, in `directory` when it is not empty
        Help,    // print helpText() and exit 0
        Version, // print versionText() and exit 0
        Error    // print `error` (one line) to standard error and exit kUsageExit
    };
    Action action = Action::Run;
    std::string directory;
    std::string error;
};

// A wrong command line or a directory that cannot be read: nothing was started.
inline constexpr int kUsageExit = 2;

// quillet [-h|--help] [--version] [--] [DIRECTORY]. Read left to right, the first option that
// ends the program (help, version or a mistake) decides; after "--" everything is a name.
CommandLine parseCommandLine(int argc, const char* const* argv);

// `message` as one line for a terminal: control bytes (a newline, an escape sequence's ESC)
// written as C escapes (\n, \t, \r, \033, ...) and a backslash doubled, so that a name can
// neither break the line nor drive the terminal. Other bytes, non-UTF-8 ones too, pass.
std::string terminalLine(std::string_view message);

std::string helpText();
std::string versionText();

// Makes `directory` the working directory, where the source browser starts. The directory
// must be listable, or the file list would come up empty with no word why. Returns the
// one-line error, or an empty string when the directory is now the working directory; on an
// error the working directory is unchanged.
std::string enterStartDirectory(const std::string& directory);

} // namespace quillet
