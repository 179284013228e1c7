/*
 * Words an error code by the kind of fault InOutFaultOf finds in it; the exception passes that
 * text to its base and keeps the code itself.
 */
#include "rtl/InOutError.h"

EInOutError::EInOutError(int errorCode, bool nameCall)
    : std::runtime_error(InOutErrorText(errorCode, nameCall))
    , ErrorCode(errorCode) {}

std::string InOutErrorText(int errorCode, bool nameCall) {
    switch (InOutFaultOf(errorCode, nameCall)) {
    case TInOutFault::FileNotFound:
        return "File not found";
    case TInOutFault::InvalidFilename:
        return "Invalid filename";
    case TInOutFault::TooManyOpenFiles:
        return "Too many open files";
    case TInOutFault::AccessDenied:
        return "File access denied";
    // Leaves the switch for the numbered text: 5 gives "I/O error 5".
    case TInOutFault::Other:
        break;
    }
    return "I/O error " + std::to_string(errorCode);
}
