#pragma once

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace quillet::testing {

// Two name sets of one directory's files: A00000.JPG ... and B00000.JPG ..., which a run with
// prefix A or B, start 00000, increment 1 and the files' own extension gives. The directory
// holds one set at a time; each timed step moves it to the other, so no step needs a set-up.
class NameSets
{
public:
    NameSets(const std::string& dir, int count) : m_dir(dir)
    {
        char buf[32];
        for (int set = 0; set < 2; ++set)
            for (int i = 0; i < count; ++i) {
                std::snprintf(buf, sizeof buf, "%c%05d.JPG", kPrefix[set], i);
                m_names[set].push_back(buf);
            }
        m_fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    ~NameSets() { ::close(m_fd); }
    NameSets(const NameSets&) = delete;
    NameSets& operator=(const NameSets&) = delete;

    static constexpr char kPrefix[2] = {'A', 'B'};

    const std::string& dir() const { return m_dir; }
    int onDisk() const { return m_onDisk; }
    void flipped() { m_onDisk = 1 - m_onDisk; }
    const std::vector<std::string>& names(int set) const { return m_names[set]; }
    int dirFd() const { return m_fd; }

private:
    std::string m_dir;
    std::vector<std::string> m_names[2];
    int m_fd = -1;
    int m_onDisk = 0;
};

// The floor under any rename run: one renameat2 without replace per file, nothing else.
inline void runRenameSyscallBaseline(benchmark::State& state, NameSets& sets)
{
    for (auto _ : state) {
        const auto& from = sets.names(sets.onDisk());
        const auto& to = sets.names(1 - sets.onDisk());
        for (std::size_t i = 0; i < from.size(); ++i)
            if (::renameat2(sets.dirFd(), from[i].c_str(), sets.dirFd(), to[i].c_str(),
                            RENAME_NOREPLACE) != 0) {
                state.SkipWithError(("renameat2 failed at " + from[i]).c_str());
                return;
            }
        sets.flipped();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace quillet::testing
