#pragma once

#include <doctest.h>

#include <string>
#include <vector>

// Lists of arguments shown in failure messages, each in double quotes.
namespace doctest {
template <> struct StringMaker<std::vector<std::string>> {
    static String convert(const std::vector<std::string>& list) {
        std::string text = "{";
        for (const std::string& item : list)
            text += (text.size() > 1 ? ", \"" : "\"") + item + "\"";
        return (text + "}").c_str();
    }
};
} // namespace doctest
