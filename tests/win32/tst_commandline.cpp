/*
 * Pins down how SplitCommandLine cuts a raw line: spaces and control characters separate, double
 * quotes group and are dropped, and a backslash is an ordinary character, even before a quote. One
 * table goes through a single loop; a separate case covers a zero byte, which the table's C
 * strings cannot carry.
 */
#include "rtl/CommandLine.h"

#include "Printing.h"

#include <string>
#include <vector>

using Arguments = std::vector<std::string>;

// Three quotes in a row show the rules at work: the leading pair is skipped, then the third opens
// an argument that the end of the line closes, so one empty argument results. Two quotes alone
// give none.
TEST_CASE("a raw command line splits into the program path and its arguments") {
    const struct {
        // A hex escape takes in every hex digit after it: "\x01Ann" would begin with the byte 1A,
        // so such literals are split.
        const char* line;
        Arguments arguments;
    } rows[] = {
        // white space
        {"", {}},
        {"   \t ", {}},
        {"prog", {"prog"}},
        {"prog Ann", {"prog", "Ann"}},
        {"prog Ann Lee", {"prog", "Ann", "Lee"}},
        {"  prog \t Ann\r\n  Lee  ", {"prog", "Ann", "Lee"}},
        {"prog\x01"
         "Ann\x1F"
         "Lee",
         {"prog", "Ann", "Lee"}},
        {"prog \x7F"
         "Ann",
         {"prog", "\x7F"
                  "Ann"}},
        {"prog Zo\xEB \xA0x", {"prog", "Zo\xEB", "\xA0x"}},
        // double quotes
        {"\"C:\\Program Files\\Melquiz.exe\" Ann", {"C:\\Program Files\\Melquiz.exe", "Ann"}},
        {"prog \"Ann Lee\"", {"prog", "Ann Lee"}},
        {"prog \"Ann Lee\" x", {"prog", "Ann Lee", "x"}},
        {"prog A\"nn L\"ee", {"prog", "Ann Lee"}},
        {"prog \"Ann\"\"Lee\"", {"prog", "AnnLee"}},
        {"prog \"Ann Lee", {"prog", "Ann Lee"}},
        {"prog \"  \"", {"prog", "  "}},
        {"prog \" \"x", {"prog", " x"}},
        {"prog Ann\"", {"prog", "Ann"}},
        // a pair of double quotes at the start of an argument
        {"prog \"\"Ann", {"prog", "Ann"}},
        {"prog \"\" Ann", {"prog", "Ann"}},
        {"prog \"\"", {"prog"}},
        {"prog \"\"\"\" \"\"", {"prog"}},
        {"prog \"\"\"Ann Lee\"", {"prog", "Ann Lee"}},
        {"prog Ann\"\"Lee", {"prog", "AnnLee"}},
        {"prog \"\"\"", {"prog", ""}},
        {"prog \"", {"prog", ""}},
        // nothing else is special
        {"prog C:\\dir\\ x", {"prog", "C:\\dir\\", "x"}},
        {"prog \"C:\\dir\\\" x", {"prog", "C:\\dir\\", "x"}},
        {"prog a\\\"b c\"", {"prog", "a\\b c"}},
        {"prog \"a\\\"b c\"", {"prog", "a\\b", "c"}},
        {"prog 'Ann Lee'", {"prog", "'Ann", "Lee'"}},
        {"prog ^\"Ann %PATH% *.txt", {"prog", "^Ann %PATH% *.txt"}},
    };
    for (const auto& row : rows) {
        const std::string line = row.line;
        CAPTURE(line);
        CHECK(SplitCommandLine(row.line) == row.arguments);
    }
}

TEST_CASE("a zero byte is part of an argument, not its end") {
    // The length is given because a C string would end at the zero: ten bytes here, three for the
    // argument below.
    const std::string line("prog A\0B C", 10);
    CHECK(SplitCommandLine(line) == Arguments{"prog", std::string("A\0B", 3), "C"});
}
