#include "rtl/Params.h"

#include "rtl/CommandLine.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

namespace {
// clang-format off
// The page's query string, undecoded, when the page gives it as the command line; else null.
EM_JS(char*, pageCommandLine, (), {
    return typeof Module.melquizQuery === 'string' ? allocateUTF8(Module.melquizQuery) : 0;
});
// clang-format on

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Each %XX its byte, so any name the desktop could be given can be given here; a "%" not
// followed by two hexadecimal digits is itself.
std::string percentDecoded(std::string_view text) {
    std::string bytes;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '%') {
            const int high = at + 1 < text.size() ? hexDigit(text[at + 1]) : -1;
            const int low = at + 2 < text.size() ? hexDigit(text[at + 2]) : -1;
            if (high >= 0 && low >= 0) {
                bytes += static_cast<char>(high * 16 + low);
                at += 2;
                continue;
            }
        }
        bytes += text[at];
    }
    return bytes;
}
} // namespace

// The page's query string is the command line, split as Windows splits one: "?Ann" plays as
// Ann, "?Zo%C3%AB" as Zoë, "?%22Ann%20Lee%22" as Ann Lee. Elsewhere (the tests) argv as given.
void InitParams(int argc, const char* const* argv) {
    char* query = pageCommandLine();
    if (query == nullptr) {
        SetParams({argv, argv + argc});
        return;
    }
    std::vector<std::string> params = SplitCommandLine("program " + percentDecoded(query));
    std::free(query);
    params.front() = argc > 0 ? argv[0] : "";
    SetParams(std::move(params));
}

// The program's file is the one the page loaded it from (the shell sets argv[0] to it).
std::string ProgramFileName() {
    const std::string path = ParamStr(0);
    return path.substr(path.find_last_of('/') + 1);
}
