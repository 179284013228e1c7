/*
 * Each wrapper asks the fault hook first; a nonzero code becomes the last error and the wrapper
 * returns the real call's failure value without making that call. Closing differs: the handle is
 * closed either way.
 */
#include "rtl/win32/Sys.h"

namespace {
bool injected(TSysCall call) {
    const int error = InjectedFault(call);
    if (error == 0)
        return false;
    SetLastError(static_cast<DWORD>(error));
    return true;
}
} // namespace

DWORD SysGetFileAttributes(const char* path) {
    return injected(TSysCall::Attributes) ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(path);
}

HANDLE SysCreateFile(const char* path, DWORD access, DWORD share, DWORD disposition,
                     DWORD attributes) {
    return injected(TSysCall::Create)
               ? INVALID_HANDLE_VALUE
               : CreateFileA(path, access, share, nullptr, disposition, attributes, nullptr);
}

// The count is zeroed before the hook is asked, so an injected failure reports nothing written.
BOOL SysWriteFile(HANDLE file, const void* data, DWORD size, DWORD* written) {
    *written = 0;
    return injected(TSysCall::Write) ? FALSE : WriteFile(file, data, size, written, nullptr);
}

BOOL SysFlushFileBuffers(HANDLE file) {
    return injected(TSysCall::Flush) ? FALSE : FlushFileBuffers(file);
}

BOOL SysCloseHandle(HANDLE file) {
    if (injected(TSysCall::Close)) {
        // CloseHandle may overwrite the last error, so the injected code is kept and put back for
        // the caller.
        const DWORD error = GetLastError();
        CloseHandle(file);
        SetLastError(error);
        return FALSE;
    }
    return CloseHandle(file);
}

BOOL SysMoveFileEx(const char* from, const char* to, DWORD flags) {
    return injected(TSysCall::Move) ? FALSE : MoveFileExA(from, to, flags);
}

BOOL SysDeleteFile(const char* path) {
    return injected(TSysCall::Delete) ? FALSE : DeleteFileA(path);
}
