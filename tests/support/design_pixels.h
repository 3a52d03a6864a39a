#pragma once

#include <QRect>

namespace quillet::testing {

// The main window's controls where the design puts them, in pixels of the 96-dpi design (the
// form's twips over 15), typed out here as the tests' own account of the design rather than
// read from the program's table.
struct DesignControl
{
    const char* name;
    QRect pixels;
};

inline constexpr DesignControl kMainWindowDesign[] = {
    {"Drive1", {24, 72, 185, 21}},           {"Dir1", {24, 96, 185, 137}},
    {"NameList", {24, 232, 185, 147}},       {"FiltSt", {264, 64, 105, 19}},
    {"FinalPreffix", {248, 136, 121, 19}},   {"StNumber", {248, 176, 121, 19}},
    {"IncrementValue", {248, 216, 121, 19}}, {"Accept", {224, 248, 161, 25}},
    {"Desmarcar", {224, 272, 161, 25}},      {"Renomear", {224, 304, 161, 49}},
    {"Cancelar", {224, 360, 161, 25}},       {"List1", {400, 88, 57, 277}},
    {"RenFiles", {464, 88, 153, 277}},       {"Rodape", {16, 392, 610, 13}},
};

} // namespace quillet::testing
