#include "rtl/Text.h"

#include <windows.h>

namespace {
// How the ANSI code page builds its characters: one byte each (1252, 1251, ...), a lead byte
// and a second byte (932, 936, 949, 950), or UTF-8 when the system is set to use it.
enum class TCodePageKind { SingleByte, DoubleByte, Utf8 };

struct TCodePage {
    UINT id;
    TCodePageKind kind;
};

// The ANSI code page is the system's, fixed for the life of the process.
const TCodePage& ansiCodePage() {
    static const TCodePage codePage = [] {
        const UINT id = GetACP();
        if (id == CP_UTF8)
            return TCodePage{id, TCodePageKind::Utf8};
        CPINFO info{};
        if (GetCPInfo(id, &info) && info.MaxCharSize == 2)
            return TCodePage{id, TCodePageKind::DoubleByte};
        return TCodePage{id, TCodePageKind::SingleByte};
    }();
    return codePage;
}

bool continuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U; // 10xxxxxx
}

// Bytes of the character at the start of text, which is not empty.
std::size_t charSize(std::string_view text, const TCodePage& codePage) {
    switch (codePage.kind) {
    case TCodePageKind::SingleByte:
        break;
    case TCodePageKind::DoubleByte:
        // A lead byte and the byte after it are one character, whatever that byte looks like.
        if (text.size() > 1 && IsDBCSLeadByteEx(codePage.id, static_cast<BYTE>(text[0])))
            return 2;
        break;
    case TCodePageKind::Utf8: {
        std::size_t size = 1;
        while (size < text.size() && continuationByte(text[size]))
            ++size;
        return size;
    }
    }
    return 1;
}
} // namespace

std::size_t CharCount(std::string_view text) {
    const TCodePage& codePage = ansiCodePage();
    if (codePage.kind == TCodePageKind::SingleByte)
        return text.size();
    std::size_t count = 0;
    for (; !text.empty(); ++count)
        text.remove_prefix(charSize(text, codePage));
    return count;
}

std::size_t FirstCharSize(std::string_view text) {
    return text.empty() ? 0 : charSize(text, ansiCodePage());
}

std::string AnsiLowerCase(std::string_view text) {
    const TCodePage& codePage = ansiCodePage();
    std::string lower;
    lower.reserve(text.size());
    // One character at a time, each on its own copy: where its lower case would not take the
    // same bytes (in UTF-8, U+023A's is the longer U+2C65), CharLowerBuffA fails or cuts the
    // text, so such a character is kept as it is and the ones around it are still lowered.
    while (!text.empty()) {
        const std::string_view character = text.substr(0, charSize(text, codePage));
        std::string lowered(character);
        if (CharLowerBuffA(lowered.data(), static_cast<DWORD>(lowered.size())) == lowered.size())
            lower += lowered;
        else
            lower += character;
        text.remove_prefix(character.size());
    }
    return lower;
}

// Found by characters: the second byte of a double-byte character may look like a letter.
bool EndsWithLetterOrDigit(std::string_view text) {
    std::string_view last = text;
    while (FirstCharSize(last) < last.size())
        last.remove_prefix(FirstCharSize(last));
    if (last.empty())
        return false;
    if (last.size() == 1)
        return IsCharAlphaNumericA(last.front()) != FALSE;
    WCHAR wide[2]{};
    const int length =
        MultiByteToWideChar(CP_ACP, 0, last.data(), static_cast<int>(last.size()), wide, 2);
    return length == 1 && IsCharAlphaNumericW(wide[0]) != FALSE;
}
