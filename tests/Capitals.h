#pragma once

// The quiz's questions and their capitals, written out here and not taken from the program, so
// that a wrong row in the program's own bank is caught. Shared by the tests of both builds; the
// shell tests have the same table in capitals.sh.

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>
#include <string_view>

struct TCapital {
    std::string_view question;
    std::string_view city;
};

inline constexpr TCapital Capitals[] = {
    {"What is the capital of England?", "London"},
    {"What is the capital of Spain?", "Madrid"},
    {"What is the capital of Germany?", "Berlin"},
    {"What is the capital of the USA?", "Washington"},
    {"What is the capital of Peru?", "Lima"},
};

inline const TCapital* CapitalFor(std::string_view question) {
    const auto found = std::find_if(std::begin(Capitals), std::end(Capitals),
                                    [&](const TCapital& row) { return row.question == question; });
    return found == std::end(Capitals) ? nullptr : found;
}

inline bool IsQuestion(std::string_view text) {
    return CapitalFor(text) != nullptr;
}

// The accepted answer, as the window's notes tell the player: the city's first letter, in lower
// case. "?" for a text that is no question of the quiz, so it is judged wrong.
inline std::string RightAnswerFor(std::string_view question) {
    const TCapital* row = CapitalFor(question);
    if (row == nullptr)
        return "?";
    return std::string(1,
                       static_cast<char>(std::tolower(static_cast<unsigned char>(row->city[0]))));
}
