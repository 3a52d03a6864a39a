#pragma once

#include <cstdint>
#include <string>

namespace quillet {

// The status-line explanation for help index 1 to 14; an empty text for any other index.
std::string statusHelpText(std::int16_t index);

// The keys of the rename list, shown when F6 takes the focus there. A text of its own beside
// the fourteen, which stay as they are.
std::string renameListKeysHelpText();

} // namespace quillet
