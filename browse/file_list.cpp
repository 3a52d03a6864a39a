/*
 * Passes one keep-test to the natural sort: hidden names fail before the pattern is tried, unless
 * showHidden is set. The text variant compiles a temporary pattern, which lives until the call
 * returns.
 */
#include "browse/file_list.h"

#include "browse/natural_order.h"

namespace quillet {

std::vector<std::string> matchingFiles(const std::vector<std::string>& names,
                                       const WildcardPattern& pattern, bool showHidden)
{
    return sortedNatural(names, [&](const std::string& name) {
        return (showHidden || !isHiddenName(name)) && pattern.matches(name);
    });
}

std::vector<std::string> fileListNames(const std::vector<std::string>& names,
                                       std::string_view patternText, bool showHidden)
{
    return matchingFiles(names, WildcardPattern(patternText), showHidden);
}

} // namespace quillet
