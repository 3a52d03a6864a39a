// Where the time of reading the file list goes: the bare directory read with the pattern,
// the program's listing with filtering and natural order, and the in-memory part alone.
//   build/bench/bench_listing --benchmark_filter=32767
#include "browse/file_list.h"
#include "browse/natural_order.h"
#include "browse/wildcard.h"
#include "platform/allocator.h"
#include "platform/file_system.h"
#include "support/readdir_baseline.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using quillet::testing::TempDir;

// One directory per size, created on first use outside the timing and removed before exit.
std::map<int, std::unique_ptr<TempDir>>& directories()
{
    static std::map<int, std::unique_ptr<TempDir>> dirs;
    return dirs;
}

const TempDir& directoryOf(int count)
{
    auto& slot = directories()[count];
    if (!slot) {
        slot = std::make_unique<TempDir>();
        slot->fillWithImages(count);
    }
    return *slot;
}

// The floor under any file-list reading: readdir and the compiled pattern, nothing else.
void BM_ReaddirMatchBaseline(benchmark::State& state)
{
    quillet::testing::runReaddirMatchBaseline(state, directoryOf(int(state.range(0))).path());
}
BENCHMARK(BM_ReaddirMatchBaseline)->Arg(32767)->Unit(benchmark::kMillisecond);

// The program's listing: listFiles, then hidden names out, the pattern, natural order.
void BM_ListFilesSorted(benchmark::State& state)
{
    const std::string dir = directoryOf(int(state.range(0))).path();
    auto fs = quillet::makePosixFileSystem();
    std::vector<std::string> names;
    for (auto _ : state) {
        std::vector<std::string> raw;
        if (!fs->listFiles(dir, raw).ok()) {
            state.SkipWithError("listFiles failed");
            break;
        }
        names = quillet::fileListNames(std::move(raw), "*.*");
        benchmark::DoNotOptimize(names.data());
    }
    if (names.size() != size_t(state.range(0)) || names.front() != "IMG_00000.JPG")
        state.SkipWithError("the list is not the sorted directory");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListFilesSorted)->Arg(32767)->Unit(benchmark::kMillisecond);

// The in-memory part of the listing alone, from names in readdir order; "*.jpg" makes every
// name go through the matcher instead of the match-everything shortcut of "*.*".
void BM_FileListNames(benchmark::State& state, const char* pattern)
{
    std::vector<std::string> raw;
    if (!quillet::makePosixFileSystem()
             ->listFiles(directoryOf(int(state.range(0))).path(), raw)
             .ok()) {
        state.SkipWithError("listFiles failed");
        return;
    }
    size_t kept = 0;
    for (auto _ : state) {
        std::vector<std::string> names = quillet::fileListNames(raw, pattern);
        kept = names.size();
        benchmark::DoNotOptimize(names.data());
    }
    if (kept != size_t(state.range(0)))
        state.SkipWithError("the pattern left names out");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_CAPTURE(BM_FileListNames, all, "*.*")->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FileListNames, jpg, "*.jpg")->Arg(32767)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The program's own allocator settings, so that what is measured is what users get.
    quillet::configureAllocator();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    directories().clear();
    return 0;
}
