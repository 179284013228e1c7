/*
 * Asks the fault hook before each system call: a nonzero answer becomes the thread's last error
 * and the wrapper returns that call's failure value without making it, while zero lets the real
 * call through. Reads and writes carry their own offset, so a caller can continue a partial
 * transfer by adding the count it got back.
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

BOOL SysGetFileInformation(HANDLE file, BY_HANDLE_FILE_INFORMATION* information) {
    return injected(TSysCall::Information) ? FALSE : GetFileInformationByHandle(file, information);
}

BOOL SysLockFile(HANDLE file) {
    // A zero offset with both length halves at MAXDWORD covers the file from its first byte.
    // Failing immediately leaves the waiting, and its time limit, to the caller.
    OVERLAPPED whole{};
    return injected(TSysCall::Lock)
               ? FALSE
               : LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                            MAXDWORD, &whole);
}

namespace {
OVERLAPPED at(ULONGLONG offset) {
    OVERLAPPED position{};
    // The offset is split into 32-bit halves: 0x100000005 gives Offset 5 and OffsetHigh 1.
    position.Offset = static_cast<DWORD>(offset);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32U);
    return position;
}
} // namespace

BOOL SysReadFile(HANDLE file, ULONGLONG offset, void* data, DWORD size, DWORD* read) {
    *read = 0;
    OVERLAPPED position = at(offset);
    // With a position given, a synchronous read starting at the end of the file fails with
    // ERROR_HANDLE_EOF, which readStart takes as the end.
    return injected(TSysCall::Read) ? FALSE : ReadFile(file, data, size, read, &position);
}

BOOL SysWriteFile(HANDLE file, ULONGLONG offset, const void* data, DWORD size, DWORD* written) {
    *written = 0;
    OVERLAPPED position = at(offset);
    return injected(TSysCall::Write) ? FALSE : WriteFile(file, data, size, written, &position);
}

BOOL SysFlushFileBuffers(HANDLE file) {
    return injected(TSysCall::Flush) ? FALSE : FlushFileBuffers(file);
}

BOOL SysSetFileSize(HANDLE file, ULONGLONG size) {
    if (injected(TSysCall::Resize))
        return FALSE;
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    // SetEndOfFile cuts at the file pointer, so the pointer has to move first.
    return SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

BOOL SysCloseHandle(HANDLE file) {
    if (injected(TSysCall::Close)) {
        // CloseHandle may change the last error, so the injected code is saved around it.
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
