#include "rtl/Text.h"

#include <algorithm>

namespace {
bool continuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U; // 10xxxxxx
}
} // namespace

std::size_t CharCount(std::string_view text) {
    // Every byte that is not a continuation byte starts a character.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !continuationByte(c); }));
}

std::size_t FirstCharSize(std::string_view text) {
    if (text.empty())
        return 0;
    std::size_t size = 1;
    while (size < text.size() && continuationByte(text[size]))
        ++size;
    return size;
}

std::string AnsiLowerCase(std::string_view text) {
    return LowerCase(text); // TODO(title): every UTF-8 letter
}
