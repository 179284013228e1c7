#pragma once

#include <string_view>

// Takes the arguments from a raw command line, as InitParams does from the process's own
// (GetCommandLineA). Lets tests start the quiz "with" any command line.
void InitParamsFromCommandLine(std::string_view commandLine);
