#include "platform/file_system.h"

namespace quillet {

bool isPlainFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // A loop rather than find_first_of, which looks each byte up in the set with a call of its
    // own: this runs for every name of every row.
    for (const char c : name)
        if (c == '/' || c == '\0')
            return false;
    return true;
}

std::string caseChangeTemporaryPrefix(std::int64_t pid)
{
    return ".quillet-" + std::to_string(pid) + "-";
}

} // namespace quillet
