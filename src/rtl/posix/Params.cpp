#include "rtl/Params.h"

#include <cstddef>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {
std::vector<std::string>& params() {
    static std::vector<std::string> list;
    return list;
}

// The running executable's path as the kernel knows it, or "" where /proc is not mounted.
std::string executablePath() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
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
    std::string path = executablePath();
    if (path.empty())
        path = ParamStr(0); // the caller's word is all there is
    return path.substr(path.find_last_of('/') + 1);
}

std::string ParamStr(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= params().size())
        return {};
    return params()[static_cast<std::size_t>(index)];
}
