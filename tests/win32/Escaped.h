#pragma once

#include <cstdio>
#include <string>

// A value as the Windows test helpers print it: printable ASCII as it is, every other byte (and
// the backslash) as \xHH, so a test can compare exact bytes over a text pipe.
inline std::string Escaped(const std::string& value) {
    std::string out;
    for (const char c : value) {
        const auto code = static_cast<unsigned char>(c);
        if (code >= 0x20 && code < 0x7F && c != '\\') {
            out += c;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", code);
            out += hex;
        }
    }
    return out;
}
