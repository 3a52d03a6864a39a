// A rename run against the bare system calls it is made of, over the same files.
//
// The run is the program's whole run: its journal (the plan written and synced to a journal
// directory beside the files, the end appended, the oldest journals removed) and the renames.
// Both benchmarks work in one shared directory of N files under $TMPDIR (or /tmp) and move
// it between two name sets: an iteration renames A00000.JPG ... to B00000.JPG ..., the next
// one back again, so no iteration needs a set-up and both measure the same renames on the
// same filesystem. The filesystem type is printed in the context ("rename_dir_fs"): tmpfs
// and a disk filesystem differ several times over.
//
//   build/bench/bench_rename --benchmark_repetitions=5 --benchmark_report_aggregates_only

#include "platform/allocator.h"
#include "platform/file_system.h"
#include "rename/journal.h"
#include "rename/rename_session.h"
#include "rename/target_names.h"
#include "support/rename_baseline.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <linux/magic.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/statfs.h>
#include <unistd.h>
#include <vector>

namespace quillet {
namespace {

// The directory's two name sets (A00000.JPG ..., B00000.JPG ...) and the two jobs that move
// the files from one to the other.
class RenameBed
{
public:
    explicit RenameBed(int count) : m_sets(m_dir.path(), count)
    {
        for (const auto& name : m_sets.names(0))
            if (!m_dir.writeFile(name))
                throw std::runtime_error("cannot create " + m_dir.file(name));
        if (m_sets.dirFd() < 0)
            throw std::runtime_error("cannot open " + m_dir.path());

        // The job that moves set `from` to the other set: its targets must be exactly the
        // other set's names, or the two benchmarks would not rename the same files.
        for (int from = 0; from < 2; ++from) {
            RenameJob& job = m_jobs[from];
            job = RenameJob{m_dir.path(),
                            m_sets.names(from),
                            std::string(1, testing::NameSets::kPrefix[1 - from]),
                            "00000",
                            "1",
                            std::nullopt};
            RunState state = RunState::start(job.startText, job.incrementText);
            for (int i = 0; i < count; ++i, state.advance())
                if (targetName(job.prefix, state.numberText, extractExtension(job.rows[i])) !=
                    m_sets.names(1 - from)[i])
                    throw std::logic_error("rename job does not target the other name set");
        }
    }

    int onDisk() const { return m_sets.onDisk(); }
    void flipped() { m_sets.flipped(); }
    const RenameJob& jobFrom(int set) const { return m_jobs[set]; }
    testing::NameSets& sets() { return m_sets; }

private:
    testing::TempDir m_dir;
    testing::NameSets m_sets;
    RenameJob m_jobs[2];
};

RenameBed& bedFor(int count)
{
    static std::map<int, std::unique_ptr<RenameBed>> beds;
    auto& bed = beds[count];
    if (!bed)
        bed = std::make_unique<RenameBed>(count);
    return *bed;
}

void BM_RenameRun(benchmark::State& state)
{
    RenameBed& bed = bedFor(int(state.range(0)));
    std::unique_ptr<FileSystem> fs = makePosixFileSystem();
    // On the file system of the renamed files, as the state directory usually is.
    testing::TempDir stateDir;
    Journal journal(stateDir.file("quillet"));
    for (auto _ : state) {
        const RenameJob& job = bed.jobFrom(bed.onDisk());
        // "*" keeps each file's own extension.
        RenameSession session(job, "*");
        session.run(*fs, &journal);
        const RenameOutcome& outcome = session.outcome();
        if (session.journalFailed()) {
            state.SkipWithError(
                ("journal failed, errno " + std::to_string(session.journalErrno())).c_str());
            break;
        }
        if (outcome.failed || outcome.renamed != job.rows.size()) {
            state.SkipWithError(("rename run stopped at row " + std::to_string(outcome.renamed) +
                                 ", errno " + std::to_string(outcome.error.sysErrno))
                                    .c_str());
            break;
        }
        bed.flipped();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RenameSyscallBaseline(benchmark::State& state)
{
    testing::runRenameSyscallBaseline(state, bedFor(int(state.range(0))).sets());
}

// The run's own cost per row, without the disk: the plan's names and numbers and the loop
// against a file system whose renames succeed without a system call.
class NoDiskFileSystem : public FileSystem
{
public:
    std::vector<Mount> mounts() override { return {}; }
    std::string workingDirectory() override { return "/"; }
    FsStatus listSubdirectories(const std::string&, std::vector<std::string>&) override
    {
        return {};
    }
    using FileSystem::listFiles;
    FsStatus listFiles(const std::string&, std::vector<std::string>&, DirectoryIdentity&) override
    {
        return {};
    }
    std::unique_ptr<DirectoryHandle> openDirectory(const std::string&, FsStatus& status) override
    {
        status = {};
        return std::make_unique<Handle>();
    }

private:
    class Handle : public DirectoryHandle
    {
    public:
        DirectoryIdentity identity() const override { return {}; }
        FsStatus renameNoReplace(const std::string& from, const std::string& to) override
        {
            benchmark::DoNotOptimize(from.data());
            benchmark::DoNotOptimize(to.data());
            return {};
        }
    };
};

void BM_RenameRunWithoutDisk(benchmark::State& state)
{
    RenameBed& bed = bedFor(int(state.range(0)));
    NoDiskFileSystem fs;
    const RenameJob& job = bed.jobFrom(0);
    for (auto _ : state) {
        RenameSession session(job, "*");
        session.run(fs, nullptr);
        if (session.outcome().renamed != job.rows.size()) {
            state.SkipWithError("rename run stopped early");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_RenameRun)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenameSyscallBaseline)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenameRunWithoutDisk)->Arg(10000)->Unit(benchmark::kMillisecond);

std::string filesystemType(const std::string& path)
{
    struct statfs st;
    if (::statfs(path.c_str(), &st) != 0)
        return "unknown";
    switch (st.f_type) {
    case TMPFS_MAGIC:
        return "tmpfs";
    case EXT4_SUPER_MAGIC:
        return "ext2/3/4";
    case XFS_SUPER_MAGIC:
        return "xfs";
    case BTRFS_SUPER_MAGIC:
        return "btrfs";
    case OVERLAYFS_SUPER_MAGIC:
        return "overlayfs";
    default: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "0x%lx", static_cast<unsigned long>(st.f_type));
        return buf;
    }
    }
}

} // namespace
} // namespace quillet

int main(int argc, char** argv)
{
    // The program's own allocator settings, so that what is measured is what users get.
    quillet::configureAllocator();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const std::string dir = quillet::testing::TempDir::base();
    benchmark::AddCustomContext("rename_dir", dir);
    benchmark::AddCustomContext("rename_dir_fs", quillet::filesystemType(dir));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
