#pragma once

#include <string>
#include <vector>

// The process's command line, kept byte-exact as the operating system delivered it.
void InitParams(int argc, const char* const* argv);
int ParamCount();                // arguments after the program path
std::string ParamStr(int index); // 0 is the program path; out of range gives ""

// The name of the running program's own file, without its folder, whatever the caller passed
// as the program path.
std::string ProgramFileName();

// For each system's InitParams: the program path and its arguments, as that system takes them.
void SetParams(std::vector<std::string> params);
