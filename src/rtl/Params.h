#pragma once

#include <string>

// The process's command line, kept byte-exact as the operating system delivered it.
void InitParams(int argc, const char* const* argv);
int ParamCount();                // arguments after the program path
std::string ParamStr(int index); // 0 is the program path; out of range gives ""
