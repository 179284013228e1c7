#include "rtl/InOutError.h"

#include <cerrno>

EInOutError::EInOutError(int errorCode, bool nameCall)
    : std::runtime_error(InOutErrorText(errorCode, nameCall))
    , ErrorCode(errorCode) {}

std::string InOutErrorText(int errorCode, bool nameCall) {
    switch (errorCode) {
    case ENOENT:
    case ENOTDIR:
        return "File not found";
    case ENAMETOOLONG:
    case EILSEQ:
        return "Invalid filename";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return "File access denied";
    default:
        if (errorCode == EINVAL && nameCall)
            return "Invalid filename";
        return "I/O error " + std::to_string(errorCode);
    }
}
