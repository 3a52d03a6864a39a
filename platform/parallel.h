#pragma once

#include <cstddef>
#include <functional>

namespace quillet {

// Runs part(0), ..., part(count - 1) at once and returns when every part is done. The calling
// thread takes parts too; the others go to threads that are started with the first call and
// kept for the program's life, since starting threads for each call would cost as much as
// the parts of a directory listing take. A call made while another one is going (from
// another thread) runs its parts one after the other on its own thread. Parts must not throw.
void runInParallel(std::size_t count, const std::function<void(std::size_t)>& part);

// How many parts runInParallel can run at the same time, the calling thread included.
std::size_t parallelWidth();

} // namespace quillet
