// Started by tst_win32_runtime with a raw command line of its choosing: prints what the
// run-time piece made of it, one value a line, each byte outside printable ASCII as \xHH.
#include "rtl/Params.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>

namespace {
void print(const std::string& value) {
    for (const char c : value) {
        const auto code = static_cast<unsigned char>(c);
        if (code >= 0x20 && code < 0x7F && c != '\\')
            std::putchar(c);
        else
            std::printf("\\x%02X", code);
    }
    std::putchar('\n');
}
} // namespace

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY); // lines end in \n alone, as the test expects
    InitParams(argc, argv);
    print(ProgramFileName());
    std::printf("%d\n", ParamCount());
    for (int i = 0; i <= ParamCount(); ++i)
        print(ParamStr(i));
    return 0;
}
