#pragma once

#include <optional>
#include <string>

namespace quillet {

// Message-box styles understood by every prompter. The program only ever uses the
// exclamation icon with a single OK button.
enum MessageStyle : int
{
    kStyleExclamationOk = 48,
};

// The title of the boxes that are the program's own rather than a file error's.
inline constexpr const char* kProgramTitle = "Quillet 1.32";

// The answer a prompter gives for the OK button (also for Enter, Esc or the close box,
// since an OK-only box has nothing else to say).
inline constexpr int kAnswerOk = 1;

// Every message box of the program goes through this interface, so that the core never
// shows a dialog and tests answer boxes in advance instead of blocking on them.
class Prompter
{
public:
    virtual ~Prompter() = default;

    // Shows a modal box and returns the user's answer, or nothing when the box could not be
    // shown at all. Lines inside `text` are separated by a carriage return alone.
    virtual std::optional<int> show(const std::string& title, const std::string& text,
                                    int style) = 0;
};

} // namespace quillet
