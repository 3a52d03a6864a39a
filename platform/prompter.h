#pragma once

#include <optional>
#include <string>

namespace quillet {

// Message-box styles understood by every prompter: an icon plus a set of buttons, numbered
// as message boxes have long numbered them. Failures use the exclamation icon with a single
// OK button; the questions about a run that can be put back have more than one answer.
enum MessageStyle : int
{
    kStyleExclamationOk = 48,
    // Yes (the default, Enter) and No (Esc, the close box), with the question icon.
    kStyleQuestionYesNo = 36,
    // Put back (the default, Enter), Finish, and Leave (Esc, the close box), with the
    // question icon: what to do with an interrupted run.
    kStyleQuestionPutBackFinishLeave = 35,
    // A run bound to stop, told before it starts: rename the files before the row that would
    // stop it, or rename nothing (Esc, the close box), with the exclamation icon. The first is
    // the default (Enter); in the second style the other one is, for a run that would stop
    // at its first row.
    kStyleRenameBeforeOrNothing = 49,
    kStyleNothingOrRenameBefore = 49 + 256,
};

// The title of the boxes that are the program's own rather than a file error's.
inline constexpr const char* kProgramTitle = "Quillet 1.32";

// The answer a prompter gives for the OK button (also for Enter, Esc or the close box,
// since an OK-only box has nothing else to say).
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;
inline constexpr int kAnswerPutBack = 6;
inline constexpr int kAnswerFinish = 7;
inline constexpr int kAnswerLeave = 2;
inline constexpr int kAnswerRenameBefore = 1;
inline constexpr int kAnswerRenameNothing = 2;

// The answer Enter gives on a box of `style`: its default button.
constexpr int defaultAnswer(int style)
{
    switch (style) {
    case kStyleQuestionYesNo:
        return kAnswerYes;
    case kStyleQuestionPutBackFinishLeave:
        return kAnswerPutBack;
    case kStyleRenameBeforeOrNothing:
        return kAnswerRenameBefore;
    case kStyleNothingOrRenameBefore:
        return kAnswerRenameNothing;
    default:
        return kAnswerOk;
    }
}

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
