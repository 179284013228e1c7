#include "rtl/Params.h"

#include "rtl/CommandLine.h"
#include "rtl/Text.h"
#include "rtl/win32/Params.h"

#include <windows.h>

#include <cstddef>

namespace {
// Where the file name starts in a path: after its last separator. It goes by characters: the
// second byte of a double-byte character may look like a backslash.
std::size_t fileNameStart(std::string_view path) {
    std::size_t start = 0;
    for (std::size_t at = 0; at < path.size();) {
        const std::size_t size = FirstCharSize(path.substr(at));
        const char c = path[at];
        at += size;
        if (size == 1 && (c == '\\' || c == '/' || c == ':'))
            start = at;
    }
    return start;
}
} // namespace

// The C run time's argv follows other quoting rules (backslashes before quotes, "" inside
// quotes); the quiz takes the raw line and splits it itself.
void InitParams(int /*argc*/, const char* const* /*argv*/) {
    InitParamsFromCommandLine(GetCommandLineA());
}

void InitParamsFromCommandLine(std::string_view commandLine) {
    SetParams(SplitCommandLine(commandLine));
}

std::string ProgramFileName() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) { // it fitted, with room for the terminating zero
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(fileNameStart(path));
}
