#pragma once

#include <stdexcept>
#include <string>

// A failed file operation, carrying the operating system's error code (errno on Linux, the
// Windows error code on Windows).
class EInOutError : public std::runtime_error {
public:
    // nameCall: the failing call took the file's name (on Linux EINVAL then means a bad name).
    EInOutError(int errorCode, bool nameCall);

    int ErrorCode;
};

// "File not found", "Invalid filename", "Too many open files", "File access denied",
// or "I/O error N".
std::string InOutErrorText(int errorCode, bool nameCall);

// What a code means to the player; each system sorts its own codes (rtl/posix/, rtl/win32/).
enum class TInOutFault { FileNotFound, InvalidFilename, TooManyOpenFiles, AccessDenied, Other };
TInOutFault InOutFaultOf(int errorCode, bool nameCall);
