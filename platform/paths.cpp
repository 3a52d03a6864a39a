/*
 * Purely textual path helpers: they never touch the disk and leave "." and ".." as they are.
 */
#include "platform/paths.h"

namespace quillet {

std::vector<std::string> pathAncestors(const std::string& dir)
{
    std::vector<std::string> out{"/"};
    std::string::size_type pos = 1;
    while (pos < dir.size()) {
        auto slash = dir.find('/', pos);
        if (slash == std::string::npos)
            slash = dir.size();
        // Skips the empty piece between doubled slashes: "/a//b" gives "/", "/a", "/a//b".
        if (slash > pos)
            out.push_back(dir.substr(0, slash));
        pos = slash + 1;
    }
    return out;
}

std::string joinPath(const std::string& dir, const std::string& name)
{
    // A directory at the root of the tree already ends in "/": no doubled separator.
    if (!dir.empty() && dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

bool isWithin(std::string_view path, std::string_view dir)
{
    // The root already ends in "/", so the test below would find 'a' where it wants a separator
    // and reject "/a".
    if (dir == "/")
        return !path.empty() && path.front() == '/';
    return path == dir || (path.size() > dir.size() && path.substr(0, dir.size()) == dir &&
                           path[dir.size()] == '/');
}

} // namespace quillet
