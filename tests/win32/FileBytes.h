#pragma once

#include <string>

// A whole file's bytes, through Win32 itself, with names in the ANSI code page.
std::string ReadBytes(const std::string& name); // "" when it cannot be read
void WriteBytes(const std::string& name, const std::string& bytes);
