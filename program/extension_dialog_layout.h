#pragma once

#include "platform/layout_table.h"

namespace quillet {

// The extension dialog's design, in tab order. The three controls that take the focus come
// first; the labels follow with their texts and fonts.
enum class ExtensionControl
{
    ExtensionBox,
    RenameButton,
    CancelButton,
    LengthNote,
    KeepNote,
    EmptyNote,
    Heading,
    Instruction,
};

inline constexpr LayoutRow<ExtensionControl> kExtensionControls[] = {
    {ExtensionControl::ExtensionBox, "extensionBox", {480, 1560, 5295, 375}},
    {ExtensionControl::RenameButton, "renameButton", {1680, 3360, 2055, 495}},
    {ExtensionControl::CancelButton, "cancelButton", {4440, 3360, 2055, 495}},
    {ExtensionControl::LengthNote, "lengthNote", {6000, 1560, 1695, 375}},
    {ExtensionControl::KeepNote, "keepNote", {480, 2040, 7095, 495}},
    {ExtensionControl::EmptyNote, "emptyNote", {480, 2640, 7095, 495}},
    {ExtensionControl::Heading, "heading", {240, 240, 7695, 375}},
    {ExtensionControl::Instruction, "instruction", {480, 960, 7215, 495}},
};
static_assert(rowsInEnumeratorOrder(kExtensionControls));

constexpr const LayoutRow<ExtensionControl>& extensionControl(ExtensionControl id)
{
    return kExtensionControls[static_cast<int>(id)];
}

inline constexpr TwipsRect kExtensionClient{0, 0, 8190, 4215};
inline constexpr PixelSize kExtensionOuter{552, 307};

} // namespace quillet
