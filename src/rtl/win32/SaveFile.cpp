#include "rtl/SaveFile.h"

#include "rtl/InOutError.h"
#include "rtl/win32/Sys.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace {
[[noreturn]] void failWith(DWORD error) {
    throw EInOutError(static_cast<int>(error), true);
}

[[noreturn]] void fail() {
    failWith(GetLastError());
}

// What a replaced file keeps. Passing them on also lets a hidden or system file be replaced
// at all: Windows refuses to create over one without them.
constexpr DWORD keptAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                 FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// How long a save waits for another program's save of the same file to end. A save takes
// milliseconds; a lock held longer than this is a program stuck, not one saving.
constexpr ULONGLONG lockWaitMs = 2000;

std::string temporaryPrefix(const std::string& name) {
    return "~" + name + ".";
}

// PREFIX, a process id, ".", a counter, ".tmp": the names createTemporary gives.
bool isTemporaryName(std::string_view found, std::string_view prefix) {
    constexpr std::string_view suffix = ".tmp";
    if (found.size() < prefix.size() + suffix.size() || !found.starts_with(prefix) ||
        !found.ends_with(suffix))
        return false;
    const std::string_view numbers =
        found.substr(prefix.size(), found.size() - prefix.size() - suffix.size());
    const auto digits = [](std::string_view part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    const std::size_t dot = numbers.find('.');
    return dot != std::string_view::npos && digits(numbers.substr(0, dot)) &&
           digits(numbers.substr(dot + 1));
}

// A save killed between making its temporary file and moving it into place leaves the file
// behind; the next save removes it. A save under way holds its file open for writing until it
// is in place, so the open here, which shares nothing, fails and the file is left alone.
// Nothing here can fail a save: whatever cannot be removed stays for the next one.
void removeStrayTemporaries(const std::string& name) {
    const std::string prefix = temporaryPrefix(name);
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((prefix + "*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
            !isTemporaryName(found.cFileName, prefix))
            continue;
        const HANDLE stray = CreateFileA(found.cFileName, DELETE, 0, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (stray != INVALID_HANDLE_VALUE)
            CloseHandle(stray);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// Creates a fresh temporary file beside `name`; CREATE_NEW makes sure it is ours. It is kept
// open until it is in place (shared for the move alone), which marks it as a save under way.
HANDLE createTemporary(const std::string& name, DWORD attributes, std::string& temporary) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryPrefix(name) + std::to_string(GetCurrentProcessId()) + "." +
                    std::to_string(counter++) + ".tmp";
        const HANDLE file = SysCreateFile(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE,
                                          CREATE_NEW, attributes);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    return INVALID_HANDLE_VALUE; // the last error is ERROR_FILE_EXISTS
}

DWORD chunkOf(std::size_t size) {
    return static_cast<DWORD>(std::min<std::size_t>(size, 1U << 30U));
}

void writeAll(HANDLE file, std::string_view bytes) {
    ULONGLONG offset = 0;
    while (offset < bytes.size()) {
        DWORD written = 0;
        if (!SysWriteFile(file, offset, bytes.data() + offset, chunkOf(bytes.size() - offset),
                          &written))
            fail();
        if (written == 0)
            failWith(ERROR_WRITE_FAULT); // a disk file that takes nothing would loop for ever
        offset += written;
    }
}

void writeAndFlush(HANDLE file, std::string_view bytes) {
    writeAll(file, bytes);
    if (!SysFlushFileBuffers(file))
        fail();
}

// Reads the first bytes.size() bytes of the file, or all of a shorter one, into `bytes`.
void readStart(HANDLE file, std::string& bytes) {
    std::size_t got = 0;
    while (got < bytes.size()) {
        DWORD read = 0;
        // Nothing more to read: another program cut the file short since its size was read.
        if (!SysReadFile(file, got, bytes.data() + got, chunkOf(bytes.size() - got), &read)) {
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            fail();
        }
        if (read == 0)
            break;
        got += read;
    }
    bytes.resize(got);
}

// Waits a short time for another save of the same file to end, then gives up.
void lock(HANDLE file) {
    const ULONGLONG deadline = GetTickCount64() + lockWaitMs;
    while (!SysLockFile(file)) {
        const DWORD error = GetLastError();
        if (error != ERROR_LOCK_VIOLATION || GetTickCount64() >= deadline)
            failWith(error);
        Sleep(5);
    }
}

// Puts back the start and the length a failed overwrite changed. Writing over bytes already
// there needs no room on the disk; what still fails leaves the file as it is.
void restore(HANDLE file, std::string_view start, ULONGLONG size) {
    try {
        writeAll(file, start);
    } catch (const EInOutError&) {
    }
    SysSetFileSize(file, size);
    SysFlushFileBuffers(file);
}

// Puts `bytes` over the start of the open, locked file, then cuts off what is left of the old
// bytes, flushing after each step, so the file never holds less than a whole line. If a step
// fails before the cut, the old start and length are put back before the error is reported;
// once cut, the file holds the new line, which a failing flush after it cannot take back.
void overwrite(HANDLE file, std::string_view bytes) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!SysGetFileInformation(file, &information))
        fail();
    const ULONGLONG oldSize =
        (ULONGLONG{information.nFileSizeHigh} << 32U) | information.nFileSizeLow;
    std::string start(static_cast<std::size_t>(std::min<ULONGLONG>(oldSize, bytes.size())), '\0');
    readStart(file, start);
    bool cut = false;
    try {
        writeAndFlush(file, bytes);
        if (oldSize > bytes.size()) {
            if (!SysSetFileSize(file, bytes.size()))
                fail();
            cut = true;
            if (!SysFlushFileBuffers(file))
                fail();
        }
    } catch (const EInOutError&) {
        if (!cut)
            restore(file, start, oldSize);
        throw;
    }
}

// When the file may be written but not replaced (a folder we may not add to, another program
// holding it open without letting it be deleted), or a replacement would leave its other hard
// links on the old line, it is written where it is. Other programs' saves of it wait for ours.
void writeInPlace(const std::string& name, std::string_view bytes) {
    const HANDLE file = SysCreateFile(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0);
    if (file == INVALID_HANDLE_VALUE)
        fail();
    try {
        lock(file);
        overwrite(file, bytes);
    } catch (const EInOutError&) {
        SysCloseHandle(file);
        throw;
    }
    SysCloseHandle(file); // the bytes are flushed: closing can lose nothing now
}

// Whether other names lead to the same file, which a replacement would leave on the old line.
bool hasOtherLinks(const std::string& name) {
    const HANDLE file =
        SysCreateFile(name.c_str(), FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING, 0);
    if (file == INVALID_HANDLE_VALUE)
        fail();
    BY_HANDLE_FILE_INFORMATION information;
    const BOOL known = SysGetFileInformation(file, &information);
    const DWORD error = GetLastError();
    SysCloseHandle(file);
    if (!known)
        failWith(error);
    return information.nNumberOfLinks > 1;
}

// Removes the temporary file after a failure; what failed is reported, not this.
void discard(HANDLE file, const std::string& temporary) {
    SysCloseHandle(file);
    SysDeleteFile(temporary.c_str());
}
} // namespace

void SaveFile(const std::string& name, std::string_view bytes) {
    const DWORD attributes = SysGetFileAttributes(name.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND)
        fail();
    const bool replacesFile = exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    // Windows refuses to replace a read-only file, but not every file system does (Wine's
    // doesn't): refuse it here, as writing it in place would be.
    if (replacesFile && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        failWith(ERROR_ACCESS_DENIED);
    removeStrayTemporaries(name);
    if (replacesFile && hasOtherLinks(name)) {
        writeInPlace(name, bytes);
        return;
    }
    const DWORD kept = replacesFile ? attributes & keptAttributes : 0;

    std::string temporary;
    const HANDLE file = createTemporary(name, kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL, temporary);
    if (file == INVALID_HANDLE_VALUE) {
        if (GetLastError() != ERROR_ACCESS_DENIED || !replacesFile)
            fail();
        writeInPlace(name, bytes);
        return;
    }
    // Until the move, any failure removes the temporary file and leaves `name` untouched.
    try {
        writeAndFlush(file, bytes);
    } catch (const EInOutError&) {
        discard(file, temporary);
        throw;
    }
    if (!SysMoveFileEx(temporary.c_str(), name.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        discard(file, temporary);
        if (error != ERROR_ACCESS_DENIED || !replacesFile)
            failWith(error);
        writeInPlace(name, bytes);
        return;
    }
    SysCloseHandle(file); // flushed and in place: closing can lose nothing now
}
