#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text is a std::string of UTF-8 bytes, compared byte for byte.

std::string LowerCase(std::string_view text); // A to Z only; every other byte unchanged
std::string IntToStr(long long value);        // plain decimal digits, a minus sign when negative
std::size_t CharCount(std::string_view utf8); // code points as the player sees them
