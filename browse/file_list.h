#pragma once

#include "browse/wildcard.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// The file list from a directory's unsorted, unfiltered file names: hidden names left out
// unless `showHidden`, those matching `pattern` kept, in natural order.
std::vector<std::string> matchingFiles(const std::vector<std::string>& names,
                                       const WildcardPattern& pattern, bool showHidden = false);

// The same, with the pattern box's text compiled for this one listing.
std::vector<std::string> fileListNames(const std::vector<std::string>& names,
                                       std::string_view patternText, bool showHidden = false);

} // namespace quillet
