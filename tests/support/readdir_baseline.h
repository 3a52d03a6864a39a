#pragma once

#include "browse/wildcard.h"

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <string>
#include <vector>

namespace quillet::testing {

// The floor under any file-list reading: readdir and the compiled pattern, nothing else. The
// listing benchmarks all compare against this one body, so their ratios share one floor.
// `state.range(0)` is the number of files `dir` holds.
inline void runReaddirMatchBaseline(benchmark::State& state, const std::string& dir)
{
    std::vector<std::string> names;
    for (auto _ : state) {
        names.clear();
        const WildcardPattern pattern("*.*");
        DIR* d = ::opendir(dir.c_str());
        if (!d) {
            state.SkipWithError("opendir failed");
            break;
        }
        while (const dirent* e = ::readdir(d)) {
            const char* n = e->d_name;
            if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
                continue;
            if (pattern.matches(n))
                names.emplace_back(n);
        }
        ::closedir(d);
        benchmark::DoNotOptimize(names.data());
    }
    if (names.size() != std::size_t(state.range(0)))
        state.SkipWithError("not every file was read");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace quillet::testing
