#include "rtl/SaveFile.h"

#include "rtl/InOutError.h"
#include "rtl/win32/Sys.h"

#include <algorithm>
#include <cstddef>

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

// Creates a fresh temporary file beside `name`; CREATE_NEW makes sure it is ours.
HANDLE createTemporary(const std::string& name, DWORD attributes, std::string& temporary) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = "~" + name + "." + std::to_string(GetCurrentProcessId()) + "." +
                    std::to_string(counter++) + ".tmp";
        const HANDLE file =
            SysCreateFile(temporary.c_str(), GENERIC_WRITE, 0, CREATE_NEW, attributes);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    return INVALID_HANDLE_VALUE; // the last error is ERROR_FILE_EXISTS
}

void writeAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30U));
        DWORD written = 0;
        if (!SysWriteFile(file, bytes.data(), chunk, &written))
            fail();
        if (written == 0)
            failWith(ERROR_WRITE_FAULT); // a disk file that takes nothing would loop for ever
        bytes.remove_prefix(written);
    }
}

// Writes bytes, flushes and closes the file; it is closed whatever happens.
void writeAndClose(HANDLE file, std::string_view bytes) {
    try {
        writeAll(file, bytes);
        if (!SysFlushFileBuffers(file))
            fail();
    } catch (const EInOutError&) {
        SysCloseHandle(file);
        throw;
    }
    if (!SysCloseHandle(file))
        fail();
}

// When the file may be written but not replaced (a folder we may not add to, or another
// program holding it open without letting it be deleted), there is no other way to save.
void writeInPlace(const std::string& name, std::string_view bytes) {
    const HANDLE file =
        SysCreateFile(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, TRUNCATE_EXISTING, 0);
    if (file == INVALID_HANDLE_VALUE)
        fail();
    writeAndClose(file, bytes);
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
        writeAndClose(file, bytes);
    } catch (const EInOutError&) {
        SysDeleteFile(temporary.c_str());
        throw;
    }
    if (!SysMoveFileEx(temporary.c_str(), name.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        SysDeleteFile(temporary.c_str());
        if (error != ERROR_ACCESS_DENIED || !replacesFile)
            failWith(error);
        writeInPlace(name, bytes);
    }
}
