/*
 * Turns the arguments into one requested action and supplies the texts and the start directory
 * that go with it. parseCommandLine only records the request: it prints nothing and does not look
 * at the directory. Names stay raw bytes in its result and in error messages, so terminalLine is
 * needed to fit such a message on one terminal line. enterStartDirectory changes the working
 * directory of the whole process.
 */
#include "program/command_line.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#if !defined(QUILLET_VERSION) || !defined(QUILLET_APP_ID)
#error "QUILLET_VERSION and QUILLET_APP_ID come from the top CMakeLists.txt"
#endif

namespace quillet {

std::string_view programVersion()
{
    return QUILLET_VERSION;
}

std::string_view applicationId()
{
    return QUILLET_APP_ID;
}

CommandLine parseCommandLine(int argc, const char* const* argv)
{
    CommandLine result;
    auto fail = [](std::string message) {
        return CommandLine{
            CommandLine::Action::Error, {}, std::move(message).append(" (see 'quillet --help')")};
    };
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" is a name like any other: there is no standard input to read here.
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--") {
                optionsEnded = true;
            } else if (arg == "-h" || arg == "--help") {
                // Returning here drops a directory already stored and leaves later arguments
                // unread: "a --help" gives help, but "a b --help" fails at "b".
                return {CommandLine::Action::Help, {}, {}};
            } else if (arg == "--version") {
                return {CommandLine::Action::Version, {}, {}};
            } else {
                return fail(std::string("unknown option '").append(arg).append("'"));
            }
            continue;
        }
        // Empty names are refused below, so a non-empty directory means one was already given.
        // This test comes first, so an empty second name is reported as a second directory.
        if (!result.directory.empty())
            return fail(std::string("more than one directory: '")
                            .append(result.directory)
                            .append("' and '")
                            .append(arg)
                            .append("'"));
        if (arg.empty())
            return fail("the directory name is empty");
        result.directory = arg;
    }
    return result;
}

std::string terminalLine(std::string_view message)
{
    std::string line;
    line.reserve(message.size());
    for (const char c : message) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for
        // control bytes; the unsigned copy keeps UTF-8 text intact.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\n':
            line += "\\n";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\r':
            line += "\\r";
            break;
        // Doubling keeps a name that really contains a backslash and an "n" distinct from one that
        // contains a newline.
        case '\\':
            line += "\\\\";
            break;
        default:
            if (byte < 0x20 || byte == 0x7f) {
                // Three octal digits are written every time, so a digit that follows in the name
                // cannot be read as part of the escape. ESC is 27, which gives 0, 3, 3 and so
                // \033; DEL is 127 and gives \177.
                const char octal[] = {'\\', char('0' + (byte >> 6)), char('0' + ((byte >> 3) & 7)),
                                      char('0' + (byte & 7))};
                line.append(octal, sizeof octal);
            } else {
                line += c;
            }
        }
    }
    return line;
}

std::string helpText()
{
    return "Usage: quillet [OPTION]... [DIRECTORY]\n"
           "Rename a block of files, in the order you put them, to sequential names:\n"
           "a prefix, a zero-filled number and the extension.\n"
           "\n"
           "The source browser starts in DIRECTORY, or in the current directory.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "  --             end of options: a DIRECTORY starting with '-' may follow\n"
           "\n"
           "Exit status: 0 when the program ends normally, 2 for a wrong command line\n"
           "or a DIRECTORY that cannot be read.\n";
}

std::string versionText()
{
    return std::string("quillet ").append(programVersion()).append("\n");
}

std::string enterStartDirectory(const std::string& directory)
{
    // Opening for reading is what needs the read permission a listing needs; entering through
    // the descriptor then enters the very directory that was checked.
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Saved at once, because later calls may overwrite errno. After a successful open this value
    // means nothing and is replaced by the result of fchdir, itself taken before close can disturb
    // it.
    int error = errno;
    if (fd >= 0) {
        error = ::fchdir(fd) == 0 ? 0 : errno;
        ::close(fd);
    }
    if (error == 0)
        return {};
    return std::string("cannot read directory '")
        .append(directory)
        .append("': ")
        .append(std::strerror(error));
}

} // namespace quillet
