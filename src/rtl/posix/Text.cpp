#include "rtl/Text.h"

#include <algorithm>
#include <cstdint>
#include <locale.h>
#include <optional>
#include <wctype.h>

namespace {
bool continuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U; // 10xxxxxx
}

struct TDecoded {
    char32_t code;
    std::size_t size;
};

// The well-formed UTF-8 character at the start of text (no overlong forms, no surrogates,
// nothing past U+10FFFF), or none.
std::optional<TDecoded> decode(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(0);
    if (lead < 0x80U)
        return TDecoded{lead, 1};
    std::size_t size = 0;
    char32_t code = 0;
    unsigned low = 0x80U; // bounds of the second byte, which rule out the ill-formed sequences
    unsigned high = 0xBFU;
    if (lead >= 0xC2U && lead <= 0xDFU) {
        size = 2;
        code = lead & 0x1FU;
    } else if (lead >= 0xE0U && lead <= 0xEFU) {
        size = 3;
        code = lead & 0x0FU;
        low = lead == 0xE0U ? 0xA0U : low;
        high = lead == 0xEDU ? 0x9FU : high;
    } else if (lead >= 0xF0U && lead <= 0xF4U) {
        size = 4;
        code = lead & 0x07U;
        low = lead == 0xF0U ? 0x90U : low;
        high = lead == 0xF4U ? 0x8FU : high;
    } else {
        return std::nullopt;
    }
    if (text.size() < size || byte(1) < low || byte(1) > high)
        return std::nullopt;
    for (std::size_t i = 1; i < size; ++i) {
        if (!continuationByte(text[i]))
            return std::nullopt;
        code = (code << 6U) | (byte(i) & 0x3FU);
    }
    return TDecoded{code, size};
}

void encode(char32_t code, std::string& out) {
    const auto put = [&](unsigned value) { out += static_cast<char>(value); };
    if (code < 0x80U) {
        put(code);
    } else if (code < 0x800U) {
        put(0xC0U | (code >> 6U));
        put(0x80U | (code & 0x3FU));
    } else if (code < 0x10000U) {
        put(0xE0U | (code >> 12U));
        put(0x80U | ((code >> 6U) & 0x3FU));
        put(0x80U | (code & 0x3FU));
    } else {
        put(0xF0U | (code >> 18U));
        put(0x80U | ((code >> 12U) & 0x3FU));
        put(0x80U | ((code >> 6U) & 0x3FU));
        put(0x80U | (code & 0x3FU));
    }
}

// The C library's Unicode case tables, whatever locale the process runs in.
locale_t unicodeCase() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return locale;
}

char32_t lower(char32_t code) {
    if (code < 0x80U || unicodeCase() == locale_t{})
        return code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code;
    const auto folded = static_cast<char32_t>(towlower_l(static_cast<wint_t>(code), unicodeCase()));
    // A mapping outside Unicode's scalar values would not encode; keep the letter instead.
    return folded > 0x10FFFFU || (folded >= 0xD800U && folded <= 0xDFFFU) ? code : folded;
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
    std::string lowered;
    lowered.reserve(text.size());
    while (!text.empty()) {
        if (const auto decoded = decode(text)) {
            encode(lower(decoded->code), lowered);
            text.remove_prefix(decoded->size);
        } else { // a byte that is not UTF-8 stays as it is
            lowered += text.front();
            text.remove_prefix(1);
        }
    }
    return lowered;
}

bool EndsWithLetterOrDigit(std::string_view text) {
    std::size_t start = text.size();
    while (start > 0 && continuationByte(text[start - 1]))
        --start;
    if (start == 0)
        return false;
    const auto decoded = decode(text.substr(start - 1));
    if (!decoded || decoded->size != text.size() - start + 1)
        return false; // not a whole character
    const char32_t code = decoded->code;
    if (code < 0x80U)
        return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
               (code >= 'a' && code <= 'z');
    return unicodeCase() != locale_t{} && iswalnum_l(static_cast<wint_t>(code), unicodeCase()) != 0;
}
