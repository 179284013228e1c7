#pragma once

// The saves of a quiz driver on a POSIX system (Qt, null): QuizDriver's saves(), failSaves(),
// FaultText() and Offers() are defined once here for them.

#include "QuizDriver.h"

// Counts the files put in place and, while told, makes the save's system calls fail as a fault
// would; its fault hook is installed for its lifetime.
class TPosixSaves {
public:
    TPosixSaves();
    ~TPosixSaves();
    TPosixSaves(const TPosixSaves&) = delete;
    TPosixSaves& operator=(const TPosixSaves&) = delete;

    void fail(bool failing, TSaveFault fault);
    int count() const { return saves_; }

private:
    int saves_ = 0;
    bool failing_ = false;
    TSaveFault fault_ = TSaveFault::AccessDenied;
};

// Each POSIX driver's backend holds one.
TPosixSaves& PosixSavesOf(QuizDriver::Backend& backend);
