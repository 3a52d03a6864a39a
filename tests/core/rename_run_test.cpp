/*
 * Puts one set of rename scenarios through an in-memory directory, a real one and several FUSE
 * mounts, checking both the reported outcome and the names and contents left behind. A scenario
 * reaches its directory through Backend alone, so the same expectations must hold on each kind.
 * The fixture builds a new backend before a test body and again for each table case; at that
 * moment it records what lies outside the run's directory, and compares it before the backend is
 * dropped and at teardown. Scenarios start either a RenameSession or a ready plan, and compare the
 * result as one Stop value and one name-to-content map. Two tests outside the fixture cover raw
 * byte names and the plain-name check.
 */
#include "rename/rename_session.h"
#include "support/dir_snapshot.h"
#include "support/fake_file_system.h"
#include "support/fault_injecting_file_system.h"
#include "support/temp_dir.h"
#include "support/test_fuse_mount.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quillet {
namespace {

using Files = std::map<std::string, std::string>; // name -> content

// Every file a test creates holds a text naming it, so the content shows where each
// original file went.
std::string contentOf(const std::string& originalName)
{
    return "content of " + originalName;
}

// How a run ended, as one value so that a failed check shows all of it.
using Stop = std::tuple<bool, std::size_t, int, int, std::string>; // failed, row, code, errno, name

// Rows are renamed strictly from the top, so the count of renamed rows is also the 0-based index
// of the row that failed: renamed == 2 means rows 0 and 1 are done and row 2 is the one in the
// way.
Stop stopOf(const RenameOutcome& outcome)
{
    return {outcome.failed, outcome.renamed, outcome.error.code, outcome.error.sysErrno,
            outcome.error.name};
}

// The run stopped at `row` (0-based, so `row` rows were renamed) on the file `name`.
Stop stoppedAt(std::size_t row, int code, int err, const std::string& name)
{
    // The flag is fixed to true, so a run that was merely asked to stop, which reports failed ==
    // false, does not match this value even with the same row count.
    return {true, row, code, err, name};
}

// What a test needs from the directory a run works on, the same for the in-memory fake and
// for a real directory on disk.
class Backend
{
public:
    // The fixture deletes backends through a Backend pointer; without a virtual destructor the
    // temporary directory and the mount of a derived class would not be torn down properly.
    virtual ~Backend() = default;
    virtual std::string directory() const = 0;
    // The file system belongs to the backend, so the reference ends with it at the fixture's next
    // reset().
    virtual FileSystem& fs() = 0;
    // What a listing of the directory reports as its identity, as the file list keeps it.
    DirectoryIdentity listedIdentity()
    {
        std::vector<std::string> names;
        DirectoryIdentity identity;
        // A non-fatal check, because the ASSERT macros need a function returning void. If the
        // listing fails, the test is marked failed and goes on with whatever identity was filled
        // in.
        EXPECT_TRUE(fs().listFiles(directory(), names, identity).ok());
        return identity;
    }
    // Moves the directory away and puts another one with the same names, or a symlink to
    // such a one, at its path.
    virtual void replaceDirectory(bool bySymlink) = 0;
    // Moves the directory away and leaves nothing at its path.
    virtual void moveDirectoryAway() = 0;
    virtual void addFile(const std::string& name) = 0;
    virtual void addSubdirectory(const std::string& name) = 0;
    virtual void removeFile(const std::string& name) = 0;
    // `call` counts rename calls from 0 over the backend's life: failRenameCall(2, EIO) lets two
    // calls through and makes the third return EIO. The failing call is still counted by
    // renameCalls().
    virtual void failRenameCall(int call, int err) = 0;
    virtual int renameCalls() const = 0;
    // A directory the run cannot open (fails with ENOENT).
    virtual std::string missingDirectory() = 0;
    // The run's directory: name -> content, subdirectories as kSnapshotDirectory.
    virtual Files snapshot() const = 0;
    // Everything outside the run's directory.
    virtual Files outside() const = 0;
};

// Holds two things that must agree: the names inside the fake file system and m_initial, the
// contents as they were before any rename. Files have to be added or removed before the run,
// because snapshot() replays the whole rename log on top of m_initial.
class FakeBackend : public Backend
{
public:
    std::string directory() const override { return kDir; }
    FileSystem& fs() override { return m_fs; }
    void addFile(const std::string& name) override
    {
        m_fs.addFile(kDir, name);
        m_initial[name] = contentOf(name);
    }
    void addSubdirectory(const std::string& name) override
    {
        m_fs.subdirs[kDir].insert(name);
        // Uses the same marker a snapshot of a real tree gives for a subdirectory, so one expected
        // map fits both kinds of backend.
        m_initial[name] = testing::kSnapshotDirectory;
    }
    void removeFile(const std::string& name) override
    {
        // The name goes from both records; left in m_initial, the removed file would still turn up
        // in snapshot().
        m_fs.files[kDir].erase(name);
        m_initial.erase(name);
    }
    // The in-memory version makes no difference between a symlink and a plain replacement, so both
    // cases of the caller take the same path here.
    void replaceDirectory(bool) override { m_fs.replaceDirectory(kDir); }
    void moveDirectoryAway() override
    {
        // A map key is const while it is in the map; taking the node out allows the path to be
        // changed and the set of names to move along uncopied. The directory must have an entry by
        // now, since key() may not be called on an empty node.
        auto node = m_fs.files.extract(kDir);
        node.key() = std::string(kDir) + ".moved";
        m_fs.files.insert(std::move(node));
        // Nothing is left at the original path, so the replay in snapshot() has to start from an
        // empty map.
        m_initial.clear();
    }
    void failRenameCall(int call, int err) override { m_fs.renameErrno[call] = err; }
    int renameCalls() const override { return m_fs.renameCalls; }
    std::string missingDirectory() override { return "/data/gone"; }

    // The fake keeps names only; contents are carried along its log of successful renames.
    Files snapshot() const override
    {
        // Works on a copy, so a snapshot can be taken repeatedly, before and after a run, without
        // disturbing the starting state.
        Files files = m_initial;
        for (const auto& [from, to] : m_fs.renames) {
            // Moves one entry per logged rename. With F0001 -> F0000 and then F0002 -> F0001, the
            // text of F0002 ends up under F0001. A source that is not there yields a map with a
            // single marker entry, which makes the comparison in the test fail and shows the name
            // concerned.
            auto node = files.extract(from);
            if (node.empty())
                return {{"<rename of a missing file>", from}};
            node.key() = to;
            // Inserting a node under a key that exists leaves the old entry and drops the node. A
            // rename onto an existing file would therefore show up as one entry too few.
            files.insert(std::move(node));
        }
        return files;
    }

    Files outside() const override
    {
        // Keys are full paths and the values stay empty, as the fake has no contents to compare.
        // After moveDirectoryAway() the files appear here, for example as /data/photos.moved/a.
        Files out;
        for (const auto& [dir, names] : m_fs.files)
            if (dir != kDir)
                for (const auto& name : names)
                    out[dir + "/" + name] = "";
        return out;
    }

private:
    static constexpr const char* kDir = "/data/photos";
    testing::FakeFileSystem m_fs;
    Files m_initial;
};

// A real directory "photos" with a neighbour file beside it, so that a name escaping the
// directory shows up in the parent's listing.
class RealBackend : public Backend
{
public:
    // The parent can be chosen so that the same class works on a mounted file system. The POSIX
    // file system is wrapped by the fault-injecting one, which is how failRenameCall() reaches
    // runs on a real disk.
    explicit RealBackend(const std::string& parent = testing::TempDir::base())
        : m_root(parent), m_fs(makePosixFileSystem())
    {
        // Setup problems are thrown, since a constructor cannot use the ASSERT macros; GoogleTest
        // turns an exception leaving SetUp() or a test body into a failure.
        if (!m_root.makeDir("photos") || !m_root.writeFile("neighbour", "next door"))
            throw std::runtime_error("cannot set up " + m_root.path());
    }

    std::string directory() const override { return m_root.file("photos"); }
    FileSystem& fs() override { return m_fs; }
    void addFile(const std::string& name) override
    {
        if (!m_root.writeFile("photos/" + name, contentOf(name)))
            throw std::runtime_error("cannot create " + name);
    }
    void addSubdirectory(const std::string& name) override
    {
        if (!m_root.makeDir("photos/" + name))
            throw std::runtime_error("cannot create " + name);
    }
    void removeFile(const std::string& name) override
    {
        ::unlink(m_root.file("photos/" + name).c_str());
    }
    void replaceDirectory(bool bySymlink) override
    {
        // The names must be read before the move, as the path is empty afterwards and there would
        // be nothing to copy.
        Files names = snapshot();
        moveDirectoryAway();
        if (!m_root.makeDir("other"))
            throw std::runtime_error("cannot create the other directory");
        // The new directory holds the same names with a different text, so only its identity and
        // contents tell it from the listed one. A run that went by names alone would find each of
        // its files here.
        for (const auto& [name, content] : names)
            m_root.writeFile("other/" + name, "decoy");
        // The link target "other" is relative and is resolved from the directory the link lies in,
        // the temporary root. Both ways need the path to be free, which the move above has seen
        // to.
        bool placed = bySymlink ? ::symlink("other", directory().c_str()) == 0
                                : ::rename(m_root.file("other").c_str(), directory().c_str()) == 0;
        if (!placed)
            throw std::runtime_error("cannot put the other directory in place");
    }
    void moveDirectoryAway() override
    {
        // A rename within one parent keeps the directory's inode, so the identity listed earlier
        // goes with the moved directory and does not fit what is put at the old path.
        if (::rename(directory().c_str(), m_root.file("photos.moved").c_str()) != 0)
            throw std::runtime_error("cannot move the directory away");
    }
    void failRenameCall(int call, int err) override { m_fs.renameErrno[call] = err; }
    int renameCalls() const override { return m_fs.renameCalls; }
    std::string missingDirectory() override { return m_root.file("gone"); }
    Files snapshot() const override { return testing::snapshotTree(directory()); }
    Files outside() const override
    {
        Files all = testing::snapshotTree(m_root.path());
        // The slash in the prefix matters: "photos/a" is dropped as part of the run's directory,
        // while "photos.moved/a" and "neighbour" stay and are watched for changes.
        std::erase_if(all, [](const auto& entry) { return entry.first.starts_with("photos/"); });
        return all;
    }

private:
    testing::TempDir m_root;
    testing::FaultInjectingFileSystem m_fs;
};

// A base class rather than a member of FuseBackend, because bases are constructed before members
// and in the order they are listed. The mount thus exists when RealBackend asks for its path, and
// destruction in reverse removes the temporary directory while the file system is still mounted.
struct MountHolder
{
    explicit MountHolder(const std::vector<std::string>& modes) : mount(modes) {}
    testing::TestFuseMount mount;
};

// A real directory on the test FUSE file system; the mount outlives the directory in it.
class FuseBackend : private MountHolder, public RealBackend
{
public:
    explicit FuseBackend(const std::vector<std::string>& modes)
        : MountHolder(modes), RealBackend(mount.path())
    {
    }
};

enum class BackendKind
{
    Fake,
    Real,
    Fuse
};

// The name becomes part of the test's name, so it must be unique within the suite and made of
// letters, digits and underscores. The modes are passed on for the Fuse kind only.
struct BackendParam
{
    const char* name;
    BackendKind kind;
    std::vector<std::string> modes; // of the FUSE file system
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BackendParam. Without it a failing test would print the parameter as raw bytes.
void PrintTo(const BackendParam& param, std::ostream* os)
{
    *os << param.name;
}

class RenameRunTest : public ::testing::TestWithParam<BackendParam>
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override
    {
        // There is no backend when SetUp() skipped the test; GoogleTest calls TearDown() even
        // then.
        if (m_backend)
            checkOutsideUnchanged();
    }

    // A fresh, empty directory (for tables that need one per case).
    void reset()
    {
        // The previous case is checked while its directory still exists. A test that loops over
        // cases would otherwise have only its last one checked.
        if (m_backend)
            checkOutsideUnchanged();
        m_backend.reset();
        const BackendParam& param = GetParam();
        // The skip macro returns from reset() alone, leaving m_backend null. The test body does
        // not run, because GoogleTest looks for the skip mark after SetUp().
        if (param.kind == BackendKind::Fuse && !testing::TestFuseMount::unavailable().empty())
            GTEST_SKIP() << "FUSE: " << testing::TestFuseMount::unavailable();
        if (param.kind == BackendKind::Fake)
            m_backend = std::make_unique<FakeBackend>();
        else if (param.kind == BackendKind::Real)
            m_backend = std::make_unique<RealBackend>();
        else
            m_backend = std::make_unique<FuseBackend>(param.modes);
        // Taken once the backend is complete, so the neighbour file and the directory's own entry
        // belong to the baseline.
        m_outsideBefore = m_backend->outside();
    }

    void checkOutsideUnchanged()
    {
        // Whole maps are compared, so an entry that vanished or changed its content fails as well
        // as a new one.
        EXPECT_EQ(m_backend->outside(), m_outsideBefore) << "a file appeared outside the directory";
    }

    // After a test has itself changed what lies outside the directory.
    void outsideChangedByTheTest() { m_outsideBefore = m_backend->outside(); }

    Backend& backend() { return *m_backend; }

    void addFiles(const std::vector<std::string>& names)
    {
        for (const auto& name : names)
            m_backend->addFile(name);
    }

    // A session over `rows` runs, unjournaled, with the directory's identity as a listing
    // reports it just before, or `listed` when given.
    RenameOutcome run(const std::vector<std::string>& rows, const std::string& prefix,
                      const std::string& start, const std::string& increment,
                      const std::string& extensionText,
                      std::optional<DirectoryIdentity> listed = std::nullopt)
    {
        // Listing this late gives the identity of whatever is at the path now. Tests that swap the
        // directory must pass the identity they took earlier, or the swapped one would match
        // itself.
        if (!listed)
            listed = m_backend->listedIdentity();
        RenameSession session({m_backend->directory(), rows, prefix, start, increment, listed},
                              extensionText);
        session.run(m_backend->fs(), nullptr);
        // The session ends with this function, so the outcome is handed back by value.
        return session.outcome();
    }

    // The rows of `plan` renamed as planned, as a run finishing a journal's plan does.
    RenameOutcome runPlan(const std::vector<PlannedRename>& plan,
                          std::optional<DirectoryIdentity> listed = std::nullopt,
                          const RunControl& control = {})
    {
        if (!listed)
            listed = m_backend->listedIdentity();
        RenameOutcome outcome;
        // Opening also compares the identity. A null handle means the directory could not be
        // opened or is another one, and the reason is then already in `outcome`; otherwise the
        // result comes from the renaming itself.
        const std::unique_ptr<DirectoryHandle> dir =
            openRunDirectory(m_backend->fs(), m_backend->directory(), listed, outcome);
        return dir ? renamePlannedRows(*dir, plan, control) : outcome;
    }

    // Expected directory contents: current name -> name the file had before the run.
    static Files expect(const std::vector<std::pair<std::string, std::string>>& origins)
    {
        Files files;
        // A pair {"F0000", "F0001"} says that F0000 must now hold the text "content of F0001",
        // which proves which file went there and not merely that some file has the name.
        for (const auto& [name, original] : origins)
            files[name] = contentOf(original);
        return files;
    }

private:
    std::unique_ptr<Backend> m_backend;
    Files m_outsideBefore;
};

TEST_P(RenameRunTest, EachTargetIsFreedByTheRowAbove)
{
    addFiles({"F0001", "F0002", "F0003"});

    // The new names are F0000, F0001 and F0002. Row 1 can have F0001 only because row 0 has
    // already given it up, so this passes only when rows go from top to bottom, one at a time.
    RenameOutcome outcome = run({"F0001", "F0002", "F0003"}, "F", "0000", "1", "*");

    EXPECT_FALSE(outcome.failed);
    EXPECT_EQ(outcome.renamed, 3u);
    EXPECT_EQ(backend().snapshot(),
              expect({{"F0000", "F0001"}, {"F0001", "F0002"}, {"F0002", "F0003"}}));
}

TEST_P(RenameRunTest, TargetHeldByALaterRowStopsAtTheFirstRow)
{
    addFiles({"F0001", "F0002", "F0003"});
    Files before = backend().snapshot();

    // Row 0 wants F0002, which row 1 still holds. The run neither reorders rows nor goes through
    // temporary names, so it stops before a single file has changed. The reported name is the
    // row's current one, not the target.
    RenameOutcome outcome = run({"F0001", "F0002", "F0003"}, "F", "0002", "1", "*");

    EXPECT_EQ(stopOf(outcome), stoppedAt(0, kFileAlreadyExists, EEXIST, "F0001"));
    EXPECT_EQ(backend().snapshot(), before);
}

TEST_P(RenameRunTest, FailureAtTheThirdOfFiveRowsKeepsTheRowsBelow)
{
    struct Case
    {
        int err;
        int code;
    };
    // Several errnos may share one code, as ENOSPC and EDQUOT do. Those without a code of their
    // own give kNoFileErrorCode, and the errno kept beside it is what still tells them apart.
    const Case cases[] = {
        {EEXIST, kFileAlreadyExists}, {ENOSPC, kDiskFull},          {EDQUOT, kDiskFull},
        {EIO, kDeviceIoError},        {ENAMETOOLONG, kBadFileName}, {ENOMEDIUM, kDiskNotReady},
        {ENODEV, kDeviceUnavailable}, {EBUSY, kFileAlreadyOpen},    {ENOTDIR, kPathNotFound},
        {EACCES, kNoFileErrorCode},   {EPERM, kNoFileErrorCode},    {EROFS, kNoFileErrorCode},
        {ENOENT, kNoFileErrorCode},   {EXDEV, kNoFileErrorCode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("errno " + std::to_string(c.err));
        // Besides clean files, each case needs the rename counter back at 0, or the injected
        // failure would hit another row.
        reset();
        addFiles({"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"});
        // There is one rename call per row, so call 2 is the row of c.txt.
        backend().failRenameCall(2, c.err);

        RenameOutcome outcome =
            run({"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}, "IMG_", "01", "1", "*");

        EXPECT_EQ(stopOf(outcome), stoppedAt(2, c.code, c.err, "c.txt"));
        EXPECT_EQ(backend().snapshot(), expect({{"IMG_01.txt", "a.txt"},
                                                {"IMG_02.txt", "b.txt"},
                                                {"c.txt", "c.txt"},
                                                {"d.txt", "d.txt"},
                                                {"e.txt", "e.txt"}}));
        // Two calls that worked and the one that failed: no second attempt at row 2, and no call
        // for rows 3 and 4.
        EXPECT_EQ(backend().renameCalls(), 3) << "the run went on after the failure";
    }
}

TEST_P(RenameRunTest, AStopBetweenRowsLeavesEveryRowDoneOrUntouched)
{
    addFiles({"a", "b", "c", "d"});
    std::vector<std::size_t> told;
    RunControl control;
    control.rowStarting = [&](std::size_t row, const std::string& source) {
        told.push_back(row);
        EXPECT_EQ(source, std::string(1, char('a' + row)));
    };
    // Asked before every row; the third asking (before row 2) stops.
    int asked = 0;
    // True for the third asking only. A run that ignored the answer and asked again would be told
    // to go on and would rename "c" and "d".
    control.stopRequested = [&] { return ++asked == 3; };
    const RenameOutcome outcome =
        runPlan({{"a", "X1"}, {"b", "X2"}, {"c", "X3"}, {"d", "X4"}}, std::nullopt, control);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_FALSE(outcome.failed);
    EXPECT_EQ(outcome.renamed, 2u);
    // Row 2 is not announced, so the question whether to stop has to come before rowStarting.
    EXPECT_EQ(told, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(backend().snapshot(), expect({{"X1", "a"}, {"X2", "b"}, {"c", "c"}, {"d", "d"}}));
}

TEST_P(RenameRunTest, EmptyListRenamesNothing)
{
    // The directory is not empty, so that a run touching files no row names would be noticed.
    addFiles({"a.txt"});

    RenameOutcome outcome = run({}, "X", "0001", "1", "*");

    EXPECT_FALSE(outcome.failed);
    EXPECT_EQ(outcome.renamed, 0u);
    EXPECT_EQ(backend().renameCalls(), 0);
    EXPECT_EQ(backend().snapshot(), expect({{"a.txt", "a.txt"}}));
}

TEST_P(RenameRunTest, ZeroIncrementMakesTheSecondRowCollide)
{
    addFiles({"A.TXT", "B.TXT"});

    // Both rows work out to X0001.TXT. Row 1 meets the file row 0 has just created, so the clash
    // arises during the run and not from the files it started with.
    RenameOutcome outcome = run({"A.TXT", "B.TXT"}, "X", "0001", "0", "*");

    EXPECT_EQ(stopOf(outcome), stoppedAt(1, kFileAlreadyExists, EEXIST, "B.TXT"));
    EXPECT_EQ(backend().snapshot(), expect({{"X0001.TXT", "A.TXT"}, {"B.TXT", "B.TXT"}}));
}

TEST_P(RenameRunTest, ExtensionTextOtherThanOneAsteriskIsUsedAsTyped)
{
    // A lone "*" keeps the old extension from the first dot on, hence .tar.gz and not .gz. Other
    // text is put after a dot untrimmed, so ".x" gives two dots, while empty text gives no dot at
    // all.
    const std::pair<std::string, std::string> cases[] = {
        {"*", "X0001.tar.gz"}, {" *", "X0001. *"},   {"* ", "X0001.* "}, {"**", "X0001.**"},
        {"", "X0001"},         {"BAK", "X0001.BAK"}, {".x", "X0001..x"},
    };
    for (const auto& [extensionText, target] : cases) {
        SCOPED_TRACE("extension text \"" + extensionText + "\"");
        reset();
        addFiles({"a.tar.gz"});

        RenameOutcome outcome = run({"a.tar.gz"}, "X", "0001", "1", extensionText);

        EXPECT_FALSE(outcome.failed);
        EXPECT_EQ(outcome.renamed, 1u);
        EXPECT_EQ(backend().snapshot(), expect({{target, "a.tar.gz"}}));
    }
}

TEST_P(RenameRunTest, UnsafeTargetIsRefusedBeforeAnythingIsTouched)
{
    struct Case
    {
        std::string prefix;
        std::string start;
        std::string extension;
        const char* why;
    };
    // Targets are prefix, number and extension joined: "a/b" with 0001 gives a/b0001.jpg, and an
    // extension text of "." after an empty prefix and number gives "..". The string holding a NUL
    // needs its length spelled out, or the literal would end at the NUL.
    const Case cases[] = {
        {"a/b", "0001", "*", "would move the file into the subdirectory a"},
        {"a/", "", "", "names the subdirectory a itself"},
        {"../x", "0001", "*", "would put the file beside the directory"},
        {"X", "0001", "/etc", "a slash from the extension text"},
        {"", "", "", "empty target"},
        {".", "", "", "the directory itself"},
        {"..", "", "", "the parent directory"},
        {"", "", ".", "\"..\" made of the dot and the extension"},
        {std::string("a\0b", 3), "1", "", "NUL cuts the name short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        reset();
        addFiles({"photo.jpg"});
        // With this subdirectory present, a rename to a/b0001.jpg could succeed, so it is the name
        // check that has to refuse it.
        backend().addSubdirectory("a");
        Files before = backend().snapshot();

        RenameOutcome outcome = run({"photo.jpg"}, c.prefix, c.start, "1", c.extension);

        EXPECT_EQ(stopOf(outcome), stoppedAt(0, kBadFileName, EINVAL, "photo.jpg"));
        // EINVAL is reported although no rename was attempted: the refusal comes from the check on
        // the name, not from the file system.
        EXPECT_EQ(backend().renameCalls(), 0);
        EXPECT_EQ(backend().snapshot(), before);
    }
}

TEST_P(RenameRunTest, UnsafeTargetAtALaterRowKeepsTheRowsAbove)
{
    // A plan read back from a journal is checked row by row as the run goes, like one made
    // from the boxes.
    addFiles({"a.doc", "b.doc", "c.doc"});

    RenameOutcome outcome =
        runPlan({{"a.doc", "X0001.TXT"}, {"b.doc", "/etc/X0002"}, {"c.doc", "X0003.TXT"}});

    EXPECT_EQ(stopOf(outcome), stoppedAt(1, kBadFileName, EINVAL, "b.doc"));
    EXPECT_EQ(backend().snapshot(),
              expect({{"X0001.TXT", "a.doc"}, {"b.doc", "b.doc"}, {"c.doc", "c.doc"}}));
}

TEST_P(RenameRunTest, RowAlreadyCarryingItsTargetCountsAsRenamed)
{
    addFiles({"X0001.TXT", "b.TXT"});

    // Row 0 is to become X0001.TXT, the name it already has. Its own file must not count as a
    // clash, and the number still moves on, so b.TXT gets X0002.TXT.
    RenameOutcome outcome = run({"X0001.TXT", "b.TXT"}, "X", "0001", "1", "*");

    EXPECT_FALSE(outcome.failed);
    EXPECT_EQ(outcome.renamed, 2u);
    EXPECT_EQ(backend().snapshot(), expect({{"X0001.TXT", "X0001.TXT"}, {"X0002.TXT", "b.TXT"}}));
}

TEST_P(RenameRunTest, RowWhoseFileIsGoneStopsThereWithoutAMessageCode)
{
    // The second row's file went after the listing; the same whether or not its name is
    // already the one the row is to get.
    for (const char* gone : {"b", "X2"}) {
        SCOPED_TRACE(gone);
        reset();
        addFiles({"a", gone, "c"});
        backend().removeFile(gone);

        // Row 1 is to become X2. When the missing file is itself X2, source and target are equal,
        // and its absence has to be noticed all the same.
        RenameOutcome outcome = run({"a", gone, "c"}, "X", "1", "1", "*");

        EXPECT_EQ(stopOf(outcome), stoppedAt(1, kNoFileErrorCode, ENOENT, gone));
        EXPECT_EQ(backend().snapshot(), expect({{"X1", "a"}, {"c", "c"}}));
    }
}

TEST_P(RenameRunTest, DirectoryReplacedAtItsPathSinceTheListingRenamesNothing)
{
    for (bool bySymlink : {false, true}) {
        SCOPED_TRACE(bySymlink ? "a symlink to another directory" : "another directory");
        reset();
        addFiles({"a", "b"});
        // Must be taken before the swap; it is the only thing that tells the listed directory from
        // its replacement.
        const DirectoryIdentity listed = backend().listedIdentity();
        backend().replaceDirectory(bySymlink);
        // The moved files now lie outside the run's directory. Recording them afresh lets teardown
        // check that neither run renamed anything in the moved directory.
        outsideChangedByTheTest();
        const Files here = backend().snapshot();

        // A run from the dialog, and one whose names were planned before (a journaled run,
        // the finishing of an interrupted one).
        const RenameOutcome outcomes[] = {
            run({"a", "b"}, "X", "1", "1", "*", listed),
            runPlan({{"a", "X1"}, {"b", "X2"}}, listed),
        };
        // The error carries the directory's path instead of a row's file name, because the run
        // ends before it reaches row 0. The second run can use the same directory since the first
        // must leave it as it was.
        for (const RenameOutcome& outcome : outcomes)
            EXPECT_EQ(stopOf(outcome),
                      stoppedAt(0, kPathNotFound, kDirectoryReplacedErrno, backend().directory()));
        EXPECT_EQ(backend().renameCalls(), 0);
        EXPECT_EQ(backend().snapshot(), here);
        }
}

TEST_P(RenameRunTest, DirectoryMovedAwaySinceTheListingRenamesNothing)
{
    addFiles({"a", "b"});
    const DirectoryIdentity listed = backend().listedIdentity();
    backend().moveDirectoryAway();
    outsideChangedByTheTest();

    RenameOutcome outcome = run({"a", "b"}, "X", "1", "1", "*", listed);

    // Opening the path fails first, so the errno is ENOENT and not the special value for a
    // replaced directory.
    EXPECT_EQ(stopOf(outcome), stoppedAt(0, kPathNotFound, ENOENT, backend().directory()));
    EXPECT_EQ(backend().renameCalls(), 0);
}

TEST_P(RenameRunTest, DirectoryThatCannotBeOpenedRenamesNothing)
{
    // Built by hand because run() works on the backend's own directory. No identity is given, so
    // the failure comes from opening the path and not from a comparison.
    RenameSession session({backend().missingDirectory(), {"a", "b"}, "X", "1", "1", std::nullopt},
                          "*");

    session.run(backend().fs(), nullptr);

    EXPECT_EQ(stopOf(session.outcome()),
              stoppedAt(0, kPathNotFound, ENOENT, backend().missingDirectory()));
    EXPECT_EQ(backend().renameCalls(), 0);
}

// Runs each TEST_P once per value. The FUSE entries differ in the options given to the mount but
// not in what is expected, so a taken name must, for instance, still end in EEXIST on each of
// them.
INSTANTIATE_TEST_SUITE_P(
    Backends, RenameRunTest,
    ::testing::Values(
        BackendParam{"Fake", BackendKind::Fake, {}},
        BackendParam{"RealDirectory", BackendKind::Real, {}},
        BackendParam{"Fuse", BackendKind::Fuse, {}},
        BackendParam{"FuseWithoutNoReplace", BackendKind::Fuse, {"--no-noreplace"}},
        BackendParam{"FuseWithoutLinks", BackendKind::Fuse, {"--no-noreplace", "--no-links"}},
        BackendParam{
            "FuseFoldingCase", BackendKind::Fuse, {"--fold-case", "--no-noreplace", "--no-links"}},
        BackendParam{
            "FuseSlow", BackendKind::Fuse, {"--no-noreplace", "--no-links", "--delay-ms=2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RenameRunOnDiskTest, NamesThatAreNotUtf8AreRenamedByteExact)
{
    testing::TempDir dir;
    // The bytes 0xff and 0xfe cannot occur in UTF-8, so any conversion of the name on its way
    // would fail or change it.
    const std::string source = "\xff\xfe photo.\xe9t\xe9";
    ASSERT_TRUE(dir.writeFile(source, "latin-1 bytes"));
    std::unique_ptr<FileSystem> fs = makePosixFileSystem();
    RenameSession session({dir.path(), {source}, "P\x80", "1", "1", std::nullopt}, "*");

    session.run(*fs, nullptr);
    const RenameOutcome& outcome = session.outcome();

    EXPECT_FALSE(outcome.failed);
    EXPECT_EQ(outcome.renamed, 1u);
    // The literal is split after \x80 because a hex escape takes in all hex digits that follow,
    // and the digit 1 would be read as part of it.
    EXPECT_EQ(testing::snapshotTree(dir.path()), (Files{{"P\x80"
                                                         "1.\xe9t\xe9",
                                                         "latin-1 bytes"}}));
}

TEST(PlainFileNameTest, RefusesOnlyNamesThatCouldLeaveTheDirectory)
{
    // A plain name is not empty, is neither "." nor "..", and has no slash and no NUL. Further
    // dots, spaces, a leading dot and bytes that are not UTF-8 are fine, as none of them makes the
    // path point elsewhere.
    const std::pair<std::string, bool> cases[] = {
        {"X0001.TXT", true},
        {"..x", true},
        {"x..", true},
        {"...", true},
        {" ", true},
        {"\xff\xfe", true},
        {".hidden", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"/", false},
        {"x/", false},
        {"/x", false},
        {std::string("a\0b", 3), false},
        {std::string(1, '\0'), false},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(isPlainFileName(name), safe) << "\"" << name << "\"";
}

} // namespace
} // namespace quillet
