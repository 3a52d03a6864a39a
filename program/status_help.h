#pragma once

#include <cstdint>
#include <string>

namespace quillet {

// The status-line explanation for help index 1 to 14; an empty text for any other index.
std::string statusHelpText(std::int16_t index);

} // namespace quillet
