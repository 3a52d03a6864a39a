#include "platform/allocator.h"

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillet {

void configureAllocator()
{
#if defined(__GLIBC__)
    // A change of directory builds lists of tens of thousands of names, each a block of a
    // megabyte or so, and drops the lists of the directory before. By default such blocks are
    // mapped afresh and handed back to the system when freed, so every page of them is
    // faulted in again at the next change: a millisecond or more for each list where a page
    // fault costs a few microseconds (virtual machines). Blocks below 32 MiB come from the
    // heap instead, and freed heap stays with the program up to 64 MiB, to be used again.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    // One heap for every thread. The listing is read on the work thread and sorted in parts
    // on helper threads; each of them would otherwise get a heap of its own, and the megabytes
    // a change of directory frees there (the listing, the sort's keys and entries) could
    // never serve the user-interface thread's lists, nor one helper's another's: they stayed
    // resident beside them, some 90 bytes a name. The threads allocate a few large blocks
    // each, so sharing one heap costs them no waiting worth measuring.
    mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace quillet
