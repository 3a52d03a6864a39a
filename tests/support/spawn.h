#pragma once

#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quillet::testing {

// Starts a program: `args[0]` is its path, or with `searchPath` a name looked up in PATH.
// `inChild` runs in the child just before the program replaces it, where only calls that are
// safe after a fork belong (dup2, prctl, open); the argument list is built before the fork,
// since the test may run threads. Returns the child's pid, or -1 when there is none; a
// child that cannot start the program exits with 127.
template <class InChild>
pid_t spawn(std::vector<std::string> args, InChild inChild, bool searchPath = false)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        inChild();
        if (searchPath)
            ::execvp(argv[0], argv.data());
        else
            ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

} // namespace quillet::testing
