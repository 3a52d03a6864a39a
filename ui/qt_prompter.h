#pragma once

#include "platform/prompter.h"

#include <QString>

class QWidget;

namespace quillet {

// Shows message boxes with QMessageBox, modal to the application, owned by the program's
// active window.
class QtPrompter : public Prompter
{
public:
    std::optional<int> show(const std::string& title, const std::string& text, int style) override;

    // The text as the box shows it: every carriage-return-separated line on its own line.
    static QString displayText(const std::string& text);

private:
    // A question with more than one answer; each button is named by the answer it gives.
    static int ask(const std::string& title, const std::string& text, int style);
};

} // namespace quillet
