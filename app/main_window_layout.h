#pragma once

#include "platform/layout_table.h"

namespace quillet {

// The main window's design. The window places its controls from this table and the art
// generator draws the background's panels from it, so a panel always sits exactly under its
// control.
enum class MainWindowControl
{
    Drive1,
    Dir1,
    NameList,
    FiltSt,
    FinalPreffix,
    StNumber,
    IncrementValue,
    Accept,
    Desmarcar,
    Renomear,
    Cancelar,
    List1,
    RenFiles,
    Rodape,
};

inline constexpr LayoutRow<MainWindowControl> kMainWindowControls[] = {
    {MainWindowControl::Drive1, "Drive1", {360, 1080, 2775, 315}},
    {MainWindowControl::Dir1, "Dir1", {360, 1440, 2775, 2055}},
    {MainWindowControl::NameList, "NameList", {360, 3480, 2775, 2205}},
    {MainWindowControl::FiltSt, "FiltSt", {3960, 960, 1575, 285}},
    {MainWindowControl::FinalPreffix, "FinalPreffix", {3720, 2040, 1815, 285}},
    {MainWindowControl::StNumber, "StNumber", {3720, 2640, 1815, 285}},
    {MainWindowControl::IncrementValue, "IncrementValue", {3720, 3240, 1815, 285}},
    {MainWindowControl::Accept, "Accept", {3360, 3720, 2415, 375}},
    {MainWindowControl::Desmarcar, "Desmarcar", {3360, 4080, 2415, 375}},
    {MainWindowControl::Renomear, "Renomear", {3360, 4560, 2415, 735}},
    {MainWindowControl::Cancelar, "Cancelar", {3360, 5400, 2415, 375}},
    {MainWindowControl::List1, "List1", {6000, 1320, 855, 4155}},
    {MainWindowControl::RenFiles, "RenFiles", {6960, 1320, 2295, 4155}},
    {MainWindowControl::Rodape, "Rodape", {240, 5880, 9150, 195}},
};
static_assert(rowsInEnumeratorOrder(kMainWindowControls));

constexpr const LayoutRow<MainWindowControl>& mainWindowControl(MainWindowControl id)
{
    return kMainWindowControls[static_cast<int>(id)];
}

// The client area is the background picture's size; the outer size is what the start-up
// gives the window, frame and title bar included.
inline constexpr TwipsRect kMainWindowClient{0, 0, 9480, 6720};
inline constexpr PixelSize kMainWindowOuter{640, 476};

// The splash window: its outer size, and its title picture, drawn unscaled at the corner of
// a client area that is wider and shorter than the picture.
inline constexpr PixelSize kSplashOuter{302, 195};
inline constexpr PixelSize kSplashPicture{300, 200};

} // namespace quillet
