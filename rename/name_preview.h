#pragma once

#include "rename/target_names.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// The name a run would give each row of the rename list now, from the parameter texts as
// they stand and the extension rule last used: worked out only for the row asked about, so
// that typing in a box costs nothing however long the list is. Numbers are made as the run
// makes them, the increment added row after row; a state is kept every few hundred rows, so
// no row costs more than that many steps once the rows above it were asked for.
class NamePreview
{
public:
    // The texts of the boxes and of the extension dialog; drops what was worked out.
    void setParameters(std::string prefix, std::string startText, std::string incrementText);
    void setExtensionText(std::string extensionText);

    // The new name of row `row`, whose file is `source`.
    std::string targetName(std::size_t row, std::string_view source);

    // What the row tells of itself: "IMG_0049.JPG → HOLIDAY0007.JPG", and that the new name
    // is hidden when it is.
    std::string description(std::size_t row, std::string_view source);

    static constexpr std::size_t kStride = 256;

private:
    std::string m_prefix;
    std::string m_startText = "0001";
    std::string m_incrementText = "0001";
    std::string m_extensionText{kKeepExtension};
    // The number state at rows 0, kStride, 2 * kStride, ..., as far as rows were asked for.
    std::vector<RunState> m_checkpoints;
};

} // namespace quillet
