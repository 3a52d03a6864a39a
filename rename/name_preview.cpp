/*
 * Works out new names on demand by replaying the run's number sequence from cached states, which
 * targetName extends as far as needed and setParameters discards.
 */
#include "rename/name_preview.h"

#include "platform/file_system.h"

namespace quillet {

void NamePreview::setParameters(std::string prefix, std::string startText,
                                std::string incrementText)
{
    m_prefix = std::move(prefix);
    m_startText = std::move(startText);
    m_incrementText = std::move(incrementText);
    m_checkpoints.clear();
}

void NamePreview::setExtensionText(std::string extensionText)
{
    // The checkpoints stay valid: they depend on the start and increment texts alone.
    m_extensionText = std::move(extensionText);
}

std::string NamePreview::targetName(std::size_t row, std::string_view source)
{
    if (m_checkpoints.empty())
        m_checkpoints.push_back(RunState::start(m_startText, m_incrementText));
    // Row 600 needs index 2, so the states of rows 0, 256 and 512 are made first; 88 steps then
    // remain.
    while (m_checkpoints.size() <= row / kStride) {
        RunState next = m_checkpoints.back();
        for (std::size_t i = 0; i < kStride; ++i)
            next.advance();
        m_checkpoints.push_back(std::move(next));
    }
    // A copy, so that advancing it leaves the checkpoint at its own row.
    RunState state = m_checkpoints[row / kStride];
    for (std::size_t i = row % kStride; i > 0; --i)
        state.advance();
    return quillet::targetName(m_prefix, state.numberText,
                               targetExtension(source, m_extensionText));
}

std::string NamePreview::description(std::size_t row, std::string_view source)
{
    const std::string target = targetName(row, source);
    std::string text;
    // In UTF-8 the spaced arrow takes 5 bytes and the hidden note 16, so 24 covers both.
    text.reserve(source.size() + target.size() + 24);
    text.append(source).append(" \u2192 ").append(target);
    if (isHiddenName(target))
        text.append(" (a hidden name)");
    return text;
}

} // namespace quillet
