#pragma once

#include "platform/layout_table.h"

namespace quillet {

// The extension dialog's design, in tab order. The three controls that take the focus come
// first; the labels follow with their texts and fonts.
enum class ExtensionControl
{
    ChangeString,
    Command1,
    Command2,
    ChangeLabel,
    ChangeNote1,
    ChangeNote2,
    Label5,
    Label1,
};

inline constexpr LayoutRow<ExtensionControl> kExtensionControls[] = {
    {ExtensionControl::ChangeString, "ChangeString", {480, 1560, 5295, 375}},
    {ExtensionControl::Command1, "Command1", {1680, 3360, 2055, 495}},
    {ExtensionControl::Command2, "Command2", {4440, 3360, 2055, 495}},
    {ExtensionControl::ChangeLabel, "ChangeLabel", {6000, 1560, 1695, 375}},
    {ExtensionControl::ChangeNote1, "ChangeNote1", {480, 2040, 7095, 495}},
    {ExtensionControl::ChangeNote2, "ChangeNote2", {480, 2640, 7095, 495}},
    {ExtensionControl::Label5, "Label5", {240, 240, 7695, 375}},
    {ExtensionControl::Label1, "Label1", {480, 960, 7215, 495}},
};
static_assert(rowsInEnumeratorOrder(kExtensionControls));

constexpr const LayoutRow<ExtensionControl>& extensionControl(ExtensionControl id)
{
    return kExtensionControls[static_cast<int>(id)];
}

inline constexpr TwipsRect kExtensionClient{0, 0, 8190, 4215};
inline constexpr PixelSize kExtensionOuter{552, 307};

} // namespace quillet
