#include "browse/file_list.h"

#include "browse/natural_order.h"

namespace quillet {

std::vector<std::string> matchingFiles(std::vector<std::string> names,
                                       const WildcardPattern& pattern, bool showHidden)
{
    std::erase_if(names, [&](const std::string& name) {
        return (!showHidden && isHiddenName(name)) || !pattern.matches(name);
    });
    sortNatural(names);
    return names;
}

std::vector<std::string> fileListNames(std::vector<std::string> names, std::string_view patternText,
                                       bool showHidden)
{
    return matchingFiles(std::move(names), WildcardPattern(patternText), showHidden);
}

} // namespace quillet
