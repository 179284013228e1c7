// Started by tst_win32_runtime with a raw command line of its choosing: prints what the
// run-time piece made of it, one value a line, each byte outside printable ASCII as \xHH.
#include "Escaped.h"

#include "rtl/Params.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY); // lines end in \n alone, as the test expects
    InitParams(argc, argv);
    std::puts(Escaped(ProgramFileName()).c_str());
    std::printf("%d\n", ParamCount());
    for (int i = 0; i <= ParamCount(); ++i)
        std::puts(Escaped(ParamStr(i)).c_str());
    return 0;
}
