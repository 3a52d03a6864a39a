#pragma once

#include "platform/layout_table.h"

namespace quillet {

// The main window's design. The window places its controls from this table and the art
// generator draws the background's panels from it, so a panel always sits exactly under its
// control.
enum class MainWindowControl
{
    DriveList,
    DirectoryList,
    FileList,
    PatternBox,
    PrefixBox,
    StartBox,
    IncrementBox,
    SelectButton,
    UnselectButton,
    RenameButton,
    QuitButton,
    NumberList,
    RenameListView,
    StatusLine,
};

inline constexpr LayoutRow<MainWindowControl> kMainWindowControls[] = {
    {MainWindowControl::DriveList, "driveList", {360, 1080, 2775, 315}},
    {MainWindowControl::DirectoryList, "directoryList", {360, 1440, 2775, 2055}},
    {MainWindowControl::FileList, "fileList", {360, 3480, 2775, 2205}},
    {MainWindowControl::PatternBox, "patternBox", {3960, 960, 1575, 285}},
    {MainWindowControl::PrefixBox, "prefixBox", {3720, 2040, 1815, 285}},
    {MainWindowControl::StartBox, "startBox", {3720, 2640, 1815, 285}},
    {MainWindowControl::IncrementBox, "incrementBox", {3720, 3240, 1815, 285}},
    {MainWindowControl::SelectButton, "selectButton", {3360, 3720, 2415, 375}},
    {MainWindowControl::UnselectButton, "unselectButton", {3360, 4080, 2415, 375}},
    {MainWindowControl::RenameButton, "renameButton", {3360, 4560, 2415, 735}},
    {MainWindowControl::QuitButton, "quitButton", {3360, 5400, 2415, 375}},
    {MainWindowControl::NumberList, "numberList", {6000, 1320, 855, 4155}},
    {MainWindowControl::RenameListView, "renameListView", {6960, 1320, 2295, 4155}},
    {MainWindowControl::StatusLine, "statusLine", {240, 5880, 9150, 195}},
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
