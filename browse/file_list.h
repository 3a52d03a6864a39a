#pragma once

#include "browse/wildcard.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// The file list from a directory's unsorted, unfiltered file names: hidden names left out,
// those matching `pattern` kept, in natural order.
std::vector<std::string> matchingFiles(std::vector<std::string> names,
                                       const WildcardPattern& pattern);

// The same, with the pattern box's text compiled for this one listing.
std::vector<std::string> fileListNames(std::vector<std::string> names,
                                       std::string_view patternText);

} // namespace quillet
