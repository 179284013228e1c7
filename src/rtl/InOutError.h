#pragma once

#include <stdexcept>
#include <string>

// A failed file operation, carrying the operating system's error code (errno).
class EInOutError : public std::runtime_error {
public:
    // nameCall: the failing call took the file's name, so EINVAL means a bad name.
    EInOutError(int errorCode, bool nameCall);

    int ErrorCode;
};

// "File not found", "Invalid filename", "Too many open files", "File access denied",
// or "I/O error N".
std::string InOutErrorText(int errorCode, bool nameCall);
