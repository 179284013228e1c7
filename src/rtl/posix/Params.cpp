#include "rtl/Params.h"

#include "rtl/posix/Sys.h"

void InitParams(int argc, const char* const* argv) {
    SetParams({argv, argv + argc});
}

std::string ProgramFileName() {
    std::string path = SysExecutablePath();
    if (path.empty())
        path = ParamStr(0); // the caller's word is all there is
    return path.substr(path.find_last_of('/') + 1);
}
