#include "rtl/InOutError.h"

#include <windows.h>

// Windows' own codes, as the error table has them; every other code is shown by its number
// (a full disk is 112, a sharing violation 32).
TInOutFault InOutFaultOf(int errorCode, bool /*nameCall*/) {
    switch (errorCode) {
    case ERROR_FILE_NOT_FOUND:
        return TInOutFault::FileNotFound;
    case ERROR_PATH_NOT_FOUND:
        return TInOutFault::InvalidFilename;
    case ERROR_TOO_MANY_OPEN_FILES:
        return TInOutFault::TooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
        return TInOutFault::AccessDenied;
    default:
        return TInOutFault::Other;
    }
}
