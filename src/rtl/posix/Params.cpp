#include "rtl/Params.h"

#include <cstddef>
#include <vector>

namespace {
std::vector<std::string>& params() {
    static std::vector<std::string> list;
    return list;
}
} // namespace

void InitParams(int argc, const char* const* argv) {
    params().assign(argv, argv + argc);
}

int ParamCount() {
    const auto size = static_cast<int>(params().size());
    return size > 0 ? size - 1 : 0;
}

std::string ProgramFileName() {
    const std::string path = ParamStr(0); // TODO(title): the executable itself
    return path.substr(path.find_last_of('/') + 1);
}

std::string ParamStr(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= params().size())
        return {};
    return params()[static_cast<std::size_t>(index)];
}
