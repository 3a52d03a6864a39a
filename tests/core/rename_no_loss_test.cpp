// Randomized runs over real directories: whatever the names, parameters and failures, a
// rename run never loses, duplicates or rewrites a file, and never touches anything outside
// its directory.
//
//   QUILLET_NOLOSS_RUNS=10000 QUILLET_NOLOSS_SEED=42 rename_no_loss_test
//
// once on a directory under $TMPDIR and once on the test FUSE file system in each of its modes.
// Each mode also stops at QUILLET_NOLOSS_SECONDS (60 unless set), on a machine too slow for its
// count, and says how many runs it reached.

#include "rename/rename_session.h"
#include "rename/target_names.h"
#include "support/dir_snapshot.h"
#include "support/fault_injecting_file_system.h"
#include "support/temp_dir.h"
#include "support/test_fuse_mount.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace quillet {
namespace {

constexpr std::uint64_t kDefaultSeed = 20240611;
constexpr long kDefaultRuns = 2000;
constexpr long kDefaultFuseRuns = 150;

std::uint64_t envNumber(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    return std::strtoull(text, nullptr, 0);
}

// Small pools so that names collide often: prefixes and extensions meet the names already in
// the directory, and some prefixes or extensions would reach outside it.
const std::vector<std::string> kPrefixes = {"F",  "F",  "F",   "F",    "A",   "A",
                                            "",   "a/", "../", "sub/", "x/y", ".",
                                            "..", "F.", " F",  "\xff", "F0"};
const std::vector<std::string> kStarts = {"0001", "7",  "",  "abc",  "-3",  "2.5",
                                          "0",    "00", "9", "0099", "1e1", "0000"};
const std::vector<std::string> kIncrements = {"1",    "1", "0",  "-1",  "2.5", "-0.5",
                                              "0001", "3", "-2", "abc", "0.1"};
const std::vector<std::string> kExtensionTexts = {"*",   "*",  "*",  "",     "",
                                                  "BAK", " *", ".x", "/etc", "."};
const std::vector<int> kErrnos = {EEXIST, ENOSPC, EIO,    EACCES,       EPERM, EROFS,
                                  ENOENT, EBUSY,  EDQUOT, ENAMETOOLONG, EXDEV};
const char kAlphabet[] = {'F', 'A', 'a', '.', '0', '1', 'x'};

struct Scenario
{
    std::vector<std::string> files;   // created in this order; file i holds "file #i"
    std::vector<std::string> subdirs; // each holds one file "inner"
    std::vector<std::string> rows;
    std::string prefix;
    std::string start;
    std::string increment;
    std::string extensionText;
    std::map<int, int> faults; // rename call -> errno

    std::string describe() const
    {
        std::ostringstream out;
        auto list = [&](const std::vector<std::string>& names) {
            for (const auto& name : names)
                out << " \"" << name << "\"";
        };
        out << "files:";
        list(files);
        out << "\nsubdirectories:";
        list(subdirs);
        out << "\nrows:";
        list(rows);
        out << "\nprefix \"" << prefix << "\" start \"" << start << "\" increment \"" << increment
            << "\" extension \"" << extensionText << "\"";
        out << "\nfaults:";
        for (const auto& [call, err] : faults)
            out << " call " << call << " errno " << err;
        return out.str();
    }
};

std::string contentOf(std::size_t fileIndex)
{
    return "file #" + std::to_string(fileIndex);
}

bool creatable(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

class Generator
{
public:
    explicit Generator(std::uint64_t seed) : m_rng(seed) {}

    // Modulo keeps the sequence the same on every standard library, unlike the distributions.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : std::size_t(m_rng() % n); }
    bool chance(std::size_t oneIn) { return below(oneIn) == 0; }
    template <typename T> const T& pick(const std::vector<T>& pool)
    {
        return pool[below(pool.size())];
    }

    Scenario next()
    {
        Scenario s;
        s.prefix = pick(kPrefixes);
        s.start = pick(kStarts);
        s.increment = pick(kIncrements);

        // Number texts the run will produce, so the directory can hold the names it targets.
        std::vector<std::string> numbers;
        RunState state = RunState::start(s.start, s.increment);
        for (int i = 0; i < 12; ++i, state.advance())
            numbers.push_back(state.numberText);

        std::set<std::string> taken;
        auto addFile = [&](const std::string& name) {
            if (creatable(name) && taken.insert(name).second)
                s.files.push_back(name);
        };
        if (chance(4)) {
            // A chain: the rows are the run's own targets shifted by a few places, in order or
            // reversed, so each target is freed by the row above or held by one below.
            std::size_t shift = below(3);
            std::size_t length = 1 + below(6);
            const std::string extension = chance(2) ? "" : "BAK";
            for (std::size_t i = 0; i < length; ++i)
                addFile(targetName(s.prefix, numbers[i + shift], extension));
        }
        for (std::size_t count = below(13); count > 0; --count) {
            switch (below(3)) {
            case 0:
                addFile(
                    targetName(s.prefix, numbers[below(numbers.size())],
                               chance(2) ? "" : pick(std::vector<std::string>{"BAK", "x", "F"})));
                break;
            case 1:
                addFile(s.prefix + numbers[below(numbers.size())] + "." + randomWord());
                break;
            default:
                addFile(randomWord());
                break;
            }
        }

        if (chance(3) && !taken.count("sub"))
            s.subdirs.push_back("sub");
        if (chance(6)) {
            std::string name = targetName(s.prefix, numbers[below(3)], "");
            if (creatable(name) && !taken.count(name) && name != "sub")
                s.subdirs.push_back(name);
        }

        s.rows = s.files;
        if (!s.rows.empty() && chance(4)) {
            std::reverse(s.rows.begin(), s.rows.end());
        } else if (!chance(4)) {
            for (std::size_t i = s.rows.size(); i > 1; --i)
                std::swap(s.rows[i - 1], s.rows[below(i)]);
            s.rows.resize(below(s.rows.size() + 1));
        }

        s.extensionText = pick(kExtensionTexts);

        if (chance(2))
            s.faults[int(below(s.rows.size() + 1))] = pick(kErrnos);
        if (chance(8))
            s.faults[int(below(s.rows.size() + 1))] = pick(kErrnos);
        return s;
    }

private:
    std::string randomWord()
    {
        std::string word;
        for (std::size_t n = 1 + below(4); n > 0; --n)
            word += kAlphabet[below(sizeof kAlphabet)];
        return word;
    }

    std::mt19937_64 m_rng;
};

// The outcome a run must have, worked out on a model of the directory's names.
struct Expected
{
    RenameOutcome outcome;
    std::vector<std::string> targets; // target of each row that was reached
};

// `unlinkLosesReply`: the file system answers EIO to every unlink after doing it, and the run
// links and unlinks; the first rename that gets that far takes effect and stops the run.
Expected predict(const Scenario& s, bool unlinkLosesReply)
{
    Expected e;
    std::set<std::string> present(s.files.begin(), s.files.end());
    present.insert(s.subdirs.begin(), s.subdirs.end());
    RunState state = RunState::start(s.start, s.increment);
    int call = 0;
    auto fail = [&](int code, int err, const std::string& name) {
        e.outcome.failed = true;
        e.outcome.error = {code, err, name};
    };
    for (std::size_t row = 0; row < s.rows.size(); ++row) {
        const std::string& source = s.rows[row];
        std::string target =
            targetName(s.prefix, state.numberText, targetExtension(source, s.extensionText));
        e.targets.push_back(target);
        if (!creatable(target)) {
            fail(kBadFileName, EINVAL, source);
            return e;
        }
        if (auto fault = s.faults.find(call++); fault != s.faults.end()) {
            fail(fileErrorCodeForErrno(fault->second, FsOperation::Rename), fault->second, source);
            return e;
        }
        if (target != source) {
            if (present.count(target)) {
                fail(kFileAlreadyExists, EEXIST, source);
                return e;
            }
            present.erase(source);
            present.insert(target);
            if (unlinkLosesReply) {
                ++e.outcome.renamed;
                fail(kDeviceIoError, EIO, target);
                return e;
            }
        }
        ++e.outcome.renamed;
        state.advance();
    }
    return e;
}

struct FileSystemMode
{
    const char* name;
    std::vector<std::string> fuseModes; // empty: a directory under $TMPDIR, no FUSE
    bool onFuse;
    bool unlinkLosesReply;
};

void PrintTo(const FileSystemMode& mode, std::ostream* os)
{
    *os << mode.name;
}

class RenameNoLossTest : public ::testing::TestWithParam<FileSystemMode>
{
};

TEST_P(RenameNoLossTest, RandomRunsNeverLoseOrDuplicateAFile)
{
    const FileSystemMode& mode = GetParam();
    if (mode.onFuse && !testing::TestFuseMount::unavailable().empty())
        GTEST_SKIP() << "FUSE: " << testing::TestFuseMount::unavailable();
    const std::uint64_t seed = envNumber("QUILLET_NOLOSS_SEED", kDefaultSeed);
    // A FUSE round trip costs far more than a tmpfs call; CI runs fewer there.
    const long runs =
        long(envNumber("QUILLET_NOLOSS_RUNS", mode.onFuse ? kDefaultFuseRuns : kDefaultRuns));
    std::cout << mode.name << ": seed " << seed << " (QUILLET_NOLOSS_SEED), " << runs
              << " runs (QUILLET_NOLOSS_RUNS)" << std::endl;

    std::unique_ptr<testing::TestFuseMount> mount;
    if (mode.onFuse)
        mount = std::make_unique<testing::TestFuseMount>(mode.fuseModes);
    testing::TempDir root(mount ? mount->path() : testing::TempDir::base());
    ASSERT_TRUE(root.writeFile("outside", "not to be touched"));
    const std::string dir = root.file("run");
    std::unique_ptr<FileSystem> posix = makePosixFileSystem();
    Generator generator(seed);

    long runsDone = 0;
    long filesChecked = 0;
    long rowsRenamed = 0;
    std::map<int, long> stopsByCode;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::seconds(envNumber("QUILLET_NOLOSS_SECONDS", 60));
    for (long run = 0; run < runs && !::testing::Test::HasFailure() &&
                       std::chrono::steady_clock::now() < deadline;
         ++run) {
        const Scenario s = generator.next();
        SCOPED_TRACE("run " + std::to_string(run) + " of seed " + std::to_string(seed) + "\n" +
                     s.describe());

        ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
        for (std::size_t i = 0; i < s.files.size(); ++i)
            ASSERT_TRUE(root.writeFile("run/" + s.files[i], contentOf(i))) << s.files[i];
        for (const auto& sub : s.subdirs) {
            ASSERT_TRUE(root.makeDir("run/" + sub));
            ASSERT_TRUE(root.writeFile("run/" + sub + "/inner", "inside " + sub));
        }
        auto parentBefore = testing::snapshotTree(root.path());
        std::erase_if(parentBefore, [](const auto& e) { return e.first.starts_with("run/"); });

        testing::FaultInjectingFileSystem fs(*posix);
        std::vector<std::string> listing;
        DirectoryIdentity listedDir;
        ASSERT_TRUE(fs.listFiles(dir, listing, listedDir).ok());
        fs.renameErrno = s.faults;
        RenameSession session({dir, s.rows, s.prefix, s.start, s.increment, listedDir},
                              s.extensionText);
        session.run(fs, nullptr);
        const RenameOutcome& outcome = session.outcome();
        const Expected expected = predict(s, mode.unlinkLosesReply);

        EXPECT_EQ(outcome.renamed, expected.outcome.renamed);
        EXPECT_EQ(outcome.failed, expected.outcome.failed);
        EXPECT_EQ(outcome.error.code, expected.outcome.error.code);
        EXPECT_EQ(outcome.error.sysErrno, expected.outcome.error.sysErrno);
        EXPECT_EQ(outcome.error.name, expected.outcome.error.name);

        auto after = testing::snapshotTree(dir);

        // No loss, no duplicate: each original content exactly once, and nothing else.
        std::map<std::string, int> seen;
        for (const auto& [name, content] : after)
            if (content != testing::kSnapshotDirectory && name.find('/') == std::string::npos)
                ++seen[content];
        std::map<std::string, int> originals;
        for (std::size_t i = 0; i < s.files.size(); ++i)
            originals[contentOf(i)] = 1;
        EXPECT_EQ(seen, originals);

        // Rows above the stop carry their targets; the rest of the list keeps its names.
        std::map<std::string, std::string> expectedFiles;
        std::map<std::string, std::size_t> indexOf;
        for (std::size_t i = 0; i < s.files.size(); ++i)
            indexOf[s.files[i]] = i;
        std::set<std::string> listed(s.rows.begin(), s.rows.end());
        for (std::size_t i = 0; i < s.files.size(); ++i)
            if (!listed.count(s.files[i]))
                expectedFiles[s.files[i]] = contentOf(i);
        for (std::size_t row = 0; row < s.rows.size(); ++row) {
            const std::string& name = row < outcome.renamed ? expected.targets[row] : s.rows[row];
            expectedFiles[name] = contentOf(indexOf[s.rows[row]]);
        }
        for (const auto& sub : s.subdirs) {
            expectedFiles[sub] = testing::kSnapshotDirectory;
            expectedFiles[sub + "/inner"] = "inside " + sub;
        }
        EXPECT_EQ(after, expectedFiles);

        // Nothing appeared, went or changed beside the run's directory.
        auto parentAfter = testing::snapshotTree(root.path());
        std::erase_if(parentAfter, [](const auto& e) { return e.first.starts_with("run/"); });
        EXPECT_EQ(parentAfter, parentBefore);

        ++runsDone;
        filesChecked += long(s.files.size());
        rowsRenamed += long(outcome.renamed);
        if (outcome.failed)
            ++stopsByCode[outcome.error.code];
        testing::TempDir::removeTree(dir);
    }
    std::cout << "no-loss runs: " << runsDone << " of " << runs << " in the time"
              << ", files checked: " << filesChecked
              << ", rows renamed: " << rowsRenamed << "; runs stopped, by code:";
    for (const auto& [code, count] : stopsByCode)
        std::cout << " " << code << ": " << count;
    std::cout << std::endl;
    // A slow machine that ran out of time proves less, but still something.
    EXPECT_GE(runsDone, std::min(runs, 20L));
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, RenameNoLossTest,
    ::testing::Values(
        FileSystemMode{"TempDirectory", {}, false, false}, FileSystemMode{"Fuse", {}, true, false},
        FileSystemMode{"FuseWithoutNoReplace", {"--no-noreplace"}, true, false},
        FileSystemMode{"FuseWithoutLinks", {"--no-noreplace", "--no-links"}, true, false},
        FileSystemMode{
            "FuseUnlinkLosesItsReply", {"--no-noreplace", "--eio-after-unlink"}, true, true},
        FileSystemMode{"FuseSlow", {"--no-noreplace", "--no-links", "--delay-ms=1"}, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quillet
