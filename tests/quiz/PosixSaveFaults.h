#pragma once

// The save faults of QuizDriver.h on a POSIX system, for the drivers of its backends.

#include "QuizDriver.h"

#include "rtl/SysFault.h"

// A fault hook that counts the files put in place in `saves` and, while `failing`, makes the
// save's system calls fail as `fault` says.
TFaultHook PosixSaveFaults(const bool& failing, const TSaveFault& fault, int& saves);
std::string PosixFaultText(TSaveFault fault);
