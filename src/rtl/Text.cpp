#include "rtl/Text.h"

std::string LowerCase(std::string_view text) {
    std::string lower;
    lower.reserve(text.size());
    // Character by character: in a double-byte code page the second byte of a character may
    // look like a capital (Shift-JIS "\x83\x41" is a katakana, not "?A") and stays as it is.
    while (!text.empty()) {
        const std::size_t size = FirstCharSize(text);
        const char c = text.front();
        if (size == 1 && c >= 'A' && c <= 'Z')
            lower += static_cast<char>(c - 'A' + 'a');
        else
            lower.append(text.substr(0, size));
        text.remove_prefix(size);
    }
    return lower;
}

std::string IntToStr(long long value) {
    return std::to_string(value);
}
