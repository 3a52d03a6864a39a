#pragma once

#include <string_view>

namespace quillet {

// Where the main window's controls stand, in twips from the client area's top-left corner.
// The window places its controls from this table and the art generator draws the background's
// panels from it, so a panel always sits exactly under its control.
struct ControlTwips
{
    const char* name;
    int left, top, width, height;
};

inline constexpr ControlTwips kMainWindowControls[] = {
    {"Drive1", 360, 1080, 2775, 315},          {"Dir1", 360, 1440, 2775, 2055},
    {"NameList", 360, 3480, 2775, 2205},       {"FiltSt", 3960, 960, 1575, 285},
    {"FinalPreffix", 3720, 2040, 1815, 285},   {"StNumber", 3720, 2640, 1815, 285},
    {"IncrementValue", 3720, 3240, 1815, 285}, {"Accept", 3360, 3720, 2415, 375},
    {"Desmarcar", 3360, 4080, 2415, 375},      {"Renomear", 3360, 4560, 2415, 735},
    {"Cancelar", 3360, 5400, 2415, 375},       {"List1", 6000, 1320, 855, 4155},
    {"RenFiles", 6960, 1320, 2295, 4155},      {"Rodape", 240, 5880, 9150, 195},
};

// The entry of `name`; every control of the window has one.
constexpr const ControlTwips& mainWindowControl(std::string_view name)
{
    for (const ControlTwips& c : kMainWindowControls)
        if (name == c.name)
            return c;
    throw "no such control";
}

} // namespace quillet
