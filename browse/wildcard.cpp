#include "browse/wildcard.h"

#include "platform/name_chars.h"

#include <algorithm>

namespace quillet {

namespace {

// Above every character nameCharAt can give, so no name character equals a wildcard.
constexpr char32_t kAnyRun = 0xFFFFFFFF;
constexpr char32_t kAnyOne = 0xFFFFFFFE;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::vector<std::string_view> splitPieces(std::string_view text)
{
    std::vector<std::string_view> pieces;
    if (text.find(';') == std::string_view::npos) {
        pieces.push_back(text);
        return pieces;
    }
    size_t start = 0;
    for (;;) {
        size_t end = std::min(text.find(';', start), text.size());
        std::string_view piece = text.substr(start, end - start);
        while (!piece.empty() && isBlank(piece.front()) && start > 0)
            piece.remove_prefix(1);
        while (!piece.empty() && isBlank(piece.back()) && end < text.size())
            piece.remove_suffix(1);
        pieces.push_back(piece);
        if (end == text.size())
            break;
        start = end + 1;
    }
    return pieces;
}

} // namespace

WildcardPattern::WildcardPattern(std::string_view text)
{
    for (std::string_view piece : splitPieces(text)) {
        if (std::all_of(piece.begin(), piece.end(), isBlank))
            continue;
        Tokens tokens;
        for (size_t i = 0; i < piece.size();) {
            if (piece[i] == '*') {
                if (tokens.empty() || tokens.back() != kAnyRun) // "**" is "*"
                    tokens.push_back(kAnyRun);
                ++i;
            } else if (piece[i] == '?') {
                tokens.push_back(kAnyOne);
                ++i;
            } else {
                NameChar c = nameCharAt(piece, i);
                tokens.push_back(c.unit);
                i += c.length;
            }
        }
        // A name without a dot counts as having an empty extension, which ".*" matches.
        size_t n = tokens.size();
        if (n >= 2 && tokens[n - 1] == kAnyRun && tokens[n - 2] == char32_t('.'))
            m_alternatives.emplace_back(tokens.begin(), tokens.end() - 2);
        m_alternatives.push_back(std::move(tokens));
    }
    m_everything = m_alternatives.empty() ||
                   std::any_of(m_alternatives.begin(), m_alternatives.end(),
                               [](const Tokens& t) { return t.size() == 1 && t[0] == kAnyRun; });
}

bool WildcardPattern::matches(std::string_view name) const
{
    if (m_everything)
        return true;
    for (const Tokens& tokens : m_alternatives)
        if (matchTokens(tokens, name))
            return true;
    return false;
}

bool WildcardPattern::matchTokens(const Tokens& tokens, std::string_view name)
{
    // Greedy match that backtracks only to the last "*": a later "*" can absorb whatever an
    // earlier one would, so no deeper backtracking is needed and the work stays at most
    // pattern length times name length.
    size_t t = 0, n = 0;
    size_t starToken = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (t < tokens.size() && tokens[t] == kAnyRun) {
            starToken = ++t;
            starName = n;
            continue;
        }
        NameChar c = nameCharAt(name, n);
        if (t < tokens.size() && (tokens[t] == kAnyOne || tokens[t] == c.unit)) {
            ++t;
            n += c.length;
            continue;
        }
        if (starToken == std::string_view::npos)
            return false;
        // Let the last "*" take one more character and try again after it.
        t = starToken;
        starName += nameCharAt(name, starName).length;
        n = starName;
    }
    while (t < tokens.size() && tokens[t] == kAnyRun)
        ++t;
    return t == tokens.size();
}

} // namespace quillet
