#pragma once

#include "rtl/SysFault.h"

#include <windows.h>

// Thin wrappers over the system calls that saving a file makes. Each behaves as the call it
// wraps (its failure value, and the code in GetLastError); tests can make any of them fail
// through the fault hook, with a Windows error code.

// (Named apart from the calls themselves, some of which are macros in <windows.h>.)
enum class TSysCall {
    Attributes,
    Create,
    Information,
    Lock,
    Read,
    Write,
    Flush,
    Resize,
    Close,
    Move,
    Delete
};

DWORD SysGetFileAttributes(const char* path);
HANDLE SysCreateFile(const char* path, DWORD access, DWORD share, DWORD disposition,
                     DWORD attributes);
BOOL SysGetFileInformation(HANDLE file, BY_HANDLE_FILE_INFORMATION* information);
// An exclusive lock on the whole file, or at once ERROR_LOCK_VIOLATION while another has one.
BOOL SysLockFile(HANDLE file);
// Reads and writes at `offset`, wherever the file pointer is.
BOOL SysReadFile(HANDLE file, ULONGLONG offset, void* data, DWORD size, DWORD* read);
BOOL SysWriteFile(HANDLE file, ULONGLONG offset, const void* data, DWORD size, DWORD* written);
BOOL SysFlushFileBuffers(HANDLE file);
BOOL SysSetFileSize(HANDLE file, ULONGLONG size); // cuts or extends the file to `size`
BOOL SysCloseHandle(HANDLE file);                 // closes the handle even when a fault is injected
BOOL SysMoveFileEx(const char* from, const char* to, DWORD flags);
BOOL SysDeleteFile(const char* path);
