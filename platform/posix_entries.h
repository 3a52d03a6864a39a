#pragma once

#include <cerrno>
#include <dirent.h>

namespace quillet::posix {

// Calls each(entry) for every entry of `d` but "." and "..", in the directory's order, and
// returns 0, or the errno that ended the reading early: half a listing is no listing.
template <class Each> int forEachEntry(DIR* d, Each each)
{
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(d);
        if (!entry)
            return errno;
        const char* name = entry->d_name;
        if (!(name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))))
            each(*entry);
    }
}

} // namespace quillet::posix
