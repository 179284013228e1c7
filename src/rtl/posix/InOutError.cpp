/*
 * Sorts errno values into the fault kinds that error messages are worded from.
 */
#include "rtl/InOutError.h"

#include <cerrno>

TInOutFault InOutFaultOf(int errorCode, bool nameCall) {
    switch (errorCode) {
    case ENOENT:
    // A path component that is not a directory counts as a missing file.
    case ENOTDIR:
        return TInOutFault::FileNotFound;
    case ENAMETOOLONG:
    case EILSEQ:
        return TInOutFault::InvalidFilename;
    case EMFILE:
    case ENFILE:
        return TInOutFault::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return TInOutFault::AccessDenied;
    case EINVAL:
        // The same code from a write or sync says nothing about a name.
        return nameCall ? TInOutFault::InvalidFilename : TInOutFault::Other;
    default:
        return TInOutFault::Other;
    }
}
