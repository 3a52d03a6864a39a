#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// Absolute paths as native bytes, "/"-separated, without a trailing "/" except the root.

// "/a/b" -> {"/", "/a", "/a/b"}.
std::vector<std::string> pathAncestors(const std::string& dir);

// Joins a directory and a name with exactly one "/" between them.
std::string joinPath(const std::string& dir, const std::string& name);

// True when `path` is `dir` or lies below it: "/media/usb" holds "/media/usb/a" but not
// "/media/usb2".
bool isWithin(std::string_view path, std::string_view dir);

} // namespace quillet
