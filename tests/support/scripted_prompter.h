#pragma once

#include "platform/prompter.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace quillet {

// A prompter for tests: records every box it is asked to show and answers from a script
// prepared in advance (once the script runs out, the default button's answer, which is what
// Enter gives: OK on an OK-only box). It never blocks.
class ScriptedPrompter : public Prompter
{
public:
    struct Shown
    {
        std::string title;
        std::string text;
        int style = 0;
    };

    // Queue the answer for the next box; std::nullopt makes that box fail to show.
    void answerNext(std::optional<int> answer) { m_script.push_back(answer); }

    std::optional<int> show(const std::string& title, const std::string& text, int style) override
    {
        m_shown.push_back({title, text, style});
        if (m_script.empty())
            return defaultAnswer(style);
        auto answer = m_script.front();
        m_script.pop_front();
        return answer;
    }

    const std::vector<Shown>& shown() const { return m_shown; }
    void clear() { m_shown.clear(); }

private:
    std::deque<std::optional<int>> m_script;
    std::vector<Shown> m_shown;
};

} // namespace quillet
