/*
 * Makes one pass from left to right: `at` only moves forward, and each round of the outer loop
 * skips separators, then collects one argument.
 */
#include "rtl/CommandLine.h"

namespace {
bool whiteSpace(char c) {
    const auto code = static_cast<unsigned char>(c);
    // Code 0 is no separator, so a NUL byte stays in its argument.
    return code >= 1 && code <= 32;
}
} // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> arguments;
    std::size_t at = 0;
    for (;;) {
        // Before an argument: separators and empty "" pairs, which make no argument of their own.
        for (;;) {
            if (at < line.size() && whiteSpace(line[at]))
                ++at;
            else if (line.substr(at, 2) == "\"\"")
                at += 2;
            else
                break;
        }
        if (at == line.size())
            return arguments;
        std::string argument;
        bool quoted = false;
        // Quotes toggle the state and are dropped: a"b c"d gives the single argument ab cd. An
        // unclosed quote runs to the end.
        for (; at < line.size() && (quoted || !whiteSpace(line[at])); ++at) {
            if (line[at] == '"')
                quoted = !quoted;
            else
                argument += line[at];
        }
        arguments.push_back(std::move(argument));
    }
}
