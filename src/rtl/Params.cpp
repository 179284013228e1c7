/*
 * Keeps one argument list for the whole process, which SetParams replaces outright.
 */
#include "rtl/Params.h"

#include <cstddef>
#include <utility>

namespace {
std::vector<std::string>& params() {
    // Built on first use, so static initialisers elsewhere may call in.
    static std::vector<std::string> list;
    return list;
}
} // namespace

void SetParams(std::vector<std::string> list) {
    params() = std::move(list);
}

int ParamCount() {
    const auto size = static_cast<int>(params().size());
    // An empty list gives 0, not -1.
    return size > 0 ? size - 1 : 0;
}

std::string ParamStr(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= params().size())
        return {};
    return params()[static_cast<std::size_t>(index)];
}
