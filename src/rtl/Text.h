#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text is a std::string of bytes in the system's character set (UTF-8 on Linux, the ANSI code
// page on Windows), compared byte for byte.

std::string LowerCase(std::string_view text); // A to Z only; every other character unchanged
std::string IntToStr(long long value);        // plain decimal digits, a minus sign when negative

// What differs with the character set, in rtl/posix/ and rtl/win32/:
std::size_t CharCount(std::string_view text);     // characters as the player sees them
std::size_t FirstCharSize(std::string_view text); // bytes of the first character; 0 when empty
std::string AnsiLowerCase(std::string_view text); // every letter the character set knows
// Whether the last character is a letter or a digit as the character set has it (the second byte
// of a double-byte character is not one); false for empty text.
bool EndsWithLetterOrDigit(std::string_view text);
