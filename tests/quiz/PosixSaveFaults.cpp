/*
 * Decides the fate of each system call the hook sees: 0 lets it through, an errno value makes it
 * fail, and a rename let through counts as one save. The QuizDriver methods reach that state
 * through PosixSavesOf, so they need nothing else from a driver's backend.
 */
#include "PosixSaveFaults.h"

#include "rtl/SysFault.h"
#include "rtl/posix/Sys.h"

#include <cerrno>

TPosixSaves::TPosixSaves() {
    fail(false, TSaveFault::AccessDenied);
}

TPosixSaves::~TPosixSaves() {
    SetFaultHook(nullptr);
}

// A fresh hook for each setting: a step fault counts the save's own rename.
void TPosixSaves::fail(bool failing, TSaveFault fault) {
    failing_ = failing;
    fault_ = fault;
    SetFaultHook([this, renamed = false](TSysCall call) mutable {
        if (!failing_) {
            if (call == TSysCall::Rename)
                ++saves_;
            return 0;
        }
        // Once set it stays set, which tells the directory's sync from the file's own. With
        // DirectorySyncFails, the calls Fsync, Rename, Fsync give 0, 0 and EIO.
        renamed = renamed || call == TSysCall::Rename;
        switch (fault_) {
        case TSaveFault::AccessDenied:
            return EACCES;
        case TSaveFault::DiskFull:
            return ENOSPC;
        case TSaveFault::ReplaceRefused:
            return call == TSysCall::Rename ? EBUSY : 0;
        case TSaveFault::DirectorySyncUnsupported:
        case TSaveFault::DirectorySyncFails:
            // The new file is in place by then, so it counts even if the sync after it fails.
            if (call == TSysCall::Rename)
                ++saves_;
            if (!renamed || call != TSysCall::Fsync)
                return 0;
            return fault_ == TSaveFault::DirectorySyncUnsupported ? EINVAL : EIO;
        }
        return 0;
    });
}

int QuizDriver::saves() const {
    return PosixSavesOf(*backend_).count();
}

void QuizDriver::failSaves(bool fail, TSaveFault fault) {
    PosixSavesOf(*backend_).fail(fail, fault);
}

std::string QuizDriver::FaultText(TSaveFault fault) {
    // The numbers are Linux's errno values: ENOSPC 28, EBUSY 16 and EIO 5.
    switch (fault) {
    case TSaveFault::AccessDenied:
        return "File access denied.";
    case TSaveFault::DiskFull:
        return "I/O error 28.";
    case TSaveFault::ReplaceRefused:
        return "I/O error 16.";
    case TSaveFault::DirectorySyncUnsupported:
        return "";
    case TSaveFault::DirectorySyncFails:
        return "I/O error 5.";
    }
    return "";
}

bool QuizDriver::Offers(TSaveFault /*fault*/) {
    return true;
}
