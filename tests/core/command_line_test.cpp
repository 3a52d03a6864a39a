/*
 * Checks how arguments are parsed, how messages are escaped for a terminal, what the help and
 * version texts say, and how the start directory is entered. Messages are compared whole, so a
 * change of wording has to be made here too. The working directory belongs to the whole process,
 * so the tests that change it share a fixture that records it beforehand and returns to it
 * afterwards.
 */
#include "program/command_line.h"
#include "support/temp_dir.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quillet {
namespace {

using Action = CommandLine::Action;
using testing::TempDir;

CommandLine parse(const std::vector<std::string>& args)
{
    std::vector<const char*> argv{"quillet"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    // Ends the array with a null pointer as main's argv does, and the count leaves it out: for
    // {"a", "b"} the vector holds four pointers and 3 is passed.
    argv.push_back(nullptr);
    return parseCommandLine(int(argv.size()) - 1, argv.data());
}

struct ParseCase
{
    std::vector<std::string> args;
    Action action;
    std::string directory;
    std::string error; // the whole message, for Action::Error
};

// Has to stand above kParseCases, which is built from it at start-up: such objects of one file are
// initialised in the order they are defined.
const std::string kSeeHelp = " (see 'quillet --help')";

const ParseCase kParseCases[] = {
    {{}, Action::Run, "", ""},
    {{"photos"}, Action::Run, "photos", ""},
    {{"/media/card/DCIM"}, Action::Run, "/media/card/DCIM", ""},
    // Bytes that are no text in any encoding pass through untouched.
    {{"caf\xe9\xff"}, Action::Run, "caf\xe9\xff", ""},
    {{"-"}, Action::Run, "-", ""},
    {{"--", "-photos"}, Action::Run, "-photos", ""},
    {{"--", "--help"}, Action::Run, "--help", ""},
    {{"photos", "--"}, Action::Run, "photos", ""},
    {{"--help"}, Action::Help, "", ""},
    {{"-h"}, Action::Help, "", ""},
    {{"--version"}, Action::Version, "", ""},
    // Read left to right: the first option that ends the program decides.
    {{"photos", "--version"}, Action::Version, "", ""},
    {{"--help", "--bogus"}, Action::Help, "", ""},
    {{"--bogus", "--help"}, Action::Error, "", "unknown option '--bogus'" + kSeeHelp},
    {{"-x"}, Action::Error, "", "unknown option '-x'" + kSeeHelp},
    {{"--help=all"}, Action::Error, "", "unknown option '--help=all'" + kSeeHelp},
    {{"-platform", "offscreen"}, Action::Error, "", "unknown option '-platform'" + kSeeHelp},
    {{"a", "b"}, Action::Error, "", "more than one directory: 'a' and 'b'" + kSeeHelp},
    {{"a", "--", "b"}, Action::Error, "", "more than one directory: 'a' and 'b'" + kSeeHelp},
    {{""}, Action::Error, "", "the directory name is empty" + kSeeHelp},
};

TEST(ParseCommandLine, Table)
{
    for (const ParseCase& c : kParseCases) {
        // The brackets keep an empty argument visible in the trace: {""} shows as "quillet []", no
        // arguments as "quillet".
        std::string shown;
        for (const std::string& a : c.args)
            shown.append(" [").append(a).append("]");
        SCOPED_TRACE("quillet" + shown);
        const CommandLine got = parse(c.args);
        // Compared as int, so a failed check prints plain numbers whatever kind of enum Action is.
        EXPECT_EQ(int(got.action), int(c.action));
        EXPECT_EQ(got.directory, c.directory);
        EXPECT_EQ(got.error, c.error);
    }
}

// A message with a name in it is printed on one line, whatever the name holds: no newline
// splits it, no escape sequence reaches the terminal, and what was escaped can be told from a
// name that holds a backslash.
TEST(TerminalLine, ControlBytesAreWrittenAsEscapes)
{
    const struct
    {
        // A std::string, since one case holds a NUL byte. That case gives its length, 18, because
        // a bare literal would end after "nul ".
        std::string message;
        std::string line;
    } cases[] = {
        {"cannot read directory '/tmp/x/a\nb'", "cannot read directory '/tmp/x/a\\nb'"},
        {"unknown option '--\033[2J'", "unknown option '--\\033[2J'"},
        {"tab\there, cr\rthere", "tab\\there, cr\\rthere"},
        {std::string("nul \0 del \x7f bell \a", 18), "nul \\000 del \\177 bell \\007"},
        {"a \\n is not a newline", "a \\\\n is not a newline"},
        {"caf\xe9\xff \xc3\xa9", "caf\xe9\xff \xc3\xa9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(terminalLine(c.message), c.line);
        // Guards the table as well: a raw control byte typed into an expected line by mistake
        // would pass the comparison above.
        EXPECT_EQ(terminalLine(c.message).find_first_of("\n\r\033"), std::string::npos);
    }
}

TEST(CommandLineTexts, HelpNamesEveryOptionAndVersionIsTheProjects)
{
    const std::string help = helpText();
    // With position 0, rfind can match only at the very start, so this tests the prefix.
    EXPECT_EQ(help.rfind("Usage: quillet [OPTION]... [DIRECTORY]\n", 0), 0u) << help;
    // The two blanks after the last "--" keep it from matching the beginning of "--version" or
    // "--help".
    for (const char* option : {"-h, --help", "--version", "--  "})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_EQ(help.back(), '\n');
    EXPECT_EQ(versionText(), "quillet 1.32\n");
    EXPECT_EQ(applicationId(), "io.github.quillet.Quillet");
}

// Each test leaves the process in the directory it started in.
class EnterStartDirectory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char buf[PATH_MAX];
        // A fatal failure here makes the framework skip the test body, so no test moves away
        // without a directory to return to.
        ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
        m_before = buf;
    }
    // Runs before the members are destroyed, so the process has left m_dir by the time the TempDir
    // goes.
    void TearDown() override { ASSERT_EQ(::chdir(m_before.c_str()), 0); }

    static std::string cwd()
    {
        char buf[PATH_MAX];
        // The substitute text equals no absolute path, so a failing getcwd shows up as a mismatch.
        return ::getcwd(buf, sizeof buf) ? buf : "<getcwd failed>";
    }

    std::string m_before;
    TempDir m_dir;
};

TEST_F(EnterStartDirectory, EntersAnAbsoluteAndARelativeName)
{
    const std::string byteName = "caf\xe9";
    ASSERT_EQ(::mkdir(m_dir.file(byteName).c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(m_dir.file(byteName + "/sub").c_str(), 0755), 0);

    EXPECT_EQ(enterStartDirectory(m_dir.file(byteName)), "");
    // getcwd reports the path with symbolic links resolved, so this equality needs a temporary
    // path without any.
    EXPECT_EQ(cwd(), m_dir.file(byteName));
    // A relative name is the caller's: it resolves against the working directory.
    EXPECT_EQ(enterStartDirectory("sub"), "");
    EXPECT_EQ(cwd(), m_dir.file(byteName + "/sub"));
}

TEST_F(EnterStartDirectory, RefusesWhatCannotBeListedAndStaysWhereItWas)
{
    ASSERT_TRUE(m_dir.writeFile("plain"));
    // The odd byte is expected back unchanged in the message; escaping is tested separately, on
    // terminalLine.
    const std::string name = m_dir.file("missing\xff");
    struct Case
    {
        std::string directory;
        std::string error;
    };
    const Case cases[] = {
        {name, "cannot read directory '" + name + "': No such file or directory"},
        {m_dir.file("plain"),
         "cannot read directory '" + m_dir.file("plain") + "': Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory);
        EXPECT_EQ(enterStartDirectory(c.directory), c.error);
        EXPECT_EQ(cwd(), m_before);
    }
}

TEST_F(EnterStartDirectory, RefusesADirectoryWithoutReadOrSearchPermission)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every directory; tests/cli covers this as another user";
    // Mode 0300 lets a process enter the directory but not list it, and 0600 the reverse, so each
    // case lacks just one of the two permissions.
    const struct
    {
        const char* name;
        mode_t mode;
    } cases[] = {{"no-read", 0300}, {"no-search", 0600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::mkdir(m_dir.file(c.name).c_str(), c.mode), 0);
        EXPECT_EQ(enterStartDirectory(m_dir.file(c.name)),
                  "cannot read directory '" + m_dir.file(c.name) + "': Permission denied");
        // Matters most for "no-read", which chdir alone would accept: the refusal must not leave
        // the process inside.
        EXPECT_EQ(cwd(), m_before);
        ::chmod(m_dir.file(c.name).c_str(), 0700);
    }
}

} // namespace
} // namespace quillet
