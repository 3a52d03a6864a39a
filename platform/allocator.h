#pragma once

namespace quillet {

// Sets up the C library's allocator for the program's lists; called once at start-up, before
// any thread is started.
void configureAllocator();

} // namespace quillet
