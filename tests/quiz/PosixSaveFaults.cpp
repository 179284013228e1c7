#include "PosixSaveFaults.h"

#include "rtl/posix/Sys.h"

#include <cerrno>

TFaultHook PosixSaveFaults(const bool& failing, const TSaveFault& fault, int& saves) {
    return [&failing, &fault, &saves, renamed = false](TSysCall call) mutable {
        if (!failing) {
            renamed = false;
            if (call == TSysCall::Rename)
                ++saves;
            return 0;
        }
        renamed = renamed || call == TSysCall::Rename;
        switch (fault) {
        case TSaveFault::AccessDenied:
            return EACCES;
        case TSaveFault::DiskFull:
            return ENOSPC;
        case TSaveFault::ReplaceRefused:
            return call == TSysCall::Rename ? EBUSY : 0;
        case TSaveFault::DirectorySyncUnsupported:
        case TSaveFault::DirectorySyncFails:
            if (call == TSysCall::Rename)
                ++saves;
            if (!renamed || call != TSysCall::Fsync)
                return 0;
            return fault == TSaveFault::DirectorySyncUnsupported ? EINVAL : EIO;
        }
        return 0;
    };
}

std::string PosixFaultText(TSaveFault fault) {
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
