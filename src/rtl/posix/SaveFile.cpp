#include "rtl/SaveFile.h"

#include "rtl/InOutError.h"
#include "rtl/posix/Sys.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {
[[noreturn]] void fail(bool nameCall) {
    throw EInOutError(errno, nameCall);
}

// Creates a fresh temporary file beside `name`; O_EXCL and O_NOFOLLOW make sure it is ours.
int createTemporary(const std::string& name, std::string& temporary) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(counter++);
        const int fd =
            SysOpen(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1; // errno is EEXIST
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = SysWrite(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO; // a regular file that takes nothing would loop for ever
            fail(false);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Gives fd its mode, writes bytes, syncs and closes it; fd is closed whatever happens.
void writeAndClose(int fd, std::string_view bytes, std::optional<mode_t> mode = std::nullopt) {
    try {
        if (mode && SysFchmod(fd, *mode) != 0)
            fail(false);
        writeAll(fd, bytes);
        if (SysFsync(fd) != 0)
            fail(false);
    } catch (const EInOutError&) {
        SysClose(fd);
        throw;
    }
    if (SysClose(fd) != 0)
        fail(false);
}

void syncDirectory() {
    const int fd = SysOpen(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EACCES)
            return; // a directory we may write but not read cannot be synced: nothing to do
        fail(true);
    }
    if (SysFsync(fd) != 0) {
        const int error = errno;
        SysClose(fd);
        errno = error;
        fail(false);
    }
    SysClose(fd);
}
} // namespace

void SaveFile(const std::string& name, std::string_view bytes) {
    struct stat existing {};
    const bool exists = SysLstat(name.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT)
        fail(true);
    const bool replacesFile = exists && S_ISREG(existing.st_mode);
    if (replacesFile && SysAccess(name.c_str(), W_OK) != 0)
        fail(true);

    std::string temporary;
    const int fd = createTemporary(name, temporary);
    if (fd < 0) {
        if (errno != EACCES || !replacesFile)
            fail(true);
        // A directory we may not add to, holding a file we may write: write that file in
        // place, as there is no other way to save.
        const int inPlace = SysOpen(name.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        if (inPlace < 0)
            fail(true);
        writeAndClose(inPlace, bytes);
        return;
    }
    // Until the rename, any failure removes the temporary file and leaves `name` untouched.
    try {
        writeAndClose(fd, bytes,
                      replacesFile ? std::optional<mode_t>(existing.st_mode & 07777)
                                   : std::nullopt);
        if (SysRename(temporary.c_str(), name.c_str()) != 0)
            fail(true);
    } catch (const EInOutError&) {
        SysUnlink(temporary.c_str());
        throw;
    }
    syncDirectory();
}
