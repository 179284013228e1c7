#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits a command line the way Windows programs take theirs, into the program path and its
// arguments: runs of white space (codes 1 to 32) separate arguments; a stretch in double quotes
// is taken whole, spaces included, without its quotes; a pair of double quotes at the start of
// an argument is skipped. Nothing else is special, backslashes included.
std::vector<std::string> SplitCommandLine(std::string_view line);
